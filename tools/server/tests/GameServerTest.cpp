// The server over loopback: test clients on the project's own socket
// library check the version, enter, play whole hands against bots, go away
// in the middle of a hand, and meet the faults a test scripts. Every suite
// here runs threads (the server's, its links', the clients').
#include "tools/server/GameServer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/base/Clock.h"
#include "platform/base/Paths.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/LogCapture.h"
#include "testsupport/TempFolder.h"
#include "tools/server/ServerCodes.h"
#include "tools/server/tests/ServerRig.h"
#include "tools/server/tests/TableChecks.h"
#include "tools/server/tests/TestClient.h"
#include "util/YskUtil.h"

namespace {

namespace fs = std::filesystem;
using namespace servertest;

// Connects, checks the version and enters; the model plays the seat.
struct CSeated {
    CTestClient client;
    CPlayerModel model;
    CRemotePlayer player;
    CSeated(CServerRig& rig, DWORD dwUser, int nTable, int nSeat)
        : client(rig.Key(), kGreeting), model(dwUser, 1, nTable, nSeat), player{&client, &model, {}, {}} {
        EXPECT_TRUE(client.Connect(rig.Port()));
        const CTestReply v = client.Request(SRV_GR_CHECK_VERSION, {}, TRUE);
        EXPECT_TRUE(v.bOk);
        EXPECT_EQ(v.dwCode, SRV_RC_OK);
        EXPECT_EQ(v.body, Words({2, 1}, 8));
        const CTestReply e = client.Request(SRV_GR_ENTER_GAME, Login(dwUser, nTable, nSeat), TRUE);
        EXPECT_EQ(e.dwCode, SRV_RC_ENTERED);
        EXPECT_EQ(e.body.size(), 1096u);
    }
};

// The library's notice about the connection, skipping what the server sent before it.
bool WaitConnectionNotice(CTestClient& c, DWORD* pdwCode) {
    CTestNotice n;
    while (c.WaitNotice(&n, 5000))
        if (n.bLibrary) {
            *pdwCode = n.dwCode;
            return true;
        }
    return false;
}

bool EqualNotices(const std::vector<CTestNotice>& a, const std::vector<CTestNotice>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].dwCode != b[i].dwCode || a[i].body != b[i].body) return false;
    return true;
}

TEST(GameServer, ClientChecksVersionEntersAndPlaysAHandAgainstThreeBots) {
    CServerRig rig;
    CSeated s(rig, 5001, 0, 2);
    // The client's calls after entering: the welfare note and query.
    EXPECT_TRUE(s.client.Request(SRV_GR_WELFARE_CONFIG, Words({1, 0, 2, 5001, 0}, 20), FALSE).bOk);
    const CTestReply w = s.client.Request(SRV_GR_WELFARE_QUERY, Words({5001, 1, 0, 2, 0, 33}, 320), TRUE);
    EXPECT_EQ(w.dwCode, SRV_RC_OK);
    ASSERT_EQ(w.body.size(), 124u);
    EXPECT_EQ(WordOf(w.body, 1), 33);
    s.player.outbox.push_back(s.model.Ready());
    ASSERT_TRUE(PlayUntil({&s.player}, [&] { return s.model.HandsEnded() == 1; }));
    EXPECT_TRUE(s.player.problems.empty()) << s.player.problems.front();
    EXPECT_EQ(s.model.Error(), "");
    EXPECT_EQ(rig.Failures(), std::vector<std::string>{});
    // The seat got exactly what the server sent it, up to the result.
    std::vector<CTestNotice> sent = rig.SentTo(5001);
    const std::vector<CTestNotice>& got = s.client.Received();
    ASSERT_LE(got.size(), sent.size());
    sent.resize(got.size());
    EXPECT_TRUE(EqualNotices(got, sent));
    EXPECT_EQ(got.back().dwCode, SRV_GN_ROUND_RESULT);
    // No hand runs now; the seat leaves.
    EXPECT_EQ(s.client.Request(SRV_GR_IN_GAME_CHECK, Words({5001, 1, 0, 2}, 32), TRUE).dwCode, SRV_RC_OK);
    EXPECT_EQ(s.client.Request(SRV_GR_LEAVE_GAME, Words({5001, 1, 0, 2}, 96), TRUE).dwCode, SRV_RC_OK);
}

// What a seat receives is checked on every message of 200 hands: no tile of
// another seat's hand, of the wall or of a hidden gang.
TEST(GameServer, TwoHundredHandsShowNoHiddenTile) {
    // Rich enough never to be refused for want of silver.
    CServerRig rig(std::string("Scenario=") + SRV_SCENARIO_DIR + "/fixtures/rich_player.ini\n");
    CSeated s(rig, 5001, 1, 0);
    // It plays for a win as the bots do, so that some hands are its own.
    s.model.m_bAimAtWin = TRUE;
    for (int hand = 1; hand <= 200; ++hand) {
        s.player.outbox.push_back(s.model.Ready());
        ASSERT_TRUE(PlayUntil({&s.player}, [&] { return s.model.HandsEnded() == hand; })) << "hand " << hand;
        ASSERT_TRUE(s.player.problems.empty()) << s.player.problems.front();
        ASSERT_EQ(s.model.Error(), "");
    }
    EXPECT_EQ(rig.Failures(), std::vector<std::string>{});
    EXPECT_GT(s.model.Wins(), 0);
    EXPECT_GT(s.model.Claims(), 0);
    std::vector<CTestNotice> sent = rig.SentTo(5001);
    ASSERT_LE(s.client.Received().size(), sent.size());
    sent.resize(s.client.Received().size());
    EXPECT_TRUE(EqualNotices(s.client.Received(), sent));
}

// A player whose connection goes in the middle of a hand: the others hear it
// went, the server plays the seat to the end of the hand, and the table goes
// on with a bot in its place.
TEST(GameServer, ClientThatGoesMidHandLeavesTheTableRunning) {
    CServerRig rig("Bots=2\n");
    CSeated a(rig, 7001, 0, 0);
    CSeated b(rig, 7002, 0, 2);
    a.player.outbox.push_back(a.model.Ready());
    b.player.outbox.push_back(b.model.Ready());
    ASSERT_TRUE(PlayUntil({&a.player, &b.player},
                          [&] { return b.model.Discards() >= 1 || b.model.HandsEnded() > 0; }));
    ASSERT_EQ(b.model.HandsEnded(), 0) << "the hand ended before the second player discarded";
    b.client.Close();
    ASSERT_TRUE(PlayUntil({&a.player}, [&] { return a.model.HandsEnded() == 1; }));
    bool bHeard = false;
    for (const CTestNotice& n : a.client.Received())
        bHeard = bHeard || (n.dwCode == SRV_GN_PLAYER_OFFLINE && WordOf(n.body, 0) == 7002);
    EXPECT_TRUE(bHeard);
    a.player.outbox.push_back(a.model.Ready());
    ASSERT_TRUE(PlayUntil({&a.player}, [&] { return a.model.HandsEnded() == 2; }));
    EXPECT_TRUE(a.player.problems.empty()) << a.player.problems.front();
    EXPECT_EQ(a.model.Error(), "");
    EXPECT_EQ(rig.Failures(), std::vector<std::string>{});
    // Dropped when the close is seen, or when a send to it fails first.
    EXPECT_NE(rig.Log().find("(user 7002, table 0, seat 2)"), std::string::npos) << rig.Log();
}

// Each fault a test can script, on the version check.
TEST(GameServer, ScriptedFaultsSpoilOneReply) {
    struct Case {
        const char* pszName;
        int nKind;
        BOOL bAnswered;
        DWORD dwLibraryNotice;  // what the client hears of its connection, 0 nothing
    };
    const Case kCases[] = {
        {"split writes", FAULT_SPLIT, TRUE, 0},
        {"bad CRC", FAULT_BAD_CRC, FALSE, YSK_NOTICE_ERROR},
        {"higher sequence number", FAULT_HIGHER_SEQ, FALSE, YSK_NOTICE_ERROR},
        {"abrupt close", FAULT_CLOSE, FALSE, YSK_NOTICE_CLOSED},
        {"delay", FAULT_DELAY, FALSE, 0},
    };
    CServerRig rig;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        CTestClient client(rig.Key(), kGreeting);
        ASSERT_TRUE(client.Connect(rig.Port()));
        CServerFault f;
        f.dwCode = SRV_GR_CHECK_VERSION;
        f.nKind = c.nKind;
        f.dwArg = c.nKind == FAULT_DELAY ? 20000 : 0;
        rig.server->AddFault(f);
        const CTestReply r = client.Request(SRV_GR_CHECK_VERSION, {}, TRUE, c.bAnswered ? 5000 : 300);
        EXPECT_EQ(r.bOk, c.bAnswered);
        if (c.bAnswered) {
            EXPECT_EQ(r.body, Words({2, 1}, 8));
        }
        if (c.dwLibraryNotice != 0) {
            DWORD dwNotice = 0;
            ASSERT_TRUE(WaitConnectionNotice(client, &dwNotice));
            EXPECT_EQ(dwNotice, c.dwLibraryNotice);
        }
        if (c.nKind == FAULT_DELAY) {
            // The late reply goes out once the server's clock passes the delay;
            // the client no longer waits for it, and the link goes on.
            const int nBefore = rig.Replies();
            rig.Clock().AdvanceMs(20000);
            const CTestReply again = client.Request(SRV_GR_CHECK_VERSION, {}, TRUE);
            EXPECT_TRUE(again.bOk);
            EXPECT_EQ(again.body, Words({2, 1}, 8));
            // The late one goes out at the server's next look at its clock.
            EXPECT_EQ(rig.WaitReplies(nBefore + 2, 5000), nBefore + 2);
        }
    }
    const std::string log = rig.Log();
    EXPECT_NE(log.find("fault: closed on request 201001"), std::string::npos);
    EXPECT_NE(log.find("the delayed reply to 201001 goes out"), std::string::npos);
}

// A client that breaks the rules is let go and logged; an unknown request
// gets a clear answer; a table in play elsewhere does not notice.
TEST(GameServer, BadInputDropsOnlyTheClientThatSentIt) {
    CServerRig rig;
    CSeated player(rig, 8001, 1, 3);
    player.player.outbox.push_back(player.model.Ready());
    // The other table is in the middle of a hand while the bad clients come and go.
    ASSERT_TRUE(PlayUntil({&player.player},
                          [&] { return player.model.Discards() >= 1 || player.model.HandsEnded() > 0; }));
    struct Case {
        const char* pszName;
        std::function<void(CTestClient&)> send;
        const char* pszLog;
    };
    const Case kCases[] = {
        {"a game request before entering",
         [](CTestClient& c) {
             c.Request(SRV_GR_DISCARD, Words({9001, 1, 0, 0}, 108), FALSE);
         },
         "dropped: a game request for a seat the link does not hold"},
        {"an enter request too short",
         [](CTestClient& c) {
             c.Request(SRV_GR_ENTER_GAME, Words({9001, 0, 1, 1}, 40), FALSE);
         },
         "dropped: a request body too short for its code"},
        {"a start naming another seat",
         [](CTestClient& c) {
             EXPECT_EQ(c.Request(SRV_GR_ENTER_GAME, Login(9001, 0, 1), TRUE).dwCode, SRV_RC_ENTERED);
             c.Request(SRV_GR_START, Words({9001, 1, 0, 3}, 32), FALSE);
         },
         "dropped: a request for a seat the link does not hold"},
        {"a table message longer than its body",
         [](CTestClient& c) {
             EXPECT_EQ(c.Request(SRV_GR_ENTER_GAME, Login(9001, 0, 1), TRUE).dwCode, SRV_RC_ENTERED);
             c.Request(SRV_GR_TABLE_MESSAGE, Words({1, 9001, 19840329, 0, 400}, 24), FALSE);
         },
         "dropped: a malformed game request"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszName);
        CTestClient bad(rig.Key(), kGreeting);
        ASSERT_TRUE(bad.Connect(rig.Port()));
        c.send(bad);
        DWORD dwNotice = 0;
        ASSERT_TRUE(WaitConnectionNotice(bad, &dwNotice));
        EXPECT_EQ(dwNotice, YSK_NOTICE_CLOSED);
        EXPECT_NE(rig.Log().find(c.pszLog), std::string::npos);
    }
    // An unknown request that waits is answered 1000 (no such object); the link stays.
    CTestClient odd(rig.Key(), kGreeting);
    ASSERT_TRUE(odd.Connect(rig.Port()));
    EXPECT_EQ(odd.Request(214001, Words({1, 2, 3, 4}, 136), TRUE).dwCode, SRV_RC_NO_OBJECT);
    EXPECT_TRUE(odd.Request(201210, Words({1, 2, 3, 4}, 128), FALSE).bOk);
    EXPECT_EQ(odd.Request(SRV_GR_CHECK_VERSION, {}, TRUE).dwCode, SRV_RC_OK);
    EXPECT_NE(rig.Log().find("unknown request 214001 (136 bytes), answered 1000"), std::string::npos);
    EXPECT_NE(rig.Log().find("unknown request 201210 (128 bytes)"), std::string::npos);
    EXPECT_EQ(rig.Log().find("unknown request 201210 (128 bytes), answered"), std::string::npos);
    // Another greeting: the server takes nothing from it and closes.
    CTestClient stranger(rig.Key(), "SOME-OTHER-GREETING!");
    ASSERT_TRUE(stranger.Connect(rig.Port()));
    EXPECT_FALSE(stranger.Request(SRV_GR_CHECK_VERSION, {}, TRUE, 300).bOk);
    EXPECT_NE(rig.Log().find("wrong greeting"), std::string::npos);
    // A client refused a seat still closes as a client does: its check and
    // its leave are answered.
    CTestClient refused(rig.Key(), kGreeting);
    ASSERT_TRUE(refused.Connect(rig.Port()));
    EXPECT_EQ(refused.Request(SRV_GR_ENTER_GAME, Login(8002, 1, 3), TRUE).dwCode, SRV_RC_ENTER_FAILED);
    EXPECT_EQ(refused.Request(SRV_GR_IN_GAME_CHECK, Words({8002, 1, 1, 3}, 32), TRUE).dwCode, SRV_RC_OK);
    EXPECT_EQ(refused.Request(SRV_GR_LEAVE_GAME, Words({8002, 1, 1, 3}, 96), TRUE).dwCode, SRV_RC_OK);
    EXPECT_NE(rig.Log().find("user 8002 enters table 1 seat 3: the seat is taken"), std::string::npos);
    // The table in play all along finishes its hand.
    ASSERT_TRUE(PlayUntil({&player.player}, [&] { return player.model.HandsEnded() == 1; }));
    EXPECT_TRUE(player.player.problems.empty());
    EXPECT_EQ(player.model.Error(), "");
}

// A bare TCP connection to the server that sends what a test gives it.
struct CRawPeer {
    SOCKET s = MJ_CreateTcpSocket();
    // Its socket only, made while a descriptor is free; Connect later.
    CRawPeer() = default;
    explicit CRawPeer(WORD wPort) { Connect(wPort); }
    ~CRawPeer() { Close(); }
    CRawPeer(const CRawPeer&) = delete;
    CRawPeer& operator=(const CRawPeer&) = delete;
    void Connect(WORD wPort) const {
        DWORD dwAddr = 0;
        MJ_ResolveAddress("127.0.0.1", &dwAddr);
        MJ_SetBlocking(s, TRUE);
        EXPECT_EQ(MJ_Connect(s, dwAddr, wPort), 0);
    }
    void Close() {
        if (s != INVALID_SOCKET) MJ_CloseSocket(s);
        s = INVALID_SOCKET;
    }
    void Send(const std::string& bytes) const {
        EXPECT_EQ(MJ_Send(s, bytes.data(), static_cast<int>(bytes.size())), static_cast<int>(bytes.size()));
    }
    // The server closed the connection within dwMs (it sends a greeting's peer nothing).
    bool ClosedWithin(DWORD dwMs) const {
        if (!(MJ_WaitSocket(s, FD_READ | FD_CLOSE, dwMs) & (FD_READ | FD_CLOSE))) return false;
        char c = 0;
        return MJ_Recv(s, &c, 1) <= 0;
    }
};

// The server's log holds the text, looked for until dwMs have passed.
bool WaitForLog(CServerRig& rig, const std::string& text, DWORD dwMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(dwMs);
    while (rig.Log().find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::string LengthWord(uint32_t n) {
    std::string b(4, '\0');
    for (size_t i = 0; i < 4; ++i) b[i] = static_cast<char>(n >> (8 * i));
    return b;
}

// Each greeting is awaited on its own: three clients that never greet hold
// connections while malformed greetings are closed at once and a new client
// checks its version, all without the greeting wait passing; the silent ones
// are let go once it has.
TEST(GameServer, ClientsThatDoNotGreetHoldUpNobody) {
    CServerRig rig("GreetingWaitMs=60000\n");
    const std::string greeting = std::string(kGreeting) + '\0';
    std::vector<std::unique_ptr<CRawPeer>> silent;
    for (int i = 0; i < 3; ++i) silent.push_back(std::make_unique<CRawPeer>(rig.Port()));
    const struct {
        const char* pszName;
        std::string bytes;
        const char* pszLog;
    } kMalformed[] = {
        {"a length word that is not the greeting's", LengthWord(4000), "greeting of 4000 bytes"},
        {"text instead of a greeting", "GET / HTTP/1.1\r\n\r\n", "greeting of 542393671 bytes"},
        {"another greeting's text", LengthWord(21) + "ANOTHER-GREETING-X", "wrong greeting"},
        {"the greeting's text without its end", LengthWord(21) + std::string(kGreeting) + 'x',
         "wrong greeting"},
    };
    for (const auto& c : kMalformed) {
        SCOPED_TRACE(c.pszName);
        CRawPeer peer(rig.Port());
        peer.Send(c.bytes);
        EXPECT_TRUE(peer.ClosedWithin(10000));
        EXPECT_NE(rig.Log().find(c.pszLog), std::string::npos) << rig.Log();
    }
    // A greeting that comes in pieces is taken.
    CRawPeer slow(rig.Port());
    slow.Send(LengthWord(21) + greeting.substr(0, 5));
    CTestClient client(rig.Key(), kGreeting);
    ASSERT_TRUE(client.Connect(rig.Port()));
    const CTestReply v = client.Request(SRV_GR_CHECK_VERSION, {}, TRUE, 10000);
    EXPECT_TRUE(v.bOk);
    EXPECT_EQ(v.dwCode, SRV_RC_OK);
    // The rest, and the length word of its first request.
    slow.Send(greeting.substr(5) + LengthWord(57));
    ASSERT_TRUE(WaitForLog(rig, "link 8: greeted", 10000)) << rig.Log();
    // The wait passes for the silent ones only.
    rig.Clock().AdvanceMs(60000);
    for (const auto& p : silent) EXPECT_TRUE(p->ClosedWithin(10000));
    EXPECT_NE(rig.Log().find("no greeting within 60000 ms"), std::string::npos) << rig.Log();
    EXPECT_FALSE(slow.ClosedWithin(100));
    EXPECT_EQ(client.Request(SRV_GR_CHECK_VERSION, {}, TRUE).dwCode, SRV_RC_OK);
}

// A client that goes in the middle of its greeting is let go at once, not
// at the end of the greeting wait.
TEST(GameServer, AClientGoneBeforeItsGreetingIsLetGoAtOnce) {
    CServerRig rig("GreetingWaitMs=60000\n");
    CRawPeer peer(rig.Port());
    peer.Send(LengthWord(21) + std::string(kGreeting).substr(0, 5));
    ASSERT_TRUE(MJ_Shutdown(peer.s, 1));
    EXPECT_TRUE(peer.ClosedWithin(10000));
    EXPECT_TRUE(WaitForLog(rig, "link 1: closed by the client before its greeting", 10000)) << rig.Log();
}

// When the most connections that may wait for their greeting are waiting,
// the oldest is closed to make room: silent ones keep no new client out.
TEST(GameServer, TheOldestSilentConnectionMakesRoom) {
    CServerRig rig("GreetingWaitMs=60000\nGreetingWaiters=2\n");
    CRawPeer first(rig.Port());
    CRawPeer second(rig.Port());
    ASSERT_TRUE(WaitForLog(rig, "link 2: open", 10000)) << rig.Log();
    EXPECT_FALSE(first.ClosedWithin(0));
    CRawPeer third(rig.Port());
    EXPECT_TRUE(first.ClosedWithin(10000));
    EXPECT_NE(rig.Log().find("link 1: no greeting yet; closed to make room (2 connections wait at most)"),
              std::string::npos)
        << rig.Log();
    CTestClient client(rig.Key(), kGreeting);
    ASSERT_TRUE(client.Connect(rig.Port()));
    const CTestReply v = client.Request(SRV_GR_CHECK_VERSION, {}, TRUE, 10000);
    EXPECT_TRUE(v.bOk);
    EXPECT_EQ(v.dwCode, SRV_RC_OK);
    EXPECT_TRUE(second.ClosedWithin(10000));
    EXPECT_FALSE(third.ClosedWithin(0));
}

// The threads of this process.
int ThreadCount() {
    int n = 0;
    for (const auto& e : fs::directory_iterator("/proc/self/task")) n += e.is_directory() ? 1 : 0;
    return n;
}

// The soft limit of open files raised to at least nFiles while it lives.
class CFileLimit {
public:
    explicit CFileLimit(rlim_t nFiles) {
        getrlimit(RLIMIT_NOFILE, &m_old);
        rlimit lim = m_old;
        if (lim.rlim_cur < nFiles) lim.rlim_cur = std::min(nFiles, lim.rlim_max);
        m_bOk = setrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur >= nFiles;
    }
    ~CFileLimit() { setrlimit(RLIMIT_NOFILE, &m_old); }
    bool Ok() const { return m_bOk; }

private:
    rlimit m_old{};
    bool m_bOk = false;
};

// A thousand connections that never greet cost no thread each: while they
// all wait, the process has about the threads it had before them, and a new
// client's version check is answered.
TEST(GameServer, AThousandSilentConnectionsHoldNoThreads) {
    constexpr int kSilent = 1000;
    // Both ends of every connection are in this process.
    CFileLimit files(2 * kSilent + 512);
    ASSERT_TRUE(files.Ok()) << "the test needs " << 2 * kSilent + 512 << " open files";
    CServerRig rig("GreetingWaitMs=60000\nGreetingWaiters=1024\n");
    const int nBefore = ThreadCount();
    std::vector<std::unique_ptr<CRawPeer>> silent;
    for (int i = 0; i < kSilent; ++i) silent.push_back(std::make_unique<CRawPeer>(rig.Port()));
    ASSERT_TRUE(WaitForLog(rig, "link " + std::to_string(kSilent) + ": open", 60000));
    const int nWaiting = ThreadCount();
    CTestClient client(rig.Key(), kGreeting);
    ASSERT_TRUE(client.Connect(rig.Port()));
    const CTestReply v = client.Request(SRV_GR_CHECK_VERSION, {}, TRUE, 10000);
    EXPECT_TRUE(v.bOk);
    EXPECT_EQ(v.dwCode, SRV_RC_OK);
    EXPECT_LT(nWaiting - nBefore, 32)
        << nBefore << " threads before the silent connections, " << nWaiting << " while they wait";
    int nClosed = 0;
    for (const auto& p : silent) nClosed += p->ClosedWithin(0) ? 1 : 0;
    EXPECT_EQ(nClosed, 0);
}

long long CpuMs(const rusage& u) {
    return (static_cast<long long>(u.ru_utime.tv_sec) + u.ru_stime.tv_sec) * 1000 +
           (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000;
}

// This process's processor time over a window of dwMs in which the test
// itself does nothing: a measure of idleness, not a wait for the server.
long long ProcessCpuMsOver(DWORD dwMs) {
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    std::this_thread::sleep_for(std::chrono::milliseconds(dwMs));
    getrusage(RUSAGE_SELF, &after);
    return CpuMs(after) - CpuMs(before);
}

// A thousand connections that greet and then say nothing cost no thread
// each and keep no new client out; each is let go once its time for a first
// request has passed, and a client that asked stays.
TEST(GameServer, AThousandGreetedSilentConnectionsHoldNoThreads) {
    constexpr int kSilent = 1000;
    CFileLimit files(2 * kSilent + 512);
    ASSERT_TRUE(files.Ok()) << "the test needs " << 2 * kSilent + 512 << " open files";
    CServerRig rig("GreetingWaitMs=60000\nGreetingWaiters=1024\n");
    const std::string greeting = LengthWord(21) + kGreeting + '\0';
    const int nBefore = ThreadCount();
    std::vector<std::unique_ptr<CRawPeer>> silent;
    for (int i = 0; i < kSilent; ++i) {
        silent.push_back(std::make_unique<CRawPeer>(rig.Port()));
        silent.back()->Send(greeting);
    }
    ASSERT_TRUE(WaitForLog(rig, "link " + std::to_string(kSilent) + ": greeted", 60000));
    const int nWaiting = ThreadCount();
    CTestClient client(rig.Key(), kGreeting);
    ASSERT_TRUE(client.Connect(rig.Port()));
    const CTestReply v = client.Request(SRV_GR_CHECK_VERSION, {}, TRUE, 10000);
    EXPECT_TRUE(v.bOk);
    EXPECT_EQ(v.dwCode, SRV_RC_OK);
    EXPECT_LT(nWaiting - nBefore, 32)
        << nBefore << " threads before the greeted connections, " << nWaiting << " while they wait";
    EXPECT_LT(ProcessCpuMsOver(500), 100) << "ms of processor time in 500 ms while they wait";
    int nClosed = 0;
    for (const auto& p : silent) nClosed += p->ClosedWithin(0) ? 1 : 0;
    EXPECT_EQ(nClosed, 0);
    rig.Clock().AdvanceMs(60000);
    // The youngest goes last, in the same look at the clock.
    EXPECT_TRUE(silent.back()->ClosedWithin(10000));
    nClosed = 0;
    for (const auto& p : silent) nClosed += p->ClosedWithin(0) ? 1 : 0;
    EXPECT_EQ(nClosed, kSilent);
    EXPECT_NE(rig.Log().find("link 1: no request within 60000 ms of its greeting: closed"),
              std::string::npos);
    EXPECT_EQ(client.Request(SRV_GR_CHECK_VERSION, {}, TRUE, 10000).dwCode, SRV_RC_OK);
}

// Links that have not entered are held at EntryWaiters: one more closes the
// oldest of them, never a link with a seat.
TEST(GameServer, LinksThatHaveNotEnteredMakeRoomOldestFirst) {
    CServerRig rig("EntryWaiters=2\n");
    CSeated seated(rig, 5001, 0, 0);
    CTestClient a(rig.Key(), kGreeting), b(rig.Key(), kGreeting), c(rig.Key(), kGreeting);
    for (CTestClient* p : {&a, &b, &c}) {
        ASSERT_TRUE(p->Connect(rig.Port()));
        EXPECT_EQ(p->Request(SRV_GR_CHECK_VERSION, {}, TRUE).dwCode, SRV_RC_OK);
    }
    DWORD dwNotice = 0;
    ASSERT_TRUE(WaitConnectionNotice(a, &dwNotice));
    EXPECT_EQ(dwNotice, YSK_NOTICE_CLOSED);
    EXPECT_NE(
        rig.Log().find("link 2: dropped: not entered; closed to make room (2 links wait to enter at most)"),
        std::string::npos)
        << rig.Log();
    for (CTestClient* p : {&b, &c}) EXPECT_EQ(p->Request(SRV_GR_CHECK_VERSION, {}, TRUE).dwCode, SRV_RC_OK);
    EXPECT_EQ(seated.client.Request(SRV_GR_IN_GAME_CHECK, Words({5001, 1, 0, 0}, 32), TRUE).dwCode,
              SRV_RC_OK);
}

// No descriptor free in this process while it lives: the soft limit of open
// files just above the highest one open, and every free one below it taken.
class CNoFreeFiles {
public:
    CNoFreeFiles() {
        getrlimit(RLIMIT_NOFILE, &m_old);
        int nHighest = 0;
        for (const auto& e : fs::directory_iterator("/proc/self/fd"))
            nHighest = std::max(nHighest, std::atoi(e.path().filename().c_str()));
        rlimit lim = m_old;
        lim.rlim_cur = static_cast<rlim_t>(nHighest) + 1;
        if (setrlimit(RLIMIT_NOFILE, &lim) != 0) return;
        for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) m_taken.push_back(fd);
        m_bOk = errno == EMFILE;
    }
    ~CNoFreeFiles() {
        for (int fd : m_taken) close(fd);
        setrlimit(RLIMIT_NOFILE, &m_old);
    }
    CNoFreeFiles(const CNoFreeFiles&) = delete;
    CNoFreeFiles& operator=(const CNoFreeFiles&) = delete;
    bool Ok() const { return m_bOk; }

private:
    rlimit m_old{};
    std::vector<int> m_taken;
    bool m_bOk = false;
};

// With no descriptor free for a new connection, the oldest connection that
// waits for its greeting is closed to make room. With none waiting, the
// acceptor rests instead of trying again at once, and takes the connection
// once a descriptor is free.
TEST(GameServer, WithNoDescriptorFreeTheOldestWaitingConnectionMakesRoom) {
    CServerRig rig("GreetingWaitMs=60000\n");
    auto first = std::make_unique<CRawPeer>(rig.Port());
    auto second = std::make_unique<CRawPeer>(rig.Port());
    ASSERT_TRUE(WaitForLog(rig, "link 2: open", 10000)) << rig.Log();
    CRawPeer third;
    {
        CNoFreeFiles full;
        ASSERT_TRUE(full.Ok());
        third.Connect(rig.Port());
        EXPECT_TRUE(first->ClosedWithin(10000));
        EXPECT_FALSE(second->ClosedWithin(0));
    }
    // The line is written once the descriptor it needs is free.
    EXPECT_TRUE(WaitForLog(
        rig, "link 1: no greeting yet; closed to make room (no descriptor is free for a new connection)",
        10000))
        << rig.Log();
    first.reset();
    second.reset();
    third.Close();
    ASSERT_TRUE(WaitForLog(rig, "link 3: closed by the client before its greeting", 10000)) << rig.Log();
    ASSERT_TRUE(WaitForLog(rig, "link 2: closed by the client before its greeting", 10000)) << rig.Log();
    CRawPeer fourth;
    {
        CNoFreeFiles full;
        ASSERT_TRUE(full.Ok());
        fourth.Connect(rig.Port());
        const long long nUsed = ProcessCpuMsOver(500);
        EXPECT_LT(nUsed, 100) << "ms of processor time in 500 ms with a connection that cannot be taken";
    }
    EXPECT_TRUE(WaitForLog(rig, "link 4: open", 10000)) << rig.Log();
    EXPECT_FALSE(fourth.ClosedWithin(0));
}

// A line of /proc/<pid>/status as a number ("Threads:", "VmRSS:").
long ProcStatus(int nPid, const std::string& key) {
    std::ifstream in("/proc/" + std::to_string(nPid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, key.size(), key) == 0) return std::atol(line.c_str() + key.size());
    return -1;
}

// A process's processor time so far, user and system.
long long ProcCpuMs(int nPid) {
    std::ifstream in("/proc/" + std::to_string(nPid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The fields after the name, which ends with the last ')': state is the 3rd, utime the 14th.
    std::istringstream rest(text.substr(text.rfind(')') + 2));
    std::string field;
    long long nTicks = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i)
        if (i >= 14) nTicks += std::atoll(field.c_str());
    return nTicks * 1000 / sysconf(_SC_CLK_TCK);
}

// The server program under the usual open-file limit of 1,024, with more
// connections that never greet than it may hold: it holds what the limit
// allows and says so, closes the oldest to make room, answers a new client,
// keeps its threads, and idles.
TEST(GameServer, ElevenHundredSilentConnectionsUnderTheUsualFileLimit) {
    constexpr int kSilent = 1100;
    CFileLimit files(kSilent + 512);
    ASSERT_TRUE(files.Ok()) << "the test needs " << kSilent + 512 << " open files";
    mjtest::CTempFolder dir;
    // The program writes its log beside itself.
    const std::string program = dir.Disk("mjserver");
    std::error_code ec;
    fs::copy_file(SRV_PROGRAM, program, ec);
    ASSERT_FALSE(ec) << ec.message();
    const WORD wPort = MJ_FreeLoopbackPort();
    const std::string ini = dir.Disk("server.ini");
    dir.Write("server.ini", std::string("[LINK]\nGreeting=") + kGreeting + "\nKey2=" + kKeyHex +
                                "\n[SERVER]\nPort=" + std::to_string(wPort) +
                                "\nTables=1\nBots=3\nGreetingWaitMs=60000\nGreetingWaiters=2000\n");
    CLinkSettings link;
    ASSERT_TRUE(link.Load(ini.c_str()));
    CChildProcess server;
    ASSERT_TRUE(server.Start({"sh", "-c", "ulimit -S -n 1024 && exec \"$0\" \"$@\"", program, ini},
                             dir.Disk("output.txt").c_str()));
    ASSERT_TRUE(MJ_WaitForListener(wPort, 30000, &server)) << dir.Read("output.txt");
    std::vector<std::unique_ptr<CRawPeer>> silent;
    for (int i = 0; i < kSilent; ++i) silent.push_back(std::make_unique<CRawPeer>(wPort));
    CTestClient client(link.GetKeyRow(2), kGreeting);
    ASSERT_TRUE(client.Connect(wPort));
    const CTestReply v = client.Request(SRV_GR_CHECK_VERSION, {}, TRUE, 10000);
    EXPECT_TRUE(v.bOk);
    EXPECT_EQ(v.dwCode, SRV_RC_OK);
    // Every silent connection was taken before the client's.
    const long nThreads = ProcStatus(server.GetPid(), "Threads:");
    const long long nCpuBefore = ProcCpuMs(server.GetPid());
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));  // a window to measure, not a wait
    const long long nCpu = ProcCpuMs(server.GetPid()) - nCpuBefore;
    EXPECT_LT(nCpu, 200) << "ms of the server's processor time in a second of nothing new";
    EXPECT_GT(nThreads, 0);
    EXPECT_LT(nThreads, 16);
    EXPECT_TRUE(silent.front()->ClosedWithin(10000));
    EXPECT_FALSE(silent.back()->ClosedWithin(0));
    std::string log;
    for (const auto& e : fs::directory_iterator(dir.Path()))
        if (e.path().filename().string().rfind("GameServer", 0) == 0) log += mjtest::ReadWholeFile(e.path());
    EXPECT_NE(log.find("GreetingWaiters 2000 held to 512"), std::string::npos) << log.substr(0, 2000);
    server.Stop(10000);
    EXPECT_TRUE(WIFEXITED(server.ExitStatus()) && WEXITSTATUS(server.ExitStatus()) == 0)
        << dir.Read("output.txt");
}

}  // namespace
