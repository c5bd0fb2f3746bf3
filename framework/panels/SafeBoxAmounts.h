// The remembered silver amounts of the safe box and the keypad's arithmetic:
// the six quick amounts of the per-user file, the recent-amount lists of the
// game ini, the code the protection keypad folds from the typed digits, and
// the key shuffle. Everything here is free of the engine so that it is tested
// and fuzzed alone.
#pragma once

#include <cstddef>
#include <list>

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

constexpr int kQuickAmountCount = 6;
constexpr int kRecentAmountMax = 6;
// The read limits of a recent-amount list: bytes kept and fields split.
constexpr size_t kRecentTextMax = 1023;
constexpr int kRecentFieldMax = 100;
constexpr int kKeyPadMinDigits = 8;
constexpr int kKeyPadMaxDigits = 16;

// A decimal number as the ini's readers take it: blanks, an optional sign,
// digits up to the first other character; 0 without digits. Saturates at the
// int range instead of overflowing.
int MJ_ReadDecimal(const char* pszText);

// [FIXDEPOSIT] Fix0..Fix5 of the per-user file. When Fix5 is empty the
// defaults 100, 200, 500, 1000, 10000, 30000 replace all six.
void MJ_LoadQuickAmounts(const char* pszUserFile, int (&anAmounts)[kQuickAmountCount]);
// Writes the six keys; FALSE when a write failed (the caller logs it).
BOOL MJ_SaveQuickAmounts(const char* pszUserFile, const int (&anAmounts)[kQuickAmountCount]);

// Splits a [DEPOSIT] value: at most kRecentTextMax bytes, at most
// kRecentFieldMax fields at '|', zero and non-numeric fields skipped,
// duplicates and order kept. Appends to the list (which is not emptied).
void MJ_ParseRecentAmounts(const char* pText, size_t nLength, std::list<int>& amounts);
// "%d|" for each amount, oldest first.
CString MJ_FormatRecentAmounts(const std::list<int>& amounts);
// Reads key pszKey of [DEPOSIT] of the ini and appends its amounts.
void MJ_LoadRecentAmounts(const char* pszIni, const char* pszKey, std::list<int>& amounts);
// Adds a moved amount: nothing when the list holds it already (FALSE);
// otherwise the oldest leaves when there are kRecentAmountMax or more, the
// amount is appended and TRUE is answered.
BOOL MJ_AddRecentAmount(std::list<int>& amounts, int nAmount);

// The keypad's code: the digits cut from the left into groups of four (the
// last holds the rest), each group read as a number, summed, plus the key
// word's quotient and remainder by 10000 (truncated towards zero). The
// digits are '0'..'9', 1 to kKeyPadMaxDigits of them.
int MJ_KeyPadCode(const char* pszDigits, size_t nDigits, int nKeyWord);

// A uniform Fisher-Yates permutation of the array, drawn from the platform's
// system random source. FALSE, and the array unchanged, when the source
// fails; nothing for n < 2.
BOOL MJ_ShuffleKeys(int* pnValues, int n);
