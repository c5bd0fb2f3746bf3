/*
 * Checks the translation of Windows-style GBK paths to UTF-8 paths on disk, and the file helpers
 * that take such paths. The fixture builds a small tree with mixed-case and Chinese names in a
 * temporary folder; Win and Disk then spell the same place in the two forms, so a test can pass
 * one in and expect the other. The module folder override is shared by the whole process, so the
 * test that uses it clears it at its start and end.
 */
#include "platform/base/Paths.h"

#include <gtest/gtest.h>
#include <cstring>
#include <filesystem>

#include "platform/base/Gbk.h"
#include "testsupport/TempFolder.h"

namespace fs = std::filesystem;
using mjtest::ReadWholeFile;
using mjtest::U8;
using mjtest::WriteWholeFile;

namespace {

class PathsTest : public ::testing::Test {
protected:
    // A fatal failure here keeps gtest from running the test body, so no test works on a
    // half-built tree.
    void SetUp() override {
        ASSERT_FALSE(m_dir.Path().empty());
        // <tmp>/Data/Skins/skin.INI and <tmp>/中文/file.txt on disk.
        ASSERT_TRUE(fs::create_directories(m_dir.Disk("Data/Skins")));
        m_dir.Write("Data/Skins/skin.INI", "x");
        ASSERT_TRUE(fs::create_directory(m_dir.Disk(U8(u8"中文"))));
        m_dir.Write(U8(u8"中文") + "/file.txt", "y");
    }
    // The pieces are joined as they are, so rel has to begin with its own separator, a backslash
    // here and a slash in Disk.
    std::string Win(const char* rel) const { return m_dir.WinPath() + rel; }
    std::string Disk(const std::string& rel) const { return m_dir.Path() + rel; }

    mjtest::CTempFolder m_dir;
};

TEST_F(PathsTest, MapPathToDisk) {
    struct Case {
        std::string win;
        std::string want;
    } cases[] = {
        {Win("\\Data\\Skins\\skin.INI"), Disk("/Data/Skins/skin.INI")},     // exact
        {Win("\\data\\SKINS\\Skin.ini"), Disk("/Data/Skins/skin.INI")},     // each part resolved
        {Win("\\DATA\\skins\\"), Disk("/Data/Skins/")},                     // trailing separator kept
        {Win("\\data\\new\\Sub.ini"), Disk("/Data/new/Sub.ini")},           // missing parts kept as given
        {Win("\\中文\\FILE.TXT"), Disk("/" + U8(u8"中文") + "/file.txt")},  // GBK name to UTF-8
        {Win("\\\\Data\\\\Skins"), Disk("/Data/Skins")},                    // doubled separators
        {"C:" + Win("\\data"), Disk("/Data")},                              // a drive means the root
        {"rel\\x.ini", "rel/x.ini"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(MapPathToDisk(c.win.c_str()), c.want) << c.win;
    // A null path is treated like an empty one.
    EXPECT_EQ(MapPathToDisk(nullptr), "");
}

TEST_F(PathsTest, TrailByteIsNotASeparator) {
    // 乗 is 81 5C in GBK: its second byte must not split the name.
    std::string name = U8(u8"乗");
    WriteWholeFile(Disk("/" + name), "z");
    // Splitting at 5C would look for a name made of the lone byte 81 and miss the file.
    EXPECT_EQ(MapPathToDisk(Win("\\乗").c_str()), Disk("/" + name));
    EXPECT_TRUE(PlatFileExists(Win("\\乗").c_str()));
}

TEST_F(PathsTest, ExistenceAndCreation) {
    EXPECT_TRUE(PlatFileExists(Win("\\DATA\\skins\\SKIN.ini").c_str()));
    // The two checks exclude each other: a folder is no file, and below, a file is no folder.
    EXPECT_FALSE(PlatFileExists(Win("\\Data\\Skins").c_str()));
    EXPECT_TRUE(PlatDirExists(Win("\\data\\skins").c_str()));
    EXPECT_FALSE(PlatDirExists(Win("\\Data\\Skins\\skin.INI").c_str()));
    EXPECT_FALSE(PlatFileExists(Win("\\nothing").c_str()));

    EXPECT_TRUE(CreateDirectoryTree(Win("\\data\\a\\b\\c").c_str()));
    EXPECT_TRUE(PlatDirExists(Disk("/Data/a/b/c").c_str()));     // made inside the existing "Data"
    EXPECT_TRUE(CreateDirectoryTree(Win("\\Data\\a").c_str()));  // already there
    EXPECT_FALSE(CreateDirectoryTree(Win("\\Data\\Skins\\skin.INI\\x").c_str()));  // a file in the way
}

TEST_F(PathsTest, WildcardExists) {
    // Has no dot, for the "No*" case.
    m_dir.Write("Data/NoDot", "");
    struct Case {
        std::string pattern;
        bool want;
    } cases[] = {
        {Win("\\data\\skins\\*.ini"), true},  // folder and name without regard to case
        {Win("\\Data\\Skins\\sk?n.*"), true},
        {Win("\\Data\\Skins\\*.txt"), false},
        {Win("\\Data\\No*"), true},
        {Win("\\Data\\*.*"), true},  // as on Windows, also names without a dot
        {Win("\\中文\\*.TXT"), true},
        {Win("\\Missing\\*"), false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(PlatWildcardExists(c.pattern.c_str()), c.want) << c.pattern;
    ASSERT_TRUE(fs::create_directory(m_dir.Disk("Empty")));
    EXPECT_FALSE(PlatWildcardExists(Win("\\Empty\\*").c_str()));  // "." and ".." do not count
    EXPECT_FALSE(PlatWildcardExists(Win("\\Empty\\*.*").c_str()));
}

TEST_F(PathsTest, ModuleFileNameRoundTrips) {
    char buf[MAX_PATH];
    // Drops an override, so the first half sees the real program's folder.
    SetModuleFolderForTests(nullptr);
    DWORD n = GetModuleFileName(nullptr, buf, sizeof(buf));
    ASSERT_GT(n, 0u);
    // The result is the length without the NUL.
    EXPECT_EQ(strlen(buf), n);
    EXPECT_EQ(buf[0], '\\');
    EXPECT_EQ(strchr(buf, '/'), nullptr);
    EXPECT_TRUE(PlatFileExists(buf));  // maps back to the real program

    SetModuleFolderForTests(m_dir.Path().c_str());
    n = GetModuleFileName(nullptr, buf, sizeof(buf));
    std::string path(buf, n);
    // The + 1 keeps the trailing backslash, so a relative name can be appended directly, as is
    // done below.
    std::string folder = path.substr(0, path.rfind('\\') + 1);
    EXPECT_EQ(folder, m_dir.WinPath() + "\\");
    EXPECT_TRUE(PlatFileExists((folder + "data\\skins\\skin.ini").c_str()));

    // Truncated to the buffer, NUL-terminated, never inside a character.
    SetModuleFolderForTests("\\中文");
    char small[5];
    n = GetModuleFileName(nullptr, small, sizeof(small));
    // Five bytes leave four for text: the backslash takes one and 中 two, and the fourth could hold
    // just half of 文, so three are stored.
    EXPECT_EQ(n, 3u);
    EXPECT_STREQ(small, "\\中");
    EXPECT_EQ(GetModuleFileName(nullptr, small, 0), 0u);
    SetModuleFolderForTests(nullptr);
}

}  // namespace

namespace {

TEST_F(PathsTest, AppendToFileAppendsAndTruncates) {
    const std::string path = Win("\\data\\log.txt");  // case-resolved folder, new file
    ASSERT_TRUE(PlatAppendToFile(path.c_str(), "ab", 2));
    // The line ending is written byte for byte, with no conversion.
    ASSERT_TRUE(PlatAppendToFile(path.c_str(), "cd\r\n", 4));
    EXPECT_EQ(ReadWholeFile(Disk("/Data/log.txt")), "abcd\r\n");
    // With true as the last argument the old content is dropped first, so "x" is all that remains.
    ASSERT_TRUE(PlatAppendToFile(path.c_str(), "x", 1, true));
    EXPECT_EQ(ReadWholeFile(Disk("/Data/log.txt")), "x");
    // Null data is accepted when the length is zero.
    EXPECT_TRUE(PlatAppendToFile(path.c_str(), nullptr, 0));
    // A missing file is created, missing folders are not.
    EXPECT_FALSE(PlatAppendToFile(Win("\\missing\\dir\\f.txt").c_str(), "x", 1));
    EXPECT_FALSE(PlatAppendToFile(nullptr, "x", 1));
}

}  // namespace
