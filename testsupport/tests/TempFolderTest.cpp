/*
 * Tests the temporary folders against the real file system and the platform layer's path
 * functions. Lifetime is the main subject, so objects live in inner blocks and the checks after a
 * block see what their destructors left behind. The environment and the module folder are shared
 * by the whole process, which is why each change to them is tied to an object that undoes it.
 */
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/base/Paths.h"

namespace fs = std::filesystem;

namespace {

// Puts TMPDIR back as it was.
class CTmpDirVariable {
public:
    explicit CTmpDirVariable(const std::string& value) {
        const char* old = std::getenv("TMPDIR");
        // Remembers unset apart from empty, since the two are restored differently.
        m_bHad = old != nullptr;
        // Copied now because setenv may invalidate the pointer getenv returned.
        if (m_bHad) m_strOld = old;
        setenv("TMPDIR", value.c_str(), 1);
    }
    ~CTmpDirVariable() {
        if (m_bHad)
            setenv("TMPDIR", m_strOld.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

private:
    bool m_bHad;
    std::string m_strOld;
};

TEST(TempFolder, FreshFolderUnderTmpdirGoneWithEverythingInIt) {
    mjtest::CTempFolder base;
    // Declared after base, so it is destroyed first and TMPDIR stops naming the folder before that
    // is removed.
    CTmpDirVariable tmpdir(base.Path());
    std::string path, other;
    {
        mjtest::CTempFolder a, b;
        path = a.Path();
        other = b.Path();
        // Both names carry the same test tag, so only the suffix from mkdtemp tells them apart.
        EXPECT_NE(path, other);
        EXPECT_EQ(fs::path(path).parent_path(), fs::path(base.Path()));
        EXPECT_NE(path.find("TempFolder.FreshFolderUnderTmpdirGoneWithEverythingInIt"), std::string::npos);
        ASSERT_TRUE(fs::is_directory(path));
        // Write does not create folders, so the sub-folders must exist first.
        fs::create_directories(a.Disk("sub/deeper"));
        a.Write("sub/deeper/file.txt", "text");
        EXPECT_TRUE(a.Exists("sub/deeper/file.txt"));
        EXPECT_EQ(a.Read("sub/deeper/file.txt"), "text");
    }
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(fs::exists(other));
}

TEST(TempFolder, PathsOnDiskAndTheWindowsWay) {
    mjtest::CTempFolder f;
    std::string win = f.Win("a/b.ini");
    EXPECT_EQ(win.find('/'), std::string::npos);
    // Mapping the Windows form back to disk must give exactly the path Disk builds.
    EXPECT_EQ(MapPathToDisk(win.c_str()), f.Disk("a/b.ini"));
    EXPECT_EQ(MapPathToDisk(f.WinPath().c_str()), f.Path());
    EXPECT_EQ(f.Read("missing"), "");
    f.Remove("missing");  // no complaint
}

TEST(TempFolder, ProgramFolderWhileAliveThenTheOneBefore) {
    char buf[4096];
    ASSERT_GT(GetModuleFileName(nullptr, buf, sizeof(buf)), 0u);
    // Copied out because buf is reused by each later call.
    const std::string real = buf;
    std::string inside;
    {
        mjtest::CTempProgramFolder f;
        ASSERT_GT(GetModuleFileName(nullptr, buf, sizeof(buf)), 0u);
        inside = buf;
        // Cuts the program's own name off at the last backslash, leaving its folder.
        EXPECT_EQ(inside.substr(0, inside.rfind('\\')), f.WinPath());
        {
            mjtest::CTempProgramFolder nested;
            ASSERT_GT(GetModuleFileName(nullptr, buf, sizeof(buf)), 0u);
            EXPECT_NE(std::string(buf), inside);
        }
        ASSERT_GT(GetModuleFileName(nullptr, buf, sizeof(buf)), 0u);
        // The nested object saved the outer folder's path when it was made, so its destructor
        // brings back that one and not the real folder.
        EXPECT_EQ(std::string(buf), inside);  // the outer folder is back
    }
    ASSERT_GT(GetModuleFileName(nullptr, buf, sizeof(buf)), 0u);
    EXPECT_EQ(std::string(buf), real);
    EXPECT_NE(inside, real);
}

TEST(TempFolder, SplitCrLfLines) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"a\r\n", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\nb\r\n\r\n", {"a\nb", ""}},
    };
    for (const Case& c : cases) EXPECT_EQ(mjtest::SplitCrLfLines(c.text), c.lines) << c.text;
}

}  // namespace
