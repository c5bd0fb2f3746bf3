// Pack reader and ResourceModule on arbitrary bytes: a pack is either refused
// whole (nothing registered) or every registered entry lies inside it and
// reads back with its own size.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/core/ResourceModule.h"
#include "engine/core/ResourcePack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PackMemory reader(data, size);
    if (!reader.IsOpen()) {
        if (reader.GetEntryCount() != 0 || reader.GetError() == PackError::None) std::abort();
    } else {
        if (reader.GetEntryCount() > 0) {
            reader.Rewind();
            DWORD i = 0;
            do {
                const PackEntry e = reader.GetEntry();
                if (static_cast<uint64_t>(e.dwOffset) + e.dwSize > size) std::abort();
                auto bytes = reader.LoadEntry(i);
                if (!bytes || (e.dwSize && std::memcmp(bytes.get(), data + e.dwOffset, e.dwSize) != 0))
                    std::abort();
                ++i;
            } while (reader.FindNext(0));
            if (i != reader.GetEntryCount()) std::abort();
        }
        if (reader.FindNext(reader.GetEntry().dwExtKey) > 1) std::abort();
    }
    ResourceModule res;
    const int count = res.LoadPackMemory(data, size);
    if (count < 0 || static_cast<size_t>(count) != (reader.IsOpen() ? reader.GetEntryCount() : 0u))
        std::abort();
    if (count == 0 && res.GetRecordCount() != 0) std::abort();
    return 0;
}
