// The welfare grant on this game's table view, on the headless table host
// with the scripted server link, a fake clock in a time zone east of UTC
// and a temporary program folder for the game ini: the due tests, the
// configuration's freshness and store, the day's count, the announcement,
// the rules box, the dialog and the claim.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/controls/Button.h"
#include "engine/graphics/TextObject.h"
#include "framework/app/PlayerRecord.h"
#include "game/MyMainGame.h"
#include "game/MyWelfareDlg.h"
#include "net/ByteBuffer.h"
#include "net/ServerCodes.h"
#include "platform/base/Paths.h"
#include "platform/base/Profile.h"
#include "testsupport/GameLinkFake.h"
#include "testsupport/MJTableHost.h"
#include "testsupport/TempFolder.h"

namespace {

// The view sits at this chair, and PutSeat gives the same chair the record with kOwnUserId and the
// silver. The two have to stay equal, because Silver() writes the amount to this chair's record.
constexpr int kWelfareOwnChair = 2;
constexpr DWORD kOwnUserId = 1001;
// The request codes the tests pass to Sent(): one for the safe-box question, one for the
// configuration, one for the claim. Counting requests by code shows which steps the view took and
// which it skipped.
constexpr DWORD kSafeBox = 200040;
constexpr DWORD kConfigQuery = 214010;
constexpr DWORD kClaim = 214000;
constexpr DWORD kOk = 10;
constexpr DWORD kRefusedResult = 60001;
constexpr int kActivity = 7;
// 2026-12-16 10:00:00 local time, eight hours east of UTC.
constexpr int kUtcOffset = 8 * 3600;
// Both section names contain the digits of kOwnUserId. The tests seed and read the ini through
// them directly, so a change of the user id has to be made here as well.
constexpr const char* kCfg = "user_1001_welfare_cfg";
constexpr const char* kLog = "user_1001_welfare_log";
// The full text of the daily-limit refusal. WelfareClaim sends it once as it is and once with a
// mark added, and only the exact text moves the day's count to the limit.
constexpr const char* kLimitText = "当日领取已达领取次数上限";

// The using-declaration lets the tests read the button pointer; the class adds no behaviour, so
// what runs is CMyMainGame itself.
class CWelfareView : public CMyMainGame {
public:
    using CMyMainGame::m_pBtnWelfare;
};

// Writes the complete record first and cuts it to nLength afterwards, so a short answer has the
// right words up to the cut. With nLength 76 the words 0 to 18 remain, since 76 / 4 = 19.
std::vector<BYTE> ConfigBytes(const WelfareConfig& cfg, size_t nLength = WelfareConfig::kBytes) {
    std::vector<BYTE> b(WelfareConfig::kBytes, 0);
    for (int i = 0; i < WelfareConfig::kWords; ++i)
        MJ_WriteU32(b.data() + 4 * i, static_cast<DWORD>(cfg.anWords[i]));
    b.resize(nLength);
    return b;
}

// A safe-box answer of 8 words (or nBytes) holding the amount in word 1.
nettest::ScriptedReply SafeBox(int nAmount, size_t nBytes = 32) {
    // The amount is at byte 4. An answer cut to 28 bytes still contains it, so a test that gets 28
    // bytes checks the length rule and not a missing amount.
    std::vector<BYTE> b(32, 0);
    MJ_WriteU32(b.data() + 4, static_cast<DWORD>(nAmount));
    b.resize(nBytes);
    return nettest::Answer(kOk, b);
}

// A refusal with the server's text.
nettest::ScriptedReply ServerText(const char* pszText) {
    // The range ends at strlen, so the answer carries the text without a terminating zero.
    return nettest::Answer(RC_SERVER_TEXT, std::vector<BYTE>(pszText, pszText + std::strlen(pszText)));
}

// Reads the word at byte offset nAt, not at word index nAt. A body that is too short gives -1, so
// a wrong request fails an expectation instead of being read past its end.
int Word(const std::vector<BYTE>& b, size_t nAt) {
    return b.size() >= nAt + 4 ? static_cast<int>(MJ_ReadU32(b.data() + nAt)) : -1;
}

// Members are built in the order they are declared, whatever the initializer list says: the
// temporary folder exists before the host, and it is destroyed after it. Moving folder below host
// would leave the host without it during set-up.
struct WelfareTable {
    WelfareTable() : host(kWelfareOwnChair, 1024, 768) {
        host.engine.clock->SetUtcOffsetSeconds(kUtcOffset);
        host.engine.clock->SetLocalTime(2026, 12, 16, 10, 0, 0);
        host.LoadTablePictures();
        host.LoadPictures(mjtest::VariantViewImages());
        view = host.AddView(new CWelfareView());
        // Boxes and chat lines are recorded by the test application's frame.
        host.app.pFrame = &host.app.frame;
        // The application gets a plain pointer while the unique_ptr keeps the ownership, so link
        // has to live as long as the view may still send requests.
        link = std::make_unique<mjtest::CScriptedGameClient>(&host.app);
        host.app.pLink = link.get();
        // With 100 silver and an empty safe box the player has 100 in all, below both the
        // automatic line of 200 and the welfare line of 500. A test that needs a player who is not
        // due changes the amounts.
        host.app.PutSeat(kWelfareOwnChair, kOwnUserId, "玩家").SetInt<PlayerRecord::kOffSilver>(100);
    }
    int64_t Now() { return host.engine.clock->UnixSeconds(); }
    void Silver(int n) { host.app.Seat(kWelfareOwnChair).SetInt<PlayerRecord::kOffSilver>(n); }
    // A granting activity around now, 3 a day, line 500, topped up to 1000,
    // stored as fetched just now; the log names the same activity.
    WelfareConfig Granting() {
        // The window is 1000 seconds to each side of now and record_time is now, so the record is
        // both running and fresh. Tests change single words of it to break one condition at a
        // time.
        WelfareConfig cfg;
        cfg.anWords[WelfareConfig::kActId] = kActivity;
        cfg.anWords[WelfareConfig::kStatus] = 1;
        cfg.anWords[WelfareConfig::kBeginTime] = static_cast<int>(Now() - 1000);
        cfg.anWords[WelfareConfig::kEndTime] = static_cast<int>(Now() + 1000);
        cfg.anWords[WelfareConfig::kDailyNum] = 3;
        cfg.anWords[WelfareConfig::kWelfareLine] = 500;
        cfg.anWords[WelfareConfig::kSendLine] = 1000;
        cfg.anWords[WelfareConfig::kRecordTime] = static_cast<int>(Now());
        return cfg;
    }
    // Writes the record and logs the same id. RefreshWelfareConfig compares the two, so after this
    // call a fresh record causes no query; a test that wants differing ids calls Log() afterwards.
    void Store(const WelfareConfig& cfg) {
        view->SaveWelfareConfig(cfg);
        Log("ActID", cfg.ActId());
    }
    void Log(const char* pszKey, int n) {
        WritePrivateProfileString(kLog, pszKey, std::to_string(n).c_str(), host.app.GetAppIniPath());
    }
    // The default of -99 is a value the tests don't store, so a key that was never written can be
    // told from a stored 0.
    int Ini(const char* pszSection, const char* pszKey, int nDefault = -99) {
        return static_cast<int>(GetPrivateProfileInt(pszSection, pszKey, nDefault, host.app.GetAppIniPath()));
    }
    // Returns copies in the order of sending. The list in link->sent is never cleared here, so
    // counts add up over the whole test.
    std::vector<nettest::SentRequest> Sent(DWORD dwCode) const {
        std::vector<nettest::SentRequest> v;
        for (const auto& s : link->sent)
            if (s.dwCode == dwCode) v.push_back(s);
        return v;
    }
    // Appends to the replies already waiting. A reply that no request has used stays in the queue
    // and would answer a later request, so tests that repeat a step have to mind what is left
    // over.
    void Script(std::initializer_list<nettest::ScriptedReply> replies) {
        for (const auto& r : replies) link->script.push_back(r);
    }
    std::vector<mjtest::ShownBox>& Boxes() { return host.app.frame.boxes; }
    std::vector<std::string>& ChatLines() { return host.app.Sub().chatLines; }

    mjtest::CTempProgramFolder folder;
    mjtest::CTableHost host;
    CWelfareView* view = nullptr;
    std::unique_ptr<mjtest::CScriptedGameClient> link;
};

// ---------------------------------------------------------------- the due tests

TEST(WelfareDue, BothTestsInOrderWithTheirLines) {
    // kRefused is an answer with a failing result code, and kShort one of 28 bytes where 32 are
    // complete. Both leave the amount unknown, and both tests then have to say not due.
    enum SafeBoxAnswer { kFull, kRefused, kShort };
    const struct {
        const char* what;
        int nStatus, nDaily, nToday;
        // Offsets are added to the clock's present second. The 0 cases show that both ends of the
        // window count as inside, and -1 for the end that one second later is outside.
        int nBegin, nEnd;  // seconds from now
        int nSilver, nSafeBox;
        SafeBoxAnswer eSafeBox;
        // The automatic test needs a total below 200, the button's test one below welfare_line.
        // For 300 + 199 = 499 only the button's test holds; for 300 + 200 = 500 neither does.
        int nAuto, nButton;      // IsWelfareDue, CanClaimWelfare (line 500)
        // It is 0 where status, window or day's count already rule the grant out: the safe box is
        // asked last, so no request is spent on a hopeless case.
        size_t nSafeBoxQueries;  // for each test
    } cases[] = {
        {"now at begin_time", 1, 3, 0, 0, 100, 100, 0, kFull, 1, 1, 1},
        {"now at end_time", 1, 3, 0, -100, 0, 100, 0, kFull, 1, 1, 1},
        {"before the activity", 1, 3, 0, 1, 100, 100, 0, kFull, 0, 0, 0},
        {"after the activity", 1, 3, 0, -100, -1, 100, 0, kFull, 0, 0, 0},
        {"begin after end", 1, 3, 0, 10, -10, 100, 0, kFull, 0, 0, 0},
        {"150 + 50 is not below 200", 1, 3, 0, -10, 10, 150, 50, kFull, 0, 1, 1},
        {"150 + 49 is", 1, 3, 0, -10, 10, 150, 49, kFull, 1, 1, 1},
        {"under welfare_line only", 1, 3, 0, -10, 10, 300, 199, kFull, 0, 1, 1},
        {"at welfare_line", 1, 3, 0, -10, 10, 300, 200, kFull, 0, 0, 1},
        {"daily_num equal to today's count", 1, 3, 3, -10, 10, 0, 0, kFull, 0, 0, 0},
        {"daily_num negative", 1, -1, 0, -10, 10, 0, 0, kFull, 0, 0, 0},
        {"status 2", 2, 3, 0, -10, 10, 0, 0, kFull, 0, 0, 0},
        {"status 5", 5, 3, 0, -10, 10, 0, 0, kFull, 0, 0, 0},
        {"the safe box refuses", 1, 3, 0, -10, 10, 0, 0, kRefused, 0, 0, 1},
        {"a safe-box answer of 7 words", 1, 3, 0, -10, 10, 0, 0, kShort, 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own table, and with it a new ini folder, clock and request list, so
        // no count or stored record passes from one case to the next.
        WelfareTable t;
        WelfareConfig cfg = t.Granting();
        cfg.anWords[WelfareConfig::kStatus] = c.nStatus;
        cfg.anWords[WelfareConfig::kDailyNum] = c.nDaily;
        cfg.anWords[WelfareConfig::kBeginTime] = static_cast<int>(t.Now() + c.nBegin);
        cfg.anWords[WelfareConfig::kEndTime] = static_cast<int>(t.Now() + c.nEnd);
        t.view->SetTodayClaimCount(c.nToday);
        t.Silver(c.nSilver);
        const nettest::ScriptedReply box = c.eSafeBox == kRefused ? nettest::Answer(kRefusedResult)
                                           : c.eSafeBox == kShort ? SafeBox(c.nSafeBox, 28)
                                                                  : SafeBox(c.nSafeBox);
        t.Script({box});
        EXPECT_EQ(t.view->IsWelfareDue(cfg), c.nAuto);
        EXPECT_EQ(t.Sent(kSafeBox).size(), c.nSafeBoxQueries);
        // If the first test asked nothing, its reply is still queued. Clearing the queue leaves
        // exactly one reply for the second test in either case.
        t.link->script.clear();
        t.Script({box});
        EXPECT_EQ(t.view->CanClaimWelfare(cfg), c.nButton);
        // The request list still holds the first test's query, so the expected number is twice the
        // number for a single test.
        EXPECT_EQ(t.Sent(kSafeBox).size(), 2 * c.nSafeBoxQueries);
        EXPECT_TRUE(t.Boxes().empty()) << "the tests show nothing";
    }
}

// INT_MAX + INT_MAX in 32-bit arithmetic would wrap to -2, which is below 500 and would make the
// richest player due. The sum therefore has to be formed in a wider type or be limited.
TEST(WelfareDue, LargeAmountsDoNotWrapBelowTheLine) {
    WelfareTable t;
    t.Silver(INT_MAX);
    t.Script({SafeBox(INT_MAX)});
    EXPECT_EQ(t.view->CanClaimWelfare(t.Granting()), 0);
}

// ---------------------------------------------------------------- the configuration

TEST(WelfareConfigStore, RefreshAsksOnlyWhenAnotherActivityOrStale) {
    const struct {
        const char* what;
        // nLogged is the id from the last announcement and nStored the id in the saved record. A
        // logged id of 0 does not count as another activity, as the last case shows.
        int nLogged, nStored;
        int nAge;  // seconds since record_time
        bool bAsks;
        // The id expected in the query. In the first case it is the logged 8 and not the stored 7:
        // the query follows the announcement.
        int nAskedFor;
    } cases[] = {
        {"another activity", 8, kActivity, 0, true, 8},
        {"3599 s old", kActivity, kActivity, 3599, false, 0},
        {"3600 s old", kActivity, kActivity, 3600, true, kActivity},
        {"record_time in the future", kActivity, kActivity, -1, true, kActivity},
        {"none logged, a fresh one stored", 0, kActivity, 10, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WelfareTable t;
        WelfareConfig cfg = t.Granting();
        cfg.anWords[WelfareConfig::kActId] = c.nStored;
        // An age of -1 puts record_time one second ahead of the clock. Such a record counts as
        // stale, otherwise a clock that was once set forward would keep an old record in use for
        // long.
        cfg.anWords[WelfareConfig::kRecordTime] = static_cast<int>(t.Now() - c.nAge);
        t.Store(cfg);
        // This has to follow Store(), which logs the stored record's own id; the other way round
        // the two ids would be equal in all cases.
        t.Log("ActID", c.nLogged);
        t.view->RefreshWelfareConfig();
        const auto sent = t.Sent(kConfigQuery);
        ASSERT_EQ(sent.size(), c.bAsks ? 1u : 0u);
        if (c.bAsks) {
            // Byte 20 is word 5 of the query's body, where the activity id stands.
            EXPECT_EQ(Word(sent[0].body, 20), c.nAskedFor);
            EXPECT_EQ(sent[0].dwTimeoutMs, 30000u);
        }
    }
}

TEST(WelfareConfigStore, AnAnswerIsStoredWithItsKeysAndFormats) {
    WelfareTable t;
    WelfareConfig reply = t.Granting();
    // daily_max gets a value here because Granting() leaves it out, and begin_time is made
    // negative to show that words are written and read back as signed numbers.
    reply.anWords[WelfareConfig::kDailyMax] = 9;
    reply.anWords[WelfareConfig::kBeginTime] = -5;
    t.Script({nettest::Answer(kOk, ConfigBytes(reply))});
    t.view->QueryWelfareConfig(kActivity);
    // The raw file is read as well, because a round trip through Save and Load alone would also
    // succeed with wrong key names or formats.
    const std::string ini = mjtest::ReadWholeFile(MapPathToDisk(t.host.app.GetAppIniPath()));
    for (const char* line : {"ActID=7", "status=1", "begin_time=-5", "daily_num=3", "welfare_line=500",
                             "send_line=1000", "daily_max=9"})
        EXPECT_NE(ini.find(line), std::string::npos) << line;
    WelfareConfig loaded;
    t.view->LoadWelfareConfig(loaded);
    // Compares words 16 to 23 in one go; the activity id is checked separately on the next line.
    EXPECT_EQ(std::memcmp(loaded.anWords + 16, reply.anWords + 16, 8 * sizeof(int)), 0);
    EXPECT_EQ(loaded.ActId(), kActivity);
    EXPECT_TRUE(t.ChatLines().empty());
}

TEST(WelfareConfigStore, AShortAnswerLeavesZerosAndAFailureStoresTheZeroedRecord) {
    WelfareTable t;
    // 19 words: up to the status word; daily_num, the lines and record_time read 0.
    t.Script({nettest::Answer(kOk, ConfigBytes(t.Granting(), 76))});
    t.view->QueryWelfareConfig(kActivity);
    WelfareConfig loaded;
    t.view->LoadWelfareConfig(loaded);
    EXPECT_EQ(loaded.Status(), 1);
    EXPECT_EQ(loaded.DailyNum(), 0);
    EXPECT_EQ(loaded.WelfareLine(), 0);
    // The query does not put the client's time in place of the missing record_time. With 0 stored,
    // the record is far older than 3600 seconds and the next refresh asks again.
    EXPECT_EQ(loaded.RecordTime(), 0);

    // A failed query: zeros stored, the framework's line, nothing due, and
    // the next refresh asks again because the ids differ.
    t.Log("ActID", kActivity);
    t.Script({nettest::Answer(kRefusedResult)});
    t.view->QueryWelfareConfig(kActivity);
    t.view->LoadWelfareConfig(loaded);
    EXPECT_EQ(loaded.ActId(), 0);
    EXPECT_EQ(loaded.Status(), 0);
    ASSERT_FALSE(t.ChatLines().empty());
    EXPECT_NE(t.ChatLines().back().find("获取低保活动配置失败!"), std::string::npos);
    // The zeroed record has status 0, which is not the granting status 1, so a failed query can't
    // lead to a claim.
    EXPECT_EQ(t.view->IsWelfareDue(loaded), 0);
    t.view->RefreshWelfareConfig();
    // Three queries in all: the one with the short answer, the refused one, and the one from the
    // refresh, where the logged id 7 met the stored id 0.
    EXPECT_EQ(t.Sent(kConfigQuery).size(), 3u);
}

TEST(WelfareConfigStore, UnreadableIniValuesReadAsTheProfileReadsThem) {
    WelfareTable t;
    const CString path = t.host.app.GetAppIniPath();
    WritePrivateProfileString(kCfg, "status", "abc", path);
    WritePrivateProfileString(kCfg, "daily_num", "99999999999", path);
    WelfareConfig loaded;
    t.view->LoadWelfareConfig(loaded);
    EXPECT_EQ(loaded.Status(), 0);
    // The number has eleven digits and does not fit in 32 bits. The test compares with the profile
    // function's own result instead of a fixed number, so only agreement with it is demanded.
    EXPECT_EQ(loaded.DailyNum(), static_cast<int>(GetPrivateProfileInt(kCfg, "daily_num", 0, path)));
    // A section never written: status reads 2 (not granting).
    WritePrivateProfileString(kCfg, nullptr, nullptr, path);
    // A null key removed the whole section. The same object is loaded again, so the 2 below also
    // shows that Load overwrites the 0 left from the earlier read.
    t.view->LoadWelfareConfig(loaded);
    EXPECT_EQ(loaded.Status(), 2);
}

// ---------------------------------------------------------------- the day's count

TEST(WelfareCount, LocalMidnightResetsOnTheNextReadAndABackwardClockKeeps) {
    WelfareTable t;
    // 23:59:59 local is 15:59:59 UTC: the local date decides.
    t.host.engine.clock->SetLocalTime(2026, 12, 16, 23, 59, 59);
    t.view->SetTodayClaimCount(2);
    // The date is kept as year * 10000 + month * 100 + day, so a later day is always a larger
    // number and two dates can be compared as integers.
    EXPECT_EQ(t.Ini(kLog, "date"), 20261216);
    EXPECT_EQ(t.view->GetTodayClaimCount(), 2);
    // One second on, it is 00:00:00 on the 17th local time but 16:00:00 on the 16th in UTC. A
    // count kept by UTC dates would still read 2 below.
    t.host.engine.clock->AdvanceSeconds(1);
    EXPECT_EQ(t.Ini(kLog, "count"), 2) << "nothing changes before the read";
    // The read itself does the reset: it finds an older stored date, then writes today's date and
    // a count of 0, as the next two lines check.
    EXPECT_EQ(t.view->GetTodayClaimCount(), 0);
    EXPECT_EQ(t.Ini(kLog, "date"), 20261217);
    EXPECT_EQ(t.Ini(kLog, "count"), 0);

    t.view->SetTodayClaimCount(1);
    // The clock goes back to the 16th while the ini says the 17th. Only a stored date before today
    // resets the count, so turning the clock back gives no new chances.
    t.host.engine.clock->AdvanceSeconds(-24 * 3600);
    EXPECT_EQ(t.view->GetTodayClaimCount(), 1) << "an earlier day keeps the count";
    EXPECT_EQ(t.Ini(kLog, "date"), 20261217);
}

// ---------------------------------------------------------------- the announcement

TEST(WelfareActivity, LoggedAlwaysButtonForAPlayerCheckBetweenHands) {
    const struct {
        const char* what;
        BOOL bLookOn, bPlaying;
        int nId;
        // bCheck stands for the whole offer check. It is seen through the configuration query,
        // which such a check sends here because no record for activity 7 is stored.
        bool bButton, bCheck;
    } cases[] = {
        {"a looker-on", TRUE, FALSE, kActivity, false, false},
        {"id 0", FALSE, FALSE, 0, false, false},
        {"during a round", FALSE, TRUE, kActivity, true, false},
        {"between hands", FALSE, FALSE, kActivity, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WelfareTable t;
        t.host.app.PutLookOn(c.bLookOn);
        t.host.app.context.bPlaying = c.bPlaying;
        ASSERT_NE(t.view->m_pBtnWelfare, nullptr);
        EXPECT_FALSE(t.view->m_pBtnWelfare->IsVisible());
        // The stored configuration is of another activity: a check asks.
        t.Script({nettest::Answer(kRefusedResult)});
        t.view->OnWelfareActivity(c.nId);
        // The id is logged in all four cases, also for a looker-on and for id 0, so a logged 0
        // replaces whatever id was there before.
        EXPECT_EQ(t.Ini(kLog, "ActID"), c.nId);
        EXPECT_EQ(t.view->m_pBtnWelfare->IsVisible() != 0, c.bButton);
        // During a round the button appears but the check has to wait; with no hand running, both
        // happen within the same call.
        EXPECT_EQ(t.Sent(kConfigQuery).size(), c.bCheck ? 1u : 0u);
    }
}

TEST(WelfareActivity, TheButtonNeedsALoggedActivity) {
    WelfareTable t;
    // Nothing is logged yet, so asking for the button leaves it hidden. The same call succeeds
    // once the id is in the ini.
    t.view->ShowWelfareButton(1);
    EXPECT_FALSE(t.view->m_pBtnWelfare->IsVisible());
    t.Log("ActID", kActivity);
    t.view->ShowWelfareButton(1);
    EXPECT_TRUE(t.view->m_pBtnWelfare->IsVisible());
    t.view->ShowWelfareButton(0);
    EXPECT_FALSE(t.view->m_pBtnWelfare->IsVisible());
}

TEST(WelfareCheck, TheAutomaticClaimAfterAHand) {
    WelfareTable t;
    t.Store(t.Granting());
    t.Silver(100);
    // Fresh configuration: no query; due with 100 + 0; the claim goes out.
    t.Script({SafeBox(0), nettest::Answer(kOk, nettest::Words({900}))});
    t.view->CheckWelfareOffer();
    EXPECT_TRUE(t.Sent(kConfigQuery).empty());
    // The replies are taken in order: the safe box's 0 first, then the claim's 900. If the check
    // sent its requests in another order, each would get the wrong answer.
    const auto claims = t.Sent(kClaim);
    ASSERT_EQ(claims.size(), 1u);
    // Byte 52 holds the activity id and byte 56 the mode, which is 0 for the automatic claim too.
    EXPECT_EQ(Word(claims[0].body, 52), kActivity);
    EXPECT_EQ(Word(claims[0].body, 56), 0);
    EXPECT_EQ(t.view->GetTodayClaimCount(), 1);
    ASSERT_EQ(t.Boxes().size(), 1u);
    EXPECT_EQ(t.Boxes()[0].text, "已赠送银子900两到游戏中!");

    // 200 in all: the automatic check asks nothing more.
    t.Silver(150);
    // 150 + 50 = 200 is not below the automatic line, although it is below welfare_line. The
    // number of claims therefore stays at the one from before.
    t.Script({SafeBox(50)});
    t.view->CheckWelfareOffer();
    EXPECT_EQ(t.Sent(kClaim).size(), 1u);
}

// ---------------------------------------------------------------- the offer

TEST(WelfareOffer, NotDueShowsTheRulesWithTheChancesLeft) {
    const struct {
        const char* what;
        // The chances left are daily_num minus today's count, but never below 0: 3 - 1 gives 2,
        // and 2 - 3 is shown as 0.
        int nToday, nDaily;
        const char* pszLeft;
    } cases[] = {
        {"one used", 1, 3, "2"},
        {"all used", 3, 3, "0"},
        {"daily_num lowered under the count", 3, 2, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WelfareTable t;
        WelfareConfig cfg = t.Granting();
        cfg.anWords[WelfareConfig::kDailyNum] = c.nDaily;
        t.Store(cfg);
        t.view->SetTodayClaimCount(c.nToday);
        // 600 is above the line of 500, so the first case is refused for the money alone while two
        // chances remain. Without it, that case would open the dialog.
        t.Silver(600);  // above the line when the chances remain
        t.Script({SafeBox(0)});
        t.view->OfferWelfare();
        ASSERT_EQ(t.Boxes().size(), 1u);
        const std::string want =
            std::string(
                "你不符合领取低保的条件：\r\n1、当您的游戏银两和保险箱的总银两少于500两时，"
                "可以领取补助金到1000两。\r\n2、每天限领") +
            std::to_string(c.nDaily) + "次。\r\n3、今天还有" + c.pszLeft + "次领取机会。";
        EXPECT_EQ(t.Boxes()[0].text, want);
        EXPECT_EQ(t.Boxes()[0].nSeconds, 10);
        EXPECT_EQ(t.Boxes()[0].nStyle, 2);
        EXPECT_EQ(t.view->GetWelfareDialog(), nullptr);
    }
}

TEST(WelfareOffer, DueOpensTheDialogCentredWithItsButtons) {
    WelfareTable t;
    t.Store(t.Granting());
    t.view->SetTodayClaimCount(1);
    t.Script({SafeBox(0)});
    t.view->OfferWelfare();
    EXPECT_TRUE(t.Boxes().empty());
    CMyWelfareDlg* pDlg = t.view->GetWelfareDialog();
    ASSERT_NE(pDlg, nullptr);
    EXPECT_TRUE(pDlg->IsVisible());
    // The position is the middle of the 1024 x 768 table, and it is the dialog's centre: the
    // button positions below are measured from the same point.
    EXPECT_DOUBLE_EQ(pDlg->GetX(), 512.0);
    EXPECT_DOUBLE_EQ(pDlg->GetY(), 384.0);
    // The qualified call uses BaseObject's own GetZ and passes by any override, so the value
    // compared is the one the base class reports.
    EXPECT_DOUBLE_EQ(pDlg->BaseObject::GetZ(), 80000.0);
    EXPECT_EQ(pDlg->GetActivityId(), kActivity);
    EXPECT_EQ(pDlg->GetText(),
              "1、当您的游戏银两和保险箱的总银两少于500两时，可以领取补助金到1000两。\r\n2、每天限领3次。\r\n"
              "3、今天还有2次领取机会。");
    const double w = pDlg->GetWidth();
    const double h = pDlg->GetHeight();
    Button* pClaim = pDlg->GetClaimButton();
    auto* pRefuse = dynamic_cast<Button*>(pDlg->FindObjectByName("welfarecancel"));
    ASSERT_NE(pClaim, nullptr);
    ASSERT_NE(pRefuse, nullptr);
    EXPECT_STREQ(pClaim->GetName(), "welfareok");
    EXPECT_TRUE(pClaim->IsInputEnabled());
    // The buttons sit a fifth of the dialog's width to either side of its centre and a third of
    // its height below it. Half a pixel is allowed for rounding.
    EXPECT_NEAR(pClaim->GetX(), 512.0 + 0.2 * w, 0.5);
    EXPECT_NEAR(pRefuse->GetX(), 512.0 - 0.2 * w, 0.5);
    EXPECT_NEAR(pClaim->GetY(), 384.0 + h / 3, 0.5);
    EXPECT_NEAR(pRefuse->GetY(), 384.0 + h / 3, 0.5);
    EXPECT_GT(pClaim->GetZ(), pDlg->GetZ());
    // Dragging the dialog takes the buttons along.
    pDlg->SetPos(300, 200);
    EXPECT_NEAR(pClaim->GetX(), 300.0 + 0.2 * w, 0.5);
}

TEST(WelfareOffer, UsedUpDialogHasItsClaimButtonDisabledAndNoChanceLeft) {
    WelfareTable t;
    WelfareConfig cfg = t.Granting();
    t.Store(cfg);
    // Five claims against three a day, as when the limit was lowered later. 3 - 5 = -2 has to
    // appear as 0 and disable the button. ShowWelfareDialog is called directly because
    // OfferWelfare would show the rules box instead.
    t.view->SetTodayClaimCount(5);
    t.view->ShowWelfareDialog(cfg, 0);
    CMyWelfareDlg* pDlg = t.view->GetWelfareDialog();
    ASSERT_NE(pDlg, nullptr);
    EXPECT_FALSE(pDlg->GetClaimButton()->IsInputEnabled());
    EXPECT_NE(pDlg->GetText().find("今天还有0次领取机会。"), std::string::npos);
}

TEST(WelfareOffer, ASecondOfferLeavesOneDialog) {
    WelfareTable t;
    t.Store(t.Granting());
    t.Script({SafeBox(0)});
    t.view->OfferWelfare();
    CMyWelfareDlg* pFirst = t.view->GetWelfareDialog();
    ASSERT_NE(pFirst, nullptr);
    // The id is kept as a number because the first dialog object is gone after the ticks below;
    // from then on pFirst must not be used.
    const DWORD dwFirst = pFirst->GetId();
    t.Script({SafeBox(0)});
    t.view->OfferWelfare();
    CMyWelfareDlg* pSecond = t.view->GetWelfareDialog();
    ASSERT_NE(pSecond, nullptr);
    EXPECT_NE(pSecond->GetId(), dwFirst);
    // The second offer hides the first dialog at once, but the object is removed only during the
    // ticks. Until then both exist, and GetWelfareDialog already names the second.
    EXPECT_FALSE(pFirst->IsVisible());
    t.host.Tick(3);
    EXPECT_EQ(t.view->FindObjectById(dwFirst), nullptr);
    EXPECT_EQ(t.view->GetWelfareDialog(), pSecond);
}

// ---------------------------------------------------------------- the dialog's text

// The canvas holds every row the text wraps into at the canvas's width, its
// top stays under the title where the formula puts it, and no row reaches
// the buttons: a text too tall for the 320 x 140 client makes the dialog just
// tall enough (the rules text with its last line, the chances left, is one).
TEST(WelfareDialog, TheCanvasHoldsEveryRowAboveTheButtons) {
    const char* const kRules =
        "1、当您的游戏银两和保险箱的总银两少于500两时，可以领取补助金到1000两。\r\n2、每天限领3次。\r\n"
        "3、今天还有2次领取机会。";
    const struct {
        const char* text;
        bool bGrows;
    } cases[] = {
        {"一行\r\n两行", false},
        {"一\r\n二\r\n三\r\n四", true},
        {kRules, true},
        {"一\r\n二\r\n三\r\n四\r\n五\r\n六\r\n七\r\n八\r\n九\r\n十", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        WelfareTable t;
        auto* pDlg = new CMyWelfareDlg();
        t.view->AddObject(pDlg);
        // Built directly with a 320 x 140 client and a short or long text, so the layout is tested
        // without the claim logic.
        pDlg->Create(t.view, kActivity, 0, 320, 140);
        pDlg->SetPos(400, 300);
        TextObject* pCanvas = pDlg->GetClientCanvas();
        ASSERT_NE(pCanvas, nullptr);
        // Taken after Create and before SetText, these sizes are the base for telling whether the
        // text made the dialog grow.
        const double w0 = pDlg->GetWidth();
        const double h0 = pDlg->GetHeight();
        const double dButtonHeight = pDlg->GetClaimButton()->GetHeight();
        pDlg->SetText(c.text);
        const double w = pDlg->GetWidth();
        const double h = pDlg->GetHeight();
        EXPECT_DOUBLE_EQ(w, w0);
        EXPECT_EQ(h > h0, c.bGrows);
        EXPECT_DOUBLE_EQ(pDlg->GetX(), 400.0);
        EXPECT_DOUBLE_EQ(pDlg->GetY(), 300.0);

        // The canvas is 42 narrower than the dialog, and the wrapped height is measured at just
        // that width. A different width here would give another number of rows.
        const int th = pCanvas->MeasureTextHeight(c.text, static_cast<int>(w) - 42);
        EXPECT_GT(th, 0);
        EXPECT_DOUBLE_EQ(pCanvas->GetWidth(), w - 42);
        EXPECT_DOUBLE_EQ(pCanvas->GetHeight(), th);
        // Gives how far the canvas's centre lies above the dialog's centre, cut to a whole pixel.
        // For a height of 200 and a text of 40: (200 - 90) * 0.5 - 20 = 35. Its top is then 35 +
        // 20 = 55 above the centre, which is (200 - 90) / 2, so apart from the cut the top does
        // not depend on the text's height.
        const auto up = [th](double dHeight) { return static_cast<int>((dHeight - 90) * 0.5 - th / 2.0); };
        EXPECT_DOUBLE_EQ(300.0 - pCanvas->GetY(), up(h));

        Button* pClaim = pDlg->GetClaimButton();
        auto* pRefuse = dynamic_cast<Button*>(pDlg->FindObjectByName("welfarecancel"));
        ASSERT_NE(pClaim, nullptr);
        ASSERT_NE(pRefuse, nullptr);
        for (Button* pButton : {pClaim, pRefuse}) {
            EXPECT_NEAR(pButton->GetY(), 300.0 + h / 3, 0.5);
            // A taller dialog moves the buttons but must not stretch them, so their height is
            // compared with the one from before SetText.
            EXPECT_NEAR(pButton->GetHeight(), dButtonHeight, 1e-9);
            EXPECT_LE(pCanvas->GetBottom(), pButton->GetTop());
        }
        EXPECT_NEAR(pClaim->GetX(), 400.0 + 0.2 * w, 0.5);
        EXPECT_NEAR(pRefuse->GetX(), 400.0 - 0.2 * w, 0.5);
        if (c.bGrows) {
            // Just enough: a pixel less and the last row would reach the buttons.
            const double dBottom = 300.0 - up(h - 1) + th / 2.0;
            EXPECT_GT(dBottom, 300.0 + (h - 1) / 3 - pClaim->GetHeight() / 2);
        }
    }
}

// ---------------------------------------------------------------- the claim

TEST(WelfareClaim, CountsAndReportsByTheServersAnswer) {
    const struct {
        const char* what;
        nettest::ScriptedReply reply;
        // A grant adds one, 1 + 1 = 2. The exact limit text sets the count to daily_num, 3,
        // because the server knows of claims this ini does not. Other failures leave the 1.
        int nCount;  // today's count after it (3 a day, 1 before)
        const char* pszBox;
        const char* pszChat;
    } cases[] = {
        {"granted", nettest::Answer(kOk, nettest::Words({850})), 2, "已赠送银子850两到游戏中!", nullptr},
        {"the daily limit", ServerText(kLimitText), 3, nullptr, kLimitText},
        {"the limit text with more", ServerText("当日领取已达领取次数上限!"), 1, nullptr, "上限!"},
        // The server's text is shown as it is, never used as a format.
        {"another refusal", ServerText("活动已结束%s%n"), 1, nullptr, "活动已结束%s%n"},
        {"no answer", mjtest::TimeOut(), 1, nullptr, "请求处理超时。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WelfareTable t;
        t.Store(t.Granting());
        t.view->SetTodayClaimCount(1);
        t.Script({c.reply});
        t.view->ClaimWelfare(kActivity, 0);
        EXPECT_EQ(t.view->GetTodayClaimCount(), c.nCount);
        // A grant is reported in a box and a failure in a chat line, and each case also checks
        // that the other place stays empty.
        if (c.pszBox != nullptr) {
            ASSERT_EQ(t.Boxes().size(), 1u);
            EXPECT_EQ(t.Boxes()[0].text, c.pszBox);
            EXPECT_TRUE(t.ChatLines().empty());
        } else {
            EXPECT_TRUE(t.Boxes().empty());
            ASSERT_EQ(t.ChatLines().size(), 1u) << "a failure is a chat line";
            EXPECT_NE(t.ChatLines()[0].find(c.pszChat), std::string::npos) << t.ChatLines()[0];
        }
        // The next dialog: its claim button disabled only when no chance is left.
        t.view->ShowWelfareDialog(t.Granting(), 0);
        ASSERT_NE(t.view->GetWelfareDialog(), nullptr);
        EXPECT_EQ(t.view->GetWelfareDialog()->GetClaimButton()->IsInputEnabled(), c.nCount < 3);
    }
}

TEST(WelfareClaim, TheClaimButtonSendsModeZeroAndTheDialogIsGone) {
    WelfareTable t;
    t.Store(t.Granting());
    t.view->ShowWelfareDialog(t.Granting(), 0);
    CMyWelfareDlg* pDlg = t.view->GetWelfareDialog();
    ASSERT_NE(pDlg, nullptr);
    // The id is noted before the click, since the dialog is removed in the ticks after it and the
    // pointer is then no longer valid.
    const DWORD dwId = pDlg->GetId();
    t.Script({nettest::Answer(kOk, nettest::Words({500}))});
    pDlg->GetClaimButton()->Click();
    t.host.Tick(3);
    const auto claims = t.Sent(kClaim);
    ASSERT_EQ(claims.size(), 1u);
    EXPECT_EQ(Word(claims[0].body, 52), kActivity);
    EXPECT_EQ(Word(claims[0].body, 56), 0);
    EXPECT_EQ(claims[0].dwTimeoutMs, 30000u);
    EXPECT_EQ(t.view->FindObjectById(dwId), nullptr);
    EXPECT_EQ(t.view->GetWelfareDialog(), nullptr);

    // The refuse button only closes.
    t.view->ShowWelfareDialog(t.Granting(), 0);
    pDlg = t.view->GetWelfareDialog();
    ASSERT_NE(pDlg, nullptr);
    dynamic_cast<Button*>(pDlg->FindObjectByName("welfarecancel"))->Click();
    t.host.Tick(3);
    EXPECT_EQ(t.view->GetWelfareDialog(), nullptr);
    // Still the one claim from the first dialog, so refusing sent nothing.
    EXPECT_EQ(t.Sent(kClaim).size(), 1u);
}

}  // namespace
