/*
 * Downloads a web address into a file, blocking the caller until the transfer ends. One sink on
 * the stack is shared by two libcurl callbacks: the body callback writes to the file up to the cap
 * and records why it stopped, and the progress callback polls for cancellation. Afterwards those
 * records are weighed before libcurl's own code, because a failed write and a reached cap look
 * alike there. The final result then decides whether the file is kept or removed.
 */
#include "platform/http/HttpGet.h"

#include <curl/curl.h>

#include <cstdio>
#include <cstring>

#include "platform/http/CurlCommon.h"

namespace {

bool IsWebAddress(const char* psz) {
    return psz != nullptr && (strncasecmp(psz, "http://", 7) == 0 || strncasecmp(psz, "https://", 8) == 0);
}

struct SSink {
    FILE* pFile = nullptr;
    size_t nMax = 0;
    size_t nWritten = 0;
    bool bTruncated = false;
    bool bFileFailed = false;
    const std::atomic<bool>* pCancel = nullptr;
};

// Returning fewer bytes than were offered makes libcurl stop with CURLE_WRITE_ERROR. With a cap of
// 1000 and 900 written, a block of 300 stores 100, sets bTruncated and returns 0; a body of
// exactly 1000 is not truncated.
size_t OnBody(char* pData, size_t nSize, size_t nCount, void* pUser) {
    SSink* pSink = static_cast<SSink*>(pUser);
    const size_t nBytes = nSize * nCount;
    // Cannot wrap, since nWritten grows by at most nRoom.
    const size_t nRoom = pSink->nMax - pSink->nWritten;
    const size_t nTake = nBytes < nRoom ? nBytes : nRoom;
    if (nTake > 0 && fwrite(pData, 1, nTake, pSink->pFile) != nTake) {
        pSink->bFileFailed = true;
        return 0;
    }
    pSink->nWritten += nTake;
    if (nTake < nBytes) {
        // Over the cap: keep what fits and end the transfer.
        pSink->bTruncated = true;
        return 0;
    }
    return nBytes;
}

int OnProgress(void* pUser, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const SSink* pSink = static_cast<const SSink*>(pUser);
    // Nonzero aborts the transfer with CURLE_ABORTED_BY_CALLBACK, so a stop at process exit also
    // comes out as Cancelled.
    return (pSink->pCancel != nullptr && pSink->pCancel->load()) || MJ_CurlExiting() ? 1 : 0;
}

}  // namespace

MJ_HTTP_GET_RESULT MJ_HttpGetToFile(const char* pszUrl, const char* pszPath, const MJ_HTTP_GET_OPTIONS& opt) {
    MJ_HTTP_GET_RESULT res;
    if (!IsWebAddress(pszUrl)) {
        res.eResult = EHttpResult::BadAddress;
        res.strError = "not an http or https address";
        return res;
    }
    if (pszPath == nullptr || *pszPath == '\0') {
        res.eResult = EHttpResult::FileFailed;
        res.strError = "no file";
        return res;
    }
    MJ_CurlGlobalInit();
    const CCurlTransfer running;
    CURL* pCurl = curl_easy_init();
    if (pCurl == nullptr) {
        res.strError = "curl_easy_init failed";
        return res;
    }
    SSink sink;
    sink.nMax = opt.nMaxBytes;
    sink.pCancel = opt.pCancel;
    // The checks above return before this open, so they leave an existing file untouched; a
    // successful open empties it.
    sink.pFile = fopen(pszPath, "wb");
    if (sink.pFile == nullptr) {
        curl_easy_cleanup(pCurl);
        res.eResult = EHttpResult::FileFailed;
        res.strError = std::string("cannot write ") + pszPath;
        return res;
    }

    char szError[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(pCurl, CURLOPT_URL, pszUrl);
    curl_easy_setopt(pCurl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(pCurl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(pCurl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(pCurl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(pCurl, CURLOPT_NOSIGNAL, 1L);
    // A status of 400 or more becomes an error, which keeps the server's error page out of the
    // file.
    curl_easy_setopt(pCurl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(pCurl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(opt.dwConnectTimeoutMs));
    curl_easy_setopt(pCurl, CURLOPT_TIMEOUT_MS, static_cast<long>(opt.dwTotalTimeoutMs));
    curl_easy_setopt(pCurl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(pCurl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(pCurl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(pCurl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(pCurl, CURLOPT_XFERINFODATA, &sink);
    curl_easy_setopt(pCurl, CURLOPT_ERRORBUFFER, szError);

    const CURLcode rc = curl_easy_perform(pCurl);
    // Must precede the clean-up, which frees the handle the status is read from.
    curl_easy_getinfo(pCurl, CURLINFO_RESPONSE_CODE, &res.nStatus);
    curl_easy_cleanup(pCurl);
    // Buffered bytes may be written only at the close, so its failure counts as a failed write.
    const bool bClosed = fclose(sink.pFile) == 0;

    if (sink.bFileFailed || !bClosed)
        res.eResult = EHttpResult::FileFailed;
    else if (rc == CURLE_WRITE_ERROR && sink.bTruncated)
        res.eResult = EHttpResult::Truncated;
    else
        res.eResult = MJ_CurlResult(rc);
    res.nBytes = sink.nWritten;
    if (res.eResult != EHttpResult::Ok) res.strError = szError[0] != '\0' ? szError : curl_easy_strerror(rc);
    if (res.eResult != EHttpResult::Ok && res.eResult != EHttpResult::Truncated) {
        std::remove(pszPath);
        res.nBytes = 0;
    }
    return res;
}

const char* MJ_HttpResultName(EHttpResult e) {
    switch (e) {
        case EHttpResult::Ok:
            return "ok";
        case EHttpResult::Truncated:
            return "truncated";
        case EHttpResult::BadAddress:
            return "bad address";
        case EHttpResult::ConnectFailed:
            return "connect failed";
        case EHttpResult::TimedOut:
            return "timed out";
        case EHttpResult::HttpStatus:
            return "http status";
        case EHttpResult::ReceiveFailed:
            return "receive failed";
        case EHttpResult::FileFailed:
            return "file failed";
        case EHttpResult::Cancelled:
            return "cancelled";
        case EHttpResult::Failed:
            return "failed";
    }
    // Reached only by a value that is none of the enumerators.
    return "?";
}
