// The base of the application's fixed records: the record's own bytes,
// little-endian words and GBK texts read and written by offset. Offsets
// known at compile time are checked there; offsets computed at run time
// (per-seat words) are checked on each call and answer 0 outside the record.
// Records arrive only through Read/ReadPrefix, which take (data, length) and
// never read past the bytes given.
#pragma once

#include <cstddef>
#include <cstring>

#include "net/ByteBuffer.h"
#include "platform/base/CString.h"
#include "platform/base/Gbk.h"
#include "platform/base/WinTypes.h"

template <DWORD N>
class CAppRecord {
public:
    static constexpr DWORD kSize = N;

    CAppRecord() { Clear(); }
    void Clear() { std::memset(m_ab, 0, N); }

    // A whole record; FALSE, and nothing changed, when fewer than kSize bytes are given.
    BOOL Read(const BYTE* pData, size_t nLength) {
        if (pData == nullptr || nLength < N) return FALSE;
        std::memcpy(m_ab, pData, N);
        return TRUE;
    }
    // What the bytes hold, at most kSize; the rest of the record becomes 0.
    void ReadPrefix(const BYTE* pData, size_t nLength) {
        size_t n = pData == nullptr ? 0 : (nLength < N ? nLength : N);
        if (n > 0) std::memcpy(m_ab, pData, n);
        std::memset(m_ab + n, 0, N - n);
    }
    void Write(BYTE* pOut) const { std::memcpy(pOut, m_ab, N); }
    const BYTE* Data() const { return m_ab; }

    template <DWORD Off>
    DWORD Word() const {
        static_assert(Off % 4 == 0 && Off + 4 <= N, "word inside the record");
        return MJ_ReadU32(m_ab + Off);
    }
    template <DWORD Off>
    int Int() const {
        return static_cast<int>(Word<Off>());
    }
    template <DWORD Off>
    void SetWord(DWORD dwValue) {
        static_assert(Off % 4 == 0 && Off + 4 <= N, "word inside the record");
        MJ_WriteU32(m_ab + Off, dwValue);
    }
    template <DWORD Off>
    void SetInt(int nValue) {
        SetWord<Off>(static_cast<DWORD>(nValue));
    }

    // Word at a computed offset; 0 (and no write) outside the record.
    DWORD WordAt(DWORD nOffset) const { return nOffset <= N - 4 ? MJ_ReadU32(m_ab + nOffset) : 0; }
    int IntAt(DWORD nOffset) const { return static_cast<int>(WordAt(nOffset)); }
    void SetWordAt(DWORD nOffset, DWORD dwValue) {
        if (nOffset <= N - 4) MJ_WriteU32(m_ab + nOffset, dwValue);
    }
    void SetIntAt(DWORD nOffset, int nValue) { SetWordAt(nOffset, static_cast<DWORD>(nValue)); }

    // The text of a field: up to its NUL, at most Size - 1 bytes, never ending
    // inside a double-byte character.
    template <DWORD Off, DWORD Size>
    CString Text() const {
        static_assert(Size > 0 && Off + Size <= N, "text field inside the record");
        return TextAt(Off, Size);
    }
    CString TextAt(DWORD nOffset, DWORD nSize) const {
        if (nSize == 0 || nOffset > N || N - nOffset < nSize) return CString();
        const char* psz = reinterpret_cast<const char*>(m_ab + nOffset);
        size_t n = 0;
        while (n < nSize && psz[n] != 0) ++n;
        return CString(psz, static_cast<int>(GbkSafeCut(psz, n, nSize - 1)));
    }
    // Cut on a character boundary to fit with its NUL; the rest of the field 0.
    template <DWORD Off, DWORD Size>
    void SetText(const char* pszText) {
        static_assert(Size > 0 && Off + Size <= N, "text field inside the record");
        SetTextAt(Off, Size, pszText);
    }
    void SetTextAt(DWORD nOffset, DWORD nSize, const char* pszText) {
        if (nSize == 0 || nOffset > N || N - nOffset < nSize) return;
        std::memset(m_ab + nOffset, 0, nSize);
        if (pszText == nullptr) return;
        size_t n = GbkSafeCut(pszText, std::strlen(pszText), nSize - 1);
        std::memcpy(m_ab + nOffset, pszText, n);
    }
    // Bytes of another record's field, with the same bounds on both sides.
    void SetBytesAt(DWORD nOffset, const BYTE* pData, DWORD nLength) {
        if (pData == nullptr || nOffset > N || N - nOffset < nLength) return;
        std::memcpy(m_ab + nOffset, pData, nLength);
    }
    void ClearRange(DWORD nFrom, DWORD nTo) {
        if (nFrom < nTo && nTo <= N) std::memset(m_ab + nFrom, 0, nTo - nFrom);
    }

protected:
    BYTE m_ab[N];
};

// Word i of outside bytes; 0 for a word they do not hold.
inline DWORD MJ_BodyWord(const BYTE* pData, size_t nLength, size_t nIndex) {
    if (pData == nullptr || nIndex >= nLength / 4) return 0;
    return MJ_ReadU32(pData + 4 * nIndex);
}
