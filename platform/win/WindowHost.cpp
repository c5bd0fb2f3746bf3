#include "platform/win/WindowHost.h"

#include <atomic>

#include "platform/win/Cursor.h"
#include "platform/win/Window.h"

namespace {

class CWinHost : public IWindowHost {
public:
    BOOL GetClipCursor(RECT* pRect) override { return ::GetClipCursor(pRect); }
    BOOL ClipCursor(const RECT* pRect) override { return ::ClipCursor(pRect); }
    BOOL ClientToScreen(HWND hWnd, POINT* pPoint) override { return ::ClientToScreen(hWnd, pPoint); }
    BOOL IsMainWindowIconic() override { return ::IsIconic(GetAppMainWindow()); }
};

CWinHost g_winHost;
std::atomic<IWindowHost*> g_pHost{&g_winHost};

}  // namespace

void SetWindowHost(IWindowHost* pHost) {
    g_pHost.store(pHost ? pHost : &g_winHost);
}
IWindowHost* GetWindowHost() {
    return g_pHost.load();
}
