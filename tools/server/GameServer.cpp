#include "tools/server/GameServer.h"

#include "net/util/YskUtil.h"
#include "platform/base/Clock.h"
#include "tools/server/ServerCodes.h"

namespace {

// How often the server thread looks at its clocks while no message comes.
constexpr DWORD kPollMs = 20;
// Messages kept for a link whose opening the server has not heard of yet.
constexpr size_t kMaxParked = 64;

unsigned long UL(DWORD v) {
    return static_cast<unsigned long>(v);
}

}  // namespace

// The framework requests, by code; game requests go to the link's table.
const CGameServer::CHandler CGameServer::s_handlers[] = {
    {SRV_GR_CHECK_VERSION, 0, NEEDS_NOTHING, &CGameServer::OnCheckVersion},
    {SRV_GR_ENTER_GAME, SrvLoginRecord::SIZE, NEEDS_NOTHING, &CGameServer::OnEnterGame},
    {SRV_GR_PULSE, 0, NEEDS_NOTHING, &CGameServer::OnIgnored},
    {SRV_GR_START, SrvHead::SIZE, NEEDS_SEAT_HEAD, &CGameServer::OnStart},
    {SRV_GR_IN_GAME_CHECK, SrvHead::SIZE, NEEDS_HEAD_IF_SEATED, &CGameServer::OnInGameCheck},
    {SRV_GR_LEAVE_GAME, SrvHead::SIZE, NEEDS_HEAD_IF_SEATED, &CGameServer::OnLeave},
    {SRV_GR_HALL_LEAVE, SrvHead::SIZE, NEEDS_NOTHING, &CGameServer::OnHallLeave},
    {SRV_GR_WELFARE_QUERY, 24, NEEDS_HEAD_IF_SEATED, &CGameServer::OnWelfareQuery},
    {SRV_GR_WELFARE_CONFIG, SrvWelfareNote::SIZE, NEEDS_ENTRY, &CGameServer::OnWelfareNote},
    {SRV_GR_NOTIFY_FAILED, 32, NEEDS_NOTHING, &CGameServer::OnNotifyFailed},
};

CGameServer::CGameServer(const CServerSettings& settings) : m_settings(settings) {
    for (int i = 0; i < settings.nTables; ++i)
        m_tables.push_back(std::make_unique<CServerTable>(i, settings.table, *this));
    m_faults = settings.faults;
}

CGameServer::~CGameServer() {
    Stop();
    Shutdown();
    if (m_listener != INVALID_SOCKET) MJ_CloseSocket(m_listener);
}

BOOL CGameServer::Open() {
    DWORD dwAddr = 0;
    MJ_ResolveAddress("127.0.0.1", &dwAddr);
    m_listener = MJ_ListenTcp(dwAddr, m_settings.wPort, 16);
    if (m_listener == INVALID_SOCKET) {
        WriteLog("server: cannot listen on 127.0.0.1:%u, error %d", static_cast<unsigned>(m_settings.wPort),
                 WSAGetLastError());
        return FALSE;
    }
    MJ_GetSockName(m_listener, nullptr, &m_wPort);
    WriteLog("server: listening on 127.0.0.1:%u with %d tables", static_cast<unsigned>(m_wPort),
             m_settings.nTables);
    return TRUE;
}

void CGameServer::Stop() {
    m_stop.SetEvent();
}

BOOL CGameServer::WaitRunning(DWORD dwMs) {
    return m_running.Wait(dwMs);
}

void CGameServer::AddFault(const CServerFault& fault) {
    std::lock_guard<std::mutex> lock(m_faultLock);
    m_faults.push_back(fault);
}

int CGameServer::TakeFault(DWORD dwCode, DWORD* pdwArg) {
    std::lock_guard<std::mutex> lock(m_faultLock);
    for (auto it = m_faults.begin(); it != m_faults.end(); ++it)
        if (it->dwCode == dwCode) {
            const int nKind = it->nKind;
            *pdwArg = it->dwArg;
            m_faults.erase(it);
            return nKind;
        }
    return FAULT_NONE;
}

CServerTable* CGameServer::GetTable(int nTable) {
    return nTable >= 0 && nTable < static_cast<int>(m_tables.size())
               ? m_tables[static_cast<size_t>(nTable)].get()
               : nullptr;
}

BOOL CGameServer::GetLinkPlace(DWORD dwLink, int* pTable, int* pSeat) const {
    auto it = m_links.find(dwLink);
    if (it == m_links.end() || !it->second.bEntered) return FALSE;
    *pTable = it->second.nTable;
    *pSeat = it->second.nSeat;
    return TRUE;
}

CGameServer::CLinkState* CGameServer::FindLink(DWORD dwLink) {
    auto it = m_links.find(dwLink);
    return it != m_links.end() ? &it->second : nullptr;
}

// ---------------------------------------------------------------- threads

DWORD CGameServer::AcceptorProc(void* pArg) {
    return static_cast<CGameServer*>(pArg)->AcceptorMain();
}

DWORD CGameServer::AcceptorMain() {
    const BYTE* pKey = m_settings.link.GetKeyRow(2);
    while (!m_stop.Wait(0)) {
        if (!(MJ_WaitSocket(m_listener, FD_READ, 100) & FD_READ)) continue;
        WORD wPeerPort = 0;
        const SOCKET s = MJ_Accept(m_listener, nullptr, &wPeerPort);
        if (s == INVALID_SOCKET) continue;
        const DWORD dwLink = m_nextLinkId.fetch_add(1) + 1;
        auto pLink = std::make_unique<CServerLink>(dwLink, m_dwThreadId, pKey, m_settings.link.GetGreeting());
        // The link opens once the greeting is in; a client that sends none is let go.
        if (!pLink->Attach(s, nullptr, m_dwThreadId, 1, nullptr, 0, m_settings.dwGreetingWaitMs, "127.0.0.1",
                           wPeerPort, 5)) {
            WriteLog("link %lu: no greeting from port %u, closed", UL(dwLink),
                     static_cast<unsigned>(wPeerPort));
            pLink.reset();
            YskPostThreadMessage(m_dwThreadId, WM_SERVER_LINK_FAILED, dwLink, 0);
            continue;
        }
        CServerLink* pRaw = pLink.release();
        if (!YskPostThreadMessage(m_dwThreadId, WM_SERVER_NEW_LINK, dwLink, reinterpret_cast<LPARAM>(pRaw)))
            delete pRaw;
    }
    return 0;
}

void CGameServer::Run() {
    m_dwThreadId = YskGetCurrentThreadId();
    YskEnsureQueue();
    DWORD dwAcceptor = 0;
    m_hAcceptor = YskBeginThread(AcceptorProc, this, &dwAcceptor);
    if (m_hAcceptor == nullptr) {
        WriteLog("server: the acceptor thread did not start");
        return;
    }
    m_running.SetEvent();
    for (;;) {
        CEvent* pStop = &m_stop;
        const DWORD r = YskWaitForEvents(&pStop, 1, kPollMs, TRUE);
        if (r == WAIT_OBJECT_0 || (m_pStopFlag != nullptr && m_pStopFlag->load())) break;
        // What fell due before the messages came is done first, so a reply
        // delayed past a request goes out before that request's answer.
        Tick();
        YskMsg msg;
        while (YskPeekMessage(&msg)) {
            HandleMessage(msg);
            DropPending();
        }
        Tick();
    }
    Shutdown();
}

void CGameServer::Shutdown() {
    m_stop.SetEvent();
    if (m_hAcceptor != nullptr) {
        YskWaitForThread(m_hAcceptor, INFINITE);
        YskCloseThread(m_hAcceptor);
        m_hAcceptor = nullptr;
    }
    for (auto& it : m_links) it.second.pLink->Close();
    m_links.clear();
    for (auto& it : m_parked)
        for (auto& m : it.second) FreeSocketMessage(m.first, m.second);
    m_parked.clear();
    // What the links and the acceptor posted last is freed with the queue.
    if (m_dwThreadId == YskGetCurrentThreadId()) {
        YskMsg msg;
        while (YskPeekMessage(&msg)) {
            if (msg.message == WM_SOCKET_MESSAGE) FreeSocketMessage(msg.wParam, msg.lParam);
            if (msg.message == WM_SERVER_NEW_LINK) delete reinterpret_cast<CServerLink*>(msg.lParam);
        }
    }
}

void CGameServer::Tick() {
    const DWORD now = GetTickCount();
    for (size_t i = 0; i < m_delayed.size();) {
        if (!SrvTickReached(now, m_delayed[i].dwDue)) {
            ++i;
            continue;
        }
        CDelayedReply d = std::move(m_delayed[i]);
        m_delayed.erase(m_delayed.begin() + static_cast<std::ptrdiff_t>(i));
        d.to.nFault = FAULT_NONE;
        WriteLog("link %lu: the delayed reply to %lu goes out", UL(d.to.dwLink), UL(d.to.dwCode));
        SendReply(d.to, d.dwResult, d.body);
    }
    for (auto& t : m_tables) t->Tick();
    DropPending();
}

// ---------------------------------------------------------------- messages

void CGameServer::HandleMessage(const YskMsg& msg) {
    const DWORD dwLink = static_cast<DWORD>(msg.wParam);
    // The acceptor opens links one by one, in the order of their numbers.
    if ((msg.message == WM_SERVER_NEW_LINK || msg.message == WM_SERVER_LINK_FAILED) &&
        dwLink > m_dwSettledLinks)
        m_dwSettledLinks = dwLink;
    if (msg.message == WM_SERVER_NEW_LINK) {
        CLinkState state;
        state.pLink.reset(reinterpret_cast<CServerLink*>(msg.lParam));
        m_links[dwLink] = std::move(state);
        WriteLog("link %lu: open", UL(dwLink));
        auto parked = m_parked.find(dwLink);
        if (parked == m_parked.end()) return;
        std::vector<std::pair<WPARAM, LPARAM>> list = std::move(parked->second);
        m_parked.erase(parked);
        for (auto& m : list) {
            if (FindLink(dwLink) != nullptr)
                OnLinkMessage(dwLink, *reinterpret_cast<YskConnInfo*>(m.first),
                              *reinterpret_cast<YskMessage*>(m.second));
            FreeSocketMessage(m.first, m.second);
            DropPending();
        }
        return;
    }
    if (msg.message == WM_SERVER_LINK_FAILED) {
        auto parked = m_parked.find(dwLink);
        if (parked != m_parked.end()) {
            for (auto& m : parked->second) FreeSocketMessage(m.first, m.second);
            m_parked.erase(parked);
        }
        return;
    }
    if (msg.message != WM_SOCKET_MESSAGE) return;
    const auto* pInfo = reinterpret_cast<const YskConnInfo*>(msg.wParam);
    const auto* pMsg = reinterpret_cast<const YskMessage*>(msg.lParam);
    if (pInfo == nullptr || pMsg == nullptr) {
        FreeSocketMessage(msg.wParam, msg.lParam);
        return;
    }
    const DWORD dwId = pInfo->dwTag;
    if (FindLink(dwId) == nullptr) {
        // A link whose opening is still on the way (it is posted after the
        // greeting) has its messages kept; one already gone has them dropped.
        if (dwId > m_dwSettledLinks && dwId <= m_nextLinkId.load()) {
            std::vector<std::pair<WPARAM, LPARAM>>& list = m_parked[dwId];
            if (list.size() < kMaxParked) {
                list.emplace_back(msg.wParam, msg.lParam);
                return;
            }
        }
        FreeSocketMessage(msg.wParam, msg.lParam);
        return;
    }
    OnLinkMessage(dwId, *pInfo, *pMsg);
    FreeSocketMessage(msg.wParam, msg.lParam);
}

void CGameServer::OnLinkMessage(DWORD dwLink, const YskConnInfo& info, const YskMessage& msg) {
    CLinkState* pLink = FindLink(dwLink);
    if (pLink == nullptr) return;
    const DWORD dwCode = msg.header.dwCode;
    if (info.dwMsgSeq == 0) {  // the library's notice: the peer closed, or the stream broke
        Drop(dwLink, dwCode == YSK_NOTICE_CLOSED ? "closed by the client" : "broken stream");
        return;
    }
    CRequest req{dwLink, dwCode,
                 CWireBody(msg.pBody, msg.nBodyLength > 0 ? static_cast<DWORD>(msg.nBodyLength) : 0),
                 CReplyTo()};
    req.to.dwLink = dwLink;
    req.to.dwSeq = info.dwMsgSeq;
    req.to.dwCode = dwCode;
    req.to.bWaits = info.dwNeedReply != 0 ? TRUE : FALSE;
    DWORD dwArg = 0;
    req.to.nFault = TakeFault(dwCode, &dwArg);
    req.to.dwFaultArg = dwArg;
    if (req.to.nFault == FAULT_CLOSE) {
        WriteLog("link %lu: fault: closed on request %lu", UL(dwLink), UL(dwCode));
        pLink->pLink->ShutDown();
        return;
    }
    Dispatch(*pLink, req);
}

BOOL CGameServer::HeadMatches(const CLinkState& link, const CWireBody& body) const {
    return link.bEntered && body.HasWords(4) &&
                   static_cast<DWORD>(body.Word(SrvHead::W_USER)) == link.dwUser &&
                   body.Word(SrvHead::W_ROOM) == m_settings.table.nRoomId &&
                   body.Word(SrvHead::W_TABLE) == link.nTable && body.Word(SrvHead::W_SEAT) == link.nSeat
               ? TRUE
               : FALSE;
}

void CGameServer::Dispatch(CLinkState& link, const CRequest& req) {
    const DWORD dwLink = req.dwLink;
    for (const CHandler& h : s_handlers) {
        if (h.dwCode != req.dwCode) continue;
        if (req.body.Size() < h.nMinSize) {
            Drop(dwLink, "a request body too short for its code");
            return;
        }
        if ((h.dwNeeds == NEEDS_SEAT_HEAD && !HeadMatches(link, req.body)) ||
            (h.dwNeeds == NEEDS_ENTRY && !link.bEntered) ||
            (h.dwNeeds == NEEDS_HEAD_IF_SEATED && link.bEntered && !HeadMatches(link, req.body))) {
            Drop(dwLink, "a request for a seat the link does not hold");
            return;
        }
        (this->*h.pfn)(link, req);
        return;
    }
    if (CServerTable::IsRequestCode(req.dwCode)) {
        // Every game request names its sender: the common head, or (table
        // messages) the room and the user id.
        BOOL bSender = FALSE;
        if (req.dwCode == SRV_GR_TABLE_MESSAGE)
            bSender = link.bEntered && req.body.HasWords(2) &&
                              req.body.Word(SrvTableMessage::W_ROOM) == m_settings.table.nRoomId &&
                              static_cast<DWORD>(req.body.Word(SrvTableMessage::W_USER)) == link.dwUser
                          ? TRUE
                          : FALSE;
        else
            bSender = HeadMatches(link, req.body);
        if (!bSender) {
            Drop(dwLink, "a game request for a seat the link does not hold");
            return;
        }
        CServerTable* pTable = GetTable(link.nTable);
        if (pTable->OnGameRequest(link.nSeat, req.dwCode, req.body, req.to) != CServerTable::REQUEST_DONE)
            Drop(dwLink, "a malformed game request");
        return;
    }
    WriteLog("link %lu: unknown request %lu (%lu bytes)%s", UL(dwLink), UL(req.dwCode), UL(req.body.Size()),
             req.to.bWaits ? ", answered as unsupported" : "");
    if (req.to.bWaits) SendReply(req.to, SRV_RC_UNSUPPORTED, {});
}

void CGameServer::Drop(DWORD dwLink, const char* pszWhy) {
    for (const auto& d : m_drops)
        if (d.first == dwLink) return;
    m_drops.emplace_back(dwLink, pszWhy);
}

void CGameServer::DropPending() {
    while (!m_drops.empty()) {
        const auto d = m_drops.front();
        m_drops.erase(m_drops.begin());
        auto it = m_links.find(d.first);
        if (it == m_links.end()) continue;
        CLinkState& link = it->second;
        WriteLog("link %lu: dropped: %s (user %lu, table %d, seat %d)", UL(d.first), d.second,
                 UL(link.dwUser), link.nTable, link.nSeat);
        std::unique_ptr<CServerLink> pLink = std::move(link.pLink);
        const BOOL bEntered = link.bEntered;
        const int nTable = link.nTable, nSeat = link.nSeat;
        m_links.erase(it);
        pLink->Close();
        if (bEntered) GetTable(nTable)->Leave(nSeat, TRUE);
    }
}

// ---------------------------------------------------------------- sending

void CGameServer::SendReply(const CReplyTo& to, DWORD dwResult, const std::vector<BYTE>& body) {
    CLinkState* pLink = FindLink(to.dwLink);
    if (pLink == nullptr || !to.bWaits) return;
    if (to.nFault == FAULT_DELAY) {
        WriteLog("link %lu: fault: the reply to %lu waits %lu ms", UL(to.dwLink), UL(to.dwCode),
                 UL(to.dwFaultArg));
        m_delayed.push_back(CDelayedReply{GetTickCount() + to.dwFaultArg, to, dwResult, body});
        return;
    }
    if (to.nFault != FAULT_NONE)
        WriteLog("link %lu: fault %d on the reply to %lu", UL(to.dwLink), to.nFault, UL(to.dwCode));
    if (m_observer) m_observer(to.dwLink, TRUE, dwResult, body);
    if (!pLink->pLink->Reply(to.dwSeq, dwResult, body, to.nFault))
        Drop(to.dwLink, "a reply could not be sent");
}

void CGameServer::SendNotify(DWORD dwLink, DWORD dwCode, const std::vector<BYTE>& body) {
    CLinkState* pLink = FindLink(dwLink);
    if (pLink == nullptr) return;
    if (m_observer) m_observer(dwLink, FALSE, dwCode, body);
    if (!pLink->pLink->Notify(dwCode, body)) Drop(dwLink, "a notification could not be sent");
}

// ---------------------------------------------------------------- handlers

void CGameServer::OnCheckVersion(CLinkState&, const CRequest& req) {
    SendReply(req.to, SRV_RC_OK, SrvMakeVersion(m_settings.nVersionMajor, m_settings.nVersionMinor));
}

void CGameServer::OnEnterGame(CLinkState& link, const CRequest& req) {
    CLoginInfo login;
    SrvReadLogin(req.body, &login);
    DWORD dwResult = SRV_RC_ENTER_FAILED;
    const char* pszWhy = nullptr;
    CServerTable* pTable = GetTable(login.nTable);
    if (link.bEntered) {
        pszWhy = "the link has entered already";
    } else if (login.bLookOn) {
        pszWhy = "looking on is not offered";
        dwResult = 210020;  // no look-on seat
    } else if (login.nRoom != m_settings.table.nRoomId || pTable == nullptr) {
        pszWhy = "no such room or table";
    } else {
        for (const auto& it : m_links)
            if (it.second.bEntered && it.second.dwUser == login.dwUserId)
                pszWhy = "the user is in on another link";
        if (pszWhy == nullptr) {
            dwResult = pTable->Enter(login.dwUserId, login.nSeat, req.dwLink);
            if (dwResult != SRV_RC_ENTERED)
                pszWhy = dwResult == SRV_RC_WAIT_RESULT ? "a hand runs" : "the seat is taken";
        }
    }
    WriteLog("link %lu: user %lu enters table %d seat %d: %s", UL(req.dwLink), UL(login.dwUserId),
             login.nTable, login.nSeat, pszWhy != nullptr ? pszWhy : "seated");
    if (pszWhy != nullptr) {
        SendReply(req.to, dwResult, {});
        return;
    }
    link.bEntered = TRUE;
    link.dwUser = login.dwUserId;
    link.nTable = login.nTable;
    link.nSeat = login.nSeat;
    SendReply(req.to, SRV_RC_ENTERED, pTable->MakeBaseRecord());
    pTable->AfterEnter();
}

void CGameServer::OnStart(CLinkState& link, const CRequest&) {
    GetTable(link.nTable)->Ready(link.nSeat);
}

void CGameServer::OnInGameCheck(CLinkState& link, const CRequest& req) {
    // No body: one would replace the client's room options word.
    const BOOL bRunning = link.bEntered && GetTable(link.nTable)->IsHandRunning();
    SendReply(req.to, bRunning ? SRV_RC_GAME_RUNNING : SRV_RC_OK, {});
}

void CGameServer::OnLeave(CLinkState& link, const CRequest& req) {
    SendReply(req.to, SRV_RC_OK, {});
    if (!link.bEntered) return;
    WriteLog("link %lu: user %lu leaves table %d", UL(req.dwLink), UL(link.dwUser), link.nTable);
    link.bEntered = FALSE;
    GetTable(link.nTable)->Leave(link.nSeat, FALSE);
}

void CGameServer::OnHallLeave(CLinkState& link, const CRequest& req) {
    // The hall also reports other users leaving; only the link's own user counts.
    if (link.bEntered && static_cast<DWORD>(req.body.Word(SrvHead::W_USER)) == link.dwUser)
        OnLeave(link, req);
}

void CGameServer::OnWelfareQuery(CLinkState&, const CRequest& req) {
    // The activity asked for is at byte 20 (some callers put it at 16). A
    // record that grants nothing, made now: the client asks again in an hour.
    const int nActivity = req.body.Word(5) != 0 ? req.body.Word(5) : req.body.Word(4);
    SendReply(req.to, SRV_RC_OK, SrvMakeWelfareConfig(nActivity, PlatTime()));
}

void CGameServer::OnWelfareNote(CLinkState& link, const CRequest& req) {
    using W = SrvWelfareNote;
    const CWireBody& b = req.body;
    if (b.Word(W::W_ROOM) != m_settings.table.nRoomId || b.Word(W::W_TABLE) != link.nTable ||
        b.Word(W::W_SEAT) != link.nSeat || static_cast<DWORD>(b.Word(W::W_USER)) != link.dwUser)
        Drop(req.dwLink, "a welfare note for a seat the link does not hold");
}

void CGameServer::OnNotifyFailed(CLinkState& link, const CRequest& req) {
    WriteLog("link %lu: user %lu could not handle notification %lu (%lu bytes)", UL(req.dwLink),
             UL(link.dwUser), UL(static_cast<DWORD>(req.body.Word(5))),
             UL(static_cast<DWORD>(req.body.Word(7))));
}

void CGameServer::OnIgnored(CLinkState&, const CRequest& req) {
    if (req.to.bWaits) SendReply(req.to, SRV_RC_OK, {});
}
