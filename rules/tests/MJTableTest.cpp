/*
 * Checks the table's state and its fixed-layout records: resets, the score history, the base, seat
 * header, result and snapshot records, and the choice of the next banker. The record tests put
 * distinct values into the table's fields, let a Fill method write the bytes, and compare them
 * with a record built by hand from offsets. The buffer must be at least the record's size, and one
 * byte less makes the call return 0. The fixture gives each test a new table, while the tile rule
 * callbacks are shared by the whole process and are replaced whenever a table is constructed.
 */
#include "rules/MJTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/base/Clock.h"
#include "testsupport/MJWalls.h"

namespace {

// Expected records (mjtest::Golden) are built from the byte offsets of the
// layouts, independently of the constants the table uses.

struct Player : CTableUser {
    // Assigns fields of the CTableUser base in the body, since a derived class cannot name base
    // members in its initializer list.
    Player(int id, int seat) {
        m_nUserId = id;
        m_nSeat = seat;
    }
};

// Members are built in declaration order, so the rules guard and the fake clock exist before the
// table and outlive it. Keep t last: constructing it replaces the shared callbacks.
class MJTableTest : public ::testing::Test {
protected:
    mjtest::DefaultRulesGuard rules;
    CScopedFakeClock clock;
    // These arguments come back in the expected records: 7 and 11 open the base record, and 11, 1,
    // 4, 3 open the snapshot. The fourth argument, 4, is the seat count.
    CMJTable t{7, 11, 1, 4, 3, 0, 3, MJTableRules(), MJ_DefaultTileRuleCallbacks()};
};

// Reset(FALSE) clears what belongs to one round, such as the wild tile and the melds, and keeps
// the banker streak and the score history. Reset(TRUE) also puts those back to their start values,
// the streak to 1 rather than 0.
TEST_F(MJTableTest, ResetState) {
    t.m_nWildTile = 5;
    t.m_nBankerStreak = 4;
    t.m_arrPeng[1].push_back(MJMeldRecord{{1, 2, 3, -1}, 0, {0, 0}});
    t.m_ScoreHistory.nTotal[2] = 9;
    t.Reset(FALSE);
    EXPECT_EQ(t.m_nWildTile, -1);
    EXPECT_TRUE(t.m_arrPeng[1].empty());
    EXPECT_EQ(t.m_nBankerStreak, 4);  // kept by a round reset
    EXPECT_EQ(t.m_ScoreHistory.nTotal[2], 9);
    t.Reset(TRUE);
    EXPECT_EQ(t.m_nBankerStreak, 1);
    EXPECT_EQ(t.m_nFarEnd, -1);
    EXPECT_EQ(t.m_nWildTile2, -1);
    EXPECT_EQ(t.m_nBid, 100);
    EXPECT_EQ(t.m_ScoreHistory.nTotal[2], 0);

    // A fresh snapshot: no melds, unused records at -1, no hands shown.
    TableSnapshot snap;
    // Viewer 9 is no seat of this table, so the record must show neither a hand nor the banker
    // block.
    ASSERT_EQ(t.FillSnapshot(snap.bytes, sizeof snap.bytes, 9, FALSE), 1);
    auto w = [&](int i) { return MJ_GetWord(snap.bytes, 4 * static_cast<size_t>(i)); };
    // Five meld lists start at word 951, each 172 words: 24 records of 7 words (six per seat),
    // then a count for each of four seats. An unused record has -1 in its tiles and other seat,
    // and 0 in the word after them. The fifth list ends at 951 + 5 * 172 = 1811, where the
    // discards begin.
    for (int list = 0; list < 5; ++list) {
        const int base = 951 + 172 * list;
        for (int s = 0; s < 4; ++s) EXPECT_EQ(w(base + 168 + s), 0);
        for (int r = 0; r < 24; ++r) {
            for (int i = 0; i < 5; ++i) EXPECT_EQ(w(base + 7 * r + i), -1);
            EXPECT_EQ(w(base + 7 * r + 5), 0);
        }
    }
    // Words 99 to 130 are the banker block, and 131 to 642 are the hands, eight seats of 64 words.
    for (int i = 99; i < 643; ++i) ASSERT_EQ(w(i), -1) << i;
    EXPECT_EQ(t.FillSnapshot(snap.bytes, sizeof snap.bytes - 1, 0, FALSE), 0);
}

// A round's entry is (round - 1) % 30, so round 31 overwrites round 1 in entry 0, while round 30
// stays in entry 29. Seat 2 gets round * 10 + 2, hence 312, 22 and 302.
TEST_F(MJTableTest, ScoreHistoryRingKeepsThirtyRounds) {
    int32_t res[MJResultHeader::WORDS] = {};
    for (int round = 1; round <= 31; ++round) {
        t.m_nRoundNo = round;
        for (int s = 0; s < 8; ++s) res[MJResultHeader::W_SCORE_DELTAS + s] = round * 10 + s;
        t.ApplyResult(res, MJResultHeader::WORDS);
    }
    EXPECT_EQ(t.m_ScoreHistory.nEntry[2][0], 312);  // round 31 over round 1
    EXPECT_EQ(t.m_ScoreHistory.nEntry[2][1], 22);
    EXPECT_EQ(t.m_ScoreHistory.nEntry[2][29], 302);
    int total = 0;
    for (int round = 1; round <= 31; ++round) total += round * 10 + 2;
    // The total is a running sum over all 31 rounds, 5022 for seat 2. Overwriting an old entry
    // does not take its score back out.
    EXPECT_EQ(t.m_ScoreHistory.nTotal[2], total);
    // With a silver base the silver deltas are kept instead.
    t.m_nSilverBase = 5;
    // Round 32 lands in entry 1, (32 - 1) % 30, over the 22 of round 2. The score deltas of round
    // 31 are still in res, so reading -77 proves that the silver words were used.
    t.m_nRoundNo = 32;
    res[MJResultHeader::W_SILVER_DELTAS + 2] = -77;
    t.ApplyResult(res, MJResultHeader::WORDS);
    EXPECT_EQ(t.m_ScoreHistory.nEntry[2][1], -77);
}

// The score history starts at byte 88 as eight rows of 30 words, one row per seat, and the eight
// totals follow at 88 + 4 * 240 = 1048.
TEST_F(MJTableTest, BaseRecordGolden) {
    t.m_nScoreBase = 3;
    t.m_nSilverBase = 40;
    t.m_nRoundNo = 12;
    for (int s = 0; s < 4; ++s) t.m_dwSeatState[s] = 0x10 + static_cast<DWORD>(s);
    t.m_ScoreHistory.nEntry[1][2] = -5;
    t.m_ScoreHistory.nEntry[7][29] = 99;
    t.m_ScoreHistory.nTotal[7] = 1234;
    // The 0xcc fill exposes any byte that the table fails to write, because the comparison covers
    // the whole record.
    std::vector<BYTE> rec(1096, 0xcc);
    ASSERT_EQ(t.FillBaseRecord(rec.data(), 1096), 1);
    mjtest::Golden g(1096);
    g.Put(0, 7);
    g.Put(4, 11);
    g.Put(8, 4);
    g.Put(12, 3);
    g.Put(16, 40);
    for (int s = 0; s < 4; ++s) g.Put(20 + 4 * static_cast<size_t>(s), 0x10 + s);
    g.Put(52, 12);
    g.Put(56, t.GetKickTime());
    // Row 1, entry 2 is word 32 of the history, byte 88 + 128 = 216. Swapping row and entry would
    // put the value elsewhere, which is why the two differ here.
    g.Put(88 + 4 * (30 * 1 + 2), -5);
    g.Put(88 + 4 * (30 * 7 + 29), 99);
    g.Put(1048 + 4 * 7, 1234);
    EXPECT_EQ(rec, g.b);
    EXPECT_EQ(t.FillBaseRecord(rec.data(), 1095), 0);
}

TEST_F(MJTableTest, SeatHeaderGolden) {
    // Thirty characters and the terminator make 31 bytes, so the serial ends at byte 30 and the
    // first word is aligned at 32.
    std::memcpy(t.m_szRoundSerial, "0123456789abcdef0123456789abcd", 31);
    t.m_nRoundNo = 3;
    t.m_nSilverBase = 20;
    t.m_nScoreBase = 2;
    t.m_nBanker = 1;
    t.m_nBankerStreak = 2;
    t.m_nActiveSeat = 3;
    t.m_dwStatus = STATUS_MJ_PLAYING;
    t.m_nDealStartSeat = 2;
    t.m_nOpeningSeat = 1;
    t.m_bSilverTable = 1;
    t.m_bAllReported = 1;
    for (int i = 0; i < 4; ++i) t.m_nDice[i] = i + 1;
    t.m_bRightsFlag = 1;
    t.m_dwRuleOptions = MJ_RULE_WILD | MJ_RULE_WILD_NEXT | MJ_RULE_WILD_GROUP_OFF;
    t.m_nWallStart = 40;
    t.m_nFarEnd = 2;
    t.m_nWildTile = 9;
    t.m_nFarDrawn = 1;
    t.m_nDrawCursor = 66;
    const int wall[4] = {5, 6, 7, 8};
    t.BuildWall(wall, 4);
    // The buffer is four bytes longer than the record, so that a write past byte 195 can be seen.
    std::vector<BYTE> rec(200, 0xcc);
    ASSERT_EQ(t.FillSeatHeader(rec.data(), 196), 1);
    mjtest::Golden g(200);
    std::memcpy(g.b.data(), "0123456789abcdef0123456789abcd", 31);
    // Pairs of byte offset and expected value. Every word from 32 to 160 is listed, zeros
    // included.
    const int32_t words[][2] = {
        {32, 3},  {36, 20}, {40, 2},   {44, 1},   {48, 2},         {52, 3},  {56, STATUS_MJ_PLAYING},
        {60, 0},  {64, 2},  {68, 1},   {72, 15},  {76, INT32_MAX}, {80, 2},  {84, 1},
        {88, 1},  {92, 1},  {96, 2},   {100, 3},  {104, 4},        {108, 1}, {112, 1},
        {116, 0}, {120, 1}, {124, 0},  {128, 40}, {132, 2},        {136, 9}, {140, -1},
        {144, 7}, {148, 1}, {152, 66}, {156, 4},  {160, 2}};
    for (const auto& w : words) g.Put(static_cast<size_t>(w[0]), w[1]);
    // The fill must leave these four bytes as they were.
    for (int i = 196; i < 200; ++i) g.b[static_cast<size_t>(i)] = 0xcc;
    EXPECT_EQ(rec, g.b);
    EXPECT_EQ(t.FillSeatHeader(rec.data(), 195), 0);
}

TEST_F(MJTableTest, ResultHeaderGolden) {
    // The mahjong part of the result record.
    t.m_nBanker = 2;
    t.m_nBankerStreak = 3;
    // The result record carries meld counts, not the melds, so empty records made by resize are
    // enough.
    t.m_arrExposedGang[1].resize(2);
    t.m_arrConcealedGang[3].resize(1);
    t.m_arrAddedGang[0].resize(1);
    t.m_arrFlowers[2] = {1, 2, 3};
    t.m_nWinScore[0] = -4;
    t.m_nWinScore[2] = 12;
    t.m_nWinFrom = 0;
    t.m_nFirstWinner = 2;
    t.m_nWinTile = 33;
    t.m_nWinnerCount = 1;
    std::vector<BYTE> rec(688, 0xcc);
    ASSERT_EQ(t.FillResult(rec.data(), 688), 1);
    mjtest::Golden g(688);
    g.Put(8, 4);                                                             // seat count
    g.Put(16, 2);                                                            // banker
    for (int s = 0; s < 8; ++s) g.Put(20 + 4 * static_cast<size_t>(s), -1);  // teams
    g.Put(52, 1);                                                            // the banker won
    g.Put(420, 0xf);                                                         // no participants
    // The per-seat arrays from here take 16 bytes each, four seats of one word. Seat 1's exposed
    // gangs are therefore at 436 + 4, and seat 3's concealed gang at 452 + 12.
    g.Put(436 + 4, 2);                                                       // exposed gangs of seat 1
    g.Put(452 + 12, 1);
    g.Put(468 + 0, 1);
    g.Put(484 + 8, 3);
    g.Put(500 + 0, -4);
    g.Put(500 + 8, 12);
    g.Put(516 + 8, 1);
    g.Put(532, 0);
    g.Put(536, 2);
    g.Put(540, 33);
    g.Put(544, 3);
    g.Put(548, 2);  // the banker won: the banker stays
    g.Put(556, 1);
    EXPECT_EQ(rec, g.b);
    EXPECT_EQ(t.FillResult(rec.data(), 687), 0);
}

// With banker 2 the next seat is 1, since turns run downwards. A drawn round passes the banker on
// even if the record holds a winner and a positive banker score. Otherwise the banker stays on a
// positive score of its own and passes on when others won. A record with no winner and no drawn
// outcome gives 0.
TEST_F(MJTableTest, NextBankerAndStreak) {
    t.m_nBanker = 2;
    struct Case {
        int outcome, winners, bankerScore, next;
    } cases[] = {
        {OUTCOME_DRAWN, 1, 5, 1}, {0, 0, 0, 0}, {0, 1, 5, 2}, {0, 1, 0, 1}, {OUTCOME_ON_DISCARD, 2, -3, 1}};
    for (const Case& c : cases) {
        int32_t w[MJResultHeader::WORDS] = {};
        w[0] = c.outcome;
        w[MJResultHeader::W_WINNER_COUNT] = c.winners;
        w[MJResultHeader::W_WIN_SCORES + 2] = c.bankerScore;
        EXPECT_EQ(t.NextBanker(w, MJResultHeader::WORDS), c.next);
    }
    int32_t w[MJResultHeader::WORDS] = {};
    // The streak depends on whether the result names the current banker again: seat 2 raises it
    // from 1 to 2, and another seat puts it back to 1.
    w[MJResultHeader::W_NEXT_BANKER] = 2;
    t.m_nBankerStreak = 1;
    EXPECT_EQ(t.PickBankerAfter(w, MJResultHeader::WORDS), 2);
    EXPECT_EQ(t.m_nBankerStreak, 2);
    w[MJResultHeader::W_NEXT_BANKER] = 0;
    EXPECT_EQ(t.PickBankerAfter(w, MJResultHeader::WORDS), 0);
    EXPECT_EQ(t.m_nBankerStreak, 1);

    // PrepareRound takes the banker, the flags word and the round value from
    // the result and keeps the history.
    MJResultHeader res = {};
    // These are byte offsets: 4 for the flags word, 432 for the round value and 548 for the next
    // banker.
    MJ_PutWord(res.bytes, 4, 0x55);
    MJ_PutWord(res.bytes, 432, 6);
    MJ_PutWord(res.bytes, 548, 3);
    // Banker 3 is set beforehand to match the result, so PrepareRound counts a banker that stays
    // and the streak goes from 1 to 2.
    t.m_nBanker = 3;
    t.m_ScoreHistory.nTotal[0] = 8;
    EXPECT_EQ(t.PrepareRound(res.bytes, sizeof res.bytes), 1);
    EXPECT_EQ(t.m_nBanker, 3);
    EXPECT_EQ(t.m_nBankerStreak, 2);
    EXPECT_EQ(t.m_nOpeningSeat, 3);
    EXPECT_EQ(t.m_nPrepareValue, 0x55);
    EXPECT_EQ(t.m_nRoundValue, 6);
    EXPECT_EQ(t.m_ScoreHistory.nTotal[0], 8);
    // A short result reads as zeros past its end.
    EXPECT_EQ(t.PrepareRound(res.bytes, 8), 1);
    EXPECT_EQ(t.m_nBanker, 0);
}

TEST_F(MJTableTest, SnapshotGolden) {
    t.m_nBanker = 1;
    t.m_nDice[0] = 6;
    t.m_nDice[3] = 2;
    t.m_nBankerBlock[0] = 77;
    t.m_nBidCount = 1;
    t.m_BidRing[0][2] = 250;
    t.m_nBid = 250;
    t.m_nWallStart = 8;
    t.m_nWildTile = 4;
    t.m_dwClaimOptions[2] = 5;
    t.m_nGangTile = 17;
    t.m_nWildDiscards[3] = 2;
    t.m_nReplacementStreak = 1;
    t.m_nChiFrom[1][2] = 3;
    t.m_nDealStartSeat = 1;
    // One peng more than the six records a seat has in the snapshot. Likewise, the 40 discards
    // below exceed the 36 words of a seat.
    for (int i = 0; i < 7; ++i) t.m_arrPeng[2].push_back(MJMeldRecord{{i, i, i, -1}, 3, {0, 0}});
    for (int i = 0; i < 40; ++i) t.m_arrDiscards[0].push_back(i);
    t.m_arrFlowers[3] = {112};
    t.m_ScoreHistory.nEntry[3][4] = -6;
    t.m_ScoreHistory.nTotal[3] = -6;
    // Seat 1 holds tiles 9 and 20; seat 2 holds 30.
    const int wall[4] = {9, 30, 20, 50};
    // The fourth tile, 50, is given no owner and so must turn up in no hand.
    t.BuildWall(wall, 4);
    t.m_arrWall[0].nState = t.m_arrWall[2].nState = 1;
    t.m_arrWall[0].nOwner = t.m_arrWall[2].nOwner = 1;
    t.m_arrWall[1].nState = 1;
    t.m_arrWall[1].nOwner = 2;

    TableSnapshot snap;
    ASSERT_EQ(t.FillSnapshot(snap.bytes, sizeof snap.bytes, 1, FALSE), 1);
    auto w = [&](int i) { return MJ_GetWord(snap.bytes, 4 * static_cast<size_t>(i)); };
    // The whole record as the layout gives it, for the banker's own view.
    mjtest::Golden g(9436);
    const int32_t head[] = {11, 1, 4, 3};
    for (int i = 0; i < 4; ++i) g.Word(i, head[i]);
    g.Word(31, 1);                                // banker
    for (int i = 32; i < 40; ++i) g.Word(i, -1);  // teams
    g.Word(40, 6);
    g.Word(43, 2);
    g.Word(45, -1);  // no active seat
    // Words 84 to 98 hold values this test does not set, so they are what a table with default
    // rules reports. A changed default must be changed here too.
    const int ruleWords[15] = {136, 4, 32, 0, 49, 10, 10, 15, INT32_MAX, 2, 400, 0, 100, 1, -1};
    for (int i = 0; i < 15; ++i) g.Word(84 + i, ruleWords[i]);
    g.Word(99, 77);  // the banker block
    for (int i = 131; i < 643; ++i) g.Word(i, -1);
    g.Word(131 + 64, 9);  // seat 1's hand in wall order
    g.Word(131 + 65, 20);
    g.Word(643, 1);
    g.Word(644 + 2, 250);
    // Words 868 to 884. The first two are the bid and the wall start, and the fourth is the wild
    // tile set above.
    const int32_t tail[] = {250, 8, -1, 4, 0, 4, 100, MY_SCORE_MASK, 0, 0, 0, 0, 1, -1, 0, 0, 0};
    for (int i = 0; i < 17; ++i) g.Word(868 + i, tail[i]);
    g.Word(885 + 2, 5);  // claim options
    const int32_t gang[] = {17, -1, -1, 0, 0, 0, 2, -1, 0, 1};
    for (int i = 0; i < 10; ++i) g.Word(893 + i, gang[i]);
    // Three 4 by 4 tables of claim counts fill words 903 to 950. Chi is the second, indexed by the
    // claiming seat's partner as in m_nChiFrom, first index times four plus the second.
    g.Word(903 + 16 + 4 * 1 + 2, 3);  // chi claims of seat 1 from seat 2
    for (int list = 0; list < 5; ++list)
        for (int r = 0; r < 24; ++r)
            for (int i = 0; i < 5; ++i) g.Word(951 + 172 * list + 7 * r + i, -1);
    // Seat 2's records start at 951 + 7 * 12 = 1035. The fourth tile stays -1 for a peng, and the
    // word after it is the other seat.
    for (int m = 0; m < 6; ++m) {  // seat 2's pengs: six of seven kept
        const int rec = 951 + 7 * (6 * 2 + m);
        for (int i = 0; i < 3; ++i) g.Word(rec + i, m);
        g.Word(rec + 4, 3);
    }
    // The count is that of the records written, 6, not the 7 melds the table holds.
    g.Word(951 + 168 + 2, 6);
    for (int i = 1811; i < 1955; ++i) g.Word(i, -1);
    // The first 36 discards are kept and the last four are left out.
    for (int i = 0; i < 36; ++i) g.Word(1811 + i, i);  // 36 of 40 discards
    g.Word(1955, 36);
    for (int i = 1959; i < 2103; ++i) g.Word(i, -1);
    g.Word(1959 + 36 * 3, 112);
    g.Word(2103 + 3, 1);
    g.Word(2107 + 30 * 3 + 4, -6);
    g.Word(2347 + 3, -6);
    const std::vector<BYTE> got(snap.bytes, snap.bytes + sizeof snap.bytes);
    // Comparing word by word names the first wrong word, which can be looked up in the layout,
    // where a plain vector comparison could not.
    for (size_t i = 0; i < got.size(); i += 4)
        ASSERT_EQ(MJ_GetWord(got.data(), i), MJ_GetWord(g.b.data(), i)) << "word " << i / 4;

    // Another viewer: no banker block, and the caller may hide the hand.
    ASSERT_EQ(t.FillSnapshot(snap.bytes, sizeof snap.bytes, 2, FALSE), 1);
    EXPECT_EQ(w(99), -1);
    // Seat 2's hand starts at 131 + 2 * 64, and its own view shows the tile unless the last
    // argument hides it.
    EXPECT_EQ(w(131 + 128), 30);
    ASSERT_EQ(t.FillSnapshot(snap.bytes, sizeof snap.bytes, 2, TRUE), 1);
    EXPECT_EQ(w(131 + 128), -1);
}

// The callbacks belong to the process, not to a table. The last table constructed decides them, so
// building plain also changes the rules for variant, which is still alive.
TEST_F(MJTableTest, SecondTableReplacesTheCallbacks) {
    MJ_TileRuleCallbacks cb = MJ_DefaultTileRuleCallbacks();
    cb.pfnFlowerKind = &mjtest::RedDragonFlower;
    CMJTable variant(1, -1, 1, 4, 3, 0, 3, MJTableRules(), cb);
    EXPECT_EQ(MJ_GetTileRuleCallbacks().pfnFlowerKind, &mjtest::RedDragonFlower);
    EXPECT_EQ(MJ_IsFlowerTile(mjtest::Tile(35), -1, -1, 3), 1);
    CMJTable plain(2, -1, 1, 4, 3, 0, 3, MJTableRules(), MJ_DefaultTileRuleCallbacks());
    EXPECT_EQ(MJ_IsFlowerTile(mjtest::Tile(35), -1, -1, 3), 0);
}

TEST_F(MJTableTest, SmallOperations) {
    // The result is -8 whatever the argument is.
    for (int v : {0, 5, -8, 1000}) EXPECT_EQ(t.Negate(v), -8);
    t.m_nBanker = 3;
    EXPECT_EQ(t.MakeBankerTeams(), 2);
    EXPECT_EQ(t.m_nTeam[3], 0);
    EXPECT_EQ(t.m_nTeam[0], 1);
    EXPECT_EQ(t.GetDealStartSeat(), 3);
    // The search goes down from the given seat and leaves that seat out: from 3 it passes 2 and
    // finds 1, while from 1 it finds nobody and returns -1.
    t.m_nKindCount[1][5] = 1;
    EXPECT_EQ(t.FindNextSeatWithTiles(3), 1);
    EXPECT_EQ(t.FindNextSeatWithTiles(1), -1);
    const int wall[3] = {40, 41, 42};
    t.BuildWall(wall, 3);
    t.m_arrWall[1].nState = 1;
    t.m_arrWall[1].nOwner = 2;
    // The action is filled with 7 so that the -1 in unused words must come from the call. Word 3
    // names the seat, and the tile chosen is 41, the one wall tile that seat 2 holds.
    std::vector<int32_t> action(90, 7);
    action[3] = 2;
    ASSERT_EQ(t.MakeAutoDiscard(action.data(), 90), 1);
    EXPECT_EQ(action[20], 1);
    EXPECT_EQ(action[25], 1);
    EXPECT_EQ(action[26], 41);
    EXPECT_EQ(action[27], -1);
    EXPECT_EQ(action[89], -1);
    EXPECT_EQ(t.MakeAutoDiscard(action.data(), 89), 0);
    t.BeginPlay();
    // The mask is compared with the whole constant, so that every bit in it must be set.
    EXPECT_EQ(t.m_dwStatus & STATUS_MJ_PLAYING, STATUS_MJ_PLAYING);
    int32_t res[MJResultHeader::WORDS] = {};
    res[MJResultHeader::W_ROUND_VALUE] = 4;
    t.m_nRoundValue = 1;
    EXPECT_EQ(t.AccumulateRoundValue(res, MJResultHeader::WORDS), 5);
    // The rights flag follows the owner's words at round start.
    for (int s = 0; s < 4; ++s) t.AddPlayer(new Player(10 + s, s));
    t.m_dwUserRights[2] = USER_RIGHT_CLAIM_SKIP;
    RoundStartArgs a;
    a.nMaxScore = 100;
    a.nMaxPlayerRounds = 10;
    a.nMaxTableRounds = 10;
    a.nScoreBaseArg = 1;
    EXPECT_EQ(t.StartRound(nullptr, a), 1);
    EXPECT_TRUE(t.m_bRightsFlag);
}

}  // namespace
