// Opens the game frame in a real window with the generated skin (the pack
// named by argv[2]), filling the work area, or restored when argv[3] is
// "restore"; runs the engine until the frame is drawn and presented, writes
// the paint module's finished frame to argv[4] (the canvas, 32-bit pixels)
// and then creates the file argv[5]. It ends when that file is removed.
//
// usage: frame_window_probe <display> <frame.vtr> fill|restore <frame file> <ready file>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/graphics/GdiPaintModule.h"
#include "engine/objects/VantorelWnd.h"
#include "framework/app/MainGame.h"
#include "framework/gameframe/GameFrame.h"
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

// The frame window's maximum: the restored size while the frame does not fill the work area.
class CProbeWnd : public CVantorelWnd {
public:
    LRESULT WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override {
        if (uMsg == WM_GETMINMAXINFO)
            if (auto* pFrame = dynamic_cast<CGameFrame*>(GetScene()); pFrame && !pFrame->IsFillingWorkArea())
                reinterpret_cast<MINMAXINFO*>(lParam)->ptMaxSize =
                    POINT{pFrame->GetRestoredWidth(), pFrame->GetRestoredHeight()};
        return CVantorelWnd::WindowProc(hWnd, uMsg, wParam, lParam);
    }
    void OnEngineTimer() override {
        CVantorelWnd::OnEngineTimer();
        ++steps;
    }
    int steps = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) return 2;
    setenv("DISPLAY", argv[1], 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    g_pack = argv[2];
    const bool restore = std::strcmp(argv[3], "restore") == 0;
    RECT work{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    CProbeWnd wnd;
    if (!wnd.Create("frame probe", WS_POPUP | WS_VISIBLE, 0, work, nullptr)) return 3;
    SetAppMainWindow(wnd.GetSafeHwnd());
    auto* frame = new CProbeFrame();
    wnd.InitEngine(frame, nullptr);
    if (restore) frame->ToggleFitWindow();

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
