/*
 * Connects test clients over the socket library and plays model players on them. Connect records
 * the connection's tag in per-thread maps; Pump drains the thread's message queue and uses the tag
 * to sort each notice into its owner's deque, from which WaitNotice takes it. PlayUntil steps the
 * players in turn, each step sending one request or passing one notice to the model, whose answers
 * refill the outbox. The maps are thread_local, so a client must be connected, pumped and closed
 * on the same thread.
 */
#include "tools/server/tests/TestClient.h"

#include <map>

#include "net/PacketCodec.h"

namespace {

// The clients of this thread, by connection tag.
thread_local std::map<DWORD, CTestClient*> t_clients;
thread_local std::map<DWORD, std::deque<CTestNotice>*> t_queues;

}  // namespace

CTestClient::CTestClient(const BYTE* pKey, const char* pszGreeting)
    : m_sock(pKey, 128, YSK_STEP_CIPHER, 0, 1, YSK_MAX_PIECE), m_greeting(pszGreeting) {}

CTestClient::~CTestClient() {
    Close();
}

bool CTestClient::Connect(WORD wPort) {
    YskEnsureQueue();
    if (!m_sock.Connect("127.0.0.1", wPort, 5, nullptr, YskGetCurrentThreadId(), 0, m_greeting.c_str(),
                        static_cast<DWORD>(m_greeting.size() + 1), 0, 0))
        return false;
    m_dwTag = m_sock.GetTag();
    t_clients[m_dwTag] = this;
    t_queues[m_dwTag] = &m_notices;
    return true;
}

void CTestClient::Close() {
    m_sock.Close();
    // The tag is nonzero only between a successful Connect and the first Close, so the
    // destructor's Close after an explicit one skips this part.
    if (m_dwTag != 0) {
        // Notices already queued for it are dropped with it.
        Pump(0);
        t_clients.erase(m_dwTag);
        t_queues.erase(m_dwTag);
        m_dwTag = 0;
    }
}

CTestReply CTestClient::Request(DWORD dwCode, const std::vector<BYTE>& body, BOOL bWait, DWORD dwTimeoutMs) {
    YskConnInfo info = {};
    info.dwNeedReply = bWait ? 1 : 0;
    YskMessage msg = {};
    msg.header.dwCode = dwCode;
    msg.nBodyLength = static_cast<LONG>(body.size());
    msg.pBody = body.empty() ? nullptr : const_cast<BYTE*>(body.data());
    YskMessage reply = {};
    CTestReply r;
    r.bOk = m_sock.SendRequest(info, msg, &reply, &r.bTimedOut, dwTimeoutMs, 0, 0, 1, nullptr, 0);
    r.dwCode = reply.header.dwCode;
    if (reply.pBody != nullptr && reply.nBodyLength > 0)
        r.body.assign(reply.pBody, reply.pBody + reply.nBodyLength);
    // The body was copied into r first, because the reply's buffer does not outlast this call.
    FreeMessageBody(&reply);
    return r;
}

void CTestClient::Listen(DWORD dwTag, std::deque<CTestNotice>* pQueue) {
    t_queues[dwTag] = pQueue;
}

void CTestClient::Unlisten(DWORD dwTag) {
    // Pumping before the erase lets messages already waiting reach the caller's queue; once the
    // tag is gone, Pump frees them undelivered.
    Pump(0);
    t_queues.erase(dwTag);
}

bool CTestClient::Pump(DWORD dwMs) {
    bool bGot = false;
    YskMsg msg;
    if (!YskPeekMessage(&msg)) {
        if (dwMs == 0 || YskWaitForEvents(nullptr, 0, dwMs, TRUE) != WAIT_OBJECT_0) return false;
        if (!YskPeekMessage(&msg)) return false;
    }
    do {
        if (msg.message != WM_SOCKET_MESSAGE) continue;
        const auto* pInfo = reinterpret_cast<const YskConnInfo*>(msg.wParam);
        const auto* pMsg = reinterpret_cast<const YskMessage*>(msg.lParam);
        auto it = t_queues.find(pInfo->dwTag);
        if (it != t_queues.end()) {
            CTestNotice n;
            n.dwCode = pMsg->header.dwCode;
            // The code alone does not decide: a message with one of these codes but a nonzero
            // sequence number is not marked as the library's.
            n.bLibrary =
                pInfo->dwMsgSeq == 0 && (n.dwCode == YSK_NOTICE_CLOSED || n.dwCode == YSK_NOTICE_ERROR);
            if (pMsg->pBody != nullptr && pMsg->nBodyLength > 0)
                n.body.assign(pMsg->pBody, pMsg->pBody + pMsg->nBodyLength);
            it->second->push_back(std::move(n));
            bGot = true;
        }
        // Messages whose tag has no queue are freed here too.
        FreeSocketMessage(msg.wParam, msg.lParam);
    } while (YskPeekMessage(&msg));
    return bGot;
}

bool CTestClient::WaitNotice(CTestNotice* pOut, DWORD dwMs) {
    Pump(0);
    // Messages of other clients of the thread may come first: wait on.
    while (m_notices.empty() && dwMs > 0 && Pump(dwMs)) {
    }
    if (m_notices.empty()) return false;
    *pOut = std::move(m_notices.front());
    m_notices.pop_front();
    m_received.push_back(*pOut);
    return true;
}

bool StepPlayer(CRemotePlayer& p) {
    if (!p.outbox.empty()) {
        // Copied, since pop_front would leave a reference dangling.
        const CModelRequest req = p.outbox.front();
        p.outbox.pop_front();
        const CTestReply r = p.pClient->Request(req.dwCode, req.body, req.bWaits);
        // A failed request is not put back; it is noted in problems and still counts as a move.
        if (!r.bOk) {
            p.problems.push_back("request " + std::to_string(req.dwCode) +
                                 (r.bTimedOut ? " timed out" : " failed"));
            return true;
        }
        if (req.bWaits)
            for (CModelRequest& next : p.pModel->OnReply(req, r.dwCode, r.body)) p.outbox.push_back(next);
        return true;
    }
    CTestNotice n;
    // Reached only with an empty outbox, so pending requests go out before the next notice is
    // handled.
    if (!p.pClient->WaitNotice(&n, 0)) return false;
    if (n.bLibrary) {
        p.problems.push_back("the connection ended: notice " + std::to_string(n.dwCode));
        return true;
    }
    for (CModelRequest& next : p.pModel->OnNotify(n.dwCode, n.body)) p.outbox.push_back(next);
    return true;
}

bool PlayUntil(std::vector<CRemotePlayer*> players, const std::function<bool()>& done, DWORD dwIdleMs) {
    while (!done()) {
        bool bMoved = false;
        // StepPlayer stands left of the || so that every player gets a step each round; the other
        // way round, one move would short-circuit the rest.
        for (CRemotePlayer* p : players) bMoved = StepPlayer(*p) || bMoved;
        if (!bMoved && !CTestClient::Pump(dwIdleMs)) return false;
    }
    return true;
}
