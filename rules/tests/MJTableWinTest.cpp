// Wins on the generic mahjong table.
//
// Sections: win tests; scoring items; win claims; settlement.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <vector>

#include "platform/base/Clock.h"
#include "rules/MJWinTests.h"
#include "rules/tests/MJTestTable.h"

using mjtest::CTestTable;
using mjtest::FreeCopy;
using mjtest::GiveKinds;
using mjtest::GiveTile;
using mjtest::IdentityWall;
using mjtest::MeldOf;
using mjtest::Tile;
using mjtest::WinClaim;

namespace {

// gtest builds a fresh fixture object for each test, so both members exist before a test body
// starts and go only after it ends. The tables are locals of the bodies and are therefore
// destroyed before the clock and the rules guard.
class MJWinTest : public ::testing::Test {
protected:
    mjtest::DefaultRulesGuard rules;
    CScopedFakeClock clock;
};

// ---- win tests ----

TEST_F(MJWinTest, ASelfDrawnTestTakesTheTileOutFirst) {
    CTestTable t(0);
    IdentityWall(t);
    // Thirteen tiles: three runs in the first suit, a pair of 15 and the gap 11-13, so kind 12 is
    // what completes the hand.
    GiveKinds(t, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 13, 15, 15});
    const int drawn = FreeCopy(t, 12);
    // Each probe gets its own cleared huDetails, so nothing found by one call can leak into the
    // next.
    auto test = [&](int seat, int tile, int ways) {
        huDetails hu;
        hu.Clear();
        return t.TestWin(seat, tile, &hu, ways);
    };
    // Not yet in the hand: a discard wins, and a self-drawn test of a tile
    // whose kind the counts do not hold tests the hand as it is.
    EXPECT_EQ(test(1, drawn, MJ_WIN_DISCARD), MJ_CLAIM_HU);
    EXPECT_EQ(test(1, drawn, MJ_WIN_SELF_DRAWN), MJ_CLAIM_HU);
    // The hand now holds fourteen tiles. The self-drawn test has to take one 12 back out and then
    // judge it as the winning tile, or it would count the 12 twice.
    GiveTile(t, 1, drawn);
    EXPECT_EQ(test(1, drawn, MJ_WIN_SELF_DRAWN), MJ_CLAIM_HU);
    EXPECT_EQ(t.CanWinWith(1, drawn), MJ_CLAIM_HU);
    // A tile of -1 gives no win even though the fourteen tiles held form a complete hand: the
    // caller must name the winning tile.
    EXPECT_EQ(t.CanWinWith(1, -1), 0);
    // As a discard on top of fourteen tiles it is no win.
    EXPECT_EQ(test(1, FreeCopy(t, 12), MJ_WIN_DISCARD), 0);
    // Seat 9 does not exist at a four-seat table, and the test must answer 0 for it.
    EXPECT_EQ(test(9, drawn, MJ_WIN_SELF_DRAWN), 0);
    EXPECT_EQ(t.m_nKindCount[1][12], 1);  // the counts themselves are untouched
}

TEST_F(MJWinTest, TheGenericTableScoresNothing) {
    // Without a derived table's scoring no reading is kept.
    CTestTable t(0);
    // With this flag off, CTestTable::ScoreItems passes on the result of the generic table instead
    // of 1. The shape still wins, as the same hand does in the item tests, but ScoreWin answers 0.
    t.m_bScoreOne = false;
    IdentityWall(t);
    GiveKinds(t, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 15});
    huDetails hu;
    hu.Clear();
    EXPECT_EQ(t.ScoreWin(1, FreeCopy(t, 15), &hu, MJ_WIN_DISCARD), 0);
    EXPECT_EQ(hu.GetHuBits(), MJ_WIN_DISCARD);  // only the header bits
    EXPECT_EQ(hu.GetUnitsCount(), 0);
}

// ---- scoring items ----

// The enabling bits of the scoring items (the shapes off).
const DWORD kAllItems = MJ_ITEM_HEAVENLY_HAND | MJ_ITEM_EARTHLY_HAND | MJ_ITEM_BANKER | MJ_ITEM_ALL_TRIPLETS |
                        MJ_ITEM_ONE_SUIT | MJ_ITEM_MIXED_ONE_SUIT | MJ_ITEM_ALL_HONOURS | MJ_ITEM_NO_WILD |
                        MJ_ITEM_WILD_AT_OWN_FACE | MJ_ITEM_THREE_WILD | MJ_ITEM_FOUR_WILD |
                        MJ_ITEM_REPLACEMENT_WIN | MJ_ITEM_SINGLE_TILE_LEFT | MJ_ITEM_LAST_TILE |
                        MJ_ITEM_CONCEALED_HAND | MJ_ITEM_SINGLE_MELDED_WAIT;

// One row of the item test. The row runs twice, once with only its own bit in the score mask and
// once with its bit left out. The hand has thirteen tiles for a discard or fourteen when
// self-drawn, less where setup adds melds or where the case is about a short hand.
struct ItemCase {
    const char* name;
    DWORD bit;
    DWORD options;
    std::vector<int> hand;  // kinds of seat 1
    // The kind that completes the hand. For a self-drawn row it must already be among the kinds of
    // the hand, because the tile is looked up there.
    int winKind;
    int ways;
    // Runs after the hand is dealt and after the banker is set to seat 0, so a row can override
    // the banker or add melds, discards and draws.
    std::function<void(CTestTable&)> setup;
    // Whether the item is marked while it is enabled. In the run without its bit the mark is
    // expected to be absent whatever this says.
    bool holds;
};

TEST_F(MJWinTest, ScoringItemsTheMaskEnables) {
    // Four runs, 1-2-3, 4-5-6, 7-8-9 and 11-12-13, and a lone 15 that waits for its pair.
    const std::vector<int> plain = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 15};
    auto none = [](CTestTable&) {};
    // Makes kind 29 wild. It has effect only in rows whose options hold MJ_RULE_WILD, and since it
    // runs after the deal a row can still give the seat all four 29s.
    auto wild9d = [](CTestTable& t) { t.m_nWildTile = Tile(29, 3); };
    // The inner lambda takes the seat by value: it is called long after the outer one has
    // returned, when a reference to its parameter would dangle.
    auto banker = [](int seat) { return [seat](CTestTable& t) { t.m_nBanker = seat; }; };
    const ItemCase cases[] = {
        {"banker", MJ_ITEM_BANKER, 0, plain, 15, MJ_WIN_DISCARD, banker(1), true},
        {"banker: another seat", MJ_ITEM_BANKER, 0, plain, 15, MJ_WIN_DISCARD, banker(2), false},
        {"heavenly hand",
         MJ_ITEM_HEAVENLY_HAND,
         0,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 15, 15},
         15,
         MJ_WIN_SELF_DRAWN,
         banker(1),
         true},
        {"heavenly hand after a discard",
         MJ_ITEM_HEAVENLY_HAND,
         0,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 15, 15},
         15,
         MJ_WIN_SELF_DRAWN,
         [](CTestTable& t) {
             t.m_nBanker = 1;
             // One tile in another seat's discards is enough to end the heavenly hand, though seat
             // 1 is the banker and its hand is the same as in the row before.
             t.m_arrDiscards[3].push_back(Tile(31, 3));
         },
         false},
        {"earthly hand on a discard", MJ_ITEM_EARTHLY_HAND, 0, plain, 15, MJ_WIN_DISCARD, banker(0), true},
        {"earthly hand on the first draw",
         MJ_ITEM_EARTHLY_HAND,
         0,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 15, 15},
         15,
         MJ_WIN_SELF_DRAWN,
         [](CTestTable& t) {
             t.m_nBanker = 0;
             // One draw is the seat's first, so a self-drawn win still counts as an earthly hand.
             t.m_nDraws[1] = 1;
         },
         true},
        {"earthly hand after a draw on a discard", MJ_ITEM_EARTHLY_HAND, 0, plain, 15, MJ_WIN_DISCARD,
         [](CTestTable& t) {
             t.m_nBanker = 0;
             // The same count of one draw denies the item here, because the win is on a discard:
             // the seat has already had its first draw and did not win with it.
             t.m_nDraws[1] = 1;
         },
         false},
        {"all triplets",
         MJ_ITEM_ALL_TRIPLETS,
         0,
         {1, 1, 1, 5, 5, 5, 19, 19, 19, 31, 31, 31, 33},
         33,
         MJ_WIN_DISCARD,
         none,
         true},
        {"all triplets: a run", MJ_ITEM_ALL_TRIPLETS, 0, plain, 15, MJ_WIN_DISCARD, none, false},
        {"all triplets: a chi meld",
         MJ_ITEM_ALL_TRIPLETS,
         0,
         {1, 1, 1, 5, 5, 5, 19, 19, 19, 33},
         33,
         MJ_WIN_DISCARD,
         [](CTestTable& t) { t.m_arrChi[1].push_back(MeldOf(Tile(21, 0), Tile(22, 0), Tile(23, 0))); },
         false},
        {"one suit",
         MJ_ITEM_ONE_SUIT,
         0,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 1, 1, 9},
         9,
         MJ_WIN_DISCARD,
         none,
         true},
        {"one suit: a meld of another suit",
         MJ_ITEM_ONE_SUIT,
         0,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 9},
         9,
         MJ_WIN_DISCARD,
         [](CTestTable& t) { t.m_arrPeng[1].push_back(MeldOf(Tile(25, 0), Tile(25, 1), Tile(25, 2))); },
         false},
        {"mixed one suit",
         MJ_ITEM_MIXED_ONE_SUIT,
         0,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 31, 31, 31, 33},
         33,
         MJ_WIN_DISCARD,
         none,
         true},
        {"mixed one suit: two suits", MJ_ITEM_MIXED_ONE_SUIT, 0, plain, 15, MJ_WIN_DISCARD, none, false},
        {"all honours",
         MJ_ITEM_ALL_HONOURS,
         0,
         {31, 31, 31, 32, 32, 32, 33, 33, 33, 34, 34, 34, 36},
         36,
         MJ_WIN_DISCARD,
         none,
         true},
        {"all honours: one suit",
         MJ_ITEM_ALL_HONOURS,
         0,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 1, 1, 9},
         9,
         MJ_WIN_DISCARD,
         none,
         false},
        {"no wild", MJ_ITEM_NO_WILD, MJ_RULE_WILD, plain, 15, MJ_WIN_DISCARD, wild9d, true},
        {"no wild: a wild in the hand",
         MJ_ITEM_NO_WILD,
         MJ_RULE_WILD,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 29},
         15,
         MJ_WIN_DISCARD,
         wild9d,
         false},
        {"no wild: without wild tiles in play", MJ_ITEM_NO_WILD, 0, plain, 15, MJ_WIN_DISCARD, none, false},
        {"three wild",
         MJ_ITEM_THREE_WILD,
         MJ_RULE_WILD,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 29, 29, 29, 15},
         15,
         MJ_WIN_DISCARD,
         wild9d,
         true},
        {"three wild: four",
         MJ_ITEM_THREE_WILD,
         MJ_RULE_WILD,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 29, 29, 29, 29},
         15,
         MJ_WIN_DISCARD,
         wild9d,
         false},
        {"four wild",
         MJ_ITEM_FOUR_WILD,
         MJ_RULE_WILD,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 29, 29, 29, 29},
         15,
         MJ_WIN_DISCARD,
         wild9d,
         true},
        {"replacement win",
         MJ_ITEM_REPLACEMENT_WIN,
         0,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 15},
         15,
         MJ_WIN_DISCARD,
         [](CTestTable& t) {
             // The gang replaces one run, so ten concealed tiles remain. The row wins on a discard
             // and still expects the item, which shows that it follows the streak and not the way
             // of winning.
             t.m_arrConcealedGang[1].push_back(MeldOf(Tile(31, 0), Tile(31, 1), Tile(31, 2), Tile(31, 3)));
             t.m_nReplacementStreak = 1;
         },
         true},
        {"replacement win: streak over",
         MJ_ITEM_REPLACEMENT_WIN,
         0,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 15},
         15,
         MJ_WIN_DISCARD,
         [](CTestTable& t) {
             t.m_arrConcealedGang[1].push_back(MeldOf(Tile(31, 0), Tile(31, 1), Tile(31, 2), Tile(31, 3)));
         },
         false},
        {"single tile left on a discard", MJ_ITEM_SINGLE_TILE_LEFT, 0, {15}, 15, MJ_WIN_DISCARD, none, true},
        {"single tile left self-drawn",
         MJ_ITEM_SINGLE_TILE_LEFT,
         0,
         {15, 15},
         15,
         MJ_WIN_SELF_DRAWN,
         none,
         true},
        {"single tile left: four tiles",
         MJ_ITEM_SINGLE_TILE_LEFT,
         0,
         {11, 12, 13, 15},
         15,
         MJ_WIN_DISCARD,
         none,
         false},
        {"last tile",
         MJ_ITEM_LAST_TILE,
         0,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 15, 15},
         15,
         MJ_WIN_SELF_DRAWN,
         [](CTestTable& t) { t.m_nFrontDrawn = 136; },
         true},
        {"last tile: wall left",
         MJ_ITEM_LAST_TILE,
         0,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 15, 15},
         15,
         MJ_WIN_SELF_DRAWN,
         none,
         false},
        {"last tile: on a discard", MJ_ITEM_LAST_TILE, 0, plain, 15, MJ_WIN_DISCARD,
         [](CTestTable& t) { t.m_nFrontDrawn = 136; }, false},
        {"concealed hand", MJ_ITEM_CONCEALED_HAND, 0, plain, 15, MJ_WIN_DISCARD, none, true},
        {"concealed hand: a peng",
         MJ_ITEM_CONCEALED_HAND,
         0,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 15},
         15,
         MJ_WIN_DISCARD,
         [](CTestTable& t) { t.m_arrPeng[1].push_back(MeldOf(Tile(31, 0), Tile(31, 1), Tile(31, 2))); },
         false},
        {"single melded wait", MJ_ITEM_SINGLE_MELDED_WAIT, 0, {15}, 15, MJ_WIN_DISCARD, none, true},
        {"single melded wait: self-drawn",
         MJ_ITEM_SINGLE_MELDED_WAIT,
         0,
         {15, 15},
         15,
         MJ_WIN_SELF_DRAWN,
         none,
         false},
        {"single melded wait: a concealed gang",
         MJ_ITEM_SINGLE_MELDED_WAIT,
         0,
         {15},
         15,
         MJ_WIN_DISCARD,
         [](CTestTable& t) {
             // A wait on a single tile whose only meld is concealed does not count as melded. The
             // row without any meld does hold, so it is the concealed gang that rules the item
             // out.
             t.m_arrConcealedGang[1].push_back(MeldOf(Tile(31, 0), Tile(31, 1), Tile(31, 2), Tile(31, 3)));
         },
         false},
    };
    for (const ItemCase& c : cases) {
        // Running each row both ways tells an item that the mask turned on from one that is marked
        // regardless of the mask.
        for (bool enabled : {true, false}) {
            SCOPED_TRACE(::testing::Message() << c.name << (enabled ? "" : " (not enabled)"));
            MJTableRules r;
            // Asking the own-face item marks the no-wild item when it holds.
            const DWORD asks = c.bit == MJ_ITEM_NO_WILD ? static_cast<DWORD>(MJ_ITEM_WILD_AT_OWN_FACE) : 0u;
            // Enabled, the bit stands alone and no other item can disturb it. Disabled, the other
            // items are on, which proves that none of them sets this bit. The own-face item is the
            // exception for no-wild rows: asking it would mark the no-wild bit and fail the
            // disabled run.
            r.dwScoreMask = enabled ? c.bit : kAllItems & ~c.bit & ~asks;
            CTestTable t(c.options, 4, r);
            IdentityWall(t);
            t.m_nBanker = 0;
            std::vector<int> hand = c.hand;
            // A free copy is looked up again for each tile, after the one before it was given, so
            // a kind listed three times gets three different copies.
            for (int kind : hand) GiveTile(t, 1, FreeCopy(t, kind));
            c.setup(t);
            // The winning tile: the one drawn last, or a free copy as a discard.
            int tile = -1;
            if (MJ_HasWay(c.ways, MJ_WIN_SELF_DRAWN)) {
                // With two 15s in the hand the search goes down from copy 3 and stops at the first
                // one that seat 1 owns.
                for (int copy = 3; copy >= 0 && tile < 0; --copy)
                    if (t.GetTileOwner(Tile(c.winKind, copy)) == 1) tile = Tile(c.winKind, copy);
            } else {
                tile = FreeCopy(t, c.winKind);
            }
            // A tile of -1 means the row names a winning kind that is not in the hand, so the row
            // itself is wrong and must not go on to scoring.
            ASSERT_GE(tile, 0);
            huDetails hu;
            hu.Clear();
            // The 1 comes from CTestTable::ScoreItems, which values each winning hand at 1.
            // Without this check a hand that does not win would pass each row that expects no
            // mark.
            ASSERT_EQ(t.ScoreWin(1, tile, &hu, c.ways), 1) << "the hand must win";
            EXPECT_EQ((hu.GetHuBits() & c.bit) != 0, enabled && c.holds);
            // The way of winning shares a word with the item bits, and marking an item must leave
            // it exact.
            EXPECT_EQ(hu.GetHuBits() & MJ_WIN_WAYS, static_cast<DWORD>(c.ways));
        }
    }
}

TEST_F(MJWinTest, WildAtOwnFace) {
    // 7-8-9 of dots with the wild nine standing for itself, and with the
    // wild nine standing for a three.
    struct Case {
        std::vector<int> hand;
        bool holds;
    };
    const Case cases[] = {
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 27, 28, 29, 15}, true},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 21, 22, 29, 15}, false},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 21, 22, 23, 15}, false},  // no wild at all: the no-wild item holds
    };
    for (const Case& c : cases) {
        MJTableRules r;
        // Only the own-face item is asked. The no-wild bit checked further down is therefore a
        // side effect of asking it, not an enabled item.
        r.dwScoreMask = MJ_ITEM_WILD_AT_OWN_FACE;
        CTestTable t(MJ_RULE_WILD, 4, r);
        IdentityWall(t);
        t.m_nWildTile = Tile(29, 3);
        for (int kind : c.hand) GiveTile(t, 1, FreeCopy(t, kind));
        huDetails hu;
        hu.Clear();
        ASSERT_EQ(t.ScoreWin(1, FreeCopy(t, 15), &hu, MJ_WIN_DISCARD), 1);
        EXPECT_EQ((hu.GetHuBits() & MJ_ITEM_WILD_AT_OWN_FACE) != 0, c.holds);
        // Asking the no-wild item marks it when it holds.
        EXPECT_EQ((hu.GetHuBits() & MJ_ITEM_NO_WILD) != 0, c.hand[11] == 23);
    }
}

TEST_F(MJWinTest, TheWildRunItemRunsOnlyWithBothBitsOfTheSecondMask) {
    // A mask word of 1 must behave like 0. The item needs the whole constant, so testing the word
    // for being nonzero would fail on the middle value.
    for (DWORD mask2 : {0u, 1u, static_cast<DWORD>(MJ_SCORE2_WILD_RUN)}) {
        MJTableRules r;
        r.dwScoreMask = 0;
        r.dwScoreMask2 = mask2;
        CTestTable t(MJ_RULE_WILD | MJ_RULE_WILD_RUNS, 4, r);
        // The run is planted directly: seat 1, length 2. No hand is dealt, because the items are
        // called without a win test before them.
        t.m_nWildRunSeat = 1;
        t.m_nWildRunLength = 2;
        huDetails hu;
        hu.Clear();
        // ScoreItems adds to the wait bits it finds, so the wild eye is put in by hand first.
        // Clear wipes it, which is why it is set again before the second call.
        hu.OrWaitBits(MJ_WAIT_WILD_EYE);
        // The qualified name bypasses the override in CTestTable and runs the generic items
        // directly. The return value plays no part; only the wait bits are compared.
        t.CMJTable::ScoreItems(1, 5, &hu, MJ_WIN_SELF_DRAWN);
        EXPECT_EQ(hu.GetWaitBits(), mask2 == MJ_SCORE2_WILD_RUN ? MJ_WAIT_WILD_EYE | MJ_WAIT_WILD_RUN
                                                                : static_cast<DWORD>(MJ_WAIT_WILD_EYE))
            << mask2;
        // Another seat is not on the run.
        hu.Clear();
        hu.OrWaitBits(MJ_WAIT_WILD_EYE);
        t.CMJTable::ScoreItems(2, 5, &hu, MJ_WIN_SELF_DRAWN);
        EXPECT_EQ(hu.GetWaitBits(), MJ_WAIT_WILD_EYE);
    }
}

TEST_F(MJWinTest, MeldFlags) {
    struct Case {
        const char* name;
        std::vector<int> pengKinds;
        DWORD flags;
    };
    // 2, 25 and 18 have the values 2, 5 and 8 in three different suits. 2 with 31 fits neither
    // class as a whole and is mixed, and so is a lone 3, which belongs to neither. No melds gives
    // 0, not mixed.
    const Case cases[] = {
        {"no melds", {}, 0},
        {"honours", {31, 35}, MJ_MELDS_ALL_HONORS},
        {"2-5-8", {2, 25, 18}, MJ_MELDS_ALL_258},
        {"mixed", {2, 31}, MJ_MELDS_MIXED},
        {"honours and 2-5-8 apart", {3}, MJ_MELDS_MIXED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestTable t(0);
        for (int k : c.pengKinds) t.m_arrPeng[2].push_back(MeldOf(Tile(k, 0), Tile(k, 1), Tile(k, 2)));
        EXPECT_EQ(t.GetMeldFlags(2), c.flags);
        // A yes or no answer: three pengs still give 1.
        EXPECT_EQ(t.HasMelds(2), c.pengKinds.empty() ? 0 : 1);
    }
}

// ---- win claims ----

// Seats 1 and 2 both wait on a 5 of bamboo; seat 0 discards it.
void TwoWaiting(CTestTable& t) {
    IdentityWall(t);
    GiveKinds(t, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 15});
    GiveKinds(t, 2, {21, 22, 23, 24, 25, 26, 27, 28, 29, 31, 31, 31, 15});
    // Four different honours, so seat 3 has no use for the 5 of bamboo and cannot become a third
    // winner.
    GiveKinds(t, 3, {32, 33, 34, 35});
    // Seat 0 must own the tile before it can discard it. Copy 2 is still free after the other two
    // seats took one 15 each.
    GiveTile(t, 0, Tile(15, 2));
    const int d[1] = {Tile(15, 2)};
    ASSERT_EQ(t.Discard(0, d, 1), 1);
    // The claim options that the tests read are worked out on entering this phase, so it has to
    // follow the discard.
    t.EnterClaimPhase();
}

TEST_F(MJWinTest, WinnersOnOneDiscard) {
    for (DWORD many : {0u, static_cast<DWORD>(MJ_RULE_MULTI_WIN)}) {
        SCOPED_TRACE(many ? "several winners allowed" : "one winner");
        CTestTable t(many);
        TwoWaiting(t);
        // Only the win bit is compared, as the word can carry other claims beside it.
        EXPECT_EQ(t.m_dwClaimOptions[1] & MJ_CLAIM_HU, MJ_CLAIM_HU);
        EXPECT_EQ(t.m_dwClaimOptions[2] & MJ_CLAIM_HU, MJ_CLAIM_HU);
        const auto claim = WinClaim(1, 0, Tile(15, 2), MJ_WIN_DISCARD);
        ASSERT_EQ(t.ValidateWinClaim(claim.data(), 10), 1);
        // The claim is seat 1's, yet with one winner allowed seat 2 takes the win. ExecWin looks
        // for winners in play order among the seats and does not simply serve the seat that
        // claimed.
        const int winners = t.ExecWin(claim.data(), 10);
        // In play order after seat 0 come 3, 2, 1: seat 2 first.
        EXPECT_EQ(winners, many ? 2 : 1);
        EXPECT_EQ(t.m_nWinScore[2], 1);
        EXPECT_EQ(t.m_nWinScore[1], many ? 1 : 0);
        // With two winners this reads 1, although seat 2 comes first in play order. Do not take
        // the field for the first seat in that order.
        EXPECT_EQ(t.m_nFirstWinner, many ? 1 : 2);
        EXPECT_EQ(t.m_nWinnerCount, winners);
        EXPECT_EQ(t.m_nWinFrom, 0);
        EXPECT_EQ(t.m_nWinTile, Tile(15, 2));
        EXPECT_EQ(t.m_dwClaimOptions[1], 0u);
        // The outcome is derived from what ExecWin stored, so it has to be asked for after the
        // win.
        t.SetWinOutcome();
        EXPECT_EQ(t.m_dwRoundOutcome, many ? OUTCOME_ON_DISCARD | OUTCOME_SEVERAL_WINNERS
                                           : static_cast<DWORD>(OUTCOME_ON_DISCARD));
    }
}

TEST_F(MJWinTest, AClaimThatDoesNotWinLeavesTheLastWin) {
    CTestTable t(0);
    TwoWaiting(t);
    // Marker values from an earlier win of seat 3. A claim that fails must return before it writes
    // any of them.
    t.m_HuDetails[3].SetWord(0, 0x77);
    t.m_nWinScore[3] = 5;
    t.m_nWinnerCount = 1;
    t.m_nFirstWinner = 3;
    const auto selfDrawn = WinClaim(2, 2, Tile(15, 2), MJ_WIN_SELF_DRAWN);  // not in seat 2's hand
    EXPECT_EQ(t.ValidateWinClaim(selfDrawn.data(), 10), 0);
    const auto nothing = WinClaim(3, 0, Tile(15, 2), MJ_WIN_DISCARD);
    // Emptying the counts is enough to break both waits, because the win test works on counts per
    // kind and not on the tiles owned.
    t.m_nKindCount[1][15] = 0;  // nobody can win now
    t.m_nKindCount[2][15] = 0;
    EXPECT_EQ(t.ExecWin(nothing.data(), 10), 0);
    EXPECT_EQ(t.m_HuDetails[3].Word(0), 0x77);
    EXPECT_EQ(t.m_nWinScore[3], 5);
    EXPECT_EQ(t.m_nFirstWinner, 3);
    // Three words are too short for a win claim and are refused as well.
    EXPECT_EQ(t.ExecWin(nothing.data(), 3), 0);
}

TEST_F(MJWinTest, SelfDrawnWin) {
    CTestTable t(0);
    IdentityWall(t);
    GiveKinds(t, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 15, 15});
    t.SetActiveSeat(1);
    t.EnterTurnPhase();
    // Copy 1 is the second 15 that seat 1 was dealt; a self-drawn claim has to name a tile that is
    // in the hand.
    const int drawn = Tile(15, 1);
    const auto claim = WinClaim(1, 1, drawn, MJ_WIN_SELF_DRAWN);
    EXPECT_EQ(t.ValidateWinClaim(claim.data(), 10), 1);
    // Right after a peng the seat may not declare a win.
    t.AddStatus(STATUS_AFTER_PENG);
    EXPECT_EQ(t.ValidateWinClaim(claim.data(), 10), 0);
    // Back to an ordinary turn, so the refusal just checked does not carry over to the win.
    t.EnterTurnPhase();
    EXPECT_EQ(t.ExecWin(claim.data(), 10), 1);
    EXPECT_EQ(t.m_nFirstWinner, 1);
    EXPECT_EQ(t.m_nWinTile, drawn);
    t.SetWinOutcome();
    EXPECT_EQ(t.m_dwRoundOutcome, OUTCOME_SELF_DRAWN);
}

TEST_F(MJWinTest, OutcomeNoticeAndBanker) {
    CTestTable t(0);
    t.SetWinOutcome();
    EXPECT_EQ(t.m_dwRoundOutcome, 0u);  // no winner: nothing else
    // A negative score is not a win. Seat 2 keeps it until the end of the test, and the last
    // outcome still shows no second winner.
    t.m_nWinScore[2] = -1000;
    EXPECT_EQ(t.GetWinNoticeCode(2), 229100);
    EXPECT_EQ(t.GetWinNoticeCode(1), 10100);
    t.m_nWinScore[3] = 4;
    t.m_HuDetails[3].SetWord(0, MJ_WIN_ROB_GANG);
    // m_nWinnerCount is still 0 here, so the outcome comes from the score and the win details of
    // seat 3. Robbing a gang is reported alone, without the discard flag.
    t.SetWinOutcome();
    EXPECT_EQ(t.m_dwRoundOutcome, OUTCOME_ROBBED_GANG);
}

// ---- settlement ----

TEST_F(MJWinTest, LiabilityForThreeClaims) {
    struct Case {
        const char* name;
        int peng21, chi21, gang12;  // claims of winner 1 from seat 2, and of seat 2 from seat 1
        int liable;
    };
    // Pengs and chis add up: 2 + 1 reaches three claims and makes seat 2 liable, 1 + 1 does not.
    // Claims in the other direction count just as well.
    const Case cases[] = {
        {"three claims from the seat's discards", 2, 1, 0, 2},
        {"three claims of the seat on the winner", 0, 0, 3, 2},
        {"two claims", 1, 1, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTestTable t(MJ_RULE_LIABILITY);
        CTableUser* u = new CTableUser;
        // The liable player is reported by user id and not by seat, so seat 2 needs a user with a
        // recognisable id.
        u->m_nUserId = 4242;
        u->m_nSeat = 2;
        ASSERT_GT(t.AddPlayer(u), 0);
        t.m_nWinnerCount = 1;
        t.m_nFirstWinner = 1;
        t.m_nWinScore[1] = 3;
        // The first index is the seat that discarded, the second the seat that claimed. The gang
        // count below has them swapped, for claims that seat 2 made on the winner.
        t.m_nPengFrom[2][1] = c.peng21;
        t.m_nChiFrom[2][1] = c.chi21;
        t.m_nGangFrom[1][2] = c.gang12;
        int32_t result[MJResultHeader::WORDS] = {};
        // The units lie inside the result block, so the call changes both through the same memory.
        int32_t* units = result + MJResultHeader::W_WIN_UNITS;
        units[0] = -2;
        units[1] = 6;
        units[2] = -1;
        units[3] = -3;
        EXPECT_EQ(t.FindLiableSeat(result, MJResultHeader::WORDS, units), c.liable);
        // The liable seat takes over the other losses: -2 - 1 - 3 = -6, while seats 0 and 3 drop
        // to 0 and the winner keeps 6.
        if (c.liable == 2) {
            EXPECT_EQ((std::vector<int32_t>(units, units + 4)), (std::vector<int32_t>{0, 6, -6, 0}));
            EXPECT_EQ(result[MJResultHeader::W_LIABLE_USER], 4242);
        } else {
            EXPECT_EQ(units[2], -1);
            EXPECT_EQ(result[MJResultHeader::W_LIABLE_USER], 0);
        }
    }
}

// Units that the silver base takes past the 32-bit range: the loss cap runs
// on the whole amounts, so the winner gets what the capped losers pay.
class CFixedUnitsTable : public CTestTable {
public:
    CFixedUnitsTable() : CTestTable(0) {}
    // Replaces the scoring with the units the test has set, so SettleRound goes on to bases and
    // loss caps with known numbers.
    int ComputeWinUnits(int32_t*, int, int32_t* units) override {
        for (int s = 0; s < 4; ++s) units[s] = m_anUnits[s];
        return 1;
    }
    int m_anUnits[4] = {};
};

TEST_F(MJWinTest, ARichWinnerGetsWhatTheCappedLosersPay) {
    CFixedUnitsTable t;
    for (int s = 0; s < 4; ++s) {
        CTableUser* u = new CTableUser;
        u->m_nUserId = 100 + s;
        u->m_nSeat = s;
        u->m_nSilver = 300000000;
        ASSERT_GT(t.AddPlayer(u), 0);
    }
    t.m_bSilverTable = TRUE;
    // 2,097,152 silver a unit. 1024 units lost make 2,147,483,648, one more than a signed 32-bit
    // word holds, and the winner's 3072 units make 6,442,450,944.
    t.m_nSilverBase = 1 << 21;
    t.m_nScoreBase = 1;
    t.m_nBanker = 0;
    t.m_nWinnerCount = 1;
    t.m_nFirstWinner = 0;
    const int units[4] = {3072, -1024, -1024, -1024};
    for (int s = 0; s < 4; ++s) t.m_anUnits[s] = units[s];
    std::vector<BYTE> result(static_cast<size_t>(t.GetResultSize()), 0);
    ASSERT_EQ(t.SettleRound(result.data(), static_cast<int>(result.size()), 0, FALSE, nullptr), 1);
    // Each loser is capped at the 300,000,000 it owns, and the winner gets three times that rather
    // than its uncapped amount. The deltas still add up to 0.
    const int32_t silverDeltas[4] = {900000000, -300000000, -300000000, -300000000};
    for (int s = 0; s < 4; ++s) {
        // The header constants count words, while the result is a byte buffer, hence the factor 4.
        const size_t at = 4 * static_cast<size_t>(MJResultHeader::W_SILVER_DELTAS + s);
        EXPECT_EQ(static_cast<int32_t>(MJ_GetWord(result.data(), at)), silverDeltas[s]) << s;
        // Settling also changes the players themselves: the winner ends with 1,200,000,000 and the
        // losers with 0.
        EXPECT_EQ(t.m_pSeatPlayer[s]->m_nSilver, 300000000 + silverDeltas[s]) << s;
    }
}

TEST_F(MJWinTest, SettleAndScale) {
    CTestTable t(MJ_RULE_LIABILITY);
    t.m_nScoreBase = 3;
    t.m_nSilverBase = 0;
    t.m_nWinnerCount = 1;
    t.m_nFirstWinner = 1;
    // Three pengs of winner 1 from seat 0 make seat 0 liable. No player is seated here, and the
    // units are still moved: -1 - 1 - 1 = -3.
    t.m_nPengFrom[0][1] = 3;
    int32_t result[MJResultHeader::WORDS] = {};
    int32_t* units = result + MJResultHeader::W_WIN_UNITS;
    units[0] = -1;
    units[1] = 3;
    units[2] = -1;
    units[3] = -1;
    EXPECT_EQ(t.SettleWin(result, MJResultHeader::WORDS, units), 0);
    EXPECT_EQ((std::vector<int32_t>(units, units + 4)), (std::vector<int32_t>{-3, 3, 0, 0}));

    // Deltas are units times the bases: score saturated at the 32-bit
    // range, silver whole (the loss cap runs on it before it becomes a
    // word); a silver base of 0 leaves the silver deltas alone.
    const struct {
        int32_t units, scoreBase, silverBase, score;
        int64_t silver;
    } scale[] = {
        {3, 3, 0, 9, 0},
        {-3, 3, 0, -9, 0},
        {3, 3, 10, 9, 30},
        {3072, 1, 1 << 21, 3072, int64_t{3072} << 21},
        {-3072, 1 << 21, 1 << 21, INT32_MIN, -(int64_t{3072} << 21)},
    };
    for (const auto& c : scale) {
        int32_t r[MJResultHeader::WORDS] = {};
        int64_t silver[8] = {};
        // Only seat 1 is filled. Its units are read from one part of the block, and its score
        // delta is written to another.
        r[MJResultHeader::W_WIN_UNITS + 1] = c.units;
        t.m_nScoreBase = c.scoreBase;
        t.m_nSilverBase = c.silverBase;
        t.ScaleByBases(r, MJResultHeader::WORDS, r + MJResultHeader::W_SCORE_DELTAS, silver);
        // In the last row -3072 times 2,097,152 is far below the 32-bit range, so the score stops
        // at INT32_MIN while the silver keeps the full product.
        EXPECT_EQ(r[MJResultHeader::W_SCORE_DELTAS + 1], c.score) << c.units << " x " << c.scoreBase;
        EXPECT_EQ(silver[1], c.silver) << c.units << " x " << c.silverBase;
    }

    // A drawn round settles no win.
    CTestTable u(MJ_RULE_LIABILITY);
    u.m_nWinnerCount = 1;
    u.m_nFirstWinner = 1;
    u.m_nPengFrom[0][1] = 3;
    // The same winner and pengs as above, so the drawn outcome is the only reason for the units to
    // stay.
    u.m_dwRoundOutcome = OUTCOME_DRAWN;
    // The settlement above moved these losses to seat 0. They are put back so that a second move
    // would show, as seat 2 would turn 0.
    units[0] = -1;
    units[2] = -1;
    u.SettleWin(result, MJResultHeader::WORDS, units);
    EXPECT_EQ(units[2], -1);
}

}  // namespace
