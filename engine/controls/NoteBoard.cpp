/*
 * Builds a message board from a canvas, up to two buttons and a countdown, and turns their events
 * into one answer. MakeNoteBoard registers the board before it calls Build, because the records of
 * the buttons and the timer are addressed to the board's id. Clicks and ticks come back through
 * OnMessage, which posts the user's stored record and calls Close. From then on m_bClosing makes
 * later clicks and ticks do nothing while the board fades.
 */
#include "engine/controls/NoteBoard.h"

#include <cstdio>

#include "engine/controls/TextButton.h"
#include "engine/core/EngineProps.h"
#include "engine/core/InputState.h"
#include "engine/graphics/TextObject.h"
#include "engine/objects/NoteBoardHook.h"

namespace {

GameObject* MakeNoteBoard(GameObject* pCreator, int nWidth, int nHeight, const MsgRecord* pOk,
                          const MsgRecord* pCancel, int nSeconds, NoteBoardParts* pOut) {
    if (!pCreator || !pOut) return nullptr;
    NoteBoard* board = new NoteBoard();
    pCreator->AddObject(board);
    // AddObject did not take the board, so it is still this function's to delete; a registered one
    // goes through its creator below.
    if (!board->IsRegistered()) {
        delete board;
        return nullptr;
    }
    TextObject* text = board->Build(nWidth, nHeight, pOk, pCancel, nSeconds);
    if (!text) {
        pCreator->DestroyObject(board, FALSE);
        return nullptr;
    }
    *pOut = NoteBoardParts{text, board->GetOkButton(), board->GetCancelButton(), board->GetCountdown()};
    return board;
}

}  // namespace

// Called once from Control.cpp's start-up, so that any program using the
// controls has the engine's message boards.
void MJ_InstallNoteBoard() {
    MJ_SetNoteBoardMaker(&MakeNoteBoard);
}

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

// Needs m_pText, to which the button is attached. The click record is addressed to the board and
// not to the user's receiver, so that OnMessage can test m_bClosing and close the board along with
// the answer.
TextButton* NoteBoard::MakeButton(const char* pszCaption, DWORD message, COLORREF color) {
    TextButton* button = new TextButton();
    AddObject(button);
    const MsgRecord click{GetId(), message, 0, 0};
    if (!button->Create(pszCaption, 80, 30, 18, color, 0, &click)) {
        DestroyObject(button, FALSE);
        return nullptr;
    }
    button->SetTextColor(0xffffff);
    button->SetZ(GetZ() + 0.001);
    m_pText->AttachChild(button, kNoteBoardPartLink);
    button->Refresh();
    return button;
}

TextObject* NoteBoard::Build(int nWidth, int nHeight, const MsgRecord* pOk, const MsgRecord* pCancel,
                             int nSeconds) {
    if (m_pText) return nullptr;  // built once
    const COLORREF buttonColor = static_cast<COLORREF>(GetIntProperty(PROP_NOTE_BUTTON_COLOR));
    m_pText = CreateTextObject(nWidth, nHeight, kTextObjectKey);
    if (!m_pText) return nullptr;
    // The canvas has to be in place before the parts, since MakeButton hangs each button on it. A
    // button that fails stays null and the build goes on.
    SetBody(m_pText, LINK_FOLLOW_ALL);
    if (pOk) {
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
        m_nSeconds = nSeconds < kNoteBoardMaxSeconds ? nSeconds : kNoteBoardMaxSeconds;
        m_pCountdown = CreateTextObject(40, 20, kTextObjectKey);
        if (m_pCountdown) {
            m_pCountdown->SetZ(GetZ() + 0.002);
            m_pCountdown->Show();
            m_pCountdown->Refresh();
            // Beside the OK button as built; a child has one parent, so it
            // hangs below the body only.
            if (m_pOk) {
                // With the button 80 wide the countdown stands 65 to the right of it: half the
                // button (40), a gap of 5 and half of the countdown's own 40.
                m_pCountdown->SetPos(
                    m_pOk->GetX() + static_cast<int>(m_pOk->GetTextObject()->GetWidth() / 2) + 5 + 20,
                    m_pOk->GetY());
            }
            m_pText->AttachChild(m_pCountdown, kNoteBoardPartLink);
            DrawCountdown();
        }
        // Outside the canvas test above, so the board still times out when the countdown's canvas
        // could not be made; DrawCountdown then returns at once.
        const MsgRecord tick{GetId(), EM_NOTE_TIMER, 0, 0};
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

// Does not test m_bClosing itself; OnMessage does so before it calls this.
void NoteBoard::Close() {
    // Closed once: a second click during the fade-out posts nothing more.
    m_bClosing = true;
    if (m_pCountdown) StopActionsOf(m_pCountdown->GetId());
    BeginActionGroup();
    FadeTo(this, -0.1, 0.0, 0, nullptr);
    // The destruction goes into the next group so that it waits for the fade; in the same group it
    // would not.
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
            // The test comes before the decrement, so 0 is shown for a full second too: from 3 the
            // board draws 3, 2, 1, 0, and the fourth tick posts the Cancel record.
            if (m_nSeconds <= 0) {
                PostEvent(&m_cancelMessage);
                Close();
                return 1;
            }
            --m_nSeconds;
            DrawCountdown();
            const MsgRecord tick{GetId(), EM_NOTE_TIMER, 0, 0};
            AddDelayedEvent(1000, &tick);
            return 0;
        }
        default:
            return Control::OnMessage(pRecord);
    }
}
