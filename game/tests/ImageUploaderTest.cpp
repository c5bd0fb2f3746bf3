// The image uploader against a loopback HTTP peer: the request byte for byte,
// every result code, the reply's lines and the text conversions.
#include "game/ImageUploader.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/MyQuickChat.h"
#include "platform/base/Gbk.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/HttpCaptureServer.h"
#include "testsupport/TempFolder.h"

using mjtest::CHttpCaptureServer;
using mjtest::CTempFolder;

namespace {

// Defined ahead of the header block and the trailer because both are built from it: constants in
// one source file are initialized in the order they stand, so moving it below them would splice in
// a string not yet constructed. A delimiter line in the body puts two more dashes in front of it.
const std::string kB = "------Boundray&Defined&by&WVX------";
// The block ends in an empty line. Host and Content-Length are not part of it, so the network
// tests look for those separately.
const std::string kRequestHeaders =
    "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/xaml+xml,*/*\r\n"
    "Accept-Language: zh-cn\r\n"
    "Content-Type: multipart/form-data; boundary=" +
    kB +
    "\r\n"
    "Cache-Control: no-cache\r\n\r\n";
// The leading CRLF ends the file's bytes, so it is there even when the file is empty. The closing
// delimiter carries two extra dashes and no line break after it; one more byte would also change
// the announced length.
const std::string kTrailer =
    "\r\n--" + kB + "\r\nContent-Disposition: form-data; name=\"Submit\"\r\n\r\nsubmit\r\n--" + kB + "--";

// The path goes between the quotes as given, without escaping or conversion. The caller therefore
// passes it in the encoding expected on the wire: UTF-8 for body mode 2, the GBK bytes for mode 1.
std::string PartHeader(const std::string& field, const std::string& path, const std::string& type) {
    return "--" + kB + "\r\nContent-Disposition: form-data; name=\"" + field + "\"; filename=\"" + path +
           "\"\r\nContent-Type: " + type + "\r\n\r\n";
}

// "截图" (screenshot) in GBK: a folder name the part header carries.
const std::string kGbkFolder = "\xbd\xd8\xcd\xbc";

struct SUpload {
    int nResult = 0;
    CString strReply;
    char* pData = nullptr;
    // Starts at -1 because 0 is the value a successful upload reports here; a failed one must
    // leave the -1.
    int nLength = -1;
    std::vector<std::string> requests;
};

// Runs one upload with an uploader of its own and gathers what came back together with what the
// server saw. The reply string is filled with pszReplyBefore first, which lets a test tell
// appending from overwriting.
SUpload RunUpload(CHttpCaptureServer& server, const std::string& path, int nBodyMode = 2, int nReplyMode = 2,
                  const char* pszField = "filename", const char* pszReplyBefore = "") {
    CImageUploader up;
    up.SetServer("127.0.0.1", "/img/upload?gameid=470&type=1", server.Port());
    // Set before the upload because one of the peers used here never answers, and the test has to
    // come to an end with it.
    up.SetTimeouts(2000, 2000);
    SUpload r;
    r.strReply = pszReplyBefore;
    r.nResult = up.Upload(r.strReply, path.c_str(), pszField, &r.pData, &r.nLength, nBodyMode, nReplyMode);
    if (r.pData != nullptr) r.pData = nullptr;  // the buffer went with the uploader
    r.requests = server.Requests();
    return r;
}

// Takes the digits between the header name and the next line break. The 18 is the length of the
// searched text, its leading CRLF included: a match at 50 puts the value at 68, and a line break
// at 71 gives 71 - 68 = 3 digits. A missing header gives an empty string, which equals no number
// and so fails the comparison.
std::string ContentLengthOf(const std::string& request) {
    const size_t at = request.find("\r\nContent-Length: ");
    if (at == std::string::npos) return "";
    return request.substr(at + 18, request.find("\r\n", at + 18) - at - 18);
}

}  // namespace

// Checks the three texts without any network. The extension decides the content type regardless of
// case, and it is what follows the last dot: in "\shot.png\file" that is "png\file", which matches
// no known type.
TEST(ImageUploader, TextsByteForByte) {
    EXPECT_EQ(std::string(CImageUploader::kBoundary), kB);
    EXPECT_EQ(kB.size(), 35u);
    struct Case {
        const char* path;
        const char* type;
    } cases[] = {
        {"\\shot\\a.PNG", "image/x-png"},
        {"\\shot\\a.png", "image/x-png"},
        {"\\shot\\a.jpeg", "image/pjpeg"},
        {"\\shot\\a.JPG", "image/pjpeg"},
        {"\\shot\\a.gif", "image/gif"},
        {"\\shot\\a.bmp", "application/octet-stream"},
        {"\\shot\\nodot", "application/octet-stream"},
        {"\\shot.png\\file", "application/octet-stream"},
        {"png", "image/x-png"},  // no dot: the whole path decides
        {"", "application/octet-stream"},
    };
    // Each row gets a fresh uploader, so a text left over from the previous path cannot make a row
    // pass.
    for (const Case& c : cases) {
        CImageUploader up;
        ASSERT_TRUE(up.BuildTexts(c.path, "filename")) << c.path;
        EXPECT_EQ(std::string(up.GetRequestHeaders().GetString()), kRequestHeaders);
        EXPECT_EQ(std::string(up.GetPartHeader().GetString()), PartHeader("filename", c.path, c.type))
            << c.path;
        EXPECT_EQ(std::string(up.GetTrailer().GetString()), kTrailer);
    }
    // With a null field name there is no file part: the part header stays empty, yet the call
    // succeeds and the trailer is still built.
    CImageUploader up;
    ASSERT_TRUE(up.BuildTexts("a.png", nullptr));
    EXPECT_TRUE(up.GetPartHeader().IsEmpty());
    EXPECT_EQ(std::string(up.GetTrailer().GetString()), kTrailer);
}

TEST(ImageUploaderNet, GoldenRequestWithAChinesePathInUtf8) {
    CTempFolder tmp;
    // The folder is created under its UTF-8 name while the uploader is handed the GBK path, so
    // finding the file depends on the name being converted on the way to the disk.
    std::filesystem::create_directories(tmp.Disk(GbkToUtf8(kGbkFolder)));
    // The length is given because the bytes hold a NUL; built from the bare literal the string
    // would stop after the first byte. The NUL and 0xFF show that the file travels as binary, not
    // as text.
    const std::string bytes("\x01\x00\xff", 3);
    tmp.Write(GbkToUtf8(kGbkFolder) + "/pavu_1234.jpg", bytes);
    const std::string winPath = tmp.Win(kGbkFolder + "/pavu_1234.jpg");
    // Makes sure the path really has backslashes; otherwise the comparison below would not cover a
    // Windows-shaped path.
    ASSERT_NE(winPath.find('\\'), std::string::npos);

    CHttpCaptureServer server(CHttpCaptureServer::Answer(200, "http://127.0.0.1/img/1.jpg"));
    const SUpload r = RunUpload(server, winPath, 2, 2, "filename", "before");
    EXPECT_EQ(r.nResult, 100);
    // The reply is appended to what the caller had, and a line that arrives without a break gets
    // CRLF.
    EXPECT_EQ(std::string(r.strReply.GetString()), "beforehttp://127.0.0.1/img/1.jpg\r\n");
    // The one line was moved into the reply string, so nothing is left over to hand out.
    EXPECT_EQ(r.nLength, 0);
    ASSERT_EQ(r.requests.size(), 1u);

    // The body: the part header in UTF-8 naming the Windows-shaped path, the
    // file's bytes, the trailer; announced as exactly that many bytes.
    const std::string golden = PartHeader("filename", GbkToUtf8(winPath), "image/pjpeg") + bytes + kTrailer;
    // Part header, file bytes and trailer are compared as one string, so a stray byte at either
    // seam shows up. The size of the same string then checks the announced length.
    const std::string body = CHttpCaptureServer::Body(r.requests[0]);
    EXPECT_EQ(body, golden);
    EXPECT_EQ(ContentLengthOf(r.requests[0]), std::to_string(golden.size()));

    // The head: the request line, then the library's Host and Content-Length
    // among the header block's own lines.
    const std::string head = CHttpCaptureServer::Head(r.requests[0]);
    // A reverse search limited to position 0 is a "starts with" test: it gives 0 when the head
    // begins with the request line and npos otherwise.
    EXPECT_EQ(head.rfind("POST /img/upload?gameid=470&type=1 HTTP/1.1\r\n", 0), 0u) << head;
    // Each line is searched with a CRLF in front, so it has to start a line of the head. Their
    // order is not checked here.
    for (const std::string& line : std::vector<std::string>{
             "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, "
             "application/xaml+xml,*/*\r\n",
             "Accept-Language: zh-cn\r\n", "Content-Type: multipart/form-data; boundary=" + kB + "\r\n",
             "Cache-Control: no-cache\r\n"})
        EXPECT_NE(head.find("\r\n" + line), std::string::npos) << line;
    // An Expect header would ask the server for an interim answer before the body is sent. The
    // agent line is absent because RunUpload sets no agent; the image service test sets one and
    // finds it.
    EXPECT_EQ(head.find("Expect:"), std::string::npos);
    EXPECT_EQ(head.find("User-Agent:"), std::string::npos);
}

// An empty file and a missing one give the same body, part header straight into trailer, and both
// count as success with 100. A missing file is thus not reported to the caller.
TEST(ImageUploaderNet, EmptyMissingAndRawBodies) {
    CTempFolder tmp;
    tmp.Write("empty.png", "");
    tmp.Write("three.gif", "abc");
    const std::string gbkPath = tmp.Win(kGbkFolder + ".gif");  // missing, GBK name
    struct Case {
        std::string path;
        int nBodyMode;
        std::string body;
    } cases[] = {
        {tmp.Win("empty.png"), 2, PartHeader("filename", tmp.Win("empty.png"), "image/x-png") + kTrailer},
        {tmp.Win("missing.png"), 2, PartHeader("filename", tmp.Win("missing.png"), "image/x-png") + kTrailer},
        {tmp.Win("three.gif"), 1,
         PartHeader("filename", tmp.Win("three.gif"), "image/gif") + "abc" + kTrailer},
        // Body mode 1 sends the GBK bytes of the path as they are.
        {gbkPath, 1, PartHeader("filename", gbkPath, "image/gif") + kTrailer},
    };
    // A new server for each row keeps the request count at exactly one.
    for (const Case& c : cases) {
        CHttpCaptureServer server(CHttpCaptureServer::Answer(200, "ok"));
        const SUpload r = RunUpload(server, c.path, c.nBodyMode);
        EXPECT_EQ(r.nResult, 100) << c.path;
        ASSERT_EQ(r.requests.size(), 1u) << c.path;
        EXPECT_EQ(CHttpCaptureServer::Body(r.requests[0]), c.body) << c.path;
        EXPECT_EQ(ContentLengthOf(r.requests[0]), std::to_string(c.body.size())) << c.path;
    }
}

// Each row breaks one rule and leaves the rest valid, so the code belongs to that rule: 101 for
// the host, 102 for the request path, body mode, field name, file path or file size. A quote or
// line break in the field or path would end the quoted header value early, since nothing escapes
// it.
TEST(ImageUploaderNet, RefusalsSendNothing) {
    CTempFolder tmp;
    tmp.Write("a.png", "abc");
    // Over the size cap: refused rather than cut.
    tmp.Write("big.png", "");
    // Growing the empty file gives one byte more than the cap without building such a string in
    // memory.
    std::filesystem::resize_file(tmp.Disk("big.png"), CImageUploader::kMaxFileBytes + 1);
    const std::string ok = tmp.Win("a.png");
    const std::string longText(100, 'h');
    struct Case {
        const char* what;
        std::string host;
        std::string path;
        std::string file;
        const char* field;
        int nBodyMode;
        int want;
    } cases[] = {
        {"empty host", "", "/img/upload", ok, "filename", 2, 101},
        {"host of 100", longText, "/img/upload", ok, "filename", 2, 101},
        {"host with a slash", "127.0.0.1/x", "/img/upload", ok, "filename", 2, 101},
        {"path of 100", "127.0.0.1", "/" + std::string(99, 'p'), ok, "filename", 2, 102},
        {"path with a space", "127.0.0.1", "/img/upload x", ok, "filename", 2, 102},
        {"body mode 3", "127.0.0.1", "/img/upload", ok, "filename", 3, 102},
        {"body mode 0", "127.0.0.1", "/img/upload", ok, "filename", 0, 102},
        {"field with a quote", "127.0.0.1", "/img/upload", ok, "file\"name", 2, 102},
        {"field with CR", "127.0.0.1", "/img/upload", ok, "file\rname", 2, 102},
        {"field with LF", "127.0.0.1", "/img/upload", ok, "file\nname", 2, 102},
        {"path with a quote", "127.0.0.1", "/img/upload", tmp.Win("a\"b.png"), "filename", 2, 102},
        {"path with LF", "127.0.0.1", "/img/upload", tmp.Win("a\nb.png"), "filename", 2, 102},
        {"file over 16 MiB", "127.0.0.1", "/img/upload", tmp.Win("big.png"), "filename", 2, 102},
    };
    // One server serves all rows, so the final check for no requests covers every refusal at once.
    CHttpCaptureServer server(CHttpCaptureServer::Answer(200, "ok"));
    for (const Case& c : cases) {
        CImageUploader up;
        up.SetServer(c.host.c_str(), c.path.c_str(), server.Port());
        CString strReply = "kept";
        // A recognizable non-null value: if a refused call cleared or replaced the pointer, the
        // comparison after it would notice. The -7 does the same for the length.
        char* pData = reinterpret_cast<char*>(&up);
        int nLength = -7;
        EXPECT_EQ(up.Upload(strReply, c.file.c_str(), c.field, &pData, &nLength, c.nBodyMode, 2), c.want)
            << c.what;
        EXPECT_EQ(strReply, "kept") << c.what;
        EXPECT_EQ(pData, reinterpret_cast<char*>(&up)) << c.what;
        EXPECT_EQ(nLength, -7) << c.what;
    }
    EXPECT_TRUE(server.Requests().empty());
}

TEST(ImageUploaderNet, RepliesAndTransferFailures) {
    using EMode = CHttpCaptureServer::EMode;
    CTempFolder tmp;
    tmp.Write("a.jpg", "abc");
    // 1,048,576 bytes without a line break, more than the reply cap. The upload still succeeds:
    // the first kMaxReplyBytes bytes come back as one line, closed with CRLF.
    const std::string huge(1 << 20, 'x');
    // The replies fix the line rules: LF or CRLF ends a line, a lone CR stays in the text, a NUL
    // is dropped, and an empty reply adds not even a CRLF. A status of 404 or 500 gives 104 and
    // its body is kept out of the reply; a broken or missing answer gives 500.
    struct Case {
        const char* what;
        std::string answer;
        EMode eMode;
        int want;
        std::string reply;  // after "old\r\n"
    } cases[] = {
        {"one line without a break", CHttpCaptureServer::Answer(200, "http://h/1.jpg"), EMode::Answer, 100,
         "http://h/1.jpg\r\n"},
        {"two lines", CHttpCaptureServer::Answer(200, "a\r\nb\n"), EMode::Answer, 100, "a\r\nb\r\n"},
        {"CR without LF", CHttpCaptureServer::Answer(200, "a\rb"), EMode::Answer, 100, "a\rb\r\n"},
        {"a NUL", CHttpCaptureServer::Answer(200, std::string("a\0b", 3)), EMode::Answer, 100, "ab\r\n"},
        {"empty", CHttpCaptureServer::Answer(200, ""), EMode::Answer, 100, ""},
        {"1 MiB cut at the cap", CHttpCaptureServer::Answer(200, huge), EMode::Answer, 100,
         huge.substr(0, CImageUploader::kMaxReplyBytes) + "\r\n"},
        {"404", CHttpCaptureServer::Answer(404, "not here"), EMode::Answer, 104, ""},
        {"500", CHttpCaptureServer::Answer(500, "x"), EMode::Answer, 104, ""},
        {"closed after the headers", "", EMode::CloseAtOnce, 500, ""},
        {"never answers", "", EMode::Silent, 500, ""},
    };
    for (const Case& c : cases) {
        CHttpCaptureServer server(c.answer, c.eMode);
        const SUpload r = RunUpload(server, tmp.Win("a.jpg"), 2, 2, "filename", "old\r\n");
        EXPECT_EQ(r.nResult, c.want) << c.what;
        EXPECT_EQ(std::string(r.strReply.GetString()), "old\r\n" + c.reply) << c.what;
        // Out arguments are set on success only.
        EXPECT_EQ(r.nLength, c.want == 100 ? 0 : -1) << c.what;
    }

    // Nobody listens on this port, so the connection itself fails, with the same 500 as a lost
    // answer. Null out pointers are accepted on this path.
    CImageUploader up;
    up.SetServer("127.0.0.1", "/img/upload", mjtest::ClosedPort());
    CString strReply;
    EXPECT_EQ(up.Upload(strReply, tmp.Win("a.jpg").c_str(), "filename", nullptr, nullptr, 2, 2), 500);
    EXPECT_TRUE(strReply.IsEmpty());
}

// The complete lines reach the reply string in all three modes; the mode decides about the out
// arguments. Modes 1 and 2 set them, mode 3 leaves them as they were.
TEST(ImageUploaderNet, ReplyModesHandOutTheRemainderOrNothing) {
    CTempFolder tmp;
    tmp.Write("a.jpg", "abc");
    for (int nReplyMode : {1, 2, 3}) {
        CHttpCaptureServer server(CHttpCaptureServer::Answer(200, "line"));
        CImageUploader up;
        up.SetServer("127.0.0.1", "/img/upload", server.Port());
        CString strReply;
        char sentinel = 's';
        char* pData = &sentinel;
        int nLength = -1;
        EXPECT_EQ(up.Upload(strReply, tmp.Win("a.jpg").c_str(), "filename", &pData, &nLength, 2, nReplyMode),
                  100);
        EXPECT_EQ(strReply, "line\r\n");
        if (nReplyMode == 3) {
            EXPECT_EQ(pData, &sentinel);
            EXPECT_EQ(nLength, -1);
        } else {
            // The pointer is the uploader's own text buffer, not a copy: the caller must not free
            // it or use it after the uploader is gone. "line" was consumed whole, so it points at
            // the terminator and the length is 0.
            EXPECT_EQ(pData, up.GetMbText()) << nReplyMode;
            ASSERT_NE(pData, nullptr);
            EXPECT_EQ(nLength, 0);
            EXPECT_EQ(*pData, '\0');
        }
    }
}

TEST(ImageUploader, ConversionsRoundTripAndMarkBadBytes) {
    CImageUploader up;
    // The quick chat phrases serve as real GBK text. Each goes to UTF-8, is compared with the
    // separate GbkToUtf8, and must come back with the same bytes and length.
    for (const CString& phrase : QuickChatPhrases()) {
        const std::string gbk(phrase.GetString(), static_cast<size_t>(phrase.GetLength()));
        const int n = up.AnsiToUtf8(gbk.c_str());
        EXPECT_EQ(std::string(up.GetUtf8Text(), static_cast<size_t>(n)), GbkToUtf8(gbk));
        // The input here is the uploader's own UTF-8 buffer. This works because the result goes to
        // the other buffer, the one GetMbText returns; sharing one buffer would overwrite the
        // input while it is being read.
        EXPECT_EQ(up.Utf8ToAnsi(up.GetUtf8Text(), n), static_cast<int>(gbk.size()));
        EXPECT_EQ(std::string(up.GetMbText()), gbk);
    }
    // A bad byte becomes one question mark and conversion goes on with the next byte: a GBK lead
    // 0x81 before a space gives "? " with the space kept, and a UTF-8 sequence cut after two bytes
    // gives two marks. A valid character that GBK lacks gives a single mark for its four bytes.
    // Some literals are split because a following "b" would be read as another hex digit.
    struct Case {
        const char* what;
        std::string in;
        bool bFromAnsi;
        std::string out;
    } cases[] = {
        {"GBK 0xFF",
         "a\xff"
         "b",
         true, "a?b"},
        {"GBK lead at the end", "a\x81", true, "a?"},
        {"GBK lead, bad trail", "\x81\x20z", true, "? z"},
        {"UTF-8 stray continuation",
         "a\x80"
         "b",
         false, "a?b"},
        {"UTF-8 cut sequence", "a\xe4\xb8", false, "a??"},
        {"not in GBK",
         "a\xf0\x9f\x98\x80"
         "b",
         false, "a?b"},
        {"overlong UTF-8", "\xc0\xaf", false, "??"},
    };
    for (const Case& c : cases) {
        if (c.bFromAnsi) {
            const int n = up.AnsiToUtf8(c.in.c_str(), static_cast<int>(c.in.size()));
            EXPECT_EQ(std::string(up.GetUtf8Text(), static_cast<size_t>(n)), c.out) << c.what;
        } else {
            const int n = up.Utf8ToAnsi(c.in.c_str(), static_cast<int>(c.in.size()));
            EXPECT_EQ(std::string(up.GetMbText(), static_cast<size_t>(n)), c.out) << c.what;
        }
    }
    // UTF-16 in and out, a lone surrogate marked.
    const char16_t wide[] = {u'a', 0xD800, u'b', 0};
    EXPECT_EQ(up.WideToUtf8(wide), 3);
    EXPECT_STREQ(up.GetUtf8Text(), "a?b");
    EXPECT_EQ(up.Utf8ToWide("\xe4\xb8\xad"
                            "x"),
              2);
    // The bytes E4 B8 AD carry the bits 4, 38 and 2D, which join to 0x4E2D. With the "x" that
    // makes two units, and the terminator stands at index 2.
    EXPECT_EQ(up.GetWideText()[0], u'\u4e2d');
    EXPECT_EQ(up.GetWideText()[2], u'\0');
    // Raw bytes, a NUL among them, terminated.
    EXPECT_EQ(up.CopyRaw("a\0b", 3), 3);
    // Four bytes are read for a copy of three, so the terminator behind the copied NUL and "b" is
    // checked too.
    EXPECT_EQ(std::string(up.GetMbText(), 4), std::string("a\0b\0", 4));
}

// A missing file and a folder both report 0, so a size of 0 does not prove that an empty file
// exists.
TEST(ImageUploader, FileSize) {
    CTempFolder tmp;
    tmp.Write("a.jpg", "12345");
    EXPECT_EQ(CImageUploader::GetLocalFileSize(tmp.Win("a.jpg").c_str()), 5u);
    EXPECT_EQ(CImageUploader::GetLocalFileSize(tmp.Win("none.jpg").c_str()), 0u);
    EXPECT_EQ(CImageUploader::GetLocalFileSize(tmp.WinPath().c_str()), 0u);
}

namespace {

std::string SourceFile(const std::string& rel) {
    return mjtest::ReadWholeFile(std::string(MJ_SOURCE_ROOT) + "/" + rel);
}

// The search resumes behind the inserted text, so a replacement that contains the placeholder is
// not expanded again. The placeholder must not be empty, as an empty one matches at every
// position.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
}

}  // namespace

// The image service stand-in stores the request as received; it is compared
// with the golden head (its Host and agent lines left out) and body.
TEST(ImageUploaderNet, TheImageServiceReceivesTheGoldenRequest) {
    std::string python;
    // A missing python3 fails the test; it is not skipped.
    ASSERT_TRUE(MJ_FindProgram("python3", &python));
    CTempFolder tmp;
    const WORD wPort = MJ_FreeLoopbackPort();
    CChildProcess service;
    ASSERT_TRUE(service.Start({python, std::string(MJ_SOURCE_ROOT) + "/tools/web/image_service.py",
                               "--folder", tmp.Disk("run"), "--port", std::to_string(wPort)},
                              tmp.Disk("service.log").c_str()));
    // The upload must wait until the service listens, or it would find a closed port and return
    // 500. The service's log is printed if it does not come up.
    ASSERT_TRUE(MJ_WaitForListener(wPort, 20000, &service)) << tmp.Read("service.log");

    std::filesystem::create_directories(tmp.Disk(GbkToUtf8(kGbkFolder)));
    tmp.Write(GbkToUtf8(kGbkFolder) + "/pavu_1234.jpg", "\xff\xd8\xff");
    const std::string winPath = tmp.Win(kGbkFolder + "/pavu_1234.jpg");
    CImageUploader up;
    up.SetServer("127.0.0.1", "/img/upload?gameid=470&type=1", wPort);
    up.SetAgent("agent/1");
    CString strReply;
    char* pData = nullptr;
    int nLength = -1;
    ASSERT_EQ(up.Upload(strReply, winPath.c_str(), "filename", &pData, &nLength, 2, 2), 100);
    EXPECT_EQ(strReply, ("http://127.0.0.1:" + std::to_string(wPort) + "/img/1.jpg\r\n").c_str());
    // The service is stopped before its stored request is read back.
    service.Stop();

    const std::string stored = tmp.Read("run/1.http");
    std::string body = SourceFile("game/tests/data/image_upload_body.golden");
    // The temporary folder differs from run to run, so the golden body has a placeholder for the
    // path. It is filled in UTF-8 because body mode 2 is used.
    ReplaceAll(body, "{PATH}", GbkToUtf8(winPath));
    EXPECT_TRUE(CHttpCaptureServer::Body(stored) == body) << CHttpCaptureServer::Body(stored);
    std::string head = SourceFile("game/tests/data/image_upload_head.golden");
    // The length can be filled in only now, since the size of the body depends on the path just
    // inserted.
    ReplaceAll(head, "{LENGTH}", std::to_string(body.size()));
    std::string got;
    // Host changes with the port and the agent line is this test's own, so both are left out here
    // and checked by themselves below. The other lines get their CRLF back and must match in
    // order.
    for (const std::string& line : mjtest::SplitCrLfLines(CHttpCaptureServer::Head(stored)))
        if (line.rfind("Host: ", 0) != 0 && line.rfind("User-Agent: ", 0) != 0) got += line + "\r\n";
    EXPECT_EQ(got, head);
    EXPECT_NE(stored.find("\r\nHost: 127.0.0.1:" + std::to_string(wPort) + "\r\n"), std::string::npos);
    EXPECT_NE(stored.find("\r\nUser-Agent: agent/1\r\n"), std::string::npos);
}
