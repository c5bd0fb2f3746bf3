/*
 * Runs the core with stub modules and a fake clock. A posted record first waits in the core's
 * list, moves to its target's queue when the step reaches that module, and is handled once the
 * module's interval has passed; a sent message is handled at once. Records for target 0 go to the
 * core itself after the modules have run. The stubs note their calls in a shared trace, and
 * failures are read back from the daily log, from message boxes or from a receiver loaded as
 * MID_ERROR. The last test covers the timer.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/core/EngineUtil.h"
#include "engine/core/GameCore.h"
#include "engine/core/tests/EngineTestSupport.h"
#include "engine/core/tests/StubModule.h"
#include "platform/base/Clock.h"

using namespace enginetest;

namespace {

// Follows from the date set in SetUp; the two must change together.
const char* kDailyLog = "Game20240305.log";

class GameCoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock->SetLocalTime(2024, 3, 5, 10, 0, 0);
        RemoveDiskFile(kDailyLog);
        core = new GameCore();
    }
    // Done here and not left to the members, because the loaded stubs hold a pointer to trace,
    // which must still exist while the core goes away.
    void TearDown() override { delete core; }

    StubModule* Add(int id, const char* name, BOOL enable = TRUE, BOOL guarded = TRUE) {
        auto* m = new StubModule(id, name, &trace);
        // From here on the core owns the module. The returned pointer is for looking only and
        // dangles once the module is unloaded.
        EXPECT_EQ(core->LoadModule(m, enable, guarded), CORE_OK);
        return m;
    }
    // Steps after more than the default 10 ms interval.
    void Step(uint64_t ms = 11) {
        clock->AdvanceMs(ms);
        core->RunStep();
    }
    std::vector<std::string> LogLines() { return SplitLines(ReadDiskFile(kDailyLog)); }

    CScopedFakeClock clock;
    GameCore* core = nullptr;
    Trace trace;
};

TEST_F(GameCoreTest, LoadAndUnloadCodes) {
    StubModule* a = Add(1001, "ResourceModule");
    EXPECT_TRUE(a->IsEnabled());
    EXPECT_TRUE(a->IsGuarded());
    EXPECT_EQ(a->GetCore(), core);
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_EQ(a->initCalls, 1);

    bool dupGone = false;
    auto* dup = new StubModule(1001, "Duplicate");
    // A refused module is destroyed by LoadModule as well, so the flag has to live outside it and
    // the caller must neither use nor delete dup afterwards.
    dup->destroyed = &dupGone;
    EXPECT_EQ(core->LoadModule(dup, TRUE, FALSE), CORE_DUPLICATE_MODULE);
    EXPECT_TRUE(dupGone);
    EXPECT_EQ(core->GetModule(1001), a);
    EXPECT_EQ(core->GetModuleCount(), 1);

    bool failGone = false;
    auto* fail = new StubModule(1002, "ObjectModule");
    fail->initResult = 0;
    fail->destroyed = &failGone;
    EXPECT_EQ(core->LoadModule(fail, TRUE, FALSE), CORE_INIT_FAILED);
    EXPECT_TRUE(failGone);
    EXPECT_EQ(core->GetModule(1002), nullptr);

    auto* skip = new StubModule(1003, "PaintModule");
    skip->initResult = 0;
    // With the start skipped, the failing initResult is not asked for and the load succeeds.
    skip->SetSkipInitialize(true);
    EXPECT_EQ(core->LoadModule(skip, FALSE, FALSE), CORE_OK);
    EXPECT_EQ(skip->initCalls, 0);
    EXPECT_FALSE(skip->IsEnabled());
    EXPECT_FALSE(skip->IsGuarded());

    // The duplicate writes one line and the failed start two, the second with the module's name.
    // The skipped start adds nothing.
    EXPECT_EQ(
        LogLines(),
        (std::vector<std::string>{
            "2024/03/05     10:00:00      GameCore::LoadModule---->VANTOREL_RETURN_MODULE_CRASH",
            "2024/03/05     10:00:00      GameCore::LoadModule---->VANTOREL_RETURN_MODULE_INITIAL_FAILD",
            "2024/03/05     10:00:00      ErrorModuleObjectModule",
        }));

    EXPECT_EQ(core->UnloadModule(4242), CORE_NO_MODULE);
    bool aGone = false;
    a->destroyed = &aGone;
    EXPECT_EQ(core->UnloadModule(1001), CORE_OK);
    EXPECT_TRUE(aGone);
    EXPECT_EQ(core->GetModuleCount(), 1);
}

TEST_F(GameCoreTest, ReportsGoToAFailureReceiverWhenOneIsLoaded) {
    // Loaded first, since a report can only reach a receiver that is already there.
    StubModule* receiver = Add(MID_ERROR, "ErrorModule");
    std::vector<std::pair<DWORD, int>> reports;
    receiver->onHandle = [&](DWORD code, uintptr_t p1, uintptr_t) {
        reports.push_back({code, *reinterpret_cast<const int*>(p1)});  // the id is only valid during the call
        return MODULE_HANDLED;
    };
    Add(1001, "ResourceModule");
    EXPECT_EQ(core->LoadModule(new StubModule(1001, "Again"), TRUE, TRUE), CORE_DUPLICATE_MODULE);
    auto* fail = new StubModule(1004, "MusicModule");
    fail->initResult = 0;
    EXPECT_EQ(core->LoadModule(fail, TRUE, TRUE), CORE_INIT_FAILED);
    EXPECT_EQ(reports, (std::vector<std::pair<DWORD, int>>{{MM_REPORT_DUPLICATE_MODULE, 1001},
                                                           {MM_REPORT_INIT_FAILED, 1004}}));
    // The receiver takes the place of the log: the same failures wrote lines in the test above.
    EXPECT_TRUE(LogLines().empty());
}

TEST_F(GameCoreTest, SendAndPost) {
    StubModule* a = Add(1001, "A");
    EXPECT_EQ(core->SendMessage(1001, 77, 1, 2), 1);
    a->handleResult = 1;
    EXPECT_EQ(core->SendMessage(1001, 77, 1, 2), 0);  // only 10000 counts as handled
    EXPECT_EQ(core->SendMessage(4242, 77, 1, 2), 0);
    // Both calls reached the handler, including the one whose answer did not count as handled.
    EXPECT_EQ(a->handled.size(), 2u);

    // The result is the number of records now waiting, so it climbs from 1 to 3. After the step
    // has emptied the list it starts at 1 again.
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(core->PostMessage(1001, 5, 0, 0), i);
    EXPECT_EQ(a->handled.size(), 2u);  // nothing until the step
    Step();
    EXPECT_EQ(a->handled.size(), 5u);
    EXPECT_EQ(core->PostMessage(1001, 5, 0, 0), 1);

    // The core's enable, disable and unload codes expect the address of the id in the first
    // parameter, not the id itself. Loading takes the module pointer.
    int id = 1001;
    EXPECT_EQ(core->SendMessage(0, MM_CORE_DISABLE_MODULE, reinterpret_cast<uintptr_t>(&id), 0), 1);
    EXPECT_FALSE(a->IsEnabled());
    EXPECT_EQ(core->SendMessage(0, MM_CORE_ENABLE_MODULE, reinterpret_cast<uintptr_t>(&id), 0), 1);
    EXPECT_TRUE(a->IsEnabled());
    EXPECT_EQ(core->SendMessage(0, 999, 0, 0), 1);  // unknown core codes are ignored

    auto* late = new StubModule(1005, "InputModule");
    EXPECT_EQ(core->SendMessage(0, MM_CORE_LOAD_MODULE, reinterpret_cast<uintptr_t>(late), 0), 1);
    EXPECT_EQ(core->GetModule(1005), late);
    EXPECT_FALSE(late->IsEnabled());  // loaded idle and guarded
    EXPECT_TRUE(late->IsGuarded());
    id = 1005;
    core->SendMessage(0, MM_CORE_UNLOAD_MODULE, reinterpret_cast<uintptr_t>(&id), 0);
    EXPECT_EQ(core->GetModule(1005), nullptr);
}

TEST_F(GameCoreTest, OrderOfOneStep) {
    StubModule* a = Add(1001, "A");
    [[maybe_unused]] StubModule* b = Add(1002, "B");
    StubModule* c = Add(1003, "C");
    // Static because a posted record carries only the address, and the core reads it after the
    // callback has returned.
    static int idC = 1003;
    a->onProcess = [&](StubModule& self) {
        // Posts in the first step only, so the second step shows just what was left over.
        if (self.processCalls != 1) return;
        self.PostMessage(1003, 77, 0, 0);  // later module: this step
        self.PostMessage(0, MM_CORE_DISABLE_MODULE, reinterpret_cast<uintptr_t>(&idC),
                         0);  // core: after all modules
    };
    c->onProcess = [&](StubModule& self) {
        if (self.processCalls == 1) self.PostMessage(1001, 88, 0, 0);  // earlier module: next step
    };
    core->PostMessage(1002, 5, 0, 0);

    Step();
    // Each module runs its own process first and then handles its queue. 77 still reaches C in
    // this step because C comes after A, and the disable record for the core takes effect only
    // after C has run.
    EXPECT_EQ(trace.events, (std::vector<std::string>{"A.process", "B.process", "B.5", "C.process", "C.77"}));
    EXPECT_FALSE(c->IsEnabled());
    EXPECT_EQ(core->GetPostedCount(), 1);  // 88 waits for A's next queue move

    trace.events.clear();
    Step();
    // C is missing because the core disabled it at the end of the step before.
    EXPECT_EQ(trace.events, (std::vector<std::string>{"A.process", "A.88", "B.process"}));
    EXPECT_EQ(core->GetPostedCount(), 0);
}

TEST_F(GameCoreTest, IntervalMustBeStrictlyExceeded) {
    StubModule* a = Add(1001, "A");
    // The unsigned difference from the last run decides: 21 - 11 = 10 is not enough and 22 - 11 =
    // 11 is. The same subtraction stays right when the tick count wraps between two runs.
    struct Case {
        DWORD now;
        int result;
        int runs;
    } cases[] = {
        {10, 1, 0}, {11, 1, 1},          {21, 1, 1},
        {22, 1, 2}, {0xFFFFFFF0u, 1, 3}, {5, 1, 4},  // 5 - 0xFFFFFFF0 = 21
    };
    for (const Case& c : cases) {
        // 1 means that the module is enabled, not that it ran: the first row returns 1 with no
        // run.
        EXPECT_EQ(a->Tick(c.now), c.result) << c.now;
        EXPECT_EQ(a->processCalls, c.runs) << c.now;
    }
    EXPECT_EQ(a->GetLastRunTime(), 5u);
    a->Disable();
    EXPECT_EQ(a->Tick(100), 0);
    EXPECT_EQ(a->processCalls, 4);
}

TEST_F(GameCoreTest, ModuleKeepsRecordsUntilItsIntervalPasses) {
    StubModule* slow = Add(1001, "Slow");
    slow->SetInterval(50);
    core->PostMessage(1001, 1, 0, 0);
    core->PostMessage(1001, 2, 0, 0);
    Step(20);
    // The records have left the core's list although the module did not run after 20 ms; they wait
    // in its own queue.
    EXPECT_EQ(slow->GetQueueCount(), 2u);
    core->PostMessage(1001, 3, 0, 0);
    Step(40);
    ASSERT_EQ(slow->handled.size(), 3u);
    for (DWORD i = 0; i < 3; ++i) EXPECT_EQ(slow->handled[i].message, i + 1);
    // The steps add up to 20 + 40 = 60 ms, which exceeds the interval of 50.
    EXPECT_EQ(slow->GetLastRunTime(), 60u);
}

TEST_F(GameCoreTest, GuardedModuleThatThrowsIsDisabledAndReported) {
    BoxCapture boxes;
    StubModule* a = Add(1001, "A");
    StubModule* input = Add(1005, "InputModule", TRUE, TRUE);
    StubModule* c = Add(1003, "C");
    input->onProcess = [](StubModule&) { throw std::runtime_error("boom"); };

    Step();
    EXPECT_FALSE(input->IsEnabled());
    // A failure only disables the module. It stays loaded and can be enabled again.
    EXPECT_EQ(core->GetModule(1005), input);  // still loaded
    EXPECT_EQ(a->processCalls, 1);
    EXPECT_EQ(c->processCalls, 1);  // the step went on
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, "模块:<InputModule>因故障关闭!");
    EXPECT_EQ(boxes.calls[0].caption, "");
    EXPECT_EQ(boxes.calls[0].type, MB_OK);
    EXPECT_EQ(LogLines(),
              (std::vector<std::string>{"2024/03/05     10:00:00      模块:<InputModule>因故障关闭!"}));

    // The disabled module is not called again, so the failure is shown once and not at every step.
    Step();
    EXPECT_EQ(input->processCalls, 1);
    EXPECT_EQ(boxes.calls.size(), 1u);
}

TEST_F(GameCoreTest, ThrowingHandlerStopsTheDrainButKeepsTheRest) {
    BoxCapture boxes;
    StubModule* m = Add(1005, "InputModule");
    m->onHandle = [](DWORD code, uintptr_t, uintptr_t) -> int {
        if (code == 2) throw std::runtime_error("bad record");
        return MODULE_HANDLED;
    };
    for (DWORD code = 1; code <= 4; ++code) core->PostMessage(1005, code, 0, 0);
    Step();
    EXPECT_FALSE(m->IsEnabled());
    // Record 2 had left the queue before its handler threw, so it is not tried again. After Enable
    // the stub has seen 1 to 5 once each and in order, with 5 behind the two that were left.
    EXPECT_EQ(m->GetQueueCount(), 2u);  // 3 and 4 were not reached
    core->PostMessage(1005, 5, 0, 0);
    m->Enable();
    Step();
    ASSERT_EQ(m->handled.size(), 5u);
    EXPECT_EQ(m->handled[2].message, 3u);
    EXPECT_EQ(m->handled[4].message, 5u);
}

TEST_F(GameCoreTest, UnguardedModuleThatThrowsStaysEnabled) {
    BoxCapture boxes;
    StubModule* obj = Add(1002, "ObjectModule", TRUE, FALSE);
    StubModule* c = Add(1003, "C");
    obj->onProcess = [](StubModule& self) {
        if (self.processCalls == 1) throw std::runtime_error("boom");
    };
    Step();
    // Without the guard an exception is still caught and the step goes on, but the module stays
    // enabled, no box is shown and only a log line remains.
    EXPECT_TRUE(obj->IsEnabled());
    EXPECT_EQ(c->processCalls, 1);
    EXPECT_TRUE(boxes.calls.empty());
    EXPECT_EQ(LogLines(),
              (std::vector<std::string>{
                  "2024/03/05     10:00:00      GameCore::RunStep---->module <ObjectModule> failed"}));
    Step();  // the lock was released: a second step runs normally
    EXPECT_EQ(obj->processCalls, 2);
}

TEST_F(GameCoreTest, QueueDoublesBeforeItFills) {
    StubModule* m = Add(1001, "A");
    // Keeps the module from running in the two short steps, so its queue only fills. The clock
    // then stands at 22 ms, and the last step takes it to 1022.
    m->SetInterval(1000);
    for (int i = 0; i < 15; ++i) core->PostMessage(1001, static_cast<DWORD>(i), 0, 0);
    Step();
    EXPECT_EQ(m->GetQueueCount(), 15u);
    EXPECT_EQ(m->GetQueueCapacity(), 16u);
    core->PostMessage(1001, 15, 0, 0);
    Step();
    EXPECT_EQ(m->GetQueueCount(), 16u);
    // The queue keeps at least one slot free: 15 records fit into 16, and the 16th doubles the
    // capacity to 32. The order has to survive the move.
    EXPECT_EQ(m->GetQueueCapacity(), 32u);
    Step(1000);
    ASSERT_EQ(m->handled.size(), 16u);
    for (DWORD i = 0; i < 16; ++i) EXPECT_EQ(m->handled[i].message, i);
    EXPECT_EQ(m->GetQueueCount(), 0u);
}

TEST_F(GameCoreTest, DisabledModuleQueueOverflowsPastItsLimit) {
    StubModule* receiver = Add(MID_ERROR, "ErrorModule");
    receiver->drains = false;
    StubModule* input = Add(1005, "InputModule", FALSE);
    input->queueLimit = 1024;
    // The queue is still empty when the first step checks it, so all 1025 records are let in, one
    // above the limit.
    for (int i = 0; i < 1025; ++i) core->PostMessage(1005, 1, 0, 0);
    Step();
    EXPECT_EQ(input->GetQueueCount(), 1025u);  // the limit is checked before the move
    EXPECT_TRUE(receiver->handled.empty());

    for (int i = 0; i < 3; ++i) core->PostMessage(1005, 2, 0, 0);
    Step();
    ASSERT_EQ(receiver->handled.size(), 1u);
    EXPECT_EQ(receiver->handled[0].message, MM_REPORT_QUEUE_OVERFLOW);
    // This report carries the id itself, while the reports about loading pass its address.
    EXPECT_EQ(receiver->handled[0].param1, 1005u);
    // The 1025 old records were thrown away as a whole, and the three new ones were then moved in.
    EXPECT_EQ(input->GetQueueCount(), 3u);

    // Exactly at the limit is no overflow.
    for (int i = 0; i < 1021; ++i) core->PostMessage(1005, 3, 0, 0);
    Step();
    Step();
    EXPECT_EQ(receiver->handled.size(), 1u);
    EXPECT_EQ(input->GetQueueCount(), 1024u);
}

TEST_F(GameCoreTest, RecordsForMissingModulesAreLoggedOnceAndDropped) {
    StubModule* idle = Add(1001, "Idle", FALSE);
    core->PostMessage(4242, 7, 0, 0);
    // No receiver is loaded in this test, so even an error report is a record without a target.
    core->PostMessage(MID_ERROR, MM_REPORT_ERROR,
                      reinterpret_cast<uintptr_t>("can't EndGroup without BeginGroup!"), 0);
    core->PostMessage(1001, 8, 0, 0);  // a loaded but disabled module keeps its records
    Step();
    EXPECT_EQ(core->GetPostedCount(), 0);
    EXPECT_EQ(idle->GetQueueCount(), 1u);
    std::vector<std::string> expected{
        "2024/03/05     10:00:00      GameCore::RunStep---->no module 4242 for code 7, record dropped",
        "2024/03/05     10:00:00      GameCore::RunStep---->no module 1010 for code 1002, record dropped",
    };
    EXPECT_EQ(LogLines(), expected);
    // Further steps add no lines, because a record is dropped together with its log entry.
    Step();
    Step();
    EXPECT_EQ(LogLines(), expected);
}

TEST_F(GameCoreTest, RecordForAModuleLoadedByTheCoreInTheSameStepIsKept) {
    auto* late = new StubModule(1005, "Late");
    core->PostMessage(0, MM_CORE_LOAD_MODULE, reinterpret_cast<uintptr_t>(late), 0);
    // When the step begins, no module 1005 exists. The core's own record loads it after the
    // modules have run, and only then are records without a target dropped, so this one waits for
    // the next step.
    core->PostMessage(1005, 9, 0, 0);
    Step();
    EXPECT_EQ(core->GetModule(1005), late);
    EXPECT_EQ(core->GetPostedCount(), 1);
    // A module loaded by message starts disabled and would otherwise only collect its records.
    late->Enable();
    Step();
    ASSERT_EQ(late->handled.size(), 1u);
    EXPECT_EQ(late->handled[0].message, 9u);
}

TEST_F(GameCoreTest, ModuleMayUnloadItselfDuringTheStep) {
    StubModule* a = Add(1001, "A");
    StubModule* b = Add(1002, "B");
    bool aGone = false;
    a->destroyed = &aGone;
    a->onProcess = [&](StubModule& self) {
        static int id = 1001;
        // Unloading takes the module out of the core, but its destruction waits for the end of the
        // step, since the module's own code is still running.
        self.SendMessage(0, MM_CORE_UNLOAD_MODULE, reinterpret_cast<uintptr_t>(&id), 0);
        EXPECT_EQ(self.GetModuleId(), 1001);  // still alive until the step ends
    };
    Step();
    EXPECT_TRUE(aGone);
    EXPECT_EQ(b->processCalls, 1);
    EXPECT_EQ(core->GetModule(1001), nullptr);
    EXPECT_EQ(core->GetModuleCount(), 1);
}

TEST_F(GameCoreTest, StartWritesTheRunLog) {
    RemoveDiskFile("GameRun.log");
    // Start must replace this line; the three lines expected below leave no room for it.
    WriteRunLog("from an earlier run");
    core->Start(reinterpret_cast<HWND>(0x1234));
    EXPECT_EQ(core->GetWindow(), reinterpret_cast<HWND>(0x1234));
    EXPECT_EQ(core->GetIntProperty(PROP_CONFIG_MSG_ID), static_cast<int>(EM_FREE_PARAM));
    std::vector<std::string> lines = SplitLines(ReadDiskFile("GameRun.log"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "2024/03/05     10:00:00     GameCore Start");
    EXPECT_EQ(lines[1], "2024/03/05     10:00:00     VantorelVesion:1.000000");
    // Searching backwards from position 0 tests the beginning of the line only; what follows the
    // "<" is left open.
    EXPECT_EQ(lines[2].rfind("2024/03/05     10:00:00     VantorelLastBulid:<", 0), 0u);
}

TEST_F(GameCoreTest, LockIsReentrantAndHeldDuringTheStep) {
    StubModule* a = Add(1001, "A");
    a->onProcess = [&](StubModule&) {
        core->Lock();  // re-entrant inside the step
        core->Unlock();
    };
    // The step takes the lock as well, so with a lock that one thread could not take twice the
    // test would hang here.
    core->Lock();
    core->Lock();
    Step();
    core->Unlock();
    core->Unlock();
    EXPECT_EQ(a->processCalls, 1);
}

// A clock whose performance counter can be moved backwards.
class BackwardsClock : public CFakeClock {
public:
    // Shifts only the counter. The tick count goes on as before, so the two time sources can
    // disagree.
    int64_t PerfCounter() override { return CFakeClock::PerfCounter() - m_nBack; }
    int64_t m_nBack = 0;
};

TEST(HighResTimerTest, FallsBackOnTheTickCountAndItsWrapRule) {
    BackwardsClock clk;
    // 296 ms before the 32-bit tick count wraps to 0.
    clk.SetTick(4294967000u);
    // Installed before the core is built, because the timer takes its start values then. The inner
    // block destroys the core while this clock is still in place.
    SetPlatClock(&clk);
    {
        GameCore core;
        EXPECT_EQ(core.GetTime(), 0u);
        clk.AdvanceMs(100);
        EXPECT_EQ(core.GetTime(), 100u);
        clk.m_nBack = clk.PerfFrequency();  // counter one second behind: below the last value
        EXPECT_EQ(core.GetTime(), 100u);    // tick - tick at start
        clk.AdvanceMs(300);                 // the tick count wraps to 104
        EXPECT_EQ(clk.TickCount(), 104u);
        // The counter is still behind its start, so the wrapped tick decides:
        // 104 + 4294967295 - 4294967000, one short of the true 400, as the engine always had it.
        EXPECT_EQ(core.GetTime(), 399u);
        // With the counter ahead of its start again the timer goes back to it and gives the exact
        // 100 + 300.
        clk.m_nBack = 0;
        EXPECT_EQ(core.GetTime(), 400u);
    }
    // clk is a local object, so it must not stay installed after the test returns.
    SetPlatClock(nullptr);
}

}  // namespace
