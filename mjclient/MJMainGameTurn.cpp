// The turn clock at the table centre and the claim bar above the own hand:
// their places, showing and enabling, the clock's start and stop, and the
// seat buttons of a player and of a looker-on.
#include "engine/controls/Button.h"
#include "engine/core/EngineUtil.h"
#include "engine/graphics/PictureObject.h"
#include "engine/graphics/TextObject.h"
#include "framework/app/GameFrameApp.h"
#include "mjclient/DigitCounter.h"
#include "mjclient/GameContext.h"
#include "mjclient/MJMainGame.h"
#include "mjclient/MJMainGameWords.h"
#include "mjclient/MJPlayerBoard.h"

namespace {

constexpr DWORD kClockTickInterval = 1000;
// The clock sits this far above the scene's middle.
constexpr int kClockRaise = 35;
// A bar without the pass button's picture takes buttons of this size.
constexpr int kDefaultButtonSize = 43;

void Place(BaseObject* pObject, double x, double y) {
    if (pObject == nullptr) return;
    pObject->SetPos(x, y);
    pObject->Refresh();
}

void ShowOrHide(BaseObject* pObject, bool bShow) {
    if (pObject == nullptr) return;
    if (bShow)
        pObject->Show();
    else
        pObject->Hide();
    pObject->Refresh();
}

}  // namespace

void CMJMainGame::CentreClock() {
    if (m_pClockHand == nullptr) return;
    RECT rc{};
    GetSceneRect(&rc);
    const int cx = rc.left + (rc.right - rc.left) / 2;
    const int cy = rc.top + (rc.bottom - rc.top) / 2 - kClockRaise;
    // The picture's right edge on the centre line, the counter beside it.
    const double x = cx - 0.5 * m_pClockHand->GetWidth();
    Place(m_pClockHand, x, cy);
    Place(m_pClock, x + 1.0, cy);
}

void CMJMainGame::LayoutActionButtons() {
    RECT rc{};
    GetSceneRect(&rc);
    int bw = kDefaultButtonSize;
    int bh = kDefaultButtonSize;
    if (m_pBtnPass != nullptr) {
        bw = static_cast<int>(m_pBtnPass->GetWidth());
        bh = static_cast<int>(m_pBtnPass->GetHeight());
    }
    int a = 10;
    int b = 15;
    if (GetViewHeight() <= 600) {
        a = 0;
        b = 5;
    }
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    const bool bChi = pContext != nullptr && pContext->IsChiAllowed();
    const int n = bChi ? 5 : 4;
    const int half = (rc.right - rc.left) / 2;
    const int x0 = rc.left + a + bw / 2 + half + (half - n * bw - 10) / 2;
    const int y = rc.bottom - 35 - b - bh / 2 - m_aTileMetrics[1];
    Place(m_pBtnPass, x0 - 10, y);
    Place(m_pBtnHu, x0 + bw, y);
    Place(m_pBtnGang, x0 + 2 * bw, y);
    Place(m_pBtnPeng, x0 + 3 * bw, y);
    // Without chi its button keeps its last place.
    if (bChi) Place(m_pBtnChi, x0 + 4 * bw, y);
}

void CMJMainGame::ShowActionButtons(BOOL bShow) {
    const bool bOn = bShow && !LooksOn(GetApplication());
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    const bool bChi = pContext != nullptr && pContext->IsChiAllowed();
    for (Button* pButton : {m_pBtnPass, m_pBtnHu, m_pBtnGang, m_pBtnPeng}) ShowOrHide(pButton, bOn);
    ShowOrHide(m_pBtnChi, bOn && bChi);
}

void CMJMainGame::ShowActionButton(int nAction, BOOL bEnable) {
    if (LooksOn(GetApplication())) return;
    if (bEnable) FlashMainWindow();
    const bool bOn = bEnable != 0;
    // A disabled gang or chi button leaves its choice: its own picture again.
    auto leaveChoice = [this](Button* pButton, const char* pszImage, int* pbReset) {
        *pbReset = 1;
        ImageInfo image;
        GetImageInfo(&image, pszImage, 0);
        pButton->SetImage(&image, true);
    };
    switch (nAction) {
        case 1:
            if (m_pBtnPeng != nullptr) m_pBtnPeng->SetEnabled(bOn);
            break;
        case 2:
            if (m_pBtnGang == nullptr) break;
            if (!bOn) leaveChoice(m_pBtnGang, "btn_Gang_big", &m_bGangChoiceReset);
            m_pBtnGang->SetEnabled(bOn);
            break;
        case 3:
            if (m_pBtnChi == nullptr) break;
            if (!bOn) leaveChoice(m_pBtnChi, "btn_Chi_big", &m_bChiChoiceReset);
            m_pBtnChi->SetEnabled(bOn);
            break;
        case 4:
            if (m_pBtnHu != nullptr) m_pBtnHu->SetEnabled(bOn);
            break;
        case 5:
            if (m_pBtnPass != nullptr) m_pBtnPass->SetEnabled(bOn);
            break;
        default:
            break;
    }
}

void CMJMainGame::EnableAllActionButtons(BOOL bEnable) {
    for (int nAction = 1; nAction <= 5; ++nAction) ShowActionButton(nAction, bEnable);
}

BOOL CMJMainGame::IsActionButtonEnabled(int nAction) {
    if (LooksOn(GetApplication())) return FALSE;
    Button* pButton = nullptr;
    switch (nAction) {
        case 1:
            pButton = m_pBtnPeng;
            break;
        case 2:
            pButton = m_pBtnGang;
            break;
        case 3:
            pButton = m_pBtnChi;
            break;
        case 4:
            pButton = m_pBtnHu;
            break;
        case 5:
            pButton = m_pBtnPass;
            break;
        default:
            break;
    }
    return pButton != nullptr && pButton->IsInputEnabled() ? TRUE : FALSE;
}

void CMJMainGame::EndClaimChoice() {
    if (LooksOn(GetApplication())) return;
    EnableAllActionButtons(FALSE);
    if (GetClickMode() == 0) return;
    SetClickMode(0);
    ClearHandMarks();
    RedrawHand(kOwnPosition);
}

void CMJMainGame::ResetActionBar() {
    const BOOL bPlayer = !LooksOn(GetApplication());
    LayoutActionButtons();
    EnableAllActionButtons(FALSE);
    ShowActionButtons(bPlayer);
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    if (!bPlayer || pContext == nullptr) return;
    if (ChairToPosition(pContext->GetCurrentChair()) != kOwnPosition) return;
    MarkFlowerTiles();
    UpdateGangButton();
    UpdateHuButton(pContext->GetTurnFlags());
}

void CMJMainGame::StartTurnClock() {
    ShowOrHide(m_pClockHand, true);
    // A table rebuilt mid-hand starts the clock again: one event ticks, never two.
    if (m_nClockTimerId != 0) StopAction(m_nClockTimerId);
    MsgRecord rec;
    MakeMsgRecord(&rec, GetId(), NM_MJ_CLOCK_TICK, 0, 0);
    m_nClockTimerId = RepeatEvent(kClockTickInterval, -1, &rec);
    ShowOrHide(m_pClock, true);
    // The own auto-play ends; other seats' marks follow their own messages.
    SetAutoPlay(FALSE);
    if (m_apBoard[kOwnPosition] != nullptr) m_apBoard[kOwnPosition]->ShowAutoPlay(FALSE);
}

void CMJMainGame::StopTurnClock() {
    ShowOrHide(m_pClockHand, false);
    if (m_nClockTimerId != 0) StopAction(m_nClockTimerId);
    m_nClockTimerId = 0;
    ShowOrHide(m_pClock, false);
    SetAutoPlay(FALSE);
    if (m_apBoard[kOwnPosition] != nullptr) m_apBoard[kOwnPosition]->ShowAutoPlay(FALSE);
}

void CMJMainGame::ShowSeatButtons() {
    CGameFrameApp* pApp = GetApplication();
    if (LooksOn(pApp)) {
        if (!pApp->IsRandomSeatRoom()) ShowOrHide(m_pBtnAskCardView, true);
        return;
    }
    // Opened once: a panel already out stays as the player left it.
    if (m_pSkillPanel == nullptr || m_pSkillPanel->IsVisible()) return;
    ShowOrHide(m_pSkillPanel, true);
    ShowOrHide(m_pBtnHideSkill, false);
    ShowOrHide(m_pBtnShowSkill, true);
    SlideSkillPanel(TRUE);
}
