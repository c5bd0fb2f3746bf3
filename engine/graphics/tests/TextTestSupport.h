// Small fixtures of the text tests: a font on the fixed-box glyph source and
// 32-bit canvases shown as character art (one character per pixel).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/GdiFont.h"
#include "platform/font/BoxGlyphSource.h"

namespace texttest {

// A font whose characters are solid boxes.
struct BoxFont {
    GdiFont font;
    CBoxGlyphSource* src = nullptr;

    BoxFont() {
        auto s = std::make_unique<CBoxGlyphSource>();
        src = s.get();
        font.InitializeWith(std::move(s));
    }
};

inline FontDesc MakeDesc(int height, COLORREF color = 0) {
    FontDesc d = {};
    d.dwColor = color;
    d.nHeight = height;
    d.nAdvance = height;
    d.nWeight = 400;
    d.nWrap = 1;
    d.nOpacity = 255;
    return d;
}

struct Canvas {
    int w;
    int h;
    std::vector<BYTE> px;

    Canvas(int width, int height) : w(width), h(height), px(static_cast<size_t>(width * height * 4), 0) {}
    BYTE* data() { return px.data(); }
    BYTE* at(int x, int y) { return &px[static_cast<size_t>((y * w + x) * 4)]; }
    // Every pixel as blue, green, red, alpha.
    void Fill(BYTE b, BYTE g, BYTE r, BYTE a) {
        for (size_t i = 0; i < px.size(); i += 4) {
            px[i] = b;
            px[i + 1] = g;
            px[i + 2] = r;
            px[i + 3] = a;
        }
    }
};

// Rows of the canvas: '.' for alpha 0, else the character the colour maps to
// ('#' for any colour not in the map).
inline std::vector<std::string> Art(const BYTE* px, int w, int h,
                                    const std::map<COLORREF, char>& names = {}) {
    std::vector<std::string> rows;
    for (int y = 0; y < h; ++y) {
        std::string row;
        for (int x = 0; x < w; ++x) {
            const BYTE* p = px + (y * w + x) * 4;
            if (p[3] == 0) {
                row += '.';
                continue;
            }
            const COLORREF c = static_cast<COLORREF>(p[2]) | static_cast<COLORREF>(p[1]) << 8 |
                               static_cast<COLORREF>(p[0]) << 16;
            auto it = names.find(c);
            row += it != names.end() ? it->second : '#';
        }
        rows.push_back(row);
    }
    return rows;
}

inline std::vector<std::string> Art(Canvas& c, const std::map<COLORREF, char>& names = {}) {
    return Art(c.data(), c.w, c.h, names);
}

}  // namespace texttest
