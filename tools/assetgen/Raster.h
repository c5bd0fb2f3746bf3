// The generator's drawing surface: a 32-bit picture (blue, green, red, alpha
// in memory; straight alpha) with anti-aliased shapes, masks and copies. Every
// shape is found by a distance or sample count at pixel centres, so the same
// call gives the same pixels on every run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr double kPi = 3.14159265358979323846;

// A pixel count as a coordinate.
inline double D(int v) {
    return static_cast<double>(v);
}

// 0xRRGGBB.
using Rgb = uint32_t;

Rgb MixRgb(Rgb a, Rgb b, double t);  // t 0: a, 1: b
Rgb Lighter(Rgb c, double t);        // toward white
Rgb Darker(Rgb c, double t);         // toward black
Rgb Greyed(Rgb c);                   // the disabled look: grey of the same lightness, paler
// "#rrggbb" (a comma list gives its entry nIndex, the last one past its end);
// the fallback when the text is not a colour.
Rgb ParseRgb(const std::string& text, Rgb fallback, int nIndex = 0);

struct PointF {
    double x;
    double y;
};

// A paint: one colour, or a vertical gradient from top to bottom colour over
// the rows y0..y1.
struct Paint {
    Rgb top = 0;
    Rgb bottom = 0;
    double y0 = 0.0;
    double y1 = 0.0;

    static Paint Solid(Rgb c) { return {c, c, 0.0, 0.0}; }
    static Paint Vertical(Rgb topColor, Rgb bottomColor, double yTop, double yBottom) {
        return {topColor, bottomColor, yTop, yBottom};
    }
    Rgb At(double y) const;
};

// One byte of coverage per pixel.
struct CMask {
    int w = 0;
    int h = 0;
    std::vector<uint8_t> a;

    CMask() = default;
    CMask(int width, int height) : w(width), h(height), a(static_cast<size_t>(width * height), 0) {}
    uint8_t At(int x, int y) const {
        return x < 0 || y < 0 || x >= w || y >= h ? 0 : a[static_cast<size_t>(y * w + x)];
    }
    // Bounds of the pixels with coverage; false when there are none.
    bool InkBounds(int* pLeft, int* pTop, int* pRight, int* pBottom) const;
    CMask Crop(int x, int y, int width, int height) const;
    // Grown by r pixels in every direction (a disc), same size.
    CMask Dilated(int r) const;
};

class CRaster {
public:
    CRaster() = default;
    CRaster(int nWidth, int nHeight);

    int Width() const { return m_w; }
    int Height() const { return m_h; }
    uint32_t Pixel(int x, int y) const { return m_px[Index(x, y)]; }
    uint8_t Alpha(int x, int y) const { return static_cast<uint8_t>(Pixel(x, y) >> 24); }
    void SetPixel(int x, int y, Rgb c, uint8_t alpha);
    void Clear() { m_px.assign(m_px.size(), 0); }

    // Source-over of a colour with the coverage (0..1) times the opacity.
    void Blend(int x, int y, Rgb c, double coverage);

    void FillRect(double x0, double y0, double x1, double y1, const Paint& paint, double opacity = 1.0);
    void FillRoundRect(double x0, double y0, double x1, double y1, double r, const Paint& paint,
                       double opacity = 1.0);
    // A ring of the given width just inside the rounded rectangle's edge.
    void StrokeRoundRect(double x0, double y0, double x1, double y1, double r, double width, Rgb c,
                         double opacity = 1.0);
    void FillEllipse(double cx, double cy, double rx, double ry, const Paint& paint, double opacity = 1.0);
    void StrokeEllipse(double cx, double cy, double rx, double ry, double width, Rgb c, double opacity = 1.0);
    // A stroke with round ends.
    void Line(double x0, double y0, double x1, double y1, double width, Rgb c, double opacity = 1.0);
    // An arc of a circle (angles in degrees, counter-clockwise from +x, screen y down).
    void Arc(double cx, double cy, double r, double a0, double a1, double width, Rgb c, double opacity = 1.0);
    // Non-zero winding, 4 x 4 samples a pixel.
    void FillPolygon(const std::vector<PointF>& points, Rgb c, double opacity = 1.0);
    // Alpha taken away where the shape covers (a cut-out).
    void EraseEllipse(double cx, double cy, double rx, double ry);
    void ErasePolygon(const std::vector<PointF>& points);
    // The mask's coverage painted in one colour with its top-left at (x, y).
    void DrawMask(const CMask& mask, int x, int y, Rgb c, double opacity = 1.0);
    // Another picture drawn over this one with its top-left at (x, y).
    void Draw(const CRaster& src, int x, int y, double opacity = 1.0);
    // The alpha bytes as a mask.
    CMask AlphaMask() const;
    // Alpha of every pixel multiplied by the mask's coverage (same size).
    void MultiplyAlpha(const CMask& mask);

    // Copies turned about the centre (a quarter turn swaps width and height).
    CRaster Rotated90Clockwise() const;
    CRaster Rotated90CounterClockwise() const;
    CRaster Rotated180() const;
    // Nearest-neighbour copy at another size.
    CRaster Scaled(int nWidth, int nHeight) const;
    // Each colour channel moved toward white (t > 0) or black (t < 0).
    void Shade(double t);
    // Each colour replaced by the disabled grey.
    void Grey();
    // Moved down by dy rows (the top rows become transparent).
    void ShiftDown(int dy);

    // The pixels in place (blue, green, red, alpha; rows top-down), for the blitter.
    uint8_t* Data() { return reinterpret_cast<uint8_t*>(m_px.data()); }
    // Blue, green, red, alpha bytes; fully transparent pixels as all zero.
    void AppendBytes(std::vector<uint8_t>* pOut) const;

private:
    size_t Index(int x, int y) const {
        return static_cast<size_t>(y) * static_cast<size_t>(m_w) + static_cast<size_t>(x);
    }
    template <class Coverage>
    void Cover(double x0, double y0, double x1, double y1, const Paint& paint, double opacity, Coverage cov);
    template <class Coverage>
    void Erase(double x0, double y0, double x1, double y1, Coverage cov);
    static double PolygonCoverage(const std::vector<PointF>& points, double px, double py);

    int m_w = 0;
    int m_h = 0;
    std::vector<uint32_t> m_px;  // blue | green << 8 | red << 16 | alpha << 24
};
