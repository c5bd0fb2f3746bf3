// Small engine value types and memory services: the three-hash NameKey,
// VarValue and comma-list splitting, the growable ByteStream, the first-fit
// BlockPool behind the modules' per-step records, and whole-buffer zlib.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

// Resource, image, sound and extension key. The hashes run over the GBK bytes
// as given (callers lower-case first where case must not matter); keys are
// stored in resource packs, so the values must never change.
struct NameKey {
    DWORD rs = 0;   // RS hash, signed bytes, 31 bits
    DWORD js = 0;   // JS hash, signed bytes, 31 bits
    DWORD h31 = 0;  // multiply-by-31 hash, unsigned bytes, 32 bits

    NameKey() = default;
    explicit NameKey(const char* pszName);

    static bool Less(const NameKey& a, const NameKey& b);
    bool operator<(const NameKey& o) const { return Less(*this, o); }
    bool operator==(const NameKey& o) const { return rs == o.rs && js == o.js && h31 == o.h31; }
};

DWORD NameHash(const char* pszName);

// The first type byte SplitVarList gives its elements (the second is 0).
constexpr BYTE kVarListElementType = 5;

// A text with two type bytes. What the bytes mean belongs to the rich-text
// controls that read them; the engine only carries them.
class VarValue {
public:
    VarValue() = default;
    explicit VarValue(const CString& text, BYTE type1 = 0, BYTE type2 = 0)
        : m_text(text), m_type1(type1), m_type2(type2) {}

    CString GetText() const { return m_text; }
    int AsInt() const;
    // 1 for exactly "TRUE", 0 for exactly "FALSE", else AsInt.
    int AsBool() const;
    void SetType(BYTE type1, BYTE type2) {
        m_type1 = type1;
        m_type2 = type2;
    }
    BYTE GetType1() const { return m_type1; }
    BYTE GetType2() const { return m_type2; }

private:
    CString m_text;
    BYTE m_type1 = 0;
    BYTE m_type2 = 0;
};

// Appends the comma-separated pieces (empty ones too, but not an empty last
// piece) and answers the list's new size; an empty text leaves the list alone.
int SplitList(const char* pszText, std::vector<CString>& list);
int SplitVarList(const char* pszText, std::vector<VarValue>& list);
int ParseInt(const char* pszText);
// The part between the first and the last double quote, else the text itself.
CString ExtractQuoted(const char* pszText);

// Growable byte buffer of the replay files: starts at 32 bytes and doubles.
class ByteStream {
public:
    ByteStream();
    ~ByteStream();
    ByteStream(const ByteStream&) = delete;
    ByteStream& operator=(const ByteStream&) = delete;

    DWORD Write(const void* pData, DWORD n);
    BYTE* GetData() const { return m_pData; }
    BYTE* GetCursor() const { return m_pData + m_nCursor; }
    DWORD GetLength() const { return m_dwLength; }
    DWORD GetCapacity() const { return m_dwCapacity; }
    BYTE* GetAt(DWORD offset) const { return offset > m_dwLength ? nullptr : m_pData + offset; }
    void Seek(DWORD offset) { m_nCursor = offset < m_dwLength ? offset : m_dwLength; }
    // No bound check: readers check lengths themselves.
    void Skip(DWORD n) { m_nCursor += n; }
    void Clear();

private:
    DWORD m_dwLength;
    DWORD m_dwCapacity;
    BYTE* m_pData;
    size_t m_nCursor;  // offset from the data start
};

// First-fit pool of variable blocks in doubling chunks, so the modules'
// per-step records cost no heap allocation once the chunks have grown.
class BlockPool {
public:
    struct BlockHeader {
        size_t size;
        BlockHeader* next;
    };
    struct ChunkHeader {
        size_t dataSize;
        BlockHeader* firstFree;
        ChunkHeader* next;
    };
    static constexpr size_t kBlockHeader = sizeof(BlockHeader);
    static constexpr size_t kAlign = 8;  // sizes are rounded so every block stays pointer-aligned

    BlockPool(size_t blockSize, size_t blockCount);
    ~BlockPool();
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    void* Alloc(size_t size);
    // An address outside the pool is ignored.
    void Free(void* p);
    void Reset();

    size_t GetTotalBytes() const { return m_nTotal; }
    size_t GetFreeBytes() const { return m_nFree; }
    size_t GetNextChunkSize() const { return m_nNextChunk; }
    size_t GetChunkCount() const { return m_nChunks; }

    // Process-wide over all pools: chunk bytes reserved, block bytes handed out.
    static int64_t GetReservedBytes();
    static int64_t GetUsedBytes();

private:
    ChunkHeader* AddChunk(size_t dataSize);
    static BlockHeader* FirstBlock(ChunkHeader* pChunk);
    static void* TakeFromChunk(ChunkHeader* pChunk, size_t size);

    size_t m_nTotal;
    size_t m_nFree;
    size_t m_nNextChunk;
    size_t m_nChunks;
    ChunkHeader* m_pFirst;
};

// Compressed copy of exactly the compressed length in a new[] buffer; null on failure.
BYTE* ZCompress(DWORD* pdwOutLength, const void* pData, DWORD dwSize);
// *pdwLength is the expected size in and the produced size out. A damaged,
// short or over-long stream is a failure: null, with the bytes produced in
// *pdwLength. Expected sizes above kZMaxExpected are refused.
constexpr DWORD kZMaxExpected = 256u * 1024u * 1024u;
BYTE* ZUncompress(DWORD* pdwLength, const void* pData, DWORD dwSize);
