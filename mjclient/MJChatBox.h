// CMJChatBox: the chat box of the mahjong side panels: its backdrop is a top,
// a repeated middle and a bottom picture.
#pragma once

#include "framework/panels/SideBars.h"

class CMJChatBox : public CChatBox {
public:
    CMJChatBox() = default;
    ~CMJChatBox() override = default;

    void Layout() override;
};
