// The five panel controls in a real engine window under Xvfb: the screen shows
// exactly the frame the paint module composed, and probes find each control's
// colours where its layout puts them. The screenshot is kept as
// /tmp/mj_panels_xvfb_screenshot.png when ImageMagick is there. Skipped with a
// message when Xvfb or xwd is not installed.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "framework/panels/tests/PanelsProbe.h"
#include "testsupport/ProbeRun.h"
#include "testsupport/Xvfb.h"

namespace {

constexpr const char* kPng = "/tmp/mj_panels_xvfb_screenshot.png";
constexpr int kScreenW = 480, kScreenH = 320;

uint32_t Rgb(unsigned colorref) {
    return ((colorref & 0xFFu) << 16) | (colorref & 0xFF00u) | ((colorref >> 16) & 0xFFu);
}

// Each channel within 2: pictures reach the screen through the blitter, which may lose a step.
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

TEST(PanelsXvfb, TheFiveControlsAreOnTheScreenAsComposed) {
    if (!mjtest::CXvfbDisplay::Available()) GTEST_SKIP() << "Xvfb or xwd (x11-apps) is not installed";
    mjtest::CXvfbDisplay x;
    ASSERT_TRUE(x.Start(kScreenW, kScreenH)) << "Xvfb did not start";
    mjtest::CProbeRun run;
    ASSERT_TRUE(mjtest::RunProbe(x, MJ_PANELS_PROBE, {}, kPng, &run));
    const mjtest::CScreenImage& shot = run.shot;

    ASSERT_EQ(run.frame.size(), static_cast<size_t>(kProbeW) * kProbeH * 4);
    EXPECT_EQ(run.CountDiffering(kProbeX, kProbeY, kProbeW, kProbeH), 0u)
        << "screen pixels that differ from the composed frame";

    struct Probe {
        const char* what;
        int x, y;  // window coordinates
        unsigned want;
    } probes[] = {
        {"background", 2, 2, kProbeBackground},
        {"popup menu: a row", kMenuX - 48, kMenuY, kMenuRowColor},
        {"popup menu: its frame", kMenuX - 52, kMenuY, 0x000000},
        {"scroller: the thumb at the top third", kScrollX, kScrollY - 50, kScrollThumb},
        {"scroller: the track below it", kScrollX, kScrollY + 50, kScrollTrack},
        {"slider: the track", kSliderX - 9, kSliderY - 40, kTrackColor},
        {"slider: the thumb at 30", kSliderX, kSliderY + 50 - 30, kThumbColor},
        {"input box: top-left corner", kInputX - 60, kInputY - 15, kFrameNinths[0][0]},
        {"input box: top edge", kInputX, kInputY - 15, kFrameNinths[0][1]},
        {"input box: bottom-right corner", kInputX + 59, kInputY + 14, kFrameNinths[2][2]},
        {"input box: inside", kInputX + 50, kInputY + 5, kFieldColor},
        {"combo: the left cap", kComboX - 60, kComboY, kFrameNinths[1][0]},
        {"combo: the drop button", kComboX + 52, kComboY, kDropColor},
        {"combo: the field", kComboX + 20, kComboY + 5, kFieldColor},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(Near(shot.At(kProbeX + p.x, kProbeY + p.y), Rgb(p.want))) << p.what;
    // The combo's list hangs under the drop button: its frame's right column
    // ends at the button's right edge.
    int listRight = -1;
    for (int xx = kComboX; xx < kProbeW; ++xx)
        if (shot.At(kProbeX + xx, kProbeY + kComboY + 25) == 0x000000) listRight = xx;
    EXPECT_GE(listRight, kComboX + 55) << "the list's frame under the button";
    EXPECT_LE(listRight, kComboX + 62);
}
