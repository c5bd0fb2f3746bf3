/*
 * Checks that CLinkSettings reads a greeting and rows of key bytes from an ini file, and that a
 * bad file leaves it empty with exactly one log line. The tests write a file into the folder owned
 * by the fixture's log capture, load it and read it back through the getters. The failure cases
 * reuse that single path, so the old file and the captured messages have to go before the next
 * case runs.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "net/LinkSettings.h"
#include "net/tests/NetTestSupport.h"
#include "testsupport/LogCapture.h"

using namespace nettest;

namespace {

// Test values only: the real ones are the server's and live in its settings.
const char kGreeting[] = "TEST-GREETING-000001";
// Sixteen bytes where byte i has the value i, so a loop can compare against its index. Its 32
// digits are also the shortest row that loads.
const char kRow0[] = "000102030405060708090a0b0c0d0e0f";
const char kRow2[] = "F0E1D2C3B4A5968778695A4B3C2D1E0F00112233445566778899AABBCCDDEEFF";

class LinkSettingsTest : public ::testing::Test {
protected:
    void Write(const std::string& body) {
        std::ofstream out(Path(), std::ios::binary);
        out << body;
    }
    // The first test writes here but loads from DefaultPath(), so it passes only while both lead
    // to the same file.
    std::string Path() const { return m_log.Folder().Disk("netlink.ini"); }

    mjtest::CSocketLogCapture m_log;
};

TEST_F(LinkSettingsTest, LoadsGreetingAndRows) {
    // Key2 has blanks around its equals sign and upper-case digits, while Key0 has neither. Key1
    // is left out to make a gap between loaded rows.
    Write(std::string("[LINK]\r\nGreeting=") + kGreeting + "\r\nKey0=" + kRow0 + "\r\nKey2 = " + kRow2 +
          "\r\n");
    CLinkSettings s;
    // The program folder's file is the default.
    ASSERT_TRUE(s.Load(CLinkSettings::DefaultPath()));
    EXPECT_TRUE(s.IsLoaded());
    EXPECT_STREQ(s.GetGreeting(), kGreeting);
    EXPECT_EQ(s.GetGreetingLength(), 20u);

    const BYTE* row0 = s.GetKeyRow(0);
    ASSERT_NE(row0, nullptr);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(row0[i], i);
    for (int i = 16; i < 128; ++i) EXPECT_EQ(row0[i], 0) << i;  // padded
    const BYTE* row2 = s.GetKeyRow(2);
    ASSERT_NE(row2, nullptr);
    EXPECT_EQ(row2[0], 0xF0);
    EXPECT_EQ(row2[31], 0xFF);
    // Rows lie 128 bytes apart whatever their own length, so row 2 starts at 2 * 128 = 256.
    EXPECT_EQ(row2, s.GetKeyTable() + 256);
    // A row without a key in the file gives null, not a pointer to zeros.
    EXPECT_EQ(s.GetKeyRow(1), nullptr);
    EXPECT_EQ(s.GetKeyRow(3), nullptr);
    EXPECT_EQ(s.GetKeyRow(4), nullptr);
    EXPECT_EQ(s.GetKeyRow(-1), nullptr);
    EXPECT_TRUE(m_log.Messages().empty());
}

TEST_F(LinkSettingsTest, BadSettingsLoadNothingAndNameTheKey) {
    const std::string g = std::string("Greeting=") + kGreeting + "\n";
    const std::string k0 = std::string("Key0=") + kRow0 + "\n";
    struct Case {
        const char* name;
        std::string body;
        // Start of the expected message, to which the path is added. An empty string selects
        // greetingLine instead.
        const char* line;
    };
    const std::string greetingLine =
        "link settings: [LINK] Greeting missing or not 20 printable characters in " + Path();
    // Most bodies break one rule only. The greetings have 19 and 21 characters, and the non-ASCII
    // one has the right 20 bytes, so only the character check can refuse it. The rows have 33, 30
    // and 258 digits, or 32 with a "g" among them.
    const Case cases[] = {
        {"no file", "", ""},
        {"no greeting", "[LINK]\n" + k0, ""},
        {"greeting too short", "[LINK]\nGreeting=TEST-GREETING-00001\n" + k0, ""},
        {"greeting too long", "[LINK]\nGreeting=TEST-GREETING-0000001\n" + k0, ""},
        {"greeting not ascii", "[LINK]\nGreeting=TEST-GREETING-0000\xC4\xE3\n" + k0, ""},
        {"no key row", "[LINK]\n" + g, "link settings: [LINK] no key row in "},
        {"odd digits", "[LINK]\n" + g + "Key1=000102030405060708090a0b0c0d0e0f0\n",
         "link settings: [LINK] Key1 is not 32 to 256 hex digits in "},
        {"not hex", "[LINK]\n" + g + "Key3=000102030405060708090a0b0c0d0e0g\n",
         "link settings: [LINK] Key3 is not 32 to 256 hex digits in "},
        {"too short", "[LINK]\n" + g + "Key0=000102030405060708090a0b0c0d0e\n",
         "link settings: [LINK] Key0 is not 32 to 256 hex digits in "},
        {"too long", "[LINK]\n" + g + "Key0=" + std::string(258, 'a') + "\n",
         "link settings: [LINK] Key0 is not 32 to 256 hex digits in "},
        {"other section", "[PROXY]\n" + g + k0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_log.Reset();
        std::remove(Path().c_str());
        // The "no file" case has an empty body, so nothing is written and the path stays absent.
        if (!c.body.empty()) Write(c.body);
        CLinkSettings s;
        EXPECT_FALSE(s.Load(Path().c_str()));
        EXPECT_FALSE(s.IsLoaded());
        EXPECT_STREQ(s.GetGreeting(), "");
        EXPECT_EQ(s.GetGreetingLength(), 0u);
        EXPECT_EQ(s.GetKeyRow(0), nullptr);
        std::string want = *c.line ? std::string(c.line) + Path() : greetingLine;
        EXPECT_EQ(m_log.Messages(), std::vector<std::string>{want});
        // Never a value in the log.
        std::string text = m_log.Text();
        EXPECT_EQ(text.find("TEST-GREETING"), std::string::npos);
        EXPECT_EQ(text.find("0a0b0c0d"), std::string::npos);
    }
}

TEST_F(LinkSettingsTest, LongestRowFillsItsPlace) {
    std::string hex;
    // 128 bytes make 256 digits, the longest row allowed. The factor 7 gives each byte its own
    // value, for example i = 37 gives 259 & 0xFF = 3, so a shifted row would show.
    for (int i = 0; i < 128; ++i) {
        char two[3];
        std::snprintf(two, sizeof(two), "%02x", (i * 7) & 0xFF);
        hex += two;
    }
    Write(std::string("[LINK]\nGreeting=") + kGreeting + "\nKey1=" + hex + "\n");
    CLinkSettings s;
    ASSERT_TRUE(s.Load(Path().c_str()));
    const BYTE* row = s.GetKeyRow(1);
    ASSERT_NE(row, nullptr);
    for (int i = 0; i < 128; ++i) EXPECT_EQ(row[i], (i * 7) & 0xFF) << i;
    s.Clear();
    EXPECT_EQ(s.GetKeyRow(1), nullptr);
    EXPECT_EQ(s.GetKeyTable()[1], 0);
}

}  // namespace
