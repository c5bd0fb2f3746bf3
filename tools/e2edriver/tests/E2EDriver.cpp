// mje2e <artefact folder> [scenario ...]: the end-to-end driver. For each
// scenario it starts a private X server, the web stand-in, the stand-in game
// server (with its push port and seat log) and the stand-in hall, which
// starts the game (build/game/pavu, its own copy per scenario); it plays
// the scenario at the X server as a person would (pointer and keys through
// the test extension), reads the game's debug report of what its window
// shows (MJ_E2E_REPORT, framework/panels/WindowReport.h), takes
// screenshots and checks them by
// pixel, checks the hall's JSON log and the server's seat log, and stops
// every process it started by its id. Each check prints one "ok" or "FAIL"
// line; the exit status is 0 only when every check held.
//
// Scenarios (all by default): table, lost_hall, lost_server, safebox,
// match, links, hostile, relaunch, replay, lost_x. Everything it keeps for people (screenshots, logs,
// reports) stays under the artefact folder, one sub-folder per scenario.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "framework/app/ReportLine.h"
#include "net/PacketCodec.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WebStandIn.h"
#include "testsupport/XInput.h"
#include "testsupport/Xvfb.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kScreenW = 1280;
constexpr int kScreenH = 800;
// Generous on a loaded machine running sanitizer builds; every wait polls.
constexpr int kStartWaitMs = 40000;
constexpr int kStepWaitMs = 15000;

int g_nFailed = 0;
std::string g_scenario;

void Check(bool bOk, const std::string& what, const std::string& detail = "") {
    if (bOk) {
        printf("ok   %s: %s\n", g_scenario.c_str(), what.c_str());
    } else {
        ++g_nFailed;
        printf("FAIL %s: %s%s%s\n", g_scenario.c_str(), what.c_str(), detail.empty() ? "" : " -- ",
               detail.c_str());
    }
    fflush(stdout);
}

void Figure(const std::string& name, double value, const char* pszUnit) {
    printf("figure %s: %s %.1f %s\n", g_scenario.c_str(), name.c_str(), value, pszUnit);
    fflush(stdout);
}

long long MsSince(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

void Pause(int nMs) {
    std::this_thread::sleep_for(std::chrono::milliseconds(nMs));
}

std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& data) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << data;
}

// Polls until the test holds (every 20 ms) or the time is up.
bool WaitFor(int nMs, const std::function<bool()>& test) {
    const Clock::time_point start = Clock::now();
    for (;;) {
        if (test()) return true;
        if (MsSince(start) > nMs) return false;
        Pause(20);
    }
}

// ---------------------------------------------------------------- reading reports and logs

long long JsonInt(const std::string& line, const std::string& key, long long def = -1) {
    const size_t at = line.find("\"" + key + "\":");
    if (at == std::string::npos) return def;
    return std::atoll(line.c_str() + at + key.size() + 3);
}

struct Box {
    long x = 0, y = 0, w = 0, h = 0;
    bool ok = false;
    long cx() const { return x + w / 2; }
    long cy() const { return y + h / 2; }
};

Box JsonRect(const std::string& line, const std::string& key) {
    Box b;
    const size_t at = line.find("\"" + key + "\":[");
    if (at == std::string::npos) return b;
    b.ok = sscanf(line.c_str() + at + key.size() + 3, "[%ld,%ld,%ld,%ld]", &b.x, &b.y, &b.w, &b.h) == 4;
    return b;
}

// The quoted array of a report key, as its escaped texts.
std::vector<std::string> JsonTexts(const std::string& line, const std::string& key) {
    std::vector<std::string> out;
    size_t at = line.find("\"" + key + "\":[");
    if (at == std::string::npos) return out;
    at += key.size() + 4;
    while (at < line.size() && line[at] == '"') {
        size_t end = at + 1;
        while (end < line.size() && line[end] != '"') end += line[end] == '\\' ? 2 : 1;
        out.push_back(line.substr(at + 1, end - at - 1));
        at = end + 1;
        if (at < line.size() && line[at] == ',') ++at;
    }
    return out;
}

std::string JsonText(const std::string& line, const std::string& key) {
    size_t at = line.find("\"" + key + "\":\"");
    if (at == std::string::npos) return "";
    at += key.size() + 4;
    size_t end = at;
    while (end < line.size() && line[end] != '"') end += line[end] == '\\' ? 2 : 1;
    return line.substr(at, end - at);
}

bool Has(const std::string& text, const std::string& needle) {
    return text.find(needle) != std::string::npos;
}

// A report text holds a text as written by the game.
bool Shows(const std::string& escaped, const std::string& text) {
    return Has(escaped, CReportLine::Escape(text));
}

// The lines of a JSON-lines log holding every fragment.
std::vector<std::string> LinesWith(const std::string& log, const std::vector<std::string>& fragments) {
    std::vector<std::string> out;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        bool all = true;
        for (const std::string& f : fragments) all = all && Has(line, f);
        if (all) out.push_back(line);
    }
    return out;
}

// ---------------------------------------------------------------- screenshots as PNG files

void PutBig32(std::string* pOut, uint32_t v) {
    for (int i = 3; i >= 0; --i) pOut->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void PutChunk(std::string* pOut, const char* pszType, const std::string& data) {
    PutBig32(pOut, static_cast<uint32_t>(data.size()));
    const std::string body = std::string(pszType, 4) + data;
    pOut->append(body);
    PutBig32(pOut, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                               static_cast<uInt>(body.size()))));
}

// An 8-bit RGB PNG of the image (rows unfiltered).
bool WritePng(const mjtest::CScreenImage& img, const std::string& path) {
    std::string raw;
    raw.reserve(static_cast<size_t>(img.nHeight) * (static_cast<size_t>(img.nWidth) * 3 + 1));
    for (int y = 0; y < img.nHeight; ++y) {
        raw.push_back(0);
        for (int x = 0; x < img.nWidth; ++x) {
            const uint32_t c = img.At(x, y);
            raw.push_back(static_cast<char>((c >> 16) & 0xFF));
            raw.push_back(static_cast<char>((c >> 8) & 0xFF));
            raw.push_back(static_cast<char>(c & 0xFF));
        }
    }
    uLongf nPacked = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(nPacked, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &nPacked,
                  reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()), 6) != Z_OK)
        return false;
    packed.resize(nPacked);
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    PutBig32(&header, static_cast<uint32_t>(img.nWidth));
    PutBig32(&header, static_cast<uint32_t>(img.nHeight));
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter, no interlace
    PutChunk(&png, "IHDR", header);
    PutChunk(&png, "IDAT", packed);
    PutChunk(&png, "IEND", "");
    WriteFile(path, png);
    return fs::file_size(path) == png.size();
}

// ---------------------------------------------------------------- the run of one scenario

class CRun {
public:
    CRun(const std::string& artefacts, const std::string& name) : m_dir(artefacts + "/" + name) {
        fs::remove_all(m_dir);
        fs::create_directories(m_dir + "/prog");
        fs::create_directories(m_dir + "/root");
        fs::create_directories(m_dir + "/system");
    }
    ~CRun() { StopAll(); }

    const std::string& Dir() const { return m_dir; }
    // This run's copy of the game, the one the hall starts.
    std::string Client() const { return m_dir + "/prog/pavu"; }
    std::string HallLog() const { return ReadFile(m_dir + "/hall.jsonl"); }
    std::string SeatLog() const { return ReadFile(m_dir + "/seat.jsonl"); }
    std::string Report() const { return ReadFile(m_dir + "/report.json"); }
    // The pages the game handed to the browser, one a line.
    std::string BrowserLog() const { return ReadFile(m_dir + "/browser.txt"); }

    // The X server, the web stand-in, the server and the hall with the game.
    bool Start(const std::string& scenario, const std::string& notifyText) {
        if (!m_x.Start(kScreenW, kScreenH)) return Fail("the X server did not start");
        std::string why;
        if (!m_input.Open(m_x.Display(), &why)) return Fail(why);
        if (!m_web.Start()) return Fail("the web stand-in did not start");
        m_web.Put("notify/game/31.txt", notifyText);
        // The program folder: the game (linked, so that its process shows
        // this run's path), its link settings, its ini, the packs.
        std::error_code linkError;
        fs::create_hard_link(E2E_CLIENT, Client(), linkError);
        if (linkError) fs::copy_file(E2E_CLIENT, Client());
        const std::string link = ReadFile(std::string(E2E_PROGRAM_DIR) + "/netlink.ini");
        if (link.empty()) return Fail("no netlink.ini in " E2E_PROGRAM_DIR);
        std::string hostLink = link;
        if (const size_t at = hostLink.find("\nScheme=http"); m_bHttps && at != std::string::npos)
            hostLink.insert(at + 12, "s");
        WriteFile(m_dir + "/prog/netlink.ini", hostLink);
        // No advert rotation: it would show the advert tab's view at its
        // own time (10 s after the start by default), whatever page it holds.
        WriteFile(m_dir + "/prog/pavu.ini",
                  "[GAMESET]\r\nKeepSilence=0\r\nAdvertACMaxCount=0\r\n" + m_strAppIniExtra);
        fs::create_directory_symlink(std::string(E2E_PROGRAM_DIR) + "/skins", m_dir + "/prog/skins");
        fs::create_directory_symlink(std::string(E2E_PROGRAM_DIR) + "/resources", m_dir + "/prog/resources");
        // The scenario with the web stand-in's host.
        std::string sc = ReadFile(std::string(E2E_SCENARIO_DIR) + "/fixtures/" + scenario);
        if (sc.empty()) return Fail("no scenario " + scenario);
        for (size_t at; (at = sc.find("@WEB@")) != std::string::npos;) sc.replace(at, 5, m_web.Host());
        m_scenario = m_dir + "/scenario.ini";
        WriteFile(m_scenario, sc);
        // The table scripts a scenario names lie beside it.
        for (const auto& e : fs::directory_iterator(E2E_SCENARIO_DIR "/fixtures"))
            if (e.path().extension() == ".table")
                fs::copy_file(e.path(), m_dir + "/" + e.path().filename().string());
        // The server: any free port, a push port, the seat log.
        WriteFile(m_dir + "/server.ini", link +
                                             "\n[SERVER]\nPort=0\nPushPort=any\nTables=8\nBots=0\n"
                                             "BotDelayMs=" +
                                             std::to_string(m_nBotDelayMs) +
                                             "\nVersionMajor=2\nVersionMinor=1\nScenario=" + m_scenario +
                                             "\nSeatLog=" + m_dir + "/seat.jsonl\n");
        if (!m_server.Start({E2E_SERVER, m_dir + "/server.ini"}, (m_dir + "/server.log").c_str()))
            return Fail("the server did not start");
        if (!WaitFor(kStepWaitMs, [&] {
                const std::string log = ReadFile(m_dir + "/server.log");
                m_wPort = static_cast<WORD>(PortAfter(log, "listening on 127.0.0.1:"));
                m_wPush = static_cast<WORD>(PortAfter(log, "push port on 127.0.0.1:"));
                return m_wPort != 0 && m_wPush != 0;
            }))
            return Fail("the server named no ports: " + ReadFile(m_dir + "/server.log"));
        // The game's surroundings, which the hall hands on.
        setenv("DISPLAY", m_x.Display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("MJ_SYSTEM_DIR", (m_dir + "/system").c_str(), 1);
        setenv("MJ_E2E_REPORT", (m_dir + "/report.json").c_str(), 1);
        // Pages the game opens go to a recorder, never to a browser.
        WriteFile(m_dir + "/browser.sh", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + m_dir + "/browser.txt'\n");
        fs::permissions(m_dir + "/browser.sh", fs::perms::owner_all);
        setenv("BROWSER", (m_dir + "/browser.sh").c_str(), 1);
        m_started = Clock::now();
        if (!m_hall.Start({E2E_HALL, "--scenario", m_scenario, "--client", Client(), "--settings",
                           m_dir + "/prog/netlink.ini", "--root", m_dir + "/root", "--server",
                           "127.0.0.1:" + std::to_string(m_wPort), "--log", m_dir + "/hall.jsonl"},
                          (m_dir + "/hall.out").c_str()))
            return Fail("the hall did not start");
        return true;
    }

    // Waits for a report that passes the test; the last report goes to *pLine.
    bool WaitReport(int nMs, const std::function<bool(const std::string&)>& test, std::string* pLine) {
        return WaitFor(nMs, [&] {
            *pLine = Report();
            return !pLine->empty() && test(*pLine);
        });
    }

    // One line to the push port, answered "ok" or "error: ...".
    std::string Push(const std::string& line) {
        const int s = PushSocket();
        if (s < 0) return "error: no push port";
        const std::string out = line + "\n";
        std::string answer;
        if (write(s, out.data(), out.size()) == static_cast<ssize_t>(out.size())) {
            char c;
            while (read(s, &c, 1) == 1 && c != '\n') answer += c;
        }
        close(s);
        return answer;
    }

    bool Screenshot(const std::string& name, mjtest::CScreenImage* pImage) {
        std::string why;
        bool ok = m_x.Screenshot(pImage, &why);
        if (ok && !WritePng(*pImage, m_dir + "/" + name)) ok = false, why = "cannot write " + name;
        Check(ok, "screenshot " + name, why);
        return ok;
    }

    // The game builds its web addresses with https (before Start).
    void SetHttps() { m_bHttps = true; }
    // More of the game's own ini (before Start): [Test] IsMatch=1 makes it a match client.
    void SetAppIniExtra(const std::string& text) { m_strAppIniExtra = text; }
    // How long the server's bots think over each move (before Start).
    void SetBotDelay(int nMs) { m_nBotDelayMs = nMs; }
    // The X server goes away under the running game.
    void StopX() {
        m_input.Close();
        m_x.Stop();
    }
    bool HallRunning(DWORD dwMs) { return m_hall.IsRunning(dwMs); }
    int HallStatus() const { return m_hall.ExitStatus(); }
    mjtest::CXInput& Input() { return m_input; }
    Clock::time_point Started() const { return m_started; }

    // Everything this run started, by its own records of the ids.
    void StopAll() {
        m_hall.Stop(5000);
        StopGame();
        m_server.Stop(5000);
        m_web.Stop();
        m_input.Close();
        m_x.Stop();
        unsetenv("MJ_E2E_REPORT");
        unsetenv("MJ_E2E_STATES");
        unsetenv("MJ_E2E_RECORD");
        unsetenv("BROWSER");
    }

private:
    // The game the hall started, when it outlived the hall (it hangs once its
    // X server is gone): found by the id it reported, and only while that id
    // still runs this run's copy of the program.
    void StopGame() {
        const long long pid = JsonInt(Report(), "pid");
        if (pid <= 0) return;
        const std::string proc = "/proc/" + std::to_string(pid) + "/exe";
        auto isOurs = [&] {
            std::error_code ec;
            return fs::read_symlink(proc, ec).string() == Client();
        };
        if (!isOurs()) return;
        kill(static_cast<pid_t>(pid), SIGTERM);
        if (!WaitFor(3000, [&] { return !isOurs(); })) kill(static_cast<pid_t>(pid), SIGKILL);
        printf("note %s: the game outlived the hall and was stopped\n", g_scenario.c_str());
    }
    bool Fail(const std::string& why) {
        Check(false, "start", why);
        return false;
    }
    static long PortAfter(const std::string& log, const std::string& key) {
        const size_t at = log.find(key);
        return at == std::string::npos ? 0 : std::atol(log.c_str() + at + key.size());
    }
    int PushSocket();

    std::string m_dir;
    std::string m_scenario;
    mjtest::CXvfbDisplay m_x;
    mjtest::CXInput m_input;
    mjtest::CWebStandIn m_web;
    CChildProcess m_server;
    CChildProcess m_hall;
    WORD m_wPort = 0;
    WORD m_wPush = 0;
    Clock::time_point m_started;
    int m_nBotDelayMs = 0;
    std::string m_strAppIniExtra;
    bool m_bHttps = false;
};

int CRun::PushSocket() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(m_wPush);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(s);
        return -1;
    }
    return s;
}

// ---------------------------------------------------------------- pixel probes

// The processor time of every thread of a process, in nanoseconds, from the
// scheduler's own account (the first field of each thread's schedstat); -1
// when the process is gone.
long long ProcessCpuNs(long long pid) {
    std::error_code ec;
    long long total = 0;
    bool any = false;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        const std::string stat = ReadFile(task.path().string() + "/schedstat");
        if (stat.empty()) continue;  // a thread that ended meanwhile
        total += std::atoll(stat.c_str());
        any = true;
    }
    return any && !ec ? total : -1;
}

// Sleeps in 10 ms waits for about nMs and answers the processor time this
// thread spent, in percent of the time that passed.
double WakeLoopCpuPercent(int nMs) {
    auto threadNs = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
    };
    const long long cpu0 = threadNs();
    const Clock::time_point t0 = Clock::now();
    while (MsSince(t0) < nMs) poll(nullptr, 0, 10);
    const double wallNs = static_cast<double>(MsSince(t0)) * 1e6;
    return 100.0 * static_cast<double>(threadNs() - cpu0) / wallNs;
}

bool IsDark(uint32_t rgb) {
    return ((rgb >> 16) & 0xFF) < 16 && ((rgb >> 8) & 0xFF) < 16 && (rgb & 0xFF) < 16;
}

// Share of the points of a rectangle (a grid of 10 x 10) that the window drew
// (not the X server's black), and how many colours they hold.
void ProbeRect(const mjtest::CScreenImage& img, const Box& b, double* pDrawn, size_t* pColours) {
    int nDrawn = 0, nAll = 0;
    std::set<uint32_t> colours;
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j) {
            const long x = b.x + (b.w * (2 * i + 1)) / 20, y = b.y + (b.h * (2 * j + 1)) / 20;
            if (x < 0 || y < 0 || x >= img.nWidth || y >= img.nHeight) continue;
            const uint32_t c = img.At(static_cast<int>(x), static_cast<int>(y));
            ++nAll;
            if (!IsDark(c)) ++nDrawn;
            colours.insert(c);
        }
    *pDrawn = nAll == 0 ? 0.0 : static_cast<double>(nDrawn) / nAll;
    *pColours = colours.size();
}

// The frame's title-bar band (25 pixels) and the side panel strip were drawn.
void ProbeFrame(const mjtest::CScreenImage& img, const std::string& report) {
    const Box win = JsonRect(report, "window"), sub = JsonRect(report, "subsystem");
    Check(win.ok && win.w > 600 && win.h > 400, "the window is open and sized",
          "window " + std::to_string(win.w) + "x" + std::to_string(win.h));
    double drawn = 0;
    size_t colours = 0;
    ProbeRect(img, Box{win.x, win.y, win.w, 25, true}, &drawn, &colours);
    Check(drawn > 0.9 && colours >= 2, "the title-bar band is drawn",
          "drawn " + std::to_string(drawn) + ", colours " + std::to_string(colours));
    ProbeRect(img, sub, &drawn, &colours);
    Check(sub.ok && sub.w > 100 && drawn > 0.9 && colours >= 3, "the side panel strip is drawn",
          "drawn " + std::to_string(drawn) + ", colours " + std::to_string(colours));
}

// Share of the points of a rectangle that differ between two screenshots.
double Changed(const mjtest::CScreenImage& a, const mjtest::CScreenImage& b, const Box& r) {
    int nChanged = 0, nAll = 0;
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j) {
            const long x = r.x + (r.w * (2 * i + 1)) / 40, y = r.y + (r.h * (2 * j + 1)) / 40;
            if (x < 0 || y < 0 || x >= a.nWidth || y >= a.nHeight || a.nWidth != b.nWidth) continue;
            ++nAll;
            if (a.At(static_cast<int>(x), static_cast<int>(y)) !=
                b.At(static_cast<int>(x), static_cast<int>(y)))
                ++nChanged;
        }
    return nAll == 0 ? 0.0 : static_cast<double>(nChanged) / nAll;
}

// ---------------------------------------------------------------- checks shared by the scenarios

// No resource of the framework and panels was missing: neither the game's
// log nor its output names a picture or sound it could not find.
void CheckResources(CRun& run) {
    std::string logs = ReadFile(run.Dir() + "/hall.out");
    for (const auto& e : fs::recursive_directory_iterator(run.Dir() + "/prog"))
        if (e.path().extension() == ".log") logs += ReadFile(e.path().string());
    const std::vector<std::string> missing = LinesWith(logs, {"does not exists!"});
    const auto sound = LinesWith(logs, {"sound"});
    std::string soundMissing;
    for (const std::string& l : sound)
        if (Has(l, "missing") || Has(l, "not found") || Has(l, "cannot")) soundMissing += l + "\n";
    Check(missing.empty(), "no missing resource in the logs", missing.empty() ? "" : missing[0]);
    Check(soundMissing.empty(), "no missing sound in the logs", soundMissing);
}

// The game is up at its table: the window ready, the start data taken, the room entered.
bool WaitAtTable(CRun& run, std::string* pReport) {
    const bool ok = run.WaitReport(
        kStartWaitMs,
        [](const std::string& r) { return JsonInt(r, "ready_ms") > 0 && JsonInt(r, "table") == 3; }, pReport);
    Check(ok, "the game's window is ready at table 3", *pReport);
    if (!ok) return false;
    Figure("start-up to window ready (game clock)", static_cast<double>(JsonInt(*pReport, "ready_ms")), "ms");
    const bool entered = WaitFor(kStepWaitMs, [&] {
        return !LinesWith(run.SeatLog(), {"\"dir\":\"reply\"", "\"code\":210200,", "\"request\":200110,"})
                    .empty();
    });
    Check(entered, "the server answered the entry 200110 with 210200", run.SeatLog());
    return entered;
}

// Closes the window with its close button; the game leaves and ends.
void CloseAndCheckExit(CRun& run, const std::string& report, int nNotice) {
    const Box close = JsonRect(report, "close");
    Check(close.ok, "the close button is placed", report);
    if (!close.ok) return;
    run.Input().Click(static_cast<int>(close.cx()), static_cast<int>(close.cy()));
    const bool ended = !run.HallRunning(kStepWaitMs);
    Check(ended, "the game and the hall end after the close");
    if (!ended) return;
    const std::string hall = run.HallLog();
    Check(!LinesWith(hall, {"{\"code\":" + std::to_string(nNotice) + ","}).empty(),
          "the hall received the exit notice code " + std::to_string(nNotice), hall);
    Check(!LinesWith(hall, {"\"client ended\"", "\"status\":0"}).empty(), "the game exited with 0", hall);
}

// ---------------------------------------------------------------- the hall's channel

// What the game wrote to its own log.
std::string GameLog(CRun& run) {
    std::string logs;
    for (const auto& e : fs::recursive_directory_iterator(run.Dir() + "/prog"))
        if (e.path().extension() == ".log") logs += ReadFile(e.path().string());
    return logs;
}

// The hall's undecipherable and oversized records were dropped by the game,
// which took the whole record after them (the user list checks that); the
// undecipherable one is named in its log.
void CheckHallBadRecords(CRun& run) {
    const std::string hall = run.HallLog();
    Check(!LinesWith(hall, {"{\"step\":\"garbled\""}).empty() &&
              !LinesWith(hall, {"{\"step\":\"oversized\""}).empty(),
          "the hall sent an undecipherable and an oversized record", hall);
    std::string log;
    const bool dropped = WaitFor(kStepWaitMs, [&] {
        log = GameLog(run);
        return Has(log, "hall: code 4 of ") && Has(log, "does not decipher, dropped");
    });
    Check(dropped, "the game dropped the undecipherable record with a line in its log", log);
}

// The game's end of the hall's channel is an unnamed socket it inherited: no
// other process has a route to it. This process tries as a stranger would:
// through the game's descriptor in /proc (refused), and by looking for an
// address to connect to (there is none).
void CheckChannelHasNoRoute(const std::string& report) {
    const long long pid = JsonInt(report, "pid");
    std::string cmdline = ReadFile("/proc/" + std::to_string(pid) + "/cmdline");
    // argv[1] is the hall's line; its fourth field the channel's descriptor.
    const size_t arg1 = cmdline.find('\0');
    std::vector<std::string> fields;
    if (arg1 != std::string::npos) {
        std::istringstream in(cmdline.substr(arg1 + 1, cmdline.find('\0', arg1 + 1) - arg1 - 1));
        for (std::string f; std::getline(in, f, '|');) fields.push_back(f);
    }
    Check(fields.size() == 15, "the game's command line holds the hall's fifteen fields", cmdline);
    if (fields.size() != 15) return;
    const std::string fd = "/proc/" + std::to_string(pid) + "/fd/" + fields[3];
    std::error_code ec;
    const std::string target = fs::read_symlink(fd, ec).string();
    Check(target.rfind("socket:[", 0) == 0, "the channel is a socket the game holds", fd + " -> " + target);
    const int h = open(fd.c_str(), O_WRONLY | O_NONBLOCK);
    const int err = errno;
    Check(h < 0 && err == ENXIO, "a second process cannot open the game's channel to write to it",
          h >= 0 ? "opened" : strerror(err));
    if (h >= 0) close(h);
    // The socket's line in the table of local sockets names no path to connect to.
    const std::string inode = target.size() > 9 ? target.substr(8, target.size() - 9) : "?";
    bool found = false, named = false;
    std::istringstream table(ReadFile("/proc/net/unix"));
    for (std::string line; std::getline(table, line);) {
        std::istringstream cols(line);
        std::vector<std::string> c;
        for (std::string w; cols >> w;) c.push_back(w);
        if (c.size() >= 7 && c[6] == inode) {
            found = true;
            named = c.size() >= 8;
        }
    }
    Check(found && !named, "the channel has no address another process could reach",
          found ? "it is named" : "socket " + inode + " not listed");
}

// ---------------------------------------------------------------- the scenarios

void CloseAnsweringAndCheckExit(CRun& run, std::string* pReport, int nNotice);

// The room's notify text (the page starts with its mark) and what the chat
// shows of it: one link in the chat's own markup, and an HTML anchor, which
// is no markup of the chat and stays text.
const char* kNotifyPage =
    "<notify>e2e notify: the web stand-in greets the table, <url_text=https://127.0.0.1/e2e,the rules> "
    "<a href=\"https://127.0.0.1/other\">other</a>";
const char* kNotifyText = "e2e notify: the web stand-in greets the table";

void ScenarioTable(CRun& run) {
    if (!run.Start("e2e_table.ini", kNotifyPage)) return;
    std::string r;
    if (!WaitAtTable(run, &r)) return;
    Check(!LinesWith(run.HallLog(), {"{\"post\":37125,"}).empty(), "the hall saw the window ready (37125)",
          run.HallLog());

    // The user list: the four seated players and the three other room users
    // (the last of them sent by the hall after the start data, behind two bad records).
    auto missingIn = [](const std::string& l) {
        const std::vector<std::string> users = JsonTexts(l, "users");
        std::string missing;
        for (const char* id : {"7001:", "7002:", "7003:", "7004:", "7101:", "7102:", "7103:"}) {
            bool found = false;
            for (const std::string& u : users) found = found || u.rfind(id, 0) == 0;
            if (!found) missing += id;
        }
        return missing;
    };
    const bool listed = run.WaitReport(
        kStepWaitMs, [&](const std::string& l) { return missingIn(l).empty(); }, &r);
    const std::string missing = missingIn(r);
    Check(listed && missing.empty(), "the user list shows the 4 seated players and 3 room users",
          "missing " + missing + " in " + r);
    Check(Shows(r, "7001:东风甲") && Shows(r, "7103:路人三"), "the user list shows the names", r);
    CheckHallBadRecords(run);
    CheckChannelHasNoRoute(r);

    // The welcome line and the notify text of the web stand-in.
    const bool welcome = run.WaitReport(
        kStepWaitMs,
        [](const std::string& l) { return Shows(JsonText(l, "chat"), "您的位置：端到端房 第4桌"); }, &r);
    Check(welcome, "the chat shows the welcome line", JsonText(r, "chat"));
    const bool notify = run.WaitReport(
        kStepWaitMs, [](const std::string& l) { return Shows(JsonText(l, "chat"), kNotifyText); }, &r);
    Check(notify, "the chat shows the web stand-in's notify text", JsonText(r, "chat"));

    mjtest::CScreenImage shot;
    if (run.Screenshot("e2e_table.png", &shot)) ProbeFrame(shot, r);

    // Resident memory and idle processor at the table, the panels shown.
    const long long pid = JsonInt(r, "pid");
    Figure("resident memory at the table", static_cast<double>(JsonInt(r, "rss_kb")) / 1024.0, "MB");
    auto cpuTicks = [pid] {
        const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
        const size_t close = stat.rfind(')');
        if (close == std::string::npos) return -1LL;
        std::istringstream in(stat.substr(close + 2));
        std::string field;
        long long ticks = 0;
        for (int i = 3; i <= 15 && in >> field; ++i)
            if (i == 14 || i == 15) ticks += std::atoll(field.c_str());
        return ticks;
    };
    const long long before = cpuTicks();
    const long long beforeNs = ProcessCpuNs(pid);
    const Clock::time_point t0 = Clock::now();
    // MJ_E2E_IDLE_MS lengthens the rest, to profile the game at the table.
    const char* pszIdle = std::getenv("MJ_E2E_IDLE_MS");
    // Meanwhile the driver wakes every 10 ms doing nothing, as the game's run
    // step does (its 5 ms timer fires every 10 ms): its cost is the floor
    // that machine's wake-ups set.
    const double floor = WakeLoopCpuPercent(pszIdle != nullptr ? std::max(3000, std::atoi(pszIdle)) : 3000);
    const long long after = cpuTicks();
    const long long afterNs = ProcessCpuNs(pid);
    const double seconds = static_cast<double>(MsSince(t0)) / 1000.0;
    if (beforeNs >= 0 && afterNs >= beforeNs)
        Figure("idle processor at the table", 100.0 * static_cast<double>(afterNs - beforeNs) / 1e9 / seconds,
               "% of a core");
    Figure("a bare 10 ms wake-up loop on this machine meanwhile", floor, "% of a core");
    // The kernel's tick-sampled account: a thread woken in step with the
    // timer interrupt is caught running more often than it runs, so this one
    // reads high; kept to compare with earlier runs.
    if (before >= 0 && after >= before)
        Figure(
            "idle processor at the table, tick-sampled",
            100.0 * static_cast<double>(after - before) / static_cast<double>(sysconf(_SC_CLK_TCK)) / seconds,
            "% of a core");

    // A chat line typed at the input box reaches the server and comes back.
    const Box input = JsonRect(r, "input");
    Check(input.ok && input.w > 0, "the input box is placed", r);
    if (input.ok) {
        run.Input().Click(static_cast<int>(input.cx()), static_cast<int>(input.cy()));
        Pause(300);
        const std::string line = "hello from e2e";
        Check(run.Input().Type(line) && run.Input().Key("Return"), "the chat line is typed");
        const bool atServer = WaitFor(kStepWaitMs, [&] {
            return !LinesWith(run.SeatLog(), {"\"dir\":\"in\"", "\"code\":201211,"}).empty();
        });
        Check(atServer, "the chat line reached the server (201211)", run.SeatLog());
        const bool echoed = run.WaitReport(
            kStepWaitMs,
            [&](const std::string& l) {
                return Shows(JsonText(l, "chat"), line) && JsonInt(l, "chat_echoed") == 1;
            },
            &r);
        Check(echoed, "the chat line came back into the chat", JsonText(r, "chat"));
        if (echoed) Figure("chat round trip", static_cast<double>(JsonInt(r, "chat_echo_ms")), "ms");
    }
    const std::string chat = JsonText(r, "chat");
    Check(Shows(chat, "the rules") && !Has(chat, "url_text"), "the notify text's link is drawn as a link",
          chat);
    Check(JsonText(r, "advert_page").empty() && JsonInt(r, "advert_refused") >= 1 &&
              !JsonRect(r, "advert_view").ok,
          "without its host on the advert list the advert page is refused", r);
    Check(JsonInt(r, "chat_links") == 1,
          "the notify text's link is the chat's only link (none from the server's lines or the HTML anchor)",
          r);

    CloseAndCheckExit(run, r, 2);
    const std::string seat = run.SeatLog();
    Check(!LinesWith(seat, {"\"dir\":\"in\"", "\"code\":201130,"}).empty(),
          "the game left the table (201130)", seat);
    Check(!LinesWith(seat, {"\"dir\":\"in\"", "\"code\":201125,"}).empty(),
          "the game told the server (201125)", seat);
    CheckResources(run);
}

void ScenarioLostHall(CRun& run) {
    if (!run.Start("e2e_lost_hall.ini", kNotifyPage)) return;
    std::string r;
    if (!WaitAtTable(run, &r)) return;
    Clock::time_point closed;
    const bool sawClose = WaitFor(kStepWaitMs, [&] {
        closed = Clock::now();
        return !LinesWith(run.HallLog(), {"{\"step\":\"close\""}).empty();
    });
    Check(sawClose, "the hall closed its channel", run.HallLog());
    if (!sawClose) return;
    const bool ended = !run.HallRunning(10000);
    const long long ms = MsSince(closed);
    Check(ended, "the game quit after the hall vanished");
    if (ended) {
        Figure("quit after the hall vanished", static_cast<double>(ms), "ms");
        Check(ms < 3000, "the game quit within about 1.5 s (3 s allowed on a loaded machine)",
              std::to_string(ms) + " ms");
    }
    CheckResources(run);
}

// The X server vanishes: the game must end on its own, not hang.
void ScenarioLostX(CRun& run) {
    if (!run.Start("e2e_table.ini", kNotifyPage)) return;
    std::string r;
    if (!WaitAtTable(run, &r)) return;
    const long long pid = JsonInt(r, "pid");
    const std::string exe = "/proc/" + std::to_string(pid) + "/exe";
    const std::string copy = run.Client();
    auto running = [&] {
        std::error_code ec;
        return fs::read_symlink(exe, ec).string() == copy;
    };
    Check(pid > 0 && running(), "the game runs at the table", r);
    const Clock::time_point gone = Clock::now();
    run.StopX();
    const bool ended = WaitFor(10000, [&] { return !running(); });
    Check(ended, "the game ended after its X server was gone");
    if (ended) Figure("end after the X server was gone", static_cast<double>(MsSince(gone)), "ms");
    const std::string out = ReadFile(run.Dir() + "/hall.out");
    Check(Has(out, "the connection to the X server is lost"), "the game said why it ended", out);
}

// The server drops the game's link while a hand runs at its table: the
// lost-connection box, then on close the hall is told the game was lost
// (exit notice code 5).
void ScenarioLostServer(CRun& run) {
    run.SetBotDelay(400);  // the hand lasts well beyond the drop
    if (!run.Start("e2e_lost_round.ini", kNotifyPage)) return;
    std::string r;
    const bool watching = run.WaitReport(
        kStartWaitMs,
        [](const std::string& l) {
            return JsonInt(l, "ready_ms") > 0 && JsonInt(l, "table") == 3 && JsonInt(l, "round") == 1;
        },
        &r);
    Check(watching, "the game is at table 3 with the hand running", r);
    if (!watching) return;
    const bool running = WaitFor(kStepWaitMs, [&] {
        return !LinesWith(run.SeatLog(), {"\"dir\":\"reply\"", "\"code\":210200,", "\"request\":200110,"})
                    .empty();
    });
    // Its arrival starts the hand: entered at the idle table, it watches the hand from its start.
    Check(running, "the server answered the entry before the hand it starts (210200)", run.SeatLog());
    run.WaitReport(
        kStepWaitMs, [](const std::string& l) { return Shows(JsonText(l, "chat"), kNotifyText); }, &r);
    mjtest::CScreenImage before, after;
    run.Screenshot("e2e_before_drop.png", &before);
    Check(run.Push("drop 7201") == "ok", "the server dropped the game's link during the hand");
    const bool boxed = run.WaitReport(
        kStepWaitMs, [](const std::string& l) { return !JsonTexts(l, "boxes").empty(); }, &r);
    Check(boxed && Shows(r, "与服务器连接断开"), "the lost-connection box shows", r);
    if (boxed) {
        Pause(1000);  // the box slides in
        if (run.Screenshot("e2e_lost_server.png", &after)) {
            const Box win = JsonRect(r, "window");
            const Box mid{win.x + win.w / 4, win.y + win.h / 4, win.w / 2, win.h / 2, true};
            const double changed = Changed(before, after, mid);
            Check(changed > 0.05, "the box is drawn over the window's middle",
                  std::to_string(changed * 100) + "% changed");
        }
    }
    r = run.Report();
    const Box close = JsonRect(r, "close");
    Check(close.ok, "the close button is placed", r);
    if (close.ok) run.Input().Click(static_cast<int>(close.cx()), static_cast<int>(close.cy()));
    Check(!run.HallRunning(kStepWaitMs), "the game ends after the close");
    const std::string hall = run.HallLog();
    Check(!LinesWith(hall, {"{\"code\":5,", "\"lost\":1,"}).empty() &&
              LinesWith(hall, {"{\"code\":2,"}).empty(),
          "the hall received the exit notice code 5 (lost during a game), not 2", hall);
    Check(!LinesWith(hall, {"\"client ended\"", "\"status\":0"}).empty(), "the game exited with 0", hall);
    CheckResources(run);
}

// Clicks the middle of a reported rectangle once it is reported.
bool ClickWhenShown(CRun& run, const std::string& key, std::string* pReport) {
    const bool shown = run.WaitReport(
        kStepWaitMs, [&](const std::string& l) { return JsonRect(l, key).ok; }, pReport);
    Check(shown, key + " is shown", *pReport);
    if (!shown) return false;
    const Box b = JsonRect(*pReport, key);
    run.Input().Click(static_cast<int>(b.cx()), static_cast<int>(b.cy()));
    Pause(200);
    return true;
}

// The protection password typed on the keypad (its keys move on each showing).
bool TypeOnKeyPad(CRun& run, const std::string& digits, std::string* pReport) {
    if (!run.WaitReport(
            kStepWaitMs, [](const std::string& l) { return JsonRect(l, "pad_ok").ok; }, pReport))
        return false;
    for (const char d : digits) {
        const Box b = JsonRect(*pReport, std::string("digit") + d);
        if (!b.ok) return false;
        run.Input().Click(static_cast<int>(b.cx()), static_cast<int>(b.cy()));
        Pause(100);
    }
    return true;
}

// Opens the safe box from the system bar's silver menu (its last item).
bool OpenSafeBox(CRun& run, std::string* pReport) {
    if (!ClickWhenShown(run, "silver_button", pReport)) return false;
    const bool menu = run.WaitReport(
        kStepWaitMs, [](const std::string& l) { return JsonRect(l, "menu0").ok; }, pReport);
    Check(menu, "the silver menu opens", *pReport);
    if (!menu) return false;
    int nLast = 0;
    while (JsonRect(*pReport, "menu" + std::to_string(nLast + 1)).ok) ++nLast;
    return ClickWhenShown(run, "menu" + std::to_string(nLast), pReport);
}

void ScenarioSafeBox(CRun& run) {
    if (!run.Start("e2e_table.ini", kNotifyPage)) return;
    std::string r;
    if (!WaitAtTable(run, &r) || !OpenSafeBox(run, &r)) return;
    const bool open = run.WaitReport(
        kStepWaitMs, [](const std::string& l) { return JsonInt(l, "safebox_balance") == 50000; }, &r);
    Check(open, "the safe box opens with the server's 50000", r);
    if (!open) return;
    // A deposit of 1000.
    if (!ClickWhenShown(run, "safebox_save", &r) || !ClickWhenShown(run, "save_amount", &r)) return;
    run.Input().Type("1000");
    if (!ClickWhenShown(run, "save_ok", &r)) return;
    // The question whether to move the silver, answered yes.
    if (!ClickWhenShown(run, "box_ok", &r)) return;
    const bool saved = WaitFor(kStepWaitMs, [&] {
        return !LinesWith(run.SeatLog(), {"\"dir\":\"in\"", "\"code\":200042,"}).empty();
    });
    Check(saved, "the deposit reached the server (200042)", run.SeatLog());
    // The deposit's notice, acknowledged.
    const bool told = run.WaitReport(
        kStepWaitMs, [](const std::string& l) { return Shows(l, "银子已经存入保险箱"); }, &r);
    Check(told, "the deposit is confirmed in a box", r);
    Pause(500);
    if (!ClickWhenShown(run, "box_ok", &r)) return;
    // A withdrawal of 500, confirmed with the protection password on the keypad.
    Pause(500);
    r = run.Report();
    if (!JsonRect(r, "safebox_take").ok && !OpenSafeBox(run, &r)) return;
    if (!ClickWhenShown(run, "safebox_take", &r) || !ClickWhenShown(run, "take_amount", &r)) return;
    run.Input().Type("500");
    if (!ClickWhenShown(run, "take_ok", &r)) return;
    const bool pad = run.WaitReport(
        kStepWaitMs, [](const std::string& l) { return JsonRect(l, "pad_ok").ok; }, &r);
    Check(pad, "the keypad asks for the protection password", r);
    if (!pad) return;
    Pause(500);
    mjtest::CScreenImage shot;
    if (run.Screenshot("e2e_keypad.png", &shot)) {
        double drawn = 0;
        size_t colours = 0;
        const Box first = JsonRect(r, "digit0"), ok = JsonRect(r, "pad_ok");
        long left = first.x, top = first.y, right = ok.x + ok.w, bottom = ok.y + ok.h;
        for (const char* key : {"digit1", "digit2", "digit3", "digit4", "digit5", "digit6", "digit7",
                                "digit8", "digit9", "pad_back"}) {
            const Box k = JsonRect(r, key);
            left = std::min(left, k.x), top = std::min(top, k.y);
            right = std::max(right, k.x + k.w), bottom = std::max(bottom, k.y + k.h);
        }
        ProbeRect(shot, Box{left, top, right - left, bottom - top, true}, &drawn, &colours);
        Check(drawn > 0.9 && colours >= 3, "the keypad's keys are drawn",
              "drawn " + std::to_string(drawn) + ", colours " + std::to_string(colours));
    }
    Check(TypeOnKeyPad(run, "12345678", &r), "the password is typed on the keypad's keys");
    Pause(300);
    run.Screenshot("e2e_keypad_typed.png", &shot);
    ClickWhenShown(run, "pad_ok", &r);
    const bool taken = WaitFor(kStepWaitMs, [&] {
        return !LinesWith(run.SeatLog(), {"\"dir\":\"in\"", "\"code\":200041,"}).empty();
    });
    Check(taken, "the withdrawal reached the server (200041)", run.SeatLog());
    // The withdrawal's notice, acknowledged; then the window is closed.
    const bool tookOut = run.WaitReport(
        kStepWaitMs,
        [](const std::string& l) { return Shows(l, "银子已经成功划入") && JsonRect(l, "box_ok").ok; }, &r);
    Check(tookOut, "the withdrawal is confirmed in a box", r);
    Pause(500);
    ClickWhenShown(run, "box_ok", &r);
    Pause(500);
    r = run.Report();
    CloseAnsweringAndCheckExit(run, &r, 2);
    CheckResources(run);
}

// ---------------------------------------------------------------- the match

// Closes the window: the close button, then the question's OK when one is
// asked; the game ends with the given exit notice.
void CloseAnsweringAndCheckExit(CRun& run, std::string* pReport, int nNotice) {
    const Box close = JsonRect(*pReport, "close");
    Check(close.ok, "the close button is placed", *pReport);
    if (!close.ok) return;
    run.Input().Click(static_cast<int>(close.cx()), static_cast<int>(close.cy()));
    if (run.HallRunning(3000)) {
        if (run.WaitReport(
                kStepWaitMs, [](const std::string& l) { return JsonRect(l, "box_ok").ok; }, pReport)) {
            const Box ok = JsonRect(*pReport, "box_ok");
            run.Input().Click(static_cast<int>(ok.cx()), static_cast<int>(ok.cy()));
        }
    }
    const bool ended = !run.HallRunning(kStepWaitMs);
    Check(ended, "the game and the hall end after the close");
    if (!ended) return;
    const std::string hall = run.HallLog();
    Check(!LinesWith(hall, {"{\"code\":" + std::to_string(nNotice) + ","}).empty(),
          "the hall received the exit notice code " + std::to_string(nNotice), hall);
    Check(!LinesWith(hall, {"\"client ended\"", "\"status\":0"}).empty(), "the game exited with 0", hall);
}

// A match-mode game started by the hall with its match data follows the
// server's timeline: the countdown, the begin, the table, the ranking in the
// side panels, the end and the result dialog; then it is closed.
void ScenarioMatch(CRun& run) {
    run.SetAppIniExtra("[Test]\r\nIsMatch=1\r\n");
    if (!run.Start("e2e_match.ini", kNotifyPage)) return;
    std::string r;
    const bool counting = run.WaitReport(
        kStartWaitMs,
        [](const std::string& l) {
            return JsonRect(l, "countdown").ok && Shows(JsonText(l, "countdown_text"), "比赛倒计时:1分2");
        },
        &r);
    Check(counting, "the countdown shows about a minute and a half", r);
    if (!counting) return;
    Figure("start-up to window ready (game clock)", static_cast<double>(JsonInt(r, "ready_ms")), "ms");
    Check(!LinesWith(run.HallLog(), {"{\"post\":37144,"}).empty(), "the hall saw the match window ready",
          run.HallLog());
    Check(JsonRect(r, "withdraw").ok, "the withdraw button shows before the start", r);
    // The countdown label ticks: two screenshots a second and a half apart
    // differ inside it, and it holds more than one colour.
    mjtest::CScreenImage first, counted;
    const Box label = JsonRect(r, "countdown");
    const std::string firstText = JsonText(r, "countdown_text");
    run.Screenshot("e2e_match_countdown.png", &first);
    Pause(1500);
    r = run.Report();
    if (run.Screenshot("e2e_match_countdown_later.png", &counted)) {
        double drawn = 0;
        size_t colours = 0;
        ProbeRect(first, label, &drawn, &colours);
        Check(colours >= 2, "the countdown label is drawn", "colours " + std::to_string(colours));
        Check(JsonText(r, "countdown_text") != firstText && Changed(first, counted, label) > 0.005,
              "the countdown ticks on the screen",
              JsonText(r, "countdown_text") + ", " + std::to_string(Changed(first, counted, label) * 100) +
                  "% changed");
        ProbeFrame(first, r);
    }

    // The begin ends the countdown; the ranking fills the side panels' bar.
    const bool begun = run.WaitReport(
        kStepWaitMs, [](const std::string& l) { return !JsonRect(l, "countdown").ok; }, &r);
    Check(begun, "the begin ends the countdown", r);
    const bool ranked = run.WaitReport(
        kStepWaitMs, [](const std::string& l) { return JsonInt(l, "ranking_rows") >= 4; }, &r);
    Check(ranked, "the ranking bar lists the four signed-up players", r);

    // The end, then the result dialog for second place.
    const bool result = run.WaitReport(
        kStepWaitMs, [](const std::string& l) { return JsonRect(l, "result").ok; }, &r);
    Check(result, "the result dialog shows", r);
    if (!result) return;
    Check(JsonText(r, "result_rank") == "2" || Has(JsonText(r, "result_rank"), "2"),
          "the result names rank 2", JsonText(r, "result_rank"));
    Pause(1000);  // the dialog and its shade settle
    r = run.Report();
    mjtest::CScreenImage shot;
    if (run.Screenshot("e2e_match_result.png", &shot)) {
        const Box dialog = JsonRect(r, "result");
        double drawn = 0;
        size_t colours = 0;
        ProbeRect(shot, dialog, &drawn, &colours);
        Check(dialog.w > 100 && dialog.h > 100 && drawn > 0.9 && colours >= 3, "the result dialog is drawn",
              "drawn " + std::to_string(drawn) + ", colours " + std::to_string(colours));
        Check(Changed(first, shot, dialog) > 0.3, "the dialog covers what was there before",
              std::to_string(Changed(first, shot, dialog) * 100) + "% changed");
        // The ranking bar took the side panels' upper part, its rows differing from the sign-up screen.
        const Box ranking = JsonRect(r, "ranking");
        ProbeRect(shot, ranking, &drawn, &colours);
        Check(ranking.ok && drawn > 0.9 && colours >= 3 && Changed(first, shot, ranking) > 0.05,
              "the ranking bar is drawn with its rows",
              "drawn " + std::to_string(drawn) + ", colours " + std::to_string(colours));
    }
    CloseAnsweringAndCheckExit(run, &r, 2);
    CheckResources(run);
}

// ---------------------------------------------------------------- links

// One record of the advert host list: the host enciphered with the link
// settings' [ADVERT] DomainKey, as the installation's list holds it.
std::string HostRecord(const std::string& settings, const std::string& host) {
    const size_t at = settings.find("DomainKey=");
    if (at == std::string::npos || settings.size() < at + 10 + 32 || host.size() >= 63) return "";
    BYTE key[16];
    for (size_t i = 0; i < 16; ++i)
        key[i] = static_cast<BYTE>(std::stoi(settings.substr(at + 10 + 2 * i, 2), nullptr, 16));
    BYTE plain[63] = {}, record[64] = {};
    std::memcpy(plain, host.data(), host.size());
    DWORD n = sizeof record;
    if (!CCipherStep::Transform(key, 128, plain, sizeof plain, record, &n, YSK_STEP_CIPHER | 1) || n != 64)
        return "";
    return std::string(reinterpret_cast<const char*>(record), 64);
}

// The advert bar's page view on a host the installation's list allows: its
// placeholder is drawn, and a click hands the page to the browser once. (The
// table run checks the other side: without the host on the list the view
// refuses the page and opens nothing.)
void ScenarioLinks(CRun& run) {
    const std::string record =
        HostRecord(ReadFile(std::string(E2E_PROGRAM_DIR) + "/netlink.ini"), "127.0.0.1");
    Check(!record.empty(), "the advert host list is made with the installation's key");
    if (record.empty()) return;
    fs::create_directories(run.Dir() + "/root/Share/advert");
    WriteFile(run.Dir() + "/root/Share/advert/domain.dat", record);
    run.SetHttps();
    if (!run.Start("e2e_table.ini", kNotifyPage)) return;
    std::string r;
    if (!WaitAtTable(run, &r)) return;
    const bool loaded = run.WaitReport(
        kStepWaitMs,
        [](const std::string& l) { return Has(JsonText(l, "advert_page"), "/advert/window/31/vt.htm"); }, &r);
    Check(loaded && JsonText(r, "advert_page").rfind("https://127.0.0.1:", 0) == 0,
          "the advert view took the allowed page", r);
    if (!loaded) return;
    if (!JsonRect(r, "advert_view").ok && !ClickWhenShown(run, "advert_tab", &r)) return;
    const bool shown = run.WaitReport(
        kStepWaitMs, [](const std::string& l) { return JsonRect(l, "advert_view").ok; }, &r);
    Check(shown, "the advert tab shows the page view", r);
    if (!shown) return;
    Pause(500);
    r = run.Report();
    const Box view = JsonRect(r, "advert_view");
    mjtest::CScreenImage shot;
    if (run.Screenshot("e2e_links_advert.png", &shot)) {
        // The placeholder's flat panel colour (0xE8EEF4 as red, green, blue) fills most of it.
        int nPanel = 0, nAll = 0;
        for (int i = 0; i < 10; ++i)
            for (int j = 0; j < 10; ++j) {
                const long x = view.x + (view.w * (2 * i + 1)) / 20, y = view.y + (view.h * (2 * j + 1)) / 20;
                if (x < 0 || y < 0 || x >= shot.nWidth || y >= shot.nHeight) continue;
                ++nAll;
                if ((shot.At(static_cast<int>(x), static_cast<int>(y)) & 0xFFFFFF) == 0xE8EEF4) ++nPanel;
            }
        Check(view.w > 50 && view.h > 50 && nPanel * 2 > nAll, "the placeholder panel is drawn in the view",
              std::to_string(nPanel) + " of " + std::to_string(nAll) + " points in its colour");
    }
    run.Input().Click(static_cast<int>(view.cx()), static_cast<int>(view.cy()));
    const std::string page = JsonText(r, "advert_page");
    const bool opened = WaitFor(kStepWaitMs, [&] { return !run.BrowserLog().empty(); });
    Pause(1000);  // a second opening would show by now
    Check(opened && run.BrowserLog() == page + "\n", "a click hands the page to the browser once",
          run.BrowserLog());
    // Link commands the server sends the advert view (211400, the address at
    // byte 32): a new-scheme link opens its page once, as https, in the
    // browser; an old-scheme link to a host off the list is refused.
    auto advertCommand = [&](const std::string& url) {
        std::string hex(64, '0');
        for (const char c : url + std::string(1, '\0')) {
            char sz[3];
            snprintf(sz, sizeof sz, "%02x", static_cast<unsigned>(static_cast<unsigned char>(c)));
            hex += sz;
        }
        return run.Push("push 7001 211400 " + hex);
    };
    const long long refusedBefore = JsonInt(run.Report(), "advert_refused");
    Check(advertCommand("kronew://127.0.0.1/e2e/command.htm") == "ok", "the server sends a new-scheme link");
    const bool commanded =
        WaitFor(kStepWaitMs, [&] { return LinesWith(run.BrowserLog(), {"//"}).size() >= 2; });
    Check(advertCommand("kroold://other.example/e2e/elsewhere.htm") == "ok",
          "the server sends an old-scheme link to another host");
    const bool refused = run.WaitReport(
        kStepWaitMs, [&](const std::string& l) { return JsonInt(l, "advert_refused") > refusedBefore; }, &r);
    Pause(1000);  // a late opening would show by now
    const std::vector<std::string> opened2 = LinesWith(run.BrowserLog(), {"//"});
    Check(commanded && opened2.size() == 2 && opened2[1].rfind("https://127.0.0.1/e2e/command.htm", 0) == 0,
          "the new-scheme link reached the browser once as https", run.BrowserLog());
    Check(refused && !Has(run.BrowserLog(), "other.example"), "the link to another host was refused",
          run.BrowserLog());
    r = run.Report();
    CloseAnsweringAndCheckExit(run, &r, 2);
    CheckResources(run);
}

// ---------------------------------------------------------------- a hostile server

// The storm's notifications: half of them well formed with random values,
// half malformed (bodies too short, counts past what the records or the body
// hold, seats out of range). Peer texts and names carry the chat's markup,
// high bytes and no NUL; no '#' goes into any body, so that nothing a peer
// sends may legitimately become a face.
struct CStormItem {
    DWORD dwCode = 0;
    std::string body;
    bool bRefused = false;
};

class CStorm {
public:
    explicit CStorm(uint32_t seed) : m_rng(seed) {}

    CStormItem WellFormed() {
        CStormItem it;
        switch (U(0, 7)) {
            case 0:  // a peer's chat line
                it.dwCode = 201210;
                it.body = Random(48);
                Put(&it.body, 0, Sender());
                it.body += PeerText(U(0, 1) == 0);
                break;
            case 1: {  // a player takes a seat beside the game, with markup in the name
                it.dwCode = 211011;
                it.body = Random(20 + 136 + U(0, 40));
                const uint32_t seat = U(1, 3);
                Put(&it.body, 0, U(1, 8));
                Put(&it.body, 16, seat);
                Put(&it.body, 20, 7300 + seat);
                Put(&it.body, 20 + 4, 0);  // no flags: a blue-diamond player gets the framework's own icon
                Put(&it.body, 20 + 12, 3);
                Put(&it.body, 20 + 16, seat);
                it.body.replace(20 + 36, 32, MarkupName(seat));
                break;
            }
            case 2:  // a user's record changed
                it.dwCode = 211020;
                it.body = Random(U(4, 40));
                Put(&it.body, 0, U(0, 1) == 0 ? Sender() : U(0, 0xFFFFFFFF));
                break;
            case 3: {  // scores and silver of listed users, level texts without NUL
                it.dwCode = 211030;
                const uint32_t n = U(0, 12);
                it.body = Random(20 + 52 * n + U(0, 51));
                Put(&it.body, 0, U(0, n));
                for (uint32_t i = 0; i < n; ++i) Put(&it.body, 20 + 52 * i, Sender());
                break;
            }
            case 4:  // an answer to an exit request, between named users
                it.dwCode = 201213;
                it.body = Random(U(24, 60));
                Put(&it.body, 0, Sender());
                Put(&it.body, 16, Sender());
                Put(&it.body, 20, U(0, 1));
                break;
            case 5:  // a user calls another
                it.dwCode = 201200;
                it.body = Random(U(20, 40));
                Put(&it.body, 0, Sender());
                Put(&it.body, 16, Sender());
                break;
            case 6:  // a chat line from somebody unknown
                it.dwCode = 201210;
                it.body = Random(48);
                Put(&it.body, 0, U(8000000, 0xFFFFFFF0));
                it.body += PeerText(true);
                break;
            default: {  // somebody unknown leaves a seat
                it.dwCode = 211010;
                it.body = Random(U(36, 60));
                Put(&it.body, 0, U(8000000, 0xFFFFFFF0));
                Put(&it.body, 4, U(0, 7));
                break;
            }
        }
        return it;
    }

    CStormItem Malformed() {
        CStormItem it;
        it.bRefused = true;
        // Seats past the eight seat records, and negative ones.
        auto badSeat = [&] {
            const uint32_t kBad[] = {0xFFFFFFFF, 8, 0x7FFFFFFF, 0x80000000};
            return U(0, 4) == 4 ? U(9, 0x7FFFFFFF) : kBad[U(0, 3)];
        };
        // Counts of more seats than the records hold (8 is the most), and negative ones.
        auto badCount = [&] {
            const uint32_t kBad[] = {0xFFFFFFFF, 9, 0x7FFFFFFF, 0x80000000};
            return U(0, 4) == 4 ? U(10, 0x7FFFFFFF) : kBad[U(0, 3)];
        };
        switch (U(0, 12)) {
            case 0:
                it.dwCode = 201210, it.body = Random(U(0, 47));
                break;
            case 1:
                it.dwCode = 201200, it.body = Random(U(0, 19));
                break;
            case 2:
                it.dwCode = 201213, it.body = Random(U(0, 23));
                break;
            case 3:
                it.dwCode = 211011, it.body = Random(U(0, 155));
                break;
            case 4:  // a seat entry with a count of none or of more than there are seats
                it.dwCode = 211011, it.body = Random(156 + U(0, 40));
                Put(&it.body, 0, U(0, 1) == 0 ? 0 : badCount());
                Put(&it.body, 16, U(1, 3));
                break;
            case 5:  // a seat entry for a seat that is not there
                it.dwCode = 211011, it.body = Random(156 + U(0, 40));
                Put(&it.body, 0, U(1, 8));
                Put(&it.body, 16, badSeat());
                break;
            case 6:
                it.dwCode = 211010, it.body = Random(U(0, 35));
                break;
            case 7:
                it.dwCode = 211010, it.body = Random(U(36, 60));
                Put(&it.body, 4, badSeat());
                break;
            case 8:  // a seat list longer than the seats
                it.dwCode = 211028, it.body = Random(U(12, 100));
                Put(&it.body, 8, U(9, 0xFFFFFFFF));
                break;
            case 9: {  // more users than the records hold, or than the body holds
                it.dwCode = 211030;
                const uint32_t n = U(0, 10);
                it.body = Random(20 + 52 * n + U(0, 51));
                Put(&it.body, 0, U(0, 1) == 0 ? U(73, 0xFFFFFFFF) : U(n + 1, 72));
                break;
            }
            case 10:  // more opening periods than the body has room for
                it.dwCode = 211137, it.body = Random(U(12, 100));
                Put(&it.body, 8, U(9, 0xFFFFFFFF));
                break;
            case 11:
                it.dwCode = 211020, it.body = Random(U(0, 3));
                break;
            default:
                it.dwCode = 60031, it.body = Random(U(0, 15));
                break;
        }
        return it;
    }

    // A name of 32 bytes at most in the chat's markup (a link, an inline
    // picture, colours); the longest fill the field with no NUL.
    static std::string MarkupName(uint32_t seat) {
        static const char* const kNames[] = {"<url_text=http://e.x,go>", "<m=krx><i=1>",
                                             "<url=http://evil.example/aaaaaa>"};
        std::string name = kNames[(seat - 1) % 3];
        name.resize(32, '\0');
        return name;
    }

    uint32_t U(uint32_t lo, uint32_t hi) { return std::uniform_int_distribution<uint32_t>(lo, hi)(m_rng); }
    std::mt19937& Rng() { return m_rng; }

private:
    std::string Random(size_t n) {
        std::string s(n, '\0');
        // No '#': a peer's '#' with two characters after it asks for a face
        // by its code, which is the chat's own feature, not markup.
        for (char& c : s) {
            c = static_cast<char>(U(0, 255));
            if (c == '#') c = '\xff';
        }
        return s;
    }
    static void Put(std::string* pBody, size_t at, uint32_t v) {
        if (pBody->size() < at + 4) pBody->resize(at + 4);
        for (size_t i = 0; i < 4; ++i) (*pBody)[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    // The table's players, the room users, the players with markup names, or nobody.
    uint32_t Sender() {
        const uint32_t kUsers[] = {7001, 7002, 7003, 7004, 7101, 7102, 7103, 7301, 7302, 7303};
        return U(0, 10) == 10 ? U(0, 0xFFFFFFFF) : kUsers[U(0, 9)];
    }
    // Letters, the chat's markup, high bytes; with or without its NUL.
    std::string PeerText(bool bNul) {
        static const char* const kBits[] = {"<url=http://e.x>go<>",
                                            "<url_text=https://e.x,go>",
                                            "<i=1>",
                                            "<m=krx>",
                                            "<c=255>",
                                            "<>",
                                            "%s%n",
                                            "\xff\x88<",
                                            "\xb0"};
        std::string text;
        for (uint32_t n = U(1, 8), i = 0; i < n; ++i) {
            if (U(0, 1) == 0)
                text += kBits[U(0, 8)];
            else
                for (uint32_t k = U(1, 12); k > 0; --k) text += static_cast<char>(U('a', 'z'));
        }
        if (bNul) text += '\0';
        return text;
    }

    std::mt19937 m_rng;
};

// What one list of "<code>/<length>" holds that the other does not, both ways.
std::string Difference(std::vector<std::string> expected, std::vector<std::string> seen) {
    std::sort(expected.begin(), expected.end());
    std::sort(seen.begin(), seen.end());
    std::vector<std::string> missing, extra;
    std::set_difference(expected.begin(), expected.end(), seen.begin(), seen.end(),
                        std::back_inserter(missing));
    std::set_difference(seen.begin(), seen.end(), expected.begin(), expected.end(),
                        std::back_inserter(extra));
    std::string out = "not reported:";
    for (size_t i = 0; i < missing.size() && i < 20; ++i) out += " " + missing[i];
    out += "; reported, not refused:";
    for (size_t i = 0; i < extra.size() && i < 20; ++i) out += " " + extra[i];
    return out;
}

std::string Hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        out += kDigits[(static_cast<unsigned char>(c) >> 4) & 0xF];
        out += kDigits[static_cast<unsigned char>(c) & 0xF];
    }
    return out;
}

// The notifications the game reported as failed (201162), from the
// server's seat log as it grows: "<code>/<length>" each.
class CFailedReports {
public:
    explicit CFailedReports(std::string path) : m_path(std::move(path)) {}
    const std::vector<std::string>& Read() {
        std::ifstream f(m_path, std::ios::binary);
        f.seekg(static_cast<std::streamoff>(m_nOffset));
        std::string chunk((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        const size_t end = chunk.rfind('\n');
        if (end == std::string::npos) return m_seen;
        m_nOffset += end + 1;
        std::istringstream in(chunk.substr(0, end + 1));
        for (std::string line; std::getline(in, line);)
            if (Has(line, "\"dir\":\"in\"") && Has(line, "\"code\":201162,"))
                m_seen.push_back(std::to_string(JsonInt(line, "failed")) + "/" +
                                 std::to_string(JsonInt(line, "length")));
        return m_seen;
    }

private:
    std::string m_path;
    size_t m_nOffset = 0;
    std::vector<std::string> m_seen;
};

// The push port sends the game 10,000 framework notifications, in batches
// the server sends whole (a script each), each batch ending with a refused
// one: once the server has heard of that one the game has taken the whole
// batch. The game must stay up and usable, report each refused notification
// once and nothing else, keep its records in range, and show no link or
// inline picture that came from a peer.
void ScenarioHostile(CRun& run) {
    if (!run.Start("e2e_table.ini", kNotifyPage)) return;
    std::string r;
    if (!WaitAtTable(run, &r)) return;
    // The notify text's link is the chat's own before the storm.
    run.WaitReport(
        kStepWaitMs, [](const std::string& l) { return Shows(JsonText(l, "chat"), kNotifyText); }, &r);
    const long long pid = JsonInt(r, "pid");
    Check(JsonInt(r, "chat_links") == 1 && JsonInt(r, "chat_objects") == 0,
          "the chat holds the notify text's link before the storm, and no picture", r);

    constexpr int kBatches = 40;
    constexpr int kBatch = 250;  // 10,000 in all
    const uint32_t seed = 20261215;
    printf("note %s: %d notifications, seed %u\n", g_scenario.c_str(), kBatches * kBatch, seed);
    CStorm storm(seed);
    CFailedReports failed(run.Dir() + "/seat.jsonl");
    std::vector<std::string> refused;
    const Clock::time_point t0 = Clock::now();
    bool paced = true;
    // A whole run's budget: the storm may not crowd the other scenarios out.
    constexpr long long kStormBudgetMs = 60000;
    for (int b = 0; b < kBatches && paced; ++b) {
        if (MsSince(t0) > kStormBudgetMs) {
            Check(false, "the game takes the storm within a minute", std::to_string(b) + " batches taken");
            return;
        }
        std::vector<char> kinds(kBatch, 0);
        std::fill(kinds.begin(), kinds.begin() + kBatch / 2, 1);
        std::shuffle(kinds.begin(), kinds.end(), storm.Rng());
        if (kinds.back() == 0) std::swap(*std::find(kinds.begin(), kinds.end(), 1), kinds.back());
        std::string script;
        for (const char bRefused : kinds) {
            const CStormItem it = bRefused ? storm.Malformed() : storm.WellFormed();
            if (it.bRefused)
                refused.push_back(std::to_string(it.dwCode) + "/" + std::to_string(it.body.size()));
            script +=
                "push 7001 " + std::to_string(it.dwCode) + (it.body.empty() ? "" : " " + Hex(it.body)) + "\n";
        }
        const std::string file = run.Dir() + "/storm.txt";
        WriteFile(file, script);
        const std::string answer = run.Push("script " + file);
        if (answer != "ok") {
            Check(false, "the server sends batch " + std::to_string(b + 1), answer);
            paced = false;
            break;
        }
        paced = WaitFor(kStepWaitMs, [&] { return failed.Read().size() >= refused.size(); });
        if (!paced)
            Check(false, "the game took batch " + std::to_string(b + 1),
                  std::to_string(failed.Read().size()) + " of " + std::to_string(refused.size()) +
                      " refused ones reported; " + Difference(refused, failed.Read()));
    }
    const long long ms = MsSince(t0);
    if (!paced) return;
    Check(true, "the game took the 10,000 notifications");
    Figure("10,000 notifications taken", static_cast<double>(ms), "ms");
    Pause(1000);  // a late or second report would show by now
    std::vector<std::string> seen = failed.Read();
    std::sort(seen.begin(), seen.end());
    std::sort(refused.begin(), refused.end());
    Check(seen == refused, "each refused notification was reported (201162) once, and no other",
          std::to_string(seen.size()) + " reports for " + std::to_string(refused.size()) + " refused; " +
              Difference(refused, seen));
    const size_t inGameLog = LinesWith(GameLog(run), {"notify: ", " refused ("}).size();
    Check(inGameLog == refused.size(), "the game's log names each refused notification once",
          std::to_string(inGameLog) + " lines");

    // The game is up, its window still answers, its records are in range.
    const std::string copy = run.Client();
    std::error_code ec;
    Check(fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec).string() == copy,
          "the game is still running");
    const long long tick = JsonInt(run.Report(), "tick");
    const bool alive = run.WaitReport(
        kStepWaitMs, [&](const std::string& l) { return JsonInt(l, "tick") > tick; }, &r);
    Check(alive, "the game's window goes on reporting", r);
    Check(JsonInt(r, "pid") == pid && JsonInt(r, "table") == 3 && JsonInt(r, "seat") == 0 &&
              JsonInt(r, "user") == 7001,
          "the game is still user 7001 at seat 0 of table 3", r);
    const std::vector<std::string> users = JsonTexts(r, "users");
    bool usersOk = users.size() <= static_cast<size_t>(8 + 64);
    for (const std::string& u : users) usersOk = usersOk && std::atoll(u.c_str()) > 0;
    Check(usersOk, "the user list holds only real users, no more than the records",
          std::to_string(users.size()) + " rows");
    const std::string chat = JsonText(r, "chat");
    // The chat keeps its latest lines: the storm's lines pushed out the
    // notify text and its link, so every link or picture now would be a peer's.
    Check(!Shows(chat, kNotifyText), "the storm's lines filled the chat", chat.substr(0, 200));
    Check(JsonInt(r, "chat_links") == 0 && JsonInt(r, "chat_objects") == 0,
          "no link or inline picture from a peer's name or text appears in the chat",
          "links " + std::to_string(JsonInt(r, "chat_links")) + ", objects " +
              std::to_string(JsonInt(r, "chat_objects")));
    Check(Shows(chat, "<url_text=http://e.x,go>说") || Shows(chat, "<m=krx><i=1>说"),
          "a peer's name in markup shows as its text",
          chat.substr(chat.size() > 2000 ? chat.size() - 2000 : 0));
    mjtest::CScreenImage shot;
    if (run.Screenshot("e2e_hostile.png", &shot)) ProbeFrame(shot, r);
    CloseAnsweringAndCheckExit(run, &r, 2);
    CheckResources(run);
}

// ---------------------------------------------------------------- relaunch

// The hall's fifteen fields of a running game's command line; empty when it is gone.
std::vector<std::string> HallFields(long long pid) {
    const std::string cmdline = ReadFile("/proc/" + std::to_string(pid) + "/cmdline");
    std::vector<std::string> fields;
    const size_t arg1 = cmdline.find('\0');
    if (arg1 == std::string::npos) return fields;
    std::string line = cmdline.substr(arg1 + 1, cmdline.find('\0', arg1 + 1) - arg1 - 1);
    if (line.size() >= 2 && line.front() == '"' && line.back() == '"') line = line.substr(1, line.size() - 2);
    std::istringstream in(line);
    for (std::string f; std::getline(in, f, '|');) fields.push_back(f);
    return fields;
}

// The relaunch run's hand: the player at seat 0 deals and holds its turn
// (its clock 120 s; while its link is gone the seat keeps the turn), so the
// hand still runs when the relaunched game enters again.
const char* kRelaunchTable =
    "banker 0\n"
    "dice 3 4\n"
    "indicator 1m\n"
    "clock turn 120\n"
    "away waits\n"
    "hand 0 7z 1p 2p 3p 4p 5p 6p 7p 8p 9p 2p 3p 4p 5p\n"
    "hand 1 3m 6m 9m 1s 2s 9s 1z 2z 3z 4z 6z 7s 3s\n"
    "hand 2 4m 7m 9m 1s 2s 9s 1z 2z 3z 4z 6z 8s 4s\n"
    "hand 3 3m 5m 8m 9p 1s 2s 9s 1z 2z 3z 7z 6s 5s\n"
    "seat 1 pass\n"
    "seat 2 pass\n"
    "seat 3 pass\n"
    "hands 1\n";

// The start button's place in the window, from the game's last "table
// layout:" line in its log; false before it logged one.
bool StartButtonPlace(CRun& run, long* pX, long* pY) {
    const std::string log = GameLog(run);
    const size_t line = log.rfind("table layout: ");
    if (line == std::string::npos) return false;
    const size_t at = log.find(" start=", line);
    if (at == std::string::npos || at > log.find('\n', line)) return false;
    return sscanf(log.c_str() + at + 7, "%ld,%ld", pX, pY) == 2 && (*pX != 0 || *pY != 0);
}

// The player presses start (again each second until the server hears it)
// and the hand is dealt.
bool PressStart(CRun& run, std::string* pReport) {
    const Box win = JsonRect(*pReport, "window");
    const bool asked = WaitFor(kStartWaitMs, [&] {
        long x = 0, y = 0;
        if (StartButtonPlace(run, &x, &y))
            run.Input().Click(static_cast<int>(win.x + x), static_cast<int>(win.y + y));
        return WaitFor(1000, [&] {
            return !LinesWith(run.SeatLog(), {"\"dir\":\"in\"", "\"code\":201160,"}).empty();
        });
    });
    Check(asked, "the player pressed start (201160)", run.SeatLog().substr(0, 2000));
    if (!asked) return false;
    const bool dealt = run.WaitReport(
        kStepWaitMs, [](const std::string& l) { return JsonInt(l, "round") == 1; }, pReport);
    Check(dealt, "the hand is dealt and runs", *pReport);
    return dealt;
}

// The server drops the game's link while its player plays a running hand:
// the game takes its network failure path, tells the player, and when its
// window is closed it starts itself again with the hall's fields (look-on
// 0, relaunch 1) on the channel it inherited; the hall, still on that
// channel, sees the new process get ready and sends it the start data, and
// the new game enters the running hand again and leaves with the usual exit
// notice.
void ScenarioRelaunch(CRun& run) {
    WriteFile(run.Dir() + "/relaunch.table", kRelaunchTable);
    if (!run.Start("e2e_relaunch.ini", kNotifyPage)) return;
    std::string r;
    if (!WaitAtTable(run, &r) || !PressStart(run, &r)) return;
    const long long pid = JsonInt(r, "pid");
    const std::vector<std::string> before = HallFields(pid);
    Check(before.size() == 15, "the first game's command line holds the hall's fifteen fields");
    if (before.size() != 15) return;
    std::error_code ec;
    const std::string channel =
        fs::read_symlink("/proc/" + std::to_string(pid) + "/fd/" + before[3], ec).string();
    Check(run.Push("drop 7001") == "ok", "the server dropped the player's link during the hand");
    const bool told = run.WaitReport(
        kStepWaitMs, [](const std::string& l) { return Shows(l, "您的网络出现了异常"); }, &r);
    Check(told, "the game tells the player the network failed", r);
    if (!told) return;
    Pause(500);
    r = run.Report();
    const Box close = JsonRect(r, "close");
    Check(close.ok, "the close button is placed", r);
    if (!close.ok) return;
    const std::string copy = run.Client();
    auto runs = [&](long long p) {
        return fs::read_symlink("/proc/" + std::to_string(p) + "/exe", ec).string() == copy;
    };
    run.Input().Click(static_cast<int>(close.cx()), static_cast<int>(close.cy()));
    if (!WaitFor(3000, [&] { return !runs(pid); }) &&
        run.WaitReport(
            kStepWaitMs, [](const std::string& l) { return JsonRect(l, "box_ok").ok; }, &r)) {
        const Box ok = JsonRect(r, "box_ok");
        run.Input().Click(static_cast<int>(ok.cx()), static_cast<int>(ok.cy()));
    }
    Check(WaitFor(kStepWaitMs, [&] { return !runs(pid); }), "the first game ends after the close");
    const bool again = run.WaitReport(
        kStartWaitMs,
        [&](const std::string& l) {
            return JsonInt(l, "pid") != pid && JsonInt(l, "ready_ms") > 0 && JsonInt(l, "table") == 3;
        },
        &r);
    Check(again, "a new game is up at table 3", r);
    if (!again) return;
    const long long pid2 = JsonInt(r, "pid");
    const std::vector<std::string> after = HallFields(pid2);
    bool same = after.size() == 15;
    for (size_t i = 0; same && i < 15; ++i) same = i == 8 || i == 9 || after[i] == before[i];
    Check(same && after[8] == "0" && after[9] == "1",
          "the new game has the same fifteen fields, look-on 0 and relaunch 1",
          std::to_string(after.size()) + " fields");
    if (after.size() == 15)
        Check(
            !channel.empty() &&
                fs::read_symlink("/proc/" + std::to_string(pid2) + "/fd/" + after[3], ec).string() == channel,
            "the new game holds the very channel the hall gave the first", channel);
    const std::string hall = run.HallLog();
    Check(LinesWith(hall, {"{\"post\":37125,"}).size() == 2 &&
              !LinesWith(hall, {"\"restarted client ready\""}).empty(),
          "the hall saw the new game's window ready on the same channel and sent the start data again", hall);
    Check(LinesWith(hall, {"{\"code\":2,"}).empty() && LinesWith(hall, {"{\"code\":5,"}).empty(),
          "the first game sent no exit notice (it starts again)", hall);
    const bool entered = WaitFor(kStepWaitMs, [&] {
        return !LinesWith(run.SeatLog(), {"\"dir\":\"reply\"", "\"code\":210210,", "\"request\":200110,"})
                    .empty();
    });
    Check(entered, "the new game entered the running hand again (200110 -> 210210)");
    CloseAnsweringAndCheckExit(run, &r, 2);
    // The hall takes the new game in when the first ends and waits for its
    // end too; that the process is gone is seen here as well.
    Check(WaitFor(kStepWaitMs, [&] { return !runs(pid2); }), "the new game ends after the close");
    CheckResources(run);
}

// ---------------------------------------------------------------- replay

// One line of a game's states log: the event's index, the event (code,
// length and body hash) and the seats after it.
struct CStateLine {
    long long nIndex = -1;
    std::string event;
    std::string seats;
};

std::vector<CStateLine> ReadStates(const std::string& path) {
    std::vector<CStateLine> out;
    std::istringstream in(ReadFile(path));
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        CStateLine s;
        s.nIndex = JsonInt(line, "i");
        s.event = std::to_string(JsonInt(line, "code")) + "/" + std::to_string(JsonInt(line, "len")) + "/" +
                  std::to_string(JsonInt(line, "hash"));
        s.seats = JsonText(line, "seats");
        out.push_back(s);
    }
    return out;
}

// The first recording the game wrote under the run's folders ("" for none).
std::string FindRecording(const std::string& dir) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->path().extension() == ".krrep") return it->path().string();
    return "";
}

// The hand the game watched in a replay room is recorded; the file opens
// with the replay start option and plays through the player's buttons
// (step forward, step back, play, pause, back to the start, play to the
// end); every notification it plays is the one recorded at that place, and
// the last pass shows the seats as the live run showed them.
void ScenarioReplay(CRun& run) {
    const std::string liveStates = run.Dir() + "/live_states.jsonl";
    const std::string replayStates = run.Dir() + "/replay_states.jsonl";
    setenv("MJ_E2E_STATES", liveStates.c_str(), 1);
    // The game's debug report records the first hand it sees at the table.
    setenv("MJ_E2E_RECORD", "1", 1);
    run.SetBotDelay(30);  // a hand of a few seconds, so that playback can be paused within it
    if (!run.Start("e2e_replay.ini", kNotifyPage)) return;
    std::string r;
    const bool watching = run.WaitReport(
        kStartWaitMs,
        [](const std::string& l) { return JsonInt(l, "ready_ms") > 0 && JsonInt(l, "table") == 3; }, &r);
    Check(watching, "the game looks on at table 3 of the replay room", r);
    if (!watching) return;
    std::string file;
    const bool recorded = WaitFor(kStartWaitMs, [&] {
        file = FindRecording(run.Dir() + "/root");
        return !file.empty() && Has(GameLog(run), "the hand was recorded");
    });
    Check(recorded, "the hand was recorded to a file under the hall's folder", GameLog(run));
    if (!recorded) return;
    const std::vector<CStateLine> live = ReadStates(liveStates);
    bool inOrder = !live.empty();
    for (size_t i = 0; i < live.size(); ++i) inOrder = inOrder && live[i].nIndex == static_cast<long long>(i);
    Check(live.size() >= 100 && inOrder && Has(live.back().event, "211080/"),
          "the recording holds the hand, from the round start to the round result",
          std::to_string(live.size()) + " events, last " + (live.empty() ? "none" : live.back().event));
    r = run.Report();
    CloseAndCheckExit(run, r, 2);

    // The same program, offline, with the replay start option.
    const std::string copy = run.Dir() + "/replay.krrep";
    std::error_code ec;
    fs::copy_file(file, copy, fs::copy_options::overwrite_existing, ec);
    Check(!ec, "the recording is copied for the replay", ec.message());
    const std::string report = run.Dir() + "/replay_report.json";
    setenv("MJ_E2E_REPORT", report.c_str(), 1);
    setenv("MJ_E2E_STATES", replayStates.c_str(), 1);
    unsetenv("MJ_E2E_RECORD");
    CChildProcess game;
    const bool started =
        game.Start({run.Client(), "--replay", copy}, (run.Dir() + "/replay.out").c_str()) != FALSE;
    unsetenv("MJ_E2E_STATES");
    Check(started, "the game starts with the replay option");
    if (!started) return;
    auto waitReplay = [&](int nMs, const std::function<bool(const std::string&)>& test) {
        return WaitFor(nMs, [&] {
            r = ReadFile(report);
            return !r.empty() && test(r);
        });
    };
    const long long nEvents = static_cast<long long>(live.size());
    const bool opened = waitReplay(kStartWaitMs, [&](const std::string& l) {
        return JsonInt(l, "replay_mode") == 1 && JsonInt(l, "replay_events") == nEvents &&
               JsonRect(l, "rep_next").ok && JsonRect(l, "rep_play").ok;
    });
    Check(opened, "the replay opens in the player with every recorded event", r);
    if (!opened) {
        game.Stop(3000);
        return;
    }
    auto click = [&](const char* pszKey) {
        const Box b = JsonRect(r, pszKey);
        if (b.ok) run.Input().Click(static_cast<int>(b.cx()), static_cast<int>(b.cy()));
        return b.ok;
    };
    auto atIndex = [&](long long n) {
        return waitReplay(kStepWaitMs, [&](const std::string& l) { return JsonInt(l, "replay_index") == n; });
    };
    // The start plays the first event.
    Check(atIndex(1), "the player stands after the first event", r);
    bool stepped = true;
    for (long long n = 2; n <= 4 && stepped; ++n) stepped = click("rep_next") && atIndex(n);
    Check(stepped, "step forward plays one event at a time", r);
    Check(click("rep_prev") && atIndex(3), "step back goes back one event (a rewind and a replay)", r);

    // Play, then pause part way.
    Check(click("rep_play") && waitReplay(kStepWaitMs,
                                          [&](const std::string& l) {
                                              return JsonInt(l, "replay_playing") == 1 &&
                                                     JsonInt(l, "replay_index") > 10;
                                          }),
          "play runs the events by their recorded times", r);
    click("rep_play");
    const bool paused =
        waitReplay(kStepWaitMs, [](const std::string& l) { return JsonInt(l, "replay_playing") == 0; });
    const long long nPausedAt = JsonInt(r, "replay_index");
    Pause(700);
    r = ReadFile(report);
    Check(paused && JsonInt(r, "replay_index") == nPausedAt && nPausedAt < nEvents,
          "pause holds the player part way", std::to_string(nPausedAt) + " then " + r);

    // Back to the start, then play to the end.
    Check(click("rep_reset") && atIndex(1), "back to the start", r);
    click("rep_play");
    const bool ended =
        waitReplay(60000, [&](const std::string& l) { return JsonInt(l, "replay_index") == nEvents; });
    Check(ended, "play runs to the last event", r);
    mjtest::CScreenImage shot;
    if (run.Screenshot("e2e_replay.png", &shot)) {
        ProbeFrame(shot, r);
        double drawn = 0;
        size_t colours = 0;
        ProbeRect(shot, JsonRect(r, "rep_play"), &drawn, &colours);
        Check(drawn > 0.5 && colours >= 2, "the player's play button is drawn",
              "drawn " + std::to_string(drawn) + ", colours " + std::to_string(colours));
    }

    // Every notification played is the one recorded at that place; the last
    // pass (from the start to the end) shows the seats the live run showed.
    const std::vector<CStateLine> played = ReadStates(replayStates);
    std::string wrong;
    for (const CStateLine& s : played)
        if (s.nIndex < 0 || s.nIndex >= nEvents || s.event != live[static_cast<size_t>(s.nIndex)].event)
            wrong = "index " + std::to_string(s.nIndex) + ": " + s.event;
    Check(!played.empty() && wrong.empty(), "every event played is the one recorded at its place", wrong);
    bool same = played.size() >= live.size();
    std::string differs;
    for (size_t i = 0; same && i < live.size(); ++i) {
        const CStateLine& p = played[played.size() - live.size() + i];
        if (p.nIndex != static_cast<long long>(i) || p.seats != live[i].seats) {
            same = false;
            differs = "event " + std::to_string(i) + ": live " + live[i].seats + ", replay " + p.seats;
        }
    }
    Check(same, "the last pass shows the table's seats as the live run did, event by event", differs);

    // The close ends the offline game.
    const Box close = JsonRect(r, "close");
    Check(close.ok, "the close button is placed", r);
    if (close.ok) run.Input().Click(static_cast<int>(close.cx()), static_cast<int>(close.cy()));
    const bool gone = !game.IsRunning(kStepWaitMs);
    Check(gone && game.ExitStatus() == 0, "the replaying game exits 0 after the close",
          "status " + std::to_string(game.ExitStatus()));
    if (!gone) game.Stop(3000);
    const std::string out = ReadFile(run.Dir() + "/replay.out");
    Check(LinesWith(out, {"does not exists!"}).empty(), "no missing resource in the replay's output", out);
    CheckResources(run);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr,
                "usage: mje2e <artefact folder> "
                "[table|lost_hall|lost_server|safebox|match|links|hostile|relaunch|replay|lost_x ...]\n");
        return 2;
    }
    if (!mjtest::CXvfbDisplay::Available()) {
        fprintf(stderr, "mje2e: Xvfb and xwd are needed\n");
        return 2;
    }
    const std::string artefacts = fs::absolute(argv[1]).string();
    fs::create_directories(artefacts);
    std::vector<std::string> names;
    for (int i = 2; i < argc; ++i) names.emplace_back(argv[i]);
    if (names.empty())
        names = {"table", "lost_hall", "lost_server", "safebox", "match",
                 "links", "hostile",   "relaunch",    "replay",  "lost_x"};
    const struct {
        const char* pszName;
        void (*pfn)(CRun&);
    } kScenarios[] = {
        {"table", ScenarioTable},     {"lost_hall", ScenarioLostHall}, {"lost_server", ScenarioLostServer},
        {"safebox", ScenarioSafeBox}, {"match", ScenarioMatch},        {"links", ScenarioLinks},
        {"lost_x", ScenarioLostX},    {"hostile", ScenarioHostile},    {"relaunch", ScenarioRelaunch},
        {"replay", ScenarioReplay}};
    for (const std::string& name : names) {
        bool known = false;
        for (const auto& s : kScenarios) {
            if (name != s.pszName) continue;
            known = true;
            g_scenario = name;
            const Clock::time_point t = Clock::now();
            {
                CRun run(artefacts, name);
                s.pfn(run);
            }
            printf("done %s in %lld ms\n", name.c_str(), MsSince(t));
        }
        if (!known) {
            fprintf(stderr, "mje2e: unknown scenario %s\n", name.c_str());
            return 2;
        }
    }
    printf("%s: %d check(s) failed\n", g_nFailed == 0 ? "PASS" : "FAIL", g_nFailed);
    return g_nFailed == 0 ? 0 : 1;
}
