#include "tools/assetgen/Raster.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A 3 x 2 picture with one marked pixel at its top-left.
CRaster Marked() {
    CRaster r(3, 2);
    r.FillRect(0, 0, 3, 2, Paint::Solid(0x000080));
    r.SetPixel(0, 0, 0xff0000, 255);
    return r;
}

// Tile faces of the side seats are turned a quarter: the mark must go where
// the seat's view needs it.
TEST(Raster, QuarterTurnsMoveTheTopLeftCornerAsNamed) {
    struct Case {
        const char* what;
        CRaster (CRaster::*turn)() const;
        int w, h, x, y;
    };
    const Case cases[] = {
        {"clockwise: top-left to top-right", &CRaster::Rotated90Clockwise, 2, 3, 1, 0},
        {"counter-clockwise: top-left to bottom-left", &CRaster::Rotated90CounterClockwise, 2, 3, 0, 2},
        {"half turn: top-left to bottom-right", &CRaster::Rotated180, 3, 2, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CRaster r = (Marked().*c.turn)();
        ASSERT_EQ(r.Width(), c.w);
        ASSERT_EQ(r.Height(), c.h);
        for (int y = 0; y < r.Height(); ++y) {
            for (int x = 0; x < r.Width(); ++x) {
                const bool bMark = x == c.x && y == c.y;
                EXPECT_EQ(r.Pixel(x, y) & 0xFFFFFFu, bMark ? 0xff0000u : 0x000080u) << x << "," << y;
            }
        }
    }
}

TEST(Raster, BlendCutOutAndBytesKeepStraightAlpha) {
    CRaster r(2, 1);
    r.Blend(0, 0, 0xff0000, 0.5);  // half red over nothing stays pure red at half alpha
    EXPECT_EQ(r.Pixel(0, 0), 0x80ff0000u);
    r.Blend(0, 0, 0x0000ff, 1.0);
    EXPECT_EQ(r.Pixel(0, 0), 0xff0000ffu);
    r.SetPixel(1, 0, 0x123456, 255);
    r.EraseEllipse(1.5, 0.5, 0.5, 0.5);  // covers that pixel whole, not its neighbour
    EXPECT_EQ(r.Alpha(1, 0), 0);
    // A transparent pixel is written as four zero bytes whatever colour it kept.
    std::vector<uint8_t> bytes;
    r.AppendBytes(&bytes);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0xff, 0, 0, 0xff, 0, 0, 0, 0}));
}

TEST(Raster, ShapesCoverTheirAreaWithOneRampPixelAtEdges) {
    CRaster r(10, 10);
    r.FillRect(2, 2, 8, 8, Paint::Solid(0xffffff));
    EXPECT_EQ(r.Alpha(2, 2), 255);
    EXPECT_EQ(r.Alpha(7, 7), 255);
    EXPECT_EQ(r.Alpha(1, 5), 0);
    EXPECT_EQ(r.Alpha(8, 5), 0);
    CRaster p(10, 10);
    // A square as a polygon covers the same pixels whole.
    p.FillPolygon({{2, 2}, {8, 2}, {8, 8}, {2, 8}}, 0xffffff);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) EXPECT_EQ(p.Alpha(x, y), r.Alpha(x, y)) << x << "," << y;
}

}  // namespace
