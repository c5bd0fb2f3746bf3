/*
 * Turns names into three-part hash keys, splits comma-separated and quoted text, and supplies a
 * growable byte buffer, a first-fit block pool and whole-buffer zlib. A pool carves blocks out of
 * chunks taken with malloc, puts freed ones back on the list of the chunk they came from, and
 * releases the chunks only in its destructor. The pools share two atomic totals, but a pool's own
 * lists have no lock, so one pool must not be used by two threads at once. The zlib results belong
 * to the caller, who releases them with delete[].
 */
#include "engine/core/EngineTypes.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

// Runs three hashes over the bytes in one pass, wrapping at 32 bits. A null name gives the same
// key as an empty one: rs 0, js 1315423911, h31 0.
NameKey::NameKey(const char* pszName) {
    DWORD a = 63689, hashRs = 0, hashJs = 1315423911u, hash31 = 0;
    const DWORD b = 378551;
    for (const char* p = pszName ? pszName : ""; *p; ++p) {
        // Byte 0xC4 enters the RS and JS hashes as 0xFFFFFFC4 but the 31 hash as 0xC4; mixing up
        // the two forms changes the keys of double-byte names.
        DWORD sc = static_cast<DWORD>(static_cast<int32_t>(static_cast<signed char>(*p)));
        DWORD uc = static_cast<unsigned char>(*p);
        hashRs = hashRs * a + sc;
        a *= b;
        hashJs ^= (hashJs << 5) + sc + (hashJs >> 2);
        hash31 = hash31 * 31u + uc;
    }
    // The top bit is dropped only here: inside the loop the JS hash still shifts it down into
    // lower bits.
    rs = hashRs & 0x7FFFFFFFu;
    js = hashJs & 0x7FFFFFFFu;
    h31 = hash31;
}

bool NameKey::Less(const NameKey& a, const NameKey& b) {
    if (a.rs != b.rs) return a.rs < b.rs;
    if (a.js != b.js) return a.js < b.js;
    return a.h31 < b.h31;
}

DWORD NameHash(const char* pszName) {
    return NameKey(pszName).rs;
}

int VarValue::AsInt() const {
    return std::atoi(m_text);
}

// Case matters: "true" matches neither word and atoi makes it 0, while "2" answers 2, so a nonzero
// answer need not be 1.
int VarValue::AsBool() const {
    if (std::strcmp(m_text, "TRUE") == 0) return 1;
    if (std::strcmp(m_text, "FALSE") == 0) return 0;
    return AsInt();
}

namespace {

// Cuts byte by byte, which suits GBK because a trail byte is never as low as a comma. "a,,b,"
// gives "a", "" and "b".
template <typename Add>
void SplitCommas(const char* pszText, Add add) {
    const char* start = pszText;
    const char* p = pszText;
    for (; *p; ++p) {
        if (*p == ',') {
            add(CString(start, static_cast<int>(p - start)));
            start = p + 1;
        }
    }
    if (p != start) add(CString(start, static_cast<int>(p - start)));
}

}  // namespace

// The count includes entries that were in the list before; for a null or empty text it is 0
// whatever the list holds.
int SplitList(const char* pszText, std::vector<CString>& list) {
    if (!pszText || !*pszText) return 0;
    SplitCommas(pszText, [&](CString s) { list.push_back(std::move(s)); });
    return static_cast<int>(list.size());
}

int SplitVarList(const char* pszText, std::vector<VarValue>& list) {
    if (!pszText || !*pszText) return 0;
    SplitCommas(pszText, [&](CString s) { list.emplace_back(s, kVarListElementType, BYTE{0}); });
    return static_cast<int>(list.size());
}

int ParseInt(const char* pszText) {
    return pszText ? std::atoi(pszText) : 0;
}

CString ExtractQuoted(const char* pszText) {
    if (!pszText) return CString();
    const char* first = std::strchr(pszText, '"');
    const char* last = std::strrchr(pszText, '"');
    // With no quote, or a single one, there is no pair to cut between. Inner quotes stay: a"b"c"d
    // gives b"c.
    if (!first || first == last) return CString(pszText);
    return CString(first + 1, static_cast<int>(last - first - 1));
}

// ---------------------------------------------------------------- ByteStream

ByteStream::ByteStream() : m_dwLength(0), m_dwCapacity(32), m_pData(new BYTE[32]()), m_nCursor(0) {}

ByteStream::~ByteStream() {
    delete[] m_pData;
}

DWORD ByteStream::Write(const void* pData, DWORD n) {
    // A cursor skipped past the end would write outside the data: writing starts at the end then.
    if (m_nCursor > m_dwLength) m_nCursor = m_dwLength;
    // Staying below 2^31 keeps the doubled capacity within a DWORD. A refused write shows only as
    // an unchanged length.
    if (static_cast<uint64_t>(m_dwLength) + n >= 0x80000000ull) return m_dwLength;  // no room to double into
    // Equality grows too, so capacity stays above length: 20 bytes held plus 12 new reach 32, and
    // the buffer goes to 64.
    if (m_dwLength + n >= m_dwCapacity) {
        DWORD cap = m_dwCapacity;
        while (m_dwLength + n >= cap) cap *= 2;
        // Allocated before the old buffer is released, so a throwing new leaves the stream as it
        // was.
        BYTE* pNew = new BYTE[cap]();
        std::memcpy(pNew, m_pData, m_dwLength);
        delete[] m_pData;
        m_pData = pNew;
        m_dwCapacity = cap;
        m_nCursor = m_dwLength;
    }
    if (n) std::memcpy(m_pData + m_nCursor, pData, n);
    m_nCursor += n;
    m_dwLength += n;
    return m_dwLength;
}

// Keeps the grown capacity and zeroes all of it, not just the used part.
void ByteStream::Clear() {
    m_dwLength = 0;
    m_nCursor = 0;
    std::memset(m_pData, 0, m_dwCapacity);
}

// ---------------------------------------------------------------- BlockPool

namespace {
// Reserved bytes include the block headers but not the chunk headers; used bytes count block
// payloads only.
std::atomic<int64_t> g_poolReserved{0};
std::atomic<int64_t> g_poolUsed{0};
}  // namespace

int64_t BlockPool::GetReservedBytes() {
    return g_poolReserved.load();
}
int64_t BlockPool::GetUsedBytes() {
    return g_poolUsed.load();
}

BlockPool::BlockPool(size_t blockSize, size_t blockCount)
    : m_nTotal(0), m_nFree(0), m_nNextChunk(0), m_nChunks(0), m_pFirst(nullptr) {
    size_t size = (blockSize + kAlign - 1) / kAlign * kAlign;
    // The lower limit covers a blockCount of 0, where AddChunk's subtraction of one header would
    // wrap below zero.
    m_nNextChunk = std::max<size_t>((size + kBlockHeader) * blockCount, kBlockHeader);
    AddChunk(m_nNextChunk);
}

// Blocks still handed out die with their chunks, so their bytes leave the shared total here.
BlockPool::~BlockPool() {
    g_poolUsed -= static_cast<int64_t>(m_nTotal - m_nFree);
    g_poolReserved -= static_cast<int64_t>(m_nTotal);
    for (ChunkHeader* c = m_pFirst; c;) {
        ChunkHeader* next = c->next;
        std::free(c);
        c = next;
    }
}

BlockPool::BlockHeader* BlockPool::FirstBlock(ChunkHeader* pChunk) {
    return reinterpret_cast<BlockHeader*>(reinterpret_cast<char*>(pChunk) + sizeof(ChunkHeader));
}

// Appends at the tail, so older chunks are searched first. A failed malloc throws before any list
// or total has changed.
BlockPool::ChunkHeader* BlockPool::AddChunk(size_t dataSize) {
    void* mem = std::malloc(sizeof(ChunkHeader) + dataSize);
    if (!mem) throw std::bad_alloc();
    ChunkHeader* c = static_cast<ChunkHeader*>(mem);
    c->dataSize = dataSize;
    c->next = nullptr;
    c->firstFree = FirstBlock(c);
    c->firstFree->size = dataSize - kBlockHeader;
    c->firstFree->next = nullptr;
    ChunkHeader** tail = &m_pFirst;
    while (*tail) tail = &(*tail)->next;
    *tail = c;
    ++m_nChunks;
    m_nTotal += dataSize;
    m_nFree += dataSize;
    g_poolReserved += static_cast<int64_t>(dataSize);
    return c;
}

void* BlockPool::TakeFromChunk(ChunkHeader* pChunk, size_t size) {
    BlockHeader** link = &pChunk->firstFree;
    for (BlockHeader* b = *link; b; link = &b->next, b = b->next) {
        if (b->size < size) continue;
        if (b->size < size + kBlockHeader) {
            // Too small to split: handed out whole; the spare bytes come back only with Reset.
            *link = b->next;
        } else {
            // The remainder gets its own header behind the payload: with 16-byte headers, taking
            // 104 from a block of 200 leaves one of 80.
            BlockHeader* rest = reinterpret_cast<BlockHeader*>(reinterpret_cast<char*>(b + 1) + size);
            rest->size = b->size - size - kBlockHeader;
            rest->next = b->next;
            *link = rest;
        }
        // Free reads this size back, so it must equal what Alloc takes off m_nFree.
        b->size = size;
        b->next = nullptr;
        return b + 1;
    }
    return nullptr;
}

void* BlockPool::Alloc(size_t size) {
    size = (size + kAlign - 1) / kAlign * kAlign;
    void* p = nullptr;
    for (ChunkHeader* c = m_pFirst; c && !p; c = c->next) p = TakeFromChunk(c, size);
    if (!p) {
        // A new chunk holds at least this request and its header, so the second search finds room
        // and Alloc throws rather than answering null.
        ChunkHeader* c = AddChunk(std::max(size + kBlockHeader, m_nNextChunk));
        m_nNextChunk *= 2;
        p = TakeFromChunk(c, size);
    }
    m_nFree -= size;
    g_poolUsed += static_cast<int64_t>(size);
    return p;
}

// Finds the owning chunk by address range and pushes the block on the front of its list.
// Neighbours are not merged; only Reset joins them. The address must be one that Alloc gave, since
// the header is read from just before it.
void BlockPool::Free(void* p) {
    if (!p) return;
    char* addr = static_cast<char*>(p);
    for (ChunkHeader* c = m_pFirst; c; c = c->next) {
        char* begin = reinterpret_cast<char*>(FirstBlock(c));
        if (addr < begin + kBlockHeader || addr >= begin + c->dataSize) continue;
        BlockHeader* b = reinterpret_cast<BlockHeader*>(addr) - 1;
        m_nFree += b->size;
        g_poolUsed -= static_cast<int64_t>(b->size);
        b->next = c->firstFree;
        c->firstFree = b;
        return;
    }
}

// Makes each chunk one free block again without returning memory to the heap. Every pointer handed
// out before becomes invalid and must not reach Free afterwards.
void BlockPool::Reset() {
    g_poolUsed -= static_cast<int64_t>(m_nTotal - m_nFree);
    for (ChunkHeader* c = m_pFirst; c; c = c->next) {
        c->firstFree = FirstBlock(c);
        c->firstFree->size = c->dataSize - kBlockHeader;
        c->firstFree->next = nullptr;
    }
    m_nFree = m_nTotal;
}

// ---------------------------------------------------------------- zlib

BYTE* ZCompress(DWORD* pdwOutLength, const void* pData, DWORD dwSize) {
    if (pdwOutLength) *pdwOutLength = 0;
    // compressBound gives room for any input at once (a work buffer of the input
    // size never grows past an empty input).
    uLongf bound = compressBound(dwSize);
    std::vector<Bytef> work(bound);
    uLongf outLen = bound;
    if (compress(work.data(), &outLen, static_cast<const Bytef*>(pData), dwSize) != Z_OK) return nullptr;
    BYTE* pOut = new BYTE[outLen ? outLen : 1];
    std::memcpy(pOut, work.data(), outLen);
    if (pdwOutLength) *pdwOutLength = static_cast<DWORD>(outLen);
    return pOut;
}

BYTE* ZUncompress(DWORD* pdwLength, const void* pData, DWORD dwSize) {
    if (!pdwLength) return nullptr;
    DWORD expected = *pdwLength;
    *pdwLength = 0;
    // The limit is tested before the buffer is allocated, so a huge expected size costs no memory.
    if (expected > kZMaxExpected || (!pData && dwSize)) return nullptr;
    BYTE* pOut = new BYTE[expected ? expected : 1]();
    z_stream zs{};
    zs.next_in = const_cast<Bytef*>(static_cast<const Bytef*>(pData));
    zs.avail_in = dwSize;
    zs.next_out = pOut;
    zs.avail_out = expected;
    if (inflateInit(&zs) != Z_OK) {
        delete[] pOut;
        return nullptr;
    }
    // With Z_FINISH only a stream that ends within the buffer answers Z_STREAM_END. One ending
    // early still succeeds: 80 bytes where 100 were expected give length 80, with zeros behind
    // them.
    int rc = inflate(&zs, Z_FINISH);
    *pdwLength = static_cast<DWORD>(zs.total_out);
    inflateEnd(&zs);
    if (rc != Z_STREAM_END) {
        delete[] pOut;
        return nullptr;
    }
    return pOut;
}
