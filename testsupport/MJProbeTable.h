// The table side of the Xvfb probe programs (see ProbeWindow.h): the
// application, the mahjong frame without objects of its own, and the window
// with the scene, the fixture packs and the frame that every table probe
// builds before its own view.
#pragma once

#include <string>
#include <vector>

#include "framework/app/GameClientApp.h"
#include "mjclient/MJGameFrame.h"
#include "testsupport/PackFixtures.h"
#include "testsupport/ProbeWindow.h"

class ResourceModule;
class Scene;

namespace mjtest {

// The mahjong frame without its own objects: it holds the probe's view as
// "MainGame".
class CProbeFrame : public CMJGameFrame {
public:
    void OnCreate() override {}
};

// Four seats, the own one 2.
class CProbeApp : public CGameClientApp {
public:
    CProbeApp();
    int GetSeatCount() override { return 4; }
    CGameFrame* GetGameFrame() override { return pFrame; }
    CGameFrame* pFrame = nullptr;
};

// The probe's window W x H with the scene filled with the background, the
// fixture packs loaded and the frame over the whole window, the
// application's frame from then on.
struct CProbeTable {
    // 0, or the probe's failure: 3 the window, 8 a pack built, 9 a pack loaded.
    int Open(CProbeApp& app, const char* pszTitle, int W, int H,
             const std::vector<std::vector<FixtureImage>>& packs, COLORREF background);

    CProbeWnd wnd;
    RECT rc{};
    ResourceModule* res = nullptr;
    Scene* scene = nullptr;
    CProbeFrame* frame = nullptr;

private:
    // The pack bytes outlive the engine that reads them.
    std::vector<std::string> m_packs;
};

}  // namespace mjtest
