// Opens the game frame with the generated skin in a real window, in replay
// mode as the start option does, with the replay file argv[3] opened in
// MainGame's player and one event stepped; runs the engine until the frame
// is drawn and quiet, writes the paint module's finished frame to argv[4]
// and then creates argv[5] holding the player's places ("name x1 y1 x2 y2"
// lines, window coordinates). It ends when that file is removed.
//
// usage: replay_window_probe <display> <frame.vtr> <file.krrep> <frame file> <ready file>
#include <cstdio>
#include <string>

#include "engine/controls/Button.h"
#include "engine/controls/Slider.h"
#include "engine/graphics/TextObject.h"
#include "framework/app/GameClientApp.h"
#include "framework/app/GameFrame.h"
#include "framework/app/GameReplay.h"
#include "framework/app/MainGame.h"
#include "framework/app/ReplayStart.h"
#include "framework/app/ServerNotifyHandler.h"
#include "platform/win/Gdi.h"
#include "platform/win/Window.h"
#include "testsupport/ProbeWindow.h"

namespace {

std::string g_pack;

class CProbeFrame : public CGameFrame {
public:
    void LoadResourcePacks() override { LoadResourcePack(g_pack.c_str()); }
    void CreateChildren() override {
        SetSubSystem(new Scene());
        SetMainGame(new CMainGame());
    }
};

class CProbeApp : public CGameClientApp {
public:
    CProbeApp() : CGameClientApp("pavu", 21670, 2, 1) { handler.SetApp(this); }
    int GetSeatCount() override { return 4; }
    CGameFrame* GetGameFrame() override { return pFrame; }
    CServerNotifyHandler* GetNotifyHandler() override { return &handler; }
    CGameFrame* pFrame = nullptr;
    CServerNotifyHandler handler;
};

void Place(std::string* pOut, const char* pszName, BaseObject* p) {
    if (p == nullptr) return;
    char line[96];
    std::snprintf(line, sizeof line, "%s %d %d %d %d\n", pszName, static_cast<int>(p->GetLeft()),
                  static_cast<int>(p->GetTop()), static_cast<int>(p->GetRight()),
                  static_cast<int>(p->GetBottom()));
    *pOut += line;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) return 2;
    mjtest::UseProbeDisplay(argv[1]);
    g_pack = argv[2];
    CProbeApp app;
    // What the start option does before the view is built.
    app.SetReplayMode(TRUE);
    MJ_SetStartReplay(argv[3]);
    RECT work{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    mjtest::CProbeWnd wnd;
    if (!wnd.Open("replay probe", work)) return 3;
    auto* frame = new CProbeFrame();
    app.pFrame = frame;
    wnd.InitEngine(frame, nullptr);
    MJ_OpenStartReplay(&app);
    CReplayPlayer* player = frame->GetMainGame() != nullptr ? frame->GetMainGame()->GetReplay() : nullptr;
    if (player == nullptr || player->GetImage().IsEmpty()) return 8;
    player->OnNextStep();
    player->UpdateProgressText();

    return mjtest::RunProbeWindow(wnd, argv[4], argv[5], [frame, player] {
        std::string places;
        Place(&places, "board", player->GetBoard());
        Place(&places, "play", player->GetPlayButton());
        Place(&places, "reset", player->GetResetButton());
        Place(&places, "prev", player->GetPrevButton());
        Place(&places, "next", player->GetNextButton());
        Place(&places, "open", player->GetOpenButton());
        Place(&places, "slider", player->GetSlider());
        places += "text " + std::string(player->GetProgressText().GetString()) + "\n";
        places += "view " + std::to_string(frame->GetViewWidth()) + " " +
                  std::to_string(frame->GetViewHeight()) + "\n";
        return places;
    });
}
