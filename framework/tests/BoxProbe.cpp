// Opens the game frame with the generated skin in a real window filling the
// screen and shows one of the message boxes: "message" (picture and
// countdown), "exit" (another player's exit request in the corner), "force"
// (the force-quit box with a typed Chinese reason) or "none". When the
// engine has drawn and presented it, writes the paint module's finished
// frame to argv[4] and then creates argv[5] holding the box's rectangle and
// the table area's, "left top right bottom" each. It ends when that file is
// removed.
//
// usage: box_window_probe <display> <skins folder> none|message|exit|force <frame file> <ready file>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/controls/richtext/TextInput.h"
#include "engine/graphics/GdiPaintModule.h"
#include "engine/objects/VantorelWnd.h"
#include "framework/app/GameFrameApp.h"
#include "framework/app/MainGame.h"
#include "framework/gameframe/GameFrame.h"
#include "framework/gameframe/SysMsgBox.h"
#include "platform/win/Gdi.h"
#include "platform/win/Window.h"

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}

namespace {

constexpr int kQuietSteps = 60;
constexpr int kMaxSteps = 6000;
constexpr DWORD kAsker = 501;

std::string g_skins;

class CProbeApp : public CGameFrameApp {
public:
    CProbeApp() : CGameFrameApp("pavu", 21670, 2, 1) {
        m_strGameName = "测试麻将";
        PlayerRecord& r = m_aSeat[1];
        r.SetWord<PlayerRecord::kOffUserId>(kAsker);
        r.SetText<PlayerRecord::kOffName, PlayerRecord::kNameSize>("张三丰");
    }
    int GetSeatCount() override { return 4; }
    CGameFrame* GetGameFrame() override { return pFrame; }
    CGameFrame* pFrame = nullptr;
};

class CProbeFrame : public CGameFrame {
public:
    void LoadResourcePacks() override {
        LoadResourcePack((g_skins + "/frame.vtr").c_str());
        LoadResourcePack((g_skins + "/vtface_pipo.vtr").c_str());
    }
    void CreateChildren() override {
        SetSubSystem(new Scene());
        SetMainGame(new CMainGame());
    }
};

class CProbeWnd : public CVantorelWnd {
public:
    void OnEngineTimer() override {
        CVantorelWnd::OnEngineTimer();
        ++steps;
    }
    int steps = 0;
};

BaseObject* ShowBox(CProbeFrame* frame, const char* pszMode) {
    CSysMsgBox* found = nullptr;
    auto newest = [&]() {
        // Boxes are the frame's newest objects; the last one made is the box.
        for (DWORD id = 1; id < 20000; ++id)
            if (auto* p = dynamic_cast<CSysMsgBox*>(frame->FindObjectById(id))) found = p;
        return found;
    };
    if (std::strcmp(pszMode, "message") == 0) {
        frame->ShowMessageBox("系统将在倒计时结束后自动关闭此对话框，请注意查看。", nullptr, nullptr, 10,
                              0x10, "vtf疑问");
        return newest();
    }
    if (std::strcmp(pszMode, "exit") == 0) {
        BYTE body[84] = {};
        body[0] = kAsker & 0xFF;
        body[1] = (kAsker >> 8) & 0xFF;
        const char* reason = "家里有急事，先走一步，抱歉！";
        std::memcpy(body + 20, reason, std::strlen(reason));
        frame->ShowExitRequest(body, sizeof(body));
        return newest();
    }
    if (std::strcmp(pszMode, "force") == 0) {
        frame->ShowForceQuitBox();
        auto* box = dynamic_cast<CForceQuitBox*>(newest());
        if (box != nullptr && box->GetReasonInput() != nullptr)
            box->GetReasonInput()->AppendText("网络太卡了，请大家同意");
        return box;
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) return 2;
    setenv("DISPLAY", argv[1], 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    g_skins = argv[2];
    CProbeApp app;
    RECT work{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    CProbeWnd wnd;
    if (!wnd.Create("box probe", WS_POPUP | WS_VISIBLE, 0, work, nullptr)) return 3;
    SetAppMainWindow(wnd.GetSafeHwnd());
    auto* frame = new CProbeFrame();
    app.pFrame = frame;
    wnd.InitEngine(frame, nullptr);
    BaseObject* shown = ShowBox(frame, argv[3]);
    if (shown == nullptr && std::strcmp(argv[3], "none") != 0) return 8;
    // A box may answer by itself meanwhile: it is looked up again by id.
    const DWORD dwBox = shown != nullptr ? shown->GetId() : 0;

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
            RECT game{};
            frame->GetMainGame()->GetSceneRect(&game);
            BaseObject* box = dwBox != 0 ? frame->FindObjectById(dwBox) : nullptr;
            if (box != nullptr)
                fprintf(r, "%d %d %d %d %ld %ld %ld %ld\n", static_cast<int>(box->GetLeft()),
                        static_cast<int>(box->GetTop()), static_cast<int>(box->GetRight()),
                        static_cast<int>(box->GetBottom()), static_cast<long>(game.left),
                        static_cast<long>(game.top), static_cast<long>(game.right),
                        static_cast<long>(game.bottom));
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
