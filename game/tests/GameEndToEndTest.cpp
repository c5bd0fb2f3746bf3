// End to end: the stand-in hall starts the game's program against the
// stand-in game server; the game opens its window, takes the start data,
// enters its table, asks for the welfare configuration, and closes when the
// hall reports a player gone: the in-game check, the leave, the exit notice,
// and the settings written on the way out.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/ChildProcess.h"
#include "testsupport/ServerThread.h"
#include "testsupport/TempFolder.h"

namespace {

// The stand-in server's settings with the hall's room scenario, its seat
// log in the test's folder; the file's path.
std::string WriteServerSettings(const mjtest::CTempFolder& dir, const std::string& linkIni) {
    const std::string ini = dir.Disk("server.ini");
    mjtest::WriteWholeFile(ini, linkIni +
                                    "\n[SERVER]\nPort=0\nTables=8\nRoomId=200\nBots=3\nBotDelayMs=0\n"
                                    "VersionMajor=2\nVersionMinor=1\nScenario=" GAME_SCENARIO_DIR
                                    "/fixtures/hall_exchange.ini\nSeatLog=" +
                                    dir.Disk("seat.jsonl") + "\n");
    return ini;
}

// The line of a JSON-lines log that holds every fragment, or "".
std::string LineWith(const std::string& log, const std::vector<std::string>& fragments) {
    size_t at = 0;
    while (at < log.size()) {
        size_t end = log.find('\n', at);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(at, end - at);
        bool all = true;
        for (const std::string& f : fragments) all = all && line.find(f) != std::string::npos;
        if (all) return line;
        at = end + 1;
    }
    return "";
}

TEST(GameEndToEnd, TheHallStartsTheGameWhichEntersAsksAndLeavesWhenAPlayerIsGone) {
    mjtest::CTempFolder dir;
    const std::string linkIni = mjtest::ReadWholeFile(GAME_LINK_INI);
    ASSERT_FALSE(linkIni.empty());
    // The program folder: the game, its link settings and its own ini.
    std::filesystem::create_directories(dir.Disk("prog"));
    std::filesystem::copy_file(GAME_PROGRAM, dir.Disk("prog/pavu"));
    dir.Write("prog/netlink.ini", linkIni);
    dir.Write("prog/pavu.ini", "[GAMESET]\r\nBKVolume=40\r\nSoundVolume=-5\r\n");
    std::filesystem::create_directory_symlink(GAME_SKINS_DIR, dir.Disk("prog/skins"));
    setenv("MJ_SYSTEM_DIR", dir.Disk("root/system").c_str(), 1);
    // Under the leak checker the game keeps checking its own memory, but not
    // the blocks fontconfig and SDL keep until the process ends.
    dir.Write("lsan.supp", "leak:libfontconfig.so\nleak:libSDL2\nleak:libdbus-1.so\n");
    const char* pszLsan = getenv("LSAN_OPTIONS");
    const std::string lsanBefore = pszLsan != nullptr ? pszLsan : "";
    setenv("LSAN_OPTIONS", ("suppressions=" + dir.Disk("lsan.supp")).c_str(), 1);

    int status = -1;
    {
        mjtest::CServerThread server(WriteServerSettings(dir, linkIni));
        CChildProcess hall;
        ASSERT_TRUE(hall.Start(
            {HALL_PROGRAM, "--scenario", GAME_SCENARIO_DIR "/fixtures/hall_exchange.ini", "--client",
             dir.Disk("prog/pavu"), "--settings", GAME_LINK_INI, "--root", dir.Disk("root"), "--server",
             "127.0.0.1:" + std::to_string(server.Port()), "--log", dir.Disk("hall.jsonl")},
            dir.Disk("output.txt").c_str()));
        EXPECT_FALSE(hall.IsRunning(60000)) << "the hall ends with the game";
        status = hall.ExitStatus();
    }
    unsetenv("MJ_SYSTEM_DIR");
    if (pszLsan != nullptr)
        setenv("LSAN_OPTIONS", lsanBefore.c_str(), 1);
    else
        unsetenv("LSAN_OPTIONS");
    const std::string hallLog = dir.Read("hall.jsonl"), seatLog = dir.Read("seat.jsonl");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << dir.Read("output.txt") << hallLog;

    // The window was ready, and the exit notice names it, the room and the seat.
    const std::string ready = LineWith(hallLog, {"{\"post\":37125,"});
    ASSERT_FALSE(ready.empty()) << hallLog;
    EXPECT_EQ(ready.find("\"w\":0,"), std::string::npos) << ready;
    const std::string exitNotice = LineWith(hallLog, {"{\"code\":2,"});
    ASSERT_FALSE(exitNotice.empty()) << hallLog;
    EXPECT_EQ(exitNotice.find("\"wnd\":0,"), std::string::npos) << exitNotice;
    for (const char* field : {"\"user\":1001,", "\"table\":5,", "\"seat\":2,", "\"room\":200"})
        EXPECT_NE(exitNotice.find(field), std::string::npos) << field << " in " << exitNotice;
    EXPECT_NE(LineWith(hallLog, {"\"client ended\"", "\"status\":0"}), "") << hallLog;

    // What the server saw of the seat, in this order.
    const std::vector<std::vector<std::string>> steps = {
        {"\"dir\":\"reply\"", "\"code\":210200,", "\"request\":200110,"},
        {"\"dir\":\"in\"", "\"code\":400001,", "\"size\":20,"},
        {"\"dir\":\"in\"", "\"code\":201130,"},
        {"\"dir\":\"in\"", "\"code\":201125,"},
    };
    size_t last = 0;
    for (const auto& step : steps) {
        const std::string line = LineWith(seatLog, step);
        ASSERT_FALSE(line.empty()) << step[1] << " missing: " << seatLog;
        const size_t at = seatLog.find(line);
        EXPECT_GE(at, last) << step[1] << " out of order: " << seatLog;
        last = at;
    }

    // The frame found every one of its packs: no log beside the program names one.
    std::string logs;
    for (const auto& e : std::filesystem::directory_iterator(dir.Disk("prog")))
        if (e.path().extension() == ".log") logs += mjtest::ReadWholeFile(e.path().string());
    EXPECT_NE(logs.find("GameCore Start"), std::string::npos);
    EXPECT_EQ(logs.find(".vtr"), std::string::npos) << logs;

    // The settings went back as they were read, in full.
    const std::string ini = dir.Read("prog/pavu.ini");
    for (const char* key : {"QuickCatch=0", "SoundEffect=0", "BKMusic=0", "SoundVolume=-5", "BKVolume=40",
                            "KeepSilence=0", "RejectKanPaiAsk=0"})
        EXPECT_NE(ini.find(key), std::string::npos) << key << " in " << ini;
}

}  // namespace
