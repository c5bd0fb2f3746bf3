// Object geometry and the plain-geometry helpers the object model uses to test
// a possibly rotated object against a rectangle. Angles are degrees, positive
// counter-clockwise on screen, with pi taken as 3.14159 as the engine always had it.
#pragma once

#include "platform/base/WinTypes.h"

constexpr double kEnginePi = 3.14159;

// Position, size, flags, layer, visibility and clip of an object; x and y are its centre.
struct ObjectGeometry {
    double x;
    double y;
    double z;
    double angle;
    double opacity;
    double width;
    double height;
    DWORD flags;  // OF_ flags
    DWORD layer;
    LONG visible;
    RECT clip;
};

struct PointD {
    double x;
    double y;
};

// Integer bounding rectangle; for a rotated object the square of its half-diagonal.
RECT GetObjectBoundRect(const ObjectGeometry& g);
// x, y, width, height and angle exactly equal.
bool IsSameGeometry(const ObjectGeometry& a, const ObjectGeometry& b);
// The rectangle meets the object's area (its bounding square turned by the angle).
bool ObjectIntersectsRect(const RECT& r, const ObjectGeometry& g);
double Cross2D(const PointD& a, const PointD& b, const PointD& c);
double Dot2D(const PointD& p, const PointD& a, const PointD& b);
// Turns (px, py) about (cx, cy); forward turns counter-clockwise on screen, else back.
POINT RotatePoint(LONG px, LONG py, LONG cx, LONG cy, double angle, bool forward);

// A rectangle around everything ObjectIntersectsRect can find the object
// touching: a rectangle that does not even touch it (edges included) never meets
// the object.
RECT GetObjectReachRect(const ObjectGeometry& g);
inline bool RectsTouch(const RECT& a, const RECT& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// Half-open point test, as PtInRect.
inline bool PointInRect(const RECT& r, LONG x, LONG y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}
// Non-empty intersection.
bool RectsIntersect(const RECT& a, const RECT& b);
// Intersection; false (and out empty) when nothing is left.
bool IntersectRects(RECT* pOut, const RECT& a, const RECT& b);
RECT UnionRects(const RECT& a, const RECT& b);
inline bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
// Rounds half away from zero the way the engine does: r <= 0 truncates r - 0.5.
inline LONG RoundEngine(double r) {
    return static_cast<LONG>(r <= 0 ? r - 0.5 : r + 0.5);
}
