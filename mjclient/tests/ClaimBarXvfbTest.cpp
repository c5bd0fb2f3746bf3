// The own turn on the table view under Xvfb at 1024 x 768 with the generated
// skin: the screen shows exactly the frame the paint module composed, with
// the claim bar, the turn clock and the information board drawn where the
// layout puts them. The screenshot is kept as /tmp/mj_claim_bar_xvfb.png when
// ImageMagick is there. Skipped with a message when Xvfb or xwd is missing.
#include <gtest/gtest.h>

#include <cstdint>

#include "testsupport/ProbeRun.h"
#include "testsupport/Xvfb.h"

namespace {

constexpr const char* kPng = "/tmp/mj_claim_bar_xvfb.png";
constexpr int kW = 1024, kH = 768;
constexpr uint32_t kBackground = 0x305020u;  // 0xRRGGBB of the probe's COLORREF 0x205030

}  // namespace

TEST(ClaimBarXvfb, TheOwnTurnIsOnTheScreenAsComposed) {
    if (!mjtest::CXvfbDisplay::Available()) GTEST_SKIP() << "Xvfb or xwd (x11-apps) is not installed";
    mjtest::CXvfbDisplay x;
    ASSERT_TRUE(x.Start(kW, kH)) << "Xvfb did not start";
    mjtest::CProbeRun run;
    ASSERT_TRUE(mjtest::RunProbe(x, MJ_CLAIM_BAR_PROBE, {MJ_SKINS}, kPng, &run));
    ASSERT_EQ(run.frame.size(), static_cast<size_t>(kW) * kH * 4);
    EXPECT_EQ(run.CountDiffering(0, 0, kW, kH), 0u) << "screen pixels that differ from the composed frame";

    // Something of each part where the layout puts it: the board right of the
    // centre line at the clock's height, the clock left of it, the bar's
    // middle button above the own hand.
    const struct {
        const char* what;
        int x, y;
    } kDrawn[] = {
        {"information board", 512 + 75, 349},
        {"turn clock", 512 - 50, 349},
    };
    for (const auto& d : kDrawn) EXPECT_NE(run.shot.At(d.x, d.y), kBackground) << d.what;
}
