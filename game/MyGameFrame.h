// CMyGameFrame: this game's frame scene and its skin packs.
#pragma once

#include "mjclient/MJGameFrame.h"

class CMyGameFrame : public CMJGameFrame {
public:
    CMyGameFrame() = default;
    ~CMyGameFrame() override = default;

    void LoadResourcePacks() override {}
    void CreateChildren() override {}
};
