/*
 * Checks which folder GetSystemDirectory names and creates for different environment settings, and
 * how it treats small buffers. CScopedEnv changes the variables for the length of a scope, and
 * Folder makes the call and returns its text. The settings point into a temporary folder wherever
 * a folder is to be created. A folder set through SetSystemFolderForTests wins over the
 * environment and stays until it is cleared.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/base/SystemFolder.h"
#include "testsupport/TempFolder.h"

namespace {

// Sets or clears an environment variable for one test and puts it back after.
class CScopedEnv {
public:
    CScopedEnv(const char* name, const char* value) : m_name(name) {
        const char* old = getenv(name);
        m_bHad = old != nullptr;
        // Copied before the change below, because setenv and unsetenv may invalidate the pointer
        // getenv gave.
        if (m_bHad) m_old = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~CScopedEnv() {
        if (m_bHad)
            setenv(m_name.c_str(), m_old.c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }

private:
    std::string m_name;
    std::string m_old;
    // Tells a variable that was unset from one that was empty, so each is put back as it was.
    bool m_bHad = false;
};

std::string Folder() {
    char buf[1024];
    UINT n = GetSystemDirectory(buf, sizeof(buf));
    // A result as large as the buffer or larger would be the size needed, not a length. ASSERT
    // cannot be used in a function that returns a value.
    EXPECT_LT(n, sizeof(buf));
    return std::string(buf, n);
}

TEST(SystemFolderTest, SettingNamesTheFolderInWindowsShapeAndMakesIt) {
    mjtest::CTempFolder tmp;
    struct Case {
        const char* systemDir;  // MJ_SYSTEM_DIR, nullptr: unset
        const char* xdg;        // XDG_CONFIG_HOME, nullptr: unset
        std::string folder;     // the folder expected, relative to tmp
    };
    const Case cases[] = {
        {"/sys32/", nullptr, "/sys32"},
        {"", "/xdg", "/xdg/mjclient/system"},
        {nullptr, "/xdg", "/xdg/mjclient/system"},
        {nullptr, nullptr, "/home/.config/mjclient/system"},
        {nullptr, "relative", "/home/.config/mjclient/system"},  // XDG ignores relative values
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        // An empty setting stays empty here instead of becoming the temporary folder, and has to
        // count as unset.
        std::string sys = c.systemDir != nullptr && *c.systemDir ? tmp.Path() + c.systemDir : "";
        std::string xdg = c.xdg == nullptr ? "" : (c.xdg[0] == '/' ? tmp.Path() + c.xdg : std::string(c.xdg));
        // The three guards live inside the loop, so the environment is restored before the next
        // case.
        CScopedEnv e1("MJ_SYSTEM_DIR", c.systemDir != nullptr ? sys.c_str() : nullptr);
        CScopedEnv e2("XDG_CONFIG_HOME", c.xdg != nullptr ? xdg.c_str() : nullptr);
        // Keeps the fallback under .config out of the real home folder.
        CScopedEnv e3("HOME", (tmp.Path() + "/home").c_str());
        std::string want = tmp.Path() + c.folder;
        std::string wantWin = want;
        for (char& ch : wantWin)
            if (ch == '/') ch = '\\';
        EXPECT_EQ(Folder(), wantWin);
        EXPECT_TRUE(std::filesystem::is_directory(want));
    }
}

TEST(SystemFolderTest, SmallBufferGetsTheSizeNeededAndNothingWritten) {
    mjtest::CTempFolder tmp;
    CScopedEnv e("MJ_SYSTEM_DIR", tmp.Path().c_str());
    const UINT len = static_cast<UINT>(tmp.Path().size());
    char buf[8] = "xxxxxxx";
    // The test needs a path that does not fit in the eight bytes.
    ASSERT_GT(len + 1, sizeof(buf));
    // The size asked for includes the NUL; on success, as in the last check, the result leaves it
    // out.
    EXPECT_EQ(GetSystemDirectory(buf, sizeof(buf)), len + 1);
    EXPECT_STREQ(buf, "xxxxxxx");
    EXPECT_EQ(GetSystemDirectory(nullptr, 0), len + 1);
    std::string exact(len + 1, 'x');
    EXPECT_EQ(GetSystemDirectory(exact.data(), len + 1), len);
}

TEST(SystemFolderTest, TestFolderOverridesTheSetting) {
    mjtest::CTempFolder tmp;
    CScopedEnv e("MJ_SYSTEM_DIR", "/nonexistent-should-not-be-used");
    SetSystemFolderForTests((tmp.Path() + "/over/").c_str());
    std::string got = Folder();
    // Cleared right after the call, as the override would otherwise reach later tests.
    SetSystemFolderForTests(nullptr);
    // The trailing slash given above is dropped.
    EXPECT_EQ(got, tmp.WinPath() + "\\over");
    EXPECT_TRUE(std::filesystem::is_directory(tmp.Path() + "/over"));
}

}  // namespace
