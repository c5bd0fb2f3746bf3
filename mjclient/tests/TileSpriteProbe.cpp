// Opens an engine window of W x H under the real window system with a table
// view laid with tile sprites in every place (walls, the four hands with
// melds, rivers, the thrown tile, a shown hand) from the tiles' pictures (one
// colour per frame), runs the engine until the scene is drawn and presented,
// writes the paint module's finished frame to the frame file and creates the
// ready file holding one line per tile that lies on top at its centre:
// "place seat index tile x y". The direct file holds the same scene
// composed here with the blitter directly (32-bit pixels): the
// background, then every shown face, shadow and plate by depth at its
// geometry. It ends when the ready file is removed again.
//
// usage: tile_sprite_probe <display> <W> <H> <direct file> <frame file> <ready file>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/ResourceModule.h"
#include "engine/graphics/Blitter.h"
#include "engine/graphics/PictureObject.h"
#include "engine/graphics/TextObject.h"
#include "engine/objects/Scene.h"
#include "framework/app/GameClientApp.h"
#include "mjclient/MJGameFrame.h"
#include "mjclient/MJMainGame.h"
#include "mjclient/MJTileSprite.h"
#include "testsupport/MJProbeTable.h"
#include "testsupport/MJTableImages.h"

namespace {

class CProbeView : public CMJMainGame {
public:
    CMJTileSprite* const* Pool() const { return m_apTilePool; }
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

constexpr COLORREF kBackground = 0x205030;

// The scene as the paint module would draw it, blit by blit.
bool WriteDirect(CMJTileSprite* const* ppPool, int W, int H, const std::string& strPath) {
    std::vector<DWORD> px(
        static_cast<size_t>(W) * static_cast<size_t>(H),
        0xFF000000u | ((kBackground & 0xFF) << 16) | (kBackground & 0xFF00) | ((kBackground >> 16) & 0xFF));
    struct Item {
        BaseObject* pObject;
        ImageInfo info;
    };
    std::vector<Item> items;
    for (int k = 0; k < MJ_TILE_POOL; ++k) {
        CMJTileSprite* s = ppPool[k];
        if (s == nullptr || !s->IsVisible()) continue;
        ImageInfo info;
        s->m_pFace->GetImageInfo(&info);
        items.push_back({s->m_pFace, info});
        if (s->m_pShadow != nullptr && s->m_pShadow->IsVisible()) {
            s->m_pShadow->GetImageInfo(&info);
            items.push_back({s->m_pShadow, info});
        }
        if (s->m_pThrowBack != nullptr && s->m_pThrowBack->IsVisible()) {
            s->m_pThrowBack->GetImageInfo(&info);
            items.push_back({s->m_pThrowBack, info});
        }
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return a.pObject->GetZ() < b.pObject->GetZ(); });
    BlitTarget target;
    target.pPixels = reinterpret_cast<BYTE*>(px.data());
    target.nWidth = W;
    target.nHeight = H;
    for (Item& it : items) {
        if (it.info.pPicture == nullptr) continue;
        BaseObject* o = it.pObject;
        BlitGeometry g;
        g.nCenterX = g.nX = static_cast<int>(o->GetX());
        g.nCenterY = g.nY = static_cast<int>(o->GetY());
        g.nWidth = static_cast<int>(o->GetWidth());
        g.nHeight = static_cast<int>(o->GetHeight());
        g.dwFlags = o->GetFlags();
        BlitPicture(target, g, *it.info.pPicture, it.info.nSrcX,
                    it.info.nSrcY + it.info.nFrame * it.info.pPicture->wHeight, it.info.nWidth,
                    it.info.nHeight, o->GetOpacity(), it.info.dwBlendColor);
    }
    std::ofstream out(strPath, std::ios::binary);
    out.write(reinterpret_cast<const char*>(px.data()), static_cast<std::streamsize>(px.size() * 4));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 7) return 2;
    mjtest::UseProbeDisplay(argv[1]);
    const int W = std::atoi(argv[2]);
    const int H = std::atoi(argv[3]);
    mjtest::CProbeApp app;
    mjtest::CProbeTable probe;
    const int nOpened = probe.Open(app, "tile sprite probe", W, H,
                                   {mjtest::TableViewImages(), mjtest::TileImages()}, kBackground);
    if (nOpened != 0) return nOpened;
    // The table in the window's middle part, as the frame lays it out.
    const RECT table{1, 25, W - 250, H - 4};
    auto* view = new CProbeView();
    view->SetSceneRect(&table);
    probe.frame->SetMainGame(view);
    const std::string lines = view->Lay();
    if (!WriteDirect(view->Pool(), W, H, argv[4])) return 10;
    return mjtest::RunProbeWindow(probe.wnd, argv[5], argv[6], [&lines] { return lines; });
}
