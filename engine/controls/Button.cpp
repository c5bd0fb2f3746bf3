/*
 * Turns mouse, key and enable messages into picture frames, sounds and one click record. Create
 * makes the picture the button's body and binds its mouse events to the button's id, so input on
 * the picture arrives in OnMessage, which checks it and calls the matching handler. The handlers
 * share the state word, which holds the style bits and the held-down bit together. Until Create
 * has made a picture, the frame calls do nothing and hit tests fail.
 */
#include "engine/controls/Button.h"

#include "engine/core/InputModule.h"
#include "engine/core/InputState.h"
#include "engine/core/ObjectFlags.h"
#include "engine/graphics/PictureObject.h"
#include "engine/graphics/TextObject.h"
#include "platform/win/Cursor.h"
#include "platform/win/WindowHost.h"

namespace {
constexpr DWORD kVkReturn = 13;
}

// A cursor object found by name gets the change as a message to its id, and the system cursor is
// then left alone.
void MJ_ShowControlCursor(GameObject* pFrom, bool bHand) {
    if (!pFrom) return;
    if (BaseObject* cursor = pFrom->FindObjectByName(kCursorObjectName)) {
        MsgRecord rec{cursor->GetId(), bHand ? EM_CURSOR_HAND : EM_CURSOR_NORMAL, 0, 0};
        pFrom->SendEvent(&rec);
        return;
    }
    pFrom->SetCursorHandle(GetWindowHost()->LoadCursor(nullptr, bHand ? IDC_HAND : IDC_ARROW));
}

Button::Button() : m_pCaption(nullptr), m_pPicture(nullptr), m_click{}, m_dwState(0), m_dwHandCursor(0) {}

Button::~Button() = default;

// On failure nothing is bound and neither the style nor the click record is stored.
bool Button::Create(const ImageInfo* pImage, const MsgRecord* pClick, DWORD style, DWORD bodyFlags) {
    m_pPicture = dynamic_cast<PictureObject*>(CreatePictureObject(pImage));
    if (!m_pPicture) return false;
    m_pPicture->SetFrame(0);
    m_pPicture->SetTopmost();
    m_pPicture->AddFlags(bodyFlags);
    SetBody(m_pPicture, LINK_FOLLOW_ALL);
    const DWORD id = GetId();
    // Each event is passed on under its own number, so OnMessage sees the same codes the picture
    // raised.
    for (DWORD trigger : {EM_MOUSE_ENTER, EM_MOUSE_LEAVE, EM_LBUTTON_DOWN, EM_LBUTTON_CLICK})
        m_pPicture->BindEvent(trigger, id, trigger, 0, 0);
    if (style & kButtonEnterKey) {
        SetFocusable(true);
        BaseObject::BindEventToSelf(EM_KEY_DOWN);
    }
    // The style is added to the bits already there: SetActOnPress (0x2) before a Create with
    // kButtonEnterKey (0x4) leaves 0x6.
    m_dwState |= style;
    if (pClick) m_click = *pClick;
    return true;
}

void Button::SetClickMessage(const MsgRecord* pRecord) {
    if (pRecord) m_click = *pRecord;
}

void Button::SetImage(const ImageInfo* pImage, bool bResize) {
    if (m_pPicture) m_pPicture->SetImage(pImage, bResize);
}

// The canvas takes the size and place the picture has at the first call; later calls return the
// same object. Null when there is no picture or the canvas can't be made.
TextObject* Button::GetCaptionCanvas() {
    if (m_pCaption || !m_pPicture) return m_pCaption;
    m_pCaption = CreateTextObject(static_cast<int>(m_pPicture->GetWidth()),
                                  static_cast<int>(m_pPicture->GetHeight()), kTextObjectKey);
    if (!m_pCaption) return nullptr;
    m_pCaption->SetTopmost();
    m_pCaption->SetPos(m_pPicture->GetX(), m_pPicture->GetY());
    m_pCaption->SetZ(m_pPicture->GetZ() + 0.01);
    // A hidden button must not have its caption appear alone.
    if (m_pPicture->IsVisible()) m_pCaption->Show();
    m_pPicture->AttachChild(m_pCaption, LINK_FOLLOW_ALL);
    m_pCaption->Refresh();
    return m_pCaption;
}

// Wipes the canvas before drawing, so a new text replaces the old one and null leaves the caption
// empty. The anchor is the middle: (50, 15) on a 100 x 30 canvas.
void Button::SetCaption(const char* pszText, COLORREF color, int nSize) {
    TextObject* canvas = GetCaptionCanvas();
    if (!canvas) return;
    canvas->SetTextColor(color, 1.0);
    canvas->SetTextFont(nSize, 400, "宋体");
    canvas->Clear();
    canvas->DrawTextCentred(canvas->GetFrameWidth() / 2, canvas->GetFrameHeight() / 2,
                            pszText ? pszText : "");
    canvas->Refresh();
}

void Button::SetSound(int nKind, const char* pszName) {
    if (nKind < 0 || nKind > 3) return;
    m_sounds[nKind] = pszName ? pszName : "";
}

// Doesn't check its index, unlike SetSound; callers must pass a kind from 0 to 3. An empty name
// means no sound.
void Button::PlayKind(int nKind) {
    if (!m_sounds[nKind].empty()) PlaySound(m_sounds[nKind].c_str(), 1, nullptr);
}

void Button::ShowPressed() {
    SetFrame(2);
}

void Button::ShowNormal() {
    SetFrame(0);
}

void Button::SetFrame(WORD wFrame) {
    if (!m_pPicture) return;
    m_pPicture->SetFrame(wFrame);
    m_pPicture->Refresh();
}

DWORD Button::GetFrame() {
    return m_pPicture ? m_pPicture->GetFrame() : 0;
}

bool Button::HitTestBody(LONG x, LONG y) {
    return m_pPicture && m_pPicture->HitTest(x, y);
}

void Button::Click() {
    SendEvent(&m_click);
}

void Button::SetActOnPress() {
    m_dwState |= kButtonActOnPress;
}

void Button::SetActOnRelease() {
    m_dwState &= ~kButtonActOnPress;
}

void Button::SetDown(bool bDown) {
    if (bDown) {
        m_dwState |= kButtonDown;
        SetFrame(2);
        return;
    }
    // Enter and leave were ignored while the button was down, so the frame is chosen from where
    // the mouse is now: 1 over the picture, 0 elsewhere.
    m_dwState &= ~kButtonDown;
    InputState st;
    GetInputState(&st);
    SetFrame(HitTestBody(st.x, st.y) ? 1 : 0);
}

bool Button::IsDown() {
    return (m_dwState & kButtonDown) != 0;
}

void Button::ShowHandCursor() {
    MJ_ShowControlCursor(this, true);
}

void Button::ShowNormalCursor() {
    MJ_ShowControlCursor(this, false);
}

void Button::OnMouseEnter() {
    if (!IsInputEnabled() || IsDown()) return;
    SetFrame(1);
    PlayKind(kSoundEnter);
    if (m_dwHandCursor) ShowHandCursor();
}

void Button::OnMouseLeave() {
    if (!IsInputEnabled() || IsDown()) return;
    SetFrame(0);
    PlayKind(kSoundLeave);
    if (m_dwHandCursor) ShowNormalCursor();
}

void Button::OnPress() {
    if (!IsInputEnabled()) return;
    SetFrame(2);
    PlayKind(kSoundPress);
    // Sent last, because the receiver runs at once and may change the button; its changes are then
    // not overwritten here. OnClick tests the same bit the other way round, so a press and its
    // release send one record between them. Message 0 means no record was set.
    if ((m_dwState & kButtonActOnPress) && m_click.message != 0) SendEvent(&m_click);
}

void Button::OnClick() {
    SetFrame(1);
    if (!(m_dwState & kButtonActOnPress) && m_click.message != 0) SendEvent(&m_click);
}

DWORD Button::OnMessage(MsgRecord* pRecord) {
    if (!pRecord) return 1;
    // Only the click and key cases use this pointer, and both test it for null first.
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
            // A press released off the picture is no click.
            if (st && HitTestBody(st->x, st->y) && IsInputEnabled()) OnClick();
            return 0;
        case EM_KEY_DOWN:
            if (st && st->keyDown == kVkReturn && IsInputEnabled()) OnClick();
            return 0;
        case EM_CONTROL_ENABLED: {
            // The mouse may already be resting on the picture when the button is enabled, so the
            // frame comes from the present hover and not from a later enter event.
            InputState now;
            GetInputState(&now);
            if (m_pPicture) {
                m_pPicture->SetFrame(now.hovered == m_pPicture->GetId() ? 1 : 0);
                m_pPicture->SetInputEnabled(true);
                m_pPicture->Refresh();
            }
            return 0;
        }
        case EM_CONTROL_DISABLED:
            if (m_pPicture) {
                m_pPicture->SetInputEnabled(false);
                m_pPicture->SetFrame(3);
                m_pPicture->Refresh();
            }
            return 0;
        default:
            return Control::OnMessage(pRecord);
    }
}
