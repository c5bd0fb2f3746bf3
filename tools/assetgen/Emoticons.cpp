// Emoticons: a round face built from parts chosen on the data line (colour,
// eyes, mouth and one sign), or, for a line without eyes, the sign alone as
// an object filling the picture. Animated ones move a little each frame: the
// face bobs, plain eyes blink on the last frame and the sign has its motion.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "tools/assetgen/Painters.h"

namespace {

constexpr Rgb kInk = 0x3a2410;
constexpr Rgb kFaceWhite = 0xffffff;
constexpr Rgb kFaceRed = 0xe02828;
constexpr Rgb kPink = 0xff7aa8;
constexpr Rgb kBlue = 0x3a9aff;
constexpr Rgb kFaceGold = 0xf5c020;
constexpr Rgb kFaceBrown = 0x8a5020;
constexpr Rgb kSkin = 0xffd040;

// Drawing in unit coordinates of the picture's square.
struct Ctx {
    // PaintEmoticon fills these fields by position, in this order. Several neighbours are doubles,
    // so swapping two of them still compiles and moves the picture; change both places together.
    CRaster& r;
    CTextPen& pen;
    double s;   // side of the square
    double ox;  // its top-left
    double oy;
    double ph;  // animation phase 0..1 (0 for a still picture)
    int frame;
    Rgb face;  // face colour

    double X(double f) const { return ox + f * s; }
    double Y(double f) const { return oy + f * s; }
    // Line widths never drop below one pixel, or thin strokes would fade out in small pictures:
    // 0.015 on a 24 pixel square is 0.36 and becomes 1.
    double L(double f) const { return std::max(1.0, f * s); }
    // Both radii scale by s, the side of the square, so a disc stays round in a picture that is
    // wider than high. Radii have no one-pixel floor as line widths do.
    void Disc(double fx, double fy, double fr, Rgb c, double op = 1.0) const {
        r.FillEllipse(X(fx), Y(fy), fr * s, fr * s, Paint::Solid(c), op);
    }
    void Oval(double fx, double fy, double frx, double fry, Rgb c, double op = 1.0) const {
        r.FillEllipse(X(fx), Y(fy), frx * s, fry * s, Paint::Solid(c), op);
    }
    void Seg(double x0, double y0, double x1, double y1, double w, Rgb c, double op = 1.0) const {
        r.Line(X(x0), Y(y0), X(x1), Y(y1), L(w), c, op);
    }
    // Angles are degrees with 0 at the right and 90 at the top, so 200 to 340 is the lower part of
    // a circle (a smile) and 20 to 160 the upper part (an arch). The parts that use cos and sin
    // directly work with y growing downwards instead.
    void ArcU(double fx, double fy, double fr, double a0, double a1, double w, Rgb c) const {
        r.Arc(X(fx), Y(fy), fr * s, a0, a1, L(w), c);
    }
    // The points are taken by value because they are turned into pixels in place; the caller's
    // list keeps its unit coordinates.
    void Poly(std::vector<PointF> pts, Rgb c, double op = 1.0) const {
        for (PointF& p : pts) p = {X(p.x), Y(p.y)};
        r.FillPolygon(pts, c, op);
    }
    void Box(double x0, double y0, double x1, double y1, double rad, Rgb c, double op = 1.0) const {
        r.FillRoundRect(X(x0), Y(y0), X(x1), Y(y1), rad * s, Paint::Solid(c), op);
    }
    void Frame(double x0, double y0, double x1, double y1, double rad, double w, Rgb c) const {
        r.StrokeRoundRect(X(x0), Y(y0), X(x1), Y(y1), rad * s, L(w), c);
    }
    // The height is cut to whole pixels and held at 6 or more, so 0.12 on a 24 pixel square (2.88)
    // is drawn at 6. In small pictures text therefore takes more room than its unit height says.
    void Text(const std::string& t, double fx, double fy, double fh, Rgb c, Rgb outline) const {
        DrawCaption(r, pen, t, X(fx), Y(fy), std::max(6, static_cast<int>(fh * s)), 700, c, outline, 1);
    }
    // Two discs make the lobes and a triangle the point. The shape reaches 1.05 fr to each side,
    // 0.75 fr up and 1.05 fr down, so it hangs a little below the given centre.
    void Heart(double fx, double fy, double fr, Rgb c) const {
        Disc(fx - fr * 0.5, fy - fr * 0.2, fr * 0.55, c);
        Disc(fx + fr * 0.5, fy - fr * 0.2, fr * 0.55, c);
        Poly({{fx - fr * 1.02, fy - fr * 0.05}, {fx + fr * 1.02, fy - fr * 0.05}, {fx, fy + fr * 1.05}}, c);
    }
    void Star(double fx, double fy, double fr, Rgb c) const {
        std::vector<PointF> pts;
        for (int k = 0; k < 10; ++k) {
            // Ten corners 36 degrees apart, outer and inner in turn. Starting at -90 degrees puts
            // the first, outer one at the top, as y grows downwards.
            const double a = -kPi / 2.0 + k * kPi / 5.0;
            const double rr = k % 2 ? fr * 0.45 : fr;
            pts.push_back({fx + std::cos(a) * rr, fy + std::sin(a) * rr});
        }
        Poly(pts, c);
    }
    // The centre given is that of the round end; the tip stands 1.9 fr above it. A drop of 0.05 at
    // y 0.28 thus spans 0.185 to 0.33.
    void Drop(double fx, double fy, double fr, Rgb c) const {
        Poly({{fx, fy - fr * 1.9}, {fx + fr * 0.9, fy - fr * 0.2}, {fx - fr * 0.9, fy - fr * 0.2}}, c);
        Disc(fx, fy, fr, c);
    }
    // A fist-like disc with three finger lines at -0.5, 0 and 0.5 fr. The strokes keep a width of
    // 0.02 whatever fr is, so a much smaller hand would be mostly outline.
    void Hand(double fx, double fy, double fr) const {
        Disc(fx, fy, fr, kSkin);
        r.StrokeEllipse(X(fx), Y(fy), fr * s, fr * s, L(0.02), Darker(kSkin, 0.5));
        for (int k = 0; k < 3; ++k)
            Seg(fx - fr * 0.5 + k * fr * 0.5, fy - fr * 0.9, fx - fr * 0.5 + k * fr * 0.5, fy - fr * 0.2,
                0.02, Darker(kSkin, 0.5));
    }
};

// Face centre and radius in unit coordinates.
constexpr double kFx = 0.5, kFy = 0.53, kFr = 0.42;

using PartFn = std::function<void(const Ctx&)>;

// The names accepted for eyes=, each with its drawing. PaintEmoticon both checks and calls through
// this table, so a new entry is all a new name needs. It is built on the first call and shared
// afterwards; the entries keep no state and take what varies from the Ctx.
const std::map<std::string, PartFn>& Eyes() {
    static const std::map<std::string, PartFn> kEyes = {
        {"dot",
         [](const Ctx& c) {
             // Tied to the frame index, not the phase: a picture of one or two frames has no frame
             // 2 and never blinks, and one of three blinks on its last.
             if (c.frame == 2) {  // the blink
                 c.Seg(0.29, 0.44, 0.41, 0.44, 0.04, kInk);
                 c.Seg(0.59, 0.44, 0.71, 0.44, 0.04, kInk);
                 return;
             }
             c.Oval(0.35, 0.43, 0.05, 0.07, kInk);
             c.Oval(0.65, 0.43, 0.05, 0.07, kInk);
             c.Disc(0.365, 0.41, 0.017, kFaceWhite);
             c.Disc(0.665, 0.41, 0.017, kFaceWhite);
         }},
        {"happy",
         [](const Ctx& c) {
             // The upper part of the circle gives an arched, laughing eye; the closed eye below
             // uses the lower part, with its centre raised from 0.46 to 0.40 to keep it at eye
             // height.
             c.ArcU(0.35, 0.46, 0.07, 20.0, 160.0, 0.045, kInk);
             c.ArcU(0.65, 0.46, 0.07, 20.0, 160.0, 0.045, kInk);
         }},
        {"closed",
         [](const Ctx& c) {
             c.ArcU(0.35, 0.40, 0.07, 200.0, 340.0, 0.045, kInk);
             c.ArcU(0.65, 0.40, 0.07, 200.0, 340.0, 0.045, kInk);
         }},
        {"wink",
         [](const Ctx& c) {
             c.Oval(0.35, 0.43, 0.05, 0.07, kInk);
             c.ArcU(0.65, 0.46, 0.07, 20.0, 160.0, 0.045, kInk);
         }},
        {"big",
         [](const Ctx& c) {
             c.Oval(0.35, 0.42, 0.1, 0.12, kFaceWhite);
             c.Oval(0.65, 0.42, 0.1, 0.12, kFaceWhite);
             // The pupils sit 0.01 towards the nose and 0.02 low in the white. The wide eyes share
             // the same whites and differ by small, centred pupils.
             c.Disc(0.36, 0.44, 0.055, kInk);
             c.Disc(0.64, 0.44, 0.055, kInk);
         }},
        {"wide",
         [](const Ctx& c) {
             c.Oval(0.35, 0.42, 0.1, 0.12, kFaceWhite);
             c.Oval(0.65, 0.42, 0.1, 0.12, kFaceWhite);
             c.Disc(0.35, 0.42, 0.025, kInk);
             c.Disc(0.65, 0.42, 0.025, kInk);
         }},
        {"cross",
         [](const Ctx& c) {
             for (double x : {0.35, 0.65}) {
                 c.Seg(x - 0.06, 0.37, x + 0.06, 0.49, 0.04, kInk);
                 c.Seg(x + 0.06, 0.37, x - 0.06, 0.49, 0.04, kInk);
             }
         }},
        {"heart",
         [](const Ctx& c) {
             // One full sine per loop, so the last frame leads back to the first: four frames give
             // 1, 1.15, 1 and 0.85. With two frames the phases are 0 and 0.5, where the sine is 0,
             // and nothing moves; the same holds for the other pulses built on sin(ph * 2 pi)
             // alone.
             const double p = 1.0 + 0.15 * std::sin(c.ph * 2.0 * kPi);
             c.Heart(0.34, 0.43, 0.08 * p, kFaceRed);
             c.Heart(0.66, 0.43, 0.08 * p, kFaceRed);
         }},
        {"money",
         [](const Ctx& c) {
             c.Disc(0.34, 0.43, 0.09, kFaceGold);
             c.Disc(0.66, 0.43, 0.09, kFaceGold);
             // The outline has the coin's own colour, so it disappears into the disc behind it.
             c.Text("$", 0.34, 0.43, 0.16, 0x7a4a00, kFaceGold);
             c.Text("$", 0.66, 0.43, 0.16, 0x7a4a00, kFaceGold);
         }},
        {"angry",
         [](const Ctx& c) {
             c.Oval(0.36, 0.46, 0.045, 0.055, kInk);
             c.Oval(0.64, 0.46, 0.045, 0.055, kInk);
             // The brows fall towards the nose, from 0.32 at the outer end to 0.39 at the inner
             // one; the sad eyes turn this round and rise from 0.36 to 0.31.
             c.Seg(0.24, 0.32, 0.43, 0.39, 0.05, kInk);
             c.Seg(0.76, 0.32, 0.57, 0.39, 0.05, kInk);
         }},
        {"sad",
         [](const Ctx& c) {
             c.Oval(0.36, 0.45, 0.045, 0.055, kInk);
             c.Oval(0.64, 0.45, 0.045, 0.055, kInk);
             c.Seg(0.26, 0.36, 0.43, 0.31, 0.04, kInk);
             c.Seg(0.74, 0.36, 0.57, 0.31, 0.04, kInk);
         }},
        {"roll",
         [](const Ctx& c) {
             c.Oval(0.35, 0.43, 0.1, 0.1, kFaceWhite);
             c.Oval(0.65, 0.43, 0.1, 0.1, kFaceWhite);
             // Looking up comes from the pupils alone, moved 0.07 above the centre of the whites.
             c.Disc(0.35, 0.36, 0.04, kInk);
             c.Disc(0.65, 0.36, 0.04, kInk);
         }},
        {"dizzy",
         [](const Ctx& c) {
             for (double x : {0.35, 0.65}) {
                 // Two open rings, of 270 and 240 degrees, so that their gaps make the turning
                 // visible. They turn once per loop: three frames show them at 0, 120 and 240
                 // degrees.
                 c.ArcU(x, 0.43, 0.08, c.ph * 360.0, c.ph * 360.0 + 270.0, 0.03, kInk);
                 c.ArcU(x, 0.43, 0.04, c.ph * 360.0 + 90.0, c.ph * 360.0 + 330.0, 0.03, kInk);
             }
         }},
        {"glasses",
         [](const Ctx& c) {
             c.Box(0.2, 0.36, 0.46, 0.5, 0.05, 0x101010);
             c.Box(0.54, 0.36, 0.8, 0.5, 0.05, 0x101010);
             // The bridge runs 0.02 into each lens so that no gap shows between them; the grey
             // glints come last, to lie on top of the lenses.
             c.Seg(0.44, 0.4, 0.56, 0.4, 0.03, 0x101010);
             c.Seg(0.25, 0.39, 0.32, 0.39, 0.02, 0x808080);
             c.Seg(0.59, 0.39, 0.66, 0.39, 0.02, 0x808080);
         }},
        {"side",
         [](const Ctx& c) {
             c.Oval(0.35, 0.43, 0.09, 0.07, kFaceWhite);
             c.Oval(0.65, 0.43, 0.09, 0.07, kFaceWhite);
             // Both pupils move 0.06 the same way, to the right of the picture, which makes the
             // glance.
             c.Disc(0.41, 0.43, 0.04, kInk);
             c.Disc(0.71, 0.43, 0.04, kInk);
         }},
        {"stars",
         [](const Ctx& c) {
             const double p = 1.0 + 0.12 * std::sin(c.ph * 2.0 * kPi);
             c.Star(0.35, 0.43, 0.1 * p, 0xffe040);
             c.Star(0.65, 0.43, 0.1 * p, 0xffe040);
             // A second star of half the size, pulsing by the same factor, gives the first one an
             // orange heart; it must be drawn after it.
             c.Star(0.35, 0.43, 0.05 * p, 0xff9020);
             c.Star(0.65, 0.43, 0.05 * p, 0xff9020);
         }},
        {"tearful",
         [](const Ctx& c) {
             c.Oval(0.35, 0.43, 0.08, 0.09, kInk);
             c.Oval(0.65, 0.43, 0.08, 0.09, kInk);
             c.Disc(0.37, 0.4, 0.03, kFaceWhite);
             c.Disc(0.67, 0.4, 0.03, kFaceWhite);
             c.Disc(0.33, 0.46, 0.015, kFaceWhite);
             c.Disc(0.63, 0.46, 0.015, kFaceWhite);
             // The blue pool is partly transparent, so the dark lower edge of the eye still shows
             // through the tears.
             c.Oval(0.35, 0.51, 0.06, 0.02, kBlue, 0.8);
             c.Oval(0.65, 0.51, 0.06, 0.02, kBlue, 0.8);
         }},
        {"sleepy",
         [](const Ctx& c) {
             for (double x : {0.35, 0.65}) {
                 c.Oval(x, 0.45, 0.07, 0.04, kInk);
                 // The lid takes the face's colour, darkened, so it fits whatever color= the line
                 // gives. It covers the eye from about 0.41 to 0.45 and leaves the lower half
                 // open, so it has to follow the oval.
                 c.Seg(x - 0.09, 0.43, x + 0.09, 0.43, 0.04, Darker(c.face, 0.35));
             }
         }},
    };
    return kEyes;
}

// The names accepted for mouth=, used like the eyes. A mouth is drawn after the eyes and before
// the sign, so a sign can lie over it.
const std::map<std::string, PartFn>& Mouths() {
    static const std::map<std::string, PartFn> kMouths = {
        {"smile", [](const Ctx& c) { c.ArcU(0.5, 0.56, 0.17, 200.0, 340.0, 0.045, kInk); }},
        {"grin",
         [](const Ctx& c) {
             // The polygon gives the straight upper edge and the oval rounds the bottom; teeth and
             // tongue follow because they lie inside the dark opening.
             c.Poly({{0.27, 0.6}, {0.73, 0.6}, {0.62, 0.76}, {0.38, 0.76}}, 0x5a1010);
             c.Oval(0.5, 0.66, 0.2, 0.1, 0x5a1010);
             c.Box(0.3, 0.6, 0.7, 0.65, 0.01, kFaceWhite);
             c.Oval(0.5, 0.72, 0.08, 0.03, 0xff7070);
         }},
        {"open", [](const Ctx& c) { c.Oval(0.5, 0.69, 0.08, 0.09, 0x5a1010); }},
        {"tiny", [](const Ctx& c) { c.Oval(0.5, 0.7, 0.035, 0.035, 0x5a1010); }},
        {"frown", [](const Ctx& c) { c.ArcU(0.5, 0.8, 0.15, 30.0, 150.0, 0.045, kInk); }},
        {"flat", [](const Ctx& c) { c.Seg(0.38, 0.7, 0.62, 0.7, 0.045, kInk); }},
        {"wavy",
         [](const Ctx& c) {
             // Four strokes that alternate between rising and falling. Each starts where the one
             // before it ended (0.42 at 0.68, then 0.50 at 0.72), so they read as one zigzag from
             // 0.34 to 0.66.
             for (int k = 0; k < 4; ++k)
                 c.Seg(0.34 + k * 0.08, k % 2 ? 0.68 : 0.72, 0.42 + k * 0.08, k % 2 ? 0.72 : 0.68, 0.035,
                       kInk);
         }},
        {"tongue",
         [](const Ctx& c) {
             // The smile's own arc, with the tongue drawn over its lower right part.
             c.ArcU(0.5, 0.56, 0.17, 200.0, 340.0, 0.045, kInk);
             c.Oval(0.56, 0.76, 0.06, 0.07, kPink);
             c.Seg(0.56, 0.73, 0.56, 0.79, 0.015, Darker(kPink, 0.3));
         }},
        {"kiss",
         [](const Ctx& c) {
             // Two right-hand half circles of radius 0.04, centred 0.08 apart, so they meet at y
             // 0.70 and form a 3.
             c.ArcU(0.5, 0.66, 0.04, -90.0, 90.0, 0.035, kInk);
             c.ArcU(0.5, 0.74, 0.04, -90.0, 90.0, 0.035, kInk);
         }},
        {"shout",
         [](const Ctx& c) {
             c.Oval(0.5, 0.7, 0.15, 0.12, 0x5a1010);
             c.Oval(0.5, 0.76, 0.08, 0.04, 0xff7070);
             c.Box(0.38, 0.59, 0.62, 0.62, 0.01, kFaceWhite);
         }},
        {"laugh",
         [](const Ctx& c) {
             c.Poly({{0.28, 0.6}, {0.72, 0.6}, {0.64, 0.74}, {0.5, 0.8}, {0.36, 0.74}}, 0x5a1010);
             c.Oval(0.5, 0.74, 0.09, 0.04, 0xff7070);
         }},
        {"zip",
         [](const Ctx& c) {
             c.Seg(0.34, 0.7, 0.66, 0.7, 0.04, kInk);
             // Five stitches across the line, from 0.37 to 0.63, kept inside its ends at 0.34 and
             // 0.66.
             for (int k = 0; k < 5; ++k) c.Seg(0.37 + k * 0.065, 0.66, 0.37 + k * 0.065, 0.74, 0.02, kInk);
         }},
        {"smirk", [](const Ctx& c) { c.ArcU(0.58, 0.6, 0.14, 210.0, 320.0, 0.045, kInk); }},
        {"teeth",
         [](const Ctx& c) {
             c.Box(0.32, 0.62, 0.68, 0.76, 0.03, kFaceWhite);
             c.Frame(0.32, 0.62, 0.68, 0.76, 0.03, 0.025, kInk);
             c.Seg(0.32, 0.69, 0.68, 0.69, 0.015, kInk);
             // Three uprights at 0.41, 0.50 and 0.59 split the box, 0.36 wide, into four teeth of
             // 0.09.
             for (int k = 1; k < 4; ++k) c.Seg(0.32 + k * 0.09, 0.62, 0.32 + k * 0.09, 0.76, 0.015, kInk);
         }},
        {"drool",
         [](const Ctx& c) {
             c.Oval(0.5, 0.68, 0.09, 0.07, 0x5a1010);
             // The phase moves the drop evenly downwards and it jumps back when the loop restarts.
             // The phase stays below 1, so with four frames it travels 0.0225 of the 0.03.
             c.Drop(0.59, 0.8 + 0.03 * c.ph, 0.03, kBlue);
         }},
        {"vomit",
         [](const Ctx& c) {
             c.Oval(0.5, 0.69, 0.1, 0.08, 0x5a1010);
             // Widens downwards and ends at 0.95, the lower edge of the face (0.53 + 0.42).
             c.Poly({{0.42, 0.7}, {0.58, 0.7}, {0.66, 0.95}, {0.34, 0.95}}, 0x8ac040);
         }},
        {"box", [](const Ctx& c) { c.Box(0.4, 0.63, 0.6, 0.77, 0.01, 0x5a1010); }},
        {"hand",
         [](const Ctx& c) {
             c.ArcU(0.5, 0.56, 0.17, 200.0, 340.0, 0.045, kInk);
             c.Hand(0.4, 0.76, 0.1);
         }},
    };
    return kMouths;
}

// Signs: an extra mark on the face, or, with no eyes, the whole object.
const std::map<std::string, PartFn>& Signs() {
    // The names accepted for sign=. A sign comes last, over eyes and mouth, or alone on an empty
    // picture, and gets the same coordinates in both cases. Motions that add a multiple of ph
    // drift one way and jump back at the loop's end; those on a sine swing and close smoothly.
    static const std::map<std::string, PartFn> kSigns = {
        {"sweat", [](const Ctx& c) { c.Drop(0.8, 0.28 + 0.06 * c.ph, 0.05, kBlue); }},
        {"tears",
         [](const Ctx& c) {
             for (double x : {0.31, 0.69}) {
                 // The streak is fixed and only the drop slides. With four frames the drop's tip
                 // goes from about 0.71 to 0.77, above the streak's end at 0.78, so the two stay
                 // joined.
                 c.Seg(x, 0.5, x, 0.78, 0.06, kBlue, 0.85);
                 c.Drop(x, 0.8 + 0.08 * c.ph, 0.045, kBlue);
             }
         }},
        {"blood",
         [](const Ctx& c) {
             // The upper ends stay put and the lower ends move, so the streaks grow longer with
             // the phase; the left one is always 0.04 longer in height.
             c.Seg(0.46, 0.56, 0.44, 0.66 + 0.08 * c.ph, 0.035, kFaceRed);
             c.Seg(0.54, 0.56, 0.56, 0.62 + 0.08 * c.ph, 0.035, kFaceRed);
         }},
        {"brick",
         [](const Ctx& c) {
             // Every part is placed from y, so the brick falls as one piece: four frames put its
             // top at 0.06, 0.09, 0.12 and 0.15.
             const double y = 0.06 + 0.12 * c.ph;
             c.Box(0.62, y, 0.96, y + 0.16, 0.01, 0xb24a2a);
             c.Seg(0.62, y + 0.08, 0.96, y + 0.08, 0.015, 0x6a2a10);
             c.Seg(0.79, y, 0.79, y + 0.08, 0.015, 0x6a2a10);
         }},
        {"money",
         [](const Ctx& c) {
             // Stacked from the bottom up, so each coin covers part of the one below. The darker
             // oval, 0.02 lower, is what shows as the coin's edge.
             for (int k = 0; k < 3; ++k) {
                 c.Oval(0.82, 0.86 - k * 0.07, 0.12, 0.04, Darker(kFaceGold, 0.2));
                 c.Oval(0.82, 0.84 - k * 0.07, 0.12, 0.04, kFaceGold);
             }
         }},
        {"coinfly",
         [](const Ctx& c) {
             const double y = 0.22 - 0.08 * c.ph;
             // Wings first, so that the coin hides their inner ends.
             c.Oval(0.73, y, 0.07, 0.04, 0xffffff);
             c.Oval(0.91, y, 0.07, 0.04, 0xffffff);
             c.Disc(0.82, y + 0.02, 0.07, kFaceGold);
         }},
        {"bomb",
         [](const Ctx& c) {
             c.Disc(0.44, 0.6, 0.32, 0x202428);
             c.Disc(0.34, 0.5, 0.08, 0x606870);
             c.Box(0.56, 0.2, 0.72, 0.32, 0.02, 0x505860);
             // The fuse bends from the neck of the bomb up to the spark: its ends lie near (0.68,
             // 0.30) and (0.78, 0.18), next to the star's centre at (0.80, 0.16).
             c.ArcU(0.8, 0.3, 0.12, 100.0, 180.0, 0.03, 0x8a6a40);
             c.Star(0.8, 0.16, 0.07 + 0.03 * std::sin(c.ph * 2.0 * kPi), 0xffa020);
         }},
        {"sun",
         [](const Ctx& c) {
             for (int k = 0; k < 12; ++k) {
                 // Twelve rays stand 30 degrees apart, and a whole loop turns them by just 30.
                 // Each ray then takes its neighbour's place, so the loop has no visible jump;
                 // another number of rays needs the same angle in both terms.
                 const double a = k * kPi / 6.0 + c.ph * kPi / 6.0;
                 c.Seg(0.5 + std::cos(a) * 0.3, 0.5 + std::sin(a) * 0.3, 0.5 + std::cos(a) * 0.45,
                       0.5 + std::sin(a) * 0.45, 0.05, 0xffa000);
             }
             c.Disc(0.5, 0.5, 0.26, 0xffd020);
             c.Disc(0.42, 0.45, 0.03, kInk);
             c.Disc(0.58, 0.45, 0.03, kInk);
             c.ArcU(0.5, 0.5, 0.12, 210.0, 330.0, 0.03, kInk);
         }},
        {"moon",
         [](const Ctx& c) {
             c.Disc(0.48, 0.5, 0.38, 0xffe070);
             // Cutting a second circle out of the disc leaves the crescent. The cut removes
             // whatever is already in the picture there, a face included, so the star, which can
             // reach into that circle, is drawn after it.
             c.r.EraseEllipse(c.X(0.66), c.Y(0.4), 0.32 * c.s, 0.32 * c.s);
             // Twinkles between 0.2 and 1 times 0.06. The added 1.0 shifts the sine, so unlike the
             // plain pulses this one also changes in a picture of two frames.
             c.Star(0.8, 0.72, 0.06 * (0.6 + 0.4 * std::sin(c.ph * 2.0 * kPi + 1.0)), 0xfff0a0);
         }},
        {"heart",
         [](const Ctx& c) {
             const double p = 1.0 + 0.1 * std::sin(c.ph * 2.0 * kPi);
             c.Heart(0.5, 0.5, 0.36 * p, kFaceRed);
             // The highlight does not follow the pulse; it keeps its place and size while the
             // heart grows and shrinks around it.
             c.Disc(0.36, 0.38, 0.06, 0xffb0b0);
         }},
        {"hearts",
         [](const Ctx& c) {
             // The larger heart rises faster than the smaller one, 0.1 against 0.06 a loop, so the
             // two do not move as one block.
             c.Heart(0.82, 0.3 - 0.1 * c.ph, 0.08, kFaceRed);
             c.Heart(0.9, 0.12 - 0.06 * c.ph, 0.05, kPink);
         }},
        {"brokenheart",
         [](const Ctx& c) {
             // Width added to the crack, growing with the phase. The list goes down the left edge
             // and back up the right, whose points all carry d: at phase 0 the gap is 0.02 at the
             // bottom and 0.06 at the bends.
             const double d = 0.02 + 0.03 * c.ph;
             c.Heart(0.5, 0.5, 0.36, 0xa01818);
             std::vector<PointF> crack = {{0.5, 0.3},       {0.44, 0.45},    {0.54, 0.55},   {0.46, 0.7},
                                          {0.5, 0.88},      {0.5 + d, 0.88}, {0.5 + d, 0.7}, {0.58 + d, 0.55},
                                          {0.48 + d, 0.45}, {0.54 + d, 0.3}};
             // The erasing call goes straight to the raster, so the points need the conversion to
             // pixels that Poly would otherwise do.
             for (PointF& p : crack) p = {c.X(p.x), c.Y(p.y)};
             c.r.ErasePolygon(crack);
         }},
        {"rose",
         [](const Ctx& c) {
             c.Seg(0.5, 0.5, 0.5, 0.95, 0.05, 0x2a8a2a);
             c.Oval(0.62, 0.72, 0.1, 0.05, 0x2a8a2a);
             c.Disc(0.5, 0.36, 0.22, 0xd01030);
             // Two open arcs inside each other suggest folded petals; the inner one runs from 90
             // past 360 to 400 to turn its gap away from the outer one's.
             c.ArcU(0.5, 0.36, 0.13, 0.0, 300.0, 0.03, 0x800818);
             c.ArcU(0.5, 0.36, 0.06, 90.0, 400.0, 0.025, 0x800818);
         }},
        {"wither",
         [](const Ctx& c) {
             // A drooping flower: bent stem, the head hanging, a petal falling.
             c.ArcU(0.22, 0.5, 0.3, -70.0, 60.0, 0.05, 0x6a7a30);
             c.Oval(0.3, 0.62, 0.08, 0.04, 0x6a7a30);
             c.Disc(0.56, 0.32, 0.16, 0x8a4a4a);
             c.Disc(0.56, 0.32, 0.08, 0x6a3030);
             c.Poly({{0.48, 0.44}, {0.66, 0.44}, {0.6, 0.56}}, 0x7a4040);
             // The one moving part: the loose petal sinks towards the one already lying at 0.84.
             c.Oval(0.74, 0.62 + 0.12 * c.ph, 0.05, 0.03, 0x9a5050);
             c.Oval(0.6, 0.84, 0.06, 0.025, 0x8a4a4a);
         }},
        {"gift",
         [](const Ctx& c) {
             c.Box(0.16, 0.4, 0.84, 0.9, 0.03, 0xd83a3a);
             // The lid sticks out 0.04 on both sides and overlaps the box by 0.04. The ribbon
             // follows, as it crosses both.
             c.Box(0.12, 0.3, 0.88, 0.44, 0.03, 0xe85050);
             c.Box(0.45, 0.3, 0.55, 0.9, 0.0, kFaceGold);
             c.Oval(0.4, 0.24, 0.1, 0.06, kFaceGold);
             c.Oval(0.6, 0.24, 0.1, 0.06, kFaceGold);
         }},
        {"phone",
         [](const Ctx& c) {
             c.Box(0.18, 0.5, 0.82, 0.88, 0.08, 0x2a2a30);
             c.Box(0.12, 0.26, 0.88, 0.42, 0.08, 0x3a3a44);
             // k % 3 is the column and k / 3 the row, which gives a 3 by 3 block of keys: k = 5 is
             // the third key of the second row, at (0.64, 0.68).
             for (int k = 0; k < 9; ++k) c.Disc(0.36 + (k % 3) * 0.14, 0.58 + (k / 3) * 0.1, 0.03, 0xd0d0d0);
             // The ring above the handset widens with the phase, from radius 0.2 towards 0.24.
             c.ArcU(0.5, 0.2, 0.2 + 0.04 * c.ph, 30.0, 150.0, 0.025, kFaceRed);
         }},
        {"clock",
         [](const Ctx& c) {
             c.Disc(0.5, 0.5, 0.42, 0x3060c0);
             c.Disc(0.5, 0.5, 0.36, kFaceWhite);
             for (int k = 0; k < 12; ++k) {
                 const double a = k * kPi / 6.0;
                 c.Seg(0.5 + std::cos(a) * 0.3, 0.5 + std::sin(a) * 0.3, 0.5 + std::cos(a) * 0.34,
                       0.5 + std::sin(a) * 0.34, 0.02, kInk);
             }
             // Starts at twelve and, with y growing downwards, turns clockwise once per loop: four
             // frames show 12, 3, 6 and 9 o'clock. The thick dark hand stays still.
             const double a = -kPi / 2.0 + c.ph * 2.0 * kPi;
             c.Seg(0.5, 0.5, 0.5 + std::cos(a) * 0.28, 0.5 + std::sin(a) * 0.28, 0.03, kFaceRed);
             c.Seg(0.5, 0.5, 0.62, 0.42, 0.05, kInk);
         }},
        {"cards",
         [](const Ctx& c) {
             for (int k = 0; k < 2; ++k) {
                 // The first tile stands still and only the second slides down. It starts at x
                 // 0.50, where the first ends at 0.52, so the drawing order lets it cover that
                 // edge.
                 const double x = 0.18 + k * 0.32, y = 0.2 + (k ? 0.06 * c.ph : 0.0);
                 c.Box(x, y, x + 0.34, y + 0.56, 0.04, 0x1d7a3c);
                 // The light face is 0.06 shorter than the green block beneath, which leaves a
                 // green strip at the bottom as the tile's thickness.
                 c.Box(x, y, x + 0.34, y + 0.5, 0.04, 0xfaf5e4);
                 c.Frame(x, y, x + 0.34, y + 0.56, 0.04, 0.02, 0x404030);
             }
             c.Text("中", 0.35, 0.45, 0.24, kFaceRed, 0xfaf5e4);
             // Uses the same 0.06 * ph as its tile, so the sign stays centred on the face; change
             // both together. The outline matches the tile's colour and does not show.
             c.Text("发", 0.67, 0.45 + 0.06 * c.ph, 0.24, 0x138a34, 0xfaf5e4);
         }},
        {"hu",
         [](const Ctx& c) {
             c.Disc(0.5, 0.5, 0.44, 0xd01818);
             c.r.StrokeEllipse(c.X(0.5), c.Y(0.5), 0.4 * c.s, 0.4 * c.s, c.L(0.03), kFaceGold);
             // The pulse changes the text height, which is cut to whole pixels, so in a small
             // picture it steps or may not show at all.
             c.Text("胡", 0.5, 0.5, 0.5 + 0.05 * std::sin(c.ph * 2.0 * kPi), kFaceGold, 0x600000);
         }},
        {"poo",
         [](const Ctx& c) {
             c.Oval(0.5, 0.8, 0.36, 0.12, 0x7a4a20);
             c.Oval(0.5, 0.62, 0.27, 0.11, 0x8a5628);
             c.Oval(0.5, 0.45, 0.18, 0.1, 0x9a6230);
             // Only the tip leans to the right; its base stays on the topmost layer.
             c.Poly({{0.42, 0.4}, {0.58, 0.4}, {0.55 + 0.03 * c.ph, 0.2}}, 0x9a6230);
             c.Disc(0.42, 0.62, 0.035, kFaceWhite);
             c.Disc(0.58, 0.62, 0.035, kFaceWhite);
         }},
        {"hat",
         [](const Ctx& c) {
             c.Box(0.24, 0.04, 0.76, 0.2, 0.04, 0xc01818);
             c.Box(0.14, 0.16, 0.86, 0.24, 0.04, 0xa01010);
             c.Disc(0.5, 0.12, 0.05, kFaceGold);
             c.Oval(0.5, 0.9, 0.14, 0.05, kInk);
         }},
        {"zzz",
         [](const Ctx& c) {
             c.Text("Z", 0.78, 0.26 - 0.06 * c.ph, 0.18, kBlue, kFaceWhite);
             c.Text("z", 0.9, 0.12 - 0.04 * c.ph, 0.12, kBlue, kFaceWhite);
         }},
        {"question", [](const Ctx& c) { c.Text("?", 0.84, 0.2 - 0.03 * c.ph, 0.3, 0x2050d0, kFaceWhite); }},
        {"exclaim", [](const Ctx& c) { c.Text("!", 0.86, 0.2 - 0.03 * c.ph, 0.3, kFaceRed, kFaceWhite); }},
        {"anger",
         [](const Ctx& c) {
             const double p = 1.0 + 0.2 * std::sin(c.ph * 2.0 * kPi);
             for (int k = 0; k < 4; ++k) {
                 // Four small rings on the diagonals (45, 135, 225 and 315 degrees). Distance and
                 // radius share the factor p, so the mark grows and shrinks without changing
                 // shape.
                 const double a = k * kPi / 2.0 + kPi / 4.0;
                 c.ArcU(0.8 + std::cos(a) * 0.06 * p, 0.22 + std::sin(a) * 0.06 * p, 0.045 * p, 0.0, 360.0,
                        0.025, 0xff2020);
             }
         }},
        {"blush",
         [](const Ctx& c) {
             // The animation is in the opacity, from 0.6 towards 0.8, not in the position.
             c.Oval(0.26, 0.58, 0.08, 0.045, 0xff5a7a, 0.6 + 0.2 * c.ph);
             c.Oval(0.74, 0.58, 0.08, 0.045, 0xff5a7a, 0.6 + 0.2 * c.ph);
         }},
        {"clap",
         [](const Ctx& c) {
             // Added on the left and taken off on the right, so the hands close in evenly on the
             // middle, where the stroke marks the clap.
             const double d = 0.04 * c.ph;
             c.Hand(0.2 + d, 0.86, 0.1);
             c.Hand(0.8 - d, 0.86, 0.1);
             c.Seg(0.5, 0.82, 0.5, 0.94, 0.02, 0xffa020);
         }},
        {"thumbup",
         [](const Ctx& c) {
             c.Box(0.7, 0.7, 0.94, 0.94, 0.04, kSkin);
             // The lower end of the thumb reaches into the fist, so raising it by up to 0.03 opens
             // no gap. The fist's outline is drawn afterwards and crosses it.
             c.Box(0.74, 0.52 - 0.03 * c.ph, 0.84, 0.74, 0.04, kSkin);
             c.Frame(0.7, 0.7, 0.94, 0.94, 0.04, 0.015, Darker(kSkin, 0.5));
         }},
        {"thumbdown",
         [](const Ctx& c) {
             c.Box(0.7, 0.62, 0.94, 0.86, 0.04, kSkin);
             c.Box(0.74, 0.84, 0.84, 0.98 + 0.0 * c.ph, 0.04, kSkin);
             c.Frame(0.7, 0.62, 0.94, 0.86, 0.04, 0.015, Darker(kSkin, 0.5));
         }},
        {"handshake",
         [](const Ctx& c) {
             // Two arms from the lower corners, the hands clasped in the middle.
             const double d = 0.02 * std::sin(c.ph * 2.0 * kPi);
             c.Seg(0.04, 0.86, 0.36, 0.58 + d, 0.16, 0x3060c0);
             c.Seg(0.96, 0.86, 0.64, 0.58 + d, 0.16, 0xc03030);
             // The hands come after the sleeves to cover their ends, and every moving point
             // carries d, so arms and hands go up and down together. The two skin tones keep the
             // clasped hands apart.
             c.Oval(0.44, 0.54 + d, 0.16, 0.11, kSkin);
             c.Oval(0.56, 0.5 + d, 0.16, 0.11, 0xf0b060);
             // Ctx has no wrapper for an outlined oval, so centre, radii and width are scaled here
             // by hand; the numbers must match the filled ovals above.
             c.r.StrokeEllipse(c.X(0.44), c.Y(0.54 + d), 0.16 * c.s, 0.11 * c.s, c.L(0.015),
                               Darker(kSkin, 0.5));
             c.r.StrokeEllipse(c.X(0.56), c.Y(0.5 + d), 0.16 * c.s, 0.11 * c.s, c.L(0.015),
                               Darker(kSkin, 0.5));
             for (int k = 0; k < 3; ++k)
                 c.Seg(0.5 + k * 0.06, 0.42 + d, 0.5 + k * 0.06, 0.5 + d, 0.015, Darker(kSkin, 0.5));
         }},
        {"fist",
         [](const Ctx& c) {
             // Fist and outline share y and rise together; the red bar near the top of the face
             // does not move.
             const double y = 0.72 - 0.05 * c.ph;
             c.Box(0.7, y, 0.96, y + 0.2, 0.06, kSkin);
             c.Frame(0.7, y, 0.96, y + 0.2, 0.06, 0.015, Darker(kSkin, 0.5));
             c.Box(0.2, 0.2, 0.8, 0.27, 0.02, kFaceRed);
         }},
        {"ok",
         [](const Ctx& c) {
             c.Disc(0.82, 0.78, 0.1, kSkin);
             // The ring drawn inside the hand stands for thumb and finger; the box beside it is
             // the raised finger, which stretches at its upper end.
             c.r.StrokeEllipse(c.X(0.82), c.Y(0.78), 0.06 * c.s, 0.06 * c.s, c.L(0.03), Darker(kSkin, 0.5));
             c.Box(0.84, 0.52 - 0.02 * c.ph, 0.9, 0.72, 0.03, kSkin);
         }},
        {"no",
         [](const Ctx& c) {
             const double p = 0.02 * c.ph;
             // The upper ends rise and the lower ends sink by the same amount, so the cross stays
             // centred at (0.50, 0.84).
             c.Seg(0.2, 0.72 - p, 0.8, 0.96 + p, 0.1, kSkin);
             c.Seg(0.8, 0.72 - p, 0.2, 0.96 + p, 0.1, kSkin);
         }},
        {"helmet",
         [](const Ctx& c) {
             c.r.FillEllipse(c.X(0.5), c.Y(0.3), 0.44 * c.s, 0.26 * c.s, Paint::Solid(0x4a6a2a));
             c.Box(0.06, 0.3, 0.94, 0.36, 0.02, 0x3a5a1a);
             c.Star(0.5, 0.18, 0.06, 0xe02020);
         }},
        {"ghost",
         [](const Ctx& c) {
             // The name matters outside this table too: PaintEmoticon draws the face itself partly
             // transparent when the sign is ghost, so renaming it here alone would lose that.
             for (int k = 0; k < 3; ++k)
                 c.ArcU(0.2 + k * 0.3, 0.9 - 0.03 * c.ph, 0.08, 180.0, 360.0, 0.03, 0x9ab0ff);
             c.r.StrokeEllipse(c.X(0.5), c.Y(0.08), 0.18 * c.s, 0.05 * c.s, c.L(0.03), 0xffe060);
         }},
        {"confetti",
         [](const Ctx& c) {
             static const Rgb kC[] = {0xff4040, 0x40c0ff, 0xffd020, 0x60d060, 0xff60c0, 0xa060ff};
             for (int k = 0; k < 10; ++k) {
                 // The hash is given the piece's number and not the frame, so a piece keeps its
                 // column and colour and only its height changes from frame to frame.
                 const double x = 0.05 + 0.9 * Hash01(static_cast<uint32_t>(k), 3u);
                 // The remainder by 0.3 keeps the pieces in the upper part of the picture: one
                 // that would reach 0.32 comes in again at 0.02.
                 const double y =
                     std::fmod(0.05 + 0.25 * Hash01(static_cast<uint32_t>(k), 5u) + 0.1 * c.ph, 0.3);
                 c.Box(x, y, x + 0.06, y + 0.035, 0.0, kC[k % 6]);
             }
         }},
        {"balloon",
         [](const Ctx& c) {
             // Both balloons hang on y. Each string starts at its balloon's lower edge, y + 0.13
             // on the right and y + 0.05 + 0.12 on the left, so a new radius needs a new string
             // start.
             const double y = 0.2 - 0.04 * c.ph;
             c.Oval(0.84, y, 0.1, 0.13, kFaceRed);
             c.Seg(0.84, y + 0.13, 0.8, y + 0.4, 0.015, kInk);
             c.Oval(0.14, y + 0.05, 0.09, 0.12, kBlue);
             c.Seg(0.14, y + 0.17, 0.18, y + 0.42, 0.015, kInk);
         }},
        {"cigarette",
         [](const Ctx& c) {
             c.Seg(0.56, 0.7, 0.86, 0.64, 0.06, kFaceWhite);
             // The glow paints over the last part of the white stroke, along the same slope and in
             // the same width.
             c.Seg(0.82, 0.65, 0.86, 0.64, 0.06, 0xff5020);
             c.Disc(0.9, 0.52 - 0.08 * c.ph, 0.05, 0xb0b0b0, 0.7);
             // The upper puff is larger and fainter than the lower one; both rise by the same
             // amount.
             c.Disc(0.94, 0.38 - 0.08 * c.ph, 0.06, 0xc8c8c8, 0.6);
         }},
        {"thermometer",
         [](const Ctx& c) {
             c.Seg(0.6, 0.72, 0.9, 0.56, 0.07, kFaceWhite);
             // Half as wide as the white tube and ending halfway along it, so white remains around
             // and beyond the red.
             c.Seg(0.6, 0.72, 0.75, 0.64, 0.035, kFaceRed);
             c.Box(0.2, 0.16, 0.8, 0.24, 0.02, kFaceWhite);
             c.Frame(0.2, 0.16, 0.8, 0.24, 0.02, 0.015, 0x808080);
         }},
        {"steam",
         [](const Ctx& c) {
             for (double x : {0.14, 0.86}) {
                 c.Disc(x, 0.16 - 0.05 * c.ph, 0.06, 0xe0e0e0, 0.85);
                 // The second puff leans towards the middle on both sides, hence the sign chosen
                 // by x.
                 c.Disc(x + (x < 0.5 ? 0.05 : -0.05), 0.08 - 0.05 * c.ph, 0.05, 0xf0f0f0, 0.8);
             }
         }},
        {"hammer",
         [](const Ctx& c) {
             // Swings from -40 towards 20 degrees: four frames give -40, -25, -10 and 5. At 0 the
             // handle would stand upright.
             const double a = (-40.0 + 60.0 * c.ph) * kPi / 180.0;
             const double hx = 0.86 + std::cos(a - kPi / 2.0) * 0.3, hy = 0.9 + std::sin(a - kPi / 2.0) * 0.3;
             // The handle turns about its lower end at (0.86, 0.90). The head is laid along the
             // angle a itself, a quarter turn from the handle, so the two stay square in every
             // frame.
             c.Seg(0.86, 0.9, hx, hy, 0.05, kFaceBrown);
             c.Seg(hx - std::cos(a) * 0.1, hy - std::sin(a) * 0.1, hx + std::cos(a) * 0.1,
                   hy + std::sin(a) * 0.1, 0.12, 0x707880);
         }},
        {"ears",
         [](const Ctx& c) {
             // Both hands move by the same amount, at the sides of the face.
             c.Hand(0.1, 0.5 + 0.02 * c.ph, 0.11);
             c.Hand(0.9, 0.5 + 0.02 * c.ph, 0.11);
         }},
        {"finger",
         [](const Ctx& c) {
             c.Seg(0.55, 0.56, 0.7, 0.95, 0.07, kSkin);
             c.Disc(0.7, 0.95, 0.07, kSkin);
         }},
        {"shh",
         [](const Ctx& c) {
             c.Seg(0.5, 0.56, 0.5, 0.84, 0.07, kSkin);
             c.Text("~", 0.82, 0.3 - 0.03 * c.ph, 0.2, 0x808080, kFaceWhite);
         }},
        {"wave",
         [](const Ctx& c) {
             // Runs from -0.15 towards 0.15, centred on 0, so the hand swings to both sides of
             // 0.84. A still picture has phase 0 and shows the hand at its left end.
             const double a = (c.ph - 0.5) * 0.3;
             c.Hand(0.84 + a * 0.3, 0.74, 0.11);
             c.ArcU(0.84, 0.74, 0.17, 20.0 + a * 90.0, 70.0 + a * 90.0, 0.02, 0xa0a0a0);
         }},
        {"flag",
         [](const Ctx& c) {
             // A white flag: outlined so it shows on a white chat line.
             const double dy = 0.03 * c.ph;
             c.Seg(0.84, 0.95, 0.84, 0.1, 0.035, kFaceBrown);
             // Two grey pennants first, then smaller white ones inside them; what stays uncovered
             // is the outline. The right tip moves down as the left one moves up, by the same dy
             // in both layers.
             c.Poly({{0.85, 0.1}, {0.99, 0.2 + dy}, {0.85, 0.36}}, 0x808080);
             c.Poly({{0.83, 0.1}, {0.69, 0.2 - dy}, {0.83, 0.36}}, 0x808080);
             c.Poly({{0.86, 0.13}, {0.96, 0.2 + dy}, {0.86, 0.32}}, kFaceWhite);
             c.Poly({{0.82, 0.13}, {0.72, 0.2 - dy}, {0.82, 0.32}}, kFaceWhite);
         }},
        {"shake",
         [](const Ctx& c) {
             // The arcs share the face's centre (0.5, 0.53) and lie outside its radius of 0.42.
             // The phase is not used: the only movement in such a picture is that of the face and
             // its parts.
             for (int k = 0; k < 2; ++k) {
                 c.ArcU(0.5, 0.53, 0.47 + k * 0.06, 150.0, 210.0, 0.025, 0x909090);
                 c.ArcU(0.5, 0.53, 0.47 + k * 0.06, -30.0, 30.0, 0.025, 0x909090);
             }
         }},
        {"sparkle",
         [](const Ctx& c) {
             // The stars change in opposite directions: the factor goes from 0.7 towards 1.2 here
             // and from 1.2 towards 0.7 for the other.
             c.Star(0.86, 0.16, 0.07 * (0.7 + 0.5 * c.ph), 0xffe040);
             c.Star(0.14, 0.22, 0.05 * (1.2 - 0.5 * c.ph), 0xffe040);
         }},
        {"bowl",
         [](const Ctx& c) {
             c.r.FillEllipse(c.X(0.8), c.Y(0.86), 0.17 * c.s, 0.1 * c.s, Paint::Solid(0xd0e0f0));
             // The rice covers the upper part of the bowl, and the sticks follow so that they
             // stand in front of it.
             c.Oval(0.8, 0.8, 0.17, 0.04, 0xfff8e0);
             c.Seg(0.72, 0.6, 0.86, 0.78, 0.02, kFaceBrown);
             c.Seg(0.76, 0.58, 0.9, 0.76, 0.02, kFaceBrown);
         }},
        {"lines",
         [](const Ctx& c) {
             // Five strokes, 0.12 apart at the top and 0.10 at the bottom, so they draw together
             // downwards. Their lower ends are fixed; only the upper ends move.
             for (int k = -2; k <= 2; ++k)
                 c.Seg(0.5 + k * 0.12, 0.02 + 0.02 * c.ph, 0.5 + k * 0.1, 0.1, 0.025, 0x5060a0);
         }},
        {"ellipsis",
         [](const Ctx& c) {
             // Counts frames rather than the phase: one dark dot in frame 0, two in frame 1, three
             // from frame 2 on. A still picture shows one.
             for (int k = 0; k < 3; ++k) c.Disc(0.7 + k * 0.1, 0.12, 0.03, k <= c.frame ? kInk : 0xb0b0b0);
         }},
        {"pray",
         [](const Ctx& c) {
             // Only the tips of the hands move; the wrists stay at the lower edge.
             c.Poly({{0.42, 0.98}, {0.5, 0.74 + 0.03 * c.ph}, {0.58, 0.98}}, kSkin);
             c.Seg(0.5, 0.76, 0.5, 0.98, 0.015, Darker(kSkin, 0.5));
         }},
        {"pat", [](const Ctx& c) { c.Hand(0.5, 0.08 + 0.03 * c.ph, 0.11); }},
        {"horns",
         [](const Ctx& c) {
             c.Poly({{0.2, 0.28}, {0.3, 0.2}, {0.14, 0.04}}, 0x7a1010);
             c.Poly({{0.8, 0.28}, {0.7, 0.2}, {0.86, 0.04}}, 0x7a1010);
             c.Seg(0.86, 0.7, 0.96, 0.5 - 0.04 * c.ph, 0.025, 0x7a1010);
         }},
        {"cloud",
         [](const Ctx& c) {
             c.Oval(0.5, 0.06, 0.3, 0.07, 0x707880);
             c.Disc(0.4, 0.05, 0.08, 0x606870);
             c.Disc(0.58, 0.03, 0.09, 0x606870);
             // The rain is three short slanted strokes that move down as a whole by up to 0.04.
             for (int k = 0; k < 3; ++k)
                 c.Seg(0.34 + k * 0.14, 0.12 + 0.04 * c.ph, 0.32 + k * 0.14, 0.17 + 0.04 * c.ph, 0.015,
                       kBlue);
         }},
        {"fly",
         [](const Ctx& c) {
             // One turn around (0.80, 0.18) per loop, wider than high. Body and wings are placed
             // from the same x and y, so they keep together.
             const double x = 0.8 + 0.08 * std::cos(c.ph * 2.0 * kPi),
                          y = 0.18 + 0.05 * std::sin(c.ph * 2.0 * kPi);
             c.Disc(x, y, 0.03, kInk);
             c.Oval(x - 0.03, y - 0.04, 0.03, 0.02, 0xd0e0ff, 0.9);
             c.Oval(x + 0.03, y - 0.04, 0.03, 0.02, 0xd0e0ff, 0.9);
         }},
        {"shrug",
         [](const Ctx& c) {
             c.Hand(0.1, 0.78 - 0.03 * c.ph, 0.09);
             c.Hand(0.9, 0.78 - 0.03 * c.ph, 0.09);
         }},
        {"symbols",
         [](const Ctx& c) {
             // The bubble fills the upper right corner up to the picture's edge; the outline and
             // the text have to be drawn over it.
             c.Box(0.56, 0.0, 1.0, 0.22, 0.08, kFaceWhite);
             c.Frame(0.56, 0.0, 1.0, 0.22, 0.08, 0.02, kInk);
             c.Text("#!", 0.78, 0.11, 0.18 + 0.02 * c.ph, kFaceRed, kFaceWhite);
         }},
        {"victory",
         [](const Ctx& c) {
             c.Seg(0.84, 0.96, 0.78, 0.6 - 0.03 * c.ph, 0.05, kSkin);
             c.Seg(0.84, 0.96, 0.92, 0.6 - 0.03 * c.ph, 0.05, kSkin);
             // The palm comes after the fingers and covers the point where they meet.
             c.Disc(0.85, 0.92, 0.08, kSkin);
         }},
        {"pig",
         [](const Ctx& c) {
             c.Poly({{0.16, 0.3}, {0.3, 0.16}, {0.1, 0.08}}, 0xf08aa0);
             c.Poly({{0.84, 0.3}, {0.7, 0.16}, {0.9, 0.08}}, 0xf08aa0);
             c.Oval(0.5, 0.62, 0.14, 0.1, 0xf5a0b4);
             // The nostrils lie inside the snout and so have to follow it.
             c.Disc(0.45, 0.62, 0.03, 0x8a3a4a);
             c.Disc(0.55, 0.62, 0.03, 0x8a3a4a);
         }},
        {"small", [](const Ctx&) {}},
    };
    return kSigns;
}

}  // namespace

// Draws one emoticon into the frames the job already holds. The names are checked before any
// drawing, so a wrong one fails with the frames untouched and the lookups in the loop cannot miss.
bool PaintEmoticon(const PaintRequest& job) {
    const std::string& eyes = job.Opt("eyes");
    const std::string& mouth = job.Opt("mouth");
    const std::string& sign = job.Opt("sign");
    // Eyes decide the mode: without them no face is drawn, and a mouth given on the line is still
    // checked but not used.
    const bool bFace = !eyes.empty();
    if (bFace && !Eyes().count(eyes)) return job.Fail("unknown eyes " + eyes);
    if (!mouth.empty() && !Mouths().count(mouth)) return job.Fail("unknown mouth " + mouth);
    if (!sign.empty() && !Signs().count(sign)) return job.Fail("unknown sign " + sign);
    if (!bFace && sign.empty()) return job.Fail("an emoticon needs eyes= or sign=");
    const Rgb face = job.Color("color", 0xffd23c);
    // The parts are laid out in a square of the smaller side, centred: a picture of 48 x 32 uses
    // 32 x 32 with 8 pixels free at the left and right.
    const double s = std::min(job.W(), job.H());
    for (int f = 0; f < job.Frames(); ++f) {
        CRaster& r = job.pic.frames[static_cast<size_t>(f)];
        // Divided by the number of frames and not by one less, so the phase never reaches 1: four
        // frames give 0, 0.25, 0.5 and 0.75, and the loop does not show its first position twice.
        const double ph = job.Frames() > 1 ? static_cast<double>(f) / job.Frames() : 0.0;
        // Only the second frame is raised, by a 48th of the side: one pixel at 48, half a pixel at
        // 24. The offset goes into the Ctx, so face, parts and sign move together, and so does an
        // object without a face.
        const double bob = job.Frames() > 1 && f == 1 ? -s / 48.0 : 0.0;
        double scale = 1.0;
        // The sign small draws nothing; its whole effect is this factor. On a line without eyes it
        // therefore leaves the picture empty.
        if (sign == "small") scale = 0.7;
        const double ss = s * scale;
        // The last term of the top offset moves a shrunken face down, to sit low in the picture:
        // with a side of 100 and a scale of 0.7 the square starts 15 from the left and 15 + 9 = 24
        // from the top. At scale 1 the term is 0.
        const Ctx c{r,  job.pen, ss,  (job.W() - ss) / 2.0, (job.H() - ss) / 2.0 + bob + (s - ss) * 0.3,
                    ph, f,       face};
        if (!bFace) {
            Signs().at(sign)(c);
            continue;
        }
        // Applies to the disc and its outline only; eyes, mouth and sign keep their own strength.
        const double op = sign == "ghost" ? 0.65 : 1.0;
        r.FillEllipse(
            c.X(kFx), c.Y(kFy), kFr * ss, kFr * ss,
            Paint::Vertical(Lighter(face, 0.45), Darker(face, 0.08), c.Y(kFy - kFr), c.Y(kFy + kFr)), op);
        // The outline goes on before the parts, so that signs which cross the edge of the face,
        // such as a hat or hands, cover it.
        r.StrokeEllipse(c.X(kFx), c.Y(kFy), kFr * ss, kFr * ss, std::max(1.0, ss / 36.0), Darker(face, 0.5),
                        op);
        // The order is the layering: mouth over eyes, sign over both.
        Eyes().at(eyes)(c);
        if (!mouth.empty()) Mouths().at(mouth)(c);
        if (!sign.empty()) Signs().at(sign)(c);
    }
    return true;
}
