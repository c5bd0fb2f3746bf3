// CDigitCounter: the turn clock's number label; values below 10 may be
// drawn with a leading zero.
#pragma once

#include "engine/controls/ImageFontLabel.h"

class CDigitCounter : public ImageNumberLabel {
public:
    CDigitCounter() = default;
    ~CDigitCounter() override = default;

    virtual void SetLeadingZero(BOOL bOn) { m_bLeadingZero = bOn; }
    BOOL HasLeadingZero() const { return m_bLeadingZero; }

protected:
    BOOL m_bLeadingZero = FALSE;
};
