/*
 * Converts remembered silver amounts between ini text and integers, and does the keypad's
 * arithmetic and key shuffling. Quick amounts and recent lists are read by the same bounded
 * decimal reader, which turns unreadable text into 0. Nothing is remembered between calls: lists
 * and arrays belong to the caller, and saving the recent list is left to the caller too.
 */
#include "framework/panels/SafeBoxAmounts.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>

#include "platform/base/Profile.h"
#include "platform/base/Random.h"

namespace {

constexpr const char* kQuickSection = "FIXDEPOSIT";
constexpr const char* kRecentSection = "DEPOSIT";
constexpr int kDefaultQuickAmounts[kQuickAmountCount] = {100, 200, 500, 1000, 10000, 30000};

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The number at the start of [p, end).
int ReadDecimalIn(const char* p, const char* end) {
    while (p < end && IsBlank(*p)) ++p;
    bool bNegative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        bNegative = *p == '-';
        ++p;
    }
    long long n = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        n = n * 10 + (*p - '0');
        // Holding the value at INT_MAX + 1 keeps the next multiplication far inside long long, and
        // still lets a minus sign reach INT_MIN exactly. "99999999999" ends as 2147483647, with a
        // minus as -2147483648.
        if (n > static_cast<long long>(INT_MAX) + 1) n = static_cast<long long>(INT_MAX) + 1;
    }
    if (bNegative) n = -n;
    return static_cast<int>(std::clamp<long long>(n, INT_MIN, INT_MAX));
}

// A random index in [0, nBound) without modulo bias; false when the source fails.
bool RandomBelow(uint32_t nBound, uint32_t* pnOut) {
    // The largest multiple of nBound that fits. For 10 it is 4294967290; the six values from there
    // up are drawn again, as they would favour the remainders 0 to 5. nBound must not be 0.
    const uint32_t nLimit = UINT32_MAX - UINT32_MAX % nBound;
    for (;;) {
        uint32_t r = 0;
        if (!PlatRandomBytes(&r, sizeof(r))) return false;
        if (r < nLimit) {
            *pnOut = r % nBound;
            return true;
        }
    }
}

}  // namespace

int MJ_ReadDecimal(const char* pszText) {
    if (pszText == nullptr) return 0;
    const char* end = pszText;
    while (*end != '\0') ++end;
    return ReadDecimalIn(pszText, end);
}

void MJ_LoadQuickAmounts(const char* pszUserFile, int (&anAmounts)[kQuickAmountCount]) {
    char text[32];
    for (int i = 0; i < kQuickAmountCount; ++i) {
        char key[16];
        std::snprintf(key, sizeof(key), "Fix%d", i);
        GetPrivateProfileString(kQuickSection, key, "", text, sizeof(text), pszUserFile);
        anAmounts[i] = MJ_ReadDecimal(text);
    }
    // text still holds Fix5.
    if (text[0] == '\0')
        std::copy(std::begin(kDefaultQuickAmounts), std::end(kDefaultQuickAmounts), anAmounts);
}

BOOL MJ_SaveQuickAmounts(const char* pszUserFile, const int (&anAmounts)[kQuickAmountCount]) {
    BOOL bAll = TRUE;
    for (int i = 0; i < kQuickAmountCount; ++i) {
        char key[16];
        char value[16];
        std::snprintf(key, sizeof(key), "Fix%d", i);
        std::snprintf(value, sizeof(value), "%d", anAmounts[i]);
        // A failed key does not stop the loop, so the remaining ones are still written.
        if (!WritePrivateProfileString(kQuickSection, key, value, pszUserFile)) bAll = FALSE;
    }
    return bAll;
}

void MJ_ParseRecentAmounts(const char* pText, size_t nLength, std::list<int>& amounts) {
    if (pText == nullptr) return;
    const char* p = pText;
    const char* end = pText + std::min(nLength, kRecentTextMax);
    // A NUL inside ends the text, as the file reader's buffer would.
    end = std::find(p, end, '\0');
    // "12||x|7" yields 12 and 7, though the empty field and the x count towards the field limit. A
    // closing bar leaves p at end and adds no field.
    for (int nField = 0; nField < kRecentFieldMax && p < end; ++nField) {
        const char* bar = std::find(p, end, '|');
        const int n = ReadDecimalIn(p, bar);
        if (n != 0) amounts.push_back(n);
        if (bar == end) break;
        p = bar + 1;
    }
}

CString MJ_FormatRecentAmounts(const std::list<int>& amounts) {
    CString text;
    for (int n : amounts) {
        char item[16];
        std::snprintf(item, sizeof(item), "%d|", n);
        text += item;
    }
    return text;
}

void MJ_LoadRecentAmounts(const char* pszIni, const char* pszKey, std::list<int>& amounts) {
    char text[kRecentTextMax + 1];
    const DWORD n = GetPrivateProfileString(kRecentSection, pszKey, "", text, sizeof(text), pszIni);
    if (n == 0) return;
    MJ_ParseRecentAmounts(text, n, amounts);
}

BOOL MJ_AddRecentAmount(std::list<int>& amounts, int nAmount) {
    // A repeated amount keeps its old place and does not become the newest. With 1 to 6 in the
    // list, adding 7 drops 1.
    if (std::find(amounts.begin(), amounts.end(), nAmount) != amounts.end()) return FALSE;
    if (amounts.size() >= static_cast<size_t>(kRecentAmountMax)) amounts.pop_front();
    amounts.push_back(nAmount);
    return TRUE;
}

// "1234567890" with key word 123456 gives 1234 + 5678 + 90 = 7002, then 12 + 3456, in total 10470.
// Digits past the sixteenth are ignored, and with digit characters as input the sum stays far
// below the int limit.
int MJ_KeyPadCode(const char* pszDigits, size_t nDigits, int nKeyWord) {
    int nSum = 0;
    for (size_t i = 0; i < nDigits && i < static_cast<size_t>(kKeyPadMaxDigits); i += 4) {
        int nGroup = 0;
        for (size_t k = i; k < i + 4 && k < nDigits; ++k) nGroup = nGroup * 10 + (pszDigits[k] - '0');
        nSum += nGroup;
    }
    return nSum + nKeyWord / 10000 + nKeyWord % 10000;
}

BOOL MJ_ShuffleKeys(int* pnValues, int n) {
    if (pnValues == nullptr || n < 2) return TRUE;
    int shuffled[32];
    if (n > 32) return FALSE;
    // The swaps run on a copy that is written back only after the last one, so a random source
    // failing halfway leaves no half-shuffled keys.
    std::copy(pnValues, pnValues + n, shuffled);
    for (int i = n - 1; i > 0; --i) {
        uint32_t j = 0;
        // The bound is i + 1 because an element may stay where it is; without that choice some
        // orders could never come up.
        if (!RandomBelow(static_cast<uint32_t>(i) + 1, &j)) return FALSE;
        std::swap(shuffled[i], shuffled[j]);
    }
    std::copy(shuffled, shuffled + n, pnValues);
    return TRUE;
}
