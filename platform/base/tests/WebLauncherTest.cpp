/*
 * Checks how web addresses are parsed and how they are handed to an opener program. One test runs
 * a table through PlatParseWebUrl; the others call PlatOpenWebUrl, two with a callback installed
 * through PlatSetWebLauncher and two that start real processes. The callback and the BROWSER
 * variable are process-wide state, so the tests set what they rely on before opening an address
 * and clear it afterwards. Passing nullptr to PlatSetWebLauncher takes the callback out again.
 */
#include "platform/base/WebLauncher.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "testsupport/TempFolder.h"

namespace {

// The host, port and rest are compared only when ok is true; refused rows just fill them in.
struct UrlCase {
    const char* url;
    bool ok;
    const char* host;
    int port;
    const char* rest;
};

// Accepted rows pin the normal form: the host comes back in lower case, the rest keeps its case,
// and port 0 means that the address named none. Port 65536 is one above the 16-bit range.
TEST(WebLauncher, ParsesOnlyWellFormedHttpAndHttpsAddresses) {
    const UrlCase cases[] = {
        {"https://example.com", true, "example.com", 0, ""},
        {"HTTP://Pay.Example.COM:8080/a/b?x=1#top", true, "pay.example.com", 8080, "/a/b?x=1#top"},
        {"https://[::1]:443/p", true, "[::1]", 443, "/p"},
        {"https://example.com?q", true, "example.com", 0, "?q"},
        {"javascript:alert(1)", false, "", 0, ""},
        {"file:///etc/passwd", false, "", 0, ""},
        {"ftp://example.com/", false, "", 0, ""},
        {"https://example.com/a b", false, "", 0, ""},
        {"https://exa mple.com/", false, "", 0, ""},
        {"https://example.com/\n", false, "", 0, ""},
        {"https://user:pw@example.com/", false, "", 0, ""},
        {"https:///path", false, "", 0, ""},
        {"https://:80/", false, "", 0, ""},
        {"https://example.com:0/", false, "", 0, ""},
        {"https://example.com:65536/", false, "", 0, ""},
        {"https://example.com:/", false, "", 0, ""},
        {"https://-rf/", false, "", 0, ""},
        {"https://a..b/", false, "", 0, ""},
        {"https://[zz]/", false, "", 0, ""},
        {"https://example.com/\xc4\xe3", false, "", 0, ""},
        {"//example.com/", false, "", 0, ""},
        {"", false, "", 0, ""},
    };
    for (const UrlCase& c : cases) {
        PlatWebUrl url;
        std::string why;
        EXPECT_EQ(PlatParseWebUrl(c.url, &url, &why), c.ok) << c.url;
        if (c.ok) {
            EXPECT_EQ(url.strHost, c.host) << c.url;
            EXPECT_EQ(url.nPort, c.port) << c.url;
            EXPECT_EQ(url.strRest, c.rest) << c.url;
        } else {
            EXPECT_FALSE(why.empty()) << c.url;
        }
    }
}

TEST(WebLauncher, HandsTheAddressToTheOpenerAsOneArgument) {
    std::vector<std::vector<std::string>> calls;
    // Records each argument vector and starts nothing. It captures a local by reference, so it has
    // to be removed before the test returns.
    PlatSetWebLauncher([&](const std::vector<std::string>& argv) {
        calls.push_back(argv);
        return true;
    });
    unsetenv("BROWSER");
    std::string why;
    // The shell characters must arrive unchanged inside a single argument.
    EXPECT_TRUE(PlatOpenWebUrl("https://example.com/a?b=1&c=$(rm)", &why));
    EXPECT_FALSE(PlatOpenWebUrl("javascript:alert(1)", &why));
    EXPECT_FALSE(PlatOpenWebUrl("file:///etc/passwd", &why));
    setenv("BROWSER", "my-browser", 1);
    EXPECT_TRUE(PlatOpenWebUrl("http://example.com/", &why));
    setenv("BROWSER", "sh -c", 1);  // not one program: the desktop's opener is used
    EXPECT_TRUE(PlatOpenWebUrl("http://example.com/2", &why));
    unsetenv("BROWSER");
    // Removed before the ASSERT below, which would leave the test early on a mismatch.
    PlatSetWebLauncher(nullptr);
    // Three calls for five addresses show that the two refused ones never reached the launcher.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], (std::vector<std::string>{"xdg-open", "https://example.com/a?b=1&c=$(rm)"}));
    EXPECT_EQ(calls[1], (std::vector<std::string>{"my-browser", "http://example.com/"}));
    EXPECT_EQ(calls[2], (std::vector<std::string>{"xdg-open", "http://example.com/2"}));
}

TEST(WebLauncher, AnOpenerThatDoesNotStartIsAFailure) {
    PlatSetWebLauncher([](const std::vector<std::string>&) { return false; });
    std::string why;
    EXPECT_FALSE(PlatOpenWebUrl("https://example.com/", &why));
    EXPECT_NE(why.find("could not be started"), std::string::npos);
    PlatSetWebLauncher(nullptr);
}

}  // namespace

namespace {

TEST(WebLauncher, TheRealOpenerIsSpawnedFromTheArgumentVector) {
    PlatSetWebLauncher(nullptr);
    std::string why;
    // This program exits at once whatever its arguments, so success here shows only that it was
    // started.
    setenv("BROWSER", "true", 1);
    EXPECT_TRUE(PlatOpenWebUrl("https://example.com/", &why)) << why;
    setenv("BROWSER", "mj-no-such-browser", 1);
    EXPECT_FALSE(PlatOpenWebUrl("https://example.com/", &why));
    unsetenv("BROWSER");
}

}  // namespace

namespace {

TEST(WebLauncher, TheOpenerGetsNoneOfOurDescriptorsBeyondTheStandardThree) {
    mjtest::CTempFolder dir;
    const std::string script = dir.Disk("opener.sh"), seen = dir.Disk("fds.txt");
    // The list is written under another name and then renamed, so the polling loop cannot read it
    // half written.
    mjtest::WriteWholeFile(
        script, "#!/bin/sh\nls /proc/$$/fd > " + seen + ".part && mv " + seen + ".part " + seen + "\n");
    chmod(script.c_str(), 0755);
    // Inheritable, as the hall's channel end is; at numbers the shell does
    // not use for itself.
    int pair[2];
    ASSERT_EQ(pipe(pair), 0);
    // F_DUPFD takes the lowest free number from the given one up and leaves close-on-exec off.
    const int fds[2] = {fcntl(pair[0], F_DUPFD, 200), fcntl(pair[1], F_DUPFD, 201)};
    close(pair[0]);
    close(pair[1]);
    ASSERT_GE(fds[0], 200);
    ASSERT_GE(fds[1], 200);
    PlatSetWebLauncher(nullptr);
    setenv("BROWSER", script.c_str(), 1);
    std::string why;
    ASSERT_TRUE(PlatOpenWebUrl("https://example.com/", &why)) << why;
    unsetenv("BROWSER");
    std::string list;
    // The script runs on its own, so its result is polled for: up to 500 sleeps of 10 ms, about
    // five seconds.
    for (int i = 0; i < 500 && (list = mjtest::ReadWholeFile(seen)).empty(); ++i) usleep(10000);
    close(fds[0]);
    close(fds[1]);
    std::istringstream in(list);
    int n = 0, count = 0;
    while (in >> n) {
        ++count;
        EXPECT_NE(n, fds[0]);
        EXPECT_NE(n, fds[1]);
    }
    // Without this an empty list would pass, as the loop would compare nothing.
    EXPECT_GE(count, 3) << list;
}

}  // namespace
