// HTTP POST of a body given in pieces, over libcurl. The caller writes its own
// header lines and body bytes; libcurl adds only the request line (HTTP/1.1),
// Host, Content-Length (the pieces' total, sent whole: no chunked body and no
// "Expect: 100-continue") and the agent line when an agent text is set.
// Redirects are not followed; proxies are taken from the environment as
// libcurl reads them. The reply body is kept up to a cap.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/base/WinTypes.h"
#include "platform/http/HttpGet.h"

struct MJ_HTTP_POST_PIECE {
    const void* pData = nullptr;
    size_t nLength = 0;
};

struct MJ_HTTP_POST_OPTIONS {
    DWORD dwConnectTimeoutMs = 10000;
    DWORD dwTotalTimeoutMs = 30000;
    size_t nMaxReplyBytes = 64 * 1024;
    // The User-Agent text; empty sends no agent line.
    std::string strAgent;
};

struct MJ_HTTP_POST_RESULT {
    // Ok: a reply arrived (whatever its status); Truncated: it was longer
    // than the cap and strReply holds its first cap bytes. BadAddress also
    // stands for a header line that cannot be sent (empty, CR or LF, no ':').
    EHttpResult eResult = EHttpResult::Failed;
    long nStatus = 0;
    std::string strReply;
    size_t nSent = 0;      // body bytes handed to the connection
    std::string strError;  // libcurl's words, for the log
};

// POSTs the pieces, in order, to pszUrl (http or https only). Each header
// line is "Name: value" without its line break.
MJ_HTTP_POST_RESULT MJ_HttpPost(const char* pszUrl, const std::vector<std::string>& headerLines,
                                const std::vector<MJ_HTTP_POST_PIECE>& pieces,
                                const MJ_HTTP_POST_OPTIONS& opt = MJ_HTTP_POST_OPTIONS());
