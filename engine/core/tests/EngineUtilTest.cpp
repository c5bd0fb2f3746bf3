/*
 * Checks the engine's helpers for durations, shortened text, path names, logs, files, folders and
 * error boxes. Text is handled as GBK, so many rows use double-byte characters whose second byte
 * looks like a letter or a backslash. File tests write through the engine with backslash paths and
 * look at the result through the disk helpers of the test run's folder. The folder is shared by
 * the tests, so those that read a log delete it first and fix the clock that gives it its name.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/core/EngineUtil.h"
#include "engine/core/tests/EngineTestSupport.h"
#include "platform/base/Clock.h"

using namespace enginetest;

namespace {

TEST(FormatDurationTest, Table) {
    // Minutes run up to and including 60:00; one millisecond more switches to hours. Parts of a
    // second are cut off, so 999 gives 00:00. The largest value is 4294967 seconds: 1193 hours, 2
    // minutes and 47 seconds.
    struct Case {
        DWORD ms;
        const char* text;
    } cases[] = {
        {0, "00:00"},          {999, "00:00"},         {61000, "01:01"},
        {3599999, "59:59"},    {3600000, "60:00"},     {3600001, "01:00:00"},
        {3723000, "01:02:03"}, {36000000, "10:00:00"}, {4294967295u, "1193:02:47"},
    };
    for (const Case& c : cases) EXPECT_STREQ(FormatDuration(c.ms), c.text) << c.ms;
}

TEST(CopyTextEllipsisTest, Table) {
    struct Case {
        const char* text;
        // The size of the buffer including the terminator, so ten characters need 11.
        int n;
        const char* out;
    } cases[] = {
        {"0123456789", 11, "0123456789"},  // fits with its terminator
        {"0123456789", 10, "0123456.."},   // 9 bytes: 6 walked, the 7th copied, ".."
        {"abcdefgh", 8, "abcde.."},
        {"abcde", 4, "a.."},
        // A double-byte character that ends at n - 3 is kept, then "..".
        {"ab\xC8\xB7\xB6\xA8xyz", 7, "ab\xC8\xB7.."},
        {"abc\xC8\xB7\xB6\xA8xyz", 8, "abc\xC8\xB7.."},
        // A lead byte right at n - 4 is copied whole, then a single '.'.
        {"abc\xC8\xB7\xB6\xA8xy", 7, "abc\xC8\xB7."},
        {"abcd\xC8\xB7xyz", 8, "abcd\xC8\xB7."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char buf[64];
        // Filled with a visible character, so a missing terminator shows up in the comparison.
        std::memset(buf, '#', sizeof(buf));
        CopyTextEllipsis(c.text, buf, c.n);
        EXPECT_STREQ(buf, c.out);
        // Text that was cut uses the buffer in full: n - 1 bytes and the terminator, also when a
        // double-byte character leaves room for only one dot.
        if (std::strlen(c.text) >= static_cast<size_t>(c.n)) {
            EXPECT_EQ(std::strlen(buf), static_cast<size_t>(c.n - 1));
        }
    }
}

TEST(CopyTextEllipsisTest, ShortTextThatDoesNotFitLeavesBuffer) {
    char buf[8] = "keep";
    // Four characters do not fit in 4 bytes with their terminator, and unlike the five of "abcde"
    // above they are not cut either. The caller finds the old contents in the buffer.
    CopyTextEllipsis("abcd", buf, 4);
    EXPECT_STREQ(buf, "keep");
}

TEST(PathNameTest, Table) {
    // The last dot after the last separator starts the extension, so "Tiles.Pack.VTR" keeps
    // "Tiles.Pack" as its title and the dot in "dir.d" is ignored. nameLower lowers the extension
    // only: "Button.PNG" becomes "Button.png".
    struct Case {
        const char* path;
        const char* ext;
        const char* title;
        const char* nameLower;
    } cases[] = {
        {"C:\\Game\\Skin\\Button.PNG", ".png", "Button", "Button.png"},
        {"res/Tiles.Pack.VTR", ".vtr", "Tiles.Pack", "Tiles.Pack.vtr"},
        {"noext", "", "noext", "noext"},
        {"dir.d\\file", "", "file", "file"},
        {".hidden", ".hidden", "", ".hidden"},
        // 0x5C as a GBK trail byte is no separator.
        {"C:\\\x81\x5C\x41.TXT", ".txt", "\x81\x5C\x41", "\x81\x5C\x41.txt"},
        {"C:\\\xC2\xE9.\xBD\xAB", ".\xBD\xAB", "\xC2\xE9", "\xC2\xE9.\xBD\xAB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        char out[MAX_PATH];
        EXPECT_STREQ(GetFileExtLower(c.path, out), c.ext);
        EXPECT_TRUE(GetFileTitle(c.path, out));
        EXPECT_STREQ(out, c.title);
        // Success is 0 and failure is -1 here, the opposite sense of GetFileTitle, which returns
        // true or false.
        EXPECT_EQ(GetFileNameLower(c.path, out), 0);
        EXPECT_STREQ(out, c.nameLower);
    }
}

TEST(PathNameTest, OverLongNamesAreRefused) {
    std::string longName = "C:\\" + std::string(300, 'n') + ".Ext";
    char small[8];
    EXPECT_FALSE(GetFileTitle(longName.c_str(), small, sizeof(small)));
    EXPECT_STREQ(small, "");
    EXPECT_EQ(GetFileNameLower(longName.c_str(), small, sizeof(small)), -1);
    EXPECT_STREQ(small, "");
    // ".ext" needs 5 bytes with its terminator: a size of 4 gives an empty text instead of a cut
    // one, and 5 is just enough.
    EXPECT_STREQ(GetFileExtLower(longName.c_str(), small, 4), "");
    EXPECT_STREQ(GetFileExtLower(longName.c_str(), small, 5), ".ext");
}

TEST(ToLowerAsciiTest, SkipsDoubleByteCharacters) {
    // 0x80 counts as a lead byte too, which is why the Q behind it stays upper-case.
    char text[] = "AbC\xC8\x41Z\x80Q";  // the byte after a lead byte is never lowered
    ToLowerAscii(text);
    EXPECT_STREQ(text, "abc\xC8\x41z\x80Q");
}

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The date decides the name of the daily log, so it has to match the file removed next.
        clock->SetLocalTime(2024, 3, 5, 7, 8, 9);
        RemoveDiskFile("Game20240305.log");
        RemoveDiskFile("GameRun.log");
    }
    CScopedFakeClock clock;
};

TEST_F(LogTest, DailyAndRunLogLines) {
    WriteDailyLog("hello %d", 5);
    // 3661 seconds are 1 hour, 1 minute and 1 second, which turns 07:08:09 into 08:09:10.
    clock->AdvanceSeconds(3661);
    WriteDailyLog("%s", "确定");
    EXPECT_EQ(ReadDiskFile("Game20240305.log"),
              "2024/03/05     07:08:09      hello 5\r\n2024/03/05     08:09:10      \xC8\xB7\xB6\xA8\r\n");

    WriteRunLog("old");
    WriteRunLogStart();  // a new run replaces the old file
    WriteRunLog("n=%d", 2);
    EXPECT_EQ(ReadDiskFile("GameRun.log"),
              "2024/03/05     08:09:10     GameCore Start\r\n2024/03/05     08:09:10     n=2\r\n");
}

TEST_F(LogTest, NextDayGoesToANewFile) {
    WriteDailyLog("a");
    clock->AdvanceSeconds(24 * 3600);
    WriteDailyLog("b");
    EXPECT_EQ(SplitLines(ReadDiskFile("Game20240305.log")).size(), 1u);
    EXPECT_EQ(ReadDiskFile("Game20240306.log"), "2024/03/06     07:08:09      b\r\n");
    // SetUp removes only the log of 5 March, so this one would stay for later tests.
    RemoveDiskFile("Game20240306.log");
}

TEST_F(LogTest, LongTextIsCutAtACharacterBoundary) {
    std::string text;
    for (int i = 0; i < 700; ++i) text += "\xC8\xB7";  // 1400 bytes; 1023 would split a character
    WriteDailyLog("%s", text.c_str());
    std::string line = SplitLines(ReadDiskFile("Game20240305.log")).at(0);
    std::string body = line.substr(std::strlen("2024/03/05     07:08:09      "));
    // 511 whole characters of two bytes; a 1023rd byte would be a lead byte without its trail.
    EXPECT_EQ(body.size(), 1022u);
    EXPECT_EQ(body, text.substr(0, 1022));
}

TEST(ProgramFolderTest, ExePathSharesOneBufferAndRefusesLongPaths) {
    std::string folder = GetProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '\\');
    const char* a = GetExePath("one.ini");
    const char* b = GetExePath("two.ini");
    // The second call has overwritten the first result, so a caller that needs a path for longer
    // must copy it.
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::string(b), folder + "two.ini");
    EXPECT_STREQ(GetExePath(std::string(400, 'x').c_str()), "");
}

TEST(WholeFileTest, WriteReadAndFailures) {
    CScopedFakeClock clock;
    clock->SetLocalTime(2024, 3, 5, 7, 8, 9);
    // The failed read further down is looked up in this log, so lines from earlier tests must be
    // gone.
    RemoveDiskFile("Game20240305.log");

    std::string path = std::string(GetProgramFolder()) + "data.bin";
    for (char& c : path) c = c == '\\' ? '/' : c;  // forward slashes are accepted
    // The zero in second place would end a C string, so this shows that the size given is what
    // counts.
    const char bytes[] = {1, 0, 2, 3};
    EXPECT_TRUE(WriteWholeFile(path.c_str(), bytes, sizeof(bytes)));
    DWORD size = 99;
    BYTE* data = ReadWholeFile(path.c_str(), &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(std::memcmp(data, bytes, 4), 0);
    // The buffer is one byte longer than the reported size, so the contents can be used as text.
    EXPECT_EQ(data[4], 0);  // terminated
    delete[] data;

    EXPECT_EQ(ReadWholeFile("", &size), nullptr);
    std::string missing = std::string(GetProgramFolder()) + "missing.bin";
    EXPECT_EQ(ReadWholeFile(missing.c_str(), &size), nullptr);
    EXPECT_NE(ReadDiskFile("Game20240305.log").find("文件" + missing + " 打开失败!"), std::string::npos);
    // Writing does not create a missing folder; the call fails instead.
    EXPECT_FALSE(WriteWholeFile((std::string(GetProgramFolder()) + "nodir\\x.bin").c_str(), bytes, 4));
}

TEST(FileExistsTest, FilesFoldersAndWildcards) {
    std::filesystem::create_directories(DiskFolder() + "Skins");
    WriteWholeFile(GetExePath("Skins\\Table.PPS"), "x", 1);
    // Lookups ignore case, although the file was written as "Table.PPS", and accept folders as
    // well as files. A pattern counts as existing only if something matches it.
    struct Case {
        const char* rel;
        BOOL exists;
    } cases[] = {
        {"Skins", TRUE},      {"skins\\table.pps", TRUE}, {"Skins\\*.pps", TRUE},
        {"Skins\\*.*", TRUE}, {"Skins\\T?ble.*", TRUE},   {"Skins\\*.gif", FALSE},
        {"Nothing", FALSE},   {"Nothing\\*.pps", FALSE},
    };
    for (const Case& c : cases) EXPECT_EQ(ExeFileExists(c.rel), c.exists) << c.rel;
    EXPECT_FALSE(FileExists(""));
}

TEST(MakeDirectoryTreeTest, CreatesEachFolderOfThePath) {
    BoxCapture boxes;
    struct Case {
        const char* name;
        const char* rel;      // under the program folder
        const char8_t* disk;  // the deepest folder made, as it lies on disk
        const char8_t* top;   // the first folder made
    } cases[] = {
        {"doubled separator", "tree\\\\a\\b", u8"tree/a/b", u8"tree"},
        // 誠 is D5 5C: its trail byte followed by a separator is no doubled separator.
        {"trail byte 0x5C before a separator", "mkg\\\xD5\x5C\\sub", u8"mkg/誠/sub", u8"mkg"},
        {"trail byte 0x5C before a doubled separator", "mkh\\\xD5\x5C\\\\sub", u8"mkh/誠/sub", u8"mkh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = std::string(GetProgramFolder()) + c.rel;
        // The char8_t text is read as UTF-8 while the path above carries GBK bytes, so the check
        // also covers the conversion to the name on disk.
        const std::filesystem::path folder = std::filesystem::path(DiskFolder()) / c.disk;
        // With FALSE the call only looks: it fails and creates nothing. After the call with TRUE
        // the same question succeeds.
        EXPECT_FALSE(MakeDirectoryTree(path.c_str(), FALSE));
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(DiskFolder()) / c.top));
        EXPECT_TRUE(MakeDirectoryTree(path.c_str(), TRUE));
        EXPECT_TRUE(std::filesystem::is_directory(folder));
        EXPECT_TRUE(MakeDirectoryTree(path.c_str(), FALSE));
    }
    EXPECT_TRUE(boxes.calls.empty());

    // A file where a folder should be: the box names the folder that failed.
    WriteWholeFile(GetExePath("blocker"), "x", 1);
    std::string blocked = std::string(GetProgramFolder()) + "blocker\\sub";
    EXPECT_FALSE(MakeDirectoryTree(blocked.c_str(), TRUE));
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, "Build   Directory" + blocked + "   Fail!");

    // A path of more than 300 characters is refused even when creation is asked for.
    EXPECT_FALSE(MakeDirectoryTree((std::string(GetProgramFolder()) + std::string(300, 'd')).c_str(), TRUE));
}

TEST(ShowLastErrorBoxTest, TextCaptionAndIcon) {
    BoxCapture boxes;
    // Set directly before the call, because library calls in between may change errno.
    errno = ENOENT;
    ShowLastErrorBox("ReadPack");
    ASSERT_EQ(boxes.calls.size(), 1u);
    EXPECT_EQ(boxes.calls[0].text, std::string("ReadPack 由于以下错误而失败: ") + std::strerror(ENOENT));
    EXPECT_EQ(boxes.calls[0].caption, "错误");
    EXPECT_EQ(boxes.calls[0].type & MB_ICONERROR, MB_ICONERROR);
}

}  // namespace
