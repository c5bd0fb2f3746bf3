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

#include "testsupport/ChildProcess.h"
#include "testsupport/TempFolder.h"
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
        mjtest::CTempFolder dir;
        const std::string frame = dir.Disk("frame.raw"), ready = dir.Disk("ready"),
                          log = dir.Disk("probe.log");
        CChildProcess probe;
        ASSERT_TRUE(
            probe.Start({MJ_FRAME_PROBE, x.Display(), MJ_FRAME_PACK, s.arg, frame, ready}, log.c_str()));
        for (int i = 0; i < 400 && !dir.Exists("ready") && probe.IsRunning(50); ++i) {
        }
        ASSERT_TRUE(dir.Exists("ready")) << "the probe did not show the frame: " << dir.Read("probe.log");
        mjtest::CScreenImage shot;
        std::string why;
        const bool took = x.Screenshot(&shot, &why, s.png);
        dir.Remove("ready");
        EXPECT_FALSE(probe.IsRunning(10000));
        EXPECT_EQ(probe.ExitStatus(), 0) << dir.Read("probe.log");
        ASSERT_TRUE(took) << why;

        const std::string raw = dir.Read("frame.raw");
        ASSERT_EQ(raw.size(), static_cast<size_t>(s.w) * static_cast<size_t>(s.h) * 4);
        auto composed = [&](int cx, int cy) {
            const size_t i =
                (static_cast<size_t>(cy) * static_cast<size_t>(s.w) + static_cast<size_t>(cx)) * 4;
            return static_cast<uint32_t>(static_cast<uint8_t>(raw[i])) |
                   static_cast<uint32_t>(static_cast<uint8_t>(raw[i + 1])) << 8 |
                   static_cast<uint32_t>(static_cast<uint8_t>(raw[i + 2])) << 16;
        };
        size_t differ = 0;
        std::set<uint32_t> colours;
        for (int cy = 0; cy < s.h; ++cy)
            for (int cx = 0; cx < s.w; ++cx) {
                differ += shot.At(s.x + cx, s.y + cy) != composed(cx, cy);
                colours.insert(composed(cx, cy));
            }
        EXPECT_EQ(differ, 0u) << "screen pixels that differ from the composed frame";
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
