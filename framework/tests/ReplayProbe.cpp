// Opens the game frame with the generated skin in a real window, in replay
// mode as the start option does, with the replay file argv[3] opened in
// MainGame's player and one event stepped; runs the engine until the frame
// is drawn and quiet, writes the paint module's finished frame to argv[4],
// the player's places to argv[6] ("name x1 y1 x2 y2" lines, window
// coordinates) and then creates argv[5]. It ends when that file is removed.
//
// usage: replay_window_probe <display> <frame.vtr> <file.krrep> <frame file> <ready file> <places file>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/controls/Button.h"
#include "engine/controls/Slider.h"
#include "engine/graphics/GdiPaintModule.h"
#include "engine/graphics/TextObject.h"
#include "engine/objects/VantorelWnd.h"
#include "framework/app/GameClientApp.h"
#include "framework/app/MainGame.h"
#include "framework/app/ServerNotifyHandler.h"
#include "framework/gameframe/GameFrame.h"
#include "framework/replay/GameReplay.h"
#include "framework/replay/ReplayStart.h"
#include "platform/win/Gdi.h"
#include "platform/win/Window.h"

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}

namespace {

constexpr int kQuietSteps = 60;
constexpr int kMaxSteps = 6000;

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

class CProbeWnd : public CVantorelWnd {
public:
    void OnEngineTimer() override {
        CVantorelWnd::OnEngineTimer();
        ++steps;
    }
    int steps = 0;
};

void Place(FILE* f, const char* pszName, BaseObject* p) {
    if (p == nullptr) return;
    std::fprintf(f, "%s %d %d %d %d\n", pszName, static_cast<int>(p->GetLeft()),
                 static_cast<int>(p->GetTop()), static_cast<int>(p->GetRight()),
                 static_cast<int>(p->GetBottom()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 7) return 2;
    setenv("DISPLAY", argv[1], 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    g_pack = argv[2];
    CProbeApp app;
    // What the start option does before the view is built.
    app.SetReplayMode(TRUE);
    MJ_SetStartReplay(argv[3]);
    RECT work{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    CProbeWnd wnd;
    if (!wnd.Create("replay probe", WS_POPUP | WS_VISIBLE, 0, work, nullptr)) return 3;
    SetAppMainWindow(wnd.GetSafeHwnd());
    auto* frame = new CProbeFrame();
    app.pFrame = frame;
    wnd.InitEngine(frame, nullptr);
    MJ_OpenStartReplay(&app);
    CReplayPlayer* player = frame->GetMainGame() != nullptr ? frame->GetMainGame()->GetReplay() : nullptr;
    if (player == nullptr || player->GetImage().IsEmpty()) return 8;
    player->OnNextStep();
    player->UpdateProgressText();

    auto* paint = dynamic_cast<GdiPaintModule*>(wnd.GetGameCore()->GetModule(MID_PAINT));
    if (!paint) return 4;
    DWORD passes = paint->GetDrawPassCount();
    int quietSince = 0;
    bool ready = false;
    MSG m;
    while (wnd.steps < kMaxSteps && GetMessage(&m, nullptr, 0, 0) > 0) {
        DispatchMessage(&m);
        if (paint->GetDrawPassCount() != passes) {
            passes = paint->GetDrawPassCount();
            quietSince = wnd.steps;
        }
        RECT pending;
        const bool painted = !GetUpdateRect(wnd.GetSafeHwnd(), &pending, FALSE);
        if (!ready && painted && wnd.steps - quietSince >= kQuietSteps) {
            FILE* f = fopen(argv[4], "wb");
            if (!f) return 5;
            const size_t n =
                static_cast<size_t>(frame->GetViewWidth()) * static_cast<size_t>(frame->GetViewHeight());
            const bool ok = fwrite(paint->GetOutputPixels(), 4, n, f) == n;
            fclose(f);
            if (!ok) return 5;
            FILE* p = fopen(argv[6], "w");
            if (!p) return 6;
            Place(p, "board", player->GetBoard());
            Place(p, "play", player->GetPlayButton());
            Place(p, "reset", player->GetResetButton());
            Place(p, "prev", player->GetPrevButton());
            Place(p, "next", player->GetNextButton());
            Place(p, "open", player->GetOpenButton());
            Place(p, "slider", player->GetSlider());
            std::fprintf(p, "text %s\n", player->GetProgressText().GetString());
            std::fprintf(p, "view %d %d\n", frame->GetViewWidth(), frame->GetViewHeight());
            fclose(p);
            FILE* r = fopen(argv[5], "wb");
            if (!r) return 6;
            fclose(r);
            ready = true;
        }
        if (ready && access(argv[5], F_OK) != 0) {
            DestroyWindow(wnd.GetSafeHwnd());
            return 0;
        }
    }
    return 7;
}
