// Growable byte buffer under all packet code, and the length-prefixed piece
// lists that messages are cut into.
#pragma once

#include "platform/base/WinTypes.h"

// Storage grows in whole kilobytes and never shrinks; bytes always start at
// the beginning of the storage, so taking from the front moves the rest down.
class CByteBuffer {
public:
    CByteBuffer() = default;
    virtual ~CByteBuffer();
    CByteBuffer(const CByteBuffer&) = delete;
    CByteBuffer& operator=(const CByteBuffer&) = delete;
    CByteBuffer(CByteBuffer&& other) noexcept;
    CByteBuffer& operator=(CByteBuffer&& other) noexcept;

    // Length 0; a buffer with less than 1 KiB of storage gets 1 KiB.
    void Clear();
    DWORD GetLength() const { return static_cast<DWORD>(m_pEnd - m_pData); }
    DWORD GetCapacity() const { return m_nCapacity; }
    // No bounds check: callers index below GetLength().
    BYTE* At(DWORD nOffset) const { return m_pData + nOffset; }
    BYTE* GetData() const { return m_pData; }

    // Both answer n, or 0 when the storage cannot be had (nothing changes).
    DWORD Append(const void* pBytes, DWORD n);
    DWORD Prepend(const void* pBytes, DWORD n);
    // Take min(n, length) bytes from the front; answer the count.
    DWORD ReadFront(void* pDst, DWORD n);
    DWORD Drop(DWORD n);
    // Grows by n bytes left for the caller to fill; nullptr without storage.
    BYTE* AppendSpace(DWORD n);
    // Keeps the first n bytes (no effect when n is not below the length).
    void Truncate(DWORD n);

    // Grows to n rounded up to a whole KiB when n exceeds the capacity;
    // answers the new capacity, else 0 (no growth needed, or no storage).
    DWORD Reserve(DWORD n);
    // TRUE when the storage holds at least n bytes afterwards.
    BOOL EnsureCapacity(DWORD n);

    void Swap(CByteBuffer& other) noexcept;

private:
    BYTE* m_pData = nullptr;
    BYTE* m_pEnd = nullptr;
    DWORD m_nCapacity = 0;
};

// Largest piece the framing carries; pieces are staged in a work area this size.
constexpr DWORD YSK_MAX_PIECE = 4000;

// Cuts source into [u32 length][bytes] records of at most nLimit bytes,
// appended to a cleared piece list; source is consumed. Answers the number of
// records (0 for an empty source, or for a limit outside 1..4000).
int SplitPieces(CByteBuffer& source, CByteBuffer& pieces, DWORD nLimit);

// Joins a piece list back into one cleared stream; answers the number of
// records joined, 0 on failure (logged). A trailing rest of fewer than 5 bytes
// stays in source; on failure source is left as it was and stream is empty.
int SplitPackets(CByteBuffer& source, CByteBuffer& stream, DWORD nLimit);

// Little-endian words at explicit offsets; callers check the bounds.
inline DWORD MJ_ReadU32(const BYTE* p) {
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
           (static_cast<DWORD>(p[3]) << 24);
}

inline void MJ_WriteU32(BYTE* p, DWORD v) {
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
    p[2] = static_cast<BYTE>(v >> 16);
    p[3] = static_cast<BYTE>(v >> 24);
}
