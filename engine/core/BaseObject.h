// Root class of everything the engine shows or routes input to: geometry,
// flags, layer and visibility, the registry id, the parent/child tree whose
// link flags say which changes a child follows, an owner, event bindings and
// a name. Objects never draw themselves: ObjectModule copies their geometry.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/EngineMsg.h"
#include "engine/core/Geometry.h"
#include "engine/core/LinkFlags.h"
#include "engine/core/ObjectFlags.h"
#include "platform/base/WinTypes.h"

class GameCore;
class ObjectModule;
class PictureFrameBase;

constexpr DWORD kLayerMax = 1000000;
constexpr DWORD kLayerTopmost = 1000100;
constexpr double kDepthMax = 999989.0;

class BaseObject;

struct ChildLink {
    BaseObject* child;
    DWORD flags;
};

struct BindingNode {
    DWORD trigger;
    MsgRecord record;
};

class BaseObject {
public:
    BaseObject();
    virtual ~BaseObject();
    BaseObject(const BaseObject&) = delete;
    BaseObject& operator=(const BaseObject&) = delete;

    virtual DWORD Init(GameCore* pCore, DWORD id);
    virtual void AddObject(BaseObject* pObject);
    virtual void OnCreate() {}
    virtual DWORD GetKind() { return 1; }
    virtual void SetPos(double x, double y);
    virtual void MoveBy(double dx, double dy);
    virtual void SetSize(double w, double h);
    virtual void SetZ(double z);
    virtual void MoveZ(double dz);
    virtual void BringToFront();
    virtual void Show();
    virtual void Hide();
    virtual void SetOpacity(double a);
    virtual void SetAngle(double a);
    virtual void RotateBy(double da);
    virtual void RotateAround(double px, double py, double da);
    virtual void Scale(double sx, double sy);
    virtual void Resize(double w, double h);
    virtual void SetClipRect(RECT rc);
    virtual void SetEnabled(bool on);
    virtual void SetGeometry(const ObjectGeometry* pGeometry);
    virtual void SetOwner(BaseObject* pOwner);
    virtual DWORD AttachChild(BaseObject* pChild, DWORD flags);
    virtual DWORD GetChildFlags(DWORD id);
    virtual void SetChildFlags(DWORD id, DWORD flags);
    virtual void DetachChild(DWORD id);
    virtual bool HasChild(DWORD id);
    virtual bool IsOrContains(DWORD id);
    virtual void DetachAllChildren();
    virtual void ClearParent() { m_pParent = nullptr; }
    virtual void SetParent(BaseObject* pParent);
    virtual void ForwardToChildren(MsgRecord* pRecord);
    virtual void SetName(const char* pszName);
    virtual void SetInputEnabled(bool on);
    virtual void SetDraggable(bool on);
    virtual void SetFocusable(bool on);
    virtual void SetFlags(DWORD v) { m_geo.flags = v; }
    virtual void AddFlags(DWORD v) { m_geo.flags |= v; }
    virtual void ClearFlags(DWORD v) { m_geo.flags &= ~v; }
    virtual void SetLayer(DWORD layer);
    virtual void SetTopmost();
    virtual void Refresh();
    // Default handler: drag, cursor confinement, show/hide, freeing a payload; answers 1.
    virtual DWORD OnMessage(MsgRecord* pRecord);
    // Gets the record of a finished timed action so a payload can be freed.
    virtual DWORD OnMessageDone(MsgRecord*) { return 1; }
    virtual BaseObject* GetOwner() { return m_pOwner; }
    virtual ObjectGeometry* GetGeometry(ObjectGeometry* pOut);
    virtual DWORD GetId() { return m_id; }
    virtual BaseObject* GetParent() { return m_pParent; }
    virtual DWORD ReservedQuery(DWORD) { return 0; }
    // (x, y) in the coordinates of the geometry.
    virtual bool HitTest(LONG x, LONG y);
    virtual LONG IsVisible() { return m_geo.visible; }
    virtual bool IsEnabled() { return (m_geo.flags & OF_DISABLED) == 0; }
    virtual bool IsInputEnabled() { return (m_geo.flags & OF_INPUT) != 0; }
    virtual bool IsHitTransparent() { return (m_geo.flags & OF_HIT_PROXY) != 0; }
    virtual bool HasFocusWithin();
    virtual bool IsFocusable() { return (m_geo.flags & OF_FOCUSABLE) != 0; }
    virtual double GetX() { return m_geo.x; }
    virtual double GetY() { return m_geo.y; }
    virtual double GetZ() { return m_geo.z; }
    virtual double GetZAbove() { return m_geo.z + 1e-7; }
    virtual double GetWidth() { return m_geo.width; }
    virtual double GetHeight() { return m_geo.height; }
    virtual double GetOpacity() { return m_geo.opacity; }
    virtual double GetAngle() { return m_geo.angle; }
    virtual RECT* GetRect(RECT* pOut);
    virtual DWORD GetFlags() { return m_geo.flags; }
    virtual DWORD GetLayer() { return m_geo.layer; }
    virtual double GetLeft() { return m_geo.x - m_geo.width / 2; }
    virtual double GetRight() { return m_geo.x + m_geo.width / 2; }
    virtual double GetTop() { return m_geo.y - m_geo.height / 2; }
    virtual double GetBottom() { return m_geo.y + m_geo.height / 2; }
    virtual PictureFrameBase* GetPictureFrame() { return nullptr; }
    // False while GetLayer and GetZ answer another object's values (a
    // control's body's): the draw list then asks for them at every placement.
    virtual bool HasOwnDepth() { return true; }
    virtual void AddOwnedObject(BaseObject*) {}

    const char* GetName() const { return m_pszName; }
    bool IsRegistered() const { return m_pObjModule != nullptr && m_id != 0; }
    GameCore* GetGameCore() const { return m_pCore; }
    ObjectModule* GetObjectModule() const { return m_pObjModule; }
    const std::vector<ChildLink>& GetChildLinks() const { return m_children; }

    // Event bindings: a trigger message turned into a record for some object.
    void AddBinding(DWORD trigger, const MsgRecord* pRecord);
    void BindEvent(DWORD trigger, DWORD target, DWORD message, uintptr_t p1, uintptr_t p2);
    void BindEventToSelf(DWORD trigger);
    void UnbindEvent(DWORD trigger);
    MsgRecord* FindBinding(DWORD trigger);
    MsgRecord* FindBindingFrom(DWORD trigger, int* pPosition);
    size_t GetBindingCount() const { return m_bindings.size(); }
    // Delivered now, result of the target's OnMessage; 0 when unregistered or incomplete.
    DWORD SendEvent(const MsgRecord* pRecord);
    // Delivered at the object module's next run; the caller's record may be reused at once.
    void PostEvent(const MsgRecord* pRecord);

protected:
    // Tells the object module that the layer or depth GetLayer and GetZ answer
    // may have changed since the object was placed in the draw list.
    void NoteDepthChange();

    GameCore* m_pCore;
    ObjectModule* m_pObjModule;
    ObjectGeometry m_geo;
    DWORD m_id;
    BaseObject* m_pParent;
    BaseObject* m_pOwner;
    std::vector<ChildLink> m_children;
    std::vector<BindingNode> m_bindings;
    char* m_pszName;
    RECT m_savedClip;  // cursor clip saved by a confining press
};
