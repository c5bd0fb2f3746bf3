// The application's start-up against the stand-ins: the version check
// answered by the stand-in server in this process (the failure texts, the
// pause on the fake clock, the newer version kept for the exit notice), and
// the probe client started by the stand-in hall as a process, whose log
// shows the exit notice with window 0 or the window-ready message.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/app/GameCommThread.h"
#include "framework/app/GameFrameApp.h"
#include "net/ServerCodes.h"
#include "net/ServerConnection.h"
#include "platform/base/MessageBox.h"
#include "platform/base/SystemFolder.h"
#include "platform/win/AppRunner.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/LogCapture.h"
#include "testsupport/TempFolder.h"
#include "tools/startup/tests/StandIn.h"

using startuptest::CStandIn;

// fontconfig keeps a few blocks from parsing the system configuration and
// never frees them (the wait box's font loads it); sanitized runs are told
// so. Its frames carry no frame pointers, so the library is named.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

// The application as the game derives it, its pauses on the fake clock.
class CTestApp : public CGameFrameApp {
public:
    CTestApp() : CGameFrameApp("pavu", 21670, 2, 1) {}
    int GetSeatCount() override { return 4; }
    CServerConnection* GetServerLink() override { return &m_link; }
    void PauseUiThread(DWORD dwMs) override {
        pauses.push_back(dwMs);
        if (pClock != nullptr) pClock->AdvanceMs(dwMs);
    }
    void CloseMainWindow() override {}
    CFakeClock* pClock = nullptr;
    std::vector<DWORD> pauses;
    CServerConnection m_link{nullptr, 0, 0, 0};
};

// The box's text once the communication thread has taken it.
std::string BoxText(const char* pszWant) {
    CGameCommThread* pThread = MJ_GetCommThread();
    if (pThread == nullptr) return "(no thread)";
    for (int i = 0; i < 500; ++i) {
        std::string s = pThread->GetDialog()->GetText().GetString();
        if (s == pszWant) return s;
        CEvent never;
        never.Wait(10);
    }
    return pThread->GetDialog()->GetText().GetString();
}

TEST(StartupStandIn, EachVersionAnswerOfTheServerShowsItsTextAndPauses) {
    mjtest::CSocketLogCapture log;
    log.Folder().Write("netlink.ini", mjtest::ReadWholeFile(STARTUP_LINK_INI));
    SetMessageBoxHook([](const char*, const char*, UINT) { return IDNO; });
    const char* kTooOld = "您的游戏程序太旧了,必须下载新的程序才能玩游戏。";
    const char* kUpdating = "服务正在更新中，请稍候再试。";
    struct Case {
        int nMajor, nMinor;  // the server's; the client is 2.1
        const char* text;    // null: the check passes
        int nNewMajor, nNewMinor;
    } cases[] = {
        {3, 1, kTooOld, 3, 0},   {1, 9, kUpdating, 0, 0}, {2, 4, "您的游戏程序需要更新。", 0, 4},
        {2, 0, kUpdating, 0, 0}, {2, 1, nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nMajor) + "." + std::to_string(c.nMinor));
        CStandIn server("VersionMajor=" + std::to_string(c.nMajor) +
                        "\nVersionMinor=" + std::to_string(c.nMinor) + "\n");
        PlatSetCommandLineText(
            ("31|127.0.0.1|200|0|5|1001|3|2|0|0|Pavu|" + std::to_string(server.Port())).c_str());
        CTestApp app;
        app.pClock = &log.Clock();
        const DWORD dwStart = GetTickCount();
        EXPECT_EQ(app.InitInstance(), c.text != nullptr ? FALSE : TRUE);
        EXPECT_TRUE(app.m_link.IsConnected());
        ASSERT_NE(MJ_GetCommThread(), nullptr);
        if (c.text != nullptr) {
            EXPECT_EQ(BoxText(c.text), c.text);
            EXPECT_TRUE(MJ_GetCommThread()->GetDialog()->IsShown());
            EXPECT_EQ(app.pauses, std::vector<DWORD>{3000});
            EXPECT_EQ(GetTickCount() - dwStart, 3000u);
        } else {
            EXPECT_TRUE(app.pauses.empty());
            for (int i = 0; i < 500 && MJ_GetCommThread()->GetDialog()->IsShown(); ++i) {
                CEvent never;
                never.Wait(10);
            }
            EXPECT_FALSE(MJ_GetCommThread()->GetDialog()->IsShown()) << "the connect text is taken away";
        }
        int nMajor = -1, nMinor = -1;
        app.GetServerNewVersion(&nMajor, &nMinor);
        EXPECT_EQ(nMajor, c.nNewMajor);
        EXPECT_EQ(nMinor, c.nNewMinor);
        app.ExitInstance();
        EXPECT_EQ(MJ_GetCommThread(), nullptr);
    }
    SetMessageBoxHook({});
    PlatSetCommandLineText("");
}

// The stand-in hall starts the probe client against the stand-in server.
class StartupWithHall : public ::testing::Test {
protected:
    void SetUp() override { setenv("MJ_SYSTEM_DIR", m_dir.Disk("system").c_str(), 1); }
    void TearDown() override { unsetenv("MJ_SYSTEM_DIR"); }
    // Runs the hall with the probe to their end; answers the hall's status.
    int Run(WORD wServerPort) {
        std::vector<std::string> argv = {HALL_PROGRAM,
                                         "--scenario",
                                         HALL_SCENARIO_DIR "/fixtures/hall_exchange.ini",
                                         "--client",
                                         STARTUP_PROBE,
                                         "--settings",
                                         STARTUP_LINK_INI,
                                         "--root",
                                         m_dir.Disk("root"),
                                         "--server",
                                         "127.0.0.1:" + std::to_string(wServerPort),
                                         "--log",
                                         m_dir.Disk("hall.jsonl")};
        CChildProcess hall;
        EXPECT_TRUE(hall.Start(argv, m_dir.Disk("output.txt").c_str()));
        EXPECT_FALSE(hall.IsRunning(60000)) << "the hall ends with its client";
        const int status = hall.ExitStatus();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string HallLog() { return m_dir.Read("hall.jsonl"); }
    std::string Output() { return m_dir.Read("output.txt"); }

    mjtest::CTempProgramFolder m_dir;
};

TEST_F(StartupWithHall, AVersionRefusalReachesTheHallAsTheExitNoticeForNoWindow) {
    CStandIn server("VersionMajor=3\nVersionMinor=1\n");
    EXPECT_EQ(Run(server.Port()), 1) << Output();
    const std::string out = Output(), log = HallLog();
    EXPECT_NE(out.find("{\"start\":0}"), std::string::npos) << out;
    // The exit notice: no main window, the own user, the server's newer major version.
    const size_t at = log.find("{\"code\":2,");
    ASSERT_NE(at, std::string::npos) << log;
    const std::string notice = log.substr(at, log.find('\n', at) - at);
    EXPECT_NE(notice.find("\"wnd\":0,\"user\":1001,"), std::string::npos) << notice;
    EXPECT_NE(notice.find("\"major\":3,"), std::string::npos) << notice;
    EXPECT_EQ(log.find("{\"post\":37125,"), std::string::npos) << "no window was ready: " << log;
    EXPECT_EQ(log.find("error"), std::string::npos) << log;
}

TEST_F(StartupWithHall, AStartThatPassesTellsTheHallItsWindowIsReady) {
    CStandIn server("VersionMajor=2\nVersionMinor=1\n");
    EXPECT_EQ(Run(server.Port()), 0) << Output();
    const std::string out = Output(), log = HallLog();
    EXPECT_NE(out.find("{\"start\":1}\n{\"window\":1}\n"), std::string::npos) << out;
    const size_t at = log.find("{\"post\":37125,\"w\":");
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_NE(log.compare(at, 20, "{\"post\":37125,\"w\":0,"), 0) << "the window's handle: " << log;
    // The scenario's player-left record ends the game: the window closes 3 s
    // later and tells the hall, naming itself; a failed start would name no window.
    const size_t exitAt = log.find("{\"code\":2,");
    if (exitAt != std::string::npos) {
        EXPECT_GT(exitAt, at) << "no exit notice before the window was ready: " << log;
        EXPECT_EQ(log.find("\"wnd\":0,", exitAt), std::string::npos) << log;
    }
}

}  // namespace
