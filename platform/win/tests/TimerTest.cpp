// Timers on the fake clock.
#include "platform/base/Clock.h"
#include "platform/win/tests/WinTestSupport.h"

namespace {

std::vector<std::pair<DWORD, UINT_PTR>> g_procFired;
void Proc(HWND, UINT, UINT_PTR id, DWORD now) {
    g_procFired.emplace_back(now, id);
}

// Runs the loop at every millisecond up to 'until', recording the time and
// id of every WM_TIMER the window receives.
std::vector<std::pair<DWORD, UINT_PTR>> RunTo(CFakeClock& clock, CRecorder& rec, DWORD start, DWORD until) {
    std::vector<std::pair<DWORD, UINT_PTR>> fired;
    rec.answer = [&](HWND, UINT m, WPARAM w, LPARAM, LRESULT*) {
        if (m == WM_TIMER) fired.emplace_back(GetTickCount() - start, static_cast<UINT_PTR>(w));
        return false;
    };
    while (GetTickCount() - start < until) {
        clock.AdvanceMs(1);
        WinTest::Pump();
    }
    rec.answer = nullptr;
    return fired;
}

}  // namespace

TEST_F(WinTest, TimersFireAtTheirTimesInOrderAndStopOnKill) {
    CScopedFakeClock clock;
    CRecorder rec;
    HWND h = Make(&rec, WS_POPUP, 0, 0, 10, 10);
    DWORD start = GetTickCount();
    ASSERT_EQ(SetTimer(h, 1, 30, nullptr), 1u);
    ASSERT_EQ(SetTimer(h, 2, 50, nullptr), 2u);
    auto fired = RunTo(clock.Clock(), rec, start, 150);
    std::vector<std::pair<DWORD, UINT_PTR>> want = {{30, 1},  {50, 2},  {60, 1},  {90, 1},
                                                    {100, 2}, {120, 1}, {150, 1}, {150, 2}};
    EXPECT_EQ(fired, want);
    EXPECT_TRUE(KillTimer(h, 1));
    EXPECT_FALSE(KillTimer(h, 1));
    fired = RunTo(clock.Clock(), rec, start, 300);
    want = {{200, 2}, {250, 2}, {300, 2}};
    EXPECT_EQ(fired, want);
    // Setting an existing timer again restarts it.
    ASSERT_EQ(SetTimer(h, 2, 20, nullptr), 2u);
    fired = RunTo(clock.Clock(), rec, start, 341);
    want = {{320, 2}, {340, 2}};
    EXPECT_EQ(fired, want);
    KillTimer(h, 2);
}

TEST_F(WinTest, ALateLoopGetsOneTimerMessageAndTheNextOnTheGrid) {
    CScopedFakeClock clock;
    CRecorder rec;
    rec.only = {WM_TIMER};
    HWND h = Make(&rec, WS_POPUP, 0, 0, 10, 10);
    DWORD start = GetTickCount();
    SetTimer(h, 7, 10, nullptr);
    clock->AdvanceMs(95);
    Pump();
    EXPECT_EQ(rec.log.size(), 1u);
    clock->AdvanceMs(4);  // 99: nothing
    Pump();
    EXPECT_EQ(rec.log.size(), 1u);
    clock->AdvanceMs(1);  // 100: on the grid, not at 105
    Pump();
    EXPECT_EQ(rec.log.size(), 2u);
    EXPECT_EQ(GetTickCount() - start, 100u);
}

// The engine asks for 5 ms and gets the floor's 10, on the grid however the
// loop's wake-ups fall.
TEST_F(WinTest, AFiveMillisecondTimerFiresEvery10MsAndKeepsThatRate) {
    CScopedFakeClock clock;
    struct Case {
        int step;
        int total;
        size_t firings;
    } cases[] = {{1, 1000, 100}, {3, 999, 99}, {4, 1000, 100}};  // next = now + 10 would give 83 at 4 ms
    for (const Case& c : cases) {
        CRecorder rec;
        rec.only = {WM_TIMER};
        HWND h = Make(&rec, WS_POPUP, 0, 0, 10, 10);
        SetTimer(h, 19840323, 5, nullptr);
        for (int t = 0; t < c.total; t += c.step) {
            clock->AdvanceMs(static_cast<uint64_t>(c.step));
            Pump();
        }
        EXPECT_EQ(rec.log.size(), c.firings) << "steps of " << c.step << " ms";
        DestroyWindow(h);
    }
}

// As Win32 does: a period below USER_TIMER_MINIMUM is raised to it, one above
// USER_TIMER_MAXIMUM is cut to it (past it the due time would wrap and the
// timer fire at once, on every pass of the loop).
TEST_F(WinTest, ATimersPeriodIsRaisedToTheMinimumAndCutToTheMaximum) {
    CScopedFakeClock clock;
    struct Case {
        UINT asked;
        DWORD period;
        bool thread;  // a thread timer with a procedure, else a window timer
    } cases[] = {
        {0, 10, false},
        {1, 10, false},
        {5, 10, false},
        {9, 10, false},
        {5, 10, true},
        {10, 10, false},
        {11, 11, false},
        {1000, 1000, false},
        {USER_TIMER_MAXIMUM, USER_TIMER_MAXIMUM, false},
        {0x80000000u, USER_TIMER_MAXIMUM, false},
        {0xFFFFFFFFu, USER_TIMER_MAXIMUM, false},
        {0xFFFFFFFFu, USER_TIMER_MAXIMUM, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "asked " << c.asked << (c.thread ? ", thread timer" : ""));
        CRecorder rec;
        rec.only = {WM_TIMER};
        HWND h = Make(&rec, WS_POPUP, 0, 0, 10, 10);
        g_procFired.clear();
        UINT_PTR id = c.thread ? SetTimer(nullptr, 0, c.asked, Proc) : SetTimer(h, 4, c.asked, nullptr);
        ASSERT_NE(id, 0u);
        auto fired = [&] { return c.thread ? g_procFired.size() : rec.log.size(); };
        // A bounded pump: a timer due again at once would never let Pump end.
        auto pump = [] {
            MSG m;
            for (int i = 0; i < 20 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++i) DispatchMessage(&m);
        };
        const DWORD start = GetTickCount();
        pump();
        clock->AdvanceMs(c.period - 1);
        pump();
        EXPECT_EQ(fired(), 0u) << "before its period";
        clock->AdvanceMs(1);
        pump();
        EXPECT_EQ(fired(), 1u) << "at its period";
        clock->AdvanceMs(c.period - 1);
        pump();
        EXPECT_EQ(fired(), 1u);
        clock->AdvanceMs(1);
        pump();
        EXPECT_EQ(fired(), 2u) << "a period later";
        EXPECT_EQ(GetTickCount() - start, 2 * c.period);
        KillTimer(c.thread ? nullptr : h, id);
        DestroyWindow(h);
    }
}

TEST_F(WinTest, TimerProceduresAreCalledByDispatchAndOnlyForLiveTimers) {
    CScopedFakeClock clock;
    g_procFired.clear();
    CRecorder rec;
    rec.only = {WM_TIMER};
    HWND h = Make(&rec, WS_POPUP, 0, 0, 10, 10);
    UINT_PTR threadTimer = SetTimer(nullptr, 0, 10, Proc);
    ASSERT_NE(threadTimer, 0u);
    UINT_PTR other = SetTimer(nullptr, 0, 10, Proc);
    EXPECT_NE(other, threadTimer);  // a new id each time
    EXPECT_TRUE(KillTimer(nullptr, other));
    ASSERT_EQ(SetTimer(h, 3, 10, Proc), 3u);
    clock->AdvanceMs(10);
    DWORD now = GetTickCount();
    Pump();
    ASSERT_EQ(g_procFired.size(), 2u);  // the window timer's procedure and the other thread timer
    EXPECT_EQ(g_procFired[0].first, now);
    EXPECT_EQ(rec.log.size(), 0u);  // a procedure takes the place of the window

    // A posted WM_TIMER naming a function that is no timer's is not called.
    g_procFired.clear();
    PostMessage(h, WM_TIMER, 3, reinterpret_cast<LPARAM>(&abort));
    PostThreadMessage(GetCurrentThreadId(), WM_TIMER, 12345, reinterpret_cast<LPARAM>(&Proc));
    Pump();
    EXPECT_TRUE(g_procFired.empty());
    DestroyWindow(h);  // its timers go with it
    clock->AdvanceMs(10);
    g_procFired.clear();
    Pump();
    EXPECT_EQ(g_procFired.size(), 1u);  // the thread timer only
    EXPECT_TRUE(KillTimer(nullptr, threadTimer));
    EXPECT_FALSE(SetTimer(UlongToHandle(0x7FFFFFF0), 1, 10, nullptr));
}
