// The welfare activity, the share texts and the bots' chat over loopback:
// raw test clients on the project's socket library at the welfare scenario's
// table, the push port driving the activity and the server's clock, and every
// answer and notification checked against golden bytes written by offset.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "testsupport/TempFolder.h"
#include "tools/server/tests/LinkClient.h"
#include "tools/server/tests/NoticeChecks.h"
#include "tools/server/tests/ServerRig.h"

namespace {

using namespace servertest;

const std::string kWelfareRoom =
    std::string("Scenario=") + SRV_SCENARIO_DIR + "/fixtures/welfare_activity.ini\n";
const std::string kShareRoom = std::string("Scenario=") + SRV_SCENARIO_DIR + "/fixtures/share_texts.ini\n";

std::vector<BYTE> PutWord(std::vector<BYTE> b, size_t nWord, int32_t v) {
    for (size_t i = 0; i < 4; ++i)
        b.at(4 * nWord + i) = static_cast<BYTE>(static_cast<uint32_t>(v) >> (8 * i));
    return b;
}

// The golden bodies, by the offsets the client reads.
std::vector<BYTE> Activity(int32_t nId) {
    return Words({0, 0, 0, 0, nId}, 20);
}
// nBase: the table's base at the silver then; the player at the line's 200 makes 2.
std::vector<BYTE> WelfareSeatSilver(int32_t nUser, int32_t nSeat, int32_t nAmount, int32_t nSilver,
                                    int32_t nBase) {
    return Words({nUser, nSeat, 3, nAmount, nSilver, nBase}, 24);
}
std::vector<BYTE> Text(const std::string& text) {
    return Put(std::vector<BYTE>(text.size() + 1), 0, text);
}
// Word 1 the id, 16-23 the window, status, count, lines, maximum and the time it was made.
std::vector<BYTE> Config(int32_t nId, std::initializer_list<int32_t> words1623) {
    std::vector<BYTE> b = PutWord(std::vector<BYTE>(124), 1, nId);
    size_t i = 16;
    for (int32_t w : words1623) b = PutWord(b, i++, w);
    return b;
}
std::vector<BYTE> Claim(int32_t nUser, int32_t nSeat, int32_t nActivity, int32_t nMode) {
    std::vector<BYTE> b = Words({nUser, 7, 2, nSeat}, 104);
    return PutWord(PutWord(b, 13, nActivity), 14, nMode);
}
std::vector<BYTE> Query(int32_t nAt16, int32_t nAt20) {
    return Words({5001, 7, 2, 0, nAt16, nAt20}, 320);
}

// A raw client seated at the scenario's table 2.
struct CWelfareSeat {
    CTestClient client;
    CWelfareSeat(CServerRig& rig, DWORD dwUser, int nSeat) : client(rig.Key(), kGreeting) {
        EXPECT_TRUE(client.Connect(rig.Port()));
        const std::vector<BYTE> login =
            Words({static_cast<int32_t>(dwUser), 0, 357, 7, 2, nSeat}, SrvLoginRecord::SIZE);
        EXPECT_EQ(client.Request(SRV_GR_ENTER_GAME, login, TRUE).dwCode, SRV_RC_ENTERED);
    }
    std::vector<CTestNotice> Drain(DWORD dwMs = 100) {
        std::vector<CTestNotice> out;
        CTestNotice n;
        while (client.WaitNotice(&n, dwMs)) out.push_back(n);
        return out;
    }
};

// A player refused at the start for want of silver hears of the activity
// again (its client claims while no hand runs); the other player hears only
// whose silver is short.
TEST(WelfareLink, APlayerRefusedForSilverHearsOfTheActivity) {
    mjtest::CTempFolder dir;
    std::ifstream in(std::string(SRV_SCENARIO_DIR) + "/fixtures/welfare_activity.ini", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t at = text.find("Silver=150");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 10, "Silver=0");
    dir.Write("broke.ini", text);
    CServerRig rig("Scenario=" + dir.Disk("broke.ini") + "\n");
    CWelfareSeat a(rig, 5001, 0);  // 0 silver, 20 in the safe box
    CWelfareSeat b(rig, 5003, 2);
    a.Drain();
    b.Drain();
    a.client.Request(SRV_GR_START, Words({5001, 7, 2, 0}, 32), FALSE);
    b.client.Request(SRV_GR_START, Words({5003, 7, 2, 2}, 32), FALSE);
    auto codes = [](const std::vector<CTestNotice>& v) {
        std::vector<DWORD> c;
        for (const CTestNotice& n : v)
            if (n.dwCode == SRV_GN_SILVER_TOO_LOW || n.dwCode == SRV_GN_WELFARE_ACTIVITY ||
                n.dwCode == SRV_GN_ROUND_START)
                c.push_back(n.dwCode);
        return c;
    };
    const std::vector<CTestNotice> toA = a.Drain(500), toB = b.Drain(200);
    EXPECT_EQ(codes(toA), (std::vector<DWORD>{SRV_GN_SILVER_TOO_LOW, SRV_GN_WELFARE_ACTIVITY}));
    EXPECT_EQ(codes(toB), (std::vector<DWORD>{SRV_GN_SILVER_TOO_LOW}));
    for (const CTestNotice& n : toA) {
        if (n.dwCode == SRV_GN_SILVER_TOO_LOW) {
            ASSERT_GE(n.body.size(), 8u);
            EXPECT_EQ(std::vector<BYTE>(n.body.begin(), n.body.begin() + 8), Words({5001, 0}, 8));
        }
        if (n.dwCode == SRV_GN_WELFARE_ACTIVITY) {
            EXPECT_EQ(n.body, Activity(7));
        }
    }
}

// The activity announced, its record, and claims decided by the server's own
// count, clock and the silver it knows (table and safe box), whatever the client thinks.
TEST(WelfareLink, TheServerDecidesEveryClaim) {
    CServerRig rig(kWelfareRoom + "PushPort=any\n");
    const int32_t t0 = static_cast<int32_t>(PlatTime());  // 2024-03-01 12:00 on the rig's clock
    CWelfareSeat a(rig, 5001, 0);                         // 150 silver and 20 in the safe box
    CWelfareSeat b(rig, 5003, 2);                         // 200 silver: at the line
    a.Drain();
    b.Drain();
    CPushClient push(rig.server->GetPushPort());
    const std::vector<BYTE> record = Config(7, {t0 - 3600, t0 + 86400, 1, 1, 200, 1000, 3, t0});
    const std::string kLimit = "当日领取已达领取次数上限", kNotEligible = "您不符合领取低保的条件",
                      kOutside = "低保活动未开始或已结束", kUnknown = "低保活动不存在";
    const struct {
        const char* pszName;
        std::vector<std::string> push;  // push port lines first, each answered "ok"
        bool bFromA;
        DWORD dwCode;  // 0: no request
        std::vector<BYTE> body;
        BOOL bWait;
        DWORD dwResult;
        std::vector<BYTE> reply;
        std::vector<CExpectNotice> toA, toB;
    } kSteps[] = {
        {"the note on entry",
         {},
         true,
         400001,
         Words({7, 2, 0, 5001, 0}, 20),
         FALSE,
         0,
         {},
         {{400002, Activity(7)}},
         {}},
        {"announced by the push port",
         {"welfare 9"},
         true,
         0,
         {},
         FALSE,
         0,
         {},
         {{400002, Activity(9)}},
         {{400002, Activity(9)}}},
        {"id 0 announced too",
         {"welfare 0"},
         true,
         0,
         {},
         FALSE,
         0,
         {},
         {{400002, Activity(0)}},
         {{400002, Activity(0)}}},
        {"the record, id at byte 20", {}, true, 214010, Query(0, 7), TRUE, 10, record, {}, {}},
        {"the record, id at byte 16", {}, true, 214010, Query(7, 0), TRUE, 10, record, {}, {}},
        {"an unknown id",
         {},
         true,
         214010,
         Query(0, 99),
         TRUE,
         10,
         Config(99, {0, 0, 2, 0, 0, 0, 0, t0}),
         {},
         {}},
        // No activity announced: the record of none, made now, so the client asks again in an hour.
        {"no id", {}, true, 214010, Query(0, 0), TRUE, 10, Config(0, {0, 0, 2, 0, 0, 0, 0, t0}), {}, {}},
        {"an id below 0", {}, true, 214010, Query(0, -3), TRUE, 1011, {}, {}, {}},
        {"a query shorter than its fields",
         {},
         true,
         214010,
         Words({5001, 7, 2, 0, 7}, 20),
         TRUE,
         1011,
         {},
         {},
         {}},
        {"granted up to the send line",
         {},
         true,
         214000,
         Claim(5001, 0, 7, 0),
         TRUE,
         10,
         Words({830}, 4),
         {{211600, WelfareSeatSilver(5001, 0, 830, 980, 2)}},
         {{211600, WelfareSeatSilver(5001, 0, 830, 980, 2)}}},
        {"a second claim the same day",
         {},
         true,
         214000,
         Claim(5001, 0, 7, 0),
         TRUE,
         60031,
         Text(kLimit),
         {},
         {}},
        {"silver at the line",
         {},
         false,
         214000,
         Claim(5003, 2, 7, 1),
         TRUE,
         60031,
         Text(kNotEligible),
         {},
         {}},
        {"a forged claim for an unknown activity",
         {},
         false,
         214000,
         Claim(5003, 2, 99, 0),
         TRUE,
         60031,
         Text(kUnknown),
         {},
         {}},
        {"activity 0", {}, false, 214000, Claim(5003, 2, 0, 0), TRUE, 1011, {}, {}, {}},
        {"a mode other than 0 and 1", {}, true, 214000, Claim(5001, 0, 7, 2), TRUE, 1011, {}, {}, {}},
        {"a claim shorter than its fields",
         {},
         true,
         214000,
         Words({5001, 7, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7}, 56),
         TRUE,
         1011,
         {},
         {},
         {}},
        {"the lines raised: still today's count",
         {"welfare-config welfare_line=5000", "welfare-config send_line=6000"},
         true,
         214000,
         Claim(5001, 0, 7, 0),
         TRUE,
         60031,
         Text(kLimit),
         {},
         {}},
        // The next day: the server kept the silver it granted (980 + 5000).
        {"the next day granted again",
         {"clock " + std::to_string(t0 + 86400)},
         true,
         214000,
         Claim(5001, 0, 7, 0),
         TRUE,
         10,
         Words({5000}, 4),
         {{211600, WelfareSeatSilver(5001, 0, 5000, 5980, 2)}},
         {{211600, WelfareSeatSilver(5001, 0, 5000, 5980, 2)}}},
        {"after the window",
         {"clock " + std::to_string(t0 + 86401)},
         false,
         214000,
         Claim(5003, 2, 7, 0),
         TRUE,
         60031,
         Text(kOutside),
         {},
         {}},
        {"a status that does not grant",
         {"clock " + std::to_string(t0), "welfare-config status=2"},
         false,
         214000,
         Claim(5003, 2, 7, 0),
         TRUE,
         60031,
         Text(kOutside),
         {},
         {}},
        {"the record as changed",
         {},
         true,
         214010,
         Query(0, 7),
         TRUE,
         10,
         Config(7, {t0 - 3600, t0 + 86400, 2, 1, 5000, 6000, 3, t0}),
         {},
         {}},
    };
    for (const auto& s : kSteps) {
        SCOPED_TRACE(s.pszName);
        for (const std::string& line : s.push) EXPECT_EQ(push.Line(line), "ok") << line;
        CWelfareSeat& from = s.bFromA ? a : b;
        if (s.dwCode != 0) {
            const CTestReply r = from.client.Request(s.dwCode, s.body, s.bWait);
            ASSERT_TRUE(r.bOk);
            if (s.bWait) {
                EXPECT_EQ(r.dwCode, s.dwResult);
                EXPECT_EQ(r.body, s.reply);
            }
        }
        // A version check behind it: what the step caused has been sent before its answer.
        EXPECT_EQ(a.client.Request(SRV_GR_CHECK_VERSION, {}, TRUE).dwCode, SRV_RC_OK);
        EXPECT_EQ(b.client.Request(SRV_GR_CHECK_VERSION, {}, TRUE).dwCode, SRV_RC_OK);
        EXPECT_TRUE(SameNotices(a.Drain(50), s.toA));
        EXPECT_TRUE(SameNotices(b.Drain(50), s.toB));
    }
    EXPECT_EQ(push.Line("welfare-config colour=3"), "error: welfare-config has no key colour");
    EXPECT_EQ(push.Line("clock soon"), "error: clock takes seconds since 1970");
    // Every claim is logged with the reason it was decided by.
    const std::string log = rig.Log();
    for (const char* pszLine :
         {"claims welfare activity 7 (mode 0) on day 20240301: granted 830",
          "claims welfare activity 7 (mode 0) on day 20240301: today's 1 of 1 used",
          "claims welfare activity 7 (mode 1) on day 20240301: silver 200 not below 200",
          "claims welfare activity 99 (mode 0) on day 20240301: no activity 99",
          "claims welfare activity 7 (mode 0) on day 20240302: granted 5000",
          "claims welfare activity 7 (mode 0) on day 20240302: outside the activity's window",
          "refused: a welfare claim for activity 0 or below",
          "refused: a welfare claim shorter than its fields", "a welfare query for activity -3; refused",
          "welfare query for activity 0 answered 10"})
        EXPECT_NE(log.find(pszLine), std::string::npos) << pszLine;
}

// At each hand's end every player gets the share texts in the bare form,
// byte for byte as the scenario gives them: a link filling its 128 bytes
// with no NUL, a picture text with '&', '#', '%', blanks and GBK. The share
// button's table message is answered 10; the push port sends the texts again.
TEST(WelfareLink, ShareTextsFollowEachHandsResult) {
    CServerRig rig(kShareRoom + "PushPort=any\n");
    CTestClient client(rig.Key(), kGreeting);
    CPlayerModel model(5001, 1, 0, 2);
    CRemotePlayer player{&client, &model, {}, {}};
    ASSERT_TRUE(client.Connect(rig.Port()));
    ASSERT_EQ(client.Request(SRV_GR_ENTER_GAME, Login(5001, 0, 2), TRUE).dwCode, SRV_RC_ENTERED);
    for (int hand = 1; hand <= 2; ++hand) {
        player.outbox.push_back(model.Ready());
        ASSERT_TRUE(PlayUntil({&player}, [&] { return model.HandsEnded() == hand; })) << "hand " << hand;
    }
    // A version check behind the hand: what the hand's end caused has arrived.
    EXPECT_EQ(client.Request(SRV_GR_CHECK_VERSION, {}, TRUE).dwCode, SRV_RC_OK);
    CTestNotice n;
    while (client.WaitNotice(&n, 50)) {
    }
    const std::string link = "http://share.example/" + std::string(128 - 21, 'a');
    const std::vector<BYTE> texts = Put(Put(std::vector<BYTE>(260), 4, link), 132, "图 片&x=#1 100%");
    std::vector<size_t> results, shares;
    const std::vector<CTestNotice>& got = client.Received();
    for (size_t i = 0; i < got.size(); ++i) {
        if (got[i].dwCode == SRV_GN_ROUND_RESULT) results.push_back(i);
        if (got[i].dwCode == SRV_GN_SHARE_TEXTS) {
            shares.push_back(i);
            EXPECT_EQ(got[i].body, texts);
        }
        // Never as a relayed table message.
        if (got[i].dwCode == SRV_GN_TABLE_MESSAGE && got[i].body.size() >= 12) {
            EXPECT_NE(WordOf(got[i].body, 2), static_cast<int32_t>(SRV_GN_SHARE_TEXTS));
        }
    }
    ASSERT_EQ(results.size(), 2u);
    ASSERT_EQ(shares.size(), 2u);
    for (size_t h = 0; h < 2; ++h) EXPECT_GT(shares[h], results[h]);
    // The share button's message: no data, answered 10, logged.
    const std::vector<BYTE> shared = Words({1, 5001, 19840346, 0, 0}, 20);
    const CTestReply r = client.Request(SRV_GR_TABLE_MESSAGE, shared, TRUE);
    EXPECT_EQ(r.dwCode, SRV_RC_OK);
    EXPECT_TRUE(r.body.empty());
    CPushClient push(rig.server->GetPushPort());
    EXPECT_EQ(push.Line("share"), "ok");
    ASSERT_TRUE(client.WaitNotice(&n, 5000));
    EXPECT_EQ(n.dwCode, SRV_GN_SHARE_TEXTS);
    EXPECT_EQ(n.body, texts);
    EXPECT_NE(rig.Log().find("table 0: seat 2 (user 5001) shares a screenshot"), std::string::npos);
}

// Bots say the quick-chat phrases and any text; every client in the room gets
// each as a player's chat line (kind 8) with the bot's user id, the bot's
// sex from the scenario (one of each at the welfare table).
TEST(WelfareLink, BotsSayPhrasesAndTexts) {
    CServerRig rig(kWelfareRoom + "PushPort=any\n");
    CWelfareSeat a(rig, 5001, 0);
    CWelfareSeat b(rig, 5003, 2);
    a.Drain();
    b.Drain();
    CPushClient push(rig.server->GetPushPort());
    auto line = [](int32_t nSender, const std::string& text) {
        return Put(Words({nSender, 0, 8}, 292), 36, text + "\r\n");
    };
    const std::string kLong(200, 'z');
    const struct {
        std::string push;
        int32_t nBot;
        std::string text;  // GBK
    } kSays[] = {
        {"table 2 seat 1 says phrase 3", 900101, "铁树开花头一胡啊"},
        {"table 2 seat 3 says phrase 8", 900103, "吃也不吃，碰也不碰，你修仙啊"},
        // A phrase with an extra blank, an emoticon code inside markup, a long line.
        {"table 2 seat 1 says " + mjtest::U8(u8"铁树开花头一胡啊 "), 900101, "铁树开花头一胡啊 "},
        {"table 2 seat 3 says <c=255>#" + mjtest::U8(u8"嗯哈") + "</c>", 900103, "<c=255>#嗯哈</c>"},
        {"table 2 seat 1 says " + kLong, 900101, kLong},
    };
    for (const auto& c : kSays) {
        SCOPED_TRACE(c.push);
        EXPECT_EQ(push.Line(c.push), "ok");
        EXPECT_EQ(a.client.Request(SRV_GR_CHECK_VERSION, {}, TRUE).dwCode, SRV_RC_OK);
        EXPECT_EQ(b.client.Request(SRV_GR_CHECK_VERSION, {}, TRUE).dwCode, SRV_RC_OK);
        EXPECT_TRUE(SameNotices(a.Drain(50), {{211200, line(c.nBot, c.text)}}));
        EXPECT_TRUE(SameNotices(b.Drain(50), {{211200, line(c.nBot, c.text)}}));
    }
    EXPECT_EQ(push.Line("table 2 seat 1 says phrase 9"), "error: table: says phrase: 0-8");
}

}  // namespace
