/*
 * Checks the proxy client in layers: the Base64 codec, the handshake as a plain exchange of bytes,
 * and blocking connects through live proxies. The handshake tests open no connection: Setup and
 * Begin produce the first message, then Feed takes each proxy reply and gives back a result and,
 * where one is due, the next message. The live tests start a daemon, skip when the machine cannot
 * run it, and pass one request and reply through the tunnel. Cases that a real proxy does not
 * produce on demand are played by sockets inside the test.
 */
#include "net/ProxySocket.h"

#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "net/Base64.h"
#include "net/PacketCodec.h"
#include "net/YskSocket.h"
#include "net/tests/NetTestSupport.h"
#include "net/tests/ProxyPeers.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/LinkPeer.h"
#include "testsupport/LogCapture.h"

namespace {

using namespace nettest;

// The length is passed explicitly, so zero bytes inside a handshake message survive into the
// string and take part in the comparison.
std::string Text(const CByteBuffer& b) {
    return std::string(reinterpret_cast<const char*>(b.GetData()), b.GetLength());
}

std::vector<BYTE> Vec(const CByteBuffer& b) {
    return std::vector<BYTE>(b.GetData(), b.GetData() + b.GetLength());
}

TEST(Base64, EncodeAndDecode) {
    struct Case {
        const char* plain;
        const char* encoded;
    } cases[] = {
        {"", ""}, {"a", "YQ=="}, {"ab", "YWI="}, {"abc", "YWJj"}, {"user:pass", "dXNlcjpwYXNz"},
    };
    CBase64Codec codec;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plain);
        CByteBuffer out;
        ASSERT_TRUE(codec.EncodeToBytes(reinterpret_cast<const BYTE*>(c.plain),
                                        static_cast<DWORD>(std::strlen(c.plain)), out));
        EXPECT_EQ(Text(out), c.encoded);
        // out still holds the encoded text here, so the next check also shows that decoding
        // replaces the buffer: for "a" it goes from "YQ==" to "a".
        ASSERT_TRUE(codec.DecodeText(c.encoded, out));
        EXPECT_EQ(Text(out), c.plain);
    }
}

// An unpadded tail is accepted if it holds at least one whole byte: "YWJ" carries 18 bits and
// gives the two bytes "ab", while "Y" carries only 6 and is refused. Text after a pad is ignored,
// but a foreign character before one fails the whole input, even when a full group such as "YWJj"
// came first.
TEST(Base64, DecoderSkipsBlanksStopsAtPadAndRefusesOthers) {
    struct Case {
        const char* text;
        bool ok;
        const char* plain;
    } cases[] = {
        {"YW\r\nJj", true, "abc"},  {" Y W J j\t", true, "abc"},
        {"YQ==ignored", true, "a"}, {"YWJ", true, "ab"},
        {"YWJj*", false, ""},       {"Y", false, ""},
        {"YW-j", false, ""},        {"", true, ""},
    };
    CBase64Codec codec;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CByteBuffer out;
        // The old content has to be gone in each case, also after a refusal and for empty text, so
        // a caller cannot take stale bytes for a result.
        out.Append("junk", 4);
        EXPECT_EQ(codec.DecodeText(c.text, out) != FALSE, c.ok);
        EXPECT_EQ(Text(out), c.plain);
    }
}

TEST(Base64, TextBreaksLinesAfter72Characters) {
    CBase64Codec codec;
    // 109 bytes make 37 groups of three, the last one padded, and 37 * 4 = 148 characters.
    std::vector<BYTE> bytes = BodyOf(109, 1);  // 148 characters
    CString text;
    ASSERT_TRUE(codec.EncodeToText(bytes.data(), static_cast<DWORD>(bytes.size()), text));
    // 148 characters split into lines of 72, 72 and 4, so there are two breaks of two characters
    // and none after the last line.
    ASSERT_EQ(text.GetLength(), 148 + 4);
    EXPECT_EQ(text.Mid(72, 2), CString("\r\n"));
    // The second break follows 72 characters, the first break and 72 more: 72 + 2 + 72 = 146.
    EXPECT_EQ(text.Mid(146, 2), CString("\r\n"));
    CByteBuffer back;
    ASSERT_TRUE(codec.DecodeText(text, back));
    EXPECT_EQ(Vec(back), bytes);
}

// ---------------------------------------------------------------- handshake bytes

DWORD Addr(const char* dotted) {
    DWORD dw = 0;
    MJ_ResolveAddress(dotted, &dw);
    return dw;
}

// One row gives the target either as a host name or, with an empty host, as an address in dwAddr.
// expected is a std::string built from s literals, because the SOCKS messages contain zero bytes
// at which a plain C string would end.
struct FirstCase {
    const char* name;
    DWORD dwType;
    BOOL bLogin;
    const char* host;
    DWORD dwAddr;
    std::string expected;
};

TEST(ProxyHandshake, FirstMessages) {
    using namespace std::string_literals;
    // Port 21654 is 0x5496, sent high byte first as 54 96. SOCKS4 puts the target into its first
    // message, while SOCKS5 only lists login methods there: 05 01 00 offers one method, no login,
    // and 05 02 00 02 offers two, no login and user name with password. The target follows once
    // the proxy has chosen.
    const FirstCase cases[] = {
        {"socks4 address", PROXY_SOCKS4, FALSE, "", Addr("10.1.2.3"),
         "\x04\x01\x54\x96\x0a\x01\x02\x03\x00"s},
        {"socks4a name: 0.0.0.1 and the name after the empty user id", PROXY_SOCKS4A, FALSE, "game.example",
         0, "\x04\x01\x54\x96\x00\x00\x00\x01\x00game.example\x00"s},
        {"socks5 without login", PROXY_SOCKS5, FALSE, "", Addr("10.1.2.3"), "\x05\x01\x00"s},
        {"socks5 with login", PROXY_SOCKS5, TRUE, "", Addr("10.1.2.3"), "\x05\x02\x00\x02"s},
        {"http without login", PROXY_HTTP, FALSE, "game.example", 0,
         "CONNECT game.example:21654 HTTP/1.1\r\nHost: game.example:21654\r\n\r\n"s},
        {"http with login: only the proxy's header", PROXY_HTTP, TRUE, "", Addr("10.1.2.3"),
         "CONNECT 10.1.2.3:21654 HTTP/1.1\r\nHost: 10.1.2.3:21654\r\n"
         "Proxy-Authorization: Basic dXNlcjpwYXNz\r\n\r\n"s},
    };
    for (const FirstCase& c : cases) {
        SCOPED_TRACE(c.name);
        CProxyHandshake h;
        h.Setup(c.dwType, c.bLogin, "user", "pass", c.host, c.dwAddr, 21654, PROXY_REQUEST_CONNECT);
        CByteBuffer out;
        ASSERT_TRUE(h.Begin(out));
        EXPECT_EQ(Text(out), c.expected);
        EXPECT_EQ(h.GetStep(), 1u);
    }
}

// These inputs have to fail in Begin, before there is a byte to send. SOCKS5 stores the lengths of
// user, password and host in one byte each, so 256 does not fit; the host is checked here too,
// although it would travel only in a later message. A line break in an HTTP host would end the
// request line and add header lines of the host's choosing.
TEST(ProxyHandshake, RefusedBeforeAnythingIsSent) {
    struct Case {
        const char* name;
        DWORD dwType;
        std::string user;
        std::string host;
        DWORD dwError;
    } cases[] = {
        {"socks4 cannot pass a name", PROXY_SOCKS4, "u", "game.example", PROXY_ERR_RESOLVE},
        {"user of 256 bytes", PROXY_SOCKS5, std::string(256, 'u'), "game.example", PROXY_ERR_TOO_LONG},
        {"host of 256 bytes", PROXY_SOCKS5, "u", std::string(256, 'h'), PROXY_ERR_TOO_LONG},
        {"a header in the host", PROXY_HTTP, "u", "evil\r\nX-Injected: 1", PROXY_ERR_PROTOCOL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CProxyHandshake h;
        h.Setup(c.dwType, TRUE, c.user.c_str(), "p", c.host.c_str(), 0, 80, PROXY_REQUEST_CONNECT);
        CByteBuffer out;
        EXPECT_FALSE(h.Begin(out));
        EXPECT_EQ(h.GetError(), c.dwError);
        // A caller that sends whatever is in out must find nothing there after a refusal.
        EXPECT_EQ(out.GetLength(), 0u);
    }
    // The longest lengths that fit in one byte must pass, which pins the limit between 255 and
    // 256.
    CProxyHandshake h;  // exactly 255 is allowed
    h.Setup(PROXY_SOCKS5, TRUE, std::string(255, 'u').c_str(), std::string(255, 'p').c_str(), "",
            Addr("1.2.3.4"), 80, PROXY_REQUEST_CONNECT);
    CByteBuffer out;
    EXPECT_TRUE(h.Begin(out));
}

// The proxy's replies, fed in one piece: the end state and error.
TEST(ProxyHandshake, Replies) {
    using namespace std::string_literals;
    // Each string in replies goes to Feed as one call. Some rows are short on purpose: the refusal
    // 05 05 00 01 00 has only 5 of its 10 bytes, and the 407 has no end of header, yet both must
    // fail without waiting for more. The IPv6 reply needs 4 + 16 + 2 = 22 bytes, so the row with
    // 16 asks for more instead. The name reply is joined from two literals, since "\x03abc" would
    // be read as a single hex escape.
    struct Case {
        const char* name;
        DWORD dwType;
        BOOL bLogin;
        std::vector<std::string> replies;  // fed one after another
        // Result of the final Feed only; results of earlier replies are not checked.
        int last;
        DWORD dwError;
        std::string lastSent;  // what the last step asked to send
    } cases[] = {
        {"socks4 granted", PROXY_SOCKS4, FALSE, {"\x00\x5a\x00\x00\x00\x00\x00\x00"s}, PROXY_DONE, 0, ""},
        {"socks4 refused",
         PROXY_SOCKS4,
         FALSE,
         {"\x00\x5b\x00\x00\x00\x00\x00\x00"s},
         PROXY_FAILED,
         PROXY_ERR_PROTOCOL,
         ""},
        {"socks5 no method acceptable",
         PROXY_SOCKS5,
         TRUE,
         {"\x05\xff"s},
         PROXY_FAILED,
         PROXY_ERR_METHOD,
         ""},
        {"socks5 wrong version", PROXY_SOCKS5, FALSE, {"\x04\x00"s}, PROXY_FAILED, PROXY_ERR_METHOD, ""},
        {"socks5 method not offered",
         PROXY_SOCKS5,
         FALSE,
         {"\x05\x01"s},
         PROXY_FAILED,
         PROXY_ERR_BAD_METHOD,
         ""},
        {"socks5 asks a login none is set",
         PROXY_SOCKS5,
         FALSE,
         {"\x05\x02"s},
         PROXY_FAILED,
         PROXY_ERR_NO_LOGIN,
         ""},
        {"socks5 login sent", PROXY_SOCKS5, TRUE, {"\x05\x02"s}, PROXY_SEND, 0, "\x01\x04user\x04pass"s},
        {"socks5 login refused",
         PROXY_SOCKS5,
         TRUE,
         {"\x05\x02"s, "\x01\x01"s},
         PROXY_FAILED,
         PROXY_ERR_LOGIN,
         ""},
        {"socks5 request after the login",
         PROXY_SOCKS5,
         TRUE,
         {"\x05\x02"s, "\x01\x00"s},
         PROXY_SEND,
         0,
         "\x05\x01\x00\x01\x0a\x01\x02\x03\x00\x50"s},
        {"socks5 connect, IPv4 reply",
         PROXY_SOCKS5,
         FALSE,
         {"\x05\x00"s, "\x05\x00\x00\x01\x01\x02\x03\x04\x00\x50"s},
         PROXY_DONE,
         0,
         ""},
        {"socks5 connect, name reply",
         PROXY_SOCKS5,
         FALSE,
         {"\x05\x00"s, "\x05\x00\x00\x03\x03"s + "abc\x00\x50"s},
         PROXY_DONE,
         0,
         ""},
        {"socks5 connect, IPv6 reply of 22 bytes",
         PROXY_SOCKS5,
         FALSE,
         {"\x05\x00"s, "\x05\x00\x00\x04"s + std::string(16, '\x01') + "\x00\x50"s},
         PROXY_DONE,
         0,
         ""},
        {"socks5 IPv6 reply cut short",
         PROXY_SOCKS5,
         FALSE,
         {"\x05\x00"s, "\x05\x00\x00\x04"s + std::string(12, '\x01')},
         PROXY_MORE,
         0,
         ""},
        {"socks5 unknown address type",
         PROXY_SOCKS5,
         FALSE,
         {"\x05\x00"s, "\x05\x00\x00\x07\x00"s},
         PROXY_FAILED,
         PROXY_ERR_PROTOCOL,
         ""},
        {"socks5 refused",
         PROXY_SOCKS5,
         FALSE,
         {"\x05\x00"s, "\x05\x05\x00\x01\x00"s},
         PROXY_FAILED,
         PROXY_ERR_PROTOCOL,
         ""},
        {"http 200 then an empty line",
         PROXY_HTTP,
         FALSE,
         {"HTTP/1.0 200 Connection established\r\nProxy-agent: x\r\n\r\n"s},
         PROXY_DONE,
         0,
         ""},
        {"http 407",
         PROXY_HTTP,
         TRUE,
         {"HTTP/1.0 407 Proxy Authentication Required\r\n"s},
         PROXY_FAILED,
         PROXY_ERR_PROTOCOL,
         ""},
        {"http status line without a blank",
         PROXY_HTTP,
         FALSE,
         {"HTTP/1.0\r\n"s},
         PROXY_FAILED,
         PROXY_ERR_PROTOCOL,
         ""},
        {"not http", PROXY_HTTP, FALSE, {"SSH-2.0"s}, PROXY_FAILED, PROXY_ERR_PROTOCOL, ""},
        {"http header without end",
         PROXY_HTTP,
         FALSE,
         {"HTTP/1.1 200 OK\r\n"s + std::string(PROXY_MAX_HTTP_REPLY, 'x')},
         PROXY_FAILED,
         PROXY_ERR_PROTOCOL,
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CProxyHandshake h;
        // This address and port 80 show up in the expected SOCKS5 request as 0a 01 02 03 and 00
        // 50.
        h.Setup(c.dwType, c.bLogin, "user", "pass", "", Addr("10.1.2.3"), 80, PROXY_REQUEST_CONNECT);
        CByteBuffer out;
        ASSERT_TRUE(h.Begin(out));
        int r = PROXY_MORE;
        for (const std::string& reply : c.replies) {
            r = h.Feed(reinterpret_cast<const BYTE*>(reply.data()), static_cast<DWORD>(reply.size()), out);
        }
        EXPECT_EQ(r, c.last);
        EXPECT_EQ(h.GetError(), c.dwError);
        // An empty lastSent means the row makes no claim about out. Where it is set, the match is
        // exact, so the first message from Begin must no longer be in the buffer.
        if (!c.lastSent.empty()) {
            EXPECT_EQ(Text(out), c.lastSent);
        }
    }
}

// A reply that arrives a byte at a time gives the same outcome.
TEST(ProxyHandshake, RepliesByteByByte) {
    using namespace std::string_literals;
    CProxyHandshake h;
    h.Setup(PROXY_SOCKS5, FALSE, "", "", "", Addr("10.1.2.3"), 80, PROXY_REQUEST_CONNECT);
    CByteBuffer out;
    ASSERT_TRUE(h.Begin(out));
    // Two bytes choose the method and 4 + 1 + 5 + 2 = 12 make up the connect reply with a
    // five-letter name, 14 in all. The literal needs no split after \x05, as h is not a hex digit.
    std::string all = "\x05\x00"s + "\x05\x00\x00\x03\x05hello\x00\x50"s;
    int r = PROXY_MORE;
    for (size_t i = 0; i < all.size(); ++i) {
        // Wanted may not ask for more than the proxy will still send. A reader that trusted a
        // larger number would wait for bytes that never come, or take the first bytes of the
        // tunnelled data as part of the reply.
        ASSERT_LE(h.Wanted(), all.size() - i);
        r = h.Feed(reinterpret_cast<const BYTE*>(&all[i]), 1, out);
        // Success may be reported only on the last byte. PROXY_SEND is allowed on the way, because
        // the finished method reply makes the connect request due.
        if (i + 1 < all.size()) {
            ASSERT_TRUE(r == PROXY_MORE || r == PROXY_SEND) << i;
        }
    }
    EXPECT_EQ(r, PROXY_DONE);
}

// ---------------------------------------------------------------- real proxies

// Connects through the proxy to a raw peer, hands the tunnel to a connection
// and makes one request and reply through it.
void RoundTripThroughProxy(DWORD dwType, WORD wProxyPort, const char* user, const char* password,
                           bool bExpectOk, DWORD dwExpectError) {
    mjtest::CSocketLogCapture log;
    CRawPeer peer;
    CSyncProxySocket proxy;
    BOOL ok = proxy.ConnectBlocking("127.0.0.1", peer.Port(), dwType, "127.0.0.1", wProxyPort, user, password,
                                    10, FALSE);
    // A fatal assertion returns from this helper alone, so a test that calls it several times
    // still goes on to its next call.
    ASSERT_EQ(ok != FALSE, bExpectOk) << "error " << proxy.GetError();
    if (!bExpectOk) {
        EXPECT_EQ(proxy.GetError(), dwExpectError);
        // A failed connect must not leave a socket behind for the caller to use or close.
        EXPECT_EQ(proxy.GetSocket(), INVALID_SOCKET);
        return;
    }
    CYskSocket link(kTestKey, 128, YSK_STEP_CIPHER, 0, 1, YSK_MAX_PIECE);
    YskEnsureQueue();
    ASSERT_TRUE(link.Attach(proxy.Detach(), nullptr, GetCurrentThreadId(), 0, kTestGreeting,
                            sizeof(kTestGreeting), 10000, nullptr, 0, 5));
    // The peer can accept this late because the listen backlog has already completed the
    // connection the proxy made. That lets one thread first connect and then act as the peer.
    ASSERT_TRUE(peer.Accept());
    std::string greeting;
    ASSERT_TRUE(peer.ReadGreeting(&greeting));
    // An exact match shows that the handshake neither swallowed bytes of the tunnel nor left any
    // of its own in it.
    EXPECT_EQ(greeting, std::string(kTestGreeting, sizeof(kTestGreeting)));
    // SendRequest waits for the reply that this thread has yet to send as the peer, so it runs in
    // a task of its own. The task returns 0 on failure, which cannot be mistaken for the expected
    // code 10. pending is declared after link: if an assertion below returns early, its destructor
    // waits for the task while link still exists.
    auto pending = std::async(std::launch::async, [&link] {
        YskConnInfo info = {};
        info.dwNeedReply = 1;
        YskMessage msg = {};
        msg.header.dwCode = 201001;
        YskMessage reply = {};
        BOOL bTimedOut = FALSE;
        BOOL bOk = link.SendRequest(info, msg, &reply, &bTimedOut, 10000, 0, 0, 1, nullptr, 0);
        DWORD dwCode = reply.header.dwCode;
        FreeMessageBody(&reply);
        return bOk ? dwCode : 0u;
    });
    PeerMessage m;
    ASSERT_TRUE(peer.ReadMessage(&m));
    EXPECT_EQ(m.dwCode, 201001u);
    // The reply repeats the sequence number of the request it answers, and its code 10 is what the
    // waiting task must return.
    ASSERT_TRUE(peer.SendMessage(YSK_PIECE_REPLY, m.dwSeq, 10, {2, 1}, YSK_STEP_CIPHER));
    EXPECT_EQ(pending.get(), 10u);
    link.Close();
    DrainNotices();
}

TEST(ProxyPeers, DanteWithoutLogin) {
    CProxyDaemon d;
    std::string skip;
    ::testing::AssertionResult started = StartDante(d, false, &skip);
    // This check has to come before the assertion, since a missing program is also reported as a
    // failure in started.
    if (!skip.empty()) GTEST_SKIP() << skip;
    ASSERT_TRUE(started);
    // One daemon serves all three protocol versions, as its config does not name a version.
    for (DWORD dwType : {PROXY_SOCKS4, PROXY_SOCKS4A, PROXY_SOCKS5}) {
        SCOPED_TRACE(dwType);
        RoundTripThroughProxy(dwType, d.Port(), "", "", true, 0);
    }
}

// Only SOCKS5 is tried, because SOCKS4 and SOCKS4A have no password field. Both calls go to the
// same daemon and differ only in the password, so the second failure can be put down to the login.
TEST(ProxyPeers, DanteWithLogin) {
    CProxyDaemon d;
    std::string skip;
    ::testing::AssertionResult started = StartDante(d, true, &skip);
    if (!skip.empty()) GTEST_SKIP() << skip;
    ASSERT_TRUE(started);
    RoundTripThroughProxy(PROXY_SOCKS5, d.Port(), kUser, kPassword, true, 0);
    RoundTripThroughProxy(PROXY_SOCKS5, d.Port(), kUser, "wrong-pass", false, PROXY_ERR_LOGIN);
}

TEST(ProxyPeers, TinyproxyConnect) {
    for (bool bLogin : {false, true}) {
        SCOPED_TRACE(bLogin);
        // The login setting is part of the config file, so each pass needs a fresh daemon; the
        // previous one is stopped at the end of its pass.
        CProxyDaemon d;
        std::string skip;
        ::testing::AssertionResult started = StartTinyproxy(d, bLogin, &skip);
        // The skip returns from the whole test, so the pass with a login is not tried either.
        if (!skip.empty()) GTEST_SKIP() << skip;
        ASSERT_TRUE(started);
        RoundTripThroughProxy(PROXY_HTTP, d.Port(), bLogin ? kUser : "", bLogin ? kPassword : "", true, 0);
        if (bLogin) {
            // 407 for a wrong login: the handshake fails at once.
            RoundTripThroughProxy(PROXY_HTTP, d.Port(), kUser, "wrong-pass", false, PROXY_ERR_PROTOCOL);
        }
    }
}

// Sees the answer to its login only at the close, as when the proxy's close
// is noticed before the data that came with it.
class CCloseFirstProxy : public CSyncProxySocket {
public:
    // Starts unset and resets only by hand, so the proxy thread sees it even when it begins to
    // wait after the login has gone out.
    CEvent loginSent{FALSE, TRUE};  // and nothing more read for now

protected:
    void OnReceive(int nError) override {
        // Step 2 is reached when the method reply has been handled and the login sent. From then
        // on incoming data is left unread until the close is being handled.
        if (GetStep() == 2 && !m_bInClose) return;
        CSyncProxySocket::OnReceive(nError);
        if (GetStep() == 2) loginSent.SetEvent();
    }
    void OnClose(int nError) override {
        // Set before the base class runs, so that a read made during its close handling passes the
        // check in OnReceive and finds the refusal.
        m_bInClose = true;
        CSyncProxySocket::OnClose(nError);
    }

private:
    bool m_bInClose = false;
};

// Reads up to n bytes within 5 s.
bool ReadSome(SOCKET s, BYTE* p, int n) {
    // One receive may bring fewer than n bytes. An orderly close gives 0 and counts as failure,
    // just like the timeout.
    return (MJ_WaitSocket(s, FD_READ, 5000) & FD_READ) && MJ_Recv(s, p, n) > 0;
}

// A SOCKS5 proxy that refuses the login and closes at once: the refusal
// decides the error also when the close is noticed first (the real proxy's
// refusal is read in the usual order in DanteWithLogin).
TEST(ProxyPeers, ALoginRefusedWithTheCloseIsALoginError) {
    mjtest::CSocketLogCapture log;
    SOCKET listener = MJ_ListenTcp(LoopbackAddr(), 0, 4);
    WORD wPort = 0;
    // The listener was opened on port 0, so the system chose the port and it has to be asked for
    // before the client can connect.
    MJ_GetSockName(listener, nullptr, &wPort);
    CCloseFirstProxy socket;
    // ConnectBlocking occupies the test's thread, so the proxy side runs in this one. Its waits
    // end after 5 s each, which keeps the join below from hanging when the client never gets that
    // far.
    std::thread proxy([listener, &socket] {
        if (!(MJ_WaitSocket(listener, FD_READ, 5000) & FD_READ)) return;
        SOCKET s = MJ_Accept(listener, nullptr, nullptr);
        BYTE buf[600];
        const BYTE method[2] = {5, 2}, refused[2] = {1, 1};
        // The client's first message is the 4 bytes 05 02 00 02. The login that follows is 1 + 1 +
        // 6 + 1 + 1 = 10 bytes for "mjtest" and "x", and 600 would hold even the longest one of
        // 513. Waiting for loginSent holds the refusal back until the client has stopped reading,
        // so the answer and the close are both pending together.
        if (ReadSome(s, buf, 4) && MJ_Send(s, method, 2) == 2 && ReadSome(s, buf, sizeof(buf)) &&
            socket.loginSent.Wait(5000))
            MJ_Send(s, refused, 2);
        MJ_CloseSocket(s);
    });
    // Port 9 is never contacted: the target would be named only after an accepted login.
    EXPECT_FALSE(
        socket.ConnectBlocking("127.0.0.1", 9, PROXY_SOCKS5, "127.0.0.1", wPort, kUser, "x", 5, FALSE));
    EXPECT_EQ(socket.GetError(), PROXY_ERR_LOGIN);
    // The thread uses socket by reference and the listener's handle, so it must have ended before
    // either goes away.
    proxy.join();
    MJ_CloseSocket(listener);
}

// A player who asked for a proxy of no kind gets no connection at all,
// least of all a direct one to the server.
TEST(ProxyPeers, ProxyOfNoKindIsRefusedWithoutAConnection) {
    mjtest::CSocketLogCapture log;
    CRawPeer peer;
    CSyncProxySocket proxy;
    // The same peer is given as target and as proxy, so a connection to either would show up in
    // the Accept below.
    EXPECT_FALSE(proxy.ConnectBlocking("127.0.0.1", peer.Port(), PROXY_NONE, "127.0.0.1", peer.Port(), "", "",
                                       10, FALSE));
    EXPECT_EQ(proxy.GetSocket(), INVALID_SOCKET);
    // A connect that had been made would be waiting in the backlog already.
    EXPECT_FALSE(peer.Accept(100));
}

TEST(ProxyPeers, ProxyThatIsNotThereFails) {
    // Nothing listens on the chosen port, so the connect itself fails. That must be told apart
    // from a proxy that answers and refuses, hence PROXY_ERR_CONNECT.
    RoundTripThroughProxy(PROXY_SOCKS5, MJ_FreeLoopbackPort(), "", "", false, PROXY_ERR_CONNECT);
}

}  // namespace
