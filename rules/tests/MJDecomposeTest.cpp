/*
 * Exercises the splitting of a mahjong hand into pairs, triplets, runs, fours and special
 * whole-hand shapes. A hand is a table of counts per tile kind, wild tiles are passed apart as the
 * sizes of two pools, and the units found land in a huDetails record, where a wild can show as
 * minus its kind. Many tests go through MJ_CheckHandShape and read the record back with Units;
 * others call single shape checks, unit writers, pool helpers or record queries directly. Tests
 * that check hands hold a DefaultRulesGuard throughout.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "rules/MJHuDetails.h"
#include "rules/tests/MJWinReference.h"
#include "testsupport/MJHands.h"

using mjtest::Counts;
using mjtest::DefaultRulesGuard;
using mjtest::Tile;

namespace {

typedef std::vector<std::vector<int>> UnitList;

// Units as {type, word 1..4}.
UnitList Units(const huDetails& r) {
    UnitList out;
    // The count is a plain word that can hold anything, so it is capped at the units that exist; 0
    // or less gives an empty list. Units are numbered from 1.
    for (int u = 1; u <= r.GetUnitsCount() && u <= huDetails::MAX_UNITS; ++u) {
        std::vector<int> unit;
        for (int w = 0; w <= 4; ++w) unit.push_back(r.UnitWord(u, w));
        out.push_back(unit);
    }
    return out;
}

const DWORD kAllShapes =
    MJ_HU_SEVEN_PAIRS | MJ_HU_THIRTEEN_APART | MJ_HU_SEVEN_HONORS | MJ_HU_ALL_HONORS | MJ_HU_ALL_258;

TEST(MJHuDetailsRecord, LayoutOffsets) {
    // The 516 bytes are 129 four-byte words: the unit count is word 68, eight units of seven words
    // start at word 69, and four words follow them. Word w of unit u is at 69 + 7 x (u - 1) + w,
    // so unit 8, word 6 is 69 + 49 + 6 = 124.
    EXPECT_EQ(sizeof(huDetails), 516u);
    huDetails r;
    r.Clear();
    r.SetUnitsCount(2);
    r.SetUnitWord(1, 0, 0x01020304);
    r.SetUnitWord(8, 6, -2);
    r.OrHuBits(0x80000001u);
    r.OrWaitBits(0x100);
    EXPECT_EQ(r.bytes[272], 2);
    // The low byte comes first: 0x01020304 puts 0x04 at byte 276 (4 x 69) and 0x01 at byte 279.
    EXPECT_EQ(r.bytes[276], 0x04);
    EXPECT_EQ(r.bytes[279], 0x01);
    // Unit 8 ends at byte 499, word 6 is its last.
    EXPECT_EQ(r.bytes[496], 0xfe);
    EXPECT_EQ(r.bytes[499], 0xff);
    EXPECT_EQ(r.bytes[500], 0);
    EXPECT_EQ(r.bytes[0], 0x01);
    EXPECT_EQ(r.bytes[3], 0x80);
    EXPECT_EQ(r.bytes[5], 0x01);
    EXPECT_EQ(huDetails::UnitWordIndex(1, 0), 69);
    EXPECT_EQ(huDetails::UnitWordIndex(8, 6), 124);
}

TEST(MJDecompose, UnitsComeInReverseOrderOfChoice) {
    DefaultRulesGuard guard;
    // 1 1 1 2 3 4 5 6 7 8 9 9 9 and the winning 2.
    Counts hand{1, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9, 2};
    huDetails r;
    // After the hand come the two pool sizes, the two wild tiles (-1 for none), the winning kind,
    // the rule bits, the mask of allowed special shapes, the record and the flags. The hand
    // already includes the winning tile.
    ASSERT_EQ(MJ_CheckHandShape(hand, 0, 0, -1, -1, 2, 0, 0, &r, 0), MJ_CLAIM_HU);
    // Read from the bottom: 1 1 1 was chosen first, then the pair of 2s, the two runs and 9 9 9.
    // Another search order would change this list even if the hand still wins.
    EXPECT_EQ(Units(r), (UnitList{{MJ_UNIT_TRIPLET, 9, 9, 9, 0},
                                  {MJ_UNIT_RUN, 6, 7, 8, 0},
                                  {MJ_UNIT_RUN, 3, 4, 5, 0},
                                  {MJ_UNIT_PAIR, 2, 2, 0, 0},
                                  {MJ_UNIT_TRIPLET, 1, 1, 1, 0}}));
    EXPECT_EQ(hand.c[1], 3);  // the caller's counts are untouched
}

TEST(MJDecompose, SevenPairsIsPreferredWhenEnabled) {
    DefaultRulesGuard guard;
    Counts hand{1, 1, 2, 2, 3, 3, 11, 11, 12, 12, 13, 13, 25, 25};
    huDetails r;
    // The hand also splits into four runs and a pair, so the seven pairs bit in the mask decides
    // which reading is recorded.
    ASSERT_EQ(MJ_CheckHandShape(hand, 0, 0, -1, -1, 25, 0, MJ_HU_SEVEN_PAIRS, &r, 0), MJ_CLAIM_HU);
    ASSERT_EQ(r.GetUnitsCount(), 7);
    for (const auto& u : Units(r)) EXPECT_EQ(u[0], MJ_UNIT_PAIR);
    // The same record goes in again without Clear; five units after the earlier seven mean that
    // the call starts it afresh.
    ASSERT_EQ(MJ_CheckHandShape(hand, 0, 0, -1, -1, 25, 0, 0, &r, 0), MJ_CLAIM_HU);
    EXPECT_EQ(Units(r), (UnitList{{MJ_UNIT_PAIR, 25, 25, 0, 0},
                                  {MJ_UNIT_RUN, 11, 12, 13, 0},
                                  {MJ_UNIT_RUN, 11, 12, 13, 0},
                                  {MJ_UNIT_RUN, 1, 2, 3, 0},
                                  {MJ_UNIT_RUN, 1, 2, 3, 0}}));
}

TEST(MJDecompose, SevenPairsWithWildTiles) {
    DefaultRulesGuard guard;
    const int w = Tile(5);  // wild kind 5
    huDetails r;
    // 13 real tiles, one odd kind (29), one wild tile in pool 1.
    Counts hand{1, 1, 2, 2, 3, 3, 4, 4, 6, 6, 7, 7, 29};
    ASSERT_EQ(MJ_CheckHandShape(hand, 1, 0, w, -1, 0, MJ_RULE_WILD, MJ_HU_SEVEN_PAIRS, &r, 0), MJ_CLAIM_HU);
    // Seven pairs are listed here from the lowest kind up, so the odd 29 comes last, with its wild
    // partner as -5.
    EXPECT_EQ(Units(r).back(), (std::vector<int>{4, 29, -5, 0, 0}));
    // Three of a kind takes a wild tile as a four.
    Counts three{1, 1, 1, 2, 2, 3, 3, 4, 4, 6, 6, 7, 7};
    ASSERT_EQ(MJ_CheckHandShape(three, 1, 0, w, -1, 0, MJ_RULE_WILD, MJ_HU_SEVEN_PAIRS, &r, 0), MJ_CLAIM_HU);
    EXPECT_EQ(Units(r).front(), (std::vector<int>{8, 1, 1, 1, -5}));
    // Two wild-filled pairs count as two wild words.
    Counts twoOdd{1, 1, 2, 2, 3, 3, 4, 4, 6, 6, 7, 29};
    ASSERT_EQ(MJ_CheckHandShape(twoOdd, 1, 1, w, Tile(15), 0, MJ_RULE_WILD, MJ_HU_SEVEN_PAIRS, &r, 0),
              MJ_CLAIM_HU);
    EXPECT_EQ(MJ_CountWildsInUnits(&r), 2);
    // Not enough wild tiles for the odd kinds.
    ASSERT_EQ(MJ_DecomposeSevenPairs(twoOdd, 1, 0, 5, 0, 0, MJ_RULE_WILD, MJ_HU_SEVEN_PAIRS, &r), 0);
}

TEST(MJDecompose, FlowerInHandNeverWins) {
    DefaultRulesGuard guard;
    MJ_TileRuleCallbacks cb = MJ_DefaultTileRuleCallbacks();
    cb.pfnFlowerKind = &mjtest::RedDragonFlower;
    MJ_SetTileRuleCallbacks(cb);
    huDetails r;
    Counts hand{1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 11, 35, 35, 35};
    EXPECT_EQ(MJ_CheckHandShape(hand, 0, 0, -1, -1, 0, 0, kAllShapes, &r, 0), 0);
    // Moving the triplet from 35 to 36 keeps the shape of the hand, so only the flower kind
    // explains the earlier refusal.
    hand.c[35] = 0;
    hand.Add(36, 3);
    EXPECT_EQ(MJ_CheckHandShape(hand, 0, 0, -1, -1, 0, 0, kAllShapes, &r, 0), MJ_CLAIM_HU);
}

// With no real tiles the wild total decides: a multiple of 3 makes triplets, a remainder of 2 also
// needs a pair, which pairTaken rules out, and a remainder of 1 fails. So 5 gives a pair and a
// triplet, 4 fails.
TEST(MJDecompose, OnlyWildTilesLeft) {
    DefaultRulesGuard guard;
    struct Case {
        int wc1, wc2, pairTaken, result;
        UnitList units;
    } cases[] = {
        {3, 0, 0, MJ_CLAIM_HU, {{MJ_UNIT_TRIPLET, -5, -5, -5, 0}}},
        {2, 1, 1, MJ_CLAIM_HU, {{MJ_UNIT_TRIPLET, -15, -5, -5, 0}}},  // the smaller pool first
        {2, 0, 0, MJ_CLAIM_HU, {{MJ_UNIT_PAIR, -5, -5, 0, 0}}},
        {2, 0, 1, 0, {}},
        {1, 0, 0, 0, {}},
        {4, 0, 0, 0, {}},
        {5, 0, 0, MJ_CLAIM_HU, {{MJ_UNIT_PAIR, -5, -5, 0, 0}, {MJ_UNIT_TRIPLET, -5, -5, -5, 0}}},
        {0, 0, 0, MJ_CLAIM_HU, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wc1 << "+" << c.wc2 << " taken " << c.pairTaken);
        Counts none;
        huDetails r;
        r.Clear();
        // MJ_DecomposeHand changes the pools through pointers, so each case works on copies. After
        // a failure both must be back at their start, or a caller trying another split would be
        // short of wild tiles.
        int wc1 = c.wc1, wc2 = c.wc2;
        EXPECT_EQ(MJ_DecomposeHand(none, &wc1, &wc2, 5, 15, 0, MJ_RULE_WILD, 0, &r, c.pairTaken), c.result);
        EXPECT_EQ(Units(r), c.units);
        if (!c.result) {
            EXPECT_EQ(wc1, c.wc1);  // restored on failure
            EXPECT_EQ(wc2, c.wc2);
        }
    }
}

TEST(MJDecompose, NoPairNeededAndFours) {
    DefaultRulesGuard guard;
    huDetails r;
    // Three whole units win without a pair; so do the two fours and two runs below.
    Counts nine{1, 2, 3, 11, 11, 11, 21, 22, 23};
    EXPECT_EQ(MJ_CheckHandShape(nine, 0, 0, -1, -1, 0, 0, 0, &r, 0), MJ_CLAIM_HU);
    Counts fours{1, 1, 1, 1, 5, 5, 5, 5, 11, 12, 13, 21, 22, 23};
    ASSERT_EQ(MJ_CheckHandShape(fours, 0, 0, -1, -1, 0, 0, 0, &r, 0), MJ_CLAIM_HU);
    EXPECT_EQ(MJ_CountFourUnits(&r), 2);
    Counts lone{1, 2, 3, 9};
    EXPECT_EQ(MJ_CheckHandShape(lone, 0, 0, -1, -1, 0, 0, 0, &r, 0), 0);
}

TEST(MJDecompose, HonourRunsOnlyUnderTheirRule) {
    DefaultRulesGuard guard;
    huDetails r;
    // 31, 32, 34 skips 33: under MJ_RULE_HONOR_RUNS the winds of a run need not be adjacent, and
    // without the rule the same tiles lose.
    Counts winds{31, 32, 34, 1, 1};
    EXPECT_EQ(MJ_CheckHandShape(winds, 0, 0, -1, -1, 0, 0, 0, &r, 0), 0);
    ASSERT_EQ(MJ_CheckHandShape(winds, 0, 0, -1, -1, 0, MJ_RULE_HONOR_RUNS, 0, &r, 0), MJ_CLAIM_HU);
    EXPECT_EQ(Units(r).front(), (std::vector<int>{1, 31, 32, 34, 0}));

    // The place of the wild depends on the real tiles: 33 34 and 36 37 get it first, 31 32 last,
    // and two tiles with a gap get it in the middle.
    struct Case {
        Counts hand;
        std::vector<int> unit;
    } cases[] = {
        {Counts{31, 33, 34}, {MJ_UNIT_RUN, 31, 33, 34, 0}},
        {Counts{35, 36, 37}, {MJ_UNIT_RUN, 35, 36, 37, 0}},
        {Counts{31, 32}, {MJ_UNIT_RUN, 31, 32, -5, 0}},
        {Counts{31, 33}, {MJ_UNIT_RUN, 31, -5, 33, 0}},
        {Counts{31, 34}, {MJ_UNIT_RUN, 31, -5, 34, 0}},
        {Counts{32, 34}, {MJ_UNIT_RUN, 32, -5, 34, 0}},
        {Counts{33, 34}, {MJ_UNIT_RUN, -5, 33, 34, 0}},
        {Counts{36, 37}, {MJ_UNIT_RUN, -5, 36, 37, 0}},
        {Counts{35, 37}, {MJ_UNIT_RUN, 35, -5, 37, 0}},
    };
    for (const Case& c : cases) {
        // Tops each hand up to three tiles. The hands hold only honours, so {31, 34} counts two
        // and gets one wild, {35, 36, 37} gets none.
        int wc1 = static_cast<int>(3 - (c.hand.c[31] + c.hand.c[32] + c.hand.c[33] + c.hand.c[34] +
                                        c.hand.c[35] + c.hand.c[36] + c.hand.c[37]));
        ASSERT_EQ(
            MJ_CheckHandShape(c.hand, wc1, 0, Tile(5), -1, 0, MJ_RULE_WILD | MJ_RULE_HONOR_RUNS, 0, &r, 0),
            MJ_CLAIM_HU);
        EXPECT_EQ(Units(r).front(), c.unit);
    }
}

// In a suited run the wild fills an inner gap or else goes last, so 8 9 gives 8, 9, -5 although
// only a 7 completes it. A single 7 becomes a pair with one wild and a triplet with two.
TEST(MJDecompose, WildRunsAndTriplets) {
    DefaultRulesGuard guard;
    struct Case {
        const char* name;
        Counts hand;
        int wc1;
        UnitList units;
    } cases[] = {
        {"run with wild last", Counts{1, 2}, 1, {{MJ_UNIT_RUN, 1, 2, -5, 0}}},
        {"8 9 and a wild", Counts{8, 9}, 1, {{MJ_UNIT_RUN, 8, 9, -5, 0}}},
        {"gap filled", Counts{3, 5}, 1, {{MJ_UNIT_RUN, 3, -5, 5, 0}}},
        {"triplet of two", Counts{7, 7}, 1, {{MJ_UNIT_TRIPLET, 7, 7, -5, 0}}},
        {"triplet of one", Counts{7}, 2, {{MJ_UNIT_TRIPLET, 7, -5, -5, 0}}},
        {"pair with wild", Counts{7}, 1, {{MJ_UNIT_PAIR, 7, -5, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        huDetails r;
        ASSERT_EQ(MJ_CheckHandShape(c.hand, c.wc1, 0, Tile(5), -1, 0, MJ_RULE_WILD, 0, &r, 0), MJ_CLAIM_HU);
        EXPECT_EQ(Units(r), c.units);
    }
}

// In the thirteen apart hands 1 and 2 are too close, while 9 and 11 lie in different suits and so
// are apart. The seven honours hand keeps a lone 9, so its other tiles need not form units. In the
// all 2-5-8 refusal, 35 ends in 5 but is an honour.
TEST(MJDecompose, SpecialShapes) {
    DefaultRulesGuard guard;
    const int w = Tile(5);
    struct Case {
        const char* name;
        Counts hand;
        int wc1;
        // mask lists the special shapes that may be used, flags those that are demanded. The last
        // case is the hand that wins in SevenPairsIsPreferredWhenEnabled, refused here because
        // flags asks for all honours.
        DWORD rule, mask, flags;
        int result, unitType;
    } cases[] = {
        {"thirteen apart", Counts{1, 4, 7, 12, 15, 18, 23, 26, 29, 31, 32, 33, 34, 35}, 0, 0,
         MJ_HU_THIRTEEN_APART, 0, MJ_CLAIM_HU, MJ_UNIT_THIRTEEN_APART},
        {"thirteen apart needs its bit", Counts{1, 4, 7, 12, 15, 18, 23, 26, 29, 31, 32, 33, 34, 35}, 0, 0,
         MJ_HU_SEVEN_PAIRS, 0, 0, 0},
        {"thirteen apart: neighbours", Counts{1, 2, 7, 12, 15, 18, 23, 26, 29, 31, 32, 33, 34, 35}, 0, 0,
         MJ_HU_THIRTEEN_APART, 0, 0, 0},
        {"thirteen apart: 9 then 11 is apart", Counts{9, 11, 14, 17, 21, 24, 27, 31, 32, 33, 34, 35, 36, 37},
         0, 0, MJ_HU_THIRTEEN_APART, 0, MJ_CLAIM_HU, MJ_UNIT_THIRTEEN_APART},
        {"thirteen apart with wilds", Counts{1, 4, 7, 12, 15, 18, 23, 26, 29, 31, 32, 33}, 2, MJ_RULE_WILD,
         MJ_HU_THIRTEEN_APART, 0, MJ_CLAIM_HU, MJ_UNIT_THIRTEEN_APART},
        {"seven honours", Counts{31, 32, 33, 34, 35, 36, 37, 1, 1, 1, 2, 2, 2, 9}, 0, 0, MJ_HU_SEVEN_HONORS,
         0, MJ_CLAIM_HU, MJ_UNIT_SEVEN_HONORS},
        {"seven honours by wild", Counts{31, 32, 33, 34, 35, 36, 1, 1, 1, 2, 2, 2, 9}, 1, MJ_RULE_WILD,
         MJ_HU_SEVEN_HONORS, 0, MJ_CLAIM_HU, MJ_UNIT_SEVEN_HONORS},
        {"seven honours: no wild honour", Counts{31, 32, 33, 34, 35, 36, 1, 1, 1, 2, 2, 2, 9}, 1,
         MJ_RULE_WILD | MJ_RULE_NO_WILD_IN_SEVEN_HONORS, MJ_HU_SEVEN_HONORS, 0, 0, 0},
        {"all honours", Counts{31, 31, 31, 32, 32, 32, 35, 35, 35, 36, 36, 37, 37, 37}, 0, 0,
         MJ_HU_ALL_HONORS, 0, MJ_CLAIM_HU, MJ_UNIT_ALL_HONORS},
        {"all honours: one suited", Counts{31, 31, 31, 32, 32, 32, 35, 35, 35, 36, 36, 37, 37, 2}, 0, 0,
         MJ_HU_ALL_HONORS, MJ_HU_ALL_HONORS, 0, 0},
        {"all 2-5-8", Counts{2, 2, 5, 5, 8, 8, 12, 12, 15, 15, 18, 18, 22, 22}, 0, 0, MJ_HU_ALL_258, 0,
         MJ_CLAIM_HU, MJ_UNIT_ALL_258},
        {"all 2-5-8: an honour", Counts{2, 2, 5, 5, 8, 8, 12, 12, 15, 15, 18, 18, 35, 35}, 0, 0,
         MJ_HU_ALL_258, MJ_HU_ALL_258, 0, 0},
        {"forced shape only", Counts{1, 1, 2, 2, 3, 3, 11, 11, 12, 12, 13, 13, 25, 25}, 0, 0,
         MJ_HU_SEVEN_PAIRS | MJ_HU_ALL_HONORS, MJ_HU_ALL_HONORS, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        huDetails r;
        ASSERT_EQ(MJ_CheckHandShape(c.hand, c.wc1, 0, w, -1, 0, c.rule, c.mask, &r, c.flags), c.result);
        if (c.result) {
            ASSERT_GE(r.GetUnitsCount(), 1);
            EXPECT_EQ(r.UnitWord(1, 0), c.unitType);
        }
    }
}

TEST(MJDecompose, SubstituteRetryPutsALoneSubstituteBack) {
    DefaultRulesGuard guard;
    // Wild kind 5; the lone white dragon was moved to kind 5 by the
    // preparation. Seven honours needs it back at 37.
    Counts hand{31, 32, 33, 34, 35, 36, 5, 1, 1, 1, 2, 2, 2, 9};
    huDetails r;
    // MJ_TrySevenHonors moves the lone 5 back to 37 and so completes 31 to 37.
    // MJ_DecomposeSevenHonors, given the same arguments next, takes the hand as it stands and
    // finds no 37.
    EXPECT_EQ(MJ_TrySevenHonors(hand, 0, 0, 5, 0, 0,
                                MJ_RULE_WILD | MJ_RULE_SUBSTITUTE | MJ_RULE_NO_WILD_IN_SEVEN_HONORS,
                                MJ_HU_SEVEN_HONORS, &r),
              MJ_CLAIM_HU);
    EXPECT_EQ(MJ_DecomposeSevenHonors(hand, 0, 0, 5, 0, 0,
                                      MJ_RULE_WILD | MJ_RULE_SUBSTITUTE | MJ_RULE_NO_WILD_IN_SEVEN_HONORS,
                                      MJ_HU_SEVEN_HONORS, &r),
              0);
    EXPECT_EQ(MJ_TrySevenHonors(hand, 0, 0, 5, 0, 0, MJ_RULE_WILD | MJ_RULE_NO_WILD_IN_SEVEN_HONORS,
                                MJ_HU_SEVEN_HONORS, &r),
              0);
}

TEST(MJDecompose, SevenHonoursTakesWildTilesByThePoolCounts) {
    DefaultRulesGuard guard;
    // Winds 31 and 32 missing: two wild tiles fill them, whatever the kind
    // words of the pools say.
    Counts hand{33, 34, 35, 36, 37};
    // The sum of the pools counts: 2 + 0, 0 + 2 and 1 + 1 fill both gaps, a single wild does not.
    const struct {
        int wc1, wc2, k1, k2;
        DWORD rule;
        int result;
    } cases[] = {
        {2, 0, 0, 0, 0, MJ_CLAIM_HU}, {0, 2, 0, 0, 0, MJ_CLAIM_HU},
        {1, 1, 5, 0, 0, MJ_CLAIM_HU}, {1, 0, 0, 0, 0, 0},
        {0, 0, 5, 15, 0, 0},          {2, 0, 0, 0, MJ_RULE_NO_WILD_IN_SEVEN_HONORS, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wc1 << "/" << c.wc2 << " kinds " << c.k1 << "/" << c.k2);
        huDetails r;
        r.Clear();
        EXPECT_EQ(MJ_DecomposeSevenHonors(hand, c.wc1, c.wc2, c.k1, c.k2, 0, c.rule, MJ_HU_SEVEN_HONORS, &r),
                  c.result);
        if (c.result) {
            EXPECT_EQ(r.GetUnitsCount(), 1);
            EXPECT_EQ(r.UnitWord(1, 0), MJ_UNIT_SEVEN_HONORS);
        }
        // The reference has its own record type and is held to the table's result too, so an error
        // shared by both would still show.
        ref::huDetails rr;
        rr.Clear();
        EXPECT_EQ(
            ref::MJ_DecomposeSevenHonors(hand, c.wc1, c.wc2, c.k1, c.k2, 0, c.rule, MJ_HU_SEVEN_HONORS, &rr),
            c.result)
            << "the reference";
    }
}

TEST(MJUnitWriters, MeldRecordWords) {
    struct Case {
        const char* name;
        // used1 and used2 are the wilds taken from the pools of kinds 5 and 15. In a run, pos is
        // the place of the wild and gap the step from kind that is skipped: 31 with gap 2 is 31,
        // 32, 34. With steps 1 and 2 both open, in either order, 31, -5, 34 remains. At pos 0,
        // kind is the first real tile: 3 gives -5, 3, 4.
        int type, kind, used1, used2, pos, gap;
        std::vector<int> unit;
    } cases[] = {
        {"four", MJ_UNIT_FOUR, 3, 0, 0, 0, 0, {MJ_UNIT_FOUR, 3, 3, 3, 3}},
        {"four with a wild", MJ_UNIT_FOUR, 3, 1, 0, 0, 0, {MJ_UNIT_FOUR, 3, 3, 3, -5}},
        {"four with two wilds", MJ_UNIT_FOUR, 3, 1, 1, 0, 0, {MJ_UNIT_FOUR, 3, 3, 3, 0}},
        {"triplet", MJ_UNIT_TRIPLET, 3, 0, 0, 0, 0, {MJ_UNIT_TRIPLET, 3, 3, 3, 0}},
        {"triplet one wild", MJ_UNIT_TRIPLET, 3, 0, 1, 0, 0, {MJ_UNIT_TRIPLET, 3, 3, -15, 0}},
        {"triplet two wilds", MJ_UNIT_TRIPLET, 3, 1, 1, 0, 0, {MJ_UNIT_TRIPLET, 3, -5, -15, 0}},
        {"triplet three wilds", MJ_UNIT_TRIPLET, 3, 2, 1, 0, 0, {MJ_UNIT_TRIPLET, 3, 0, 0, 0}},
        {"pair", MJ_UNIT_PAIR, 3, 0, 0, 0, 0, {MJ_UNIT_PAIR, 3, 3, 0, 0}},
        {"pair one wild", MJ_UNIT_PAIR, 3, 1, 0, 0, 0, {MJ_UNIT_PAIR, 3, -5, 0, 0}},
        {"pair two wilds", MJ_UNIT_PAIR, 3, 0, 2, 0, 0, {MJ_UNIT_PAIR, -15, -15, 0, 0}},
        {"pair three", MJ_UNIT_PAIR, 3, 2, 1, 0, 0, {MJ_UNIT_PAIR, 0, 0, 0, 0}},
        {"run", MJ_UNIT_RUN, 3, 0, 0, 0, 0, {MJ_UNIT_RUN, 3, 4, 5, 0}},
        {"run gap 1", MJ_UNIT_RUN, 31, 0, 0, 0, 1, {MJ_UNIT_RUN, 31, 33, 34, 0}},
        {"run gap 2", MJ_UNIT_RUN, 31, 0, 0, 0, 2, {MJ_UNIT_RUN, 31, 32, 34, 0}},
        {"run wild last", MJ_UNIT_RUN, 3, 1, 0, 2, 0, {MJ_UNIT_RUN, 3, 4, -5, 0}},
        {"run wild middle gap 1", MJ_UNIT_RUN, 31, 1, 0, 2, 1, {MJ_UNIT_RUN, 31, -5, 34, 0}},
        {"run wild middle gap 2", MJ_UNIT_RUN, 31, 1, 0, 1, 2, {MJ_UNIT_RUN, 31, -5, 34, 0}},
        {"run wild middle", MJ_UNIT_RUN, 3, 1, 0, 1, 0, {MJ_UNIT_RUN, 3, -5, 5, 0}},
        {"run wild first", MJ_UNIT_RUN, 3, 1, 0, 0, 0, {MJ_UNIT_RUN, -5, 3, 4, 0}},
        {"run other", MJ_UNIT_RUN, 3, 1, 0, 1, 1, {MJ_UNIT_RUN, 0, 0, 0, 0}},
        {"run two wilds", MJ_UNIT_RUN, 3, 2, 0, 0, 0, {MJ_UNIT_RUN, 0, 0, 0, 0}},
        {"shape", MJ_UNIT_SEVEN_HONORS, 3, 0, 0, 0, 0, {MJ_UNIT_SEVEN_HONORS, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        huDetails r;
        r.Clear();
        // Returns the new unit count. A combination without a word form, such as a run with two
        // wilds, still adds a unit, with its words at 0.
        EXPECT_EQ(MJ_AddMeldRecord(&r, c.type, c.kind, c.used1, c.used2, 5, 15, c.pos, c.gap), 1);
        EXPECT_EQ(Units(r), UnitList{c.unit});
    }
    huDetails r;
    r.Clear();
    EXPECT_EQ(MJ_AddWildUnit(&r, MJ_UNIT_PAIR, 1, 1, 5, 15), 1);
    EXPECT_EQ(MJ_AddWildUnit(&r, MJ_UNIT_TRIPLET, 0, 3, 5, 15), 2);
    EXPECT_EQ(MJ_AddWildUnit(&r, MJ_UNIT_FOUR, 0, 3, 5, 15), 3);
    // The 1 means success, not the count: this is the fourth unit. MJ_AddRawUnit returns 0 when
    // the record is full.
    EXPECT_EQ(MJ_AddRawUnit(&r, MJ_UNIT_RUN, 31, 32, 34, 0), 1);
    EXPECT_EQ(Units(r), (UnitList{{MJ_UNIT_PAIR, -5, -15, 0, 0},
                                  {MJ_UNIT_TRIPLET, -15, -15, -15, 0},
                                  {MJ_UNIT_FOUR, 0, 0, 0, 0},
                                  {MJ_UNIT_RUN, 31, 32, 34, 0}}));
}

TEST(MJUnitWriters, NinthUnitIsNeverWritten) {
    DefaultRulesGuard guard;
    huDetails r;
    r.Clear();
    // Fills the four words after unit 8 with a pattern that shows any write past the units. It
    // must follow Clear, which zeroes them.
    std::memset(r.bytes + 500, 0xab, 16);
    for (int i = 1; i <= 8; ++i) EXPECT_EQ(MJ_AddMeldRecord(&r, MJ_UNIT_TRIPLET, i, 0, 0, 0, 0, 0, 0), i);
    EXPECT_EQ(MJ_AddMeldRecord(&r, MJ_UNIT_TRIPLET, 9, 0, 0, 0, 0, 0, 0), 8);
    EXPECT_EQ(MJ_AddWildUnit(&r, MJ_UNIT_TRIPLET, 3, 0, 5, 0), 8);
    EXPECT_EQ(MJ_AddRawUnit(&r, MJ_UNIT_RUN, 1, 2, 3, 0), 0);
    EXPECT_EQ(r.GetUnitsCount(), 8);
    for (int i = 500; i < 516; ++i) EXPECT_EQ(r.bytes[i], 0xab) << i;

    // A hand of ten triplets decomposes, but only eight units are kept.
    Counts big;
    for (int k : {1, 3, 5, 7, 9, 11, 13, 15, 17, 19}) big.Add(k, 3);
    ASSERT_EQ(MJ_CheckHandShape(big, 0, 0, -1, -1, 0, 0, 0, &r, 0), MJ_CLAIM_HU);
    EXPECT_EQ(r.GetUnitsCount(), 8);
    // A ninth unit would begin at word 69 + 7 x 8 = 125. That word held the pattern before, so 0
    // means the call cleared it and wrote no ninth unit.
    EXPECT_EQ(r.Word(125), 0);

    // A count read from elsewhere is not trusted either.
    r.SetUnitsCount(-3);
    // Counting on from -3 would give unit -2, at word 69 - 21 = 48, inside the header; the writer
    // refuses and returns the count unchanged.
    EXPECT_EQ(MJ_AddMeldRecord(&r, MJ_UNIT_TRIPLET, 9, 0, 0, 0, 0, 0, 0), -3);
    EXPECT_EQ(MJ_CountFourUnits(&r), 0);
    r.SetUnitsCount(1000);
    EXPECT_EQ(MJ_CountWildsInUnits(&r), 0);
}

TEST(MJWildPools, TakeFromTheSmallerPool) {
    struct Case {
        // The smaller pool that still has a tile gives it, pool 1 on a tie: 2 + 1 yields kind 15
        // and leaves 2 + 0. Two empty pools yield 0.
        int wc1, wc2, kind, after1, after2;
    } cases[] = {{2, 1, 15, 2, 0}, {1, 2, 5, 0, 2}, {1, 1, 5, 0, 1},
                 {0, 3, 15, 0, 2}, {3, 0, 5, 2, 0}, {0, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        int a = c.wc1, b = c.wc2;
        EXPECT_EQ(MJ_TakeOneWild(&a, &b, 5, 15), c.kind);
        EXPECT_EQ(a, c.after1);
        EXPECT_EQ(b, c.after2);
    }
    // s1 and s2 receive the number taken from each pool, which MJ_RestoreWilds needs to undo the
    // take. Starting at -1 shows that both are written.
    int a = 1, b = 1, s1 = -1, s2 = -1;
    EXPECT_EQ(MJ_TakeWilds(&s1, &s2, &a, &b, 5), 2);
    EXPECT_EQ(s1, 1);
    EXPECT_EQ(s2, 1);
    MJ_RestoreWilds(s1, s2, &a, &b);
    EXPECT_EQ(a + b, 2);
    EXPECT_EQ(MJ_TotalWilds(2, 3), 5);
    // A negative pool size makes the whole total 0 instead of adding up to 2.
    EXPECT_EQ(MJ_TotalWilds(-1, 3), 0);
}

TEST(MJRecordQueries, OwnFaceUnitsAndMerge) {
    DefaultRulesGuard guard;
    const int w = Tile(5);
    huDetails r;
    r.Clear();
    MJ_AddRawUnit(&r, MJ_UNIT_PAIR, 5, -5, 0, 0);
    MJ_AddRawUnit(&r, MJ_UNIT_TRIPLET, 1, 1, 1, 0);
    // Here the result counts the wilds that stand for their own kind: 5, -5 is a true pair of 5s,
    // so 1.
    EXPECT_EQ(MJ_CheckUnitsOwnFace(&r, w, -1, MJ_RULE_WILD), 1);
    r.Clear();
    MJ_AddRawUnit(&r, MJ_UNIT_PAIR, 5, -15, 0, 0);
    EXPECT_EQ(MJ_CheckUnitsOwnFace(&r, w, -1, MJ_RULE_WILD), 0);
    r.Clear();
    MJ_AddRawUnit(&r, MJ_UNIT_RUN, 4, -5, 6, 0);
    MJ_AddRawUnit(&r, MJ_UNIT_FOUR, 3, 3, 3, -3);
    EXPECT_EQ(MJ_CheckUnitsOwnFace(&r, w, -1, MJ_RULE_WILD), 2);
    MJ_AddRawUnit(&r, MJ_UNIT_RUN, 4, -5, 7, 0);
    // 4, 5, 7 is no run, so this -5 does not play as a 5. One such unit brings the result to 0,
    // although the two earlier units still fit.
    EXPECT_EQ(MJ_CheckUnitsOwnFace(&r, w, -1, MJ_RULE_WILD), 0);

    huDetails a, b;
    a.Clear();
    b.Clear();
    a.SetWord(0, 0x11);
    b.SetWord(0, 0x102);
    b.SetWord(3, 0x8);
    // Word 4 is added up: 7 | 5 would stay 7, the merge gives 12. Word 68 is the unit count, so
    // the 9 in b must not reach a.
    a.SetWord(4, 7);
    b.SetWord(4, 5);
    b.SetWord(67, -2);
    b.SetWord(68, 9);  // units are not merged
    MJ_MergeHuHeader(&a, &b);
    EXPECT_EQ(a.Word(0), 0x113);
    EXPECT_EQ(a.Word(3), 0x8);
    EXPECT_EQ(a.Word(4), 12);
    EXPECT_EQ(a.Word(67), -2);
    EXPECT_EQ(a.Word(68), 0);
}

}  // namespace
