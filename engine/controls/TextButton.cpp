/*
 * Draws a caption button on one text canvas and sends a stored record when it is clicked. Create
 * makes the canvas the body and binds its pointer events to the button. OnMessage turns these, and
 * the enable and disable messages, into one of the four looks that Draw paints. Each look starts
 * from a cleared canvas and the stored caption, border colour and font size, so a setter only has
 * to store its value and redraw.
 */
#include "engine/controls/TextButton.h"

#include "engine/controls/Button.h"
#include "engine/controls/PlainText.h"
#include "engine/core/InputState.h"
#include "engine/graphics/TextObject.h"

TextButton::TextButton()
    : m_pText(nullptr), m_click{}, m_canvasColour(0), m_borderColour(0), m_nFontSize(0), m_dwHandCursor(0) {}

TextButton::~TextButton() = default;

TextObject* TextButton::Create(const char* pszCaption, int nWidth, int nHeight, int nFontSize,
                               COLORREF canvasColour, COLORREF borderColour, const MsgRecord* pClick) {
    m_canvasColour = canvasColour;
    m_borderColour = borderColour;
    m_caption = pszCaption ? pszCaption : "";
    m_nFontSize = nFontSize;
    m_pText = CreateTextObject(nWidth, nHeight, canvasColour);
    if (!m_pText) return nullptr;
    m_pText->DrawBorder(borderColour, 1);
    m_pText->SetTopmost();
    m_pText->SetInputEnabled(true);
    m_pText->Refresh();
    SetBody(m_pText, LINK_FOLLOW_ALL);
    const DWORD id = GetId();
    // Each event is passed on under its own number, which is why OnMessage can switch on the
    // engine's event names.
    for (DWORD trigger : {EM_MOUSE_ENTER, EM_MOUSE_LEAVE, EM_LBUTTON_DOWN, EM_LBUTTON_CLICK})
        m_pText->BindEvent(trigger, id, trigger, 0, 0);
    if (pClick) m_click = *pClick;
    Draw(0);
    return m_pText;
}

// Draw has checked m_pText before calling this. The converted string is a temporary that lives
// until the call ends, which is long enough for its c_str().
void TextButton::DrawCaption() {
    // Captions may be players' names: drawn as text, never as markup.
    m_pText->DrawTextFitted(MJ_PlainCanvasText(m_caption.c_str()).c_str(), m_nFontSize, 0, 0);
}

// The looks are 0 at rest, 1 under the pointer, 2 pressed and 3 disabled. The order of the calls
// matters: in 2 the border comes after the tint and keeps its full colour, in 3 it comes before
// and is tinted with the caption.
void TextButton::Draw(int nState) {
    if (!m_pText) return;
    switch (nState) {
        case 0:
            m_pText->Clear();
            m_pText->DrawBorder(m_borderColour, 1);
            DrawCaption();
            break;
        case 1:
            m_pText->Clear();
            m_pText->DrawBorder(MJ_ComplementColor(m_borderColour), 1);
            DrawCaption();
            break;
        case 2:
            m_pText->Clear();
            DrawCaption();
            m_pText->Tint(0, 0.5);
            m_pText->DrawBorder(MJ_ComplementColor(m_borderColour), 1);
            break;
        case 3:
            m_pText->Clear();
            DrawCaption();
            m_pText->DrawBorder(m_borderColour, 1);
            m_pText->Tint(0, 0.2);
            break;
        default:
            break;
    }
    m_pText->Refresh();
}

void TextButton::SetClickMessage(const MsgRecord* pRecord) {
    // Null keeps the earlier record; one whose message is 0 makes clicks send nothing.
    if (pRecord) m_click = *pRecord;
}

bool TextButton::HitTestBody(LONG x, LONG y) {
    return m_pText && m_pText->HitTest(x, y);
}

void TextButton::SetTextColor(COLORREF color) {
    if (!m_pText) return;
    m_pText->SetTextColor(color, 1.0);
    // The caption already on the canvas keeps its old colour until it is drawn again.
    Draw(0);
}

void TextButton::SetCaption(const char* pszCaption) {
    m_caption = pszCaption ? pszCaption : "";
    Draw(0);
}

void TextButton::ShowHandCursor() {
    MJ_ShowControlCursor(this, true);
}

void TextButton::ShowNormalCursor() {
    MJ_ShowControlCursor(this, false);
}

void TextButton::OnMouseEnter() {
    // With input off the pointer must not replace the disabled look.
    if (!IsInputEnabled()) return;
    Draw(1);
    if (m_dwHandCursor) ShowHandCursor();
}

void TextButton::OnMouseLeave() {
    if (!IsInputEnabled()) return;
    Draw(0);
    if (m_dwHandCursor) ShowNormalCursor();
}

void TextButton::OnPress() {
    if (IsInputEnabled()) Draw(2);
}

void TextButton::OnClick() {
    Draw(1);
    // The send comes last, so nothing of the button is touched once the receiver has run.
    if (m_click.message != 0) SendEvent(&m_click);
}

DWORD TextButton::OnMessage(MsgRecord* pRecord) {
    if (!pRecord) return 1;
    const InputState* st = reinterpret_cast<const InputState*>(pRecord->param2);
    switch (pRecord->message) {
        case EM_MOUSE_ENTER:
            OnMouseEnter();
            return 0;
        case EM_MOUSE_LEAVE:
            OnMouseLeave();
            return 0;
        case EM_LBUTTON_DOWN:
            OnPress();
            return 0;
        case EM_LBUTTON_CLICK:
            if (st && HitTestBody(st->x, st->y) && IsInputEnabled()) OnClick();
            return 0;
        case EM_CONTROL_ENABLED: {
            InputState now;
            GetInputState(&now);
            if (m_pText) m_pText->SetInputEnabled(true);
            // The pointer may already rest on the button, and no new enter event would tell so;
            // the hovered object is the canvas, hence the comparison with its id and not the
            // button's.
            Draw(m_pText && now.hovered == m_pText->GetId() ? 1 : 0);
            return 0;
        }
        case EM_CONTROL_DISABLED:
            if (m_pText) m_pText->SetInputEnabled(false);
            Draw(3);
            return 0;
        default:
            return Control::OnMessage(pRecord);
    }
}
