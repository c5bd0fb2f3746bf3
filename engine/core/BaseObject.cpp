/*
 * Keeps one object's geometry, its links to children and its event bindings. A change is applied
 * to the object and handed to the children whose link flags ask for it, which do the same for
 * theirs. The object module learns of it through Refresh, which a caller must still make after
 * moving, sizing or showing; layer and depth changes are reported through NoteDepthChange. Events
 * go from a binding's record through SendEvent or PostEvent to the module, and OnMessage holds the
 * default reactions. Without an object module and a nonzero id these reports and events do
 * nothing.
 */
#include "engine/core/BaseObject.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/core/GameCore.h"
#include "engine/core/InputState.h"
#include "engine/core/ObjectModule.h"
#include "engine/core/PictureFrameBase.h"
#include "platform/win/WindowHost.h"

BaseObject::BaseObject()
    : m_pCore(nullptr),
      m_pObjModule(nullptr),
      m_geo{},
      m_id(0),
      m_pParent(nullptr),
      m_pOwner(nullptr),
      m_pszName(nullptr),
      m_savedClip{0, 0, 0, 0} {
    m_geo.x = -100000.0;  // off screen until placed
    m_geo.y = -100000.0;
    m_geo.opacity = 1.0;
}

// Leaves the parent first, then lets go of the children one at a time. The list is read afresh on
// each round, so it may change while a child is being destroyed.
BaseObject::~BaseObject() {
    m_bindings.clear();
    std::free(m_pszName);
    m_pszName = nullptr;
    BaseObject::SetParent(nullptr);
    while (!m_children.empty()) {
        ChildLink link = m_children.front();
        m_children.erase(m_children.begin());
        // The link is gone and the child's parent is cleared before any destroy request, so the
        // child's own destructor does not call back into this half-destroyed object.
        link.child->ClearParent();
        if ((link.flags & LF_DESTROY) && IsRegistered())
            m_pObjModule->HandleMessage(MM_OBJ_DESTROY, reinterpret_cast<uintptr_t>(link.child), 0);
    }
}

DWORD BaseObject::Init(GameCore* pCore, DWORD id) {
    m_pCore = pCore;
    m_id = id;
    // Stays null without a core or when no object module is found; IsRegistered is then false
    // whatever the id.
    m_pObjModule = pCore ? dynamic_cast<ObjectModule*>(pCore->GetModule(MID_OBJECT)) : nullptr;
    return id;
}

void BaseObject::AddObject(BaseObject* pObject) {
    if (m_pObjModule && pObject) m_pObjModule->AddObject(pObject, this);
}

// Goes through MoveBy as a difference, so children that follow keep their offset: moving from x
// 100 to 130 takes a child at 110 to 140.
void BaseObject::SetPos(double x, double y) {
    MoveBy(x - m_geo.x, y - m_geo.y);
}

void BaseObject::MoveBy(double dx, double dy) {
    m_geo.x += dx;
    m_geo.y += dy;
    // The clip rectangle is in the same coordinates as the position, not relative to it, so it has
    // to be shifted along when it is meant to follow.
    if ((m_geo.flags & OF_CLIP_FOLLOWS) && (m_geo.flags & OF_CLIP)) {
        m_geo.clip.left = static_cast<LONG>(m_geo.clip.left + dx);
        m_geo.clip.right = static_cast<LONG>(m_geo.clip.right + dx);
        m_geo.clip.top = static_cast<LONG>(m_geo.clip.top + dy);
        m_geo.clip.bottom = static_cast<LONG>(m_geo.clip.bottom + dy);
    }
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (m_children[i].flags & LF_MOVE) m_children[i].child->MoveBy(dx, dy);
    }
}

// Following children take the very same width and height; Scale and Resize are the calls that keep
// proportions.
void BaseObject::SetSize(double w, double h) {
    m_geo.width = w;
    m_geo.height = h;
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (m_children[i].flags & LF_SIZE) m_children[i].child->SetSize(w, h);
    }
}

void BaseObject::SetZ(double z) {
    MoveZ(z - m_geo.z);
}

void BaseObject::MoveZ(double dz) {
    const double before = m_geo.z;
    m_geo.z += dz;
    // Only the upper end is limited: 999980 moved by 20 becomes 999989. Children are handed dz as
    // given and apply the limit to their own depth.
    if (m_geo.z > kDepthMax) m_geo.z = kDepthMax;
    // In this form a NaN depth also counts as a change, since NaN equals nothing.
    if (!(m_geo.z == before)) NoteDepthChange();
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (m_children[i].flags & LF_DEPTH) m_children[i].child->MoveZ(dz);
    }
}

// Goes one above the highest depth in the object's own layer, so objects in higher layers are not
// overtaken. SetZ still applies the depth limit.
void BaseObject::BringToFront() {
    if (!IsRegistered()) return;
    SetZ(m_pObjModule->GetTopZ(m_geo.layer) + 1.0);
}

// LF_SHOW children are shown unconditionally. LF_VISIBILITY children come back only if Hide marked
// them, so a child that was already hidden on its own account stays hidden.
void BaseObject::Show() {
    m_geo.visible = 1;
    for (size_t i = 0; i < m_children.size(); ++i) {
        ChildLink& link = m_children[i];
        if (link.flags & LF_SHOW) {
            link.child->Show();
        } else if ((link.flags & LF_VISIBILITY) && (link.flags & LF_HIDDEN_BY_PARENT)) {
            // The mark is used up here; otherwise a later Show would bring back a child that had
            // been hidden separately in the meantime.
            link.flags &= ~LF_HIDDEN_BY_PARENT;
            link.child->Show();
        }
    }
}

void BaseObject::Hide() {
    m_geo.visible = 0;
    for (size_t i = 0; i < m_children.size(); ++i) {
        ChildLink& link = m_children[i];
        if (link.flags & LF_HIDE) {
            link.child->Hide();
        } else if ((link.flags & LF_VISIBILITY) && link.child->IsVisible()) {
            // Set only for a child that was visible. A second Hide finds the child invisible and
            // leaves the earlier mark in place.
            link.flags |= LF_HIDDEN_BY_PARENT;
            m_children[i].child->Hide();
        }
    }
}

void BaseObject::SetOpacity(double a) {
    m_geo.opacity = a;
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (m_children[i].flags & LF_OPACITY) m_children[i].child->SetOpacity(a);
    }
}

void BaseObject::SetAngle(double a) {
    RotateBy(a - m_geo.angle);
}

// The object turns about its own centre and does not move; children with LF_ROTATE swing around
// that centre and turn by the same angle.
void BaseObject::RotateBy(double da) {
    m_geo.angle += da;
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (m_children[i].flags & LF_ROTATE) m_children[i].child->RotateAround(m_geo.x, m_geo.y, da);
    }
}

void BaseObject::RotateAround(double px, double py, double da) {
    double nx = m_geo.x, ny = m_geo.y;
    if (da != 0.0) {
        // Screen y grows downwards, so b is flipped to make positive angles turn counterclockwise.
        // With pivot (100, 100), an object at (110, 100) and 90 degrees: a = 10, b = 0, giving
        // (100, 90).
        double a = m_geo.x - px, b = py - m_geo.y;  // y taken upwards
        double rad = da * kEnginePi / 180.0;
        double c = std::cos(rad), s = std::sin(rad);
        nx = px + (a * c - b * s);
        ny = py - (b * c + a * s);
    }
    // Moving comes before turning, because RotateBy swings the object's own children around its
    // position, which must already be the new one.
    SetPos(nx, ny);
    RotateBy(da);
}

// Changes sizes only; neither this object's position nor the children's distances from it are
// scaled.
void BaseObject::Scale(double sx, double sy) {
    m_geo.width *= sx;
    m_geo.height *= sy;
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (m_children[i].flags & LF_SCALE) m_children[i].child->Scale(sx, sy);
    }
}

void BaseObject::Resize(double w, double h) {
    if (w < 0) w = 0;
    if (h < 0) h = 0;
    // A ratio needs a nonzero old size. Going from 100 x 50 to 200 x 25 gives factors 2 and 0.5,
    // so a 40 x 20 child becomes 80 x 10. From a zero width or height the children are instead
    // resized to w x h themselves.
    bool bScale = m_geo.width != 0.0 && m_geo.height != 0.0;
    double sx = bScale ? w / m_geo.width : 0, sy = bScale ? h / m_geo.height : 0;
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (!(m_children[i].flags & LF_SCALE)) continue;
        if (bScale) {
            m_children[i].child->Scale(sx, sy);
        } else {
            m_children[i].child->Resize(w, h);
        }
    }
    m_geo.width = w;
    m_geo.height = h;
}

// Also switches clipping on. Children with LF_CLIP get the same rectangle unchanged, as it is not
// relative to any object.
void BaseObject::SetClipRect(RECT rc) {
    m_geo.clip = rc;
    AddFlags(OF_CLIP);
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (m_children[i].flags & LF_CLIP) m_children[i].child->SetClipRect(rc);
    }
}

void BaseObject::SetEnabled(bool on) {
    if (on) {
        m_geo.flags &= ~OF_DISABLED;
    } else {
        m_geo.flags |= OF_DISABLED;
    }
    Refresh();
}

// Replaces everything at once, flags included, and tells no children. The depth check must come
// before the assignment, while the old values are still there.
void BaseObject::SetGeometry(const ObjectGeometry* pGeometry) {
    if (!pGeometry) return;
    const bool bDepthChange = !(pGeometry->z == m_geo.z) || pGeometry->layer != m_geo.layer;
    m_geo = *pGeometry;
    if (bDepthChange) NoteDepthChange();
}

void BaseObject::SetLayer(DWORD layer) {
    // Larger values are cut to kLayerMax, so the topmost layer above it cannot be reached from
    // here, only through SetTopmost.
    layer = layer < kLayerMax ? layer : kLayerMax;
    if (layer == m_geo.layer) return;
    m_geo.layer = layer;
    NoteDepthChange();
}

void BaseObject::NoteDepthChange() {
    if (IsRegistered()) m_pObjModule->NoteDepthChange(this);
}

void BaseObject::SetOwner(BaseObject* pOwner) {
    m_pOwner = pOwner;
    if (pOwner && pOwner != this) pOwner->AddOwnedObject(this);
}

// Returns the new number of children. An object that is already a child only gets its flags
// replaced, and that answers 0, as do null and the object itself.
DWORD BaseObject::AttachChild(BaseObject* pChild, DWORD flags) {
    if (!pChild || pChild == this) return 0;
    if (HasChild(pChild->GetId())) {
        SetChildFlags(pChild->GetId(), flags);
        return 0;
    }
    // Takes the child out of its former parent's list first, so it is never linked from two
    // parents.
    pChild->SetParent(this);
    // Both are tested because SetLayer can move an object out of the topmost layer while
    // OF_TOPMOST stays set.
    if ((m_geo.flags & OF_TOPMOST) && m_geo.layer == kLayerTopmost) pChild->SetTopmost();
    m_children.push_back(ChildLink{pChild, flags});
    return static_cast<DWORD>(m_children.size());
}

DWORD BaseObject::GetChildFlags(DWORD id) {
    for (const ChildLink& link : m_children) {
        if (link.child->GetId() == id) return link.flags;
    }
    return 0;
}

// Replaces the whole set, so a LF_HIDDEN_BY_PARENT mark is lost unless the caller passes it again.
// An unknown id is ignored.
void BaseObject::SetChildFlags(DWORD id, DWORD flags) {
    for (ChildLink& link : m_children) {
        if (link.child->GetId() == id) {
            link.flags = flags;
            return;
        }
    }
}

void BaseObject::DetachChild(DWORD id) {
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (m_children[i].child->GetId() != id) continue;
        BaseObject* child = m_children[i].child;
        m_children.erase(m_children.begin() + static_cast<long>(i));
        child->ClearParent();
        return;
    }
}

bool BaseObject::HasChild(DWORD id) {
    for (const ChildLink& link : m_children) {
        if (link.child->GetId() == id) return true;
    }
    return false;
}

// Searches the whole subtree whatever the link flags say. The tree must be free of cycles, or the
// descent would not end.
bool BaseObject::IsOrContains(DWORD id) {
    if (m_id == id) return true;
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (m_children[i].child->IsOrContains(id)) return true;
    }
    return false;
}

void BaseObject::DetachAllChildren() {
    std::vector<ChildLink> links;
    // The list is emptied before any child is told, so a call back into this object finds no
    // links.
    links.swap(m_children);
    for (const ChildLink& link : links) link.child->ClearParent();
}

void BaseObject::SetParent(BaseObject* pParent) {
    // DetachChild calls ClearParent on this object, so the new parent has to be stored after it.
    // The new parent's list is not touched here; AttachChild adds that link.
    if (m_pParent) m_pParent->DetachChild(m_id);
    m_pParent = pParent;
}

void BaseObject::ForwardToChildren(MsgRecord* pRecord) {
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (m_children[i].flags & LF_FORWARD) m_children[i].child->OnMessage(pRecord);
    }
}

void BaseObject::SetName(const char* pszName) {
    if (!pszName || !*pszName) return;
    size_t n = std::strlen(pszName) + 1;
    // The copy is made before the old name is freed: a failed allocation keeps the old name, and
    // passing the object's current name works. Null or empty text leaves the name as it is.
    char* copy = static_cast<char*>(std::malloc(n));
    if (!copy) return;
    std::memcpy(copy, pszName, n);
    std::free(m_pszName);
    m_pszName = copy;
}

void BaseObject::SetInputEnabled(bool on) {
    if (on) {
        m_geo.flags |= OF_INPUT;
    } else {
        m_geo.flags &= ~OF_INPUT;
    }
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (m_children[i].flags & LF_INPUT) m_children[i].child->SetInputEnabled(on);
    }
}

void BaseObject::SetDraggable(bool on) {
    if (on) {
        BindEvent(EM_LBUTTON_DOWN, m_id, EM_LBUTTON_DOWN, 0, 0);
        BindEvent(EM_LBUTTON_UP, m_id, EM_LBUTTON_UP, 0, 0);
        // A drag is sent back to this object as EM_DRAG_MOVE, which OnMessage turns into a move.
        // Repeated calls add nothing, because AddBinding drops duplicates.
        BindEvent(EM_LBUTTON_DRAG, m_id, EM_DRAG_MOVE, 0, 0);
    } else {
        UnbindEvent(EM_LBUTTON_DRAG);  // press and release stay: they may still confine the cursor
    }
}

void BaseObject::SetFocusable(bool on) {
    if (on) {
        m_geo.flags |= OF_FOCUSABLE;
    } else {
        m_geo.flags &= ~OF_FOCUSABLE;
    }
}

void BaseObject::SetTopmost() {
    if (m_geo.layer != kLayerTopmost) {
        m_geo.layer = kLayerTopmost;
        NoteDepthChange();
    }
    m_geo.flags |= OF_TOPMOST;
    // Goes to every child regardless of link flags, as a child left in a lower layer would fall
    // behind its parent.
    for (size_t i = 0; i < m_children.size(); ++i) m_children[i].child->SetTopmost();
}

void BaseObject::Refresh() {
    if (IsRegistered()) m_pObjModule->HandleMessage(MM_OBJ_REFRESH, reinterpret_cast<uintptr_t>(this), 0);
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (m_children[i].flags & LF_REFRESH) m_children[i].child->Refresh();
    }
}

DWORD BaseObject::OnMessage(MsgRecord* pRecord) {
    if (!pRecord) return 1;
    const DWORD confine = OF_CLIP | OF_CONFINE_CURSOR;
    switch (pRecord->message) {
        case EM_LBUTTON_DOWN:
            if ((m_geo.flags & confine) == confine) {
                IWindowHost* host = GetWindowHost();
                // The present cursor clip is saved for the release to restore.
                host->GetClipCursor(&m_savedClip);
                RECT r = m_geo.clip;
                POINT origin{0, 0};
                // The clip is in client coordinates but the cursor clip is in screen coordinates.
                // The client origin supplies the offset: at (300, 200), a left edge of 10 becomes
                // 310.
                host->ClientToScreen(m_pCore ? m_pCore->GetWindow() : nullptr, &origin);
                r.left += origin.x;
                r.right += origin.x;
                r.top += origin.y;
                r.bottom += origin.y;
                host->ClipCursor(&r);
            }
            break;
        case EM_LBUTTON_UP:
            // Counterpart of the press: both flags must still be set here for the saved clip to be
            // put back.
            if ((m_geo.flags & confine) == confine) GetWindowHost()->ClipCursor(&m_savedClip);
            break;
        case EM_LBUTTON_DRAG:
        case EM_DRAG_MOVE:
            // param2 carries the input state with the pointer's movement since it was last taken;
            // a null one moves nothing.
            if (const InputState* st = reinterpret_cast<const InputState*>(pRecord->param2)) {
                MoveBy(static_cast<double>(st->dx), static_cast<double>(st->dy));
                Refresh();
            }
            break;
        case EM_SHOW:
            Show();
            Refresh();
            break;
        case EM_HIDE:
            Hide();
            Refresh();
            break;
        case EM_FREE_PARAM:
        case EM_FREE_PARAM2:
            std::free(reinterpret_cast<void*>(pRecord->param1));  // payloads are malloc'ed blocks
            break;
        default:
            break;
    }
    return 1;
}

ObjectGeometry* BaseObject::GetGeometry(ObjectGeometry* pOut) {
    if (pOut) *pOut = m_geo;
    return pOut;
}

RECT* BaseObject::GetRect(RECT* pOut) {
    if (pOut) *pOut = m_geo.clip;
    return pOut;
}

bool BaseObject::HitTest(LONG x, LONG y) {
    if ((m_geo.flags & OF_CLIP) && !PointInRect(m_geo.clip, x, y)) return false;
    LONG cx = static_cast<LONG>(m_geo.x), cy = static_cast<LONG>(m_geo.y);
    double mx = x, my = y;
    // For a turned object the point is turned back around the centre, so the tests below can treat
    // the object as upright. With centre (100, 100) and 90 degrees, the point (100, 90) becomes
    // (110, 100).
    if (m_geo.angle != 0.0) {
        double dx = x - cx, dy = cy - y;
        double rad = m_geo.angle * kEnginePi / 180.0;
        double c = std::cos(rad), s = std::sin(rad);
        LONG rx = RoundEngine(dx * c + dy * s);
        LONG ry = RoundEngine(dy * c - dx * s);
        mx = cx + rx;
        my = cy - ry;
    }
    // Position measured from the object's top left corner: the centre of a 40 wide object gives
    // 20.5.
    double lx = (mx - m_geo.x) + (m_geo.width + 1) / 2;
    double ly = (my - m_geo.y) + (m_geo.height + 1) / 2;
    if (m_geo.flags & OF_PIXEL_HIT) {
        PictureFrameBase* frame = GetPictureFrame();
        if (!frame) return false;
        if (m_geo.angle == 0.0 && !PointInRect(GetObjectBoundRect(m_geo), x, y)) return false;
        int fw = frame->GetWidth(), fh = frame->GetHeight();
        if (fw == 0 || fh == 0) return false;
        // Scales from the size on screen to the frame's own pixels: a 100 wide frame shown 200
        // wide gives sx = 2, so lx 50 asks for pixel 25. Zero sizes are refused before they can
        // become divisors.
        double sx = m_geo.width / fw, sy = m_geo.height / fh;
        if (sx == 0.0 || sy == 0.0) return false;
        return frame->HitTest(static_cast<int>(lx / sx), static_cast<int>(ly / sy)) != 0;
    }
    if (m_geo.angle == 0.0) return PointInRect(GetObjectBoundRect(m_geo), x, y);
    return lx >= 0 && lx < m_geo.width && ly >= 0 && ly <= m_geo.height;
}

bool BaseObject::HasFocusWithin() {
    if (m_geo.flags & OF_FOCUSED) return true;
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (m_children[i].child->HasFocusWithin()) return true;
    }
    return false;
}

void BaseObject::AddBinding(DWORD trigger, const MsgRecord* pRecord) {
    if (!pRecord) return;
    for (const BindingNode& node : m_bindings) {
        // The parameters are not compared: binding the same trigger, target and message again
        // keeps the first record's parameters.
        if (node.trigger == trigger && node.record.target == pRecord->target &&
            node.record.message == pRecord->message)
            return;
    }
    m_bindings.push_back(BindingNode{trigger, *pRecord});
    // Other triggers end here: they neither switch input on nor reach the children.
    if (!IsInputTrigger(trigger)) return;
    SetInputEnabled(true);
    Refresh();
    for (size_t i = 0; i < m_children.size(); ++i) {
        // The child gets the record with its target unchanged, so input on the child reaches the
        // same object as input on this one.
        if (m_children[i].flags & LF_BINDINGS) m_children[i].child->AddBinding(trigger, pRecord);
    }
}

void BaseObject::BindEvent(DWORD trigger, DWORD target, DWORD message, uintptr_t p1, uintptr_t p2) {
    MsgRecord rec{target, message, p1, p2};
    AddBinding(trigger, &rec);
}

void BaseObject::BindEventToSelf(DWORD trigger) {
    BindEvent(trigger, m_id, trigger, 0, 0);
}

void BaseObject::UnbindEvent(DWORD trigger) {
    std::erase_if(m_bindings, [trigger](const BindingNode& n) { return n.trigger == trigger; });
}

// Answers the first match. The pointer leads into the binding list, so it holds only until a
// binding is added or removed.
MsgRecord* BaseObject::FindBinding(DWORD trigger) {
    for (BindingNode& node : m_bindings) {
        if (node.trigger == trigger) return &node.record;
    }
    return nullptr;
}

// Walks through several bindings of one trigger, with *pPosition as the place to resume. For
// triggers A, B, A and a start of 0, asking for A gives entry 0 and position 1, then entry 2 and
// position 3, then null with the position unchanged.
MsgRecord* BaseObject::FindBindingFrom(DWORD trigger, int* pPosition) {
    int start = pPosition ? *pPosition : 0;
    for (size_t i = start < 0 ? 0 : static_cast<size_t>(start); i < m_bindings.size(); ++i) {
        if (m_bindings[i].trigger != trigger) continue;
        if (pPosition) *pPosition = static_cast<int>(i) + 1;
        return &m_bindings[i].record;
    }
    return nullptr;
}

// A 0 can mean that nothing was sent, or be the result passed back by the module.
DWORD BaseObject::SendEvent(const MsgRecord* pRecord) {
    if (!pRecord || !IsRegistered() || pRecord->target == 0 || pRecord->message == 0) return 0;
    return static_cast<DWORD>(
        m_pObjModule->HandleMessage(MM_OBJ_SEND, reinterpret_cast<uintptr_t>(pRecord), 0));
}

void BaseObject::PostEvent(const MsgRecord* pRecord) {
    if (!pRecord || !IsRegistered() || pRecord->target == 0 || pRecord->message == 0) return;
    m_pObjModule->HandleMessage(MM_OBJ_POST, reinterpret_cast<uintptr_t>(pRecord), 0);
}
