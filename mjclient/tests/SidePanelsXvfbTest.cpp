// The mahjong side panels of a silver room in a real engine window under
// Xvfb at 1024 x 768, on the score tab with the silver menu open: the screen
// shows exactly the composed frame, and probes find the background and the
// divider strip beside the bars, the score grid, the player list, the chat
// backdrop, the input bar and the silver menu. The screenshot is kept as
// /tmp/mj_side_panels_xvfb.png when ImageMagick is there. Skipped with a
// message when Xvfb or xwd is not installed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "mjclient/tests/SidePanelsProbe.h"
#include "testsupport/ProbeRun.h"
#include "testsupport/Xvfb.h"

namespace {

constexpr const char* kPng = "/tmp/mj_side_panels_xvfb.png";

uint32_t Rgb(unsigned colorref) {
    return ((colorref & 0xFFu) << 16) | (colorref & 0xFF00u) | ((colorref >> 16) & 0xFFu);
}

::testing::AssertionResult Near(uint32_t actual, uint32_t expected) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = static_cast<int>((actual >> shift) & 0xFF),
                  b = static_cast<int>((expected >> shift) & 0xFF);
        if (a - b > 2 || b - a > 2)
            return ::testing::AssertionFailure()
                   << std::hex << "0x" << actual << " is not near 0x" << expected;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(SidePanelsXvfb, TheSilverRoomsPanelsAreOnTheScreenAsComposed) {
    if (!mjtest::CXvfbDisplay::Available()) GTEST_SKIP() << "Xvfb or xwd (x11-apps) is not installed";
    mjtest::CXvfbDisplay x;
    ASSERT_TRUE(x.Start(kPanelsScreenW, kPanelsScreenH)) << "Xvfb did not start";
    mjtest::CProbeRun run;
    ASSERT_TRUE(mjtest::RunProbe(x, MJ_SIDE_PANELS_PROBE, {}, kPng, &run));
    EXPECT_EQ(run.CountDiffering(0, 0, kPanelsScreenW, kPanelsScreenH), 0u)
        << "screen pixels that differ from the composed frame";
    unsigned bk = 0, grid = 0;
    ASSERT_EQ(std::sscanf(run.ready.c_str(), "%x %x", &bk, &grid), 2);
    auto at = [&](int px, int py) { return run.shot.At(px, py) & 0xFFFFFFu; };

    struct Probe {
        const char* what;
        int x, y;
        uint32_t colour;
    };
    const Probe probes[] = {
        {"the view left of the panels", 700, 300, kPanelsViewBack},
        {"the background's top beside the bars", 781, 3, kBarTopColour},
        {"the background's middle beside the bars", 781, 100, kBarMiddleColour},
        {"the divider strip under the score board", 781, 167, kBarBottomColour},
        {"the score grid's caption band", 900, 27, kHistoryTitleColour},
        {"the score grid's totals line", 784 + 110, 90, Rgb(grid)},
        {"the score grid's background", 784 + 60, 25 + 22 + 20, Rgb(bk)},
        {"the player list's header", 784 + 120, 172, kListHeaderColour},
        {"the chat backdrop's top", 800, 333, kChatTopColour},
        {"the chat backdrop's middle", 820, 500, kChatMiddleColour},
        {"the input bar's body", 790, 764, kInputBodyColour},
        {"the silver menu's rows", 970, 700, Rgb(0xE6EDD4)},
    };
    for (const Probe& p : probes) EXPECT_TRUE(Near(at(p.x, p.y), p.colour)) << p.what;
}
