// CMJChatBox: the chat box of the mahjong side panels.
#pragma once

#include "framework/panels/SideBars.h"

class CMJChatBox : public CChatBox {
public:
    CMJChatBox() = default;
    ~CMJChatBox() override = default;

    void Layout() override {}
};
