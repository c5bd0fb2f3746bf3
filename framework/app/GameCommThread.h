// CGameCommThread: the communication thread. It receives every pushed
// message of the game-server link and passes it to the frame window, and owns
// the wait box's state while the user-interface thread blocks. The thread and
// its wait box arrive with the communication-thread work.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/win/WinDefs.h"

class CGameCommThread {
public:
    CGameCommThread() = default;
    virtual ~CGameCommThread() = default;
    CGameCommThread(const CGameCommThread&) = delete;
    CGameCommThread& operator=(const CGameCommThread&) = delete;

    // Starts the thread; FALSE when it could not be started.
    virtual BOOL Start() { return FALSE; }
    // WM_COMM_STOP, then at most nWaitMs for the thread to end.
    virtual void Stop(DWORD /*nWaitMs*/) {}
    // The thread's id, the receiver of the link's pushed messages; 0 when not running.
    virtual DWORD GetThreadId() const { return 0; }
    // The wait box's window (the hall's sign answers arrive there).
    virtual HWND GetWaitWindow() const { return nullptr; }
    // WM_COMM_WAIT_TEXT with a heap copy of the text (null hides the box);
    // after nSeconds (when above 0) the box hides itself.
    virtual void PostWaitText(const char* /*pszText*/, int /*nSeconds*/) {}
};

// The running thread, null when none (the application keeps it).
CGameCommThread* MJ_GetCommThread();
void MJ_SetCommThread(CGameCommThread* pThread);
