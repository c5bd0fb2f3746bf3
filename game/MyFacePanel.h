// CMyFacePanel: this game's emoticon panel.
#pragma once

#include "engine/objects/GameObject.h"

class CMyFacePanel : public GameObject {
public:
    CMyFacePanel() = default;
    ~CMyFacePanel() override = default;

    virtual void Layout() {}
};
