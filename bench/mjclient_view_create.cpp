// Building the table view (OnCreate: 168 tile sprites, boards, dice, clock,
// fourteen buttons, two panels and two sliders) in the headless table host
// with the table's pictures (goal: under 20 ms). Beside it, pixman making an
// image of each picture-sized canvas the view makes and compositing the
// picture into it: the raster part of the same work done by a library built
// for it. Heap allocations per build are counted too.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <vector>

#include "engine/core/EngineUtil.h"
#include "mjclient/MJMainGame.h"
#include "testsupport/AllocCounter.h"
#include "testsupport/MJTableHost.h"
#include "testsupport/TempFolder.h"

namespace {

void BM_ViewOnCreate(benchmark::State& state) {
    mjtest::CTempProgramFolder folder;
    ResetProgramFolderForTests();
    long allocs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto* pHost = new mjtest::CTableHost();
        pHost->LoadTablePictures();
        auto* pView = new CMJMainGame();
        const long before = g_allocs.load();
        state.ResumeTiming();
        pHost->AddView(pView);
        state.PauseTiming();
        allocs += g_allocs.load() - before;
        delete pHost;
        state.ResumeTiming();
    }
    state.counters["allocs_per_build"] =
        static_cast<double>(allocs) / static_cast<double>(state.iterations());
    ResetProgramFolderForTests();
}
BENCHMARK(BM_ViewOnCreate)->Unit(benchmark::kMillisecond);

// The canvases of one build: the 168 sprites' faces are made later, so the
// raster work here is the pictures the view draws or shows.
void BM_PixmanSameCanvases(benchmark::State& state) {
    const std::vector<mjtest::FixtureImage> images = mjtest::TableViewImages();
    struct Src {
        int w, h;
        std::vector<uint32_t> px;
        pixman_image_t* img;
    };
    std::vector<Src> sources;
    for (const char* pszName :
         {"clock_hand_big", "digit_Clock_big", "btn_StartGame", "btn_AskCardView", "btn_Guo_big",
          "btn_Hu_big",     "btn_Gang_big",    "btn_Peng_big",  "btn_Chi_big",     "btn_AutoPlay",
          "btn_Volume",     "btn_VolumeOn",    "btn_VolumeOn",  "btn_Sort",        "btn_HideSkill",
          "btn_ShowSkill",  "bit_skillbk",     "bit_volumebk",  "slider_bk",       "slider_bar",
          "slider_fill",    "slider_bk",       "slider_bar",    "slider_fill",     "bit_slogan",
          "bit_SortHand",   "dice1_00",        "dice1_00",      "dice1_00",        "dice1_00"}) {
        const mjtest::FixtureImage* f = mjtest::FindFixture(images, pszName);
        Src s{f->nWidth, f->nHeight,
              std::vector<uint32_t>(static_cast<size_t>(f->nWidth * f->nHeight), 0xFF336699u), nullptr};
        sources.push_back(std::move(s));
    }
    for (Src& s : sources) s.img = pixman_image_create_bits(PIXMAN_a8r8g8b8, s.w, s.h, s.px.data(), s.w * 4);
    for (auto _ : state) {
        for (Src& s : sources) {
            pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, s.w, s.h, nullptr, 0);
            pixman_image_composite32(PIXMAN_OP_OVER, s.img, nullptr, dst, 0, 0, 0, 0, 0, 0, s.w, s.h);
            benchmark::DoNotOptimize(pixman_image_get_data(dst));
            pixman_image_unref(dst);
        }
    }
    for (Src& s : sources) pixman_image_unref(s.img);
}
BENCHMARK(BM_PixmanSameCanvases)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
