// scripts/run.sh refuses what it cannot run before it starts anything: no
// display without --xvfb, unknown options, scenario names that are paths or
// name no file, hand counts out of range. Each refusal is one line naming
// the fault and exit status 2, and no run folder is made.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "testsupport/ChildProcess.h"
#include "testsupport/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// The runs made so far (each run makes one folder of logs).
size_t RunFolders() {
    const fs::path logs = fs::path(MJ_SOURCE_ROOT) / "run" / "logs";
    std::error_code ec;
    if (!fs::is_directory(logs, ec)) return 0;
    size_t n = 0;
    for (auto it = fs::directory_iterator(logs, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        ++n;
    return n;
}

// Sets or removes an environment variable for the test's life.
class CScopedEnv {
public:
    CScopedEnv(const char* pszName, const char* pszValue) : m_name(pszName) {
        if (const char* old = std::getenv(pszName)) m_old = old, m_hadOld = true;
        if (pszValue != nullptr)
            setenv(pszName, pszValue, 1);
        else
            unsetenv(pszName);
    }
    ~CScopedEnv() {
        if (m_hadOld)
            setenv(m_name.c_str(), m_old.c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }

private:
    std::string m_name, m_old;
    bool m_hadOld = false;
};

TEST(RunScript, RefusesWhatItCannotRunBeforeStartingAnything) {
    const struct {
        const char* pszName;
        std::vector<std::string> args;
        const char* pszDisplay;  // DISPLAY, nullptr: unset
        const char* pszSays;
    } kCases[] = {
        {"no display and no --xvfb", {}, nullptr, "scripts/run.sh --xvfb"},
        {"no display, other options",
         {"--no-build", "--look-on"},
         nullptr,
         "neither DISPLAY nor WAYLAND_DISPLAY"},
        {"an unknown option", {"--xvfb", "--fast"}, nullptr, "unknown option --fast"},
        {"a scenario given as a path", {"--xvfb", "--scenario", "../../etc/passwd"}, nullptr, "not a path"},
        {"a scenario with no file",
         {"--xvfb", "--scenario", "no_such_room"},
         nullptr,
         "no scenario tools/scenarios/no_such_room.ini"},
        {"an option without its value", {"--xvfb", "--hands"}, nullptr, "--hands needs a number"},
        {"no hands", {"--xvfb", "--hands", "0"}, nullptr, "--hands takes a number"},
        {"hands that are not a number", {"--xvfb", "--hands", "2x"}, nullptr, "--hands takes a number"},
        {"a bad option with a display", {"--hands", "-1"}, ":99", "--hands takes a number"},
    };
    mjtest::CTempFolder dir;
    CScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszName);
        CScopedEnv display("DISPLAY", c.pszDisplay);
        const size_t before = RunFolders();
        std::vector<std::string> argv = {std::string(MJ_SOURCE_ROOT) + "/scripts/run.sh"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const std::string out = dir.Disk("out.txt");
        fs::remove(out);
        CChildProcess run;
        ASSERT_TRUE(run.Start(argv, out.c_str()));
        ASSERT_FALSE(run.IsRunning(30000));
        const int status = run.ExitStatus();
        const std::string said = mjtest::ReadWholeFile(out);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status << ": " << said;
        EXPECT_NE(said.find(c.pszSays), std::string::npos) << said;
        EXPECT_EQ(RunFolders(), before) << "a refused run made a folder of logs";
    }
}

}  // namespace
