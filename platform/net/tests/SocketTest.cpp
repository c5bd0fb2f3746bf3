/*
 * Exercises address parsing, the socket calls and the poller over real loopback connections. The
 * poller tests share one pattern: start a poller, register a recording sink through Select, cause
 * something on the other end, then wait until the sink holds the expected number of events. The
 * sink is filled on the poller's thread and read on the test's, so its list has its own lock.
 * Exact event counts matter as much as the events, because they show that nothing was reported
 * twice.
 */
#include "platform/net/Socket.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Sync.h"
#include "platform/net/SocketPoller.h"
#include "testsupport/ChildProcess.h"

namespace {

DWORD Loopback() {
    DWORD dw = 0;
    MJ_ResolveAddress("127.0.0.1", &dw);
    return dw;
}

TEST(SocketNet, ResolveAddress) {
    struct Case {
        const char* host;
        bool ok;
        const char* dotted;  // expected result when ok
    } cases[] = {
        {"", true, "0.0.0.0"},
        {"127.0.0.1", true, "127.0.0.1"},
        {"10.1.2.3", true, "10.1.2.3"},
        {"localhost", true, "127.0.0.1"},
        {"no-such-host.invalid", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        // Starts as a value no case expects, so the empty host must really write 0. The last error
        // is cleared too, so an old WSAEINVAL cannot satisfy the failing case.
        DWORD dw = 0xFFFFFFFF;
        WSASetLastError(0);
        BOOL ok = MJ_ResolveAddress(c.host, &dw);
        EXPECT_EQ(ok != FALSE, c.ok);
        if (c.ok) {
            char text[16];
            MJ_FormatAddress(dw, text);
            EXPECT_STREQ(text, c.dotted);
        } else {
            EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
        }
    }
}

// Each refused text breaks one rule: a number over 255, too few or too many parts, an empty part,
// letters, a trailing blank. "0001" is refused although its value is 1.
TEST(SocketNet, DottedAddressForm) {
    struct Case {
        const char* text;
        bool dotted;
    } cases[] = {
        {"1.2.3.4", true},  {"255.255.255.255", true}, {"256.1.1.1", false},
        {"1.2.3", false},   {"1.2.3.4.5", false},      {"1..3.4", false},
        {"a.b.c.d", false}, {"1.2.3.4 ", false},       {"0001.2.3.4", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MJ_IsDottedAddress(c.text) != FALSE, c.dotted) << c.text;
    }
}

// Records what the poller reports, for a test thread to wait on.
class CRecordingSink : public ISocketEventSink {
public:
    void OnSocketEvent(SOCKET, DWORD dwEvent, int nError) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The event is stored before the signal is set, so a woken waiter finds it in the list.
        m_events.emplace_back(dwEvent, nError);
        m_signal.SetEvent();
    }
    // Waits until at least n events arrived (bounded); answers a copy.
    std::vector<std::pair<DWORD, int>> WaitFor(size_t n, DWORD dwMs = 5000) {
        // One signal may stand for several events, so the count is checked again after each
        // wake-up. dwMs limits each single wait, not the whole call.
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_events.size() >= n) return m_events;
            }
            if (!m_signal.Wait(dwMs)) {
                // On time-out the caller gets what has arrived so far, and its size check then
                // fails with the real count.
                std::lock_guard<std::mutex> lock(m_mutex);
                return m_events;
            }
        }
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<DWORD, int>> m_events;
    CEvent m_signal;
};

// Closes whatever is still open when the test ends. A test that closes a member itself sets it to
// INVALID_SOCKET, or the same descriptor number would be closed twice.
struct Pair {
    SOCKET listener = INVALID_SOCKET;
    SOCKET client = INVALID_SOCKET;
    SOCKET server = INVALID_SOCKET;
    ~Pair() {
        for (SOCKET s : {listener, client, server})
            if (s != INVALID_SOCKET) MJ_CloseSocket(s);
    }
};

// A connected pair on loopback; the client's connect is watched by the poller.
void Connect(Pair& p, CSocketPoller& poller, CRecordingSink& sink, DWORD dwEvents) {
    // Port 0 lets the system pick a free port, which is then read back for the client to connect
    // to.
    p.listener = MJ_ListenTcp(Loopback(), 0, 4);
    ASSERT_NE(p.listener, INVALID_SOCKET);
    WORD wPort = 0;
    ASSERT_TRUE(MJ_GetSockName(p.listener, nullptr, &wPort));
    p.client = MJ_CreateTcpSocket();
    int rc = MJ_Connect(p.client, Loopback(), wPort);
    ASSERT_TRUE(rc == 0 || WSAGetLastError() == WSAEWOULDBLOCK);
    // The connect may already have finished here. Nothing is lost, because poll() looks at the
    // socket's present state and finds it writable.
    ASSERT_TRUE(poller.Select(p.client, dwEvents, &sink));
    // Accept does not block, so the listener must first be readable, which means that a connection
    // is waiting.
    ASSERT_TRUE(MJ_WaitSocket(p.listener, FD_READ, 5000) & FD_READ);
    p.server = MJ_Accept(p.listener, nullptr, nullptr);
    ASSERT_NE(p.server, INVALID_SOCKET);
}

TEST(SocketNet, ConnectReportsConnectThenWrite) {
    CSocketPoller poller;
    ASSERT_TRUE(poller.Start());
    CRecordingSink sink;
    Pair p;
    Connect(p, poller, sink, FD_CONNECT | FD_READ | FD_WRITE | FD_CLOSE);
    // Both events come from the same Collect call, which puts FD_CONNECT ahead of FD_WRITE.
    auto ev = sink.WaitFor(2);
    ASSERT_GE(ev.size(), 2u);
    EXPECT_EQ(ev[0], std::make_pair(FD_CONNECT, 0));
    EXPECT_EQ(ev[1], std::make_pair(FD_WRITE, 0));
    EXPECT_TRUE(MJ_IsSocketConnected(p.client));
    // The sink is declared after the poller and so is destroyed first; stopping here ensures that
    // the thread no longer uses it.
    poller.Stop();
}

TEST(SocketNet, RefusedConnectReportsError) {
    CSocketPoller poller;
    ASSERT_TRUE(poller.Start());
    CRecordingSink sink;
    WORD wPort = MJ_FreeLoopbackPort();  // nothing listens there any more
    SOCKET s = MJ_CreateTcpSocket();
    int rc = MJ_Connect(s, Loopback(), wPort);
    if (rc != 0 && WSAGetLastError() == WSAECONNREFUSED) {
        MJ_CloseSocket(s);
        return;  // refused at once: nothing for the poller to report
    }
    ASSERT_TRUE(poller.Select(s, FD_CONNECT | FD_READ | FD_WRITE | FD_CLOSE, &sink));
    auto ev = sink.WaitFor(1);
    // Reading, writing and closing were asked for as well, but a failed connect reports only
    // itself.
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0], std::make_pair(FD_CONNECT, WSAECONNREFUSED));
    EXPECT_FALSE(MJ_IsSocketConnected(s));
    poller.Stop();
    MJ_CloseSocket(s);
}

// Reading is reported once until the reader re-enables it, and the close
// comes after the data, exactly once.
TEST(SocketNet, ReadOnceUntilRearmedThenOneClose) {
    CSocketPoller poller;
    ASSERT_TRUE(poller.Start());
    CRecordingSink sink;
    Pair p;
    Connect(p, poller, sink, FD_READ | FD_CLOSE);
    ASSERT_EQ(MJ_Send(p.server, "abc", 3), 3);
    auto ev = sink.WaitFor(1);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].first, FD_READ);
    // More data without re-enabling: nothing new until the close.
    ASSERT_EQ(MJ_Send(p.server, "def", 3), 3);
    MJ_CloseSocket(p.server);
    p.server = INVALID_SOCKET;
    ev = sink.WaitFor(2);
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[1], std::make_pair(FD_CLOSE, 0));
    char buf[16];
    // The close was reported while all six bytes were still unread. They remain readable, and only
    // the next receive answers 0 for the end of the stream.
    EXPECT_EQ(MJ_Recv(p.client, buf, sizeof(buf)), 6);
    EXPECT_EQ(std::memcmp(buf, "abcdef", 6), 0);
    EXPECT_EQ(MJ_Recv(p.client, buf, sizeof(buf)), 0);
    // Re-enabling after the close reports nothing more.
    poller.Rearm(p.client, FD_READ);
    ASSERT_EQ(MJ_Send(p.client, "x", 1), 1);  // anything that could wake the poller
    poller.Stop();
    // No waiting is needed: Stop has joined the thread, so the list can no longer grow.
    EXPECT_EQ(sink.WaitFor(3, 0).size(), 2u);
}

TEST(SocketNet, ResetReportsCloseWithError) {
    CSocketPoller poller;
    ASSERT_TRUE(poller.Start());
    CRecordingSink sink;
    Pair p;
    Connect(p, poller, sink, FD_CLOSE);
    MJ_ResetSocket(p.server);
    // MJ_ResetSocket has closed the descriptor already, so the destructor must leave it alone.
    p.server = INVALID_SOCKET;
    auto ev = sink.WaitFor(1);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0], std::make_pair(FD_CLOSE, WSAECONNRESET));
    poller.Stop();
}

TEST(SocketNet, WriteReadyAfterWouldBlock) {
    CSocketPoller poller;
    ASSERT_TRUE(poller.Start());
    CRecordingSink sink;
    Pair p;
    Connect(p, poller, sink, FD_WRITE);
    // A fresh connection has room to send, so the first FD_WRITE comes at once and uses up its
    // arming. Filling the buffer below then causes no events.
    ASSERT_EQ(sink.WaitFor(1).size(), 1u);
    // Fill the send buffer until the kernel refuses more.
    std::vector<char> block(1 << 16, 'z');
    // How much fits depends on the kernel's buffers, so the amount is counted to know how much to
    // drain.
    size_t nSent = 0;
    for (;;) {
        int n = MJ_Send(p.client, block.data(), static_cast<int>(block.size()));
        if (n < 0) {
            ASSERT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
            break;
        }
        nSent += static_cast<size_t>(n);
    }
    poller.Rearm(p.client, FD_WRITE);
    // Drain the other side: room appears and FD_WRITE comes once.
    size_t nRead = 0;
    while (nRead < nSent) {
        ASSERT_TRUE(MJ_WaitSocket(p.server, FD_READ, 5000) & FD_READ);
        int n = MJ_Recv(p.server, block.data(), static_cast<int>(block.size()));
        ASSERT_GT(n, 0);
        nRead += static_cast<size_t>(n);
    }
    auto ev = sink.WaitFor(2);
    // The socket stays writable after the drain, yet there is just one more event, since FD_WRITE
    // was armed only once again.
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[1], std::make_pair(FD_WRITE, 0));
    poller.Stop();
}

TEST(SocketNet, AcceptIsReported) {
    CSocketPoller poller;
    ASSERT_TRUE(poller.Start());
    CRecordingSink sink;
    SOCKET listener = MJ_ListenTcp(Loopback(), 0, 4);
    ASSERT_NE(listener, INVALID_SOCKET);
    WORD wPort = 0;
    MJ_GetSockName(listener, nullptr, &wPort);
    ASSERT_TRUE(poller.Select(listener, FD_ACCEPT, &sink));
    SOCKET c = MJ_CreateTcpSocket();
    MJ_Connect(c, Loopback(), wPort);
    auto ev = sink.WaitFor(1);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].first, FD_ACCEPT);
    DWORD dwPeer = 0;
    SOCKET a = MJ_Accept(listener, &dwPeer, nullptr);
    EXPECT_NE(a, INVALID_SOCKET);
    EXPECT_EQ(dwPeer, Loopback());
    // The single waiting connection has been taken, so a second accept finds the queue empty.
    EXPECT_EQ(MJ_Accept(listener, nullptr, nullptr), INVALID_SOCKET);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    poller.Stop();
    MJ_CloseSocket(a);
    MJ_CloseSocket(c);
    MJ_CloseSocket(listener);
}

// One wait over several sockets gives each its own readiness: an idle one
// none, one with data or whose peer closed FD_READ, one with room FD_WRITE.
TEST(SocketNet, WaitSocketsReportsEachSocket) {
    SOCKET listener = MJ_ListenTcp(Loopback(), 0, 4);
    ASSERT_NE(listener, INVALID_SOCKET);
    WORD wPort = 0;
    MJ_GetSockName(listener, nullptr, &wPort);
    SOCKET client[3], accepted[3];
    for (int i = 0; i < 3; ++i) {
        client[i] = MJ_CreateTcpSocket();
        // In blocking mode the connect returns only when it has finished, so a plain 0 can be
        // expected.
        MJ_SetBlocking(client[i], TRUE);
        ASSERT_EQ(MJ_Connect(client[i], Loopback(), wPort), 0);
        ASSERT_TRUE(MJ_WaitSocket(listener, FD_READ, 5000) & FD_READ);
        accepted[i] = MJ_Accept(listener, nullptr, nullptr);
        ASSERT_NE(accepted[i], INVALID_SOCKET);
    }
    // dwReady starts as 7, which no check expects, so a value the call failed to overwrite would
    // show. The last entry repeats the first socket with another event, to show that answers
    // belong to entries and not to sockets.
    MJ_SOCKET_WAIT items[4] = {{accepted[0], FD_READ, 7},
                               {accepted[1], FD_READ, 7},
                               {accepted[2], FD_READ, 7},
                               {accepted[0], FD_WRITE, 7}};
    // Only the first three entries are passed: the fourth has room to write and would be ready at
    // once.
    EXPECT_EQ(MJ_WaitSockets(items, 3, 0), 0);
    EXPECT_EQ(items[0].dwReady | items[1].dwReady | items[2].dwReady, 0u);
    ASSERT_EQ(MJ_Send(client[1], "x", 1), 1);
    MJ_CloseSocket(client[2]);
    // The wait ends as soon as any one socket is ready, so both must be known to be readable
    // before a count of 3 can be relied on.
    ASSERT_TRUE(MJ_WaitSocket(accepted[1], FD_READ, 5000) & FD_READ);
    ASSERT_TRUE(MJ_WaitSocket(accepted[2], FD_READ, 5000) & FD_READ);
    // Ready are the socket with data, the one whose peer closed, and the writable entry; the idle
    // one is not counted.
    EXPECT_EQ(MJ_WaitSockets(items, 4, 5000), 3);
    EXPECT_EQ(items[0].dwReady, 0u);
    EXPECT_EQ(items[1].dwReady, FD_READ);
    EXPECT_EQ(items[2].dwReady, FD_READ);
    EXPECT_EQ(items[3].dwReady, FD_WRITE);
    EXPECT_EQ(MJ_WaitSockets(items, -1, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
    for (int i = 0; i < 3; ++i) {
        MJ_CloseSocket(accepted[i]);
        // client[2] was closed above to produce the end of its stream.
        if (i != 2) MJ_CloseSocket(client[i]);
    }
    MJ_CloseSocket(listener);
}

}  // namespace
