// This game's hand order: ordinary tiles by descending kind, then the riff
// tiles (the red dragon and the riff tile's kind), then the wild tiles; the
// drawn tile sorted into the standing tiles; the tail of the own hand sorted
// again after a discard; the riff tint of the own hand.
//
// A row is MJ_ROW_PLACES sprite pointers: place 0 holds the drawn tile, the
// standing tiles follow from place 1 without gaps, the laid sets above them.
#include <algorithm>

#include "framework/app/GameFrameApp.h"
#include "game/MyCardSprite.h"
#include "game/MyGameData.h"
#include "game/MyMainGame.h"
#include "game/MyMainGameWords.h"
#include "mjclient/GameContext.h"
#include "rules/MJTiles.h"

namespace {

// Keys of the two groups below every ordinary key (those are 1-47).
constexpr int kFirstRiffKey = -1;
constexpr int kFirstWildKey = -10;

CGameContext* TableOf(IGameContext* pContext) {
    return dynamic_cast<CGameContext*>(pContext);
}

}  // namespace

void CMyMainGame::CreateTileSprites() {
    for (CMJTileSprite*& pSprite : m_apTilePool) {
        pSprite = new CMyCardSprite();
        AddObject(pSprite);
        pSprite->Reset();
        pSprite->m_nPlace = TP_FREE;
        pSprite->Hide();
        pSprite->Refresh();
    }
}

int CMyMainGame::TileKind(int nTile) {
    return TileSuit(nTile) * 10 + TileValue(nTile);
}

int CMyMainGame::GetRiffTile() {
    CGameContext* pTable = TableOf(GetGameContext());
    const int nTile = pTable != nullptr ? pTable->GetRiffTile() : -1;
    if (nTile >= 0 && MJ_GetTileKind(nTile, 0) == kRedDragonKind) return kRiffStandIn;
    return nTile;
}

BOOL CMyMainGame::IsRiffTile(int nTile) {
    if (nTile < 0) return FALSE;
    const int nKind = MJ_GetTileKind(nTile, 0);
    if (nKind == MJ_GetTileKind(kRedDragonTile, 0)) return TRUE;
    return m_nRiffTile >= 0 && nKind == MJ_GetTileKind(m_nRiffTile, 0) ? TRUE : FALSE;
}

void CMyMainGame::SortTiles(CMJTileSprite** ppRow, int nFirst, int nLast) {
    if (ppRow == nullptr) return;
    nFirst = std::max(nFirst, 0);
    nLast = std::min(nLast, MJ_ROW_PLACES - 1);
    if (nFirst >= nLast) return;

    CGameContext* pTable = TableOf(GetGameContext());
    const bool bWildGroup = pTable == nullptr || pTable->IsWildGroupOff() == 0;
    const auto dwRule = static_cast<DWORD>(m_nRoundPhase);
    const int nDragonKind = MJ_GetTileKind(kRedDragonTile, dwRule);
    const int nRiffKind = m_nRiffTile >= 0 ? MJ_GetTileKind(m_nRiffTile, dwRule) : nDragonKind;

    // Keys in place order, then a stable sort by descending key: tiles of
    // one key keep their order, as each key's ids are handed back in turn.
    struct Entry {
        int nKey;
        int nTile;
    };
    Entry aEntries[MJ_ROW_PLACES];
    int nCount = 0;
    int nWildKey = kFirstWildKey;
    int nRiffKey = kFirstRiffKey;
    for (int i = nFirst; i <= nLast; ++i) {
        if (ppRow[i] == nullptr) continue;
        const int nTile = ppRow[i]->m_nTile;
        int nKey = 0;
        if (bWildGroup && IsWildTile(nTile)) {
            nKey = nWildKey--;
        } else if (nTile >= 0 && (MJ_GetTileKind(nTile, dwRule) == nDragonKind ||
                                  MJ_GetTileKind(nTile, dwRule) == nRiffKind)) {
            nKey = nRiffKey--;
        } else {
            nKey = TileKind(nTile);
        }
        aEntries[nCount++] = Entry{nKey, nTile};
    }
    // Insertion sort: at most a row's places, no allocation, stable.
    for (int i = 1; i < nCount; ++i) {
        const Entry e = aEntries[i];
        int j = i;
        for (; j > 0 && aEntries[j - 1].nKey < e.nKey; --j) aEntries[j] = aEntries[j - 1];
        aEntries[j] = e;
    }
    int k = 0;
    for (int i = nFirst; i <= nLast; ++i)
        if (ppRow[i] != nullptr) ppRow[i]->m_nTile = aEntries[k++].nTile;
}

void CMyMainGame::InsertDrawnTileOf(int nPosition) {
    if (nPosition < 0 || nPosition > 3) return;
    CMJTileSprite** ppRow = m_apHand[nPosition];
    CMJTileSprite* s = ppRow[0];
    if (s == nullptr || s->m_bShown == 0) return;
    const int t = s->m_nTile;
    // With no standing tile left the drawn one becomes the first.
    const int k = std::max(LastStandingIndex(nPosition), 0);
    // The place the row grows into must be free: a laid set there, or the
    // row's end, means the standing area is full and the tile stays.
    const int nCapacity = std::min(GetMaxHandTiles(), MJ_ROW_PLACES);
    if (k + 1 >= nCapacity || ppRow[k + 1] != nullptr) return;

    CGameContext* pTable = TableOf(GetGameContext());
    const bool bWildGroup = pTable == nullptr || pTable->IsWildGroupOff() == 0;
    int nTo = k + 1;
    if (bWildGroup && IsWildTile(t)) {
        s->m_bMarked = 1;
    } else {
        const int nKey = TileKind(t);
        int i = k;
        for (; i >= 1; --i) {
            CMJTileSprite* p = ppRow[i];
            if (p == nullptr || IsWildTile(p->m_nTile) || IsRiffTile(p->m_nTile)) continue;
            if (TileKind(p->m_nTile) >= nKey) break;
        }
        if (i < 1) i = 0;
        for (int j = k; j >= i + 1; --j) {
            ppRow[j + 1] = ppRow[j];
            if (ppRow[j + 1] != nullptr) ppRow[j + 1]->m_nIndex = j + 1;
        }
        nTo = i + 1;
    }
    ppRow[nTo] = s;
    s->m_nTile = t;
    s->m_nIndex = nTo;
    ppRow[0] = nullptr;
}

bool CMyMainGame::CanResortOwnHand() {
    IGameContext* pContext = GetGameContext();
    if (pContext == nullptr || !pContext->IsPlaying()) return false;
    if (m_bSorting != 0 || GetClickMode() != 0 || HasDisabledTile()) return false;
    const int nLast = LastStandingIndex(3);
    if (nLast < 0 || nLast >= MJ_ROW_PLACES) return false;
    return m_apHand[3][nLast] != nullptr && m_apHand[3][nLast]->IsVisible();
}

void CMyMainGame::ResortHandTail() {
    if (!CanResortOwnHand()) return;
    CMJTileSprite** ppRow = m_apHand[3];
    const int nPlaces = std::min(GetMaxHandTiles(), MJ_ROW_PLACES);
    auto standing = [](const CMJTileSprite* p) {
        return p != nullptr && p->m_bInHandRow != 0 && p->m_bShown != 0;
    };
    int nFirst = -1;
    for (int i = 0; i < nPlaces && nFirst < 0; ++i)
        if (standing(ppRow[i]) && (IsWildTile(ppRow[i]->m_nTile) || IsRiffTile(ppRow[i]->m_nTile)))
            nFirst = i;
    int nLast = -1;
    for (int i = nPlaces - 1; i >= 0 && nLast < 0; --i)
        if (standing(ppRow[i])) nLast = i;
    if (nFirst <= 0) return;
    CMyMainGame::SortTiles(ppRow, nFirst, nLast);
    RedrawHand(3);
}

void CMyMainGame::SortWholeHand() {
    if (m_bAutoPlay != 0) OnAutoPlayButton();
    if (!CanResortOwnHand()) return;
    SortTiles(m_apHand[3], HasDrawnTile(3) ? 0 : 1, LastStandingIndex(3));
    RedrawHand(3);
}

void CMyMainGame::MarkRiffTiles() {
    IGameContext* pContext = GetGameContext();
    if (auto* pData = dynamic_cast<CMyGameData*>(pContext)) pData->SetPendingWord(0);
    CGameFrameApp* pApp = GetApplication();
    CGameContext* pTable = TableOf(pContext);
    if (pApp == nullptr || pApp->IsLookOn() || pTable == nullptr) return;
    const int nOffset = HasDrawnTile(3) ? 0 : 1;
    int anHand[32];
    std::fill(std::begin(anHand), std::end(anHand), -1);
    pTable->GetMyHand(anHand);
    const int n = std::clamp(pTable->GetSeatTileCount(pApp->GetMySeat()), 0, 32);
    const auto dwRule = static_cast<DWORD>(m_nRoundPhase);
    const int nDragonKind = MJ_GetTileKind(kRedDragonTile, dwRule);
    const int nRiffKind = m_nRiffTile >= 0 ? MJ_GetTileKind(m_nRiffTile, dwRule) : nDragonKind;
    for (int i = 0; i < n; ++i) {
        // An empty entry (-1) is no tile of any kind.
        if (anHand[i] < 0) continue;
        const int nKind = MJ_GetTileKind(anHand[i], dwRule);
        if (nKind != nDragonKind && nKind != nRiffKind) continue;
        const int nPlace = nOffset + i;
        if (nPlace < MJ_ROW_PLACES && m_apHand[3][nPlace] != nullptr) m_apHand[3][nPlace]->m_bMarked = 2;
    }
}
