// The layer's shared state, thread identities and queues, SDL video start-up
// and the display metrics.
#include <cstdio>
#include <cstring>

#include "platform/base/Gbk.h"
#include "platform/base/MessageBox.h"
#include "platform/win/WinImpl.h"

namespace winimpl {

// The state behind the whole layer, guarded by its mu. Functions ending in Locked expect the
// caller to hold mu; it is not recursive, so a thread that holds it must not call anything that
// takes it again.
State& S() {
    // Never destroyed: threads that end during process exit still reach it.
    static State* s_state = new State();
    return *s_state;
}

namespace {

// Starts above 0 because an id of 0 in ThreadLocal means none has been given yet.
std::atomic<DWORD> g_nextThreadId{0x1000};

// Separate from the state's mu, which EnsureVideo takes for a moment while it holds this one.
std::mutex g_videoMutex;
std::atomic<int> g_videoStatus{0};  // 0 not tried, 1 running, -1 failed
std::atomic<DWORD> g_sdlThread{0};
std::atomic<bool> g_nativeWait{false};
std::atomic<Uint32> g_wakeType{0};

// The calling thread's id, last error and queue; its end drops the queue.
struct ThreadLocal {
    DWORD id = 0;
    DWORD lastError = 0;
    std::shared_ptr<ThreadQueue> q;
    ~ThreadLocal();
};

thread_local ThreadLocal t_local;

ThreadLocal::~ThreadLocal() {
    DropThreadQueue();
}

// The real message box: modal, over the owner's window. Only with a display
// that someone can see; offscreen and dummy drivers answer 0 (no box).
int SdlMessageBox(const char* text, const char* caption, UINT type) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || !strcmp(driver, "offscreen") || !strcmp(driver, "dummy")) return 0;
    struct Set {
        int ids[3];
        const char* labels[3];
        int n;
    };
    // Indexed by the low four bits of the type, so the row order is fixed by the MB_ values: 0 is
    // OK, 4 is Yes/No, 5 is Retry/Cancel. A type beyond the table falls back to OK alone.
    static const Set kSets[] = {
        {{IDOK, 0, 0}, {"\xe7\xa1\xae\xe5\xae\x9a", nullptr, nullptr}, 1},
        {{IDOK, IDCANCEL, 0}, {"\xe7\xa1\xae\xe5\xae\x9a", "\xe5\x8f\x96\xe6\xb6\x88", nullptr}, 2},
        {{IDABORT, IDRETRY, IDIGNORE},
         {"\xe4\xb8\xad\xe6\xad\xa2", "\xe9\x87\x8d\xe8\xaf\x95", "\xe5\xbf\xbd\xe7\x95\xa5"},
         3},
        {{IDYES, IDNO, IDCANCEL}, {"\xe6\x98\xaf", "\xe5\x90\xa6", "\xe5\x8f\x96\xe6\xb6\x88"}, 3},
        {{IDYES, IDNO, 0}, {"\xe6\x98\xaf", "\xe5\x90\xa6", nullptr}, 2},
        {{IDRETRY, IDCANCEL, 0}, {"\xe9\x87\x8d\xe8\xaf\x95", "\xe5\x8f\x96\xe6\xb6\x88", nullptr}, 2},
    };
    UINT setIndex = type & 0x0Fu;
    if (setIndex >= sizeof(kSets) / sizeof(kSets[0])) setIndex = 0;
    const Set& set = kSets[setIndex];
    // Bits 8 to 11 choose the preselected button, counted from 0. A type of 0x104 is Yes/No with
    // No preselected; an index past the set's last button falls back to the first.
    int def = static_cast<int>((type >> 8) & 0x0Fu);
    if (def >= set.n) def = 0;
    SDL_MessageBoxButtonData buttons[3];
    for (int i = 0; i < set.n; ++i) {
        buttons[i].flags = 0;
        if (i == def) buttons[i].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (set.ids[i] == IDCANCEL || set.ids[i] == IDNO)
            buttons[i].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        buttons[i].buttonid = set.ids[i];
        buttons[i].text = set.labels[i];  // UTF-8
    }
    Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
    UINT icon = type & 0xF0u;
    if (icon == MB_ICONERROR) flags = SDL_MESSAGEBOX_ERROR;
    if (icon == MB_ICONWARNING) flags = SDL_MESSAGEBOX_WARNING;
    std::string utfText = GbkToUtf8(text ? text : "");
    std::string utfCaption = GbkToUtf8(caption ? caption : "");
    SDL_Window* parent = nullptr;
    if (OnSdlThread()) {
        // The lock ends with this block, before the modal box opens; held any longer, it would
        // stop every other thread of the layer until the user answers.
        std::lock_guard<std::mutex> lock(S().mu);
        if (auto w = FindLocked(S().mainWindow)) parent = w->sdl;
    }
    SDL_MessageBoxData data{flags, parent, utfCaption.c_str(), utfText.c_str(), set.n, buttons, nullptr};
    int answer = 0;
    if (SDL_ShowMessageBox(&data, &answer) != 0) return 0;
    // Closing the box without a button leaves no positive id, and the last button of the set
    // stands in: Cancel for OK/Cancel, No for Yes/No, OK when it is alone.
    return answer > 0 ? answer : set.ids[set.n - 1];
}

// Called after every SetEvent of the process.
void WakeEventWaiters() {
    // Keeps SetEvent cheap: with no thread waiting on events, neither the lock nor the walk over
    // the queues is needed.
    if (S().eventWaiters.load() == 0) return;
    std::lock_guard<std::mutex> lock(S().mu);
    for (auto& [tid, q] : S().queues)
        if (q->eventWaiting) WakeLocked(*q);
}

}  // namespace

void EnsureEventWake() {
    static std::once_flag s_once;
    std::call_once(s_once, [] { SetEventSignalHook(&WakeEventWaiters); });
}

// Tries once per process: a failure is remembered as -1 and not retried. The thread that gets here
// first and succeeds becomes the SDL thread, so which thread calls first matters.
bool EnsureVideo() {
    if (g_videoStatus.load() != 0) return g_videoStatus.load() > 0;
    std::lock_guard<std::mutex> init(g_videoMutex);
    // Another thread may have finished the start-up while this one waited for the mutex.
    if (g_videoStatus.load() != 0) return g_videoStatus.load() > 0;
    // Signals stay the process's own; a closed window is a WM_CLOSE, not SDL_QUIT.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Window surfaces stay plain memory: no renderer behind them (with one,
    // every present uploads and draws the whole window, in software GL here).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "window layer: no video (%s); windows are not shown\n", SDL_GetError());
        g_videoStatus.store(-1);
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    // Offscreen, dummy and unnamed drivers count as having no native wait.
    g_nativeWait.store(driver && strcmp(driver, "offscreen") != 0 && strcmp(driver, "dummy") != 0);
    g_wakeType.store(SDL_RegisterEvents(1));
    g_sdlThread.store(GetCurrentThreadId());
    {
        std::lock_guard<std::mutex> lock(S().mu);
        ReadDisplayLocked();
    }
    EnsureEventWake();
    SetMessageBoxBackend(&SdlMessageBox);
    // Published last: a thread that reads 1 without the mutex then finds the wake type, SDL thread
    // id and display metrics already set.
    g_videoStatus.store(1);
    return true;
}

bool VideoRunning() {
    return g_videoStatus.load() > 0;
}

bool OnSdlThread() {
    return g_videoStatus.load() > 0 && g_sdlThread.load() == GetCurrentThreadId();
}

DWORD SdlThreadId() {
    return g_videoStatus.load() > 0 ? g_sdlThread.load() : 0;
}

bool NativeWait() {
    return g_nativeWait.load();
}

Uint32 WakeEventType() {
    return g_wakeType.load();
}

std::shared_ptr<WindowRec> FindLocked(DWORD id) {
    if (!id) return nullptr;
    auto it = S().windows.find(id);
    return it == S().windows.end() ? nullptr : it->second;
}

// A handle is a 32-bit window id widened to a pointer. Larger values are refused, not cut down:
// 0x100001001 would otherwise match window 0x1001.
std::shared_ptr<WindowRec> FindLocked(HWND hWnd) {
    uintptr_t v = reinterpret_cast<uintptr_t>(hWnd);
    if (v == 0 || v > 0xFFFFFFFFu) return nullptr;
    return FindLocked(static_cast<DWORD>(v));
}

// A thread gets its queue on first use, shared between the state's map and the thread's own
// storage. It is filed under the current thread id, so that id must be settled before this runs.
std::shared_ptr<ThreadQueue> CurrentQueueLocked() {
    if (!t_local.q) {
        auto q = std::make_shared<ThreadQueue>();
        q->threadId = GetCurrentThreadId();
        S().queues[q->threadId] = q;
        t_local.q = q;
    }
    return t_local.q;
}

std::shared_ptr<ThreadQueue> CurrentQueue() {
    std::lock_guard<std::mutex> lock(S().mu);
    return CurrentQueueLocked();
}

// What a thread leaves behind when it ends: its queue goes, the messages that
// owned payloads are released, waiting senders are answered 0 and its windows
// are removed (their handlers may already be gone, so nothing is called).
void DropThreadQueue() {
    std::shared_ptr<ThreadQueue> q = t_local.q;
    if (!q) return;
    std::vector<MSG> drop;
    std::vector<std::shared_ptr<SentMsg>> fail;
    std::vector<SDL_Window*> sdlWindows;
    {
        std::lock_guard<std::mutex> lock(S().mu);
        q->alive = false;
        S().queues.erase(q->threadId);
        drop.assign(q->posted.begin(), q->posted.end());
        q->posted.clear();
        fail.assign(q->sent.begin(), q->sent.end());
        q->sent.clear();
        q->input.clear();
        q->timers.clear();
        for (DWORD wid : q->windows) {
            auto it = S().windows.find(wid);
            if (it == S().windows.end()) continue;
            std::shared_ptr<WindowRec> w = it->second;
            if (w->sdl) {
                S().sdlWindows.erase(w->sdlId);
                sdlWindows.push_back(w->sdl);
                // Others may still hold the record, so it must not keep pointing to a window about
                // to be destroyed.
                w->sdl = nullptr;
            }
            if (w->parent) {
                if (auto p = FindLocked(w->parent)) std::erase(p->children, wid);
            }
            std::erase(S().topLevel, wid);
            if (S().mainWindow == wid) S().mainWindow = 0;
            if (S().foreground == wid) S().foreground = 0;
            w->handler = nullptr;
            S().windows.erase(it);
        }
        q->windows.clear();
        // A sender waiting on this thread would otherwise never get an answer; done with ok false
        // tells it that the message was not handled.
        for (auto& s : fail) {
            s->done = true;
            s->ok = false;
            if (s->sender) WakeLocked(*s->sender);
        }
    }
    // SDL windows belong to the SDL thread; one that ends takes them along
    // only when SDL still runs on it (never at process exit).
    if (!sdlWindows.empty() && g_sdlThread.load() == t_local.id && SDL_WasInit(SDL_INIT_VIDEO)) {
        for (SDL_Window* w : sdlWindows) SDL_DestroyWindow(w);
    }
    // Release procedures still find the dead queue: nothing more reaches it.
    for (const MSG& m : drop)
        if (m.pfnRelease) m.pfnRelease(m.message, m.wParam, m.lParam);
    // Cleared only now: had it been empty during the release calls, CurrentQueueLocked would have
    // registered a fresh queue for a thread that is ending.
    t_local.q.reset();
}

DWORD NewThreadId() {
    return g_nextThreadId.fetch_add(1);
}

// Gives the calling thread an id taken earlier from NewThreadId. It must run before the thread
// first uses its queue, which would otherwise stay filed under another id.
void AdoptThreadId(DWORD id) {
    t_local.id = id;
}

// Reaches a thread whichever way it sleeps: on the condition variable, or inside SDL or X11. While
// wakePending stays set, further wakes add no event, so ten in a row push one.
void WakeLocked(ThreadQueue& q) {
    ++q.seq;
    q.cv.notify_all();
    if (q.sdlWaiting && !q.wakePending) {
        q.wakePending = true;
        if (X11WakeInUse()) {
            X11Wake();
            return;
        }
        SDL_Event ev;
        memset(&ev, 0, sizeof(ev));
        ev.type = g_wakeType.load();
        SDL_PushEvent(&ev);
    }
}

// Walks up to the window without a parent and sums the child positions on the way. A window at
// (10, 5) in a panel at (100, 50) of the top window gets the offset (110, 55). The result is null
// when a parent in the chain no longer exists.
std::shared_ptr<WindowRec> TopLevelLocked(const std::shared_ptr<WindowRec>& w, POINT* pOffset) {
    POINT off{0, 0};
    std::shared_ptr<WindowRec> cur = w;
    while (cur && cur->parent) {
        off.x += cur->rect.left;
        off.y += cur->rect.top;
        cur = FindLocked(cur->parent);
    }
    if (pOffset) *pOffset = off;
    return cur;
}

// Adds the top window's own position to that offset: with the top window at (300, 200), the
// example above gives (410, 255).
POINT ScreenOriginLocked(const std::shared_ptr<WindowRec>& w) {
    POINT off;
    std::shared_ptr<WindowRec> top = TopLevelLocked(w, &off);
    if (top) {
        off.x += top->rect.left;
        off.y += top->rect.top;
    }
    return off;
}

// Each window up to the top must be visible itself. A null window or a chain broken by a removed
// parent counts as hidden.
bool VisibleLocked(const std::shared_ptr<WindowRec>& w) {
    for (std::shared_ptr<WindowRec> cur = w; cur; cur = FindLocked(cur->parent)) {
        if (!cur->visible) return false;
        if (!cur->parent) return true;
    }
    return false;
}

// A window counts as its own descendant.
bool IsDescendantLocked(DWORD id, DWORD ancestor) {
    for (std::shared_ptr<WindowRec> cur = FindLocked(id); cur; cur = FindLocked(cur->parent))
        if (cur->id == ancestor) return true;
    return false;
}

// The point is in client coordinates of top, which must not be null. Each round goes one level
// down and makes the point relative to the child hit: (120, 60) over a child at (100, 50) becomes
// (20, 10). Where no child is hit, the current window is the answer.
DWORD HitTestLocked(const std::shared_ptr<WindowRec>& top, POINT pt) {
    std::shared_ptr<WindowRec> cur = top;
    if (pt.x < 0 || pt.y < 0 || pt.x >= cur->Width() || pt.y >= cur->Height()) return 0;
    for (;;) {
        std::shared_ptr<WindowRec> hit;
        // Later children lie above earlier ones, so the search runs from the back and the first
        // match wins.
        for (auto it = cur->children.rbegin(); it != cur->children.rend(); ++it) {
            std::shared_ptr<WindowRec> c = FindLocked(*it);
            if (!c || !c->visible || c->destroying) continue;
            if (pt.x >= c->rect.left && pt.x < c->rect.right && pt.y >= c->rect.top &&
                pt.y < c->rect.bottom) {
                hit = c;
                break;
            }
        }
        if (!hit) return cur->id;
        pt.x -= hit->rect.left;
        pt.y -= hit->rect.top;
        cur = hit;
    }
}

LRESULT CallProc(DWORD id, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    IWindowHandler* handler = nullptr;
    WNDPROC proc = nullptr;
    // Holds the record through the call, even if the procedure destroys its own window.
    std::shared_ptr<WindowRec> keep;
    {
        std::lock_guard<std::mutex> lock(S().mu);
        keep = FindLocked(id);
        if (!keep) return 0;
        handler = keep->handler;
        proc = keep->cls ? keep->cls->pfnProc : nullptr;
    }
    // Called without the lock, because window procedures call back into functions that take it.
    // The window's handler goes before its class procedure, and the default handling comes last.
    HWND hWnd = UlongToHandle(id);
    if (handler) return handler->WindowProc(hWnd, uMsg, wParam, lParam);
    if (proc) return proc(hWnd, uMsg, wParam, lParam);
    return DefWindowProc(hWnd, uMsg, wParam, lParam);
}

}  // namespace winimpl

using namespace winimpl;

DWORD GetCurrentThreadId() {
    if (!t_local.id) t_local.id = g_nextThreadId.fetch_add(1);
    return t_local.id;
}

DWORD GetLastError() {
    return t_local.lastError;
}

void SetLastError(DWORD dwError) {
    t_local.lastError = dwError;
}

void SetAppMainWindow(HWND hWnd) {
    std::lock_guard<std::mutex> lock(S().mu);
    // A handle that matches no window clears the main window instead of being stored.
    S().mainWindow = FindLocked(hWnd) ? HandleToUlong(hWnd) : 0;
}

HWND GetAppMainWindow() {
    std::lock_guard<std::mutex> lock(S().mu);
    // The stored id is looked up again, so a main window that is gone reads as null.
    return FindLocked(S().mainWindow) ? UlongToHandle(S().mainWindow) : nullptr;
}

int GetSystemMetrics(int nIndex) {
    // Has to come before the lock, since the start-up takes mu itself to read the display. Being
    // first here also makes the caller the SDL thread.
    EnsureVideo();
    std::lock_guard<std::mutex> lock(S().mu);
    switch (nIndex) {
        case SM_CXSCREEN:
            return S().screen.right - S().screen.left;
        case SM_CYSCREEN:
            return S().screen.bottom - S().screen.top;
        case SM_CYCAPTION:
            return 19;
        case SM_CXDOUBLECLK:
        case SM_CYDOUBLECLK:
            return 4;
        default:
            return 0;
    }
}

BOOL SystemParametersInfo(UINT uiAction, UINT, LPVOID pvParam, UINT) {
    // The work area is the one query answered; any other action, or a null target, fails with the
    // last error set.
    if (uiAction != SPI_GETWORKAREA || !pvParam) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    EnsureVideo();
    std::lock_guard<std::mutex> lock(S().mu);
    *static_cast<RECT*>(pvParam) = S().work;
    return TRUE;
}

UINT GetDoubleClickTime() {
    return 500;
}

int MessageBox(HWND, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
    // Start-up installs SdlMessageBox as the backend, so it must precede the call below. The owner
    // passed in is not used: the box takes the application's main window as parent, and only on
    // the SDL thread.
    EnsureVideo();
    return PlatMessageBox(lpText, lpCaption, uType);
}
