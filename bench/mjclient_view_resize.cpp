// The table view laid out again at 1920 x 1080 (OnResize with every fixed
// object; goal under 1 ms; the tile sprites are not moved here). Beside it,
// pixman uniting the old and new rectangles of the same objects into the
// dirty region a move causes: the bookkeeping a library built for
// rectangles does for the same objects.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <vector>

#include "engine/core/EngineUtil.h"
#include "mjclient/MJMainGame.h"
#include "testsupport/MJTableHost.h"
#include "testsupport/TempFolder.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

void BM_ViewOnResize(benchmark::State& state) {
    mjtest::CTempProgramFolder folder;
    ResetProgramFolderForTests();
    {
        mjtest::CTableHost host(2, kWidth, kHeight);
        host.LoadTablePictures();
        CMJMainGame* pView = host.AddView(new CMJMainGame());
        const RECT rects[2] = {{0, 0, kWidth, kHeight}, {0, 0, kWidth - 250, kHeight}};
        int n = 0;
        for (auto _ : state) {
            pView->SetSceneRect(&rects[n & 1]);
            if ((++n & 63) == 0) {
                // The posted refreshes are taken by the engine's step, untimed.
                state.PauseTiming();
                host.Tick();
                state.ResumeTiming();
            }
        }
    }
    ResetProgramFolderForTests();
}
BENCHMARK(BM_ViewOnResize)->Unit(benchmark::kMicrosecond);

// The objects OnResize places (start, slogan, view hand, four dice, tool
// panel and five buttons, volume panel and two switches), moved between the
// same two layouts.
void BM_PixmanDirtyRegion(benchmark::State& state) {
    struct Box {
        int w, h;
    };
    const Box boxes[] = {{110, 40}, {300, 40}, {80, 30}, {40, 40}, {40, 40}, {40, 40},   {40, 40}, {190, 50},
                         {40, 40},  {40, 40},  {40, 40}, {20, 40}, {20, 40}, {220, 290}, {40, 30}, {40, 30}};
    int n = 0;
    for (auto _ : state) {
        const int dx = (n++ & 1) ? 125 : 0;
        pixman_region32_t region;
        pixman_region32_init(&region);
        int i = 0;
        for (const Box& b : boxes) {
            const int x = 40 * i + dx;
            const int y = 20 * i;
            pixman_region32_union_rect(&region, &region, x, y, static_cast<unsigned>(b.w),
                                       static_cast<unsigned>(b.h));
            pixman_region32_union_rect(&region, &region, x + 125, y, static_cast<unsigned>(b.w),
                                       static_cast<unsigned>(b.h));
            ++i;
        }
        benchmark::DoNotOptimize(pixman_region32_n_rects(&region));
        pixman_region32_fini(&region);
    }
}
BENCHMARK(BM_PixmanDirtyRegion)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
