/*
 * Wraps a standard vector of 32-bit words behind signed indexes, so negative arguments reach these
 * methods and are dealt with before any cast to size_t. Reads and writes outside the array are
 * ignored or answered with 0, except through ElementAt, which must return a real reference.
 */
#include "util/DWordArray.h"

#include <cassert>

void CDWordArray::SetSize(INT_PTR nNewSize, INT_PTR /*nGrowBy*/) {
    m_data.resize(nNewSize > 0 ? static_cast<size_t>(nNewSize) : 0, 0);
}

DWORD CDWordArray::GetAt(INT_PTR nIndex) const {
    if (nIndex < 0 || nIndex >= GetSize()) return 0;
    return m_data[static_cast<size_t>(nIndex)];
}

void CDWordArray::SetAt(INT_PTR nIndex, DWORD dwValue) {
    if (nIndex < 0 || nIndex >= GetSize()) return;
    m_data[static_cast<size_t>(nIndex)] = dwValue;
}

// The non-const operator[] comes here too, so even a plain read by [] on a non-const array needs a
// valid index; the assert is gone when NDEBUG is defined.
DWORD& CDWordArray::ElementAt(INT_PTR nIndex) {
    assert(nIndex >= 0 && nIndex < GetSize());
    return m_data[static_cast<size_t>(nIndex)];
}

void CDWordArray::SetAtGrow(INT_PTR nIndex, DWORD dwValue) {
    if (nIndex < 0) return;
    if (nIndex >= GetSize()) SetSize(nIndex + 1);
    m_data[static_cast<size_t>(nIndex)] = dwValue;
}

INT_PTR CDWordArray::Add(DWORD dwValue) {
    m_data.push_back(dwValue);
    return GetSize() - 1;
}

INT_PTR CDWordArray::Append(const CDWordArray& src) {
    INT_PTR first = GetSize();
    m_data.insert(m_data.end(), src.m_data.begin(), src.m_data.end());
    return first;
}

void CDWordArray::InsertAt(INT_PTR nIndex, DWORD dwValue, INT_PTR nCount) {
    if (nIndex < 0 || nCount <= 0) return;
    if (nIndex >= GetSize()) {
        // With size 2, inserting two 7s at index 4 gives size 6: entries 2 and 3 are 0, entries 4
        // and 5 are 7.
        SetSize(nIndex + nCount);
        for (INT_PTR i = 0; i < nCount; ++i) m_data[static_cast<size_t>(nIndex + i)] = dwValue;
        return;
    }
    m_data.insert(m_data.begin() + nIndex, static_cast<size_t>(nCount), dwValue);
}

void CDWordArray::RemoveAt(INT_PTR nIndex, INT_PTR nCount) {
    if (nIndex < 0 || nCount <= 0 || nIndex >= GetSize()) return;
    INT_PTR last = nIndex + nCount;
    if (last > GetSize() || last < nIndex) last = GetSize();
    m_data.erase(m_data.begin() + nIndex, m_data.begin() + last);
}
