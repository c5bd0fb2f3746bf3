// The stand-in hall's records against the client's readers, and the
// client's writers against the hall's reading: each side is written by
// offset on its own, so a fault both made alike would not pass here.
#include <gtest/gtest.h>

#include <string>

#include "framework/app/HallExchange.h"
#include "testsupport/TempFolder.h"
#include "tools/hall/HallRun.h"
#include "tools/hall/HallWire.h"

namespace {

// The same sixteen bytes stand as hex text in SetUp. The hall's side gets them as an argument and
// the client's side reads them from its settings, so a change must be made in both places.
const uint8_t kKey[16] = {0xc2, 0x69, 0xf7, 0x2d, 0x52, 0xa4, 0xf9, 0xf1,
                          0x8a, 0x1d, 0xca, 0xc8, 0x89, 0x7a, 0x3f, 0x2a};

// Each test gets a freshly loaded scenario and a loaded client key, so it may change m_sc freely.
class HallWire : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        // A fatal failure here keeps the test body from running, so no test works on a half-loaded
        // scenario.
        ASSERT_TRUE(ScnLoadRoomScenario(HALL_SCENARIO_DIR "/fixtures/hall_exchange.ini", &m_sc, &why)) << why;
        // The place of the client's own player. The command line test below expects the same user,
        // table, seat, room and game.
        m_fields.dwUserId = 1001;
        m_fields.nTable = 5;
        m_fields.nSeat = 2;
        m_fields.nRoom = 200;
        m_fields.nGameId = 31;
        mjtest::CTempFolder dir;
        FILE* f = fopen(dir.Disk("k.ini").c_str(), "w");
        // The key must be loaded before SetUp returns: the folder is a local and goes with it.
        // Closing the file first puts the buffered text on disk.
        fputs("[HALL]\nStartDataKey=c269f72d52a4f9f18a1dcac8897a3f2a\n", f);
        fclose(f);
        ASSERT_TRUE(MJ_LoadHallKey(dir.Win("k.ini").c_str()));
    }
    // The loaded key outlives the fixture object, so it is cleared here and no later test finds
    // it.
    void TearDown() override { MJ_ClearHallKey(); }
    CRoomScenario m_sc;
    HallStartFields m_fields;
};

TEST_F(HallWire, TheHallsStartDataAreWhatTheClientReads) {
    // The listed id is held back from the record, which is why users[1] is empty below.
    HallBytes data = HallGameDataRecord(m_sc, {3001});
    // Through the client's own decipher, as it arrives.
    HallBytes enc = HallAes(kKey, data, true);
    std::vector<BYTE> plain;
    ASSERT_TRUE(DecodeHallData(static_cast<DWORD>(enc.size()), &plain, enc.data()));
    CHallState s;
    std::string why;
    ASSERT_TRUE(MJ_StartGameFromHall(&s, m_fields, plain.data(), plain.size(), &why)) << why;
    EXPECT_EQ(s.room.GetRoomId(), 200u);
    EXPECT_EQ(s.room.GetOptions(), 4u);
    EXPECT_EQ(s.table.GetTableNo(), 5);
    // The count is 3, yet seats[3] is read below: the count is no upper bound for the index.
    EXPECT_EQ(s.nSeatCount, 3);
    EXPECT_EQ(s.seats[0].GetUserId(), 1000u);
    EXPECT_EQ(s.seats[2].GetSilver(), 5000);
    EXPECT_EQ(s.seats[2].GetScore(), 60);
    EXPECT_EQ(s.seats[3].GetTableNo(), 5);
    EXPECT_EQ(s.users[0].GetUserId(), 2000u);
    EXPECT_EQ(s.users[1].GetUserId(), 0u) << "3001 comes later, by code 4";
    EXPECT_EQ(s.texts.size(), 2u);
    EXPECT_EQ(s.texts[1], m_sc.texts[1].c_str());
    ASSERT_EQ(s.levels.size(), 3u);
    EXPECT_EQ(s.nLevelMode, 2);
    EXPECT_EQ(s.levels[2].nRoom, 300);
    // Levels are numbered from 1 in the file and from 0 here, so index 1 is the line with key 2.
    EXPECT_EQ(s.levels[1].nLowerScore, 50);
    EXPECT_EQ(s.levels[1].nUpperScore, 100);
    EXPECT_STREQ(s.seats[0].GetName().GetString(), m_sc.FindUser(1000)->strName.c_str());

    // Golden words of one player record.
    CScenarioUser u = *m_sc.FindUser(1001);
    // Seven minutes show twice in the record: as 7 at offset 108, and as 7 * 60 = 420 at offset
    // 136. The user is a copy, so the scenario keeps its own value.
    u.nExperience = 7;
    u.dwFlags = 0x1001;
    HallBytes p = HallPlayerRecord(u);
    ASSERT_EQ(p.size(), 320u);
    EXPECT_EQ(HallGet32(p, 0), 1001u);
    EXPECT_EQ(HallGet32(p, 4), 0x1001u);
    EXPECT_EQ(HallGet32(p, 108), 7u);
    EXPECT_EQ(HallGet32(p, 136), 420u);
    EXPECT_EQ(HallGet32(p, 144), 2u);
    EXPECT_EQ(HallGet32(p, 148), 0u);
}

TEST_F(HallWire, MatchDataAndSignAnswerAndPlayerLeft) {
    // Set in memory on top of the file's values, so the checks below do not hang on what the
    // fixture says.
    m_sc.match.strTitle = "Cup";
    m_sc.match.nFee = 300;
    HallBytes m = HallMatchDataRecord(m_sc, *m_sc.FindUser(1001));
    ASSERT_EQ(m.size(), 2548u);
    CHallState s;
    ASSERT_TRUE(MJ_StartMatchFromHall(&s, m.data(), m.size(), nullptr));
    EXPECT_STREQ(s.matchText.GetTitle().GetString(), "Cup");
    EXPECT_EQ(s.matchText.Int<MatchTextBlock::kOffFeeAmount>(), 300);
    // A match record puts the player it is made for first, though the same user sits at seat 2 on
    // the command line.
    EXPECT_EQ(s.seats[0].GetUserId(), 1001u);

    HallSignAnswer a;
    HallBytes sign = HallSignAnswerRecord(1001, "sign-1", 77);
    ASSERT_TRUE(MJ_ReadHallSignAnswer(sign.data(), sign.size(), &a, nullptr));
    EXPECT_EQ(a.dwUserId, 1001u);
    EXPECT_STREQ(a.szSign, "sign-1");
    EXPECT_EQ(a.dwQuery, 77u);

    HallPlayerLeft l;
    // Four different numbers, so two fields read in each other's place would show.
    HallBytes left = HallPlayerLeftRecord(9, 1002, 5, 3);
    ASSERT_TRUE(MJ_ReadHallPlayerLeft(left.data(), left.size(), &l, nullptr));
    EXPECT_EQ(l.dwHallWnd, 9u);
    EXPECT_EQ(l.dwUserId, 1002u);
    EXPECT_EQ(l.nTable, 5);
    EXPECT_EQ(l.nSeat, 3);
}

TEST_F(HallWire, TheClientsRecordsAreWhatTheHallReads) {
    HallExitNotice n;
    // The hall prints numbers in decimal: 0x10010 comes out as 65552.
    n.dwMainWnd = 0x10010;
    n.dwUserId = 1001;
    n.nTable = 5;
    n.nSeat = 2;
    n.dwNewMajor = 3;
    n.nLookOn = 1;
    n.dwLost = 1;
    n.nGameId = 31;
    n.dwNewMinor = 4;
    n.nRoomId = 200;
    BYTE exit[HALL_EXIT_NOTICE_SIZE];
    // This record goes to the hall's reader as written; the command and the room move below are
    // enciphered first.
    MJ_WriteHallExitNotice(n, exit);
    EXPECT_EQ(
        HallDescribeRecord(kKey, 5, 7, HallBytes(exit, exit + sizeof exit)),
        "{\"code\":5,\"w\":7,\"len\":188,\"wnd\":65552,\"user\":1001,\"table\":5,\"seat\":2,\"major\":3,"
        "\"lookon\":1,\"lost\":1,\"game\":31,\"minor\":4,\"room\":200}");

    HallCommand c;
    c.dwMainWnd = 1;
    c.dwUserId = 1001;
    c.nGameId = 31;
    c.nRoom = 200;
    c.nCode = 1;
    // The quotes in the text must come out escaped, or the described line would not be valid JSON.
    c.strText = "https://x.example/\"q\"";
    BYTE cmd[HALL_COMMAND_PADDED];
    MJ_WriteHallCommand(c, cmd);
    std::vector<BYTE> enc;
    // The cipher works on 16-byte blocks, hence the padded size: 560 bytes are 35 blocks, and the
    // 176 of the room move are 11.
    ASSERT_TRUE(EncodeHallData(HALL_COMMAND_PADDED, cmd, &enc));
    EXPECT_EQ(HallDescribeRecord(kKey, 11, 1, HallBytes(enc.begin(), enc.end())),
              "{\"code\":11,\"w\":1,\"len\":560,\"wnd\":1,\"user\":1001,\"game\":31,\"room\":200,\"cmd\":1,"
              "\"text\":\"https://x.example/\\\"q\\\"\"}");

    RoomMoveRequest r;
    r.nMode = 2;
    r.dwUserId = 1001;
    r.nGameId = 31;
    r.nRoom = 200;
    r.nTable = 5;
    r.nSeat = 2;
    r.nTarget = 100;
    BYTE move[ROOM_MOVE_PADDED];
    MJ_WriteRoomMoveRequest(r, move);
    // The vector still holds the 560 bytes of the command; the length of 176 below shows that they
    // are replaced, not added to.
    ASSERT_TRUE(EncodeHallData(ROOM_MOVE_PADDED, move, &enc));
    EXPECT_EQ(
        HallDescribeRecord(kKey, 15, 0, HallBytes(enc.begin(), enc.end())),
        "{\"code\":15,\"w\":0,\"len\":176,\"mode\":2,\"user\":1001,\"game\":31,\"room\":200,\"table\":5,"
        "\"seat\":2,\"target\":100}");

    // What the hall cannot read is named, not guessed.
    EXPECT_NE(HallDescribeRecord(kKey, 11, 0, HallBytes(100, 1)).find("\"error\":\"undecipherable\""),
              std::string::npos);
    // Both buffers hold 100 bytes, six cipher blocks and 4 bytes over. Under code 2 the answer
    // names the length instead of the cipher.
    EXPECT_NE(HallDescribeRecord(kKey, 2, 0, HallBytes(100, 0)).find("\"error\":\"short\""),
              std::string::npos);
}

TEST_F(HallWire, TimelineAndCommandLine) {
    std::vector<HallStep> steps;
    std::string why;
    ASSERT_TRUE(HallReadTimeline(m_sc, &steps, &why)) << why;
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(steps[1].strWhat, "playerleft");
    EXPECT_EQ(steps[1].dwUser, 1002u);
    {
        // The bad records are sent for a user of the scenario.
        CRoomScenario sc = m_sc;
        const std::string text = "[HALL]\n1=10 garbled 1002\n2=20 oversized 1002\n";
        // Only the ini is replaced. The users stay those of the fixture, so 1002 is still found,
        // and two steps instead of four show that the old timeline is gone.
        ASSERT_TRUE(sc.ini.Parse(text.data(), text.size(), &why));
        ASSERT_TRUE(HallReadTimeline(sc, &steps, &why)) << why;
        ASSERT_EQ(steps.size(), 2u);
        EXPECT_EQ(steps[0].strWhat, "garbled");
        EXPECT_EQ(steps[1].strWhat, "oversized");
        EXPECT_EQ(steps[1].dwUser, 1002u);
    }
    // One fault to a line: a time that is no number, an unknown step, an unknown user and a
    // missing one, the last two for ordinary and for bad-record steps.
    for (const char* bad :
         {"x roomuser 3001", "10 dance 3001", "10 show 4242", "10 show", "10 garbled", "10 oversized 4242"}) {
        CRoomScenario sc = m_sc;
        std::string text = std::string("[HALL]\n1=") + bad + "\n";
        ASSERT_TRUE(sc.ini.Parse(text.data(), text.size(), &why));
        EXPECT_FALSE(HallReadTimeline(sc, &steps, &why)) << bad;
    }
    HallOptions opt;
    // The option is split on the command line: the address becomes field 2 and the port field 12.
    opt.strServer = "127.0.0.1:4321";
    HallClientSeat seat;
    ASSERT_TRUE(HallPickClient(m_sc, &seat, &why));
    EXPECT_EQ(HallCommandLine(m_sc, opt, seat, 7), "31|127.0.0.1|200|7|0|1001|5|2|0|0|赖子麻将|4321|4|0|0");
}

// Field 11 is the game's name, which the client shows as its window's and
// its message boxes' title: the game's own (GBK, as every text the client
// reads), or the one the scenario's room or the hall's option gives.
TEST_F(HallWire, TheCommandLineNamesTheGameInGbk) {
    std::string why;
    HallClientSeat seat;
    ASSERT_TRUE(HallPickClient(m_sc, &seat, &why));
    // Cuts ten fields with their bars off the front and returns what stands before the next bar.
    // With too few bars, find gives npos, npos + 1 is 0, and nothing is cut.
    auto field11 = [&](const CRoomScenario& sc, const HallOptions& opt) {
        std::string line = HallCommandLine(sc, opt, seat, 7);
        for (int i = 0; i < 10; ++i) line.erase(0, line.find('|') + 1);
        return line.substr(0, line.find('|'));
    };
    HallOptions opt;
    EXPECT_EQ(field11(m_sc, opt), "赖子麻将");
    CRoomScenario named;
    // The name is spelt as UTF-8 bytes because scenario files are read as UTF-8, while the plain
    // literals compared with the field must hold GBK.
    const std::string text =
        "[ROOM]\nId=200\nGameId=31\nGameName=\xe6\xb5\x8b\xe8\xaf\x95\xe6\xb8\xb8\xe6\x88\x8f\n";
    ASSERT_TRUE(ScnParseRoomScenario(text.data(), text.size(), &named, &why)) << why;
    EXPECT_EQ(field11(named, opt), "测试游戏") << "the file's UTF-8, in GBK";
    // The option beats the scenario's name and is passed on as it stands, already in GBK.
    opt.strGameName = "选项";
    EXPECT_EQ(field11(named, opt), "选项");
    CRoomScenario tooLong;
    // One byte over the 127 that the field takes beside its NUL.
    const std::string longName = "[ROOM]\nGameName=" + std::string(128, 'x') + "\n";
    EXPECT_FALSE(ScnParseRoomScenario(longName.data(), longName.size(), &tooLong, &why));
}

}  // namespace
