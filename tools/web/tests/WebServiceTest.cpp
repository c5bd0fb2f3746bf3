// The image service and share page stand-ins (tools/web, python3) on loopback:
// curl uploads stored and read back by the check tool, every configured fault
// as curl sees it, bad uploads answered 400 and kept as received, and the share
// page's record of a GBK percent-encoded query and of malformed ones, and the
// image service's seeded random answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/net/Socket.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/TempFolder.h"

namespace {

using mjtest::CTempFolder;

std::string Python() {
    std::string path;
    return MJ_FindProgram("/usr/bin/python3", &path) ? path : std::string("python3");
}
std::string Script(const char* pszName) {
    return std::string(MJ_SOURCE_ROOT) + "/tools/web/" + pszName;
}

// One stand-in service on a free port with its run folder.
class CService {
public:
    CService(const char* pszScript, const std::vector<std::string>& extra) {
        m_wPort = MJ_FreeLoopbackPort();
        std::vector<std::string> argv = {Python(), Script(pszScript),      "--folder", m_folder.Disk("run"),
                                         "--port", std::to_string(m_wPort)};
        argv.insert(argv.end(), extra.begin(), extra.end());
        EXPECT_TRUE(m_child.Start(argv, m_folder.Disk("service.log").c_str()));
        EXPECT_TRUE(MJ_WaitForListener(m_wPort, 20000, &m_child)) << m_folder.Read("service.log");
    }
    WORD Port() const { return m_wPort; }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(m_wPort) + path;
    }
    std::string Stored(int n) const { return m_folder.Read("run/" + std::to_string(n) + ".http"); }
    std::string StoredPath(int n) const { return m_folder.Disk("run/" + std::to_string(n) + ".http"); }
    const CTempFolder& Folder() const { return m_folder; }

private:
    CTempFolder m_folder;
    CChildProcess m_child;
    WORD m_wPort = 0;
};

struct CRun {
    int nExit = -1;
    std::string out;
};
// A program run to its end (at most 60 s), its output read back.
CRun RunToEnd(const CTempFolder& folder, const std::vector<std::string>& argv) {
    static int s_nRun = 0;
    const std::string log = folder.Disk("run-" + std::to_string(++s_nRun) + ".out");
    CChildProcess child;
    CRun r;
    if (!child.Start(argv, log.c_str())) return r;
    if (child.IsRunning(60000)) child.Stop();
    // The wait status: the exit code is its second byte.
    r.nExit = child.ExitStatus() >= 0 ? (child.ExitStatus() >> 8) & 0xFF : -1;
    r.out = folder.Read("run-" + std::to_string(s_nRun) + ".out");
    return r;
}

// curl with its status code written after the body it saved to a file.
struct CCurl {
    int nExit = -1;
    std::string body;
    std::string code;
};
CCurl Curl(const CTempFolder& folder, std::vector<std::string> args) {
    static int s_nCurl = 0;
    const std::string out = "curl-" + std::to_string(++s_nCurl) + ".body";
    std::vector<std::string> argv = {"curl", "-sS", "-o", folder.Disk(out), "-w", "\ncode=%{http_code}\n"};
    argv.insert(argv.end(), args.begin(), args.end());
    const CRun r = RunToEnd(folder, argv);
    CCurl c;
    c.nExit = r.nExit;
    c.body = folder.Read(out);
    const size_t at = r.out.find("code=");
    c.code = at != std::string::npos ? r.out.substr(at + 5, 3) : "";
    return c;
}

// One raw exchange: the bytes sent, the whole answer until the service closes.
std::string Exchange(WORD wPort, const std::string& request) {
    SOCKET s = MJ_CreateTcpSocket();
    DWORD dwAddr = 0;
    MJ_ResolveAddress("127.0.0.1", &dwAddr);
    MJ_Connect(s, dwAddr, wPort);
    EXPECT_NE(MJ_WaitSocket(s, FD_WRITE, 5000) & FD_WRITE, 0u);
    size_t sent = 0;
    while (sent < request.size()) {
        const int n = MJ_Send(s, request.data() + sent, static_cast<int>(request.size() - sent));
        if (n > 0)
            sent += static_cast<size_t>(n);
        else if (MJ_WaitSocket(s, FD_WRITE, 5000) == 0)
            break;
    }
    std::string answer;
    while (MJ_WaitSocket(s, FD_READ, 30000) & FD_READ) {
        char buf[4096];
        const int n = MJ_Recv(s, buf, sizeof(buf));
        if (n <= 0) break;
        answer.append(buf, static_cast<size_t>(n));
    }
    MJ_CloseSocket(s);
    return answer;
}

// Every byte value, and the sequences a multipart reader trips on.
std::string PictureBytes(size_t n) {
    std::string b;
    for (size_t i = 0; i < n; ++i) b.push_back(static_cast<char>((i * 37 + 11) & 0xFF));
    return b + "\r\n--\r\n\r\n--";
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(WebService, UploadsAreStoredAndParsedBack) {
    CService img("image_service.py", {});
    const CTempFolder& f = img.Folder();
    const std::string picture = PictureBytes(70000);
    f.Write("pic.jpg", picture);
    // curl's own multipart form, then a body built as the game builds it: its
    // boundary with '&', the file's part and a second part after it.
    const CCurl a =
        Curl(f, {"-F", "filename=@" + f.Disk("pic.jpg"), img.Url("/img/upload?gameid=470&type=1")});
    EXPECT_EQ(a.nExit, 0);
    EXPECT_EQ(a.code, "200");
    EXPECT_EQ(a.body, "http://127.0.0.1:" + std::to_string(img.Port()) + "/img/1.jpg");
    const std::string B = "------Bound&ary&of&the&game------";
    const std::string trailer =
        "\r\n--" + B + "\r\nContent-Disposition: form-data; name=\"Submit\"\r\n\r\nsubmit\r\n--" + B + "--";
    f.Write("body.bin", "--" + B + "\r\nContent-Disposition: form-data; name=\"filename\"; filename=\"" +
                            f.Disk("pic.jpg") + "\"\r\nContent-Type: image/pjpeg\r\n\r\n" + picture +
                            trailer);
    const CCurl b = Curl(f, {"-H", "Content-Type: multipart/form-data; boundary=" + B, "--data-binary",
                             "@" + f.Disk("body.bin"), img.Url("/img/upload?gameid=470&type=1")});
    EXPECT_EQ(b.code, "200");
    EXPECT_EQ(b.body, "http://127.0.0.1:" + std::to_string(img.Port()) + "/img/2.jpg");
    // The stored requests, read back by the check tool: the file bytes equal.
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(Has(img.Stored(n), "POST /img/upload?gameid=470&type=1 HTTP/1.1\r\n"));
        const std::string back = "back-" + std::to_string(n);
        const CRun check =
            RunToEnd(f, {Python(), Script("check_upload.py"), img.StoredPath(n), "--file-out", f.Disk(back)});
        EXPECT_EQ(check.nExit, 0) << check.out;
        EXPECT_TRUE(f.Read(back) == picture) << f.Read(back).size() << " bytes back";
        EXPECT_TRUE(Has(check.out, "\"length_matches\": true")) << check.out.substr(0, 400);
        EXPECT_TRUE(Has(check.out, "\"closed\": true"));
    }
    const CRun check = RunToEnd(f, {Python(), Script("check_upload.py"), img.StoredPath(2)});
    EXPECT_TRUE(Has(check.out, "\"boundary\": \"" + B + "\""));
    EXPECT_TRUE(Has(check.out, "\"Content-Type: image/pjpeg\"]"));
    EXPECT_TRUE(Has(check.out, "name=\\\"Submit\\\"\\r\\n\\r\\nsubmit\\r\\n--" + B + "--\""));
}

// Each configured fault as curl sees it.
TEST(WebService, EachFaultIsSeenAsConfigured) {
    const struct {
        const char* pszName;
        std::vector<std::string> config;
        std::vector<std::string> curl;  // before the address
        std::vector<int> exits;         // curl's exit codes that fit
        const char* pszCode;
        size_t nBody;  // 0: not checked
        const char* pszBodyHas;
    } kCases[] = {
        {"not found", {"--status", "404"}, {}, {0}, "404", 0, "/img/1.jpg"},
        {"a server error", {"--status", "500", "--body", "broken"}, {}, {0}, "500", 6, "broken"},
        // The same from a scenario's section.
        {"a server error by the scenario", {"--scenario", "SCENARIO"}, {}, {0}, "500", 8, "scripted"},
        {"two lines", {"--fault", "two-lines"}, {}, {0}, "200", 0, "/img/1.jpg\r\nhttp://"},
        {"a reply of 1 MiB", {"--fault", "large"}, {}, {0}, "200", 1u << 20, "/img/1.jpg"},
        // A 20 s delay by default; shorter here, against curl's own time-out.
        {"a delay", {"--fault", "delay", "--delay-seconds", "4"}, {"-m", "1"}, {28}, "000", 0, ""},
        {"closed after the headers", {"--fault", "close-after-headers"}, {}, {52, 55, 56}, "000", 0, ""},
    };
    CTempFolder scenarios;
    scenarios.Write("image.ini",
                    "; the image service's answer\n[IMAGE_SERVICE]\nStatus=500\nBody=scripted\n");
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszName);
        std::vector<std::string> config = c.config;
        for (std::string& a : config)
            if (a == "SCENARIO") a = scenarios.Disk("image.ini");
        CService img("image_service.py", config);
        const CTempFolder& f = img.Folder();
        f.Write("pic.jpg", PictureBytes(1000));
        std::vector<std::string> args = c.curl;
        args.insert(args.end(), {"-F", "filename=@" + f.Disk("pic.jpg"), img.Url("/img/upload")});
        const CCurl r = Curl(f, args);
        EXPECT_NE(std::find(c.exits.begin(), c.exits.end(), r.nExit), c.exits.end())
            << "curl exit " << r.nExit;
        EXPECT_EQ(r.code, c.pszCode);
        if (c.nBody != 0) {
            EXPECT_EQ(r.body.size(), c.nBody);
        }
        EXPECT_TRUE(Has(r.body, c.pszBodyHas)) << r.body.substr(0, 200);
        EXPECT_TRUE(Has(img.Stored(1), "POST /img/upload HTTP/1.1\r\n"));
    }
}

// Bad uploads are answered 400 and kept as they came; a body shorter than
// its length is waited for, then answered 400.
TEST(WebService, BadUploadsAreAnswered400AndStored) {
    CService img("image_service.py", {"--short-wait", "1"});
    const CTempFolder& f = img.Folder();
    const std::string head =
        "POST /img/upload HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data; boundary=BB\r\n";
    const std::string bigHeader = "--BB\r\nContent-Disposition: form-data; name=\"f\"; filename=\"" +
                                  std::string(5000, 'n') + "\"\r\n\r\nabc\r\n--BB--";
    const struct {
        const char* pszName;
        std::string request;
        const char* pszWhy;
    } kCases[] = {
        {"no boundary",
         "POST /img/upload HTTP/1.1\r\nHost: x\r\nContent-Type: image/jpeg\r\nContent-Length: 3\r\n\r\nabc",
         "no boundary"},
        {"a part header over 4 KiB",
         head + "Content-Length: " + std::to_string(bigHeader.size()) + "\r\n\r\n" + bigHeader,
         "a part header over 4 KiB"},
        {"a body shorter than its length", head + "Content-Length: 100\r\n\r\n--BB\r\nshort", ""},
    };
    int n = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszName);
        const std::string answer = Exchange(img.Port(), c.request);
        EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 400");
        EXPECT_TRUE(Has(answer, c.pszWhy));
        EXPECT_EQ(img.Stored(++n), c.request);
    }
    // Longer than the cap: refused, what came kept up to about the cap.
    f.Write("big.bin",
            "--BB\r\nContent-Disposition: form-data; name=\"f\"\r\n\r\n" + std::string(9u << 20, 'z'));
    const CCurl big = Curl(f, {"-H", "Content-Type: multipart/form-data; boundary=BB", "--data-binary",
                               "@" + f.Disk("big.bin"), img.Url("/img/upload")});
    EXPECT_TRUE(big.code == "400" || big.nExit != 0) << big.code;
    const size_t nStored = img.Stored(++n).size();
    EXPECT_GT(nStored, 8u << 20);
    EXPECT_LT(nStored, (8u << 20) + (1u << 20));
    // Nothing but numbered files in the run's folder.
    for (const auto& e : std::filesystem::directory_iterator(f.Disk("run")))
        EXPECT_EQ(e.path().extension(), ".http") << e.path();
}

// The random fault: every upload stored, each kind of answer once in eight,
// and the same answers to the same uploads under the same seed (a run that
// found a fault can be run again); another seed answers otherwise.
TEST(WebService, RandomAnswersFollowTheirSeed) {
    const std::string part =
        "--BB\r\nContent-Disposition: form-data; name=\"filename\"; filename=\"a.jpg\"\r\n"
        "Content-Type: image/jpeg\r\n\r\n" +
        PictureBytes(300) + "\r\n--BB--\r\n";
    const std::string upload =
        "POST /img/upload HTTP/1.1\r\nHost: x\r\nContent-Type: multipart/form-data; boundary=BB\r\n"
        "Content-Length: " +
        std::to_string(part.size()) + "\r\n\r\n" + part;
    constexpr int kUploads = 8;
    auto answers = [&](const char* pszSeed, std::string* pLog) {
        CService img("image_service.py", {"--fault", "random", "--seed", pszSeed, "--stall-seconds", "0.5",
                                          "--web-host", "img.test"});
        std::vector<std::string> out;
        for (int i = 1; i <= kUploads; ++i) {
            out.push_back(Exchange(img.Port(), upload));
            EXPECT_EQ(img.Stored(i), upload) << "upload " << i;
        }
        *pLog = img.Folder().Read("service.log");
        return out;
    };
    std::string log, again, other;
    const std::vector<std::string> first = answers("7", &log);
    EXPECT_EQ(answers("7", &again), first);
    EXPECT_NE(answers("8", &other), first);
    for (const char* kind : {"garbage", "status", "ok-bytes", "big", "short", "cut", "trickle", "stall"}) {
        size_t n = 0;
        for (size_t at = log.find(std::string(": random ") + kind + ","); at != std::string::npos;
             at = log.find(std::string(": random ") + kind + ",", at + 1))
            ++n;
        EXPECT_EQ(n, 1u) << kind << "\n" << log;
    }
    // The stall answers the link at last.
    EXPECT_TRUE(std::any_of(first.begin(), first.end(),
                            [](const std::string& a) { return Has(a, "http://img.test/img/"); }));
}

// The share page records each parameter decoded to its bytes, and flags a
// query that is not percent-encoded byte by byte.
TEST(WebService, TheSharePageDecodesAndFlags) {
    CService page("share_page.py", {});
    const std::string kGbkPics = "cdbcc6ac2026237c";  // "图片" & # | in GBK
    const struct {
        const char* pszName;
        std::string target;
        const char* pszStatus;
        std::vector<std::string> has;  // in the recorded line
    } kCases[] = {
        {"encoded byte by byte",
         "/share?url=http%3A%2F%2Fa.b%2Fc&pics=%CD%BC%C6%AC%20%26%23%7C&desc=",
         "HTTP/1.1 200",
         {"\"hex\": \"687474703a2f2f612e622f63\"", "\"hex\": \"" + kGbkPics + "\"", "\"malformed\": false"}},
        {"a raw '&' inside a value",
         "/share?desc=a&b&pics=x",
         "HTTP/1.1 200",
         {"\"malformed\": true", "a piece without '=': b"}},
        {"a raw byte above 0x7f",
         "/share?pics=\xCD\xBC",
         "HTTP/1.1 200",
         {"\"malformed\": true", "pics: a raw byte 0xcd", "\"hex\": \"cdbc\""}},
        {"a raw reserved byte",
         "/share?url=http://a",
         "HTTP/1.1 200",
         {"\"malformed\": true", "url: a raw ':'"}},
        {"a bad escape", "/share?title=%G1", "HTTP/1.1 200", {"title: a '%' without two hex digits"}},
        {"a query over 8 KiB", "/share?desc=" + std::string(8200, 'a'), "HTTP/1.1 414", {"\"status\": 414"}},
    };
    size_t nLine = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszName);
        const std::string answer = Exchange(page.Port(), "GET " + c.target + " HTTP/1.1\r\nHost: x\r\n\r\n");
        EXPECT_EQ(answer.substr(0, 12), c.pszStatus);
        std::string lines = page.Folder().Read("run/share.jsonl");
        std::vector<std::string> split;
        for (size_t at = 0, nl; (nl = lines.find('\n', at)) != std::string::npos; at = nl + 1)
            split.push_back(lines.substr(at, nl - at));
        ASSERT_EQ(split.size(), ++nLine);
        for (const std::string& h : c.has) EXPECT_TRUE(Has(split.back(), h)) << h << " in " << split.back();
    }
}

}  // namespace
