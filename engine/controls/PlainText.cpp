#include "engine/controls/PlainText.h"

std::string MJ_PlainCanvasText(const char* pszText) {
    std::string out;
    if (!pszText) return out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(pszText); *p; ++p) {
        // A GBK pair is copied whole (its second byte is never '<', but the
        // walk keeps to character boundaries all the same).
        if (*p >= 0x81 && p[1]) {
            out += static_cast<char>(p[0]);
            out += static_cast<char>(p[1]);
            ++p;
        } else if (*p == '<') {
            out += "＜";
        } else {
            out += static_cast<char>(*p);
        }
    }
    return out;
}
