#include "engine/graphics/TextScript.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/graphics/GdiFont.h"
#include "engine/graphics/tests/TextTestSupport.h"

using texttest::Art;
using texttest::BoxFont;
using texttest::Canvas;
using texttest::MakeDesc;

namespace {

using Rows = std::vector<std::string>;

// The style every tag test starts from.
FontDesc StartDesc() {
    FontDesc d = MakeDesc(10, 0x00123456);
    std::strcpy(d.szFace, "宋体");
    d.nItalic = 1;
    d.nUnderline = 1;
    d.nPitch = 1;
    d.nRowSpace = 2;
    d.nLeftMargin = 0;
    d.nRightMargin = 0;
    return d;
}

// Each tag of the table, as the style holds it after a text that ends normally.
TEST(TextScript, EveryTagOfTheTable) {
    using Get = std::function<long long(const FontDesc&)>;
    const Get color = [](const FontDesc& d) { return d.dwColor; };
    const Get height = [](const FontDesc& d) { return d.nHeight; };
    const Get weight = [](const FontDesc& d) { return d.nWeight; };
    const Get italic = [](const FontDesc& d) { return d.nItalic; };
    const Get underline = [](const FontDesc& d) { return d.nUnderline; };
    const Get rowSpace = [](const FontDesc& d) { return d.nRowSpace; };
    const Get pitch = [](const FontDesc& d) { return d.nPitch; };
    const Get right = [](const FontDesc& d) { return d.nRightMargin; };
    const Get left = [](const FontDesc& d) { return d.nLeftMargin; };
    const Get isHei = [](const FontDesc& d) { return std::strcmp(d.szFace, "黑体") == 0; };
    struct Row {
        const char* text;
        Get get;
        long long want;
    } rows[] = {
        {"<color=255>a", color, 255},
        {"<c=65280>a", color, 65280},
        {"<COLOR=255>a", color, 255},  // names whatever their case
        {"<rgb=1,2,3>a", color, 0x030201},
        {"<rgb=257, 2 ,-1>a", color, 0xFF0201},  // each part & 255
        {"<rgb=1,2>a", color, 0x123456},         // two parts: no tag
        {"<color=255>a</color>b", color, 0x123456},
        {"<color=255>a<color=65280>b</color>c", color, 255},  // one level back
        {"<size=20>a", height, 20},
        {"<size=20>a", italic, 0},  // size turns italic and underline off
        {"<size=20>a", underline, 0},
        {"<size=20>a</size>b", height, 10},
        {"<size=99999999999>a", height, 300},  // held to the int range, cut to the DIB
        {"<fontname=\"黑体\">a", isHei, 1},
        {"<fontname=\"黑体\">a", italic, 0},
        {"<fontname=\"黑体\">a</fontname>b", isHei, 0},
        {"<bold>a", weight, 700},
        {"<bold=900>a", weight, 900},
        {"<bold>a", underline, 0},
        {"<bold=900>a</bold>b", weight, 400},
        {"<underline>a", underline, 1},
        {"</underline>a", underline, 0},
        {"</underline>a", italic, 1},  // italic kept
        {"</italic>a", italic, 0},
        {"</italic>a", underline, 1},
        {"<rowspace=5>a", rowSpace, 5},
        {"<rowspace=5>a</rowspace>b", rowSpace, 2},
        {"<pitch=3>a", pitch, 3},
        {"<pitch=3>a</pitch>b", pitch, 1},
        {"<rightmargin=4>a", right, 4},
        {"<rightmargin=4>a</rightmargin>b", right, 0},
        {"<leftmargin=6>a", left, 6},
        {"<leftmargin=6>a</leftmargin>b", left, 0},
        {"<bold;italic>a", italic, 1},
        {"<bold;italic>a", weight, 700},
        {"<bold;nonsense;italic>a", weight, 700},  // the failing item ends the tag
        {"<bold;nonsense;italic>a", italic, 0},
        {"<//>a", weight, 400},
        {"<script:bold>a", weight, 400},
    };
    for (const Row& r : rows) {
        BoxFont f;
        FontDesc d = StartDesc();
        f.font.SetFontDesc(&d);
        Canvas c(200, 40);
        f.font.DrawText(c.data(), c.w, c.h, 0, 0, r.text);
        EXPECT_EQ(r.get(f.font.GetDesc()), r.want) << r.text;
    }
}

// Colours reach the pixels: A red, B back in the colour before the tag.
TEST(TextScript, ColourTagsColourWhatFollows) {
    BoxFont f;
    FontDesc d = MakeDesc(2, 0x00ff00);
    f.font.SetFontDesc(&d);
    Canvas c(3, 2);
    f.font.DrawText(c.data(), c.w, c.h, 0, 0, "<color=255>A</color>BC");
    EXPECT_EQ(Art(c, {{0x0000ff, 'r'}, {0x00ff00, 'g'}}), (Rows{"rgg", "rgg"}));
}

// Bytes that only look like tags are text, drawn as they stand.
TEST(TextScript, WhatIsNoTagIsDrawnAsText) {
    const std::string far = "<" + std::string(256, 'x') + ">";
    struct Row {
        std::string text;
        std::string drawn;
    } rows[] = {
        {"<>a", "<>a"},
        {"<color 255>a", "<color255>a"},  // a blank for '=': the name is the whole text (blanks have no ink)
        {"<nonsense>a", "<nonsense>a"},
        {"<abc", "<abc"},        // no '>'
        {far + "a", far + "a"},  // '>' beyond 256 bytes
        {"<rgb=1>a", "<rgb=1>a"},
        {"<//>a<script>b", "ab"},
        {"<bold;nonsense>a", "a"},
        {"<\xd6\xd0>a", "<\xd6\xd0>a"},
    };
    for (const Row& r : rows) {
        BoxFont f;
        FontDesc d = MakeDesc(2);
        f.font.SetFontDesc(&d);
        Canvas c(2000, 2);
        f.font.DrawText(c.data(), c.w, c.h, 0, 0, r.text.c_str());
        EXPECT_EQ(f.src->GetRendered(), r.drawn) << r.text;
    }
}

TEST(TextScript, TagReaders) {
    size_t used = 0;
    EXPECT_EQ(ReadName(" ;size = 5;x", &used), "size ");
    EXPECT_EQ(used, 7u);
    EXPECT_EQ(ReadValue(" == 5;x", &used), "5");
    EXPECT_EQ(used, 5u);
    EXPECT_EQ(ReadValue(";x", &used), "");
    EXPECT_EQ(used, 0u);
    size_t pos = 0;
    EXPECT_EQ(ReadUntil("  script:x", &pos, ':'), "script");
    EXPECT_EQ(pos, 8u);
    pos = 0;
    EXPECT_EQ(ReadUntil("ab>cd", &pos, ':'), "ab");
    struct Row {
        const char* text;
        int value;
    } ints[] = {{"12", 12},
                {" -7x", -7},
                {"+3", 3},
                {"", 0},
                {"abc", 0},
                {"99999999999", INT_MAX},
                {"-99999999999", INT_MIN},
                {"2147483648", INT_MAX},
                {"-2147483648", INT_MIN}};
    for (const Row& r : ints) EXPECT_EQ(ParseTagInt(r.text), r.value) << r.text;
}

// Characters of different sizes on one line stand on a common bottom.
TEST(TextScript, MixedSizesShareTheBottomLine) {
    BoxFont f;
    FontDesc d = MakeDesc(2);
    f.font.SetFontDesc(&d);
    Canvas c(4, 5);
    f.font.DrawText(c.data(), c.w, c.h, 0, 1, "a<size=4>b");
    EXPECT_EQ(Art(c), (Rows{"....", ".##.", ".##.", "###.", "###."}));
}

// Each line is measured, then drawn: its height is its tallest character,
// and a wrapped line starts at the left margin.
TEST(TextScript, LinesAreMeasuredThenDrawn) {
    BoxFont f;
    FontDesc d = MakeDesc(2);
    f.font.SetFontDesc(&d);
    Canvas c(4, 7);
    f.font.DrawText(c.data(), c.w, c.h, 0, 0, "abc中<size=4>d");
    EXPECT_EQ(Art(c), (Rows{"###.", "###.", "..##", "..##", "####", "####", "...."}));
    EXPECT_EQ(f.font.GetBottom(), 6);
    EXPECT_EQ(f.src->GetRendered(), "abc中d");
}

TEST(TextScript, BreakTagEndsTheLine) {
    BoxFont f;
    FontDesc d = MakeDesc(2);
    d.nLeftMargin = 1;
    f.font.SetFontDesc(&d);
    Canvas c(12, 7);
    f.font.DrawText(c.data(), c.w, c.h, 1, 0, "<size=4>big<break>next");
    EXPECT_EQ(Art(c), (Rows{".######.....", ".######.....", ".######.....", ".######.....", ".########...",
                            ".########...", ".########..."}));
}

// Measuring starts every line at 1 pixel; drawing starts lines after the
// first at the font height.
TEST(TextScript, MeasuredAndDrawnHeightsOfAnEmptyLine) {
    BoxFont f;
    FontDesc d = MakeDesc(10);
    d.nRowSpace = 3;
    f.font.SetFontDesc(&d);
    EXPECT_EQ(f.font.MeasureHeight(100, "a\n\nb"), 10 + 3 + 1 + 3 + 10);
    Canvas c(10, 40);
    f.font.DrawText(c.data(), c.w, c.h, 0, 0, "a\n\nb");
    EXPECT_EQ(f.font.GetBottom(), 10 + 3 + 10 + 3 + 10);
    const Rows art = Art(c);
    EXPECT_EQ(art[25], "..........");
    EXPECT_EQ(art[26], "#####.....");
    EXPECT_EQ(art[35], "#####.....");
}

TEST(TextScript, ALeadByteAtTheEndStandsAlone) {
    BoxFont f;
    FontDesc d = MakeDesc(2);
    f.font.SetFontDesc(&d);
    Canvas c(4, 2);
    f.font.DrawText(c.data(), c.w, c.h, 0, 0, "ab\xd6");
    EXPECT_EQ(f.src->GetRendered(), "ab\xd6");
    EXPECT_EQ(Art(c), (Rows{"###.", "###."}));
    EXPECT_EQ(f.font.GetBottom(), 2);
}

// Every layout ends; what fits is drawn. One row per way a text stops.
TEST(TextScript, EveryLayoutEnds) {
    struct Row {
        const char* what;
        const char* text;
        int height, width, rows, rightMargin, rowSpace, wrap;
        std::string drawn;
        int bottom;  // measured
    } rows[] = {
        // A character that cannot fit even at the start of a line.
        {"no line holds it", "ab", 16, 10, 100, 5, 0, 1, "", 1},
        {"and rows do not advance", "ab", 16, 10, 100, 5, -16, 1, "", 1},
        {"after some that fit", "ab<size=8>c", 2, 3, 100, 0, 0, 1, "ab", 2},
        {"rows going up", "ab<size=8>cd", 2, 3, 100, 0, -10, 1, "ab", 2},
        {"a line start moved right and rows that do not advance", "a<leftmargin=9>b", 4, 10, 100, 0, -4, 1,
         "", 4},
        // Without wrap the line shows what fits.
        {"no wrap", "abcdef", 2, 4, 100, 0, 0, 0, "abcd", 2},
        {"no wrap, second line", "ab\nabcdef", 2, 4, 100, 0, 0, 0, "ababcd", 4},
        // The bottom of the target.
        {"bottom", "abcdefgh", 2, 4, 3, 0, 0, 1, "abcd", 4},
        // Spacing at the ends of the int range.
        {"huge pitch", "<pitch=2147483647>ab", 2, 8, 100, 0, 0, 1, "", 2},
        {"huge negative spacing", "<pitch=-2147483648>abcd\n<rowspace=-2147483648>e\nf", 2, 8, 100, 0, 0, 1,
         "ae", -2147483642},  // b, c, d and f fall far outside
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        BoxFont f;
        FontDesc d = MakeDesc(r.height);
        d.nRightMargin = r.rightMargin;
        d.nRowSpace = r.rowSpace;
        d.nWrap = r.wrap;
        f.font.SetFontDesc(&d);
        Canvas c(r.width, r.rows);
        f.font.DrawText(c.data(), c.w, c.h, 0, 0, r.text);
        EXPECT_EQ(f.src->GetRendered(), r.drawn);
        f.font.SetFontDesc(&d);  // a text that ends normally leaves its last style
        EXPECT_EQ(f.font.MeasureHeight(r.width, r.text), r.bottom);
    }
}

// A closing mark never starts a wrapped line: the character before it goes
// down with it. Characters of height 2: one byte 1 pixel wide, two bytes 2;
// each row is a line's top row.
TEST(TextScript, ClosingMarksStayWithTheCharacterBefore) {
    struct Row {
        const char* what;
        const char* text;
        int width, wrap;
        Rows lines;
    } rows[] = {
        {"a full stop that does not fit", "ab中文。", 6, 1, {"####..", "####.."}},
        {"a run of marks", "a中文。」", 6, 1, {"###...", "######"}},
        {"a comma after a one-byte character", "abcd1，", 6, 1, {"####..", "###..."}},
        {"marks that fit stay", "ab中。", 6, 1, {"######"}},
        {"any other character wraps alone", "ab中文字", 6, 1, {"######", "##...."}},
        {"the line's only character cannot go down", "中。", 2, 1, {"##", "##"}},
        {"a mark that starts the text", "。。。", 4, 1, {"####", "##.."}},
        {"without wrap the line shows what fits", "ab中文。", 6, 0, {"######", "......"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        BoxFont f;
        FontDesc d = MakeDesc(2);
        d.nWrap = r.wrap;
        f.font.SetFontDesc(&d);
        const int nLines = static_cast<int>(r.lines.size());
        Canvas c(r.width, 2 * nLines);
        f.font.DrawText(c.data(), c.w, c.h, 0, 0, r.text);
        const Rows art = Art(c);
        Rows tops;
        for (int i = 0; i < nLines; ++i) tops.push_back(art[static_cast<size_t>(2 * i)]);
        EXPECT_EQ(tops, r.lines);
        if (r.wrap == 0) continue;
        EXPECT_EQ(f.src->GetRendered(), r.text) << "every character drawn";
        f.font.SetFontDesc(&d);
        EXPECT_EQ(f.font.MeasureHeight(r.width, r.text), 2 * nLines) << "measured as drawn";
    }
}

TEST(TextScript, StyleAfterTheText) {
    // A text that ends normally leaves its last style.
    BoxFont f;
    FontDesc d = MakeDesc(2, 0x00ff00);
    f.font.SetFontDesc(&d);
    Canvas c(4, 4);
    f.font.DrawText(c.data(), c.w, c.h, 0, 0, "<color=255>ab");
    EXPECT_EQ(f.font.GetDesc().dwColor, 255u);
    // One cut at the bottom gets the style it began with back.
    f.font.SetFontDesc(&d);
    f.font.DrawText(c.data(), c.w, c.h, 0, 0, "<color=255>abcdefghijklmnop");
    EXPECT_EQ(f.font.GetDesc().dwColor, 0x00ff00u);
}

// From the DIB's height on, nothing is drawn and nothing measured.
TEST(TextScript, AHeightOf300DrawsNothing) {
    BoxFont f;
    FontDesc d = MakeDesc(10);
    f.font.SetFontDesc(&d);
    int w = 0, h = 0;
    f.font.MeasureText(0, 0, "abc", &w, &h);
    EXPECT_EQ(h, 10);
    d.nHeight = 300;
    f.font.SetFontDesc(&d);
    f.font.MeasureText(0, 0, "abc", &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    Canvas c(4, 4);
    f.font.DrawText(c.data(), c.w, c.h, 0, 0, "abc");
    EXPECT_EQ(f.src->GetRendered(), "");
}

}  // namespace
