// Opens an engine window of W x H under the real window system with this
// game's table view (the table's pictures, one colour per frame) after two
// hands were won at once: the hu marks at positions 0 and 2 and their sparks.
// Shortly after the burst every spark is held where it is, so that the
// frame comes to rest with the sparks in flight. Writes the paint module's
// frame to the frame file and creates the ready file holding one line per
// mark, "mark x y w h", and per spark, "spark x y w h opacity" (centres),
// then ends when the ready file is removed again.
//
// usage: my_hu_probe <display> <W> <H> <frame file> <ready file>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/EngineMsg.h"
#include "engine/core/ObjectModule.h"
#include "engine/core/ResourceModule.h"
#include "engine/graphics/PictureObject.h"
#include "engine/objects/Scene.h"
#include "framework/app/GameClientApp.h"
#include "game/MyGameData.h"
#include "game/MyMainGame.h"
#include "mjclient/MJGameFrame.h"
#include "testsupport/MJProbeTable.h"
#include "testsupport/MJTableImages.h"

namespace {

constexpr DWORD kHoldSparks = 0x7F00F001;
constexpr double kSparkDepth = 5001.0;

class CProbeView : public CMyMainGame {
public:
    IGameContext* GetGameContext() override { return &data; }
    void StartBackgroundMusic() override {}

    void Win() {
        Show();
        ShowHuEffect(0);
        ShowHuEffect(2);
        MsgRecord rec;
        MakeMsgRecord(&rec, GetId(), kHoldSparks, 0, 0);
        AddDelayedEvent(150, &rec);
    }
    DWORD OnMessage(MsgRecord* pRecord) override {
        if (pRecord == nullptr || pRecord->message != kHoldSparks) return CMyMainGame::OnMessage(pRecord);
        for (BaseObject* p : GetObjectModule()->GetDrawList())
            if (p->GetZ() == kSparkDepth) StopActionsOf(p->GetId());
        return 1;
    }
    std::string Lines() {
        std::string lines;
        char sz[128];
        for (PictureObject* pMark : {m_apHuMarker[0], m_apHuMarker[2]}) {
            if (pMark == nullptr) continue;
            std::snprintf(sz, sizeof sz, "mark %d %d %d %d\n", static_cast<int>(pMark->GetX()),
                          static_cast<int>(pMark->GetY()), static_cast<int>(pMark->GetWidth()),
                          static_cast<int>(pMark->GetHeight()));
            lines += sz;
        }
        for (BaseObject* p : GetObjectModule()->GetDrawList()) {
            if (p->GetZ() != kSparkDepth) continue;
            std::snprintf(sz, sizeof sz, "spark %d %d %d %d %.4f\n", static_cast<int>(p->GetX()),
                          static_cast<int>(p->GetY()), static_cast<int>(p->GetWidth()),
                          static_cast<int>(p->GetHeight()), p->GetOpacity());
            lines += sz;
        }
        return lines;
    }

    CMyGameData data;
};

// The scene's background (0x305020 as the screen shows it; the test knows it).
constexpr COLORREF kBackground = 0x205030;

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) return 2;
    mjtest::UseProbeDisplay(argv[1]);
    const int W = std::atoi(argv[2]);
    const int H = std::atoi(argv[3]);
    mjtest::CProbeApp app;
    mjtest::CProbeTable probe;
    const int nOpened = probe.Open(app, "hu probe", W, H, {mjtest::TableViewImages()}, kBackground);
    if (nOpened != 0) return nOpened;
    const RECT table{1, 25, W - 200, H - 4};
    auto* view = new CProbeView();
    view->SetSceneRect(&table);
    probe.frame->SetMainGame(view);
    view->InitTileMetrics(W, H);
    view->Win();
    return mjtest::RunProbeWindow(probe.wnd, argv[4], argv[5], [view] { return view->Lines(); });
}
