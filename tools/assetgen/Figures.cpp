// The hall's character pictures (a head, or the whole figure) and the wait
// box's background. A figure is drawn in its own units (135 x 270, the
// full-figure picture) and mapped onto the picture: whole for the figure,
// zoomed on the head and shoulders for the square heads.
#include <algorithm>
#include <cmath>

#include "tools/assetgen/Painters.h"

namespace {

// The four choices that tell one figure from another. hairStyle is a plain string compared in both
// HairBack and HairFront, so a new style has to be added to HairFront at least, or the figure is
// refused.
struct Look {
    Rgb clothes;
    Rgb hair;
    Rgb skin;
    std::string hairStyle;
};

// Figure units to picture pixels.
struct Map {
    // One scale serves both axes, so circles stay circles. ox and oy are the picture pixel of unit
    // (0, 0) and may lie outside the picture, as they do in the head view.
    double s, ox, oy;
    double X(double x) const { return ox + x * s; }
    double Y(double y) const { return oy + y * s; }
    // Lengths and radii are only scaled; adding the offset here would make sizes depend on where
    // the figure stands.
    double L(double v) const { return v * s; }
};

// The paint is handed on unmapped, so a gradient must already have its ends in picture pixels, as
// DrawFigure gives them through m.Y.
void Ellipse(CRaster& r, const Map& m, double cx, double cy, double rx, double ry, const Paint& p) {
    r.FillEllipse(m.X(cx), m.Y(cy), m.L(rx), m.L(ry), p);
}

// The points are taken by value and mapped in place, which leaves the caller's list in figure
// units.
void Polygon(CRaster& r, const Map& m, std::vector<PointF> pts, Rgb c) {
    for (PointF& p : pts) p = {m.X(p.x), m.Y(p.y)};
    r.FillPolygon(pts, c);
}

void Round(CRaster& r, const Map& m, double x0, double y0, double x1, double y1, double rad, const Paint& p) {
    r.FillRoundRect(m.X(x0), m.Y(y0), m.X(x1), m.Y(y1), m.L(rad), p);
}

// Hair behind the head (long styles), drawn before the face.
void HairBack(CRaster& r, const Map& m, const Look& k) {
    // Runs after the body is drawn, so long hair, which reaches down to 112, falls over the
    // shoulders starting at 96. Other styles draw nothing here, and an unknown one passes
    // unnoticed until HairFront.
    if (k.hairStyle == "long")
        Round(r, m, 36, 30, 99, 112, 18, Paint::Solid(k.hair));
    else if (k.hairStyle == "bob")
        Round(r, m, 37, 28, 98, 86, 16, Paint::Solid(k.hair));
    else if (k.hairStyle == "ponytail")
        Ellipse(r, m, 100, 50, 10, 24, Paint::Solid(Darker(k.hair, 0.1)));
}

// Hair over the top of the head.
bool HairFront(CRaster& r, const Map& m, const Look& k) {
    const Rgb h = k.hair;
    // These four share one fringe and differ only in what HairBack put behind it; "short" has
    // nothing there.
    if (k.hairStyle == "short" || k.hairStyle == "long" || k.hairStyle == "bob" ||
        k.hairStyle == "ponytail") {
        Polygon(r, m,
                {{39, 50},
                 {41, 32},
                 {52, 22},
                 {68, 19},
                 {84, 22},
                 {95, 32},
                 {96, 50},
                 {86, 38},
                 {66, 34},
                 {48, 40}},
                h);
    } else if (k.hairStyle == "spiky") {
        Polygon(r, m,
                {{40, 48},
                 {36, 30},
                 {46, 32},
                 {44, 16},
                 {56, 26},
                 {62, 10},
                 {70, 25},
                 {82, 12},
                 {84, 28},
                 {97, 20},
                 {93, 36},
                 {98, 48},
                 {84, 38},
                 {52, 38}},
                h);
    } else if (k.hairStyle == "bun") {
        Ellipse(r, m, 67.5, 16, 13, 11, Paint::Solid(h));
        Polygon(r, m, {{40, 48}, {42, 30}, {56, 22}, {79, 22}, {93, 30}, {95, 48}, {82, 36}, {53, 36}}, h);
    } else if (k.hairStyle == "cap") {
        Polygon(r, m, {{40, 44}, {42, 28}, {55, 18}, {80, 18}, {93, 28}, {95, 44}}, h);
        Round(r, m, 34, 40, 106, 47, 3, Paint::Solid(Darker(h, 0.25)));  // the peak
    } else {
        // The only place where an unknown style is detected.
        return false;
    }
    return true;
}

// Later shapes cover earlier ones, so the order of the calls is the depth order. On an unknown
// hair style it returns false with everything up to the head already painted.
bool DrawFigure(CRaster& r, const Map& m, const Look& k) {
    const Rgb trousers = Darker(k.clothes, 0.45);
    // Legs and shoes.
    Round(r, m, 44, 176, 66, 256, 8, Paint::Solid(trousers));
    Round(r, m, 69, 176, 91, 256, 8, Paint::Solid(trousers));
    Ellipse(r, m, 53, 259, 15, 7, Paint::Solid(0x2a2420));
    Ellipse(r, m, 82, 259, 15, 7, Paint::Solid(0x2a2420));
    // Arms behind the body, hands at their ends.
    Round(r, m, 22, 102, 42, 178, 10, Paint::Solid(Darker(k.clothes, 0.12)));
    Round(r, m, 93, 102, 113, 178, 10, Paint::Solid(Darker(k.clothes, 0.12)));
    // The hand spans 173 to 191 and so overlaps the sleeve, which ends at 178, leaving no gap.
    Ellipse(r, m, 32, 182, 9, 9, Paint::Solid(k.skin));
    Ellipse(r, m, 103, 182, 9, 9, Paint::Solid(k.skin));
    // Body with a collar and a belt.
    Round(r, m, 36, 96, 99, 186, 16,
          Paint::Vertical(Lighter(k.clothes, 0.15), Darker(k.clothes, 0.15), m.Y(96), m.Y(186)));
    Polygon(r, m, {{55, 96}, {67.5, 114}, {80, 96}}, k.skin);
    Round(r, m, 37, 168, 98, 175, 2, Paint::Solid(Darker(k.clothes, 0.35)));
    // Neck, hair behind, head, ears, hair in front.
    Round(r, m, 59, 78, 76, 100, 5, Paint::Solid(Darker(k.skin, 0.08)));
    HairBack(r, m, k);
    Ellipse(r, m, 40, 58, 5, 7, Paint::Solid(Darker(k.skin, 0.05)));
    Ellipse(r, m, 95, 58, 5, 7, Paint::Solid(Darker(k.skin, 0.05)));
    // The gradient runs over exactly the height of the head: 55 - 31 = 24 to 55 + 31 = 86.
    Ellipse(r, m, 67.5, 55, 27, 31, Paint::Vertical(Lighter(k.skin, 0.08), k.skin, m.Y(24), m.Y(86)));
    if (!HairFront(r, m, k)) return false;
    // Face.
    Ellipse(r, m, 57, 58, 3.2, 4, Paint::Solid(0x201818));
    Ellipse(r, m, 78, 58, 3.2, 4, Paint::Solid(0x201818));
    // The line width never drops below one pixel, so the mouth survives in small pictures: at a
    // scale of 0.4 it would be 0.88 and becomes 1.
    r.Arc(m.X(67.5), m.Y(66), m.L(9), 200.0, 340.0, std::max(1.0, m.L(2.2)), 0x8a3a30);
    Ellipse(r, m, 52, 68, 4, 2.5, Paint::Solid(MixRgb(k.skin, 0xff8080, 0.35)));
    Ellipse(r, m, 83, 68, 4, 2.5, Paint::Solid(MixRgb(k.skin, 0xff8080, 0.35)));
    return true;
}

}  // namespace

bool PaintFigure(const PaintRequest& job) {
    const Look k{job.Color("color", 0x808890), job.Color("color2", 0x3a2a20), job.Color("ink", 0xf0c8a0),
                 job.Opt("style").empty() ? std::string("short") : job.Opt("style")};
    const std::string view = job.Opt("view").empty() ? "figure" : job.Opt("view");
    const double w = job.W(), h = job.H();
    Map m{};
    if (view == "figure") {
        // The smaller scale lets the whole figure fit, and the spare room is split evenly. A 200 x
        // 270 picture gives scale 1, ox 32.5 and oy 0.
        m.s = std::min(w / 135.0, h / 270.0);
        m.ox = (w - 135.0 * m.s) / 2.0;
        m.oy = (h - 270.0 * m.s) / 2.0;
    } else if (view == "head") {
        // The head and shoulders: 70 units across the picture.
        m.s = w / 70.0;
        // Puts the head's centre (67.5, 55) at half the width and 56% of the height. A picture 70
        // wide gets ox -32.5, so it shows units 32.5 to 102.5 across.
        m.ox = w / 2.0 - 67.5 * m.s;
        m.oy = h * 0.56 - 55.0 * m.s;
    } else {
        return job.Fail("unknown view " + view);
    }
    if (!DrawFigure(job.pic.frames[0], m, k)) return job.Fail("unknown hair style " + k.hairStyle);
    return true;
}

bool PaintBitmap(const PaintRequest& job) {
    const std::string& style = job.Opt("style");
    CRaster& r = job.pic.frames[0];
    const double w = job.W(), h = job.H();
    // There is no default style here: a job that names none is refused too.
    if (style != "waitbox") return job.Fail("unknown style " + style);
    // Opaque: the wait box stretches it over its whole client area.
    const Rgb c = job.Color("color", 0xeef6e8), edge = job.Color("color2", 0x2e7d14);
    r.FillRect(0.0, 0.0, w, h, Paint::Vertical(Lighter(c, 0.3), Darker(c, 0.06), 0.0, h));
    for (int i = 0; i < 6; ++i) {
        // The centres run from 0.55 to 0.95 of the width, keeping the discs to the right. Both
        // radii come from the height, so they stay round whatever the picture's proportions.
        const double x = w * (0.55 + 0.08 * i);
        r.FillEllipse(x, h * 0.2, h * 0.5, h * 0.5, Paint::Solid(Lighter(c, 0.5)), 0.18);
    }
    r.FillRect(0.0, 0.0, w, 3.0, Paint::Solid(edge));
    // The half-pixel inset centres the one-pixel line on the outermost pixels. It comes after the
    // strip, so the outline stays visible along the top as well.
    r.StrokeRoundRect(0.5, 0.5, w - 0.5, h - 0.5, 0.0, 1.0, Darker(edge, 0.2));
    return true;
}
