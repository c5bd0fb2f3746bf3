/*
 * Runs the game server on one thread, which owns the links, the tables and the room, with an
 * acceptor thread beside it. The acceptor holds new connections until their greeting is in, then
 * posts each socket to the server thread, where OpenLink makes a link of it. Requests and push
 * commands arrive there as messages too, and Dispatch hands requests to a handler, the room or a
 * table. Handlers do not close links themselves: Drop queues them and DropPending closes them once
 * the handler is done. Open must succeed before Run, and Shutdown joins the acceptor before it
 * frees what is queued.
 */
#include "tools/server/GameServer.h"

#include <algorithm>
#include <fstream>
#include <new>
#include <string>

#include "platform/base/Clock.h"
#include "tools/server/ServerCodes.h"
#include "util/YskUtil.h"

namespace {

// How often the server thread looks at its clocks while no message comes.
constexpr DWORD kPollMs = 20;
// How often the acceptor looks at its clock while nothing comes.
constexpr DWORD kAcceptorPollMs = 100;
// Connections taken at a time, so the greetings that came meanwhile are read too.
constexpr int kAcceptsPerRound = 64;
// The kernel keeps a burst of connections until the acceptor takes them
// (a full queue drops a client's first try, which retries a second later).
constexpr int kListenBacklog = 1024;

// A connection whose greeting is in, on its way to the server thread.
struct CGreetedPeer {
    // Nothing closes this by itself when the struct is deleted: whoever takes the struct must pass
    // the socket on or close it.
    SOCKET s;
    WORD wPort;
};

// Frees a posted connection that will not become a link. It is given along with the message when
// posting, called directly when posting fails, and called again by Shutdown for messages still
// queued.
void ReleaseGreetedPeer(UINT, WPARAM, LPARAM lParam) {
    auto* p = reinterpret_cast<CGreetedPeer*>(lParam);
    MJ_CloseSocket(p->s);
    delete p;
}

}  // namespace

// The framework requests, by code; game requests go to the link's table.
const CGameServer::CHandler CGameServer::s_handlers[] = {
    {SRV_GR_CHECK_VERSION, 0, NEEDS_NOTHING, &CGameServer::OnCheckVersion},
    {SRV_GR_ENTER_GAME, SrvLoginRecord::SIZE, NEEDS_NOTHING, &CGameServer::OnEnterGame},
    {SRV_GR_PULSE, 0, NEEDS_NOTHING, &CGameServer::OnPulse},
    {SRV_GR_START, SrvHead::SIZE, NEEDS_SEAT_HEAD, &CGameServer::OnStart},
    {SRV_GR_IN_GAME_CHECK, SrvHead::SIZE, NEEDS_HEAD_IF_SEATED, &CGameServer::OnInGameCheck},
    {SRV_GR_LEAVE_GAME, SrvHead::SIZE, NEEDS_HEAD_IF_SEATED, &CGameServer::OnLeave},
    {SRV_GR_HALL_LEAVE, SrvHead::SIZE, NEEDS_NOTHING, &CGameServer::OnHallLeave},
    {SRV_GR_WELFARE_QUERY, SrvHead::SIZE, NEEDS_HEAD_IF_SEATED, &CGameServer::OnWelfareQuery},
    {SRV_GR_WELFARE_CONFIG, SrvWelfareNote::SIZE, NEEDS_ENTRY, &CGameServer::OnWelfareNote},
    {SRV_GR_NOTIFY_FAILED, 32, NEEDS_NOTHING, &CGameServer::OnNotifyFailed},
};

// Gives each table its own copy of the table settings, changes the copies as the scenario asks,
// and only then makes the tables from them. A new scenario rule for tables belongs before that
// last loop.
CGameServer::CGameServer(const CServerSettings& settings)
    : m_settings(settings),
      m_nGreetingWaiters(settings.nGreetingWaiters),
      m_nEntryWaiters(settings.nEntryWaiters) {
    const CRoomScenario* pScenario = settings.pScenario.get();
    m_pRoom = std::make_unique<CServerRoom>(pScenario, settings.table.nRoomId, *this, settings.tNow);
    m_configs.assign(static_cast<size_t>(settings.nTables), settings.table);
    // The scenario's table takes bots at the seats it names for them.
    if (pScenario != nullptr && pScenario->room.bSeatKinds && pScenario->room.nTable < settings.nTables) {
        // Only the number of bot seats goes into the table's settings: with bots named at seats 1
        // and 2, nBots becomes 2 and replaces the common setting.
        int nBots = 0;
        for (BOOL b : pScenario->room.bBotSeat) nBots += b ? 1 : 0;
        m_configs[static_cast<size_t>(pScenario->room.nTable)].nBots = nBots;
    }
    // The scenario's table plays its table script.
    if (settings.pTableScript && pScenario != nullptr && pScenario->room.nTable < settings.nTables)
        SrvApplyScript(settings.pTableScript, &m_configs[static_cast<size_t>(pScenario->room.nTable)]);
    // A seat is dealt in with at least the room's least silver, and never with none.
    if (pScenario != nullptr)
        for (CTableConfig& cfg : m_configs)
            cfg.nMinSilver = pScenario->limits.nMinSilver > 1 ? pScenario->limits.nMinSilver : 1;
    // A table's number is its index in m_tables, which GetTable relies on.
    for (int i = 0; i < settings.nTables; ++i)
        m_tables.push_back(std::make_unique<CServerTable>(i, m_configs[static_cast<size_t>(i)], *this));
    m_faults = settings.faults;
}

// The listener is closed last because the acceptor thread uses it until Shutdown has joined it.
// After a finished Run the second Shutdown finds the thread handle null and no links left.
CGameServer::~CGameServer() {
    Stop();
    Shutdown();
    if (m_listener != INVALID_SOCKET) MJ_CloseSocket(m_listener);
}

// Opens the listener, the push port and the seat log, but starts no thread. A push port that
// cannot be opened fails the whole call, while a seat log that cannot be opened is only logged.
BOOL CGameServer::Open() {
    DWORD dwAddr = 0;
    MJ_ResolveAddress("127.0.0.1", &dwAddr);
    m_listener = MJ_ListenTcp(dwAddr, m_settings.wPort, kListenBacklog);
    if (m_listener == INVALID_SOCKET) {
        WriteLog("server: cannot listen on 127.0.0.1:%u, error %d", static_cast<unsigned>(m_settings.wPort),
                 WSAGetLastError());
        return FALSE;
    }
    // Reads the port back from the socket, so that a configured port of 0 yields the one the
    // system picked.
    MJ_GetSockName(m_listener, nullptr, &m_wPort);
    WriteLog("server: listening on 127.0.0.1:%u with %d tables", static_cast<unsigned>(m_wPort),
             m_settings.nTables);
    // What waits is held within the open-file limit: a connection waiting for
    // its greeting or first request takes one descriptor, a link two; the
    // last quarter is for the seated links and the files.
    const int nFiles = MJ_GetDescriptorLimit();
    // With a limit of 1024 files at most 512 connections wait for a greeting and 128 links wait to
    // enter. The links take two descriptors each, 256 in all, which leaves 256 for the rest. Both
    // numbers stay at least 1 under a tiny limit.
    if (m_nGreetingWaiters > std::max(nFiles / 2, 1)) {
        m_nGreetingWaiters = std::max(nFiles / 2, 1);
        WriteLog("server: GreetingWaiters %d held to %d, half the open-file limit of %d",
                 m_settings.nGreetingWaiters, m_nGreetingWaiters, nFiles);
    }
    if (m_nEntryWaiters > std::max(nFiles / 8, 1)) {
        m_nEntryWaiters = std::max(nFiles / 8, 1);
        WriteLog("server: EntryWaiters %d held to %d, a quarter of the open-file limit of %d at two a link",
                 m_settings.nEntryWaiters, m_nEntryWaiters, nFiles);
    }
    if (m_settings.bPushPort && !m_push.Open(m_settings.wPushPort)) return FALSE;
    if (!m_settings.strSeatLogPath.empty() && !m_seatLog.Open(m_settings.strSeatLogPath))
        WriteLog("server: cannot open the seat log %s", m_settings.strSeatLogPath.c_str());
    return TRUE;
}

// Only signals and returns at once. Run leaves its loop on its next wait, and the joining is done
// in Shutdown.
void CGameServer::Stop() {
    m_stop.SetEvent();
}

// Run sets the event once the acceptor thread has started. When that thread does not start, Run
// returns without setting it, and a waiter learns of it only by its timeout.
BOOL CGameServer::WaitRunning(DWORD dwMs) {
    return m_running.Wait(dwMs);
}

// The lock lets another thread add a fault while the server thread takes one in TakeFault.
void CGameServer::AddFault(const CServerFault& fault) {
    std::lock_guard<std::mutex> lock(m_faultLock);
    m_faults.push_back(fault);
}

// Takes the oldest fault set for this request code and removes it, so one fault strikes one
// request and two for the same code strike in the order they were added. With no match *pdwArg is
// left alone, so the caller sets it first.
int CGameServer::TakeFault(DWORD dwCode, DWORD* pdwArg) {
    std::lock_guard<std::mutex> lock(m_faultLock);
    for (auto it = m_faults.begin(); it != m_faults.end(); ++it)
        if (it->dwCode == dwCode) {
            // Copied out before the erase, which ends the life of the element.
            const int nKind = it->nKind;
            *pdwArg = it->dwArg;
            m_faults.erase(it);
            return nKind;
        }
    return FAULT_NONE;
}

// Table numbers come from clients and push commands, so one out of range gives null. Callers that
// use the number of an entered link skip the check, since OnEnterGame accepted it.
CServerTable* CGameServer::GetTable(int nTable) {
    return nTable >= 0 && nTable < static_cast<int>(m_tables.size())
               ? m_tables[static_cast<size_t>(nTable)].get()
               : nullptr;
}

// Answers for seated links only; a looker-on has a table and seat in its state too, but gets
// FALSE.
BOOL CGameServer::GetLinkPlace(DWORD dwLink, int* pTable, int* pSeat) const {
    auto it = m_links.find(dwLink);
    if (it == m_links.end() || !it->second.bEntered) return FALSE;
    *pTable = it->second.nTable;
    *pSeat = it->second.nSeat;
    return TRUE;
}

// The pointer leads into m_links and must not be used after DropPending has run, which may have
// erased the link.
CGameServer::CLinkState* CGameServer::FindLink(DWORD dwLink) {
    auto it = m_links.find(dwLink);
    return it != m_links.end() ? &it->second : nullptr;
}

// ---------------------------------------------------------------- threads

DWORD CGameServer::AcceptorProc(void* pArg) {
    return static_cast<CGameServer*>(pArg)->AcceptorMain();
}

// Waits for new connections and greetings together, takes what has come, and looks at the stop
// event at least about every 100 ms. Connections still without a greeting belong to the greeting
// room, a local of this thread.
DWORD CGameServer::AcceptorMain() {
    CGreetingRoom room(m_settings.link.GetGreeting(), m_settings.dwGreetingWaitMs,
                       static_cast<size_t>(m_nGreetingWaiters));
    // Hands a greeted socket to the server thread instead of making the link here, because m_links
    // is worked on there without a lock.
    const CGreetingRoom::GreetedFn onGreeted = [this](DWORD dwLink, SOCKET s, WORD wPeerPort) {
        auto* p = new (std::nothrow) CGreetedPeer{s, wPeerPort};
        // Without the struct no message can carry the socket, so it is closed here or it would
        // stay open with no owner.
        if (p == nullptr) {
            MJ_CloseSocket(s);
            return;
        }
        // A message that could not be posted never reaches OpenLink, so its connection is released
        // on the spot.
        if (!PostThreadMessage(m_dwThreadId, WM_SERVER_NEW_LINK, dwLink, reinterpret_cast<LPARAM>(p),
                               ReleaseGreetedPeer))
            ReleaseGreetedPeer(WM_SERVER_NEW_LINK, dwLink, reinterpret_cast<LPARAM>(p));
    };
    // The first link gets number 1. The value 0 stays free to mean no link, as ExecutePush and
    // OnHandRefused use it.
    DWORD dwLastLink = 0;
    // Set when an accept found no descriptor and nothing to close: the
    // listener stays readable, so it sits out one wait instead of being tried
    // again at once.
    BOOL bResting = FALSE;
    BOOL bShort = FALSE;  // accepts are failing for want of descriptors (logged once)
    while (!m_stop.Wait(0)) {
        // While resting, the listener is left out of the wait, so greetings are still read but a
        // listener that stays readable cannot make the loop spin.
        const BOOL bReady = room.Wait(bResting ? INVALID_SOCKET : m_listener, kAcceptorPollMs, onGreeted);
        // After a rest the accepts are tried even when nothing was reported ready, because the
        // listener was not being watched.
        if (!bReady && !bResting) continue;
        bResting = FALSE;
        for (int i = 0; i < kAcceptsPerRound; ++i) {
            WORD wPeerPort = 0;
            const SOCKET s = MJ_Accept(m_listener, nullptr, &wPeerPort);
            if (s == INVALID_SOCKET) {
                const int nError = WSAGetLastError();
                // Other errors, the plain case of no connection waiting among them, end this
                // round; only a want of descriptors or buffers goes on to making room.
                if (nError != WSAEMFILE && nError != WSAENOBUFS) break;
                // The descriptor is taken before a connection is looked for:
                // room is made only for one that waits.
                if ((MJ_WaitSocket(m_listener, FD_READ, 0) & FD_READ) == 0) break;
                // Closing the connection that has waited longest frees a descriptor, and the
                // accept is tried again as the next of this round's turns. A want of buffers does
                // not close anything and goes on to the rest.
                if (nError == WSAEMFILE &&
                    room.CloseOldest("no descriptor is free for a new connection", TRUE))
                    continue;
                if (!bShort)
                    WriteLog(
                        "server: no descriptor for a new connection (error %d), and none waits for its "
                        "greeting to make room: tried again every %lu ms",
                        nError, UL(kAcceptorPollMs));
                // Stays set until an accept succeeds, so a long shortage is logged once when it
                // starts and once when it ends.
                bShort = TRUE;
                bResting = TRUE;
                break;
            }
            if (bShort) WriteLog("server: a descriptor is free again for new connections");
            bShort = FALSE;
            // Numbered at the accept and not when the link opens, so the log can follow a
            // connection that never sends its greeting.
            const DWORD dwLink = ++dwLastLink;
            WriteLog("link %lu: open from port %u", UL(dwLink), static_cast<unsigned>(wPeerPort));
            room.Add(dwLink, s, wPeerPort);
        }
    }
    return 0;
}

// Makes a link of a greeted connection on the server thread. When too many links wait to enter,
// one is closed first.
void CGameServer::OpenLink(DWORD dwLink, SOCKET s, WORD wPeerPort) {
    // Links that have not entered cost two threads each: the oldest makes room.
    int nWaiting = 0;
    DWORD dwOldest = 0;
    for (const auto& it : m_links) {
        if (IsPlaced(it.second)) continue;
        // The first waiting link met counts as the oldest. This holds while m_links is walked in
        // the order of its numbers, since later connections get higher ones.
        if (nWaiting++ == 0) dwOldest = it.first;
    }
    // With a limit of 2 and two links waiting, the older goes and the new one makes two again, so
    // the number waiting does not pass the limit.
    if (nWaiting >= m_nEntryWaiters) {
        Drop(dwOldest, "not entered; closed to make room (" + std::to_string(m_nEntryWaiters) +
                           " links wait to enter at most)");
        // Done at once instead of after this message, so the old link is closed before the new one
        // is started.
        DropPending();
    }
    auto pLink = std::make_unique<CServerLink>(dwLink, m_dwThreadId, m_settings.link.GetKeyRow(2));
    // Its connection thread starts here, so nothing of it comes before the link is known.
    if (!pLink->Attach(s, nullptr, m_dwThreadId, 1, nullptr, 0, 0, "127.0.0.1", wPeerPort, 5)) {
        WriteLog("link %lu: the connection from port %u could not be opened", UL(dwLink),
                 static_cast<unsigned>(wPeerPort));
        return;
    }
    CLinkState state;
    state.pLink = std::move(pLink);
    // Messages of the new connection may be queued by now, but this same thread handles them, so
    // they are not looked at before the link is in the map.
    m_links[dwLink] = std::move(state);
    WriteLog("link %lu: its first request comes; the link opens", UL(dwLink));
}

// The server thread's loop. It returns after a stop, or at once when the acceptor thread does not
// start; a push port thread that does not start is logged and the server goes on without it.
void CGameServer::Run() {
    // The thread number and the queue must be there before the acceptor starts, because it posts
    // new links to this thread.
    m_dwThreadId = YskGetCurrentThreadId();
    YskEnsureQueue();
    DWORD dwAcceptor = 0;
    m_hAcceptor = YskBeginThread(AcceptorProc, this, &dwAcceptor);
    if (m_hAcceptor == nullptr) {
        WriteLog("server: the acceptor thread did not start");
        return;
    }
    if (m_settings.bPushPort && !m_push.Start(m_dwThreadId, WM_SERVER_PUSH))
        WriteLog("server: the push port's thread did not start");
    m_running.SetEvent();
    for (;;) {
        CEvent* pStop = &m_stop;
        const DWORD r = YskWaitForEvents(&pStop, 1, kPollMs, TRUE);
        // The flag is a second way to stop. Setting it wakes nobody, so it is noticed when the
        // wait ends, after 20 ms at the latest when nothing else comes.
        if (r == WAIT_OBJECT_0 || (m_pStopFlag != nullptr && m_pStopFlag->load())) break;
        // What fell due before the messages came is done first, so a reply
        // delayed past a request goes out before that request's answer.
        Tick();
        YskMsg msg;
        while (YskPeekMessage(&msg)) {
            HandleMessage(msg);
            // Run after each message, so a link dropped by one message has its later queued
            // messages thrown away by HandleMessage instead of carried out.
            DropPending();
        }
        // Does what the messages just handled have made due, without waiting for the next round.
        Tick();
    }
    Shutdown();
}

// The order matters: the push port and the acceptor are stopped and the links closed before the
// queue is emptied, so that what they posted last is found there. Calling it again is expected, as
// the destructor does after Run.
void CGameServer::Shutdown() {
    m_stop.SetEvent();
    m_push.Stop();
    if (m_hAcceptor != nullptr) {
        // The wait has no limit, but the stop event set above ends the acceptor's loop when it
        // next looks.
        YskWaitForThread(m_hAcceptor, INFINITE);
        YskCloseThread(m_hAcceptor);
        m_hAcceptor = nullptr;
    }
    for (auto& it : m_links) it.second.pLink->Close();
    m_links.clear();
    // What the links and the acceptor posted last is freed with the queue.
    if (m_dwThreadId == YskGetCurrentThreadId()) {
        // Peeking reads the calling thread's own queue, so this is done only on the server thread.
        // Each kind of message holds something else and is released in its own way; nothing is
        // carried out any more.
        YskMsg msg;
        while (YskPeekMessage(&msg)) {
            if (msg.message == WM_SOCKET_MESSAGE) FreeSocketMessage(msg.wParam, msg.lParam);
            if (msg.message == WM_SERVER_NEW_LINK) ReleaseGreetedPeer(msg.message, msg.wParam, msg.lParam);
            if (msg.message == WM_SERVER_PUSH)
                delete reinterpret_cast<std::shared_ptr<CPushJob>*>(msg.lParam);
        }
    }
}

// Sends the delayed replies that are due, then lets the tables and the room act on their clocks,
// and last closes the links that any of this has dropped.
void CGameServer::Tick() {
    const DWORD now = GetTickCount();
    // The index moves on only past an entry that stays; after an erase the next entry has moved
    // into the same place.
    for (size_t i = 0; i < m_delayed.size();) {
        if (!SrvTickReached(now, m_delayed[i].dwDue)) {
            ++i;
            continue;
        }
        // Taken out of the list before it is sent, since SendReply may itself append to m_delayed.
        CDelayedReply d = std::move(m_delayed[i]);
        m_delayed.erase(m_delayed.begin() + static_cast<std::ptrdiff_t>(i));
        // Without this SendReply would see the delay fault again and put the reply back in the
        // list each time it fell due.
        d.to.nFault = FAULT_NONE;
        WriteLog("link %lu: the delayed reply to %lu goes out", UL(d.to.dwLink), UL(d.to.dwCode));
        // A link that has gone in the meantime is no trouble: SendReply looks it up by number and
        // does nothing when it is missing.
        SendReply(d.to, d.dwResult, d.body);
    }
    for (auto& t : m_tables) t->Tick();
    m_pRoom->Tick();
    DropPending();
}

// ---------------------------------------------------------------- messages

void CGameServer::HandleMessage(const YskMsg& msg) {
    // A push command is carried out here, on the server thread, so it may touch links and tables
    // like a request does.
    if (msg.message == WM_SERVER_PUSH) {
        // The message owns a shared pointer on the heap. Deleting it gives up the message's share
        // only, so the job lives on for any other holder.
        auto* pHolder = reinterpret_cast<std::shared_ptr<CPushJob>*>(msg.lParam);
        if (pHolder == nullptr) return;
        CPushJob& job = **pHolder;
        // The answer is written before the event is set, because whoever waits for the event reads
        // it next.
        job.strAnswer = ExecutePush(job.cmd, FALSE);
        job.done.SetEvent();
        delete pHolder;
        return;
    }
    if (msg.message == WM_SERVER_NEW_LINK) {
        // The smart pointer frees only the struct; the socket in it goes on to OpenLink.
        std::unique_ptr<CGreetedPeer> p(reinterpret_cast<CGreetedPeer*>(msg.lParam));
        OpenLink(static_cast<DWORD>(msg.wParam), p->s, p->wPort);
        return;
    }
    if (msg.message != WM_SOCKET_MESSAGE) return;
    const auto* pInfo = reinterpret_cast<const YskConnInfo*>(msg.wParam);
    const auto* pMsg = reinterpret_cast<const YskMessage*>(msg.lParam);
    if (pInfo == nullptr || pMsg == nullptr) {
        FreeSocketMessage(msg.wParam, msg.lParam);
        return;
    }
    // A link already gone has its last messages dropped.
    const DWORD dwId = pInfo->dwTag;
    if (FindLink(dwId) != nullptr) OnLinkMessage(dwId, *pInfo, *pMsg);
    // Freed only now, because the request was built on the body in this message. A handler that
    // needs bytes later has to copy them, as SendReply does for a delayed reply.
    FreeSocketMessage(msg.wParam, msg.lParam);
}

// Turns a link's message into a request with its reply address: the link, the sequence number the
// client waits on, and the fault to play on the reply.
void CGameServer::OnLinkMessage(DWORD dwLink, const YskConnInfo& info, const YskMessage& msg) {
    CLinkState* pLink = FindLink(dwLink);
    if (pLink == nullptr) return;
    const DWORD dwCode = msg.header.dwCode;
    if (info.dwMsgSeq == 0) {  // the link's notice: the peer closed, or the stream broke
        Drop(dwLink, dwCode == YSK_NOTICE_CLOSED ? "closed by the client" : "broken stream");
        return;
    }
    // A negative body length is taken as an empty body, not as a huge unsigned size.
    CRequest req{dwLink, dwCode,
                 CWireBody(msg.pBody, msg.nBodyLength > 0 ? static_cast<DWORD>(msg.nBodyLength) : 0),
                 CReplyTo()};
    req.to.dwLink = dwLink;
    req.to.dwSeq = info.dwMsgSeq;
    req.to.dwCode = dwCode;
    req.to.bWaits = info.dwNeedReply != 0 ? TRUE : FALSE;
    DWORD dwArg = 0;
    // The fault is taken when the request arrives but, except for a close, acts only in SendReply.
    // A fault on a request that gets no reply is thus used up without effect.
    req.to.nFault = TakeFault(dwCode, &dwArg);
    req.to.dwFaultArg = dwArg;
    // Acts before Dispatch, so the request is not carried out. The link stays in m_links for now,
    // as only the connection is shut.
    if (req.to.nFault == FAULT_CLOSE) {
        WriteLog("link %lu: fault: closed on request %lu", UL(dwLink), UL(dwCode));
        pLink->pLink->ShutDown();
        return;
    }
    Dispatch(*pLink, req);
}

// TRUE when the four words at the start of a body name the user, room, table and seat the link
// entered with. The length is tested before any word is read.
BOOL CGameServer::HeadMatches(const CLinkState& link, const CWireBody& body) const {
    return link.bEntered && body.HasWords(4) &&
                   static_cast<DWORD>(body.Word(SrvHead::W_USER)) == link.dwUser &&
                   body.Word(SrvHead::W_ROOM) == m_settings.table.nRoomId &&
                   body.Word(SrvHead::W_TABLE) == link.nTable && body.Word(SrvHead::W_SEAT) == link.nSeat
               ? TRUE
               : FALSE;
}

// Tries in turn the looker-on's rule, the framework handlers, the room's codes and the table's
// codes; the first that knows the code takes the request. A code listed in s_handlers therefore
// never reaches the room or a table.
void CGameServer::Dispatch(CLinkState& link, const CRequest& req) {
    const DWORD dwLink = req.dwLink;
    LogSeat(dwLink, SEAT_LOG_IN, req.dwCode, 0,
            std::vector<BYTE>(req.body.Data(), req.body.Data() + req.body.Size()));
    // Only game requests are caught here. A looker-on's framework and room requests go on below
    // like anyone's.
    if (link.bLookOn && CServerTable::IsRequestCode(req.dwCode)) {
        OnLookerRequest(link, req);
        return;
    }
    for (const CHandler& h : s_handlers) {
        if (h.dwCode != req.dwCode) continue;
        // Checked before the handler runs, so a handler may count on the size its table entry asks
        // for.
        if (req.body.Size() < h.nMinSize) {
            Drop(dwLink, "a request body too short for its code");
            return;
        }
        // NEEDS_HEAD_IF_SEATED lets a link without a seat pass whatever its head says, because
        // there is no seat to compare it with.
        if ((h.dwNeeds == NEEDS_SEAT_HEAD && !HeadMatches(link, req.body)) ||
            (h.dwNeeds == NEEDS_ENTRY && !link.bEntered) ||
            (h.dwNeeds == NEEDS_HEAD_IF_SEATED && link.bEntered && !HeadMatches(link, req.body))) {
            Drop(dwLink, "a request for a seat the link does not hold");
            return;
        }
        (this->*h.pfn)(link, req);
        return;
    }
    if (CServerRoom::IsRoomCode(req.dwCode)) {
        OnRoomRequest(link, req);
        return;
    }
    if (CServerTable::IsRequestCode(req.dwCode)) {
        // Every game request names its sender: the common head, or (table
        // messages) the room and the user id.
        BOOL bSender = FALSE;
        // A table message is laid out differently, so room and user are read from its own places
        // and there is no table or seat to compare.
        if (req.dwCode == SRV_GR_TABLE_MESSAGE)
            bSender = link.bEntered && req.body.HasWords(2) &&
                              req.body.Word(SrvTableMessage::W_ROOM) == m_settings.table.nRoomId &&
                              static_cast<DWORD>(req.body.Word(SrvTableMessage::W_USER)) == link.dwUser
                          ? TRUE
                          : FALSE;
        else
            bSender = HeadMatches(link, req.body);
        if (!bSender || !link.bEntered) {
            Drop(dwLink, "a game request for a seat the link does not hold");
            return;
        }
        // Not tested for null: the link has entered, and entering is refused for a table that does
        // not exist.
        CServerTable* pTable = GetTable(link.nTable);
        if (pTable->OnGameRequest(link.nSeat, req.dwCode, req.body, req.to) != CServerTable::REQUEST_DONE)
            Drop(dwLink, "a malformed game request");
        return;
    }
    // An unknown code does not cost the client its link, and a client that waits gets an answer
    // instead of waiting for nothing.
    WriteLog("link %lu: unknown request %lu (%lu bytes)%s", UL(dwLink), UL(req.dwCode), UL(req.body.Size()),
             req.to.bWaits ? ", answered 1000" : "");
    if (req.to.bWaits) SendReply(req.to, SRV_RC_NO_OBJECT, {});
}

// A looker-on plays nothing: it may ask to see the hand of the seat it watches.
void CGameServer::OnLookerRequest(CLinkState& link, const CRequest& req) {
    // Compares user, room and table but not the seat, and does not use HeadMatches, which fails
    // for a link that has not entered.
    const BOOL bOwn = req.body.HasWords(4) &&
                              static_cast<DWORD>(req.body.Word(SrvHead::W_USER)) == link.dwUser &&
                              req.body.Word(SrvHead::W_ROOM) == m_settings.table.nRoomId &&
                              req.body.Word(SrvHead::W_TABLE) == link.nTable
                          ? TRUE
                          : FALSE;
    if (req.dwCode != SRV_GR_ASK_VIEW_HAND || !bOwn) {
        Drop(req.dwLink, "a game request from a looker-on");
        return;
    }
    // Answered before the table is asked, so the reply is on its way ahead of anything the table
    // sends because of it.
    if (req.to.bWaits) SendReply(req.to, SRV_RC_OK, {});
    GetTable(link.nTable)->AskViewHand(req.dwLink, req.body);
}

void CGameServer::LogSeat(DWORD dwLink, int nDir, DWORD dwCode, DWORD dwRequest,
                          const std::vector<BYTE>& body) {
    // Links without a table are left out below. A login request is not logged either, as it comes
    // before the link has a place, but its reply is when the login succeeds.
    if (!m_seatLog.IsOpen()) return;
    const CLinkState* p = FindLink(dwLink);
    if (p == nullptr || (!p->bEntered && !p->bLookOn)) return;
    CServerTable* pTable = GetTable(p->nTable);
    if (pTable == nullptr) return;
    m_seatLog.Write(
        SrvSeatLogLine(*pTable, p->nSeat, p->bLookOn, nDir, dwCode, dwRequest, body, GetTickCount()));
}

// Gives the room a copy of the link's place instead of the link itself. A malformed request costs
// the link at once; a well-formed one with a bad value costs a strike.
void CGameServer::OnRoomRequest(CLinkState& link, const CRequest& req) {
    CRoomLink from;
    from.dwLink = req.dwLink;
    from.dwUser = link.dwUser;
    from.nTable = link.nTable;
    from.nSeat = link.nSeat;
    from.bSeated = link.bEntered;
    from.nMatch = link.nMatch;
    std::string why;
    switch (m_pRoom->OnRequest(from, req.dwCode, req.body, req.to, &why)) {
        case CServerRoom::ROOM_MALFORMED:
            Drop(req.dwLink, why);
            break;
        case CServerRoom::ROOM_BAD_VALUE:
            // The link may be gone already (a room call can end a seat): look it up again.
            if (CLinkState* p = FindLink(req.dwLink))
                Strike(*p, req.dwLink, why + " (request " + std::to_string(req.dwCode) + ")");
            break;
        default:
            break;
    }
}

// Strikes add up over the link's life, and good requests in between take none away here.
void CGameServer::Strike(CLinkState& link, DWORD dwLink, const std::string& why) {
    ++link.nStrikes;
    WriteLog("link %lu: refused: %s (%d of %d)", UL(dwLink), why.c_str(), link.nStrikes, SRV_MAX_STRIKES);
    if (link.nStrikes >= SRV_MAX_STRIKES) Drop(dwLink, "keeps sending bad values");
}

// Only queues the link. Closing it here would destroy the state that a handler further up may
// still hold by reference. A second drop of a queued link is ignored, so the first reason is the
// one logged.
void CGameServer::Drop(DWORD dwLink, const std::string& why) {
    for (const auto& d : m_drops)
        if (d.first == dwLink) return;
    m_drops.emplace_back(dwLink, why);
}

// Loops until the queue is empty, because a table told of a leaving player may drop further links
// while this runs.
void CGameServer::DropPending() {
    while (!m_drops.empty()) {
        const auto d = m_drops.front();
        m_drops.erase(m_drops.begin());
        auto it = m_links.find(d.first);
        if (it == m_links.end()) continue;
        CLinkState& link = it->second;
        WriteLog("link %lu: dropped: %s (user %lu, table %d, seat %d)", UL(d.first), d.second.c_str(),
                 UL(link.dwUser), link.nTable, link.nSeat);
        // The link and its place are copied out and the entry erased before the table hears of it.
        // Whatever the table then sends to this link finds no entry in SendNotify and is skipped.
        std::unique_ptr<CServerLink> pLink = std::move(link.pLink);
        const BOOL bEntered = link.bEntered, bLookOn = link.bLookOn;
        const int nTable = link.nTable, nSeat = link.nSeat;
        m_links.erase(it);
        pLink->Close();
        // TRUE marks a seat lost with its connection; the leaves a client asks for pass FALSE.
        if (bEntered) GetTable(nTable)->Leave(nSeat, TRUE);
        if (bLookOn) GetTable(nTable)->StopLooking(d.first);
    }
}

// ---------------------------------------------------------------- sending

void CGameServer::SendReply(const CReplyTo& to, DWORD dwResult, const std::vector<BYTE>& body) {
    // Nothing is sent to a link that is gone or for a request whose sender does not wait, so
    // handlers may call this without asking first.
    CLinkState* pLink = FindLink(to.dwLink);
    if (pLink == nullptr || !to.bWaits) return;
    if (to.nFault == FAULT_DELAY) {
        WriteLog("link %lu: fault: the reply to %lu waits %lu ms", UL(to.dwLink), UL(to.dwCode),
                 UL(to.dwFaultArg));
        // Keeps its own copy of the body and the address, with the due time counted from now. The
        // observer and the seat log hear of the reply when it really goes out.
        m_delayed.push_back(CDelayedReply{GetTickCount() + to.dwFaultArg, to, dwResult, body});
        return;
    }
    if (to.nFault != FAULT_NONE)
        WriteLog("link %lu: fault %d on the reply to %lu", UL(to.dwLink), to.nFault, UL(to.dwCode));
    if (m_observer) m_observer(to.dwLink, TRUE, dwResult, body);
    LogSeat(to.dwLink, SEAT_LOG_REPLY, dwResult, to.dwCode, body);
    // The remaining kinds of fault are played by the link itself, which gets the kind with the
    // reply.
    if (!pLink->pLink->Reply(to.dwSeq, dwResult, body, to.nFault))
        Drop(to.dwLink, "a reply could not be sent");
}

void CGameServer::SendNotify(DWORD dwLink, DWORD dwCode, const std::vector<BYTE>& body) {
    CLinkState* pLink = FindLink(dwLink);
    if (pLink == nullptr) return;
    // The observer and the log are told before the send, so they also hold a notification that
    // then fails.
    if (m_observer) m_observer(dwLink, FALSE, dwCode, body);
    LogSeat(dwLink, SEAT_LOG_OUT, dwCode, 0, body);
    if (!pLink->pLink->Notify(dwCode, body)) Drop(dwLink, "a notification could not be sent");
}

// ---------------------------------------------------------------- handlers

void CGameServer::OnCheckVersion(CLinkState&, const CRequest& req) {
    SendReply(req.to, SRV_RC_OK, SrvMakeVersion(m_settings.nVersionMajor, m_settings.nVersionMinor));
}

// Handles the three ways in: looking on, returning to a seat of a running hand, and taking a seat.
// Each sets the link's state before its reply goes out, because LogSeat reads it. A refused link
// stays open and may try again.
void CGameServer::OnEnterGame(CLinkState& link, const CRequest& req) {
    CLoginInfo login;
    SrvReadLogin(req.body, &login);
    DWORD dwResult = SRV_RC_ENTER_FAILED;
    const char* pszWhy = nullptr;
    CServerTable* pTable = GetTable(login.nTable);
    std::vector<BYTE> state;
    // A link holds one place at a time, so one that is in the match room has to leave it before it
    // can sit down or look on.
    if (link.bEntered || link.bLookOn || link.nMatch != MATCH_NONE) {
        pszWhy = "the link has entered already";
    } else if (login.nRoom != m_settings.table.nRoomId || pTable == nullptr) {
        pszWhy = "no such room or table";
        if (login.bLookOn) dwResult = SRV_RC_NO_LOOK_ON;
    } else if (login.bLookOn) {
        // A looker-on is refused when its user is in on any link, seated or looking. For a player
        // further down only seated links count, so a user who looks on elsewhere may still sit
        // down.
        for (const auto& it : m_links)
            if ((it.second.bEntered || it.second.bLookOn) && it.second.dwUser == login.dwUserId)
                pszWhy = "the user is in on another link";
        if (pszWhy == nullptr) {
            dwResult = pTable->LookOn(login.dwUserId, login.nSeat, req.dwLink, &state);
            if (dwResult != SRV_RC_LOOKING_ON && dwResult != SRV_RC_ENTERED)
                pszWhy = "no player to look on at";
        }
        if (pszWhy == nullptr) {
            WriteLog("link %lu: user %lu looks on at table %d seat %d", UL(req.dwLink), UL(login.dwUserId),
                     login.nTable, login.nSeat);
            link.bLookOn = TRUE;
            link.dwUser = login.dwUserId;
            link.nTable = login.nTable;
            link.nSeat = login.nSeat;
            // 210220 while a hand runs; between hands the looker-on enters as at an idle table.
            SendReply(req.to, dwResult, state);
            // Called after the reply, so the client has the table's state before whatever follows
            // it.
            pTable->AfterReturn(req.dwLink);
            // A scripted table of four bots has nobody to start it: its first looker-on does.
            const CTableConfig& cfg = m_configs[static_cast<size_t>(login.nTable)];
            // The tests for hands played and hands left keep a later looker-on from starting the
            // script again. A script that gives no number of hands plays one.
            if (cfg.nBots >= CServerTable::SEATS && cfg.pScript && !pTable->IsHandRunning() &&
                pTable->GetHandsPlayed() == 0 && pTable->GetBotHandsLeft() == 0)
                pTable->PlayBotHands(cfg.pScript->nHands > 0 ? cfg.pScript->nHands : 1);
            return;
        }
    } else {
        for (const auto& it : m_links)
            if (it.second.bEntered && it.second.dwUser == login.dwUserId)
                pszWhy = "the user is in on another link";
        // Tried before Enter, which would turn the user away because a hand runs. A result of 0
        // means this user has no seat to come back to.
        if (pszWhy == nullptr && pTable->Return(login.dwUserId, login.nSeat, req.dwLink, &state) != 0) {
            // Back at its seat of a running hand: the state, then the state notice.
            WriteLog("link %lu: user %lu returns to table %d seat %d", UL(req.dwLink), UL(login.dwUserId),
                     login.nTable, login.nSeat);
            link.bEntered = TRUE;
            link.dwUser = login.dwUserId;
            link.nTable = login.nTable;
            link.nSeat = login.nSeat;
            SendReply(req.to, SRV_RC_REENTERED, state);
            pTable->AfterReturn(req.dwLink);
            return;
        }
        if (pszWhy == nullptr) {
            dwResult = pTable->Enter(login.dwUserId, login.nSeat, req.dwLink);
            if (dwResult != SRV_RC_ENTERED)
                pszWhy = dwResult == SRV_RC_WAIT_RESULT ? "a hand runs" : "the seat is taken";
        }
    }
    WriteLog("link %lu: user %lu enters table %d seat %d: %s", UL(req.dwLink), UL(login.dwUserId),
             login.nTable, login.nSeat, pszWhy != nullptr ? pszWhy : "seated");
    if (pszWhy != nullptr) {
        // Refusals of every kind end here with an empty body; dwResult alone tells the client
        // which it was.
        SendReply(req.to, dwResult, {});
        return;
    }
    link.bEntered = TRUE;
    link.dwUser = login.dwUserId;
    link.nTable = login.nTable;
    link.nSeat = login.nSeat;
    // The link's state is already set here, so if the room asks RoomLinks it finds the new user
    // among them.
    m_pRoom->OnEntered(login.dwUserId);
    SendReply(req.to, SRV_RC_ENTERED, pTable->MakeBaseRecord());
    // Comes after the reply for the same reason as AfterReturn: the client needs the base record
    // first.
    pTable->AfterEnter();
}

void CGameServer::OnStart(CLinkState& link, const CRequest&) {
    // The handler table has matched the head already, so the link is seated and its table exists.
    GetTable(link.nTable)->Ready(link.nSeat);
}

void CGameServer::OnInGameCheck(CLinkState& link, const CRequest& req) {
    // No body: one would replace the client's room options word.
    const BOOL bRunning = link.bEntered && GetTable(link.nTable)->IsHandRunning();
    SendReply(req.to, bRunning ? SRV_RC_GAME_RUNNING : SRV_RC_OK, {});
}

// Leaves the match room without asking, then asks the room whether the seat may be left. A refusal
// is answered with the room's code and keeps the seat; a leave that is granted keeps the link
// open.
void CGameServer::OnLeave(CLinkState& link, const CRequest& req) {
    if (link.nMatch != MATCH_NONE) {
        WriteLog("link %lu: user %lu leaves the match room", UL(req.dwLink), UL(link.dwUser));
        link.nMatch = MATCH_NONE;
    }
    CRoomLink from;
    from.dwLink = req.dwLink;
    from.dwUser = link.dwUser;
    from.nTable = link.nTable;
    from.nSeat = link.nSeat;
    from.bSeated = link.bEntered;
    std::vector<BYTE> body;
    const DWORD dwResult = m_pRoom->CheckLeave(from, &body);
    // Sent while the link still counts as seated, since the seat log skips a link without a place.
    SendReply(req.to, dwResult, body);
    if (dwResult != SRV_RC_OK) {
        WriteLog("link %lu: user %lu may not leave yet (%lu)", UL(req.dwLink), UL(link.dwUser), UL(dwResult));
        return;
    }
    if (!link.bEntered) return;
    WriteLog("link %lu: user %lu leaves table %d", UL(req.dwLink), UL(link.dwUser), link.nTable);
    // Cleared before the table is told, so the link no longer counts as seated while the table
    // handles the leave.
    link.bEntered = FALSE;
    GetTable(link.nTable)->Leave(link.nSeat, FALSE);
}

// A report and not a question: no reply is sent from here, and a report about another user changes
// nothing.
void CGameServer::OnHallLeave(CLinkState& link, const CRequest& req) {
    const DWORD dwUser = static_cast<DWORD>(req.body.Word(SrvHead::W_USER));
    WriteLog("link %lu: the hall reports user %lu left seat %ld", UL(req.dwLink), UL(dwUser),
             static_cast<long>(req.body.Word(3)));
    // The hall also reports other users leaving; only the link's own user
    // counts, and it has left already: no room rule keeps it.
    if (!link.bEntered || dwUser != link.dwUser) return;
    link.bEntered = FALSE;
    GetTable(link.nTable)->Leave(link.nSeat, FALSE);
}

void CGameServer::OnWelfareQuery(CLinkState& link, const CRequest& req) {
    // The activity asked for is at byte 20 (some callers put it at 16).
    if (req.body.Size() < 24) {
        // The two fields are words 4 and 5, and word 5 ends at byte 24. The handler table asks
        // only for the shorter common head, so the length has to be tested here.
        WriteLog("link %lu: user %lu: a welfare query of %lu bytes, shorter than its fields; refused",
                 UL(req.dwLink), UL(link.dwUser), UL(req.body.Size()));
        SendReply(req.to, SRV_RC_BAD_PARAMETER, {});
        return;
    }
    // Activity 0 is a client's question while none was announced to it: it is
    // answered with the record of none (ActID 0, not granting), made now.
    const int32_t nActivity = req.body.Word(5) != 0 ? req.body.Word(5) : req.body.Word(4);
    // Word 5 wins unless it is 0: words 4 and 5 holding 7 and 0 ask for activity 7, and two zeros
    // ask for activity 0.
    if (nActivity < 0) {
        WriteLog("link %lu: user %lu: a welfare query for activity %ld; refused", UL(req.dwLink),
                 UL(link.dwUser), static_cast<long>(nActivity));
        SendReply(req.to, SRV_RC_BAD_PARAMETER, {});
        return;
    }
    std::vector<BYTE> body;
    const DWORD dwResult = m_pRoom->WelfareQuery(nActivity, &body);
    WriteLog("link %lu: user %lu: welfare query for activity %ld answered %lu", UL(req.dwLink),
             UL(link.dwUser), static_cast<long>(nActivity), UL(dwResult));
    SendReply(req.to, dwResult, body);
}

void CGameServer::AnnounceWelfare(DWORD dwLink, int32_t nActivity) {
    CWireRecord r(SrvWelfareNotice::SIZE);
    r.Put(SrvWelfareNotice::W_ACTIVITY, nActivity);
    SendNotify(dwLink, SRV_GN_WELFARE_ACTIVITY, r.Bytes());
}

// Sends to the seated links of one table, or of all tables when nTable is negative. Lookers-on get
// nothing, and without a scenario both texts are empty.
void CGameServer::SendShareTexts(int nTable) {
    const CRoomScenario* pScenario = m_settings.pScenario.get();
    const std::vector<BYTE> body =
        pScenario != nullptr ? SrvMakeShareTexts(pScenario->share.strLink, pScenario->share.strPicture)
                             : SrvMakeShareTexts("", "");
    // The numbers are collected first and looked up again by SendNotify, so no iterator into
    // m_links is held while sending.
    std::vector<DWORD> links;
    for (const auto& it : m_links)
        if (it.second.bEntered && (nTable < 0 || it.second.nTable == nTable)) links.push_back(it.first);
    for (DWORD dwLink : links) SendNotify(dwLink, SRV_GN_SHARE_TEXTS, body);
}

void CGameServer::OnWelfareNote(CLinkState& link, const CRequest& req) {
    using W = SrvWelfareNote;
    const CWireBody& b = req.body;
    // The handler table has checked only that the link has entered. The four fields have their own
    // places in this record, so HeadMatches cannot compare them.
    if (b.Word(W::W_ROOM) != m_settings.table.nRoomId || b.Word(W::W_TABLE) != link.nTable ||
        b.Word(W::W_SEAT) != link.nSeat || static_cast<DWORD>(b.Word(W::W_USER)) != link.dwUser) {
        Drop(req.dwLink, "a welfare note for a seat the link does not hold");
        return;
    }
    // The activity, when there is one; nothing otherwise.
    const int32_t nActivity = m_pRoom->GetWelfare().nId;
    if (nActivity != 0) AnnounceWelfare(req.dwLink, nActivity);
}

void CGameServer::OnNotifyFailed(CLinkState& link, const CRequest& req) {
    // Words 5 and 7 are within the body because the handler table asks for 32 bytes, which are
    // words 0 to 7.
    WriteLog("link %lu: user %lu could not handle notification %lu (%lu bytes)", UL(req.dwLink),
             UL(link.dwUser), UL(static_cast<DWORD>(req.body.Word(5))),
             UL(static_cast<DWORD>(req.body.Word(7))));
}

void CGameServer::OnIgnored(CLinkState&, const CRequest& req) {
    if (req.to.bWaits) SendReply(req.to, SRV_RC_OK, {});
}

void CGameServer::OnPulse(CLinkState& link, const CRequest& req) {
    WriteLog("link %lu: user %lu pulse: average %ld ms, largest %ld ms", UL(req.dwLink), UL(link.dwUser),
             static_cast<long>(req.body.Word(1)), static_cast<long>(req.body.Word(2)));
    if (req.to.bWaits) SendReply(req.to, SRV_RC_OK, {});
}

// ---------------------------------------------------------------- room host

void CGameServer::OnHandEnd(const CServerTable& table, const std::vector<BYTE>& result) {
    // The room hears of the end first, before the share texts go out and the result is logged.
    m_pRoom->OnHandEnd(table);
    if (m_settings.pScenario && m_settings.pScenario->share.bSet) SendShareTexts(table.GetTableNo());
    if (m_seatLog.IsOpen())
        m_seatLog.Write(SrvHandResultLine(*GetTable(table.GetTableNo()), result, GetTickCount()));
}

void CGameServer::OnHandStart(const CServerTable& table) {
    if (m_seatLog.IsOpen()) m_seatLog.Write(SrvHandStartLine(*GetTable(table.GetTableNo()), GetTickCount()));
}

void CGameServer::OnHandRefused(const CServerTable& table, int nCode, int nSeat) {
    // A player refused for want of silver hears of the room's welfare
    // activity again: a client that may claim it does so while no hand runs.
    if (nCode != TABLE_ERR_SILVER || nSeat < 0 || nSeat >= CServerTable::SEATS) return;
    // Only a player with a link can be told: a bot's seat and a seat whose link is 0 are passed
    // over, as is a room with no activity.
    const CServerTable::CSeat& seat = table.GetSeat(nSeat);
    const int32_t nActivity = m_pRoom->GetWelfare().nId;
    if (seat.kind == CServerTable::SEAT_PLAYER && seat.dwLink != 0 && nActivity != 0)
        AnnounceWelfare(seat.dwLink, nActivity);
}

void CGameServer::DropLink(const CServerTable&, DWORD dwLink) {
    // Only queued, so a table may call this in the middle of its own Tick; its Leave runs later
    // from DropPending.
    Drop(dwLink, "dropped by the table script");
}

void CGameServer::OnScriptError(const CServerTable& table, const std::string& why) {
    WriteLog("server: the script of table %d stopped it: %s", table.GetTableNo(), why.c_str());
}

void CGameServer::BotSays(const CServerTable&, int, DWORD dwUser, const std::string& text) {
    m_pRoom->BotSays(dwUser, text);
}

void CGameServer::SeatStart(const CServerTable& table, int nSeat, DWORD dwUser, int32_t* pnScore,
                            int32_t* pnSilver) {
    m_pRoom->SeatStart(table.GetTableNo(), nSeat, dwUser, pnScore, pnSilver);
}

DWORD CGameServer::BotUser(const CServerTable& table, int nSeat) {
    return m_pRoom->BotUser(table.GetTableNo(), nSeat);
}

// Gives the room a copied list of everyone in it: seated users, lookers-on and those in the match
// room. The room can then send to them without walking m_links itself.
std::vector<CRoomLink> CGameServer::RoomLinks() {
    std::vector<CRoomLink> out;
    for (const auto& it : m_links) {
        const CLinkState& l = it.second;
        // A looker-on is in the room too: it hears the chat (not seated, so no table's own traffic).
        if (l.dwUser == 0 || (!l.bEntered && !l.bLookOn && l.nMatch == MATCH_NONE)) continue;
        CRoomLink r;
        r.dwLink = it.first;
        r.dwUser = l.dwUser;
        r.nTable = l.nTable;
        r.nSeat = l.nSeat;
        r.bSeated = l.bEntered;
        r.nMatch = l.nMatch;
        out.push_back(r);
    }
    return out;
}

void CGameServer::SetMatchPlace(DWORD dwLink, DWORD dwUser, int nMatch, int nTable, int nSeat) {
    CLinkState* p = FindLink(dwLink);
    // A seated link keeps its table and seat; overwriting them would make its next game request
    // fail HeadMatches and cost it the link.
    if (p == nullptr || p->bEntered) return;
    p->dwUser = dwUser;
    p->nMatch = nMatch;
    p->nTable = nTable;
    p->nSeat = nSeat;
}

// Gives up a seat on the room's behalf: the rule behind CheckLeave is not asked again and no reply
// is sent, as this link asked for nothing.
void CGameServer::LeaveTable(DWORD dwLink) {
    CLinkState* p = FindLink(dwLink);
    if (p == nullptr || !p->bEntered) return;
    WriteLog("link %lu: user %lu leaves table %d with the others' leave", UL(dwLink), UL(p->dwUser),
             p->nTable);
    p->bEntered = FALSE;
    GetTable(p->nTable)->Leave(p->nSeat, FALSE);
}

// ---------------------------------------------------------------- push port

std::string CGameServer::ExecutePush(const CPushCommand& cmd, BOOL bInScript) {
    // Answers exactly "ok", or "error: " and a reason. RunScript depends on both forms.
    std::string answer;
    if (cmd.nVerb == PUSH_SCRIPT) {
        // The flag stops a script from starting another, which could otherwise call itself without
        // end.
        answer = bInScript ? "error: no script inside a script" : RunScript(cmd.strFile);
        WriteLog("push port: script %s: %s", cmd.strFile.c_str(), answer.c_str());
        return answer;
    }
    if (cmd.nVerb == PUSH_TABLE) {
        // InjectStep answers with an empty text when the step was taken and with the reason
        // otherwise; both are turned into the common form below.
        CServerTable* pTable = GetTable(cmd.nTable);
        answer = pTable == nullptr ? "error: no table " + std::to_string(cmd.nTable)
                                   : pTable->InjectStep(cmd.step);
        if (pTable != nullptr) answer = answer.empty() ? "ok" : "error: " + answer;
        WriteLog("push port: table %d %s: %s", cmd.nTable, SrvScriptActionName(cmd.step.nAction),
                 answer.c_str());
        return answer;
    }
    if (cmd.nVerb == PUSH_WELFARE || cmd.nVerb == PUSH_WELFARE_CONFIG || cmd.nVerb == PUSH_CLOCK ||
        cmd.nVerb == PUSH_SHARE) {
        answer = "ok";
        std::string what;
        if (cmd.nVerb == PUSH_WELFARE) {
            what = "welfare " + std::to_string(cmd.nValue);
            std::vector<DWORD> links;
            for (const auto& it : m_links)
                if (it.second.bEntered) links.push_back(it.first);
            for (DWORD d : links) AnnounceWelfare(d, cmd.nValue);
        } else if (cmd.nVerb == PUSH_WELFARE_CONFIG) {
            what = "welfare-config " + cmd.strSetting;
            std::string why;
            if (!m_pRoom->SetWelfareKey(cmd.strSetting, &why)) answer = "error: " + why;
        } else if (cmd.nVerb == PUSH_CLOCK) {
            what = "clock " + std::to_string(cmd.tClock);
            m_pRoom->SetClock(cmd.tClock);
        } else {
            what = "share";
            SendShareTexts(-1);
        }
        WriteLog("push port: %s: %s", what.c_str(), answer.c_str());
        return answer;
    }
    // The loop does not stop at a match, so for a user with a seat on one link and a looker-on's
    // place on another the later one in the map is used.
    DWORD dwLink = 0;
    for (const auto& it : m_links)
        if (it.second.dwUser == cmd.dwUser &&
            (it.second.bEntered || it.second.bLookOn || it.second.nMatch != MATCH_NONE))
            dwLink = it.first;
    CLinkState* pLink = dwLink != 0 ? FindLink(dwLink) : nullptr;
    // Indexed by nVerb, so the order must follow the verbs' values. Verbs answered further up do
    // not get here; a new one that does needs its name added.
    static const char* const kVerbs[] = {"push", "drop", "close", "script", "state", "table"};
    if (pLink == nullptr) {
        answer = "error: user " + std::to_string(cmd.dwUser) + " has no link";
    } else if (cmd.nVerb == PUSH_STATE) {
        answer = pLink->bEntered && GetTable(pLink->nTable)->PushState(pLink->nSeat)
                     ? "ok"
                     : "error: no seat to send";
    } else if (cmd.nVerb == PUSH_NOTIFY) {
        SendNotify(dwLink, cmd.dwCode, cmd.body);
        answer = "ok";
    } else if (cmd.nVerb == PUSH_DROP) {
        // Queues a full drop, which erases the link and frees its seat. The last branch below only
        // shuts the connection and leaves the entry in m_links.
        Drop(dwLink, "dropped by the push port");
        answer = "ok";
    } else {
        pLink->pLink->ShutDown();
        answer = "ok";
    }
    if (cmd.nVerb == PUSH_NOTIFY)
        WriteLog("push port: push %lu %lu (%lu bytes): %s", UL(cmd.dwUser), UL(cmd.dwCode),
                 UL(static_cast<DWORD>(cmd.body.size())), answer.c_str());
    else
        WriteLog("push port: %s %lu: %s", kVerbs[cmd.nVerb], UL(cmd.dwUser), answer.c_str());
    return answer;
}

// Reads the whole file, then carries out its lines one by one and stops at the first that fails.
// What the earlier lines did is not undone.
std::string CGameServer::RunScript(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return "error: cannot read the script";
    std::string text;
    char buf[65536];
    // The last, shorter piece makes read fail although it brought bytes, so gcount is asked too;
    // otherwise the end of the file would be lost.
    while (in.read(buf, sizeof(buf)) || in.gcount() > 0) {
        text.append(buf, static_cast<size_t>(in.gcount()));
        // Tested after each piece, so a huge file is given up at most one buffer past the limit.
        if (text.size() > PUSH_MAX_SCRIPT) return "error: the script is larger than 8 MiB";
    }
    size_t start = 0;
    int nLine = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a line end still counts as a line.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // Counted before blank lines and comments are skipped, so the number in an error is the
        // line's number in the file.
        ++nLine;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        CPushCommand cmd;
        std::string error;
        if (!SrvParsePushLine(line.data(), line.size(), &cmd, &error))
            return "error: line " + std::to_string(nLine) + ": " + error;
        const std::string answer = ExecutePush(cmd, TRUE);
        if (answer != "ok")
            return "error: line " + std::to_string(nLine) + ": " + answer.substr(answer.find(' ') + 1);
        // A drop takes effect before the next line, so a later command for the same user finds no
        // link, as it would if the lines had come as separate messages.
        DropPending();
    }
    return "ok";
}
