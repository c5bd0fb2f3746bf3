// The window layer: windows, message queues, timers, waits, input state,
// clipboard and IME, in the Win32 shape, over SDL2. It is the only code that
// calls SDL's video and event functions.
//
// Sections: 1 threads and errors, 2 classes and windows, 3 geometry and state,
// 4 messages, 5 timers, 6 waits, 7 input state, 8 clipboard, 9 IME, 10 metrics,
// 11 message boxes.
//
// Model:
//  - A window is a record in a process-wide registry, found by its 32-bit id
//    (the HWND). It has an owner thread (the creator), a class, styles, a
//    rectangle (screen coordinates for a top-level window, parent-client
//    coordinates for a child), a handler (IWindowHandler or the class's
//    WNDPROC) and no non-client area: client and window rectangles have the
//    same size.
//  - A visible top-level window is one SDL window; it gets it when first shown
//    on the thread that runs SDL (the first thread that needs video; in the
//    program the user-interface thread). Child windows are rectangles inside
//    it. Hidden and message-only windows never get an SDL window. Without a
//    video driver windows still work, only nothing is shown.
//  - Every thread has a FIFO queue, made on its first call to a message
//    function (PeekMessage(..., PM_NOREMOVE) makes it on purpose). A thread's
//    loop sleeps until there is work: the SDL thread waits on SDL events and
//    its queue together (other threads wake it through SDL), with the time-out
//    of its next timer. Retrieval order: sent messages (handled inside
//    GetMessage/PeekMessage), posted messages, WM_QUIT, input, WM_PAINT,
//    WM_TIMER.
//  - When a thread ends, its queue is dropped (posted messages with a release
//    procedure are released, waiting senders get 0) and its windows are
//    removed without further calls to their handlers.
#pragma once

#include <functional>

#include "platform/base/Sync.h"
#include "platform/win/WinDefs.h"

// ---- 1. threads and errors ------------------------------------------------

// A 32-bit id of the calling thread, fixed for its life and never 0.
DWORD GetCurrentThreadId();
DWORD GetLastError();
void SetLastError(DWORD dwError);

// Threads with a waitable end (the C runtime's thread start, reduced to what
// the callers use). The id is given out before the thread runs and is what
// GetCurrentThreadId answers inside it. When the thread function returns, the
// thread's queue and windows go first (as at any thread's end), then its end
// is signalled: a waiter finds both gone.
typedef DWORD (*LPTHREAD_START_ROUTINE)(LPVOID lpParameter);
HANDLE PlatBeginThread(LPTHREAD_START_ROUTINE pfnStart, LPVOID lpParameter, LPDWORD lpThreadId);
// Through PlatWaitForEvents: WAIT_OBJECT_0 once the thread has ended,
// WAIT_TIMEOUT, or WAIT_FAILED for a null handle.
DWORD PlatWaitForThread(HANDLE hThread, DWORD dwMs);
// STILL_ACTIVE while the thread runs, then what its function returned.
BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode);
// Frees the handle. A thread that still runs goes on; what it leaves goes
// when it ends.
BOOL PlatCloseThread(HANDLE hThread);

// ---- 2. classes and windows -------------------------------------------------

// Class names compare without regard to case. FALSE (ERROR_CLASS_ALREADY_EXISTS)
// for a name that is registered.
ATOM RegisterClass(const WNDCLASS* pClass);
BOOL UnregisterClass(LPCSTR lpClassName, HINSTANCE hInstance);

// Sends WM_GETMINMAXINFO (top-level windows), WM_CREATE (answer -1 fails the
// creation) and WM_SIZE; WS_VISIBLE then shows it. pHandler may be null (the
// class's WNDPROC, else DefWindowProc). hWndParent: null for a top-level
// window, HWND_MESSAGE for a message-only window (no SDL window, not found by
// FindWindow); with WS_CHILD the window is a child of hWndParent, otherwise
// hWndParent only owns it and it is top-level. WS_POPUP without WS_CAPTION is
// borderless; WS_THICKFRAME makes it resizable. CW_USEDEFAULT gives 0.
HWND CreateWindowEx(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, IWindowHandler* pHandler = nullptr,
                    LPVOID lpParam = nullptr);
// Only the owner thread may destroy a window. Sends WM_KILLFOCUS and
// WM_CAPTURECHANGED when it has them, WM_DESTROY, destroys the children, then
// WM_NCDESTROY; kills its timers. Messages still queued for it are released,
// not dispatched.
BOOL DestroyWindow(HWND hWnd);
BOOL IsWindow(HWND hWnd);
IWindowHandler* GetWindowHandler(HWND hWnd);
// Attaches (or with null detaches) a handler object; answers the previous one.
IWindowHandler* SetWindowHandler(HWND hWnd, IWindowHandler* pHandler);
LRESULT DefWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
HWND GetParent(HWND hWnd);
DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId);
DWORD GetWindowStyle(HWND hWnd);
// Top-level, not message-only windows of this process, in creation order;
// a null name matches any title.
HWND FindWindow(LPCSTR lpClassName, LPCSTR lpWindowName);
int GetClassName(HWND hWnd, LPSTR lpClassName, int nMaxCount);

// Titles are GBK; the SDL window gets them as UTF-8.
BOOL SetWindowText(HWND hWnd, LPCSTR lpString);
int GetWindowText(HWND hWnd, LPSTR lpString, int nMaxCount);
int GetWindowTextLength(HWND hWnd);

// The application's main window (MFC's AfxGetMainWnd); the platform's runner
// sets it. Message boxes without an owner and the object model's minimised
// test use it.
void SetAppMainWindow(HWND hWnd);
HWND GetAppMainWindow();

// ---- 3. geometry and state --------------------------------------------------

BOOL GetClientRect(HWND hWnd, LPRECT lpRect);
BOOL GetWindowRect(HWND hWnd, LPRECT lpRect);
BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint);
BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint);
// Answers whether the window was visible before.
BOOL ShowWindow(HWND hWnd, int nCmdShow);
BOOL IsWindowVisible(HWND hWnd);
BOOL IsIconic(HWND hWnd);
BOOL IsZoomed(HWND hWnd);
// A top-level window's size is held within WM_GETMINMAXINFO's track sizes.
// HWND_TOP, HWND_TOPMOST and HWND_NOTOPMOST raise a top-level window (the two
// latter also set or clear "always on top"); HWND_BOTTOM puts a child under
// its siblings.
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT uFlags);
BOOL MoveWindow(HWND hWnd, int x, int y, int nWidth, int nHeight, BOOL bRepaint);
HWND SetFocus(HWND hWnd);
HWND GetFocus();
HWND SetCapture(HWND hWnd);
BOOL ReleaseCapture();
HWND GetCapture();
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND hWnd);
// Asks the window system to draw attention to the window; answers whether it
// was the foreground window.
BOOL FlashWindow(HWND hWnd, BOOL bInvert);
// While set, the hook takes every flash of an existing window instead of the
// window system (tests record them); empty removes it.
void SetFlashWindowHook(std::function<void(HWND)> hook);

// ---- 4. messages --------------------------------------------------------------

// Fails (FALSE, ERROR_INVALID_WINDOW_HANDLE) when the window is gone: the
// poster keeps the payload. Once posted, a message that is never dispatched
// is handed to pfnRelease (when given) so its payload is freed.
BOOL PostMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, MSGRELEASEPROC pfnRelease = nullptr);
// Fails (ERROR_INVALID_THREAD_ID) while the thread has no queue.
BOOL PostThreadMessage(DWORD idThread, UINT uMsg, WPARAM wParam, LPARAM lParam,
                       MSGRELEASEPROC pfnRelease = nullptr);
void PostQuitMessage(int nExitCode);
// Same thread: a direct call. Another thread: queued to the owner thread and
// waited for; while waiting the sender handles messages sent to it. 0 when
// the window is gone or goes before it answers. WM_COPYDATA's block is copied
// for another thread.
LRESULT SendMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
// As SendMessage with a time-out in milliseconds; 0 (ERROR_TIMEOUT or
// ERROR_INVALID_WINDOW_HANDLE) when it fails. SMTO_BLOCK: handle nothing while
// waiting.
LRESULT SendMessageTimeout(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, UINT fuFlags, UINT uTimeout,
                           DWORD_PTR* lpdwResult);
// hWnd null: every message of the thread; otherwise that window and its
// children. wMsgFilterMin = wMsgFilterMax = 0: every message. Answers 0 for
// WM_QUIT, -1 for a window that is not there.
BOOL GetMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
BOOL PeekMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
// Text arrives as WM_CHAR from the window system's text input; this adds the
// control characters of backspace, tab, return and escape key presses.
BOOL TranslateMessage(const MSG* lpMsg);
// WM_TIMER of a timer procedure calls the procedure. A message whose window is
// gone is released instead (pfnRelease).
LRESULT DispatchMessage(const MSG* lpMsg);

// ---- 5. timers ------------------------------------------------------------------

// Window timers (hWnd set) run in the owner thread of the window; thread
// timers (hWnd null) get an id of their own. The period is in platform-clock
// milliseconds, raised to USER_TIMER_MINIMUM (10) and cut to
// USER_TIMER_MAXIMUM as Win32 does; due times stay on their grid, so a late
// loop gets one WM_TIMER and the next one on time. lpTimerFunc, when given,
// is called by DispatchMessage.
UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc);
BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent);

// ---- 6. waits -----------------------------------------------------------------------

// Waits for one of the events like WaitForAny (platform/base/Sync.h). On a
// thread with windows it keeps them answered meanwhile: window-system events
// are taken in (kept for the loop, nothing is dispatched, timers do not run),
// exposed windows are presented again from what they last showed, and the
// blocking-wait hook runs when the wait starts and each time it wakes without
// its events (a message posted to the thread wakes it).
DWORD PlatWaitForEvents(CEvent* const* ppEvents, int nCount, DWORD dwMs);
// As PlatWaitForEvents, and the wait also ends, with WAIT_OBJECT_0 + nCount,
// while the calling thread's queue holds a posted or sent message, WM_QUIT or
// input (timers and paints do not end it). nCount may be 0: a wait for a
// message with a time-out.
DWORD PlatMsgWaitForEvents(CEvent* const* ppEvents, int nCount, DWORD dwMs);
// The hook the user-interface thread's wait box uses to present itself; empty
// removes it. The argument is the window that should show it (the main window).
void SetBlockingWaitHook(std::function<void(HWND)> hook);

// ---- 7. input state -----------------------------------------------------------------

// High bit: the key is down as of the last input message retrieved; low bit:
// toggled (caps lock and friends).
SHORT GetKeyState(int nVirtKey);
// Last pointer position known to the layer, screen coordinates.
BOOL GetCursorPos(LPPOINT lpPoint);
UINT GetDoubleClickTime();

// ---- 8. clipboard ---------------------------------------------------------------------

inline constexpr UINT CF_TEXT = 1;
inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;
inline constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// Global memory blocks (the clipboard's currency); at most 64 MiB each.
HGLOBAL GlobalAlloc(UINT uFlags, size_t dwBytes);
LPVOID GlobalLock(HGLOBAL hMem);
BOOL GlobalUnlock(HGLOBAL hMem);
size_t GlobalSize(HGLOBAL hMem);
// Null on success, the handle when it is not a live block.
HGLOBAL GlobalFree(HGLOBAL hMem);

// One thread at a time has the clipboard open. Text is GBK here and UTF-8 on
// the system clipboard; a character GBK cannot hold becomes '?'.
BOOL OpenClipboard(HWND hWndNewOwner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
// Takes ownership of the block (a GBK text, read up to its first NUL).
HGLOBAL SetClipboardData(UINT uFormat, HGLOBAL hMem);
// The clipboard owns the answer until the clipboard is closed.
HGLOBAL GetClipboardData(UINT uFormat);
BOOL IsClipboardFormatAvailable(UINT uFormat);

// ---- 9. IME -------------------------------------------------------------------------------

inline constexpr DWORD CFS_DEFAULT = 0x0000;
inline constexpr DWORD CFS_RECT = 0x0001;
inline constexpr DWORD CFS_POINT = 0x0002;
inline constexpr DWORD CFS_FORCE_POSITION = 0x0020;

struct COMPOSITIONFORM {
    DWORD dwStyle;
    POINT ptCurrentPos;
    RECT rcArea;
};

HIMC ImmGetContext(HWND hWnd);
BOOL ImmReleaseContext(HWND hWnd, HIMC hIMC);
// The composition point (client coordinates of the context's window) becomes
// the window system's text input rectangle.
BOOL ImmSetCompositionWindow(HIMC hIMC, const COMPOSITIONFORM* lpCompForm);
BOOL ImmGetCompositionWindow(HIMC hIMC, COMPOSITIONFORM* lpCompForm);

// ---- 10. metrics ----------------------------------------------------------------------------

// Screen and work area of the first display (1024 x 768 without video); the
// caption height is a fixed 19 pixels (the game frame draws its own).
int GetSystemMetrics(int nIndex);
BOOL SystemParametersInfo(UINT uiAction, UINT uiParam, LPVOID pvParam, UINT fWinIni);

// ---- 11. message boxes ------------------------------------------------------------------------

// PlatMessageBox (platform/base/MessageBox.h) with the window layer's modal
// box behind it: the test hook first, then a real box where a display can be
// seen (never under the offscreen and dummy drivers), else the default answer.
int MessageBox(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);
