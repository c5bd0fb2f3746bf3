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

// Shares total (0 or more) over n entries (at most 8) in proportion to their
// weights; an entry of weight 0 or less gets nothing. Floors first, then a
// unit each to the largest remainders, the earlier entry first on a tie, so
// the shares add up to total whenever some weight is positive. The weights'
// sum may pass 64 bits, and a remainder with it.
inline void MJ_ShareInProportion(int64_t total, const int64_t* weight, int n, int64_t* share) {
    if (n > 8) n = 8;
    __int128 sum = 0, rest[8] = {};
    int64_t given = 0;
    for (int i = 0; i < n; ++i)
        if (weight[i] > 0) sum += weight[i];
    for (int i = 0; i < n; ++i) {
        share[i] = 0;
        rest[i] = -1;
        if (weight[i] <= 0) continue;
        const __int128 whole = static_cast<__int128>(total) * weight[i];
        share[i] = static_cast<int64_t>(whole / sum);
        rest[i] = whole % sum;
        given += share[i];
    }
    for (int64_t left = total - given; left > 0; --left) {
        int best = -1;
        for (int i = 0; i < n; ++i)
            if (rest[i] >= 0 && (best < 0 || rest[i] > rest[best])) best = i;
        if (best < 0) break;
        share[best] += 1;
        rest[best] = -1;
    }
}
