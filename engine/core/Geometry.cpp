/*
 * Computes the rectangles of an object and tests it against another rectangle. An unturned object
 * is compared by its bounding rectangle alone; a turned one is first rejected cheaply by its reach
 * rectangle, then its turned square is tested edge by edge, and last for one shape lying wholly
 * inside the other. The cross and dot products carry the edge tests, and both rotation directions
 * share one helper.
 */
#include "engine/core/Geometry.h"

#include <algorithm>
#include <cmath>

RECT GetObjectBoundRect(const ObjectGeometry& g) {
    RECT r;
    if (g.angle == 0.0) {
        int iw = static_cast<int>(g.width);
        int ih = static_cast<int>(g.height);
        // The odd pixel goes to the left: centre 10 and width 5 give 10 - 3 = 7 to 12, width 4
        // gives 8 to 12. The right side is counted from the truncated left, so a fractional centre
        // does not change a whole-number width.
        r.left = static_cast<LONG>(g.x - (iw + 1) / 2);
        r.top = static_cast<LONG>(g.y - (ih + 1) / 2);
        r.right = static_cast<LONG>(r.left + g.width);
        r.bottom = static_cast<LONG>(r.top + g.height);
        return r;
    }
    double rad = 0.0;
    // A 30 by 40 object has the half-diagonal sqrt(225 + 400) = 25, whatever its angle. Without a
    // positive width and height the radius stays 0 and the rectangle is empty.
    if (g.width > 0 && g.height > 0)
        rad = std::sqrt((g.width / 2) * (g.width / 2) + (g.height / 2) * (g.height / 2));
    r.left = static_cast<LONG>(g.x - rad);
    r.top = static_cast<LONG>(g.y - rad);
    r.right = static_cast<LONG>(rad + g.x);
    r.bottom = static_cast<LONG>(rad + g.y);
    return r;
}

RECT GetObjectReachRect(const ObjectGeometry& g) {
    RECT b = GetObjectBoundRect(g);
    if (g.angle == 0.0) return b;
    // Every point of the turned square lies within its half-diagonal of the
    // centre; the slack covers the rounding of its corners.
    LONG ox = static_cast<LONG>(g.x), oy = static_cast<LONG>(g.y);
    // The full side is used as the distance, more than the half-diagonal needs: a side of 50
    // reaches 52, while its corners lie about 35.4 away.
    LONG reach = std::max(b.right - b.left, b.bottom - b.top) + 2;
    return RECT{ox - reach, oy - reach, ox + reach, oy + reach};
}

// Opacity, z, flags, layer, visibility and clip are not compared, so a change in those alone goes
// unnoticed here.
bool IsSameGeometry(const ObjectGeometry& a, const ObjectGeometry& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height && a.angle == b.angle;
}

// Zero when c lies on the line through a and b; otherwise the sign tells the side. For a (0,0), b
// (4,0), c (2,3) it is 3 * 4 - 0 * 2 = 12.
double Cross2D(const PointD& a, const PointD& b, const PointD& c) {
    return (c.y - a.y) * (b.x - a.x) - (b.y - a.y) * (c.x - a.x);
}

// For p on the line through a and b, negative between them, zero at an end, positive outside: with
// a (0,0) and b (4,0), p (2,0) gives -4 and p (6,0) gives 12.
double Dot2D(const PointD& p, const PointD& a, const PointD& b) {
    return (b.y - p.y) * (a.y - p.y) + (b.x - p.x) * (a.x - p.x);
}

namespace {

POINT RotateWith(LONG px, LONG py, LONG cx, LONG cy, double c, double s, bool forward) {
    double dx = px - cx, dy = cy - py;  // y measured upward
    double rx, ry;
    if (forward) {
        rx = dx * c - dy * s;
        ry = dy * c + dx * s;
    } else {
        rx = dx * c + dy * s;
        ry = dy * c - dx * s;
    }
    // Only the offset is rounded, then y is flipped back: (10,0) turned forward by 90 degrees
    // about (0,0) becomes (0,-10), which is up on screen.
    return POINT{cx + RoundEngine(rx), cy - RoundEngine(ry)};
}

}  // namespace

POINT RotatePoint(LONG px, LONG py, LONG cx, LONG cy, double angle, bool forward) {
    if (angle == 0.0) return POINT{px, py};
    double a = angle * kEnginePi / 180.0;
    return RotateWith(px, py, cx, cy, std::cos(a), std::sin(a), forward);
}

// The strict comparison leaves out rectangles that share only an edge, such as 0 to 10 and 10 to
// 20, as well as empty ones. RectsTouch accepts a shared edge.
bool RectsIntersect(const RECT& a, const RECT& b) {
    return std::max(a.left, b.left) < std::min(a.right, b.right) &&
           std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

bool IntersectRects(RECT* pOut, const RECT& a, const RECT& b) {
    if (!RectsIntersect(a, b)) {
        *pOut = RECT{0, 0, 0, 0};
        return false;
    }
    *pOut = RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
    return true;
}

// Empty rectangles are not passed over: joining {0,0,0,0} with {50,50,60,60} gives {0,0,60,60}.
RECT UnionRects(const RECT& a, const RECT& b) {
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

namespace {

int Sign(double v) {
    if (std::fabs(v) < 1e-7) return 0;
    return v <= 0 ? -1 : 1;
}

bool EdgesTouch(const PointD& q0, const PointD& q1, const PointD& p0, const PointD& p1) {
    int d1 = Sign(Cross2D(q0, q1, p0));
    int d2 = Sign(Cross2D(q0, q1, p1));
    int d3 = Sign(Cross2D(p0, p1, q0));
    int d4 = Sign(Cross2D(p0, p1, q1));
    // A true crossing: the ends of each edge lie on opposite sides of the other. The tests below
    // catch an end lying on the other edge, which includes overlapping edges on one line.
    if (d1 * d2 < 0 && d3 * d4 < 0) return true;
    if (d1 == 0 && Sign(Dot2D(p0, q0, q1)) <= 0) return true;
    if (d2 == 0 && Sign(Dot2D(p1, q0, q1)) <= 0) return true;
    if (d3 == 0 && Sign(Dot2D(q0, p0, p1)) <= 0) return true;
    if (d4 == 0 && Sign(Dot2D(q1, p0, p1)) <= 0) return true;
    return false;
}

}  // namespace

bool ObjectIntersectsRect(const RECT& r, const ObjectGeometry& g) {
    RECT b = GetObjectBoundRect(g);
    if (g.angle == 0.0) return RectsIntersect(r, b);
    LONG ox = static_cast<LONG>(g.x), oy = static_cast<LONG>(g.y);
    if (!RectsTouch(r, GetObjectReachRect(g))) return false;
    const double a = g.angle * kEnginePi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    // Listed going round, so that neighbours in the array, with the last joined to the first, form
    // the four edges.
    const POINT corners[4] = {{b.left, b.top}, {b.left, b.bottom}, {b.right, b.bottom}, {b.right, b.top}};
    PointD q[4], p[4];
    for (int i = 0; i < 4; ++i) {
        POINT t = RotateWith(corners[i].x, corners[i].y, ox, oy, c, s, true);
        q[i] = PointD{static_cast<double>(t.x), static_cast<double>(t.y)};
    }
    p[0] = PointD{static_cast<double>(r.left), static_cast<double>(r.top)};
    p[1] = PointD{static_cast<double>(r.left), static_cast<double>(r.bottom)};
    p[2] = PointD{static_cast<double>(r.right), static_cast<double>(r.bottom)};
    p[3] = PointD{static_cast<double>(r.right), static_cast<double>(r.top)};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            if (EdgesTouch(q[i], q[(i + 1) % 4], p[j], p[(j + 1) % 4])) return true;
        }
    }
    // No edges meet, so the shapes are apart or one holds the other. The object's centre inside r
    // settles one case; for the other, r's centre is turned back into the unturned frame and
    // compared with b.
    if (PointInRect(r, ox, oy)) return true;
    LONG cx = (r.left + r.right + 1) / 2, cy = (r.top + r.bottom + 1) / 2;
    POINT back = RotateWith(cx, cy, ox, oy, c, s, false);
    return PointInRect(b, back.x, back.y);
}
