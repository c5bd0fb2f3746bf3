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
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/controls/richtext/TextInput.h"
#include "framework/app/GameFrame.h"
#include "framework/app/GameFrameApp.h"
#include "framework/app/MainGame.h"
#include "framework/app/SysMsgBox.h"
#include "platform/win/Gdi.h"
#include "platform/win/Window.h"
#include "testsupport/ProbeWindow.h"

namespace {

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
    mjtest::UseProbeDisplay(argv[1]);
    g_skins = argv[2];
    CProbeApp app;
    RECT work{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    mjtest::CProbeWnd wnd;
    if (!wnd.Open("box probe", work)) return 3;
    auto* frame = new CProbeFrame();
    app.pFrame = frame;
    wnd.InitEngine(frame, nullptr);
    BaseObject* shown = ShowBox(frame, argv[3]);
    if (shown == nullptr && std::strcmp(argv[3], "none") != 0) return 8;
    // A box may answer by itself meanwhile: it is looked up again by id.
    const DWORD dwBox = shown != nullptr ? shown->GetId() : 0;

    return mjtest::RunProbeWindow(wnd, argv[4], argv[5], [frame, dwBox] {
        RECT game{};
        frame->GetMainGame()->GetSceneRect(&game);
        BaseObject* box = dwBox != 0 ? frame->FindObjectById(dwBox) : nullptr;
        if (box == nullptr) return std::string();
        char line[160];
        std::snprintf(line, sizeof line, "%d %d %d %d %ld %ld %ld %ld\n", static_cast<int>(box->GetLeft()),
                      static_cast<int>(box->GetTop()), static_cast<int>(box->GetRight()),
                      static_cast<int>(box->GetBottom()), static_cast<long>(game.left),
                      static_cast<long>(game.top), static_cast<long>(game.right),
                      static_cast<long>(game.bottom));
        return std::string(line);
    });
}
