// The table with two hu marks and their sparks in a real engine window under
// Xvfb at 1024 x 768: the screen shows exactly the frame the paint module
// composed; each mark shows the mark's picture where no spark covers it, and
// a spark that nothing overlaps shows the spark picture at its opacity over
// the background. The screenshot is kept as /tmp/game_hu_marks_1024x768.png.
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

// The probe scene's background, 0xRRGGBB.
constexpr uint32_t kProbeBackground = 0x305020;

struct Box {
    int x, y, w, h;  // centre and size
    double opacity = 1.0;
    bool Holds(int px, int py, int margin) const {
        return px >= x - w / 2 - margin && px < x + w / 2 + margin && py >= y - h / 2 - margin &&
               py < y + h / 2 + margin;
    }
};

uint32_t PictureColour(const std::string& strName) {
    const std::vector<mjtest::FixtureImage> images = mjtest::TableViewImages();
    for (size_t i = 0; i < images.size(); ++i)
        if (images[i].strName == strName) return mjtest::FixtureFrameColor(i, 0) & 0xFFFFFFu;
    return 0;
}

bool Covered(const std::vector<Box>& boxes, const Box* pSkip, int px, int py) {
    for (const Box& b : boxes)
        if (&b != pSkip && b.Holds(px, py, 2)) return true;
    return false;
}

}  // namespace

TEST(MyHuXvfb, TwoHuMarksWithTheirSparks) {
    if (!mjtest::CXvfbDisplay::Available()) GTEST_SKIP() << "Xvfb or xwd (x11-apps) is not installed";
    const int W = 1024, H = 768;
    const std::string png = "/tmp/game_hu_marks_1024x768.png";
    mjtest::CXvfbDisplay x;
    ASSERT_TRUE(x.Start(W, H)) << "Xvfb did not start";
    mjtest::CProbeRun run;
    ASSERT_TRUE(mjtest::RunProbe(x, MY_HU_PROBE, {std::to_string(W), std::to_string(H)}, png, &run));
    ASSERT_EQ(run.frame.size(), static_cast<size_t>(W) * H * 4);
    run.SaveShotPng(png);
    EXPECT_EQ(run.CountDiffering(0, 0, W, H), 0u) << "screen pixels that differ from the composed frame";

    std::vector<Box> marks;
    std::vector<Box> sparks;
    std::istringstream in(run.ready);
    std::string kind;
    while (in >> kind) {
        Box b{};
        in >> b.x >> b.y >> b.w >> b.h;
        if (kind == "spark") {
            in >> b.opacity;
            sparks.push_back(b);
        } else {
            marks.push_back(b);
        }
    }
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(sparks.size(), 100u) << "fifty sparks per winner, still in flight";

    const uint32_t hu = PictureColour("bit_hu");
    for (const Box& m : marks) {
        int nProbed = 0;
        for (int py = m.y - m.h / 2 + 2; py < m.y + m.h / 2 - 2; py += 4)
            for (int px = m.x - m.w / 2 + 2; px < m.x + m.w / 2 - 2; px += 4) {
                if (Covered(sparks, nullptr, px, py)) continue;
                EXPECT_EQ(run.shot.At(px, py), hu) << "mark at " << px << "," << py;
                ++nProbed;
            }
        EXPECT_GT(nProbed, 0) << "some part of the mark at " << m.x << "," << m.y << " is uncovered";
    }
    // A spark that nothing else overlaps shows its picture over the scene's
    // background (which the spark's own redraws have painted), at its opacity.
    const uint32_t spark = PictureColour("bit_particular");
    std::vector<Box> all = sparks;
    all.insert(all.end(), marks.begin(), marks.end());
    int nSparksProbed = 0;
    for (const Box& s : sparks) {
        if (s.opacity <= 0.05 || Covered(all, &all[static_cast<size_t>(&s - sparks.data())], s.x, s.y))
            continue;
        const uint32_t below = kProbeBackground;
        const uint32_t seen = run.shot.At(s.x, s.y);
        for (int shift : {16, 8, 0}) {
            const double want =
                (spark >> shift & 0xFF) * s.opacity + (below >> shift & 0xFF) * (1.0 - s.opacity);
            EXPECT_NEAR(static_cast<double>(seen >> shift & 0xFF), want, 4.0)
                << "spark at " << s.x << "," << s.y << " opacity " << s.opacity;
        }
        ++nSparksProbed;
    }
    EXPECT_GT(nSparksProbed, 0) << "no lone opaque spark to look at";
}
