// The tile library's win tests.
//
// Tests: the basic win with wild tiles; each wait without, with and as a
// drawn wild tile; the special testers; the pattern run; the wait helpers.
#include "rules/MJWinTests.h"

#include <gtest/gtest.h>

#include <vector>

#include "testsupport/MJHands.h"

using mjtest::Counts;
using mjtest::DefaultRulesGuard;
using mjtest::Tile;

namespace {

typedef int (*Tester)(const int*, int, int, int, DWORD, DWORD, huDetails*, DWORD);

// Three honour triplets and a pair: the complete rest of most hands below.
Counts Rest(std::initializer_list<int> extra, bool pair = true) {
    // Adds eleven tiles with the pair and nine without. Two extra tiles, or four without the pair,
    // thus make the usual thirteen: Rest({1, 2}) is 2 + 11 and waits for a 3.
    Counts c(extra);
    c.Add(31, 3).Add(32, 3).Add(33, 3);
    if (pair) c.Add(34, 2);
    return c;
}

// Units are numbered from 1, and the last is the one the wait appended. Word 0 is the unit type
// and words 1 to 4 its tiles. A count outside the range gives an empty vector, so the comparison
// fails without reading past the record.
std::vector<int> LastUnit(const huDetails& r) {
    std::vector<int> u;
    const int n = r.GetUnitsCount();
    if (n < 1 || n > huDetails::MAX_UNITS) return u;
    for (int w = 0; w <= 4; ++w) u.push_back(r.UnitWord(n, w));
    return u;
}

const int kWild = Tile(29);  // wild kind 29 (dots 9) in the wild cases
// Another tile of the same kind as kWild, used as the drawn tile, so that a tester has to compare
// kinds and not ids.
const int WildTile = Tile(29, 2);

TEST(MJBasicWin, WildFromAnotherSeatAndOwnFace) {
    DefaultRulesGuard guard;
    // 3 4 needs a 5 or a 2, and the winning tile is itself of the wild kind 5. It completes 3 4 5
    // at its own face or as a wild tile, so each row shows which reading is allowed.
    Counts hand = Rest({3, 4});
    const int w5 = Tile(5), wild5 = Tile(5, 1);
    huDetails r;
    struct Case {
        const char* name;
        DWORD rule, flags;
        int result;
    } cases[] = {
        {"discarded wild", MJ_RULE_WILD, MJ_WIN_DISCARD, 0},
        {"robbed wild", MJ_RULE_WILD, MJ_WIN_ROB_GANG, 0},
        {"drawn wild", MJ_RULE_WILD, MJ_WIN_SELF_DRAWN, MJ_CLAIM_HU},
        {"discarded wild at own face", MJ_RULE_WILD | MJ_RULE_WILD_OWN_FACE, MJ_WIN_DISCARD, MJ_CLAIM_HU},
        {"no discard wins", MJ_RULE_WILD | MJ_RULE_NO_DISCARD_WIN, MJ_WIN_DISCARD, 0},
        {"no discard wins, self-drawn", MJ_RULE_WILD | MJ_RULE_NO_DISCARD_WIN, MJ_WIN_SELF_DRAWN,
         MJ_CLAIM_HU},
        {"no robbing wins", MJ_RULE_WILD | MJ_RULE_NO_ROB_GANG_WIN, MJ_WIN_ROB_GANG, 0},
    };
    // The record is shared by the rows and not cleared, as only the return value is checked here.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MJ_CheckBasicWin(hand, wild5, w5, -1, c.rule, 0, &r, c.flags), c.result);
    }
    // With the wild tile at its own face only 3 4 5 can be read; 1 2 is no wait.
    Counts other = Rest({1, 2});
    EXPECT_EQ(
        MJ_CheckBasicWin(other, wild5, w5, -1, MJ_RULE_WILD | MJ_RULE_WILD_OWN_FACE, 0, &r, MJ_WIN_DISCARD),
        0);
    // The same tile drawn by the player is wild again and can stand for the 3 that 1 2 needs.
    EXPECT_EQ(MJ_CheckBasicWin(other, wild5, w5, -1, MJ_RULE_WILD | MJ_RULE_WILD_OWN_FACE, 0, &r,
                               MJ_WIN_SELF_DRAWN),
              MJ_CLAIM_HU);
    // Wild tiles held are used at their own face first under MJ_RULE_WILD_OWN_FACE.
    Counts held = Rest({5, 6});
    // Stops the test on a failure, since the unit count below means nothing unless this call
    // filled the record.
    ASSERT_EQ(
        MJ_CheckBasicWin(held, Tile(7), w5, -1, MJ_RULE_WILD | MJ_RULE_WILD_OWN_FACE, 0, &r, MJ_WIN_DISCARD),
        MJ_CLAIM_HU);
    // 5 6 7 can be read with the 5 as a plain tile or as a wild one. Zero wild tiles in the units
    // proves that the plain reading was recorded.
    EXPECT_EQ(MJ_CountWildsInUnits(&r), 0);
}

TEST(MJBasicWin, NoDiscardWinRuleStopsEveryTester) {
    DefaultRulesGuard guard;
    // With Tile(3) this hand is a plain win, so a 0 below comes from the rule and not from a hand
    // that fails anyway.
    Counts hand = Rest({1, 2});
    huDetails r;
    // Holds the testers with the common signature; MJ_CheckWinPatterns needs a meld class and is
    // called on its own.
    const Tester all[] = {&MJ_CheckBasicWin,    &MJ_CheckWildEyeWin, &MJ_CheckPairWait,
                          &MJ_CheckTripletWait, &MJ_CheckClosedWait, &MJ_CheckEdgeWait,
                          &MJ_CheckOpenWait,    &MJ_CheckSevenPairs, &MJ_CheckThirteenApart,
                          &MJ_CheckSevenHonors};
    // The hu mask ~0u allows every special shape, so no tester can answer 0 just because its shape
    // is switched off.
    for (Tester t : all)
        EXPECT_EQ(t(hand, Tile(3), kWild, -1, MJ_RULE_WILD | MJ_RULE_NO_DISCARD_WIN, ~0u, &r, MJ_WIN_DISCARD),
                  0);
    EXPECT_EQ(MJ_CheckWinPatterns(hand, Tile(3), kWild, -1, MJ_RULE_WILD | MJ_RULE_NO_DISCARD_WIN, ~0u, &r,
                                  MJ_WIN_DISCARD, 0),
              0);
    // Control run: the same hand and rule win when self-drawn, so the rule blocks the discard and
    // nothing else.
    EXPECT_EQ(MJ_CheckWinPatterns(hand, Tile(3), kWild, -1, MJ_RULE_WILD | MJ_RULE_NO_DISCARD_WIN, ~0u, &r,
                                  MJ_WIN_SELF_DRAWN, 0),
              MJ_CLAIM_HU);
}

// One row of a wait table. unit starts with the unit type, followed by four words: a positive
// number is a kind, a negative one a wild tile of that kind used in the place, and 0 an unused
// word. {MJ_UNIT_RUN, 4, -29, 6, 0} is 4 5 6 with a wild 29 as the 5. waitBit and unit matter only
// in rows that expect a win.
struct WaitCase {
    const char* name;
    Tester test;
    Counts hand;
    int tile, w1;
    DWORD rule, flags;
    int result;
    DWORD waitBit;
    std::vector<int> unit;  // the wait's unit, appended last
};

void RunWaitCases(const std::vector<WaitCase>& cases) {
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.name);
        huDetails r;
        // Wait bits left by an earlier row could otherwise pass for this row's result.
        r.Clear();
        const int result = c.test(c.hand, c.tile, c.w1, -1, c.rule, 0, &r, c.flags);
        EXPECT_EQ(result, c.result);
        // A row that expects no win has no record to check. When a win was expected but missing,
        // the line above has already reported it, and comparing units would only add noise.
        if (!c.result || !result) continue;
        // Masks the word down to the six waits, so other bits in it cannot fail the row, while a
        // second wait set along with the expected one does.
        EXPECT_EQ(r.GetWaitBits() & (MJ_WAIT_WILD_EYE | MJ_WAIT_PAIR | MJ_WAIT_TRIPLET | MJ_WAIT_CLOSED |
                                     MJ_WAIT_EDGE | MJ_WAIT_OPEN),
                  c.waitBit);
        EXPECT_EQ(LastUnit(r), c.unit);
    }
}

// Near hands are tried against the wrong tester as well: 1 2 + 3 is an edge and neither open nor
// closed, because only a 3 completes it. 4 5 takes a 3 or a 6 and is open on both sides. A run of
// honours exists only under MJ_RULE_HONOR_RUNS and counts as an open wait, so 31 33 + 32 is
// refused as closed. Its unit lists the two held tiles first and the winning tile last, as 32 33
// 31.
TEST(MJWaits, WithoutWildTiles) {
    DefaultRulesGuard guard;
    RunWaitCases({
        {"edge 1 2 + 3",
         &MJ_CheckEdgeWait,
         Rest({1, 2}),
         Tile(3),
         -1,
         0,
         0,
         MJ_CLAIM_HU,
         MJ_WAIT_EDGE,
         {MJ_UNIT_RUN, 1, 2, 3, 0}},
        {"1 2 + 3 is no open wait", &MJ_CheckOpenWait, Rest({1, 2}), Tile(3), -1, 0, 0, 0, 0, {}},
        {"1 2 + 3 is no closed wait", &MJ_CheckClosedWait, Rest({1, 2}), Tile(3), -1, 0, 0, 0, 0, {}},
        {"edge 8 9 + 7",
         &MJ_CheckEdgeWait,
         Rest({18, 19}),
         Tile(17),
         -1,
         0,
         0,
         MJ_CLAIM_HU,
         MJ_WAIT_EDGE,
         {MJ_UNIT_RUN, 17, 18, 19, 0}},
        {"open 4 5 + 3",
         &MJ_CheckOpenWait,
         Rest({4, 5}),
         Tile(3),
         -1,
         0,
         0,
         MJ_CLAIM_HU,
         MJ_WAIT_OPEN,
         {MJ_UNIT_RUN, 3, 4, 5, 0}},
        {"open 4 5 + 6",
         &MJ_CheckOpenWait,
         Rest({4, 5}),
         Tile(6),
         -1,
         0,
         0,
         MJ_CLAIM_HU,
         MJ_WAIT_OPEN,
         {MJ_UNIT_RUN, 4, 5, 6, 0}},
        {"4 5 + 6 is no edge", &MJ_CheckEdgeWait, Rest({4, 5}), Tile(6), -1, 0, 0, 0, 0, {}},
        {"closed 4 6 + 5",
         &MJ_CheckClosedWait,
         Rest({4, 6}),
         Tile(5),
         -1,
         0,
         0,
         MJ_CLAIM_HU,
         MJ_WAIT_CLOSED,
         {MJ_UNIT_RUN, 4, 5, 6, 0}},
        {"4 6 + 5 is no open wait", &MJ_CheckOpenWait, Rest({4, 6}), Tile(5), -1, 0, 0, 0, 0, {}},
        {"pair",
         &MJ_CheckPairWait,
         Rest({1, 2, 3, 7}, false),
         Tile(7),
         -1,
         0,
         0,
         MJ_CLAIM_HU,
         MJ_WAIT_PAIR,
         {MJ_UNIT_PAIR, 7, 7, 0, 0}},
        {"triplet",
         &MJ_CheckTripletWait,
         Rest({1, 2, 3, 7, 7}),
         Tile(7),
         -1,
         0,
         0,
         MJ_CLAIM_HU,
         MJ_WAIT_TRIPLET,
         {MJ_UNIT_TRIPLET, 7, 7, 7, 0}},
        {"pair is no triplet", &MJ_CheckTripletWait, Rest({1, 2, 3, 7}, false), Tile(7), -1, 0, 0, 0, 0, {}},
        {"closed excludes honours",
         &MJ_CheckClosedWait,
         Counts{1, 1, 1, 2, 2, 2, 3, 3, 3, 9, 9, 31, 33},
         Tile(32),
         -1,
         MJ_RULE_HONOR_RUNS,
         0,
         0,
         0,
         {}},
        {"honour open wait",
         &MJ_CheckOpenWait,
         Counts{1, 1, 1, 2, 2, 2, 3, 3, 3, 9, 9, 32, 33},
         Tile(31),
         -1,
         MJ_RULE_HONOR_RUNS,
         0,
         MJ_CLAIM_HU,
         MJ_WAIT_OPEN,
         {MJ_UNIT_RUN, 32, 33, 31, 0}},
        {"honour runs off",
         &MJ_CheckOpenWait,
         Counts{1, 1, 1, 2, 2, 2, 3, 3, 3, 9, 9, 32, 33},
         Tile(31),
         -1,
         0,
         0,
         0,
         0,
         {}},
        {"wild eye needs wild tiles",
         &MJ_CheckWildEyeWin,
         Rest({1, 2, 3, 7}, false),
         Tile(7),
         -1,
         0,
         MJ_WIN_SELF_DRAWN,
         0,
         0,
         {}},
    });
}

// The self-drawn rules are tested in pairs of rows or more, with hand and tile unchanged, so the
// way of winning alone turns the answer. The wild eye rows use the same hand as the pair by a
// wild, which wins there on a discard or a robbed tile but here only when self-drawn.
TEST(MJWaits, WithWildTiles) {
    DefaultRulesGuard guard;
    // In suited runs the wild tile stands at the place it fills. The open rows follow from reading
    // it first: 2 and a wild as 3 make 2 3, which waits for 1 or 4, so 1 is an open win, recorded
    // as 1 2 -29. Likewise 4 and a wild as 5 wait for 3 or 6. For a closed wait on 5 the wild tile
    // must be the far end, 6 next to a 4 or 4 next to a 6.
    RunWaitCases({
        // A wild tile's face 3 below the winning tile makes it an edge.
        {"edge against the wild face",
         &MJ_CheckEdgeWait,
         Rest({6, 7}),
         Tile(8),
         Tile(5),
         MJ_RULE_WILD,
         0,
         MJ_CLAIM_HU,
         MJ_WAIT_EDGE,
         {MJ_UNIT_RUN, 6, 7, 8, 0}},
        {"no edge without that wild",
         &MJ_CheckEdgeWait,
         Rest({6, 7}),
         Tile(8),
         Tile(6, 1),
         MJ_RULE_WILD,
         0,
         0,
         0,
         {}},
        {"no edge under substitutes",
         &MJ_CheckEdgeWait,
         Rest({6, 7}),
         Tile(8),
         Tile(5),
         MJ_RULE_WILD | MJ_RULE_SUBSTITUTE,
         0,
         0,
         0,
         {}},
        {"pair by a wild",
         &MJ_CheckPairWait,
         Rest({1, 2, 3, 29}, false),
         Tile(7),
         kWild,
         MJ_RULE_WILD,
         MJ_WIN_DISCARD,
         MJ_CLAIM_HU,
         MJ_WAIT_PAIR,
         {MJ_UNIT_PAIR, 7, -29, 0, 0}},
        {"pair by a wild: self-drawn only",
         &MJ_CheckPairWait,
         Rest({1, 2, 3, 29}, false),
         Tile(7),
         kWild,
         MJ_RULE_WILD | MJ_RULE_WILD_PAIR_SELF_DRAWN,
         MJ_WIN_DISCARD,
         0,
         0,
         {}},
        {"pair by a wild: self-drawn",
         &MJ_CheckPairWait,
         Rest({1, 2, 3, 29}, false),
         Tile(7),
         kWild,
         MJ_RULE_WILD | MJ_RULE_WILD_PAIR_SELF_DRAWN,
         MJ_WIN_SELF_DRAWN,
         MJ_CLAIM_HU,
         MJ_WAIT_PAIR,
         {MJ_UNIT_PAIR, 7, -29, 0, 0}},
        {"pair by a wild: robbing",
         &MJ_CheckPairWait,
         Rest({1, 2, 3, 29}, false),
         Tile(7),
         kWild,
         MJ_RULE_WILD | MJ_RULE_WILD_PAIR_NOT_ON_ROB,
         MJ_WIN_ROB_GANG,
         0,
         0,
         {}},
        {"pair by a wild: robbing allowed",
         &MJ_CheckPairWait,
         Rest({1, 2, 3, 29}, false),
         Tile(7),
         kWild,
         MJ_RULE_WILD,
         MJ_WIN_ROB_GANG,
         MJ_CLAIM_HU,
         MJ_WAIT_PAIR,
         {MJ_UNIT_PAIR, 7, -29, 0, 0}},
        {"wild eye",
         &MJ_CheckWildEyeWin,
         Rest({1, 2, 3, 29}, false),
         Tile(7),
         kWild,
         MJ_RULE_WILD,
         MJ_WIN_SELF_DRAWN,
         MJ_CLAIM_HU,
         MJ_WAIT_WILD_EYE,
         {MJ_UNIT_PAIR, 7, -29, 0, 0}},
        {"wild eye not on a discard",
         &MJ_CheckWildEyeWin,
         Rest({1, 2, 3, 29}, false),
         Tile(7),
         kWild,
         MJ_RULE_WILD,
         MJ_WIN_DISCARD,
         0,
         0,
         {}},
        {"wild eye not robbing",
         &MJ_CheckWildEyeWin,
         Rest({1, 2, 3, 29}, false),
         Tile(7),
         kWild,
         MJ_RULE_WILD,
         MJ_WIN_ROB_GANG,
         0,
         0,
         {}},
        {"triplet of two and a wild",
         &MJ_CheckTripletWait,
         Rest({1, 2, 3, 7, 29}),
         Tile(7),
         kWild,
         MJ_RULE_WILD,
         0,
         MJ_CLAIM_HU,
         MJ_WAIT_TRIPLET,
         {MJ_UNIT_TRIPLET, 7, 7, -29, 0}},
        {"triplet of one and two wilds",
         &MJ_CheckTripletWait,
         Rest({1, 2, 3, 29, 29}),
         Tile(7),
         kWild,
         MJ_RULE_WILD,
         MJ_WIN_DISCARD,
         MJ_CLAIM_HU,
         MJ_WAIT_TRIPLET,
         {MJ_UNIT_TRIPLET, 7, -29, -29, 0}},
        {"two-wild triplet: self-drawn only",
         &MJ_CheckTripletWait,
         Rest({1, 2, 3, 29, 29}),
         Tile(7),
         kWild,
         MJ_RULE_WILD | MJ_RULE_WILD_TRIPLET_SELF_DRAWN,
         MJ_WIN_DISCARD,
         0,
         0,
         {}},
        {"closed with a wild high",
         &MJ_CheckClosedWait,
         Rest({4, 29}),
         Tile(5),
         kWild,
         MJ_RULE_WILD,
         MJ_WIN_DISCARD,
         MJ_CLAIM_HU,
         MJ_WAIT_CLOSED,
         {MJ_UNIT_RUN, 4, 5, -29, 0}},
        {"closed with a wild low",
         &MJ_CheckClosedWait,
         Rest({6, 29}),
         Tile(5),
         kWild,
         MJ_RULE_WILD,
         MJ_WIN_DISCARD,
         MJ_CLAIM_HU,
         MJ_WAIT_CLOSED,
         {MJ_UNIT_RUN, -29, 5, 6, 0}},
        {"wild closed: self-drawn only",
         &MJ_CheckClosedWait,
         Rest({4, 29}),
         Tile(5),
         kWild,
         MJ_RULE_WILD | MJ_RULE_WILD_CLOSED_SELF_DRAWN,
         MJ_WIN_DISCARD,
         0,
         0,
         {}},
        {"wild closed: self-drawn",
         &MJ_CheckClosedWait,
         Rest({4, 29}),
         Tile(5),
         kWild,
         MJ_RULE_WILD | MJ_RULE_WILD_CLOSED_SELF_DRAWN,
         MJ_WIN_SELF_DRAWN,
         MJ_CLAIM_HU,
         MJ_WAIT_CLOSED,
         {MJ_UNIT_RUN, 4, 5, -29, 0}},
        {"open: wild in the gap below",
         &MJ_CheckOpenWait,
         Rest({4, 29}),
         Tile(6),
         kWild,
         MJ_RULE_WILD,
         MJ_WIN_DISCARD,
         MJ_CLAIM_HU,
         MJ_WAIT_OPEN,
         {MJ_UNIT_RUN, 4, -29, 6, 0}},
        {"open: wild below the neighbour",
         &MJ_CheckOpenWait,
         Rest({5, 29}),
         Tile(6),
         kWild,
         MJ_RULE_WILD,
         MJ_WIN_DISCARD,
         MJ_CLAIM_HU,
         MJ_WAIT_OPEN,
         {MJ_UNIT_RUN, -29, 5, 6, 0}},
        {"open: wild above",
         &MJ_CheckOpenWait,
         Rest({2, 29}),
         Tile(1),
         kWild,
         MJ_RULE_WILD,
         MJ_WIN_DISCARD,
         MJ_CLAIM_HU,
         MJ_WAIT_OPEN,
         {MJ_UNIT_RUN, 1, 2, -29, 0}},
        {"open: wild in the gap above",
         &MJ_CheckOpenWait,
         Rest({3, 29}),
         Tile(1),
         kWild,
         MJ_RULE_WILD,
         MJ_WIN_DISCARD,
         MJ_CLAIM_HU,
         MJ_WAIT_OPEN,
         {MJ_UNIT_RUN, 1, -29, 3, 0}},
        {"open honour run with a wild",
         &MJ_CheckOpenWait,
         Counts{1, 1, 1, 2, 2, 2, 3, 3, 3, 9, 9, 32, 29},
         Tile(31),
         kWild,
         MJ_RULE_WILD | MJ_RULE_HONOR_RUNS,
         MJ_WIN_DISCARD,
         MJ_CLAIM_HU,
         MJ_WAIT_OPEN,
         {MJ_UNIT_RUN, 32, -29, 31, 0}},
    });
}

// Here the winning tile itself is wild. It is recorded as the positive kind it stands for, so 7
// with a drawn wild gives the pair 7 7, and 4 5 gives 4 5 6, the upper of its two possible runs.
TEST(MJWaits, DrawnWildTile) {
    DefaultRulesGuard guard;
    // Two entries differ from that. A pair of nothing but wild tiles has no kind to stand for and
    // is recorded as 0 and -29, and in an honour run the drawn tile keeps its own kind, as 31 33
    // 29. In the last row the wild tile at its own face 26 completes 26 27 28 at the end and not
    // in the middle, so the closed wait refuses it.
    RunWaitCases({
        {"pair",
         &MJ_CheckPairWait,
         Rest({1, 2, 3, 7}, false),
         WildTile,
         kWild,
         MJ_RULE_WILD,
         MJ_WIN_SELF_DRAWN,
         MJ_CLAIM_HU,
         MJ_WAIT_PAIR,
         {MJ_UNIT_PAIR, 7, 7, 0, 0}},
        {"pair: not from a discard",
         &MJ_CheckPairWait,
         Rest({1, 2, 3, 7}, false),
         WildTile,
         kWild,
         MJ_RULE_WILD,
         MJ_WIN_DISCARD,
         0,
         0,
         {}},
        {"pair of wilds alone",
         &MJ_CheckPairWait,
         Counts{29},
         WildTile,
         kWild,
         MJ_RULE_WILD,
         MJ_WIN_SELF_DRAWN,
         MJ_CLAIM_HU,
         MJ_WAIT_PAIR,
         {MJ_UNIT_PAIR, 0, -29, 0, 0}},
        {"triplet",
         &MJ_CheckTripletWait,
         Rest({1, 2, 3, 7, 7}),
         WildTile,
         kWild,
         MJ_RULE_WILD,
         MJ_WIN_SELF_DRAWN,
         MJ_CLAIM_HU,
         MJ_WAIT_TRIPLET,
         {MJ_UNIT_TRIPLET, 7, 7, 7, 0}},
        {"closed",
         &MJ_CheckClosedWait,
         Rest({1, 3}),
         WildTile,
         kWild,
         MJ_RULE_WILD,
         MJ_WIN_SELF_DRAWN,
         MJ_CLAIM_HU,
         MJ_WAIT_CLOSED,
         {MJ_UNIT_RUN, 1, 2, 3, 0}},
        {"edge low",
         &MJ_CheckEdgeWait,
         Rest({1, 2}),
         WildTile,
         kWild,
         MJ_RULE_WILD,
         MJ_WIN_SELF_DRAWN,
         MJ_CLAIM_HU,
         MJ_WAIT_EDGE,
         {MJ_UNIT_RUN, 1, 2, 3, 0}},
        {"edge high",
         &MJ_CheckEdgeWait,
         Rest({18, 19}),
         WildTile,
         kWild,
         MJ_RULE_WILD,
         MJ_WIN_SELF_DRAWN,
         MJ_CLAIM_HU,
         MJ_WAIT_EDGE,
         {MJ_UNIT_RUN, 17, 18, 19, 0}},
        {"open",
         &MJ_CheckOpenWait,
         Rest({4, 5}),
         WildTile,
         kWild,
         MJ_RULE_WILD,
         MJ_WIN_SELF_DRAWN,
         MJ_CLAIM_HU,
         MJ_WAIT_OPEN,
         {MJ_UNIT_RUN, 4, 5, 6, 0}},
        {"open: 1 2 is an edge",
         &MJ_CheckOpenWait,
         Rest({1, 2}),
         WildTile,
         kWild,
         MJ_RULE_WILD,
         MJ_WIN_SELF_DRAWN,
         0,
         0,
         {}},
        {"open honours",
         &MJ_CheckOpenWait,
         Counts{1, 1, 1, 2, 2, 2, 3, 3, 3, 9, 9, 31, 33},
         WildTile,
         kWild,
         MJ_RULE_WILD | MJ_RULE_HONOR_RUNS,
         MJ_WIN_SELF_DRAWN,
         MJ_CLAIM_HU,
         MJ_WAIT_OPEN,
         {MJ_UNIT_RUN, 31, 33, 29, 0}},
        // MJ_RULE_WILD_OWN_FACE: the drawn wild tile at its own face completes the wait.
        {"own face pair",
         &MJ_CheckPairWait,
         Rest({1, 2, 3, 29}, false),
         WildTile,
         kWild,
         MJ_RULE_WILD | MJ_RULE_WILD_OWN_FACE,
         MJ_WIN_DISCARD,
         MJ_CLAIM_HU,
         MJ_WAIT_PAIR,
         {MJ_UNIT_PAIR, 29, 29, 0, 0}},
        {"own face closed",
         &MJ_CheckClosedWait,
         Rest({27, 28}, true),
         Tile(26, 3),
         Tile(26),
         MJ_RULE_WILD | MJ_RULE_WILD_OWN_FACE,
         MJ_WIN_DISCARD,
         0,
         0,
         {}},
    });
}

// Each special shape is tried with a hand that fits it and a mask that allows it, and the record
// must then hold exactly that one hu bit.
TEST(MJSpecialTesters, SetTheirHuBitAndRespectMeldClass) {
    DefaultRulesGuard guard;
    huDetails r;
    Counts honours;
    // Four honour triplets and a single 36, thirteen tiles; the winning 36 completes the pair.
    honours.Add(31, 3).Add(32, 3).Add(33, 3).Add(35, 3).Add(36);
    // The melds already laid down must fit the shape too. Class 0 passes, and so does any class
    // that includes the honours bit, even with the 2-5-8 bit beside it; 2-5-8 alone and mixed
    // melds fail.
    struct Case {
        DWORD meldClass;
        int result;
    } cases[] = {{0, MJ_CLAIM_HU},
                 {MJ_MELDS_ALL_HONORS, MJ_CLAIM_HU},
                 {MJ_MELDS_ALL_HONORS | MJ_MELDS_ALL_258, MJ_CLAIM_HU},
                 {MJ_MELDS_ALL_258, 0},
                 {MJ_MELDS_MIXED, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.meldClass);
        EXPECT_EQ(MJ_CheckAllHonors(honours, Tile(36), -1, -1, 0, MJ_HU_ALL_HONORS, &r, 0, c.meldClass),
                  c.result);
        if (c.result) {
            EXPECT_EQ(r.GetHuBits(), MJ_HU_ALL_HONORS);
        }
    }
    // Every kind ends in 2, 5 or 8, and the winning 15 turns 15 15 into a triplet beside the pair
    // 2 2.
    Counts twos{2, 2, 5, 5, 5, 8, 8, 8, 12, 12, 12, 15, 15};
    EXPECT_EQ(MJ_CheckAll258(twos, Tile(15), -1, -1, 0, MJ_HU_ALL_258, &r, 0, MJ_MELDS_ALL_258), MJ_CLAIM_HU);
    EXPECT_EQ(r.GetHuBits(), MJ_HU_ALL_258);
    // Same hand and mask as the win before, so the honours class of the melds alone makes the
    // answer 0.
    EXPECT_EQ(MJ_CheckAll258(twos, Tile(15), -1, -1, 0, MJ_HU_ALL_258, &r, 0, MJ_MELDS_ALL_HONORS), 0);
    // Six pairs and a single 36, which the winning tile pairs.
    Counts pairs{1, 1, 4, 4, 7, 7, 11, 11, 15, 15, 22, 22, 36};
    EXPECT_EQ(MJ_CheckSevenPairs(pairs, Tile(36), -1, -1, 0, MJ_HU_SEVEN_PAIRS, &r, 0), MJ_CLAIM_HU);
    EXPECT_EQ(r.GetHuBits(), MJ_HU_SEVEN_PAIRS);
    // The hand still fits, but with an empty mask the shape is not allowed and the tester must
    // answer 0.
    EXPECT_EQ(MJ_CheckSevenPairs(pairs, Tile(36), -1, -1, 0, 0, &r, 0), 0);
    // Each suit holds tiles three apart, 1 4 7, 12 15 18 and 23 26 29, and with the 35 the five
    // honours differ too, so no two of the fourteen tiles are equal or near neighbours.
    Counts apart{1, 4, 7, 12, 15, 18, 23, 26, 29, 31, 32, 33, 34};
    EXPECT_EQ(MJ_CheckThirteenApart(apart, Tile(35), -1, -1, 0, MJ_HU_THIRTEEN_APART, &r, 0), MJ_CLAIM_HU);
    EXPECT_EQ(r.GetHuBits(), MJ_HU_THIRTEEN_APART);
    // The 37 completes one each of 31 to 37. The other seven tiles may repeat, as 1 1 1 and 2 2 2
    // do here.
    Counts seven{31, 32, 33, 34, 35, 36, 1, 1, 1, 2, 2, 2, 9};
    EXPECT_EQ(MJ_CheckSevenHonors(seven, Tile(37), -1, -1, 0, MJ_HU_SEVEN_HONORS, &r, 0), MJ_CLAIM_HU);
    EXPECT_EQ(r.GetHuBits(), MJ_HU_SEVEN_HONORS);
}

TEST(MJWinPatterns, FirstSucceedingTesterFillsTheRecord) {
    DefaultRulesGuard guard;
    huDetails r;
    // Pair wait and seven pairs both fit: the pair wait comes first.
    Counts pairs{1, 1, 4, 4, 7, 7, 11, 11, 15, 15, 22, 22, 36};
    ASSERT_EQ(MJ_CheckWinPatterns(pairs, Tile(36), -1, -1, 0, MJ_HU_SEVEN_PAIRS, &r, 0, 0), MJ_CLAIM_HU);
    // Compared without a mask, so no other wait bit may be set beside the pair wait.
    EXPECT_EQ(r.GetWaitBits(), MJ_WAIT_PAIR);
    // MJ_CheckSevenPairs sets its hu bit for this very hand, so zero hu bits show that its record
    // was not the one kept. A change in the order of the testers would show up here.
    EXPECT_EQ(r.GetHuBits(), 0u);
    ASSERT_EQ(MJ_CheckWinPatterns(Rest({1, 2}), Tile(3), -1, -1, 0, 0, &r, 0, 0), MJ_CLAIM_HU);
    EXPECT_EQ(r.GetWaitBits(), MJ_WAIT_EDGE);
    // 4 does not join 1 2, and the hand has no other way to use it, so all patterns must refuse.
    EXPECT_EQ(MJ_CheckWinPatterns(Rest({1, 2}), Tile(4), -1, -1, 0, 0, &r, 0, 0), 0);
    // Thirteen apart is the only pattern of this hand.
    Counts apart{1, 4, 7, 12, 15, 18, 23, 26, 29, 31, 32, 33, 34};
    // With single tiles throughout there is no unit or pair to build a wait on, so the run has to
    // get past the waits to the special testers.
    ASSERT_EQ(MJ_CheckWinPatterns(apart, Tile(35), -1, -1, 0, MJ_HU_THIRTEEN_APART, &r, 0, 0), MJ_CLAIM_HU);
    EXPECT_EQ(r.GetHuBits(), MJ_HU_THIRTEEN_APART);
}

TEST(MJWaitHelpers, FacesAndHonourPartners) {
    DefaultRulesGuard guard;
    // The wild face must lie exactly three below in the same suit: 8 - 3 = 5. The lines after it
    // change one thing at a time: another suit, the wild tile given as w2, wild tiles switched
    // off, and substitutes in force.
    EXPECT_EQ(MJ_IsAboveWildFace(0, 8, Tile(5), -1, MJ_RULE_WILD), 1);
    EXPECT_EQ(MJ_IsAboveWildFace(1, 8, Tile(5), -1, MJ_RULE_WILD), 0);
    EXPECT_EQ(MJ_IsAboveWildFace(0, 8, -1, Tile(5), MJ_RULE_WILD), 1);
    EXPECT_EQ(MJ_IsAboveWildFace(0, 8, Tile(5), -1, 0), 0);
    EXPECT_EQ(MJ_IsAboveWildFace(0, 8, Tile(5), -1, MJ_RULE_WILD | MJ_RULE_SUBSTITUTE), 0);
    // The mirror case, three above: 2 + 3 = 5 matches the wild face, while 3 + 3 = 6 does not.
    EXPECT_EQ(MJ_IsBelowWildFace(0, 2, Tile(5), -1, MJ_RULE_WILD), 1);
    EXPECT_EQ(MJ_IsBelowWildFace(0, 3, Tile(5), -1, MJ_RULE_WILD), 0);

    int marks[MJ_KIND_SLOTS] = {};
    int first = 0, last = 0;
    Counts hand{32, 34, 35};
    // The partners of 31 are looked for among the winds 31 to 34, returned as first and last. The
    // hand holds 32 and 34, the two partners needed; the 35 lies outside the range and is not
    // marked.
    EXPECT_EQ(MJ_MarkHonorRunPartners(hand, 31, 0, MJ_RULE_HONOR_RUNS, marks, &first, &last), 1);
    EXPECT_EQ(first, 31);
    EXPECT_EQ(last, 34);
    EXPECT_EQ(marks[32] + marks[33] + marks[34] + marks[35], 2);
    int dragonMarks[MJ_KIND_SLOTS] = {};
    // For 36 the hand has a single partner, 35, and a run needs two. Raising extra to 1 in the
    // next call makes up for the missing one.
    EXPECT_EQ(MJ_MarkHonorRunPartners(hand, 36, 0, MJ_RULE_HONOR_RUNS, dragonMarks, &first, &last), 0);
    EXPECT_EQ(MJ_MarkHonorRunPartners(hand, 36, 1, MJ_RULE_HONOR_RUNS, dragonMarks, &first, &last), 1);
    EXPECT_EQ(first, 35);
    // Without the honour run rule the answer is 0 even when extra alone would be enough.
    EXPECT_EQ(MJ_MarkHonorRunPartners(hand, 31, 5, 0, dragonMarks, &first, &last), 0);
}

}  // namespace
