// The combo input box: six recent texts kept in the list and the vector,
// duplicates, picks after the list has rotated, the list under the drop
// button, and the background drawn in three or two pieces.
#include "framework/panels/ComboInputBox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/controls/Button.h"
#include "engine/graphics/TextObject.h"
#include "framework/panels/EditBox.h"
#include "framework/panels/tests/PanelsTestSupport.h"

using paneltest::Engine;
using paneltest::Near;

namespace {

// The frame: 40 x 24, every column its own colour.
constexpr int kFw = 40, kFh = 24;
// Red falls and green rises by 5 a column, so column 0 is red 250, green 0 and column 39 is red
// 55, green 195. Both stay within a byte across the 40 columns, and the colour of a pixel tells
// which image column it came from.
COLORREF Column(int x) {
    return 0x400000u | (static_cast<COLORREF>(x * 5) << 8) | static_cast<COLORREF>(250 - x * 5);
}
COLORREF ByColumn(int x, int) {
    return Column(x);
}

// GetText hands over a buffer that the caller must release with free; a null result reads as the
// empty string.
std::string TextOf(CComboInputBox* box) {
    char* t = box->GetText();
    std::string s(t ? t : "");
    std::free(t);
    return s;
}

// The walk ends at the first index for which GetItem gives null. A null list gives an empty
// vector, since the combo has no list until an item is added.
std::vector<std::string> Captions(CDropList* list) {
    std::vector<std::string> out;
    for (int i = 0; list && list->GetItem(i); ++i) out.push_back(list->GetItem(i)->GetCaption());
    return out;
}

// Copied to std::string so that the combo's own vector can be compared directly with the captions
// of the list.
std::vector<std::string> Items(CComboInputBox* box) {
    std::vector<std::string> out;
    for (const CString& s : box->GetItems()) out.emplace_back(s.GetString());
    return out;
}

class ComboInputBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        e.AddPainted("InputBoxBkg", kFw, kFh, ByColumn);
        e.AddImage("btnQuickChat", 16, 16, 4);
    }
    // A width of 0 leaves the box as wide as its image, 40, as the first background case expects.
    // The step at the end lets the engine run once before a test looks at positions.
    CComboInputBox* Make(int nWidth) {
        CComboInputBox* box = e.Add(new CComboInputBox());
        box->SetPos(300, 100);
        box->Show();
        box->SetWidth(nWidth);
        e.Step();
        return box;
    }
    void Add(CComboInputBox* box, std::initializer_list<const char*> texts) {
        for (const char* t : texts) box->AddItem(t);
        e.Step();
    }
    // The press and the release fall on the same point, so together they make one whole click on
    // the button.
    void PressDropButton(CComboInputBox* box) {
        Button* b = box->GetDropButton();
        e.Press(static_cast<LONG>(b->GetX()), static_cast<LONG>(b->GetY()));
        e.Release(static_cast<LONG>(b->GetX()), static_cast<LONG>(b->GetY()));
    }
    Engine e;
};

// The text is kept in two places that must rotate together, so both are compared. The last Add
// puts in seven texts before a single step, more than the six places, which leaves 9 to 14 in
// each.
TEST_F(ComboInputBoxTest, TheSeventhTextDropsTheOldestFromListAndVector) {
    CComboInputBox* box = Make(100);
    Add(box, {"1", "2", "3", "4", "5", "6"});
    EXPECT_EQ(box->GetDropList()->GetItemCount(), 6);
    Add(box, {"7"});
    const std::vector<std::string> want{"2", "3", "4", "5", "6", "7"};
    EXPECT_EQ(Items(box), want);
    EXPECT_EQ(Captions(box->GetDropList()), want);
    Add(box, {"8", "9", "10", "11", "12", "13", "14"});
    EXPECT_EQ(box->GetDropList()->GetItemCount(), 6);
    EXPECT_EQ(Captions(box->GetDropList()), Items(box));
}

// The oldest entry goes by its place and not by its text. Adding "6" drops the first "5" and keeps
// the one added third; a removal by text could take the wrong one or both.
TEST_F(ComboInputBoxTest, EqualTextsMakeTwoEntriesAndTheOldestGoesFirst) {
    CComboInputBox* box = Make(100);
    Add(box, {"5", "1", "5", "2", "3", "4"});
    EXPECT_EQ(Captions(box->GetDropList()), (std::vector<std::string>{"5", "1", "5", "2", "3", "4"}));
    Add(box, {"6"});
    const std::vector<std::string> want{"1", "5", "2", "3", "4", "6"};
    EXPECT_EQ(Items(box), want);
    EXPECT_EQ(Captions(box->GetDropList()), want);
}

TEST_F(ComboInputBoxTest, PicksAfterTheListRotatedDeliverTheirOwnText) {
    CComboInputBox* box = Make(100);
    // The maximum applies to the field and not to the list: "123456789" stays whole as a caption
    // and is cut to "12345678" only when picked.
    box->SetMaxLength(8);
    // Long texts: a pick that read a dropped or moved copy would show in ASan or in the text.
    for (int i = 0; i < 11; ++i) box->AddItem(("30000" + std::to_string(i) + "x").c_str());
    box->AddItem("123456789");  // longer than the field takes
    e.Step();
    // Twelve texts went in, so the list now holds those made with i from 6 to 10, then
    // "123456789".
    CDropList* list = box->GetDropList();
    ASSERT_EQ(list->GetItemCount(), 6);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        PressDropButton(box);
        ASSERT_TRUE(list->IsVisible());
        ContextMenuItem* item = list->GetItem(i);
        // Copied before the click, so the expected text does not depend on what the pick does to
        // the item.
        const std::string caption = item->GetCaption();
        e.ClickAt(static_cast<LONG>(item->GetX()), static_cast<LONG>(item->GetY()));
        EXPECT_EQ(TextOf(box), caption.substr(0, 8)) << "the whole text replaced, cut to the maximum";
        EXPECT_FALSE(list->IsVisible());
    }
    // A pick naming an entry that is gone does nothing.
    const DWORD gone = list->GetItem(0)->GetId();
    // The list is full, so this addition drops the entry whose id was just saved.
    box->AddItem("new");
    // The record carries the id of the picked item and the list it came from. With that id gone,
    // the field must keep "12345678" from the last pick of the loop.
    MsgRecord stale{box->GetId(), NM_COMBO_PICK, gone, reinterpret_cast<uintptr_t>(list)};
    box->OnMessage(&stale);
    EXPECT_EQ(TextOf(box), "12345678");
}

// The list is made with the first item, so a press on an empty combo leaves it null. Once there
// are items, the button opens the list with its right edge and top on the button's right edge and
// bottom.
TEST_F(ComboInputBoxTest, TheDropButtonOpensTheListUnderItself) {
    CComboInputBox* box = Make(100);
    PressDropButton(box);
    EXPECT_EQ(box->GetDropList(), nullptr) << "no items: nothing to open";

    Add(box, {"100", "200"});
    CDropList* list = box->GetDropList();
    EXPECT_FALSE(list->IsVisible());
    PressDropButton(box);
    ASSERT_TRUE(list->IsVisible());
    Button* b = box->GetDropButton();
    EXPECT_DOUBLE_EQ(list->GetRight(), b->GetRight());
    EXPECT_DOUBLE_EQ(list->GetTop(), b->GetBottom());
    EXPECT_EQ(list->GetWidth(), 98 + 4) << "items of the combo's width less 2, in the menu's margins";
    // Toggling an open list closes it, without the button being involved.
    box->ToggleDropList();
    EXPECT_FALSE(list->IsVisible());
}

// At width 100 the caps are 20 wide: canvas 0 to 19 shows the same image columns, canvas 80 to 99
// shows columns 20 to 39, and the strip fills the 60 between. At width 25 the left part is 13 wide
// and the right part 12, so canvas 13 shows column 28, which is 13 + 15.
TEST_F(ComboInputBoxTest, TheBackgroundIsDrawnInThreeOrTwoPieces) {
    struct Probe {
        int x, column;  // canvas column and the image column it shows
    };
    struct Case {
        const char* what;
        int width;
        int expectedWidth;
        std::vector<Probe> probes;
    } cases[] = {
        {"never set: the image", 0, kFw, {{0, 0}, {19, 19}, {20, 20}, {39, 39}}},
        {"wider: caps of half the image, the strip after the left cap stretched",
         100,
         100,
         {{0, 0}, {19, 19}, {20, 20}, {79, 21}, {80, 20}, {99, 39}}},
        {"narrower: the left and right halves, the right flush",
         25,
         25,
         {{0, 0}, {12, 12}, {13, 28}, {24, 39}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CComboInputBox* box = Make(c.width);
        EXPECT_EQ(box->GetBoxWidth(), c.expectedWidth);
        TextObject* bg = box->GetBackgroundCanvas();
        ASSERT_EQ(bg->GetFrameWidth(), c.expectedWidth);
        for (const Probe& p : c.probes) {
            SCOPED_TRACE(p.x);
            // Every row of the image is alike, so one sample at half the height is enough for a
            // column.
            const COLORREF got = bg->GetPixelColor(p.x, kFh / 2);
            // The 2-pixel strip may show either of its columns.
            EXPECT_TRUE(Near(got, Column(p.column)) || (p.column == 21 && Near(got, Column(20))));
        }
        // The field and the button inside the control, the button at its right end.
        EXPECT_NEAR(box->GetDropButton()->GetRight(), bg->GetRight() + 1, 0.5);
        EXPECT_DOUBLE_EQ(box->GetEdit()->GetY(), box->GetDropButton()->GetY());
        // The field gives up 16 to the button, which leaves 24, 84 and 9 for the three widths.
        EXPECT_EQ(box->GetEdit()->GetViewWidth(), c.expectedWidth - 16);
    }
}

// The filter and the maximum act together: "12" is appended, 3 makes "123", the letter is refused
// by its key, numeric-pad 4 fills the field, and 5 finds no room.
TEST_F(ComboInputBoxTest, TextsWrittenAndTyped) {
    CComboInputBox* box = Make(100);
    box->SetMaxLength(4);
    box->AppendText("12");
    box->FocusEdit();
    e.Type('3', "3");
    e.Type('A', "a");
    e.Type(0x64, "4");
    e.Type('5', "5");
    EXPECT_EQ(TextOf(box), "1234");
    box->ClearText();
    EXPECT_EQ(TextOf(box), "");
}

}  // namespace
