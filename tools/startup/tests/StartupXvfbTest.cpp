// The wait box on a real X server (Xvfb) while the client's user-interface
// thread is blocked in a request the stand-in server answers late: first in
// its own window centred on the display (the version check, before the main
// window exists), then over the main window (the enter). Each screenshot is
// taken while the probe has not yet got past that request, and checked by
// pixel probes: the box's face, the turning bar's colours, the text. Skipped
// with a message when Xvfb or xwd is not installed. The screenshots are kept
// as /tmp/mj_startup_box_before_window.png and
// /tmp/mj_startup_box_over_window.png when ImageMagick is there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "framework/app/CommDlg.h"
#include "platform/base/Sync.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/TempFolder.h"
#include "testsupport/Xvfb.h"
#include "tools/startup/tests/StandIn.h"

namespace {

constexpr int kScreenW = 800, kScreenH = 600;
constexpr int kBoxW = 310, kBoxH = 73;
constexpr uint32_t kFace = 0xF0F0F0;
// Each delayed answer leaves this long for the screenshots.
constexpr const char* kFaults = "[FAULTS]\nFault1=201001 delay 8000\nFault2=200110 delay 8000\n";

uint32_t Rgb(COLORREF c) {
    return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

struct BoxFound {
    int x = -1, y = -1, w = 0, h = 0;
};

// The rectangle the box's face colour covers on the screen.
BoxFound FindBox(const mjtest::CScreenImage& shot) {
    int left = shot.nWidth, top = shot.nHeight, right = -1, bottom = -1;
    for (int y = 0; y < shot.nHeight; ++y)
        for (int x = 0; x < shot.nWidth; ++x)
            if (shot.At(x, y) == kFace) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
    if (right < 0) return {};
    return BoxFound{left, top, right - left + 1, bottom - top + 1};
}

// Screenshots until the box stands at (x, y), for at most 6 s; false when it did not.
bool ShotWithBoxAt(mjtest::CXvfbDisplay& x, int nX, int nY, const char* pszPng, mjtest::CScreenImage* pShot,
                   std::string* pWhy) {
    for (int i = 0; i < 60; ++i) {
        if (!x.Screenshot(pShot, pWhy, pszPng)) return false;
        BoxFound b = FindBox(*pShot);
        if (b.x == nX && b.y == nY) return true;
        *pWhy = "the box is at (" + std::to_string(b.x) + ", " + std::to_string(b.y) + ") size " +
                std::to_string(b.w) + " x " + std::to_string(b.h);
        CEvent never;
        never.Wait(100);
    }
    return false;
}

// The pixel probes of one box whose top-left corner is at (bx, by).
void CheckBox(const mjtest::CScreenImage& shot, int bx, int by) {
    BoxFound b = FindBox(shot);
    EXPECT_EQ(b.w, kBoxW);
    EXPECT_EQ(b.h, kBoxH);
    // The bar (7, 52) 295 x 14: each pixel one of the six colours of the default gradient.
    CWaitBar bar;
    bar.SetColors(WAITBAR_DEFAULT_FG, WAITBAR_DEFAULT_BG);
    std::set<uint32_t> six;
    for (int i = 0; i < 6; ++i) six.insert(Rgb(bar.GetColor(i)));
    std::set<uint32_t> seen;
    for (int y = by + 52; y < by + 66; ++y)
        for (int x = bx + 7; x < bx + 302; ++x) {
            EXPECT_TRUE(six.count(shot.At(x, y)) == 1) << "bar pixel (" << x - bx << ", " << y - by << ")";
            seen.insert(shot.At(x, y));
            if (::testing::Test::HasFailure()) return;
        }
    EXPECT_EQ(seen, six) << "every colour of the gradient is on the bar";
    // The text (25, 19) 261 x 29 has dark glyph pixels; the margins around it are the face.
    int dark = 0;
    for (int y = by + 19; y < by + 48; ++y)
        for (int x = bx + 25; x < bx + 286; ++x) dark += (shot.At(x, y) & 0xFF) < 0x80;
    EXPECT_GT(dark, 50) << "the wait text is drawn";
    EXPECT_EQ(shot.At(bx + 2, by + 2), kFace);
    EXPECT_EQ(shot.At(bx + kBoxW - 3, by + kBoxH - 3), kFace);
}

}  // namespace

TEST(StartupXvfb, TheBoxStaysDrawnWhileTheUserInterfaceThreadWaits) {
    if (!mjtest::CXvfbDisplay::Available()) GTEST_SKIP() << "Xvfb or xwd (x11-apps) is not installed";
    mjtest::CXvfbDisplay x;
    ASSERT_TRUE(x.Start(kScreenW, kScreenH)) << "Xvfb did not start";
    startuptest::CStandIn server(std::string("VersionMajor=2\nVersionMinor=1\n") + kFaults);
    mjtest::CTempFolder dir;
    setenv("MJ_STARTUP_PROBE_DISPLAY", x.Display().c_str(), 1);
    setenv("MJ_SYSTEM_DIR", dir.Disk("system").c_str(), 1);
    CChildProcess probe;
    ASSERT_TRUE(probe.Start(
        {STARTUP_PROBE, "31|127.0.0.1|200|0|5|1001|3|2|0|0|Pavu|" + std::to_string(server.Port())},
        dir.Disk("probe.txt").c_str()));
    unsetenv("MJ_STARTUP_PROBE_DISPLAY");
    unsetenv("MJ_SYSTEM_DIR");

    // Before the main window: its own window, centred on the display.
    mjtest::CScreenImage shot;
    std::string why;
    const int ox = (kScreenW - kBoxW) / 2, oy = (kScreenH - kBoxH) / 2;
    ASSERT_TRUE(ShotWithBoxAt(x, ox, oy, "/tmp/mj_startup_box_before_window.png", &shot, &why))
        << why << "\n"
        << dir.Read("probe.txt");
    EXPECT_EQ(dir.Read("probe.txt").find("{\"start\""), std::string::npos)
        << "the shot was taken while the version check waited";
    CheckBox(shot, ox, oy);
    EXPECT_EQ(shot.At(ox - 1, oy + 5), 0x000000u) << "the root beside the box";

    // Over the main window, while the enter waits.
    std::string out;
    for (int i = 0; i < 200 && (out = dir.Read("probe.txt")).find("{\"client\"") == std::string::npos; ++i)
        probe.IsRunning(50);
    int cx = 0, cy = 0, cw = 0, ch = 0;
    const size_t at = out.find("{\"client\":[");
    ASSERT_NE(at, std::string::npos) << out;
    ASSERT_EQ(sscanf(out.c_str() + at, "{\"client\":[%d,%d,%d,%d]}", &cx, &cy, &cw, &ch), 4) << out;
    const int mx = cx + (cw - kBoxW) / 2, my = cy + (ch - kBoxH) / 2;
    ASSERT_NE(my, oy) << "the two places differ";
    ASSERT_TRUE(ShotWithBoxAt(x, mx, my, "/tmp/mj_startup_box_over_window.png", &shot, &why)) << why << "\n"
                                                                                              << out;
    EXPECT_EQ(dir.Read("probe.txt").find("{\"enter\""), std::string::npos)
        << "the shot was taken while the enter waited";
    CheckBox(shot, mx, my);

    EXPECT_FALSE(probe.IsRunning(30000)) << "the probe ends after the enter";
    EXPECT_NE(dir.Read("probe.txt").find("{\"enter\":"), std::string::npos) << dir.Read("probe.txt");
}
