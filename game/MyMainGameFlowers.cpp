// Laying out wild and riff tiles (the own request and another seat's
// notice), the gang offer after a draw, the single gang choice, and the
// kind-4 gang: three tiles of the riff reference tile's kind, asked of the
// server and laid in the own row as three tiles with the middle one face up.
// A laid-out tile is not kept aside: it goes to the seat's river (its next
// free place) and multiplies the seat's board.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>

#include "framework/app/GameFrameApp.h"
#include "game/MyGameCodes.h"
#include "game/MyGameConnect.h"
#include "game/MyMainGame.h"
#include "game/MyMainGameWords.h"
#include "mjclient/GameBodies.h"
#include "mjclient/GameCodes.h"
#include "mjclient/GameContext.h"
#include "mjclient/MJRowSprites.h"
#include "mjclient/MJTileSprite.h"
#include "net/ByteBuffer.h"
#include "platform/win/Cursor.h"
#include "rules/MJTiles.h"
#include "rules/MyGameTable.h"

namespace {

// The side the own laid sets are seen from.
constexpr int kOwnSetSide = 1;
// The kinds the gang offer counts.
constexpr int kKindSlots = CMyMainGame::kGangKindSlots;
// Voices of a laid-out tile.
constexpr int kVoiceWild = 12;
constexpr int kVoiceRiff = 13;
// A draw record: 8 words, word 1 the replacement tile (kDrawTile), word 2 its wall place.
constexpr int kDrawWall = 2;
// The flower notice: chair, laid-out tile, replacement tile, its wall place.
constexpr DWORD kFlowerBytes = 28;
constexpr int kFlowerChair = 3;
constexpr int kFlowerTile = 4;
constexpr int kFlowerReplacement = 5;
constexpr int kFlowerWall = 6;
// The kind-4 gang body: the gang tile, its two partners.
constexpr int kKind4GangBytes = 64;
constexpr int kGangTile = 5;
constexpr int kGangOwn1 = 6;
constexpr int kGangOwn2 = 7;
// Only the first 136 pooled sprites make up the wall.
constexpr int kWallTiles = 136;
// The gang button is offered only while more than this many wall tiles are left.
constexpr int kGangWallReserve = 4;

// The kind of a tile id with rule word 0; -1 for no tile or a kind outside the counts.
int SlotKindOf(int nTile) {
    if (nTile < 0 || nTile > kLastTile) return -1;
    const int nKind = MJ_GetTileKind(nTile, 0);
    return nKind >= 0 && nKind < kKindSlots ? nKind : -1;
}

int TurnSeconds(CGameContext* pContext) {
    return pContext != nullptr ? pContext->GetTurnSeconds() : 0;
}

int ClaimSeconds(CGameContext* pContext) {
    return pContext != nullptr ? pContext->GetClaimSeconds() : 0;
}

// A replacement names a real tile on a place of the wall.
bool IsUsableDraw(CMJMainGame* pView, const BYTE* pDraw) {
    const int nTile = Word(pDraw, kDrawTile);
    const int nWall = Word(pDraw, kDrawWall);
    const int nWallSize = std::min(pView->GetWallTileCount(), MJ_TILE_POOL);
    return nTile >= 0 && nTile <= kLastTile && nWall >= 0 && nWall < nWallSize;
}

// The first set block whose three top places will all be empty once the
// gang's own tiles have left the row: each place is empty, or holds a
// standing tile that is taken (listed in pnTaken) or that moves down below
// the block (above nHighestAfter, the top of the standing run afterwards).
// Only the four block tops are looked at; -1 when every block is taken.
int FindFreeBlock(CMJTileSprite* const* ppRow, int nHighestAfter, const int* pnTaken, int nTaken) {
    for (int b = 0; b < kSetBlocks; ++b) {
        const int nTop = kSetBlockTop[b];
        bool bFree = true;
        for (int k = 0; k < 3 && bFree; ++k) {
            const int i = nTop - k;
            const CMJTileSprite* p = ppRow[i];
            if (p == nullptr) continue;
            const bool bTaken = std::find(pnTaken, pnTaken + nTaken, i) != pnTaken + nTaken;
            bFree = p->m_bInHandRow != 0 && (bTaken || i > nHighestAfter);
        }
        if (bFree) return b;
    }
    return -1;
}

}  // namespace

// ---------------------------------------------------------------- the multiplier of a laid-out tile

void CMyMainGame::MultiplySeatForLaidOutTile(int nPosition, int nTile) {
    if (!IsPos(nPosition)) return;
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    const int nKind = SlotKindOf(nTile);
    if (pContext == nullptr || nKind < 0) return;
    int nVoice = -1;
    if (nKind == SlotKindOf(pContext->GetWildTile1()))
        nVoice = kVoiceWild;
    else if (IsRiffTile(nTile))
        nVoice = kVoiceRiff;
    if (nVoice < 0) return;
    MultiplySeatForTile(nPosition, nTile);
    PlayActionVoice(nPosition, ActionVoiceName(nVoice));
}

// ---------------------------------------------------------------- laying out

BOOL CMyMainGame::SendFlower(int nPlace) {
    if (nPlace < 0 || nPlace >= kRowCapacity || !Plays(GetApplication())) return FALSE;
    const CMJTileSprite* s = m_apHand[kOwnPosition][nPlace];
    // Only a tile the own hand holds standing may be laid out.
    if (!IsStanding(s)) return FALSE;
    const int nTile = s->m_nTile;
    BYTE abDraw[kDrawBytes] = {};
    if (!RequestFlower(nTile, abDraw)) return FALSE;
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    EnableAllActionButtons(FALSE);
    SetClickMode(0);
    m_anTurn[kTurnDrawn] = 0;
    SetClockValue(TurnSeconds(pContext));
    SetTurn(GetTurnFrame(), kOwnArrow);
    PlaySoundByName("SndCatch");
    if (CMJTileSprite* pTaken = TakeTileFromHand(kOwnPosition, nTile)) {
        MultiplySeatForLaidOutTile(kOwnPosition, nTile);
        // A tile still on the plate goes first, so that none is lost.
        MoveThrownToRiver(kOwnPosition);
        pTaken->m_nDepth = kThrownDepth;
        pTaken->m_nPlace = TP_THROWN;
        pTaken->m_bInHandRow = 0;
        m_apThrown[kOwnPosition] = pTaken;
        pTaken->UpdateView();
    }
    MoveThrownToRiver(kOwnPosition);
    RefreshRiver(kOwnPosition);
    ClearHandMarks();
    InsertDrawnTile();
    RedrawHand(kOwnPosition);
    ResortHandTail();
    // No replacement (or a reply naming no real tile): the turn passes on.
    if (Word(abDraw, kDrawTile) == TILE_NONE || !IsUsableDraw(this, abDraw)) {
        SetClockValue(ClaimSeconds(pContext));
        SetTurn(kOwnArrow, kNextArrow);
        return FALSE;
    }
    // The notice owns its copy of the record; a notice never delivered
    // frees it with the view.
    auto pCopy = std::make_unique<BYTE[]>(kDrawBytes);
    std::memcpy(pCopy.get(), abDraw, kDrawBytes);
    MsgRecord rec;
    MakeMsgRecord(&rec, GetId(), NM_MJ_FLOWER_DRAW, reinterpret_cast<uintptr_t>(pCopy.get()), 0);
    if (AddDelayedEvent(kReplacementDelayMs, &rec) != 0) m_drawNoticeRecords.push_back(std::move(pCopy));
    return TRUE;
}

void CMyMainGame::OnFlowerNotify(const BYTE* pBody, DWORD nLength) {
    if (pBody == nullptr || nLength < kFlowerBytes) return;
    const int nChair = Word(pBody, kFlowerChair);
    const int p = ChairToPosition(nChair);
    // A player laid its own tile out from its reply.
    if (!IsPos(p) || IsOwnCompletion(nChair)) return;
    const int nTile = Word(pBody, kFlowerTile);
    const int nReplacement = Word(pBody, kFlowerReplacement);
    if (nTile < 0 || nTile > kLastTile) return;
    CMJTileSprite** ppRow = m_apHand[p];
    if (IsHandFaceUp(p)) {
        if (CMJTileSprite* s = TakeTileFromHand(p, nTile)) {
            MoveThrownToRiver(p);
            s->m_nDepth = kThrownDepth;
            s->m_nPlace = TP_THROWN;
            s->m_bInHandRow = 0;
            m_apThrown[p] = s;
            s->UpdateView();
        }
        MoveThrownToRiver(p);
        RefreshRiver(p);
        InsertDrawnTileOf(p);
        RedrawHand(p);
    } else {
        CMJTileSprite* s = ppRow[kRowDrawnPlace];
        // Before the rows are dealt the row is still empty: the tile comes
        // from the pool, as a tile thrown then does.
        if (s == nullptr && m_bDealShowing) s = TakeDealtThrow(p);
        if (s != nullptr) {
            MoveThrownToRiver(p);
            s->m_nTile = nTile;
            s->m_nDepth = kThrownDepth;
            s->m_nPlace = TP_THROWN;
            s->m_bInHandRow = 0;
            ppRow[kRowDrawnPlace] = nullptr;
            m_apThrown[p] = s;
            s->UpdateView();
        }
        MoveThrownToRiver(p);
        RefreshRiver(p);
    }
    MultiplySeatForLaidOutTile(p, nTile);
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    m_anTurn[kTurnDrawn] = 0;
    SetClockValue(TurnSeconds(pContext));
    SetTurn(GetTurnFrame(), 2 * p);
    if (nReplacement == TILE_NONE) {
        SetTurn(2 * p, 2 * PrevPosition(p));
        SetClockValue(ClaimSeconds(pContext));
        return;
    }
    PlaceDrawnTile(p, Word(pBody, kFlowerWall), nReplacement);
    EndClaimChoice();
}

// ---------------------------------------------------------------- the gang offer

int CMyMainGame::CountWallTiles() {
    int n = 0;
    for (int i = 0; i < std::min(kWallTiles, MJ_TILE_POOL); ++i) {
        const CMJTileSprite* p = m_apTilePool[i];
        if (p != nullptr && p->m_nPlace == TP_WALL) ++n;
    }
    return n;
}

void CMyMainGame::UpdateGangButton() {
    if (CountWallTiles() <= kGangWallReserve || !HasDrawnTile(kOwnPosition)) return;
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    const int w1 = pContext != nullptr ? pContext->GetWildTile1() : -1;
    const int w2 = pContext != nullptr ? pContext->GetWildTile2() : -1;
    const int nRiffRef = pContext != nullptr ? pContext->GetRiffTile() : -1;
    const int nRiffKind = SlotKindOf(nRiffRef);
    // All own tiles but gangs and chis (and the riff kind's pengs), the
    // pengs, the standing tiles, the gangs.
    int anAll[kListSize], anPengs[kListSize], anStanding[kListSize], anGangs[kListSize];
    for (int* pList : {anAll, anPengs, anStanding, anGangs}) std::fill(pList, pList + kListSize, -1);
    const int nMax = std::min(GetMaxHandTiles(), kListSize);
    for (int i = 0; i < nMax; ++i) {
        const CMJTileSprite* p = m_apHand[kOwnPosition][i];
        if (p == nullptr || !p->m_bShown) continue;
        const int nTile = p->m_nTile;
        switch (p->m_nMeld) {
            case 0:
                anStanding[i] = nTile;
                anAll[i] = nTile;
                break;
            case kMeldPeng:
                anPengs[i] = nTile;
                if (nRiffKind < 0 || SlotKindOf(nTile) != nRiffKind) anAll[i] = nTile;
                break;
            case kMeldGang:
                anGangs[i] = nTile;
                break;
            default:
                break;
        }
    }
    int* pOffer = m_aClaimOffers[kOfferGang];
    int* pCandidates = pOffer + kOfferList;
    int nFound = MJ_MyFindAnyGang(anAll, anPengs, anStanding, anGangs, kListSize, w1, w2,
                                  static_cast<DWORD>(GetTileRuleMode()), pCandidates, nRiffRef);
    if ((nFound & MJ_CLAIM_GANG) == 0 && nRiffKind >= 0) {
        // The finder leaves the riff reference kind out of its concealed
        // gangs: the kind-4 gang (three of that kind standing, or four) is
        // offered here, its standing tiles the candidates.
        int anChoices[kGangKindSlots];
        CountGangChoices(anChoices);
        if (anChoices[nRiffKind] > 0) {
            int n = 0;
            for (int i = 0; i < kListSize; ++i)
                if (anStanding[i] >= 0 && SlotKindOf(anStanding[i]) == nRiffKind)
                    pCandidates[n++] = anStanding[i];
            if (n >= kKind4Tiles)
                nFound = MJ_CLAIM_GANG;
            else
                std::fill(pCandidates, pCandidates + kListSize, -1);
        }
    }
    BOOL bOffered = FALSE;
    if ((nFound & MJ_CLAIM_GANG) != 0) {
        const int nCount = CountHand(pCandidates);
        pOffer[kOfferCount] = nCount;
        // A candidate already lying in a laid set cannot be played; the
        // bound shrinks as such candidates are met.
        int nLeft = nCount;
        for (int k = 0; k < nLeft && k < kListSize; ++k) {
            const int nPlace = FindTileIndex(kOwnPosition, pCandidates[k]);
            const CMJTileSprite* p = nPlace >= 0 ? m_apHand[kOwnPosition][nPlace] : nullptr;
            if (p != nullptr && p->m_bInHandRow == 0) --nLeft;
        }
        bOffered = nLeft > 0 ? TRUE : FALSE;
    }
    pOffer[kOfferAvailable] = bOffered;
    ShowActionButton(kActionGang, bOffered);
}

int CMyMainGame::CountGangChoices(int anChoices[kGangKindSlots]) {
    std::fill(anChoices, anChoices + kGangKindSlots, 0);
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    const int nRiffKind = SlotKindOf(pContext != nullptr ? pContext->GetRiffTile() : -1);
    const int nWildKind = SlotKindOf(pContext != nullptr ? pContext->GetWildTile1() : -1);
    // Kinds in the hand (pengs included), in laid pengs and in laid gangs.
    int anHand[kKindSlots] = {}, anPengs[kKindSlots] = {}, anGangs[kKindSlots] = {};
    const int nMax = std::min(GetMaxHandTiles(), MJ_ROW_PLACES);
    for (int i = 0; i < nMax; ++i) {
        const CMJTileSprite* p = m_apHand[kOwnPosition][i];
        if (p == nullptr || !p->m_bShown) continue;
        const int nKind = SlotKindOf(p->m_nTile);
        if (nKind < 0) continue;
        // A peng of the riff kind makes no gang.
        if (p->m_nMeld == kMeldPeng && nKind == nRiffKind) continue;
        if (p->m_nMeld == 0 || p->m_nMeld == kMeldPeng) ++anHand[nKind];
        if (p->m_nMeld == kMeldGang) ++anGangs[nKind];
        if (p->m_nMeld == kMeldPeng) ++anPengs[nKind];
    }
    const bool bWildPeng = nWildKind >= 0 && anPengs[nWildKind] > 0;
    // Four of a kind or three of the riff kind; a peng holding a wild tile
    // with the third real tile standing; a kind-4 gang with the fourth standing.
    int nChoices = 0;
    for (int k = 0; k < kKindSlots; ++k) {
        const int h = anHand[k];
        const int nConcealed = h == 4 || (k == nRiffKind && h == 3) ? 1 : 0;
        const int nOntoWildPeng = h == 3 && bWildPeng && anPengs[k] == 2 ? 1 : 0;
        const int nOntoKind4 = anGangs[k] == 3 && h == 1 ? 1 : 0;
        anChoices[k] = nConcealed + nOntoWildPeng + nOntoKind4;
        nChoices += anChoices[k];
    }
    return nChoices;
}

int CMyMainGame::MarkSingleConcealedGang() {
    int anChoices[kGangKindSlots];
    const int nChoices = CountGangChoices(anChoices);
    if (nChoices != 1) return nChoices;
    const int nHand = std::min(GetFullHandTiles(), MJ_ROW_PLACES);
    for (int i = 0; i < nHand; ++i) {
        CMJTileSprite* p = m_apHand[kOwnPosition][i];
        if (!IsStanding(p)) continue;
        const int nKind = SlotKindOf(p->m_nTile);
        if (nKind >= 0 && anChoices[nKind] > 0) {
            p->m_bSelected = 1;
            break;
        }
    }
    return nChoices;
}

// ---------------------------------------------------------------- the kind-4 gang

DWORD CMyMainGame::SendGangKind4(int nTile) {
    CWaitCursor wait;
    if (!Plays(GetApplication())) return 0;
    BYTE abGang[kKind4GangBytes] = {};
    if (!RequestGangKind4(nTile, abGang)) {
        // Back to the gang choice: an open choice closes, nothing is sent again.
        const int bWasRerun = m_bGangRerun;
        m_bGangRerun = 1;
        OnGangButton();
        m_bGangRerun = bWasRerun;
        return 0;
    }
    m_anTurn[kTurnDrawn] = 0;
    SetClickMode(0);
    SetClockValue(GetClockValue() + 3);
    LayGangKind4(kOwnPosition, abGang, FALSE);
    ClearHandMarks();
    ShowActionButton(kActionGang, FALSE);
    RebindHandClicks();
    if (MarkFlowerTiles() == 0) {
        OnOwnTurnHook();
        UpdateGangButton();
    }
    RedrawHand(kOwnPosition);
    return 1;
}

DWORD CMyMainGame::RequestGangKind4(int nTile, BYTE* pOut64) {
    CGameFrameApp* pApp = GetApplication();
    if (!Plays(pApp)) return 0;
    auto* pLink = dynamic_cast<CMyGameConnect*>(pApp->GetServerLink());
    const int nChair = pApp->GetMySeat();
    if (pLink == nullptr || !IsPos(nChair) || ChairToPosition(nChair) != kOwnPosition) return 0;
    int anSame[kListSize];
    std::fill(std::begin(anSame), std::end(anSame), -1);
    FindSameKindTiles(nTile, anSame);
    // Only tiles the own hand holds standing, each once, are named.
    const int anNamed[3] = {nTile, anSame[0], anSame[1]};
    for (int i = 0; i < 3; ++i) {
        const int nPlace =
            anNamed[i] >= 0 && anNamed[i] <= kLastTile ? FindTileIndex(kOwnPosition, anNamed[i]) : -1;
        if (nPlace < 0 || !IsStanding(m_apHand[kOwnPosition][nPlace])) return 0;
        for (int j = 0; j < i; ++j)
            if (anNamed[j] == anNamed[i]) return 0;
    }
    ClaimBody body;
    MJ_PutGameHead(body, pApp);
    body.SetInt<16>(nChair);
    body.SetInt<20>(nTile);
    body.SetInt<24>(anSame[0]);
    body.SetInt<28>(anSame[1]);
    body.SetInt<32>(-1);
    if (pOut64 != nullptr) body.Write(pOut64);
    CString strError;
    DWORD dwResult = 0;
    return pLink->SendWaitedRequest(strError, GR_GANG_KIND4, body.Data(), &dwResult) ? 1 : 0;
}

void CMyMainGame::LayOwnGangKind4(const BYTE* pBody, BOOL bRestoring) {
    if (pBody == nullptr) return;
    CMJTileSprite** ppRow = m_apHand[kOwnPosition];
    const bool bById = !bRestoring && IsHandFaceUp(kOwnPosition);
    // The places of the three tiles, in the order top, middle, bottom of the set.
    int anPlaces[3] = {-1, -1, -1};
    int nHighestAfter = 0;
    if (bById) {
        // The gang tile shows in the middle; every tile keeps its own id.
        const int anIds[3] = {Word(pBody, kGangOwn1), Word(pBody, kGangTile), Word(pBody, kGangOwn2)};
        const int nHand = std::min(GetFullHandTiles(), MJ_ROW_PLACES);
        for (int k = 0; k < 3; ++k) {
            for (int i = nHand - 1; i >= 0 && anPlaces[k] < 0; --i) {
                if (!IsStanding(ppRow[i]) || ppRow[i]->m_nTile != anIds[k]) continue;
                if (std::find(anPlaces, anPlaces + k, i) == anPlaces + k) anPlaces[k] = i;
            }
            if (anPlaces[k] < 0) return;
        }
        // The standing run closes up over the places taken.
        for (int i = 1; i < kRowCapacity; ++i)
            if (IsStanding(ppRow[i]) && std::find(anPlaces, anPlaces + 3, i) == anPlaces + 3) ++nHighestAfter;
    } else {
        const int k = LastStandingIndex(kOwnPosition);
        const int nLowest = bRestoring ? 0 : 1;
        if (k - 2 < nLowest) return;
        for (int i = 0; i < 3; ++i) {
            if (!IsStanding(ppRow[k - i])) return;
            anPlaces[i] = k - i;
        }
        nHighestAfter = k - 3;
    }
    const int nBlock = FindFreeBlock(ppRow, nHighestAfter, anPlaces, 3);
    if (nBlock < 0) return;

    // Everything is there: the set is laid whole.
    CMJTileSprite* apSet[3] = {};
    for (int i = 0; i < 3; ++i) {
        apSet[i] = ppRow[anPlaces[i]];
        ppRow[anPlaces[i]] = nullptr;
    }
    if (bRestoring) {
        apSet[0]->m_nTile = Word(pBody, kGangOwn1);
        apSet[2]->m_nTile = Word(pBody, kGangOwn2);
    }
    if (bById) {
        // The standing run closes over the emptied places, then the drawn gap.
        int nTo = 1;
        for (int i = 1; i < kRowCapacity; ++i) {
            CMJTileSprite* p = ppRow[i];
            if (p != nullptr && !p->m_bInHandRow) break;
            if (p == nullptr) continue;
            ppRow[i] = nullptr;
            ppRow[nTo] = p;
            p->m_nIndex = nTo;
            ++nTo;
        }
        CloseDrawnGap(kOwnPosition);
    }
    const int nTop = kSetBlockTop[nBlock];
    for (int i = 0; i < 3; ++i) {
        CMJTileSprite* s = apSet[i];
        s->m_bShown = 1;
        s->m_bFaceUp = i == 1 ? 1 : 0;
        s->m_bInHandRow = 0;
        s->m_bSelected = 0;
        s->m_bDisabled = 0;
        s->m_nFacing = kOwnSetSide;
        s->m_nMeldShape = 1;
        s->m_nMeld = kMeldGang;
        s->m_nIndex = i;
        s->m_nCount = nBlock;
        s->m_nSeat = kOwnPosition;
        s->m_nPlace = TP_HAND;
        ppRow[nTop - i] = s;
    }
    apSet[1]->m_nTile = Word(pBody, kGangTile);
}
