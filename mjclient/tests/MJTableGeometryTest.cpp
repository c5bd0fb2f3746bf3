// The table geometry: seat anchors, the centre rectangle, the wall and river
// rectangles for four and three wall sides, the metrics scaled by a factor
// and the first wall tile of a seat. Numbers worked out by hand for a table
// rectangle (1, 25)-(1001, 741) on a 1024 x 768 surface (class 1024, row
// metrics of heights 601-900) unless a case says otherwise.
#include <gtest/gtest.h>

#include "mjclient/tests/TileTable.h"

namespace {

using mjtest::CTileTable;

// The left edge is 1 and the top is 25, not 0, so a result that forgets the table's own origin
// misses the expected numbers.
constexpr RECT kTable{1, 25, 1001, 741};

// RECT is a plain struct with no operator==, so EXPECT_EQ cannot compare two of them directly. The
// tests pair this with Text, because a failed EXPECT_TRUE would otherwise report only false and
// not the rectangle that came back.
bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Text(const RECT& r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) +
           ", " + std::to_string(r.bottom) + ")";
}

// The middle of the table is x = 1 + 1000 / 2 = 501 and y = 25 + 716 / 2 = 383. Positions 0 and 2
// sit at that height, each 157 in from its side edge. Positions 1 and 3 share x 501 but not the
// inset: 110 from the top, 113 from the bottom. Any other position gives (0, 0).
TEST(TableGeometry, SeatAnchors) {
    CTileTable t(1024, 768, kTable);
    // M1 78, M21 18, M23 36, M27 18; the table is 1000 x 716.
    const struct {
        int p;
        POINT want;
    } cases[] = {{0, {158, 383}}, {1, {501, 135}}, {2, {844, 383}},
                 {3, {501, 628}}, {4, {0, 0}},     {-1, {0, 0}}};
    for (const auto& c : cases) {
        const POINT got = t.view->GetSeatAnchor(c.p);
        EXPECT_EQ(got.x, c.want.x) << c.p;
        EXPECT_EQ(got.y, c.want.y) << c.p;
    }
}

TEST(TableGeometry, CentreRectangleByScaleAndWallSize) {
    struct Case {
        const char* what;
        int W, H;
        RECT table;
        bool bPanels;
        int nWallTiles;
        RECT want;
    };
    // The smaller scale needs both a surface no wider than 800 and visible side panels; changing
    // either one brings back 210 x 110. Left edge at full size: 1 + (1000 - 210) / 2 + 24 = 420. A
    // 108-tile wall narrows the centre by 50, 25 from each side, giving 445 to 605; the height
    // stays the same.
    const Case cases[] = {
        {"scale 1.0", 1024, 768, kTable, true, 152, {420, 266, 630, 376}},
        // 210 x 110 at 0.75 is 157 x 82, the offsets 18 and 27.
        {"scale 0.75: W 800, panels shown", 800, 600, {1, 25, 781, 571}, true, 152, {330, 205, 487, 287}},
        {"W 800, panels hidden", 800, 600, {1, 25, 781, 571}, false, 152, {310, 181, 520, 291}},
        {"W 801, panels shown", 801, 600, {1, 25, 781, 571}, true, 152, {310, 181, 520, 291}},
        {"108 tiles", 1024, 768, kTable, true, 108, {445, 266, 605, 376}},
        {"108 tiles at 0.75", 800, 600, {1, 25, 781, 571}, true, 108, {348, 205, 468, 287}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new table for each row keeps the panel flag and tile count of one case out of the
        // next.
        CTileTable t(c.W, c.H, c.table);
        t.SetSidePanels(c.bPanels);
        t.view->nWallTiles = c.nWallTiles;
        RECT got{};
        t.view->GetCenterRect(&got);
        EXPECT_TRUE(Same(got, c.want)) << Text(got);
    }
}

// These helpers depend on no table setup, so a bare view is enough. Fractions are cut off, not
// rounded: 210 x 0.75 = 157.5 gives 157.
TEST(TableGeometry, CentreParts) {
    CMJMainGame view;
    EXPECT_EQ(view.ScaleCenterWidth(1.0f), 210);
    EXPECT_EQ(view.ScaleCenterWidth(0.75f), 157);
    EXPECT_EQ(view.ScaleCenterHeight(0.75f), 82);
    EXPECT_EQ(view.ScaleCenterOffsetX(0.75f), 18);
    EXPECT_EQ(view.ScaleCenterOffsetY(0.75f), 27);
}

TEST(TableGeometry, WallAndRiverRectanglesForFourAndThreeSides) {
    struct Case {
        int nSides;
        RECT wall[4];
        RECT river[4];
    };
    // Centre (420, 266, 630, 376); 19 stacks a side; M33-M37 13, 23, 16, 18, 6;
    // M38-M49 20, 36, 10, 26, 28, 10, 20, 36, 10, 26, 28, 10.
    const Case cases[] = {
        {4,
         {{408, 267, 431, 526}, {333, 245, 637, 275}, {641, 166, 664, 413}, {411, 385, 715, 415}},
         {{316, 302, 388, 512}, {362, 169, 622, 235}, {679, 173, 751, 383}, {426, 421, 686, 487}}},
        {3,
         {{397, 117, 420, 376}, {326, 236, 630, 266}, {630, 117, 653, 376}, {373, 376, 677, 406}},
         {{305, 156, 377, 366}, {355, 160, 615, 226}, {668, 156, 740, 366}, {395, 412, 655, 478}}},
    };
    // The sizes are the same for both side counts, for example 19 x 16 = 304 for the length of
    // walls 1 and 3; only the placement changes. With three sides each wall touches an edge of the
    // centre, and all four positions still get rectangles.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nSides);
        CTileTable t(1024, 768, kTable);
        t.view->m_nChairCount = c.nSides;
        for (int p = 0; p < 4; ++p) {
            RECT wall{};
            RECT river{};
            t.view->GetWallRect(p, &wall);
            t.view->GetRiverRect(p, &river);
            EXPECT_TRUE(Same(wall, c.wall[p])) << "wall " << p << " " << Text(wall);
            EXPECT_TRUE(Same(river, c.river[p])) << "river " << p << " " << Text(river);
        }
    }
}

TEST(TableGeometry, APositionOutsideLeavesTheRectanglesUnwritten) {
    CTileTable t(1024, 768, kTable);
    for (int p : {5, 4, -1}) {
        // The odd starting values act as markers: a write of zeros or of a real rectangle would
        // both show up.
        RECT wall{7, 8, 9, 10};
        RECT river{7, 8, 9, 10};
        t.view->GetWallRect(p, &wall);
        t.view->GetRiverRect(p, &river);
        EXPECT_TRUE(Same(wall, RECT{7, 8, 9, 10})) << p;
        EXPECT_TRUE(Same(river, RECT{7, 8, 9, 10})) << p;
        const POINT anchor = t.view->GetSeatAnchor(p);
        EXPECT_EQ(anchor.x, 0);
        EXPECT_EQ(anchor.y, 0);
    }
    // Null output pointers have no result to check; the test only requires that these calls
    // return.
    t.view->GetWallRect(0, nullptr);
    t.view->GetRiverRect(0, nullptr);
    t.view->GetCenterRect(nullptr);
}

TEST(TableGeometry, MetricsScaledFromTheClassValues) {
    CTileTable t(1024, 768, kTable);
    struct Case {
        double s;
        int M0, M1, M23, M33, M34, M49;
    };
    // Products are truncated: 78 x 0.83 = 64.74 gives 64. The rows share one view, so the last one
    // also shows that full size returns after smaller scales.
    const Case cases[] = {
        {0.5, 27, 39, 18, 6, 11, 5},
        {0.83, 44, 64, 29, 10, 19, 8},
        {1.0, 54, 78, 36, 13, 23, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s);
        // Twice: every scaling starts from the class values, never from the last one.
        t.view->ScaleTileMetrics(c.s);
        t.view->ScaleTileMetrics(c.s);
        EXPECT_EQ(t.view->m_aTileMetrics[0], c.M0);
        EXPECT_EQ(t.view->m_aTileMetrics[1], c.M1);
        EXPECT_EQ(t.view->m_aTileMetrics[23], c.M23);
        EXPECT_EQ(t.view->m_aRowMetrics[0], c.M33);
        EXPECT_EQ(t.view->m_aRowMetrics[1], c.M34);
        // The row array starts at M33, so M49 is at index 49 - 33 = 16.
        EXPECT_EQ(t.view->m_aRowMetrics[16], c.M49);
    }
}

TEST(TableGeometry, FirstWallTileOfASeat) {
    CTileTable t(1024, 768, kTable);  // own chair 2
    EXPECT_EQ(t.view->FindWallSpriteOfSeat(0), nullptr) << "no wall yet";
    t.view->BuildWall();
    // Position p's side starts at 2 x 19 x ((2 + p) mod 4).
    EXPECT_EQ(t.view->FindWallSpriteOfSeat(2), t.view->m_apWall[0]);
    EXPECT_EQ(t.view->FindWallSpriteOfSeat(3), t.view->m_apWall[38]);
    EXPECT_EQ(t.view->FindWallSpriteOfSeat(0), t.view->m_apWall[76]);
    EXPECT_EQ(t.view->FindWallSpriteOfSeat(1), t.view->m_apWall[114]);
    // Taken tiles are skipped.
    t.view->m_apWall[38] = nullptr;
    EXPECT_EQ(t.view->FindWallSpriteOfSeat(3), t.view->m_apWall[39]);
    EXPECT_EQ(t.view->FindWallSpriteOfSeat(5), nullptr);
    // Only the wall's places are looked at.
    t.view->nWallTiles = 38;
    EXPECT_EQ(t.view->FindWallSpriteOfSeat(0), nullptr);
}

}  // namespace
