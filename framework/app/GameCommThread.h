// CGameCommThread: the communication thread. It receives every pushed
// message of the game-server link and passes it to the frame window, owns
// the wait box's state and timers (CCommDlg) while the user-interface thread
// blocks, and its box's window takes the hall's sign answers (code 14).
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "framework/app/CommDlg.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"
#include "platform/win/WinDefs.h"

// How long StopCommThread waits before it logs that the thread is slow.
constexpr DWORD COMM_THREAD_STOP_MS = 1000;

class CGameCommThread {
public:
    CGameCommThread();
    virtual ~CGameCommThread();
    CGameCommThread(const CGameCommThread&) = delete;
    CGameCommThread& operator=(const CGameCommThread&) = delete;

    // Before Start: the skin the box reads, the receiver of the hall's code-14 answers.
    void SetSkinIniPath(const char* pszPath) { m_strSkinIni = pszPath != nullptr ? pszPath : ""; }
    void SetSignAnswerProc(CCommDlg::SignAnswerProc proc) { m_dlg.SetSignAnswerProc(std::move(proc)); }

    // Starts the thread and waits until its windows and box exist; FALSE
    // when it could not be started.
    virtual BOOL Start();
    // WM_COMM_STOP, then the thread is joined: after nWaitMs a line is
    // logged and the wait goes on (a thread is never cut off).
    virtual void Stop(DWORD nWaitMs);
    // The thread's id, the receiver of the link's pushed messages; 0 when not running.
    virtual DWORD GetThreadId() const { return m_dwThreadId.load(); }
    // The wait box's window (the hall's sign answers arrive there).
    virtual HWND GetWaitWindow() const { return m_hBoxWnd.load(); }
    // WM_COMM_WAIT_TEXT with a heap copy of the text (null hides the box);
    // after nSeconds (when above 0) the box hides itself.
    virtual void PostWaitText(const char* pszText, int nSeconds);
    // WM_COMM_SET_TARGET: where pushed messages go from now on.
    void SetTarget(HWND hWnd);
    CCommDlg* GetDialog() { return &m_dlg; }
    HWND GetTarget() const { return m_hTarget.load(); }

protected:
    // A thread message before the thread's own handling; TRUE when taken.
    // Tests hold the thread busy here.
    virtual BOOL PreTranslateThreadMessage(const MSG& /*msg*/) { return FALSE; }

private:
    static DWORD ThreadMain(LPVOID pParam);
    DWORD Run();
    void OnSocketMessage(WPARAM wParam, LPARAM lParam);

    CString m_strSkinIni;
    CCommDlg m_dlg;
    HANDLE m_hThread = nullptr;
    std::atomic<DWORD> m_dwThreadId{0};
    std::atomic<HWND> m_hBoxWnd{nullptr};
    std::atomic<HWND> m_hTarget{nullptr};
    HWND m_hHidden = nullptr;
    std::unique_ptr<class CEvent> m_pReady;
    std::atomic<bool> m_bStartFailed{false};
};

// The running thread, null when none (the application keeps it).
CGameCommThread* MJ_GetCommThread();
void MJ_SetCommThread(CGameCommThread* pThread);
