/*
 * Reports from inside the running game what its window shows and what each notification leaves in
 * the seats, in files named by environment variables. InstallFromEnvironment hands one static
 * object to the frame, and then two paths run. The window's timer leads to WriteReport, where the
 * Put helpers gather rectangles, texts and counts into one line while the scene is locked.
 * BeforeNotify and AfterNotify form a pair around one notification: the first picks its index and
 * records the event, the second writes the seats' state. They share m_nIndex and m_pRecorder,
 * which hold only from one call to the other.
 */
#include "framework/panels/WindowReport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/controls/Button.h"
#include "engine/controls/ImageFontLabel.h"
#include "engine/controls/Slider.h"
#include "engine/controls/richtext/RichTextBox.h"
#include "engine/controls/richtext/TextInput.h"
#include "engine/core/BaseObject.h"
#include "engine/core/EngineUtil.h"
#include "engine/core/ObjectModule.h"
#include "engine/graphics/PictureObject.h"
#include "framework/app/GameClientApp.h"
#include "framework/app/GameFrame.h"
#include "framework/app/GameFrameApp.h"
#include "framework/app/GameFrameWnd.h"
#include "framework/app/MainGame.h"
#include "framework/app/PlayerRecord.h"
#include "framework/app/ReplayPlayer.h"
#include "framework/app/ReportLine.h"
#include "framework/app/SysMsgBox.h"
#include "framework/panels/AdvertBar.h"
#include "framework/panels/ChatBox.h"
#include "framework/panels/ChatView.h"
#include "framework/panels/ComboInputBox.h"
#include "framework/panels/InputBar.h"
#include "framework/panels/MatchListBar.h"
#include "framework/panels/MatchListView.h"
#include "framework/panels/NumKeyPadDlg.h"
#include "framework/panels/PopupMenu.h"
#include "framework/panels/SafeBoxDialogs.h"
#include "framework/panels/SubSystem.h"
#include "framework/panels/UserListBar.h"
#include "platform/base/Clock.h"
#include "platform/base/Paths.h"
#include "platform/base/Process.h"
#include "platform/win/Window.h"

namespace {

// The timer's period, and so about the longest a change waits before it is in the file. With the
// rest time below, a still window is written at about one timer tick in ten.
constexpr UINT kReportMs = 100;
// At rest the report is rewritten this often.
constexpr DWORD kReportRestMs = 1000;
// The notification that ends a hand: a recording ends with it.
constexpr DWORD kRoundResult = 211080;

std::string Env(const char* pszName) {
    const char* psz = std::getenv(pszName);
    // A std::string must not be built from a null pointer, so an unset variable reads as an empty
    // one and the callers need only test empty().
    return psz != nullptr ? psz : "";
}

// The window's client rectangle of an object, on the screen.
void PutRect(CReportLine* pReport, const char* pszKey, BaseObject* pObject, POINT origin) {
    if (pObject == nullptr) return;
    // The origin is the screen position of the client area's corner: with an origin of (200, 150),
    // an object at (30, 40) is reported at (230, 190). The size needs no shift.
    pReport->Rect(pszKey, origin.x + static_cast<long>(pObject->GetLeft()),
                  origin.y + static_cast<long>(pObject->GetTop()), static_cast<long>(pObject->GetWidth()),
                  static_cast<long>(pObject->GetHeight()));
}

// A shown object's rectangle; nothing for a hidden or missing one.
void PutShown(CReportLine* pReport, const std::string& key, BaseObject* pObject, POINT origin) {
    // A hidden object leaves no key at all, so whoever reads the report must take a missing key as
    // "not shown", not as an error.
    if (pObject != nullptr && pObject->IsVisible()) PutRect(pReport, key.c_str(), pObject, origin);
}

// The silver menu, the safe box and its dialogs and the keypad, while shown.
void PutSafeBox(CReportLine* pReport, CInputBar* pBar, POINT origin) {
    // The items are numbered from 0 until GetItem answers null, giving menu0, menu1 and so on. The
    // loop relies on that null to end.
    if (CPopupMenu* pMenu = pBar->GetSilverMenu(); pMenu != nullptr && pMenu->IsVisible())
        for (int i = 0; CPopupMenuItem* pItem = pMenu->GetItem(i); ++i)
            PutRect(pReport, ("menu" + std::to_string(i)).c_str(), pItem, origin);
    if (CSafeBoxDlg* pBox = pBar->GetSafeBoxDialog()) {
        if (pBox->IsVisible()) pReport->Int("safebox_balance", pBox->GetBalance());
        PutShown(pReport, "safebox_save", pBox->GetSaveButton(), origin);
        PutShown(pReport, "safebox_take", pBox->GetTakeButton(), origin);
        // Both dialogs are cast to their common base so that one loop serves them. Either may be
        // null, so this is tested before the pointer is compared to choose the "save" or "take"
        // prefix.
        for (CTransferDlgBase* pDlg : {static_cast<CTransferDlgBase*>(pBox->GetSaveDialog()),
                                       static_cast<CTransferDlgBase*>(pBox->GetTakeDialog())}) {
            if (pDlg == nullptr || !pDlg->IsVisible()) continue;
            const std::string key = pDlg == pBox->GetSaveDialog() ? "save" : "take";
            PutShown(pReport, key + "_amount", pDlg->GetAmountBox(), origin);
            PutShown(pReport, key + "_ok", pDlg->GetOkButton(), origin);
        }
    }
    if (CNumKeyPadDlg* pPad = pBar->GetKeyPad(); pPad != nullptr && pPad->IsVisible()) {
        // Keys 0 to 9 are named by the digit they carry, not by their place: if the key at place 3
        // carries 7, it is reported as digit7. Places 10 and 11 are pad_back and pad_ok, and
        // GetKeyDigit is not asked about them.
        for (int k = 0; k < 12; ++k) {
            const int nDigit = k < 10 ? pPad->GetKeyDigit(k) : -1;
            const std::string key =
                k < 10 ? "digit" + std::to_string(nDigit) : (k == 10 ? "pad_back" : "pad_ok");
            PutRect(pReport, key.c_str(), pPad->GetKey(k), origin);
        }
    }
}

// The match screens while shown: the countdown and its text, the state
// picture, the withdraw button, the result dialog and its rank, the ranking
// bar's rows and clock line.
void PutMatch(CReportLine* pReport, CGameFrame* pFrame, Scene* pSub, POINT origin) {
    if (ImageFontLabel* pLabel = pFrame->GetCountdownLabel(); pLabel != nullptr && pLabel->IsVisible()) {
        PutRect(pReport, "countdown", pLabel, origin);
        pReport->Text("countdown_text", std::string(pFrame->GetLabelText(pLabel).GetString()));
    }
    PutShown(pReport, "state_picture", pFrame->GetStatePicture(), origin);
    PutShown(pReport, "withdraw", pFrame->GetGiveUpButton(), origin);
    if (BaseObject* pDialog = pFrame->GetMatchResultDialog(); pDialog != nullptr && pDialog->IsVisible()) {
        PutRect(pReport, "result", pDialog, origin);
        pReport->Text("result_rank", std::string(pFrame->GetResultRankText().GetString()));
        const std::vector<Button*> buttons = pFrame->GetResultButtons();
        // front() on an empty vector is undefined, hence the test. Only the first button is
        // reported.
        if (!buttons.empty()) PutShown(pReport, "result_close", buttons.front(), origin);
    }
    // A dynamic_cast of null gives null, so a missing bar and an object of another type under that
    // name both end in the same test below.
    auto* pBar =
        pSub == nullptr ? nullptr : dynamic_cast<CMatchListBar*>(pSub->FindObjectByName(kMatchListBarName));
    if (pBar != nullptr && pBar->IsVisible()) {
        PutRect(pReport, "ranking", pBar, origin);
        pReport->Int("ranking_rows", pBar->GetListView() == nullptr
                                         ? 0
                                         : static_cast<long long>(pBar->GetListView()->GetBlocks().size()));
        pReport->Text("ranking_clock", std::string(pBar->GetClockLine().GetString()));
    }
}

// The game view's replay object: in a replay, its buttons, where it stands
// and what it shows; while recording, that it records.
void PutReplay(CReportLine* pReport, CGameFrameApp* pApp, POINT origin) {
    CMainGame* pMain = pApp->GetMainGame();
    CReplayPlayer* pReplay = pMain == nullptr ? nullptr : pMain->GetReplay();
    if (pReplay == nullptr) return;
    // These two keys are written whenever a replay object exists, also in live play. The position,
    // progress and buttons follow only in replay mode.
    pReport->Int("replay_mode", pApp->IsReplayMode());
    pReport->Int("replay_recording", pReplay->IsRecording());
    if (!pApp->IsReplayMode()) return;
    pReport->Int("replay_events", pReplay->GetImage().GetEventCount());
    pReport->Int("replay_index", pReplay->GetEventIndex());
    pReport->Int("replay_playing", pReplay->IsPlaying());
    pReport->Text("replay_progress", std::string(pReplay->GetProgressText().GetString()));
    PutShown(pReport, "rep_play", pReplay->GetPlayButton(), origin);
    PutShown(pReport, "rep_reset", pReplay->GetResetButton(), origin);
    PutShown(pReport, "rep_prev", pReplay->GetPrevButton(), origin);
    PutShown(pReport, "rep_next", pReplay->GetNextButton(), origin);
    PutShown(pReport, "rep_slider", pReplay->GetSlider(), origin);
}

// The advert bar: its tabs, the tab shown, and the page view (the
// placeholder window) while shown, with the page a click would open.
void PutAdvert(CReportLine* pReport, Scene* pSub, POINT origin) {
    auto* pAdv =
        pSub == nullptr ? nullptr : dynamic_cast<CAdvertBar*>(pSub->FindObjectByName(kAdvertBarName));
    if (pAdv == nullptr) return;
    PutShown(pReport, "advert_tab", pAdv->GetAdvertTab(), origin);
    PutShown(pReport, "score_tab", pAdv->GetScoreTab(), origin);
    pReport->Int("advert_current_tab", pAdv->GetCurrentTab());
    CAdvertHtmlCtrl& view = pAdv->GetWebView();
    // The view is a real window with its own handle, so GetWindowRect already answers screen
    // coordinates and the origin must not be added. Page and refused count are reported below even
    // while it is hidden.
    if (HWND h = view.GetHwnd(); h != nullptr && IsWindowVisible(h)) {
        RECT rc{};
        GetWindowRect(h, &rc);
        pReport->Rect("advert_view", rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
    }
    pReport->Text("advert_page", view.GetPage());
    pReport->Int("advert_refused", view.GetRefusedCount());
}

// The topmost shown message box's buttons, and how many boxes are shown.
void PutBoxes(CReportLine* pReport, CGameFrame* pFrame, POINT origin) {
    ObjectModule* pObjects = pFrame->GetObjectModule();
    if (pObjects == nullptr) return;
    CSysMsgBox* pTop = nullptr;
    int nBoxes = 0;
    // The draw list holds the boxes' parts; each part leads to its box.
    for (BaseObject* pObject : pObjects->GetDrawList())
        for (BaseObject* p = pObject; p != nullptr;
             p = p->GetParent() != nullptr ? p->GetParent() : p->GetOwner()) {
            if (auto* pBox = dynamic_cast<CSysMsgBox*>(p)) {
                ++nBoxes;
                // A later find replaces an earlier one, so the box met last in the draw list is
                // the one whose buttons are reported.
                pTop = pBox;
                break;
            }
            // An object that is its own owner or parent would keep the walk on the same spot for
            // good; this ends it.
            if (p == p->GetOwner() || p == p->GetParent()) break;
        }
    pReport->Int("sysboxes", nBoxes);
    if (pTop != nullptr) {
        PutShown(pReport, "box_ok", pTop->GetOkButton(), origin);
        PutShown(pReport, "box_cancel", pTop->GetCancelButton(), origin);
    }
}

// Answers null as soon as one link from frame to subsystem to chat box is missing. Both callers
// hold the scene's lock during the call and while they use the view.
CChatView* ChatViewOf(CGameFrame* pFrame) {
    Scene* pSub = pFrame == nullptr ? nullptr : pFrame->GetSubSystem();
    auto* pBox = pSub == nullptr ? nullptr : dynamic_cast<CChatBox*>(pSub->FindObjectByName(kChatBoxName));
    return pBox == nullptr ? nullptr : pBox->GetView();
}

// FNV-1a of a body: enough to tell two notifications apart in a log.
uint32_t BodyHash(const BYTE* pBody, DWORD nLength) {
    uint32_t h = 2166136261u;
    // The product wraps at 32 bits, as the hash requires. A null or empty body gives the start
    // value 2166136261, and a single zero byte gives 84696351.
    for (DWORD i = 0; pBody != nullptr && i < nLength; ++i) h = (h ^ pBody[i]) * 16777619u;
    return h;
}

}  // namespace

// The object is static because the frame keeps using the pointer it is given here. With neither
// path set and recording off nothing is installed; for recording, any value but an empty one or
// "0" means on.
void CWindowReport::InstallFromEnvironment() {
    static CWindowReport s_report;
    s_report.m_strReport = Env("MJ_E2E_REPORT");
    s_report.m_strStates = Env("MJ_E2E_STATES");
    s_report.m_bRecord = !Env("MJ_E2E_RECORD").empty() && Env("MJ_E2E_RECORD") != "0";
    if (s_report.m_strReport.empty() && s_report.m_strStates.empty() && !s_report.m_bRecord) return;
    s_report.m_dwStartTick = GetTickCount();
    SetFrameReport(&s_report);
}

void CWindowReport::OnWindowCreated(CGameFrameWnd* pWnd) {
    if (!m_strReport.empty()) SetTimer(pWnd->GetSafeHwnd(), kReportTimer, kReportMs, nullptr);
}

void CWindowReport::OnReportTimer(CGameFrameWnd* pWnd) {
    if (!m_strReport.empty()) WriteReport(pWnd);
}

void CWindowReport::OnWindowReady() {
    // Only the first call counts. The added 1 keeps 0 free for "not ready yet": a window ready in
    // the very tick the report started gives 1, not 0.
    if (m_dwReadyMs == 0) m_dwReadyMs = GetTickCount() - m_dwStartTick + 1;
}

// Looks for the echo right after a packet instead of waiting for the next timer tick, which could
// add up to about 100 ms to the measured time.
void CWindowReport::AfterPacket(CGameFrameWnd* pWnd) {
    if (!m_strReport.empty()) NoteChatEcho(pWnd);
}

// The texts pile up for the whole run, so the report's "boxes" still lists a box after it was
// closed. pszText must not be null, since a string is built from it.
void CWindowReport::OnBoxAsked(const char* pszText) {
    m_boxes.emplace_back(pszText);
}

// The own chat line's echo: the moment the chat grows after the line went out.
void CWindowReport::NoteChatEcho(CGameFrameWnd* pWnd) {
    Scene* pScene = pWnd->GetScene();
    auto* pFrame = dynamic_cast<CGameFrame*>(pScene);
    auto* pSub = pFrame == nullptr ? nullptr : dynamic_cast<CSubSystem*>(pFrame->GetSubSystem());
    // This covers a null scene too, since it casts to a null frame and so leaves pSub null.
    // Nothing may touch pScene before this test.
    if (pSub == nullptr) return;
    pScene->Lock();
    const DWORD dwSent = pSub->GetLastOwnChatTime();
    CChatView* pView = ChatViewOf(pFrame);
    const int nElements = pView == nullptr ? 0 : pView->GetElementCount();
    pScene->Unlock();
    // A line is still waiting for its echo while its send time differs from m_dwEchoOf. Say the
    // chat held 12 elements, a line went out at tick 8000 and 13 are found at tick 8040:
    // m_dwEchoMs becomes 40, and m_dwEchoOf 8000 keeps that line from being measured again.
    if (dwSent != 0 && dwSent != m_dwEchoOf && nElements != m_nElementsAtSend) {
        m_dwEchoOf = dwSent;
        m_dwEchoMs = GetTickCount() - dwSent;
    }
    // The count to compare with follows the chat only while no own line is waiting. It stands
    // still from the send until the echo is noted; were it updated in between, the change that
    // marks the echo could be missed.
    if (dwSent == m_dwEchoOf) m_nElementsAtSend = nElements;
}

void CWindowReport::WriteReport(CGameFrameWnd* pWnd) {
    CGameFrameApp* pApp = CGameFrameApp::GetApp();
    Scene* pScene = pWnd->GetScene();
    auto* pFrame = dynamic_cast<CGameFrame*>(pScene);
    if (pApp == nullptr || pFrame == nullptr) return;
    // The chat may show the echoed line after the packet that brought it
    // was handled (a busy machine), and no packet may follow it.
    NoteChatEcho(pWnd);
    // Written when what it shows changed, else once a second, so that
    // watching the window at rest costs it little.
    const DWORD dwNow = GetTickCount();
    const bool bDue = m_dwWritten == 0 || dwNow - m_dwWritten >= kReportRestMs;
    // Process figures are refreshed only when a write is due anyway. Memory use shifts all the
    // time, and reading it at each tick would make the line differ and defeat the comparison
    // further down.
    if (bDue) PlatOwnProcess(&m_nPid, &m_nRssKb);
    CReportLine report;
    report.Int("pid", m_nPid);
    report.Int("rss_kb", m_nRssKb);
    report.Int("ready_ms", m_dwReadyMs);
    report.Int("table", pApp->GetTableNo());
    report.Int("seat", pApp->GetMySeat());
    report.Int("user", pApp->GetMyUserId());
    report.Int("round", pApp->IsRoundRunning());
    // On loopback the echo often comes back within the tick it left in,
    // so the time alone cannot tell whether it came.
    report.Int("chat_echoed", m_dwEchoOf != 0 ? 1 : 0);
    report.Int("chat_echo_ms", m_dwEchoMs);
    const HWND hWnd = pWnd->GetSafeHwnd();
    POINT origin{0, 0};
    ClientToScreen(hWnd, &origin);
    RECT rc{};
    GetClientRect(hWnd, &rc);
    // A client rectangle starts at (0, 0), so its right and bottom are the width and height.
    report.Rect("window", origin.x, origin.y, rc.right, rc.bottom);
    // The lock covers every read of the scene's objects down to PutReplay. The report keeps texts
    // and numbers, so the file is written after the unlock and a slow disk does not hold up the
    // scene.
    pScene->Lock();
    Scene* pSub = pFrame->GetSubSystem();
    PutRect(&report, "close", pFrame->GetCloseButton(), origin);
    if (pSub != nullptr) {
        RECT part{};
        CGameFrame::GetSubSystemRect(&part);
        report.Rect("subsystem", origin.x + part.left, origin.y + part.top, part.right - part.left,
                    part.bottom - part.top);
        CGameFrame::GetMainGameRect(&part);
        report.Rect("maingame", origin.x + part.left, origin.y + part.top, part.right - part.left,
                    part.bottom - part.top);
        if (auto* pBar = dynamic_cast<CInputBar*>(pSub->FindObjectByName(kInputBarName))) {
            PutRect(&report, "input", pBar->GetTextInput(), origin);
            PutRect(&report, "send", pBar->GetSendButton(), origin);
            PutSafeBox(&report, pBar, origin);
        }
        PutRect(&report, "silver_button", pSub->FindObjectByName(kSilverButtonName), origin);
        std::vector<std::string> users;
        if (auto* pList = dynamic_cast<CUserListBar*>(pSub->FindObjectByName(kUserListBarName));
            pList != nullptr && pList->GetBlock() != nullptr) {
            CUserListBlock* pBlock = pList->GetBlock();
            for (int i = 0; i < pBlock->GetRowCount(); ++i)
                users.emplace_back(std::to_string(pBlock->GetRowUserId(i)) + ":" +
                                   std::string(pBlock->GetRowName(i).GetString()));
        }
        report.Texts("users", users);
    }
    if (CChatView* pView = ChatViewOf(pFrame)) {
        report.Text("chat", std::string(pView->TextOfRange(pView->GetHead(), nullptr).GetString()));
        int nLinks = 0, nObjects = 0;
        for (const RichTextElement* e = pView->GetHead(); e != nullptr; e = e->next) {
            // Links and objects are counted by the flags on the elements, so the counts can be
            // checked apart from the chat's plain text.
            if ((e->flags & RTE_LINK_FIRST) != 0) ++nLinks;
            if ((e->flags & RTE_OBJECT) != 0) ++nObjects;
        }
        report.Int("chat_links", nLinks);
        report.Int("chat_objects", nObjects);
    }
    PutBoxes(&report, pFrame, origin);
    PutMatch(&report, pFrame, pSub, origin);
    PutAdvert(&report, pSub, origin);
    PutReplay(&report, pApp, origin);
    pScene->Unlock();
    report.Texts("boxes", m_boxes);
    // The line is taken for comparison before the tick is added; with the tick in it, no two lines
    // would be equal and each timer call would write.
    const std::string shown = report.Line();
    if (!bDue && shown == m_strWritten) return;
    report.Int("tick", static_cast<long long>(dwNow - m_dwStartTick));
    // Both marks move only after a successful write. After a failed one the line still differs or
    // is still due, so the next timer call tries again.
    if (report.WriteTo(m_strReport)) {
        m_strWritten = shown;
        m_dwWritten = dwNow;
    }
}

// The game view's recorder while the first hand at a table is recorded:
// from the first notification there until the round result.
CReplayPlayer* CWindowReport::Recorder(CGameFrameApp* pApp) {
    // Answers null when recording is off or finished, in a replay, and while the table number is
    // negative, that is before a table is taken. The callers then treat the notification as not
    // recorded.
    if (!m_bRecord || m_bRecordDone || pApp->IsReplayMode() || pApp->GetTableNo() < 0) return nullptr;
    CMainGame* pMain = pApp->GetMainGame();
    if (pMain == nullptr) return nullptr;
    CReplayPlayer* pReplay = pMain->MakeRecorder();
    if (pReplay == nullptr) return nullptr;
    // Header and table go in once, ahead of the first event. As this runs from BeforeNotify, the
    // table is recorded as it stood before that first notification was handled.
    if (!m_bRecording) {
        m_bRecording = true;
        pReplay->RecordHeader();
        pReplay->RecordTable();
    }
    return pReplay;
}

// The index is cleared first, so in plain play without recording it stays -1 and AfterNotify
// writes no state. The event is recorded here, before its handling can change anything.
void CWindowReport::BeforeNotify(DWORD dwCode, const BYTE* pBody, DWORD nLength) {
    m_nIndex = -1;
    m_pRecorder = nullptr;
    CGameFrameApp* pApp = CGameFrameApp::GetApp();
    if (pApp == nullptr) return;
    if (CReplayPlayer* pRecorder = Recorder(pApp)) {
        m_pRecorder = pRecorder;
        m_nIndex = m_nRecorded++;
        pRecorder->RecordEvent(static_cast<int>(dwCode), pBody, static_cast<int>(nLength));
    } else if (pApp->IsReplayMode() && pApp->GetMainGame() != nullptr &&
               pApp->GetMainGame()->GetReplay() != nullptr) {
        // The player counts an event once it was dispatched.
        m_nIndex = pApp->GetMainGame()->GetReplay()->GetEventIndex();
    }
}

// Must follow BeforeNotify for the same notification. The state is written first, so the round
// result gets its own line too; the result is already in the recording when it is closed.
void CWindowReport::AfterNotify(DWORD dwCode, const BYTE* pBody, DWORD nLength) {
    CGameFrameApp* pApp = CGameFrameApp::GetApp();
    if (pApp == nullptr) return;
    if (m_nIndex >= 0) WriteState(pApp, m_nIndex, dwCode, pBody, nLength);
    if (m_pRecorder != nullptr && dwCode == kRoundResult) {
        const CString path = m_pRecorder->FinishRecord(1);
        // Set even when the write failed and the path came back empty, so only one hand is tried
        // in a run. Recorder answers null from here on.
        m_bRecordDone = true;
        WriteDailyLog("debug report: the hand was recorded (%d events) to %s", m_nRecorded,
                      path.IsEmpty() ? "nothing: the write failed" : path.GetString());
    }
    m_nIndex = -1;
    m_pRecorder = nullptr;
}

void CWindowReport::WriteState(CGameFrameApp* pApp, int nIndex, DWORD dwCode, const BYTE* pBody,
                               DWORD nLength) const {
    if (m_strStates.empty()) return;
    std::string seats;
    // Each seat keeps its place between the semicolons, and an empty one leaves nothing there:
    // "7/500/20;;9/300/-5;" means that seats 1 and 3 are empty. Each entry is user id, silver and
    // score, so nothing in it needs escaping.
    for (int i = 0; i < 4; ++i) {
        const PlayerRecord* p = pApp->GetSeatRecord(i);
        if (i != 0) seats += ';';
        if (p != nullptr)
            seats += std::to_string(p->Int<PlayerRecord::kOffUserId>()) + "/" +
                     std::to_string(p->GetSilver()) + "/" + std::to_string(p->GetScore());
    }
    // The fixed text takes 38 characters, the int at most 11 and the three unsigned numbers at
    // most 10 each, which makes 80 with the closing zero. The seats have no such fixed limit and
    // are joined on as a string.
    char sz[96];
    std::snprintf(sz, sizeof sz, "{\"i\":%d,\"code\":%u,\"len\":%u,\"hash\":%u,\"seats\":\"", nIndex,
                  static_cast<unsigned>(dwCode), static_cast<unsigned>(nLength),
                  static_cast<unsigned>(BodyHash(pBody, nLength)));
    const std::string line = sz + seats + "\"}\n";
    // One write on an appending file: a line is never torn.
    if (!PlatAppendToFile(m_strStates.c_str(), line.data(), line.size()))
        WriteDailyLog("debug report: cannot write %s", m_strStates.c_str());
}
