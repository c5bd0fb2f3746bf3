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
#include <cstdint>
#include <cstdio>
#include <string>

#include "testsupport/ChildProcess.h"
#include "testsupport/TempFolder.h"
#include "testsupport/Xvfb.h"

namespace {

constexpr int kScreenW = 1024, kScreenH = 768;

struct Shown {
    mjtest::CScreenImage shot;
    int box[4] = {};   // left top right bottom
    int game[4] = {};  // the table area
};

// Runs the probe for one kind; the screen checked against the composed frame.
bool ShowKind(const char* kind, Shown* pOut) {
    mjtest::CXvfbDisplay x;
    if (!x.Start(kScreenW, kScreenH)) {
        ADD_FAILURE() << "Xvfb did not start";
        return false;
    }
    mjtest::CTempFolder dir;
    const std::string frame = dir.Disk("frame.raw"), ready = dir.Disk("ready"), log = dir.Disk("probe.log");
    CChildProcess probe;
    if (!probe.Start({MJ_BOX_PROBE, x.Display(), MJ_SKINS, kind, frame, ready}, log.c_str())) {
        ADD_FAILURE() << "the probe did not start";
        return false;
    }
    for (int i = 0; i < 400 && !dir.Exists("ready") && probe.IsRunning(50); ++i) {
    }
    if (!dir.Exists("ready")) {
        ADD_FAILURE() << "the probe did not show the box: " << dir.Read("probe.log");
        return false;
    }
    std::string why;
    const bool took = x.Screenshot(&pOut->shot, &why, std::string("/tmp/mj_box_xvfb_") + kind + ".png");
    const std::string rects = dir.Read("ready");
    std::sscanf(rects.c_str(), "%d %d %d %d %d %d %d %d", &pOut->box[0], &pOut->box[1], &pOut->box[2],
                &pOut->box[3], &pOut->game[0], &pOut->game[1], &pOut->game[2], &pOut->game[3]);
    dir.Remove("ready");
    EXPECT_FALSE(probe.IsRunning(10000));
    EXPECT_EQ(probe.ExitStatus(), 0) << dir.Read("probe.log");
    if (!took) {
        ADD_FAILURE() << why;
        return false;
    }
    const std::string raw = dir.Read("frame.raw");
    if (raw.size() != static_cast<size_t>(kScreenW) * kScreenH * 4) {
        ADD_FAILURE() << "composed frame of " << raw.size() << " bytes";
        return false;
    }
    size_t differ = 0;
    for (int y = 0; y < kScreenH; ++y)
        for (int x2 = 0; x2 < kScreenW; ++x2) {
            const size_t i = (static_cast<size_t>(y) * kScreenW + static_cast<size_t>(x2)) * 4;
            const uint32_t c = static_cast<uint32_t>(static_cast<uint8_t>(raw[i])) |
                               static_cast<uint32_t>(static_cast<uint8_t>(raw[i + 1])) << 8 |
                               static_cast<uint32_t>(static_cast<uint8_t>(raw[i + 2])) << 16;
            differ += pOut->shot.At(x2, y) != c;
        }
    EXPECT_EQ(differ, 0u) << kind << ": screen pixels that differ from the composed frame";
    return true;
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
