/*
 * Passes the engine's window-system calls on to the global functions of the window layer and holds
 * the one process-wide pointer that says which host takes them. The pointer is atomic and starts
 * at the built-in host, so a caller gets a usable host before anyone has set one. Callers fetch it
 * again to notice a swap.
 */
#include "platform/win/WindowHost.h"

#include <atomic>

#include "platform/win/Cursor.h"
#include "platform/win/Window.h"

namespace {

class CWinHost : public IWindowHost {
public:
    // The leading :: reaches the global function; without it the method would call itself without
    // end.
    BOOL GetClipCursor(RECT* pRect) override { return ::GetClipCursor(pRect); }
    BOOL ClipCursor(const RECT* pRect) override { return ::ClipCursor(pRect); }
    BOOL ClientToScreen(HWND hWnd, POINT* pPoint) override { return ::ClientToScreen(hWnd, pPoint); }
    BOOL IsMainWindowIconic() override { return ::IsIconic(GetAppMainWindow()); }
};

CWinHost g_winHost;
std::atomic<IWindowHost*> g_pHost{&g_winHost};

}  // namespace

BOOL IWindowHost::GetCursorPos(POINT* pPoint) {
    return ::GetCursorPos(pPoint);
}
BOOL IWindowHost::GetWindowRect(HWND hWnd, RECT* pRect) {
    return ::GetWindowRect(hWnd, pRect);
}
BOOL IWindowHost::ScreenToClient(HWND hWnd, POINT* pPoint) {
    return ::ScreenToClient(hWnd, pPoint);
}
HCURSOR IWindowHost::SetCursor(HCURSOR hCursor) {
    return ::SetCursor(hCursor);
}
int IWindowHost::ShowCursor(BOOL bShow) {
    return ::ShowCursor(bShow);
}
HCURSOR IWindowHost::LoadCursor(HINSTANCE hInstance, LPCSTR lpCursorName) {
    return ::LoadCursor(hInstance, lpCursorName);
}
HCURSOR IWindowHost::LoadCursorFromFile(LPCSTR lpFileName) {
    return ::LoadCursorFromFile(lpFileName);
}

void SetWindowHost(IWindowHost* pHost) {
    // Only the pointer is kept, so a host passed in must outlive its time as the current one.
    g_pHost.store(pHost ? pHost : &g_winHost);
}
IWindowHost* GetWindowHost() {
    return g_pHost.load();
}
