// The engine's movable message board, as little of it as the GameObject
// boards need: a text canvas (the body) that its user draws the message
// into, optional OK ("确定") and Cancel ("取消") buttons that post the user's
// records, and an optional countdown that answers Cancel when it runs out.
// The buttons are plain text canvases with a caption and a click binding;
// the controls library gives the board its Control base and real buttons.
#pragma once

#include "engine/core/EngineMsg.h"
#include "engine/objects/GameObject.h"

class TextObject;

// The link flags of a control's body (everything follows the control) and of
// the parts hung below it (the same without scaling).
constexpr DWORD kLinkFollowAll = 0x1bc0eb;
constexpr DWORD kLinkFollowNoScale = 0x1bc0ab;
constexpr int kNoteBoardMaxSeconds = 99;

class NoteBoard : public GameObject {
public:
    NoteBoard();
    ~NoteBoard() override;

    DWORD GetKind() override { return 4; }
    // Register the board (AddObject) first. With seconds > 0 (at most 99) a
    // countdown ticks once a second; the caller sizes, draws into and places
    // the returned canvas and the buttons.
    virtual TextObject* Build(int nWidth, int nHeight, const MsgRecord* pOk, const MsgRecord* pCancel,
                              int nSeconds);
    virtual TextObject* GetTextObject() { return m_pText; }
    virtual TextObject* GetOkButton() { return m_pOk; }
    virtual TextObject* GetCancelButton() { return m_pCancel; }
    virtual TextObject* GetCountdown() { return m_pCountdown; }
    virtual void DrawCountdown();
    // Fades the board out, then destroys it.
    virtual void Close();
    DWORD OnMessage(MsgRecord* pRecord) override;

    int GetSeconds() const { return m_nSeconds; }

private:
    TextObject* MakeButton(const char* pszCaption, DWORD message, COLORREF color);

    TextObject* m_pText;
    TextObject* m_pOk;
    TextObject* m_pCancel;
    TextObject* m_pCountdown;
    int m_nSeconds;
    MsgRecord m_okMessage;
    MsgRecord m_cancelMessage;
    bool m_bClosing;
};
