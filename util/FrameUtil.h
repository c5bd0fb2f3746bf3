// Small functions of the framework that the rules, the table client and the
// game call: random numbers, time and level arithmetic, and functions over
// arrays of 32-bit entries (-1 marks an empty place where said).
#pragma once

#include <cstdint>
#include <map>

#include "platform/base/WinTypes.h"
#include "util/ByteArchive.h"
#include "util/DWordArray.h"
#include "util/SerialMap.h"

// Random numbers. Each call reseeds the C library generator from the platform
// clock's seconds, so calls within one second (and with the same k) repeat
// themselves; game code relies on that. Never for anything secret.

// rand() mod n; 0 for n <= 0.
int RandomBelow(int n);
// hi when lo == hi; lo when lo > hi; else lo + rand() mod (hi - lo + 1).
int RandomInRange(int lo, int hi);
// Seed: seconds + k * 1000. Each die is rand() mod 6 + 1. Answers 1.
int RollTwoDice(int* pA, int* pB, int k);
// Seed: seconds + k * 1000. Inserts 0..n-1 in drawn order at positions 0..n-1
// (entries already there move behind them). Answers 1; n <= 0 changes nothing
// and answers 0.
int RandomPermutation(CDWordArray& ary, int n, int k);

// Time and levels.

// Seconds and minutes since the tick count dwStart; seconds above nMaxSeconds
// count as 0. dwStart 0: both 0, answer 0; else answer 1.
int GetElapsedTime(DWORD dwStart, int* pSeconds, int* pMinutes, int nMaxSeconds);
constexpr int LEVEL_COUNT = 20;
extern const int g_nLevelThresholds[LEVEL_COUNT];
extern const int g_nLevelFactors[LEVEL_COUNT];
// Highest index whose threshold times nScale the value reaches; 0 below 1.
int GetLevelIndex(int nValue, int nScale);
// Level factor of the smallest of the first n entries (the first alone for
// n < 2). nIgnored is not read.
int GetMinLevelFactor(const int* pArray, int nIgnored, int n, int nScale);
// Smallest of the first n entries (the first alone for n < 2), at least 100,
// divided by 100 and rounded down to a power of two, times (v / 10 + 1).
int CalcPowerOfTwoBase(const int* pArray, int v, int n);

// A name record keyed by a 32-bit value (level names).
struct NameRecord {
    int32_t nKey;
    char szName[32];  // NUL-terminated unless all 32 bytes are used
};
static_assert(sizeof(NameRecord) == 36, "name record is 36 bytes");
typedef std::map<int32_t, NameRecord> CNameRecordMap;
// Copies the key's name into pszOut (nOutSize bytes with the NUL, cut never
// inside a double-byte character) and answers 1; 0 when the key is absent.
int LookupRecordName(const CNameRecordMap& map, int32_t key, char* pszOut, int nOutSize);

// Arrays of 32-bit entries.

// 1 when every entry has all bits of the mask; 1 for n < 1.
int AllHaveFlags(const int* pArray, int n, DWORD dwMask);
// 1 when some entry has all bits of the mask; 0 for n < 1.
int AnyHasFlags(const int* pArray, int n, DWORD dwMask);
int AllHaveFlag2(const int* pArray, int n);
int AllHaveFlag4(const int* pArray, int n);
int AllHaveFlag4000(const int* pArray, int n);
// Nothing for n <= 0.
void FillMinusOne(int* pArray, int n);
// Entries >= 0.
int CountValidEntries(const int* pArray, int n);
// 0 for n < 1.
int SumArray(const int* pArray, int n);
// 1 when no two entries other than -1 are equal (also for n < 2).
int AllDistinct(const int* pArray, int n);
// 1 when value >= 0 and some entry equals it.
int ContainsValue(const int* pArray, int n, int nValue);
// 1 when every entry of b other than -1 is in a (ContainsValue); 1 for nb < 1.
int ContainsAll(const int* pA, int na, const int* pB, int nb);
// 1 when na == nb and each array contains all entries of the other.
int SameSet(const int* pA, int na, const int* pB, int nb);
