/*
 * Checks the engine's basic types and helpers against fixed results: name hashes and key order,
 * comma lists and typed values, quoted text, the growing byte stream, the block pool and the zlib
 * wrappers. The tests don't depend on each other, but the pool's reserved and used byte counters
 * are static, so their test compares differences from a starting value. Buffers returned by the
 * zlib wrappers belong to the caller and are released with delete[].
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/core/EngineTypes.h"

namespace {

// Keys are stored in resource packs: these values must never change.
TEST(NameKeyTest, GoldenValues) {
    // The empty name shows the start values: 0 for rs and h31, 1315423911 for js. The Chinese rows
    // hold only while the literals are compiled to GBK bytes, because the hashes work on bytes,
    // not characters.
    struct Case {
        const char* name;
        DWORD rs, js, h31;
    } cases[] = {
        {"", 0, 1315423911u, 0},
        {"a", 97, 787808333u, 97},
        {"button.png", 2006011801u, 1928732810u, 357423469u},
        {"ScrollBar_VertBack", 2129041069u, 1252833439u, 16764945u},
        {"确定", 441657979u, 1086986589u, 6139873u},           // GBK c8 b7 b6 a8
        {"麻将牌.pps", 1200875803u, 913011407u, 1948250651u},  // bytes above 0x7F count as negative
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NameKey k(c.name);
        EXPECT_EQ(k.rs, c.rs);
        EXPECT_EQ(k.js, c.js);
        EXPECT_EQ(k.h31, c.h31);
        // NameHash must stay equal to the first word of the key.
        EXPECT_EQ(NameHash(c.name), c.rs);
    }
}

TEST(NameKeyTest, OrderingComparesWordByWordUnsigned) {
    // Sets the three words directly, since hashing a name could not produce chosen values such as
    // (1, 9, 9).
    auto key = [](DWORD a, DWORD b, DWORD c) {
        NameKey k;
        k.rs = a;
        k.js = b;
        k.h31 = c;
        return k;
    };
    // The first word that differs decides: (1, 9, 9) comes before (2, 0, 0) although its later
    // words are larger. Equal keys are not less in either direction, as a sorted container needs.
    struct Case {
        NameKey a, b;
        bool less;
    } cases[] = {
        {key(1, 9, 9), key(2, 0, 0), true},
        {key(2, 0, 0), key(1, 9, 9), false},
        {key(1, 1, 9), key(1, 2, 0), true},
        {key(1, 1, 1), key(1, 1, 0x80000000u), true},  // the 31-hash keeps all 32 bits, unsigned
        {key(1, 1, 1), key(1, 1, 1), false},
    };
    for (const Case& c : cases) EXPECT_EQ(NameKey::Less(c.a, c.b), c.less);
    EXPECT_TRUE(key(1, 1, 1) == key(1, 1, 1));
    EXPECT_FALSE(key(1, 1, 1) == key(1, 1, 2));
}

TEST(SplitListTest, Table) {
    // A comma closes a piece. An empty piece between commas is kept, but nothing is added after a
    // trailing comma: "a,,b," gives three pieces and "," gives one empty piece.
    struct Case {
        const char* text;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a,,b,", {"a", "", "b"}},       {",a", {"", "a"}}, {"abc", {"abc"}}, {",", {""}},
        {"确定,取消", {"确定", "取消"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<CString> list;
        // Has to be an ASSERT, because the loop below indexes the list by the expected count.
        ASSERT_EQ(SplitList(c.text, list), static_cast<int>(c.pieces.size()));
        for (size_t i = 0; i < c.pieces.size(); ++i) EXPECT_STREQ(list[i], c.pieces[i].c_str());
    }
}

TEST(SplitListTest, AppendsAndEmptyTextLeavesListAlone) {
    std::vector<CString> list{CString("x")};
    // Empty text returns 0, not the list's present size of 1.
    EXPECT_EQ(SplitList("", list), 0);
    ASSERT_EQ(list.size(), 1u);
    // The result is the size of the whole list, not the number of pieces added: "x" plus "y" and
    // "z" makes 3.
    EXPECT_EQ(SplitList("y,z", list), 3);
    EXPECT_STREQ(list[2], "z");

    std::vector<VarValue> vars;
    EXPECT_EQ(SplitVarList("1,TRUE", vars), 2);
    EXPECT_EQ(kVarListElementType, 5);
    // Pieces from a variable list get the list's element type as their first type, while a value
    // built straight from text starts with 0.
    EXPECT_EQ(vars[0].GetType1(), kVarListElementType);
    EXPECT_EQ(vars[0].GetType2(), 0);
    EXPECT_EQ(vars[1].AsBool(), 1);
}

TEST(VarValueTest, AsBoolAndAsInt) {
    struct Case {
        // Only the upper-case words are recognised. Other text is read as a number from its
        // leading digits, so "true" gives 0 and "7x" gives 7. The number is passed through and not
        // reduced to 1: "12" gives 12.
        const char* text;
        int asBool;
    } cases[] = {{"TRUE", 1}, {"FALSE", 0}, {"true", 0}, {"True", 0},
                 {"12", 12},  {"7x", 7},    {"", 0},     {"-3", -3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(VarValue(c.text).AsBool(), c.asBool);
    }
    VarValue v("42");
    VarValue copy = v;
    // Changing the original after the copy shows that the copy has its own type fields.
    v.SetType(1, 2);
    EXPECT_EQ(copy.AsInt(), 42);
    EXPECT_EQ(copy.GetType1(), 0);
    EXPECT_EQ(v.GetType2(), 2);
}

TEST(ExtractQuotedTest, Table) {
    // The result runs from the first quote to the last, so a quote in between is kept. With fewer
    // than two quotes the whole text comes back unchanged.
    struct Case {
        const char* text;
        const char* out;
    } cases[] = {
        {"say \"hi\" now", "hi"},       {"\"a\"b\"", "a\"b"}, {"no quote", "no quote"},
        {"one \" only", "one \" only"}, {"\"\"", ""},
    };
    for (const Case& c : cases) EXPECT_STREQ(ExtractQuoted(c.text), c.out) << c.text;
    EXPECT_EQ(ParseInt("15abc"), 15);
}

TEST(ByteStreamTest, GrowsWhenLengthReachesCapacity) {
    ByteStream s;
    EXPECT_EQ(s.GetCapacity(), 32u);
    std::vector<BYTE> bytes(64);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<BYTE>(i + 1);

    // Growth is decided by length + n against the capacity: 0 + 31 is below 32 and stays, 31 + 1
    // reaches 32 and doubles to 64, and 32 + 32 reaches 64 and doubles to 128. A write of 0 bytes
    // changes nothing here.
    struct Step {
        DWORD n;
        DWORD length, capacity;
    } steps[] = {
        {31, 31, 32},  // 31 < 32: stays
        {1, 32, 64},   // length + n == capacity grows first
        {0, 32, 64},
        {32, 64, 128},
    };
    DWORD written = 0;
    for (const Step& st : steps) {
        EXPECT_EQ(s.Write(bytes.data(), st.n), st.length);
        written += st.n;
        EXPECT_EQ(s.GetCapacity(), st.capacity);
        // Fetches the data pointer anew each time, since growing may move the buffer and leave an
        // older pointer dangling.
        EXPECT_EQ(s.GetCursor(), s.GetData() + s.GetLength());
    }
    EXPECT_EQ(std::memcmp(s.GetData(), bytes.data(), 31), 0);
    // Each write starts again at bytes[0], so the single byte of the second write is 1 and lands
    // at position 31.
    EXPECT_EQ(s.GetData()[31], 1);
    EXPECT_EQ(s.GetData()[64], 0);  // new storage is zero-filled
}

TEST(ByteStreamTest, SeekGetAtClearAndSkipPastEnd) {
    ByteStream s;
    s.Write("abcdef", 6);
    // The position equal to the length, 6, is still a valid address; one more gives null.
    EXPECT_EQ(s.GetAt(6), s.GetData() + 6);
    EXPECT_EQ(s.GetAt(7), nullptr);
    s.Seek(100);
    EXPECT_EQ(s.GetCursor(), s.GetData() + 6);
    s.Seek(2);
    EXPECT_EQ(*s.GetCursor(), 'c');

    // A cursor skipped far past the end must not write outside the buffer.
    s.Seek(6);
    s.Skip(1000);
    // The write lands right behind the six bytes, as if the skip had not happened: 6 + 2 = 8.
    EXPECT_EQ(s.Write("gh", 2), 8u);
    EXPECT_EQ(std::memcmp(s.GetData(), "abcdefgh", 8), 0);

    s.Clear();
    EXPECT_EQ(s.GetLength(), 0u);
    EXPECT_EQ(s.GetCursor(), s.GetData());
    EXPECT_EQ(s.GetData()[0], 0);
}

class BlockPoolTest : public ::testing::Test {
protected:
    static constexpr size_t H = BlockPool::kBlockHeader;
};

TEST_F(BlockPoolTest, SixtyFifthBlockComesFromADoubledChunk) {
    // Taken before the pool exists, as other pools may already have counted into the static
    // totals.
    int64_t reservedBefore = BlockPool::GetReservedBytes();
    int64_t usedBefore = BlockPool::GetUsedBytes();
    {
        BlockPool pool(16, 64);
        const size_t first = (16 + H) * 64;
        EXPECT_EQ(pool.GetChunkCount(), 1u);
        EXPECT_EQ(pool.GetTotalBytes(), first);
        EXPECT_EQ(BlockPool::GetReservedBytes() - reservedBefore, static_cast<int64_t>(first));

        std::set<char*> seen;
        for (int i = 0; i < 64; ++i) {
            char* p = static_cast<char*>(pool.Alloc(16));
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(void*), 0u);
            EXPECT_TRUE(seen.insert(p).second);
        }
        EXPECT_EQ(pool.GetChunkCount(), 1u);
        // Only the 16 requested bytes of each block are deducted, never its header. The 64 * H
        // bytes still reported as free are the headers, so the next request needs a new chunk.
        EXPECT_EQ(pool.GetFreeBytes(), first - 64 * 16);

        pool.Alloc(16);
        EXPECT_EQ(pool.GetChunkCount(), 2u);
        // The second chunk is as large as the first. It is the size planned for the one after it
        // that has doubled.
        EXPECT_EQ(pool.GetTotalBytes(), 2 * first);
        EXPECT_EQ(pool.GetNextChunkSize(), 2 * first);
        EXPECT_EQ(BlockPool::GetUsedBytes() - usedBefore, 65 * 16);

        // A request bigger than the planned chunk gets a chunk of its own size.
        pool.Alloc(10 * first);
        // The oversized chunk adds its own header to the request, and the planned size still
        // doubles, from 2 to 4 times the first chunk.
        EXPECT_EQ(pool.GetTotalBytes(), 2 * first + 10 * first + H);
        EXPECT_EQ(pool.GetNextChunkSize(), 4 * first);
    }
    // No block was freed by hand, so the destructor alone has to bring both counters back.
    EXPECT_EQ(BlockPool::GetReservedBytes(), reservedBefore);
    EXPECT_EQ(BlockPool::GetUsedBytes(), usedBefore);
}

TEST_F(BlockPoolTest, FreeReuseSplitAndReset) {
    BlockPool pool(32, 4);  // one chunk of 4 * (32 + H)
    const size_t total = pool.GetTotalBytes();
    char* a = static_cast<char*>(pool.Alloc(32));
    char* b = static_cast<char*>(pool.Alloc(32));
    EXPECT_EQ(b, a + 32 + H);  // split right after the handed-out bytes
    std::memset(a, 0xAB, 32);
    std::memset(b, 0xCD, 32);

    pool.Free(a);
    EXPECT_EQ(pool.GetFreeBytes(), total - 32);
    // The freed block is at the front of the free list: first fit takes it again,
    // whole, since 32 < 24 + H cannot be split.
    char* c = static_cast<char*>(pool.Alloc(24));
    EXPECT_EQ(c, a);
    // The reused block is charged with the 24 bytes asked for, not with the 32 it can hold.
    EXPECT_EQ(pool.GetFreeBytes(), total - 32 - 24);
    EXPECT_EQ(static_cast<unsigned char>(b[0]), 0xCD);

    int outside = 0;
    pool.Free(&outside);  // ignored
    pool.Free(nullptr);
    EXPECT_EQ(pool.GetFreeBytes(), total - 32 - 24);

    pool.Reset();
    EXPECT_EQ(pool.GetFreeBytes(), total);
    // After a reset the chunk is handed out from its start again, so pointers from before it must
    // no longer be used.
    EXPECT_EQ(pool.Alloc(32), a);
}

TEST_F(BlockPoolTest, OddSizesStayAligned) {
    BlockPool pool(16, 8);
    for (size_t size : {1u, 3u, 13u, 7u}) {
        void* p = pool.Alloc(size);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % BlockPool::kAlign, 0u) << size;
    }
}

TEST(ZlibTest, RoundTripAndSizes) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "麻将 mahjong ";
    for (const std::string& input : {std::string(), std::string("x"), text}) {
        DWORD clen = 0;
        BYTE* z = ZCompress(&clen, input.data(), static_cast<DWORD>(input.size()));
        ASSERT_NE(z, nullptr);
        EXPECT_GT(clen, 0u);
        // Goes in as the expected size and comes back as the size really produced.
        DWORD len = static_cast<DWORD>(input.size());
        BYTE* out = ZUncompress(&len, z, clen);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(len, input.size());
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), len), input);
        delete[] out;
        delete[] z;
    }
}

TEST(ZlibTest, DamagedShortOrLongStreamsFail) {
    std::string text(5000, 'q');
    for (int i = 0; i < 5000; i += 7) text[i] = static_cast<char>('a' + i % 26);
    DWORD clen = 0;
    BYTE* z = ZCompress(&clen, text.data(), static_cast<DWORD>(text.size()));
    ASSERT_NE(z, nullptr);
    std::vector<BYTE> good(z, z + clen);
    delete[] z;

    std::vector<BYTE> damaged = good;
    // XOR with a value other than zero is sure to change the byte, so the stream differs from the
    // good one.
    damaged[clen / 2] ^= 0x5A;
    damaged[clen / 2 + 1] ^= 0xA5;

    struct Case {
        const char* what;
        std::vector<BYTE> data;
        DWORD expected;
    } cases[] = {
        {"truncated", std::vector<BYTE>(good.begin(), good.begin() + clen / 2), 5000},
        {"damaged", damaged, 5000},
        {"longer than expected", good, 4000},
        {"not zlib", std::vector<BYTE>(20, 0x33), 5000},
        {"expected size above the cap", good, kZMaxExpected + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DWORD len = c.expected;
        BYTE* out = ZUncompress(&len, c.data.data(), static_cast<DWORD>(c.data.size()));
        EXPECT_EQ(out, nullptr);
        // The length written back stays within both the expected size and the 5000 real bytes,
        // even in the row that asks for more than the cap.
        EXPECT_LE(len, std::min<DWORD>(c.expected, 5000));
        delete[] out;
    }
    // A complete stream shorter than expected is no failure: the length is the real one.
    DWORD roomy = 6000;
    BYTE* whole = ZUncompress(&roomy, good.data(), clen);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(roomy, 5000u);
    EXPECT_EQ(std::memcmp(whole, text.data(), 5000), 0);
    delete[] whole;

    // A truncated stream reports how much it produced.
    DWORD len = 5000;
    EXPECT_EQ(ZUncompress(&len, good.data(), clen - 4), nullptr);  // the checksum is missing
    EXPECT_EQ(len, 5000u);
}

}  // namespace
