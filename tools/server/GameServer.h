// The stand-in game server: a listener on 127.0.0.1, one link per client
// (the socket library's accepting side), one server thread that takes every
// request from every link, answers it through a table of handlers, and runs
// the tables (rules library, bots, time-outs on the platform clock).
//
// Threads: Run() is the server thread; an acceptor thread takes new
// connections and holds them, all in one wait and without a thread each,
// until their greeting is in and their first request begins (CGreetingRoom),
// then hands them to the server thread, which opens their links; each link
// has the library's connection and poller threads, so the links that have
// not entered are held at EntryWaiters, the oldest closed to make room.
// Tables, links and faults' effects live on the server thread; AddFault and
// Stop may be called from any thread.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/base/Sync.h"
#include "platform/net/Socket.h"
#include "tools/server/GreetingRoom.h"
#include "tools/server/PushPort.h"
#include "tools/server/SeatLog.h"
#include "tools/server/ServerLink.h"
#include "tools/server/ServerRoom.h"
#include "tools/server/ServerSettings.h"
#include "tools/server/ServerTable.h"

// Private messages of the server thread.
constexpr UINT WM_SERVER_NEW_LINK = WM_USER + 0x700;  // wParam link number, lParam a greeted connection
constexpr UINT WM_SERVER_PUSH = WM_USER + 0x702;      // lParam a std::shared_ptr<CPushJob>*

// Bad values a link may send before it is dropped.
constexpr int SRV_MAX_STRIKES = 3;

class CGameServer : public ITableHost, public IRoomHost {
public:
    // The settings must outlive the server.
    explicit CGameServer(const CServerSettings& settings);
    ~CGameServer() override;
    CGameServer(const CGameServer&) = delete;
    CGameServer& operator=(const CGameServer&) = delete;

    // Listens on 127.0.0.1 at the configured port (0: any free one), and on
    // the push port when the settings name one. FALSE (logged) when it cannot.
    BOOL Open();
    WORD GetPort() const { return m_wPort; }
    WORD GetPushPort() const { return m_push.GetPort(); }
    // The server thread: runs until Stop (or the stop flag turns true).
    void Run();
    void Stop();
    // A flag a signal handler may set instead of calling Stop.
    void SetStopFlag(const std::atomic<bool>* pFlag) { m_pStopFlag = pFlag; }
    // Set once Run has its message queue and the acceptor runs.
    BOOL WaitRunning(DWORD dwMs);
    void AddFault(const CServerFault& fault);

    // Tests: called on the server thread for every message that goes out to a
    // link, before it is written (bReply: an answer with its result code).
    typedef std::function<void(DWORD dwLink, BOOL bReply, DWORD dwCode, const std::vector<BYTE>& body)>
        SendObserver;
    void SetSendObserver(SendObserver fn) { m_observer = std::move(fn); }
    // Tests: the server thread's tables and where a link sits (only from the observer).
    CServerTable* GetTable(int nTable) override;
    BOOL GetLinkPlace(DWORD dwLink, int* pTable, int* pSeat) const;

    // ITableHost and IRoomHost
    void SendReply(const CReplyTo& to, DWORD dwResult, const std::vector<BYTE>& body) override;
    void SendNotify(DWORD dwLink, DWORD dwCode, const std::vector<BYTE>& body) override;
    void OnHandEnd(const CServerTable& table, const std::vector<BYTE>& result) override;
    void SeatStart(const CServerTable& table, int nSeat, DWORD dwUser, int32_t* pnScore,
                   int32_t* pnSilver) override;
    DWORD BotUser(const CServerTable& table, int nSeat) override;
    std::vector<CRoomLink> RoomLinks() override;
    void SetMatchPlace(DWORD dwLink, DWORD dwUser, int nMatch, int nTable, int nSeat) override;
    void LeaveTable(DWORD dwLink) override;
    void OnHandStart(const CServerTable& table) override;
    void OnHandRefused(const CServerTable& table, int nCode, int nSeat) override;
    void DropLink(const CServerTable& table, DWORD dwLink) override;
    void OnScriptError(const CServerTable& table, const std::string& why) override;
    void BotSays(const CServerTable& table, int nSeat, DWORD dwUser, const std::string& text) override;

private:
    struct CLinkState {
        std::unique_ptr<CServerLink> pLink;
        BOOL bEntered = FALSE;  // seated at a table
        DWORD dwUser = 0;
        int nTable = -1;
        int nSeat = -1;
        int nMatch = MATCH_NONE;  // its place in a match room (then without a table seat)
        int nStrikes = 0;         // bad values sent
        BOOL bLookOn = FALSE;     // looks on at nTable, seat nSeat
    };
    struct CRequest {
        DWORD dwLink;
        DWORD dwCode;
        CWireBody body;
        CReplyTo to;
    };
    struct CDelayedReply {
        DWORD dwDue;
        CReplyTo to;
        DWORD dwResult;
        std::vector<BYTE> body;
    };
    // What a handler needs of its link before it runs: nothing; a seat and a
    // head naming it; a seat; or a head naming the seat when there is one
    // (the close requests come also from a client whose entry was refused).
    enum : DWORD { NEEDS_NOTHING = 0, NEEDS_SEAT_HEAD = 1, NEEDS_ENTRY = 2, NEEDS_HEAD_IF_SEATED = 3 };
    struct CHandler {
        DWORD dwCode;
        DWORD nMinSize;
        DWORD dwNeeds;
        void (CGameServer::*pfn)(CLinkState& link, const CRequest& req);
    };
    static const CHandler s_handlers[];

    // A link with a seat, a look-on or a place in the match room.
    static BOOL IsPlaced(const CLinkState& link) {
        return link.bEntered || link.bLookOn || link.nMatch != MATCH_NONE ? TRUE : FALSE;
    }
    static DWORD AcceptorProc(void* pArg);
    DWORD AcceptorMain();
    // Opens the link of a connection whose greeting is in and whose first
    // request has begun.
    void OpenLink(DWORD dwLink, SOCKET s, WORD wPeerPort);
    void HandleMessage(const YskMsg& msg);
    void OnLinkMessage(DWORD dwLink, const YskConnInfo& info, const YskMessage& msg);
    void Dispatch(CLinkState& link, const CRequest& req);
    BOOL HeadMatches(const CLinkState& link, const CWireBody& body) const;
    // Drops the link after the current message (never inside a table's call).
    void Drop(DWORD dwLink, const std::string& why);
    void DropPending();
    void Tick();
    void Shutdown();
    CLinkState* FindLink(DWORD dwLink);
    int TakeFault(DWORD dwCode, DWORD* pdwArg);

    void OnCheckVersion(CLinkState& link, const CRequest& req);
    void OnEnterGame(CLinkState& link, const CRequest& req);
    void OnStart(CLinkState& link, const CRequest& req);
    void OnInGameCheck(CLinkState& link, const CRequest& req);
    void OnLeave(CLinkState& link, const CRequest& req);
    void OnHallLeave(CLinkState& link, const CRequest& req);
    void OnWelfareQuery(CLinkState& link, const CRequest& req);
    void OnWelfareNote(CLinkState& link, const CRequest& req);
    void OnNotifyFailed(CLinkState& link, const CRequest& req);
    void OnIgnored(CLinkState& link, const CRequest& req);
    void OnPulse(CLinkState& link, const CRequest& req);
    void OnRoomRequest(CLinkState& link, const CRequest& req);
    void Strike(CLinkState& link, DWORD dwLink, const std::string& why);
    void OnLookerRequest(CLinkState& link, const CRequest& req);
    // The seat log's line for a message of a link at a table.
    void LogSeat(DWORD dwLink, int nDir, DWORD dwCode, DWORD dwRequest, const std::vector<BYTE>& body);
    // The push port's commands, on the server thread.
    std::string ExecutePush(const CPushCommand& cmd, BOOL bInScript);
    std::string RunScript(const std::string& file);
    // The activity id (400002) to a link, and the share texts (19840343) to the players of a table (-1: all).
    void AnnounceWelfare(DWORD dwLink, int32_t nActivity);
    void SendShareTexts(int nTable);

    const CServerSettings& m_settings;
    std::vector<CTableConfig> m_configs;
    std::vector<std::unique_ptr<CServerTable>> m_tables;
    std::unique_ptr<CServerRoom> m_pRoom;
    CPushPort m_push;
    // GreetingWaiters and EntryWaiters, held within the open-file limit by Open.
    int m_nGreetingWaiters;
    int m_nEntryWaiters;
    SOCKET m_listener = INVALID_SOCKET;
    WORD m_wPort = 0;
    DWORD m_dwThreadId = 0;
    HANDLE m_hAcceptor = nullptr;
    CEvent m_stop{FALSE, TRUE};
    CEvent m_running{FALSE, TRUE};
    const std::atomic<bool>* m_pStopFlag = nullptr;

    // Server thread only.
    std::map<DWORD, CLinkState> m_links;
    std::vector<std::pair<DWORD, std::string>> m_drops;
    std::vector<CDelayedReply> m_delayed;
    SendObserver m_observer;

    CSeatLogFile m_seatLog;

    std::mutex m_faultLock;
    std::vector<CServerFault> m_faults;
};
