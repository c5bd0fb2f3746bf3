/*
 * Draws antialiased shapes, masks and other rasters into a grid of 32-bit pixels, with alpha in
 * the top byte and unmultiplied red, green and blue below it. A fill or stroke gives Cover a
 * bounding box and a function that returns the coverage at a pixel centre; Cover clips the box,
 * takes the row's colour from the Paint and passes each covered pixel to Blend. The erasing
 * methods follow the same pattern through Erase, which lowers alpha and leaves colour alone.
 * Shapes are composited at once, so the order of calls is the stacking order. The other methods
 * transform the pixels in place or into a new raster, and AppendBytes turns them into output
 * bytes.
 */
#include "tools/assetgen/Raster.h"

#include <algorithm>
#include <cmath>

namespace {

int Channel(Rgb c, int shift) {
    return static_cast<int>(c >> shift & 0xFF);
}

// Rounds to the nearest level and clamps first, so a blend result slightly outside 0..255 can't
// spill into the neighbouring channel.
Rgb MakeRgb(double r, double g, double b) {
    auto clamp = [](double v) { return static_cast<Rgb>(std::lround(std::clamp(v, 0.0, 255.0))); };
    return clamp(r) << 16 | clamp(g) << 8 | clamp(b);
}

double Clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}

// Coverage of a pixel whose centre lies at signed distance d from an edge
// (negative inside): a one-pixel ramp.
double EdgeCoverage(double d) {
    // A centre exactly on the edge gives 0.5; half a pixel inside gives 1 and half a pixel outside
    // gives 0.
    return Clamp01(0.5 - d);
}

// Signed distance to a rounded box, negative inside. The box is folded onto one quadrant around
// its centre and shrunk by r; subtracting r at the end grows it back with round corners. For a 10
// by 10 box with r = 2 the centre gives q = -3 on both axes, so -3 - 2 = -5, the true distance to
// the nearest side. Needs x1 >= x0 and y1 >= y0, because the radius is clamped to half the shorter
// side.
double RoundRectDistance(double px, double py, double x0, double y0, double x1, double y1, double r) {
    const double hx = (x1 - x0) / 2.0, hy = (y1 - y0) / 2.0;
    r = std::clamp(r, 0.0, std::min(hx, hy));
    const double qx = std::abs(px - (x0 + hx)) - (hx - r);
    const double qy = std::abs(py - (y0 + hy)) - (hy - r);
    const double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0) - r;
}

double SegmentDistance(double px, double py, double x0, double y0, double x1, double y1) {
    const double dx = x1 - x0, dy = y1 - y0;
    const double len2 = dx * dx + dy * dy;
    // t is the nearest point's position along the segment, held to 0..1 so that points past an end
    // measure to that end. A zero-length segment uses t = 0 and acts as a single point.
    const double t = len2 > 0.0 ? Clamp01(((px - x0) * dx + (py - y0) * dy) / len2) : 0.0;
    const double ex = px - (x0 + t * dx), ey = py - (y0 + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

}  // namespace

// Linear mix per channel: t = 0 gives a, t = 1 gives b, and values outside that range are clamped.
// Black and white at 0.5 give 127.5, which rounds to 128 in each channel.
Rgb MixRgb(Rgb a, Rgb b, double t) {
    t = Clamp01(t);
    return MakeRgb(Channel(a, 16) + (Channel(b, 16) - Channel(a, 16)) * t,
                   Channel(a, 8) + (Channel(b, 8) - Channel(a, 8)) * t,
                   Channel(a, 0) + (Channel(b, 0) - Channel(a, 0)) * t);
}

Rgb Lighter(Rgb c, double t) {
    return MixRgb(c, 0xFFFFFF, t);
}

Rgb Darker(Rgb c, double t) {
    return MixRgb(c, 0x000000, t);
}

Rgb Greyed(Rgb c) {
    const double y = 0.299 * Channel(c, 16) + 0.587 * Channel(c, 8) + 0.114 * Channel(c, 0);
    // Maps luminance 0..255 onto roughly 96..223, so black turns mid grey and white turns light
    // grey.
    const double v = 96.0 + y * 0.5;  // paler and flatter than the colour
    return MakeRgb(v, v, v);
}

// Picks one colour from a comma-separated list of #RRGGBB values. An index past the end reuses the
// last entry, so "#FF0000,#00FF00" with index 5 gives green. Entries aren't trimmed: a space, a
// missing digit or an empty entry gives the fallback.
Rgb ParseRgb(const std::string& text, Rgb fallback, int nIndex) {
    std::vector<std::string> parts;
    size_t at = 0;
    // The <= lets empty text, or text ending in a comma, still add an empty part. The list
    // therefore has at least one entry, which the index clamp below depends on.
    while (at <= text.size()) {
        const size_t comma = text.find(',', at);
        parts.push_back(text.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    const std::string& s =
        parts[static_cast<size_t>(std::clamp(nIndex, 0, static_cast<int>(parts.size()) - 1))];
    if (s.size() != 7 || s[0] != '#') return fallback;
    Rgb v = 0;
    for (size_t i = 1; i < 7; ++i) {
        const char ch = s[i];
        const int d = ch >= '0' && ch <= '9'   ? ch - '0'
                      : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                      : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                               : -1;
        if (d < 0) return fallback;
        v = v << 4 | static_cast<Rgb>(d);
    }
    return v;
}

// Vertical gradient from top at y0 to bottom at y1, in raster coordinates; rows outside the span
// take the nearer end colour because MixRgb clamps. The early return also avoids dividing by a
// zero height.
Rgb Paint::At(double y) const {
    if (top == bottom || y1 <= y0) return top;
    return MixRgb(top, bottom, (y - y0) / (y1 - y0));
}

// ------------------------------------------------------------------ masks

bool CMask::InkBounds(int* pLeft, int* pTop, int* pRight, int* pBottom) const {
    // Starts with an inverted box, so r stays -1 if no ink is found. In that case the outputs are
    // left untouched. Right and bottom are exclusive: a single inked pixel at (3, 2) gives 3, 2,
    // 4, 3.
    int l = w, t = h, r = -1, b = -1;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!a[static_cast<size_t>(y * w + x)]) continue;
            l = std::min(l, x);
            r = std::max(r, x);
            t = std::min(t, y);
            b = std::max(b, y);
        }
    }
    if (r < 0) return false;
    *pLeft = l;
    *pTop = t;
    *pRight = r + 1;
    *pBottom = b + 1;
    return true;
}

CMask CMask::Crop(int x, int y, int width, int height) const {
    CMask out(width, height);
    for (int j = 0; j < height; ++j) {
        for (int i = 0; i < width; ++i) out.a[static_cast<size_t>(j * width + i)] = At(x + i, y + j);
    }
    return out;
}

// Each output pixel takes the strongest value within a disc of radius r, so soft edges keep their
// grey levels as the shape grows. The size doesn't change, so growth past the border is lost;
// leave a margin of r around the ink first.
CMask CMask::Dilated(int r) const {
    CMask out(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t v = 0;
            for (int dy = -r; dy <= r; ++dy) {
                for (int dx = -r; dx <= r; ++dx) {
                    // The extra r rounds the disc outward. With r = 1 the limit is 2, which takes
                    // in the diagonals; with r = 2 it is 6, which takes in (2, 1) but not (2, 2).
                    if (dx * dx + dy * dy <= r * r + r) v = std::max(v, At(x + dx, y + dy));
                }
            }
            out.a[static_cast<size_t>(y * w + x)] = v;
        }
    }
    return out;
}

// ------------------------------------------------------------------ raster

CRaster::CRaster(int nWidth, int nHeight)
    : m_w(std::max(nWidth, 0)),
      m_h(std::max(nHeight, 0)),
      m_px(static_cast<size_t>(m_w) * static_cast<size_t>(m_h), 0) {}

// Replaces the pixel, alpha included, with no blending. The colour is masked to 24 bits so stray
// high bits can't alter the alpha.
void CRaster::SetPixel(int x, int y, Rgb c, uint8_t alpha) {
    if (x < 0 || y < 0 || x >= m_w || y >= m_h) return;
    m_px[Index(x, y)] = (c & 0xFFFFFFu) | static_cast<uint32_t>(alpha) << 24;
}

// Source-over compositing on unmultiplied colour. White at 0.5 over an empty pixel stays pure
// white with alpha 128; over opaque black it becomes grey 128 with alpha 255. Positions outside
// the raster are ignored, so callers needn't clip.
void CRaster::Blend(int x, int y, Rgb c, double coverage) {
    if (x < 0 || y < 0 || x >= m_w || y >= m_h) return;
    const double sa = Clamp01(coverage);
    // Besides saving work, this keeps oa above zero for the division in mix.
    if (sa <= 0.0) return;
    uint32_t& d = m_px[Index(x, y)];
    const double da = (d >> 24) / 255.0;
    const double oa = sa + da * (1.0 - sa);
    auto mix = [&](int shift) {
        const double s = Channel(c, shift), t = static_cast<double>(d >> shift & 0xFF);
        return (s * sa + t * da * (1.0 - sa)) / oa;
    };
    // All three channels are computed before d is written, because mix reads the old pixel through
    // the reference.
    const Rgb rgb = MakeRgb(mix(16), mix(8), mix(0));
    d = rgb | static_cast<uint32_t>(std::lround(oa * 255.0)) << 24;
}

template <class Coverage>
void CRaster::Cover(double x0, double y0, double x1, double y1, const Paint& paint, double opacity,
                    Coverage cov) {
    // The box is widened by a pixel because the edge ramp reaches half a pixel beyond the shape,
    // then clipped to the raster. The coverage function gives exactly 0 where the shape doesn't
    // reach.
    const int ix0 = std::max(0, static_cast<int>(std::floor(x0)) - 1);
    const int iy0 = std::max(0, static_cast<int>(std::floor(y0)) - 1);
    const int ix1 = std::min(m_w, static_cast<int>(std::ceil(x1)) + 1);
    const int iy1 = std::min(m_h, static_cast<int>(std::ceil(y1)) + 1);
    for (int y = iy0; y < iy1; ++y) {
        const double py = y + 0.5;
        const Rgb c = paint.At(py);
        for (int x = ix0; x < ix1; ++x) {
            const double v = cov(x + 0.5, py);
            if (v > 0.0) Blend(x, y, c, v * opacity);
        }
    }
}

void CRaster::FillRect(double x0, double y0, double x1, double y1, const Paint& paint, double opacity) {
    // Coverage is the horizontal overlap times the vertical overlap. With x0 = 2.25, pixel column
    // 2 gets 3 - 2.25 = 0.75. Edges on whole coordinates therefore stay sharp, with no half-tinted
    // border.
    Cover(x0, y0, x1, y1, paint, opacity, [&](double px, double py) {
        return Clamp01(std::min(px + 0.5 - x0, x1 - (px - 0.5))) *
               Clamp01(std::min(py + 0.5 - y0, y1 - (py - 0.5)));
    });
}

void CRaster::FillRoundRect(double x0, double y0, double x1, double y1, double r, const Paint& paint,
                            double opacity) {
    Cover(x0, y0, x1, y1, paint, opacity,
          [&](double px, double py) { return EdgeCoverage(RoundRectDistance(px, py, x0, y0, x1, y1, r)); });
}

void CRaster::StrokeRoundRect(double x0, double y0, double x1, double y1, double r, double width, Rgb c,
                              double opacity) {
    Cover(x0, y0, x1, y1, Paint::Solid(c), opacity, [&](double px, double py) {
        const double d = RoundRectDistance(px, py, x0, y0, x1, y1, r);
        // The shape minus the same shape inset by width, so the stroke lies inside the box. With
        // width 1, the outermost pixels (d = -0.5) get 1 - 0 = 1 and the next ones in (d = -1.5)
        // get 1 - 1 = 0.
        return EdgeCoverage(d) - EdgeCoverage(d + width);
    });
}

void CRaster::FillEllipse(double cx, double cy, double rx, double ry, const Paint& paint, double opacity) {
    if (rx <= 0.0 || ry <= 0.0) return;
    Cover(cx - rx, cy - ry, cx + rx, cy + ry, paint, opacity, [&](double px, double py) {
        const double nx = (px - cx) / rx, ny = (py - cy) / ry;
        // Scales the normalised radius back to pixels by the smaller radius. This is the exact
        // distance for a circle and an approximation for a stretched ellipse.
        return EdgeCoverage((std::sqrt(nx * nx + ny * ny) - 1.0) * std::min(rx, ry));
    });
}

void CRaster::StrokeEllipse(double cx, double cy, double rx, double ry, double width, Rgb c, double opacity) {
    if (rx <= 0.0 || ry <= 0.0) return;
    Cover(cx - rx, cy - ry, cx + rx, cy + ry, Paint::Solid(c), opacity, [&](double px, double py) {
        const double nx = (px - cx) / rx, ny = (py - cy) / ry;
        const double d = (std::sqrt(nx * nx + ny * ny) - 1.0) * std::min(rx, ry);
        return EdgeCoverage(d) - EdgeCoverage(d + width);
    });
}

void CRaster::Line(double x0, double y0, double x1, double y1, double width, Rgb c, double opacity) {
    const double h = width / 2.0;
    // Distance to the segment less half the width gives round ends, which is why the box grows by
    // h on each side. Equal end points draw a round dot.
    Cover(std::min(x0, x1) - h, std::min(y0, y1) - h, std::max(x0, x1) + h, std::max(y0, y1) + h,
          Paint::Solid(c), opacity,
          [&](double px, double py) { return EdgeCoverage(SegmentDistance(px, py, x0, y0, x1, y1) - h); });
}

// Angles are in degrees, counter-clockwise from the right, since y is flipped against the downward
// raster axis: 0 to 90 runs from the right to the top. a1 must not be less than a0, or only the
// end caps appear; to cross zero, pass for instance 350 to 370.
void CRaster::Arc(double cx, double cy, double r, double a0, double a1, double width, Rgb c, double opacity) {
    const double h = width / 2.0;
    const double s0 = a0 * kPi / 180.0, s1 = a1 * kPi / 180.0;
    const double ex0 = cx + r * std::cos(s0), ey0 = cy - r * std::sin(s0);
    const double ex1 = cx + r * std::cos(s1), ey1 = cy - r * std::sin(s1);
    Cover(cx - r - h, cy - r - h, cx + r + h, cy + r + h, Paint::Solid(c), opacity,
          [&](double px, double py) {
              // Brings the angle into the full turn starting at s0, so one comparison with s1
              // decides whether the point is in the sweep. For 350 to 370, a point at 5 degrees
              // becomes 365 and counts as inside.
              double ang = std::atan2(cy - py, px - cx);
              while (ang < s0) ang += 2.0 * kPi;
              while (ang - 2.0 * kPi >= s0) ang -= 2.0 * kPi;
              double d;
              if (ang <= s1) {
                  const double dx = px - cx, dy = py - cy;
                  d = std::abs(std::sqrt(dx * dx + dy * dy) - r);
              } else {
                  // Beyond the sweep, the distance to the nearer end point gives the arc round
                  // caps.
                  const double d0 = std::hypot(px - ex0, py - ey0), d1 = std::hypot(px - ex1, py - ey1);
                  d = std::min(d0, d1);
              }
              return EdgeCoverage(d - h);
          });
}

// Counts how many of 16 evenly spaced samples in the pixel fall inside, so coverage moves in steps
// of 1/16. The outline closes itself from the last point to the first. Any non-zero winding counts
// as inside, so areas overlapped in the same direction stay filled.
double CRaster::PolygonCoverage(const std::vector<PointF>& points, double px, double py) {
    const size_t n = points.size();
    auto winding = [&](double sx, double sy) {
        int wn = 0;
        for (size_t i = 0; i < n; ++i) {
            const PointF& a = points[i];
            const PointF& b = points[(i + 1) % n];
            const double side = (b.x - a.x) * (sy - a.y) - (sx - a.x) * (b.y - a.y);
            // Each edge includes its lower y and excludes its upper one, so a sample level with a
            // shared vertex isn't counted twice and horizontal edges count for nothing.
            if (a.y <= sy) {
                if (b.y > sy && side > 0) ++wn;
            } else if (b.y <= sy && side < 0) {
                --wn;
            }
        }
        return wn;
    };
    int hits = 0;
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
            if (winding(px - 0.5 + (i + 0.5) / 4.0, py - 0.5 + (j + 0.5) / 4.0) != 0) ++hits;
        }
    }
    return hits / 16.0;
}

namespace {

// Reads points[0], so the list must not be empty; both callers first reject fewer than three
// points.
void PolygonBounds(const std::vector<PointF>& points, double* x0, double* y0, double* x1, double* y1) {
    *x0 = *x1 = points[0].x;
    *y0 = *y1 = points[0].y;
    for (const PointF& p : points) {
        *x0 = std::min(*x0, p.x);
        *x1 = std::max(*x1, p.x);
        *y0 = std::min(*y0, p.y);
        *y1 = std::max(*y1, p.y);
    }
}

}  // namespace

void CRaster::FillPolygon(const std::vector<PointF>& points, Rgb c, double opacity) {
    if (points.size() < 3) return;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    PolygonBounds(points, &x0, &y0, &x1, &y1);
    Cover(x0, y0, x1, y1, Paint::Solid(c), opacity,
          [&](double px, double py) { return PolygonCoverage(points, px, py); });
}

template <class Coverage>
void CRaster::Erase(double x0, double y0, double x1, double y1, Coverage cov) {
    const int ix0 = std::max(0, static_cast<int>(std::floor(x0)) - 1);
    const int iy0 = std::max(0, static_cast<int>(std::floor(y0)) - 1);
    const int ix1 = std::min(m_w, static_cast<int>(std::ceil(x1)) + 1);
    const int iy1 = std::min(m_h, static_cast<int>(std::ceil(y1)) + 1);
    for (int y = iy0; y < iy1; ++y) {
        for (int x = ix0; x < ix1; ++x) {
            const double v = Clamp01(cov(x + 0.5, y + 0.5));
            if (v <= 0.0) continue;
            uint32_t& p = m_px[Index(x, y)];
            const double a = (p >> 24) * (1.0 - v);
            // Only alpha falls; the colour bits remain under a fully erased pixel until
            // AppendBytes writes it as zeros.
            p = (p & 0xFFFFFFu) | static_cast<uint32_t>(std::lround(a)) << 24;
        }
    }
}

void CRaster::EraseEllipse(double cx, double cy, double rx, double ry) {
    if (rx <= 0.0 || ry <= 0.0) return;
    Erase(cx - rx, cy - ry, cx + rx, cy + ry, [&](double px, double py) {
        const double nx = (px - cx) / rx, ny = (py - cy) / ry;
        return EdgeCoverage((std::sqrt(nx * nx + ny * ny) - 1.0) * std::min(rx, ry));
    });
}

void CRaster::ErasePolygon(const std::vector<PointF>& points) {
    if (points.size() < 3) return;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    PolygonBounds(points, &x0, &y0, &x1, &y1);
    Erase(x0, y0, x1, y1, [&](double px, double py) { return PolygonCoverage(points, px, py); });
}

// Treats the mask values as coverage for one flat colour, with (x, y) as the mask's top-left
// corner. Parts outside the raster are dropped by Blend.
void CRaster::DrawMask(const CMask& mask, int x, int y, Rgb c, double opacity) {
    for (int j = 0; j < mask.h; ++j) {
        for (int i = 0; i < mask.w; ++i) {
            const uint8_t v = mask.a[static_cast<size_t>(j * mask.w + i)];
            if (v) Blend(x + i, y + j, c, v / 255.0 * opacity);
        }
    }
}

void CRaster::Draw(const CRaster& src, int x, int y, double opacity) {
    for (int j = 0; j < src.m_h; ++j) {
        for (int i = 0; i < src.m_w; ++i) {
            const uint32_t p = src.m_px[src.Index(i, j)];
            // The source pixel's own alpha, scaled by opacity, acts as its coverage, so soft edges
            // blend into what is already here.
            if (p >> 24) Blend(x + i, y + j, p & 0xFFFFFFu, (p >> 24) / 255.0 * opacity);
        }
    }
}

CMask CRaster::AlphaMask() const {
    CMask m(m_w, m_h);
    for (size_t i = 0; i < m_px.size(); ++i) m.a[i] = static_cast<uint8_t>(m_px[i] >> 24);
    return m;
}

// Lines the mask's top-left corner up with the raster's and scales alpha by mask / 255, leaving
// colour alone.
void CRaster::MultiplyAlpha(const CMask& mask) {
    for (int y = 0; y < m_h; ++y) {
        for (int x = 0; x < m_w; ++x) {
            uint32_t& p = m_px[Index(x, y)];
            const uint32_t a = (p >> 24) * mask.At(x, y);
            // Adding 127 rounds to the nearest whole value: alpha 100 under mask 150 is 15000 /
            // 255 = 58.8, stored as 59.
            p = (p & 0xFFFFFFu) | ((a + 127) / 255) << 24;
        }
    }
}

CRaster CRaster::Rotated90Clockwise() const {
    CRaster out(m_h, m_w);
    for (int y = 0; y < m_h; ++y) {
        // Width and height swap, and the top-left pixel moves to the top-right corner.
        for (int x = 0; x < m_w; ++x) out.m_px[out.Index(m_h - 1 - y, x)] = m_px[Index(x, y)];
    }
    return out;
}

CRaster CRaster::Rotated90CounterClockwise() const {
    CRaster out(m_h, m_w);
    for (int y = 0; y < m_h; ++y) {
        // The top-left pixel moves to the bottom-left corner, so this undoes the clockwise turn.
        for (int x = 0; x < m_w; ++x) out.m_px[out.Index(y, m_w - 1 - x)] = m_px[Index(x, y)];
    }
    return out;
}

CRaster CRaster::Rotated180() const {
    CRaster out(m_w, m_h);
    for (int y = 0; y < m_h; ++y) {
        for (int x = 0; x < m_w; ++x) out.m_px[out.Index(m_w - 1 - x, m_h - 1 - y)] = m_px[Index(x, y)];
    }
    return out;
}

// Nearest-pixel sampling without blending, so no new colours appear. Going from 4 columns to 2
// takes columns 0 and 2; from 2 to 4 takes 0, 0, 1, 1. An empty source gives a fully transparent
// result.
CRaster CRaster::Scaled(int nWidth, int nHeight) const {
    CRaster out(nWidth, nHeight);
    if (m_w == 0 || m_h == 0) return out;
    for (int y = 0; y < nHeight; ++y) {
        // The product is formed in 64 bits so large sizes can't overflow. As y stays below
        // nHeight, the result stays below m_h.
        const int sy = static_cast<int>(static_cast<int64_t>(y) * m_h / nHeight);
        for (int x = 0; x < nWidth; ++x) {
            out.m_px[out.Index(x, y)] =
                m_px[Index(static_cast<int>(static_cast<int64_t>(x) * m_w / nWidth), sy)];
        }
    }
    return out;
}

// Positive t moves towards white and negative t towards black, with -1 giving full black; alpha is
// kept, so the silhouette doesn't change.
void CRaster::Shade(double t) {
    for (uint32_t& p : m_px) {
        const Rgb c = t >= 0.0 ? Lighter(p & 0xFFFFFFu, t) : Darker(p & 0xFFFFFFu, -t);
        p = (p & 0xFF000000u) | c;
    }
}

void CRaster::Grey() {
    for (uint32_t& p : m_px) p = (p & 0xFF000000u) | Greyed(p & 0xFFFFFFu);
}

void CRaster::ShiftDown(int dy) {
    if (dy <= 0) return;
    // Works from the bottom row up because the move is in place: each row is read before it is
    // overwritten. Rows opened at the top become transparent, and a shift of the full height or
    // more clears the raster.
    for (int y = m_h - 1; y >= 0; --y) {
        for (int x = 0; x < m_w; ++x) m_px[Index(x, y)] = y >= dy ? m_px[Index(x, y - dy)] : 0;
    }
}

// Adds four bytes per pixel after whatever the vector already holds, in the order blue, green,
// red, alpha. Fully transparent pixels are written as four zeros, so colour left behind by erasing
// doesn't reach the output.
void CRaster::AppendBytes(std::vector<uint8_t>* pOut) const {
    pOut->reserve(pOut->size() + m_px.size() * 4);
    for (const uint32_t p : m_px) {
        if ((p >> 24) == 0) {
            pOut->insert(pOut->end(), 4, 0);
        } else {
            pOut->push_back(static_cast<uint8_t>(p));
            pOut->push_back(static_cast<uint8_t>(p >> 8));
            pOut->push_back(static_cast<uint8_t>(p >> 16));
            pOut->push_back(static_cast<uint8_t>(p >> 24));
        }
    }
}
