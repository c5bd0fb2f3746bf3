// The list box: selection by a press on a row and by the caller, the
// selected row kept in view, row widths, removal and renumbering, the skinned
// scroll bar.
#include "engine/controls/richtext/ListBox.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/controls/richtext/InlineObject.h"
#include "engine/controls/richtext/ScrollBar.h"
#include "engine/controls/richtext/tests/RichTextEngine.h"
#include "engine/graphics/PictureObject.h"
#include "engine/graphics/TextObject.h"

using rttest::Engine;

namespace {

constexpr int kRowHeight = 20;
constexpr int kDetailHeight = 30;

class ListDetailRow : public ListRowItem {
public:
    BaseObject* CreateDetail() override {
        m_pDetail = CreateTextObject(100, kDetailHeight, kEngineColorKey);
        return m_pDetail;
    }
};

class ListBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.AddImage("row", 200, kRowHeight, 5);
        for (const char* name : {"ScrollBar_VertBack", "ScrollBar_VertPattern"})
            engine.AddImage(name, 12, 40);
        engine.AddImage("ScrollBar_VertBtn", 12, 16);
        engine.AddImage("ScrollBar_VertUpBtn", 12, 12, 3);
        engine.AddImage("ScrollBar_VertDownBtn", 12, 12, 3);
    }
    // A list of 200 x 100 with n rows as wide as the view.
    ListBox* MakeList(int n, DWORD style = RTS_SCROLLBARS) {
        ListBox* list = engine.Add(new ListBox());
        list->Create(200, 100, style, 0);
        list->SetPos(300, 200);
        list->Show();
        const ImageInfo image = engine.Image("row");
        const BYTE data[2] = {1, 2};
        for (int i = 0; i < n; ++i) {
            ListDetailRow* row = new ListDetailRow();
            list->AddObject(row);
            list->AddRow(row, data, sizeof data, &image, 1000, kRowHeight);
        }
        // Until the coalesced redraw has run (it places the scroll bar).
        for (int i = 0; i < 3; ++i) engine.Step();
        return list;
    }
    static void Press(ListBox* list, ListRowItem* row) {
        MsgRecord rec{list->GetId(), NM_LIST_ROW_PRESS, reinterpret_cast<uintptr_t>(row), 0};
        EXPECT_EQ(list->OnMessage(&rec), 1u);
    }
    static WORD Frame(ListRowItem* row) { return static_cast<WORD>(row->GetRowPicture()->GetFrame()); }

    Engine engine;
};

TEST_F(ListBoxTest, APressSelectsASecondDeselectsAnotherMoves) {
    ListBox* list = MakeList(3, 0);
    ListRowItem* a = list->GetRow(0);
    ListRowItem* b = list->GetRow(1);
    Press(list, a);
    EXPECT_EQ(list->GetSelectedRow(), a);
    EXPECT_EQ(Frame(a), 4);
    ASSERT_NE(a->GetDetail(), nullptr);
    EXPECT_TRUE(a->GetDetail()->IsVisible());
    // The list is laid out again: the next row moves down by the detail.
    EXPECT_EQ(list->GetElement(0)->height, kRowHeight + kDetailHeight);
    EXPECT_EQ(list->GetElement(1)->y, list->NextLineTop(0, kRowHeight + kDetailHeight));

    Press(list, a);
    EXPECT_EQ(list->GetSelectedRow(), nullptr);
    EXPECT_EQ(Frame(a), 0);
    EXPECT_EQ(list->GetElement(1)->y, list->NextLineTop(0, kRowHeight));

    Press(list, a);
    Press(list, b);
    EXPECT_EQ(list->GetSelectedRow(), b);
    EXPECT_EQ(Frame(a), 0);
    EXPECT_EQ(Frame(b), 4);
    list->SelectRow(nullptr);
    EXPECT_EQ(list->GetSelectedRow(), nullptr);
    EXPECT_EQ(Frame(b), 1);

    // A press that names no row of this list changes nothing.
    ListDetailRow stranger;
    Press(list, &stranger);
    Press(list, nullptr);
    EXPECT_EQ(list->GetSelectedRow(), nullptr);
}

TEST_F(ListBoxTest, TheSelectedRowIsScrolledIntoView) {
    ListBox* list = MakeList(10);
    const int view = list->GetViewHeight();
    ListRowItem* last = list->GetRow(9);
    list->SelectRow(last);
    const RichTextElement* e = list->GetElement(9);
    EXPECT_EQ(e->height, kRowHeight + kDetailHeight);
    EXPECT_EQ(list->GetScrollY(), e->y + e->height - view);  // its bottom is the view's bottom

    // A row above the view: scrolled up to its top.
    list->SelectRow(list->GetRow(1));

    EXPECT_EQ(list->GetScrollY(), list->GetElement(1)->y);
    // A row already in view keeps the scroll position.
    list->SelectRow(list->GetRow(2));
    EXPECT_EQ(list->GetScrollY(), list->GetElement(1)->y);
}

TEST_F(ListBoxTest, RowsAreNoWiderThanTheViewAndRenumberAfterRemoval) {
    ListBox* list = MakeList(4, 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(list->GetRow(i)->GetPixelWidth(), list->GetViewWidth());
    ListRowItem* selected = list->GetRow(1);
    list->SelectRow(selected);
    list->RemoveRow(1);
    EXPECT_EQ(list->GetSelectedRow(), nullptr);
    ASSERT_EQ(list->GetRowCount(), 3);
    const WORD frames[] = {0, 1, 0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list->GetRow(i)->GetIndex(), i);
        EXPECT_EQ(Frame(list->GetRow(i)), frames[i]);
    }
    list->SelectRow(list->GetRow(2));
    list->Clear();
    EXPECT_EQ(list->GetSelectedRow(), nullptr);
    EXPECT_EQ(list->GetRowCount(), 0);
}

// However a selected row leaves the list, the selection ends with it: the
// list never keeps a row the document has freed.
TEST_F(ListBoxTest, ARowThatLeavesTakesTheSelectionWithIt) {
    const ImageInfo image = engine.Image("row");
    const BYTE data[2] = {1, 2};
    auto addRows = [&](ListBox* list, int n) {
        for (int i = 0; i < n; ++i) {
            DetailRow* row = new DetailRow();
            list->AddObject(row);
            list->AddRow(row, data, sizeof data, &image, 1000, kRowHeight);
        }
    };
    struct Case {
        const char* name;
        std::function<void(ListBox*)> drop;  // makes row 0 leave the list
    };
    const Case cases[] = {
        {"the line limit",
         [&](ListBox* list) {
             list->SetMaxLines(3);
             addRows(list, 4);
         }},
        {"removal by index", [](ListBox* list) { list->RemoveElementAt(0); }},
        {"removal by object",
         [](ListBox* list) { list->RemoveObjectElement(list->GetRow(0)->GetId(), TRUE); }},
        {"removal that keeps the object",
         [](ListBox* list) { list->RemoveObjectElement(list->GetRow(0)->GetId(), FALSE); }},
        {"the box's own clear", [](ListBox* list) { list->RichTextBox::Clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListBox* list = MakeList(3, 0);
        list->SelectRow(list->GetRow(0));
        c.drop(list);
        EXPECT_EQ(list->GetSelectedRow(), nullptr);
        // Long enough for the row's deferred destroy: it is freed now.
        engine.Steps(5, 11);
        // Selecting another row touches nothing of the row that left.
        if (ListRowItem* other = list->GetRow(list->GetRowCount() - 1)) {
            list->SelectRow(other);
            EXPECT_EQ(list->GetSelectedRow(), other);
            EXPECT_EQ(Frame(other), 4);
        }
        engine.Step();
    }
}

TEST_F(ListBoxTest, TheScrollBarWearsTheVerticalImages) {
    ListBox* list = MakeList(10);
    ScrollBar* bar = list->GetVScrollBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->IsVisible());
    EXPECT_DOUBLE_EQ(bar->GetWidth(), 12.0);  // the thumb image's width
    EXPECT_EQ(list->GetViewWidth(), 200 - 12);
    EXPECT_DOUBLE_EQ(bar->GetTotal(), list->GetContentHeight());
    // The narrower view makes the rows narrower, never taller.
    for (int i = 0; i < list->GetRowCount(); ++i) {
        EXPECT_EQ(list->GetRow(i)->GetPixelWidth(), 188) << i;
        EXPECT_EQ(list->GetRow(i)->GetPixelHeight(), kRowHeight) << i;
    }
}

}  // namespace
