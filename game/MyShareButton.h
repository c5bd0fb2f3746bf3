// CMyShareButton: the screenshot-sharing button of the result window.
#pragma once

#include "engine/objects/GameObject.h"

class CMyShareButton : public GameObject {
public:
    // The length of each share text, its terminator not counted.
    static constexpr int kShareTextBytes = 128;

    CMyShareButton() = default;
    ~CMyShareButton() override = default;

    virtual void Layout() {}

    // The share page's address and the text shown with the picture, as the
    // server sent them (GBK, always terminated).
    char m_szShareLink[kShareTextBytes + 1] = {};
    char m_szPictureText[kShareTextBytes + 1] = {};
};
