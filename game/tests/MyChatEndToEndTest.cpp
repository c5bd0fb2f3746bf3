// End to end under Xvfb: the stand-in hall starts the game's program (with a
// recording sound device, see MyChatClient.cpp) against the stand-in game
// server; once the table is drawn, two of the server's bots say quick-chat
// phrase 5, a woman at the next seat and a man at the opposite one. The
// program plays the phrase's voice once in each speaker's gender, the bytes
// of the generated voice packs, and shows both bubbles (the bubble picture's
// body colour covers two more areas of the screen). The screenshot is kept as
// /tmp/game_chat_e2e_1280x1024.png. Skipped when Xvfb or xwd is not installed.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/MusicModule.h"
#include "engine/core/ResourceModule.h"
#include "game/MyQuickChat.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/PushClient.h"
#include "testsupport/ServerThread.h"
#include "testsupport/TempFolder.h"
#include "testsupport/Xvfb.h"

namespace {

// How long the game stays before the hall reports a player gone.
constexpr int kStayMs = 25000;
constexpr int kPhrase = 5;
// The side panels take the screen's right part.
constexpr int kPanelsWidth = 260;
// Most of a 187 x 140 bubble shows its body.
constexpr size_t kBubbleBodyLeast = 12000;
// The generated bubble picture's body shades from #3c4c42 down to #223428.
bool BubbleBody(uint32_t c) {
    const int r = static_cast<int>(c >> 16 & 0xFF), g = static_cast<int>(c >> 8 & 0xFF),
              b = static_cast<int>(c & 0xFF);
    return r >= 0x20 && r <= 0x3e && g >= 0x32 && g <= 0x4e && b >= 0x26 && b <= 0x44 && g - r >= 10 &&
           g - r <= 24;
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
    CEnvVar(const CEnvVar&) = delete;
    CEnvVar& operator=(const CEnvVar&) = delete;

private:
    std::string m_name;
    std::string m_before;
    bool m_had = false;
};

// The hall's room with the player at seat 2 among three bots: a woman at
// seat 3 (the next seat) and a man at seat 0; the departure moved late.
// The file is UTF-8, while this program's own literals are GBK.
std::string ChatScenario() {
    std::string s = mjtest::ReadWholeFile(GAME_SCENARIO_DIR "/fixtures/hall_exchange.ini");
    const auto u8 = [](const char8_t* p) { return std::string(reinterpret_cast<const char*>(p)); };
    const struct {
        const char* pszFrom;
        std::string to;
    } moves[] = {
        {"Number=5\n", "Number=5\nSeats=bot bot player bot\n"},
        {"[SEAT0]\nId=1000\n", "[SEAT0]\nId=1000\nSex=0\n"},
        {"[SEAT2]\n", "[SEAT1]\nId=1003\nName=" + u8(u8"南风") + "\n\n[SEAT2]\n"},
        {"[SEAT3]\nId=1002\n", "[SEAT3]\nId=1002\nSex=1\n"},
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

// The hash the recording device logs for a stream's bytes.
std::string Fnv(const BYTE* p, DWORD n) {
    uint32_t hash = 2166136261u;
    for (DWORD i = 0; i < n; ++i) hash = (hash ^ p[i]) * 16777619u;
    char sz[16];
    std::snprintf(sz, sizeof sz, "%08x", hash);
    return sz;
}

// How often the sound log plays the stream made of the bytes with that hash.
int Plays(const std::string& log, const std::string& hash) {
    std::istringstream in(log);
    std::vector<std::string> handles;
    std::string verb, handle, length, h;
    int n = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        words >> verb >> handle;
        if (verb == "stream" && words >> length >> h && h == hash) handles.push_back(handle);
        if (verb == "play")
            for (const std::string& k : handles) n += k == handle ? 1 : 0;
    }
    return n;
}

// Pixels left of the side panels that pass the test.
template <class Test>
size_t CountOnTable(const mjtest::CScreenImage& shot, Test test) {
    size_t n = 0;
    for (int y = 0; y < shot.nHeight; ++y)
        for (int x = 0; x < shot.nWidth - kPanelsWidth; ++x) n += test(shot.At(x, y) & 0xFFFFFFu) ? 1 : 0;
    return n;
}

template <class Test>
bool WaitFor(int nMs, Test test) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(nMs);
    while (std::chrono::steady_clock::now() < until) {
        if (test()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return test();
}

TEST(MyChatEndToEnd, ABotsPhraseIsSpokenInItsGenderAndShownInItsBubble) {
    if (!mjtest::CXvfbDisplay::Available()) GTEST_SKIP() << "Xvfb or xwd (x11-apps) is not installed";
    // The phrase's two voices as the generated packs hold them.
    std::string hashes[2];
    {
        ResourceModule res;
        const char* const packs[2] = {"/female_sound_chat.vtr", "/male_sound_chat.vtr"};
        const char* const speakers[2] = {"female_chat_", "male_chat_"};
        for (int g = 0; g < 2; ++g) {
            ASSERT_GT(res.LoadPackFile((std::string(GAME_SKINS_DIR) + packs[g]).c_str()), 0) << packs[g];
            const std::string name =
                speakers[g] + std::string(QuickChatPhrases()[kPhrase].GetString()) + ".ogg";
            DWORD dwSize = 0;
            const BYTE* pData = res.GetData(MusicModule::SoundKey(name.c_str()), &dwSize);
            ASSERT_NE(pData, nullptr) << speakers[g];
            hashes[g] = Fnv(pData, dwSize);
        }
        ASSERT_NE(hashes[0], hashes[1]);
    }
    const std::string scenario = ChatScenario();
    ASSERT_FALSE(scenario.empty());

    // Wide enough for the bubbles of the far seats beside the table.
    const int W = 1280, H = 1024;
    mjtest::CXvfbDisplay x;
    ASSERT_TRUE(x.Start(W, H)) << "Xvfb did not start";
    mjtest::CTempFolder dir;
    const std::string linkIni = mjtest::ReadWholeFile(GAME_LINK_INI);
    ASSERT_FALSE(linkIni.empty());
    std::filesystem::create_directories(dir.Disk("prog"));
    std::filesystem::copy_file(CHAT_CLIENT, dir.Disk("prog/pavu"));
    dir.Write("prog/netlink.ini", linkIni);
    dir.Write("prog/pavu.ini", "[GAMESET]\r\nSoundEffect=1\r\nSoundVolume=80\r\nKeepSilence=0\r\n");
    std::filesystem::create_directory_symlink(GAME_SKINS_DIR, dir.Disk("prog/skins"));
    std::filesystem::create_directory_symlink(GAME_RESOURCES_DIR, dir.Disk("prog/resources"));
    dir.Write("scenario.ini", scenario);
    mjtest::WriteWholeFile(dir.Disk("server.ini"),
                           linkIni +
                               "\n[SERVER]\nPort=0\nPushPort=any\nTables=8\nRoomId=200\n"
                               "Bots=3\nBotDelayMs=0\nVersionMajor=2\nVersionMinor=1\n"
                               "Scenario=" +
                               dir.Disk("scenario.ini") + "\nSeatLog=" + dir.Disk("seat.jsonl") + "\n");
    dir.Write("lsan.supp", "leak:libfontconfig.so\nleak:libSDL2\nleak:libdbus-1.so\nleak:libX11\n");
    const char* pszLsan = getenv("LSAN_OPTIONS");
    CEnvVar lsan("LSAN_OPTIONS", (pszLsan != nullptr ? std::string(pszLsan) + ":" : std::string()) +
                                     "suppressions=" + dir.Disk("lsan.supp"));
    CEnvVar system("MJ_SYSTEM_DIR", dir.Disk("root/system"));
    CEnvVar display("DISPLAY", x.Display());
    CEnvVar video("SDL_VIDEODRIVER", "x11");
    CEnvVar sounds("MJ_SOUND_LOG", dir.Disk("sounds.txt"));

    const std::string png = "/tmp/game_chat_e2e_1280x1024.png";
    mjtest::CScreenImage shot;
    size_t nBodyBefore = 0, nBodyAfter = 0;
    int status = -1;
    {
        mjtest::CServerThread server(dir.Disk("server.ini"));
        CChildProcess hall;
        ASSERT_TRUE(hall.Start(
            {HALL_PROGRAM, "--scenario", dir.Disk("scenario.ini"), "--client", dir.Disk("prog/pavu"),
             "--settings", GAME_LINK_INI, "--root", dir.Disk("root"), "--server",
             "127.0.0.1:" + std::to_string(server.Port()), "--log", dir.Disk("hall.jsonl")},
            dir.Disk("output.txt").c_str()));
        // At the table: the program has entered it and drawn its screen.
        const bool bSeated = WaitFor(kStayMs - 8000, [&] {
            std::string why;
            return dir.Read("seat.jsonl").find("\"code\":210200,") != std::string::npos &&
                   x.Screenshot(&shot, &why) &&
                   CountOnTable(shot, [](uint32_t c) { return c == 0; }) < static_cast<size_t>(W) * H / 2;
        });
        EXPECT_TRUE(bSeated) << dir.Read("seat.jsonl");
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        std::string why;
        if (x.Screenshot(&shot, &why)) nBodyBefore = CountOnTable(shot, BubbleBody);
        for (int nSeat : {3, 0})
            EXPECT_EQ(mjtest::PushLine(server.PushPort(), "table 5 seat " + std::to_string(nSeat) +
                                                              " says phrase " + std::to_string(kPhrase)),
                      "ok");
        // Both voices, then both bubbles (shown for five seconds).
        EXPECT_TRUE(WaitFor(15000, [&] {
            const std::string log = dir.Read("sounds.txt");
            return Plays(log, hashes[0]) >= 1 && Plays(log, hashes[1]) >= 1;
        })) << dir.Read("sounds.txt");
        WaitFor(3000, [&] {
            std::string w;
            if (!x.Screenshot(&shot, &w)) return false;
            nBodyAfter = CountOnTable(shot, BubbleBody);
            return nBodyAfter >= nBodyBefore + 2 * kBubbleBodyLeast;
        });
        EXPECT_TRUE(x.Screenshot(&shot, &why, png)) << why;
        EXPECT_FALSE(hall.IsRunning(60000)) << "the hall ends with the game";
        status = hall.ExitStatus();
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << dir.Read("output.txt");

    // Each voice once, the woman's and the man's.
    const std::string log = dir.Read("sounds.txt");
    EXPECT_EQ(Plays(log, hashes[0]), 1) << log;
    EXPECT_EQ(Plays(log, hashes[1]), 1) << log;
    // Two bubbles: most of each 187 x 140 picture shows its body.
    EXPECT_GE(nBodyAfter, nBodyBefore + 2 * kBubbleBodyLeast)
        << "before " << nBodyBefore << ", after " << nBodyAfter << "; see " << png;
}

}  // namespace
