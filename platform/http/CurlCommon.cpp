#include "platform/http/CurlCommon.h"

#include <mutex>

void MJ_CurlGlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

EHttpResult MJ_CurlResult(CURLcode rc) {
    switch (rc) {
        case CURLE_OK:
            return EHttpResult::Ok;
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
            return EHttpResult::BadAddress;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_GOT_NOTHING:
            return EHttpResult::ConnectFailed;
        case CURLE_OPERATION_TIMEDOUT:
            return EHttpResult::TimedOut;
        case CURLE_HTTP_RETURNED_ERROR:
            return EHttpResult::HttpStatus;
        case CURLE_RECV_ERROR:
        case CURLE_PARTIAL_FILE:
            return EHttpResult::ReceiveFailed;
        case CURLE_WRITE_ERROR:
            return EHttpResult::FileFailed;
        case CURLE_ABORTED_BY_CALLBACK:
            return EHttpResult::Cancelled;
        default:
            return EHttpResult::Failed;
    }
}
