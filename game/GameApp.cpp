/*
 * Sets up the game client's application object and runs it. The constructor hands the object to
 * its connection, notify and data members; start-up loads the settings before the base class
 * starts and makes the main window last, and shut-down saves the settings before the base class
 * ends. MJ_RunGame keeps the object on its stack while the platform loop runs.
 */
#include "framework/panels/WindowReport.h"
#include "game/MainFrame.h"
#include "game/MyGameApp.h"
#include "game/MyGameFrame.h"
#include "platform/win/AppRunner.h"
#include "rules/MyGameTable.h"
#include "rules/TableRecords.h"

CMyGameApp::CMyGameApp() : CGameClientApp("pavu", 21670, 2, 1) {
    m_Connect.SetApp(this);
    m_Notify.SetApp(this);
    m_Data.SetApp(this);
}

BOOL CMyGameApp::InitInstance() {
    LoadGameSettings();
    if (!CGameClientApp::InitInstance()) return FALSE;
    return CreateMainWindow();
}

int CMyGameApp::ExitInstance() {
    SaveGameSettings();
    return CGameClientApp::ExitInstance();
}

// Entry (s, c) is read at byte 4 * (ROUNDS * s + c), so one seat's rounds lie together. A null or
// short record returns FALSE before anything is changed.
BOOL CMyGameApp::SetScoreHistory(const BYTE* pHistory, DWORD nLength, int nRounds) {
    if (pHistory == nullptr || nLength < static_cast<DWORD>(ScoreHistory::SIZE)) return FALSE;
    for (int s = 0; s < ScoreHistory::SEATS; ++s) {
        for (int c = 0; c < ScoreHistory::ROUNDS; ++c)
            m_ScoreHistory.nEntry[s][c] =
                MJ_GetWord(pHistory, 4 * static_cast<size_t>(ScoreHistory::ROUNDS * s + c));
        m_ScoreHistory.nTotal[s] =
            MJ_GetWord(pHistory, ScoreHistory::OFF_TOTALS + 4 * static_cast<size_t>(s));
    }
    // A negative round count is kept as 0.
    m_nScoreRounds = nRounds > 0 ? nRounds : 0;
    return TRUE;
}

CGameFrameWnd* CMyGameApp::NewFrameWindow() {
    return new CMainFrame();
}

Scene* CMyGameApp::CreateGameFrame() {
    return new CMyGameFrame();
}

int MJ_RunGame(int argc, char** argv) {
    // Off unless an end-to-end run names its files in the environment.
    CWindowReport::InstallFromEnvironment();
    MJ_GetFirstRulesTable();
    CMyGameApp theApp;
    MJ_GetRulesTable();
    return PlatRunApp(argc, argv);
}
