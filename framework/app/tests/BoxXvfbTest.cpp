// The message boxes with the generated skin in a real window under Xvfb: the
// screen shows exactly what the paint module composed, and against the same
// frame without a box everything that changed lies inside the box, which
// stands where the frame puts it: a message box with picture and countdown
// centred, an exit request in the lower right corner, the force-quit box with
// a typed Chinese reason over the table. The screenshots are kept as
// /tmp/mj_box_xvfb_<kind>.png when ImageMagick is there. Skipped when Xvfb
// or xwd is not installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "testsupport/ProbeRun.h"
#include "testsupport/Xvfb.h"

namespace {

constexpr int kScreenW = 1024, kScreenH = 768;

struct Shown {
    mjtest::CScreenImage shot;
    int box[4] = {};   // left top right bottom
    int game[4] = {};  // the table area
};

// Runs the probe for one kind; the screen checked against the composed frame.
::testing::AssertionResult ShowKind(const char* kind, Shown* pOut) {
    mjtest::CXvfbDisplay x;
    if (!x.Start(kScreenW, kScreenH)) return ::testing::AssertionFailure() << "Xvfb did not start";
    mjtest::CProbeRun run;
    if (auto shown = mjtest::RunProbe(x, MJ_BOX_PROBE, {MJ_SKINS, kind},
                                      std::string("/tmp/mj_box_xvfb_") + kind + ".png", &run);
        !shown)
        return shown;
    std::sscanf(run.ready.c_str(), "%d %d %d %d %d %d %d %d", &pOut->box[0], &pOut->box[1], &pOut->box[2],
                &pOut->box[3], &pOut->game[0], &pOut->game[1], &pOut->game[2], &pOut->game[3]);
    if (run.frame.size() != static_cast<size_t>(kScreenW) * kScreenH * 4)
        return ::testing::AssertionFailure() << "composed frame of " << run.frame.size() << " bytes";
    EXPECT_EQ(run.CountDiffering(0, 0, kScreenW, kScreenH), 0u)
        << kind << ": screen pixels that differ from the composed frame";
    pOut->shot = std::move(run.shot);
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(BoxXvfb, BoxesAreOnTheScreenWhereTheFramePutsThem) {
    if (!mjtest::CXvfbDisplay::Available()) GTEST_SKIP() << "Xvfb or xwd (x11-apps) is not installed";
    Shown none;
    ASSERT_TRUE(ShowKind("none", &none));
    for (const char* kind : {"message", "exit", "force"}) {
        SCOPED_TRACE(kind);
        Shown s;
        ASSERT_TRUE(ShowKind(kind, &s));
        const int l = s.box[0], t = s.box[1], r = s.box[2], b = s.box[3];
        ASSERT_GT(r - l, 100);
        ASSERT_GT(b - t, 60);
        // What the box changed lies inside it, and it changed most of it.
        int dl = kScreenW, dt = kScreenH, dr = -1, db = -1;
        size_t changed = 0;
        for (int y = 0; y < kScreenH; ++y)
            for (int x = 0; x < kScreenW; ++x) {
                if (s.shot.At(x, y) == none.shot.At(x, y)) continue;
                ++changed;
                dl = std::min(dl, x), dt = std::min(dt, y), dr = std::max(dr, x), db = std::max(db, y);
            }
        EXPECT_GE(dl, l - 1);
        EXPECT_GE(dt, t - 1);
        EXPECT_LE(dr, r + 1);
        EXPECT_LE(db, b + 1);
        EXPECT_GT(changed, static_cast<size_t>((r - l) * (b - t) / 2));
        const std::string what = kind;
        if (what == "message") {
            EXPECT_NEAR((l + r) / 2.0, kScreenW / 2.0, 1.0);
            EXPECT_NEAR((t + b) / 2.0, kScreenH / 2.0, 1.0);
        } else if (what == "exit") {
            EXPECT_NEAR(r, kScreenW - 4, 1.0);
            EXPECT_NEAR(b, kScreenH - 4, 1.0);
        } else {
            EXPECT_NEAR((l + r) / 2.0, (s.game[0] + s.game[2]) / 2.0, 1.0);
            EXPECT_NEAR((t + b) / 2.0, (s.game[1] + s.game[3]) / 2.0, 1.0);
        }
    }
}
