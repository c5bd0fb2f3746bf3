// TextOutA over a plain 32-bit buffer, on any glyph source.
#include <algorithm>
#include <cstdint>

#include "platform/base/Gbk.h"
#include "platform/font/PlatFont.h"

namespace {

unsigned Channel(COLORREF color, int shift) {
    return (color >> shift) & 0xFFu;
}

BYTE Mix(unsigned back, unsigned text, unsigned coverage) {
    // Adding 127 before the division rounds to nearest: back 0, text 200, coverage 128 gives 25727
    // / 255 = 100. Coverage 0 returns back and 255 returns text exactly.
    return static_cast<BYTE>((back * (255 - coverage) + text * coverage + 127) / 255);
}

}  // namespace

int PlatTextOut(IGlyphSource& source, const PlatFontSpec& spec, BYTE* pBits, int nWidth, int nHeight, int x,
                int y, const char* pText, int nBytes, COLORREF textColor, COLORREF backColor) {
    source.SelectFont(spec);
    const int h = std::min(spec.nHeight, PLAT_MAX_GLYPH_CELL);
    if (!pText || nBytes <= 0 || h <= 0) return x;
    // Pixel order: blue, green, red.
    const unsigned text[3] = {Channel(textColor, 16), Channel(textColor, 8), Channel(textColor, 0)};
    const unsigned back[3] = {Channel(backColor, 16), Channel(backColor, 8), Channel(backColor, 0)};
    // 64 bits wide, so that a long text cannot overflow the pen; the return clamps it to int.
    int64_t pen = x;
    for (int i = 0; i < nBytes;) {
        // A lead byte that is the last byte is taken as one byte, so the read never passes nBytes.
        const int n = IsGbkLead(static_cast<unsigned char>(pText[i])) && i + 1 < nBytes ? 2 : 1;
        // Half-width cells round up: height 19 advances 10 for one byte and 19 for two.
        const int adv = n == 2 ? h : (h + 1) / 2;
        const BYTE* pCoverage = source.RenderGlyph(pText + i, n, adv, h);
        for (int r = 0; r < h; ++r) {
            const int64_t py = static_cast<int64_t>(y) + r;
            // Without a buffer nothing is painted, yet the pen still moves, so the call measures
            // the text.
            if (!pBits || py < 0 || py >= nHeight) continue;
            for (int k = 0; k < adv; ++k) {
                const int64_t px = pen + k;
                if (px < 0 || px >= nWidth) continue;
                // A null glyph paints as plain background, since cells are opaque.
                const unsigned c = pCoverage ? pCoverage[r * adv + k] : 0u;
                BYTE* p = pBits + (py * nWidth + px) * 4;
                p[0] = Mix(back[0], text[0], c);
                p[1] = Mix(back[1], text[1], c);
                p[2] = Mix(back[2], text[2], c);
                p[3] = 0;
            }
        }
        pen += adv;
        i += n;
    }
    return static_cast<int>(std::clamp<int64_t>(pen, INT32_MIN, INT32_MAX));
}
