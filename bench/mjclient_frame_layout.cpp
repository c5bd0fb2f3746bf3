// The mahjong frame's layout at 1920 x 1080 under SDL's offscreen driver,
// with pictures of the skin's sizes: the felt tiled, the halo, the corners 13
// inside the table, the title bar with its buttons, the borders and the
// splitter (goal: under 4 ms). Beside it, pixman compositing the same felt,
// halo and corners. Heap allocations per layout are counted too.
#include "bench/FrameLayoutBench.h"
#include "mjclient/MJGameFrame.h"

namespace {

void BM_MJFrameLayout(benchmark::State& state) {
    framebench::FrameLayout<CMJGameFrame>(state);
}
BENCHMARK(BM_MJFrameLayout)->Unit(benchmark::kMillisecond);

// The table as the mahjong layout gives it at this size: 1..1629 x 25..1076.
void BM_PixmanSameBackground(benchmark::State& state) {
    using framebench::kH;
    using framebench::kW;
    framebench::PixmanSameBackground(state, {1, 25, kW - 282 - 1 - 8, kH - 4, 13});
}
BENCHMARK(BM_PixmanSameBackground)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
