// Layout of the rich-text document: element sizes, wrapping, line heights and
// spacing, mixed sizes and pictures, the line limit, removal and hit tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/controls/richtext/tests/RichTextTestDoc.h"

using rttest::TestDoc;

namespace {

struct Placed {
    int x, y, w, h, lineTop;
};

std::vector<Placed> Layout(TestDoc& doc) {
    std::vector<Placed> out;
    for (RichTextElement* e = doc.GetHead(); e; e = e->next)
        out.push_back({e->x, e->y, e->width, e->height, e->lineTop});
    return out;
}

TEST(RichTextLayout, ElementSizesFollowTheFontAdvance) {
    struct Row {
        int size;
        const char* text;
        int w, h;
    } rows[] = {
        // One-byte characters are (size + 1) / 2 wide, the glyph advance, so a
        // full line is drawn whole; a lead byte at the very end stands alone.
        {14, "a", 7, 14},   {15, "a", 8, 15},   {13, "a", 7, 13},
        {14, "中", 14, 14}, {15, "中", 15, 15}, {14, "\x81", 7, 14},
    };
    for (const Row& r : rows) {
        TestDoc doc;
        doc.SetFontSize(r.size);
        doc.Append(r.text);
        ASSERT_EQ(doc.GetElementCount(), 1) << r.size << " " << r.text;
        EXPECT_EQ(doc.GetHead()->width, r.w) << r.size << " " << r.text;
        EXPECT_EQ(doc.GetHead()->height, r.h) << r.size << " " << r.text;
    }
}

TEST(RichTextLayout, WrapsAtTheViewWidthAndNeverSplitsACharacter) {
    struct Row {
        int width;
        const char* text;
        std::vector<int> lineTops;  // per element
    } rows[] = {
        // 10 one-byte characters of 7 fill 70 exactly; one pixel less wraps the last.
        {70, "abcdefghij", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {69, "abcdefghij", {0, 0, 0, 0, 0, 0, 0, 0, 0, 16}},
        // 7 + 14 + 14 = 35 > 30: the second Chinese character goes whole to the next line.
        {30, "a中文", {0, 0, 16}},
        // A line break ends the line; an empty line keeps the font's height.
        {200, "a\n\nb", {0, 0, 16, 32}},
    };
    for (const Row& r : rows) {
        TestDoc doc(0, r.width);
        doc.Append(r.text);
        std::vector<int> tops;
        for (RichTextElement* e = doc.GetHead(); e; e = e->next) {
            tops.push_back(e->lineTop);
            if (e->x > 0) {
                EXPECT_LE(e->x + e->width + e->gap, r.width) << r.text;
            }
            if (e->flags & RTE_DOUBLE) {
                const std::string ch(e->content.text);
                EXPECT_TRUE(ch == "中" || ch == "文") << r.text;
            }
        }
        EXPECT_EQ(tops, r.lineTops) << r.width << " " << r.text;
    }
}

TEST(RichTextLayout, LineSpacingFactorAndPixels) {
    TestDoc doc;
    doc.Append("a\nb");
    EXPECT_EQ(doc.GetElement(2)->lineTop, 16);  // 14 + 14 x 0.2 = 16.8, truncated
    doc.SetLineSpacing(3);
    doc.RelayoutAll();
    EXPECT_EQ(doc.GetElement(2)->lineTop, 17);
    EXPECT_EQ(doc.GetContentHeight(), 31);
}

TEST(RichTextLayout, ALargerFontOrPictureLowersTheWholeLine) {
    TestDoc doc;
    doc.pictures["pic"] = {30, 40};
    doc.Append("ab<size=20>c<>d<z=pic>e");
    const std::vector<Placed> p = Layout(doc);
    ASSERT_EQ(p.size(), 6u);
    // Everything shares the bottom of the 40-pixel picture.
    for (const Placed& e : p) EXPECT_EQ(e.y + e.h, 40) << e.x;
    EXPECT_EQ(p[2].h, 20);
    EXPECT_EQ(p[4].w, 30);
    EXPECT_EQ(p[4].x, 7 + 7 + 10 + 7);
}

TEST(RichTextLayout, ALineThatGrowsInALaterAppendMovesItsEarlierElementsAndMarksThem) {
    TestDoc doc;
    doc.Append("ab");
    EXPECT_EQ(doc.GetHead()->y, 0);
    doc.Append("<size=20>c");
    EXPECT_EQ(doc.GetHead()->y, 6);
    EXPECT_EQ(doc.GetElement(2)->y, 0);
    EXPECT_EQ(doc.GetElement(2)->x, 14);
    // The redraw must not copy the moved characters from its cache.
    EXPECT_EQ(doc.GetLastDrawn().y, -1);
    EXPECT_EQ(doc.GetContentHeight(), 20);
}

TEST(RichTextLayout, AnElementWiderThanTheViewHasALineOfItsOwn) {
    TestDoc doc(0, 50);
    doc.pictures["wide"] = {100, 20};
    doc.Append("a<z=wide>b");
    const std::vector<Placed> p = Layout(doc);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].lineTop, 0);
    EXPECT_EQ(p[1].x, 0);
    EXPECT_EQ(p[1].lineTop, 16);
    EXPECT_EQ(p[2].x, 0);
    EXPECT_EQ(p[2].lineTop, 16 + 24);
}

TEST(RichTextLayout, TheLineLimitDropsTheFirstLine) {
    TestDoc doc(0, 200, 30);
    doc.SetMaxLines(3);
    for (const char* line : {"1\n", "2\n", "3\n"}) doc.Append(line);
    EXPECT_EQ(doc.GetDocTop(), 0);
    EXPECT_EQ(doc.GetLineCount(), 3);
    const int heightBefore = doc.GetContentHeight();
    doc.Append("4\n");
    EXPECT_EQ(doc.Text(), "2\n3\n4\n");
    EXPECT_EQ(doc.GetDocTop(), 14);  // the old first line's bottom
    EXPECT_EQ(doc.GetContentHeight(), heightBefore + 16 - 14);
    EXPECT_GE(doc.GetScrollY(), doc.GetDocTop());
    EXPECT_EQ(doc.GetLineCount(), 3);
}

TEST(RichTextLayout, TheLineLimitBoundsAnEndlessChat) {
    TestDoc doc(0, 200, 30);
    doc.SetMaxLines(50);
    for (int i = 0; i < 2000; ++i) doc.Append("<c=255>line of chat text\n");
    EXPECT_LE(doc.GetLineCount(), 50);
    EXPECT_LE(doc.GetElementCount(), 51 * 18);
}

TEST(RichTextLayout, RemovingAnElementLaysOutWhatFollows) {
    TestDoc doc;
    doc.Append("<size=30>X\n<>ab\ncd");
    // The first element of a line: the rest of that line keeps its own height.
    RichTextElement* a = doc.GetElement(2);
    const int lineTop = a->lineTop;
    doc.RemoveElement(a);
    RichTextElement* b = doc.GetElement(2);
    EXPECT_EQ(b->content.text[0], 'b');
    EXPECT_EQ(b->x, 0);
    EXPECT_EQ(b->lineTop, lineTop);
    EXPECT_EQ(b->y, lineTop);
    EXPECT_EQ(doc.GetElement(4)->lineTop, lineTop + 16);
    EXPECT_EQ(doc.GetCaretElement(), b);

    // The head: the whole document from the top.
    doc.RemoveElementAt(0);
    EXPECT_EQ(doc.Text(), "\nb\ncd");
    EXPECT_EQ(doc.GetHead()->lineTop, 0);
    EXPECT_EQ(doc.GetElement(1)->lineTop, 36);  // under the 30-pixel line break
    EXPECT_EQ(doc.GetElementCount(), 5);
    doc.RemoveElementAt(99);
    EXPECT_EQ(doc.GetElementCount(), 5);
}

TEST(RichTextLayout, RemovingObjectsAndLinksFreesThem) {
    TestDoc doc(RTS_LINKS);
    doc.pictures["p"] = {10, 10};
    doc.Append("<z=p><url_text=https://a.cn/,go>");
    ASSERT_EQ(doc.Text(), "[obj]go");
    const DWORD obj = doc.GetHead()->content.objectId;
    doc.RemoveObjectElement(obj, FALSE);  // the object survives
    EXPECT_TRUE(doc.destroyed.empty());
    EXPECT_EQ(doc.Text(), "go");
    doc.RemoveRange(doc.GetHead(), nullptr);
    EXPECT_EQ(doc.destroyed.size(), 1u);  // the link's item
    EXPECT_EQ(doc.GetElementCount(), 0);
}

TEST(RichTextLayout, CollapsedElementsTakeNoRoom) {
    TestDoc doc;
    doc.Append("abc");
    doc.CollapseElementAt(1);
    doc.RelayoutAll();
    EXPECT_EQ(doc.GetElement(2)->x, 7);
    EXPECT_EQ(doc.ElementAtPoint(8, 5), doc.GetElement(2));
    doc.ExpandAllElements();
    doc.RelayoutAll();
    EXPECT_EQ(doc.GetElement(2)->x, 14);
}

TEST(RichTextLayout, FaceTableHoldsTwentyNames) {
    TestDoc doc;
    for (int i = 0; i < 30; ++i) doc.Append(("<face=f" + std::to_string(i) + ">x").c_str());
    EXPECT_EQ(doc.GetFaceCount(), 20);
    EXPECT_EQ(doc.GetTail()->face, nullptr);
    EXPECT_STREQ(doc.GetHead()->face, "f0");
    doc.ClearDocument();
    EXPECT_EQ(doc.GetFaceCount(), 2);
    doc.Append("<face=黑体>y");
    EXPECT_STREQ(doc.GetHead()->face, "黑体");
    EXPECT_EQ(doc.GetFaceCount(), 2);
}

TEST(RichTextLayout, ClearLeavesAUsableEmptyDocument) {
    TestDoc doc;
    doc.ClearDocument();
    EXPECT_EQ(doc.GetElementCount(), 0);
    doc.Append("a\nb");
    doc.ClearDocument();
    EXPECT_EQ(doc.GetHead(), nullptr);
    EXPECT_EQ(doc.GetContentHeight(), 0);
    doc.Append("c");
    EXPECT_EQ(doc.Text(), "c");
    EXPECT_EQ(doc.GetHead()->lineTop, 0);
}

TEST(RichTextLayout, HitTestsByHalvesAndLineBreaks) {
    TestDoc doc;
    doc.Append("ab\ncd");
    RichTextElement* a = doc.GetElement(0);
    RichTextElement* b = doc.GetElement(1);
    RichTextElement* br = doc.GetElement(2);
    struct Row {
        int x, y;
        RichTextElement* atOrAfter;
        RichTextElement* atPoint;
    } rows[] = {
        {1, 5, a, a},
        {4, 5, b, a},          // the right half of 'a' is the place before 'b'
        {8, 15, b, b},         // the spacing under a line still counts as the line
        {60, 5, br, nullptr},  // right of a line: the line break takes it
        {60, 40, nullptr, nullptr},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(doc.ElementAtOrAfter(r.x, r.y), r.atOrAfter) << r.x << "," << r.y;
        EXPECT_EQ(doc.ElementAtPoint(r.x, r.y), r.atPoint) << r.x << "," << r.y;
    }
    EXPECT_EQ(doc.ElementAtY(14), doc.GetElement(3));
    EXPECT_EQ(doc.LastOfLine(a), br);
}

}  // namespace
