// This game's hand order on a row of the view: the range sort (ordinary
// tiles by descending kind, then the riff tiles, then the wild tiles), the
// drawn tile sorted in (never onto a laid set), the tail sorted again after
// a discard, the whole-hand sort, the riff tint and the riff tile itself.
//
// Tile kinds: ids 0-35 are kinds 1-9 (id % 9 + 1), 36-71 kinds 11-19, 72-107
// kinds 21-29, 108-135 the honours 31-37; 112 is a red dragon (35), 111 and
// 118 are kind 34.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/tests/MyTileTable.h"

namespace {

using mjtest::CMyTileTable;

// A worked order of the data file that the end-to-end driver's test reads too.
struct OrderCase {
    std::string what;
    BOOL bWildGroupOff = FALSE;
    int nWild = -1, nRiff = -1;
    std::vector<int> tiles;  // the range, or the standing tiles from place 1
    int nDrawn = -1;
    std::vector<int> want;
    int nMarked = 0;
};

std::vector<int> Ints(const std::string& text) {
    std::istringstream in(text);
    std::vector<int> v;
    for (int n = 0; in >> n;) v.push_back(n);
    return v;
}

// The cases of one kind ("sort" or "draw"), fields split at '|'.
std::vector<OrderCase> ReadOrderCases(const std::string& strKind) {
    std::ifstream in(MY_HAND_ORDER_CASES);
    std::vector<OrderCase> cases;
    for (std::string strLine; std::getline(in, strLine);) {
        if (strLine.empty() || strLine[0] == '#') continue;
        std::vector<std::string> f;
        std::istringstream fields(strLine);
        for (std::string part; std::getline(fields, part, '|');) f.push_back(part);
        auto trimmed = [](std::string t) {
            t.erase(0, t.find_first_not_of(' '));
            t.erase(t.find_last_not_of(' ') + 1);
            return t;
        };
        if (f.empty() || trimmed(f[0]) != strKind) continue;
        const size_t nFields = strKind == "sort" ? 5 : 7;
        if (f.size() != nFields) {
            ADD_FAILURE() << "a line of " << f.size() << " fields: " << strLine;
            continue;
        }
        OrderCase c;
        const std::vector<int> head = Ints(f[1]);
        if (head.size() != 3) {
            ADD_FAILURE() << "a head of " << head.size() << " numbers: " << strLine;
            continue;
        }
        c.bWildGroupOff = head[0] != 0 ? TRUE : FALSE;
        c.nWild = head[1];
        c.nRiff = head[2];
        c.tiles = Ints(f[2]);
        if (strKind == "sort") {
            c.want = Ints(f[3]);
            c.what = trimmed(f[4]);
        } else {
            c.nDrawn = Ints(f[3]).at(0);
            c.want = Ints(f[4]);
            c.nMarked = Ints(f[5]).at(0);
            c.what = trimmed(f[6]);
        }
        cases.push_back(c);
    }
    return cases;
}

class HandOrder : public ::testing::Test {
protected:
    HandOrder() {
        // Wild tiles are kind 1 (ids 0, 9, 18, 27); riff tiles kind 15
        // (ids 40, 49, ...) and the red dragons.
        v().data.nWild1 = 0;
        v().m_nRiffTile = 40;
    }
    mjtest::CMyTileView& v() { return *t.view; }
    CMJTileSprite** Row(int p = 3) { return v().m_apHand[p]; }

    // The standing tiles from place 1 up, the drawn tile at place 0 (-1: none).
    void Deal(const std::vector<int>& standing, int nDrawn = -1, int p = 3) {
        for (int i = 0; i < MJ_ROW_PLACES; ++i) Row(p)[i] = nullptr;
        if (nDrawn >= 0) Row(p)[0] = Make(nDrawn, 0);
        for (size_t i = 0; i < standing.size(); ++i)
            Row(p)[i + 1] = Make(standing[i], static_cast<int>(i) + 1);
    }
    CMJTileSprite* Make(int nTile, int nPlace) {
        CMJTileSprite* s = v().m_apTilePool[m_nNext++];
        s->Reset();
        s->m_nPlace = TP_HAND;
        s->m_nSeat = 3;
        s->m_nTile = nTile;
        s->m_bInHandRow = 1;
        s->m_bShown = 1;
        s->m_nIndex = nPlace;
        s->Show();
        return s;
    }
    // Tile ids of places first..last (-2 for an empty place).
    std::vector<int> Tiles(int nFirst, int nLast, int p = 3) {
        std::vector<int> out;
        for (int i = nFirst; i <= nLast; ++i) out.push_back(Row(p)[i] != nullptr ? Row(p)[i]->m_nTile : -2);
        return out;
    }
    // Every sprite's index is its place.
    void ExpectIndexes(int p = 3) {
        for (int i = 0; i < MJ_ROW_PLACES; ++i) {
            if (Row(p)[i] != nullptr) {
                EXPECT_EQ(Row(p)[i]->m_nIndex, i) << "place " << i;
            }
        }
    }

    CMyTileTable t;
    int m_nNext = 0;
};

// ---- the range sort

TEST_F(HandOrder, SortRangeOrdinaryThenRiffThenWild) {
    const std::vector<OrderCase> cases = ReadOrderCases("sort");
    ASSERT_GE(cases.size(), 5u) << MY_HAND_ORDER_CASES;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        v().data.bWildGroupOff = c.bWildGroupOff;
        v().data.nWild1 = c.nWild;
        v().m_nRiffTile = c.nRiff;
        Deal(c.tiles);
        std::vector<CMJTileSprite*> before(Row(), Row() + MJ_ROW_PLACES);
        const int nLast = static_cast<int>(c.tiles.size());
        v().SortTiles(Row(), 1, nLast);
        EXPECT_EQ(Tiles(1, nLast), c.want);
        // Only the ids move: every sprite keeps its place and index.
        EXPECT_EQ(std::vector<CMJTileSprite*>(Row(), Row() + MJ_ROW_PLACES), before);
        ExpectIndexes();
    }
}

TEST_F(HandOrder, SortRangeEdges) {
    const std::vector<int> hand = {3, 108, 9, 80};
    const struct {
        const char* what;
        int nFirst, nLast;
        std::vector<int> want;  // places 1-4
    } cases[] = {
        {"one place", 2, 2, {3, 108, 9, 80}},
        {"first after last", 4, 1, {3, 108, 9, 80}},
        {"part of the row", 1, 2, {108, 3, 9, 80}},
        {"past the row's ends", -5, 40, {108, 80, 3, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Deal(hand);
        v().SortTiles(Row(), c.nFirst, c.nLast);
        EXPECT_EQ(Tiles(1, 4), c.want);
    }
    // An empty place inside the range is passed over and stays empty.
    Deal({3, 108, 9, 80, 37});
    Row()[3] = nullptr;
    v().SortTiles(Row(), 1, 5);
    EXPECT_EQ(Tiles(1, 5), (std::vector<int>{108, 80, -2, 37, 3}));
}

// ---- the drawn tile

TEST_F(HandOrder, DrawnTileSortedIn) {
    const std::vector<OrderCase> cases = ReadOrderCases("draw");
    ASSERT_GE(cases.size(), 6u) << MY_HAND_ORDER_CASES;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        v().data.bWildGroupOff = c.bWildGroupOff;
        v().data.nWild1 = c.nWild;
        v().m_nRiffTile = c.nRiff;
        Deal(c.tiles, c.nDrawn);
        CMJTileSprite* pDrawn = Row()[0];
        v().InsertDrawnTile();
        EXPECT_EQ(Row()[0], nullptr);
        EXPECT_EQ(Tiles(1, static_cast<int>(c.want.size())), c.want);
        EXPECT_EQ(pDrawn->m_bMarked, c.nMarked);
        ExpectIndexes();
    }
}

TEST_F(HandOrder, DrawnTileOfAnotherSeatAndNothingToInsert) {
    Deal({108, 4}, 37, 0);
    v().InsertDrawnTileOf(0);
    EXPECT_EQ(Tiles(0, 3, 0), (std::vector<int>{-2, 108, 37, 4}));
    ExpectIndexes(0);

    // No drawn tile, a hidden one, a position off the table: nothing moves.
    Deal({108, 4});
    v().InsertDrawnTileOf(3);
    EXPECT_EQ(Tiles(0, 3), (std::vector<int>{-2, 108, 4, -2}));
    Deal({108, 4}, 37);
    Row()[0]->m_bShown = 0;
    v().InsertDrawnTileOf(3);
    EXPECT_EQ(Tiles(0, 3), (std::vector<int>{37, 108, 4, -2}));
    Row()[0]->m_bShown = 1;
    v().InsertDrawnTileOf(4);
    v().InsertDrawnTileOf(-1);
    EXPECT_EQ(Tiles(0, 3), (std::vector<int>{37, 108, 4, -2}));
}

TEST_F(HandOrder, DrawnTileNeverLandsOnALaidSet) {
    // Four laid gangs fill places 2-17 above one standing tile.
    for (int nDrawn : {27, 1, 120}) {
        SCOPED_TRACE(nDrawn);
        Deal({4}, nDrawn);
        for (int i = 2; i < 18; ++i) {
            Row()[i] = Make(60 + i, i);
            Row()[i]->m_bInHandRow = 0;
            Row()[i]->m_nMeld = 2;
        }
        std::vector<CMJTileSprite*> before(Row(), Row() + MJ_ROW_PLACES);
        std::vector<int> ids = Tiles(0, 17);
        v().InsertDrawnTile();
        // The standing area is full: the drawn tile stays where it is.
        EXPECT_EQ(std::vector<CMJTileSprite*>(Row(), Row() + MJ_ROW_PLACES), before);
        EXPECT_EQ(Tiles(0, 17), ids);
        ExpectIndexes();
    }
}

TEST_F(HandOrder, DrawnTileOntoAnEmptyStandingArea) {
    // The last standing tile was discarded; laid sets stand from place 2.
    for (int nDrawn : {27, 1}) {
        for (int bDrawnStanding : {1, 0}) {
            SCOPED_TRACE(testing::Message() << nDrawn << " standing flag " << bDrawnStanding);
            Deal({}, nDrawn);
            Row()[0]->m_bInHandRow = bDrawnStanding;
            for (int i = 2; i < 14; ++i) {
                Row()[i] = Make(60 + i, i);
                Row()[i]->m_bInHandRow = 0;
                Row()[i]->m_nMeld = 1;
            }
            CMJTileSprite* pDrawn = Row()[0];
            v().InsertDrawnTile();
            EXPECT_EQ(Row()[0], nullptr);
            EXPECT_EQ(Row()[1], pDrawn);
            EXPECT_EQ(pDrawn->m_nTile, nDrawn);
            EXPECT_EQ(Tiles(2, 13)[0], 62);
            ExpectIndexes();
        }
    }
}

// ---- the tail after a discard, the whole hand

TEST_F(HandOrder, TailSortedFromTheFirstWildOrRiffTile) {
    v().data.bPlaying = TRUE;
    Deal({120, 9, 108, 4, 112, 37});
    v().ResortHandTail();
    EXPECT_EQ(Tiles(1, 6), (std::vector<int>{120, 108, 37, 4, 112, 9}));
    EXPECT_EQ(v().redrawn, std::vector<int>{3});
}

TEST_F(HandOrder, TailLeftAsItIs) {
    const struct {
        const char* what;
        void (*setup)(mjtest::CMyTileView&, CMJTileSprite**);
    } cases[] = {
        {"no hand in play", [](mjtest::CMyTileView& v, CMJTileSprite**) { v.data.bPlaying = FALSE; }},
        {"the sort animation runs", [](mjtest::CMyTileView& v, CMJTileSprite**) { v.m_bSorting = 1; }},
        {"a choice is pending", [](mjtest::CMyTileView& v, CMJTileSprite**) { v.nClickMode = 2; }},
        {"a dimmed tile", [](mjtest::CMyTileView&, CMJTileSprite** r) { r[3]->m_bDisabled = 1; }},
        {"the last tile hidden", [](mjtest::CMyTileView&, CMJTileSprite** r) { r[6]->Hide(); }},
        {"the first wild tile is the drawn one",
         [](mjtest::CMyTileView&, CMJTileSprite** r) { r[0]->m_nTile = 18; }},
        {"no wild or riff tile",
         [](mjtest::CMyTileView&, CMJTileSprite** r) {
             r[2]->m_nTile = 5;
             r[5]->m_nTile = 6;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        v().data.bPlaying = TRUE;
        v().m_bSorting = 0;
        v().nClickMode = 0;
        v().redrawn.clear();
        Deal({120, 9, 108, 4, 112, 37}, 3);
        c.setup(v(), Row());
        const std::vector<int> before = Tiles(0, 6);
        v().ResortHandTail();
        EXPECT_EQ(Tiles(0, 6), before);
        EXPECT_TRUE(v().redrawn.empty());
    }
}

TEST_F(HandOrder, WholeHandSortedWithAutoPlaySwitchedOff) {
    const struct {
        const char* what;
        int nDrawn;
        BOOL bPlaying;
        std::vector<int> want;  // places 0-4
    } cases[] = {
        {"with a drawn tile", 120, TRUE, {120, 108, 4, 112, 9}},
        {"without one", -1, TRUE, {-2, 108, 4, 112, 9}},
        {"no hand in play", 120, FALSE, {120, 9, 108, 4, 112}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        v().data.bPlaying = c.bPlaying;
        v().m_bAutoPlay = 1;
        v().autoPlayPresses = 0;
        v().redrawn.clear();
        Deal({9, 108, 4, 112}, c.nDrawn);
        v().SortWholeHand();
        EXPECT_EQ(Tiles(0, 4), c.want);
        EXPECT_EQ(v().autoPlayPresses, 1);
        EXPECT_EQ(v().m_bAutoPlay, 0);
        EXPECT_EQ(v().redrawn.size(), c.bPlaying ? 1u : 0u);
    }
    // Auto-play already off is not pressed.
    v().autoPlayPresses = 0;
    v().data.bPlaying = TRUE;
    Deal({9, 108});
    v().SortWholeHand();
    EXPECT_EQ(v().autoPlayPresses, 0);
    EXPECT_EQ(Tiles(1, 2), (std::vector<int>{108, 9}));
}

// ---- the riff tint and the riff tile

TEST_F(HandOrder, RiffTintOnTheOwnHandList) {
    const struct {
        const char* what;
        BOOL bLookOn;
        int nDrawn;
        int nRiff;
        std::vector<int> list;
        int nCount;
        std::vector<int> marked;  // tints of places 0-5
    } cases[] = {
        {"no drawn tile: from place 1", FALSE, -1, 40, {5, 49, 112, 60}, 4, {0, 0, 2, 2, 0, 0}},
        {"a drawn tile: from place 0", FALSE, 7, 40, {5, 49, 112, 60, 7}, 5, {0, 2, 2, 0, 0, 0}},
        {"only the counted entries", FALSE, -1, 40, {5, 49, 112, 60}, 2, {0, 0, 2, 0, 0, 0}},
        {"empty entries without a riff tile", FALSE, -1, -1, {-1, -1, 5}, 3, {0, 0, 0, 0, 0, 0}},
        {"a count past the list", FALSE, -1, 40, {49}, 40, {0, 2, 0, 0, 0, 0}},
        {"looking on", TRUE, -1, 40, {5, 49, 112, 60}, 4, {0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        t.host.app.PutLookOn(c.bLookOn);
        v().m_nRiffTile = c.nRiff;
        v().data.hand = c.list;
        v().data.nSeatCount = c.nCount;
        v().data.SetPendingWord(3);
        Deal({5, 49, 112, 60, 8}, c.nDrawn);
        v().MarkRiffTiles();
        EXPECT_EQ(v().data.GetPendingWord(), 0);
        std::vector<int> marked;
        for (int i = 0; i <= 5; ++i) marked.push_back(Row()[i] != nullptr ? Row()[i]->m_bMarked : 0);
        EXPECT_EQ(marked, c.marked);
    }
}

TEST_F(HandOrder, RiffTileAndItsKinds) {
    const struct {
        int nTable;
        int nRiff;
    } riffs[] = {{112, 111}, {119, 111}, {40, 40}, {111, 111}, {-1, -1}};
    for (const auto& r : riffs) {
        v().data.nRiff = r.nTable;
        EXPECT_EQ(v().GetRiffTile(), r.nRiff) << r.nTable;
    }
    const struct {
        int nRiff, nTile;
        BOOL bRiff;
    } tiles[] = {
        {111, 118, TRUE}, {111, 112, TRUE}, {111, 5, FALSE}, {40, 49, TRUE},
        {40, 41, FALSE},  {-1, 200, FALSE}, {-1, 119, TRUE}, {40, -1, FALSE},
    };
    for (const auto& c : tiles) {
        v().m_nRiffTile = c.nRiff;
        EXPECT_EQ(v().IsRiffTile(c.nTile), c.bRiff) << c.nRiff << " " << c.nTile;
    }
    // A substitute keeps its own kind as its key.
    EXPECT_EQ(v().TileKind(112), 35);
    EXPECT_EQ(v().TileKind(80), 29);
}

}  // namespace

TEST_F(HandOrder, ARebuildAndAHandStartTakeTheTablesRiffTile) {
    // A view that joins a running table sorts by its riff tile at once.
    const struct {
        const char* pszWhat;
        void (CMyMainGame::*pStep)();
    } steps[] = {
        {"rebuild", &CMyMainGame::RebuildTable},
        {"hand start", nullptr},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.pszWhat);
        v().m_nRiffTile = -1;
        v().m_nRoundPhase = 0;
        v().data.nRiff = 119;
        if (s.pStep != nullptr)
            (v().*s.pStep)();
        else
            v().OnRoundStart(nullptr, 0);
        EXPECT_EQ(v().m_nRiffTile, 111);
        EXPECT_EQ(v().m_nRoundPhase, 1);
    }
}
