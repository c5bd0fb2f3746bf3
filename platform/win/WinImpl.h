// Internal state of the window layer, shared by its sources (and read by its
// tests). Everything here is guarded by State().mu unless said otherwise;
// handlers, release procedures and hooks are never called with it held.
#pragma once

#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/win/CurFile.h"
#include "platform/win/Gdi.h"
#include "platform/win/Window.h"

// A cursor or an icon (Win32 uses one handle type for both).
struct PlatIcon {
    int nSystemId = 0;     // 32512.. for system cursors, else 0
    bool bShared = false;  // system and resource cursors are never destroyed
    CursorImage image;     // empty for system cursors
    SDL_Cursor* pSdl = nullptr;
    bool bSdlTried = false;
};

namespace winimpl {

struct ThreadQueue;

struct WndClassRec {
    std::string name;
    UINT style = 0;
    WNDPROC pfnProc = nullptr;
    HICON hIcon = nullptr;
    HCURSOR hCursor = nullptr;
};

struct WindowRec {
    DWORD id = 0;
    std::shared_ptr<ThreadQueue> owner;
    std::shared_ptr<WndClassRec> cls;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect{};       // top-level: screen; child: parent's client coordinates
    DWORD parent = 0;  // children only
    bool messageOnly = false;
    bool visible = false;
    bool iconic = false;
    bool zoomed = false;
    RECT restore{};               // rectangle before maximising
    std::vector<DWORD> children;  // back to front
    IWindowHandler* handler = nullptr;
    std::string title;  // GBK
    HICON iconBig = nullptr;
    HICON iconSmall = nullptr;
    std::vector<RECT> update;  // update region as rectangles, client coordinates
    bool erase = false;
    bool destroying = false;
    // The SDL window of a shown top-level window, kept in step with the
    // fields above by SyncSdlWindow on the SDL thread; sdlShown.. say what it
    // shows now.
    SDL_Window* sdl = nullptr;
    Uint32 sdlId = 0;
    bool sdlDirty = false;
    bool wantRaise = false;
    bool wantFlash = false;
    bool sdlShown = false;
    bool sdlIconic = false;
    bool sdlTopmost = false;
    RECT sdlRect{};
    std::string sdlTitle;
    HICON sdlIcon = nullptr;
    std::vector<SDL_Rect> present;  // surface rectangles drawn since the last present

    bool IsChild() const { return parent != 0; }
    int Width() const { return rect.right - rect.left; }
    int Height() const { return rect.bottom - rect.top; }
};

struct TimerRec {
    DWORD hwnd = 0;
    UINT_PTR id = 0;
    UINT elapse = 1;
    DWORD due = 0;
    TIMERPROC proc = nullptr;
    uint64_t seq = 0;
};

struct SentMsg {
    DWORD hwnd = 0;
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    COPYDATASTRUCT copy{};  // WM_COPYDATA across threads: the sender's block, copied
    std::vector<uint8_t> copyBytes;
    LRESULT result = 0;
    bool done = false;
    bool ok = false;
    std::shared_ptr<ThreadQueue> sender;
};

struct InputMsg {
    MSG msg{};
    bool setCursorFirst = false;  // send WM_SETCURSOR before handing it out
    int vk = 0;                   // key or button whose state changes on retrieval
    bool down = false;
};

struct ThreadQueue {
    DWORD threadId = 0;
    bool alive = true;
    std::deque<MSG> posted;
    std::deque<std::shared_ptr<SentMsg>> sent;
    std::deque<InputMsg> input;
    bool quit = false;
    int quitCode = 0;
    std::vector<TimerRec> timers;
    std::condition_variable cv;
    bool sdlWaiting = false;  // inside SDL_WaitEventTimeout
    bool wakePending = false;
    bool asleep = false;        // in the condition wait of a loop or a blocking wait
    bool eventWaiting = false;  // inside PlatWaitForEvents or PlatMsgWaitForEvents
    uint64_t seq = 0;           // moves on every wake: a waiter sleeps only while it stays
    DWORD focus = 0;
    DWORD capture = 0;
    std::vector<DWORD> windows;  // windows this thread owns
};

struct State {
    std::mutex mu;
    std::unordered_map<DWORD, std::shared_ptr<WindowRec>> windows;
    std::vector<DWORD> topLevel;                                            // creation order
    std::unordered_map<std::string, std::shared_ptr<WndClassRec>> classes;  // key: lower-case name
    std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>> queues;
    std::unordered_map<Uint32, DWORD> sdlWindows;  // SDL window id -> window id
    DWORD nextWindowId = 0x00010010;
    UINT_PTR nextTimerId = 0x7FF00000;
    uint64_t timerSeq = 0;
    DWORD mainWindow = 0;
    DWORD foreground = 0;
    POINT cursorPos{0, 0};
    bool pointerInside = false;
    RECT screen{0, 0, 1024, 768};
    RECT work{0, 0, 1024, 768};
    std::atomic<int> eventWaiters{0};  // queues with eventWaiting set: SetEvent skips the lock without them
};

State& S();

// ---- video (SDL) ------------------------------------------------------------

// Starts SDL video on the calling thread when nobody has; true when video runs
// (on whatever thread).
bool EnsureVideo();
// True once video runs (on whatever thread); never starts it.
bool VideoRunning();
// Lock held: the first display's bounds and work area into S(), from the
// fake table when tests set one (platform/win/Display.h), clamped.
void ReadDisplayLocked();
// True on the thread that runs SDL video.
bool OnSdlThread();
DWORD SdlThreadId();
// Driver with a wait of its own (x11, wayland); offscreen and dummy have none
// and no outside events, so their loop waits on its condition variable.
bool NativeWait();
Uint32 WakeEventType();

// Marks a window's SDL side stale; the SDL thread brings it in step (at once
// when that is the calling thread, see SyncSdlWindows).
void MarkSdlDirtyLocked(const std::shared_ptr<WindowRec>& w);
// SDL thread, lock not held: applies every stale window and destroys the SDL
// windows of destroyed windows.
void SyncSdlWindows();

// ---- registry (lock held) -------------------------------------------------------

std::shared_ptr<WindowRec> FindLocked(HWND hWnd);
std::shared_ptr<WindowRec> FindLocked(DWORD id);
// The calling thread's queue, made on first use.
std::shared_ptr<ThreadQueue> CurrentQueueLocked();
std::shared_ptr<ThreadQueue> CurrentQueue();
// Wakes the queue's thread wherever it waits.
void WakeLocked(ThreadQueue& q);

// ---- threads (lock not held) ------------------------------------------------------

// Ids for threads the layer starts, given out before they run.
DWORD NewThreadId();
void AdoptThreadId(DWORD id);
// The calling thread's end: its queue and windows go (see Window.h's model).
// Runs again, harmlessly, when the thread really ends.
void DropThreadQueue();
// Makes SetEvent wake the threads inside a blocking wait of the layer.
void EnsureEventWake();
// Offset of the window's client origin in its top-level window, and the top-level record.
std::shared_ptr<WindowRec> TopLevelLocked(const std::shared_ptr<WindowRec>& w, POINT* pOffset);
// Client origin in screen coordinates.
POINT ScreenOriginLocked(const std::shared_ptr<WindowRec>& w);
bool VisibleLocked(const std::shared_ptr<WindowRec>& w);
bool IsDescendantLocked(DWORD id, DWORD ancestor);
// The deepest visible window at a point of the top-level window's client area.
DWORD HitTestLocked(const std::shared_ptr<WindowRec>& top, POINT pt);

// ---- calls ---------------------------------------------------------------------------

LRESULT CallProc(DWORD id, UINT uMsg, WPARAM wParam, LPARAM lParam);

// ---- painting (lock held unless said) -------------------------------------------------

void InvalidateLocked(const std::shared_ptr<WindowRec>& w, const RECT* pRect, bool bErase);
// Invalidates the window and every visible descendant.
void InvalidateTreeLocked(const std::shared_ptr<WindowRec>& w, bool bErase);
// A visible window of the queue's thread that needs painting (matching the filter), or 0.
DWORD FindPaintLocked(ThreadQueue& q, HWND hFilter);
// SDL thread, lock not held: presents what was drawn.
void FlushPresents();
// The wait box over a window being presented (WaitBoxHost.cpp): TRUE when it
// drew the box, whose rectangle then goes into *pExtra as well.
bool WaitBoxOverlay(DWORD id, SDL_Window* win, const SDL_Rect* pRects, size_t n, SDL_Rect* pExtra);
// SDL thread, lock not held: presents the whole window again (exposed in a wait).
void RepresentWindow(DWORD id);

// ---- input (SDL thread, lock not held) ---------------------------------------------------

// Takes one window-system event and turns it into input messages or direct
// calls. False when there was none.
bool TranslateOneEvent(const std::shared_ptr<ThreadQueue>& q);
// Takes in every pending window-system event without dispatching: input goes
// to the queue, exposed windows are presented again. Used by blocking waits.
void AbsorbEvents(const std::shared_ptr<ThreadQueue>& q);
// Keeps an event taken out of SDL's queue for the next translation.
void StashEvent(const SDL_Event& ev);
// SDL's own wait has just asked the window system for events.
void NoteSdlWaited();

// ---- the X11 sleep (X11Wait.cpp) ------------------------------------------------

// SDL thread, lock not held: sets up the sleep on the X connection once an
// SDL window exists under the x11 driver; true when it is in use.
bool X11WaitReady();
// Lock held or not: true once set up; then wakes go through X11Wake.
bool X11WakeInUse();
void X11Wake();
// SDL thread, lock not held: sleeps until X input, a wake or the time-out.
void X11Wait(int timeoutMs);
// Called after asking SDL to change something on the screen, so the X11
// sleep flushes the request out first.
void NoteXRequests();
// Applies a retrieved input message to the key state.
void ApplyKeyState(const InputMsg& m);
// Before a window record goes: drops what the input state holds of it.
void ForgetWindowInput(DWORD id);

// ---- cursors --------------------------------------------------------------------------

// SDL thread: re-applies the current cursor and confinement to a new SDL window.
void ApplyCursorState();

// ---- dispatch helpers ------------------------------------------------------------------

void SendActivate(DWORD topId, bool bActive);
// Makes the top-level window the foreground window (0: none), sending
// WM_ACTIVATE to the old and the new one.
void ActivateTopLevel(DWORD id);

}  // namespace winimpl
