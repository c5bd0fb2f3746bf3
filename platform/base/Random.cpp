/*
 * Fills buffers with random bytes from the kernel, or from a replacement hook that a mutex guards
 * against being swapped mid-call.
 */
#include "platform/base/Random.h"

#include <sys/random.h>

#include <cerrno>
#include <mutex>

namespace {

std::mutex g_randomMutex;
RandomBytesHook g_randomHook;

}  // namespace

bool PlatRandomBytes(void* pBuffer, size_t n) {
    if (n == 0) return true;
    if (pBuffer == nullptr) return false;
    {
        std::lock_guard<std::mutex> lock(g_randomMutex);
        // Runs with the lock held, so a hook must not call PlatRandomBytes or SetRandomBytesHook
        // itself.
        if (g_randomHook) return g_randomHook(pBuffer, n);
    }
    auto* p = static_cast<unsigned char*>(pBuffer);
    size_t got = 0;
    while (got < n) {
        // May deliver fewer bytes than asked, so the loop goes on from what it already has.
        ssize_t r = getrandom(p + got, n - got, 0);
        if (r < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        got += static_cast<size_t>(r);
    }
    return true;
}

void SetRandomBytesHook(RandomBytesHook hook) {
    std::lock_guard<std::mutex> lock(g_randomMutex);
    g_randomHook = std::move(hook);
}
