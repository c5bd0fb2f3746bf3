// A table state from untrusted bytes (zero-padded to the record's size)
// through the receipt check and, when it is accepted, this game's view
// cleared and rebuilt from it twice, as a state arriving twice would do.
// After each rebuild every sprite stands in one place, the rows hold
// nothing past place 17, the rivers nothing past place 35, every sprite in
// use is one the table shows, and the second rebuild shows as many as the first.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "engine/core/GameCore.h"
#include "engine/core/ResourceModule.h"
#include "engine/graphics/GdiObjectModule.h"
#include "engine/graphics/PaintModule.h"
#include "engine/objects/GameObject.h"
#include "game/GameRecordChecks.h"
#include "game/MyGameApp.h"
#include "game/MyGameData.h"
#include "game/MyMainGame.h"
#include "mjclient/MJTileSprite.h"
#include "platform/font/BoxGlyphSource.h"
#include "rules/MyGameTable.h"

namespace {

constexpr int kRowLimit = 18;

// Pictures are kept; nothing is drawn to a screen.
class CNoPaint : public PaintModule {
public:
    void Resize(int w, int h) override {
        m_nViewWidth = w;
        m_nViewHeight = h;
    }
    void DrawFrame(PaintJob* pJob) override { FreePaintJob(pJob); }
    void DrawItem(PaintItem*, PictureFrameBase*) override {}
    void DrawToBackground(const ImageInfo&, int, int, int, int, double) override {}
    void FillBackground(COLORREF) override {}
    void GetBackground(BlitTarget* pOut) override { *pOut = BlitTarget(); }
};

class CFuzzView : public CMyMainGame {
public:
    IGameContext* GetGameContext() override { return &data; }
    void StartBackgroundMusic() override {}
    // No server link here: the presence message goes nowhere.
    DWORD PostTableMessage(DWORD, DWORD, const BYTE*, BOOL) override { return 0; }

    // Every placed sprite once; the number placed.
    size_t CheckPlaces() {
        std::set<const CMJTileSprite*> placed;
        auto add = [&](const CMJTileSprite* s) {
            if (s != nullptr && !placed.insert(s).second) std::abort();
        };
        for (const CMJTileSprite* s : m_apWall) add(s);
        for (int p = 0; p < 4; ++p) {
            for (int i = 0; i < MJ_ROW_PLACES; ++i) {
                if (i >= kRowLimit && m_apHand[p][i] != nullptr) std::abort();
                add(m_apHand[p][i]);
            }
            for (const CMJTileSprite* s : m_apRiver[p]) {
                if (s != nullptr && (s->m_nIndex < 0 || s->m_nIndex >= MJ_RIVER_PLACES)) std::abort();
                add(s);
            }
            add(m_apThrown[p]);
        }
        size_t nUsed = 0;
        for (const CMJTileSprite* s : m_apTilePool)
            if (s != nullptr && s->m_nPlace != TP_FREE) ++nUsed;
        if (nUsed != placed.size()) std::abort();
        return placed.size();
    }

    CMyGameData data;
};

class CFuzzApp : public CMyGameApp {
public:
    CFuzzApp() { m_nMySeat = 2; }
    CMainGame* GetMainGame() override { return pView; }
    void SetLookOn(BOOL bLookOn) { m_bLookOn = bLookOn; }
    CMainGame* pView = nullptr;
};

struct Harness {
    Harness() {
        core = std::make_unique<GameCore>();
        core->SetDefaults();
        core->LoadModule(new ResourceModule(), TRUE, TRUE);
        auto* pObjects = new GdiObjectModule();
        pObjects->GetDefaultFont()->InitializeWith(std::make_unique<CBoxGlyphSource>());
        core->LoadModule(pObjects, TRUE, FALSE);
        pObjects->SetViewCenter(512, 384);
        pObjects->SetViewSize(1024, 768);
        auto* pPaint = new CNoPaint();
        core->LoadModule(pPaint, TRUE, TRUE);
        pPaint->Resize(1024, 768);
        auto* pRoot = new GameObject();
        pObjects->AddObject(pRoot, nullptr);
        view = new CFuzzView();
        view->data.SetApp(&app);
        view->data.SetChairCount(4);
        app.pView = view;
        pRoot->AddObject(view);
        RECT rc{0, 0, 1024, 768};
        view->SetSceneRect(&rc);
    }
    CFuzzApp app;
    std::unique_ptr<GameCore> core;
    CFuzzView* view = nullptr;
};

}  // namespace

// The object module's font reads fontconfig, whose cache lives until the process ends.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static bool bInit = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        return true;
    }();
    (void)bInit;
    static std::unique_ptr<Harness> pHarness = std::make_unique<Harness>();
    Harness& h = *pHarness;
    // Byte 0: a looker-on or a player; the rest is the record.
    h.app.SetLookOn((data[0] & 1) != 0 ? TRUE : FALSE);
    std::vector<BYTE> state(MyTableState::SIZE, 0);
    std::memcpy(state.data(), data + 1, std::min(size - 1, state.size()));
    if (!MJ_IsValidTableState(state.data(), static_cast<DWORD>(state.size()))) return 0;
    h.view->data.SetTableState(state.data(), static_cast<DWORD>(state.size()));
    h.view->ClearRound();
    h.view->RebuildTable();
    const size_t nFirst = h.view->CheckPlaces();
    h.view->ClearRound();
    h.view->RebuildTable();
    if (h.view->CheckPlaces() != nFirst) std::abort();
    return 0;
}
