// The drawable interface through which an object shows a picture. The picture
// classes (frames over decoded pictures) implement it; the object model needs
// only its size and pixel test.
#pragma once

#include "platform/base/WinTypes.h"

class PictureFrameBase {
public:
    virtual ~PictureFrameBase() = default;
    virtual int Reserved() { return 0; }
    // 1 when the pixel at (x, y) of the frame's rectangle is not transparent.
    virtual int HitTest(int x, int y) = 0;
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    virtual int IsValid() { return 1; }

    // Module clock of the last refresh attempt; only the paint module uses it.
    DWORD m_dwLastRefresh = 0;
};
