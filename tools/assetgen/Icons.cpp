// Symbols drawn into a box (on buttons and as icons) and the icon pictures
// that fill their whole frame: rank badges, ornaments, corners, sparks.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "tools/assetgen/Painters.h"

namespace {

// A box with its centre and the side of its largest square.
struct Box {
    // All four are in pixels. Apart from arrow-down, the symbols take positions from P and sizes
    // from s(), so a wide button gets a square symbol in its middle, not a stretched one.
    double x, y, w, h;
    double cx() const { return x + w / 2.0; }
    double cy() const { return y + h / 2.0; }
    // The scale for positions and stroke widths alike. In a 30 by 20 box at the origin it is 20,
    // so P(0.2, 0.5) is x = 15 - 0.3 * 20 = 9 and y = 10.
    double s() const { return std::min(w, h); }
    // A point by fractions of the square centred in the box.
    PointF P(double fx, double fy) const { return {cx() + (fx - 0.5) * s(), cy() + (fy - 0.5) * s()}; }
};

using SymbolFn = std::function<void(CRaster&, const Box&, Rgb)>;

// The three corners are PointF but hold fractions of the square, not pixels; P converts them here,
// so passing an already converted point would scale it twice.
void Tri(CRaster& r, const Box& b, Rgb c, PointF a, PointF p, PointF q) {
    r.FillPolygon({b.P(a.x, a.y), b.P(p.x, p.y), b.P(q.x, q.y)}, c);
}

// The width is a fraction of the side too, but never less than one pixel, so fine strokes survive
// in small icons: 0.04 of a 16 pixel side is 0.64 and is drawn as 1.
void Seg(CRaster& r, const Box& b, Rgb c, double x0, double y0, double x1, double y1, double width) {
    const PointF p = b.P(x0, y0), q = b.P(x1, y1);
    r.Line(p.x, p.y, q.x, q.y, std::max(1.0, width * b.s()), c);
}

// Unlike Seg this has no one-pixel minimum, so a thin bar gets fainter or narrower as the box
// shrinks.
void Rect(CRaster& r, const Box& b, Rgb c, double x0, double y0, double x1, double y1, double opacity = 1.0) {
    const PointF p = b.P(x0, y0), q = b.P(x1, y1);
    r.FillRect(p.x, p.y, q.x, q.y, Paint::Solid(c), opacity);
}

// Both radii come from the square's side, which keeps the shape round in a box that is not square.
void Circle(CRaster& r, const Box& b, Rgb c, double fx, double fy, double fr) {
    const PointF p = b.P(fx, fy);
    r.FillEllipse(p.x, p.y, fr * b.s(), fr * b.s(), Paint::Solid(c));
}

// The radius scales freely, while the stroke keeps the same one-pixel minimum as in Seg.
void Ring(CRaster& r, const Box& b, Rgb c, double fx, double fy, double fr, double width) {
    const PointF p = b.P(fx, fy);
    r.StrokeEllipse(p.x, p.y, fr * b.s(), fr * b.s(), std::max(1.0, width * b.s()), c);
}

// The table is built on the first call and shared afterwards. Its keys are the names DrawSymbol
// accepts. Parts of a symbol are painted in the order written, later ones over earlier ones, and y
// grows downwards, so a larger second fraction is lower in the box.
const std::map<std::string, SymbolFn>& Symbols() {
    static const std::map<std::string, SymbolFn> kSymbols = {
        {"close",
         [](CRaster& r, const Box& b, Rgb c) {
             Seg(r, b, c, 0.22, 0.22, 0.78, 0.78, 0.14);
             Seg(r, b, c, 0.78, 0.22, 0.22, 0.78, 0.14);
         }},
        {"min", [](CRaster& r, const Box& b, Rgb c) { Seg(r, b, c, 0.22, 0.7, 0.78, 0.7, 0.14); }},
        {"max",
         [](CRaster& r, const Box& b, Rgb c) {
             const PointF p = b.P(0.2, 0.22), q = b.P(0.8, 0.78);
             r.StrokeRoundRect(p.x, p.y, q.x, q.y, 1.0, std::max(1.0, b.s() * 0.1), c);
             // The filled strip along the top edge, 0.12 of the side high, turns the plain outline
             // into a window with a title bar.
             Rect(r, b, c, 0.2, 0.22, 0.8, 0.34);
         }},
        {"restore",
         [](CRaster& r, const Box& b, Rgb c) {
             const double lw = std::max(1.0, b.s() * 0.09);
             PointF p = b.P(0.34, 0.18), q = b.P(0.82, 0.62);
             r.StrokeRoundRect(p.x, p.y, q.x, q.y, 1.0, lw, c);
             // The second pane overlaps the first between 0.34 and 0.66 across and 0.38 and 0.62
             // down. Its 35 percent tint sets it off as the one in front, so it has to come after
             // the rear pane.
             p = b.P(0.18, 0.38), q = b.P(0.66, 0.82);
             r.FillRect(p.x, p.y, q.x, q.y, Paint::Solid(c), 0.35);
             r.StrokeRoundRect(p.x, p.y, q.x, q.y, 1.0, lw, c);
         }},
        {"gear",
         [](CRaster& r, const Box& b, Rgb c) {
             // Eight teeth, 45 degrees apart, run from radius 0.22 to 0.4. They start on the
             // radius of the ring drawn below, so no gap opens between tooth and wheel.
             for (int k = 0; k < 8; ++k) {
                 const double a = k * kPi / 4.0;
                 Seg(r, b, c, 0.5 + std::cos(a) * 0.22, 0.5 + std::sin(a) * 0.22, 0.5 + std::cos(a) * 0.4,
                     0.5 + std::sin(a) * 0.4, 0.13);
             }
             Ring(r, b, c, 0.5, 0.5, 0.22, 0.16);
         }},
        {"help",
         [](CRaster& r, const Box& b, Rgb c) {
             // The hook's lowest point is 0.36 + 0.17 = 0.53, just where the stem below begins;
             // moving one means moving the other. The arc angles are degrees, and this hook, the
             // smile and the offline waves all fit 0 at the right and 90 at the top.
             const PointF m = b.P(0.5, 0.36);
             r.Arc(m.x, m.y, b.s() * 0.17, -90.0, 180.0, std::max(1.2, b.s() * 0.12), c);
             Seg(r, b, c, 0.5, 0.53, 0.5, 0.63, 0.12);
             Circle(r, b, c, 0.5, 0.8, 0.075);
         }},
        {"cart",
         [](CRaster& r, const Box& b, Rgb c) {
             Seg(r, b, c, 0.12, 0.22, 0.25, 0.22, 0.09);
             r.FillPolygon({b.P(0.25, 0.3), b.P(0.88, 0.3), b.P(0.78, 0.62), b.P(0.32, 0.62)}, c);
             Circle(r, b, c, 0.36, 0.78, 0.08);
             Circle(r, b, c, 0.74, 0.78, 0.08);
         }},
        {"play",
         [](CRaster& r, const Box& b, Rgb c) {
             Tri(r, b, c, {0.3, 0.2}, {0.82, 0.5}, {0.3, 0.8});
         }},
        {"pause",
         [](CRaster& r, const Box& b, Rgb c) {
             Rect(r, b, c, 0.26, 0.22, 0.42, 0.78);
             Rect(r, b, c, 0.58, 0.22, 0.74, 0.78);
         }},
        {"stop", [](CRaster& r, const Box& b, Rgb c) { Rect(r, b, c, 0.25, 0.25, 0.75, 0.75); }},
        {"reset",
         [](CRaster& r, const Box& b, Rgb c) {
             // Bar and triangles are kept apart by narrow gaps: the bar ends at 0.26 and the first
             // triangle starts at 0.28, the first ends at 0.54 and the second starts at 0.58.
             Rect(r, b, c, 0.16, 0.24, 0.26, 0.76);
             Tri(r, b, c, {0.54, 0.24}, {0.28, 0.5}, {0.54, 0.76});
             Tri(r, b, c, {0.84, 0.24}, {0.58, 0.5}, {0.84, 0.76});
         }},
        {"prev",
         [](CRaster& r, const Box& b, Rgb c) {
             Rect(r, b, c, 0.24, 0.24, 0.36, 0.76);
             Tri(r, b, c, {0.78, 0.22}, {0.38, 0.5}, {0.78, 0.78});
         }},
        {"next",
         [](CRaster& r, const Box& b, Rgb c) {
             Tri(r, b, c, {0.22, 0.22}, {0.62, 0.5}, {0.22, 0.78});
             Rect(r, b, c, 0.64, 0.24, 0.76, 0.76);
         }},
        {"folder",
         [](CRaster& r, const Box& b, Rgb c) {
             r.FillPolygon({b.P(0.12, 0.26), b.P(0.4, 0.26), b.P(0.48, 0.34), b.P(0.88, 0.34),
                            b.P(0.88, 0.78), b.P(0.12, 0.78)},
                           c);
             // A darker line across the body, derived from the body colour so that it shows on
             // whatever colour is asked for except black.
             Rect(r, b, Darker(c, 0.25), 0.12, 0.42, 0.88, 0.46);
         }},
        {"up",
         [](CRaster& r, const Box& b, Rgb c) {
             Tri(r, b, c, {0.5, 0.25}, {0.82, 0.7}, {0.18, 0.7});
         }},
        {"down",
         [](CRaster& r, const Box& b, Rgb c) {
             Tri(r, b, c, {0.18, 0.3}, {0.82, 0.3}, {0.5, 0.75});
         }},
        {"left",
         [](CRaster& r, const Box& b, Rgb c) {
             Tri(r, b, c, {0.7, 0.18}, {0.7, 0.82}, {0.25, 0.5});
         }},
        {"right",
         [](CRaster& r, const Box& b, Rgb c) {
             Tri(r, b, c, {0.3, 0.18}, {0.75, 0.5}, {0.3, 0.82});
         }},
        {"arrow-down",
         [](CRaster& r, const Box& b, Rgb c) {
             // Drawn over the whole box (tall): a shaft and a head, outlined.
             const double w = b.w, h = b.h;
             // Corners run round the arrow from the shaft's top left. The one pixel left free at
             // top and bottom is the room the outline needs; at the sides the room is 0.05 of the
             // width, which reaches one pixel from a width of 20.
             const std::vector<PointF> shape = {
                 {b.x + w * 0.32, b.y + 1.0},      {b.x + w * 0.68, b.y + 1.0},
                 {b.x + w * 0.68, b.y + h * 0.48}, {b.x + w * 0.95, b.y + h * 0.48},
                 {b.x + w * 0.5, b.y + h - 1.0},   {b.x + w * 0.05, b.y + h * 0.48},
                 {b.x + w * 0.32, b.y + h * 0.48}};
             std::vector<PointF> outer = shape;
             // Each corner moves one pixel away from the box's centre on both axes. The head's
             // shoulders, at 0.48 of the height, are just above the centre and so move up, which
             // gives the head's upper edges a rim as well.
             for (PointF& p : outer) {
                 p.x += p.x < b.cx() ? -1.0 : 1.0;
                 p.y += p.y < b.cy() ? -1.0 : 1.0;
             }
             // The larger shape goes first; the arrow then covers all but its rim. The rim's
             // colour is fixed and does not follow c, so a hovered arrow brightens only inside.
             r.FillPolygon(outer, 0x5a3000);
             r.FillPolygon(shape, c);
         }},
        {"grip-v",
         [](CRaster& r, const Box& b, Rgb c) {
             // Three level strokes one above another, at 0.25, 0.5 and 0.75 of the side.
             for (int i = 0; i < 3; ++i) Seg(r, b, c, 0.15, 0.25 + i * 0.25, 0.85, 0.25 + i * 0.25, 0.12);
         }},
        {"grip-h",
         [](CRaster& r, const Box& b, Rgb c) {
             // The same three strokes turned upright and set side by side.
             for (int i = 0; i < 3; ++i) Seg(r, b, c, 0.25 + i * 0.25, 0.15, 0.25 + i * 0.25, 0.85, 0.12);
         }},
        {"eye",
         [](CRaster& r, const Box& b, Rgb c) {
             const PointF m = b.P(0.5, 0.5);
             // Layers from the outside in, each smaller than the one before, so what stays visible
             // of each is a rim: the outline is 0.44 - 0.36 = 0.08 of the side thick at the
             // corners and 0.07 at the lids.
             r.FillEllipse(m.x, m.y, b.s() * 0.44, b.s() * 0.26, Paint::Solid(c));
             r.FillEllipse(m.x, m.y, b.s() * 0.36, b.s() * 0.19, Paint::Solid(0xffffff));
             Circle(r, b, c, 0.5, 0.5, 0.14);
             Circle(r, b, 0x000000, 0.5, 0.5, 0.07);
         }},
        {"coin",
         [](CRaster& r, const Box& b, Rgb) {
             // The colour argument is left unnamed because the coin has its own golds; a hovered
             // frame therefore looks the same as the normal one.
             Circle(r, b, 0xb07a10, 0.5, 0.5, 0.46);
             Circle(r, b, 0xf5c842, 0.5, 0.5, 0.4);
             Ring(r, b, 0xb07a10, 0.5, 0.5, 0.3, 0.05);
             Rect(r, b, 0xb07a10, 0.42, 0.42, 0.58, 0.58);
         }},
        {"safe",
         [](CRaster& r, const Box& b, Rgb c) {
             const PointF p = b.P(0.12, 0.14), q = b.P(0.88, 0.86);
             r.FillRoundRect(p.x, p.y, q.x, q.y, b.s() * 0.08, Paint::Solid(c));
             // Dial, handle and hinge are white whatever c is, so they show only on a body colour
             // that differs from white.
             Ring(r, b, 0xffffff, 0.46, 0.5, 0.17, 0.07);
             Seg(r, b, 0xffffff, 0.46, 0.5, 0.56, 0.42, 0.06);
             Rect(r, b, 0xffffff, 0.74, 0.36, 0.8, 0.64);
         }},
        {"camera",
         [](CRaster& r, const Box& b, Rgb c) {
             const PointF p = b.P(0.1, 0.3), q = b.P(0.9, 0.8);
             r.FillRoundRect(p.x, p.y, q.x, q.y, b.s() * 0.08, Paint::Solid(c));
             Rect(r, b, c, 0.34, 0.2, 0.6, 0.32);
             // The lens is a white disc with a smaller disc of the body colour on it, which leaves
             // a white ring 0.07 of the side wide.
             Circle(r, b, 0xffffff, 0.5, 0.55, 0.17);
             Circle(r, b, c, 0.5, 0.55, 0.1);
         }},
        {"clear",
         [](CRaster& r, const Box& b, Rgb c) {
             // A waste bin.
             Rect(r, b, c, 0.2, 0.2, 0.8, 0.28);
             Rect(r, b, c, 0.4, 0.12, 0.6, 0.2);
             r.FillPolygon({b.P(0.26, 0.32), b.P(0.74, 0.32), b.P(0.68, 0.88), b.P(0.32, 0.88)}, c);
             // Ribs at 0.4, 0.5 and 0.6 across, inside the bin's narrowest width of 0.32 to 0.68,
             // and darker than the body so they stand out.
             for (int i = 0; i < 3; ++i)
                 Seg(r, b, Darker(c, 0.4), 0.4 + i * 0.1, 0.42, 0.4 + i * 0.1, 0.78, 0.04);
         }},
        {"flag",
         [](CRaster& r, const Box& b, Rgb c) {
             Seg(r, b, c, 0.24, 0.12, 0.24, 0.9, 0.08);
             // The cloth starts at 0.28, the right edge of the pole: centre 0.24 plus half its
             // width of 0.08.
             r.FillPolygon({b.P(0.28, 0.14), b.P(0.84, 0.3), b.P(0.28, 0.5)}, c);
         }},
        {"smile",
         [](CRaster& r, const Box& b, Rgb c) {
             Ring(r, b, c, 0.5, 0.5, 0.4, 0.09);
             Circle(r, b, c, 0.36, 0.4, 0.06);
             Circle(r, b, c, 0.64, 0.4, 0.06);
             const PointF m = b.P(0.5, 0.5);
             // From 200 to 340 degrees the arc passes through 270, the bottom of its circle, so
             // the mouth curves upwards at its ends.
             r.Arc(m.x, m.y, b.s() * 0.22, 200.0, 340.0, std::max(1.0, b.s() * 0.08), c);
         }},
        {"speaker",
         [](CRaster& r, const Box& b, Rgb c) {
             r.FillPolygon({b.P(0.12, 0.38), b.P(0.28, 0.38), b.P(0.5, 0.18), b.P(0.5, 0.82), b.P(0.28, 0.62),
                            b.P(0.12, 0.62)},
                           c);
             // Both sound waves share a centre on the cone's mouth and open 45 degrees to either
             // side, so they stay parallel at radii 0.18 and 0.32.
             const PointF m = b.P(0.5, 0.5);
             r.Arc(m.x, m.y, b.s() * 0.18, -45.0, 45.0, std::max(1.0, b.s() * 0.07), c);
             r.Arc(m.x, m.y, b.s() * 0.32, -45.0, 45.0, std::max(1.0, b.s() * 0.07), c);
         }},
        {"robot",
         [](CRaster& r, const Box& b, Rgb c) {
             const PointF p = b.P(0.18, 0.3), q = b.P(0.82, 0.82);
             r.FillRoundRect(p.x, p.y, q.x, q.y, b.s() * 0.1, Paint::Solid(c));
             Seg(r, b, c, 0.5, 0.3, 0.5, 0.14, 0.06);
             Circle(r, b, c, 0.5, 0.12, 0.06);
             // Eyes and mouth are a much darker shade of the body colour, since they are painted
             // straight onto the body.
             Circle(r, b, Darker(c, 0.7), 0.37, 0.52, 0.07);
             Circle(r, b, Darker(c, 0.7), 0.63, 0.52, 0.07);
             Rect(r, b, Darker(c, 0.7), 0.36, 0.68, 0.64, 0.72);
         }},
        {"offline",
         [](CRaster& r, const Box& b, Rgb c) {
             // The waves are centred on the dot near the bottom, with radii 0.16, 0.32 and 0.48,
             // so the largest tops out at 0.72 - 0.48 = 0.24. The red stroke comes last to cross
             // them out.
             const PointF m = b.P(0.5, 0.72);
             for (int i = 1; i <= 3; ++i)
                 r.Arc(m.x, m.y, b.s() * 0.16 * i, 50.0, 130.0, std::max(1.0, b.s() * 0.08), c);
             Circle(r, b, c, 0.5, 0.72, 0.06);
             Seg(r, b, 0xe02020, 0.18, 0.18, 0.82, 0.82, 0.1);
         }},
        {"flower",
         [](CRaster& r, const Box& b, Rgb c) {
             for (int k = 0; k < 5; ++k) {
                 // Starting at minus 90 degrees puts the first petal straight up, as y grows
                 // downwards. Petals reach in to 0.22 - 0.18 = 0.04 from the centre, and the
                 // yellow disc of radius 0.13 covers the place where they meet.
                 const double a = -kPi / 2.0 + k * 2.0 * kPi / 5.0;
                 Circle(r, b, c, 0.5 + std::cos(a) * 0.22, 0.5 + std::sin(a) * 0.22, 0.18);
             }
             Circle(r, b, 0xffd020, 0.5, 0.5, 0.13);
         }},
        {"diamond",
         [](CRaster& r, const Box& b, Rgb c) {
             r.FillPolygon({b.P(0.2, 0.34), b.P(0.36, 0.16), b.P(0.64, 0.16), b.P(0.8, 0.34), b.P(0.5, 0.86)},
                           c);
             // A lighter facet and a light line at the widest part go over the stone; both are
             // derived from c and follow its hovered shade.
             r.FillPolygon({b.P(0.36, 0.16), b.P(0.64, 0.16), b.P(0.5, 0.34)}, Lighter(c, 0.5));
             Seg(r, b, Lighter(c, 0.6), 0.2, 0.34, 0.8, 0.34, 0.04);
         }},
        {"sort",
         [](CRaster& r, const Box& b, Rgb c) {
             // Bars 0.2, 0.38 and 0.56 of the side wide: the left edge is fixed and each right
             // edge is 0.18 further out than the last.
             for (int i = 0; i < 3; ++i)
                 Rect(r, b, c, 0.14, 0.2 + i * 0.22, 0.34 + i * 0.18, 0.32 + i * 0.22);
             Seg(r, b, c, 0.78, 0.18, 0.78, 0.78, 0.09);
             Tri(r, b, c, {0.64, 0.66}, {0.92, 0.66}, {0.78, 0.86});
         }},
        {"slash", [](CRaster& r, const Box& b, Rgb c) { Seg(r, b, c, 0.7, 0.1, 0.3, 0.9, 0.14); }},
        {"avatar",
         [](CRaster& r, const Box& b, Rgb c) {
             Circle(r, b, c, 0.5, 0.36, 0.18);
             // The shoulders are the upper part of an ellipse whose bottom would be at 0.92 + 0.3
             // = 1.22, below the square. A caller has to allow for paint under the box it passes.
             const PointF m = b.P(0.5, 0.92);
             r.FillEllipse(m.x, m.y, b.s() * 0.34, b.s() * 0.3, Paint::Solid(c));
         }},
        {"check",
         [](CRaster& r, const Box& b, Rgb c) {
             // The two strokes share the point (0.42, 0.74), which closes the bend of the tick.
             Seg(r, b, c, 0.2, 0.52, 0.42, 0.74, 0.13);
             Seg(r, b, c, 0.42, 0.74, 0.82, 0.28, 0.13);
         }},
    };
    return kSymbols;
}

// bit_Duan: frame = rank level; four tiers of five, pips count within a tier.
void DrawRankBadge(CRaster& r, int level) {
    // One colour per tier of five levels. The limit of 3 in the lookup below is this array's last
    // index, so the two change together.
    static const Rgb kTier[] = {0xb87333, 0xb8c4cc, 0xf2c230, 0x6fd3f5};
    const double w = D(r.Width()), h = D(r.Height());
    // Level 7 gives 7 / 5 = 1, the second colour, and 7 % 5 + 1 = 3 pips. From level 20 on the
    // colour stays at the last tier while the pips start again at one. The level must not be
    // negative.
    const Rgb c = kTier[std::min(level / 5, 3)];
    r.FillRoundRect(0.5, 0.5, w - 0.5, h - 0.5, h * 0.3,
                    Paint::Vertical(Lighter(c, 0.4), Darker(c, 0.15), 0.0, h));
    r.StrokeRoundRect(0.5, 0.5, w - 0.5, h - 0.5, h * 0.3, 1.0, Darker(c, 0.5));
    const int pips = level % 5 + 1;
    // A fifth of the width inside 4 pixel margins, so five pips just fit; fewer are centred. At
    // width 48 the step is 8, and three pips start at (48 - 24) / 2 + 4 = 16 and stand at 16, 24
    // and 32.
    const double step = (w - 8.0) / 5.0;
    const double x0 = (w - step * pips) / 2.0 + step / 2.0;
    for (int i = 0; i < pips; ++i) {
        // A star spans at most 0.84 of a step, so neighbours never touch.
        const double cx = x0 + step * i, cy = h / 2.0, s = std::min(step, h) * 0.42;
        std::vector<PointF> star;
        // Ten points 36 degrees apart, in turn on the outer radius and at 0.45 of it, make a
        // five-pointed star with its first tip upwards.
        for (int k = 0; k < 10; ++k) {
            const double a = -kPi / 2.0 + k * kPi / 5.0;
            const double rr = k % 2 ? s * 0.45 : s;
            star.push_back({cx + std::cos(a) * rr, cy + std::sin(a) * rr});
        }
        // White pips on the last tier, from level 15; dark brown on the three below.
        r.FillPolygon(star, level >= 15 ? 0xffffff : 0x7a2a00);
    }
}

// The title bar's gold ornaments, each clear of what the bar shows beside it.
void DrawOrnament(CRaster& r, const std::string& which, Rgb c) {
    const double w = D(r.Width()), h = D(r.Height()), cy = h / 2.0;
    if (which == "ornament-mid") {
        r.Line(4.0, cy, w - 4.0, cy, 2.0, c);
        for (int k = 0; k < 3; ++k) {
            // k - 1 places the middle diamond on the centre. Diamonds are 0.9 of the height apart
            // and 0.64 wide, so at height 20 they stand 18 apart with 5.2 pixels of bar between
            // them.
            const double cx = w / 2.0 + (k - 1) * h * 0.9;
            r.FillPolygon(
                {{cx, cy - h * 0.32}, {cx + h * 0.32, cy}, {cx, cy + h * 0.32}, {cx - h * 0.32, cy}}, c);
            r.FillPolygon(
                {{cx, cy - h * 0.16}, {cx + h * 0.16, cy}, {cx, cy + h * 0.16}, {cx - h * 0.16, cy}},
                Darker(c, 0.4));
        }
        return;
    }
    if (which == "ornament-left") {
        // Before the game icon: an upright bar with a knot and curled ends.
        const double x = w / 2.0;
        r.Line(x, 5.0, x, h - 5.0, 2.0, c);
        // Small rings set 1.5 pixels to the right of the bar's ends form the curls; these sizes
        // are fixed pixels and do not grow with the picture.
        r.StrokeEllipse(x + 1.5, 4.0, 2.0, 2.0, 1.5, c);
        r.StrokeEllipse(x + 1.5, h - 4.0, 2.0, 2.0, 1.5, c);
        r.FillPolygon({{x, cy - 3.5}, {x + 3.5, cy}, {x, cy + 3.5}, {x - 3.5, cy}}, c);
        return;
    }
    // ornament-right: a curl and a bar that ends in a dot, at the picture's
    // left end; the rest (where the title bar's buttons stand) stays clear.
    const double len = std::min(w, 36.0);
    // The curl's right edge is 0.3 h + 4 + 0.28 h, exactly the x where the bar starts. At height
    // 20 the curl ends at 15.6 and the bar runs from there to 32 if the picture is at least 36
    // wide.
    r.StrokeEllipse(h * 0.3 + 4.0, cy, h * 0.28, h * 0.28, 2.0, c);
    r.Line(h * 0.58 + 4.0, cy, len - 4.0, cy, 2.0, c);
    r.FillEllipse(len - 4.0, cy, 2.5, 2.5, Paint::Solid(c));
}

// Table corners: an L of two gold strokes with a knot at the corner.
void DrawCorner(CRaster& r, const std::string& which, Rgb c) {
    const double w = D(r.Width()), h = D(r.Height());
    // A name other than these three is drawn as the top left corner.
    const bool bRight = which == "corner-rt" || which == "corner-rb";
    const bool bBottom = which == "corner-lb" || which == "corner-rb";
    // Everything below is written for the top left corner; these two mirror a coordinate for the
    // other corners, so a new stroke must pass through them as well.
    auto X = [&](double v) { return bRight ? w - v : v; };
    auto Y = [&](double v) { return bBottom ? h - v : v; };
    for (int i = 0; i < 2; ++i) {
        // The first pass is the outer L, 4 pixels in and 0.95 of the picture long; the second is
        // 10 pixels in, shorter, thinner and fainter.
        const double o = 4.0 + i * 6.0, len = i ? 0.7 : 0.95;
        r.Line(X(o), Y(o), X(w * len), Y(o), i ? 1.5 : 3.0, c, i ? 0.7 : 1.0);
        r.Line(X(o), Y(o), X(o), Y(h * len), i ? 1.5 : 3.0, c, i ? 0.7 : 1.0);
    }
    // The knot's size is fixed while the strokes grow with the picture. It is centred 14 pixels in
    // and reaches 10 each way, which hides the bend of the inner L at (10, 10).
    r.FillPolygon({{X(4.0), Y(14.0)}, {X(14.0), Y(4.0)}, {X(24.0), Y(14.0)}, {X(14.0), Y(24.0)}}, c);
    r.FillEllipse(X(14.0), Y(14.0), 3.5, 3.5, Paint::Solid(Darker(c, 0.5)));
}

// Five 20-pixel cells of sparks, one kind per cell.
void DrawSparks(CRaster& r) {
    // One colour per cell; the loop below indexes it with the cell number, so it needs as many
    // entries as there are cells.
    static const Rgb kColors[] = {0xfff2a0, 0xffd040, 0xffffff, 0xff9a30, 0xa0e0ff};
    const double cell = D(r.Width()) / 5.0, h = D(r.Height());
    for (int i = 0; i < 5; ++i) {
        // Sparks grow from 0.28 to 0.44 of the cell, which is 5.6 to 8.8 pixels in a cell of 20.
        // That stays under half a cell, so none spills into its neighbour's.
        const double cx = cell * (i + 0.5), cy = h / 2.0, s = std::min(cell, h) * (0.28 + 0.04 * i);
        std::vector<PointF> star;
        for (int k = 0; k < 8; ++k) {
            const double a = k * kPi / 4.0;
            // Even points lie on the axes at full radius and odd ones on the diagonals at 0.3 of
            // it, giving four long rays.
            const double rr = k % 2 ? s * 0.3 : s;
            star.push_back({cx + std::cos(a) * rr, cy + std::sin(a) * rr});
        }
        // A faint disc of the same colour goes under the star as its glow.
        r.FillEllipse(cx, cy, s * 0.9, s * 0.9, Paint::Solid(kColors[i]), 0.3);
        r.FillPolygon(star, kColors[i]);
    }
}

// The window icon: a small standing tile with a red 中 made of strokes.
void DrawGameIcon(CRaster& r) {
    const double w = D(r.Width()), h = D(r.Height());
    const double tw = w * 0.72, x0 = (w - tw) / 2.0;
    // The green back is drawn at full height and the face over it ends 2 pixels higher, so a green
    // strip remains visible along the bottom as the tile's back.
    r.FillRoundRect(x0, 1.0, x0 + tw, h - 1.0, 3.0, Paint::Solid(0x1f7a3a));
    r.FillRoundRect(x0, 1.0, x0 + tw, h - 3.0, 3.0, Paint::Vertical(0xffffff, 0xf0ead0, 0.0, h));
    r.StrokeRoundRect(x0, 1.0, x0 + tw, h - 1.0, 3.0, 1.0, 0x505040);
    const double cx = w / 2.0, cy = h * 0.46, s = tw * 0.6;
    // The character's box is s wide and 0.44 s high; the upright stroke below is 1.1 s long and so
    // sticks out above and below it. Both strokes are at least 1.5 pixels wide.
    r.StrokeRoundRect(cx - s / 2.0, cy - s * 0.22, cx + s / 2.0, cy + s * 0.22, 1.0, std::max(1.5, s * 0.14),
                      0xd01818);
    r.Line(cx, cy - s * 0.55, cx, cy + s * 0.55, std::max(1.5, s * 0.16), 0xd01818);
}

}  // namespace

// The name must match a key of Symbols() exactly. On an unknown name nothing is drawn, and the
// false result lets the caller report it.
bool DrawSymbol(CRaster& r, const std::string& name, double x, double y, double w, double h, Rgb c) {
    const auto& symbols = Symbols();
    const auto it = symbols.find(name);
    if (it == symbols.end()) return false;
    it->second(r, Box{x, y, w, h}, c);
    return true;
}

// The names handled here are tried first and the symbol table last, so a table entry that begins
// with ornament- or corner- could not be reached through this function.
bool PaintIconKind(const PaintRequest& job) {
    const std::string& icon = job.Opt("icon");
    if (icon.empty()) return job.Fail("an icon needs icon=");
    const double w = D(job.W()), h = D(job.H());
    for (int f = 0; f < job.Frames(); ++f) {
        CRaster& r = job.pic.frames[static_cast<size_t>(f)];
        // A second frame is the hovered look.
        const Rgb c = Lighter(job.Color("color", 0xffffff), f == 1 && icon != "rank" ? 0.35 : 0.0);
        if (icon == "rank") {
            // For a badge the frame number is the rank level, which is why the hovered shade above
            // leaves rank out.
            DrawRankBadge(r, f);
        } else if (icon.rfind("ornament-", 0) == 0) {
            DrawOrnament(r, icon, c);
        } else if (icon.rfind("corner-", 0) == 0) {
            DrawCorner(r, icon, c);
        } else if (icon == "sparks") {
            // Sparks and the game icon take no colour, so each of their frames comes out alike.
            DrawSparks(r);
        } else if (icon == "gameicon") {
            DrawGameIcon(r);
        } else if (icon == "avatar-frame") {
            r.FillRoundRect(0.5, 0.5, w - 0.5, h - 0.5, 4.0, Paint::Vertical(0x3a5a40, 0x1c3024, 0.0, h));
            r.StrokeRoundRect(0.5, 0.5, w - 0.5, h - 0.5, 4.0, 2.0, c);
            // The inset is 4 pixels at the left, top and right but 2 at the bottom. The result can
            // be ignored because avatar is a key of the table.
            DrawSymbol(r, "avatar", 4.0, 4.0, w - 8.0, h - 6.0, 0x6a8a70);
        } else if (icon == "slider-knob") {
            r.FillRoundRect(0.5, 0.5, w - 0.5, h - 0.5, h / 2.0, Paint::Vertical(0xffffff, 0xc8d0c0, 0.0, h));
            r.StrokeRoundRect(0.5, 0.5, w - 0.5, h - 0.5, h / 2.0, 1.0, 0x506050);
            r.Line(w / 2.0 - 3.0, h * 0.3, w / 2.0 - 3.0, h * 0.7, 1.0, 0x708070);
            r.Line(w / 2.0, h * 0.3, w / 2.0, h * 0.7, 1.0, 0x708070);
            r.Line(w / 2.0 + 3.0, h * 0.3, w / 2.0 + 3.0, h * 0.7, 1.0, 0x708070);
        } else if (icon == "arrow-left" || icon == "arrow-right") {
            // The splitter's arrows: a narrow strip with a mark in its middle.
            r.FillRoundRect(0.0, 0.0, w, h, w / 2.0,
                            Paint::Solid(Darker(job.Color("color2", 0x2e7d14), f ? 0.0 : 0.2)));
            // The mark is centred on the height and scaled by the strip's width, with at least 3
            // pixels to each side of the middle: a strip 10 wide gets a triangle 16 high and 7
            // wide.
            const double m = h / 2.0, s = std::max(3.0, w * 0.8);
            if (icon == "arrow-left")
                r.FillPolygon({{w * 0.85, m - s}, {w * 0.85, m + s}, {w * 0.15, m}}, c);
            else
                r.FillPolygon({{w * 0.15, m - s}, {w * 0.15, m + s}, {w * 0.85, m}}, c);
        } else if (!DrawSymbol(r, icon, 0.0, 0.0, w, h, c)) {
            return job.Fail("unknown icon " + icon);
        }
    }
    return true;
}
