// The application's records: the conversion tables both ways with golden
// bytes, texts bounded by their fields, and records refused when short.
#include <gtest/gtest.h>

#include <vector>

#include "framework/app/MatchRanking.h"
#include "framework/app/PlayerConvert.h"
#include "framework/app/RoomInfo.h"
#include "framework/app/RoundResult.h"

namespace {

// Bytes where every word is distinct: word at offset o holds 0x10000 + o.
template <class R>
R Numbered() {
    std::vector<BYTE> bytes(R::kSize);
    // A word is written only if all four bytes fit, so a record size that is no multiple of four
    // would leave its last bytes zero.
    for (DWORD o = 0; o + 4 <= R::kSize; o += 4) MJ_WriteU32(&bytes[o], 0x10000 + o);
    R r;
    // EXPECT and not ASSERT, because a fatal assertion needs a function returning void and this
    // one hands back the record.
    EXPECT_TRUE(r.Read(bytes.data(), bytes.size()));
    return r;
}

// One row joins a source offset to a target offset. The table for the entry is also read
// backwards, with nTo as the source, so a wrong row fails both directions.
struct WordRow {
    DWORD nFrom;
    DWORD nTo;
};

// The Part's table: entry offset -> record offset for every word.
const WordRow kEntryWords[] = {{0, 0},    {4, 4},     {8, 8},     {12, 140},  {16, 144},  {20, 68},
                               {24, 72},  {28, 116},  {32, 76},   {84, 80},   {88, 84},   {92, 104},
                               {96, 112}, {100, 120}, {104, 124}, {108, 128}, {112, 132}, {116, 136}};

TEST(PlayerConvert, EntryToRecordGoldenTable) {
    PlayerEntry entry = Numbered<PlayerEntry>();
    entry.SetText<PlayerEntry::kOffName, 32>("张三丰");
    entry.SetText<PlayerEntry::kOffSecondName, 16>("二号");
    // This replaces the numbered pattern in the raw time, so the loop below skips that row and the
    // value is checked by itself. 3659 seconds is 60 minutes and 59 seconds: rounding would give
    // 61, truncation gives 60.
    entry.SetInt<PlayerEntry::kOffRawTime>(3659);
    PlayerRecord rec;
    rec.SetInt<PlayerRecord::kOffLookOn>(7);  // a field the entry does not carry stays
    MJ_EntryToPlayerRecord(entry, "高手", &rec);
    for (const WordRow& r : kEntryWords) {
        if (r.nFrom == PlayerEntry::kOffRawTime) continue;
        EXPECT_EQ(rec.WordAt(r.nTo), 0x10000 + r.nFrom) << "entry offset " << r.nFrom;
    }
    EXPECT_EQ(rec.Int<PlayerRecord::kOffRawTime>(), 3659);
    EXPECT_EQ(rec.Int<PlayerRecord::kOffExperience>(), 60);  // 3659 / 60, truncated
    EXPECT_STREQ(rec.GetName().GetString(), "张三丰");
    EXPECT_STREQ(rec.GetSecondName().GetString(), "二号");
    EXPECT_STREQ(rec.GetLevelText().GetString(), "高手");
    EXPECT_EQ(rec.GetLookOn(), 7);
}

TEST(PlayerConvert, RecordToEntryGoldenTableLeavesTheTailAlone) {
    PlayerRecord rec = Numbered<PlayerRecord>();
    rec.SetText<PlayerRecord::kOffName, 32>("李四");
    rec.SetText<PlayerRecord::kOffSecondName, 16>("");
    PlayerEntry entry;
    // Marks the four words from 120 to 135, which lie behind the last word of the table, so that a
    // conversion writing too far becomes visible.
    for (DWORD o = 120; o < 136; o += 4) entry.SetWordAt(o, 0xEEEEEEEE);
    MJ_PlayerRecordToEntry(rec, &entry);
    // No row is skipped in this direction: the raw time goes back as a plain word like the others.
    for (const WordRow& r : kEntryWords) EXPECT_EQ(entry.WordAt(r.nFrom), 0x10000 + r.nTo) << r.nFrom;
    EXPECT_STREQ(entry.TextAt(PlayerEntry::kOffName, 32).GetString(), "李四");
    EXPECT_EQ(entry.WordAt(PlayerEntry::kOffSecondName), 0u);
    for (DWORD o = 120; o < 136; o += 4) EXPECT_EQ(entry.WordAt(o), 0xEEEEEEEEu);
}

TEST(PlayerConvert, CompactBlockGoldenTable) {
    // The gaps between the rows are the three texts: the name at 28, the second name at 60 and the
    // level text at 84. The word filled in at 0 must arrive as 0x20000, the one at 12 as 0x2000C
    // at record offset 144.
    const WordRow kRows[] = {{0, 0},     {4, 4},     {8, 8},     {12, 144},  {16, 68},   {20, 72},
                             {24, 76},   {76, 80},   {80, 84},   {100, 104}, {104, 112}, {108, 120},
                             {112, 124}, {116, 128}, {120, 132}, {124, 136}};
    std::vector<BYTE> block(kCompactPlayerSize);
    for (DWORD o = 0; o < kCompactPlayerSize; o += 4) MJ_WriteU32(&block[o], 0x20000 + o);
    // Two double-byte characters take four bytes, and the fifth copied byte is the terminator.
    // Without it the reader would run on into the numbered pattern.
    std::memcpy(&block[28], "王五", 5);
    std::memset(&block[60], 'x', 16);  // an unterminated second name is cut to 15 bytes
    std::memcpy(&block[84], "新手", 5);
    PlayerRecord rec;
    rec.SetInt<PlayerRecord::kOffTableNo>(33);
    ASSERT_TRUE(MJ_CopyPlayerFields(&rec, block.data(), block.size()));
    for (const WordRow& r : kRows) EXPECT_EQ(rec.WordAt(r.nTo), 0x20000 + r.nFrom) << r.nFrom;
    EXPECT_STREQ(rec.GetName().GetString(), "王五");
    EXPECT_EQ(rec.GetSecondName().GetLength(), 15);
    EXPECT_EQ(rec.Data()[PlayerRecord::kOffSecondName + 15], 0);
    EXPECT_STREQ(rec.GetLevelText().GetString(), "新手");
    EXPECT_EQ(rec.GetTableNo(), 33);  // not in the block: kept

    PlayerRecord before = rec;
    // One byte too few must be refused before the first field is written, which is why the whole
    // record is compared with its copy and not just one field.
    EXPECT_FALSE(MJ_CopyPlayerFields(&rec, block.data(), kCompactPlayerSize - 1));
    EXPECT_EQ(std::memcmp(before.Data(), rec.Data(), PlayerRecord::kSize), 0);
}

TEST(PlayerConvert, MatchRecordGoldenTable) {
    const WordRow kRows[] = {{0, 0},     {4, 4},     {8, 68},    {12, 72},   {16, 76},   {192, 80},
                             {212, 112}, {196, 120}, {200, 124}, {204, 128}, {208, 132}, {216, 136}};
    MatchPlayerRecord match = Numbered<MatchPlayerRecord>();
    match.SetText<MatchPlayerRecord::kOffName, 32>("赵六");
    // The target starts numbered and not empty, so the checks below can tell a cleared word (0)
    // from one left alone (0x10000 plus its own offset).
    PlayerRecord rec = Numbered<PlayerRecord>();
    // The seat comes before the table number in the arguments: 3 is read back as the seat and 12
    // as the table.
    MJ_ConvertMatchPlayer(&rec, match, 3, 12);
    for (const WordRow& r : kRows) EXPECT_EQ(rec.WordAt(r.nTo), 0x10000 + r.nFrom) << r.nFrom;
    EXPECT_STREQ(rec.GetName().GetString(), "赵六");
    EXPECT_EQ(rec.GetTableNo(), 12);
    EXPECT_EQ(rec.GetSeat(), 3);
    for (DWORD o = 148; o < 172; o += 4) EXPECT_EQ(rec.WordAt(o), 0u) << o;
    EXPECT_EQ(rec.WordAt(172), 0x10000u + 172);                      // beyond the cleared range: kept
    EXPECT_EQ(rec.WordAt(PlayerRecord::kOffScore), 0x10000u + 104);  // the match score is not carried
}

TEST(AppRecord, TextsStayInsideTheirFieldsAndCutBetweenCharacters) {
    PlayerRecord rec;
    // 15 bytes fit a 16-byte field: "一二三四五六七" is 14 bytes, one more character would not fit.
    rec.SetText<PlayerRecord::kOffSecondName, 16>("一二三四五六七八");
    EXPECT_STREQ(rec.GetSecondName().GetString(), "一二三四五六七");
    EXPECT_EQ(rec.WordAt(PlayerRecord::kOffWord68), 0u);  // nothing spilled into the next field

    std::vector<BYTE> raw(PlayerRecord::kSize, 0);
    // Cutting at 31 bytes to leave room for a terminator would split the sixteenth pair, so the
    // length must also be even, which leaves 30 at most.
    std::memset(&raw[PlayerRecord::kOffName], 0xB0, 32);  // 32 lead bytes, no NUL
    ASSERT_TRUE(rec.Read(raw.data(), raw.size()));
    CString name = rec.GetName();
    EXPECT_LE(name.GetLength(), 31);
    EXPECT_EQ(name.GetLength() % 2, 0);
}

TEST(AppRecord, ShortBytesAreRefusedOrZeroFilled) {
    RoomInfo room;
    room.SetWord<RoomInfo::kOffRoomId>(77);
    // Filled with 0xFF so that a byte taken over by mistake would show in the room number set
    // before.
    std::vector<BYTE> shortBytes(RoomInfo::kSize - 1, 0xFF);
    EXPECT_FALSE(room.Read(shortBytes.data(), shortBytes.size()));
    EXPECT_EQ(room.GetRoomId(), 77u);
    EXPECT_FALSE(room.Read(nullptr, RoomInfo::kSize));

    RoundResult result;
    // Unlike Read, ReadPrefix takes fewer bytes than the record has: the words at 0 and 4 come
    // from the input, and from 8 on the record is zero.
    result.ReadPrefix(shortBytes.data(), 8);
    EXPECT_EQ(result.WordAt(0), 0xFFFFFFFFu);
    EXPECT_EQ(result.WordAt(8), 0u);
    EXPECT_EQ(result.WordAt(RoundResult::kSize - 2), 0u);  // computed offsets past the end read 0
}

TEST(MatchRanking, ReadsHeadAndRowsOrNothing) {
    // The row count written in the head and the bytes really present are separate arguments, so
    // that a body can claim more rows than it holds.
    auto body = [](DWORD nRows, DWORD nBytesOfRows) {
        std::vector<BYTE> b(MatchRanking::kHeadSize + nBytesOfRows, 0);
        MJ_WriteU32(&b[MatchRanking::kOffRows], nRows);
        MJ_WriteU32(&b[MatchRanking::kOffAdvancing], 2);
        MJ_WriteU32(&b[MatchRanking::kOffFlag], 1);
        // Each row is 64 bytes and begins with the user id. Row 2 starts at 24 + 2 * 64 = 152 and
        // holds 502.
        for (DWORD i = 0; i * 64 + 64 <= nBytesOfRows; ++i) MJ_WriteU32(&b[24 + i * 64], 500 + i);
        return b;
    };
    MatchRanking ranking;
    auto good = body(3, 3 * 64);
    ASSERT_TRUE(ranking.Read(good.data(), good.size()));
    ASSERT_EQ(ranking.rows.size(), 3u);
    EXPECT_EQ(ranking.rows[2].GetUserId(), 502u);
    EXPECT_EQ(ranking.nAdvancing, 2);
    EXPECT_EQ(ranking.nFlag, 1);

    // The first claims four rows with bytes for three. The second brings all its bytes, so only a
    // limit on the count can refuse it. The third has a count whose size in bytes no longer fits
    // 32 bits.
    struct {
        DWORD nRows, nBytes;
    } const kBad[] = {{4, 3 * 64}, {1025, 1025 * 64}, {0xFFFFFFFF, 64}};
    for (const auto& bad : kBad) {
        auto b = body(bad.nRows, bad.nBytes);
        EXPECT_FALSE(ranking.Read(b.data(), b.size())) << bad.nRows;
        // A refused body must leave the three rows of the last good read in place.
        EXPECT_EQ(ranking.rows.size(), 3u);
    }
    EXPECT_FALSE(ranking.Read(good.data(), MatchRanking::kHeadSize - 1));
}

}  // namespace
