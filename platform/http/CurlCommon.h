// What the HTTP transfers share inside platform/http: libcurl's one global
// set-up and the reading of its result codes.
#pragma once

#include <curl/curl.h>

#include "platform/http/HttpGet.h"

// Runs curl_global_init once per process (thread-safe).
void MJ_CurlGlobalInit();
EHttpResult MJ_CurlResult(CURLcode rc);
