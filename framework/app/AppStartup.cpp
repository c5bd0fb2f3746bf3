// CGameFrameApp's life from the hall's command line to the last exit notice:
// settings, the start-from-hall check, the communication thread, the
// connection and version check, the main window, entering the room,
// leaving and starting again.
#include <cstdlib>
#include <cstring>

#include "framework/app/GameCommThread.h"
#include "framework/app/GameFrame.h"
#include "framework/app/GameFrameApp.h"
#include "framework/app/GameFrameWnd.h"
#include "framework/app/HallExchange.h"
#include "framework/app/PlatformUtil.h"
#include "framework/app/ReplayStart.h"
#include "framework/app/WebView.h"
#include "net/LinkSettings.h"
#include "net/ServerConnection.h"
#include "net/YskSocket.h"
#include "platform/base/Clock.h"
#include "platform/base/MessageBox.h"
#include "platform/base/Paths.h"
#include "platform/base/Spawn.h"
#include "platform/win/Cursor.h"
#include "platform/win/Gdi.h"
#include "platform/win/HallChannel.h"
#include "platform/win/Window.h"
#include "util/YskUtil.h"

namespace {

// CheckStartedFromHall converts fields 0 to 8 without looking at the count again, so a line with
// fewer than nine must be refused first: the slots of apField it leaves unfilled are null, and
// atoi cannot take null.
constexpr int kMinStartFields = 9;
constexpr int kMaxStartFields = 30;
constexpr int kHostBytes = 31;
constexpr int kGameNameBytes = 127;
constexpr DWORD kConnectFailPauseMs = 2000;
constexpr DWORD kVersionFailPauseMs = 3000;
constexpr DWORD kEnterFailPauseMs = 2000;
constexpr DWORD kLogOptions = 0xA001D;
constexpr DWORD kMainWindowStyle = 0x23080000;

// At most nMax bytes, never ending inside a double-byte character.
CString CutText(const char* pszText, int nMax) {
    int keep = 0;
    for (int i = 0; pszText[i] != '\0';) {
        // A lead byte and its follower are one step of two bytes; a lead byte right before the
        // terminator counts as one, so the loop cannot step over the end. With nMax 31 and purely
        // double-byte text, fifteen characters fill 30 bytes, the sixteenth would need byte 32,
        // and 30 bytes come back.
        int len = static_cast<unsigned char>(pszText[i]) >= 0x81 && pszText[i + 1] != '\0' ? 2 : 1;
        if (i + len > nMax) break;
        i += len;
        keep = i;
    }
    return CString(pszText, keep);
}

}  // namespace

// What the hall exchange needs of the application.
class CGameFrameApp::CAppHallHost : public IHallHost {
public:
    explicit CAppHallHost(CGameFrameApp* pApp) : m_pApp(pApp) {}
    HWND GetMainWnd() override {
        return m_pApp->m_pMainWnd != nullptr ? m_pApp->m_pMainWnd->GetSafeHwnd() : nullptr;
    }
    BOOL IsOffline() override { return m_pApp->m_bOffline; }
    BOOL IsMatch() override { return m_pApp->IsMatch(); }
    BOOL IsRelaunchSet() override { return m_pApp->m_bRelaunchOnExit; }
    BOOL IsLostWhilePlaying() override { return m_pApp->m_bLostWhilePlaying; }
    BOOL IsRoundRunning() override { return m_pApp->IsRoundRunning(); }
    // ConnectGameServer stores these two numbers when CheckVersion fails, before it sends the exit
    // notice, so they are in place if the exchange asks during that notice.
    void GetNewerVersion(DWORD* pdwMajor, DWORD* pdwMinor) override {
        *pdwMajor = static_cast<DWORD>(m_pApp->m_nServerNewMajor);
        *pdwMinor = static_cast<DWORD>(m_pApp->m_nServerNewMinor);
    }
    void SetCommTarget(HWND hWnd) override {
        if (m_pApp->m_pCommThread != nullptr) m_pApp->m_pCommThread->SetTarget(hWnd);
    }
    HWND GetSignReceiver() override {
        return m_pApp->m_pCommThread != nullptr ? m_pApp->m_pCommThread->GetWaitWindow() : nullptr;
    }
    void SetWaitCursor(BOOL bOn) override {
        if (bOn)
            m_pApp->BeginWaitCursor();
        else
            m_pApp->EndWaitCursor();
    }
    // Without a link nothing is reported. The error text is dropped, as leaving goes on whether or
    // not the server took the report.
    void ReportHallLeave(DWORD dwUserId, int nSeat) override {
        CServerConnection* pLink = m_pApp->GetServerLink();
        CString err;
        if (pLink != nullptr) pLink->ReportHallLeave(err, dwUserId, static_cast<DWORD>(nSeat));
    }
    // The frame window's and the scene's parts arrive with their own work.
    BOOL IsPlayerLeftHandled() override {
        return m_pApp->m_pMainWnd != nullptr && m_pApp->m_pMainWnd->IsInGame();
    }
    void OnPlayerLeft(const HallPlayerLeft& left) override {
        if (m_pApp->m_pMainWnd != nullptr) m_pApp->m_pMainWnd->OnHallPlayerLeft(left);
    }
    // The exchange's copy is taken over by the application first (OnHallRecord),
    // which then tells the frame about its own copy.
    void ForwardRoomUser(const PlayerRecord& record) override { m_dwNewRoomUser = record.GetUserId(); }
    void ShowPlayerDetail(const BYTE*, size_t) override {}
    BOOL IsDetailShownFor(DWORD) override { return FALSE; }
    void PlaceDetailNearPoint(DWORD, int, int) override {}
    // Only a page the web filter would show carries the player's sign.
    BOOL MaySignUrl(const char* pszUrl) override { return MJ_IsAdvertHostAllowed(pszUrl); }

    // CHallExchange is built with pointers to m_state and m_fields, so this host has to outlive
    // it. GetHallExchange writes m_fields; StartFromHall and OnHallRecord copy out of m_state.
    CHallState m_state;
    HallStartFields m_fields;
    // Carries the user id from ForwardRoomUser to OnHallRecord, which tells the frame once the
    // application's own array is up to date; 0 means no new user.
    DWORD m_dwNewRoomUser = 0;

private:
    CGameFrameApp* m_pApp;
};

int CGameFrameApp::SendHallCommand(const char* pszText, int nCode) {
    return GetHallExchange()->SendHallCommand(pszText, nCode);
}

// The exchange and its host are made on first use and kept until DeleteHallExchange. Each call,
// not just the first, copies the current game, room, table and seat values into the host's fields,
// so fetch the exchange through here every time: a kept pointer would work with old values.
CHallExchange* CGameFrameApp::GetHallExchange() {
    if (m_pHall == nullptr) {
        m_pHallHost = new CAppHallHost(this);
        m_pHall = new CHallExchange(m_pHallHost, &m_pHallHost->m_state, &m_pHallHost->m_fields);
    }
    HallStartFields& f = m_pHallHost->m_fields;
    f.nGameId = m_nGameId;
    f.nRoom = m_nHallRoomNo;
    f.dwHallWnd = m_dwHallWnd;
    f.dwUserId = m_dwMyUserId;
    f.nTable = m_nTableNo;
    f.nSeat = m_nMySeat;
    f.nLookOn = m_bLookOn;
    return m_pHall;
}

// If the exchange refuses the record, the application's own data stays as it was; otherwise the
// room, table, seats, users and texts are copied out of the host's state.
BOOL CGameFrameApp::StartFromHall(HWND hSender, const COPYDATASTRUCT* pCds) {
    if (!GetHallExchange()->StartFromHall(hSender, pCds)) return FALSE;
    const CHallState& st = m_pHallHost->m_state;
    m_Room = st.room;
    m_Table = st.table;
    // The smaller of the two sizes ends the loop, so neither array is overrun when the
    // application's count and the hall's differ.
    for (int i = 0; i < kSeatRecords && i < HALL_SEATS; ++i) m_aSeat[i] = st.seats[i];
    for (int i = 0; i < kRoomUserRecords && i < HALL_ROOM_USERS; ++i) m_aRoomUser[i] = st.users[i];
    m_HallTexts = st.texts;
    m_MatchText = st.matchText;
    // In a match the seat is taken back from the exchange's fields. Without this copy the next
    // GetHallExchange would write the old m_nMySeat over it.
    if (IsMatch()) m_nMySeat = m_pHallHost->m_fields.nSeat;
    return TRUE;
}

// FALSE means OnCopyData did not take the record. A room-user record is the one kind that changes
// application data here: the table and the users are copied again, while the room, seats and texts
// stay.
BOOL CGameFrameApp::OnHallRecord(HWND hSender, const COPYDATASTRUCT* pCds) {
    if (!GetHallExchange()->OnCopyData(hSender, pCds)) return FALSE;
    if (pCds->dwData == HC_ROOM_USER) {
        const CHallState& st = m_pHallHost->m_state;
        m_Table = st.table;
        for (int i = 0; i < kRoomUserRecords && i < HALL_ROOM_USERS; ++i) m_aRoomUser[i] = st.users[i];
        // The frame hears of the new room user with the application's record of it.
        const DWORD dwNew = m_pHallHost->m_dwNewRoomUser;
        // Cleared before the search, so a later record that brings no new user does not announce
        // the same one again.
        m_pHallHost->m_dwNewRoomUser = 0;
        CGameFrame* pFrame = GetGameFrame();
        // The notice carries a pointer into m_aRoomUser rather than a copy, hence the search by id
        // in the application's own array. An id that is not found there leads to no notice.
        for (int i = 0; dwNew != 0 && pFrame != nullptr && i < kRoomUserRecords; ++i) {
            if (m_aRoomUser[i].GetUserId() != dwNew) continue;
            pFrame->Lock();
            pFrame->ForwardNotice15(reinterpret_cast<uintptr_t>(&m_aRoomUser[i]));
            pFrame->Unlock();
            break;
        }
    }
    return TRUE;
}

// The exchange goes first, since it was given pointers into the host. Both members return to null,
// so a second call does nothing and a later GetHallExchange builds a fresh pair.
void CGameFrameApp::DeleteHallExchange() {
    delete m_pHall;
    m_pHall = nullptr;
    delete m_pHallHost;
    m_pHallHost = nullptr;
}

// ---------------------------------------------------------------- start

BOOL CGameFrameApp::InitInstance() {
    // The order matters: the log is opened before CheckStartedFromHall hands its writer to the
    // hall channel, and the communication thread runs before ConnectGameServer, which passes that
    // thread's id to the server link.
    InitLog("Game", kLogOptions);
    if (!CheckStartedFromHall()) return FALSE;
    RegisterSocketWindowClass();
    if (!AfxSocketInit()) {
        AfxMessageBox("Windows通信端口初始化失败。", MB_ICONHAND);
        return FALSE;
    }
    if (!StartCommThread()) {
        AfxMessageBox("通讯线程创建失败。", MB_ICONHAND);
        return FALSE;
    }
    return ConnectGameServer();
}

// TRUE lets the start go on: for a replay or in offline mode without reading hall fields,
// otherwise once the line has filled the members.
BOOL CGameFrameApp::CheckStartedFromHall() {
    CString replay;
    if (MJ_TakeReplayOption(GetCommandLine(), &replay)) {
        // A replay plays offline: no hall, no server.
        SetReplayMode(TRUE);
        MJ_SetStartReplay(replay);
        return TRUE;
    }
    if (m_bOffline) return TRUE;
    std::string line = GetCommandLine();
    // An opening quote is removed together with the last character, which undoes the pair
    // BuildRelaunchLine puts round its line. A lone quote leaves an empty line, and that fails the
    // field count below.
    if (!line.empty() && line[0] == '"')
        line = line.size() >= 2 ? line.substr(1, line.size() - 2) : std::string();
    std::vector<char> buf(line.begin(), line.end());
    buf.push_back('\0');
    char* apField[kMaxStartFields] = {};
    int n = SplitFields(buf.data(), apField, kMaxStartFields, nullptr);
    if (n < kMinStartFields) {
        // The answer decides just whether StartHall runs; this process gives up its own start
        // either way.
        int answer = AfxMessageBox("该程序必须从游戏大厅中启动,是否启动游戏大厅？\r\n\r\n(dazoz2.0)",
                                   MB_YESNO | MB_ICONINFORMATION);
        if (answer == IDYES) StartHall();
        return FALSE;
    }
    // The positions are a fixed order shared with BuildRelaunchLine, so a change here must be made
    // there too. Text without leading digits becomes 0 in atoi instead of being reported.
    m_nGameId = atoi(apField[0]);
    m_strServerHost = CutText(apField[1], kHostBytes);
    m_nHallRoomNo = atoi(apField[2]);
    m_dwHallWnd = static_cast<DWORD>(atoi(apField[3]));
    m_nRelaunchKeep = atoi(apField[4]);
    m_dwMyUserId = static_cast<DWORD>(atoi(apField[5]));
    m_nTableNo = atoi(apField[6]);
    m_nMySeat = atoi(apField[7]);
    m_bLookOn = atoi(apField[8]);
    m_bRelaunchStart = n > 9 ? atoi(apField[9]) : 0;
    if (n > 10) m_strGameName = CutText(apField[10], kGameNameBytes);
    if (n > 11) m_nServerPort = atoi(apField[11]);
    // Port 0, which is also what atoi makes of plain text, is replaced by the default. A negative
    // number or one like 70000 passes through here and is turned down in ConnectGameServer.
    if (m_nServerPort == 0) m_nServerPort = m_nDefaultPort;
    // The three room words are set only as far as the line reaches. They serve until StartFromHall
    // replaces the whole of m_Room with the hall's record.
    if (n > 12) m_Room.SetWord<RoomInfo::kOffOptions>(static_cast<DWORD>(atoi(apField[12])));
    if (n > 13) m_Room.SetWord<RoomInfo::kOffTypeFlags>(static_cast<DWORD>(atoi(apField[13])));
    if (n > 14) m_Room.SetWord<RoomInfo::kOffFlags3>(static_cast<DWORD>(atoi(apField[14])));
    // The hall's window is the channel it handed down under that number.
    // Its log lines (refused descriptors, dropped records, the hang-up) go to
    // the program's log.
    if (PlatGetHallWindow() == nullptr && m_dwHallWnd > 2) {
        PlatSetHallLog(WriteLogLine);
        PlatOpenHallChannel(static_cast<int>(m_dwHallWnd));
    }
    // The hall's records decipher with the key of the link settings; without it
    // every record is refused.
    if (m_dwHallWnd > 2) MJ_LoadHallKey(CLinkSettings::DefaultPath());
    return TRUE;
}

// A second call finds the thread and returns TRUE. The skin path and the answer procedure are set
// before Start, as the new thread may need them at once; the thread is made known to the rest of
// the program only after Start has succeeded, so a failure needs no more than the delete.
BOOL CGameFrameApp::StartCommThread() {
    if (m_pCommThread != nullptr) return TRUE;
    auto* pThread = new CGameCommThread();
    pThread->SetSkinIniPath(GetSkinIniPath());
    // The procedure captures this, so the thread must be stopped while the application object
    // still exists; ExitInstance sees to that through StopCommThread.
    pThread->SetSignAnswerProc([this](HWND hSender, const COPYDATASTRUCT* pCds) {
        return GetHallExchange()->OnSignAnswer(hSender, pCds);
    });
    // The exchange exists before the thread can take an answer.
    GetHallExchange();
    if (!pThread->Start()) {
        delete pThread;
        return FALSE;
    }
    m_pCommThread = pThread;
    MJ_SetCommThread(pThread);
    PlatSetWaitBoxSource(pThread->GetDialog(), GetCurrentThreadId());
    // Records with code 14 are the sign answers: CCommDlg::OnMessage passes a WM_COPYDATA with
    // that code on to its answer procedure.
    PlatSetHallRoute(14, pThread->GetWaitWindow());
    return TRUE;
}

// Takes back what StartCommThread registered before the thread object is deleted. A route or
// shared pointer left in place would lead to a window or object that is gone. Without a thread the
// call does nothing.
void CGameFrameApp::StopCommThread() {
    if (m_pCommThread == nullptr) return;
    // The box is drawn from the thread's state: taken away first.
    PlatSetWaitBoxSource(nullptr, 0);
    PlatPresentWaitBox();
    PlatSetHallRoute(14, nullptr);
    MJ_SetCommThread(nullptr);
    m_pCommThread->Stop(COMM_THREAD_STOP_MS);
    delete m_pCommThread;
    m_pCommThread = nullptr;
}

BOOL CGameFrameApp::ConnectGameServer() {
    if (m_bOffline) return TRUE;
    PostWaitText("正在连接游戏服务器......", TRUE);
    CServerConnection* pLink = GetServerLink();
    // Stays FALSE when there is no link, which keeps the failure branch below from asking a null
    // pLink for the proxy's name.
    BOOL bProxyFailed = FALSE;
    BOOL bConnected = FALSE;
    if (pLink != nullptr) {
        pLink->SetApp(this);
        pLink->LoadProxySettings(GetHallIniPath());
        pLink->SelectDefaultKey();
        pLink->SetNotifyThread(m_pCommThread != nullptr ? m_pCommThread->GetThreadId() : 0);
        // A port the command line cannot mean is no connection.
        if (m_nServerPort > 0 && m_nServerPort <= 0xFFFF)
            bConnected =
                pLink->ConnectServer("", m_strServerHost, static_cast<WORD>(m_nServerPort), &bProxyFailed);
    }
    if (!bConnected) {
        CString text;
        if (bProxyFailed)
            text.Format("无法连接代理服务器【%s】，请检查设置是否正确。", pLink->GetProxyHost().GetString());
        else
            text = "无法连接游戏服务器，请稍后再试。";
        WriteLog("start: no connection to the game server (%s)", bProxyFailed ? "proxy" : "server");
        // InitInstance comes here before there is a main window, so the wait text has to explain
        // the failure. The pause keeps it up for two seconds before the hall gets its notice, with
        // null in place of a window.
        PostWaitText(text, TRUE);
        PauseUiThread(kConnectFailPauseMs);
        NotifyHallExit(nullptr);
        return FALSE;
    }
    CString err;
    int nMajor = 0;
    int nMinor = 0;
    if (!pLink->CheckVersion(err, &nMajor, &nMinor)) {
        m_nServerNewMajor = nMajor;
        m_nServerNewMinor = nMinor;
        WriteLog("start: version check failed (server %d.%d)", nMajor, nMinor);
        PostWaitText(err, TRUE);
        PauseUiThread(kVersionFailPauseMs);
        NotifyHallExit(nullptr);
        return FALSE;
    }
    PostWaitText(nullptr, FALSE);
    return TRUE;
}

// ---------------------------------------------------------------- main window

CGameFrameWnd* CGameFrameApp::NewFrameWindow() {
    return new CGameFrameWnd();
}

// On a 1920 by 1080 screen with a 30-pixel caption the window rectangle is 1920 by 1020.
// m_pMainWnd is set only after Create has succeeded; a window that could not be created is deleted
// here.
BOOL CGameFrameApp::CreateMainWindow() {
    // The registry key has no meaning here.
    RECT rc{0, 0, GetSystemMetrics(SM_CXSCREEN),
            GetSystemMetrics(SM_CYSCREEN) - 2 * GetSystemMetrics(SM_CYCAPTION)};
    CGameFrameWnd* pWnd = NewFrameWindow();
    if (pWnd == nullptr) return FALSE;
    if (!pWnd->Create(GetGameName(), kMainWindowStyle, 0, rc, nullptr)) {
        delete pWnd;
        return FALSE;
    }
    m_pMainWnd = pWnd;
    HWND hWnd = pWnd->GetSafeHwnd();
    SetMainWindowHandle(hWnd);
    // The hall's records for the game go to this window; without a route the
    // channel drops them, so it is set before the hall hears the window is ready.
    for (DWORD dwCode : {HC_START_DATA, HC_ROOM_USER, HC_PLAYER_LEFT, HC_SHOW_PLAYER, HC_IGNORED})
        PlatSetHallRoute(dwCode, hWnd);
    // The engine and its frame are in place before the replay opens and before UpdateWindow brings
    // on the first painting.
    pWnd->InitEngine(CreateGameFrame(), nullptr);
    MJ_OpenStartReplay(this);
    ShowWindow(hWnd, SW_SHOW);
    SetForegroundWindow(hWnd);
    UpdateWindow(hWnd);
    HICON hIcon = LoadIcon(reinterpret_cast<HINSTANCE>(1), MAKEINTRESOURCE(128));
    if (hIcon != nullptr) SendMessage(hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(hIcon));
    // On top and back again: raised once, not kept above other programs.
    SetWindowPos(hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetWindowPos(hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    NotifyHallWindowReady(hWnd);
    return TRUE;
}

void CGameFrameApp::NotifyHallWindowReady(HWND hWnd) {
    GetHallExchange()->NotifyHallWindowReady(hWnd);
}

BOOL CGameFrameApp::NotifyHallExit(HWND hWnd) {
    return GetHallExchange()->NotifyHallExit(hWnd);
}

// ---------------------------------------------------------------- the room

BOOL CGameFrameApp::EnterMatch() {
    if (m_bOffline) return TRUE;
    CServerConnection* pLink = GetServerLink();
    CString err;
    // Without a link err stays empty and the wait text is blank. A failure is shown for two
    // seconds and then closes the main window; unlike ConnectGameServer, this path sends no exit
    // notice itself.
    if (pLink == nullptr || !pLink->EnterMatch(err)) {
        PostWaitText(err, TRUE);
        PauseUiThread(kEnterFailPauseMs);
        CloseMainWindow();
        return FALSE;
    }
    PostWaitText(nullptr, FALSE);
    return TRUE;
}

BOOL CGameFrameApp::EnterGame() {
    if (m_bOffline) return TRUE;
    CServerConnection* pLink = GetServerLink();
    CString err;
    if (pLink == nullptr || !pLink->EnterGame(err)) {
        PostWaitText(err, TRUE);
        PauseUiThread(kEnterFailPauseMs);
        CloseMainWindow();
        return FALSE;
    }
    PostWaitText(nullptr, FALSE);
    // Reached only after the server has let the player in; EnterMatch does not start this timer.
    if (m_pMainWnd != nullptr) m_pMainWnd->StartPulseTimer();
    // The player sits at the table now; the start-up measurement ends here.
    WriteLog("table entered: t=%.1f ms", MonotonicMilliseconds());
    return TRUE;
}

void CGameFrameApp::LeaveTable() {
    // The report needs the connection that DisconnectServer closes, so it goes out first. Its
    // result is not looked at: the disconnect follows in either case.
    CServerConnection* pLink = GetServerLink();
    if (pLink != nullptr) {
        CString err;
        pLink->ReportHallLeave(err, m_dwMyUserId, static_cast<DWORD>(m_nMySeat));
    }
    DisconnectServer();
}

void CGameFrameApp::DisconnectServer() {
    CServerConnection* pLink = GetServerLink();
    if (pLink != nullptr) pLink->Disconnect();
}

// ---------------------------------------------------------------- other programs

BOOL CGameFrameApp::SpawnProgram(const std::vector<std::string>& argv) {
    return PlatSpawnProcess(argv) >= 0 ? TRUE : FALSE;
}

CString CGameFrameApp::GetSelfExePath() {
    char sz[4096] = {};
    // The returned length sets the length of the string, so a failed call, which returns 0, gives
    // an empty path.
    DWORD n = GetModuleFileName(nullptr, sz, sizeof(sz) - 1);
    return CString(sz, static_cast<int>(n));
}

void CGameFrameApp::StartHall() {
    CString path = GetHallExePath();
    // The tests below take the path as configured; only the spawn gets the mapped form.
    std::string disk = MapPathToDisk(path);
    // Only a program that is there is started, and only with its own path.
    if (path.IsEmpty() || !PlatFileExists(path) || PlatDirExists(path)) {
        WriteLog("start: no hall program to start");
        return;
    }
    if (!SpawnProgram({disk})) WriteLog("start: the hall program did not start");
}

// Writes the fifteen fields in the order CheckStartedFromHall reads them, for example
// "5|host|3|7|0|1001|2|1|0|1|Name|8000|0|0|0". The fixed 0 and 1 are fields 8 and 9: not looking
// on, and started again. A '|' inside the host or game name would shift every later field, so such
// a name yields an empty line, which RelaunchGame takes as a refusal.
CString CGameFrameApp::BuildRelaunchLine() {
    for (const CString* p : {&m_strServerHost, &m_strGameName})
        if (p->Find('|') >= 0 || p->Find('"') >= 0) return CString();
    CString line;
    line.Format("\"%d|%s|%d|%lu|%d|%lu|%d|%d|0|1|%s|%d|%lu|%lu|%lu\"", m_nGameId, m_strServerHost.GetString(),
                m_nHallRoomNo, static_cast<unsigned long>(m_dwHallWnd), m_nRelaunchKeep,
                static_cast<unsigned long>(m_dwMyUserId), m_nTableNo, m_nMySeat, m_strGameName.GetString(),
                m_nServerPort, static_cast<unsigned long>(m_Room.GetOptions()),
                static_cast<unsigned long>(m_Room.GetTypeFlags()),
                static_cast<unsigned long>(m_Room.GetFlags3()));
    return line;
}

void CGameFrameApp::RelaunchGame() {
    m_bLookOn = FALSE;
    m_bRelaunchStart = TRUE;
    CString line = BuildRelaunchLine();
    if (line.IsEmpty()) {
        WriteLog("relaunch: refused, a field holds '|' or '\"'");
        return;
    }
    // The whole line is a single argument, quotes included; the new process strips them in
    // CheckStartedFromHall.
    if (!SpawnProgram({MapPathToDisk(GetSelfExePath()), std::string(line.GetString())}))
        WriteLog("relaunch: the program did not start");
}

void CGameFrameApp::StartSelfWithArgs(const char* pszArgs) {
    m_bLookOn = FALSE;
    m_bRelaunchStart = TRUE;
    std::vector<std::string> argv{MapPathToDisk(GetSelfExePath())};
    // The text is passed on as one argument and not split at spaces; null or empty text starts the
    // program with its path alone.
    if (pszArgs != nullptr && pszArgs[0] != '\0') argv.emplace_back(pszArgs);
    if (!SpawnProgram(argv)) WriteLog("start: the program did not start again");
}

// ---------------------------------------------------------------- end

int CGameFrameApp::ExitInstance() {
    try {
        // Exceptions from the log are swallowed so that the thread, the relaunch and the hall
        // channel still get their turn.
        CloseLog();
    } catch (...) {
    }
    UnregisterSocketWindowClass();
    // Stopped ahead of the channel, since StopCommThread still has a hall route to take away.
    StopCommThread();
    // The program starts again once, while the hall's channel is still open
    // for the new process to inherit.
    if (m_bRelaunchOnExit) {
        m_bRelaunchOnExit = FALSE;
        RelaunchGame();
    }
    // The channel's reader thread must end before the process does; every
    // notice to the hall has been sent by now.
    PlatCloseHallChannel();
    // Removed after the channel has closed, because its reader can write log lines until then.
    PlatSetHallLog(nullptr);
    return CPlatWinApp::ExitInstance();
}
