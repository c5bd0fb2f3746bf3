/*
 * Fills one buffer with a single coverage value and returns a pointer into it, so the next
 * RenderGlyph replaces the earlier result. SelectFont must first supply a positive height, or
 * every request answers null.
 */
#include "platform/font/BoxGlyphSource.h"

#include <algorithm>

void CBoxGlyphSource::SelectFont(const PlatFontSpec& spec) {
    m_font = spec;
    ++m_nSelectCount;
}

void CBoxGlyphSource::SetCharCoverage(const char* pChar, int nBytes, BYTE value) {
    m_coverage[std::string(pChar, static_cast<size_t>(nBytes))] = value;
}

const BYTE* CBoxGlyphSource::RenderGlyph(const char* pChar, int nBytes, int nWidth, int nHeight) {
    if (!pChar || nBytes < 1 || nBytes > 2 || nWidth <= 0 || nHeight <= 0 || m_font.nHeight <= 0)
        return nullptr;
    nWidth = std::min(nWidth, PLAT_MAX_GLYPH_CELL);
    nHeight = std::min(nHeight, PLAT_MAX_GLYPH_CELL);
    const std::string ch(pChar, static_cast<size_t>(nBytes));
    // Recorded before ink is decided, so blanks are listed too, but requests refused above are
    // not.
    m_strRendered += ch;
    auto it = m_coverage.find(ch);
    BYTE value = it != m_coverage.end() ? it->second : m_defaultCoverage;
    if (ch == " ") value = 0;
    m_cell.assign(static_cast<size_t>(nWidth) * static_cast<size_t>(nHeight), value);
    // An underline counts as ink, so an underlined blank still returns its cell.
    if (m_font.bUnderline)
        std::fill_n(m_cell.end() - nWidth, nWidth, BYTE{255});
    else if (value == 0)
        return nullptr;
    return m_cell.data();
}
