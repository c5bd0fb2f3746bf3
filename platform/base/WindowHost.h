// The few window-system calls the engine's object model makes (cursor
// confinement during a drag, client-to-screen, the minimised test of the
// redraw). The window layer installs the real ones; tests install fakes.
// Until then every call is a harmless no-op.
#pragma once

#include "platform/base/WinTypes.h"

class IWindowHost {
public:
    virtual ~IWindowHost() = default;
    virtual BOOL GetClipCursor(RECT* pRect) = 0;
    // Null frees the cursor.
    virtual BOOL ClipCursor(const RECT* pRect) = 0;
    virtual BOOL ClientToScreen(HWND hWnd, POINT* pPoint) = 0;
    virtual BOOL IsMainWindowIconic() = 0;
};

// Null restores the no-op host.
void SetWindowHost(IWindowHost* pHost);
IWindowHost* GetWindowHost();
