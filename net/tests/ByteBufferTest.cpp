/*
 * Checks the byte buffer's storage rules and the record lists built on it. A list is a run of
 * records, each a four-byte length followed by that many bytes; SplitPieces cuts a buffer into
 * such records and SplitPackets joins them back, and the tests run one into the other. Expected
 * contents come from generated patterns, and refused input is recognised by its return value, the
 * state of both buffers and the captured log line.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "net/ByteBuffer.h"
#include "net/tests/NetTestSupport.h"
#include "testsupport/LogCapture.h"

using namespace nettest;

namespace {

// The lengths after the steps are 1, 1024, 1025, 2049 and 7049, and each rounds up to a multiple
// of 1024: 1024 exactly fills the first block, 1025 needs 2048, and 7049 needs 7 * 1024 = 7168.
TEST(ByteBuffer, GrowsInWholeKilobytesAndNeverShrinks) {
    struct Case {
        DWORD append;    // bytes appended in this step
        DWORD capacity;  // capacity afterwards
    };
    const Case steps[] = {
        {1, 1024}, {1023, 1024}, {1, 2048}, {1024, 3072}, {5000, 7168},
    };
    CByteBuffer b;
    EXPECT_EQ(b.GetCapacity(), 0u);
    EXPECT_EQ(b.GetData(), nullptr);
    DWORD length = 0;
    for (const Case& s : steps) {
        std::vector<BYTE> v = Pattern(s.append, length);
        ASSERT_EQ(b.Append(v.data(), s.append), s.append);
        length += s.append;
        EXPECT_EQ(b.GetLength(), length);
        EXPECT_EQ(b.GetCapacity(), s.capacity) << "after " << length << " bytes";
    }
    b.Drop(length);
    // Neither an emptied buffer nor Clear gives storage back.
    b.Clear();
    EXPECT_EQ(b.GetCapacity(), 7168u);
}

TEST(ByteBuffer, OneByteAtATimeReallocatesOncePerKilobyte) {
    CByteBuffer b;
    int growths = 0;
    DWORD last = 0;
    for (DWORD i = 0; i < 3000; ++i) {
        BYTE c = static_cast<BYTE>(i);
        b.Append(&c, 1);
        if (b.GetCapacity() != last) {
            ++growths;
            last = b.GetCapacity();
        }
        // Integer round-up to 1024: length 1024 gives 2047 / 1024 = 1 block, 1025 gives 2. Growth
        // is therefore seen at bytes 1, 1025 and 2049, three times in 3000.
        ASSERT_EQ(b.GetCapacity(), (b.GetLength() + 1023) / 1024 * 1024);
    }
    EXPECT_EQ(growths, 3);
    for (DWORD i = 0; i < 3000; ++i) ASSERT_EQ(*b.At(i), static_cast<BYTE>(i));
}

TEST(ByteBuffer, ReserveAndEnsureCapacity) {
    CByteBuffer b;
    EXPECT_EQ(b.Reserve(0), 0u);
    // Reserve answers the new capacity when it grew and 0 when nothing changed, so 0 does not by
    // itself mean failure.
    EXPECT_EQ(b.Reserve(1500), 2048u);
    EXPECT_EQ(b.Reserve(2048), 0u);  // already there
    EXPECT_EQ(b.Reserve(100), 0u);
    EXPECT_TRUE(b.EnsureCapacity(2048));
    EXPECT_EQ(b.GetCapacity(), 2048u);
    EXPECT_TRUE(b.EnsureCapacity(2049));
    EXPECT_EQ(b.GetCapacity(), 3072u);
    EXPECT_EQ(b.Reserve(0xFFFFFFFFu), 0u);  // no whole kilobyte that large
    EXPECT_EQ(b.GetCapacity(), 3072u);
}

TEST(ByteBuffer, ClearKeepsStorageOfAtLeastOneKilobyte) {
    CByteBuffer b;
    // A new buffer has no storage, so here Clear is what allocates the first kilobyte.
    b.Clear();
    EXPECT_EQ(b.GetLength(), 0u);
    EXPECT_EQ(b.GetCapacity(), 1024u);
    EXPECT_NE(b.GetData(), nullptr);
}

TEST(ByteBuffer, FrontOperations) {
    const std::vector<BYTE> abc = {'a', 'b', 'c', 'd', 'e'};
    struct Case {
        const char* name;
        DWORD take;
        DWORD expectCount;
        std::vector<BYTE> rest;
    };
    const Case cases[] = {
        {"none", 0, 0, {'a', 'b', 'c', 'd', 'e'}},
        {"some", 2, 2, {'c', 'd', 'e'}},
        {"all", 5, 5, {}},
        {"more than stored", 99, 5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CByteBuffer read;
        Put(read, abc);
        // Eight bytes are enough even for a take of 99, as no more than the five stored bytes are
        // copied.
        BYTE out[8] = {};
        EXPECT_EQ(read.ReadFront(out, c.take), c.expectCount);
        EXPECT_EQ(0, std::memcmp(out, abc.data(), c.expectCount));
        EXPECT_EQ(Bytes(read), c.rest);

        CByteBuffer drop;
        Put(drop, abc);
        EXPECT_EQ(drop.Drop(c.take), c.expectCount);
        EXPECT_EQ(Bytes(drop), c.rest);
    }
}

TEST(ByteBuffer, PrependPutsBytesInFront) {
    CByteBuffer a;
    CByteBuffer p;
    const BYTE x[] = {1, 2, 3};
    a.Append(x, 3);
    EXPECT_EQ(p.Prepend(x, 3), 3u);
    EXPECT_EQ(Bytes(a), Bytes(p));  // into an empty buffer it equals Append

    std::vector<BYTE> big = Pattern(2000);
    Put(p, big);
    const BYTE head[] = {9, 8};
    EXPECT_EQ(p.Prepend(head, 2), 2u);
    std::vector<BYTE> want = {9, 8, 1, 2, 3};
    want.insert(want.end(), big.begin(), big.end());
    EXPECT_EQ(Bytes(p), want);
    // 3 + 2000 + 2 = 2005 bytes, which fit in two kilobytes.
    EXPECT_EQ(p.GetCapacity(), 2048u);
}

TEST(ByteBuffer, NothingToAppendChangesNothing) {
    CByteBuffer b;
    EXPECT_EQ(b.Append(nullptr, 10), 0u);
    EXPECT_EQ(b.Prepend(nullptr, 10), 0u);
    EXPECT_EQ(b.GetLength(), 0u);
    EXPECT_EQ(b.GetCapacity(), 0u);
}

std::vector<DWORD> RecordLengths(const CByteBuffer& list) {
    std::vector<DWORD> out;
    DWORD off = 0;
    while (off + 4 <= list.GetLength()) {
        DWORD n = MJ_ReadU32(list.At(off));
        out.push_back(n);
        off += 4 + n;
    }
    // Fails when a length runs past the end or one to three odd bytes are left over.
    EXPECT_EQ(off, list.GetLength());
    return out;
}

TEST(SplitPieces, CutsIntoLimitSizedRecords) {
    struct Case {
        DWORD size;
        DWORD limit;
        std::vector<DWORD> pieces;
    };
    const Case cases[] = {
        {0, 4000, {}},
        {1, 4000, {1}},
        {4000, 4000, {4000}},
        {4001, 4000, {4000, 1}},
        {8001, 4000, {4000, 4000, 1}},
        {7, 3, {3, 3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        CByteBuffer src;
        std::vector<BYTE> data = Pattern(c.size);
        Put(src, data);
        CByteBuffer list;
        // Earlier contents of the list are replaced: the records read back below start at byte 0
        // without these four bytes.
        list.Append("junk", 4);
        EXPECT_EQ(SplitPieces(src, list, c.limit), static_cast<int>(c.pieces.size()));
        EXPECT_EQ(src.GetLength(), 0u);
        EXPECT_EQ(RecordLengths(list), c.pieces);

        // Joining gives back the same bytes and the same count.
        CByteBuffer joined;
        EXPECT_EQ(SplitPackets(list, joined, c.limit), static_cast<int>(c.pieces.size()));
        EXPECT_EQ(Bytes(joined), data);
    }
}

TEST(SplitPieces, RefusesALimitOutsideTheWorkArea) {
    mjtest::CSocketLogCapture log;
    // The values just outside the accepted range; 4000 itself is used as a limit above.
    for (DWORD limit : {0u, 4001u}) {
        SCOPED_TRACE(limit);
        log.Reset();
        CByteBuffer src;
        Put(src, Pattern(10));
        CByteBuffer list;
        EXPECT_EQ(SplitPieces(src, list, limit), 0);
        EXPECT_EQ(src.GetLength(), 10u);  // nothing taken
        EXPECT_EQ(list.GetLength(), 0u);
        EXPECT_EQ(log.Messages(),
                  std::vector<std::string>{"piece limit error! limit = " + std::to_string(limit)});
    }
}

TEST(SplitPackets, BrokenListsFailWithTheirLogLine) {
    struct Case {
        const char* name;
        std::vector<BYTE> list;
        const char* line;
    };
    // Takes the stated length and the real body size apart, so that a record can claim more than
    // it holds.
    auto rec = [](DWORD len, size_t bytes) {
        std::vector<BYTE> v;
        PutU32(v, len);
        std::vector<BYTE> body = Pattern(bytes);
        v.insert(v.end(), body.begin(), body.end());
        return v;
    };
    auto cat = [](std::vector<BYTE> a, const std::vector<BYTE>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Case cases[] = {
        {"over the limit", rec(4001, 4001), "packet length error! len = 4001"},
        {"over the limit after a good one", cat(rec(3, 3), rec(4001, 10)), "packet length error! len = 4001"},
        {"negative", rec(0xFFFFFFFFu, 8), "packet decompose error! len = -1"},
        {"past the end", rec(10, 9), "packet decompose error! len = 10"},
    };
    mjtest::CSocketLogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Reset();
        CByteBuffer src;
        Put(src, c.list);
        CByteBuffer stream;
        // Must be gone after the failure, along with anything joined from a good record before the
        // broken one.
        stream.Append("old", 3);
        EXPECT_EQ(SplitPackets(src, stream, 4000), 0);
        EXPECT_EQ(stream.GetLength(), 0u);
        EXPECT_EQ(Bytes(src), c.list);  // left for the caller as it was
        EXPECT_EQ(log.Messages(), std::vector<std::string>{c.line});
    }
}

TEST(SplitPackets, CountsEmptyRecordsAndLeavesAShortTail) {
    std::vector<BYTE> list;
    PutU32(list, 0);
    PutU32(list, 2);
    list.push_back('h');
    list.push_back('i');
    PutU32(list, 0);  // a final empty record is only 4 bytes: left unread
    CByteBuffer src;
    Put(src, list);
    CByteBuffer stream;
    // The list is 4 + 6 + 4 = 14 bytes: the empty record and the one with two bytes are counted,
    // then reading stops with exactly four bytes left.
    EXPECT_EQ(SplitPackets(src, stream, 4000), 2);
    EXPECT_EQ(Bytes(stream), (std::vector<BYTE>{'h', 'i'}));
    EXPECT_EQ(src.GetLength(), 4u);

    CByteBuffer empty;
    // An empty list gives 0 as well, the same value as a broken one.
    EXPECT_EQ(SplitPackets(empty, stream, 4000), 0);
}

}  // namespace
