// CSerialMap loading from untrusted archive bytes: a rejected input must leave
// the map as it was; an accepted one must store back to the same pairs.
#include <cstddef>
#include <cstdint>

#include "util/FrameUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CSerialMap map;
    map.SetAt(0x1234, 0x5678);
    CByteArchive in(data, size);
    if (!map.Serialize(in)) {
        uintptr_t v = 0;
        if (map.GetCount() != 1 || !map.Lookup(0x1234, v) || v != 0x5678) __builtin_trap();
        return 0;
    }
    CByteArchive out;
    map.Serialize(out);
    CSerialMap copy;
    CByteArchive back(out.GetBytes().data(), out.GetBytes().size());
    if (!copy.Serialize(back) || copy.GetCount() != map.GetCount()) __builtin_trap();
    CSerialMap::POSITION pos = map.GetStartPosition();
    while (pos != nullptr) {
        DWORD key = 0;
        uintptr_t value = 0, got = 0;
        map.GetNextAssoc(pos, key, value);
        if (!copy.Lookup(key, got) || got != value) __builtin_trap();
    }
    return 0;
}
