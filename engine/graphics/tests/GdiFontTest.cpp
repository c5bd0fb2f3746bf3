#include "engine/graphics/GdiFont.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "engine/core/EngineUtil.h"
#include "engine/graphics/tests/TextTestSupport.h"
#include "platform/base/MessageBox.h"
#include "platform/base/Paths.h"

using texttest::Art;
using texttest::BoxFont;
using texttest::Canvas;
using texttest::MakeDesc;

// fontconfig keeps a few blocks from parsing the system configuration and
// never frees them; sanitized runs are told so. Its frames carry no frame
// pointers, so the library is named rather than the call.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

TEST(GdiFont, AFreshFontHasTheInitialColourAndNoFont) {
    BoxFont f;
    FontDesc d;
    f.font.GetFontDesc(&d);
    EXPECT_EQ(d.dwColor, 0xFF7D327Du);
    EXPECT_EQ(d.nHeight, 0);
    EXPECT_EQ(d.nPitch, 0);
    EXPECT_EQ(f.src->GetSelectCount(), 0);
}

TEST(GdiFont, SetFontMakesAFontOnlyWhenSomethingChanged) {
    BoxFont f;
    struct Row {
        int height, weight;
        const char* face;
        int italic, underline;
        int result;   // half advance, 0 when unchanged
        int selects;  // fonts made so far
    } rows[] = {
        {16, 400, "宋体", 0, 0, 8, 1},     //
        {16, 400, "宋体", 0, 0, 0, 1},     // the same five values
        {16, 400, "黑体", 0, 0, 8, 2},     // another face
        {15, 400, "黑体", 0, 0, 8, 3},     // (15 + 1) / 2
        {15, 700, "黑体", 0, 0, 8, 4},     //
        {15, 700, "黑体", 1, 0, 8, 5},     //
        {15, 700, "黑体", 1, 1, 8, 6},     //
        {15, 700, "黑体", 1, 1, 0, 6},     //
        {400, 700, "黑体", 1, 1, 150, 7},  // cut to the 300-pixel DIB
    };
    for (const Row& r : rows) {
        EXPECT_EQ(f.font.SetFont(r.height, r.weight, r.face, r.italic, r.underline), r.result) << (&r - rows);
        EXPECT_EQ(f.src->GetSelectCount(), r.selects) << (&r - rows);
    }
    EXPECT_EQ(f.font.GetDesc().nHeight, 300);
    EXPECT_EQ(f.font.GetDesc().nAdvance, 300);
    EXPECT_EQ(f.src->GetFont().nHeight, 300);
    EXPECT_EQ(f.src->GetFont().nWeight, 700);
    EXPECT_STREQ(f.src->GetFont().szFace, "黑体");

    // A face longer than 31 bytes is cut after whole characters.
    f.font.SetFont(16, 400, "一二三四五六七八九十一二三四五六七", 0, 0);
    EXPECT_EQ(std::strlen(f.font.GetDesc().szFace), 30u);
}

TEST(GdiFont, SetFontHeightTurnsItalicAndUnderlineOff) {
    BoxFont f;
    f.font.SetFont(16, 700, "黑体", 1, 1);
    f.font.SetFontHeight(20);
    EXPECT_EQ(f.src->GetFont().nHeight, 20);
    EXPECT_EQ(f.src->GetFont().nWeight, 700);
    EXPECT_FALSE(f.src->GetFont().bItalic);
    EXPECT_FALSE(f.src->GetFont().bUnderline);
    EXPECT_STREQ(f.src->GetFont().szFace, "黑体");
}

TEST(GdiFont, SetFontDescTakesTheWholeDescription) {
    BoxFont f;
    FontDesc d = MakeDesc(18, 0x00123456);
    d.nPitch = 3;
    d.nRowSpace = 4;
    d.nLeftMargin = 5;
    d.nRightMargin = 6;
    d.nOpacity = 99;
    d.nItalic = 1;
    std::strcpy(d.szFace, "宋体");
    f.font.SetFontDesc(&d);
    FontDesc out;
    f.font.GetFontDesc(&out);
    EXPECT_EQ(std::memcmp(&out, &d, sizeof(d)), 0);
    EXPECT_EQ(f.src->GetFont().nHeight, 18);
    EXPECT_TRUE(f.src->GetFont().bItalic);
}

// Advances come from the height alone: (h + 1) / 2 for a single byte, h for a
// double-byte character, the pitch before every character but a line's first
// (twice before a double-byte one).
TEST(GdiFont, AdvancesFollowTheHeightNotTheShapes) {
    struct Row {
        int height, pitch;
        const char* text;
        int width;
    } rows[] = {
        {16, 0, "a", 8},    {16, 0, "中", 16},    {15, 0, "a", 8},         {15, 0, "中", 15},
        {1, 0, "a", 1},     {16, 0, "a中b", 32},  {16, 2, "ab", 18},       {16, 2, "a中", 28},
        {16, 2, "中a", 26}, {16, 0, "a\xd6", 16}, {16, 0, "\xd6\xd0", 16},
    };
    for (const Row& r : rows) {
        BoxFont f;
        FontDesc d = MakeDesc(r.height);
        d.nPitch = r.pitch;
        f.font.SetFontDesc(&d);
        int w = -1, h = -1;
        f.font.MeasureText(0, 0, r.text, &w, &h);
        EXPECT_EQ(w, r.width) << (&r - rows);
        EXPECT_EQ(h, r.height) << (&r - rows);
    }
}

// One character of coverage a on one pixel: a transparent target takes the
// exact colour with alpha a; an opaque one blends and keeps alpha 255.
TEST(GdiFont, GlyphsBlendTheirCoverageInTheTextColour) {
    const COLORREF color = 0x00C86432;  // red 0x32, green 0x64, blue 0xC8
    struct Row {
        BYTE coverage;
        int opacity;
        BYTE target[4];  // blue, green, red, alpha
        BYTE want[4];
    } rows[] = {
        {255, 255, {0, 0, 0, 0}, {200, 100, 50, 255}},
        {100, 255, {0, 0, 0, 0}, {200, 100, 50, 100}},
        {255, 255, {10, 20, 30, 255}, {199, 99, 49, 255}},
        {128, 255, {10, 20, 30, 255}, {104, 59, 39, 255}},
        {255, 128, {0, 0, 0, 0}, {200, 100, 50, 127}},      // opacity halves the coverage
        {255, 128, {10, 20, 30, 255}, {104, 59, 39, 255}},  // a = 127
        {100, 255, {0, 0, 0, 50}, {78, 39, 19, 100}},       // alpha keeps the larger
        {0, 255, {1, 2, 3, 4}, {1, 2, 3, 4}},               // no ink: untouched
    };
    for (const Row& r : rows) {
        BoxFont f;
        f.src->SetCoverage(r.coverage);
        FontDesc d = MakeDesc(2, color);
        d.nOpacity = r.opacity;
        f.font.SetFontDesc(&d);
        Canvas c(1, 2);
        c.Fill(r.target[0], r.target[1], r.target[2], r.target[3]);
        f.font.DrawText(c.data(), 1, 2, 0, 0, "a");
        for (int y = 0; y < 2; ++y) {
            for (int i = 0; i < 4; ++i) EXPECT_EQ(c.at(0, y)[i], r.want[i]) << (&r - rows) << " byte " << i;
        }
    }
}

TEST(GdiFont, ABlankDrawsOnlyWhenUnderlined) {
    for (int underline : {0, 1}) {
        BoxFont f;
        FontDesc d = MakeDesc(4);
        d.nUnderline = underline;
        f.font.SetFontDesc(&d);
        Canvas c(6, 4);
        f.font.DrawText(c.data(), c.w, c.h, 0, 0, "a b");
        const std::vector<std::string> plain = {"##..##", "##..##", "##..##", "##..##"};
        const std::vector<std::string> lined = {"##..##", "##..##", "##..##", "######"};
        EXPECT_EQ(Art(c), underline ? lined : plain);
        EXPECT_EQ(f.src->GetRendered(), underline ? "a b" : "ab");
    }
}

TEST(GdiFont, GlyphsAreClippedToTheTarget) {
    BoxFont f;
    FontDesc d = MakeDesc(4);
    f.font.SetFontDesc(&d);
    Canvas c(3, 3);
    // The cell of 中 spans x -2..1 and y -1..2.
    f.font.DrawText(c.data(), c.w, c.h, -2, -1, "中");
    EXPECT_EQ(Art(c), (std::vector<std::string>{"##.", "##.", "##."}));
}

TEST(GdiFont, WithoutAGlyphSourceNothingIsDrawnButTextStillMeasures) {
    // The failure goes to the daily log in the program folder: a scratch one.
    const auto dir = std::filesystem::temp_directory_path() / "gdifont_without_source";
    std::filesystem::create_directories(dir);
    SetModuleFolderForTests(dir.c_str());
    ResetProgramFolderForTests();
    std::string shown;
    SetMessageBoxHook([&](const char* text, const char*, UINT) {
        shown = text;
        return IDOK;
    });
    GdiFont font;
    font.InitializeWith(nullptr);
    SetMessageBoxHook(nullptr);
    SetModuleFolderForTests(nullptr);
    ResetProgramFolderForTests();
    std::filesystem::remove_all(dir);
    EXPECT_NE(shown.find("字体创建"), std::string::npos);

    FontDesc d = MakeDesc(4);
    font.SetFontDesc(&d);
    Canvas c(8, 4);
    font.DrawText(c.data(), c.w, c.h, 0, 0, "ab中");
    EXPECT_EQ(Art(c), (std::vector<std::string>{"........", "........", "........", "........"}));
    int w = 0, h = 0;
    font.MeasureText(0, 0, "ab中", &w, &h);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 4);
}

// The engine's font over the real faces: every character leaves ink inside
// its own advance box and none falls outside the line.
TEST(GdiFont, RealFacesDrawInsideTheAdvanceBoxes) {
    GdiFont font;
    font.Initialize();
    for (const char* face : {"宋体", "黑体"}) {
        FontDesc d = MakeDesc(16, 0x0000ff);
        std::strcpy(d.szFace, face);
        font.SetFontDesc(&d);
        Canvas c(80, 24);
        font.DrawText(c.data(), c.w, c.h, 4, 4, "Ag中文W");
        const int cells[][2] = {{4, 12}, {12, 20}, {20, 36}, {36, 52}, {52, 60}};
        for (const auto& cell : cells) {
            int ink = 0;
            for (int y = 4; y < 20; ++y) {
                for (int x = cell[0]; x < cell[1]; ++x) ink += c.at(x, y)[3] != 0;
            }
            EXPECT_GT(ink, 0) << "cell at " << cell[0];
        }
        for (int y = 0; y < c.h; ++y) {
            for (int x = 0; x < c.w; ++x) {
                if (x >= 4 && x < 60 && y >= 4 && y < 20) continue;
                ASSERT_EQ(c.at(x, y)[3], 0) << x << "," << y;
            }
        }
    }
}

}  // namespace
