// A hand's end on this game's table, from the round result to the result
// window shown: the summary into the chat, the generic end (every hand laid
// open), the hu mark and fifty sparks over the winner, the window filled and
// shown, the winner's voice (goal under 5 ms). The sparks of one run are
// played out and destroyed, untimed, before the next.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/EngineUtil.h"
#include "game/MyGameApp.h"
#include "game/MyMainGame.h"
#include "net/ByteBuffer.h"
#include "rules/MyGameTable.h"
#include "testsupport/MJTableHost.h"
#include "testsupport/MJTableImages.h"
#include "testsupport/TempFolder.h"

namespace {

class CBenchView : public CMyMainGame {
public:
    CMyGameApp* GetMyApp() override { return pSettings; }
    CMyGameApp* pSettings = nullptr;
};

void BM_GameRoundEnd(benchmark::State& state) {
    mjtest::CTempProgramFolder folder;
    ResetProgramFolderForTests();
    {
        CMyGameApp settings;
        settings.m_nSoundEffect = 1;
        mjtest::CTableHost host(2, 1024, 768);
        host.LoadTablePictures();
        host.LoadPictures(mjtest::VariantViewImages());
        host.LoadPictures(mjtest::TileImages());
        host.LoadPictures(mjtest::ResultWindowImages());
        host.app.PutSeat(0, 5000, "甲");
        host.app.PutSeat(1, 5001, "乙");
        host.app.PutSeat(2, 1001, "自己");
        host.app.PutSeat(3, 5003, "丁");
        auto* pView = new CBenchView();
        pView->pSettings = &settings;
        host.AddView(pView);
        // Chair 1 wins on chair 3's discard.
        std::vector<BYTE> result(MyRoundResult::SIZE, 0);
        auto put = [&result](int k, int v) { MJ_WriteU32(result.data() + 4 * k, static_cast<DWORD>(v)); };
        put(129 + 1, 1);
        put(133, 3);
        put(134, 1);
        for (int c = 0; c < 4; ++c) put(40 + c, c == 1 ? 30 : -10);
        host.app.context.SetRoundResult(result.data(), MyRoundResult::SIZE);
        for (auto _ : state) {
            pView->OnRoundResult(result.data(), MyRoundResult::SIZE);
            state.PauseTiming();
            host.Tick(80, 31);
            state.ResumeTiming();
        }
    }
    ResetProgramFolderForTests();
}
BENCHMARK(BM_GameRoundEnd)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
