// Engine module 1005: turns the engine window's mouse and key messages into
// engine input events for three objects: the hovered object (H), the
// keyboard-focus object (F) and the capture object (C), which the application
// chooses and which sees every mouse and key event as well. It also keeps the
// modal object, the cursor, the hover timer and the double-click timing.
//
// An event reaches an object only through the object's bindings: each bound
// record is posted to ObjectModule with a snapshot of the InputState in
// parameter 2 (unless the binding set parameter 2) and delivered at its next
// run; the record and the snapshot come from pools and go back to them once
// delivered. Everything runs on the user-interface thread.
//
// Window coordinates in, view coordinates in the state: the view's left and
// top are taken off every pointer position.
#pragma once

#include <cstdint>

#include "engine/core/BaseModule.h"
#include "engine/core/EngineMsg.h"
#include "engine/core/InputState.h"
#include "platform/base/WinTypes.h"
#include "platform/win/WinDefs.h"

class BaseObject;
class BlockPool;
class ObjectModule;

// The name of the object that decides the cursor (the cursor object).
inline constexpr const char* kCursorObjectName = "object_cursor";

class InputModule : public BaseModule {
public:
    static constexpr DWORD kRunInterval = 100;
    static constexpr DWORD kDefaultHoverDelay = 500;
    static constexpr DWORD kDoubleClickTime = 500;

    InputModule();
    ~InputModule() override;

    // Makes the two pools and sets the run interval; answers 1.
    int Initialize() override;
    int Release() override;
    // Drains the queue, reports a hover, follows objects that moved under a
    // resting pointer, drops a focus object that went away, and notices the
    // pointer entering and leaving the window.
    int Process() override;
    int GetModuleId() override { return MID_INPUT; }
    const char* GetModuleName() override { return "InputModule"; }
    // 1044 frees a delivered event record, 1045 and 1046 switch input on and
    // off; answers 1 for every code.
    int HandleMessage(DWORD code, uintptr_t p1, uintptr_t p2) override;
    unsigned int GetQueueLimit() override { return 1024; }

    // Pointer messages, in window client coordinates (the wheel in screen ones).
    virtual void OnMouseMove(LONG x, LONG y, UINT keys);
    virtual void OnMouseWheel(LONG x, LONG y, short delta, UINT keys);
    virtual void OnLButtonDown(LONG x, LONG y, UINT keys);
    virtual void OnLButtonUp(LONG x, LONG y, UINT keys);
    virtual void OnLButtonDblClk(LONG x, LONG y, UINT keys);
    virtual void OnRButtonDown(LONG x, LONG y, UINT keys);
    virtual void OnRButtonUp(LONG x, LONG y, UINT keys);
    virtual void OnMButtonDown(LONG x, LONG y, UINT keys);
    virtual void OnMButtonUp(LONG x, LONG y, UINT keys);
    // Keys: the virtual-key code (or character), the repeat count and the
    // high 16 bits of the message's lParam.
    virtual void OnKeyDown(UINT key, UINT repeat, UINT flags);
    virtual void OnKeyUp(UINT key, UINT repeat, UINT flags);
    // Single bytes and GBK pairs (two messages) become one EM_CHAR.
    virtual void OnChar(UINT ch, UINT repeat, UINT flags);
    // The engine window lost the keyboard focus; answers 0.
    virtual int OnKillFocus();

    // (x, y) in view coordinates.
    virtual bool ObjectContainsPoint(LONG x, LONG y, DWORD id);
    virtual bool IsAllowedByModal(DWORD id);
    virtual void UpdateHover(LONG x, LONG y);
    // Window to view coordinates (written back); restarts the hover timer and
    // records the motion.
    virtual void UpdatePosition(POINT* pPoint);
    virtual void FreeEventRecord(MsgRecord* pRecord);
    // Runs the mouse-move handling again at the stored position.
    virtual void RefreshHover();
    virtual void ReservedInput(DWORD, DWORD) {}
    virtual void ClearHover();
    // Windows asks the engine window for its cursor.
    virtual void OnSetCursor();
    virtual void SetHoverDelay(DWORD ms) { m_dwHoverDelay = ms; }
    virtual void SetModalObject(DWORD id) { m_dwModal = id; }
    virtual DWORD SetCaptureObject(DWORD id);
    virtual DWORD SetFocusObject(DWORD id);
    // A null handle stands for the system arrow.
    virtual void SetCursorHandle(HCURSOR hCursor);
    virtual void SetCursorVisible(bool bOn);
    virtual void BindOnCapture(DWORD trigger, const MsgRecord* pRecord);
    virtual void UnbindOnCapture(DWORD trigger);
    // false for an id of 0, a missing object, or an input event without a binding.
    virtual bool SendInputEvent(DWORD message, DWORD id);

    InputState* GetInputState(InputState* pOut) const;
    const InputState& GetState() const { return m_state; }
    DWORD GetCaptureObject() const { return m_dwCapture; }
    DWORD GetModalObject() const { return m_dwModal; }
    HCURSOR GetCursorHandle() const { return m_hCursor; }
    bool IsCursorVisible() const { return m_bCursorOn; }
    bool IsInputEnabled() const { return m_bEnabled; }
    bool IsWindowActive() const { return m_bWindowActive; }
    bool IsPointerInWindow() const { return m_bPointerInWindow; }
    BYTE GetPendingLeadByte() const { return m_byLead; }
    // Bytes of the record and snapshot pools handed out and not yet given back.
    size_t GetPoolBytesInUse() const;

private:
    ObjectModule* GetObjects();
    BaseObject* FindObject(DWORD id);
    void SendCH(DWORD message);  // to C, then H
    void SendCF(DWORD message);  // to C, then F
    POINT ViewOrigin();
    void PostRecord(const MsgRecord& rec, bool bWithSnapshot);
    HCURSOR SystemArrow();

    BYTE m_byLead;
    BlockPool* m_pSnapshots;
    BlockPool* m_pRecords;
    InputState m_state;
    DWORD m_dwCapture;
    DWORD m_dwHoverDelay;
    DWORD m_dwHoverTime;
    bool m_bPressKept;  // a left press that a second one may make a double click
    DWORD m_dwLastPressTime;
    LONG m_nLastPressX;
    LONG m_nLastPressY;
    DWORD m_dwDoubleClickTime;
    DWORD m_dwHoverClock;
    HCURSOR m_hCursor;
    bool m_bCursorOn;
    bool m_bPointerInWindow;
    bool m_bWindowActive;
    bool m_bEnabled;
    DWORD m_dwModal;
};
