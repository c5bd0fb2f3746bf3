// Notification 201212's body from untrusted bytes: a body shorter than 20
// bytes is refused with the output untouched; otherwise the reason lies
// within the 64 bytes from byte 20 and the body, holds no zero and never
// ends in half a double-byte character.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "framework/app/ExitRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ExitRequest out;
    out.dwUserId = 0xDEADBEEF;
    out.strReason = "untouched";
    const bool ok = MJ_ReadExitRequest(data, size, &out);
    if (!ok) {
        if (size >= kExitRequestReasonOffset) std::abort();
        if (out.dwUserId != 0xDEADBEEF || std::strcmp(out.strReason, "untouched") != 0) std::abort();
        return 0;
    }
    if (size < kExitRequestReasonOffset) std::abort();
    const size_t n = static_cast<size_t>(out.strReason.GetLength());
    if (n > kExitRequestReasonBytes || n > size - kExitRequestReasonOffset) std::abort();
    const char* psz = out.strReason;
    if (std::memcmp(psz, data + kExitRequestReasonOffset, n) != 0) std::abort();
    size_t i = 0;
    while (i < n) {
        if (psz[i] == '\0') std::abort();
        i += static_cast<unsigned char>(psz[i]) >= 0x81 ? 2 : 1;
    }
    if (i != n) std::abort();
    return 0;
}
