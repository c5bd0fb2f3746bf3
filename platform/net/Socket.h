// TCP sockets in the Winsock shape: the only code that calls POSIX sockets
// and the resolver. Errors are Winsock numbers, read with WSAGetLastError on
// the thread that made the call. Sockets never raise SIGPIPE.
#pragma once

#include "platform/base/WinTypes.h"

typedef int SOCKET;
constexpr SOCKET INVALID_SOCKET = -1;
constexpr int SOCKET_ERROR = -1;

constexpr int WSAEINTR = 10004;
constexpr int WSAEBADF = 10009;
constexpr int WSAEACCES = 10013;
constexpr int WSAEFAULT = 10014;
constexpr int WSAEINVAL = 10022;
constexpr int WSAEMFILE = 10024;
constexpr int WSAEWOULDBLOCK = 10035;
constexpr int WSAEINPROGRESS = 10036;
constexpr int WSAEALREADY = 10037;
constexpr int WSAENOTSOCK = 10038;
constexpr int WSAEMSGSIZE = 10040;
constexpr int WSAEADDRINUSE = 10048;
constexpr int WSAEADDRNOTAVAIL = 10049;
constexpr int WSAENETDOWN = 10050;
constexpr int WSAENETUNREACH = 10051;
constexpr int WSAECONNABORTED = 10053;
constexpr int WSAECONNRESET = 10054;
constexpr int WSAENOBUFS = 10055;
constexpr int WSAEISCONN = 10056;
constexpr int WSAENOTCONN = 10057;
constexpr int WSAESHUTDOWN = 10058;
constexpr int WSAETIMEDOUT = 10060;
constexpr int WSAECONNREFUSED = 10061;
constexpr int WSAEHOSTUNREACH = 10065;
constexpr int WSAHOST_NOT_FOUND = 11001;

// Readiness events, as posted by the poller.
constexpr DWORD FD_READ = 0x01;
constexpr DWORD FD_WRITE = 0x02;
constexpr DWORD FD_OOB = 0x04;
constexpr DWORD FD_ACCEPT = 0x08;
constexpr DWORD FD_CONNECT = 0x10;
constexpr DWORD FD_CLOSE = 0x20;

// lParam of a posted readiness event: the event in the low half, the error in the high half.
inline LPARAM WSAMakeSelectReply(DWORD dwEvent, int nError) {
    return static_cast<LPARAM>((static_cast<DWORD>(nError) << 16) | (dwEvent & 0xFFFF));
}
inline DWORD WSAGetSelectEvent(LPARAM lParam) {
    return static_cast<DWORD>(lParam) & 0xFFFF;
}
inline int WSAGetSelectError(LPARAM lParam) {
    return static_cast<int>((static_cast<DWORD>(lParam) >> 16) & 0xFFFF);
}

int WSAGetLastError();
void WSASetLastError(int nError);

// An IPv4 address in network byte order, as the proxy records carry it.
constexpr DWORD INADDR_ANY_NET = 0;

// A TCP socket (IPv4, stream), non-blocking, close-on-exec.
SOCKET MJ_CreateTcpSocket();
int MJ_CloseSocket(SOCKET s);
// Closes with a reset instead of an orderly close.
int MJ_ResetSocket(SOCKET s);
BOOL MJ_SetBlocking(SOCKET s, BOOL bBlocking);

// Name resolution: an empty host is any address, a dotted IPv4 address is
// taken as given, any other name goes through the resolver (IPv4 only). A
// name that does not resolve fails with WSAEINVAL.
BOOL MJ_ResolveAddress(const char* pszHost, DWORD* pdwAddr);
// TRUE for exactly four decimal numbers of 0-255 with dots.
BOOL MJ_IsDottedAddress(const char* pszHost);
// "a.b.c.d" into a buffer of at least 16 bytes.
void MJ_FormatAddress(DWORD dwAddr, char* pszOut);

// Starts a connect. 0 when already connected, else SOCKET_ERROR with
// WSAEWOULDBLOCK while it runs (the poller reports FD_CONNECT) or the error.
int MJ_Connect(SOCKET s, DWORD dwAddr, WORD wPort);
// The pending error of a socket (0 when none), as a Winsock number.
int MJ_GetSocketError(SOCKET s);

BOOL MJ_Bind(SOCKET s, DWORD dwAddr, WORD wPort);
BOOL MJ_Listen(SOCKET s, int nBacklog);
// A new non-blocking socket, or INVALID_SOCKET (WSAEWOULDBLOCK when no
// connection waits). The peer's address and port may be null.
SOCKET MJ_Accept(SOCKET s, DWORD* pdwAddr, WORD* pwPort);
// A listening socket on the address and port (0: a free port), or INVALID_SOCKET.
SOCKET MJ_ListenTcp(DWORD dwAddr, WORD wPort, int nBacklog);
BOOL MJ_GetSockName(SOCKET s, DWORD* pdwAddr, WORD* pwPort);
// TRUE while the socket has a connected peer.
BOOL MJ_IsSocketConnected(SOCKET s);

// The most descriptors (sockets and files) the process may hold at once:
// its soft open-file limit, 0x7FFFFFFF when there is none.
int MJ_GetDescriptorLimit();

// Bytes sent or received, or SOCKET_ERROR (WSAEWOULDBLOCK when the call would
// block). Receive answers 0 when the peer has closed.
int MJ_Send(SOCKET s, const void* pData, int nLength);
int MJ_Recv(SOCKET s, void* pData, int nLength);
// nHow: 0 receive, 1 send, 2 both.
BOOL MJ_Shutdown(SOCKET s, int nHow);

// Waits up to dwMs for the socket to be readable (FD_READ) or writable
// (FD_WRITE); answers the ready events, 0 on time-out, FD_CLOSE when the
// socket failed. For peers and tools that drive a socket from one thread.
DWORD MJ_WaitSocket(SOCKET s, DWORD dwEvents, DWORD dwMs);

// One socket of MJ_WaitSockets: the events to wait for, and those it has
// afterwards (as MJ_WaitSocket answers them, 0 when none).
struct MJ_SOCKET_WAIT {
    SOCKET s;
    DWORD dwEvents;
    DWORD dwReady;
};
// MJ_WaitSocket over many sockets in one wait, for a thread that watches
// them all: up to dwMs for any one to be ready. Answers how many are (0 on
// time-out), or SOCKET_ERROR when the wait itself failed.
int MJ_WaitSockets(MJ_SOCKET_WAIT* pItems, int nCount, DWORD dwMs);
