/*
 * Serves time through one atomic pointer, g_pClock, which leads to the real clock or to a fake one
 * that moves when told to. The free functions at the end load that pointer on each call, so a swap
 * takes effect at once. CScopedFakeClock remembers the clock it found and puts it back, so nested
 * scopes must end in reverse order. Fake local time goes through the calendar arithmetic here,
 * while the real clock uses localtime_r.
 */
#include "platform/base/Clock.h"

#include <atomic>
#include <ctime>
#include <vector>

namespace {

// clock_gettime rather than <chrono>: GCC's <chrono> holds a literal that the
// GBK execution character set cannot encode.
int64_t MonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

class CRealClock : public IPlatClock {
public:
    // The cast keeps the low 32 bits, so the count starts again at 0 after 2^32 ms, about 49.7
    // days.
    DWORD TickCount() override { return static_cast<DWORD>(static_cast<uint64_t>(MonotonicNs() / 1000000)); }
    int64_t PerfCounter() override { return MonotonicNs(); }
    int64_t PerfFrequency() override { return 1000000000; }
    int64_t UnixSeconds() override { return static_cast<int64_t>(time(nullptr)); }
    void LocalTime(SYSTEMTIME* pTime) override {
        if (!pTime) return;
        timespec ts{};
        // Seconds and milliseconds come from one reading, so they cannot disagree at the turn of a
        // second.
        clock_gettime(CLOCK_REALTIME, &ts);
        time_t t = ts.tv_sec;
        tm local{};
        localtime_r(&t, &local);
        pTime->wYear = static_cast<WORD>(local.tm_year + 1900);
        pTime->wMonth = static_cast<WORD>(local.tm_mon + 1);
        pTime->wDayOfWeek = static_cast<WORD>(local.tm_wday);
        pTime->wDay = static_cast<WORD>(local.tm_mday);
        pTime->wHour = static_cast<WORD>(local.tm_hour);
        pTime->wMinute = static_cast<WORD>(local.tm_min);
        pTime->wSecond = static_cast<WORD>(local.tm_sec > 59 ? 59 : local.tm_sec);
        pTime->wMilliseconds = static_cast<WORD>(ts.tv_nsec / 1000000);
    }
};

CRealClock g_realClock;
std::atomic<IPlatClock*> g_pClock{&g_realClock};

// Rounds down where / rounds towards zero: FloorDiv(-1, 86400) is -1, not 0. Moments before 1970
// depend on it.
int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Days since 1970-01-01 for a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // January and February count as the end of the year before, which puts the leap day last in
    // the shifted year.
    y -= m <= 2;
    const int64_t era = FloorDiv(y, 400);
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Months run from March here. For 1970-01-01, y = 1969, era 4, yoe 369, doy 306 and doe
    // 135080; 4 * 146097 + 135080 - 719468 is 0.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Undoes DaysFromCivil. For z = 0 the shifted day is 719468: era 4, doe 135080, yoe 369, doy 306
// and mp 10, which is 1970-01-01.
void CivilFromDays(int64_t z, int64_t* py, unsigned* pm, unsigned* pd) {
    z += 719468;
    const int64_t era = FloorDiv(z, 146097);
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing by 365, so the last day of a leap year does not
    // spill into the next.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    *pd = doy - (153 * mp + 2) / 5 + 1;
    *pm = mp < 10 ? mp + 3 : mp - 9;
    *py = static_cast<int64_t>(yoe) + era * 400 + (*pm <= 2);
}

}  // namespace

void MJ_UnixToSystemTime(int64_t unixSeconds, int32_t utcOffset, int millis, SYSTEMTIME* pTime) {
    if (!pTime) return;
    int64_t local = unixSeconds + utcOffset;
    int64_t days = FloorDiv(local, 86400);
    // Since days is floored, this stays within 0..86399: unix second -1 at offset 0 is day -1,
    // second 86399, so 1969-12-31 23:59:59.
    int64_t secOfDay = local - days * 86400;
    int64_t y;
    unsigned m, d;
    CivilFromDays(days, &y, &m, &d);
    pTime->wYear = static_cast<WORD>(y);
    pTime->wMonth = static_cast<WORD>(m);
    pTime->wDay = static_cast<WORD>(d);
    // 1970-01-01 was a Thursday.
    pTime->wDayOfWeek = static_cast<WORD>(((days % 7) + 7 + 4) % 7);
    pTime->wHour = static_cast<WORD>(secOfDay / 3600);
    pTime->wMinute = static_cast<WORD>(secOfDay / 60 % 60);
    pTime->wSecond = static_cast<WORD>(secOfDay % 60);
    pTime->wMilliseconds = static_cast<WORD>(millis);
}

int64_t MJ_SystemTimeToUnix(const SYSTEMTIME& st, int32_t utcOffset) {
    int64_t days = DaysFromCivil(st.wYear, st.wMonth, st.wDay);
    // The offset comes off again: 08:00 on 1970-01-01 with offset 28800 gives 0.
    return days * 86400 + st.wHour * 3600 + st.wMinute * 60 + st.wSecond - utcOffset;
}

// 2010-01-01 00:00:00 UTC: a plausible date, so date code sees a real year.
CFakeClock::CFakeClock()
    : m_dwTick(0),
      m_nPerf(0),
      m_nPerfFreq(1000000),
      m_nUnixSeconds(1262304000),
      m_nMillis(0),
      m_nUtcOffset(0) {}

// Must set the same values as the constructor, since a pooled clock is handed out as a new one.
void CFakeClock::Reset() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_dwTick = 0;
    m_nPerf = 0;
    m_nPerfFreq = 1000000;
    m_nUnixSeconds = 1262304000;
    m_nMillis = 0;
    m_nUtcOffset = 0;
}

CFakeClock::~CFakeClock() {
    std::lock_guard<std::mutex> lock(m_mutex);
}

DWORD CFakeClock::TickCount() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_dwTick;
}
int64_t CFakeClock::PerfCounter() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nPerf;
}
int64_t CFakeClock::PerfFrequency() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nPerfFreq;
}
int64_t CFakeClock::UnixSeconds() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nUnixSeconds;
}

void CFakeClock::LocalTime(SYSTEMTIME* pTime) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Done under the lock, so seconds, offset and milliseconds belong to the same moment.
    MJ_UnixToSystemTime(m_nUnixSeconds, m_nUtcOffset, m_nMillis, pTime);
}

void CFakeClock::SetTick(DWORD dwTick) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_dwTick = dwTick;
}

void CFakeClock::AdvanceMs(uint64_t ms) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_dwTick = static_cast<DWORD>(m_dwTick + ms);  // wraps as the real one does
    m_nPerf += static_cast<int64_t>(ms) * m_nPerfFreq / 1000;
    // Whole seconds carry over: 700 ms plus 1500 makes 2200, so 2 seconds are added and 200 ms
    // remain.
    uint64_t total = static_cast<uint64_t>(m_nMillis) + ms;
    m_nUnixSeconds += static_cast<int64_t>(total / 1000);
    m_nMillis = static_cast<int>(total % 1000);
}

void CFakeClock::AdvanceSeconds(int64_t sec) {
    if (sec >= 0) {
        // Called without the lock, because AdvanceMs takes m_mutex itself.
        AdvanceMs(static_cast<uint64_t>(sec) * 1000);
    } else {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_nUnixSeconds += sec;  // wall clock set back; monotonic clocks stay
    }
}

void CFakeClock::SetUnixSeconds(int64_t sec) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_nUnixSeconds = sec;
    m_nMillis = 0;
}

void CFakeClock::SetLocalTime(int year, int month, int day, int hour, int minute, int second, int ms) {
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(year);
    st.wMonth = static_cast<WORD>(month);
    st.wDay = static_cast<WORD>(day);
    st.wHour = static_cast<WORD>(hour);
    st.wMinute = static_cast<WORD>(minute);
    st.wSecond = static_cast<WORD>(second);
    std::lock_guard<std::mutex> lock(m_mutex);
    // Uses the offset in force now; changing the offset later shifts local time, not the unix
    // seconds.
    m_nUnixSeconds = MJ_SystemTimeToUnix(st, m_nUtcOffset);
    m_nMillis = ms < 0 ? 0 : (ms > 999 ? 999 : ms);
}

void CFakeClock::SetUtcOffsetSeconds(int32_t offset) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_nUtcOffset = offset;
}

void CFakeClock::SetPerfFrequency(int64_t freq) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Zero or less is ignored, so code that divides by the frequency never meets a zero from here.
    if (freq > 0) m_nPerfFreq = freq;
}

void SetPlatClock(IPlatClock* pClock) {
    // Null is never stored, so users of GetPlatClock need no check.
    g_pClock.store(pClock ? pClock : &g_realClock);
}

IPlatClock* GetPlatClock() {
    return g_pClock.load();
}

namespace {

// The fake clocks scopes have ended, ready for the next scope. Kept for the
// process's life (never destroyed, so no reader outlives it at exit either).
struct CFakeClockPool {
    CPlatMutex mutex;
    std::vector<CFakeClock*> free;
};

CFakeClockPool& FakeClockPool() {
    static CFakeClockPool* pPool = new CFakeClockPool;
    return *pPool;
}

}  // namespace

CScopedFakeClock::CScopedFakeClock() : m_pClock(nullptr), m_pPrev(GetPlatClock()) {
    CFakeClockPool& pool = FakeClockPool();
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        if (!pool.free.empty()) {
            m_pClock = pool.free.back();
            pool.free.pop_back();
        }
    }
    if (m_pClock == nullptr)
        m_pClock = new CFakeClock;
    else
        m_pClock->Reset();
    SetPlatClock(m_pClock);
}

CScopedFakeClock::~CScopedFakeClock() {
    // Must come before the return to the pool; otherwise another scope could take and reset this
    // clock while it is still installed.
    SetPlatClock(m_pPrev);
    CFakeClockPool& pool = FakeClockPool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    pool.free.push_back(m_pClock);
}

DWORD GetTickCount() {
    return GetPlatClock()->TickCount();
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* pCount) {
    if (!pCount) return FALSE;
    pCount->QuadPart = GetPlatClock()->PerfCounter();
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* pFreq) {
    if (!pFreq) return FALSE;
    pFreq->QuadPart = GetPlatClock()->PerfFrequency();
    return TRUE;
}

double MonotonicMilliseconds() {
    // One pointer serves both reads, so a swap in between cannot pair one clock's count with
    // another's frequency. With frequency 1000000, a count of 2500000 gives 2000.0 + 500.0 ms.
    IPlatClock* pClock = GetPlatClock();
    const int64_t nFreq = pClock->PerfFrequency();
    if (nFreq <= 0) return 0.0;
    const int64_t nCount = pClock->PerfCounter();
    // Whole seconds and the rest apart, so that a long uptime keeps its precision.
    return static_cast<double>(nCount / nFreq) * 1000.0 +
           static_cast<double>(nCount % nFreq) * 1000.0 / static_cast<double>(nFreq);
}

int64_t PlatTime() {
    return GetPlatClock()->UnixSeconds();
}

void GetLocalTime(SYSTEMTIME* pTime) {
    GetPlatClock()->LocalTime(pTime);
}
