/*
 * Uploads one local file by FTP over TLS, either on the calling thread or on a worker that reports
 * back. The starter copies its arguments into a heap job; the worker runs the blocking upload on
 * it, hands the result to the callback and then offers the job to a window through the registered
 * poster. If the post succeeds the window owns the job, otherwise the worker deletes it. The
 * poster is shared by all workers and read only once an upload has ended, so it can still be set
 * after the start.
 */
#include "platform/http/FtpUpload.h"

#include <curl/curl.h>

#include <sys/stat.h>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "platform/base/Gbk.h"
#include "platform/base/Paths.h"
#include "platform/http/CurlCommon.h"

namespace {

std::atomic<FtpPostFn> g_pfnPost{nullptr};

// Zero-fills the field first and limits the copy to nSize - 1 bytes, so a terminator remains; null
// becomes an empty text.
void CopyText(char* pOut, size_t nSize, const char* pszText) {
    std::memset(pOut, 0, nSize);
    if (pszText == nullptr) return;
    const size_t n = GbkSafeCut(pszText, std::strlen(pszText), nSize - 1);
    std::memcpy(pOut, pszText, n);
}

// A host name or address, nothing that could change the address's meaning.
bool IsPlainHost(const char* psz) {
    // Refusing ':', '@' and '/' keeps the text from bringing its own port, account or path into
    // the URL. IPv6 literals fail here too.
    if (psz == nullptr || *psz == '\0') return false;
    for (const char* p = psz; *p != '\0'; ++p) {
        const char c = *p;
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
              c == '-'))
            return false;
    }
    return true;
}

// Folder and name as path components, each escaped; the server's own root
// for an empty folder.
bool BuildPath(CURL* c, const char* pszFolder, const char* pszName, std::string* pOut) {
    // Converted before the checks because a GBK trail byte can be 0x5C, which would read as a
    // backslash. Nothing is put between folder and name: "a" and "b" make "/ab".
    const std::string joined = GbkToUtf8(std::string(pszFolder) + pszName);
    std::string path;
    size_t start = 0;
    bool bLast = false;
    while (!bLast) {
        size_t end = joined.find('/', start);
        if (end == std::string::npos) {
            end = joined.size();
            bLast = true;
        }
        const std::string part = joined.substr(start, end - start);
        if (part == "." || part == ".." || part.find('\\') != std::string::npos) return false;
        // Empty parts inside the path are dropped, so "a//b/" with "c.txt" gives "/a/b/c.txt"; an
        // empty last part means there is no name and fails.
        if (!part.empty() || bLast) {
            if (bLast && part.empty()) return false;  // no file name
            char* pEsc = curl_easy_escape(c, part.c_str(), static_cast<int>(part.size()));
            if (pEsc == nullptr) return false;
            path += "/";
            path += pEsc;
            curl_free(pEsc);
        }
        start = end + 1;
    }
    *pOut = path;
    return true;
}

}  // namespace

void MJ_SetFtpPoster(FtpPostFn pfn) {
    g_pfnPost.store(pfn);
}

MJ_FTP_RESULT MJ_FtpUploadRun(FtpUploadJob* pJob, const MJ_FTP_OPTIONS& opt) {
    MJ_FTP_RESULT result;
    if (pJob == nullptr) return result;
    MJ_CurlGlobalInit();
    // Lives from before the handle is made until after its clean-up, so the wait at exit covers
    // everything libcurl does here.
    const CCurlTransfer running;
    const std::string local = MapPathToDisk(pJob->szLocal);
    FILE* pFile = local.empty() ? nullptr : std::fopen(local.c_str(), "rb");
    struct stat st {};
    CURL* c = curl_easy_init();
    std::string path;
    if (pFile == nullptr || fstat(fileno(pFile), &st) != 0) {
        result.strError = "the local file cannot be read";
    } else if (!IsPlainHost(pJob->szHost)) {
        result.strError = "the server is not a plain host name";
    } else if (c == nullptr || !BuildPath(c, pJob->szFolder, pJob->szName, &path)) {
        result.strError = "the remote name is not a plain file name";
    } else {
        char szError[CURL_ERROR_SIZE] = {};
        const std::string url = "ftp://" + std::string(pJob->szHost) + ":" + std::to_string(opt.nPort) + path;
        curl_easy_setopt(c, CURLOPT_URL, url.c_str());
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
        // ALL ends the transfer when either connection cannot use TLS, where TRY would carry on in
        // plain text.
        curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
        curl_easy_setopt(c, CURLOPT_FTPSSLAUTH, static_cast<long>(CURLFTPAUTH_TLS));
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!opt.strCaFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, opt.strCaFile.c_str());
        curl_easy_setopt(c, CURLOPT_USERNAME, pJob->szUser);
        curl_easy_setopt(c, CURLOPT_PASSWORD, pJob->szPassword);
        curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, 0L);
        curl_easy_setopt(c, CURLOPT_READDATA, pFile);
        curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(st.st_size));
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(opt.dwConnectTimeoutMs));
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(opt.dwTotalTimeoutMs));
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_ERRORBUFFER, szError);
        // Progress calls are off by default; without this line the exit could not stop the upload.
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, MJ_CurlStopAtExit);
        const CURLcode rc = curl_easy_perform(c);
        if (rc == CURLE_OK) {
            result.bOk = TRUE;
        } else {
            result.strError = szError[0] != '\0' ? szError : curl_easy_strerror(rc);
        }
    }
    if (c != nullptr) curl_easy_cleanup(c);
    if (pFile != nullptr) std::fclose(pFile);
    // Set after failures as well; success is told only by bOk.
    pJob->nDone = 1;
    return result;
}

std::thread FtpUploadStart(const char* pszLocal, const char* pszHost, const char* pszFolder,
                           const char* pszName, const char* pszUser, const char* pszPassword, HWND hWnd,
                           UINT uMessage, const MJ_FTP_OPTIONS& opt,
                           std::function<void(const MJ_FTP_RESULT&)> pfnDone) {
    auto* pJob = new FtpUploadJob();
    pJob->hWnd = hWnd;
    pJob->uMessage = uMessage;
    CopyText(pJob->szHost, sizeof(pJob->szHost), pszHost);
    CopyText(pJob->szFolder, sizeof(pJob->szFolder), pszFolder);
    CopyText(pJob->szName, sizeof(pJob->szName), pszName);
    CopyText(pJob->szLocal, sizeof(pJob->szLocal), pszLocal);
    CopyText(pJob->szUser, sizeof(pJob->szUser), pszUser);
    CopyText(pJob->szPassword, sizeof(pJob->szPassword), pszPassword);
    // opt and pfnDone are captured by value, so the caller's own copies may go once this returns.
    return std::thread([pJob, opt, pfnDone]() {
        const MJ_FTP_RESULT result = MJ_FtpUploadRun(pJob, opt);
        if (pfnDone) pfnDone(result);
        const FtpPostFn pfnPost = g_pfnPost.load();
        // After a successful post the window may free the job at any moment, so the worker must
        // return without touching it again.
        if (pJob->hWnd != nullptr && pfnPost != nullptr &&
            pfnPost(pJob->hWnd, pJob->uMessage, reinterpret_cast<WPARAM>(pJob), result.bOk ? 1 : 0))
            return;  // the window owns the job now
        std::memset(pJob->szPassword, 0, sizeof(pJob->szPassword));
        delete pJob;
    });
}
