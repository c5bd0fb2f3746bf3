// Every clock of the program is read through here, so tests can swap in a fake.
#pragma once

#include <cstdint>
#include <mutex>

#include "platform/base/Sync.h"
#include "platform/base/WinTypes.h"

class IPlatClock {
public:
    virtual ~IPlatClock() = default;
    // Milliseconds since an arbitrary start; wraps at 2^32.
    virtual DWORD TickCount() = 0;
    virtual int64_t PerfCounter() = 0;
    virtual int64_t PerfFrequency() = 0;
    // Seconds since 1970-01-01 UTC.
    virtual int64_t UnixSeconds() = 0;
    virtual void LocalTime(SYSTEMTIME* pTime) = 0;
};

// Test clock. Nothing moves by itself. Safe to read from other threads while
// the test moves it. Local time is derived from the unix
// seconds plus a fixed UTC offset (default 0), so it moves with the seconds.
class CFakeClock : public IPlatClock {
public:
    CFakeClock();
    // Takes the lock once more: a thread that read the clock before has let
    // go of it, and its reads come before the clock's end.
    ~CFakeClock() override;

    DWORD TickCount() override;
    int64_t PerfCounter() override;
    int64_t PerfFrequency() override;
    int64_t UnixSeconds() override;
    void LocalTime(SYSTEMTIME* pTime) override;

    void SetTick(DWORD dwTick);
    // Moves tick, performance counter, the millisecond part and the seconds together.
    void AdvanceMs(uint64_t ms);
    void AdvanceSeconds(int64_t sec);
    void SetUnixSeconds(int64_t sec);
    // Sets the seconds so that local time (with the current offset) is this moment.
    void SetLocalTime(int year, int month, int day, int hour, int minute, int second, int ms = 0);
    void SetUtcOffsetSeconds(int32_t offset);
    void SetPerfFrequency(int64_t freq);
    // Back to the state of a new clock.
    void Reset();

private:
    CPlatMutex m_mutex;
    DWORD m_dwTick;
    int64_t m_nPerf;
    int64_t m_nPerfFreq;
    int64_t m_nUnixSeconds;
    int m_nMillis;  // 0..999 within the current second
    int32_t m_nUtcOffset;
};

// nullptr restores the real clock. The caller keeps ownership.
void SetPlatClock(IPlatClock* pClock);
IPlatClock* GetPlatClock();

// Installs a fake clock for the lifetime of the object. Another thread may
// have loaded the clock just before the end and call it just after, so the
// clock itself is never freed: it goes back to a pool of the process and is
// reset when a later scope takes it.
class CScopedFakeClock {
public:
    CScopedFakeClock();
    ~CScopedFakeClock();
    CScopedFakeClock(const CScopedFakeClock&) = delete;
    CScopedFakeClock& operator=(const CScopedFakeClock&) = delete;
    CFakeClock& Clock() { return *m_pClock; }
    CFakeClock* operator->() { return m_pClock; }

private:
    CFakeClock* m_pClock;
    IPlatClock* m_pPrev;
};

DWORD GetTickCount();
BOOL QueryPerformanceCounter(LARGE_INTEGER* pCount);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* pFreq);
// The performance counter in milliseconds: on the real clock CLOCK_MONOTONIC,
// so that log lines compare with times other programs take from that clock.
double MonotonicMilliseconds();
// What time(NULL) gives.
int64_t PlatTime();
void GetLocalTime(SYSTEMTIME* pTime);

// Broken-down civil time for unix seconds plus an offset (proleptic Gregorian).
void MJ_UnixToSystemTime(int64_t unixSeconds, int32_t utcOffset, int millis, SYSTEMTIME* pTime);
// Inverse of the above for the date/time fields (wDayOfWeek and ms ignored).
int64_t MJ_SystemTimeToUnix(const SYSTEMTIME& st, int32_t utcOffset);
