// CGameFrameApp: the framework's application object. It keeps what arrives
// from the hall and the server (the room, the table, the players by seat and
// in the room, the match records, the ranking, the last round result, the
// score history) and offers every framework and game class the services
// built on them: paths, lookups, web pages, chat lines and boxes, the silver
// offers and the record updates. It is the application the server link
// reports to (IServerLinkApp).
//
// Start-up, the hall exchange and the main window are other work: their
// operations are declared here with the bodies this class gives them so far.
// Every record update takes (data, length) and either applies all of it or,
// for a body too short for what it reads or a count beyond capacity, changes
// nothing and answers FALSE.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/EngineMsg.h"
#include "framework/app/MatchPlayerRecord.h"
#include "framework/app/MatchRanking.h"
#include "framework/app/MatchStatus.h"
#include "framework/app/MatchTableHeader.h"
#include "framework/app/MatchTextBlock.h"
#include "framework/app/PlayerEntry.h"
#include "framework/app/PlayerRecord.h"
#include "framework/app/RoomInfo.h"
#include "framework/app/RoundResult.h"
#include "framework/app/TableInfo.h"
#include "framework/app/WebSettings.h"
#include "net/ServerLinkApp.h"
#include "platform/win/AppRunner.h"
#include "rules/TableRecords.h"

class CGameFrame;
class CGameFrameWnd;
class CGameCommThread;
class CHallExchange;
class CMainGame;
class CServerConnection;
class CServerNotifyHandler;
class IGameQuitWords;
class Scene;

constexpr int kSeatRecords = 8;
constexpr int kRoomUserRecords = 64;
constexpr int kMatchPlayers = 8;

// The seven skin colours of [CommColors].
enum SkinColor {
    SKIN_ADV_HEADER,
    SKIN_ADV_TEXT,
    SKIN_ADV_BK,
    SKIN_ADV_GRID,
    SKIN_PLAYER_VIEW_HEADER,
    SKIN_PLAYER_VIEW_TEXT,
    SKIN_TITLE_TEXT,
    SKIN_COLOR_COUNT
};

// The heap record OpenUrlInThread hands its thread; FM_JOB_DONE brings it
// back to the window, which frees it.
struct OpenUrlJob {
    HWND hWnd = nullptr;
    char szUrl[1024] = {};
};

class CGameFrameApp : public CPlatWinApp, public IServerLinkApp {
public:
    CGameFrameApp(const char* pszGameCode, int nDefaultPort, int nVersionMajor, int nVersionMinor);
    ~CGameFrameApp() override;
    CGameFrameApp(const CGameFrameApp&) = delete;
    CGameFrameApp& operator=(const CGameFrameApp&) = delete;

    // Log, the hall check, sockets, the communication thread, the server.
    BOOL InitInstance() override;
    int ExitInstance() override;

    // ---- the virtual operations, in the class's order
    virtual BOOL IsRoundRunning() { return m_bRoundRunning; }
    virtual BOOL IsMatch() { return m_bMatch; }
    virtual void SetRoundRunning() { m_bRoundRunning = TRUE; }
    virtual void ClearRoundRunning() { m_bRoundRunning = FALSE; }
    virtual BOOL EnterRoom() { return IsMatch() ? EnterMatch() : EnterGame(); }
    virtual BOOL EnterMatch();
    virtual BOOL EnterGame();
    virtual BOOL CreateMainWindow();
    virtual Scene* CreateGameFrame() { return nullptr; }
    virtual int GetSeatCount() = 0;
    virtual CServerNotifyHandler* GetNotifyHandler() { return nullptr; }
    virtual CServerConnection* GetServerLink() { return nullptr; }
    DWORD GetLoginExtra() override { return 0; }
    BYTE* GetGameBlock(DWORD* pnSize) override;
    BYTE* GetTableBlock(DWORD* pnSize) override;
    // The game data's quit words; the application's own without a game data object.
    virtual IGameQuitWords* GetGameData();
    virtual int PlayResourceSound(int /*nId*/, DWORD /*dwFlags*/) { return 0; }
    virtual BOOL IsSilent() { return FALSE; }
    virtual CGameFrame* GetGameFrame();
    virtual CMainGame* GetMainGame();
    virtual Scene* GetSubSystem();
    virtual BOOL HandleChatCommand(const char* /*pszText*/) { return FALSE; }
    virtual void SortMatchRanking();
    virtual void Reserved1() {}
    void OnEnterReply200() override;
    void OnEnterReply210() override;
    void OnEnterReply220() override;
    void OnMatchEntered(const BYTE* pReply, DWORD nLength) override;
    void OnMatchNotSignedUp(const BYTE* pReply, DWORD nLength) override;
    void OnMatchWashedOut(const BYTE* pReply, DWORD nLength) override;
    void OnMatchEnded(const BYTE* pReply, DWORD nLength) override;
    void OnMatchLate(const BYTE* pReply, DWORD nLength) override;
    void OnMatchStarted(const BYTE* pReply, DWORD nLength) override;
    void OnMatchSystemCancelled(const BYTE* pReply, DWORD nLength) override;
    void OnMatchSelfCancelled(const BYTE* pReply, DWORD nLength) override;
    void OnMatchWaitSignUpCheck(const BYTE* pReply, DWORD nLength) override;
    void OnMatchSystemRejected(const BYTE* pReply, DWORD nLength) override;
    void ShowFinalText(const CString& text) override;
    void OnSilverBelowMinimum(const BYTE* pReply, DWORD nLength, const DWORD adwH4[4]) override;
    void OnSilverAboveMaximum(const BYTE* pReply, DWORD nLength, const DWORD adwH4[4]) override;
    virtual void OnWelfareConfigResult(BOOL bSuccess, const char* pszText, int nValue, const BYTE* pRecord);
    virtual void OnSilverGrantResult(BOOL bSuccess, const char* pszText, int a, int b, int c, int nAmount);
    virtual void SetReplayMode(BOOL bOn);
    virtual BOOL IsReplayRoom();
    virtual int GetReplayTableWord();
    virtual BOOL IsReplayMode() { return m_bReplay; }
    virtual BOOL HasRoomFlag40000();
    virtual void RelaunchGame();
    virtual void StartHall();
    virtual void LeaveTable();
    virtual void StartSelfWithArgs(const char* pszArgs);
    // A command to the hall (code 11 with the text; the hall opens a page for
    // code 1); 1 when it went out.
    virtual int SendHallCommand(const char* pszText, int nCode);
    virtual void PlayerRecordToEntry(const PlayerRecord& record, PlayerEntry* pEntry);
    virtual void EntryToPlayerRecord(const PlayerEntry& entry, PlayerRecord* pRecord);
    virtual BOOL ApplySeatList(const BYTE* pBody, DWORD nLength);
    void ApplyOtherSeats(const BYTE* pBody, DWORD nLength) override { ApplyOtherSeatList(pBody, nLength); }
    // The same with its answer: FALSE, and nothing changed, for a refused body.
    BOOL ApplyOtherSeatList(const BYTE* pBody, DWORD nLength);
    virtual BOOL ApplyTableEntered(const BYTE* pBody, DWORD nLength);
    virtual CString GetPortraitDir();
    virtual CString GetCharacterDir(int nCharacterId);
    // The address, with "uid=..&sign=.." joined when the sign flag is set and
    // the address may be signed (https, an allowed host); else unchanged.
    virtual CString BuildSignedUrl(const char* pszUrl, BOOL bSign);
    virtual void ClearScoreHistory();
    virtual void AddScoreHistory(const int* pnDeltas);
    virtual void RefreshAdvertBar();
    virtual void RefreshUserList();
    virtual void RefreshUserListAll();
    virtual BOOL CanRequestForceQuit();
    BOOL CanMoveSilver() override;
    virtual BOOL CopyMatchTable(const BYTE* pBody, DWORD nLength);
    virtual BOOL ApplyRoundResult(const BYTE* pBlock, DWORD nLength);
    virtual BOOL ApplyRoomUpdate(const BYTE* pBody, DWORD nLength);
    virtual BOOL CopyPlayerFields(PlayerRecord* pRecord, const BYTE* pBlock, DWORD nLength);
    virtual BOOL ApplyEscapeResult(const BYTE* pBody, DWORD nLength);
    virtual BOOL SetSeatSilver(const BYTE* pBody, DWORD nLength);
    virtual BOOL SetSeatScore(const BYTE* pBody, DWORD nLength);
    virtual BOOL ApplySilverOrScore(const BYTE* pBody, DWORD nLength);
    virtual BOOL ApplySilverOrScoreEx(const BYTE* pBody, DWORD nLength);
    virtual BOOL SetSeatNames(const BYTE* pBody, DWORD nLength);
    virtual BOOL SetUserWord19(DWORD dwUserId, int nSeat, int nValue);
    virtual BOOL SetUserFlagBit0(DWORD dwUserId, int nSeat, BOOL bOn);
    // The match record into the seat record (own seat and table follow when it
    // is the own user); record bytes 148-171 cleared.
    virtual void ConvertMatchPlayer(PlayerRecord* pRecord, const MatchPlayerRecord& match, int nSeat,
                                    int nTableNo);
    virtual BOOL MoveToHigherRoom() { return FALSE; }
    virtual BOOL MoveToLowerRoom() { return FALSE; }
    virtual void AfterSilverOrScoreEx() {}

    // ---- the server link's questions (IServerLinkApp)
    void BeginWaitCursor() override { ++m_nWaitCursor; }
    void EndWaitCursor() override {
        if (m_nWaitCursor > 0) --m_nWaitCursor;
    }
    int GetVersionMajor() override { return m_nVersionMajor; }
    int GetVersionMinor() override { return m_nVersionMinor; }
    DWORD GetMyUserId() override { return m_dwMyUserId; }
    DWORD GetRoomId() override { return m_Room.GetRoomId(); }
    int GetTableNo() override { return m_nTableNo; }
    int GetMySeat() override { return m_nMySeat; }
    DWORD GetGameId() override { return static_cast<DWORD>(m_nGameId); }
    CString GetGameName() override { return m_strGameName; }
    BOOL IsLookOn() override { return m_bLookOn; }
    CString GetHallUniqueID() override;
    DWORD GetRoomField74() override { return m_Room.Word<RoomInfo::kOffField74>(); }
    DWORD GetRoomField76() override { return m_Room.Word<RoomInfo::kOffField76>(); }
    DWORD GetMatchHeaderWord1() override { return m_dwMatchHeaderWord1; }
    BOOL HasRoomType2() override { return HasTypeFlag(0x2); }
    BOOL HasRoomType40() override { return HasTypeFlag(0x40); }
    BOOL HasRoomType80() override { return HasTypeFlag(0x80); }
    BOOL IsRandomSeatRoom() override { return HasTypeFlag(0x8); }
    BOOL FindUserRecord(DWORD dwUserId, DWORD* pdwWord0, DWORD* pdwWord1) override;
    int GetUserSeat(DWORD dwUserId) override;
    CString GetUserName(DWORD dwUserId) override;
    DWORD GetSeatSilver(int nSeat) override;
    BOOL PlayerRecordToEntry(DWORD dwUserId, BYTE* pEntry) override;
    void GetLastNotify(DWORD adwRecord[4]) override;
    void SetPlaying(BOOL bPlaying) override { m_bPlaying = bPlaying; }
    void SetRoomOptions(DWORD dwOptions) override { m_Room.SetWord<RoomInfo::kOffOptions>(dwOptions); }
    void StopIdleKickTimer() override;
    void AddChatSystemText(const char* pszText) override;

    // ---- start-up and shut-down
    // FALSE: the program must end (the start-from-hall question was asked).
    BOOL CheckStartedFromHall();
    BOOL ConnectGameServer();
    BOOL StartCommThread();
    void StopCommThread();
    void DisconnectServer();
    // The hall is told the window exists (and the communication thread where
    // pushed messages go); the exit notice. Nothing offline or without a hall.
    void NotifyHallWindowReady(HWND hWnd);
    BOOL NotifyHallExit(HWND hWnd);
    // The relaunch line: the 15 fields joined by '|' in double quotes, with
    // look-on 0 and relaunch 1; empty when a text field holds '|' or '"'.
    CString BuildRelaunchLine();
    CHallExchange* GetHallExchange();
    void DeleteHallExchange();
    // The hall's start data (code 1): deciphered and checked by the exchange,
    // then the room, the table, the seats, the room users and the texts taken
    // over. FALSE, and nothing taken, when it is refused.
    BOOL StartFromHall(HWND hSender, const COPYDATASTRUCT* pCds);
    // The hall's later records (codes 4, 6, 7, 13); a new room user is taken over.
    BOOL OnHallRecord(HWND hSender, const COPYDATASTRUCT* pCds);
    void SetLostWhilePlaying(BOOL bOn) { m_bLostWhilePlaying = bOn; }
    BOOL IsLostWhilePlaying() const { return m_bLostWhilePlaying; }
    // The own seat left the running table (the others let the player quit):
    // nothing may be asked for it any more, until the player sits again.
    void SetSeatGivenUp(BOOL bOn) { m_bSeatGivenUp = bOn; }
    BOOL HasGivenUpSeat() const { return m_bSeatGivenUp; }
    int GetHallRoomNo() const { return m_nHallRoomNo; }
    int GetRelaunchKeep() const { return m_nRelaunchKeep; }
    void GetServerNewVersion(int* pnMajor, int* pnMinor) const {
        *pnMajor = m_nServerNewMajor;
        *pnMinor = m_nServerNewMinor;
    }
    CGameFrameWnd* GetMainFrameWnd() const { return m_pMainWnd; }

    // ---- files and folders (the folders end with '\')
    CString GetExeDir();
    CString GetAppIniPath();
    CString GetSkinIniPath();
    CString GetHallIniPath();
    CString GetTempDir();
    CString GetUserDataFile();

    // ---- plain accessors
    CString GetGameCode() const { return m_strGameCode; }
    BOOL IsSmallScreen() const { return m_bSmallScreen; }
    CString GetServerHost() const { return m_strServerHost; }
    int GetServerPort() const { return m_nServerPort; }
    DWORD GetHallWnd() const { return m_dwHallWnd; }
    BOOL IsRelaunchStart() const { return m_bRelaunchStart; }
    BOOL IsOffline() const { return m_bOffline; }
    void SetOffline(BOOL bOn) { m_bOffline = bOn; }
    void SetRelaunchOnExit(BOOL bOn) { m_bRelaunchOnExit = bOn; }
    BOOL IsRelaunchOnExit() const { return m_bRelaunchOnExit; }
    BOOL IsPlaying() const { return m_bPlaying; }
    CString GetRoomGroupName() const { return m_Room.GetGroupName(); }
    CString GetRoomName() const { return m_Room.GetRoomName(); }
    DWORD GetRoomTypeFlags() const { return m_Room.GetTypeFlags(); }
    DWORD GetRoomOptions() const { return m_Room.GetOptions(); }
    DWORD GetRoomWord3() const { return m_Room.Word<RoomInfo::kOffWord3>(); }
    DWORD GetRoomFlags3() const { return m_Room.GetFlags3(); }
    CString GetNotifyHost() const { return m_Room.GetNotifyHost(); }
    BOOL IsSilverRoom() const { return (m_Room.GetOptions() & RoomInfo::kOptSilverRoom) != 0; }
    BOOL IsRandomSeat() const { return (m_Room.GetTypeFlags() & 0x8) != 0; }
    int GetPlayerCount() const { return m_Table.GetPlayerCount(); }
    // The seated players the notification handler counts.
    int GetSeatedCount() const { return m_nSeatedCount; }
    void SetSeatedCount(int n) { m_nSeatedCount = n; }
    // Whether a match table was received (211150), apart from the round flag.
    BOOL HasMatchTable() const { return m_bHasMatchTable; }
    void SetHasMatchTable(BOOL bOn) { m_bHasMatchTable = bOn; }
    // Set in matches whose seat boards stay between rounds; 0 elsewhere.
    BOOL IsBoardKeeping() const { return m_bBoardKeeping; }
    void SetBoardKeeping(BOOL bOn) { m_bBoardKeeping = bOn; }
    CString GetTitleText() const { return m_MatchText.GetTitle(); }
    CString GetAwardUrlBase() const { return m_MatchText.GetAwardUrlBase(); }
    // The sign-up fee of the match start data: kind 1 silver, 2 the second currency.
    int GetMatchFeeKind() const { return m_MatchText.GetFeeKind(); }
    int GetMatchFeeAmount() const { return m_MatchText.GetFeeAmount(); }
    // The countdown writes the seconds left back into the match status (word 8).
    void SetMatchCountdownSeconds(int n) { m_MatchStatus.SetInt<MatchStatus::kOffElapsed>(n); }
    BOOL IsMatchNotStarted() const { return m_MatchStatus.GetState() < MatchStatus::kStarted; }
    BOOL IsMatchStarted() const { return m_MatchStatus.GetState() >= MatchStatus::kStarted; }
    BOOL IsMatchEnded() const { return m_MatchStatus.GetState() >= MatchStatus::kEnded; }
    void SetMatchState(int nState) { m_MatchStatus.SetState(nState); }
    COLORREF GetSkinColor(SkinColor which) const { return m_aColor[which]; }
    COLORREF GetColorAdvHeader() const { return m_aColor[SKIN_ADV_HEADER]; }
    COLORREF GetColorAdvText() const { return m_aColor[SKIN_ADV_TEXT]; }
    COLORREF GetColorAdvBk() const { return m_aColor[SKIN_ADV_BK]; }
    COLORREF GetColorAdvGrid() const { return m_aColor[SKIN_ADV_GRID]; }
    COLORREF GetColorPlayerViewHeader() const { return m_aColor[SKIN_PLAYER_VIEW_HEADER]; }
    COLORREF GetColorPlayerViewText() const { return m_aColor[SKIN_PLAYER_VIEW_TEXT]; }
    COLORREF GetColorTitleText() const { return m_aColor[SKIN_TITLE_TEXT]; }

    // ---- user and seat lookups (seats first, then the room users)
    PlayerRecord* FindUserRecord(DWORD dwUserId);
    MatchPlayerRecord* FindMatchPlayer(DWORD dwUserId);
    int GetMatchSeatValue(int nSeat);
    DWORD GetSeatUserId(int nSeat);
    BOOL IsSeatTaken(int nSeat);
    BOOL IsUserSeated(DWORD dwUserId);
    BOOL IsRoomOnlyUser(DWORD dwUserId);
    CString GetSeatName(int nSeat);
    CString GetSeatDisplayName(int nSeat);
    CString GetUserDisplayName(DWORD dwUserId);
    BOOL IsSpecialUser(DWORD dwUserId);
    BOOL IsBlueDiamondUser(DWORD dwUserId);
    int GetUserValueA4(DWORD dwUserId);
    CString GetHallText(int n);
    void SetHallText(int n, const char* pszText);

    // ---- web pages (addresses use the [WEB] scheme)
    CString GetAdvertWindowUrl();
    CString GetPayUrl();
    // Opens the page on a short thread through the validated launcher; only
    // http and https addresses go out, anything else is refused with a log
    // line. FM_JOB_DONE comes back to the main window either way.
    void OpenUrlInThread(const char* pszUrl, BOOL bSign);
    // The thread's work, also run directly by tests: open, then post the job back.
    static void RunOpenUrlJob(OpenUrlJob* pJob);
    const CWebSettings& GetWebSettings() const { return m_Web; }
    void SetWebSettings(const CWebSettings& web) { m_Web = web; }

    // ---- boxes (forwarded to the GameFrame; nothing without one)
    void ShowMessageBox(const char* pszText, const MsgRecord* pOk, const MsgRecord* pSecond, int nSeconds,
                        int nStyle, const char* pszPicture);
    void ShowConfirmBox(const char* pszText, int nSeconds, int nStyle, const char* pszPicture);
    void ShowMessageBoxEx(const char* pszText, const char* pszUrl, BOOL bSign, int nSeconds, int nStyle,
                          const char* pszPicture, const char* pszOk, const char* pszCancel);

    // ---- wait texts on the communication thread's box (nothing without it)
    static void PostWaitText(const char* pszText, BOOL bShow);
    static void PostWaitTextFor(const char* pszText, int nSeconds);

    // Calls a seated player (the server tells him) and shows the caller the
    // call line at once, as the called player sees it.
    void CallSeatedPlayer(DWORD dwUserId, int nSeat);

    // ---- the records
    const RoomInfo& GetRoomInfo() const { return m_Room; }
    const TableInfo& GetTableInfo() const { return m_Table; }
    PlayerRecord* GetSeatRecord(int nSeat);
    PlayerRecord* GetRoomUserRecord(int n);
    const MatchRanking& GetMatchRanking() const { return m_Ranking; }
    // Notification 211170: the ranking kept (at most MatchRanking::kMaxRows rows)
    // and each row's match player takes words 1-3; FALSE and nothing changed
    // for a body that does not hold its rows.
    BOOL StoreMatchRanking(const BYTE* pBody, DWORD nLength);
    // The match result's state and rank go to application fields and to row 0 of the ranking.
    void SetMatchResult(int nState, int nRank);
    const RoundResult& GetLastRoundResult() const { return m_LastRound; }
    const ScoreHistory& GetScoreHistory() const { return m_ScoreHistory; }
    int GetScoreRounds() const { return m_nScoreRounds; }
    const MatchStatus& GetMatchStatus() const { return m_MatchStatus; }
    const MatchTableHeader& GetMatchTableHeader() const { return m_MatchHeader; }

    // Replay playback draws the game from the recording player's seat.
    void SetReplayUser(DWORD dwUserId, int nSeat) {
        m_dwMyUserId = dwUserId;
        m_nMySeat = nSeat;
    }
    // The match player record of a seat (0..kMatchPlayers-1; an empty one outside).
    MatchPlayerRecord GetMatchPlayerRecord(int nSeat) const {
        return nSeat >= 0 && nSeat < kMatchPlayers ? m_aMatchPlayer[nSeat] : MatchPlayerRecord();
    }

    // The application object of the process (the last one constructed).
    static CGameFrameApp* GetApp();

protected:
    BOOL HasTypeFlag(DWORD dwBit) const { return (m_Room.GetTypeFlags() & dwBit) != 0; }
    void ShowSilverOffer(BOOL bBelow, const BYTE* pReply, DWORD nLength);
    void AddSystemLine(const char* pszText, const char* pszDefault);
    void SendToSubSystemChild(const char* pszChild, DWORD dwNotice);
    void NoticeRecordChanged();
    BOOL ApplySilverOrScoreAt(const BYTE* pBody, DWORD nLength, size_t nSeatWord);
    // The user-interface thread's pause while a final text shows, and the
    // start-up's failure pauses: the wait box stays presented meanwhile.
    virtual void PauseUiThread(DWORD dwMs);
    // The frame window object CreateMainWindow makes (the game's own class).
    virtual CGameFrameWnd* NewFrameWindow();
    // The executable a relaunch starts (the running program's).
    virtual CString GetSelfExePath();
    // Spawns argv (the hall, the program again); FALSE when it did not start.
    virtual BOOL SpawnProgram(const std::vector<std::string>& argv);
    // WM_CLOSE to the main window, when there is one.
    virtual void CloseMainWindow();
    PlayerRecord* SeatRecordIfTaken(int nSeat);
    void ReadSkinColors();

    // Constructor arguments and the hall's command line.
    CString m_strGameCode;
    int m_nDefaultPort = 0;
    int m_nVersionMajor = 0;
    int m_nVersionMinor = 0;
    int m_nGameId = 0;
    CString m_strServerHost;
    int m_nHallRoomNo = 0;
    DWORD m_dwHallWnd = 0;
    int m_nRelaunchKeep = 0;
    DWORD m_dwMyUserId = 0;
    int m_nTableNo = -1;
    int m_nMySeat = -1;
    BOOL m_bLookOn = FALSE;
    BOOL m_bRelaunchStart = FALSE;
    CString m_strGameName;
    int m_nServerPort = 0;

    // Flags.
    BOOL m_bSmallScreen = FALSE;
    BOOL m_bMatch = FALSE;
    BOOL m_bOffline = FALSE;
    BOOL m_bReplay = FALSE;
    BOOL m_bRelaunchOnExit = FALSE;
    BOOL m_bLostWhilePlaying = FALSE;
    BOOL m_bSeatGivenUp = FALSE;
    BOOL m_bRoundRunning = FALSE;
    BOOL m_bPlaying = FALSE;
    BOOL m_bHasMatchTable = FALSE;
    BOOL m_bBoardKeeping = FALSE;
    int m_nServerNewMajor = 0;
    int m_nServerNewMinor = 0;
    int m_nWaitCursor = 0;
    int m_nSeatedCount = 0;

    // Records.
    RoomInfo m_Room;
    TableInfo m_Table;
    PlayerRecord m_aSeat[kSeatRecords];
    PlayerRecord m_aRoomUser[kRoomUserRecords];
    MatchTextBlock m_MatchText;
    MatchPlayerRecord m_aMatchPlayer[kMatchPlayers];
    MatchTableHeader m_MatchHeader;
    DWORD m_dwMatchHeaderWord1 = 0;
    MatchStatus m_MatchStatus;
    MatchRanking m_Ranking;
    int m_nMatchResultState = 0;
    int m_nMatchResultRank = 0;
    RoundResult m_LastRound;
    ScoreHistory m_ScoreHistory = {};
    int m_nScoreRounds = 0;
    std::map<int, CString> m_HallTexts;
    COLORREF m_aColor[SKIN_COLOR_COUNT] = {};
    CWebSettings m_Web;
    CGameFrameWnd* m_pMainWnd = nullptr;
    IGameQuitWords* m_pOwnQuitWords = nullptr;
    CGameCommThread* m_pCommThread = nullptr;
    class CAppHallHost;
    CAppHallHost* m_pHallHost = nullptr;
    CHallExchange* m_pHall = nullptr;
};

// The running application, its frame and its server link; each null while
// there is none.
inline CGameFrameApp* App() {
    return CGameFrameApp::GetApp();
}
inline CGameFrame* AppFrame() {
    CGameFrameApp* pApp = CGameFrameApp::GetApp();
    return pApp == nullptr ? nullptr : pApp->GetGameFrame();
}
inline CServerConnection* AppLink() {
    CGameFrameApp* pApp = CGameFrameApp::GetApp();
    return pApp == nullptr ? nullptr : pApp->GetServerLink();
}

// A wait text on the communication thread's box while a blocking request
// runs in this scope; hidden when the scope ends, on every path.
class CWaitTextScope {
public:
    explicit CWaitTextScope(const char* pszText) { CGameFrameApp::PostWaitText(pszText, TRUE); }
    ~CWaitTextScope() { CGameFrameApp::PostWaitText(nullptr, FALSE); }
    CWaitTextScope(const CWaitTextScope&) = delete;
    CWaitTextScope& operator=(const CWaitTextScope&) = delete;
};
