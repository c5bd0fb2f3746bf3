// Labels drawn with glyph pictures instead of a font. ImageFontLabel: one
// line of single-byte and GBK double-byte characters, each the frame of a
// glyph image that a charset text names. ImageNumberLabel: an integer (and
// an optional suffix) in the ten frames of a digit image, which can count
// towards a target in timed steps.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/controls/Control.h"
#include "engine/graphics/PictureData.h"

class TextObject;

// Style bits of the labels.
constexpr DWORD kLabelLeftEnd = 0x1;        // the position is the text's left end
constexpr DWORD kLabelRightEnd = 0x4;       // ... its right end (else its centre)
constexpr DWORD kLabelSuffix = 0x8;         // a number label shows its suffix
constexpr DWORD kLabelProportional = 0x10;  // each glyph keeps its own width

// Flags of DrawGlyphs.
constexpr DWORD kGlyphsFromLeft = 0x1;
constexpr DWORD kGlyphsQuarterShift = 0x2;

class ImageFontLabel : public Control {
public:
    ImageFontLabel();
    ~ImageFontLabel() override;

    // Moves, then puts the text back where the style says.
    void MoveBy(double dx, double dy) override;

    // Register the label first. cellWidth is a double-byte cell's width.
    virtual void Create(int nCellWidth, int nCellHeight, DWORD style);
    // One or two bytes; replaces an earlier glyph of that character.
    virtual void AddGlyph(const char* pszCharacter, const ImageInfo* pImage);
    // Frame f of the image is the glyph of the charset's f-th character.
    virtual void SetFont(const char* pszCharset, const char* pszImageName);
    virtual void SetText(const char* pszText);
    virtual void DrawGlyphs(TextObject* pTarget, double x, double y, const char* pszText, DWORD flags);
    virtual void Align();
    virtual void SetSpacing(int n) { m_nSpacing = n; }

    // The width SetText gives the canvas for the text.
    int MeasureText(const char* pszText) const;
    TextObject* GetCanvas() const { return m_pText; }
    DWORD GetStyle() const { return m_dwStyle; }
    size_t GetGlyphCount() const { return m_glyphs.size(); }
    const ImageInfo* FindGlyph(DWORD code) const;

protected:
    TextObject* m_pText;
    std::map<DWORD, ImageInfo> m_glyphs;
    DWORD m_dwStyle;
    int m_nCellWidth;
    int m_nCellHeight;
    int m_nSpacing;
};

class ImageNumberLabel : public ImageFontLabel {
public:
    ImageNumberLabel();
    ~ImageNumberLabel() override;

    // Cells twice the digit frame's width (a digit takes half a cell) and
    // its height; frames 0-9 are the digits. Nothing for a missing image.
    virtual void CreateDigits(const char* pszImageName, DWORD style);
    virtual int GetValue() { return m_nValue; }
    virtual void SetValue(int v);
    virtual void SetSuffix(const char* pszText);
    virtual void ClearSuffix();
    // Kept within the int range.
    virtual void AddValue(int d);
    virtual void Redraw();
    // Steps towards the target once per interval; endMessage (may be null)
    // is delivered when it gets there. The action's id.
    virtual uint64_t CountTo(int nTarget, int nStep, DWORD dwInterval, const MsgRecord* pEnd);
    virtual void StopCounting();

protected:
    int m_nValue;
    std::string m_suffix;
};
