// CMyGameApp: this game's application object: four seats, its own frame,
// notification handler, server link and game data.
#pragma once

#include "framework/app/GameClientApp.h"

class CMyGameApp : public CGameClientApp {
public:
    CMyGameApp() : CGameClientApp("mjgame", 0, 1, 0) {}
    ~CMyGameApp() override = default;

    BOOL InitInstance() override { return CGameClientApp::InitInstance(); }
    Scene* CreateGameFrame() override { return nullptr; }
    int GetSeatCount() override { return 4; }
    CServerNotifyHandler* GetNotifyHandler() override { return nullptr; }
    CServerConnection* GetServerLink() override { return nullptr; }
    DWORD GetLoginExtra() override { return 0; }
    IGameQuitWords* GetGameData() override { return CGameClientApp::GetGameData(); }
    BOOL IsSilent() override { return FALSE; }
    BOOL HandleChatCommand(const char* /*pszText*/) override { return FALSE; }
    BOOL IgnoreViewHandRequests() override { return FALSE; }
    IGameQuitWords* GetGameData2() override { return nullptr; }
    BOOL IsReplayRoom() override { return FALSE; }
};
