/*
 * Copies GBK text into a new string byte by byte, changing only the characters that the target
 * markup would read as its own. Both functions take a double-byte character as one step, so its
 * second byte is not tested as markup. A null text gives an empty string.
 */
#include "framework/app/PeerText.h"

namespace {

bool IsLead(char ch) {
    return static_cast<unsigned char>(ch) >= 0x81;
}

bool IsDigit(char ch) {
    return ch >= '0' && ch <= '9';
}

}  // namespace

CString MJ_EscapeRichText(const char* pszText, const EmoticonExistsFn& emoticonExists) {
    CString out;
    if (pszText == nullptr) return out;
    for (const char* p = pszText; *p != 0;) {
        // A lead byte directly before the NUL fails this test and is copied alone, so the walk
        // cannot step over the terminator.
        if (IsLead(*p) && p[1] != 0) {
            out += p[0];
            out += p[1];
            p += 2;
            continue;
        }
        // The tests run left to right: if p[1] is the NUL it is no digit, and p[2] is not read.
        // "#12" stays when the predicate knows "12", else it becomes "##12".
        if (*p == '#' && IsDigit(p[1]) && IsDigit(p[2]) && emoticonExists) {
            char szCode[3] = {p[1], p[2], 0};
            if (emoticonExists(szCode)) {
                out += '#';
                out += szCode;
                p += 3;
                continue;
            }
        }
        if (*p == '#' || *p == '<' || *p == '>') out += '#';
        out += *p;
        ++p;
    }
    return out;
}

CString MJ_EscapeTextScript(const char* pszText) {
    CString out;
    if (pszText == nullptr) return out;
    for (const char* p = pszText; *p != 0;) {
        if (IsLead(*p) && p[1] != 0) {
            out += p[0];
            out += p[1];
            p += 2;
        } else if (*p == '<') {
            out += "＜";
            ++p;
        } else {
            out += *p;
            ++p;
        }
    }
    return out;
}
