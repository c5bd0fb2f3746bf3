// The result window as the view makes it: its parts and where they stand, the
// seats' rows and statuses, the shown seat's portrait, items and total, the
// base stake, row clicks, and the records it refuses. Headless table host on
// the fake clock; round results from the rules library and small fixtures.
#include "game/MyResultPanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/controls/Button.h"
#include "engine/controls/PlainText.h"
#include "engine/graphics/PictureObject.h"
#include "engine/graphics/TextObject.h"
#include "game/MyMainGame.h"
#include "game/MyResultItem.h"
#include "game/MyResultList.h"
#include "game/MyShareButton.h"
#include "net/ByteBuffer.h"
#include "testsupport/MJTableHost.h"
#include "testsupport/TableRecordBuilder.h"

namespace {

using mjtest::CTableHost;

constexpr int kPanelOwnChair = 2;

// A round result word by word (all zero but what a case sets).
struct Result {
    Result() : bytes(MyRoundResult::SIZE, 0) {
        // Word 532 is the discarder's seat and 536 the winner's, with -1 for none, so a fresh
        // Result is a draw. Word 556 has to be non-zero for totals to be counted.
        Set(532, -1);
        Set(536, -1);
        Set(556, 1);
    }
    Result& Set(size_t nOffset, int v) {
        // The cast keeps a negative value's bit pattern: -1 is stored as 0xFFFFFFFF. Returning the
        // object lets a case be written as one chain.
        MJ_WriteU32(bytes.data() + nOffset, static_cast<DWORD>(v));
        return *this;
    }
    // The win flags are separate from the winner's seat in word 536: a hand with two winners sets
    // two flags but names one seat there. Seat 3's flag is at 528.
    Result& Win(int nSeat) { return Set(516 + 4 * static_cast<size_t>(nSeat), 1); }
    Result& Item(int nSeat, int nItem, int nCount) {
        // Each seat has 84 bytes, 21 counts. Item 5 of seat 1 is at 2240 + 84 + 20 = 2344, and the
        // fourth seat ends at 2576, where the exponents start.
        return Set(2240 + 84 * static_cast<size_t>(nSeat) + 4 * static_cast<size_t>(nItem), nCount);
    }
    Result& Names(const std::string& s) {
        // The names take 1024 bytes from 1216; the cut keeps a longer string from running into the
        // item counts at 2240.
        std::memcpy(bytes.data() + 1216, s.data(), std::min<size_t>(s.size(), 1024));
        return *this;
    }
    MyRoundResult Record() const {
        MyRoundResult r{};
        std::memcpy(r.bytes, bytes.data(), bytes.size());
        return r;
    }
    std::vector<BYTE> bytes;
};

COLORREF Colour(const std::vector<mjtest::FixtureImage>& images, const char* pszName, int nFrame = 0) {
    const DWORD c = CTableHost::FrameColor(images, pszName, nFrame);
    return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

WORD FrameOf(ListRowItem* pRow) {
    return static_cast<WORD>(pRow->GetRowPicture()->GetFrame());
}

// The canvas holds exactly these texts in this style (drawn again on a fresh canvas).
void ExpectTexts(TextObject* pCanvas, int nSize, int nWeight, COLORREF colour,
                 const std::vector<std::pair<POINT, std::string>>& texts, GameObject* pMaker) {
    ASSERT_NE(pCanvas, nullptr);
    // The texts are drawn a second time on a canvas of the same size, so the check needs no known
    // glyph shapes.
    TextObject* pRef =
        pMaker->CreateTextObject(pCanvas->GetFrameWidth(), pCanvas->GetFrameHeight(), 0xff00ff);
    ASSERT_NE(pRef, nullptr);
    pRef->SetTextColor(colour, 1.0);
    pRef->SetTextFont(nSize, nWeight, "宋体");
    for (const auto& [pt, text] : texts) pRef->DrawText(pt.x, pt.y, text.c_str());
    // Coverage is compared at each pixel, colour only where the reference has ink. A stray mark
    // outside the texts therefore counts as a difference too.
    int nDiffer = 0;
    for (int y = 0; y < pCanvas->GetFrameHeight(); ++y)
        for (int x = 0; x < pCanvas->GetFrameWidth(); ++x)
            if (pCanvas->GetPixelAlpha(x, y) != pRef->GetPixelAlpha(x, y) ||
                (pRef->GetPixelAlpha(x, y) != 0 && pCanvas->GetPixelColor(x, y) != pRef->GetPixelColor(x, y)))
                ++nDiffer;
    EXPECT_EQ(nDiffer, 0);
    pMaker->DestroyObject(pRef, FALSE);
}

// Own chair 2; four named seats; the view makes the window.
struct PanelTable {
    PanelTable() : host(kPanelOwnChair) {
        host.LoadTablePictures();
        host.LoadPictures(mjtest::VariantViewImages());
        host.LoadPictures(mjtest::ResultWindowImages());
        const char* apszNames[4] = {"东家", "南家", "西家", "北家"};
        for (int c = 0; c < 4; ++c) host.app.PutSeat(c, 3001 + static_cast<DWORD>(c), apszNames[c]);
        // The window already exists when AddView returns, so the pictures and the seats are put in
        // place before. The panel pointer is only borrowed from the view.
        view = host.AddView(new CMyMainGame());
        panel = view->GetResultPanel();
        host.Tick(2);
    }
    BOOL Show(const Result& r) {
        return panel->SetResult(r.bytes.data(), static_cast<DWORD>(r.bytes.size()));
    }
    CMyResultItem* PlayerRow(int s) { return panel->GetPlayerList()->GetResultRow(s); }
    // The list is read anew at each call. Showing another seat changes the rows, so pointers from
    // an earlier call should not be used after a switch.
    std::vector<CMyResultItem*> ItemRows() {
        std::vector<CMyResultItem*> rows;
        for (int i = 0; i < panel->GetItemList()->GetRowCount(); ++i)
            rows.push_back(panel->GetItemList()->GetResultRow(i));
        return rows;
    }
    void Press(CMyResultList* pList, ListRowItem* pRow) {
        // Hands the list the notice of a row press, with the row's address as parameter, so no
        // mouse position is needed. The list must report it handled, even for a row that is not
        // its own.
        MsgRecord rec{pList->GetId(), NM_LIST_ROW_PRESS, reinterpret_cast<uintptr_t>(pRow), 0};
        EXPECT_EQ(pList->OnMessage(&rec), 1u);
    }

    CTableHost host;
    CMyMainGame* view = nullptr;
    CMyResultPanel* panel = nullptr;
};

TEST(MyResultPanel, TheViewMakesItHiddenWithItsPartsInPlace) {
    PanelTable t;
    CMyResultPanel* p = t.panel;
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->IsVisible());
    EXPECT_EQ(t.view->FindObjectByName("GameResult"), p);
    ASSERT_NE(p->GetBackground(), nullptr);
    EXPECT_EQ(p->GetBody(), p->GetBackground());
    EXPECT_DOUBLE_EQ(p->GetWidth(), 640);
    EXPECT_DOUBLE_EQ(p->GetHeight(), 450);
    EXPECT_DOUBLE_EQ(p->GetZ(), 60000.0);

    // Moved to a known place, every part follows the window.
    p->SetPos(500, 400);
    // Objects are placed by their centre, so half of 640 x 450 gives the left edge 180, the top
    // 175 and the bottom 625.
    const double L = 500 - 320, T = 400 - 225, X = 500, B = 400 + 225;
    struct {
        const char* what;
        BaseObject* object;
        double x, y, w, h;
    } const parts[] = {
        {"stake canvas", p->GetStakeCanvas(), L + 100, T + 370, 150, 50},
        {"items canvas", p->GetItemsCanvas(), L + 458, T + 136, 332, 108},
        {"items list", p->GetItemList(), L + 458, T + 136 - 54 + 80 - 28, 332, 56},
        {"portrait", p->GetPortraitCanvas(), L + 458 - (332 + 257) / 2.0, T + 136, 257, 108},
        {"players header", p->GetPlayersHeader(), X - 7, T + 208, 586, 24},
        {"players list", p->GetPlayerList(), X - 7, T + 277, 586, 112},
        {"continue", p->GetContinueButton(), X, B - 36, 100, 34},
        {"share button", p->GetShareButton()->m_pButton, X + 130, B - 36, 70, 26},
    };
    // The items list, 56 high, is centred 28 above row 80 of the items canvas, so its lower edge
    // touches the total line. The portrait's offset is half the sum of both widths, 294.5, which
    // makes its right edge meet the items canvas.
    for (const auto& part : parts) {
        SCOPED_TRACE(part.what);
        ASSERT_NE(part.object, nullptr);
        EXPECT_DOUBLE_EQ(part.object->GetX(), part.x);
        EXPECT_DOUBLE_EQ(part.object->GetY(), part.y);
        EXPECT_DOUBLE_EQ(part.object->GetWidth(), part.w);
        EXPECT_DOUBLE_EQ(part.object->GetHeight(), part.h);
        EXPECT_GT(part.object->GetZ(), p->GetZ());
        EXPECT_FALSE(part.object->IsVisible());
    }
    p->Show();
    EXPECT_TRUE(p->GetPlayerList()->IsVisible());
    EXPECT_TRUE(p->GetContinueButton()->IsVisible());
    EXPECT_TRUE(p->GetShareButton()->m_pButton->IsVisible());
    // The share button's click goes to the share object, not to the view as Continue's does.
    EXPECT_EQ(p->GetShareButton()->m_pButton->GetClickMessage().target, p->GetShareButton()->GetId());

    // Four player rows as wide as the list, one under the other at x 0.
    ASSERT_EQ(p->GetPlayerList()->GetRowCount(), 4);
    // Rows are 28 high, so the fourth starts at 84 and the four fill the list's height of 112
    // exactly.
    for (int s = 0; s < 4; ++s) {
        const RichTextElement* e = p->GetPlayerList()->GetElement(s);
        EXPECT_EQ(e->x, 0) << s;
        EXPECT_EQ(e->y, 28 * s) << s;
        EXPECT_EQ(t.PlayerRow(s)->GetRowKind(), CMyResultItem::kPlayerRow);
        EXPECT_DOUBLE_EQ(t.PlayerRow(s)->GetWidth(), 586);
    }
    // Continue goes to the view.
    EXPECT_EQ(p->GetContinueButton()->GetClickMessage().target, t.view->GetId());
    EXPECT_EQ(p->GetContinueButton()->GetClickMessage().message, 80001145u);

    // The headers and the total line are drawn.
    const auto images = mjtest::ResultWindowImages();
    EXPECT_EQ(p->GetPlayersHeader()->GetPixelColor(2, 2), Colour(images, "list_title", 0));
    EXPECT_EQ(p->GetItemsCanvas()->GetPixelColor(2, 2), Colour(images, "list_title", 2));
    // Row 82 is inside the total line, which starts at row 80 of the items canvas.
    EXPECT_EQ(p->GetItemsCanvas()->GetPixelColor(2, 82), Colour(images, "list_item01", 0));
    EXPECT_EQ(p->GetStakeCanvas()->GetPixelColor(12, 7), Colour(images, "nextbout_deposit", 0));
}

TEST(MyResultPanel, ADrawFromTheRulesShowsTheOwnSeatStandoffAndNoTotal) {
    PanelTable t;
    // This record comes from the rules library and not from Result, so the window is also tried on
    // a record not put together by hand. The assertion on word 536 makes sure it is a draw.
    mjtest::CTableRecordBuilder table;
    const std::vector<BYTE> draw = table.RoundResult();
    ASSERT_EQ(static_cast<int>(MJ_ReadU32(draw.data() + 536)), -1);
    ASSERT_TRUE(t.panel->SetResult(draw.data(), static_cast<DWORD>(draw.size())));
    // With no winner to show, the window falls back to the own seat.
    EXPECT_EQ(t.panel->GetShownSeat(), kPanelOwnChair);
    for (int s = 0; s < 4; ++s) EXPECT_EQ(CMyResultPanel::TotalOf(t.panel->GetResult(), s), 0) << s;
    EXPECT_EQ(t.panel->GetTotalShown(), 0);
    EXPECT_TRUE(t.ItemRows().empty());
    const auto images = mjtest::ResultWindowImages();
    EXPECT_EQ(t.panel->GetPortraitCanvas()->GetPixelColor(13 + 30, 68 + 15), Colour(images, "icon_standoff"));
    // Column 256 is the last one of the 257-wide portrait canvas.
    EXPECT_EQ(t.panel->GetPortraitCanvas()->GetPixelColor(256, 50), Colour(images, "splite_line"));
    // The own row: red texts, highlighted (frame 2); the others by their index.
    for (int s = 0; s < 4; ++s) {
        // Colour and frame are separate marks: the own row has red text even when another seat
        // wins, while frame 2 goes to the winner's row and to the own row only in a draw. The
        // other rows alternate between 0 and 1.
        EXPECT_EQ(t.PlayerRow(s)->GetTextColor(), s == kPanelOwnChair ? 0xffu : 0u) << s;
        EXPECT_EQ(FrameOf(t.PlayerRow(s)), s == kPanelOwnChair ? 2 : s % 2) << s;
        EXPECT_STREQ(t.PlayerRow(s)->GetPlayer().szStatus, "") << s;
    }
}

TEST(MyResultPanel, StatusOfEverySeat) {
    struct Case {
        const char* what;
        Result result;
        const char* status[4];
    };
    // The discarder's status depends on the winners' items: item 16 gives 杠上炮, otherwise item 2
    // gives 抢杠, otherwise it is 放炮. In the last case word 536 names seat 1, yet seat 3's item 16
    // decides. Without a discarder the winner gets 自摸, whatever item 2 says.
    const Case cases[] = {
        {"seat 0 discards to seat 2 who has item 16",
         Result().Set(532, 0).Set(536, 2).Win(2).Item(2, 16, 1),
         {"杠上炮", "", "胡", ""}},
        {"a robbed gang", Result().Set(532, 3).Set(536, 1).Win(1).Item(1, 2, 1), {"", "胡", "", "抢杠"}},
        {"item 16 wins over item 2",
         Result().Set(532, 3).Set(536, 1).Win(1).Item(1, 2, 1).Item(1, 16, 1),
         {"", "胡", "", "杠上炮"}},
        {"a plain discard", Result().Set(532, 1).Set(536, 0).Win(0).Item(0, 5, 2), {"胡", "放炮", "", ""}},
        {"self-drawn", Result().Set(532, -1).Set(536, 3).Win(3).Item(3, 2, 1), {"", "", "", "自摸"}},
        {"two winners, the second has the gang shot",
         Result().Set(532, 0).Set(536, 1).Win(1).Win(3).Item(3, 16, 1),
         {"杠上炮", "胡", "", "胡"}},
    };
    // One window serves all the cases, so a status left over from the case before would show up as
    // a failure.
    PanelTable t;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(t.Show(c.result));
        for (int s = 0; s < 4; ++s) EXPECT_STREQ(t.PlayerRow(s)->GetPlayer().szStatus, c.status[s]) << s;
    }
}

TEST(MyResultPanel, TheTotalOfASeat) {
    struct Case {
        const char* what;
        Result result;
        int total;
    };
    // The largest int, 2^31 - 1; totals stop here instead of overflowing.
    const int kMax = 2147483647;
    // The item counts are multiplied, leaving out 0, 2, 15 and 16. Item 15 halves the product in
    // whole numbers, and gang points other than 0 and the power of two are further factors: 3 * 2
    // = 6, halved 3, times 5 is 15; 4 with exponent 3 is 32. Item 15 alone gives 1 / 2 = 0.
    const Case cases[] = {
        {"only item 15, count 2: halved to nothing", Result().Set(536, 0).Win(0).Item(0, 15, 2), 0},
        {"exponent 3, no gang points, items giving 4", Result().Set(536, 0).Win(0).Item(0, 5, 4).Set(2576, 3),
         32},
        {"items multiply, item 15 halves, gang points multiply",
         Result().Set(536, 0).Win(0).Item(0, 4, 3).Item(0, 6, 2).Item(0, 15, 1).Set(2592, 5), 15},
        {"items 0, 2 and 16 neither count nor multiply",
         Result().Set(536, 0).Win(0).Item(0, 0, 7).Item(0, 2, 7).Item(0, 16, 7), 0},
        {"counted once: 1 stays", Result().Set(536, 0).Win(0).Item(0, 9, 1), 1},
        {"no win flag", Result().Set(536, 1).Win(1).Item(0, 5, 4), 0},
        {"totals disabled", Result().Set(536, 0).Win(0).Item(0, 5, 4).Set(556, 0), 0},
        {"a negative exponent counts as 0", Result().Set(536, 0).Win(0).Item(0, 5, 4).Set(2576, -3), 4},
        {"exponent 40 taken as 30", Result().Set(536, 0).Win(0).Item(0, 5, 1).Set(2576, 40), 1 << 30},
        {"exponent 40 with items giving 4 saturates", Result().Set(536, 0).Win(0).Item(0, 5, 4).Set(2576, 40),
         kMax},
        {"a product past the largest total stays there when halved",
         Result().Set(536, 0).Win(0).Item(0, 3, 65536).Item(0, 4, 65536).Item(0, 15, 1), kMax},
        {"huge counts saturate",
         Result().Set(536, 0).Win(0).Item(0, 3, kMax).Item(0, 4, kMax).Item(0, 5, kMax).Set(2592, kMax),
         kMax},
    };
    PanelTable t;
    // Exponents are held to 0 to 30: 40 with a product of 1 gives 2^30, while with 4 it passes the
    // limit and stops there. 65536 * 65536 stops there too, and the halving does not bring it
    // down.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CMyResultPanel::TotalOf(c.result.Record(), 0), c.total);
        ASSERT_TRUE(t.panel->SetResult(c.result.bytes.data(), MyRoundResult::SIZE));
        // The window's own line shows seat 0's total when seat 0 won.
        if (c.result.Record().bytes[536] == 0) {
            // This holds because the window opens on the winner's seat, here seat 0.
            EXPECT_EQ(t.panel->GetTotalShown(), c.total);
            TextObject* pItems = t.panel->GetItemsCanvas();
            // The total line, drawn again over the line's background.
            TextObject* pRef = t.view->CreateTextObject(332, 108, 0xff00ff);
            pRef->SetTextFont(12, 600, "宋体");
            ImageInfo line;
            t.view->GetImageInfo(&line, "list_item01", 0);
            // The background goes down before the texts; drawn later it would cover them.
            pRef->DrawImage(&line, 0, 80, static_cast<int>(line.nWidth), static_cast<int>(line.nHeight), 0.0,
                            1.0);
            pRef->DrawText(20, 88, "总计");
            pRef->DrawText(200, 88, (std::to_string(c.total) + "点").c_str());
            int nDiffer = 0;
            // Only the rows of the total line, 80 to 107, are compared; the item rows lie above
            // it. The last column, 331, is left out.
            for (int y = 80; y < 108; ++y)
                for (int x = 0; x < 331; ++x)
                    nDiffer += pItems->GetPixelColor(x, y) != pRef->GetPixelColor(x, y);
            EXPECT_EQ(nDiffer, 0);
            // Destroyed in each round, as the view lives through all the cases.
            t.view->DestroyObject(pRef, FALSE);
        }
    }
}

TEST(MyResultPanel, ItemRowsNamesAndCounts) {
    PanelTable t;
    // Field 3 is 20 bytes of Chinese: cut to 14 bytes (7 characters), never inside one.
    const std::string names = "放冲|自摸|抢杠|一二三四五六七八九十|门清|四癞子|七对";
    Result r;
    r.Set(536, 1)
        .Win(1)
        .Item(1, 0, 1)
        .Item(1, 2, 1)
        .Item(1, 16, 1)
        .Item(1, 3, 3)
        .Item(1, 6, 12)
        .Item(1, 15, 2)
        .Names(names);
    ASSERT_TRUE(t.Show(r));
    const std::vector<CMyResultItem*> rows = t.ItemRows();
    ASSERT_EQ(rows.size(), 3u);
    // Stored values and drawn texts are listed apart because they differ: the first row keeps
    // count 3 but draws 0.5点, and the second keeps the name 七对 but draws 龙七对.
    struct {
        int count;
        const char* name;
        const char* shownName;
        const char* shownCount;
    } const expected[] = {
        {3, "一二三四五六七", "一二三四五六七", "0.5点"},
        {12, "七对", "龙七对", "12点"},
        // Fewer fields than the index: no name.
        {2, "", "", "2点"},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i]->GetRowKind(), CMyResultItem::kItemRow);
        EXPECT_EQ(rows[i]->GetItem().nCount, expected[i].count);
        EXPECT_STREQ(rows[i]->GetItem().szName, expected[i].name);
        // 331 is one less than the width of the items canvas. At a height of 14, four rows fit
        // into the list's 56.
        EXPECT_DOUBLE_EQ(rows[i]->GetWidth(), 331);
        EXPECT_DOUBLE_EQ(rows[i]->GetHeight(), 14);
        EXPECT_EQ(FrameOf(rows[i]), static_cast<int>(i % 2));
        ExpectTexts(rows[i]->GetCanvas(), 12, 400, 0,
                    {{POINT{15, 0}, expected[i].shownName}, {POINT{202, 0}, expected[i].shownCount}}, t.view);
    }
}

TEST(MyResultPanel, APlayerRowClickSwitchesTheSeatAnItemRowOnlySelects) {
    PanelTable t;
    Result r;
    // Both winners total 4, seat 1 as 2 * 2 and seat 3 as 4 alone, so a change of seat is seen
    // from the shown seat, the row count and the name, not from the total.
    r.Set(532, 0).Set(536, 1).Win(1).Win(3).Item(1, 5, 2).Item(1, 6, 2).Item(3, 7, 4).Names(
        "a|b|c|d|e|f|g|h");
    ASSERT_TRUE(t.Show(r));
    // Two seats have a win flag; the window opens on the one named in word 536.
    EXPECT_EQ(t.panel->GetShownSeat(), 1);
    ASSERT_EQ(t.ItemRows().size(), 2u);
    EXPECT_EQ(t.panel->GetTotalShown(), 4);
    const auto images = mjtest::ResultWindowImages();
    EXPECT_EQ(t.panel->GetPortraitCanvas()->GetPixelColor(13 + 30, 68 + 15), Colour(images, "icon_hu"));

    // An item row: selected (frame 4), nothing else changes.
    CMyResultItem* pItem = t.ItemRows()[1];
    t.Press(t.panel->GetItemList(), pItem);
    EXPECT_EQ(t.panel->GetItemList()->GetSelectedRow(), pItem);
    // The selection frame 4 replaces the row's alternating frame, which would be 1 here.
    EXPECT_EQ(FrameOf(pItem), 4);
    EXPECT_EQ(t.panel->GetShownSeat(), 1);
    EXPECT_EQ(t.ItemRows().size(), 2u);

    // Seat 3's row: its items and total, its hu mark.
    t.Press(t.panel->GetPlayerList(), t.PlayerRow(3));
    EXPECT_EQ(t.panel->GetPlayerList()->GetSelectedRow(), t.PlayerRow(3));
    EXPECT_EQ(FrameOf(t.PlayerRow(3)), 4);
    EXPECT_EQ(t.panel->GetShownSeat(), 3);
    ASSERT_EQ(t.ItemRows().size(), 1u);
    // "h" is field 7 of the names, counted from 0, which matches item 7.
    EXPECT_STREQ(t.ItemRows()[0]->GetItem().szName, "h");
    EXPECT_EQ(t.panel->GetTotalShown(), 4);
    // Seat 0, who discarded: no mark, no items, no total.
    t.Press(t.panel->GetPlayerList(), t.PlayerRow(0));
    // A seat that did not win can be shown too; without a win flag its total is 0.
    EXPECT_EQ(t.panel->GetShownSeat(), 0);
    EXPECT_TRUE(t.ItemRows().empty());
    EXPECT_EQ(t.panel->GetTotalShown(), 0);
    EXPECT_NE(t.panel->GetPortraitCanvas()->GetPixelColor(13 + 30, 68 + 15), Colour(images, "icon_hu"));
    // A second click keeps the row selected; a row of another list is ignored.
    t.Press(t.panel->GetPlayerList(), t.PlayerRow(0));
    EXPECT_EQ(t.panel->GetPlayerList()->GetSelectedRow(), t.PlayerRow(0));
    // The pressed row stands in the player list, not in the item list that gets the notice, so
    // seat 0 has to stay shown.
    t.Press(t.panel->GetItemList(), t.PlayerRow(1));
    EXPECT_EQ(t.panel->GetShownSeat(), 0);
}

TEST(MyResultPanel, PlayerRowsShowTheRecordAndNamesAsText) {
    PanelTable t;
    // A name that would be markup is drawn as it stands; the record's 32
    // bytes (no NUL) come out as 31 at most, never cut inside a character.
    t.host.app.PutSeat(0, 3001, "<c=255>甲");
    PlayerRecord* pRecord = t.host.app.GetSeatRecord(1);
    // 32 bytes fill the whole name field, so there is no NUL to stop at. They read as 16 two-byte
    // characters; with room for 31 bytes the copy ends after 15 of them, at 30.
    const std::vector<BYTE> full(32, 0xB0);
    pRecord->SetBytesAt(PlayerRecord::kOffName, full.data(), 32);
    Result r;
    r.Set(536, 1).Set(532, 0).Win(1).Item(1, 5, 2);
    // Seats get different figures, so a row that read a neighbour's words would be noticed.
    for (int s = 0; s < 4; ++s) {
        r.Set(192 + 4 * static_cast<size_t>(s), -100 * s).Set(160 + 4 * static_cast<size_t>(s), 7 * s);
        r.Set(2592 + 4 * static_cast<size_t>(s), s).Set(2576 + 4 * static_cast<size_t>(s), s == 3 ? 40 : s);
    }
    ASSERT_TRUE(t.Show(r));
    EXPECT_STREQ(t.PlayerRow(0)->GetPlayer().szName, "<c=255>甲");
    EXPECT_EQ(std::strlen(t.PlayerRow(1)->GetPlayer().szName), 30u);
    // The figure is 2 to the exponent, with exponent 0 shown as 0, not 1. Seat 3's exponent of 40
    // is held to 30, and 2^30 is 1073741824.
    const char* apszMultiplier[4] = {"飘0", "飘2", "飘4", "飘1073741824"};
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE(s);
        const MyResultPlayerRow& row = t.PlayerRow(s)->GetPlayer();
        // The expected name goes through the same conversion the row needs: a '<' that would start
        // a tag becomes a full-width '＜', so the name is drawn as text.
        const std::string name = MJ_PlainCanvasText(row.szName);
        const COLORREF colour = s == kPanelOwnChair ? 0xff : 0;
        ExpectTexts(t.PlayerRow(s)->GetCanvas(), 12, 400, colour,
                    {{POINT{10, 8}, name},
                     {POINT{169, 8}, std::to_string(-100 * s) + "两"},
                     {POINT{258, 8}, std::to_string(7 * s) + "分"},
                     {POINT{347, 8}, std::to_string(s) + "点"},
                     {POINT{436, 8}, apszMultiplier[s]},
                     {POINT{525, 8}, s == 0   ? "放炮"
                                     : s == 1 ? "胡"
                                              : ""}},
                    t.view);
    }
    EXPECT_EQ(MJ_PlainCanvasText("<c=255>甲"), "＜c=255>甲");
    // The winner's row is the highlighted one.
    EXPECT_EQ(FrameOf(t.PlayerRow(1)), 2);
    // With a winner present the own row goes back to the frame of its index, 2 % 2 = 0.
    EXPECT_EQ(FrameOf(t.PlayerRow(kPanelOwnChair)), kPanelOwnChair % 2);
}

TEST(MyResultPanel, BoundedCopyCutsOnACharacterBoundary) {
    const std::string chinese40(40, '\xB0');
    const std::string ascii40(40, 'a');
    struct {
        const char* what;
        std::string text;
        size_t size;
        size_t copied;
    } const cases[] = {
        {"40 bytes of Chinese into 32", chinese40, 32, 30},
        {"40 ASCII bytes into 32", ascii40, 32, 31},
        {"a lead byte at the end stays out", "ab\xB0", 3, 2},
        {"fits", "东家", 32, 4},
        {"nothing", "", 16, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        char buffer[64];
        // The buffer is larger than the sizes passed and filled with 'x', so a byte written just
        // past the given size is caught by the last check.
        std::memset(buffer, 'x', sizeof buffer);
        // The size includes the NUL: 32 leaves 31 bytes, of which two-byte characters fill 30. The
        // returned count is without the NUL.
        EXPECT_EQ(MJ_CopyTextBounded(buffer, c.size, c.text.c_str(), c.text.size()), c.copied);
        EXPECT_EQ(std::memcmp(buffer, c.text.data(), c.copied), 0);
        EXPECT_EQ(buffer[c.copied], '\0');
        EXPECT_EQ(buffer[c.size], 'x');
    }
}

TEST(MyResultPanel, TheBaseStakeInGlyphs) {
    PanelTable t;
    Result r;
    r.Set(416, 35);
    ASSERT_TRUE(t.Show(r));
    const auto table = mjtest::TableViewImages();
    TextObject* pStake = t.panel->GetStakeCanvas();
    // Digits 12 x 20 from (20, 27), then the "两" glyph.
    EXPECT_EQ(pStake->GetPixelColor(26, 37), Colour(table, "digit_basesdeposit_big", 3));
    EXPECT_EQ(pStake->GetPixelColor(38, 37), Colour(table, "digit_basesdeposit_big", 5));
    EXPECT_EQ(pStake->GetPixelColor(54, 37), Colour(table, "deposit_liang_big"));
    // The next result clears the old figure; the label above stays.
    r.Set(416, 7);
    ASSERT_TRUE(t.Show(r));
    EXPECT_EQ(pStake->GetPixelColor(26, 37), Colour(table, "digit_basesdeposit_big", 7));
    // With a single digit the glyph starts at x 32, so the place it had after 35 must be clear
    // again.
    EXPECT_EQ(pStake->GetPixelAlpha(54, 37), 0);
    EXPECT_EQ(pStake->GetPixelColor(12, 7), Colour(mjtest::ResultWindowImages(), "nextbout_deposit"));
    // A base named after the result (silver came between hands) is drawn at
    // once in its place, the rest of the window as it was.
    const int nShown = t.panel->GetShownSeat();
    t.panel->SetBaseStake(512);
    EXPECT_EQ(t.panel->GetBaseStake(), 512);
    EXPECT_EQ(pStake->GetPixelColor(26, 37), Colour(table, "digit_basesdeposit_big", 5));
    EXPECT_EQ(pStake->GetPixelColor(38, 37), Colour(table, "digit_basesdeposit_big", 1));
    EXPECT_EQ(pStake->GetPixelColor(50, 37), Colour(table, "digit_basesdeposit_big", 2));
    // Three digits end at 20 + 36 = 56, hence x 66 for the glyph.
    EXPECT_EQ(pStake->GetPixelColor(66, 37), Colour(table, "deposit_liang_big"));
    EXPECT_EQ(t.panel->GetShownSeat(), nShown);
}

TEST(MyResultPanel, ARecordItCannotShowChangesNothing) {
    PanelTable t;
    Result good;
    good.Set(532, 0).Set(536, 3).Win(3).Item(3, 5, 4);
    ASSERT_TRUE(t.Show(good));
    // A copy is needed, as GetResult() refers to the window's own record, which a wrongly accepted
    // call would change.
    const std::vector<BYTE> kept(t.panel->GetResult().bytes,
                                 t.panel->GetResult().bytes + MyRoundResult::SIZE);
    struct {
        const char* what;
        std::vector<BYTE> bytes;
    } const cases[] = {
        {"one byte short", std::vector<BYTE>(good.bytes.begin(), good.bytes.end() - 1)},
        {"winner 4", Result(good).Set(536, 4).bytes},
        {"winner -2", Result(good).Set(536, -2).bytes},
        {"discarder 4", Result(good).Set(532, 4).bytes},
        {"discarder -2", Result(good).Set(532, -2).bytes},
    };
    // Each case differs from the good record in one point only. Result(good) copies first, because
    // Set changes the object it is called on. Both seat words may run from -1 to 3, so 4 and -2
    // are the nearest values outside.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(t.panel->SetResult(c.bytes.data(), static_cast<DWORD>(c.bytes.size())));
        // Record, shown seat, item rows and statuses must all be as before, so a record has to be
        // checked before anything is stored or drawn.
        EXPECT_EQ(std::memcmp(t.panel->GetResult().bytes, kept.data(), kept.size()), 0);
        EXPECT_EQ(t.panel->GetShownSeat(), 3);
        EXPECT_EQ(t.ItemRows().size(), 1u);
        EXPECT_STREQ(t.PlayerRow(0)->GetPlayer().szStatus, "放炮");
    }
    // The length is right here, so only the null pointer can be the reason for the refusal.
    EXPECT_FALSE(t.panel->SetResult(nullptr, MyRoundResult::SIZE));
    // A seat outside the table asks for nothing.
    MsgRecord rec{t.panel->GetId(), NM_RESULT_SHOW_SEAT, static_cast<uintptr_t>(7), 0};
    // The notice counts as handled, although seat 7 changes nothing.
    EXPECT_EQ(t.panel->OnMessage(&rec), 1u);
    EXPECT_EQ(t.panel->GetShownSeat(), 3);
}

}  // namespace
