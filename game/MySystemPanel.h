// CMySystemPanel: this game's system panel of the side panels.
#pragma once

#include "engine/objects/GameObject.h"

class CMySystemPanel : public GameObject {
public:
    CMySystemPanel() = default;
    ~CMySystemPanel() override = default;

    virtual void Layout() {}
};
