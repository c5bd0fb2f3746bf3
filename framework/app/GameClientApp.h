// CGameClientApp: the application layer between the framework's application
// and the game's: the sound switch, the reaction to a network failure, and
// three answers the game may change.
#pragma once

#include "framework/app/GameFrameApp.h"

class CGameClientApp : public CGameFrameApp {
public:
    CGameClientApp(const char* pszGameCode, int nDefaultPort, int nVersionMajor, int nVersionMinor)
        : CGameFrameApp(pszGameCode, nDefaultPort, nVersionMajor, nVersionMinor) {}
    ~CGameClientApp() override = default;

    // An empty hook, then the framework's start.
    BOOL InitInstance() override;
    int ExitInstance() override { return CGameFrameApp::ExitInstance(); }
    // Silent: the switch's value, nothing played.
    int PlayResourceSound(int nId, DWORD dwFlags) override;

    // Online only: the view clears and rebuilds its table, the program will
    // start again when it ends, and the player is told.
    virtual void OnNetworkError();
    virtual BOOL IgnoreViewHandRequests() { return FALSE; }
    virtual int GetFixedValue() { return 32; }
    virtual IGameQuitWords* GetGameData2() { return nullptr; }

protected:
    virtual void BeforeInitInstance() {}
};
