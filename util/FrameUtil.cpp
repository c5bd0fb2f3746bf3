/*
 * Draws numbers from the C library generator, turns scores and tick counts into levels and times,
 * and scans int arrays. The draws share rand()'s global state and reseed it through SeedFromClock
 * before drawing. The level functions shrink an array to its smallest entry with MinOf, then
 * GetLevelIndex picks the row that g_nLevelThresholds and g_nLevelFactors have in common. The
 * array checks build on one another: SameSet calls ContainsAll, which calls ContainsValue.
 */
#include "util/FrameUtil.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/Gbk.h"

namespace {

void SeedFromClock(int k) {
    // k = 1 at second 5000 gives the same seed, 6000, as k = 0 at second 6000.
    int64_t seed = PlatTime() + static_cast<int64_t>(k) * 1000;
    srand(static_cast<unsigned>(seed));
}

// Reads pArray[0] before looking at n, so the array needs at least one entry even when n is 0.
int MinOf(const int* pArray, int n) {
    int m = pArray[0];
    for (int i = 1; i < n; ++i)
        if (pArray[i] < m) m = pArray[i];
    return m;
}

}  // namespace

int RandomBelow(int n) {
    if (n <= 0) return 0;
    SeedFromClock(0);
    return rand() % n;
}

int RandomInRange(int lo, int hi) {
    if (lo == hi) return hi;
    if (lo > hi) return lo;
    SeedFromClock(0);
    // Counted in 64 bits because INT_MIN..INT_MAX spans 2^32 values, more than an int holds.
    int64_t span = static_cast<int64_t>(hi) - lo + 1;
    return static_cast<int>(lo + rand() % span);
}

int RollTwoDice(int* pA, int* pB, int k) {
    SeedFromClock(k);
    // pA gets the first draw and pB the second; swapping the two would change the results for a
    // given seed.
    int a = rand() % 6 + 1;
    int b = rand() % 6 + 1;
    if (pA != nullptr) *pA = a;
    if (pB != nullptr) *pB = b;
    return 1;
}

int RandomPermutation(CDWordArray& ary, int n, int k) {
    if (n <= 0) return 0;
    SeedFromClock(k);
    std::vector<bool> taken(static_cast<size_t>(n), false);
    int placed = 0;
    // Draws again whenever a value has already been used, so the last places can take many rounds.
    while (placed < n) {
        int v = rand() % n;
        if (taken[static_cast<size_t>(v)]) continue;
        taken[static_cast<size_t>(v)] = true;
        ary.InsertAt(placed++, static_cast<DWORD>(v));
    }
    return 1;
}

int GetElapsedTime(DWORD dwStart, int* pSeconds, int* pMinutes, int nMaxSeconds) {
    int seconds = 0;
    int result = 0;
    if (dwStart != 0) {
        // Unsigned subtraction keeps the count right across the tick wrap.
        seconds = static_cast<int>((GetTickCount() - dwStart) / 1000);
        // A time over the limit reports 0 seconds but still answers 1, so the answer tells only
        // whether a start was given.
        if (seconds > nMaxSeconds) seconds = 0;
        result = 1;
    }
    if (pSeconds != nullptr) *pSeconds = seconds;
    if (pMinutes != nullptr) *pMinutes = seconds / 60;
    return result;
}

// Must stay ascending and in step with g_nLevelFactors, since one index serves both tables.
const int g_nLevelThresholds[LEVEL_COUNT] = {0,     10,    30,    60,    100,   200,  400,
                                             640,   920,   1240,  2140,  4640,  7390, 10390,
                                             13640, 20640, 35640, 51640, 68640, 86640};
const int g_nLevelFactors[LEVEL_COUNT] = {1,  2,  3,  4,  5,  10,  12,  14,  16,  18,
                                          50, 55, 60, 65, 70, 150, 160, 170, 180, 190};

int GetLevelIndex(int nValue, int nScale) {
    // Decided first because with nScale 0 every threshold becomes 0 and a value of 0 would reach
    // the top index.
    if (nValue < 1) return 0;
    // Walks from the top so the first threshold reached is the highest. The product is 64-bit:
    // 86640 * 100000 does not fit an int.
    for (int i = LEVEL_COUNT - 1; i >= 0; --i)
        if (nValue >= static_cast<int64_t>(g_nLevelThresholds[i]) * nScale) return i;
    return 0;
}

int GetMinLevelFactor(const int* pArray, int /*nIgnored*/, int n, int nScale) {
    return g_nLevelFactors[GetLevelIndex(MinOf(pArray, n), nScale)];
}

int CalcPowerOfTwoBase(const int* pArray, int v, int n) {
    int m = MinOf(pArray, n);
    // Raising small minimums to 100 keeps q at 1 or more. For m = 1700, q is 17 and p doubles 1,
    // 2, 4, 8, 16, stopping as 16 exceeds 17 / 2 = 8.
    int q = (m >= 101 ? m : 100) / 100;
    int p = 1;
    while (p <= q / 2) p *= 2;
    return static_cast<int>(static_cast<int64_t>(p) * (v / 10 + 1));
}

int LookupRecordName(const CNameRecordMap& map, int32_t key, char* pszOut, int nOutSize) {
    auto it = map.find(key);
    if (it == map.end()) return 0;
    if (pszOut != nullptr && nOutSize > 0) {
        const char* name = it->second.szName;
        // szName may fill all 32 bytes without a NUL, so strlen could run past the record.
        size_t len = strnlen(name, sizeof(it->second.szName));
        len = GbkSafeCut(name, len, static_cast<size_t>(nOutSize) - 1);
        memcpy(pszOut, name, len);
        pszOut[len] = '\0';
    }
    return 1;
}

int AllHaveFlags(const int* pArray, int n, DWORD dwMask) {
    for (int i = 0; i < n; ++i)
        if ((static_cast<DWORD>(pArray[i]) & dwMask) != dwMask) return 0;
    return 1;
}

int AnyHasFlags(const int* pArray, int n, DWORD dwMask) {
    for (int i = 0; i < n; ++i)
        if ((static_cast<DWORD>(pArray[i]) & dwMask) == dwMask) return 1;
    return 0;
}

int AllHaveFlag2(const int* pArray, int n) {
    return AllHaveFlags(pArray, n, 0x2);
}
int AllHaveFlag4(const int* pArray, int n) {
    return AllHaveFlags(pArray, n, 0x4);
}
int AllHaveFlag4000(const int* pArray, int n) {
    return AllHaveFlags(pArray, n, 0x4000);
}

void FillMinusOne(int* pArray, int n) {
    for (int i = 0; i < n; ++i) pArray[i] = -1;
}

int CountValidEntries(const int* pArray, int n) {
    int count = 0;
    for (int i = 0; i < n; ++i)
        if (pArray[i] >= 0) ++count;
    return count;
}

int SumArray(const int* pArray, int n) {
    // Partial sums may leave the int range as long as the total fits: INT_MAX, 1, -1 adds up to
    // INT_MAX.
    int64_t sum = 0;
    for (int i = 0; i < n; ++i) sum += pArray[i];
    return static_cast<int>(sum);
}

int AllDistinct(const int* pArray, int n) {
    for (int i = 0; i < n; ++i) {
        // Only -1 may repeat; two entries of -2 count as equal.
        if (pArray[i] == -1) continue;
        for (int j = i + 1; j < n; ++j)
            if (pArray[j] == pArray[i]) return 0;
    }
    return 1;
}

int ContainsValue(const int* pArray, int n, int nValue) {
    if (nValue < 0) return 0;
    for (int i = 0; i < n; ++i)
        if (pArray[i] == nValue) return 1;
    return 0;
}

int ContainsAll(const int* pA, int na, const int* pB, int nb) {
    for (int i = 0; i < nb; ++i) {
        // Other negative entries are not skipped, and ContainsValue rejects them, so a -2 in b
        // makes the answer 0.
        if (pB[i] == -1) continue;
        if (!ContainsValue(pA, na, pB[i])) return 0;
    }
    return 1;
}

int SameSet(const int* pA, int na, const int* pB, int nb) {
    if (na != nb) return 0;
    // Both directions are needed: {1, 2} contains all of {1, 1}, but not the other way round.
    return (ContainsAll(pA, na, pB, nb) && ContainsAll(pB, nb, pA, na)) ? 1 : 0;
}
