/*
 * Shows a small wait box while the user-interface thread is busy or blocked. Any thread announces
 * a change through PlatWaitBoxChanged, which raises a revision number and wakes the user-interface
 * thread; there PlatPresentWaitBox, called from the blocking-wait hook, renders the source into a
 * buffer. The box goes over the centre of the main window if that is visible and large enough,
 * drawn by WaitBoxOverlay during FlushPresents, and otherwise into a topmost window of its own.
 * The shared state sits behind one recursive mutex, which is taken before S().mu.
 */
#include "platform/win/WaitBoxHost.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/win/WinImpl.h"
#include "platform/win/Window.h"

namespace winimpl {

namespace {

constexpr char kBoxClass[] = "MJWaitBox";

struct BoxState {
    // Guards everything below; S().mu may be taken inside it, never the other
    // way round. Re-entrant: window calls made under it may present.
    std::recursive_mutex mu;
    // Borrowed, not owned. It is called only under mu, and PlatSetWaitBoxSource swaps it under mu,
    // so once a call from another thread has replaced the source, the old one is no longer in use.
    IWaitBoxSource* pSource = nullptr;
    DWORD dwUiThread = 0;
    // Starts ahead of nPresented, so the first call to PlatPresentWaitBox finds something to do.
    uint64_t nRevision = 1;
    uint64_t nPresented = 0;
    std::vector<uint32_t> box;    // the box as last drawn
    std::vector<uint32_t> under;  // the main window's pixels under it
    DWORD overlayWnd = 0;         // main window it is drawn over, 0 when none
    RECT overlayRect{};           // surface coordinates of that window
    HWND hOwnWnd = nullptr;
    bool bShown = false;
    uint64_t nDrawCount = 0;
};

BoxState& B() {
    // Allocated once and never freed, so threads still running at program exit do not meet a
    // destroyed mutex.
    static BoxState* s = new BoxState();
    return *s;
}

// True while a change message is on its way to the user-interface thread; holds the number of such
// posts to one.
std::atomic<bool> g_postPending{false};
CEvent& ChangeEvent() {
    static CEvent* s = new CEvent(FALSE, FALSE);
    return *s;
}

// Copies a rectangle between a 0x00RRGGBB buffer of the box's width and a
// surface, in either direction.
void CopyWithSurface(SDL_Surface* surf, const RECT& onSurface, uint32_t* pBuf, const RECT& bufRect,
                     bool bToSurface) {
    if (surf == nullptr || surf->pixels == nullptr) return;
    RECT r{};
    RECT bounds{0, 0, surf->w, surf->h};
    // Clips to the surface, so a box that sticks out, say after the window shrank, touches no
    // memory beyond the pixels. Without overlap there is nothing to copy.
    if (!IntersectRect(&r, &onSurface, &bounds)) return;
    bool bLocked = SDL_MUSTLOCK(surf) && SDL_LockSurface(surf) == 0;
    const int n = r.right - r.left;
    for (int y = r.top; y < r.bottom; ++y) {
        uint8_t* pSurf = static_cast<uint8_t*>(surf->pixels) + static_cast<ptrdiff_t>(y) * surf->pitch +
                         static_cast<ptrdiff_t>(r.left) * surf->format->BytesPerPixel;
        // The buffer starts at the corner of bufRect, not of the surface. With bufRect at (100,
        // 50), the surface pixel (110, 52) is found at 2 * WAITBOX_WIDTH + 10.
        uint32_t* pRow =
            pBuf + static_cast<ptrdiff_t>(y - bufRect.top) * WAITBOX_WIDTH + (r.left - bufRect.left);
        if (bToSurface)
            SDL_ConvertPixels(n, 1, SDL_PIXELFORMAT_RGB888, pRow, n * 4, surf->format->format, pSurf,
                              surf->pitch);
        else
            SDL_ConvertPixels(n, 1, surf->format->format, pSurf, surf->pitch, SDL_PIXELFORMAT_RGB888, pRow,
                              n * 4);
    }
    if (bLocked) SDL_UnlockSurface(surf);
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Null for a window that is gone, minimised or has no SDL window yet. It locks S().mu, which is
// not recursive, so it must not be called with that mutex held.
SDL_Window* SdlOf(DWORD id) {
    std::lock_guard<std::mutex> lock(S().mu);
    auto w = FindLocked(id);
    return w && !w->iconic ? w->sdl : nullptr;
}

// The main window the box can stand over: visible, shown on screen, big enough.
DWORD OverlayTarget(RECT* pRect) {
    std::lock_guard<std::mutex> lock(S().mu);
    auto w = FindLocked(S().mainWindow);
    if (!w || w->parent != 0 || !VisibleLocked(w) || w->iconic || !w->sdl) return 0;
    const int cx = w->rect.right - w->rect.left;
    const int cy = w->rect.bottom - w->rect.top;
    if (cx < WAITBOX_WIDTH || cy < WAITBOX_HEIGHT) return 0;
    // Centred within the window. If the window were 800 wide and the box 300, x would be 250. The
    // size test above keeps both offsets from going negative.
    const int x = (cx - WAITBOX_WIDTH) / 2;
    const int y = (cy - WAITBOX_HEIGHT) / 2;
    *pRect = RECT{x, y, x + WAITBOX_WIDTH, y + WAITBOX_HEIGHT};
    return w->id;
}

// Only records the rectangle; the drawing waits for the next FlushPresents. S().mu must be held.
void QueuePresentLocked(DWORD id, const RECT& r) {
    auto w = FindLocked(id);
    if (w) w->present.push_back(SDL_Rect{r.left, r.top, r.right - r.left, r.bottom - r.top});
}

// Box mutex held. Puts the main window's own pixels back.
void EndOverlayLocked() {
    if (B().overlayWnd == 0) return;
    // A main window that is gone or minimised has no surface to restore, and the overlay is then
    // just forgotten.
    SDL_Window* win = SdlOf(B().overlayWnd);
    if (win != nullptr) {
        CopyWithSurface(SDL_GetWindowSurface(win), B().overlayRect, B().under.data(), B().overlayRect, true);
        std::lock_guard<std::mutex> lock(S().mu);
        QueuePresentLocked(B().overlayWnd, B().overlayRect);
    }
    B().overlayWnd = 0;
}

void DestroyOwnWindowLocked() {
    if (B().hOwnWnd == nullptr) return;
    DestroyWindow(B().hOwnWnd);
    B().hOwnWnd = nullptr;
}

void EnsureBoxClass() {
    static std::once_flag s_once;
    std::call_once(s_once, [] {
        WNDCLASS wc{};
        wc.lpszClassName = kBoxClass;
        RegisterClass(&wc);
    });
}

// The window is created on the first call and merely redrawn on later ones. If creation fails,
// hOwnWnd stays null and the next present tries again. It is shown without activation, so it does
// not take the focus.
void ShowOwnWindowLocked() {
    if (B().hOwnWnd == nullptr) {
        EnsureBoxClass();
        const int x = (GetSystemMetrics(SM_CXSCREEN) - WAITBOX_WIDTH) / 2;
        const int y = (GetSystemMetrics(SM_CYSCREEN) - WAITBOX_HEIGHT) / 2;
        B().hOwnWnd = CreateWindowEx(WS_EX_TOPMOST, kBoxClass, "", WS_POPUP, x, y, WAITBOX_WIDTH,
                                     WAITBOX_HEIGHT, nullptr);
        if (B().hOwnWnd == nullptr) return;
        ShowWindow(B().hOwnWnd, SW_SHOWNOACTIVATE);
        SetWindowPos(B().hOwnWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        // Nothing paints it: what it shows is drawn here.
        ValidateRect(B().hOwnWnd, nullptr);
        // Done before SdlOf looks the new window up, as drawing needs its SDL window.
        SyncSdlWindows();
    }
    SDL_Window* win = SdlOf(HandleToUlong(B().hOwnWnd));
    if (win == nullptr) return;
    RECT r{0, 0, WAITBOX_WIDTH, WAITBOX_HEIGHT};
    CopyWithSurface(SDL_GetWindowSurface(win), r, B().box.data(), r, true);
    SDL_UpdateWindowSurface(win);
    NoteXRequests();
    ++B().nDrawCount;
}

}  // namespace

// Called by FlushPresents for each window with rectangles to present: the
// parts the window drew under the box are kept, the box is drawn over them.
bool WaitBoxOverlay(DWORD id, SDL_Window* win, const SDL_Rect* pRects, size_t n, SDL_Rect* pExtra) {
    std::lock_guard<std::recursive_mutex> lock(B().mu);
    // Windows other than the one under the box are left untouched, and false tells the caller
    // there is nothing extra to present.
    if (B().overlayWnd == 0 || B().overlayWnd != id || win == nullptr) return false;
    SDL_Surface* surf = SDL_GetWindowSurface(win);
    const RECT& box = B().overlayRect;
    for (size_t i = 0; i < n; ++i) {
        RECT r{pRects[i].x, pRects[i].y, pRects[i].x + pRects[i].w, pRects[i].y + pRects[i].h};
        RECT hit{};
        if (!IntersectRect(&hit, &r, &box)) continue;
        CopyWithSurface(surf, hit, B().under.data(), box, false);
    }
    // The box is drawn whole even if the window presented just a corner of it, which is why
    // *pExtra names the full rectangle.
    CopyWithSurface(surf, box, B().box.data(), box, true);
    ++B().nDrawCount;
    *pExtra = SDL_Rect{box.left, box.top, box.right - box.left, box.bottom - box.top};
    return true;
}

}  // namespace winimpl

using namespace winimpl;

void PlatSetWaitBoxSource(IWaitBoxSource* pSource, DWORD dwUiThreadId) {
    // Only the window system's thread draws, and its waits present the box
    // only then: the presenting thread takes that part now if nobody has.
    if (pSource != nullptr && dwUiThreadId == GetCurrentThreadId()) EnsureVideo();
    {
        std::lock_guard<std::recursive_mutex> lock(B().mu);
        B().pSource = pSource;
        B().dwUiThread = dwUiThreadId;
        ++B().nRevision;
        // The raised revision still gets the next PlatPresentWaitBox past its early return, so it
        // can take the box down.
        if (pSource == nullptr) B().bShown = false;
    }
    // The hook is set after the box mutex is released, so the hook's mutex is not taken inside it.
    if (pSource != nullptr)
        SetBlockingWaitHook([](HWND) { PlatPresentWaitBox(); });
    else
        SetBlockingWaitHook(nullptr);
    PlatWaitBoxChanged();
}

// May be called from any thread. It draws nothing itself: it marks the content as outdated and
// sees to it that the user-interface thread comes round to PlatPresentWaitBox.
void PlatWaitBoxChanged() {
    DWORD dwUi = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(B().mu);
        ++B().nRevision;
        dwUi = B().dwUiThread;
    }
    // A wait of the user-interface thread wakes on any event; its loop on a post.
    ChangeEvent().SetEvent();
    // Ten changes before the next present lead to one message, not ten. If the post fails, the
    // flag is cleared so that a later change tries again.
    if (dwUi != 0 && dwUi != GetCurrentThreadId() && !g_postPending.exchange(true)) {
        if (!PostThreadMessage(dwUi, WM_PLAT_WAITBOX_CHANGED, 0, 0)) g_postPending.store(false);
    }
}

void PlatPresentWaitBox() {
    bool bFlush = false;
    {
        std::lock_guard<std::recursive_mutex> lock(B().mu);
        if (B().dwUiThread == 0 || B().dwUiThread != GetCurrentThreadId()) return;
        // Cleared before rendering. A change reported from here on posts a new message instead of
        // relying on one that is already used up.
        g_postPending.store(false);
        ChangeEvent().ResetEvent();
        RECT rect{};
        DWORD target = B().pSource != nullptr ? OverlayTarget(&rect) : 0;
        // The place counts as unchanged if the box still lies over the same window at the same
        // spot, if it is still in its own window, or if it is not shown at all. With the revision
        // unchanged too, the call ends early, which keeps the hook cheap in a waiting loop.
        const bool bPlaceSame =
            (B().bShown && target != 0 && B().overlayWnd == target && SameRect(rect, B().overlayRect)) ||
            (B().bShown && target == 0 && B().hOwnWnd != nullptr) || !B().bShown;
        if (B().nPresented == B().nRevision && bPlaceSame) return;
        // Noted before the source is called: if RenderWaitBox reports a change from within, the
        // revision moves ahead again and the next call redraws.
        B().nPresented = B().nRevision;
        // Zeroed on each pass, so pixels the source leaves alone are black and not remains of the
        // previous picture.
        B().box.assign(static_cast<size_t>(WAITBOX_WIDTH) * WAITBOX_HEIGHT, 0);
        B().bShown = B().pSource != nullptr &&
                     B().pSource->RenderWaitBox(B().box.data(), WAITBOX_WIDTH, WAITBOX_HEIGHT) != FALSE;
        if (!B().bShown) {
            EndOverlayLocked();
            DestroyOwnWindowLocked();
            bFlush = true;
        } else if (target != 0) {
            DestroyOwnWindowLocked();
            if (B().overlayWnd != target || !SameRect(rect, B().overlayRect)) {
                // The old overlay ends first, because it needs the old window, rectangle and saved
                // pixels that the next lines overwrite.
                EndOverlayLocked();
                B().overlayWnd = target;
                B().overlayRect = rect;
                B().under.assign(B().box.size(), 0);
                if (SDL_Window* win = SdlOf(target))
                    CopyWithSurface(SDL_GetWindowSurface(win), rect, B().under.data(), rect, false);
            }
            // Nothing is drawn here. The queued rectangle makes FlushPresents visit the window,
            // and WaitBoxOverlay draws the box then.
            std::lock_guard<std::mutex> lockWin(S().mu);
            QueuePresentLocked(target, rect);
            bFlush = true;
        } else {
            EndOverlayLocked();
            ShowOwnWindowLocked();
            bFlush = true;
        }
    }
    // Runs with the box mutex released; WaitBoxOverlay takes it again for the drawing.
    if (bFlush) FlushPresents();
}

// The rectangle is in the main window's surface coordinates for WAITBOX_OVER_MAIN, but comes from
// GetWindowRect, in screen coordinates, for WAITBOX_OWN_WINDOW. For WAITBOX_NONE neither output is
// written. Both pointers may be null.
WaitBoxPlace PlatGetWaitBoxPlace(RECT* pRect, HWND* phWnd) {
    std::lock_guard<std::recursive_mutex> lock(B().mu);
    if (B().overlayWnd != 0) {
        if (pRect) *pRect = B().overlayRect;
        if (phWnd) *phWnd = UlongToHandle(B().overlayWnd);
        return WAITBOX_OVER_MAIN;
    }
    if (B().hOwnWnd != nullptr) {
        if (pRect) GetWindowRect(B().hOwnWnd, pRect);
        if (phWnd) *phWnd = B().hOwnWnd;
        return WAITBOX_OWN_WINDOW;
    }
    return WAITBOX_NONE;
}

// Counts each drawing of the box, over the main window or in its own, including redraws caused
// only by the main window presenting.
uint64_t PlatWaitBoxPresentCount() {
    std::lock_guard<std::recursive_mutex> lock(B().mu);
    return B().nDrawCount;
}
