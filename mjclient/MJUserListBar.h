// CMJUserListBar: the mahjong layer of the user list bar; only its header
// is drawn differently (heavier type).
#pragma once

#include "framework/panels/SideBars.h"

class CMJUserListBar : public CUserListBar {
public:
    CMJUserListBar() = default;
    ~CMJUserListBar() override = default;

    void DrawHeader() override;
};
