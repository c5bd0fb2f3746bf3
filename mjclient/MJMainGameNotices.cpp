// The view's notice dispatcher and the start flow: the framework's table
// notices, the start button, the clock's tick, the looker-on's view-hand
// request and its answer, the game-ready hook and the header lines of a hand.
#include <cstdio>

#include "engine/controls/Button.h"
#include "engine/core/EngineMsg.h"
#include "engine/core/InputState.h"
#include "engine/graphics/TextObject.h"
#include "framework/app/GameFrame.h"
#include "framework/app/GameFrameApp.h"
#include "framework/app/PeerText.h"
#include "framework/app/PlayerRecord.h"
#include "mjclient/GameContext.h"
#include "mjclient/GameRequestClient.h"
#include "mjclient/MJMainGame.h"
#include "mjclient/MJMainGameWords.h"
#include "mjclient/MJPlayerBoard.h"
#include "mjclient/MJRowSprites.h"
#include "net/ByteBuffer.h"
#include "platform/base/MessageBox.h"
#include "platform/win/AppRunner.h"
#include "platform/win/Gdi.h"
#include "platform/win/Window.h"

namespace {

// Ranges of the view's own control notices.
constexpr DWORD kEffectFirst = 80001155;
// The four ranges are inclusive and adjoin without overlapping: tiles end at 80001115 and hand
// tiles begin at 80001116, hand tiles end at 80001128 and buttons begin at 80001129, and so on.
// The order in which OnMessage tests them therefore does not matter, but widening one range would
// take notices from its neighbour.
constexpr DWORD kEffectLast = 80001166;
constexpr DWORD kButtonFirst = 80001129;
constexpr DWORD kButtonLast = 80001154;
constexpr DWORD kTileFirst = 80001106;
constexpr DWORD kTileLast = 80001115;
constexpr DWORD kHandTileFirst = 80001116;
constexpr DWORD kHandTileLast = 80001128;
// The framework's notices the view acts on.
constexpr DWORD kNoticeFirstHook = 80000002;
constexpr DWORD kNoticeTableState = 80000011;
constexpr DWORD kNoticePlayers = 80000012;
constexpr DWORD kNoticePlayerEnter = 80000014;
constexpr DWORD kNoticePlayerRecord1 = 80000015;
constexpr DWORD kNoticePlayerLeave = 80000016;
constexpr DWORD kNoticePlayerRecord2 = 80000017;
constexpr DWORD kNoticeTableArranged = 80000018;
constexpr DWORD kNoticeStopClock = 80000053;
constexpr DWORD kNoticeVariant = 80000084;
constexpr DWORD kNoticeSettings = 80000085;
constexpr DWORD kNoticeWaitTable = 80000109;
// The idle ping of a clock at 0, and the pause of the view-hand button.
constexpr DWORD kTableIdlePing = 19840327;
constexpr DWORD kAskViewHandLockMs = 15000;
constexpr COLORREF kViewHandColour = 2906200;
constexpr COLORREF kTableLineColour = 16711680;

}  // namespace

// Ids in the four control ranges go to their own handlers, whose result is returned; the rest go
// through the switch and give 1, as does a null record.
DWORD CMJMainGame::OnMessage(MsgRecord* pRecord) {
    if (pRecord == nullptr) return 1;
    const DWORD id = pRecord->message;
    if (id >= kEffectFirst && id <= kEffectLast) {
        // The turn arrow's step is picked out of the effect range first, since it only advances
        // the arrow frames and must not reach the general animation handler.
        if (id == NM_MJ_TURN_ARROW_STEP) {
            StepTurnAnimation(m_anArrowFrames);
            return 1;
        }
        return OnAnimationNotice(pRecord);
    }
    if (id >= kButtonFirst && id <= kButtonLast) return OnButtonNotice(pRecord);
    if (id >= kTileFirst && id <= kTileLast) return OnTimerNotice(pRecord);
    if (id >= kHandTileFirst && id <= kHandTileLast) return OnHandTileNotice(pRecord);
    // What the two parameters mean depends on the notice: a player record's address in the first,
    // an InputState address in the second for the input hook, or plain numbers for the view-hand
    // answer. A notice sent with the wrong kind of value would be read as a pointer.
    const uintptr_t p1 = pRecord->param1;
    const uintptr_t p2 = pRecord->param2;
    switch (id) {
        case kNoticeFirstHook:
            break;
        case kNoticeAnswerViewHand:
            AnswerViewHand(p1, p2);
            break;
        case kNoticeTableState:
            RefreshTableState();
            break;
        case kNoticePlayers:
            RefreshPlayers();
            break;
        case kNoticePlayerEnter:
            OnPlayerEnter(reinterpret_cast<const BYTE*>(p1));
            break;
        case kNoticePlayerRecord1:
            OnPlayerRecord1(reinterpret_cast<const BYTE*>(p1));
            break;
        case kNoticePlayerLeave:
            OnPlayerLeave(reinterpret_cast<const BYTE*>(p1));
            break;
        case kNoticePlayerRecord2:
            OnPlayerRecord2(reinterpret_cast<const BYTE*>(p1));
            break;
        case kNoticeTableArranged:
            OnTableArranged();
            break;
        case kNoticeStopClock:
            StopTurnClock();
            break;
        case kNoticeVariant:
            ReservedOperation();
            break;
        case kNoticeSettings:
            StartBackgroundMusic();
            break;
        case NM_MJ_CLOCK_TICK:
            OnClockTick();
            break;
        case kNoticeWaitTable:
            HideWaitSolo();
            break;
        case NM_MJ_INPUT_HOOK:
            CheckAutoPlayClick(p2);
            break;
        default:
            // Unknown notices (the base view's own among them) are accepted and ignored.
            break;
    }
    return 1;
}

// While auto-play is on, an input inside the main game rectangle with nothing hovered acts like
// the auto-play button. PtInRect leaves out the right and bottom edges, so a point exactly on them
// does not count.
void CMJMainGame::CheckAutoPlayClick(uintptr_t p2) {
    if (!m_bAutoPlay) return;
    const auto* pInput = reinterpret_cast<const InputState*>(p2);
    if (pInput == nullptr || pInput->hovered != 0) return;
    RECT rc{};
    CGameFrame::GetMainGameRect(&rc);
    const POINT pt{pInput->x, pInput->y};
    if (PtInRect(&rc, pt)) OnAutoPlayButton();
}

void CMJMainGame::OnGameReady() {
    CGameFrameApp* pApp = GetApplication();
    if (pApp != nullptr && m_apBoard[kOwnPosition] != nullptr)
        m_apBoard[kOwnPosition]->SetPlayer(pApp->GetMySeat());
}

// Brings the boards of the taken seats up to date, then decides what the player is offered: the
// solo wait, or the start button with its slogan. A looker-on is offered neither.
void CMJMainGame::RefreshTableState() {
    CGameFrameApp* pApp = GetApplication();
    if (pApp == nullptr) return;
    IGameContext* pContext = GetGameContext();
    for (int i = 0; i < pApp->GetSeatCount() && i < 4; ++i) {
        if (!pApp->IsSeatTaken(i)) continue;
        CMJPlayerBoard* pBoard = BoardOfChair(i);
        if (pBoard == nullptr) continue;
        // The player is set before the ready mark is shown, so the mark lands on a board that
        // already belongs to the right chair.
        pBoard->SetPlayer(i);
        if (pContext != nullptr && pContext->IsChairReady(i)) pBoard->ShowReady();
    }
    // In this room type the method ends here whether or not the wait is shown, so the start button
    // stays as it was. Only a relaunch start falls through to the button.
    if (pApp->HasRoomType2() && !pApp->IsRelaunchStart()) {
        if (!pApp->IsLookOn() && !pApp->IsRoundRunning()) ShowWaitSolo();
        return;
    }
    if (!pApp->IsLookOn()) {
        ShowAndRefresh(m_pBtnStartGame, true);
        ShowAndRefresh(m_pSlogan, true);
    }
}

// Binds the boards of taken seats only; the board of a vacant seat is left as it stands, not
// reset.
void CMJMainGame::RefreshSeatBoards() {
    CGameFrameApp* pApp = GetApplication();
    if (pApp == nullptr) return;
    for (int i = 0; i < pApp->GetSeatCount() && i < 4; ++i)
        if (pApp->IsSeatTaken(i))
            if (CMJPlayerBoard* pBoard = BoardOfChair(i)) pBoard->SetPlayer(i);
}

void CMJMainGame::RefreshPlayers() {
    RefreshSeatBoards();
    // A rebuild always starts from a cleared table.
    ClearRound();
    RebuildTable();
}

void CMJMainGame::OnPlayerEnter(const BYTE* pRecord) {
    if (pRecord == nullptr) return;
    // The record comes without a length, so the sender must supply at least the four bytes at
    // kOffSeat.
    const int nChair = static_cast<int>(MJ_ReadU32(pRecord + PlayerRecord::kOffSeat));
    if (CMJPlayerBoard* pBoard = BoardOfChair(nChair)) pBoard->SetPlayer(nChair);
}

void CMJMainGame::OnPlayerLeave(const BYTE* pRecord) {
    if (pRecord == nullptr) return;
    const int nChair = static_cast<int>(MJ_ReadU32(pRecord + PlayerRecord::kOffSeat));
    if (CMJPlayerBoard* pBoard = BoardOfChair(nChair)) pBoard->Reset();
    // The own seat given up: the hand goes on without the player, whose
    // clock, auto-play and claims end here.
    CGameFrameApp* pApp = GetApplication();
    if (pApp != nullptr && pApp->HasGivenUpSeat() && ChairToPosition(nChair) == kOwnPosition) {
        StopTurnClock();
        ShowActionButtons(FALSE);
        ClearHandMarks();
        SetClickMode(0);
        m_bClaimWaiting = 0;
    }
}

void CMJMainGame::OnTableArranged() {
    CGameFrameApp* pApp = GetApplication();
    const int nSeated = pApp != nullptr ? pApp->GetSeatedCount() : 0;
    // The loop goes by the number seated, not by which seats are taken: with three seated, chairs
    // 0, 1 and 2 are bound again. Each board is reset first so that nothing of its former player
    // remains.
    for (int i = 0; i < nSeated && i < 4; ++i)
        if (CMJPlayerBoard* pBoard = BoardOfChair(i)) {
            pBoard->Reset();
            pBoard->SetPlayer(i);
        }
    PlaySoundByName("snd_ArrageTable");
}

// Ends the last round's display and asks the server to start. Lookers-on and a game already in
// play are turned away before anything on the table changes.
void CMJMainGame::OnStartButton() {
    m_nAutoPlayTicks = 0;
    CGameFrameApp* pApp = GetApplication();
    IGameContext* pContext = GetGameContext();
    if (pApp == nullptr || pApp->IsLookOn()) return;
    if (pContext != nullptr && pContext->IsPlaying()) return;
    ShowAndRefresh(m_pBtnStartGame, false);
    ShowAndRefresh(m_pSlogan, false);
    ClearRound();
    // Ready marks are put back after ClearRound, for the chairs that the context already reports
    // as ready.
    for (int i = 0; i < 4; ++i)
        if (pContext != nullptr && pContext->IsChairReady(i))
            if (CMJPlayerBoard* pBoard = BoardOfChair(i)) pBoard->ShowReady();
    CServerConnection* pLink = pApp->GetServerLink();
    CString strError;
    // A missing link counts as a failed send. Failure is passed over when the application is
    // offline; otherwise the player is told and the main window is asked to close.
    const BOOL bSent = pLink != nullptr && pLink->SendStart(strError);
    if (!bSent && pApp->IsOffline() != 1) {
        AfxMessageBox(strError, MB_ICONINFORMATION);
        // The close is posted, not sent, so this handler returns before the window begins to shut.
        if (HWND hMain = GetAppMainWindow()) PostMessage(hMain, WM_CLOSE, 0, 0);
        return;
    }
    m_nAutoPlayTicks = 0;
}

// A clock above 0 is running, 0 has run out, and a negative value makes the tick do nothing. The
// tick that finds 1 only lowers it; expiry is handled by a later tick that finds 0.
void CMJMainGame::OnClockTick() {
    const int nValue = GetClockValue();
    if (nValue > 0) {
        m_nClockIdleTicks = 0;
        DecrementClock();
        CGameFrameApp* pApp = GetApplication();
        if (m_bAutoPlay && pApp != nullptr && !pApp->IsLookOn()) AutoPlayTick();
        return;
    }
    if (nValue < 0) return;
    // Expiry is handled once per run-out, because the idle count leaves 0 right after it and
    // returns to 0 only when a tick finds the clock above 0 again. With the count at 1 after the
    // first idle tick, the ping goes out at counts 3, 13, 23 and so on.
    if (m_nClockIdleTicks == 0) OnClockExpired();
    ++m_nClockIdleTicks;
    // The idle ping speaks for a seat: a looker-on holds none and sends nothing
    // to the table (the server takes a looker-on's table request as a fault).
    CGameFrameApp* pApp = GetApplication();
    if (m_nClockIdleTicks > 0 && m_nClockIdleTicks % 10 == 3 && pApp != nullptr && !pApp->IsLookOn())
        PostTableMessage(kTableIdlePing, 0, nullptr, FALSE);
}

void CMJMainGame::OnAskViewHandButton() {
    CGameFrameApp* pApp = GetApplication();
    IGameContext* pContext = GetGameContext();
    // A request makes sense only for a looker-on, during play, while the watched hand is still
    // face down; a random-seat room does not take it at all.
    if (pApp == nullptr || !pApp->IsLookOn() || pApp->IsRandomSeatRoom()) return;
    if (pContext == nullptr || !pContext->IsPlaying() || IsHandFaceUp(kOwnPosition)) return;
    if (m_pBtnAskCardView != nullptr && !m_pBtnAskCardView->IsInputEnabled()) return;
    if (auto* pLink = dynamic_cast<CGameRequestClient*>(pApp->GetServerLink())) pLink->AskViewHand();
    PlaySoundByName("SndHitButton");
    if (m_pBtnAskCardView != nullptr) {
        m_pBtnAskCardView->SetEnabled(false);
        // Pending actions of the button are stopped before the new delayed event is added; the
        // other way round the new event could be stopped with them. The event reaches the button
        // 15000 ms later.
        StopActionsOf(m_pBtnAskCardView->GetId());
        const MsgRecord again{m_pBtnAskCardView->GetId(), EM_CONTROL_ENABLED, 0, 0};
        m_pBtnAskCardView->AddDelayedEvent(kAskViewHandLockMs, &again);
    }
    CString line;
    line.Format(" <c=%d>请求%s给我看牌\r\n", static_cast<int>(kViewHandColour),
                MJ_EscapeRichText(pApp->GetSeatDisplayName(pApp->GetMySeat())).GetString());
    pApp->AddChatSystemText(line);
}

// Sends the player's answer and then shows it locally through the same handler as a result notice.
// The first value is the asker's user id, the second is 1 to allow and 0 to refuse, as set in
// OnAskViewHandNotify.
void CMJMainGame::AnswerViewHand(uintptr_t p1, uintptr_t p2) {
    CGameFrameApp* pApp = GetApplication();
    if (pApp == nullptr) return;
    const auto a = static_cast<DWORD>(p1);
    const auto b = static_cast<DWORD>(p2);
    if (CServerConnection* pLink = pApp->GetServerLink()) {
        CString strError;
        pLink->AnswerViewHand(strError, a, b);
    }
    // The record copies the layout that OnViewHandResultNotify reads: answerer, room, table, seat,
    // asker, answer, one word each. These fill 24 of the 40 bytes, which is just the least length
    // that handler accepts; the rest stays zero.
    BYTE abRecord[40] = {};
    MJ_WriteU32(abRecord, pApp->GetMyUserId());
    MJ_WriteU32(abRecord + 4, pApp->GetRoomId());
    MJ_WriteU32(abRecord + 8, static_cast<DWORD>(pApp->GetTableNo()));
    MJ_WriteU32(abRecord + 12, static_cast<DWORD>(pApp->GetMySeat()));
    MJ_WriteU32(abRecord + 16, a);
    MJ_WriteU32(abRecord + 20, b);
    OnViewHandResultNotify(abRecord, sizeof(abRecord));
}

// The body is not read: round number and base stake come from the context, so the context must
// hold the new round's values before this runs.
void CMJMainGame::OnRoundStart(const BYTE* /*pBody*/, DWORD /*nLength*/) {
    CGameFrameApp* pApp = GetApplication();
    IGameContext* pContext = GetGameContext();
    const int nRound = pContext != nullptr ? pContext->GetRoundNumber() : 0;
    if (pApp != nullptr) {
        char szLine[160];
        std::snprintf(szLine, sizeof(szLine), "\r\n<c=%d><size=16><第%d桌,第%d局>\r\n",
                      static_cast<int>(kTableLineColour), pApp->GetTableNo(), nRound);
        pApp->AddChatSystemText(szLine);
        // A silver room names the base silver, other rooms the base score; without a context
        // either is written as 0.
        if (pApp->IsSilverRoom())
            std::snprintf(szLine, sizeof(szLine), "\r\n<size=12>【第%d局】基础银：<c=255>%d<>两\r\n", nRound,
                          pContext != nullptr ? pContext->GetBaseSilver() : 0);
        else
            std::snprintf(szLine, sizeof(szLine), "\r\n<size=12>【第%d局】基础分：<c=255>%d<>分\r\n", nRound,
                          pContext != nullptr ? pContext->GetBaseScore() : 0);
        pApp->AddChatSystemText(szLine);
    }
    ClearSeatRows();
    UpdateInfoBoard(1);
    // Takes away the solo wait that RefreshTableState or OnTableWaitNotify may have put up, since
    // the hand has now begun.
    HideWaitSolo();
    ClickAdvertRanking();
}
