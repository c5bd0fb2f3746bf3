// Opens an engine window of W x H under the real window system with this
// game's table view on the game's own common skin pack: the claim bar with
// the wild peng, the voice button, the wild-tile decision pair and the
// welfare button shown, and the gang animation held in the middle of its
// run. Writes the paint module's frame to the frame file and creates the
// ready file holding one line per object, "name x y w h" (centres), then
// ends when the ready file is removed again.
//
// usage: my_buttons_probe <display> <W> <H> <frame file> <ready file>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/controls/Button.h"
#include "engine/core/ResourceModule.h"
#include "engine/graphics/PictureObject.h"
#include "engine/objects/Scene.h"
#include "framework/app/GameClientApp.h"
#include "game/MyGameData.h"
#include "game/MyMainGame.h"
#include "mjclient/MJGameFrame.h"
#include "testsupport/ProbeWindow.h"

namespace {

constexpr DWORD kHoldAnimation = 0x7F00F002;
constexpr DWORD kGangAnimation = 80001172;

class CProbeFrame : public CMJGameFrame {
public:
    void OnCreate() override {}
};

class CProbeApp : public CGameClientApp {
public:
    CProbeApp() : CGameClientApp("mjprobe", 21670, 2, 1) { m_nMySeat = 2; }
    int GetSeatCount() override { return 4; }
    CGameFrame* GetGameFrame() override { return pFrame; }
    CGameFrame* pFrame = nullptr;
};

class CProbeView : public CMyMainGame {
public:
    IGameContext* GetGameContext() override { return &data; }
    void StartBackgroundMusic() override {}

    void Pose() {
        Show();
        OnResize();
        LayoutActionButtons();
        ShowActionButtons(TRUE);
        ShowVoiceButton(TRUE);
        for (Button* p : {m_pBtnWildGang, m_pBtnWelfare}) {
            p->Show();
            p->Refresh();
        }
        PlayClaimAnimation(kGangAnimation);
        MsgRecord rec;
        MakeMsgRecord(&rec, GetId(), kHoldAnimation, 0, 0);
        AddDelayedEvent(350, &rec);
    }
    DWORD OnMessage(MsgRecord* pRecord) override {
        if (pRecord == nullptr || pRecord->message != kHoldAnimation) return CMyMainGame::OnMessage(pRecord);
        StopActionsOf(m_pClaimAnimation->GetId());
        return 1;
    }
    std::string Lines() {
        std::string lines;
        char sz[160];
        const struct {
            const char* name;
            BaseObject* p;
        } objects[] = {
            {"pass", m_pBtnPass},         {"hu", m_pBtnHu},
            {"gang", m_pBtnGang},         {"peng", m_pBtnPeng},
            {"suo", m_pBtnSuo},           {"voice", m_pBtnVoice},
            {"wildgang", m_pBtnWildGang}, {"nowildgang", m_pBtnNoWildGang},
            {"welfare", m_pBtnWelfare},   {"animation", m_pClaimAnimation},
        };
        for (const auto& o : objects) {
            if (o.p == nullptr || !o.p->IsVisible()) continue;
            std::snprintf(sz, sizeof sz, "%s %d %d %d %d\n", o.name, static_cast<int>(o.p->GetX()),
                          static_cast<int>(o.p->GetY()), static_cast<int>(o.p->GetWidth()),
                          static_cast<int>(o.p->GetHeight()));
            lines += sz;
        }
        return lines;
    }

    CMyGameData data;
};

constexpr COLORREF kBackground = 0x205030;

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) return 2;
    mjtest::UseProbeDisplay(argv[1]);
    const int W = std::atoi(argv[2]);
    const int H = std::atoi(argv[3]);
    std::ifstream in(MY_COMMON_PACK, std::ios::binary);
    const std::string pack((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (pack.empty()) return 8;
    CProbeApp app;
    mjtest::CProbeWnd wnd;
    const RECT rc{0, 0, W, H};
    if (!wnd.Open("buttons probe", rc)) return 3;
    auto* res = new ResourceModule();
    auto* scene = new Scene();
    wnd.InitEngine(scene, res);
    if (res->LoadPackMemory(reinterpret_cast<const BYTE*>(pack.data()), pack.size()) <= 0) return 9;
    scene->FillBackground(kBackground);
    auto* frame = new CProbeFrame();
    scene->AddObject(frame);
    frame->SetSceneRect(&rc);
    app.pFrame = frame;
    const RECT table{1, 25, W - 200, H - 4};
    auto* view = new CProbeView();
    view->SetSceneRect(&table);
    frame->SetMainGame(view);
    view->InitTileMetrics(W, H);
    view->Pose();
    return mjtest::RunProbeWindow(wnd, argv[4], argv[5], [view] { return view->Lines(); });
}
