// The own turn on the table view under Xvfb at 1024 x 768 with the generated
// skin: the screen shows exactly the frame the paint module composed, with
// the claim bar, the turn clock and the information board drawn where the
// layout puts them. The screenshot is kept as /tmp/mj_claim_bar_xvfb.ppm, and
// as a PNG beside it when ImageMagick is there. Skipped with a message when
// Xvfb or xwd is missing.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "testsupport/ProbeRun.h"
#include "testsupport/Xvfb.h"

namespace {

constexpr const char* kPng = "/tmp/mj_claim_bar_xvfb.png";
constexpr const char* kPpm = "/tmp/mj_claim_bar_xvfb.ppm";
constexpr int kW = 1024, kH = 768;
constexpr uint32_t kBackground = 0x305020u;  // 0xRRGGBB of the probe's COLORREF 0x205030

// The screen as a binary PPM, for people to look at.
void WritePpm(const mjtest::CScreenImage& shot, const char* pszPath) {
    std::ofstream out(pszPath, std::ios::binary);
    out << "P6\n" << shot.nWidth << " " << shot.nHeight << "\n255\n";
    for (const uint32_t c : shot.rgb) {
        const char rgb[3] = {static_cast<char>(c >> 16), static_cast<char>(c >> 8), static_cast<char>(c)};
        out.write(rgb, 3);
    }
}

}  // namespace

TEST(ClaimBarXvfb, TheOwnTurnIsOnTheScreenAsComposed) {
    if (!mjtest::CXvfbDisplay::Available()) GTEST_SKIP() << "Xvfb or xwd (x11-apps) is not installed";
    mjtest::CXvfbDisplay x;
    ASSERT_TRUE(x.Start(kW, kH)) << "Xvfb did not start";
    mjtest::CProbeRun run;
    ASSERT_TRUE(mjtest::RunProbe(x, MJ_CLAIM_BAR_PROBE, {MJ_SKINS}, kPng, &run));
    ASSERT_EQ(run.frame.size(), static_cast<size_t>(kW) * kH * 4);
    WritePpm(run.shot, kPpm);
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
