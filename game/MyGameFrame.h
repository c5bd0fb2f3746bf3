// CMyGameFrame: this game's frame scene: its resource packs, then its side
// panels and table view.
#pragma once

#include "mjclient/MJGameFrame.h"

class CMyGameFrame : public CMJGameFrame {
public:
    CMyGameFrame() = default;
    ~CMyGameFrame() override = default;

    // The ten packs beside the program; a missing one only leaves its
    // pictures and sounds missing.
    void LoadResourcePacks() override;
    // The side panels first, so the view finds them while it builds itself.
    void CreateChildren() override;
};
