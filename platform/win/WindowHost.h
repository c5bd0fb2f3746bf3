// The few window-system calls the engine's object model makes (cursor
// confinement during a drag, client-to-screen, the minimised test of the
// redraw), behind one interface so the engine's own tests can record them.
// The default host is this window layer.
#pragma once

#include "platform/win/WinDefs.h"

class IWindowHost {
public:
    virtual ~IWindowHost() = default;
    virtual BOOL GetClipCursor(RECT* pRect) = 0;
    // Null frees the cursor.
    virtual BOOL ClipCursor(const RECT* pRect) = 0;
    virtual BOOL ClientToScreen(HWND hWnd, POINT* pPoint) = 0;
    virtual BOOL IsMainWindowIconic() = 0;
};

// Null restores the window layer.
void SetWindowHost(IWindowHost* pHost);
IWindowHost* GetWindowHost();
