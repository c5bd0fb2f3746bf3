// This game's tiles in a real engine window under Xvfb at 1024 x 768 (the
// 1024 class) and 1600 x 900 (the 1600 class): the screen shows exactly the
// frame the paint module composed, and at the centre of every probed tile the
// colour of the picture frame its role, seat and screen class call for; the
// wild and riff tiles of the own hand show their marks and the selected own
// tile stands 10 higher than the others. The screenshots are kept as
// /tmp/game_card_tiles_1024x768.png and /tmp/game_card_tiles_1600x900.png.
// Skipped with a message when Xvfb or xwd is not installed.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "mjclient/MJTileSprite.h"
#include "testsupport/MJTableImages.h"
#include "testsupport/ProbeRun.h"
#include "testsupport/Xvfb.h"

namespace {

uint32_t TileColour(const std::string& strName, int nFrame) {
    const std::vector<mjtest::FixtureImage> images = mjtest::TileImages();
    for (size_t i = 0; i < images.size(); ++i)
        if (images[i].strName == strName) return mjtest::FixtureFrameColor(i, nFrame) & 0xFFFFFFu;
    return 0;
}

int FaceOf(int nTile) {
    if (nTile < 108) return nTile / 36 * 9 + nTile % 9;
    return 27 + (nTile - 108) % 7;
}

void RunAt(int W, int H, const char* pszLarge, const char* pszMiddle) {
    const std::string png = "/tmp/game_card_tiles_" + std::to_string(W) + "x" + std::to_string(H) + ".png";
    mjtest::CXvfbDisplay x;
    ASSERT_TRUE(x.Start(W, H)) << "Xvfb did not start";
    mjtest::CProbeRun run;
    ASSERT_TRUE(mjtest::RunProbe(x, MY_CARD_PROBE, {std::to_string(W), std::to_string(H)}, png, &run));
    ASSERT_EQ(run.frame.size(), static_cast<size_t>(W) * H * 4);
    run.SaveShotPng(png);
    EXPECT_EQ(run.CountDiffering(0, 0, W, H), 0u) << "screen pixels that differ from the composed frame";

    std::istringstream in(run.ready);
    std::string kind;
    int nPlace = 0, nSeat = 0, nIndex = 0, nTile = 0, px = 0, py = 0;
    std::map<std::string, int> counts;
    int nOwnY = 0, nLiftY = 0;
    while (in >> kind >> nPlace >> nSeat >> nIndex >> nTile >> px >> py) {
        counts[kind] += 1;
        std::string strName;
        int nFrame = FaceOf(nTile);
        if (kind == "wild") {
            strName = "LaiZi2", nFrame = 0;
        } else if (kind == "riff") {
            strName = "Riff2", nFrame = 0;
        } else if (nPlace == TP_HAND || nPlace == TP_THROWN) {
            strName = std::string(pszLarge) + "_largecard";
        } else {
            strName = std::string(pszMiddle) + "_middle" + std::to_string(nSeat == 2 ? 2 : nSeat);
        }
        if (nPlace == TP_HAND && kind == "tile") nOwnY = py;
        if (kind == "lift") nLiftY = py;
        const uint32_t want = TileColour(strName, nFrame);
        EXPECT_EQ(run.shot.At(px, py), want)
            << kind << " place " << nPlace << " seat " << nSeat << " index " << nIndex << " at " << px << ","
            << py << std::hex << ": 0x" << run.shot.At(px, py) << " want 0x" << want << " (" << strName
            << ")";
    }
    // Five own tiles and a lifted one, the large tile, two river tiles of
    // the top seat and the left seat's third row; one wild and one riff mark.
    EXPECT_EQ(counts["tile"], 5 + 1 + 2 + 2);
    EXPECT_EQ(counts["lift"], 1);
    EXPECT_EQ(counts["wild"], 1);
    EXPECT_EQ(counts["riff"], 1);
    EXPECT_EQ(nLiftY, nOwnY - 10);
}

}  // namespace

TEST(MyCardXvfb, ThisGamesTilesAt1024x768) {
    if (!mjtest::CXvfbDisplay::Available()) GTEST_SKIP() << "Xvfb or xwd (x11-apps) is not installed";
    RunAt(1024, 768, "1024", "1366");
}

TEST(MyCardXvfb, ThisGamesTilesAt1600x900) {
    if (!mjtest::CXvfbDisplay::Available()) GTEST_SKIP() << "Xvfb or xwd (x11-apps) is not installed";
    RunAt(1600, 900, "1600", "1600");
}
