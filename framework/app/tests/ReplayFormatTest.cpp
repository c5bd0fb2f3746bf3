/*
 * Pins down the byte layout of recorded games and the checks made when they are loaded. Golden
 * headers and blocks are written over 0xCC-filled buffers and compared byte by byte, so a moved
 * field or an untouched byte shows up. The image tests record a game in a fixed order (Begin,
 * table, players, events, StampFinish), pack it into a file with a plain header and a compressed
 * body, and load it into a second image. That same recording is then damaged in one way at a time
 * to check which code Load returns and that the image already loaded stays intact. Multi-byte
 * numbers are little-endian throughout.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "framework/app/ReplayFormat.h"
#include "framework/app/tests/FrameworkTestSupport.h"
#include "platform/base/Clock.h"

namespace {

// Turns hex text into bytes, two digits at a time. Spaces and newlines are skipped only between
// bytes, because the second digit is taken straight from the next character: "4b 72" works, "4 b"
// would not. Other characters are not checked, so the input has to be well formed.
std::vector<BYTE> FromHex(const char* hex) {
    std::vector<BYTE> out;
    // Setting bit 0x20 folds upper case onto lower case, so both 'B' and 'b' give 11. The first
    // test works because the ASCII digits sort below the letters.
    auto digit = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    for (const char* p = hex; *p != '\0'; ++p) {
        if (*p == ' ' || *p == '\n') continue;
        out.push_back(static_cast<BYTE>(digit(p[0]) * 16 + digit(p[1])));
        // Steps over the second digit; the loop's own increment then passes the first.
        ++p;
    }
    return out;
}

// Reads four bytes, lowest first, so "45 23 01 00" gives 0x12345 and four ff bytes give -1. The
// offset is not checked against the size of the vector.
int Word(const std::vector<BYTE>& v, size_t offset) {
    // Each byte is widened to DWORD before its shift; as an int, a top byte of 0x80 or more would
    // be shifted into the sign bit.
    return static_cast<int>(static_cast<DWORD>(v[offset]) | static_cast<DWORD>(v[offset + 1]) << 8 |
                            static_cast<DWORD>(v[offset + 2]) << 16 |
                            static_cast<DWORD>(v[offset + 3]) << 24);
}

// The reverse of Word. Going through DWORD makes the shifts well defined for negative values,
// which the damage cases rely on: -5 is stored as fb ff ff ff.
void SetWord(std::vector<BYTE>& v, size_t offset, int value) {
    const DWORD w = static_cast<DWORD>(value);
    for (int i = 0; i < 4; ++i) v[offset + static_cast<size_t>(i)] = static_cast<BYTE>(w >> (8 * i));
}

// The client that loads the recordings: game code, version 2.1 and four seats. The seat number is
// the upper limit for a file's player count, so a count of 5 is refused while a match with 2
// players loads.
const ReplayClient kGameClient = {"pavu", 2, 1, 4};

// Checks both directions against one fixed byte string. A round trip alone would still pass if
// Write and Read moved a field together; the golden bytes catch that.
TEST(ReplayHeaderTest, GameHeaderGoldenBytes) {
    ReplayHeader h;
    strcpy(h.szGameCode, "pavu");
    h.nGameId = 0x12345;
    h.nVersionMajor = 2;
    h.nVersionMinor = 1;
    h.nEventCount = 3;
    h.dwDuration = 123456;
    h.nExtraOffset = -1;
    h.nBodySize = 1234;
    h.nUserId = 12345678;
    h.nSeat = 2;
    h.nStartDate = 20240131;
    h.nStartTime = 235959;
    h.nFinishDate = 20240201;
    h.nFinishTime = 5;
    const std::vector<BYTE> golden = FromHex(
        "4b 72 52 65 70 00"                                  // 0 magic with its NUL
        "70 61 76 75 00 00 00 00 00 00"                      // 6 game code
        "45 23 01 00  02 00 00 00  01 00 00 00"              // 16 game id, 20 version 2.1
        "00 00 00 00 00 00 00 00 00 00 00 00"                // 28..51 zero
        "00 00 00 00 00 00 00 00 00 00 00 00"                //
        "03 00 00 00  40 e2 01 00  ff ff ff ff"              // 52 events, 56 duration, 60 no extra record
        "d2 04 00 00  4e 61 bc 00  02 00 00 00"              // 64 body size, 68 user, 72 seat
        "03 d7 34 01  b7 99 03 00"                           // 76 start 20240131 235959
        "49 d7 34 01  05 00 00 00"                           // 84 finish 20240201 000005
        "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");  // 92..107 zero
    // Must hold before going on, since Write fills a buffer of kSize bytes and Read is handed the
    // golden bytes with their own size.
    ASSERT_EQ(golden.size(), ReplayHeader::kSize);
    // The 0xCC filler proves that Write itself clears the unused ranges: a skipped byte would stay
    // 0xCC and differ from the zero in the golden bytes.
    std::vector<BYTE> bytes(ReplayHeader::kSize, 0xCC);
    h.Write(bytes.data());
    EXPECT_EQ(bytes, golden);

    ReplayHeader back;
    ASSERT_TRUE(back.Read(golden.data(), golden.size()));
    EXPECT_STREQ(back.szGameCode, "pavu");
    EXPECT_EQ(back.nGameId, 0x12345);
    EXPECT_EQ(back.dwDuration, 123456u);
    EXPECT_EQ(back.nExtraOffset, -1);
    EXPECT_EQ(back.nFinishTime, 5);
    // One byte short of a whole header has to be refused.
    EXPECT_FALSE(back.Read(golden.data(), golden.size() - 1));
}

// The match header differs from the game header from byte 5 on: its magic has no NUL, so the code
// starts one byte earlier, and the event count sits at 48 instead of 52. It also carries a title
// and a match word, which bring it to 172 bytes against 108.
TEST(ReplayHeaderTest, MatchHeaderGoldenBytes) {
    ReplayHeaderEx h;
    strcpy(h.szGameCode, "pavu");
    h.nVersionMajor = 2;
    h.nVersionMinor = 1;
    h.nEventCount = 3;
    h.dwDuration = 123456;
    h.nExtraOffset = 400;
    h.nBodySize = 1234;
    h.nUserId = 12345678;
    h.nSeat = 2;
    // The two characters take two bytes each, c2 e9 and bd ab in the golden bytes, so the test
    // depends on narrow literals being compiled to GBK.
    strcpy(h.szTitle, "麻将");
    h.nStartDate = 20240131;
    h.nStartTime = 235959;
    h.nFinishDate = 20240201;
    h.nFinishTime = 5;
    h.nMatchWord = 77;
    // Holds 60 zero bytes, not 56: with the four bytes of the title they fill the field from 72 up
    // to 136, where the start date follows.
    std::string zeros56;
    for (int i = 0; i < 60; ++i) zeros56 += "00";
    const std::vector<BYTE> golden =
        FromHex((std::string("4b 72 52 65 70"                         // 0 magic without a NUL
                             "70 61 76 75 00 00 00 00 00 00 00"       // 5 game code
                             "02 00 00 00  01 00 00 00"               // 16 version 2.1
                             "00 00 00 00 00 00 00 00 00 00 00 00"    // 24..47 zero
                             "00 00 00 00 00 00 00 00 00 00 00 00"    //
                             "03 00 00 00  40 e2 01 00  90 01 00 00"  // 48 events,
                             // 52 duration, 56 extra record at 400
                             "d2 04 00 00  4e 61 bc 00  02 00 00 00"  // 60 body,
                             // 64 user, 68 seat
                             "c2 e9 bd ab") +  // 72 title, 64 bytes
                 zeros56 +
                 "03 d7 34 01  b7 99 03 00"                          // 136 start
                 "49 d7 34 01  05 00 00 00"                          // 144 finish
                 "4d 00 00 00"                                       // 152 match word
                 "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00")  // 156..171
                    .c_str());
    ASSERT_EQ(golden.size(), ReplayHeaderEx::kSize);
    std::vector<BYTE> bytes(ReplayHeaderEx::kSize, 0xCC);
    h.Write(bytes.data());
    EXPECT_EQ(bytes, golden);

    ReplayHeaderEx back;
    ASSERT_TRUE(back.Read(golden.data(), golden.size()));
    EXPECT_STREQ(back.szGameCode, "pavu");
    EXPECT_STREQ(back.szTitle, "麻将");
    EXPECT_EQ(back.nExtraOffset, 400);
    EXPECT_EQ(back.nMatchWord, 77);
}

// Words at their offsets, texts at theirs, every other byte zero.
struct Placed {
    DWORD offset;
    int word;          // when text is null
    const char* text;  // bytes expected from offset on, then a NUL
};

// Checks the listed values and then that the remaining bytes are zero. A field missing from the
// list therefore fails as well, unless its value happens to be zero.
void ExpectBlock(const std::vector<BYTE>& block, const std::vector<Placed>& placed) {
    std::vector<bool> covered(block.size(), false);
    for (const Placed& p : placed) {
        if (p.text == nullptr) {
            EXPECT_EQ(Word(block, p.offset), p.word) << "offset " << p.offset;
            for (DWORD i = 0; i < 4; ++i) covered[p.offset + i] = true;
        } else {
            const size_t n = strlen(p.text);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(&block[p.offset]), n), p.text) << p.offset;
            // The NUL behind the text is deliberately left uncovered, so the final loop checks it
            // together with the padding of the field.
            for (size_t i = 0; i < n; ++i) covered[p.offset + i] = true;
        }
    }
    for (size_t i = 0; i < block.size(); ++i) {
        if (!covered[i]) {
            EXPECT_EQ(block[i], 0) << "byte " << i;
        }
    }
}

// The fields get values that differ from each other within a block, so two swapped words cannot
// cancel out. Many values repeat the number in the field's name, which is not its offset in the
// block: aRecordWords68[0] holds 68 but is written at 16.
TEST(ReplayBlockTest, BlocksPlaceEveryFieldAtItsOffset) {
    {
        ReplayTableBlock t;
        t.nRoomId = 101, t.nTableNo = 102, t.nPlayerCount = 4, t.nRoomOptions = 4, t.nSilverRoom = 1;
        // These four are not stored in the order of their numbers: 8 and 11 go to 28 and 32, while
        // 10 and 9 go to 56 and 60.
        t.nContextWord8 = 108, t.nContextWord11 = 111, t.nContextWord10 = 110, t.nContextWord9 = 109;
        t.nRoomTypeFlags = 0x20000;
        std::vector<BYTE> b(ReplayTableBlock::kSize, 0xCC);
        t.Write(b.data());
        ExpectBlock(b, {{0, 101, nullptr},
                        {4, 102, nullptr},
                        {8, 4, nullptr},
                        {16, 4, nullptr},
                        {20, 1, nullptr},
                        {28, 108, nullptr},
                        {32, 111, nullptr},
                        {56, 110, nullptr},
                        {60, 109, nullptr},
                        {64, 0x20000, nullptr}});
    }
    {
        ReplayPlayerBlock p;
        p.nUserId = 1, p.nFlags = 2, p.nStatus = 3, p.nSeat = 4;
        p.aRecordWords68[0] = 68, p.aRecordWords68[1] = 72, p.aRecordWords68[2] = 76;
        strcpy(p.szUserName, "张三");
        strcpy(p.szSecondName, "zs");
        p.nSilver = 80, p.nRecordWord84 = 84;
        strcpy(p.szLevel, "lvl");
        p.nScore = 104, p.nDisconnects = 112, p.nWins = 120, p.nLosses = 124, p.nDraws = 128;
        p.aRecordWords132[0] = 132, p.aRecordWords132[1] = 136;
        std::vector<BYTE> b(ReplayPlayerBlock::kSize, 0xCC);
        p.Write(b.data());
        ExpectBlock(b, {{0, 1, nullptr},
                        {4, 2, nullptr},
                        {8, 3, nullptr},
                        {12, 4, nullptr},
                        {16, 68, nullptr},
                        {20, 72, nullptr},
                        {24, 76, nullptr},
                        {28, 0, "张三"},
                        {60, 0, "zs"},
                        {76, 80, nullptr},
                        {80, 84, nullptr},
                        {84, 0, "lvl"},
                        {100, 104, nullptr},
                        {104, 112, nullptr},
                        {108, 120, nullptr},
                        {112, 124, nullptr},
                        {116, 128, nullptr},
                        {120, 132, nullptr},
                        {124, 136, nullptr}});
    }
    {
        ReplayTableBlockEx t;
        t.nRoomId = 1, t.nMatchWord = 2, t.nTableNo = 3, t.nPlayerCount = 4;
        // Word i is expected at 16 + 4 * i; the last one, i = 6, holds 140 and lands at 40,
        // directly before the text at 44.
        for (int i = 0; i < 7; ++i) t.aHeaderWords116[i] = 116 + 4 * i;
        strcpy(t.szText144, "t144");
        strcpy(t.szText160, "t160");
        std::vector<BYTE> b(ReplayTableBlockEx::kSize, 0xCC);
        t.Write(b.data());
        ExpectBlock(b, {{0, 1, nullptr},
                        {4, 2, nullptr},
                        {8, 3, nullptr},
                        {12, 4, nullptr},
                        {16, 116, nullptr},
                        {20, 120, nullptr},
                        {24, 124, nullptr},
                        {28, 128, nullptr},
                        {32, 132, nullptr},
                        {36, 136, nullptr},
                        {40, 140, nullptr},
                        {44, 0, "t144"},
                        {60, 0, "t160"}});
    }
    {
        ReplayPlayerBlockEx p;
        // The added 1 keeps the first word from being zero, which could not be told apart from
        // cleared padding.
        for (int i = 0; i < 5; ++i) p.aRecordWords0[i] = 4 * i + 1;
        strcpy(p.szUserName, "name");
        strcpy(p.szSecondName, "second");
        p.aRecordWords96[0] = 96, p.aRecordWords96[1] = 100, p.nRecordWord264 = 264;
        for (int i = 0; i < 8; ++i) p.aRecordWords184[i] = 184 + 4 * i;
        std::vector<BYTE> b(ReplayPlayerBlockEx::kSize, 0xCC);
        p.Write(b.data());
        std::vector<Placed> want = {
            {0, 1, nullptr}, {4, 5, nullptr},   {8, 9, nullptr},   {12, 13, nullptr},  {16, 17, nullptr},
            {20, 0, "name"}, {52, 0, "second"}, {68, 96, nullptr}, {72, 100, nullptr}, {76, 264, nullptr}};
        // The eight words start at 84, not right behind the word at 76, so bytes 80 to 83 have to
        // be zero. The value is cast because brace initialisation does not allow narrowing from
        // DWORD to int.
        for (DWORD i = 0; i < 8; ++i) want.push_back({84 + 4 * i, static_cast<int>(184 + 4 * i), nullptr});
        ExpectBlock(b, want);
    }
}

// A stored text always leaves room for its NUL, and a two-byte character that would cross that
// limit is dropped whole instead of being cut in half.
TEST(ReplayBlockTest, TextsAreCutToTheirFieldOnACharacterBoundary) {
    struct Case {
        const char* secondName;
        const char* want;
    };
    const Case cases[] = {
        {"abcdefghijklmnopq", "abcdefghijklmno"},  // 17 bytes: 15 kept
        {"abcdefghijklmn张", "abcdefghijklmn"},    // the character would end at byte 16
        {"abcdefghijklm张", "abcdefghijklm张"},    // it ends at byte 15
    };
    for (const Case& c : cases) {
        ReplayPlayerBlock p;
        // Copies 16 bytes whatever the length of the literal. The shortest case is 15 bytes plus
        // its NUL, exactly enough, so a new case must not be shorter than that.
        memcpy(p.szSecondName, c.secondName, sizeof(p.szSecondName));  // 16 bytes, maybe without a NUL
        std::vector<BYTE> b(ReplayPlayerBlock::kSize);
        p.Write(b.data());
        EXPECT_STREQ(reinterpret_cast<const char*>(&b[ReplayPlayerBlock::kOffSecondName]), c.want);
        ReplayPlayerBlock back;
        ASSERT_TRUE(back.Read(b.data(), b.size()));
        // The text must also survive reading unchanged, with no further cut.
        EXPECT_STREQ(back.szSecondName, c.want);
    }
    // A game code of more than 9 bytes does not fit the game header.
    ReplayHeader h;
    // Ten characters meet the ten-byte field at 6 to 15, so nine of them and a NUL remain.
    memcpy(h.szGameCode, "abcdefghij", sizeof(h.szGameCode));
    std::vector<BYTE> b(ReplayHeader::kSize);
    h.Write(b.data());
    EXPECT_STREQ(reinterpret_cast<const char*>(&b[ReplayHeader::kOffGameCode]), "abcdefghi");
}

// Repeatable filler: the same size and seed give the same bytes, so a payload can be rebuilt for
// comparison. Seed 1 starts 7, 138, 18, since 7 + 2 * 131 = 269 wraps at 251. Different seeds keep
// the payloads apart.
std::vector<BYTE> Bytes(size_t n, int seed) {
    std::vector<BYTE> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<BYTE>((i * 131 + static_cast<size_t>(seed) * 7) % 251);
    return v;
}

struct RecordedEvent {
    DWORD time;
    int id;
    std::vector<BYTE> data;
};

// The one list used both to record the game and to check it after loading. It covers an empty
// payload, a large one and two events with the same time. Other tests depend on its shape: five
// events, a last time of 65000 that becomes the duration, and a last payload of 17 bytes.
const std::vector<RecordedEvent>& GameEvents() {
    static const std::vector<RecordedEvent> events = {
        {0, 211040, Bytes(8, 1)},      {15, 222080, {}},
        {900, 229500, Bytes(3000, 2)}, {900, 211040, Bytes(40, 3)},
        {65000, 229600, Bytes(17, 4)},
    };
    return events;
}

// Builds a record with the same 12-byte head as an event: time, id and payload length. The length
// word has to equal the bytes that follow, here 6 of 18, or StoreExtraRecord refuses it.
std::vector<BYTE> ExtraRecord() {
    std::vector<BYTE> r(12 + 6, 0);
    SetWord(r, 0, 0);
    SetWord(r, 4, 400002);
    SetWord(r, 8, 6);
    memcpy(&r[12], "extra!", 6);
    return r;
}

// A game of four players with five events and an extra record, finished at
// 2024-02-01 00:00:05 by the fake clock.
void RecordGame(CReplayImage* img, CFakeClock& clock) {
    ReplayHeader h;
    strcpy(h.szGameCode, "pavu");
    h.nGameId = 77, h.nVersionMajor = 2, h.nVersionMinor = 1, h.nUserId = 5005, h.nSeat = 1;
    h.nStartDate = 20240131, h.nStartTime = 235900;
    ASSERT_TRUE(img->Begin(h));
    ReplayTableBlock t;
    t.nRoomId = 9, t.nTableNo = 12, t.nPlayerCount = 4, t.nRoomOptions = 4, t.nSilverRoom = 1;
    ASSERT_TRUE(img->AppendTable(t));
    for (int seat = 0; seat < 4; ++seat) {
        ReplayPlayerBlock p;
        // Seat 1 gets user 5005, which matches the user and seat given in the header.
        p.nUserId = 5000 + seat * 5, p.nSeat = seat, p.nSilver = 1000 * seat;
        snprintf(p.szUserName, sizeof(p.szUserName), "玩家%d", seat);
        ASSERT_TRUE(img->AppendPlayer(p));
    }
    const std::vector<RecordedEvent>& events = GameEvents();
    for (size_t i = 0; i < events.size(); ++i) {
        const RecordedEvent& e = events[i];
        // For the empty event data() may be null. That is accepted with length 0, whereas a null
        // pointer with a positive length is refused.
        ASSERT_TRUE(img->AppendEvent(e.time, e.id, e.data.data(), static_cast<int>(e.data.size())));
        // Placed after the second of five events, so three more have to be added while an extra
        // record is already held.
        if (i == 1) {
            // Stored mid-game; it still lands outside the counted events.
            const std::vector<BYTE> extra = ExtraRecord();
            ASSERT_TRUE(img->StoreExtraRecord(extra.data(), static_cast<int>(extra.size())));
        }
    }
    // Set just before StampFinish, which takes the finish time from this clock: the header then
    // holds date 20240201 and time 5.
    clock.SetLocalTime(2024, 2, 1, 0, 0, 5);
    ASSERT_TRUE(img->StampFinish());
}

// Records, saves, reads the file back and loads it, then compares the two images as a whole before
// looking at single fields. The start lies on the day before the finish, so the two dates cannot
// be mixed up unnoticed.
TEST(ReplayImageTest, RecordedGameRoundTripsThroughAFile) {
    CScopedFakeClock clock;
    mjtest::CTempFolder tmp;
    CReplayImage rec(REPLAY_GAME);
    RecordGame(&rec, clock.Clock());
    ASSERT_TRUE(rec.SaveToFile(tmp.Win("a.krrep").c_str()));
    const std::vector<BYTE> file = ReadBytes(tmp.Disk("a.krrep"));
    ASSERT_GT(file.size(), ReplayHeader::kSize);
    EXPECT_EQ(memcmp(file.data(), rec.GetData(), ReplayHeader::kSize), 0) << "the header is stored as it is";

    CReplayImage img(REPLAY_GAME);
    ReplayLoadInfo info;
    // Preset to TRUE so that the check below proves Load clears it when the versions agree.
    info.bVersionDiffers = TRUE;
    ASSERT_EQ(img.Load(file.data(), file.size(), kGameClient, &info), REPLAY_LOAD_OK);
    EXPECT_FALSE(info.bVersionDiffers);
    // The lengths must agree first, because memcmp reads that many bytes from both images.
    ASSERT_EQ(img.GetLength(), rec.GetLength());
    EXPECT_EQ(memcmp(img.GetData(), rec.GetData(), img.GetLength()), 0);

    ReplayHeader h;
    ASSERT_TRUE(img.ReadHeader(&h));
    EXPECT_EQ(h.nEventCount, 5);
    EXPECT_EQ(h.dwDuration, 65000u);
    EXPECT_EQ(h.nBodySize, static_cast<int>(img.GetLength() - ReplayHeader::kSize));
    EXPECT_EQ(h.nStartDate, 20240131);
    EXPECT_EQ(h.nFinishDate, 20240201);
    EXPECT_EQ(h.nFinishTime, 5);
    EXPECT_EQ(h.nUserId, 5005);

    ReplayTableBlock t;
    ASSERT_TRUE(img.ReadTable(&t));
    EXPECT_EQ(t.nTableNo, 12);
    ASSERT_EQ(img.GetPlayerCount(), 4);
    for (int seat = 0; seat < 4; ++seat) {
        ReplayPlayerBlock p;
        ASSERT_TRUE(img.ReadPlayer(seat, &p));
        EXPECT_EQ(p.nUserId, 5000 + seat * 5);
        EXPECT_EQ(p.nSilver, 1000 * seat);
        EXPECT_EQ(std::string(p.szUserName), "玩家" + std::to_string(seat));
    }
    // Player indexes run from 0 to 3 here; one past the end and a negative one both give null.
    EXPECT_EQ(img.GetPlayerBlock(4), nullptr);
    EXPECT_EQ(img.GetPlayerBlock(-1), nullptr);
    EXPECT_EQ(img.GetEventsOffset(),
              ReplayHeader::kSize + ReplayTableBlock::kSize + 4 * ReplayPlayerBlock::kSize);

    // Events have no index, so each position follows from the one before: head size plus payload
    // length. The empty event moves on by its head alone. After the last event the position must
    // be where the extra record begins.
    DWORD at = img.GetEventsOffset();
    for (const RecordedEvent& want : GameEvents()) {
        ReplayEventRecord e;
        ASSERT_TRUE(img.ReadEvent(at, &e));
        EXPECT_EQ(e.dwTime, want.time);
        EXPECT_EQ(e.nId, want.id);
        ASSERT_EQ(e.nLength, static_cast<int>(want.data.size()));
        EXPECT_EQ(std::vector<BYTE>(e.pData, e.pData + e.nLength), want.data);
        at += ReplayEventRecord::kHeadSize + static_cast<DWORD>(e.nLength);
    }
    // The extra record stands right behind the counted events.
    EXPECT_EQ(img.GetExtraOffset(), static_cast<int>(at));
    ReplayEventRecord x;
    ASSERT_TRUE(img.GetExtraRecord(&x));
    EXPECT_EQ(x.nId, 400002);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(x.pData), 6), "extra!");
    // Nothing may follow the extra record: its 18 bytes end exactly at the end of the image.
    EXPECT_EQ(at + ExtraRecord().size(), img.GetLength());
    // Four bytes are too few for an event head, so reading there has to fail instead of running
    // past the end.
    EXPECT_FALSE(img.ReadEvent(img.GetLength() - 4, &x));
}

// The same path with the match layout, whose header, table and player blocks have other sizes. It
// uses BuildFile and a vector instead of a file on disk, and passes no load info, which Load
// accepts.
TEST(ReplayImageTest, MatchRecordingRoundTrips) {
    CScopedFakeClock clock;
    CReplayImage rec(REPLAY_MATCH);
    ReplayHeaderEx h;
    strcpy(h.szGameCode, "pavu");
    h.nVersionMajor = 2, h.nVersionMinor = 1, h.nMatchWord = 31;
    strcpy(h.szTitle, "比赛");
    ASSERT_TRUE(rec.Begin(h));
    ReplayTableBlockEx t;
    t.nPlayerCount = 2, t.aHeaderWords116[6] = 1;
    strcpy(t.szText160, "决赛");
    ASSERT_TRUE(rec.AppendTable(t));
    for (int i = 0; i < 2; ++i) {
        ReplayPlayerBlockEx p;
        p.aRecordWords0[0] = 900 + i;
        ASSERT_TRUE(rec.AppendPlayer(p));
    }
    ASSERT_TRUE(rec.AppendEvent(42, 211040, "abc", 3));
    ASSERT_TRUE(rec.StampFinish());
    std::vector<BYTE> file;
    ASSERT_TRUE(rec.BuildFile(&file));

    CReplayImage img(REPLAY_MATCH);
    ASSERT_EQ(img.Load(file.data(), file.size(), kGameClient, nullptr), REPLAY_LOAD_OK);
    ReplayHeaderEx back;
    ASSERT_TRUE(img.ReadHeader(&back));
    EXPECT_STREQ(back.szTitle, "比赛");
    EXPECT_EQ(back.nMatchWord, 31);
    // No extra record was stored, and -1 is the mark for that; an offset of -2 is refused as
    // damage.
    EXPECT_EQ(back.nExtraOffset, -1);
    ReplayTableBlockEx tb;
    ASSERT_TRUE(img.ReadTable(&tb));
    EXPECT_EQ(tb.aHeaderWords116[6], 1);
    EXPECT_STREQ(tb.szText160, "决赛");
    ReplayPlayerBlockEx p;
    ASSERT_TRUE(img.ReadPlayer(1, &p));
    // Index 1 rather than 0, so that the step from one player block to the next is tested as well.
    EXPECT_EQ(p.aRecordWords0[0], 901);
    ReplayEventRecord e;
    ASSERT_TRUE(img.ReadEvent(img.GetEventsOffset(), &e));
    EXPECT_EQ(e.dwTime, 42u);
    EXPECT_EQ(img.GetEventsOffset(),
              ReplayHeaderEx::kSize + ReplayTableBlockEx::kSize + 2 * ReplayPlayerBlockEx::kSize);
}

// A game that ends before its first event is still valid: the body then consists of the table and
// the four players, and the offset of the events equals the length of the image.
TEST(ReplayImageTest, RecordingWithoutEvents) {
    CScopedFakeClock clock;
    CReplayImage rec(REPLAY_GAME);
    ReplayHeader h;
    strcpy(h.szGameCode, "pavu");
    ASSERT_TRUE(rec.Begin(h));
    ReplayTableBlock t;
    t.nPlayerCount = 4;
    ASSERT_TRUE(rec.AppendTable(t));
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(rec.AppendPlayer(ReplayPlayerBlock()));
    ASSERT_TRUE(rec.StampFinish());
    std::vector<BYTE> file;
    ASSERT_TRUE(rec.BuildFile(&file));
    CReplayImage img(REPLAY_GAME);
    ASSERT_EQ(img.Load(file.data(), file.size(), {"pavu", 0, 0, 4}, nullptr), REPLAY_LOAD_OK);
    EXPECT_EQ(img.GetEventCount(), 0);
    EXPECT_EQ(img.GetDuration(), 0u);
    EXPECT_EQ(img.GetEventsOffset(), img.GetLength());
}

// A file of an image whose bytes the test changed: the body size is the
// body's, so only the intended damage is there.
std::vector<BYTE> FileOf(std::vector<BYTE> image, DWORD header) {
    // The size of the header tells the two layouts apart, since the body size word sits at a
    // different offset in each.
    SetWord(image, header == ReplayHeader::kSize ? ReplayHeader::kOffBodySize : ReplayHeaderEx::kOffBodySize,
            static_cast<int>(image.size() - header));
    // compressBound gives the worst case, so the buffer is large enough for any input; compress
    // then replaces packed with the size really used, and the resize below drops the rest.
    // Leftover bytes would make Load refuse the file for its stream.
    uLongf packed = compressBound(static_cast<uLong>(image.size() - header));
    std::vector<BYTE> file(header + packed);
    EXPECT_EQ(compress(file.data() + header, &packed, image.data() + header, image.size() - header), Z_OK);
    memcpy(file.data(), image.data(), header);
    file.resize(header + packed);
    return file;
}

// Each case has one kind of damage and must give the code for it, not just any failure. Changes to
// the file test the header, size and stream checks; changes to the image are compressed again with
// a matching body size, so they get through to the checks of the content.
TEST(ReplayImageTest, DamagedFilesAreRefusedAndLoadNothing) {
    CScopedFakeClock clock;
    CReplayImage rec(REPLAY_GAME);
    RecordGame(&rec, clock.Clock());
    const std::vector<BYTE> image(rec.GetData(), rec.GetData() + rec.GetLength());
    std::vector<BYTE> good;
    ASSERT_TRUE(rec.BuildFile(&good));
    const DWORD H = ReplayHeader::kSize;
    const DWORD tableAt = H;
    const DWORD eventsAt = H + ReplayTableBlock::kSize + 4 * ReplayPlayerBlock::kSize;
    // The last event ends where the extra record begins; stepping back over its 12-byte head and
    // 17-byte payload gives its start. This must follow any change to the last entry of
    // GameEvents.
    const DWORD lastEventAt = static_cast<DWORD>(rec.GetExtraOffset()) - (12 + 17);
    // Size of the compressed body alone. Multiplied by REPLAY_MAX_RATIO it gives the largest body
    // size this stream may claim, and the ratio case asks for one more.
    const size_t packed = good.size() - H;

    // Changes made to the file's bytes.
    auto onFile = [&](std::function<void(std::vector<BYTE>&)> change) {
        std::vector<BYTE> f = good;
        change(f);
        return f;
    };
    // Changes made to the image, which is then compressed again.
    auto onImage = [&](std::function<void(std::vector<BYTE>&)> change) {
        std::vector<BYTE> im = image;
        change(im);
        return FileOf(im, H);
    };
    struct Case {
        const char* name;
        std::vector<BYTE> file;
        int code;
    };
    // Some values are chosen closely. An event count of 7, not 6, is needed to run off the end,
    // because the extra record behind the five events parses as a sixth. The length 0x7FFFFFF0
    // leaves the int range once an offset is added, and -12 would cancel the head so that a walk
    // stands still. "pav" is copied with its NUL to show that a prefix of the code is no match. An
    // extra length of 7 reaches one byte past the image.
    const Case cases[] = {
        {"truncated header", onFile([](auto& f) { f.erase(f.begin() + ReplayHeader::kSize - 1, f.end()); }),
         REPLAY_ERR_SHORT_HEADER},
        {"empty file", {}, REPLAY_ERR_SHORT_HEADER},
        {"other game", onFile([](auto& f) { memcpy(&f[6], "pav", 4); }), REPLAY_ERR_GAME_CODE},
        {"code without a NUL", onFile([](auto& f) { memset(&f[6], 'p', 10); }), REPLAY_ERR_GAME_CODE},
        {"body size above the cap", onFile([](auto& f) { SetWord(f, 64, REPLAY_MAX_BODY + 1); }),
         REPLAY_ERR_BODY_SIZE},
        {"negative body size", onFile([](auto& f) { SetWord(f, 64, -5); }), REPLAY_ERR_BODY_SIZE},
        {"body too large for the stream",
         onFile([&](auto& f) { SetWord(f, 64, static_cast<int>(packed * REPLAY_MAX_RATIO + 1)); }),
         REPLAY_ERR_RATIO},
        {"stream too large for the body", onFile([](auto& f) { f.insert(f.end(), 70000, 0); }),
         REPLAY_ERR_RATIO},
        {"body size one more", onFile([&](auto& f) { SetWord(f, 64, Word(f, 64) + 1); }), REPLAY_ERR_STREAM},
        {"body size one less", onFile([&](auto& f) { SetWord(f, 64, Word(f, 64) - 1); }), REPLAY_ERR_STREAM},
        {"truncated stream", onFile([](auto& f) { f.erase(f.end() - 5, f.end()); }), REPLAY_ERR_STREAM},
        {"damaged stream", onFile([](auto& f) { f[f.size() / 2 + 60] ^= 0x5A; }), REPLAY_ERR_STREAM},
        {"bytes after the stream", onFile([](auto& f) { f.push_back(0); }), REPLAY_ERR_STREAM},
        {"body shorter than the table",
         onImage([&](auto& im) { im.erase(im.begin() + tableAt + 100, im.end()); }), REPLAY_ERR_TABLE},
        {"no players", onImage([&](auto& im) { SetWord(im, tableAt + 8, 0); }), REPLAY_ERR_PLAYER_COUNT},
        {"more players than seats", onImage([&](auto& im) { SetWord(im, tableAt + 8, 5); }),
         REPLAY_ERR_PLAYER_COUNT},
        {"negative player count", onImage([&](auto& im) { SetWord(im, tableAt + 8, -1); }),
         REPLAY_ERR_PLAYER_COUNT},
        {"player blocks past the end",
         onImage([&](auto& im) { im.erase(im.begin() + eventsAt - 10, im.end()); }), REPLAY_ERR_PLAYERS},
        {"one event more than recorded", onImage([](auto& im) { SetWord(im, 52, 7); }), REPLAY_ERR_EVENTS},
        {"negative event count", onImage([](auto& im) { SetWord(im, 52, -1); }), REPLAY_ERR_EVENTS},
        {"event past the end", onImage([&](auto& im) { SetWord(im, lastEventAt + 8, 0x7FFFFFF0); }),
         REPLAY_ERR_EVENTS},
        {"negative event length", onImage([&](auto& im) { SetWord(im, eventsAt + 8, -12); }),
         REPLAY_ERR_EVENTS},
        {"extra record in the header", onImage([](auto& im) { SetWord(im, 60, 8); }), REPLAY_ERR_EXTRA},
        {"extra record in the players",
         onImage([&](auto& im) { SetWord(im, 60, static_cast<int>(eventsAt - 4)); }), REPLAY_ERR_EXTRA},
        {"extra record at the end", onImage([](auto& im) { SetWord(im, 60, static_cast<int>(im.size())); }),
         REPLAY_ERR_EXTRA},
        {"extra offset -2", onImage([](auto& im) { SetWord(im, 60, -2); }), REPLAY_ERR_EXTRA},
        {"extra record past the end",
         onImage([](auto& im) { SetWord(im, static_cast<size_t>(Word(im, 60)) + 8, 7); }), REPLAY_ERR_EXTRA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CReplayImage img(REPLAY_GAME);
        // A good recording is loaded first, so that a refused file has something it could spoil.
        ASSERT_EQ(img.Load(good.data(), good.size(), kGameClient, nullptr), REPLAY_LOAD_OK);
        ReplayLoadInfo info;
        // No file here has version 99, so finding it afterwards shows that the info was left
        // alone.
        info.nFileVersionMajor = 99;
        EXPECT_EQ(img.Load(c.file.data(), c.file.size(), kGameClient, &info), c.code)
            << GetReplayLoadCodeText(c.code);
        EXPECT_EQ(info.nFileVersionMajor, 99) << "nothing reported for a refused file";
        ASSERT_EQ(img.GetLength(), image.size()) << "the loaded image stays";
        EXPECT_EQ(memcmp(img.GetData(), image.data(), image.size()), 0);
    }
    // A match client meets the game file and the reverse: the code sits a byte apart.
    CReplayImage match(REPLAY_MATCH);
    EXPECT_EQ(match.Load(good.data(), good.size(), kGameClient, nullptr), REPLAY_ERR_GAME_CODE);
    // Long enough to pass the header length check. The 64 zero bytes are no valid stream, so the
    // expected result also shows that the code is checked before the body.
    std::vector<BYTE> matchFile(ReplayHeaderEx::kSize + 64, 0);
    ReplayHeaderEx mh;
    strcpy(mh.szGameCode, "pavu");
    mh.Write(matchFile.data());
    CReplayImage game(REPLAY_GAME);
    EXPECT_EQ(game.Load(matchFile.data(), matchFile.size(), kGameClient, nullptr), REPLAY_ERR_GAME_CODE);
}

// A different version is no reason to refuse a file: Load succeeds, sets the flag and reports the
// version from the file, and the warning text names the client's version first and the file's
// second.
TEST(ReplayImageTest, OtherVersionLoadsWithAWarning) {
    CScopedFakeClock clock;
    CReplayImage rec(REPLAY_GAME);
    RecordGame(&rec, clock.Clock());
    std::vector<BYTE> file;
    ASSERT_TRUE(rec.BuildFile(&file));
    CReplayImage img(REPLAY_GAME);
    ReplayLoadInfo info;
    ASSERT_EQ(img.Load(file.data(), file.size(), {"pavu", 2, 2, 4}, &info), REPLAY_LOAD_OK);
    EXPECT_TRUE(info.bVersionDiffers);
    EXPECT_EQ(info.nFileVersionMajor, 2);
    EXPECT_EQ(info.nFileVersionMinor, 1);
    EXPECT_STREQ(FormatReplayVersionWarning(2, 2, info.nFileVersionMajor, info.nFileVersionMinor),
                 "当前游戏版本:2,2，录像版本:2,1,可能出现无法预料的观看错误!");
    EXPECT_STREQ(REPLAY_TEXT_WRONG_GAME, "游戏类型不符，请选择本游戏的Replay");
}

// The writer applies the same limits as the loader, and a refused call must leave the image as it
// was. That is why the bytes are saved once the valid start is in place and compared after the
// refused calls.
TEST(ReplayImageTest, WriterRefusesWhatNoReaderCouldLoad) {
    CScopedFakeClock clock;
    mjtest::CTempFolder tmp;
    CReplayImage img(REPLAY_GAME);
    EXPECT_FALSE(img.AppendEvent(1, 2, "x", 1)) << "no header yet";
    EXPECT_FALSE(img.Begin(ReplayHeaderEx())) << "the other variant";
    ReplayHeader h;
    strcpy(h.szGameCode, "pavu");
    ASSERT_TRUE(img.Begin(h));
    EXPECT_FALSE(img.AppendTable(ReplayTableBlockEx()));
    ReplayTableBlock t;
    t.nPlayerCount = 1;
    ASSERT_TRUE(img.AppendTable(t));
    ASSERT_TRUE(img.AppendPlayer(ReplayPlayerBlock()));
    const std::vector<BYTE> before(img.GetData(), img.GetData() + img.GetLength());

    EXPECT_FALSE(img.AppendEvent(1, 2, "x", -1));
    EXPECT_FALSE(img.AppendEvent(1, 2, nullptr, 4));
    // The payload alone is as large as the whole body may be, so with the table, the player and
    // the event head it goes over the cap.
    std::vector<BYTE> big(REPLAY_MAX_BODY, 0);
    EXPECT_FALSE(img.AppendEvent(1, 2, big.data(), static_cast<int>(big.size()))) << "past the body cap";
    // Makes the length word correct for this record, so that only the cap can be the reason for
    // refusing it.
    SetWord(big, 8, static_cast<int>(big.size() - 12));
    EXPECT_FALSE(img.StoreExtraRecord(big.data(), static_cast<int>(big.size()))) << "past the body cap";
    std::vector<BYTE> extra = ExtraRecord();
    // Eleven bytes do not even hold the 12-byte head; the next call has a whole head, but only 5
    // of the 6 bytes it announces.
    EXPECT_FALSE(img.StoreExtraRecord(extra.data(), 11));
    EXPECT_FALSE(img.StoreExtraRecord(extra.data(), static_cast<int>(extra.size()) - 1))
        << "length word differs";
    EXPECT_EQ(std::vector<BYTE>(img.GetData(), img.GetData() + img.GetLength()), before);

    std::vector<BYTE> file;
    // StampFinish has to come before BuildFile, because it puts the body size into the header that
    // a loader depends on.
    EXPECT_FALSE(img.BuildFile(&file)) << "body size not stamped";
    ASSERT_TRUE(img.StampFinish());
    EXPECT_TRUE(img.BuildFile(&file));
    EXPECT_FALSE(img.SaveToFile(tmp.Win("missing\\a.krrep").c_str()));
    // A failed save must leave nothing behind, neither a partial file nor the folder that did not
    // exist.
    EXPECT_TRUE(std::filesystem::is_empty(tmp.Path()));
}

}  // namespace
