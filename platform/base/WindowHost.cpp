/*
 * Holds the current window host in an atomic pointer that starts at a do-nothing object, so
 * GetWindowHost never answers null.
 */
#include "platform/base/WindowHost.h"

#include <atomic>

namespace {

class CNullHost : public IWindowHost {
public:
    BOOL GetClipCursor(RECT* pRect) override {
        if (pRect) *pRect = RECT{0, 0, 0, 0};
        return FALSE;
    }
    BOOL ClipCursor(const RECT*) override { return FALSE; }
    BOOL ClientToScreen(HWND, POINT*) override { return FALSE; }
    BOOL IsMainWindowIconic() override { return FALSE; }
};

CNullHost g_nullHost;
std::atomic<IWindowHost*> g_pHost{&g_nullHost};

}  // namespace

// The pointer is not owned: a host must outlive its installation.
void SetWindowHost(IWindowHost* pHost) {
    g_pHost.store(pHost ? pHost : &g_nullHost);
}
IWindowHost* GetWindowHost() {
    return g_pHost.load();
}
