// The table view's rows at 1920 x 1080: the own row of 18 tiles (14
// standing, a laid set) laid out again (RedrawHand(3): every sprite updated
// and the clicks bound; goal under 0.3 ms), and the table rebuilt from one
// table state (the rows given sprites, the own tiles, the sets of every
// seat, the rivers; goal under 2 ms).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "engine/core/EngineUtil.h"
#include "mjclient/MJMainGame.h"
#include "mjclient/MJRowSprites.h"
#include "mjclient/MJTileSprite.h"
#include "testsupport/MJTableHost.h"
#include "testsupport/MJTableImages.h"
#include "testsupport/TempFolder.h"

namespace {

// Times two pieces of the table view's work: laying out the own row again, and restoring rows,
// sets and rivers from a hand-made table state. Both run on a table host with a view whose wall,
// row clearing and music overrides are empty. The row benchmark places its sprites once and
// redraws them on every pass, while the rebuild frees all sprites untimed before each pass and
// then restores them. Both let the host tick, untimed, after every 16th pass.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

class CBenchView : public CMJMainGame {
public:
    using CMJMainGame::m_apHand;
    using CMJMainGame::m_apRiver;
    using CMJMainGame::m_apTilePool;
    using CMJMainGame::m_apWall;
    void ClearSeatRows() override {}
    void BuildAndShowWall() override {}
    void StartBackgroundMusic() override {}
    // Every sprite of the pool free again, the rows and rivers empty.
    void FreeAll() {
        // The slots are emptied as well as the sprites freed, since a slot left set would still
        // point at a sprite that can be handed out again.
        for (auto& row : m_apHand) std::fill(std::begin(row), std::end(row), nullptr);
        for (auto& river : m_apRiver) std::fill(std::begin(river), std::end(river), nullptr);
        std::fill(std::begin(m_apWall), std::end(m_apWall), nullptr);
        for (CMJTileSprite* s : m_apTilePool) s->m_nPlace = TP_FREE;
    }
};

// k counts 4-byte words, not bytes, and the vector must already be long enough to hold word k.
void PutWord(std::vector<BYTE>& v, int k, int n) {
    const int32_t x = n;
    std::memcpy(v.data() + 4 * k, &x, 4);
}

// Two pengs for every chair, 20 discards each, the own 13 tiles.
void FillState(mjtest::CHostContext& ctx) {
    // One list is 172 words: 4 chairs x 6 sets x 7 words = 168, then a set count for each chair.
    // The discards start after five such lists, at word 860.
    constexpr int kList = 172;
    constexpr int kDiscards = 5 * kList;
    ctx.table.assign(4 * 41, 0);
    ctx.melds.assign(4 * (kDiscards + 2 * 148), 0);
    for (int c = 0; c < 4; ++c) {
        for (int m = 0; m < 2; ++m) {
            // Chair 1's second set starts at word (6 + 1) * 7 = 49 and holds tiles 12, 13 and 14,
            // with -1 in the fourth place and chair 2 in the fifth.
            const int r = (c * 6 + m) * 7;
            const int t = 4 * (c * 2 + m);
            const int w[7] = {t, t + 1, t + 2, -1, (c + 1) % 4, 0, 0};
            for (int k = 0; k < 7; ++k) PutWord(ctx.melds, r + k, w[k]);
        }
        PutWord(ctx.melds, 168 + c, 2);
        // Each chair has 36 words for discards, and the four counts follow at 144. Chair 3's last
        // discard is word 860 + 108 + 19 = 987, before the counts at 1004.
        for (int i = 0; i < 20; ++i) PutWord(ctx.melds, kDiscards + 36 * c + i, 60 + i);
        PutWord(ctx.melds, kDiscards + 144 + c, 20);
    }
    ctx.seatTiles[2] = 13;
    ctx.myHand = {80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92};
}

void BM_RowLayoutOwn18(benchmark::State& state) {
    mjtest::CTempProgramFolder folder;
    ResetProgramFolderForTests();
    {
        // The host lives in an inner block so that it is gone before the program folder is reset,
        // while the temporary folder still exists.
        mjtest::CTableHost host(2, kWidth, kHeight);
        host.LoadTablePictures();
        host.LoadPictures(mjtest::TileImages());
        auto* pView = host.AddView(new CBenchView());
        pView->FreeAll();
        for (int i = 0; i < 18; ++i) {
            CMJTileSprite* s = pView->GetFreeTileSprite();
            s->m_nPlace = TP_HAND;
            s->m_nSeat = 3;
            // The laid set's indices run backwards: slots 14, 15, 16 and 17 get 3, 2, 1 and 0.
            s->m_nIndex = i < 14 ? i : 17 - i;
            s->m_nCount = 14;
            s->m_nTile = 4 * i;
            s->m_bShown = 1;
            s->m_bFaceUp = 1;
            s->m_bInHandRow = i < 14 ? 1 : 0;
            s->m_nMeld = i < 14 ? 0 : kMeldPeng;
            pView->m_apHand[3][i] = s;
        }
        int n = 0;
        for (auto _ : state) {
            pView->RedrawHand(3);
            if ((++n & 15) == 0) {
                state.PauseTiming();
                host.Tick();
                state.ResumeTiming();
            }
        }
    }
    ResetProgramFolderForTests();
}
BENCHMARK(BM_RowLayoutOwn18)->Unit(benchmark::kMicrosecond);

void BM_TableRebuildFromState(benchmark::State& state) {
    mjtest::CTempProgramFolder folder;
    ResetProgramFolderForTests();
    {
        mjtest::CTableHost host(2, kWidth, kHeight);
        host.LoadTablePictures();
        host.LoadPictures(mjtest::TileImages());
        auto* pView = host.AddView(new CBenchView());
        FillState(host.app.context);
        int n = 0;
        for (auto _ : state) {
            state.PauseTiming();
            // Without this, later passes would start from rows already filled and the pool's
            // sprites would stay taken.
            pView->FreeAll();
            state.ResumeTiming();
            pView->AllocateHandSprites();
            pView->RestoreHands();
            pView->RestoreMelds();
            pView->RestoreRivers();
            if ((++n & 15) == 0) {
                state.PauseTiming();
                host.Tick();
                state.ResumeTiming();
            }
        }
    }
    ResetProgramFolderForTests();
}
BENCHMARK(BM_TableRebuildFromState)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
