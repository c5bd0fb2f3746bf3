#include "platform/http/HttpGet.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "testsupport/HttpCaptureServer.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WebStandIn.h"

using mjtest::CTempFolder;
using mjtest::CWebStandIn;

namespace {

using mjtest::CHttpCaptureServer;

// The address of a file on a misbehaving loopback peer.
std::string UrlOn(const CHttpCaptureServer& server) {
    return "http://127.0.0.1:" + std::to_string(server.Port()) + "/notify/game/1.txt";
}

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
        CHttpCaptureServer slow("", CHttpCaptureServer::EMode::Silent);
        const auto r = MJ_HttpGetToFile(UrlOn(slow).c_str(), tmp.Disk("out").c_str(), opt);
        EXPECT_EQ(r.eResult, EHttpResult::TimedOut) << r.strError;
        EXPECT_FALSE(tmp.Exists("out"));
    }
    {
        CHttpCaptureServer reset("", CHttpCaptureServer::EMode::Reset);
        opt.dwTotalTimeoutMs = 20000;
        const auto r = MJ_HttpGetToFile(UrlOn(reset).c_str(), tmp.Disk("out").c_str(), opt);
        EXPECT_TRUE(r.eResult == EHttpResult::ConnectFailed || r.eResult == EHttpResult::ReceiveFailed)
            << MJ_HttpResultName(r.eResult) << ": " << r.strError;
        EXPECT_FALSE(tmp.Exists("out"));
    }
}

TEST(HttpGetNet, CancelFlagEndsTheFetch) {
    CTempFolder tmp;
    CHttpCaptureServer slow("", CHttpCaptureServer::EMode::Silent);
    std::atomic<bool> cancel{true};
    MJ_HTTP_GET_OPTIONS opt;
    opt.dwTotalTimeoutMs = 20000;
    opt.pCancel = &cancel;
    const auto r = MJ_HttpGetToFile(UrlOn(slow).c_str(), tmp.Disk("out").c_str(), opt);
    EXPECT_EQ(r.eResult, EHttpResult::Cancelled) << r.strError;
}

namespace {

// What the fetch of the exit test answered; -1 while it runs.
std::atomic<int> g_exitFetch{-1};
// The exiting process's own temporary folder: its destructor never runs.
std::string g_exitFolder;

// Registered before the fetch starts, so it runs after the transfers' own
// wait at exit: the exit goes on (to the leak check, under the sanitizer)
// only when the fetch came back cancelled meanwhile; else it ends the
// process with 1, or 2 when the fetch was still running after five seconds.
void EndWithTheFetchesAnswer() {
    for (int i = 0; i < 500 && g_exitFetch.load() < 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const int nAnswer = g_exitFetch.load();
    std::error_code ec;
    std::filesystem::remove_all(g_exitFolder, ec);
    if (nAnswer != static_cast<int>(EHttpResult::Cancelled)) _exit(nAnswer < 0 ? 2 : 1);
    // The fetch's thread ends meanwhile, after the TLS library's clean-up.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
}

// Starts a fetch on a thread of its own from a peer that takes the
// connection and never answers (the fetch would wait 20 s), and exits once
// the fetch is running.
[[noreturn]] void ExitDuringAFetch(const std::string& scheme, const std::string& out) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 4) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) != 0)
        _exit(3);
    const std::string url = scheme + "://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/x.txt";
    g_exitFolder = std::filesystem::path(out).parent_path().string();
    std::atexit(EndWithTheFetchesAnswer);
    std::thread([url, out] {
        MJ_HTTP_GET_OPTIONS opt;
        opt.dwTotalTimeoutMs = 20000;
        g_exitFetch.store(static_cast<int>(MJ_HttpGetToFile(url.c_str(), out.c_str(), opt).eResult));
        // A while longer, as a download thread hands its result on.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }).detach();
    // The fetch's connection waits to be taken: the fetch is running.
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 10000) != 1) _exit(4);
    std::exit(0);
}

}  // namespace

// A fetch still running on its own thread when the process exits is stopped
// and waited for before the libraries' own clean-up runs at exit (which
// would free the TLS state it uses), and leaves no state of its thread
// behind (the sanitizer build's leak check at exit).
TEST(HttpGetExit, AnExitDuringAFetchStopsItAndWaitsForIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const char* scheme : {"http", "https"}) {
        CTempFolder tmp;
        EXPECT_EXIT(ExitDuringAFetch(scheme, tmp.Disk("out")), ::testing::ExitedWithCode(0), "") << scheme;
    }
}

TEST(HttpGet, UnwritableFileFails) {
    const auto r = MJ_HttpGetToFile("http://127.0.0.1:1/x", "/nonexistent-folder/out");
    EXPECT_EQ(r.eResult, EHttpResult::FileFailed);
}
