// A small .vtr writer for the tests: entries in order, bytes after the
// directory; tests then damage the counts or entries to see them refused.
#pragma once

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/ResourcePack.h"

namespace packtest {

struct Item {
    std::string keyText;  // e.g. "a.imge"
    std::string ext;      // e.g. ".png"
    std::string bytes;
};

inline std::vector<BYTE> BuildPack(const std::vector<Item>& items) {
    const size_t dirEnd = kPackHeaderSize + items.size() * kPackEntrySize;
    size_t total = dirEnd;
    for (const Item& it : items) total += it.bytes.size();
    std::vector<BYTE> pack(total, 0);
    PackHeader h;
    std::memcpy(h.raw, "test pack", 9);
    // Both counts are set to the number of items; a test that wants them to disagree overwrites
    // one with Put32.
    h.dwEntryCount = static_cast<DWORD>(items.size());
    h.dwDirCount = static_cast<DWORD>(items.size());
    WritePackHeader(h, pack.data());
    // Offsets count from the start of the pack. Two items "hello" and "" get 240 and 245, the
    // second pointing at the end of the pack.
    size_t at = dirEnd;
    for (size_t i = 0; i < items.size(); ++i) {
        PackEntry e;
        e.key = NameKey(items[i].keyText.c_str());
        e.dwOffset = static_cast<DWORD>(at);
        e.dwSize = static_cast<DWORD>(items[i].bytes.size());
        e.dwExtKey = NameHash(items[i].ext.c_str());
        WritePackEntry(e, pack.data() + kPackHeaderSize + i * kPackEntrySize);
        if (!items[i].bytes.empty())
            std::memcpy(pack.data() + at, items[i].bytes.data(), items[i].bytes.size());
        at += items[i].bytes.size();
    }
    return pack;
}

// Stores v lowest byte first, so 0x11223344 becomes 44 33 22 11. The four bytes from at must lie
// inside the pack.
inline void Put32(std::vector<BYTE>& pack, size_t at, DWORD v) {
    for (int i = 0; i < 4; ++i) pack[at + static_cast<size_t>(i)] = static_cast<BYTE>(v >> (8 * i));
}
// Within an entry, dwOffset starts at byte 12 and dwSize at byte 16; the tests add these to the
// result.
inline size_t EntryAt(size_t index) {
    return kPackHeaderSize + index * kPackEntrySize;
}

// Replaces what the file held. The folder must exist, as ofstream does not create it.
inline void WriteFile(const std::string& path, const void* data, size_t n) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(n));
}
inline void WriteFile(const std::string& path, const std::string& text) {
    WriteFile(path, text.data(), text.size());
}

}  // namespace packtest
