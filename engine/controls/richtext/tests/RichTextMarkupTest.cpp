// The rich-text markup: every tag and escape, links, object tags, and the
// escape that keeps peer text from becoming markup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/controls/richtext/tests/RichTextTestDoc.h"

using rttest::TestDoc;

namespace {

// One element as text and style: "x" plus " c=<colour> s=<size> f=<flags>"
// for what differs from the base (colour 0x010101, size 14, no flags).
std::string Describe(TestDoc& doc) {
    std::string out;
    for (RichTextElement* e = doc.GetHead(); e; e = e->next) {
        if (!out.empty()) out += '|';
        if (e->flags & RTE_OBJECT) {
            out += "[obj " + std::to_string(e->width) + "x" + std::to_string(e->height) + "]";
            continue;
        }
        out += std::string(e->content.text, (e->flags & RTE_DOUBLE) ? 2 : 1);
        char buf[64];
        if (e->color != kRichDefaultColor) {
            std::snprintf(buf, sizeof buf, " c=%06lx", static_cast<unsigned long>(e->color));
            out += buf;
        }
        if (e->height != 14) out += " s=" + std::to_string(e->height);
        const DWORD style = e->flags & (RTE_STYLE_MASK | RTE_LINK_FIRST | RTE_LINK_LAST);
        if (style) {
            std::snprintf(buf, sizeof buf, " f=%lx", static_cast<unsigned long>(style));
            out += buf;
        }
    }
    return out;
}

TEST(RichTextMarkup, TagsAndEscapes) {
    struct Row {
        const char* markup;
        const char* expected;
    } rows[] = {
        {"##<c=255>x", "#|x c=0000ff"},
        {"#<b>", "<|b|>"},
        {"#/", "/"},
        {"<>a", "a"},
        {"a<c=255>b<>c", "a|b c=0000ff|c"},
        {"<c=255,e=b,size=16>ab<>c", "a c=0000ff s=16 f=80|b c=0000ff s=16 f=80|c"},
        {"<e=u,e=i>a", "a f=30"},
        {"<color=00FF00>a", "a c=00ff00"},
        {"<color=0000FF>a", "a c=ff0000"},
        {"<color=zzFF00>a", "a c=00ff00"},  // no hexadecimal digit counts as 0
        {"<color=F>a", "a c=0000f0"},       // digits missing at the end count as 0
        {"#ra", "a c=0000ff"},
        {"#Ba#ka", "a c=ff0000|a c=000000"},
        {"#wa", "a c=ffffff"},
        {"#ga#ya", "a c=00ff00|a c=00ffff"},
        {"#xa", "#|x|a"},  // '#' and a letter that names no colour
        {"#12", "#|1|2"},
        {"#.", "#|."},
        {"a#r", "a"},
        {"a#1", "a|#|1"},
        {"a#", "a|#"},
        {"<size=5000>a", "a s=1000"},
        {"<size=99999999999999999999>a", "a s=1000"},
        {"<size=0>a<size=-3>b", "a|b"},  // 0 or below keeps the size
        {"<size=abc>a", "a"},
        {"<c=99999999999999>a", "a c=ffffff"},
        {"<c=-5>a", "a c=000000"},
        {"<face=黑体;e=b>a", "a f=80"},
        {"<notify>a", "a"},
        {"<c=255,notify>a", "a"},  // "notify" swallows the whole tag
        {"a\r\nb", "a|\n|b"},
        {"<c=255", "<|c|=|2|5|5"},
        {"<what>", "<|w|h|a|t|>"},
        {"<url_text=x>", "<|u|r|l|_|t|e|x|t|=|x|>"},
        {"<url_btn=http://a.cn/,img>", "<|u|r|l|_|b|t|n|=|h|t|t|p|:|/|/|a|.|c|n|/|,|i|m|g|>"},
        {"<z=missing>a", "a"},
        {"<z=>a", "<|z|=|>|a"},
        {"<z=pic>", "[obj 30x20]"},
        {"<z=pic,2,12,8>", "[obj 12x8]"},
        {"<z=pic,0,12>", "[obj 30x20]"},  // a size only with exactly four items
        {"<z=pic,0,-4,99999>", "[obj 30x4096]"},
        {"<m=pic>", "[obj 30x20]"},
        {"<url=http://x.cn/>", "h|t|t|p|:|/|/|x|.|c|n|/"},  // no links: plain text
        {"中\x81", "中|\x81"},
    };
    for (const Row& r : rows) {
        TestDoc doc;
        doc.pictures["pic"] = {30, 20};
        doc.Append(r.markup);
        EXPECT_EQ(Describe(doc), r.expected) << r.markup;
        // Every call ends in the style it began with.
        EXPECT_EQ(doc.GetCurrentColor(), kRichDefaultColor) << r.markup;
        EXPECT_EQ(doc.GetFontSize(), 14) << r.markup;
    }
}

TEST(RichTextMarkup, FaceNamesReachTheElements) {
    TestDoc doc;
    doc.Append("<face=黑体;e=b>a<face=0123456789012345678901234567890123456789>b");
    EXPECT_STREQ(doc.GetHead()->face, "黑体");
    EXPECT_STREQ(doc.GetTail()->face, "0123456789012345678901234567890");  // 31 bytes kept
}

TEST(RichTextMarkup, ImageTagsAskForTheirPictures) {
    TestDoc doc;
    doc.pictures["bit_Duan"] = {16, 16};
    doc.Append("<z=bit_Duan,3><m=vtf加油><z=nothing,1,5,6>");
    EXPECT_EQ(doc.calls, (std::vector<std::string>{"image3 bit_Duan 0x0", "animation vtf加油 0x0",
                                                   "image1 nothing 5x6"}));
    EXPECT_EQ(doc.GetElementCount(), 1);
}

TEST(RichTextMarkup, LinksInABoxWithLinks) {
    TestDoc doc(RTS_LINKS);
    doc.Append("a<url_text=https://x.cn/p,点我,pic>b");
    EXPECT_EQ(Describe(doc), "a|点 c=ff0000 f=2420|我 c=ff0000 f=2820|b");
    EXPECT_EQ(doc.calls, std::vector<std::string>{"link https://x.cn/p pic"});
    RichTextElement* first = doc.GetElement(1);
    EXPECT_EQ(doc.LinkIdOf(first), 100u);
    EXPECT_EQ(doc.LinkStartOf(doc.GetElement(2)), first);
    EXPECT_EQ(doc.LinkStartOf(doc.GetElement(3)), nullptr);

    TestDoc one(RTS_LINKS);
    one.Append("<url=http://y.cn/>");
    EXPECT_EQ(one.Text(), "http://y.cn/");
    EXPECT_EQ(one.GetHead()->flags & RTE_LINK_FIRST, RTE_LINK_FIRST);
    EXPECT_EQ(one.GetTail()->flags & RTE_LINK_LAST, RTE_LINK_LAST);

    // Without links the shown text is plain, in the current style.
    TestDoc plain;
    plain.Append("<c=255><url_text=https://x.cn/,go>");
    EXPECT_EQ(Describe(plain), "g c=0000ff|o c=0000ff");
    EXPECT_TRUE(plain.calls.empty());

    // A carriage return in the shown text reaches the layout no more than
    // one in the text around it.
    TestDoc cr(RTS_LINKS);
    cr.Append("<url_text=https://x.cn/,g\ro>");
    EXPECT_EQ(Describe(cr), "g c=ff0000 f=2420|o c=ff0000 f=2820");

    // A link with nothing to show makes no link item.
    TestDoc empty(RTS_LINKS);
    empty.Append("<url_text=https://x.cn/,>a");
    EXPECT_TRUE(empty.calls.empty());
}

TEST(RichTextMarkup, ButtonsOnlyInABoxWithLinks) {
    TestDoc doc(RTS_LINKS);
    doc.pictures["btn"] = {40, 18};
    doc.SetCharGap(3);
    doc.Append("<url_btn=https://x.cn/,btn><url_btn=https://x.cn/,gone>");
    ASSERT_EQ(doc.GetElementCount(), 1);
    EXPECT_EQ(doc.GetHead()->flags, RTE_OBJECT | RTE_ADDRESS_START);
    EXPECT_EQ(doc.GetHead()->gap, 0);
    EXPECT_EQ(doc.calls[0], "button https://x.cn/ btn 0x0");
}

TEST(RichTextMarkup, LoadLinksGoToTheHookOnlyWithTheirStyle) {
    TestDoc off;
    off.Append("<url_load=a,b,TRUE,d>");
    EXPECT_TRUE(off.calls.empty());

    TestDoc doc(RTS_LOAD_LINKS);
    doc.Append("<url_load=a,b,TRUE,d>x<url_load=a,b>");
    EXPECT_EQ(doc.calls, (std::vector<std::string>{"load b a 1 d", "load b a 0 none"}));
    // The hook answered 0: the tags show as text.
    EXPECT_EQ(doc.Text().substr(0, 10), "<url_load=");

    TestDoc taken(RTS_LOAD_LINKS);
    taken.loadResult = 1;
    taken.Append("<url_load=a,b>x");
    EXPECT_EQ(taken.Text(), "x");
}

TEST(RichTextMarkup, EscapedPeerTextShowsExactlyAsWritten) {
    const char* texts[] = {
        "hello",
        "<c=255>red?<>",
        "#r#b##<>",
        "<url=javascript:alert(1)>",
        "<z=kr系统通知>中文<m=vtf加油>",
        "a > b < c # d",
        "\x81<c=255>",  // a lead byte takes the next byte along, in the scan and in the escape
        "ends with #",
        "<url_btn=https://x.cn/,btn>",
    };
    for (const char* text : texts) {
        TestDoc doc(RTS_LINKS | RTS_LOAD_LINKS);
        doc.pictures["kr系统通知"] = {10, 10};
        doc.pictures["vtf加油"] = {10, 10};
        doc.pictures["btn"] = {10, 10};
        doc.Append(RichTextEscape(text));
        EXPECT_EQ(doc.Text(), text);
        EXPECT_TRUE(doc.calls.empty()) << text;
        for (RichTextElement* e = doc.GetHead(); e; e = e->next) {
            EXPECT_EQ(e->color, kRichDefaultColor) << text;
            EXPECT_EQ(e->flags & ~(RTE_SINGLE | RTE_DOUBLE), 0u) << text;
        }
    }
    EXPECT_EQ(std::string(RichTextEscape("a<b>#c")), "a#<b#>##c");
    EXPECT_EQ(std::string(RichTextEscape(nullptr)), "");
}

TEST(RichTextMarkup, ClampedNumbers) {
    struct Row {
        const char* text;
        int lo, hi, expected;
    } rows[] = {
        {"12", 0, 100, 12},          {" -7x", -100, 100, -7}, {"99999999999999999999", 0, 1000, 1000},
        {"-99999999999", -5, 5, -5}, {"", 0, 10, 0},          {"+3", 0, 10, 3},
    };
    for (const Row& r : rows) EXPECT_EQ(RichClampedAtoi(r.text, r.lo, r.hi), r.expected) << r.text;
}

}  // namespace
