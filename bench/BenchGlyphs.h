// The FreeType half of the benchmarks that set a drawing of ours beside a
// plain FreeType one: the face the engine maps a face name to, GBK text as
// code points, and a run of glyphs put on a 32-bit canvas.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/Gbk.h"
#include "platform/font/PlatFont.h"

namespace benchglyphs {

// The face the engine would use for the name, at the pixel height given.
class CFace {
public:
    CFace(const char* pszFace, int nPixels) {
        PlatFaceFile file;
        if (!PlatResolveFontFace(pszFace, &file) || FT_Init_FreeType(&m_lib)) return;
        if (FT_New_Face(m_lib, file.strFile.c_str(), file.nIndex, &m_face)) {
            m_face = nullptr;
            return;
        }
        FT_Set_Pixel_Sizes(m_face, 0, static_cast<FT_UInt>(nPixels));
    }
    ~CFace() {
        if (m_face) FT_Done_Face(m_face);
        if (m_lib) FT_Done_FreeType(m_lib);
    }
    CFace(const CFace&) = delete;
    CFace& operator=(const CFace&) = delete;

    FT_Face Get() const { return m_face; }

private:
    FT_Library m_lib = nullptr;
    FT_Face m_face = nullptr;
};

// GBK text as Unicode code points.
inline std::vector<FT_ULong> Codes(const std::string& gbk) {
    const std::string s = GbkToUtf8(gbk.c_str());
    std::vector<FT_ULong> codes;
    for (size_t k = 0; k < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[k]);
        if (c < 0x80) {
            codes.push_back(c);
            ++k;
        } else if (c < 0xE0 && k + 1 < s.size()) {
            codes.push_back((c & 0x1Fu) << 6 | (static_cast<unsigned char>(s[k + 1]) & 0x3Fu));
            k += 2;
        } else if (k + 2 < s.size()) {
            codes.push_back((c & 0x0Fu) << 12 | (static_cast<unsigned char>(s[k + 1]) & 0x3Fu) << 6 |
                            (static_cast<unsigned char>(s[k + 2]) & 0x3Fu));
            k += 3;
        } else {
            break;
        }
    }
    return codes;
}

// The width of the run: the advances of its glyphs.
inline int Advance(FT_Face face, const std::vector<FT_ULong>& codes) {
    int w = 0;
    for (FT_ULong code : codes)
        if (!FT_Load_Char(face, code, FT_LOAD_DEFAULT)) w += static_cast<int>(face->glyph->advance.x >> 6);
    return w;
}

// The glyphs rendered one by one with their top at y from x on, their
// coverage or-ed into the canvas (w x h, clipped); answers the pen's end.
inline int DrawGlyphs(FT_Face face, const std::vector<FT_ULong>& codes, int x, int y, uint32_t* pCanvas,
                      int w, int h) {
    for (FT_ULong code : codes) {
        if (FT_Load_Char(face, code, FT_LOAD_RENDER)) continue;
        const FT_Bitmap& bm = face->glyph->bitmap;
        for (unsigned r = 0; r < bm.rows; ++r) {
            const int py = y + static_cast<int>(r);
            if (py < 0 || py >= h) continue;
            for (unsigned k = 0; k < bm.width; ++k) {
                const int px = x + static_cast<int>(k);
                if (px < 0 || px >= w) continue;
                pCanvas[static_cast<size_t>(py) * static_cast<size_t>(w) + static_cast<size_t>(px)] |=
                    bm.buffer[r * static_cast<unsigned>(bm.pitch) + k];
            }
        }
        x += static_cast<int>(face->glyph->advance.x >> 6);
    }
    return x;
}

}  // namespace benchglyphs
