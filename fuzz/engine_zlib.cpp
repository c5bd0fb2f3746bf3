// Untrusted bytes through the engine's zlib reader and text helpers: the
// first four bytes give the expected size, the rest the stream.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/EngineTypes.h"
#include "engine/core/EngineUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    // Up to 1 MiB expected, so every run stays fast.
    DWORD expected = static_cast<DWORD>(data[0]) | static_cast<DWORD>(data[1]) << 8 |
                     static_cast<DWORD>(data[2] & 0x0F) << 16;
    DWORD len = expected;
    BYTE* out = ZUncompress(&len, data + 4, static_cast<DWORD>(size - 4));
    if (out && len > expected) __builtin_trap();  // a complete shorter stream is fine: len is the real size
    delete[] out;

    std::string text(reinterpret_cast<const char*>(data + 4), size - 4);
    text = text.c_str();  // up to the first NUL, as a C text
    std::vector<CString> list;
    SplitList(text.c_str(), list);
    ExtractQuoted(text.c_str());
    for (int n : {4, 5, 8, 33}) {
        char buf[40];
        CopyTextEllipsis(text.c_str(), buf, n);
        if (text.size() >= static_cast<size_t>(n) && text.size() > 4 &&
            std::strlen(buf) != static_cast<size_t>(n - 1))
            __builtin_trap();
    }
    char ext[MAX_PATH];
    GetFileExtLower(text.c_str(), ext);
    [[maybe_unused]] NameKey key(text.c_str());
    return 0;
}
