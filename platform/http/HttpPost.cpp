/*
 * Sends one HTTP POST, blocking until it ends, with a body streamed from a list of memory pieces
 * and a reply kept in a string up to a cap. Address, header lines and pieces are all checked
 * before libcurl is touched. Then a read callback walks the pieces through a small cursor while a
 * reply callback fills the string. The pieces are read in place, not joined, so their memory must
 * stay valid and unchanged until the call returns.
 */
#include "platform/http/HttpPost.h"

#include <curl/curl.h>

#include <cstring>

#include "platform/http/CurlCommon.h"

namespace {

bool IsPostAddress(const char* psz) {
    return psz != nullptr && (strncasecmp(psz, "http://", 7) == 0 || strncasecmp(psz, "https://", 8) == 0);
}

// "Name: value" on one line, the name without spaces or controls.
bool IsHeaderLine(const std::string& line) {
    const size_t colon = line.find(':');
    if (colon == 0 || colon == std::string::npos) return false;
    for (size_t i = 0; i < line.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        // A line break would start another header, and a zero byte would cut the line at c_str().
        if (c == '\r' || c == '\n' || c == '\0') return false;
        if (i < colon && (c <= ' ' || c == 0x7F)) return false;
    }
    return true;
}

// The colon must stand right after the name, so "Accept-Language: de" does not count as "Accept";
// the size test keeps line[n] inside the text.
bool HasHeader(const std::vector<std::string>& lines, const char* pszName) {
    const size_t n = strlen(pszName);
    for (const std::string& line : lines)
        if (line.size() > n && line[n] == ':' && strncasecmp(line.c_str(), pszName, n) == 0) return true;
    return false;
}

struct SBody {
    const std::vector<MJ_HTTP_POST_PIECE>* pPieces = nullptr;
    size_t nPiece = 0;
    size_t nOffset = 0;
    size_t nSent = 0;
};

// Fills the buffer across piece borders; returning 0 tells libcurl the body is over. With pieces
// of 5 and 10 bytes and room for 8, the first call takes 5 + 3 and leaves nPiece 1, nOffset 3; the
// second takes the last 7.
size_t OnRead(char* pBuffer, size_t nSize, size_t nCount, void* pUser) {
    SBody* pBody = static_cast<SBody*>(pUser);
    const size_t nRoom = nSize * nCount;
    size_t nDone = 0;
    while (nDone < nRoom && pBody->nPiece < pBody->pPieces->size()) {
        const MJ_HTTP_POST_PIECE& piece = (*pBody->pPieces)[pBody->nPiece];
        const size_t nLeft = piece.nLength - pBody->nOffset;
        const size_t nTake = nLeft < nRoom - nDone ? nLeft : nRoom - nDone;
        if (nTake > 0) memcpy(pBuffer + nDone, static_cast<const char*>(piece.pData) + pBody->nOffset, nTake);
        nDone += nTake;
        pBody->nOffset += nTake;
        // Also steps over an empty piece, which would otherwise hold the loop here for ever.
        if (pBody->nOffset == piece.nLength) {
            ++pBody->nPiece;
            pBody->nOffset = 0;
        }
    }
    pBody->nSent += nDone;
    return nDone;
}

struct SReply {
    std::string* pText = nullptr;
    size_t nMax = 0;
    bool bTruncated = false;
};

// Returning 0 for a block that does not fit stops the transfer with CURLE_WRITE_ERROR; bTruncated
// tells that stop from others. With a cap of 0, the first body byte truncates.
size_t OnReply(char* pData, size_t nSize, size_t nCount, void* pUser) {
    SReply* pReply = static_cast<SReply*>(pUser);
    const size_t nBytes = nSize * nCount;
    const size_t nRoom = pReply->nMax - pReply->pText->size();
    const size_t nTake = nBytes < nRoom ? nBytes : nRoom;
    pReply->pText->append(pData, nTake);
    if (nTake < nBytes) {
        // Over the cap: keep what fits and end the transfer.
        pReply->bTruncated = true;
        return 0;
    }
    return nBytes;
}

}  // namespace

MJ_HTTP_POST_RESULT MJ_HttpPost(const char* pszUrl, const std::vector<std::string>& headerLines,
                                const std::vector<MJ_HTTP_POST_PIECE>& pieces,
                                const MJ_HTTP_POST_OPTIONS& opt) {
    MJ_HTTP_POST_RESULT res;
    if (!IsPostAddress(pszUrl)) {
        res.eResult = EHttpResult::BadAddress;
        res.strError = "not an http or https address";
        return res;
    }
    for (const std::string& line : headerLines) {
        if (!IsHeaderLine(line)) {
            res.eResult = EHttpResult::BadAddress;
            res.strError = "a header line that cannot be sent";
            return res;
        }
    }
    // The total is announced as the body size, so it must match what OnRead delivers. A null
    // pointer is accepted only with length 0.
    size_t nTotal = 0;
    for (const MJ_HTTP_POST_PIECE& piece : pieces) {
        if (piece.pData == nullptr && piece.nLength != 0) {
            res.strError = "a body piece without bytes";
            return res;
        }
        nTotal += piece.nLength;
    }

    MJ_CurlGlobalInit();
    const CCurlTransfer running;
    CURL* pCurl = curl_easy_init();
    if (pCurl == nullptr) {
        res.strError = "curl_easy_init failed";
        return res;
    }
    curl_slist* pHeaders = nullptr;
    bool bListOk = true;
    auto add = [&](const char* psz) {
        // On failure the old list stays valid, so pHeaders is kept for freeing instead of being
        // overwritten with null.
        curl_slist* pNext = curl_slist_append(pHeaders, psz);
        if (pNext == nullptr)
            bListOk = false;
        else
            pHeaders = pNext;
    };
    for (const std::string& line : headerLines) add(line.c_str());
    // libcurl's own defaults go unless the caller set them: only the request
    // line, Host, Content-Length and the agent are libcurl's.
    if (!HasHeader(headerLines, "Accept")) add("Accept:");
    if (!HasHeader(headerLines, "Content-Type")) add("Content-Type:");
    // Otherwise libcurl may send "Expect: 100-continue" for a larger body and wait for the
    // server's go-ahead.
    add("Expect:");
    if (!bListOk) {
        curl_slist_free_all(pHeaders);
        curl_easy_cleanup(pCurl);
        res.strError = "out of memory";
        return res;
    }

    SBody body;
    body.pPieces = &pieces;
    SReply reply;
    reply.pText = &res.strReply;
    reply.nMax = opt.nMaxReplyBytes;

    char szError[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(pCurl, CURLOPT_URL, pszUrl);
    curl_easy_setopt(pCurl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are not followed and no status is set to count as an error: a complete 302 or 500
    // reply ends as Ok, so callers must look at nStatus.
    curl_easy_setopt(pCurl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(pCurl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(pCurl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(pCurl, CURLOPT_POST, 1L);
    curl_easy_setopt(pCurl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(nTotal));
    curl_easy_setopt(pCurl, CURLOPT_READFUNCTION, OnRead);
    curl_easy_setopt(pCurl, CURLOPT_READDATA, &body);
    curl_easy_setopt(pCurl, CURLOPT_HTTPHEADER, pHeaders);
    if (!opt.strAgent.empty()) curl_easy_setopt(pCurl, CURLOPT_USERAGENT, opt.strAgent.c_str());
    curl_easy_setopt(pCurl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(opt.dwConnectTimeoutMs));
    curl_easy_setopt(pCurl, CURLOPT_TIMEOUT_MS, static_cast<long>(opt.dwTotalTimeoutMs));
    curl_easy_setopt(pCurl, CURLOPT_WRITEFUNCTION, OnReply);
    curl_easy_setopt(pCurl, CURLOPT_WRITEDATA, &reply);
    curl_easy_setopt(pCurl, CURLOPT_ERRORBUFFER, szError);
    curl_easy_setopt(pCurl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(pCurl, CURLOPT_XFERINFOFUNCTION, MJ_CurlStopAtExit);

    const CURLcode rc = curl_easy_perform(pCurl);
    curl_easy_getinfo(pCurl, CURLINFO_RESPONSE_CODE, &res.nStatus);
    curl_easy_cleanup(pCurl);
    // The handle refers to this list and does not free it, so the list goes last.
    curl_slist_free_all(pHeaders);

    res.nSent = body.nSent;
    // MJ_CurlResult would turn a write error into FileFailed, but no file is involved here, so
    // that code is settled first.
    if (rc == CURLE_WRITE_ERROR && reply.bTruncated)
        res.eResult = EHttpResult::Truncated;
    else if (rc == CURLE_OK)
        res.eResult = EHttpResult::Ok;
    else if (rc == CURLE_WRITE_ERROR)
        res.eResult = EHttpResult::Failed;
    else
        res.eResult = MJ_CurlResult(rc);
    if (res.eResult != EHttpResult::Ok) res.strError = szError[0] != '\0' ? szError : curl_easy_strerror(rc);
    return res;
}
