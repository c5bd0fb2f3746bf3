// A full redraw of the running game's window at 1920 x 1080: the game as
// the hall starts it (its packs, frame, side panels and view, connected to
// the stand-in server on loopback), the table laid from the state of a hand
// just dealt (the wall, the four rows, the boards: 136 tiles), then every
// object drawn again by the engine's paint and the window's surface
// presented. The engine's own figure for 500 plain pictures is
// engine_frame's BM_FullRecompose500. Goal: under 6 ms a frame on one core.
//
// Runs under SDL's offscreen driver unless SDL_VIDEODRIVER says otherwise.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/GameStage.h"
#include "engine/core/ObjectModule.h"
#include "game/MyGameApp.h"
#include "game/MyMainGame.h"
#include "platform/win/AppRunner.h"
#include "platform/win/Gdi.h"
#include "platform/win/Window.h"
#include "testsupport/TableRecordBuilder.h"

namespace {

using gamebench::Pump;
using gamebench::Stage;
using gamebench::TheStage;

constexpr int kOwnChair = 2;

// The game's application seated at a table of four, looking on (so that the
// rebuild sends nothing), as a table state finds it.
class CSeatedApp : public CMyGameApp {
public:
    void SeatFour() {
        BYTE abEntered[68] = {};
        abEntered[12] = static_cast<BYTE>(kOwnChair);
        ApplyTableEntered(abEntered, sizeof abEntered);
        m_Table.SetInt<TableInfo::kOffPlayerCount>(4);
        m_bLookOn = TRUE;
        for (int c = 0; c < 4; ++c) {
            PlayerRecord& r = m_aSeat[c];
            r.SetWord<PlayerRecord::kOffUserId>(9000 + static_cast<DWORD>(c));
            r.SetInt<PlayerRecord::kOffSeat>(c);
            r.SetText<PlayerRecord::kOffName, PlayerRecord::kNameSize>(c % 2 == 0 ? "东风" : "西风");
        }
    }
};

void BM_GameTableFullRedraw(benchmark::State& state) {
    Stage& s = TheStage();
    if (s.packs.size() != 10) {
        state.SkipWithError("the game's ten packs are not built (target game_assets)");
        return;
    }
    PlatSetScreenSizeForTest(1920, 1080);
    PlatSetCommandLineText(s.line.c_str());
    CSeatedApp app;
    if (!app.InitInstance()) {
        state.SkipWithError("the start failed");
        return;
    }
    auto* pView = dynamic_cast<CMyMainGame*>(app.GetMainGame());
    const HWND hWnd = app.GetMainWindowHandle();
    if (pView == nullptr || pView->GetObjectModule() == nullptr) {
        state.SkipWithError("no table view");
    } else {
        app.SeatFour();
        mjtest::CTableRecordBuilder builder({}, 1);
        const std::vector<BYTE> table = builder.TableState(kOwnChair);
        if (!app.Data().SetTableState(table.data(), static_cast<DWORD>(table.size())))
            state.SkipWithError("the table state was refused");
        pView->ClearRound();
        pView->RebuildTable();
        for (int i = 0; i < 50; ++i) Pump();
        RECT rc{};
        GetClientRect(hWnd, &rc);
        state.counters["width"] = rc.right - rc.left;
        state.counters["height"] = rc.bottom - rc.top;
        for (auto _ : state) {
            pView->GetObjectModule()->RedrawAll();
            UpdateWindow(hWnd);  // the copy to the window's surface
        }
    }
    DestroyWindow(hWnd);
    app.SetMainWindowHandle(nullptr);
    Pump();
    app.DisconnectServer();
    app.ExitInstance();
}

}  // namespace

BENCHMARK(BM_GameTableFullRedraw)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
