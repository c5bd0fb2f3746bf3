// A glyph source without fonts, for tests and fuzzing: every character is a
// solid box of one coverage value over its whole cell, a blank has no ink, and
// underline adds a full bottom row. Layout and blending then come out exact.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/font/PlatFont.h"

class CBoxGlyphSource : public IGlyphSource {
public:
    void SelectFont(const PlatFontSpec& spec) override;
    const BYTE* RenderGlyph(const char* pChar, int nBytes, int nWidth, int nHeight) override;

    // Coverage of every character without a value of its own (255 at first).
    void SetCoverage(BYTE value) { m_defaultCoverage = value; }
    // Coverage of one character, 1 or 2 bytes.
    void SetCharCoverage(const char* pChar, int nBytes, BYTE value);

    int GetSelectCount() const { return m_nSelectCount; }
    const PlatFontSpec& GetFont() const { return m_font; }
    // Every character asked for, in order.
    const std::string& GetRendered() const { return m_strRendered; }

private:
    PlatFontSpec m_font;
    int m_nSelectCount = 0;
    BYTE m_defaultCoverage = 255;
    std::map<std::string, BYTE> m_coverage;
    std::string m_strRendered;
    std::vector<BYTE> m_cell;
};
