// ObjectModule with a scene of 1,000 picture objects: one redraw of 50 dirty
// rectangles, one pointer hit test, and a rebuild for a new view size. Counts
// heap allocations inside the timed loops: a steady redraw must make none.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <random>
#include <vector>

#include "engine/core/GameCore.h"
#include "engine/core/ObjectModule.h"
#include "engine/core/PictureFrameBase.h"
#include "platform/base/Clock.h"
#include "testsupport/AllocCounter.h"

namespace {

// Times an object module on a scene of 1,000 pictures, with a small paint module on the receiving
// end that tallies the items of a job and frees it. The benchmarks each build a Scene of their
// own, so objects and dirty rectangles do not carry over from one to the next. The global
// allocation counter is shared, which is why it is read as a difference around a loop.
class Frame : public PictureFrameBase {
public:
    // A hit at every point, so the picture itself never rejects one and no pixel lookup adds to
    // the time.
    int HitTest(int, int) override { return 1; }
    int GetWidth() override { return 32; }
    int GetHeight() override { return 32; }
};

class Picture : public BaseObject {
public:
    explicit Picture(Frame* f) : m_frame(f) {}
    PictureFrameBase* GetPictureFrame() override { return m_frame; }

private:
    // Borrowed: one Frame held by the Scene serves all the pictures, and none of them deletes it.
    Frame* m_frame;
};

// Stands in for the paint module: counts the items and gives the job back.
class CountingPaint : public BaseModule {
public:
    int Initialize() override { return 1; }
    int Release() override { return 1; }
    int Process() override { return 1; }
    int GetModuleId() override { return MID_PAINT; }
    const char* GetModuleName() override { return "PaintModule"; }
    // For a paint job, p1 carries the job's address; other codes are answered with 1 and left
    // alone.
    int HandleMessage(DWORD code, uintptr_t p1, uintptr_t) override {
        if (code != MM_PAINT_JOB) return 1;
        PaintJob* job = reinterpret_cast<PaintJob*>(p1);
        for (PaintItem* it = job->first; it; it = it->next) ++items;
        // Comes after the walk, since the items are reached through the job.
        FreePaintJob(job);
        return MODULE_HANDLED;
    }
    long items = 0;
};

struct Scene {
    CScopedFakeClock clock;
    std::unique_ptr<GameCore> core;
    ObjectModule* om;
    CountingPaint* paint;
    Frame frame;
    std::vector<RECT> dirty;

    Scene() {
        core = std::make_unique<GameCore>();
        om = new ObjectModule();
        core->LoadModule(om, TRUE, FALSE);
        paint = new CountingPaint();
        core->LoadModule(paint, TRUE, TRUE);
        om->SetViewCenter(400, 300);
        om->SetViewSize(800, 600);
        // The fixed seed repeats the same scene on each run, so timings stay comparable.
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> px(0, 799), py(0, 599), size(16, 64), layer(0, 3);
        for (int i = 0; i < 1000; ++i) {
            Picture* p = new Picture(&frame);
            om->AddObject(p, nullptr);
            p->SetSize(size(rng), size(rng));
            p->SetPos(px(rng), py(rng));
            p->SetLayer(static_cast<DWORD>(layer(rng)));
            // Object 370 is turned by 10 degrees; 0, 360 and 720 get angle 0.
            if (i % 10 == 0) p->SetAngle(i % 360);
            if (i % 3 == 0) p->SetInputEnabled(true);
            p->Show();
            p->Refresh();
        }
        // 50 rectangles that share no edges, so none of them merge.
        for (int i = 0; i < 50; ++i) {
            // For i = 13 this gives x = 237 + 6 = 243 and y = 117 + 3 = 120, so the rectangle ends
            // at 268, 139. Offset and width together reach at most 39 of the 79 pixel step, which
            // keeps the columns apart.
            LONG x = (i % 10) * 79 + i % 7, y = (i / 10) * 117 + i % 5;
            dirty.push_back(RECT{x, y, x + 23 + i % 11, y + 19 + i % 13});
        }
        om->Redraw();
    }
};

void BM_Redraw1000Objects50Rects(benchmark::State& state) {
    Scene s;
    // Read after the Scene is built, so setup allocations stay out of the count.
    long before = g_allocs.load();
    for (auto _ : state) {
        for (const RECT& r : s.dirty) s.om->AddDirtyRect(r);
        s.om->Redraw();
    }
    state.counters["allocs_per_redraw"] =
        static_cast<double>(g_allocs.load() - before) / static_cast<double>(state.iterations());
    state.counters["items_per_redraw"] =
        static_cast<double>(s.paint->items) / static_cast<double>(state.iterations());
    state.counters["dirty_rects"] = static_cast<double>(s.dirty.size());
}
BENCHMARK(BM_Redraw1000Objects50Rects);

void BM_HitTest1000Objects(benchmark::State& state) {
    Scene s;
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> px(0, 799), py(0, 599);
    std::vector<POINT> points(256);
    for (POINT& p : points) p = POINT{px(rng), py(rng)};
    size_t i = 0;
    long hits = 0;
    long before = g_allocs.load();
    for (auto _ : state) {
        // The mask wraps the index and needs a power of two: 256 gives 0 again.
        const POINT& p = points[i++ & 255];
        hits += s.om->HitTest(p.x, p.y) != nullptr;
    }
    state.counters["allocs_per_test"] =
        static_cast<double>(g_allocs.load() - before) / static_cast<double>(state.iterations());
    state.counters["hit_ratio"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HitTest1000Objects);

void BM_RebuildForNewViewSize(benchmark::State& state) {
    Scene s;
    int w = 800;
    for (auto _ : state) {
        // Alternates 801 and 800, starting with 801 because the Scene is already at 800, so each
        // call brings a changed size.
        w = w == 800 ? 801 : 800;
        s.om->SetViewSize(w, 600);
        benchmark::DoNotOptimize(s.om->GetDirtyRects().size());
    }
}
BENCHMARK(BM_RebuildForNewViewSize);

}  // namespace

BENCHMARK_MAIN();
