#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/font/BoxGlyphSource.h"
#include "platform/font/PlatFont.h"

// fontconfig keeps a few blocks from parsing the system configuration and
// never frees them; sanitized runs are told so. Its frames carry no frame
// pointers, so the library is named rather than the call.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

PlatFontSpec Spec(const char* face, int height, int weight = 400, BOOL italic = FALSE,
                  BOOL underline = FALSE) {
    PlatFontSpec s;
    std::strncpy(s.szFace, face, sizeof(s.szFace) - 1);
    s.nHeight = height;
    s.nWeight = weight;
    s.bItalic = italic;
    s.bUnderline = underline;
    return s;
}

// Ink of one cell of a coverage box: total, and its bounding rows and columns.
struct Ink {
    int sum = 0;
    int top = 1000, bottom = -1, left = 1000, right = -1;
};

Ink InkOf(const BYTE* cov, int w, int h) {
    Ink ink;
    if (!cov) return ink;
    for (int r = 0; r < h; ++r) {
        for (int k = 0; k < w; ++k) {
            const int v = cov[r * w + k];
            if (!v) continue;
            ink.sum += v;
            ink.top = std::min(ink.top, r);
            ink.bottom = std::max(ink.bottom, r);
            ink.left = std::min(ink.left, k);
            ink.right = std::max(ink.right, k);
        }
    }
    return ink;
}

// The two mapped faces, with names a terminal can show.
struct Face {
    const char* name;
    const char* label;
} const kFaces[] = {{"宋体", "song"}, {"黑体", "hei"}};

Ink RenderInk(const PlatFontSpec& spec, const char* ch) {
    auto src = CreateFreeTypeGlyphSource();
    if (!src) return Ink();
    src->SelectFont(spec);
    const int n = static_cast<int>(std::strlen(ch));
    const int w = n == 2 ? spec.nHeight : (spec.nHeight + 1) / 2;
    return InkOf(src->RenderGlyph(ch, n, w, spec.nHeight), w, spec.nHeight);
}

TEST(PlatFont, FaceNamesMapThroughTheProjectAliases) {
    ASSERT_TRUE(PlatFontAliasesLoaded());
    struct Row {
        const char* face;
        const char* family;
        const char* file;
    } rows[] = {
        {"宋体", "AR PL UMing CN", "uming.ttc"},
        {"", "AR PL UMing CN", "uming.ttc"},
        {"黑体", "WenQuanYi Zen Hei", "wqy-zenhei.ttc"},
        {"Arial", "WenQuanYi Zen Hei", "wqy-zenhei.ttc"},
        {"楷体_GB2312", "WenQuanYi Zen Hei", "wqy-zenhei.ttc"},
    };
    for (const Row& row : rows) {
        PlatFaceFile file;
        ASSERT_TRUE(PlatResolveFontFace(row.face, &file)) << row.family;
        EXPECT_EQ(file.strFamily, row.family) << "face #" << (&row - rows);
        EXPECT_NE(file.strFile.find(row.file), std::string::npos) << file.strFile;
    }
}

// Real text with each mapped face: every cell is painted, each character has
// ink inside its own advance box, and the pen moves by the engine's advances.
TEST(PlatFont, RealTextInkStaysInsideTheAdvanceBoxes) {
    auto src = CreateFreeTypeGlyphSource();
    ASSERT_TRUE(src);
    const char* text = "Ag中文 W";
    const int advances[] = {8, 8, 16, 16, 8, 8};
    const int W = 90, H = 24, x0 = 5, y0 = 3, h = 16;
    for (const Face& f : kFaces) {
        const char* face = f.name;
        for (const PlatFontSpec& spec : {Spec(face, h), Spec(face, h, 700), Spec(face, h, 400, TRUE),
                                         Spec(face, h, 400, FALSE, TRUE), Spec(face, h, 1200)}) {
            SCOPED_TRACE(std::string(f.label) + " weight " + std::to_string(spec.nWeight) +
                         (spec.bItalic ? " italic" : "") + (spec.bUnderline ? " underline" : ""));
            std::vector<BYTE> buf(static_cast<size_t>(W * H * 4), 0x40);
            const int end = PlatTextOut(*src, spec, buf.data(), W, H, x0, y0, text,
                                        static_cast<int>(std::strlen(text)), 0xffffff, 0);
            EXPECT_EQ(end, x0 + 64);
            auto at = [&](int x, int y) { return buf[(y * W + x) * 4 + 2]; };
            for (int y = 0; y < H; ++y) {
                for (int x = 0; x < W; ++x) {
                    const bool inCells = x >= x0 && x < end && y >= y0 && y < y0 + h;
                    if (!inCells) {
                        ASSERT_EQ(at(x, y), 0x40) << x << "," << y;
                    }
                }
            }
            int cellX = x0;
            for (int c = 0; c < 6; ++c) {
                int ink = 0;
                for (int y = y0; y < y0 + h; ++y) {
                    for (int x = cellX; x < cellX + advances[c]; ++x) ink += at(x, y);
                }
                const bool blank = c == 4 && !spec.bUnderline;
                EXPECT_EQ(ink == 0, blank) << "character " << c;
                cellX += advances[c];
            }
        }
    }
}

// Where the ink falls in the cell: full-width characters fill most of it, a
// capital stands just above the baseline and a descender goes below it.
TEST(PlatFont, InkSitsOnTheBaselineOfTheCell) {
    for (const Face& f : kFaces) {
        const char* face = f.name;
        SCOPED_TRACE(f.label);
        const int h = 24, baseline = 21;
        const Ink zhong = RenderInk(Spec(face, h), "中");
        EXPECT_GE(zhong.bottom - zhong.top + 1, h * 3 / 4);
        EXPECT_GE(zhong.right - zhong.left + 1, h * 3 / 4);
        const Ink capital = RenderInk(Spec(face, h), "H");
        EXPECT_LT(capital.bottom, baseline);
        EXPECT_GE(capital.bottom, baseline - 4);
        EXPECT_GT(capital.top, 0);
        const Ink g = RenderInk(Spec(face, h), "g");
        EXPECT_GT(g.bottom, capital.bottom + 1);
    }
}

TEST(PlatFont, StylesChangeTheInk) {
    for (const Face& f : kFaces) {
        const char* face = f.name;
        SCOPED_TRACE(f.label);
        const Ink regular = RenderInk(Spec(face, 20), "国");
        const Ink bold = RenderInk(Spec(face, 20, 700), "国");
        const Ink heavy = RenderInk(Spec(face, 20, 1000), "国");
        EXPECT_GT(bold.sum, regular.sum);
        EXPECT_GT(heavy.sum, bold.sum);
        // Weights above 1000 are valid and draw as the heaviest.
        EXPECT_EQ(RenderInk(Spec(face, 20, 1500), "国").sum, heavy.sum);
        const Ink italic = RenderInk(Spec(face, 20, 400, TRUE), "I");
        const Ink upright = RenderInk(Spec(face, 20), "I");
        EXPECT_NE(italic.right - italic.left, upright.right - upright.left);
        // Underline draws under a blank too, across the whole cell.
        const Ink blank = RenderInk(Spec(face, 20, 400, FALSE, TRUE), " ");
        EXPECT_EQ(blank.left, 0);
        EXPECT_EQ(blank.right, 9);
        EXPECT_GT(blank.top, 17);
        EXPECT_EQ(RenderInk(Spec(face, 20), " ").sum, 0);
    }
}

TEST(PlatFont, NothingToDraw) {
    auto src = CreateFreeTypeGlyphSource();
    ASSERT_TRUE(src);
    struct Row {
        int height;
        const char* ch;
        int bytes;
        int w;
    } rows[] = {
        {0, "A", 1, 8},      // no height
        {-5, "A", 1, 8},     // negative height
        {16, "\xd6", 1, 8},  // a lead byte standing alone
        {16, "\t", 1, 8},    // a control character
        {16, "A", 1, 0},     // an empty box
    };
    for (const Row& row : rows) {
        src->SelectFont(Spec("宋体", row.height));
        EXPECT_EQ(src->RenderGlyph(row.ch, row.bytes, row.w, row.height), nullptr) << (&row - rows);
    }
}

TEST(PlatFont, EachGlyphIsRenderedOncePerFontAndStyle) {
    auto a = CreateFreeTypeGlyphSource();
    auto b = CreateFreeTypeGlyphSource();
    ASSERT_TRUE(a && b);
    a->SelectFont(Spec("黑体", 19));
    b->SelectFont(Spec("黑体", 19));
    const unsigned long before = PlatFontRenderCount();
    const BYTE* first = a->RenderGlyph("麻", 2, 19, 19);
    ASSERT_TRUE(first);
    std::vector<BYTE> copy(first, first + 19 * 19);
    EXPECT_EQ(PlatFontRenderCount(), before + 1);
    const BYTE* again = b->RenderGlyph("麻", 2, 19, 19);
    EXPECT_EQ(PlatFontRenderCount(), before + 1);
    EXPECT_EQ(std::vector<BYTE>(again, again + 19 * 19), copy);
    b->SelectFont(Spec("黑体", 19, 700));
    b->RenderGlyph("麻", 2, 19, 19);
    EXPECT_EQ(PlatFontRenderCount(), before + 2);
}

// TextOutA's cells on a fixed-box source: opaque cell, ink mixed by coverage,
// clipped at the edges, a trailing lead byte standing alone.
TEST(PlatTextOut, PaintsCellsAndMixesInkByCoverage) {
    CBoxGlyphSource src;
    src.SetCharCoverage("a", 1, 128);
    const int W = 10, H = 6;
    std::vector<BYTE> buf(static_cast<size_t>(W * H * 4), 0x11);
    const char text[] = "a中b\xd6";
    const int end = PlatTextOut(src, Spec("", 4), buf.data(), W, H, -1, 1, text, 5, 0x6400c8, 0);
    EXPECT_EQ(end, -1 + 2 + 4 + 2 + 2);
    EXPECT_EQ(src.GetRendered(), "a中b\xd6");
    // Rows 1..4 painted from x 0 (the first column of 'a' is off the buffer) to x 8.
    const char* expect[] = {
        "..........",  //
        "ammmmbbxx.",  // a: 128 of the colour, m: 中, b, x: the lone byte
        "ammmmbbxx.",  //
        "ammmmbbxx.",  //
        "ammmmbbxx.",  //
        "..........",
    };
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const BYTE* p = &buf[(y * W + x) * 4];
            const char want = expect[y][x];
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            if (want == '.') {
                EXPECT_EQ(p[0], 0x11);
                EXPECT_EQ(p[3], 0x11);
            } else if (want == 'a') {
                EXPECT_EQ(p[2], 100);  // 200 * 128 / 255, rounded
                EXPECT_EQ(p[1], 0);
                EXPECT_EQ(p[0], 50);
                EXPECT_EQ(p[3], 0);
            } else {
                EXPECT_EQ(p[2], 200);
                EXPECT_EQ(p[0], 100);
            }
        }
    }
}

}  // namespace
