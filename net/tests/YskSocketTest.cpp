#include "net/YskSocket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "net/PacketCodec.h"
#include "net/tests/NetTestSupport.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/LinkPeer.h"
#include "testsupport/LogCapture.h"
#include "testsupport/TempFolder.h"

namespace {

using namespace nettest;

struct RequestResult {
    BOOL bOk = FALSE;
    BOOL bTimedOut = FALSE;
    DWORD dwCode = 0;
    LONG nLength = -1;
    bool bNullBody = false;
    std::vector<BYTE> body;
    DWORD dwMs = 0;
};

RequestResult Request(CYskSocket& s, DWORD dwCode, const std::vector<BYTE>& body, bool bWait, DWORD dwMs) {
    YskConnInfo info = {};
    info.dwNeedReply = bWait ? 1 : 0;
    YskMessage msg = {};
    msg.header.dwCode = dwCode;
    msg.nBodyLength = static_cast<LONG>(body.size());
    msg.pBody = body.empty() ? nullptr : const_cast<BYTE*>(body.data());
    YskMessage reply = {};
    RequestResult r;
    auto start = std::chrono::steady_clock::now();
    r.bOk = s.SendRequest(info, msg, &reply, &r.bTimedOut, dwMs, 0, 0, 1, nullptr, 0);
    r.dwMs = static_cast<DWORD>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count());
    r.dwCode = reply.header.dwCode;
    r.nLength = reply.nBodyLength;
    r.bNullBody = reply.pBody == nullptr;
    if (reply.pBody != nullptr) r.body.assign(reply.pBody, reply.pBody + reply.nBodyLength);
    FreeMessageBody(&reply);
    return r;
}

std::future<RequestResult> RequestAsync(CYskSocket& s, DWORD dwCode, std::vector<BYTE> body, bool bWait,
                                        DWORD dwMs) {
    return std::async(std::launch::async,
                      [&s, dwCode, body, bWait, dwMs] { return Request(s, dwCode, body, bWait, dwMs); });
}

// A client on the game link's settings (AES on, zlib off, CRC on every frame)
// whose notices go to the test thread.
class CClient {
public:
    explicit CClient(DWORD dwCipher = YSK_STEP_CIPHER)
        : m_sock(kTestKey, 128, dwCipher, 0, 1, YSK_MAX_PIECE) {}
    bool Connect(WORD wPort, HWND hNotify = nullptr) {
        YskEnsureQueue();
        return m_sock.Connect("127.0.0.1", wPort, 5, hNotify, GetCurrentThreadId(), 0, kTestGreeting,
                              sizeof(kTestGreeting), 0, 0) != FALSE;
    }
    CYskSocket& operator*() { return m_sock; }
    CYskSocket* operator->() { return &m_sock; }

private:
    CYskSocket m_sock;
};

// A connected client and raw peer, the greeting already read.
struct Link {
    mjtest::CSocketLogCapture log;
    CRawPeer peer;
    CClient client;
    explicit Link(DWORD dwCipher = YSK_STEP_CIPHER) : client(dwCipher) {}
    ::testing::AssertionResult Open(WORD wPort = 0) {
        if (!client.Connect(wPort != 0 ? wPort : peer.Port()))
            return ::testing::AssertionFailure() << "connect";
        if (!peer.Accept()) return ::testing::AssertionFailure() << "accept";
        std::string greeting;
        if (!peer.ReadGreeting(&greeting)) return ::testing::AssertionFailure() << "greeting";
        if (greeting != std::string(kTestGreeting, sizeof(kTestGreeting)))
            return ::testing::AssertionFailure() << "greeting text";
        return ::testing::AssertionSuccess();
    }
    ~Link() {
        client->Close();
        DrainNotices();
    }
};

// Encoded sizes with both codec steps off: 40 header bytes + 28 + body.
constexpr DWORD kPlainOverhead = 40 + YSK_MESSAGE_HEADER_SIZE + 4;

struct BoundaryCase {
    DWORD nEncoded;
    std::vector<DWORD> frames;  // L of each frame
};
const BoundaryCase kBoundaries[] = {
    {4000, {4056}},
    {4001, {4056, 57}},
    {8000, {4056, 4056}},
    {8001, {4056, 4056, 57}},
};

TEST(YskSocket, ClientMessagesCutAtPieceBoundaries) {
    Link link(0);
    ASSERT_TRUE(link.Open());
    for (const BoundaryCase& c : kBoundaries) {
        if (c.nEncoded < kPlainOverhead) continue;
        SCOPED_TRACE(c.nEncoded);
        std::vector<BYTE> body = BodyOf(c.nEncoded - kPlainOverhead, c.nEncoded);
        RequestResult r = Request(*link.client, 201000 + c.nEncoded, body, false, 1000);
        EXPECT_TRUE(r.bOk);
        EXPECT_EQ(r.dwCode, 0u);  // nothing waited for: an empty reply
        EXPECT_TRUE(r.bNullBody);
        PeerMessage m;
        ASSERT_TRUE(link.peer.ReadMessage(&m));
        EXPECT_EQ(m.frameLengths, c.frames);
        EXPECT_EQ(m.dwCode, 201000 + c.nEncoded);
        EXPECT_EQ(m.dwNeedReply, 0u);
        EXPECT_EQ(m.body, body);
    }
}

// Pushed messages of 1, 2 and 3 pieces reach the receiver whole and in
// order, also when the stream arrives one byte per write.
TEST(YskSocket, PushedMessagesAcrossPiecesAndSplitWrites) {
    mjtest::CSocketLogCapture log;
    CRawPeer peer;
    CFaultProxy proxy(peer.Port());
    proxy.SetMode(CFaultProxy::SPLIT);
    CClient client;
    ASSERT_TRUE(client.Connect(proxy.Port()));
    ASSERT_TRUE(peer.Accept());
    std::string greeting;
    ASSERT_TRUE(peer.ReadGreeting(&greeting));
    DWORD dwSeq = 0;
    std::vector<std::vector<BYTE>> bodies;
    for (const BoundaryCase& c : kBoundaries) {
        if (c.nEncoded < kPlainOverhead) continue;
        bodies.push_back(BodyOf(c.nEncoded - kPlainOverhead, c.nEncoded));
        ++dwSeq;
        CByteBuffer frames = peer.Frames(YSK_PIECE_MESSAGE, dwSeq, 300000 + dwSeq, bodies.back());
        ASSERT_EQ(frames.GetLength(), c.nEncoded + 60 * static_cast<DWORD>(c.frames.size()));
        ASSERT_TRUE(peer.SendBytes(frames));
    }
    for (DWORD i = 0; i < bodies.size(); ++i) {
        Notice n = WaitNotice();
        ASSERT_TRUE(n.bGot) << i;
        EXPECT_EQ(n.dwCode, 300001 + i);
        EXPECT_EQ(n.dwSeq, i + 1);
        EXPECT_EQ(n.dwTag, client->GetTag());
        EXPECT_EQ(n.body, bodies[i]);
    }
    client->Close();
    EXPECT_TRUE(DrainNotices().empty());
}

TEST(YskSocket, ManyPushedMessagesKeepTheirOrder) {
    Link link;
    ASSERT_TRUE(link.Open());
    CByteBuffer all;
    for (DWORD i = 1; i <= 200; ++i) {
        CByteBuffer f =
            link.peer.Frames(YSK_PIECE_MESSAGE, i, 400000 + i, BodyOf(i * 37 % 5000, i), YSK_STEP_CIPHER);
        all.Append(f.GetData(), f.GetLength());
    }
    ASSERT_TRUE(link.peer.SendBytes(all));
    for (DWORD i = 1; i <= 200; ++i) {
        Notice n = WaitNotice();
        ASSERT_TRUE(n.bGot) << i;
        ASSERT_EQ(n.dwCode, 400000 + i);
        ASSERT_EQ(n.body, BodyOf(i * 37 % 5000, i));
    }
}

TEST(YskSocket, NoticesToAWindowOfTheReceiver) {
    mjtest::CSocketLogCapture log;
    CRawPeer peer;
    CClient client;
    HWND hWnd = MakeHiddenWindow();
    ASSERT_TRUE(client.Connect(peer.Port(), hWnd));
    ASSERT_TRUE(peer.Accept());
    ASSERT_TRUE(peer.SendMessage(YSK_PIECE_MESSAGE, 1, 555, {1, 2, 3}));
    Notice n = WaitNotice();
    EXPECT_EQ(n.dwCode, 555u);
    client->Close();
    DestroyWindow(hWnd);
}

TEST(YskSocket, RequestWaitsForItsReply) {
    Link link;
    ASSERT_TRUE(link.Open());
    struct Case {
        const char* name;
        std::vector<BYTE> replyBody;
    } cases[] = {
        {"body", BodyOf(300, 3)},
        {"empty body", {}},
        {"two-piece body", BodyOf(6000, 4)},
    };
    DWORD dwSeq = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pending = RequestAsync(*link.client, 201001, {9, 8, 7}, true, 10000);
        PeerMessage m;
        ASSERT_TRUE(link.peer.ReadMessage(&m));
        EXPECT_EQ(m.dwSeq, ++dwSeq);
        EXPECT_EQ(m.dwNeedReply, 1u);
        EXPECT_EQ(m.body, (std::vector<BYTE>{9, 8, 7}));
        ASSERT_TRUE(link.peer.SendMessage(YSK_PIECE_REPLY, m.dwSeq, 10, c.replyBody, YSK_STEP_CIPHER));
        RequestResult r = pending.get();
        EXPECT_TRUE(r.bOk);
        EXPECT_FALSE(r.bTimedOut);
        EXPECT_EQ(r.dwCode, 10u);
        EXPECT_EQ(r.nLength, static_cast<LONG>(c.replyBody.size()));
        EXPECT_EQ(r.bNullBody, c.replyBody.empty());
        EXPECT_EQ(r.body, c.replyBody);
    }
    EXPECT_TRUE(DrainNotices().empty());  // replies are not pushed messages
}

TEST(YskSocket, RequestTimesOutWithoutReply) {
    Link link;
    ASSERT_TRUE(link.Open());
    RequestResult r = Request(*link.client, 201130, {}, true, 200);
    EXPECT_FALSE(r.bOk);
    EXPECT_TRUE(r.bTimedOut);
    EXPECT_GE(r.dwMs, 190u);
    PeerMessage m;
    EXPECT_TRUE(link.peer.ReadMessage(&m));  // it was sent all the same
}

// A reply held back until its request has timed out is ignored by the next
// request, which gets its own.
TEST(YskSocket, LateReplyIsIgnored) {
    mjtest::CSocketLogCapture log;
    CRawPeer peer;
    CFaultProxy proxy(peer.Port());
    CClient client;
    ASSERT_TRUE(client.Connect(proxy.Port()));
    ASSERT_TRUE(peer.Accept());
    std::string greeting;
    ASSERT_TRUE(peer.ReadGreeting(&greeting));
    proxy.SetMode(CFaultProxy::HOLD);
    auto first = RequestAsync(*client, 201001, {}, true, 200);
    PeerMessage m1;
    ASSERT_TRUE(peer.ReadMessage(&m1));
    ASSERT_TRUE(peer.SendMessage(YSK_PIECE_REPLY, m1.dwSeq, 111, {1}));
    RequestResult r1 = first.get();
    EXPECT_FALSE(r1.bOk);
    EXPECT_TRUE(r1.bTimedOut);
    auto second = RequestAsync(*client, 201002, {}, true, 10000);
    PeerMessage m2;
    ASSERT_TRUE(peer.ReadMessage(&m2));
    EXPECT_EQ(m2.dwSeq, m1.dwSeq + 1);
    ASSERT_TRUE(peer.SendMessage(YSK_PIECE_REPLY, m2.dwSeq, 222, {2}));
    proxy.Release();  // the late reply arrives first, then the right one
    RequestResult r2 = second.get();
    EXPECT_TRUE(r2.bOk);
    EXPECT_EQ(r2.dwCode, 222u);
    EXPECT_EQ(r2.body, std::vector<BYTE>{2});
    client->Close();
    EXPECT_TRUE(DrainNotices().empty());  // ignoring it is no error
}

// A reply numbered above the awaited one cancels the wait and is an error;
// the right reply after it no longer answers the request.
TEST(YskSocket, ReplyWithHigherNumberCancelsTheWait) {
    Link link;
    ASSERT_TRUE(link.Open());
    auto pending = RequestAsync(*link.client, 201001, {}, true, 400);
    PeerMessage m;
    ASSERT_TRUE(link.peer.ReadMessage(&m));
    ASSERT_TRUE(link.peer.SendMessage(YSK_PIECE_REPLY, m.dwSeq + 1, 10, {5}));
    Notice n = WaitNotice();
    ASSERT_TRUE(n.bGot);
    EXPECT_EQ(n.dwCode, YSK_NOTICE_ERROR);
    ASSERT_TRUE(link.peer.SendMessage(YSK_PIECE_REPLY, m.dwSeq, 10, {6}));
    RequestResult r = pending.get();
    EXPECT_FALSE(r.bOk);
    EXPECT_TRUE(r.bTimedOut);
}

TEST(YskSocket, CrcMismatchGivesOneErrorNotice) {
    Link link;
    ASSERT_TRUE(link.Open());
    CByteBuffer bad = link.peer.Frames(YSK_PIECE_MESSAGE, 1, 700, BodyOf(100, 1));
    bad.At(bad.GetLength() - 1)[0] ^= 0x01;  // last piece byte: the CRC no longer matches
    CByteBuffer good = link.peer.Frames(YSK_PIECE_MESSAGE, 2, 701, BodyOf(100, 2));
    bad.Append(good.GetData(), good.GetLength());
    ASSERT_TRUE(link.peer.SendBytes(bad));
    Notice first = WaitNotice();
    Notice second = WaitNotice();
    EXPECT_EQ(first.dwCode, YSK_NOTICE_ERROR);
    EXPECT_EQ(second.dwCode, 701u);  // the frame after it is still taken
    link.client->Close();
    EXPECT_TRUE(DrainNotices().empty());
}

// A frame length outside 57..4056 loses the framing: one notice, and
// nothing more is taken from the stream.
TEST(YskSocket, BadFrameLengthBreaksTheStreamOnce) {
    for (DWORD nBad : {56u, 4057u}) {
        SCOPED_TRACE(nBad);
        Link link;
        ASSERT_TRUE(link.Open());
        CByteBuffer bytes;
        std::vector<BYTE> word;
        PutU32(word, nBad);
        Put(bytes, word);
        Put(bytes, std::vector<BYTE>(200, 0));
        CByteBuffer good = link.peer.Frames(YSK_PIECE_MESSAGE, 1, 800, BodyOf(10, 1));
        bytes.Append(good.GetData(), good.GetLength());
        ASSERT_TRUE(link.peer.SendBytes(bytes));
        EXPECT_EQ(WaitNotice().dwCode, YSK_NOTICE_ERROR);
        ASSERT_TRUE(link.peer.SendMessage(YSK_PIECE_MESSAGE, 2, 801, BodyOf(10, 2)));
        link.peer.Close();
        EXPECT_EQ(WaitNotice().dwCode, YSK_NOTICE_CLOSED);
        link.client->Close();
        EXPECT_TRUE(DrainNotices().empty());
    }
}

TEST(YskSocket, GapAbandonsTheMessage) {
    Link link;
    ASSERT_TRUE(link.Open());
    // Pieces 1, 2 and 4 of a four-piece message, then a whole message.
    CByteBuffer whole = link.peer.Frames(YSK_PIECE_MESSAGE, 1, 900, BodyOf(15000, 1));
    CByteBuffer gappy;
    DWORD nOffset = 0;
    for (int i = 1; i <= 4; ++i) {
        DWORD nFrame = MJ_ReadU32(whole.At(nOffset)) + 4;
        if (i != 3) gappy.Append(whole.At(nOffset), nFrame);
        nOffset += nFrame;
    }
    ASSERT_EQ(nOffset, whole.GetLength());
    CByteBuffer next = link.peer.Frames(YSK_PIECE_MESSAGE, 2, 901, BodyOf(20, 2));
    gappy.Append(next.GetData(), next.GetLength());
    ASSERT_TRUE(link.peer.SendBytes(gappy));
    Notice n = WaitNotice();
    EXPECT_EQ(n.dwCode, 901u);
    link.client->Close();
    EXPECT_TRUE(DrainNotices().empty());
}

// Whatever the way the peer goes, the receiver hears it exactly once.
TEST(YskSocket, PeerGoingAwayIsOneNotice) {
    struct Case {
        const char* name;
        CFaultProxy::Mode mode;
        DWORD dwCode;
    } cases[] = {
        {"orderly close after a message", CFaultProxy::CLOSE_AFTER, YSK_NOTICE_CLOSED},
        {"reset after a message", CFaultProxy::RESET_AFTER, YSK_NOTICE_ERROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mjtest::CSocketLogCapture log;
        CRawPeer peer;
        CFaultProxy proxy(peer.Port());
        CClient client;
        ASSERT_TRUE(client.Connect(proxy.Port()));
        ASSERT_TRUE(peer.Accept());
        CByteBuffer frames = peer.Frames(YSK_PIECE_MESSAGE, 1, 1234, BodyOf(50, 1));
        proxy.SetMode(c.mode, frames.GetLength());
        ASSERT_TRUE(peer.SendBytes(frames));
        Notice msg = WaitNotice();
        EXPECT_EQ(msg.dwCode, 1234u);
        Notice gone = WaitNotice();
        EXPECT_EQ(gone.dwCode, c.dwCode);
        EXPECT_EQ(gone.dwTag, client->GetTag());
        client->Close();
        EXPECT_TRUE(DrainNotices().empty());
    }
}

// Holds its first read until the peer has sent more and closed and the close
// is queued on the connection thread: the close is then taken while reading
// was not re-enabled yet.
class CSlowReader : public CYskSocket {
public:
    CSlowReader() : CYskSocket(kTestKey, 128, YSK_STEP_CIPHER, 0, 1, YSK_MAX_PIECE) {}
    CEvent firstRead{FALSE, TRUE};
    CEvent peerDone{FALSE, TRUE};

protected:
    DWORD ReadAll(YskConnRecord& rec) override {
        DWORD n = CYskSocket::ReadAll(rec);
        if (n == 0 || m_bHeld) return n;
        m_bHeld = true;
        firstRead.SetEvent();
        peerDone.Wait(5000);
        // Hold until the poller has reported the close. Other socket events
        // may sit before it in the queue: take them all while looking, and
        // put them back in their order.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        std::vector<MSG> taken;
        bool closed = false;
        while (!closed && std::chrono::steady_clock::now() < until) {
            MSG m;
            while (PeekMessage(&m, nullptr, WM_SOCKET_SELECT, WM_SOCKET_SELECT, PM_REMOVE)) {
                taken.push_back(m);
                closed = closed || WSAGetSelectEvent(m.lParam) == FD_CLOSE;
            }
            if (!closed) std::this_thread::yield();
        }
        for (const MSG& m : taken) {
            if (m.hwnd)
                PostMessage(m.hwnd, m.message, m.wParam, m.lParam);
            else
                PostThreadMessage(GetCurrentThreadId(), m.message, m.wParam, m.lParam);
        }
        return n;
    }

private:
    bool m_bHeld = false;
};

TEST(YskSocket, AMessageThatCameWithThePeersCloseIsDelivered) {
    mjtest::CSocketLogCapture log;
    CRawPeer peer;
    CSlowReader client;
    YskEnsureQueue();
    ASSERT_TRUE(client.Connect("127.0.0.1", peer.Port(), 5, nullptr, GetCurrentThreadId(), 0, kTestGreeting,
                               sizeof(kTestGreeting), 0, 0));
    ASSERT_TRUE(peer.Accept());
    std::string greeting;
    ASSERT_TRUE(peer.ReadGreeting(&greeting));
    ASSERT_TRUE(peer.SendMessage(YSK_PIECE_MESSAGE, 1, 701, {1}));
    ASSERT_TRUE(client.firstRead.Wait(5000));
    ASSERT_TRUE(peer.SendMessage(YSK_PIECE_MESSAGE, 2, 702, {2}));
    peer.Close();
    client.peerDone.SetEvent();
    std::vector<DWORD> codes;
    for (Notice n = WaitNotice(); n.bGot; n = WaitNotice(codes.size() < 3 ? 5000 : 0))
        codes.push_back(n.dwCode);
    EXPECT_EQ(codes, (std::vector<DWORD>{701, 702, YSK_NOTICE_CLOSED}));
    client.Close();
}

TEST(YskSocket, CloseEndsAWaitingRequestPromptly) {
    Link link;
    ASSERT_TRUE(link.Open());
    auto pending = RequestAsync(*link.client, 201001, {}, true, 60000);
    PeerMessage m;
    ASSERT_TRUE(link.peer.ReadMessage(&m));  // it now waits
    std::thread closer([&] { link.client->Close(); });
    ASSERT_EQ(pending.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    closer.join();
    RequestResult r = pending.get();
    EXPECT_FALSE(r.bOk);
    EXPECT_TRUE(r.bTimedOut);
    EXPECT_LT(r.dwMs, 10000u);
    EXPECT_EQ(link.client->GetSocket(), INVALID_SOCKET);
    EXPECT_EQ(link.client->GetTag(), 0u);
}

// On the user-interface thread a waiting request keeps the window answered:
// the wait is the window layer's (its hook runs, the wait box would show) and
// dispatches nothing meanwhile.
TEST(YskSocket, ARequestWaitingOnTheUserInterfaceThreadGoesThroughThePlatformWait) {
    Link link;
    HWND hMain = MakeShownWindow();
    ASSERT_NE(hMain, nullptr);
    SetAppMainWindow(hMain);
    ASSERT_TRUE(link.Open());
    std::atomic<int> nHookRuns{0};
    CEvent hookRan(FALSE, TRUE);
    SetBlockingWaitHook([&](HWND hWnd) {
        if (hWnd == hMain) nHookRuns.fetch_add(1);
        hookRan.SetEvent();
    });
    std::thread replier([&] {
        PeerMessage m;
        if (!link.peer.ReadMessage(&m)) return;
        hookRan.Wait(10000);  // answered only once the request waits in the window layer
        link.peer.SendMessage(YSK_PIECE_REPLY, m.dwSeq, 10, {9});
    });
    ASSERT_TRUE(PostMessage(hMain, WM_USER + 5, 0, 0));
    RequestResult r = Request(*link.client, 201002, {1}, true, 30000);
    replier.join();
    SetBlockingWaitHook(nullptr);
    EXPECT_TRUE(r.bOk);
    EXPECT_EQ(r.dwCode, 10u);
    EXPECT_GE(nHookRuns.load(), 1);
    MSG msg;
    EXPECT_TRUE(PeekMessage(&msg, hMain, WM_USER + 5, WM_USER + 5, PM_REMOVE));  // still queued
    DestroyWindow(hMain);
}

// Pushed messages still queued when their receiver goes are freed by the
// window layer (LeakSanitizer checks in the sanitizer build); once the
// receiving thread has ended, a post fails and the connection frees the
// message itself.
TEST(YskSocket, MessagesOfAReceiverThatGoesAreFreed) {
    for (bool bWindow : {true, false}) {
        SCOPED_TRACE(bWindow ? "window" : "thread");
        mjtest::CSocketLogCapture log;
        CRawPeer peer;
        CClient client;
        HWND hWnd = nullptr;
        DWORD dwThread = 0;
        CEvent ready(FALSE, TRUE), go(FALSE, TRUE);
        std::thread receiver;
        if (bWindow) {
            hWnd = MakeHiddenWindow();
        } else {
            receiver = std::thread([&] {
                YskEnsureQueue();
                dwThread = GetCurrentThreadId();
                ready.SetEvent();
                go.Wait();  // ends without taking a message
            });
            ready.Wait();
        }
        YskEnsureQueue();
        ASSERT_TRUE(client->Connect("127.0.0.1", peer.Port(), 5, hWnd, dwThread, 0, kTestGreeting,
                                    sizeof(kTestGreeting), 0, 0));
        ASSERT_TRUE(peer.Accept());
        std::string greeting;
        ASSERT_TRUE(peer.ReadGreeting(&greeting));
        // The reply comes after the messages in the stream: once it is in,
        // they have been posted.
        auto pushThenReply = [&](DWORD dwFirst, DWORD n) {
            for (DWORD i = 0; i < n; ++i)
                peer.SendMessage(YSK_PIECE_MESSAGE, dwFirst + i, 600 + dwFirst + i, {1, 2});
            auto pending = RequestAsync(*client, 1, {}, true, 30000);
            PeerMessage m;
            if (peer.ReadMessage(&m)) peer.SendMessage(YSK_PIECE_REPLY, m.dwSeq, 10, {});
            return pending.get().bOk != FALSE;
        };
        ASSERT_TRUE(pushThenReply(1, 3));
        if (bWindow) {
            DestroyWindow(hWnd);
            EXPECT_TRUE(DrainNotices().empty());  // released, not handed out
        } else {
            go.SetEvent();
            receiver.join();
        }
        ASSERT_TRUE(pushThenReply(4, 1));  // the post fails now
        client->Close();
        bool bDropped = false;
        for (const std::string& line : log.Messages())
            bDropped = bDropped || line.find("message dropped: no receiver, code = 604") != std::string::npos;
        EXPECT_TRUE(bDropped);
    }
}

TEST(YskSocket, RequestsAfterCloseFailAtOnce) {
    Link link;
    ASSERT_TRUE(link.Open());
    link.client->MarkRecordsClosing();
    RequestResult r = Request(*link.client, 1, {1}, true, 60000);
    EXPECT_FALSE(r.bOk);
    EXPECT_FALSE(r.bTimedOut);
    link.client->Close();
    r = Request(*link.client, 1, {1}, false, 60000);
    EXPECT_FALSE(r.bOk);
    EXPECT_FALSE(link.client->IsConnected());
    PeerMessage m;
    EXPECT_FALSE(link.peer.ReadMessage(&m, 5000));  // the close, and nothing before it
}

TEST(YskSocket, OpenFailures) {
    mjtest::CSocketLogCapture log;
    CClient client;
    WORD wFree = MJ_FreeLoopbackPort();
    EXPECT_FALSE(client.Connect(wFree));  // nothing listens
    EXPECT_EQ(client->GetSocket(), INVALID_SOCKET);
    YskEnsureQueue();
    EXPECT_FALSE(client->Connect("no-such-host.invalid", 21670, 2, nullptr, GetCurrentThreadId(), 0,
                                 kTestGreeting, sizeof(kTestGreeting), 0, 0));
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
    EXPECT_TRUE(DrainNotices().empty());  // a failed open reports nothing
}

// The accepting side takes the greeting, also when the first frame comes in
// the same read, and hands the messages to its own receiver.
TEST(YskSocket, AcceptingSideTakesGreetingAndMessages) {
    mjtest::CSocketLogCapture log;
    SOCKET listener = MJ_ListenTcp(LoopbackAddr(), 0, 4);
    WORD wPort = 0;
    MJ_GetSockName(listener, nullptr, &wPort);
    CClient client;
    ASSERT_TRUE(client.Connect(wPort));
    ASSERT_EQ(Request(*client, 7777, {4, 5, 6}, false, 0).bOk, TRUE);
    ASSERT_TRUE(MJ_WaitSocket(listener, FD_READ, 5000) & FD_READ);
    SOCKET accepted = MJ_Accept(listener, nullptr, nullptr);
    ASSERT_NE(accepted, INVALID_SOCKET);
    CYskSocket server(kTestKey, 128, YSK_STEP_CIPHER, 0, 1, YSK_MAX_PIECE);
    ASSERT_TRUE(
        server.Attach(accepted, nullptr, GetCurrentThreadId(), 1, nullptr, 0, 5000, "127.0.0.1", 1, 5));
    CByteBuffer greeting;
    ASSERT_TRUE(server.GetPeerGreeting(greeting));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(greeting.GetData()), greeting.GetLength()),
              std::string(kTestGreeting, sizeof(kTestGreeting)));
    Notice n = WaitNotice();
    EXPECT_EQ(n.dwCode, 7777u);
    EXPECT_EQ(n.body, (std::vector<BYTE>{4, 5, 6}));
    EXPECT_EQ(n.dwTag, server.GetTag());
    server.Close();
    client->Close();
    DrainNotices();
    MJ_CloseSocket(listener);
}

// The accepting side answers a waiting request with type-2 frames that carry
// the request's number: a reply of three pieces arrives whole, an empty one
// arrives empty, and no reply goes out for message number 0.
TEST(YskSocket, AcceptingSideRepliesToWaitingRequests) {
    mjtest::CSocketLogCapture log;
    SOCKET listener = MJ_ListenTcp(LoopbackAddr(), 0, 4);
    WORD wPort = 0;
    MJ_GetSockName(listener, nullptr, &wPort);
    CClient client;
    ASSERT_TRUE(client.Connect(wPort));
    ASSERT_TRUE(MJ_WaitSocket(listener, FD_READ, 5000) & FD_READ);
    SOCKET accepted = MJ_Accept(listener, nullptr, nullptr);
    ASSERT_NE(accepted, INVALID_SOCKET);
    CYskSocket server(kTestKey, 128, YSK_STEP_CIPHER, 0, 1, YSK_MAX_PIECE);
    ASSERT_TRUE(
        server.Attach(accepted, nullptr, YskGetCurrentThreadId(), 1, nullptr, 0, 5000, "127.0.0.1", 1, 5));
    const std::vector<BYTE> big = BodyOf(9000, 3);
    for (const std::vector<BYTE>& body : {big, std::vector<BYTE>{}}) {
        SCOPED_TRACE(body.size());
        std::future<RequestResult> pending = RequestAsync(*client, 201001, {1, 2}, true, 5000);
        Notice n = WaitNotice();
        ASSERT_EQ(n.dwCode, 201001u);
        ASSERT_EQ(n.dwNeedReply, 1u);
        YskMessage reply = {};
        reply.header.dwCode = 10;
        reply.nBodyLength = static_cast<LONG>(body.size());
        reply.pBody = body.empty() ? nullptr : const_cast<BYTE*>(body.data());
        EXPECT_FALSE(server.SendReply(0, reply, 0, 0, 1));
        EXPECT_TRUE(server.SendReply(n.dwSeq, reply, 0, 0, 1));
        RequestResult r = pending.get();
        EXPECT_TRUE(r.bOk);
        EXPECT_EQ(r.dwCode, 10u);
        EXPECT_EQ(r.body, body);
    }
    server.Close();
    client->Close();
    DrainNotices();
    MJ_CloseSocket(listener);
}

// Several threads send while the peer reads a while and then goes away; the
// requests fail cleanly, the receiver hears one close, Close frees it all.
TEST(YskSocket, StressSendersWhilePeerCloses) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Link link;
        ASSERT_TRUE(link.Open());
        std::atomic<bool> bStop{false};
        std::atomic<int> nSent{0};
        std::vector<std::thread> senders;
        for (int t = 0; t < 4; ++t) {
            senders.emplace_back([&, t] {
                while (!bStop.load()) {
                    bool bWait = t == 0;
                    RequestResult r = Request(
                        *link.client, 500000 + static_cast<DWORD>(t),
                        BodyOf(static_cast<size_t>(100 + t * 3000), static_cast<unsigned>(t)), bWait, 50);
                    if (!r.bOk && !r.bTimedOut) break;
                    nSent.fetch_add(1);
                }
            });
        }
        PeerMessage m;
        for (int i = 0; i < 40 && link.peer.ReadMessage(&m); ++i) {
            if (m.dwNeedReply) link.peer.SendMessage(YSK_PIECE_REPLY, m.dwSeq, 10, {1});
        }
        if (round == 1) {
            link.peer.Reset();
        } else {
            link.peer.Close();
        }
        Notice n = WaitNotice();
        EXPECT_TRUE(n.dwCode == YSK_NOTICE_CLOSED || n.dwCode == YSK_NOTICE_ERROR) << n.dwCode;
        if (round == 2) link.client->Close();  // while they still send
        bStop.store(true);
        for (auto& t : senders) t.join();
        link.client->Close();
        EXPECT_GT(nSent.load(), 0);
    }
}

}  // namespace
