// A real window under Xvfb: the probe paints a frame with a child, the X
// server's screen is taken with xwd, and its pixels are checked. Skipped with
// a message when Xvfb or xwd is not installed. Every wait on the outside
// processes is bounded (10 s).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/win/tests/PaintProbe.h"

extern char** environ;

namespace {

constexpr int kWaitMs = 10000;
const char* const kPng = "/tmp/mj_win_xvfb_screenshot.png";

bool OnPath(const std::string& name) {
    const char* path = getenv("PATH");
    std::string p = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= p.size()) {
        size_t end = p.find(':', start);
        if (end == std::string::npos) end = p.size();
        std::string dir = p.substr(start, end - start);
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// Reads from fd until a newline or the time-out; what was read, or "" on failure.
std::string ReadLine(int fd) {
    std::string line;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, kWaitMs) <= 0) return "";
        char c;
        if (read(fd, &c, 1) != 1) return "";
        if (c == '\n') return line;
        line += c;
    }
}

pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
            posix_spawn_file_actions_t* actions) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The given variables replace those of the same name (the test itself
    // runs with SDL_VIDEODRIVER=offscreen).
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) {
        std::string var(*e);
        bool replaced = false;
        for (const std::string& mine : env)
            replaced |= var.compare(0, mine.find('=') + 1, mine, 0, mine.find('=') + 1) == 0;
        if (!replaced) envStore.push_back(var);
    }
    envStore.insert(envStore.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (std::string& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), envp.data()) != 0) return -1;
    return pid;
}

// Waits for the process to end, at most kWaitMs; kills it after that.
int Reap(pid_t pid) {
    for (int waited = 0; waited < kWaitMs; waited += 10) {
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        pollfd none{-1, 0, 0};
        poll(&none, 0, 10);  // a bounded wait for another process, not for the clock
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

struct Xwd {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;  // 0xRRGGBB, rows top-down
};

uint32_t Be32(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

int Shift(uint32_t mask) {
    int s = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

// The xwd dump: a big-endian header of 25 words and the window name, the
// colour map (12 bytes an entry), then a ZPixmap image of 24 or 32 bits.
bool ReadXwd(const std::vector<uint8_t>& f, Xwd* out, std::string* why) {
    if (f.size() < 100) return *why = "short header", false;
    uint32_t w[25];
    for (int i = 0; i < 25; ++i) w[i] = Be32(&f[static_cast<size_t>(i) * 4]);
    uint32_t headerSize = w[0], format = w[2], width = w[4], height = w[5], byteOrder = w[7], bpp = w[11],
             stride = w[12], rMask = w[14], gMask = w[15], bMask = w[16], colors = w[19];
    if (format != 2 || (bpp != 32 && bpp != 24) || width > 8192 || height > 8192)
        return *why = "unexpected image format", false;
    size_t start = static_cast<size_t>(headerSize) + static_cast<size_t>(colors) * 12;
    if (start > f.size() || static_cast<size_t>(stride) * height > f.size() - start ||
        stride < width * (bpp / 8))
        return *why = "image outside the file", false;
    out->width = static_cast<int>(width);
    out->height = static_cast<int>(height);
    out->rgb.resize(static_cast<size_t>(width) * height);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* p =
                &f[start + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * (bpp / 8)];
            uint32_t v = 0;
            for (uint32_t i = 0; i < bpp / 8; ++i)
                v |= static_cast<uint32_t>(p[byteOrder ? bpp / 8 - 1 - i : i]) << (8 * i);
            uint32_t r = (v & rMask) >> Shift(rMask), g = (v & gMask) >> Shift(gMask),
                     b = (v & bMask) >> Shift(bMask);
            out->rgb[static_cast<size_t>(y) * width + x] = (r << 16) | (g << 8) | b;
        }
    }
    return true;
}

}  // namespace

TEST(XvfbScreenshot, AFrameWithAChildShowsItsPatternOnTheScreen) {
    if (!OnPath("Xvfb") || !OnPath("xwd")) GTEST_SKIP() << "Xvfb or xwd (x11-apps) is not installed";
    char dirTemplate[] = "/tmp/mj-win-xvfb-XXXXXX";
    ASSERT_TRUE(mkdtemp(dirTemplate));
    std::string dir = dirTemplate;

    // Xvfb picks a free display and writes its number once it takes clients.
    int displayPipe[2];
    ASSERT_EQ(pipe(displayPipe), 0);
    posix_spawn_file_actions_t xa;
    posix_spawn_file_actions_init(&xa);
    posix_spawn_file_actions_addclose(&xa, displayPipe[0]);
    pid_t xvfb = Spawn({"Xvfb", "-displayfd", std::to_string(displayPipe[1]), "-screen", "0", "640x480x24",
                        "-br", "-nolisten", "tcp"},
                       {}, &xa);
    posix_spawn_file_actions_destroy(&xa);
    close(displayPipe[1]);
    ASSERT_GT(xvfb, 0);
    std::string display = ReadLine(displayPipe[0]);
    close(displayPipe[0]);
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    std::string displayEnv = "DISPLAY=:" + display;

    int out[2], in[2];
    ASSERT_EQ(pipe(out), 0);
    ASSERT_EQ(pipe(in), 0);
    posix_spawn_file_actions_t pa;
    posix_spawn_file_actions_init(&pa);
    posix_spawn_file_actions_adddup2(&pa, out[1], 1);
    posix_spawn_file_actions_adddup2(&pa, in[0], 0);
    posix_spawn_file_actions_addclose(&pa, out[0]);
    posix_spawn_file_actions_addclose(&pa, in[1]);
    // Under LeakSanitizer the probe keeps checking its own memory, but not the
    // session-bus library SDL loads for X11 (it keeps blocks until exit).
    std::string suppressions = dir + "/lsan.supp";
    std::ofstream(suppressions) << "leak:libdbus-1.so\n";
    pid_t probe =
        Spawn({MJ_PAINT_PROBE},
              {displayEnv, "SDL_VIDEODRIVER=x11", "LSAN_OPTIONS=suppressions=" + suppressions}, &pa);
    posix_spawn_file_actions_destroy(&pa);
    close(out[1]);
    close(in[0]);
    ASSERT_GT(probe, 0);
    std::string ready = ReadLine(out[0]);

    std::string shot = dir + "/screen.xwd";
    int xwdStatus = -1;
    if (ready == "ready") {
        pid_t xwd = Spawn({"xwd", "-root", "-silent", "-display", ":" + display, "-out", shot}, {}, nullptr);
        if (xwd > 0) xwdStatus = Reap(xwd);
    }
    close(in[1]);  // the probe ends
    int probeStatus = Reap(probe);
    close(out[0]);
    kill(xvfb, SIGTERM);
    Reap(xvfb);
    ASSERT_EQ(ready, "ready") << "the probe did not paint";
    EXPECT_EQ(probeStatus, 0);
    ASSERT_EQ(xwdStatus, 0);

    std::ifstream f(shot, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    Xwd img;
    std::string why;
    ASSERT_TRUE(ReadXwd(bytes, &img, &why)) << why;
    ASSERT_EQ(img.width, 640);
    ASSERT_EQ(img.height, 480);
    auto at = [&](int x, int y) { return img.rgb[static_cast<size_t>(y) * 640 + static_cast<size_t>(x)]; };
    struct Probe {
        const char* what;
        int x, y;
        uint32_t want;
    } probes[] = {
        {"root outside the frame", 10, 10, 0x000000},
        {"frame, first band", kFrameX + 2, kFrameY + 2, kBandA & 0xFFFFFF},
        {"frame, second band", kFrameX + 2, kFrameY + 25, kBandB & 0xFFFFFF},
        {"frame, last pixel", kFrameX + kFrameW - 1, kFrameY + kFrameH - 1,
         ((kFrameH - 1) / 20 % 2 ? kBandB : kBandA) & 0xFFFFFF},
        {"just right of the frame", kFrameX + kFrameW, kFrameY + 2, 0x000000},
        {"child, top-left square", kFrameX + kChildX + 1, kFrameY + kChildY + 1, kCheckA & 0xFFFFFF},
        {"child, next square", kFrameX + kChildX + 11, kFrameY + kChildY + 1, kCheckB & 0xFFFFFF},
        {"child, last pixel", kFrameX + kChildX + kChildW - 1, kFrameY + kChildY + kChildH - 1,
         kCheckA & 0xFFFFFF},
        {"frame beside the child", kFrameX + kChildX + kChildW, kFrameY + kChildY + 1,
         ((kChildY + 1) / 20 % 2 ? kBandB : kBandA) & 0xFFFFFF},
    };
    for (const Probe& p : probes) EXPECT_EQ(at(p.x, p.y), p.want) << p.what;

    // A picture for people: PNG under /tmp when ImageMagick is there.
    if (OnPath("convert")) {
        pid_t conv = Spawn({"convert", shot, kPng}, {}, nullptr);
        if (conv > 0 && Reap(conv) == 0) printf("screenshot: %s\n", kPng);
    }
    unlink(shot.c_str());
    unlink(suppressions.c_str());
    rmdir(dir.c_str());
}
