// The server connection: Request's outcomes, time-outs, texts, the version
// check and the pulse over a scripted transport; then connects, requests and
// time-outs against a raw peer on loopback, directly and through each kind of
// proxy (the ServerConnectionLink and ServerConnectionProxy suites start
// threads).
#include "net/ServerConnection.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <future>
#include <string>
#include <vector>

#include "net/PacketCodec.h"
#include "net/tests/ProxyPeers.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/FakeServerLink.h"
#include "testsupport/LinkPeer.h"
#include "testsupport/LogCapture.h"

namespace {

using namespace nettest;

// ---------------------------------------------------------------- Request

TEST(ServerConnection, RequestOutcomes) {
    // Each row is one outcome of Request. bOk, dwResult, text and body are what the caller must
    // hold afterwards, and nSent is how often the transport was called: 0 only when the connection
    // is down, 1 even when the send itself fails.
    struct Case {
        const char* name;
        BOOL bConnected;
        BOOL bWait;
        BOOL bFailNoWait;
        ScriptedReply reply;
        BOOL bOk;
        DWORD dwResult;  // 4242: left as it was
        const char* text;
        std::vector<BYTE> body;
        size_t nSent;
    } cases[] = {
        {"not connected: at once", FALSE, TRUE, FALSE, Answer(10), FALSE, 1031, "与服务器连接断开。", {}, 0},
        {"timed out",
         TRUE,
         TRUE,
         FALSE,
         ScriptedReply{ScriptedReply::TIMEOUT, 0, {}, 0},
         FALSE,
         1030,
         "请求处理超时。",
         {},
         1},
        {"not sent",
         TRUE,
         TRUE,
         FALSE,
         ScriptedReply{ScriptedReply::SEND_FAIL, 0, {}, 0},
         FALSE,
         4242,
         "请求发送失败。",
         {},
         1},
        {"not sent without waiting", TRUE, FALSE, TRUE, Answer(10), FALSE, 4242, "请求发送失败。", {}, 1},
        {"the server's text, without a NUL",
         TRUE,
         TRUE,
         FALSE,
         Answer(60031, {'b', 'u', 's', 'y'}),
         FALSE,
         60031,
         "busy",
         {},
         1},
        {"the server's text up to its NUL",
         TRUE,
         TRUE,
         FALSE,
         Answer(60031, {'o', 'k', 0, 'x'}),
         FALSE,
         60031,
         "ok",
         {},
         1},
        {"the server's text, empty", TRUE, TRUE, FALSE, Answer(60031), FALSE, 60031, "", {}, 1},
        {"a result with a text",
         TRUE,
         TRUE,
         FALSE,
         Answer(210020, {1, 2}),
         TRUE,
         210020,
         "没有空余的旁观位置。",
         {1, 2},
         1},
        {"a result without one leaves the text",
         TRUE,
         TRUE,
         FALSE,
         Answer(10, {3}),
         TRUE,
         10,
         "before",
         {3},
         1},
        {"without waiting: result 0, no reply",
         TRUE,
         FALSE,
         FALSE,
         Answer(10, {3}),
         TRUE,
         0,
         "before",
         {},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFakeLinkApp app;
        CScriptedConnection conn(&app);
        conn.bConnected = c.bConnected;
        conn.bFailNoWait = c.bFailNoWait;
        // The reply is scripted even for rows that must not use it. In the row without waiting, a
        // Request that read the script would give 10 and {3} in place of 0 and an empty body.
        conn.script.push_back(c.reply);
        CString error = "before";
        DWORD dwResult = 4242;
        // A stale byte sits in the reply vector beforehand. Rows that expect an empty body thereby
        // show that Request clears the caller's vector, also when it fails before sending.
        std::vector<BYTE> reply = {0xEE};
        const BYTE body[] = {5, 6, 7};
        EXPECT_EQ(conn.Request(error, 201180, sizeof(body), body, &dwResult, &reply, c.bWait), c.bOk);
        EXPECT_EQ(dwResult, c.dwResult);
        // How the text is chosen: 60031 takes it from the reply body up to a NUL or the end, so
        // {'o', 'k', 0, 'x'} gives "ok"; 210020 is a success that still gets the text ErrorText
        // has for it; 10 has none and leaves "before".
        EXPECT_STREQ(error, c.text);
        EXPECT_EQ(reply, c.body);
        ASSERT_EQ(conn.sent.size(), c.nSent);
        if (c.nSent > 0) {
            EXPECT_EQ(conn.sent[0].body, (std::vector<BYTE>{5, 6, 7}));
        }
        // The depth is back at zero and the call count is one on each path, including failure
        // before sending and requests that don't wait.
        EXPECT_EQ(app.nCursorDepth, 0);
        EXPECT_EQ(app.nCursorCalls, 1);
    }
}

TEST(ServerConnection, TimeoutByCode) {
    const std::pair<DWORD, DWORD> cases[] = {
        {200110, 30}, {201220, 30}, {214000, 30}, {214001, 30}, {214010, 30}, {201001, 15},
        {201130, 5},  {201125, 10}, {200040, 10}, {229000, 10}, {0, 10},
    };
    CFakeLinkApp app;
    CScriptedConnection conn(&app);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(conn.GetRequestTimeout(c.first), c.second);
        CString error;
        conn.sent.clear();
        conn.Request(error, c.first, 0, nullptr, nullptr, nullptr, TRUE);
        ASSERT_EQ(conn.sent.size(), 1u);
        // The table counts seconds and the transport takes milliseconds: 201001 gives 15, which
        // must arrive as 15000.
        EXPECT_EQ(conn.sent[0].dwTimeoutMs, c.second * 1000);
    }
}

TEST(ServerConnection, ErrorTexts) {
    // Codes that expect "unchanged" have no text here. That includes 1030, whose time-out text in
    // RequestOutcomes must therefore be set outside ErrorText, and 60031, whose text comes from
    // the reply body.
    const std::pair<DWORD, const char*> cases[] = {
        {1000, "对象不存在。"},
        {1001, "对象已存在。"},
        {1010, "请求处理失败。"},
        {10000, "不支持的请求。"},
        {210008, "用户认证失败。"},
        {210010, "游戏还没有准备好,请稍候再旁观。"},
        {210020, "没有空余的旁观位置。"},
        {210060, "进入游戏失败，请重新开始。"},
        {210070, "进入游戏失败，请重新开始。"},
        {210078, "进入游戏失败，请重新开始。"},
        {210535, "进入游戏失败，请重新开始。"},
        {10, "unchanged"},
        {1030, "unchanged"},
        {60031, "unchanged"},
    };
    CFakeLinkApp app;
    CScriptedConnection conn(&app);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        CString text = "unchanged";
        conn.ErrorText(text, c.first);
        EXPECT_STREQ(text, c.second);
    }
}

TEST(ServerConnection, VersionCheckOutcomes) {
    const char* kOld = "您的游戏程序太旧了,必须下载新的程序才能玩游戏。";
    const char* kUpdate = "您的游戏程序需要更新。";
    const char* kUpdating = "服务正在更新中，请稍候再试。";
    const char* kBusy = "服务器繁忙，请稍候再试。";
    // The client is 2.1 and the reply holds the server's major and minor as two 32-bit words. The
    // major decides first: {3, 0} reports major 3 and leaves the minor alone, {2, 5} reports minor
    // 5 only, and {1, 9} fails as an older server although 9 is above 1. Fewer than eight bytes
    // count as busy, and further bytes are ignored.
    struct Case {
        const char* name;
        ScriptedReply reply;
        BOOL bOk;
        const char* text;
        int nMajor;  // -7: untouched
        int nMinor;
    } cases[] = {
        {"equal", Answer(10, Words({2, 1})), TRUE, "before", -7, -7},
        {"equal, more bytes behind", Answer(10, Words({2, 1, 99})), TRUE, "before", -7, -7},
        {"server major newer", Answer(10, Words({3, 0})), FALSE, kOld, 3, -7},
        {"server minor newer", Answer(10, Words({2, 5})), FALSE, kUpdate, -7, 5},
        {"client major newer", Answer(10, Words({1, 9})), FALSE, kUpdating, -7, -7},
        {"client minor newer", Answer(10, Words({2, 0})), FALSE, kUpdating, -7, -7},
        {"short body", Answer(10, Words({2})), FALSE, kBusy, -7, -7},
        {"seven bytes", Answer(10, {2, 0, 0, 0, 1, 0, 0}), FALSE, kBusy, -7, -7},
        {"no body", Answer(10), FALSE, kBusy, -7, -7},
        {"no answer", ScriptedReply{ScriptedReply::TIMEOUT, 0, {}, 0}, FALSE, kBusy, -7, -7},
        {"a server text", Answer(60031, {'x'}), FALSE, kBusy, -7, -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFakeLinkApp app;  // version 2.1
        CScriptedConnection conn(&app);
        conn.script.push_back(c.reply);
        CString error = "before";
        // -7 is in no reply of the table, so it shows which of the two outputs was written.
        int nMajor = -7;
        int nMinor = -7;
        EXPECT_EQ(conn.CheckVersion(error, &nMajor, &nMinor), c.bOk);
        EXPECT_STREQ(error, c.text);
        EXPECT_EQ(nMajor, c.nMajor);
        EXPECT_EQ(nMinor, c.nMinor);
        ASSERT_EQ(conn.sent.size(), 1u);
        EXPECT_EQ(conn.sent[0].dwCode, 201001u);
        EXPECT_TRUE(conn.sent[0].body.empty());
    }
}

// Round trips are timed on the platform clock; the pulse reports the average
// and the largest since the last pulse, capped, and starts a fresh count.
TEST(ServerConnection, PulseAverageAndLargest) {
    // elapsed holds the round trips in ms before the first pulse. 100, 200 and 300 average 200; 1
    // and 2 average 1.5, sent as 1. For 70000 and 65000 the average of 67500 and the largest are
    // both cut to 60000, and no requests give 0 rather than a division by zero.
    struct Case {
        const char* name;
        std::vector<DWORD> elapsed;
        DWORD dwAverage;
        DWORD dwLargest;
    } cases[] = {
        {"three requests", {100, 200, 300}, 200, 300},
        {"average rounds down", {1, 2}, 1, 2},
        {"capped at 60000", {70000, 65000}, 60000, 60000},
        {"none", {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CScopedFakeClock clock;
        // The start is 256 ms short of the wrap, so in the first row the tick count passes zero
        // during the second request, which must still be measured as 200.
        clock->SetTick(0xFFFFFF00);  // the count wraps during the requests
        CFakeLinkApp app;
        CScriptedConnection conn(&app);
        conn.pClock = &clock.Clock();
        CString error;
        for (DWORD ms : c.elapsed) {
            conn.script.push_back(Answer(10, {}, ms));
            conn.Request(error, 201180, 0, nullptr, nullptr, nullptr, TRUE);
            conn.SendStart(error);  // not waited: not counted
        }
        // Counting this time-out would spoil the first row: 5600 ms over four requests would
        // average 1400, with 5000 as the largest.
        conn.script.push_back(ScriptedReply{ScriptedReply::TIMEOUT, 0, {}, 5000});
        conn.Request(error, 201180, 0, nullptr, nullptr, nullptr, TRUE);  // failed: not counted
        // From here sent holds the first pulse at 0, the 50 ms request at 1 and the two later
        // pulses at 2 and 3, which the indexes below rely on.
        conn.sent.clear();
        ASSERT_TRUE(conn.SendPulse(error));
        // A fresh count: one request of 50 ms, then none.
        conn.script.push_back(Answer(10, {}, 50));
        conn.Request(error, 201180, 0, nullptr, nullptr, nullptr, TRUE);
        ASSERT_TRUE(conn.SendPulse(error));
        ASSERT_TRUE(conn.SendPulse(error));
        ASSERT_EQ(conn.sent.size(), 4u);
        EXPECT_EQ(conn.sent[0].body, Words({70001, c.dwAverage, c.dwLargest, 0}));
        EXPECT_EQ(conn.sent[2].body, Words({70001, 50, 50, 0}));
        // The third pulse follows the second with no request between, so both figures are back at
        // zero; the pulses themselves add nothing to the count.
        EXPECT_EQ(conn.sent[3].body, Words({70001, 0, 0, 0}));
        EXPECT_FALSE(conn.sent[0].bWait);
    }
}

// ---------------------------------------------------------------- over loopback

const char kOtherKeyHex[] = "00112233445566778899aabbccddeeff";

std::string Hex(const BYTE* p, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

// Link settings whose row 2 is the peer's key; row 0 is another, so a
// request enciphered with the wrong row could not be read.
void WriteLinkSettings(const mjtest::CSocketLogCapture& log, bool bRow2 = true) {
    std::string text =
        std::string("[LINK]\r\nGreeting=") + kTestGreeting + "\r\nKey0=" + kOtherKeyHex + "\r\n";
    if (bRow2) text += "Key2=" + Hex(kTestKey, sizeof(kTestKey)) + "\r\n";
    log.Folder().Write("netlink.ini", text);
}

std::string WriteHallIni(const mjtest::CSocketLogCapture& log, const std::string& text) {
    log.Folder().Write("hall.ini", text);
    return log.Folder().Win("hall.ini");
}

// A connection set up as the application sets it up, its notices to the test thread.
struct Client {
    // app is declared before conn, so it is destroyed after it; conn is given a pointer to app in
    // the constructor.
    CFakeLinkApp app;
    CServerConnection conn{nullptr, 0, 0, 0};
    Client() {
        conn.SetApp(&app);
        YskEnsureQueue();
        conn.SetNotifyThread(YskGetCurrentThreadId());
    }
    ~Client() {
        // Disconnect comes first, so notices it may still post are drained here and don't turn up
        // in the next test on this thread.
        conn.Disconnect();
        DrainNotices();
    }
};

::testing::AssertionResult Greeted(CRawPeer& peer) {
    // Each stage fails with its own message, so a test tells a missing connection from a missing
    // or wrong greeting. A caller must do this before ReadMessage, since the greeting comes first
    // on the wire.
    if (!peer.Accept()) return ::testing::AssertionFailure() << "no connection";
    std::string greeting;
    if (!peer.ReadGreeting(&greeting)) return ::testing::AssertionFailure() << "no greeting";
    // The greeting goes out with its NUL.
    if (greeting != std::string(kTestGreeting, sizeof(kTestGreeting)))
        return ::testing::AssertionFailure() << "greeting " << greeting;
    return ::testing::AssertionSuccess();
}

// Answers one request with the peer; the request runs on another thread.
template <typename F>
auto Answered(CRawPeer& peer, F call, DWORD dwResult, const std::vector<BYTE>& body, PeerMessage* pSeen) {
    // The call blocks until its reply arrives, so it runs on a second thread while this one plays
    // the server. If the read fails, no reply goes out and the call has to end by itself.
    auto pending = std::async(std::launch::async, call);
    PeerMessage m;
    bool bRead = peer.ReadMessage(&m);
    if (bRead) peer.SendMessage(YSK_PIECE_REPLY, m.dwSeq, dwResult, body, YSK_STEP_CIPHER);
    if (pSeen != nullptr) *pSeen = m;
    // Waits for the call to end, so what the lambda captured by reference is no longer in use when
    // the caller looks at it.
    return pending.get();
}

TEST(ServerConnectionLink, ConnectsGreetsAndRequestsWithRowTwo) {
    mjtest::CSocketLogCapture log;
    WriteLinkSettings(log);
    CRawPeer peer;
    Client c;
    c.conn.LoadProxySettings(WriteHallIni(log, "[OTHER]\r\nx=1\r\n").c_str());  // no proxy
    ASSERT_TRUE(c.conn.SelectDefaultKey());  // loads netlink.ini from the program folder
    BOOL bProxyFailed = TRUE;
    ASSERT_TRUE(c.conn.ConnectServer("", "127.0.0.1", peer.Port(), &bProxyFailed));
    EXPECT_FALSE(bProxyFailed);
    ASSERT_TRUE(Greeted(peer));

    CString error;
    int nMajor = 0;
    int nMinor = 0;
    PeerMessage seen;
    EXPECT_TRUE(Answered(
        peer, [&] { return c.conn.CheckVersion(error, &nMajor, &nMinor); }, 10, Words({2, 1}), &seen));
    EXPECT_EQ(seen.dwCode, 201001u);
    EXPECT_EQ(seen.dwNeedReply, 1u);
    EXPECT_TRUE(seen.body.empty());

    // The log-in record on the wire, and the reply in the game block.
    c.app.gameBlock.assign(8, 0);
    EXPECT_TRUE(Answered(
        peer, [&] { return c.conn.EnterGame(error); }, 210200, {1, 2, 3}, &seen));
    EXPECT_EQ(seen.dwCode, 200110u);
    BYTE record[LOGIN_RECORD_SIZE];
    // FillLoginRecord is called again after the fact and must give the same bytes that EnterGame
    // sent, so the record has to depend only on state that hasn't changed in between.
    ASSERT_TRUE(c.conn.FillLoginRecord(record));
    EXPECT_EQ(seen.body, std::vector<BYTE>(record, record + sizeof(record)));
    // The three reply bytes land at the front of the block; the other five keep their zeros and
    // the size stays 8.
    EXPECT_EQ(c.app.gameBlock, (std::vector<BYTE>{1, 2, 3, 0, 0, 0, 0, 0}));

    // Without waiting: sent, nothing awaited.
    ASSERT_TRUE(c.conn.SendChat(error, "hello"));
    ASSERT_TRUE(peer.ReadMessage(&seen));
    EXPECT_EQ(seen.dwCode, 201211u);
    EXPECT_EQ(seen.dwNeedReply, 0u);

    c.conn.Disconnect();
    EXPECT_FALSE(c.conn.IsConnected());
    DWORD dwResult = 0;
    EXPECT_FALSE(c.conn.Request(error, 201180, 0, nullptr, &dwResult, nullptr, TRUE));
    EXPECT_EQ(dwResult, 1031u);
    EXPECT_TRUE(c.app.nCursorDepth == 0);
}

// Gives the server a short wait instead of the code's seconds, and keeps the
// time-out each request asked for.
class CShortWaitConnection : public CServerConnection {
public:
    CShortWaitConnection() : CServerConnection(nullptr, 0, 0, 0) {}
    std::vector<DWORD> asked;
    BOOL SendRequest(const YskConnInfo& info, const YskMessage& msg, YskMessage* pReply, BOOL* pbTimedOut,
                     DWORD dwTimeoutMs, DWORD dwCipher, DWORD dwZlib, DWORD dwCrc, const char* pszHost,
                     WORD wPort) override {
        asked.push_back(dwTimeoutMs);
        // A zero stays zero, so a send that asked for no time isn't given a wait. Any other value
        // becomes 150 ms, which also binds the second request of the test below: its answer has to
        // arrive within that time.
        return CServerConnection::SendRequest(info, msg, pReply, pbTimedOut, dwTimeoutMs > 0 ? 150 : 0,
                                              dwCipher, dwZlib, dwCrc, pszHost, wPort);
    }
};

// A server that never answers: the request ends with its time-out, the
// reply that comes late answers nothing, and the next request gets its own.
TEST(ServerConnectionLink, ServerThatNeverAnswersTimesOut) {
    mjtest::CSocketLogCapture log;
    WriteLinkSettings(log);
    CRawPeer peer;
    CFakeLinkApp app;
    CShortWaitConnection conn;
    conn.SetApp(&app);
    YskEnsureQueue();
    conn.SetNotifyThread(YskGetCurrentThreadId());
    ASSERT_TRUE(conn.SelectDefaultKey());
    ASSERT_TRUE(conn.ConnectServer("", "127.0.0.1", peer.Port(), nullptr));
    ASSERT_TRUE(Greeted(peer));

    CString error;
    EXPECT_FALSE(conn.Request201130(error));
    EXPECT_STREQ(error, "请求处理超时。");
    PeerMessage first;
    ASSERT_TRUE(peer.ReadMessage(&first));  // it was sent all the same
    EXPECT_EQ(first.dwCode, 201130u);
    // The late reply bears the first number and goes out before the second request is answered. On
    // one TCP stream the client therefore meets it first and must pass over it to reach its own
    // reply.
    ASSERT_TRUE(peer.SendMessage(YSK_PIECE_REPLY, first.dwSeq, 210030, Words({1}), YSK_STEP_CIPHER));

    DWORD adwWelfare[31] = {};
    PeerMessage second;
    EXPECT_TRUE(Answered(
        peer, [&] { return conn.Request214010(error, 7, adwWelfare); }, 10, Words({0, 7}), &second));
    // A request that timed out has used up its number, which is what sets the late reply apart
    // from the new one.
    EXPECT_EQ(second.dwSeq, first.dwSeq + 1);
    EXPECT_EQ(adwWelfare[1], 7u);
    EXPECT_EQ(app.dwRoomOptions, 0u);  // the late reply reached nobody
    EXPECT_EQ(conn.asked, (std::vector<DWORD>{5000, 30000}));
    EXPECT_EQ(conn.GetRequestCount(), 1u);  // only the answered one is timed
    conn.Disconnect();
    // None of the time-out, the late reply and the local Disconnect leaves a notice in the queue.
    EXPECT_TRUE(DrainNotices().empty());
}

TEST(ServerConnectionLink, MissingSettingsOrKeyRow) {
    {
        SCOPED_TRACE("no netlink.ini: no connection is made");
        // The capture's folder is left without a netlink.ini, so neither a greeting nor a key can
        // be loaded. The objects are destroyed in reverse order: the connection closes while peer
        // and log still exist.
        mjtest::CSocketLogCapture log;
        CRawPeer peer;
        Client c;
        EXPECT_FALSE(c.conn.SelectDefaultKey());
        EXPECT_FALSE(c.conn.ConnectServer("", "127.0.0.1", peer.Port(), nullptr));
        EXPECT_FALSE(c.conn.IsConnected());
        // The listening peer shows that no connection was even tried; the short wait bounds the
        // time spent on an event that must not come.
        EXPECT_FALSE(peer.Accept(200));
    }
    {
        SCOPED_TRACE("no row 2: nothing can be enciphered, nothing is sent");
        mjtest::CSocketLogCapture log;
        WriteLinkSettings(log, false);
        CRawPeer peer;
        Client c;
        EXPECT_FALSE(c.conn.SelectDefaultKey());
        ASSERT_TRUE(c.conn.ConnectServer("", "127.0.0.1", peer.Port(), nullptr));
        ASSERT_TRUE(Greeted(peer));
        CString error;
        EXPECT_FALSE(c.conn.SendStart(error));
        EXPECT_STREQ(error, "请求发送失败。");
        const std::string text = log.Text();
        EXPECT_NE(text.find("key row 2 is not configured"), std::string::npos);
        EXPECT_EQ(text.find(kOtherKeyHex), std::string::npos);
    }
}

// ---------------------------------------------------------------- through proxies

struct ProxyCase {
    const char* name;
    bool bHttp;
    bool bLogin;
    DWORD dwSock;
};

// One whole run through a proxy: settings, connect, greeting and a version check. When bExpectOk
// is false the run ends at the connect, and the failure must be put down to the proxy. Only dwSock
// of pc is used here.
void ConnectThroughProxy(const ProxyCase& pc, WORD wProxyPort, const char* pszUser, const char* pszPassword,
                         bool bExpectOk) {
    mjtest::CSocketLogCapture log;
    WriteLinkSettings(log);
    CRawPeer peer;
    Client c;
    c.conn.LoadProxySettings(WriteHallIni(log, "[PROXY]\r\nNeed=1\r\nPort=" + std::to_string(wProxyPort) +
                                                   "\r\nSock=" + std::to_string(pc.dwSock) +
                                                   "\r\nHost=127.0.0.1\r\nUser=" + pszUser +
                                                   "\r\npwd=" + pszPassword + "\r\n")
                                 .c_str());
    EXPECT_STREQ(c.conn.GetProxyHost(), "127.0.0.1");
    ASSERT_TRUE(c.conn.SelectDefaultKey());
    BOOL bProxyFailed = FALSE;
    BOOL bOk = c.conn.ConnectServer("", "127.0.0.1", peer.Port(), &bProxyFailed);
    ASSERT_EQ(bOk != FALSE, bExpectOk);
    // The flag is the reverse of the result. It starts as FALSE, so a failed run proves that
    // ConnectServer set it.
    EXPECT_EQ(bProxyFailed != FALSE, !bExpectOk);
    if (bOk) {
        ASSERT_TRUE(Greeted(peer));
        CString error;
        EXPECT_TRUE(Answered(
            peer, [&] { return c.conn.CheckVersion(error, nullptr, nullptr); }, 10, Words({2, 1}), nullptr));
        c.conn.Disconnect();
    }
    // The proxy settings never reach the log.
    const std::string text = log.Text();
    // Searching for an empty string matches at position 0, so the check would fail for runs
    // without a user.
    if (pszUser[0] != '\0') {
        EXPECT_EQ(text.find(pszUser), std::string::npos);
    }
    if (pszPassword[0] != '\0') {
        EXPECT_EQ(text.find(pszPassword), std::string::npos);
    }
}

TEST(ServerConnectionProxy, EachProxyKind) {
    const ProxyCase cases[] = {
        {"SOCKS4", false, false, PROXY_SOCKS4}, {"SOCKS4A", false, false, PROXY_SOCKS4A},
        {"SOCKS5", false, false, PROXY_SOCKS5}, {"SOCKS5 with a login", false, true, PROXY_SOCKS5},
        {"HTTP", true, false, PROXY_HTTP},      {"HTTP with a login", true, true, PROXY_HTTP},
    };
    int nRun = 0;
    for (const ProxyCase& pc : cases) {
        SCOPED_TRACE(pc.name);
        CProxyDaemon d;
        std::string skip;
        ::testing::AssertionResult started =
            pc.bHttp ? StartTinyproxy(d, pc.bLogin, &skip) : StartDante(d, pc.bLogin, &skip);
        if (!skip.empty()) {
            std::printf("skipped %s: %s\n", pc.name, skip.c_str());
            continue;
        }
        ASSERT_TRUE(started);
        ConnectThroughProxy(pc, d.Port(), pc.bLogin ? kUser : "", pc.bLogin ? kPassword : "", true);
        // The same daemon has to refuse a wrong password, which proves that the login is really
        // asked for.
        if (pc.bLogin) ConnectThroughProxy(pc, d.Port(), kUser, "wrong-pass", false);
        ++nRun;
    }
    // Skipped as a whole only if no row ran; with one daemon installed, its rows count and the
    // others are just printed.
    if (nRun == 0) GTEST_SKIP() << "neither dante nor tinyproxy is installed";
}

TEST(ServerConnectionProxy, ProxyThatIsNotThereOrNotMeant) {
    // In all three runs the peer itself listens and could be reached directly, so the failure also
    // shows that no direct link is made as a fallback. Nothing is expected to listen on the free
    // port, so this run fails at the proxy's address.
    const ProxyCase socks5 = {"SOCKS5", false, false, PROXY_SOCKS5};
    ConnectThroughProxy(socks5, MJ_FreeLoopbackPort(), "", "", false);
    const ProxyCase unknown = {"kind 9", false, false, 9};
    ConnectThroughProxy(unknown, MJ_FreeLoopbackPort(), "", "", false);
    // A proxy is asked for but of no kind: the proxy failure, not a direct link.
    const ProxyCase none = {"kind 0", false, false, PROXY_NONE};
    ConnectThroughProxy(none, MJ_FreeLoopbackPort(), "", "", false);
}

}  // namespace
