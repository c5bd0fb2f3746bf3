// The game's program as the stand-in hall starts it against the stand-in game
// server, in a real window under Xvfb at 1024 x 768 and 1600 x 900: the
// frame fills the screen with the table view on the left and the side panels
// on the right, and the run log names no missing picture. The hall's player
// leaves after a while, which closes the game. And the day's last welfare
// grant to the game's end, played with the pointer: the box that names the
// short silver closes the game. The screenshots are kept as
// /tmp/mj_game_<W>x<H>.png and /tmp/mj_game_welfare_used_up.png when
// ImageMagick is there. Skipped when Xvfb or xwd is not installed.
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

#include "framework/app/ReportLine.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/ServerThread.h"
#include "testsupport/TempFolder.h"
#include "testsupport/XInput.h"
#include "testsupport/Xvfb.h"

namespace {

// How long the game stays before the hall reports a player gone.
constexpr int kStayMs = 15000;

// The stand-in server's settings with the test's room scenario and its seat
// log in the test's folder; the file's path.
std::string WriteServerSettings(const mjtest::CTempFolder& dir, const std::string& linkIni,
                                const std::string& scenario) {
    const std::string ini = dir.Disk("server.ini");
    mjtest::WriteWholeFile(ini, linkIni +
                                    "\n[SERVER]\nPort=0\nTables=8\nRoomId=200\nBots=3\nBotDelayMs=0\n"
                                    "VersionMajor=2\nVersionMinor=1\nScenario=" +
                                    scenario + "\nSeatLog=" + dir.Disk("seat.jsonl") + "\n");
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
    std::string s = mjtest::ReadWholeFile(GAME_SCENARIO_DIR "/fixtures/hall_exchange.ini");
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

// The lines of a JSON-lines log that hold every fragment.
std::vector<std::string> LinesWith(const std::string& log, const std::vector<std::string>& fragments) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < log.size()) {
        size_t end = log.find('\n', at);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(at, end - at);
        bool all = true;
        for (const std::string& f : fragments) all = all && line.find(f) != std::string::npos;
        if (all) out.push_back(line);
        at = end + 1;
    }
    return out;
}

// Polls until the test holds or the time is up.
template <class Test>
bool WaitFor(int nMs, Test test) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(nMs);
    while (!test()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

// What the game wrote to the logs beside its program.
std::string GameLogs(const mjtest::CTempFolder& dir) {
    std::string logs;
    for (const auto& e : std::filesystem::directory_iterator(dir.Disk("prog")))
        if (e.path().extension() == ".log") logs += mjtest::ReadWholeFile(e.path().string());
    return logs;
}

// From the view's last "table layout:" line: the scene's rectangle, the
// result window's size and the start button's centre, in the window.
struct CTableLayout {
    long l = 0, t = 0, r = 0, b = 0, resultW = 0, resultH = 0, startX = 0, startY = 0;
};

bool ReadTableLayout(const std::string& log, CTableLayout* p) {
    const size_t line = log.rfind("table layout: ");
    if (line == std::string::npos) return false;
    const std::string text = log.substr(line, log.find('\n', line) - line);
    const size_t rect = text.find(" rect="), result = text.find(" result="), start = text.find(" start=");
    return rect != std::string::npos && result != std::string::npos && start != std::string::npos &&
           sscanf(text.c_str() + rect, " rect=%ld,%ld,%ld,%ld", &p->l, &p->t, &p->r, &p->b) == 4 &&
           sscanf(text.c_str() + result, " result=%ld,%ld", &p->resultW, &p->resultH) == 2 &&
           sscanf(text.c_str() + start, " start=%ld,%ld", &p->startX, &p->startY) == 2;
}

// The window's place on the screen, from the game's debug report.
bool ReadWindowOrigin(const std::string& report, long* pX, long* pY) {
    const size_t at = report.find("\"window\":[");
    return at != std::string::npos && sscanf(report.c_str() + at, "\"window\":[%ld,%ld", pX, pY) == 2;
}

// The game's folder as the hall finds it (the program, its link and game
// settings, the skins and resources), and the leak suppressions of the
// libraries it loads; answers the link settings.
std::string PrepareGameFolder(mjtest::CTempFolder& dir, const std::string& gameIni) {
    const std::string linkIni = mjtest::ReadWholeFile(GAME_LINK_INI);
    std::filesystem::create_directories(dir.Disk("prog"));
    std::filesystem::copy_file(GAME_PROGRAM, dir.Disk("prog/pavu"));
    dir.Write("prog/netlink.ini", linkIni);
    dir.Write("prog/pavu.ini", gameIni);
    std::filesystem::create_directory_symlink(GAME_SKINS_DIR, dir.Disk("prog/skins"));
    std::filesystem::create_directory_symlink(GAME_RESOURCES_DIR, dir.Disk("prog/resources"));
    dir.Write("lsan.supp", "leak:libfontconfig.so\nleak:libSDL2\nleak:libdbus-1.so\nleak:libX11\n");
    return linkIni;
}

// Starts the hall with the game of that folder, at the server on port.
bool StartHall(CChildProcess& hall, mjtest::CTempFolder& dir, int nPort) {
    return hall.Start({HALL_PROGRAM, "--scenario", dir.Disk("scenario.ini"), "--client",
                       dir.Disk("prog/pavu"), "--settings", GAME_LINK_INI, "--root", dir.Disk("root"),
                       "--server", "127.0.0.1:" + std::to_string(nPort), "--log", dir.Disk("hall.jsonl")},
                      dir.Disk("output.txt").c_str());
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
        const std::string linkIni = PrepareGameFolder(
            dir, "[GAMESET]\r\nBKMusic=1\r\nBKVolume=50\r\nSoundEffect=1\r\nSoundVolume=80\r\n");
        ASSERT_FALSE(linkIni.empty());
        dir.Write("scenario.ini", scenarioText);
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
            ASSERT_TRUE(StartHall(hall, dir, server.Port()));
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

// The day's last welfare grant to the game's end, as a player meets it
// (tools/scenarios/fixtures/welfare_used_up.ini): the game claims the day's one grant
// at its entry, the player presses start and the bot banker wins on its dealt
// hand, which leaves the player below the room's least silver. After the
// result's continue the game claims nothing more (the day's grants are used
// up); the next start is refused with 211110, whose box names the player,
// and the box ends the game by itself: the hall sees the usual exit notice
// and the game's status 0, which scripts/run.sh ends with.
TEST(GameXvfb, AfterTheDaysLastGrantTheBoxThatNamesTheShortSilverEndsTheGame) {
    if (!mjtest::CXvfbDisplay::Available()) GTEST_SKIP() << "Xvfb or xwd (x11-apps) is not installed";
    mjtest::CXvfbDisplay x;
    ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb did not start";
    mjtest::CTempFolder dir;
    const std::string linkIni = PrepareGameFolder(dir, "[GAMESET]\r\nBKMusic=0\r\nSoundEffect=0\r\n");
    ASSERT_FALSE(linkIni.empty());
    dir.Write("scenario.ini", mjtest::ReadWholeFile(GAME_SCENARIO_DIR "/fixtures/welfare_used_up.ini"));
    // The bot banker at seat 1 is dealt a whole hand and wins at its first
    // turn; the others hold scattered tiles.
    dir.Write("welfare_used_up.table",
              "banker 1\n"
              "dice 3 4\n"
              "indicator 1m\n"
              "hand 1 1p 2p 3p 4p 5p 6p 7p 8p 9p 2p 3p 4p 5p 5p\n"
              "hand 0 3m 6m 9m 1s 2s 9s 1z 2z 3z 4z 6z 7s 3s\n"
              "hand 2 4m 7m 9m 1s 2s 9s 1z 2z 3z 4z 6z 8s 4s\n"
              "hand 3 3m 5m 8m 9p 1s 2s 9s 1z 2z 3z 7z 6s 5s\n"
              "end 1 seat 1 wins\n");
    const char* pszLsan = getenv("LSAN_OPTIONS");
    CEnvVar lsan("LSAN_OPTIONS", (pszLsan != nullptr ? std::string(pszLsan) + ":" : std::string()) +
                                     "suppressions=" + dir.Disk("lsan.supp"));
    CEnvVar system("MJ_SYSTEM_DIR", dir.Disk("root/system"));
    CEnvVar display("DISPLAY", x.Display());
    CEnvVar video("SDL_VIDEODRIVER", "x11");
    CEnvVar report("MJ_E2E_REPORT", dir.Disk("report.json"));
    mjtest::CXInput input;
    std::string why;
    ASSERT_TRUE(input.Open(x.Display(), &why)) << why;

    const std::string png = "/tmp/mj_game_welfare_used_up.png";
    const auto seatLog = [&] { return dir.Read("seat.jsonl"); };
    const auto seen = [&](const std::vector<std::string>& fragments) {
        return LinesWith(seatLog(), fragments).size();
    };
    const std::vector<std::string> start = {"\"seat\":0,", "\"dir\":\"in\",\"code\":201160,"};
    // Clicks a place of the view's layout (a button's centre, once the view
    // has logged one) each second until the server has heard the nth start.
    const auto pressUntilStart = [&](size_t n, auto place) {
        return WaitFor(30000, [&] {
            CTableLayout lay;
            long wx = 0, wy = 0;
            if (ReadTableLayout(GameLogs(dir), &lay) && ReadWindowOrigin(dir.Read("report.json"), &wx, &wy))
                place(lay, wx, wy);
            return WaitFor(1000, [&] { return seen(start) >= n; });
        });
    };
    const auto clickStart = [&](const CTableLayout& lay, long wx, long wy) {
        if (lay.startX != 0 || lay.startY != 0)
            input.Click(static_cast<int>(wx + lay.startX), static_cast<int>(wy + lay.startY));
    };
    // The result window stands at the scene's centre, its continue button 36
    // above its foot.
    const auto clickContinueThenStart = [&](const CTableLayout& lay, long wx, long wy) {
        const long cx = lay.l + (lay.r - lay.l) / 2, cy = lay.t + (lay.b - lay.t) / 2;
        input.Click(static_cast<int>(wx + cx), static_cast<int>(wy + cy + lay.resultH / 2 - 36));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        clickStart(lay, wx, wy);
    };
    int status = -1;
    {
        mjtest::CServerThread server(WriteServerSettings(dir, linkIni, dir.Disk("scenario.ini")));
        CChildProcess hall;
        ASSERT_TRUE(StartHall(hall, dir, server.Port()));
        // The day's one grant, claimed at the entry: the player holds the top-up.
        EXPECT_TRUE(WaitFor(40000, [&] {
            return seen({"\"seat\":0,", "\"dir\":\"reply\",\"code\":10,\"request\":214000,"}) == 1 &&
                   seen({"\"seat\":0,", "\"dir\":\"out\",\"code\":211600,"}) >= 1;
        })) << seatLog();
        EXPECT_TRUE(pressUntilStart(1, clickStart)) << "the first start\n" << seatLog();
        EXPECT_TRUE(WaitFor(30000, [&] { return seen({"\"event\":\"result\""}) == 1; })) << seatLog();
        // The result window is shown once the view has noted the hand's end.
        EXPECT_TRUE(
            WaitFor(10000, [&] { return GameLogs(dir).find("hand end multipliers:") != std::string::npos; }));
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        EXPECT_TRUE(pressUntilStart(2, clickContinueThenStart)) << "the start after the hand\n" << seatLog();
        EXPECT_TRUE(WaitFor(10000, [&] {
            return seen({"\"seat\":0,", "\"dir\":\"out\",\"code\":211110,"}) == 1;
        })) << seatLog();
        // Shown, and kept for people whatever it shows.
        std::string shown;
        EXPECT_TRUE(WaitFor(10000, [&] {
            shown = dir.Read("report.json");
            return shown.find(CReportLine::Escape("玩家的银子不够了，这一桌游戏结束。")) != std::string::npos;
        })) << shown;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        mjtest::CScreenImage shot;
        EXPECT_TRUE(x.Screenshot(&shot, &why, png)) << why;
        // Nothing is pressed: the box's countdown ends the game.
        EXPECT_FALSE(hall.IsRunning(30000)) << "the game ends with the box";
        status = hall.ExitStatus();
    }
    input.Close();
    x.Stop();
    const std::string hallLog = dir.Read("hall.jsonl");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << dir.Read("output.txt") << hallLog;
    EXPECT_FALSE(LinesWith(hallLog, {"{\"code\":2,"}).empty()) << "the usual exit notice\n" << hallLog;
    const std::vector<std::string> ends = LinesWith(hallLog, {"\"client ended\""});
    ASSERT_FALSE(ends.empty()) << hallLog;
    EXPECT_NE(ends.back().find("\"status\":0}"), std::string::npos) << hallLog;
    // One claim in all: after the hand the game knew the day's grants used up.
    EXPECT_EQ(seen({"\"seat\":0,", "\"dir\":\"in\",\"code\":214000,"}), 1u) << seatLog();
}
