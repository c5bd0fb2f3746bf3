/*
 * Moves each new connection through two waits, first for its greeting and then for its first
 * request, on one thread and without locks. Add queues a connection with a deadline; Wait polls
 * the listener together with the queue, lets Read gather greeting bytes, hands ready greeted
 * sockets to the callback and closes late ones. An entry whose socket is INVALID_SOCKET is
 * finished, whether closed or handed on, and Wait removes such entries in one sweep at its end.
 */
#include "tools/server/GreetingRoom.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "net/ByteBuffer.h"
#include "platform/base/Clock.h"
#include "util/YskUtil.h"

CGreetingRoom::CGreetingRoom(const char* pszGreeting, DWORD dwWaitMs, size_t nMaxWaiting)
    : m_greeting(pszGreeting != nullptr ? pszGreeting : ""),
      m_dwWaitMs(dwWaitMs),
      m_nMaxWaiting(nMaxWaiting > 0 ? nMaxWaiting : 1) {
    // The NUL counts as part of the greeting: a text of 5 characters is announced as 6 and takes
    // 10 bytes with its length word.
    m_greeting.push_back('\0');
}

CGreetingRoom::~CGreetingRoom() {
    for (CPeer& p : m_peers) Close(p);
}

// Resetting the socket makes a second call harmless, which CloseOldest relies on, and marks the
// entry for Wait's sweep.
void CGreetingRoom::Close(CPeer& peer) {
    if (peer.s != INVALID_SOCKET) MJ_CloseSocket(peer.s);
    peer.s = INVALID_SOCKET;
}

void CGreetingRoom::Add(DWORD dwLink, SOCKET s, WORD wPeerPort) {
    if (m_peers.size() >= m_nMaxWaiting) {
        const std::string why = std::to_string(m_nMaxWaiting) + " connections wait at most";
        CloseOldest(why.c_str(), FALSE);
    }
    m_peers.push_back(CPeer{dwLink, s, wPeerPort, GetTickCount() + m_dwWaitMs, FALSE, {}});
}

BOOL CGreetingRoom::CloseOldest(const char* pszWhy, BOOL bFreeFirst) {
    if (m_peers.empty()) return FALSE;
    CPeer& oldest = m_peers.front();
    if (bFreeFirst) Close(oldest);
    WriteLog("link %lu: %s; closed to make room (%s)", UL(oldest.dwLink),
             oldest.bGreeted ? "greeted, no request yet" : "no greeting yet", pszWhy);
    Close(oldest);
    m_peers.pop_front();
    return TRUE;
}

int CGreetingRoom::Read(CPeer& peer) {
    const size_t nWhole = 4 + m_greeting.size();
    for (;;) {
        // The length word, then only what a right one announces: the bytes
        // after the greeting are the link's.
        const size_t nHave = peer.got.size();
        BYTE buf[256];
        // With a greeting of 10 bytes the whole is 14: holding 2 it asks for 2, holding 6 it asks
        // for 8. No read crosses from the length word into the text, so the test for exactly 4
        // bytes below is always met.
        const size_t nAsk = std::min((nHave < 4 ? 4 : nWhole) - nHave, sizeof(buf));
        const int n = MJ_Recv(peer.s, buf, static_cast<int>(nAsk));
        if (n < 0 && WSAGetLastError() == WSAEWOULDBLOCK) return READ_MORE;
        if (n <= 0) {
            if (n == 0)
                WriteLog("link %lu: closed by the client before its greeting", UL(peer.dwLink));
            else
                WriteLog("link %lu: broken before its greeting, error %d", UL(peer.dwLink),
                         WSAGetLastError());
            Close(peer);
            return READ_CLOSED;
        }
        peer.got.insert(peer.got.end(), buf, buf + n);
        const size_t nNow = peer.got.size();
        if (nHave < 4 && nNow == 4 && MJ_ReadU32(peer.got.data()) != m_greeting.size()) {
            // A client with another greeting speaks for another server: nothing it sends is taken.
            WriteLog("link %lu: greeting of %lu bytes, not %lu: closed", UL(peer.dwLink),
                     UL(MJ_ReadU32(peer.got.data())), UL(static_cast<DWORD>(m_greeting.size())));
            Close(peer);
            return READ_CLOSED;
        }
        if (nNow > 4) {
            // Earlier bytes have already matched: with 6 held before and 9 now, three bytes are
            // compared from offset 2 of the greeting.
            const size_t nFrom = std::max<size_t>(nHave, 4);
            if (std::memcmp(peer.got.data() + nFrom, m_greeting.data() + (nFrom - 4), nNow - nFrom) != 0) {
                WriteLog("link %lu: wrong greeting: closed", UL(peer.dwLink));
                Close(peer);
                return READ_CLOSED;
            }
        }
        if (nNow == nWhole) return READ_WHOLE;
    }
}

BOOL CGreetingRoom::Wait(SOCKET listener, DWORD dwMs, const GreetedFn& onGreeted) {
    m_items.clear();
    // Item 0 is the listener and item i + 1 is peer i, so the queue must keep its size and order
    // until the sweep; the callback must not call Add or CloseOldest.
    m_items.push_back(MJ_SOCKET_WAIT{listener, FD_READ, 0});
    for (const CPeer& p : m_peers) m_items.push_back(MJ_SOCKET_WAIT{p.s, FD_READ, 0});
    if (MJ_WaitSockets(m_items.data(), static_cast<int>(m_items.size()), dwMs) == SOCKET_ERROR) {
        WriteLog("server: waiting for connections failed, error %d", WSAGetLastError());
        return FALSE;
    }
    const DWORD dwNow = GetTickCount();
    for (size_t i = 0; i < m_peers.size(); ++i) {
        CPeer& p = m_peers[i];
        // The signed difference survives the tick count's wrap: now 0xFFFFFFF0 and due 0x10 give
        // -32, not yet due.
        const BOOL bDue = static_cast<int32_t>(dwNow - p.dwDue) >= 0 ? TRUE : FALSE;
        // What came just before its time ran out still counts.
        const BOOL bReady = m_items[i + 1].dwReady != 0 || (bDue && MJ_WaitSocket(p.s, FD_READ, 0) != 0);
        if (bReady && p.bGreeted) {
            const SOCKET s = p.s;
            // Cleared before the callback so that the sweep drops the entry without closing a
            // socket the callee now owns.
            p.s = INVALID_SOCKET;
            onGreeted(p.dwLink, s, p.wPort);
            continue;
        }
        if (bReady) {
            // READ_MORE falls through to the deadline test, so a client that trickles its greeting
            // gains no time.
            const int r = Read(p);
            if (r == READ_CLOSED) continue;
            if (r == READ_WHOLE) {
                // Its first request has the same time again, from now.
                WriteLog("link %lu: greeted", UL(p.dwLink));
                p.bGreeted = TRUE;
                p.dwDue = dwNow + m_dwWaitMs;
                std::vector<BYTE>().swap(p.got);
                continue;
            }
        }
        if (bDue) {
            if (p.bGreeted)
                WriteLog("link %lu: no request within %lu ms of its greeting: closed", UL(p.dwLink),
                         UL(m_dwWaitMs));
            else
                WriteLog("link %lu: no greeting within %lu ms: closed", UL(p.dwLink), UL(m_dwWaitMs));
            Close(p);
        }
    }
    m_peers.erase(
        std::remove_if(m_peers.begin(), m_peers.end(), [](const CPeer& p) { return p.s == INVALID_SOCKET; }),
        m_peers.end());
    return m_items[0].dwReady != 0 ? TRUE : FALSE;
}
