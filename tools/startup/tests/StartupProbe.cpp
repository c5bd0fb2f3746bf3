// A client built on the framework's application, for the start-up tests: run
// by the application runner with the hall's command line, it connects and
// checks the version, opens its main window, enters the room and ends. Each
// step it reaches is one JSON line on its output.
//
// MJ_STARTUP_PROBE_DISPLAY (an X display) makes it show its windows there.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/app/GameFrameApp.h"
#include "net/ServerCodes.h"
#include "net/ServerConnection.h"
#include "platform/win/AppRunner.h"
#include "platform/win/Window.h"

// Under LeakSanitizer the probe keeps checking its own memory, but not the
// blocks fontconfig (the wait box's font) and the session-bus library SDL
// loads for X11 keep until exit.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}

namespace {

void Say(const char* pszLine) {
    printf("%s\n", pszLine);
    fflush(stdout);
}

class CProbeApp : public CGameFrameApp {
public:
    CProbeApp() : CGameFrameApp("pavu", 21670, 2, 1) {}
    int GetSeatCount() override { return 4; }
    CServerConnection* GetServerLink() override { return &m_link; }
    // The hall's start data are not part of the probe: its own entry is empty.
    using CGameFrameApp::FindUserRecord;
    BOOL FindUserRecord(DWORD, DWORD* pdwWord0, DWORD* pdwWord1) override {
        *pdwWord0 = 0;
        *pdwWord1 = 0;
        return TRUE;
    }
    using CGameFrameApp::PlayerRecordToEntry;
    BOOL PlayerRecordToEntry(DWORD, BYTE* pEntry) override {
        memset(pEntry, 0, PLAYER_ENTRY_SIZE);
        return TRUE;
    }
    BOOL InitInstance() override {
        if (!CGameFrameApp::InitInstance()) {
            Say("{\"start\":0}");
            return FALSE;
        }
        Say("{\"start\":1}");
        if (!CreateMainWindow()) {
            Say("{\"window\":0}");
            return FALSE;
        }
        Say("{\"window\":1}");
        RECT rc{};
        HWND hWnd = GetMainWindowHandle();
        // The main window fills the display, so its centre is the display's:
        // moved aside, the box over it is seen apart from the box of its own.
        if (getenv("MJ_STARTUP_PROBE_DISPLAY")) MoveWindow(hWnd, 60, 40, 600, 480, TRUE);
        GetClientRect(hWnd, &rc);
        POINT at{0, 0};
        ClientToScreen(hWnd, &at);
        char sz[96];
        snprintf(sz, sizeof sz, "{\"client\":[%ld,%ld,%ld,%ld]}", static_cast<long>(at.x),
                 static_cast<long>(at.y), static_cast<long>(rc.right), static_cast<long>(rc.bottom));
        Say(sz);
        // As game code does before each request: its wait text.
        PostWaitText("正在进入房间......", TRUE);
        Say(EnterRoom() ? "{\"enter\":1}" : "{\"enter\":0}");
        PostQuitMessage(0);
        return TRUE;
    }

private:
    CServerConnection m_link{nullptr, 0, 0, 0};
};

}  // namespace

int main(int argc, char** argv) {
    if (const char* pszDisplay = getenv("MJ_STARTUP_PROBE_DISPLAY"); pszDisplay != nullptr && *pszDisplay) {
        setenv("DISPLAY", pszDisplay, 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
    }
    CProbeApp app;
    return PlatRunApp(argc, argv);
}
