/*
 * Turns the raw body of a leave request into the asking user's id and a reason text, with the
 * length checked before anything is read or written.
 */
#include "framework/app/ExitRequest.h"

#include <algorithm>

namespace {

DWORD ReadWord(const BYTE* p) {
    return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16 |
           static_cast<DWORD>(p[3]) << 24;
}

}  // namespace

bool MJ_ReadExitRequest(const BYTE* pData, size_t nLength, ExitRequest* pOut) {
    if (pData == nullptr || pOut == nullptr || nLength < kExitRequestReasonOffset) return false;
    const size_t nMax = std::min(nLength - kExitRequestReasonOffset, kExitRequestReasonBytes);
    const char* pszFrom = reinterpret_cast<const char*>(pData + kExitRequestReasonOffset);
    const size_t nEnd = static_cast<size_t>(std::find(pszFrom, pszFrom + nMax, '\0') - pszFrom);
    // A text cut by the field's end loses its half character.
    size_t nReason = 0;
    // Steps by whole characters, two bytes for a lead byte of 0x81 or above: with nEnd 64 and a
    // lead byte at 63, nReason stops at 63.
    while (nReason < nEnd) {
        const bool bLead = static_cast<BYTE>(pszFrom[nReason]) >= 0x81;
        if (bLead && nReason + 1 >= nEnd) break;
        nReason += bLead ? 2 : 1;
    }
    pOut->dwUserId = ReadWord(pData);
    pOut->strReason = CString(pszFrom, static_cast<int>(nReason));
    return true;
}
