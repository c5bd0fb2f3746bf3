// Play notifications through the notification handler into the table view
// at 1920 x 1080 (the engine's drawing excluded): another seat's discard
// (222170: the thrown tile, the row laid out, the claim offers and buttons;
// goal under 200 us) and another seat's draw (229160: the previous throw to
// its river, the wall tile to the drawn slot, the clock; goal under 150 us).
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/EngineUtil.h"
#include "mjclient/GameCodes.h"
#include "mjclient/GameNotifyHandler.h"
#include "mjclient/MJMainGame.h"
#include "mjclient/MJRowSprites.h"
#include "mjclient/MJTileSprite.h"
#include "net/ByteBuffer.h"
#include "testsupport/MJTableHost.h"
#include "testsupport/MJTableImages.h"
#include "testsupport/TempFolder.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kOwnChair = 2;

class CBenchView : public CMJMainGame {
public:
    using CMJMainGame::m_apHand;
    using CMJMainGame::m_apRiver;
    using CMJMainGame::m_apThrown;
    using CMJMainGame::m_apTilePool;
    using CMJMainGame::m_apWall;
    void StartBackgroundMusic() override {}
    void FreeAll() {
        for (auto& row : m_apHand) std::fill(std::begin(row), std::end(row), nullptr);
        for (auto& river : m_apRiver) std::fill(std::begin(river), std::end(river), nullptr);
        std::fill(std::begin(m_apThrown), std::end(m_apThrown), nullptr);
        std::fill(std::begin(m_apWall), std::end(m_apWall), nullptr);
        for (CMJTileSprite* s : m_apTilePool) s->m_nPlace = TP_FREE;
    }
    CMJTileSprite* Place(int p, int nIndex, int nTile, int nPlace) {
        CMJTileSprite* s = GetFreeTileSprite();
        s->m_nPlace = nPlace;
        s->m_nSeat = p;
        s->m_nIndex = nIndex;
        s->m_nTile = nTile;
        s->m_bShown = 1;
        s->m_bFaceUp = nTile != 200 ? 1 : 0;
        s->m_bInHandRow = nPlace == TP_HAND ? 1 : 0;
        return s;
    }
    // The own 13 tiles and position 0's 13 backs with a drawn tile.
    void DealRows() {
        FreeAll();
        for (int i = 1; i <= 13; ++i) {
            m_apHand[3][i] = Place(3, i, i < 3 ? 9 * i : 36 + i, TP_HAND);
            m_apHand[0][i] = Place(0, i, 200, TP_HAND);
        }
        m_apHand[0][0] = Place(0, 0, 200, TP_HAND);
    }
};

std::vector<BYTE> Words(size_t n) {
    return std::vector<BYTE>(4 * n, 0);
}

void Set(std::vector<BYTE>& b, size_t k, int v) {
    MJ_WriteU32(b.data() + 4 * k, static_cast<DWORD>(v));
}

struct Bench {
    Bench() : host(kOwnChair, kWidth, kHeight) {
        host.LoadTablePictures();
        host.LoadPictures(mjtest::TileImages());
        view = host.AddView(new CBenchView());
        host.app.context.table.assign(4 * 41, 0);
        handler.SetApp(&host.app);
    }
    mjtest::CTableHost host;
    CBenchView* view = nullptr;
    CGameNotifyHandler handler;
};

void BM_DiscardOfAnotherSeat(benchmark::State& state) {
    mjtest::CTempProgramFolder folder;
    ResetProgramFolderForTests();
    {
        Bench b;
        // Chair 3 (position 0) throws tile 0; the own chair may peng and pass.
        std::vector<BYTE> body = Words(22);
        Set(body, 1, 3);
        Set(body, 21, 0);
        Set(body, 6 + kOwnChair, CLAIM_PENG | CLAIM_PASS);
        int n = 0;
        for (auto _ : state) {
            state.PauseTiming();
            b.view->DealRows();
            state.ResumeTiming();
            b.handler.DispatchNotify(GN_DISCARD, body.data(), static_cast<DWORD>(body.size()));
            if ((++n & 15) == 0) {
                state.PauseTiming();
                b.host.Tick();
                state.ResumeTiming();
            }
        }
    }
    ResetProgramFolderForTests();
}
BENCHMARK(BM_DiscardOfAnotherSeat)->Unit(benchmark::kMicrosecond);

void BM_DrawOfAnotherSeat(benchmark::State& state) {
    mjtest::CTempProgramFolder folder;
    ResetProgramFolderForTests();
    {
        Bench b;
        // Chair 3 (position 0) draws wall place 60 after position 1's throw.
        std::vector<BYTE> body = Words(3);
        Set(body, 0, 3);
        Set(body, 1, 200);
        Set(body, 2, 60);
        int n = 0;
        for (auto _ : state) {
            state.PauseTiming();
            b.view->DealRows();
            b.view->m_apHand[0][0] = nullptr;
            b.view->m_apThrown[1] = b.view->Place(1, 0, 17, TP_THROWN);
            b.view->m_apWall[60] = b.view->Place(0, 60, 200, TP_WALL);
            state.ResumeTiming();
            b.handler.DispatchNotify(GN_DRAW, body.data(), static_cast<DWORD>(body.size()));
            if ((++n & 15) == 0) {
                state.PauseTiming();
                b.host.Tick();
                state.ResumeTiming();
            }
        }
    }
    ResetProgramFolderForTests();
}
BENCHMARK(BM_DrawOfAnotherSeat)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
