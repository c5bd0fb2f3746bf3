// Where this game's tiles go: standing tiles of the four seats (the drawn
// tile apart, the own tiles lifted), laid sets of both shapes and the three
// river rows of each seat, against positions worked out here from the
// placement rules, and the rules' own worked numbers.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/graphics/PictureObject.h"
#include "game/tests/MyTileTable.h"

namespace {

using mjtest::CMyTileTable;

// Cuts toward zero, so 354.5 gives 354 and -0.5 gives 0, not -1. Where the formulas apply it
// matters: fixed shifts such as the 35 of the side seats come after the cut.
int I(double d) {
    return static_cast<int>(std::trunc(d));
}

// The expected centre of a tile and its drawing depth. The formulas work from a tile's edge and
// add or take off half a face.
struct Want {
    int x, y, depth;
};

// What the rules read, taken from the table and the sprite.
struct Env {
    // The table's edges and size, all in whole pixels, so a half such as RW / 2 is cut before any
    // face width is added.
    int L, T, R, B, RW, RH;
    double fw, fh;
    int HMX, RMX, RMT, HMY, RMB;
    // Points into the view's own metrics and is not a copy, so an Env is good only while its table
    // exists.
    const int* M;
};

// Called after UpdateView in each test, so the face measured is the one the sprite shows in that
// pose. The values are listed in the order of the struct's fields; changing one list means
// changing the other.
Env EnvOf(CMyTileTable& t, CMyCardSprite* s, RECT rc) {
    return Env{rc.left,
               rc.top,
               rc.right,
               rc.bottom,
               rc.right - rc.left,
               rc.bottom - rc.top,
               s->m_pFace->GetWidth(),
               s->m_pFace->GetHeight(),
               s->m_anMargins[0],
               s->m_anMargins[1],
               s->m_anMargins[2],
               s->m_anMargins[3],
               s->m_anMargins[4],
               t.view->m_aTileMetrics};
}

// Splits index i into a row and a place j in it: 0 to 11 is the first row, 12 to 21 the second,
// everything from 22 the third. Index 25 is thus row 2, j = 3. Neighbours in a side column are q
// apart, a face height less the M[18] by which they overlap.
Want River(const Env& e, int p, int i) {
    const int* M = e.M;
    const int S = M[5] + M[6] + 3;
    const double fw = e.fw, fh = e.fh, q = fh - M[18];
    const int row = i < 12 ? 0 : (i < 22 ? 1 : 2);
    const int j = i - (row == 0 ? 0 : (row == 1 ? 12 : 22));
    // The bottom rows run left to right and are centred for 12, 10 and 9 tiles. The second row
    // lies a full step nearer the middle, the third half a face above the first and with the
    // highest depth.
    if (p == 3) {
        const int Y3 = e.B - e.RMB - e.HMY - M[1] - S - 35;
        const double across[] = {12, 10, 9};
        const double y[] = {Y3 - fh / 2, Y3 - fh / 2 - fh + M[18], Y3 - fh};
        const int depth[] = {200, 100, 300};
        return {I(e.L + (e.RW - across[row] * fw) / 2 + fw * j + fw / 2), I(y[row]), depth[row]};
    }
    // The top seat mirrors the bottom one: right to left, with rows moving down toward the middle.
    // The factors 6, 5 and 4.5 are half of 12, 10 and 9 tiles.
    if (p == 1) {
        const int Y1 = e.T + 35 + S + M[6] + M[23] + M[24] + e.HMY + e.RMT;
        const int Cx = e.L + e.RW / 2;
        const double from[] = {6, 5, 4.5};
        const double y[] = {Y1 + fh / 2, Y1 + fh / 2 + fh - M[18], Y1 + fh};
        const int depth[] = {100, 200, 300};
        return {I(Cx + from[row] * fw - fw * j - fw / 2), I(y[row]), depth[row]};
    }
    const double down[] = {12, 10, 7};
    // A column of d tiles is d * q + M[18] tall, as the last tile shows whole; centring that
    // height and adding half a face gives the first centre. The depth offsets make the rows start
    // at 100, 188 + 12 = 200 and 278 + 22 = 300, and depth grows down the column.
    if (p == 0) {
        const int X0 = e.L + 35 + S + M[8] + e.HMX + e.RMX;
        const double x[] = {X0 + fw / 2, X0 + fw + fw / 2, X0 + fw};
        const int depth[] = {100 + i, 188 + i, 278 + i};
        return {I(x[row]), I(e.T + (fh + e.RH - down[row] * q - M[18]) / 2 + q * j) - 35, depth[row]};
    }
    // The right column starts at the bottom and runs up, so depth falls with the index: 100, then
    // 212 - 12 = 200, then 300 - 22 = 278. The third row alone is shifted up by a further M[18].
    const int X2 = e.R - e.RMX - e.HMX - M[14] - S - 35;
    const int Cy = e.T + e.RH / 2;
    const double x[] = {X2 - fw / 2, X2 - fw / 2 - fw, X2 - fw};
    const int depth[] = {100 - i, 212 - i, 300 - i};
    const double extra = row == 2 ? M[18] : 0;
    return {I(x[row]), I(Cy + (down[row] * q - M[18]) / 2 - q * j - extra - fh / 2) - 35, depth[row]};
}

// Tile 0 is the drawn tile and stands apart: every later index is moved on by the gap, 12 pixels
// or 10 at the top seat. The row's total length includes that gap, so hand and drawn tile are
// centred together.
Want Standing(const Env& e, int p, int i, int n) {
    const int* M = e.M;
    const double fw = e.fw, fh = e.fh;
    // Cut to a whole number before it is multiplied, unlike the step in River, so a fraction does
    // not add up along the hand.
    const int q = I(fh - M[20]);
    const int gap = i > 0 ? 1 : 0;
    switch (p) {
        case 3:
            return {I(e.L + e.RW / 2 + (fw * n + 12) / 2 - fw * i - fw / 2) - 12 * gap,
                    I(e.B - e.HMY - 35 - fh / 2), 2800 - i};
        case 1:
            return {I(e.L + e.RW / 2 - (fw * n + 10) / 2 + fw * i + fw / 2) + 10 * gap,
                    I(e.T + e.HMY + 35 + fh / 2), 2400 + i};
        case 0:
            return {I(e.L + 35 + e.HMX + fw / 2),
                    I(e.T + e.RH / 2 + (n * q + M[20] + 12) / 2 - fh / 2) - q * i - 35 - 12 * gap, 2400 - i};
        default:
            return {I(e.R - e.HMX - 35 - fw / 2),
                    I(e.T + e.RH / 2 - (n * q + M[20] + 12) / 2 + fh / 2) + q * i - 35 + 12 * gap, 2400 + i};
    }
}

// Tile i of laid set number n, counted from the row start G. i must be 0 to 4, the size of the
// offset lists.
Want Laid(const Env& e, int p, int i, int n, int nShape, int G) {
    const int* M = e.M;
    const double fw = e.fw, fh = e.fh;
    struct Row {
        int step;
        int shape0[5];
        int other[5];
    };
    // One entry per seat: the length of a whole set, then each tile's offset along the row for
    // shape 0 and for the other shapes. Tile 3 rests on tile 1 and tile 4 on tile 0, so they
    // repeat those offsets. For the side seats the upward shift of these upper tiles is part of
    // the offset: minus M[9] on the left, plus M[15] on the right, where offsets are subtracted.
    const Row rows[4] = {
        {M[17] + 2 * M[7],
         {0, M[17], M[17] + M[7], M[17] - M[9], -M[9]},
         {0, M[7], 2 * M[7], M[7] - M[9], -M[9]}},
        {M[8] + 2 * M[10], {0, M[8], M[8] + M[10], M[8], 0}, {0, M[10], 2 * M[10], M[10], 0}},
        {M[17] + 2 * M[13],
         {0, M[17], M[17] + M[13], M[17] + M[15], M[15]},
         {0, M[13], 2 * M[13], M[13] + M[15], M[15]}},
        {M[14] + 2 * M[16], {0, M[14], M[14] + M[16], M[14], 0}, {0, M[16], 2 * M[16], M[16], 0}},
    };
    const Row& r = rows[p];
    const int off = nShape == 0 ? r.shape0[i] : r.other[i];
    // The bottom and top seats raise the upper tiles on y here, because their offsets run along x.
    const bool top = i == 3 || i == 4;
    switch (p) {
        case 3:
            return {I(G + n * r.step + off + fw / 2), I(e.B - e.HMY - 35 - fh / 2) - (top ? M[18] : 0),
                    i == 3 ? 2800 : (i == 4 ? 2801 : 2800 - i)};
        case 1:
            return {I(G - n * r.step - off - fw / 2), I(e.T + e.HMY + 35 + fh / 2) - (top ? M[12] : 0),
                    2400 + i};
        case 0:
            return {I(e.L + 35 + e.HMX + fw / 2), I(G + n * r.step + off + fh / 2),
                    i == 4 ? 2402 + 3 * n : 2400 + 3 * n + i};
        default:
            return {I(e.R - e.HMX - 35 - fw / 2), I(G - n * r.step - off - fh / 2) - 35,
                    i == 3 ? 2400 : (i == 4 ? 2401 : 2400 - 3 * n - i)};
    }
}

// The depth is checked twice, as the sprite's field and as the Z that drawing reads, since a
// change could reach one and miss the other.
void ExpectAt(CMyCardSprite* s, const Want& w) {
    EXPECT_TRUE(s->IsVisible());
    EXPECT_DOUBLE_EQ(s->GetX(), w.x);
    EXPECT_DOUBLE_EQ(s->GetY(), w.y);
    EXPECT_EQ(s->m_nDepth, w.depth);
    EXPECT_DOUBLE_EQ(s->GetZ(), w.depth);
}

// A table off the surface's corner, so that every L and T term counts.
constexpr RECT kTable{30, 20, 1030, 720};

TEST(MyCardSpritePlace, RiverRowsOfEverySeat) {
    for (int H : {768, 600}) {
        CMyTileTable t(1366, H, kTable);
        for (int p = 0; p < 4; ++p) {
            // Picks both sides of each row break, 11 and 12, 21 and 22, besides the start, a
            // middle and a later tile.
            for (int i : {0, 5, 11, 12, 21, 22, 25}) {
                SCOPED_TRACE(testing::Message() << "H " << H << " seat " << p << " index " << i);
                CMyCardSprite* s = t.view->Sprite(0);
                s->m_nPlace = TP_RIVER;
                s->m_nSeat = p;
                s->m_nTile = 40;
                s->m_nIndex = i;
                s->UpdateView();
                ExpectAt(s, River(EnvOf(t, s, kTable), p, i));
            }
        }
    }
}

TEST(MyCardSpritePlace, RiverRowsBreakAndCentre) {
    CMyTileTable t(1366, 768, RECT{0, 0, 1000, 700});
    CMyCardSprite* s = t.view->Sprite(0);
    // Reuses one sprite for all positions, so UpdateView has to work out the place anew from the
    // fields each time.
    auto at = [&](int p, int i) {
        s->m_nPlace = TP_RIVER;
        s->m_nSeat = p;
        s->m_nTile = 40;
        s->m_nIndex = i;
        s->UpdateView();
        return POINT{static_cast<int>(s->GetX()), static_cast<int>(s->GetY())};
    };
    // Bottom, faces 32 wide: row 1 of 12 from 500 - 192, row 2 of 10 from
    // 500 - 160 a row nearer the middle, row 3 of 9 from 500 - 144.
    EXPECT_EQ(at(3, 0).x, 308 + 16);
    EXPECT_EQ(at(3, 11).x, 308 + 11 * 32 + 16);
    EXPECT_EQ(at(3, 12).x, 340 + 16);
    EXPECT_LT(at(3, 12).y, at(3, 11).y);
    EXPECT_EQ(at(3, 22).x, 356 + 16);
    // The side columns: row 3 a column of 7 centred down the table.
    const POINT first = at(0, 22);
    // Index 28 is the seventh tile of the third row, so it lies six steps below index 22.
    const POINT last = at(0, 28);
    const int q = 36 - t.view->m_aTileMetrics[18];
    ASSERT_GT(q, 0);
    EXPECT_EQ(last.y - first.y, 6 * q);
    // The column is lifted by 35 after centring; adding that back must give the middle of the 700
    // high table. The tolerance of 1 covers the cut to whole pixels.
    EXPECT_NEAR((first.y + last.y) / 2.0 + 35, 350.0, 1.0);
}

TEST(MyCardSpritePlace, StandingTilesOfEverySeat) {
    CMyTileTable t(1366, 768, kTable);
    for (int p = 0; p < 4; ++p) {
        for (int n : {14, 8}) {
            // Index 0 is the drawn tile, 1 the first past the gap, and 7 the last tile of a hand
            // of 8.
            for (int i : {0, 1, 7}) {
                SCOPED_TRACE(testing::Message() << "seat " << p << " count " << n << " index " << i);
                CMyCardSprite* s = t.view->Sprite(1);
                s->m_nPlace = TP_HAND;
                s->m_nSeat = p;
                s->m_nTile = 5;
                s->m_bFaceUp = 1;
                s->m_bShown = 1;
                s->m_nMeld = 0;
                s->m_nIndex = i;
                s->m_nCount = n;
                s->UpdateView();
                ExpectAt(s, Standing(EnvOf(t, s, kTable), p, i, n));
            }
        }
    }
}

TEST(MyCardSpritePlace, OwnHandWorkedExampleAndTheLift) {
    // n = 14, faces 58 wide, a table 1000 wide from L = 0.
    CMyTileTable t(1366, 768, RECT{0, 0, 1000, 700});
    CMyCardSprite* s = t.view->Sprite(0);
    s->m_nPlace = TP_HAND;
    s->m_nSeat = 3;
    s->m_nTile = 5;
    s->m_bFaceUp = 1;
    s->m_bShown = 1;
    s->m_nCount = 14;
    s->m_nIndex = 0;
    s->UpdateView();
    // 14 * 58 + 12 = 824, half of it 412; 500 + 412 - 29 = 883. The next tile is a face and the
    // gap further left: 883 - 58 - 12 = 813.
    EXPECT_DOUBLE_EQ(s->GetX(), 883);
    // 700 - 7 - 35 - 43.
    EXPECT_DOUBLE_EQ(s->GetY(), 615);
    s->m_nIndex = 1;
    s->UpdateView();
    EXPECT_DOUBLE_EQ(s->GetX(), 813);

    // A selected tile is lifted by 10 even when dimmed; a hovered one only when not dimmed. Both
    // together still give 10, not 20.
    const struct {
        int bHovered, bDimmed, bSelected;
        int nLift;
    } cases[] = {
        {0, 0, 0, 0}, {1, 0, 0, 10}, {1, 1, 0, 0}, {0, 0, 1, 10}, {1, 0, 1, 10}, {1, 1, 1, 10}, {0, 1, 1, 10},
    };
    for (const auto& c : cases) {
        s->m_bHighlighted = c.bHovered;
        s->m_bDisabled = c.bDimmed;
        s->m_bSelected = c.bSelected;
        s->UpdateView();
        EXPECT_DOUBLE_EQ(s->GetY(), 615 - c.nLift) << c.bHovered << c.bDimmed << c.bSelected;
        EXPECT_DOUBLE_EQ(s->GetX(), 813);
    }
}

TEST(MyCardSpritePlace, LaidSetsOfBothShapes) {
    CMyTileTable t(1366, 768, kTable);
    for (int p = 0; p < 4; ++p) {
        for (int nShape : {0, 2}) {
            for (int n : {0, 2}) {
                for (int i = 0; i <= 4; ++i) {
                    SCOPED_TRACE(testing::Message()
                                 << "seat " << p << " shape " << nShape << " set " << n << " tile " << i);
                    CMyCardSprite* s = t.view->Sprite(2);
                    s->m_nPlace = TP_HAND;
                    s->m_nSeat = p;
                    s->m_nTile = 40;
                    s->m_bFaceUp = 1;
                    s->m_nFacing = (p + 1) % 4;
                    s->m_bShown = 1;
                    s->m_nMeld = 1;
                    s->m_nMeldShape = nShape;
                    s->m_nIndex = i;
                    // For a laid set this field holds the number of the set in the row, not a
                    // count of tiles.
                    s->m_nCount = n;
                    s->UpdateView();
                    // The row start comes from the sprite itself, so this checks the tiles
                    // relative to it and not the start as such.
                    ExpectAt(s, Laid(EnvOf(t, s, kTable), p, i, n, nShape, s->GetMeldRowStart(p)));
                }
            }
        }
    }
}

TEST(MyCardSpritePlace, LaidSetWorkedExampleAndAnIndexPastTheSet) {
    CMyTileTable t(1366, 768, kTable);
    CMyCardSprite* s = t.view->Sprite(0);
    s->m_nPlace = TP_HAND;
    s->m_nSeat = 3;
    s->m_nTile = 40;
    s->m_bFaceUp = 1;
    s->m_nFacing = 0;
    s->m_bShown = 1;
    s->m_nMeld = 1;
    s->m_nMeldShape = 0;
    s->m_nCount = 1;
    s->m_nIndex = 2;
    s->UpdateView();
    const int* M = t.view->m_aTileMetrics;
    const int G = s->GetMeldRowStart(3);
    // Tile 2 of the second set: G + step + M14 + M16 + fw/2 (faces 44 wide).
    EXPECT_DOUBLE_EQ(s->GetX(), G + (M[14] + 2 * M[16]) + M[14] + M[16] + 22);
    // An index the view never lays lies at the set's start.
    for (int nShape : {0, 1}) {
        s->m_nMeldShape = nShape;
        s->m_nIndex = 0;
        s->UpdateView();
        const double x0 = s->GetX(), y0 = s->GetY();
        // 5 and -1 lie just outside the offsets 0 to 4 on either side.
        for (int i : {5, -1}) {
            s->m_nIndex = i;
            s->UpdateView();
            EXPECT_DOUBLE_EQ(s->GetX(), x0) << nShape << " " << i;
            EXPECT_DOUBLE_EQ(s->GetY(), y0) << nShape << " " << i;
        }
    }
}

TEST(MyCardSpritePlace, APositionOutsideTheTableIsTheOriginAndKeepsTheDepth) {
    CMyTileTable t(1366, 768, kTable);
    CMyCardSprite* s = t.view->Sprite(0);
    for (int p : {-1, 4}) {
        for (int nMeld : {0, 1}) {
            s->m_nSeat = p;
            s->m_nMeld = nMeld;
            s->m_nIndex = 3;
            s->m_nDepth = 1234;
            // A start other than the origin shows that the function really writes 0, 0. It is set
            // again before the river call so that the first result cannot stand in for the second.
            POINT pt{7, 7};
            s->GetHandPos(&pt);
            EXPECT_EQ(pt.x, 0);
            EXPECT_EQ(pt.y, 0);
            EXPECT_EQ(s->m_nDepth, 1234);
            pt = POINT{7, 7};
            s->GetRiverPos(&pt);
            EXPECT_EQ(pt.x, 0);
            EXPECT_EQ(pt.y, 0);
            EXPECT_EQ(s->m_nDepth, 1234);
        }
    }
}

}  // namespace
