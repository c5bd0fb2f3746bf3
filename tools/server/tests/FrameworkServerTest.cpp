// The framework's requests over loopback, against the room scenarios of
// tools/scenarios: test clients on the project's socket library (raw, for
// byte-exact bodies, and the client's own server link with a fake
// application) check every answer and every notification against golden
// bytes written here by offset; the match timeline; the push port.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <fstream>
#include <random>

#include "net/ServerConnection.h"
#include "platform/base/Clock.h"
#include "platform/net/Socket.h"
#include "testsupport/FakeServerLink.h"
#include "tools/server/tests/LinkClient.h"
#include "tools/server/tests/NoticeChecks.h"
#include "tools/server/tests/ServerRig.h"

namespace {

using namespace servertest;

const std::string kSilverRoom =
    std::string("Scenario=") + SRV_SCENARIO_DIR + "/fixtures/room_silver_safe_box.ini\n";
const std::string kMatchRoom = std::string("Scenario=") + SRV_SCENARIO_DIR + "/fixtures/match_timeline.ini\n";

std::vector<BYTE> EnterAt(DWORD dwUser, int nRoom, int nTable, int nSeat) {
    return Words({static_cast<int32_t>(dwUser), 0, 357, nRoom, nTable, nSeat}, SrvLoginRecord::SIZE);
}

// The golden bodies, by the offsets the client reads.
std::vector<BYTE> SeatSilver(int32_t nUser, int32_t nSeat, int32_t nKind, int32_t nAmount, int32_t nSilver,
                             int32_t nBase) {
    return Words({nUser, nSeat, nKind, nAmount, nSilver, nBase}, 24);
}
// The silver room's table base between hands: its poorest seat holds 8,000 or 8,100.
constexpr int32_t kRoomBase = 64;
std::vector<BYTE> ChatLine(int32_t nSender, const std::string& text) {
    return Put(Words({nSender, 0, 8}, 292), 36, text + "\r\n");
}

// A raw client seated at the silver room's table 2, its notices so far taken.
struct CRawSeat {
    CTestClient client;
    CRawSeat(CServerRig& rig, DWORD dwUser, int nSeat) : client(rig.Key(), kGreeting) {
        EXPECT_TRUE(client.Connect(rig.Port()));
        EXPECT_EQ(client.Request(SRV_GR_ENTER_GAME, EnterAt(dwUser, 7, 2, nSeat), TRUE).dwCode,
                  SRV_RC_ENTERED);
    }
    // Every notice that arrives within dwMs of the last one.
    std::vector<CTestNotice> Drain(DWORD dwMs = 200) {
        std::vector<CTestNotice> out;
        CTestNotice n;
        while (client.WaitNotice(&n, dwMs)) out.push_back(n);
        return out;
    }
    std::vector<CTestNotice> Next(size_t nCount) {
        std::vector<CTestNotice> out;
        CTestNotice n;
        while (out.size() < nCount && client.WaitNotice(&n, 5000)) out.push_back(n);
        return out;
    }
};

// Every framework request of a seated player in the silver room, in turn,
// with its answer and what each of the two players is told.
TEST(FrameworkServer, EveryRequestIsAnsweredByteForByte) {
    CServerRig rig(kSilverRoom);
    CRawSeat a(rig, 5001, 0);
    CRawSeat b(rig, 5003, 2);
    a.Drain();  // the bots' readiness
    b.Drain();
    const int32_t kCode = 1234 + 5678 + 12345 + 6789;  // the keypad's sum of 12345678 with key word 123456789
    const std::vector<BYTE> machine = Put(Words({5001, 357}, 76), 8, "MACHINE-0001");
    std::vector<BYTE> transferOut = Words({5001, 357, 7, 2, 0, 3000}, 112);
    transferOut[84] = 1;
    std::vector<BYTE> transferIn = Words({5001, 357, 7, 2, 0, 2000, kCode}, 112);
    transferIn[84] = 2;
    std::vector<BYTE> transferInB = Words({5003, 357, 7, 2, 2, 100, 0}, 112);
    transferInB[84] = 2;
    const std::vector<BYTE> claim = Put(Words({5001, 7, 2, 0}, 104), 16, "东风");
    const struct {
        const char* pszName;
        bool bFromA;
        DWORD dwCode;
        std::vector<BYTE> body;
        BOOL bWait;
        DWORD dwResult;
        std::vector<BYTE> reply;
        std::vector<CExpectNotice> toA, toB;
    } kSteps[] = {
        {"in-game check, no hand", true, 201130, Words({5001, 7, 2, 0}, 32), TRUE, 10, {}, {}, {}},
        {"open the safe box", true, 200040, machine, TRUE, 10, Words({0, 50000, 1}, 32), {}, {}},
        {"no password", false, 200043, Words({5003, 357}, 76), TRUE, 60000, {}, {}, {}},
        {"the key word", true, 200043, machine, TRUE, 10, Words({0, 123456789}, 24), {}, {}},
        {"into the safe box",
         true,
         200042,
         transferOut,
         TRUE,
         10,
         {},
         {{211600, SeatSilver(5001, 0, 2, 3000, 17000, kRoomBase)}},
         {{211600, SeatSilver(5001, 0, 2, 3000, 17000, kRoomBase)}}},
        {"out with the code",
         true,
         200041,
         transferIn,
         TRUE,
         10,
         {},
         {{211600, SeatSilver(5001, 0, 1, 2000, 19000, kRoomBase)}},
         {{211600, SeatSilver(5001, 0, 1, 2000, 19000, kRoomBase)}}},
        {"out without a password",
         false,
         200041,
         transferInB,
         TRUE,
         10,
         {},
         {{211600, SeatSilver(5003, 2, 1, 100, 8100, kRoomBase)}},
         {{211600, SeatSilver(5003, 2, 1, 100, 8100, kRoomBase)}}},
        {"a welfare grant",
         true,
         214000,
         claim,
         TRUE,
         10,
         Words({3000}, 4),
         {{211600, SeatSilver(5001, 0, 3, 3000, 22000, kRoomBase)}},
         {{211600, SeatSilver(5001, 0, 3, 3000, 22000, kRoomBase)}}},
        {"a second grant",
         true,
         214000,
         claim,
         TRUE,
         60031,
         Put(std::vector<BYTE>(25), 0, "当日领取已达领取次数上限"),
         {},
         {}},
        {"chat",
         true,
         201211,
         Put(Put(Words({5001, 7, 2, 0}, 128), 16, "MACHINE-0001"), 48, "你好"),
         FALSE,
         0,
         {},
         {{211200, ChatLine(5001, "你好")}},
         {{211200, ChatLine(5001, "你好")}}},
        {"a call",
         true,
         201200,
         Words({5001, 7, 2, 0, 5003, 2}, 40),
         FALSE,
         0,
         {},
         {{201200, Words({5001, 7, 2, 0, 5003, 2}, 40)}},
         {{201200, Words({5001, 7, 2, 0, 5003, 2}, 40)}}},
        {"details outside a match", true, 201230, Words({7, 5001, 5003}, 32), FALSE, 0, {}, {}, {}},
        {"pulse", true, 201020, Words({5001, 120, 300}, 16), FALSE, 0, {}, {}, {}},
        {"another user left the hall",
         true,
         201120,
         Words({5006, 7, 3, 1, 1, 2, 0, 5001}, 96),
         FALSE,
         0,
         {},
         {},
         {}},
        {"a notification failed",
         true,
         201162,
         Words({5001, 7, 2, 0, 0, 211600, 0, 24}, 128),
         FALSE,
         0,
         {},
         {},
         {}},
        {"an unknown request", false, 201303, Words({5003, 357, 7, 2, 2, 10}, 192), TRUE, 1000, {}, {}, {}},
        {"leave", false, 201125, Words({5003, 7, 2, 2, 0, 2, 2, 5003}, 96), TRUE, 10, {}, {}, {}},
    };
    for (const auto& s : kSteps) {
        SCOPED_TRACE(s.pszName);
        CRawSeat& from = s.bFromA ? a : b;
        const CTestReply r = from.client.Request(s.dwCode, s.body, s.bWait);
        ASSERT_TRUE(r.bOk);
        if (s.bWait) {
            EXPECT_EQ(r.dwCode, s.dwResult);
            EXPECT_EQ(r.body, s.reply);
        }
        // A version check behind it: what the step caused has been sent before its answer.
        EXPECT_EQ(a.client.Request(SRV_GR_CHECK_VERSION, {}, TRUE).dwCode, SRV_RC_OK);
        EXPECT_EQ(b.client.Request(SRV_GR_CHECK_VERSION, {}, TRUE).dwCode, SRV_RC_OK);
        EXPECT_TRUE(SameNotices(a.Drain(50), s.toA));
        EXPECT_TRUE(SameNotices(b.Drain(50), s.toB));
    }
    // The welfare configuration: at once, 124 bytes, not granting, made now.
    const CTestReply w = a.client.Request(214010, Words({5001, 7, 2, 0, 0, 33}, 320), TRUE);
    EXPECT_EQ(w.dwCode, SRV_RC_OK);
    std::vector<BYTE> config(124, 0);
    config = Words({0, 33}, 124);
    const std::vector<BYTE> status = Words({2}, 4);
    std::copy(status.begin(), status.end(), config.begin() + 72);
    const std::vector<BYTE> when = Words({static_cast<int32_t>(PlatTime())}, 4);
    std::copy(when.begin(), when.end(), config.begin() + 92);
    EXPECT_EQ(w.body, config);
    const std::string log = rig.Log();
    for (const char* pszLine :
         {"opens the safe box from machine \"MACHINE-0001\"", "pulse: average 120 ms, largest 300 ms",
          "unknown request 201303 (192 bytes), answered 1000", "the hall reports user 5006 left seat 1",
          "could not handle notification 211600"})
        EXPECT_NE(log.find(pszLine), std::string::npos) << pszLine;
    EXPECT_EQ(log.find("12345678"), std::string::npos);
    EXPECT_EQ(log.find(std::to_string(kCode)), std::string::npos);
}

// Chat from one client reaches both players of its table and a room user at
// another table; a text that runs to the body's end without its NUL is cut
// at 250 bytes.
TEST(FrameworkServer, ChatReachesEveryoneInTheRoom) {
    CServerRig rig(kSilverRoom);
    CLinkClient a(rig, 5001, 2, 0);
    CLinkClient b(rig, 5003, 2, 2);
    CLinkClient c(rig, 5006, 3, 1);
    CString error;
    ASSERT_TRUE(a.conn.SendChat(error, "大家好"));
    for (CLinkClient* p : {&a, &b, &c})
        EXPECT_EQ(p->Of(211200, 1), std::vector<std::vector<BYTE>>{ChatLine(5001, "大家好")});
    std::vector<BYTE> longLine = Words({5003, 7, 2, 2}, 48);
    for (int i = 0; i < 300; ++i) longLine.push_back(static_cast<BYTE>('a' + i % 26));
    ASSERT_TRUE(b.conn.Request(error, 201211, static_cast<DWORD>(longLine.size()), longLine.data(), nullptr,
                               nullptr, FALSE));
    const std::string cut(reinterpret_cast<const char*>(longLine.data()) + 48, 250);
    for (CLinkClient* p : {&a, &b, &c}) EXPECT_EQ(p->Of(211200, 2).back(), ChatLine(5003, cut));
}

// A call reaches the caller and the called player only; a force-quit request
// reaches the other player of the table, the bots agree at once, the other
// player's yes reaches the table and lets the asker go (211010, word 8 set).
TEST(FrameworkServer, CallsAndForceQuitsReachTheRightClients) {
    CServerRig rig(kSilverRoom);
    CLinkClient a(rig, 5001, 2, 0);
    CLinkClient b(rig, 5003, 2, 2);
    CLinkClient c(rig, 5006, 3, 1);
    CString error;
    a.app.nCalledSeat = 2;
    ASSERT_TRUE(a.conn.CallPlayer(error, 5003));
    const std::vector<BYTE> call = Words({5001, 7, 2, 0, 5003, 2}, 40);
    EXPECT_EQ(a.Of(201200, 1), std::vector<std::vector<BYTE>>{call});
    EXPECT_EQ(b.Of(201200, 1), std::vector<std::vector<BYTE>>{call});
    // The hand begins: both players ready, the bots were ready on their seats.
    ASSERT_TRUE(a.conn.SendStart(error));
    ASSERT_TRUE(b.conn.SendStart(error));
    ASSERT_FALSE(a.Of(211040, 1).empty());
    ASSERT_TRUE(a.conn.Request201212(error, "家里有事"));
    const std::vector<BYTE> ask = Put(Words({5001, 7, 2, 0}, 84), 20, "家里有事");
    EXPECT_EQ(b.Of(201212, 1), std::vector<std::vector<BYTE>>{ask});
    const std::vector<std::vector<BYTE>> bots = {Words({900101, 7, 2, 1, 5001, 1}, 40),
                                                 Words({900103, 7, 2, 3, 5001, 1}, 40)};
    EXPECT_EQ(a.Of(201213, 2), bots);
    EXPECT_EQ(b.Of(201213, 2), bots);
    ASSERT_TRUE(b.conn.Request201213(error, 5001, 1));
    std::vector<std::vector<BYTE>> answers = bots;
    answers.push_back(Words({5003, 7, 2, 2, 5001, 1}, 40));
    EXPECT_EQ(a.Of(201213, 3), answers);
    EXPECT_EQ(b.Of(201213, 3), answers);
    const std::vector<BYTE> left = Words({5001, 0, 0, 0, 0, 0, 0, 2, 1}, 36);
    EXPECT_EQ(a.Of(211010, 1), std::vector<std::vector<BYTE>>{left});
    EXPECT_EQ(b.Of(211010, 1), std::vector<std::vector<BYTE>>{left});
    // The asker has left its seat: its check answers that no game holds it.
    EXPECT_FALSE(a.conn.Request201130(error));
    // The room user at the other table heard none of it.
    EXPECT_EQ(c.Count(201200) + c.Count(201212) + c.Count(201213) + c.Count(211010), 0u);
    EXPECT_NE(rig.Log().find("the others let user 5001 quit table 2"), std::string::npos);
}

// Silver into the safe box and back out with the protection password, the
// daily limit, two wrong codes and the third, through the client's own
// requests and texts; the balances match the scenario's afterwards.
TEST(FrameworkServer, SafeBoxSequenceEndsWithTheScenariosBalances) {
    CServerRig rig(kSilverRoom);
    CLinkClient a(rig, 5001, 2, 0);
    CString error;
    int nAmount = 3000;
    DWORD dwResult = 0;
    EXPECT_TRUE(a.conn.TransferSilverOut(error, &nAmount, &dwResult));
    DWORD adwKey[6] = {};
    ASSERT_TRUE(a.conn.Request200043(error, adwKey, &dwResult));
    EXPECT_EQ(adwKey[1], 123456789u);
    const int kCode = 1234 + 5678 + 12345 + 6789;
    EXPECT_TRUE(a.conn.TransferSilverIn(error, 2000, kCode));
    EXPECT_EQ(error, CString("银子已经成功划入您指定的游戏。"));
    EXPECT_FALSE(a.conn.TransferSilverIn(error, 7001, kCode));
    EXPECT_EQ(error,
              CString("系统限定每日划入【测试麻将】不能超过10000两，\r\n今天您最多还可以划入7000两。"));
    EXPECT_FALSE(a.conn.TransferSilverIn(error, 100, kCode + 1));
    EXPECT_EQ(error, CString("保护密码计算结果错误。"));
    EXPECT_FALSE(a.conn.TransferSilverIn(error, 100, 0));
    EXPECT_EQ(error, CString("保护密码计算结果错误。"));
    EXPECT_FALSE(a.conn.TransferSilverIn(error, 100, 7));
    EXPECT_EQ(error, CString("由于您连续的保护密码计算结果错误,系统禁止您在这段时间内取银子。"));
    EXPECT_FALSE(a.conn.TransferSilverIn(error, 100, kCode));  // locked now, even with the right code
    DWORD adwBox[8] = {};
    ASSERT_TRUE(a.conn.OpenSafeBox(error, adwBox));
    EXPECT_EQ(adwBox[1], 50000u + 3000u - 2000u);
    // The other seats stand empty: no base to name.
    const std::vector<std::vector<BYTE>> silver = {SeatSilver(5001, 0, 2, 3000, 17000, 0),
                                                   SeatSilver(5001, 0, 1, 2000, 19000, 0)};
    EXPECT_EQ(a.Of(211600, 2), silver);
}

// A client that keeps sending bad values is let go after the third; a body
// naming another user's silver is let go at once.
TEST(FrameworkServer, AClientThatKeepsMisbehavingIsDisconnected) {
    CServerRig rig(kSilverRoom);
    CRawSeat a(rig, 5001, 0);
    std::vector<BYTE> nothing = Words({5001, 357, 7, 2, 0, 0}, 112);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(a.client.Request(200042, nothing, TRUE).dwCode, SRV_RC_BAD_PARAMETER);
    CTestNotice n;
    bool bClosed = false;
    while (!bClosed && a.client.WaitNotice(&n, 5000)) bClosed = n.bLibrary && n.dwCode == YSK_NOTICE_CLOSED;
    EXPECT_TRUE(bClosed);
    const std::string log = rig.Log();
    EXPECT_NE(log.find("refused: a transfer of less than 1 (request 200042) (3 of 3)"), std::string::npos)
        << log;
    EXPECT_NE(log.find("dropped: keeps sending bad values (user 5001, table 2, seat 0)"), std::string::npos);

    CRawSeat b(rig, 5003, 2);
    b.client.Request(200042, Words({5001, 357, 7, 2, 0, 100}, 112), TRUE, 300);
    bClosed = false;
    while (!bClosed && b.client.WaitNotice(&n, 5000)) bClosed = n.bLibrary && n.dwCode == YSK_NOTICE_CLOSED;
    EXPECT_TRUE(bClosed);
    EXPECT_NE(rig.Log().find("dropped: a transfer for a seat the link does not hold (user 5003"),
              std::string::npos);
}

// ---------------------------------------------------------------- match rooms

// A match player record of 288 bytes by its offsets, with what the scenario gives.
std::vector<BYTE> MatchPlayer(int32_t nUser, const std::string& name, int32_t nCharacter, int32_t nRankLevel,
                              int32_t nRankPoints, int32_t nScore, int32_t nSilver, int32_t nMatchWins,
                              int32_t nMatchLosses) {
    std::vector<BYTE> b = Put(Words({nUser, 0, 0, 0, nCharacter}, 288), 20, name);
    const std::pair<size_t, int32_t> words[] = {{96, nRankLevel}, {100, nRankPoints}, {188, nScore},
                                                {192, nSilver},   {196, nMatchWins},  {200, nMatchLosses},
                                                {264, 200}};
    for (const auto& w : words) {
        const std::vector<BYTE> v = Words({w.second}, 4);
        std::copy(v.begin(), v.end(), b.begin() + static_cast<long>(w.first));
    }
    return b;
}

std::vector<BYTE> MatchLogin(int32_t nUser) {
    return Put(Words({nUser, 0, 357, 0x4D31, 9, 4, -1}, 176), 28, "MACHINE-0002");
}

// Players enter the match room (entered, not signed up, signed up then
// entered), sign up and withdraw by the scenario's answers, and the
// timeline reaches them in order on the server's clock.
TEST(FrameworkServer, AMatchPushesItsTimelineInOrder) {
    CServerRig rig(kMatchRoom);
    CTestClient m1(rig.Key(), kGreeting), m5(rig.Key(), kGreeting), m2(rig.Key(), kGreeting);
    for (CTestClient* c : {&m1, &m5, &m2}) ASSERT_TRUE(c->Connect(rig.Port()));
    const std::vector<BYTE> p6101 = MatchPlayer(6101, "甲", 2, 3, 120, 1500, 5000, 2, 1);
    std::vector<BYTE> entry(p6101.begin(), p6101.begin() + 260);
    const std::vector<BYTE> status = Words({0, 0, 100, 0, 0, 0, 0, 0, 90, 200, 0, 7}, 68);
    entry.insert(entry.end(), status.begin(), status.end());
    CTestReply r = m1.Request(201220, MatchLogin(6101), TRUE);
    EXPECT_EQ(r.dwCode, 210500u);
    EXPECT_EQ(r.body, entry);
    EXPECT_EQ(m5.Request(201220, MatchLogin(6105), TRUE).dwCode, 210521u);
    // A second link of the same user is not let in.
    CTestClient again(rig.Key(), kGreeting);
    ASSERT_TRUE(again.Connect(rig.Port()));
    EXPECT_EQ(again.Request(201220, MatchLogin(6101), TRUE).dwCode, SRV_RC_OBJECT_EXISTS);
    // Signing up is accepted and the next entry lets the player in.
    ASSERT_TRUE(m5.Request(201231, Words({6105, 357, 9}, 56), FALSE).bOk);
    CTestNotice n;
    ASSERT_TRUE(m5.WaitNotice(&n, 5000));
    EXPECT_EQ(n.dwCode, 211203u);
    EXPECT_TRUE(n.body.empty());
    EXPECT_EQ(m5.Request(201220, MatchLogin(6105), TRUE).dwCode, 210500u);
    // A withdrawal this match refuses, with its text.
    EXPECT_EQ(m2.Request(201220, MatchLogin(6102), TRUE).dwCode, 210500u);
    ASSERT_TRUE(m2.Request(201232, Words({6102, 357, 9}, 56), FALSE).bOk);
    ASSERT_TRUE(m2.WaitNotice(&n, 5000));
    EXPECT_EQ(n.dwCode, 211206u);
    EXPECT_EQ(n.body, Put(std::vector<BYTE>(80), 16, "比赛即将开始，不能退赛"));
    // The details of a player, held beside the user list.
    ASSERT_TRUE(m1.Request(201230, Words({9, 6101, 6103}, 32), FALSE).bOk);
    ASSERT_TRUE(m1.WaitNotice(&n, 5000));
    EXPECT_EQ(n.dwCode, 211241u);
    std::vector<BYTE> detail = Put(Words({6103}, 160), 20, "丙");
    detail[76] = 200;  // the value after the slash of the rank points
    // The eight words from 104 are the record's from 184: its score and silver among them.
    const std::vector<BYTE> carried = Words({0, 1200, 100000}, 12);
    std::copy(carried.begin(), carried.end(), detail.begin() + 104);
    EXPECT_EQ(n.body, detail);

    rig.Clock().AdvanceMs(13000);
    std::vector<BYTE> table = Words({9, 0x4D31, 4, 4}, 244);
    table[224] = 2;  // the elimination round
    for (const std::vector<BYTE>& p : {p6101, MatchPlayer(6102, "乙", 0, 0, 0, 900, 100000, 0, 0),
                                       MatchPlayer(6103, "丙", 0, 0, 0, 1200, 100000, 0, 0),
                                       MatchPlayer(6104, "丁", 0, 0, 0, 300, 100000, 0, 0)})
        table.insert(table.end(), p.begin(), p.end());
    std::vector<BYTE> ranking = Words({0, 5, 2, 5, 0, 1}, 24 + 5 * 64);
    const struct {
        int32_t nUser, nScore;
        const char* pszName;
    } kRows[] = {
        {6101, 1500, "甲"}, {6103, 1200, "丙"}, {6102, 900, "乙"}, {6104, 300, "丁"}, {6105, 0, "戊"}};
    for (size_t i = 0; i < 5; ++i) {
        const std::vector<BYTE> row =
            Put(Words({kRows[i].nUser, kRows[i].nScore, 0, static_cast<int32_t>(i + 1)}, 64), 32,
                kRows[i].pszName);
        std::copy(row.begin(), row.end(), ranking.begin() + static_cast<long>(24 + 64 * i));
    }
    const std::vector<BYTE> result =
        Put(Words({0, 0, 0, 6101, 1, 2, 30, 5, 800, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   0,
                   0, 0, 0, 0,    0, 0, 0,  0, 0,   0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 150, 200},
                  224),
            44, "冠军奖杯");
    const std::vector<CExpectNotice> timeline = {
        {211242, Words({0, 0, 3}, 16)},
        {211242, Words({0, 0, 4}, 16)},
        {211199, Words({9, 0x4D31}, 16)},
        {211150, table},
        {211170, ranking},
        {211220, Put(Words({0, 0, 0, 0, 0, 2, 8}, 156), 28, "本轮还有两桌")},
        {211190, Words({9, 0x4D31}, 40)},
        {211191, result},
    };
    std::vector<CTestNotice> got;
    while (got.size() < timeline.size() && m1.WaitNotice(&n, 5000)) got.push_back(n);
    EXPECT_TRUE(SameNotices(got, timeline));
    // The others see the same steps, without a table they do not sit at or a result of another player.
    std::vector<CExpectNotice> others(timeline.begin(), timeline.end() - 1);
    std::vector<CTestNotice> got5;
    while (got5.size() < others.size() - 1 && m5.WaitNotice(&n, 5000)) got5.push_back(n);
    others.erase(others.begin() + 3);
    EXPECT_TRUE(SameNotices(got5, others));
    // After its table the player asks for it with its new place: the request is taken.
    EXPECT_TRUE(m1.Request(201161, Words({6101, 9, 4, 0}, 32), FALSE).bOk);
    EXPECT_TRUE(m1.Request(201221, Words({6101, 0x4D31, 9, 0}, 32), FALSE).bOk);
    EXPECT_EQ(m1.Request(SRV_GR_CHECK_VERSION, {}, TRUE).dwCode, SRV_RC_OK);
    const std::string log = rig.Log();
    EXPECT_NE(log.find("user 6101 asks for its match table 4"), std::string::npos);
    EXPECT_NE(log.find("user 6101 has seen the match begin"), std::string::npos);
}

// ---------------------------------------------------------------- the push port

// A test's side of the push port: lines out, answers back.
std::string Hex(const std::vector<BYTE>& b) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (BYTE x : b) {
        s += digits[x >> 4];
        s += digits[x & 15];
    }
    return s;
}

TEST(FrameworkServer, ThePushPortSendsWhatItIsToldAndLogsIt) {
    CServerRig rig(kSilverRoom + "PushPort=any\n");
    ASSERT_NE(rig.server->GetPushPort(), 0);
    CRawSeat a(rig, 5001, 0);
    CRawSeat b(rig, 5003, 2);
    a.Drain();
    b.Drain();
    CPushClient push(rig.server->GetPushPort());
    std::vector<BYTE> big(65536);
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<BYTE>(i * 7 + 3);
    EXPECT_EQ(push.Line("push 5001 60031 ab"), "ok");
    EXPECT_EQ(push.Line("push 5001 211400 " + Hex(big)), "ok");
    EXPECT_EQ(push.Line("push 5001 211230"), "ok");
    EXPECT_TRUE(SameNotices(a.Next(3), {{60031, {0xAB}}, {211400, big}, {211230, {}}}));
    const struct {
        const char* pszLine;
        const char* pszAnswer;
    } kBad[] = {
        {"push 5001 211400 abc", "error: the body must be whole bytes of hex, at most 256 KiB"},
        {"push 5001 211400 zz", "error: the body is not hex"},
        {"push x 211400 00", "error: push takes a user id, a code and a hex body"},
        {"push 5001", "error: push takes a user id, a code and a hex body"},
        {"push 4294967296 1 00", "error: push takes a user id, a code and a hex body"},
        {"push 777 211230", "error: user 777 has no link"},
        {"drop", "error: drop takes a user id"},
        {"reboot now", "error: no command reboot"},
        {"", "error: an empty line"},
        {"script /no/such/file", "error: cannot read the script"},
    };
    for (const auto& c : kBad) EXPECT_EQ(push.Line(c.pszLine), c.pszAnswer) << c.pszLine;
    // Scripts: lines in order up to the first that fails; never a script inside one.
    std::ofstream(rig.DiskPath("nested.txt")) << "script " << rig.DiskPath("nested.txt") << "\n";
    EXPECT_EQ(push.Line("script " + rig.DiskPath("nested.txt")), "error: line 1: no script inside a script");
    std::ofstream(rig.DiskPath("stops.txt"))
        << "push 5001 211230 99\npush 5001 211230 9\npush 5001 211230 98\n";
    EXPECT_EQ(push.Line("script " + rig.DiskPath("stops.txt")),
              "error: line 2: the body must be whole bytes of hex, at most 256 KiB");
    std::ofstream(rig.DiskPath("two.txt")) << "# to both players, then the second one goes\n"
                                           << "push 5003 211230\r\n\npush 5001 211230 0102\ndrop 5003\n";
    EXPECT_EQ(push.Line("script " + rig.DiskPath("two.txt")), "ok");
    EXPECT_TRUE(SameNotices(a.Next(2), {{211230, {0x99}}, {211230, {0x01, 0x02}}}));
    std::vector<CTestNotice> gotB = b.Next(2);
    ASSERT_EQ(gotB.size(), 2u);
    EXPECT_EQ(gotB[0].dwCode, 211230u);
    EXPECT_TRUE(gotB[1].bLibrary);
    EXPECT_EQ(gotB[1].dwCode, YSK_NOTICE_CLOSED);
    // A looker-on is reached as a player is: a push, then a drop. (No hand
    // runs at the table: it enters as a player would.)
    CTestClient looker(rig.Key(), kGreeting);
    ASSERT_TRUE(looker.Connect(rig.Port()));
    ASSERT_EQ(
        looker
            .Request(SRV_GR_ENTER_GAME,
                     Words({9001, 0, 357, 7, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, SrvLoginRecord::SIZE), TRUE)
            .dwCode,
        SRV_RC_ENTERED);
    CTestNotice seen;
    while (looker.WaitNotice(&seen, 200)) {
    }
    EXPECT_EQ(push.Line("push 9001 211230 07"), "ok");
    EXPECT_EQ(push.Line("drop 9001"), "ok");
    std::vector<CTestNotice> gotLooker;
    while (gotLooker.size() < 2 && looker.WaitNotice(&seen, 5000)) gotLooker.push_back(seen);
    ASSERT_EQ(gotLooker.size(), 2u);
    EXPECT_TRUE(SameNotices({gotLooker[0]}, {{211230, {0x07}}}));
    EXPECT_TRUE(gotLooker[1].bLibrary);
    EXPECT_EQ(gotLooker[1].dwCode, YSK_NOTICE_CLOSED);
    // A close under the link: the client sees its connection end.
    EXPECT_EQ(push.Line("close 5001"), "ok");
    std::vector<CTestNotice> gotA = a.Next(1);
    ASSERT_EQ(gotA.size(), 1u);
    EXPECT_TRUE(gotA[0].bLibrary);
    const std::string log = rig.Log();
    for (const char* pszLine :
         {"push port: push 5001 211400 (65536 bytes): ok",
          "push port: push 777 211230 (0 bytes): error: user 777 has no link",
          "push port: a line that does not parse (no command reboot)", "push port: drop 5003: ok",
          "push port: close 5001: ok", "dropped: dropped by the push port (user 5003"})
        EXPECT_NE(log.find(pszLine), std::string::npos) << pszLine;
}

// Ten thousand bodies of random lengths, bytes and codes pushed to a client
// that only counts them: every one arrives and the server goes on.
TEST(FrameworkServer, TenThousandRandomPushesAllArrive) {
    CServerRig rig(kSilverRoom + "PushPort=any\n");
    CRawSeat a(rig, 5001, 0);
    a.Drain();
    CPushClient push(rig.server->GetPushPort());
    std::mt19937 random(20240301);
    size_t nCounted = 0;
    CTestNotice n;
    const int kPushes = 10000, kBatch = 100;
    for (int done = 0; done < kPushes; done += kBatch) {
        std::string lines;
        for (int i = 0; i < kBatch; ++i) {
            std::vector<BYTE> body(random() % 600);
            for (BYTE& x : body) x = static_cast<BYTE>(random());
            lines += "push 5001 " + std::to_string(random()) + " " + Hex(body) + "\n";
        }
        push.Send(lines);
        for (int i = 0; i < kBatch; ++i) ASSERT_EQ(push.Answer(), "ok") << done + i;
        while (a.client.WaitNotice(&n, 0)) nCounted += n.bLibrary ? 0 : 1;
    }
    while (nCounted < static_cast<size_t>(kPushes) && a.client.WaitNotice(&n, 5000))
        nCounted += n.bLibrary ? 0 : 1;
    EXPECT_EQ(nCounted, static_cast<size_t>(kPushes));
    EXPECT_EQ(a.client.Request(SRV_GR_CHECK_VERSION, {}, TRUE).dwCode, SRV_RC_OK);
}

}  // namespace
