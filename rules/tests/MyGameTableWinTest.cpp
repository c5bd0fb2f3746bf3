// The variant's win tests: the five winning hands accepted and the rest
// refused, the best reading, seven pairs with four of a kind, the search's
// stop score and its own-face try.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "rules/tests/MyTableFixture.h"

namespace {

using mytest::MyWestTableTest;
using mytest::Tile;
using mytest::W;

class MyWinTest : public MyWestTableTest {
protected:
    // The seat's hand from kinds; the winning tile is drawn (kind `tile`)
    // for a self-drawn test, else it comes from seat 1.
    int Hand(std::initializer_list<int> kinds, int tileKind, int ways) {
        GiveKinds(0, kinds);
        const int id = mjtest::FreeCopy(t, tileKind, true);
        EXPECT_GE(id, 0);
        if (ways & 2)
            Give(0, {id});
        else
            Discarded(1, id);
        return id;
    }
};

struct WinCase {
    const char* name;
    std::vector<int> hand;  // 13 kinds
    int tile;
    int ways;
    int win;  // TestWin's answer
};

TEST_F(MyWinTest, FiveWinningHandsAndTheRest) {
    const WinCase cases[] = {
        {"all honours in any grouping", {31, 31, 31, 32, 32, 32, 36, 36, 36, 37, 37, 31, 32}, 37, 1, 8},
        {"all honours with two wild tiles", {31, 31, 31, 32, 32, 32, 36, 36, 36, 37, 37, W, W}, 37, 1, 8},
        {"seven pairs", {1, 1, 2, 2, 5, 5, 7, 7, 11, 11, 22, 22, 26}, 26, 1, 8},
        {"seven pairs, a wild tile pairs the tile", {1, 1, 2, 2, 5, 5, 7, 7, 11, 11, 22, 22, W}, 26, 1, 8},
        {"six pairs and two singles", {1, 1, 2, 2, 5, 5, 7, 7, 11, 11, 22, 23, 26}, 27, 1, 0},
        {"all 2-5-8", {2, 2, 2, 5, 5, 5, 8, 8, 12, 12, 12, 15, 15}, 15, 1, 8},
        {"all 2-5-8 with a wild tile", {2, 2, 2, 5, 5, W, 8, 8, 12, 12, 12, 15, 15}, 15, 2, 8},
        {"all triplets", {1, 1, 1, 13, 13, 13, 24, 24, 24, 6, 6, 27, 27}, 6, 1, 8},
        {"all triplets, a wild tile in a triplet", {1, 1, W, 13, 13, 13, 24, 24, 24, 6, 6, 6, 27}, 27, 1, 8},
        {"all triplets, won on a drawn wild tile", {1, 1, 13, 13, 13, 24, 24, 24, 6, 6, 6, 27, 27}, W, 2, 8},
        {"one suit", {1, 2, 3, 4, 5, 6, 7, 8, 9, 2, 3, 4, 5}, 5, 1, 8},
        {"one suit and honours", {1, 2, 3, 4, 5, 6, 7, 8, 9, 31, 31, 31, 5}, 5, 2, 8},
        {"one suit, a wild tile in a run", {1, 2, 3, 4, W, 6, 7, 8, 9, 2, 3, 4, 5}, 5, 1, 8},
        {"a plain hand of three suits", {1, 2, 3, 14, 15, 16, 27, 28, 29, 5, 5, 5, 8}, 8, 1, 0},
        {"a plain hand of two suits", {1, 2, 3, 4, 5, 6, 17, 18, 19, 5, 5, 5, 8}, 8, 2, 0},
        {"all triplets holding the red dragon", {35, 35, 35, 13, 13, 13, 24, 24, 24, 6, 6, 27, 27}, 6, 1, 0},
        {"one suit holding a pizi tile", {1, 2, 3, 4, 5, 6, 7, 8, 9, 33, 33, 33, 5}, 5, 2, 0},
        {"no shape at all", {1, 4, 7, 11, 14, 17, 21, 24, 27, 31, 32, 36, 37}, 5, 1, 0},
    };
    for (const WinCase& c : cases) {
        NewWestWall();
        ASSERT_EQ(c.hand.size(), 13u) << c.name;
        for (int k : c.hand) GiveKinds(0, {k});
        const int id = mjtest::FreeCopy(t, c.tile, true);
        ASSERT_GE(id, 0) << c.name;
        if (c.ways & 2)
            Give(0, {id});
        else
            Discarded(1, id);
        huDetails hu;
        EXPECT_EQ(t.TestWin(0, id, &hu, c.ways), c.win) << c.name;
        if (c.win) {
            // A hand that wins is also scored positive by the best reading.
            huDetails best;
            best.Clear();
            EXPECT_GT(t.ScoreWin(0, id, &best, c.ways), 0) << c.name;
        }
    }
}

TEST_F(MyWinTest, APlainHandThatTestWinRefusesIsStillReadByTheBestWin) {
    // The reading the discard check would score on its own.
    const int id = Hand({1, 2, 3, 14, 15, 16, 27, 28, 29, 5, 5, 5, 8}, 8, 1);
    huDetails hu;
    EXPECT_EQ(t.TestWin(0, id, &hu, MJ_WIN_DISCARD), 0);
    hu.Clear();
    EXPECT_GT(t.ScoreWin(0, id, &hu, MJ_WIN_DISCARD), 0);
}

TEST_F(MyWinTest, SevenPairsWithFourOfAKindDoublesAndMixedSuitsHalve) {
    const int id = Hand({1, 1, 1, 1, 2, 2, 5, 5, 7, 7, 11, 11, 22}, 22, 1);
    huDetails hu;
    ASSERT_EQ(t.TestWin(0, id, &hu, MJ_WIN_DISCARD), MJ_CLAIM_HU);
    huDetails best;
    best.Clear();
    const int fan = t.FindBestWin(0, id, &best, MJ_WIN_DISCARD);
    EXPECT_EQ(best.Word(4 + MY_HU_SEVEN_PAIRS), 16);
    EXPECT_EQ(best.Word(4 + MY_HU_MIXED), 3);
    EXPECT_EQ(t.m_nHuValues[0][MY_HU_SEVEN_PAIRS], 16);
    EXPECT_EQ(t.m_nQuadKinds, 0) << "used up";
    // 放冲 2, 无癞 2, seven pairs 8 doubled, halved by 乱一色.
    EXPECT_EQ(fan, 2 * 2 * 16 / 2);
    EXPECT_EQ(t.CountQuadKindsInHand(t.m_nKindCount[0], id, 0), 1);
}

TEST_F(MyWinTest, QuadKindsInHandSkipTheWildKindUnlessHard) {
    GiveKinds(0, {W, W, W, 1, 1, 1, 1});
    EXPECT_EQ(t.CountQuadKindsInHand(t.m_nKindCount[0], Tile(W, 3), 0), 1);
    EXPECT_EQ(t.m_nQuadKinds, 1);
    EXPECT_EQ(t.CountQuadKindsInHand(t.m_nKindCount[0], Tile(W, 3), 1), 2);
}

TEST_F(MyWinTest, FlowerHeld) {
    EXPECT_EQ(t.IsFlowerHeld(0), 0);
    GiveKinds(0, {33});
    EXPECT_EQ(t.IsFlowerHeld(0), 1) << "the pizi kind";
    NewWall();
    GiveKinds(0, {33});
    EXPECT_EQ(t.IsFlowerHeld(0), 0) << "no pizi before the round set-up";
    GiveKinds(0, {35});
    EXPECT_EQ(t.IsFlowerHeld(0), 1);
}

TEST_F(MyWinTest, SearchStopsAtTheStopScoreAndElseKeepsTheBest) {
    // One suit with a choice of readings.
    GiveKinds(0, {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5});
    int counts[MJ_KIND_SLOTS];
    std::copy(t.m_nKindCount[0], t.m_nKindCount[0] + MJ_KIND_SLOTS, counts);
    huDetails hu;
    hu.Clear();
    const int below = t.TestWinShapes(counts, Tile(5, 3), t.m_nWildTile, -1, MY_RULE_OPTIONS, t.m_dwScoreMask,
                                      &hu, MJ_WIN_DISCARD, 0);
    EXPECT_GT(below, 8) << "the best score, not the stop answer";
    for (int w = 4; w <= 22; ++w) EXPECT_EQ(hu.Word(w), 0) << "type words cleared in the best record";
    EXPECT_GT(hu.GetUnitsCount(), 0);
    t.m_nFlowerExp[0] = 14;  // every reading scores at least 2^14
    hu.Clear();
    EXPECT_EQ(t.TestWinShapes(counts, Tile(5, 3), t.m_nWildTile, -1, MY_RULE_OPTIONS, t.m_dwScoreMask, &hu,
                              MJ_WIN_DISCARD, 0),
              MJ_CLAIM_HU);
    // A hand with no reading, and one of the wrong size.
    const int none[MJ_KIND_SLOTS] = {0, 1, 0, 0, 1};
    hu.Clear();
    EXPECT_EQ(t.TestWinShapes(none, Tile(7), t.m_nWildTile, -1, MY_RULE_OPTIONS, t.m_dwScoreMask, &hu,
                              MJ_WIN_DISCARD, 0),
              0);
    // No win on a discard under MJ_RULE_NO_DISCARD_WIN, no robbing under MJ_RULE_NO_ROB_GANG_WIN.
    EXPECT_EQ(t.TestWinShapes(counts, Tile(5, 3), t.m_nWildTile, -1, MY_RULE_OPTIONS | MJ_RULE_NO_DISCARD_WIN,
                              t.m_dwScoreMask, &hu, MJ_WIN_DISCARD, 0),
              0);
    EXPECT_EQ(
        t.TestWinShapes(counts, Tile(5, 3), t.m_nWildTile, -1, MY_RULE_OPTIONS | MJ_RULE_NO_ROB_GANG_WIN,
                        t.m_dwScoreMask, &hu, MJ_WIN_ROB_GANG, 0),
        0);
}

TEST_F(MyWinTest, WildTilesAreFirstTriedAtTheirOwnFace) {
    // Three north winds are the wild kind; read at their own face they make
    // a triplet of north, as jokers a triplet of wild tiles: the same score,
    // and the first reading found is kept.
    GiveKinds(0, {1, 1, 1, 13, 13, 13, 24, 24, 24, W, W, W, 27});
    int counts[MJ_KIND_SLOTS];
    std::copy(t.m_nKindCount[0], t.m_nKindCount[0] + MJ_KIND_SLOTS, counts);
    huDetails hu;
    hu.Clear();
    ASSERT_GT(t.TestWinShapes(counts, Tile(27, 3), t.m_nWildTile, -1, MY_RULE_OPTIONS, t.m_dwScoreMask, &hu,
                              MJ_WIN_DISCARD, 0),
              0);
    bool ownFace = false, joker = false;
    for (int u = 1; u <= hu.GetUnitsCount(); ++u) {
        const HuUnit unit = MJ_GetHuUnit(&hu, u);
        ownFace = ownFace || (unit.nType == MJ_UNIT_TRIPLET && unit.aryIndexes[0] == W);
        joker = joker || unit.aryIndexes[0] < 0;
    }
    EXPECT_TRUE(ownFace);
    EXPECT_FALSE(joker);
}

TEST(MyJokerUnit, ValidAtOwnFace) {
    const struct {
        HuUnit unit;
        int valid;
    } cases[] = {
        {{MJ_UNIT_PAIR, {5, -5, 0, 0}, {0, 0}}, 1},          {{MJ_UNIT_PAIR, {5, -34, 0, 0}, {0, 0}}, 0},
        {{MJ_UNIT_TRIPLET, {7, 7, -7, 0}, {0, 0}}, 1},       {{MJ_UNIT_TRIPLET, {7, 7, -34, 0}, {0, 0}}, 0},
        {{MJ_UNIT_FOUR, {7, 7, 7, -7}, {0, 0}}, 1},          {{MJ_UNIT_FOUR, {7, 7, 7, -6}, {0, 0}}, 0},
        {{MJ_UNIT_RUN, {3, 4, -5, 0}, {0, 0}}, 1},           {{MJ_UNIT_RUN, {3, 4, -34, 0}, {0, 0}}, 0},
        {{MJ_UNIT_RUN, {-3, 4, 5, 0}, {0, 0}}, 1},           {{MJ_UNIT_RUN, {62, 63, 64, 0}, {0, 0}}, 0},
        {{MJ_UNIT_THIRTEEN_APART, {0, 0, 0, 0}, {0, 0}}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MJ_MyCanJokerReverseUnit(c.unit, -1, -1, MY_RULE_OPTIONS), c.valid)
            << c.unit.nType << " " << c.unit.aryIndexes[0] << " " << c.unit.aryIndexes[2];
}

TEST_F(MyWinTest, HardWinWhenTheJokersStandForThemselves) {
    // A triplet of one kind completed by a wild tile is hard only when the
    // wild tile could stand for that kind at its own face.
    GiveKinds(0, {1, 1, 1, 13, 13, 13, 24, 24, 24, 6, 6, 27, W});
    huDetails hu;
    hu.Clear();
    MJ_AddRawUnit(&hu, MJ_UNIT_TRIPLET, W, W, -W, 0);
    EXPECT_EQ(t.CheckHuKLMN(0, Tile(6, 3), &hu, MJ_WIN_DISCARD), MJ_ITEM_WILD_AT_OWN_FACE);
    EXPECT_TRUE(hu.GetHuBits() & MJ_ITEM_WILD_AT_OWN_FACE);
    hu.Clear();
    MJ_AddRawUnit(&hu, MJ_UNIT_TRIPLET, 6, 6, -W, 0);
    EXPECT_EQ(t.CheckHuKLMN(0, Tile(6, 3), &hu, MJ_WIN_DISCARD), 0);
    // Out-of-range unit counts are refused.
    hu.Clear();
    hu.SetUnitsCount(9);
    EXPECT_EQ(t.CheckHuKLMN(0, Tile(6, 3), &hu, MJ_WIN_DISCARD), 0);
    // Without wild tiles in play there is nothing to reverse.
    t.m_nWildTile = -1;
    hu.Clear();
    EXPECT_EQ(t.CheckHuKLMN(0, Tile(6, 3), &hu, MJ_WIN_DISCARD), 0);
}

TEST_F(MyWinTest, CountHandSuitsAndGangWeight) {
    huDetails hu;
    hu.Clear();
    MJ_AddRawUnit(&hu, MJ_UNIT_TRIPLET, 1, 1, 1, 0);
    MJ_AddRawUnit(&hu, MJ_UNIT_PAIR, 31, 31, 0, 0);
    MJ_AddRawUnit(&hu, MJ_UNIT_TRIPLET, W, W, W, 0);  // the wild kind counts for no class
    EXPECT_EQ(t.CountHandSuits(0, 0, &hu, 1), 1);
    AddMeld(t.m_arrPeng, 0, {Tile(14), Tile(14, 1), Tile(14, 2)}, 1);
    EXPECT_EQ(t.CountHandSuits(0, 0, &hu, 1), 2);
    hu.Clear();
    MJ_AddRawUnit(&hu, MJ_UNIT_ALL_HONORS, 0, 0, 0, 0);
    EXPECT_EQ(t.CountHandSuits(0, 0, &hu, 1), 0) << "a whole-hand shape";
    AddMeld(t.m_arrConcealedGang, 0, {Tile(2), Tile(2, 1), Tile(2, 2), Tile(2, 3)}, 0);
    AddMeld(t.m_arrExposedGang, 0, {Tile(3), Tile(3, 1), Tile(3, 2), Tile(3, 3)}, 2);
    EXPECT_EQ(t.GetGangWeight(0), 3);
    LeaveInWall(17);
    EXPECT_EQ(t.CountWallLeft(), 17);
}

}  // namespace
