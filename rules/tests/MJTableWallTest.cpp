/*
 * Checks how a Mahjong table lays out its wall, deals from it, draws at both ends and tracks which
 * seat holds which tile. Table tests that need exact numbers use an identity wall, where a tile's
 * id equals its index, so expected values can be worked out by hand. SetUpRound fixes banker and
 * dice and runs the table's own opening steps; tests then draw, or first edit records, cursor and
 * counters directly to reach an edge case. A second fixture adds a temporary folder with a real
 * test.ini to check when a prepared wall or value is read from it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/Paths.h"
#include "platform/base/Profile.h"
#include "rules/tests/MJTestTable.h"

using mjtest::CTestTable;
using mjtest::GiveKinds;
using mjtest::GiveTile;
using mjtest::IdentityWall;
using mjtest::RegistryConsistent;
using mjtest::Tile;

namespace {

// Since entry i holds id i, a draw expected at index 101 is also expected to return tile 101. A
// smaller n gives a list that is too short for the wall, which the file tests use as bad input.
std::vector<int> IdentityOrder(int n = 136) {
    std::vector<int> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = i;
    return v;
}

// Sets a round up as StartRound does after the dice: fixed wall, given banker.
void SetUpRound(CTestTable& t, int banker, int d1, int d2) {
    // Reset comes first so that the order, banker and dice set below are still in place when
    // ChooseBanker works out the wall start from them. Moving it down could wipe them.
    t.Reset(FALSE);
    t.m_order = IdentityOrder(t.m_nWallSize);
    t.m_nRoundNo = 2;  // later rounds keep the banker
    t.m_nBanker = banker;
    t.m_nDice[0] = d1;
    t.m_nDice[1] = d2;
    t.ChooseBanker();
    t.AfterChooseBanker();
}

// gtest builds a new fixture for each test, so both members exist before the body runs and are
// destroyed after it, the clock first. No state in them carries over from one test to the next.
class MJWallTest : public ::testing::Test {
protected:
    mjtest::DefaultRulesGuard rules;
    CScopedFakeClock clock;
};

// ---- deal ----

struct DealCase {
    // The last three numbers hang together: frontDrawn = seats x otherTiles + 1, the extra one
    // being the banker's. Four seats give 4 x 13 + 1 = 53, or 4 x 16 + 1 = 65 with long hands;
    // three seats give 40 and two give 27. A new row must keep to this.
    int seats;
    DWORD options;
    int banker;
    int dice1, dice2;
    int dealerTiles, otherTiles, frontDrawn;
};

TEST_F(MJWallTest, DealCountsAndDrawCursor) {
    const DealCase cases[] = {
        {4, 0, 0, 3, 4, 14, 13, 53},
        {4, 0, 3, 1, 1, 14, 13, 53},
        {4, MJ_RULE_LONG_HANDS, 1, 6, 6, 17, 16, 65},
        {3, 0, 2, 2, 5, 14, 13, 40},
        {2, 0, 1, 4, 4, 14, 13, 27},
    };
    for (const DealCase& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.seats << " seats, options " << c.options << ", banker " << c.banker);
        CTestTable t(c.options, c.seats);
        SetUpRound(t, c.banker, c.dice1, c.dice2);
        EXPECT_EQ(t.m_nDealStartSeat, c.banker);
        EXPECT_EQ(t.m_nOpeningSeat, c.banker);
        for (int s = 0; s < c.seats; ++s)
            EXPECT_EQ(t.CountSeatTiles(s), s == c.banker ? c.dealerTiles : c.otherTiles);
        EXPECT_EQ(t.m_nFrontDrawn, c.frontDrawn);
        // The wall is a ring of 136 records whatever the number of seats, so the cursor is reduced
        // modulo 136. Banker 0 with dice 3+4 starts at 48 and ends the deal at 48 + 53 = 101.
        EXPECT_EQ(t.m_nDrawCursor, (t.m_nWallStart + c.frontDrawn) % 136);
        EXPECT_TRUE(RegistryConsistent(t));

        // Blocks of four from the wall start, in turn order from the banker.
        const int w = t.m_nWallStart;
        int s = c.banker;
        // Only the first round of blocks is checked here, one block per seat. The seat advances
        // through NextSeat, so the check follows the table's own turn order and wraps past the
        // last seat.
        for (int block = 0; block < c.seats; ++block, s = t.NextSeat(s))
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(t.m_arrWall[static_cast<size_t>((w + 4 * block + i) % 136)].nOwner, s);
        // The single tiles at the end: two (or one) to the banker first.
        const int tail = w + c.frontDrawn - (c.options & MJ_RULE_LONG_HANDS ? 1 : c.seats + 1);
        // With 13-tile hands and four seats, three rounds of blocks use 4 x 3 x 4 = 48 tiles, and
        // 53 - 5 = 48 is the offset of the banker's first single. Long hands take a fourth round,
        // 64 tiles, so 65 - 1 = 64 is the banker's one extra tile.
        EXPECT_EQ(t.m_arrWall[static_cast<size_t>(tail % 136)].nOwner, c.banker);
        // The records after the deal are still in the wall.
        EXPECT_EQ(t.m_arrWall[static_cast<size_t>(t.m_nDrawCursor)].nState, 0);
        // Adding 135 steps one record back on the ring without a negative index when the cursor is
        // 0. Together with the line above it pins the cursor to the exact border between dealt and
        // undealt records.
        EXPECT_EQ(t.m_arrWall[static_cast<size_t>((t.m_nDrawCursor + 135) % 136)].nState, 1);
    }
}

// ---- wall start, far end, wild tile ----

struct StartCase {
    int banker, dice1, dice2;
    DWORD options;
    int start, farEnd;
};

// Worked for banker 0 and dice 3+4: S = 7, 7 mod 4 = 3, so (0 - 3 + 4) x 34 + 14 = 48, and the far
// end is 48 - 14 = 34. Banker 3 with 6+5 reaches 136 + 22 and wraps to 22. The row with options 0
// has no far end, and -1 is then expected for the wild tile as well.
TEST_F(MJWallTest, WallStartAndFarEndByDice) {
    // start = ((banker - S mod 4 + 4) x 34 + 2S) mod 136, far end = start - 2S.
    const StartCase cases[] = {
        {0, 3, 4, 1, 48, 34}, {3, 1, 1, 1, 38, 34}, {1, 6, 6, 1, 58, 34}, {2, 1, 2, 1, 108, 102},
        {0, 1, 1, 1, 72, 68}, {0, 3, 4, 0, 48, -1}, {3, 6, 5, 1, 22, 0},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "banker " << c.banker << " dice " << c.dice1 << "+" << c.dice2);
        CTestTable t(c.options);
        SetUpRound(t, c.banker, c.dice1, c.dice2);
        EXPECT_EQ(t.m_nWallStart, c.start);
        EXPECT_EQ(t.m_nFarEnd, c.farEnd);
        // On the identity wall the indicator is the far end's own index.
        EXPECT_EQ(t.m_nWildTile, c.farEnd);
    }
}

// Separates index from id, which the identity wall cannot do. Banker 3 with dice 1+1 puts the
// start at 38 and the far end at 34, where the swap has placed tile 35. The wild tile is the one
// after it, and NextTile(35) wraps to 0. ChooseBanker alone settles this, so nothing needs to be
// dealt.
TEST_F(MJWallTest, WildTileFollowsTheIndicator) {
    CTestTable t(MJ_RULE_WILD | MJ_RULE_WILD_NEXT);
    t.m_order = IdentityOrder();
    std::swap(t.m_order[34], t.m_order[35]);  // tile 35 (a nine) at the far end
    t.m_nRoundNo = 2;
    t.m_nBanker = 3;
    t.m_nDice[0] = t.m_nDice[1] = 1;
    t.ChooseBanker();
    EXPECT_EQ(t.m_nFarEnd, 34);
    EXPECT_EQ(t.m_nWildTile, 0);
}

// Below 108 the step wraps inside blocks of 36 ids: 35 to 0, 71 to 36, 107 to 72. From 108 up
// there are two separate cycles: 111 and 132 go back to 108, while 114 and 135 go back to 112.
TEST_F(MJWallTest, NextTile) {
    const int cases[][2] = {{8, 9},     {35, 0},    {71, 36},   {107, 72}, {111, 108}, {132, 108},
                            {114, 112}, {135, 112}, {112, 113}, {0, 1},    {34, 35}};
    CTestTable t(0);
    for (const auto& c : cases) EXPECT_EQ(t.NextTile(c[0]), c[1]) << c[0];
}

TEST_F(MJWallTest, RollDiceUsesTheSecondPairOnlyWithItsOption) {
    for (DWORD options : {0u, static_cast<DWORD>(MJ_RULE_SECOND_DICE)}) {
        CTestTable t(options);
        t.RollDice();
        for (int i = 0; i < 2; ++i) EXPECT_TRUE(t.m_nDice[i] >= 1 && t.m_nDice[i] <= 6);
        // The comparison with options != 0 works because the loop offers only 0 and the
        // second-dice option. Without the option dice 2 and 3 must read 0, so a leftover value
        // would fail here.
        for (int i = 2; i < 4; ++i) EXPECT_EQ(t.m_nDice[i] != 0, options != 0) << "die " << i;
    }
}

// ---- draws ----

TEST_F(MJWallTest, FrontDrawsTakeTheCursorAndSkipATakenRecord) {
    CTestTable t(MJ_RULE_WILD);
    SetUpRound(t, 0, 3, 4);  // start 48, cursor 101, far end 34
    ASSERT_EQ(t.m_nDrawCursor, 101);
    EXPECT_EQ(t.Draw(1), 101);
    EXPECT_EQ(t.GetTileOwner(101), 1);
    EXPECT_EQ(t.m_nDraws[1], 1);
    EXPECT_EQ(t.m_nFrontDrawn, 54);
    EXPECT_EQ(t.m_nDrawCursor, 102);

    // A record already taken (here burnt) is stepped over once.
    t.m_arrWall[102].nState = -1;
    // Record 102 is passed over and 103 is taken, which leaves the cursor on 104 for the next
    // case.
    EXPECT_EQ(t.Draw(2), 103);
    // Two taken records in a row end the draw.
    t.m_arrWall[104].nState = -1;
    t.m_arrWall[105].nState = -1;
    EXPECT_EQ(t.Draw(2), -1);
    // Seat 2 has its 13 dealt tiles plus tile 103; the failed draw added nothing.
    EXPECT_EQ(t.CountSeatTiles(2), 14);

    // BurnFrontTile answers the cursor after its step, not the burnt tile. The failed draw had
    // moved on from 104 to 105, so the burn deals with 105 and returns 106.
    EXPECT_EQ(t.BurnFrontTile(), 106);
    EXPECT_EQ(t.m_arrWall[105].nState, CMJTable::TS_DISCARDED);
    EXPECT_TRUE(RegistryConsistent(t));
}

TEST_F(MJWallTest, BurningNeverTakesATileSomeoneHolds) {
    CTestTable t(0);
    SetUpRound(t, 0, 3, 4);
    // The deal covered indices 48 to 100, so 60 belongs to some seat. This is a state that normal
    // play does not reach, since the cursor starts beyond the dealt tiles.
    t.m_nDrawCursor = 60;  // dealt: in a hand
    const int owner = t.GetTileOwner(60);
    EXPECT_EQ(t.BurnFrontTile(), 61);
    EXPECT_EQ(t.GetTileState(60), CMJTable::TS_HAND);
    EXPECT_EQ(t.GetTileOwner(60), owner);
    // The burn still counts as a front draw, 53 + 1, and moves the cursor, even though the tile
    // stays in its hand.
    EXPECT_EQ(t.m_nFrontDrawn, 54);
    EXPECT_TRUE(RegistryConsistent(t));
}

// The far end holds the indicator, which must stay in the wall. Draw still answers its index, 34,
// and raises the seat's draw count, but the cursor does not move on, so a second call gives the
// same result. A returned index therefore does not prove that the seat gained a tile.
TEST_F(MJWallTest, FrontDrawAtTheFarEndMovesNoTile) {
    CTestTable t(MJ_RULE_WILD);
    SetUpRound(t, 0, 3, 4);
    t.m_nDrawCursor = t.m_nFarEnd;
    const int before = t.CountSeatTiles(1);
    EXPECT_EQ(t.Draw(1), 34);
    EXPECT_EQ(t.Draw(1), 34);
    EXPECT_EQ(t.CountSeatTiles(1), before);
    EXPECT_EQ(t.m_nDraws[1], 2);
    EXPECT_EQ(t.GetTileState(34), CMJTable::TS_WALL);
}

TEST_F(MJWallTest, DrawsEndWhenTheWallIsExhausted) {
    CTestTable t(0);
    SetUpRound(t, 0, 3, 4);
    // Exhaustion depends on the two counters, not on the records, which are still in the wall
    // here: 53 front draws plus 83 far draws make 136. Taking one off gives 135 and the wall
    // counts as open again.
    t.m_nFarDrawn = 136 - t.m_nFrontDrawn;
    EXPECT_EQ(t.IsWallExhausted(), 1);
    EXPECT_EQ(t.Draw(0), -1);
    EXPECT_EQ(t.DrawFromFarEnd(0), -1);
    t.m_nFarDrawn -= 1;
    EXPECT_EQ(t.IsWallExhausted(), 0);
}

// Far-end draws begin two records before the wall start and go back pair by pair, taking the lower
// index of each pair first: 70, 71, then 68, 69, then 66, 67. With the indicator on 68, that pair
// yields only 69.
TEST_F(MJWallTest, FarEndDrawsWalkBackInPairsAroundTheIndicator) {
    CTestTable t(MJ_RULE_WILD);
    SetUpRound(t, 0, 1, 1);  // start 72, far end 68
    ASSERT_EQ(t.m_nWallStart, 72);
    ASSERT_EQ(t.m_nFarEnd, 68);
    // 70, 71, then 68 is the indicator: 69 instead, then 66, 67.
    const int expected[] = {70, 71, 69, 66, 67};
    for (int tile : expected) {
        EXPECT_EQ(t.DrawFromFarEnd(2), tile);
        EXPECT_EQ(t.GetTileOwner(tile), 2);
    }
    EXPECT_EQ(t.GetTileState(68), CMJTable::TS_WALL);
    EXPECT_TRUE(RegistryConsistent(t));
}

// If the record due is gone, the next index is tried, but only if it is still in the wall. A tile
// in another seat's hand must not be taken, so the draw answers -1 and both hands keep their size.
TEST_F(MJWallTest, FarEndDrawNeverTakesATileSomeoneHolds) {
    CTestTable t(0);
    SetUpRound(t, 0, 3, 4);  // start 48: the first far-end index is 46
    // 46 already out of the wall and 47 in seat 3's hand: no replacement.
    t.m_arrWall[46].nState = -1;
    GiveTile(t, 3, 47);
    const int before1 = t.CountSeatTiles(1), before3 = t.CountSeatTiles(3);
    EXPECT_EQ(t.DrawFromFarEnd(1), -1);
    EXPECT_EQ(t.GetTileOwner(47), 3);
    EXPECT_EQ(t.CountSeatTiles(1), before1);
    EXPECT_EQ(t.CountSeatTiles(3), before3);
    EXPECT_TRUE(RegistryConsistent(t));

    // When the next record is still in the wall it is taken instead.
    CTestTable u(0);
    SetUpRound(u, 0, 3, 4);
    u.m_arrWall[46].nState = -1;
    EXPECT_EQ(u.DrawFromFarEnd(1), 47);
    EXPECT_EQ(u.GetTileOwner(47), 1);
    EXPECT_TRUE(RegistryConsistent(u));
}

TEST_F(MJWallTest, ReplaceFlowerLaysTheFlowerAndDrawsFromTheFarEnd) {
    CTestTable t(0, 4, MJTableRules(), mjtest::RedDragonFlowerRules());
    SetUpRound(t, 0, 3, 4);
    const int red = Tile(35, 0);  // 112: beyond the deal (48-100)
    // The tile must still be in the wall to be handed over, which is why one outside the dealt
    // range is used. Seat 1 then holds one tile too many, and ReplaceFlower trades the flower for
    // tile 46, two before the start at 48.
    GiveTile(t, 1, red);
    EXPECT_EQ(t.FindFlowerInHand(1), red);
    EXPECT_EQ(t.ReplaceFlower(1, red), 46);
    EXPECT_EQ(t.GetTileState(red), CMJTable::TS_FLOWER);
    ASSERT_EQ(t.m_arrFlowers[1].size(), 1u);
    EXPECT_EQ(t.m_arrFlowers[1][0], red);
    EXPECT_EQ(t.m_nReplacementStreak, 1);
    // The replacement is not a flower itself, so the search ends here and the streak stays at 1.
    EXPECT_EQ(t.FindFlowerInHand(1), -1);
    EXPECT_TRUE(RegistryConsistent(t));
}

// ---- registry operations ----

TEST_F(MJWallTest, CountsAndHoldings) {
    CTestTable t(0);
    IdentityWall(t);
    GiveKinds(t, 1, {5, 5, 6});
    EXPECT_EQ(t.m_nKindCount[1][5], 2);
    // Removing a count that is not there answers 0 and stays at 0.
    EXPECT_EQ(t.UncountTile(2, Tile(5, 0)), 0);
    EXPECT_EQ(t.m_nKindCount[2][5], 0);
    EXPECT_EQ(t.GetTileState(999), CMJTable::TS_NOT_IN_WALL);
    EXPECT_EQ(t.GetTileOwner(999), -1);
    EXPECT_EQ(t.FindWallIndex(-1), -1);

    // MoveTileToSeat moves the record and one count.
    EXPECT_EQ(t.MoveTileToSeat(2, Tile(6, 0)), 1);
    EXPECT_EQ(t.m_nKindCount[1][6], 0);
    EXPECT_EQ(t.m_nKindCount[2][6], 1);
    // A move succeeds only for a tile in another seat's hand; a 0 leaves records and counts as
    // they were.
    EXPECT_EQ(t.MoveTileToSeat(2, Tile(6, 0)), 0);  // already there
    EXPECT_EQ(t.MoveTileToSeat(2, Tile(7, 0)), 0);  // in the wall
    EXPECT_TRUE(RegistryConsistent(t));

    struct HoldCase {
        std::vector<int> tiles;
        int expected;
    };
    const HoldCase holds[] = {
        {{Tile(5, 0), Tile(5, 1)}, 1}, {{Tile(5, 0), -1}, 1}, {{-1, -1}, 0},
        {{Tile(5, 0), Tile(5, 0)}, 0},  // one tile named twice
        {{Tile(5, 0), Tile(6, 0)}, 0},  // now seat 2's
        {{Tile(5, 0), Tile(7, 0)}, 0},  // in the wall
    };
    // Entries of -1 are skipped, but at least one real tile must remain, so a list of only -1
    // answers 0. Each id may serve once, and every real id must be in this seat's hand.
    for (const HoldCase& h : holds)
        EXPECT_EQ(t.HoldsAll(1, h.tiles.data(), static_cast<int>(h.tiles.size())), h.expected);
    std::vector<int> list64(64, -1);
    list64[10] = Tile(5, 1);
    EXPECT_EQ(t.HoldsAllListed(1, list64.data()), 1);
}

TEST_F(MJWallTest, TilesForKindsAndCollectByKind) {
    CTestTable t(0);
    IdentityWall(t);
    GiveKinds(t, 0, {3, 3, 3, 21, 31});
    int want[64] = {};
    want[3] = 2;
    want[31] = 1;
    want[9] = 1;  // not held: that kind stops, the others go on
    int out[64];
    // The result is ordered by kind and closed with -1: two of the three tiles of kind 3, then one
    // of kind 31. Kind 21 is held but not wanted, so it does not appear.
    EXPECT_EQ(t.TilesForKinds(want, out, 0), 3);
    EXPECT_EQ(out[0], Tile(3, 0));
    EXPECT_EQ(out[1], Tile(3, 1));
    EXPECT_EQ(out[2], Tile(31, 0));
    EXPECT_EQ(out[3], -1);
    EXPECT_EQ(t.GetTileState(Tile(3, 0)), CMJTable::TS_HAND);  // the picks were made on a copy

    const int list[] = {Tile(21, 0), -1, Tile(3, 1), Tile(31, 0), Tile(3, 2)};
    int wanted[64] = {};
    wanted[3] = 1;
    wanted[31] = 1;
    int got[5];
    // Here wanted works as a flag, not a quantity: wanted[3] is 1, yet both listed tiles of kind 3
    // are returned. The output is grouped by kind, so Tile(3, 2) comes before Tile(31, 0) although
    // it is later in the list.
    EXPECT_EQ(t.CollectByKind(wanted, list, 5, got), 3);
    EXPECT_EQ(got[0], Tile(3, 1));
    EXPECT_EQ(got[1], Tile(3, 2));
    EXPECT_EQ(got[2], Tile(31, 0));
    EXPECT_EQ(got[3], -1);

    int counts[64] = {};
    // The -1 in the list is not counted, so five entries give 4 tiles in three kinds: 3 twice, 21
    // and 31 once each.
    EXPECT_EQ(t.CountKinds(list, 5, counts), 4);
    EXPECT_EQ(counts[3], 2);
    EXPECT_EQ(t.CountNonZeroKinds(counts), 3);
    EXPECT_EQ(t.SumKinds(counts), 4);
    EXPECT_EQ(t.FirstNonZeroKind(counts), 3);
    EXPECT_EQ(t.CountNonZeroShort(counts), 1);  // kinds 0-9 only
    EXPECT_EQ(t.AnyTileOfKind(31), Tile(31, 0));
}

TEST_F(MJWallTest, CheckWallCountsEveryKindBelowTheBound) {
    MJTableRules r;
    r.nKindBound = 38;  // the 34 kinds of a 136-tile wall
    CTestTable t(0, 4, r);
    IdentityWall(t);
    EXPECT_EQ(t.CheckWall(), 1);
    t.m_arrWall[5] = t.m_arrWall[4];  // one kind five times, another three
    EXPECT_EQ(t.CheckWall(), 0);

    // With the bound of 49 kinds 38-48 must hold four tiles too.
    CTestTable u(0);
    IdentityWall(u);
    // The wall itself is sound; the check fails because no tile of kinds 38 to 48 exists in it.
    // The bound has to match the set of tiles in use.
    EXPECT_EQ(u.CheckWall(), 0);
}

// ---- the debug wall in test.ini ----

class MJTestWallFile : public MJWallTest {
protected:
    // The base fixture does its setup through its members, so its SetUp need not be called. The
    // test's name in the path keeps tests of this fixture out of each other's files, and a
    // test.ini left by an aborted run is deleted so that each test starts without one.
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("mj_testwall_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        std::filesystem::remove(dir / "test.ini");
        SetModuleFolderForTests(dir.string().c_str());
    }
    void TearDown() override {
        SetModuleFolderForTests(nullptr);
        std::filesystem::remove_all(dir);
    }
    // Opening the stream truncates the file, so each call replaces all earlier content. The stream
    // closes on return, so the text is on disk before a table reads it.
    void WriteIni(int made, const std::string& total) {
        std::ofstream f(dir / "test.ini");
        f << "[Card]\nMade=" << made << "\nTotal=" << total << "\n";
    }
    // A file that cannot be opened gives an empty string, not an error.
    std::string ReadIni() {
        std::ifstream f(dir / "test.ini");
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    std::filesystem::path dir;
};

// Each id is followed by a bar, the last one too: 0, 1, 2 become "0|1|2|". The accepted case below
// relies on this trailing bar being allowed.
std::string Join(const std::vector<int>& v) {
    std::string s;
    for (int x : v) s += std::to_string(x) + "|";
    return s;
}

// A list is taken only if Made is set and it names each of the 136 ids exactly once. Every case
// but the first breaks one of these conditions.
TEST_F(MJTestWallFile, OnlyAReorderingOfTheWallIsTaken) {
    std::vector<int> reversed = IdentityOrder();
    std::reverse(reversed.begin(), reversed.end());
    std::vector<int> twice = IdentityOrder();
    twice[1] = 0;  // tile 0 twice, tile 1 missing
    std::vector<int> outside = IdentityOrder();
    outside[7] = 140;
    std::vector<int> shorter = IdentityOrder(135);

    struct Case {
        const char* name;
        int made;
        std::string total;
        int accepted;
    };
    const Case cases[] = {
        {"reversed", 1, Join(reversed), 1},
        {"a tile twice", 1, Join(twice), 0},
        {"an id outside the wall", 1, Join(outside), 0},
        {"too few fields", 1, Join(shorter), 0},
        {"not made", 0, Join(reversed), 0},
        {"text", 1, "a|b|c", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteIni(c.made, c.total);
        CTestTable t(0);
        std::vector<int> order = IdentityOrder();
        EXPECT_EQ(t.LoadTestWall(order.data(), 136), c.accepted);
        // The caller's array starts as the identity, so a rejected file that had been copied in
        // part would show up here. Rejection must leave the array untouched.
        EXPECT_EQ(order, c.accepted ? reversed : IdentityOrder());
    }
}

TEST_F(MJTestWallFile, ShuffleUsesAnAcceptedTestWall) {
    std::vector<int> reversed = IdentityOrder();
    std::reverse(reversed.begin(), reversed.end());
    WriteIni(1, Join(reversed));
    CTestTable t(0);  // no fixed order: the table's own shuffle
    t.ShuffleWall();
    ASSERT_EQ(t.m_arrWall.size(), 136u);
    for (int i = 0; i < 136; ++i) ASSERT_EQ(t.m_arrWall[static_cast<size_t>(i)].nTile, 135 - i);

    // A broken file leaves the shuffle alone: still one record per tile.
    std::vector<int> twice = IdentityOrder();
    twice[1] = 0;
    WriteIni(1, Join(twice));
    CTestTable u(0);
    u.ShuffleWall();
    std::vector<int> ids;
    for (const MJWallRecord& r : u.m_arrWall) ids.push_back(r.nTile);
    std::sort(ids.begin(), ids.end());
    // Sorting removes the random order, so the comparison proves that no id is missing or doubled
    // without depending on the shuffle's outcome.
    EXPECT_EQ(ids, IdentityOrder());
}

TEST_F(MJTestWallFile, TheWallIsNeverWrittenToTheFile) {
    WriteIni(0, "");
    CTestTable t(0);
    t.ShuffleWall();
    std::vector<int> order = IdentityOrder();
    EXPECT_EQ(t.LoadTestWall(order.data(), 136), 0);
    char total[64] = {};
    const std::string file = (dir / "test.ini").string();
    GetPrivateProfileString("Card", "Total", "", total, sizeof total, file.c_str());
    EXPECT_STREQ(total, "");
    // A stored list of the whole wall would contain id 0 followed by a bar, so this searches the
    // entire file, whatever key the list might be under. The Made=0 line does not match, as no bar
    // follows it.
    EXPECT_EQ(ReadIni().find("0|"), std::string::npos);
}

TEST_F(MJTestWallFile, TestValuesAreWrittenUntilMadeThenRead) {
    CTestTable t(0);
    // There is no test.ini yet, so Made is not set: the value passed in is returned and also
    // stored under its key.
    EXPECT_EQ(t.LoadTestValue("Banker", 3), 3);
    const std::string file = (dir / "test.ini").string();
    // The default of -1 differs from 3, so a key that was never written would fail this check.
    EXPECT_EQ(GetPrivateProfileInt("Card", "Banker", -1, file.c_str()), 3u);
    WritePrivateProfileString("Card", "Made", "1", file.c_str());
    WritePrivateProfileString("Card", "Banker", "2", file.c_str());
    // With Made set to 1 the direction turns round: the stored 2 wins over the 0 passed in.
    EXPECT_EQ(t.LoadTestValue("Banker", 0), 2);
}

}  // namespace
