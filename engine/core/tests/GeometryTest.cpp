/*
 * Checks the geometry helpers in two ways. Small tables pin down rounding, turn direction, signs
 * and edge cases with results worked out by hand. A seeded random test then compares
 * ObjectIntersectsRect for rotated objects with Reference, a slow sampler that builds the turned
 * square itself. Reference takes its starting square from GetObjectBoundRect, so the random test
 * is only as good as the bounding table that comes first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/core/Geometry.h"
#include "engine/core/tests/ObjectTestSupport.h"

namespace {

// The point (x, y) is the centre, not the top left corner: 21 wide at x = 100 gives a left edge of
// 89. Fields not set here are zero from the braces.
ObjectGeometry Geo(double x, double y, double w, double h, double angle = 0) {
    ObjectGeometry g{};
    g.x = x;
    g.y = y;
    g.width = w;
    g.height = h;
    g.angle = angle;
    g.opacity = 1;
    return g;
}

// The second row shows that fractions go before the edges are worked out: it equals a 20 by 10
// object at (100, 50). Truncating only the finished top edge, 50.2 - 5.45 = 44.75, would give 44
// and not 45. In the last row a zero width leaves an empty rectangle at the centre, even though
// the half-diagonal would be 5.
TEST(GeometryTest, BoundRect) {
    struct Case {
        ObjectGeometry g;
        RECT r;
    } cases[] = {
        {Geo(100, 50, 21, 10), {89, 45, 110, 55}},
        {Geo(100.7, 50.2, 20.5, 10.9), {90, 45, 110, 55}},  // truncations toward zero
        {Geo(-10, -10, 4, 4), {-12, -12, -8, -8}},
        {Geo(0, 0, 0, 0), {0, 0, 0, 0}},
        // Rotated: the square of the half-diagonal sqrt(10.5^2 + 5^2) = 11.63 about the centre.
        {Geo(100, 50, 21, 10, 30), {88, 38, 111, 61}},
        {Geo(100, 50, 0, 10, 30), {100, 50, 100, 50}},
    };
    for (const Case& c : cases) EXPECT_EQ(GetObjectBoundRect(c.g), c.r);
}

TEST(GeometryTest, SameGeometryComparesPlacementOnly) {
    ObjectGeometry a = Geo(1, 2, 3, 4, 5), b = a;
    b.z = 9;
    b.opacity = 0.1;
    b.flags = OF_INPUT | OF_CLIP | OF_PIXEL_HIT;
    b.visible = 1;
    EXPECT_TRUE(IsSameGeometry(a, b));
    // The angle is compared finely enough that a ten-millionth of a degree counts as a change.
    b.angle = 5.0000001;
    EXPECT_FALSE(IsSameGeometry(a, b));
}

// Screen y grows downward, so a positive forward angle lifts a point on the right. In the -90 row
// (15, 5) lies 10 to the right of the centre (5, 5) and swings down to (5, 15).
TEST(GeometryTest, RotatePointTable) {
    struct Case {
        LONG px, py, cx, cy;
        double angle;
        bool forward;
        LONG rx, ry;
    } cases[] = {
        {10, 0, 0, 0, 0, true, 10, 0},
        {10, 0, 0, 0, 90, true, 0, -10},  // counter-clockwise on screen: right goes up
        {10, 0, 0, 0, 90, false, 0, 10},  // and back
        {10, 0, 0, 0, 180, true, -10, 0},
        {15, 5, 5, 5, -90, true, 5, 15},
        {7, 3, 2, 1, 45, true, 7, -1},  // (5, -2) upward turned: (4.95, 2.12), rounded half away from zero
        {7, 3, 2, 1, 45, false, 4, 6},  // turned back: (2.12, -4.95)
    };
    for (const Case& c : cases) {
        POINT p = RotatePoint(c.px, c.py, c.cx, c.cy, c.angle, c.forward);
        EXPECT_EQ(p.x, c.rx) << c.angle;
        EXPECT_EQ(p.y, c.ry) << c.angle;
    }
    EXPECT_EQ(RoundEngine(-0.5), -1);
    EXPECT_EQ(RoundEngine(0.5), 1);
    EXPECT_EQ(RoundEngine(-0.4), 0);
}

TEST(GeometryTest, CrossAndDot) {
    PointD a{0, 0}, b{10, 0};
    // With y growing downward, a positive result means the point is below the line from a to b; a
    // point on its extension gives 0.
    EXPECT_GT(Cross2D(a, b, PointD{5, 5}), 0);
    EXPECT_LT(Cross2D(a, b, PointD{5, -5}), 0);
    EXPECT_EQ(Cross2D(a, b, PointD{20, 0}), 0);
    // The tested point comes first here, but last in Cross2D. The signs are those of (a - p) times
    // (b - p): -25 between the ends, 200 beyond b, 0 at b itself.
    EXPECT_LT(Dot2D(PointD{5, 0}, a, b), 0);  // between a and b
    EXPECT_GT(Dot2D(PointD{20, 0}, a, b), 0);
    EXPECT_EQ(Dot2D(PointD{10, 0}, a, b), 0);
}

// Right and bottom edges are exclusive: ending at 89 misses the object, ending at 90 shares one
// column. An empty rectangle hits nothing, even inside the object.
TEST(GeometryTest, IntersectsUnrotatedIsRectangleIntersection) {
    ObjectGeometry g = Geo(100, 50, 21, 10);  // {89, 45, 110, 55}
    struct Case {
        RECT r;
        bool hit;
    } cases[] = {
        {{0, 0, 89, 100}, false},  // touches the left edge only
        {{0, 0, 90, 100}, true},    {{110, 0, 200, 100}, false}, {{95, 50, 96, 51}, true},  // inside
        {{0, 0, 500, 500}, true},                                                           // contains
        {{89, 55, 110, 60}, false}, {{100, 50, 100, 60}, false},                            // empty rectangle
    };
    for (const Case& c : cases) EXPECT_EQ(ObjectIntersectsRect(c.r, g), c.hit) << c.r;
}

TEST(GeometryTest, IntersectsRotated) {
    ObjectGeometry g = Geo(100, 100, 40, 40, 45);
    EXPECT_TRUE(ObjectIntersectsRect(RECT{99, 99, 101, 101}, g));  // holds the centre
    EXPECT_TRUE(ObjectIntersectsRect(RECT{105, 95, 107, 97},
                                     g));  // wholly inside, off centre: found by turning its centre back
    EXPECT_TRUE(ObjectIntersectsRect(RECT{0, 95, 200, 105}, g));  // a band across (edges)
    EXPECT_FALSE(ObjectIntersectsRect(RECT{0, 0, 50, 50}, g));
    EXPECT_FALSE(ObjectIntersectsRect(RECT{300, 300, 310, 310}, g));
}

// Reference: the bounding square of the object turned about its centre,
// rasterised at half pixels. Cases within 1.5 pixels of touching are
// skipped, since rounding of the corners decides them.
int Reference(const RECT& r, const ObjectGeometry& g) {
    // For a rotated object this is already the half-diagonal square, so turning it gives an area
    // larger than the object. A 40 by 40 object has a half-diagonal of 28.28, and the square's
    // corners reach about 40 from the centre.
    RECT b = GetObjectBoundRect(g);
    double ox = static_cast<LONG>(g.x), oy = static_cast<LONG>(g.y);
    double a = g.angle * kEnginePi / 180, c = std::cos(a), s = std::sin(a);
    const double cornersX[4] = {static_cast<double>(b.left), static_cast<double>(b.left),
                                static_cast<double>(b.right), static_cast<double>(b.right)};
    const double cornersY[4] = {static_cast<double>(b.top), static_cast<double>(b.bottom),
                                static_cast<double>(b.bottom), static_cast<double>(b.top)};
    double qx[4], qy[4];
    for (int i = 0; i < 4; ++i) {
        // dy is measured upward, so the usual counter-clockwise formulas apply; subtracting from
        // oy turns the result back to screen direction, as RotatePoint does going forward.
        double dx = cornersX[i] - ox, dy = oy - cornersY[i];
        qx[i] = ox + (dx * c - dy * s);
        qy[i] = oy - (dy * c + dx * s);
    }
    // Signed distance to the quadrilateral's edges, positive inside; its orientation decides the sign.
    double orient = 0;
    for (int i = 0; i < 4; ++i) orient += qx[i] * qy[(i + 1) % 4] - qx[(i + 1) % 4] * qy[i];
    // The smallest signed distance over the four edges decides. The division needs edges with a
    // length, which the random sizes from 2 up provide.
    auto dist = [&](double px, double py) {
        double best = 1e18;
        for (int i = 0; i < 4; ++i) {
            int j = (i + 1) % 4;
            double ex = qx[j] - qx[i], ey = qy[j] - qy[i], len = std::hypot(ex, ey);
            double cr = (ex * (py - qy[i]) - ey * (px - qx[i])) / len;
            best = std::min(best, orient > 0 ? cr : -cr);
        }
        return best;
    };
    const double margin = 1.5;
    bool deep = false, near = false;
    // The scan goes 1.5 pixels beyond the rectangle, so a square that just misses it still counts
    // as near and the case is left undecided.
    for (double py = r.top - margin; py <= r.bottom + margin; py += 0.5) {
        for (double px = r.left - margin; px <= r.right + margin; px += 0.5) {
            bool inR = px >= r.left && px <= r.right && py >= r.top && py <= r.bottom;
            double d = dist(px, py);
            if (inR && d >= margin) deep = true;
            if (d >= -margin) near = true;
        }
    }
    if (deep) return 1;
    if (!near) return 0;
    return -1;  // undecided
}

TEST(GeometryTest, PropertyRotatedIntersectionAgreesWithRasterisedSquare) {
    std::mt19937 rng(20240305);
    std::uniform_real_distribution<double> pos(0, 200), size(2, 80), ang(-360, 360);
    std::uniform_int_distribution<int> rpos(-20, 220), rsize(1, 60);
    int decided = 0;
    for (int i = 0; i < 1500; ++i) {
        ObjectGeometry g = Geo(pos(rng), pos(rng), size(rng), size(rng), ang(rng));
        // At exactly 0 the bounding rectangle is the plain one and not the half-diagonal square;
        // the unrotated table covers that path.
        if (g.angle == 0) continue;
        LONG l = rpos(rng), t = rpos(rng);
        RECT r{l, t, l + rsize(rng), t + rsize(rng)};
        int expected = Reference(r, g);
        if (expected < 0) continue;
        ++decided;
        ASSERT_EQ(ObjectIntersectsRect(r, g), expected == 1)
            << "case " << i << " rect " << r << " at (" << g.x << "," << g.y << ") " << g.width << "x"
            << g.height << " angle " << g.angle;
    }
    // Keeps the test from passing by skipping: more than 1000 of the 1500 cases must have been
    // clear enough to compare.
    EXPECT_GT(decided, 1000);
}

}  // namespace
