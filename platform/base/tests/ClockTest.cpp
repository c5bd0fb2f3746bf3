/*
 * Tests the program's time functions, first against a settable fake and then against the system
 * clock. CScopedFakeClock installs a fake for its own lifetime, and the plain calls such as
 * GetTickCount, PlatTime and GetLocalTime then read from it. Tests of the system clock call
 * SetPlatClock(nullptr) first, so that no fake can be in place. Two tests run a second thread,
 * since the clock may be read while it is moved or replaced.
 */
#include "platform/base/Clock.h"

#include <gtest/gtest.h>
#include <atomic>
#include <ctime>
#include <memory>
#include <thread>

namespace {

// Holds no milliseconds; tests that care check them separately. The last field is the day of the
// week, 0 for Sunday.
struct SDate {
    int y, mo, d, h, mi, s, dow;
};

void ExpectTime(const SYSTEMTIME& st, const SDate& want, const char* what) {
    EXPECT_EQ(st.wYear, want.y) << what;
    EXPECT_EQ(st.wMonth, want.mo) << what;
    EXPECT_EQ(st.wDay, want.d) << what;
    EXPECT_EQ(st.wHour, want.h) << what;
    EXPECT_EQ(st.wMinute, want.mi) << what;
    EXPECT_EQ(st.wSecond, want.s) << what;
    EXPECT_EQ(st.wDayOfWeek, want.dow) << what;
}

TEST(Clock, CivilTimeFromUnixSeconds) {
    struct Case {
        int64_t unix;
        int32_t offset;
        SDate want;
    } cases[] = {
        {0, 0, {1970, 1, 1, 0, 0, 0, 4}},          {-1, 0, {1969, 12, 31, 23, 59, 59, 3}},
        {951782400, 0, {2000, 2, 29, 0, 0, 0, 2}},  // leap day of a century leap year
        {1262304000, 0, {2010, 1, 1, 0, 0, 0, 5}}, {1262303999, 8 * 3600, {2010, 1, 1, 7, 59, 59, 5}},
        {4102444800, 0, {2100, 1, 1, 0, 0, 0, 5}},
    };
    for (const Case& c : cases) {
        SYSTEMTIME st{};
        // The offset is seconds east of UTC: 1262303999 is 23:59:59 on 31 December 2009 in UTC,
        // and eight hours more give 07:59:59 on 1 January 2010.
        MJ_UnixToSystemTime(c.unix, c.offset, 0, &st);
        ExpectTime(st, c.want, std::to_string(c.unix).c_str());
        // The way back must use the same offset to reach the starting number.
        EXPECT_EQ(MJ_SystemTimeToUnix(st, c.offset), c.unix);
    }
}

TEST(Clock, FakeReplacesEveryReadAndIsRestored) {
    {
        CScopedFakeClock fake;
        fake->SetTick(1000);
        fake->SetUnixSeconds(1300000000);
        EXPECT_EQ(GetTickCount(), 1000u);
        EXPECT_EQ(PlatTime(), 1300000000);

        // One advance moves all the readings: the tick goes from 1000 to 3500, the time gains two
        // whole seconds, and the other 500 ms show up in wMilliseconds.
        fake->AdvanceMs(2500);
        EXPECT_EQ(GetTickCount(), 3500u);
        EXPECT_EQ(PlatTime(), 1300000002);
        SYSTEMTIME st{};
        GetLocalTime(&st);
        EXPECT_EQ(st.wMilliseconds, 500);

        LARGE_INTEGER freq{}, c0{}, c1{};
        ASSERT_TRUE(QueryPerformanceFrequency(&freq));
        ASSERT_TRUE(QueryPerformanceCounter(&c0));
        fake->AdvanceMs(20);
        ASSERT_TRUE(QueryPerformanceCounter(&c1));
        // Dividing by the frequency turns counts into time, so the check holds for whatever
        // frequency the fake reports.
        EXPECT_EQ((c1.QuadPart - c0.QuadPart) * 1000 / freq.QuadPart, 20);
    }
    // The fake was set to 1300000000, so a larger value shows that it is gone.
    EXPECT_GT(PlatTime(), 1500000000);  // the real clock again
}

TEST(Clock, TickCountWraps) {
    CScopedFakeClock fake;
    fake->SetTick(0xFFFFFFF0u);
    DWORD start = GetTickCount();
    // 0xFFFFFFF0 plus 0x20 passes 2^32 and leaves 0x10.
    fake->AdvanceMs(0x20);
    EXPECT_EQ(GetTickCount(), 0x10u);
    EXPECT_EQ(GetTickCount() - start, 0x20u);  // elapsed time survives the wrap
}

TEST(Clock, LocalTimeMovesAcrossMidnightWithOffset) {
    CScopedFakeClock fake;
    fake->SetUtcOffsetSeconds(8 * 3600);
    fake->SetLocalTime(2012, 2, 28, 23, 59, 59, 900);
    SYSTEMTIME st{};
    GetLocalTime(&st);
    ExpectTime(st, {2012, 2, 28, 23, 59, 59, 2}, "before");
    EXPECT_EQ(PlatTime(), 1330444799);  // 2012-02-28 15:59:59 UTC

    // 900 ms plus 100 ms completes the second, which carries through minute, hour and day; 2012 is
    // a leap year, so the next day is 29 February.
    fake->AdvanceMs(100);
    GetLocalTime(&st);
    ExpectTime(st, {2012, 2, 29, 0, 0, 0, 3}, "after");
    EXPECT_EQ(st.wMilliseconds, 0);
}

TEST(Clock, FakeMayBeReadFromAnotherThread) {
    CScopedFakeClock fake;
    fake->SetTick(0);
    std::thread reader([] {
        DWORD last = 0;
        for (int i = 0; i < 10000; ++i) {
            DWORD now = GetTickCount();
            // The test runs on this second thread, so it records a failure and carries on instead
            // of returning early.
            if (now < last) ADD_FAILURE() << "tick went back";
            last = now;
        }
    });
    for (int i = 0; i < 10000; ++i) {
        fake->AdvanceMs(1);
        // Even steps take a second off the wall clock. The tick must not follow it, and the final
        // count of exactly 10000 shows that.
        fake->AdvanceSeconds(i % 2 ? 0 : -1);  // the wall clock may be set back
    }
    reader.join();
    EXPECT_EQ(GetTickCount(), 10000u);
}

// A thread may load the clock just before a scoped fake clock ends and call
// it just after: what it holds must still be a clock, never freed memory.
TEST(Clock, AScopedFakeClockMayEndWhileAnotherThreadReadsIt) {
    std::atomic<bool> stop{false};
    std::atomic<long> reads{0};
    std::thread reader([&] {
        // Relaxed order is enough, as the flag and the counter guard no other data.
        while (!stop.load(std::memory_order_relaxed)) {
            GetTickCount();
            reads.fetch_add(1, std::memory_order_relaxed);
        }
    });
    // Goes on past 200000 rounds until the reader has made 1000 reads, so a thread that starts
    // late still overlaps with clocks being replaced.
    for (int i = 0; i < 200000 || reads.load() < 1000; ++i) {
        // On the heap, as a test fixture's clock is.
        auto fake = std::make_unique<CScopedFakeClock>();
        (*fake)->SetTick(static_cast<DWORD>(i));
    }
    stop = true;
    reader.join();
    SetPlatClock(nullptr);
}

TEST(Clock, RealClockIsSane) {
    SetPlatClock(nullptr);
    LARGE_INTEGER f{}, a{}, b{};
    ASSERT_TRUE(QueryPerformanceFrequency(&f));
    EXPECT_GT(f.QuadPart, 0);
    QueryPerformanceCounter(&a);
    QueryPerformanceCounter(&b);
    // Two quick reads may give the same count, so equality is allowed.
    EXPECT_GE(b.QuadPart, a.QuadPart);
    SYSTEMTIME st{};
    GetLocalTime(&st);
    EXPECT_GE(st.wYear, 2020);
    EXPECT_FALSE(QueryPerformanceCounter(nullptr));
}

TEST(Clock, MonotonicMillisecondsFromTheCounter) {
    struct {
        int64_t freq;
        uint64_t ms;
    } const cases[] = {
        {1000, 1500},
        {1000000, 7},
        // Nanoseconds after 100 days up: the counter times 1000 would overflow.
        {1000000000, 100ull * 86400 * 1000},
    };
    for (const auto& c : cases) {
        CScopedFakeClock fake;
        fake->SetPerfFrequency(c.freq);
        // The expected value is the advance alone, so a new fake's counter has to start at zero.
        // At 1000000 counts a second, 7 ms are 7000 counts.
        fake->AdvanceMs(c.ms);
        EXPECT_DOUBLE_EQ(MonotonicMilliseconds(), static_cast<double>(c.ms)) << c.freq;
    }
}

TEST(Clock, RealMonotonicMillisecondsIsTheSystemMonotonicClock) {
    SetPlatClock(nullptr);
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const double before = static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
    const double ms = MonotonicMilliseconds();
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const double after = static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
    // The reading is bracketed by two direct ones, so a clock with another starting point or unit
    // would fall outside them.
    EXPECT_GE(ms, before);
    EXPECT_LE(ms, after);
}

}  // namespace
