/*
 * Exercises the generic table through its own interface: seating and removing users, starting
 * rounds, time-outs, fees, capping and settlement, and the server's result rows. A fixture
 * supplies a four-seat table and a fake clock, so boundaries are tested to the millisecond. The
 * table type replaces the scoring step with fixed deltas, which lets a test state the exact
 * figures that enter a settlement. The settlement tests seat users, set the silver flag, call
 * StartRound and then SettleRound, and compare the words of the record with what the players hold
 * afterwards. Users count their destructions, which checks ownership.
 */
#include "rules/GameTableBase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/Paths.h"

namespace {

typedef MJResultHeader ResultWords;

// A user that counts its destructions, so leaks and double frees show.
struct TestUser : CTableUser {
    // Shared by all users in the program, including those on the stack, so a test must compare it
    // with a known starting value.
    static int s_nDeleted;
    // The defaults matter to the expectations: a score of 1000 left in place shows that refused
    // server rows changed nothing.
    TestUser(int id, int seat, int score = 1000, int silver = 1000) {
        m_nUserId = id;
        m_nSeat = seat;
        m_nScore = score;
        m_nSilver = silver;
    }
    ~TestUser() override { ++s_nDeleted; }
};
int TestUser::s_nDeleted = 0;

// Concrete table for the fixture. The constructor arguments give four seats: 3 is a valid seat and
// 4 is not.
struct Table : CGameTableBase {
    Table() : CGameTableBase(7, 11, 1, 4, 3, 0, 3) {}
    // Fixed deltas stand in for a derived table's scoring.
    int32_t score[8] = {};
    // 64 bits wide, because some cases feed in deltas such as 6,442,450,944 that no int32_t holds.
    int64_t silver[8] = {};
    // Ignores the units and the bases and fills all eight entries, so m_nScoreBase and
    // m_nSilverBase do not scale the figures a test has set.
    void ScaleByBases(int32_t*, int, int32_t* sd, int64_t* vd) override {
        for (int s = 0; s < 8; ++s) sd[s] = score[s], vd[s] = silver[s];
    }
};

class GameTableTest : public ::testing::Test {
protected:
    // Declared before the table, so the fake clock is in place while the table is constructed and
    // is still there when it is destroyed.
    CScopedFakeClock clock;
    Table t;
    void SetUp() override {
        // The time-out tests count from this tick; their clock settings are written as 100000 plus
        // the time passed.
        clock->SetTick(100000);
        // The counter is static and keeps its value from one test to the next.
        TestUser::s_nDeleted = 0;
    }
    // A seated user belongs to the table, which deletes it on removal, replacement or Reset(TRUE).
    // The returned pointer is good only until then.
    TestUser* Seat(int seat, int id, int score = 1000, int silver = 1000) {
        TestUser* u = new TestUser(id, seat, score, silver);
        EXPECT_GE(t.AddPlayer(u), 1);
        return u;
    }
    // Gives seat s the id 100 + s; tests that remove or look up users rely on this.
    void SeatAll() {
        for (int s = 0; s < 4; ++s) Seat(s, 100 + s);
    }
    // Limits wide enough that no score or round check refuses the start. A test narrows the one
    // limit it is about and can then tell which check answered.
    static RoundStartArgs Open() {
        RoundStartArgs a;
        a.nMinScore = -1000000;
        a.nMaxScore = 1000000;
        a.nMaxPlayerRounds = 1000;
        a.nMaxTableRounds = 1000;
        a.nScoreBaseArg = 1;
        return a;
    }
};

TEST_F(GameTableTest, SeatsAndNames) {
    // Play runs towards lower seat numbers: after 0 comes 3, then 2. PrevSeat goes the other way
    // and wraps from 3 to 0.
    EXPECT_EQ(t.NextSeat(0), 3);
    EXPECT_EQ(t.NextSeat(3), 2);
    EXPECT_EQ(t.PrevSeat(3), 0);
    // Names exist for the eight possible seats even though this table has four, so seat 7 still
    // gets its own name. Outside 0 to 7 the name comes without a seat mark.
    struct Case {
        int seat;
        const char* name;
    } cases[] = {{0, "游戏玩家【甲】"},
                 {3, "游戏玩家【丁】"},
                 {7, "游戏玩家【辛】"},
                 {8, "游戏玩家"},
                 {-1, "游戏玩家"}};
    for (const Case& c : cases)
        EXPECT_STREQ(static_cast<const char*>(t.GetSeatName(c.seat)), c.name) << c.seat;
    for (int seat : {-1, 4, 8, 100}) EXPECT_FALSE(t.IsValidSeat(seat)) << seat;
    EXPECT_TRUE(t.IsValidSeat(3));
}

TEST_F(GameTableTest, AddPlayerChecksTheSeatAndKeepsMapsOnFailure) {
    Seat(2, 42);
    struct Case {
        // Seat 2 is taken by user 42; the others lie outside 0 to 3, some far enough out to hit
        // foreign memory if used as an index unchecked.
        int seat;
    } cases[] = {{2}, {-1}, {4}, {8}, {1000}, {-100000}};
    for (const Case& c : cases) {
        // The user is on the stack, so a refused AddPlayer must leave ownership with the caller:
        // deleting it here would free an object that was never allocated with new.
        TestUser u(43, c.seat);
        EXPECT_EQ(t.AddPlayer(&u), -1) << c.seat;
    }
    // The refused user must not remain in the map either, or a later lookup would return a dead
    // object.
    EXPECT_EQ(t.GetUserCount(), 1);
    EXPECT_EQ(t.m_mapUsers.GetCount(), 1);
    EXPECT_FALSE(t.IsPlayer(43));
    EXPECT_EQ(t.m_pSeatPlayer[2]->m_nUserId, 42);
}

TEST_F(GameTableTest, ReplacingAUserFreesTheOldObjectAndItsSeat) {
    TestUser* first = Seat(1, 42);
    (void)first;
    // Same id, different seat: the new object takes over the id, the old one is freed once, and
    // seat 1 must be emptied because it pointed at the old one.
    TestUser* again = new TestUser(42, 3);
    EXPECT_EQ(t.AddPlayer(again), 1);
    EXPECT_EQ(TestUser::s_nDeleted, 1);
    EXPECT_EQ(t.m_pSeatPlayer[1], nullptr);
    EXPECT_EQ(t.m_pSeatPlayer[3], again);
    EXPECT_EQ(t.GetPlayer(42), again);
}

TEST_F(GameTableTest, RemovingUsersClearsSeatPointers) {
    SeatAll();
    // A looker-on entry under the id of a seated player frees that object:
    // no seat may keep pointing at it.
    t.RemoveLooker(102, 0);
    EXPECT_EQ(TestUser::s_nDeleted, 1);
    EXPECT_EQ(t.m_pSeatPlayer[2], nullptr);
    // 103 goes through the general removal, which must clear the seat just as the looker path did
    // for 102.
    t.RemoveUser(103, TRUE);
    EXPECT_EQ(TestUser::s_nDeleted, 2);
    EXPECT_EQ(t.m_pSeatPlayer[3], nullptr);
    EXPECT_EQ(t.CountOnline(), 2);

    // Values a vacant seat does not have, so the checks below show that RemovePlayer resets them:
    // the state to 0 and the team to -1.
    t.m_dwSeatState[1] = SEAT_STATE_READY;
    t.m_nTeam[1] = 5;
    EXPECT_EQ(t.RemovePlayer(101, TRUE), 1);
    EXPECT_EQ(TestUser::s_nDeleted, 3);
    EXPECT_EQ(t.m_pSeatPlayer[1], nullptr);
    EXPECT_EQ(t.m_dwSeatState[1], 0u);
    EXPECT_EQ(t.m_nTeam[1], -1);
    // The id is gone by now, so a second removal answers -1 and frees nothing.
    EXPECT_EQ(t.RemovePlayer(101, TRUE), -1);
    // User 100 is the last one left; freeing it brings the count to 4, one deletion for each user
    // seated.
    t.Reset(TRUE);
    EXPECT_EQ(TestUser::s_nDeleted, 4);
    EXPECT_TRUE(t.IsEmpty());
}

TEST_F(GameTableTest, OnlineTestsWhileAnotherThreadChangesSeats) {
    // The online tests run on another thread while seats change; the table's
    // lock must cover the changes, or the reader meets freed objects.
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        while (!stop.load()) {
            t.CountOnline();
            for (int s = 0; s < 4; ++s) t.IsSeatOnline(s);
        }
    });
    // Each pass adds one user and removes it again, moving round the four seats, so the reader
    // keeps meeting seats that are just being filled or emptied.
    for (int i = 0; i < 20000; ++i) {
        const int seat = i % 4;
        TestUser* u = new TestUser(1000 + i, seat);
        ASSERT_GE(t.AddPlayer(u), 1);
        // A third of the passes use RemoveUser and the rest RemovePlayer, so both removal paths
        // run against the reader.
        if (i % 3 == 0)
            t.RemoveUser(1000 + static_cast<DWORD>(i), TRUE);
        else
            t.RemovePlayer(1000 + static_cast<DWORD>(i), TRUE);
    }
    // Must come before join: the reader loops until it sees the flag.
    stop = true;
    reader.join();
    // One deletion for each pass: fewer would be a leak, more a double free.
    EXPECT_EQ(TestUser::s_nDeleted, 20000);
}

TEST_F(GameTableTest, ResetRoundKeepsPlayersSeatsTeamsAndReadiness) {
    SeatAll();
    for (int s = 0; s < 4; ++s) t.MarkSeatReady(s), t.m_nTeam[s] = s % 2;
    ASSERT_EQ(t.StartRound(nullptr, Open()), 1);
    // Changes the team after the start, so the check below can tell a team that was kept from one
    // restored to the value it had when the round began.
    t.m_nTeam[0] = 1;
    t.ResetRound();
    // The started round had raised the number to 1; the reset takes it back to 0.
    EXPECT_EQ(t.m_nRoundNo, 0);
    EXPECT_EQ(t.GetUserCount(), 4);
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(t.m_pSeatPlayer[s]->m_nSeat, s);
        EXPECT_TRUE(t.m_dwSeatState[s] & SEAT_STATE_READY);
    }
    EXPECT_EQ(t.m_nTeam[0], 1);
    EXPECT_FALSE(t.IsPlaying());
}

TEST_F(GameTableTest, Teams) {
    // Seats 0, 1 and 3 form team 0 and seat 2 is alone in team 1. The results below follow from
    // this split.
    for (int s = 0; s < 4; ++s) t.m_nTeam[s] = s == 2 ? 1 : 0;
    // The search for a mate of seat 2 finds nobody and answers -1.
    EXPECT_EQ(t.FindNextTeamMate(2, 1), -1);
    // The search follows the order of play, so from seat 0 it meets 3 first. The search for an
    // opponent passes 3, which is a mate, and stops at 2.
    EXPECT_EQ(t.FindNextTeamMate(0, 0), 3);
    EXPECT_EQ(t.FindNextNonTeamMate(0, 0), 2);
    EXPECT_EQ(t.CountTeams(), 2);
    EXPECT_EQ(t.CountOtherTeamMembers(1), 3);
    // Seats of different teams give 1 and seats of one team give 0. A seat compared with itself
    // gives the third argument negated.
    EXPECT_EQ(t.CompareTeams(0, 2, 5), 1);
    EXPECT_EQ(t.CompareTeams(0, 1, 5), 0);
    EXPECT_EQ(t.CompareTeams(1, 1, 5), -5);
    int32_t shares[8] = {};
    // 10 does not divide evenly by the three members outside seat 2's team, so the sum is checked:
    // the remainder must be handed out and not lost. The return value is the number of members
    // sharing.
    EXPECT_EQ(t.SplitTeamShare(0, 2, 10, shares), 3);
    EXPECT_EQ(shares[0] + shares[1] + shares[3], 10);
    for (int s = 0; s < 4; ++s) t.m_nTeam[s] = 0;
    EXPECT_EQ(t.SplitTeamShare(0, 2, 10, shares), 0);  // nobody outside the team
}

TEST_F(GameTableTest, StartRoundChecksAndCodes) {
    struct Case {
        const char* name;
        int code, seat;
    };
    // Reset(TRUE) frees the users of the previous block first. Scores rise with the seat, 500 to
    // 503, so the seat a score limit reports shows where the check stopped.
    auto fresh = [&]() {
        t.Reset(TRUE);
        for (int s = 0; s < 4; ++s) {
            Seat(s, 100 + s, 500 + s, 1000);
            t.m_dwUserFlags[s] = USER_FLAG_SILVER;
        }
    };
    {
        t.Reset(TRUE);
        Seat(0, 1), Seat(1, 2), Seat(3, 4);
        // -5 is no seat number, so it shows whether StartRound wrote the failing seat at all.
        int seat = -5;
        // Seat 2 is empty and is reported. This check comes before the round number is raised,
        // which therefore stays 0.
        EXPECT_EQ(t.StartRound(&seat, Open()), -10010);
        EXPECT_EQ(seat, 2);
        EXPECT_EQ(t.m_nRoundNo, 0);
    }
    {
        fresh();
        t.m_dwUserOptions[0] = USER_OPTION_READY_SEATS;  // readiness is counted
        t.MarkSeatReady(0);
        RoundStartArgs a = Open();
        // One ready seat is short of two, but no single seat is at fault, so the seat argument
        // stays untouched. With seat 3 ready as well the round starts, and the seats that are not
        // ready sit out and have the miss counted.
        a.nMinReady = 2;
        int seat = -5;
        EXPECT_EQ(t.StartRound(&seat, a), -10010);
        EXPECT_EQ(seat, -5);
        t.MarkSeatReady(3);
        EXPECT_EQ(t.StartRound(&seat, a), 1);
        EXPECT_EQ(t.m_pSeatPlayer[1]->m_bSittingOut, 1);
        EXPECT_EQ(t.m_nNotReadyRounds[1], 1);
    }
    {
        fresh();
        // Seats 1 to 3 hold 10, below the 100 asked for; the first of them in seat order is
        // reported.
        for (int s : {1, 2, 3}) t.m_pSeatPlayer[s]->m_nSilver = 10;
        RoundStartArgs a = Open();
        a.nMinSilver = 100;
        a.nSilverUnit = 1;
        int seat = -5;
        EXPECT_EQ(t.StartRound(&seat, a), -10001);
        EXPECT_EQ(seat, 1);
        // The same call with the same holdings now passes, since the option leaves out the silver
        // checks.
        t.m_dwRuleOptions |= MJ_RULE_NO_SILVER_CHECKS;
        EXPECT_EQ(t.StartRound(&seat, a), 1);
    }
    // Each row breaks one limit. With a minimum of 502, seat 0 (500) fails first; with a maximum
    // of 502, seat 2 is still allowed at exactly 502 and seat 3 (503) fails; with 0 rounds
    // allowed, seat 0's first round is already too many.
    const struct {
        const char* name;
        int minScore, maxScore, maxPlayerRounds, code, seat;
    } limits[] = {
        {"score low", 502, 10000, 100, -10100, 0},
        {"score high", 0, 502, 100, -10200, 3},
        {"player rounds", 0, 10000, 0, -10300, 0},
    };
    for (const auto& c : limits) {
        SCOPED_TRACE(c.name);
        fresh();
        RoundStartArgs a = Open();
        a.nMinScore = c.minScore;
        a.nMaxScore = c.maxScore;
        a.nMaxPlayerRounds = c.maxPlayerRounds;
        int seat = -5;
        EXPECT_EQ(t.StartRound(&seat, a), c.code);
        EXPECT_EQ(seat, c.seat);
        EXPECT_EQ(t.m_nRoundNo, 1);  // the round number stays raised
    }
    // Rounds played are raised up to the failing player only.
    fresh();
    // The count is raised before it is compared: seat 1 goes from 5 to 6 and exceeds 5, after seat
    // 0 has been raised to 1 and before seat 2 is reached.
    t.m_pSeatPlayer[1]->m_nRounds = 5;
    RoundStartArgs a = Open();
    a.nMaxPlayerRounds = 5;
    int seat = -5;
    EXPECT_EQ(t.StartRound(&seat, a), -10300);
    EXPECT_EQ(seat, 1);
    EXPECT_EQ(t.m_pSeatPlayer[0]->m_nRounds, 1);
    EXPECT_EQ(t.m_pSeatPlayer[2]->m_nRounds, 0);

    // The table's round limit: equal passes, one more fails.
    fresh();
    a = Open();
    // Rounds 1 and 2 pass. The third start raises the number to 3 before it is refused, and the
    // number stays there.
    a.nMaxTableRounds = 2;
    EXPECT_EQ(t.StartRound(&seat, a), 1);
    EXPECT_TRUE(t.IsPlaying());
    // 30 characters and a terminating zero fit the 32 bytes the seat header keeps for the serial.
    EXPECT_EQ(std::strlen(t.m_szRoundSerial), 30u);
    EXPECT_EQ(t.StartRound(&seat, a), 1);
    EXPECT_EQ(t.StartRound(&seat, a), -10400);
    EXPECT_EQ(t.m_nRoundNo, 3);
}

TEST_F(GameTableTest, TurnTimeOutsAtTheirBoundaries) {
    SeatAll();
    t.SetActiveSeatTimed(1, 15);
    // 15 seconds become 16000 ms: one second is added to the time given.
    EXPECT_EQ(t.m_dwTurnTimeoutMs, 16000u);
    struct Case {
        DWORD after;
        // The two tests differ at the boundary: the turn has timed out once 16000 ms are reached,
        // while the seat needs more than 16000.
        bool turn, seat;
    } cases[] = {{15999, false, false}, {16000, true, false}, {16001, true, true}};
    for (const Case& c : cases) {
        clock->SetTick(100000 + c.after);
        EXPECT_EQ(static_cast<bool>(t.IsTurnTimedOut()), c.turn) << c.after;
        EXPECT_EQ(static_cast<bool>(t.IsSeatTimedOut(1)), c.seat) << c.after;
    }
    t.m_dwSeatState[2] = SEAT_STATE_AWAY;  // timed out at once
    EXPECT_TRUE(t.IsSeatTimedOut(2));

    // Stale while playing: twice the time-out and 10 s.
    t.BeginPlay();
    // 2 * 16000 + 10000 = 42000 ms, and reaching that figure is enough.
    clock->SetTick(100000 + 41999);
    EXPECT_FALSE(t.IsTableStale());
    clock->SetTick(100000 + 42000);
    EXPECT_TRUE(t.IsTableStale());

    // Think time goes to the seat that leaves the turn.
    clock->SetTick(200000);
    t.SetActiveSeatTimed(1, 15);
    clock->SetTick(203500);
    t.SetActiveSeat(2);
    // Seat 1 first got the turn at 100000. Giving it the turn again at 200000 books those 100000
    // ms, and passing the turn to seat 2 at 203500 books 3500 more.
    EXPECT_EQ(t.m_dwThinkTime[1], 100000u + 3500u);
    // SetActiveSeat takes no time of its own and leaves the earlier time-out in force.
    EXPECT_EQ(t.m_dwTurnTimeoutMs, 16000u);
    clock->SetTick(206000);
    // Seat 2 has the turn and also carries the away bit, and it is returned as asked. Seat 3 has
    // neither, so the answer falls back to the first argument.
    EXPECT_EQ(t.ResolveActingSeat(0, 2), 2);
    EXPECT_EQ(t.ResolveActingSeat(0, 3), 0);
}

TEST_F(GameTableTest, IdleTimeOuts) {
    t.SetStatus(0);
    // Counted from the SetStatus call at 100000. Exactly 120 seconds is still fresh and one
    // millisecond more is stale; while playing, reaching the limit already counts.
    clock->SetTick(100000 + 120000);
    EXPECT_FALSE(t.IsTableStale());
    clock->SetTick(100000 + 120001);
    EXPECT_TRUE(t.IsTableStale());

    // Exactly 61 words are passed; word 30 becomes the round number. A length of 60 is refused.
    int32_t info[61] = {};
    info[1] = 1;
    info[30] = 9;
    info[34] = 1;
    clock->SetTick(500000);
    ASSERT_TRUE(t.SetTableInfo(info, 61));
    EXPECT_EQ(t.m_nRoundNo, 9);
    EXPECT_FALSE(t.SetTableInfo(info, 60));
    // 60000 ms after the information arrived at 500000 it still counts as fresh; at 60001 it does
    // not.
    clock->SetTick(560000);
    EXPECT_FALSE(t.IsInfoStale());
    clock->SetTick(560001);
    EXPECT_TRUE(t.IsInfoStale());

    t.m_dwRoundStartTick = 1000;
    clock->SetTick(1000 + 4999);
    // The bound is exclusive: 4999 ms lie within 5 seconds and 5000 do not, so a span of 0 seconds
    // never matches.
    EXPECT_TRUE(t.IsWithinSecondsOfStart(5));
    clock->SetTick(1000 + 5000);
    EXPECT_FALSE(t.IsWithinSecondsOfStart(5));
    EXPECT_FALSE(t.IsWithinSecondsOfStart(0));
    // Tick counts wrap: differences still count.
    t.m_dwRoundStartTick = 0xfffff000u;
    // Unsigned subtraction gives 0x100 - 0xfffff000 = 0x1100, or 4352 ms, which is within 5
    // seconds although the later tick is the smaller number.
    clock->SetTick(0x00000100u);
    EXPECT_TRUE(t.IsWithinSecondsOfStart(5));
    int seconds = -1, minutes = -1;
    t.m_dwRoundStartTick = 1000;
    clock->SetTick(1000 + 125000);
    // Both results cover the whole duration: 125 seconds, and 2 full minutes. The seconds are not
    // the rest left over after the minutes.
    t.GetRoundDuration(&seconds, &minutes);
    EXPECT_EQ(seconds, 125);
    EXPECT_EQ(minutes, 2);
}

TEST_F(GameTableTest, CapLossesSharesTheShortfall) {
    // In the worked example seat 1 can pay 300 of its 500. The missing 200 is taken from the
    // winners in the ratio of their wins, 300 to 200, so they give up 120 and 80 and keep 180 and
    // 120. With one limit for all, the loser holding 50 brings the other losers down to 50 too;
    // per seat, the others still pay their full 100.
    struct Case {
        const char* name;
        DWORD options;
        std::vector<int32_t> limits;
        std::vector<int64_t> deltas, after;
    } cases[] = {
        {"per seat, the worked example",
         MJ_RULE_LOSS_CAP_PER_SEAT,
         {1000, 300, 1000, 1000},
         {300, -500, 200, 0},
         {180, -300, 120, 0}},
        {"one limit for all", 0, {1000, 50, 2000, 3000}, {300, -100, -100, -100}, {150, -50, -50, -50}},
        {"per seat",
         MJ_RULE_LOSS_CAP_PER_SEAT,
         {1000, 50, 2000, 3000},
         {300, -100, -100, -100},
         {250, -50, -100, -100}},
        {"within limits", 0, {1000, 1000, 1000, 1000}, {300, -100, -100, -100}, {300, -100, -100, -100}},
        // Amounts past the 32-bit range are capped whole: the winner keeps
        // what the three losers can pay.
        {"past 32 bits",
         0,
         {300000000, 300000000, 300000000, 300000000},
         {6442450944, -2147483648, -2147483648, -2147483648},
         {900000000, -300000000, -300000000, -300000000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t.m_dwRuleOptions = c.options;
        std::vector<int64_t> d = c.deltas;
        // Both vectors hold four entries, one for each seat of the table, so CapLosses must not
        // touch an entry beyond the seat count.
        t.CapLosses(c.limits.data(), d.data());
        EXPECT_EQ(d, c.after);
    }
}

TEST_F(GameTableTest, WinFees) {
    // In this mode the figures come from the full hundreds of the win times the rate: 250 at 3
    // gives 2 * 3 = 6, and a win of 100 is free. Large wins pay a multiple of the rate: 20000 at 1
    // costs 200, 20001 costs 200 * 2 = 400, and 100001 costs 1000 * 5 = 5000.
    struct Case {
        int rate, delta, fee;
    } cases[] = {
        {3, 100, 0},     {3, 250, 6},     {10, 250, 10},  // at most 5 per hundred
        {1, 20000, 200}, {1, 20001, 400}, {1, 100001, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delta);
        t.m_nRoundParam[RP_GAME_MODE] = 6;
        t.m_nRoundParam[RP_WIN_FEE_RATE] = c.rate;
        int32_t deltas[8] = {c.delta, -c.delta, 0, 0};
        int32_t fees[8] = {};
        EXPECT_EQ(t.TakeWinFees(deltas, fees), c.fee);
        EXPECT_EQ(fees[0], c.fee);
        EXPECT_EQ(deltas[0], c.delta - c.fee);
        // The fee comes out of the win alone; the loser's delta stays as it was.
        EXPECT_EQ(deltas[1], -c.delta);
    }
    // Mode 1: a fixed fee; what a seat cannot pay is taken from the winners.
    SeatAll();
    for (int s = 0; s < 4; ++s) t.m_pSeatPlayer[s]->m_nSilver = 100;
    t.m_pSeatPlayer[3]->m_nSilver = 50;
    // The loop above left mode 6 behind, so the mode has to be set again.
    t.m_nRoundParam[RP_GAME_MODE] = 1;
    t.m_nRoundParam[RP_FIXED_FEE] = 20;
    // Seat 3 holds 50 and loses 40, so it can pay 10 of its 20. The missing 10 falls on the
    // winner, whose fee becomes 30 and whose delta drops from 90 to 60. The fees still add up to 4
    // * 20 = 80.
    int32_t deltas[8] = {90, -10, -40, -40};
    int32_t fees[8] = {};
    EXPECT_EQ(t.TakeWinFees(deltas, fees), 80);
    EXPECT_EQ(std::vector<int32_t>(deltas, deltas + 4), (std::vector<int32_t>{60, -30, -60, -50}));
    EXPECT_EQ(std::vector<int32_t>(fees, fees + 4), (std::vector<int32_t>{30, 20, 20, 10}));
}

TEST_F(GameTableTest, EntryFees) {
    // Mode 7 takes the fixed fee or whatever the seat has, if less. Mode 9 takes the rate per ten
    // thousand of the seat's own silver, rounded up, from the threshold on: 250 gives 2.5 and pays
    // 3, 10001 pays 101. The mode 8 rows agree with one fee for all, worked out from the lowest
    // holding above zero: 250 gives 3, and with a threshold of 300 nobody pays.
    struct Case {
        const char* name;
        int mode, fixed, rate, threshold;
        std::vector<int32_t> silver, taken;
    } cases[] = {
        {"mode 7", 7, 50, 0, 0, {100, 30, 0, 500}, {50, 30, 0, 50}},
        {"mode 9", 9, 0, 100, 200, {100, 250, 10001, 500}, {0, 3, 101, 5}},
        {"mode 8", 8, 0, 100, 200, {300, 250, 10001, 0}, {3, 3, 3, 0}},
        {"mode 8 below threshold", 8, 0, 100, 300, {300, 250, 10001, 0}, {0, 0, 0, 0}},
        {"mode 0", 0, 50, 100, 0, {100, 30, 0, 500}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t.m_nRoundParam[RP_GAME_MODE] = c.mode;
        t.m_nRoundParam[RP_FIXED_FEE] = c.fixed;
        t.m_nRoundParam[RP_FEE_RATE] = c.rate;
        t.m_nRoundParam[RP_FEE_THRESHOLD] = c.threshold;
        int32_t remaining[8] = {}, deltas[8] = {}, taken[8] = {};
        int total = t.TakeEntryFees(c.silver.data(), remaining, deltas, taken);
        EXPECT_EQ(std::vector<int32_t>(taken, taken + 4), c.taken);
        int sum = 0;
        for (int s = 0; s < 4; ++s) {
            sum += taken[s];
            // What a seat pays must leave its silver by the same amount.
            EXPECT_EQ(remaining[s], c.silver[static_cast<size_t>(s)] - taken[s]);
        }
        EXPECT_EQ(total, sum);
    }
}

TEST_F(GameTableTest, BalanceVoidsASettlementThatCreatesOrDestroysSilver) {
    // A settlement balances when the deltas and the fee total add up to zero: 90 - 100 + 10 = 0
    // passes, while 90 - 90 + 10 leaves 10 too much and 80 - 100 + 10 leaves 10 too little.
    struct Case {
        std::vector<int32_t> deltas, fees;
        int total, ok;
    } cases[] = {
        {{100, -100, 0, 0}, {0, 0, 0, 0}, 0, 1}, {{90, -100, 0, 0}, {10, 0, 0, 0}, 10, 1},
        {{100, -99, 0, 0}, {0, 0, 0, 0}, 0, 0},  {{90, -90, 0, 0}, {10, 0, 0, 0}, 10, 0},
        {{90, -100, 0, 0}, {0, 0, 0, 0}, 0, 0},  {{80, -100, 0, 0}, {10, 0, 0, 0}, 10, 0},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> d = c.deltas, f = c.fees;
        EXPECT_EQ(t.CheckBalance(d.data(), f.data(), c.total), c.ok);
        if (!c.ok) {
            // One unit off is enough to void the whole settlement: deltas and fees are both
            // cleared, so nobody wins, loses or pays.
            EXPECT_EQ(d, std::vector<int32_t>(4, 0));
            EXPECT_EQ(f, std::vector<int32_t>(4, 0));
        }
    }
}

TEST_F(GameTableTest, SettlementRecord) {
    for (int s = 0; s < 4; ++s) {
        // Seat 1 gets 50 so that the cap has something to act on; the others hold 1000, 3000 and
        // 4000.
        Seat(s, 100 + s, 5000, s == 1 ? 50 : 1000 * (s + 1));
        t.m_dwUserFlags[s] = USER_FLAG_SILVER;
    }
    RoundStartArgs a = Open();
    ASSERT_EQ(t.StartRound(nullptr, a), 1);
    // Set after StartRound, so the silver base in the record must be this value whatever the start
    // had stored.
    t.m_nSilverBase = 10;
    const int32_t score[4] = {30, -10, -10, -10}, silver[4] = {300, -100, -100, -100};
    for (int s = 0; s < 4; ++s) t.score[s] = score[s], t.silver[s] = silver[s];
    CNameRecordMap names;
    NameRecord rec = {};
    // Seat 0 ends at 5000 + 30 = 5030, and the level is looked up for the score after the round,
    // so this is the entry whose name the record must carry.
    rec.nKey = t.GetLevelIndex(5030);
    std::snprintf(rec.szName, sizeof rec.szName, "一个很长很长的等级名字");
    names[rec.nKey] = rec;

    MJResultHeader out;
    // A fill pattern instead of zeros, so a write past the base part would show at byte 432.
    std::memset(out.bytes, 0xee, sizeof out.bytes);
    ASSERT_EQ(t.SettleRound(out.bytes, ResultWords::BASE_SIZE, 0, FALSE, &names), 1);
    auto word = [&](int w) { return MJ_GetWord(out.bytes, 4 * static_cast<size_t>(w)); };
    EXPECT_EQ(word(ResultWords::W_SEAT_COUNT), 4);
    EXPECT_EQ(word(ResultWords::W_ROUND_NO), 1);
    EXPECT_EQ(word(ResultWords::W_SILVER_BASE), 10);
    // The score and silver words hold what the seats had before the round; the change stands apart
    // in the delta words.
    EXPECT_EQ(word(ResultWords::W_SCORES + 2), 5000);
    EXPECT_EQ(word(ResultWords::W_SILVER + 3), 4000);
    // The loser holding 50 caps every loss at 50 (one limit for all).
    for (int s = 0; s < 4; ++s) EXPECT_EQ(word(ResultWords::W_SILVER_DELTAS + s), s == 0 ? 150 : -50) << s;
    // The cap applies to silver alone; the score delta goes through unchanged.
    EXPECT_EQ(word(ResultWords::W_SCORE_DELTAS + 0), 30);
    EXPECT_EQ(word(ResultWords::W_LEVELS + 0), t.GetLevelIndex(5030));
    EXPECT_EQ(word(ResultWords::W_ABSENT_MASK), 0);
    // Level name: 15 bytes at most, never half a character, then a zero.
    const char* name = reinterpret_cast<const char*>(out.bytes) + 288;
    EXPECT_LE(std::strlen(name), 15u);
    EXPECT_EQ(std::strncmp(name, rec.szName, std::strlen(name)), 0);
    // An even length proves whole characters only where the literal is stored with two bytes per
    // character, as in a double-byte Chinese code page.
    EXPECT_EQ(std::strlen(name) % 2, 0u);
    EXPECT_EQ(out.bytes[ResultWords::BASE_SIZE], 0xee);  // nothing past the base part
    // Applied to the players.
    EXPECT_EQ(t.m_pSeatPlayer[0]->m_nSilver, 1150);
    // Seat 1 held 50 and lost the capped 50, which leaves exactly 0.
    EXPECT_EQ(t.m_pSeatPlayer[1]->m_nSilver, 0);
    EXPECT_EQ(t.m_pSeatPlayer[0]->m_nScore, 5030);
    // One byte short of the base part is refused outright, not filled as far as it goes.
    EXPECT_EQ(t.FillResult(out.bytes, ResultWords::BASE_SIZE - 1), 0);
}

// Whatever the seats hold, up to what a silver word can carry: the losers
// pay what the winners are paid, to the unit, nobody pays more than it holds
// and no winner's silver passes the word's largest value.
TEST_F(GameTableTest, SettlementNeitherCreatesNorDestroysSilver) {
    // 1024 * 2^21 is 2147483648, one more than an int32_t can hold, so these losses would already
    // wrap if they were narrowed before capping.
    const int64_t kUnits = 1 << 21;  // the base, with the banker winning 3,072 units
    // At 4 x 600,000,000 the winner has room for 2147483647 - 600000000 = 1547483647, which the
    // losers share to within one unit. In the case of the rounded shares each loser can pay 10 of
    // 75; the winners give back 44 and 22 for each of the two, keep 12 and 6, and so the losers
    // pay 9 each, not 10. In the fee case the winner has room for 483647, pays 4836 * 5 = 24180 of
    // it and keeps 459467.
    struct Case {
        const char* name;
        int mode;
        DWORD options;
        std::vector<int32_t> silver;
        std::vector<int64_t> deltas;
        std::vector<int32_t> want, fees;
    } cases[] = {
        {"4 x 300,000,000",
         0,
         0,
         {300000000, 300000000, 300000000, 300000000},
         {3072 * kUnits, -1024 * kUnits, -1024 * kUnits, -1024 * kUnits},
         {900000000, -300000000, -300000000, -300000000},
         {0, 0, 0, 0}},
        {"4 x 600,000,000: the winner stops at the largest silver",
         0,
         0,
         {600000000, 600000000, 600000000, 600000000},
         {3072 * kUnits, -1024 * kUnits, -1024 * kUnits, -1024 * kUnits},
         {1547483647, -515827883, -515827882, -515827882},
         {0, 0, 0, 0}},
        {"2,000,000,000 and 3 x 100,000,000",
         0,
         0,
         {2000000000, 100000000, 100000000, 100000000},
         {768 * 524288, -256 * 524288, -256 * 524288, -256 * 524288},
         {147483647, -49161216, -49161216, -49161215},
         {0, 0, 0, 0}},
        {"4 x 800,000,000",
         0,
         0,
         {800000000, 800000000, 800000000, 800000000},
         {3072 * kUnits, -1024 * kUnits, -1024 * kUnits, -1024 * kUnits},
         {1347483647, -449161216, -449161216, -449161215},
         {0, 0, 0, 0}},
        {"a seat holding nothing pays nothing",
         0,
         0,
         {0, 1000000, 1000000, 1000000},
         {-64, 192, -64, -64},
         {0, 128, -64, -64},
         {0, 0, 0, 0}},
        {"per seat, a seat holding nothing pays nothing",
         0,
         MJ_RULE_LOSS_CAP_PER_SEAT,
         {0, 1000000, 1000000, 1000000},
         {-64, 192, -64, -64},
         {0, 128, -64, -64},
         {0, 0, 0, 0}},
        // The winners give back their shares of what a loser cannot pay
        // rounded up; the losers are not charged the units nobody receives.
        {"shares rounded up",
         0,
         0,
         {1000, 1000, 10, 1000},
         {100, 50, -75, -75},
         {12, 6, -9, -9},
         {0, 0, 0, 0}},
        {"a win fee after the winner's stop",
         6,
         0,
         {2147000000, 1000000, 1000000, 1000000},
         {3000000, -1000000, -1000000, -1000000},
         {459467, -161216, -161216, -161215},
         {24180, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A table of its own for each case, since settling changes what the players hold.
        Table table;
        for (int s = 0; s < 4; ++s) {
            ASSERT_GE(table.AddPlayer(new TestUser(100 + s, s, 1000, c.silver[static_cast<size_t>(s)])), 1);
            table.m_dwUserFlags[s] = USER_FLAG_SILVER;
            table.silver[s] = c.deltas[static_cast<size_t>(s)];
        }
        table.m_dwRuleOptions = c.options;
        RoundStartArgs a = Open();
        // Mode and fee rate go in through the start arguments here, whereas the fee tests set the
        // round parameters directly.
        a.nGameMode = c.mode;
        a.nWinFeeRate = 1;
        ASSERT_EQ(table.StartRound(nullptr, a), 1);
        table.m_nSilverBase = 1;
        MJResultHeader out;
        ASSERT_EQ(table.SettleRound(out.bytes, ResultWords::BASE_SIZE, 0, FALSE, nullptr), 1);
        auto word = [&](int w) { return MJ_GetWord(out.bytes, 4 * static_cast<size_t>(w)); };
        int64_t before = 0, after = 0, paid = 0;
        std::vector<int32_t> deltas, fees;
        for (int s = 0; s < 4; ++s) {
            deltas.push_back(word(ResultWords::W_SILVER_DELTAS + s));
            fees.push_back(word(ResultWords::W_FEES + s));
            before += c.silver[static_cast<size_t>(s)];
            after += table.m_pSeatPlayer[s]->m_nSilver;
            paid += fees.back();
            // Added in 64 bits, so a sum that wrapped in the player's silver would not match.
            EXPECT_EQ(table.m_pSeatPlayer[s]->m_nSilver,
                      static_cast<int64_t>(c.silver[static_cast<size_t>(s)]) + deltas.back())
                << "seat " << s;
            EXPECT_GE(table.m_pSeatPlayer[s]->m_nSilver, 0) << "seat " << s;
        }
        EXPECT_EQ(deltas, c.want);
        EXPECT_EQ(fees, c.fees);
        // Fees leave the players, so the silver held before must equal the silver held after plus
        // the fees paid.
        EXPECT_EQ(after + paid, before);
    }
}

TEST_F(GameTableTest, ApplyServerRowsNeedsARowPerSeat) {
    SeatAll();
    ASSERT_EQ(t.StartRound(nullptr, Open()), 1);
    MJResultHeader res;
    // The settlement comes first because the server's rows are merged into the result it stores.
    ASSERT_EQ(t.SettleRound(res.bytes, ResultWords::BASE_SIZE, 0, FALSE, nullptr), 1);
    const std::vector<BYTE> before = t.m_StoredResult;

    // The record has 9 words of header and then 29 words for each seat: 4 * (9 + 116) = 500 bytes.
    // Word 0 is the seat count.
    const int full = 4 * (9 + 29 * 4);
    std::vector<BYTE> record(static_cast<size_t>(full), 0);
    MJ_PutWord(record.data(), 0, 4);
    for (int s = 0; s < 4; ++s) {
        const size_t row = 4 * (9 + 29 * static_cast<size_t>(s));
        MJ_PutWord(record.data(), row + 4 * 7, 2000 + s);  // score before
        MJ_PutWord(record.data(), row + 4 * 16, 10 * s);   // score delta
        MJ_PutWord(record.data(), row + 4 * 23, s);        // fee
    }
    // Too short by one byte, or no rows at all: nothing is read or applied.
    for (int size : {full - 1, 4, 36}) {
        EXPECT_EQ(t.ApplyServerRows(record.data(), size, nullptr), 0) << size;
        EXPECT_EQ(t.m_StoredResult, before);
        EXPECT_EQ(t.m_pSeatPlayer[3]->m_nScore, 1000);
    }
    EXPECT_EQ(t.ApplyServerRows(record.data(), full, nullptr), 1);
    // 2003 + 30: the server's score before the round replaces the 1000 held locally, and the delta
    // is added to that.
    EXPECT_EQ(t.m_pSeatPlayer[3]->m_nScore, 2033);
    EXPECT_EQ(MJ_GetWord(t.m_StoredResult.data(), 4 * (ResultWords::W_FEES + 3)), 3);
    // Another seat count: answered 1 without reading rows.
    MJ_PutWord(record.data(), 0, 3);
    // 8 bytes would be far too short for rows, so the answer 1 shows that the differing seat count
    // is dealt with before the size.
    EXPECT_EQ(t.ApplyServerRows(record.data(), 8, nullptr), 1);
    Table empty;
    // This table has settled no round, so there is no stored result to merge into.
    EXPECT_EQ(empty.ApplyServerRows(record.data(), full, nullptr), 0);
}

TEST_F(GameTableTest, AServersRowsNeverWrapASeatsSilver) {
    // A server's rows are taken as they come: silver plus its delta stops at
    // the largest silver a word holds and at 0.
    const struct {
        int32_t silver, delta, held;
    } rows[] = {
        {2147483000, 1000, INT32_MAX}, {2000000000, 2000000000, INT32_MAX}, {300, -500, 0}, {1000, 24, 1024}};
    Table table;
    for (int s = 0; s < 4; ++s) {
        ASSERT_GE(table.AddPlayer(new TestUser(100 + s, s, 1000, 1000)), 1);
        table.m_dwUserFlags[s] = USER_FLAG_SILVER;
    }
    ASSERT_EQ(table.StartRound(nullptr, Open()), 1);
    table.m_nSilverBase = 1;
    MJResultHeader res;
    ASSERT_EQ(table.SettleRound(res.bytes, ResultWords::BASE_SIZE, 0, FALSE, nullptr), 1);
    const int full = 4 * (9 + 29 * 4);
    std::vector<BYTE> record(static_cast<size_t>(full), 0);
    MJ_PutWord(record.data(), 0, 4);
    for (int s = 0; s < 4; ++s) {
        const size_t row = 4 * (9 + 29 * static_cast<size_t>(s));
        // Word 8 of a row is the silver before the round and word 17 its change.
        MJ_PutWord(record.data(), row + 4 * 8, rows[s].silver);
        MJ_PutWord(record.data(), row + 4 * 17, rows[s].delta);
    }
    ASSERT_EQ(table.ApplyServerRows(record.data(), full, nullptr), 1);
    for (int s = 0; s < 4; ++s) EXPECT_EQ(table.m_pSeatPlayer[s]->m_nSilver, rows[s].held) << "seat " << s;
}

TEST_F(GameTableTest, KickTimeFromTheServerIni) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "rules_kick_time";
    std::filesystem::create_directories(dir);
    SetModuleFolderForTests(dir.string().c_str());
    char path[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileName(nullptr, path, MAX_PATH), 0u);
    const std::string exe = std::filesystem::path(MapPathToDisk(path)).filename().string();
    // The file name is built from the first four characters of the executable's name, so it
    // follows the name of the test program.
    const std::filesystem::path ini = dir / (exe.substr(0, 4) + "svr.ini");
    // A run that stopped early may have left the file behind, and the default of 120 shows only
    // when there is none.
    std::filesystem::remove(ini);
    EXPECT_EQ(t.GetKickTime(), 120);
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the next read. The table is the same one that just answered 120, so the value must be read
    // anew and not remembered.
    std::ofstream(ini) << "[SoloAlone]\nKickTime=45\n";
    EXPECT_EQ(t.GetKickTime(), 45);
    BYTE rec[TableBaseRecord::BASE_SIZE];
    // The buffer covers the base part without the history, and that size is accepted.
    ASSERT_EQ(t.FillBaseRecord(rec, sizeof rec), 1);
    EXPECT_EQ(MJ_GetWord(rec, TableBaseRecord::OFF_KICK_TIME), 45);
    // The folder is a process-wide setting; left in place, it would point later tests at a
    // directory that is about to be deleted.
    SetModuleFolderForTests(nullptr);
    std::filesystem::remove_all(dir);
}

TEST_F(GameTableTest, SmallOperations) {
    EXPECT_EQ(t.Negate(5), -5);
    int a = 0, b = 0, c = 0;
    EXPECT_EQ(t.ZeroThree(1, &a, &b, &c), 0);
    int x = 3, y = -3;
    // A pair that adds up to 0 gives 1. The pair 3 and -2 gives 0, and its two values add up to 0
    // afterwards.
    EXPECT_EQ(t.ZeroIfNotPositive(&x, &y), 1);
    x = 3, y = -2;
    EXPECT_EQ(t.ZeroIfNotPositive(&x, &y), 0);
    EXPECT_EQ(x + y, 0);
    int v = 10;
    // A loss of 5 is covered by 10 and gives 1. A loss of 15 is not: the answer is 0 and the value
    // is raised to 15, the amount of the loss.
    EXPECT_EQ(t.ClampToHolding(-5, &v), 1);
    EXPECT_EQ(t.ClampToHolding(-15, &v), 0);
    EXPECT_EQ(v, 15);
    t.AddStatus(STATUS_WAITING);
    t.AddStatus(STATUS_PLAYING);
    // Compared for equality, because adding the playing bit must also clear the waiting bit.
    EXPECT_EQ(t.m_dwStatus, STATUS_PLAYING);
    // Countdown stays off unless a derived table turns it on.
    EXPECT_EQ(t.StartCountdown(5, 10), 0);
    EXPECT_FALSE(t.IsCountdownRunning());
}

}  // namespace
