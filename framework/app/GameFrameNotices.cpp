// The GameFrame's notice table: what the window frame's buttons, the boxes,
// the match queue and the detail panel report, and the small operations only
// it calls (settings, help, the shops).
#include <cstdlib>

#include "engine/controls/MessageQueueControl.h"
#include "engine/core/InputState.h"
#include "engine/graphics/TextObject.h"
#include "framework/app/GameFrame.h"
#include "framework/app/GameFrameApp.h"
#include "framework/app/GameFrameQuit.h"
#include "framework/app/MainGame.h"
#include "framework/app/NoticeIds.h"
#include "net/ServerConnection.h"

namespace {

// Opacity added per step: a panel faded right out is back to full after five.
constexpr double kDetailFadeStep = 0.2;

}  // namespace

// Returns 1 for each notice handled here, even if there was nothing to do, and the base scene's
// answer for the rest. A null record gives 0.
DWORD CGameFrame::OnMessage(MsgRecord* pRecord) {
    if (pRecord == nullptr) return 0;
    CGameFrameApp* pApp = App();
    // Null without an app or a connection; the cases that send test for it and still count as
    // handled.
    CServerConnection* pLink = pApp != nullptr ? pApp->GetServerLink() : nullptr;
    CString strError;
    switch (pRecord->message) {
        // Sent when the fade in OnMatchBegin has finished.
        case NM_MATCH_CONTINUE:
            if (pLink != nullptr) pLink->Request201221(strError);
            return 1;
        case NM_FORCE_QUIT_SEND:
            OnForceQuitSent(reinterpret_cast<char*>(pRecord->param1));
            return 1;
        case NM_FORCE_QUIT_CANCEL:
            OnForceQuitCancelled();
            return 1;
        case NM_EXIT_REQUEST_ANSWER:
            // The box is forgotten before the answer goes out, and also when there is no
            // connection. Parameter 1 is both its key and the first value sent; parameter 2 is the
            // second.
            m_exitBoxes.erase(static_cast<DWORD>(pRecord->param1));
            if (pLink != nullptr)
                pLink->Request201213(strError, static_cast<DWORD>(pRecord->param1),
                                     static_cast<DWORD>(pRecord->param2));
            return 1;
        case NM_MATCH_TABLE_REQUEST:
            SendTableRequest();
            return 1;
        case NM_MATCH_END:
        case NM_MATCH_RESULT: {
            // The queue's next record is posted first; it arrives in a later step.
            if (m_pMessageQueue != nullptr) m_pMessageQueue->Dispatch();
            // The queue's copy: malloc'ed, its length in parameter 2.
            auto* pCopy = reinterpret_cast<BYTE*>(pRecord->param1);
            // Passed on so that ShowMatchResult can check it against its own minimum.
            const auto nLength = static_cast<DWORD>(pRecord->param2);
            if (pCopy != nullptr) {
                if (pRecord->message == NM_MATCH_END)
                    ShowMatchEnd(pCopy, nLength);
                else
                    ShowMatchResult(pCopy, nLength);
            }
            // This case owns the copy and frees it once the screen has been built, so the
            // functions above must not keep the pointer. Freeing null does nothing.
            std::free(pCopy);
            return 1;
        }
        case NM_MATCH_SIGNUP:
            OnSignUpClicked();
            return 1;
        case NM_MATCH_GIVEUP:
            OnGiveUpClicked();
            return 1;
        case NM_CLOTHES_SHOP:
            OpenClothesShop(m_nShownClothes);
            return 1;
        case NM_DETAIL_USER_ACTION:
            OnDetailUserAction(m_nShownUser);
            return 1;
        case NM_MATCH_COUNTDOWN:
            TickMatchCountdown();
            return 1;
        case NM_PLAYER_HOVER:
            ShowPlayerDetailFor(static_cast<DWORD>(pRecord->param1), pRecord->param2);
            return 1;
        case NM_PLAYER_UNHOVER: {
            // Moving from the player onto the detail panel must not close it, so the fade starts
            // only if the pointer isn't over the panel itself.
            const InputState* pState = StateOf(pRecord);
            const bool bOnPanel =
                pState != nullptr && m_pDetailPanel != nullptr && pState->hovered == m_pDetailPanel->GetId();
            if (!bOnPanel) FadeOutPlayerDetail(static_cast<DWORD>(pRecord->param1));
            return 1;
        }
        case NM_DETAIL_ENTER:
            // While the panel is held, entering and leaving don't change its opacity.
            if (!m_bDetailHeld && m_pDetailPanel != nullptr) {
                // A fade-out may still be running; it has to stop first, or it would work against
                // the fade back in.
                StopActionsOf(m_pDetailPanel->GetId());
                FadeTo(m_pDetailPanel, kDetailFadeStep, 1.0, kMinActionInterval, nullptr);
            }
            return 1;
        case NM_DETAIL_LEAVE: {
            // The pointer's position is tested as well, because a leave can be reported while it
            // is still within the panel. In that case nothing fades.
            const InputState* pState = StateOf(pRecord);
            if (!m_bDetailHeld && m_pDetailPanel != nullptr && pState != nullptr &&
                !m_pDetailPanel->HitTest(pState->x, pState->y))
                FadeOutPlayerDetail(static_cast<DWORD>(m_nShownUser));
            return 1;
        }
        case NM_DETAIL_CLOSE:
            // Releases the hold, so that entering and leaving work again the next time, and hides
            // the panel at once without a fade.
            m_bDetailHeld = 0;
            if (m_pDetailPanel != nullptr) {
                m_pDetailPanel->Hide();
                m_pDetailPanel->Refresh();
            }
            return 1;
        case NM_FRAME_SETTINGS:
            OpenSettings();
            return 1;
        case NM_FRAME_HELP:
            OpenHelp();
            return 1;
        case NM_FRAME_SHOP:
            OpenShop();
            return 1;
        case NM_FRAME_CLOSE:
            PostCloseToMainWindow();
            return 1;
        case NM_CONFIRM_LEAVE:
            LeaveAndClose();
            return 1;
        case NM_CONFIRM_CLOSE:
            // Set before the close is posted, so that it is already in place when the close is
            // handled. With another value in parameter 1 the close is posted but the flag stays as
            // it was.
            if (pRecord->param1 == kQuitBoardConfirmed) m_bQuitConfirmed = TRUE;
            PostCloseToMainWindow();
            return 1;
        // Taken without action, so the base scene doesn't see them.
        case NM_FRAME_NOTICE92:
        case NM_FRAME_NOTICE93:
            return 1;
        case NM_FRAME_FIT:
            ToggleFitWindow();
            return 1;
        case NM_FRAME_MINIMIZE:
            MinimizeWindow();
            return 1;
        case NM_TITLE_DRAG:
            DragMoveWindow(pRecord->param2);
            return 1;
        case NM_TITLE_PRESS:
            BeginWindowDrag(pRecord->param2);
            return 1;
        case NM_TITLE_RELEASE:
            EndWindowDrag();
            return 1;
        case NM_AWARD_CLAIM:
            OpenAwardClaimPage();
            return 1;
        case NM_AWARD_DJ:
            OpenAwardDjPage();
            return 1;
        default:
            return Scene::OnMessage(pRecord);
    }
}

void CGameFrame::SendTableRequest() {
    CGameFrameApp* pApp = App();
    // The request comes from a delayed event, and the round may have finished in the meantime.
    if (pApp == nullptr || !pApp->IsRoundRunning()) return;
    if (CServerConnection* pLink = pApp->GetServerLink()) {
        CString strError;
        pLink->SendTableRequest(strError);
    }
}

void CGameFrame::OpenSettings() {
    if (m_pMainGame == nullptr) return;
    // The main game owns the settings, so the frame just passes the request on to it.
    const MsgRecord rec{m_pMainGame->GetId(), NM_OPEN_SETTINGS, 0, 0};
    SendEvent(&rec);
}

void CGameFrame::OpenShop() {
    CGameFrameApp* pApp = App();
    if (pApp == nullptr) return;
    pApp->SendHallCommand(pApp->GetWebSettings().GetShopHost(), 1);
}

void CGameFrame::OpenClothesShop(int nClothesId) {
    CGameFrameApp* pApp = App();
    // A negative id means there is no item to open; 0 is accepted.
    if (nClothesId < 0 || pApp == nullptr) return;
    CString path;
    // An id of 12 gives the path /?clothesid=12, which MakeUrl joins to the shop's host.
    path.Format("/?clothesid=%d", nClothesId);
    const CWebSettings& web = pApp->GetWebSettings();
    const CString url = web.MakeUrl(web.GetShopHost(), path);
    // Offline the game opens the page itself; otherwise it hands the address to the hall, as
    // OpenShop does.
    if (pApp->IsOffline())
        pApp->OpenUrlInThread(url, 0);
    else
        pApp->SendHallCommand(url, 1);
}
