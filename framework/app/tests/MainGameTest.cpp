// The framework's game view: its notices, the idle-kick timer on the fake
// clock, the replay gate, and the claims with their wait texts against a
// scripted server link.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/app/MainGame.h"
#include "framework/app/tests/NotifyFixture.h"
#include "net/ServerConnection.h"

using notifytest::CWaitTextRecorder;
using notifytest::Words;

namespace {

// Answers the claim requests on the spot with fixed outcomes. Each override raises nRequests
// before it returns, so a text logged with that count shows whether it came before or after its
// request.
class CClaimLink : public CServerConnection {
public:
    CClaimLink() : CServerConnection(nullptr, 128, 0, 0) {}
    BOOL Request214010(CString& strError, DWORD dwValue,
                       DWORD (&adwAnswer)[WELFARE_CONFIG_SIZE / 4]) override {
        ++nRequests;
        // Word i holds dwValue * 1000 + i, so a query for 7 yields 7000, 7001 and so on up to
        // 7030. A record that is shifted or cut short then shows up in the byte checks.
        for (DWORD i = 0; i < WELFARE_CONFIG_SIZE / 4; ++i) adwAnswer[i] = dwValue * 1000 + i;
        strError = "配置";
        return TRUE;
    }
    BOOL Request214000(CString& strError, DWORD, DWORD, DWORD* pdwWord) override {
        ++nRequests;
        *pdwWord = 3000;
        strError = "";
        return TRUE;
    }
    BOOL Request214001(CString& strError, DWORD, DWORD, DWORD*) override {
        ++nRequests;
        // A refusal brings its reason as text and leaves the answer word unwritten. The amount
        // reported for it must therefore come from the caller's own start value, which the claims
        // test expects to be 0.
        strError = "今天已领过";
        return FALSE;
    }
    BOOL Request201303(CString& strError, int) override {
        ++nRequests;
        strError = "奖励已领完";
        return FALSE;
    }
    BOOL Request201302(CString&) override {
        ++nRequests;
        return TRUE;
    }
    int nRequests = 0;
};

// Turns each hook call into a string of notice number and argument, so one vector comparison
// checks which hook ran, with what value and in what order.
class CHookView : public notifytest::CTraceView {
public:
    using CTraceView::CTraceView;
    void OnNotice63(const BYTE* p) override {
        // The text starts at byte 32 of the notice and is read up to its first zero byte, so a
        // buffer handed in here has to be terminated.
        hooks.push_back("63 " + std::string(reinterpret_cast<const char*>(p + 32)));
    }
    void OnNotice64(uintptr_t p) override { hooks.push_back("64 " + std::to_string(p)); }
    void OnNotice66(uintptr_t p) override { hooks.push_back("66 " + std::to_string(p)); }
    void OnNotice67(uintptr_t p) override { hooks.push_back("67 " + std::to_string(p)); }
    void OnNotice68(uintptr_t p) override { hooks.push_back("68 " + std::to_string(p)); }
    void OnNotice69(uintptr_t p) override { hooks.push_back("69 " + std::to_string(p)); }
    void OnNotice70(uintptr_t p) override { hooks.push_back("70 " + std::to_string(p)); }
    void OnNotice71(uintptr_t p) override { hooks.push_back("71 " + std::to_string(p)); }
    void CreateReplayObject(BOOL bMatch, BOOL bShow) override {
        hooks.push_back("replay " + std::to_string(bMatch) + " " + std::to_string(bShow));
    }
    std::vector<std::string> hooks;
};

class CViewApp : public notifytest::CNotifyApp {
public:
    CServerConnection* GetServerLink() override { return &link; }
    BYTE* GetGameBlock(DWORD* pnSize) override {
        *pnSize = static_cast<DWORD>(block.size());
        // The size is written before the empty check, so an app without a block reports size 0
        // together with a null pointer.
        return block.empty() ? nullptr : block.data();
    }
    void OnWelfareConfigResult(BOOL bOk, const char* pszText, int nValue, const BYTE* pRecord) override {
        results.push_back("config " + std::to_string(bOk) + " " + pszText + " " + std::to_string(nValue));
        // Copies the bytes during the call, so the test can look at them after the request has
        // returned. pRecord must point to at least WELFARE_CONFIG_SIZE readable bytes.
        record.assign(pRecord, pRecord + WELFARE_CONFIG_SIZE);
    }
    void OnSilverGrantResult(BOOL bOk, const char* pszText, int a, int b, int c, int nAmount) override {
        // The three numbers are the two claim arguments and a marker that tells the claims apart:
        // ClaimWelfare(1, 2) gives 1,2,0 and ClaimWelfareEx(3, 4) gives 3,4,1.
        results.push_back("grant " + std::to_string(bOk) + " " + pszText + " " + std::to_string(a) + "," +
                          std::to_string(b) + "," + std::to_string(c) + " " + std::to_string(nAmount));
    }
    BOOL IsReplayRoom() override { return bReplayRoom; }
    void PutReplayMode(BOOL b) { m_bReplay = b; }
    CClaimLink link;
    std::vector<BYTE> block;
    std::vector<std::string> results;
    std::vector<BYTE> record;
    BOOL bReplayRoom = FALSE;
};

TEST(MainGame, NoticesReachTheirHooks) {
    CViewApp app;
    CHookView view(app.trace);
    std::vector<BYTE> copy = notifytest::Str(Words({}, 513), 32, "中奖了");
    // With a zero at byte 32 the text is empty, and the second case expects that no hook is called
    // for it.
    std::vector<BYTE> empty(513, 0);
    struct Case {
        DWORD dwNotice;
        uintptr_t p1;
        std::vector<std::string> hooks;
    } const cases[] = {
        {NM_SERVER_NOTICE63, reinterpret_cast<uintptr_t>(copy.data()), {"63 中奖了"}},
        {NM_SERVER_NOTICE63, reinterpret_cast<uintptr_t>(empty.data()), {}},
        {NM_SERVER_NOTICE64, 5, {"64 5"}},
        {NM_LOTTERY_STATUS, 6, {"66 6"}},
        {NM_LOTTERY_STATUS_EX, 7, {"67 7"}},
        {NM_LOTTERY_RESULT, 8, {"68 8"}},
        {NM_LOTTERY_BROADCAST, 9, {"69 9"}},
        {NM_SYSTEM_MESSAGE, 10, {"70 10"}},
        {NM_TASK_REWARD_FAILED, 11, {"71 11"}},
        {NM_SERVER_NOTICE65, 12, {}},
        {NM_CHAT_RECORD, 13, {}},
    };
    // A notice without a hook expects an empty list but still the return value 1, so being handled
    // and reaching a hook are checked apart.
    for (const auto& c : cases) {
        view.hooks.clear();
        MsgRecord rec{0, c.dwNotice, c.p1, 0};
        // The qualified call runs CMainGame's own handler whatever the view classes override,
        // while the hooks it calls are virtual and still land in CHookView.
        EXPECT_EQ(view.CMainGame::OnMessage(&rec), 1u) << c.dwNotice;
        EXPECT_EQ(view.hooks, c.hooks) << c.dwNotice;
    }
    MsgRecord kick{0, NM_IDLE_KICK, 0, 0};
    view.CMainGame::OnMessage(&kick);
    // Comparing the whole trace also proves that none of the notices sent in the loop wrote a line
    // of its own.
    EXPECT_EQ(app.trace.lines,
              std::vector<std::string>{"confirm 10,48,vtf抱歉: 由于您长时间没有开始游戏，系统请您离开游戏"});
}

TEST(MainGame, ReplayOnlyInAReplayRoomOrMode) {
    CViewApp app;
    CHookView view(app.trace);
    view.CreateReplay();
    // Neither the room nor the mode asks for a replay yet, so nothing may be created.
    EXPECT_TRUE(view.hooks.empty());
    app.bReplayRoom = TRUE;
    view.CreateReplay();
    app.bReplayRoom = FALSE;
    app.PutReplayMode(TRUE);
    app.bMatch = TRUE;
    view.CreateReplay();
    // The two entries come from the second and third calls. The room alone is enough with bMatch
    // unset (0 0), and the mode alone is enough with bMatch set (1 1).
    EXPECT_EQ(view.hooks, (std::vector<std::string>{"replay 0 0", "replay 1 1"}));
}

// The idle-kick view: its notice as a delivered event, counted.
class CKickView : public CMainGame {
public:
    // Doesn't pass the message to the base class, so a kick is counted without opening the confirm
    // box.
    DWORD OnMessage(MsgRecord* p) override {
        if (p->message == NM_IDLE_KICK) ++nKicks;
        return 1;
    }
    int nKicks = 0;
};

TEST(MainGame, IdleKickArmedOnceAndNoneForZero) {
    struct Case {
        const char* name;
        DWORD dwTypeFlags;
        DWORD dwSeconds;
        int nKicks;
    } const cases[] = {
        {"30 s, armed twice", 0xC0, 30, 1},
        {"0 s", 0xC0, 0, 0},
        {"negative", 0xC0, 0xFFFFFFFF, 0},
        {"room without both flags", 0x40, 30, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mjtest::CMiniEngine engine;
        CViewApp app;
        app.PutRoom(0, c.dwTypeFlags);
        // The kick time in seconds is read from byte 56 of the game block, so the block must be
        // filled before LoadIdleKickTime runs.
        app.block = notifytest::Put(Words({}, 64), 56, c.dwSeconds);
        CKickView* pView = engine.Add(new CKickView());
        pView->LoadIdleKickTime();
        pView->StartIdleKickTimer();
        // The second start must not add another timer, or the 30 s case would count two kicks.
        pView->StartIdleKickTimer();
        // Stops one millisecond short of 30 s. The next step reaches 30000 exactly, and the 60000
        // after it would show a timer that wrongly repeats.
        engine.Step(29999);
        EXPECT_EQ(pView->nKicks, 0);
        engine.Step(1);
        engine.Step(60000);
        EXPECT_EQ(pView->nKicks, c.nKicks);
        // Stopped before it is due, nothing comes.
        pView->StartIdleKickTimer();
        pView->StopIdleKickTimer();
        engine.Step(31000);
        EXPECT_EQ(pView->nKicks, c.nKicks);
    }
}

TEST(MainGame, ClaimsShowTheirWaitTextsAroundTheRequest) {
    CViewApp app;
    // The recorder watches the link's counter and puts its current value before each text. It is
    // declared after app because it refers into it.
    CWaitTextRecorder waits(app.link.nRequests);
    CHookView view(app.trace);
    view.QueryWelfareConfig(7);
    view.ClaimWelfare(1, 2);
    view.ClaimWelfareEx(3, 4);
    view.ClaimSilverReward(500);
    // Each pair shows a text raised at count n and hidden at n + 1, so the request ran while the
    // text was up. The refused claims hide theirs as well.
    EXPECT_EQ(waits.texts, (std::vector<std::string>{"0 正在获取低保配置，请稍等......", "1 (hide)",
                                                     "1 正在领取低保，请稍等......", "2 (hide)",
                                                     "2 正在领取低保，请稍等......", "3 (hide)",
                                                     "3 正在领取银子奖励，请稍等......", "4 (hide)"}));
    EXPECT_EQ(app.results, (std::vector<std::string>{"config 1 配置 7", "grant 1  1,2,0 3000",
                                                     "grant 0 今天已领过 3,4,1 0"}));
    // The refused silver claim is told by a message box and adds no entry to results, unlike the
    // refused welfare claim.
    EXPECT_EQ(app.trace.lines, std::vector<std::string>{"message 10,48,vtf抱歉,-: 奖励已领完"});
    // The 124-byte record: 31 little-endian words.
    ASSERT_EQ(app.record.size(), 124u);
    EXPECT_EQ(app.record[0], 0x58);  // 7000 = 0x1B58
    EXPECT_EQ(app.record[1], 0x1B);
    // Byte 120 starts word 30, the last one: 7030 is 0x1B76, so 0x76 comes first and 0x1B second.
    EXPECT_EQ(app.record[120], static_cast<BYTE>(7030 & 0xFF));
    EXPECT_EQ(app.record[121], static_cast<BYTE>(7030 >> 8));
}

TEST(MainGame, Request201302OnlyInRoomsOfType2) {
    CViewApp app;
    CHookView view(app.trace);
    view.SendRequest201302();
    EXPECT_EQ(app.link.nRequests, 0);
    app.PutRoom(0, 0x2);
    view.SendRequest201302();
    // The count is 1 and not 2, so the earlier call outside such a room was dropped and not kept
    // for later.
    EXPECT_EQ(app.link.nRequests, 1);
}

}  // namespace
