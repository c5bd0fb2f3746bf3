// Opens an engine window of W x H under the real window system with this
// game's table view laid with its tile sprites from the tiles' pictures (one
// colour per frame): the four standing hands, a set per seat with its turned
// tile, an own gang with its fourth tile on top, river rows of every seat (the
// left one three rows deep), the large tile on its plate, and the marks of a
// wild and a riff tile in the own hand. Runs the engine until the scene is
// drawn and presented, writes the paint module's frame to the frame file and
// creates the ready file holding one line per probed tile:
// "kind place seat index tile x y" (kind: tile, wild, riff or lift). It ends
// when the ready file is removed again.
//
// usage: my_card_probe <display> <W> <H> <frame file> <ready file>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/ResourceModule.h"
#include "engine/objects/Scene.h"
#include "framework/app/GameClientApp.h"
#include "game/MyCardSprite.h"
#include "game/MyGameData.h"
#include "game/MyMainGame.h"
#include "mjclient/MJGameFrame.h"
#include "rules/MJTiles.h"
#include "testsupport/MJProbeTable.h"
#include "testsupport/MJTableImages.h"

namespace {

// Wild tiles of kind 1 (tile 0), riff tiles of kind 15 (tile 40).
class CProbeData : public CMyGameData {
public:
    int GetWildTile1() override { return 0; }
    int GetWildTile2() override { return -1; }
    int GetRiffTile() override { return 40; }
};

class CProbeView : public CMyMainGame {
public:
    IGameContext* GetGameContext() override { return &data; }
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
            s->m_bFaceUp = 1;
            s->m_bShown = 1;
            return s;
        };
        auto meld = [&](int p, int n, int nTiles, int nTile, int nTurnedFacing, int nFacing) {
            for (int i = 0; i < nTiles; ++i) {
                CMJTileSprite* s = put(TP_HAND, p, i, n, nTile);
                s->m_nMeld = nTiles == 4 ? 2 : 1;
                s->m_nFacing = i == 0 ? nTurnedFacing : nFacing;
            }
        };
        std::vector<std::pair<std::string, CMJTileSprite*>> probes;
        // Own hand of 8 in a row of 14 places (two sets lie beside it): a wild
        // tile (9) at 6, a riff tile (49) at 7, tile 3 selected.
        const int anOwn[8] = {5, 80, 37, 4, 30, 60, 9, 49};
        for (int i = 0; i < 8; ++i) {
            CMJTileSprite* s = put(TP_HAND, 3, i, 14, anOwn[i]);
            s->m_bSelected = i == 3 ? 1 : 0;
            if (i == 6)
                probes.emplace_back("wild", s);
            else if (i == 7)
                probes.emplace_back("riff", s);
            else
                probes.emplace_back(i == 3 ? "lift" : "tile", s);
        }
        meld(3, 0, 3, 40, 0, 1);
        meld(3, 1, 4, 70, 0, 1);
        // The other seats: standing backs and a set.
        for (int i = 0; i < 10; ++i) put(TP_HAND, 0, i, 14, 200);
        meld(0, 0, 3, 50, 3, 2);
        for (int i = 0; i < 10; ++i) put(TP_HAND, 1, i, 14, 200);
        meld(1, 0, 3, 20, 0, 3);
        for (int i = 0; i < 13; ++i) put(TP_HAND, 2, i, 13, 200);
        // Rivers: 14 at the own seat, 24 at the left (three rows), 12 elsewhere.
        const int anRiver[4] = {24, 12, 12, 14};
        for (int p = 0; p < 4; ++p) {
            for (int i = 0; i < anRiver[p]; ++i) {
                CMJTileSprite* s = put(TP_RIVER, p, i, 0, (60 + 5 * i + p) % 108);
                // Row 3 lies over rows 1 and 2: its tiles are on top at their centres.
                if (i >= 22 || (p == 1 && (i == 0 || i == 11))) probes.emplace_back("tile", s);
            }
        }
        CMJTileSprite* pLarge = put(TP_THROWN, 2, 0, 0, 77);
        probes.emplace_back("tile", pLarge);
        for (int j = 0; j < k; ++j) m_apTilePool[j]->UpdateView();
        for (const auto& [kind, s] : probes) {
            lines += kind + " " + std::to_string(s->m_nPlace) + " " + std::to_string(s->m_nSeat) + " " +
                     std::to_string(s->m_nIndex) + " " + std::to_string(s->m_nTile) + " " +
                     std::to_string(static_cast<int>(s->GetX())) + " " +
                     std::to_string(static_cast<int>(s->GetY())) + "\n";
        }
        Show();
        RedrawAll();
        return lines;
    }

    CProbeData data;
};

constexpr COLORREF kBackground = 0x205030;

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) return 2;
    mjtest::UseProbeDisplay(argv[1]);
    const int W = std::atoi(argv[2]);
    const int H = std::atoi(argv[3]);
    mjtest::CProbeApp app;
    mjtest::CProbeTable probe;
    const int nOpened =
        probe.Open(app, "tile probe", W, H, {mjtest::TableViewImages(), mjtest::TileImages()}, kBackground);
    if (nOpened != 0) return nOpened;
    // The table in the window's middle part, large enough for the large classes.
    const RECT table{1, 25, W - 200, H - 4};
    auto* view = new CProbeView();
    view->SetSceneRect(&table);
    probe.frame->SetMainGame(view);
    // The screen class's tile sizes and gaps, as the view's layout sets them.
    view->InitTileMetrics(W, H);
    const std::string lines = view->Lay();
    return mjtest::RunProbeWindow(probe.wnd, argv[4], argv[5], [&lines] { return lines; });
}
