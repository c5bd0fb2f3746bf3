// The room scenario reader: the files of tools/scenarios, what a file's
// fields become, and the mistakes a hand-written file can hold.
#include "tools/scenario/RoomScenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "testsupport/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Passes the text's own size along, so a text with a NUL byte in the middle reaches the reader
// whole instead of ending there.
BOOL Parse(const std::string& text, CRoomScenario* pOut, std::string* pError) {
    return ScnParseRoomScenario(text.data(), text.size(), pOut, pError);
}

// Walks the scenario folder with its subfolders, so a new .ini file is covered without being
// listed here. A file that fails is named with the reader's reason and the loop goes on to the
// next.
TEST(RoomScenario, EveryScenarioFileLoads) {
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(SCN_SCENARIO_DIR))
        if (e.path().extension() == ".ini") files.push_back(e.path());
    // A directory walk gives its entries in no fixed order; sorting keeps the failures in the same
    // order on each run.
    std::sort(files.begin(), files.end());
    // With no files the loop below would pass without having checked anything.
    ASSERT_FALSE(files.empty());
    for (const fs::path& f : files) {
        CRoomScenario sc;
        std::string error;
        EXPECT_TRUE(ScnLoadRoomScenario(f.string().c_str(), &sc, &error)) << f.filename() << ": " << error;
    }
}

// The expected numbers repeat what the fixture holds, so an edit of room_silver_safe_box.ini has
// to be carried over here.
TEST(RoomScenario, TheSilverRoomFileGivesItsRecords) {
    CRoomScenario sc;
    std::string error;
    // The path is one literal only because SCN_SCENARIO_DIR is itself a string literal that the
    // compiler joins to the file name.
    ASSERT_TRUE(ScnLoadRoomScenario(SCN_SCENARIO_DIR "/fixtures/room_silver_safe_box.ini", &sc, &error))
        << error;
    EXPECT_EQ(sc.room.nId, 7);
    EXPECT_EQ(sc.room.strName, "银子房一");
    EXPECT_EQ(sc.room.dwOptions, 0x4u);
    EXPECT_EQ(sc.room.dwTypeFlags, 0x1000000u);
    EXPECT_EQ(sc.room.nTable, 2);
    EXPECT_FALSE(sc.room.bMatch);
    ASSERT_EQ(sc.users.size(), 6u);
    const CScenarioUser* p = sc.SeatedUser(0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->dwId, 5001u);
    EXPECT_EQ(p->strName, "东风");
    EXPECT_EQ(p->nSilver, 20000);
    EXPECT_EQ(p->nSafeBox, 50000);
    EXPECT_EQ(p->strPassword, "12345678");
    EXPECT_EQ(p->nKeyWord, 123456789);
    EXPECT_EQ(p->nMovedThisMonth, 20000);
    EXPECT_EQ(p->nTable, 2);
    EXPECT_FALSE(p->bBot);
    ASSERT_NE(sc.SeatedUser(1), nullptr);
    EXPECT_TRUE(sc.SeatedUser(1)->bBot);
    EXPECT_EQ(sc.SeatedUser(2)->nSex, 1);
    // User 5005 has seat 0 of table 2 as well, but as a looker-on. SeatedUser(0) above still has
    // to answer 5001, so it must go by the place and not by table and seat alone.
    const CScenarioUser* pLook = sc.FindUser(5005);
    ASSERT_NE(pLook, nullptr);
    EXPECT_EQ(pLook->nPlace, SCN_LOOKING_ON);
    EXPECT_EQ(pLook->nTable, 2);
    EXPECT_EQ(pLook->nSeat, 0);
    // A room user may stand at another table than the scenario's own: table 3 here, while the
    // room's table is 2.
    const CScenarioUser* pRoom = sc.FindUser(5006);
    ASSERT_NE(pRoom, nullptr);
    EXPECT_EQ(pRoom->nPlace, SCN_ROOM_USER);
    EXPECT_EQ(pRoom->nTable, 3);
    EXPECT_EQ(sc.limits.nMaxSilver, 60000);
    // 5000000000 is past the 32-bit range (4294967295), so this line fails if the limit is ever
    // read or kept in 32 bits.
    EXPECT_EQ(sc.limits.nMonthlyLimit, 5000000000ll);
    EXPECT_EQ(sc.welfare.nGrant, 3000);
    EXPECT_EQ(sc.texts, (std::vector<std::string>{"新手", "高手"}));
    EXPECT_EQ(sc.strSignText, "test-sign-value");
}

TEST(RoomScenario, TheMatchFileGivesItsTimelineInOrder) {
    CRoomScenario sc;
    std::string error;
    ASSERT_TRUE(ScnLoadRoomScenario(SCN_SCENARIO_DIR "/fixtures/match_timeline.ini", &sc, &error)) << error;
    EXPECT_TRUE(sc.room.bMatch);
    EXPECT_EQ(sc.match.nMatchWord, 0x4D31);
    EXPECT_TRUE(sc.match.bWithdrawFails);
    EXPECT_FALSE(sc.match.bSignUpFails);
    // Must stop the test when it fails: the lines below index the timeline up to 8.
    ASSERT_EQ(sc.match.timeline.size(), 9u);
    // The kinds in file order. Two steps of one kind in a row stay two entries; they are not
    // merged.
    const std::vector<int> kinds = {SCN_EV_SIGNUPS, SCN_EV_SIGNUPS, SCN_EV_BEGIN,
                                    SCN_EV_TABLE,   SCN_EV_RANKING, SCN_EV_REST,
                                    SCN_EV_END,     SCN_EV_RESULT,  SCN_EV_RESULT};
    for (size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(sc.match.timeline[i].nKind, kinds[i]) << i;
    // A step's numbers land in a[] in the order they are written, and the words after them become
    // strText.
    const CTimelineEvent& rest = sc.match.timeline[5];
    EXPECT_EQ(rest.a[0], 2);
    EXPECT_EQ(rest.a[1], 8);
    EXPECT_EQ(rest.strText, "本轮还有两桌");
    const CTimelineEvent& win = sc.match.timeline[7];
    EXPECT_EQ(win.dwAtMs, 12500u);
    EXPECT_EQ(win.dwUser, 6101u);
    EXPECT_EQ(std::vector<int32_t>(win.a, win.a + 6), (std::vector<int32_t>{1, 2, 30, 5, 800, 11}));
    EXPECT_EQ(win.strText, "冠军奖杯");
    const CTimelineEvent& out = sc.match.timeline[8];
    // All six numbers are compared, the zeros too, and a first number of -1 has to come through
    // with its sign.
    EXPECT_EQ(std::vector<int32_t>(out.a, out.a + 6), (std::vector<int32_t>{-1, 4, 0, 0, 0, 0}));
    EXPECT_FALSE(sc.FindUser(6105)->bSignedUp);
}

// The ini layer: names without case, blanks trimmed, a '=' inside a value,
// a byte order mark, sections a reader adds (the hall's) kept for it.
TEST(RoomScenario, IniNamesIgnoreCaseAndValuesKeepTheirEquals) {
    // One text with several traps: a byte order mark right before a comment, CRLF and LF line ends
    // mixed, blanks around a name and its value, an empty line, and section and key names in
    // differing case.
    const std::string text =
        "\xEF\xBB\xBF; comment\n[room]\r\n  ID = 12 \r\nname=a=b\n\n# another\n[Hall]\nStep1=7 code4 5001\n";
    CRoomScenario sc;
    std::string error;
    ASSERT_TRUE(Parse(text, &sc, &error)) << error;
    EXPECT_EQ(sc.room.nId, 12);
    // The line is split at its first '=' only: name=a=b gives the key name and the value a=b.
    EXPECT_EQ(sc.room.strName, "a=b");
    // The room reader accepts the [Hall] section without using it up; its lines stay readable
    // through sc.ini. Step1 is found as step1, and Keys gives the lower-case form.
    EXPECT_EQ(sc.ini.Get("HALL", "step1"), "7 code4 5001");
    EXPECT_EQ(sc.ini.Keys("hall"), std::vector<std::string>{"step1"});
}

// Each case pairs a text that must be refused with a piece of the expected reason. The NUL case
// gives its length (13) because a plain literal would end at the NUL. Lengths count in GBK: 12
// letters and 10 Chinese characters of 2 bytes make 32, one over the 31 allowed. Hex counts two
// digits a byte: 258 digits are 129 bytes, one over 128.
TEST(RoomScenario, MistakesAreNamed) {
    const struct {
        const char* pszName;
        std::string text;
        const char* pszError;
    } kCases[] = {
        {"a line that is nothing", "[ROOM]\nId\n", "line 2: neither a section"},
        {"a key before any section", "Id=3\n", "line 1: a key before the first section"},
        {"a key twice", "[ROOM]\nId=3\nid=4\n", "line 3: the key id is given twice"},
        {"a NUL byte", std::string("[ROOM]\nId=3\0\n", 13), "line 2: a NUL byte"},
        {"a misspelt key", "[SEAT0]\nId=1\nSilvre=5\n", "[SEAT0] has no key silvre"},
        {"a user without an id", "[USER1]\nName=x\n", "[USER1] needs an Id"},
        {"an id twice", "[SEAT0]\nId=1\n[USER3]\nId=1\n", "user 1 is named twice"},
        {"a seat section with a seat", "[SEAT1]\nId=1\nSeat=2\n", "[SEAT1] is seated by its section"},
        {"a looker-on without a seat", "[LOOKON1]\nId=1\n", "[LOOKON1] needs the Seat"},
        {"a short password", "[SEAT0]\nId=1\nPassword=1234567\n", "Password must be 8 to 16 digits"},
        {"a password with a letter", "[SEAT0]\nId=1\nPassword=1234567a\n", "Password must be 8 to 16 digits"},
        {"a long password", "[SEAT0]\nId=1\nPassword=12345678901234567\n", "Password is longer than 16"},
        {"a name too long for its field",
         "[SEAT0]\nId=1\nName=" + std::string(12, 'x') + mjtest::U8(u8"一二三四五六七八九十") + "\n",
         "[SEAT0] Name is longer than 31 bytes"},
        {"a character GBK lacks", "[SEAT0]\nId=1\nName=\xF0\x9F\x98\x80\n",
         "holds a character GBK cannot hold"},
        {"a number out of range", "[SEAT0]\nId=1\nSeat=4\n",
         "[SEAT0] Seat must be a whole number from -1 to 3"},
        {"a number that is not one", "[ROOM]\nOptions=0x4g\n", "[ROOM] Options must be a whole number"},
        {"seats not four", "[TABLE]\nSeats=player,bot\n", "[TABLE] Seats must name four seats"},
        {"a seat kind unknown", "[TABLE]\nSeats=player,bot,robot,player\n", "player or bot, not robot"},
        {"a timeline going back", "[TIMELINE]\n1=500 begin\n2=400 end\n", "[TIMELINE] 2 comes earlier"},
        {"a timeline step unknown", "[TIMELINE]\n1=5 start\n", "[TIMELINE] 1: no step start"},
        {"a result for nobody", "[TIMELINE]\n1=5 result 77 1 2 3 4 5\n", "[TIMELINE] 1: no user 77"},
        {"a rest without places", "[TIMELINE]\n1=5 rest 2\n", "rest takes other values"},
        {"a match answer unknown", "[MATCH]\nReply=210541\n", "[MATCH] Reply must be a match entry answer"},
        {"a sign-up answer unknown", "[MATCH]\nSignUp=maybe\n", "[MATCH] SignUp: accept or fail"},
        {"a text with a bar", "[TEXTS]\n0=a|b\n", "[TEXTS] 0 must be a text without '|'"},
        {"texts past the block",
         "[TEXTS]\n0=" + std::string(200, 'a') + "\n1=" + std::string(200, 'b') + "\n",
         "do not fit the hall's 360-byte text block"},
        {"a level line short", "[LEVELS]\n1=1 2 3 4\n", "[LEVELS] 1 must read"},
        {"a welfare time that is none", "[WELFARE]\nActivity=3\nBegin=+soon\n",
         "[WELFARE] Begin is not a time"},
        {"a window without an activity", "[WELFARE]\nEnd=+60\n", "a window without an Activity"},
        {"a share text over its field", "[SHARE]\nLink=" + std::string(129, 'a') + "\n",
         "[SHARE] Link is longer than 128 bytes in GBK"},
        {"share bytes not hex", "[SHARE]\nPictureHex=4g\n", "[SHARE] PictureHex is not whole bytes of hex"},
        {"share bytes over the field", "[SHARE]\nLinkHex=" + std::string(258, '4') + "\n",
         "[SHARE] LinkHex is longer than 128 bytes"},
    };
    for (const auto& c : kCases) {
        // Adds the case's name to a failure, since the checks in this loop share the same lines.
        SCOPED_TRACE(c.pszName);
        CRoomScenario sc;
        // A mark that no case's text contains. A reader that fills its output before it has found
        // the mistake would overwrite it.
        sc.room.nId = 4242;
        std::string error;
        EXPECT_FALSE(Parse(c.text, &sc, &error));
        // Looks for a piece of the message, so the reader may say more around it; the section, key
        // or line number in the piece still has to be right.
        EXPECT_NE(error.find(c.pszError), std::string::npos) << error;
        EXPECT_EQ(sc.room.nId, 4242) << "a failed read changed the scenario";
    }
}

}  // namespace

namespace {

// A table script is a file beside the scenario: a name, never a path.
// Times with a sign count from the server's start; share texts take any bytes
// by hex and fill their field whole.
TEST(RoomScenario, TheWelfareActivityAndTheShareTexts) {
    // Two reads into one object: the first fills the welfare and share fields, the second shows
    // what a later read leaves of them.
    CRoomScenario sc;
    std::string error;
    ASSERT_TRUE(
        Parse("[WELFARE]\nActivity=7\nBegin=-3600\nEnd=1800000000\nDailyNum=2\nWelfareLine=200\n"
              "SendLine=1000\nQueryFail=60031\nQueryFailText=" +
                  mjtest::U8(u8"忙") + "\n[SHARE]\nLinkHex=" + std::string(256, '7') +
                  "\nPicture=" + mjtest::U8(u8"图 片&#%") + "\n",
              &sc, &error))
        << error;
    EXPECT_EQ(sc.welfare.nActivity, 7);
    // The sign makes a time relative, so -3600 is kept as an offset with its flag set, while End
    // has no sign and is kept as an absolute time.
    EXPECT_EQ(sc.welfare.nBegin, -3600);
    EXPECT_TRUE(sc.welfare.bBeginRelative);
    EXPECT_EQ(sc.welfare.nEnd, 1800000000);
    EXPECT_FALSE(sc.welfare.bEndRelative);
    // The text gives no status, so this is the value an activity gets when none is written.
    EXPECT_EQ(sc.welfare.nStatus, 1);
    EXPECT_EQ(sc.welfare.dwQueryFail, 60031u);
    EXPECT_EQ(sc.welfare.strQueryFailText, "忙");
    EXPECT_TRUE(sc.share.bSet);
    // 256 digits of '7' are 128 bytes of 0x77, the letter w: exactly the longest link allowed,
    // where the 129 bytes among the mistakes are refused.
    EXPECT_EQ(sc.share.strLink, std::string(128, 'w'));
    // The blank inside the value stays, and the '#' starts no comment because it does not begin
    // the line.
    EXPECT_EQ(sc.share.strPicture, "图 片&#%");
    // The sign decides and not the number: +0 is relative although its value is 0.
    ASSERT_TRUE(Parse("[WELFARE]\nActivity=7\nBegin=+0\n", &sc, &error)) << error;
    EXPECT_TRUE(sc.welfare.bBeginRelative);
    // The share texts of the first read are gone: a read that succeeds replaces the whole scenario
    // instead of adding to it.
    EXPECT_FALSE(sc.share.bSet);
}

TEST(RoomScenario, ATableScriptIsNamedBesideTheScenario) {
    CRoomScenario sc;
    std::string error;
    ASSERT_TRUE(Parse("[TABLE]\nScript=kind4_gang.table\n", &sc, &error)) << error;
    EXPECT_EQ(sc.room.strScript, "kind4_gang.table");
    // A step to the parent folder, an absolute path, a backslash path and a name starting with a
    // dot. The backslash is refused on platforms where it separates nothing, too.
    for (const char* pszBad : {"../secret.table", "/etc/passwd", "sub\\x.table", ".hidden"}) {
        SCOPED_TRACE(pszBad);
        EXPECT_FALSE(Parse(std::string("[TABLE]\nScript=") + pszBad + "\n", &sc, &error));
        EXPECT_NE(error.find("Script"), std::string::npos) << error;
    }
}

}  // namespace
