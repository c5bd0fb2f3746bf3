// mje2ehost: the test host of the end-to-end runs (never installed). The
// framework's application with the least a game gives it: four seats, a game
// frame that loads the generated packs and makes the plain side panels and a
// plain game view, silence from [GAMESET] KeepSilence, no chat commands.
// Notification 290044 (sent by the stand-in server's push port only) makes it
// take the network failure path.
//
// With MJ_E2E_REPORT=<file> it writes one JSON line of what its window shows
// to that file every 100 ms (written beside it and renamed, so a reader never
// sees half a line): the window, the user list, the chat text, the boxes
// shown, the buttons a driver clicks, its own measures.
//
// In a replay room it records the hand it sees, from the first notification
// at the table to the round result, with the game view's recorder, as a
// game would. With MJ_E2E_STATES=<file> it appends one JSON line for each
// notification taken while it records or while a replay plays: the event's
// index, code, length and a hash of its body, and the seats' records after
// it, so that a driver can set a live run beside its replay.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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
#include "framework/app/GameFrameWnd.h"
#include "framework/app/MainGame.h"
#include "framework/app/PlayerRecord.h"
#include "framework/app/ServerNotifyHandler.h"
#include "framework/gameframe/GameFrame.h"
#include "framework/gameframe/SysMsgBox.h"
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
#include "framework/panels/UserList.h"
#include "framework/panels/UserListBar.h"
#include "framework/replay/ReplayPlayer.h"
#include "net/ServerConnection.h"
#include "platform/base/Clock.h"
#include "platform/base/Paths.h"
#include "platform/base/Profile.h"
#include "platform/win/AppRunner.h"
#include "platform/win/Window.h"
#include "tools/e2ehost/E2EReport.h"

// Under LeakSanitizer the host keeps checking its own memory, but not the
// blocks fontconfig, SDL and the session-bus library keep until exit.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libSDL2\nleak:libdbus-1.so\n";
}

namespace {

constexpr UINT_PTR kReportTimer = 0xE2E;
constexpr UINT kReportMs = 100;
// At rest the report is rewritten this often.
constexpr DWORD kReportRestMs = 1000;

DWORD g_dwStartTick = 0;

// Every box the frame was asked to show, in order.
std::vector<std::string> g_boxes;

const char* kPacks[] = {
    "skins\\frame.vtr",
    "skins\\common.vtr",
    "skins\\gameresult.vtr",
    "skins\\聊天框资源包.vtr",
    "skins\\vtface_pipo.vtr",
    "skins\\vtfaces_pipo.vtr",
    "skins\\female_sound_auto.vtr",
    "skins\\male_sound_auto.vtr",
    "skins\\female_sound_chat.vtr",
    "skins\\male_sound_chat.vtr",
};

class CHostFrame : public CGameFrame {
public:
    void LoadResourcePacks() override {
        for (const char* pszPack : kPacks) LoadResourcePack(GetExePath(pszPack));
    }
    void CreateChildren() override {
        SetSubSystem(new CSubSystem());
        const int nWidth = GetDefaultPanelWidth();
        SetPanelWidth(nWidth);
        SetSubSystemWidth(nWidth);
        SetMainGame(new CMainGame());
    }
    void ShowMessageBox(const char* pszText, const MsgRecord* pOk, const MsgRecord* pSecond, int nSeconds,
                        int nStyle, const char* pszPicture) override {
        g_boxes.emplace_back(pszText != nullptr ? pszText : "");
        CGameFrame::ShowMessageBox(pszText, pOk, pSecond, nSeconds, nStyle, pszPicture);
    }
    void ShowConfirmBox(const char* pszText, int nSeconds, int nStyle, const char* pszPicture) override {
        g_boxes.emplace_back(pszText != nullptr ? pszText : "");
        CGameFrame::ShowConfirmBox(pszText, nSeconds, nStyle, pszPicture);
    }
    void ShowMessageBoxEx(const char* pszText, const char* pszUrl, BOOL bSign, int nSeconds, int nStyle,
                          const char* pszPicture, const char* pszOk, const char* pszCancel) override {
        g_boxes.emplace_back(pszText != nullptr ? pszText : "");
        CGameFrame::ShowMessageBoxEx(pszText, pszUrl, bSign, nSeconds, nStyle, pszPicture, pszOk, pszCancel);
    }
};

// The process id and resident memory, from the process's own files.
void ReadOwnProcess(long long* pPid, long long* pRssKb) {
    if (FILE* f = std::fopen("/proc/self/stat", "r")) {
        if (std::fscanf(f, "%lld", pPid) != 1) *pPid = 0;
        std::fclose(f);
    }
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f) != nullptr)
            if (std::strncmp(line, "VmRSS:", 6) == 0) *pRssKb = std::atoll(line + 6);
        std::fclose(f);
    }
}

// The window's client rectangle of an object, on the screen.
void PutRect(CE2EReport* pReport, const char* pszKey, BaseObject* pObject, POINT origin) {
    if (pObject == nullptr) return;
    pReport->Rect(pszKey, origin.x + static_cast<long>(pObject->GetLeft()),
                  origin.y + static_cast<long>(pObject->GetTop()), static_cast<long>(pObject->GetWidth()),
                  static_cast<long>(pObject->GetHeight()));
}

// A shown object's rectangle; nothing for a hidden or missing one.
void PutShown(CE2EReport* pReport, const std::string& key, BaseObject* pObject, POINT origin) {
    if (pObject != nullptr && pObject->IsVisible()) PutRect(pReport, key.c_str(), pObject, origin);
}

// The silver menu, the safe box and its dialogs and the keypad, while shown.
void PutSafeBox(CE2EReport* pReport, CInputBar* pBar, POINT origin) {
    if (CPopupMenu* pMenu = pBar->GetSilverMenu(); pMenu != nullptr && pMenu->IsVisible())
        for (int i = 0; CPopupMenuItem* pItem = pMenu->GetItem(i); ++i)
            PutRect(pReport, ("menu" + std::to_string(i)).c_str(), pItem, origin);
    if (CSafeBoxDlg* pBox = pBar->GetSafeBoxDialog()) {
        if (pBox->IsVisible()) pReport->Int("safebox_balance", pBox->GetBalance());
        PutShown(pReport, "safebox_save", pBox->GetSaveButton(), origin);
        PutShown(pReport, "safebox_take", pBox->GetTakeButton(), origin);
        for (CTransferDlgBase* pDlg : {static_cast<CTransferDlgBase*>(pBox->GetSaveDialog()),
                                       static_cast<CTransferDlgBase*>(pBox->GetTakeDialog())}) {
            if (pDlg == nullptr || !pDlg->IsVisible()) continue;
            const std::string key = pDlg == pBox->GetSaveDialog() ? "save" : "take";
            PutShown(pReport, key + "_amount", pDlg->GetAmountBox(), origin);
            PutShown(pReport, key + "_ok", pDlg->GetOkButton(), origin);
        }
    }
    if (CNumKeyPadDlg* pPad = pBar->GetKeyPad(); pPad != nullptr && pPad->IsVisible()) {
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
void PutMatch(CE2EReport* pReport, CGameFrame* pFrame, Scene* pSub, POINT origin) {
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
        if (!buttons.empty()) PutShown(pReport, "result_close", buttons.front(), origin);
    }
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
// and what it shows; while recording, how many events it holds.
void PutReplay(CE2EReport* pReport, CGameFrameApp* pApp, POINT origin) {
    CMainGame* pMain = pApp->GetMainGame();
    CReplayPlayer* pReplay = pMain == nullptr ? nullptr : pMain->GetReplay();
    if (pReplay == nullptr) return;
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
void PutAdvert(CE2EReport* pReport, Scene* pSub, POINT origin) {
    auto* pAdv =
        pSub == nullptr ? nullptr : dynamic_cast<CAdvertBar*>(pSub->FindObjectByName(kAdvertBarName));
    if (pAdv == nullptr) return;
    PutShown(pReport, "advert_tab", pAdv->GetAdvertTab(), origin);
    PutShown(pReport, "score_tab", pAdv->GetScoreTab(), origin);
    pReport->Int("advert_current_tab", pAdv->GetCurrentTab());
    CAdvertHtmlCtrl& view = pAdv->GetWebView();
    if (HWND h = view.GetHwnd(); h != nullptr && IsWindowVisible(h)) {
        RECT rc{};
        GetWindowRect(h, &rc);
        pReport->Rect("advert_view", rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
    }
    pReport->Text("advert_page", view.GetPage());
    pReport->Int("advert_refused", view.GetRefusedCount());
}

class CHostWnd : public CGameFrameWnd {
public:
    explicit CHostWnd(std::string path) : m_strReport(std::move(path)) {}

protected:
    int OnCreate() override {
        const int n = CGameFrameWnd::OnCreate();
        if (n == 0 && !m_strReport.empty()) SetTimer(GetSafeHwnd(), kReportTimer, kReportMs, nullptr);
        return n;
    }
    LRESULT OnGameReady() override {
        if (m_dwReadyMs == 0) m_dwReadyMs = GetTickCount() - g_dwStartTick + 1;
        return CGameFrameWnd::OnGameReady();
    }
    LRESULT OnPacket(WPARAM wParam, LPARAM lParam) override {
        const LRESULT r = CGameFrameWnd::OnPacket(wParam, lParam);
        if (!m_strReport.empty()) NoteChatEcho();
        return r;
    }
    LRESULT WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override {
        if (uMsg == WM_TIMER && wParam == kReportTimer) {
            WriteReport();
            return 0;
        }
        return CGameFrameWnd::WindowProc(hWnd, uMsg, wParam, lParam);
    }

private:
    CChatView* ChatView() {
        auto* pFrame = dynamic_cast<CGameFrame*>(GetScene());
        Scene* pSub = pFrame == nullptr ? nullptr : pFrame->GetSubSystem();
        auto* pBox =
            pSub == nullptr ? nullptr : dynamic_cast<CChatBox*>(pSub->FindObjectByName(kChatBoxName));
        return pBox == nullptr ? nullptr : pBox->GetView();
    }

    // The own chat line's echo: the moment the chat grows after the line went out.
    void NoteChatEcho() {
        Scene* pScene = GetScene();
        auto* pFrame = dynamic_cast<CGameFrame*>(pScene);
        auto* pSub = pFrame == nullptr ? nullptr : dynamic_cast<CSubSystem*>(pFrame->GetSubSystem());
        if (pSub == nullptr) return;
        pScene->Lock();
        const DWORD dwSent = pSub->GetLastOwnChatTime();
        CChatView* pView = ChatView();
        const int nElements = pView == nullptr ? 0 : pView->GetElementCount();
        pScene->Unlock();
        if (dwSent != 0 && dwSent != m_dwEchoOf && nElements != m_nElementsAtSend) {
            m_dwEchoOf = dwSent;
            m_dwEchoMs = GetTickCount() - dwSent;
        }
        if (dwSent == m_dwEchoOf) m_nElementsAtSend = nElements;
    }

    void WriteReport() {
        CGameFrameApp* pApp = CGameFrameApp::GetApp();
        Scene* pScene = GetScene();
        auto* pFrame = dynamic_cast<CGameFrame*>(pScene);
        if (pApp == nullptr || pFrame == nullptr) return;
        // The chat may show the echoed line after the packet that brought it
        // was handled (a busy machine), and no packet may follow it.
        NoteChatEcho();
        // The report is written when what it shows changed, else once a
        // second, so that watching the host at rest costs it little.
        const DWORD dwNow = GetTickCount();
        const bool bDue = m_dwWritten == 0 || dwNow - m_dwWritten >= kReportRestMs;
        if (bDue) ReadOwnProcess(&m_nPid, &m_nRssKb);
        CE2EReport report;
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
        POINT origin{0, 0};
        ClientToScreen(GetSafeHwnd(), &origin);
        RECT rc{};
        GetClientRect(GetSafeHwnd(), &rc);
        report.Rect("window", origin.x, origin.y, rc.right, rc.bottom);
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
        if (CChatView* pView = ChatView()) {
            report.Text("chat", std::string(pView->TextOfRange(pView->GetHead(), nullptr).GetString()));
            int nLinks = 0, nObjects = 0;
            for (const RichTextElement* e = pView->GetHead(); e != nullptr; e = e->next) {
                if ((e->flags & RTE_LINK_FIRST) != 0) ++nLinks;
                if ((e->flags & RTE_OBJECT) != 0) ++nObjects;
            }
            report.Int("chat_links", nLinks);
            report.Int("chat_objects", nObjects);
        }
        // The buttons of the topmost shown message box.
        if (ObjectModule* pObjects = pFrame->GetObjectModule()) {
            CSysMsgBox* pTop = nullptr;
            int nBoxes = 0;
            // The draw list holds the boxes' parts; each part leads to its box.
            for (BaseObject* pObject : pObjects->GetDrawList())
                for (BaseObject* p = pObject; p != nullptr;
                     p = p->GetParent() != nullptr ? p->GetParent() : p->GetOwner()) {
                    if (auto* pBox = dynamic_cast<CSysMsgBox*>(p)) {
                        ++nBoxes;
                        pTop = pBox;
                        break;
                    }
                    if (p == p->GetOwner() || p == p->GetParent()) break;
                }
            report.Int("sysboxes", nBoxes);
            if (pTop != nullptr) {
                PutShown(&report, "box_ok", pTop->GetOkButton(), origin);
                PutShown(&report, "box_cancel", pTop->GetCancelButton(), origin);
            }
        }
        PutMatch(&report, pFrame, pSub, origin);
        PutAdvert(&report, pSub, origin);
        PutReplay(&report, pApp, origin);
        pScene->Unlock();
        report.Texts("boxes", g_boxes);
        const std::string shown = report.Line();
        if (!bDue && shown == m_strWritten) return;
        report.Int("tick", static_cast<long long>(dwNow - g_dwStartTick));
        if (report.WriteTo(m_strReport)) {
            m_strWritten = shown;
            m_dwWritten = dwNow;
        }
    }

    std::string m_strReport;
    std::string m_strWritten;  // the last report written, without its tick
    DWORD m_dwWritten = 0;
    long long m_nPid = 0;
    long long m_nRssKb = 0;
    DWORD m_dwReadyMs = 0;
    DWORD m_dwEchoOf = 0;
    DWORD m_dwEchoMs = 0;
    int m_nElementsAtSend = -1;
};

// A notification code no server of the game sends: the stand-in server's
// push port sends it to make the host take its network failure path (the
// game's view calls it when its link fails in play; this host plays none).
constexpr DWORD kNetworkErrorProbe = 290044;

// The notification that ends a hand: the recording ends with it.
constexpr DWORD kRoundResult = 211080;
// The notification that starts a hand: from it on a round runs, as the
// game's own handler marks it (a looker-on may have entered between hands).
constexpr DWORD kRoundStart = 211040;

// FNV-1a of a body: enough to tell two notifications apart in a log.
uint32_t BodyHash(const BYTE* pBody, DWORD nLength) {
    uint32_t h = 2166136261u;
    for (DWORD i = 0; pBody != nullptr && i < nLength; ++i) h = (h ^ pBody[i]) * 16777619u;
    return h;
}

class CHostNotify : public CServerNotifyHandler {
public:
    int DispatchNotify(DWORD dwCode, const BYTE* pBody, DWORD nLength) override {
        CGameFrameApp* pApp = CGameFrameApp::GetApp();
        if (dwCode == kNetworkErrorProbe) {
            if (auto* pClient = dynamic_cast<CGameClientApp*>(pApp)) pClient->OnNetworkError();
            return 1;
        }
        int nIndex = -1;
        CReplayPlayer* pRecorder = Recorder(pApp);
        if (pRecorder != nullptr) {
            nIndex = m_nRecorded++;
            pRecorder->RecordEvent(static_cast<int>(dwCode), pBody, static_cast<int>(nLength));
        } else if (pApp != nullptr && pApp->IsReplayMode() && pApp->GetMainGame() != nullptr &&
                   pApp->GetMainGame()->GetReplay() != nullptr) {
            // The player counts an event once it was dispatched.
            nIndex = pApp->GetMainGame()->GetReplay()->GetEventIndex();
        }
        const int n = CServerNotifyHandler::DispatchNotify(dwCode, pBody, nLength);
        if (dwCode == kRoundStart)
            if (auto* pClient = dynamic_cast<CGameClientApp*>(pApp)) pClient->SetRoundRunning();
        if (nIndex >= 0) WriteState(pApp, nIndex, dwCode, pBody, nLength);
        if (pRecorder != nullptr && dwCode == kRoundResult) {
            const CString path = pRecorder->FinishRecord(1);
            m_bRecordDone = true;
            WriteDailyLog("e2e host: the hand was recorded (%d events) to %s", m_nRecorded,
                          path.IsEmpty() ? "nothing: the write failed" : path.GetString());
        }
        return n;
    }

private:
    // The game view's recorder while this hand is recorded: in a replay room,
    // at a table, from the first notification there until the round result.
    CReplayPlayer* Recorder(CGameFrameApp* pApp) {
        if (m_bRecordDone || pApp == nullptr || pApp->IsReplayMode() || !pApp->IsReplayRoom() ||
            pApp->GetTableNo() < 0)
            return nullptr;
        CMainGame* pMain = pApp->GetMainGame();
        if (pMain == nullptr) return nullptr;
        if (pMain->GetReplay() == nullptr) pMain->CreateReplay();
        CReplayPlayer* pReplay = pMain->GetReplay();
        if (pReplay == nullptr) return nullptr;
        if (!m_bRecording) {
            m_bRecording = true;
            pReplay->RecordHeader();
            pReplay->RecordTable();
        }
        return pReplay;
    }

    static void WriteState(CGameFrameApp* pApp, int nIndex, DWORD dwCode, const BYTE* pBody, DWORD nLength) {
        const char* pszPath = std::getenv("MJ_E2E_STATES");
        if (pszPath == nullptr || *pszPath == '\0' || pApp == nullptr) return;
        std::string seats;
        for (int i = 0; i < 4; ++i) {
            const PlayerRecord* p = pApp->GetSeatRecord(i);
            if (i != 0) seats += ';';
            if (p != nullptr)
                seats += std::to_string(p->Int<PlayerRecord::kOffUserId>()) + "/" +
                         std::to_string(p->GetSilver()) + "/" + std::to_string(p->GetScore());
        }
        char sz[96];
        std::snprintf(sz, sizeof sz, "{\"i\":%d,\"code\":%u,\"len\":%u,\"hash\":%u,\"seats\":\"", nIndex,
                      static_cast<unsigned>(dwCode), static_cast<unsigned>(nLength),
                      static_cast<unsigned>(BodyHash(pBody, nLength)));
        const std::string line = sz + seats + "\"}\n";
        // One write on an appending file: a line is never torn.
        if (!PlatAppendToFile(pszPath, line.data(), line.size()))
            WriteDailyLog("e2e host: cannot write %s", pszPath);
    }

    int m_nRecorded = 0;
    bool m_bRecording = false;
    bool m_bRecordDone = false;
};

class CHostApp : public CGameClientApp {
public:
    CHostApp() : CGameClientApp("pavu", 21670, 2, 1) { m_Notify.SetApp(this); }

    BOOL InitInstance() override {
        m_bSilent = GetPrivateProfileInt("GAMESET", "KeepSilence", 0, GetAppIniPath()) != 0 ? TRUE : FALSE;
        if (!CGameClientApp::InitInstance()) return FALSE;
        return CreateMainWindow();
    }
    Scene* CreateGameFrame() override { return new CHostFrame(); }
    int GetSeatCount() override { return 4; }
    CServerNotifyHandler* GetNotifyHandler() override { return &m_Notify; }
    CServerConnection* GetServerLink() override { return &m_Link; }
    BOOL IsSilent() override { return m_bSilent; }
    BOOL HandleChatCommand(const char*) override { return FALSE; }

protected:
    CGameFrameWnd* NewFrameWindow() override {
        const char* pszReport = std::getenv("MJ_E2E_REPORT");
        return new CHostWnd(pszReport != nullptr ? pszReport : "");
    }

private:
    CServerConnection m_Link{nullptr, 0, 0, 0};
    CHostNotify m_Notify;
    BOOL m_bSilent = FALSE;
};

}  // namespace

int main(int argc, char** argv) {
    g_dwStartTick = GetTickCount();
    CHostApp app;
    return PlatRunApp(argc, argv);
}
