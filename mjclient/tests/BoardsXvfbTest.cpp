// The four seat boards and the open volume panel under Xvfb at 1024 x 768
// with the generated skin: the screen shows exactly the frame the paint
// module composed, and each board and mark is drawn where the layout puts
// it. The screenshot is kept as /tmp/mj_boards_xvfb.png. Skipped with a
// message when Xvfb or xwd is missing.
#include <gtest/gtest.h>

#include <cstdint>

#include "testsupport/ProbeRun.h"
#include "testsupport/Xvfb.h"

namespace {

constexpr const char* kPng = "/tmp/mj_boards_xvfb.png";
constexpr int kW = 1024, kH = 768;
constexpr uint32_t kBackground = 0x305020u;  // 0xRRGGBB of the probe's COLORREF 0x205030

}  // namespace

TEST(BoardsXvfb, FourBoardsAndTheVolumePanelAreOnTheScreen) {
    if (!mjtest::CXvfbDisplay::Available()) GTEST_SKIP() << "Xvfb or xwd (x11-apps) is not installed";
    mjtest::CXvfbDisplay x;
    ASSERT_TRUE(x.Start(kW, kH)) << "Xvfb did not start";
    mjtest::CProbeRun run;
    ASSERT_TRUE(mjtest::RunProbe(x, MJ_BOARDS_PROBE, {MJ_SKINS}, kPng, &run));
    ASSERT_EQ(run.frame.size(), static_cast<size_t>(kW) * kH * 4);
    EXPECT_EQ(run.CountDiffering(0, 0, kW, kH), 0u) << "screen pixels that differ from the composed frame";

    const struct {
        const char* what;
        int x, y;
    } kDrawn[] = {
        {"own board", 512 - 100, 768 - 21},
        {"top board", 512 - 100, 21},
        {"left board", 21, 384 - 100},
        {"right board", 1024 - 21, 384 - 100},
    };
    for (const auto& d : kDrawn) EXPECT_NE(run.shot.At(d.x, d.y), kBackground) << d.what;

    // The marks over their plates (each plate sampled away from its marks and name).
    const uint32_t top = run.shot.At(512 + 60, 32);
    const uint32_t own = run.shot.At(512 + 60, 768 - 8);
    const struct {
        const char* what;
        int x, y;
        uint32_t plate;
    } kMarks[] = {
        {"top auto-play mark", 512 + 130 - 5, 24, top},
        {"own banker dice", 512 - 130 + 20, 768 - 21 + 3, own},
        {"own flower flag", 512 - 130 + 210, 768 - 41 + 11, own},
    };
    for (const auto& m : kMarks) EXPECT_NE(run.shot.At(m.x, m.y), m.plate) << m.what;
    // The open volume panel over the table's lower left.
    EXPECT_NE(run.shot.At(110, 600), kBackground) << "volume panel";
}
