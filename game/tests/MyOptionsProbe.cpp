// Opens an engine window of W x H under the real window system with this
// game's table view (pictures of one colour per frame) showing either the
// options panel ("panel", the settings quick catch, sound effects and
// refusing view-hand requests on) or the information board with a riff tile
// ("board"; small up to 600 high, big above). Writes the paint module's frame
// to the frame file and creates the ready file holding one line per point to
// look at, "x y rrggbb what", then ends when the ready file is removed again.
//
// usage: my_options_probe <display> <panel|board> <W> <H> <frame file> <ready file>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/controls/Button.h"
#include "engine/controls/CheckBox.h"
#include "engine/core/ResourceModule.h"
#include "engine/graphics/TextObject.h"
#include "engine/objects/Scene.h"
#include "game/MyGameApp.h"
#include "game/MyGameData.h"
#include "game/MyGameSetPanel.h"
#include "game/MyMainGame.h"
#include "mjclient/MJGameFrame.h"
#include "mjclient/MJTileSprite.h"
#include "net/ByteBuffer.h"
#include "testsupport/MJTableImages.h"
#include "testsupport/PackFixtures.h"
#include "testsupport/ProbeWindow.h"

namespace {

// The riff tile and the wild tile get different numbers so that the face colour on the board tells
// which of the two was drawn there.
constexpr int kRiffTile = 9;
constexpr int kWildTile = 10;

class CProbeFrame : public CMJGameFrame {
public:
    // Leaves out what the base frame does on creation; main builds the view itself and hands it
    // over with SetMainGame.
    void OnCreate() override {}
};

class CProbeApp : public CMyGameApp {
public:
    CGameFrame* GetGameFrame() override { return pFrame; }
    // Null until main stores the frame, so GetGameFrame returns null while the engine and the pack
    // are being set up.
    CGameFrame* pFrame = nullptr;
};

// The order of this list matters. A picture's colour is derived from its index, and the list is
// built twice, once for the pack in main and once in Lines, so both calls have to return the same
// pictures in the same order.
std::vector<mjtest::FixtureImage> Images() {
    std::vector<mjtest::FixtureImage> images = mjtest::TableViewImages();
    for (const auto& more : {mjtest::TileImages(), mjtest::VariantViewImages()})
        images.insert(images.end(), more.begin(), more.end());
    const struct {
        const char* pszName;
        int w, h;
    } kButtons[] = {{"系统信息框_确定", 70, 26}, {"系统信息框_取消", 70, 26}, {"系统信息框_关闭", 16, 16}};
    for (const auto& b : kButtons) {
        mjtest::FixtureImage image;
        image.strName = b.pszName;
        image.nWidth = b.w;
        image.nHeight = b.h;
        image.nFrames = 4;
        images.push_back(image);
    }
    return images;
}

class CProbeView : public CMyMainGame {
public:
    using CMJMainGame::m_apTilePool;
    using CMJMainGame::m_pInfoBoard;
    using CMJMainGame::m_pInfoWildTile;
    // The view reads its table from this member, so what main writes into data with SetTableState
    // is what the information board shows.
    IGameContext* GetGameContext() override { return &data; }
    void StartBackgroundMusic() override {}
    CMyGameData data;
};

struct Lines {
    std::vector<mjtest::FixtureImage> images = Images();
    std::string text;
    // The screen colour of a picture's frame at a point of the window.
    void Add(double x, double y, const char* pszImage, int nFrame, const char* pszWhat) {
        DWORD c = 0;
        // The index i is the picture's place in the list and picks its colour. A name that is not
        // found leaves c at 0 and gives 000000; of two pictures with the same name the later one
        // counts.
        for (size_t i = 0; i < images.size(); ++i)
            if (images[i].strName == pszImage) c = mjtest::FixtureFrameColor(i, nFrame);
        char sz[160];
        // Coordinates lose their fraction, so 412.5 is written as 412. The mask keeps the low 24
        // bits, which fill the six hex digits exactly.
        std::snprintf(sz, sizeof sz, "%d %d %06x %s\n", static_cast<int>(x), static_cast<int>(y),
                      static_cast<unsigned>(c & 0xFFFFFF), pszWhat);
        text += sz;
    }
};

std::string PanelLines(CProbeView* view) {
    Lines lines;
    CMyGameSetPanel* panel = view->GetGameSetPanel();
    lines.Add(panel->GetLeft() + 10, panel->GetTop() + 10, "bit_gamesetboard", 0, "board");
    const char* kRows[] = {"quick-catch box", "music box", "effects box", "quiet box", "view-hand box"};
    // The labels follow the order of the panel's Row values. One board line, five boxes and three
    // buttons make the nine points the panel test counts.
    for (int k = 0; k < CMyGameSetPanel::kRows; ++k) {
        CheckBox* pBox = panel->GetBox(static_cast<CMyGameSetPanel::Row>(k));
        // The box's state serves as the frame number: 0 for an unchecked box, 1 for a checked one.
        lines.Add(pBox->GetX(), pBox->GetY(), "复选框", static_cast<int>(pBox->IsChecked()), kRows[k]);
    }
    Button* pOk = panel->GetOkButton();
    Button* pCancel = panel->GetCancelButton();
    Button* pClose = panel->GetCloseButton();
    lines.Add(pOk->GetX(), pOk->GetY(), "系统信息框_确定", 0, "OK");
    lines.Add(pCancel->GetX(), pCancel->GetY(), "系统信息框_取消", 0, "Cancel");
    lines.Add(pClose->GetX(), pClose->GetY(), "系统信息框_关闭", 0, "close");
    return lines.text;
}

std::string BoardLines(CProbeView* view, bool bSmall) {
    Lines lines;
    TextObject* pBoard = view->m_pInfoBoard;
    const double L = pBoard->GetLeft();
    const double T = pBoard->GetTop();
    ImageInfo silver;
    ImageInfo joker;
    view->GetImageInfo(&silver, bSmall ? "info_deposite_small" : "info_deposite_big", 0);
    view->GetImageInfo(&joker, bSmall ? "info_joker_small" : "info_joker_big", 0);
    // Offsets of the two labels from the board's top left corner; they have to match where the
    // board itself puts them. The silver corner is looked at one pixel further in, at L + 2, T + 4
    // on the small board and L + 8, T + 8 on the big one.
    const int sx = bSmall ? 1 : 7, sy = bSmall ? 3 : 7;
    const int jx = bSmall ? 3 : 5, jy = bSmall ? 25 : 50;
    lines.Add(L + 2, pBoard->GetBottom() - 3, bSmall ? "gameinfo_bk_small" : "gameinfo_bk_big", 0,
              "background");
    lines.Add(L + sx + 1, T + sy + 1, bSmall ? "info_deposite_small" : "info_deposite_big", 0,
              "silver label corner");
    lines.Add(L + sx + silver.nWidth / 2, T + sy + silver.nHeight / 2,
              bSmall ? "info_deposite_small" : "info_deposite_big", 0, "silver label");
    lines.Add(L + jx + 1, T + jy + joker.nHeight / 2, bSmall ? "info_joker_small" : "info_joker_big", 0,
              "wild label left edge");
    TextObject* pTile = view->m_pInfoWildTile;
    // The frame is asked from a pool tile instead of being written down here, so the expected face
    // follows the view's own mapping from tile number to picture frame.
    lines.Add(pTile->GetX(), pTile->GetY(), "800_middle3", view->m_apTilePool[0]->GetTileFaceIndex(kRiffTile),
              "riff tile face");
    return lines.text;
}

}  // namespace

// Exit codes tell the failed step: 2 too few arguments, 3 no window, 8 the pack could not be
// built, 9 it could not be loaded. Otherwise the result of RunProbeWindow is returned.
int main(int argc, char** argv) {
    if (argc < 7) return 2;
    mjtest::UseProbeDisplay(argv[1]);
    const std::string mode = argv[2];
    const int W = std::atoi(argv[3]);
    const int H = std::atoi(argv[4]);
    CProbeApp app;
    // Set before the view and its panel exist, so the options are already in place when the panel
    // is opened.
    app.m_nQuickCatch = 1;
    app.m_nSoundEffect = 1;
    app.m_nRejectKanPaiAsk = 1;
    mjtest::CProbeWnd wnd;
    const RECT rc{0, 0, W, H};
    if (!wnd.Open("options probe", rc)) return 3;
    std::string pack;
    std::string error;
    if (!mjtest::BuildFixturePack(Images(), &pack, &error)) return 8;
    auto* res = new ResourceModule();
    auto* scene = new Scene();
    wnd.InitEngine(scene, res);
    if (res->LoadPackMemory(reinterpret_cast<const BYTE*>(pack.data()), pack.size()) <= 0) return 9;
    scene->FillBackground(0x205030);
    auto* frame = new CProbeFrame();
    scene->AddObject(frame);
    frame->SetSceneRect(&rc);
    app.pFrame = frame;
    auto* view = new CProbeView();
    // A raw image of the table state, zero except for the 32-bit slots written below. Slot n
    // starts at byte 4 * n, so the riff tile in slot 36 lies at byte 144; these numbers must
    // follow the layout of MyTableState.
    std::vector<BYTE> state(MyTableState::SIZE, 0);
    MJ_WriteU32(state.data() + 4 * 9, 500);
    MJ_WriteU32(state.data() + 4 * 34, kWildTile);
    MJ_WriteU32(state.data() + 4 * 35, static_cast<DWORD>(-1));
    MJ_WriteU32(state.data() + 4 * 36, kRiffTile);
    view->data.SetTableState(state.data(), static_cast<DWORD>(state.size()));
    // At 1024 x 768 this is 1, 25, 824, 764: the table leaves 200 columns free on the right.
    // InitTileMetrics below still gets the size of the whole window.
    const RECT table{1, 25, W - 200, H - 4};
    view->SetSceneRect(&table);
    frame->SetMainGame(view);
    view->InitTileMetrics(W, H);
    view->OnResize();
    view->Show();
    if (mode == "panel") {
        view->ToggleGameSetPanel();
        // The points are worked out when RunProbeWindow calls the lambda, from the live objects,
        // and not at this moment.
        return mjtest::RunProbeWindow(wnd, argv[5], argv[6], [view] { return PanelLines(view); });
    }
    // Reached with any mode word other than "panel".
    view->ShowInfoBoard(TRUE);
    // This picks only the expected pictures and offsets; the board chooses its own size, and the
    // two rules must agree. A height of 600 still counts as small, 601 does not.
    const bool bSmall = H <= 600;
    return mjtest::RunProbeWindow(wnd, argv[5], argv[6], [view, bSmall] { return BoardLines(view, bSmall); });
}
