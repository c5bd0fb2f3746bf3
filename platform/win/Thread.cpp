// Threads with a waitable end.
#include <new>
#include <system_error>
#include <thread>

#include "platform/win/WinImpl.h"

using namespace winimpl;

namespace {

// Shared by the handle and the thread; the last of the two frees it.
struct ThreadRec {
    // Has to stay signalled once set: PlatCloseThread tests it even after PlatWaitForThread has
    // waited on it.
    CEvent ended{FALSE, TRUE};
    std::atomic<DWORD> exitCode{STILL_ACTIVE};
    // Starts at 2, one for the handle and one for the running thread, so neither has to add a
    // reference while the other may already be letting go.
    std::atomic<int> refs{2};
    std::thread thread;
};

void Unref(ThreadRec* pRec) {
    if (pRec->refs.fetch_sub(1) == 1) delete pRec;
}

}  // namespace

HANDLE PlatBeginThread(LPTHREAD_START_ROUTINE pfnStart, LPVOID lpParameter, LPDWORD lpThreadId) {
    if (!pfnStart) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* pRec = new (std::nothrow) ThreadRec;
    if (!pRec) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    const DWORD id = NewThreadId();
    try {
        pRec->thread = std::thread([pRec, pfnStart, lpParameter, id] {
            AdoptThreadId(id);
            DWORD code = pfnStart(lpParameter);
            DropThreadQueue();
            // Order matters: the exit code is stored before the event is set, so a caller that
            // wakes from PlatWaitForThread reads the final code and not STILL_ACTIVE. Unref comes
            // last, as it may free the record.
            pRec->exitCode.store(code);
            pRec->ended.SetEvent();
            Unref(pRec);
        });
    } catch (const std::system_error&) {
        // The thread never started, so its reference will not be dropped; the record is deleted
        // directly.
        delete pRec;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (lpThreadId) *lpThreadId = id;
    return pRec;
}

DWORD PlatWaitForThread(HANDLE hThread, DWORD dwMs) {
    if (!hThread) return WAIT_FAILED;
    CEvent* pEnded = &static_cast<ThreadRec*>(hThread)->ended;
    return PlatWaitForEvents(&pEnded, 1, dwMs);
}

BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode) {
    if (!hThread || !lpExitCode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *lpExitCode = static_cast<ThreadRec*>(hThread)->exitCode.load();
    return TRUE;
}

BOOL PlatCloseThread(HANDLE hThread) {
    if (!hThread) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto* pRec = static_cast<ThreadRec*>(hThread);
    // An ended thread is joined (it has only its own exit left); a running one
    // is let go.
    if (pRec->thread.get_id() == std::this_thread::get_id())
        pRec->thread.detach();
    else if (pRec->ended.Wait(0))
        pRec->thread.join();
    else
        pRec->thread.detach();
    // Only now, with the thread joined or detached: destroying a std::thread that is still
    // joinable ends the program.
    Unref(pRec);
    return TRUE;
}
