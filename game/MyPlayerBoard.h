// CMyPlayerBoard: this game's seat board and its chat bubble.
#pragma once

#include "mjclient/MJPlayerBoard.h"

class CMyPlayerBoard : public CMJPlayerBoard {
public:
    CMyPlayerBoard() = default;
    ~CMyPlayerBoard() override = default;

    void SetPlayer(int /*nChair*/) override {}
    void Reset() override {}
    void Layout() override {}
    virtual void ShowChatBubble(const char* /*pszText*/) {}
};
