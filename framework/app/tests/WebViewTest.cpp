/*
 * Exercises a web view that filters hosts against an encrypted domain list and turns links with
 * its own schemes into commands. Before each test the fixture sets a user, the host-list key, a
 * two-entry list file and a parent window; afterwards it drops the window and the key. A recording
 * subclass of the view makes recording commands, so what a command would post, open or sign lands
 * in a log the test reads. Commands that open or sign pages wait in the message queue, so a test
 * has to pump messages between Navigate and its checks on the log.
 */
#include "framework/app/WebView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "framework/app/GameFrameWnd.h"
#include "framework/app/HallRecords.h"
#include "net/PacketCodec.h"
#include "platform/base/WebLauncher.h"
#include "platform/win/Window.h"
#include "testsupport/FrameworkRecorders.h"
#include "testsupport/LogCapture.h"
#include "testsupport/TempFolder.h"

using mjtest::CTestFrameApp;

// The placeholder draws with a font over FreeType and fontconfig, whose parse
// cache lives until the process ends.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer looks this function up by its C name and drops leak reports that match the
    // pattern. The pattern names one library, so leaks elsewhere still fail the run.
    return "leak:libfontconfig.so\n";
}

namespace {

// TheKeyIsASettingOf32HexDigits spells the same 16 bytes as hex text in its ini file, so the two
// have to change together.
const BYTE kTestKey[16] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE,
                           0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};

// One raw record: the name NUL-padded to 64 bytes, four AES blocks under the test key.
std::string Record(const std::string& host) {
    BYTE plain[64] = {};
    // A name of more than 64 bytes is cut, and a shorter one leaves zeros behind it:
    // "allowed.example" fills 15 bytes and leaves 49 of padding.
    std::memcpy(plain, host.data(), std::min<size_t>(host.size(), 64));
    BYTE out[64] = {};
    CAesCipher aes;
    // EXPECT is needed here because ASSERT returns without a value, which does not compile in a
    // function that returns a string.
    EXPECT_TRUE(aes.SetKey(kTestKey, 128));
    // Each 16-byte block, at offsets 0, 16, 32 and 48, is encrypted on its own with no chaining
    // between them.
    for (int b = 0; b < 4; ++b) EXPECT_TRUE(aes.EncryptBlock(plain + 16 * b, out + 16 * b));
    // The length is given because encrypted bytes may include zeros, which would end a C string
    // early.
    return std::string(reinterpret_cast<const char*>(out), 64);
}

// Dispatches the messages waiting for this thread's windows and returns once none is left.
// Messages posted by a handler during the loop are dispatched too, because the queue is looked at
// again after each one.
void Pump() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
}

// What a command did instead of reaching the hall, the browser or the signer.
struct CommandLog {
    std::vector<std::pair<UINT, WPARAM>> hallPosts;
    std::vector<std::pair<std::string, BOOL>> opened;  // page, sign flag
    std::vector<std::pair<std::string, BOOL>> signs;   // page, sign flag
};

// Replaces the three steps through which a command reaches the outside and leaves the decisions in
// the base class's Execute as they are, so the log shows which step was chosen and with what
// arguments.
class CRecordingCommand : public CUrlCommand {
public:
    CRecordingCommand(CFixHtmlView* pOwner, const char* pszUrl, CommandLog* pLog)
        : CUrlCommand(pOwner, pszUrl), m_pLog(pLog) {}

protected:
    BOOL PostToHall(UINT uMsg, WPARAM wParam) override {
        m_pLog->hallPosts.emplace_back(uMsg, wParam);
        return TRUE;
    }
    void OpenInBrowser(const char* pszUrl, BOOL bSign) override {
        m_pLog->opened.emplace_back(pszUrl, bSign);
    }
    CString SignUrl(const char* pszUrl, BOOL bSign) override {
        m_pLog->signs.emplace_back(pszUrl, bSign);
        return bSign ? JoinUrlParams(pszUrl, "uid=7&sign=s") : CString(pszUrl);
    }

private:
    // Not owned. The log must outlive any command that still runs; a command that is merely freed
    // after its view does not touch it.
    CommandLog* m_pLog;
};

// Stands in for the advert view and overrides only the command factory, so navigation and
// filtering are the real code. The log lives in the view and collects from all the commands that
// view makes.
class CTestAdvertCtrl : public CAdvertHtmlCtrl {
public:
    CommandLog log;
    using CFixHtmlView::GetLastRequest;

protected:
    CUrlCommand* MakeCommand(const char* pszUrl) override {
        return new CRecordingCommand(this, pszUrl, &log);
    }
};

// The application (scheme, own user), a domain list with the test key and a parent window.
class WebViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The app-command test expects 4711 back as the wParam of each hall post.
        app.PutMyUser(4711, 0);
        MJ_SetHostListKey(kTestKey);
        // One entry has two labels and one has three. The second lets the filter test show that
        // listing pay.other.example does not allow its parent other.example.
        folder.Write("domain.dat", Record("allowed.example") + Record("pay.other.example"));
        WNDCLASS wc{};
        wc.lpszClassName = "MJWebTestParent";
        RegisterClass(&wc);  // FALSE from the second test on: registered already
        m_hParent = CreateWindowEx(0, "MJWebTestParent", "", WS_POPUP, 0, 0, 400, 300, nullptr);
    }
    void TearDown() override {
        // Views that are locals of the test body are already destroyed here, so the child goes
        // before its parent window.
        if (m_hParent) DestroyWindow(m_hParent);
        // The key is set through a free function rather than held by the fixture, so it would
        // otherwise carry over into later tests.
        MJ_SetHostListKey(nullptr);
    }
    // A failed ASSERT leaves only this helper, not the calling test; the test would go on with a
    // view that has no window.
    void MakeView(CTestAdvertCtrl& view) {
        ASSERT_TRUE(view.CreateCtrl(m_hParent, "AdvertBar", WS_CLIPCHILDREN, RECT{0, 0, 10, 10}));
        view.SetFilterEnabled(TRUE);
        view.SetHostListFile(folder.Win("domain.dat").c_str());
    }

    // Declared first, so it is built before the application and the folder and destroyed after
    // them, and spans the whole life of both.
    mjtest::CLogCapture logs;
    CTestFrameApp app;
    mjtest::CTempFolder folder;
    HWND m_hParent = nullptr;
};

// The page address is the web scheme plus everything from the first colon on. A later colon stays,
// as in "/x:y"; "About:Blank" gives "https:Blank", and text without a colon gives the bare scheme
// "https". Host and path keep their letter case.
TEST_F(WebViewTest, SchemesAreRecognisedWithoutRegardToCaseAndBecomeTheWebScheme) {
    struct Case {
        const char* url;
        bool old, neu, app, http, blank;
        const char* page;
    } cases[] = {
        {"kronew://shop.example/a?b=1", false, true, false, false, false, "https://shop.example/a?b=1"},
        {"KRONEW://Shop.Example/A", false, true, false, false, false, "https://Shop.Example/A"},
        {"KroOld://pay.example/x:y", true, false, false, false, false, "https://pay.example/x:y"},
        {"kroapp://changeclothing", false, false, true, false, false, "https://changeclothing"},
        {"HTTP://a.example/", false, false, false, true, false, "https://a.example/"},
        {"About:Blank", false, false, false, false, true, "https:Blank"},
        {"nocolon", false, false, false, false, false, "https"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // The scheme checks and the address conversion work on the text alone, so no owning view
        // is needed.
        CUrlCommand cmd(nullptr, c.url);
        EXPECT_EQ(cmd.IsOldScheme(), c.old);
        EXPECT_EQ(cmd.IsNewScheme(), c.neu);
        EXPECT_EQ(cmd.IsAppScheme(), c.app);
        EXPECT_EQ(cmd.IsHttp(), c.http);
        EXPECT_EQ(cmd.IsBlank(), c.blank);
        EXPECT_STREQ(cmd.ToHttpUrl().GetString(), c.page);
    }
    // The loopback stand-ins set plain http.
    CWebSettings web;
    web.SetScheme("http");
    app.SetWebSettings(web);
    EXPECT_STREQ(CUrlCommand(nullptr, "kroold://pay.example/p").ToHttpUrl().GetString(),
                 "http://pay.example/p");
}

TEST_F(WebViewTest, AppCommandsPostToTheHallAndOthersAreNotCommands) {
    struct Case {
        const char* url;
        BOOL handled;
        UINT post;  // 0: nothing posted
    } cases[] = {
        {"kroapp://changeclothing/", 1, HM_CHANGE_CLOTHING},
        {"KROAPP://ChangeClothing/", 1, HM_CHANGE_CLOTHING},
        {"kroapp://becomemember/", 1, HM_BECOME_MEMBER},
        {"kroapp://memberclose/", 1, 0},
        {"kroapp://changeclothing", 0, 0},
        {"kroapp://changeclothing/x", 0, 0},
        {"kroapp://format/", 0, 0},
        {"https://allowed.example/", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        CommandLog log;
        CRecordingCommand cmd(nullptr, c.url, &log);
        EXPECT_EQ(cmd.Execute(), c.handled);
        if (c.post == 0) {
            EXPECT_TRUE(log.hallPosts.empty());
        } else {
            // ASSERT stops the test before the element is read, should nothing have been posted.
            ASSERT_EQ(log.hallPosts.size(), 1u);
            EXPECT_EQ(log.hallPosts[0].first, c.post);
            EXPECT_EQ(log.hallPosts[0].second, 4711u);
        }
    }
}

// The separator is '?' when the page has no query yet and '&' when it has one. Empty or null
// parameters leave the address as it was, without a trailing separator.
TEST(JoinUrlParams, JoinsWithQuestionMarkOrAmpersand) {
    EXPECT_STREQ(JoinUrlParams("https://a.example/p", "x=1").GetString(), "https://a.example/p?x=1");
    EXPECT_STREQ(JoinUrlParams("https://a.example/p?y=2", "x=1").GetString(), "https://a.example/p?y=2&x=1");
    EXPECT_STREQ(JoinUrlParams("https://a.example/p", "").GetString(), "https://a.example/p");
    EXPECT_STREQ(JoinUrlParams("https://a.example/p", nullptr).GetString(), "https://a.example/p");
}

// Address literals: only hex digits, ':' and '.' between the brackets.
TEST(WebUrlHost, AddressLiteralsHoldOnlyAddressCharacters) {
    // The host keeps its brackets, loses the port and comes back in lower case. "[evil.example]"
    // is refused because letters such as 'v' and 'l' are not hex digits; an empty literal and one
    // without its closing bracket are refused as well.
    struct Case {
        const char* url;
        const char* host;  // nullptr: refused
    } cases[] = {
        {"https://[::1]:8080/x", "[::1]"},
        {"http://[2001:DB8::7]/", "[2001:db8::7]"},
        {"https://[::ffff:127.0.0.1]/", "[::ffff:127.0.0.1]"},
        {"https://[]/", nullptr},
        {"https://[::1/", nullptr},
        {"https://[\xff\xff]/", nullptr},
        {"https://[evil.example]/", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        CString host;
        EXPECT_EQ(MJ_WebUrlHost(c.url, &host), c.host != nullptr ? TRUE : FALSE);
        if (c.host != nullptr) {
            EXPECT_STREQ(host.GetString(), c.host);
        }
    }
}

// An entry allows its own name and names below it, matched at a dot: a.b.c.allowed.example passes,
// while notallowed.example fails although its text ends the same. The host stops at '/', '?', '#'
// or a backslash, and what precedes '@' is not the host, so a listed name in those places does not
// help.
TEST_F(WebViewTest, HostFilterParsesTheAddressAsABrowserWould) {
    CTestAdvertCtrl view;
    // The filter needs only the list path, so no window is created here.
    view.SetHostListFile(folder.Win("domain.dat").c_str());
    struct Case {
        const char* url;
        BOOL allowed;
    } cases[] = {
        {"https://www.allowed.example/x", TRUE},
        {"http://allowed.example", TRUE},
        {"HTTPS://WWW.ALLOWED.EXAMPLE/x", TRUE},
        {"https://a.b.c.allowed.example/", TRUE},
        {"https://www.allowed.example:8443/x", TRUE},
        {"https://allowed.example./", TRUE},
        {"https://pay.other.example/", TRUE},
        {"https://x.pay.other.example/", TRUE},
        {"https://other.example/", FALSE},  // above a three-label entry
        {"https://notallowed.example/", FALSE},
        {"https://evil.example?.allowed.example/", FALSE},
        {"https://evil.example#.allowed.example", FALSE},
        {"https://evil.example\\.allowed.example", FALSE},
        {"https://allowed.example@evil.example/", FALSE},
        {"https://user@evil.example/", FALSE},
        {"https://evil.example:.allowed.example/", FALSE},
        {"https://evil.example:443/.allowed.example", FALSE},
        {"javascript:alert(1)", FALSE},
        {"JavaScript://allowed.example/%0aalert(1)", FALSE},
        {"ftp://allowed.example/", FALSE},
        {"allowed.example/x", FALSE},
        {"https:///x", FALSE},
        {"https://", FALSE},
        {"https://allowed..example/", FALSE},
        {"https://allowed.example.evil.example/", FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(view.IsHostAllowed(c.url), c.allowed);
    }
}

// Records are 64 bytes and only whole ones count. The short tail case holds 64 + 40 = 104 bytes
// and yields one host; the cut record of 63 bytes yields none. The garbage case is two full
// records long, yet neither decrypts to an accepted name.
TEST_F(WebViewTest, HostListReadsWholeRecordsAndAnUnreadableListAllowsNothing) {
    CTestAdvertCtrl view;
    std::vector<CString> hosts;
    struct Case {
        const char* name;
        std::string bytes;  // nullptr-like: no file when "<none>"
        int count;
    } cases[] = {
        {"missing", "<none>", 0},
        {"empty", "", 0},
        {"garbage", std::string(128, '\x5a'), 0},
        {"short tail", Record("Allowed.Example") + std::string(40, '\x01'), 1},
        {"cut record", Record("a.example").substr(0, 63), 0},
        {"two", Record("a.example") + Record("b.example"), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The index of the case gives each its own file, list-0.dat onwards, so the missing case
        // cannot pick up a file written by another.
        const std::string file = std::string("list-") + std::to_string(&c - cases) + ".dat";
        if (c.bytes != "<none>") folder.Write(file, c.bytes);
        view.SetHostListFile(folder.Win(file).c_str());
        EXPECT_EQ(view.LoadHostList(hosts), c.count);
        // Only the last case has two hosts, and it is the only one that lists a.example; the host
        // in the short tail case does not cover it.
        EXPECT_EQ(view.IsHostAllowed("https://a.example/"), c.count == 2);
    }
    view.SetHostListFile(folder.Win("domain.dat").c_str());
    // The vector still held a.example from the last case, so finding allowed.example in front
    // shows that loading replaces its contents rather than adding to them.
    ASSERT_EQ(view.LoadHostList(hosts), 2);
    EXPECT_STREQ(hosts[0].GetString(), "allowed.example");
    // Without the key no record reads.
    MJ_SetHostListKey(nullptr);
    // This same file was read successfully just before, so hosts loaded earlier must not go on
    // counting once the key is gone.
    EXPECT_EQ(view.LoadHostList(hosts), 0);
    EXPECT_FALSE(view.IsHostAllowed("https://allowed.example/"));
}

TEST_F(WebViewTest, TheKeyIsASettingOf32HexDigits) {
    folder.Write("link.ini", "[ADVERT]\r\nDomainKey=1032547698badcfe0123456789abcdef\r\n");
    // Clears the fixture's key first, so the host allowed below can only be due to the key read
    // from the ini file.
    MJ_SetHostListKey(nullptr);
    EXPECT_TRUE(MJ_LoadHostListKey(folder.Win("link.ini").c_str()));
    CTestAdvertCtrl view;
    view.SetHostListFile(folder.Win("domain.dat").c_str());
    EXPECT_TRUE(view.IsHostAllowed("https://allowed.example/"));
    // The length is right but the last character, 'g', is not a hex digit. The load fails and also
    // leaves no usable key behind: the host allowed a moment ago is now refused.
    folder.Write("bad.ini", "[ADVERT]\r\nDomainKey=1032547698badcfe0123456789abcdeg\r\n");
    EXPECT_FALSE(MJ_LoadHostListKey(folder.Win("bad.ini").c_str()));
    EXPECT_FALSE(view.IsHostAllowed("https://allowed.example/"));
    BYTE rec[64];
    EXPECT_FALSE(MJ_MakeHostRecord("allowed.example", rec));
    // A record the tool makes is the raw record.
    MJ_SetHostListKey(kTestKey);
    ASSERT_TRUE(MJ_MakeHostRecord("allowed.example", rec));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(rec), 64), Record("allowed.example"));
    // Refused although 63 characters and a NUL would exactly fill the 64 bytes, so the limit on
    // names is tighter than the record size.
    EXPECT_FALSE(MJ_MakeHostRecord(std::string(63, 'a').c_str(), rec));
}

TEST_F(WebViewTest, NavigationRunsTheFilterAndSetsTheFlags) {
    CTestAdvertCtrl view;
    MakeView(view);
    // The prefix is 24 characters, and 24 + 236 = 260. The host is on the list, so the refusal
    // below comes from the length alone.
    const std::string longUrl = "https://allowed.example/" + std::string(236, 'a');
    ASSERT_EQ(longUrl.size(), 260u);

    view.Navigate("https://evil.example/");
    EXPECT_EQ(view.GetRefusedCount(), 1);
    EXPECT_FALSE(view.m_bLoaded);
    EXPECT_EQ(view.GetPage(), "");

    view.Navigate(longUrl.c_str());
    EXPECT_EQ(view.GetRefusedCount(), 2);

    // No length is passed for the post data, so it is taken as a C string and yields the 7 bytes
    // of "a=1&b=2". The two refusals before this do not stop the page from loading or leave the
    // error flag set.
    view.Navigate("https://www.allowed.example/ad", 4, "_self", "X-A: 1\r\n", "a=1&b=2");
    EXPECT_TRUE(view.m_bLoaded);
    EXPECT_FALSE(view.m_bNavigateError);
    EXPECT_EQ(view.GetPage(), "https://www.allowed.example/ad");
    EXPECT_EQ(view.GetShownHost(), "www.allowed.example");
    const auto& req = view.GetLastRequest();
    EXPECT_EQ(req.dwFlags, 4u);
    EXPECT_STREQ(req.strTarget.GetString(), "_self");
    EXPECT_STREQ(req.strHeaders.GetString(), "X-A: 1\r\n");
    EXPECT_EQ(std::string(req.postData.begin(), req.postData.end()), "a=1&b=2");
    // A given length is taken as it stands, NULs included.
    view.Navigate("https://allowed.example/p", 0, nullptr, nullptr, "ab\0cd", 5);
    EXPECT_EQ(view.GetLastRequest().postData.size(), 5u);

    // With the filter off (the frame never does this) any web host loads.
    CTestAdvertCtrl open;
    MakeView(open);
    open.SetFilterEnabled(FALSE);
    open.Navigate("https://evil.example/");
    EXPECT_TRUE(open.m_bLoaded);
}

// The filter is off in the cases that have to get past it and fail on the address itself.
TEST_F(WebViewTest, FailedLoadsSetTheErrorFlagAndKeepTheLoadedFlagDown) {
    struct Case {
        const char* url;
        BOOL filter;
        BOOL error;
    } cases[] = {
        {"res://ieframe.dll/navcancl.htm", TRUE,
         TRUE},  // the cancelled-navigation page, refused by the filter
        {"res://ieframe.dll/NAVCANCL.htm", FALSE, TRUE},  // and not a web page either
        {"ftp://allowed.example/", FALSE, TRUE},          // no page the view can stand for
        {"about:blank", FALSE, FALSE},                    // loads, but is no advert
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        CTestAdvertCtrl view;
        MakeView(view);
        view.SetFilterEnabled(c.filter);
        view.Navigate(c.url);
        EXPECT_EQ(view.m_bNavigateError, c.error);
        EXPECT_FALSE(view.m_bLoaded);
        view.Navigate("https://allowed.example/");
        // The error flag outlasts the navigation that set it: after a failed load even an allowed
        // page leaves the loaded flag down. After about:blank, which sets no error, the same page
        // loads normally.
        EXPECT_EQ(view.m_bLoaded, !c.error);
    }
}

// The new scheme opens the page in the browser; the old one asks for an address and then navigates
// the view to it. The host list decides only the sign flag at this stage, so an unlisted host
// still goes through, but unsigned.
TEST_F(WebViewTest, LinkCommandsRunThroughTheViewAndSignOnlyAllowedHosts) {
    CTestAdvertCtrl view;
    MakeView(view);
    view.Navigate("kronew://allowed.example/member");
    view.Navigate("kronew://evil.example/member");
    view.Navigate("kroold://www.allowed.example/pay?x=1");
    view.Navigate("kroold://evil.example/pay");
    // Nothing runs before the view's messages are handled.
    EXPECT_TRUE(view.log.opened.empty());
    EXPECT_EQ(view.GetRefusedCount(), 0);
    Pump();
    using P = std::pair<std::string, BOOL>;
    EXPECT_EQ(view.log.opened, (std::vector<P>{{"https://allowed.example/member", TRUE},
                                               {"https://evil.example/member", FALSE}}));
    EXPECT_EQ(view.log.signs, (std::vector<P>{{"https://www.allowed.example/pay?x=1", TRUE},
                                              {"https://evil.example/pay", FALSE}}));
    // The signed old-scheme page opened in the view; the other was refused by the filter.
    EXPECT_EQ(view.GetPage(), "https://www.allowed.example/pay?x=1&uid=7&sign=s");
    EXPECT_EQ(view.GetRefusedCount(), 1);

    // Offline nothing is signed.
    app.SetOffline(TRUE);
    view.Navigate("kronew://allowed.example/member");
    Pump();
    // Only the last entry is compared because the log still holds the two pages opened earlier.
    EXPECT_EQ(view.log.opened.back(), P("https://allowed.example/member", FALSE));
}

TEST_F(WebViewTest, CommandsLeftInTheQueueAreFreed) {
    // A view destroyed with a command waiting: the queue hands it back (ASan checks the free).
    auto* view = new CTestAdvertCtrl();
    MakeView(*view);
    view->Navigate("kronew://allowed.example/a");
    delete view;
    Pump();
    // There is no value to compare; the test fails through a crash or a sanitizer report.
    SUCCEED();
}

TEST_F(WebViewTest, MemberCloseTellsTheParentWhenAsked) {
    CTestAdvertCtrl view;
    MakeView(view);
    view.Navigate("kroapp://memberclose/");
    MSG msg;
    // No Pump comes first: the notice to the parent has to be in the queue when Navigate returns.
    // The equal range limits take out this one message and leave others alone.
    EXPECT_FALSE(PeekMessage(&msg, m_hParent, FM_URL_COMMAND, FM_URL_COMMAND, PM_REMOVE));
    view.m_bMemberClose = TRUE;
    view.Navigate("KROAPP://MemberClose/");
    ASSERT_TRUE(PeekMessage(&msg, m_hParent, FM_URL_COMMAND, FM_URL_COMMAND, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 0u);
    // The app command is never a page.
    EXPECT_EQ(view.GetPage(), "");
    EXPECT_FALSE(view.m_bLoaded);
}

// Puts itself in place of the platform's web launcher and restores the previous one on
// destruction. The callback holds this object's address, so the recorder must stay where it was
// built while installed.
class LauncherRecorder {
public:
    LauncherRecorder() {
        m_old = PlatSetWebLauncher([this](const std::vector<std::string>& argv) {
            // The last argument is the address to open; the ones before it are not kept.
            pages.push_back(argv.back());
            return true;
        });
    }
    ~LauncherRecorder() { PlatSetWebLauncher(m_old); }
    std::vector<std::string> pages;

private:
    PlatWebLauncher m_old;
};

TEST_F(WebViewTest, ThePlaceholderPaintsThePanelAndAClickOpensThePage) {
    LauncherRecorder launcher;
    CTestAdvertCtrl view;
    MakeView(view);
    SendMessage(view.GetHwnd(), WM_LBUTTONUP, 0, 0);
    EXPECT_TRUE(launcher.pages.empty());  // no page yet
    view.Navigate("https://www.allowed.example/ad?x=1");
    SendMessage(view.GetHwnd(), WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(launcher.pages, std::vector<std::string>{"https://www.allowed.example/ad?x=1"});

    const int w = 240, h = 80;
    std::vector<BYTE> bits(static_cast<size_t>(w * h * 4), 0);
    view.PaintInto(bits.data(), w, h);
    auto px = [&](int x, int y) {
        const BYTE* p = &bits[static_cast<size_t>((y * w + x) * 4)];
        // The buffer stores blue, green, red in that order, while COLORREF keeps red in the low
        // byte. Bytes 10 20 30 in hex therefore give 0x102030, with 30 as the red part.
        return static_cast<COLORREF>(p[2] | (p[1] << 8) | (p[0] << 16));
    };
    EXPECT_EQ(px(0, 0), PlatWebPlaceholder::kBorderColor);
    EXPECT_EQ(px(5, 5), PlatWebPlaceholder::kPanelColor);
    // Ink of the host line above the middle and of the caption below it.
    auto inked = [&](int y0, int y1) {
        int n = 0;
        // The outermost columns are skipped because border pixels would count as ink.
        for (int y = y0; y < y1; ++y)
            for (int x = 1; x < w - 1; ++x) n += px(x, y) != PlatWebPlaceholder::kPanelColor;
        return n;
    };
    // With h = 80 this covers rows 26 to 37, and the next check rows 42 to 53. Counting pixels
    // that differ from the panel colour avoids depending on the exact glyphs of whatever font is
    // found.
    EXPECT_GT(inked(h / 2 - 14, h / 2 - 2), 20);
    EXPECT_GT(inked(h / 2 + 2, h / 2 + 14), 20);
}

TEST_F(WebViewTest, RefreshAndLinkClicksAreRecordedAndLogged) {
    CTestAdvertCtrl view;
    // The view has neither a window nor a page here. The argument does not affect the count, which
    // goes up by one per call.
    view.Refresh(3);
    view.ClickLinkByText("刷新排名");
    EXPECT_EQ(view.GetRefreshCount(), 1);
    ASSERT_EQ(view.m_clickedTexts.size(), 1u);
    EXPECT_STREQ(view.m_clickedTexts[0].GetString(), "刷新排名");
}

}  // namespace
