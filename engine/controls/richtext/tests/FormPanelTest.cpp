// The form panel: placing children by offset, label sizes, the Tab ring in
// id order, operations by id and kind, hiding children; the form edit
// field's frame, colours and kept text.
#include "engine/controls/richtext/FormPanel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/controls/Button.h"
#include "engine/controls/CheckBox.h"
#include "engine/controls/richtext/tests/RichTextEngine.h"
#include "engine/graphics/PictureObject.h"
#include "engine/graphics/TextObject.h"

using rttest::Engine;

namespace {

class FormPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.AddImage("box", 16, 16, 4);
        engine.AddImage("pic", 30, 10);
        // A 200 x 100 background centred at (300, 200): top-left (200, 150).
        panel = engine.Add(new FormPanel());
        panel->CreateBackground(200, 100, nullptr);
        panel->SetPos(300, 200);
        panel->Show();
    }
    static std::string Text(TextInput* in) {
        char* t = in->GetText();
        std::string s(t);
        std::free(t);
        return s;
    }

    Engine engine;
    FormPanel* panel = nullptr;
};

TEST_F(FormPanelTest, LabelsTakeTheirSizeFromTheTextAndKeepTheirCorner) {
    TextObject* label = panel->AddLabel(1, 10, 20, "ab", 12, 0x0000FF);
    ASSERT_NE(label, nullptr);
    EXPECT_DOUBLE_EQ(label->GetWidth(), 12.0);  // (2 x 12) / 2
    EXPECT_DOUBLE_EQ(label->GetHeight(), 12.0);
    EXPECT_DOUBLE_EQ(label->GetLeft(), 210.0);
    EXPECT_DOUBLE_EQ(label->GetTop(), 170.0);
    EXPECT_TRUE(label->IsVisible());
    panel->SetLabelText(1, "abcd");
    EXPECT_DOUBLE_EQ(label->GetWidth(), 26.0);  // (4 x 13) / 2
    EXPECT_DOUBLE_EQ(label->GetHeight(), 12.0);
    EXPECT_DOUBLE_EQ(label->GetLeft(), 210.0);
    EXPECT_DOUBLE_EQ(label->GetTop(), 170.0);
    panel->SetLabelTextStyled(1, "ab", 20, 0);
    EXPECT_DOUBLE_EQ(label->GetWidth(), 21.0);  // (2 x 21) / 2
    EXPECT_DOUBLE_EQ(label->GetTop(), 170.0);

    // Other children sit at their offsets too, by their own size.
    ImageInfo pic = engine.Image("pic");
    PictureObject* p = panel->AddPicture(2, 50, 60, &pic);
    ASSERT_NE(p, nullptr);
    EXPECT_DOUBLE_EQ(p->GetLeft(), 250.0);
    EXPECT_DOUBLE_EQ(p->GetTop(), 210.0);
    EXPECT_NEAR(p->GetZ(), panel->GetZ() + 0.1, 1e-9);
}

TEST_F(FormPanelTest, EditFieldsFormATabRingInIdOrder) {
    FormEditField* f5 = panel->AddEditField(5, 0, 0, 80, 20);
    EXPECT_EQ(f5->GetNextInput(), f5);  // a single field is its own next
    FormEditField* f2 = panel->AddEditField(2, 0, 30, 80, 20);
    FormEditField* f9 = panel->AddEditField(9, 0, 60, 80, 20);
    EXPECT_EQ(f2->GetNextInput(), f5);
    EXPECT_EQ(f5->GetNextInput(), f9);
    EXPECT_EQ(f9->GetNextInput(), f2);
    EXPECT_DOUBLE_EQ(f2->GetLeft(), 200.0);
    EXPECT_DOUBLE_EQ(f2->GetTop(), 180.0);

    // Tab keeps the text, leaves the field idle and focuses the next one.
    f2->Focus();
    f2->AppendText("x");
    f2->OnTab();
    EXPECT_EQ(std::string(f2->GetFieldText()), "x");
    InputState st{};
    engine.input->GetInputState(&st);
    EXPECT_EQ(st.focus, f5->GetId());
}

TEST_F(FormPanelTest, OperationsByIdActOnlyOnTheirKind) {
    ImageInfo box = engine.Image("box");
    FormEditField* a = panel->AddEditField(1, 0, 0, 80, 20);
    FormEditField* b = panel->AddEditField(2, 0, 30, 80, 20);
    CheckBox* check = panel->AddCheckBox(3, 100, 0, &box, 1);
    RadioButton* radio = panel->AddRadioButton(4, 100, 30, &box, 1);
    TextObject* label = panel->AddLabel(5, 100, 60, "ab", 12, 0);
    panel->SetEditText(1, "one");
    panel->SetEditNumber(2, -42);
    EXPECT_EQ(Text(a), "one");
    EXPECT_EQ(Text(b), "-42");

    panel->ClearEditText(3);         // a check box: nothing
    panel->SetChecked(5, 0);         // a label: nothing
    panel->SetLabelText(1, "zzzz");  // an edit field: nothing
    panel->SetEditText(77, "x");     // unknown: nothing
    EXPECT_EQ(Text(a), "one");
    EXPECT_EQ(check->IsChecked(), 1u);
    EXPECT_DOUBLE_EQ(label->GetWidth(), 12.0);

    panel->ClearEditText(-1);
    EXPECT_EQ(Text(a), "");
    EXPECT_EQ(Text(b), "");
    panel->UncheckAll(-1);
    EXPECT_EQ(check->IsChecked(), 0u);
    EXPECT_EQ(radio->IsChecked(), 0u);

    // A second child under a used id is made but the id keeps the first.
    TextObject* second = panel->AddLabel(5, 0, 90, "cd", 12, 0);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(panel->GetChild(5), label);
    // Removing frees the id; a vanished child's id is freed as well.
    panel->RemoveChild(5);
    EXPECT_EQ(panel->GetChild(5), nullptr);
    EXPECT_FALSE(label->IsVisible());
    engine.root->DestroyObject(check, FALSE);
    panel->SetChecked(3, 1);
    panel->RemoveChild(3);
    EXPECT_EQ(panel->GetChildren().count(3), 0u);
}

TEST_F(FormPanelTest, AHiddenChildStaysHiddenWhenThePanelShows) {
    ImageInfo box = engine.Image("box");
    const MsgRecord click{engine.root->GetId(), 80000300, 0, 0};
    Button* button = panel->AddButton(1, 10, 10, &box, &click);
    ASSERT_NE(button, nullptr);
    panel->Show();  // a control shows with the panel
    EXPECT_TRUE(button->IsVisible());
    panel->HideChild(1);
    panel->Hide();
    panel->Show();
    EXPECT_FALSE(button->IsVisible());
    panel->ShowChild(1);
    EXPECT_TRUE(button->IsVisible());
    panel->Hide();
    EXPECT_FALSE(button->IsVisible());
    panel->Show();
    EXPECT_TRUE(button->IsVisible());
}

TEST_F(FormPanelTest, AFieldIsFramedGreyWhileIdleAndBlackWhileEdited) {
    FormEditField* field = panel->AddEditField(1, 0, 0, 100, 24);
    EXPECT_EQ(field->GetKind(), kFormEditFieldKind);
    EXPECT_EQ(field->GetViewWidth(), 90);
    EXPECT_EQ(field->GetViewHeight(), 18);
    TextObject* page = field->GetTextObject();
    EXPECT_EQ(page->GetFrameWidth(), 100);
    EXPECT_EQ(page->GetFrameHeight(), 24);
    EXPECT_EQ(page->GetPixelColor(0, 0), 0u);  // black frame
    EXPECT_EQ(page->GetPixelColor(99, 23), 0u);
    EXPECT_EQ(page->GetPixelColor(50, 12), 0xFFFFFFu);  // white page

    MsgRecord enter{field->GetId(), EM_MOUSE_ENTER, 0, 0};
    field->OnMessage(&enter);
    EXPECT_EQ(page->GetPixelColor(0, 0), 0xFF0000u);
    MsgRecord leave{field->GetId(), EM_MOUSE_LEAVE, 0, 0};
    field->OnMessage(&leave);
    EXPECT_EQ(page->GetPixelColor(0, 0), 0u);

    panel->SetEditText(1, "a<b>#c");
    EXPECT_EQ(field->GetHead()->color, 0xC3C3C3u);
    MsgRecord focus{field->GetId(), EM_SET_FOCUS, 0, 0};
    field->OnMessage(&focus);
    EXPECT_EQ(field->GetHead()->color, 0u);
    EXPECT_EQ(field->GetSelectionFirst(), field->GetHead());
    MsgRecord blur{field->GetId(), EM_KILL_FOCUS, 0, 0};
    field->OnMessage(&blur);
    EXPECT_EQ(field->GetHead()->color, 0xC3C3C3u);
    // What was typed survives being shown again: it never turns into markup.
    EXPECT_EQ(Text(field), "a<b>#c");

    // A background image removes both frames.
    engine.AddImage("fieldback", 100, 24);
    field->SetBackgroundImage("fieldback");
    EXPECT_EQ(field->GetBorderColor(), kFormNoFrame);
    EXPECT_EQ(field->GetHoverBorderColor(), kFormNoFrame);
}

}  // namespace
