// The engine window under a real X server (Xvfb): the probe shows a scene, the
// test takes the screen and checks that the window shows exactly the frame the
// paint module composed, at its place, with the scene's colours. Skipped with
// a message when Xvfb or xwd is not installed. The screenshot is kept as
// /tmp/mj_engine_xvfb_screenshot.png when ImageMagick is there.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "engine/objects/tests/EngineProbe.h"
#include "testsupport/ProbeRun.h"
#include "testsupport/Xvfb.h"

namespace {

constexpr const char* kPng = "/tmp/mj_engine_xvfb_screenshot.png";
constexpr int kScreenW = 480, kScreenH = 320;

}  // namespace

TEST(EngineXvfb, ASceneInARealWindowIsOnTheScreenAsComposed) {
    if (!mjtest::CXvfbDisplay::Available()) GTEST_SKIP() << "Xvfb or xwd (x11-apps) is not installed";
    mjtest::CXvfbDisplay x;
    ASSERT_TRUE(x.Start(kScreenW, kScreenH)) << "Xvfb did not start";
    mjtest::CProbeRun run;
    ASSERT_TRUE(mjtest::RunProbe(x, MJ_ENGINE_PROBE, {}, kPng, &run));
    const mjtest::CScreenImage& shot = run.shot;
    ASSERT_EQ(shot.nWidth, kScreenW);
    ASSERT_EQ(shot.nHeight, kScreenH);

    ASSERT_EQ(run.frame.size(), static_cast<size_t>(kProbeW) * kProbeH * 4);
    std::set<uint32_t> colours;
    EXPECT_EQ(run.CountDiffering(kProbeX, kProbeY, kProbeW, kProbeH, &colours), 0u)
        << "screen pixels that differ from the composed frame";
    EXPECT_GT(colours.size(), 200u) << "the scene's pictures are on it";
    struct Probe {
        const char* what;
        int x, y;
        uint32_t want;
    } probes[] = {
        {"root left of the window", kProbeX - 1, kProbeY + 5, 0x000000},
        {"root below the window", kProbeX + 5, kProbeY + kProbeH, 0x000000},
        {"background, top-left", kProbeX, kProbeY, kProbeBackgroundRgb},
        {"background, bottom-right", kProbeX + kProbeW - 1, kProbeY + kProbeH - 1, kProbeBackgroundRgb},
        {"the panel's first pixel", kProbeX + kProbePanelX, kProbeY + kProbePanelY, kProbePanelRgb},
    };
    for (const Probe& p : probes) EXPECT_EQ(shot.At(p.x, p.y), p.want) << p.what;
}
