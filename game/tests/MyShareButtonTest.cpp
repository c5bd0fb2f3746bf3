// The share button: the share page's address byte for byte and parsed back,
// the share link's check, the folder test, the screenshot file, and a click's
// steps in their order (the upload replaced by a double) on the headless
// table host with a recording server link and a recording web launcher.
#include "game/MyShareButton.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/controls/Button.h"
#include "framework/app/ScreenJpeg.h"
#include "game/MyGameApp.h"
#include "mjclient/GameRequestClient.h"
#include "net/ByteBuffer.h"
#include "platform/base/Gbk.h"
#include "platform/base/Paths.h"
#include "platform/base/WebLauncher.h"
#include "platform/image/ImageDecoder.h"
#include "testsupport/GameLinkFake.h"
#include "testsupport/HttpCaptureServer.h"
#include "testsupport/MJTableHost.h"

namespace {

namespace fs = std::filesystem;

// Reverses the percent-encoding; "<bad>" for a '%' without two hex digits or
// a byte that should have been encoded.
std::string Decode(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // The scan moves one byte per turn, or three for an escape: in "a%2Fb" it copies 'a',
        // turns "2F" into '/', then copies 'b'.
        const char c = s[i];
        if (c == '%') {
            // Both digits must lie inside the string: "%4" has size 2, so i + 2 reaches the end
            // and is refused before substr is asked for them.
            if (i + 2 >= s.size()) return "<bad>";
            const std::string hex = s.substr(i + 1, 2);
            // Upper-case digits alone are accepted, so an encoder writing "%2f" would show up here
            // as "<bad>".
            if (hex.size() != 2 || hex.find_first_not_of("0123456789ABCDEF") != std::string::npos)
                return "<bad>";
            out += static_cast<char>(std::stoi(hex, nullptr, 16));
            // Skips the two digits; the loop's own ++i then steps past the last of them.
            i += 2;
        } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' ||
                   c == '~') {
            out += c;
        } else {
            // A raw '=', '#', '|' or blank inside a value ends here, which is how the tests notice
            // a byte that slipped through unencoded.
            return "<bad>";
        }
    }
    return out;
}

// The query's parameters in their order, decoded.
std::vector<std::pair<std::string, std::string>> Params(const std::string& address) {
    std::vector<std::pair<std::string, std::string>> out;
    const size_t q = address.find('?');
    // Without a '?' there is no query and the list stays empty, so the callers' size checks fail
    // instead of reading absent entries.
    if (q == std::string::npos) return out;
    size_t at = q + 1;
    // The bound is <= so that an empty piece after a trailing '&' is still reported; after the
    // last piece, at becomes size + 1 and the loop ends.
    while (at <= address.size()) {
        size_t end = address.find('&', at);
        if (end == std::string::npos) end = address.size();
        const std::string piece = address.substr(at, end - at);
        const size_t eq = piece.find('=');
        out.emplace_back(piece.substr(0, eq),
                         eq == std::string::npos ? "<none>" : Decode(piece.substr(eq + 1)));
        at = end + 1;
    }
    return out;
}

// Checks the raw bytes first and the parsed parameters second, because decoding alone would hide a
// difference in how the address is written.
TEST(SharePage, AddressIsTheFixedPathWithEveryValueEncoded) {
    const std::string address =
        share::SharePageAddress("http", "127.0.0.1:8090", "http://a.example/p?x=1&y=2#top", "pic", "r1\r\n");
    const std::string head = "http://127.0.0.1:8090/cgi-bin/qzshare/cgi_qzshare_onekey?url=";
    ASSERT_EQ(address.substr(0, head.size()), head);
    // The link carries its own '?', '&' and '#'. Left raw, '&' would start another parameter and
    // '#' would cut the query short.
    const std::string link = "http%3A%2F%2Fa.example%2Fp%3Fx%3D1%26y%3D2%23top";
    // The 12 is the length of "&showcount=1", so this compares the encoded link and the parameter
    // directly behind it in one go.
    EXPECT_EQ(address.substr(head.size(), link.size() + 12), link + "&showcount=1");
    EXPECT_NE(address.find("&site=" + link + "&pics=r1%0D%0A%7Cpic"), std::string::npos) << address;
    // The last 20 bytes are exactly this text, so pics closes the address. The reply keeps its CR
    // LF and is joined to the picture text by '|', written %7C.
    EXPECT_EQ(address.substr(address.size() - 20), "&pics=r1%0D%0A%7Cpic");

    const auto params = Params(address);
    const std::vector<std::string> names = {"url", "showcount", "desc", "summary", "title", "site", "pics"};
    // An assertion that stops the test, since the lines below index params up to 6.
    ASSERT_EQ(params.size(), names.size()) << address;
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(params[i].first, names[i]);
    EXPECT_EQ(params[1].second, "1");
    EXPECT_EQ(params[2].second,
              std::string("本地最新最好玩最精彩的游戏在这里，大家还等什么？快来一起玩吧！"));
    EXPECT_EQ(params[3].second, share::SummaryText());
    EXPECT_EQ(params[4].second, share::TitleText());
    // The two comparisons above take their expected text from the same functions the address may
    // use, so they would also hold for empty texts; these checks rule that out.
    EXPECT_FALSE(share::SummaryText().empty());
    EXPECT_FALSE(share::TitleText().empty());
}

TEST(SharePage, ServerAndServiceBytesStayInsideTheirParameter) {
    // link, picture and reply go in; url and pics are the decoded values expected back, with url
    // standing for site as well.
    struct Case {
        const char* name;
        std::string link, picture, reply;
        std::string url, pics;
    };
    const std::string gbk = "麻将 分享";
    const std::vector<Case> cases = {
        {"plain", "https://x.example/", "pic.jpg", "", "https://x.example/", "pic.jpg"},
        {"markup and hash in the picture text", "http://x/", "<b>&a=1#%", "img\r\n", "http://x/",
         "img\r\n|<b>&a=1#%"},
        {"two-line reply", "http://x/", "P", "one\r\ntwo\r\n", "http://x/", "one\r\ntwo\r\n|P"},
        {"no share texts yet", "", "", "only\r\n", "", "only\r\n|"},
        {"script link", "javascript:alert(1)", "P", "", "", "P"},
        {"other scheme", "ftp://x.example/", "P", "", "", "P"},
        {"blank in the link", "http://x/a b", "P", "", "", "P"},
        {"GBK picture text", "http://x/", gbk, "", "http://x/", gbk},
        {"CR LF and NUL-free control bytes in the reply", "http://x/", "P", "a\rb\nc\x01", "http://x/",
         "a\rb\nc\x01|P"},
        // The address must stay one program argument the system takes.
        {"long reply that fits", "http://x/", "P", std::string(20000, 'a'), "http://x/",
         std::string(20000, 'a') + "|P"},
        {"reply too long for an address", "http://x/", "P", std::string(12000, '#'), "http://x/", "P"},
    };
    // In the last two cases the length that counts is the encoded one: 20000 letters stay 20000
    // bytes and fit, while 12000 '#' grow to 36000 and do not. The reply is then dropped together
    // with its '|', leaving the picture text alone. A link that is refused empties url and site
    // but leaves pics untouched.
    for (const Case& c : cases) {
        const auto params = Params(share::SharePageAddress("https", "h", c.link, c.picture, c.reply));
        // Seven parameters in every case shows that no '&' from the link, the picture text or the
        // reply opened one of its own.
        ASSERT_EQ(params.size(), 7u) << c.name;
        std::map<std::string, std::string> byName(params.begin(), params.end());
        EXPECT_EQ(byName["url"], c.url) << c.name;
        EXPECT_EQ(byName["site"], c.url) << c.name;
        EXPECT_EQ(byName["pics"], c.pics) << c.name;
        EXPECT_LE(share::SharePageAddress("https", "h", c.link, c.picture, c.reply).size(),
                  share::kMaxAddressBytes)
            << c.name;
    }
}

TEST(SharePage, EncodingKeepsOnlyUnreservedBytes) {
    EXPECT_EQ(share::PercentEncode("aZ09-._~"), "aZ09-._~");
    // The explicit length 9 keeps the closing NUL in the string; built from the literal alone it
    // would end before it and %00 would go untested.
    EXPECT_EQ(share::PercentEncode(std::string("& #%\r\n+/\0", 9)), "%26%20%23%25%0D%0A%2B%2F%00");
    // Bytes above 0x7F are negative where char is signed, so this also shows that each gives just
    // two digits.
    EXPECT_EQ(share::PercentEncode("\xC2\xE9\xFF"), "%C2%E9%FF");
}

// ---------------------------------------------------------------- folders

// A scratch folder, its Windows-shaped form, removed at the end.
struct Scratch {
    Scratch() {
        // Process id and test name together keep tests running at the same time out of each
        // other's folders.
        root = fs::temp_directory_path() / ("mjshare_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run may have left under the same name, so the "missing" paths
        // really are missing.
        fs::remove_all(root);
        fs::create_directories(root / "a" / "b");
        std::ofstream(root / "a" / "f.jpg") << "x";
    }
    ~Scratch() {
        // The error_code form reports a failure instead of throwing, which a destructor must not
        // do.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // The path below the root, Windows-shaped.
    std::string Win(const std::string& rest = "") const {
        // With no argument the result ends in a backslash, the form handed over as the module
        // folder.
        std::string s = root.string() + "/" + rest;
        for (char& c : s)
            if (c == '/') c = '\\';
        return s;
    }
    fs::path root;
};

TEST(SharePaths, PathExistsTestsEveryFolderFromTheTop) {
    Scratch dir;
    CMyShareButton button;
    struct Case {
        std::string path;
        BOOL bExists;
    };
    // The existing paths cover a closing backslash or none, doubled and fourfold separators, and a
    // file as the last part. The absent ones lack the first, a middle or the last part; the empty
    // path counts as absent.
    const std::vector<Case> cases = {
        {dir.Win("a\\b\\"), TRUE},           {dir.Win("a\\b"), TRUE},
        {dir.Win("a\\\\b\\\\"), TRUE},       {dir.Win("a\\\\\\\\b\\"), TRUE},
        {dir.Win("a\\f.jpg"), TRUE},         {dir.Win("a\\missing\\b\\"), FALSE},
        {dir.Win("missing\\a\\b\\"), FALSE}, {dir.Win("a\\b\\missing"), FALSE},
        {dir.Win("a\\missing.jpg"), FALSE},  {"", FALSE},
    };
    for (const Case& c : cases) EXPECT_EQ(button.PathExists(c.path.c_str()), c.bExists) << c.path;
}

// ---------------------------------------------------------------- the screenshot

// A 4 x 3 back buffer of one colour.
struct FakeScreen {
    FakeScreen() : pixels(4 * 3, 0x00336699u) {
        // The source hands out a pointer into pixels and holds this object's address, so the
        // object must outlive each capture taken through it.
        SetScreenCaptureSource([this](ScreenBits* pBits) {
            pBits->pBits = reinterpret_cast<const BYTE*>(pixels.data());
            pBits->nWidth = 4;
            pBits->nHeight = 3;
            pBits->nBitsPerPixel = 32;
            // Four pixels of 32 bits make 16 bytes, with no padding between rows.
            pBits->nRowBytes = 16;
            pBits->bTopDown = TRUE;
            return TRUE;
        });
    }
    // Takes the source away before pixels is freed; a later capture would otherwise call into a
    // dead object.
    ~FakeScreen() { SetScreenCaptureSource(nullptr); }
    std::vector<uint32_t> pixels;
};

// The program as the game "pavu" for user 1234, in a scratch folder.
struct PavuProgram {
    explicit PavuProgram(const Scratch& dir) {
        // Keeps the folder set before, so that the destructor can put it back. Declare this after
        // the Scratch it uses: destruction runs in reverse, so the module folder is restored
        // before the scratch folder is deleted.
        previous = SetModuleFolderForTests(dir.Win().c_str());
        app.SetReplayUser(1234, 0);
    }
    // An empty string stands for no earlier folder and is given back as a null pointer.
    ~PavuProgram() { SetModuleFolderForTests(previous.empty() ? nullptr : previous.c_str()); }
    CMyGameApp app;
    std::string previous;
};

TEST(ShareScreenshot, NamedForGameAndUserInTheShareFolder) {
    Scratch dir;
    FakeScreen screen;
    PavuProgram program(dir);
    CMyShareButton button;
    EXPECT_EQ(std::string(CMyShareButton::ScreenshotPath()), dir.Win("tempforqzone\\pavu_1234.jpg"));

    // Made with its folder, and written again over an older file.
    button.TakeScreenshot();
    const fs::path file = dir.root / "tempforqzone" / "pavu_1234.jpg";
    ASSERT_TRUE(fs::exists(file));
    // Plants content that is no JPEG, so the decoding below succeeds only if the second screenshot
    // replaced it.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "old";
    button.TakeScreenshot();
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    PlatImage image;
    ASSERT_TRUE(PlatDecodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                PlatImageFormat::Jpeg, &image));
    // The size matches the 4 x 3 buffer of FakeScreen, so the picture came from the capture
    // source.
    EXPECT_EQ(image.nWidth, 4);
    EXPECT_EQ(image.nHeight, 3);

    // The folder gone before the upload: nothing is sent, the reply is empty
    // and the page gets the picture text alone.
    fs::remove_all(dir.root / "tempforqzone");
    // A leftover value shows that the upload clears the old reply even when it has no file to
    // send.
    button.m_strImageLinks = "stale";
    std::strcpy(button.m_szPictureText, "P");
    button.UploadTo(kShareGameId, kShareImageType);
    EXPECT_TRUE(button.m_strImageLinks.IsEmpty());
    std::map<std::string, std::string> params;
    for (auto& [k, v] : Params(button.SharePageAddress())) params[k] = v;
    // With an empty reply the '|' is left out too, so the value is "P" and not "|P".
    EXPECT_EQ(params["pics"], "P");
}

// The saved screenshot goes to the image service named by the settings, and
// the service's reply lines become the page's picture list.
TEST(ShareScreenshot, UploadSendsTheSavedFileAndKeepsTheReply) {
    Scratch dir;
    FakeScreen screen;
    PavuProgram program(dir);
    mjtest::CHttpCaptureServer service(mjtest::CHttpCaptureServer::Answer(200, "http://img.example/1.jpg\n"));
    CWebSettings web;
    web.SetScheme("http");
    // Points the image host at the local capture server, whose port is known only once it runs;
    // this must be set before UploadTo.
    web.SetImageHost(("127.0.0.1:" + std::to_string(service.Port())).c_str());
    program.app.SetWebSettings(web);
    CMyShareButton button;
    std::strcpy(button.m_szPictureText, "P");
    button.TakeScreenshot();
    button.UploadTo(kShareGameId, kShareImageType);

    const std::vector<std::string> requests = service.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // rfind with position 0 matches at the very start or not at all, so this is a prefix test on
    // the request line.
    EXPECT_EQ(requests[0].rfind("POST /img/upload?gameid=470&type=1 HTTP/1.1\r\n", 0), 0u) << requests[0];
    std::ifstream in(dir.root / "tempforqzone" / "pavu_1234.jpg", std::ios::binary);
    const std::string jpeg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An empty string is found in any request, so without this check the search for the file's
    // bytes below would prove nothing.
    ASSERT_FALSE(jpeg.empty());
    EXPECT_NE(requests[0].find("name=\"filename\""), std::string::npos);
    EXPECT_NE(requests[0].find(jpeg), std::string::npos);
    // The service ended its line with a bare LF; the stored reply ends it with CR LF.
    EXPECT_STREQ(button.m_strImageLinks, "http://img.example/1.jpg\r\n");
    std::map<std::string, std::string> params;
    for (auto& [k, v] : Params(button.SharePageAddress())) params[k] = v;
    EXPECT_EQ(params["pics"], "http://img.example/1.jpg\r\n|P");
}

// ---------------------------------------------------------------- the click

// Each step of a share written down, the upload answering a fixed reply.
class CStepShareButton : public CMyShareButton {
public:
    void TakeScreenshot() override { steps.push_back("shot"); }
    // Stands in for the network transfer and notes the address it was given, so the click test can
    // check how that was put together from the settings.
    CString UploadScreenshot(const char* pszUrl) override {
        steps.push_back(std::string("upload ") + pszUrl);
        return reply.c_str();
    }
    void OpenSharePage() override {
        steps.push_back("page");
        // The base method still runs, so the address is really built and reaches the recording
        // launcher as the "launch" step.
        CMyShareButton::OpenSharePage();
    }
    std::vector<std::string> steps;
    std::string reply = "line1\r\nline2\r\n";
};

struct ClickFixture : ::testing::Test {
    ClickFixture() {
        host.LoadPictures(mjtest::ResultWindowImages());
        // The fixture owns the link while the app holds only a plain pointer to it.
        link = std::make_unique<mjtest::CScriptedGameClient>(&host.app);
        host.app.pLink = link.get();
        CWebSettings web;
        web.SetScheme("http");
        web.SetImageHost("127.0.0.1:8089");
        web.SetShareHost("127.0.0.1:8090");
        host.app.SetWebSettings(web);
        // Answers true without starting anything. The button is still null until Add below
        // returns, hence the test before its step is noted.
        previous = PlatSetWebLauncher([this](const std::vector<std::string>& argv) {
            launched.push_back(argv);
            if (button != nullptr) button->steps.push_back("launch");
            return true;
        });
        button = host.engine.Add(new CStepShareButton());
    }
    // The launcher set above refers to this fixture, so the earlier one must be back before the
    // fixture is gone.
    ~ClickFixture() override { PlatSetWebLauncher(previous); }
    mjtest::CTableHost host;
    std::unique_ptr<mjtest::CScriptedGameClient> link;
    PlatWebLauncher previous;
    std::vector<std::vector<std::string>> launched;
    CStepShareButton* button = nullptr;
};

TEST_F(ClickFixture, ButtonIsMadeAndNamed) {
    ASSERT_NE(button->m_pButton, nullptr);
    EXPECT_STREQ(button->GetName(), "module_share");
    // Creating the button and adding it to the engine must not start a share.
    EXPECT_TRUE(button->steps.empty());
}

TEST_F(ClickFixture, ClickTellsTheTableThenShootsUploadsAndOpensThePage) {
    std::strcpy(button->m_szShareLink, "http://share.example/g");
    std::strcpy(button->m_szPictureText, "pic text");
    // The record carries the button's own id and the click code, as the button would receive it;
    // calling OnMessage directly needs no mouse input.
    MsgRecord click{button->GetId(), NM_SHARE_CLICK, 0, 0};
    EXPECT_EQ(button->OnMessage(&click), 1u);

    // The table message went out first, alone.
    ASSERT_EQ(link->sent.size(), 1u);
    EXPECT_EQ(link->sent[0].dwCode, GR_TABLE_MESSAGE);
    // The code is read as four bytes from offset 8, so the body must hold at least 12.
    ASSERT_GE(link->sent[0].body.size(), 12u);
    EXPECT_EQ(MJ_ReadU32(link->sent[0].body.data() + 8), GR_SHARE_NOTICE);
    const std::vector<std::string> steps = {
        "shot", "upload http://127.0.0.1:8089/img/upload?gameid=470&type=1", "page", "launch"};
    // Comparing the whole list pins the order as well as the absence of repeated steps: the
    // picture must exist before it is uploaded, and the reply must be there before the page
    // address is built.
    EXPECT_EQ(button->steps, steps);

    ASSERT_EQ(launched.size(), 1u);
    // The launcher gets two arguments, and the address is the second, whole and unsplit.
    ASSERT_EQ(launched[0].size(), 2u);
    const std::string& address = launched[0][1];
    EXPECT_EQ(address.rfind("http://127.0.0.1:8090/cgi-bin/qzshare/cgi_qzshare_onekey?url=", 0), 0u)
        << address;
    std::map<std::string, std::string> params;
    for (auto& [k, v] : Params(address)) params[k] = v;
    EXPECT_EQ(params["url"], "http://share.example/g");
    EXPECT_EQ(params["site"], "http://share.example/g");
    EXPECT_EQ(params["pics"], "line1\r\nline2\r\n|pic text");
    EXPECT_EQ(std::string(button->m_strImageLinks), "line1\r\nline2\r\n");
}

TEST_F(ClickFixture, ClickBeforeShareTextsOpensThePageWithoutLinks) {
    // Only the reply is set; the share link and the picture text keep the values the button
    // started with.
    button->reply = "img\r\n";
    MsgRecord click{button->GetId(), NM_SHARE_CLICK, 0, 0};
    button->OnMessage(&click);
    ASSERT_EQ(launched.size(), 1u);
    std::map<std::string, std::string> params;
    for (auto& [k, v] : Params(launched[0][1])) params[k] = v;
    EXPECT_EQ(params["url"], "");
    EXPECT_EQ(params["site"], "");
    // The separator stays although no picture text follows, because the reply is not empty.
    EXPECT_EQ(params["pics"], "img\r\n|");
}

TEST_F(ClickFixture, EveryMessageAnswersOneAndOnlyTheClickShares) {
    // The codes on either side of the click code catch a range test used in place of an exact
    // match.
    for (DWORD message :
         {DWORD{0}, DWORD{EM_LBUTTON_CLICK}, NM_SHARE_CLICK - 1, NM_SHARE_CLICK + 1, DWORD{0xFFFFFFFF}}) {
        MsgRecord record{button->GetId(), message, 0, 0};
        EXPECT_EQ(button->OnMessage(&record), 1u) << message;
    }
    EXPECT_TRUE(button->steps.empty());
    // No table message may go out either; the steps list alone would not show one.
    EXPECT_TRUE(link->sent.empty());
}

}  // namespace
