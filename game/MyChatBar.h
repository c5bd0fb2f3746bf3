// CMyChatBar: this game's chat bar.
#pragma once

#include "engine/objects/GameObject.h"

class CMyChatBar : public GameObject {
public:
    CMyChatBar() = default;
    ~CMyChatBar() override = default;

    virtual void Layout() {}
};
