/*
 * Pins the byte layout of the server's messages. Records built by the SrvMake functions are
 * compared with word lists spelled out by hand, or read back through CWireBody at fixed word
 * positions. The other direction feeds raw bytes to the login reader and checks that reads stop at
 * the given length.
 */
#include "tools/server/ServerWire.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Writes the low byte first by shifting, so the expected bytes don't depend on the host's byte
// order.
std::vector<BYTE> Le(std::initializer_list<uint32_t> words) {
    std::vector<BYTE> out;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(w >> (8 * i)));
    return out;
}

TEST(ServerWire, RecordsAtTheirOffsets) {
    const int bits[4] = {0x29, 0, 0x2C, 0};
    std::vector<BYTE> discard = SrvMakeDiscardNotice(5001, 3, bits, 0x41);
    // Word 1 is the seat, words 6 to 9 hold one entry of bits for each seat, and word 21 is the
    // tile.
    std::vector<BYTE> want =
        Le({5001, 3, 0, 0, 0, 0, 0x29, 0, 0x2C, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x41});
    EXPECT_EQ(discard, want);

    // The third own tile is not set here; word 8 is expected as -1, since 0 would be a real tile
    // id.
    CClaimFields f;
    f.dwUser = 7;
    f.nRoom = 1;
    f.nTable = 2;
    f.nChair = 3;
    f.nOther = 0;
    f.nTile = 17;
    f.nOwn[0] = 15;
    f.nOwn[1] = 16;
    f.nReplacement = 200;
    f.nWallIndex = 101;
    EXPECT_EQ(SrvMakeClaimRecord(f), Le({7, 1, 2, 3, 0, 17, 15, 16, 0xFFFFFFFF, 0, 200, 101, 0, 0, 0, 0}));
    EXPECT_EQ(SrvMakeDrawReply(-1, -1, 0), Le({0, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0, 0, 0, 0}));

    std::vector<BYTE> welfare = SrvMakeWelfareConfig(12, 1700000000);
    ASSERT_EQ(welfare.size(), 124u);
    EXPECT_EQ(CWireBody(welfare.data(), 124).Word(1), 12);
    EXPECT_EQ(CWireBody(welfare.data(), 124).Word(18), 2);
    EXPECT_EQ(CWireBody(welfare.data(), 124).Word(23), 1700000000);

    // The data follows a five-word header whose last word is its length, so these four bytes read
    // as word 5 with value 1.
    const BYTE data[4] = {1, 0, 0, 0};
    EXPECT_EQ(SrvMakeTableMessage(9, 5001, 19840329, data, 4), Le({9, 5001, 19840329, 0, 4, 1}));
}

TEST(ServerWire, BodiesAreReadInsideTheirLength) {
    std::vector<BYTE> login(108, 0);
    // 0x1389 is 5001, low byte first.
    login[0] = 0x89;  // user 5001
    login[1] = 0x13;
    login[12] = 1;  // room
    login[16] = 2;  // table
    login[20] = 3;  // seat
    login[56] = 1;  // looking on
    CLoginInfo info;
    // One byte short refuses the whole login.
    EXPECT_FALSE(SrvReadLogin(CWireBody(login.data(), 107), &info));
    ASSERT_TRUE(SrvReadLogin(CWireBody(login.data(), 108), &info));
    EXPECT_EQ(info.dwUserId, 5001u);
    EXPECT_EQ(info.nRoom, 1);
    EXPECT_EQ(info.nTable, 2);
    EXPECT_EQ(info.nSeat, 3);
    EXPECT_TRUE(info.bLookOn);

    // Word 2 would need bytes 8 to 11, but only 8 and 9 are inside.
    const CWireBody body(login.data(), 10);  // two whole words and a rest
    EXPECT_TRUE(body.HasWords(2));
    EXPECT_FALSE(body.HasWords(3));
    EXPECT_EQ(body.Word(2), 0);  // past the end reads nothing
    // A null pointer makes the size 0 whatever length is claimed.
    EXPECT_EQ(CWireBody(nullptr, 64).Size(), 0u);
}

}  // namespace
