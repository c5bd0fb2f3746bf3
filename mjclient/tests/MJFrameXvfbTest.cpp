// The mahjong frame with the generated skin in a real window under Xvfb:
// filling the screen and restored at 1024 x 768 and 1600 x 900, and with a
// player's card and a leave request in the corner. The screen shows exactly
// the frame the paint module composed at the window's place, and probes find
// the close button, the table's corner ornament 13 pixels inside the table,
// the card and the box where the layout puts them. The screenshots are kept
// as /tmp/mj_frame_<W>x<H>_<state>.png when ImageMagick is there. Skipped
// when Xvfb or xwd is not installed.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <sstream>
#include <string>

#include "testsupport/ProbeRun.h"
#include "testsupport/Xvfb.h"

namespace {

struct Rect {
    int l = 0, t = 0, r = 0, b = 0;
};

struct State {
    int screenW, screenH;
    const char* arg;
    const char* png;
    int x, y, w, h;  // the window on the screen
    int tableRight;  // the table view's right edge
};

}  // namespace

TEST(MJFrameXvfb, TheMahjongFrameIsOnTheScreenAsComposedInEveryState) {
    if (!mjtest::CXvfbDisplay::Available()) GTEST_SKIP() << "Xvfb or xwd (x11-apps) is not installed";
    const State states[] = {
        // Panels shown: W - 250 - 1 - splitter; folded when restored to 800.
        {1024, 768, "fill", "/tmp/mj_frame_1024x768_fill.png", 0, 0, 1024, 768, 1024 - 250 - 1 - 8},
        {1024, 768, "restore", "/tmp/mj_frame_1024x768_restore.png", 100, 100, 800, 600, 800 - 1 - 8},
        {1600, 900, "fill", "/tmp/mj_frame_1600x900_fill.png", 0, 0, 1600, 900, 1600 - 282 - 1 - 8},
        {1600, 900, "restore", "/tmp/mj_frame_1600x900_restore.png", 100, 100, 1050, 600, 1050 - 250 - 1 - 8},
        {1024, 768, "card", "/tmp/mj_frame_1024x768_card_and_exit_box.png", 0, 0, 1024, 768,
         1024 - 250 - 1 - 8},
    };
    for (const State& s : states) {
        SCOPED_TRACE(s.png);
        mjtest::CXvfbDisplay x;
        ASSERT_TRUE(x.Start(s.screenW, s.screenH)) << "Xvfb did not start";
        mjtest::CProbeRun run;
        ASSERT_TRUE(mjtest::RunProbe(x, MJ_FRAME_PROBE, {MJ_FRAME_PACK, s.arg}, s.png, &run));
        const mjtest::CScreenImage& shot = run.shot;

        ASSERT_EQ(run.frame.size(), static_cast<size_t>(s.w) * static_cast<size_t>(s.h) * 4);
        std::set<uint32_t> colours;
        EXPECT_EQ(run.CountDiffering(s.x, s.y, s.w, s.h, &colours), 0u)
            << "screen pixels that differ from the composed frame";
        EXPECT_GT(colours.size(), 100u) << "the skin's pictures are on it";

        std::istringstream ready(run.ready);
        Rect table, card, box;
        ready >> table.l >> table.t >> table.r >> table.b;
        EXPECT_EQ(table.l, 1);
        EXPECT_EQ(table.t, 25);
        EXPECT_EQ(table.r, s.tableRight);
        EXPECT_EQ(table.b, s.h - 4);

        auto at = [&](int cx, int cy) { return shot.At(s.x + cx, s.y + cy); };
        EXPECT_NE(at(s.w - 16, 14), at(s.w / 2 + 150, 14)) << "close button on the title bar";
        // The 48-pixel ornament starts 13 inside the table's corner; the felt lies outside it.
        EXPECT_NE(at(table.l + 13 + 24, table.t + 13 + 24), at(table.l + 5, table.t + 13 + 24))
            << "upper left ornament";
        EXPECT_NE(at(table.r - 13 - 24, table.b - 13 - 24), at(table.r - 5, table.b - 13 - 24))
            << "lower right ornament";

        if (std::string(s.arg) == "card") {
            ready >> card.l >> card.t >> card.r >> card.b >> box.l >> box.t >> box.r >> box.b;
            // The card opens below and right of the point (260, 150), towards the table's middle.
            EXPECT_EQ(card.l, 260);
            EXPECT_EQ(card.t, 150);
            EXPECT_NE(at((card.l + card.r) / 2, card.t + 5), at((card.l + card.r) / 2, card.t - 5))
                << "card edge";
            // The box has risen until its bottom lies on the window's, 4 from the right.
            EXPECT_NEAR(box.r, s.w - 4, 1);
            EXPECT_NEAR(box.b, s.h, 1);
            EXPECT_GT(box.r - box.l, 100);
        }
    }
}
