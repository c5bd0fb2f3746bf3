/*
 * Lets a control and its visual body act as one object by choosing, call by call, which of the two
 * answers. Setters go to the body whenever there is one, while the geometry getters go there only
 * if the link flags carry the matching change, which BodyFollows checks. Two child lists are in
 * play: the control's own, holding the body, and the body's, holding what is attached later.
 * Without a body every forwarded call falls back to BaseObject.
 */
#include "engine/controls/Control.h"

#include "engine/controls/NoteBoard.h"

#include "engine/core/LinkFlags.h"
#include "engine/core/ObjectFlags.h"

namespace {
// Every program that uses a control has the engine's message boards.
const bool g_bNoteBoardInstalled = (MJ_InstallNoteBoard(), true);
}  // namespace

Control::Control() : m_pBody(nullptr) {}

Control::~Control() = default;

// The BaseObject:: call reads the control's own list, where the body is linked; the override would
// ask the body's list first. All bits must be present: a link with LF_MOVE alone fails the mask
// LF_SIZE | LF_MOVE.
bool Control::BodyFollows(DWORD mask) {
    if (!m_pBody) return false;
    return (BaseObject::GetChildFlags(m_pBody->GetId()) & mask) == mask;
}

// ---------------------------------------------------------------- body

void Control::SetBody(BaseObject* pBody, DWORD linkFlags) {
    // The pointer is cleared before the old body is detached, so a call arriving during the detach
    // is answered by the control itself. Passing the present body again unlinks it and links it
    // anew with the new flags.
    if (m_pBody) {
        BaseObject* old = m_pBody;
        m_pBody = nullptr;
        BaseObject::DetachChild(old->GetId());
    }
    NoteDepthChange();  // the layer and depth are the body's from now on
    if (!pBody || pBody == this) {
        Refresh();
        return;
    }
    // Linked into the control's own list, since BodyFollows and DetachChild look for the body
    // there. LF_BINDINGS is added whatever flags the caller gave.
    BaseObject::AttachChild(pBody, linkFlags | LF_BINDINGS);
    // Set on the control's own flag word; from the next line on GetFlags reports the body's word
    // instead.
    m_geo.flags |= OF_HIT_PROXY;
    m_pBody = pBody;
    Refresh();
}

void Control::SetEnabled(bool on) {
    SetInputEnabled(on);
    Refresh();
    // The record lives on the stack and OnMessage is called directly, so the widget has reacted
    // before SetEnabled returns and must not keep the pointer.
    MsgRecord rec{GetId(), on ? EM_CONTROL_ENABLED : EM_CONTROL_DISABLED, 0, 0};
    OnMessage(&rec);
}

BaseObject* Control::GetBody() {
    return m_pBody ? m_pBody : this;
}

// ---------------------------------------------------------------- children

DWORD Control::AttachChild(BaseObject* pChild, DWORD flags) {
    if (!m_pBody) return BaseObject::AttachChild(pChild, flags);
    return m_pBody->AttachChild(pChild, flags);
}

DWORD Control::GetChildFlags(DWORD id) {
    // The body's list is asked first; an id not found there, such as that of the body itself, is
    // looked up in the control's own list.
    if (m_pBody && m_pBody->HasChild(id)) return m_pBody->GetChildFlags(id);
    return BaseObject::GetChildFlags(id);
}

void Control::SetChildFlags(DWORD id, DWORD flags) {
    // The own list comes first here, so the body's link flags can be changed through the control.
    // That also changes which getters forward from then on.
    if (!m_pBody || BaseObject::HasChild(id)) {
        BaseObject::SetChildFlags(id, flags);
        return;
    }
    m_pBody->SetChildFlags(id, flags);
}

void Control::DetachChild(DWORD id) {
    // The body and whatever was linked before the body came stay in the
    // control's own list: a child leaving its parent finds it there.
    if (!m_pBody || BaseObject::HasChild(id)) {
        if (m_pBody && m_pBody->GetId() == id) {
            m_pBody = nullptr;
            NoteDepthChange();  // its own layer and depth again
        }
        BaseObject::DetachChild(id);
        return;
    }
    m_pBody->DetachChild(id);
}

void Control::DetachAllChildren() {
    if (!m_pBody) {
        BaseObject::DetachAllChildren();
        return;
    }
    // Only the body's children go. The body stays linked, and so does anything attached before it
    // came.
    m_pBody->DetachAllChildren();
}

// ---------------------------------------------------------------- setters

void Control::SetInputEnabled(bool on) {
    if (!m_pBody) {
        BaseObject::SetInputEnabled(on);
        return;
    }
    m_pBody->SetInputEnabled(on);
}

void Control::SetDraggable(bool on) {
    if (!m_pBody) {
        BaseObject::SetDraggable(on);
        return;
    }
    m_pBody->SetDraggable(on);
}

void Control::SetFocusable(bool on) {
    if (!m_pBody) {
        BaseObject::SetFocusable(on);
        return;
    }
    m_pBody->SetFocusable(on);
}

void Control::SetFlags(DWORD v) {
    // Values set while a body is installed are not copied to the control: once the body is gone,
    // GetFlags answers with the control's own word, which these calls never touched.
    if (!m_pBody) {
        BaseObject::SetFlags(v);
        return;
    }
    m_pBody->SetFlags(v);
}

void Control::AddFlags(DWORD v) {
    if (!m_pBody) {
        BaseObject::AddFlags(v);
        return;
    }
    m_pBody->AddFlags(v);
}

void Control::ClearFlags(DWORD v) {
    if (!m_pBody) {
        BaseObject::ClearFlags(v);
        return;
    }
    m_pBody->ClearFlags(v);
}

void Control::SetLayer(DWORD layer) {
    if (!m_pBody) {
        BaseObject::SetLayer(layer);
        return;
    }
    m_pBody->SetLayer(layer);
}

void Control::SetTopmost() {
    if (!m_pBody) {
        BaseObject::SetTopmost();
        return;
    }
    m_pBody->SetTopmost();
}

// ---------------------------------------------------------------- getters

bool Control::HitTest(LONG x, LONG y) {
    // Both bits are needed, as a hit depends on place and size together; a body following only one
    // of them could cover a different area than the control.
    return BodyFollows(LF_SIZE | LF_MOVE) ? m_pBody->HitTest(x, y) : BaseObject::HitTest(x, y);
}

LONG Control::IsVisible() {
    return BodyFollows(LF_SHOW | LF_HIDE) ? m_pBody->IsVisible() : BaseObject::IsVisible();
}

bool Control::IsInputEnabled() {
    // Input state, focus, flags and layer ignore the link flags, matching the setters, which write
    // to the body without asking either.
    return m_pBody ? m_pBody->IsInputEnabled() : BaseObject::IsInputEnabled();
}

bool Control::HasFocusWithin() {
    return m_pBody ? m_pBody->HasFocusWithin() : BaseObject::HasFocusWithin();
}

double Control::GetX() {
    // A widget whose body is deliberately shifted, as in ImageFontLabel::Align, must call
    // BaseObject::GetX to get its own anchor.
    return BodyFollows(LF_MOVE) ? m_pBody->GetX() : BaseObject::GetX();
}

double Control::GetY() {
    return BodyFollows(LF_MOVE) ? m_pBody->GetY() : BaseObject::GetY();
}

double Control::GetZ() {
    return BodyFollows(LF_DEPTH) ? m_pBody->GetZ() : BaseObject::GetZ();
}

double Control::GetZAbove() {
    return BodyFollows(LF_DEPTH) ? m_pBody->GetZAbove() : BaseObject::GetZAbove();
}

double Control::GetWidth() {
    return BodyFollows(LF_SIZE) ? m_pBody->GetWidth() : BaseObject::GetWidth();
}

double Control::GetHeight() {
    return BodyFollows(LF_SIZE) ? m_pBody->GetHeight() : BaseObject::GetHeight();
}

double Control::GetOpacity() {
    return BodyFollows(LF_OPACITY) ? m_pBody->GetOpacity() : BaseObject::GetOpacity();
}

double Control::GetAngle() {
    return BodyFollows(LF_ROTATE) ? m_pBody->GetAngle() : BaseObject::GetAngle();
}

RECT* Control::GetRect(RECT* pOut) {
    return BodyFollows(LF_CLIP) ? m_pBody->GetRect(pOut) : BaseObject::GetRect(pOut);
}

DWORD Control::GetFlags() {
    return m_pBody ? m_pBody->GetFlags() : BaseObject::GetFlags();
}

DWORD Control::GetLayer() {
    return m_pBody ? m_pBody->GetLayer() : BaseObject::GetLayer();
}

double Control::GetLeft() {
    return BodyFollows(LF_SCALE | LF_MOVE) ? m_pBody->GetLeft() : BaseObject::GetLeft();
}

double Control::GetTop() {
    return BodyFollows(LF_SCALE | LF_MOVE) ? m_pBody->GetTop() : BaseObject::GetTop();
}

double Control::GetRight() {
    return BodyFollows(LF_SIZE | LF_MOVE) ? m_pBody->GetRight() : BaseObject::GetRight();
}

double Control::GetBottom() {
    return BodyFollows(LF_SIZE | LF_MOVE) ? m_pBody->GetBottom() : BaseObject::GetBottom();
}
