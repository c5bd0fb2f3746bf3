// The gang offer after an own draw (UpdateGangButton): the four lists of a
// full own row, this game's gang finder with the riff reference tile, and
// the candidates looked up in the row. Two hands: one that can add the
// third tile onto a peng holding a wild tile, one without any gang (the
// finder scans every kind). Goal under 50 us.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/core/EngineUtil.h"
#include "game/MyMainGame.h"
#include "mjclient/MJRowSprites.h"
#include "mjclient/MJTileSprite.h"
#include "testsupport/MJTableHost.h"
#include "testsupport/MJTableImages.h"
#include "testsupport/TempFolder.h"

namespace {

class CBenchView : public CMyMainGame {
public:
    using CMJMainGame::m_aClaimOffers;
    using CMJMainGame::m_apHand;
    using CMJMainGame::m_apTilePool;
    using CMJMainGame::m_apWall;
};

void Put(mjtest::CTableHost& host, int k, int v) {
    const auto u = static_cast<uint32_t>(v);
    for (int b = 0; b < 4; ++b)
        host.app.context.table[static_cast<size_t>(4 * k + b)] = static_cast<BYTE>(u >> (8 * b));
}

// standing: the drawn tile and the standing ones from place 0; peng: a peng
// laid at the first set block.
void RunGangButton(benchmark::State& state, const std::vector<int>& standing, const std::vector<int>& peng,
                   bool bOffered) {
    mjtest::CTempProgramFolder folder;
    ResetProgramFolderForTests();
    {
        mjtest::CTableHost host(2, 1024, 768);
        host.LoadTablePictures();
        host.LoadPictures(mjtest::VariantViewImages());
        host.LoadPictures(mjtest::TileImages());
        CBenchView* pView = host.AddView(new CBenchView());
        host.app.context.table.assign(4 * 41, 0);
        Put(host, 34, 40);  // wild tiles: kind 15
        Put(host, 35, -1);
        Put(host, 36, 5);  // the riff reference tile: kind 6
        RECT rc{0, 0, 1024, 768};
        pView->SetSceneRect(&rc);
        for (CMJTileSprite*& w : pView->m_apWall) w = nullptr;
        for (CMJTileSprite* s : pView->m_apTilePool)
            if (s != nullptr) s->m_nPlace = TP_FREE;
        auto place = [&](int nPlace, int nTile, int nMeld) {
            CMJTileSprite* s = pView->GetFreeTileSprite();
            s->m_nPlace = TP_HAND;
            s->m_bShown = 1;
            s->m_bInHandRow = nMeld == 0 ? 1 : 0;
            s->m_nMeld = nMeld;
            s->m_bFaceUp = 1;
            s->m_nSeat = 3;
            s->m_nIndex = nPlace;
            s->m_nTile = nTile;
            pView->m_apHand[3][nPlace] = s;
        };
        for (size_t i = 0; i < standing.size(); ++i) place(static_cast<int>(i), standing[i], 0);
        for (size_t i = 0; i < peng.size(); ++i) place(17 - static_cast<int>(i), peng[i], kMeldPeng);
        // Most of the wall still stands.
        for (int w = 0; w < 60; ++w) {
            CMJTileSprite* s = pView->GetFreeTileSprite();
            s->m_nPlace = TP_WALL;
            pView->m_apWall[w] = s;
        }
        pView->UpdateGangButton();
        if ((pView->m_aClaimOffers[2][35] != 0) != bOffered) {
            state.SkipWithError("the hand does not give the offer it is meant to");
            return;
        }
        for (auto _ : state) {
            pView->UpdateGangButton();
            benchmark::DoNotOptimize(pView->m_aClaimOffers[2][35]);
        }
    }
    ResetProgramFolderForTests();
}

void BM_GameGangButtonOntoWildPeng(benchmark::State& state) {
    // Eleven standing tiles with the third of kind 2 (19), a peng of two kind-2
    // tiles and a wild tile.
    RunGangButton(state, {60, 19, 2, 11, 20, 3, 12, 21, 80, 90, 100}, {1, 10, 49}, true);
}
BENCHMARK(BM_GameGangButtonOntoWildPeng)->Unit(benchmark::kMicrosecond);

void BM_GameGangButtonNoGang(benchmark::State& state) {
    // Fourteen standing tiles without a gang.
    RunGangButton(state, {60, 19, 2, 11, 20, 3, 12, 21, 80, 90, 100, 4, 13, 22}, {}, false);
}
BENCHMARK(BM_GameGangButtonNoGang)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
