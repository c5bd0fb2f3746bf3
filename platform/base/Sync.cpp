#include "platform/base/Sync.h"

#if defined(__SANITIZE_THREAD__)
#define MJ_UNDER_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define MJ_UNDER_TSAN 1
#endif
#endif
#if defined(MJ_UNDER_TSAN)
#include <sanitizer/tsan_interface.h>
#endif

#include <atomic>

// <condition_variable> brings the durations; <chrono> itself does not build with GBK literals.

namespace {

// All events share one lock and one condition so a thread can wait on any of
// several; a client has few events, so the extra wake-ups are cheap. Both live
// as long as the process: a thread left running at exit (a cancelled download)
// may still signal its end after the static destructors have run.
std::mutex& EventMutex() {
    static auto* s_pMutex = new std::mutex;
    return *s_pMutex;
}
std::condition_variable& EventCond() {
    static auto* s_pCond = new std::condition_variable;
    return *s_pCond;
}

// Waits on cv until pred() holds or dwMs runs out; answers pred().
template <typename Lock, typename Cond, typename Pred>
bool WaitFor(Cond& cv, Lock& lock, DWORD dwMs, Pred pred) {
    if (dwMs == INFINITE) {
        cv.wait(lock, pred);
        return true;
    }
    return cv.wait_for(lock, std::chrono::milliseconds(dwMs), pred);
}

std::atomic<EventSignalHook> g_signalHook{nullptr};

}  // namespace

void SetEventSignalHook(EventSignalHook pfnHook) {
    g_signalHook.store(pfnHook);
}

CEvent::CEvent(BOOL bInitiallyOwn, BOOL bManualReset)
    : m_bManual(bManualReset), m_bSignalled(bInitiallyOwn != FALSE) {}

BOOL CEvent::SetEvent() {
    {
        std::lock_guard<std::mutex> lock(EventMutex());
        m_bSignalled = true;
    }
    EventCond().notify_all();
    if (EventSignalHook hook = g_signalHook.load()) hook();
    return TRUE;
}

BOOL CEvent::ResetEvent() {
    std::lock_guard<std::mutex> lock(EventMutex());
    m_bSignalled = false;
    return TRUE;
}

BOOL CEvent::Wait(DWORD dwMs) {
    CEvent* self = this;
    return WaitForAny(&self, 1, dwMs) == WAIT_OBJECT_0 ? TRUE : FALSE;
}

DWORD WaitForAny(CEvent* const* ppEvents, int nCount, DWORD dwMs) {
    if (!ppEvents || nCount <= 0) return WAIT_FAILED;
    for (int i = 0; i < nCount; ++i)
        if (!ppEvents[i]) return WAIT_FAILED;
    int found = -1;
    std::unique_lock<std::mutex> lock(EventMutex());
    WaitFor(EventCond(), lock, dwMs, [&] {
        for (int i = 0; i < nCount; ++i) {
            if (ppEvents[i]->m_bSignalled) {
                found = i;
                return true;
            }
        }
        return false;
    });
    if (found < 0) return WAIT_TIMEOUT;
    if (!ppEvents[found]->m_bManual) ppEvents[found]->m_bSignalled = false;
    return WAIT_OBJECT_0 + static_cast<DWORD>(found);
}

CSemaphoreLite::CSemaphoreLite(LONG lInitial, LONG lMax)
    : m_lCount(lInitial < 0 ? 0 : lInitial), m_lMax(lMax < 1 ? 1 : lMax) {
    if (m_lCount > m_lMax) m_lCount = m_lMax;
}

BOOL CSemaphoreLite::Release(LONG lCount, LONG* plPrevious) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (plPrevious) *plPrevious = m_lCount;
        if (lCount <= 0 || lCount > m_lMax - m_lCount) return FALSE;
        m_lCount += lCount;
    }
    m_cv.notify_all();
    return TRUE;
}

BOOL CSemaphoreLite::Wait(DWORD dwMs) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!WaitFor(m_cv, lock, dwMs, [&] { return m_lCount > 0; })) return FALSE;
    --m_lCount;
    return TRUE;
}

LONG InterlockedIncrement(volatile LONG* p) {
    return __atomic_add_fetch(p, 1, __ATOMIC_SEQ_CST);
}

LONG InterlockedDecrement(volatile LONG* p) {
    return __atomic_sub_fetch(p, 1, __ATOMIC_SEQ_CST);
}

LONG InterlockedExchange(volatile LONG* p, LONG v) {
    return __atomic_exchange_n(p, v, __ATOMIC_SEQ_CST);
}

CPlatMutex::~CPlatMutex() {
#if defined(MJ_UNDER_TSAN)
    __tsan_mutex_destroy(static_cast<std::mutex*>(this), 0);
#endif
}
