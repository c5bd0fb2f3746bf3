// Small byte helpers shared by the net tests.
#pragma once

#include <string>
#include <vector>

#include "net/ByteBuffer.h"

namespace nettest {

inline std::vector<BYTE> Bytes(const CByteBuffer& b) {
    return std::vector<BYTE>(b.GetData(), b.GetData() + b.GetLength());
}

inline std::vector<BYTE> Pattern(size_t n, unsigned seed = 1) {
    std::vector<BYTE> v(n);
    unsigned x = seed * 2654435761u + 1;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        v[i] = static_cast<BYTE>(x >> 16);
    }
    return v;
}

inline void Put(CByteBuffer& b, const std::vector<BYTE>& v) {
    if (!v.empty()) b.Append(v.data(), static_cast<DWORD>(v.size()));
}

inline void PutU32(std::vector<BYTE>& v, DWORD w) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<BYTE>(w >> (8 * i)));
}

}  // namespace nettest
