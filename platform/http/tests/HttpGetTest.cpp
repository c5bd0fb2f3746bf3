#include "platform/http/HttpGet.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "testsupport/TempFolder.h"
#include "testsupport/WebStandIn.h"

using mjtest::CTempFolder;
using mjtest::CWebStandIn;

namespace {

// A loopback listener that misbehaves: it accepts one connection and then
// either says nothing (a slow server) or resets it.
class CBadServer {
public:
    explicit CBadServer(bool bReset) : m_bReset(bReset) {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(m_fd, 4);
        socklen_t n = sizeof a;
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &n);
        m_wPort = ntohs(a.sin_port);
        m_thread = std::thread([this] { Run(); });
    }
    ~CBadServer() {
        m_bStop = true;
        shutdown(m_fd, SHUT_RDWR);
        m_thread.join();
        close(m_fd);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_wPort) + "/notify/game/1.txt"; }

private:
    void Run() {
        const int c = accept(m_fd, nullptr, nullptr);
        if (c < 0) return;
        char buf[512];
        (void)!read(c, buf, sizeof buf);
        if (m_bReset) {
            linger l{1, 0};
            setsockopt(c, SOL_SOCKET, SO_LINGER, &l, sizeof l);
            close(c);
            return;
        }
        // Silent until the test ends; the client's own time-out ends the fetch.
        while (!m_bStop) std::this_thread::yield();
        close(c);
    }

    bool m_bReset;
    int m_fd = -1;
    WORD m_wPort = 0;
    std::atomic<bool> m_bStop{false};
    std::thread m_thread;
};

}  // namespace

TEST(HttpGet, RefusesAddressesOtherThanWeb) {
    CTempFolder tmp;
    for (const char* url :
         {"file:///etc/passwd", "ftp://127.0.0.1/x", "kronew://127.0.0.1/x", "", "http:/x"}) {
        const auto r = MJ_HttpGetToFile(url, tmp.Disk("out").c_str());
        EXPECT_EQ(r.eResult, EHttpResult::BadAddress) << url;
        EXPECT_FALSE(tmp.Exists("out")) << url;
    }
    EXPECT_EQ(MJ_HttpGetToFile(nullptr, tmp.Disk("out").c_str()).eResult, EHttpResult::BadAddress);
}

TEST(HttpGetNet, FetchesFromTheWebStandIn) {
    CWebStandIn web;
    ASSERT_TRUE(web.Start());
    CTempFolder tmp;
    const std::string big(100 * 1024, 'x');
    web.Put("notify/game/7.txt", "<notify>hello");
    web.Put("big.txt", big);

    struct Case {
        const char* path;
        size_t cap;
        EHttpResult want;
        long status;
        std::string body;  // expected file contents; "-" for no file
    } cases[] = {
        {"/notify/game/7.txt", 65536, EHttpResult::Ok, 200, "<notify>hello"},
        {"/notify/game/8.txt", 65536, EHttpResult::HttpStatus, 404, "-"},
        {"/big.txt", 65536, EHttpResult::Truncated, 200, big.substr(0, 65536)},
        {"/big.txt", big.size(), EHttpResult::Ok, 200, big},
    };
    for (const Case& c : cases) {
        // A longer file from before is replaced, not overwritten in place.
        tmp.Write("out", std::string(200 * 1024, 'o'));
        MJ_HTTP_GET_OPTIONS opt;
        opt.nMaxBytes = c.cap;
        const auto r = MJ_HttpGetToFile(web.Url(c.path).c_str(), tmp.Disk("out").c_str(), opt);
        EXPECT_EQ(r.eResult, c.want) << c.path << ": " << r.strError;
        EXPECT_EQ(r.nStatus, c.status) << c.path;
        if (c.body == "-") {
            EXPECT_FALSE(tmp.Exists("out")) << c.path;
        } else {
            EXPECT_EQ(tmp.Read("out"), c.body) << c.path;
            EXPECT_EQ(r.nBytes, c.body.size());
        }
    }
}

TEST(HttpGetNet, SlowServerTimesOutAndResetFails) {
    CTempFolder tmp;
    MJ_HTTP_GET_OPTIONS opt;
    opt.dwConnectTimeoutMs = 2000;
    opt.dwTotalTimeoutMs = 300;
    {
        CBadServer slow(false);
        const auto r = MJ_HttpGetToFile(slow.Url().c_str(), tmp.Disk("out").c_str(), opt);
        EXPECT_EQ(r.eResult, EHttpResult::TimedOut) << r.strError;
        EXPECT_FALSE(tmp.Exists("out"));
    }
    {
        CBadServer reset(true);
        opt.dwTotalTimeoutMs = 20000;
        const auto r = MJ_HttpGetToFile(reset.Url().c_str(), tmp.Disk("out").c_str(), opt);
        EXPECT_TRUE(r.eResult == EHttpResult::ConnectFailed || r.eResult == EHttpResult::ReceiveFailed)
            << MJ_HttpResultName(r.eResult) << ": " << r.strError;
        EXPECT_FALSE(tmp.Exists("out"));
    }
}

TEST(HttpGetNet, CancelFlagEndsTheFetch) {
    CTempFolder tmp;
    CBadServer slow(false);
    std::atomic<bool> cancel{true};
    MJ_HTTP_GET_OPTIONS opt;
    opt.dwTotalTimeoutMs = 20000;
    opt.pCancel = &cancel;
    const auto r = MJ_HttpGetToFile(slow.Url().c_str(), tmp.Disk("out").c_str(), opt);
    EXPECT_EQ(r.eResult, EHttpResult::Cancelled) << r.strError;
}

TEST(HttpGet, UnwritableFileFails) {
    const auto r = MJ_HttpGetToFile("http://127.0.0.1:1/x", "/nonexistent-folder/out");
    EXPECT_EQ(r.eResult, EHttpResult::FileFailed);
}
