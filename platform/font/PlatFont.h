// Fonts for the engine's GDI-shaped text: a font as CreateFontA describes it,
// the coverage of one character as TextOutA leaves it in a black 32-bit DIB
// with white text, and TextOutA itself over a 32-bit top-down buffer.
//
// Cells follow the engine's layout, not the face's own metrics: a single-byte
// character is (height + 1) / 2 wide, a double-byte character height wide, and
// every cell is height high with the baseline at 7/8 of it (the ideographic
// em box), so layouts come out the same whatever face draws them.
//
// Faces: the name asked for goes through the project's fontconfig aliases
// (mjfonts.conf): 宋体 and the empty name (the GB2312 default face) draw with
// AR PL UMing CN, 黑体 and every other name with WenQuanYi Zen Hei.
// Text is GBK; it becomes Unicode only here.
#pragma once

#include <memory>
#include <string>

#include "platform/base/WinTypes.h"

// The character set the engine asks for. Text bytes are read as GBK whatever
// the set, as GB2312 fonts do on the original platform.
constexpr DWORD PLAT_GB2312_CHARSET = 134;

// The largest cell: the engine's glyph DIB is 300 x 300.
constexpr int PLAT_MAX_GLYPH_CELL = 300;

// A font as CreateFontA describes it (character height, not cell height).
struct PlatFontSpec {
    char szFace[32] = {};  // GBK, NUL-terminated; empty: the character set's default face
    int nHeight = 0;       // character height in pixels; 1..300 draw
    int nWeight = 400;     // 0 means 400; above 550 draws bold, heavier up to 1000 (and above, as 1000)
    BOOL bItalic = FALSE;
    BOOL bUnderline = FALSE;
    DWORD dwCharSet = PLAT_GB2312_CHARSET;
};

// Where the engine's font gets its characters from: the memory DC, font and
// DIB of the original, behind one small interface. The FreeType source below
// renders and keeps each glyph; a GDI-backed source would CreateFontA and
// SelectObject in SelectFont, and TextOutA, read and clear in RenderGlyph.
class IGlyphSource {
public:
    virtual ~IGlyphSource() = default;
    // Later glyphs are drawn with this font.
    virtual void SelectFont(const PlatFontSpec& spec) = 0;
    // What TextOutA(dc, 0, 0, c, nBytes) leaves in the red bytes of a cleared
    // DIB, read over the nWidth x nHeight box at its top-left corner: one byte
    // of coverage per pixel, rows top-down, nWidth bytes a row (a size above
    // 300, the DIB's, is taken as 300). Null when the box has no ink (no font,
    // an empty box, a blank). Valid until the next call on this source.
    virtual const BYTE* RenderGlyph(const char* pChar, int nBytes, int nWidth, int nHeight) = 0;
};

// The FreeType source; null when FreeType or fontconfig cannot start.
std::unique_ptr<IGlyphSource> CreateFreeTypeGlyphSource();

// TextOutA over a 32-bit top-down buffer (blue, green, red, unused: a 32-bit
// DIB section's rows): from (x, y) each character of the GBK text gets its
// cell painted in the background colour (the opaque background mode) and its
// ink mixed in the text colour; pixels outside the buffer are left alone. The
// font is selected into the source first. A lead byte at the end of the text
// stands alone. Answers the x after the text.
int PlatTextOut(IGlyphSource& source, const PlatFontSpec& spec, BYTE* pBits, int nWidth, int nHeight, int x,
                int y, const char* pText, int nBytes, COLORREF textColor, COLORREF backColor);

// The face file a face name resolves to through the aliases.
struct PlatFaceFile {
    std::string strFile;    // path on disk
    int nIndex = 0;         // face index inside a collection
    std::string strFamily;  // the family fontconfig matched, UTF-8
};
BOOL PlatResolveFontFace(const char* pszFace, PlatFaceFile* pOut);

// The alias file: by default mjfonts.conf beside the program, else the copy in
// the source tree. Takes effect when the font library first starts.
void PlatSetFontConfigFile(const char* pszPath);
// TRUE when the alias file was loaded.
BOOL PlatFontAliasesLoaded();

// Glyphs rendered so far by the FreeType source (a glyph found in its cache is
// not rendered again), for tests and benchmarks.
unsigned long PlatFontRenderCount();
