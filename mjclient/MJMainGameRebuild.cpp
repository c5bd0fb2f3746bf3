// Bringing the whole table view into a known state: cleared for a new hand,
// rebuilt from the table state, continued after a result, closed when no
// round runs any more; and the banker's dice.
#include <algorithm>
#include <iterator>

#include "engine/controls/Button.h"
#include "engine/graphics/PictureObject.h"
#include "engine/graphics/TextObject.h"
#include "framework/app/GameFrame.h"
#include "framework/app/GameFrameApp.h"
#include "mjclient/GameContext.h"
#include "mjclient/MJMainGame.h"
#include "mjclient/MJMainGameWords.h"
#include "mjclient/MJPlayerBoard.h"
#include "mjclient/MJRowSprites.h"
#include "mjclient/MJTileSprite.h"
#include "util/YskUtil.h"

namespace {

// The table message a player sends when it has the table laid again.
constexpr DWORD kTablePresence = 19840325;

}  // namespace

void CMJMainGame::ClearRound() {
    m_bClaimWaiting = 0;
    m_bDealShowing = 0;
    m_nDrawAfterDeal = 0;
    m_bSorting = 0;
    // A replacement draw still on its way belongs to the hand being cleared:
    // its notice finds no record and changes nothing.
    m_drawNoticeRecords.clear();
    // Every sprite in use is freed; those the wall does not take back at
    // once are redrawn (hidden) after it, so a wall tile is not hidden and
    // shown again within one clear.
    CMJTileSprite* apFreed[MJ_TILE_POOL];
    int nFreed = 0;
    for (CMJTileSprite* p : m_apTilePool) {
        if (p == nullptr || p->m_nPlace == TP_FREE) continue;
        p->Reset();
        apFreed[nFreed++] = p;
    }
    // The rows and rivers would otherwise point at sprites the wall takes next.
    for (auto& row : m_apHand) std::fill(std::begin(row), std::end(row), nullptr);
    std::fill(std::begin(m_apThrown), std::end(m_apThrown), nullptr);
    for (auto& river : m_apRiver) std::fill(std::begin(river), std::end(river), nullptr);
    BuildAndShowWall();
    for (int i = 0; i < nFreed; ++i)
        if (apFreed[i]->m_nPlace == TP_FREE) apFreed[i]->UpdateView();
    for (int nChair = 0; nChair < m_nPlayerCount; ++nChair) {
        CMJPlayerBoard* pBoard = BoardOfChair(nChair);
        if (pBoard == nullptr) continue;
        pBoard->HideStateAnimation();
        pBoard->ShowAutoPlay(FALSE);
        pBoard->HideBankerDice();
        pBoard->ClearFlowers();
    }
    ShowAndRefresh(m_pWinPicture, false);
    ShowAndRefresh(m_pInfoBoard, false);
    ShowActionButtons(FALSE);
    if (CGameFrame* pFrame = GetAppGameFrame()) pFrame->CloseMatchPanels();
}

void CMJMainGame::RebuildTable() {
    CGameFrameApp* pApp = GetApplication();
    if (pApp != nullptr && !pApp->IsLookOn()) PostTableMessage(kTablePresence, 0, nullptr, FALSE);
    SyncWallWithTable();
    RestoreRivers();
    RestoreThrownTile();
    RestoreFlowerCounts();
    AllocateHandSprites();
    RestoreHands();
    RestoreMelds();
    ResetActionBar();
    ShowInfoBoard(TRUE);
    ShowSeatButtons();
    ShowBankerDice();
    HideClaimedTileMarker();
    SetRoundPhaseRunning();
    StartTurnClock();
    StartTurnState();
    const int nFirst = HasDrawnTile(kOwnPosition) ? 0 : 1;
    SortTiles(m_apHand[kOwnPosition], nFirst, LastStandingIndex(kOwnPosition));
    for (int nPosition = 0; nPosition < 4; ++nPosition) RedrawHand(nPosition);
    LogRebuiltSprites();
}

void CMJMainGame::LogRebuiltSprites() {
    // Sprites handed out and sprites drawn: a rebuild over tiles left
    // standing shows as counts that grow from one rebuild to the next.
    int nInUse = 0, nShown = 0;
    for (CMJTileSprite* s : m_apTilePool) {
        if (s == nullptr) continue;
        nInUse += s->m_nPlace != TP_FREE ? 1 : 0;
        nShown += s->IsVisible() != 0 ? 1 : 0;
    }
    WriteLog("table rebuilt: sprites in use=%d shown=%d", nInUse, nShown);
}

void CMJMainGame::ShowBankerDice() {
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    if (pContext == nullptr) return;
    int anDice[4] = {};
    pContext->GetDice(anDice);
    if (CMJPlayerBoard* pBoard = BoardOfChair(pContext->GetBankerChair())) pBoard->ShowBankerDice(anDice);
}

void CMJMainGame::OnResultContinue() {
    CGameFrameApp* pApp = GetApplication();
    if (pApp != nullptr && pApp->HasMatchTable()) return;
    SetRoundPhaseContinued();
    if (pApp != nullptr && pApp->IsMatch()) return;
    ClearRound();
    if (pApp != nullptr && !pApp->IsLookOn()) {
        ShowAndRefresh(m_pBtnStartGame, true);
        ShowAndRefresh(m_pSlogan, true);
    }
}

void CMJMainGame::OnContinueAndReady() {
    CGameFrameApp* pApp = GetApplication();
    if (pApp == nullptr || pApp->HasMatchTable() || pApp->IsLookOn() || pApp->IsReplayMode()) return;
    ClearRound();
    IGameContext* pContext = GetGameContext();
    for (int nChair = 0; nChair < pApp->GetSeatCount() && nChair < 4; ++nChair) {
        if (pContext == nullptr || !pContext->IsChairReady(nChair)) continue;
        if (CMJPlayerBoard* pBoard = BoardOfChair(nChair)) pBoard->ShowReady();
    }
    OnStartButton();
}

void CMJMainGame::OnRoundClosed() {
    IGameContext* pContext = GetGameContext();
    if (pContext == nullptr || pContext->IsPlaying()) return;
    if (CGameFrame* pFrame = GetAppGameFrame()) {
        if (PictureObject* pWait = pFrame->GetStatePicture()) {
            pFrame->StopActionsOf(pWait->GetId());
            ShowAndRefresh(pWait, false);
        }
    }
    pContext->ClearTableState();
    ClearRound();
    CGameFrameApp* pApp = GetApplication();
    if (pApp == nullptr || pApp->IsBoardKeeping()) return;
    for (int nChair = 1; nChair <= pApp->GetPlayerCount() - 1 && nChair < 4; ++nChair)
        if (CMJPlayerBoard* pBoard = BoardOfChair(nChair)) pBoard->Reset();
}
