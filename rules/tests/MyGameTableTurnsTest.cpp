// The variant's time-outs on the fake clock, draws from both ends, the
// automatic discard, the melds with their exponents and the gang finder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Paths.h"
#include "rules/tests/MyTableFixture.h"

namespace {

using mytest::MyWestTableTest;
using mytest::Tile;
using mytest::W;

using MyTurnsTest = MyWestTableTest;

// The table's tick fields and status are written by hand and the fake clock is then moved, so each
// limit can be probed on the exact millisecond and one past it. Later steps reuse the options and
// ticks that earlier ones left behind, so their order matters.
TEST_F(MyTurnsTest, TimeOuts) {
    clock->SetTick(100000);
    t.m_dwTurnTick = t.m_dwStatusTick = t.m_dwDiscardTick = GetTickCount();
    t.m_nActiveSeat = 1;
    // Discard: more than 15 + 3 s.
    clock->AdvanceMs(18000);
    // The limit itself is still in time: 18000 ms elapsed answers 0 and 18001 answers 1.
    EXPECT_EQ(t.IsDiscardTimedOut(1), 0);
    clock->AdvanceMs(1);
    EXPECT_EQ(t.IsDiscardTimedOut(1), 1);

    // Claims: only for the active seat while claims are open; more than 4 + 2 s.
    clock->SetTick(200000);
    t.m_dwTurnTick = GetTickCount();
    t.m_dwStatus = STATUS_CLAIMS;
    // Seat 2's option is what makes seat 1 wait. Without it the claim counts as timed out at once,
    // as the last check of this group shows.
    t.m_dwClaimOptions[2] = MJ_CLAIM_PENG;
    DWORD elapsed = 0;
    EXPECT_EQ(t.IsClaimTimedOut(1, &elapsed), 0) << "another seat still has options";
    clock->AdvanceMs(6000);
    EXPECT_EQ(t.IsClaimTimedOut(1, &elapsed), 0);
    EXPECT_EQ(elapsed, 6000u);
    clock->AdvanceMs(1);
    EXPECT_EQ(t.IsClaimTimedOut(1, &elapsed), 1);
    EXPECT_EQ(t.IsClaimTimedOut(2, &elapsed), 0) << "not the active seat";
    t.m_dwClaimOptions[2] = 0;
    clock->SetTick(300000);
    // The turn tick is fresh, so no time has passed and the answer 1 can come only from the
    // cleared options.
    t.m_dwTurnTick = GetTickCount();
    EXPECT_EQ(t.IsClaimTimedOut(1, &elapsed), 1) << "nobody else can claim";

    // The claim window: within 3500 ms only seats other than the seat and
    // PrevSeat(seat) keep it open; registered claims keep it open to the end.
    t.m_dwDiscardTick = GetTickCount();
    // For seat 0 the option of seat 3 counts and holds the window open; for seat 2 the same option
    // is ignored, so its window is closed with no time elapsed.
    t.m_dwClaimOptions[3] = MJ_CLAIM_CHI;
    EXPECT_EQ(t.ClaimWindowClosed(0), 0);
    EXPECT_EQ(t.ClaimWindowClosed(2), 1) << "seat 3 is PrevSeat(2)";
    // This limit is inclusive, unlike the two above: at exactly 3500 ms the window is closed.
    clock->AdvanceMs(3500);
    EXPECT_EQ(t.ClaimWindowClosed(0), 1);
    t.m_nClaimPriority[1] = 200;
    EXPECT_EQ(t.ClaimWindowClosed(0), 0);
    // Time is up and the priority goes back to 0, the state that closed the window a moment ago,
    // so the 0 now expected is due to STATUS_SETTLED alone.
    t.m_dwStatus |= STATUS_SETTLED;
    t.m_nClaimPriority[1] = 0;
    EXPECT_EQ(t.ClaimWindowClosed(0), 0) << "the hand is over";

    // The turn: 16 s to discard, 5 s of claims while somebody has options.
    t.m_dwStatus = STATUS_TURN;
    // IsTurnTimedOut is measured from the status tick, and its limits are inclusive: 15999 ms is
    // still in time, 16000 is not.
    t.m_dwStatusTick = GetTickCount();
    clock->AdvanceMs(15999);
    EXPECT_FALSE(t.IsTurnTimedOut());
    clock->AdvanceMs(1);
    EXPECT_TRUE(t.IsTurnTimedOut());
    t.m_dwStatus = STATUS_CLAIMS;
    // Seat 3 still has the option set for the claim window above; that is why the fresh claims
    // phase waits at all.
    t.m_dwStatusTick = GetTickCount();
    EXPECT_FALSE(t.IsTurnTimedOut());
    clock->AdvanceMs(5000);
    EXPECT_TRUE(t.IsTurnTimedOut());
    t.m_dwStatusTick = GetTickCount();
    t.m_dwClaimOptions[3] = 0;
    EXPECT_TRUE(t.IsTurnTimedOut()) << "no options: nothing to wait for";
    // With neither phase bit set the turn counts as timed out, although the status tick was
    // renewed just before and the clock has not moved.
    t.m_dwStatus = 0;
    EXPECT_TRUE(t.IsTurnTimedOut());
}

TEST_F(MyTurnsTest, DrawsFromTheFrontClearTheGangChain) {
    // The three values agree: 40 + 53 tiles drawn from the front puts the cursor at 93.
    t.m_nWallStart = 40;
    t.m_nDrawCursor = 93;
    t.m_nFrontDrawn = 53;
    t.m_nGangChain = 2;
    t.m_nReplacementStreak = 1;
    t.m_arrWall[93].nState = CMJTable::TS_DISCARDED;  // burnt: the next place is taken
    EXPECT_EQ(t.Draw(1), 94);
    EXPECT_EQ(t.GetTileOwner(94), 1);
    EXPECT_EQ(t.GetTileState(94), CMJTable::TS_HAND);
    EXPECT_EQ(t.m_nKindCount[1][t.GetKind(94)], 1);
    // The cursor passes the burnt place as well as the drawn one, 93 to 95, while the front count
    // below rises by one, 53 to 54. After a skip, start plus count no longer gives the cursor.
    EXPECT_EQ(t.m_nDrawCursor, 95);
    EXPECT_EQ(t.m_nFrontDrawn, 54);
    EXPECT_EQ(t.m_nDraws[1], 1);
    // A front draw ends a run of gangs, so both the chain and the replacement streak fall to 0.
    EXPECT_EQ(t.m_nGangChain, 0);
    EXPECT_EQ(t.m_nReplacementStreak, 0);
    // Draw steps over one taken place, as above, but not over two in a row: with 95 and 96 gone it
    // gives up with -1.
    t.m_arrWall[95].nState = CMJTable::TS_HAND;
    t.m_arrWall[96].nState = CMJTable::TS_HAND;
    EXPECT_EQ(t.Draw(1), -1) << "two places taken";
    t.m_nFrontDrawn = 136;
    EXPECT_EQ(t.Draw(1), -1) << "the wall is exhausted";
    EXPECT_EQ(t.Draw(9), -1);
}

TEST_F(MyTurnsTest, FarEndDrawsKeepTheGangChain) {
    // Far-end draws go backwards from the wall start two places at a time, the lower place of each
    // pair first. From start 2 that is 0, 1 and then, wrapping round, 134, 135.
    t.m_nWallStart = 2;
    t.m_nFarEnd = 0;
    t.m_nGangChain = 1;
    const int expected[] = {0, 1, 134, 135};
    for (int id : expected) EXPECT_EQ(t.DrawFromFarEnd(3), id);
    EXPECT_EQ(t.m_nFarDrawn, 4);
    // Unlike a front draw, a far-end draw leaves the chain as it was.
    EXPECT_EQ(t.m_nGangChain, 1);
    EXPECT_EQ(t.m_nDraws[3], 4);
    EXPECT_EQ(t.m_nKindCount[3][t.GetKind(135)], 1);
    // A place already taken: the next one, wrapping from 135 to 0.
    NewWall();
    t.m_nWallStart = 2;
    // With three drawn the fourth place of the order 0, 1, 134, 135 is due.
    t.m_nFarDrawn = 3;  // next: 135
    t.m_arrWall[135].nState = CMJTable::TS_HAND;
    EXPECT_EQ(t.DrawFromFarEnd(0), 0);
    EXPECT_EQ(t.m_nFarDrawn, 4);
    // Both taken: nothing is drawn twice.
    t.m_nFarDrawn = 3;
    // Place 135 is still taken and 0 went to seat 0 in the draw before, so the place due and its
    // substitute are both gone. The refused draw must not raise the seat's draw count either.
    EXPECT_EQ(t.DrawFromFarEnd(0), -1);
    EXPECT_EQ(t.m_nDraws[0], 1);
}

TEST_F(MyTurnsTest, AutomaticDiscardAvoidsFlowers) {
    // The first three kinds are flowers under the west indicator. Of 17 and 3, the lower id is
    // chosen although it was given last, because wall positions follow tile ids.
    GiveKinds(2, {35, W, 33, 17, 3});
    std::vector<int32_t> rec(90, 0);
    // Word 3 of the record names the seat to discard for; the answer is written into the same
    // record.
    rec[3] = 2;
    ASSERT_EQ(t.MakeAutoDiscard(rec.data(), 90), 1);
    EXPECT_EQ(rec[26], Tile(3)) << "the first non-flower in wall order";
    EXPECT_EQ(rec[20], 1);
    EXPECT_EQ(rec[25], 1);
    // The record started as zeros, so these -1 values show that the unused tile places after the
    // single discard are filled in, up to the last word.
    for (int i = 27; i < 90; ++i) EXPECT_EQ(rec[static_cast<size_t>(i)], -1);
    NewWestWall();
    // The red dragon is given first, yet the wild tile is expected: the fallback too follows wall
    // order, not the order of dealing.
    GiveKinds(2, {35, W});
    ASSERT_EQ(t.MakeAutoDiscard(rec.data(), 90), 1);
    EXPECT_EQ(rec[26], Tile(W)) << "only flowers: the first held tile";
    // A record one word short of 90 is refused.
    EXPECT_EQ(t.MakeAutoDiscard(rec.data(), 89), 0);
}

TEST_F(MyTurnsTest, FlowersLaidAside) {
    // A wild tile laid aside raises the exponent by 2, the red dragon and the pizi by 1 each.
    const struct { int kind, exp; } cases[] = {{W, 2}, {35, 1}, {33, 1}};
    for (const auto& c : cases) {
        NewWestWall();
        GiveKinds(1, {c.kind, 5});
        // The flower's id travels in the place that Claim calls `from`; the tile argument is just
        // 0.
        std::vector<int32_t> rec = Claim(1, Tile(c.kind), 0);
        EXPECT_EQ(t.ExecFlower(rec.data(), static_cast<int>(rec.size())), 0);
        EXPECT_EQ(t.m_nFlowerExp[1], c.exp);
        EXPECT_EQ(t.m_bFlowerLaid, 1);
        EXPECT_EQ(t.m_nGangChain, 1);
        // A laid flower is entered in two lists, the seat's discards and its flowers, which must
        // stay in step.
        EXPECT_EQ(t.m_arrDiscards[1].back(), Tile(c.kind));
        EXPECT_EQ(t.m_arrFlowers[1].back(), Tile(c.kind));
        EXPECT_EQ(t.GetTileState(Tile(c.kind)), CMJTable::TS_FLOWER);
        EXPECT_EQ(t.m_nKindCount[1][c.kind], 0);
        EXPECT_EQ(t.m_nReplacementStreak, 1);
    }
}

TEST_F(MyTurnsTest, PengWithAWildTileRaisesTheExponent) {
    // GiveKinds takes the first free copies, so seat 2 gets copy 0 of kind 7 and copy 3 stays free
    // for seat 0 to discard.
    GiveKinds(2, {7, W, 12});
    Give(0, {Tile(7, 3)});
    const int tiles[1] = {Tile(7, 3)};
    t.m_dwStatus = STATUS_CLAIMS;
    ASSERT_EQ(t.Discard(0, tiles, 1), 1);
    // Set to 1 beforehand so that the reset done by ExecPeng can be seen.
    t.m_nGangChain = 1;
    const std::vector<int32_t> rec = Claim(2, 0, Tile(7, 3), Tile(7), Tile(W));
    ASSERT_EQ(t.ValidatePeng(rec.data(), static_cast<int>(rec.size())), 1);
    EXPECT_EQ(t.ExecPeng(rec.data(), static_cast<int>(rec.size())), 0);
    EXPECT_EQ(t.m_nWildMelded[2], 1);
    EXPECT_EQ(t.m_nFlowerExp[2], 2);
    EXPECT_EQ(t.m_nGangChain, 0);
    ASSERT_EQ(t.m_arrPeng[2].size(), 1u);
    // The claimed tile moves out of the discarder's list into the peng; it must not be left in
    // both.
    EXPECT_TRUE(t.m_arrDiscards[0].empty());
    // The tiles are listed in another order than in the claim, since HasPengOf compares them as a
    // set.
    const int pengTiles[3] = {Tile(W), Tile(7, 3), Tile(7)};
    EXPECT_EQ(t.HasPengOf(2, pengTiles, 3), 1);
}

TEST_F(MyTurnsTest, APengTakesOneAddedGang) {
    // A peng made with a wild tile leaves two tiles of its kind free; the
    // first makes the added gang, the second may not make another one.
    GiveKinds(2, {7, W, 7, 7, 12});
    Give(0, {Tile(7, 3)});
    const int tiles[1] = {Tile(7, 3)};
    t.m_dwStatus = STATUS_CLAIMS;
    ASSERT_EQ(t.Discard(0, tiles, 1), 1);
    const std::vector<int32_t> peng = Claim(2, 0, Tile(7, 3), Tile(7), Tile(W));
    ASSERT_EQ(t.ValidatePeng(peng.data(), static_cast<int>(peng.size())), 1);
    t.ExecPeng(peng.data(), static_cast<int>(peng.size()));
    // An added gang is claimed from the seat itself: the new tile comes first, then the three
    // tiles of the peng it extends.
    std::vector<int32_t> first = Claim(2, 2, Tile(7, 1), Tile(7), Tile(W), Tile(7, 3));
    // Claim has no argument for the kind of gang, so it is written into the record afterwards.
    first[CMJTable::CR_GANG_KIND] = CMJTable::GANG_ADDED;
    ASSERT_EQ(t.ValidateAddedGang(first.data(), static_cast<int>(first.size())), 1);
    t.ExecAddedGang(first.data(), static_cast<int>(first.size()));
    ASSERT_EQ(t.m_arrAddedGang[2].size(), 1u);
    // Both records offer the last free tile, copy 2. One names the old peng with its wild tile,
    // the other the three plain tiles now in the gang; neither may pass as a peng still open to
    // extension.
    const struct {
        const char* name;
        std::vector<int32_t> rec;
    } cases[] = {
        {"the peng's tiles again", Claim(2, 2, Tile(7, 2), Tile(7), Tile(W), Tile(7, 3))},
        {"the gang's own tiles", Claim(2, 2, Tile(7, 2), Tile(7), Tile(7, 3), Tile(7, 1))},
    };
    for (const auto& c : cases) {
        std::vector<int32_t> rec = c.rec;
        rec[CMJTable::CR_GANG_KIND] = CMJTable::GANG_ADDED;
        EXPECT_EQ(t.ValidateAddedGang(rec.data(), static_cast<int>(rec.size())), 0) << c.name;
        EXPECT_EQ(t.ValidateGangTiles(rec.data(), static_cast<int>(rec.size())), 0) << c.name;
    }
}

TEST_F(MyTurnsTest, ExposedGangRaisesTheChain) {
    GiveKinds(2, {7, 7, 7});
    Give(0, {Tile(7, 3)});
    const int tiles[1] = {Tile(7, 3)};
    t.m_dwStatus = STATUS_CLAIMS;
    ASSERT_EQ(t.Discard(0, tiles, 1), 1);
    const std::vector<int32_t> rec = Claim(2, 0, Tile(7, 3), Tile(7), Tile(7, 1), Tile(7, 2));
    EXPECT_EQ(t.ExecExposedGang(rec.data(), static_cast<int>(rec.size())), 0);
    // A gang raises the chain from 0 to 1, where a peng clears it.
    EXPECT_EQ(t.m_nGangChain, 1);
    EXPECT_EQ(t.m_arrExposedGang[2].size(), 1u);
}

TEST_F(MyTurnsTest, HasPengOf) {
    t.m_arrPeng[1].push_back(MJMeldRecord{{Tile(5), Tile(5, 1), Tile(5, 2), -1}, 0, {0, 0}});
    // The wild tile lies in the third place and a plain tile in the fourth, so finding the three
    // plain tiles means looking at all four places.
    t.m_arrAddedGang[1].push_back(MJMeldRecord{{Tile(8), Tile(8, 1), Tile(W), Tile(8, 2)}, 1, {0, 0}});
    const struct {
        std::vector<int> list;
        int has;
    } cases[] = {
        {{Tile(5, 2), Tile(5), Tile(5, 1)}, 1},
        {{Tile(5), Tile(5), Tile(5, 1)}, 0},  // a repeated tile
        {{Tile(5), Tile(5, 1), Tile(5, 3)}, 0},
        {{Tile(8), Tile(8, 1), Tile(8, 2)}, 1},  // the added gang, its wild tile in the fourth place
        {{Tile(8), Tile(8, 1), Tile(8, 3)}, 0},
        {{Tile(9), Tile(9, 1), Tile(9, 2)}, 0},
    };
    for (const auto& c : cases) {
        std::vector<int> copy = c.list;
        EXPECT_EQ(t.HasPengOf(1, copy.data(), 3), c.has) << c.list[0];
        EXPECT_EQ(copy, c.list) << "the caller's list is left as it was";
    }
    // A seat out of range gets 0, even for a list that seat 1 does hold.
    EXPECT_EQ(t.HasPengOf(5, cases[0].list.data(), 3), 0);
}

class MyGangFinderTest : public MyTurnsTest {
protected:
    std::string folder;
    void SetUp() override {
        // This override hides the base SetUp, which builds the west wall and indicator, so it has
        // to be called here.
        MyTurnsTest::SetUp();
        // The finder logs its four-tile gangs; keep the log out of the tree.
        char tmpl[] = "/tmp/mygangXXXXXX";
        // mkdtemp fills in the X's in place, hence the writable array; the string keeps a copy
        // after the array is gone.
        folder = mkdtemp(tmpl);
        SetModuleFolderForTests(folder.c_str());
    }
    void TearDown() override {
        // The folder override is lifted before the folder is deleted, so nothing is pointed at a
        // missing directory.
        SetModuleFolderForTests(nullptr);
        std::string cmd = "rm -rf " + folder;
        (void)system(cmd.c_str());
    }
};

TEST_F(MyGangFinderTest, FindAnyGang) {
    const int wild = t.m_nWildTile;  // a north wind
    const int none[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    const struct {
        const char* name;
        std::vector<int> l1, l2, l3, l4;
        // A tile id, or -1 for none; it rules out the tile's whole kind, not just that copy.
        int excluded;
        DWORD rule;
        int answer;
        // Only tiles of the hand, list 1, are reported. With three copies in list 4 and one in the
        // hand, the gang is found but the output is the single Tile(6).
        std::vector<int> out;
    } cases[] = {
        {"four in the hand",
         {Tile(6), Tile(6, 1), Tile(6, 2), Tile(6, 3), Tile(1)},
         {},
         {},
         {},
         -1,
         3,
         2,
         {Tile(6), Tile(6, 1), Tile(6, 2), Tile(6, 3)}},
        {"four in the hand, four in list 2",
         {Tile(6), Tile(6, 1), Tile(6, 2), Tile(6, 3)},
         {Tile(6), Tile(6, 1), Tile(6, 2), Tile(6, 3)},
         {},
         {},
         -1,
         3,
         0,
         {}},
        {"four red dragons", {Tile(35), Tile(35, 1), Tile(35, 2), Tile(35, 3)}, {}, {}, {}, -1, 3, 0, {}},
        {"four of the excluded kind",
         {Tile(6), Tile(6, 1), Tile(6, 2), Tile(6, 3)},
         {},
         {},
         {},
         Tile(6),
         3,
         0,
         {}},
        {"four wild tiles", {Tile(W), Tile(W, 1), Tile(W, 2), Tile(W, 3)}, {}, {}, {}, -1, 3, 0, {}},
        {"four wild tiles under MJ_RULE_WILD_OWN_FACE",
         {Tile(W), Tile(W, 1), Tile(W, 2), Tile(W, 3)},
         {},
         {},
         {},
         -1,
         3 | 8,
         2,
         {Tile(W), Tile(W, 1), Tile(W, 2), Tile(W, 3)}},
        {"two in list 2, one in list 3",
         {Tile(6), Tile(6, 1), Tile(6, 2), Tile(W)},
         {Tile(6), Tile(6, 1)},
         {Tile(6, 2)},
         {},
         -1,
         3,
         2,
         {Tile(6), Tile(6, 1), Tile(6, 2), Tile(W)}},
        {"three in list 4, one in list 3",
         {Tile(6)},
         {},
         {Tile(6)},
         {Tile(6, 1), Tile(6, 2), Tile(6, 3)},
         -1,
         3,
         2,
         {Tile(6)}},
        {"nothing", {Tile(6), Tile(6, 1), Tile(6, 2)}, {}, {}, {}, -1, 3, 0, {}},
    };
    for (const auto& c : cases) {
        // The lists have a fixed length of 8, with -1 in the empty places, to match the count
        // passed to the finder.
        auto pad = [&](std::vector<int> v) {
            v.resize(8, -1);
            return v;
        };
        const std::vector<int> l1 = pad(c.l1), l2 = pad(c.l2), l3 = pad(c.l3), l4 = pad(c.l4);
        // Filled with 99 so that a place the finder leaves unwritten fails the comparison; all
        // eight must be set, also when the answer is 0.
        std::vector<int> out(8, 99);
        EXPECT_EQ(MJ_MyFindAnyGang(l1.data(), l2.data(), l3.data(), l4.data(), 8, wild, -1, c.rule,
                                   out.data(), c.excluded),
                  c.answer)
            << c.name;
        EXPECT_EQ(out, pad(c.out)) << c.name;
    }
    int out[8];
    EXPECT_EQ(MJ_MyFindAnyGang(nullptr, none, none, none, 8, wild, -1, MY_RULE_OPTIONS, out, -1), 0);
}

// A self gang is three tiles of the indicator's kind (west here); three of
// any other kind are no gang, four of it are a concealed gang (never of red
// dragons or of the wild kind).
TEST_F(MyTurnsTest, SelfGang) {
    // Far more tiles than a real hand, so that one deal serves every case. Copy 3 of kind 33 is
    // the indicator and is not among them.
    GiveKinds(1, {33, 33, 33, 6, 6, 6, 2, 2, 2, 2, 35, 35, 35, 35, W, W, W, W, 7});
    t.m_nActiveSeat = 1;
    t.m_dwStatus = STATUS_TURN;
    t.m_nGangChain = 0;
    const struct {
        const char* name;
        std::vector<int32_t> rec;
        int valid;
    } cases[] = {
        {"three of the indicator's kind", Claim(1, 1, Tile(33, 2), Tile(33), Tile(33, 1)), 1},
        {"three of another kind", Claim(1, 1, Tile(6, 2), Tile(6), Tile(6, 1)), 0},
        {"three of a kind held four times", Claim(1, 1, Tile(2, 2), Tile(2), Tile(2, 1)), 1},
        {"four red dragons", Claim(1, 1, Tile(35, 2), Tile(35), Tile(35, 1)), 0},
        {"four of the wild kind", Claim(1, 1, Tile(W, 2), Tile(W), Tile(W, 1)), 0},
        {"the indicator itself", Claim(1, 1, Tile(33, 3), Tile(33), Tile(33, 1)), 0},
        {"mixed kinds", Claim(1, 1, Tile(7), Tile(33), Tile(33, 1)), 0},
        {"a tile twice", Claim(1, 1, Tile(33, 1), Tile(33), Tile(33, 1)), 0},
        {"from another seat", Claim(1, 2, Tile(33, 2), Tile(33), Tile(33, 1)), 0},
        {"not the active seat", Claim(2, 2, Tile(33, 2), Tile(33), Tile(33, 1)), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(t.ValidateSelfGang(c.rec.data(), static_cast<int>(c.rec.size())), c.valid) << c.name;
    t.m_dwStatus = STATUS_CLAIMS;
    EXPECT_EQ(t.ValidateSelfGang(cases[0].rec.data(), static_cast<int>(cases[0].rec.size())), 0)
        << "not the turn phase";
    // The turn phase is put back first, because the checks below expect its bit to survive the
    // gang.
    t.m_dwStatus = STATUS_TURN;
    EXPECT_EQ(t.ExecSelfGang(cases[0].rec.data(), static_cast<int>(cases[0].rec.size())), 0);
    ASSERT_EQ(t.m_arrConcealedGang[1].size(), 1u);
    const MJMeldRecord& m = t.m_arrConcealedGang[1][0];
    // The claim named copies 2, 0, 1; the meld stores them in ascending order.
    EXPECT_EQ(m.nTiles[0], Tile(33));
    EXPECT_EQ(m.nTiles[2], Tile(33, 2));
    // The -1 in the fourth place marks a gang of three tiles.
    EXPECT_EQ(m.nTiles[3], -1);
    // A gang made from the seat's own hand records that seat as the other one.
    EXPECT_EQ(m.nOtherSeat, 1);
    EXPECT_EQ(t.m_nKindCount[1][33], 0);
    EXPECT_EQ(t.GetTileState(Tile(33, 1)), CMJTable::TS_GANG);
    EXPECT_EQ(t.m_nGangChain, 1);
    EXPECT_EQ(t.m_nReplacementStreak, 1);
    // STATUS_AFTER_GANG is added to the turn bit and does not replace it.
    EXPECT_EQ(t.m_dwStatus & (STATUS_AFTER_GANG | STATUS_TURN), STATUS_AFTER_GANG | STATUS_TURN);
    EXPECT_EQ(t.GetGangWeight(1), 2);
}

TEST_F(MyTurnsTest, CopyHandNeedsACount) {
    const int hand[2] = {3, 4};
    int out[64];
    EXPECT_EQ(t.CopyHand(0, hand, 0, 0, out), 0);
    EXPECT_EQ(t.CopyHand(0, hand, 2, 0, out), 1);
    EXPECT_EQ(out[1], 4);
    // The copy is closed by a -1 after the last tile: two tiles fill places 0 and 1, and the mark
    // is at 2.
    EXPECT_EQ(out[2], -1);
}

}  // namespace
