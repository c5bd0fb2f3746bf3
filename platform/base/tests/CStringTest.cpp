/*
 * Checks the CString class mainly through one table, whose rows each start from a fresh string,
 * run one operation and compare both the text left behind and the number answered. Many rows use
 * GBK characters whose second byte equals an ASCII character, because byte-wise searching,
 * trimming or case folding would damage them. Separate tests cover long formatted text, direct
 * buffer access and the comparison operators and constructors, which do not fit the table.
 */
#include "platform/base/CString.h"

#include <gtest/gtest.h>
#include <functional>

namespace {

// One row: start text, an operation, the expected text and the expected answer.
struct SOpCase {
    const char* name;
    const char* start;
    // Operations with no answer of their own return 0, so the result column still has something to
    // compare.
    std::function<int(CString&)> op;
    const char* wantText;
    int wantResult;
};

TEST(CString, MembersTable) {
    const SOpCase cases[] = {
        {"GetLength", "abc", [](CString& s) { return s.GetLength(); }, "abc", 3},
        {"Left clamps", "abcdef",
         [](CString& s) {
             // The count 10 exceeds the six characters, so the whole string comes back.
             s = s.Left(10);
             return 0;
         },
         "abcdef", 0},
        {"Left negative", "abc",
         [](CString& s) {
             // A negative count acts as 0 and gives an empty string.
             s = s.Left(-1);
             return 0;
         },
         "", 0},
        {"Mid", "abcdef",
         [](CString& s) {
             // Positions count from 0, so three characters from index 2 of "abcdef" are "cde".
             s = s.Mid(2, 3);
             return 0;
         },
         "cde", 0},
        {"Mid to end", "abcdef",
         [](CString& s) {
             s = s.Mid(4);
             return 0;
         },
         "ef", 0},
        {"Mid past end", "abc",
         [](CString& s) {
             // The start, 5, lies beyond the length of 3; the answer is empty, not an error.
             s = s.Mid(5, 2);
             return 0;
         },
         "", 0},
        {"Mid count clamps", "abc",
         [](CString& s) {
             // From index 1 just two characters remain, so the count of 99 is cut to 2.
             s = s.Mid(1, 99);
             return 0;
         },
         "bc", 0},
        {"Right", "abcdef",
         [](CString& s) {
             s = s.Right(2);
             return 0;
         },
         "ef", 0},
        {"Right clamps", "ab",
         [](CString& s) {
             s = s.Right(9);
             return 0;
         },
         "ab", 0},
        {"Find char", "a.b.c", [](CString& s) { return s.Find('.'); }, "a.b.c", 1},
        {"Find char from", "a.b.c", [](CString& s) { return s.Find('.', 2); }, "a.b.c", 3},
        {"Find missing", "abc", [](CString& s) { return s.Find('z'); }, "abc", -1},
        {"Find substring", "hello world", [](CString& s) { return s.Find("wor"); }, "hello world", 6},
        {"Find empty substring", "abc", [](CString& s) { return s.Find("", 1); }, "abc", 1},
        {"ReverseFind", "a\\b\\c", [](CString& s) { return s.ReverseFind('\\'); }, "a\\b\\c", 3},
        {"ReverseFind skips trail byte", "dir\\乗", [](CString& s) { return s.ReverseFind('\\'); }, "dir\\乗",
         3},
        {"Find skips trail byte", "乗x\\", [](CString& s) { return s.Find('\\'); }, "乗x\\", 3},
        {"Find substring on boundaries", "乗\\", [](CString& s) { return s.Find("\\"); }, "乗\\", 2},
        {"FindOneOf", "ab,c;d", [](CString& s) { return s.FindOneOf(";,"); }, "ab,c;d", 2},
        {"Replace char", "a-b-c", [](CString& s) { return s.Replace('-', '+'); }, "a+b+c", 2},
        {"Replace char not trail", "乗\\", [](CString& s) { return s.Replace('\\', '/'); }, "乗/", 1},
        {"Replace grows", "aXbX", [](CString& s) { return s.Replace("X", "YYY"); }, "aYYYbYYY", 2},
        {"Replace shrinks", "aaaa", [](CString& s) { return s.Replace("aa", "b"); }, "bb", 2},
        {"Replace to empty", "a--b", [](CString& s) { return s.Replace("-", ""); }, "ab", 2},
        {"Replace none", "abc", [](CString& s) { return s.Replace("x", "y"); }, "abc", 0},
        {"Remove", "a b c", [](CString& s) { return s.Remove(' '); }, "abc", 2},
        {"Insert", "ac", [](CString& s) { return s.Insert(1, "b"); }, "abc", 3},
        {"Delete", "abcd", [](CString& s) { return s.Delete(1, 2); }, "ad", 2},
        {"MakeLower", "AbC中Z",
         [](CString& s) {
             s.MakeLower();
             return 0;
         },
         "abc中z", 0},
        {"MakeLower keeps trail byte", "侫",
         [](CString& s) {
             // The trail byte of this character is 0x41, the letter 'A'. Lowering it to 0x61 would
             // turn the text into a different character.
             s.MakeLower();
             return 0;
         },
         "侫", 0},
        {"MakeUpper", "abc文z",
         [](CString& s) {
             s.MakeUpper();
             return 0;
         },
         "ABC文Z", 0},
        {"MakeReverse keeps characters", "a中b",
         [](CString& s) {
             // Reversal moves whole characters: bytes 61 D6 D0 62 become 62 D6 D0 61. Reversing
             // single bytes would leave D0 D6, another character.
             s.MakeReverse();
             return 0;
         },
         "b中a", 0},
        {"Trim", " \t x y \r\n",
         [](CString& s) {
             // Trim without an argument removes spaces, tabs and line ends at both ends, and keeps
             // the space inside.
             s.Trim();
             return 0;
         },
         "x y", 0},
        {"TrimLeft", "  x ",
         [](CString& s) {
             s.TrimLeft();
             return 0;
         },
         "x ", 0},
        {"TrimRight", "  x ",
         [](CString& s) {
             s.TrimRight();
             return 0;
         },
         "  x", 0},
        {"TrimRight char", "x||",
         [](CString& s) {
             s.TrimRight('|');
             return 0;
         },
         "x", 0},
        {"TrimRight keeps trail byte", "乗\\",
         [](CString& s) {
             // The text ends in two 0x5C bytes: the trail byte of the character, then a real
             // backslash. Just the second may go.
             s.TrimRight('\\');
             return 0;
         },
         "乗", 0},
        {"TrimRight only trail", "乗",
         [](CString& s) {
             // The last byte equals a backslash but belongs to the character, so nothing is
             // trimmed.
             s.TrimRight('\\');
             return 0;
         },
         "乗", 0},
        {"Trim all", "   ",
         [](CString& s) {
             s.Trim();
             return 0;
         },
         "", 0},
        {"Compare equal", "abc", [](CString& s) { return s.Compare("abc"); }, "abc", 0},
        {"Compare less", "abc", [](CString& s) { return s.Compare("abd") < 0 ? -1 : 1; }, "abc", -1},
        {"Compare unsigned bytes", "z", [](CString& s) { return s.Compare("中") < 0 ? -1 : 1; }, "z", -1},
        {"CompareNoCase", "HeLLo", [](CString& s) { return s.CompareNoCase("hello"); }, "HeLLo", 0},
        {"CompareNoCase trail bytes differ", "侫",
         [](CString& s) { return s.CompareNoCase("\x82\x61") != 0; }, "侫", 1},
        {"GetAt", "abc", [](CString& s) { return s.GetAt(1); }, "abc", 'b'},
        {"GetAt out of range", "abc", [](CString& s) { return s.GetAt(3) + s.GetAt(-1); }, "abc", 0},
        {"index", "abc", [](CString& s) { return s[size_t{2}]; }, "abc", 'c'},
        {"Format", "old",
         [](CString& s) {
             // %05.1f pads with zeros to five characters in total, so 2.5 becomes "002.5".
             s.Format("%d-%s-%05.1f", 42, "x", 2.5);
             return 0;
         },
         "42-x-002.5", 0},
        {"Format from itself", "ab",
         [](CString& s) {
             // The argument points into the string being replaced, so the new text must be
             // finished before the old buffer is overwritten or freed.
             s.Format("[%s]", static_cast<const char*>(s));
             return 0;
         },
         "[ab]", 0},
        {"AppendFormat", "n=",
         [](CString& s) {
             s.AppendFormat("%u", 7u);
             return 0;
         },
         "n=7", 0},
        {"Empty", "abc",
         [](CString& s) {
             s.Empty();
             return s.IsEmpty();
         },
         "", 1},
        {"plus", "a",
         [](CString& s) {
             // One chain covers adding a literal, another CString and a single char.
             s = s + "b" + CString("c") + 'd';
             return 0;
         },
         "abcd", 0},
        {"plus in front", "b",
         [](CString& s) {
             // With the literal on the left, a member operator of CString cannot serve; this needs
             // a free one.
             s = "a" + s;
             return 0;
         },
         "ab", 0},
        {"append", "a",
         [](CString& s) {
             s += "b";
             s += 'c';
             s += CString("d");
             return 0;
         },
         "abcd", 0},
    };
    for (const SOpCase& c : cases) {
        CString s(c.start);
        // The operation changes s in place, so it has to run before the text is compared.
        int result = c.op(s);
        // EXPECT_STREQ compares characters, not pointers. The row's name is added because all rows
        // share this line.
        EXPECT_STREQ(static_cast<const char*>(s), c.wantText) << c.name;
        EXPECT_EQ(result, c.wantResult) << c.name;
    }
}

TEST(CString, FormatHasNoFixedLimit) {
    std::string longText(100000, 'q');
    CString s;
    // 100000 letters plus the two brackets make 100002. Checking the last two characters as well
    // shows that the end of the text arrived, not just the right length.
    s.Format("<%s>", longText.c_str());
    EXPECT_EQ(s.GetLength(), 100002);
    EXPECT_EQ(s.Right(2), CString("q>"));
}

TEST(CString, BufferRoundTrip) {
    CString s("abc");
    // Asks for room for ten characters, since "hello" is longer than the "abc" held so far.
    char* p = s.GetBuffer(10);
    strcpy(p, "hello");
    // Without an argument the new length is found from the terminating NUL, so the buffer must
    // hold one by now.
    s.ReleaseBuffer();
    EXPECT_EQ(s, "hello");
    EXPECT_EQ(s.GetLength(), 5);

    // Asking for 0 does not shorten the string: the five characters remain readable and writable,
    // and the NUL at index 2 cuts them to "he".
    p = s.GetBuffer(0);
    p[2] = '\0';
    s.ReleaseBuffer();
    EXPECT_EQ(s, "he");

    p = s.GetBuffer(8);
    memcpy(p, "12345678", 8);
    // memcpy wrote no terminator, so the length has to be given; the last four of the eight bytes
    // are dropped.
    s.ReleaseBuffer(4);
    EXPECT_EQ(s, "1234");
}

TEST(CString, Comparisons) {
    CString a("abc"), b("abd");
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_TRUE(a == "abc");
    // Covers the comparison with the literal on the left.
    EXPECT_TRUE("abc" == a);
    EXPECT_TRUE(a != b);
    // A null pointer builds an empty string.
    EXPECT_EQ(CString(nullptr), "");
    // With a pointer the second argument is the number of bytes to take; with a char, as in the
    // next line, it is the repeat count.
    EXPECT_EQ(CString("abcdef", 3), "abc");
    EXPECT_EQ(CString('x', 3), "xxx");
}

}  // namespace
