// This game's round-level steps of the table view: the table cleared for a
// new hand, the whole table rebuilt from a table state (returning to a
// running table, looking on, a state arriving mid-hand), the two continue
// buttons of the result window, one step of the deal, and the share texts.
#include <algorithm>
#include <cstring>

#include "engine/controls/Button.h"
#include "engine/graphics/PictureObject.h"
#include "engine/graphics/TextObject.h"
#include "framework/app/GameFrameApp.h"
#include "game/MyGameApp.h"
#include "game/MyGameConnect.h"
#include "game/MyMainGame.h"
#include "game/MyMainGameWords.h"
#include "game/MyResultPanel.h"
#include "game/MyShareButton.h"
#include "mjclient/GameContext.h"
#include "mjclient/MJPlayerBoard.h"
#include "mjclient/MJRowSprites.h"
#include "mjclient/MJTileSprite.h"
#include "mjclient/MeldsBlock.h"
#include "net/ByteBuffer.h"
#include "rules/MJTiles.h"
#include "rules/MyGameTable.h"

namespace {

// The table message a player sends when it has the table laid again.
constexpr DWORD kTablePresence = 19840325;
constexpr DWORD kStatusDiscardPhase = 0x100;
// A seat's state word: the player left, or lost the link.
constexpr DWORD kSeatOffline = 0x20 | 0x8;
// The deal: three passes of four tiles a seat, then the last tiles.
constexpr int kLastPass = 3;
constexpr int kFirstDealtPlace = 13;
constexpr int kTilesPerBatch = 4;
constexpr int kLastPassOtherOffset = 36;
// The share texts of a 19840343 body.
constexpr DWORD kShareLinkAt = 4;
constexpr DWORD kPictureTextAt = 132;
constexpr DWORD kShareTextsEnd = kPictureTextAt + CMyShareButton::kShareTextBytes;

// A text field copied whole and terminated, whether or not it held a NUL.
void CopyShareText(char (&szOut)[CMyShareButton::kShareTextBytes + 1], const BYTE* pField) {
    std::memcpy(szOut, pField, CMyShareButton::kShareTextBytes);
    szOut[CMyShareButton::kShareTextBytes] = '\0';
}

}  // namespace

// ---------------------------------------------------------------- clearing

void CMyMainGame::ClearRound() {
    for (PictureObject*& pMarker : m_apHuMarker) {
        if (pMarker != nullptr) DestroyObject(pMarker, TRUE);
        pMarker = nullptr;
    }
    CMJMainGame::ClearRound();
}

// ---------------------------------------------------------------- rebuilding

void CMyMainGame::RebuildTable() {
    // A view that joins a running table, or looks on, marks and sorts by the
    // riff tile of that table, not by one left from an earlier hand.
    m_nRiffTile = GetRiffTile();
    CGameFrameApp* pApp = GetApplication();
    const bool bPlayer = pApp != nullptr && !pApp->IsLookOn();
    if (bPlayer) PostTableMessage(kTablePresence, 0, nullptr, FALSE);

    SyncWallWithTable();
    RestoreRivers();
    RestoreThrownTile();
    RecomputeSeatMultipliers();
    AllocateHandSprites();
    RestoreHands();
    RestoreMelds();
    ResetActionBar();
    ShowInfoBoard(TRUE);
    ShowSeatButtons();
    ShowVoiceButton(1);
    ShowBankerDice();
    SetRoundPhaseRunning();
    StartTurnClock();
    StartTurnState();

    SortTiles(m_apHand[kOwnPosition], HasDrawnTile(kOwnPosition) ? 0 : 1, LastStandingIndex(kOwnPosition));

    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    const DWORD dwStatus = pContext != nullptr ? pContext->GetStatusWord() : 0;
    // A flower drawn in the discard phase stands at place 0, to be laid out.
    if ((dwStatus & kStatusDiscardPhase) != 0 && HasDrawnTile(kOwnPosition) && CountFlowerTiles() > 0) {
        const int i = FindFlowerIndex();
        CMJTileSprite** ppRow = m_apHand[kOwnPosition];
        if (i > 0 && i < kRowCapacity && ppRow[i] != nullptr) {
            std::swap(ppRow[0], ppRow[i]);
            ppRow[0]->m_nIndex = 0;
            ppRow[i]->m_nIndex = i;
        }
        MarkFlowerTiles();
    }

    const int nOwnChair = PositionToChair(kOwnPosition);
    if ((dwStatus & kStatusWildWaiting) != 0 && bPlayer && pContext->GetCurrentChair() == nOwnChair) {
        SetClockValue(GetClockValue());
        SetTurn(GetTurnFrame(), 2 * kOwnPosition);
        RestorePendingWild(nOwnChair);
        ShowAndRefresh(m_pBtnWildGang, true);
        ShowAndRefresh(m_pBtnNoWildGang, true);
    }

    for (int p = 0; p < 4; ++p) RedrawHand(p);
    LogRebuiltSprites();

    DWORD nStateLength = 0;
    const BYTE* pState = pContext != nullptr ? pContext->GetTableState(&nStateLength) : nullptr;
    if (pState != nullptr && nStateLength >= static_cast<DWORD>(MyTableState::SIZE)) {
        for (int c = 0; c < 4; ++c) {
            if (bPlayer && c == nOwnChair) continue;
            const DWORD dwSeat = MJ_ReadU32(pState + MyTableState::OFF_SEAT_STATES + 4 * c);
            CMJPlayerBoard* pBoard = BoardOfChair(c);
            if ((dwSeat & kSeatOffline) != 0 && pBoard != nullptr) pBoard->ShowOffline(TRUE);
        }
        // The hand counter comes from the server as it stands: a value at or
        // below zero means no hand was played yet.
        const int nRound = pContext->GetRoundNumber();
        if (CMyGameApp* pMyApp = GetMyApp())
            pMyApp->SetScoreHistory(pState + MyTableState::OFF_HISTORY,
                                    nStateLength - MyTableState::OFF_HISTORY, nRound > 0 ? nRound - 1 : 0);
    }
    if (pApp == nullptr) return;
    pApp->RefreshAdvertBar();
    if (!bPlayer) return;
    if (auto* pLink = dynamic_cast<CMyGameConnect*>(pApp->GetServerLink())) pLink->RequestWelfareConfig();
}

void CMyMainGame::RestorePendingWild(int nOwnChair) {
    // The table state names the deciding chair only: the record keeps its
    // tile where the rebuilt row holds it, else takes the own wild tile
    // standing first (the drawn one before the others).
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    const int nWildKind = pContext != nullptr && pContext->GetWildTile1() >= 0
                              ? MJ_GetTileKind(pContext->GetWildTile1(), 0)
                              : -1;
    CMJTileSprite** ppRow = m_apHand[kOwnPosition];
    int nPlace = -1;
    for (int i = 0; i < kRowCapacity && m_anPendingWild[0] == nOwnChair && nPlace < 0; ++i)
        if (IsStanding(ppRow[i]) && ppRow[i]->m_nTile == m_anPendingWild[1]) nPlace = i;
    for (int i = 0; i < kRowCapacity && nPlace < 0 && nWildKind >= 0; ++i)
        if (IsStanding(ppRow[i]) && ppRow[i]->m_nTile >= 0 && ppRow[i]->m_nTile < MJ_TILE_POOL &&
            MJ_GetTileKind(ppRow[i]->m_nTile, 0) == nWildKind)
            nPlace = i;
    std::fill(std::begin(m_anPendingWild), std::end(m_anPendingWild), 0);
    if (nPlace < 0) return;
    m_anPendingWild[0] = nOwnChair;
    m_anPendingWild[1] = ppRow[nPlace]->m_nTile;
    m_anPendingWild[2] = nPlace;
}

void CMyMainGame::RestoreRivers() {
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    if (pContext == nullptr) return;
    DWORD nLength = 0;
    const BYTE* pBlock = pContext->GetMeldsBlock(&nLength);
    if (pBlock == nullptr) return;
    for (int nChair = 0; nChair < 4; ++nChair) {
        const int p = ChairToPosition(nChair);
        if (p < 0 || p > 3) continue;
        const int nCount =
            std::clamp(MJMeldsBlock::Word(pBlock, nLength, MJMeldsBlock::DiscardCountWord(nChair), 0), 0,
                       MJ_RIVER_PLACES);
        for (int i = 0; i < nCount; ++i) {
            const int nTile = MJMeldsBlock::Word(pBlock, nLength, MJMeldsBlock::DiscardWord(nChair, i), -1);
            if (nTile == -1) break;
            CMJTileSprite* s = GetFreeTileSprite();
            if (s == nullptr) return;
            s->m_nTile = nTile;
            s->m_bShown = 1;
            s->m_bFaceUp = 1;
            s->m_nPlace = TP_RIVER;
            s->m_nSeat = p;
            s->m_nIndex = i;
            m_apRiver[p][i] = s;
            s->UpdateView();
        }
    }
}

// ---------------------------------------------------------------- the result window

void CMyMainGame::ShowReadyMarks() {
    CGameFrameApp* pApp = GetApplication();
    IGameContext* pContext = GetGameContext();
    if (pApp == nullptr || pContext == nullptr) return;
    for (int c = 0; c < pApp->GetSeatCount() && c < 4; ++c) {
        if (!pContext->IsChairReady(c)) continue;
        if (CMJPlayerBoard* pBoard = BoardOfChair(c)) pBoard->ShowReady();
    }
}

void CMyMainGame::OnResultContinue() {
    ShowAndRefresh(m_pResultPanel, false);
    CGameFrameApp* pApp = GetApplication();
    if (pApp != nullptr && pApp->HasMatchTable()) return;
    if (pApp == nullptr || !pApp->IsMatch()) {
        ClearRound();
        if (pApp != nullptr && !pApp->IsLookOn()) {
            ShowAndRefresh(m_pBtnStartGame, true);
            ShowAndRefresh(m_pSlogan, true);
        }
        CheckWelfareOffer();
    }
    ShowReadyMarks();
}

void CMyMainGame::OnContinueAndReady() {
    CGameFrameApp* pApp = GetApplication();
    if (pApp == nullptr || pApp->HasMatchTable() || pApp->IsLookOn() || pApp->IsReplayMode()) return;
    ShowAndRefresh(m_pResultPanel, false);
    ClearRound();
    ShowReadyMarks();
    OnStartButton();
}

// ---------------------------------------------------------------- the deal

void CMyMainGame::OnTileDealStep(int nPosition, const BYTE* pBlock) {
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    if (pBlock == nullptr || pContext == nullptr || nPosition < 0 || nPosition > 3) return;
    const int nPass = static_cast<int>(MJ_ReadU32(pBlock));
    const int nBatch = static_cast<int>(MJ_ReadU32(pBlock + 4));
    const int nSize = std::min(GetWallTileCount(), MJ_TILE_POOL);
    // The deal posts passes 0-3 and batches within one wall.
    if (nPass < 0 || nBatch < 0 || nBatch >= MJ_TILE_POOL || nSize <= 0) return;
    int anHand[32];
    ClearHand(anHand);
    pContext->GetMyHand(anHand);
    const int nStart = pContext->GetWallStart();
    const bool bBanker = ChairToPosition(pContext->GetBankerChair()) == nPosition;
    const bool bOwnBanker = ChairToPosition(pContext->GetBankerChair()) == kOwnPosition;
    CGameFrameApp* pApp = GetApplication();
    const bool bFaces = nPosition == kOwnPosition && pApp != nullptr && !pApp->IsLookOn();

    auto emptyWall = [&](int nOffset) {
        CMJTileSprite*& pTile = m_apWall[((nStart + nOffset) % nSize + nSize) % nSize];
        if (pTile == nullptr) return;
        pTile->Reset();
        pTile->UpdateView();
        pTile = nullptr;
    };
    // The tile the own hand list holds for a place (the banker's list starts
    // with place 0, any other with place 1).
    auto placeTile = [&](int nPlace, int nListIndex) {
        CMJTileSprite*& pSlot = m_apHand[nPosition][nPlace];
        // A place dealt twice keeps its sprite.
        CMJTileSprite* s = pSlot != nullptr ? pSlot : GetFreeTileSprite();
        if (s == nullptr) return;
        s->m_nPlace = TP_HAND;
        s->m_bInHandRow = 1;
        s->m_nSeat = nPosition;
        s->m_nIndex = nPlace;
        s->m_nCount = GetFullHandTiles();
        s->m_bShown = 1;
        if (bFaces && nListIndex >= 0 && nListIndex < 32) {
            s->m_bFaceUp = 1;
            s->m_nTile = anHand[nListIndex];
        }
        pSlot = s;
    };

    if (nPass < kLastPass) {
        for (int w = kTilesPerBatch * nBatch; w < kTilesPerBatch * nBatch + kTilesPerBatch; ++w) emptyWall(w);
        for (int nPlace = kFirstDealtPlace - kTilesPerBatch * nPass;
             nPlace >= kFirstDealtPlace - kTilesPerBatch * nPass - (kTilesPerBatch - 1); --nPlace)
            placeTile(nPlace, bOwnBanker ? nPlace : nPlace - 1);
    } else if (bBanker) {
        emptyWall(kTilesPerBatch * nBatch);
        emptyWall(kTilesPerBatch * nBatch + kTilesPerBatch);
        placeTile(1, bOwnBanker ? 1 : 0);
        placeTile(0, 0);
    } else {
        emptyWall(nBatch + kLastPassOtherOffset);
        placeTile(1, bOwnBanker ? 1 : 0);
    }
    PlaySoundByName("SndThrow");
    RedrawHand(nPosition);
}

// ---------------------------------------------------------------- sharing

void CMyMainGame::SetShareTexts(const BYTE* pBody, DWORD nLength) {
    if (pBody == nullptr || nLength < kShareTextsEnd) return;
    auto* pButton = dynamic_cast<CMyShareButton*>(FindObjectByName("module_share"));
    if (pButton == nullptr) return;
    CopyShareText(pButton->m_szShareLink, pBody + kShareLinkAt);
    CopyShareText(pButton->m_szPictureText, pBody + kPictureTextAt);
}
