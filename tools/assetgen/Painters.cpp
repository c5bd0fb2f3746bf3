// The kinds of plain pictures: buttons, check boxes, dialog skins, scroll-bar
// parts, panels, bands, captions, digit and glyph strips, patterns, the turn
// clock, dice and the animations. Tiles, icons and emoticons have files of
// their own.
#include "tools/assetgen/Painters.h"

#include <algorithm>
#include <cmath>

namespace {

// The house colours.
constexpr Rgb kGreen = 0x3a9a2c;      // buttons that agree, the frame
constexpr Rgb kDarkGreen = 0x1f5e1a;  // borders, headers
constexpr Rgb kMint = 0xe1f1e5;       // panel bodies
constexpr Rgb kGold = 0xffd34d;       // captions over the table
constexpr Rgb kBrown = 0x4a2600;      // outlines of gold captions
constexpr Rgb kWhite = 0xffffff;

int I(double v) {
    return static_cast<int>(std::lround(v));
}

// ------------------------------------------------------------------ text

void DrawCaptionAt(CRaster& r, CTextPen& pen, const std::string& gbk, double cx, double cy, int h, int weight,
                   Rgb ink, Rgb outline, int nOutline, double opacity) {
    const CMask m = pen.Render(gbk, h, weight, kFaceHei);
    // A mask without width has nothing to place, so the caption is skipped before its ink is
    // measured.
    if (m.w == 0) return;
    // The em box's ink sits a little above its centre: centre the ink rows.
    int l = 0, t = 0, rr = 0, b = 0;
    if (!m.InkBounds(&l, &t, &rr, &b)) return;
    // Across, the whole mask is centred; down, the ink rows t to b are. With ink in rows 4 to 20
    // and cy 15, y is 15 - 12 = 3, so the ink lands in rows 7 to 23, evenly around 15.
    const int x = I(cx - D(m.w) / 2.0);
    const int y = I(cy - D(t + b) / 2.0);
    // The outline goes first, so that the ink covers its middle and leaves a rim showing. Both
    // masks are placed at the same x, y, which relies on the dilated mask keeping the origin of
    // the plain one.
    if (nOutline > 0) r.DrawMask(m.Dilated(nOutline), x, y, outline, opacity);
    r.DrawMask(m, x, y, ink, opacity);
}

// A caption fitted into the box: the largest height up to nMaxHeight whose
// cells fit the width.
void DrawFittedCaption(CRaster& r, CTextPen& pen, const std::string& gbk, double x, double y, double w,
                       double h, int nMaxHeight, int weight, Rgb ink, Rgb outline, int nOutline,
                       double opacity = 1.0) {
    // The outline grows the text on both sides, so twice its width is taken off before fitting: a
    // box 100 wide with an outline of 2 leaves 96 for the cells. The height is capped by
    // nMaxHeight and by the box, whichever is smaller.
    const int fh = CTextPen::FitHeight(gbk, I(w) - 2 * nOutline, std::min(nMaxHeight, I(h)));
    DrawCaptionAt(r, pen, gbk, x + w / 2.0, y + h / 2.0, fh, weight, ink, outline, nOutline, opacity);
}

// ------------------------------------------------------------------ buttons

enum ButtonState { kNormal = 0, kHover = 1, kPressed = 2, kDisabled = 3 };

// Painters pass the frame number straight in as the state, so the order of the ButtonState values
// is the order of the frames. A frame past the fourth falls to the default and looks like the
// normal one.
Rgb StateColor(Rgb base, int state) {
    switch (state) {
        case kHover:
            return Lighter(base, 0.22);
        case kPressed:
            return Darker(base, 0.22);
        case kDisabled:
            return Greyed(base);
        default:
            return base;
    }
}

// Draws the body without icon or text. A dy of 1 lowers the top edge and the gloss but leaves the
// bottom edge where it is, so a pressed body is one pixel shorter and stays inside the picture.
void DrawButtonBody(CRaster& r, const std::string& style, Rgb base, int state, double dy) {
    const double w = D(r.Width()), h = D(r.Height());
    const Rgb c = StateColor(base, state);
    if (style == "flat") {
        // Title-bar buttons: only a soft plate under the symbol.
        const double op = state == kNormal ? 0.0 : state == kHover ? 0.35 : state == kPressed ? 0.25 : 0.0;
        // Hover lightens with white at 0.35 and pressing darkens with black at 0.25. In the normal
        // and disabled states op is 0, so the frame is left untouched and the symbol drawn later
        // stands alone.
        const Rgb plate = state == kPressed ? 0x000000 : kWhite;
        if (op > 0.0) r.FillRoundRect(0.5, 0.5 + dy, w - 0.5, h - 0.5, 4.0, Paint::Solid(plate), op);
        return;
    }
    // A quarter of the shorter side, at most 8: a button 24 high gets corners of 6, one 40 high
    // gets 8.
    double radius = std::min(std::min(w, h) / 4.0, 8.0);
    double y1 = h - 0.5;
    // Half the shorter side makes a true circle of a square picture and a pill of an oblong one.
    if (style == "circle") radius = std::min(w, h) / 2.0;
    // The bottom edge moves below the picture by the corner radius, so the rounded lower corners
    // fall outside it and the tab meets whatever lies beneath with a straight edge.
    if (style == "tab") y1 = h + radius;  // only the top corners round
    const double y0 = 0.5 + dy;
    // The gradient ends at h, not at y1, so a tab shows the full range of shades within its
    // visible part.
    r.FillRoundRect(0.5, y0, w - 0.5, y1, radius, Paint::Vertical(Lighter(c, 0.3), Darker(c, 0.12), y0, h));
    r.StrokeRoundRect(0.5, y0, w - 0.5, y1, radius, 1.0, Darker(c, 0.45));
    // The gloss is a faint white layer over the upper half, one pixel inside the border, hence the
    // radius less 1. The max keeps it at least a pixel high on bodies under 5 pixels. Disabled
    // buttons go without it and look flat.
    if (state != kDisabled) {
        r.FillRoundRect(1.5, 1.5 + dy, w - 1.5, std::max(2.5 + dy, h / 2.0 + dy), std::max(radius - 1.0, 0.0),
                        Paint::Solid(kWhite), 0.18);
    }
}

// Paints one frame per state. The style "round" draws the same body as no style at all. A failure
// may come after some frames are painted, which does no harm because PaintAsset drops the whole
// picture when a painter returns false.
bool PaintButton(const PaintRequest& job) {
    const std::string& style = job.Opt("style");
    if (!style.empty() && style != "flat" && style != "circle" && style != "tab" && style != "round")
        return job.Fail("unknown button style " + style);
    const Rgb base = job.Color("color", kGreen);
    const std::string& text = job.Opt("text");
    const std::string& icon = job.Opt("icon");
    const bool bFlat = style == "flat";
    const Rgb ink = job.Color("ink", bFlat ? kWhite : kWhite);
    for (int f = 0; f < job.Frames(); ++f) {
        CRaster& r = job.pic.frames[static_cast<size_t>(f)];
        // The same shift goes to the body, the icon and the text, so that they move together when
        // the button is pressed.
        const double dy = f == kPressed ? 1.0 : 0.0;
        DrawButtonBody(r, style, base, f, dy);
        // The disabled colours are fixed greys that ignore the ink option; the other states derive
        // theirs from the ink and from the body's colour in that state.
        const Rgb fg = f == kDisabled ? 0xd8d8d8 : f == kHover ? Lighter(ink, 0.2) : ink;
        const Rgb outline = f == kDisabled ? 0x808080 : Darker(StateColor(base, f), 0.55);
        const double w = D(job.W()), h = D(job.H());
        if (!icon.empty()) {
            // The symbol is a centred square measured by the shorter side, a little larger on flat
            // buttons. On a 40 by 30 button s is 17.4, so x is 11.3 and y is 6.3 before the press
            // shift.
            const double s = std::min(w, h) * (bFlat ? 0.62 : 0.58);
            const double x = (w - s) / 2.0, y = (h - s) / 2.0 + dy;
            // A darker copy one pixel lower serves as a shadow and has to come before the symbol
            // itself. Its result can be ignored, since the next call draws the same icon name and
            // reports an unknown one.
            if (!bFlat && f != kDisabled)
                DrawSymbol(r, icon, x, y + 1.0, s, s, Darker(StateColor(base, f), 0.5));
            if (!DrawSymbol(r, icon, x, y, s, s, f == kDisabled ? 0xc8c8c8 : fg))
                return job.Fail("unknown icon " + icon);
        }
        if (!text.empty()) {
            // The caption is centred over the whole button, so with both options set it lies on
            // top of the icon. The 3 pixels left free on each side keep it off the border.
            DrawFittedCaption(r, job.pen, text, 3.0, dy, w - 6.0, h - 1.0, std::max(10, I(h * 0.62)), 700, fg,
                              outline, 1);
        }
    }
    return true;
}

bool PaintCheck(const PaintRequest& job) {
    const Rgb tick = job.Color("color", 0x2e9a1f);
    const double w = D(job.W()), h = D(job.H());
    for (int f = 0; f < job.Frames(); ++f) {
        CRaster& r = job.pic.frames[static_cast<size_t>(f)];
        r.FillRoundRect(0.5, 0.5, w - 0.5, h - 0.5, 2.5, Paint::Vertical(kWhite, 0xe4ece0, 0, h));
        r.StrokeRoundRect(0.5, 0.5, w - 0.5, h - 0.5, 2.5, 1.0, kDarkGreen);
        // Frame 1 alone carries the tick; other frames stay an empty box.
        if (f == 1) {
            // The stroke is an eighth of the width, so 2 pixels at 16, with a floor of 1.6 for
            // small boxes. The two lines share the point at 0.42, 0.74, which closes the corner of
            // the tick.
            const double lw = std::max(1.6, w / 8.0);
            r.Line(w * 0.22, h * 0.52, w * 0.42, h * 0.74, lw, tick);
            r.Line(w * 0.42, h * 0.74, w * 0.8, h * 0.26, lw, tick);
        }
    }
    return true;
}

// ------------------------------------------------------------------ dialog skins

// Frame 0 is the nine-patch skin: an opaque frame around an alpha-0 hole that
// crosses the centre column, a title border at the top; frame 1 the centre
// picture stretched over the client area.
bool PaintBoard(const PaintRequest& job) {
    // The title border is 28 rows high unless the item sets it.
    int top = 28;
    if (job.item.Has("border")) {
        const std::string& v = job.Opt("border");
        // Text that is not a number becomes 0 here and is then turned down by the check for at
        // least 24.
        top = std::atoi(v.c_str());
    }
    const int side = 6, bottom = 6;
    // The hole must be at least 4 pixels each way. With a border of 28 the picture has to be 28 +
    // 6 + 4 = 38 high or more, and with sides of 6 it has to be 16 wide or more.
    if (top < 24 || top + bottom + 4 > job.H() || 2 * side + 4 > job.W())
        return job.Fail("the title border must be at least 24 and leave a hole");
    const Rgb title = job.Color("color", 0xbfe39a);
    const Rgb frame = job.Color("color2", 0x4f9a3a);
    const Rgb body = job.Color("ink", 0xf3f8ef);
    const double w = D(job.W()), h = D(job.H());
    // Frames 0 and 1 are written without a look at the count, so a board item has to declare at
    // least two frames.
    CRaster& skin = job.pic.frames[0];
    // The whole shape is filled with the frame colour first; what the later layers leave uncovered
    // becomes the sides and the bottom.
    skin.FillRoundRect(0.0, 0.0, w, h, 6.0, Paint::Solid(frame));
    // The title band: a light gradient the board's black title text reads on.
    skin.FillRoundRect(1.0, 1.0, w - 1.0, D(top) + 4.0, 5.0,
                       Paint::Vertical(Lighter(title, 0.45), title, 1.0, D(top)));
    skin.FillRect(1.0, D(top) - 2.0, w - 1.0, D(top), Paint::Solid(frame));
    skin.StrokeRoundRect(0.0, 0.0, w, h, 6.0, 1.0, Darker(frame, 0.45));
    skin.FillRect(1.0, 1.0, w - 1.0, 2.0, Paint::Solid(kWhite), 0.35);
    // A light rim just outside the hole.
    skin.FillRect(D(side) - 1.0, D(top) - 1.0, w - D(side) + 1.0, h - D(bottom) + 1.0,
                  Paint::Solid(Lighter(frame, 0.5)));
    // The clearing comes last because a fill over these pixels would close the hole again. It sets
    // colour and alpha directly to 0 for columns 6 to W - 7 and rows top to H - 7.
    for (int y = top; y < job.H() - bottom; ++y) {
        for (int x = side; x < job.W() - side; ++x) skin.SetPixel(x, y, 0, 0);
    }
    CRaster& centre = job.pic.frames[1];
    centre.FillRect(0.0, 0.0, w, h, Paint::Vertical(Lighter(body, 0.4), body, 0.0, h));
    return true;
}

// ------------------------------------------------------------------ scroll bars

// The three-part stretch keeps e = slice + ceil(length / 2) rows (columns) at
// each end; the rounding of the ends stays inside them and the middle is the
// same along the bar.
double CapRadius(const PaintRequest& job, bool bVertical) {
    // The radius is limited by the rows kept at each end and by half the thickness. A bar 20 thick
    // and 7 long with a slice of 2 keeps 2 + 4 = 6, so its radius is 6 and not 10. The bar must be
    // at least 2 thick, because std::clamp needs its lower bound not to exceed the upper one.
    const int len = bVertical ? job.H() : job.W();
    const int thick = bVertical ? job.W() : job.H();
    const int slice = bVertical ? job.pic.nSliceY : job.pic.nSliceX;
    const int e = slice + (len + 1) / 2;
    return std::clamp(D(e), 1.0, D(thick) / 2.0);
}

// The direction comes from the shape: taller than wide, or square, counts as vertical.
bool PaintTrack(const PaintRequest& job) {
    const bool bV = job.H() >= job.W();
    const Rgb c = job.Color("color", 0xcfe2c8);
    const double w = D(job.W()), h = D(job.H());
    CRaster& r = job.pic.frames[0];
    const double rad = CapRadius(job, bV);
    // Shades may vary across the bar but not along it. A horizontal track can therefore take a
    // vertical gradient, while a vertical one starts from a plain colour and is shaded column by
    // column below.
    r.FillRoundRect(0.0, 0.0, w, h, rad,
                    bV ? Paint::Solid(c) : Paint::Vertical(Darker(c, 0.08), Lighter(c, 0.2), 0, h));
    if (bV) {
        // Shading across the bar only, so every row is alike.
        for (int x = 0; x < job.W(); ++x) {
            // t is 0 at the centre line and nears 1 at the sides, and squaring it keeps the middle
            // clear. At width 16 column 0 has t = 7.5 / 8 = 0.94, so its opacity is about 0.53.
            const double t = std::abs(D(x) + 0.5 - w / 2.0) / (w / 2.0);
            r.FillRect(D(x), 0.0, D(x) + 1.0, h, Paint::Solid(Darker(c, 0.12)), 0.6 * t * t);
        }
    }
    r.StrokeRoundRect(0.0, 0.0, w, h, rad, 1.0, Darker(c, 0.3));
    return true;
}

// Frames are button states, coloured through StateColor. The thumb is one pixel narrower than the
// picture on each long side, and the corner radius shrinks by the same pixel.
bool PaintThumb(const PaintRequest& job) {
    const bool bV = job.H() >= job.W();
    const Rgb base = job.Color("color", 0x5aa048);
    const double w = D(job.W()), h = D(job.H());
    const double rad = CapRadius(job, bV);
    for (int f = 0; f < job.Frames(); ++f) {
        CRaster& r = job.pic.frames[static_cast<size_t>(f)];
        const Rgb c = StateColor(base, f);
        const double inset = 1.0;
        if (bV) {
            r.FillRoundRect(inset, 0.0, w - inset, h, rad - inset, Paint::Solid(c));
            for (int x = 0; x < job.W(); ++x) {
                // White light from the left: opacity is near 0.28 in the first column and falls to
                // almost nothing in the last.
                const double t = (D(x) + 0.5) / w;
                r.FillRect(D(x), 0.0, D(x) + 1.0, h, Paint::Solid(kWhite), 0.28 * (1.0 - t));
            }
            // The shading ran over whole columns: keep only the thumb's shape.
            CRaster shape(job.W(), job.H());
            // This must be the same rectangle and radius as the body above; otherwise the mask
            // would cut into the thumb or leave shading outside it.
            shape.FillRoundRect(inset, 0.0, w - inset, h, rad - inset, Paint::Solid(kWhite));
            r.MultiplyAlpha(shape.AlphaMask());
            // The border is stroked after the masking, so its outer edge is not trimmed along with
            // the shading.
            r.StrokeRoundRect(inset, 0.0, w - inset, h, rad - inset, 1.0, Darker(c, 0.4));
        } else {
            // The gradient runs across the thickness and is drawn by the rounded shape itself, so
            // no masking is needed in this direction.
            r.FillRoundRect(0.0, inset, w, h - inset, rad - inset,
                            Paint::Vertical(Lighter(c, 0.3), Darker(c, 0.1), 0, h));
            r.StrokeRoundRect(0.0, inset, w, h - inset, rad - inset, 1.0, Darker(c, 0.4));
        }
    }
    return true;
}

// ------------------------------------------------------------------ panels and bands

// A title band over the panel's top; below it the body paint again, so the
// band's lower corners stay square.
void DrawTitleBand(const PaintRequest& job, CRaster& r, const std::string& text, Rgb band, double rad,
                   const Paint& body) {
    // The panel's body has to be in r already, and body must be the very paint it was filled with.
    const double w = D(job.W());
    // A seventh of the height, held between 20 and 30: a panel 175 high gets a band of 25.
    const double tb = std::clamp(D(job.H()) / 7.0, 20.0, 30.0);
    // The band is drawn rad pixels too tall, which puts its rounded lower corners below tb, where
    // the next fill hides them.
    r.FillRoundRect(1.0, 1.0, w - 1.0, tb + rad, rad, Paint::Vertical(Lighter(band, 0.25), band, 1.0, tb));
    // The paint's gradient is tied to the picture's rows and not to this rectangle, so the
    // repainted strip matches the body around it without a seam.
    r.FillRect(1.5, tb, w - 1.5, tb + rad + 1.0, body);
    // The dividing line lies in the first row of the repainted strip and so has to follow it.
    r.FillRect(1.5, tb, w - 1.5, tb + 1.0, Paint::Solid(Darker(band, 0.3)));
    DrawFittedCaption(r, job.pen, text, 6.0, 1.0, w - 12.0, tb - 1.0, I(tb * 0.7), 700, kWhite,
                      Darker(band, 0.5), 1);
}

void DrawBubble(CRaster& r, int dir, Rgb fill, Rgb border) {
    // dir: 0 tail down, 1 up, 2 left, 3 right. The text is laid out centred
    // on the picture: a side tail is short and the body stops as far from
    // the other side, so the text has the same margin left and right.
    const double w = D(r.Width()), h = D(r.Height()), t = dir >= 2 ? 8.0 : 14.0;
    // A side tail takes 8 pixels from both sides: at width 200 the body runs from 9 to 191 and
    // stays centred on 100. A tail up or down takes 14 pixels from its own side only, in the
    // branches below.
    double x0 = dir >= 2 ? 1.0 + t : 1.0, y0 = 1.0, x1 = dir >= 2 ? w - 1.0 - t : w - 1.0, y1 = h - 1.0;
    std::vector<PointF> tail;
    if (dir == 0) {
        y1 -= t;
        // The base of the tail is 18 wide and reaches 2 pixels into the body, so the fills
        // overlap. At height 80 the body ends at 65, the base lies at 63 and the tip at 79.
        tail = {{w * 0.3, y1 - 2.0}, {w * 0.3 + 18.0, y1 - 2.0}, {w * 0.3 + 2.0, h - 1.0}};
    } else if (dir == 1) {
        y0 += t;
        tail = {{w * 0.3, y0 + 2.0}, {w * 0.3 + 18.0, y0 + 2.0}, {w * 0.3 + 2.0, 1.0}};
    } else if (dir == 2) {
        tail = {{x0 + 2.0, h * 0.4}, {x0 + 2.0, h * 0.4 + 18.0}, {1.0, h * 0.4 + 2.0}};
    } else {
        tail = {{x1 - 2.0, h * 0.4}, {x1 - 2.0, h * 0.4 + 18.0}, {w - 1.0, h * 0.4 + 2.0}};
    }
    // Border first, both shapes grown by a pixel; then the fill.
    std::vector<PointF> outer = tail;
    for (PointF& p : outer) {
        p.x += p.x < w / 2.0 ? -1.0 : 1.0;
        p.y += p.y < h / 2.0 ? -1.0 : 1.0;
    }
    // Both border shapes are painted before either fill. If the body were finished first, the
    // tail's border would leave a line across the place where they join.
    r.FillPolygon(outer, border);
    r.FillRoundRect(x0 - 1.0, y0 - 1.0, x1 + 1.0, y1 + 1.0, 13.0, Paint::Solid(border));
    r.FillPolygon(tail, fill);
    r.FillRoundRect(x0, y0, x1, y1, 12.0, Paint::Vertical(Lighter(fill, 0.12), fill, y0, y1));
}

// The colours are looked up per frame with the frame number as the index, so the frames of one
// panel can differ in colour. The bubble and frame styles finish early through continue; the rest
// share the body below.
bool PaintPanel(const PaintRequest& job) {
    const std::string& style = job.Opt("style");
    const double w = D(job.W()), h = D(job.H());
    for (int f = 0; f < job.Frames(); ++f) {
        CRaster& r = job.pic.frames[static_cast<size_t>(f)];
        const Rgb body = job.Color("color", kMint, f);
        const Rgb border = job.Color("color2", kDarkGreen, f);
        if (style == "bubble") {
            // Frames by the seat's place: 0 below (tail down), 1 above, 2 as 0, 3 left, 4 right.
            static const int kDir[] = {0, 1, 0, 2, 3};
            // The min keeps the index inside the table of five: a later frame gets the tail of
            // frame 4.
            DrawBubble(r, kDir[std::min(f, 4)], body, border);
            continue;
        }
        // Two strokes and no fill, so the inside of the frame is left as it was.
        if (style == "frame") {
            r.StrokeRoundRect(0.5, 0.5, w - 0.5, h - 0.5, 6.0, 2.0, border);
            r.StrokeRoundRect(2.5, 2.5, w - 2.5, h - 2.5, 4.0, 1.0, Lighter(border, 0.6));
            continue;
        }
        // Bubble and frame have already been handled, so the names listed here are those that use
        // the common body. The style "plain" has no branch of its own and looks the same as an
        // empty one.
        if (!style.empty() && style != "advert" && style != "plain" && style != "dark")
            return job.Fail("unknown panel style " + style);
        const double rad = std::min(8.0, std::min(w, h) / 4.0);
        Rgb top = Lighter(body, 0.45), bottom = body;
        if (style == "advert") {
            top = 0xfff2b0;
            bottom = 0xf0b030;
        } else if (style == "dark") {
            top = Lighter(body, 0.15);
            bottom = Darker(body, 0.15);
        }
        // Kept in a variable because DrawTitleBand has to repaint part of the body with exactly
        // the same gradient.
        const Paint paint = Paint::Vertical(top, bottom, 0.0, h);
        r.FillRoundRect(0.5, 0.5, w - 0.5, h - 0.5, rad, paint);
        r.StrokeRoundRect(0.5, 0.5, w - 0.5, h - 0.5, rad, 1.5, style == "advert" ? 0x9a5a00 : border);
        r.StrokeRoundRect(2.0, 2.0, w - 2.0, h - 2.0, std::max(rad - 1.5, 0.0), 1.0, kWhite, 0.5);
        const std::string& text = job.Opt("text");
        if (text.empty()) continue;
        if (style == "advert") {
            // The symbol starts at 10 and the text 6 pixels after its end, with 8 left free on the
            // right. At height 50 the symbol is 30 wide and the text starts at 46.
            const double s = h * 0.6;
            DrawSymbol(r, "safe", 10.0, (h - s) / 2.0, s, s, 0x9a5a00);
            DrawFittedCaption(r, job.pen, text, s + 16.0, 0.0, w - s - 24.0, h, I(h * 0.4), 700, 0xb01010,
                              kWhite, 1);
        } else {
            // The band takes the border colour, so header and outline match.
            DrawTitleBand(job, r, text, border, rad, paint);
        }
    }
    return true;
}

// Every style is drawn afresh for each frame, and what a frame number means depends on the style.
// An unknown style fails at the first frame.
bool PaintBar(const PaintRequest& job) {
    const std::string& style = job.Opt("style");
    const double w = D(job.W()), h = D(job.H());
    for (int f = 0; f < job.Frames(); ++f) {
        CRaster& r = job.pic.frames[static_cast<size_t>(f)];
        const Rgb c = job.Color("color", kMint, f);
        const Rgb c2 = job.Color("color2", kDarkGreen, f);
        if (style.empty() || style == "row") {
            r.FillRect(0.0, 0.0, w, h, Paint::Vertical(Lighter(c, 0.3), c, 0.0, h));
            // A slightly darker last row sets stacked rows apart.
            r.FillRect(0.0, h - 1.0, w, h, Paint::Solid(Darker(c, 0.12)));
        } else if (style == "header") {
            r.FillRect(0.0, 0.0, w, h, Paint::Vertical(Lighter(c2, 0.3), c2, 0.0, h));
            r.FillRect(0.0, 0.0, w, 1.0, Paint::Solid(Lighter(c2, 0.5)));
            r.FillRect(0.0, h - 1.0, w, h, Paint::Solid(Darker(c2, 0.35)));
        } else if (style == "divider") {
            // The line runs along the longer side, dark on the first half of its thickness and
            // light on the second, which looks engraved. At a thickness of 1 the dark part takes
            // the whole pixel and the light part is left out.
            const bool bV = h >= w;
            if (bV) {
                r.FillRect(0.0, 0.0, std::max(1.0, w / 2.0), h, Paint::Solid(Darker(c2, 0.2)));
                if (w >= 2.0) r.FillRect(w / 2.0, 0.0, w, h, Paint::Solid(Lighter(c, 0.5)));
            } else {
                r.FillRect(0.0, 0.0, w, std::max(1.0, h / 2.0), Paint::Solid(Darker(c2, 0.2)));
                if (h >= 2.0) r.FillRect(0.0, h / 2.0, w, h, Paint::Solid(Lighter(c, 0.5)));
            }
        } else if (style == "progress") {
            // Frame 0 the track, frame 1 the fill, the same shape.
            const Rgb fill = f == 0 ? 0x2a3a26 : 0x7cd84a;
            r.FillRoundRect(0.0, 0.0, w, h, h / 2.0,
                            Paint::Vertical(f == 0 ? Darker(fill, 0.2) : Lighter(fill, 0.4), fill, 0.0, h));
            r.StrokeRoundRect(0.0, 0.0, w, h, h / 2.0, 1.0, f == 0 ? 0x101810 : 0x2f7a1a);
        } else if (style == "slider-track" || style == "slider-fill") {
            const bool bFill = style == "slider-fill";
            // The groove takes 40 percent of the width but at least 4 pixels, and is centred: at
            // width 20 it is 8 wide and starts at 6. Track and fill use the same geometry, so one
            // lies exactly over the other.
            const double gw = std::max(4.0, w * 0.4);
            const double x0 = (w - gw) / 2.0;
            const Rgb g = bFill ? 0x66cc33 : 0x203020;
            r.FillRoundRect(x0, 0.0, x0 + gw, h, gw / 2.0, Paint::Solid(g));
            if (bFill) r.FillRoundRect(x0 + 1.0, 0.0, x0 + gw / 2.0, h, gw / 4.0, Paint::Solid(kWhite), 0.3);
            r.StrokeRoundRect(x0, 0.0, x0 + gw, h, gw / 2.0, 1.0, bFill ? 0x2f7a1a : 0x0c140c);
        } else if (style == "inputbox") {
            // The middle columns are alike: the box stretches by its middle.
            r.FillRoundRect(0.5, 0.5, w - 0.5, h - 0.5, 3.0, Paint::Vertical(0xf2f2f2, kWhite, 0.0, h));
            r.StrokeRoundRect(0.5, 0.5, w - 0.5, h - 0.5, 3.0, 1.0, 0x7a9a70);
        } else if (style == "inputbar") {
            r.FillRect(0.0, 0.0, w, h, Paint::Vertical(Lighter(c, 0.4), c, 0.0, h));
            r.FillRect(0.0, 0.0, w, 1.0, Paint::Solid(c2));
            r.FillRect(0.0, 1.0, w, 2.0, Paint::Solid(kWhite), 0.6);
        } else if (style == "nameplate") {
            // 0 normal, 1 selected, 2 hovered.
            const Rgb plate = f == 2 ? 0x2f5f3a : 0x1c3a24;
            r.FillRoundRect(0.5, 0.5, w - 0.5, h - 0.5, 6.0,
                            Paint::Vertical(Lighter(plate, 0.25), plate, 0.0, h), 0.88);
            r.StrokeRoundRect(0.5, 0.5, w - 0.5, h - 0.5, 6.0, f == 1 ? 2.0 : 1.0,
                              f == 1 ? 0xffc640 : 0x8fcf7a);
        } else if (style == "sidebar") {
            // 0 top cap, 1 middle (stretched), 2 bottom cap and divider.
            r.FillRect(0.0, 0.0, w, h, Paint::Vertical(Lighter(c2, 0.2), c2, 0.0, h));
            if (f == 0) r.FillRect(0.0, 0.0, w, 2.0, Paint::Solid(Lighter(c2, 0.6)));
            if (f == 2) r.FillRect(0.0, h - 2.0, w, h, Paint::Solid(Darker(c2, 0.4)));
        } else if (style == "chat-top" || style == "chat-mid" || style == "chat-bottom") {
            // The three pieces share the two side lines, while the top and bottom lines belong to
            // the outer pieces. Stacked, they form one closed box with a middle that can repeat.
            r.FillRect(0.0, 0.0, w, h, Paint::Solid(c));
            r.FillRect(0.0, 0.0, 1.0, h, Paint::Solid(c2));
            r.FillRect(w - 1.0, 0.0, w, h, Paint::Solid(c2));
            if (style == "chat-top") r.FillRect(0.0, 0.0, w, 1.0, Paint::Solid(c2));
            if (style == "chat-bottom") r.FillRect(0.0, h - 1.0, w, h, Paint::Solid(c2));
        } else if (style == "total") {
            r.FillRect(0.0, 0.0, w, h, Paint::Vertical(0xfff4c8, 0xf3d57a, 0.0, h));
            r.FillRect(0.0, 0.0, w, 1.0, Paint::Solid(0xb08a2a));
            r.FillRect(0.0, h - 1.0, w, h, Paint::Solid(0xb08a2a));
        } else {
            return job.Fail("unknown bar style " + style);
        }
    }
    return true;
}

// ------------------------------------------------------------------ captions

bool PaintLabel(const PaintRequest& job) {
    const std::string& style = job.Opt("style");
    const std::string& text = job.Opt("text");
    // A label consists of its text, so an item without any is an error here and not a blank
    // picture.
    if (text.empty()) return job.Fail("a label needs text=");
    const double w = D(job.W()), h = D(job.H());
    for (int f = 0; f < job.Frames(); ++f) {
        CRaster& r = job.pic.frames[static_cast<size_t>(f)];
        if (style.empty()) {
            // Small captions get a thinner outline: a wide one fills their strokes.
            const int ow = h >= 30.0 ? 2 : 1;
            // The height of 30 switches outline, margin and text size together. Height 40 gives
            // text up to 25 high and height 20 up to 16; the margin is 6 percent of the width, so
            // 12 at width 200 and the cap of 16 at width 400.
            const double mx = h >= 30.0 ? std::min(16.0, w * 0.06) : 1.0;
            DrawFittedCaption(r, job.pen, text, mx, 0.0, w - 2.0 * mx, h, I(h * (h >= 30.0 ? 0.62 : 0.8)),
                              700, job.Color("ink", kGold), job.Color("color2", kBrown), ow);
        } else if (style == "plain") {
            // With an outline width of 0 DrawCaptionAt skips the outline, so the 0 passed as its
            // colour is not used.
            DrawFittedCaption(r, job.pen, text, 1.0, 0.0, w - 2.0, h, I(h * 0.85), 700,
                              job.Color("ink", 0x2b4a1a), 0, 0);
        } else if (style == "stamp") {
            const Rgb ink = job.Color("ink", 0xd42020);
            r.FillRoundRect(1.0, 1.0, w - 1.0, h - 1.0, 6.0, Paint::Solid(kWhite), 0.85);
            r.StrokeRoundRect(1.0, 1.0, w - 1.0, h - 1.0, 6.0, 2.5, ink);
            DrawFittedCaption(r, job.pen, text, 5.0, 2.0, w - 10.0, h - 4.0, I(h * 0.65), 700, ink, 0, 0);
        } else if (style == "badge") {
            // A corner badge over a tile: the rest stays transparent.
            const double rad = std::max(8.0, std::min(w, h) * 0.2);
            // The centre lies 2 pixels more than the radius from both edges, which leaves room for
            // the ring. A tile of 60 by 80 gets a radius of 12, a centre at 14, 14 and a character
            // 17 high.
            const double cx = rad + 2.0, cy = rad + 2.0;
            const Rgb c = job.Color("color", 0xe0401a);
            r.FillEllipse(cx, cy, rad, rad, Paint::Vertical(Lighter(c, 0.3), c, cy - rad, cy + rad));
            r.StrokeEllipse(cx, cy, rad, rad, 1.5, 0xfff0a0);
            DrawCaptionAt(r, job.pen, text, cx, cy, I(rad * 1.4), 700, kWhite, Darker(c, 0.5), 1, 1.0);
        } else if (style == "burst") {
            const double cx = w / 2.0, cy = h / 2.0;
            // Sixteen rays 22.5 degrees apart, every second one shorter. The factor w / h
            // stretches them sideways on a wide picture: at 120 by 60 a long ray of 30 reaches 60
            // across, which is the full half width.
            for (int k = 0; k < 16; ++k) {
                const double a = k * kPi / 8.0;
                const double len = (k % 2 ? 0.42 : 0.5) * std::min(w, h);
                r.Line(cx, cy, cx + std::cos(a) * len * w / h, cy + std::sin(a) * len, 3.0, 0xffe070, 0.7);
            }
            r.FillEllipse(cx, cy, std::min(w, h) * 0.32 * w / h, std::min(w, h) * 0.32,
                          Paint::Solid(0xfff4b0), 0.8);
            DrawFittedCaption(r, job.pen, text, 0.0, 0.0, w, h, I(h * 0.8), 700, 0xe02010, kWhite, 2);
        } else {
            return job.Fail("unknown label style " + style);
        }
    }
    return true;
}

// Digit and glyph strips: every cell drawn at one height and one baseline, so
// a label of mixed characters lines up. A single-byte character stays in the
// left half of its frame, the half the label gives it.
bool PaintCells(const PaintRequest& job, const std::vector<std::string>& chars) {
    const Rgb ink = job.Color("ink", kGold);
    const Rgb outline = job.Color("color2", kBrown);
    // Small cells get no outline: it would fill their strokes.
    const int ow = job.H() >= 24 ? 2 : job.H() >= 18 ? 1 : 0;
    // A two-byte string is a double-byte GBK character, which needs the full width of the cell.
    bool bAnyDouble = false;
    for (const std::string& c : chars) bAnyDouble = bAnyDouble || c.size() == 2;
    // A single-byte character is half as wide as it is high, so a strip of these alone is fitted
    // as if the frame were twice as wide. A 16 by 32 frame gives min(32, 32) less the outline of 2
    // on both sides, so 28.
    const int fw = bAnyDouble ? job.W() : job.W() * 2;  // digits fill the whole frame width
    int fh = std::min(job.H(), fw) - 2 * ow;
    // The first pass renders all the characters and joins their ink rows into one range; the
    // second draws them. Centring each one by its own ink would lift a comma to the middle of the
    // line.
    std::vector<CMask> masks;
    int top = job.H(), bottom = 0;
    for (const std::string& c : chars) {
        masks.push_back(job.pen.Render(c, fh, 700, kFaceHei));
        int l = 0, t = 0, r = 0, b = 0;
        if (masks.back().InkBounds(&l, &t, &r, &b)) {
            top = std::min(top, t);
            bottom = std::max(bottom, b);
        }
    }
    // The range starts inverted, so it stays that way when no character has ink. The frames then
    // remain blank, which counts as success.
    if (bottom <= top) return true;
    // One offset for the whole strip. With 32 rows and joint ink in rows 6 to 24, y is 7 - 6 = 1,
    // which puts the ink in rows 7 to 25 with 7 free above and below.
    const int y = (job.H() - (bottom - top)) / 2 - top;
    for (size_t i = 0; i < chars.size(); ++i) {
        const CMask& m = masks[i];
        int l = 0, t = 0, r = 0, b = 0;
        // A character without ink, such as a space, keeps an empty frame but still uses up its
        // index.
        if (!m.InkBounds(&l, &t, &r, &b)) continue;
        const bool bHalf = chars[i].size() == 1 && bAnyDouble;
        const int boxW = bHalf ? job.W() / 2 : job.W();
        // Across, each character is centred by its own ink, and subtracting l removes the blank
        // columns on its left.
        const int x = (boxW - (r - l)) / 2 - l;
        // Character i goes to frame i, so the item has to declare at least as many frames as there
        // are characters.
        CRaster& fr = job.pic.frames[i];
        if (ow > 0) fr.DrawMask(m.Dilated(ow), x, y, outline);
        fr.DrawMask(m, x, y, ink);
    }
    return true;
}

bool PaintDigits(const PaintRequest& job) {
    std::vector<std::string> chars;
    // Ten single-byte characters, so the item needs ten frames and PaintCells uses the full frame
    // width for each.
    for (char d = '0'; d <= '9'; ++d) chars.emplace_back(1, d);
    return PaintCells(job, chars);
}

bool PaintGlyphs(const PaintRequest& job) {
    // One frame for each character of the text, in the order of the text.
    return PaintCells(job, SplitGbkChars(job.Opt("text")));
}

// ------------------------------------------------------------------ patterns

bool PaintPattern(const PaintRequest& job) {
    // A pattern is a single picture: frame 0 is the one painted, whatever the style.
    const std::string& style = job.Opt("style");
    CRaster& r = job.pic.frames[0];
    const double w = D(job.W()), h = D(job.H());
    const Rgb c = job.Color("color", kGreen);
    const Rgb c2 = job.Color("color2", kDarkGreen);
    if (style == "titlebar") {
        r.FillRect(0.0, 0.0, w, h, Paint::Vertical(Lighter(c, 0.35), c2, 0.0, h));
        r.FillRect(0.0, 0.0, w, 1.0, Paint::Solid(Lighter(c, 0.7)));
        r.FillRect(0.0, h / 2.0, w, h, Paint::Solid(kWhite), 0.06);
        r.FillRect(0.0, h - 1.0, w, h, Paint::Solid(Darker(c2, 0.4)));
    } else if (style == "edge") {
        const bool bV = h >= w;
        for (int i = 0; i < (bV ? job.W() : job.H()); ++i) {
            // The blend runs across the thin side and is sampled at pixel centres, so 4 pixels
            // give 0.125, 0.375, 0.625 and 0.875. Along the edge the colour does not change.
            const double t = (D(i) + 0.5) / (bV ? w : h);
            const Rgb k = MixRgb(Lighter(c, 0.2), c2, t);
            if (bV)
                r.FillRect(D(i), 0.0, D(i) + 1.0, h, Paint::Solid(k));
            else
                r.FillRect(0.0, D(i), w, D(i) + 1.0, Paint::Solid(k));
        }
    } else if (style == "felt") {
        // Tileable: the grain repeats with the picture's size.
        for (int y = 0; y < job.H(); ++y) {
            for (int x = 0; x < job.W(); ++x) {
                // The noise depends on nothing but the pixel's position, so each run produces the
                // same felt.
                const double n = Hash01(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 7u);
                // The two diagonals repeat every 4 pixels, so the weave itself joins at the tile's
                // edges when width and height are multiples of 4.
                const double weave = ((x + y) % 4 == 0 ? 0.04 : 0.0) + ((x - y + 64) % 4 == 0 ? 0.02 : 0.0);
                // The weight stays below 0.7 + 0.06 * 4 = 0.94, so the mix does not go past the
                // lighter colour.
                r.SetPixel(x, y, MixRgb(Darker(c, 0.08), Lighter(c, 0.08), n * 0.7 + weave * 4.0), 255);
            }
        }
    } else if (style == "halo") {
        const double cx = w / 2.0, cy = h / 2.0, rad = std::min(w, h) / 2.0;
        for (int y = 0; y < job.H(); ++y) {
            for (int x = 0; x < job.W(); ++x) {
                const double d = std::hypot(D(x) + 0.5 - cx, D(y) + 0.5 - cy) / rad;
                // The square makes the light fall off quickly: alpha is about 140 at the centre,
                // 35 at half the radius and 0 from the rim outwards, where the pixels are left
                // untouched.
                const double a = d >= 1.0 ? 0.0 : (1.0 - d) * (1.0 - d) * 0.55;
                if (a > 0.0) r.SetPixel(x, y, c, static_cast<uint8_t>(std::lround(a * 255.0)));
            }
        }
    } else if (style == "splitter") {
        for (int x = 0; x < job.W(); ++x) {
            const double t = (D(x) + 0.5) / w;
            // The lightest column lies 30 percent from the left. The weight of c2 rises to about
            // 0.42 at the left edge and stays just under 1 at the right.
            r.FillRect(D(x), 0.0, D(x) + 1.0, h,
                       Paint::Solid(MixRgb(Lighter(c, 0.3), c2, std::abs(t - 0.3) * 1.4)));
        }
    } else if (style == "shadow") {
        // Dark at the top, fading downward and toward both ends.
        for (int y = 0; y < job.H(); ++y) {
            for (int x = 0; x < job.W(); ++x) {
                const double ty = 1.0 - (D(y) + 0.5) / h;
                // The fade at the ends covers 12 pixels, or half the width on a narrow picture.
                // Column 2 of a picture 100 wide has 2.5 / 12 = 0.21 of the full shade, and from
                // column 12 the min caps it at 1.
                const double ex = std::min(D(x) + 0.5, w - D(x) - 0.5) / std::min(12.0, w / 2.0);
                const double a = 0.6 * ty * ty * std::min(1.0, ex);
                if (a > 0.0) r.SetPixel(x, y, 0x000000, static_cast<uint8_t>(std::lround(a * 255.0)));
            }
        }
    } else if (style == "plate") {
        r.FillRoundRect(1.0, 1.0, w - 1.0, h - 1.0, 10.0, Paint::Vertical(0x30502c, 0x14281a, 0.0, h), 0.75);
        r.StrokeRoundRect(1.0, 1.0, w - 1.0, h - 1.0, 10.0, 2.5, 0xf2c84a);
        r.StrokeRoundRect(4.0, 4.0, w - 4.0, h - 4.0, 7.0, 1.0, 0xfff0b0, 0.6);
    } else {
        return job.Fail("unknown pattern style " + style);
    }
    return true;
}

// ------------------------------------------------------------------ the turn clock

// Frame 2p points at seat p (0 left, 2 top, 4 right, 6 bottom), odd frames
// between them. The turn counter's digits (up to three) stand on the middle
// of the face: it stays plain there, and the pointer is a short wedge at the
// rim.
bool PaintClock(const PaintRequest& job) {
    const double w = D(job.W()), h = D(job.H());
    const double cx = w / 2.0, cy = h / 2.0, rad = std::min(w, h) / 2.0 - 1.0;
    for (int f = 0; f < job.Frames(); ++f) {
        CRaster& r = job.pic.frames[static_cast<size_t>(f)];
        r.FillEllipse(cx, cy, rad, rad, Paint::Vertical(0x2c4a30, 0x101c12, cy - rad, cy + rad), 0.85);
        r.StrokeEllipse(cx, cy, rad, rad, 3.0, 0xe8b840);
        // Each frame turns the pointer 45 degrees clockwise from the left: frame 0 gives 180
        // degrees, frame 2 gives 90, frame 4 gives 0 and frame 6 gives -90.
        const double a = (180.0 - 45.0 * f) * kPi / 180.0;
        // The sine is negated because rows grow downward: at 90 degrees dy is -1, which points up.
        const double dx = std::cos(a), dy = -std::sin(a);
        const double tipR = rad - 4.0, baseR = rad * 0.67, half = rad * 0.17;
        const PointF tip{cx + dx * tipR, cy + dy * tipR};
        // The base corners lie half a base to either side along (-dy, dx), the direction at right
        // angles to the pointer. For a radius of 30 the tip is 26 from the centre, the base 20.1
        // and each corner 5.1 off the axis.
        const PointF b0{cx + dx * baseR - dy * half, cy + dy * baseR + dx * half};
        const PointF b1{cx + dx * baseR + dy * half, cy + dy * baseR - dx * half};
        r.FillPolygon({tip, b0, b1}, 0xffd34d);
        r.Line(tip.x, tip.y, b0.x, b0.y, 1.0, 0x7a4a00);
        r.Line(tip.x, tip.y, b1.x, b1.y, 1.0, 0x7a4a00);
        r.Line(b0.x, b0.y, b1.x, b1.y, 1.0, 0x7a4a00);
    }
    return true;
}

// ------------------------------------------------------------------ dice

void DrawDie(CRaster& r, int value, Rgb face, Rgb pip) {
    const double w = D(r.Width()), h = D(r.Height());
    // The die is a centred square 2 pixels smaller than the shorter side, so it keeps its shape in
    // an oblong picture.
    const double s = std::min(w, h) - 2.0, x0 = (w - s) / 2.0, y0 = (h - s) / 2.0;
    r.FillRoundRect(x0, y0, x0 + s, y0 + s, s * 0.18, Paint::Vertical(kWhite, face, y0, y0 + s));
    r.StrokeRoundRect(x0, y0, x0 + s, y0 + s, s * 0.18, 1.0, 0x707070);
    // Pip centres as fractions of the die's side, indexed by the value; row 0 is empty so that the
    // value needs no shift. The value must be 0 to 6 to stay inside the table, and PaintDice
    // passes 1 to 6.
    static const double kPips[7][6][2] = {
        {},
        {{0.5, 0.5}},
        {{0.28, 0.28}, {0.72, 0.72}},
        {{0.26, 0.26}, {0.5, 0.5}, {0.74, 0.74}},
        {{0.28, 0.28}, {0.72, 0.28}, {0.28, 0.72}, {0.72, 0.72}},
        {{0.26, 0.26}, {0.74, 0.26}, {0.5, 0.5}, {0.26, 0.74}, {0.74, 0.74}},
        {{0.28, 0.24}, {0.72, 0.24}, {0.28, 0.5}, {0.72, 0.5}, {0.28, 0.76}, {0.72, 0.76}},
    };
    // The single pip of the one is larger: on a side of 50 its radius is 8, against 4.5 for the
    // others.
    const double pr = s * (value == 1 ? 0.16 : 0.09);
    // One and four are red whatever the pip colour, as is usual on East Asian dice.
    const Rgb c = value == 1 || value == 4 ? 0xd01818 : pip;
    for (int i = 0; i < value; ++i) {
        r.FillEllipse(x0 + s * kPips[value][i][0], y0 + s * kPips[value][i][1], pr, pr, Paint::Solid(c));
    }
}

bool PaintDice(const PaintRequest& job) {
    const Rgb face = job.Color("color", 0xeeeeee);
    const Rgb pip = job.Color("ink", 0x202020);
    // Exactly six frames means the full set of faces in order, and value is then ignored. With
    // another count just frame 0 is painted, with the face that value names.
    if (job.Frames() == 6) {
        for (int f = 0; f < 6; ++f) DrawDie(job.pic.frames[static_cast<size_t>(f)], f + 1, face, pip);
        return true;
    }
    const int v = std::atoi(job.Opt("value").c_str());
    // A value that is missing or not a number reads as 0 and is turned down here, before it can
    // index the pip table.
    if (v < 1 || v > 6) return job.Fail("a one-frame die needs value=1..6");
    DrawDie(job.pic.frames[0], v, face, pip);
    return true;
}

// ------------------------------------------------------------------ animations

// Text with dots that come one by one (a waiting loop).
void AnimDots(const PaintRequest& job) {
    const std::string& text = job.Opt("text");
    const double w = D(job.W()), h = D(job.H());
    // The height is fitted with all three dots included, and the block is centred at that width.
    // The text therefore stays still while the dots come and go.
    const int fh = CTextPen::FitHeight(text + "...", job.W() - 36, std::min(I(h * 0.5), 40));
    const double tw = D(CTextPen::Advance(text, fh)), dw = D(CTextPen::Advance("...", fh));
    const double x0 = (w - tw - dw) / 2.0;
    for (int f = 0; f < job.Frames(); ++f) {
        CRaster& r = job.pic.frames[static_cast<size_t>(f)];
        r.FillRoundRect(1.0, h * 0.15, w - 1.0, h * 0.85, h * 0.2, Paint::Solid(0x102010), 0.55);
        DrawCaptionAt(r, job.pen, text, x0 + tw / 2.0, h / 2.0, fh, 700, kGold, kBrown, 2, 1.0);
        // The count goes 0, 1, 2, 3 and starts over, so the loop closes evenly when the number of
        // frames is a multiple of 4.
        const int dots = f % 4;
        for (int d = 0; d < dots; ++d) {
            // Each dot sits in the middle of its third of the dots' advance: with dw 30 they lie
            // 5, 15 and 25 after the text, below the middle line by 0.3 of the font height.
            r.FillEllipse(x0 + tw + dw * (D(d) + 0.5) / 3.0, h / 2.0 + D(fh) * 0.3, fh * 0.09, fh * 0.09,
                          Paint::Solid(kGold));
        }
    }
}

// Brightness that swells and falls back (a looping mark).
void AnimPulse(const PaintRequest& job) {
    const std::string& text = job.Opt("text");
    const std::string& icon = job.Opt("icon");
    const double w = D(job.W()), h = D(job.H());
    for (int f = 0; f < job.Frames(); ++f) {
        CRaster& r = job.pic.frames[static_cast<size_t>(f)];
        // Half a sine wave over the loop. With 8 frames it is 0 at frame 0, 1 at frame 4 and 0.38
        // at frame 7, so the jump back to frame 0 continues the fall and does not show the same
        // frame twice.
        const double phase = std::sin(kPi * D(f) / D(job.Frames()));
        r.FillRoundRect(1.0, 1.0, w - 1.0, h - 1.0, h * 0.3, Paint::Solid(0x0c2a14), 0.6 + 0.15 * phase);
        r.StrokeRoundRect(1.0, 1.0, w - 1.0, h - 1.0, h * 0.3, 2.0, MixRgb(0x8fcf7a, 0xfff070, phase));
        double x = 8.0;
        if (!icon.empty()) {
            const double s = h * 0.7;
            DrawSymbol(r, icon, x, (h - s) / 2.0, s, s, MixRgb(kWhite, 0xfff070, phase));
            // The caption gets what is left after the icon: at height 40 the icon is 28 wide and
            // the text starts at 8 + 28 + 4 = 40.
            x += s + 4.0;
        }
        DrawFittedCaption(r, job.pen, text, x, 0.0, w - x - 8.0, h, I(h * 0.55), 700,
                          MixRgb(kGold, 0xffffff, phase * 0.6), kBrown, 2);
    }
}

// Played once: the text grows in and stays; the last frames hold the full picture.
void AnimZoom(const PaintRequest& job) {
    const std::string& text = job.Opt("text");
    const double w = D(job.W()), h = D(job.H());
    const int full = CTextPen::FitHeight(text, job.W() - 16, I(h * 0.62));
    const int n = job.Frames();
    for (int f = 0; f < n; ++f) {
        CRaster& r = job.pic.frames[static_cast<size_t>(f)];
        // t reaches 1 at frame n - 3 and is held by the min. With 10 frames it is (f + 1) / 8, so
        // frames 7, 8 and 9 are fully grown.
        const double t = std::min(1.0, D(f + 1) / D(std::max(1, n - 2)));
        // The first fully grown frame overshoots to 1.08 of the size and the two after it settle
        // at 1.0, which gives the landing a small bounce.
        const double s = 0.35 + 0.65 * t + (f == n - 3 ? 0.08 : 0.0);
        const double bandH = h * (0.4 + 0.5 * t);
        r.FillRoundRect(4.0, (h - bandH) / 2.0, w - 4.0, (h + bandH) / 2.0, bandH * 0.3,
                        Paint::Vertical(0x7a1010, 0x400808, 0.0, h), 0.5 + 0.35 * t);
        r.StrokeRoundRect(4.0, (h - bandH) / 2.0, w - 4.0, (h + bandH) / 2.0, bandH * 0.3, 2.0, 0xffd34d, t);
        DrawCaptionAt(r, job.pen, text, w / 2.0, h / 2.0, std::max(8, I(full * s)), 700, kGold, kBrown, 3,
                      0.4 + 0.6 * t);
    }
}

// The plate stays the same and the caption's ink alternates between even and odd frames, so an
// even number of frames loops without showing one colour twice in a row.
void AnimBlink(const PaintRequest& job) {
    const std::string& text = job.Opt("text");
    const double w = D(job.W()), h = D(job.H());
    for (int f = 0; f < job.Frames(); ++f) {
        CRaster& r = job.pic.frames[static_cast<size_t>(f)];
        r.FillRoundRect(1.0, 1.0, w - 1.0, h - 1.0, h * 0.25, Paint::Solid(0x102010), 0.55);
        DrawFittedCaption(r, job.pen, text, 8.0, 0.0, w - 16.0, h, I(h * 0.5), 700, f % 2 ? 0xfff4c0 : kGold,
                          kBrown, 2);
    }
}

// The claim animations, played once: a ring bursts, the character lands and
// stays; the last frame shows it whole.
void AnimClaim(const PaintRequest& job) {
    const std::string& text = job.Opt("text");
    const double w = D(job.W()), h = D(job.H());
    const double cx = w / 2.0, cy = h / 2.0;
    const int n = job.Frames();
    const Rgb ink = job.Color("ink", 0xffd040);
    for (int f = 0; f < n; ++f) {
        CRaster& r = job.pic.frames[static_cast<size_t>(f)];
        // t runs from 0 on the first frame to exactly 1 on the last. The division needs at least
        // two frames.
        const double t = D(f) / D(n - 1);
        const double ringR = h * (0.2 + 0.3 * t);
        const double fade = 1.0 - t;
        // Twelve short rays form the ring. It grows from 0.2 to 0.5 of the height, turns by half a
        // radian over the run and fades from 0.9 to 0.1.
        for (int k = 0; k < 12; ++k) {
            const double a = k * kPi / 6.0 + t * 0.5;
            r.Line(cx + std::cos(a) * ringR * 0.8 * w / h, cy + std::sin(a) * ringR * 0.8,
                   cx + std::cos(a) * ringR * 1.25 * w / h, cy + std::sin(a) * ringR * 1.25, 3.0, 0xfff0a0,
                   0.8 * fade + 0.1);
        }
        r.FillEllipse(cx, cy, h * 0.42, h * 0.42, Paint::Solid(0x601010),
                      0.35 + 0.25 * std::min(1.0, t * 2.0));
        // The scale falls from 1.35 to 1.0 at t = 0.5, where both branches agree, so there is no
        // jump. The opacity below is full from t = 0.44, just before the character has landed.
        const double s = t < 0.5 ? 1.35 - 0.7 * t : 1.0;  // lands from large
        DrawCaptionAt(r, job.pen, text, cx, cy, std::max(8, I(h * 0.6 * s)), 700, ink, 0x600000, 3,
                      std::min(1.0, 0.3 + t * 1.6));
    }
}

// The wild-tile draw effect, played once: a gold glow swells around the tile's
// place with turning rays and fades; the last frame keeps a faint glow.
void AnimGlow(const PaintRequest& job) {
    const double w = D(job.W()), h = D(job.H());
    const double cx = w / 2.0, cy = h / 2.0;
    const int n = job.Frames();
    for (int f = 0; f < n; ++f) {
        CRaster& r = job.pic.frames[static_cast<size_t>(f)];
        const double t = D(f) / D(n - 1);
        // The strength starts at 1 and sinks towards 0.45, then drops to 0.3 on the last frame. It
        // scales the glow, the rays, the frame and the sparks alike. As in AnimClaim, t needs at
        // least two frames.
        const double strength = f == n - 1 ? 0.3 : 1.0 - 0.55 * t;
        for (int y = 0; y < job.H(); ++y) {
            for (int x = 0; x < job.W(); ++x) {
                // Distances are measured in half widths and half heights, so the glow is an
                // ellipse that just touches the picture's edges.
                const double dx = (D(x) + 0.5 - cx) / (w / 2.0), dy = (D(y) + 0.5 - cy) / (h / 2.0);
                const double d = std::sqrt(dx * dx + dy * dy);
                const double a = d >= 1.0 ? 0.0 : (1.0 - d) * 0.75 * strength;
                if (a > 0.0) r.Blend(x, y, 0xffd040, a);
            }
        }
        for (int k = 0; k < 12; ++k) {
            // The rays stand 30 degrees apart and turn by 60 degrees in all, so the last frame has
            // them at the same angles as the first.
            const double a = k * kPi / 6.0 + t * kPi / 3.0;
            const double len = std::min(w, h) * 0.5;
            r.Line(cx, cy, cx + std::cos(a) * len, cy + std::sin(a) * len, 3.0, 0xfff4b0, 0.6 * strength);
        }
        // The tile's place: a glowing frame; the tile itself is drawn by the view.
        r.StrokeRoundRect(8.0, 8.0, w - 8.0, h - 8.0, 6.0, 4.0, 0xffb020, 0.9 * strength);
        r.StrokeRoundRect(10.0, 10.0, w - 10.0, h - 10.0, 5.0, 1.5, kWhite, strength);
        for (int k = 0; k < 5; ++k) {
            // Five sparks 72 degrees apart move on by 25 degrees each frame. Their radius of 2 to
            // 4 comes from Hash01 with the spark and frame numbers, so it varies but is the same
            // on each run.
            const double a = (k * 72.0 + f * 25.0) * kPi / 180.0;
            const double sr = 2.0 + 2.0 * Hash01(static_cast<uint32_t>(k), static_cast<uint32_t>(f), 11u);
            r.FillEllipse(cx + std::cos(a) * w * 0.42, cy + std::sin(a) * h * 0.42, sr, sr,
                          Paint::Solid(kWhite), strength);
        }
    }
}

// A marker that bobs down and back.
bool AnimBounce(const PaintRequest& job) {
    // The conditional yields a temporary string in both cases, and binding it to a const reference
    // keeps it alive until the function returns.
    const std::string& icon = job.Opt("icon").empty() ? std::string("arrow-down") : job.Opt("icon");
    const double w = D(job.W()), h = D(job.H());
    static const double kOffset[] = {0.0, 1.5, 3.0, 1.5};
    for (int f = 0; f < job.Frames(); ++f) {
        CRaster& r = job.pic.frames[static_cast<size_t>(f)];
        const double dy = kOffset[f % 4];
        // The symbol is 3 pixels shorter than the picture, which is the largest offset, so it
        // still fits at its lowest point. At height 24 it is 21 high and ends at row 24.
        if (!DrawSymbol(r, icon, 0.0, dy, w, h - 3.0, job.Color("color", 0xffd020)))
            return job.Fail("unknown icon " + icon);
    }
    return true;
}

// A small picture that glints (markup icons).
bool AnimSparkle(const PaintRequest& job) {
    const std::string& icon = job.Opt("icon");
    const std::string& text = job.Opt("text");
    const double w = D(job.W()), h = D(job.H());
    for (int f = 0; f < job.Frames(); ++f) {
        CRaster& r = job.pic.frames[static_cast<size_t>(f)];
        const Rgb c = job.Color("color", 0x3a7bd5);
        // An icon takes precedence; without one the text is drawn on a small rounded plate.
        if (!icon.empty()) {
            if (!DrawSymbol(r, icon, 0.0, 0.0, w, h, c)) return job.Fail("unknown icon " + icon);
        } else {
            r.FillRoundRect(0.5, 0.5, w - 0.5, h - 0.5, 3.0, Paint::Vertical(Lighter(c, 0.3), c, 0.0, h));
            DrawFittedCaption(r, job.pen, text, 1.0, 0.0, w - 2.0, h, I(h * 0.85), 700, kWhite,
                              Darker(c, 0.5), 0);
        }
        // The glint travels across.
        const double gx = w * (0.2 + 0.6 * D(f) / D(std::max(1, job.Frames() - 1)));
        // gx goes from 20 to 80 percent of the width: 4, 8, 12 and 16 for 4 frames at width 20. A
        // single frame keeps the glint at 20 percent.
        r.Line(gx - 2.0, h * 0.2, gx + 2.0, h * 0.8, 1.5, kWhite, 0.8);
        r.FillEllipse(gx, h * 0.3, 1.5, 1.5, Paint::Solid(kWhite));
    }
    return true;
}

bool PaintAnim(const PaintRequest& job) {
    const std::string& style = job.Opt("style");
    // These five styles draw the text as their main content, so it is required here once and their
    // painters return nothing. Bounce and sparkle can still fail on an unknown icon, which is why
    // their results are passed on.
    const bool bText =
        style == "dots" || style == "pulse" || style == "zoom" || style == "blink" || style == "claim";
    if (bText && job.Opt("text").empty()) return job.Fail("the animation style " + style + " needs text=");
    if (style == "dots") {
        AnimDots(job);
    } else if (style == "pulse") {
        AnimPulse(job);
    } else if (style == "zoom") {
        AnimZoom(job);
    } else if (style == "blink") {
        AnimBlink(job);
    } else if (style == "claim") {
        AnimClaim(job);
    } else if (style == "glow") {
        AnimGlow(job);
    } else if (style == "bounce") {
        return AnimBounce(job);
    } else if (style == "sparkle") {
        return AnimSparkle(job);
    } else {
        return job.Fail("unknown animation style " + style);
    }
    return true;
}

}  // namespace

// ------------------------------------------------------------------ shared

Rgb PaintRequest::Color(const char* pszKey, Rgb fallback, int nIndex) const {
    // A missing key gives the fallback without any parsing; a key that is present goes to ParseRgb
    // along with the fallback and the index.
    return item.Has(pszKey) ? ParseRgb(Opt(pszKey), fallback, nIndex) : fallback;
}

const std::string& PaintRequest::Opt(const char* pszKey) const {
    // Static, because the function returns a reference: a local string would be gone by the time
    // the caller reads it.
    static const std::string kEmpty;
    return item.Get(pszKey, kEmpty);
}

// Stores the reason and returns false, so a painter can report and leave in one statement. It can
// be const because error refers to the string that PaintAsset owns.
bool PaintRequest::Fail(const std::string& why) const {
    error = why;
    return false;
}

// The way in for painters in other source files, since DrawCaptionAt is in the unnamed namespace.
void DrawCaption(CRaster& r, CTextPen& pen, const std::string& gbk, double cx, double cy, int nHeight,
                 int nWeight, Rgb ink, Rgb outline, int nOutline, double opacity) {
    DrawCaptionAt(r, pen, gbk, cx, cy, nHeight, nWeight, ink, outline, nOutline, opacity);
}

void DrawMaskCentred(CRaster& r, const CMask& ink, double x, double y, double w, double h, Rgb c,
                     double opacity) {
    // The small subtraction makes exact halves round down, to the left and up: a mask 5 wide in a
    // box 10 wide at x 0 gives 2.499 and lands at 2, not 3. The mask is centred as a whole, blank
    // rows included.
    r.DrawMask(ink, I(x + (w - D(ink.w)) / 2.0 - 0.001), I(y + (h - D(ink.h)) / 2.0 - 0.001), c, opacity);
}

// Repeatable noise from three numbers, from 0 up to but not including 1. Unsigned arithmetic wraps
// by definition, so the results agree on every platform; changing a constant here changes the
// pictures drawn with it.
double Hash01(uint32_t a, uint32_t b, uint32_t c) {
    uint32_t x = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
    x ^= x >> 15;
    x *= 0x2C1B3C6Du;
    x ^= x >> 12;
    x *= 0x297A2D39u;
    x ^= x >> 15;
    // The low 24 bits divided by 2 to the power 24, so the largest result is just below 1.
    return static_cast<double>(x & 0xFFFFFFu) / static_cast<double>(0x1000000);
}

// The picture is built in a local and moved to pOut on success alone, so a failure leaves pOut as
// it was and puts the reason in pError. An unknown kind ends the same way, because ok starts as
// false.
bool PaintAsset(const AssetItem& item, CTextPen& pen, AssetPicture* pOut, std::string* pError) {
    AssetPicture pic;
    pic.nWidth = item.nWidth;
    pic.nHeight = item.nHeight;
    // Each frame starts as its own copy of a new raster of the item's size.
    pic.frames.assign(static_cast<size_t>(item.nFrames), CRaster(item.nWidth, item.nHeight));
    pic.delays = item.delays;
    // The slice values have to be in place before painting: CapRadius reads them from the picture
    // to shape the scroll-bar ends.
    pic.bSlice = item.bSlice;
    pic.nSliceX = item.nSliceX;
    pic.nSliceY = item.nSliceY;
    std::string error;
    // The job is const, yet the painters write frames and the error through it, because it refers
    // to the locals above. They must therefore outlive it.
    const PaintRequest job{item, pen, pic, error};
    const std::string& k = item.strKind;
    bool ok = false;
    if (k == "button") {
        ok = PaintButton(job);
    } else if (k == "check") {
        ok = PaintCheck(job);
    } else if (k == "board") {
        ok = PaintBoard(job);
    } else if (k == "track") {
        ok = PaintTrack(job);
    } else if (k == "thumb") {
        ok = PaintThumb(job);
    } else if (k == "panel") {
        ok = PaintPanel(job);
    } else if (k == "bar") {
        ok = PaintBar(job);
    } else if (k == "label") {
        ok = PaintLabel(job);
    } else if (k == "digits") {
        ok = PaintDigits(job);
    } else if (k == "glyphs") {
        ok = PaintGlyphs(job);
    } else if (k == "pattern") {
        ok = PaintPattern(job);
    } else if (k == "icon") {
        ok = PaintIconKind(job);
    } else if (k == "clock") {
        ok = PaintClock(job);
    } else if (k == "dice") {
        ok = PaintDice(job);
    } else if (k == "anim") {
        ok = PaintAnim(job);
    } else if (k == "tiles") {
        ok = PaintTiles(job);
    } else if (k == "tileback") {
        ok = PaintTileBack(job);
    } else if (k == "emoticon") {
        ok = PaintEmoticon(job);
    } else if (k == "figure") {
        ok = PaintFigure(job);
    } else if (k == "bitmap") {
        ok = PaintBitmap(job);
    } else {
        error = "the kind " + k + " draws no picture";
    }
    if (!ok) {
        *pError = error;
        return false;
    }
    *pOut = std::move(pic);
    return true;
}
