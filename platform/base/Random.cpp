#include "platform/base/Random.h"

#include <sys/random.h>

#include <cerrno>
#include <mutex>

namespace {

std::mutex g_hookMutex;
RandomBytesHook g_hook;

}  // namespace

bool PlatRandomBytes(void* pBuffer, size_t n) {
    if (n == 0) return true;
    if (pBuffer == nullptr) return false;
    {
        std::lock_guard<std::mutex> lock(g_hookMutex);
        if (g_hook) return g_hook(pBuffer, n);
    }
    auto* p = static_cast<unsigned char*>(pBuffer);
    size_t got = 0;
    while (got < n) {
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
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_hook = std::move(hook);
}
