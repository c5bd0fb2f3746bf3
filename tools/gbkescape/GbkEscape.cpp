// Copies a C++ source file, rewriting every non-ASCII character in
// an ordinary narrow string or character literal as GBK "\x" escapes.
//
// GCC turns such literals into GBK by itself (-fexec-charset=GBK); clang only
// knows UTF-8, so the clang builds compile these copies instead and both
// compilers end up with the same bytes.  Line numbers are kept and a #line
// directive points diagnostics back at the original file.
//
#include "tools/gbkescape/GbkEscape.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/base/Gbk.h"

namespace {

bool IsIdentChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Length of the UTF-8 sequence starting with lead byte c, 0 when c cannot lead one.
size_t Utf8Length(unsigned char c) {
    if (c < 0x80) return 1;
    if ((c & 0xE0) == 0xC0) return 2;
    if ((c & 0xF0) == 0xE0) return 3;
    if ((c & 0xF8) == 0xF0) return 4;
    return 0;
}

struct Escaper {
    Escaper(const std::string& s, const std::string& n) : src(s), name(n) {}

    const std::string& src;
    const std::string& name;
    std::string out;
    size_t i = 0;
    int line = 1;
    bool failed = false;
    std::string error;

    void Fail(const char* what) {
        error = name + ":" + std::to_string(line) + ": " + what;
        failed = true;
    }

    void Copy(size_t n) {
        for (size_t k = 0; k < n && i < src.size(); ++k, ++i) {
            if (src[i] == '\n') ++line;
            out += src[i];
        }
    }

    // Copies an ordinary literal up to and including its closing quote,
    // escaping non-ASCII characters; `rewrite` false copies it unchanged.
    void Literal(char quote, bool rewrite) {
        Copy(1);  // opening quote
        bool afterHexEscape = false;
        while (i < src.size()) {
            char c = src[i];
            if (c == quote) {
                Copy(1);
                return;
            }
            if (c == '\n') {
                Fail("unterminated literal");
                return;
            }
            if (c == '\\') {
                // Escape sequences are kept as written; a \x escape swallows
                // following hex digits on its own, exactly as in the original.
                Copy(2);
                afterHexEscape = false;
                continue;
            }
            unsigned char u = static_cast<unsigned char>(c);
            if (!rewrite || u < 0x80) {
                if (afterHexEscape && IsHexDigit(c)) {
                    if (quote == '"') {
                        out += "\" \"";
                    } else {
                        Fail("hex digit after a non-ASCII character in a character literal");
                    }
                }
                afterHexEscape = false;
                Copy(1);
                continue;
            }
            size_t len = Utf8Length(u);
            std::string gbk;
            if (len == 0 || i + len > src.size() ||
                !Utf8ToGbkExact(std::string_view(src).substr(i, len), gbk)) {
                Fail("character with no GBK encoding");
                return;
            }
            for (unsigned char b : gbk) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", b);
                out += hex;
            }
            i += len;
            afterHexEscape = true;
        }
        Fail("unterminated literal");
    }

    void Raw(bool rewrite) {
        // at the opening quote of R"delim( ... )delim"
        size_t open = src.find('(', i);
        if (open == std::string::npos) {
            Fail("bad raw string");
            i = src.size();
            return;
        }
        std::string delim = ")" + src.substr(i + 1, open - i - 1) + "\"";
        size_t close = src.find(delim, open);
        if (close == std::string::npos) {
            Fail("unterminated raw string");
            i = src.size();
            return;
        }
        size_t end = close + delim.size();
        if (rewrite) {
            for (size_t k = i; k < end; ++k) {
                if (static_cast<unsigned char>(src[k]) >= 0x80) {
                    Fail("non-ASCII text in a raw string literal; use an ordinary literal");
                    break;
                }
            }
        }
        Copy(end - i);
    }

    void Run() {
        std::string word;  // the identifier or number just before the cursor
        while (i < src.size() && !failed) {
            char c = src[i];
            if (c == '/' && i + 1 < src.size() && src[i + 1] == '/') {
                size_t e = src.find('\n', i);
                Copy((e == std::string::npos ? src.size() : e) - i);
                word.clear();
                continue;
            }
            if (c == '/' && i + 1 < src.size() && src[i + 1] == '*') {
                size_t e = src.find("*/", i + 2);
                Copy((e == std::string::npos ? src.size() : e + 2) - i);
                word.clear();
                continue;
            }
            if (c == '\'' && !word.empty() && word[0] >= '0' && word[0] <= '9') {
                Copy(1);  // digit separator
                continue;
            }
            if (c == '"' || c == '\'') {
                bool raw = c == '"' && !word.empty() && word.back() == 'R' &&
                           (word == "R" || word == "LR" || word == "uR" || word == "UR" || word == "u8R");
                bool wide = word == "L" || word == "u" || word == "U" || word == "u8" || word == "LR" ||
                            word == "uR" || word == "UR" || word == "u8R";
                if (raw) {
                    Raw(!wide);
                } else {
                    Literal(c, !wide);
                }
                word.clear();
                continue;
            }
            if (IsIdentChar(c) || (c == '.' && !word.empty() && word[0] >= '0' && word[0] <= '9')) {
                word += c;
            } else {
                word.clear();
            }
            Copy(1);
        }
    }
};

}  // namespace

bool GbkEscapeSource(const std::string& src, const std::string& name, std::string& out, std::string& error) {
    Escaper e(src, name);
    e.Run();
    if (e.failed) {
        error = e.error;
        return false;
    }
    out = "#line 1 \"" + name + "\"\n" + e.out;
    return true;
}
