// The connection's overhead on loopback: a request and its reply through
// the library (frames, CRC, AES, the connection thread, the wait) beside a
// plain blocking TCP ping-pong of the same wire bytes, and pushed messages
// per second beside plain reading of the same bytes. The peer is the tests'
// raw peer, which decodes and encodes each message itself.
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <vector>

#include "net/PacketCodec.h"
#include "net/YskSocket.h"
#include "testsupport/LinkPeer.h"
#include "util/YskUtil.h"

namespace {

using namespace nettest;

// kWireBytes below is worked out for this body size, so the two change together: 20 + 28 + 64 =
// 112 is already a multiple of 16 and still grows by a block to 128, and the 80 bytes in front
// make 208.
constexpr DWORD kBody = 64;

struct LinkFixture {
    CRawPeer peer;
    CYskSocket client{kTestKey, 128, YSK_STEP_CIPHER, 0, 1, YSK_MAX_PIECE};
    bool Open() {
        // The queue comes before Connect, which is given this thread's id, so call Open on the
        // thread that will wait for the notices.
        YskEnsureQueue();
        if (!client.Connect("127.0.0.1", peer.Port(), 5, nullptr, GetCurrentThreadId(), 0, kTestGreeting,
                            sizeof(kTestGreeting), 0, 0))
            return false;
        std::string greeting;
        return peer.Accept() && peer.ReadGreeting(&greeting);
    }
};

void BM_LibraryRequestReply(benchmark::State& state) {
    InitLog(nullptr, LOG_OPT_CRLF);
    LinkFixture f;
    if (!f.Open()) {
        state.SkipWithError("no link");
        return;
    }
    std::atomic<bool> bStop{false};
    std::thread echo([&] {
        PeerMessage m;
        while (!bStop.load() && f.peer.ReadMessage(&m, 2000)) {
            f.peer.SendMessage(YSK_PIECE_REPLY, m.dwSeq, 10, m.body, YSK_STEP_CIPHER);
        }
    });
    std::vector<BYTE> body(kBody, 7);
    YskConnInfo info = {};
    info.dwNeedReply = 1;
    YskMessage msg = {};
    msg.header.dwCode = 222080;
    msg.nBodyLength = kBody;
    msg.pBody = body.data();
    for (auto _ : state) {
        YskMessage reply = {};
        BOOL bTimedOut = FALSE;
        if (!f.client.SendRequest(info, msg, &reply, &bTimedOut, 5000, 0, 0, 1, nullptr, 0)) {
            state.SkipWithError("request failed");
            // Leaves the loop without returning, because the echo thread still has to be joined;
            // destroying a joinable std::thread ends the program.
            break;
        }
        FreeMessageBody(&reply);
    }
    bStop.store(true);
    // Closing the client ends a read the echo thread is blocked in, without waiting for its
    // timeout. The join comes before f and bStop, which the thread uses by reference, go out of
    // scope.
    f.client.Close();
    echo.join();
    // Clears left-over notices so that a later benchmark on this thread does not count them as its
    // own.
    DrainNotices();
}
// Wall time, because much of the work happens on other threads, which this thread's CPU time would
// not show.
BENCHMARK(BM_LibraryRequestReply)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The wire size of one request frame: 60 + 20 + AES of (20 + 28 + 64) bytes.
constexpr int kWireBytes = 60 + 20 + 128;

void BM_PlainTcpPingPong(benchmark::State& state) {
    // Port 0 lets the system pick a free port, which is read back for the connect. Connecting
    // before accepting works on one thread because the system completes the handshake for a
    // listening socket.
    SOCKET listener = MJ_ListenTcp(LoopbackAddr(), 0, 1);
    WORD wPort = 0;
    MJ_GetSockName(listener, nullptr, &wPort);
    SOCKET c = MJ_CreateTcpSocket();
    MJ_SetBlocking(c, TRUE);
    MJ_Connect(c, LoopbackAddr(), wPort);
    MJ_WaitSocket(listener, FD_READ, 5000);
    SOCKET s = MJ_Accept(listener, nullptr, nullptr);
    MJ_SetBlocking(s, TRUE);
    // TCP may move fewer bytes than asked, so this repeats until n are done; a result of 0 or
    // less, for a closed link or an error, gives false.
    auto exact = [](SOCKET sock, char* p, int n, bool bSend) {
        for (int done = 0; done < n;) {
            int r = bSend ? MJ_Send(sock, p + done, n - done) : MJ_Recv(sock, p + done, n - done);
            if (r <= 0) return false;
            done += r;
        }
        return true;
    };
    std::thread echo([&] {
        char buf[kWireBytes];
        while (exact(s, buf, kWireBytes, false) && exact(s, buf, kWireBytes, true)) {
        }
    });
    char buf[kWireBytes] = {};
    for (auto _ : state) {
        if (!exact(c, buf, kWireBytes, true) || !exact(c, buf, kWireBytes, false)) break;
    }
    // Shutting down both directions ends the echo thread's blocking read. The sockets are closed
    // after the join, when that thread no longer uses them.
    MJ_Shutdown(c, 2);
    echo.join();
    MJ_CloseSocket(c);
    MJ_CloseSocket(s);
    MJ_CloseSocket(listener);
}
BENCHMARK(BM_PlainTcpPingPong)->UseRealTime()->Unit(benchmark::kMicrosecond);

constexpr DWORD kBatch = 1000;

void BM_LibraryPushedMessages(benchmark::State& state) {
    InitLog(nullptr, LOG_OPT_CRLF);
    LinkFixture f;
    if (!f.Open()) {
        state.SkipWithError("no link");
        return;
    }
    // Runs on across batches, so the numbers keep rising on the one connection.
    DWORD dwSeq = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CByteBuffer batch;
        for (DWORD i = 0; i < kBatch; ++i) {
            CByteBuffer one = f.peer.Frames(YSK_PIECE_MESSAGE, ++dwSeq, 229000, std::vector<BYTE>(kBody, 1),
                                            YSK_STEP_CIPHER);
            batch.Append(one.GetData(), one.GetLength());
        }
        state.ResumeTiming();
        std::thread sender([&] { f.peer.SendBytes(batch); });
        for (DWORD i = 0; i < kBatch; ++i) {
            if (!WaitNotice(5000).bGot) {
                state.SkipWithError("message lost");
                // Leaves just the inner loop; the sender must still be joined, as it reads batch
                // by reference.
                break;
            }
        }
        sender.join();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBatch);
    f.client.Close();
    DrainNotices();
}
BENCHMARK(BM_LibraryPushedMessages)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_PlainTcpStream(benchmark::State& state) {
    SOCKET listener = MJ_ListenTcp(LoopbackAddr(), 0, 1);
    WORD wPort = 0;
    MJ_GetSockName(listener, nullptr, &wPort);
    SOCKET c = MJ_CreateTcpSocket();
    MJ_SetBlocking(c, TRUE);
    MJ_Connect(c, LoopbackAddr(), wPort);
    MJ_WaitSocket(listener, FD_READ, 5000);
    SOCKET s = MJ_Accept(listener, nullptr, nullptr);
    MJ_SetBlocking(s, TRUE);
    std::vector<char> batch(static_cast<size_t>(kWireBytes) * kBatch, 1);
    std::vector<char> in(65536);
    for (auto _ : state) {
        // Sends from a second thread: a batch is 208 x 1000 = 208,000 bytes, and sending it whole
        // before reading could block for good once the socket buffers are full.
        std::thread sender([&] {
            for (size_t done = 0; done < batch.size();) {
                int r = MJ_Send(s, batch.data() + done, static_cast<int>(batch.size() - done));
                if (r <= 0) return;
                done += static_cast<size_t>(r);
            }
        });
        // Counts bytes, not messages, since one read can return part of a message or many.
        for (size_t got = 0; got < batch.size();) {
            int r = MJ_Recv(c, in.data(), static_cast<int>(in.size()));
            if (r <= 0) break;
            got += static_cast<size_t>(r);
        }
        sender.join();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBatch);
    MJ_CloseSocket(c);
    MJ_CloseSocket(s);
    MJ_CloseSocket(listener);
}
BENCHMARK(BM_PlainTcpStream)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
