// NoteBoard: the engine's movable message board. A text canvas (the body)
// that its user draws the message into, optional OK ("确定") and Cancel
// ("取消") text buttons that post the user's records, and an optional
// countdown that answers Cancel when it runs out. Each board answers once,
// then fades out and is destroyed. GameObject's message boards are made here.
#pragma once

#include "engine/controls/Control.h"

class TextButton;
class TextObject;

constexpr int kNoteBoardMaxSeconds = 99;
// The buttons and the countdown hang below the body without scaling.
constexpr DWORD kNoteBoardPartLink = 0x1bc0ab;

// Hands GameObject the maker of its message boards (done at start-up).
void MJ_InstallNoteBoard();

class NoteBoard : public Control {
public:
    NoteBoard();
    ~NoteBoard() override;

    DWORD OnMessage(MsgRecord* pRecord) override;

    // Register the board first. With seconds > 0 (at most 99) a countdown
    // ticks once a second; the caller sizes, draws into and places the
    // returned canvas and the buttons. Null when no canvas could be made.
    virtual TextObject* Build(int nWidth, int nHeight, const MsgRecord* pOk, const MsgRecord* pCancel,
                              int nSeconds);
    virtual TextObject* GetTextObject() { return m_pText; }
    virtual TextButton* GetOkButton() { return m_pOk; }
    virtual TextButton* GetCancelButton() { return m_pCancel; }
    virtual TextObject* GetCountdown() { return m_pCountdown; }
    virtual void DrawCountdown();
    // Fades the board out, then destroys it.
    virtual void Close();

    int GetSeconds() const { return m_nSeconds; }
    bool IsClosing() const { return m_bClosing; }

private:
    TextButton* MakeButton(const char* pszCaption, DWORD message, COLORREF color);

    TextObject* m_pText;
    TextButton* m_pOk;
    TextButton* m_pCancel;
    TextObject* m_pCountdown;
    int m_nSeconds;
    MsgRecord m_okMessage;
    MsgRecord m_cancelMessage;
    bool m_bClosing;
};
