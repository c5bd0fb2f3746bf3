/*
 * Runs a movable message box built from text canvases. Build makes the body first, then hangs the
 * buttons and the countdown below it; button clicks and a one-second delayed event come back to
 * the board's own id and meet in OnMessage. There an answer posts the stored record and calls
 * Close, which sets m_bClosing, and from then on clicks and ticks are ignored. The board has to be
 * registered before Build, since the bindings and events carry its id.
 */
#include "engine/objects/NoteBoard.h"

#include <cstdio>

#include "engine/core/EngineProps.h"
#include "engine/core/InputState.h"
#include "engine/graphics/TextObject.h"

NoteBoard::NoteBoard()
    : m_pText(nullptr),
      m_pOk(nullptr),
      m_pCancel(nullptr),
      m_pCountdown(nullptr),
      m_nSeconds(0),
      m_okMessage{},
      m_cancelMessage{},
      m_bClosing(false) {}

NoteBoard::~NoteBoard() = default;

// Needs m_pText, to which the button is attached, so Build calls it only after the body exists.
// The click binding sends message to the board's id, not to the button. The caption is centred on
// (40, 15), the middle of the 80 x 30 canvas.
TextObject* NoteBoard::MakeButton(const char* pszCaption, DWORD message, COLORREF color) {
    TextObject* button = CreateTextObject(80, 30, kTextObjectKey);
    if (!button) return nullptr;
    button->SetBackground(color);
    button->Clear();
    button->DrawBorder(0, 1);
    button->SetTextFont(18, 400, "宋体");
    button->SetTextColor(0xffffff, 1.0);
    button->DrawTextCentred(40, 15, pszCaption);
    button->BindEvent(EM_LBUTTON_CLICK, GetId(), message, 0, 0);
    button->SetZ(GetZ() + 0.001);
    m_pText->AttachChild(button, kLinkFollowNoScale);
    button->Refresh();
    return button;
}

TextObject* NoteBoard::Build(int nWidth, int nHeight, const MsgRecord* pOk, const MsgRecord* pCancel,
                             int nSeconds) {
    const COLORREF buttonColor = static_cast<COLORREF>(GetIntProperty(PROP_NOTE_BUTTON_COLOR));
    m_pText = CreateTextObject(nWidth, nHeight, kTextObjectKey);
    if (!m_pText) return nullptr;
    // The body: everything follows the board, bindings too; the board itself
    // is never hit (the body is).
    AttachChild(m_pText, kLinkFollowAll | LF_BINDINGS);
    AddFlags(OF_HIT_PROXY);
    if (pOk) {
        // Copied, so the caller's record need not outlive Build.
        m_okMessage = *pOk;
        m_pOk = MakeButton("确定", EM_NOTE_OK, buttonColor);
    }
    if (pCancel) {
        m_cancelMessage = *pCancel;
        m_pCancel = MakeButton("取消", EM_NOTE_CANCEL, buttonColor);
    }
    BindEvent(EM_LBUTTON_DRAG, GetId(), EM_DRAG_MOVE, 0, 0);
    m_pText->SetInputEnabled(true);
    if (nSeconds > 0) {
        // More than 99 is cut to 99: 250 counts down from 99.
        m_nSeconds = nSeconds < kNoteBoardMaxSeconds ? nSeconds : kNoteBoardMaxSeconds;
        m_pCountdown = CreateTextObject(40, 20, kTextObjectKey);
        if (m_pCountdown) {
            m_pCountdown->SetZ(GetZ() + 0.002);
            if (m_pOk) {
                // With a frame width of 80 this is 40 + 5 + 20 = 65 to the right of the OK
                // button's x.
                m_pCountdown->SetPos(m_pOk->GetX() + static_cast<int>(m_pOk->GetFrameWidth() / 2) + 5 + 20,
                                     m_pOk->GetY());
            }
            m_pText->AttachChild(m_pCountdown, kLinkFollowNoScale);
            m_pCountdown->Show();
            DrawCountdown();
        }
        // Started even when the countdown canvas could not be made: DrawCountdown returns at once
        // then and the board still times out.
        MsgRecord tick{GetId(), EM_NOTE_TIMER, 0, 0};
        AddDelayedEvent(1000, &tick);
    }
    m_pText->SetTopmost();
    BringToFront();
    Refresh();
    return m_pText;
}

void NoteBoard::DrawCountdown() {
    if (!m_pCountdown) return;
    m_pCountdown->SetTextFont(20, 400, "宋体");
    m_pCountdown->SetTextColor(0xffffff, 1.0);
    m_pCountdown->Clear();
    char text[16];
    std::snprintf(text, sizeof(text), "%d", m_nSeconds);
    m_pCountdown->DrawText(0, 0, text);
    m_pCountdown->Refresh();
}

void NoteBoard::Close() {
    // Closed once: a second click during the fade-out posts nothing more.
    m_bClosing = true;
    if (m_pCountdown) StopActionsOf(m_pCountdown->GetId());
    BeginActionGroup();
    FadeTo(this, -0.1, 0.0, 0, nullptr);
    NextActionGroup();
    DestroyLater(this, nullptr);
    EndActionGroup();
}

DWORD NoteBoard::OnMessage(MsgRecord* pRecord) {
    if (!pRecord) return 1;
    switch (pRecord->message) {
        case EM_NOTE_OK:
        case EM_NOTE_CANCEL:
            if (m_bClosing) return 1;
            PostEvent(pRecord->message == EM_NOTE_OK ? &m_okMessage : &m_cancelMessage);
            Close();
            return 1;
        case EM_LBUTTON_DRAG:
            if (const InputState* st = reinterpret_cast<const InputState*>(pRecord->param2)) {
                MoveBy(st->dx, st->dy);
                Refresh();
            }
            return 0;
        case EM_NOTE_TIMER: {
            if (m_bClosing) return 1;
            // Tested before the decrement, so the 0 stays up for a second: a count of 2 shows 2,
            // 1, 0 and the Cancel record goes out on the third tick.
            if (m_nSeconds == 0) {
                PostEvent(&m_cancelMessage);
                Close();
                return 1;
            }
            --m_nSeconds;
            DrawCountdown();
            MsgRecord tick{GetId(), EM_NOTE_TIMER, 0, 0};
            AddDelayedEvent(1000, &tick);
            return 0;
        }
        default:
            return GameObject::OnMessage(pRecord);
    }
}
