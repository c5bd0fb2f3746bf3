#include "game/MainFrame.h"
#include "game/MyGameApp.h"
#include "game/MyGameFrame.h"
#include "platform/win/AppRunner.h"
#include "rules/MyGameTable.h"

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

CGameFrameWnd* CMyGameApp::NewFrameWindow() {
    return new CMainFrame();
}

Scene* CMyGameApp::CreateGameFrame() {
    return new CMyGameFrame();
}

int MJ_RunGame(int argc, char** argv) {
    MJ_GetFirstRulesTable();
    CMyGameApp theApp;
    MJ_GetRulesTable();
    return PlatRunApp(argc, argv);
}
