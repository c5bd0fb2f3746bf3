#include "engine/core/InputModule.h"

// Bodies pending.
InputModule::InputModule()
    : m_byLead(0),
      m_pSnapshots(nullptr),
      m_pRecords(nullptr),
      m_state{},
      m_dwCapture(0),
      m_dwHoverDelay(kDefaultHoverDelay),
      m_dwHoverTime(0),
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
      m_dwModal(0),
      m_nRecordsOut(0),
      m_nSnapshotsOut(0) {}
InputModule::~InputModule() = default;
int InputModule::Initialize() {
    return 1;
}
int InputModule::Release() {
    return 1;
}
int InputModule::Process() {
    DrainQueue();
    return 1;
}
int InputModule::HandleMessage(DWORD, uintptr_t, uintptr_t) {
    return 1;
}
void InputModule::OnMouseMove(LONG, LONG, UINT) {}
void InputModule::OnMouseWheel(LONG, LONG, short, UINT) {}
void InputModule::OnLButtonDown(LONG, LONG, UINT) {}
void InputModule::OnLButtonUp(LONG, LONG, UINT) {}
void InputModule::OnLButtonDblClk(LONG, LONG, UINT) {}
void InputModule::OnRButtonDown(LONG, LONG, UINT) {}
void InputModule::OnRButtonUp(LONG, LONG, UINT) {}
void InputModule::OnMButtonDown(LONG, LONG, UINT) {}
void InputModule::OnMButtonUp(LONG, LONG, UINT) {}
void InputModule::OnKeyDown(UINT, UINT, UINT) {}
void InputModule::OnKeyUp(UINT, UINT, UINT) {}
void InputModule::OnChar(UINT, UINT, UINT) {}
int InputModule::OnKillFocus() {
    return 0;
}
bool InputModule::ObjectContainsPoint(LONG, LONG, DWORD) {
    return false;
}
bool InputModule::IsAllowedByModal(DWORD) {
    return true;
}
void InputModule::UpdateHover(LONG, LONG) {}
void InputModule::UpdatePosition(POINT*) {}
void InputModule::FreeEventRecord(MsgRecord*) {}
void InputModule::RefreshHover() {}
void InputModule::ClearHover() {}
void InputModule::OnSetCursor() {}
DWORD InputModule::SetCaptureObject(DWORD id) {
    DWORD prev = m_dwCapture;
    m_dwCapture = id;
    return prev;
}
DWORD InputModule::SetFocusObject(DWORD) {
    return 0;
}
void InputModule::SetCursorHandle(HCURSOR) {}
void InputModule::SetCursorVisible(bool) {}
void InputModule::BindOnCapture(DWORD, const MsgRecord*) {}
void InputModule::UnbindOnCapture(DWORD) {}
bool InputModule::SendInputEvent(DWORD, DWORD) {
    return false;
}
InputState* InputModule::GetInputState(InputState* pOut) const {
    if (pOut) *pOut = m_state;
    return pOut;
}
