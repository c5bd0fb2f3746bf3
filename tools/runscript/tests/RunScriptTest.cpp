// scripts/run.sh refuses what it cannot run before it starts anything: no
// display without --xvfb, unknown options, scenario names that are paths or
// name no file, hand counts out of range. Each refusal is one line naming
// the fault and exit status 2, and no run folder is made. A run names the
// status of the client that ended last and exits with it, also when the
// client started itself again on the hall's channel.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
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
         "no room tools/scenarios/no_such_room.ini; the rooms: rich_table, table\n"},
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

// A build folder for `run.sh --no-build` of stand-ins: the real hall, a server
// that only names its port (or the real one), and the given client program (a
// shell script).
void MakeStandInBuild(const mjtest::CTempFolder& dir, const std::string& client, bool bRealServer = false) {
    const auto file = [&](const std::string& rel, const std::string& text) {
        fs::create_directories(fs::path(dir.Disk(rel)).parent_path());
        dir.Write(rel, text);
    };
    const auto script = [&](const std::string& rel, const std::string& text) {
        file(rel, text);
        fs::permissions(dir.Disk(rel), fs::perms::owner_all, fs::perm_options::add);
    };
    script("build/game/pavu", client);
    file("build/game/netlink.ini",
         mjtest::ReadWholeFile(std::string(MJ_SOURCE_ROOT) + "/tools/assetgen/settings/netlink.ini"));
    file("build/game/pavu.ini", "");
    if (bRealServer) {
        fs::create_directories(dir.Disk("build/tools/server"));
        fs::create_symlink(SERVER_PROGRAM, dir.Disk("build/tools/server/mjserver"));
    } else {
        script("build/tools/server/mjserver", "#!/bin/sh\necho 'listening on 127.0.0.1:1'\nexec sleep 600\n");
    }
    fs::create_directories(dir.Disk("build/tools/hall"));
    fs::create_symlink(HALL_PROGRAM, dir.Disk("build/tools/hall/mjhall"));
    // Newer than the asset recipes: nothing to make.
    file("build/tools/assetgen/assets.stamp", "");
}

TEST(RunScript, NamesTheStatusOfTheClientThatEndedLast) {
    const struct {
        const char* pszName;
        bool bAgain;             // the client starts itself again on the channel, then ends with 0
        const char* pszLastEnd;  // how the last client process ends
        int nStatus;
        const char* pszSays;
    } kCases[] = {
        {"one client", false, "exit 5", 5, "the client ended with status 5\n"},
        {"started again, then ended", true, "exit 3", 3, "the client ended with status 3\n"},
        {"started again, then ended by a signal", true, "kill -TERM $$", 128 + 15,
         "the client ended with status 143 (signal 15, SIGTERM)\n"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszName);
        mjtest::CTempFolder dir;
        // The second process ends once the first has gone, as a client that
        // starts itself again does.
        std::string client = "#!/bin/sh\n";
        if (c.bAgain) {
            client +=
                "if [ -z \"$MJ_STAND_IN_AGAIN\" ]; then\n"
                "  MJ_STAND_IN_AGAIN=$$ \"$0\" \"$@\" &\n"
                "  exit 0\n"
                "fi\n"
                "while kill -0 \"$MJ_STAND_IN_AGAIN\" 2>/dev/null; do sleep 0.05; done\n";
        }
        client += std::string(c.pszLastEnd) + "\n";
        MakeStandInBuild(dir, client);
        CScopedEnv buildDir("MJ_RUN_BUILD_DIR", dir.Disk("build").c_str());
        CScopedEnv runDir("MJ_RUN_DIR", dir.Disk("run").c_str());
        CScopedEnv display("DISPLAY", ":99");
        CScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
        const std::string out = dir.Disk("out.txt");
        CChildProcess run;
        ASSERT_TRUE(run.Start({std::string(MJ_SOURCE_ROOT) + "/scripts/run.sh", "--no-build"}, out.c_str()));
        ASSERT_FALSE(run.IsRunning(60000)) << mjtest::ReadWholeFile(out);
        const int status = run.ExitStatus();
        const std::string said = mjtest::ReadWholeFile(out);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.nStatus) << status << ": " << said;
        EXPECT_NE(said.find("run.sh: " + std::string(c.pszSays)), std::string::npos) << said;
    }
}

// Every scenario file by its name: a room plays with the main command (here
// the real server and hall take it and start the client), and any other file
// is a test fixture that run.sh refuses before it starts anything, naming the
// file and the rooms.
TEST(RunScript, PlaysEveryRoomAndRefusesEveryFixture) {
    const std::vector<std::string> kRooms = {"rich_table", "table"};
    const fs::path root(MJ_SOURCE_ROOT);
    std::vector<fs::path> files;
    for (const char* folder : {"tools/scenarios", "tools/e2e/scenarios"})
        for (const auto& e : fs::recursive_directory_iterator(root / folder))
            if (e.path().extension() == ".ini") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    ASSERT_GT(files.size(), kRooms.size());
    size_t nRooms = 0;
    for (const fs::path& file : files) {
        const std::string name = file.stem().string();
        const std::string rel = file.lexically_relative(root).string();
        SCOPED_TRACE(rel);
        const bool bRoom = std::find(kRooms.begin(), kRooms.end(), name) != kRooms.end();
        nRooms += bRoom ? 1 : 0;
        mjtest::CTempFolder dir;
        MakeStandInBuild(dir, "#!/bin/sh\nexit 0\n", true);
        CScopedEnv buildDir("MJ_RUN_BUILD_DIR", dir.Disk("build").c_str());
        CScopedEnv runDir("MJ_RUN_DIR", dir.Disk("run").c_str());
        CScopedEnv scenarios("MJ_RUN_SCENARIOS", nullptr);
        CScopedEnv display("DISPLAY", ":99");
        CScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
        const std::string out = dir.Disk("out.txt");
        CChildProcess run;
        ASSERT_TRUE(
            run.Start({std::string(MJ_SOURCE_ROOT) + "/scripts/run.sh", "--no-build", "--scenario", name},
                      out.c_str()));
        if (run.IsRunning(30000)) run.Stop();
        const int status = run.ExitStatus();
        const std::string said = mjtest::ReadWholeFile(out);
        if (bRoom) {
            EXPECT_EQ(rel, "tools/scenarios/" + name + ".ini") << "a room lies in tools/scenarios itself";
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << ": " << said;
            EXPECT_NE(said.find("run.sh: the client ended with status 0\n"), std::string::npos) << said;
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status << ": " << said;
            EXPECT_EQ(said, "run.sh: " + name + " is a test fixture (" + rel +
                                "), not a room; the rooms: rich_table, table\n");
            EXPECT_FALSE(fs::exists(dir.Disk("run"))) << "a refused run made its folder";
        }
    }
    EXPECT_EQ(nRooms, kRooms.size()) << "a room has no file";
}

// A hall that ends before it starts the client (here: the scenario seats
// nobody at seat 0) says why in its own output; run.sh passes that on in its
// message, with and without its own Xvfb display.
TEST(RunScript, NamesTheReasonTheHallEndedWith) {
    const struct {
        const char* pszName;
        bool bXvfb;
    } kCases[] = {{"on the user's display", false}, {"on its own Xvfb display", true}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszName);
        if (c.bXvfb && !MJ_FindProgram("Xvfb")) continue;  // not installed: the first case still holds
        mjtest::CTempFolder dir;
        MakeStandInBuild(dir, "#!/bin/sh\nexit 0\n", true);
        fs::create_directories(dir.Disk("rooms"));
        dir.Write("rooms/no_seat0.ini", "[ROOM]\nId=310\n\n[TABLE]\nNumber=1\n\n[SEAT1]\nId=8002\n");
        CScopedEnv buildDir("MJ_RUN_BUILD_DIR", dir.Disk("build").c_str());
        CScopedEnv runDir("MJ_RUN_DIR", dir.Disk("run").c_str());
        CScopedEnv scenarios("MJ_RUN_SCENARIOS", dir.Disk("rooms").c_str());
        CScopedEnv display("DISPLAY", ":99");
        CScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
        const std::string out = dir.Disk("out.txt");
        std::vector<std::string> argv = {std::string(MJ_SOURCE_ROOT) + "/scripts/run.sh", "--no-build",
                                         "--scenario", "no_seat0"};
        if (c.bXvfb) argv.push_back("--xvfb");
        CChildProcess run;
        ASSERT_TRUE(run.Start(argv, out.c_str()));
        if (run.IsRunning(60000)) run.Stop();
        const int status = run.ExitStatus();
        const std::string said = mjtest::ReadWholeFile(out);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << ": " << said;
        EXPECT_NE(said.find("run.sh: the hall ended with status 2 before it started the client: "
                            "mjhall: the scenario seats nobody at seat 0\n"),
                  std::string::npos)
            << said;
    }
}

}  // namespace
