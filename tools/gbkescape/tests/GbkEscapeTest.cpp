#include "tools/gbkescape/GbkEscape.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

extern "C" const char* ProbeGcc(int which);
#ifdef MJ_HAVE_CLANG_PROBE
extern "C" const char* ProbeClang(int which);
#endif

namespace {

TEST(GbkLiteral, GccProducesGbkBytes) {
    // GBK codes: 确 C8B7, 定 B6A8, 赖 C0B5, 子 D7D3.
    EXPECT_STREQ(ProbeGcc(1),
                 "\xC8\xB7\xB6\xA8"
                 "A1");
    EXPECT_STREQ(ProbeGcc(2),
                 "\xC0\xB5\xD7\xD3"
                 "A");
}

#ifdef MJ_HAVE_CLANG_PROBE
TEST(GbkLiteral, ClangBuiltCopyHasTheSameBytes) {
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(ProbeGcc(i), ProbeClang(i));
        EXPECT_GT(std::strlen(ProbeClang(i)), 3u);
    }
}
#endif

// The escaper reads UTF-8 sources, and this file's ordinary literals are GBK,
// so the cases are written as u8 literals.
std::string U(const char8_t* s) {
    return reinterpret_cast<const char*>(s);
}

struct EscapeCase {
    const char* name;
    const char8_t* src;
    const char8_t* body;  // expected output after the #line directive
};

TEST(GbkEscape, RewritesOnlyOrdinaryLiterals) {
    const EscapeCase cases[] = {
        {"plain", u8"f(\"确定\");", u8"f(\"\\xC8\\xB7\\xB6\\xA8\");"},
        {"hex digit after", u8"\"定a\"", u8"\"\\xB6\\xA8\" \"a\""},
        {"non-hex letter after", u8"\"定z\"", u8"\"\\xB6\\xA8z\""},
        {"existing escape kept", u8"\"\\x41定\\\"\"", u8"\"\\x41\\xB6\\xA8\\\"\""},
        {"line comment", u8"// 确定 \"x\n\"定\"", u8"// 确定 \"x\n\"\\xB6\\xA8\""},
        {"block comment", u8"/* '确 */ '1'", u8"/* '确 */ '1'"},
        {"u8 literal kept", u8"u8\"确\" L\"确\"", u8"u8\"确\" L\"确\""},
        {"digit separator", u8"1'000 + \"定\"", u8"1'000 + \"\\xB6\\xA8\""},
        {"raw ascii", u8"R\"x(a\"b)x\" \"定\"", u8"R\"x(a\"b)x\" \"\\xB6\\xA8\""},
        {"char literal", u8"'定'", u8"'\\xB6\\xA8'"},
        {"lines kept", u8"a\n\"定\"\nb", u8"a\n\"\\xB6\\xA8\"\nb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out, err;
        ASSERT_TRUE(GbkEscapeSource(U(c.src), "f.cpp", out, err)) << err;
        EXPECT_EQ(out, "#line 1 \"f.cpp\"\n" + U(c.body));
    }
}

TEST(GbkEscape, RefusesWhatItCannotRewrite) {
    const char8_t* bad[] = {
        u8"R\"(确)\"",  // raw string: no escapes possible
        u8"\"unterminated",
        u8"'定1'",           // the digit would join the escape
        u8"\"\U0001F600\"",  // no GBK code for this character
    };
    for (const char8_t* src : bad) {
        SCOPED_TRACE(U(src));
        std::string out, err;
        EXPECT_FALSE(GbkEscapeSource(U(src), "f.cpp", out, err));
        EXPECT_NE(err.find("f.cpp:1:"), std::string::npos) << err;
    }
}

}  // namespace
