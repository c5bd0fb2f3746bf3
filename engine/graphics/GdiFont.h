// The engine's font: a text style (FontDesc) that many text objects share by
// applying their own before they draw, one character drawn at a time into a
// 32-bit buffer in the style's colour and opacity, and the TextScript layout
// of whole texts with tags, line breaks and measuring (TextScript.cpp).
//
// Characters come from a glyph source (platform/font): what the character
// leaves in a cleared black DIB with white text. The layout never asks for
// character widths: a single-byte character advances (height + 1) / 2 and a
// double-byte character height.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/base/Sync.h"
#include "platform/base/WinTypes.h"
#include "platform/font/PlatFont.h"

// A text style, 20 words in this order.
struct FontDesc {
    char szFace[32];   // GBK, NUL-terminated, at most 31 bytes; empty: the GB2312 default face
    COLORREF dwColor;  // the top byte is carried but not drawn
    int nHeight;       // character height in pixels
    int nAdvance;      // width of a double-byte character; the font keeps it equal to the height
    int nWeight;       // 400 normal, 700 bold
    int nPitch;     // extra space before every character but a line's first (twice before a double-byte one)
    int nRowSpace;  // extra space between lines
    int nLeftMargin;   // x at which every line after a break starts
    int nRightMargin;  // distance from the right edge at which lines break
    int nWrap;         // non-zero: a character that does not fit starts a new line; 0: drawing stops there
    int nUnderline;
    int nItalic;
    int nOpacity;  // 0-255; 255 draws at full coverage
};
static_assert(sizeof(FontDesc) == 80, "FontDesc is 20 words");

// Copies a face name into a description's 32 bytes, never cutting a character.
void CopyFace(char (&out)[32], const char* pszFace);

// The glyph DIB's size: also the largest usable character height.
constexpr int kFontDibHalfWidth = 150;
constexpr int kFontDibHeight = 300;
// Colour of a fresh font: 0xFF7D327D.
constexpr COLORREF kFontInitialColor = 0xFF7D327D;

class GdiFont {
public:
    GdiFont();
    ~GdiFont();
    GdiFont(const GdiFont&) = delete;
    GdiFont& operator=(const GdiFont&) = delete;

    // Fresh description and the FreeType glyph source; answers 0. When the
    // source cannot be made the failure is logged and shown, and the font
    // draws nothing (its layout still measures and advances).
    int Initialize();
    // The same with a given source (a fake in tests); null is the failure above.
    int InitializeWith(std::unique_ptr<IGlyphSource> pSource);
    // Drops the font and the source; 1 when there was a source.
    int Release();

    // Makes the font when any of the five differ from the current ones;
    // answers the half advance, or 0 when nothing changed. Heights above 300
    // are cut to 300.
    int SetFont(int nHeight, int nWeight, const char* pszFace, int nItalic, int nUnderline);
    // Italic and underline go off.
    void SetFontHeight(int nHeight);
    void SetTextColor(COLORREF color);
    // The font of the description, then the whole description (margins,
    // pitch and opacity too).
    void SetFontDesc(const FontDesc* pDesc);
    void GetFontDesc(FontDesc* pOut) const;
    const FontDesc& GetDesc() const { return m_desc; }

    // Taken around a whole text drawing with a shared font, never nested.
    void Lock();
    void Unlock();

    // One character of 1 or 2 bytes with its cell's top-left at (pen x, y);
    // the pen moves by the character's advance. Grows the layout's line to
    // the description height; renders only in the layout's draw pass.
    void DrawGlyph(BYTE* pTarget, int nWidth, int nHeight, int64_t* pPenX, int64_t y, const char* pChar,
                   int nBytes);

    // TextScript (TextScript.cpp). Texts are NUL-terminated GBK.
    // Draws the text with its top-left at (x, y).
    void DrawText(BYTE* pTarget, int nWidth, int nHeight, int x, int y, const char* pszText);
    // The same over the first nLength bytes (or up to a NUL).
    void DrawTextBytes(BYTE* pTarget, int nWidth, int nHeight, int x, int y, const char* pText,
                       size_t nLength);
    // Lays the text out without drawing: width = the widest x reached plus the
    // right margin, height = the bottom of the last line.
    void MeasureText(int x, int y, const char* pszText, int* pWidth, int* pHeight);
    // The bottom of the text laid out at (0, 0) in the given width.
    int MeasureHeight(int nWidth, const char* pszText);
    // Applies the items of a tag's text (without '<' and '>'); 1 when the tag
    // is accepted, 0 when its first item fails (its bytes are then text).
    int ApplyTag(const char* pTag, int nLength);
    // One item: 1, or 0 when the name is unknown or the value unfit.
    int ApplyStyle(std::string_view name, std::string_view value);

    // The layout's results of the last text.
    int GetMaxX() const;
    int GetBottom() const;

private:
    void Layout(BYTE* pTarget, int nWidth, int nHeight, int x, int y, const char* pText, size_t nLength,
                bool bMeasureOnly);
    bool CannotPlace(int64_t nAdvance, int64_t nAdvanceWithPitch);
    void EndLine();
    void RewindLine();
    void SelectIntoSource();

    int m_nHalfAdvance;
    FontDesc m_desc;
    FontDesc m_savedDesc;  // as the current text began; colour tags keep the previous colour here
    std::unique_ptr<IGlyphSource> m_pSource;
    bool m_bHasFont;
    BYTE m_colorBytes[4];  // blue, green, red, top byte

    // Layout state of the text being drawn or measured.
    BYTE* m_pTarget;
    int m_nTargetWidth;
    int m_nTargetHeight;
    const char* m_pText;
    size_t m_nLength;
    int64_t m_nPenX;
    int64_t m_nLineTop;
    int64_t m_nLineHeight;
    int64_t m_nLineBottom;
    size_t m_nIndex;
    size_t m_nLineStartIndex;
    int64_t m_nLineStartX;
    bool m_bDrawPass;        // the line is being drawn after it was measured
    bool m_bMeasureOnly;     // no line is drawn
    size_t m_nStopIndex;     // where the text stops once the measured line is drawn
    bool m_bEmptyDrawnLine;  // the last line the draw pass ended held no character
    int64_t m_nMaxX;
    int64_t m_nBottom;
    FontDesc m_lineStartDesc;  // as the current line began

    CSemaphoreLite m_lock;
};
