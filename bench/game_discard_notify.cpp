// Another seat's discard through this game's view (OnDiscardNotify): the
// throw, the turn moved on and the four claim tests (peng, the peng with a
// wild tile, gang and chi) on a 13-tile own hand, with the six buttons set
// from the own bits. Goal under 300 us.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/core/EngineUtil.h"
#include "game/MyMainGame.h"
#include "mjclient/GameCodes.h"
#include "mjclient/MJTileSprite.h"
#include "net/ByteBuffer.h"
#include "rules/MJTiles.h"
#include "testsupport/MJTableHost.h"
#include "testsupport/MJTableImages.h"
#include "testsupport/TempFolder.h"

namespace {

class CBenchView : public CMyMainGame {
public:
    using CMJMainGame::m_apHand;
    using CMJMainGame::m_apThrown;
    using CMJMainGame::m_apTilePool;
    using CMJMainGame::m_apWall;
};

void Put(mjtest::CTableHost& host, int k, int v) {
    const auto u = static_cast<uint32_t>(v);
    for (int b = 0; b < 4; ++b)
        host.app.context.table[static_cast<size_t>(4 * k + b)] = static_cast<BYTE>(u >> (8 * b));
}

void BM_GameDiscardNotify(benchmark::State& state) {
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
        Put(host, 39, 12);
        RECT rc{0, 0, 1024, 768};
        pView->SetSceneRect(&rc);
        for (CMJTileSprite*& w : pView->m_apWall) w = nullptr;
        for (CMJTileSprite* s : pView->m_apTilePool)
            if (s != nullptr) s->m_nPlace = TP_FREE;
        auto stand = [&](int p, int nPlace, int nTile) {
            CMJTileSprite* s = pView->GetFreeTileSprite();
            s->m_nPlace = TP_HAND;
            s->m_bShown = 1;
            s->m_bInHandRow = 1;
            s->m_bFaceUp = 1;
            s->m_nSeat = p;
            s->m_nIndex = nPlace;
            s->m_nTile = nTile;
            pView->m_apHand[p][nPlace] = s;
            return s;
        };
        // The own hand holds a peng, a gang, a wild peng and chi pairs for tile 23.
        const int anOwn[13] = {5, 14, 32, 40, 6, 7, 3, 50, 60, 80, 90, 110, 120};
        for (int i = 0; i < 13; ++i) stand(3, i + 1, anOwn[i]);
        // Chair 3 (position 0, the seat before the own one) discards its drawn tile.
        CMJTileSprite* pDrawn = stand(0, 0, 200);
        for (int i = 1; i <= 13; ++i) stand(0, i, 200);
        std::vector<BYTE> body(88, 0);
        MJ_WriteU32(body.data() + 4, 3);
        MJ_WriteU32(body.data() + 4 * 8,
                    CLAIM_PENG | CLAIM_GANG | CLAIM_CHI | CLAIM_PASS | MJ_CLAIM_PENG_WILD);
        MJ_WriteU32(body.data() + 4 * 21, 23);
        int n = 0;
        for (auto _ : state) {
            pDrawn->m_nPlace = TP_HAND;
            pDrawn->m_bInHandRow = 1;
            pView->m_apHand[0][0] = pDrawn;
            pView->OnDiscardNotify(body.data(), static_cast<DWORD>(body.size()));
            benchmark::DoNotOptimize(pView->m_apThrown[0]);
            if ((++n & 63) == 0) {
                // The posted steps and the recorded sounds, untimed.
                state.PauseTiming();
                host.Tick();
                host.music->calls.clear();
                state.ResumeTiming();
            }
        }
    }
    ResetProgramFolderForTests();
}
BENCHMARK(BM_GameDiscardNotify)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
