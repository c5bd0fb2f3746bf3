// Inline objects and list rows: sizes, the button's click, row frames by
// state and a selected row with its detail.
#include "engine/controls/richtext/InlineObject.h"

#include <gtest/gtest.h>

#include "engine/controls/richtext/tests/RichTextEngine.h"
#include "engine/graphics/PictureObject.h"
#include "engine/graphics/TextObject.h"

using rttest::Engine;

namespace {

// An inline object has a placeholder text until a body is made. The body is an engine object of
// its own, so its id differs from the inline object's.
TEST(InlineObject, ImageSizesAndTexts) {
    Engine engine;
    engine.AddImage("pic", 30, 12);
    InlineObject* obj = engine.Add(new InlineObject());
    EXPECT_EQ(std::string(obj->GetText()), "[未知物体]");
    // The size 0 x 20 on a 30 x 12 image gives 30 x 20: a zero takes the image's own measure,
    // anything else replaces it.
    obj->CreateImage(engine.Image("pic"), 0, 20);
    EXPECT_EQ(obj->GetPixelWidth(), 30);
    EXPECT_EQ(obj->GetPixelHeight(), 20);
    EXPECT_EQ(std::string(obj->GetText()), "[图片]");
    EXPECT_NE(obj->GetBodyId(), obj->GetId());
}

TEST(InlineObject, AButtonPostsItsValueOncePerClick) {
    Engine engine;
    engine.AddImage("btn", 20, 10, 4);
    rttest::Recorder* target = engine.NewRecorder();
    InlineObject* obj = engine.Add(new InlineObject());
    obj->CreateButton("btn", target->GetId(), 0, 0);
    obj->SetValue("https://x.cn/");
    auto* pic = dynamic_cast<PictureObject*>(obj->GetBody());
    ASSERT_NE(pic, nullptr);
    // The press only changes the frame; the value goes out on the click.
    Engine::Send(obj, EM_LBUTTON_DOWN, 0, 0);
    EXPECT_EQ(pic->GetFrame(), 2u);
    Engine::Send(obj, EM_LBUTTON_CLICK, 0, 0);
    EXPECT_EQ(pic->GetFrame(), 1u);
    // The value is posted, not sent, so it needs engine steps to arrive. Comparing the whole list
    // also catches a second delivery.
    engine.Step();
    engine.Step();
    EXPECT_EQ(target->texts, std::vector<std::string>{"https://x.cn/"});
    // Enabling and disabling change the frame and the input once.
    obj->SetEnabled(false);
    EXPECT_EQ(pic->GetFrame(), 3u);
    EXPECT_FALSE(obj->IsInputEnabled());
    obj->SetEnabled(true);
    EXPECT_EQ(pic->GetFrame(), 1u);
}

class DetailRow : public ListRowItem {
public:
    // The detail's height counts towards the row's: 28 + 60 = 88 while it is shown.
    BaseObject* CreateDetail() override {
        m_pDetail = CreateTextObject(100, 60, kEngineColorKey);
        if (m_pDetail) m_pDetail->SetSize(100, 60);
        return m_pDetail;
    }
};

TEST(ListRowItem, FramesFollowIndexHoverAndSelection) {
    Engine engine;
    engine.AddImage("row", 100, 28, 5);
    ImageInfo info = engine.Image("row");
    DetailRow* row = engine.Add(new DetailRow());
    row->Create(7, &info, 100, 28);
    PictureObject* pic = row->GetRowPicture();
    // Idle rows alternate by index: odd 3 gives frame 1, even 4 gives frame 0. Hover shows 3 and
    // selection 4.
    row->SetIndex(3);
    EXPECT_EQ(pic->GetFrame(), 1u);
    row->SetIndex(4);
    EXPECT_EQ(pic->GetFrame(), 0u);
    row->OnRowEnter();
    EXPECT_EQ(pic->GetFrame(), 3u);
    row->OnRowLeave();
    EXPECT_EQ(pic->GetFrame(), 0u);

    // Without data a selection shows no detail.
    row->SetSelected(1);
    EXPECT_EQ(row->GetDetail(), nullptr);
    const BYTE data[3] = {1, 2, 3};
    row->SetData(data, sizeof data);
    // Selected again because the first selection had no data to build a detail from.
    row->SetSelected(1);
    ASSERT_NE(row->GetDetail(), nullptr);
    EXPECT_EQ(pic->GetFrame(), 4u);
    // The pointer leaving must not put a selected row back to its idle frame.
    row->OnRowEnter();
    row->OnRowLeave();
    EXPECT_EQ(pic->GetFrame(), 4u);

    // Position 100 is the centre of the whole 88 pixels, so the top is 56. The row part is centred
    // at 56 + 14 = 70 and the detail at 56 + 28 + 30 = 114.
    row->SetPos(50, 100);
    EXPECT_DOUBLE_EQ(row->GetY(), 70.0);
    EXPECT_DOUBLE_EQ(row->GetDetail()->GetY(), 114.0);
    EXPECT_EQ(row->GetPixelHeight(), 88);
    row->SetSelected(0);
    EXPECT_EQ(row->GetPixelHeight(), 28);
    EXPECT_EQ(pic->GetFrame(), 0u);
}

}  // namespace
