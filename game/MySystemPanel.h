// CMySystemPanel: this game's side panels: the mahjong ones with the game's
// own chat bar.
#pragma once

#include "mjclient/MJSubSystem.h"

class CMySystemPanel : public CMJSubSystem {
public:
    CMySystemPanel() = default;
    ~CMySystemPanel() override = default;

    void CreateChatBox() override;
};
