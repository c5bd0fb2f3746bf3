// CMyCardSprite: this game's tile sprite (its faces, wild tint and the
// places in hand and river).
#pragma once

#include "mjclient/MJTileSprite.h"

class CMyCardSprite : public CMJTileSprite {
public:
    CMyCardSprite() = default;
    ~CMyCardSprite() override = default;

    void Reset() override { CMJTileSprite::Reset(); }
    void UpdateView() override {}
    void UpdateImage() override {}
    void GetHandPos(POINT* /*pOut*/) override {}
    void GetRiverPos(POINT* /*pOut*/) override {}
};
