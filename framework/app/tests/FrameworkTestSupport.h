// Small fixtures of the framework tests.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/WinTypes.h"
#include "testsupport/TempFolder.h"

// Byte-for-byte file helpers: the writer makes missing parent folders and replaces an existing
// file.
inline bool WriteBytes(const std::string& path, const std::vector<BYTE>& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    FILE* f = fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose runs first so that the handle is released after a short write too, and a failed flush
    // counts as failure.
    return fclose(f) == 0 && ok;
}

inline std::vector<BYTE> ReadBytes(const std::string& path) {
    std::vector<BYTE> out;
    FILE* f = fopen(path.c_str(), "rb");
    // A file that cannot be opened reads as empty.
    if (f == nullptr) return out;
    BYTE buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0) out.insert(out.end(), buf, buf + n);
    fclose(f);
    return out;
}
