// The safe box, its withdraw dialog with the drop list open and the keypad
// in a real engine window under Xvfb. The screen shows exactly the frame the
// paint module composed, and probes find each part where its layout puts
// it. The screenshot is kept as /tmp/mj_safebox_xvfb_screenshot.png when
// ImageMagick is there. Skipped with a message when Xvfb or xwd is missing.
#include <gtest/gtest.h>

#include <cstdint>

#include "framework/panels/tests/SafeBoxProbe.h"
#include "testsupport/ProbeRun.h"
#include "testsupport/Xvfb.h"

namespace {

constexpr const char* kPng = "/tmp/mj_safebox_xvfb_screenshot.png";
constexpr int kScreenW = 1040, kScreenH = 680;

uint32_t Rgb(unsigned colorref) {
    return ((colorref & 0xFFu) << 16) | (colorref & 0xFF00u) | ((colorref >> 16) & 0xFFu);
}

bool Near(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int x = static_cast<int>((a >> shift) & 0xFF), y = static_cast<int>((b >> shift) & 0xFF);
        if (x - y > 2 || y - x > 2) return false;
    }
    return true;
}

// How many pixels near the colour lie in the window rectangle.
int Count(const mjtest::CScreenImage& shot, int x0, int y0, int x1, int y1, unsigned colour) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += Near(shot.At(kSafeProbeX + x, kSafeProbeY + y), Rgb(colour)) ? 1 : 0;
    return n;
}

}  // namespace

TEST(SafeBoxXvfb, TheSafeBoxTheWithdrawDialogWithItsListAndTheKeyPadAreOnTheScreen) {
    if (!mjtest::CXvfbDisplay::Available()) GTEST_SKIP() << "Xvfb or xwd (x11-apps) is not installed";
    mjtest::CXvfbDisplay x;
    ASSERT_TRUE(x.Start(kScreenW, kScreenH)) << "Xvfb did not start";
    mjtest::CProbeRun run;
    ASSERT_TRUE(mjtest::RunProbe(x, MJ_SAFEBOX_PROBE, {}, kPng, &run));
    const mjtest::CScreenImage& shot = run.shot;
    ASSERT_EQ(run.frame.size(), static_cast<size_t>(kSafeProbeW) * kSafeProbeH * 4);
    EXPECT_EQ(run.CountDiffering(kSafeProbeX, kSafeProbeY, kSafeProbeW, kSafeProbeH), 0u)
        << "screen pixels that differ from the composed frame";

    // The safe box: 366 x 235 of client area around its centre, the advert
    // across its top, the two transfer buttons, and the balance in black.
    const int l = kSafeBoxX - 200, r = kSafeBoxX + 200, t = kSafeBoxY - 150, b = kSafeBoxY + 150;
    EXPECT_GT(Count(shot, l, t, r, kSafeBoxY, kAdvertColor), 300 * 60) << "the advert";
    EXPECT_GT(Count(shot, l, kSafeBoxY, r, b, kTransferButtonColor), 2 * 80 * 20) << "two transfer buttons";
    EXPECT_GT(Count(shot, l, kSafeBoxY - 60, r, kSafeBoxY + 40, 0x000000), 100)
        << "the balance and its label";
    EXPECT_EQ(Count(shot, 0, 0, 40, 40, kSafeProbeBackground), 40 * 40) << "the scene around the dialogs";

    // The withdraw dialog with its drop list of two amounts open below the field.
    EXPECT_GT(Count(shot, kTakeX - 140, kTakeY - 110, kTakeX + 140, kTakeY + 110, kSkinCentreColor), 1000);
    EXPECT_GT(Count(shot, kTakeX - 140, kTakeY - 110, kTakeX + 140, kTakeY + 200, kDropListColor), 200)
        << "the drop list";
    EXPECT_GT(Count(shot, kTakeX - 140, kTakeY - 110, kTakeX + 140, kTakeY + 200, kDropListTextColor), 10)
        << "its amounts";

    // The keypad: twelve keys of 34 x 30 (scaled from the button picture) with their captions.
    const int keys = Count(shot, kKeyPadX - 110, kKeyPadY - 110, kKeyPadX + 110, kKeyPadY + 110, kKeyColor);
    EXPECT_GT(keys, 12 * 34 * 30 / 2) << "twelve keys";
    EXPECT_LT(keys, 12 * 34 * 30 + 1) << "no larger than twelve keys";
}
