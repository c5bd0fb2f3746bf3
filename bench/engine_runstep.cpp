// One GameCore::RunStep with five modules and a steady stream of posted
// records. Counts heap allocations inside the timed loop: a steady step must
// make none.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/core/GameCore.h"
#include "platform/base/Clock.h"
#include "testsupport/AllocCounter.h"

namespace {

class RelayModule : public BaseModule {
public:
    RelayModule(int id, int next, int perStep) : m_id(id), m_next(next), m_perStep(perStep) {}
    int Initialize() override { return 1; }
    int Release() override { return 1; }
    int Process() override {
        DrainQueue();
        // Each module feeds the next one and the core, like object messages and
        // paint jobs do in the running engine.
        for (int i = 0; i < m_perStep; ++i)
            PostMessage(static_cast<DWORD>(m_next), 1, static_cast<uintptr_t>(i), 0);
        PostMessage(0, 999, 0, 0);
        return 1;
    }
    int GetModuleId() override { return m_id; }
    const char* GetModuleName() override { return "RelayModule"; }
    int HandleMessage(DWORD, uintptr_t p1, uintptr_t) override {
        m_sum += p1;
        return MODULE_HANDLED;
    }
    uintptr_t m_sum = 0;

private:
    int m_id, m_next, m_perStep;
};

void BM_RunStep(benchmark::State& state) {
    CScopedFakeClock clock;
    GameCore core;
    const int perStep = static_cast<int>(state.range(0));
    for (int id = 1001; id <= 1005; ++id) {
        int next = id == 1005 ? 1001 : id + 1;
        core.LoadModule(new RelayModule(id, next, perStep), TRUE, id != 1002 && id != 1004);
    }
    // Warm up: queues and the posted list reach their steady capacity.
    for (int i = 0; i < 100; ++i) {
        clock->AdvanceMs(11);
        core.RunStep();
    }
    long before = g_allocs.load();
    for (auto _ : state) {
        clock->AdvanceMs(11);
        core.RunStep();
    }
    long allocs = g_allocs.load() - before;
    state.counters["allocs_per_step"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
    state.counters["records_per_step"] = 5.0 * (perStep + 1);
}
BENCHMARK(BM_RunStep)->Arg(4)->Arg(32)->Arg(256);

}  // namespace

BENCHMARK_MAIN();
