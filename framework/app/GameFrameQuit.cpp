// What closing the game window does while a game may run: leave at once,
// report a pending request, offer the force-quit request box, tell the
// player to keep playing, or ask; the leave itself; the running match's
// quit board.
#include <algorithm>
#include <cstdlib>

#include "engine/controls/Button.h"
#include "engine/graphics/PictureData.h"
#include "engine/graphics/TextObject.h"
#include "framework/app/GameFrame.h"
#include "framework/app/GameFrameApp.h"
#include "framework/app/GameFrameQuit.h"
#include "framework/app/GameFrameWnd.h"
#include "framework/app/GameQuitWords.h"
#include "framework/app/NoticeIds.h"
#include "framework/app/SysMsgBox.h"
#include "net/ServerConnection.h"
#include "platform/base/Clock.h"
#include "platform/win/Window.h"

namespace {

constexpr DWORD kPendingMs = 30000;
constexpr COLORREF kPendingColour = 0x2C5858;
// When this bit is set in the room options, OnCloseRequest shows the keep-playing text instead of
// the leave question.
constexpr DWORD kNoLeaveOption = 0x4000;
constexpr int kForceQuitLines = 3;
// The prompt names 30 Chinese characters, which matches 60 bytes at two bytes each, so the text
// and this limit must change together.
constexpr int kForceQuitReasonBytes = 60;
constexpr double kForceQuitDepth = 90000.0;

}  // namespace

// The checks run in order and the first match decides. TRUE means a leave was tried here, even if
// a refusal then kept the window; FALSE means the player was told or asked something instead.
BOOL CGameFrame::OnCloseRequest() {
    CGameFrameApp* pApp = App();
    if (pApp == nullptr || pApp->IsLookOn()) {
        LeaveAndClose();
        return TRUE;
    }
    // A failed check (no link, time-out) counts as no game running.
    CString strError;
    CServerConnection* pLink = pApp->GetServerLink();
    if (pLink == nullptr || !pLink->Request201130(strError)) {
        LeaveAndClose();
        return TRUE;
    }
    IGameQuitWords* pWords = pApp->GetGameData();
    if (pApp->IsRoundRunning() && pWords != nullptr) {
        const DWORD dwLast = pWords->GetForceQuitTick();
        // Unsigned subtraction survives a wrap of the tick counter: a last tick of 0xFFFFFF00 and
        // a current one of 0x100 give 0x200, or 512 ms.
        const DWORD dwElapsed = GetTickCount() - dwLast;
        // A tick of 0 means no request was sent. With 12,400 ms elapsed the line shows (30000 -
        // 12400) / 1000 = 17 seconds.
        if (dwLast > 0 && dwElapsed < kPendingMs) {
            CString line;
            line.Format(kQuitPendingText, static_cast<int>(kPendingColour),
                        static_cast<int>((kPendingMs - dwElapsed) / 1000));
            pApp->AddChatSystemText(line);
            return FALSE;
        }
    }
    // Tested before the no-leave option, so a room with that bit set can still offer the request
    // box.
    if (pApp->CanRequestForceQuit()) {
        ShowForceQuitBox();
        return FALSE;
    }
    if (pApp->GetRoomOptions() & kNoLeaveOption) {
        pApp->ShowMessageBox(kQuitKeepPlayingText, nullptr, nullptr, 5, 0x31, "vtf打牌");
        return FALSE;
    }
    // Nothing leaves yet: the OK's record is addressed to this frame by id, and the leave waits
    // for that notice.
    const MsgRecord ok{GetId(), NM_CONFIRM_LEAVE, 0, 0};
    pApp->ShowMessageBox(kQuitConfirmText, &ok, nullptr, 5, 0x35, "vtf疑问");
    return FALSE;
}

// The server is asked before anything is torn down. LeaveGame returning true is a refusal, and at
// that point the hall has not been told and the communication thread still runs, so play can go
// on.
void CGameFrame::LeaveAndClose() {
    CGameFrameApp* pApp = App();
    CServerConnection* pLink = pApp != nullptr ? pApp->GetServerLink() : nullptr;
    CString strRefusal;
    // A refusal keeps the window; a request that failed leaves as if accepted.
    if (pLink != nullptr &&
        pLink->LeaveGame(strRefusal, pApp->GetMyUserId(), static_cast<DWORD>(pApp->GetMySeat()))) {
        const MsgRecord none{0, 0, 0, 0};
        pApp->ShowMessageBox(strRefusal, &none, &none, 5, 0, nullptr);
        return;
    }
    if (pApp != nullptr) {
        pApp->NotifyHallExit(MainWindow());
        pApp->StopCommThread();
    }
    // The window closes without asking again: the rules have run and the server knows.
    CGameFrameWnd* pWnd = pApp != nullptr ? pApp->GetMainFrameWnd() : nullptr;
    // CloseAfterLeave sets the window's left flag before it posts WM_CLOSE, so OnClose goes
    // straight to the default handling. A bare WM_CLOSE would run the quit rules a second time.
    if (pWnd != nullptr) {
        pWnd->CloseAfterLeave();
        return;
    }
    PostCloseToMainWindow();
}

void CGameFrame::PostCloseToMainWindow() {
    const HWND hMain = MainWindow();
    if (hMain != nullptr) PostMessage(hMain, WM_CLOSE, 0, 0);
}

// Finds the box by its id and not through the stored pointer, which may outlive the object. An
// answered box counts as gone; both members are then cleared, so the next request builds a new
// box.
BaseObject* CGameFrame::GetForceQuitBox() {
    if (m_dwForceQuitBoxId == 0) return nullptr;
    auto* pBox = dynamic_cast<CSysMsgBox*>(FindObjectById(m_dwForceQuitBoxId));
    if (pBox == nullptr || pBox->IsAnswered()) {
        m_dwForceQuitBoxId = 0;
        m_pForceQuitBox = nullptr;
        return nullptr;
    }
    return pBox;
}

void CGameFrame::ShowForceQuitBox() {
    BaseObject* pOpen = GetForceQuitBox();
    if (pOpen != nullptr && pOpen->IsVisible()) return;
    CGameFrameApp* pApp = App();
    RECT rc{};
    OwnMainGameRect(&rc);
    CString text;
    text.Format(kForceQuitText, pApp != nullptr && pApp->IsSilverRoom() ? "银两" : "积分");

    auto* pBox = new CForceQuitBox();
    AddObject(pBox);
    const MsgRecord send{GetId(), NM_FORCE_QUIT_SEND, 0, 0};
    const MsgRecord cancel{GetId(), NM_FORCE_QUIT_CANCEL, 0, 0};
    pBox->Show(text, &send, &cancel, kForceQuitLines);
    pBox->SetDraggable(true);
    pBox->SetZ(kForceQuitDepth);
    pBox->SetMaxLength(kForceQuitReasonBytes);
    pBox->SetTitle(kForceQuitTitle);
    PlaySound("SndHi", 1, nullptr);
    pBox->Show();
    pBox->SetPos((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    pBox->Refresh();
    MJ_LogBoxButtons("force-quit box", pBox);
    m_pForceQuitBox = pBox;
    m_dwForceQuitBoxId = pBox->GetId();
}

// Takes over pszReason, which must come from malloc or be null, and frees it on each path, so the
// caller must not touch it afterwards. The tick set here starts the 30-second pending period that
// OnCloseRequest reports.
void CGameFrame::OnForceQuitSent(char* pszReason) {
    CGameFrameApp* pApp = App();
    CServerConnection* pLink = pApp != nullptr ? pApp->GetServerLink() : nullptr;
    if (pLink != nullptr) {
        CString strError;
        pLink->Request201212(strError, pszReason != nullptr ? pszReason : "");
    }
    if (IGameQuitWords* pWords = pApp != nullptr ? pApp->GetGameData() : nullptr) {
        pWords->SetForceQuitCount(pWords->GetForceQuitCount() + 1);
        pWords->SetForceQuitTick(GetTickCount());
    }
    std::free(pszReason);
    m_pForceQuitBox = nullptr;
    m_dwForceQuitBoxId = 0;
}

// Leaves the count and the tick alone, so a cancelled box starts no pending period.
void CGameFrame::OnForceQuitCancelled() {
    m_pForceQuitBox = nullptr;
    m_dwForceQuitBoxId = 0;
}

void CGameFrame::ShowQuitMatchBoard() {
    if (m_pQuitBoard == nullptr) {
        ImageInfo board{}, sure{};
        GetImageInfo(&board, "bit_systemboard", 0);
        GetImageInfo(&sure, "bit_SureQuit", 0);
        // A picture that was not found leaves the size at 0; the lower bound of 1 still gives a
        // valid size to create the board with.
        const int w = std::max(1, static_cast<int>(board.nWidth));
        const int h = std::max(1, static_cast<int>(board.nHeight));
        m_pQuitBoard = CreateTextObject(w, h, 0xFF00FF);
        if (m_pQuitBoard == nullptr) return;
        if (board.pPicture != nullptr) m_pQuitBoard->DrawImage(&board, 0, 0, w, h, 0.0, 1.0);
        if (sure.pPicture != nullptr) m_pQuitBoard->DrawImage(&sure, 23, 67, -1, -1, 0.0, 1.0);
        m_pQuitBoard->SetTopmost();
        m_pQuitBoard->SetDraggable(true);

        // Button places are taken from the board's corner as it is now. The buttons are attached
        // before the board is centred below, so they move along with it.
        const double left = m_pQuitBoard->GetLeft(), top = m_pQuitBoard->GetTop();
        // The OK goes to this frame, the cancel to the board itself with EM_HIDE. The board is
        // therefore only hidden, and the next call shows the same object again.
        const struct {
            const char* pszImage;
            MsgRecord click;
            int dx;
        } buttons[] = {
            // The OK confirms: the close it sends leaves instead of asking again.
            {"btn_gameset_ok", {GetId(), NM_CONFIRM_CLOSE, kQuitBoardConfirmed, 0}, 145},
            {"btn_gameset_cancel", {m_pQuitBoard->GetId(), EM_HIDE, 0, 0}, 200},
        };
        for (const auto& b : buttons) {
            auto* pButton = new Button();
            AddObject(pButton);
            ImageInfo info{};
            GetImageInfo(&info, b.pszImage, 0);
            pButton->Create(&info, &b.click, 0, 4);
            pButton->SetPos(left + b.dx, top + 163);
            pButton->SetZ(m_pQuitBoard->GetZ() + 0.1);
            pButton->Refresh();
            m_pQuitBoard->AttachChild(pButton, kBoxPartFollow);
        }
    }
    // Done on each call, not just the first, because the game view may have changed size since the
    // board was last shown.
    RECT rc{};
    OwnMainGameRect(&rc);
    m_pQuitBoard->SetPos((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    m_pQuitBoard->Show();
    m_pQuitBoard->Refresh();
}
