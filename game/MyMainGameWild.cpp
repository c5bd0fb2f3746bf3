// The wild tile's lay-out-or-discard decision: the click on an own tile that
// announces a wild tile to the table, the two table messages that every
// client of the table gets back (a wild tile waits; it was decided), and the
// clock running out, which decides the own waiting tile (lay it out).
//
// A decision is carried out only by the client of the deciding player, and
// only for the tile that its own record and its own row still hold; every
// other client only takes the buttons and the waiting state away. The
// messages go out waiting for the server's result; each client, the sender
// too, acts on what the server relays.
#include <algorithm>
#include <iterator>

#include "engine/controls/Button.h"
#include "framework/app/GameFrameApp.h"
#include "game/MyGameCodes.h"
#include "game/MyMainGame.h"
#include "game/MyMainGameWords.h"
#include "mjclient/GameContext.h"
#include "mjclient/MJRowSprites.h"
#include "mjclient/MJTileSprite.h"
#include "net/ByteBuffer.h"
#include "rules/MJTiles.h"
#include "util/YskUtil.h"

namespace {

// Status word of the table: a hand in play.
constexpr DWORD kStatusPlaying = 1;
// Words of the two messages and their length.
constexpr int kWildChair = 0;
constexpr int kWildTile = 1;
constexpr int kWildPlace = 2;
constexpr int kWildDecision = 3;
constexpr DWORD kWildBytes = 32;
// A wild tile is announced only while the wall holds this many tiles.
constexpr int kWallTilesForDecision = 5;
constexpr int kDecisionSeconds = 5;
// The places of the own row that the decision dims.
constexpr int kDimmedPlaces = 14;

}  // namespace

// ---------------------------------------------------------------- the click

void CMyMainGame::OnHandTileDiscard(CMJTileSprite* pSprite) {
    CGameFrameApp* pApp = GetApplication();
    if (!Plays(pApp)) return;
    if (m_bAutoPlay) OnAutoPlayButton();
    if (pSprite == nullptr || pSprite->m_bDisabled != 0 || pSprite->m_bInHandRow == 0) return;
    // A choice of tiles for a claim is open: a click picks, it never throws.
    if (GetClickMode() != kModeNone) return;
    const int nPlace = pSprite->m_nIndex;
    const int nTile = pSprite->m_nTile;
    // Near the wall's end there is no decision: every tile is thrown.
    if (CountWallTiles() < kWallTilesForDecision) {
        DiscardTile(nPlace);
        return;
    }
    auto* pTable = dynamic_cast<CGameContext*>(GetGameContext());
    const int nWild = pTable != nullptr ? pTable->GetWildTile1() : -1;
    if (nWild >= 0 && MJ_GetTileKind(nTile, 0) == MJ_GetTileKind(nWild, 0)) {
        // The table learns that a wild tile waits; the relayed message opens the decision.
        PostWildMessage(GN_WILD_PENDING, pApp->GetMySeat(), nTile, nPlace, 0);
        return;
    }
    if (IsRiffTile(nTile))
        SendFlower(nPlace);
    else
        DiscardTile(nPlace);
}

// ---------------------------------------------------------------- the two messages

void CMyMainGame::PostWildMessage(DWORD dwKind, int nChair, int nTile, int nPlace, int nDecision) {
    BYTE abData[kWildBytes] = {};
    MJ_WriteU32(abData + 4 * kWildChair, static_cast<DWORD>(nChair));
    MJ_WriteU32(abData + 4 * kWildTile, static_cast<DWORD>(nTile));
    MJ_WriteU32(abData + 4 * kWildPlace, static_cast<DWORD>(nPlace));
    if (dwKind == GN_WILD_DECISION) MJ_WriteU32(abData + 4 * kWildDecision, static_cast<DWORD>(nDecision));
    PostTableMessage(dwKind, kWildBytes, abData, TRUE);
}

void CMyMainGame::SetOwnHandDimmed(int bDimmed) {
    for (int i = 0; i < kDimmedPlaces; ++i) {
        CMJTileSprite* p = m_apHand[kOwnPosition][i];
        if (p != nullptr && p->m_bInHandRow != 0 && p->m_bShown != 0) p->m_bDisabled = bDimmed;
    }
}

void CMyMainGame::ShowWildDecisionButtons(bool bShow) {
    ShowAndRefresh(m_pBtnWildGang, bShow);
    ShowAndRefresh(m_pBtnNoWildGang, bShow);
}

void CMyMainGame::OnWildTilePending(const BYTE* pData, DWORD nLength) {
    if (pData == nullptr || nLength < kWildBytes) return;
    const int nChair = Word(pData, kWildChair);
    if (auto* pTable = dynamic_cast<CGameContext*>(GetGameContext()))
        pTable->SetStatusWord(kStatusPlaying | kStatusWildWaiting);
    std::fill(std::begin(m_anPendingWild), std::end(m_anPendingWild), 0);
    m_anPendingWild[kWildChair] = nChair;
    m_anPendingWild[kWildTile] = Word(pData, kWildTile);
    m_anPendingWild[kWildPlace] = Word(pData, kWildPlace);
    CGameFrameApp* pApp = GetApplication();
    // Only the deciding player gets the buttons; a looker-on could not send them.
    if (Plays(pApp) && nChair == pApp->GetMySeat()) {
        ShowWildDecisionButtons(true);
        SetOwnHandDimmed(1);
        RedrawHand(kOwnPosition);
    }
    SetClockValue(kDecisionSeconds);
    const int nPosition = ChairToPosition(nChair);
    if (nPosition >= 0 && nPosition < 4) SetTurn(GetTurnFrame(), nPosition * 2);
}

void CMyMainGame::OnWildTileDecision(const BYTE* pData, DWORD nLength) {
    if (pData == nullptr || nLength < kWildBytes) return;
    auto* pTable = dynamic_cast<CGameContext*>(GetGameContext());
    if (pTable == nullptr || (pTable->GetStatusWord() & kStatusWildWaiting) == 0) {
        WriteLog("wild-tile decision for chair %d dropped: no wild tile waits", Word(pData, kWildChair));
        return;
    }
    ApplyWildDecision(pData, nLength);
    pTable->SetStatusWord(kStatusPlaying);
}

void CMyMainGame::ApplyWildDecision(const BYTE* pData, DWORD nLength) {
    if (pData == nullptr || nLength < kWildBytes) return;
    const int nChair = Word(pData, kWildChair);
    const int nTile = Word(pData, kWildTile);
    const int nPlace = Word(pData, kWildPlace);
    const int nDecision = Word(pData, kWildDecision);
    CGameFrameApp* pApp = GetApplication();
    const bool bOwnChair = Plays(pApp) && nChair == pApp->GetMySeat();
    // Carried out only for the own waiting tile as the record and the row hold it.
    bool bCarryOut = bOwnChair && m_anPendingWild[kWildChair] == nChair &&
                     m_anPendingWild[kWildTile] == nTile && m_anPendingWild[kWildPlace] == nPlace &&
                     nPlace >= 0 && nPlace < MJ_ROW_PLACES;
    if (bCarryOut) {
        const CMJTileSprite* p = m_apHand[kOwnPosition][nPlace];
        bCarryOut = p != nullptr && p->m_nTile == nTile;
    }
    std::fill(std::begin(m_anPendingWild), std::end(m_anPendingWild), 0);
    ShowWildDecisionButtons(false);
    // The hand is usable again before the tile leaves it.
    if (bOwnChair) SetOwnHandDimmed(0);
    if (bCarryOut) {
        if (nDecision == 1 && IsFlowerTile(nTile))
            SendFlower(nPlace);
        else if (nDecision == 0)
            DiscardTile(nPlace);
    } else if (bOwnChair) {
        WriteLog("wild-tile decision for tile %d at place %d not carried out: not the tile that waits", nTile,
                 nPlace);
    }
    if (bOwnChair) RedrawHand(kOwnPosition);
}

// ---------------------------------------------------------------- the clock

BOOL CMyMainGame::DecideWaitingWildTile() {
    auto* pTable = dynamic_cast<CGameContext*>(GetGameContext());
    if (pTable == nullptr || (pTable->GetStatusWord() & kStatusWildWaiting) == 0) return FALSE;
    // The own waiting tile is laid out; another seat's is its own client's.
    CGameFrameApp* pApp = GetApplication();
    const int nTile = m_anPendingWild[kWildTile];
    if (Plays(pApp) && GetTurnFrame() == kOwnArrow && HasDrawnTile(kOwnPosition) &&
        m_anPendingWild[kWildChair] == pApp->GetMySeat() && IsFlowerTile(nTile))
        PostWildMessage(GN_WILD_DECISION, m_anPendingWild[kWildChair], nTile, m_anPendingWild[kWildPlace], 1);
    return TRUE;
}

void CMyMainGame::OnClockExpired() {
    CGameFrameApp* pApp = GetApplication();
    if (!Plays(pApp)) return;
    if (ResendWaitingTakeAtExpiry()) return;
    const bool bOwnTurn = GetTurnFrame() == kOwnArrow;
    if (bOwnTurn && GetClickMode() == kModeGang) {
        SetClickMode(kModeNone);
        ClearHandMarks();
        RedrawHand(kOwnPosition);
    }
    bool bDrawNow = false;
    if (m_bClaimWaiting && GetClickMode() == kModeChi) {
        if (SendChiTake() != 0) return;
        // The chi cannot be completed: the own draw follows at once.
        m_bClaimWaiting = 0;
        ClearHandMarks();
        RedrawHand(kOwnPosition);
        bDrawNow = true;
    }
    if (!bDrawNow) {
        if (DecideWaitingWildTile()) return;
        if (bOwnTurn && HasDrawnTile(kOwnPosition)) {
            ClearHandMarks();
            m_bClaimWaiting = 0;
            const CMJTileSprite* pDrawn = m_apHand[kOwnPosition][0];
            if (IsFlowerTile(pDrawn->m_nTile))
                SendFlower(0);
            else
                DiscardTile(0);
            // Auto-play takes over; already on, it stays on.
            if (!m_bAutoPlay) OnAutoPlayButton();
            return;
        }
        if (!bOwnTurn || !HasThrownTile(0)) return;
    }
    m_anTurn[kTurnClickMode] = kModeNone;
    m_anTurn[kTurnDrawn] = 1;
    auto* pTable = dynamic_cast<CGameContext*>(GetGameContext());
    SetClockValue(pTable != nullptr ? pTable->GetTurnSeconds() : 0);
    DrawTile();
}
