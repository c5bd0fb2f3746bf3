// HTTP GET into a file over libcurl: the only code that calls libcurl's
// transfer API for downloads. Every fetch has a connect time-out, a total
// time-out and a size cap; a running fetch can be cancelled from another
// thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

#include "platform/base/WinTypes.h"

enum class EHttpResult {
    Ok,             // the whole reply body is in the file
    Truncated,      // the body was longer than the cap: the file holds its first cap bytes
    BadAddress,     // not an http or https address
    ConnectFailed,  // no connection (refused, unknown host, reset before a reply)
    TimedOut,       // connect or total time-out
    HttpStatus,     // the server answered with a status of 400 or more
    ReceiveFailed,  // the connection broke during the reply
    FileFailed,     // the file could not be written
    Cancelled,      // the cancel flag was raised
    Failed,         // anything else libcurl reports
};

struct MJ_HTTP_GET_OPTIONS {
    DWORD dwConnectTimeoutMs = 10000;
    DWORD dwTotalTimeoutMs = 30000;
    size_t nMaxBytes = 1 << 20;
    // Polled while the transfer runs; raising it ends the fetch with Cancelled.
    const std::atomic<bool>* pCancel = nullptr;
};

struct MJ_HTTP_GET_RESULT {
    EHttpResult eResult = EHttpResult::Failed;
    long nStatus = 0;      // the HTTP status when one arrived
    size_t nBytes = 0;     // bytes written to the file
    std::string strError;  // libcurl's words, for the log
};

// GETs pszUrl (http or https only; redirects followed to http or https only)
// into pszPath, which is created or truncated. On every result but Ok and
// Truncated the file is removed, so a failed fetch leaves nothing half-made.
MJ_HTTP_GET_RESULT MJ_HttpGetToFile(const char* pszUrl, const char* pszPath,
                                    const MJ_HTTP_GET_OPTIONS& opt = MJ_HTTP_GET_OPTIONS());

const char* MJ_HttpResultName(EHttpResult e);
