// Synchronisation in the Win32/MFC shape over std primitives. Waits are real
// time (they do not follow the fake clock); time-outs are in milliseconds and
// INFINITE waits for ever.
#pragma once

#include <condition_variable>
#include <mutex>

#include "platform/base/WinTypes.h"

#define WAIT_OBJECT_0 0x00000000u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu

// A std::mutex that tells ThreadSanitizer when it ends. A std::mutex ends
// without a call the sanitizer sees, so a later one at the same address (in
// an object on a test's stack, say) would inherit its lock order and make up
// a deadlock between two mutexes that never lived at once.
class CPlatMutex : public std::mutex {
public:
    CPlatMutex() = default;
    ~CPlatMutex();
    CPlatMutex(const CPlatMutex&) = delete;
    CPlatMutex& operator=(const CPlatMutex&) = delete;
};

// Re-entrant: the owning thread may lock it again.
class CCriticalSection {
public:
    CCriticalSection() = default;
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;
    void Lock() { m_mutex.lock(); }
    void Unlock() { m_mutex.unlock(); }
    BOOL TryLock() { return m_mutex.try_lock() ? TRUE : FALSE; }

private:
    std::recursive_mutex m_mutex;
};

// Holds a critical section for its scope.
class CCsGuard {
public:
    explicit CCsGuard(CCriticalSection& cs) : m_cs(cs) { m_cs.Lock(); }
    ~CCsGuard() { m_cs.Unlock(); }
    CCsGuard(const CCsGuard&) = delete;
    CCsGuard& operator=(const CCsGuard&) = delete;

private:
    CCriticalSection& m_cs;
};

// Argument order as MFC: initially signalled first, then manual reset.
// An auto-reset event releases one waiter per SetEvent and resets itself.
class CEvent {
public:
    explicit CEvent(BOOL bInitiallyOwn = FALSE, BOOL bManualReset = FALSE);
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    BOOL SetEvent();
    BOOL ResetEvent();
    // TRUE when signalled within dwMs.
    BOOL Wait(DWORD dwMs = INFINITE);
    BOOL IsManualReset() const { return m_bManual; }

private:
    friend DWORD WaitForAny(CEvent* const* ppEvents, int nCount, DWORD dwMs);
    BOOL m_bManual;
    bool m_bSignalled;
};

// Waits until one of the events is signalled. Answers WAIT_OBJECT_0 + index of
// the first signalled one (consuming it when it is auto-reset), WAIT_TIMEOUT,
// or WAIT_FAILED for bad arguments.
DWORD WaitForAny(CEvent* const* ppEvents, int nCount, DWORD dwMs);

// Called after every SetEvent, outside the events' lock, so a thread that
// waits for events and for something else at once (the window layer's
// user-interface thread) can be woken. Null removes it.
typedef void (*EventSignalHook)();
void SetEventSignalHook(EventSignalHook pfnHook);

// Counting semaphore.
class CSemaphoreLite {
public:
    explicit CSemaphoreLite(LONG lInitial = 0, LONG lMax = 0x7FFFFFFF);
    CSemaphoreLite(const CSemaphoreLite&) = delete;
    CSemaphoreLite& operator=(const CSemaphoreLite&) = delete;

    // FALSE (and no change) when the count would pass the maximum.
    BOOL Release(LONG lCount = 1, LONG* plPrevious = nullptr);
    // TRUE when a unit was taken within dwMs.
    BOOL Wait(DWORD dwMs = INFINITE);

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    LONG m_lCount;
    LONG m_lMax;
};

// Answer the new value.
LONG InterlockedIncrement(volatile LONG* p);
LONG InterlockedDecrement(volatile LONG* p);
// Answers the previous value.
LONG InterlockedExchange(volatile LONG* p, LONG v);
