// Opens an engine window of 1024 x 768 under the real window system with the
// table view built from the generated skin: a player's own turn at a table
// with chi, the claim bar laid out, shown and offered, the turn clock started
// and the big information board (base silver 500, an indicator tile) faded
// in. Writes the paint module's finished frame to argv[3] and then creates
// the file argv[4]; it ends when that file is removed again.
//
// usage: claim_bar_probe <display> <skins folder> <frame file> <ready file>
#include <string>
#include <vector>

#include "engine/core/ResourceModule.h"
#include "engine/graphics/TextObject.h"
#include "engine/objects/Scene.h"
#include "framework/app/GameClientApp.h"
#include "mjclient/DigitCounter.h"
#include "mjclient/MJMainGame.h"
#include "testsupport/ProbeWindow.h"
#include "testsupport/TableRecorders.h"

namespace {

// Four seats, the own one 2; the game context over a table state held here.
class CProbeApp : public CGameClientApp {
public:
    CProbeApp() : CGameClientApp("mjprobe", 21670, 2, 1) {
        m_nMySeat = 2;
        context.SetApp(this);
        context.table.assign(4 * 41, 0);
        const struct { int k, v; } kWords[] = {{9, 500}, {13, 2}, {28, 1}, {34, 10}, {36, 9}};
        for (const auto& w : kWords)
            for (int b = 0; b < 4; ++b)
                context.table[static_cast<size_t>(4 * w.k + b)] =
                    static_cast<BYTE>(static_cast<uint32_t>(w.v) >> (8 * b));
    }
    int GetSeatCount() override { return 4; }
    IGameQuitWords* GetGameData2() override { return &context; }
    mjtest::CRecordContext context;
};

class CProbeView : public CMJMainGame {
public:
    void ShowTurn() {
        Show();
        OnResize();
        ResetActionBar();
        EnableAllActionButtons(TRUE);
        StartTurnClock();
        m_pClock->SetValue(9);
        ShowInfoBoard(TRUE);
        RedrawAll();
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) return 2;
    mjtest::UseProbeDisplay(argv[1]);
    CProbeApp app;
    mjtest::CProbeWnd wnd;
    const RECT rc{0, 0, 1024, 768};
    if (!wnd.Open("claim bar probe", rc)) return 3;
    auto* res = new ResourceModule();
    auto* scene = new Scene();
    wnd.InitEngine(scene, res);
    const std::string common = std::string(argv[2]) + "/common.vtr";
    if (res->LoadPackFile(common.c_str()) <= 0) return 9;
    scene->FillBackground(0x205030u);
    auto* view = new CProbeView();
    view->SetSceneRect(&rc);
    scene->AddObject(view);
    view->ShowTurn();
    return mjtest::RunProbeWindow(wnd, argv[3], argv[4]);
}
