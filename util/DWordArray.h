// Growable array of 32-bit words in the shape of MFC's CDWordArray.
#pragma once

#include <vector>

#include "platform/base/WinTypes.h"

class CDWordArray {
public:
    CDWordArray() = default;

    INT_PTR GetSize() const { return static_cast<INT_PTR>(m_data.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    BOOL IsEmpty() const { return m_data.empty() ? TRUE : FALSE; }
    INT_PTR GetUpperBound() const { return GetSize() - 1; }
    // A negative size empties the array; new entries are 0. nGrowBy is kept
    // for the MFC shape; storage grows as the standard vector does.
    void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1);
    void RemoveAll() { m_data.clear(); }

    // An index outside the array answers 0 / changes nothing.
    DWORD GetAt(INT_PTR nIndex) const;
    void SetAt(INT_PTR nIndex, DWORD dwValue);
    DWORD operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
    // The index must lie inside the array.
    DWORD& ElementAt(INT_PTR nIndex);
    DWORD& operator[](INT_PTR nIndex) { return ElementAt(nIndex); }
    const DWORD* GetData() const { return m_data.data(); }
    DWORD* GetData() { return m_data.data(); }

    // Grows the array (with 0) when nIndex is beyond the end.
    void SetAtGrow(INT_PTR nIndex, DWORD dwValue);
    INT_PTR Add(DWORD dwValue);
    // Answers the index of the first appended entry.
    INT_PTR Append(const CDWordArray& src);
    void Copy(const CDWordArray& src) { m_data = src.m_data; }
    // Inserts nCount copies before nIndex; an index at or beyond the end grows
    // the array (with 0) up to it first, as MFC does. Negative indexes or
    // counts change nothing.
    void InsertAt(INT_PTR nIndex, DWORD dwValue, INT_PTR nCount = 1);
    // Removes up to nCount entries from nIndex; what lies outside is ignored.
    void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1);

private:
    std::vector<DWORD> m_data;
};
