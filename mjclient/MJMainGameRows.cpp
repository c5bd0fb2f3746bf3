// The view's rows: reading and changing the hand rows of the four
// positions, marks on own tiles, dragging, the thrown tiles and rivers, the
// turn state with the clock and the turn arrow, and the restore of all of
// it from a table state.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/core/EngineMsg.h"
#include "engine/graphics/PictureObject.h"
#include "framework/app/GameFrameApp.h"
#include "mjclient/DigitCounter.h"
#include "mjclient/GameContext.h"
#include "mjclient/MJMainGame.h"
#include "mjclient/MJMainGameWords.h"
#include "mjclient/MJPlayerBoard.h"
#include "mjclient/MJRowSprites.h"
#include "mjclient/MJTileSprite.h"
#include "mjclient/MeldsBlock.h"

namespace {

// SetTurn asks for one step of this length per frame, so its longest walk, four frames, is given
// four steps of 100 ms.
constexpr DWORD kArrowStepMs = 100;
// SetTurn fills four entries at most and sets the rest to -1, which StepTurnAnimation skips.
constexpr int kArrowFrames = 10;

using Block = MJMeldsBlock;

// Counts are read with a fallback of 0, so their loops do not run; tiles are read with -1, which
// ends a list.
int BlockWord(const BYTE* pBlock, DWORD nLength, int k, int nFallback) {
    return Block::Word(pBlock, nLength, k, nFallback);
}

}  // namespace

// ---- reading the rows

int CMJMainGame::LastStandingIndex(int nPosition) {
    // Place 0 is kept for the drawn tile and the rest of the hand starts at place 1. Scanning from
    // the top gives the highest standing place, which in the own row is the leftmost standing tile
    // on the screen.
    if (!IsPosition(nPosition)) return -1;
    for (int i = std::min(GetMaxHandTiles(), MJ_ROW_PLACES) - 1; i >= 0; --i)
        if (IsStanding(m_apHand[nPosition][i])) return i;
    return -1;
}

// Matches the exact id, not the kind, and asks only that the tile is present, so the answer may be
// a place in a laid set. TakeTileFromHand uses it as a first test and then looks again among
// standing tiles.
int CMJMainGame::FindTileIndex(int nPosition, int nTile) {
    if (!IsPosition(nPosition)) return -1;
    for (int i = std::min(GetMaxHandTiles(), MJ_ROW_PLACES) - 1; i >= 0; --i) {
        const CMJTileSprite* p = m_apHand[nPosition][i];
        if (IsPresent(p) && p->m_nTile == nTile) return i;
    }
    return -1;
}

// The list is cleared before the position is checked, so a bad position still leaves a list of -1.
// Standing tiles are packed from the front, a drawn tile first.
int CMJMainGame::GetHandTiles(int nPosition, int anTiles[32]) {
    ClearHand(anTiles);
    if (!IsPosition(nPosition) || anTiles == nullptr) return 0;
    int n = 0;
    for (int i = 0; i < MJ_ROW_PLACES && n < kListSize; ++i) {
        const CMJTileSprite* p = m_apHand[nPosition][i];
        if (IsStanding(p)) anTiles[n++] = p->m_nTile;
    }
    return n;
}

int CMJMainGame::GetSelectedTiles(int anTiles[32]) {
    ClearHand(anTiles);
    if (anTiles == nullptr) return 0;
    int n = 0;
    for (int i = 0; i < MJ_ROW_PLACES && n < kListSize; ++i) {
        const CMJTileSprite* p = m_apHand[3][i];
        if (IsStanding(p) && p->m_bSelected) anTiles[n++] = p->m_nTile;
    }
    return n;
}

BOOL CMJMainGame::HasDrawnTile(int nPosition) {
    return IsPosition(nPosition) && IsPresent(m_apHand[nPosition][0]) ? TRUE : FALSE;
}

// Place 1 alone speaks for the whole hand, and an empty place 1 counts as face down.
// PlaceDrawnTile decides by this answer whether a drawn tile shows its face, so place 1 must be
// set before the draw.
BOOL CMJMainGame::IsHandFaceUp(int nPosition) {
    if (!IsPosition(nPosition)) return FALSE;
    const CMJTileSprite* p = m_apHand[nPosition][1];
    return p != nullptr && p->m_nTile != kHiddenTile ? TRUE : FALSE;
}

BOOL CMJMainGame::HasDisabledTile() {
    for (int i = 0; i < std::min(GetFullHandTiles(), MJ_ROW_PLACES); ++i) {
        const CMJTileSprite* p = m_apHand[3][i];
        if (IsStanding(p) && p->m_bDisabled) return TRUE;
    }
    return FALSE;
}

int CMJMainGame::CountFlowerTiles() {
    int n = 0;
    for (int i = 0; i < std::min(GetFullHandTiles(), MJ_ROW_PLACES); ++i) {
        const CMJTileSprite* p = m_apHand[3][i];
        if (IsStanding(p) && IsFlowerTile(p->m_nTile)) ++n;
    }
    return n;
}

// The result 0 stands both for a flower in the drawn place and for no flower at all;
// CountFlowerTiles tells the two apart.
int CMJMainGame::FindFlowerIndex() {
    for (int i = 0; i < std::min(GetFullHandTiles(), MJ_ROW_PLACES); ++i) {
        const CMJTileSprite* p = m_apHand[3][i];
        if (IsStanding(p) && IsFlowerTile(p->m_nTile)) return i;
    }
    return 0;
}

// Finds a laid set holding the kind of nTile and returns one fixed tile of it: index 1 of a peng
// or chi, index 3 of a gang. The key is the printed suit and value, not TileKind, so a substitute
// tile is compared by its own face. Id 40 is suit 1, value 5, key 15.
CMJTileSprite* CMJMainGame::FindMeldTile(int nPosition, int nTile) {
    if (!IsPosition(nPosition)) return nullptr;
    const int nKind = TileSuit(nTile) * 10 + TileValue(nTile);
    CMJTileSprite** ppRow = m_apHand[nPosition];
    const int nMax = std::min(GetMaxHandTiles(), MJ_ROW_PLACES);
    for (int i = 0; i < nMax; ++i) {
        CMJTileSprite* p = ppRow[i];
        if (!IsPresent(p) || p->m_bInHandRow || p->m_nMeld == 0) continue;
        if (TileSuit(p->m_nTile) * 10 + TileValue(p->m_nTile) != nKind) continue;
        // The set's top place: its tiles count their index down from it.
        const int nTop = i + p->m_nIndex;
        // With the match at place 10 and index 3, the top is place 13, so at(3) is place 10 and
        // at(1) is place 12. A place outside the row or without a tile gives null, and the outer
        // scan goes on.
        auto at = [&](int nIndex) -> CMJTileSprite* {
            const int k = nTop - nIndex;
            return k >= 0 && k < nMax && IsPresent(ppRow[k]) ? ppRow[k] : nullptr;
        };
        switch (p->m_nMeld) {
            case kMeldPeng:
                if (CMJTileSprite* q = at(1)) return q;
                break;
            case kMeldChi:
                if (CMJTileSprite* q = at(1)) return q;
                break;
            case kMeldGang:
                if (CMJTileSprite* q = at(3)) return q;
                break;
            default:
                break;
        }
    }
    return nullptr;
}

// ---- marks on own tiles

int CMJMainGame::MarkFlowerTiles() {
    // The first pass only counts flowers and enables them; the second disables the other standing
    // tiles, leaving the flowers as the only choice.
    const int nFull = std::min(GetFullHandTiles(), MJ_ROW_PLACES);
    int nFlowers = 0;
    for (int i = 0; i < nFull; ++i) {
        CMJTileSprite* p = m_apHand[3][i];
        if (IsStanding(p) && IsFlowerTile(p->m_nTile)) {
            p->m_bDisabled = 0;
            ++nFlowers;
        }
    }
    // Without a flower the marks of the other tiles and the action buttons must stay as they are,
    // so the method ends before the second pass.
    if (nFlowers == 0) return 0;
    for (int i = 0; i < nFull; ++i) {
        CMJTileSprite* p = m_apHand[3][i];
        if (!IsStanding(p)) continue;
        p->m_bDisabled = IsFlowerTile(p->m_nTile) ? 0 : 1;
        p->m_bSelected = 0;
    }
    ShowActionButtons(FALSE);
    return nFlowers;
}

void CMJMainGame::MarkChiTiles() {
    const int* pOffer = m_aClaimOffers[3];
    // Entry 2 of the offer is the number of tile ids that follow from entry 3. The clamp bounds
    // the loop whatever count was stored.
    const int nCount = std::clamp(pOffer[2], 0, kListSize);
    for (int i = 0; i < MJ_ROW_PLACES; ++i) {
        CMJTileSprite* p = m_apHand[3][i];
        if (!IsStanding(p)) continue;
        p->m_bDisabled = 1;
        for (int k = 0; k < nCount; ++k) {
            // The comparison is by exact id, so another copy of an offered tile stays disabled. An
            // entry of -1 is an empty one and matches nothing.
            if (pOffer[3 + k] != -1 && pOffer[3 + k] == p->m_nTile) {
                p->m_bDisabled = 0;
                break;
            }
        }
    }
}

// Leaves enabled only standing tiles whose kind is held four times. Counting must finish before
// any tile is enabled, since the fourth copy may be at the last place of the row.
void CMJMainGame::MarkConcealedGangTiles() {
    const int nMax = std::min(GetMaxHandTiles(), MJ_ROW_PLACES);
    int anKinds[kTileKinds] = {};
    for (int i = 0; i < nMax; ++i) {
        CMJTileSprite* p = m_apHand[3][i];
        if (!IsPresent(p)) continue;
        if (p->m_bInHandRow) p->m_bDisabled = 1;
        // Tiles of a gang or chi cannot join a new gang, but those of a peng are counted: three
        // laid tiles plus one standing tile of the kind make 4, and the standing one is enabled.
        if (p->m_nMeld == kMeldGang || p->m_nMeld == kMeldChi) continue;
        // A hidden or foreign id has no kind among the real tiles.
        const int nKind = TileKind(p->m_nTile);
        if (nKind >= 0 && nKind < kTileKinds) ++anKinds[nKind];
    }
    for (int i = 0; i < nMax; ++i) {
        CMJTileSprite* p = m_apHand[3][i];
        if (!IsStanding(p)) continue;
        const int nKind = TileKind(p->m_nTile);
        if (nKind >= 0 && nKind < kTileKinds && anKinds[nKind] == 4) p->m_bDisabled = 0;
    }
}

// The test is only for null, so laid tiles within the range lose their marks too, not just
// standing ones.
void CMJMainGame::ClearHandMarks() {
    for (int i = 0; i < std::min(GetFullHandTiles(), MJ_ROW_PLACES); ++i) {
        CMJTileSprite* p = m_apHand[3][i];
        if (p == nullptr) continue;
        p->m_bDisabled = 0;
        p->m_bSelected = 0;
    }
}

// ---- dragging own tiles

int CMJMainGame::HitTestOwnHand(int nSkip, int x, int y) {
    // Returns the place under the point for a drag, in the form MoveHandTile takes. nSkip is the
    // index of the dragged tile, which must not hit itself.
    const int nWidth = m_aTileMetrics[0];
    const int nHeight = m_aTileMetrics[1];
    const int nMax = std::min(GetMaxHandTiles(), MJ_ROW_PLACES);
    for (int i = 0; i < nMax; ++i) {
        CMJTileSprite* p = m_apHand[3][i];
        if (!IsStanding(p) || p->m_nIndex == nSkip) continue;
        const int nLeft = static_cast<int>(std::lround(p->GetLeft()));
        // The extra 10 pixels match the height GetHandRect gives the hand's rectangle, so y counts
        // from that rectangle's top.
        if (x >= nLeft && x < nLeft + nWidth && y >= 0 && y < nHeight + 10) return i;
    }
    const int nLast = LastStandingIndex(3);
    // Places grow from right to left on the screen, so a point left of the highest standing tile
    // is past the end of the hand. MoveHandTile reads -1 as that end.
    if (nLast >= 0 && x < static_cast<int>(std::lround(m_apHand[3][nLast]->GetLeft()))) return -1;
    const int nFirst = HasDrawnTile(3) ? 0 : 1;
    CMJTileSprite* pFirst = m_apHand[3][nFirst];
    if (pFirst != nullptr && x > static_cast<int>(std::lround(pFirst->GetLeft())) + nWidth) return nFirst;
    // A point that meets no tile and no end of the row gives back the dragged tile's own index,
    // and MoveHandTile then moves nothing.
    return nSkip;
}

// Going up, nTo is the gap below which the tile lands: from 2 to 5, the tiles at 3 and 4 drop to 2
// and 3 and the moved one takes 4. Going down it lands on nTo itself: from 5 to 2, the tiles at 4,
// 3 and 2 rise by one.
void CMJMainGame::MoveHandTile(int nFrom, int nTo) {
    CMJTileSprite** ppRow = m_apHand[3];
    if (nFrom < 0 || nFrom >= kRowCapacity || !IsStanding(ppRow[nFrom])) return;
    if (nTo == -1) nTo = LastStandingIndex(3) + 1;
    // nTo may equal kRowCapacity because an upward move stops one place short of it. The -1 case
    // depends on this when the last standing tile is in the top place.
    if (nTo < 0 || nTo > kRowCapacity) return;
    CMJTileSprite* pMoved = ppRow[nFrom];
    if (nFrom < nTo) {
        int i = nFrom;
        // Only standing tiles shift; a laid set ends the run.
        for (; i < nTo - 1 && IsStanding(ppRow[i + 1]); ++i) {
            ppRow[i] = ppRow[i + 1];
            ppRow[i]->m_nIndex = i;
        }
        ppRow[i] = pMoved;
        // i may have stopped before the target at a laid set or an empty place, so the index is
        // taken from i and not from nTo.
        pMoved->m_nIndex = i;
    } else if (nFrom > nTo) {
        int i = nFrom;
        for (; i > nTo && IsStanding(ppRow[i - 1]); --i) {
            ppRow[i] = ppRow[i - 1];
            ppRow[i]->m_nIndex = i;
        }
        ppRow[i] = pMoved;
        pMoved->m_nIndex = i;
    }
    // The redraw runs even if no tile changed place, so the sprites are updated from their indices
    // after every accepted drop.
    RedrawHand(3);
}

// Only the own hand has a rectangle here; for another position *pRect is left untouched, so the
// caller must not rely on it being filled.
void CMJMainGame::GetHandRect(int nPosition, RECT* pRect) {
    if (nPosition != 3 || pRect == nullptr) return;
    RECT r{};
    GetSceneRect(&r);
    const int nView = GetViewHeight();
    // A lower view gets a smaller margin. At a view height of 800 it is 7, which puts the bottom
    // edge 42 pixels above the bottom of the scene.
    const int nMargin = nView < 768 ? 5 : (nView < 900 ? 7 : 9);
    const int nWidth = GetFullHandTiles() * m_aTileMetrics[0] + 12;
    const int nHeight = m_aTileMetrics[1] + 10;
    pRect->left = r.left + ((r.right - r.left) / 2 - nWidth / 2);
    pRect->right = pRect->left + nWidth;
    pRect->bottom = r.bottom - nMargin - 35;
    pRect->top = pRect->bottom - nHeight;
}

void CMJMainGame::RedrawHand(int nPosition) {
    if (!IsPosition(nPosition)) return;
    for (CMJTileSprite* p : m_apHand[nPosition])
        if (p != nullptr) p->UpdateView();
    // The click of an own tile depends on the turn, the click mode and the drawn place, so a
    // changed row has to be bound again.
    if (nPosition == 3) RebindHandClicks();
}

// ---- changing the rows

void CMJMainGame::AllocateHandSprites() {
    // A tile still standing (a notice that came during the deal laid it) goes
    // back to the pool: emptying its place alone would leave it on the screen
    // and lose it from the pool.
    for (auto& row : m_apHand)
        for (CMJTileSprite*& s : row) {
            if (s == nullptr) continue;
            s->Reset();
            s->UpdateView();
            s = nullptr;
        }
    const int nFull = std::min(GetFullHandTiles(), MJ_ROW_PLACES);
    for (int p = 0; p < 4; ++p) {
        // Starts at 1 because place 0 is filled only by a draw, in PlaceDrawnTile or RestoreHands.
        // The sprites get a place in the row here but no tile id; those are written later.
        for (int i = 1; i < nFull; ++i) {
            CMJTileSprite* s = GetFreeTileSprite();
            // When the pool runs out, the remaining places stay null, which is why the other row
            // methods have to allow for empty places.
            if (s == nullptr) return;
            s->m_nPlace = TP_HAND;
            s->m_bInHandRow = 1;
            s->m_nSeat = p;
            s->m_nIndex = i;
            s->m_nCount = GetFullHandTiles();
            m_apHand[p][i] = s;
        }
    }
}

// Changes only the ids and redraws nothing, so RedrawHand has to follow. Once place 1 is hidden,
// IsHandFaceUp answers FALSE for the seat.
void CMJMainGame::HideHandFaces(int nPosition) {
    if (!IsPosition(nPosition)) return;
    for (CMJTileSprite* p : m_apHand[nPosition])
        if (IsStanding(p)) p->m_nTile = kHiddenTile;
}

// Writes the list from the drawn place if a tile is there, otherwise from place 1. Empty places
// are stepped over, so no id is lost to a gap in the row.
void CMJMainGame::SetHandTiles(int nPosition, const int* pnTiles) {
    if (!IsPosition(nPosition) || pnTiles == nullptr) return;
    CMJTileSprite** ppRow = m_apHand[nPosition];
    int nPlace = HasDrawnTile(nPosition) ? 0 : 1;
    for (int i = 0; i < kListSize && nPlace < kRowCapacity; ++i) {
        while (nPlace < kRowCapacity && ppRow[nPlace] == nullptr) ++nPlace;
        if (nPlace >= kRowCapacity) break;
        // An entry of -1 hides the current place without moving on, and the next real id takes
        // that same place and shows it again. With no drawn tile, {5, -1, 9} puts 5 at place 1 and
        // 9 at place 2.
        if (pnTiles[i] == -1) {
            ppRow[nPlace]->m_bShown = 0;
            continue;
        }
        ppRow[nPlace]->m_nTile = pnTiles[i];
        ppRow[nPlace]->m_bShown = 1;
        ppRow[nPlace]->m_bFaceUp = 1;
        ++nPlace;
    }
}

// Takes a standing tile out of the row and hands its sprite to the caller, which must give it a
// new place. The sprite keeps its old index and place until then, and the row is not redrawn.
CMJTileSprite* CMJMainGame::TakeTileFromHand(int nPosition, int nTile) {
    if (FindTileIndex(nPosition, nTile) < 0) return nullptr;
    CMJTileSprite** ppRow = m_apHand[nPosition];
    for (int i = std::min(GetFullHandTiles(), MJ_ROW_PLACES) - 1; i >= 0; --i) {
        CMJTileSprite* p = ppRow[i];
        if (!IsStanding(p) || p->m_nTile != nTile) continue;
        // The drawn place has no neighbours to close up, so the hand from place 1 on stays as it
        // is.
        if (i == 0) {
            ppRow[0] = nullptr;
            return p;
        }
        int k = i;
        // Closes the gap so that standing tiles stay contiguous: with 1 to 5 standing and the tile
        // at 3 taken, 4 and 5 drop to 3 and 4 and place 5 is emptied. A laid set stops the shift
        // and keeps its places.
        for (; k + 1 < kRowCapacity && IsStanding(ppRow[k + 1]); ++k) {
            ppRow[k] = ppRow[k + 1];
            ppRow[k]->m_nIndex = k;
        }
        ppRow[k] = nullptr;
        return p;
    }
    return nullptr;
}

// ---- thrown tiles and rivers

BOOL CMJMainGame::HasThrownTile(int nPosition) {
    return IsPosition(nPosition) && IsPresent(m_apThrown[nPosition]) ? TRUE : FALSE;
}

void CMJMainGame::MoveThrownToRiver(int nPosition) {
    if (!IsPosition(nPosition) || m_apThrown[nPosition] == nullptr) return;
    CMJTileSprite** ppRiver = m_apRiver[nPosition];
    CMJTileSprite** ppFree = std::find(ppRiver, ppRiver + MJ_RIVER_PLACES, nullptr);
    // A full river takes nothing: the tile stays on its plate.
    if (ppFree == ppRiver + MJ_RIVER_PLACES) return;
    CMJTileSprite* p = m_apThrown[nPosition];
    p->m_bShown = 1;
    p->m_bFaceUp = 1;
    p->m_nPlace = TP_RIVER;
    p->m_nSeat = nPosition;
    // Place and index must agree with the slot found, since the sprite is drawn from its own
    // fields; RefreshRiver then updates the view.
    p->m_nIndex = static_cast<int>(ppFree - ppRiver);
    *ppFree = p;
    m_apThrown[nPosition] = nullptr;
}

void CMJMainGame::RefreshRiver(int nPosition) {
    if (!IsPosition(nPosition)) return;
    for (CMJTileSprite* p : m_apRiver[nPosition])
        if (p != nullptr) p->UpdateView();
}

// Empties the slot it takes from, so the next tile that MoveThrownToRiver lays fills that place
// again. The caller owns the sprite and must change its place from the river.
CMJTileSprite* CMJMainGame::TakeLastRiverTile(int nPosition) {
    if (!IsPosition(nPosition)) return nullptr;
    for (int i = MJ_RIVER_PLACES - 1; i >= 0; --i) {
        CMJTileSprite* p = m_apRiver[nPosition][i];
        if (!IsPresent(p)) continue;
        m_apRiver[nPosition][i] = nullptr;
        return p;
    }
    return nullptr;
}

// ---- turn state

int CMJMainGame::GetClockValue() {
    return m_pClock != nullptr ? m_pClock->GetValue() : 0;
}

void CMJMainGame::SetClockValue(int nSeconds) {
    if (nSeconds < 0 || m_pClock == nullptr) return;
    m_pClock->SetValue(nSeconds);
}

void CMJMainGame::DecrementClock() {
    if (m_pClock != nullptr) m_pClock->AddValue(-1);
}

void CMJMainGame::SetClickMode(int nMode) {
    const bool bChanged = m_anTurn[kTurnClickMode] != nMode;
    m_anTurn[kTurnClickMode] = nMode;
    // The mode is stored first because BindTileClick reads it back through GetClickMode.
    if (bChanged) RebindHandClicks();
}

void CMJMainGame::ClearTurnState() {
    std::fill(std::begin(m_anTurn), std::end(m_anTurn), 0);
}

// Sets the turn at once, without a walk, so both the turn frame and the shown frame change. A
// negative frame is recorded but leaves the picture alone.
void CMJMainGame::SetTurnFrame(int nFrame) {
    m_anTurn[kTurnFrame] = nFrame;
    m_anTurn[kTurnShownFrame] = nFrame;
    if (m_pClockHand != nullptr && nFrame >= 0) {
        m_pClockHand->SetFrame(static_cast<WORD>(nFrame));
        m_pClockHand->Refresh();
    }
}

// The arrow has eight frames in a circle, and a position's turn is the even frame 2 * position.
// The turn frame changes at once, while the shown frame follows step by step through
// StepTurnAnimation.
void CMJMainGame::SetTurn(int nFrom, int nTo) {
    m_anTurn[kTurnFrame] = nTo;
    // Frame 6 is position 3, the own seat. Its tiles must be bound again both when the own turn
    // starts and when it ends.
    if (nFrom == 6 || nTo == 6) RebindHandClicks();
    if (nTo == nFrom || nTo % 2 != 0) return;
    int anFrames[kArrowFrames];
    std::fill(std::begin(anFrames), std::end(anFrames), -1);
    int nSteps = 0;
    switch (std::abs(nTo - nFrom)) {
        // Opposite seats: the arrow goes down through four frames and wraps below 0. From 2 to 6
        // it shows 1, 0, 7, 6.
        case 4:
            for (int k = 1; k <= 4; ++k) {
                const int f = nFrom - k;
                anFrames[nSteps++] = f < 0 ? f + 8 : f;
            }
            break;
        // A difference of 6 is the short way between frames 0 and 6 over the wrap, with 7 between
        // them: 0 to 6 shows 7, 6 and 6 to 0 shows 7, 0.
        case 6:
            anFrames[nSteps++] = 7;
            anFrames[nSteps++] = nTo;
            break;
        case 2:
            anFrames[nSteps++] = nTo > nFrom ? nFrom + 1 : nFrom - 1;
            anFrames[nSteps++] = nTo;
            break;
        default:
            break;
    }
    if (nSteps == 0) return;
    // A new walk replaces one still under way.
    if (m_nArrowWalkId != 0) StopAction(m_nArrowWalkId);
    // The frames must be in the member before the steps are started, because the local array is
    // gone when the first one arrives.
    std::copy(std::begin(anFrames), std::end(anFrames), std::begin(m_anArrowFrames));
    MsgRecord rec;
    MakeMsgRecord(&rec, GetId(), NM_MJ_TURN_ARROW_STEP, 0, 0);
    m_nArrowWalkId = RepeatEvent(kArrowStepMs, nSteps, &rec);
}

// Each call uses up one frame: it shows the first entry still in range, overwrites it with -1 and
// returns. The list must have kArrowFrames entries.
void CMJMainGame::StepTurnAnimation(int* pnFrames) {
    if (pnFrames == nullptr) return;
    for (int i = 0; i < kArrowFrames; ++i) {
        if (pnFrames[i] < 0 || pnFrames[i] > 8) continue;
        // Frame 8 is accepted as another name for 0, the point where the circle closes.
        const int nFrame = pnFrames[i] == 8 ? 0 : pnFrames[i];
        pnFrames[i] = -1;
        m_anTurn[kTurnShownFrame] = nFrame;
        if (m_pClockHand != nullptr) {
            m_pClockHand->SetFrame(static_cast<WORD>(nFrame));
            m_pClockHand->Refresh();
        }
        return;
    }
}

void CMJMainGame::StartTurnState() {
    m_anTurn[0] = 1;
    m_anTurn[kTurnDrawn] = 1;
    m_anTurn[3] = 1;
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    if (pContext == nullptr) return;
    SetClockValue(pContext->IsDiscardPhase() ? pContext->GetTurnSeconds() : pContext->GetClaimSeconds());
    const int p = ChairToPosition(pContext->GetCurrentChair());
    // Position 3 gives frame 6, the only one under which BindTileClick arms the own tiles, hence
    // the rebinding below.
    SetTurnFrame(2 * p);
    if (GetTurnFrame() == 6) RebindHandClicks();
}

// ---- restores from a table state

void CMJMainGame::RestoreHands() {
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    CGameFrameApp* pApp = GetApplication();
    if (pContext == nullptr) return;
    const int nFull = GetFullHandTiles();
    // A turn begins before its draw: the player to move holds a drawn tile
    // only when his standing tiles are one over whole sets of three (a
    // state taken between the turn's start and the draw shows none, and the
    // draw that follows fills the slot).
    const int nTurnChair = pContext->GetCurrentChair();
    // With 13 tiles the remainder is 1, with 14 it is 2. Laying a set of three keeps this true: 11
    // standing tiles still mean that one is drawn.
    if (pContext->IsDiscardPhase() && pContext->GetSeatTileCount(nTurnChair) % 3 == 2) {
        const int p = ChairToPosition(nTurnChair);
        CMJTileSprite* s = IsPosition(p) ? GetFreeTileSprite() : nullptr;
        if (s != nullptr) {
            s->m_bShown = 1;
            s->m_bInHandRow = 1;
            s->m_nPlace = TP_HAND;
            s->m_nSeat = p;
            s->m_nIndex = 0;
            s->m_nCount = nFull;
            // Another seat's drawn tile is a back.
            s->m_nTile = kHiddenTile;
            // Whatever was in the drawn place is overwritten, so the rows should come fresh from
            // AllocateHandSprites, which empties it.
            m_apHand[p][0] = s;
        }
    }
    const int nOwnChair = PositionToChair(3);
    const int n = std::clamp(pContext->GetSeatTileCount(nOwnChair), 0, kRowCapacity);
    // If the own seat holds a drawn tile, the first id of the hand goes to place 0 and replaces
    // the hidden one set above.
    const int nFirst = m_apHand[3][0] != nullptr ? 0 : 1;
    // A replay gets its drawn place above, but the own hand is not filled from the context here.
    if (pApp != nullptr && pApp->IsReplayMode()) return;
    int anOwn[kListSize];
    ClearHand(anOwn);
    const bool bLookOn = pApp != nullptr && pApp->IsLookOn();
    if (!bLookOn) pContext->GetMyHand(anOwn);
    // Never past the row's places, whatever count the record held.
    for (int k = 0; k < n && nFirst + k < kRowCapacity; ++k) {
        CMJTileSprite* s = m_apHand[3][nFirst + k];
        if (s == nullptr) continue;
        s->m_bShown = 1;
        s->m_bInHandRow = 1;
        // The own hand is not even read when looking on, so the list holds only -1; the tiles are
        // set as backs instead.
        if (bLookOn) {
            s->m_nTile = kHiddenTile;
            s->m_bFaceUp = 0;
            continue;
        }
        s->m_nTile = anOwn[k];
        s->m_bFaceUp = 1;
        if (IsWildTile(anOwn[k])) s->m_bMarked = 1;
    }
}

void CMJMainGame::RestoreMelds() {
    const int nFull = std::min(GetFullHandTiles(), MJ_ROW_PLACES);
    for (auto& row : m_apHand)
        for (int i = 1; i < nFull; ++i)
            if (row[i] != nullptr) row[i]->m_bShown = 1;
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    if (pContext == nullptr) return;
    DWORD nLength = 0;
    const BYTE* pBlock = pContext->GetMeldsBlock(&nLength);
    if (pBlock == nullptr) return;
    for (int nList = 0; nList < 5; ++nList) {
        for (int nChair = 0; nChair < 4; ++nChair) {
            const int p = ChairToPosition(nChair);
            if (!IsPosition(p)) continue;
            // The clamp keeps a bad count from running past the sets stored for this chair.
            const int nCount = std::clamp(BlockWord(pBlock, nLength, Block::MeldCountWord(nList, nChair), 0),
                                          0, Block::kMeldsPerChair);
            for (int m = 0; m < nCount; ++m) {
                const int r = Block::MeldWord(nList, nChair, m, 0);
                int w[7];
                for (int k = 0; k < 7; ++k) w[k] = BlockWord(pBlock, nLength, r + k, -1);
                BYTE body[48] = {};
                PutWord(body, 3, nChair);
                PutWord(body, 4, w[4]);
                // The words are rearranged into the message body the Lay methods take. A set of
                // three puts its third stored word in word 5 and marks word 8 with -1; a gang puts
                // its fourth there and fills 6 to 8 with the first three.
                if (nList < 2) {
                    PutWord(body, 5, w[2]);
                    PutWord(body, 6, w[0]);
                    PutWord(body, 7, w[1]);
                    PutWord(body, 8, -1);
                } else {
                    PutWord(body, 5, w[3]);
                    PutWord(body, 6, w[0]);
                    PutWord(body, 7, w[1]);
                    PutWord(body, 8, w[2]);
                }
                switch (nList) {
                    case 0:
                        LayClaimSet(p, kMeldPeng, body, TRUE);
                        break;
                    case 1:
                        LayClaimSet(p, kMeldChi, body, TRUE);
                        break;
                    case 2:
                        LayDiscardGang(p, body, TRUE);
                        break;
                    case 3:
                        LayConcealedGang(p, body, TRUE);
                        break;
                    default:
                        LayAddedGang(p, body, TRUE);
                        break;
                }
            }
        }
    }
}

void CMJMainGame::RestoreRivers() {
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    if (pContext == nullptr) return;
    DWORD nLength = 0;
    const BYTE* pBlock = pContext->GetMeldsBlock(&nLength);
    if (pBlock == nullptr) return;
    for (int nChair = 0; nChair < 4; ++nChair) {
        const int p = ChairToPosition(nChair);
        if (!IsPosition(p)) continue;
        const int nCount =
            std::clamp(BlockWord(pBlock, nLength, Block::DiscardCountWord(nChair), 0), 0, MJ_RIVER_PLACES);
        // The table lists a laid-out flower among the seat's discards too; the
        // view counts it on the seat's board (as when it was laid), not in the river.
        const int nFlowers =
            std::clamp(BlockWord(pBlock, nLength, Block::FlowerCountWord(nChair), 0), 0, MJ_RIVER_PLACES);
        auto isFlower = [&](int nTile) {
            for (int f = 0; f < nFlowers; ++f)
                if (BlockWord(pBlock, nLength, Block::FlowerWord(nChair, f), -1) == nTile) return true;
            return false;
        };
        // The river place is counted apart from the list index so that a skipped flower leaves no
        // gap: discards 10, 140, 20 with 140 laid out as a flower fill places 0 and 1.
        int nPlace = 0;
        for (int i = 0; i < nCount; ++i) {
            const int nTile = BlockWord(pBlock, nLength, Block::DiscardWord(nChair, i), -1);
            if (nTile == -1) break;
            if (isFlower(nTile)) continue;
            CMJTileSprite* s = GetFreeTileSprite();
            if (s == nullptr) return;
            s->m_nTile = nTile;
            s->m_bShown = 1;
            s->m_bFaceUp = 1;
            s->m_nPlace = TP_RIVER;
            s->m_nSeat = p;
            s->m_nIndex = nPlace;
            m_apRiver[p][nPlace++] = s;
            s->UpdateView();
        }
    }
}

// Outside the discard phase the last throw is still open to claims, so it belongs on the plate. It
// is taken back out of the river, which means RestoreRivers has to run first.
void CMJMainGame::RestoreThrownTile() {
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    if (pContext == nullptr || pContext->IsDiscardPhase()) return;
    const int nTurn = ChairToPosition(pContext->GetCurrentChair());
    if (!IsPosition(nTurn)) return;
    const int q = NextPosition(nTurn);
    // A seat that still shows its thrown tile keeps it.
    if (!IsPosition(q) || m_apThrown[q] != nullptr) return;
    // Taken only after the plate is known to be empty; otherwise the river would lose a tile that
    // has nowhere to go.
    CMJTileSprite* s = TakeLastRiverTile(q);
    if (s == nullptr) return;
    s->m_bShown = 1;
    s->m_nPlace = TP_THROWN;
    m_apThrown[q] = s;
    s->UpdateView();
}

// Gives the boards the flowers that RestoreRivers leaves out of the rivers, with one AddFlower
// call for each listed tile up to the first -1.
void CMJMainGame::RestoreFlowerCounts() {
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    if (pContext == nullptr) return;
    DWORD nLength = 0;
    const BYTE* pBlock = pContext->GetMeldsBlock(&nLength);
    if (pBlock == nullptr) return;
    for (int nChair = 0; nChair < 4; ++nChair) {
        const int p = ChairToPosition(nChair);
        if (!IsPosition(p) || m_apBoard[p] == nullptr) continue;
        const int nCount =
            std::clamp(BlockWord(pBlock, nLength, Block::FlowerCountWord(nChair), 0), 0, MJ_RIVER_PLACES);
        for (int i = 0; i < nCount; ++i) {
            if (BlockWord(pBlock, nLength, Block::FlowerWord(nChair, i), -1) == -1) break;
            m_apBoard[p]->AddFlower();
        }
    }
}
