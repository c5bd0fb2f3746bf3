// The match screens of the game frame: entry replies, sign-up and final
// screens, the countdown, rounds, the begin animation, tables still playing,
// the queued end and result, and the result dialog.
#include <cstdlib>
#include <cstring>

#include "engine/controls/Button.h"
#include "engine/controls/ImageFontLabel.h"
#include "engine/controls/MessageQueueControl.h"
#include "engine/controls/richtext/RichTextBox.h"
#include "engine/core/EngineMsg.h"
#include "engine/core/EngineUtil.h"
#include "engine/graphics/PictureData.h"
#include "engine/graphics/PictureObject.h"
#include "engine/graphics/TextObject.h"
#include "framework/app/GameFrame.h"
#include "framework/app/GameFrameApp.h"
#include "framework/app/MainGame.h"
#include "framework/app/NoticeIds.h"
#include "net/ServerConnection.h"
#include "platform/win/Window.h"

namespace {

// Smallest result body ShowMatchResult accepts, and the exact number of bytes QueueMatchResult
// copies. The fixed offsets read from it end at 192, so one check against this size covers them
// all.
constexpr DWORD kResultSize = 224;
constexpr DWORD kEndSize = 40;
// The three words at 16, 20 and 24 end at byte 28, where the optional text begins. A body of
// exactly 28 bytes is therefore valid and has an empty text.
constexpr DWORD kRestTablesMin = 28;
constexpr DWORD kCloseNotice = 80000091;
constexpr DWORD kAwardClaimNotice = 80000099;
constexpr DWORD kAwardDjNotice = 80000100;
constexpr DWORD kOffRound = 224;  // MatchTableHeader word 56
constexpr DWORD kOffRankLevel = 96, kOffRankPoints = 100, kOffWord66 = 264;

// Checks no bounds: the caller must have compared the body's length with the offset plus 4 first.
int IntAt(const BYTE* p, DWORD nOffset) {
    return static_cast<int>(MJ_ReadU32(p + nOffset));
}

// A NUL-terminated text of the body from the offset, cut at the body's end.
CString BoundedText(const BYTE* p, DWORD nLength, DWORD nOffset) {
    // An offset equal to the length means that the body has no text, which is normal for a body of
    // minimum size.
    if (nOffset >= nLength) return CString();
    const void* pEnd = std::memchr(p + nOffset, 0, nLength - nOffset);
    // Without a NUL the text runs to the body's last byte.
    const size_t n =
        pEnd ? static_cast<size_t>(static_cast<const BYTE*>(pEnd) - (p + nOffset)) : nLength - nOffset;
    // The std::string supplies the terminator that the body may lack, so the CString constructor
    // can't read past the end.
    return CString(std::string(reinterpret_cast<const char*>(p + nOffset), n).c_str());
}

// Accepts null, so callers can pass optional controls without testing them. The refresh follows
// hiding as well as showing.
void ShowObject(BaseObject* p, bool bShow) {
    if (p == nullptr) return;
    if (bShow)
        p->Show();
    else
        p->Hide();
    p->Refresh();
}

}  // namespace

// The text is also kept under the label's pointer, which is where GetLabelText reads it. Text set
// directly on the label would leave that copy stale.
void CGameFrame::SetLabelText(ImageFontLabel* pLabel, const char* pszText) {
    if (pLabel == nullptr) return;
    m_labelTexts[pLabel] = pszText;
    pLabel->SetText(pszText);
}

// A label that never went through SetLabelText, or a null one, gives an empty string.
CString CGameFrame::GetLabelText(const ImageFontLabel* pLabel) const {
    auto it = m_labelTexts.find(pLabel);
    return it == m_labelTexts.end() ? CString() : it->second;
}

// ---------------------------------------------------------------- entry replies

// The enter replies' forwards (80000011-80000013) are with the other forwarders.

void CGameFrame::OnMatchEntered() {
    CGameFrameApp* pApp = App();
    if (pApp == nullptr) return;
    // Must come before the give-up button is considered: it clears m_bGiveUpTimedOut, and its
    // immediate first tick may set the flag again.
    StartMatchCountdown();
    const auto word11 = static_cast<uintptr_t>(pApp->GetMatchStatus().Word<44>());
    for (BaseObject* p : {static_cast<BaseObject*>(m_pMainGame), static_cast<BaseObject*>(m_pSubSystem)}) {
        DeliverNotice(p, NM_MATCH_ENTERED, 0);
        DeliverNotice(p, NM_MATCH_SIGNUP_COUNT, word11);
    }
    // The countdown's first tick may already have hidden it (a minute or less left): that holds.
    if (!pApp->IsMatchStarted() && m_pBtnGiveUp && !m_bGiveUpTimedOut) {
        RECT rc{};
        OwnMainGameRect(&rc);
        m_pBtnGiveUp->SetEnabled(true);
        m_pBtnGiveUp->Show();
        // SetPos takes the centre, so half the width and half the height place the button flush in
        // the bottom left corner of the main game's rectangle.
        m_pBtnGiveUp->SetPos(rc.left + m_pBtnGiveUp->GetWidth() / 2,
                             rc.bottom - m_pBtnGiveUp->GetHeight() / 2);
        m_pBtnGiveUp->Refresh();
    }
    DeliverNotice(m_pSubSystem, 80000083, 0);
    ShowMatchWelcome();
}

// Needs the player's own record in the match list; without it no line is written. With word 9 at
// 500, 380 points and level 3, the line asks for 120 more points to reach level 4.
void CGameFrame::ShowMatchWelcome() {
    CGameFrameApp* pApp = App();
    if (pApp == nullptr) return;
    const MatchPlayerRecord* pMe = pApp->FindMatchPlayer(pApp->GetMyUserId());
    if (pMe == nullptr) return;
    // The server's words, in 64 bits: their difference and the next level never overflow.
    const long long need = static_cast<long long>(pApp->GetMatchStatus().Int<MatchStatus::kOffWord9>()) -
                           pMe->Int<kOffRankPoints>();
    CString line;
    line.Format(
        " <z=kr系统通知><c=%d> "
        "欢迎加入比赛,您还需要获得:\r\n<c=%d>%lld段位分<c=%d>升入<z=bit_Duan,%lld><m=vtf加油>\r\n",
        0x080DE5, 0xFF0000, need, 0x080DE5, static_cast<long long>(pMe->Int<kOffRankLevel>()) + 1);
    pApp->AddChatSystemText(line);
}

// ---------------------------------------------------------------- screens

void CGameFrame::ShowFinalScreen(const char* pszImage, bool bStopCountdown) {
    // Without the picture nothing happens at all: the countdown isn't stopped and no close is
    // scheduled.
    if (m_pStatePicture == nullptr) return;
    if (bStopCountdown) StopMatchCountdown();
    // Ends what an earlier screen left running on the shared picture, so that it can't go on over
    // the new image.
    StopActionsOf(m_pStatePicture->GetId());
    ImageInfo info;
    GetImageInfo(&info, pszImage, 0);
    m_pStatePicture->SetImage(&info, true);
    ShowObject(m_pStatePicture, true);
    PlayFrames(m_pStatePicture, 0, -1, 0, 0, nullptr);
    MsgRecord close{GetId(), kCloseNotice, 0, 0};
    // The delay is held in seconds and the event takes milliseconds: 5 becomes 5000. The notice
    // comes back to this frame and is the one the result dialog's cross button sends.
    AddDelayedEvent(static_cast<DWORD>(m_nCloseDelay) * 1000u, &close);
}

// Unlike ShowFinalScreen this schedules no close: the screen stays, with the sign-up button and
// the fee, until something hides it.
void CGameFrame::ShowSignUpScreen(const char* pszImage, bool bStopCountdown) {
    CGameFrameApp* pApp = App();
    if (m_pStatePicture == nullptr || pApp == nullptr) return;
    if (bStopCountdown) StopMatchCountdown();
    StopActionsOf(m_pStatePicture->GetId());
    ImageInfo info;
    GetImageInfo(&info, pszImage, 0);
    m_pStatePicture->SetImage(&info, true);
    ShowObject(m_pStatePicture, true);
    PlayFrames(m_pStatePicture, 0, -1, 0, 0, nullptr);
    if (m_pBtnSignUp) {
        m_pBtnSignUp->SetEnabled(true);
        m_pBtnSignUp->Show();
        // The centre lies one full button height under the picture, which leaves a gap of half
        // that height. With the picture's bottom at 400 and a height of 40, the centre is at 440
        // and the top edge at 420.
        m_pBtnSignUp->SetPos(m_pStatePicture->GetX(),
                             m_pStatePicture->GetBottom() + m_pBtnSignUp->GetHeight());
        m_pBtnSignUp->Refresh();
    }
    // An amount of 0 means there is no fee to show, and the label is left alone.
    const int nAmount = pApp->GetMatchFeeAmount();
    if (m_pFeeLabel && m_pBtnSignUp && nAmount != 0) {
        CString text;
        const int nKind = pApp->GetMatchFeeKind();
        if (nKind == 1)
            text.Format("报名费%d两\r\n", nAmount);
        else if (nKind == 2)
            text.Format("报名费%d通宝\r\n", nAmount);
        SetLabelText(m_pFeeLabel, text);
        // Half the label's width plus 10 puts its left edge 10 pixels to the right of the button,
        // on the same centre line.
        m_pFeeLabel->SetPos(m_pBtnSignUp->GetRight() + m_pFeeLabel->GetWidth() / 2 + 10,
                            m_pBtnSignUp->GetY());
        ShowObject(m_pFeeLabel, true);
    }
}

// The countdown goes on here, since the player can still sign up; ShowSelfCancelled stops it.
void CGameFrame::ShowNotSignedUp() {
    ShowSignUpScreen("animation_NoSignUp", false);
}
void CGameFrame::ShowSelfCancelled() {
    ShowSignUpScreen("bit_SelfCancel", true);
}
void CGameFrame::ShowWashedOut() {
    ShowFinalScreen("bit_Washout", false);
}
void CGameFrame::ShowMatchEnded() {
    ShowFinalScreen("bit_MatchEnd", false);
}
void CGameFrame::ShowMatchLate() {
    ShowFinalScreen("bit_MatchLate", false);
}
// Of the final screens this is the one that also stops the countdown.
void CGameFrame::ShowSystemCancelled() {
    ShowFinalScreen("bit_SystemCancel", true);
}
void CGameFrame::ShowWaitSignUpCheck() {
    ShowFinalScreen("bit_WaitSignUpCheck", false);
}
void CGameFrame::ShowSystemRejected() {
    ShowFinalScreen("bit_SystemRejected", false);
}
void CGameFrame::ShowMatchStarted() {
    ShowFinalScreen("bit_MatchStarted", false);
}

// Also hides the system board, so a caller with a message to show must call this first. The
// picture's actions are stopped before it is hidden, so that none of them works on it afterwards.
void CGameFrame::HideMatchPanels() {
    ShowObject(m_pBtnSignUp, false);
    ShowObject(m_pBtnGiveUp, false);
    if (m_pStatePicture) StopActionsOf(m_pStatePicture->GetId());
    ShowObject(m_pStatePicture, false);
    ShowObject(m_pSystemBoard, false);
    ShowObject(m_pFeeLabel, false);
    ShowObject(m_pRestTablesLabel, false);
    StopMatchCountdown();
}

void CGameFrame::OnSignUpSucceeded() {
    // Comes before the board is shown, because it hides that same board. EnterMatch follows last
    // and asks the app to enter the match again with the new sign-up.
    HideMatchPanels();
    ShowSystemBoard("恭喜您，报名成功！", 0xFFFFFF, 16);
    if (CGameFrameApp* pApp = App()) pApp->EnterMatch();
}

// Same order as in OnSignUpSucceeded: hide the panels, show the board, then enter the match again,
// this time as a player who has withdrawn.
void CGameFrame::OnWithdrawn() {
    HideMatchPanels();
    ShowSystemBoard("您已退赛！", 0xFFFFFF, 16);
    if (CGameFrameApp* pApp = App()) pApp->EnterMatch();
}

// The board is made on first use and then redrawn for each message. If the skin has no background
// picture, the function returns before it creates, changes or shows the board.
void CGameFrame::ShowSystemBoard(const char* pszText, COLORREF color, int nFontHeight) {
    ImageInfo back;
    GetImageInfo(&back, "bit_systemboard", 0);
    if (back.pPicture == nullptr) return;
    if (m_pSystemBoard == nullptr) {
        m_pSystemBoard =
            CreateTextObject(static_cast<int>(back.nWidth), static_cast<int>(back.nHeight), 0xFF00FF);
        if (m_pSystemBoard == nullptr) return;
        m_pSystemBoard->SetTopmost();
        m_pSystemBoard->SetDraggable(true);
        m_pSystemBoard->SetInputEnabled(true);
        m_pSystemBoard->SetMargins(20, 20);
        auto* pOk = new Button();
        AddObject(pOk);
        ImageInfo ok;
        GetImageInfo(&ok, "btn_gameset_ok", 0);
        // The button's message goes straight to the board, so OK hides it without passing through
        // this frame's OnMessage.
        MsgRecord hide{m_pSystemBoard->GetId(), EM_HIDE, 0, 0};
        pOk->Create(&ok, &hide, 0, 4);
        // The offsets are measured from the board's place at creation. The link made below carries
        // the button along when the board is moved to its final position.
        pOk->SetPos(m_pSystemBoard->GetLeft() + 135, m_pSystemBoard->GetTop() + 163);
        pOk->SetZ(m_pSystemBoard->GetZ() + 0.1);
        m_pSystemBoard->AttachChild(pOk, LINK_FOLLOW_ALL);
    }
    m_pSystemBoard->SetTextFont(nFontHeight, 400, "宋体");
    m_pSystemBoard->SetTextColor(color, 1.0);
    // The line spacing follows the font: a height of 16 gives 4.
    m_pSystemBoard->SetSpacing(0, nFontHeight / 4);
    // The drawing surface keeps its contents between messages. Without this and the fresh
    // background the new text would be drawn over the old.
    m_pSystemBoard->Clear();
    m_pSystemBoard->DrawImage(&back, 0, 0, static_cast<int>(back.nWidth), static_cast<int>(back.nHeight), 0.0,
                              1.0);
    m_pSystemBoard->DrawTextLines(pszText ? pszText : "", 50);
    m_strSystemBoardText = pszText ? pszText : "";
    RECT rc{};
    OwnMainGameRect(&rc);
    // Centred across and a third of the way down: in a rectangle from 0 to 600 the centre is at
    // 200.
    m_pSystemBoard->SetPos(rc.left + (rc.right - rc.left) / 2, rc.top + (rc.bottom - rc.top) / 3);
    ShowObject(m_pSystemBoard, true);
    PlaySound("snd_dang", 1, nullptr);
}

// ---------------------------------------------------------------- countdown

void CGameFrame::StartMatchCountdown() {
    CGameFrameApp* pApp = App();
    if (m_pCountdownLabel == nullptr || pApp == nullptr) return;
    // Despite its name this word holds the seconds still left: each tick lowers it by one.
    const int s = pApp->GetMatchStatus().Int<MatchStatus::kOffElapsed>();
    // Reset before the first tick, which sets it again if a minute or less is left.
    m_bGiveUpTimedOut = false;
    if (s > 0 && !pApp->IsMatchStarted() && !pApp->IsMatchEnded()) {
        // Ticks at once, so the label appears without a second's delay. Starting from 90, it shows
        // 89 seconds, and the repeat below is set for 89 more ticks.
        TickMatchCountdown();
        // Read again because the tick has just stored a lower value.
        const int left = pApp->GetMatchStatus().Int<MatchStatus::kOffElapsed>();
        MsgRecord tick{GetId(), NM_MATCH_COUNTDOWN, 0, 0};
        // An earlier repeat must end first, or two of them would take two seconds off for each
        // real one.
        if (m_nCountdownAction) StopAction(m_nCountdownAction);
        // With nothing left one more tick stops it (a count of 0 would repeat for ever).
        m_nCountdownAction = RepeatEvent(1000, left > 0 ? left : 1, &tick);
    } else if (s <= 0 && !pApp->IsMatchStarted()) {
        // With no seconds left and the match not yet started, a fixed zero is shown and no repeat
        // is set up.
        SetLabelText(m_pCountdownLabel, "比赛倒计时:0时0分0秒");
        ShowObject(m_pCountdownLabel, true);
    }
}

void CGameFrame::TickMatchCountdown() {
    CGameFrameApp* pApp = App();
    if (pApp == nullptr) return;
    int s = pApp->GetMatchStatus().Int<MatchStatus::kOffElapsed>();
    // The match may start or end between two ticks, so the state is tested each time, and the
    // countdown then removes itself.
    if (pApp->IsMatchStarted() || pApp->IsMatchEnded() || s <= 0) {
        StopMatchCountdown();
        return;
    }
    if (m_pCountdownLabel == nullptr) return;
    --s;
    // The remaining time lives in the app's match status, not in the frame; the next tick reads it
    // from there.
    pApp->SetMatchCountdownSeconds(s);
    // Each remainder drops the larger units: 93784 seconds give 1 day, 2 hours, 3 minutes and 4
    // seconds.
    const int days = s / 86400, hours = s % 86400 / 3600, minutes = s % 3600 / 60, seconds = s % 60;
    CString text = "比赛倒计时:";
    CString part;
    if (days > 0) {
        part.Format("%d天", days);
        text += part;
    }
    // Once a larger unit is shown the smaller ones follow even at zero: 86405 gives 1天0小时0分5秒,
    // while 65 gives just 1分5秒.
    if (hours > 0 || days > 0) {
        part.Format("%d小时", hours);
        text += part;
    }
    if (minutes > 0 || hours > 0 || days > 0) {
        part.Format("%d分", minutes);
        text += part;
    }
    part.Format("%d秒", seconds);
    text += part;
    SetLabelText(m_pCountdownLabel, text);
    ShowObject(m_pCountdownLabel, true);
    // In the last minute the player can no longer give up. The flag keeps OnMatchEntered from
    // showing the button again after this tick has hidden it.
    if (s <= 60) {
        m_bGiveUpTimedOut = true;
        ShowObject(m_pBtnGiveUp, false);
    }
}

// May be called with no countdown running. Clearing the id keeps a later call from stopping an
// action that has already gone.
void CGameFrame::StopMatchCountdown() {
    if (m_nCountdownAction) StopAction(m_nCountdownAction);
    m_nCountdownAction = 0;
    ShowObject(m_pCountdownLabel, false);
}

// ---------------------------------------------------------------- rounds

void CGameFrame::OnMatchTable() {
    CGameFrameApp* pApp = App();
    CloseMatchPanels();
    StopMatchPicture();
    if (pApp && m_pRoundLabel) {
        const int round = pApp->GetMatchTableHeader().Int<kOffRound>();
        // A round of 0 or less leaves the round label untouched.
        if (round > 0) {
            CString text;
            text.Format("定局淘汰第%d轮", round);
            SetLabelText(m_pRoundLabel, text);
            ShowObject(m_pRoundLabel, true);
            // The hide event is addressed to the label itself and takes effect two seconds later.
            MsgRecord hide{m_pRoundLabel->GetId(), EM_HIDE, 0, 0};
            AddDelayedEvent(2000, &hide);
        }
    }
    DeliverNotice(static_cast<BaseObject*>(m_pMainGame), NM_MATCH_TABLE_ARRIVED, 0);
    // After 15 seconds this returns to OnMessage, which calls SendTableRequest. That tests again
    // whether a round is running, so a late notice sends nothing once the round is over.
    MsgRecord request{GetId(), NM_MATCH_TABLE_REQUEST, 0, 0};
    AddDelayedEvent(15000, &request);
}

// The body isn't used: the message's arrival is the whole signal.
void CGameFrame::OnMatchBegin(const BYTE* /*pBody*/, DWORD /*nLength*/) {
    if (m_pStatePicture == nullptr) return;
    if (HWND hMain = MainWindow()) SetForegroundWindow(hMain);
    DeliverNotice(m_pSubSystem, NM_MATCH_BEGIN, 0);
    HideMatchPanels();
    SetWaitAnimation(1);
    ShowObject(m_pStatePicture, false);
    ShowObject(m_pRestTablesLabel, false);
    PlaySound("Snd_GameStart", 1, nullptr);
    // The actions up to EndActionGroup form three steps: the begin picture, its fade, and the
    // state picture's return. The group is remembered so that QueueMatchEnd can break it off.
    m_pBeginGroup = BeginActionGroup();
    ShowMatchPicture("animation_MatchBegin");
    NextActionGroup();
    if (m_pMatchPicture) {
        MsgRecord done{GetId(), NM_MATCH_CONTINUE, 0, 0};
        // From an opacity of 1.0, steps of 0.02 take 50 rounds to reach 0. The record then sent
        // makes OnMessage tell the server to continue, so that request waits for the animation.
        FadeTo(m_pMatchPicture, -0.02, 0.0, 30, &done);
    }
    NextActionGroup();
    ShowLater(m_pStatePicture, TRUE, nullptr);
    EndActionGroup();
}

// One message can carry a picture or a chat line, and also the count of tables still playing.
// After the match has ended it is ignored.
void CGameFrame::ShowRestTables(const BYTE* pBody, DWORD nLength) {
    CGameFrameApp* pApp = App();
    if (pBody == nullptr || nLength < kRestTablesMin || m_pStatePicture == nullptr || pApp == nullptr ||
        pApp->IsMatchEnded())
        return;
    const CString text = BoundedText(pBody, nLength, 28);
    // This word decides what the text is: non-zero makes it an image name, zero makes it a line
    // for the chat.
    if (IntAt(pBody, 16) != 0) {
        StopActionsOf(m_pStatePicture->GetId());
        ImageInfo info;
        // A name the skin lacks gives an empty picture.
        GetImageInfo(&info, text, 0);
        m_pStatePicture->SetImage(&info, true);
        RECT rc{};
        OwnMainGameRect(&rc);
        m_pStatePicture->SetPos(rc.left + (rc.right - rc.left) / 2, rc.top + (rc.bottom - rc.top) / 2);
        ShowObject(m_pStatePicture, true);
        PlayFrames(m_pStatePicture, 0, -1, 0, 0, nullptr);
    } else if (!text.IsEmpty()) {
        CString line;
        line.Format(" <z=kr系统通知><c=255> %s", text.GetString());
        pApp->AddChatSystemText(line);
    }
    // With 3 tables and 8 places the label says that 3 tables are playing and the first 8 advance.
    // Without places the second half is dropped, and with no tables the label stays as it was.
    const int tables = IntAt(pBody, 20), places = IntAt(pBody, 24);
    if (tables > 0 && m_pRestTablesLabel) {
        CString s;
        if (places > 0)
            s.Format(" 还有%d桌游戏中，前%d名晋级", tables, places);
        else
            s.Format("还有%d桌游戏中", tables);
        SetLabelText(m_pRestTablesLabel, s);
        ShowObject(m_pRestTablesLabel, true);
    }
}

// ---------------------------------------------------------------- end and result

void CGameFrame::QueueMatchEnd(const BYTE* pBody, DWORD nLength) {
    if (pBody == nullptr || nLength < kEndSize) return;
    // The end overtakes a begin animation still under way. Stopping the group also drops its
    // remaining steps, and clearing the pointer prevents a second stop.
    if (m_pBeginGroup) {
        StopActionGroup(m_pBeginGroup);
        m_pBeginGroup = nullptr;
    }
    // The end isn't shown here. The queue hands a copy of these 40 bytes back through OnMessage,
    // which calls ShowMatchEnd.
    if (m_pMessageQueue) m_pMessageQueue->Push(GetId(), NM_MATCH_END, pBody, kEndSize);
}

void CGameFrame::QueueMatchResult(const BYTE* pBody, DWORD nLength) {
    if (pBody == nullptr || nLength < kResultSize) return;
    // Uses the same queue as the end, so an end pushed earlier is handled before this result.
    // Bytes beyond kResultSize are dropped.
    if (m_pMessageQueue) m_pMessageQueue->Push(GetId(), NM_MATCH_RESULT, pBody, kResultSize);
}

void CGameFrame::ShowMatchEnd(const BYTE* /*pBody*/, DWORD /*nLength*/) {
    CloseMatchPanels();
    StopMatchPicture();
    PlaySound("Snd_GameWin", 1, nullptr);
    ShowMatchPicture("animation_MatchEnd");
}

// Buttons are remembered by id, not by pointer, so one that has since been destroyed is simply not
// found and is left out.
std::vector<Button*> CGameFrame::GetResultButtons() {
    std::vector<Button*> v;
    for (DWORD id : m_resultButtons)
        if (auto* p = dynamic_cast<Button*>(FindObjectById(id))) v.push_back(p);
    return v;
}

void CGameFrame::ShowMatchResult(const BYTE* pBody, DWORD nLength) {
    CGameFrameApp* pApp = App();
    if (pBody == nullptr || nLength < kResultSize || pApp == nullptr) return;
    // Done before the visibility test, so a result that arrives while the dialog is open is still
    // stored, though the dialog keeps showing the earlier one.
    StoreLastResult(pBody, nLength);
    CloseMatchPanels();
    DeliverNotice(static_cast<BaseObject*>(m_pMainGame), NM_MATCH_RESULT_CLOSED, 0);
    if (m_pMatchResultDialog && m_pMatchResultDialog->IsVisible()) return;

    pApp->SetMatchResult(IntAt(pBody, 16), IntAt(pBody, 20));
    // The player's level and points are brought up to date here, before SortMatchRanking runs at
    // the end. A user not in the list is skipped.
    if (MatchPlayerRecord* m = pApp->FindMatchPlayer(MJ_ReadU32(pBody + 12))) {
        m->SetInt<kOffRankLevel>(IntAt(pBody, 180));
        m->SetInt<kOffRankPoints>(IntAt(pBody, 184));
        m->SetInt<kOffWord66>(IntAt(pBody, 188));
    }

    ImageInfo back;
    GetImageInfo(&back, "MatchResultDlg", 0);
    // The dialog, rank label and award box are created together once and reused for later results;
    // what is drawn on them is renewed each time.
    auto* pDialog = dynamic_cast<TextObject*>(m_pMatchResultDialog);
    if (pDialog == nullptr) {
        pDialog = CreateTextObject(static_cast<int>(back.nWidth), static_cast<int>(back.nHeight), 0xFF00FF);
        if (pDialog == nullptr) return;
        pDialog->SetTopmost();
        pDialog->SetDraggable(true);
        pDialog->SetInputEnabled(true);
        m_pMatchResultDialog = pDialog;
        m_pResultRank = new ImageNumberLabel();
        AddObject(m_pResultRank);
        m_pResultRank->CreateDigits("digit_MatchRank", 2);
        ImageInfo glyph;
        // The rank string is 第, a number and 名, so the digit label needs pictures for these two
        // characters as well.
        m_pResultRank->AddGlyph("第", GetImageInfo(&glyph, "char_第", 0));
        m_pResultRank->AddGlyph("名", GetImageInfo(&glyph, "char_名", 0));
        m_pAwardText = new RichTextBox();
        AddObject(m_pAwardText);
        m_pAwardText->Create(220, 100, 0x409, 0x200);
        m_pAwardText->SetBackgroundColor(0xFF00FF);
        m_pAwardText->SetMaxFontSize(30);
        m_pAwardText->SetFontSize(12);
        m_pAwardText->SetTextColor(0xFFFFFF);
        m_pAwardText->SetPos(pDialog->GetLeft() + 140, pDialog->GetTop() + 140);
        m_pAwardText->SetZ(pDialog->GetZ() + 0.01);
        pDialog->AttachChild(m_pAwardText, LINK_FOLLOW_ALL);
    }
    // Wipes the previous result. The background, portrait and rank are painted on this one
    // surface, so they must follow in that order.
    pDialog->Clear();
    if (back.pPicture)
        pDialog->DrawImage(&back, 0, 0, static_cast<int>(back.nWidth), static_cast<int>(back.nHeight), 0.0,
                           1.0);

    int nCharacter = 0;
    // Without a record for the player's own seat the character number stays 0.
    if (const PlayerRecord* pMe = pApp->GetSeatRecord(pApp->GetMySeat()))
        nCharacter = pMe->Int<PlayerRecord::kOffWord76>();
    const CString portrait = BuildCharacterImageName(nCharacter, 2);
    ImageInfo face;
    if (!portrait.IsEmpty() && GetImageInfo(&face, portrait, 0)->pPicture) {
        // The picture's centred 48 x 48 square.
        ImageInfo square = face;
        // A 120 x 100 picture is cut from 36 across and 26 down. A side of 48 or less isn't
        // shifted, and a shorter one keeps its own length.
        square.nSrcX = face.nSrcX + (face.nWidth > 48 ? (face.nWidth - 48) / 2 : 0);
        square.nSrcY = face.nSrcY + (face.nHeight > 48 ? (face.nHeight - 48) / 2 : 0);
        square.nWidth = face.nWidth < 48 ? face.nWidth : 48;
        square.nHeight = face.nHeight < 48 ? face.nHeight : 48;
        pDialog->DrawImage(&square, 15, 15, 48, 48, 0.0, 1.0);
    }

    m_pAwardText->Clear();
    CString rank;
    rank.Format("第%d名", IntAt(pBody, 20));
    m_strResultRankText = rank;
    m_pResultRank->DrawGlyphs(pDialog, 170, 30, rank, 2);

    // A positive award id decides two things: whether the award text is added, and which main
    // button and notice the dialog gets.
    const int awardId = IntAt(pBody, 36), silver = IntAt(pBody, 32), tickets = IntAt(pBody, 28);
    const int points = IntAt(pBody, 24);
    CString award = "\r\n";
    CString s;
    if (awardId > 0) {
        // Server-authored markup, read within its field (44 to 180) and always terminated.
        char szAward[137] = {};
        // The last byte of the 137 isn't overwritten and stays zero, so a field filled to its end
        // is still terminated.
        std::memcpy(szAward, pBody + 44, 136);
        s.Format("  <c=%d>%s\r\n", 0x00FFFF, szAward);
        award += s;
    }
    if (silver != 0) {
        s.Format("  银两   +%d\r\n", silver);
        award += s;
    }
    if (tickets != 0) {
        s.Format("  奖券   +%d\r\n", tickets);
        award += s;
    }
    award += "\r\n";
    if (points > 0) {
        s.Format("  <c=%d>段位分   +%d", 0xFFFF00, points);
        award += s;
    }
    m_strAwardText = award;
    m_pAwardText->AppendText(award);

    RECT rc{};
    OwnMainGameRect(&rc);
    pDialog->SetPos(rc.left + (rc.right - rc.left) / 2, rc.top + (rc.bottom - rc.top) * 3 / 5);
    // The shade below sits at 50000, so the dialog lies above it. This must be set before the text
    // box and buttons, which take their depth from the dialog's.
    pDialog->SetZ(60000.0);
    ShowObject(pDialog, true);
    if (m_pAwardText) {
        // The depth given at creation came from the dialog's old value and must be renewed now
        // that the dialog has moved up.
        m_pAwardText->SetZ(pDialog->GetZ() + 0.01);
        ShowObject(m_pAwardText, true);
    }

    // The buttons of an earlier result go.
    for (DWORD id : m_resultButtons)
        if (BaseObject* pOld = FindObjectById(id)) {
            // Detached before it is destroyed, so that the dialog keeps no link to an object that
            // is gone.
            pDialog->DetachChild(id);
            DestroyObject(pOld, TRUE);
        }
    m_resultButtons.clear();
    // Positions are taken from the dialog's present edges, so buttons are added after it has been
    // placed; the link then makes them follow a drag. The stored id lets the next result remove
    // them.
    auto addButton = [&](const char* pszImage, DWORD dwNotice, double x, double y) {
        auto* pButton = new Button();
        AddObject(pButton);
        ImageInfo info;
        GetImageInfo(&info, pszImage, 0);
        MsgRecord click{GetId(), dwNotice, 0, 0};
        pButton->Create(&info, &click, 0, 4);
        pButton->SetZ(pDialog->GetZ() + 0.02);
        pButton->SetPos(x, y);
        pDialog->AttachChild(pButton, LINK_FOLLOW_ALL);
        ShowObject(pButton, true);
        m_resultButtons.push_back(pButton->GetId());
        return pButton;
    };
    addButton("btn_redcrossEx", kCloseNotice, pDialog->GetRight() - 20, pDialog->GetTop() + 20);
    ImageInfo probe;
    const char* pszMain = awardId > 0 ? "btn_Award" : "btn_ExChange";
    // Loaded here for its height alone: half of it plus 10 puts the button's lower edge 10 pixels
    // above the dialog's bottom.
    GetImageInfo(&probe, pszMain, 0);
    addButton(pszMain, awardId > 0 ? kAwardClaimNotice : kAwardDjNotice, pDialog->GetX(),
              pDialog->GetBottom() - probe.nHeight / 2.0 - 10);

    if (m_pShade == nullptr) {
        m_pShade = CreateTextObject(rc.right - rc.left, rc.bottom - rc.top, 0);
    }
    if (m_pShade) {
        // Dims the main game without hiding it.
        m_pShade->SetOpacity(0.7);
        m_pShade->SetTopmost();
        m_pShade->SetInputEnabled(true);
        m_pShade->SetPos(rc.left + (rc.right - rc.left) / 2, rc.top + (rc.bottom - rc.top) / 2);
        m_pShade->SetZ(50000.0);
        ShowObject(m_pShade, true);
    }
    // Needs the level and points written to the player's record above.
    pApp->SortMatchRanking();
    RequestDetailIfShown();
    DeliverNotice(static_cast<BaseObject*>(m_pMainGame), NM_MATCH_RESULT_SHOWN, 0);
}

// Both objects are kept for reuse. Once the dialog is hidden, ShowMatchResult draws the next
// result instead of returning early.
void CGameFrame::HideMatchResult() {
    ShowObject(m_pMatchResultDialog, false);
    ShowObject(m_pShade, false);
}

// Asks the server for the shown user's details again, so that an open panel can catch up with the
// result. A closed panel causes no request.
void CGameFrame::RequestDetailIfShown() {
    CGameFrameApp* pApp = App();
    if (m_pDetailPanel == nullptr || !m_pDetailPanel->IsVisible() || pApp == nullptr) return;
    if (CServerConnection* pLink = pApp->GetServerLink()) {
        CString strError;
        pLink->Request201230(strError, static_cast<DWORD>(m_nShownUser));
    }
}
