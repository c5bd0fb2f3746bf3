// Proxy sockets: a TCP connection to the game server through a SOCKS4,
// SOCKS4A, SOCKS5 or HTTP CONNECT proxy. CProxyHandshake holds the protocol
// (bytes in, bytes out, no socket); CProxySocket runs it on a socket's
// readiness on the thread that owns the socket; CSyncProxySocket connects
// with a time-out and then hands the socket on.
#pragma once

#include <mutex>

#include "net/ByteBuffer.h"
#include "platform/base/CString.h"
#include "platform/base/Sync.h"
#include "platform/net/Socket.h"
#include "platform/net/SocketPoller.h"

constexpr DWORD PROXY_NONE = 0;
constexpr DWORD PROXY_SOCKS4 = 1;
constexpr DWORD PROXY_SOCKS4A = 2;
constexpr DWORD PROXY_SOCKS5 = 3;
constexpr DWORD PROXY_HTTP = 4;

constexpr DWORD PROXY_REQUEST_CONNECT = 1;
constexpr DWORD PROXY_REQUEST_BIND = 2;

// Error codes of a proxy socket.
constexpr DWORD PROXY_ERR_NONE = 0;
constexpr DWORD PROXY_ERR_CONNECT = 1;     // the connect to the proxy failed at once
constexpr DWORD PROXY_ERR_PROTOCOL = 2;    // a message failed to go out or come in, or the proxy refused
constexpr DWORD PROXY_ERR_METHOD = 3;      // SOCKS5: no offered method acceptable, or wrong version
constexpr DWORD PROXY_ERR_BAD_METHOD = 4;  // SOCKS5: a method that was not offered
constexpr DWORD PROXY_ERR_LOGIN = 5;       // SOCKS5: user name and password refused
constexpr DWORD PROXY_ERR_NO_LOGIN = 6;    // SOCKS5: the proxy asks for a login and none is set
constexpr DWORD PROXY_ERR_RESOLVE = 7;     // SOCKS4: the target name does not resolve locally
constexpr DWORD PROXY_ERR_TOO_LONG = 8;    // a user, password or host over 255 bytes

// Longest HTTP reply header taken from a proxy.
constexpr DWORD PROXY_MAX_HTTP_REPLY = 4096;

enum ProxyFeedResult {
    PROXY_MORE = 0,      // feed more bytes (Wanted() of them at most)
    PROXY_SEND = 1,      // send the bytes in out, then feed more
    PROXY_DONE = 2,      // the tunnel stands
    PROXY_BOUND = 3,     // bind: the proxy listens (GetBound); feed its second reply
    PROXY_ACCEPTED = 4,  // bind: the peer has connected through the proxy
    PROXY_FAILED = -1,   // GetError() tells why
};

class CProxyHandshake {
public:
    CProxyHandshake() = default;
    // Target: the address (network order) or, when it is 0, the host name
    // for the proxy to resolve; the port in host order.
    void Setup(DWORD dwType, BOOL bLogin, const char* pszUser, const char* pszPassword,
               const char* pszTargetHost, DWORD dwTargetAddr, WORD wTargetPort, DWORD dwRequest);
    // The first message, once the connection to the proxy stands.
    BOOL Begin(CByteBuffer& out);
    // Bytes the current step still needs; never 0 while a handshake runs.
    DWORD Wanted() const;
    int Feed(const BYTE* pData, DWORD nLength, CByteBuffer& out);
    DWORD GetError() const { return m_dwError; }
    DWORD GetStep() const { return m_dwStep; }
    void GetBound(DWORD* pdwAddr, WORD* pwPort) const;
    void Reset();

private:
    int Fail(DWORD dwError);
    BOOL BuildSocks5Request(CByteBuffer& out);
    int FeedSocks4(CByteBuffer& out);
    int FeedSocks5(CByteBuffer& out);
    int FeedHttp(BYTE b);

    DWORD m_dwType = PROXY_NONE;
    BOOL m_bLogin = FALSE;
    CString m_user;
    CString m_password;
    CString m_targetHost;
    DWORD m_dwTargetAddr = 0;
    WORD m_wTargetPort = 0;
    DWORD m_dwRequest = 0;
    DWORD m_dwStep = 0;
    DWORD m_dwError = PROXY_ERR_NONE;
    // A fixed-size reply collected across reads.
    BYTE m_reply[262];
    DWORD m_nExpected = 0;
    DWORD m_nReceived = 0;
    CString m_httpReply;
    DWORD m_dwBoundAddr = 0;
    WORD m_wBoundPort = 0;
};

// A socket that reaches its target through a proxy and then behaves as a
// plain connected socket. Readiness is noted by a poller and acted on by
// DispatchNotifications on the thread that owns the socket.
class CProxySocket : ISocketEventSink {
public:
    CProxySocket();
    virtual ~CProxySocket();
    CProxySocket(const CProxySocket&) = delete;
    CProxySocket& operator=(const CProxySocket&) = delete;

    void SetProxyType(DWORD dwType);
    void SetProxy(DWORD dwType, const char* pszHost, WORD wPort);
    void SetProxyLogin(DWORD dwType, const char* pszHost, WORD wPort, const char* pszUser,
                       const char* pszPassword);

    BOOL Create();
    virtual void Close();
    // The connected socket, no longer watched or owned by this object.
    SOCKET Detach();
    SOCKET GetSocket() const { return m_socket; }

    // While a handshake runs both fail with WSAEWOULDBLOCK.
    virtual int Receive(void* pBuffer, int nLength);
    virtual int Send(const void* pBuffer, int nLength);

    // A dotted address or a name that resolves here goes to ConnectAddr; any
    // other name is passed to the proxy (SOCKS4A, SOCKS5, HTTP), while SOCKS4
    // fails with PROXY_ERR_RESOLVE and WSAEINVAL. TRUE when the connect runs.
    virtual BOOL Connect(const char* pszHost, WORD wPort);
    virtual BOOL ConnectAddr(DWORD dwAddr, WORD wPort);
    // Asks the proxy to listen for one connection on its side.
    virtual BOOL ListenViaProxy(WORD wPort);
    virtual BOOL Listen();
    // Hands the connected socket to pOther.
    virtual BOOL Accept(CProxySocket& other);

    // Runs the notifications noted since the last call on the calling
    // thread; answers the number run.
    int DispatchNotifications();
    CEvent& ActivityEvent() { return m_activity; }

    DWORD GetError() const { return m_dwError; }
    DWORD GetStep() const { return m_handshake.GetStep(); }
    DWORD GetRequest() const { return m_dwRequest; }
    // The tunnel (or with no proxy the connection) stands.
    BOOL IsTunnelReady() const { return m_bTunnel; }

protected:
    virtual void OnConnect(int nError);
    virtual void OnReceive(int nError);
    virtual void OnSend(int nError);
    virtual void OnClose(int nError);
    virtual void OnAccept(int nError);
    virtual void OnProxyError(DWORD dwRequest);
    virtual void OnProxyBound(DWORD dwAddr, WORD wPort);

private:
    void OnSocketEvent(SOCKET s, DWORD dwEvent, int nError) override;
    BOOL ConnectToProxy(DWORD dwRequest);
    BOOL StartConnect(DWORD dwAddr, WORD wPort);
    void HandshakeFailed(DWORD dwError);
    BOOL SendRaw(const CByteBuffer& bytes);
    void FinishTunnel();

    SOCKET m_socket = INVALID_SOCKET;
    CSocketPoller m_poller;
    std::mutex m_mutex;
    DWORD m_dwPending = 0;
    int m_nPendingError[6] = {};
    CEvent m_activity{FALSE, FALSE};

    CProxyHandshake m_handshake;
    CString m_targetHost;
    DWORD m_dwRequest = 0;
    WORD m_wTargetPort = 0;
    DWORD m_dwTargetAddr = 0;
    DWORD m_dwError = PROXY_ERR_NONE;
    DWORD m_dwType = PROXY_NONE;
    CString m_proxyHost;
    WORD m_wProxyPort = 0;
    CString m_user;
    CString m_password;
    BOOL m_bLogin = FALSE;
    BOOL m_bTunnel = FALSE;
};

// Connects through the proxy and waits, through the platform's wait, until
// the tunnel stands, the handshake fails or the time-out passes.
class CSyncProxySocket : public CProxySocket {
public:
    CSyncProxySocket() = default;
    // 1 when the tunnel stands within the time-out. Type 0 (no proxy) and
    // unknown types are refused at once. The flag is not used.
    BOOL ConnectBlocking(const char* pszHost, WORD wPort, DWORD dwType, const char* pszProxyHost,
                         WORD wProxyPort, const char* pszUser, const char* pszPassword, DWORD nTimeoutSec,
                         BOOL bFlag);

protected:
    void OnSend(int nError) override;
    void OnConnect(int nError) override;
    void OnProxyError(DWORD dwRequest) override;
    void OnProxyBound(DWORD, WORD) override {}

private:
    CEvent m_done{FALSE, TRUE};
    BOOL m_bOk = FALSE;
};
