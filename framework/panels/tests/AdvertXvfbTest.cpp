// The advert bar in a real engine window under Xvfb, once on its advert page
// (the placeholder window over the engine window) and once on its score
// table. Outside the placeholder the screen shows exactly the composed frame;
// probes find the tabs, the placeholder's panel and text, and the table's
// header strip, grid and background. Screenshots are kept as
// /tmp/mj_advert_xvfb_<view>.png when ImageMagick is there. Skipped with a
// message when Xvfb or xwd is not installed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "framework/panels/tests/AdvertProbe.h"
#include "testsupport/ProbeRun.h"
#include "testsupport/Xvfb.h"

namespace {

constexpr int kScreenW = 460, kScreenH = 320;
// The placeholder's colours (platform/win/WebPlaceholder.h).
constexpr unsigned kPanel = 0x00F4EEE8u, kBorder = 0x00B8A898u, kText = 0x00604830u;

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

struct Shot {
    mjtest::CProbeRun run;
    uint32_t At(int x, int y) const { return run.shot.At(kAdvProbeX + x, kAdvProbeY + y); }
    // Screen pixels of the window rows [y0, y1) that differ from the composed frame.
    int Differing(int y0, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < kAdvProbeW; ++x)
                n += (At(x, y) & 0xFFFFFFu) != run.Composed(kAdvProbeW, x, y);
        return n;
    }
};

}  // namespace

TEST(AdvertXvfb, TheAdvertPageIsThePlaceholderOverTheEngineWindow) {
    if (!mjtest::CXvfbDisplay::Available()) GTEST_SKIP() << "Xvfb or xwd (x11-apps) is not installed";
    mjtest::CXvfbDisplay x;
    ASSERT_TRUE(x.Start(kScreenW, kScreenH)) << "Xvfb did not start";
    Shot s;
    ASSERT_TRUE(mjtest::RunProbe(x, MJ_ADVERT_PROBE, {"advert"}, "/tmp/mj_advert_xvfb_advert.png", &s.run));
    // Above and below the view the screen is the composed frame.
    EXPECT_EQ(s.Differing(0, kViewTop), 0);
    EXPECT_EQ(s.Differing(kViewTop + kViewH, kAdvProbeH), 0);
    EXPECT_TRUE(Near(s.At(kBarLeft + 30, kViewTop - 10), Rgb(kAdvertTabColor))) << "advert tab";
    EXPECT_TRUE(Near(s.At(kBarLeft + 90, kViewTop - 10), Rgb(kScoreTabColor))) << "score tab";
    EXPECT_TRUE(Near(s.At(kBarLeft, kViewTop), Rgb(kBorder))) << "the placeholder's border";
    EXPECT_TRUE(Near(s.At(kBarLeft + 5, kViewTop + 5), Rgb(kPanel))) << "the placeholder's panel";
    // The host above the middle, the caption below it: ink in the text colour.
    auto ink = [&](int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int xx = kBarLeft + 1; xx < kBarLeft + kBarW - 1; ++xx) n += Near(s.At(xx, y), Rgb(kText));
        return n;
    };
    const int mid = kViewTop + kViewH / 2;
    EXPECT_GT(ink(mid - 14, mid - 2), 10) << "the page's host";
    EXPECT_GT(ink(mid + 2, mid + 14), 10) << "the caption";
}

TEST(AdvertXvfb, TheScoreTableIsOnTheScreenAsComposed) {
    if (!mjtest::CXvfbDisplay::Available()) GTEST_SKIP() << "Xvfb or xwd (x11-apps) is not installed";
    mjtest::CXvfbDisplay x;
    ASSERT_TRUE(x.Start(kScreenW, kScreenH)) << "Xvfb did not start";
    Shot s;
    ASSERT_TRUE(mjtest::RunProbe(x, MJ_ADVERT_PROBE, {"score"}, "/tmp/mj_advert_xvfb_score.png", &s.run));
    EXPECT_EQ(s.run.CountDiffering(kAdvProbeX, kAdvProbeY, kAdvProbeW, kAdvProbeH), 0u)
        << "screen pixels that differ from the composed frame";
    unsigned bk = 0, grid = 0;
    ASSERT_EQ(std::sscanf(s.run.ready.c_str(), "%x %x", &bk, &grid), 2);
    EXPECT_TRUE(Near(s.At(kBarLeft + 100, kViewTop + 2), Rgb(kTitleStripColor))) << "header strip";
    EXPECT_TRUE(Near(s.At(kBarLeft + 110, kViewTop + 60), Rgb(grid))) << "the name column's line";
    EXPECT_TRUE(Near(s.At(kBarLeft + 60, kViewTop + 22 + 26), Rgb(grid))) << "a row line";
    EXPECT_TRUE(Near(s.At(kBarLeft + 100, kViewTop + 22 + 13), Rgb(bk))) << "the table's background";
}
