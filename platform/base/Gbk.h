// GBK helpers. Every string inside the program is GBK; UTF-8 appears only at the
// edges (file names on disk, terminal, fonts), converted here through iconv.
//
// Invalid input policy:
//  - GbkToUtf8: at a byte where no valid GBK character starts (0xFF, a
//    lead byte with a bad trail, a lead byte at the end) U+FFFD is written and
//    conversion goes on with the next byte, so a bad trail byte is read afresh.
//  - Utf8ToGbk: a character that GBK cannot hold becomes '?'; a malformed UTF-8
//    byte becomes '?' as well and conversion goes on with the next byte.
// Neither function ever fails or throws.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A GBK double-byte character starts with a byte of 0x81 or above.
inline bool IsGbkLead(unsigned char c) {
    return c >= 0x81 && c != 0xFF;
}

// Answers how many bytes of text[0..len) fit in maxBytes without splitting a
// double-byte character (never more than len; stops at a NUL within len).
size_t GbkSafeCut(const char* text, size_t len, size_t maxBytes);

std::string GbkToUtf8(std::string_view gbk);
std::string Utf8ToGbk(std::string_view utf8);
// For tools that must not lose a character: false, with gbk left as it was,
// where Utf8ToGbk would write a '?'.
bool Utf8ToGbkExact(std::string_view utf8, std::string& gbk);
