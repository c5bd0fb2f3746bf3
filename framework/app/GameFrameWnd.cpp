// The main window around the engine: the hall's records, the server's
// notifications handed into the engine under its lock, the lost-connection
// and player-left notices, the hall watch, notify, close and pulse timers,
// the quit rules of a close, and the download of the room's notify text.
#include "framework/app/GameFrameWnd.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/controls/NoteBoard.h"
#include "engine/graphics/GdiPaintModule.h"
#include "framework/app/AdvertView.h"
#include "framework/app/FrameReport.h"
#include "framework/app/GameFrame.h"
#include "framework/app/GameFrameApp.h"
#include "framework/app/GameQuitWords.h"
#include "framework/app/HallRecords.h"
#include "framework/app/NoticeIds.h"
#include "framework/app/ScreenJpeg.h"
#include "framework/app/ServerNotifyHandler.h"
#include "net/ServerConnection.h"
#include "net/YskFrame.h"
#include "net/YskSocket.h"
#include "platform/base/Clock.h"
#include "platform/base/Paths.h"
#include "platform/http/HttpGet.h"
#include "platform/win/Cursor.h"
#include "platform/win/Window.h"
#include "util/YskUtil.h"

namespace {

constexpr LPCSTR kFrameClass = "MjGameFrameWnd";
constexpr DWORD kMainStyle =
    0x830a0000;  // WS_POPUP | WS_CLIPCHILDREN | WS_MAXIMIZE | WS_SYSMENU | WS_MINIMIZEBOX
// Longest address in characters that RunNotifyJob will fetch; a longer one ends the job with an
// error.
constexpr size_t kNotifyUrlMax = 512;

bool RegisterFrameClass() {
    // Registered once per process by the static's initialiser, and the result is kept, a failure
    // too. A class that already exists counts as success.
    static const bool ok = [] {
        WNDCLASS wc{};
        wc.style = CS_DBLCLKS;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = kFrameClass;
        return RegisterClass(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    return ok;
}

// The engine lock of the scene for one scope, released on every path.
class CSceneLockGuard {
public:
    // A null scene is allowed and makes the guard do nothing; the destructor tests the same
    // pointer, so lock and unlock stay paired.
    explicit CSceneLockGuard(Scene* pScene) : m_pScene(pScene) {
        if (m_pScene != nullptr) m_pScene->Lock();
    }
    ~CSceneLockGuard() {
        if (m_pScene != nullptr) m_pScene->Unlock();
    }
    // Not copyable, because a copy would unlock the scene a second time.
    CSceneLockGuard(const CSceneLockGuard&) = delete;
    CSceneLockGuard& operator=(const CSceneLockGuard&) = delete;

private:
    Scene* m_pScene;
};

// A host name of the room record as it may stand in an address: letters,
// digits, '.', '-', and one ":port"; nothing that changes where the address goes.
bool IsPlainHost(const CString& host) {
    // Empty names and names over 63 characters are refused before the loop. "game1:8080" passes
    // with one colon, "a:1:2" fails at the final count, and a slash, '@' or space fails at once.
    if (host.IsEmpty() || host.GetLength() > 63) return false;
    int nColons = 0;
    for (const char* p = host.GetString(); *p != '\0'; ++p) {
        // isalnum is undefined for negative values, which bytes above 127 become where char is
        // signed.
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == ':') {
            ++nColons;
            continue;
        }
        if (!(std::isalnum(c) || c == '.' || c == '-')) return false;
    }
    return nColons <= 1;
}

// Passed with the posted message as its clean-up, so a job whose message is dropped undelivered is
// still freed.
void ReleaseNotifyJob(UINT, WPARAM wParam, LPARAM) {
    delete reinterpret_cast<NotifyJob*>(wParam);
}

// Does the slow download away from the window's thread. The job belongs to this thread until the
// post succeeds; after a cancel or a failed post it is deleted here.
DWORD NotifyDownloadThread(LPVOID pParam) {
    NotifyJob* pJob = static_cast<NotifyJob*>(pParam);
    CGameFrameWnd::RunNotifyJob(pJob);
    // Logged before the post, because afterwards the window may already have deleted the job.
    if (!pJob->strError.IsEmpty()) WriteLog("notify: %s", pJob->strError.GetString());
    // Handed to the window with a release that frees it if it never arrives.
    if (pJob->bCancel.load() ||
        !PostMessage(pJob->hWnd, FM_NOTIFY_TEXT_READY, reinterpret_cast<WPARAM>(pJob), 0, &ReleaseNotifyJob))
        delete pJob;
    return 0;
}

bool StartsWithNotifyMark(const std::string& text) {
    static const char kMark[] = "<notify>";
    // Eight is the length of the mark; a shorter text cannot carry it and must not be indexed. The
    // comparison ignores case, so "<Notify>" passes too.
    if (text.size() < 8) return false;
    for (size_t i = 0; i < 8; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != kMark[i]) return false;
    return true;
}

// Null when no debug report is installed, so each user tests it first. It is only borrowed:
// SetFrameReport neither deletes the old one nor takes over the new one.
IFrameReport* g_pFrameReport = nullptr;

}  // namespace

IFrameReport* GetFrameReport() {
    return g_pFrameReport;
}

void SetFrameReport(IFrameReport* pReport) {
    g_pFrameReport = pReport;
}

CGameFrameWnd::~CGameFrameWnd() {
    // Only asks the download to stop. The job is not deleted here, because its thread may still be
    // using it.
    if (m_pNotifyJob != nullptr) m_pNotifyJob->bCancel.store(true);
}

// ---------------------------------------------------------------- creation

void CGameFrameWnd::PreCreateWindow(DWORD* pdwStyle, RECT* pRect) {
    *pdwStyle = kMainStyle;
    RECT rc{};
    // If the work area cannot be read, the caller's rectangle stays.
    if (SystemParametersInfo(SPI_GETWORKAREA, 0, &rc, 0)) *pRect = rc;
}

// The caller's style and rectangle are just starting values: PreCreateWindow replaces the style,
// and the rectangle too when the work area is known.
BOOL CGameFrameWnd::Create(LPCSTR pszName, DWORD dwStyle, DWORD dwExStyle, const RECT& rect, HWND hParent) {
    if (!RegisterFrameClass()) return FALSE;
    DWORD dwOwnStyle = dwStyle;
    RECT rc = rect;
    PreCreateWindow(&dwOwnStyle, &rc);
    return CreateWithClass(kFrameClass, pszName, dwOwnStyle, dwExStyle, rc, hParent);
}

// The base class sets up the engine first. The capture source installed at the end captures this
// window, so OnDestroy has to clear it before the window goes away.
void CGameFrameWnd::InitEngine(Scene* pScene, ResourceModule* pResources) {
    CVantorelWnd::InitEngine(pScene, pResources);
    MJ_InstallNoteBoard();
    SetScreenCaptureSource([this](ScreenBits* pBits) -> BOOL {
        auto* pPaint = dynamic_cast<GdiPaintModule*>(GetGameCore()->GetModule(MID_PAINT));
        if (pPaint == nullptr || pPaint->GetOutputPixels() == nullptr) return FALSE;
        // Points into the paint module's own output, not at a copy, so the pixels hold good only
        // as long as that buffer does.
        pBits->pBits = reinterpret_cast<const BYTE*>(pPaint->GetOutputPixels());
        pBits->nWidth = pPaint->GetViewWidth();
        pBits->nHeight = pPaint->GetViewHeight();
        pBits->nBitsPerPixel = 32;
        // 32 bits are 4 bytes a pixel with no padding, so a view 1050 wide has rows of 4200 bytes.
        pBits->nRowBytes = pBits->nWidth * 4;
        pBits->bTopDown = TRUE;
        return pBits->nWidth > 0 && pBits->nHeight > 0;
    });
}

int CGameFrameWnd::OnCreate() {
    StartTimer(kHallWatchTimer, 1000);
    if (IFrameReport* pReport = GetFrameReport()) pReport->OnWindowCreated(this);
    return 0;
}

// Reports the work area as the maximum size, unless the frame is in its restored state; then the
// restored size is the limit. Without this a maximised window would take a size the frame's layout
// state does not match.
void CGameFrameWnd::OnGetMinMaxInfo(MINMAXINFO* pInfo) {
    RECT rc{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &rc, 0);
    int cx = rc.right - rc.left;
    int cy = rc.bottom - rc.top;
    CGameFrame* pFrame = dynamic_cast<CGameFrame*>(GetScene());
    if (pFrame != nullptr && !pFrame->IsFillingWorkArea()) {
        cx = pFrame->GetRestoredWidth();
        cy = pFrame->GetRestoredHeight();
    }
    pInfo->ptMaxSize.x = cx;
    pInfo->ptMaxSize.y = cy;
}

// ---------------------------------------------------------------- messages

LRESULT CGameFrameWnd::Default(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    return CVantorelWnd::Default(uMsg, wParam, lParam);
}

LRESULT CGameFrameWnd::WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    switch (uMsg) {
        case WM_GETMINMAXINFO: {
            // The default handling runs first, so that its values are overwritten by the frame's
            // and not the other way round.
            const LRESULT r = Default(uMsg, wParam, lParam);
            OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
            return r;
        }
        case WM_CREATE:
            // The base class runs first, because OnCreate starts a timer and StartTimer does
            // nothing while there is no window handle.
            CVantorelWnd::WindowProc(hWnd, uMsg, wParam, lParam);
            return OnCreate();
        case WM_COPYDATA:
            OnHallCopyData(reinterpret_cast<HWND>(wParam), reinterpret_cast<const COPYDATASTRUCT*>(lParam));
            return TRUE;
        case WM_TIMER:
            // These four ids belong to this window. Other timers, including the report timer when
            // no report is installed, go on to the base class.
            if (wParam == kHallWatchTimer || wParam == kNotifyTimer || wParam == kCloseTimer ||
                wParam == kPulseTimer) {
                OnTimer(static_cast<UINT_PTR>(wParam));
                return 0;
            }
            if (wParam == kReportTimer && GetFrameReport() != nullptr) {
                GetFrameReport()->OnReportTimer(this);
                return 0;
            }
            return CVantorelWnd::WindowProc(hWnd, uMsg, wParam, lParam);
        // Not passed to the base class from here: OnClose decides, and calls Default itself when
        // the window really may close.
        case WM_CLOSE:
            OnClose();
            return 0;
        case FM_GAME_READY:
            return OnGameReady();
        case FM_NOTIFY_TEXT_READY:
            return OnNotifyTextReady(reinterpret_cast<NotifyJob*>(wParam));
        case FM_JOB_DONE:
            return OnJobDone(wParam);
        case WM_SOCKET_MESSAGE:
            return OnPacket(wParam, lParam);
        case FM_CHAT_SYSTEM_TEXT:
            return OnChatSystemText(reinterpret_cast<const char*>(wParam));
        default:
            return CVantorelWnd::WindowProc(hWnd, uMsg, wParam, lParam);
    }
}

// Start data takes its own path, while the four player record kinds go to the app unread. An
// unknown kind is passed over without an error, and the base class still gets it.
void CGameFrameWnd::OnHallCopyData(HWND hSender, const COPYDATASTRUCT* pCds) {
    if (pCds == nullptr) return;
    CGameFrameApp* pApp = App();
    switch (pCds->dwData) {
        case HC_START_DATA:
            OnHallStartData(hSender, pCds);
            break;
        case HC_ROOM_USER:
        case HC_PLAYER_LEFT:
        case HC_SHOW_PLAYER:
        case HC_IGNORED:
            if (pApp != nullptr) pApp->OnHallRecord(hSender, pCds);
            break;
        default:
            break;
    }
    // The engine's own hook sees every record.
    CVantorelWnd::OnCopyData(pCds);
}

void CGameFrameWnd::OnHallStartData(HWND hSender, const COPYDATASTRUCT* pCds) {
    CGameFrameApp* pApp = App();
    if (pApp == nullptr) return;
    // Read before StartFromHall, so one value picks both the notify timer and the wording of a
    // failure.
    const BOOL bMatch = pApp->IsMatch();
    if (pApp->StartFromHall(hSender, pCds)) {
        if (bMatch) {
            // The notify period comes with the room record of the start data.
            const DWORD dwSeconds = pApp->GetRoomInfo().Word<RoomInfo::kOffNotifyPeriod>();
            // A period of 0 or of more than a day starts no timer. The longest allowed, 86,400
            // seconds, is 86,400,000 ms and still fits the 32-bit timer argument.
            if (dwSeconds > 0 && dwSeconds <= 24 * 3600) StartTimer(kNotifyTimer, dwSeconds * 1000);
        }
        // Posted, not called, so the hall's WM_COPYDATA returns before the game starts up; the
        // hall's send waits until then.
        PostMessage(GetSafeHwnd(), FM_GAME_READY, 0, 0);
        return;
    }
    const char* pszText = bMatch ? "比赛程序初始化失败!" : "游戏程序初始化失败!";
    WriteLog("%s", pszText);
    CGameFrameApp::PostWaitText(pszText, TRUE);
    // Holds this thread for two seconds so that the text can be read before the close is queued.
    Sleep(2000);
    PostMessage(GetSafeHwnd(), WM_CLOSE, 0, 0);
}

LRESULT CGameFrameWnd::OnGameReady() {
    CGameFrame* pFrame = dynamic_cast<CGameFrame*>(GetScene());
    if (pFrame == nullptr) return 0;
    if (IFrameReport* pReport = GetFrameReport()) pReport->OnWindowReady();
    pFrame->OnGameReady();
    Scene* pSub = pFrame->GetSubSystem();
    // The frame is made ready before the advert is looked for. A missing side panel, bar or advert
    // interface leaves a null pointer and simply loads nothing.
    BaseObject* pBar = pSub == nullptr ? nullptr : pSub->FindObjectByName(kAdvertBarName);
    if (IAdvertView* pAdvert = dynamic_cast<IAdvertView*>(pBar)) pAdvert->LoadAdvert();
    return 0;
}

// ---------------------------------------------------------------- the server's notifications

LRESULT CGameFrameWnd::OnPacket(WPARAM wParam, LPARAM lParam) {
    // This handler owns all three blocks from here on.
    struct CFreeOnReturn {
        WPARAM w;
        LPARAM l;
        ~CFreeOnReturn() { FreeSocketMessage(w, l); }
    } freeOnReturn{wParam, lParam};
    m_dwLastPacketTick = GetTickCount();
    const YskConnInfo* pInfo = reinterpret_cast<const YskConnInfo*>(wParam);
    const YskMessage* pMsg = reinterpret_cast<const YskMessage*>(lParam);
    CGameFrameApp* pApp = App();
    CServerConnection* pLink = pApp == nullptr ? nullptr : pApp->GetServerLink();
    // A message still queued from an earlier connection carries another tag and is dropped here;
    // the guard above frees its blocks all the same.
    if (pInfo == nullptr || pMsg == nullptr || pLink == nullptr || pInfo->dwTag != pLink->GetTag()) return 0;
    const DWORD dwCode = pMsg->header.dwCode;
    // Both codes mean the link is gone; they end here and do not reach the notify handler.
    if (dwCode == YSK_NOTICE_CLOSED || dwCode == YSK_NOTICE_ERROR) {
        OnDisconnect();
        return 0;
    }
    // A missing body and a length of 0 or less both become a null pointer with length 0, so the
    // handler sees a pointer and a length that agree.
    const DWORD nLength =
        pMsg->nBodyLength > 0 && pMsg->pBody != nullptr ? static_cast<DWORD>(pMsg->nBodyLength) : 0;
    DeliverNotify(dwCode, nLength > 0 ? pMsg->pBody : nullptr, nLength);
    if (IFrameReport* pReport = GetFrameReport()) pReport->AfterPacket(this);
    return 0;
}

// Runs the handler for one server notification. The answer is the handler's own result, or 0 when
// there is no handler, it refused the code, or it threw; the last two are also logged and reported
// to the server.
int CGameFrameWnd::DeliverNotify(DWORD dwCode, const BYTE* pBody, DWORD nLength) {
    CGameFrameApp* pApp = App();
    CServerNotifyHandler* pHandler = pApp == nullptr ? nullptr : pApp->GetNotifyHandler();
    if (pHandler == nullptr) return 0;
    int nResult = 0;
    bool bThrew = false;
    {
        // The lock covers the handler and the report's two calls. It ends with this block, so the
        // log line and the failure report to the server run without holding up the scene.
        CSceneLockGuard lock(GetScene());
        IFrameReport* pReport = GetFrameReport();
        if (pReport != nullptr) pReport->BeforeNotify(dwCode, pBody, nLength);
        // The exception is caught here so that it does not leave the window procedure, and so that
        // AfterNotify still follows its BeforeNotify.
        try {
            nResult = pHandler->DispatchNotify(dwCode, pBody, nLength);
        } catch (...) {
            bThrew = true;
        }
        if (pReport != nullptr) pReport->AfterNotify(dwCode, pBody, nLength);
    }
    if (bThrew || nResult == 0) {
        WriteLog("notify: %u refused (%u bytes)%s", dwCode, nLength, bThrew ? ", the handler threw" : "");
        // pApp needs no test here, since a handler was obtained from it above.
        if (CServerConnection* pLink = pApp->GetServerLink()) {
            CString strError;
            pLink->ReportNotifyFailure(strError, dwCode, pBody, nLength);
        }
        nResult = 0;
    }
    pHandler->NoteLastNotify(dwCode, pBody, nLength);
    return nResult;
}

void CGameFrameWnd::OnDisconnect() {
    CGameFrameApp* pApp = App();
    if (pApp == nullptr) return;
    // Read before the link is dropped, so the state is the one the loss found; it selects the text
    // and is kept for the app.
    const BOOL bRound = pApp->IsRoundRunning();
    pApp->SetLostWhilePlaying(bRound);
    pApp->DisconnectServer();
    CString text;
    // Only a seated player in a running round is told to come back to the room; a spectator gets
    // the plain text.
    if (bRound && !pApp->IsLookOn())
        text.Format("断线了！请尽快重入房间续玩。\r\n\r\n您的位置【%s_%s】。",
                    pApp->GetRoomGroupName().GetString(), pApp->GetRoomName().GetString());
    else
        text = "与服务器连接断开。";
    if (GetSafeHwnd() != nullptr) pApp->ShowConfirmBox(text, 30, 0x31, "vtf大哭");
}

void CGameFrameWnd::OnPlayerLeft(const BYTE* pRecord, DWORD nLength) {
    HallPlayerLeft left;
    std::string why;
    // A record that cannot be read is ignored; the reason in why is not used.
    if (MJ_ReadHallPlayerLeft(pRecord, nLength, &left, &why)) OnHallPlayerLeft(left);
}

void CGameFrameWnd::OnHallPlayerLeft(const HallPlayerLeft& left) {
    CGameFrameApp* pApp = App();
    if (pApp == nullptr) return;
    // The wait box draws plain text: the name needs no escape there.
    CString text;
    text.Format("%s已经退出,游戏结束。", pApp->GetSeatDisplayName(left.nSeat).GetString());
    // The text's 3 seconds and the close timer's 3000 ms belong together: the window starts to
    // close as the text runs out.
    CGameFrameApp::PostWaitTextFor(text, 3);
    StartTimer(kCloseTimer, 3000);
}

// ---------------------------------------------------------------- timers

void CGameFrameWnd::StartTimer(UINT_PTR nId, UINT nMs) {
    // Without a window there is nothing to attach the timer to. SetTimer given no window would
    // also make up an id of its own.
    if (GetSafeHwnd() == nullptr) return;
    // The id is used directly as an index, so a new timer id must stay within m_anTimer. Starting
    // a running timer again just replaces its period.
    m_anTimer[nId] = SetTimer(GetSafeHwnd(), nId, nMs, nullptr);
}

// The slot is cleared even if the window is already gone, so GetTimerRunning does not report a
// dead timer.
void CGameFrameWnd::StopTimer(UINT_PTR nId) {
    if (m_anTimer[nId] != 0 && GetSafeHwnd() != nullptr) KillTimer(GetSafeHwnd(), nId);
    m_anTimer[nId] = 0;
}

UINT_PTR CGameFrameWnd::GetTimerRunning(UINT_PTR nId) const {
    // The bounds test lets callers ask about any id; one outside the array reads as not running.
    return nId < std::size(m_anTimer) ? m_anTimer[nId] : 0;
}

// The old pulse is stopped first, so 0 or a negative number switches it off and a positive one
// sets a new period.
void CGameFrameWnd::SetPulseTimer(int nSeconds) {
    StopTimer(kPulseTimer);
    if (nSeconds > 0) StartTimer(kPulseTimer, static_cast<UINT>(nSeconds) * 1000);
}

void CGameFrameWnd::CheckHallAlive() {
    CGameFrameApp* pApp = App();
    if (pApp == nullptr || pApp->IsOffline()) return;
    // With the hall's window gone the message loop is ended directly, without the quit questions.
    // An offline game skips this test, as it would otherwise end at the first tick.
    if (!IsWindow(UlongToHandle(pApp->GetHallWnd()))) PostQuitMessage(0);
}

void CGameFrameWnd::OnTimer(UINT_PTR nId) {
    CGameFrameApp* pApp = App();
    switch (nId) {
        case kHallWatchTimer:
            CheckHallAlive();
            break;
        case kNotifyTimer:
            StartNotifyDownload();
            break;
        case kCloseTimer:
            // Windows timers repeat, so it is stopped before the close is posted; otherwise
            // another WM_CLOSE would follow every three seconds while a question is open.
            StopTimer(kCloseTimer);
            if (m_bInGame && GetSafeHwnd() != nullptr) PostMessage(GetSafeHwnd(), WM_CLOSE, 0, 0);
            break;
        case kPulseTimer:
            // Without an app or a link the tick passes unused, and the error text of a failed
            // pulse is not shown.
            if (CServerConnection* pLink = pApp == nullptr ? nullptr : pApp->GetServerLink()) {
                CString strError;
                pLink->SendPulse(strError);
            }
            break;
        default:
            break;
    }
}

void CGameFrameWnd::OnDestroy() {
    for (UINT_PTR nId : {kHallWatchTimer, kNotifyTimer, kCloseTimer, kPulseTimer}) StopTimer(nId);
    // A running download goes on alone; its thread frees the job.
    if (m_pNotifyJob != nullptr) m_pNotifyJob->bCancel.store(true);
    // Forgotten but not deleted. The window no longer refers to the job, which its thread or the
    // message's clean-up frees.
    m_pNotifyJob = nullptr;
    // The source captured this window's pointer, so it is removed before the window ends.
    SetScreenCaptureSource({});
    // As on the desktop: the end of the application's main window ends its
    // message loop (the hall may still be there to watch).
    CGameFrameApp* pApp = App();
    // Worked out before the base class runs, since the window handle may be cleared there.
    const bool bMain =
        pApp != nullptr && GetSafeHwnd() != nullptr && pApp->GetMainWindowHandle() == GetSafeHwnd();
    CVantorelWnd::OnDestroy();
    if (bMain) PostQuitMessage(0);
}

// ---------------------------------------------------------------- closing

void CGameFrameWnd::CloseAfterLeave() {
    // Set before the post, so the WM_CLOSE it queues finds the flag and is not questioned again.
    m_bLeft = TRUE;
    if (GetSafeHwnd() != nullptr) PostMessage(GetSafeHwnd(), WM_CLOSE, 0, 0);
}

// Decides who handles a close. A finished leave or a missing app goes to the default handling, a
// match to its quit board or the leave, and an ordinary table to the frame's rules.
void CGameFrameWnd::OnClose() {
    CGameFrameApp* pApp = App();
    if (pApp == nullptr || m_bLeft) {
        Default(WM_CLOSE, 0, 0);
        return;
    }
    CGameFrame* pFrame = pApp->GetGameFrame();
    if (pApp->IsMatch()) {
        // The quit board's OK confirms: the second close leaves.
        const BOOL bConfirmed = pFrame != nullptr && pFrame->IsQuitConfirmed();
        // The board appears only while the match is under way and its OK has not been pressed;
        // before the start and after the end the leave is tried at once.
        if (pApp->IsMatchStarted() && !pApp->IsMatchEnded() && !bConfirmed) {
            if (pFrame != nullptr) pFrame->ShowQuitMatchBoard();
            return;
        }
        LeaveAndClose();
        return;
    }
    // The table's rules ask the player; without a frame there is nobody to ask.
    if (pFrame != nullptr) {
        pFrame->OnCloseRequest();
        return;
    }
    LeaveAndClose();
}

// The frame's leave in the same order, server, hall, thread, but it ends in Default directly
// because it already runs inside a close. The app must exist, which OnClose has checked.
void CGameFrameWnd::LeaveAndClose() {
    CGameFrameApp* pApp = App();
    CServerConnection* pLink = pApp->GetServerLink();
    CString strRefusal;
    if (pLink != nullptr &&
        pLink->LeaveGame(strRefusal, pApp->GetMyUserId(), static_cast<DWORD>(pApp->GetMySeat()))) {
        pApp->ShowMessageBox(strRefusal, nullptr, nullptr, 5, 0, nullptr);
        return;
    }
    pApp->NotifyHallExit(GetSafeHwnd());
    pApp->StopCommThread();
    Default(WM_CLOSE, 0, 0);
}

// ---------------------------------------------------------------- notify texts

void CGameFrameWnd::StartNotifyDownload() {
    CGameFrameApp* pApp = App();
    // A job still held means a download is under way, so this timer tick is skipped and no second
    // thread writes to the same file.
    if (pApp == nullptr || m_pNotifyJob != nullptr || GetSafeHwnd() == nullptr) return;
    const CString host = pApp->GetNotifyHost();
    // Checked before the name is put into the address, where other characters could change its
    // path or target.
    if (!IsPlainHost(host)) {
        WriteLog("notify: no usable host");
        return;
    }
    auto* pJob = new NotifyJob();
    pJob->hWnd = GetSafeHwnd();
    pJob->strUrl.Format("%s://%s/notify/game/%d.txt", pApp->GetWebSettings().GetScheme().GetString(),
                        host.GetString(), static_cast<int>(pApp->GetGameId()));
    CString file;
    file.Format("%s%d_%d.txt", pApp->GetTempDir().GetString(), static_cast<int>(pApp->GetRoomWord3()),
                static_cast<int>(pApp->GetGameId()));
    pJob->strFile = MapPathToDisk(file);
    // Kept only to request a cancel and to mark a running download; it does not own the job.
    m_pNotifyJob = pJob;
    HANDLE hThread = PlatBeginThread(&NotifyDownloadThread, pJob, nullptr);
    // No thread took the job over, so it is deleted here and the slot is freed for the next tick.
    if (hThread == nullptr) {
        m_pNotifyJob = nullptr;
        delete pJob;
        return;
    }
    // Gives up the handle only; the thread runs on and reports back by message.
    PlatCloseThread(hThread);
}

// Runs on the download thread and touches only the job, not the window. On failure strError says
// why and bDone stays false, which keeps OnNotifyTextReady from reading the file.
void CGameFrameWnd::RunNotifyJob(NotifyJob* pJob) {
    pJob->bDone = false;
    if (pJob->strUrl.GetLength() > static_cast<int>(kNotifyUrlMax)) {
        pJob->strError = "address too long";
        return;
    }
    std::error_code ec;
    const std::filesystem::path local(pJob->strFile);
    if (local.has_parent_path()) std::filesystem::create_directories(local.parent_path(), ec);
    // The download goes to a side file, so the real one is replaced only by a text that arrived
    // and carries the mark.
    const std::string part = pJob->strFile + ".part";
    MJ_HTTP_GET_OPTIONS opt;
    opt.dwConnectTimeoutMs = pJob->dwConnectMs;
    opt.dwTotalTimeoutMs = pJob->dwTotalMs;
    opt.nMaxBytes = kNotifyTextMax;
    opt.pCancel = &pJob->bCancel;
    const MJ_HTTP_GET_RESULT r = MJ_HttpGetToFile(pJob->strUrl, part.c_str(), opt);
    // A truncated answer is accepted too: a text over kNotifyTextMax is used up to that length.
    if (r.eResult != EHttpResult::Ok && r.eResult != EHttpResult::Truncated) {
        pJob->strError.Format("%s: %s", MJ_HttpResultName(r.eResult), r.strError.c_str());
        return;
    }
    std::string head(8, '\0');
    {
        std::ifstream in(part, std::ios::binary);
        in.read(head.data(), 8);
        // Cut to the bytes really read: a file of 5 bytes leaves a head of 5, which
        // StartsWithNotifyMark refuses. The block closes the stream, because Windows may not
        // rename or remove a file that is open.
        head.resize(static_cast<size_t>(in.gcount()));
    }
    if (!StartsWithNotifyMark(head)) {
        // Not a notify text: the local file stays as it was.
        std::filesystem::remove(part, ec);
        pJob->strError = "no <notify> mark";
        return;
    }
    std::filesystem::rename(part, local, ec);
    if (ec) {
        std::filesystem::remove(part, ec);
        pJob->strError = "cannot replace the local file";
        return;
    }
    pJob->bDone = true;
}

// Owns the job from here on and deletes it on the way out, whether or not the text is used.
LRESULT CGameFrameWnd::OnNotifyTextReady(NotifyJob* pJob) {
    if (pJob == nullptr) return 0;
    // Clearing the slot lets the next timer tick start a new download.
    if (pJob == m_pNotifyJob) m_pNotifyJob = nullptr;
    if (pJob->bDone && !pJob->bCancel.load()) {
        std::string text;
        {
            std::ifstream in(pJob->strFile, std::ios::binary);
            text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        std::error_code ec;
        // Removed once read, so each text is shown from its own download; the inner block has
        // closed the stream by then.
        std::filesystem::remove(pJob->strFile, ec);
        if (text.size() > kNotifyTextMax) text.resize(kNotifyTextMax);
        // The pointer belongs to a local string, which is enough because the side panel is called
        // directly and not by a posted message.
        SendNotifyText(text.c_str());
    }
    delete pJob;
    return 0;
}

void CGameFrameWnd::SendNotifyText(const char* pszText) {
    CGameFrameApp* pApp = App();
    Scene* pSub = pApp == nullptr ? nullptr : pApp->GetSubSystem();
    if (pSub == nullptr) return;
    MsgRecord rec;
    pSub->OnMessage(MakeMsgRecord(&rec, 0, NM_NOTIFY_TEXT, reinterpret_cast<uintptr_t>(pszText), 0));
}

LRESULT CGameFrameWnd::OnJobDone(WPARAM wParam) {
    // The message hands the job over, so it is freed here; then the wait text is taken down.
    delete reinterpret_cast<OpenUrlJob*>(wParam);
    CGameFrameApp::PostWaitText(nullptr, FALSE);
    return 0;
}

// The text is only passed through during the call and not freed here, so it must stay valid until
// the message has been handled.
LRESULT CGameFrameWnd::OnChatSystemText(const char* pszText) {
    CGameFrameApp* pApp = App();
    Scene* pSub = pApp == nullptr ? nullptr : pApp->GetSubSystem();
    if (pSub != nullptr && pszText != nullptr) {
        MsgRecord rec;
        pSub->OnMessage(MakeMsgRecord(&rec, 0, NM_CHAT_SYSTEM_TEXT, reinterpret_cast<uintptr_t>(pszText), 0));
    }
    return 0;
}
