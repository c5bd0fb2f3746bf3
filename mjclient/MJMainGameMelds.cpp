// Claimed sets laid into the seat rows (pengs and chis turned toward the
// discarder, gangs on a discard, added and concealed gangs), the drawn tile
// sorted in, the drawn-tile gap closed, and the rows laid open at the end
// of a hand. A set is laid whole or not at all: every sprite it needs, a
// free block and the discarder's position are checked before any tile
// leaves its place.
#include <algorithm>
#include <cstring>

#include "framework/app/GameFrameApp.h"
#include "mjclient/GameContext.h"
#include "mjclient/MJMainGame.h"
#include "mjclient/MJMainGameWords.h"
#include "mjclient/MJRowSprites.h"
#include "mjclient/MJTileSprite.h"

namespace {

int BodyWord(const BYTE* pBody, int k) {
    int32_t n = 0;
    std::memcpy(&n, pBody + 4 * k, 4);
    return n;
}

// The first block whose places from its top down will all be empty once
// the set's own tiles have left the row: each place is empty, or holds a
// standing tile that is taken (listed in pnTaken) or that moves down below
// the block (above nHighestAfter, the top of the standing run afterwards).
// A laid tile never gives way. -1 when every block is taken.
int FindFreeBlock(CMJTileSprite* const* ppRow, int nPlaces, int nHighestAfter = kRowCapacity,
                  const int* pnTaken = nullptr, int nTaken = 0) {
    for (int b = 0; b < kSetBlocks; ++b) {
        const int nTop = kSetBlockTop[b];
        bool bFree = true;
        for (int k = 0; k < nPlaces && bFree; ++k) {
            const int i = nTop - k;
            const CMJTileSprite* p = ppRow[i];
            if (p == nullptr) continue;
            const bool bTaken =
                pnTaken != nullptr && std::find(pnTaken, pnTaken + nTaken, i) != pnTaken + nTaken;
            bFree = p->m_bInHandRow && (bTaken || i > nHighestAfter);
        }
        if (bFree) return b;
    }
    return -1;
}

// The number of standing places from 1 up that are not taken: the top of
// the standing run once it has closed up.
int StandingAfter(CMJTileSprite* const* ppRow, const int* pnTaken, int nTaken) {
    int n = 0;
    for (int i = 1; i < kRowCapacity; ++i) {
        if (ppRow[i] == nullptr || !ppRow[i]->m_bShown || !ppRow[i]->m_bInHandRow) continue;
        if (std::find(pnTaken, pnTaken + nTaken, i) == pnTaken + nTaken) ++n;
    }
    return n;
}

// The highest standing place below 14 holding the tile, skipping the
// places already chosen; -1.
int FindStandingTile(CMJTileSprite* const* ppRow, int nTile, const int* pnSkip, int nSkip) {
    for (int i = kHandCapacity - 1; i >= 0; --i) {
        if (!IsStanding(ppRow[i]) || ppRow[i]->m_nTile != nTile) continue;
        if (std::find(pnSkip, pnSkip + nSkip, i) != pnSkip + nSkip) continue;
        return i;
    }
    return -1;
}

// The standing run closed over places that were emptied.
void CloseStandingRun(CMJTileSprite** ppRow) {
    int nTo = 1;
    for (int i = 1; i < kRowCapacity; ++i) {
        CMJTileSprite* p = ppRow[i];
        if (p != nullptr && !p->m_bInHandRow) break;  // a laid set
        if (p == nullptr) continue;
        ppRow[i] = nullptr;
        ppRow[nTo] = p;
        p->m_nIndex = nTo;
        ++nTo;
    }
}

}  // namespace

// ---- three-tile sets and gangs on a discard

namespace {

struct SetPlan {
    int p = -1;       // the claimer's position
    int d = -1;       // the discarder's position
    int q = 0;        // the claimed tile's place in the set
    int nBlock = -1;  // the block (its ordinal m)
    int anPlaces[4] = {-1, -1, -1, -1};
    int nByPlace = 0;  // own tiles found by place
};

}  // namespace

// Lays a peng or chi (bGang false) or a gang on a discard (bGang true).
static void LayDiscardSet(CMJMainGame* pView, CMJTileSprite* (*ppRows)[MJ_ROW_PLACES],
                          CMJTileSprite** ppThrown, int p, int nAction, const BYTE* pBody, BOOL bRestoring,
                          bool bGang) {
    if (pBody == nullptr || !IsPosition(p)) return;
    CMJTileSprite** ppRow = ppRows[p];
    const int nDiscarder = BodyWord(pBody, 4);
    const int nClaimed = BodyWord(pBody, 5);
    const int anOwn[3] = {BodyWord(pBody, 6), BodyWord(pBody, 7), BodyWord(pBody, 8)};
    const int nOwn = bGang ? 3 : 2;
    const int d = pView->ChairToPosition(nDiscarder);
    if (!IsPosition(d) || d == p) return;
    const int q = ((d - p - 1) % 4 + 4) % 4;

    // Where the claimer's own tiles come from.
    const bool bById = p == 3 && !bRestoring && pView->IsHandFaceUp(3);
    int anPlaces[3] = {-1, -1, -1};
    const int k = pView->LastStandingIndex(p);
    if (bById) {
        for (int i = 0; i < nOwn; ++i) {
            anPlaces[i] = FindStandingTile(ppRow, anOwn[i], anPlaces, i);
            if (anPlaces[i] < 0) return;
        }
    } else {
        for (int i = 0; i < nOwn; ++i) {
            anPlaces[i] = k - i;
            if (anPlaces[i] < 0 || !IsStanding(ppRow[anPlaces[i]])) return;
        }
    }
    // The claimed tile: the discarder's thrown tile, or on a rebuild the
    // standing tile below the own ones (a fresh sprite for a gang).
    const int nBelow = k - nOwn;
    if (!bRestoring) {
        if (ppThrown[d] == nullptr) return;
    } else if (bGang) {
        if (pView->GetFreeTileSprite() == nullptr) return;
    } else if (bById || nBelow < 0 || !IsStanding(ppRow[nBelow])) {
        return;
    }
    int anTaken[4] = {anPlaces[0], anPlaces[1], anPlaces[2], -1};
    if (bRestoring && !bGang) anTaken[nOwn] = nBelow;
    const int nTaken = bRestoring && !bGang ? nOwn + 1 : nOwn;
    const int nHighestAfter = bById ? StandingAfter(ppRow, anTaken, nTaken) : k - nTaken;
    const int nBlock = FindFreeBlock(ppRow, bGang ? 4 : 3, nHighestAfter, anTaken, nTaken);
    if (nBlock < 0) return;

    // Everything is there: the tiles leave the row.
    CMJTileSprite* apOwn[3] = {};
    CMJTileSprite* pClaimed = nullptr;
    for (int i = 0; i < nOwn; ++i) apOwn[i] = ppRow[anPlaces[i]];
    if (bRestoring && !bGang) pClaimed = ppRow[nBelow];
    for (int i = 0; i < nOwn; ++i) ppRow[anPlaces[i]] = nullptr;
    if (bRestoring && !bGang) ppRow[nBelow] = nullptr;
    if (bById) {
        CloseStandingRun(ppRow);
    } else {
        for (int i = 0; i < nOwn; ++i) apOwn[i]->m_nTile = anOwn[i];
    }
    if (!bRestoring) {
        pClaimed = pView->ReleaseThrownTile(nDiscarder);
    } else if (bGang) {
        pClaimed = pView->GetFreeTileSprite();
    }
    if (pClaimed == nullptr) return;  // cannot happen: checked above
    pClaimed->m_nSeat = p;
    pClaimed->m_nTile = nClaimed;
    pClaimed->m_nPlace = TP_HAND;

    if (!bRestoring && !bGang) {
        if (p != 3) {
            // The claimer now shows one tile apart, the one it has to throw.
            const int nApart = pView->LastStandingIndex(p);
            if (ppRow[0] == nullptr && nApart > 0) {
                ppRow[0] = ppRow[nApart];
                ppRow[nApart] = nullptr;
                ppRow[0]->m_nIndex = 0;
            }
        } else {
            pView->CloseDrawnGap(3);
        }
    }

    // The set in its block, the claimed tile at the place facing the discarder.
    CMJTileSprite* apSet[4] = {};
    int n = 0;
    for (int i = 0; i < nOwn; ++i) {
        if (i == q) apSet[n++] = pClaimed;
        apSet[n++] = apOwn[i];
    }
    if (q >= nOwn) apSet[n++] = pClaimed;
    const int nTop = kSetBlockTop[nBlock];
    const int nSide = pView->GetTileSideOfPosition(p);
    for (int i = 0; i < n; ++i) {
        CMJTileSprite* s = apSet[i];
        s->m_bShown = 1;
        s->m_bInHandRow = 0;
        s->m_bFaceUp = 1;
        s->m_bSelected = 0;
        s->m_bDisabled = 0;
        s->m_nMeld = bGang ? kMeldGang : nAction;
        s->m_nMeldShape = q;
        s->m_nIndex = i;
        s->m_nCount = nBlock;
        s->m_nSeat = p;
        s->m_nPlace = TP_HAND;
        s->m_nFacing = s == pClaimed ? d : nSide;
        ppRow[nTop - i] = s;
    }
}

void CMJMainGame::LayClaimSet(int nPosition, int nAction, const BYTE* pBody, BOOL bRestoring) {
    switch (nPosition) {
        case 0:
            LayClaimSetAt0(nAction, pBody, bRestoring);
            break;
        case 1:
            LayClaimSetAt1(nAction, pBody, bRestoring);
            break;
        case 2:
            LayClaimSetAt2(nAction, pBody, bRestoring);
            break;
        case 3:
            LayClaimSetOwn(nAction, pBody, bRestoring);
            break;
        default:
            break;
    }
}

void CMJMainGame::LayClaimSetAt0(int nAction, const BYTE* pBody, BOOL bRestoring) {
    LayDiscardSet(this, m_apHand, m_apThrown, 0, nAction, pBody, bRestoring, false);
}

void CMJMainGame::LayClaimSetAt1(int nAction, const BYTE* pBody, BOOL bRestoring) {
    LayDiscardSet(this, m_apHand, m_apThrown, 1, nAction, pBody, bRestoring, false);
}

void CMJMainGame::LayClaimSetAt2(int nAction, const BYTE* pBody, BOOL bRestoring) {
    LayDiscardSet(this, m_apHand, m_apThrown, 2, nAction, pBody, bRestoring, false);
}

void CMJMainGame::LayClaimSetOwn(int nAction, const BYTE* pBody, BOOL bRestoring) {
    LayDiscardSet(this, m_apHand, m_apThrown, 3, nAction, pBody, bRestoring, false);
}

void CMJMainGame::LayDiscardGang(int nPosition, const BYTE* pBody, BOOL bRestoring) {
    switch (nPosition) {
        case 0:
            LayDiscardGangAt0(pBody, bRestoring);
            break;
        case 1:
            LayDiscardGangAt1(pBody, bRestoring);
            break;
        case 2:
            LayDiscardGangAt2(pBody, bRestoring);
            break;
        case 3:
            LayDiscardGangOwn(pBody, bRestoring);
            break;
        default:
            break;
    }
}

void CMJMainGame::LayDiscardGangAt0(const BYTE* pBody, BOOL bRestoring) {
    LayDiscardSet(this, m_apHand, m_apThrown, 0, kMeldGang, pBody, bRestoring, true);
}

void CMJMainGame::LayDiscardGangAt1(const BYTE* pBody, BOOL bRestoring) {
    LayDiscardSet(this, m_apHand, m_apThrown, 1, kMeldGang, pBody, bRestoring, true);
}

void CMJMainGame::LayDiscardGangAt2(const BYTE* pBody, BOOL bRestoring) {
    LayDiscardSet(this, m_apHand, m_apThrown, 2, kMeldGang, pBody, bRestoring, true);
}

void CMJMainGame::LayDiscardGangOwn(const BYTE* pBody, BOOL bRestoring) {
    LayDiscardSet(this, m_apHand, m_apThrown, 3, kMeldGang, pBody, bRestoring, true);
}

// ---- added and concealed gangs

void CMJMainGame::LayAddedGang(int nPosition, const BYTE* pBody, BOOL bRestoring) {
    if (pBody == nullptr || !IsPosition(nPosition)) return;
    CMJTileSprite** ppRow = m_apHand[nPosition];
    const int nTile = BodyWord(pBody, 5);
    const int nKey = TileKind(nTile);
    // The highest laid peng of the key with its fourth place free.
    int nBlock = -1;
    for (int b = 0; b < kSetBlocks && nBlock < 0; ++b) {
        const CMJTileSprite* pTop = ppRow[kSetBlockTop[b]];
        if (IsPresent(pTop) && !pTop->m_bInHandRow && pTop->m_nMeld == kMeldPeng &&
            TileKind(pTop->m_nTile) == nKey && ppRow[kSetBlockTop[b] - 3] == nullptr)
            nBlock = b;
    }
    if (nBlock < 0) return;
    const bool bKnown = !bRestoring && IsHandFaceUp(nPosition);
    CMJTileSprite* s = nullptr;
    if (bRestoring) {
        s = GetFreeTileSprite();
    } else if (bKnown) {
        s = FindTileIndex(nPosition, nTile) >= 0 ? TakeTileFromHand(nPosition, nTile) : nullptr;
    } else {
        s = ppRow[0];
        ppRow[0] = nullptr;
    }
    if (s == nullptr) return;
    const int nTop = kSetBlockTop[nBlock];
    for (int i = 0; i < 3; ++i)
        if (ppRow[nTop - i] != nullptr) ppRow[nTop - i]->m_nMeld = kMeldGang;
    s->m_nSeat = nPosition;
    s->m_nPlace = TP_HAND;
    s->m_bShown = 1;
    s->m_bFaceUp = 1;
    s->m_bInHandRow = 0;
    s->m_nTile = nTile;
    s->m_nFacing = GetTileSideOfPosition(nPosition);
    s->m_nMeld = kMeldGang;
    s->m_nMeldShape = ppRow[nTop]->m_nMeldShape;
    s->m_nCount = ppRow[nTop]->m_nCount;
    s->m_nIndex = 3;
    ppRow[nTop - 3] = s;
    if (bKnown) InsertDrawnTileOf(nPosition);
}

void CMJMainGame::LayConcealedGang(int nPosition, const BYTE* pBody, BOOL bRestoring) {
    if (nPosition == 3) {
        LayConcealedGangOwn(pBody, bRestoring);
    } else if (IsPosition(nPosition)) {
        LayConcealedGangOther(nPosition, pBody, bRestoring);
    }
}

namespace {

// Three backs and the fourth tile into a free block of the row.
void PlaceConcealedGang(CMJMainGame* pView, CMJTileSprite** ppRow, int nBlock, int p,
                        CMJTileSprite* const apThree[3], CMJTileSprite* pFourth, int nFourthTile,
                        int bFourthFace) {
    const int nTop = kSetBlockTop[nBlock];
    for (int i = 0; i < 4; ++i) {
        CMJTileSprite* s = i < 3 ? apThree[i] : pFourth;
        s->m_bShown = 1;
        s->m_bInHandRow = 0;
        s->m_bSelected = 0;
        s->m_bDisabled = 0;
        s->m_bFaceUp = i < 3 ? 0 : bFourthFace;
        s->m_nFacing = pView->GetTileSideOfPosition(p);
        s->m_nMeldShape = 1;
        s->m_nMeld = kMeldGang;
        s->m_nIndex = i;
        s->m_nCount = nBlock;
        s->m_nSeat = p;
        s->m_nPlace = TP_HAND;
        ppRow[nTop - i] = s;
    }
    pFourth->m_nTile = nFourthTile;
}

}  // namespace

void CMJMainGame::LayConcealedGangOther(int nPosition, const BYTE* pBody, BOOL bRestoring) {
    if (pBody == nullptr || !IsPosition(nPosition)) return;
    CMJTileSprite** ppRow = m_apHand[nPosition];
    const int k = LastStandingIndex(nPosition);
    // Place 0 is the fourth tile when the gang happens now: the three come from above it.
    const int nLowest = bRestoring ? 0 : 1;
    if (k - 2 < nLowest) return;
    for (int i = 0; i < 3; ++i)
        if (!IsStanding(ppRow[k - i])) return;
    const int anTaken[3] = {k, k - 1, k - 2};
    const int nBlock = FindFreeBlock(ppRow, 4, k - 3, anTaken, 3);
    if (nBlock < 0) return;
    CMJTileSprite* pFourth = bRestoring ? GetFreeTileSprite() : ppRow[0];
    if (pFourth == nullptr) return;
    CMJTileSprite* apThree[3] = {ppRow[k], ppRow[k - 1], ppRow[k - 2]};
    for (int i = 0; i < 3; ++i) ppRow[k - i] = nullptr;
    if (!bRestoring) ppRow[0] = nullptr;
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    const int bFace = pContext != nullptr && pContext->IsConcealedGangFaceShown() ? 1 : 0;
    PlaceConcealedGang(this, ppRow, nBlock, nPosition, apThree, pFourth, BodyWord(pBody, 5), bFace);
}

void CMJMainGame::LayConcealedGangOwn(const BYTE* pBody, BOOL bRestoring) {
    if (pBody == nullptr) return;
    CMJTileSprite** ppRow = m_apHand[3];
    const int anIds[4] = {BodyWord(pBody, 6), BodyWord(pBody, 7), BodyWord(pBody, 8), BodyWord(pBody, 5)};
    const bool bById = !bRestoring && IsHandFaceUp(3);
    CMJTileSprite* apThree[3] = {};
    CMJTileSprite* pFourth = nullptr;
    int nBlock = -1;
    if (bById) {
        int anPlaces[4] = {-1, -1, -1, -1};
        for (int i = 0; i < 4; ++i) {
            anPlaces[i] = FindStandingTile(ppRow, anIds[i], anPlaces, i);
            if (anPlaces[i] < 0) return;
        }
        nBlock = FindFreeBlock(ppRow, 4, StandingAfter(ppRow, anPlaces, 4), anPlaces, 4);
        if (nBlock < 0) return;
        for (int i = 0; i < 3; ++i) apThree[i] = ppRow[anPlaces[i]];
        pFourth = ppRow[anPlaces[3]];
        for (int i : anPlaces) ppRow[i] = nullptr;
        CloseStandingRun(ppRow);
    } else {
        const int k = LastStandingIndex(3);
        const int nLowest = bRestoring ? 0 : 1;
        if (k - 2 < nLowest) return;
        for (int i = 0; i < 3; ++i)
            if (!IsStanding(ppRow[k - i])) return;
        const int anTaken[3] = {k, k - 1, k - 2};
        nBlock = FindFreeBlock(ppRow, 4, k - 3, anTaken, 3);
        if (nBlock < 0) return;
        pFourth = bRestoring ? GetFreeTileSprite() : ppRow[0];
        if (pFourth == nullptr) return;
        for (int i = 0; i < 3; ++i) {
            apThree[i] = ppRow[k - i];
            ppRow[k - i] = nullptr;
            if (bRestoring) apThree[i]->m_nTile = anIds[i];
        }
        if (!bRestoring) ppRow[0] = nullptr;
    }
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    int bFace = pContext != nullptr && pContext->IsConcealedGangFaceShown() ? 1 : 0;
    // The player always sees the face of his own gang; a looker-on by the option.
    CGameFrameApp* pApp = GetApplication();
    if (pApp == nullptr || !pApp->IsLookOn()) bFace = 1;
    PlaceConcealedGang(this, ppRow, nBlock, 3, apThree, pFourth, anIds[3], bFace);
    if (bById) InsertDrawnTileOf(3);
}

// ---- the drawn tile

void CMJMainGame::InsertDrawnTileOf(int nPosition) {
    if (!IsPosition(nPosition)) return;
    CMJTileSprite** ppRow = m_apHand[nPosition];
    CMJTileSprite* s = ppRow[0];
    if (!IsPresent(s)) return;
    const int t = s->m_nTile;
    const int k = LastStandingIndex(nPosition);
    // The place above the standing run must be free: a laid set is never
    // overwritten, and without a free place the tile stays at place 0.
    const int nAbove = std::max(k, 0) + 1;
    if (nAbove >= kRowCapacity || ppRow[nAbove] != nullptr) return;
    if (k <= 0) {
        ppRow[1] = s;
        ppRow[0] = nullptr;
        s->m_nIndex = 1;
        return;
    }
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    if (IsWildTile(t) && (pContext == nullptr || !pContext->IsWildGroupOff())) {
        ppRow[nAbove] = s;
        ppRow[0] = nullptr;
        s->m_bMarked = 1;
        s->m_nIndex = nAbove;
        return;
    }
    const int nKey = TileKind(t);
    // Tile 151 sorts above every real key, so the search stops at place 0.
    s->m_nTile = 151;
    int i = k;
    for (; i >= 0; --i) {
        const CMJTileSprite* pAt = ppRow[i];
        if (pAt == nullptr) continue;
        if (i > 0 && IsWildTile(pAt->m_nTile)) continue;
        if (TileKind(pAt->m_nTile) >= nKey) break;
    }
    s->m_nTile = t;
    if (i < 0) i = 0;
    for (int j = k; j >= i + 1; --j) {
        ppRow[j + 1] = ppRow[j];
        if (ppRow[j + 1] != nullptr) ppRow[j + 1]->m_nIndex = j + 1;
    }
    ppRow[0] = nullptr;
    ppRow[i + 1] = s;
    s->m_nIndex = i + 1;
}

void CMJMainGame::CloseDrawnGap(int nPosition) {
    if (!IsPosition(nPosition)) return;
    CMJTileSprite** ppRow = m_apHand[nPosition];
    if (ppRow[0] != nullptr) return;
    const int nFull = std::min(GetFullHandTiles(), kRowCapacity - 1);
    int i = 0;
    for (; i < nFull; ++i) {
        CMJTileSprite* pNext = ppRow[i + 1];
        if (pNext == nullptr || !pNext->m_bInHandRow) {
            ppRow[i] = nullptr;
            break;
        }
        ppRow[i] = pNext;
        pNext->m_nIndex -= 1;
    }
    // A full standing run moved down: its last place is free now.
    if (i == nFull && ppRow[nFull] != nullptr && ppRow[nFull]->m_bInHandRow) ppRow[nFull] = nullptr;
    if (nPosition == 3) MarkFlowerTiles();
}

// ---- rows laid open at the end of a hand

namespace {

void LayAside(CMJMainGame* pView, CMJTileSprite** ppRow, int p, int nFirst, int nLast) {
    for (int i = nFirst; i <= nLast && i < kRowCapacity; ++i) {
        CMJTileSprite* s = ppRow[i];
        if (s == nullptr) continue;
        s->m_bShown = 1;
        s->m_bInHandRow = 0;
        s->m_nFacing = pView->GetTileSideOfPosition(p);
        s->m_nPlace = TP_SHOWN;
        s->m_nIndex = i;
        s->m_nCount = kHandCapacity;
    }
}

void FacesUp(CMJTileSprite** ppRow, int nFirst) {
    for (int i = nFirst; i < kRowCapacity; ++i)
        if (ppRow[i] != nullptr) ppRow[i]->m_bFaceUp = 1;
}

}  // namespace

void CMJMainGame::LayOpenHand(int nPosition, const int* pnTiles) {
    if (!IsPosition(nPosition)) return;
    CMJTileSprite** ppRow = m_apHand[nPosition];
    const int n = WriteRowTiles(nPosition, FALSE, pnTiles);
    if (n == 0) return;
    SortTiles(ppRow, 1, n);
    FacesUp(ppRow, 1);
    LayAside(this, ppRow, nPosition, 1, n);
}

void CMJMainGame::LayOpenHandWithDrawn(int nPosition, const int* pnTiles) {
    if (!IsPosition(nPosition)) return;
    CMJTileSprite** ppRow = m_apHand[nPosition];
    const int n = WriteRowTiles(nPosition, TRUE, pnTiles);
    if (n == 0) return;
    SortTiles(ppRow, 0, n - 1);
    FacesUp(ppRow, 0);
    LayAside(this, ppRow, nPosition, 0, n - 1);
}

void CMJMainGame::LayOpenHandWithTile(int nPosition, int nTile, const int* pnTiles) {
    if (!IsPosition(nPosition)) return;
    CMJTileSprite** ppRow = m_apHand[nPosition];
    const int n = WriteRowTiles(nPosition, TRUE, pnTiles);
    if (n == 0) return;
    const int k = FindTileIndex(nPosition, nTile);
    if (k >= 0 && ppRow[0] != nullptr) {
        std::swap(ppRow[k]->m_nTile, ppRow[0]->m_nTile);
        SortTiles(ppRow, 1, n - 1);
    } else {
        SortTiles(ppRow, 0, n - 1);
    }
    FacesUp(ppRow, 0);
    LayAside(this, ppRow, nPosition, 0, n - 1);
}

void CMJMainGame::LayWinningTile(int nPosition, int nTile) {
    if (!IsPosition(nPosition)) return;
    CMJTileSprite** ppRow = m_apHand[nPosition];
    if (ppRow[0] == nullptr) ppRow[0] = GetFreeTileSprite();
    CMJTileSprite* s = ppRow[0];
    if (s == nullptr) return;
    s->m_bShown = 1;
    s->m_bFaceUp = 1;
    s->m_bInHandRow = 0;
    s->m_nTile = nTile;
    s->m_nSeat = nPosition;
    s->m_nPlace = TP_SHOWN;
    s->m_nFacing = GetTileSideOfPosition(nPosition);
    s->m_nIndex = 0;
    s->m_nCount = kHandCapacity;
}
