// Hash map from a 32-bit key (a user id) to a word of pointer size, in the
// shape of an MFC map: a chained hash table whose bucket is (key >> 4) mod the
// bucket count, nodes carved from blocks of the size given to the constructor.
//
// Values are pointer-sized so the table can keep its user objects here on a
// 64-bit build (SetPtr / LookupPtr). The stored form has 32-bit values: Serialize
// writes the low 32 bits, so only maps of numbers survive a round trip.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/WinTypes.h"
#include "util/ByteArchive.h"

class CSerialMap {
public:
    // Opaque iteration position; null ends the walk.
    typedef const void* POSITION;

    static constexpr UINT DEFAULT_HASH_SIZE = 17;

    explicit CSerialMap(int nBlockSize = 10);
    virtual ~CSerialMap();
    CSerialMap(const CSerialMap&) = delete;
    CSerialMap& operator=(const CSerialMap&) = delete;

    static UINT BucketOf(DWORD key, UINT nHashSize) { return (key >> 4) % nHashSize; }

    int GetCount() const { return m_nCount; }
    int GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0 ? TRUE : FALSE; }
    UINT GetHashTableSize() const { return m_nHashTableSize; }
    // Takes effect only while the map is empty (0 is ignored).
    void InitHashTable(UINT nHashSize);

    BOOL Lookup(DWORD key, uintptr_t& rValue) const;
    template <typename T>
    BOOL LookupPtr(DWORD key, T*& rpValue) const {
        uintptr_t v = 0;
        BOOL found = Lookup(key, v);
        rpValue = found ? reinterpret_cast<T*>(v) : nullptr;
        return found;
    }
    void SetAt(DWORD key, uintptr_t value);
    void SetPtr(DWORD key, const void* pValue) { SetAt(key, reinterpret_cast<uintptr_t>(pValue)); }
    // Inserts 0 for a new key.
    uintptr_t& operator[](DWORD key);
    BOOL RemoveKey(DWORD key);
    // Frees the bucket table and the node blocks; the count becomes 0.
    void RemoveAll();

    // Bucket by bucket, and within a bucket the newest entry first.
    POSITION GetStartPosition() const;
    void GetNextAssoc(POSITION& rPos, DWORD& rKey, uintptr_t& rValue) const;
    template <typename T>
    void GetNextAssocPtr(POSITION& rPos, DWORD& rKey, T*& rpValue) const {
        uintptr_t v = 0;
        GetNextAssoc(rPos, rKey, v);
        rpValue = reinterpret_cast<T*>(v);
    }

    // Storing: the count, then key and value as 4 bytes each in walk order.
    // Loading: the count, then that many pairs, each setting its key. Input
    // that is short answers FALSE and leaves the map as it was.
    virtual BOOL Serialize(CByteArchive& ar);

private:
    struct CAssoc {
        CAssoc* pNext;
        DWORD key;
        uintptr_t value;
    };

    CAssoc* GetAssocAt(DWORD key, UINT& nBucket) const;
    CAssoc* NewAssoc();
    void FreeAssoc(CAssoc* pAssoc);

    std::unique_ptr<CAssoc*[]> m_pHashTable;
    UINT m_nHashTableSize = DEFAULT_HASH_SIZE;
    int m_nCount = 0;
    CAssoc* m_pFreeList = nullptr;
    std::vector<std::unique_ptr<CAssoc[]>> m_blocks;
    int m_nBlockSize;
};
