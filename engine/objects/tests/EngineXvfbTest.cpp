// The engine window under a real X server (Xvfb): the probe shows a scene, the
// test takes the screen and checks that the window shows exactly the frame the
// paint module composed, at its place, with the scene's colours. Skipped with
// a message when Xvfb or xwd is not installed. The screenshot is kept as
// /tmp/mj_engine_xvfb_screenshot.png when ImageMagick is there.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/objects/tests/EngineProbe.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/TempFolder.h"
#include "testsupport/Xvfb.h"

namespace {

constexpr const char* kPng = "/tmp/mj_engine_xvfb_screenshot.png";
constexpr int kScreenW = 480, kScreenH = 320;

}  // namespace

TEST(EngineXvfb, ASceneInARealWindowIsOnTheScreenAsComposed) {
    if (!mjtest::CXvfbDisplay::Available()) GTEST_SKIP() << "Xvfb or xwd (x11-apps) is not installed";
    mjtest::CXvfbDisplay x;
    ASSERT_TRUE(x.Start(kScreenW, kScreenH)) << "Xvfb did not start";
    mjtest::CTempFolder dir;
    const std::string frame = dir.Disk("frame.raw"), ready = dir.Disk("ready"), log = dir.Disk("probe.log");
    CChildProcess probe;
    ASSERT_TRUE(probe.Start({MJ_ENGINE_PROBE, x.Display(), frame, ready}, log.c_str()));
    // Waits on the probe's end, 50 ms at a time, for at most 20 s.
    for (int i = 0; i < 400 && !dir.Exists("ready") && probe.IsRunning(50); ++i) {
    }
    ASSERT_TRUE(dir.Exists("ready")) << "the probe did not show its scene: " << dir.Read("probe.log");
    mjtest::CScreenImage shot;
    std::string why;
    const bool took = x.Screenshot(&shot, &why, kPng);
    dir.Remove("ready");  // the probe ends
    EXPECT_FALSE(probe.IsRunning(10000));
    EXPECT_EQ(probe.ExitStatus(), 0) << dir.Read("probe.log");
    ASSERT_TRUE(took) << why;
    ASSERT_EQ(shot.nWidth, kScreenW);
    ASSERT_EQ(shot.nHeight, kScreenH);

    const std::string raw = dir.Read("frame.raw");
    ASSERT_EQ(raw.size(), static_cast<size_t>(kProbeW) * kProbeH * 4);
    size_t differ = 0;
    std::set<uint32_t> colours;
    for (int y = 0; y < kProbeH; ++y) {
        for (int xx = 0; xx < kProbeW; ++xx) {
            const size_t i = (static_cast<size_t>(y) * kProbeW + static_cast<size_t>(xx)) * 4;
            const uint32_t want = static_cast<uint8_t>(raw[i]) |
                                  static_cast<uint32_t>(static_cast<uint8_t>(raw[i + 1])) << 8 |
                                  static_cast<uint32_t>(static_cast<uint8_t>(raw[i + 2])) << 16;
            differ += shot.At(kProbeX + xx, kProbeY + y) != want;
            colours.insert(want);
        }
    }
    EXPECT_EQ(differ, 0u) << "screen pixels that differ from the composed frame";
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
