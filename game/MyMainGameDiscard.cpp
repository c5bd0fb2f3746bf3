// This game's own notices of the view (the deal step, a wall tile taken, the
// claim animation's end, the voice box, the wild-tile decision, the peng
// with a wild tile, the welfare button), the pointer over the own hand
// tiles, the own discard and the refresh of the own side after every change
// of the own hand.
#include <algorithm>

#include "engine/controls/Button.h"
#include "engine/graphics/PictureObject.h"
#include "engine/objects/CursorObject.h"
#include "framework/app/GameFrameApp.h"
#include "game/MyGameCodes.h"
#include "game/MyGameData.h"
#include "game/MyMainGame.h"
#include "game/MyMainGameWords.h"
#include "mjclient/GameContext.h"
#include "mjclient/MJTileSprite.h"
#include "platform/base/Clock.h"
#include "util/YskUtil.h"

namespace {

// This game's notices of the view.
constexpr DWORD kNoticeDealStep = 80001169;
constexpr DWORD kNoticeTakeWallTile = 80001170;
constexpr DWORD kNoticeVoiceClose = 80001177;
constexpr DWORD kNoticeWelfareEnable = 80001180;
// The welfare button stays disabled this long after a press.
constexpr DWORD kWelfarePauseMs = 10000;

// The cursor states of the view's cursor object.
constexpr int kCursorNormal = 0;
constexpr int kCursorPointing = 1;

}  // namespace

// ---------------------------------------------------------------- notices

BOOL CMyMainGame::OnVariantNotice(MsgRecord* pRecord, DWORD* pdwResult) {
    if (pRecord == nullptr || pRecord->message < kNoticeDealStep || pRecord->message > kNoticeWelfareEnable)
        return FALSE;
    // The wild-tile decision of the own pending tile, told to the table. A
    // record of another seat, or none waiting, sends nothing.
    auto sendDecision = [this](int nDecision) {
        CGameFrameApp* pApp = GetApplication();
        auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
        if (pApp == nullptr || pApp->IsLookOn() || pContext == nullptr) return;
        if ((pContext->GetStatusWord() & kStatusWildWaiting) == 0 || m_anPendingWild[0] != pApp->GetMySeat())
            return;
        PostWildMessage(GN_WILD_DECISION, m_anPendingWild[0], m_anPendingWild[1], m_anPendingWild[2],
                        nDecision);
    };
    switch (pRecord->message) {
        case kNoticeDealStep: {
            // Only a block this view posted is read; it goes with its notice.
            const auto* pPosted = reinterpret_cast<const BYTE*>(pRecord->param2);
            auto it =
                std::find_if(m_dealStepBlocks.begin(), m_dealStepBlocks.end(),
                             [pPosted](const std::unique_ptr<BYTE[]>& p) { return p.get() == pPosted; });
            if (pPosted == nullptr || it == m_dealStepBlocks.end()) break;
            std::unique_ptr<BYTE[]> pBlock = std::move(*it);
            m_dealStepBlocks.erase(it);
            pRecord->param2 = 0;
            OnTileDealStep(static_cast<int>(pRecord->param1), pBlock.get());
            break;
        }
        case kNoticeTakeWallTile:
            if (pRecord->param1 < static_cast<uintptr_t>(MJ_TILE_POOL)) {
                CMJTileSprite*& pWall = m_apWall[pRecord->param1];
                if (pWall != nullptr) {
                    pWall->SetAngle(0.0);
                    pWall->Reset();
                    pWall->UpdateView();
                    pWall = nullptr;
                }
            }
            RefreshOwnSide();
            break;
        case kNoticePengAnimEnd:
        case kNoticeGangAnimEnd:
            HideAndRefresh(m_pClaimAnimation);
            break;
        case kNoticeVoiceButton:
            ToggleVoiceBox();
            break;
        case kNoticeWildGang:
            sendDecision(1);
            break;
        case kNoticeWildNoGang:
            sendDecision(0);
            CloseVoiceBox();
            break;
        case kNoticeSuo:
            // The peng request then names the like tile and the wild tile.
            m_aClaimOffers[kOfferPeng][kOfferList] = m_aClaimOffers[kOfferSuo][kOfferList];
            m_aClaimOffers[kOfferPeng][kOfferList + 1] = m_aClaimOffers[kOfferSuo][kOfferList + 1];
            OnPengButton();
            break;
        case kNoticeVoiceClose:
            CloseVoiceBox();
            break;
        case kNoticeWelfare:
            if (m_pBtnWelfare != nullptr) {
                m_pBtnWelfare->SetEnabled(false);
                OfferWelfare();
                MsgRecord enable;
                MakeMsgRecord(&enable, GetId(), kNoticeWelfareEnable, 0, 0);
                AddDelayedEvent(kWelfarePauseMs, &enable);
            }
            break;
        case kNoticeWelfareEnable:
            if (m_pBtnWelfare != nullptr) m_pBtnWelfare->SetEnabled(true);
            *pdwResult = CMJMainGame::OnMessage(pRecord);
            break;
        default:
            // 80001178 belongs to the boards' chat bubbles.
            return FALSE;
    }
    if (pRecord->message != kNoticeWelfareEnable) *pdwResult = 1;
    return TRUE;
}

// ---------------------------------------------------------------- own hand tiles

DWORD CMyMainGame::OnHandTileNotice(MsgRecord* pRecord) {
    const DWORD dwTaken = CMJMainGame::OnHandTileNotice(pRecord);
    if (dwTaken == 0 || m_pCursorObj == nullptr) return dwTaken;
    switch (pRecord->message) {
        case NM_MJ_LOOKON_TILE_ENTER:
        case NM_MJ_TILE_ENTER:
            m_pCursorObj->UseCursor(kCursorPointing);
            break;
        case NM_MJ_LOOKON_TILE_LEAVE:
        case NM_MJ_TILE_LEAVE:
            m_pCursorObj->UseCursor(kCursorNormal);
            break;
        default:
            break;
    }
    return dwTaken;
}

int CMyMainGame::DiscardTile(int nPlace) {
    if (nPlace < 0 || nPlace >= MJ_ROW_PLACES) return 0;
    CMJTileSprite* s = m_apHand[kOwnPosition][nPlace];
    // Without a drawn tile it is not the own turn to discard.
    if (s == nullptr || !HasDrawnTile(kOwnPosition)) return 0;
    const int nTile = s->m_nTile;
    // Only a discard the server took is shown; a refusal or a request that
    // never went leaves the table as it was.
    if (RequestDiscard(nTile) != RC_GAME_OK) return 0;
    ApplyOwnDiscard(nTile);
    return 1;
}

void CMyMainGame::ApplyOwnDiscard(int nTile) {
    MultiplySeatForTile(kOwnPosition, nTile);
    EnableAllActionButtons(FALSE);
    PlaySoundByName("SndThrow");
    m_anTurn[kTurnDrawn] = 0;
    SetClickMode(0);
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    SetClockValue(pContext != nullptr ? pContext->GetClaimSeconds() : 0);
    SetTurn(kOwnArrow, kNextArrow);
    PlayTileVoice(kOwnPosition, nTile);
    if (CMJTileSprite* p = TakeTileFromHand(kOwnPosition, nTile)) {
        p->m_nDepth = kThrownDepth;
        p->m_nPlace = TP_THROWN;
        m_apThrown[kOwnPosition] = p;
        p->UpdateView();
    }
    InsertDrawnTile();
    ResortHandTail();
    RedrawHand(kOwnPosition);
    // The round trip from the click is measured against this line's time.
    WriteLog("own discard shown: tile=%d t=%.1f ms", nTile, MonotonicMilliseconds());
}

// ---------------------------------------------------------------- the own side

void CMyMainGame::RefreshOwnSide() {
    RefreshOwnSideSteps();
}

void CMyMainGame::RefreshOwnSideSteps() {
    MarkWildTilesInHand();
    MarkRiffTiles();
    OnSortButton();
    ResetActionBar();
    RecomputeSeatMultipliers();
    StartTurnClock();
    StartTurnState();
    ShowSeatButtons();
    ShowVoiceButton(TRUE);
    ShowInfoBoard(TRUE);
    ShowBankerDice();
}

void CMyMainGame::MarkWildTilesInHand() {
    IGameContext* pContext = GetGameContext();
    if (auto* pData = dynamic_cast<CMyGameData*>(pContext)) pData->SetPendingWord(0);
    CGameFrameApp* pApp = GetApplication();
    auto* pTable = dynamic_cast<CGameContext*>(pContext);
    if (pApp == nullptr || pApp->IsLookOn() || pTable == nullptr) return;
    if (ChairToPosition(pApp->GetMySeat()) != kOwnPosition) return;
    const int nFirst = HasDrawnTile(kOwnPosition) ? 0 : 1;
    int anHand[32];
    ClearHand(anHand);
    pTable->GetMyHand(anHand);
    const int n = CountHand(anHand);
    for (int i = 0; i < n && nFirst + i < MJ_ROW_PLACES; ++i) {
        CMJTileSprite* p = m_apHand[kOwnPosition][nFirst + i];
        if (p != nullptr && IsWildTile(anHand[i])) p->m_bMarked = 1;
    }
}

int CMyMainGame::IndexOfLargest(const int* pnList, int nFirst, int nCount) {
    if (pnList == nullptr || nFirst < 0 || nFirst + 1 >= nCount) return nFirst;
    int nBest = nFirst;
    for (int i = nFirst + 1; i < nCount; ++i)
        if (pnList[i] > pnList[nBest]) nBest = i;
    return nBest;
}
