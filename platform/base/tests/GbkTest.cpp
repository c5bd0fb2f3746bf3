#include "platform/base/Gbk.h"

#include <gtest/gtest.h>
#include <cstring>

#include "testsupport/TempFolder.h"

using mjtest::U8;

namespace {

TEST(Gbk, LiteralsAreGbkAtRunTime) {
    // The build compiles narrow literals to GBK: "中" is D6 D0.
    EXPECT_STREQ("中", "\xD6\xD0");
}

TEST(Gbk, RoundTrip) {
    struct Case {
        const char* gbk;
        std::string utf8;
    } cases[] = {
        {"", ""},
        {"abc 123", "abc 123"},
        {"麻将", U8(u8"麻将")},
        {"确定取消", U8(u8"确定取消")},
        {"a中b文c", U8(u8"a中b文c")},
        {"乗侫乚", U8(u8"乗侫乚")},  // trail bytes '\\', 'A', ']'
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GbkToUtf8(c.gbk), c.utf8) << c.utf8;
        EXPECT_EQ(Utf8ToGbk(c.utf8), c.gbk) << c.utf8;
        std::string exact = "old";
        EXPECT_TRUE(Utf8ToGbkExact(c.utf8, exact)) << c.utf8;
        EXPECT_EQ(exact, c.gbk) << c.utf8;
    }
}

TEST(Gbk, InvalidInputPolicy) {
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        const char* name;
        std::string in;
        bool toUtf8;
        std::string out;
    } cases[] = {
        {"lone lead at end", std::string("ab\xD6"), true, "ab" + fffd},
        {"bad byte in the middle",
         std::string("a\xFF"
                     "b"),
         true, "a" + fffd + "b"},
        {"lead with invalid trail",
         std::string("\x81\x7F"
                     "z"),
         true,
         fffd + "\x7F"
                "z"},
        {"long input keeps going", std::string(3000, 'x') + "\xFF" + "y", true,
         std::string(3000, 'x') + fffd + "y"},
        {"not in GBK", U8(u8"a😀b"), false, "a?b"},
        {"malformed UTF-8", std::string("a\xC3(b"), false, "a?(b"},
        {"truncated at end", std::string("a\xE4\xB8"), false, "a??"},
        {"valid around the bad one", U8(u8"中") + "\xFF" + U8(u8"文"), false, std::string("中?文")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.toUtf8 ? GbkToUtf8(c.in) : Utf8ToGbk(c.in), c.out) << c.name;
        if (c.toUtf8) continue;
        // Where a '?' stands in, the exact conversion refuses and leaves its output alone.
        std::string exact = "old";
        EXPECT_FALSE(Utf8ToGbkExact(c.in, exact)) << c.name;
        EXPECT_EQ(exact, "old") << c.name;
    }
}

TEST(Gbk, SafeCutNeverSplitsACharacter) {
    const char* mixed = "a中b文";  // 61 D6D0 62 CEC4
    struct Case {
        const char* text;
        size_t len;
        size_t max;
        size_t want;
    } cases[] = {
        {mixed, 6, 0, 0},    {mixed, 6, 1, 1},
        {mixed, 6, 2, 1},  // would split 中
        {mixed, 6, 3, 3},    {mixed, 6, 4, 4},
        {mixed, 6, 5, 4},  // would split 文
        {mixed, 6, 6, 6},    {mixed, 6, 100, 6},
        {mixed, 2, 100, 2},   // the lead byte alone at the end of the input counts as one
        {"ab\0cd", 5, 5, 2},  // stops at a NUL
        {"乗\\", 3, 2, 2},    // a trail byte equal to '\\' stays with its lead
        {nullptr, 3, 3, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GbkSafeCut(c.text, c.len, c.max), c.want) << c.len << "/" << c.max;
    }
}

TEST(Gbk, LeadBytes) {
    EXPECT_FALSE(IsGbkLead(0x41));
    EXPECT_FALSE(IsGbkLead(0x80));
    EXPECT_TRUE(IsGbkLead(0x81));
    EXPECT_TRUE(IsGbkLead(0xFE));
    EXPECT_FALSE(IsGbkLead(0xFF));
}

}  // namespace
