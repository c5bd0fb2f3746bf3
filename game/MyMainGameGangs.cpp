// This game's gangs: the gang button with its choice, the tiles a choice
// leaves enabled, a tile's partners (which know the wild tile that stood in
// for a kind in the own peng), the concealed and added gang requests, the
// added gang laid onto a peng made with a wild tile, and the kind-4 gang
// (three tiles of the riff reference tile's kind) as the table reports it.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>

#include "engine/controls/Button.h"
#include "engine/core/EngineMsg.h"
#include "engine/graphics/PictureData.h"
#include "framework/app/GameFrameApp.h"
#include "game/MyMainGame.h"
#include "game/MyMainGameWords.h"
#include "mjclient/GameBodies.h"
#include "mjclient/GameCodes.h"
#include "mjclient/GameContext.h"
#include "mjclient/GameRequestClient.h"
#include "mjclient/MJRowSprites.h"
#include "mjclient/MJTileSprite.h"
#include "net/ByteBuffer.h"
#include "platform/win/Cursor.h"
#include "rules/MJTiles.h"

namespace {

// The claim bar's hu action.
constexpr int kActionHu = 4;
// Voice codes: the own gang after a draw, a concealed gang, a gang on a discard.
constexpr int kVoiceOwnGang = 2;
constexpr int kVoiceConcealedGang = 3;
constexpr int kVoiceDiscardGang = 4;
// A gang reply (12 words), and words of a claim record (16 words).
constexpr int kGangReplyBytes = 48;
constexpr int kClaimOwnFirst = 6;
constexpr int kClaimOwnLast = 8;
constexpr int kClaimReplacement = 10;
// A kind-4 notice read up to its tile; the own layout reads the three tiles after it.
constexpr DWORD kKind4OtherBytes = 4 * (kClaimTile + 1);
constexpr DWORD kKind4OwnBytes = 4 * (kClaimOwnLast + 1);
constexpr int kGangSeconds = 3;

bool IsRealTile(int n) {
    return n >= 0 && n <= TILE_ID_LAST;
}

bool IsShown(const CMJTileSprite* p) {
    return p != nullptr && p->m_bShown != 0;
}

// The kind of a real tile; -1 for anything else.
int RealKindOf(int nTile) {
    return IsRealTile(nTile) ? MJ_GetTileKind(nTile, 0) : -1;
}

}  // namespace

// ---- the gang choice

void CMyMainGame::MarkConcealedGangTiles() {
    CMJTileSprite** ppRow = m_apHand[kOwnPosition];
    for (int i = 0; i < kHandCapacity; ++i)
        if (IsStanding(ppRow[i])) ppRow[i]->m_bDisabled = 1;
    // The kinds the gang offer counted, the fourth onto a peng made with a
    // wild tile among them: an offered gang must be choosable.
    int anChoices[kGangKindSlots];
    CountGangChoices(anChoices);
    for (int i = 0; i < kHandCapacity; ++i) {
        CMJTileSprite* p = ppRow[i];
        if (!IsStanding(p)) continue;
        const int nKind = RealKindOf(p->m_nTile);
        if (nKind >= 0 && nKind < kGangKindSlots && anChoices[nKind] > 0) p->m_bDisabled = 0;
    }
    // Red dragons and riff-kind tiles are laid out, never chosen here.
    for (int i = 0; i < kHandCapacity; ++i) {
        CMJTileSprite* p = ppRow[i];
        if (IsStanding(p) && (RealKindOf(p->m_nTile) == kRedDragonKind || IsRiffTile(p->m_nTile)))
            p->m_bDisabled = 1;
    }
}

int CMyMainGame::FindSameKindTiles(int nTile, int anOut[32]) {
    if (anOut == nullptr) return 0;
    ClearHand(anOut);
    CMJTileSprite** ppRow = m_apHand[kOwnPosition];
    const int nSuit = TileSuit(nTile);
    const int nValue = TileValue(nTile);
    int anMeld[kRowCapacity] = {};
    int n = 0;
    bool bStanding = false;
    for (int i = 0; i < kRowCapacity; ++i) {
        const CMJTileSprite* p = ppRow[i];
        if (!IsShown(p) || p->m_nTile == nTile) continue;
        if (TileSuit(p->m_nTile) != nSuit || TileValue(p->m_nTile) != nValue) continue;
        anOut[n] = p->m_nTile;
        anMeld[n] = p->m_nMeld;
        bStanding = bStanding || p->m_nMeld == 0;
        ++n;
    }
    // A standing tile beside a peng of two (the third was a wild tile): the
    // partners are the peng's.
    if (n == 3 && std::count(anMeld, anMeld + n, kMeldPeng) == 2) {
        int m = 0;
        for (int k = 0; k < n; ++k)
            if (anMeld[k] == kMeldPeng) anOut[m++] = anOut[k];
        for (int k = m; k < n; ++k) anOut[k] = -1;
        n = m;
    }
    // The wild tile that stood in for the kind in the peng (or the gang it became).
    const int nKind = RealKindOf(nTile);
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    const int nWildKind = pContext != nullptr ? RealKindOf(pContext->GetWildTile1()) : -1;
    const int nSubstitute = nKind >= 0 && nKind < kSubstituteKinds ? m_anWildSubstitute[nKind] : -1;
    // Only a wild tile stands in; an unset entry names none.
    if (nWildKind < 0 || RealKindOf(nSubstitute) != nWildKind ||
        std::find(anOut, anOut + n, nSubstitute) != anOut + n)
        return n;
    const int nMeld = n == 2 ? kMeldPeng : (n == 3 && !bStanding ? kMeldGang : -1);
    if (nMeld < 0) return n;
    for (int i = 0; i < kRowCapacity; ++i) {
        const CMJTileSprite* p = ppRow[i];
        if (IsShown(p) && p->m_nMeld == nMeld && p->m_nTile == nSubstitute) {
            anOut[n++] = nSubstitute;
            break;
        }
    }
    return n;
}

// ---- the gang button

void CMyMainGame::OnGangButton() {
    if (!Plays(GetApplication())) return;
    if (GetTurnFrame() == kOwnArrow && HasDrawnTile(kOwnPosition)) {
        if (!IsUsable(m_pBtnGang)) return;
        if (!m_bGangRerun) PlayActionVoice(kOwnPosition, ActionVoiceName(kVoiceOwnGang));
        if (MarkSingleConcealedGang() > 1) {
            if (m_bGangChoiceReset) {
                // After a refusal the step only closes a choice; it opens none.
                if (m_bGangRerun) return;
                m_bGangChoiceReset = 0;
                ImageInfo image;
                GetImageInfo(&image, "btn_Xiao_big", 0);
                m_pBtnGang->SetImage(&image, true);
                m_pBtnGang->Refresh();
                MarkConcealedGangTiles();
                RedrawHand(kOwnPosition);
                SetClickMode(kModeGang);
                return;
            }
            m_bGangChoiceReset = 1;
            ImageInfo image;
            GetImageInfo(&image, "btn_Gang_big", 0);
            m_pBtnGang->SetImage(&image, true);
            m_pBtnGang->Refresh();
            if (m_bClaimWaiting && GetClickMode() == kModeGang) return;
            ClearHandMarks();
            RedrawHand(kOwnPosition);
            SetClickMode(kModeNone);
            return;
        }
        // A refused gang is not asked again within the same press.
        if (m_bGangRerun) return;
        int anSelected[kListSize];
        if (GetSelectedTiles(anSelected) != 1) return;
        const int nTile = anSelected[0];
        int anSame[kListSize];
        FindSameKindTiles(nTile, anSame);
        if (anSame[0] == -1) return;
        const int nPlace = FindTileIndex(kOwnPosition, anSame[0]);
        if (nPlace < 0) return;
        switch (m_apHand[kOwnPosition][nPlace]->m_nMeld) {
            case kMeldPeng:
            case kMeldGang:
                SendGangKind3(nTile);
                break;
            case 0:
                SendGangKind2(nTile);
                break;
            default:
                break;
        }
        return;
    }
    if (m_bGangRerun) return;
    // A gang on the discard.
    PlayActionVoice(kOwnPosition, ActionVoiceName(kVoiceDiscardGang));
    EnableAllActionButtons(FALSE);
    BYTE abReply[kGangReplyBytes] = {};
    if (RequestGang(abReply)) SendGangKind1();
}

// ---- requests

BOOL CMyMainGame::HoldsStanding(int nTile) {
    // A request names only tiles the own row holds.
    const int nPlace = IsRealTile(nTile) ? FindTileIndex(kOwnPosition, nTile) : -1;
    return nPlace >= 0 && IsStanding(m_apHand[kOwnPosition][nPlace]) ? TRUE : FALSE;
}

DWORD CMyMainGame::RequestGangKind2(int nTile, BYTE* pCopy64, BYTE* pReply32) {
    CGameFrameApp* pApp = GetApplication();
    CGameRequestClient* pLink = LinkOf(pApp);
    if (pLink == nullptr || !HoldsStanding(nTile)) return FALSE;
    int anSame[kListSize];
    FindSameKindTiles(nTile, anSame);
    ClaimBody body;
    MJ_BuildGangBody(body, pApp, pApp->GetMySeat(), nTile, anSame, 0);
    if (pCopy64 != nullptr) std::memcpy(pCopy64, body.Data(), kClaimBytes);
    GangKindReply reply;
    CString strError;
    DWORD dwResult = RC_SEND_FAILED;
    const BOOL bSent = pLink->SendGangKind(strError, GR_GANG_KIND2, body, &reply, &dwResult);
    if (pReply32 != nullptr) std::memcpy(pReply32, reply.Data(), kDrawBytes);
    return bSent && dwResult == RC_GAME_OK ? TRUE : FALSE;
}

DWORD CMyMainGame::RequestAddedGang(int nTile) {
    CWaitCursor wait;
    CGameFrameApp* pApp = GetApplication();
    if (!Plays(pApp)) return 0;
    if (!HoldsStanding(nTile)) return 0;
    int anSame[kListSize];
    FindSameKindTiles(nTile, anSame);
    m_aClaimOffers[kOfferGang][kOfferChair] = pApp->GetMySeat();
    m_aClaimOffers[kOfferGang][kOfferTile] = nTile;
    if (!m_bClaimWaiting) {
        BYTE abReply[kGangReplyBytes] = {};
        if (!RequestGangWithTiles(anSame, abReply)) return 0;
    }
    BYTE abClaim[kClaimBytes] = {};
    BYTE abDraw[kDrawBytes] = {};
    const DWORD dwResult = RequestGangKind3(anSame, abClaim, abDraw);
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    if (dwResult == RC_WAIT_OTHERS) {
        // A hu on the added tile may still come: nothing of the hand is usable meanwhile.
        ShowActionButton(kActionHu, FALSE);
        ShowActionButton(kActionGang, FALSE);
        if (pContext != nullptr) SetClockValue(pContext->GetClaimSeconds());
        for (int i = 0; i < kHandCapacity; ++i)
            if (IsStanding(m_apHand[kOwnPosition][i])) m_apHand[kOwnPosition][i]->m_bDisabled = 1;
        m_bClaimWaiting = 1;
        m_anTurn[kTurnClickMode] = kModeGang;
        RedrawHand(kOwnPosition);
        return 0;
    }
    if (dwResult != RC_GAME_OK) return 0;
    PutWord(abClaim, kClaimReplacement, Word(abDraw, kDrawTile));
    m_bClaimWaiting = 0;
    m_anTurn[kTurnClickMode] = kModeNone;
    m_anTurn[kTurnDrawn] = 0;
    if (pContext != nullptr) SetClockValue(pContext->GetTurnSeconds());
    LayAddedGang(kOwnPosition, abClaim, FALSE);
    ClearHandMarks();
    RedrawHand(kOwnPosition);
    ShowActionButton(kActionGang, FALSE);
    // The replacement tile follows; the notice owns its copy of the record.
    auto pCopy = std::make_unique<BYTE[]>(kDrawBytes);
    std::memcpy(pCopy.get(), abDraw, kDrawBytes);
    MsgRecord rec;
    MakeMsgRecord(&rec, GetId(), NM_MJ_GANG_DRAW, reinterpret_cast<uintptr_t>(pCopy.get()), 0);
    if (AddDelayedEvent(kReplacementDelayMs, &rec) != 0) m_drawNoticeRecords.push_back(std::move(pCopy));
    return 1;
}

// ---- laying the gangs

void CMyMainGame::LayAddedGang(int nPosition, const BYTE* pBody, BOOL bRestoring) {
    if (pBody == nullptr || !IsPos(nPosition)) return;
    CMJTileSprite** ppRow = m_apHand[nPosition];
    const int nTile = Word(pBody, kClaimTile);
    if (!IsRealTile(nTile)) return;
    // The highest laid peng of the tile's key with its fourth place free. A
    // peng made with a wild tile is found by its other tiles too.
    const int nKey = TileKind(nTile);
    int nTop = -1;
    for (int b = 0; b < kSetBlocks && nTop < 0; ++b) {
        const int t = kSetBlockTop[b];
        const CMJTileSprite* pTop = ppRow[t];
        if (!IsShown(pTop) || pTop->m_bInHandRow || pTop->m_nMeld != kMeldPeng || ppRow[t - 3] != nullptr)
            continue;
        for (int k = 0; k < 3 && nTop < 0; ++k)
            if (IsShown(ppRow[t - k]) && TileKind(ppRow[t - k]->m_nTile) == nKey) nTop = t;
    }
    if (nTop < 0) return;
    // The fourth tile.
    CMJTileSprite* s = nullptr;
    if (bRestoring) {
        s = GetFreeTileSprite();
    } else if (IsHandFaceUp(nPosition)) {
        s = TakeTileFromHand(nPosition, nTile);
        if (s != nullptr) InsertDrawnTileOf(nPosition);
    } else {
        s = ppRow[kRowDrawnPlace];
        ppRow[kRowDrawnPlace] = nullptr;
    }
    if (s == nullptr) return;
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    const int nWildKind = pContext != nullptr ? RealKindOf(pContext->GetWildTile1()) : -1;
    bool bWild = false;
    for (int k = kClaimOwnFirst; k <= kClaimOwnLast; ++k)
        bWild = bWild || (nWildKind >= 0 && RealKindOf(Word(pBody, k)) == nWildKind);
    for (int k = 0; k < 3; ++k)
        if (ppRow[nTop - k] != nullptr) ppRow[nTop - k]->m_nMeld = kMeldGang;
    const CMJTileSprite* pTop = ppRow[nTop];
    s->m_nSeat = nPosition;
    s->m_nPlace = TP_HAND;
    s->m_bShown = 1;
    s->m_bFaceUp = 1;
    s->m_bInHandRow = 0;
    s->m_bSelected = 0;
    s->m_bDisabled = 0;
    s->m_nTile = nTile;
    s->m_nFacing = GetTileSideOfPosition(nPosition);
    s->m_nMeld = kMeldGang;
    s->m_nCount = pTop->m_nCount;
    // Beside a wild tile the fourth lies apart, not turned.
    s->m_nMeldShape = bWild ? 0 : pTop->m_nMeldShape;
    s->m_nIndex = bWild ? 4 : 3;
    ppRow[nTop - 3] = s;
}

void CMyMainGame::OnGangKind4Notify(const BYTE* pBody, DWORD nLength) {
    if (pBody == nullptr || nLength < kKind4OtherBytes) return;
    const int nChair = Word(pBody, kClaimChair);
    const int p = IsPos(nChair) ? ChairToPosition(nChair) : -1;
    // A player laid its own kind-4 gang from its reply.
    if (!IsPos(p) || IsOwnCompletion(nChair)) return;
    if (!IsRealTile(Word(pBody, kClaimTile)) || (p == kOwnPosition && nLength < kKind4OwnBytes)) return;
    PlayActionVoice(p, ActionVoiceName(kVoiceConcealedGang));
    LayGangKind4(p, pBody, FALSE);
    RedrawHand(p);
    SetClockValue(GetClockValue() + kGangSeconds);
    SetTurn(GetTurnFrame(), 2 * p);
    EndClaimChoice();
}

void CMyMainGame::LayGangKind4(int nPosition, const BYTE* pBody, BOOL bRestoring) {
    if (nPosition == kOwnPosition)
        LayOwnGangKind4(pBody, bRestoring);
    else if (IsPos(nPosition))
        LayOtherGangKind4(nPosition, pBody, bRestoring);
}

void CMyMainGame::LayOtherGangKind4(int nPosition, const BYTE* pBody, BOOL /*bRestoring*/) {
    if (pBody == nullptr || !IsPos(nPosition)) return;
    CMJTileSprite** ppRow = m_apHand[nPosition];
    const int k = LastStandingIndex(nPosition);
    if (k - (kKind4Tiles - 1) < 0) return;
    for (int i = 0; i < kKind4Tiles; ++i)
        if (!IsStanding(ppRow[k - i])) return;
    // The first block whose top is free once the three have left; its three
    // places must be free too (or be the three leaving).
    auto freeAfter = [&](int i) { return ppRow[i] == nullptr || (i <= k && i >= k - (kKind4Tiles - 1)); };
    int nBlock = -1;
    for (int b = 0; b < kSetBlocks && nBlock < 0; ++b) {
        const int t = kSetBlockTop[b];
        if (!freeAfter(t)) continue;
        bool bFree = true;
        for (int i = 1; i < kKind4Tiles; ++i) bFree = bFree && freeAfter(t - i);
        if (!bFree) break;
        nBlock = b;
    }
    if (nBlock < 0) return;
    CMJTileSprite* apThree[kKind4Tiles] = {};
    for (int i = 0; i < kKind4Tiles; ++i) {
        apThree[i] = ppRow[k - i];
        ppRow[k - i] = nullptr;
    }
    const int nTop = kSetBlockTop[nBlock];
    const int nSide = GetTileSideOfPosition(nPosition);
    for (int i = 0; i < kKind4Tiles; ++i) {
        CMJTileSprite* s = apThree[i];
        s->m_nSeat = nPosition;
        s->m_nPlace = TP_HAND;
        s->m_bShown = 1;
        s->m_bInHandRow = 0;
        s->m_bSelected = 0;
        s->m_bDisabled = 0;
        s->m_nFacing = nSide;
        s->m_nMeldShape = 1;
        s->m_nMeld = kMeldGang;
        s->m_nIndex = i;
        s->m_nCount = nBlock;
        // The middle tile shows the gang's face between two backs.
        s->m_bFaceUp = i == 1 ? 1 : 0;
        if (i == 1) s->m_nTile = Word(pBody, kClaimTile);
        ppRow[nTop - i] = s;
    }
}
