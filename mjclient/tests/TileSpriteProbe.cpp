// Opens an engine window of W x H under the real window system with a table
// view laid with tile sprites in every place (walls, the four hands with
// melds, rivers, the thrown tile, a shown hand) from the tiles' pictures (one
// colour per frame), runs the engine until the scene is drawn and presented,
// writes the paint module's finished frame to the frame file and creates the
// ready file holding one line per tile that lies on top at its centre:
// "place seat index tile x y". It ends when that file is removed again.
//
// usage: tile_sprite_probe <display> <W> <H> <frame file> <ready file>
#include <cstdlib>
#include <string>

#include "engine/core/ResourceModule.h"
#include "engine/objects/Scene.h"
#include "framework/app/GameClientApp.h"
#include "mjclient/MJGameFrame.h"
#include "mjclient/MJMainGame.h"
#include "mjclient/MJTileSprite.h"
#include "testsupport/MJTableImages.h"
#include "testsupport/ProbeWindow.h"

namespace {

class CProbeFrame : public CMJGameFrame {
public:
    void OnCreate() override {}
};

// Four seats, the own one 2; the frame holds the view.
class CProbeApp : public CGameClientApp {
public:
    CProbeApp() : CGameClientApp("mjprobe", 21670, 2, 1) { m_nMySeat = 2; }
    int GetSeatCount() override { return 4; }
    CGameFrame* GetGameFrame() override { return pFrame; }
    CGameFrame* pFrame = nullptr;
};

class CProbeView : public CMJMainGame {
public:
    void ClearSeatRows() override {}
    void BuildAndShowWall() override {}
    void StartBackgroundMusic() override {}

    // Lays the table and answers the lines of the tiles to probe.
    std::string Lay() {
        std::string lines;
        int k = 0;
        auto put = [&](int nPlace, int p, int i, int n, int nTile) {
            CMJTileSprite* s = m_apTilePool[k++];
            s->m_nPlace = nPlace;
            s->m_nSeat = p;
            s->m_nIndex = i;
            s->m_nCount = n;
            s->m_nTile = nTile;
            s->m_bFaceUp = nPlace == TP_WALL ? (i == 4 ? 1 : 0) : 1;
            s->m_bShown = 1;
            return s;
        };
        auto probe = [&lines](CMJTileSprite* s) {
            lines += std::to_string(s->m_nPlace) + " " + std::to_string(s->m_nSeat) + " " +
                     std::to_string(s->m_nIndex) + " " + std::to_string(s->m_nTile) + " " +
                     std::to_string(static_cast<int>(s->GetX())) + " " +
                     std::to_string(static_cast<int>(s->GetY())) + "\n";
        };
        // Walls: six tiles a side, the fifth face up; depths as the view builds them.
        for (int p = 0; p < 4; ++p)
            for (int i = 0; i < 6; ++i) put(TP_WALL, p, i, 34, 100)->m_nDepth = 1400 - i;
        // Own hand of 11 and a peng; a selected and a marked tile among them.
        for (int i = 0; i < 11; ++i) {
            CMJTileSprite* s = put(TP_HAND, 3, i, 11, 3 * i);
            s->m_bSelected = i == 3 ? 1 : 0;
            s->m_bMarked = i == 6 ? 1 : 0;
        }
        for (int i = 0; i < 3; ++i) {
            CMJTileSprite* s = put(TP_HAND, 3, i, 0, 40);
            s->m_nMeld = 1;
            s->m_nFacing = i == 0 ? 0 : 1;
        }
        // Seat 0: ten standing tiles and a gang with its fourth tile.
        for (int i = 0; i < 10; ++i) put(TP_HAND, 0, i, 10, 200);
        for (int i = 0; i < 4; ++i) {
            CMJTileSprite* s = put(TP_HAND, 0, i, 0, 50);
            s->m_nMeld = 2;
            s->m_nFacing = 1;
        }
        // Seat 1 shows its hand; seat 2 stands with 13.
        for (int i = 0; i < 14; ++i) put(TP_SHOWN, 1, i, 14, 36 + i);
        for (int i = 0; i < 13; ++i) put(TP_HAND, 2, i, 13, 200);
        // Rivers: 14 at the own seat (two rows), 12 elsewhere.
        for (int p = 0; p < 4; ++p)
            for (int i = 0; i < (p == 3 ? 14 : 12); ++i) put(TP_RIVER, p, i, 0, 60 + i);
        put(TP_THROWN, 0, 0, 0, 77);
        for (int j = 0; j < k; ++j) m_apTilePool[j]->UpdateView();

        // On top at their centres: the own standing tiles but the marked one,
        // the thrown tile, the shown hand's tiles and the own river's back row.
        for (int j = 0; j < k; ++j) {
            CMJTileSprite* s = m_apTilePool[j];
            const bool bOwn = s->m_nPlace == TP_HAND && s->m_nSeat == 3 && s->m_nMeld == 0 && !s->m_bMarked;
            const bool bRiver = s->m_nPlace == TP_RIVER && s->m_nSeat == 3 && s->m_nIndex >= 12;
            if (bOwn || s->m_nPlace == TP_THROWN || s->m_nPlace == TP_SHOWN || bRiver) probe(s);
        }
        Show();
        RedrawAll();
        return lines;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) return 2;
    mjtest::UseProbeDisplay(argv[1]);
    const int W = std::atoi(argv[2]);
    const int H = std::atoi(argv[3]);
    CProbeApp app;
    mjtest::CProbeWnd wnd;
    const RECT rc{0, 0, W, H};
    if (!wnd.Open("tile sprite probe", rc)) return 3;
    std::string tablePack;
    std::string tilePack;
    std::string error;
    if (!mjtest::BuildFixturePack(mjtest::TableViewImages(), &tablePack, &error)) return 8;
    if (!mjtest::BuildFixturePack(mjtest::TileImages(), &tilePack, &error)) return 8;
    auto* res = new ResourceModule();
    auto* scene = new Scene();
    wnd.InitEngine(scene, res);
    for (const std::string* pack : {&tablePack, &tilePack})
        if (res->LoadPackMemory(reinterpret_cast<const BYTE*>(pack->data()), pack->size()) <= 0) return 9;
    scene->FillBackground(0x205030);
    auto* frame = new CProbeFrame();
    scene->AddObject(frame);
    frame->SetSceneRect(&rc);
    app.pFrame = frame;
    // The table in the window's middle part, as the frame lays it out.
    const RECT table{1, 25, W - 250, H - 4};
    auto* view = new CProbeView();
    view->SetSceneRect(&table);
    frame->SetMainGame(view);
    const std::string lines = view->Lay();
    return mjtest::RunProbeWindow(wnd, argv[4], argv[5], [&lines] { return lines; });
}
