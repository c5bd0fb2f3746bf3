// CMyChatBar: this game's chat box: the mahjong chat box whose emoticon
// panel is the game's own (an emoticon is taken with the left button only).
#pragma once

#include "mjclient/MJChatBox.h"

class CMyChatBar : public CMJChatBox {
public:
    CMyChatBar() = default;
    ~CMyChatBar() override = default;

    // Opens the emoticon panel (made on first use) or closes it; the face
    // button of the input bar stays held down while it is open.
    void ToggleFacePanel() override;
};
