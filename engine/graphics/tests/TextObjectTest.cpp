/*
 * Tests TextObject, an object that owns a 32-bit pixel buffer with a picture record and draws
 * shapes, images and tagged text into it. Most tests create a small canvas with a BoxFont, run one
 * operation and compare the buffer as rows of letters, single bytes or the text the font was asked
 * to render. BoxFont glyphs are solid boxes, half the font height wide per byte, so text positions
 * can be worked out by hand. Create comes before any drawing, and the font is declared before the
 * objects that use it, so that it outlives them. The colour 0xff00ff is the key: cleared or set
 * with it, a pixel becomes transparent.
 */
#include "engine/graphics/TextObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/BaseModule.h"
#include "engine/core/GameCore.h"
#include "engine/graphics/tests/TextTestSupport.h"

using texttest::Art;
using texttest::BoxFont;
using texttest::MakeDesc;

namespace {

using Rows = std::vector<std::string>;

// Colours are COLORREF values with red in the low byte, so 0x0000ff is red and 0xffff00 is cyan.
// Transparent pixels have no entry here; they appear as '.' in the expected rows.
const std::map<COLORREF, char> kNames = {{0x0000ff, 'r'}, {0x00ff00, 'g'}, {0xff0000, 'b'},
                                         {0xffffff, 'w'}, {0x000000, 'k'}, {0xffff00, 'c'}};

Rows ArtOf(TextObject& o) {
    return Art(o.GetPixels(), o.GetFrameWidth(), o.GetFrameHeight(), kNames);
}

// A 32-bit picture whose pixel (x, y) of frame f is given by the function.
struct Picture {
    // The picture owns the pixels allocated in the constructor, and info points at this very
    // member. A Picture must therefore stay where it was built: a copy would point into the first
    // one and both destructors would free the same pixels.
    PictureData pic;
    ImageInfo info;

    Picture(int w, int h, const std::function<DWORD(int x, int y, int f)>& pixel, int frames = 1) {
        pic.dwPictureKey = 7;
        pic.wWidth = static_cast<WORD>(w);
        pic.wHeight = static_cast<WORD>(h);
        pic.wFrameCount = static_cast<WORD>(frames);
        // One frame per row means that the frames lie one below the other. In a 2 x 1 picture,
        // pixel 0 of frame 1 starts at byte ((1 * 1 + 0) * 2 + 0) * 4 = 8.
        pic.nFramesPerRow = 1;
        pic.dwFlags = PIC_ALPHA;
        pic.dwPixelBytes = static_cast<DWORD>(w * h * frames * 4);
        pic.pPixels = new BYTE[pic.dwPixelBytes]();
        for (int f = 0; f < frames; ++f) {
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const DWORD v = pixel(x, y, f);
                    std::memcpy(pic.pPixels + ((f * h + y) * w + x) * 4, &v, 4);
                }
            }
        }
        info.dwPictureKey = pic.dwPictureKey;
        info.pPicture = &pic;
        info.nWidth = w;
        info.nHeight = h;
        info.dwBlendColor = 0xff00ff;
    }
    ~Picture() { FreePictureData(&pic); }
};

// Opaque pixel of a COLORREF, in memory order blue, green, red, alpha.
DWORD Opaque(COLORREF c) {
    // Swaps red and blue, because a COLORREF holds red lowest while the buffer holds blue first.
    // Red, 0x0000ff, becomes 0xFFFF0000, which lies in little-endian memory as 0, 0, 255, 255.
    return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF) | 0xFF000000u;
}

// Red byte of every row (column 0) or column (row 0).
std::vector<int> Reds(TextObject& o, bool bRows) {
    // Gives the sliced-image test one number per position along the stretched axis. GetPixelColor
    // returns a COLORREF, so the low byte is red whatever the byte order of the buffer.
    std::vector<int> out;
    const int n = bRows ? o.GetFrameHeight() : o.GetFrameWidth();
    for (int i = 0; i < n; ++i)
        out.push_back(static_cast<int>(o.GetPixelColor(bRows ? 0 : i, bRows ? i : 0) & 0xFF));
    return out;
}

TEST(TextObject, CreateMakesATransparentCanvasWithItsPictureRecord) {
    BoxFont f;
    TextObject o;
    o.Create(100, 40, 0xff00ff, &f.font);
    EXPECT_EQ(o.GetKind(), 3u);
    FontDesc d;
    o.GetFontDesc(&d);
    EXPECT_EQ(d.nHeight, 20);
    EXPECT_EQ(d.nWeight, 400);
    EXPECT_EQ(d.dwColor, 0u);
    EXPECT_EQ(d.nWrap, 1);
    EXPECT_EQ(d.nOpacity, 255);
    EXPECT_EQ(d.szFace[0], '\0');
    const PictureData* pic = o.GetPictureRecord();
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->dwPictureKey, 1u);
    EXPECT_EQ(pic->wWidth, 100);
    EXPECT_EQ(pic->wHeight, 40);
    EXPECT_EQ(pic->dwPixelBytes, 16000u);
    EXPECT_EQ(pic->dwTransparent, 0xff00ffu);
    EXPECT_EQ(pic->wFrameCount, 1);
    // PIC_CHANGED is masked out, so the check holds whether or not the buffer is marked as changed
    // at this moment.
    EXPECT_EQ(pic->dwFlags & ~DWORD{PIC_CHANGED}, 9u);
    EXPECT_EQ(pic->nFramesPerRow, 1);
    EXPECT_EQ(pic->pPixels, o.GetPixels());
    EXPECT_EQ(std::vector<BYTE>(o.GetPixels(), o.GetPixels() + 16000), std::vector<BYTE>(16000, 0));
    ImageInfo info;
    EXPECT_EQ(o.GetImageInfo(&info), &info);
    EXPECT_EQ(info.dwPictureKey, 1u);
    EXPECT_EQ(info.nWidth, 100);
    EXPECT_EQ(info.nHeight, 40);
    EXPECT_EQ(info.dwBlendColor, 0xff00ffu);
    EXPECT_EQ(o.GetWidth(), 100.0);
    EXPECT_EQ(o.GetHeight(), 40.0);
}

TEST(TextObject, ASizeThatCannotBeMadeGivesAnEmptyCanvas) {
    BoxFont f;
    // Zero, a negative width, and one too large for the record's 16-bit width field. After such a
    // Create the buffer is null, and the calls below must return without touching it.
    for (int w : {0, -5, 70000}) {
        TextObject o;
        o.Create(w, 10, 0x0000ff, &f.font);
        EXPECT_EQ(o.GetPixels(), nullptr);
        EXPECT_EQ(o.GetFrameWidth(), 0);
        o.Clear();
        o.FillRect(0, 0, 5, 5);
        o.DrawRect(0, 0, 5, 5, TRUE);
        o.DrawText(0, 0, "abc");
        o.DrawTextLines("abc", 0);
        o.DrawTextFitted("abc", 0, 0, 0);
        o.Tint(0xff, 0.5);
        EXPECT_EQ(o.GetPixelColor(0, 0), 0u);
    }
}

TEST(TextObject, PixelsAndTheKeyColour) {
    BoxFont f;
    TextObject o;
    o.Create(2, 1, 0x0000ff, &f.font);
    // Clear with red: opaque red.
    EXPECT_EQ(std::vector<BYTE>(o.GetPixels(), o.GetPixels() + 8),
              (std::vector<BYTE>{0, 0, 255, 255, 0, 0, 255, 255}));
    // The bytes come out as 0x12, 0x34, 0x56 because the highest colour byte of a COLORREF is blue
    // and blue is stored first.
    o.SetPixel(0, 0, 0x123456);
    EXPECT_EQ(std::vector<BYTE>(o.GetPixels(), o.GetPixels() + 4),
              (std::vector<BYTE>{0x12, 0x34, 0x56, 255}));
    EXPECT_EQ(o.GetPixelColor(0, 0), 0x123456u);
    o.SetPixel(1, 0, 0xff00ff);  // the key: transparent
    EXPECT_EQ(o.GetPixelAlpha(1, 0), 0);
    o.SetPixel(2, 0, 0x00ff00);  // outside: nothing
    o.SetPixel(-1, 0, 0x00ff00);
    EXPECT_EQ(o.GetPixelColor(5, 5), 0u);
    struct Row {
        double opacity;
        int alpha;
    } alphas[] = {{1.0, 255}, {0.5, 127}, {0.0, 0}, {2.0, 255}, {-1.0, 0}};
    // Opacity is held to 0..1 and scaled to 0..255 with the fraction dropped: 0.5 * 255 = 127.5
    // gives 127, while 2.0 gives 255 and -1.0 gives 0.
    for (const Row& r : alphas) {
        o.SetPixelAlpha(0, 0, r.opacity);
        EXPECT_EQ(o.GetPixelAlpha(0, 0), r.alpha) << r.opacity;
    }
    // Clearing with the key makes every byte 0.
    o.SetBackground(0xff00ff);
    o.Clear();
    EXPECT_EQ(std::vector<BYTE>(o.GetPixels(), o.GetPixels() + 8), std::vector<BYTE>(8, 0));
}

// The pixel operations on a 6 x 5 canvas, in red on a transparent ground.
TEST(TextObject, PixelOperations) {
    // Expected rows are written as they look on the canvas, top row first. Every operation gets a
    // fresh canvas, so no row depends on the one before it.
    struct Row {
        const char* what;
        std::function<void(TextObject&)> op;
        Rows want;
    } rows[] = {
        {"fill",
         [](TextObject& o) {
             o.SetBackground(0xff0000);
             // The right and bottom edges are left out: (1, 1, 4, 3) fills columns 1 to 3 of rows
             // 1 and 2. DrawRect below includes both corners, so the same numbers cover columns 1
             // to 4 and rows 1 to 3. The fill takes the background colour, not the text colour.
             o.FillRect(1, 1, 4, 3);
         },
         {"......", ".bbb..", ".bbb..", "......", "......"}},
        {"fill clipped",
         [](TextObject& o) {
             o.SetBackground(0xff0000);
             o.FillRect(-2, -2, 2, 2);
         },
         {"bb....", "bb....", "......", "......", "......"}},
        {"horizontal line",
         [](TextObject& o) { o.DrawLine(4, 1, 1, 1); },
         {"......", ".rrrr.", "......", "......", "......"}},
        {"vertical line: 5 points",
         [](TextObject& o) { o.DrawLine(3, 0, 3, 4); },
         {"...r..", "...r..", "...r..", "...r..", "...r.."}},
        {"flat line: no end point",
         [](TextObject& o) { o.DrawLine(0, 0, 5, 2); },
         {"rrr...", "...rr.", "......", "......", "......"}},
        {"steep line: no end point",
         [](TextObject& o) { o.DrawLine(1, 4, 2, 0); },
         {"..r...", ".r....", ".r....", ".r....", "......"}},
        {"rectangle",
         [](TextObject& o) { o.DrawRect(4, 3, 1, 1, FALSE); },
         {"......", ".rrrr.", ".r..r.", ".rrrr.", "......"}},
        {"filled rectangle",
         [](TextObject& o) { o.DrawRect(1, 1, 4, 3, TRUE); },
         {"......", ".rrrr.", ".rrrr.", ".rrrr.", "......"}},
        {"a rectangle without width",
         [](TextObject& o) { o.DrawRect(5, 0, 5, 4, TRUE); },
         {"......", "......", "......", "......", "......"}},
        {"rectangle clipped",
         [](TextObject& o) { o.DrawRect(-3, -3, 2, 2, FALSE); },
         {"rrr...", "r.r...", "rrr...", "......", "......"}},
        {"dotted rectangle",
         [](TextObject& o) { o.DrawDottedRect(0, 0, 5, 4); },
         {"r.r.rr", "......", "r....r", "......", "r.r.rr"}},
        {"border",
         [](TextObject& o) { o.DrawBorder(0xff0000, 1); },
         {"bbbbbb", "b....b", "b....b", "b....b", "bbbbbb"}},
        {"thick border",
         [](TextObject& o) { o.DrawBorder(0xff0000, 2); },
         {"bbbbbb", "bbbbbb", "bb..bb", "bbbbbb", "bbbbbb"}},
        {"dotted border",
         [](TextObject& o) { o.DrawDottedBorder(0xff0000); },
         {"b.b.bb", "......", "b....b", "......", "b.b.bb"}},
        {"invert: one row, transparent pixels kept",
         [](TextObject& o) {
             o.DrawRect(0, 0, 5, 4, TRUE);
             // A hole in the key colour inside the row to be inverted. If InvertRect changed
             // transparent pixels too, this one would no longer come out as '.'.
             o.SetPixel(2, 2, 0xff00ff);
             // The corners come in reverse order and both are included, so columns 1 to 4 of row 2
             // change and columns 0 and 5 stay red.
             o.InvertRect(4, 2, 1, 2);
         },
         {"rrrrrr", "rrrrrr", "rc.ccr", "rrrrrr", "rrrrrr"}},  // red inverted: cyan
    };
    BoxFont f;
    for (const Row& r : rows) {
        TextObject o;
        o.Create(6, 5, 0xff00ff, &f.font);
        // Lines and rectangles take their colour from the text style, which is why they come out
        // red. Fills and borders name their own colour or use the background.
        o.SetTextColor(0x0000ff, 1.0);
        r.op(o);
        EXPECT_EQ(ArtOf(o), r.want) << r.what;
    }
}

TEST(TextObject, ColourOperations) {
    struct Row {
        const char* what;
        std::function<void(TextObject&)> op;
        // The tint results fit an opacity scaled to 0..255 and a division by 256. Half white on
        // blue 0x20 is (32 * 128 + 255 * 127) / 256 = 142 = 0x8e, and a full tint gives 255 * 255
        // / 256 = 254 = 0xfe, not 0xff.
        BYTE want[4];  // blue, green, red, alpha of the pixel set to 0x204080
    } rows[] = {
        {"tint half to white", [](TextObject& o) { o.Tint(0xffffff, 0.5); }, {0x8e, 0x9e, 0xbe, 255}},
        {"tint full", [](TextObject& o) { o.Tint(0x0000ff, 1.0); }, {0, 0, 0xfe, 255}},
        {"darken", [](TextObject& o) { o.Darken(); }, {0x10, 0x20, 0x40, 255}},
        {"that colour as the key",
         [](TextObject& o) { o.SetPictureColorKey(0x204080); },
         {0x20, 0x40, 0x80, 0}},
    };
    BoxFont f;
    for (const Row& r : rows) {
        TextObject o;
        // Two pixels, but only the first is set. The second stays all zero and shows whether an
        // operation changes transparent pixels.
        o.Create(2, 1, 0xff00ff, &f.font);
        o.SetPixel(0, 0, 0x204080);
        r.op(o);
        const BYTE* p = o.GetPixels();
        for (int i = 0; i < 4; ++i) EXPECT_EQ(p[i], r.want[i]) << r.what << " byte " << i;
        // The transparent pixel beside it is never touched.
        for (int i = 4; i < 8; ++i) EXPECT_EQ(p[i], 0) << r.what;
    }
}

TEST(TextObject, ResizeBufferScalesThePixelsAndRewritesTheRecord) {
    BoxFont f;
    TextObject o;
    o.Create(2, 2, 0xff00ff, &f.font);
    o.SetPixel(0, 0, 0x0000ff);
    o.SetPixel(1, 0, 0x00ff00);
    o.SetPixel(0, 1, 0xff0000);
    o.SetPixel(1, 1, 0xffffff);
    // None of the four pixels has this colour, so the picture itself does not change. After the
    // resize the record must hold 0xff00ff as its key again, not this value.
    o.SetPictureColorKey(0x123456);
    // A size with a zero or negative side is refused as a whole: the buffer stays 2 wide, even
    // where the other side is valid.
    for (auto size : {std::pair{0, 10}, std::pair{10, 0}, std::pair{-1, 4}}) {
        o.ResizeBuffer(size.first, size.second);
        EXPECT_EQ(o.GetFrameWidth(), 2);
    }
    o.ResizeBuffer(4, 4);
    // Doubling both sides turns each pixel into a 2 x 2 block, without blending at the edges
    // between colours.
    EXPECT_EQ(ArtOf(o), (Rows{"rrgg", "rrgg", "bbww", "bbww"}));
    const PictureData* pic = o.GetPictureRecord();
    EXPECT_EQ(pic->wWidth, 4);
    EXPECT_EQ(pic->wHeight, 4);
    EXPECT_EQ(pic->dwPixelBytes, 64u);
    EXPECT_EQ(pic->dwTransparent, 0xff00ffu);
    EXPECT_EQ(pic->dwFlags & ~DWORD{PIC_CHANGED}, 9u);
    EXPECT_EQ(pic->pPixels, o.GetPixels());
    EXPECT_EQ(o.GetFrameHeight(), 4);
    EXPECT_EQ(o.GetWidth(), 2.0);  // the object keeps its own size
}

TEST(TextObject, DrawImageAtItsOwnSizeOrTheBuffers) {
    BoxFont f;
    Picture p(2, 2, [](int x, int y, int) {
        return Opaque(y ? (x ? 0xffffff : 0xff0000) : (x ? 0x00ff00 : 0x0000ff));
    });
    TextObject o;
    o.Create(5, 4, 0xff00ff, &f.font);
    // A width and height of -1 ask for the image's own size, here 2 x 2 with its top left pixel at
    // (1, 1).
    o.DrawImage(&p.info, 1, 1, -1, -1, 0.0, 1.0);
    EXPECT_EQ(ArtOf(o), (Rows{".....", ".rg..", ".bw..", "....."}));
    o.Clear();
    // A height of 0 takes the buffer's height, 4, while the width of 4 is used as given. The image
    // is doubled in both directions and column 4 stays empty.
    o.DrawImage(&p.info, 0, 0, 4, 0, 0.0, 1.0);
    EXPECT_EQ(ArtOf(o), (Rows{"rrgg.", "rrgg.", "bbww.", "bbww."}));
    ImageInfo none;
    o.DrawImage(&none, 0, 0, 0, 0, 0.0, 1.0);  // no picture: nothing
}

// After an image is drawn no pixel of the key's colour keeps its alpha:
// neither one the image brought nor one left elsewhere by an earlier write.
TEST(TextObject, DrawImageLeavesNoKeyColouredPixelWithAlpha) {
    const DWORD key = Opaque(0xff00ff);
    struct Row {
        const char* what;
        std::function<void(TextObject&)> leave;  // leaves pixel 5 in the key's colour with alpha
    } rows[] = {
        {"alpha set on a key pixel",
         [](TextObject& o) {
             o.SetPixel(5, 0, 0xff00ff);
             o.SetPixelAlpha(5, 0, 1.0);
         }},
        {"written through the pixel pointer",
         [&](TextObject& o) { std::memcpy(o.GetPixels() + 20, &key, 4); }},
        {"nothing left (a clean canvas)", [](TextObject&) {}},
    };
    BoxFont f;
    // Pixel 0 is the key colour with full alpha and pixel 1 is opaque green, so one image tests
    // both the pixel that must vanish and the one that must stay.
    Picture p(2, 1, [&](int x, int, int) { return x ? Opaque(0x00ff00) : key; });
    for (const Row& r : rows) {
        TextObject o;
        o.Create(6, 1, 0xff00ff, &f.font);
        // A red pixel outside both draws, which cover 0 to 1 and then 1 to 2. It must keep its
        // alpha, so the clean-up may take only key-coloured pixels.
        o.SetPixel(3, 0, 0x0000ff);
        r.leave(o);
        o.DrawImage(&p.info, 0, 0, -1, -1, 0.0, 1.0);
        EXPECT_EQ(o.GetPixelAlpha(0, 0), 0) << r.what;  // the image's own key pixel
        EXPECT_EQ(o.GetPixelAlpha(1, 0), 255) << r.what;
        EXPECT_EQ(o.GetPixelAlpha(3, 0), 255) << r.what;
        EXPECT_EQ(o.GetPixelAlpha(5, 0), 0) << r.what;
        // Drawn again over a canvas now clean: the same.
        o.DrawImage(&p.info, 1, 0, -1, -1, 0.0, 1.0);
        // Pixel 1 was opaque green after the first draw. The image's key pixel now lies on it and
        // leaves it transparent; the green does not show through.
        EXPECT_EQ(o.GetPixelAlpha(1, 0), 0) << r.what;
        EXPECT_EQ(o.GetPixelAlpha(2, 0), 255) << r.what;
        EXPECT_EQ(o.GetPixelAlpha(3, 0), 255) << r.what;
    }
}

// A 30-pixel image with slice -5 into an 80-pixel object: caps of 10, the
// middle 10 stretched to 60.
TEST(TextObject, SlicedImagesKeepTheirCaps) {
    BoxFont f;
    for (bool bVertical : {true, false}) {
        SCOPED_TRACE(bVertical ? "down" : "across");
        Picture p(bVertical ? 1 : 30, bVertical ? 30 : 1,
                  [&](int x, int y, int) { return Opaque(static_cast<COLORREF>((bVertical ? y : x) + 1)); });
        (bVertical ? p.pic.sSliceY : p.pic.sSliceX) = -5;
        TextObject o;
        o.Create(bVertical ? 1 : 80, bVertical ? 80 : 1, 0xff00ff, &f.font);
        bVertical ? o.DrawSlicedVertical(p.info) : o.DrawSlicedHorizontal(p.info);
        const std::vector<int> reds = Reds(o, bVertical);
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(reds[i], i + 1) << i;
            EXPECT_EQ(reds[70 + i], 21 + i) << 70 + i;
        }
        // Counts how often each middle value appears. The test asks for ten different values in
        // rising order, from 11 to 20, but not for exactly 6 pixels each, since the sampling may
        // spread them unevenly.
        std::map<int, int> uses;
        for (int i = 10; i < 70; ++i) {
            ++uses[reds[i]];
            if (i > 10) {
                EXPECT_GE(reds[i], reds[i - 1]);
            }
        }
        // Every middle row of the image, in order (the blitter's nearest sampling spreads them).
        EXPECT_EQ(uses.size(), 10u);
        EXPECT_EQ(uses.begin()->first, 11);
        EXPECT_EQ(uses.rbegin()->first, 20);

        // An object shorter than both caps shows one end of the image in each half.
        TextObject small;
        small.Create(bVertical ? 1 : 20, bVertical ? 20 : 1, 0xff00ff, &f.font);
        // Without a slice the caps are 30 / 2 = 15 pixels each, together more than the 20 of the
        // object. Each then gets 10 pixels, unscaled: the first shows 1 to 10, the second 21 to
        // 30. The change reaches the draw call because info points at this record.
        p.pic.sSliceX = p.pic.sSliceY = 0;
        bVertical ? small.DrawSlicedVertical(p.info) : small.DrawSlicedHorizontal(p.info);
        std::vector<int> want;
        for (int i = 0; i < 10; ++i) want.push_back(i + 1);
        for (int i = 0; i < 10; ++i) want.push_back(21 + i);
        EXPECT_EQ(Reds(small, bVertical), want);
    }
}

TEST(TextObject, ThreeImagesOneUnderTheOther) {
    BoxFont f;
    Picture top(1, 3, [](int, int, int) { return Opaque(0x0000ff); });
    Picture middle(1, 2, [](int, int y, int) { return Opaque(y ? 0xffffff : 0x00ff00); });
    Picture bottom(1, 4, [](int, int, int) { return Opaque(0xff0000); });
    TextObject o;
    // The ends keep their heights of 3 and 4, which leaves 11 - 3 - 4 = 4 rows for the middle
    // image of 2, so its green and white rows appear twice each.
    o.Create(1, 11, 0xff00ff, &f.font);
    o.DrawThreeImages(&top.info, &middle.info, &bottom.info);
    EXPECT_EQ(ArtOf(o), (Rows{"r", "r", "r", "g", "g", "w", "w", "b", "b", "b", "b"}));
    // Too short for the ends: each takes half.
    TextObject s;
    // Six rows are fewer than the 3 + 4 the ends need, so each end gets 3 and nothing is left for
    // the middle image.
    s.Create(1, 6, 0xff00ff, &f.font);
    s.DrawThreeImages(&top.info, &middle.info, &bottom.info);
    EXPECT_EQ(ArtOf(s), (Rows{"r", "r", "r", "b", "b", "b"}));
}

TEST(TextObject, MaskKeepsAlphaOnlyWhereTheFrameHasIt) {
    BoxFont f;
    // Two frames of 2 x 1: frame 0 alphas (0, 200), frame 1 (90, 0).
    Picture p32(
        2, 1, [](int x, int, int fr) { return (fr ? (x ? 0u : 90u) : (x ? 200u : 0u)) << 24; }, 2);
    // Filled by hand with pointers to the local arrays below, so this record and its copy must
    // never go to FreePictureData. The arrays have to live as long as both records are used.
    PictureData indexed;
    indexed.wWidth = 2;
    indexed.wHeight = 1;
    indexed.wFrameCount = 1;
    indexed.dwFlags = PIC_PALETTE | PIC_ALPHA;
    indexed.wPaletteCount = 1;
    BYTE palette[3] = {1, 2, 3};
    BYTE pixels2[4] = {0, 50, 0, 0};  // (index, alpha) pairs
    indexed.pPalette = palette;
    indexed.pPixels = pixels2;
    indexed.dwPixelBytes = 4;
    // The copy shares palette and pixels and differs in the flag alone. The same second byte of
    // each pair must then no longer count as alpha, and the canvas stays opaque.
    PictureData noAlpha = indexed;
    noAlpha.dwFlags = PIC_PALETTE;
    struct Row {
        const char* what;
        PictureData* pic;
        int frame;
        // The mask is a yes or no test, not a multiplication: mask alphas of 200 and 90 both leave
        // the canvas at its own 255, and only an alpha of 0 clears the pixel.
        int want[2];
    } rows[] = {
        {"32-bit frame 0", &p32.pic, 0, {0, 255}},
        {"32-bit frame 1", &p32.pic, 1, {255, 0}},
        {"a frame it does not have", &p32.pic, 2, {255, 255}},
        {"indexed with alpha", &indexed, 0, {255, 0}},
        {"indexed without alpha", &noAlpha, 0, {255, 255}},
    };
    for (const Row& r : rows) {
        TextObject o;
        // Clearing with red, which is not the key, makes both pixels opaque, so any alpha of 0
        // afterwards comes from the mask.
        o.Create(2, 1, 0x0000ff, &f.font);
        ImageInfo info;
        info.pPicture = r.pic;
        info.nFrame = r.frame;
        o.MaskWithFrame(&info);
        EXPECT_EQ(o.GetPixelAlpha(0, 0), r.want[0]) << r.what;
        EXPECT_EQ(o.GetPixelAlpha(1, 0), r.want[1]) << r.what;
    }
    TextObject other;
    other.Create(3, 1, 0x0000ff, &f.font);
    ImageInfo info;
    info.pPicture = &p32.pic;
    other.MaskWithFrame(&info);  // another size: nothing
    EXPECT_EQ(other.GetPixelAlpha(1, 0), 255);
}

// The record goes to the paint module when there is one.
TEST(TextObject, TheRecordIsHandedToThePaintModule) {
    struct PaintStub : BaseModule {
        int freed = 0;
        int Initialize() override { return 1; }
        int Release() override { return 1; }
        int Process() override { return 1; }
        int GetModuleId() override { return MID_PAINT; }
        const char* GetModuleName() override { return "PaintStub"; }
        int HandleMessage(DWORD code, uintptr_t p1, uintptr_t) override {
            if (code != MM_PAINT_FREE_PICTURE) return 0;
            auto* pic = reinterpret_cast<PictureData*>(p1);
            // The receiver of this message owns the record. FreePictureData releases what the
            // record holds but not the record, so the delete has to come after it.
            FreePictureData(pic);
            delete pic;
            ++freed;
            return MODULE_HANDLED;
        }
    };
    GameCore core;
    auto* stub = new PaintStub();
    ASSERT_EQ(core.LoadModule(stub, TRUE, FALSE), CORE_OK);
    BoxFont f;
    {
        // The inner block ends the object's life while the core and the stub still exist, so that
        // the record released by its destructor can be counted as well.
        TextObject o;
        o.Init(&core, 9);
        // The count runs from here: the second Create replaces this record and brings it to 1, and
        // the destructor gives up the second record and brings it to 2.
        o.Create(4, 4, 0xff00ff, &f.font);
        o.Create(2, 2, 0xff00ff, &f.font);  // the first record goes too
        EXPECT_EQ(stub->freed, 1);
    }
    EXPECT_EQ(stub->freed, 2);
}

// ------------------------------------------------------------------ text

TEST(TextObject, TextStyleSetters) {
    BoxFont f;
    TextObject o;
    o.Create(10, 10, 0xff00ff, &f.font);
    o.SetTextColor(0x123456, 0.5);
    // Seventeen double-byte characters take 34 bytes, more than the face name may hold. The name
    // is cut to 15 whole characters, 30 bytes.
    o.SetTextFont(14, 700, "一二三四五六七八九十一二三四五六七");
    o.SetSpacing(3, 4);
    // Negative spacing is ignored and does not count as zero, so 3 and 4 are still there at the
    // end.
    o.SetSpacing(-1, -1);
    o.SetMargins(5, 6);
    FontDesc d;
    o.GetFontDesc(&d);
    EXPECT_EQ(d.dwColor, 0x123456u);
    EXPECT_EQ(o.GetTextColor(), 0x123456u);
    EXPECT_EQ(d.nOpacity, 127);
    EXPECT_EQ(d.nHeight, 14);
    EXPECT_EQ(d.nWeight, 700);
    EXPECT_EQ(std::strlen(d.szFace), 30u);  // 31 bytes would cut a character
    EXPECT_EQ(d.nPitch, 3);
    EXPECT_EQ(d.nRowSpace, 4);
    EXPECT_EQ(d.nLeftMargin, 5);
    EXPECT_EQ(d.nRightMargin, 6);
}

// The object draws in its own style and gives the shared font its own back.
TEST(TextObject, DrawTextBorrowsTheSharedFont) {
    BoxFont f;
    // Height, colour and pitch all differ from the object's style. If any of them leaked into the
    // drawing, the letters would be taller, green or spread apart.
    FontDesc shared = MakeDesc(30, 0x00ff00);
    shared.nPitch = 7;
    f.font.SetFontDesc(&shared);
    TextObject o;
    o.Create(6, 2, 0xff00ff, &f.font);
    o.SetTextFont(2, 400, "");
    o.SetTextColor(0x0000ff, 1.0);
    // 16711680 is 0xFF0000, blue. At height 2 each letter is 1 pixel wide, so a and b are red in
    // columns 1 and 2 and c is blue in column 3. The tag must not reach the shared font's style
    // either, which the byte comparison below checks.
    o.DrawText(1, 0, "ab<color=16711680>c");
    EXPECT_EQ(ArtOf(o), (Rows{".rrb..", ".rrb.."}));
    EXPECT_EQ(std::memcmp(&f.font.GetDesc(), &shared, sizeof(shared)), 0);
}

TEST(TextObject, DrawTextCentredEstimatesTheWidth) {
    BoxFont f;
    TextObject o;
    o.Create(100, 40, 0xff00ff, &f.font);
    o.SetTextFont(16, 400, "");
    // The width is taken as half the height per byte: 2 * 8 = 16. The text then starts at 50 - 8 =
    // 42 and 20 - 8 = 12, and fills rows 12 to 27.
    o.DrawTextCentred(50, 20, "ab");
    const Rows art = ArtOf(o);
    EXPECT_EQ(art[11], std::string(100, '.'));
    EXPECT_EQ(art[12], std::string(42, '.') + std::string(16, 'k') + std::string(42, '.'));
    EXPECT_EQ(art[27], art[12]);
    EXPECT_EQ(art[28], std::string(100, '.'));
}

TEST(TextObject, MeasureAndSizeForText) {
    BoxFont f;
    FontDesc shared = MakeDesc(30);
    f.font.SetFontDesc(&shared);
    TextObject o;
    o.Create(10, 10, 0xff00ff, &f.font);
    o.SetTextFont(10, 400, "");
    // The two letters measure 10 each and the empty line between them only 1, which makes 21. The
    // object's own height of 10 is used, not the shared font's 30.
    EXPECT_EQ(o.MeasureTextHeight("a\n\nb", 100), 21);
    o.SetSizeForText("a\n\nb", 100);
    EXPECT_EQ(o.GetWidth(), 100.0);
    EXPECT_EQ(o.GetHeight(), 21.0);
    // The pixel buffer follows the new size here, unlike ResizeBuffer, which changes the buffer
    // and leaves the object's own size alone.
    EXPECT_EQ(o.GetFrameWidth(), 100);
    EXPECT_EQ(o.GetFrameHeight(), 21);
    EXPECT_EQ(f.font.GetDesc().nHeight, 30);
}

// Lines centred in the box; the last line that fits ends in dots, cut after
// whole characters.
TEST(TextObject, DrawTextLinesBreaksAndEndsInDots) {
    struct Row {
        const char* what;
        const char* text;
        // At size 10 a double-byte character is 10 wide and a single byte 5, so a 40-pixel line
        // holds 8 bytes and two lines hold 16. Single bytes give 13 letters and three dots. With
        // Chinese text, three dots would begin at byte 13, in the middle of the seventh character,
        // so that character stays whole and two dots fill the last 2 bytes.
        int width, height, rowSpace;
        std::string drawn;
    } rows[] = {
        {"two lines of four, a double-byte end", "一二三四五六七八九十", 40, 25, 0, "一二三四五六七.."},
        {"single bytes: three dots", "abcdefghijklmnopqrstuvwxyz", 40, 25, 0, "abcdefghijklm..."},
        {"a double-byte character four bytes before the end", "一二三四五六七abcd", 40, 25, 0,
         "一二三四五六七.."},
        {"all fits: no dots", "一二三四五六", 40, 25, 0, "一二三四五六"},
        {"a character wider than the line", "a中b", 3, 20, 0, "a"},
        {"and rows that do not advance", "a中b", 3, 20, -4, "a"},
    };
    for (const Row& r : rows) {
        // A new font for every row, so that GetRendered holds the characters of that row alone.
        BoxFont f;
        TextObject o;
        o.Create(r.width, r.height, 0xff00ff, &f.font);
        // At size 4 a letter is 2 wide and a double-byte character 4, which no 3-pixel line can
        // hold. Drawing must stop there, even when a row space of -4 cancels the line height and
        // the next line would start no lower.
        o.SetTextFont(r.width == 3 ? 4 : 10, 400, "");
        FontDesc d;
        o.GetFontDesc(&d);
        d.nRowSpace = r.rowSpace;  // SetSpacing takes no negative values
        o.SetFontDesc(&d);
        o.DrawTextLines(r.text, 0);
        EXPECT_EQ(f.src->GetRendered(), r.drawn) << r.what;
    }
}

// Tags without a value are tags while lines are broken: only their '<' counts.
TEST(TextObject, DrawTextLinesKnowsTagsWithoutAValue) {
    BoxFont f;
    FontDesc shared = MakeDesc(30, 0x00ff00);
    f.font.SetFontDesc(&shared);
    TextObject o;
    o.Create(10, 6, 0xff00ff, &f.font);
    o.SetTextFont(2, 400, "");
    // For breaking, the line counts 8 letters and two '<', which is 10 pixels and just fits. The
    // place fits centring by all 21 bytes: (10 - 21) / 2 = -5, so a to e lie left of the canvas
    // and f, g and h land in columns 0 to 2.
    o.DrawTextLines("<bold>abcd</bold>efgh", 0);
    EXPECT_EQ(ArtOf(o),
              (Rows{"kkk.......", "kkk.......", "..........", "..........", "..........", ".........."}));
    EXPECT_EQ(f.src->GetRendered(), "fgh");  // a..e fall left of the canvas
    EXPECT_EQ(std::memcmp(&f.font.GetDesc(), &shared, sizeof(shared)), 0);
}

// One call of FitText and what it must leave behind: the text, the style and the returned place. A
// fixed of 0 lets FitText choose the size; any other value is used as the font height.
struct FitRow {
    const char* what;
    const char* text;
    int W, H, mx, my, fixed;
    const char* result;
    int height, pitch, rowSpace, x, y;
};

TEST(TextObject, FitTextChoosesSizeSpacingAndPlace) {
    // The places follow from centring. For "abcd" at height 20, four letters of 10 and three gaps
    // of 12 make 76, so x is (100 - 76) / 2 = 12 and y is (30 - 20) / 2 = 5. Four Chinese
    // characters on two lines take 2 * 32 + 12 = 76 rows, so y is 12.
    const FitRow rows[] = {
        {"four letters", "abcd", 100, 30, 0, 0, 0, "abcd", 20, 12, 0, 12, 5},
        {"two Chinese characters", "中文", 100, 60, 0, 0, 0, "中文", 32, 2, 0, 16, 14},
        {"four Chinese characters: two lines", "中文汉字", 100, 100, 0, 0, 0, "中文汉字", 32, 2, 12, 16, 12},
        {"a fixed size shortens", "abcdefghij", 50, 30, 0, 0, 20, "ab..", 20, 0, 0, 5, 5},
        {"dots after whole characters", "中文汉字麻将", 60, 30, 0, 0, 20, "中..", 20, 5, 0, 5, 5},
        // A trail byte below 0x80 is no lead byte: the dots never follow a lead byte.
        {"a low trail byte", "x\x81\x40yz", 40, 30, 0, 0, 20, "x..", 20, 0, 0, 5, 5},
        // A fixed size below the minimum is drawn as it is (no pass repeats for ever).
        {"a fixed size below the minimum", "abcdefgh", 200, 30, 0, 0, 10, "abcdefgh", 10, 18, 0, 17, 10},
        {"fixed size, too long for anything", "abcdefgh", 10, 30, 0, 0, 40, "", 40, 0, 0, 0, 0},
    };
    for (const FitRow& r : rows) {
        // FitText shortens the text and adds the dots in place, so it needs a writable copy and
        // not the literal of the table.
        char text[256];
        std::strcpy(text, r.text);
        FontDesc d = MakeDesc(5);
        const POINT at = FitText(r.W, r.H, text, &d, r.mx, r.my, r.fixed);
        EXPECT_STREQ(text, r.result) << r.what;
        EXPECT_EQ(d.nHeight, r.height) << r.what;
        EXPECT_EQ(d.nPitch, r.pitch) << r.what;
        EXPECT_EQ(d.nRowSpace, r.rowSpace) << r.what;
        EXPECT_EQ(at.x, r.x) << r.what;
        EXPECT_EQ(at.y, r.y) << r.what;
        // When nothing fits, the text becomes empty and the place is (0, 0); the left margin is
        // then left unchecked.
        if (*r.result) {
            EXPECT_EQ(d.nLeftMargin, r.x) << r.what;
        }
    }
}

TEST(TextObject, DrawTextFittedDrawsTheFittedText) {
    BoxFont f;
    TextObject o;
    o.Create(100, 60, 0xff00ff, &f.font);
    o.DrawTextFitted("中文", 0, 0, 0);
    FontDesc d;
    o.GetFontDesc(&d);
    EXPECT_EQ(d.nHeight, 32);
    EXPECT_EQ(d.nPitch, 2);
    EXPECT_EQ(d.nLeftMargin, 16);
    const Rows art = ArtOf(o);
    // The 4-pixel gap is twice the pitch of 2, since the spacing counts for both bytes of a
    // character. 16 + 32 + 4 + 32 + 16 fills the width of 100 exactly.
    EXPECT_EQ(art[14], std::string(16, '.') + std::string(32, 'k') + std::string(4, '.') +
                           std::string(32, 'k') + std::string(16, '.'));
    EXPECT_EQ(art[13], std::string(100, '.'));
    EXPECT_EQ(art[45], art[14]);
    EXPECT_EQ(art[46], std::string(100, '.'));

    // Only the first 255 bytes of a longer text are used.
    BoxFont g;
    TextObject wide;
    // Wide enough for all 255 letters to be drawn without dots, so the number rendered shows the
    // limit on length and not a lack of room.
    wide.Create(4000, 100, 0xff00ff, &g.font);
    wide.DrawTextFitted(std::string(300, 'a').c_str(), 0, 0, 0);
    EXPECT_EQ(g.src->GetRendered(), std::string(255, 'a'));
}

}  // namespace
