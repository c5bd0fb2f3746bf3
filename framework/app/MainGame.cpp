// The framework layer of the game view: its notices, the replay gate, the
// idle-kick timer and the claims with their wait texts.
#include "framework/app/MainGame.h"

#include <cstring>

#include "framework/app/GameFrame.h"
#include "framework/app/GameFrameApp.h"
#include "framework/app/NoticeIds.h"
#include "net/ServerConnection.h"

namespace {

constexpr size_t kNotice63TextAt = 32;
// A word index, not a byte offset: the word lies at byte 56, so the block must hold at least 60
// bytes.
constexpr size_t kIdleKickWord = 14;

}  // namespace

// Hands each notice to its virtual hook with parameter 1 untouched, so a derived view can override
// single hooks. The answer is 1 even for unknown messages and 0 only for a null record.
DWORD CMainGame::OnMessage(MsgRecord* pRecord) {
    if (pRecord == nullptr) return 0;
    const uintptr_t p1 = pRecord->param1;
    switch (pRecord->message) {
        case NM_SERVER_NOTICE63: {
            // The notification handler hands a padded copy: the text is terminated.
            const BYTE* pBody = reinterpret_cast<const BYTE*>(p1);
            // A notice whose text is empty, its first byte being zero, is dropped before the hook.
            if (pBody != nullptr && pBody[kNotice63TextAt] != 0) OnNotice63(pBody);
            break;
        }
        case NM_SERVER_NOTICE64:
            OnNotice64(p1);
            break;
        case NM_LOTTERY_STATUS:
            OnNotice66(p1);
            break;
        case NM_LOTTERY_STATUS_EX:
            OnNotice67(p1);
            break;
        case NM_LOTTERY_RESULT:
            OnNotice68(p1);
            break;
        case NM_LOTTERY_BROADCAST:
            OnNotice69(p1);
            break;
        case NM_SYSTEM_MESSAGE:
            OnNotice70(p1);
            break;
        case NM_TASK_REWARD_FAILED:
            OnNotice71(p1);
            break;
        case NM_IDLE_KICK:
            // Arrives from the delayed event that StartIdleKickTimer sets up. This handler only
            // shows the box; the stored event id stays set until the timer is stopped or
            // restarted.
            if (CGameFrameApp* pApp = App())
                pApp->ShowConfirmBox("由于您长时间没有开始游戏，系统请您离开游戏", 10, 0x30, "vtf抱歉");
            break;
        default:
            break;
    }
    return 1;
}

void CMainGame::CreateReplay() {
    CGameFrameApp* pApp = App();
    if (pApp == nullptr || !(pApp->IsReplayRoom() || pApp->IsReplayMode())) return;
    // The second argument decides visibility: a replay room outside replay mode gets the object
    // hidden.
    CreateReplayObject(pApp->IsMatch(), pApp->IsReplayMode());
}

// Creates the object only if there is none, so repeated calls share one recorder. Without an
// application it is made as a non-match one.
CReplayPlayer* CMainGame::MakeRecorder() {
    if (m_pReplay == nullptr) {
        CGameFrameApp* pApp = App();
        CreateReplayObject(pApp != nullptr && pApp->IsMatch(), FALSE);
    }
    return m_pReplay;
}

// ---------------------------------------------------------------- idle kick

void CMainGame::LoadIdleKickTime() {
    CGameFrameApp* pApp = App();
    if (pApp == nullptr || !pApp->HasRoomType40() || !pApp->HasRoomType80()) return;
    DWORD nSize = 0;
    const BYTE* pBlock = pApp->GetGameBlock(&nSize);
    // On every early return the previous seconds stay as they were; the initial -1 keeps the timer
    // from starting until a value has been loaded.
    if (pBlock == nullptr || nSize < 4 * (kIdleKickWord + 1)) return;
    m_nIdleKickSeconds = static_cast<int>(MJ_ReadU32(pBlock + 4 * kIdleKickWord));
}

void CMainGame::StartIdleKickTimer() {
    // Stopping first makes a second call restart the countdown instead of leaving two events
    // pending.
    StopIdleKickTimer();
    CGameFrameApp* pApp = App();
    if (pApp == nullptr || !pApp->HasRoomType40() || !pApp->HasRoomType80()) return;
    // The one-day limit also keeps the product below in range: 86400 * 1000 = 86,400,000 fits a
    // DWORD. Zero or negative seconds mean no timer.
    if (m_nIdleKickEvent != 0 || m_nIdleKickSeconds <= 0 || m_nIdleKickSeconds > 24 * 3600) return;
    MsgRecord rec;
    // Addressed to this object's own id, so the notice comes back through OnMessage.
    MakeMsgRecord(&rec, GetId(), NM_IDLE_KICK, 0, 0);
    m_nIdleKickEvent = AddDelayedEvent(static_cast<DWORD>(m_nIdleKickSeconds) * 1000, &rec);
}

void CMainGame::StopIdleKickTimer() {
    // Zero stands for no pending event, which makes repeated stops harmless.
    if (m_nIdleKickEvent == 0) return;
    StopAction(m_nIdleKickEvent);
    m_nIdleKickEvent = 0;
}

// ---------------------------------------------------------------- requests and claims

void CMainGame::SendRequest201302() {
    CGameFrameApp* pApp = App();
    CServerConnection* pLink = AppLink();
    if (pApp == nullptr || pLink == nullptr || !pApp->HasRoomType2()) return;
    CString strError;
    // The outcome and the error text are dropped; nothing is reported to the player from here.
    pLink->Request201302(strError);
}

void CMainGame::QueryWelfareConfig(int nValue) {
    CGameFrameApp* pApp = App();
    if (pApp == nullptr) return;
    CGameFrameApp::PostWaitText("正在获取低保配置，请稍等......", TRUE);
    DWORD adwAnswer[WELFARE_CONFIG_SIZE / 4] = {};
    CString strError;
    CServerConnection* pLink = AppLink();
    // A missing connection counts as a failed request with an empty error text, so the wait text
    // is still taken down and the result handler still runs.
    const BOOL bOk =
        pLink != nullptr && pLink->Request214010(strError, static_cast<DWORD>(nValue), adwAnswer);
    CGameFrameApp::PostWaitText(nullptr, FALSE);
    // The record as it stands on the wire: 31 little-endian words.
    BYTE abRecord[WELFARE_CONFIG_SIZE];
    for (size_t i = 0; i < WELFARE_CONFIG_SIZE / 4; ++i) MJ_WriteU32(abRecord + 4 * i, adwAnswer[i]);
    // Called on success and failure alike, so the handler must look at bOk before using the
    // record.
    pApp->OnWelfareConfigResult(bOk, strError, nValue, abRecord);
}

void CMainGame::ClaimWelfare(int a, int b) {
    ClaimWelfareBy(a, b, FALSE);
}

void CMainGame::ClaimWelfareEx(int a, int b) {
    ClaimWelfareBy(a, b, TRUE);
}

// Shows the wait text, makes the request, removes the text, then reports. The original arguments
// and the variant go along with the result, and the amount is 0 when there is no connection.
void CMainGame::ClaimWelfareBy(int a, int b, BOOL bEx) {
    CGameFrameApp* pApp = App();
    if (pApp == nullptr) return;
    CGameFrameApp::PostWaitText("正在领取低保，请稍等......", TRUE);
    DWORD dwAmount = 0;
    CString strError;
    CServerConnection* pLink = AppLink();
    const DWORD dwA = static_cast<DWORD>(a);
    const DWORD dwB = static_cast<DWORD>(b);
    const BOOL bOk = pLink != nullptr && (bEx ? pLink->Request214001(strError, dwA, dwB, &dwAmount)
                                              : pLink->Request214000(strError, dwA, dwB, &dwAmount));
    CGameFrameApp::PostWaitText(nullptr, FALSE);
    pApp->OnSilverGrantResult(bOk, strError, a, b, bEx ? 1 : 0, static_cast<int>(dwAmount));
}

void CMainGame::ClaimSilverReward(int nValue) {
    CGameFrameApp* pApp = App();
    if (pApp == nullptr) return;
    CGameFrameApp::PostWaitText("正在领取银子奖励，请稍等......", TRUE);
    CString strError;
    CServerConnection* pLink = AppLink();
    const BOOL bOk = pLink != nullptr && pLink->Request201303(strError, nValue);
    CGameFrameApp::PostWaitText(nullptr, FALSE);
    // Only a failure is shown; a successful claim ends silently here.
    if (!bOk) pApp->ShowMessageBox(strError, nullptr, nullptr, 10, 0x30, "vtf抱歉");
}

// ---------------------------------------------------------------- through the application

IGameQuitWords* CMainGame::GetAppGameData() {
    CGameFrameApp* pApp = App();
    return pApp == nullptr ? nullptr : pApp->GetGameData();
}

CGameFrame* CMainGame::GetAppGameFrame() {
    CGameFrameApp* pApp = App();
    return pApp == nullptr ? nullptr : pApp->GetGameFrame();
}

// Null when the application, its frame or the frame's queue is absent, so callers must test the
// result.
MessageQueueControl* CMainGame::GetMatchMessageQueue() {
    CGameFrame* pFrame = GetAppGameFrame();
    return pFrame == nullptr ? nullptr : pFrame->GetMessageQueue();
}
