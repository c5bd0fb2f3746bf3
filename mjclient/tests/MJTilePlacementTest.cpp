// Tile placement: every place and seat position in both table styles, for
// the small and the 1366 screen classes, against positions worked out here
// from the placement formulas (the face's size, the view's metrics and the
// table rectangle as inputs), and the edge cases of each row with numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/graphics/PictureObject.h"
#include "mjclient/tests/TileTable.h"

namespace {

using mjtest::CTileTable;

// What the formulas read.
struct Env {
    // L, T, R and B are the edges of the table rectangle, and MW and MH its width and height: a
    // table (1, 25)-(1151, 896) gives 1150 by 871. H below is the height of the whole surface,
    // which is what the 600-pixel rules read.
    int L, T, R, B, MW, MH;
    int H;
    int SM, SWG, TWG, RM, BWG;
    const int* M;   // the 28 tile metrics
    const int* RW;  // the 17 row metrics (33 and up)
    int F = 14;
};

struct Want {
    int x, y, depth;
};

// Truncates toward zero, so 400.9 becomes 400 and -2.5 becomes -2. Where a formula calls it twice,
// the inner call drops a fraction before the rest is added; merging the two calls could move an
// expected position by a pixel.
int I(double d) {
    return static_cast<int>(std::trunc(d));
}

// The margins written out from their rules.
void MarginsOf(int W, int H, Env* e) {
    e->SM = W <= 800 ? 15 : 30;
    e->SWG = W >= 1600 ? 120 : W >= 1280 ? 60 : 3;
    e->TWG = 3;
    e->RM = H <= 600 ? 0 : H < 768 ? 5 : H < 900 ? 7 : 9;
    e->BWG = H <= 600 ? 50 : 65;
}

// Metric names of the formulas.
struct Names {
    explicit Names(const Env& e)
        : OW(e.M[0]),
          OH(e.M[1]),
          RGAP(e.M[5]),
          WR(e.M[6]),
          HO0(e.M[20]),
          HS0(e.M[21]),
          HS1(e.M[22]),
          HD1(e.M[23]),
          HM1(e.M[24]),
          HO2(e.M[26]),
          HS2(e.M[27]) {
        for (int k = 0; k < 4; ++k) {
            MS[k] = e.M[7 + 3 * k];
            MD[k] = e.M[8 + 3 * k];
            MR[k] = e.M[9 + 3 * k];
        }
    }
    int OW, OH, RGAP, WR, HO0, HS0, HS1, HD1, HM1, HO2, HS2;
    int MS[4], MD[4], MR[4];
};

// Gives the coordinate from which the meld row is measured: a y for positions 0 and 2, whose rows
// are vertical, and an x for 1 and 3. The operands are ints, so each halving drops its remainder
// and the bracketing matters.
int MeldStart(const Env& e, int p) {
    const Names n(e);
    const int L = e.L, T = e.T, MW = e.MW, MH = e.MH, F = e.F;
    if (p == 0)
        return T + MH / 2 + (F * n.HS0 + n.HO0 + 12) / 2 - 2 * (n.HS0 + 2 * (n.MD[3] + 2 * n.MS[0]) + 31) -
               n.HO0;
    if (p == 1) return L + MW / 2 + 2 * (n.HS1 + 2 * (n.MD[0] + 2 * n.MS[1])) + 50 - (F * n.HS1 + 10) / 2;
    if (p == 2)
        return T + MH / 2 + n.HO2 + 4 * (n.MD[3] + 2 * n.MS[2] + n.HS2) - 8 - (F * n.HS2 + n.HO2 + 12) / 2;
    // Also reached for a position outside 0-3. With L 1, MW 1150 and OW 58 the result is 1 + (1150
    // - 812 - 12) / 2 = 164.
    return L + (MW - F * n.OW - 12) / 2;
}

Want WallStyle1(const Env& e, int p, int i, int cnt, double w, double h, int depth) {
    const Names n(e);
    // Two neighbouring indexes share one stack: 4 and 5 both give j = 2, and the odd one is placed
    // WR lower.
    const int j = i % 2 == 0 ? i / 2 : (i - 1) / 2;
    const int up = i % 2 != 0 ? n.WR : 0;
    const int s = I(h - n.WR);
    switch (p) {
        case 0:
            // The row is centred on MH / 2, with T not part of the sum, and climbs as j grows. For
            // cnt 38 there are 19 stacks: 38 * s / 2 is their length and the second halving finds
            // the middle. Position 2 mirrors this and runs down.
            return {I(w / 2 + e.SWG + e.SM + n.MD[0] + e.L + 35),
                    ((cnt * s) / 2) / 2 - s / 2 + e.MH / 2 - j * s - 35 + up, depth};
        case 2:
            return {I(e.R - e.SWG - e.SM - n.MD[2] - 35 - w / 2),
                    j * s + s / 2 - ((cnt * s) / 2) / 2 + e.MH / 2 - 35 + up, depth};
        case 1:
            return {I(w * j + I((w + e.MW - w * cnt * 0.5) * 0.5 + e.L)),
                    I(h / 2 + e.TWG + e.RM + n.HM1 + n.HD1 + e.T + 35 + up), depth};
        default:
            return {I(I(w * cnt * 0.25 + e.MW / 2 + e.L - w / 2) - w * j),
                    I(e.B - h / 2 - 35.0 - e.RM - n.OH - e.BWG + up), depth};
    }
}

// In style 0 the wall hangs on the rectangle from GetWallRect instead of the margins: position 0
// climbs from its bottom, 2 descends from its top, 1 runs right and 3 runs left. The tile's own
// size plays no part.
Want WallStyle0(const Env& e, const RECT& r, int p, int i, int depth) {
    const int j = i / 2;  // indexes here are 0 or more
    const int up = i % 2 != 0 ? e.RW[4] : 0;
    const int WSS = e.RW[0], WST = e.RW[2];
    if (p == 0) return {r.left, r.bottom - j * WSS + up, depth};
    if (p == 2) return {r.left, r.top + j * WSS + up, depth};
    if (p == 1) return {r.left + j * WST, r.bottom + up, depth};
    return {r.right - j * WST, r.bottom + up, depth};
}

Want Thrown(const Env& e, int p, double w, double h) {
    const Names n(e);
    if (p == 0) return {I(w * 1.3333333333333333 + n.HS0 + e.L + 35), e.MH / 2 + e.T - 35, 3000};
    if (p == 1) return {e.MW / 2 + e.L, I(h * 0.6666666666666666 + e.T + n.HD1 + 35), 3000};
    if (p == 2) return {I(e.R - n.HS2 - 35 - w * 1.3333333333333333), e.MH / 2 + e.T - 35, 3000};
    return {e.MW / 2 + e.L, I(e.B - n.OH - 35 - h), 3000};
}

// Index 0 is the tile that stands apart: the others are pushed a further 12 pixels along the row,
// 10 at position 1. The lifted flag changes the y of position 3 alone.
Want Concealed(const Env& e, int p, int i, int cnt, double w, double h, bool lifted) {
    const Names n(e);
    // Side tiles overlap, so the step is the height less HO0 rather than the full height. HO0 is
    // added once to the row length for the part of the end tile that no neighbour covers.
    const int s0 = I(h - n.HO0);
    const int low = e.H <= 600 ? 15 : 0;
    switch (p) {
        case 0:
            // The y falls as i grows, so the depth falls with it and the tile lower on the screen
            // covers the one above. Position 2 counts the other way in both.
            return {I(w / 2 + e.SM + e.L + 35),
                    I(e.MH / 2 + e.T + (cnt * s0 + n.HO0 + 12) / 2 - h / 2) - i * s0 - (i > 0 ? 12 : 0) + low,
                    2400 - i};
        case 1:
            return {I(w / 2 + w * i + e.MW / 2 + e.L - (w * cnt + 10) * 0.5) + (i > 0 ? 10 : 0),
                    I(h / 2 + e.RM + e.T + 35), 2400 + i};
        case 2:
            return {I(e.R - e.SM - 35 - w / 2),
                    s0 * i + I(h / 2 + e.MH / 2 - (cnt * s0 + n.HO0 + 12) / 2 + e.T) - 35 + (i > 0 ? 12 : 0) -
                        low,
                    2400 + i};
        default:
            // At i 0 with w 58, cnt 14, MW 1150 and L 1 this is 412 + 575 + 1 - 29 = 959; at i 1
            // one width and the 12-pixel gap come off, giving 889.
            return {I((w * cnt + 12) * 0.5 + e.MW / 2 + e.L - w * i - w / 2) - (i > 0 ? 12 : 0),
                    I(e.B - e.RM - 35 - h / 2) - (lifted ? 10 : 0), 2800 - i};
    }
}

// Each side adds the tile's offset inside its meld to m whole meld lengths, measured from
// MeldStart. A flat meld spaces its tiles evenly by MS; otherwise the step from tile 0 to tile 1
// is an MD.
Want Meld(const Env& e, int p, int i, int m, bool flat, double w, double h) {
    const Names n(e);
    const int ST = MeldStart(e, p);
    const int low = e.H <= 600 ? 15 : 0;
    // Offsets along the row for tiles 0-3, and the meld's length.
    int off[4];
    int len;
    switch (p) {
        case 0: {
            const int a = flat ? n.MS[0] : n.MD[3];
            // Tile 3 gets tile 1's offset less MR, so it lies on tile 1, a little higher on the
            // screen. On this side the lift runs along the row and fits in the offset; positions 1
            // and 3 take it from y instead.
            const int o[4] = {0, a, flat ? 2 * n.MS[0] : n.MD[3] + n.MS[0], a - n.MR[0]};
            std::copy(o, o + 4, off);
            // The length holds one MD and two MS for a flat meld as well, so a meld starts at the
            // same place whatever the shape of the melds before it.
            len = n.MD[3] + 2 * n.MS[0];
            return {I(w / 2 + e.SM + e.L + 35), I(h / 2 + ST + m * len + off[i]) + low, 2400 + 3 * m + i};
        }
        case 1: {
            const int a = flat ? n.MS[1] : n.MD[0];
            const int o[4] = {0, a, flat ? 2 * n.MS[1] : n.MD[0] + n.MS[1], a};
            std::copy(o, o + 4, off);
            len = n.MD[0] + 2 * n.MS[1];
            // The row runs left from ST, so meld lengths and offsets are subtracted. The depth has
            // no m in it: tile 3 gets 2403 in each meld, in front of tile 1 at 2401.
            return {I(ST - m * len - off[i] - w / 2), I(h / 2 + e.RM + e.T + 35) - (i == 3 ? n.MR[1] : 0),
                    2400 + i};
        }
        case 2: {
            const int a = flat ? n.MS[2] : n.MD[3];
            const int o[4] = {0, a, flat ? 2 * n.MS[2] : n.MS[2] + n.MD[3], a + n.MR[2]};
            std::copy(o, o + 4, off);
            len = n.MD[3] + 2 * n.MS[2];
            // The row climbs, so the depth falls by 3 per meld. Tile 3 takes 2400 outright, since
            // counting on to 2400 - 3 * m - 3 would put it behind tile 1: in meld 1, tile 1 is at
            // 2396 and tile 3 at 2400.
            return {I(e.R - e.SM - 35 - w / 2), I(ST - m * len - off[i] - h / 2) - 35 - low,
                    i == 3 ? 2400 : 2400 - 3 * m - i};
        }
        default: {
            const int a = flat ? n.MS[3] : n.MD[2];
            const int o[4] = {0, a, flat ? 2 * n.MS[3] : n.MS[3] + n.MD[2], a};
            std::copy(o, o + 4, off);
            len = n.MD[2] + 2 * n.MS[3];
            return {I(w / 2 + ST + m * len + off[i]), I(e.B - e.RM - 35 - h / 2) - (i == 3 ? n.MR[3] : 0),
                    i == 3 ? 2800 : 2800 - i};
        }
    }
}

// A river has three rows. Positions 1 and 3 break after 12 and 22 tiles, positions 0 and 2 after
// 10 and 18, and each row is centred by its full length, not by the tiles laid so far. The third
// row lies half a tile between the other two, at a higher depth.
Want RiverStyle1(const Env& e, int p, int i, double w, double h) {
    const Names n(e);
    const int MR3 = n.MR[3];
    const int RG = n.RGAP + n.WR + 3;
    const double v = h - MR3;
    const int Y3 = e.B - e.BWG - e.RM - n.OH - RG - 35;
    const int Y1 = e.TWG + e.RM + n.HM1 + n.HD1 + n.WR + RG + e.T + 35;
    const int X0 = e.SWG + e.SM + n.MD[0] + RG + e.L + 35;
    const int X2 = e.R - e.SWG - e.SM - n.MD[2] - RG - 35;
    const int L = e.L, T = e.T, MW = e.MW, MH = e.MH;
    switch (p) {
        case 3:
            if (i <= 11) return {I(w / 2 + w * i + (MW - 12 * w) * 0.5 + L), I(Y3 - h / 2), 200};
            if (i <= 21)
                return {I(w / 2 + w * (i - 12) + (MW - 10 * w) * 0.5 + L), I(Y3 - h / 2 - h + MR3), 100};
            return {I(w / 2 + w * (i - 22) + (MW - 9 * w) * 0.5 + L), I(Y3 - h), 300};
        case 1:
            if (i <= 11) return {I(6 * w + MW / 2 + L - w * i - w / 2), I(h / 2 + Y1), 100};
            if (i <= 21) return {I(5 * w + MW / 2 + L - w * (i - 12) - w / 2), I(1.5 * h + Y1 - MR3), 200};
            return {I(4.5 * w + MW / 2 + L - w * (i - 22) - w / 2), I(h + Y1), 300};
        case 0:
            if (i <= 9) return {I(w / 2 + X0), I(v * i + (h + MH - 10 * v - MR3) * 0.5 + T) - 35, 100 + i};
            // The constants restart each row's depths at a round number: 190 + 10 is 200 and,
            // below, 282 + 18 is 300.
            if (i <= 17)
                return {I(1.5 * w + X0), I(v * (i - 10) + (h + MH - 8 * v - MR3) * 0.5 + T) - 35, 190 + i};
            return {I(w + X0), I(v * (i - 18) + (h + MH - 7 * v - MR3) * 0.5 + T) - 35, 282 + i};
        default:
            if (i <= 9)
                return {I(X2 - w / 2), I((10 * v - MR3) * 0.5 + MH / 2 + T - v * i - h / 2) - 35, 100 - i};
            if (i <= 17)
                return {I(X2 - w / 2 - w), I((8 * v - MR3) * 0.5 + MH / 2 + T - v * (i - 10) - h / 2) - 35,
                        210 - i};
            return {I(X2 - w), I((7 * v - MR3) * 0.5 + MH / 2 + T - v * (i - 18) - MR3 - h / 2) - 35,
                    300 - i};
    }
}

Want RiverStyle0(const Env& e, const RECT& r, int p, int i, double w, double h) {
    const int O = e.RW[16];
    // Side rows are shorter at H 600 or less: 8 tiles instead of 10. The rows of positions 1 and 3
    // hold 10 at either height.
    const int K = e.H > 600 ? 10 : 8;
    const int l = r.left, t = r.top, rr = r.right, b = r.bottom;
    switch (p) {
        case 3:
            if (i < 10) return {I(w / 2 + w * i + l), I(h + t), 100};
            if (i < 20) return {I(w / 2 + w * (i - 10) + l), I(h + t - O), 200};
            return {I(w / 2 + w * (i - 20) + l), I(1.5 * h + t), 300};
        case 1:
            if (i < 10) return {I(rr - w * i - w / 2), b, 200};
            if (i < 20) return {I(rr - w * (i - 10) - w / 2), I(b - h + O), 100};
            return {I(rr - w * (i - 20) - w / 2), I(b - h), 300};
        case 0:
            if (i < K) return {I(rr - w / 2), I(h / 2 + (h - O) * i + t), 100 + i};
            if (i < 2 * K) return {I(rr - w / 2 - w), I(h / 2 + (h - O) * (i - K) + t), 200 + i - K};
            return {I(rr - w), I(h / 2 + (h - O) * (i - 2 * K) + t), 300 + i - 2 * K};
        default:
            if (i < K) return {l, I(b - (h - O) * i), 100 - i};
            if (i < 2 * K) return {I(w + l), I(b - (h - O) * (i - K)), 200 + K - i};
            return {I(w / 2 + l), I(b - (h - O) * (i - 2 * K) - O), 300 - i};
    }
}

// The shown hand spans cnt tiles and an 8-pixel gap after index 0, centred in the table. With w
// 32, cnt 14, MW 1150 and R 1151, position 3 puts index 0 at 1151 - 347 - 16 = 788 and index 1 at
// 748, which is a width and the gap further left.
Want Shown(const Env& e, int p, int i, int cnt, double w, double h) {
    const Names n(e);
    const int apart = i > 0 ? 8 : 0;
    switch (p) {
        case 0: {
            const double s = h - n.MR[0];
            return {I(w / 2 + e.SM + e.L + 35),
                    I(I(e.B - (e.MH - s * cnt - n.MR[0] - 8) * 0.5) - s * i - h / 2) - apart, 2400 - i};
        }
        case 1:
            return {I(w / 2 + w * i + I((e.MW - (w * cnt + 8)) * 0.5 + e.L)) + apart,
                    I(h / 2 + e.RM + e.T + 35), 2400 + i};
        case 2: {
            const double s = h - n.MR[2];
            return {I(e.R - e.SM - 35 - w / 2),
                    I(h / 2 + s * i + I((e.MH - (s * cnt + n.MR[2] + 8)) * 0.5 + e.T)) + apart, 2400 + i};
        }
        default:
            return {I(I(e.R - (e.MW - (w * cnt + 8)) * 0.5) - w * i - w / 2) - apart,
                    I(e.B - e.RM - 35 - h / 2), 2800 - i};
    }
}

// A screen: the surface, the table rectangle.
struct Screen {
    const char* name;
    int W, H;
    RECT table;
};

// Small (the table is under 800 wide) and 1366, each at a surface height on
// both sides of 600 where that rule matters.
const Screen kScreens[] = {
    {"small H 700", 1000, 700, {1, 25, 781, 696}},
    {"small H 600", 1000, 600, {1, 25, 781, 596}},
    {"1366 H 900", 1400, 900, {1, 25, 1151, 896}},
    {"1366 H 1000", 1500, 1000, {1, 25, 1251, 996}},
};

// Call it after UpdateView: the update sets the view's metrics for the current size factor, and
// the formulas must read the values the sprite was placed with. M and RW point into the view, so
// the Env must not outlive the table.
Env EnvOf(const Screen& sc, CTileTable& t) {
    Env e{};
    e.L = sc.table.left;
    e.T = sc.table.top;
    e.R = sc.table.right;
    e.B = sc.table.bottom;
    e.MW = e.R - e.L;
    e.MH = e.B - e.T;
    e.H = sc.H;
    MarginsOf(sc.W, sc.H, &e);
    e.M = t.view->m_aTileMetrics;
    e.RW = t.view->m_aRowMetrics;
    return e;
}

struct Placed {
    CMJTileSprite* s;
    int x() const { return static_cast<int>(s->GetX()); }
    int y() const { return static_cast<int>(s->GetY()); }
    double w() const { return s->m_pFace->GetWidth(); }
    double h() const { return s->m_pFace->GetHeight(); }
};

// The sweep passes bDepthWritten as false for the wall and the thrown tile, where the Z is
// compared but m_nDepth is not. In all cases the face must stand exactly on its sprite.
void ExpectAt(const Placed& got, const Want& want, bool bDepthWritten = true) {
    EXPECT_EQ(got.x(), want.x);
    EXPECT_EQ(got.y(), want.y);
    if (bDepthWritten) {
        EXPECT_EQ(got.s->m_nDepth, want.depth);
    }
    EXPECT_EQ(got.s->GetZ(), static_cast<double>(want.depth));
    EXPECT_EQ(got.s->m_pFace->GetX(), got.s->GetX());
    EXPECT_EQ(got.s->m_pFace->GetY(), got.s->GetY());
}

// Works on the table's one shared sprite, so the result of an earlier Lay is gone after the next.
// Reset clears left-over flags and meld words but keeps the style, which is why nStyle is written
// each time. For a meld tile n carries the meld's number in the row, not a count.
CMJTileSprite* Lay(CTileTable& t, int nPlace, int p, int i, int n, int nStyle = 1) {
    CMJTileSprite* s = t.Sprite();
    s->Reset();
    s->m_nPlace = nPlace;
    s->m_nSeat = p;
    s->m_nIndex = i;
    s->m_nCount = n;
    s->m_nTile = 5;
    s->m_bFaceUp = 1;
    s->m_bShown = 1;
    s->m_nTableStyle = nStyle;
    return s;
}

// ---- every place and seat against the formulas

TEST(TilePlacement, EveryPlaceAndSeatAgainstTheFormulas) {
    for (const Screen& sc : kScreens) {
        SCOPED_TRACE(sc.name);
        CTileTable t(sc.W, sc.H, sc.table);
        for (int p = 0; p < 4; ++p) {
            SCOPED_TRACE(testing::Message() << "position " << p);
            for (int nStyle : {1, 0}) {
                SCOPED_TRACE(testing::Message() << "style " << nStyle);
                for (int i : {0, 1, 2, 5, 17, 36}) {
                    SCOPED_TRACE(testing::Message() << "wall index " << i);
                    CMJTileSprite* s = Lay(t, TP_WALL, p, i, 38, nStyle);
                    // Faces and backs use different pictures, so the formulas are tried with both:
                    // 0 and 36 are face up, while 1, 2, 5 and 17 are face down.
                    s->m_bFaceUp = i % 3 == 0 ? 1 : 0;
                    // A depth that no formula yields, so the checks show that the wall passes this
                    // value through to Z and leaves the field as it was.
                    s->m_nDepth = 1234;
                    s->UpdateView();
                    const Env e = EnvOf(sc, t);
                    const Placed got{s};
                    RECT r{};
                    t.view->GetWallRect(p, &r);
                    const Want want = nStyle != 0 ? WallStyle1(e, p, i, 38, got.w(), got.h(), 1234)
                                                  : WallStyle0(e, r, p, i, 1234);
                    ExpectAt(got, want, false);
                    EXPECT_EQ(s->m_nDepth, 1234);
                }
                for (int i : {0, 1, 9, 10, 11, 12, 17, 18, 21, 22, 30}) {
                    SCOPED_TRACE(testing::Message() << "river index " << i);
                    CMJTileSprite* s = Lay(t, TP_RIVER, p, i, 0, nStyle);
                    s->UpdateView();
                    const Env e = EnvOf(sc, t);
                    const Placed got{s};
                    RECT r{};
                    t.view->GetRiverRect(p, &r);
                    ExpectAt(got, nStyle != 0 ? RiverStyle1(e, p, i, got.w(), got.h())
                                              : RiverStyle0(e, r, p, i, got.w(), got.h()));
                }
            }
            for (int i : {0, 1, 5, 13}) {
                SCOPED_TRACE(testing::Message() << "hand index " << i);
                CMJTileSprite* s = Lay(t, TP_HAND, p, i, 14);
                s->UpdateView();
                const Placed got{s};
                ExpectAt(got, Concealed(EnvOf(sc, t), p, i, 14, got.w(), got.h(), false));
            }
            for (bool flat : {false, true}) {
                for (int m = 0; m < 4; ++m) {
                    for (int i = 0; i < 4; ++i) {
                        SCOPED_TRACE(testing::Message()
                                     << "meld " << m << " tile " << i << (flat ? " flat" : ""));
                        // The meld number m goes in as the count, which a meld tile reads as its
                        // place in the row. The facing set below must differ from the seat,
                        // because a tile facing its own seat chooses no new picture.
                        CMJTileSprite* s = Lay(t, TP_HAND, p, i, m);
                        s->m_nMeld = 1;
                        s->m_nMeldShape = flat ? 2 : 0;
                        s->m_nFacing = (p + 1) % 4;
                        s->UpdateView();
                        const Placed got{s};
                        ExpectAt(got, Meld(EnvOf(sc, t), p, i, m, flat, got.w(), got.h()));
                    }
                }
            }
            {
                CMJTileSprite* s = Lay(t, TP_THROWN, p, 0, 0);
                s->UpdateView();
                const Placed got{s};
                ExpectAt(got, Thrown(EnvOf(sc, t), p, got.w(), got.h()), false);
            }
            for (int i : {0, 1, 7, 13}) {
                SCOPED_TRACE(testing::Message() << "shown index " << i);
                CMJTileSprite* s = Lay(t, TP_SHOWN, p, i, 14);
                s->UpdateView();
                const Placed got{s};
                ExpectAt(got, Shown(EnvOf(sc, t), p, i, 14, got.w(), got.h()));
            }
            EXPECT_EQ(t.Sprite()->GetMeldRowStart(p), MeldStart(EnvOf(sc, t), p));
        }
    }
}

// ---- edge cases with numbers

// 1366 class at W 1400 x H 900, table (1, 25)-(1151, 896): own tiles 58 x 86.
TEST(TilePlacement, OwnHandNewestTileApartAndLiftedTiles) {
    CTileTable t(1400, 900, RECT{1, 25, 1151, 896});
    std::vector<int> xs;
    for (int i = 0; i < 14; ++i) {
        CMJTileSprite* s = Lay(t, TP_HAND, 3, i, 14);
        s->UpdateView();
        xs.push_back(static_cast<int>(s->GetX()));
        // y = int(896 - 9 - 35 - 43): the row margin is 9 at H 900.
        EXPECT_EQ(static_cast<int>(s->GetY()), 809) << i;
    }
    // x0 = int((58 x 14 + 12) / 2 + 575 + 1 - 29) = 959.
    EXPECT_EQ(xs[0], 959);
    EXPECT_EQ(xs[0] - xs[1], 58 + 12);
    for (int i = 1; i < 13; ++i) EXPECT_EQ(xs[i] - xs[i + 1], 58) << i;

    struct Case {
        int bSelected, bHighlighted, bDisabled;
        int y;
    };
    // Selection lifts by 10 pixels, from 809 to 799, even on a disabled tile; a highlight lifts
    // only while the tile is not disabled.
    const Case cases[] = {{1, 0, 0, 799}, {0, 1, 0, 799}, {0, 1, 1, 809}, {1, 1, 1, 799}, {0, 0, 1, 809}};
    for (const Case& c : cases) {
        CMJTileSprite* s = Lay(t, TP_HAND, 3, 4, 14);
        s->m_bSelected = c.bSelected;
        s->m_bHighlighted = c.bHighlighted;
        s->m_bDisabled = c.bDisabled;
        s->UpdateView();
        EXPECT_EQ(static_cast<int>(s->GetY()), c.y) << c.bSelected << c.bHighlighted << c.bDisabled;
    }
}

TEST(TilePlacement, SideHandsAndMeldsMove15AtHeight600) {
    // The same table on surfaces 600 and 601 high: only the 15-pixel rule differs for these rows.
    struct Case {
        int p;
        bool meld;
        int dy;  // y at 600 minus y at 601
    };
    const Case cases[] = {{0, false, 15}, {2, false, -15}, {0, true, 15}, {2, true, -15}, {1, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p << (c.meld ? " meld" : " hand"));
        int y[2];
        int k = 0;
        for (int H : {600, 601}) {
            // The table rectangle stays the same for both surfaces; letting it grow with H would
            // shift MH / 2 and blur the rule under test.
            CTileTable t(1000, H, RECT{1, 25, 781, 596});
            CMJTileSprite* s = Lay(t, TP_HAND, c.p, 2, c.meld ? 1 : 14);
            s->m_nMeld = c.meld ? 1 : 0;
            s->m_nFacing = (c.p + 1) % 4;
            s->UpdateView();
            y[k++] = static_cast<int>(s->GetY());
        }
        // Position 1's row margin is 0 at 600 and 5 at 601.
        EXPECT_EQ(y[0] - y[1], c.p == 1 ? -5 : c.dy);
    }
}

TEST(TilePlacement, RiverRowsBreakAt12And22AndAt10And18) {
    CTileTable t(1400, 900, RECT{1, 25, 1151, 896});
    auto at = [&](int p, int i) {
        CMJTileSprite* s = Lay(t, TP_RIVER, p, i, 0);
        s->UpdateView();
        return std::pair<int, int>{static_cast<int>(s->GetX()), static_cast<int>(s->GetY())};
    };
    // Position 3: 1366_middle3 is 32 x 46, MR[3] 11; the first rows are 12 and 10 wide.
    // Y3 = 896 - 65 - 9 - 86 - (28 + 10 + 3) - 35 = 660.
    EXPECT_EQ(at(3, 0), (std::pair<int, int>{400, 637}));
    EXPECT_EQ(at(3, 11), (std::pair<int, int>{400 + 11 * 32, 637}));
    EXPECT_EQ(at(3, 12), (std::pair<int, int>{432, 602}));
    EXPECT_EQ(at(3, 21), (std::pair<int, int>{432 + 9 * 32, 602}));
    EXPECT_EQ(at(3, 22), (std::pair<int, int>{448, 614}));
    // Position 0: 1366_middle0 is 44 x 36; a row of 10, then 8.
    const int x0 = at(0, 0).first;
    // x0 is the first column. The second stands a full width of 44 further in and the third only
    // 22, half a tile, so it lies across the other two.
    EXPECT_EQ(at(0, 9).first, x0);
    EXPECT_EQ(at(0, 10).first, x0 + 44);
    EXPECT_EQ(at(0, 17).first, x0 + 44);
    EXPECT_EQ(at(0, 18).first, x0 + 22);
    EXPECT_EQ(at(0, 10).second, at(0, 0).second + 25) << "(10v - 8v) / 2 with v = 36 - 11";
}

TEST(TilePlacement, StyleZeroSideRiverRowsOf8At600And10At601) {
    for (int H : {600, 601}) {
        SCOPED_TRACE(H);
        CTileTable t(1000, H, RECT{1, 25, 781, H - 4});
        RECT r{};
        t.view->GetRiverRect(0, &r);
        // Index 8 opens the second row when rows hold 8, at depth 200 + 8 - 8 = 200. When they
        // hold 10 it is the ninth tile of the first row, at depth 100 + 8 = 108.
        CMJTileSprite* s = Lay(t, TP_RIVER, 0, 8, 0, 0);
        s->UpdateView();
        // 800_middle0 is 36 wide: the second row stands one tile further in.
        const int first = static_cast<int>(r.right - 18.0);
        EXPECT_EQ(static_cast<int>(s->GetX()), H == 600 ? first - 36 : first);
        EXPECT_EQ(s->m_nDepth, H == 600 ? 200 : 108);
    }
}

TEST(TilePlacement, FourthMeldTileLiesRaisedOverTileOne) {
    CTileTable t(1400, 900, RECT{1, 25, 1151, 896});
    for (int p = 0; p < 4; ++p) {
        SCOPED_TRACE(p);
        int x[4];
        int y[4];
        for (int i = 0; i < 4; ++i) {
            CMJTileSprite* s = Lay(t, TP_HAND, p, i, 1);
            s->m_nMeld = 2;
            s->m_nFacing = (p + 1) % 4;
            s->UpdateView();
            x[i] = static_cast<int>(s->GetX());
            y[i] = static_cast<int>(s->GetY());
        }
        // MR in the 1366 class is 11 at every position.
        EXPECT_EQ(x[3], x[1]);
        // The lift comes through the row offset at positions 0 and 2 and through y at 1 and 3, yet
        // must look the same: 11 up, with x unchanged.
        EXPECT_EQ(y[3], y[1] - 11);
    }
}

TEST(TilePlacement, APositionOutsideTheTable) {
    CTileTable t(1400, 900, RECT{1, 25, 1151, 896});
    struct Case {
        const char* what;
        int nPlace;
        int nSeat;
        int nSubstitute;  // -1: the point (0, 0)
    };
    const Case cases[] = {{"hand", TP_HAND, 4, -1},
                          {"river", TP_RIVER, -1, -1},
                          {"thrown", TP_THROWN, 5, -1},
                          {"wall", TP_WALL, 7, 0},
                          {"shown", TP_SHOWN, 9, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMJTileSprite* s = Lay(t, c.nPlace, c.nSeat, 3, 14);
        s->m_nDepth = 777;
        // Neither coordinate starts at 0, so a result of (0, 0) has to come from the call itself.
        // The depth of 777 likewise shows that the field is left alone in those rows.
        POINT got{-9, -9};
        switch (c.nPlace) {
            case TP_HAND:
                s->GetHandPos(&got);
                break;
            case TP_RIVER:
                s->GetRiverPos(&got);
                break;
            case TP_THROWN:
                s->GetThrownPos(&got);
                break;
            case TP_WALL:
                s->GetWallPos(&got);
                break;
            default:
                s->GetShownPos(&got);
                break;
        }
        if (c.nSubstitute < 0) {
            EXPECT_EQ(got.x, 0);
            EXPECT_EQ(got.y, 0);
            EXPECT_EQ(s->m_nDepth, 777);
            continue;
        }
        // A second sprite at the substitute seat gives the expected point: the wall falls back to
        // position 0, the shown hand to position 3. Its index, count and style match the first
        // sprite's, so of the words that place it the seat alone differs.
        CMJTileSprite* twin = t.view->m_apTilePool[1];
        twin->Reset();
        twin->m_nPlace = c.nPlace;
        twin->m_nSeat = c.nSubstitute;
        twin->m_nIndex = 3;
        twin->m_nCount = 14;
        POINT want{};
        if (c.nPlace == TP_WALL)
            twin->GetWallPos(&want);
        else
            twin->GetShownPos(&want);
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
    }
    EXPECT_EQ(t.Sprite()->GetMeldRowStart(-2), t.Sprite()->GetMeldRowStart(3));
}

}  // namespace
