#include "platform/http/CurlCommon.h"

#include <openssl/crypto.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

namespace {

// Bound of the wait at exit: a stopped transfer ends at its next progress
// call, which libcurl makes at least once a second.
constexpr auto kExitWait = std::chrono::seconds(5);

std::mutex g_mutex;
std::condition_variable g_ended;
int g_nRunning = 0;
std::atomic<bool> g_bExiting{false};

// Registered after curl_global_init, so it runs before the clean-up that
// libcurl's TLS library registered during it.
void WaitForTransfersAtExit() {
    g_bExiting.store(true);
    std::unique_lock<std::mutex> lock(g_mutex);
    g_ended.wait_for(lock, kExitWait, [] { return g_nRunning == 0; });
}

}  // namespace

void MJ_CurlGlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        std::atexit(WaitForTransfersAtExit);
    });
}

CCurlTransfer::CCurlTransfer() {
    std::lock_guard<std::mutex> lock(g_mutex);
    ++g_nRunning;
}

CCurlTransfer::~CCurlTransfer() {
    // The TLS library's state of this thread (its error queue, its random
    // generators) goes now, not when the thread ends: a thread that ends
    // after the library's clean-up at exit would leave it behind.
    OPENSSL_thread_stop();
    std::lock_guard<std::mutex> lock(g_mutex);
    if (--g_nRunning == 0) g_ended.notify_all();
}

bool MJ_CurlExiting() {
    return g_bExiting.load();
}

int MJ_CurlStopAtExit(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return MJ_CurlExiting() ? 1 : 0;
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
