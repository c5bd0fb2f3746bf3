// The rows laid by the view's operations in a real engine window under Xvfb
// at 1400 x 900: four rows with pengs claimed from every other seat, a gang
// on a discard and a concealed gang, rivers of 25. The screen shows exactly
// the frame the paint module composed, that frame equals the faces,
// shadows and plates blitted directly by depth, and every claimed tile and
// each seat's last river tile lies on top at its centre with the colour
// composed there. The screenshot is kept as /tmp/mj_table_rows_xvfb.png.
// Skipped with a message when Xvfb or xwd is not installed.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "mjclient/MJTileSprite.h"
#include "testsupport/ProbeRun.h"
#include "testsupport/TempFolder.h"
#include "testsupport/Xvfb.h"

namespace {

constexpr const char* kPng = "/tmp/mj_table_rows_xvfb.png";
constexpr int kW = 1400;
constexpr int kH = 900;
constexpr uint32_t kBackground = 0x305020;  // 0x205030 as red, green, blue

}  // namespace

TEST(TableRowsXvfb, ClaimedSetsAndRiversAreOnTheScreen) {
    if (!mjtest::CXvfbDisplay::Available()) GTEST_SKIP() << "Xvfb or xwd (x11-apps) is not installed";
    mjtest::CXvfbDisplay x;
    ASSERT_TRUE(x.Start(kW, kH)) << "Xvfb did not start";
    mjtest::CTempFolder dir;
    mjtest::CProbeRun run;
    ASSERT_TRUE(mjtest::RunProbe(x, MJ_TABLE_ROWS_PROBE,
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
    int nPlace = 0, nSeat = 0, nIndex = 0, nTile = 0, px = 0, py = 0, nTop = 0;
    uint32_t colour = 0;
    int nClaimed = 0;
    int nRiver = 0;
    while (in >> nPlace >> nSeat >> nIndex >> nTile >> px >> py >> nTop >> colour) {
        const std::string what = "place " + std::to_string(nPlace) + " seat " + std::to_string(nSeat) +
                                 " index " + std::to_string(nIndex);
        nClaimed += nPlace == TP_HAND ? 1 : 0;
        nRiver += nPlace == TP_RIVER ? 1 : 0;
        EXPECT_EQ(nTop, 1) << what << ": covered by another face";
        EXPECT_NE(colour, kBackground) << what;
        EXPECT_EQ(run.shot.At(px, py), colour) << what << " at " << px << "," << py;
    }
    EXPECT_EQ(nClaimed, 12);
    EXPECT_EQ(nRiver, 4);
}
