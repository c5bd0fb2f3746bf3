// The emoticon index of the resource packs on arbitrary bytes, read within
// its length (the copy has no terminating zero): every entry has a name
// without '|' or '=', and its code is "#" + that name.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/panels/FacePanel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<BYTE> bytes(data, data + size);
    const std::vector<FaceEntry> entries = MJ_ParseFaceIndex(bytes.data(), bytes.size());
    if (entries.size() > size / 2 + 1) std::abort();
    for (const FaceEntry& e : entries) {
        const char* name = e.name.GetString();
        if (std::strchr(name, '|') || std::strchr(name, '=')) std::abort();
        if (e.code.GetLength() != e.name.GetLength() + 1 || e.code.GetString()[0] != '#') std::abort();
    }
    return 0;
}
