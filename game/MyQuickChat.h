// The two fixed tables of the table view's chat: the nine quick-chat phrases
// a player sends with one click (and that every client answers with a
// recorded voice), and the 77 codes by which a chat line names an emoticon.
// Both are built once and never change.
#pragma once

#include <array>

#include "platform/base/CString.h"

constexpr int kQuickChatPhraseCount = 9;
constexpr int kEmoticonCodeCount = 77;
// "#" and two double-byte characters.
constexpr int kEmoticonCodeLength = 5;

const std::array<CString, kQuickChatPhraseCount>& QuickChatPhrases();
const std::array<CString, kEmoticonCodeCount>& EmoticonCodes();

// The index of the phrase the text equals byte for byte; -1 for none.
int FindQuickChatPhrase(const char* pText, int nLength);
// The index of the code the five bytes at pText spell; -1 for none.
// pText must hold at least kEmoticonCodeLength bytes.
int FindEmoticonCode(const char* pText);
