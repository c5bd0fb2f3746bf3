// Owner of every engine object of a window: ids, creation order, the draw
// list, message delivery, timed actions and the dirty-rectangle redraw that
// hands the paint module one paint job per step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "engine/core/BaseModule.h"
#include "engine/core/BaseObject.h"
#include "engine/core/EngineTypes.h"
#include "engine/core/Geometry.h"
#include "platform/base/Sync.h"

class ObjectModule;
class PictureFrameBase;
struct ImageInfo;

struct PaintItem {
    ObjectGeometry geometry;  // x and y in window coordinates
    PictureFrameBase* frame;
    PaintItem* next;
};

// Built by the redraw and handed to the paint module, which draws the items in
// order clipped to the rectangles and then gives the job back with FreePaintJob.
struct PaintJob {
    int centerX;
    int centerY;
    BlockPool* pool;  // the items' pool
    RECT* rects;      // window coordinates
    int rectCount;
    PaintItem* first;
    ObjectModule* owner;      // takes the job back for the next redraw
    std::vector<RECT> store;  // backing of rects, kept with its capacity
};

// Returns the items to their pool and the job to its module.
void FreePaintJob(PaintJob* pJob);

struct ActionGroup;

// Room for a parameter block of 64 bytes of 32-bit words with the pointers in
// it widened (CallLater's function and 60 data bytes, FlipTo's image record).
constexpr size_t kActionParamBytes = 96;

typedef int (*ActionUpdateFn)(BaseObject* pTarget, void* pParams, GameCore* pCore, DWORD elapsed);

struct ActionRecord {
    uint64_t id;
    ActionGroup* group;
    BaseObject* target;
    DWORD targetId;  // the target is found again by id when the action ends
    DWORD waiting;
    DWORD stopped;
    DWORD startTime;
    DWORD lastTime;
    DWORD interval;
    alignas(8) BYTE params[kActionParamBytes];
    ActionUpdateFn update;  // non-zero result: finished
    MsgRecord message;      // delivered when finished; message id 0 means none
    ActionRecord* next;
};

struct ActionGroup {
    uint64_t id;
    ActionGroup* parent;
    ActionGroup* predecessor;
    ActionGroup* successor;
    ActionGroup* firstChild;
    ActionGroup* nextSibling;
    DWORD pending;  // running member actions and child chains
};

class ObjectModule : public BaseModule {
public:
    ObjectModule();
    ~ObjectModule() override;

    int Initialize() override;
    int Release() override;
    int Process() override;
    int GetModuleId() override { return MID_OBJECT; }
    const char* GetModuleName() override { return "ObjectModule"; }
    int HandleMessage(DWORD code, uintptr_t p1, uintptr_t p2) override;
    unsigned int GetQueueLimit() override { return 1048576; }

    virtual void AddObject(BaseObject* pObject, BaseObject* pCreator);
    virtual BaseObject* CreateObject(BaseObject* pCreator);
    // The picture and text objects are the graphics library's: its object
    // module (GdiObjectModule) makes them; this one answers null.
    virtual BaseObject* CreatePictureObject(const ImageInfo* pInfo, BaseObject* pCreator);
    virtual BaseObject* CreateTextObject(int nWidth, int nHeight, COLORREF background, BaseObject* pCreator);
    virtual void DestroyObject(DWORD id);
    // Window coordinates.
    virtual BaseObject* HitTest(LONG x, LONG y);
    virtual DWORD FindInputTarget(DWORD id);
    virtual BaseObject* FindObjectByName(const char* pszName);
    virtual BaseObject* GetObjectById(DWORD id);
    virtual void SetViewSize(int width, int height);
    virtual void SetViewCenter(int x, int y);
    virtual void RedrawAll();
    virtual double GetTopZ(DWORD layer);
    virtual int GetDrawIndex(DWORD id);
    virtual int IsDrawOrderSorted();
    virtual void SetHitTestFloor(double z) { m_dHitFloor = z; }
    virtual void SetFullRedraw(bool on) { m_bFullRedraw = on; }
    virtual ActionRecord* NewActionRecord();
    virtual ActionGroup* NewActionGroup();
    virtual void RefreshObject(BaseObject* pObject);
    // Called by an object whose layer or depth changed: until it is placed
    // again, the draw list asks the object instead of using its copy.
    void NoteDepthChange(BaseObject* pObject);
    virtual DWORD DeliverMessage(MsgRecord* pRecord);
    virtual int PostObjectMessage(const MsgRecord* pRecord);
    virtual DWORD ReleaseActionMessage(ActionRecord* pRecord);

    int GetObjectCount() const { return static_cast<int>(m_idMap.size()); }
    void GetViewRect(RECT* pOut) const { *pOut = m_view; }
    void AddDirtyRect(const RECT& rc);
    const std::vector<RECT>& GetDirtyRects() const { return m_dirty; }
    void Redraw();
    // Objects of the draw list in drawing order.
    std::vector<BaseObject*> GetDrawList();

    // Timed actions.
    int GetActionCount();
    void AddAction(ActionRecord* pRecord);
    void BeginGroup(ActionGroup* pGroup);
    void NextGroup(ActionGroup* pGroup);
    void EndGroup();
    void StopAction(uint64_t id);
    void StopGroup(ActionGroup* pGroup);
    void StopActionsOf(DWORD objectId);
    ActionGroup* GetCurrentGroup() const { return m_pCurrentGroup; }

private:
    friend void FreePaintJob(PaintJob* pJob);

    struct Node {
        // What the draw-list walk reads first, together in one cache line:
        // the object's id, layer and depth as they were when it was placed in
        // the list; they stand for the object's own answers while depthKept
        // holds (no change reported since, and not a body's values).
        Node* nextDraw;
        double drawZ;
        DWORD drawLayer;
        DWORD id;
        bool depthKept;
        bool inDrawList;
        BaseObject* object;
        Node* prevDraw;
        Node* prevCreated;
        Node* nextCreated;
        ObjectGeometry geometry;  // copy at registration and at each refresh
    };

    Node* FindNode(DWORD id);
    static RECT ScreenRect(const ObjectGeometry& g);
    bool IsDrawable(const ObjectGeometry& g) const;
    void InsertDraw(Node* pNode);
    static void KeepDepth(Node* pNode);
    bool IsKeptOrderSorted() const;
    void RemoveDraw(Node* pNode);
    void Rebuild();
    void RecyclePaintJob(PaintJob* pJob);

    void RunActions();
    void EndAction(ActionRecord* pRecord, bool bWithMessage);
    void CompleteGroup(ActionGroup* pGroup);
    bool IsGroupReady(const ActionGroup* pGroup) const;
    void UnwaitGroup(ActionGroup* pGroup);
    static bool IsInGroupTree(const ActionGroup* pGroup, const ActionGroup* pWithin);
    void RemoveChild(ActionGroup* pParent, ActionGroup* pChild);
    void ReplaceChild(ActionGroup* pParent, ActionGroup* pOld, ActionGroup* pNew);
    void ForgetActions();

    Node* m_pFirstCreated;
    Node* m_pLastCreated;
    DWORD m_dwIdCounter;
    std::map<DWORD, Node*> m_idMap;
    Node* m_pCacheNode;  // one-entry lookup cache
    Node* m_pDrawFirst;
    Node* m_pDrawLast;
    int m_nDrawCount;
    // Listed nodes whose kept layer and depth do not stand for the object's.
    int m_nChangedDepths;
    // Known: the list is in order by the kept values (set by a check made
    // while every listed node kept its values, cleared by any change).
    bool m_bDrawSorted;
    CCriticalSection m_drawLock;
    BlockPool* m_pMsgPool;
    BlockPool* m_pItemPool;
    BlockPool* m_pGroupPool;
    BlockPool* m_pActionPool;
    int m_nViewCenterX;
    int m_nViewCenterY;
    RECT m_view;
    std::vector<RECT> m_dirty;
    bool m_bFullRedraw;
    std::vector<PaintJob*> m_spareJobs;
    uint64_t m_nActionIds;
    ActionGroup* m_pCurrentGroup;
    ActionRecord* m_pFirstAction;
    ActionRecord* m_pLastAction;
    double m_dHitFloor;
};
