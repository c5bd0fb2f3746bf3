/*
 * Tests what happens between two draws: which claims a discard opens, whether a claim record is
 * valid, how long others must be waited for, and what carrying it out does to tiles, melds and
 * status bits. Most of the claim tests start from Position, which deals fixed hands and makes one
 * or two discards, then picks the claim or the turn phase. Validate calls answer 1 or 0 and change
 * nothing, while Exec calls move the tiles, so a test validates first. All time limits run on the
 * fake clock, which must be set before the discard that starts them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/base/Clock.h"
#include "rules/tests/MJTestTable.h"

using mjtest::Claim;
using mjtest::ClaimRecord;
using mjtest::CTestTable;
using mjtest::GiveKinds;
using mjtest::GiveTile;
using mjtest::IdentityWall;
using mjtest::LayPeng;
using mjtest::RegistryConsistent;
using mjtest::Tile;
using mjtest::WinClaim;

namespace {

// The clock is built before any table of a test body, so every tick a table stores comes from the
// fake clock.
class MJTurnTest : public ::testing::Test {
protected:
    mjtest::DefaultRulesGuard rules;
    CScopedFakeClock clock;
};

// A table after seat 0 has discarded an east wind and then a 7 of characters:
//   seat 1 holds three 7s, four 9s of bamboo, a red dragon, the fourth 5 of
//          dots beside its peng of 5 dots, and a peng of 6 dots;
//   seat 2 holds three east winds, a 6 and an 8 of characters and a 1;
//   seat 3 holds 6 8 | 1-2-3 4-5-6 1-2-3 of dots | 7 7 of dots: it wins on a 7.
struct Position {
    // With discards == 1 the east wind remains the latest discard and its claims can be inspected.
    // With 2 the 7 is the latest, and the east wind serves as an older discard that can no longer
    // be claimed.
    explicit Position(DWORD options = 0, int discards = 2)
        : t(options, 4, MJTableRules(), mjtest::RedDragonFlowerRules()) {
        IdentityWall(t);
        GiveTile(t, 0, E0);
        GiveTile(t, 0, C7[0]);
        GiveKinds(t, 0, {33, 33, 34, 34});
        // Copy 0 of the 7 goes to seat 0 to be discarded, and copies 1 to 3 to seat 1, which can
        // therefore both peng and gang it.
        for (int i = 1; i < 4; ++i) GiveTile(t, 1, C7[i]);
        GiveKinds(t, 1, {19, 19, 19, 19, 35});
        // The fourth 5 of dots is given to the hand separately, because an added gang needs three
        // tiles in a peng and the last one in the hand.
        LayPeng(t, 1, Tile(25, 0), Tile(25, 1), Tile(25, 2), 2);
        GiveTile(t, 1, Tile(25, 3));
        LayPeng(t, 1, Tile(26, 0), Tile(26, 1), Tile(26, 2), 2);
        GiveTile(t, 2, Tile(31, 1));
        GiveTile(t, 2, Tile(31, 2));
        GiveTile(t, 2, Tile(31, 3));
        GiveTile(t, 2, Tile(6, 1));
        GiveTile(t, 2, Tile(8, 1));
        GiveTile(t, 2, Tile(1, 1));
        GiveKinds(t, 3, {6, 8, 11, 12, 13, 14, 15, 16, 21, 22, 23, 27, 27});
        t.SetActiveSeat(0);
        t.EnterTurnPhase();
        const int e[1] = {E0}, c[1] = {C7[0]};
        t.Discard(0, e, 1);
        if (discards == 1) return;
        t.ClearClaims();  // as the next draw would
        t.Discard(0, c, 1);
    }
    // Seat 3 is the default because it follows seat 0, the discarder, and a chi is valid just for
    // the next seat when it is also the active one.
    void ClaimPhase(int active = 3) {
        t.EnterClaimPhase();
        t.SetActiveSeat(active);
    }
    // Seat 1 is the default since it holds the tiles for the concealed gang, the added gang and
    // the flower.
    void TurnPhase(int active = 1) {
        t.SetActiveSeat(active);
        t.EnterTurnPhase();
    }
    // Default member initializers run before the constructor body, so these ids are ready when the
    // hands are dealt.
    const int E0 = Tile(31, 0);
    const int C7[4] = {Tile(7, 0), Tile(7, 1), Tile(7, 2), Tile(7, 3)};
    CTestTable t;
};

enum Op { PENG, CHI, EXPOSED, CONCEALED, ADDED, FLOWER, WIN, GANG_TILES };
// SETTLED is the claim phase with the settled bit added, not a phase of its own.
enum Phase { CLAIM, TURN, SETTLED };

// One row of the matrix: the validator to call, the phase and active seat to set up, the claim,
// and the expected answer.
struct ValidationCase {
    const char* name;
    Op op;
    Phase phase;
    int active;
    ClaimRecord record;
    int expected;
};

// Maps the table's Op to a validator so that all claim kinds can share one loop. The record's real
// length is passed, as the validators check it.
int Validate(CMJTable& t, Op op, const ClaimRecord& r) {
    const int n = static_cast<int>(r.size());
    switch (op) {
        case PENG:
            return t.ValidatePeng(r.data(), n);
        case CHI:
            return t.ValidateChi(r.data(), n);
        case EXPOSED:
            return t.ValidateExposedGang(r.data(), n);
        case CONCEALED:
            return t.ValidateConcealedGang(r.data(), n);
        case ADDED:
            return t.ValidateAddedGang(r.data(), n);
        case FLOWER:
            return t.ValidateFlower(r.data(), n);
        case WIN:
            return t.ValidateWinClaim(r.data(), n);
        case GANG_TILES:
            return t.ValidateGangTiles(r.data(), n);
    }
    // Reached just for a value outside the enum. It equals neither 0 nor 1, so such a row fails.
    return -1;
}

TEST_F(MJTurnTest, ClaimValidationMatrix) {
    // c70 is the latest discard, and the other three 7s are in seat 1's hand.
    const int c70 = Tile(7, 0), c71 = Tile(7, 1), c72 = Tile(7, 2), c73 = Tile(7, 3);
    // The east wind was discarded before the 7. Seat 2 has the tiles to claim it, so a refusal is
    // due to its age.
    const int e0 = Tile(31, 0), e1 = Tile(31, 1), e2 = Tile(31, 2);
    // Seat 1 holds all four in its hand, which makes them good for a concealed gang but not for an
    // added one, as no peng of them lies on the table.
    const int b9[4] = {Tile(19, 0), Tile(19, 1), Tile(19, 2), Tile(19, 3)};
    // The first three are seat 1's peng, and d5[3] is in its hand. The peng of 6 dots below is
    // there to be named wrongly.
    const int d5[4] = {Tile(25, 0), Tile(25, 1), Tile(25, 2), Tile(25, 3)};
    const int d6[3] = {Tile(26, 0), Tile(26, 1), Tile(26, 2)};
    const int red = Tile(35, 0);
    // A claim names the claiming seat, the seat the tile comes from, the tile, then the claimant's
    // own tiles and the gang kind. Many refused rows change one thing in an accepted row, so that
    // one rule decides. Seat 2 holds a 6 and an 8 and is made active, yet its chi on seat 0's 7 is
    // refused, because seat 3 is next.
    const ValidationCase cases[] = {
        {"peng", PENG, CLAIM, 3, Claim(1, 0, c70, c71, c72), 1},
        {"peng when settled", PENG, SETTLED, 3, Claim(1, 0, c70, c71, c72), 0},
        {"peng in the turn phase", PENG, TURN, 3, Claim(1, 0, c70, c71, c72), 0},
        {"peng naming the wrong discarder", PENG, CLAIM, 3, Claim(1, 2, c70, c71, c72), 0},
        {"peng by the discarder", PENG, CLAIM, 3, Claim(0, 0, c70, c71, c72), 0},
        {"peng with another seat's tiles", PENG, CLAIM, 3, Claim(2, 0, c70, c71, c72), 0},
        {"peng with tiles of another kind", PENG, CLAIM, 3, Claim(3, 0, c70, Tile(6, 0), Tile(8, 0)), 0},
        {"peng naming one tile twice", PENG, CLAIM, 3, Claim(1, 0, c70, c71, c71), 0},
        {"peng on an older discard", PENG, CLAIM, 3, Claim(2, 0, e0, e1, e2), 0},
        {"peng on a tile in a hand", PENG, CLAIM, 3, Claim(1, 3, Tile(27, 0), c71, c72), 0},
        {"chi", CHI, CLAIM, 3, Claim(3, 0, c70, Tile(6, 0), Tile(8, 0)), 1},
        {"chi by a seat that is not next", CHI, CLAIM, 2, Claim(2, 0, c70, Tile(6, 1), Tile(8, 1)), 0},
        {"chi by a seat that is not active", CHI, CLAIM, 1, Claim(3, 0, c70, Tile(6, 0), Tile(8, 0)), 0},
        {"chi without a run", CHI, CLAIM, 3, Claim(3, 0, c70, Tile(6, 0), Tile(11, 0)), 0},
        {"chi in the turn phase", CHI, TURN, 3, Claim(3, 0, c70, Tile(6, 0), Tile(8, 0)), 0},
        {"exposed gang", EXPOSED, CLAIM, 3, Claim(1, 0, c70, c71, c72, c73, CMJTable::GANG_EXPOSED), 1},
        {"exposed gang with two own tiles", EXPOSED, CLAIM, 3,
         Claim(1, 0, c70, c71, c72, -1, CMJTable::GANG_EXPOSED), 0},
        {"exposed gang in the turn phase", EXPOSED, TURN, 1,
         Claim(1, 0, c70, c71, c72, c73, CMJTable::GANG_EXPOSED), 0},
        {"concealed gang", CONCEALED, TURN, 1, Claim(1, 1, b9[3], b9[0], b9[1], b9[2]), 1},
        {"concealed gang naming a tile twice", CONCEALED, TURN, 1, Claim(1, 1, b9[2], b9[0], b9[1], b9[2]),
         0},
        {"concealed gang from another seat", CONCEALED, TURN, 1, Claim(1, 0, b9[3], b9[0], b9[1], b9[2]), 0},
        {"concealed gang out of turn", CONCEALED, TURN, 3, Claim(1, 1, b9[3], b9[0], b9[1], b9[2]), 0},
        {"concealed gang in the claim phase", CONCEALED, CLAIM, 1, Claim(1, 1, b9[3], b9[0], b9[1], b9[2]),
         0},
        {"added gang", ADDED, TURN, 1, Claim(1, 1, d5[3], d5[0], d5[1], d5[2], CMJTable::GANG_ADDED), 1},
        {"added gang on another peng", ADDED, TURN, 1,
         Claim(1, 1, d5[3], d6[0], d6[1], d6[2], CMJTable::GANG_ADDED), 0},
        {"added gang without a peng", ADDED, TURN, 1,
         Claim(1, 1, b9[3], b9[0], b9[1], b9[2], CMJTable::GANG_ADDED), 0},
        {"added gang out of turn", ADDED, TURN, 2,
         Claim(1, 1, d5[3], d5[0], d5[1], d5[2], CMJTable::GANG_ADDED), 0},
        {"flower", FLOWER, TURN, 1, Claim(1, red, -1), 1},
        {"flower that is no flower", FLOWER, TURN, 1, Claim(1, b9[0], -1), 0},
        {"flower not held", FLOWER, TURN, 1, Claim(1, Tile(35, 1), -1), 0},
        {"flower out of turn", FLOWER, TURN, 3, Claim(1, red, -1), 0},
        {"win on the discard", WIN, CLAIM, 3, WinClaim(3, 0, c70, MJ_WIN_DISCARD), 1},
        {"win on the discard by a seat that does not win", WIN, CLAIM, 3, WinClaim(2, 0, c70, MJ_WIN_DISCARD),
         0},
        {"win on the discard by the discarder", WIN, CLAIM, 3, WinClaim(0, 0, c70, MJ_WIN_DISCARD), 0},
        {"win on the discard in the turn phase", WIN, TURN, 3, WinClaim(3, 0, c70, MJ_WIN_DISCARD), 0},
        {"win without a way", WIN, CLAIM, 3, WinClaim(3, 0, c70, 0), 0},
        {"gang tiles of an exposed gang", GANG_TILES, CLAIM, 3,
         Claim(1, 0, c70, c71, c72, c73, CMJTable::GANG_EXPOSED), 1},
        {"gang tiles on an older discard", GANG_TILES, CLAIM, 3,
         Claim(2, 0, e0, e1, e2, Tile(31, 3), CMJTable::GANG_EXPOSED), 0},
        {"gang tiles of an added gang", GANG_TILES, TURN, 1,
         Claim(1, 1, d5[3], d5[0], d5[1], d5[2], CMJTable::GANG_ADDED), 1},
        {"gang tiles of no gang kind", GANG_TILES, CLAIM, 3, Claim(1, 0, c70, c71, c72, c73, 3), 0},
    };
    for (const ValidationCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new position, so no row depends on the ones before it.
        Position p;
        if (c.phase == TURN)
            p.TurnPhase(c.active);
        else
            p.ClaimPhase(c.active);
        // The same peng is accepted without this bit, so the refusal comes from the round being
        // settled.
        if (c.phase == SETTLED) p.t.m_dwStatus |= STATUS_SETTLED;
        // Kept to prove that neither an accepted nor a refused validation touches the status or
        // the turn.
        const std::vector<int32_t> before = {static_cast<int32_t>(p.t.m_dwStatus), p.t.m_nActiveSeat};
        EXPECT_EQ(Validate(p.t, c.op, c.record), c.expected);
        // A validation changes nothing.
        EXPECT_EQ(before, (std::vector<int32_t>{static_cast<int32_t>(p.t.m_dwStatus), p.t.m_nActiveSeat}));
        EXPECT_TRUE(RegistryConsistent(p.t));
    }
    // A record too short to hold the claim is refused, never read past.
    Position p;
    p.ClaimPhase();
    const ClaimRecord r = Claim(1, 0, c70, c71, c72);
    // One word less than a claim needs, then a null pointer with a full length: both must give 0.
    EXPECT_EQ(p.t.ValidatePeng(r.data(), CMJTable::CR_WORDS - 1), 0);
    EXPECT_EQ(p.t.ValidatePeng(nullptr, CMJTable::CR_WORDS), 0);
}

// Both arrays are indexed by seat. The first holds the claims open to the seat, the second the
// flag given to a seat that is alone in having any.
struct OptionsCase {
    const char* name;
    DWORD options;
    bool plainDiscard;  // seat 0's second discard (the 7) rather than its first (the east wind)
    DWORD expected[4];
    DWORD onlyClaimantFlags[4];
};

// On the 7, seat 1 has three more and may peng or gang, while seat 3 may chi or win. Rule options
// take away chi or the win but leave the rest. On the east wind seat 2 is the sole claimant, so it
// gets MJ_CLAIM_FLAG_ONLY as well.
TEST_F(MJTurnTest, ClaimOptionsOfADiscard) {
    const OptionsCase cases[] = {
        // Seat 2 holds 6 and 8 as seat 3 does, but only seat 3 is next after seat 0.
        {"the 7", 0, true, {0, MJ_CLAIM_PENG | MJ_CLAIM_GANG, 0, MJ_CLAIM_CHI | MJ_CLAIM_HU}, {0, 0, 0, 0}},
        {"the 7 without chi",
         MJ_RULE_NO_CHI,
         true,
         {0, MJ_CLAIM_PENG | MJ_CLAIM_GANG, 0, MJ_CLAIM_HU},
         {0, 0, 0, 0}},
        {"the 7 without wins on a discard",
         MJ_RULE_NO_DISCARD_WIN,
         true,
         {0, MJ_CLAIM_PENG | MJ_CLAIM_GANG, 0, MJ_CLAIM_CHI},
         {0, 0, 0, 0}},
        {"the east wind", 0, false, {0, 0, MJ_CLAIM_PENG | MJ_CLAIM_GANG, 0}, {0, 0, MJ_CLAIM_FLAG_ONLY, 0}},
    };
    for (const OptionsCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Two discards make the 7 the latest, one stops at the east wind.
        Position p(c.options, c.plainDiscard ? 2 : 1);
        ASSERT_EQ(p.t.m_arrDiscards[0].size(), c.plainDiscard ? 2u : 1u);
        for (int s = 0; s < 4; ++s) {
            EXPECT_EQ(p.t.m_dwClaimOptions[s], c.expected[s]) << "seat " << s;
            EXPECT_EQ(p.t.m_dwClaimFlags[s], c.onlyClaimantFlags[s]) << "seat " << s;
        }
    }
}

// Three refusals: a tile in another seat's hand, a tile nobody was dealt, and an empty list. Each
// returns 0 and must leave the hands, the discards and the open claims as they were.
TEST_F(MJTurnTest, DiscardRefusesTilesTheSeatDoesNotHold) {
    Position p;
    const int before = p.t.CountSeatTiles(2);
    // Claims on the 7 are open at this point. A refused discard must not clear or recompute them.
    const std::vector<int32_t> options(p.t.m_dwClaimOptions, p.t.m_dwClaimOptions + 4);
    const int theirs[2] = {Tile(31, 1), -1};  // seat 2's east wind
    EXPECT_EQ(p.t.Discard(1, theirs, 2), 0);
    const int inWall[1] = {Tile(1, 3)};
    EXPECT_EQ(p.t.Discard(1, inWall, 1), 0);
    const int none[1] = {-1};
    EXPECT_EQ(p.t.Discard(1, none, 1), 0);
    EXPECT_EQ(p.t.CountSeatTiles(2), before);
    EXPECT_EQ(p.t.GetTileState(Tile(31, 1)), CMJTable::TS_HAND);
    EXPECT_TRUE(p.t.m_arrDiscards[1].empty());
    EXPECT_EQ(options, std::vector<int32_t>(p.t.m_dwClaimOptions, p.t.m_dwClaimOptions + 4));
    EXPECT_TRUE(RegistryConsistent(p.t));
}

// ---- time limits ----

struct TimeCase {
    const char* name;
    std::function<int(CMJTable&)> ask;
    DWORD elapsedMs;
    int expected;
};

// Limits are tested on both sides of their edge. The time-outs need more than the limit: 6000 ms
// is not yet a claim time-out, 6001 is. The claim window and the waits end exactly on it: the
// window is closed at 3500 ms, and a wait still holds at 2999 but not at 3000.
TEST_F(MJTurnTest, TimeLimitsAtTheirBoundaries) {
    const ClaimRecord pengBy1 = Claim(1, 0, Tile(7, 0), Tile(7, 1), Tile(7, 2));
    const ClaimRecord gangOf1 =
        Claim(1, 1, Tile(7, 3), Tile(7, 0), Tile(7, 1), Tile(7, 2), CMJTable::GANG_ADDED);
    // Builds the question for one seat. The seat is captured by value, because the returned lambda
    // outlives the call.
    auto claim = [](int seat) { return [seat](CMJTable& t) { return t.ClaimWindowClosed(seat); }; };
    const TimeCase cases[] = {
        // (claim seconds 4 + 2) x 1000 after the turn began
        {"claim time-out", [](CMJTable& t) { return t.IsClaimTimedOut(3, nullptr); }, 6000, 0},
        {"claim time-out", [](CMJTable& t) { return t.IsClaimTimedOut(3, nullptr); }, 6001, 1},
        // (discard seconds 15 + 2) x 1000
        {"discard time-out", [](CMJTable& t) { return t.IsDiscardTimedOut(0); }, 17000, 0},
        {"discard time-out", [](CMJTable& t) { return t.IsDiscardTimedOut(0); }, 17001, 1},
        // 4 x 1000 - 500 after the discard; before it, seats 1 and 3 still hold options
        {"claim window", claim(2), 3499, 0},
        {"claim window", claim(2), 3500, 1},
        {"claim window of seat 0: seat 3 has options", claim(0), 0, 0},
        {"claim window of seat 0: only seat 1, its previous seat, has options",
         [](CMJTable& t) {
             // Once seat 3's options are gone, just seat 1 has any. Turns run downwards, so seat 1
             // is right before seat 0 and does not hold up its window, which is closed at 0 ms.
             t.m_dwClaimOptions[3] = 0;
             return t.ClaimWindowClosed(0);
         },
         0, 1},
        // 4 x 1000 - 1000 after the discard
        {"peng waits for the win of seat 3",
         [&](CMJTable& t) { return t.MustWaitForWin(pengBy1.data(), 10); }, 2999, 1},
        {"peng waits for the win of seat 3",
         [&](CMJTable& t) { return t.MustWaitForWin(pengBy1.data(), 10); }, 3000, 0},
        {"chi waits for the peng of seat 1",
         [](CMJTable& t) {
             // Seat 1 can peng the same 7, and a peng goes before a chi, so seat 3 has to wait.
             const ClaimRecord chi = Claim(3, 0, Tile(7, 0), Tile(6, 0), Tile(8, 0));
             return t.MustWaitForClaims(chi.data(), 10);
         },
         2999, 1},
        {"gang waits for robbers", [&](CMJTable& t) { return t.MustWaitForRobbers(gangOf1.data(), 10); },
         2999, 1},
        {"gang waits for robbers", [&](CMJTable& t) { return t.MustWaitForRobbers(gangOf1.data(), 10); },
         3000, 0},
    };
    for (const TimeCase& c : cases) {
        // Several rows share a name, so the elapsed time tells them apart in a failure.
        SCOPED_TRACE(::testing::Message() << c.name << " at " << c.elapsedMs << " ms");
        // The clock must be set before Position is built, because the discards inside its
        // constructor take their tick from it.
        clock->SetTick(500000);
        Position p;  // discards at tick 500000
        p.ClaimPhase();
        // Puts the start of the turn at the tick of the discards, so that elapsedMs means the same
        // for limits counted from either.
        p.t.m_dwTurnTick = 500000;
        clock->AdvanceMs(c.elapsedMs);
        EXPECT_EQ(c.ask(p.t), c.expected);
    }

    // The claim time-out reports the elapsed time.
    clock->SetTick(1000);
    Position p;
    p.t.m_dwTurnTick = 1000;
    clock->AdvanceMs(2500);
    DWORD elapsed = 0;
    // The elapsed time is written even though 2500 ms is below the limit of 6000.
    p.t.IsClaimTimedOut(3, &elapsed);
    EXPECT_EQ(elapsed, 2500u);
    // Nothing is timed once the round is settled.
    p.t.m_dwStatus |= STATUS_SETTLED;
    // Far beyond the 3500 ms window, so the 0 is due to the settled bit.
    clock->AdvanceMs(100000);
    EXPECT_EQ(p.t.ClaimWindowClosed(2), 0);
}

// There are two clocks. MustWaitForRobbers counts from the discard, MustWaitForGangRobbers from
// the moment the gang was marked. After 60 seconds the first has run out, while the second has its
// full 3000 ms from MarkPendingGang: it still waits at 2999 and stops at 3000.
TEST_F(MJTurnTest, GangRobbersAreTimedFromTheGang) {
    clock->SetTick(10000);
    Position p;
    clock->AdvanceMs(60000);  // the discard's window is long over
    const ClaimRecord gang =
        Claim(1, 1, Tile(7, 3), Tile(7, 0), Tile(7, 1), Tile(7, 2), CMJTable::GANG_ADDED);
    ASSERT_EQ(p.t.MarkPendingGang(gang.data(), 10), 1);
    EXPECT_EQ(p.t.MustWaitForRobbers(gang.data(), 10), 0);
    clock->AdvanceMs(2999);
    EXPECT_EQ(p.t.MustWaitForGangRobbers(gang.data(), 10), 1);
    clock->AdvanceMs(1);
    EXPECT_EQ(p.t.MustWaitForGangRobbers(gang.data(), 10), 0);
    // Nobody but seat 3 wins on a 7: without it nobody is waited for.
    const ClaimRecord byThree = Claim(3, 3, Tile(7, 3), -1, -1, -1, CMJTable::GANG_ADDED);
    // Restarts the gang's window, so that the answer 0 follows from the lack of a robber and not
    // from the time. Seat 3 makes this gang itself and cannot rob it.
    p.t.m_dwGangTick = GetTickCount();
    EXPECT_EQ(p.t.MustWaitForGangRobbers(byThree.data(), 10), 0);
}

// ---- wild-discard runs ----

TEST_F(MJTurnTest, AWildDiscardRunBlocksClaimsUntilAPlainDiscard) {
    // The same play runs with and without the run rule, so the refusal of the first peng can be
    // put down to that rule alone.
    for (DWORD runs : {static_cast<DWORD>(MJ_RULE_WILD_RUNS), 0u}) {
        SCOPED_TRACE(runs ? "with runs" : "without runs");
        CTestTable t(MJ_RULE_WILD | runs);
        IdentityWall(t);
        t.m_nWildTile = Tile(9, 0);  // the nines of characters are wild
        GiveKinds(t, 0, {9, 9, 33});
        // Seats 1 and 2 share the four 7s so that seat 2 can discard two of them and seat 1 can
        // answer either with the same pair.
        GiveTile(t, 1, Tile(7, 1));
        GiveTile(t, 1, Tile(7, 2));
        GiveTile(t, 2, Tile(7, 0));
        GiveTile(t, 2, Tile(7, 3));
        auto discard = [&](int seat, int tile) {
            const int list[1] = {tile};
            ASSERT_EQ(t.Discard(seat, list, 1), 1);
            t.EnterClaimPhase();
        };
        discard(0, Tile(9, 0));
        discard(0, Tile(9, 1));
        // The wild discards are counted whether or not the run rule is on. The rule decides if the
        // count blocks claims.
        EXPECT_EQ(t.m_nWildDiscards[0], 2);
        discard(2, Tile(7, 0));
        const ClaimRecord first = Claim(1, 2, Tile(7, 0), Tile(7, 1), Tile(7, 2));
        // Seat 1 has the right tiles in both passes. With runs it is refused, because seat 0 has
        // not yet made a plain discard after its two nines.
        EXPECT_EQ(t.ValidatePeng(first.data(), 10), runs ? 0 : 1);
        // Seat 0's plain discard ends its run.
        discard(0, Tile(33, 0));
        EXPECT_EQ(t.m_nWildRunSeat, -1);
        discard(2, Tile(7, 3));
        // Seat 1 still has its pair, since validating the first peng moved no tiles. Now the claim
        // is good in both passes.
        const ClaimRecord second = Claim(1, 2, Tile(7, 3), Tile(7, 1), Tile(7, 2));
        EXPECT_EQ(t.ValidatePeng(second.data(), 10), 1);
    }
}

// ---- banker bid ----

struct Bid {
    // A bid with a nonzero flag is recorded but cannot win, however high its value is.
    int seat, flag, value;
};
// done, bid and banker are the state after the last bid of the list.
struct BidCase {
    const char* name;
    DWORD options;
    std::vector<Bid> bids;
    int done, bid, banker;
};

// A bid of 400 wins at once, while 399 leaves the bid at its start value of 100. With
// MJ_RULE_BID_CLOSES the fourth bid settles it: of 150, 200, 200 and a flagged 300, the later 200
// wins and seat 2 becomes banker. If no unflagged bid reaches 100, banker 0 stays. With
// MJ_RULE_LOW_BID the order is turned round: 0 wins at once, and of 80, 60, 60, 90 the later 60
// wins.
TEST_F(MJTurnTest, BankerBids) {
    const BidCase cases[] = {
        {"a high bid wins at once", 0, {{1, 0, 400}}, 1, 400, 1},
        {"a lower bid passes the turn", 0, {{1, 0, 399}}, 0, 100, 0},
        {"a flagged high bid does not win", 0, {{1, 1, 500}}, 0, 100, 0},
        {"closing: of equal bids the later wins",
         MJ_RULE_BID_CLOSES,
         {{0, 0, 150}, {3, 0, 200}, {2, 0, 200}, {1, 1, 300}},
         1,
         200,
         2},
        {"closing: bids below the start never win",
         MJ_RULE_BID_CLOSES,
         {{0, 0, 50}, {3, 0, 90}, {2, 0, 99}, {1, 0, 10}},
         1,
         100,
         0},
        {"closing: no unflagged bid",
         MJ_RULE_BID_CLOSES,
         {{0, 1, 150}, {3, 1, 200}, {2, 1, 250}, {1, 1, 300}},
         1,
         100,
         0},
        {"closing waits for every seat",
         MJ_RULE_BID_CLOSES,
         {{0, 0, 150}, {3, 0, 200}, {2, 0, 250}},
         0,
         100,
         0},
        {"low bids: at most the low mark wins at once", MJ_RULE_LOW_BID, {{2, 0, 0}}, 1, 0, 2},
        {"low bids: closing",
         MJ_RULE_BID_CLOSES | MJ_RULE_LOW_BID,
         {{0, 0, 80}, {3, 0, 60}, {2, 0, 60}, {1, 0, 90}},
         1,
         60,
         2},
    };
    for (const BidCase& c : cases) {
        SCOPED_TRACE(c.name);
        CTestTable t(c.options);
        t.m_nBanker = 0;
        t.SetActiveSeat(0);
        int done = -1;
        for (const Bid& b : c.bids) {
            // Read before the bid, because an undecided bid passes the turn to the seat after the
            // active one. In some rows the bidding seat is not the active seat, so the expected
            // turn cannot be taken from b.seat.
            const int active = t.m_nActiveSeat;
            const ClaimRecord r = Claim(b.seat, b.flag, b.value);
            ASSERT_EQ(t.PlaceBid(r.data(), 10, &done), 1);
            if (!done) {
                EXPECT_EQ(t.m_nActiveSeat, t.NextSeat(active));
            }
        }
        EXPECT_EQ(done, c.done);
        EXPECT_EQ(t.m_nBid, c.bid);
        EXPECT_EQ(t.m_nBanker, c.banker);
        EXPECT_EQ(t.m_nBidCount, static_cast<int>(c.bids.size()));
        // The ring keeps the value as it was bid, also for a flagged or losing bid. The column is
        // the value's place in the claim record.
        EXPECT_EQ(t.m_BidRing[c.bids.size() - 1][2], c.bids.back().value);
    }
}

// Flagged bids fill the ring without ending the bidding. The bid of 900 would win at once if there
// were room, so its refusal shows that a full ring is checked before the bid can take effect.
TEST_F(MJTurnTest, TheBidRingTakesNoMoreThanItHolds) {
    CTestTable t(0);
    int done = 0;
    const ClaimRecord r = Claim(1, 1, 120);
    for (int i = 0; i < CMJTable::BID_RECORDS; ++i) ASSERT_EQ(t.PlaceBid(r.data(), 10, &done), 1);
    const ClaimRecord high = Claim(2, 0, 900);
    EXPECT_EQ(t.PlaceBid(high.data(), 10, &done), 0);
    EXPECT_EQ(t.m_nBidCount, CMJTable::BID_RECORDS);
    EXPECT_EQ(done, 0);
    EXPECT_NE(t.m_nBanker, 2);
}

// Besides clearing the bidding bit, FinishBidding makes the banker the active seat and sets the
// teams: 0 for the banker, 1 for the others.
TEST_F(MJTurnTest, FinishBiddingHandsTheTurnToTheBanker) {
    CTestTable t(0);
    t.m_nBanker = 2;
    t.AddStatus(STATUS_BIDDING | STATUS_PLAYING);
    t.FinishBidding();
    EXPECT_EQ(t.m_dwStatus & STATUS_BIDDING, 0u);
    EXPECT_EQ(t.m_nActiveSeat, 2);
    EXPECT_EQ(t.m_nTeam[2], 0);
    EXPECT_EQ(t.m_nTeam[1], 1);
}

// ---- executions ----

TEST_F(MJTurnTest, PengAndChiMakeMeldsFromTheDiscard) {
    {
        Position p;
        p.ClaimPhase();
        const ClaimRecord peng = Claim(1, 0, Tile(7, 0), Tile(7, 1), Tile(7, 2));
        ASSERT_EQ(p.t.ValidatePeng(peng.data(), 10), 1);
        p.t.ExecPeng(peng.data(), 10);
        // Two pengs were laid by Position, so the new one is the third, at index 2.
        ASSERT_EQ(p.t.m_arrPeng[1].size(), 3u);
        const MJMeldRecord& m = p.t.m_arrPeng[1][2];
        // A meld lists the claimant's own tiles first and the claimed tile last. The fourth place
        // is -1 for a meld of three.
        EXPECT_EQ(std::vector<int>(m.nTiles, m.nTiles + 4),
                  (std::vector<int>{Tile(7, 1), Tile(7, 2), Tile(7, 0), -1}));
        EXPECT_EQ(m.nOtherSeat, 0);
        EXPECT_EQ(p.t.GetTileState(Tile(7, 0)), CMJTable::TS_PENG_CLAIMED);
        EXPECT_EQ(p.t.GetTileState(Tile(7, 1)), CMJTable::TS_PENG_OWN);
        // The claimed 7 leaves seat 0's discards, and the east wind stays.
        EXPECT_EQ(p.t.m_arrDiscards[0], std::vector<int>{Tile(31, 0)});
        // Seat 1 had three 7s and put two into the peng. The claimed tile is not counted as part
        // of the hand.
        EXPECT_EQ(p.t.m_nKindCount[1][7], 1);
        EXPECT_EQ(p.t.m_nActiveSeat, 1);
        // The turn bit replaces the claims bit at once, because the claimant must now discard
        // without drawing.
        EXPECT_EQ(p.t.m_dwStatus & (STATUS_AFTER_CHI | STATUS_AFTER_PENG | STATUS_AFTER_GANG | STATUS_TURN |
                                    STATUS_CLAIMS),
                  STATUS_AFTER_PENG | STATUS_TURN);
        // The first index is the discarder, the second the claimant.
        EXPECT_EQ(p.t.m_nPengFrom[0][1], 1);
        EXPECT_EQ(p.t.m_dwClaimOptions[3], 0u);
        EXPECT_TRUE(RegistryConsistent(p.t));
    }
    {
        // A new position is needed, as the peng above has used up the discarded 7.
        Position p;
        p.ClaimPhase();
        const ClaimRecord chi = Claim(3, 0, Tile(7, 0), Tile(6, 0), Tile(8, 0));
        ASSERT_EQ(p.t.ValidateChi(chi.data(), 10), 1);
        p.t.ExecChi(chi.data(), 10);
        ASSERT_EQ(p.t.m_arrChi[3].size(), 1u);
        EXPECT_EQ(p.t.GetTileState(Tile(7, 0)), CMJTable::TS_CHI_CLAIMED);
        EXPECT_EQ(p.t.GetTileState(Tile(6, 0)), CMJTable::TS_CHI_OWN);
        EXPECT_EQ(p.t.m_dwStatus & (STATUS_AFTER_CHI | STATUS_AFTER_PENG | STATUS_AFTER_GANG | STATUS_TURN |
                                    STATUS_CLAIMS),
                  STATUS_AFTER_CHI | STATUS_TURN);
        EXPECT_EQ(p.t.m_nChiFrom[0][3], 1);
        // Thirteen tiles less the 6 and the 8. The claimed 7 goes straight into the meld.
        EXPECT_EQ(p.t.CountSeatTiles(3), 11);
        EXPECT_TRUE(RegistryConsistent(p.t));
    }
}

// One table goes through a concealed gang, an added gang and a flower in the same turn. This works
// because a gang leaves the turn bit set, which the next validation requires.
TEST_F(MJTurnTest, GangsAndFlowers) {
    Position p;
    p.TurnPhase(1);
    const int b9[4] = {Tile(19, 0), Tile(19, 1), Tile(19, 2), Tile(19, 3)};
    const ClaimRecord concealed = Claim(1, 1, b9[3], b9[0], b9[1], b9[2]);
    ASSERT_EQ(p.t.ValidateConcealedGang(concealed.data(), 10), 1);
    p.t.ExecConcealedGang(concealed.data(), 10);
    for (int t : b9) EXPECT_EQ(p.t.GetTileState(t), CMJTable::TS_GANG);
    EXPECT_EQ(p.t.m_nKindCount[1][19], 0);
    // Counts gangs in a row, and the added gang below raises it to 2.
    EXPECT_EQ(p.t.m_nReplacementStreak, 1);
    EXPECT_EQ(p.t.m_dwStatus &
                  (STATUS_AFTER_CHI | STATUS_AFTER_PENG | STATUS_AFTER_GANG | STATUS_TURN | STATUS_CLAIMS),
              STATUS_AFTER_GANG | STATUS_TURN);
    EXPECT_TRUE(RegistryConsistent(p.t));

    // The added gang keeps the peng meld and adds a four-tile meld.
    const int d5[4] = {Tile(25, 0), Tile(25, 1), Tile(25, 2), Tile(25, 3)};
    const ClaimRecord added = Claim(1, 1, d5[3], d5[0], d5[1], d5[2], CMJTable::GANG_ADDED);
    ASSERT_EQ(p.t.ValidateAddedGang(added.data(), 10), 1);
    p.t.ExecAddedGang(added.data(), 10);
    // Both pengs are still listed after the added gang. Removing the old one is a separate step,
    // done with RemovePengOf below.
    EXPECT_EQ(p.t.m_arrPeng[1].size(), 2u);
    ASSERT_EQ(p.t.m_arrAddedGang[1].size(), 1u);
    EXPECT_EQ(p.t.m_arrAddedGang[1][0].nTiles[3], d5[3]);
    EXPECT_EQ(p.t.GetTileState(d5[0]), CMJTable::TS_GANG);
    // d5[2] is the tile that was claimed for the peng, and it keeps a claimed state in the gang.
    // The others, with the one added from the hand, are plain gang tiles.
    EXPECT_EQ(p.t.GetTileState(d5[2]), CMJTable::TS_GANG_CLAIMED);
    EXPECT_EQ(p.t.GetTileState(d5[3]), CMJTable::TS_GANG);
    EXPECT_EQ(p.t.m_nKindCount[1][25], 0);
    EXPECT_EQ(p.t.m_nReplacementStreak, 2);
    EXPECT_EQ(p.t.HasAddedGangWith(1, d5, 4), 1);
    // The 9s of bamboo form a concealed gang, which this query does not count.
    EXPECT_EQ(p.t.HasAddedGangWith(1, b9, 1), 0);
    EXPECT_EQ(p.t.RemovePengOf(1, d5, 3), 1);
    EXPECT_EQ(p.t.HasPengOf(1, d5, 3), 0);
    EXPECT_EQ(p.t.m_arrPeng[1].size(), 1u);

    // A flower claim has its tile in the second place, where the other claims name the seat the
    // tile came from.
    const ClaimRecord flower = Claim(1, Tile(35, 0), -1);
    ASSERT_EQ(p.t.ValidateFlower(flower.data(), 10), 1);
    p.t.ExecFlower(flower.data(), 10);
    EXPECT_EQ(p.t.m_arrFlowers[1], std::vector<int>{Tile(35, 0)});
    EXPECT_EQ(p.t.GetTileState(Tile(35, 0)), CMJTable::TS_FLOWER);
    EXPECT_EQ(p.t.m_nKindCount[1][35], 0);
    EXPECT_TRUE(RegistryConsistent(p.t));
}

// Marking a gang opens it to robbers by storing its tile and seats and setting one of two status
// bits. Carrying it out clears the bits and the tile again, so the second gang starts without
// leftovers of the first.
TEST_F(MJTurnTest, PendingGangAndClaimsAreCleared) {
    Position p;
    p.ClaimPhase();
    const ClaimRecord exposed =
        Claim(1, 0, Tile(7, 0), Tile(7, 1), Tile(7, 2), Tile(7, 3), CMJTable::GANG_EXPOSED);
    ASSERT_EQ(p.t.MarkPendingGang(exposed.data(), 10), 1);
    EXPECT_EQ(p.t.m_dwStatus & (STATUS_ROB_EXPOSED | STATUS_ROB_ADDED), STATUS_ROB_EXPOSED);
    EXPECT_EQ(p.t.m_nGangTile, Tile(7, 0));
    EXPECT_EQ(p.t.m_nGangSeat, 1);
    EXPECT_EQ(p.t.m_nGangFromSeat, 0);
    p.t.ExecExposedGang(exposed.data(), 10);
    EXPECT_EQ(p.t.m_dwStatus & (STATUS_ROB_EXPOSED | STATUS_ROB_ADDED | STATUS_ROB_SPARE), 0u);
    EXPECT_EQ(p.t.m_nGangTile, -1);
    EXPECT_EQ(p.t.m_nGangFrom[0][1], 1);
    EXPECT_EQ(p.t.m_arrDiscards[0], std::vector<int>{Tile(31, 0)});
    EXPECT_EQ(p.t.GetTileState(Tile(7, 0)), CMJTable::TS_GANG_CLAIMED);
    // The three 7s from the hand are all in the gang, which leaves none.
    EXPECT_EQ(p.t.m_nKindCount[1][7], 0);
    EXPECT_TRUE(RegistryConsistent(p.t));

    const ClaimRecord added =
        Claim(1, 1, Tile(25, 3), Tile(25, 0), Tile(25, 1), Tile(25, 2), CMJTable::GANG_ADDED);
    ASSERT_EQ(p.t.MarkPendingGang(added.data(), 10), 1);
    // An added gang comes from the seat's own hand, so the gang seat and the seat it comes from
    // are the same.
    EXPECT_EQ(p.t.m_nGangFromSeat, 1);
    EXPECT_EQ(p.t.m_dwStatus & (STATUS_ROB_EXPOSED | STATUS_ROB_ADDED), STATUS_ROB_ADDED);
    // Kind 0 is neither an exposed nor an added gang. The call returns 0, and the gang marked
    // before it stays pending.
    const ClaimRecord none = Claim(1, 1, Tile(25, 3), -1, -1, -1, 0);
    EXPECT_EQ(p.t.MarkPendingGang(none.data(), 10), 0);
    EXPECT_EQ(p.t.m_nGangTile, Tile(25, 3));
}

// Compares the whole status word, so a phase change must clear the bits of the previous phase and
// the after-meld bits, and leave STATUS_PLAYING alone.
TEST_F(MJTurnTest, PhaseBits) {
    CTestTable t(0);
    t.m_dwStatus = STATUS_PLAYING | STATUS_AFTER_MELD | STATUS_TURN;
    t.EnterClaimPhase();
    EXPECT_EQ(t.m_dwStatus, STATUS_PLAYING | STATUS_CLAIMS);
    t.EnterTurnPhase();
    EXPECT_EQ(t.m_dwStatus, STATUS_PLAYING | STATUS_TURN);
    t.m_dwStatus = STATUS_PLAYING | STATUS_CLAIMS;
    t.AfterGang(2);
    EXPECT_EQ(t.m_dwStatus, STATUS_PLAYING | STATUS_AFTER_GANG | STATUS_TURN);
    EXPECT_EQ(t.IsNotStatusA(), 1);
    t.m_nActiveSeat = 0;
    // Turns run downwards and wrap round, so seat 3 follows seat 0. KeepTurn then returns the same
    // seat without moving on.
    EXPECT_EQ(t.AdvanceTurn(), 3);
    EXPECT_EQ(t.KeepTurn(), 3);
    int hand[3] = {5, 6, 7}, out[64];
    // The three tiles are copied in order, and the place after them is set to -1.
    EXPECT_EQ(t.CopyHand(3, hand, 3, 0, out), 1);
    EXPECT_EQ(out[2], 7);
    EXPECT_EQ(out[3], -1);
    t.m_dwStatus |= STATUS_SETTLED;
    // The same call is refused once the round is settled.
    EXPECT_EQ(t.CopyHand(3, hand, 3, 0, out), 0);
}

}  // namespace
