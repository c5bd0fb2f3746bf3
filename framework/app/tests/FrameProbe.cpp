// Opens the game frame in a real window with the generated skin (the pack
// named by argv[2]), filling the work area, or restored when argv[3] is
// "restore"; runs the engine until the frame is drawn and presented, writes
// the paint module's finished frame to argv[4] (the canvas, 32-bit pixels)
// and then creates the file argv[5]. It ends when that file is removed.
//
// usage: frame_window_probe <display> <frame.vtr> fill|restore <frame file> <ready file>
#include <cstring>
#include <string>

#include "framework/app/GameFrame.h"
#include "framework/app/MainGame.h"
#include "platform/win/Gdi.h"
#include "platform/win/Window.h"
#include "testsupport/FrameProbeWnd.h"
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

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) return 2;
    mjtest::UseProbeDisplay(argv[1]);
    g_pack = argv[2];
    const bool restore = std::strcmp(argv[3], "restore") == 0;
    RECT work{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    mjtest::CFrameProbeWnd wnd;
    if (!wnd.Open("frame probe", work)) return 3;
    auto* frame = new CProbeFrame();
    wnd.InitEngine(frame, nullptr);
    if (restore) frame->ToggleFitWindow();

    return mjtest::RunProbeWindow(
        wnd,
        [frame] {
            return static_cast<size_t>(frame->GetViewWidth()) * static_cast<size_t>(frame->GetViewHeight());
        },
        argv[4], argv[5]);
}
