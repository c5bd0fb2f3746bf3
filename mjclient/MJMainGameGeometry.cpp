// The table view's geometry: the seat anchors, the centre rectangle and the
// wall and river rectangles the tiles of the second table style stand on, the
// tile metrics scaled by the face's size factor, and the first wall tile of a
// seat. Halves are integer divisions; products with a scale are cut.
#include "framework/app/GameFrame.h"
#include "framework/app/GameFrameApp.h"
#include "framework/app/SplitterBar.h"
#include "mjclient/MJMainGame.h"
#include "mjclient/MJMainGameWords.h"
#include "mjclient/MJSpriteNames.h"
#include "mjclient/MJTileSprite.h"

namespace {

using mjsprite::Cut;
using mjsprite::SidePanelsShown;

}  // namespace

// Computes where things stand on the table view, in whole pixels. Seat anchors come from the main
// game rectangle and the tile metrics, while the other rectangles form a chain: the centre
// rectangle places a seat's wall, and the wall places its river. A change to the centre or to a
// row metric therefore moves everything further out. Metrics must be filled before anchors, walls
// or rivers are asked for. Positions run 0 left, 1 top, 2 right, 3 bottom.
POINT CMJMainGame::GetSeatAnchor(int nPosition) {
    RECT rc{};
    CGameFrame::GetMainGameRect(&rc);
    const int W = rc.right - rc.left;
    const int H = rc.bottom - rc.top;
    const int h = m_aTileMetrics[1];
    switch (nPosition) {
        case 0:
            return POINT{rc.left + h + h / 3 + m_aTileMetrics[21] + 35, rc.top + H / 2};
        case 1:
            return POINT{rc.left + W / 2, rc.top + h / 2 + m_aTileMetrics[23] + 35};
        case 2:
            return POINT{rc.left + W - h - h / 3 - m_aTileMetrics[27] - 35, rc.top + H / 2};
        case 3:
            return POINT{rc.left + W / 2, rc.bottom - h - 35};
        default:
            return POINT{0, 0};
    }
}

// Refills both tables before multiplying, so factors don't build up: 0.5 twice in a row still
// turns 50 into 25, not 12. The scaled values last until the next InitTileMetrics, which OnResize
// also calls.
void CMJMainGame::ScaleTileMetrics(double fFactor) {
    InitTileMetrics(GetViewWidth(), GetViewHeight());
    for (int& m : m_aTileMetrics) m = Cut(fFactor * m);
    for (int& m : m_aRowMetrics) m = Cut(fFactor * m);
}

int CMJMainGame::ScaleCenterOffsetX(float fScale) {
    return Cut(25 * fScale);
}

// GetCenterRect subtracts this one, so it lifts the centre, while the X offset is added and moves
// it right.
int CMJMainGame::ScaleCenterOffsetY(float fScale) {
    return Cut(37 * fScale);
}

int CMJMainGame::ScaleCenterWidth(float fScale) {
    // A wall of 108 tiles leaves a narrower centre.
    return Cut((GetWallTileCount() == 108 ? 160 : 210) * fScale);
}

int CMJMainGame::ScaleCenterHeight(float fScale) {
    return Cut(110 * fScale);
}

void CMJMainGame::GetCenterRect(RECT* pRect) {
    if (pRect == nullptr) return;
    // At 0.75 the products are cut one by one: width 210 gives 157, height 110 gives 82, the
    // offsets 25 and 37 give 18 and 27.
    const float s = GetViewWidth() <= 800 && SidePanelsShown() ? 0.75f : 1.0f;
    RECT rc{};
    CGameFrame::GetMainGameRect(&rc);
    const int W = rc.right - rc.left;
    const int H = rc.bottom - rc.top;
    const int w = ScaleCenterWidth(s);
    const int h = ScaleCenterHeight(s);
    // Only the main rectangle's size enters, not its left and top. With 1000 by 700, scale 1 and
    // the wide centre: left 500 - 105 + 25 = 420, top 350 - 55 - 37 = 258.
    pRect->left = W / 2 - w / 2 + ScaleCenterOffsetX(s);
    pRect->top = H / 2 - h / 2 - ScaleCenterOffsetY(s);
    pRect->right = pRect->left + w;
    pRect->bottom = pRect->top + h;
}

// On a null pointer or a bad position the caller's rectangle stays as it was. The locals M33 to
// M37 are row metrics 0 to 4, numbered from 33 as in GetRiverRect.
void CMJMainGame::GetWallRect(int nPosition, RECT* pRect) {
    if (pRect == nullptr || !IsPosition(nPosition)) return;
    RECT c{};
    GetCenterRect(&c);
    const int n = GetWallStackCountOfSide(nPosition);
    const int M33 = m_aRowMetrics[0];
    const int M34 = m_aRowMetrics[1];
    const int M35 = m_aRowMetrics[2];
    const int M36 = m_aRowMetrics[3];
    const int M37 = m_aRowMetrics[4];
    RECT& r = *pRect;
    // With four chairs the side walls straddle the centre's left and right edges, half a tile
    // width on each side. The length grows with the stack count n: for M33 = 13, M37 = 6 and n =
    // 10, side 0 runs from c.top + 1 to c.top + 143.
    if (m_nChairCount == 4) {
        switch (nPosition) {
            case 0:
                r.right = c.left + M34 / 2;
                r.left = r.right - M34;
                r.top = c.top + M33 - 2 * M37;
                r.bottom = r.top + n * M33 + 2 * M37;
                break;
            case 1:
                r.right = c.right + M35 / 2 - 1;
                r.left = r.right - n * M35;
                r.bottom = c.top + M36 / 2;
                r.top = r.bottom - 2 * M37 - M36;
                break;
            case 2:
                r.left = c.right + M34 / 2;
                r.right = r.left + M34;
                r.bottom = c.bottom + 3 * M33 / 2 + 3 * M37;
                r.top = r.bottom - n * M33;
                break;
            default:
                r.left = c.left - M35 / 2 - 1;
                r.right = r.left + n * M35;
                r.top = c.bottom + M36 / 2;
                r.bottom = r.top + 2 * M37 + M36;
                break;
        }
        return;
    }
    // With another chair count the walls stand outside the centre, flush with its edges, and both
    // side walls end at its bottom.
    switch (nPosition) {
        case 0:
            r.right = c.left;
            r.left = c.left - M34;
            r.bottom = c.bottom;
            r.top = c.bottom - 2 * M37 - n * M33;
            break;
        case 1:
            r.right = c.right;
            r.left = c.right - n * M35;
            r.bottom = c.top;
            r.top = c.top - 2 * M37 - M36;
            break;
        case 2:
            r.left = c.right;
            r.right = c.right + M34;
            r.bottom = c.bottom;
            r.top = c.bottom - 2 * M37 - n * M33;
            break;
        default:
            // Centred below the centre: 10 stacks of 16 under a width of 210 start at c.left + 105
            // - 80, which is c.left + 25.
            r.left = c.left + (c.right - c.left) / 2 - (n * M35) / 2;
            r.right = r.left + n * M35;
            r.top = c.bottom;
            r.bottom = c.bottom + M36 + 2 * M37;
            break;
    }
}

// Each river lies on the far side of its wall, away from the centre, two tiles deep and ten long.
void CMJMainGame::GetRiverRect(int nPosition, RECT* pRect) {
    if (pRect == nullptr || !IsPosition(nPosition)) return;
    RECT w{};
    GetWallRect(nPosition, &w);
    const bool bFour = m_nChairCount == 4;
    // Metrics 38-49.
    auto M = [this](int k) { return m_aRowMetrics[k - 33]; };
    RECT& r = *pRect;
    switch (nPosition) {
        case 0:
            r.right = w.left - 20;
            r.left = r.right - 2 * M(39);
            // Four chairs hang the river from the wall's top, otherwise it is built up from the
            // bottom. Metrics 38 and 44 hold equal values in the table, so the height is the same:
            // 10 * 20 + 10 = 210 in the middle column.
            if (bFour) {
                r.top = w.top + 35;
                r.bottom = r.top + 10 * M(38) + M(40);
            } else {
                r.bottom = w.bottom - 10;
                r.top = r.bottom - 10 * M(44) - M(40);
            }
            break;
        case 1:
            r.right = w.right - 15;
            r.left = r.right - 10 * M(41);
            r.bottom = w.top - 10;
            r.top = r.bottom - 2 * M(42) - M(43);
            break;
        case 2:
            r.left = w.right + 15;
            r.right = r.left + 2 * M(45);
            r.bottom = bFour ? w.bottom - 30 : w.bottom - 10;
            r.top = r.bottom - 10 * M(44) - M(40);
            break;
        default:
            // A river may be wider than its wall: 260 centred on 160 starts 50 pixels left of it.
            r.left = bFour ? w.left + 15 : w.left + (w.right - w.left) / 2 - (10 * M(47)) / 2;
            r.right = r.left + 10 * M(47);
            r.top = w.bottom + 6;
            r.bottom = r.top + 2 * M(48) + M(49);
            break;
    }
}

// Returns the seat's sprite with the lowest wall index, or null when none is left. The count is
// capped at the pool size to keep the index in range, and empty places are skipped.
CMJTileSprite* CMJMainGame::FindWallSpriteOfSeat(int nPosition) {
    int nTiles = GetWallTileCount();
    if (nTiles > MJ_TILE_POOL) nTiles = MJ_TILE_POOL;
    for (int i = 0; i < nTiles; ++i) {
        CMJTileSprite* pTile = m_apWall[i];
        if (pTile != nullptr && pTile->m_nSeat == nPosition) return pTile;
    }
    return nullptr;
}
