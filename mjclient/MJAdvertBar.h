// CMJAdvertBar: the mahjong layer of the advert bar (its layout and the
// score table).
#pragma once

#include "framework/panels/SideBars.h"

class CMJAdvertBar : public CAdvertBar {
public:
    CMJAdvertBar() = default;
    ~CMJAdvertBar() override = default;

    void Layout() override {}
    void BuildScoreTable() override {}
};
