// The result window after a scripted win, in a real engine window under Xvfb
// at 1024 x 768: the screen shows exactly the frame the paint module composed,
// and every probed point (the background, the hu mark, the
// header bands, the total line, the player rows with the winner's highlighted,
// the item rows, the continue button, the stake's digit) shows its picture's
// colour. The screenshot is kept as /tmp/game_result_window_1024x768.png.
// Skipped with a message when Xvfb or xwd is not installed.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/MJTableImages.h"
#include "testsupport/ProbeRun.h"
#include "testsupport/Xvfb.h"

namespace {

uint32_t PictureColour(const std::string& strList, const std::string& strName, int nFrame) {
    const std::vector<mjtest::FixtureImage> images =
        strList == "r" ? mjtest::ResultWindowImages() : mjtest::TableViewImages();
    for (size_t i = 0; i < images.size(); ++i)
        if (images[i].strName == strName) return mjtest::FixtureFrameColor(i, nFrame) & 0xFFFFFFu;
    return 0xFFFFFFFFu;
}

TEST(MyResultXvfb, TheResultWindowAfterAScriptedWin) {
    if (!mjtest::CXvfbDisplay::Available()) GTEST_SKIP() << "Xvfb or xwd (x11-apps) is not installed";
    const int W = 1024, H = 768;
    const std::string png = "/tmp/game_result_window_1024x768.png";
    mjtest::CXvfbDisplay x;
    ASSERT_TRUE(x.Start(W, H)) << "Xvfb did not start";
    mjtest::CProbeRun run;
    ASSERT_TRUE(mjtest::RunProbe(x, MY_RESULT_PROBE, {std::to_string(W), std::to_string(H)}, png, &run));
    ASSERT_EQ(run.frame.size(), static_cast<size_t>(W) * H * 4);
    run.SaveShotPng(png);
    EXPECT_EQ(run.CountDiffering(0, 0, W, H), 0u) << "screen pixels that differ from the composed frame";

    std::istringstream in(run.ready);
    std::string strList, strName;
    int nFrame = 0, px = 0, py = 0, nProbes = 0, nItems = -1, nTotal = -1;
    while (in >> strList >> strName >> nFrame >> px >> py) {
        if (px < 0 || py < 0 || px >= W || py >= H) {
            ADD_FAILURE() << strName << " frame " << nFrame << " probed off the screen at " << px << ","
                          << py;
            continue;
        }
        if (strList == "i") {
            (strName == "items" ? nItems : nTotal) = nFrame;
            continue;
        }
        ++nProbes;
        const uint32_t want = PictureColour(strList, strName, nFrame);
        EXPECT_EQ(run.shot.At(px, py), want)
            << strName << " frame " << nFrame << " at " << px << "," << py << std::hex << ": 0x"
            << run.shot.At(px, py) << " want 0x" << want;
    }
    // Background, mark, two bands, total line, four player rows,
    // four item rows, the button and the digit.
    EXPECT_EQ(nProbes, 15);
    // Items 3, 6, 9 and 15 are listed; 0 is not. 2 x 12 x 3 / 2 = 36, x 2^2.
    EXPECT_EQ(nItems, 4);
    EXPECT_EQ(nTotal, 144);
}

}  // namespace
