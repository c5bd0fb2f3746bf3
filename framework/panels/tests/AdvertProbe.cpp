// Opens an engine window under the real window system with the advert bar:
// argv[2] "advert" shows its advert page (the placeholder window over the
// engine window, on an allowed page), "score" its score table after three
// rounds. Writes the composed frame and the ready file (the skin colours of
// the table, "bk grid" in hex) and ends when that file is removed.
//
// usage: advert_window_probe <display> <advert|score> <frame file> <ready file>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/ResourceModule.h"
#include "engine/objects/Scene.h"
#include "framework/panels/AdvertBar.h"
#include "framework/panels/tests/AdvertProbe.h"
#include "testsupport/FrameworkRecorders.h"
#include "testsupport/ImageFixtures.h"
#include "testsupport/ProbeWindow.h"
#include "testsupport/TempFolder.h"

namespace {

fixtures::Bytes Plain(int w, int h, unsigned colour) {
    fixtures::Bytes bgr;
    for (int i = 0; i < w * h; ++i)
        bgr.insert(bgr.end(), {static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
                               static_cast<uint8_t>(colour)});
    return fixtures::MakeBmp24(w, h, bgr);
}

void Add(ResourceModule* res, const char* name, const fixtures::Bytes& file) {
    NameKey key;
    res->AddMemory(&key, name, file.data(), static_cast<DWORD>(file.size()));
}

const BYTE kKey[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) return 2;
    const bool bAdvert = std::strcmp(argv[2], "advert") == 0;
    mjtest::UseProbeDisplay(argv[1]);
    // The program folder holds the game's settings: no automatic switch while the screen is taken.
    mjtest::CTempProgramFolder folder;
    folder.Write("mjtest.ini", "[GAMESET]\r\nAdvertACMaxCount=0\r\n");
    mjtest::CTestFrameApp app;
    for (int s = 0; s < 4; ++s) app.PutSeat(s, 10 + static_cast<DWORD>(s), ("p" + std::to_string(s)).c_str());
    for (int r = 1; r <= 3; ++r) {
        int d[8] = {r, -r, 2 * r, -2 * r};
        app.AddScoreHistory(d);
    }
    MJ_SetHostListKey(kKey);
    BYTE rec[64];
    if (!MJ_MakeHostRecord("allowed.example", rec)) return 10;
    folder.Write("domain.dat", std::string(reinterpret_cast<const char*>(rec), 64));

    mjtest::CProbeWnd wnd;
    const RECT rc{kAdvProbeX, kAdvProbeY, kAdvProbeX + kAdvProbeW, kAdvProbeY + kAdvProbeH};
    if (!wnd.Open("advert probe", rc)) return 3;
    auto* res = new ResourceModule();
    Add(res, "btnAdvertTab.bmp", Plain(60, 20, kAdvertTabColor));
    Add(res, "btnScoreTab.bmp", Plain(60, 20, kScoreTabColor));
    Add(res, "bitHistoryTitle.bmp", Plain(20, 22, kTitleStripColor));
    Add(res, "scrBack.bmp", Plain(40, 16, 0x909090));
    Add(res, "scrThumb.bmp", Plain(30, 16, 0x606060));
    Add(res, "scrLeft.bmp", Plain(16, 16, 0x404080));
    Add(res, "scrRight.bmp", Plain(16, 16, 0x404080));

    auto* scene = new Scene();
    wnd.InitEngine(scene, res);
    scene->FillBackground(kAdvProbeBackground);
    scene->SetIntProperty(50007, 25);
    scene->SetIntProperty(50008, 22);
    scene->SetIntProperty(50009, 26);
    scene->SetIntProperty(50010, 70);
    scene->SetIntProperty(50011, 16);
    const char* scroller[] = {"scrBack", "scrThumb", "", "scrLeft", "scrRight"};
    for (int i = 0; i < 5; ++i) scene->SetStringProperty(27 + i, scroller[i]);

    auto* bar = new CAdvertBar();
    scene->AddObject(bar);
    bar->Resize(kBarW, kBarH);
    bar->SetPos(kBarLeft + kBarW / 2.0, kBarTop + kBarH / 2.0);
    bar->Show();
    bar->Layout();
    bar->GetWebView().SetHostListFile(folder.Win("domain.dat").c_str());
    bar->NavigateTo("https://www.allowed.example/advert/window/1/vt.htm");
    if (bAdvert) {
        MsgRecord tab{bar->GetId(), EM_ADVERT_TAB, 0, 0};
        bar->OnMessage(&tab);
    }
    scene->RedrawAll();

    char colours[64];
    std::snprintf(colours, sizeof colours, "%06x %06x", static_cast<unsigned>(app.GetColorAdvBk()),
                  static_cast<unsigned>(app.GetColorAdvGrid()));
    const std::string ready = colours;
    return mjtest::RunProbeWindow(
        wnd, [] { return static_cast<size_t>(kAdvProbeW) * kAdvProbeH; }, argv[3], argv[4],
        [ready] { return ready; });
}
