/*
 * Keeps a byte buffer that is either appended to or read from front to back, the mode being set by
 * the constructor used. Numbers go through two little-endian templates built on Write and Read, so
 * the mode and length checks made there cover them too. A failure sets a flag that nothing here
 * clears, so a caller can make a run of reads and test once at the end.
 */
#include "util/ByteArchive.h"

#include <cstring>

CByteArchive::CByteArchive(const BYTE* pData, size_t nLength) : m_bStoring(false) {
    if (pData != nullptr && nLength > 0) m_data.assign(pData, pData + nLength);
}

void CByteArchive::Write(const void* pBuf, size_t nCount) {
    if (!m_bStoring) {
        m_bBad = true;
        return;
    }
    if (nCount == 0) return;
    const BYTE* p = static_cast<const BYTE*>(pBuf);
    m_data.insert(m_data.end(), p, p + nCount);
}

size_t CByteArchive::Read(void* pBuf, size_t nCount) {
    if (m_bStoring) {
        m_bBad = true;
        return 0;
    }
    // Comparing with what remains, instead of adding nCount to the position, can't overflow. A
    // short read still uses up the rest: with 3 bytes left, ReadDWord takes all 3, returns FALSE
    // and leaves its argument unchanged.
    size_t n = nCount <= GetRemaining() ? nCount : GetRemaining();
    if (n > 0) memcpy(pBuf, m_data.data() + m_nPos, n);
    m_nPos += n;
    if (n < nCount) m_bBad = true;
    return n;
}

namespace {

template <typename T>
void PutLe(CByteArchive& ar, T v) {
    BYTE b[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i) b[i] = static_cast<BYTE>(static_cast<uint64_t>(v) >> (8 * i));
    ar.Write(b, sizeof(T));
}

template <typename T>
BOOL GetLe(CByteArchive& ar, T& v) {
    BYTE b[sizeof(T)];
    if (ar.Read(b, sizeof(T)) != sizeof(T)) return FALSE;
    uint64_t x = 0;
    for (size_t i = 0; i < sizeof(T); ++i) x |= static_cast<uint64_t>(b[i]) << (8 * i);
    v = static_cast<T>(x);
    return TRUE;
}

}  // namespace

void CByteArchive::WriteDWord(DWORD dw) {
    PutLe<DWORD>(*this, dw);
}

BOOL CByteArchive::ReadDWord(DWORD& dw) {
    return GetLe<DWORD>(*this, dw);
}

// 0xFFFF marks a wider count, so that value itself can't use the short form. 5 is stored as 05 00,
// and 70000 as FF FF 70 11 01 00.
void CByteArchive::WriteCount(DWORD_PTR nCount) {
    if (nCount < 0xFFFF) {
        PutLe<WORD>(*this, static_cast<WORD>(nCount));
        return;
    }
    PutLe<WORD>(*this, 0xFFFF);
    if (nCount < 0xFFFFFFFFu) {
        PutLe<DWORD>(*this, static_cast<DWORD>(nCount));
        return;
    }
    PutLe<DWORD>(*this, 0xFFFFFFFFu);
    PutLe<uint64_t>(*this, static_cast<uint64_t>(nCount));
}

// Follows the same steps as WriteCount, widening only when the marker is read. nCount is set only
// on success.
BOOL CByteArchive::ReadCount(DWORD_PTR& nCount) {
    WORD w = 0;
    if (!GetLe<WORD>(*this, w)) return FALSE;
    if (w != 0xFFFF) {
        nCount = w;
        return TRUE;
    }
    DWORD dw = 0;
    if (!GetLe<DWORD>(*this, dw)) return FALSE;
    if (dw != 0xFFFFFFFFu) {
        nCount = dw;
        return TRUE;
    }
    uint64_t q = 0;
    if (!GetLe<uint64_t>(*this, q)) return FALSE;
    nCount = static_cast<DWORD_PTR>(q);
    return TRUE;
}
