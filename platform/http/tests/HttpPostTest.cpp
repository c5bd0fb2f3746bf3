/*
 * Posts to capture servers on the loopback address and checks both ends of the exchange: what the
 * server received and what the caller got back. A test starts a server with a prepared answer or a
 * misbehaving mode, builds the address from its port, calls MJ_HttpPost and then reads the
 * recorded requests. Header lines are compared as a complete set, so a line libcurl adds by itself
 * fails the test just as a lost one does. Bad input is posted with a live server at hand, whose
 * empty record shows that nothing was sent.
 */
#include "platform/http/HttpPost.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testsupport/HttpCaptureServer.h"

using mjtest::CHttpCaptureServer;

namespace {

std::string UrlOf(const CHttpCaptureServer& server, const char* pszPath = "/img/upload?gameid=0&type=1") {
    return "http://127.0.0.1:" + std::to_string(server.Port()) + pszPath;
}

// The header lines of a request, the request line first, without the blank line.
std::vector<std::string> HeadLines(const std::string& request) {
    std::vector<std::string> lines;
    const std::string head = CHttpCaptureServer::Head(request);
    size_t at = 0;
    // Stops at the blank line, where the next break is found at the start position itself. For
    // "POST /x HTTP/1.1", "Host: h" and the blank line, the breaks are at 16, 25 and 27; the third
    // search also starts at 27, so two lines are kept.
    for (size_t end; (end = head.find("\r\n", at)) != std::string::npos && end != at; at = end + 2)
        lines.push_back(head.substr(at, end - at));
    return lines;
}

}  // namespace

TEST(HttpPostNet, SendsTheCallersHeadersAndPiecesAndNothingElse) {
    std::string big;
    // As 37 is odd, any 256 bytes in a row hold every byte value once, zero, CR and LF among them.
    // A body handled as text would be cut or changed.
    for (int i = 0; i < 70000; ++i) big.push_back(static_cast<char>((i * 37 + 11) & 0xFF));
    const std::string head = "--b\r\nname=\"f\"\r\n\r\n";
    const std::string tail = "\r\n--b--";
    // The pieces only point into head, big and tail, which must live until the last post. The
    // empty piece with a null pointer must add nothing and must not end the body early.
    const std::vector<MJ_HTTP_POST_PIECE> pieces = {
        {head.data(), head.size()}, {nullptr, 0}, {big.data(), big.size()}, {tail.data(), tail.size()}};
    const std::vector<std::string> headers = {
        "Accept: image/gif, */*", "Content-Type: multipart/form-data; boundary=b", "Cache-Control: no-cache"};

    for (const char* pszAgent : {"", "test-agent/1"}) {
        CHttpCaptureServer server(CHttpCaptureServer::Answer(200, "ok"));
        MJ_HTTP_POST_OPTIONS opt;
        opt.strAgent = pszAgent;
        const auto r = MJ_HttpPost(UrlOf(server).c_str(), headers, pieces, opt);
        ASSERT_EQ(r.eResult, EHttpResult::Ok) << r.strError;
        EXPECT_EQ(r.nStatus, 200);
        EXPECT_EQ(r.strReply, "ok");
        const std::string body = head + big + tail;
        // The count covers all pieces: 17 + 0 + 70000 + 7 = 70024.
        EXPECT_EQ(r.nSent, body.size());

        const auto requests = server.Requests();
        // An ASSERT, because requests[0] is read next.
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(CHttpCaptureServer::Body(requests[0]), body);
        std::vector<std::string> want = {"POST /img/upload?gameid=0&type=1 HTTP/1.1",
                                         "Host: 127.0.0.1:" + std::to_string(server.Port())};
        if (*pszAgent != '\0') want.push_back(std::string("User-Agent: ") + pszAgent);
        want.insert(want.end(), headers.begin(), headers.end());
        want.push_back("Content-Length: " + std::to_string(body.size()));
        std::vector<std::string> got = HeadLines(requests[0]);
        // The request line must stay first, so sorting starts after it; the order of the header
        // lines is not checked.
        std::sort(want.begin() + 1, want.end());
        std::sort(got.begin() + 1, got.end());
        EXPECT_EQ(got, want) << pszAgent;
    }
}

// For a POST, libcurl by default sends an Accept line and a form Content-Type; neither may appear
// when the caller gave none.
TEST(HttpPostNet, WithoutTheirOwnLinesLibcurlAddsNoAcceptOrContentType) {
    CHttpCaptureServer server(CHttpCaptureServer::Answer(200, ""));
    const std::string data = "abc";
    const auto r = MJ_HttpPost(UrlOf(server, "/x").c_str(), {}, {{data.data(), data.size()}});
    ASSERT_EQ(r.eResult, EHttpResult::Ok) << r.strError;
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    std::vector<std::string> got = HeadLines(requests[0]);
    std::sort(got.begin() + 1, got.end());
    // Written in sorted order already, since only got is sorted; a line added here must keep that
    // order.
    const std::vector<std::string> want = {"POST /x HTTP/1.1", "Content-Length: 3",
                                           "Host: 127.0.0.1:" + std::to_string(server.Port())};
    EXPECT_EQ(got, want);
}

TEST(HttpPostNet, RefusesBadAddressesAndHeaderLinesBeforeConnecting) {
    CHttpCaptureServer server(CHttpCaptureServer::Answer(200, ""));
    const std::string url = UrlOf(server);
    // The first three rows have a bad address, the other six a good one with a header line that
    // must be refused: a break inside or at the end, an empty line, no colon, a leading space, an
    // empty name.
    struct Case {
        std::string url;
        std::vector<std::string> headers;
    } cases[] = {
        {"file:///etc/passwd", {}},  {"ftp://127.0.0.1/x", {}}, {"", {}},
        {url, {"X-A: 1\r\nX-B: 2"}}, {url, {"X-A: 1\n"}},       {url, {""}},
        {url, {"NoColon"}},          {url, {" X-A: 1"}},        {url, {":value"}},
    };
    for (const Case& c : cases) {
        const auto r = MJ_HttpPost(c.url.c_str(), c.headers, {});
        EXPECT_EQ(r.eResult, EHttpResult::BadAddress)
            << c.url << " " << (c.headers.empty() ? "" : c.headers[0]);
    }
    // A std::string cannot hold a null pointer, so this case stands outside the table.
    EXPECT_EQ(MJ_HttpPost(nullptr, {}, {}).eResult, EHttpResult::BadAddress);
    EXPECT_TRUE(server.Requests().empty());
}

TEST(HttpPostNet, RepliesStatusesAndBrokenPeers) {
    using EMode = CHttpCaptureServer::EMode;
    // 1048576 bytes against a cap of 65536. The cap is the default in MJ_HTTP_POST_OPTIONS, so
    // changing it there breaks the expected reply below.
    const std::string huge(1 << 20, 'x');
    // An error status is still Ok as a result: a reply arrived, and the caller must look at
    // nStatus.
    struct Case {
        const char* what;
        std::string answer;
        EMode eMode;
        EHttpResult want;
        long status;
        std::string reply;
    } cases[] = {
        {"404 with a body", CHttpCaptureServer::Answer(404, "gone"), EMode::Answer, EHttpResult::Ok, 404,
         "gone"},
        {"500", CHttpCaptureServer::Answer(500, ""), EMode::Answer, EHttpResult::Ok, 500, ""},
        {"1 MiB cut at the cap", CHttpCaptureServer::Answer(200, huge), EMode::Answer, EHttpResult::Truncated,
         200, huge.substr(0, 64 * 1024)},
        {"closed after the headers", "", EMode::CloseAtOnce, EHttpResult::ConnectFailed, 0, ""},
        {"never answers", "", EMode::Silent, EHttpResult::TimedOut, 0, ""},
    };
    const std::string data(5000, 'd');
    for (const Case& c : cases) {
        // Answer and mode are fixed when the server is made, so each row has its own.
        CHttpCaptureServer server(c.answer, c.eMode);
        MJ_HTTP_POST_OPTIONS opt;
        // Bounds the silent peer's row, which would otherwise last the default 30 seconds.
        opt.dwTotalTimeoutMs = 1500;
        const auto r = MJ_HttpPost(UrlOf(server).c_str(), {}, {{data.data(), data.size()}}, opt);
        // The row's want is not compared here; status 0 and an empty reply are still required
        // below.
        if (c.eMode == EMode::CloseAtOnce) {
            // Refused while sending or nothing got back, as the timing falls.
            EXPECT_NE(r.eResult, EHttpResult::Ok) << c.what;
            EXPECT_NE(r.eResult, EHttpResult::Truncated) << c.what;
        } else {
            EXPECT_EQ(r.eResult, c.want) << c.what << ": " << r.strError;
        }
        EXPECT_EQ(r.nStatus, c.status) << c.what;
        EXPECT_EQ(r.strReply, c.reply) << c.what;
    }
}

TEST(HttpPostNet, RefusedConnectionFails) {
    const std::string url = "http://127.0.0.1:" + std::to_string(mjtest::ClosedPort()) + "/img/upload";
    const auto r = MJ_HttpPost(url.c_str(), {}, {});
    EXPECT_EQ(r.eResult, EHttpResult::ConnectFailed) << r.strError;
    // No status line was received, so the initial 0 remains.
    EXPECT_EQ(r.nStatus, 0);
}
