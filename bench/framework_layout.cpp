// The game frame's layout at 1920 x 1080 under SDL's offscreen driver, with
// pictures of the skin's sizes: the felt tiled over the window, the halo
// stretched over the table, four corners, the title bar (tiles, patterns,
// six buttons, title), three strips and the splitter (goal: under 4 ms).
// Beside it, pixman compositing the same felt, halo and corners. Heap
// allocations per layout are counted too.
#include "bench/FrameLayoutBench.h"

namespace {

void BM_FrameLayout(benchmark::State& state) {
    framebench::FrameLayout<CGameFrame>(state);
}
BENCHMARK(BM_FrameLayout)->Unit(benchmark::kMillisecond);

// The table as the layout gives it at this size: 4..1626 x 25..1076.
void BM_PixmanSameBackground(benchmark::State& state) {
    using framebench::kH;
    using framebench::kW;
    framebench::PixmanSameBackground(state, {4, 25, kW - 282 - 4 - 8, kH - 4, 0});
}
BENCHMARK(BM_PixmanSameBackground)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
