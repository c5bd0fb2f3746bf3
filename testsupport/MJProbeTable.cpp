/*
 * Builds the window, engine, scene and frame that a probe's view needs, in an order where packs
 * are built before the engine starts and loaded only after it has its resource module.
 */
#include "testsupport/MJProbeTable.h"

#include "engine/core/ResourceModule.h"
#include "engine/objects/Scene.h"

namespace mjtest {

CProbeApp::CProbeApp() : CGameClientApp("mjprobe", 21670, 2, 1) {
    m_nMySeat = 2;
}

int CProbeTable::Open(CProbeApp& app, const char* pszTitle, int W, int H,
                      const std::vector<std::vector<FixtureImage>>& packs, COLORREF background) {
    rc = RECT{0, 0, W, H};
    if (!wnd.Open(pszTitle, rc)) return 3;
    // Sized once here, so no string moves while the loops below fill them and hand the engine
    // pointers into them.
    m_packs.assign(packs.size(), std::string());
    std::string error;
    for (size_t i = 0; i < packs.size(); ++i)
        if (!BuildFixturePack(packs[i], &m_packs[i], &error)) return 8;
    res = new ResourceModule();
    scene = new Scene();
    wnd.InitEngine(scene, res);
    for (const std::string& pack : m_packs)
        if (res->LoadPackMemory(reinterpret_cast<const BYTE*>(pack.data()), pack.size()) <= 0) return 9;
    scene->FillBackground(background);
    frame = new CProbeFrame();
    scene->AddObject(frame);
    frame->SetSceneRect(&rc);
    app.pFrame = frame;
    return 0;
}

}  // namespace mjtest
