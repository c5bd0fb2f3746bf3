// The few window-system calls the object model makes (cursor confinement
// during a drag, client-to-screen, the minimised test of the redraw). The
// engine window installs the real ones; tests install fakes. Until then every
// call is a harmless no-op.
//
// Local stand-in: these belong to the platform layer once it offers them.
#pragma once

#include "platform/base/WinTypes.h"

class IEngineHost {
public:
    virtual ~IEngineHost() = default;
    virtual BOOL GetClipCursor(RECT* pRect) = 0;
    // Null frees the cursor.
    virtual BOOL ClipCursor(const RECT* pRect) = 0;
    virtual BOOL ClientToScreen(HWND hWnd, POINT* pPoint) = 0;
    virtual BOOL IsMainWindowIconic() = 0;
};

// Null restores the no-op host.
void SetEngineHost(IEngineHost* pHost);
IEngineHost* GetEngineHost();
