/*
 * Keeps bytes in one block from realloc and cuts such buffers into length-prefixed records or
 * joins them again. The writing methods go through EnsureCapacity and Reserve, which may move the
 * block, so pointers from At, GetData or AppendSpace last until the next growth. SplitPieces and
 * SplitPackets consume their source after the whole run has succeeded.
 */
#include "net/ByteBuffer.h"

#include <cstdlib>
#include <cstring>

#include "util/YskUtil.h"

namespace {

constexpr DWORD kGrowStep = 1024;
// Largest size that still rounds up to a whole step inside 32 bits.
constexpr DWORD kMaxStorage = 0xFFFFFFFFu - (kGrowStep - 1);

}  // namespace

CByteBuffer::~CByteBuffer() {
    std::free(m_pData);
}

CByteBuffer::CByteBuffer(CByteBuffer&& other) noexcept {
    Swap(other);
}

// The old storage passes to the local buffer, which frees it on return, and other is left empty
// without storage.
CByteBuffer& CByteBuffer::operator=(CByteBuffer&& other) noexcept {
    if (this != &other) {
        CByteBuffer empty;
        Swap(empty);
        Swap(other);
    }
    return *this;
}

void CByteBuffer::Swap(CByteBuffer& other) noexcept {
    BYTE* pData = m_pData;
    BYTE* pEnd = m_pEnd;
    DWORD nCap = m_nCapacity;
    m_pData = other.m_pData;
    m_pEnd = other.m_pEnd;
    m_nCapacity = other.m_nCapacity;
    other.m_pData = pData;
    other.m_pEnd = pEnd;
    other.m_nCapacity = nCap;
}

void CByteBuffer::Clear() {
    m_pEnd = m_pData;
    if (m_nCapacity < kGrowStep) {
        Reserve(kGrowStep);
    }
}

// A request for 1025 bytes gives 2048. The limit keeps the rounding from wrapping past 32 bits.
DWORD CByteBuffer::Reserve(DWORD n) {
    if (n <= m_nCapacity || n > kMaxStorage) {
        return 0;
    }
    DWORD nNewCap = (n + kGrowStep - 1) / kGrowStep * kGrowStep;
    // Taken before realloc, since m_pEnd points into the old block and must be rebuilt from the
    // new one. If realloc fails, the old block and all three members stay valid.
    DWORD nLen = GetLength();
    // realloc keeps the bytes; large blocks are moved by remapping, not copying,
    // so kilobyte steps stay cheap for a long assembly.
    BYTE* pNew = static_cast<BYTE*>(std::realloc(m_pData, nNewCap));
    if (pNew == nullptr) {
        return 0;
    }
    m_pData = pNew;
    m_pEnd = pNew + nLen;
    m_nCapacity = nNewCap;
    return nNewCap;
}

BOOL CByteBuffer::EnsureCapacity(DWORD n) {
    if (n > GetLength() && n > m_nCapacity) {
        Reserve(n);
    }
    return n <= m_nCapacity ? TRUE : FALSE;
}

// pBytes must not point into this buffer, because growing may move the storage before the copy.
DWORD CByteBuffer::Append(const void* pBytes, DWORD n) {
    if (n == 0 || pBytes == nullptr) {
        return 0;
    }
    DWORD nLen = GetLength();
    // Comparing against the room left avoids computing nLen + n when that sum could wrap.
    if (n > kMaxStorage - nLen || !EnsureCapacity(nLen + n)) {
        return 0;
    }
    std::memcpy(m_pEnd, pBytes, n);
    m_pEnd += n;
    return n;
}

BYTE* CByteBuffer::AppendSpace(DWORD n) {
    DWORD nLen = GetLength();
    // The null check matters for n == 0 on a buffer without storage, where the capacity test
    // passes.
    if (n > kMaxStorage - nLen || !EnsureCapacity(nLen + n) || m_pData == nullptr) {
        return nullptr;
    }
    BYTE* p = m_pEnd;
    m_pEnd += n;
    return p;
}

void CByteBuffer::Truncate(DWORD n) {
    if (n < GetLength()) {
        m_pEnd = m_pData + n;
    }
}

DWORD CByteBuffer::Prepend(const void* pBytes, DWORD n) {
    if (n == 0 || pBytes == nullptr) {
        return 0;
    }
    DWORD nLen = GetLength();
    if (n > kMaxStorage - nLen || !EnsureCapacity(nLen + n)) {
        return 0;
    }
    if (nLen != 0) {
        std::memmove(m_pData + n, m_pData, nLen);
    }
    std::memcpy(m_pData, pBytes, n);
    m_pEnd += n;
    return n;
}

// With a null pDst the bytes are dropped without being copied.
DWORD CByteBuffer::ReadFront(void* pDst, DWORD n) {
    DWORD nLen = GetLength();
    DWORD nTake = n < nLen ? n : nLen;
    if (nTake != 0 && pDst != nullptr) {
        std::memcpy(pDst, m_pData, nTake);
    }
    return Drop(nTake);
}

DWORD CByteBuffer::Drop(DWORD n) {
    DWORD nLen = GetLength();
    DWORD nTake = n < nLen ? n : nLen;
    if (nTake == 0) {
        return 0;
    }
    std::memmove(m_pData, m_pData + nTake, nLen - nTake);
    m_pEnd -= nTake;
    return nTake;
}

int SplitPieces(CByteBuffer& source, CByteBuffer& pieces, DWORD nLimit) {
    pieces.Clear();
    if (nLimit == 0 || nLimit > YSK_MAX_PIECE) {
        // A zero limit would never finish; a larger one overruns the peer's work area.
        WriteLog("piece limit error! limit = %lu", static_cast<unsigned long>(nLimit));
        return 0;
    }
    DWORD nTotal = source.GetLength();
    // Rounds up: 9000 bytes at a limit of 4000 make 3 records of 4000, 4000 and 1000, or 9012
    // bytes with their heads.
    DWORD nCount = (nTotal + nLimit - 1) / nLimit;
    if (nCount == 0) {
        return 0;
    }
    // Reserving everything here means the appends in the loop, whose answers are not checked, need
    // no growth.
    if (!pieces.EnsureCapacity(nTotal + 4 * nCount)) {
        WriteLog("piece split error! len = %lu", static_cast<unsigned long>(nTotal));
        return 0;
    }
    DWORD nOffset = 0;
    while (nOffset < nTotal) {
        DWORD nPiece = nTotal - nOffset > nLimit ? nLimit : nTotal - nOffset;
        BYTE head[4];
        MJ_WriteU32(head, nPiece);
        pieces.Append(head, 4);
        pieces.Append(source.At(nOffset), nPiece);
        nOffset += nPiece;
    }
    source.Drop(nTotal);
    return static_cast<int>(nCount);
}

int SplitPackets(CByteBuffer& source, CByteBuffer& stream, DWORD nLimit) {
    stream.Clear();
    const DWORD nTotal = source.GetLength();
    DWORD nOffset = 0;
    int nCount = 0;
    // Five bytes are a head and at least one more byte, so an empty record at the very end stays
    // in source.
    while (nTotal - nOffset >= 5) {
        LONG nLen = static_cast<LONG>(MJ_ReadU32(source.At(nOffset)));
        if (nLen > static_cast<LONG>(nLimit)) {
            WriteLog("packet length error! len = %ld", static_cast<long>(nLen));
            stream.Clear();
            return 0;
        }
        DWORD nRemain = nTotal - nOffset - 4;
        // A length with the top bit set reads as negative and is refused. Empty records skip
        // Append, whose answer of 0 would look like a failure.
        if (nLen < 0 || static_cast<DWORD>(nLen) > nRemain ||
            (nLen > 0 && stream.Append(source.At(nOffset + 4), static_cast<DWORD>(nLen)) == 0)) {
            WriteLog("packet decompose error! len = %ld", static_cast<long>(nLen));
            stream.Clear();
            return 0;
        }
        nOffset += 4 + static_cast<DWORD>(nLen);
        ++nCount;
    }
    source.Drop(nOffset);
    return nCount;
}
