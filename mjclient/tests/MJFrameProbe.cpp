// Opens the mahjong frame with the generated skin (the pack named by argv[2])
// in a real window filling the work area ("fill"), restored ("restore"), or
// filling it with a player's detail card beside a point and another player's
// leave request risen into the lower right corner ("card"). When the engine
// has drawn and presented it, writes the paint module's finished frame to
// argv[4] and then creates argv[5] holding the table view's rectangle, then
// in "card" the card's and the box's, "left top right bottom" each. It ends
// when that file is removed.
//
// usage: mj_frame_probe <display> <frame.vtr> fill|restore|card <frame file> <ready file>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/graphics/TextObject.h"
#include "framework/app/GameFrameApp.h"
#include "framework/app/MainGame.h"
#include "framework/app/PlayerRecord.h"
#include "framework/app/SysMsgBox.h"
#include "mjclient/MJGameFrame.h"
#include "platform/win/Gdi.h"
#include "platform/win/Window.h"
#include "testsupport/FrameProbeWnd.h"

namespace {

constexpr DWORD kMe = 501;
constexpr DWORD kAsker = 502;

std::string g_pack;

class CProbeApp : public CGameFrameApp {
public:
    CProbeApp() : CGameFrameApp("pavu", 21670, 2, 1) {
        m_strGameName = "测试麻将";
        m_bOffline = TRUE;
        m_dwMyUserId = kMe;
        m_nMySeat = 0;
        const struct {
            DWORD id;
            const char* name;
            int score, silver, wins, losses, draws, disconnects;
        } players[] = {{kMe, "我自己", -20, 3500, 12, 9, 3, 1},
                       {kAsker, "张三丰<c=255>", 160, 88000, 40, 25, 5, 2}};
        for (int i = 0; i < 2; ++i) {
            PlayerRecord& r = m_aSeat[i];
            r.SetWord<PlayerRecord::kOffUserId>(players[i].id);
            r.SetInt<PlayerRecord::kOffSeat>(i);
            r.SetText<PlayerRecord::kOffName, PlayerRecord::kNameSize>(players[i].name);
            r.SetInt<PlayerRecord::kOffScore>(players[i].score);
            r.SetInt<PlayerRecord::kOffSilver>(players[i].silver);
            r.SetInt<PlayerRecord::kOffWins>(players[i].wins);
            r.SetInt<PlayerRecord::kOffLosses>(players[i].losses);
            r.SetInt<PlayerRecord::kOffDraws>(players[i].draws);
            r.SetInt<PlayerRecord::kOffDisconnects>(players[i].disconnects);
        }
    }
    int GetSeatCount() override { return 4; }
    CGameFrame* GetGameFrame() override { return pFrame; }
    const PlayerRecord& Seat(int i) const { return m_aSeat[i]; }
    CGameFrame* pFrame = nullptr;
};

class CProbeFrame : public CMJGameFrame {
public:
    void LoadResourcePacks() override { LoadResourcePack(g_pack.c_str()); }
    void CreateChildren() override {
        SetSubSystem(new Scene());
        SetMainGame(new CMainGame());
    }
};

std::string Rect(double l, double t, double r, double b) {
    char sz[96];
    std::snprintf(sz, sizeof(sz), "%d %d %d %d\n", static_cast<int>(l), static_cast<int>(t),
                  static_cast<int>(r), static_cast<int>(b));
    return sz;
}

std::string Rect(BaseObject* p) {
    return p == nullptr ? std::string("0 0 0 0\n")
                        : Rect(p->GetLeft(), p->GetTop(), p->GetRight(), p->GetBottom());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) return 2;
    mjtest::UseProbeDisplay(argv[1]);
    g_pack = argv[2];
    const std::string mode = argv[3];
    CProbeApp app;
    RECT work{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    mjtest::CFrameProbeWnd wnd;
    if (!wnd.Open("mahjong frame probe", work)) return 3;
    auto* frame = new CProbeFrame();
    app.pFrame = frame;
    wnd.InitEngine(frame, nullptr);
    if (mode == "restore") frame->ToggleFitWindow();

    if (mode == "card") {
        frame->ShowPlayerDetail(app.Seat(1).Data(), PlayerRecord::kSize);
        frame->PlaceDetailNearPoint(kAsker, 260, 150);
        BYTE body[84] = {};
        body[0] = kAsker & 0xFF;
        body[1] = (kAsker >> 8) & 0xFF;
        const char* reason = "家里有急事，先走一步，抱歉！";
        std::memcpy(body + 20, reason, std::strlen(reason));
        frame->ShowExitRequest(body, sizeof(body));
    }

    return mjtest::RunProbeWindow(
        wnd,
        [frame] {
            return static_cast<size_t>(frame->GetViewWidth()) * static_cast<size_t>(frame->GetViewHeight());
        },
        argv[4], argv[5],
        [frame, &mode] {
            RECT g{};
            frame->GetMainGame()->GetSceneRect(&g);
            std::string text = Rect(g.left, g.top, g.right, g.bottom);
            if (mode == "card")
                text += Rect(frame->GetDetailPanel()) + Rect(frame->GetExitRequestBox(kAsker));
            return text;
        });
}
