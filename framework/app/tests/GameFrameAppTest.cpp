// The application's services: round results, the score history, the match
// ranking, the seat lists and match tables from the server (malformed ones
// refused whole), lookups, the silver offers, the welfare texts, the paths,
// the pages it opens, and the client layer's network-error reaction.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/app/GameFrameWnd.h"
#include "framework/app/NoticeIds.h"
#include "platform/base/Paths.h"
#include "platform/base/WebLauncher.h"
#include "platform/win/Window.h"
#include "testsupport/FrameworkRecorders.h"
#include "testsupport/TempFolder.h"

using mjtest::CTestFrameApp;

namespace {

// Grows the block with zeros when the word would end past it and keeps the bytes already there, so
// fields can be written in whatever order a test needs. A word at offset 96 of a 100-byte block
// ends exactly at its end and leaves the size alone. Negative numbers are cast by the callers and
// stored as their 32-bit pattern.
void PutWord(std::vector<BYTE>& b, size_t nOffset, DWORD dw) {
    if (b.size() < nOffset + 4) b.resize(nOffset + 4, 0);
    MJ_WriteU32(&b[nOffset], dw);
}

// Builds a result of exactly the accepted size with distinct numbers per seat, so that a value
// landing at the wrong seat shows. Seat i holds score 100 * (i + 1), silver 1000 * (i + 1) and
// level index i + 3 before the round; the skip mask and the player count stay zero until a test
// sets them.
std::vector<BYTE> RoundBlock() {
    std::vector<BYTE> b(RoundResult::kSize, 0);
    for (int i = 0; i < 8; ++i) {
        PutWord(b, RoundResult::kOffScoreBefore + 4 * i, static_cast<DWORD>(100 * (i + 1)));
        PutWord(b, RoundResult::kOffSilverBefore + 4 * i, static_cast<DWORD>(1000 * (i + 1)));
        PutWord(b, RoundResult::kOffLevelIndex + 4 * i, static_cast<DWORD>(i + 3));
    }
    // Score changes +5, -5, 0, +7; silver changes -30, +40, +10, 0.
    const int kScore[4] = {5, -5, 0, 7}, kSilver[4] = {-30, 40, 10, 0};
    // Only the first four seats get changes, so seats 4 to 7 keep what they had before. Seat 0
    // wins score but loses silver, and seat 1 the reverse, which lets a test tell which of the two
    // decides a win.
    for (int i = 0; i < 4; ++i) {
        PutWord(b, RoundResult::kOffScoreChange + 4 * i, static_cast<DWORD>(kScore[i]));
        PutWord(b, RoundResult::kOffSilverChange + 4 * i, static_cast<DWORD>(kSilver[i]));
    }
    // Five bytes are the two double-byte characters and their terminator. The text is placed 16
    // bytes into the level texts, where seat 1's is read from.
    std::memcpy(&b[RoundResult::kOffLevelText + 16], "长老", 5);
    return b;
}

// Takes the offset as a run-time argument, unlike the templated getters, so one loop can check
// wins, losses, draws and rounds.
int Tally(CTestFrameApp& app, int nSeat, DWORD nOffset) {
    return app.Seat(nSeat).IntAt(nOffset);
}

// Without the silver-room option the sign of the score change decides: seat 0 with +5 wins
// although its silver falls by 30, seat 1 with -5 loses, and seat 2 with 0 draws.
TEST(ApplyRoundResult, ScoreRoomCountsByScoreChangeAndSkipsMaskedSeats) {
    CTestFrameApp app;
    for (int i = 0; i < 4; ++i) app.PutSeat(i, 500 + static_cast<DWORD>(i), "p");
    auto block = RoundBlock();
    // The mask holds one bit per seat: 0x8 is 1 << 3.
    PutWord(block, RoundResult::kOffSkipMask, 0x8);  // seat 3 skipped
    ASSERT_TRUE(app.ApplyRoundResult(block.data(), static_cast<DWORD>(block.size())));
    // Held values are the value before plus the change: 100 + 5 = 105 for the score, 1000 - 30 =
    // 970 for the silver.
    EXPECT_EQ(app.Seat(0).GetScore(), 105);
    EXPECT_EQ(app.Seat(0).GetSilver(), 970);
    EXPECT_EQ(app.Seat(1).GetScore(), 195);
    EXPECT_EQ(app.Seat(1).Int<PlayerRecord::kOffLevelIndex>(), 4);
    EXPECT_STREQ(app.Seat(1).GetLevelText().GetString(), "长老");
    struct {
        int nSeat, nWins, nLosses, nDraws;
    } const kTallies[] = {{0, 1, 0, 0}, {1, 0, 1, 0}, {2, 0, 0, 1}, {3, 0, 0, 0}};
    for (const auto& t : kTallies) {
        EXPECT_EQ(Tally(app, t.nSeat, PlayerRecord::kOffWins), t.nWins) << t.nSeat;
        EXPECT_EQ(Tally(app, t.nSeat, PlayerRecord::kOffLosses), t.nLosses) << t.nSeat;
        EXPECT_EQ(Tally(app, t.nSeat, PlayerRecord::kOffDraws), t.nDraws) << t.nSeat;
        // Each counted seat gains one round whatever its outcome; the masked seat gains none.
        EXPECT_EQ(Tally(app, t.nSeat, PlayerRecord::kOffRounds), t.nSeat == 3 ? 0 : 1) << t.nSeat;
    }
    EXPECT_EQ(app.Seat(3).GetScore(), 0);  // skipped: untouched
    // The history takes the score changes; the panels and the detail are told.
    EXPECT_EQ(app.GetScoreHistory().nEntry[0][0], 5);
    // The mask protects the seat's record but not the history, which still takes seat 3's +7.
    EXPECT_EQ(app.GetScoreHistory().nEntry[3][0], 7);
    EXPECT_EQ(app.frame.calls.back(), "RefreshShownUser");
}

// The same block as in the score room gives the opposite outcome for seat 0, since here the silver
// change is what counts. Seats 1 and 3 have no user, and the result must not bring them to life.
TEST(ApplyRoundResult, SilverRoomCountsBySilverChangeAndFreeSeatsStayFree) {
    CTestFrameApp app;
    app.PutRoom(RoomInfo::kOptSilverRoom, 0);
    app.PutSeat(0, 500, "a");
    app.PutSeat(2, 502, "c");
    auto block = RoundBlock();
    ASSERT_TRUE(app.ApplyRoundResult(block.data(), static_cast<DWORD>(block.size())));
    EXPECT_EQ(Tally(app, 0, PlayerRecord::kOffLosses), 1);  // silver -30 although score +5
    EXPECT_EQ(Tally(app, 2, PlayerRecord::kOffWins), 1);    // silver +10 although score 0
    // The block carries score 195 for seat 1, but nobody sits there, so neither a user nor a score
    // may appear.
    EXPECT_EQ(app.Seat(1).GetUserId(), 0u);
    EXPECT_EQ(app.Seat(1).GetScore(), 0);
    // In a silver room the history takes the silver change, and it does so for the free seat as
    // well.
    EXPECT_EQ(app.GetScoreHistory().nEntry[1][0], 40);

    // One byte less than the full size is refused before anything is counted: the loss tally stays
    // at 1 instead of going to 2.
    auto shortBlock = RoundBlock();
    shortBlock.resize(RoundResult::kSize - 1);
    EXPECT_FALSE(app.ApplyRoundResult(shortBlock.data(), static_cast<DWORD>(shortBlock.size())));
    EXPECT_EQ(Tally(app, 0, PlayerRecord::kOffLosses), 1);
}

// What a result leaves a seat holding, as the user list and the boards show
// it: never below nothing (a loss from 0 silver showed as -64) and never
// wrapped past the largest silver.
TEST(ApplyRoundResult, SilverHeldIsNeverNegativeNorWrapped) {
    // The third case adds up to 2148000000, which is above INT32_MAX (2147483647) and would turn
    // negative in 32 bits, so it must stop at the maximum. 100 - 128 = -28 must stop at 0. The
    // last case is an ordinary sum that neither limit touches.
    struct {
        int32_t nBefore, nChange, nHeld;
    } const kCases[] = {{0, -64, 0}, {100, -128, 0}, {2147000000, 1000000, INT32_MAX}, {500, -30, 470}};
    // Both modes are run because they keep the silver in different records: a match in its match
    // players, a normal room in its seats.
    for (const BOOL bMatch : {FALSE, TRUE}) {
        CTestFrameApp app;
        app.bMatch = bMatch;
        app.PutRoom(RoomInfo::kOptSilverRoom, 0);
        auto block = RoundBlock();
        // RoundBlock leaves the player count at zero, and match mode reads its number of players
        // from this word.
        PutWord(block, RoundResult::kOffPlayerCount, 4);
        for (int i = 0; i < 4; ++i) {
            app.PutSeat(i, 500 + static_cast<DWORD>(i), "p");
            PutWord(block, RoundResult::kOffSilverBefore + 4 * static_cast<size_t>(i),
                    static_cast<DWORD>(kCases[i].nBefore));
            PutWord(block, RoundResult::kOffSilverChange + 4 * static_cast<size_t>(i),
                    static_cast<DWORD>(kCases[i].nChange));
        }
        ASSERT_TRUE(app.ApplyRoundResult(block.data(), static_cast<DWORD>(block.size())));
        for (int i = 0; i < 4; ++i) {
            const int nHeld =
                bMatch ? app.MatchPlayer(i).Int<MatchPlayerRecord::kOffSilver>() : app.Seat(i).GetSilver();
            EXPECT_EQ(nHeld, kCases[i].nHeld) << i << (bMatch ? " match" : "");
        }
    }
}

// An absurd player count does not refuse the result; it is held to the eight records there are,
// and the eighth is still filled. A loop that trusted the count would run far past both the block
// and the records.
TEST(ApplyRoundResult, MatchModeTakesAtMostEightPlayers) {
    CTestFrameApp app;
    app.bMatch = TRUE;
    auto block = RoundBlock();
    PutWord(block, RoundResult::kOffPlayerCount, 0x7FFFFFFF);
    ASSERT_TRUE(app.ApplyRoundResult(block.data(), static_cast<DWORD>(block.size())));
    EXPECT_EQ(app.MatchPlayer(0).Int<MatchPlayerRecord::kOffScore>(), 105);
    // 2000 + 40 = 2040 for player 1; player 7 below has no change and shows its 800 from before.
    EXPECT_EQ(app.MatchPlayer(1).Int<MatchPlayerRecord::kOffSilver>(), 2040);
    EXPECT_EQ(app.MatchPlayer(7).Int<MatchPlayerRecord::kOffScore>(), 800);
}

// The history is a ring of 30 rounds per seat, while the totals and the round counter go on past
// it. Round 31 therefore lands in slot 0, and slot 1 still holds round 2.
TEST(ScoreHistory, TheThirtyFirstRoundOverwritesTheFirstAndTotalsKeepGrowing) {
    CTestFrameApp app;
    for (int round = 1; round <= 31; ++round) {
        // The values sum to something different for each of the four seats, and the 99s stand
        // where the four-seat table has no player.
        int d[8] = {round, -round, 0, 1, 99, 99, 99, 99};
        app.AddScoreHistory(d);
    }
    const ScoreHistory& h = app.GetScoreHistory();
    EXPECT_EQ(app.GetScoreRounds(), 31);
    EXPECT_EQ(h.nEntry[0][0], 31);
    EXPECT_EQ(h.nEntry[0][1], 2);
    // The total still includes round 1, whose entry has been overwritten: 1 + 2 + ... + 31 = 496.
    EXPECT_EQ(h.nTotal[0], 31 * 32 / 2);
    EXPECT_EQ(h.nTotal[1], -(31 * 32 / 2));
    EXPECT_EQ(h.nTotal[3], 31);
    // The history goes by the app's seat count, not by the eight numbers passed in, so the 99s are
    // dropped.
    EXPECT_EQ(h.nTotal[4], 0);  // beyond the seat count
    app.ClearScoreHistory();
    EXPECT_EQ(app.GetScoreRounds(), 0);
    EXPECT_EQ(app.GetScoreHistory().nTotal[0], 0);
}

// Reduces the ranking to its user ids so that a whole order can be compared in one check.
std::vector<DWORD> RankOrder(CTestFrameApp& app) {
    std::vector<DWORD> ids;
    for (const MatchRankRow& r : app.RankRows()) ids.push_back(r.GetUserId());
    return ids;
}

// Replaces the ranking with rows in the given order. That order matters: it is what ties fall back
// to and what the advancing flag counts its first rows by.
void PutRows(CTestFrameApp& app, std::initializer_list<std::pair<DWORD, int>> rows) {
    app.RankRows().clear();
    for (auto [id, score] : rows) {
        MatchRankRow r;
        r.SetWord<MatchRankRow::kOffUserId>(id);
        r.SetInt<MatchRankRow::kOffScore>(score);
        r.SetInt<MatchRankRow::kOffState>(static_cast<int>(id));  // identifies the row's bytes
        app.RankRows().push_back(r);
    }
}

// Rows are sorted by ascending score, except that the own row goes to the top whatever its score:
// user 9 has the largest one here and still leads. Users 2 and 3 tie at 10 and stay in the order
// they came in.
TEST(SortMatchRanking, OwnEntryFirstEqualKeysKeepTheirOrderAdvancingRowsAhead) {
    CTestFrameApp app;
    app.PutMyUser(9, 0);
    PutRows(app, {{1, 30}, {2, 10}, {9, 9999999}, {3, 10}, {4, 20}});
    app.SortMatchRanking();
    EXPECT_EQ(RankOrder(app), (std::vector<DWORD>{9, 2, 3, 4, 1}));
    // PutRows stored the id in the state word too, so a sort that exchanged just the ids or scores
    // would leave the wrong state here.
    EXPECT_EQ(app.RankRows()[1].Int<MatchRankRow::kOffState>(), 2);  // whole rows move
    // One sort sends one notice to the panels and also tells the main game, so both redraw from
    // the new order.
    ASSERT_EQ(app.Sub().notices.size(), 1u);
    EXPECT_EQ(app.Sub().notices[0].dwMessage, NM_MATCH_RANKING);
    EXPECT_EQ(app.mainGame.notices.back().dwMessage, NM_MATCH_RANKING);

    // With the flag, the first k rows (before sorting) go ahead of the others.
    PutRows(app, {{5, 900}, {6, 800}, {7, 1}});
    // With k = 2, users 5 and 6 advance and stay ahead of user 7, although its score of 1 is the
    // smallest. Inside the advancing group the usual order holds, so 800 comes before 900.
    app.PutRankingFlag(1, 2);
    app.SortMatchRanking();
    EXPECT_EQ(RankOrder(app), (std::vector<DWORD>{6, 5, 7}));

    // Equal keys are never exchanged: a stable result for ties.
    app.PutRankingFlag(0, 0);
    // The flag has been taken back, so the order of these rows rests on the tie rule alone.
    PutRows(app, {{11, 5}, {12, 5}, {13, 5}});
    app.SortMatchRanking();
    EXPECT_EQ(RankOrder(app), (std::vector<DWORD>{11, 12, 13}));

    // Sorting an empty ranking returns without a notice, so the count taken before it stays the
    // same.
    app.RankRows().clear();
    size_t nBefore = app.Sub().notices.size();
    app.SortMatchRanking();
    EXPECT_EQ(app.Sub().notices.size(), nBefore);
}

// ---------------------------------------------------------------- seat lists and match tables

std::vector<BYTE> EntryBytes(DWORD dwUser, int nSeat, const char* pszName) {
    // Writes the entry through PlayerEntry's own setters and Write, so the bytes follow the layout
    // that the app reads. The level index is fixed at 2, the index for which the seat list test
    // sets a hall text.
    PlayerEntry e;
    e.SetWord<PlayerEntry::kOffUserId>(dwUser);
    e.SetInt<PlayerEntry::kOffSeat>(nSeat);
    e.SetText<PlayerEntry::kOffName, PlayerEntry::kNameSize>(pszName);
    e.SetInt<PlayerEntry::kOffLevelIndex>(2);
    std::vector<BYTE> b(PlayerEntry::kSize);
    e.Write(b.data());
    return b;
}

// A seat list with the count word at nCountWord and entries from nFirst.
std::vector<BYTE> SeatList(DWORD nCountWord, DWORD nFirst, int nCount,
                           std::vector<std::pair<DWORD, int>> entries, size_t nCut = 0) {
    // The head is nFirst zero bytes and the entries follow it directly. nCount is passed apart
    // from the entries so that a list can claim more or fewer than it carries.
    std::vector<BYTE> b(nFirst, 0);
    PutWord(b, 4, 40);  // word 1: table number (seat list)
    PutWord(b, 8, 41);  // word 2: table number (table entered) or count
    PutWord(b, 12, 2);  // word 3: own seat (table entered) or first user id
    // Written after the fixed words because it may replace one of them: count word 2 is byte 8 and
    // overwrites the 41, while count word 4 is byte 16 and leaves 41 standing as the table number.
    PutWord(b, 4 * nCountWord, static_cast<DWORD>(nCount));
    for (auto [user, seat] : entries) {
        auto e = EntryBytes(user, seat, "玩家");
        b.insert(b.end(), e.begin(), e.end());
    }
    // Cuts from the end, so the head and its count stay intact while the last entry falls short.
    if (nCut > 0) b.resize(b.size() - nCut);
    return b;
}

// What a refused message must leave alone: the raw bytes of the eight seats and the eight match
// players, plus the own seat and the table number.
struct Snapshot {
    std::vector<BYTE> bytes;
    int nSeat, nTable;
};
Snapshot Take(CTestFrameApp& app) {
    Snapshot s{{}, app.GetMySeat(), app.GetTableNo()};
    // Raw record bytes are taken instead of single getters, so a change in a field that no getter
    // reads is noticed as well: 320 bytes for each seat, 288 for each match player.
    for (int i = 0; i < 8; ++i) s.bytes.insert(s.bytes.end(), app.Seat(i).Data(), app.Seat(i).Data() + 320);
    for (int i = 0; i < 8; ++i)
        s.bytes.insert(s.bytes.end(), app.MatchPlayer(i).Data(), app.MatchPlayer(i).Data() + 288);
    return s;
}
bool Same(const Snapshot& a, const Snapshot& b) {
    return a.bytes == b.bytes && a.nSeat == b.nSeat && a.nTable == b.nTable;
}

// Runs the three kinds of list one after another on the same app, so each step also checks what
// the list replaces. Their heads differ in length (64, 68 and 60 bytes) and in where the count
// stands.
TEST(SeatLists, WellFormedListsFillTheSeats) {
    CTestFrameApp app;
    // The own user starts without a seat and must be found through the list.
    app.PutMyUser(702, -1);
    app.SetHallText(2, "新手");
    auto list = SeatList(2, 64, 2, {{701, 0}, {702, 1}});
    // Words 3 and 4 name the users in the head; without this, word 3 would still hold the 2 that
    // SeatList puts there.
    PutWord(list, 12, 701);
    PutWord(list, 16, 702);
    ASSERT_TRUE(app.ApplySeatList(list.data(), static_cast<DWORD>(list.size())));
    EXPECT_EQ(app.GetMySeat(), 1);
    EXPECT_EQ(app.GetTableNo(), 40);
    EXPECT_EQ(app.GetPlayerCount(), 2);
    EXPECT_EQ(app.Seat(1).GetUserId(), 702u);
    EXPECT_STREQ(app.Seat(1).GetLevelText().GetString(), "新手");

    // Here the own seat comes from word 3 of the head. Neither entry names seat 2, nor is the own
    // user 702 among them, and the own seat still becomes 2.
    auto entered = SeatList(4, 68, 2, {{801, 3}, {802, 0}});
    ASSERT_TRUE(app.ApplyTableEntered(entered.data(), static_cast<DWORD>(entered.size())));
    EXPECT_EQ(app.GetMySeat(), 2);
    EXPECT_EQ(app.GetTableNo(), 41);
    EXPECT_EQ(app.Seat(3).GetUserId(), 801u);
    EXPECT_EQ(app.Seat(0).GetUserId(), 802u);
    EXPECT_EQ(app.Seat(1).GetUserId(), 0u);  // cleared

    auto others = SeatList(2, 60, 3, {{901, 0}, {902, 2}, {903, 3}});
    ASSERT_TRUE(app.ApplyOtherSeatList(others.data(), static_cast<DWORD>(others.size())));
    EXPECT_EQ(app.Seat(0).GetUserId(), 901u);
    EXPECT_EQ(app.Seat(1).GetUserId(), 0u);  // entry 1 names the own seat 2: skipped
    // These entries go by their place in the list, not by their seat word: entry 2 says seat 3 and
    // fills seat 2.
    EXPECT_EQ(app.Seat(2).GetUserId(), 903u);
}

// A list is checked as a whole before a record is touched. If entries were applied while checking,
// a list cut short would leave the table half old and half new.
TEST(SeatLists, MalformedListsAreRefusedWithTheRecordsUnchanged) {
    struct Row {
        const char* name;
        int nKind;  // 0 seat list, 1 table entered, 2 other seats
        std::vector<BYTE> body;
    };
    const std::vector<std::pair<DWORD, int>> two = {{1, 0}, {2, 1}};
    // Nine full entries go with the count of 9, so the body is long enough and the refusal must
    // come from the count exceeding eight seats.
    const std::vector<std::pair<DWORD, int>> nine(9, {5, 0});
    std::vector<Row> rows = {
        {"seat list cut short", 0, SeatList(2, 64, 2, two, 1)},
        {"seat list n = 9", 0, SeatList(2, 64, 9, nine)},
        {"seat list n = -1", 0, SeatList(2, 64, -1, {})},
        {"seat list without its head", 0, std::vector<BYTE>(63, 0)},
        {"table entered cut short", 1, SeatList(4, 68, 2, two, 136)},
        {"table entered n = 9", 1, SeatList(4, 68, 9, nine)},
        {"other seats cut short", 2, SeatList(2, 60, 2, two, 1)},
        {"other seats n = 9", 2, SeatList(2, 60, 9, nine)},
    };
    // Everything in this list is in order except the own seat, so that word alone is the reason
    // for the refusal. 8 is the first number past the eight seats, and -1 catches a check of the
    // upper end alone.
    auto ownSeat = [](int nSeat) {
        auto b = SeatList(4, 68, 1, {{1, 0}});
        PutWord(b, 12, static_cast<DWORD>(nSeat));
        return b;
    };
    rows.push_back({"table entered own seat 8", 1, ownSeat(8)});
    rows.push_back({"table entered own seat -1", 1, ownSeat(-1)});
    for (const Row& row : rows) {
        // Each row gets a new app, so a record damaged by one row cannot hide or cause a failure
        // in the next.
        CTestFrameApp app;
        app.PutMyUser(2, 3);
        // Somebody has to sit at the table first; on empty seats a handler that cleared them
        // before refusing would go unnoticed.
        app.PutSeat(0, 77, "keep");
        Snapshot before = Take(app);
        BOOL bOk = row.nKind == 0 ? app.ApplySeatList(row.body.data(), static_cast<DWORD>(row.body.size()))
                   : row.nKind == 1
                       ? app.ApplyTableEntered(row.body.data(), static_cast<DWORD>(row.body.size()))
                       : app.ApplyOtherSeatList(row.body.data(), static_cast<DWORD>(row.body.size()));
        EXPECT_FALSE(bOk) << row.name;
        EXPECT_TRUE(Same(before, Take(app))) << row.name;
    }
}

// Unlike a bad count or a bad own seat, an entry with an impossible seat does not refuse the list:
// that entry is dropped and the rest apply. It must not be found anywhere afterwards, since its
// seat number would otherwise index outside the records.
TEST(SeatLists, EntriesNamingNoSeatAreSkipped) {
    for (int nBadSeat : {8, -1}) {
        CTestFrameApp app;
        app.PutMyUser(1, 0);
        auto entered = SeatList(4, 68, 2, {{50, nBadSeat}, {51, 1}});
        ASSERT_TRUE(app.ApplyTableEntered(entered.data(), static_cast<DWORD>(entered.size())));
        EXPECT_EQ(app.FindUserRecord(50u), nullptr) << nBadSeat;
        // The good entry comes after the bad one, so this shows that the loop goes on past it.
        EXPECT_EQ(app.Seat(1).GetUserId(), 51u);
        auto list = SeatList(2, 64, 2, {{60, nBadSeat}, {61, 1}});
        ASSERT_TRUE(app.ApplySeatList(list.data(), static_cast<DWORD>(list.size())));
        EXPECT_EQ(app.FindUserRecord(60u), nullptr) << nBadSeat;
        auto others = SeatList(2, 60, 1, {{70, nBadSeat}});
        ASSERT_TRUE(app.ApplyOtherSeatList(others.data(), static_cast<DWORD>(others.size())));
        EXPECT_EQ(app.FindUserRecord(70u), nullptr) << nBadSeat;
    }
}

// Builds a header followed by the players really present. nCount goes into the header as given, so
// the two numbers can disagree. Player i has user id 3000 + i and silver 100 + i.
std::vector<BYTE> MatchTable(int nCount, int nPlayersPresent) {
    std::vector<BYTE> b(MatchTableHeader::kSize, 0);
    PutWord(b, 0, 61);  // room id
    PutWord(b, 4, 0x4D31);
    PutWord(b, 8, 17);  // table number
    PutWord(b, 12, static_cast<DWORD>(nCount));
    PutWord(b, MatchTableHeader::kOffReplayWord, 1);
    for (int i = 0; i < nPlayersPresent; ++i) {
        MatchPlayerRecord m;
        m.SetWord<MatchPlayerRecord::kOffUserId>(3000 + static_cast<DWORD>(i));
        m.SetInt<MatchPlayerRecord::kOffSilver>(100 + i);
        std::vector<BYTE> mb(MatchPlayerRecord::kSize);
        m.Write(mb.data());
        b.insert(b.end(), mb.begin(), mb.end());
    }
    return b;
}

// The own user 3001 is the second player of the good table, so the own seat becomes 1, and that
// seat shows silver 101 and the header's table number.
TEST(CopyMatchTable, FillsTheSeatsOrRefusesWholeTables) {
    CTestFrameApp app;
    app.PutMyUser(3001, -1);
    auto good = MatchTable(2, 2);
    ASSERT_TRUE(app.CopyMatchTable(good.data(), static_cast<DWORD>(good.size())));
    EXPECT_TRUE(app.HasMatchTable());
    EXPECT_EQ(app.GetRoomId(), 61u);
    EXPECT_EQ(app.GetMatchHeaderWord1(), 0x4D31u);
    EXPECT_EQ(app.GetTableNo(), 17);
    EXPECT_EQ(app.GetMySeat(), 1);
    EXPECT_EQ(app.Seat(1).GetSilver(), 101);
    EXPECT_EQ(app.Seat(1).GetTableNo(), 17);
    // The word comes back as MatchTable wrote it, which shows that it is kept from the header.
    EXPECT_EQ(app.GetReplayTableWord(), 1);

    struct {
        const char* name;
        std::vector<BYTE> body;
    } const kBad[] = {
        {"header cut short", std::vector<BYTE>(MatchTableHeader::kSize - 1, 0)},
        {"fewer players than counted", MatchTable(3, 2)},
        {"n = 9", MatchTable(9, 9)},
        {"n = -1", MatchTable(-1, 0)},
    };
    // The good table stays loaded while these are tried, so each refusal has to leave a filled
    // table exactly as it was, not merely an empty one.
    for (const auto& bad : kBad) {
        Snapshot before = Take(app);
        EXPECT_FALSE(app.CopyMatchTable(bad.body.data(), static_cast<DWORD>(bad.body.size()))) << bad.name;
        EXPECT_TRUE(Same(before, Take(app))) << bad.name;
    }
}

// The reply may be shorter than the record it fills. The copy must stop at the reply's end, and
// the rest of the record must be zero, not what an earlier match left there.
TEST(OnMatchEntered, CopiesOnlyWhatTheReplyHolds) {
    CTestFrameApp app;
    app.PutMyUser(3001, -1);
    // A leftover value beyond the 100 bytes of the first reply, to see that it is cleared.
    app.MatchPlayer(0).SetWordAt(200, 0xDEAD);
    std::vector<BYTE> reply(100, 0);
    PutWord(reply, 0, 3001);
    // The last word that fits: bytes 96 to 99 of 100.
    PutWord(reply, 96, 0xAB);
    app.OnMatchEntered(reply.data(), static_cast<DWORD>(reply.size()));
    EXPECT_EQ(app.MatchPlayer(0).WordAt(96), 0xABu);
    EXPECT_EQ(app.MatchPlayer(0).WordAt(200), 0u);  // beyond the reply: 0
    EXPECT_EQ(app.GetMatchStatus().GetState(), 0);
    EXPECT_EQ(app.GetMySeat(), 0);
    // The own player is seated as well, so lookups by seat find the user from the reply.
    EXPECT_EQ(app.Seat(0).GetUserId(), 3001u);
    EXPECT_EQ(app.frame.calls.back(), "OnMatchEntered");

    // Long enough for the login part and the whole status behind it. State 500 makes the match
    // count as started, and the status's word 9 is also carried into the player's record.
    std::vector<BYTE> full(MatchPlayerRecord::kLoginPart + MatchStatus::kSize, 0);
    PutWord(full, MatchPlayerRecord::kLoginPart + MatchStatus::kOffState, 500);
    PutWord(full, MatchPlayerRecord::kLoginPart + MatchStatus::kOffWord9, 0x99);
    app.OnMatchEntered(full.data(), static_cast<DWORD>(full.size()));
    EXPECT_TRUE(app.IsMatchStarted());
    EXPECT_EQ(app.MatchPlayer(0).WordAt(MatchPlayerRecord::kOffStatusWord9), 0x99u);
}

// Each update names its seat in the body, so the handlers must check both that number and the
// length before they write. A valid body goes first where it can, so that the later refusals are
// known to come from the one thing changed.
TEST(SeatUpdates, SeatsOutsideTheTableAndShortBodiesChangeNothing) {
    CTestFrameApp app;
    app.PutSeat(1, 41, "a");
    std::vector<BYTE> silver(20, 0);
    PutWord(silver, 4, 1);
    PutWord(silver, 8, 1);
    PutWord(silver, 16, 777);
    ASSERT_TRUE(app.SetSeatSilver(silver.data(), 20));
    EXPECT_EQ(app.Seat(1).GetSilver(), 777);
    // 8 is one past the last seat; 0xFFFFFFFF is -1 when read as a signed number and would pass a
    // check for the upper end alone.
    for (DWORD seat : {8u, 0xFFFFFFFFu}) {
        PutWord(silver, 4, seat);
        EXPECT_FALSE(app.SetSeatSilver(silver.data(), 20));
        EXPECT_FALSE(app.SetSeatScore(silver.data(), 20));
    }
    // The seat is made valid again, so the missing twentieth byte is the sole reason left for
    // refusing.
    PutWord(silver, 4, 1);
    EXPECT_FALSE(app.SetSeatSilver(silver.data(), 19));
    std::vector<BYTE> escape(64, 0);
    PutWord(escape, 4, 8);
    EXPECT_FALSE(app.ApplyEscapeResult(escape.data(), 64));
    PutWord(escape, 4, 1);
    PutWord(escape, 24, 3);   // score change
    PutWord(escape, 32, 10);  // score before
    // The same body is refused at 63 bytes and taken at 64, so the full length is required even
    // though the words set here end at byte 36.
    EXPECT_FALSE(app.ApplyEscapeResult(escape.data(), 63));
    ASSERT_TRUE(app.ApplyEscapeResult(escape.data(), 64));
    EXPECT_EQ(app.Seat(1).GetScore(), 13);
    // An escape counts as a loss whatever the score does: this one goes up, 10 + 3 = 13.
    EXPECT_EQ(app.Seat(1).Int<PlayerRecord::kOffLosses>(), 1);
    // The body's other words are zero, and the 777 set above gives way to 0.
    EXPECT_EQ(app.Seat(1).GetSilver(), 0);

    // Silver-or-score: kind 2, the own game, the seat's own user only.
    app.PutGameId(357);
    // The smallest body that holds the seat: its word starts at byte 112 and ends at 116. The user
    // at byte 0 must match the one sitting there, which guards against a late message reaching a
    // newcomer.
    std::vector<BYTE> change(116, 0);
    PutWord(change, 0, 41);
    PutWord(change, 4, 2);
    PutWord(change, 8, 1);  // the score
    PutWord(change, 12, 357);
    PutWord(change, 24, 4242);
    PutWord(change, 112, 1);
    ASSERT_TRUE(app.ApplySilverOrScore(change.data(), 116));
    EXPECT_EQ(app.Seat(1).GetScore(), 4242);
    PutWord(change, 0, 42);  // another user at that seat
    EXPECT_FALSE(app.ApplySilverOrScore(change.data(), 116));
    EXPECT_FALSE(app.ApplySilverOrScoreEx(change.data(), 116));  // its seat word lies beyond
}

// ---------------------------------------------------------------- lookups, texts, boxes

TEST(Lookups, NamesAndUnknownUsers) {
    // User 10 has no second name and is shown plainly, user 11 has one and gets it in brackets.
    // User 12 is put in the room list alone, so the seated and room-wide lookups must give
    // different answers.
    CTestFrameApp app;
    app.PutSeat(0, 10, "甲", "");
    app.PutSeat(1, 11, "乙", "小乙");
    app.RoomUser(5).SetWord<PlayerRecord::kOffUserId>(12);
    app.RoomUser(5).SetWord<PlayerRecord::kOffFlags>(PlayerRecord::kFlagSpecial);
    EXPECT_STREQ(app.GetUserDisplayName(10).GetString(), "甲");
    EXPECT_STREQ(app.GetUserDisplayName(11).GetString(), "乙[小乙]");
    EXPECT_STREQ(app.GetSeatDisplayName(1).GetString(), "乙[小乙]");
    EXPECT_TRUE(app.IsRoomOnlyUser(12));
    EXPECT_TRUE(app.IsSpecialUser(12));
    EXPECT_FALSE(app.IsUserSeated(12));
    // An unknown user is an ordinary answer, not an error: a null record, seat -1, an empty name
    // or 0, depending on the lookup. Callers of the record lookup therefore have to test for null.
    EXPECT_EQ(app.FindUserRecord(99u), nullptr);
    EXPECT_EQ(app.GetUserSeat(99), -1);
    EXPECT_TRUE(app.GetUserName(99).IsEmpty());
    EXPECT_EQ(app.GetUserValueA4(99), 0);
    // Seat numbers outside the table are checked before they are used as an index.
    EXPECT_EQ(app.GetSeatUserId(8), 0u);
    EXPECT_EQ(app.GetSeatUserId(-1), 0u);
    EXPECT_TRUE(app.GetSeatDisplayName(9).IsEmpty());
    EXPECT_EQ(app.GetMatchSeatValue(0), -1);
}

// One reply, 300 carried against a limit of 500, runs through each room state in turn. Boxes pile
// up in the recording frame, so the expected counts build on the steps before.
TEST(SilverOffers, TextsInTheThreeRoomCases) {
    mjtest::CMiniEngine engine;
    CTestFrameApp app;
    app.RegisterSubSystem(engine);
    std::vector<BYTE> reply(16, 0);
    PutWord(reply, 8, 300);   // carried
    PutWord(reply, 12, 500);  // the room's limit

    // Transfers not allowed (score room): the short texts.
    app.OnSilverBelowMinimum(reply.data(), 16, nullptr);
    app.OnSilverAboveMaximum(reply.data(), 16, nullptr);
    ASSERT_EQ(app.frame.boxes.size(), 2u);
    EXPECT_EQ(app.frame.boxes[0].text, "对不起，您的银子不够啦！");
    EXPECT_EQ(app.frame.boxes[0].picture, "vtf没钱");
    EXPECT_EQ(app.frame.boxes[1].text, "客官，您的银子也太多了，快去存起来吧！");
    EXPECT_EQ(app.frame.boxes[1].nStyle, 0x30);

    // Allowed but no input bar: nothing.
    app.PutRoom(RoomInfo::kOptSilverRoom, RoomInfo::kTypeMoveSilver);
    // Transfers are allowed now, but no input bar is registered to take the answer, so neither an
    // offer nor the short text appears and the count stays at 2.
    app.OnSilverBelowMinimum(reply.data(), 16, nullptr);
    EXPECT_EQ(app.frame.boxes.size(), 2u);

    // Allowed with the input bar: the offer, whose OK goes to the bar with the limit.
    auto* pBar = engine.Add(new mjtest::CRecordingBar("InputBar"));
    app.OnSilverBelowMinimum(reply.data(), 16, nullptr);
    app.OnSilverAboveMaximum(reply.data(), 16, nullptr);
    ASSERT_EQ(app.frame.boxes.size(), 4u);
    // The missing amount is the limit less what is carried: 500 - 300 = 200.
    EXPECT_EQ(app.frame.boxes[2].text,
              "本房间最少需携带银子500两\r\n您只携带了300两\r\n仍少了200两,是否从保险箱划银？");
    // The surplus is worked out the other way round, carried less limit. The same reply is used
    // for both texts, so 300 - 500 gives -200 here.
    EXPECT_EQ(app.frame.boxes[3].text,
              "本房间最多可携带银子500两\r\n您携带了300两\r\n仍超了-200两,是否将银子存入保险箱？");
    EXPECT_EQ(app.frame.boxes[2].nStyle, 0x35);
    EXPECT_EQ(app.frame.boxes[2].picture, "vtf财神");
    // The box does not move silver itself: OK sends a message to the input bar, found by its id,
    // and hands over the room's limit of 500 for it to work from.
    ASSERT_TRUE(app.frame.boxes[2].bHasOk);
    EXPECT_EQ(app.frame.boxes[2].ok.target, pBar->GetId());
    EXPECT_EQ(app.frame.boxes[2].ok.message, NM_SAFEBOX_OFFER);
    EXPECT_EQ(app.frame.boxes[2].ok.param1, 500u);

    // A looker-on never moves silver.
    app.PutLookOn(TRUE);
    // The bar is still there and transfers are still allowed, so it is the look-on flag alone that
    // turns the offer into a plain confirm box.
    app.OnSilverBelowMinimum(reply.data(), 16, nullptr);
    EXPECT_EQ(app.frame.boxes.back().kind, "confirm");
}

// Failures go to the chat as system lines. An empty or null reason is replaced by a fixed text for
// that request, a given reason is shown instead, and a successful configuration reply writes
// nothing.
TEST(WelfareTexts, FailureLinesAreCutOnACharacterBoundary) {
    CTestFrameApp app;
    app.OnWelfareConfigResult(TRUE, "x", 0, nullptr);
    EXPECT_TRUE(app.Sub().chatLines.empty());
    app.OnWelfareConfigResult(FALSE, "", 0, nullptr);
    app.OnSilverGrantResult(FALSE, nullptr, 0, 0, 0, 0);
    app.OnSilverGrantResult(FALSE, "满了", 0, 0, 0, 0);
    ASSERT_EQ(app.Sub().chatLines.size(), 3u);
    EXPECT_EQ(app.Sub().chatLines[0], " <z=kr系统通知> <c=255>获取低保活动配置失败!\r\n");
    EXPECT_EQ(app.Sub().chatLines[1], " <z=kr系统通知> <c=255>领取银子失败!\r\n");
    EXPECT_EQ(app.Sub().chatLines[2], " <z=kr系统通知> <c=255>满了\r\n");

    // The line head is 23 bytes; a text of double-byte characters then ends
    // at 255 bytes only by cutting one byte short.
    std::string longText;
    // 200 double-byte characters are 400 bytes, well past what a line may hold.
    for (int i = 0; i < 200; ++i) longText += "银";
    app.OnWelfareConfigResult(FALSE, longText.c_str(), 0, nullptr);
    const std::string& line = app.Sub().chatLines.back();
    EXPECT_LE(line.size(), 255u);
    EXPECT_GE(line.size(), 254u);
    size_t nHead = std::string(" <z=kr系统通知> <c=255>").size();
    // An odd number of bytes after the head would mean that half a character was left at the end.
    // With the 23-byte head, 255 - 23 = 232 is even.
    EXPECT_EQ((line.size() - nHead) % 2, 0u);  // whole characters only

    // A successful grant is told in a box instead of the chat. It has no OK action, since the
    // silver has already been given.
    app.OnSilverGrantResult(TRUE, "", 0, 0, 0, 2000);
    ASSERT_EQ(app.frame.boxes.size(), 1u);
    EXPECT_EQ(app.frame.boxes[0].text, "已赠送银子2000两到游戏中!");
    EXPECT_EQ(app.frame.boxes[0].nStyle, 0x34);
    EXPECT_FALSE(app.frame.boxes[0].bHasOk);
}

// The module folder is pointed at a temporary one, so the test controls which files exist. The
// steps build on each other: no file, the default skin, a setting that names a missing file, then
// one that names a real file.
TEST(Paths, SkinIniFallsBackToTheDefaultThenToNothing) {
    mjtest::CTempFolder folder;
    std::string dir = folder.Path();
    std::string old = SetModuleFolderForTests(dir.c_str());
    {
        // The app lives in an inner scope, so it is gone before the module folder is put back.
        CTestFrameApp app;
        CString exeDir = app.GetExeDir();
        EXPECT_TRUE(app.GetSkinIniPath().IsEmpty());
        std::filesystem::create_directories(dir + "/skins");
        mjtest::WriteWholeFile(dir + "/skins/skin.ini", "[CommColors]\n");
        EXPECT_STREQ(app.GetSkinIniPath().GetString(), (exeDir + "skins\\skin.ini").GetString());
        // The setting is followed only if its file exists; gone.ini does not, so the default skin
        // is still the answer.
        mjtest::WriteWholeFile(dir + "/mjtest.ini", "[SKIN]\nPath=" + std::string(exeDir) + "gone.ini\n");
        EXPECT_STREQ(app.GetSkinIniPath().GetString(), (exeDir + "skins\\skin.ini").GetString());
        // An empty file is enough: the path is chosen by the file's existence, not by its
        // contents.
        mjtest::WriteWholeFile(dir + "/mine.ini", "");
        mjtest::WriteWholeFile(dir + "/mjtest.ini", "[SKIN]\nPath=" + std::string(exeDir) + "mine.ini\n");
        EXPECT_STREQ(app.GetSkinIniPath().GetString(), (exeDir + "mine.ini").GetString());
        CString temp = app.GetTempDir();
        EXPECT_TRUE(PlatDirExists(temp));
    }
    // The folder is global to the process and later tests would inherit it. An empty old value is
    // passed back as null, not as an empty path.
    SetModuleFolderForTests(old.empty() ? nullptr : old.c_str());
}

// ---------------------------------------------------------------- pages

TEST(OpenUrl, OnlyHttpAndHttpsReachTheLauncherAsOneArgument) {
    std::vector<std::vector<std::string>> launched;
    // The recorder stands in for the real launcher, so no browser is started. It writes into this
    // test's local list and may not outlive it.
    PlatWebLauncher old = PlatSetWebLauncher([&](const std::vector<std::string>& argv) {
        launched.push_back(argv);
        return true;
    });
    struct {
        const char* url;
        bool bOpened;
    } const kRows[] = {
        {"https://shop.example.com/pay?uid=1", true},
        {"http://127.0.0.1:8080/advert/window/357/vt.htm", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"https://example.com/a b", false},
        {"kronew://x", false},
    };
    for (const auto& row : kRows) {
        launched.clear();
        // The job must come from the heap: it travels on in a message after the call and is
        // deleted by whoever takes that message.
        OpenUrlJob* pJob = new OpenUrlJob();
        std::strcpy(pJob->szUrl, row.url);
        CGameFrameApp::RunOpenUrlJob(pJob);
        // Without a window the job comes back to this thread's queue: taken
        // and freed here, so that no later test's pump meets it.
        MSG m;
        // Refused addresses send their job back too, so the count is one for each row; otherwise
        // the job would leak whenever nothing was opened.
        int nBack = 0;
        while (PeekMessage(&m, nullptr, FM_JOB_DONE, FM_JOB_DONE, PM_REMOVE)) {
            delete reinterpret_cast<OpenUrlJob*>(m.wParam);
            ++nBack;
        }
        EXPECT_EQ(nBack, 1) << row.url;
        ASSERT_EQ(launched.size(), row.bOpened ? 1u : 0u) << row.url;
        if (row.bOpened) {
            // The address arrives whole as the last argument, query included, and is not split up
            // or rewritten on the way.
            EXPECT_EQ(launched[0].back(), row.url);
        }
    }
    PlatSetWebLauncher(old);
}

// The scheme is the one part set here. With no host given, the address has nothing between its
// second and third slash, while the game id 357 still appears in the path.
TEST(OpenUrl, AdvertAddressUsesTheWebScheme) {
    CTestFrameApp app;
    app.PutGameId(357);
    CWebSettings web;
    web.SetScheme("https");
    app.SetWebSettings(web);
    EXPECT_STREQ(app.GetAdvertWindowUrl().GetString(), "https:///advert/window/357/vt.htm");
    EXPECT_STREQ(app.BuildSignedUrl("https://a.example/x", TRUE).GetString(), "https://a.example/x");
}

// ---------------------------------------------------------------- the client layer

TEST(GameClientApp, NetworkErrorRebuildsRelaunchesAndTells) {
    // An offline client has no connection to lose, so the error must leave everything alone: no
    // hook, no relaunch, no box.
    CTestFrameApp app;
    app.SetOffline(TRUE);
    app.OnNetworkError();
    EXPECT_TRUE(app.mainGame.calls.empty());
    EXPECT_FALSE(app.IsRelaunchOnExit());

    app.SetOffline(FALSE);
    app.OnNetworkError();
    // The order is part of the check: the first hook has to run before the second.
    EXPECT_EQ(app.mainGame.calls, (std::vector<std::string>{"NetworkErrorHook1", "NetworkErrorHook2"}));
    EXPECT_TRUE(app.IsRelaunchOnExit());
    ASSERT_EQ(app.frame.boxes.size(), 1u);
    EXPECT_EQ(app.frame.boxes[0].kind, "confirm");
    EXPECT_EQ(app.frame.boxes[0].text, "您的网络出现了异常，请重新登录大厅。");
    // The box closes after ten seconds, so the client does not wait forever for a player who is
    // away.
    EXPECT_EQ(app.frame.boxes[0].nSeconds, 10);
    EXPECT_EQ(app.frame.boxes[0].nStyle, 0);

    // The value set in the test app comes back from PlayResourceSound, which shows that the call
    // ends in the overridable sound function. The lines below pin the client layer's fixed
    // answers.
    app.nSilent = 7;
    EXPECT_EQ(app.PlayResourceSound(29010, 0), 7);
    EXPECT_FALSE(app.IgnoreViewHandRequests());
    EXPECT_EQ(app.GetFixedValue(), 32);
    EXPECT_EQ(app.GetGameData2(), nullptr);

    // There is nothing to compare here: the call has to return without using the null frame.
    app.bNoFrame = TRUE;  // without a frame boxes go nowhere
    app.ShowConfirmBox("x", 1, 0, nullptr);
}

// Each handler is called with a null body and length 0, so none of them may read the body. The
// calls are compared as one list, which also shows that each handler makes a single frame call and
// that none is swapped with another.
TEST(EnterResults, EachReachesItsFrameOperation) {
    CTestFrameApp app;
    app.OnEnterReply210();
    // This reply alone seats the player at 0 and marks the round as running, before a seat list
    // has come.
    EXPECT_EQ(app.GetMySeat(), 0);
    EXPECT_TRUE(app.IsRoundRunning());
    app.OnMatchNotSignedUp(nullptr, 0);
    app.OnMatchWashedOut(nullptr, 0);
    app.OnMatchEnded(nullptr, 0);
    app.OnMatchLate(nullptr, 0);
    app.OnMatchStarted(nullptr, 0);
    app.OnMatchSystemCancelled(nullptr, 0);
    app.OnMatchSelfCancelled(nullptr, 0);
    app.OnMatchWaitSignUpCheck(nullptr, 0);
    app.OnMatchSystemRejected(nullptr, 0);
    EXPECT_EQ(app.frame.calls, (std::vector<std::string>{
                                   "OnEnterReply210", "ShowNotSignedUp", "ShowWashedOut", "ShowMatchEnded",
                                   "ShowMatchLate", "ShowMatchStarted", "ShowSystemCancelled",
                                   "ShowSelfCancelled", "ShowWaitSignUpCheck", "ShowSystemRejected"}));
}

}  // namespace
