// What a receiver of the socket library needs of the window layer
// (platform/win): the calling thread's queue and id, and its messages.
#pragma once

#include "platform/base/Sync.h"
#include "platform/win/Window.h"

// Gives the calling thread its queue, so that it can be named as the receiver
// of WM_SOCKET_MESSAGE before its first GetMessage (a post to a thread
// without a queue fails).
inline void YskEnsureQueue() {
    MSG msg;
    PeekMessage(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
}

// The names the library's callers were first written against; new code calls
// the window layer itself.
typedef MSG YskMsg;
inline DWORD YskGetCurrentThreadId() {
    return GetCurrentThreadId();
}
// Takes the calling thread's next message when there is one.
inline BOOL YskPeekMessage(YskMsg* pMsg) {
    return PeekMessage(pMsg, nullptr, 0, 0, PM_REMOVE);
}
// Blocks for the calling thread's next message; FALSE for WM_QUIT.
inline BOOL YskGetMessage(YskMsg* pMsg) {
    return GetMessage(pMsg, nullptr, 0, 0) > 0 ? TRUE : FALSE;
}
inline LRESULT YskDispatchMessage(const YskMsg* pMsg) {
    return DispatchMessage(pMsg);
}
inline BOOL YskPostMessage(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    return PostMessage(hWnd, nMsg, wParam, lParam);
}
inline BOOL YskPostThreadMessage(DWORD dwThreadId, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    return PostThreadMessage(dwThreadId, nMsg, wParam, lParam);
}
typedef LPTHREAD_START_ROUTINE YskThreadProc;
inline HANDLE YskBeginThread(YskThreadProc pProc, void* pArg, DWORD* pdwThreadId) {
    return PlatBeginThread(pProc, pArg, pdwThreadId);
}
inline DWORD YskWaitForThread(HANDLE hThread, DWORD dwMs) {
    return PlatWaitForThread(hThread, dwMs);
}
inline void YskCloseThread(HANDLE hThread) {
    PlatCloseThread(hThread);
}
// With bWakeOnInput the wait also ends, with WAIT_OBJECT_0 + nCount, for a
// message of the calling thread (nCount may then be 0).
inline DWORD YskWaitForEvents(CEvent* const* ppEvents, int nCount, DWORD dwMs, BOOL bWakeOnInput = FALSE) {
    return bWakeOnInput ? PlatMsgWaitForEvents(ppEvents, nCount, dwMs)
                        : PlatWaitForEvents(ppEvents, nCount, dwMs);
}
