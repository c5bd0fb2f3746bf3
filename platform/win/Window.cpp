// Window classes, creation and destruction, geometry, visibility, focus,
// capture, titles and icons, and the SDL side of top-level windows.
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/base/Gbk.h"
#include "platform/win/Cursor.h"
#include "platform/win/HallChannel.h"
#include "platform/win/WinImpl.h"

namespace winimpl {

namespace {

std::atomic<bool> g_anyDirty{false};
std::vector<SDL_Window*> g_sdlToDestroy;  // guarded by S().mu
ATOM g_nextAtom = 0xC000;

std::string LowerAscii(const char* s) {
    std::string out(s ? s : "");
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

MINMAXINFO QueryMinMax(DWORD id) {
    MINMAXINFO mmi{};
    {
        std::lock_guard<std::mutex> lock(S().mu);
        const RECT& work = S().work;
        mmi.ptMaxSize = POINT{work.right - work.left, work.bottom - work.top};
        mmi.ptMaxPosition = POINT{work.left, work.top};
        mmi.ptMinTrackSize = POINT{0, 0};
        mmi.ptMaxTrackSize = POINT{0x7FFF, 0x7FFF};
    }
    CallProc(id, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    return mmi;
}

void ClampSize(const MINMAXINFO& mmi, int* cx, int* cy) {
    *cx = std::max(*cx, static_cast<int>(mmi.ptMinTrackSize.x));
    *cy = std::max(*cy, static_cast<int>(mmi.ptMinTrackSize.y));
    if (mmi.ptMaxTrackSize.x > 0) *cx = std::min(*cx, static_cast<int>(mmi.ptMaxTrackSize.x));
    if (mmi.ptMaxTrackSize.y > 0) *cy = std::min(*cy, static_cast<int>(mmi.ptMaxTrackSize.y));
}

LPARAM SizeParam(int cx, int cy) {
    return MAKELPARAM(cx, cy);
}

// The parent's client area under a child's rectangle needs painting again.
void InvalidateUnderLocked(const std::shared_ptr<WindowRec>& child, const RECT& r) {
    if (auto p = FindLocked(child->parent)) InvalidateLocked(p, &r, true);
}

}  // namespace

void ActivateTopLevel(DWORD id) {
    DWORD old;
    {
        std::lock_guard<std::mutex> lock(S().mu);
        old = S().foreground;
        if (old == id) return;
        S().foreground = id;
    }
    if (old) SendActivate(old, false);
    if (id) SendActivate(id, true);
}

namespace {

void DestroyTree(DWORD id);

std::shared_ptr<WindowRec> FindAlive(HWND hWnd) {
    std::lock_guard<std::mutex> lock(S().mu);
    auto w = FindLocked(hWnd);
    return w && !w->destroying ? w : nullptr;
}

}  // namespace

void SendActivate(DWORD topId, bool bActive) {
    bool iconic = false;
    DWORD focus = 0;
    std::shared_ptr<ThreadQueue> owner;
    {
        std::lock_guard<std::mutex> lock(S().mu);
        auto w = FindLocked(topId);
        if (!w) return;
        iconic = w->iconic;
        owner = w->owner;
        focus = owner ? owner->focus : 0;
    }
    CallProc(topId, WM_ACTIVATE, MAKEWPARAM(bActive ? WA_ACTIVE : WA_INACTIVE, iconic ? 1 : 0), 0);
    if (!bActive && focus) {
        bool inside;
        {
            std::lock_guard<std::mutex> lock(S().mu);
            inside = IsDescendantLocked(focus, topId) && owner->focus == focus;
            if (inside) owner->focus = 0;
        }
        if (inside) CallProc(focus, WM_KILLFOCUS, 0, 0);
    }
}

void MarkSdlDirtyLocked(const std::shared_ptr<WindowRec>& w) {
    if (w->parent || w->messageOnly) return;
    w->sdlDirty = true;
    g_anyDirty.store(true);
    if (!OnSdlThread()) {
        // The SDL thread applies it in its loop.
        auto it = S().queues.find(SdlThreadId());
        if (it != S().queues.end()) WakeLocked(*it->second);
    }
}

namespace {

// Brings one window's SDL side in step with its record. SDL thread only.
void SyncOne(const std::shared_ptr<WindowRec>& w) {
    NoteXRequests();
    bool want;
    RECT rect;
    std::string title;
    bool topmost, iconic, raise, flash;
    DWORD style, exStyle;
    HICON icon;
    SDL_Window* sdl;
    {
        std::lock_guard<std::mutex> lock(S().mu);
        w->sdlDirty = false;
        want = w->visible && !w->parent && !w->messageOnly && !w->destroying && S().windows.count(w->id);
        rect = w->rect;
        title = w->title;
        topmost = (w->exStyle & WS_EX_TOPMOST) != 0;
        iconic = w->iconic;
        raise = w->wantRaise;
        flash = w->wantFlash;
        w->wantRaise = w->wantFlash = false;
        style = w->style;
        exStyle = w->exStyle;
        icon = w->iconBig ? w->iconBig : w->iconSmall;
        sdl = w->sdl;
    }
    int cx = std::max(1, static_cast<int>(rect.right - rect.left));
    int cy = std::max(1, static_cast<int>(rect.bottom - rect.top));
    bool created = false;
    if (want && !sdl) {
        Uint32 flags = SDL_WINDOW_HIDDEN;
        if ((style & WS_POPUP) && !(style & WS_CAPTION)) flags |= SDL_WINDOW_BORDERLESS;
        if (style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
        if (exStyle & WS_EX_TOPMOST) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
        if (exStyle & WS_EX_TOOLWINDOW) flags |= SDL_WINDOW_SKIP_TASKBAR;
        sdl = SDL_CreateWindow(GbkToUtf8(title).c_str(), rect.left, rect.top, cx, cy, flags);
        if (!sdl) {
            fprintf(stderr, "window layer: SDL window not made (%s)\n", SDL_GetError());
            return;
        }
        created = true;
        std::lock_guard<std::mutex> lock(S().mu);
        w->sdl = sdl;
        w->sdlId = SDL_GetWindowID(sdl);
        S().sdlWindows[w->sdlId] = w->id;
        w->sdlShown = false;
        w->sdlRect = rect;
        w->sdlTitle = title;
        w->sdlTopmost = topmost;
        w->sdlIconic = false;
        w->sdlIcon = nullptr;
    }
    if (!sdl) return;
    RECT applied;
    bool shown, appliedIconic, appliedTopmost;
    std::string appliedTitle;
    HICON appliedIcon;
    {
        std::lock_guard<std::mutex> lock(S().mu);
        applied = w->sdlRect;
        shown = w->sdlShown;
        appliedIconic = w->sdlIconic;
        appliedTopmost = w->sdlTopmost;
        appliedTitle = w->sdlTitle;
        appliedIcon = w->sdlIcon;
    }
    if (!want) {
        if (shown) SDL_HideWindow(sdl);
        std::lock_guard<std::mutex> lock(S().mu);
        w->sdlShown = false;
        return;
    }
    if (rect.left != applied.left || rect.top != applied.top) SDL_SetWindowPosition(sdl, rect.left, rect.top);
    if (rect.right - rect.left != applied.right - applied.left ||
        rect.bottom - rect.top != applied.bottom - applied.top)
        SDL_SetWindowSize(sdl, cx, cy);
    if (title != appliedTitle) SDL_SetWindowTitle(sdl, GbkToUtf8(title).c_str());
    if (topmost != appliedTopmost) SDL_SetWindowAlwaysOnTop(sdl, topmost ? SDL_TRUE : SDL_FALSE);
    if (icon != appliedIcon && icon && !icon->image.pixels.empty()) {
        SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormatFrom(
            icon->image.pixels.data(), icon->image.nWidth, icon->image.nHeight, 32, icon->image.nWidth * 4,
            SDL_PIXELFORMAT_ARGB8888);
        if (surf) {
            SDL_SetWindowIcon(sdl, surf);
            SDL_FreeSurface(surf);
        }
    }
    if (!shown) SDL_ShowWindow(sdl);
    if (iconic && !appliedIconic) SDL_MinimizeWindow(sdl);
    if (!iconic && appliedIconic) SDL_RestoreWindow(sdl);
    if (raise) SDL_RaiseWindow(sdl);
    if (flash) SDL_FlashWindow(sdl, SDL_FLASH_BRIEFLY);
    {
        std::lock_guard<std::mutex> lock(S().mu);
        w->sdlShown = true;
        w->sdlRect = rect;
        w->sdlTitle = title;
        w->sdlTopmost = topmost;
        w->sdlIconic = iconic;
        w->sdlIcon = icon;
    }
    if (created) {
        ApplyCursorState();
        X11WaitReady();
    }
}

}  // namespace

void SyncSdlWindows() {
    if (!OnSdlThread()) return;
    std::vector<SDL_Window*> doomed;
    std::vector<std::shared_ptr<WindowRec>> dirty;
    {
        std::lock_guard<std::mutex> lock(S().mu);
        doomed.swap(g_sdlToDestroy);
        if (g_anyDirty.exchange(false)) {
            for (DWORD id : S().topLevel) {
                auto w = FindLocked(id);
                if (w && w->sdlDirty) dirty.push_back(w);
            }
        }
    }
    if (!doomed.empty()) NoteXRequests();
    for (SDL_Window* s : doomed) SDL_DestroyWindow(s);
    for (auto& w : dirty) SyncOne(w);
}

namespace {

void SyncIfHere(const std::shared_ptr<WindowRec>& w) {
    if (!OnSdlThread()) return;
    if (w->parent || w->messageOnly) return;
    SyncOne(w);
}

void DestroyTree(DWORD id) {
    CallProc(id, WM_DESTROY, 0, 0);
    std::vector<DWORD> children;
    {
        std::lock_guard<std::mutex> lock(S().mu);
        if (auto w = FindLocked(id)) children = w->children;
    }
    for (DWORD c : children) {
        {
            std::lock_guard<std::mutex> lock(S().mu);
            auto cw = FindLocked(c);
            if (!cw || cw->destroying) continue;
            cw->destroying = true;
        }
        DestroyTree(c);
    }
    CallProc(id, WM_NCDESTROY, 0, 0);
    std::vector<MSG> drop;
    std::vector<std::shared_ptr<SentMsg>> fail;
    {
        std::lock_guard<std::mutex> lock(S().mu);
        auto w = FindLocked(id);
        if (!w) return;
        w->handler = nullptr;
        if (w->parent) {
            if (auto p = FindLocked(w->parent)) {
                std::erase(p->children, id);
                if (w->visible && !p->destroying) InvalidateLocked(p, &w->rect, true);
            }
        }
        std::erase(S().topLevel, id);
        if (w->owner) {
            ThreadQueue& q = *w->owner;
            std::erase(q.windows, id);
            std::erase_if(q.timers, [id](const TimerRec& t) { return t.hwnd == id; });
            for (auto it = q.posted.begin(); it != q.posted.end();) {
                if (HandleToUlong(it->hwnd) == id) {
                    drop.push_back(*it);
                    it = q.posted.erase(it);
                } else {
                    ++it;
                }
            }
            std::erase_if(q.input, [id](const InputMsg& m) { return HandleToUlong(m.msg.hwnd) == id; });
            for (auto it = q.sent.begin(); it != q.sent.end();) {
                if ((*it)->hwnd == id) {
                    fail.push_back(*it);
                    it = q.sent.erase(it);
                } else {
                    ++it;
                }
            }
            if (q.focus == id) q.focus = 0;
            if (q.capture == id) q.capture = 0;
        }
        if (S().mainWindow == id) S().mainWindow = 0;
        if (S().foreground == id) S().foreground = 0;
        if (w->sdl) {
            S().sdlWindows.erase(w->sdlId);
            g_sdlToDestroy.push_back(w->sdl);
            w->sdl = nullptr;
        }
        S().windows.erase(id);
        for (auto& s : fail) {
            s->done = true;
            s->ok = false;
            if (s->sender) WakeLocked(*s->sender);
        }
    }
    ForgetWindowInput(id);
    for (const MSG& m : drop)
        if (m.pfnRelease) m.pfnRelease(m.message, m.wParam, m.lParam);
}

}  // namespace

}  // namespace winimpl

using namespace winimpl;

ATOM RegisterClass(const WNDCLASS* pClass) {
    if (!pClass || !pClass->lpszClassName || !*pClass->lpszClassName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard<std::mutex> lock(S().mu);
    std::string key = LowerAscii(pClass->lpszClassName);
    if (S().classes.count(key)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto cls = std::make_shared<WndClassRec>();
    cls->name = pClass->lpszClassName;
    cls->style = pClass->style;
    cls->pfnProc = pClass->lpfnWndProc;
    cls->hIcon = pClass->hIcon;
    cls->hCursor = pClass->hCursor;
    S().classes[key] = cls;
    if (g_nextAtom == 0xFFFF) g_nextAtom = 0xC000;
    return g_nextAtom++;
}

BOOL UnregisterClass(LPCSTR lpClassName, HINSTANCE) {
    std::lock_guard<std::mutex> lock(S().mu);
    if (!S().classes.erase(LowerAscii(lpClassName))) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return FALSE;
    }
    return TRUE;
}

HWND CreateWindowEx(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, IWindowHandler* pHandler, LPVOID lpParam) {
    if (x == CW_USEDEFAULT) x = y = 0;
    if (nWidth == CW_USEDEFAULT) nWidth = nHeight = 0;
    nWidth = std::max(nWidth, 0);
    nHeight = std::max(nHeight, 0);
    auto w = std::make_shared<WindowRec>();
    {
        std::lock_guard<std::mutex> lock(S().mu);
        auto cls = S().classes.find(LowerAscii(lpClassName));
        if (cls == S().classes.end()) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        w->cls = cls->second;
        if (hWndParent == HWND_MESSAGE) {
            w->messageOnly = true;
        } else if (hWndParent && (dwStyle & WS_CHILD)) {
            auto p = FindLocked(hWndParent);
            if (!p || p->destroying) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return nullptr;
            }
            w->parent = p->id;
        }
        while (S().windows.count(S().nextWindowId) || S().nextWindowId < 0x10010) {
            ++S().nextWindowId;
            if (S().nextWindowId > 0xFFFFFF00u) S().nextWindowId = 0x10010;
        }
        w->id = S().nextWindowId++;
        w->owner = CurrentQueueLocked();
        w->style = dwStyle & ~WS_VISIBLE;
        w->exStyle = dwExStyle;
        w->rect = RECT{x, y, x + nWidth, y + nHeight};
        w->handler = pHandler;
        w->title = lpWindowName ? lpWindowName : "";
        w->zoomed = !w->parent && (dwStyle & WS_MAXIMIZE);
        S().windows[w->id] = w;
        w->owner->windows.push_back(w->id);
        if (w->parent)
            FindLocked(w->parent)->children.push_back(w->id);
        else if (!w->messageOnly)
            S().topLevel.push_back(w->id);
    }
    HWND hWnd = UlongToHandle(w->id);
    if (!w->parent && !w->messageOnly) {
        MINMAXINFO mmi = QueryMinMax(w->id);
        int cx = nWidth, cy = nHeight;
        std::lock_guard<std::mutex> lock(S().mu);
        if (dwStyle & WS_MAXIMIZE) {
            // Made maximised: where and as large as the window's maximum says.
            w->restore = w->rect;
            w->rect.left = mmi.ptMaxPosition.x;
            w->rect.top = mmi.ptMaxPosition.y;
            cx = mmi.ptMaxSize.x;
            cy = mmi.ptMaxSize.y;
        }
        ClampSize(mmi, &cx, &cy);
        w->rect.right = w->rect.left + cx;
        w->rect.bottom = w->rect.top + cy;
    }
    CREATESTRUCT cs{lpParam,      hWndParent,  nHeight,  nWidth, y, x, static_cast<LONG>(dwStyle),
                    lpWindowName, lpClassName, dwExStyle};
    if (CallProc(w->id, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hWnd);
        return nullptr;
    }
    if (!IsWindow(hWnd)) return nullptr;
    CallProc(w->id, WM_SIZE, SIZE_RESTORED, SizeParam(w->Width(), w->Height()));
    if (dwStyle & WS_VISIBLE) ShowWindow(hWnd, (dwStyle & WS_MINIMIZE) ? SW_SHOWMINIMIZED : SW_SHOW);
    return hWnd;
}

BOOL DestroyWindow(HWND hWnd) {
    std::shared_ptr<ThreadQueue> owner;
    DWORD id;
    {
        std::lock_guard<std::mutex> lock(S().mu);
        auto w = FindLocked(hWnd);
        if (!w || w->destroying) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        if (w->owner->threadId != GetCurrentThreadId()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        w->destroying = true;
        owner = w->owner;
        id = w->id;
    }
    DWORD focus, capture;
    {
        std::lock_guard<std::mutex> lock(S().mu);
        focus = IsDescendantLocked(owner->focus, id) ? owner->focus : 0;
        capture = IsDescendantLocked(owner->capture, id) ? owner->capture : 0;
    }
    if (focus) SetFocus(nullptr);
    if (capture) ReleaseCapture();
    bool wasForeground;
    {
        std::lock_guard<std::mutex> lock(S().mu);
        wasForeground = S().foreground == id;
    }
    if (wasForeground) ActivateTopLevel(0);
    DestroyTree(id);
    SyncSdlWindows();
    return TRUE;
}

BOOL IsWindow(HWND hWnd) {
    if (IsHallWindowId(hWnd)) return HallIsAlive();
    std::lock_guard<std::mutex> lock(S().mu);
    return FindLocked(hWnd) ? TRUE : FALSE;
}

IWindowHandler* GetWindowHandler(HWND hWnd) {
    std::lock_guard<std::mutex> lock(S().mu);
    auto w = FindLocked(hWnd);
    return w ? w->handler : nullptr;
}

IWindowHandler* SetWindowHandler(HWND hWnd, IWindowHandler* pHandler) {
    std::lock_guard<std::mutex> lock(S().mu);
    auto w = FindLocked(hWnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    IWindowHandler* old = w->handler;
    w->handler = pHandler;
    return old;
}

HWND GetParent(HWND hWnd) {
    std::lock_guard<std::mutex> lock(S().mu);
    auto w = FindLocked(hWnd);
    return w && w->parent ? UlongToHandle(w->parent) : nullptr;
}

DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId) {
    std::lock_guard<std::mutex> lock(S().mu);
    auto w = FindLocked(hWnd);
    if (!w) return 0;
    if (lpdwProcessId) *lpdwProcessId = static_cast<DWORD>(getpid());
    return w->owner->threadId;
}

DWORD GetWindowStyle(HWND hWnd) {
    std::lock_guard<std::mutex> lock(S().mu);
    auto w = FindLocked(hWnd);
    if (!w) return 0;
    DWORD style = w->style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
    if (w->visible) style |= WS_VISIBLE;
    if (w->iconic) style |= WS_MINIMIZE;
    if (w->zoomed) style |= WS_MAXIMIZE;
    return style;
}

HWND FindWindow(LPCSTR lpClassName, LPCSTR lpWindowName) {
    if (lpClassName && LowerAscii(lpClassName) == LowerAscii(HALL_WINDOW_CLASS) && HallIsAlive())
        return PlatGetHallWindow();
    std::lock_guard<std::mutex> lock(S().mu);
    std::string key = LowerAscii(lpClassName);
    for (DWORD id : S().topLevel) {
        auto w = FindLocked(id);
        if (!w || w->destroying) continue;
        if (lpClassName && LowerAscii(w->cls->name.c_str()) != key) continue;
        if (lpWindowName && w->title != lpWindowName) continue;
        return UlongToHandle(id);
    }
    return nullptr;
}

int GetClassName(HWND hWnd, LPSTR lpClassName, int nMaxCount) {
    std::lock_guard<std::mutex> lock(S().mu);
    auto w = FindLocked(hWnd);
    if (!w || !lpClassName || nMaxCount <= 0) return 0;
    size_t n = std::min(w->cls->name.size(), static_cast<size_t>(nMaxCount - 1));
    memcpy(lpClassName, w->cls->name.data(), n);
    lpClassName[n] = '\0';
    return static_cast<int>(n);
}

BOOL SetWindowText(HWND hWnd, LPCSTR lpString) {
    if (!IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    BOOL ok =
        SendMessage(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString ? lpString : "")) ? TRUE : FALSE;
    SyncSdlWindows();
    return ok;
}

int GetWindowText(HWND hWnd, LPSTR lpString, int nMaxCount) {
    if (!lpString || nMaxCount <= 0) return 0;
    std::lock_guard<std::mutex> lock(S().mu);
    auto w = FindLocked(hWnd);
    if (!w) {
        lpString[0] = '\0';
        return 0;
    }
    size_t n = GbkSafeCut(w->title.data(), w->title.size(), static_cast<size_t>(nMaxCount - 1));
    memcpy(lpString, w->title.data(), n);
    lpString[n] = '\0';
    return static_cast<int>(n);
}

int GetWindowTextLength(HWND hWnd) {
    std::lock_guard<std::mutex> lock(S().mu);
    auto w = FindLocked(hWnd);
    return w ? static_cast<int>(w->title.size()) : 0;
}

BOOL GetClientRect(HWND hWnd, LPRECT lpRect) {
    std::lock_guard<std::mutex> lock(S().mu);
    auto w = FindLocked(hWnd);
    if (!w || !lpRect) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *lpRect = w->iconic ? RECT{0, 0, 0, 0} : RECT{0, 0, w->Width(), w->Height()};
    return TRUE;
}

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect) {
    std::lock_guard<std::mutex> lock(S().mu);
    auto w = FindLocked(hWnd);
    if (!w || !lpRect) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    POINT o = ScreenOriginLocked(w);
    *lpRect = RECT{o.x, o.y, o.x + w->Width(), o.y + w->Height()};
    return TRUE;
}

BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint) {
    std::lock_guard<std::mutex> lock(S().mu);
    auto w = FindLocked(hWnd);
    if (!w || !lpPoint) return FALSE;
    POINT o = ScreenOriginLocked(w);
    lpPoint->x += o.x;
    lpPoint->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint) {
    std::lock_guard<std::mutex> lock(S().mu);
    auto w = FindLocked(hWnd);
    if (!w || !lpPoint) return FALSE;
    POINT o = ScreenOriginLocked(w);
    lpPoint->x -= o.x;
    lpPoint->y -= o.y;
    return TRUE;
}

BOOL ShowWindow(HWND hWnd, int nCmdShow) {
    std::shared_ptr<WindowRec> w = FindAlive(hWnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    bool topLevel = !w->parent && !w->messageOnly;
    if (topLevel && nCmdShow != SW_HIDE) EnsureVideo();
    MINMAXINFO mmi{};
    bool maximise = topLevel && nCmdShow == SW_SHOWMAXIMIZED;
    if (maximise) mmi = QueryMinMax(w->id);
    bool wasVisible, nowVisible, sizeChanged = false, iconicChanged = false;
    bool iconic, zoomed;
    int cx, cy;
    {
        std::lock_guard<std::mutex> lock(S().mu);
        wasVisible = w->visible;
        bool wasIconic = w->iconic;
        RECT old = w->rect;
        switch (nCmdShow) {
            case SW_HIDE:
                w->visible = false;
                break;
            case SW_SHOWMINIMIZED:
            case SW_MINIMIZE:
            case SW_SHOWMINNOACTIVE:
                w->visible = true;
                if (topLevel) w->iconic = true;
                break;
            case SW_SHOWMAXIMIZED:
                w->visible = true;
                w->iconic = false;
                if (maximise) {
                    if (!w->zoomed) w->restore = w->rect;
                    int mx = mmi.ptMaxSize.x, my = mmi.ptMaxSize.y;
                    w->rect = RECT{mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxPosition.x + mx,
                                   mmi.ptMaxPosition.y + my};
                    w->zoomed = true;
                }
                break;
            case SW_SHOWNORMAL:
            case SW_RESTORE:
                w->visible = true;
                if (w->iconic) {
                    w->iconic = false;
                } else if (w->zoomed) {
                    w->rect = w->restore;
                    w->zoomed = false;
                }
                break;
            default:  // SW_SHOW, SW_SHOWNA, SW_SHOWNOACTIVATE
                w->visible = true;
                break;
        }
        nowVisible = w->visible;
        iconicChanged = wasIconic != w->iconic;
        sizeChanged = old.right - old.left != w->Width() || old.bottom - old.top != w->Height();
        iconic = w->iconic;
        zoomed = w->zoomed;
        cx = w->Width();
        cy = w->Height();
        if (nowVisible && (!wasVisible || iconicChanged || sizeChanged)) InvalidateTreeLocked(w, true);
        if (!nowVisible && wasVisible && w->parent) InvalidateUnderLocked(w, w->rect);
        MarkSdlDirtyLocked(w);
    }
    if (wasVisible != nowVisible) CallProc(w->id, WM_SHOWWINDOW, nowVisible ? TRUE : FALSE, 0);
    if (iconicChanged || sizeChanged) {
        if (iconic)
            CallProc(w->id, WM_SIZE, SIZE_MINIMIZED, 0);
        else
            CallProc(w->id, WM_SIZE, zoomed ? SIZE_MAXIMIZED : SIZE_RESTORED, SizeParam(cx, cy));
    }
    SyncIfHere(w);
    if (topLevel) {
        bool activates = nCmdShow == SW_SHOWNORMAL || nCmdShow == SW_SHOW || nCmdShow == SW_SHOWMAXIMIZED ||
                         nCmdShow == SW_RESTORE;
        DWORD fg;
        {
            std::lock_guard<std::mutex> lock(S().mu);
            fg = S().foreground;
        }
        if (activates && !iconic)
            ActivateTopLevel(w->id);
        else if ((iconic || !nowVisible) && fg == w->id)
            ActivateTopLevel(0);
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hWnd) {
    std::lock_guard<std::mutex> lock(S().mu);
    auto w = FindLocked(hWnd);
    return w && VisibleLocked(w) ? TRUE : FALSE;
}

BOOL IsIconic(HWND hWnd) {
    std::lock_guard<std::mutex> lock(S().mu);
    auto w = FindLocked(hWnd);
    return w && w->iconic ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hWnd) {
    std::lock_guard<std::mutex> lock(S().mu);
    auto w = FindLocked(hWnd);
    return w && w->zoomed ? TRUE : FALSE;
}

BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT uFlags) {
    std::shared_ptr<WindowRec> w = FindAlive(hWnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    bool topLevel = !w->parent && !w->messageOnly;
    RECT target;
    {
        std::lock_guard<std::mutex> lock(S().mu);
        target = w->rect;
    }
    if (!(uFlags & SWP_NOMOVE)) {
        int tw = target.right - target.left, th = target.bottom - target.top;
        target = RECT{x, y, x + tw, y + th};
    }
    if (!(uFlags & SWP_NOSIZE)) {
        cx = std::max(cx, 0);
        cy = std::max(cy, 0);
        if (topLevel) ClampSize(QueryMinMax(w->id), &cx, &cy);
        target.right = target.left + cx;
        target.bottom = target.top + cy;
    }
    bool sizeChanged, moved, zoomed, iconic;
    {
        std::lock_guard<std::mutex> lock(S().mu);
        RECT old = w->rect;
        sizeChanged = old.right - old.left != target.right - target.left ||
                      old.bottom - old.top != target.bottom - target.top;
        moved = old.left != target.left || old.top != target.top;
        w->rect = target;
        if (sizeChanged) w->zoomed = false;
        zoomed = w->zoomed;
        iconic = w->iconic;
        if (w->parent && (sizeChanged || moved) && w->visible) {
            InvalidateUnderLocked(w, old);
            InvalidateTreeLocked(w, true);
        } else if (sizeChanged && w->visible) {
            InvalidateTreeLocked(w, true);
        }
        if (!(uFlags & SWP_NOZORDER)) {
            if (w->parent) {
                if (auto p = FindLocked(w->parent)) {
                    std::erase(p->children, w->id);
                    if (hWndInsertAfter == HWND_BOTTOM)
                        p->children.insert(p->children.begin(), w->id);
                    else
                        p->children.push_back(w->id);
                    if (w->visible) InvalidateTreeLocked(w, true);
                }
            } else if (topLevel) {
                if (hWndInsertAfter == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
                if (hWndInsertAfter == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
                if (hWndInsertAfter != HWND_BOTTOM) w->wantRaise = true;
            }
        }
        MarkSdlDirtyLocked(w);
    }
    if (sizeChanged && !iconic)
        CallProc(w->id, WM_SIZE, zoomed ? SIZE_MAXIMIZED : SIZE_RESTORED,
                 SizeParam(target.right - target.left, target.bottom - target.top));
    if (uFlags & SWP_SHOWWINDOW) ShowWindow(hWnd, SW_SHOWNA);
    if (uFlags & SWP_HIDEWINDOW) ShowWindow(hWnd, SW_HIDE);
    SyncIfHere(w);
    return TRUE;
}

BOOL MoveWindow(HWND hWnd, int x, int y, int nWidth, int nHeight, BOOL) {
    return SetWindowPos(hWnd, nullptr, x, y, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND SetFocus(HWND hWnd) {
    std::shared_ptr<ThreadQueue> q = CurrentQueue();
    DWORD old, id = 0;
    {
        std::lock_guard<std::mutex> lock(S().mu);
        if (hWnd) {
            auto w = FindLocked(hWnd);
            if (!w || w->destroying) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return nullptr;
            }
            if (w->owner != q) {
                SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
                return nullptr;
            }
            id = w->id;
        }
        old = q->focus;
        if (old == id) return hWnd;
        q->focus = id;
        if (!FindLocked(old)) old = 0;
    }
    if (old) CallProc(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
    if (id) CallProc(id, WM_SETFOCUS, reinterpret_cast<WPARAM>(UlongToHandle(old)), 0);
    return UlongToHandle(old);
}

HWND GetFocus() {
    std::lock_guard<std::mutex> lock(S().mu);
    auto q = CurrentQueueLocked();
    return FindLocked(q->focus) ? UlongToHandle(q->focus) : nullptr;
}

HWND SetCapture(HWND hWnd) {
    std::shared_ptr<ThreadQueue> q = CurrentQueue();
    DWORD old, id;
    {
        std::lock_guard<std::mutex> lock(S().mu);
        auto w = FindLocked(hWnd);
        if (!w || w->owner != q) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        id = w->id;
        old = q->capture;
        q->capture = id;
        if (!FindLocked(old)) old = 0;
    }
    if (old && old != id) CallProc(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hWnd));
    if (OnSdlThread()) {
        SDL_CaptureMouse(SDL_TRUE);
        NoteXRequests();
    }
    return UlongToHandle(old);
}

BOOL ReleaseCapture() {
    std::shared_ptr<ThreadQueue> q = CurrentQueue();
    DWORD old;
    {
        std::lock_guard<std::mutex> lock(S().mu);
        old = q->capture;
        q->capture = 0;
        if (!FindLocked(old)) old = 0;
    }
    if (OnSdlThread()) {
        SDL_CaptureMouse(SDL_FALSE);
        NoteXRequests();
    }
    if (old) CallProc(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() {
    std::lock_guard<std::mutex> lock(S().mu);
    auto q = CurrentQueueLocked();
    return FindLocked(q->capture) ? UlongToHandle(q->capture) : nullptr;
}

HWND GetForegroundWindow() {
    std::lock_guard<std::mutex> lock(S().mu);
    return FindLocked(S().foreground) ? UlongToHandle(S().foreground) : nullptr;
}

BOOL SetForegroundWindow(HWND hWnd) {
    DWORD top;
    {
        std::lock_guard<std::mutex> lock(S().mu);
        auto w = FindLocked(hWnd);
        if (!w || w->destroying) return FALSE;
        w = TopLevelLocked(w, nullptr);
        if (!w || w->messageOnly) return FALSE;
        w->wantRaise = true;
        MarkSdlDirtyLocked(w);
        top = w->id;
    }
    SyncSdlWindows();
    ActivateTopLevel(top);
    return TRUE;
}

namespace {

std::mutex g_flashHookMutex;
std::function<void(HWND)> g_flashHook;

}  // namespace

void SetFlashWindowHook(std::function<void(HWND)> hook) {
    std::lock_guard<std::mutex> lock(g_flashHookMutex);
    g_flashHook = std::move(hook);
}

BOOL FlashWindow(HWND hWnd, BOOL) {
    std::function<void(HWND)> hook;
    {
        std::lock_guard<std::mutex> lock(g_flashHookMutex);
        hook = g_flashHook;
    }
    bool wasActive;
    {
        std::lock_guard<std::mutex> lock(S().mu);
        auto w = FindLocked(hWnd);
        if (!w) return FALSE;
        w = TopLevelLocked(w, nullptr);
        if (!w) return FALSE;
        wasActive = S().foreground == w->id;
        if (!hook) {
            w->wantFlash = true;
            MarkSdlDirtyLocked(w);
        }
    }
    if (hook)
        hook(hWnd);
    else
        SyncSdlWindows();
    return wasActive ? TRUE : FALSE;
}

LRESULT DefWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    switch (uMsg) {
        case WM_CLOSE:
            DestroyWindow(hWnd);
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(hWnd, &ps);
            EndPaint(hWnd, &ps);
            return 0;
        }
        case WM_ACTIVATE:
            if ((wParam & 0xFFFF) != WA_INACTIVE && !IsIconic(hWnd)) {
                HWND focus = GetFocus();
                bool inside;
                {
                    std::lock_guard<std::mutex> lock(S().mu);
                    inside = focus && IsDescendantLocked(HandleToUlong(focus), HandleToUlong(hWnd));
                }
                if (!inside) SetFocus(hWnd);
            }
            return 0;
        case WM_SETCURSOR: {
            HWND parent = GetParent(hWnd);
            if (parent && SendMessage(parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
            HCURSOR cursor = nullptr;
            {
                std::lock_guard<std::mutex> lock(S().mu);
                if (auto w = FindLocked(hWnd)) cursor = w->cls->hCursor;
            }
            if ((lParam & 0xFFFF) == HTCLIENT && cursor) {
                SetCursor(cursor);
                return TRUE;
            }
            return FALSE;
        }
        case WM_MOUSEWHEEL: {
            HWND parent = GetParent(hWnd);
            return parent ? SendMessage(parent, uMsg, wParam, lParam) : 0;
        }
        case WM_SETTEXT: {
            std::lock_guard<std::mutex> lock(S().mu);
            auto w = FindLocked(hWnd);
            if (!w) return FALSE;
            w->title = lParam ? reinterpret_cast<const char*>(lParam) : "";
            MarkSdlDirtyLocked(w);
            return TRUE;
        }
        case WM_GETTEXT:
            return GetWindowText(hWnd, reinterpret_cast<LPSTR>(lParam), static_cast<int>(wParam));
        case WM_GETTEXTLENGTH:
            return GetWindowTextLength(hWnd);
        case WM_SETICON: {
            std::lock_guard<std::mutex> lock(S().mu);
            auto w = FindLocked(hWnd);
            if (!w) return 0;
            HICON& slot = wParam == ICON_SMALL ? w->iconSmall : w->iconBig;
            HICON old = slot;
            slot = reinterpret_cast<HICON>(lParam);
            MarkSdlDirtyLocked(w);
            return reinterpret_cast<LRESULT>(old);
        }
        case WM_GETICON: {
            std::lock_guard<std::mutex> lock(S().mu);
            auto w = FindLocked(hWnd);
            if (!w) return 0;
            return reinterpret_cast<LRESULT>(wParam == ICON_SMALL ? w->iconSmall : w->iconBig);
        }
        default:
            return 0;
    }
}
