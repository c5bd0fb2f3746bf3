// CMyShareButton: the screenshot-sharing button of the result window.
#pragma once

#include "engine/objects/GameObject.h"

class CMyShareButton : public GameObject {
public:
    CMyShareButton() = default;
    ~CMyShareButton() override = default;

    virtual void Layout() {}
};
