/*
 * Checks how server settings are read from an ini: each test writes a small ini to a temporary
 * folder, loads it into a fresh CServerSettings, and looks either at the resulting fields or at
 * the error text. A load that should succeed is asserted first, so the error is printed and no
 * field of a failed load is examined. A load that should fail must also name the offending key,
 * section or scenario problem. The wall parser is additionally called directly, without an ini.
 */
#include "tools/server/ServerSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "testsupport/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// An ini in a temporary folder.
class CIniFile {
public:
    // The scenario goes into the same folder as the ini, so a test can name it as plain room.ini.
    // With an empty scenario no room.ini is written.
    explicit CIniFile(const std::string& text, const std::string& scenario = "") {
        m_folder.Write("server.ini", text);
        if (!scenario.empty()) m_folder.Write("room.ini", scenario);
    }
    std::string Path() const { return m_folder.Disk("server.ini"); }

private:
    mjtest::CTempFolder m_folder;
};

// Put in front of a test's own sections so that the link part is valid and a failure comes from
// the line under test. It ends in a newline because a section header follows it directly.
const char kLink[] = "[LINK]\nGreeting=TEST-GREETING-SRV-01\nKey2=00112233445566778899aabbccddeeff\n";

// A full wall of 136 distinct tiles in descending order. Odd numbers are followed by a comma and
// even ones by a space, giving "135,134 133,132 ... 1,0 ", so the parser has to take both
// separators and a trailing space.
std::string WallText() {
    std::string s;
    for (int i = 135; i >= 0; --i) s += std::to_string(i) + (i % 2 ? "," : " ");
    return s;
}

TEST(ServerSettings, LoadsEveryKey) {
    CIniFile ini(
        std::string(kLink) +
        "[SERVER]\nPort=0\nTables=3\nRoomId=9\nBots=2\nBotDelayMs=50\nTurnSeconds=20\nClaimSeconds=5\n"
        "Seed=42\nDice=3,6\nBanker=1\nVersionMajor=3\nVersionMinor=7\nGreetingWaitMs=500\n"
        "GreetingWaiters=40\nEntryWaiters=12\nWall=" +
        WallText() + "\n[FAULTS]\nFault1=201001 delay 20000\nFault2=222080 badcrc\n");
    CServerSettings s;
    std::string error;
    ASSERT_TRUE(s.Load(ini.Path().c_str(), &error)) << error;
    EXPECT_EQ(s.wPort, 0);
    EXPECT_EQ(s.nTables, 3);
    EXPECT_EQ(s.table.nRoomId, 9);
    EXPECT_EQ(s.table.nBots, 2);
    EXPECT_EQ(s.table.dwBotDelayMs, 50u);
    EXPECT_EQ(s.table.nTurnSeconds, 20);
    EXPECT_EQ(s.table.nClaimSeconds, 5);
    EXPECT_EQ(s.table.nSeed, 42u);
    EXPECT_EQ(s.table.nFixedDice[0], 3);
    EXPECT_EQ(s.table.nFixedDice[1], 6);
    EXPECT_EQ(s.table.nFixedBanker, 1);
    EXPECT_EQ(s.nVersionMajor, 3);
    EXPECT_EQ(s.nVersionMinor, 7);
    EXPECT_EQ(s.dwGreetingWaitMs, 500u);
    EXPECT_EQ(s.nGreetingWaiters, 40);
    EXPECT_EQ(s.nEntryWaiters, 12);
    // The size is asserted, not just expected, because front() on an empty vector is undefined;
    // the fault list below is guarded the same way before it is indexed.
    ASSERT_EQ(s.table.fixedWall.size(), 136u);
    EXPECT_EQ(s.table.fixedWall.front(), 135);
    ASSERT_EQ(s.faults.size(), 2u);
    EXPECT_EQ(s.faults[0].nKind, FAULT_DELAY);
    EXPECT_EQ(s.faults[0].dwArg, 20000u);
    EXPECT_EQ(s.faults[1].dwCode, 222080u);
    EXPECT_EQ(s.faults[1].nKind, FAULT_BAD_CRC);
    EXPECT_STREQ(s.link.GetGreeting(), "TEST-GREETING-SRV-01");
}

// A scenario beside the ini names the room; the push port is off unless named.
TEST(ServerSettings, ScenarioAndPushPort) {
    // The flag and the port are separate results: "any" switches the push port on with port 0,
    // while a missing key or a plain 0 leaves it off, also with port 0. The number alone cannot
    // tell these apart.
    const struct {
        const char* pszPush;
        BOOL bOn;
        WORD wPort;
    } kPorts[] = {{"", FALSE, 0},
                  {"PushPort=0\n", FALSE, 0},
                  {"PushPort=any\n", TRUE, 0},
                  {"PushPort=4567\n", TRUE, 4567}};
    for (const auto& p : kPorts) {
        SCOPED_TRACE(p.pszPush);
        CIniFile ini(std::string(kLink) + "[SERVER]\nRoomId=3\nScenario=room.ini\n" + p.pszPush,
                     "[ROOM]\nId=77\n[TABLE]\nNumber=1\n[SEAT1]\nId=5\n");
        CServerSettings s;
        std::string error;
        ASSERT_TRUE(s.Load(ini.Path().c_str(), &error)) << error;
        ASSERT_NE(s.pScenario, nullptr);
        // The scenario's Id=77 wins over RoomId=3 from the ini.
        EXPECT_EQ(s.table.nRoomId, 77);
        EXPECT_EQ(s.pScenario->SeatedUser(1)->dwId, 5u);
        EXPECT_EQ(s.bPushPort, p.bOn);
        EXPECT_EQ(s.wPushPort, p.wPort);
    }
    CIniFile plain(std::string(kLink) + "[SERVER]\nRoomId=3\n");
    CServerSettings s;
    std::string error;
    ASSERT_TRUE(s.Load(plain.Path().c_str(), &error)) << error;
    EXPECT_EQ(s.pScenario, nullptr);
    EXPECT_EQ(s.table.nRoomId, 3);
}

TEST(ServerSettings, BadValuesAreNamed) {
    // Several numbers sit just outside a limit, such as 0 and 10001 for GreetingWaiters. The last
    // case has Tables=2, hence tables 0 and 1, while its scenario asks for table 2.
    const struct {
        std::string text;
        const char* pszNamed;
    } kCases[] = {
        {"[LINK]\nGreeting=short\nKey2=00112233445566778899aabbccddeeff\n", "[LINK]"},
        {"[LINK]\nGreeting=TEST-GREETING-SRV-01\nKey0=00112233445566778899aabbccddeeff\n", "Key2"},
        {std::string(kLink) + "[SERVER]\nPort=70000\n", "Port"},
        {std::string(kLink) + "[SERVER]\nBots=5\n", "Bots"},
        {std::string(kLink) + "[SERVER]\nTables=2x\n", "Tables"},
        {std::string(kLink) + "[SERVER]\nClaimSeconds=1\n", "ClaimSeconds"},
        {std::string(kLink) + "[SERVER]\nGreetingWaiters=0\n", "GreetingWaiters"},
        {std::string(kLink) + "[SERVER]\nGreetingWaiters=10001\n", "GreetingWaiters"},
        {std::string(kLink) + "[SERVER]\nEntryWaiters=0\n", "EntryWaiters"},
        {std::string(kLink) + "[SERVER]\nEntryWaiters=1001\n", "EntryWaiters"},
        {std::string(kLink) + "[SERVER]\nWall=1,2,3\n", "Wall"},
        {std::string(kLink) + "[SERVER]\nDice=0,7\n", "Dice"},
        {std::string(kLink) + "[FAULTS]\nFault3=201001 explode\n", "Fault3"},
        {std::string(kLink) + "[FAULTS]\nFault1=201001 close 5\n", "Fault1"},
        {std::string(kLink) + "[SERVER]\nPushPort=anything\n", "PushPort"},
        {std::string(kLink) + "[SERVER]\nScenario=missing.ini\n", "[SERVER] Scenario"},
        {std::string(kLink) + "[SERVER]\nScenario=room.ini\n", "[SEAT0] has no key silvre"},
        {std::string(kLink) + "[SERVER]\nTables=2\nScenario=room.ini\n",
         "its table 2 is not one of the server's 2"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszNamed);
        // The case expecting "silvre" gets a scenario with that misspelt key, written Silvre but
        // reported in lower case. The others get a well-formed one, which matters only if their
        // ini names room.ini.
        const bool bBadKey = std::string(c.pszNamed).find("silvre") != std::string::npos;
        CIniFile ini(c.text, bBadKey ? "[SEAT0]\nId=1\nSilvre=2\n" : "[TABLE]\nNumber=2\n");
        CServerSettings s;
        std::string error;
        EXPECT_FALSE(s.Load(ini.Path().c_str(), &error));
        EXPECT_NE(error.find(c.pszNamed), std::string::npos) << error;
    }
    // A wall that names a tile twice is no wall.
    std::vector<int> wall;
    std::string twice = WallText();
    // Overwrites the leading "135", so 134 appears twice and 135 not at all. The count stays 136,
    // which means only the duplicate can cause the refusal.
    twice.replace(0, 3, "134");
    EXPECT_FALSE(SrvParseWall(twice.c_str(), &wall));
    EXPECT_TRUE(SrvParseWall(WallText().c_str(), &wall));
}

}  // namespace
