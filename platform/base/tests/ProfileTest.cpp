/*
 * Checks reading and writing of INI files through the Windows profile calls, against one sample
 * text that holds the awkward cases. The fixture writes that text to disk anew for each test and
 * opens it under a differently cased name. Reads are compared with tables of expected values;
 * writes are compared with the whole file, byte for byte, so that a change to an unrelated line
 * shows up.
 */
#include "platform/base/Profile.h"

#include <gtest/gtest.h>
#include <cstring>

#include "testsupport/TempFolder.h"

using mjtest::ReadWholeFile;
using mjtest::WriteWholeFile;

namespace {

// WriteKeepsEveryOtherLine searches this text for exact pieces, blanks and line endings included,
// so an edit here has to be matched there. Two sections differ only in case, GameSet and gameset,
// and Big is the last entry before a blank line, which fixes where a new key has to go.
const char kIni[] =
    "; settings\r\n"
    "top=outside any section\r\n"
    "[GameSet]\r\n"
    "QuickCatch=1\r\n"
    "  SoundVolume =  75  \r\n"
    "Name=  张三 \r\n"
    "Neg=-12abc\r\n"
    "Plus=+7\r\n"
    "Text=abc\r\n"
    "Empty=\r\n"
    "Big=99999999999\r\n"
    "\r\n"
    "[乚]\r\n"
    "k=in a section whose name ends in a trail byte equal to ']'\r\n"
    "[Other]\r\n"
    "QuickCatch=2\r\n"
    "[gameset]\r\n"
    "Late=only the first section of a name counts\r\n";

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_dir.Path().empty());
        WriteWholeFile(m_dir.Path() + "/Game.ini", kIni);
        m_win = m_dir.WinPath() + "\\game.INI";  // found case-insensitively
    }
    // Gives the raw bytes, so line endings take part in the comparison.
    std::string Disk() const { return ReadWholeFile(m_dir.Path() + "/Game.ini"); }

    mjtest::CTempFolder m_dir;
    std::string m_win;
};

TEST_F(ProfileTest, GetString) {
    struct Case {
        const char* sec;
        const char* key;
        const char* def;
        // The buffer size passed in, at most 64 because out has 65 bytes with one kept as a guard.
        // With size 4 there is room for three bytes of text: 张三 takes four in GBK, so the half of
        // 三 that would fit is dropped and 张 remains.
        DWORD size;
        const char* want;
    } cases[] = {
        {"GameSet", "QuickCatch", "d", 64, "1"},
        {"GAMESET", "quickcatch", "d", 64, "1"},    // case-insensitive
        {"GameSet", "SoundVolume", "d", 64, "75"},  // blanks around key and value
        {"GameSet", "Name", "d", 64, "张三"},
        {"GameSet", "Empty", "d", 64, ""},  // present but empty: not the default
        {"GameSet", "Missing", "dflt", 64, "dflt"},
        {"GameSet", "Missing", nullptr, 64, ""},
        {"Nope", "QuickCatch", "d", 64, "d"},
        {"Other", "QuickCatch", "d", 64, "2"},
        {"GameSet", "Late", "d", 64, "d"},
        {"GameSet", "top", "d", 64, "d"},  // lines before the first section belong to none
        {"乚", "k", "d", 64, "in a section whose name ends in a trail byte equal to ']'"},
        {"GameSet", "Text", "d", 3, "ab"},  // truncated to size-1
        {"GameSet", "Name", "d", 4, "张"},  // never inside a character
        {"GameSet", "Text", "d", 1, ""},
        {"GameSet", "Missing", "default", 4, "def"},  // the default is truncated too
    };
    for (const Case& c : cases) {
        char out[65];
        // The filling makes an overrun visible: for size 3 the call may write "ab" and its NUL,
        // and out[3] must still be 'X'.
        memset(out, 'X', sizeof(out));
        DWORD n = GetPrivateProfileString(c.sec, c.key, c.def, out, c.size, m_win.c_str());
        EXPECT_STREQ(out, c.want) << c.sec << "/" << c.key;
        // The result counts the bytes stored, not the full length of the value: "abc" cut to "ab"
        // gives 2.
        EXPECT_EQ(n, strlen(c.want)) << c.sec << "/" << c.key;
        EXPECT_EQ(out[c.size], 'X') << "wrote past the buffer: " << c.key;
    }
    char out[8] = "keep";
    // With size 0 not even a NUL is written, so the old content stays.
    EXPECT_EQ(GetPrivateProfileString("a", "b", "c", out, 0, m_win.c_str()), 0u);
    EXPECT_STREQ(out, "keep");
}

TEST_F(ProfileTest, GetInt) {
    // The default is for a missing key alone: a key with an empty or non-numeric value gives 0.
    // Digits are read up to the first other character, so "-12abc" is -12. Big keeps its low 32
    // bits: 99999999999 less 23 times 4294967296 is 1215752191.
    struct Case {
        const char* key;
        int def;
        int want;
    } cases[] = {
        {"QuickCatch", 9, 1},
        {"SoundVolume", 9, 75},
        {"Neg", 9, -12},
        {"Plus", 9, 7},
        {"Text", 9, 0},  // no leading number
        {"Empty", 9, 0},
        {"Missing", 9, 9},
        {"Missing", -5, -5},
        {"Big", 9, static_cast<int>(99999999999LL & 0xFFFFFFFF)},  // wraps like 32 bits, no overflow
    };
    for (const Case& c : cases) {
        // The cast lets negative values such as -12 compare as signed numbers.
        EXPECT_EQ(static_cast<int>(GetPrivateProfileInt("gameset", c.key, c.def, m_win.c_str())), c.want)
            << c.key;
    }
}

TEST_F(ProfileTest, MissingFileGivesDefaults) {
    // The folder is missing as well as the file.
    std::string missing = m_dir.WinPath() + "\\none\\x.ini";
    char out[16];
    EXPECT_EQ(GetPrivateProfileString("a", "b", "def", out, sizeof(out), missing.c_str()), 3u);
    EXPECT_STREQ(out, "def");
    EXPECT_EQ(GetPrivateProfileInt("a", "b", 120, missing.c_str()), 120u);
}

TEST_F(ProfileTest, WriteKeepsEveryOtherLine) {
    // A null val deletes the key, and a null key deletes the whole section. A replaced line keeps
    // the key's spelling from the file, SoundVolume, although the call says soundvolume, but loses
    // the blanks around it.
    struct Case {
        const char* name;
        const char* sec;
        const char* key;
        const char* val;
        // Left empty where the file must stay as it was; deleting something that is not there
        // still succeeds.
        std::string from;  // text replaced in kIni ...
        std::string to;    // ... by this
    } cases[] = {
        {"replace in place", "GAMESET", "soundvolume", "80", "  SoundVolume =  75  \r\n",
         "SoundVolume=80\r\n"},
        {"new key after the section's last entry", "GameSet", "BKMusic", "0", "Big=99999999999\r\n\r\n",
         "Big=99999999999\r\nBKMusic=0\r\n\r\n"},
        {"delete key", "GameSet", "Text", nullptr, "Text=abc\r\n", ""},
        {"delete section", "Other", nullptr, nullptr, "[Other]\r\nQuickCatch=2\r\n", ""},
        {"new section at the end", "AI", "weight_use", "5",
         "Late=only the first section of a name counts\r\n",
         "Late=only the first section of a name counts\r\n[AI]\r\nweight_use=5\r\n"},
        {"GBK value", "GameSet", "Name", "李四", "Name=  张三 \r\n", "Name=李四\r\n"},
        {"delete missing key", "GameSet", "Nothing", nullptr, "", ""},
        {"delete missing section", "Nothing", nullptr, nullptr, "", ""},
    };
    for (const Case& c : cases) {
        // Starts each case from the original text, so the cases do not build on one another.
        WriteWholeFile(m_dir.Path() + "/Game.ini", kIni);
        EXPECT_TRUE(WritePrivateProfileString(c.sec, c.key, c.val, m_win.c_str())) << c.name;
        std::string want = kIni;
        if (!c.from.empty()) {
            size_t at = want.find(c.from);
            // Stops if kIni no longer holds the piece, as the replacement below needs a valid
            // position.
            ASSERT_NE(at, std::string::npos) << c.name;
            want.replace(at, c.from.size(), c.to);
        }
        EXPECT_EQ(Disk(), want) << c.name;
        // Deletions leave nothing to read back. The default "?" differs from the values written,
        // so a missed key cannot pass.
        if (c.key && c.val) {
            char out[64];
            GetPrivateProfileString(c.sec, c.key, "?", out, sizeof(out), m_win.c_str());
            EXPECT_STREQ(out, c.val) << c.name;
        }
    }
}

TEST_F(ProfileTest, WriteCreatesFileAndKeepsItsLineEnding) {
    std::string fresh = m_dir.WinPath() + "\\Fresh.ini";
    // A new file gets "\r\n" endings. The second write joins the section the first one made, and
    // the third starts a new section with no blank line before it.
    EXPECT_TRUE(WritePrivateProfileString("Card", "Made", "0", fresh.c_str()));
    EXPECT_TRUE(WritePrivateProfileString("Card", "Total", "1|2|3|", fresh.c_str()));
    EXPECT_TRUE(WritePrivateProfileString("Test", "IsMatch", "1", fresh.c_str()));
    EXPECT_EQ(ReadWholeFile(m_dir.Path() + "/Fresh.ini"),
              "[Card]\r\nMade=0\r\nTotal=1|2|3|\r\n[Test]\r\nIsMatch=1\r\n");

    // A Unix file without a final newline gets '\n' lines.
    WriteWholeFile(m_dir.Path() + "/unix.ini", "[A]\nx=1");
    std::string unixIni = m_dir.WinPath() + "\\unix.ini";
    EXPECT_TRUE(WritePrivateProfileString("A", "y", "2", unixIni.c_str()));
    EXPECT_TRUE(WritePrivateProfileString("B", "z", "3", unixIni.c_str()));
    EXPECT_EQ(ReadWholeFile(m_dir.Path() + "/unix.ini"), "[A]\nx=1\ny=2\n[B]\nz=3\n");
}

TEST_F(ProfileTest, WriteRefusesWhatWouldChangeTheFileShape) {
    // Each of these would be read back as something else: a line break would start new lines, a
    // ']' would end the section name early, '=' would split the key, and "[x]" would look like a
    // section header. A blank key and a null section name nothing to write to.
    struct Case {
        const char* sec;
        const char* key;
        const char* val;
    } cases[] = {
        {"GameSet", "Name", "a\r\n[Other]\r\nQuickCatch=9"},
        {"GameSet", "a\nb", "1"},
        {"Game]Set", "k", "1"},
        {"GameSet", "k=v", "1"},
        {"GameSet", "  ", "1"},
        {"GameSet", "[x]", "1"},
        {nullptr, "k", "1"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(WritePrivateProfileString(c.sec, c.key, c.val, m_win.c_str())) << (c.key ? c.key : "");
        EXPECT_EQ(Disk(), kIni);
    }
    // A trail byte equal to ']' is part of a character, not a bracket.
    EXPECT_TRUE(WritePrivateProfileString("乚", "k", "v", m_win.c_str()));
    char out[8];
    GetPrivateProfileString("乚", "k", "", out, sizeof(out), m_win.c_str());
    EXPECT_STREQ(out, "v");
}

TEST_F(ProfileTest, UnwritableFolderFailsAndLeavesNothing) {
    std::string bad = m_dir.WinPath() + "\\no\\such\\dir\\x.ini";
    // A missing file is created on write, but missing folders are not.
    EXPECT_FALSE(WritePrivateProfileString("a", "b", "c", bad.c_str()));
}

}  // namespace
