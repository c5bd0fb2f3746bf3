/*
 * Checks a hash map from DWORD keys to pointer-sized values, and the byte archive that saves and
 * loads it. The tests fill a map through its setters, then read it back by lookup or by a full
 * walk, whose order also fixes the order of the stored bytes. One Serialize call works both ways:
 * an archive built empty collects bytes, while one built over existing bytes feeds them into the
 * map. Malformed input must leave the map as it was, so the loading tests look at the contents as
 * well as the result.
 */
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "util/FrameUtil.h"

namespace {

// Returns the pairs in iteration order. GetNextAssoc moves pos on as it delivers a pair, and pos
// turns null once the last pair is out, so an empty map skips the loop.
std::vector<std::pair<DWORD, uintptr_t>> Walk(const CSerialMap& map) {
    std::vector<std::pair<DWORD, uintptr_t>> out;
    CSerialMap::POSITION pos = map.GetStartPosition();
    while (pos != nullptr) {
        DWORD key = 0;
        uintptr_t value = 0;
        map.GetNextAssoc(pos, key, value);
        out.emplace_back(key, value);
    }
    return out;
}

// A default-built archive is in storing mode, so Serialize writes to it here.
std::vector<BYTE> Store(CSerialMap& map) {
    CByteArchive ar;
    EXPECT_TRUE(map.Serialize(ar));
    return ar.GetBytes();
}

TEST(SerialMapTest, BucketIsKeyShiftedByFourModCount) {
    struct Case {
        DWORD key;
        UINT hashSize;
        UINT bucket;
    };
    // The low four bits of the key play no part: 0xF gives 0, while 0x10 gives 1. The modulo then
    // wraps: 0x110 >> 4 is 17, and 17 % 17 is bucket 0 again.
    const Case cases[] = {
        {0x0, 17, 0},
        {0xF, 17, 0},
        {0x10, 17, 1},
        {0x110, 17, 0},
        {0x120, 17, 1},
        {16 * 16, 17, 16},
        {0xFFFFFFFF, 17, 0x0FFFFFFF % 17},
        {0x35, 5, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(CSerialMap::BucketOf(c.key, c.hashSize), c.bucket);
    }
}

TEST(SerialMapTest, WalkGoesBucketByBucketNewestFirst) {
    CSerialMap map(10);
    EXPECT_EQ(map.GetHashTableSize(), 17u);
    // 0x10 and 0x120 share bucket 1; 0x00, 0x0F and 0x110 share bucket 0.
    map.SetAt(0x10, 1);
    map.SetAt(0x00, 2);
    map.SetAt(0x120, 3);
    map.SetAt(0x0F, 4);
    map.SetAt(0x110, 5);
    // Bucket 0 comes first although 0x10 was added first. Inside a bucket the latest insertion
    // leads, so 0x110 precedes 0x0F and 0x00.
    std::vector<std::pair<DWORD, uintptr_t>> expected = {
        {0x110, 5}, {0x0F, 4}, {0x00, 2}, {0x120, 3}, {0x10, 1}};
    EXPECT_EQ(Walk(map), expected);
}

TEST(SerialMapTest, LookupSetRemove) {
    CSerialMap map(2);  // small blocks: several node blocks get carved
    for (DWORD k = 0; k < 100; ++k) map.SetAt(k * 7, k);
    EXPECT_EQ(map.GetCount(), 100);
    map.SetAt(7, 1000);  // an existing key keeps one entry
    EXPECT_EQ(map.GetCount(), 100);

    uintptr_t v = 0;
    EXPECT_TRUE(map.Lookup(7, v));
    EXPECT_EQ(v, 1000u);
    EXPECT_FALSE(map.Lookup(8, v));

    // Even k are removed, which leaves the 50 odd ones. Key 0 was the first to go, so removing it
    // again must report failure.
    for (DWORD k = 0; k < 100; k += 2) EXPECT_TRUE(map.RemoveKey(k * 7));
    EXPECT_FALSE(map.RemoveKey(0));
    EXPECT_EQ(map.GetCount(), 50);
    for (DWORD k = 0; k < 100; ++k) EXPECT_EQ(map.Lookup(k * 7, v), (k % 2) ? TRUE : FALSE) << k;
    EXPECT_EQ(Walk(map).size(), 50u);

    // Indexing with an absent key inserts it with value 0, so adding 3 leaves exactly 3.
    map[9999] += 3;
    EXPECT_TRUE(map.Lookup(9999, v));
    EXPECT_EQ(v, 3u);

    map.RemoveAll();
    EXPECT_EQ(map.GetCount(), 0);
    EXPECT_TRUE(map.IsEmpty());
    EXPECT_EQ(map.GetStartPosition(), nullptr);
    EXPECT_FALSE(map.Lookup(21, v));
    map.SetAt(21, 4);  // usable again after RemoveAll
    EXPECT_TRUE(map.Lookup(21, v));
}

TEST(SerialMapTest, HoldsPointersAtFullWidth) {
    struct User {
        int id;
    };
    User users[3] = {{1}, {2}, {3}};
    CSerialMap map;
    for (User& u : users) map.SetPtr(static_cast<DWORD>(u.id), &u);
    User* p = nullptr;
    ASSERT_TRUE(map.LookupPtr(2, p));
    EXPECT_EQ(p, &users[1]);
    // A miss must also clear the output: p still holds &users[1] from the lookup before.
    EXPECT_FALSE(map.LookupPtr(4, p));
    EXPECT_EQ(p, nullptr);
}

TEST(SerialMapTest, StoresCountThenPairsInWalkOrder) {
    CSerialMap map;
    map.SetAt(0x10, 0xAABBCCDD);
    map.SetAt(0x110, 7);
    // Both numbers of a pair are stored as four little-endian bytes, whatever the width of
    // uintptr_t. Key 0x110 was added last but lies in bucket 0, so it is written first.
    const std::vector<BYTE> expected = {
        0x02, 0x00,                                      // count as a WORD
        0x10, 0x01, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00,  // bucket 0
        0x10, 0x00, 0x00, 0x00, 0xDD, 0xCC, 0xBB, 0xAA,  // bucket 1
    };
    EXPECT_EQ(Store(map), expected);
}

TEST(SerialMapTest, RoundTripKeepsEveryPair) {
    CSerialMap src;
    src.InitHashTable(4099);  // bucket count is not stored; keeps the test quick
    std::map<DWORD, uintptr_t> model;
    for (DWORD k = 0; k < 70000; k += 1) {  // more than 0xFFFF: the long count form
        // The multiplier is odd, so multiplication modulo 2^32 maps different k to different keys:
        // 70000 rounds give 70000 entries, spread over the whole DWORD range.
        DWORD key = k * 2654435761u;
        src.SetAt(key, k ^ 0x5A5A);
        model[key] = k ^ 0x5A5A;
    }
    std::vector<BYTE> bytes = Store(src);
    // Two 0xFF bytes are the marker that says a wider count follows. 70000 does not fit the WORD
    // form.
    ASSERT_EQ(bytes[0], 0xFF);
    ASSERT_EQ(bytes[1], 0xFF);

    CSerialMap dst;
    dst.InitHashTable(4099);
    dst.SetAt(1, 1);  // loading adds to what is there
    CByteArchive in(bytes.data(), bytes.size());
    ASSERT_TRUE(dst.Serialize(in));
    EXPECT_EQ(in.GetRemaining(), 0u);
    // Key 1 was put in before loading. If the model also has that key, loading overwrites the
    // entry; otherwise it counts as one more.
    EXPECT_EQ(static_cast<size_t>(dst.GetCount()), model.size() + (model.count(1) ? 0 : 1));
    for (const auto& [key, value] : model) {
        uintptr_t v = 0;
        ASSERT_TRUE(dst.Lookup(key, v)) << key;
        EXPECT_EQ(v, value);
    }
    EXPECT_EQ(Walk(dst).size(), static_cast<size_t>(dst.GetCount()));
}

TEST(SerialMapTest, LoadingSetsExistingKeys) {
    CSerialMap map;
    map.SetAt(5, 50);
    // Two pairs, 5 to 9 and 6 to 1. Key 5 already holds 50, so it is replaced and the total
    // becomes 2, not 3.
    const BYTE bytes[] = {0x02, 0x00, 5, 0, 0, 0, 9, 0, 0, 0, 6, 0, 0, 0, 1, 0, 0, 0};
    CByteArchive in(bytes, sizeof(bytes));
    ASSERT_TRUE(map.Serialize(in));
    uintptr_t v = 0;
    EXPECT_TRUE(map.Lookup(5, v));
    EXPECT_EQ(v, 9u);
    EXPECT_TRUE(map.Lookup(6, v));
    EXPECT_EQ(v, 1u);
    EXPECT_EQ(map.GetCount(), 2);
}

TEST(SerialMapTest, ShortInputIsRejectedAndChangesNothing) {
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
    };
    // The count has to be checked against the bytes left before any pair is applied: in "last pair
    // cut" the first pair is complete, yet it must not appear in the map. The 64-bit count is
    // 2^63; multiplied by 8 bytes per pair it wraps to 0 in 64-bit arithmetic, so a plain size
    // product would let it through.
    const Case cases[] = {
        {"empty", {}},
        {"half a count", {0x01}},
        {"count without pairs", {0x01, 0x00}},
        {"last pair cut", {0x02, 0x00, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0}},
        {"long count cut", {0xFF, 0xFF, 0x00}},
        {"huge count", {0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 2, 0, 0, 0}},
        {"64-bit count", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0x80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSerialMap map;
        map.SetAt(77, 7);
        CByteArchive in(c.bytes.data(), c.bytes.size());
        EXPECT_FALSE(map.Serialize(in));
        EXPECT_EQ(map.GetCount(), 1);
        uintptr_t v = 0;
        EXPECT_TRUE(map.Lookup(77, v));
        EXPECT_EQ(v, 7u);
    }
}

TEST(ByteArchiveTest, CountForms) {
    struct Case {
        DWORD_PTR count;
        std::vector<BYTE> bytes;
    };
    // A count grows from 2 to 6 to 14 bytes. The all-ones value of a width is its escape marker,
    // so 0xFFFE is the largest count in the WORD form, and 0xFFFF itself already needs the DWORD
    // form.
    const Case cases[] = {
        {0, {0x00, 0x00}},
        {0xFFFE, {0xFE, 0xFF}},
        {0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {0x12345678, {0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12}},
        {0xFFFFFFFFu, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        CByteArchive out;
        out.WriteCount(c.count);
        EXPECT_EQ(out.GetBytes(), c.bytes);
        CByteArchive in(c.bytes.data(), c.bytes.size());
        DWORD_PTR n = 0;
        ASSERT_TRUE(in.ReadCount(n));
        EXPECT_EQ(n, c.count);
        EXPECT_FALSE(in.IsBad());
    }
}

TEST(ByteArchiveTest, ShortReadMarksBad) {
    const BYTE bytes[] = {1, 2, 3};
    CByteArchive in(bytes, sizeof(bytes));
    // Four bytes are needed and three are there, so the read fails and the archive remembers it.
    DWORD dw = 0;
    EXPECT_FALSE(in.ReadDWord(dw));
    EXPECT_TRUE(in.IsBad());
    EXPECT_TRUE(in.IsLoading());
}

}  // namespace
