/*
 * Keeps message queues, windows and threads as plain records in process memory. A post finds the
 * window's owner thread in the registry, then that thread's queue, and pushes after the registry
 * lock is released; the owner pops the message and dispatches it to the window's procedure. A
 * thread has a queue only once one of its calls has gone through OwnQueue, so posts to it fail
 * before that. The registry's mutex guards both maps, while each queue has a mutex of its own.
 */
#include "net/YskWindow.h"

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace {

struct Queue {
    std::mutex mutex;
    std::deque<YskMsg> messages;
    CEvent input{FALSE, TRUE};  // set while the queue holds a message
};

struct Window {
    DWORD dwThread;
    YskWndProc pProc;
    HWND hParent;
};

struct Registry {
    std::mutex mutex;
    // Shared so that a poster which has already taken its copy can finish the push after the owner
    // thread's clean-up has erased the entry.
    std::map<DWORD, std::shared_ptr<Queue>> queues;
    std::map<uintptr_t, Window> windows;
    // Counts up and is not reused, so the handle of a destroyed window does not come to mean a
    // newer one.
    uintptr_t nextWindow = 0x100;
};

Registry& Reg() {
    static Registry* s_pReg = new Registry;  // outlives every thread's clean-up
    return *s_pReg;
}

// Starts at 1 because 0 stands for a thread without an id yet and for a clean-up with nothing to
// drop.
std::atomic<DWORD> g_nextThreadId{1};
thread_local DWORD t_dwThreadId = 0;

// Drops the thread's queue and windows when it ends.
struct ThreadCleanup {
    DWORD dwId = 0;
    ~ThreadCleanup() {
        if (dwId == 0) return;
        Registry& r = Reg();
        std::lock_guard<std::mutex> lock(r.mutex);
        r.queues.erase(dwId);
        for (auto it = r.windows.begin(); it != r.windows.end();) {
            it = it->second.dwThread == dwId ? r.windows.erase(it) : std::next(it);
        }
    }
};
thread_local ThreadCleanup t_cleanup;

// Finds or creates the calling thread's queue; creating it also arms the thread's clean-up. It
// takes the registry's non-recursive mutex, so a caller must not hold that already.
std::shared_ptr<Queue> OwnQueue() {
    DWORD dwId = YskGetCurrentThreadId();
    Registry& r = Reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.queues.find(dwId);
    if (it != r.queues.end()) return it->second;
    auto q = std::make_shared<Queue>();
    r.queues[dwId] = q;
    t_cleanup.dwId = dwId;
    return q;
}

BOOL Push(const std::shared_ptr<Queue>& q, const YskMsg& msg) {
    std::lock_guard<std::mutex> lock(q->mutex);
    q->messages.push_back(msg);
    q->input.SetEvent();
    return TRUE;
}

BOOL Pop(Queue& q, YskMsg* pMsg) {
    std::lock_guard<std::mutex> lock(q.mutex);
    if (q.messages.empty()) {
        // Reset under the lock that Push sets it under, so a message pushed meanwhile cannot lose
        // its signal.
        q.input.ResetEvent();
        return FALSE;
    }
    *pMsg = q.messages.front();
    q.messages.pop_front();
    if (q.messages.empty()) q.input.ResetEvent();
    return TRUE;
}

uintptr_t Key(HWND h) {
    return reinterpret_cast<uintptr_t>(h);
}

struct ThreadRecord {
    std::thread thread;
    CEvent ended{FALSE, TRUE};
    DWORD dwExit = 0;
};

}  // namespace

DWORD YskGetCurrentThreadId() {
    if (t_dwThreadId == 0) t_dwThreadId = g_nextThreadId.fetch_add(1);
    return t_dwThreadId;
}

void YskEnsureQueue() {
    OwnQueue();
}

HWND YskCreateHiddenWindow(YskWndProc pProc, HWND hParent) {
    OwnQueue();
    Registry& r = Reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    uintptr_t id = r.nextWindow++;
    r.windows[id] = Window{YskGetCurrentThreadId(), pProc, hParent};
    return reinterpret_cast<HWND>(id);
}

BOOL YskDestroyWindow(HWND hWnd) {
    Registry& r = Reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.windows.erase(Key(hWnd)) > 0 ? TRUE : FALSE;
}

BOOL YskIsWindow(HWND hWnd) {
    Registry& r = Reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.windows.count(Key(hWnd)) > 0 ? TRUE : FALSE;
}

HWND YskGetParent(HWND hWnd) {
    Registry& r = Reg();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.windows.find(Key(hWnd));
    return it == r.windows.end() ? nullptr : it->second.hParent;
}

BOOL YskPostMessage(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    std::shared_ptr<Queue> q;
    {
        Registry& r = Reg();
        std::lock_guard<std::mutex> lock(r.mutex);
        auto w = r.windows.find(Key(hWnd));
        if (w == r.windows.end()) return FALSE;
        auto it = r.queues.find(w->second.dwThread);
        if (it == r.queues.end()) return FALSE;
        q = it->second;
    }
    return Push(q, YskMsg{hWnd, nMsg, wParam, lParam});
}

BOOL YskPostThreadMessage(DWORD dwThreadId, UINT nMsg, WPARAM wParam, LPARAM lParam) {
    std::shared_ptr<Queue> q;
    {
        Registry& r = Reg();
        std::lock_guard<std::mutex> lock(r.mutex);
        auto it = r.queues.find(dwThreadId);
        if (it == r.queues.end()) return FALSE;
        q = it->second;
    }
    return Push(q, YskMsg{nullptr, nMsg, wParam, lParam});
}

void YskPostQuitMessage(int nExitCode) {
    Push(OwnQueue(), YskMsg{nullptr, WM_QUIT, static_cast<WPARAM>(nExitCode), 0});
}

BOOL YskGetMessage(YskMsg* pMsg) {
    std::shared_ptr<Queue> q = OwnQueue();
    while (!Pop(*q, pMsg)) {
        CEvent* pInput = &q->input;
        WaitForAny(&pInput, 1, INFINITE);
    }
    // WM_QUIT has been taken from the queue and copied like other messages, so the exit code is in
    // wParam.
    return pMsg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL YskPeekMessage(YskMsg* pMsg) {
    return Pop(*OwnQueue(), pMsg);
}

LRESULT YskDispatchMessage(const YskMsg* pMsg) {
    YskWndProc pProc = nullptr;
    {
        Registry& r = Reg();
        std::lock_guard<std::mutex> lock(r.mutex);
        auto it = r.windows.find(Key(pMsg->hwnd));
        if (it != r.windows.end()) pProc = it->second.pProc;
    }
    // Called with the registry unlocked, so the procedure may itself post, create or destroy
    // windows; a message whose window has gone gives 0.
    return pProc != nullptr ? pProc(pMsg->hwnd, pMsg->message, pMsg->wParam, pMsg->lParam) : 0;
}

DWORD YskWaitForEvents(CEvent* const* ppEvents, int nCount, DWORD dwMs, BOOL bWakeOnInput) {
    if (nCount < 0 || nCount > 16 || (nCount > 0 && ppEvents == nullptr)) return WAIT_FAILED;
    // Sixteen caller events and one slot for the queue's input, which goes last and leaves the
    // caller's indices as they were.
    CEvent* all[17];
    for (int i = 0; i < nCount; ++i) all[i] = ppEvents[i];
    int n = nCount;
    std::shared_ptr<Queue> q;
    if (bWakeOnInput) {
        q = OwnQueue();
        all[n++] = &q->input;
    }
    if (n == 0) return WAIT_FAILED;
    return WaitForAny(all, n, dwMs);
}

HANDLE YskBeginThread(YskThreadProc pProc, void* pArg, DWORD* pdwThreadId) {
    auto* pRec = new ThreadRecord;
    DWORD dwId = g_nextThreadId.fetch_add(1);
    try {
        pRec->thread = std::thread([pRec, pProc, pArg, dwId] {
            t_dwThreadId = dwId;
            DWORD dwExit = pProc(pArg);
            {
                ThreadCleanup own;  // queue and windows go before the end is signalled
                own.dwId = t_cleanup.dwId;
                // Disarms the thread_local clean-up, so the work is done once, by own at the end
                // of this block.
                t_cleanup.dwId = 0;
            }
            // Written before the event is set, since YskGetExitCodeThread reads it only after
            // seeing the event.
            pRec->dwExit = dwExit;
            pRec->ended.SetEvent();
        });
    } catch (...) {
        delete pRec;
        return nullptr;
    }
    if (pdwThreadId != nullptr) *pdwThreadId = dwId;
    return pRec;
}

DWORD YskWaitForThread(HANDLE hThread, DWORD dwMs) {
    if (hThread == nullptr) return WAIT_FAILED;
    CEvent* pEnded = &static_cast<ThreadRecord*>(hThread)->ended;
    return YskWaitForEvents(&pEnded, 1, dwMs);
}

BOOL YskGetExitCodeThread(HANDLE hThread, DWORD* pdwCode) {
    if (hThread == nullptr || pdwCode == nullptr) return FALSE;
    auto* pRec = static_cast<ThreadRecord*>(hThread);
    if (!pRec->ended.Wait(0)) return FALSE;
    *pdwCode = pRec->dwExit;
    return TRUE;
}

void YskCloseThread(HANDLE hThread) {
    if (hThread == nullptr) return;
    auto* pRec = static_cast<ThreadRecord*>(hThread);
    // The thread uses the record until it returns, so closing blocks for its end before the
    // delete.
    if (pRec->thread.joinable()) pRec->thread.join();
    delete pRec;
}
