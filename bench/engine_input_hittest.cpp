// The pointer over a scene of 500 input objects of four layers, some rotated:
// the input module's mouse-move handling (hit test and hover), the object
// module's hit test alone, and pixman's region test of the same rectangles
// at the same points. pixman answers only whether any rectangle holds the
// point; the engine also finds the topmost object by layer and depth and
// tests rotation, so the ratio bounds the engine's cost from below. Counts
// heap allocations inside the timed loops.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <memory>
#include <random>
#include <vector>

#include "engine/core/GameCore.h"
#include "engine/core/InputModule.h"
#include "engine/core/ObjectModule.h"
#include "platform/base/Clock.h"
#include "testsupport/AllocCounter.h"

namespace {

constexpr int kObjects = 500;
constexpr size_t kPoints = 256;

struct Scene {
    CScopedFakeClock clock;
    std::unique_ptr<GameCore> core;
    ObjectModule* om;
    InputModule* input;
    std::vector<RECT> rects;
    std::vector<POINT> points;

    Scene() {
        core = std::make_unique<GameCore>();
        om = new ObjectModule();
        core->LoadModule(om, TRUE, FALSE);
        input = new InputModule();
        core->LoadModule(input, TRUE, TRUE);
        om->SetViewCenter(960, 540);
        om->SetViewSize(1920, 1080);
        std::mt19937 rng(5);
        std::uniform_int_distribution<int> px(0, 1919), py(0, 1079), size(16, 96), layer(0, 3);
        for (int i = 0; i < kObjects; ++i) {
            BaseObject* o = new BaseObject();
            om->AddObject(o, nullptr);
            const int w = size(rng), h = size(rng), x = px(rng), y = py(rng);
            o->SetSize(w, h);
            o->SetPos(x, y);
            o->SetLayer(static_cast<DWORD>(layer(rng)));
            if (i % 10 == 0) o->SetAngle(i % 360);
            o->SetInputEnabled(true);  // no bindings: the events cost nothing to deliver
            o->Show();
            o->Refresh();
            rects.push_back(RECT{x - w / 2, y - h / 2, x - w / 2 + w, y - h / 2 + h});
        }
        for (size_t i = 0; i < kPoints; ++i) points.push_back(POINT{px(rng), py(rng)});
        om->Redraw();
    }
};

void BM_PointerMoveOver500Objects(benchmark::State& state) {
    Scene s;
    size_t i = 0;
    const long before = g_allocs.load();
    for (auto _ : state) {
        const POINT& p = s.points[i++ % kPoints];
        s.input->OnMouseMove(p.x, p.y, 0);
    }
    state.counters["allocs_per_move"] =
        static_cast<double>(g_allocs.load() - before) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_PointerMoveOver500Objects);

void BM_HitTest500Objects(benchmark::State& state) {
    Scene s;
    size_t i = 0;
    long hits = 0;
    for (auto _ : state) {
        const POINT& p = s.points[i++ % kPoints];
        hits += s.om->HitTest(p.x, p.y) != nullptr;
    }
    state.counters["hit_ratio"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_HitTest500Objects);

void BM_PixmanRegionContains500Rects(benchmark::State& state) {
    Scene s;
    std::vector<pixman_box32_t> boxes;
    for (const RECT& r : s.rects) boxes.push_back(pixman_box32_t{r.left, r.top, r.right, r.bottom});
    // The union of the rectangles (pixman's own form: banded, sorted).
    pixman_region32_t region;
    pixman_region32_init(&region);
    for (const pixman_box32_t& b : boxes) {
        pixman_region32_t one;
        pixman_region32_init_rect(&one, b.x1, b.y1, static_cast<unsigned>(b.x2 - b.x1),
                                  static_cast<unsigned>(b.y2 - b.y1));
        pixman_region32_union(&region, &region, &one);
        pixman_region32_fini(&one);
    }
    size_t i = 0;
    long hits = 0;
    for (auto _ : state) {
        const POINT& p = s.points[i++ % kPoints];
        hits += pixman_region32_contains_point(&region, p.x, p.y, nullptr) != 0;
    }
    pixman_region32_fini(&region);
    state.counters["hit_ratio"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_PixmanRegionContains500Rects);

}  // namespace

BENCHMARK_MAIN();
