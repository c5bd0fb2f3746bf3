// The hall's channel seen from the client: the test plays the hall on the
// other end of a real socket pair and lays out its datagrams by offset.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/win/HallChannel.h"
#include "platform/win/Window.h"

namespace {

// Lowest byte first, whatever the machine's own order. The vector must already hold the four
// bytes.
void Put32(std::vector<BYTE>& v, size_t at, DWORD x) {
    for (int i = 0; i < 4; ++i) v[at + static_cast<size_t>(i)] = static_cast<BYTE>(x >> (8 * i));
}
// The cast comes before the shift, so a top byte of 0x80 or more is not shifted into the sign of
// an int.
DWORD Get32(const std::vector<BYTE>& v, size_t at) {
    DWORD x = 0;
    for (int i = 0; i < 4; ++i) x |= static_cast<DWORD>(v[at + static_cast<size_t>(i)]) << (8 * i);
    return x;
}

// Six 32-bit words and then the bytes: kind at 0, code at 4, w at 8, l at 12, sequence at 16, byte
// count at 20, data from 24. The default countWord means the true size; another value lets a test
// claim a wrong one.
std::vector<BYTE> Datagram(DWORD kind, DWORD code, DWORD w, DWORD l, DWORD seq, const std::string& bytes,
                           DWORD countWord = 0xFFFFFFFF) {
    std::vector<BYTE> v(24 + bytes.size());
    Put32(v, 0, kind);
    Put32(v, 4, code);
    Put32(v, 8, w);
    Put32(v, 12, l);
    Put32(v, 16, seq);
    Put32(v, 20, countWord == 0xFFFFFFFF ? static_cast<DWORD>(bytes.size()) : countWord);
    memcpy(v.data() + 24, bytes.data(), bytes.size());
    return v;
}

std::vector<std::string> g_logLines;
// The channel answers datagrams while the test thread is not pumping, so a log line can come from
// another thread.
std::mutex g_logMutex;
void LogLine(const char* psz) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_logLines.push_back(psz);
}

struct Received {
    HWND hWnd;
    WPARAM wParam;
    DWORD dwCode;
    std::string bytes;
};

class RecordSink : public IWindowHandler {
public:
    LRESULT WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override {
        if (uMsg == WM_COPYDATA) {
            const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            // The data is copied because the sender's buffer is good only for the length of the
            // message.
            got.push_back({hWnd, wParam, static_cast<DWORD>(cds->dwData),
                           std::string(static_cast<const char*>(cds->lpData), cds->cbData)});
            return 1;
        }
        return DefWindowProc(hWnd, uMsg, wParam, lParam);
    }
    std::vector<Received> got;
};

// The test keeps the hall's end of the pair and opens the channel on the client's end, with two
// message-only windows as targets. The sinks are members, so they outlive the windows that point
// to them.
class HallChannel : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        WNDCLASS cls{0, nullptr, nullptr, nullptr, nullptr, "HallTestSink"};
        RegisterClass(&cls);
    }
    void SetUp() override {
        ASSERT_TRUE(PlatMakeHallPair(&m_hall, &m_client));
        PlatSetHallLog(LogLine);
        g_logLines.clear();
        m_hHall = PlatOpenHallChannel(m_client);
        ASSERT_NE(m_hHall, nullptr);
        m_hFrame = CreateWindowEx(0, "HallTestSink", "", 0, 0, 0, 0, 0, HWND_MESSAGE, &m_frame);
        m_hSign = CreateWindowEx(0, "HallTestSink", "", 0, 0, 0, 0, 0, HWND_MESSAGE, &m_sign);
        // Five codes go to the frame and 14 to the sign. Code 99 is left without a route, which
        // the bad datagram test relies on.
        for (DWORD code : {1u, 4u, 6u, 7u, 13u}) PlatSetHallRoute(code, m_hFrame);
        PlatSetHallRoute(14, m_hSign);
    }
    void TearDown() override {
        // The channel closes first, while its target windows still exist.
        PlatCloseHallChannel();
        PlatCloseHallEnd(m_hall);
        DestroyWindow(m_hFrame);
        DestroyWindow(m_hSign);
        PlatSetHallLog(nullptr);
    }
    // An empty vector stands for a timeout or a failure. Get32 does not check bounds, so test the
    // size before reading words.
    std::vector<BYTE> Recv(DWORD ms = 5000) {
        std::vector<BYTE> buf(70000);
        int n = PlatHallRecvRaw(m_hall, buf.data(), buf.size(), ms);
        buf.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return buf;
    }
    // A failed ASSERT here leaves Send, not the test that called it.
    void Send(const std::vector<BYTE>& dg) { ASSERT_TRUE(PlatHallSendRaw(m_hall, dg.data(), dg.size())); }
    static void Pump() {
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    }

    int m_hall = -1, m_client = -1;
    HWND m_hHall = nullptr, m_hFrame = nullptr, m_hSign = nullptr;
    RecordSink m_frame, m_sign;
};

TEST_F(HallChannel, TheDescriptorIsTheHallsWindowAndItsClassFindsIt) {
    // The window handle is the descriptor's number itself, not a separate id.
    EXPECT_EQ(HandleToUlong(m_hHall), static_cast<DWORD>(m_client));
    EXPECT_TRUE(IsWindow(m_hHall));
    EXPECT_EQ(FindWindow("zirazevaframe", nullptr), m_hHall);
    EXPECT_EQ(PlatOpenHallChannel(m_client), nullptr) << "one channel at a time";
}

TEST_F(HallChannel, SendCarriesTheRecordAndWaitsForItsAcknowledgement) {
    std::string record = "0123456789abcdef!";
    COPYDATASTRUCT cds{11, static_cast<DWORD>(record.size()), record.data()};
    DWORD_PTR result = 0;
    LRESULT ok = 0;
    // The send blocks until it is acknowledged, so it needs its own thread while this one plays
    // the hall.
    std::thread sender([&] {
        ok = SendMessageTimeout(m_hHall, WM_COPYDATA, 0x10020, reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL,
                                5000, &result);
    });
    std::vector<BYTE> dg = Recv();
    ASSERT_EQ(dg.size(), 24 + record.size());
    EXPECT_EQ(Get32(dg, 0), HALL_DG_COPYDATA);
    EXPECT_EQ(Get32(dg, 4), 11u);
    EXPECT_EQ(Get32(dg, 8), 0x10020u);
    EXPECT_EQ(Get32(dg, 20), record.size());
    EXPECT_EQ(std::string(dg.begin() + 24, dg.end()), record);
    // This answer carries result 0 under a wrong sequence; if it were accepted, the result would
    // be 0 and not 42.
    Send(Datagram(HALL_DG_ACK, 0, 0, 0, Get32(dg, 16) + 7, ""));  // someone else's answer: ignored
    Send(Datagram(HALL_DG_ACK, 0, 42, 0, Get32(dg, 16), ""));
    // The join must come before ok and result are read, as both are plain variables written by the
    // other thread.
    sender.join();
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(result, 42u);
}

TEST_F(HallChannel, AnUnansweredSendFailsAfterFiveSecondsOnThePlatformClock) {
    CScopedFakeClock clock;
    std::string record(32, 'r');
    COPYDATASTRUCT cds{15, 32, record.data()};
    // 0 is still waiting, 1 answered, 2 timed out, 3 failed in some other way.
    std::atomic<int> state{0};
    std::thread sender([&] {
        LRESULT r = SendMessageTimeout(m_hHall, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL,
                                       5000, nullptr);
        state = r ? 1 : (GetLastError() == ERROR_TIMEOUT ? 2 : 3);
    });
    // The datagram's arrival proves that the send has begun before the clock is moved.
    std::vector<BYTE> dg = Recv();
    ASSERT_FALSE(dg.empty());
    clock->AdvanceMs(4999);
    // Nothing more arrives during the wait: an unanswered record is not sent again.
    EXPECT_EQ(PlatHallRecvRaw(m_hall, dg.data(), dg.size(), 50), -1);
    EXPECT_EQ(state.load(), 0) << "still waiting 1 ms before the end";
    clock->AdvanceMs(1);
    sender.join();
    EXPECT_EQ(state.load(), 2);
    // The late answer reaches nobody; the next send gets its own.
    Send(Datagram(HALL_DG_ACK, 0, 1, 0, Get32(dg, 16), ""));
    std::thread again([&] {
        state = SendMessageTimeout(m_hHall, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL, 5000,
                                   nullptr)
                    ? 1
                    : 3;
    });
    std::vector<BYTE> next = Recv();
    ASSERT_FALSE(next.empty());
    // A new sequence for each send is what keeps the late answer above from matching this one.
    EXPECT_NE(Get32(next, 16), Get32(dg, 16));
    Send(Datagram(HALL_DG_ACK, 0, 1, 0, Get32(next, 16), ""));
    again.join();
    EXPECT_EQ(state.load(), 1);
}

TEST_F(HallChannel, PostsAreDatagramsWithoutAnswer) {
    // Returns without a reader on the other end, so no thread is needed. The message number
    // travels in the code word, wParam and lParam in the two after it, and no bytes follow.
    ASSERT_TRUE(PostMessage(m_hHall, 0x9105, 0x10044, 3));
    std::vector<BYTE> dg = Recv();
    ASSERT_EQ(dg.size(), 24u);
    EXPECT_EQ(Get32(dg, 0), HALL_DG_POST);
    EXPECT_EQ(Get32(dg, 4), 0x9105u);
    EXPECT_EQ(Get32(dg, 8), 0x10044u);
    EXPECT_EQ(Get32(dg, 12), 3u);
}

TEST_F(HallChannel, RecordsReachTheirWindowsAsCopyDataAndAreAnswered) {
    Send(Datagram(HALL_DG_COPYDATA, 1, 0, 0, 5, "start data"));
    Send(Datagram(HALL_DG_COPYDATA, 14, 0, 0, 6, "sign"));
    // Initialised left to right, so a is the answer to sequence 5 and b to 6. Both arrive before
    // Pump, so an answer of 1 means the record was taken, not that its window has handled it.
    std::vector<BYTE> a = Recv(), b = Recv();
    ASSERT_EQ(a.size(), 24u);
    EXPECT_EQ(Get32(a, 0), HALL_DG_ACK);
    EXPECT_EQ(Get32(a, 16), 5u);
    EXPECT_EQ(Get32(a, 8), 1u);
    EXPECT_EQ(Get32(b, 16), 6u);
    Pump();
    ASSERT_EQ(m_frame.got.size(), 1u);
    // The sender given to the window is the hall's handle, although the datagram's own w word was
    // 0.
    EXPECT_EQ(m_frame.got[0].wParam, reinterpret_cast<WPARAM>(m_hHall));
    EXPECT_EQ(m_frame.got[0].dwCode, 1u);
    EXPECT_EQ(m_frame.got[0].bytes, "start data");
    ASSERT_EQ(m_sign.got.size(), 1u);
    EXPECT_EQ(m_sign.got[0].bytes, "sign");
}

TEST_F(HallChannel, BadDatagramsAreDroppedWithALogLine) {
    struct Case {
        const char* what;
        std::vector<BYTE> dg;
        bool answered;  // a copy-data datagram whose sequence is known is answered 0
    };
    // An answer needs a full header to take the sequence from and the copy-data kind. The second
    // case claims 4 bytes and brings 3.
    std::vector<Case> cases = {
        {"short header", std::vector<BYTE>(10, 1), false},
        {"count beyond the bytes", Datagram(HALL_DG_COPYDATA, 1, 0, 0, 9, "abc", 4), true},
        {"unknown code", Datagram(HALL_DG_COPYDATA, 99, 0, 0, 10, "abc"), true},
        {"unknown kind", Datagram(7, 1, 0, 0, 11, "abc"), false},
        {"a post from the hall", Datagram(HALL_DG_POST, 1, 0, 0, 12, ""), false},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the count below belongs to one datagram.
        g_logLines.clear();
        Send(c.dg);
        if (c.answered) {
            std::vector<BYTE> ack = Recv();
            ASSERT_EQ(ack.size(), 24u) << c.what;
            EXPECT_EQ(Get32(ack, 8), 0u) << c.what;
        } else {
            std::vector<BYTE> none(64);
            EXPECT_EQ(PlatHallRecvRaw(m_hall, none.data(), none.size(), 100), -1) << c.what;
        }
        // For answered cases this runs as soon as the answer is in, so the channel has to log
        // before it replies.
        std::lock_guard<std::mutex> lock(g_logMutex);
        EXPECT_EQ(g_logLines.size(), 1u) << c.what;
    }
    // Delivers whatever was queued, so an empty list means that no bad record reached the frame.
    Pump();
    EXPECT_TRUE(m_frame.got.empty());
}

TEST_F(HallChannel, AHallThatHangsUpIsNoWindowAndEverySendFailsAtOnce) {
    std::string record(16, 'x');
    COPYDATASTRUCT cds{2, 16, record.data()};
    PlatCloseHallEnd(m_hall);
    // Keeps TearDown from closing the same number again, which another descriptor could have taken
    // by then.
    m_hall = -1;
    EXPECT_FALSE(IsWindow(m_hHall));
    EXPECT_EQ(FindWindow("ZiraZevaFrame", nullptr), nullptr);
    EXPECT_FALSE(PostMessage(m_hHall, 0x9105, 0, 0));
    CScopedFakeClock clock;  // nothing moves it: a send that waited would never end
    EXPECT_EQ(SendMessageTimeout(m_hHall, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL, 5000,
                                 nullptr),
              0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(HallChannel, AHangUpDuringASendEndsIt) {
    std::string record(16, 'x');
    COPYDATASTRUCT cds{2, 16, record.data()};
    CScopedFakeClock clock;
    // Starts at 1, so the 0 expected below must come from the call.
    LRESULT r = 1;
    std::thread sender([&] {
        r = SendMessageTimeout(m_hHall, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL, 5000,
                               nullptr);
    });
    // Waits until the record is out, so the hang-up falls inside the send. The fake clock stands
    // still, which rules out the timeout as what ends it.
    ASSERT_FALSE(Recv().empty());
    PlatCloseHallEnd(m_hall);
    m_hall = -1;
    sender.join();
    EXPECT_EQ(r, 0);
}

// Uses no fixture, so no channel is open and each refusal is due to the descriptor, not to the
// rule of one channel at a time.
TEST(HallChannelOpen, OnlyALocalSequencedPacketSocketOfOurUserIsTaken) {
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    int s[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, s), 0);
    EXPECT_EQ(PlatOpenHallChannel(p[0]), nullptr) << "a pipe";
    EXPECT_EQ(PlatOpenHallChannel(s[0]), nullptr) << "a stream socket";
    EXPECT_EQ(PlatOpenHallChannel(0), nullptr) << "standard input";
    EXPECT_EQ(PlatOpenHallChannel(1000), nullptr) << "no descriptor";
    EXPECT_EQ(PlatGetHallWindow(), nullptr);
    // A refused descriptor stays with the caller, who closes it.
    for (int fd : {p[0], p[1], s[0], s[1]}) close(fd);
    int hall, client;
    ASSERT_TRUE(PlatMakeHallPair(&hall, &client));
    EXPECT_TRUE(PlatHallPeerIsSameUser(hall));
    PlatCloseHallEnd(hall);
    PlatCloseHallEnd(client);
}

}  // namespace
