/*
 * Uploads one file as a multipart form over HTTP or HTTPS and collects the server's reply. An
 * upload first refuses an unusable host, path, mode or name, then builds the header texts, reads
 * the file into memory and posts the three body pieces from a worker thread while the caller
 * waits. The server must be set beforehand, as an empty host is refused. The conversion methods
 * keep their results in buffers owned by the object, and a later conversion into the same buffer
 * frees the earlier result.
 */
#include "game/ImageUploader.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/base/CodePage.h"
#include "platform/base/Paths.h"
#include "platform/base/Sync.h"
#include "platform/http/HttpPost.h"
#include "platform/win/Window.h"

const char CImageUploader::kBoundary[] = "------Boundray&Defined&by&WVX------";

namespace {

template <typename T>
size_t LengthOf(const T* p, int nLength) {
    // Null counts as empty even when a length is given. A negative length means the text is
    // terminated and is to be measured.
    if (p == nullptr) return 0;
    if (nLength >= 0) return static_cast<size_t>(nLength);
    size_t n = 0;
    while (p[n] != T{}) ++n;
    return n;
}

// A new terminated copy of the units, with its length.
template <typename T>
T* NewCopy(const T* p, size_t n) {
    T* pCopy = new T[n + 1];
    // An empty source may be null, so the copy is skipped; the result is still a real buffer
    // holding just the terminator.
    if (n > 0) memcpy(pCopy, p, n * sizeof(T));
    pCopy[n] = T{};
    return pCopy;
}

// Such a character would end the quoted name or the header line it is written into. Null holds
// none.
bool HoldsQuoteOrBreak(const char* psz) {
    return psz != nullptr && strpbrk(psz, "\"\r\n") != nullptr;
}

// A host the address can carry as it is: letters, digits, '.', '-', '_', or
// a bracketed IPv6 address.
bool IsUsableHost(const char* psz) {
    // The shortest accepted form has one character between the brackets, and "[::1]" passes. The
    // same address without brackets fails below, because ':' is not in the plain set. An empty
    // host would pass, so Upload tests for that first.
    if (*psz == '[') {
        const size_t n = strlen(psz);
        if (n < 3 || psz[n - 1] != ']') return false;
        for (size_t i = 1; i + 1 < n; ++i)
            if (!isxdigit(static_cast<unsigned char>(psz[i])) && psz[i] != ':' && psz[i] != '.') return false;
        return true;
    }
    for (const char* p = psz; *p != '\0'; ++p) {
        // The character tests need a non-negative value, which a plain char above 0x7F may not be.
        const unsigned char c = static_cast<unsigned char>(*p);
        if (!isalnum(c) && c != '.' && c != '-' && c != '_') return false;
    }
    return true;
}

// A path that goes on the request line as it is: starts with '/', printable
// ASCII without spaces or '#'.
bool IsUsablePath(const char* psz) {
    if (*psz != '/') return false;
    for (const char* p = psz; *p != '\0'; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        // '?', '&' and '=' pass, so the path may carry a query.
        if (c <= ' ' || c >= 0x7F || c == '#') return false;
    }
    return true;
}

// The file's bytes, read once; false when it holds more than nMax bytes. A
// missing or unreadable file reads as empty.
bool ReadFileOnce(const char* pszWinPath, size_t nMax, std::string& bytes) {
    bytes.clear();
    const std::string disk = MapPathToDisk(pszWinPath);
    FILE* pFile = fopen(disk.c_str(), "rb");
    if (pFile == nullptr) return true;
    char buf[8192];
    bool bFits = true;
    for (;;) {
        const size_t n = fread(buf, 1, sizeof buf, pFile);
        if (n == 0) break;
        // Tested before the append, so the result never grows past the limit, while a file of
        // exactly nMax bytes fits. With a limit of 10000, a first block of 8192 is kept and a
        // second of 1809 would make 10001, so reading stops.
        if (bytes.size() + n > nMax) {
            bFits = false;
            break;
        }
        bytes.append(buf, n);
    }
    fclose(pFile);
    return bFits;
}

// Splits the header block into its lines; its closing empty line ends it.
std::vector<std::string> HeaderLines(const CString& block) {
    std::vector<std::string> lines;
    const std::string text(block.GetString(), static_cast<size_t>(block.GetLength()));
    size_t at = 0;
    for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
        // "A: 1\r\nB: 2\r\n\r\n" gives two lines: the third search finds a break right where it
        // starts and ends the loop. Text after the last break is not returned.
        if (end == at) break;
        lines.push_back(text.substr(at, end - at));
    }
    return lines;
}

}  // namespace

CImageUploader::CImageUploader() : m_strBoundary(kBoundary) {
    strcpy(m_szPath, "/img/upload?gameid=0&type=1");
}

CImageUploader::~CImageUploader() {
    FreeUtf8();
    FreeMb();
    FreeWide();
}

// Pointer and length are reset along with the delete, so freeing twice does no harm. The other two
// work the same way.
void CImageUploader::FreeUtf8() {
    delete[] m_pUtf8Text;
    m_pUtf8Text = nullptr;
    m_nUtf8Length = 0;
}

void CImageUploader::FreeMb() {
    delete[] m_pMbText;
    m_pMbText = nullptr;
    m_nMbLength = 0;
}

void CImageUploader::FreeWide() {
    delete[] m_pWideText;
    m_pWideText = nullptr;
    m_nWideLength = 0;
}

void CImageUploader::SetServer(const char* pszHost, const char* pszPath, WORD wPort) {
    const char* pszH = pszHost != nullptr ? pszHost : "";
    const char* pszP = pszPath != nullptr ? pszPath : "";
    // The terminator needs a place too, so a text as long as the buffer is already too long. The
    // flags stay set until the next call, and Upload refuses on them.
    m_bHostTooLong = strlen(pszH) >= sizeof m_szHost;
    m_bPathTooLong = strlen(pszP) >= sizeof m_szPath;
    // A text that does not fit is kept out whole rather than cut.
    snprintf(m_szHost, sizeof m_szHost, "%s", m_bHostTooLong ? "" : pszH);
    snprintf(m_szPath, sizeof m_szPath, "%s", m_bPathTooLong ? "" : pszP);
    m_wPort = wPort;
}

BOOL CImageUploader::SetScheme(const char* pszScheme) {
    // The comparison is case-sensitive, so "HTTP" is refused. A refused scheme leaves the earlier
    // one in force.
    if (pszScheme == nullptr || (strcmp(pszScheme, "http") != 0 && strcmp(pszScheme, "https") != 0))
        return FALSE;
    m_strScheme = pszScheme;
    return TRUE;
}

int CImageUploader::Utf8ToWide(const char* pUtf8, int nLength) {
    FreeWide();
    const std::u16string wide = CodePageToWide(ECodePage::Utf8, pUtf8, LengthOf(pUtf8, nLength));
    m_pWideText = NewCopy(wide.data(), wide.size());
    m_nWideLength = static_cast<int>(wide.size());
    return m_nWideLength;
}

int CImageUploader::WideToUtf8(const char16_t* pWide, int nLength) {
    // Only the UTF-8 buffer is freed here, so the source may be the object's own wide buffer;
    // AnsiToUtf8 depends on that.
    FreeUtf8();
    const std::string utf8 = WideToCodePage(ECodePage::Utf8, pWide, LengthOf(pWide, nLength));
    m_pUtf8Text = NewCopy(utf8.data(), utf8.size());
    m_nUtf8Length = static_cast<int>(utf8.size());
    return m_nUtf8Length;
}

// There is no direct step between the two encodings, so the text goes through UTF-16 and both the
// wide and the UTF-8 buffer are replaced.
int CImageUploader::AnsiToUtf8(const char* pAnsi, int nLength) {
    FreeWide();
    const std::u16string wide = CodePageToWide(ECodePage::Ansi, pAnsi, LengthOf(pAnsi, nLength));
    m_pWideText = NewCopy(wide.data(), wide.size());
    m_nWideLength = static_cast<int>(wide.size());
    return WideToUtf8(m_pWideText, m_nWideLength);
}

// Goes through UTF-16 as well, replacing the wide and the multibyte buffer.
int CImageUploader::Utf8ToAnsi(const char* pUtf8, int nLength) {
    Utf8ToWide(pUtf8, nLength);
    FreeMb();
    const std::string ansi = WideToCodePage(ECodePage::Ansi, m_pWideText, static_cast<size_t>(m_nWideLength));
    m_pMbText = NewCopy(ansi.data(), ansi.size());
    m_nMbLength = static_cast<int>(ansi.size());
    return m_nMbLength;
}

// Unlike the conversions, a negative length here means nothing to copy, not a terminated text. The
// source must not lie in the multibyte buffer, which is freed first.
int CImageUploader::CopyRaw(const char* pData, int nLength) {
    FreeMb();
    const size_t n = pData != nullptr && nLength > 0 ? static_cast<size_t>(nLength) : 0;
    m_pMbText = NewCopy(pData, n);
    m_nMbLength = static_cast<int>(n);
    return m_nMbLength;
}

// A missing file, a directory, an error and an empty file all give 0. The error_code overloads
// report failures without throwing, and only the low 32 bits of the size are returned.
DWORD CImageUploader::GetLocalFileSize(const char* pszFilePath) {
    if (pszFilePath == nullptr) return 0;
    std::error_code ec;
    const std::filesystem::path path(MapPathToDisk(pszFilePath));
    if (!std::filesystem::is_regular_file(path, ec)) return 0;
    const auto nSize = std::filesystem::file_size(path, ec);
    if (ec) return 0;
    return static_cast<DWORD>(nSize & 0xFFFFFFFFu);
}

size_t CImageUploader::ReadReplyLines(const char* pData, size_t nLength, CString& strReply) {
    size_t at = 0;
    while (at < nLength) {
        const void* pEnd = memchr(pData + at, '\n', nLength - at);
        const size_t end =
            pEnd != nullptr ? static_cast<size_t>(static_cast<const char*>(pEnd) - pData) : nLength;
        size_t stop = end;
        // A '\r' is dropped only in front of a '\n'. "a\r\nb" therefore becomes "a\r\nb\r\n": the
        // last line gets a break even if it had none. Zero bytes are left out, and the text is
        // added to whatever strReply already holds.
        if (pEnd != nullptr && stop > at && pData[stop - 1] == '\r') --stop;
        std::string line;
        line.reserve(stop - at);
        for (size_t i = at; i < stop; ++i)
            if (pData[i] != '\0') line.push_back(pData[i]);
        strReply += CString(line);
        strReply += "\r\n";
        at = pEnd != nullptr ? end + 1 : nLength;
    }
    return nLength;
}

BOOL CImageUploader::BuildTexts(const char* pszFilePath, const char* pszFieldName) {
    const char* pszPath = pszFilePath != nullptr ? pszFilePath : "";
    if (HoldsQuoteOrBreak(pszFieldName) || HoldsQuoteOrBreak(pszPath)) return FALSE;
    const char* pszB = m_strBoundary.GetString();
    m_strRequestHeaders.Format(
        "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/xaml+xml,*/*\r\n"
        "Accept-Language: zh-cn\r\n"
        "Content-Type: multipart/form-data; boundary=%s\r\n"
        "Cache-Control: no-cache\r\n\r\n",
        pszB);
    m_strPartHeader.Empty();
    // Without a field name the part header stays empty, and the file's bytes go out with no part
    // of their own.
    if (pszFieldName != nullptr) {
        m_strPartHeader.Format("--%s\r\nContent-Disposition: form-data; name=\"%s\"; filename=\"%s\"\r\n",
                               pszB, pszFieldName, pszPath);
        const char* pszDot = strrchr(pszPath, '.');
        // With no dot the whole path is taken as the extension. For "C:\a.b\photo" the last dot
        // gives "b\photo", which matches no known type and falls to the general one.
        CString strExt(pszDot != nullptr ? pszDot + 1 : pszPath);
        strExt.MakeUpper();
        if (strExt == "JPG" || strExt == "JPEG")
            m_strPartHeader += "Content-Type: image/pjpeg\r\n\r\n";
        else if (strExt == "GIF")
            m_strPartHeader += "Content-Type: image/gif\r\n\r\n";
        else if (strExt == "PNG")
            m_strPartHeader += "Content-Type: image/x-png\r\n\r\n";
        else
            m_strPartHeader += "Content-Type: application/octet-stream\r\n\r\n";
    }
    // The leading break belongs to the delimiter, not to the file, whose bytes need not end in
    // one. The two dashes after the last boundary close the form.
    m_strTrailer.Format("\r\n--%s\r\nContent-Disposition: form-data; name=\"Submit\"\r\n\r\nsubmit\r\n--%s--",
                        pszB, pszB);
    return TRUE;
}

int CImageUploader::Upload(CString& strReply, const char* pszFilePath, const char* pszFieldName,
                           char** ppReplyData, int* pnReplyLength, int nBodyMode, int nReplyMode) {
    // Everything that can refuse the upload does so before anything is sent.
    if (m_bHostTooLong || m_szHost[0] == '\0' || !IsUsableHost(m_szHost)) return kNoConnection;
    if (m_bPathTooLong || !IsUsablePath(m_szPath)) return kRequestFailed;
    if (nBodyMode != 1 && nBodyMode != 2) return kRequestFailed;
    if (!BuildTexts(pszFilePath, pszFieldName)) return kRequestFailed;

    // The file is read once: the length announced is the length sent.
    std::string fileBytes;
    if (pszFilePath != nullptr && *pszFilePath != '\0' &&
        !ReadFileOnce(pszFilePath, kMaxFileBytes, fileBytes))
        return kRequestFailed;

    std::string partHeader(m_strPartHeader.GetString(), static_cast<size_t>(m_strPartHeader.GetLength()));
    std::string trailer(m_strTrailer.GetString(), static_cast<size_t>(m_strTrailer.GetLength()));
    // Mode 2 sends the texts as UTF-8 and mode 1 as they are; the file's bytes are not converted
    // in either.
    if (nBodyMode == 2) {
        AnsiToUtf8(partHeader.data(), static_cast<int>(partHeader.size()));
        // Copied out at once, because converting the trailer frees the buffer this result lies in.
        partHeader.assign(m_pUtf8Text, static_cast<size_t>(m_nUtf8Length));
        AnsiToUtf8(trailer.data(), static_cast<int>(trailer.size()));
        trailer.assign(m_pUtf8Text, static_cast<size_t>(m_nUtf8Length));
    }

    char szUrl[256];
    snprintf(szUrl, sizeof szUrl, "%s://%s:%u%s", m_strScheme.c_str(), m_szHost,
             static_cast<unsigned>(m_wPort), m_szPath);
    const std::vector<std::string> headers = HeaderLines(m_strRequestHeaders);
    // The pieces are made from pointers and lengths, so the three strings must stay unchanged
    // until the worker has been joined.
    const std::vector<MJ_HTTP_POST_PIECE> pieces = {{partHeader.data(), partHeader.size()},
                                                    {fileBytes.data(), fileBytes.size()},
                                                    {trailer.data(), trailer.size()}};
    MJ_HTTP_POST_OPTIONS opt;
    opt.dwConnectTimeoutMs = m_dwConnectTimeoutMs;
    opt.dwTotalTimeoutMs = m_dwTotalTimeoutMs;
    opt.nMaxReplyBytes = kMaxReplyBytes;
    opt.strAgent = m_strAgent;

    // The exchange runs on a worker; this thread waits in the window layer's
    // blocking wait, its windows presented and nothing dispatched.
    MJ_HTTP_POST_RESULT res;
    // The event starts unset and stays set once signalled, so a worker that finishes before the
    // wait begins does not leave this thread waiting.
    CEvent done(FALSE, TRUE);
    std::thread worker([&] {
        res = MJ_HttpPost(szUrl, headers, pieces, opt);
        done.SetEvent();
    });
    CEvent* pDone = &done;
    PlatWaitForEvents(&pDone, 1, INFINITE);
    // The worker uses these locals by reference, so it must have ended before the result is read
    // or the method returns.
    worker.join();

    if (res.eResult == EHttpResult::BadAddress) return kRequestFailed;
    // A truncated reply still counts as an answer, and its status and text are handled like those
    // of a complete one.
    if (res.eResult != EHttpResult::Ok && res.eResult != EHttpResult::Truncated) return kTransferFailed;
    if (res.nStatus != 200) return kBadStatus;

    // The reply line by line; what is left after the lines (nothing, as every
    // byte ends up in a line) goes out converted by the reply mode.
    const size_t nUsed = ReadReplyLines(res.strReply.data(), res.strReply.size(), strReply);
    const char* pRest = res.strReply.data() + nUsed;
    const int nRest = static_cast<int>(res.strReply.size() - nUsed);
    // In any other reply mode the two output arguments are left untouched.
    if (nReplyMode == 1 || nReplyMode == 2) {
        if (nReplyMode == 1)
            CopyRaw(pRest, nRest);
        else
            Utf8ToAnsi(pRest, nRest);
        // The pointer stays the object's property: the caller must not delete it, and it is valid
        // only until the multibyte buffer is next replaced or the uploader is destroyed.
        if (ppReplyData != nullptr) *ppReplyData = m_pMbText;
        if (pnReplyLength != nullptr) *pnReplyLength = m_nMbLength;
    }
    return kUploadOk;
}
