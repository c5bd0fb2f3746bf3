/*
 * Turns window mouse and keyboard calls into events for objects. The handlers bring the point into
 * view coordinates, update m_state and choose the receivers: the capture object plus the hovered
 * one for the mouse, or plus the focus object for wheel and keys. SendInputEvent looks up the
 * receiver's bindings and posts pooled records to the object module, and MM_INPUT_FREE_EVENT gives
 * the blocks back. Process adds what depends on time or on changed objects: hover, lost focus and
 * the pointer crossing the window border. Initialize must have made the pools before an event can
 * be posted.
 */
#include "engine/core/InputModule.h"

#include "engine/core/BaseObject.h"
#include "engine/core/EngineTypes.h"
#include "engine/core/GameCore.h"
#include "engine/core/ObjectModule.h"
#include "platform/win/Cursor.h"
#include "platform/win/WindowHost.h"

namespace {
// ShowCursor moves the display counter by one a call; no sane counter is further off.
constexpr int kMaxShowCursorCalls = 1 << 16;
}  // namespace

InputModule::InputModule()
    : m_byLead(0),
      m_pSnapshots(nullptr),
      m_pRecords(nullptr),
      m_state{},
      m_dwCapture(0),
      m_dwHoverDelay(kDefaultHoverDelay),
      m_dwHoverTime(0),
      m_bPressKept(false),
      m_dwLastPressTime(0),
      m_nLastPressX(0),
      m_nLastPressY(0),
      m_dwDoubleClickTime(kDoubleClickTime),
      m_dwHoverClock(0),
      m_hCursor(nullptr),
      m_bCursorOn(true),
      m_bPointerInWindow(false),
      m_bWindowActive(false),
      m_bEnabled(true),
      m_dwModal(0) {
    // Needs the window host to exist when the module is constructed.
    m_hCursor = SystemArrow();
}

InputModule::~InputModule() {
    InputModule::Release();
}

HCURSOR InputModule::SystemArrow() {
    return GetWindowHost()->LoadCursor(nullptr, IDC_ARROW);
}

int InputModule::Initialize() {
    if (!m_pSnapshots) m_pSnapshots = new BlockPool(sizeof(InputState), 64);
    if (!m_pRecords) m_pRecords = new BlockPool(sizeof(MsgRecord), 64);
    m_state.pool = m_pSnapshots;
    SetInterval(kRunInterval);
    return 1;
}

// May run twice, from the core's unload and again from the destructor; the nulled pointers make
// the second run do nothing. Blocks still handed out become invalid here.
int InputModule::Release() {
    for (BlockPool** pp : {&m_pSnapshots, &m_pRecords}) {
        if (*pp) (*pp)->Reset();
        delete *pp;
        *pp = nullptr;
    }
    m_state.pool = nullptr;
    return 1;
}

size_t InputModule::GetPoolBytesInUse() const {
    size_t n = 0;
    for (const BlockPool* pool : {m_pSnapshots, m_pRecords}) {
        if (pool) n += pool->GetTotalBytes() - pool->GetFreeBytes();
    }
    return n;
}

int InputModule::HandleMessage(DWORD code, uintptr_t p1, uintptr_t) {
    switch (code) {
        case MM_INPUT_FREE_EVENT:
            FreeEventRecord(reinterpret_cast<MsgRecord*>(p1));
            break;
        case MM_INPUT_ENABLE:
            m_bEnabled = true;
            break;
        case MM_INPUT_DISABLE:
            // Only the mouse and keyboard handlers look at this flag; Process goes on with its
            // hover, focus and window checks.
            m_bEnabled = false;
            break;
        default:
            break;
    }
    return 1;
}

ObjectModule* InputModule::GetObjects() {
    // Looked up on each call instead of being kept, as the module may be unloaded between runs;
    // null also when the module with this id has another type.
    return dynamic_cast<ObjectModule*>(GetModule(MID_OBJECT));
}

BaseObject* InputModule::FindObject(DWORD id) {
    ObjectModule* om = id ? GetObjects() : nullptr;
    return om ? om->GetObjectById(id) : nullptr;
}

POINT InputModule::ViewOrigin() {
    RECT view{0, 0, 0, 0};
    if (ObjectModule* om = GetObjects()) om->GetViewRect(&view);
    return POINT{view.left, view.top};
}

// ---------------------------------------------------------------- delivery

void InputModule::PostRecord(const MsgRecord& rec, bool bWithSnapshot) {
    if (!m_pRecords || !m_pSnapshots) return;  // not initialised
    // The record is copied into a pool block because delivery comes later, when the caller's
    // record may be gone.
    MsgRecord* block = static_cast<MsgRecord*>(m_pRecords->Alloc(sizeof(MsgRecord)));
    *block = rec;
    if (bWithSnapshot) {
        // The state is frozen now; by the time of delivery m_state may already show later input.
        InputState* snap = static_cast<InputState*>(m_pSnapshots->Alloc(sizeof(InputState)));
        *snap = m_state;
        if (block->param2 == 0) {
            block->param2 = reinterpret_cast<uintptr_t>(snap);
        } else {
            m_pSnapshots->Free(snap);  // the binding carries its own parameter
        }
    }
    PostMessage(MID_OBJECT, MM_OBJ_DELIVER_INPUT, reinterpret_cast<uintptr_t>(block), 0);
}

// True when at least one record was posted, which the double-click fallback relies on. An id of 0
// or of a vanished object answers false, so callers pass ids unchecked.
bool InputModule::SendInputEvent(DWORD message, DWORD id) {
    BaseObject* obj = FindObject(id);
    if (!obj) return false;
    // A message that is not an input trigger goes straight to the object, with no binding needed
    // and no snapshot attached.
    if (!IsInputTrigger(message)) {
        PostRecord(MsgRecord{id, message, 0, 0}, false);
        return true;
    }
    int pos = 0;
    const MsgRecord* bound = obj->FindBindingFrom(message, &pos);
    if (!bound) return false;
    // The position carries the search on, so several bindings to one trigger each post their own
    // record and snapshot.
    for (; bound; bound = obj->FindBindingFrom(message, &pos)) PostRecord(*bound, true);
    return true;
}

void InputModule::FreeEventRecord(MsgRecord* pRecord) {
    if (!pRecord) return;
    // A parameter 2 that is not one of the snapshots is ignored by the pool.
    if (m_pSnapshots) m_pSnapshots->Free(reinterpret_cast<void*>(pRecord->param2));
    if (m_pRecords) m_pRecords->Free(pRecord);
}

// Capture does not shut out the hovered object: both are served, capture first, and an object that
// is both gets the event twice.
void InputModule::SendCH(DWORD message) {
    SendInputEvent(message, m_dwCapture);
    SendInputEvent(message, m_state.hovered);
}

void InputModule::SendCF(DWORD message) {
    SendInputEvent(message, m_dwCapture);
    SendInputEvent(message, m_state.focus);
}

// ---------------------------------------------------------------- the run

int InputModule::Process() {
    DrainQueue();

    // Hover: reported once per rest, at the first run after the delay.
    const DWORD now = GetLastRunTime();
    // The first run has no earlier time to measure from and adds nothing. With a delay of 400 ms
    // and runs 30 ms apart, a resting pointer is reported at 420 ms.
    if (m_dwHoverClock != 0) m_dwHoverTime += now - m_dwHoverClock;
    if (m_dwHoverTime >= m_dwHoverDelay && !(m_state.flags & INPUT_HOVER_REPORTED)) {
        SendCH(EM_MOUSE_HOVER);
        m_state.flags |= INPUT_HOVER_REPORTED;
    }
    m_dwHoverClock = now;

    // Objects that moved, appeared, vanished or were disabled under a resting pointer.
    if (ObjectModule* om = GetObjects(); om && !(m_state.flags & INPUT_LBUTTON_HELD)) {
        BaseObject* obj = om->HitTest(m_state.x, m_state.y);
        const bool bUsable = obj && obj->IsVisible() && obj->IsEnabled() && obj->IsInputEnabled();
        // With something hovered, refresh when it is covered, gone or unusable. With nothing
        // hovered, the modal check comes first: an object it blocks would leave hovered at 0 and
        // cause a refresh on each run, which would keep resetting the hover time.
        if (m_state.hovered != 0) {
            if (!bUsable || obj->GetId() != m_state.hovered) RefreshHover();
        } else if (bUsable && IsAllowedByModal(obj->GetId())) {
            RefreshHover();
        }
    }

    // A focus object that went away or cannot take the focus now loses it.
    if (m_state.focus != 0) {
        BaseObject* f = FindObject(m_state.focus);
        if (!f || !f->IsVisible() || !f->IsEnabled()) SetFocusObject(0);
    }

    // The pointer entering and leaving the window.
    IWindowHost* host = GetWindowHost();
    POINT pt{0, 0};
    RECT rc{0, 0, 0, 0};
    HWND hWnd = GetCore() ? GetCore()->GetWindow() : nullptr;
    // Both values are in screen coordinates and cover the whole window with its frame. The flag
    // changes with each crossing, so an event is sent once per entry or exit.
    if (hWnd && host->GetCursorPos(&pt) && host->GetWindowRect(hWnd, &rc)) {
        const bool bInside = pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
        if (bInside && !m_bPointerInWindow) {
            if (m_bCursorOn) OnSetCursor();
            SendInputEvent(EM_WINDOW_MOUSE_ENTER, m_dwCapture);
            m_bPointerInWindow = true;
        } else if (!bInside && m_bPointerInWindow) {
            SendCH(EM_WINDOW_MOUSE_LEAVE);
            m_bPointerInWindow = false;
        }
    }
    return 1;
}

// ---------------------------------------------------------------- pointer

void InputModule::UpdatePosition(POINT* pPoint) {
    if (GetObjects()) {
        // The caller's point is changed in place: with a view origin of 100, x 130 becomes 30, and
        // the handlers go on with that value.
        const POINT origin = ViewOrigin();
        pPoint->x -= origin.x;
        pPoint->y -= origin.y;
    }
    // Any mouse handler that gets here restarts the rest period, even a press or a wheel turn
    // without movement.
    m_dwHoverTime = 0;
    // The distance has to be taken before the old position is overwritten.
    m_state.dx = pPoint->x - m_state.x;
    m_state.dy = pPoint->y - m_state.y;
    m_state.x = pPoint->x;
    m_state.y = pPoint->y;
    if ((m_state.dx || m_state.dy) && (m_state.flags & INPUT_HOVER_REPORTED)) {
        // Sent before the flag is cleared, so its snapshot still shows the hover as reported;
        // clearing it allows the next hover.
        SendCH(EM_HOVER_MOVE);
        m_state.flags &= ~static_cast<DWORD>(INPUT_HOVER_REPORTED);
    }
}

void InputModule::OnMouseMove(LONG x, LONG y, UINT) {
    if (!m_bEnabled) return;
    POINT pt{x, y};
    UpdatePosition(&pt);
    const bool bMoved = m_state.dx || m_state.dy;
    // A held left button wins over the right one and stops hover updates even when the pointer did
    // not move.
    if (m_state.flags & INPUT_LBUTTON_HELD) {
        if (bMoved) SendCH(EM_LBUTTON_DRAG);
        return;
    }
    if ((m_state.flags & INPUT_RBUTTON_HELD) && bMoved) {
        SendCH(EM_RBUTTON_DRAG);
        return;
    }
    SendInputEvent(EM_MOUSE_MOVE, m_dwCapture);
    UpdateHover(pt.x, pt.y);
}

void InputModule::UpdateHover(LONG x, LONG y) {
    ObjectModule* om = GetObjects();
    BaseObject* obj = om ? om->HitTest(x, y) : nullptr;
    if (!obj) {
        if (m_state.hovered) {
            SendInputEvent(EM_MOUSE_LEAVE, m_state.hovered);
            m_state.hovered = 0;
        }
        return;
    }
    const DWORD id = obj->GetId();
    // A move within the hovered object needs no leave or enter.
    if (id == m_state.hovered) {
        SendInputEvent(EM_MOUSE_MOVE, id);
        return;
    }
    // While a button is held the pressed object stays hovered, so the drag and
    // the release go to it.
    if (m_state.flags & (INPUT_LBUTTON_HELD | INPUT_RBUTTON_HELD)) return;
    m_bPressKept = false;  // a double click needs both presses on one object
    SendInputEvent(EM_MOUSE_LEAVE, m_state.hovered);
    if (IsAllowedByModal(id)) {
        // Set before the two events, so their snapshots already name the new object, while the
        // leave above still named the old one.
        m_state.hovered = id;
        SendInputEvent(EM_MOUSE_ENTER, id);
        SendInputEvent(EM_MOUSE_MOVE, id);
    } else {
        // Outside the modal object nothing stays hovered: no press may reach it.
        m_state.hovered = 0;
    }
}

bool InputModule::ObjectContainsPoint(LONG x, LONG y, DWORD id) {
    BaseObject* obj = FindObject(id);
    if (!obj) return false;
    const POINT origin = ViewOrigin();  // view to object coordinates
    return obj->HitTest(x + origin.x, y + origin.y);
}

void InputModule::RefreshHover() {
    const POINT origin = ViewOrigin();  // the stored point is in view coordinates
    // OnMouseMove takes the origin off again: 30 with origin 100 goes in as 130 and comes back as
    // 30, so dx and dy are 0 and no hover move is reported. The hover time still starts anew.
    OnMouseMove(m_state.x + origin.x, m_state.y + origin.y, 0);
}

void InputModule::ClearHover() {
    SendInputEvent(EM_MOUSE_LEAVE, m_state.hovered);
    m_state.hovered = 0;
}

void InputModule::OnLButtonDown(LONG x, LONG y, UINT) {
    // The first press after the window gained the focus announces it, even
    // while input is off.
    if (!m_bWindowActive) {
        SendCH(EM_WINDOW_ACTIVATE);
        m_bWindowActive = true;
    }
    if (!m_bEnabled) return;
    POINT pt{x, y};
    UpdatePosition(&pt);
    m_state.flags &= ~static_cast<DWORD>(INPUT_HOVER_REPORTED);
    m_state.flags |= INPUT_LBUTTON_HELD;
    // Press times have the grain of the module's runs.
    const DWORD now = GetLastRunTime();
    // The second press must hit the same pixel within the time limit, and UpdateHover drops the
    // kept press when the object changes. The unsigned difference stays right when the clock
    // wraps.
    if (m_bPressKept && now - m_dwLastPressTime < m_dwDoubleClickTime && pt.x == m_nLastPressX &&
        pt.y == m_nLastPressY) {
        // A third quick press starts a new pair: with a limit of 500, presses at 1000, 1200 and
        // 1300 give down, double click, down.
        m_bPressKept = false;
        m_dwLastPressTime = 0;
        // A receiver without a double-click binding gets a second plain press instead, so fast
        // clicking loses no press.
        if (!SendInputEvent(EM_LBUTTON_DBLCLK, m_dwCapture)) SendInputEvent(EM_LBUTTON_DOWN, m_dwCapture);
        if (!SendInputEvent(EM_LBUTTON_DBLCLK, m_state.hovered))
            SendInputEvent(EM_LBUTTON_DOWN, m_state.hovered);
    } else {
        m_bPressKept = true;
        m_dwLastPressTime = now;
        m_nLastPressX = pt.x;
        m_nLastPressY = pt.y;
        SendCH(EM_LBUTTON_DOWN);
    }
    // A press on empty ground has hovered at 0 and so takes the focus away.
    SetFocusObject(m_state.hovered);
}

void InputModule::OnLButtonUp(LONG x, LONG y, UINT) {
    if (!m_bEnabled) return;
    POINT pt{x, y};
    UpdatePosition(&pt);
    // Cleared before the events, so their snapshots show the button up, and before UpdateHover
    // below, which refuses a new object while a button is held.
    m_state.flags &= ~static_cast<DWORD>(INPUT_HOVER_REPORTED | INPUT_LBUTTON_HELD);
    SendInputEvent(EM_LBUTTON_UP, m_dwCapture);
    SendInputEvent(EM_BUTTON_RELEASE, m_dwCapture);
    SendInputEvent(EM_LBUTTON_UP, m_state.hovered);
    // The hovered object stayed fixed during the hold, so a release away from it still gives it
    // the button-up but no click.
    if (ObjectContainsPoint(m_state.x, m_state.y, m_state.hovered)) {
        SendInputEvent(EM_LBUTTON_CLICK, m_state.hovered);
        SendInputEvent(EM_BUTTON_RELEASE, m_state.hovered);
    }
    // The object now under the pointer, kept out during the drag, can be entered at last.
    UpdateHover(pt.x, pt.y);
}

void InputModule::OnLButtonDblClk(LONG x, LONG y, UINT) {
    if (!m_bEnabled) return;
    POINT pt{x, y};
    UpdatePosition(&pt);
    // The rest of this press does not drag.
    m_state.flags &= ~static_cast<DWORD>(INPUT_HOVER_REPORTED | INPUT_LBUTTON_HELD);
    // Unlike the pair detected in OnLButtonDown, both events go out whether or not the first is
    // bound, and the focus stays as it is.
    SendInputEvent(EM_LBUTTON_DBLCLK, m_dwCapture);
    SendInputEvent(EM_LBUTTON_DOWN, m_dwCapture);
    SendInputEvent(EM_LBUTTON_DBLCLK, m_state.hovered);
    SendInputEvent(EM_LBUTTON_DOWN, m_state.hovered);
}

void InputModule::OnRButtonDown(LONG x, LONG y, UINT) {
    if (!m_bEnabled) return;
    POINT pt{x, y};
    UpdatePosition(&pt);
    m_state.flags &= ~static_cast<DWORD>(INPUT_HOVER_REPORTED);
    m_state.flags |= INPUT_RBUTTON_HELD;
    SendCH(EM_RBUTTON_DOWN);
}

void InputModule::OnRButtonUp(LONG x, LONG y, UINT) {
    if (!m_bEnabled) return;
    POINT pt{x, y};
    UpdatePosition(&pt);
    m_state.flags &= ~static_cast<DWORD>(INPUT_HOVER_REPORTED | INPUT_RBUTTON_HELD);
    SendInputEvent(EM_RBUTTON_UP, m_dwCapture);
    SendInputEvent(EM_BUTTON_RELEASE, m_dwCapture);
    SendInputEvent(EM_RBUTTON_UP, m_state.hovered);
    // No UpdateHover follows as it does for the left button; the next Process run finds a
    // different object under the pointer and refreshes.
    if (ObjectContainsPoint(m_state.x, m_state.y, m_state.hovered)) {
        SendInputEvent(EM_RBUTTON_CLICK, m_state.hovered);
        SendInputEvent(EM_BUTTON_RELEASE, m_state.hovered);
    }
}

void InputModule::OnMButtonDown(LONG x, LONG y, UINT) {
    if (!m_bEnabled) return;
    POINT pt{x, y};
    UpdatePosition(&pt);
    m_state.flags &= ~static_cast<DWORD>(INPUT_HOVER_REPORTED);
    m_state.flags |= INPUT_MBUTTON_HELD;
    // Press and release share this message; receivers tell them apart by INPUT_MBUTTON_HELD in the
    // snapshot, which is why the flag changes first.
    SendCH(EM_MBUTTON);
}

void InputModule::OnMButtonUp(LONG x, LONG y, UINT) {
    if (!m_bEnabled) return;
    POINT pt{x, y};
    UpdatePosition(&pt);
    m_state.flags &= ~static_cast<DWORD>(INPUT_HOVER_REPORTED | INPUT_MBUTTON_HELD);
    SendCH(EM_MBUTTON);
}

void InputModule::OnMouseWheel(LONG x, LONG y, short delta, UINT) {
    if (!m_bEnabled) return;
    POINT pt{x, y};  // screen coordinates
    GetWindowHost()->ScreenToClient(GetCore() ? GetCore()->GetWindow() : nullptr, &pt);
    UpdatePosition(&pt);
    // One event per call, whatever the size of delta; 0 sends nothing. It goes to the focus
    // object, not to the one under the pointer.
    if (delta < 0) SendCF(EM_WHEEL_DOWN);
    if (delta > 0) SendCF(EM_WHEEL_UP);
}

// ---------------------------------------------------------------- keyboard and focus

void InputModule::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    if (!m_bEnabled) return;
    m_state.flags |= INPUT_KEY_HELD;
    m_state.keyFlags = flags;
    m_state.keyDown = key;
    // A key is never in both fields. Pressing 65, then 66, then releasing 65 leaves keyDown at 66
    // and keyUp at 65.
    if (m_state.keyUp == key) m_state.keyUp = 0;
    m_state.repeat = repeat;
    SendCF(EM_KEY_DOWN);
}

void InputModule::OnKeyUp(UINT key, UINT repeat, UINT flags) {
    if (!m_bEnabled) return;
    m_state.flags &= ~static_cast<DWORD>(INPUT_KEY_HELD);
    m_state.keyFlags = flags;
    m_state.keyUp = key;
    if (m_state.keyDown == key) m_state.keyDown = 0;
    m_state.repeat = repeat;
    SendCF(EM_KEY_UP);
}

void InputModule::OnChar(UINT ch, UINT, UINT) {
    if (!m_bEnabled) return;
    const BYTE low = static_cast<BYTE>(ch & 0xFF);
    // The byte after a lead byte is taken whatever its value, since a GBK trail byte may lie in
    // the ASCII range. The bytes 0xD6 and 0xD0 arrive in two calls and give one EM_CHAR.
    if (m_byLead) {
        m_state.chars[0] = m_byLead;
        m_state.chars[1] = low;
        m_byLead = 0;
    } else if (ch >= 127) {
        // A lead byte waits for its second byte; 127 is held the same way.
        m_byLead = low;
        return;
    } else if (ch >= 32) {
        m_state.chars[0] = low;
        m_state.chars[1] = 0;
    } else {
        return;  // control characters arrive as key presses only
    }
    SendCF(EM_CHAR);
}

int InputModule::OnKillFocus() {
    // The events read the hovered id, the held flags and the state for their snapshots, so they
    // must go out before m_state is reset. Releases made over another window would not arrive
    // here, so held buttons get theirs now.
    SendCH(EM_WINDOW_DEACTIVATE);
    if (m_state.flags & INPUT_LBUTTON_HELD) SendInputEvent(EM_LBUTTON_UP, m_state.hovered);
    if (m_state.flags & INPUT_RBUTTON_HELD) SendInputEvent(EM_RBUTTON_UP, m_state.hovered);
    SendInputEvent(EM_MOUSE_LEAVE, m_state.hovered);
    ClearHover();
    SetFocusObject(0);
    IWindowHost* host = GetWindowHost();
    for (int i = 0; i < kMaxShowCursorCalls && host->ShowCursor(TRUE) < 0; ++i) {
    }
    m_state = InputState{};
    m_bWindowActive = false;
    return 0;
}

// Answers the previous focus id, or 0 when nothing changed or there is no object module.
DWORD InputModule::SetFocusObject(DWORD id) {
    ObjectModule* om = GetObjects();
    if (!om) return 0;
    // The focus may land on a different object than the one asked for, or on none when the search
    // answers 0.
    const DWORD target = id ? om->FindInputTarget(id) : 0;
    if (target == m_state.focus) return 0;
    if (BaseObject* old = FindObject(m_state.focus)) {
        old->ClearFlags(OF_FOCUSED);
        SendInputEvent(EM_KILL_FOCUS, m_state.focus);
    }
    if (BaseObject* next = FindObject(target)) {
        next->AddFlags(OF_FOCUSED);
        SendInputEvent(EM_SET_FOCUS, target);
    }
    const DWORD prev = m_state.focus;
    // Changed last, so a snapshot taken for either focus event still names the old focus object.
    m_state.focus = target;
    return prev;
}

DWORD InputModule::SetCaptureObject(DWORD id) {
    const DWORD prev = m_dwCapture;
    // The id is not checked and no event is sent; while no object has this id, events for the
    // capture are simply not posted.
    m_dwCapture = id;
    return prev;
}

bool InputModule::IsAllowedByModal(DWORD id) {
    if (m_dwModal == 0) return true;
    if (!GetObjects()) return false;
    BaseObject* modal = FindObject(m_dwModal);
    // The modal object and what it contains stay reachable; a hidden or disabled one no longer
    // blocks.
    if (modal && modal->IsVisible() && modal->IsEnabled()) return modal->IsOrContains(id);
    m_dwModal = 0;  // a modal object that went away or was hidden releases the modality
    return true;
}

void InputModule::BindOnCapture(DWORD trigger, const MsgRecord* pRecord) {
    // The binding stays with the object that has the capture now. Unbind before moving the
    // capture, because UnbindOnCapture looks only at the current one.
    if (BaseObject* c = FindObject(m_dwCapture)) c->AddBinding(trigger, pRecord);
}

void InputModule::UnbindOnCapture(DWORD trigger) {
    if (BaseObject* c = FindObject(m_dwCapture)) c->UnbindEvent(trigger);
}

// ---------------------------------------------------------------- cursor

void InputModule::OnSetCursor() {
    if (!m_bCursorOn) return;
    ObjectModule* om = GetObjects();
    if (BaseObject* cursor = om ? om->FindObjectByName(kCursorObjectName) : nullptr) {
        MsgRecord rec{cursor->GetId(), EM_CURSOR_UPDATE, 0, 0};
        // Called directly instead of posted, so the record can live on the stack and needs no pool
        // block. The system cursor is then left untouched.
        cursor->OnMessage(&rec);
        return;
    }
    GetWindowHost()->SetCursor(m_hCursor);
}

void InputModule::SetCursorHandle(HCURSOR hCursor) {
    // A cursor that could not be loaded shows the system arrow, not nothing.
    if (!hCursor) hCursor = SystemArrow();
    if (hCursor != m_hCursor) {
        m_hCursor = hCursor;
        // A new shape also turns a hidden cursor on; setting the same handle again leaves the
        // visibility as it was.
        SetCursorVisible(true);
    }
    OnSetCursor();
}

void InputModule::SetCursorVisible(bool bOn) {
    if (bOn == m_bCursorOn) return;
    m_bCursorOn = bOn;
    IWindowHost* host = GetWindowHost();
    // The cursor shows while the display counter is 0 or more: from -3, showing takes three calls,
    // and from 0, hiding takes one. The limit keeps a counter that does not move from looping
    // forever.
    for (int i = 0; i < kMaxShowCursorCalls; ++i) {
        const int count = host->ShowCursor(bOn ? TRUE : FALSE);
        if (bOn ? count >= 0 : count < 0) break;
    }
}

InputState* InputModule::GetInputState(InputState* pOut) const {
    if (pOut) *pOut = m_state;
    return pOut;
}
