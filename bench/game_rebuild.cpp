// This game's table view rebuilt from one table state at 1920 x 1080 (the
// engine's drawing excluded): the table cleared, laid again from the state
// the rules library made for a hand just dealt (wall, 53 hand tiles, the
// banker's drawn tile) and the view laid out for the screen (ClearRound +
// RebuildTable + OnResize; goal under 8 ms).
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/EngineUtil.h"
#include "game/MyGameData.h"
#include "game/MyMainGame.h"
#include "testsupport/MJTableHost.h"
#include "testsupport/MJTableImages.h"
#include "testsupport/TableRecordBuilder.h"
#include "testsupport/TempFolder.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kOwnChair = 2;

class CBenchView : public CMyMainGame {
public:
    IGameContext* GetGameContext() override { return &data; }
    void StartBackgroundMusic() override {}
    CMyGameData data;
};

void BM_GameRebuild(benchmark::State& state) {
    mjtest::CTempProgramFolder folder;
    ResetProgramFolderForTests();
    {
        mjtest::CTableRecordBuilder builder({}, 1);
        mjtest::CTableHost host(kOwnChair, kWidth, kHeight);
        host.LoadTablePictures();
        host.LoadPictures(mjtest::VariantViewImages());
        host.LoadPictures(mjtest::TileImages());
        auto* pView = new CBenchView();
        pView->data.SetApp(&host.app);
        pView->data.SetChairCount(4);
        host.AddView(pView);
        // A looker-on: no presence message and no request per rebuild.
        host.app.PutLookOn(TRUE);
        const std::vector<BYTE> table = builder.TableState(kOwnChair);
        pView->data.SetTableState(table.data(), static_cast<DWORD>(table.size()));
        pView->ClearRound();
        pView->RebuildTable();
        int n = 0;
        for (auto _ : state) {
            pView->ClearRound();
            pView->RebuildTable();
            pView->OnResize();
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
BENCHMARK(BM_GameRebuild)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
