// The table view rebuilt from one table state at 1920 x 1080 (the engine's
// drawing excluded): the table cleared, laid again from the state the rules
// library made for a hand just dealt (wall, 53 hand tiles, the banker's
// drawn tile: 136 sprites placed) and the view laid out for the screen
// (ClearRound + RebuildTable + OnResize; goal under 8 ms); and the clear
// alone (ClearRound; goal under 1 ms).
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/EngineUtil.h"
#include "mjclient/MJMainGame.h"
#include "mjclient/MJTileSprite.h"
#include "net/ByteBuffer.h"
#include "rules/MyGameTable.h"
#include "testsupport/MJTableHost.h"
#include "testsupport/MJTableImages.h"
#include "testsupport/TableRecordBuilder.h"
#include "testsupport/TempFolder.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kOwnChair = 2;

class CBenchView : public CMJMainGame {
public:
    void StartBackgroundMusic() override {}
};

// The context answers from the table state the rules library made.
void LoadState(mjtest::CHostContext& ctx, const std::vector<BYTE>& state) {
    ctx.table = state;
    ctx.melds.assign(state.begin() + MyTableState::OFF_MELDS,
                     state.begin() + MyTableState::OFF_MELDS + MyTableState::MELD_BYTES);
    ctx.myHand.clear();
    for (int i = 0; i < 32; ++i) {
        const int t = static_cast<int>(MJ_ReadU32(state.data() + MySeatView::OFF_HAND + 4 * i));
        if (t == -1) break;
        ctx.myHand.push_back(t);
    }
    for (int c = 0; c < 4; ++c)
        ctx.seatTiles[c] = static_cast<int>(MJ_ReadU32(state.data() + MySeatView::OFF_TILE_COUNTS + 4 * c));
    ctx.bPlaying = TRUE;
}

template <class Prepare, class Body>
void RunOnTable(benchmark::State& state, Prepare prepare, Body body) {
    mjtest::CTempProgramFolder folder;
    ResetProgramFolderForTests();
    {
        mjtest::CTableRecordBuilder builder({}, 1);
        mjtest::CTableHost host(kOwnChair, kWidth, kHeight);
        host.LoadTablePictures();
        host.LoadPictures(mjtest::TileImages());
        auto* pView = host.AddView(new CBenchView());
        host.app.PutLookOn(TRUE);  // no presence message per rebuild
        LoadState(host.app.context, builder.TableState(kOwnChair));
        pView->ClearRound();
        pView->RebuildTable();
        int n = 0;
        for (auto _ : state) {
            state.PauseTiming();
            prepare(pView);
            state.ResumeTiming();
            body(pView);
            // The engine's queued refreshes and actions are drained now and then.
            if ((++n & 15) == 0) {
                state.PauseTiming();
                host.Tick();
                state.ResumeTiming();
            }
        }
    }
    ResetProgramFolderForTests();
}

void BM_TableRebuild(benchmark::State& state) {
    RunOnTable(
        state, [](CBenchView*) {},
        [](CBenchView* pView) {
            pView->ClearRound();
            pView->RebuildTable();
            pView->OnResize();
        });
}
BENCHMARK(BM_TableRebuild)->Unit(benchmark::kMillisecond);

void BM_ClearRound(benchmark::State& state) {
    // Each clear starts from the rebuilt table.
    RunOnTable(
        state, [](CBenchView* pView) { pView->RebuildTable(); },
        [](CBenchView* pView) { pView->ClearRound(); });
}
BENCHMARK(BM_ClearRound)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
