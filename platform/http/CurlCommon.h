// What the HTTP transfers share inside platform/http: libcurl's one global
// set-up and the reading of its result codes.
#pragma once

#include <curl/curl.h>

#include "platform/http/HttpGet.h"

// Runs curl_global_init once per process (thread-safe). It also sets up the
// wait at the process's exit: every transfer still running (on a thread of
// its own) is stopped at its next progress call and waited for, for at most
// a few seconds, before the libraries' own clean-up frees what it uses.
void MJ_CurlGlobalInit();

// One transfer in progress, from libcurl's handle made to its end: what the
// exit's wait counts. Its end also frees the TLS library's state of the
// thread it ran on.
class CCurlTransfer {
public:
    CCurlTransfer();
    ~CCurlTransfer();
    CCurlTransfer(const CCurlTransfer&) = delete;
    CCurlTransfer& operator=(const CCurlTransfer&) = delete;
};

// True once the process is exiting: a transfer's progress call then stops it.
bool MJ_CurlExiting();
// A progress call (CURLOPT_XFERINFOFUNCTION) that stops the transfer at the exit.
int MJ_CurlStopAtExit(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
EHttpResult MJ_CurlResult(CURLcode rc);
