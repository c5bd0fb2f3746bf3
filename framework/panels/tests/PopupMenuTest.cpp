/*
 * Drives a popup menu through a headless engine and checks its layout, its painting and the
 * records its rows send. Each row carries a record addressed to the recorder owner, so a click
 * shows up in owner->received, while looks are checked by reading pixels from the row's or the
 * menu's canvas. Tests that use the pointer or the focus first add their rows and then call
 * ShowAt, because the pointer positions are taken from the laid-out rows.
 */
#include "framework/panels/PopupMenu.h"

#include <gtest/gtest.h>

#include "engine/graphics/TextObject.h"
#include "framework/panels/tests/PanelsTestSupport.h"

using paneltest::Engine;
using paneltest::Pixel;
using paneltest::Recorder;

namespace {

constexpr DWORD kPick = 80000500;

// A menu of rows 162 x 30 centred at (400, 300) once laid out, shown and focused.
class PopupMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        owner = e.NewRecorder();
        menu = e.Add(new CPopupMenu());
        menu->Create(162, 30, 12, 0xFFFFFF);
    }
    CPopupMenuItem* Row(const char* caption, DWORD message = kPick, uintptr_t p1 = 0) {
        const MsgRecord click{owner->GetId(), message, p1, 0};
        return menu->AddItem(caption, &click, 0x000000, 1);
    }
    // The menu hides when the focus is elsewhere, so it is given the focus before the engine
    // steps.
    void ShowAt(double x, double y) {
        menu->SetPos(x, y);
        menu->Show();
        menu->Refresh();
        menu->SetKeyboardFocus(menu->GetId());
        e.Step();
    }
    // The pointer on a row's centre.
    static LONG X(BaseObject* row) { return static_cast<LONG>(row->GetX()); }
    static LONG Y(BaseObject* row) { return static_cast<LONG>(row->GetY()); }
    // Counts kPick alone, so other records that reach the owner do not disturb the result.
    size_t Picks() const {
        size_t n = 0;
        for (const MsgRecord& r : owner->received) n += r.message == kPick;
        return n;
    }

    Engine e;
    Recorder* owner = nullptr;
    CPopupMenu* menu = nullptr;
};

TEST_F(PopupMenuTest, RowsStackInsideATwoPixelMarginAndAnEmptyMenuHides) {
    // Without a row there is nothing to draw a separator on, and the call reports 0.
    EXPECT_EQ(menu->AddSeparator(), 0);
    menu->Show();
    // Layout hides a menu without rows even though Show came just before.
    menu->Layout();
    EXPECT_FALSE(menu->IsVisible());

    Row("one");
    Row("two");
    Row("three");
    ShowAt(400, 300);
    // Three rows of 162 x 30 plus 2 pixels on each side: 162 + 4 = 166 and 90 + 4 = 94.
    EXPECT_EQ(menu->GetWidth(), 166);
    EXPECT_EQ(menu->GetHeight(), 94);
    EXPECT_EQ(menu->GetCanvas()->GetFrameWidth(), 166);
    EXPECT_EQ(menu->GetCanvas()->GetFrameHeight(), 94);
    // Frame black on the body's edge; rows 30 apart from top + 2.
    EXPECT_EQ(Pixel(menu->GetCanvas(), 0, 0), 0u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(menu->GetItem(i)->GetX(), 400);
        // The menu's top is 300 - 94 / 2 = 253, so the rows begin at 255, 285 and 315.
        EXPECT_EQ(menu->GetItem(i)->GetTop(), 253 + 2 + 30 * i);
    }
    EXPECT_EQ(menu->AddSeparator(), 1);
    TextObject* last = menu->GetItem(2)->GetTextObject();
    // The separator belongs to the last row and takes its two bottom lines, 28 grey and 29 white.
    EXPECT_EQ(Pixel(last, 80, 28), 0xA0A0A0u);
    EXPECT_EQ(Pixel(last, 80, 29), 0xFFFFFFu);
    EXPECT_EQ(Pixel(last, 2, 28), 0xF0F0F0u) << "the separator stops 4 pixels short of the edge";
}

TEST_F(PopupMenuTest, AClickDeliversTheRowsRecordAndARecordWithoutMessageNothing) {
    CPopupMenuItem* deliver = Row("deliver", kPick, 7);
    CPopupMenuItem* silent = Row("silent", 0);
    ShowAt(400, 300);
    e.ClickAt(X(deliver), Y(deliver));
    ASSERT_EQ(Picks(), 1u);
    EXPECT_EQ(owner->received.back().param1, 7u);

    const size_t before = owner->received.size();
    e.ClickAt(X(silent), Y(silent));
    // Compares the total and not Picks(), so a record of any kind would be noticed.
    EXPECT_EQ(owner->received.size(), before);
    // Redrawn in the hover look all the same.
    EXPECT_EQ(Pixel(silent->GetTextObject(), 2, 2), 0xCBDADCu);
    EXPECT_TRUE(menu->IsVisible()) << "a click on a row keeps the focus in the menu";
}

TEST_F(PopupMenuTest, ItHidesWhenTheFocusGoesElsewhere) {
    Row("one");
    ShowAt(400, 300);
    Recorder* other = e.NewRecorder();
    menu->SetKeyboardFocus(other->GetId());
    e.Step();
    e.Step();
    EXPECT_FALSE(menu->IsVisible());
}

TEST_F(PopupMenuTest, DisabledRowsAreFaintAndInertUntilEnabledUnderThePointer) {
    CPopupMenuItem* a = Row("a", kPick);
    CPopupMenuItem* b = Row("b", kPick + 1);
    ShowAt(400, 300);
    // Rows are matched by the target and message of their click record; b has the same target but
    // another message and stays as it was.
    menu->EnableItem(owner->GetId(), kPick, 0);
    EXPECT_DOUBLE_EQ(a->GetTextObject()->GetOpacity(), 0.3);
    EXPECT_DOUBLE_EQ(b->GetTextObject()->GetOpacity(), 1.0) << "another message is not matched";
    e.MoveTo(X(a), Y(a));
    e.ClickAt(X(a), Y(a));
    EXPECT_EQ(Picks(), 0u);
    EXPECT_DOUBLE_EQ(a->GetTextObject()->GetOpacity(), 0.3);

    // The pointer has not moved since the click, so the enabled row has to come back in the hover
    // look without a new move.
    menu->EnableItem(owner->GetId(), kPick, 1);
    e.Step();
    EXPECT_DOUBLE_EQ(a->GetTextObject()->GetOpacity(), 1.0);
    EXPECT_EQ(Pixel(a->GetTextObject(), 2, 2), 0xCBDADCu) << "enabled under the pointer: hover";
}

TEST_F(PopupMenuTest, APressInvertsTheRowOrPaintsThePressedColour) {
    CPopupMenuItem* row = Row("row");
    Row("other");
    ShowAt(400, 300);
    struct Case {
        COLORREF pressed;
        COLORREF expected;
    };
    // A pressed colour of 0 means none is set, and the row is inverted: 0xFFFFFF - 0xCBDADC =
    // 0x342523. Black can therefore not be chosen as a pressed colour.
    const Case cases[] = {
        {0, 0x342523},         // the hover colour 0xCBDADC inverted, caption and all
        {0x402010, 0x402010},  // a pressed colour replaces the inversion
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pressed);
        menu->SetItemBackColors(0xF0F0F0, 0xCBDADC, c.pressed);
        e.MoveTo(X(row), Y(row));
        e.Press(X(row), Y(row));
        EXPECT_EQ(Pixel(row->GetTextObject(), 2, 2), c.expected);
        // A second pixel near the opposite corner shows that the whole row changed.
        EXPECT_EQ(Pixel(row->GetTextObject(), 150, 25), c.expected);
        e.Release(X(row), Y(row));
        EXPECT_EQ(Pixel(row->GetTextObject(), 2, 2), 0xCBDADCu);
        // Takes the pointer off the menu so that the next case enters the row afresh.
        e.MoveTo(700, 500);
    }
}

TEST_F(PopupMenuTest, RowsAreFoundByIndexAndByExactCaption) {
    Row("Alpha");
    Row("Beta");
    EXPECT_EQ(menu->GetItem(0)->GetCaption(), "Alpha");
    EXPECT_EQ(menu->GetItem(1)->GetCaption(), "Beta");
    EXPECT_EQ(menu->GetItem(2), nullptr);
    EXPECT_EQ(menu->GetItem(-1), nullptr);
    EXPECT_EQ(menu->FindItem("Beta"), menu->GetItem(1));
    // The comparison respects case, and a mere beginning of a caption does not match either.
    EXPECT_EQ(menu->FindItem("beta"), nullptr);
    EXPECT_EQ(menu->FindItem("Bet"), nullptr);
    EXPECT_EQ(menu->FindItem(nullptr), nullptr);
}

TEST_F(PopupMenuTest, CenteredCaptionsTakeTheirIndentOnlyWhenTheyFit) {
    CPopupMenuItem* shortRow = Row("abcd");
    CPopupMenuItem* wideRow = Row(std::string(40, 'x').c_str());
    EXPECT_EQ(shortRow->SetTextIndent(0), 40);
    // Zero and negative indents are refused; the call returns the 40 still in force.
    EXPECT_EQ(shortRow->SetTextIndent(-3), 40);
    menu->CenterCaptions();
    // A character counts as half the font size: four take 12 * 4 * 0.5 = 24 pixels, which leaves
    // (162 - 24) / 2 = 69 on the left.
    EXPECT_EQ(shortRow->GetTextIndent(), static_cast<int>((162 - 12 * 4 * 0.5) * 0.5));
    EXPECT_EQ(wideRow->GetTextIndent(), 40) << "240 pixels of text in a row of 162";
}

TEST_F(PopupMenuTest, IconsAreDrawnAtTheirHeightUpTo23ElseAt24) {
    e.AddImage("icon16", 16, 16);
    e.AddImage("icon40", 40, 40);
    struct Case {
        const char* image;
        int size;
    };
    for (const Case& c : {Case{"icon16", 16}, Case{"icon40", 24}}) {
        SCOPED_TRACE(c.image);
        CPopupMenuItem* row = Row(c.image);
        row->SetIcon(e.Image(c.image));
        EXPECT_EQ(row->GetIconSize(), c.size);
        row->DrawState(0);
        TextObject* t = row->GetTextObject();
        // The icon is centred in the 40 pixels before the caption and in the row's height: size 16
        // starts at (12, 7), size 24 at (8, 3). The checks below take two opposite corners and the
        // pixels just outside them.
        const int x0 = (40 - c.size) / 2, y0 = (30 - c.size) / 2;
        const COLORREF icon = paneltest::FrameColor(0);
        EXPECT_TRUE(paneltest::Near(Pixel(t, x0, y0), icon));
        EXPECT_TRUE(paneltest::Near(Pixel(t, x0 + c.size - 1, y0 + c.size - 1), icon));
        EXPECT_EQ(Pixel(t, x0 - 1, y0), 0xF0F0F0u);
        EXPECT_EQ(Pixel(t, x0 + c.size, y0 + c.size - 1), 0xF0F0F0u);
        EXPECT_EQ(Pixel(t, x0, y0 + c.size), 0xF0F0F0u);
    }
}

TEST_F(PopupMenuTest, ALaterRowDrawsTheFrameBlackAgain) {
    Row("one");
    // Adding a row repaints the frame in black, so a border colour lasts only if it is set after
    // the last row.
    menu->SetBorderColor(0x0000FF);
    EXPECT_EQ(Pixel(menu->GetCanvas(), 0, 10), 0x0000FFu);
    Row("two");
    EXPECT_EQ(Pixel(menu->GetCanvas(), 0, 10), 0u);
}

}  // namespace
