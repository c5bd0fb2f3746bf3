// The display the window layer reports: the screen and its work area (the
// usable bounds, without panels and docks), and whether windows may be put at
// a position of our choosing. Tests put a table of displays in place of the
// real one; the first display is the one metrics and the work area describe.
#pragma once

#include "platform/win/WinDefs.h"

// The largest side of a window the layer creates; a display that reports more
// is taken as this large (sizes travel in 16-bit halves of WM_SIZE).
inline constexpr int kPlatMaxWindowSide = 16384;

struct PlatDisplay {
    RECT rcBounds;
    RECT rcWork;
};

// Replaces the real displays by the table (copied); null or 0 displays go back
// to the real ones. Each rectangle is clamped as the real ones are.
void PlatSetFakeDisplays(const PlatDisplay* pDisplays, int nCount);

// The rectangle with its sides held to kPlatMaxWindowSide (an empty or
// inverted rectangle becomes empty at its corner).
RECT PlatClampDisplayRect(const RECT& rc);

// FALSE where the window system does not let a program place its windows
// (Wayland): moving by a drawn title bar cannot work there. Tests force the
// answer with 0 or 1; -1 asks the window system again.
BOOL PlatCanPlaceWindows();
void PlatForceCanPlaceWindows(int nAnswer);
