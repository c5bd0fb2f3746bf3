/*
 * Runs a proxy handshake over a socket without blocking the thread that owns it. Connect or
 * ListenViaProxy loads the handshake and starts a TCP connect to the proxy. The poller's callback
 * only notes events under a mutex, and DispatchNotifications later turns them into handler calls
 * on the owner's thread. OnConnect then sends the opening message, and OnReceive feeds replies to
 * the handshake and sends its answers until the tunnel stands or fails. A non-zero m_dwRequest
 * marks a running handshake and keeps Send and Receive shut. Create must come before any connect,
 * and nothing moves on unless DispatchNotifications is called again and again.
 */
#include "net/ProxySocket.h"

#include <cstdio>
#include <cstring>

#include "net/Base64.h"
#include "platform/base/Clock.h"
#include "platform/win/Window.h"
#include "util/YskUtil.h"

namespace {

// SOCKS5 sends the length of a host, user or password in one byte, so 255 is the most it can tell;
// 300 would be cut to 44. Begin applies the limit to the other proxy types as well.
constexpr DWORD kMaxField = 255;

// A name that goes into a proxy request: no control characters or blanks,
// which could end the field or the HTTP header early.
BOOL IsCleanName(const char* psz) {
    // The bytes are read as unsigned, so those from 0x80 up pass instead of comparing as negative.
    // An empty name passes too, which is why Begin tests the length itself.
    for (const BYTE* p = reinterpret_cast<const BYTE*>(psz); *p != 0; ++p) {
        if (*p <= 0x20 || *p == 0x7F) return FALSE;
    }
    return TRUE;
}

// Network order, high byte first: port 7000 is 0x1B58 and goes out as 1B 58.
void PutWordBE(CByteBuffer& out, WORD w) {
    BYTE b[2] = {static_cast<BYTE>(w >> 8), static_cast<BYTE>(w)};
    out.Append(b, 2);
}

// Slot of one event bit in m_nPendingError. DispatchNotifications reads these slots by fixed
// number, so both must change together. Slot 5 takes every other value and is not read.
int EventIndex(DWORD dwEvent) {
    switch (dwEvent) {
        case FD_CONNECT:
            return 0;
        case FD_READ:
            return 1;
        case FD_WRITE:
            return 2;
        case FD_CLOSE:
            return 3;
        case FD_ACCEPT:
            return 4;
        default:
            return 5;
    }
}

}  // namespace

// ---------------------------------------------------------------- handshake

void CProxyHandshake::Setup(DWORD dwType, BOOL bLogin, const char* pszUser, const char* pszPassword,
                            const char* pszTargetHost, DWORD dwTargetAddr, WORD wTargetPort,
                            DWORD dwRequest) {
    // Back to step 0, which OnConnect requires before it calls Begin. Nothing is sent from here.
    Reset();
    m_dwType = dwType;
    m_bLogin = bLogin;
    m_user = pszUser != nullptr ? pszUser : "";
    m_password = pszPassword != nullptr ? pszPassword : "";
    m_targetHost = pszTargetHost != nullptr ? pszTargetHost : "";
    m_dwTargetAddr = dwTargetAddr;
    m_wTargetPort = wTargetPort;
    m_dwRequest = dwRequest;
}

// Clears the progress of a handshake but keeps target, login and request. m_reply needs no
// clearing, since m_nReceived tells how much of it counts.
void CProxyHandshake::Reset() {
    m_dwStep = 0;
    m_dwError = PROXY_ERR_NONE;
    m_nExpected = 0;
    m_nReceived = 0;
    m_httpReply.Empty();
    m_dwBoundAddr = 0;
    m_wBoundPort = 0;
}

// Ends the handshake and returns the code for callers to pass on. At step 0 Wanted() answers 0 and
// Feed refuses further bytes; the error stays readable until Reset or Begin.
int CProxyHandshake::Fail(DWORD dwError) {
    m_dwError = dwError;
    m_dwStep = 0;
    m_nExpected = 0;
    m_nReceived = 0;
    return PROXY_FAILED;
}

void CProxyHandshake::GetBound(DWORD* pdwAddr, WORD* pwPort) const {
    if (pdwAddr != nullptr) *pdwAddr = m_dwBoundAddr;
    if (pwPort != nullptr) *pwPort = m_wBoundPort;
}

DWORD CProxyHandshake::Wanted() const {
    if (m_dwStep == 0) return 0;
    // The length of an HTTP header is not known beforehand, so it is taken byte by byte. A larger
    // read could swallow tunnel data that follows the blank line.
    if (m_dwType == PROXY_HTTP) return 1;
    return m_nExpected - m_nReceived;
}

// Checks the target and builds the opening message. On failure the step is left as it was, so the
// handshake does not count as started.
BOOL CProxyHandshake::Begin(CByteBuffer& out) {
    out.Truncate(0);
    m_dwError = PROXY_ERR_NONE;
    const DWORD nHost = static_cast<DWORD>(m_targetHost.GetLength());
    // The name matters only without an address, because only then is it written into a request.
    if (m_dwTargetAddr == 0 && (nHost == 0 || !IsCleanName(m_targetHost))) {
        m_dwError = PROXY_ERR_PROTOCOL;
        return FALSE;
    }
    if (nHost > kMaxField || (m_bLogin && (static_cast<DWORD>(m_user.GetLength()) > kMaxField ||
                                           static_cast<DWORD>(m_password.GetLength()) > kMaxField))) {
        m_dwError = PROXY_ERR_TOO_LONG;
        return FALSE;
    }
    switch (m_dwType) {
        case PROXY_SOCKS4:
        case PROXY_SOCKS4A: {
            // Plain SOCKS4 has no field for a host name; only SOCKS4A can carry one.
            if (m_dwTargetAddr == 0 && m_dwType == PROXY_SOCKS4) {
                m_dwError = PROXY_ERR_RESOLVE;
                return FALSE;
            }
            BYTE head[8] = {4, static_cast<BYTE>(m_dwRequest)};
            head[2] = static_cast<BYTE>(m_wTargetPort >> 8);
            head[3] = static_cast<BYTE>(m_wTargetPort);
            if (m_dwTargetAddr != 0) {
                // The address is in network order already and is copied without swapping.
                std::memcpy(head + 4, &m_dwTargetAddr, 4);
            } else {
                head[7] = 1;  // 0.0.0.1: the proxy resolves the name that follows
            }
            out.Append(head, 8);
            out.Append("", 1);  // empty user id
            // The extra byte is the terminating zero, which marks the end of the name for the
            // proxy.
            if (m_dwTargetAddr == 0) out.Append(m_targetHost.GetString(), nHost + 1);
            m_nExpected = 8;
            break;
        }
        case PROXY_SOCKS5: {
            static const BYTE kPlain[3] = {5, 1, 0};
            // Version, number of methods, then the methods: 0 is no login, 2 is user name and
            // password. Both are offered, so the proxy may still choose to go without a login.
            static const BYTE kWithLogin[4] = {5, 2, 0, 2};
            if (m_bLogin) {
                out.Append(kWithLogin, 4);
            } else {
                out.Append(kPlain, 3);
            }
            m_nExpected = 2;
            break;
        }
        case PROXY_HTTP: {
            char target[300];
            if (m_dwTargetAddr != 0) {
                MJ_FormatAddress(m_dwTargetAddr, target);
            } else {
                std::snprintf(target, sizeof(target), "%s", m_targetHost.GetString());
            }
            char text[700];
            // With a host of 255 characters and a five-digit port the text is 549 characters, so
            // it fits and n is the true length. Raising kMaxField means checking both buffers
            // again.
            int n = std::snprintf(text, sizeof(text), "CONNECT %s:%d HTTP/1.1\r\nHost: %s:%d\r\n", target,
                                  static_cast<int>(m_wTargetPort), target, static_cast<int>(m_wTargetPort));
            out.Append(text, static_cast<DWORD>(n));
            if (m_bLogin) {
                // The proxy's credentials go only to the proxy, never as the
                // destination's Authorization.
                CString plain = m_user + ":" + m_password;
                CByteBuffer encoded;
                CBase64Codec base64;
                base64.EncodeToBytes(reinterpret_cast<const BYTE*>(plain.GetString()),
                                     static_cast<DWORD>(plain.GetLength()), encoded);
                static const char kHead[] = "Proxy-Authorization: Basic ";
                out.Append(kHead, sizeof(kHead) - 1);
                out.Append(encoded.GetData(), encoded.GetLength());
                out.Append("\r\n", 2);
            }
            // The blank line that ends the header, needed with or without a login.
            out.Append("\r\n", 2);
            break;
        }
        default:
            m_dwError = PROXY_ERR_PROTOCOL;
            return FALSE;
    }
    // Set only once the whole message is built. From here Wanted() is non-zero and a repeated
    // connect event no longer starts a second handshake.
    m_dwStep = 1;
    m_nReceived = 0;
    return TRUE;
}

// Appends the request sent after the method or login is settled. Type 1 is an IPv4 address, type 3
// a name with a length byte and no terminator. For "play" and port 7000 that is 4 + 1 + 4 + 2 = 11
// bytes. The length fits a byte because Begin has checked it.
BOOL CProxyHandshake::BuildSocks5Request(CByteBuffer& out) {
    BYTE head[4] = {5, static_cast<BYTE>(m_dwRequest), 0, static_cast<BYTE>(m_dwTargetAddr != 0 ? 1 : 3)};
    out.Append(head, 4);
    if (m_dwTargetAddr != 0) {
        out.Append(&m_dwTargetAddr, 4);
    } else {
        BYTE nLen = static_cast<BYTE>(m_targetHost.GetLength());
        out.Append(&nLen, 1);
        out.Append(m_targetHost.GetString(), nLen);
    }
    PutWordBE(out, m_wTargetPort);
    return TRUE;
}

// Collects reply bytes and moves the handshake on once a reply is whole. Pass no more than
// Wanted() bytes: what follows a finished reply in the same call is not kept.
int CProxyHandshake::Feed(const BYTE* pData, DWORD nLength, CByteBuffer& out) {
    out.Truncate(0);
    if (m_dwStep == 0) {
        return Fail(PROXY_ERR_PROTOCOL);  // a reply while nothing was asked
    }
    if (m_dwType == PROXY_HTTP) {
        int r = PROXY_MORE;
        for (DWORD i = 0; i < nLength && r == PROXY_MORE; ++i) r = FeedHttp(pData[i]);
        return r;
    }
    while (nLength > 0) {
        DWORD nTake = m_nExpected - m_nReceived;
        if (nTake > nLength) nTake = nLength;
        // nTake never runs past m_nExpected, whose largest value is 7 + 255 = 262, the size of
        // m_reply.
        std::memcpy(m_reply + m_nReceived, pData, nTake);
        m_nReceived += nTake;
        pData += nTake;
        nLength -= nTake;
        if (m_nReceived < m_nExpected) return PROXY_MORE;
        int r = m_dwType == PROXY_SOCKS5 ? FeedSocks5(out) : FeedSocks4(out);
        // PROXY_MORE with bytes left means the reply turned out longer than first expected, so the
        // loop goes on collecting.
        if (r != PROXY_MORE || nLength == 0) return r;
    }
    return PROXY_MORE;
}

// Reads an 8-byte reply: 0, status, port, address, where 0x5A means granted. A connect takes one
// reply; a bind takes two, the first when the proxy listens and the second when the peer arrives.
int CProxyHandshake::FeedSocks4(CByteBuffer&) {
    if (m_reply[0] != 0 || m_reply[1] != 0x5A) {
        return Fail(PROXY_ERR_PROTOCOL);
    }
    // The second bind reply overwrites the first; m_nExpected stays 8 for it.
    m_nReceived = 0;
    if (m_dwStep == 1 && m_dwRequest == PROXY_REQUEST_BIND) {
        m_dwStep = 2;
        std::memcpy(&m_dwBoundAddr, m_reply + 4, 4);
        m_wBoundPort = static_cast<WORD>((m_reply[2] << 8) | m_reply[3]);
        return PROXY_BOUND;
    }
    int r = m_dwStep == 2 ? PROXY_ACCEPTED : PROXY_DONE;
    m_dwStep = 0;
    m_nExpected = 0;
    return r;
}

// Step 1 awaits the chosen method, step 2 the login result, step 3 the reply to the request and
// step 4 the second reply of a bind. Each answer to be sent is left in out with PROXY_SEND.
int CProxyHandshake::FeedSocks5(CByteBuffer& out) {
    switch (m_dwStep) {
        case 1:
            if (m_reply[0] != 5 || m_reply[1] == 0xFF) return Fail(PROXY_ERR_METHOD);
            m_nReceived = 0;
            if (m_reply[1] == 0) {
                BuildSocks5Request(out);
                m_dwStep = 3;
                // Five bytes reach the address type and the byte after it, which for a name is its
                // length. That is enough to work out the full size.
                m_nExpected = 5;
                return PROXY_SEND;
            }
            if (m_reply[1] != 2) return Fail(PROXY_ERR_BAD_METHOD);
            if (!m_bLogin) return Fail(PROXY_ERR_NO_LOGIN);
            {
                // The login message: version 1, then user and password, each behind its length
                // byte. Begin has limited both to 255, so the casts lose nothing.
                BYTE b = 1;
                out.Append(&b, 1);
                b = static_cast<BYTE>(m_user.GetLength());
                out.Append(&b, 1);
                out.Append(m_user.GetString(), b);
                b = static_cast<BYTE>(m_password.GetLength());
                out.Append(&b, 1);
                out.Append(m_password.GetString(), b);
            }
            m_dwStep = 2;
            m_nExpected = 2;
            return PROXY_SEND;
        case 2:
            if (m_reply[1] != 0) return Fail(PROXY_ERR_LOGIN);
            m_nReceived = 0;
            BuildSocks5Request(out);
            m_dwStep = 3;
            m_nExpected = 5;
            return PROXY_SEND;
        case 3:
        case 4: {
            if (m_reply[0] != 5 || m_reply[1] != 0) return Fail(PROXY_ERR_PROTOCOL);
            DWORD nFull;
            switch (m_reply[3]) {
                case 1:
                    nFull = 10;
                    break;
                case 3:
                    // Four bytes of head, the length byte, the name and two of port: a name of 9
                    // makes 16.
                    nFull = 7 + static_cast<DWORD>(m_reply[4]);
                    break;
                case 4:
                    nFull = 22;  // an IPv6 address and the port
                    break;
                default:
                    return Fail(PROXY_ERR_PROTOCOL);
            }
            // Entered twice for each reply. The first time 5 is below any full size, so the target
            // grows while m_nReceived stays 5, and an IPv4 reply then wants 5 more. The second
            // time both sizes agree and the reply is used.
            if (m_nExpected < nFull) {
                m_nExpected = nFull;  // the rest of the reply
                return PROXY_MORE;
            }
            m_nReceived = 0;
            if (m_dwStep == 3 && m_dwRequest == PROXY_REQUEST_BIND) {
                m_dwStep = 4;
                m_nExpected = 5;
                // Only an IPv4 address is taken over. Otherwise the address stays 0 and OnReceive
                // puts the proxy's own in its place.
                if (m_reply[3] == 1) {
                    std::memcpy(&m_dwBoundAddr, m_reply + 4, 4);
                    m_wBoundPort = static_cast<WORD>((m_reply[8] << 8) | m_reply[9]);
                }
                return PROXY_BOUND;
            }
            int r = m_dwStep == 4 ? PROXY_ACCEPTED : PROXY_DONE;
            m_dwStep = 0;
            m_nExpected = 0;
            return r;
        }
        default:
            return Fail(PROXY_ERR_PROTOCOL);
    }
}

int CProxyHandshake::FeedHttp(BYTE b) {
    // Tested before the byte is added, so the text never grows past the limit.
    if (static_cast<DWORD>(m_httpReply.GetLength()) >= PROXY_MAX_HTTP_REPLY) {
        return Fail(PROXY_ERR_PROTOCOL);
    }
    char c = static_cast<char>(b);
    m_httpReply += CString(&c, 1);
    static const char kStart[] = "HTTP/";
    const int nLen = m_httpReply.GetLength();
    // Checked from the first byte on, so a peer that does not speak HTTP fails at once instead of
    // after a whole line.
    if (nLen <= 5 && std::strncmp(m_httpReply.GetString(), kStart, static_cast<size_t>(nLen)) != 0) {
        return Fail(PROXY_ERR_PROTOCOL);
    }
    int nEol = m_httpReply.Find("\r\n");
    // True just once, when the byte that completes the first line end arrives; later header lines
    // are not examined.
    if (nEol >= 0 && nLen == nEol + 2) {
        // The status line is whole: a 2xx status, or no tunnel.
        int nBlank = m_httpReply.Find(' ');
        // In "HTTP/1.1 200 OK" the blank is at 8 and the tested character at 9. A 407 fails here,
        // before its remaining headers are read.
        if (nBlank < 0 || nBlank >= nEol || m_httpReply[nBlank + 1] != '2') {
            return Fail(PROXY_ERR_PROTOCOL);
        }
    }
    if (nLen >= 4 && std::strcmp(m_httpReply.GetString() + nLen - 4, "\r\n\r\n") == 0) {
        m_dwStep = 0;
        m_httpReply.Empty();
        return PROXY_DONE;
    }
    return PROXY_MORE;
}

// ---------------------------------------------------------------- socket

CProxySocket::CProxySocket() = default;

CProxySocket::~CProxySocket() {
    // In a destructor the virtual call reaches this class's Close, not an override.
    Close();
}

void CProxySocket::SetProxyType(DWORD dwType) {
    m_dwType = dwType;
}

void CProxySocket::SetProxy(DWORD dwType, const char* pszHost, WORD wPort) {
    m_dwType = dwType;
    m_proxyHost = pszHost != nullptr ? pszHost : "";
    m_wProxyPort = wPort;
    // Drops an earlier login, so SetProxyLogin has to call this first and set its own flag
    // afterwards.
    m_bLogin = FALSE;
}

void CProxySocket::SetProxyLogin(DWORD dwType, const char* pszHost, WORD wPort, const char* pszUser,
                                 const char* pszPassword) {
    SetProxy(dwType, pszHost, wPort);
    m_user = pszUser != nullptr ? pszUser : "";
    m_password = pszPassword != nullptr ? pszPassword : "";
    m_bLogin = TRUE;
}

// Starts afresh: an earlier socket is closed first. If the poller does not start, the new socket
// is released, so m_socket is valid only after success.
BOOL CProxySocket::Create() {
    Close();
    m_socket = MJ_CreateTcpSocket();
    if (m_socket == INVALID_SOCKET) return FALSE;
    if (!m_poller.Start()) {
        MJ_CloseSocket(m_socket);
        m_socket = INVALID_SOCKET;
        return FALSE;
    }
    return TRUE;
}

// The poller is stopped before the handle is closed and the noted events are dropped. m_dwError is
// kept, so GetError still gives the reason after a failure. A second call finds no socket and
// closes nothing.
void CProxySocket::Close() {
    m_poller.Stop();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_dwPending = 0;
    }
    m_handshake.Reset();
    m_dwRequest = 0;
    m_bTunnel = FALSE;
    if (m_socket != INVALID_SOCKET) {
        MJ_CloseSocket(m_socket);
        m_socket = INVALID_SOCKET;
    }
}

SOCKET CProxySocket::Detach() {
    m_poller.Stop();
    // Taken out before the field is cleared, so a later Close cannot close it; the caller now owns
    // the handle.
    SOCKET s = m_socket;
    m_socket = INVALID_SOCKET;
    m_handshake.Reset();
    m_dwRequest = 0;
    m_bTunnel = FALSE;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_dwPending = 0;
    return s;
}

// Called by the poller, so it only takes notes. Repeated events of one kind merge into one bit,
// and the last error wins.
void CProxySocket::OnSocketEvent(SOCKET, DWORD dwEvent, int nError) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_dwPending |= dwEvent;
    m_nPendingError[EventIndex(dwEvent)] = nError;
    m_activity.SetEvent();
}

int CProxySocket::DispatchNotifications() {
    DWORD dwPending;
    int errors[6];
    {
        // Copied under the lock, with the handlers run after it is released. A handler may call
        // Close, which takes the same mutex and would deadlock otherwise.
        std::lock_guard<std::mutex> lock(m_mutex);
        dwPending = m_dwPending;
        m_dwPending = 0;
        std::memcpy(errors, m_nPendingError, sizeof(errors));
    }
    int n = 0;
    // The order a connection lives in: connected, data, room to write, gone.
    if (dwPending & FD_CONNECT) ++n, OnConnect(errors[0]);
    // The socket is tested again before each of these because the handler before it may have
    // closed or detached it. If a failed connect closes it, a close noted with it is skipped and
    // not counted.
    if ((dwPending & FD_READ) && m_socket != INVALID_SOCKET) ++n, OnReceive(errors[1]);
    if ((dwPending & FD_WRITE) && m_socket != INVALID_SOCKET) ++n, OnSend(errors[2]);
    if ((dwPending & FD_CLOSE) && m_socket != INVALID_SOCKET) ++n, OnClose(errors[3]);
    if ((dwPending & FD_ACCEPT) && m_socket != INVALID_SOCKET) ++n, OnAccept(errors[4]);
    return n;
}

int CProxySocket::Receive(void* pBuffer, int nLength) {
    // Bytes arriving now are proxy replies; a caller reading them would break the handshake.
    if (m_dwRequest != 0) {
        WSASetLastError(WSAEWOULDBLOCK);
        return SOCKET_ERROR;
    }
    m_dwError = PROXY_ERR_NONE;
    int n = MJ_Recv(m_socket, pBuffer, nLength);
    // Asks the poller to report the next readable moment, now that the socket is drained.
    if (n < 0 && WSAGetLastError() == WSAEWOULDBLOCK) m_poller.Rearm(m_socket, FD_READ);
    return n;
}

int CProxySocket::Send(const void* pBuffer, int nLength) {
    if (m_dwRequest != 0) {
        WSASetLastError(WSAEWOULDBLOCK);
        return SOCKET_ERROR;
    }
    m_dwError = PROXY_ERR_NONE;
    int n = MJ_Send(m_socket, pBuffer, nLength);
    if (n < 0 && WSAGetLastError() == WSAEWOULDBLOCK) m_poller.Rearm(m_socket, FD_WRITE);
    return n;
}

BOOL CProxySocket::Connect(const char* pszHost, WORD wPort) {
    if (m_socket == INVALID_SOCKET || pszHost == nullptr) {
        WSASetLastError(WSAEINVAL);
        return FALSE;
    }
    m_targetHost = pszHost;
    DWORD dwAddr = 0;
    if (m_dwType == PROXY_NONE) {
        if (!MJ_ResolveAddress(pszHost, &dwAddr)) return FALSE;
        m_wTargetPort = wPort;
        return StartConnect(dwAddr, wPort);
    }
    // An empty name is not given to the resolver. SOCKS4 then fails below, while for the other
    // types Begin refuses it once the proxy is connected.
    if (pszHost[0] != '\0' && MJ_ResolveAddress(pszHost, &dwAddr)) {
        return ConnectAddr(dwAddr, wPort);
    }
    if (m_dwType == PROXY_SOCKS4) {
        m_dwError = PROXY_ERR_RESOLVE;
        WSASetLastError(WSAEINVAL);
        return FALSE;
    }
    // The proxy resolves the name.
    m_dwTargetAddr = 0;
    m_wTargetPort = wPort;
    return ConnectToProxy(PROXY_REQUEST_CONNECT);
}

BOOL CProxySocket::ConnectAddr(DWORD dwAddr, WORD wPort) {
    if (m_socket == INVALID_SOCKET) {
        WSASetLastError(WSAEINVAL);
        return FALSE;
    }
    m_dwTargetAddr = dwAddr;
    m_wTargetPort = wPort;
    if (m_dwType == PROXY_NONE) {
        return StartConnect(dwAddr, wPort);
    }
    return ConnectToProxy(PROXY_REQUEST_CONNECT);
}

// Refused for HTTP CONNECT, which has no bind, and without a proxy, where Listen serves. The
// outcome comes in two parts: OnProxyBound, then OnAccept.
BOOL CProxySocket::ListenViaProxy(WORD wPort) {
    if (m_socket == INVALID_SOCKET || m_dwType == PROXY_NONE || m_dwType == PROXY_HTTP) {
        WSASetLastError(WSAEINVAL);
        return FALSE;
    }
    m_wTargetPort = wPort;
    return ConnectToProxy(PROXY_REQUEST_BIND);
}

BOOL CProxySocket::Listen() {
    if (!MJ_Listen(m_socket, 5)) return FALSE;
    return m_poller.Select(m_socket, FD_ACCEPT, this);
}

// Through a proxy this object gives up its only socket and is left empty. A direct listener keeps
// its socket and is re-armed for the next peer.
BOOL CProxySocket::Accept(CProxySocket& other) {
    SOCKET s = INVALID_SOCKET;
    if (m_dwType != PROXY_NONE) {
        s = Detach();  // through a proxy, the bound socket itself is the connection
    } else {
        s = MJ_Accept(m_socket, nullptr, nullptr);
        m_poller.Rearm(m_socket, FD_ACCEPT);
    }
    if (s == INVALID_SOCKET) return FALSE;
    other.Close();
    other.m_socket = s;
    // Set after Close, which clears it.
    other.m_bTunnel = TRUE;
    if (!other.m_poller.Start()) return FALSE;
    return other.m_poller.Select(s, FD_READ | FD_WRITE | FD_CLOSE, &other);
}

// The socket is watched only once its connect has started: before that it
// polls as hung up, which would end the handshake at once.
BOOL CProxySocket::StartConnect(DWORD dwAddr, WORD wPort) {
    // WSAEWOULDBLOCK is the normal answer of a connect still under way; its result comes later as
    // FD_CONNECT.
    if (MJ_Connect(m_socket, dwAddr, wPort) != 0 && WSAGetLastError() != WSAEWOULDBLOCK) {
        return FALSE;
    }
    m_poller.Select(m_socket, FD_CONNECT | FD_READ | FD_WRITE | FD_CLOSE, this);
    return TRUE;
}

BOOL CProxySocket::ConnectToProxy(DWORD dwRequest) {
    DWORD dwProxy = 0;
    if (!MJ_ResolveAddress(m_proxyHost.GetString(), &dwProxy) || dwProxy == 0) {
        m_dwError = PROXY_ERR_CONNECT;
        WSASetLastError(WSAEINVAL);
        return FALSE;
    }
    m_handshake.Setup(m_dwType, m_bLogin, m_user, m_password, m_targetHost, m_dwTargetAddr, m_wTargetPort,
                      dwRequest);
    if (!StartConnect(dwProxy, m_wProxyPort)) {
        m_dwError = PROXY_ERR_CONNECT;
        return FALSE;
    }
    // Set only when the connect has started, so a failed start leaves no handshake marked. An
    // event noted earlier does no harm, as OnConnect waits for DispatchNotifications.
    m_dwRequest = dwRequest;
    return TRUE;
}

BOOL CProxySocket::SendRaw(const CByteBuffer& bytes) {
    // Handshake messages are small: a fresh connection takes them whole.
    DWORD nDone = 0;
    while (nDone < bytes.GetLength()) {
        int n = MJ_Send(m_socket, bytes.GetData() + nDone, static_cast<int>(bytes.GetLength() - nDone));
        // Would-block counts as a failure too; the rest is not kept for a later try.
        if (n <= 0) return FALSE;
        nDone += static_cast<DWORD>(n);
    }
    return TRUE;
}

void CProxySocket::HandshakeFailed(DWORD dwError) {
    // Saved because Close sets m_dwRequest to 0. OnProxyError runs last and sees a closed socket,
    // so callers must return at once after this.
    DWORD dwRequest = m_dwRequest;
    m_dwError = dwError;
    WriteLog("proxy handshake failed! type = %lu error = %lu", static_cast<unsigned long>(m_dwType),
             static_cast<unsigned long>(dwError));
    Close();
    OnProxyError(dwRequest);
}

// The request is cleared first so that an OnSend override can already send. OnSend is called by
// hand because the socket's own write event may have passed during the handshake.
void CProxySocket::FinishTunnel() {
    m_dwRequest = 0;
    m_bTunnel = TRUE;
    OnSend(0);
}

void CProxySocket::OnConnect(int nError) {
    if (m_dwType == PROXY_NONE) {
        // Without a proxy the plain connection is the tunnel.
        m_bTunnel = nError == 0 ? TRUE : FALSE;
        return;
    }
    if (nError != 0) {
        if (m_dwRequest != 0) HandshakeFailed(PROXY_ERR_CONNECT);
        return;
    }
    // Only a handshake that is waiting and has not begun gets the opening message.
    if (m_dwRequest == 0 || m_handshake.GetStep() != 0) {
        return;
    }
    CByteBuffer first;
    if (!m_handshake.Begin(first)) {
        HandshakeFailed(m_handshake.GetError());
        return;
    }
    if (!SendRaw(first)) {
        HandshakeFailed(PROXY_ERR_PROTOCOL);
    }
}

void CProxySocket::OnReceive(int nError) {
    if (m_dwRequest == 0) {
        return;
    }
    if (nError != 0) {
        // In step 2 of SOCKS5 the login has been sent, so a broken connection there is reported as
        // a refused login.
        HandshakeFailed(m_handshake.GetStep() == 2 && m_dwType == PROXY_SOCKS5 ? PROXY_ERR_LOGIN
                                                                               : PROXY_ERR_PROTOCOL);
        return;
    }
    BYTE buf[262];
    // Reads until the socket is empty, but never more than the current reply needs, so the first
    // data of the target stays in the socket for Receive.
    while (m_dwRequest != 0) {
        DWORD nWant = m_handshake.Wanted();
        if (nWant == 0) {
            HandshakeFailed(PROXY_ERR_PROTOCOL);  // data while no reply is due
            return;
        }
        if (nWant > sizeof(buf)) nWant = sizeof(buf);
        int n = MJ_Recv(m_socket, buf, static_cast<int>(nWant));
        if (n < 0 && WSAGetLastError() == WSAEWOULDBLOCK) {
            m_poller.Rearm(m_socket, FD_READ);
            return;
        }
        if (n <= 0) {
            HandshakeFailed(m_handshake.GetStep() == 2 && m_dwType == PROXY_SOCKS5 ? PROXY_ERR_LOGIN
                                                                                   : PROXY_ERR_PROTOCOL);
            return;
        }
        CByteBuffer out;
        int r = m_handshake.Feed(buf, static_cast<DWORD>(n), out);
        switch (r) {
            case PROXY_FAILED:
                HandshakeFailed(m_handshake.GetError());
                return;
            case PROXY_SEND:
                if (!SendRaw(out)) {
                    HandshakeFailed(PROXY_ERR_PROTOCOL);
                    return;
                }
                break;
            case PROXY_DONE:
                FinishTunnel();
                m_poller.Rearm(m_socket, FD_READ);
                return;
            // The request stays set and the loop goes on, since the second reply is still to come.
            case PROXY_BOUND: {
                DWORD dwAddr = 0;
                WORD wPort = 0;
                m_handshake.GetBound(&dwAddr, &wPort);
                if (dwAddr == 0) MJ_ResolveAddress(m_proxyHost.GetString(), &dwAddr);
                OnProxyBound(dwAddr, wPort);
                break;
            }
            case PROXY_ACCEPTED:
                // Both are set before OnAccept so that the handler finds a finished tunnel and an
                // open Send.
                m_dwRequest = 0;
                m_bTunnel = TRUE;
                OnAccept(0);
                m_poller.Rearm(m_socket, FD_READ);
                return;
            default:
                break;
        }
    }
}

void CProxySocket::OnSend(int) {}

void CProxySocket::OnClose(int nError) {
    if (m_dwRequest == 0) {
        return;
    }
    // A close can be reported before the reply that came with it was read
    // (the read was not re-armed yet): that reply says why the proxy closed.
    if (nError == 0) {
        OnReceive(0);
    }
    // OnReceive may have finished the tunnel or failed and closed already; the test keeps
    // OnProxyError from being called twice.
    if (m_dwRequest != 0 && m_socket != INVALID_SOCKET) {
        HandshakeFailed(PROXY_ERR_PROTOCOL);
    }
}

void CProxySocket::OnAccept(int) {}

void CProxySocket::OnProxyError(DWORD) {}

void CProxySocket::OnProxyBound(DWORD, WORD) {}

// ---------------------------------------------------------------- blocking connect

void CSyncProxySocket::OnConnect(int nError) {
    CProxySocket::OnConnect(nError);
    // Only a failure ends the wait here. A success still needs the handshake, whose end is seen in
    // OnSend.
    if (nError != 0) m_done.SetEvent();
}

void CSyncProxySocket::OnSend(int nError) {
    CProxySocket::OnSend(nError);
    // Write events also arrive while the handshake runs, so the tunnel flag decides. m_bOk makes
    // the signal a single one.
    if (IsTunnelReady() && !m_bOk) {
        m_bOk = TRUE;
        m_done.SetEvent();
    }
}

void CSyncProxySocket::OnProxyError(DWORD) {
    // A failed handshake ends the wait at once.
    m_done.SetEvent();
}

// Sets the proxy, starts the connect and runs the notifications itself until there is a result. On
// success the socket stays open in this object, ready for Detach; after a failed or late connect
// it is closed.
BOOL CSyncProxySocket::ConnectBlocking(const char* pszHost, WORD wPort, DWORD dwType,
                                       const char* pszProxyHost, WORD wProxyPort, const char* pszUser,
                                       const char* pszPassword, DWORD nTimeoutSec, BOOL) {
    switch (dwType) {
        case PROXY_NONE:
            // A proxy of no kind is no proxy: refused at once, never a
            // direct connection the player did not ask for.
            WriteLog("proxy connect refused: no proxy kind");
            return FALSE;
        case PROXY_SOCKS4:
        case PROXY_SOCKS4A:
            SetProxy(dwType, pszProxyHost, wProxyPort);
            break;
        case PROXY_SOCKS5:
        case PROXY_HTTP:
            SetProxyLogin(dwType, pszProxyHost, wProxyPort, pszUser, pszPassword);
            break;
        default:
            return FALSE;
    }
    if (!Create()) {
        return FALSE;
    }
    // Clears what an earlier attempt left, which could otherwise end the new wait at once.
    m_done.ResetEvent();
    m_bOk = FALSE;
    if (!Connect(pszHost, wPort)) {
        Close();
        return FALSE;
    }
    // Seconds to milliseconds without overflow: 30 gives 30000, while 4294967 or more gives
    // 0xFFFFFFFE, one below the value that means an endless wait.
    const DWORD dwLimit = nTimeoutSec >= 0xFFFFFFFFu / 1000 ? 0xFFFFFFFEu : nTimeoutSec * 1000;
    const DWORD dwStart = GetTickCount();
    for (;;) {
        DispatchNotifications();
        if (m_done.Wait(0)) {
            break;
        }
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is
        // 32 ms.
        DWORD dwPassed = GetTickCount() - dwStart;
        if (dwPassed >= dwLimit) {
            break;
        }
        CEvent* events[2] = {&m_done, &ActivityEvent()};
        // Wakes for a result or for new events to dispatch. Only the remaining time is passed, so
        // a stream of events cannot stretch the limit.
        if (PlatWaitForEvents(events, 2, dwLimit - dwPassed) == WAIT_TIMEOUT) {
            break;
        }
    }
    // m_done is set by failures too, so m_bOk alone tells success.
    if (!m_bOk) {
        Close();
        return FALSE;
    }
    return TRUE;
}
