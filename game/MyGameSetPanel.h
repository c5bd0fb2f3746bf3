// CMyGameSetPanel: the options panel.
#pragma once

#include "engine/objects/GameObject.h"

class CMyGameSetPanel : public GameObject {
public:
    CMyGameSetPanel() = default;
    ~CMyGameSetPanel() override = default;

    virtual void Layout() {}
};
