/*
 * Checks the small helpers for text, paths, numbers, identifiers, time and the module folder,
 * mostly with tables of inputs and expected results. Output buffers are often filled with a
 * recognisable value first, so that a missing write or one past the end shows up. Null pointers
 * and counts of zero or less are tried as ordinary input with defined results. The clock and the
 * module folder are process-wide settings that the tests replace, and the folder override is
 * cleared after each folder test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/Paths.h"
#include "testsupport/TempFolder.h"
#include "util/YskUtil.h"

namespace fs = std::filesystem;

namespace {

TEST(SplitFieldsTest, SplitsAtBarsUpToTheMaximum) {
    struct Case {
        const char* text;
        int max;
        std::vector<std::string> fields;
        const char* rest;  // nullptr: no rest
    };
    // N bars make N + 1 fields, so empty text is one empty field. The rest tells how the split
    // ended: null means no bar was left over, while "a|" with a maximum of 1 gives an empty,
    // non-null rest because a bar followed the last allowed field.
    const Case cases[] = {
        {"a|b|c", 2, {"a", "b"}, "c"},
        {"a|b|c", 5, {"a", "b", "c"}, nullptr},
        {"a|b|c", 3, {"a", "b", "c"}, nullptr},
        {"", 4, {""}, nullptr},
        {"|", 4, {"", ""}, nullptr},
        {"a||b|", 9, {"a", "", "b", ""}, nullptr},
        {"a|", 1, {"a"}, ""},
        {"x|y|z|w", 1, {"x"}, "y|z|w"},
        {"only", 1, {"only"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " max " + std::to_string(c.max));
        // The splitter needs writable text, so every case works on its own copy.
        std::string buf = c.text;
        // The extra slot stays null unless the function stores more than max pointers.
        std::vector<char*> fields(c.max + 1, nullptr);
        // A bogus non-null start value, so the null check below passes only if the function really
        // writes null.
        char* rest = reinterpret_cast<char*>(1);
        int n = SplitFields(buf.data(), fields.data(), c.max, &rest);
        ASSERT_EQ(n, static_cast<int>(c.fields.size()));
        for (int i = 0; i < n; ++i) EXPECT_STREQ(fields[i], c.fields[i].c_str());
        EXPECT_EQ(fields[c.max], nullptr) << "wrote past the maximum";
        if (c.rest == nullptr) {
            EXPECT_EQ(rest, nullptr);
        } else {
            ASSERT_NE(rest, nullptr);
            EXPECT_STREQ(rest, c.rest);
        }
    }
}

TEST(SplitFieldsTest, DegenerateArguments) {
    char* fields[2] = {nullptr, nullptr};
    char* rest = reinterpret_cast<char*>(1);
    EXPECT_EQ(SplitFields(nullptr, fields, 2, &rest), 0);
    EXPECT_EQ(rest, nullptr);

    // No field allowed: nothing stored, the text is untouched and all of it remains.
    char text[] = "a|b";
    EXPECT_EQ(SplitFields(text, fields, 0, &rest), 0);
    EXPECT_EQ(fields[0], nullptr);
    EXPECT_EQ(rest, text);
    EXPECT_STREQ(text, "a|b");

    char text2[] = "a|b";
    // The caller may pass null when the rest is of no interest.
    EXPECT_EQ(SplitFields(text2, fields, 2, nullptr), 2);
    EXPECT_STREQ(fields[1], "b");
}

TEST(SplitPathTest, PartsChosenByMask) {
    struct Case {
        const char* path;
        int mask;
        const char* expected;
    };
    const char* full = "C:\\Games\\Mj\\client.exe";
    // The mask adds up parts: 1 drive, 2 folder with its closing separator, 4 name, 8 extension
    // with its dot. So 12 is 4 + 8, "client.exe". Only the last dot starts the extension, which
    // makes "archive.tar" the name of archive.tar.gz.
    const Case cases[] = {
        {full, 1, "C:"},
        {full, 2, "\\Games\\Mj\\"},
        {full, 3, "C:\\Games\\Mj\\"},
        {full, 4, "client"},
        {full, 8, ".exe"},
        {full, 12, "client.exe"},
        {full, 15, full},
        {full, 0, ""},
        {"C:\\Games\\archive.tar.gz", 8, ".gz"},
        {"C:\\Games\\archive.tar.gz", 4, "archive.tar"},
        {"\\usr\\games\\mj\\client", 3, "\\usr\\games\\mj\\"},
        {"\\usr\\games\\mj\\client", 12, "client"},
        {"/usr/games/mj/client", 2, "/usr/games/mj/"},
        {"dir.d\\name", 8, ""},  // a dot in the folder is no extension
        {"dir.d\\name", 4, "name"},
        {"name.ext", 2, ""},
        {"D:", 3, "D:"},
        {"", 15, ""},
        // The trail byte 0x5C of a GBK character is no separator.
        {"C:\\\x95\x5c\\a.txt", 2, "\\\x95\x5c\\"},
        {"C:\\\xd6\x5cname.txt", 4, "\xd6\x5cname"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " mask " + std::to_string(c.mask));
        // The old text must be replaced even when the chosen part is empty.
        CString out = "stale";
        SplitPath(c.path, c.mask, out);
        EXPECT_STREQ(out, c.expected);
    }
    CString out = "stale";
    SplitPath(nullptr, 15, out);
    EXPECT_TRUE(out.IsEmpty());
}

TEST(YskUtilTest, FloorLog2AndPowerOfTwo) {
    struct Case {
        int n;
        DWORD log2;
        // Two to the power n, not the power of two nearest to n.
        DWORD pow2;
    };
    // FloorLog2 rounds down: 1000 lies between 512 and 1024, giving 9; values below 1 give 0.
    // PowerOfTwo treats a negative n as 0, and from 32 on, where the result no longer fits a
    // DWORD, it gives 0.
    const Case cases[] = {
        {-5, 0, 1},           {0, 0, 1},  {1, 0, 2},    {2, 1, 4},           {3, 1, 8}, {4, 2, 16},
        {31, 4, 0x80000000u}, {32, 5, 0}, {1000, 9, 0}, {0x7fffffff, 30, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(FloorLog2(c.n), c.log2);
        EXPECT_EQ(PowerOfTwo(c.n), c.pow2);
    }
}

TEST(YskUtilTest, CopyTextCounts) {
    struct Case {
        int count;
        const char expected[8];  // 8 bytes of the destination afterwards
    };
    // A count of -1 copies the whole string with its NUL, a positive count behaves like strncpy,
    // and 0 or anything below -1 leaves the destination alone.
    const Case cases[] = {
        {-1, {'a', 'b', 'c', 0, '#', '#', '#', '#'}},
        {2, {'a', 'b', '#', '#', '#', '#', '#', '#'}},  // strncpy: no NUL added
        {5, {'a', 'b', 'c', 0, 0, '#', '#', '#'}},      // strncpy: padded with NULs
        {0, {'#', '#', '#', '#', '#', '#', '#', '#'}},
        {-2, {'#', '#', '#', '#', '#', '#', '#', '#'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        char dst[8];
        memset(dst, '#', sizeof(dst));
        CopyText(dst, "abc", c.count);
        // Compares raw bytes because a count of 2 leaves no terminator, and a string comparison
        // would run on past the buffer.
        EXPECT_EQ(memcmp(dst, c.expected, sizeof(dst)), 0);
    }
    char dst[4] = "xy";
    CopyText(dst, nullptr, -1);
    CopyText(nullptr, "abc", -1);
    EXPECT_STREQ(dst, "xy");
}

TEST(YskUtilTest, BytesToHexAppendsLowerCase) {
    const BYTE bytes[] = {0x00, 0x0f, 0xa5, 0xff};
    CString text = "id:";
    // Each byte becomes two digits, so 0x0f keeps its leading zero. The text already in the string
    // stays in front.
    BytesToHex(bytes, 4, text);
    EXPECT_STREQ(text, "id:000fa5ff");
    // A zero or negative count and a null source append nothing.
    BytesToHex(bytes, 0, text);
    BytesToHex(bytes, -3, text);
    BytesToHex(nullptr, 4, text);
    EXPECT_STREQ(text, "id:000fa5ff");
}

TEST(YskUtilTest, FillRandomIdIfEmpty) {
    char filled[32] = "keep me";
    EXPECT_EQ(FillRandomIdIfEmpty(filled), 0);
    EXPECT_STREQ(filled, "keep me");

    std::set<std::string> seen;
    for (int i = 0; i < 3; ++i) {
        char id[32];
        // With the buffer full of 'X', strlen can find 30 only if the function writes the
        // terminator itself at index 30.
        memset(id, 'X', sizeof(id));
        id[0] = '\0';
        ASSERT_EQ(FillRandomIdIfEmpty(id), 1);
        ASSERT_EQ(strlen(id), 30u);
        EXPECT_EQ(id[31], 'X') << "wrote past the 31 bytes";
        // strchr would also match a NUL, but the length check above rules that out.
        for (int k = 0; k < 30; ++k) EXPECT_TRUE(strchr("0123456789abcdef", id[k])) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 3u);
}

TEST(YskUtilTest, FillUuidBytesFillsExactlyTheCount) {
    BYTE buf[40];
    memset(buf, 0xEE, sizeof(buf));
    EXPECT_EQ(FillUuidBytes(buf, 0), 1);
    EXPECT_EQ(buf[0], 0xEE);
    // 37 is no multiple of the 16 bytes in a UUID: two whole ones cover 32 bytes and the last 5
    // need a partial copy.
    ASSERT_EQ(FillUuidBytes(buf, 37), 1);
    EXPECT_EQ(buf[37], 0xEE);
    EXPECT_EQ(buf[39], 0xEE);
    BYTE again[37];
    ASSERT_EQ(FillUuidBytes(again, 37), 1);
    // A second fill must bring new bytes, not repeat the first.
    EXPECT_NE(memcmp(buf, again, 37), 0);
}

TEST(YskUtilTest, CurrentSecondsFollowThePlatformClock) {
    CScopedFakeClock clock;
    clock->SetUnixSeconds(1706659200);
    EXPECT_EQ(GetCurrentSeconds(), 1706659200);
    clock->AdvanceSeconds(61);
    EXPECT_EQ(GetCurrentSeconds(), 1706659261);
}

TEST(YskUtilTest, OsVersionIsAnNtWorkstation) {
    DWORD first = 0;
    DWORD second = 0;
    DWORD r1 = GetOsVersionFlags(&first);
    DWORD r2 = GetOsVersionFlags(&second);
    EXPECT_EQ(first, 0x230000u);
    EXPECT_EQ(second, 0x230000u);
    // The connection code takes its NT path for any word of 16 or more.
    EXPECT_GE(first, 16u);
    // The return value depends on whether this process has asked before: the first call may give
    // 1, later ones give the flags word itself. The output parameter is the same in both cases, so
    // callers should take the flags from there.
    EXPECT_TRUE(r1 == 1 || r1 == 0x230000u);  // another test may have called it first
    EXPECT_EQ(r2, 0x230000u);
    EXPECT_EQ(GetOsVersionFlags(nullptr), 0u);
}

class FolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(m_dir.Disk("Sub"));
        m_dir.Write("file.txt", "x");
    }
    // Clears the override even after a failed check, so a later test does not see a folder that
    // belongs to this one.
    void TearDown() override { SetModuleFolderForTests(nullptr); }
    std::string Win(const std::string& rel) { return m_dir.Win(rel); }

    mjtest::CTempFolder m_dir;
};

TEST_F(FolderTest, PathExistsTellsFoldersFromFiles) {
    struct Case {
        std::string path;
        BOOL wantDir;
        BOOL expected;
    };
    // The flag selects the kind of entry, and the other kind counts as absent: "Sub" exists as a
    // folder but not as a file.
    const Case cases[] = {
        {Win("Sub"), TRUE, TRUE},
        {Win("Sub"), FALSE, FALSE},
        {Win("file.txt"), FALSE, TRUE},
        {Win("file.txt"), TRUE, FALSE},
        {Win("missing"), FALSE, FALSE},
        {Win("missing"), TRUE, FALSE},
        {Win("FILE.TXT"), FALSE, TRUE},  // names resolve without regard to case
        {"", FALSE, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + (c.wantDir ? " dir" : " file"));
        EXPECT_EQ(PathExists(c.path.c_str(), c.wantDir), c.expected);
    }
    EXPECT_EQ(PathExists(nullptr, TRUE), FALSE);
}

TEST_F(FolderTest, ModuleFolderEndsWithBackslash) {
    // The folder is set without a closing backslash, and the getter has to add it so that callers
    // can append a file name directly.
    SetModuleFolderForTests(Win("Sub").c_str());
    CString folder;
    EXPECT_EQ(GetModuleFolder(folder), 1);
    EXPECT_EQ(std::string(folder.GetString()), Win("Sub") + "\\");
    EXPECT_TRUE(PathExists(folder, TRUE));
}

}  // namespace
