// CMyPlayerBoard: this game's seat board. Its own places for the board, the
// marks and the state animation; the auto-play and offline marks pulse three
// times and stay opaque; no selected frame; the flag shows the seat's
// multiplier when it is above 1. The chat bubble is drawn above the board.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mjclient/MJPlayerBoard.h"

class TextObject;

class CMyPlayerBoard : public CMJPlayerBoard {
public:
    // The marks pulse this many times, then stay fully opaque.
    static constexpr int kMarkPulses = 3;

    // The bubble's canvases and the places inside the text canvas.
    static constexpr int kBubbleWidth = 187;
    static constexpr int kBubbleHeight = 140;
    static constexpr int kBubbleTextWidth = 155;
    static constexpr int kBubbleTextHeight = 75;
    // A text line or an emoticon wraps when it would reach past this x.
    static constexpr int kBubbleLineWidth = 160;
    // The first line of the emoticon layout, and the distance between its lines.
    static constexpr int kBubbleFirstLine = 34;
    static constexpr int kBubbleLinePitch = 48;
    static constexpr int kEmoticonPitch = 48;
    // The longest text the bubble lays out, in bytes.
    static constexpr int kBubbleTextMax = 127;
    // Below this table height no bubble is shown.
    static constexpr int kBubbleMinTableHeight = 600;
    static constexpr DWORD kBubbleShowMs = 5000;
    static constexpr DWORD kBubbleTimeoutNotice = 80001178;

    CMyPlayerBoard() = default;
    // A pending time-out is cancelled and the bubble's pictures destroyed.
    ~CMyPlayerBoard() override;

    // The bubble's time-out hides it; everything else is the base's.
    DWORD OnMessage(MsgRecord* pRecord) override;
    // The base board, then the bubble's two canvases and this game's mark and counter.
    void CreateBoard(int nPosition) override;
    void ShowAutoPlay(BOOL bOn) override;
    void ShowOffline(BOOL bOn) override;
    void DrawFlowerMark() override;
    void ClearFlowers() override;
    void Layout() override;
    void PlaceStateAnimation() override;
    // The text in the speech bubble for five seconds (a second text within
    // that time replaces it and starts the time again); emoticon codes are
    // drawn as animated pictures. Nothing on a table lower than 600.
    virtual void ShowChatBubble(const char* pszText);
    // The bubble beside the board; hidden on a table lower than 600. A hidden
    // bubble stays hidden.
    void PlaceBubble();
    // 1 when the text holds one of the emoticon codes anywhere.
    static int HasEmoticon(const char* pszText);
    // The bubble's emoticon pictures destroyed.
    void ClearBubbleObjects();
    int ObjectCount();
    // The text laid out character by character, the emoticon codes as pictures.
    void LayoutBubbleText(const char* pszText);
    // Takes the next token off the front of the text: 1 for an emoticon
    // code, 0 for a run of text up to the next '#' (no token for an empty text).
    static int NextBubbleToken(std::string& strWork, std::string& strToken);
    // The run's characters at the cursor, wrapping beyond the line width
    // (48 lower, 14 with a line flag of 0). Returns 1.
    int DrawBubbleChars(const std::string& strRun, int& x, int& y, int nWide, int nNarrow, int nLineFlag);
    // The named picture at the cursor, animated endlessly; 0 when the image
    // is missing (nothing moves) or it would reach the text's lower edge.
    int PlaceBubbleEmoticon(const char* pszImage, int& x, int& y);
    // The first bytes of the text the bubble lays out: at most 127, never
    // ending inside a double-byte character.
    static std::string BubbleTextPrefix(const char* pszText);

    TextObject* GetBubbleBackground() const { return m_pBubbleBackground; }
    TextObject* GetBubbleText() const { return m_pBubbleText; }
    const std::vector<DWORD>& GetBubbleObjects() const { return m_bubbleObjects; }

protected:
    int BoardFrame() override { return m_bHovered ? 2 : 0; }

    TextObject* m_pBubbleBackground = nullptr;
    TextObject* m_pBubbleText = nullptr;
    uint64_t m_nBubbleTimerId = 0;
    // The ids of the emoticon pictures in the bubble.
    std::vector<DWORD> m_bubbleObjects;
};
