/*
 * Gives callers Winsock-style IPv4 TCP calls on top of POSIX sockets, where a socket is a plain
 * file descriptor. A failing system call's errno is translated to a WSA code and kept per thread,
 * to be read with WSAGetLastError. Addresses travel as DWORDs in network byte order, ports as
 * WORDs in host order. Sockets made or accepted here start non-blocking, so a client connects,
 * waits for FD_WRITE and then reads the connect's outcome from MJ_GetSocketError, while a server
 * listens, waits for FD_READ and accepts.
 */
#include "platform/net/Socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Holds a WSA code, not an errno. Success does not clear it, so it means something only right
// after a call that reported failure.
thread_local int t_nLastError = 0;

// Several errno values share one code, for example EPIPE and ECONNRESET both become WSAECONNRESET,
// so the original errno can't be recovered. Anything not listed becomes WSAEINVAL.
int ToWsa(int nErrno) {
    switch (nErrno) {
        case 0:
            return 0;
        case EINTR:
            return WSAEINTR;
        case EBADF:
            return WSAEBADF;
        case EACCES:
        case EPERM:
            return WSAEACCES;
        case EFAULT:
            return WSAEFAULT;
        case EINVAL:
            return WSAEINVAL;
        case EMFILE:
        case ENFILE:
            return WSAEMFILE;
#if EAGAIN != EWOULDBLOCK
        // Compiled in only where the two values differ, since equal case labels are an error.
        case EAGAIN:
#endif
        case EWOULDBLOCK:
            return WSAEWOULDBLOCK;
        case EINPROGRESS:
            return WSAEWOULDBLOCK;  // a connect that runs on, as Winsock reports it
        case EALREADY:
            return WSAEALREADY;
        case ENOTSOCK:
            return WSAENOTSOCK;
        case EMSGSIZE:
            return WSAEMSGSIZE;
        case EADDRINUSE:
            return WSAEADDRINUSE;
        case EADDRNOTAVAIL:
            return WSAEADDRNOTAVAIL;
        case ENETDOWN:
            return WSAENETDOWN;
        case ENETUNREACH:
            return WSAENETUNREACH;
        case ECONNABORTED:
            return WSAECONNABORTED;
        case ECONNRESET:
        case EPIPE:
            return WSAECONNRESET;
        case ENOBUFS:
        case ENOMEM:
            return WSAENOBUFS;
        case EISCONN:
            return WSAEISCONN;
        case ENOTCONN:
            return WSAENOTCONN;
        case ESHUTDOWN:
            return WSAESHUTDOWN;
        case ETIMEDOUT:
            return WSAETIMEDOUT;
        case ECONNREFUSED:
            return WSAECONNREFUSED;
        case EHOSTUNREACH:
            return WSAEHOSTUNREACH;
        default:
            return WSAEINVAL;
    }
}

// Returns SOCKET_ERROR so that int-returning calls can record the error and return in one
// statement. Callers with another return type ignore the result.
int Fail(int nErrno) {
    t_nLastError = ToWsa(nErrno);
    return SOCKET_ERROR;
}

// Only the port is swapped here; dwAddr must already be in network order.
sockaddr_in MakeAddr(DWORD dwAddr, WORD wPort) {
    sockaddr_in sa;
    std::memset(&sa, 0, sizeof(sa));
    sa.sin_family = AF_INET;
    sa.sin_port = htons(wPort);
    sa.sin_addr.s_addr = dwAddr;
    return sa;
}

// Reads the current flags first, because F_SETFL replaces the whole set and would drop other flags
// such as O_APPEND.
BOOL SetFlags(int fd, bool bNonBlocking) {
    int nFlags = fcntl(fd, F_GETFL, 0);
    if (nFlags < 0) {
        return FALSE;
    }
    nFlags = bNonBlocking ? (nFlags | O_NONBLOCK) : (nFlags & ~O_NONBLOCK);
    return fcntl(fd, F_SETFL, nFlags) == 0 ? TRUE : FALSE;
}

}  // namespace

int WSAGetLastError() {
    return t_nLastError;
}

void WSASetLastError(int nError) {
    t_nLastError = nError;
}

SOCKET MJ_CreateTcpSocket() {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) {
        Fail(errno);
        return INVALID_SOCKET;
    }
    int one = 1;
    // Frames are small and each is one send: waiting to coalesce only adds latency.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    return fd;
}

int MJ_CloseSocket(SOCKET s) {
    if (s < 0) {
        return Fail(EBADF);
    }
    return close(s) == 0 ? 0 : Fail(errno);
}

// Lingering with a zero timeout makes close drop unsent data and reset the connection instead of
// ending it in the normal way.
int MJ_ResetSocket(SOCKET s) {
    if (s < 0) {
        return Fail(EBADF);
    }
    linger lg;
    lg.l_onoff = 1;
    lg.l_linger = 0;
    setsockopt(s, SOL_SOCKET, SO_LINGER, &lg, sizeof(lg));
    return MJ_CloseSocket(s);
}

BOOL MJ_SetBlocking(SOCKET s, BOOL bBlocking) {
    return SetFlags(s, bBlocking == FALSE);
}

BOOL MJ_IsDottedAddress(const char* pszHost) {
    if (pszHost == nullptr) {
        return FALSE;
    }
    const char* p = pszHost;
    for (int nPart = 0; nPart < 4; ++nPart) {
        if (nPart > 0) {
            if (*p != '.') {
                return FALSE;
            }
            ++p;
        }
        int nValue = 0;
        int nDigits = 0;
        while (*p >= '0' && *p <= '9') {
            nValue = nValue * 10 + (*p - '0');
            // Checked after each digit, so nValue can't overflow on long input: for "256" it goes
            // 2, 25, 256 and is refused.
            if (++nDigits > 3 || nValue > 255) {
                return FALSE;
            }
            ++p;
        }
        if (nDigits == 0) {
            return FALSE;
        }
    }
    return *p == '\0' ? TRUE : FALSE;
}

void MJ_FormatAddress(DWORD dwAddr, char* pszOut) {
    const BYTE* b = reinterpret_cast<const BYTE*>(&dwAddr);
    std::snprintf(pszOut, 16, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
}

// An empty host gives the wildcard address. Dotted text is converted directly; anything else,
// including dotted text that inet_pton refuses, goes to getaddrinfo, which may block the calling
// thread on a name lookup.
BOOL MJ_ResolveAddress(const char* pszHost, DWORD* pdwAddr) {
    if (pszHost == nullptr || pdwAddr == nullptr) {
        t_nLastError = WSAEFAULT;
        return FALSE;
    }
    if (pszHost[0] == '\0') {
        *pdwAddr = INADDR_ANY_NET;
        return TRUE;
    }
    in_addr addr;
    if (MJ_IsDottedAddress(pszHost) && inet_pton(AF_INET, pszHost, &addr) == 1) {
        *pdwAddr = addr.s_addr;
        return TRUE;
    }
    addrinfo hints;
    std::memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* pList = nullptr;
    if (getaddrinfo(pszHost, nullptr, &hints, &pList) != 0 || pList == nullptr) {
        t_nLastError = WSAEINVAL;
        return FALSE;
    }
    sockaddr_in sa;
    // The address is copied out before the list that owns it is freed. Only the first result is
    // used, and the AF_INET hint makes it a sockaddr_in.
    std::memcpy(&sa, pList->ai_addr, sizeof(sa));
    freeaddrinfo(pList);
    *pdwAddr = sa.sin_addr.s_addr;
    return TRUE;
}

// On a non-blocking socket a connect still under way returns SOCKET_ERROR with WSAEWOULDBLOCK,
// which is not a failure.
int MJ_Connect(SOCKET s, DWORD dwAddr, WORD wPort) {
    sockaddr_in sa = MakeAddr(dwAddr, wPort);
    if (connect(s, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) == 0) {
        return 0;
    }
    return Fail(errno);
}

// Returns the code itself, 0 for none, and leaves the thread's last error alone. Reading SO_ERROR
// also clears it in the kernel, so a second call won't repeat the same error.
int MJ_GetSocketError(SOCKET s) {
    int nErr = 0;
    socklen_t n = sizeof(nErr);
    if (getsockopt(s, SOL_SOCKET, SO_ERROR, &nErr, &n) != 0) {
        return ToWsa(errno);
    }
    return ToWsa(nErr);
}

BOOL MJ_Bind(SOCKET s, DWORD dwAddr, WORD wPort) {
    int one = 1;
    // Lets a restarted server bind its port while old connections on it are still in TIME_WAIT.
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in sa = MakeAddr(dwAddr, wPort);
    if (bind(s, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0) {
        Fail(errno);
        return FALSE;
    }
    return TRUE;
}

BOOL MJ_Listen(SOCKET s, int nBacklog) {
    if (listen(s, nBacklog) != 0) {
        Fail(errno);
        return FALSE;
    }
    return TRUE;
}

SOCKET MJ_Accept(SOCKET s, DWORD* pdwAddr, WORD* pwPort) {
    sockaddr_in sa;
    socklen_t n = sizeof(sa);
    // Linux does not pass the listener's non-blocking flag on to accepted sockets, so it is asked
    // for here.
    int fd = accept4(s, reinterpret_cast<sockaddr*>(&sa), &n, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
        Fail(errno);
        return INVALID_SOCKET;
    }
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    if (pdwAddr != nullptr) {
        *pdwAddr = sa.sin_addr.s_addr;
    }
    if (pwPort != nullptr) {
        *pwPort = ntohs(sa.sin_port);
    }
    return fd;
}

SOCKET MJ_ListenTcp(DWORD dwAddr, WORD wPort, int nBacklog) {
    SOCKET s = MJ_CreateTcpSocket();
    if (s == INVALID_SOCKET) {
        return INVALID_SOCKET;
    }
    if (!MJ_Bind(s, dwAddr, wPort) || !MJ_Listen(s, nBacklog)) {
        int nErr = t_nLastError;
        close(s);
        t_nLastError = nErr;
        return INVALID_SOCKET;
    }
    return s;
}

BOOL MJ_GetSockName(SOCKET s, DWORD* pdwAddr, WORD* pwPort) {
    sockaddr_in sa;
    socklen_t n = sizeof(sa);
    if (getsockname(s, reinterpret_cast<sockaddr*>(&sa), &n) != 0) {
        Fail(errno);
        return FALSE;
    }
    if (pdwAddr != nullptr) {
        *pdwAddr = sa.sin_addr.s_addr;
    }
    if (pwPort != nullptr) {
        *pwPort = ntohs(sa.sin_port);
    }
    return TRUE;
}

BOOL MJ_IsSocketConnected(SOCKET s) {
    if (s < 0) {
        return FALSE;
    }
    sockaddr_in sa;
    socklen_t n = sizeof(sa);
    return getpeername(s, reinterpret_cast<sockaddr*>(&sa), &n) == 0 ? TRUE : FALSE;
}

// The soft limit on open descriptors; an unlimited, oversized or unreadable limit comes back as
// the largest int.
int MJ_GetDescriptorLimit() {
    rlimit lim{};
    if (getrlimit(RLIMIT_NOFILE, &lim) != 0 || lim.rlim_cur == RLIM_INFINITY || lim.rlim_cur > 0x7FFFFFFF)
        return 0x7FFFFFFF;
    return static_cast<int>(lim.rlim_cur);
}

// May send fewer bytes than asked, so the caller must continue from the returned count.
// MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that would
// end the process.
int MJ_Send(SOCKET s, const void* pData, int nLength) {
    if (nLength < 0) {
        return Fail(EINVAL);
    }
    ssize_t n;
    do {
        n = send(s, pData, static_cast<size_t>(nLength), MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return n < 0 ? Fail(errno) : static_cast<int>(n);
}

// A result of 0 for a non-zero length means the peer has finished sending.
int MJ_Recv(SOCKET s, void* pData, int nLength) {
    if (nLength < 0) {
        return Fail(EINVAL);
    }
    ssize_t n;
    do {
        n = recv(s, pData, static_cast<size_t>(nLength), 0);
    } while (n < 0 && errno == EINTR);
    return n < 0 ? Fail(errno) : static_cast<int>(n);
}

BOOL MJ_Shutdown(SOCKET s, int nHow) {
    int how = nHow == 0 ? SHUT_RD : nHow == 1 ? SHUT_WR : SHUT_RDWR;
    if (shutdown(s, how) != 0) {
        Fail(errno);
        return FALSE;
    }
    return TRUE;
}

// Returns 0 on timeout. A failed wait is reported as FD_CLOSE, so the caller treats the socket as
// finished.
DWORD MJ_WaitSocket(SOCKET s, DWORD dwEvents, DWORD dwMs) {
    MJ_SOCKET_WAIT item = {s, dwEvents, 0};
    return MJ_WaitSockets(&item, 1, dwMs) == SOCKET_ERROR ? FD_CLOSE : item.dwReady;
}

// Returns how many items have something to report, 0 on timeout, and fills each dwReady. FD_CLOSE
// can appear without being requested.
int MJ_WaitSockets(MJ_SOCKET_WAIT* pItems, int nCount, DWORD dwMs) {
    if (nCount < 0 || (nCount > 0 && pItems == nullptr)) {
        Fail(EINVAL);
        return SOCKET_ERROR;
    }
    std::vector<pollfd> fds(static_cast<size_t>(nCount));
    for (size_t i = 0; i < fds.size(); ++i) {
        const DWORD dwEvents = pItems[i].dwEvents;
        fds[i].fd = pItems[i].s;
        fds[i].events =
            static_cast<short>(((dwEvents & FD_READ) ? POLLIN : 0) | ((dwEvents & FD_WRITE) ? POLLOUT : 0));
        fds[i].revents = 0;
        pItems[i].dwReady = 0;
    }
    // INFINITE is tested first, as the clamp would otherwise make it a finite wait. Larger values
    // are capped because poll takes an int and reads a negative one as no timeout.
    int nTimeout = dwMs == INFINITE ? -1 : static_cast<int>(dwMs > 0x7FFFFFFF ? 0x7FFFFFFF : dwMs);
    int n;
    do {
        n = poll(fds.data(), fds.size(), nTimeout);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        Fail(errno);
        return SOCKET_ERROR;
    }
    for (size_t i = 0; i < fds.size(); ++i) {
        const short revents = fds[i].revents;
        DWORD dwReady = 0;
        if (revents & POLLIN) dwReady |= FD_READ;
        if (revents & POLLOUT) dwReady |= FD_WRITE;
        if (revents & (POLLERR | POLLNVAL)) dwReady |= FD_CLOSE;
        // A hang-up can arrive with data still unread. FD_READ is then reported alone so the
        // reader can drain it, and FD_CLOSE follows once nothing else is ready.
        if ((revents & POLLHUP) && dwReady == 0) dwReady |= FD_CLOSE;
        pItems[i].dwReady = dwReady;
    }
    return n;
}
