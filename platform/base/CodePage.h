// Conversions between UTF-16 and a code page (GBK as the "ANSI" page, or
// UTF-8), as the Windows code-page conversions make them by default: a byte
// sequence that does not convert, or a character the page cannot hold,
// becomes '?' and the conversion goes on after it (a surrogate pair counts as
// one character). Never fails or throws.
#pragma once

#include <cstddef>
#include <string>

enum class ECodePage { Ansi, Utf8 };

std::u16string CodePageToWide(ECodePage ePage, const char* pData, size_t nLength);
std::string WideToCodePage(ECodePage ePage, const char16_t* pData, size_t nLength);
