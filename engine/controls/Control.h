// Control: the base of every engine widget. A control is an engine object
// that usually shows nothing itself; it owns one visual object, its body,
// linked to it as a child, and forwards geometry, visibility, input, flag and
// child operations to that body, so that callers treat the control and what
// it shows as one object. Input events that reach the body are bound back to
// the control, whose OnMessage turns them into the widget's behaviour.
//
// Widgets are built in two steps: construct (no arguments), register through
// the creator's AddObject, then the widget's Create, which makes the body.
#pragma once

#include "engine/core/EngineMsg.h"
#include "engine/objects/GameObject.h"

// Every change of the control reaches the body (and a widget its parent's).
constexpr DWORD LINK_FOLLOW_ALL = 0x1bc0eb;
// The object kinds GetKind reports for the controls.
constexpr DWORD kControlKind = 4;
constexpr DWORD kFormEditFieldKind = 5;
constexpr DWORD kCheckBoxKind = 6;
constexpr DWORD kButtonKind = 8;

// Control notices the ids of the controls add to the engine's.
constexpr DWORD EM_SCROLL_POSITION = EM_SCROLL_CHANGED;
constexpr DWORD EM_SLIDER_VALUE = EM_SLIDER_SET;

class Control : public GameObject {
public:
    Control();
    ~Control() override;

    DWORD GetKind() override { return kControlKind; }

    // Child operations act on the body's child list, so that children added
    // after Create hang below the body. The body itself stays in the
    // control's own list.
    DWORD AttachChild(BaseObject* pChild, DWORD flags) override;
    DWORD GetChildFlags(DWORD id) override;
    void SetChildFlags(DWORD id, DWORD flags) override;
    void DetachChild(DWORD id) override;
    void DetachAllChildren() override;

    // Setters change the body only; the control's own flag word stays.
    void SetInputEnabled(bool on) override;
    void SetDraggable(bool on) override;
    // On the body too: the focus search reads the forwarded flag word.
    void SetFocusable(bool on) override;
    void SetFlags(DWORD v) override;
    void AddFlags(DWORD v) override;
    void ClearFlags(DWORD v) override;
    void SetLayer(DWORD layer) override;
    void SetTopmost() override;

    // Getters answer for the body when its link flags carry the change they
    // depend on, else for the control itself.
    bool HitTest(LONG x, LONG y) override;
    LONG IsVisible() override;
    bool IsInputEnabled() override;
    bool HasFocusWithin() override;
    double GetX() override;
    double GetY() override;
    double GetZ() override;
    double GetZAbove() override;
    double GetWidth() override;
    double GetHeight() override;
    double GetOpacity() override;
    double GetAngle() override;
    RECT* GetRect(RECT* pOut) override;
    DWORD GetFlags() override;
    DWORD GetLayer() override;
    bool HasOwnDepth() override { return m_pBody == nullptr; }
    double GetLeft() override;
    double GetRight() override;
    double GetTop() override;
    double GetBottom() override;

    // Installs the body (a second call unlinks the first body, which lives on).
    virtual void SetBody(BaseObject* pBody, DWORD linkFlags);
    // Input of the body on or off, then EM_CONTROL_ENABLED or
    // EM_CONTROL_DISABLED to the control's own OnMessage, where widgets draw
    // their look. The object's own disabled flag is left as it is.
    void SetEnabled(bool on) override;
    // The body, or the control itself when it has none.
    virtual BaseObject* GetBody();

protected:
    // True when the body is set and its link flags hold every bit of mask.
    bool BodyFollows(DWORD mask);

    BaseObject* m_pBody;
};
