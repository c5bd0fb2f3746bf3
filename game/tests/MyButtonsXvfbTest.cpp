// This game's claim buttons and the gang animation on the game's own skin in
// a real engine window under Xvfb at 1024 x 768: the screen shows exactly the
// frame the paint module composed, and every shown button and the animation
// show their picture over their place, not the scene's background. The
// screenshot is kept as /tmp/game_claim_buttons_1024x768.png. Skipped with a
// message when Xvfb or xwd is not installed.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <sstream>
#include <string>

#include "testsupport/ProbeRun.h"
#include "testsupport/Xvfb.h"

namespace {

// The probe scene's background, 0xRRGGBB.
constexpr uint32_t kProbeBackground = 0x305020;

}  // namespace

TEST(MyButtonsXvfb, TheClaimButtonsAndTheGangAnimation) {
    if (!mjtest::CXvfbDisplay::Available()) GTEST_SKIP() << "Xvfb or xwd (x11-apps) is not installed";
    const int W = 1024, H = 768;
    const std::string png = "/tmp/game_claim_buttons_1024x768.png";
    mjtest::CXvfbDisplay x;
    ASSERT_TRUE(x.Start(W, H)) << "Xvfb did not start";
    mjtest::CProbeRun run;
    ASSERT_TRUE(mjtest::RunProbe(x, MY_BUTTONS_PROBE, {std::to_string(W), std::to_string(H)}, png, &run));
    ASSERT_EQ(run.frame.size(), static_cast<size_t>(W) * H * 4);
    run.SaveShotPng(png);
    EXPECT_EQ(run.CountDiffering(0, 0, W, H), 0u) << "screen pixels that differ from the composed frame";

    std::set<std::string> seen;
    std::istringstream in(run.ready);
    std::string name;
    int cx = 0, cy = 0, w = 0, h = 0;
    while (in >> name >> cx >> cy >> w >> h) {
        SCOPED_TRACE(name);
        seen.insert(name);
        ASSERT_GT(w, 4);
        ASSERT_GT(h, 4);
        // A fair part of the inner area is the picture (the animation's
        // frames are partly transparent; the buttons are nearly whole).
        int nBackground = 0, nProbed = 0;
        for (int py = cy - h / 2 + 2; py < cy + h / 2 - 2; py += 2)
            for (int px = cx - w / 2 + 2; px < cx + w / 2 - 2; px += 2) {
                nBackground += run.shot.At(px, py) == kProbeBackground ? 1 : 0;
                ++nProbed;
            }
        EXPECT_GT((nProbed - nBackground) * 5, nProbed) << "see " << png;
    }
    for (const char* pszName : {"suo", "voice", "wildgang", "nowildgang", "welfare", "animation"})
        EXPECT_EQ(seen.count(pszName), 1u) << pszName << " is not shown";
}
