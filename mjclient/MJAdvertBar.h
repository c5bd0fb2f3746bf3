// CMJAdvertBar: the mahjong layer of the advert bar: its tabs start one pixel
// inside the bar, and its score history grid has the caption row in heavier
// type, round columns newest first after the totals.
#pragma once

#include "framework/panels/SideBars.h"

class CMJAdvertBar : public CAdvertBar {
public:
    CMJAdvertBar() = default;
    ~CMJAdvertBar() override = default;

    void Layout() override;
    void BuildScoreTable() override;
};
