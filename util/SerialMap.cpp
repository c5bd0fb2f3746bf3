/*
 * Stores entries as nodes linked into hash chains and recycles removed nodes through a free list
 * threaded through the blocks. Every insertion, loading included, goes through operator[], which
 * allocates the bucket table on first need. Removing the last entry ends in RemoveAll, which drops
 * table, blocks and free list together, so no node pointer or walk position outlives it.
 */
#include "util/SerialMap.h"

// At least 1, so that NewAssoc finds a node after adding a block.
CSerialMap::CSerialMap(int nBlockSize) : m_nBlockSize(nBlockSize > 0 ? nBlockSize : 1) {}

CSerialMap::~CSerialMap() {
    RemoveAll();
}

void CSerialMap::InitHashTable(UINT nHashSize) {
    // The bucket depends on the table size, so a change with entries present would lose them; a
    // size of 0 would divide by zero in BucketOf.
    if (m_nCount != 0 || nHashSize == 0) return;
    m_pHashTable.reset();
    m_nHashTableSize = nHashSize;
}

// Sets nBucket even when the key is absent, so operator[] can link the new node there.
CSerialMap::CAssoc* CSerialMap::GetAssocAt(DWORD key, UINT& nBucket) const {
    nBucket = BucketOf(key, m_nHashTableSize);
    if (!m_pHashTable) return nullptr;
    for (CAssoc* p = m_pHashTable[nBucket]; p != nullptr; p = p->pNext)
        if (p->key == key) return p;
    return nullptr;
}

CSerialMap::CAssoc* CSerialMap::NewAssoc() {
    if (m_pFreeList == nullptr) {
        auto block = std::make_unique<CAssoc[]>(static_cast<size_t>(m_nBlockSize));
        // Runs backwards so that nodes are handed out in index order: 0, 1, 2 for a block of
        // three.
        for (int i = m_nBlockSize - 1; i >= 0; --i) {
            block[i].pNext = m_pFreeList;
            m_pFreeList = &block[i];
        }
        m_blocks.push_back(std::move(block));
    }
    CAssoc* p = m_pFreeList;
    m_pFreeList = p->pNext;
    ++m_nCount;
    // A recycled node still holds its old link, key and value.
    p->pNext = nullptr;
    p->key = 0;
    p->value = 0;
    return p;
}

// The caller must unlink the node first. It must not touch the node afterwards, since freeing the
// last one releases its block.
void CSerialMap::FreeAssoc(CAssoc* pAssoc) {
    pAssoc->pNext = m_pFreeList;
    m_pFreeList = pAssoc;
    --m_nCount;
    // As MFC: an emptied map gives its memory back.
    if (m_nCount == 0) RemoveAll();
}

BOOL CSerialMap::Lookup(DWORD key, uintptr_t& rValue) const {
    UINT nBucket;
    CAssoc* p = GetAssocAt(key, nBucket);
    if (p == nullptr) return FALSE;
    rValue = p->value;
    return TRUE;
}

uintptr_t& CSerialMap::operator[](DWORD key) {
    UINT nBucket;
    CAssoc* p = GetAssocAt(key, nBucket);
    if (p == nullptr) {
        if (!m_pHashTable) m_pHashTable = std::make_unique<CAssoc*[]>(m_nHashTableSize);  // zeroed
        p = NewAssoc();
        p->key = key;
        p->pNext = m_pHashTable[nBucket];
        m_pHashTable[nBucket] = p;
    }
    return p->value;
}

void CSerialMap::SetAt(DWORD key, uintptr_t value) {
    (*this)[key] = value;
}

BOOL CSerialMap::RemoveKey(DWORD key) {
    if (!m_pHashTable) return FALSE;
    // ppPrev points at the link that leads to p, so the head of a chain and a later node are
    // unlinked the same way.
    CAssoc** ppPrev = &m_pHashTable[BucketOf(key, m_nHashTableSize)];
    for (CAssoc* p = *ppPrev; p != nullptr; p = p->pNext) {
        if (p->key == key) {
            *ppPrev = p->pNext;
            FreeAssoc(p);
            return TRUE;
        }
        ppPrev = &p->pNext;
    }
    return FALSE;
}

void CSerialMap::RemoveAll() {
    m_pHashTable.reset();
    m_nCount = 0;
    m_pFreeList = nullptr;
    m_blocks.clear();
}

CSerialMap::POSITION CSerialMap::GetStartPosition() const {
    if (m_nCount == 0 || !m_pHashTable) return nullptr;
    for (UINT b = 0; b < m_nHashTableSize; ++b)
        if (m_pHashTable[b] != nullptr) return m_pHashTable[b];
    return nullptr;
}

void CSerialMap::GetNextAssoc(POSITION& rPos, DWORD& rKey, uintptr_t& rValue) const {
    const CAssoc* p = static_cast<const CAssoc*>(rPos);
    if (p == nullptr) return;
    rKey = p->key;
    rValue = p->value;
    // The position moves on before the caller sees the entry, so the caller may remove the key
    // just returned and continue the walk.
    const CAssoc* pNext = p->pNext;
    if (pNext == nullptr) {
        for (UINT b = BucketOf(p->key, m_nHashTableSize) + 1; b < m_nHashTableSize; ++b) {
            if (m_pHashTable[b] != nullptr) {
                pNext = m_pHashTable[b];
                break;
            }
        }
    }
    rPos = pNext;
}

BOOL CSerialMap::Serialize(CByteArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD_PTR>(m_nCount));
        POSITION pos = GetStartPosition();
        while (pos != nullptr) {
            DWORD key = 0;
            uintptr_t value = 0;
            GetNextAssoc(pos, key, value);
            ar.WriteDWord(key);
            ar.WriteDWord(static_cast<DWORD>(value));
        }
        return TRUE;
    }

    DWORD_PTR nCount = 0;
    if (!ar.ReadCount(nCount)) return FALSE;
    // Check the whole input before changing anything.
    if (nCount > ar.GetRemaining() / 8) return FALSE;
    std::vector<DWORD> pairs(static_cast<size_t>(nCount) * 2);
    for (DWORD& w : pairs)
        if (!ar.ReadDWord(w)) return FALSE;
    // Pairs are merged into the present entries, and a repeated key keeps its last value.
    for (size_t i = 0; i < pairs.size(); i += 2) SetAt(pairs[i], pairs[i + 1]);
    return TRUE;
}
