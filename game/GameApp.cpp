#include "game/MyGameApp.h"

CMyGameApp::CMyGameApp() : CGameClientApp("pavu", 21670, 2, 1) {}

BOOL CMyGameApp::InitInstance() {
    LoadGameSettings();
    if (!CGameClientApp::InitInstance()) return FALSE;
    return CreateMainWindow();
}

int CMyGameApp::ExitInstance() {
    SaveGameSettings();
    return CGameClientApp::ExitInstance();
}

BOOL CMyGameApp::HandleChatCommand(const char* /*pszText*/) {
    return FALSE;
}
