// The few window-system calls the engine's object model and input module make
// (cursor confinement during a drag, client-to-screen, the minimised test of
// the redraw, the pointer and window rectangles, the cursor and its display
// counter), behind one interface so the engine's own tests can record them.
// The default host is this window layer; the calls that are not pure default
// to it too.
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

    virtual BOOL GetCursorPos(POINT* pPoint);
    virtual BOOL GetWindowRect(HWND hWnd, RECT* pRect);
    virtual BOOL ScreenToClient(HWND hWnd, POINT* pPoint);
    virtual HCURSOR SetCursor(HCURSOR hCursor);
    virtual int ShowCursor(BOOL bShow);
    virtual HCURSOR LoadCursor(HINSTANCE hInstance, LPCSTR lpCursorName);
    virtual HCURSOR LoadCursorFromFile(LPCSTR lpFileName);
};

// Null restores the window layer.
void SetWindowHost(IWindowHost* pHost);
IWindowHost* GetWindowHost();
