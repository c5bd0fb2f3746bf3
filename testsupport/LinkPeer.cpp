/*
 * Plays the far end of a link on loopback and collects what the client's thread is told. The raw
 * peer gathers received bytes in one buffer; greeting and message reads both take from its front,
 * so they must be called in the order the client sends, after Accept. The proxy runs its relay on
 * its own thread, woken by socket events and mode changes. Client bytes go straight on, while
 * target bytes wait in a held buffer until the mode lets them out.
 */
#include "testsupport/LinkPeer.h"

#include <chrono>
#include <cstring>

#include "net/PacketCodec.h"
#include "net/YskSocket.h"

namespace nettest {

const BYTE kTestKey[16] = {0x51, 0x0A, 0xC3, 0x7E, 0x29, 0xB4, 0x66, 0x1D,
                           0xE8, 0x93, 0x05, 0x4F, 0xDA, 0x70, 0x2C, 0xB1};
// Twenty characters and the terminator fill the 21 bytes.
const char kTestGreeting[21] = "TEST-GREETING-000001";

DWORD LoopbackAddr() {
    DWORD dw = 0;
    MJ_ResolveAddress("127.0.0.1", &dw);
    return dw;
}

namespace {

// The steady clock keeps a change of the system time from stretching or cutting a timeout.
DWORD MsSince(std::chrono::steady_clock::time_point t) {
    return static_cast<DWORD>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t).count());
}

}  // namespace

CRawPeer::CRawPeer() {
    // Port 0 lets the system pick a free port, which is then read back for Port().
    m_listen = MJ_ListenTcp(LoopbackAddr(), 0, 4);
    MJ_GetSockName(m_listen, nullptr, &m_wPort);
}

CRawPeer::~CRawPeer() {
    Close();
    if (m_listen != INVALID_SOCKET) MJ_CloseSocket(m_listen);
}

bool CRawPeer::Accept(DWORD dwMs) {
    if (!(MJ_WaitSocket(m_listen, FD_READ, dwMs) & FD_READ)) return false;
    m_conn = MJ_Accept(m_listen, nullptr, nullptr);
    return m_conn != INVALID_SOCKET;
}

// Waits until the buffer holds n bytes in total, not n more: a reader asks for 4, learns the
// length, then asks for 4 + length. Bytes beyond n stay for the next read.
bool CRawPeer::Fill(DWORD n, DWORD dwMs) {
    auto start = std::chrono::steady_clock::now();
    BYTE buf[4096];
    while (m_in.GetLength() < n) {
        DWORD dwPassed = MsSince(start);
        if (dwPassed >= dwMs) return false;
        // Waits only for what is left of dwMs: after 1200 of 5000 ms, 3800. FD_CLOSE counts too,
        // since data may still be unread; MJ_Recv returning 0 then ends it.
        if (!(MJ_WaitSocket(m_conn, FD_READ, dwMs - dwPassed) & (FD_READ | FD_CLOSE))) return false;
        int got = MJ_Recv(m_conn, buf, sizeof(buf));
        if (got == 0) return false;
        if (got < 0) {
            if (WSAGetLastError() == WSAEWOULDBLOCK) continue;
            return false;
        }
        m_in.Append(buf, static_cast<DWORD>(got));
    }
    return true;
}

bool CRawPeer::ReadGreeting(std::string* pText, DWORD dwMs) {
    if (!Fill(4, dwMs)) return false;
    DWORD n = MJ_ReadU32(m_in.GetData());
    // The bound is tested before adding, so 4 + n cannot wrap. Each Fill has its own dwMs, so the
    // call may take up to twice that.
    if (n > 4000 || !Fill(4 + n, dwMs)) return false;
    pText->assign(reinterpret_cast<const char*>(m_in.GetData()) + 4, n);
    m_in.Drop(4 + n);
    return true;
}

bool CRawPeer::ReadMessage(PeerMessage* pMsg, DWORD dwMs) {
    pMsg->frameLengths.clear();
    for (;;) {
        if (!Fill(4, dwMs)) return false;
        DWORD nLen = MJ_ReadU32(m_in.GetData());
        if (nLen > YSK_MAX_FRAME_LENGTH || !Fill(nLen + 4, dwMs)) return false;
        pMsg->frameLengths.push_back(nLen);
        YskPieceEnvelope env;
        // Must come before the Drop below. The envelope starts after the 4 length bytes, whereas
        // TakeFrame gets the frame with them. With several frames, the type reported is that of
        // the last.
        ReadEnvelope(m_in.GetData() + 4, env);
        CByteBuffer done;
        int r = m_asm.TakeFrame(m_in.GetData(), nLen + 4, done);
        // The frame is consumed even when rejected, so a later read starts at the next one.
        m_in.Drop(nLen + 4);
        if (r == YSK_PIECE_REJECTED) return false;
        if (r != YSK_PIECE_MESSAGE_DONE) continue;
        YskConnInfo info;
        YskMessage msg = {};
        if (!DecodeMessage(done.GetData(), done.GetLength(), info, msg, kTestKey, 128, 0, 0, YSK_MAX_PIECE))
            return false;
        pMsg->dwType = env.dwType;
        pMsg->dwSeq = info.dwMsgSeq;
        pMsg->dwNeedReply = info.dwNeedReply;
        pMsg->dwCode = msg.header.dwCode;
        // Copied out here because FreeMessageBody releases the decoded body.
        pMsg->body.assign(msg.pBody, msg.pBody + msg.nBodyLength);
        FreeMessageBody(&msg);
        return true;
    }
}

// Goes on after partial sends. The 5000 ms limit applies to each stall, not to the whole call.
bool CRawPeer::SendBytes(const CByteBuffer& bytes) {
    DWORD nDone = 0;
    while (nDone < bytes.GetLength()) {
        int n = MJ_Send(m_conn, bytes.GetData() + nDone, static_cast<int>(bytes.GetLength() - nDone));
        if (n > 0) {
            nDone += static_cast<DWORD>(n);
        } else if (n < 0 && WSAGetLastError() == WSAEWOULDBLOCK) {
            if (!(MJ_WaitSocket(m_conn, FD_WRITE, 5000) & FD_WRITE)) return false;
        } else {
            return false;
        }
    }
    return true;
}

// Returns the bytes without sending them, so a test can alter or cut them before SendBytes. The
// result is empty when encoding fails.
CByteBuffer CRawPeer::Frames(DWORD dwType, DWORD dwSeq, DWORD dwCode, const std::vector<BYTE>& body,
                             DWORD dwCipher, BOOL bCrc) {
    YskMessage msg = {};
    msg.header.dwCode = dwCode;
    msg.nBodyLength = static_cast<LONG>(body.size());
    msg.pBody = body.empty() ? nullptr : const_cast<BYTE*>(body.data());
    CByteBuffer pieces;
    CByteBuffer out;
    if (EncodeMessage(msg, kTestKey, 128, dwCipher, 0, YSK_MAX_PIECE, pieces)) {
        BuildMessageFrames(pieces, dwType, dwSeq, &m_dwPieceSeq, FALSE, bCrc, out);
    }
    return out;
}

bool CRawPeer::SendMessage(DWORD dwType, DWORD dwSeq, DWORD dwCode, const std::vector<BYTE>& body,
                           DWORD dwCipher) {
    return SendBytes(Frames(dwType, dwSeq, dwCode, body, dwCipher));
}

void CRawPeer::Close() {
    if (m_conn != INVALID_SOCKET) MJ_CloseSocket(m_conn);
    // Marks the socket as gone, so a second Close, or the destructor's, does nothing.
    m_conn = INVALID_SOCKET;
}

void CRawPeer::Reset() {
    if (m_conn != INVALID_SOCKET) MJ_ResetSocket(m_conn);
    m_conn = INVALID_SOCKET;
}

// ---------------------------------------------------------------- fault proxy

CFaultProxy::CFaultProxy(WORD wTarget) : m_wTarget(wTarget) {
    m_listen = MJ_ListenTcp(LoopbackAddr(), 0, 4);
    MJ_GetSockName(m_listen, nullptr, &m_wPort);
    m_poller.Start();
    m_poller.Select(m_listen, FD_ACCEPT, this);
    // Started last, because Run uses the listener and the poller at once.
    m_thread = std::thread([this] { Run(); });
}

CFaultProxy::~CFaultProxy() {
    Stop();
}

void CFaultProxy::SetMode(Mode mode, DWORD nBytes) {
    // The limit goes in before the mode, so a relay thread that sees CLOSE_AFTER also sees its
    // limit. The event then gets held bytes moving without new traffic.
    m_nLimit.store(nBytes);
    m_mode.store(mode);
    m_activity.SetEvent();
}

void CFaultProxy::Release() {
    SetMode(PASS);
}

void CFaultProxy::Stop() {
    m_stop.SetEvent();
    // The relay thread must end before the poller stops and the sockets close, as it uses both. A
    // write in progress can delay this.
    if (m_thread.joinable()) m_thread.join();
    m_poller.Stop();
    for (SOCKET* p : {&m_listen, &m_client, &m_server}) {
        if (*p != INVALID_SOCKET) MJ_CloseSocket(*p);
        *p = INVALID_SOCKET;
    }
}

// Every event merely wakes Run, which tries both directions itself, so the arguments are not
// needed.
void CFaultProxy::OnSocketEvent(SOCKET, DWORD, int) {
    m_activity.SetEvent();
}

bool CFaultProxy::WriteAll(SOCKET s, const BYTE* p, DWORD n) {
    DWORD nDone = 0;
    while (nDone < n) {
        int r = MJ_Send(s, p + nDone, static_cast<int>(n - nDone));
        if (r > 0) {
            nDone += static_cast<DWORD>(r);
        } else if (r < 0 && WSAGetLastError() == WSAEWOULDBLOCK) {
            if (!(MJ_WaitSocket(s, FD_WRITE, 5000) & FD_WRITE)) return false;
        } else {
            return false;
        }
    }
    return true;
}

// Moves what is readable; false when the connection is over.
bool CFaultProxy::Forward(SOCKET from, SOCKET to, bool bToClient) {
    BYTE buf[4096];
    for (;;) {
        int n = MJ_Recv(from, buf, sizeof(buf));
        if (n < 0 && WSAGetLastError() == WSAEWOULDBLOCK) {
            // The read event is armed again only once the socket has run dry.
            m_poller.Rearm(from, FD_READ);
            return true;
        }
        if (n <= 0) {
            return false;
        }
        DWORD nGot = static_cast<DWORD>(n);
        if (!bToClient) {
            if (!WriteAll(to, buf, nGot)) return false;
            continue;
        }
        // Target bytes are only queued here; Run decides when and in what sizes they leave.
        m_held.Append(buf, nGot);
    }
}

void CFaultProxy::Run() {
    for (;;) {
        CEvent* events[2] = {&m_stop, &m_activity};
        // m_stop stands first in the array, so WAIT_OBJECT_0 means stop.
        if (WaitForAny(events, 2, INFINITE) == WAIT_OBJECT_0) return;
        if (m_client == INVALID_SOCKET) {
            m_client = MJ_Accept(m_listen, nullptr, nullptr);
            // SetMode also wakes this loop, so there may be no client yet.
            if (m_client == INVALID_SOCKET) {
                m_poller.Rearm(m_listen, FD_ACCEPT);
                continue;
            }
            m_server = MJ_CreateTcpSocket();
            MJ_SetBlocking(m_server, TRUE);
            MJ_Connect(m_server, LoopbackAddr(), m_wTarget);
            // Blocking served only for the connect; Forward needs WSAEWOULDBLOCK to end its loop.
            MJ_SetBlocking(m_server, FALSE);
            m_poller.Select(m_client, FD_READ | FD_CLOSE, this);
            m_poller.Select(m_server, FD_READ | FD_CLOSE, this);
        }
        if (m_client == INVALID_SOCKET) continue;
        bool bClientOpen = Forward(m_client, m_server, false);
        bool bServerOpen = m_server != INVALID_SOCKET && Forward(m_server, m_client, true);
        // Hand over what the client may have by now.
        int mode = m_mode.load();
        while (mode != HOLD && m_held.GetLength() > 0) {
            DWORD nSend = m_held.GetLength();
            if (mode == SPLIT) nSend = 1;
            if (mode == CLOSE_AFTER || mode == RESET_AFTER) {
                // With a limit of 100 and 60 sent, at most 40 more go out. The comparison keeps
                // the unsigned subtraction from wrapping when the limit is already passed.
                DWORD nLeft = m_nLimit.load() > m_nToClient.load() ? m_nLimit.load() - m_nToClient.load() : 0;
                if (nLeft == 0) break;
                if (nSend > nLeft) nSend = nLeft;
            }
            if (!WriteAll(m_client, m_held.GetData(), nSend)) break;
            m_held.Drop(nSend);
            m_nToClient.fetch_add(nSend);
        }
        // The count runs from the proxy's start, not from SetMode: a limit of 100 set after 300
        // bytes cuts the connection at once. Bytes still held are not delivered.
        if ((mode == CLOSE_AFTER || mode == RESET_AFTER) && m_nToClient.load() >= m_nLimit.load()) {
            m_poller.Select(m_client, 0, nullptr);
            m_poller.Select(m_server, 0, nullptr);
            if (mode == RESET_AFTER) {
                MJ_ResetSocket(m_client);
            } else {
                MJ_CloseSocket(m_client);
            }
            MJ_CloseSocket(m_server);
            m_client = INVALID_SOCKET;
            m_server = INVALID_SOCKET;
            m_poller.Select(m_listen, 0, nullptr);  // one connection only
            continue;
        }
        // The end of the target's stream is passed on only after its last held bytes, and not
        // during HOLD.
        if (!bServerOpen && m_held.GetLength() == 0 && mode != HOLD) {
            MJ_Shutdown(m_client, 1);
        }
        if (!bClientOpen) {
            // Closes just the sending side, so the target can still answer a client that has
            // finished sending.
            MJ_Shutdown(m_server, 1);
        }
    }
}

// ---------------------------------------------------------------- receiver

Notice WaitNotice(DWORD dwMs) {
    Notice n;
    auto start = std::chrono::steady_clock::now();
    for (;;) {
        MSG msg;
        // Takes all messages of the thread, and those of other kinds are dropped. The queue is
        // looked at once even when dwMs is 0.
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message != WM_SOCKET_MESSAGE) continue;
            auto* pInfo = reinterpret_cast<YskConnInfo*>(msg.wParam);
            auto* pMsg = reinterpret_cast<YskMessage*>(msg.lParam);
            n.bGot = true;
            n.dwCode = pMsg->header.dwCode;
            n.dwTag = pInfo->dwTag;
            n.dwSeq = pInfo->dwMsgSeq;
            n.dwNeedReply = pInfo->dwNeedReply;
            if (pMsg->nBodyLength > 0) n.body.assign(pMsg->pBody, pMsg->pBody + pMsg->nBodyLength);
            FreeSocketMessage(msg.wParam, msg.lParam);
            return n;
        }
        DWORD dwPassed = MsSince(start);
        if (dwPassed >= dwMs) return n;
        // Any message may end this wait, so the loop looks again with the time left; on timeout
        // bGot stays false.
        PlatMsgWaitForEvents(nullptr, 0, dwMs - dwPassed);
    }
}

std::vector<DWORD> DrainNotices() {
    std::vector<DWORD> codes;
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message != WM_SOCKET_MESSAGE) continue;
        // The code is read before the message is freed.
        codes.push_back(reinterpret_cast<YskMessage*>(msg.lParam)->header.dwCode);
        FreeSocketMessage(msg.wParam, msg.lParam);
    }
    return codes;
}

// The same n and seed give the same bytes, and a shorter body is the start of a longer one. Seed 0
// starts x at 7, and the first byte is 108.
std::vector<BYTE> BodyOf(size_t n, unsigned seed) {
    std::vector<BYTE> v(n);
    unsigned x = seed * 2654435761u + 7;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        // Takes bits 16 to 23, since the lowest bits of such a generator repeat after a few steps.
        v[i] = static_cast<BYTE>(x >> 16);
    }
    return v;
}

}  // namespace nettest
