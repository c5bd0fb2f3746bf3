// The options panel and the information board with a riff tile in a real
// engine window under Xvfb: the screen shows exactly the frame the paint
// module composed, and at each point the probe names (the board, every
// check box in its state, the buttons; the board's background, labels and
// the riff tile's face) the picture it should show. The screenshots are
// kept as /tmp/game_options_panel_1024x768.png, /tmp/game_info_board_big.png
// and /tmp/game_info_board_small.png. Skipped with a message when Xvfb or
// xwd is not installed.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "testsupport/ProbeRun.h"
#include "testsupport/Xvfb.h"

namespace {

void Shoot(const char* pszMode, int W, int H, const std::string& png, int nWantPoints) {
    mjtest::CXvfbDisplay x;
    ASSERT_TRUE(x.Start(W, H)) << "Xvfb did not start";
    mjtest::CProbeRun run;
    ASSERT_TRUE(
        mjtest::RunProbe(x, MY_OPTIONS_PROBE, {pszMode, std::to_string(W), std::to_string(H)}, png, &run));
    ASSERT_EQ(run.frame.size(), static_cast<size_t>(W) * H * 4);
    run.SaveShotPng(png);
    EXPECT_EQ(run.CountDiffering(0, 0, W, H), 0u) << "screen pixels that differ from the composed frame";
    std::istringstream in(run.ready);
    int px = 0, py = 0;
    std::string colour;
    std::string what;
    int nPoints = 0;
    while (in >> px >> py >> colour && std::getline(in, what)) {
        ++nPoints;
        if (px < 0 || py < 0 || px >= W || py >= H) {
            ADD_FAILURE() << what << " outside the window at " << px << "," << py;
            continue;
        }
        EXPECT_EQ(run.shot.At(px, py), std::stoul(colour, nullptr, 16)) << what << " at " << px << "," << py;
    }
    EXPECT_EQ(nPoints, nWantPoints);
}

TEST(MyOptionsXvfb, TheOptionsPanel) {
    if (!mjtest::CXvfbDisplay::Available()) GTEST_SKIP() << "Xvfb or xwd (x11-apps) is not installed";
    Shoot("panel", 1024, 768, "/tmp/game_options_panel_1024x768.png", 9);
}

TEST(MyOptionsXvfb, TheInformationBoardWithARiffTile) {
    if (!mjtest::CXvfbDisplay::Available()) GTEST_SKIP() << "Xvfb or xwd (x11-apps) is not installed";
    Shoot("board", 1024, 768, "/tmp/game_info_board_big.png", 5);
    Shoot("board", 800, 600, "/tmp/game_info_board_small.png", 5);
}

}  // namespace
