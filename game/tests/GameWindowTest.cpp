// The main window and the application's start and end: the window over the
// display less two caption heights, the frame with its zero-size bar, and
// the settings written on every end.
#include <gtest/gtest.h>

#include <string>

#include "game/MainFrame.h"
#include "game/MyGameApp.h"
#include "game/MyGameFrame.h"
#include "platform/base/MessageBox.h"
#include "platform/win/AppRunner.h"
#include "platform/win/Window.h"
#include "testsupport/TempFolder.h"

// The engine's shared font parses the system's fontconfig setup, which keeps
// a few blocks until the process ends.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

// Either step of the creation made to fail.
class CFailingFrame : public CMainFrame {
public:
    CFailingFrame(bool bFrameFails, bool bBarFails) : m_bFrameFails(bFrameFails), m_bBarFails(bBarFails) {}
    bool bBarAsked = false;

protected:
    int CreateFrameParts() override { return m_bFrameFails ? -1 : CMainFrame::CreateFrameParts(); }
    BOOL CreateDialogBar() override {
        bBarAsked = true;
        return m_bBarFails ? FALSE : CMainFrame::CreateDialogBar();
    }

private:
    bool m_bFrameFails, m_bBarFails;
};

// Keeps the rectangle and style the application asks for; the frame then
// lays itself over the work area, maximised.
class CAskedFrame : public CMainFrame {
public:
    void PreCreateWindow(DWORD* pdwStyle, RECT* pRect) override {
        s_dwAskedStyle = *pdwStyle;
        s_rcAsked = *pRect;
        CMainFrame::PreCreateWindow(pdwStyle, pRect);
    }
    static inline DWORD s_dwAskedStyle = 0;
    static inline RECT s_rcAsked{};
};

class CAskedFrameApp : public CMyGameApp {
protected:
    CGameFrameWnd* NewFrameWindow() override { return new CAskedFrame(); }
};

// The start without a hall: the framework's start fails.
class CNoHallApp : public CMyGameApp {
public:
    BOOL CreateMainWindow() override {
        bWindowAsked = TRUE;
        return CMyGameApp::CreateMainWindow();
    }
    BOOL bWindowAsked = FALSE;
};

// A lost link under set conditions; the network failure path is counted.
class CLinkLostApp : public CMyGameApp {
public:
    BOOL IsLookOn() override { return bLookOn; }
    BOOL IsRoundRunning() override { return bRound; }
    void OnNetworkError() override {
        ++nNetworkErrors;
        CMyGameApp::OnNetworkError();
    }
    BOOL bLookOn = FALSE;
    BOOL bRound = FALSE;
    int nNetworkErrors = 0;
};

}  // namespace

TEST(GameWindow, TheMainWindowIsTheGamesFrameOverTheDisplayLessTwoCaptions) {
    mjtest::CTempProgramFolder folder;
    PlatSetScreenSizeForTest(1024, 768);
    {
        CAskedFrameApp app;
        ASSERT_TRUE(app.CreateMainWindow());
        const HWND hWnd = app.GetMainWindowHandle();
        const RECT asked = CAskedFrame::s_rcAsked;
        EXPECT_EQ(asked.left, 0);
        EXPECT_EQ(asked.top, 0);
        EXPECT_EQ(asked.right, 1024);
        EXPECT_EQ(asked.bottom, 730);
        EXPECT_EQ(CAskedFrame::s_dwAskedStyle, 0x23080000u);
        EXPECT_TRUE(IsZoomed(hWnd));
        EXPECT_NE(dynamic_cast<CMyGameFrame*>(app.GetGameFrame()), nullptr);
        RECT rc{};
        auto* pFrame = dynamic_cast<CMainFrame*>(app.GetMainFrameWnd());
        ASSERT_NE(pFrame, nullptr);
        ASSERT_NE(pFrame->GetDialogBar(), nullptr);
        EXPECT_EQ(GetParent(pFrame->GetDialogBar()), hWnd);
        ASSERT_TRUE(GetWindowRect(pFrame->GetDialogBar(), &rc));
        EXPECT_EQ(rc.right - rc.left, 0);
        EXPECT_EQ(rc.bottom - rc.top, 0);
    }
    PlatSetScreenSizeForTest(1024, 768);
}

TEST(GameWindow, TheWindowIsMadeOnlyWhenTheFrameStepAndTheBarBothSucceed) {
    const struct {
        bool bFrameFails, bBarFails, bCreated, bBarAsked;
    } rows[] = {
        {false, false, true, true},
        {true, false, false, false},  // the framework's step fails: no bar is tried
        {false, true, false, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "frame fails " << r.bFrameFails << ", bar fails " << r.bBarFails);
        CFailingFrame frame(r.bFrameFails, r.bBarFails);
        RECT rc{0, 0, 200, 100};
        EXPECT_EQ(frame.Create("pavu", 0x23080000, 0, rc, nullptr) != FALSE, r.bCreated);
        EXPECT_EQ(frame.bBarAsked, r.bBarAsked);
        EXPECT_EQ(frame.GetDialogBar() != nullptr, r.bCreated);
        if (frame.GetSafeHwnd() != nullptr) DestroyWindow(frame.GetSafeHwnd());
    }
}

TEST(GameWindow, SettingsAreWrittenWhenTheStartFailsAndAfterQuitGame) {
    mjtest::CTempProgramFolder folder;
    SetMessageBoxHook([](const char*, const char*, UINT) { return IDOK; });
    folder.Write("pavu.ini", "[GAMESET]\r\nSoundVolume=-5\r\nBKMusic=1\r\n");
    {
        CNoHallApp app;
        char szProgram[] = "pavu";
        char* argv[] = {szProgram, nullptr};
        EXPECT_NE(PlatRunApp(1, argv), 0);
        EXPECT_FALSE(app.bWindowAsked);
        EXPECT_EQ(app.m_nSoundVolume, -5);
    }
    std::string ini = folder.Read("pavu.ini");
    for (const char* key : {"QuickCatch=0", "SoundEffect=0", "BKMusic=1", "SoundVolume=-5", "BKVolume=0",
                            "KeepSilence=0", "RejectKanPaiAsk=0"})
        EXPECT_NE(ini.find(key), std::string::npos) << key;

    // "/QuitGame" ends the loop; the end still saves what changed.
    folder.Write("pavu.ini", "");
    {
        CMyGameApp app;
        app.m_nBKVolume = 35;
        ASSERT_TRUE(app.HandleChatCommand("/QuitGame"));
        EXPECT_EQ(PlatRunMessageLoop(), 0);
        app.ExitInstance();
    }
    ini = folder.Read("pavu.ini");
    EXPECT_NE(ini.find("BKVolume=35"), std::string::npos);
    SetMessageBoxHook(nullptr);
}

TEST(GameWindow, ALinkLostWhileThePlayerPlaysIsANetworkFailureThatStartsTheGameAgain) {
    mjtest::CTempProgramFolder folder;
    PlatSetScreenSizeForTest(1024, 768);
    const struct {
        const char* what;
        BOOL bRound, bLookOn, bOffline;
        bool bNetworkError;
    } rows[] = {
        {"playing a running hand", TRUE, FALSE, FALSE, true},
        {"between hands", FALSE, FALSE, FALSE, false},
        {"looking on", TRUE, TRUE, FALSE, false},
        {"offline", TRUE, FALSE, TRUE, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        CLinkLostApp app;
        ASSERT_TRUE(app.CreateMainWindow());
        app.bRound = r.bRound;
        app.bLookOn = r.bLookOn;
        app.SetOffline(r.bOffline);
        auto* pFrame = dynamic_cast<CMainFrame*>(app.GetMainFrameWnd());
        ASSERT_NE(pFrame, nullptr);
        pFrame->OnDisconnect();
        EXPECT_EQ(app.nNetworkErrors, r.bNetworkError ? 1 : 0);
        // Only the network failure starts the program again on its end.
        EXPECT_EQ(app.IsRelaunchOnExit() != FALSE, r.bNetworkError);
        EXPECT_EQ(app.IsLostWhilePlaying() != FALSE, r.bRound != FALSE);
        app.SetRelaunchOnExit(FALSE);
    }
    PlatSetScreenSizeForTest(1024, 768);
}
