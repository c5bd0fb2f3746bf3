// Text another player chose (names, second names, reasons, chat) never
// becomes markup. Every caller that puts such text on screen passes it
// through one of these first.
#pragma once

#include <functional>

#include "platform/base/CString.h"

// Whether the emoticon with this code (the two digits after '#') has its
// "vtf" image; the chat keeps those as emoticons.
using EmoticonExistsFn = std::function<bool(const char* pszCode)>;

// For rich text: '#', '<' and '>' become the markup's escapes "##", "#<" and
// "#>"; "#" and two digits stay as they are when the code is an emoticon the
// predicate knows (no predicate: none). Double-byte characters pass whole.
CString MJ_EscapeRichText(const char* pszText, const EmoticonExistsFn& emoticonExists = nullptr);

// For TextScript canvases, which have no escape: '<' is drawn as the
// full-width '＜'.
CString MJ_EscapeTextScript(const char* pszText);
