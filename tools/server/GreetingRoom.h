// The new connections that have not yet begun their first request, held by
// the acceptor thread itself: one wait covers the listener and all of them,
// so a connection that never greets, or greets and then says nothing, costs
// a socket and a few bytes, no thread. Each greeting is read as its bytes
// come, never past its end (what follows it is the link's); a wrong one is
// closed at its first byte that differs. A greeted connection is handed on
// once the first byte after its greeting comes. Each step has the same time:
// a connection silent past it is closed. When the most that may wait are
// waiting, the oldest is closed to make room, so silent connections never
// keep a new client out.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/WinTypes.h"
#include "platform/net/Socket.h"

class CGreetingRoom {
public:
    // pszGreeting: the text without its NUL, as the client sends it before it.
    CGreetingRoom(const char* pszGreeting, DWORD dwWaitMs, size_t nMaxWaiting);
    // Closes the connections still waiting.
    ~CGreetingRoom();
    CGreetingRoom(const CGreetingRoom&) = delete;
    CGreetingRoom& operator=(const CGreetingRoom&) = delete;

    // A new connection; its wait starts now on the platform clock.
    void Add(DWORD dwLink, SOCKET s, WORD wPeerPort);
    // Closes the oldest waiting connection, saying why room is made (logged);
    // FALSE when none waits. bFreeFirst: its descriptor is freed before the
    // line is written, when the line needs one.
    BOOL CloseOldest(const char* pszWhy, BOOL bFreeFirst);

    // Called with a greeted connection whose first request has begun; the
    // socket is the callee's from then on.
    typedef std::function<void(DWORD dwLink, SOCKET s, WORD wPeerPort)> GreetedFn;
    // Waits up to dwMs for the listener (INVALID_SOCKET: none) or a waiting
    // connection, takes what came and closes those whose wait has passed.
    // TRUE when the listener has a connection to accept.
    BOOL Wait(SOCKET listener, DWORD dwMs, const GreetedFn& onGreeted);

    size_t GetCount() const { return m_peers.size(); }

private:
    struct CPeer {
        DWORD dwLink;
        SOCKET s;
        WORD wPort;
        DWORD dwDue;
        BOOL bGreeted;          // its greeting is whole; it waits for its first request
        std::vector<BYTE> got;  // the greeting so far: [u32 length][text and NUL]
    };
    enum { READ_MORE, READ_WHOLE, READ_CLOSED };
    // Takes what the peer has sent of its greeting; READ_CLOSED once it is
    // closed (logged).
    int Read(CPeer& peer);
    static void Close(CPeer& peer);

    std::string m_greeting;  // with its NUL
    DWORD m_dwWaitMs;
    size_t m_nMaxWaiting;
    std::deque<CPeer> m_peers;  // oldest first
    std::vector<MJ_SOCKET_WAIT> m_items;
};
