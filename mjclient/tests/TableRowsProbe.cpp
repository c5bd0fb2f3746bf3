// Opens an engine window of W x H under the real window system with a table
// view whose rows were laid by the view's own operations: at every position
// three pengs claimed from each of the three other seats, a gang on a
// discard at position 1 and a concealed gang at position 0, and rivers of 25
// tiles thrown one by one. It runs the engine until the scene is drawn and
// presented, writes the paint module's finished frame to the frame file and
// creates the ready file holding one line per probed tile (the twelve
// claimed tiles and the last river tile of each seat):
// "place seat index tile x y top colour", top 1 when no other shown face
// covers the tile's centre, colour the directly composed pixel there. The
// direct file holds the scene composed here with the blitter (32-bit
// pixels). It ends when the ready file is removed again.
//
// usage: table_rows_probe <display> <W> <H> <direct file> <frame file> <ready file>
#include <algorithm>
#include <cstdlib>
#include <cstring>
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
#include "mjclient/MJRowSprites.h"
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

    // The probed sprites, laid by the operations.
    std::vector<CMJTileSprite*> Lay() {
        for (CMJTileSprite* s : m_apTilePool) s->m_nPlace = TP_FREE;
        std::fill(std::begin(m_apWall), std::end(m_apWall), nullptr);
        std::vector<CMJTileSprite*> probes;
        // Chairs of the positions (own chair 2): 3, 0, 1, 2.
        auto chair = [](int p) { return (p + 3) % 4; };
        for (int p = 0; p < 4; ++p) {
            for (int i = 1; i <= 13; ++i) {
                CMJTileSprite* s = GetFreeTileSprite();
                s->m_nPlace = TP_HAND;
                s->m_bShown = 1;
                s->m_bInHandRow = 1;
                s->m_bFaceUp = p == 3 ? 1 : 0;
                s->m_nSeat = p;
                s->m_nIndex = i;
                s->m_nCount = 14;
                s->m_nTile = p == 3 ? 9 * (i % 4) + i % 9 : 200;
                m_apHand[p][i] = s;
            }
            // One peng claimed from each other seat, the claimed tile of a
            // kind of its own.
            int m = 0;
            for (int d = 0; d < 4; ++d) {
                if (d == p) continue;
                BYTE body[48] = {};
                const int w[6] = {chair(p), chair(d), 36 + 9 * m + 2 * p, 9 * m + 2 * p, 9 * m + 2 * p, -1};
                for (int k = 0; k < 6; ++k) std::memcpy(body + 4 * (3 + k), &w[k], 4);
                LayClaimSet(p, kMeldPeng, body, TRUE);
                const int q = ((d - p - 1) % 4 + 4) % 4;
                probes.push_back(m_apHand[p][kSetBlockTop[m] - q]);
                ++m;
            }
        }
        // A gang on a discard of position 2's tile at position 1, a concealed gang at 0.
        BYTE gang[48] = {};
        const int g[6] = {chair(1), chair(2), 30, 30, 30, 30};
        for (int k = 0; k < 6; ++k) std::memcpy(gang + 4 * (3 + k), &g[k], 4);
        LayDiscardGang(1, gang, TRUE);
        const int c[6] = {chair(0), chair(0), 31, 31, 31, 31};
        for (int k = 0; k < 6; ++k) std::memcpy(gang + 4 * (3 + k), &c[k], 4);
        LayConcealedGang(0, gang, TRUE);
        // Rivers of 25, each tile thrown and moved on.
        for (int p = 0; p < 4; ++p) {
            for (int i = 0; i < 25; ++i) {
                CMJTileSprite* s = GetFreeTileSprite();
                if (s == nullptr) break;
                s->m_nPlace = TP_THROWN;
                s->m_bShown = 1;
                s->m_bFaceUp = 1;
                s->m_nSeat = p;
                s->m_nTile = (7 * i + p) % 108;
                m_apThrown[p] = s;
                MoveThrownToRiver(p);
            }
            if (m_apRiver[p][24] != nullptr) probes.push_back(m_apRiver[p][24]);
        }
        for (int p = 0; p < 4; ++p) {
            RedrawHand(p);
            RefreshRiver(p);
        }
        Show();
        RedrawAll();
        return probes;
    }
};

constexpr COLORREF kBackground = 0x205030;

// The scene as the paint module would draw it, blit by blit.
bool WriteDirect(CMJTileSprite* const* ppPool, int W, int H, const std::string& strPath,
                 std::vector<DWORD>* pPixels) {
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
    *pPixels = px;
    std::ofstream out(strPath, std::ios::binary);
    out.write(reinterpret_cast<const char*>(px.data()), static_cast<std::streamsize>(px.size() * 4));
    return static_cast<bool>(out);
}

// Whether any other shown face lies above the sprite's face at its centre.
bool IsOnTop(CMJTileSprite* const* ppPool, CMJTileSprite* pSprite) {
    const double x = pSprite->m_pFace->GetX();
    const double y = pSprite->m_pFace->GetY();
    for (int k = 0; k < MJ_TILE_POOL; ++k) {
        CMJTileSprite* s = ppPool[k];
        if (s == nullptr || s == pSprite || !s->IsVisible() || !s->m_pFace->IsVisible()) continue;
        BaseObject* f = s->m_pFace;
        if (f->GetZ() <= pSprite->m_pFace->GetZ()) continue;
        if (x >= f->GetLeft() && x < f->GetLeft() + f->GetWidth() && y >= f->GetTop() &&
            y < f->GetTop() + f->GetHeight())
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 7) return 2;
    mjtest::UseProbeDisplay(argv[1]);
    const int W = std::atoi(argv[2]);
    const int H = std::atoi(argv[3]);
    mjtest::CProbeApp app;
    mjtest::CProbeTable probe;
    const int nOpened = probe.Open(app, "table rows probe", W, H,
                                   {mjtest::TableViewImages(), mjtest::TileImages()}, kBackground);
    if (nOpened != 0) return nOpened;
    // The table in the window's middle part, as the frame lays it out.
    const RECT table{1, 25, W - 250, H - 4};
    auto* view = new CProbeView();
    view->SetSceneRect(&table);
    probe.frame->SetMainGame(view);
    const std::vector<CMJTileSprite*> probes = view->Lay();
    std::vector<DWORD> px;
    if (!WriteDirect(view->Pool(), W, H, argv[4], &px)) return 10;
    std::string lines;
    for (CMJTileSprite* s : probes) {
        const int x = static_cast<int>(s->m_pFace->GetX());
        const int y = static_cast<int>(s->m_pFace->GetY());
        const DWORD c = x >= 0 && y >= 0 && x < W && y < H
                            ? px[static_cast<size_t>(y) * static_cast<size_t>(W) + static_cast<size_t>(x)]
                            : 0;
        lines += std::to_string(s->m_nPlace) + " " + std::to_string(s->m_nSeat) + " " +
                 std::to_string(s->m_nIndex) + " " + std::to_string(s->m_nTile) + " " + std::to_string(x) +
                 " " + std::to_string(y) + " " + std::to_string(IsOnTop(view->Pool(), s) ? 1 : 0) + " " +
                 std::to_string(c & 0xFFFFFFu) + "\n";
    }
    return mjtest::RunProbeWindow(probe.wnd, argv[5], argv[6], [&lines] { return lines; });
}
