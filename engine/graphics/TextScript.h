// TextScript, the engine's own tag markup: tags between '<' and '>' change the
// style of what follows (colour, size, face, weight, underline, italic, line
// and character spacing, margins) or break the line. It has no escape: peer
// text shown on a text canvas turns '<' into the full-width '＜' first.
//
// Grammar of a tag's text (1 to 255 bytes, no '>' and no NUL), lower-cased:
//   "script" or "//" before the first ':'  accepted, no effect
//   item { ';' item }, item = name [ '=' value ]
// A tag whose first item fails is no tag: its bytes are drawn as text.
// GdiFont applies the tags (TextScript.cpp); these are the readers they share.
#pragma once

#include <cstddef>
#include <string_view>

// Bytes of the character at p with nLeft bytes left (at least 1): a byte of
// 0x81 or above starts a two-byte character, except as the text's last byte,
// where it stands alone.
inline int TextCharBytes(const char* p, size_t nLeft) {
    return static_cast<unsigned char>(p[0]) >= 0x81 && nLeft >= 2 && p[1] != '\0' ? 2 : 1;
}

// The distance from the '<' at text[pos] to the first '>' after it, when that
// lies within nMaxDistance bytes and before the end or a NUL; else 0.
size_t FindTagEnd(const char* pText, size_t nLength, size_t pos, size_t nMaxDistance);

// Blanks and ';' skipped, then every byte up to '=', ';' or a NUL.
std::string_view ReadName(const char* p, size_t* pConsumed);
// Blanks and '=' skipped, then every byte up to ';' or a NUL.
std::string_view ReadValue(const char* p, size_t* pConsumed);
// From *pPos, blanks skipped, every byte up to the separator, '>' or a NUL;
// *pPos ends on the byte that stopped it.
std::string_view ReadUntil(const char* p, size_t* pPos, char separator);

// A decimal number as atoi reads it (blanks, a sign, digits; 0 when there are
// none), held to the int range.
int ParseTagInt(std::string_view text);
