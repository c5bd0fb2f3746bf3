// FreeType and fontconfig behind IGlyphSource: faces found through the
// project's aliases, each glyph rendered once per face, size and style and
// kept, so drawing a character again is a table look-up.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/base/Gbk.h"
#include "platform/base/Paths.h"
#include "platform/font/PlatFont.h"

#ifndef MJ_FONT_CONF_SOURCE
#define MJ_FONT_CONF_SOURCE ""
#endif

namespace {

// Coverage kept before the cache starts afresh; a 16-pixel glyph takes 256 bytes.
constexpr size_t kCacheByteCap = size_t{32} << 20;
// Distinct face names remembered (faces themselves stay open).
constexpr size_t kFaceNameCap = 256;
// Oblique slant of italic, as FreeType's own synthesis uses.
constexpr FT_Fixed kItalicShear = 0x366A;

// Guards the path below, which the FontLibrary constructor copies once; a path set after that
// changes nothing.
std::mutex g_confMutex;
std::string g_strConfFile;

// Not changed once it is in the cache, so a holder can read it without the library's lock.
struct GlyphCell {
    std::vector<BYTE> coverage;  // width x height, rows top-down
    bool bInk = false;
};

// One face at one size and style, with the glyphs drawn so far.
struct Strike {
    // Borrowed from FontLibrary and shared by strikes of other sizes and styles, so the pixel size
    // has to be set again before each glyph is loaded.
    FT_Face face = nullptr;
    int nHeight = 0;
    FT_Pos nEmbolden = 0;  // 26.6 pixels, horizontal only, as GDI's simulated bold
    bool bItalic = false;
    bool bUnderline = false;
    std::unordered_map<uint64_t, std::shared_ptr<const GlyphCell>> glyphs;
};

// GDI weights: regular up to 550, then bolder up to 1000; heavier asks draw as 1000.
FT_Pos EmboldenFor(int nWeight, int nHeight) {
    const int w = nWeight <= 0 ? 400 : std::min(nWeight, 1000);
    if (w <= 550) return 0;
    const FT_Pos e = static_cast<FT_Pos>(nHeight) * (w - 400) * 64 / (16 * 300);
    return std::max<FT_Pos>(e, 32);
}

// The first code point of a UTF-8 text when it is the whole text, else 0.
FT_ULong DecodeOneUtf8(const std::string& s) {
    if (s.empty()) return 0;
    const auto b0 = static_cast<unsigned char>(s[0]);
    size_t n = 1;
    FT_ULong cp = b0;
    if (b0 >= 0xF0) {
        n = 4;
        cp = b0 & 0x07u;
    } else if (b0 >= 0xE0) {
        n = 3;
        cp = b0 & 0x0Fu;
    } else if (b0 >= 0xC0) {
        n = 2;
        cp = b0 & 0x1Fu;
    } else if (b0 >= 0x80) {
        return 0;
    }
    // A length other than the lead byte announces means a cut sequence or more than one character.
    if (s.size() != n) return 0;
    // Each further byte adds six bits: E4 B8 80 starts as 4, becomes 0x138 and ends as 0x4E00.
    for (size_t i = 1; i < n; ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3Fu);
    return cp;
}

// Unicode of one GBK character; 0 for a byte sequence that is no character.
FT_ULong GbkCodePoint(const char* p, int n) {
    const auto b0 = static_cast<unsigned char>(p[0]);
    if (n == 1 && b0 < 0x80) return b0;
    const FT_ULong cp = DecodeOneUtf8(GbkToUtf8(std::string_view(p, static_cast<size_t>(n))));
    // U+FFFD is the replacement character, so it counts as no character; Render draws no ink for
    // code 0.
    return cp == 0xFFFD ? 0 : cp;
}

// Bits 0 to 16 hold the character, 17 to 25 the width, and the height starts at bit 26. Bit 16
// marks a double-byte character, which keeps it apart from any single byte. The width must stay
// below 512, which the cap of 300 in RenderGlyph ensures. Byte 0x41 in an 8 x 16 cell gives
// 0x40100041.
uint64_t GlyphKey(const char* p, int n, int w, int h) {
    uint64_t code = static_cast<unsigned char>(p[0]);
    if (n == 2) code = 0x10000u | (code << 8) | static_cast<unsigned char>(p[1]);
    return code | static_cast<uint64_t>(w) << 17 | static_cast<uint64_t>(h) << 26;
}

std::string ProgramFolderConf() {
    char buf[MAX_PATH] = {};
    if (!GetModuleFileName(nullptr, buf, MAX_PATH)) return std::string();
    char* slash = std::strrchr(buf, '\\');
    if (!slash) return std::string();
    // Cuts just after the last backslash, so the separator stays and only the program's file name
    // is replaced.
    slash[1] = '\0';
    std::string win = std::string(buf) + "mjfonts.conf";
    return MapPathToDisk(win.c_str());
}

// Owns the FreeType library, the fontconfig configuration, the open faces and the glyph cache for
// the whole process. FindStrike turns a font description into a shared Strike, and Glyph then
// looks up or renders characters in it. One mutex covers the maps, the counters and the faces,
// since a FreeType face holds a current size and glyph slot that two threads must not change at
// once. The two flags are written only in the constructor and are read without the lock.
class FontLibrary {
public:
    static FontLibrary& Get() {
        // Lives for the process: fonts may still draw while statics are destroyed.
        static FontLibrary* s_pLibrary = new FontLibrary();
        return *s_pLibrary;
    }

    bool IsReady() const { return m_bReady; }
    bool AliasesLoaded() const { return m_bAliases; }

    std::shared_ptr<Strike> FindStrike(const PlatFontSpec& spec) {
        const int h = std::min(spec.nHeight, PLAT_MAX_GLYPH_CELL);
        if (!m_bReady || h <= 0) return nullptr;
        std::lock_guard<std::mutex> guard(m_mutex);
        FT_Face face = FaceFor(spec.szFace);
        if (!face) return nullptr;
        const FT_Pos e = EmboldenFor(spec.nWeight, h);
        // The key holds the computed boldness and not the weight, so weights such as 400 and 500
        // share one strike and its glyphs.
        const auto key = std::make_tuple(face, h, e, spec.bItalic != 0, spec.bUnderline != 0);
        auto it = m_strikes.find(key);
        if (it != m_strikes.end()) return it->second;
        auto strike = std::make_shared<Strike>();
        strike->face = face;
        strike->nHeight = h;
        strike->nEmbolden = e;
        strike->bItalic = spec.bItalic != 0;
        strike->bUnderline = spec.bUnderline != 0;
        m_strikes.emplace(key, strike);
        return strike;
    }

    std::shared_ptr<const GlyphCell> Glyph(Strike& strike, const char* p, int n, int w, int h) {
        const uint64_t key = GlyphKey(p, n, w, h);
        std::lock_guard<std::mutex> guard(m_mutex);
        auto it = strike.glyphs.find(key);
        if (it != strike.glyphs.end()) return it->second;
        auto cell = Render(strike, GbkCodePoint(p, n), w, h);
        ++m_nRenders;
        const size_t bytes = cell->coverage.size();
        // Makes room by emptying every strike, not just this one, because the byte count covers
        // them all. The strikes themselves stay, as glyph sources hold them, and a cell still in
        // use lives on through its shared pointer. At 90,000 bytes for a 300 x 300 cell, 372 such
        // cells fit.
        if (m_nBytes + bytes > kCacheByteCap) {
            for (auto& entry : m_strikes) entry.second->glyphs.clear();
            m_nBytes = 0;
        }
        m_nBytes += bytes;
        strike.glyphs.emplace(key, cell);
        return cell;
    }

    // Takes the lock and leaves the work to ResolveLocked. FaceFor calls that one directly,
    // because it runs with the lock held and the mutex is not recursive.
    bool Resolve(const char* pszFace, PlatFaceFile* pOut) {
        if (!m_bReady) return false;
        std::lock_guard<std::mutex> guard(m_mutex);
        return ResolveLocked(pszFace, pOut);
    }

    unsigned long RenderCount() {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_nRenders;
    }

private:
    // An early return leaves m_bReady false, and CreateFreeTypeGlyphSource then answers null.
    FontLibrary() {
        if (FT_Init_FreeType(&m_lib) != 0) return;
        m_pConfig = FcInitLoadConfigAndFonts();
        if (!m_pConfig) return;
        std::string strConf;
        {
            std::lock_guard<std::mutex> guard(g_confMutex);
            strConf = g_strConfFile;
        }
        // A path set by the caller wins, then an existing file beside the program, then the path
        // built in at compile time.
        if (strConf.empty()) {
            strConf = ProgramFolderConf();
            if (strConf.empty() || !PlatFileExists(strConf.c_str())) strConf = MJ_FONT_CONF_SOURCE;
        }
        if (!strConf.empty()) {
            // A failed load only leaves m_bAliases false; fonts still work with the rest of the
            // configuration.
            m_bAliases = FcConfigParseAndLoad(m_pConfig, reinterpret_cast<const FcChar8*>(strConf.c_str()),
                                              FcTrue) == FcTrue;
        }
        m_bReady = true;
    }

    bool ResolveLocked(const char* pszFace, PlatFaceFile* pOut) {
        // The empty name is the GB2312 default face.
        std::string strName = pszFace && *pszFace ? pszFace : "宋体";
        std::string utf8 = GbkToUtf8(strName);
        FcPattern* pattern = FcPatternCreate();
        if (!pattern) return false;
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8.c_str()));
        // fontconfig expects both substitutions before the match: first the configured rules,
        // which apply the aliases, then the defaults for whatever is still unset.
        FcConfigSubstitute(m_pConfig, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(m_pConfig, pattern, &result);
        FcPatternDestroy(pattern);
        if (!match) return false;
        FcChar8* file = nullptr;
        FcChar8* family = nullptr;
        int index = 0;
        // The strings obtained here belong to the match pattern, so they are copied into pOut
        // before it is destroyed. Without a file name pOut is left untouched.
        bool ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file;
        if (ok) {
            if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
            pOut->strFile = reinterpret_cast<const char*>(file);
            pOut->nIndex = index;
            pOut->strFamily.clear();
            if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family) {
                pOut->strFamily = reinterpret_cast<const char*>(family);
            }
        }
        FcPatternDestroy(match);
        return ok;
    }

    FT_Face FaceFor(const char* pszFace) {
        // The length is bounded by the array, so a name that fills all 32 bytes without a NUL is
        // not read past its end.
        std::string strName(pszFace, strnlen(pszFace, sizeof(PlatFontSpec::szFace)));
        auto it = m_faceByName.find(strName);
        if (it != m_faceByName.end()) return it->second;
        FT_Face face = nullptr;
        PlatFaceFile file;
        if (ResolveLocked(strName.c_str(), &file)) face = OpenFace(file);
        if (m_faceByName.size() >= kFaceNameCap) m_faceByName.clear();
        // A null face is remembered as well, so a name that cannot be resolved or opened is not
        // searched for on each selection.
        m_faceByName.emplace(strName, face);
        return face;
    }

    // Names that resolve to the same file and index get the same FT_Face, and through it the same
    // strikes. A file that fails to open is remembered as null.
    FT_Face OpenFace(const PlatFaceFile& file) {
        const auto key = std::make_pair(file.strFile, file.nIndex);
        auto it = m_faceByFile.find(key);
        if (it != m_faceByFile.end()) return it->second;
        FT_Face face = nullptr;
        if (FT_New_Face(m_lib, file.strFile.c_str(), file.nIndex, &face) != 0) face = nullptr;
        // Makes FT_Get_Char_Index in DrawInk take Unicode code points.
        if (face) FT_Select_Charmap(face, FT_ENCODING_UNICODE);
        m_faceByFile.emplace(key, face);
        return face;
    }

    // Answers a full cell in every case: when DrawInk draws nothing the coverage stays zero and,
    // without an underline, bInk stays false. A height of 16 puts the baseline at (112 + 4) / 8 =
    // 14.
    std::shared_ptr<const GlyphCell> Render(const Strike& strike, FT_ULong cp, int w, int h) {
        auto cell = std::make_shared<GlyphCell>();
        cell->coverage.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
        // The baseline sits at 7/8 of the cell: the bottom of the ideographic
        // em box, so a full-width character fills its cell as on the original.
        const int baseline = (strike.nHeight * 7 + 4) / 8;
        // Control characters get no ink, but their cell can still be underlined.
        if (cp >= 0x20 && cp != 0x7F) DrawInk(strike, cp, w, h, baseline, *cell);
        if (strike.bUnderline) {
            const int thick = std::max(1, (strike.nHeight + 8) / 16);
            // The line starts below the baseline and is moved up if it would leave the cell.
            // Height 16 gives one row at 15; height 48 has its baseline at 42 and gives three rows
            // from 44.
            int top = std::min(h - thick, baseline + std::max(1, (strike.nHeight - baseline) / 3));
            top = std::max(top, 0);
            for (int r = top; r < top + thick && r < h; ++r) {
                std::fill_n(cell->coverage.begin() + static_cast<ptrdiff_t>(r) * w, w, BYTE{255});
            }
            cell->bInk = true;
        }
        return cell;
    }

    void DrawInk(const Strike& strike, FT_ULong cp, int w, int h, int baseline, GlyphCell& cell) {
        FT_Face face = strike.face;
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(strike.nHeight)) != 0) return;
        // A character the face lacks has index 0, so the face's missing-glyph shape is drawn for
        // it.
        const FT_UInt index = FT_Get_Char_Index(face, cp);
        // Embedded bitmaps draw crisp small sizes; styles and squeezing need outlines.
        const bool bStyled = strike.nEmbolden != 0 || strike.bItalic;
        if (FT_Load_Glyph(face, index, bStyled ? FT_LOAD_NO_BITMAP : FT_LOAD_DEFAULT) != 0) return;
        FT_GlyphSlot slot = face->glyph;
        // An embedded bitmap cannot be narrowed here, so one wider than the cell is loaded again
        // as an outline.
        if (slot->format == FT_GLYPH_FORMAT_BITMAP && slot->advance.x > static_cast<FT_Pos>(w) * 64) {
            if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP) != 0) return;
        }
        FT_Pos adv = slot->advance.x;
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            // Emboldening comes before the width check so that the added advance is part of what
            // gets squeezed.
            if (strike.nEmbolden) {
                FT_Outline_EmboldenXY(&slot->outline, strike.nEmbolden, 0);
                adv += strike.nEmbolden;
            }
            FT_Matrix m = {0x10000, 0, 0, 0x10000};
            bool bTransform = false;
            // A proportional glyph wider than its cell is narrowed to fit it.
            const FT_Pos cellWidth = static_cast<FT_Pos>(w) * 64;
            if (adv > cellWidth && adv > 0) {
                // The scale is 16.16 fixed point: an advance of 10 pixels in a cell of 8 gives 512
                // * 65536 / 640 = 52428, about 0.8.
                m.xx = static_cast<FT_Fixed>(cellWidth * 0x10000 / adv);
                adv = cellWidth;
                bTransform = true;
            }
            if (strike.bItalic) {
                // Shifts each point sideways by about 0.21 of its height above the baseline, so a
                // point 10 pixels up moves about 2 pixels to the right. The advance is left as it
                // is.
                m.xy = kItalicShear;
                bTransform = true;
            }
            if (bTransform) FT_Outline_Transform(&slot->outline, &m);
            if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return;
        }
        if (slot->format != FT_GLYPH_FORMAT_BITMAP) return;
        const FT_Bitmap& bm = slot->bitmap;
        // Bitmaps in other pixel modes, such as colour ones, leave the cell without ink.
        if (bm.pixel_mode != FT_PIXEL_MODE_GRAY && bm.pixel_mode != FT_PIXEL_MODE_MONO) return;
        // A glyph narrower than its cell stands in the middle of it.
        const int advPx = static_cast<int>((adv + 32) >> 6);
        // The advance, rounded to whole pixels, is what gets centred: 5 pixels in a cell of 8
        // start at column 1. The glyph's own left bearing is then added.
        const int left = (advPx < w ? (w - advPx) / 2 : 0) + slot->bitmap_left;
        const int top = baseline - slot->bitmap_top;
        const int rows = static_cast<int>(bm.rows);
        const int cols = static_cast<int>(bm.width);
        const int pitch = bm.pitch;
        const int grays = bm.num_grays > 1 ? bm.num_grays - 1 : 255;
        for (int r = 0; r < rows; ++r) {
            const int y = top + r;
            // Ink outside the cell is dropped here and in the column check below, which keeps the
            // index into the coverage in range.
            if (y < 0 || y >= h) continue;
            const unsigned char* row = pitch >= 0 ? bm.buffer + static_cast<ptrdiff_t>(r) * pitch
                                                  : bm.buffer + static_cast<ptrdiff_t>(rows - 1 - r) *
                                                                    static_cast<ptrdiff_t>(-pitch);
            for (int c = 0; c < cols; ++c) {
                const int x = left + c;
                if (x < 0 || x >= w) continue;
                int value;
                if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
                    // One bit per pixel, leftmost in the high bit: column 10 is bit 5 of byte 1.
                    value = (row[c >> 3] >> (7 - (c & 7))) & 1 ? 255 : 0;
                } else {
                    value = grays == 255 ? row[c] : row[c] * 255 / grays;
                }
                if (value == 0) continue;
                BYTE& out =
                    cell.coverage[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
                out = static_cast<BYTE>(std::max<int>(out, value));
                cell.bInk = true;
            }
        }
    }

    std::mutex m_mutex;
    bool m_bReady = false;
    bool m_bAliases = false;
    FT_Library m_lib = nullptr;
    FcConfig* m_pConfig = nullptr;
    std::map<std::pair<std::string, int>, FT_Face> m_faceByFile;
    // Several names may point at one face, and emptying this map closes none of them.
    std::map<std::string, FT_Face> m_faceByName;
    // Entries are added and not removed; only their glyphs are cleared.
    std::map<std::tuple<FT_Face, int, FT_Pos, bool, bool>, std::shared_ptr<Strike>> m_strikes;
    // Counts coverage bytes alone, summed over all strikes.
    size_t m_nBytes = 0;
    unsigned long m_nRenders = 0;
};

// Keeps the selected strike and the last cell alive for one user. Holding m_pCurrent is what keeps
// the returned pointer valid when another source makes the cache start afresh; the next cell
// fetched replaces it. A selection that fails leaves m_pStrike null, and RenderGlyph then answers
// null.
class CFreeTypeGlyphSource : public IGlyphSource {
public:
    void SelectFont(const PlatFontSpec& spec) override { m_pStrike = FontLibrary::Get().FindStrike(spec); }

    const BYTE* RenderGlyph(const char* pChar, int nBytes, int nWidth, int nHeight) override {
        if (!m_pStrike || !pChar || nBytes < 1 || nBytes > 2 || nWidth <= 0 || nHeight <= 0) return nullptr;
        // The sizes are capped before the look-up, so larger requests share the 300-pixel entry
        // and the key's width field cannot overflow.
        nWidth = std::min(nWidth, PLAT_MAX_GLYPH_CELL);
        nHeight = std::min(nHeight, PLAT_MAX_GLYPH_CELL);
        m_pCurrent = FontLibrary::Get().Glyph(*m_pStrike, pChar, nBytes, nWidth, nHeight);
        return m_pCurrent->bInk ? m_pCurrent->coverage.data() : nullptr;
    }

private:
    std::shared_ptr<Strike> m_pStrike;
    std::shared_ptr<const GlyphCell> m_pCurrent;
};

}  // namespace

// The first call to any function here that uses FontLibrary::Get starts the library and so settles
// which alias file is read.
std::unique_ptr<IGlyphSource> CreateFreeTypeGlyphSource() {
    if (!FontLibrary::Get().IsReady()) return nullptr;
    return std::make_unique<CFreeTypeGlyphSource>();
}

// A null or empty name resolves as the default face; only a null pOut is refused.
BOOL PlatResolveFontFace(const char* pszFace, PlatFaceFile* pOut) {
    if (!pOut) return FALSE;
    return FontLibrary::Get().Resolve(pszFace, pOut) ? TRUE : FALSE;
}

// Null or an empty path goes back to the search for a default file.
void PlatSetFontConfigFile(const char* pszPath) {
    std::lock_guard<std::mutex> guard(g_confMutex);
    g_strConfFile = pszPath ? pszPath : "";
}

BOOL PlatFontAliasesLoaded() {
    return FontLibrary::Get().AliasesLoaded() ? TRUE : FALSE;
}

unsigned long PlatFontRenderCount() {
    return FontLibrary::Get().RenderCount();
}
