/*
 * Runs Xvfb as a child process and turns its root window into pixels. Start launches the server
 * and learns the display number through a pipe; Screenshot then has xwd dump that display to a
 * temporary file, which ReadXwdImage checks and decodes. Spawn starts the outside programs and
 * Reap collects their exit status. A positive m_pid means a server is held, and Stop resets it so
 * that Start can be called again.
 */
#include "testsupport/Xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "testsupport/ChildProcess.h"
#include "testsupport/TempFolder.h"

extern char** environ;

namespace mjtest {

namespace {

constexpr int kWaitMs = 10000;

// The xwd header stores its words most significant byte first, whatever the machine.
uint32_t Be32(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

// Number of zero bits below the mask: 0xFF0000 gives 16. The test for a zero mask keeps the loop
// from running forever.
int Shift(uint32_t mask) {
    int s = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

// Waits for the process to end, at most kWaitMs; kills it after that.
int Reap(pid_t pid) {
    for (int waited = 0; waited < kWaitMs; waited += 10) {
        int status;
        // WNOHANG returns at once while the process still runs. A process ended by a signal has no
        // exit code and counts as -1.
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        pollfd none{-1, 0, 0};
        poll(&none, 0, 10);  // a bounded wait for another process, not for the clock
    }
    kill(pid, SIGKILL);
    // Collects the killed process, so no zombie stays behind.
    waitpid(pid, nullptr, 0);
    return -1;
}

pid_t Spawn(const std::vector<std::string>& args, posix_spawn_file_actions_t* actions) {
    std::vector<char*> argv;
    // The pointers refer to the strings in args, which outlive the call; posix_spawnp wants
    // non-const pointers.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

}  // namespace

// Fills pOut only after every check has passed, so a refused file leaves it untouched. pWhy must
// not be null.
bool ReadXwdImage(const std::vector<uint8_t>& f, CScreenImage* pOut, std::string* pWhy) {
    if (f.size() < 100) return *pWhy = "short header", false;
    uint32_t w[25];
    for (int i = 0; i < 25; ++i) w[i] = Be32(&f[static_cast<size_t>(i) * 4]);
    const uint32_t headerSize = w[0], format = w[2], width = w[4], height = w[5], byteOrder = w[7],
                   bpp = w[11], stride = w[12], rMask = w[14], gMask = w[15], bMask = w[16], colors = w[19];
    if (format != 2 || (bpp != 32 && bpp != 24) || width > 8192 || height > 8192)
        return *pWhy = "unexpected image format", false;
    // Pixels follow the header and a colour table of 12 bytes an entry: a 107-byte header with 256
    // colours puts them at 107 + 3072 = 3179.
    const size_t start = static_cast<size_t>(headerSize) + static_cast<size_t>(colors) * 12;
    // The first test must come first, or f.size() - start would wrap round. Together the three
    // keep each pixel read below inside the file, as a row is at least width pixels long and all
    // rows fit.
    if (start > f.size() || static_cast<size_t>(stride) * height > f.size() - start ||
        stride < width * (bpp / 8))
        return *pWhy = "image outside the file", false;
    pOut->nWidth = static_cast<int>(width);
    pOut->nHeight = static_cast<int>(height);
    pOut->rgb.resize(static_cast<size_t>(width) * height);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* p =
                &f[start + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * (bpp / 8)];
            uint32_t v = 0;
            // Builds the pixel value from either byte order: with byteOrder 0, bytes 11 22 33 00
            // give 0x00332211, and a red mask of 0xFF0000 then yields 0x33.
            for (uint32_t i = 0; i < bpp / 8; ++i)
                v |= static_cast<uint32_t>(p[byteOrder ? bpp / 8 - 1 - i : i]) << (8 * i);
            const uint32_t r = (v & rMask) >> Shift(rMask), g = (v & gMask) >> Shift(gMask),
                           b = (v & bMask) >> Shift(bMask);
            pOut->rgb[static_cast<size_t>(y) * width + x] = (r << 16) | (g << 8) | b;
        }
    }
    return true;
}

CXvfbDisplay::~CXvfbDisplay() {
    Stop();
}

bool CXvfbDisplay::Available() {
    return MJ_FindProgram("Xvfb") && MJ_FindProgram("xwd");
}

bool CXvfbDisplay::Start(int nWidth, int nHeight) {
    if (m_pid > 0) return false;
    // Xvfb picks a free display and writes its number once it takes clients.
    int fds[2];
    if (pipe(fds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The server needs just the write end, whose number it gets as the -displayfd argument.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const std::string screen = std::to_string(nWidth) + "x" + std::to_string(nHeight) + "x24";
    m_pid = Spawn(
        {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-br", "-nolisten", "tcp"},
        &actions);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's copy closed, a server that exits early leaves no writer, so the read below
    // sees end of file instead of waiting out the limit.
    close(fds[1]);
    std::string number;
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        char c;
        // The limit applies to each byte, not to the whole number.
        if (poll(&p, 1, kWaitMs) <= 0 || read(fds[0], &c, 1) != 1) break;
        if (c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (m_pid <= 0 || number.empty()) {
        // Also ends a server that started but never reported a display.
        Stop();
        return false;
    }
    m_strDisplay = ":" + number;
    return true;
}

bool CXvfbDisplay::Screenshot(CScreenImage* pOut, std::string* pWhy, const std::string& pngCopy) {
    if (m_pid <= 0) return *pWhy = "no server", false;
    // Holds the dump and removes it on every return path.
    CTempFolder folder;
    const std::string shot = folder.Disk("screen.xwd");
    const pid_t xwd = Spawn({"xwd", "-root", "-silent", "-display", m_strDisplay, "-out", shot}, nullptr);
    // The dump is complete only once xwd has exited with 0, so it is read after that.
    if (xwd <= 0 || Reap(xwd) != 0) return *pWhy = "xwd failed", false;
    std::ifstream f(shot, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (!ReadXwdImage(bytes, pOut, pWhy)) return false;
    // The PNG is an extra: a missing or failing convert does not change the result.
    if (!pngCopy.empty() && MJ_FindProgram("convert")) {
        const pid_t conv = Spawn({"convert", shot, pngCopy}, nullptr);
        if (conv > 0 && Reap(conv) == 0) printf("screenshot: %s\n", pngCopy.c_str());
    }
    return true;
}

void CXvfbDisplay::Stop() {
    // The check matters beyond the first Stop: kill with pid -1 would signal every process the
    // user may signal.
    if (m_pid > 0) {
        // SIGTERM lets the server clean up after itself; Reap resorts to SIGKILL if it does not
        // end in time.
        kill(m_pid, SIGTERM);
        Reap(m_pid);
    }
    m_pid = -1;
    m_strDisplay.clear();
}

}  // namespace mjtest
