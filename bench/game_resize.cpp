// This game's table view laid out again at 1920 x 1080 with the 136 tiles of
// the wall laid (OnResize: the generic layout, the panels, the dice, every
// laid sprite and board placed again; goal under 4 ms). Beside it the generic
// view's layout at the same size, which does not move the sprites: what the
// sprites' own layout costs.
#include <benchmark/benchmark.h>

#include "engine/core/EngineUtil.h"
#include "game/MyMainGame.h"
#include "testsupport/MJTableHost.h"
#include "testsupport/MJTableImages.h"
#include "testsupport/TempFolder.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

template <class TView>
void RunResize(benchmark::State& state) {
    mjtest::CTempProgramFolder folder;
    ResetProgramFolderForTests();
    {
        mjtest::CTableHost host(2, kWidth, kHeight);
        host.LoadTablePictures();
        host.LoadPictures(mjtest::VariantViewImages());
        host.LoadPictures(mjtest::TileImages());
        // Made with no hand running: the wall is built and shown.
        TView* pView = host.AddView(new TView());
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

void BM_GameOnResize(benchmark::State& state) {
    RunResize<CMyMainGame>(state);
}
BENCHMARK(BM_GameOnResize)->Unit(benchmark::kMicrosecond);

void BM_GenericOnResize(benchmark::State& state) {
    RunResize<CMJMainGame>(state);
}
BENCHMARK(BM_GenericOnResize)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
