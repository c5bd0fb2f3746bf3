/*
 * Parses a ranking body into a separate row vector and swaps it in only after the length and row
 * checks have passed.
 */
#include "framework/app/MatchRanking.h"

BOOL MatchRanking::Read(const BYTE* pData, size_t nLength) {
    if (pData == nullptr || nLength < kHeadSize) return FALSE;
    DWORD nRows = MJ_ReadU32(pData + kOffRows);
    // Dividing the remaining length avoids multiplying an unchecked count: 100 bytes leave (100 -
    // 24) / 64 = 1 row.
    if (nRows > kMaxRows || (nLength - kHeadSize) / MatchRankRow::kSize < nRows) return FALSE;
    std::vector<MatchRankRow> fresh(nRows);
    for (DWORD i = 0; i < nRows; ++i)
        fresh[i].Read(pData + kHeadSize + i * MatchRankRow::kSize, MatchRankRow::kSize);
    nAdvancing = static_cast<int>(MJ_ReadU32(pData + kOffAdvancing));
    nFlag = static_cast<int>(MJ_ReadU32(pData + kOffFlag));
    nStillIn = static_cast<int>(MJ_ReadU32(pData + kOffStillIn));
    rows.swap(fresh);
    return TRUE;
}
