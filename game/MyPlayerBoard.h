// CMyPlayerBoard: this game's seat board. Its own places for the board, the
// marks and the state animation; the auto-play and offline marks pulse three
// times and stay opaque; no selected frame; the flag shows the seat's
// multiplier when it is above 1. The chat bubble is drawn above the board.
#pragma once

#include "mjclient/MJPlayerBoard.h"

class CMyPlayerBoard : public CMJPlayerBoard {
public:
    // The marks pulse this many times, then stay fully opaque.
    static constexpr int kMarkPulses = 3;

    CMyPlayerBoard() = default;
    ~CMyPlayerBoard() override = default;

    void CreateBoard(int nPosition) override;
    void ShowAutoPlay(BOOL bOn) override;
    void ShowOffline(BOOL bOn) override;
    void DrawFlowerMark() override;
    void ClearFlowers() override;
    void Layout() override;
    void PlaceStateAnimation() override;
    virtual void ShowChatBubble(const char* /*pszText*/) {}
    // Places the chat bubble with the board.
    void PlaceBubble() {}

protected:
    int BoardFrame() override { return m_bHovered ? 2 : 0; }
};
