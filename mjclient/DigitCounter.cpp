/*
 * Shows a number as text whose digits are pictures. Loading an image sizes the cell, replaces the
 * glyphs and then redraws, so the current value appears at once in the new digits.
 */
#include "mjclient/DigitCounter.h"

#include <string>

#include "engine/graphics/TextObject.h"

void CDigitCounter::Redraw() {
    std::string text;
    // The suffix style wins over zero padding: 7 becomes 07 only without it, and -3 or 12 is never
    // padded.
    if (m_dwStyle & kLabelSuffix)
        text = std::to_string(m_nValue) + m_suffix;
    else if (m_bZeroPad && m_nValue >= 0 && m_nValue < 10)
        text = "0" + std::to_string(m_nValue);
    else
        text = std::to_string(m_nValue);
    SetText(text.c_str());
}

void CDigitCounter::SetDigitImage(const char* pszImageName) {
    if (pszImageName == nullptr) return;
    ImageInfo first;
    GetImageInfo(&first, pszImageName, 0);
    const int nWidth = static_cast<int>(2 * first.nWidth);
    const int nHeight = static_cast<int>(first.nHeight);
    if (m_pText == nullptr) {
        Create(nWidth, nHeight, m_dwStyle);
    } else {
        m_nCellWidth = nWidth;
        m_nCellHeight = nHeight;
        m_pText->ResizeBuffer(nWidth, nHeight);
        m_pText->BaseObject::Resize(nWidth, nHeight);
        m_pText->Clear();
    }
    // Old glyphs go first, so an image with too few frames cannot leave digits of the former one
    // behind.
    m_glyphs.clear();
    // An image with fewer than ten frames gives the digits it has.
    const int nFrames = first.pPicture != nullptr ? first.pPicture->wFrameCount : 0;
    for (int d = 0; d <= 9 && d < nFrames; ++d) {
        ImageInfo digit;
        GetImageInfo(&digit, pszImageName, d);
        const char glyph[2] = {static_cast<char>('0' + d), 0};
        AddGlyph(glyph, &digit);
    }
    Redraw();
}
