// CMyResultPanel: the result window of a hand.
#pragma once

#include "engine/objects/GameObject.h"

class CMyResultPanel : public GameObject {
public:
    CMyResultPanel() = default;
    ~CMyResultPanel() override = default;

    virtual void Layout() {}
    virtual void SetResult(const BYTE* /*pResult*/, DWORD /*nLength*/) {}
};
