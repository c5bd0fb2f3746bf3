// The variant's claims: priorities, the options a discard opens, claim
// validation, waiting claims, passes, chi around the pizi, and which seat
// wins when two could on one discard.
#include <gtest/gtest.h>

#include <vector>

#include "rules/tests/MyTableFixture.h"

namespace {

using mytest::MyWestTableTest;
using mytest::Tile;
using mytest::W;

// Most tests here deal chosen kinds to the seats, let seat 0 discard, and then read the claim
// state that Discard leaves in the table: options and answered flags per seat. Later steps feed
// flat int records built by Claim to the validators, the waiting checks and ExecWin. Turn order
// runs downwards, 0, 3, 2, 1, so seat 3 is next after seat 0 and seat 1 is last; most expected
// winners and priorities depend on this.
class MyClaimsTest : public MyWestTableTest {
protected:
    // The base set-up runs first so that the banker chosen here is the value the tests start with.
    void SetUp() override {
        MyWestTableTest::SetUp();
        t.m_nBanker = 0;
    }
    // A hand that wins with nothing (a short hand of 2-5-8 tiles would).
    void Junk(int seat) { GiveKinds(seat, {2, 5, 12, 15, 22, 25, 31, 32, 36, 37, 3, 16, 29}); }
    // Discards one tile and hands back Discard's result: 1 when the tile was accepted, 0 when it
    // was refused and the table left as it was. Tests that need a malformed list call Discard
    // directly.
    int DiscardOf(int seat, int id) {
        const int tiles[1] = {id};
        return t.Discard(seat, tiles, 1);
    }
};

// A claim's priority is a base for its strongest option minus the seat's distance from the
// discarder in turn order: 399 for hu, 299 for gang, 199 for peng, 99 for chi. Seat 1 is three
// steps after seat 0, so its hu is 399 - 3 = 396, and seat 2's peng is 199 - 2 = 197. Two values
// ignore distance: 200 for a peng by a seat holding two of the kind, and 400 for a hu under
// MJ_RULE_MULTI_WIN, which makes simultaneous winners equal.
TEST_F(MyClaimsTest, Priorities) {
    // The pair is what lifts seat 3's peng from the 198 its distance would give to the flat 200.
    GiveKinds(3, {7, 7});
    const struct {
        int seat, discarder, options;
        DWORD rule;
        int priority;
    } cases[] = {
        {3, 0, MJ_CLAIM_HU, MY_RULE_OPTIONS, 398},
        {2, 0, MJ_CLAIM_HU, MY_RULE_OPTIONS, 397},
        {1, 0, MJ_CLAIM_HU, MY_RULE_OPTIONS, 396},
        {1, 0, MJ_CLAIM_HU, MY_RULE_OPTIONS | MJ_RULE_MULTI_WIN, 400},
        {3, 0, MJ_CLAIM_GANG, MY_RULE_OPTIONS, 298},
        {1, 0, MJ_CLAIM_GANG | MJ_CLAIM_PENG, MY_RULE_OPTIONS, 296},
        {2, 0, MJ_CLAIM_PENG, MY_RULE_OPTIONS, 197},
        {3, 0, MJ_CLAIM_PENG, MY_RULE_OPTIONS, 200},  // holds two: flat
        {3, 0, MJ_CLAIM_CHI, MY_RULE_OPTIONS, 98},
        {3, 0, MJ_CLAIM_PENG_WILD, MY_RULE_OPTIONS, 0},
        {2, 0, 0, MY_RULE_OPTIONS, 0},
        {0, 0, MJ_CLAIM_HU, MY_RULE_OPTIONS, 399},
        {0, 1, MJ_CLAIM_HU | MJ_CLAIM_GANG, MY_RULE_OPTIONS, 398},
        {2, 1, MJ_CLAIM_HU, MY_RULE_OPTIONS, 396},
    };
    for (const auto& c : cases) {
        // ClaimPriority takes no rule argument, it reads the rules from the table, so they are set
        // before each call.
        t.m_dwRuleOptions = c.rule;
        EXPECT_EQ(t.ClaimPriority(c.seat, c.discarder, Tile(7, 3), c.options), c.priority)
            << c.seat << " from " << c.discarder << " options " << c.options;
    }
}

TEST_F(MyClaimsTest, OptionsADiscardOpens) {
    // Seat 3 is next after seat 0: it may chi; seat 1 holds the same tiles but may not.
    GiveKinds(3, {5, 6, 8, 31});
    GiveKinds(1, {5, 6, 21, 22});
    GiveKinds(2, {7, W, 12, 14});  // one of the kind and a wild tile
    // A nonzero chain makes the reset visible: this discard opens a chi, and the chain is expected
    // at 0 afterwards. When hu is the sole option opened, the chain is kept instead, see
    // GangChainSurvivesAHuOnlyDiscard.
    t.m_nGangChain = 3;
    ASSERT_EQ(DiscardOf(0, Tile(7, 3)), 0) << "seat 0 does not hold the tile";
    EXPECT_TRUE(t.m_arrDiscards[0].empty());
    Give(0, {Tile(7, 3)});
    // The list has to be refused as a whole. Seat 0 holds one seven, so taking the tile out twice
    // would drive its kind count below zero; the count of 1 and the TS_HAND state show that
    // nothing was removed.
    const int twice[2] = {Tile(7, 3), Tile(7, 3)};
    ASSERT_EQ(t.Discard(0, twice, 2), 0) << "a tile listed twice";
    EXPECT_EQ(t.m_nKindCount[0][7], 1);
    EXPECT_EQ(t.GetTileState(Tile(7, 3)), CMJTable::TS_HAND);
    ASSERT_EQ(DiscardOf(0, Tile(7, 3)), 1);
    EXPECT_EQ(t.m_dwClaimOptions[3], MJ_CLAIM_CHI);
    EXPECT_EQ(t.m_dwClaimOptions[1], 0u);
    EXPECT_EQ(t.m_dwClaimOptions[2], MJ_CLAIM_PENG_WILD);
    EXPECT_EQ(t.m_bAnswered[1], 1) << "nothing to claim counts as answered";
    EXPECT_EQ(t.m_bAnswered[0], 1);
    EXPECT_EQ(t.m_bAnswered[3], 0);
    EXPECT_EQ(t.m_nGangChain, 0);
    // An accepted discard updates three records together: the wall entry leaves TS_HAND for -1,
    // the kind count drops, and the tile is appended to the seat's discards.
    EXPECT_EQ(t.m_arrWall[static_cast<size_t>(Tile(7, 3))].nState, -1);
    EXPECT_EQ(t.m_nKindCount[0][7], 0);
    EXPECT_EQ(t.m_arrDiscards[0].back(), Tile(7, 3));
    // Seat 3 is flagged as sole claimant although seat 2 has MJ_CLAIM_PENG_WILD: that option has
    // priority 0 and does not compete.
    EXPECT_EQ(t.m_dwClaimFlags[3] & MJ_CLAIM_FLAG_ONLY, MJ_CLAIM_FLAG_ONLY);
    EXPECT_EQ(t.m_nFlowerExp[0], 0);
}

TEST_F(MyClaimsTest, FlowerDiscardsOpenNoClaim) {
    // These kinds count as flowers when discarded, and exp is what the discarder gains in
    // m_nFlowerExp: 2 for the wild kind, 1 for each of the others.
    const struct { int kind, exp; } cases[] = {{W, 2}, {35, 1}, {33, 1}};
    for (const auto& c : cases) {
        NewWestWall();
        // Seat 1 holds a pair of the kind, which for a plain tile would open a peng, so the empty
        // options below come from the kind and not from the hands.
        GiveKinds(1, {c.kind, c.kind});
        GiveKinds(0, {c.kind});
        // Seat 1's pair takes copies 0 and 1, which leaves copy 2 to seat 0; the assertion below
        // guards that assumption about the dealing order.
        const int id = Tile(c.kind, 2);
        ASSERT_EQ(t.GetTileOwner(id), 0);
        t.m_nGangChain = 1;
        ASSERT_EQ(DiscardOf(0, id), 1);
        EXPECT_EQ(t.m_nFlowerExp[0], c.exp) << c.kind;
        for (int s = 1; s < 4; ++s) EXPECT_EQ(t.m_dwClaimOptions[s], 0u) << c.kind;
    }
}

TEST_F(MyClaimsTest, EndOfTheWallLeavesOnlyHuThenNothing) {
    // Seat 3 can peng the seven and win with it (all triplets).
    for (int left : {5, 4, 3}) {
        NewWestWall();
        // The seven completes a fourth triplet with 27 as the pair, so one discard offers both
        // peng and hu and shows which of them the wall count removes.
        GiveKinds(3, {1, 1, 1, 13, 13, 13, 24, 24, 24, 7, 7, 27, 27});
        Give(0, {Tile(7, 3)});
        LeaveInWall(left);
        ASSERT_EQ(DiscardOf(0, Tile(7, 3)), 1);
        // Five tiles left keep both options, four drop the peng and keep the hu, three drop the hu
        // as well.
        const DWORD expected = left >= 5 ? MJ_CLAIM_PENG | MJ_CLAIM_HU : left == 4 ? MJ_CLAIM_HU : 0;
        EXPECT_EQ(t.m_dwClaimOptions[3], expected) << left << " left";
    }
}

TEST_F(MyClaimsTest, GangChainSurvivesAHuOnlyDiscard) {
    // With a single seven the discard completes the pair, not a triplet, and no neighbouring tiles
    // allow a chi. Hu is therefore the one option, which is the case in which the chain of 2 must
    // survive.
    GiveKinds(3, {1, 1, 1, 13, 13, 13, 24, 24, 24, 7, 27, 27, 27});
    Give(0, {Tile(7, 3)});
    t.m_nGangChain = 2;
    ASSERT_EQ(DiscardOf(0, Tile(7, 3)), 1);
    EXPECT_EQ(t.m_dwClaimOptions[3], MJ_CLAIM_HU);
    EXPECT_EQ(t.m_nGangChain, 2);
}

TEST_F(MyClaimsTest, AwaySeatsGetNothing) {
    // The pair would give seat 2 a peng if it were present. Being away, it must also count as
    // answered, or the table would wait for a seat that cannot reply.
    GiveKinds(2, {7, 7});
    t.m_dwSeatState[2] = SEAT_STATE_AWAY;
    Give(0, {Tile(7, 3)});
    ASSERT_EQ(DiscardOf(0, Tile(7, 3)), 1);
    EXPECT_EQ(t.m_dwClaimOptions[2], 0u);
    EXPECT_EQ(t.m_bAnswered[2], 1);
    EXPECT_EQ(t.IsOnlyClaimant(2, 0), 0);
}

TEST_F(MyClaimsTest, PengAgainstHuWaitsAndIsDroppedNearTheEnd) {
    // Seat 2 pengs, seat 1 (after seat 2 in turn) wins with the same tile.
    GiveKinds(2, {7, 7, 12, 12});
    GiveKinds(1, {1, 1, 1, 13, 13, 13, 24, 24, 24, 7, 27, 27, 27});
    Give(0, {Tile(7, 3)});
    // The claim checks depend on the table's status, so it is set by hand before the discard.
    t.m_dwStatus = STATUS_CLAIMS;
    ASSERT_EQ(DiscardOf(0, Tile(7, 3)), 1);
    ASSERT_EQ(t.m_dwClaimOptions[2] & MJ_CLAIM_PENG, MJ_CLAIM_PENG);
    ASSERT_EQ(t.m_dwClaimOptions[1] & MJ_CLAIM_HU, MJ_CLAIM_HU);
    const std::vector<int32_t> peng = Claim(2, 0, Tile(7, 3), Tile(7), Tile(7, 1));
    EXPECT_EQ(t.ValidatePeng(peng.data(), static_cast<int>(peng.size())), 1);
    // Waiting has a side effect: the peng is registered under its priority, 200 because seat 2
    // holds two sevens. The later PassClaim calls compare the open options with that entry.
    EXPECT_EQ(t.MustWaitForWin(peng.data(), static_cast<int>(peng.size())), 1);
    EXPECT_EQ(t.m_nClaimPriority[2], 200);
    EXPECT_EQ(t.ClaimWindowClosed(3), 0);
    // The hu claim outranks it: seat 1 still decides.
    EXPECT_EQ(t.PassClaim(3, 0), 0) << "seat 3 had answered already";
    // Seat 1 passes: nothing outranks the registered peng, the discard is decided.
    EXPECT_EQ(t.PassClaim(1, 0), 1);

    // Again, but the peng comes within 1 s of the window's end: no waiting.
    t.m_nClaimPriority[2] = 0;
    t.m_dwClaimOptions[1] = MJ_CLAIM_HU;
    t.m_bAnswered[1] = 0;
    // The step has to land inside the last second of the claim window; if the window is made
    // longer, this number must grow with it.
    clock->AdvanceMs(3000);
    EXPECT_EQ(t.MustWaitForWin(peng.data(), static_cast<int>(peng.size())), 0);
    EXPECT_EQ(t.m_nClaimPriority[2], 0);
}

TEST_F(MyClaimsTest, PengValidation) {
    GiveKinds(2, {7, 7, W, 12, 12});
    // Seat 3 takes the third seven and the third twelve, so Tile(7, 2) is a real tile of the right
    // kind in another hand. That makes the "tiles not held" case test ownership and not kind.
    GiveKinds(3, {7, 12});
    // Seat 2 also holds two twelves, so a peng on this tile fails for one reason: it is not the
    // latest discard.
    Discarded(0, Tile(12, 3));
    Give(0, {Tile(7, 3)});
    t.m_dwStatus = STATUS_CLAIMS;
    ASSERT_EQ(DiscardOf(0, Tile(7, 3)), 1);
    // Looks up whether the wild copy the table uses really went to seat 2; otherwise -1 stops the
    // test before the wild case is built with a tile seat 2 lacks.
    const int w = t.m_arrWall[static_cast<size_t>(Tile(W))].nOwner == 2 ? Tile(W) : -1;
    ASSERT_GE(w, 0);
    const struct {
        const char* name;
        std::vector<int32_t> rec;
        int valid;
    } cases[] = {
        {"two held", Claim(2, 0, Tile(7, 3), Tile(7), Tile(7, 1)), 1},
        {"one and a wild tile", Claim(2, 0, Tile(7, 3), Tile(7), w), 1},
        {"tiles not held", Claim(2, 0, Tile(7, 3), Tile(7), Tile(7, 2)), 0},
        {"the same tile twice", Claim(2, 0, Tile(7, 3), Tile(7), Tile(7)), 0},
        {"a tile of another kind", Claim(2, 0, Tile(7, 3), Tile(7), Tile(12)), 0},
        {"own discard", Claim(0, 0, Tile(7, 3), Tile(7), Tile(7, 1)), 0},
        {"not the discarder's tile", Claim(2, 1, Tile(7, 3), Tile(7), Tile(7, 1)), 0},
        {"seat out of range", Claim(7, 0, Tile(7, 3), Tile(7), Tile(7, 1)), 0},
        {"discarder out of range", Claim(2, -3, Tile(7, 3), Tile(7), Tile(7, 1)), 0},
        {"an older discard of the discarder", Claim(2, 0, Tile(12, 3), Tile(12), Tile(12, 1)), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(t.ValidatePeng(c.rec.data(), static_cast<int>(c.rec.size())), c.valid) << c.name;
    const std::vector<int32_t> ok = Claim(2, 0, Tile(7, 3), Tile(7), Tile(7, 1));
    EXPECT_EQ(t.ValidatePeng(ok.data(), 7), 0) << "a short record";
    // 396 is what a hu by seat 1 on seat 0's discard scores. It beats the peng's 200, so a record
    // that was valid a moment ago is refused.
    t.m_nClaimPriority[1] = 396;  // a registered hu
    EXPECT_EQ(t.ValidatePeng(ok.data(), static_cast<int>(ok.size())), 0);
    // Cleared again so that the settled status below is the sole cause of the refusal.
    // STATUS_CLAIMS stays set there, which shows that STATUS_SETTLED overrides it.
    t.m_nClaimPriority[1] = 0;
    t.m_dwStatus = STATUS_CLAIMS | STATUS_SETTLED;
    EXPECT_EQ(t.ValidatePeng(ok.data(), static_cast<int>(ok.size())), 0) << "the hand is over";
}

TEST_F(MyClaimsTest, ChiAroundThePizi) {
    // The pizi kind is 33 (west); make it a suit kind to test the runs: an
    // indicator at the four of characters makes 4 the pizi and 5 wild.
    Indicator(Tile(4, 3));
    // The chi column is the result expected from both functions, 4 for a possible run and 0 for
    // none. For {2, 5} and tile 3, the run 2-3-4 is barred by the pizi, so the wild 5 has to stand
    // for 1 and make 1-2-3. For {8, 5} and tile 9 it stands for 7.
    const struct {
        std::vector<int> hand;
        int tile;
        int chi;
    } cases[] = {
        {{2, 3}, 1, 4},    {{2, 3}, 4, 0},     // the pizi itself
        {{3, 4}, 2, 0},    {{6, 7}, 8, 4},     // runs through the pizi are none
        {{2, 5}, 3, 4},    {{7, 9}, 8, 4},     // a wild tile (5) stands for the third
        {{5}, 7, 0},       {{8, 5}, 9, 4},     // one wild alone is no run
        {{12, 13}, 11, 4}, {{31, 32}, 36, 0},  // honours without MJ_RULE_HONOR_RUNS
    };
    for (const auto& c : cases) {
        int counts[MJ_KIND_SLOTS] = {};
        std::vector<int> list;
        for (int k : c.hand) {
            counts[k] += 1;
            list.push_back(Tile(k, 1));
        }
        // A new wall per case keeps the hands from adding up in seat 3, and the indicator is set
        // again for that wall.
        NewWall();
        Indicator(Tile(4, 3));
        for (int k : c.hand) GiveKinds(3, {k});
        EXPECT_EQ(t.CanChi(3, Tile(c.tile, 2)), c.chi) << c.hand[0] << " for " << c.tile;
        // FindChiPairs works on a plain tile list with the wild tile passed in, while CanChi reads
        // seat 3's hand. Running both on the same case keeps the two from drifting apart.
        std::vector<int> out(list.size());
        EXPECT_EQ(t.FindChiPairs(list.data(), static_cast<int>(list.size()), Tile(c.tile, 2), t.m_nWildTile,
                                 -1, MY_RULE_OPTIONS, out.data()),
                  c.chi);
    }
    // On a table before its round set-up no kind is excluded.
    t.m_nPiziTile = -1;
    t.m_nWildTile = -1;
    GiveKinds(1, {3, 5});
    EXPECT_EQ(t.CanChi(1, Tile(4, 2)), MJ_CLAIM_CHI);
}

TEST_F(MyClaimsTest, ChiValidation) {
    GiveKinds(3, {5, 6, 12, 13});
    // Together with seat 3's 12 and 13 this tile makes a proper run 11-12-13, so the refusal
    // further down can come from its age alone.
    Discarded(0, Tile(11, 3));
    Give(0, {Tile(7, 3)});
    t.m_dwStatus = STATUS_CLAIMS;
    ASSERT_EQ(DiscardOf(0, Tile(7, 3)), 1);
    // ValidateChi accepts the active seat, so seat 3 has to be made active before the first check.
    t.m_nActiveSeat = 3;
    const std::vector<int32_t> ok = Claim(3, 0, Tile(7, 3), Tile(5), Tile(6));
    EXPECT_EQ(t.ValidateChi(ok.data(), static_cast<int>(ok.size())), 1);
    const std::vector<int32_t> wrong = Claim(3, 0, Tile(7, 3), Tile(5), Tile(12));
    EXPECT_EQ(t.ValidateChi(wrong.data(), static_cast<int>(wrong.size())), 0);
    const std::vector<int32_t> older = Claim(3, 0, Tile(11, 3), Tile(12), Tile(13));
    EXPECT_EQ(t.ValidateChi(older.data(), static_cast<int>(older.size())), 0)
        << "an older discard of the discarder";
    t.m_nActiveSeat = 1;
    EXPECT_EQ(t.ValidateChi(ok.data(), static_cast<int>(ok.size())), 0) << "only the active seat";
    // Seat 3 is active again, so the run of two wild discards by seat 0, the discarder, is all
    // that can refuse the record that passed above.
    t.m_nActiveSeat = 3;
    t.m_dwRuleOptions |= MJ_RULE_WILD_RUNS;
    t.m_nWildRunSeat = 0;
    t.m_nWildRunLength = 2;
    EXPECT_EQ(t.ValidateChi(ok.data(), static_cast<int>(ok.size())), 0)
        << "a run of wild discards blocks claims";
}

TEST_F(MyClaimsTest, ExposedAndAddedGangValidation) {
    GiveKinds(2, {7, 7, 7, 12, 12, 12});
    // Seat 2 holds three twelves too, so a gang on this tile would be complete and fails because a
    // later discard has replaced it.
    Discarded(0, Tile(12, 3));
    Give(0, {Tile(7, 3)});
    t.m_dwStatus = STATUS_CLAIMS;
    ASSERT_EQ(DiscardOf(0, Tile(7, 3)), 1);
    EXPECT_EQ(t.m_dwClaimOptions[2] & MJ_CLAIM_GANG, MJ_CLAIM_GANG);
    const std::vector<int32_t> gang = Claim(2, 0, Tile(7, 3), Tile(7), Tile(7, 1), Tile(7, 2));
    EXPECT_EQ(t.ValidateExposedGang(gang.data(), static_cast<int>(gang.size())), 1);
    const std::vector<int32_t> older = Claim(2, 0, Tile(12, 3), Tile(12), Tile(12, 1), Tile(12, 2));
    EXPECT_EQ(t.ValidateExposedGang(older.data(), static_cast<int>(older.size())), 0)
        << "an older discard of the discarder";
    EXPECT_EQ(t.MustWaitForRobbers(gang.data(), static_cast<int>(gang.size())), 0) << "nobody outranks it";
    // Seat 2's gang on seat 0's discard is worth 299 - 2 = 297, so any registered hu, here 397,
    // outranks it.
    t.m_nClaimPriority[1] = 397;
    EXPECT_EQ(t.ValidateExposedGang(gang.data(), static_cast<int>(gang.size())), 0);
    std::vector<int32_t> added = gang;
    added[4] = 2;
    EXPECT_EQ(t.ValidateAddedGang(added.data(), static_cast<int>(added.size())), 0) << "outranked";
}

// PassClaim returns 1 when the pass settles the discard and 0 when a stronger claim is still open
// or the seat had answered before. The options and flags are written directly, without a discard,
// so that each combination can be set up alone.
TEST_F(MyClaimsTest, PassClaimDecidesInHuGangPengChiOrder) {
    t.m_dwClaimOptions[1] = MJ_CLAIM_HU;
    t.m_dwClaimOptions[2] = MJ_CLAIM_PENG;
    t.m_dwClaimOptions[3] = MJ_CLAIM_CHI;
    t.m_bAnswered[0] = 1;
    EXPECT_EQ(t.PassClaim(3, 0), 0) << "seat 1's hu is open";
    EXPECT_EQ(t.m_dwClaimOptions[3], 0u);
    EXPECT_EQ(t.PassClaim(3, 0), 0) << "already answered";
    // Seat 1 keeps its MJ_CLAIM_HU option; the answered flag alone stops it from holding up the
    // others.
    t.m_bAnswered[1] = 1;  // seat 1 has registered
    EXPECT_EQ(t.PassClaim(2, 0), 1) << "the hu holder has answered: decided";
    t.m_dwClaimOptions[1] = 0;
    EXPECT_EQ(t.PassClaim(2, 0), 0);
    // Seat 3 passed earlier and would be ignored as already answered, so the flags are cleared and
    // the other three seats set again. Its pass is then the last answer awaited.
    for (int s = 0; s < 4; ++s) t.m_bAnswered[s] = 0;
    t.m_bAnswered[0] = t.m_bAnswered[1] = t.m_bAnswered[2] = 1;
    EXPECT_EQ(t.PassClaim(3, 0), 1) << "no options left and everybody answered";
}

TEST_F(MyClaimsTest, OnlyASeatTestWinAcceptsWinsOnADiscard) {
    // Seat 3 (next after seat 0) holds a plain hand: its best reading scores,
    // but it is no win here. Seat 2 holds all triplets and claims.
    GiveKinds(3, {1, 2, 3, 14, 15, 16, 27, 28, 29, 5, 5, 5, 8});
    GiveKinds(2, {11, 11, 11, 13, 13, 13, 24, 24, 24, 6, 6, 6, 8});
    // The remaining seat gets a full junk hand so that it cannot turn up as a further winner.
    Junk(1);
    Give(0, {Tile(8, 3)});
    t.m_dwStatus = STATUS_CLAIMS;
    ASSERT_EQ(DiscardOf(0, Tile(8, 3)), 1);
    EXPECT_EQ(t.m_dwClaimOptions[3] & MJ_CLAIM_HU, 0u);
    EXPECT_EQ(t.m_dwClaimOptions[2] & MJ_CLAIM_HU, MJ_CLAIM_HU);

    // The generic check would give the win to seat 3.
    huDetails saved[4];
    for (int s = 0; s < 4; ++s) saved[s] = t.m_HuDetails[s];
    CMyGameTable& self = t;
    // The qualified name bypasses the override and runs the base version, which picks seat 3 as
    // the nearer seat with a score. It also leaves a score in m_nWinScore[3], so the zero expected
    // after ExecWin shows that stale scores are cleared.
    EXPECT_EQ(self.CMJTable::CheckDiscardWins(2, 0, Tile(8, 3)), 1);
    EXPECT_GT(t.m_nWinScore[3], 0);
    EXPECT_EQ(t.m_nWinScore[2], 0);
    for (int s = 0; s < 4; ++s) t.m_HuDetails[s] = saved[s];

    std::vector<int32_t> win = Claim(2, 0, Tile(8, 3));
    win[CMJTable::CR_OWN] = MJ_WIN_DISCARD;
    EXPECT_EQ(t.ExecWin(win.data(), static_cast<int>(win.size())), 1);
    EXPECT_GT(t.m_nWinScore[2], 0);
    EXPECT_EQ(t.m_nWinScore[3], 0);
    EXPECT_EQ(t.m_nFirstWinner, 2);
    EXPECT_EQ(t.m_nWinFrom, 0);
    EXPECT_EQ(t.m_nWinnerCount, 1);
}

TEST_F(MyClaimsTest, OnlyASeatTestWinAcceptsRobsAGang) {
    // As on a discard: seat 3, first after the gang's seat, holds a plain
    // hand whose reading scores but is no win; seat 2 robs with all triplets.
    GiveKinds(3, {1, 2, 3, 14, 15, 16, 27, 28, 29, 5, 5, 5, 8});
    GiveKinds(2, {11, 11, 11, 13, 13, 13, 24, 24, 24, 6, 6, 6, 8});
    Junk(1);
    std::vector<int32_t> gang = Claim(0, 0, Tile(8, 3), Tile(8, 2), Tile(8, 1), -1);
    gang[CMJTable::CR_GANG_KIND] = CMJTable::GANG_ADDED;
    // The gang is marked as pending first, because the win claim that follows refers to it:
    // CR_ROBBED repeats the gang's kind and m_nWinFrom must name its seat.
    ASSERT_EQ(t.MarkPendingGang(gang.data(), static_cast<int>(gang.size())), 1);
    std::vector<int32_t> win = Claim(2, 0, Tile(8, 3));
    win[CMJTable::CR_OWN] = MJ_WIN_ROB_GANG;
    win[CMJTable::CR_ROBBED] = CMJTable::GANG_ADDED;
    EXPECT_EQ(t.ExecWin(win.data(), static_cast<int>(win.size())), 1);
    EXPECT_GT(t.m_nWinScore[2], 0);
    EXPECT_EQ(t.m_nWinScore[3], 0);
    EXPECT_EQ(t.m_nFirstWinner, 2);
    EXPECT_EQ(t.m_nWinFrom, 0);
    EXPECT_EQ(t.m_nWinnerCount, 1);
}

TEST_F(MyClaimsTest, TwoWinnersOnOneDiscardWithoutTheRuleKeepTheFirstInTurn) {
    GiveKinds(1, {1, 1, 1, 13, 13, 13, 24, 24, 24, 6, 6, 6, 8});
    GiveKinds(3, {11, 11, 11, 14, 14, 14, 21, 21, 21, 9, 9, 9, 8});
    Junk(2);
    Give(0, {Tile(8, 3)});
    t.m_dwStatus = STATUS_CLAIMS;
    ASSERT_EQ(DiscardOf(0, Tile(8, 3)), 1);
    // The claim comes from seat 1, yet seat 3 gets the score: ExecWin judges the seats itself and
    // keeps the nearest in turn, one step from seat 0 against three.
    std::vector<int32_t> win = Claim(1, 0, Tile(8, 3));
    win[CMJTable::CR_OWN] = MJ_WIN_DISCARD;
    EXPECT_EQ(t.ExecWin(win.data(), static_cast<int>(win.size())), 1);
    EXPECT_GT(t.m_nWinScore[3], 0) << "seat 3 is next after seat 0";
    EXPECT_EQ(t.m_nWinScore[1], 0);
    t.m_dwRuleOptions |= MJ_RULE_MULTI_WIN;
    // The same claim now yields both winners, and the return value is their number. m_nFirstWinner
    // is 1 here, although seat 3 is nearer in turn.
    EXPECT_EQ(t.ExecWin(win.data(), static_cast<int>(win.size())), 2);
    EXPECT_EQ(t.m_nFirstWinner, 1);
}

TEST_F(MyClaimsTest, RobbingAGang) {
    // Seat 2 waits on the eight; seat 0 adds a gang of eights.
    GiveKinds(2, {11, 11, 11, 13, 13, 13, 24, 24, 24, 6, 6, 6, 8});
    Junk(1);
    Junk(3);
    std::vector<int32_t> rec = Claim(0, 0, Tile(8, 3), Tile(8), Tile(8, 1), Tile(8, 2));
    rec[CMJTable::CR_GANG_KIND] = CMJTable::GANG_ADDED;
    // Eight entries are the least ListWinClaims accepts: four leading ones and one per seat, so
    // seat 2's slot is at 4 + 2 = 6.
    std::vector<int32_t> out(8, 0);
    EXPECT_EQ(t.ListWinClaims(rec.data(), static_cast<int>(rec.size()), out.data(), 8), 0)
        << "MJ_RULE_ROB_ADDED is off";
    EXPECT_EQ(t.MustWaitForGangRobbers(rec.data(), static_cast<int>(rec.size())), 0);
    t.m_dwRuleOptions |= MJ_RULE_ROB_ADDED;
    // Seat 2 is marked as answered beforehand to show that listing it as a possible robber reopens
    // its answer; the flag is expected back at 0.
    t.m_bAnswered[2] = 1;
    EXPECT_EQ(t.ListWinClaims(rec.data(), static_cast<int>(rec.size()), out.data(), 8), 1);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[2], Tile(8, 3));
    EXPECT_EQ(out[3], 2);
    EXPECT_EQ(out[4 + 2], 8);
    EXPECT_EQ(t.m_bAnswered[2], 0);
    // Starts the waiting time now, so the check below is not cut short by an old tick. The gang's
    // seat is then registered at 299, the gang base with distance 0.
    t.m_dwGangTick = GetTickCount();
    EXPECT_EQ(t.MustWaitForGangRobbers(rec.data(), static_cast<int>(rec.size())), 1);
    EXPECT_EQ(t.m_nClaimPriority[0], 299);
    // After a flower was laid aside an added gang cannot be robbed.
    t.m_bFlowerLaid = 1;
    EXPECT_EQ(t.ListWinClaims(rec.data(), static_cast<int>(rec.size()), out.data(), 8), 0);
    EXPECT_EQ(t.ListWinClaims(rec.data(), static_cast<int>(rec.size()), out.data(), 7), 0)
        << "no room for the seats";
}

TEST_F(MyClaimsTest, OtherWinsOnlyWithSeveralWinners) {
    t.m_dwClaimOptions[3] = MJ_CLAIM_HU;
    std::vector<int32_t> win = Claim(1, 0, Tile(8, 3));
    win[CMJTable::CR_OWN] = MJ_WIN_DISCARD;
    EXPECT_EQ(t.MustWaitForOtherWins(win.data(), static_cast<int>(win.size())), 0);
    t.m_dwRuleOptions |= MJ_RULE_MULTI_WIN;
    // A fresh discard tick keeps the claim window open, so seat 3's unanswered hu is worth waiting
    // for. The claimant is registered at the flat 400 used with several winners.
    t.m_dwDiscardTick = GetTickCount();
    EXPECT_EQ(t.MustWaitForOtherWins(win.data(), static_cast<int>(win.size())), 1);
    EXPECT_EQ(t.m_nClaimPriority[1], 400);
    win[CMJTable::CR_OWN] = MJ_WIN_SELF_DRAWN;
    EXPECT_EQ(t.MustWaitForOtherWins(win.data(), static_cast<int>(win.size())), 0) << "self-drawn";
}

// The three flower kinds are the ones that also score when discarded. CanFlower depends on the
// seat's hand as well as on the kind, hence the last check with a seat that was dealt nothing.
TEST_F(MyClaimsTest, FlowerClaims) {
    GiveKinds(1, {35, W, 33, 7});
    EXPECT_EQ(t.CanFlower(1, Tile(35)), MJ_CLAIM_FLOWER);
    EXPECT_EQ(t.CanFlower(1, Tile(W)), MJ_CLAIM_FLOWER);
    EXPECT_EQ(t.CanFlower(1, Tile(33)), MJ_CLAIM_FLOWER);
    EXPECT_EQ(t.CanFlower(1, Tile(7)), 0);
    EXPECT_EQ(t.CanFlower(2, Tile(35, 1)), 0) << "holds none";
}

}  // namespace
