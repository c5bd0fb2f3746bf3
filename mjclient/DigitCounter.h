// CDigitCounter: a number drawn with digit pictures (the turn clock, the info
// board's base silver); values 0-9 may be drawn with a leading zero.
#pragma once

#include "engine/controls/ImageFontLabel.h"

class CDigitCounter : public ImageNumberLabel {
public:
    CDigitCounter() = default;
    ~CDigitCounter() override = default;

    void Redraw() override;
    // The ten frames of the image become the digits; every other glyph goes.
    virtual void SetDigitImage(const char* pszImageName);
    // Takes effect at the next redraw.
    virtual void SetZeroPad(BOOL bOn) { m_bZeroPad = bOn; }
    BOOL IsZeroPad() const { return m_bZeroPad; }

protected:
    BOOL m_bZeroPad = FALSE;
};
