// Tile sprites of the 1366 class in a real engine window under Xvfb at
// 1400 x 900: the screen shows exactly the frame the paint module composed,
// that frame equals the same faces, shadows and plates blitted directly by
// depth, and at the centre of every tile that lies on top there the screen shows
// the colour of the picture frame the place and tile call for. The
// screenshot is kept as /tmp/mj_tile_sprite_xvfb_1366.png. Skipped with a
// message when Xvfb or xwd is not installed.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "mjclient/MJTileSprite.h"
#include "testsupport/MJTableImages.h"
#include "testsupport/ProbeRun.h"
#include "testsupport/TempFolder.h"
#include "testsupport/Xvfb.h"

namespace {

constexpr const char* kPng = "/tmp/mj_tile_sprite_xvfb_1366.png";
constexpr int kW = 1400;
constexpr int kH = 900;

uint32_t TileColour(const std::string& strName, int nFrame) {
    const std::vector<mjtest::FixtureImage> images = mjtest::TileImages();
    for (size_t i = 0; i < images.size(); ++i)
        if (images[i].strName == strName) return mjtest::FixtureFrameColor(i, nFrame) & 0xFFFFFFu;
    return 0;
}

}  // namespace

TEST(TileSpriteXvfb, TheTilesOfThe1366ClassAreOnTheScreenWithTheirPictures) {
    if (!mjtest::CXvfbDisplay::Available()) GTEST_SKIP() << "Xvfb or xwd (x11-apps) is not installed";
    mjtest::CXvfbDisplay x;
    ASSERT_TRUE(x.Start(kW, kH)) << "Xvfb did not start";
    mjtest::CTempFolder dir;
    mjtest::CProbeRun run;
    ASSERT_TRUE(mjtest::RunProbe(x, MJ_TILE_SPRITE_PROBE,
                                 {std::to_string(kW), std::to_string(kH), dir.Disk("direct.raw")}, kPng,
                                 &run));
    ASSERT_EQ(run.frame.size(), static_cast<size_t>(kW) * kH * 4);
    run.SaveShotPng(kPng);
    EXPECT_EQ(run.CountDiffering(0, 0, kW, kH), 0u) << "screen pixels that differ from the composed frame";
    const std::string direct = dir.Read("direct.raw");
    ASSERT_EQ(direct.size(), run.frame.size());
    size_t nUnlike = 0;
    for (size_t i = 0; i < direct.size(); i += 4)
        nUnlike += direct.compare(i, 3, run.frame, i, 3) != 0 ? 1 : 0;
    EXPECT_EQ(nUnlike, 0u) << "composed pixels unlike the direct blits";

    std::istringstream in(run.ready);
    int nPlace = 0, nSeat = 0, nIndex = 0, nTile = 0, px = 0, py = 0;
    int nProbes = 0;
    while (in >> nPlace >> nSeat >> nIndex >> nTile >> px >> py) {
        ++nProbes;
        // Tiles below 108: suit tile / 36, value tile % 9 + 1.
        const int nFrame = nTile / 36 * 9 + nTile % 9;
        std::string strName;
        if (nPlace == TP_HAND || nPlace == TP_THROWN)
            strName = "1366_largecard";
        else
            strName = "1366_middle" + std::to_string(nSeat);
        const uint32_t want = TileColour(strName, nFrame);
        EXPECT_EQ(run.shot.At(px, py), want)
            << "place " << nPlace << " seat " << nSeat << " index " << nIndex << " at " << px << "," << py
            << std::hex << ": 0x" << run.shot.At(px, py) << " want 0x" << want;
    }
    // Ten own tiles, the thrown one, fourteen shown, two river tiles.
    EXPECT_EQ(nProbes, 27);
}
