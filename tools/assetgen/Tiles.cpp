// Tile faces (48 frames by face index), the tiles' backs and sides.
//
// Face index: 0-8 the characters 一..九 over 萬, 9-17 bamboo 1-9, 18-26
// circles 1-9, 27-30 东南西北, 31 中 (red), 32 发 (green), 33 白 (a frame),
// 34-41 春夏秋冬梅兰竹菊, 42 the gold 赖 face, 43-46 blank faces, 47 the back.
//
// Views: large (own standing tiles), middle3 (lying, seen from below, upright),
// middle1 (upside down), middle0 (glyph top toward the right-hand side),
// middle2 (toward the left). Every view keeps the tile's edge at the bottom
// of the picture; only the face turns.
#include <algorithm>
#include <cmath>

#include "tools/assetgen/Painters.h"

namespace {

// Also fills the gaps between the rings in Dot and the spot on the one-bamboo, so those look like
// openings onto the tile's face.
constexpr Rgb kIvory = 0xfaf5e4;
constexpr Rgb kIvoryShade = 0xe8dfc2;
constexpr Rgb kEdge = 0xd2c59e;
constexpr Rgb kBack = 0x1d7a3c;
constexpr Rgb kBackDark = 0x115226;
constexpr Rgb kRed = 0xd21c1c;
constexpr Rgb kGreenInk = 0x138a34;
constexpr Rgb kBlueInk = 0x1a3d9a;
constexpr Rgb kBlack = 0x1a1a1a;

constexpr int kFaceCount = 48;
constexpr int kBackFace = 47;
constexpr int kWildFace = 42;

// The glyph's ink, as large as fits the box, centred in it.
void Glyph(CRaster& r, CTextPen& pen, const std::string& gbk, double x, double y, double w, double h, Rgb c) {
    // The ink of these faces takes about nine tenths of the em box.
    int fh = static_cast<int>(std::min(w, h) / 0.9);
    // The first guess comes from the smaller side: a box of 45 x 20 starts at 20 / 0.9, cut to 22.
    CMask ink = pen.RenderInk(gbk, fh, 700, kFaceHei);
    // The guess can be too large for wide or tall ink, so the text is rendered again one size down
    // until both sides fit. At 6 the loop gives up and the ink may still be larger than the box.
    while (fh > 6 && (ink.w > w || ink.h > h)) {
        --fh;
        ink = pen.RenderInk(gbk, fh, 700, kFaceHei);
    }
    DrawMaskCentred(r, ink, x, y, w, h, c);
}

// One bamboo stick centred at (cx, cy).
void Stick(CRaster& r, double cx, double cy, double sw, double sl, Rgb c) {
    // A corner radius of half the width makes the ends of the stick fully round.
    r.FillRoundRect(cx - sw / 2.0, cy - sl / 2.0, cx + sw / 2.0, cy + sl / 2.0, sw / 2.0,
                    Paint::Vertical(Lighter(c, 0.2), Darker(c, 0.15), cy - sl / 2.0, cy + sl / 2.0));
    // The joint: a darker band 1.2 pixels high across the middle, painted over the stick.
    r.FillRect(cx - sw / 2.0, cy - 0.6, cx + sw / 2.0, cy + 0.6, Paint::Solid(Darker(c, 0.45)));
    // The highlight begins and ends half a width inside the stick, which keeps it off the round
    // ends. Sticks narrower than 4 pixels go without it.
    if (sw >= 4.0)
        r.Line(cx, cy - sl / 2.0 + sw / 2.0, cx, cy + sl / 2.0 - sw / 2.0, 0.8, Lighter(c, 0.55), 0.8);
}

// One circle of the circles suit centred at (cx, cy).
void Dot(CRaster& r, double cx, double cy, double rad, Rgb c) {
    // The discs are painted from the largest to the smallest, each leaving a ring of the one
    // before. With a radius of 10 the colour shows from 6.8 to 10, ivory from 4.2 to 6.8, then
    // colour again down to the ivory centre of 1.5.
    r.FillEllipse(cx, cy, rad, rad, Paint::Solid(c));
    r.FillEllipse(cx, cy, rad * 0.68, rad * 0.68, Paint::Solid(kIvory));
    r.FillEllipse(cx, cy, rad * 0.42, rad * 0.42, Paint::Solid(c));
    // Below a radius of 4 this centre would be under 0.6 pixels in radius, so it is left out.
    if (rad >= 4.0) r.FillEllipse(cx, cy, rad * 0.15, rad * 0.15, Paint::Solid(kIvory));
}

// Where one stick or circle goes: its centre as fractions of the content box, so one layout serves
// all tile sizes. bRed picks the red ink over the suit's usual colour, except on the one-circle.
struct Spot {
    double fx, fy;
    bool bRed;
};

// The number on the tile is the index, with an empty entry at 0 so that nothing has to be
// subtracted. There is no range check: n must be 0 to 9. The table is built on the first call and
// the reference stays valid afterwards.
const std::vector<Spot>& BambooLayout(int n) {
    static const std::vector<Spot> kLayouts[10] = {
        {},
        {{0.5, 0.5, true}},
        {{0.5, 0.27, false}, {0.5, 0.73, false}},
        {{0.5, 0.27, false}, {0.28, 0.73, false}, {0.72, 0.73, false}},
        {{0.3, 0.27, false}, {0.7, 0.27, false}, {0.3, 0.73, false}, {0.7, 0.73, false}},
        {{0.22, 0.27, false},
         {0.78, 0.27, false},
         {0.5, 0.5, true},
         {0.22, 0.73, false},
         {0.78, 0.73, false}},
        {{0.2, 0.27, false},
         {0.5, 0.27, false},
         {0.8, 0.27, false},
         {0.2, 0.73, false},
         {0.5, 0.73, false},
         {0.8, 0.73, false}},
        {{0.5, 0.17, true},
         {0.2, 0.5, false},
         {0.5, 0.5, false},
         {0.8, 0.5, false},
         {0.2, 0.83, false},
         {0.5, 0.83, false},
         {0.8, 0.83, false}},
        {{0.14, 0.27, false},
         {0.38, 0.27, false},
         {0.62, 0.27, false},
         {0.86, 0.27, false},
         {0.14, 0.73, false},
         {0.38, 0.73, false},
         {0.62, 0.73, false},
         {0.86, 0.73, false}},
        {{0.2, 0.17, false},
         {0.5, 0.17, true},
         {0.8, 0.17, false},
         {0.2, 0.5, false},
         {0.5, 0.5, true},
         {0.8, 0.5, false},
         {0.2, 0.83, false},
         {0.5, 0.83, true},
         {0.8, 0.83, false}},
    };
    return kLayouts[n];
}

// Indexed like BambooLayout, with the same range for n. The red mark on the single circle has no
// effect, because DrawFace tests for n == 1 first.
const std::vector<Spot>& CircleLayout(int n) {
    static const std::vector<Spot> kLayouts[10] = {
        {},
        {{0.5, 0.5, true}},
        {{0.5, 0.27, false}, {0.5, 0.73, false}},
        {{0.24, 0.2, false}, {0.5, 0.5, true}, {0.76, 0.8, false}},
        {{0.28, 0.27, false}, {0.72, 0.27, false}, {0.28, 0.73, false}, {0.72, 0.73, false}},
        {{0.24, 0.22, false},
         {0.76, 0.22, false},
         {0.5, 0.5, true},
         {0.24, 0.78, false},
         {0.76, 0.78, false}},
        {{0.28, 0.18, false},
         {0.72, 0.18, false},
         {0.28, 0.5, true},
         {0.72, 0.5, true},
         {0.28, 0.82, true},
         {0.72, 0.82, true}},
        {{0.2, 0.13, false},
         {0.5, 0.26, false},
         {0.8, 0.39, false},
         {0.28, 0.62, true},
         {0.72, 0.62, true},
         {0.28, 0.86, true},
         {0.72, 0.86, true}},
        {{0.28, 0.13, false},
         {0.72, 0.13, false},
         {0.28, 0.38, false},
         {0.72, 0.38, false},
         {0.28, 0.62, false},
         {0.72, 0.62, false},
         {0.28, 0.87, false},
         {0.72, 0.87, false}},
        {{0.2, 0.17, false},
         {0.5, 0.17, false},
         {0.8, 0.17, false},
         {0.2, 0.5, true},
         {0.5, 0.5, true},
         {0.8, 0.5, true},
         {0.2, 0.83, false},
         {0.5, 0.83, false},
         {0.8, 0.83, false}},
    };
    return kLayouts[n];
}

// The face's picture, upright, into the content box of r.
void DrawFace(CRaster& r, CTextPen& pen, int face) {
    // The raster handed in is the content box itself, so the origin is 0 and its size is the full
    // size of the picture. PaintTiles has already taken off the margins.
    const double W = D(r.Width()), H = D(r.Height());
    const double x = 0.0, y = 0.0, w = W, h = H;
    static const char* const kNumerals[] = {"一", "二", "三", "四", "五", "六", "七", "八", "九"};
    static const char* const kHonours[] = {"东", "南", "西", "北", "中", "发"};
    static const char* const kFlowers[] = {"春", "夏", "秋", "冬", "梅", "兰", "竹", "菊"};
    // The branches run upward through the face indexes, and each relies on the ones before it for
    // its lower bound, so their order matters.
    if (face <= 8) {
        // The numeral gets the top 44 percent and the character below it starts at 48 percent. At
        // a height of 50 that is 0 to 22 and 24 to 50, with 2 pixels between.
        Glyph(r, pen, kNumerals[face], x, y, w, h * 0.44, kBlueInk);
        Glyph(r, pen, "萬", x, y + h * 0.48, w, h * 0.52, kRed);
    } else if (face <= 17) {
        // Face 9 gives 1 and face 17 gives 9; face 13, for example, is the five.
        const int n = face - 8;
        // The row count sets the stick length: a stick fills 78 percent of its row and the rest is
        // the gap. For the nine at a height of 60, a row is 20 and the stick 15.6.
        const double rows = n == 7 || n == 9 ? 3.0 : n == 1 ? 1.0 : 2.0;
        const double sl = n == 1 ? h * 0.7 : h / rows * 0.78;
        // The eight has four sticks side by side, 0.24 of the width apart, so each is held to
        // 0.15. For the other numbers above one the width is also capped at 0.4 of the length, so
        // short sticks stay slender: a length of 15.6 allows at most 6.24.
        const double sw = n == 1 ? w * 0.26 : n == 8 ? w * 0.15 : std::min(w * 0.2, sl * 0.4);
        for (const Spot& s : BambooLayout(n)) {
            Stick(r, x + w * s.fx, y + h * s.fy, sw, sl, s.bRed ? kRed : kGreenInk);
        }
        // Painted after the stick, since it has to cover the middle of the joint.
        if (n == 1) r.FillEllipse(x + w / 2.0, y + h * 0.5, sw * 0.35, sw * 0.35, Paint::Solid(kIvory));
    } else if (face <= 26) {
        const int n = face - 17;
        // A divisor for the height each circle may take, not a plain count of rows: the slanted
        // three uses 2.8, and 3.3 keeps the six, seven and nine a little smaller than a third.
        const double rows = n == 8 ? 4.0 : n >= 6 ? 3.3 : n == 3 ? 2.8 : 2.0;
        // The five, seven and nine are sized for three columns, the rest for two, and the tighter
        // direction wins. The eight in a 40 x 60 box gets min(20, 15) * 0.46 = 6.9, so its circles
        // are 13.8 high and their rows at least 14.4 apart.
        double rad = std::min(w / (n >= 5 && n != 6 && n != 8 ? 3.0 : 2.0), h / rows) * 0.46;
        if (n == 1) rad = std::min(w, h) * 0.46;
        for (const Spot& s : CircleLayout(n)) {
            // The order of the tests decides: the single circle is blue although its layout marks
            // it red, then the red marks count, and only then the colour of the number.
            const Rgb c = n == 1                       ? kBlueInk
                          : s.bRed                     ? kRed
                          : n == 2 || n == 4 || n == 8 ? kBlueInk
                                                       : kGreenInk;
            Dot(r, x + w * s.fx, y + h * s.fy, rad, c);
        }
        // The green ring runs at 0.84 of the radius, the middle of the outer band that Dot leaves
        // between 0.68 and 1.
        if (n == 1) {
            r.StrokeEllipse(x + w / 2.0, y + h / 2.0, rad * 0.84, rad * 0.84, std::max(1.0, rad * 0.08),
                            kGreenInk);
        }
    } else if (face <= 32) {
        // Face 27 is entry 0 of kHonours and face 32 is entry 5; only the last two have a colour
        // of their own.
        const Rgb c = face == 31 ? kRed : face == 32 ? kGreenInk : kBlack;
        Glyph(r, pen, kHonours[face - 27], x, y + h * 0.1, w, h * 0.8, c);
    } else if (face == 33) {
        // Two nested frames, the inner one half as thick but at least 0.8. At a width of 40 the
        // line is 3.2, the outer frame starts at 4.8 and the inner one 5.12 further in.
        const double lw = std::max(1.2, w * 0.08);
        r.StrokeRoundRect(x + w * 0.12, y + h * 0.14, x + w * 0.88, y + h * 0.86, w * 0.06, lw, kBlueInk);
        r.StrokeRoundRect(x + w * 0.12 + lw * 1.6, y + h * 0.14 + lw * 1.6, x + w * 0.88 - lw * 1.6,
                          y + h * 0.86 - lw * 1.6, w * 0.04, std::max(0.8, lw * 0.5), kBlueInk);
    } else if (face <= 41) {
        // Entries 0 to 3 are the seasons in green, 4 to 7 the plants in a dark red.
        const int k = face - 34;
        const Rgb c = k < 4 ? kGreenInk : 0xa02040;
        Glyph(r, pen, kFlowers[k], x, y + h * 0.18, w, h * 0.78, c);
        // The number starts again at 1 for the second group: face 39 has k = 5 and shows 2. It
        // sits in the top left corner, and the large glyph starts at 18 percent to leave it room.
        const std::string num(1, static_cast<char>('1' + k % 4));
        Glyph(r, pen, num, x, y, w * 0.34, h * 0.2, kRed);
    } else if (face == kWildFace) {
        // The gold covers the content box only, so the ivory of the body remains around it as a
        // margin.
        r.FillRoundRect(x, y, x + w, y + h, 3.0, Paint::Vertical(0xfff0a0, 0xe8a820, y, y + h));
        r.StrokeRoundRect(x + 0.5, y + 0.5, x + w - 0.5, y + h - 0.5, 3.0, 1.2, 0xa06a00);
        Glyph(r, pen, "赖", x + 1.0, y + h * 0.1, w - 2.0, h * 0.8, 0xb01010);
    }
    // 43-46: blank faces.
}

// A tile body: the edge layers at the bottom (ivory over green), the face or
// the back above them. Answers the face rectangle.
void DrawBody(CRaster& r, bool bBack, double* pFx, double* pFy, double* pFw, double* pFh) {
    const double W = D(r.Width()), H = D(r.Height());
    // The edge is 11 percent of the height in whole pixels, at least 3. A tile 60 high has an edge
    // of 7: the face ends at 53, the ivory layer at 56.85, and green fills the rest.
    const double t = std::max(3.0, std::round(H * 0.11));
    const double rad = std::max(2.0, std::min(W, H) * 0.1);
    // The layers are painted from the bottom up, each shorter than the last, so what stays
    // uncovered forms the edge. Changing the order would hide the lower layers.
    r.FillRoundRect(0.0, 0.0, W, H, rad, Paint::Solid(kBackDark));
    r.FillRoundRect(0.5, 0.5, W - 0.5, H - t * 0.45, rad, Paint::Solid(bBack ? kBack : kEdge));
    if (bBack) {
        r.FillRoundRect(0.5, 0.5, W - 0.5, H - t, rad,
                        Paint::Vertical(Lighter(kBack, 0.25), kBack, 0.0, H - t));
        r.StrokeRoundRect(2.5, 2.5, W - 2.5, H - t - 2.0, std::max(1.0, rad - 2.0), 1.0, Lighter(kBack, 0.45),
                          0.8);
        // On a back the layer beneath is green, so the ivory band of the edge has to be painted
        // here separately.
        r.FillRoundRect(0.5, H - t, W - 0.5, H - t * 0.45, 1.0, Paint::Solid(kEdge));
    } else {
        r.FillRoundRect(0.5, 0.5, W - 0.5, H - t, rad, Paint::Vertical(kIvory, kIvoryShade, 0.0, H - t));
    }
    // The outline comes last, over the ends of all layers.
    r.StrokeRoundRect(0.0, 0.0, W, H, rad, 1.0, 0x3c3c30, 0.8);
    *pFx = 0.5;
    *pFy = 0.5;
    *pFw = W - 1.0;
    *pFh = H - t - 0.5;
}

}  // namespace

bool PaintTiles(const PaintRequest& job) {
    const std::string& view = job.Opt("view");
    // An unknown view is refused before the first frame is touched.
    if (view != "large" && view != "middle0" && view != "middle1" && view != "middle2" && view != "middle3")
        return job.Fail("unknown tile view " + view);
    const bool bTurned = view == "middle0" || view == "middle2";
    for (int face = 0; face < kFaceCount; ++face) {
        // The picture must already hold kFaceCount frames; they are painted in place.
        CRaster& r = job.pic.frames[static_cast<size_t>(face)];
        double fx = 0, fy = 0, fw = 0, fh = 0;
        DrawBody(r, face == kBackFace, &fx, &fy, &fw, &fh);
        if (face == kBackFace) continue;
        // The content box inside the face, upright, then turned for the view.
        const double mx = std::max(1.5, fw * 0.1), my = std::max(1.5, fh * 0.07);
        // Whole pixels, rounded down so the content stays inside the margins. A 40 x 60 frame has
        // a face of 39 x 52.5 and margins of 3.9 and 3.675, which leaves 31 x 45.
        const int cw = static_cast<int>(std::floor(fw - 2.0 * mx)),
                  ch = static_cast<int>(std::floor(fh - 2.0 * my));
        // A frame too small for any content keeps its bare body.
        if (cw <= 0 || ch <= 0) continue;
        // For a quarter turn the sides are swapped first, so that after the turn the picture has
        // the size cw x ch again: 45 x 31 becomes 31 x 45.
        CRaster content(bTurned ? ch : cw, bTurned ? cw : ch);
        DrawFace(content, job.pen, face);
        if (view == "middle0") content = content.Rotated90Clockwise();
        if (view == "middle2") content = content.Rotated90CounterClockwise();
        if (view == "middle1") content = content.Rotated180();
        r.Draw(content, static_cast<int>(std::lround(fx + mx)), static_cast<int>(std::lround(fy + my)));
    }
    return true;
}

// Backs and sides of tiles, one frame: side1 the top seat's standing tiles
// from behind, side0 / side2 the left and right seats' standing tiles from the
// side, back02 / back13 tiles lying face down (wall, concealed gangs).
bool PaintTileBack(const PaintRequest& job) {
    const std::string& view = job.Opt("view");
    CRaster& r = job.pic.frames[0];
    const double W = D(job.W()), H = D(job.H());
    const double rad = std::max(2.0, std::min(W, H) * 0.12);
    if (view == "back02" || view == "back13") {
        double fx = 0, fy = 0, fw = 0, fh = 0;
        // The face rectangle is not needed here, but DrawBody writes through all four pointers, so
        // they must be valid.
        DrawBody(r, true, &fx, &fy, &fw, &fh);
    } else if (view == "side1") {
        // The top surface (ivory over green) shows above the back.
        const double t = std::max(3.0, std::round(H * 0.22));
        // Here the edge is on top and larger, 22 percent: in a frame 60 high the ivory ends at 13
        // and the green back begins there.
        r.FillRoundRect(0.0, 0.0, W, H, rad, Paint::Solid(kBackDark));
        r.FillRoundRect(0.5, 0.5, W - 0.5, t, rad, Paint::Vertical(kIvory, kEdge, 0.0, t));
        r.FillRoundRect(0.5, t, W - 0.5, H - 0.5, rad, Paint::Vertical(Lighter(kBack, 0.2), kBack, t, H));
        r.StrokeRoundRect(2.5, t + 2.0, W - 2.5, H - 2.5, std::max(1.0, rad - 2.0), 1.0, Lighter(kBack, 0.45),
                          0.7);
        r.StrokeRoundRect(0.0, 0.0, W, H, rad, 1.0, 0x3c3c30, 0.8);
    } else if (view == "side0" || view == "side2") {
        // Seen from the side: the ivory face half toward the table's centre.
        const double t = std::max(3.0, std::round(H * 0.14));
        const bool bFaceRight = view == "side0";
        r.FillRoundRect(0.0, 0.0, W, H, rad, Paint::Solid(kBackDark));
        // The ivory takes 45 percent of the width, the back the rest. At a width of 20, side0 has
        // its back from 0.5 to 11 and ivory from 11 to 19.5; side2 has ivory from 0.5 to 9 and its
        // back from 9 to 19.5.
        const double split = W * 0.45;
        const double ivoryX0 = bFaceRight ? W - split : 0.5, ivoryX1 = bFaceRight ? W - 0.5 : split;
        const double backX0 = bFaceRight ? 0.5 : split, backX1 = bFaceRight ? W - split : W - 0.5;
        r.FillRect(backX0, t, backX1, H - 0.5, Paint::Solid(kBack));
        r.FillRect(ivoryX0, t, ivoryX1, H - 0.5, Paint::Vertical(kIvory, kIvoryShade, t, H));
        // Reaches one pixel below t, over the tops of both rectangles, so no seam shows. It must
        // therefore follow them.
        r.FillRoundRect(0.5, 0.5, W - 0.5, t + 1.0, rad, Paint::Vertical(Lighter(kEdge, 0.4), kEdge, 0.0, t));
        r.StrokeRoundRect(0.0, 0.0, W, H, rad, 1.0, 0x3c3c30, 0.8);
    } else {
        return job.Fail("unknown tile view " + view);
    }
    return true;
}
