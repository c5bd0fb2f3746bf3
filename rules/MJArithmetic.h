// Arithmetic of the table records: 32-bit words that wrap as the records
// carry them, and amounts worked in 64 bits and saturated, so that large
// bases and exponents give the largest amount instead of a wrapped one.
#pragma once

#include <cstdint>

inline int32_t MJ_Wrap32(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

inline int32_t MJ_Sat32(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

inline int64_t MJ_SatAdd(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_add_overflow(a, b, &r)) return b > 0 ? INT64_MAX : INT64_MIN;
    return r;
}

inline int64_t MJ_SatMul(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_mul_overflow(a, b, &r)) return ((a < 0) != (b < 0)) ? INT64_MIN : INT64_MAX;
    return r;
}

// trunc(x * 2^e).
inline int64_t MJ_MulPow2(int64_t x, int e) {
    if (e < 0) return e < -62 ? 0 : x / (static_cast<int64_t>(1) << -e);
    if (x == 0) return 0;
    if (e > 62) return x > 0 ? INT64_MAX : INT64_MIN;
    return MJ_SatMul(x, static_cast<int64_t>(1) << e);
}
