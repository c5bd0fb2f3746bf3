// A small byte archive in the shape of MFC's CArchive, over memory: storing
// appends little-endian values to a buffer; loading reads them back from a
// copy of untrusted bytes and never reads past the end (a short read marks
// the archive bad instead of throwing).
#pragma once

#include <cstddef>
#include <vector>

#include "platform/base/WinTypes.h"

class CByteArchive {
public:
    // A storing archive.
    CByteArchive() = default;
    // A loading archive over a copy of the bytes.
    CByteArchive(const BYTE* pData, size_t nLength);

    BOOL IsStoring() const { return m_bStoring ? TRUE : FALSE; }
    BOOL IsLoading() const { return m_bStoring ? FALSE : TRUE; }
    // TRUE once a read ran short or a write was made on a loading archive.
    BOOL IsBad() const { return m_bBad ? TRUE : FALSE; }

    void Write(const void* pBuf, size_t nCount);
    // Answers the bytes read; fewer than asked marks the archive bad.
    size_t Read(void* pBuf, size_t nCount);

    void WriteDWord(DWORD dw);
    BOOL ReadDWord(DWORD& dw);
    // MFC's element count: a WORD below 0xFFFF, else 0xFFFF and a DWORD below
    // 0xFFFFFFFF, else 0xFFFFFFFF and a 64-bit count.
    void WriteCount(DWORD_PTR nCount);
    BOOL ReadCount(DWORD_PTR& nCount);

    size_t GetRemaining() const { return m_data.size() - m_nPos; }
    const std::vector<BYTE>& GetBytes() const { return m_data; }

private:
    std::vector<BYTE> m_data;
    size_t m_nPos = 0;
    bool m_bStoring = true;
    bool m_bBad = false;
};
