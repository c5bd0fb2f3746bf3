// The wait box: another thread (the communication thread) keeps its state
// and timers; the user-interface thread, the only one that may draw, presents
// it. Over the main window it is the top layer, drawn again after every
// present of that window; before the main window exists it stands in a small
// borderless always-on-top window of its own, centred on the display.
//
// The user-interface thread presents it from its loop and from inside its
// blocking waits (the window layer's wait hook): a change wakes both, and
// nothing is dispatched for it.
#pragma once

#include <cstdint>

#include "platform/win/WinDefs.h"

// Posted to the user-interface thread (no window) when the box changed while
// it sleeps in its loop; the runner's loop presents and drops it.
constexpr UINT WM_PLAT_WAITBOX_CHANGED = 0x7F10;

constexpr int WAITBOX_WIDTH = 310;
constexpr int WAITBOX_HEIGHT = 73;

class IWaitBoxSource {
public:
    virtual ~IWaitBoxSource() = default;
    // Draws the box as it stands now into nWidth x nHeight pixels
    // (0x00RRGGBB, rows top-down). FALSE when it is hidden (nothing drawn).
    // Called on the user-interface thread.
    virtual BOOL RenderWaitBox(uint32_t* pPixels, int nWidth, int nHeight) = 0;
};

// The source (the caller keeps it; null removes it and hides the box) and
// the thread that presents it. Installs the window layer's wait hook.
void PlatSetWaitBoxSource(IWaitBoxSource* pSource, DWORD dwUiThreadId);
// Any thread, after a change of what the box shows: wakes the presenting
// thread in its wait or its loop.
void PlatWaitBoxChanged();
// Presenting thread: presents the box when it changed or its place did;
// elsewhere nothing.
void PlatPresentWaitBox();

enum WaitBoxPlace { WAITBOX_NONE, WAITBOX_OVER_MAIN, WAITBOX_OWN_WINDOW };
// Where it stands now and its rectangle (screen coordinates for its own
// window, client coordinates of the main window over it).
WaitBoxPlace PlatGetWaitBoxPlace(RECT* pRect, HWND* phWnd);
// How many times the box was drawn to a window (tests, benchmarks).
uint64_t PlatWaitBoxPresentCount();
