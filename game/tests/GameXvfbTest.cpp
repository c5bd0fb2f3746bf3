// The game's program as the stand-in hall starts it against the stand-in game
// server, in a real window under Xvfb at 1024 x 768 and 1600 x 900: the
// frame fills the screen with the table view on the left and the side panels
// on the right, and the run log names no missing picture. The hall's player
// leaves after a while, which closes the game. The screenshots are kept as
// /tmp/mj_game_<W>x<H>.png when ImageMagick is there. Skipped when Xvfb or
// xwd is not installed.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/ChildProcess.h"
#include "testsupport/ServerThread.h"
#include "testsupport/TempFolder.h"
#include "testsupport/Xvfb.h"

namespace {

// How long the game stays before the hall reports a player gone.
constexpr int kStayMs = 15000;

// The stand-in server's settings with the test's room scenario; the file's path.
std::string WriteServerSettings(const mjtest::CTempFolder& dir, const std::string& linkIni,
                                const std::string& scenario) {
    const std::string ini = dir.Disk("server.ini");
    mjtest::WriteWholeFile(ini, linkIni +
                                    "\n[SERVER]\nPort=0\nTables=8\nRoomId=200\nBots=3\nBotDelayMs=0\n"
                                    "VersionMajor=2\nVersionMinor=1\nScenario=" +
                                    scenario + "\n");
    return ini;
}

// An environment variable set for the test's children, restored after.
class CEnvVar {
public:
    CEnvVar(const char* pszName, const std::string& value) : m_name(pszName) {
        const char* psz = getenv(pszName);
        m_had = psz != nullptr;
        if (m_had) m_before = psz;
        setenv(pszName, value.c_str(), 1);
    }
    ~CEnvVar() {
        if (m_had)
            setenv(m_name.c_str(), m_before.c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }

private:
    std::string m_name;
    std::string m_before;
    bool m_had = false;
};

// The hall's exchange with the player's departure moved late, and the
// three other chairs named as the server's bots, so that every seat the
// server fills has a record at the hall (and a name at the table). The
// file is UTF-8, while this program's own literals are GBK.
std::string LateLeaveScenario() {
    std::string s = mjtest::ReadWholeFile(GAME_SCENARIO_DIR "/hall_exchange.ini");
    const struct {
        const char* pszFrom;
        std::string to;
    } moves[] = {
        {"Number=5\n", "Number=5\nSeats=bot bot player bot\n"},
        {"[SEAT2]\n",
         "[SEAT1]\nId=1003\nName=" + std::string(reinterpret_cast<const char*>(u8"南风")) + "\n\n[SEAT2]\n"},
        {"2=40 playerleft", "2=" + std::to_string(kStayMs) + " playerleft"},
        {"3=60 show", "3=" + std::to_string(kStayMs + 10) + " show"},
        {"4=80 ignored", "4=" + std::to_string(kStayMs + 20) + " ignored"},
    };
    for (const auto& m : moves) {
        const size_t at = s.find(m.pszFrom);
        if (at == std::string::npos) return "";
        s.replace(at, std::string(m.pszFrom).size(), m.to);
    }
    return s;
}

bool Greenish(uint32_t c) {
    const int r = static_cast<int>(c >> 16 & 0xFF), g = static_cast<int>(c >> 8 & 0xFF),
              b = static_cast<int>(c & 0xFF);
    return g > r + 8 && g > b + 8;
}

bool White(uint32_t c) {
    return (c >> 16 & 0xFF) > 240 && (c >> 8 & 0xFF) > 240 && (c & 0xFF) > 240;
}

// Distinct colours in a box of the screen.
size_t ColoursIn(const mjtest::CScreenImage& shot, int l, int t, int r, int b) {
    std::set<uint32_t> colours;
    for (int y = t; y < b; y += 2)
        for (int x = l; x < r; x += 2) colours.insert(shot.At(x, y));
    return colours.size();
}

}  // namespace

TEST(GameXvfb, TheHallStartsTheGameWhoseFramePanelsAndTableFillTheScreen) {
    if (!mjtest::CXvfbDisplay::Available()) GTEST_SKIP() << "Xvfb or xwd (x11-apps) is not installed";
    const std::string scenarioText = LateLeaveScenario();
    ASSERT_FALSE(scenarioText.empty());
    const struct { int w, h; } screens[] = {{1024, 768}, {1600, 900}};
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.w);
        mjtest::CXvfbDisplay x;
        ASSERT_TRUE(x.Start(screen.w, screen.h)) << "Xvfb did not start";
        mjtest::CTempFolder dir;
        const std::string linkIni = mjtest::ReadWholeFile(GAME_LINK_INI);
        ASSERT_FALSE(linkIni.empty());
        std::filesystem::create_directories(dir.Disk("prog"));
        std::filesystem::copy_file(GAME_PROGRAM, dir.Disk("prog/pavu"));
        dir.Write("prog/netlink.ini", linkIni);
        dir.Write("prog/pavu.ini",
                  "[GAMESET]\r\nBKMusic=1\r\nBKVolume=50\r\nSoundEffect=1\r\nSoundVolume=80\r\n");
        std::filesystem::create_directory_symlink(GAME_SKINS_DIR, dir.Disk("prog/skins"));
        std::filesystem::create_directory_symlink(GAME_RESOURCES_DIR, dir.Disk("prog/resources"));
        dir.Write("scenario.ini", scenarioText);
        dir.Write("lsan.supp", "leak:libfontconfig.so\nleak:libSDL2\nleak:libdbus-1.so\nleak:libX11\n");
        const char* pszLsan = getenv("LSAN_OPTIONS");
        CEnvVar lsan("LSAN_OPTIONS", (pszLsan != nullptr ? std::string(pszLsan) + ":" : std::string()) +
                                         "suppressions=" + dir.Disk("lsan.supp"));
        CEnvVar system("MJ_SYSTEM_DIR", dir.Disk("root/system"));
        CEnvVar display("DISPLAY", x.Display());
        CEnvVar video("SDL_VIDEODRIVER", "x11");

        const std::string png =
            "/tmp/mj_game_" + std::to_string(screen.w) + "x" + std::to_string(screen.h) + ".png";
        mjtest::CScreenImage shot;
        bool bDrawn = false;
        int status = -1;
        {
            mjtest::CServerThread server(WriteServerSettings(dir, linkIni, dir.Disk("scenario.ini")));
            CChildProcess hall;
            ASSERT_TRUE(hall.Start(
                {HALL_PROGRAM, "--scenario", dir.Disk("scenario.ini"), "--client", dir.Disk("prog/pavu"),
                 "--settings", GAME_LINK_INI, "--root", dir.Disk("root"), "--server",
                 "127.0.0.1:" + std::to_string(server.Port()), "--log", dir.Disk("hall.jsonl")},
                dir.Disk("output.txt").c_str()));
            // Until the table view and the side panels are both drawn over
            // the width of the screen: the table's cloth and wall on the
            // left, the panels with the white chat page on the right.
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStayMs - 3000);
            while (!bDrawn && std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                std::string why;
                if (!x.Screenshot(&shot, &why)) continue;
                const int w = shot.nWidth, h = shot.nHeight;
                bDrawn = ColoursIn(shot, w / 8, h / 4, w / 2, h * 3 / 4) > 8 &&
                         ColoursIn(shot, w - 200, h / 8, w - 20, h * 7 / 8) > 8 &&
                         Greenish(shot.At((w - 250) / 2, h / 2)) && White(shot.At(w - 120, h * 3 / 4));
            }
            // Kept after a short settle, whatever it shows.
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
            std::string why;
            EXPECT_TRUE(x.Screenshot(&shot, &why, png)) << why;
            EXPECT_FALSE(hall.IsRunning(60000)) << "the hall ends with the game";
            status = hall.ExitStatus();
        }
        EXPECT_TRUE(bDrawn) << "see " << png;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << dir.Read("output.txt");

        // The run logs beside the program name no missing picture.
        std::string logs;
        for (const auto& e : std::filesystem::directory_iterator(dir.Disk("prog")))
            if (e.path().extension() == ".log") logs += mjtest::ReadWholeFile(e.path().string());
        EXPECT_NE(logs.find("GameCore Start"), std::string::npos) << logs;
        for (const std::string& line : mjtest::SplitCrLfLines(logs))
            EXPECT_EQ(line.find("does not exist"), std::string::npos) << line;
        x.Stop();
    }
}
