// The game frame with the generated skin in a real window under Xvfb, in both
// window states: the screen shows exactly the frame the paint module
// composed, at the window's place, and probes find the title bar, its close
// button, the strips and the felt where the layout puts them. The screenshots
// are kept as /tmp/mj_frame_xvfb_fill.png and /tmp/mj_frame_xvfb_restore.png
// when ImageMagick is there. Skipped when Xvfb or xwd is not installed.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "testsupport/ProbeRun.h"
#include "testsupport/Xvfb.h"

namespace {

constexpr int kScreenW = 1024, kScreenH = 768;

struct State {
    const char* arg;
    const char* png;
    int x, y, w, h;  // the window on the screen
};

}  // namespace

TEST(FrameXvfb, TheFrameFillingTheScreenAndRestoredIsOnTheScreenAsComposed) {
    if (!mjtest::CXvfbDisplay::Available()) GTEST_SKIP() << "Xvfb or xwd (x11-apps) is not installed";
    const State states[] = {{"fill", "/tmp/mj_frame_xvfb_fill.png", 0, 0, kScreenW, kScreenH},
                            {"restore", "/tmp/mj_frame_xvfb_restore.png", 100, 100, 800, 600}};
    for (const State& s : states) {
        SCOPED_TRACE(s.arg);
        mjtest::CXvfbDisplay x;
        ASSERT_TRUE(x.Start(kScreenW, kScreenH)) << "Xvfb did not start";
        mjtest::CProbeRun run;
        ASSERT_TRUE(mjtest::RunProbe(x, MJ_FRAME_PROBE, {MJ_FRAME_PACK, s.arg}, s.png, &run));
        const mjtest::CScreenImage& shot = run.shot;

        ASSERT_EQ(run.frame.size(), static_cast<size_t>(s.w) * static_cast<size_t>(s.h) * 4);
        std::set<uint32_t> colours;
        EXPECT_EQ(run.CountDiffering(s.x, s.y, s.w, s.h, &colours), 0u)
            << "screen pixels that differ from the composed frame";
        EXPECT_GT(colours.size(), 100u) << "the skin's pictures are on it";

        // Probes, in window coordinates: the close button's plate differs from
        // the bar beside the title; the left strip from the felt right of it;
        // the bottom strip from the felt above it.
        const int W = s.w, H = s.h;
        auto at = [&](int cx, int cy) { return shot.At(s.x + cx, s.y + cy); };
        EXPECT_NE(at(W - 16, 14), at(W / 2 + 150, 14)) << "close button on the title bar";
        EXPECT_NE(at(1, H / 2), at(10, H / 2)) << "left strip beside the felt";
        EXPECT_NE(at(W / 3, H - 1), at(W / 3, H - 10)) << "bottom strip below the felt";
        if (s.x > 0) {
            EXPECT_EQ(shot.At(s.x - 1, s.y + 5), 0x000000u) << "root left of the window";
            EXPECT_EQ(shot.At(s.x + 5, s.y + s.h), 0x000000u) << "root below the window";
        }
    }
}
