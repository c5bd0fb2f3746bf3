#include "platform/http/HttpGet.h"

#include <gtest/gtest.h>

#include <atomic>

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

TEST(HttpGet, UnwritableFileFails) {
    const auto r = MJ_HttpGetToFile("http://127.0.0.1:1/x", "/nonexistent-folder/out");
    EXPECT_EQ(r.eResult, EHttpResult::FileFailed);
}
