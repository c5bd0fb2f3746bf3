// This game's range sort of a 14-tile own row (keys with the wild, riff and
// ordinary groups; goal under 2 us, no allocation), beside a bare
// std::stable_sort of 14 keys already worked out: what the key work costs.
// Both restore the dealt order inside the timed loop (14 stores).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <utility>

#include "engine/core/EngineUtil.h"
#include "game/MyGameData.h"
#include "game/MyMainGame.h"
#include "mjclient/MJTileSprite.h"
#include "rules/MJTiles.h"
#include "testsupport/AllocCounter.h"
#include "testsupport/MJTableHost.h"
#include "testsupport/MJTableImages.h"
#include "testsupport/TempFolder.h"

namespace {

// The wild tiles are kind 1, the riff tile kind 15.
class CBenchData : public CMyGameData {
public:
    int GetWildTile1() override { return 0; }
    int GetWildTile2() override { return -1; }
};

// The generic view's tile questions as it answers them.
class CBenchView : public CMyMainGame {
public:
    using CMJMainGame::m_apHand;
    using CMJMainGame::m_apTilePool;
    using CMyMainGame::m_nRiffTile;
    IGameContext* GetGameContext() override { return &data; }
    void ClearSeatRows() override {}
    void BuildAndShowWall() override {}
    void StartBackgroundMusic() override {}
    int TileSuit(int nTile) override { return MJ_TileSuit(nTile, 3); }
    int TileValue(int nTile) override { return MJ_TileValue(nTile, 3); }
    BOOL IsWildTile(int nTile) override { return MJ_IsWildTile(nTile, 0, -1, 3) != 0; }
    CBenchData data;
};

constexpr int kDealt[14] = {9, 112, 3, 49, 80, 18, 108, 4, 37, 12, 120, 60, 71, 100};

void BM_SortTileRange14(benchmark::State& state) {
    mjtest::CTempProgramFolder folder;
    ResetProgramFolderForTests();
    {
        mjtest::CTableHost host(2, 1366, 768);
        host.LoadTablePictures();
        host.LoadPictures(mjtest::TileImages());
        auto* pView = host.AddView(new CBenchView());
        pView->m_nRiffTile = 40;
        CMJTileSprite** ppRow = pView->m_apHand[3];
        for (int i = 0; i < 14; ++i) ppRow[i] = pView->m_apTilePool[i];
        const long before = g_allocs.load();
        for (auto _ : state) {
            for (int i = 0; i < 14; ++i) ppRow[i]->m_nTile = kDealt[i];
            pView->SortTiles(ppRow, 0, 13);
            benchmark::DoNotOptimize(ppRow[0]->m_nTile);
        }
        state.counters["allocs"] = static_cast<double>(g_allocs.load() - before);
    }
    ResetProgramFolderForTests();
}
BENCHMARK(BM_SortTileRange14);

void BM_StableSortOf14Keys(benchmark::State& state) {
    // Keys as the range sort works them out for the same row.
    const std::array<std::pair<int, int>, 14> keyed = {{{-10, 9},
                                                        {-1, 112},
                                                        {4, 3},
                                                        {-2, 49},
                                                        {29, 80},
                                                        {-11, 18},
                                                        {31, 108},
                                                        {5, 4},
                                                        {12, 37},
                                                        {4, 12},
                                                        {36, 120},
                                                        {17, 60},
                                                        {19, 71},
                                                        {21, 100}}};
    for (auto _ : state) {
        auto work = keyed;
        std::stable_sort(work.begin(), work.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        benchmark::DoNotOptimize(work[0].second);
    }
}
BENCHMARK(BM_StableSortOf14Keys);

}  // namespace

BENCHMARK_MAIN();
