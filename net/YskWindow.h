// The few window-system calls the socket library makes: hidden message-only
// windows, per-thread message queues, posting, and the wait that a blocking
// call uses. Until the platform's window layer carries them, this is a small
// stand-in of our own with the same meaning (Win32 semantics):
// - a thread gets its queue when it first creates a window or calls a
//   message function; posting to a thread without a queue, or to a window
//   that is gone, fails and the poster keeps what the message owns;
// - a window belongs to the thread that created it; its messages go to that
//   thread's queue and end with the window or the thread.
#pragma once

#include "platform/base/Sync.h"
#include "platform/base/WinTypes.h"

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_USER = 0x0400;

struct YskMsg {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

typedef LRESULT (*YskWndProc)(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);

// Ids start at 1; the calling thread's id (given to it on first use).
DWORD YskGetCurrentThreadId();
// Gives the calling thread its queue (as a first PeekMessage does).
void YskEnsureQueue();

// A hidden window of the calling thread. pProc may be null (messages are
// only taken by the loop); hParent is kept for GetParent.
HWND YskCreateHiddenWindow(YskWndProc pProc, HWND hParent = nullptr);
BOOL YskDestroyWindow(HWND hWnd);
BOOL YskIsWindow(HWND hWnd);
HWND YskGetParent(HWND hWnd);

BOOL YskPostMessage(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
BOOL YskPostThreadMessage(DWORD dwThreadId, UINT nMsg, WPARAM wParam, LPARAM lParam);
void YskPostQuitMessage(int nExitCode);
// Blocks for the next message of the calling thread; FALSE for WM_QUIT.
BOOL YskGetMessage(YskMsg* pMsg);
// Takes the next message when there is one.
BOOL YskPeekMessage(YskMsg* pMsg);
// Calls the window's procedure; 0 when it has none or is gone.
LRESULT YskDispatchMessage(const YskMsg* pMsg);

// The platform's wait: answers WAIT_OBJECT_0 + i for the first signalled
// event, WAIT_OBJECT_0 + nCount when bWakeOnInput and the calling thread's
// queue holds a message, WAIT_TIMEOUT, or WAIT_FAILED. Every blocking wait of
// the library goes through it, so a wait on the user-interface thread can
// keep its window alive once the window layer does so.
DWORD YskWaitForEvents(CEvent* const* ppEvents, int nCount, DWORD dwMs, BOOL bWakeOnInput = FALSE);

// Threads with a waitable end. The id is known before the thread runs.
typedef DWORD (*YskThreadProc)(void* pArg);
HANDLE YskBeginThread(YskThreadProc pProc, void* pArg, DWORD* pdwThreadId);
// WAIT_OBJECT_0 when the thread has ended, else WAIT_TIMEOUT.
DWORD YskWaitForThread(HANDLE hThread, DWORD dwMs);
BOOL YskGetExitCodeThread(HANDLE hThread, DWORD* pdwCode);
// Frees the handle; the thread must have ended (it is joined).
void YskCloseThread(HANDLE hThread);
