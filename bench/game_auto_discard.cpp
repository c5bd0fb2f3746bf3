// This game's auto-play choice on a 14-tile own hand with four full rivers
// and laid sets on every seat (goal under 20 us, no allocation), beside the
// generic choice: the first standing tile that is not wild.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/EngineUtil.h"
#include "game/MyGameData.h"
#include "game/MyMainGame.h"
#include "mjclient/MJTileSprite.h"
#include "testsupport/AllocCounter.h"
#include "testsupport/MJTableHost.h"
#include "testsupport/MJTableImages.h"
#include "testsupport/TempFolder.h"

namespace {

class CBenchView : public CMyMainGame {
public:
    using CMJMainGame::m_apHand;
    using CMJMainGame::m_apRiver;
    IGameContext* GetGameContext() override { return &data; }
    void ClearSeatRows() override {}
    void BuildAndShowWall() override {}
    void StartBackgroundMusic() override {}
    CMyGameData data;
};

// A mixed hand: runs, pairs, a triplet, honours and one wild tile (kind 15).
constexpr int kHand[14] = {40, 0, 1, 2, 13, 22, 50, 51, 76, 77, 85, 108, 115, 122};

struct Table {
    Table() : host(2, 1366, 768) {
        host.LoadTablePictures();
        host.LoadPictures(mjtest::VariantViewImages());
        view = host.AddView(new CBenchView());
        BYTE state[MyTableState::SIZE] = {};
        // The wild indicator (word 34) and no second wild tile.
        state[34 * 4] = 40;
        for (int b = 0; b < 4; ++b) state[35 * 4 + b] = 0xff;
        view->data.SetTableState(state, sizeof(state));
        auto make = [this](int nTile, int bStanding) {
            sprites.push_back(std::make_unique<CMJTileSprite>());
            CMJTileSprite* s = sprites.back().get();
            s->m_nTile = nTile;
            s->m_bShown = 1;
            s->m_bFaceUp = 1;
            s->m_bInHandRow = bStanding;
            return s;
        };
        for (int p = 0; p < 4; ++p) {
            for (int i = 0; i < MJ_RIVER_PLACES; ++i) view->m_apRiver[p][i] = make((p * 37 + i * 5) % 136, 0);
            // One laid set of three at the end of every row.
            for (int i = 15; i < 18; ++i) view->m_apHand[p][i] = make(93 + p * 3 + (i - 15) * 9 % 27, 0);
        }
        for (int i = 0; i < 14; ++i) view->m_apHand[3][i] = make(kHand[i], 1);
    }
    ~Table() {
        // The sprites are the benchmark's, not the engine's.
        for (auto& row : view->m_apHand)
            for (CMJTileSprite*& s : row) s = nullptr;
        for (auto& river : view->m_apRiver)
            for (CMJTileSprite*& s : river) s = nullptr;
    }
    mjtest::CTableHost host;
    CBenchView* view = nullptr;
    std::vector<std::unique_ptr<CMJTileSprite>> sprites;
};

void BM_WeightedChoice(benchmark::State& state) {
    mjtest::CTempProgramFolder folder;
    ResetProgramFolderForTests();
    {
        Table t;
        t.view->LoadViewSettings();
        const long before = g_allocs.load();
        for (auto _ : state) benchmark::DoNotOptimize(t.view->ChooseAutoDiscard());
        state.counters["allocs"] = static_cast<double>(g_allocs.load() - before);
    }
    ResetProgramFolderForTests();
}
BENCHMARK(BM_WeightedChoice);

void BM_FirstNotWild(benchmark::State& state) {
    mjtest::CTempProgramFolder folder;
    ResetProgramFolderForTests();
    {
        Table t;
        const long before = g_allocs.load();
        for (auto _ : state) {
            const int nLast = t.view->LastStandingIndex(3);
            int nPlace = nLast;
            for (int i = 0; i < nLast; ++i) {
                const CMJTileSprite* p = t.view->m_apHand[3][i];
                if (p != nullptr && !t.view->IsWildTile(p->m_nTile)) {
                    nPlace = i;
                    break;
                }
            }
            benchmark::DoNotOptimize(nPlace);
        }
        state.counters["allocs"] = static_cast<double>(g_allocs.load() - before);
    }
    ResetProgramFolderForTests();
}
BENCHMARK(BM_FirstNotWild);

}  // namespace

BENCHMARK_MAIN();
