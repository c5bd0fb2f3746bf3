/*
 * Registers objects by id and creation order, keeps those that can be seen in a list sorted by
 * layer, depth and id, and turns their changes into paint jobs. Other modules reach it through
 * HandleMessage. Registering, refreshing or destroying an object records dirty rectangles, and
 * Process ends each step by turning these into a job of items in drawing order. The draw list and
 * the dirty rectangles are changed under m_drawLock. Initialize has to come before messages are
 * posted or anything is painted, because both draw their blocks from its pools.
 */
#include "engine/core/ObjectModule.h"

#include <algorithm>
#include <cstring>

#include "engine/core/GameCore.h"
#include "engine/core/PictureFrameBase.h"
#include "platform/win/WindowHost.h"

namespace {
typedef void (*DeliverFreeFn)(int, MsgRecord*, int);
}

ObjectModule::ObjectModule()
    : m_pFirstCreated(nullptr),
      m_pLastCreated(nullptr),
      m_dwIdCounter(0),
      m_pCacheNode(nullptr),
      m_pDrawFirst(nullptr),
      m_pDrawLast(nullptr),
      m_nDrawCount(0),
      m_nChangedDepths(0),
      m_bDrawSorted(false),
      m_pMsgPool(nullptr),
      m_pItemPool(nullptr),
      m_pGroupPool(nullptr),
      m_pActionPool(nullptr),
      m_nViewCenterX(0),
      m_nViewCenterY(0),
      m_view{0, 0, 0, 0},
      m_bFullRedraw(false),
      m_nActionIds(0),
      m_pCurrentGroup(nullptr),
      m_pFirstAction(nullptr),
      m_pLastAction(nullptr),
      m_dHitFloor(-9999999.99999) {
    m_dirty.reserve(64);
    m_spareJobs.reserve(4);
}

ObjectModule::~ObjectModule() {
    // Release leaves the spare paint jobs alone, so they outlast a Release and are deleted here.
    Release();
    for (PaintJob* job : m_spareJobs) delete job;
}

int ObjectModule::Initialize() {
    m_pMsgPool = new BlockPool(sizeof(MsgRecord), 64);
    m_pItemPool = new BlockPool(sizeof(PaintItem), 64);
    m_pGroupPool = new BlockPool(sizeof(ActionGroup), 64);
    m_pActionPool = new BlockPool(sizeof(ActionRecord), 64);
    return 1;
}

int ObjectModule::Release() {
    ForgetActions();
    // The pointers are set to null because PostObjectMessage and Redraw test them and do nothing
    // without a pool.
    for (BlockPool** pp : {&m_pMsgPool, &m_pItemPool, &m_pGroupPool, &m_pActionPool}) {
        if (*pp) (*pp)->Reset();
        delete *pp;
        *pp = nullptr;
    }
    // A pass of its own, made while every object still exists: in the deleting loop below, a child
    // may already be gone when its parent's turn comes.
    for (Node* n = m_pFirstCreated; n; n = n->nextCreated) n->object->DetachAllChildren();
    {
        // The draw list has to be emptied here, because the deleting loop below unlinks a node
        // from the creation list and the map but not from the draw list.
        CCsGuard lock(m_drawLock);
        while (m_pDrawFirst) RemoveDraw(m_pDrawFirst);
        m_dirty.clear();
    }
    m_pCacheNode = nullptr;
    while (Node* n = m_pFirstCreated) {
        // Unlinked whole before the object goes: its destructor may destroy
        // another object by id, which unlinks through these links and the map.
        m_pFirstCreated = n->nextCreated;
        (m_pFirstCreated ? m_pFirstCreated->prevCreated : m_pLastCreated) = nullptr;
        n->nextCreated = nullptr;
        m_idMap.erase(n->object->GetId());
        if (m_pCacheNode == n) m_pCacheNode = nullptr;
        delete n->object;
        delete n;
    }
    m_idMap.clear();
    return 1;
}

int ObjectModule::Process() {
    // The order matters: messages and actions may change objects, and Redraw comes last so that
    // the same step paints what they marked dirty.
    DrainQueue();
    RunActions();
    Redraw();
    return 1;
}

int ObjectModule::HandleMessage(DWORD code, uintptr_t p1, uintptr_t p2) {
    // What p1 holds depends on the code. This cast is a mere reinterpretation, and rec has a
    // meaning just in the cases that carry a message record.
    MsgRecord* rec = reinterpret_cast<MsgRecord*>(p1);
    switch (code) {
        case MM_OBJ_DESTROY:
            // A posted destroy carries the id as well: the object may have been
            // destroyed since, so it is found by id and never dereferenced.
            if (p2) {
                DestroyObject(static_cast<DWORD>(p2));
            } else if (p1) {
                // Without an id the object itself is asked for it, so p1 must point to a live
                // object here.
                DestroyObject(reinterpret_cast<BaseObject*>(p1)->GetId());
            }
            return 0;
        // Second half of PostObjectMessage: the record is a block of m_pMsgPool and goes back
        // there once delivered.
        case MM_OBJ_DELIVER_POOLED:
            DeliverMessage(rec);
            if (m_pMsgPool) m_pMsgPool->Free(rec);
            return 1;
        // The sender keeps its record and gets the target's answer, or 0 if the target no longer
        // exists.
        case MM_OBJ_SEND:
            return static_cast<int>(DeliverMessage(rec));
        // The record is copied, so the sender may reuse or free its own as soon as this returns.
        case MM_OBJ_POST:
            PostObjectMessage(rec);
            return 1;
        // Ownership passes to this module: after delivery the record goes to the function in p2,
        // or is deleted if p2 is 0, in which case it must have come from new.
        case MM_OBJ_DELIVER_FREE:
            DeliverMessage(rec);
            if (p2) {
                reinterpret_cast<DeliverFreeFn>(p2)(0, rec, 0);
            } else {
                delete rec;
            }
            return 0;
        // The event belongs to the input module, so it is posted back there to be freed after the
        // target has handled it.
        case MM_OBJ_DELIVER_INPUT:
            DeliverMessage(rec);
            BaseModule::PostMessage(MID_INPUT, MM_INPUT_FREE_EVENT, p1, 0);
            return 0;
        case MM_OBJ_REFRESH:
            RefreshObject(reinterpret_cast<BaseObject*>(p1));
            return 0;
        case MM_OBJ_ADD_ACTION:
            AddAction(reinterpret_cast<ActionRecord*>(p1));
            return 0;
        case MM_OBJ_BEGIN_GROUP:
            BeginGroup(reinterpret_cast<ActionGroup*>(p1));
            return 0;
        case MM_OBJ_NEXT_GROUP:
            NextGroup(reinterpret_cast<ActionGroup*>(p1));
            return 0;
        case MM_OBJ_END_GROUP:
            EndGroup();
            return 0;
        // For example, 5 stays 5, while 0xFFFFFFFF becomes 0xFFFFFFFFFFFFFFFF; the upper half of a
        // 64-bit p1 is dropped first.
        case MM_OBJ_STOP_ACTION:
            // The id travels as a 32-bit value widened with its sign.
            StopAction(
                static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(static_cast<DWORD>(p1)))));
            return 0;
        case MM_OBJ_STOP_GROUP:
            StopGroup(reinterpret_cast<ActionGroup*>(p1));
            return 0;
        case MM_OBJ_STOP_ACTIONS_OF:
            StopActionsOf(static_cast<DWORD>(p1));
            return 0;
        case MM_OBJ_REDRAW_ALL:
            RedrawAll();
            return 0;
        default:
            return 0;
    }
}

// ---------------------------------------------------------------- registry

ObjectModule::Node* ObjectModule::FindNode(DWORD id) {
    // The cached node is dereferenced here, so whoever deletes a node must clear m_pCacheNode
    // first, as Release and DestroyObject do. A failed lookup leaves the cache as it was.
    if (m_pCacheNode && m_pCacheNode->object->GetId() == id) return m_pCacheNode;
    auto it = m_idMap.find(id);
    if (it == m_idMap.end()) return nullptr;
    m_pCacheNode = it->second;
    return it->second;
}

RECT ObjectModule::ScreenRect(const ObjectGeometry& g) {
    // The result is in the same coordinates as m_view, not relative to the window; Redraw
    // subtracts the view's origin later.
    RECT r = GetObjectBoundRect(g);
    if (g.flags & OF_CLIP) IntersectRects(&r, r, g.clip);
    return r;
}

bool ObjectModule::IsDrawable(const ObjectGeometry& g) const {
    // Being listed depends on the view as well as on the object, which is why each change of
    // m_view is followed by Rebuild.
    return g.visible && !(g.flags & OF_DISABLED) && RectsIntersect(ScreenRect(g), m_view);
}

void ObjectModule::AddObject(BaseObject* pObject, BaseObject* pCreator) {
    if (!pObject) return;
    Node* node = new Node{};
    node->object = pObject;
    // Counting up before use makes 1 the first id, which leaves 0 free to mean "no object", as in
    // FindInputTarget and the destroy message.
    DWORD id = ++m_dwIdCounter;
    node->id = id;
    pObject->Init(GetCore(), id);
    pObject->SetZ(id - 10000.0);  // later objects start above earlier ones
    // Read after SetZ so that the copy holds the starting depth: ids 1 and 2 start at -9999 and
    // -9998.
    pObject->GetGeometry(&node->geometry);
    node->prevCreated = m_pLastCreated;
    if (m_pLastCreated) {
        m_pLastCreated->nextCreated = node;
    } else {
        m_pFirstCreated = node;
    }
    m_pLastCreated = node;
    m_idMap[id] = node;
    // An object that is not drawable yet is still registered; a later RefreshObject or Rebuild
    // lists it.
    if (IsDrawable(node->geometry)) {
        CCsGuard lock(m_drawLock);
        AddDirtyRect(ScreenRect(node->geometry));
        InsertDraw(node);
    }
    // The owner is set before OnCreate, so that OnCreate already finds the object registered and
    // owned.
    if (pCreator && pCreator->GetOwner()) pObject->SetOwner(pCreator->GetOwner());
    pObject->OnCreate();
}

BaseObject* ObjectModule::CreateObject(BaseObject* pCreator) {
    BaseObject* obj = new BaseObject();
    AddObject(obj, pCreator);
    return obj;
}

BaseObject* ObjectModule::CreatePictureObject(const ImageInfo*, BaseObject*) {
    return nullptr;
}

BaseObject* ObjectModule::CreateTextObject(int, int, COLORREF, BaseObject*) {
    return nullptr;
}

void ObjectModule::DestroyObject(DWORD id) {
    StopActionsOf(id);
    Node* node = FindNode(id);
    if (!node) return;
    // The node leaves the map, the cache, the creation list and the draw list before the object is
    // deleted. Code run by the destructor therefore meets consistent lists and cannot find this id
    // again.
    m_idMap.erase(id);
    if (m_pCacheNode == node) m_pCacheNode = nullptr;
    (node->prevCreated ? node->prevCreated->nextCreated : m_pFirstCreated) = node->nextCreated;
    (node->nextCreated ? node->nextCreated->prevCreated : m_pLastCreated) = node->prevCreated;
    {
        CCsGuard lock(m_drawLock);
        ObjectGeometry g;
        node->object->GetGeometry(&g);
        // No test against the view is needed, since AddDirtyRect drops whatever lies outside it.
        if (g.visible && !(g.flags & OF_DISABLED)) AddDirtyRect(ScreenRect(g));
        RemoveDraw(node);
    }
    delete node->object;
    delete node;
}

BaseObject* ObjectModule::GetObjectById(DWORD id) {
    Node* node = FindNode(id);
    return node ? node->object : nullptr;
}

BaseObject* ObjectModule::FindObjectByName(const char* pszName) {
    if (!pszName) return nullptr;
    // Walks in creation order, so among objects with the same name the oldest is returned. The
    // comparison is case-sensitive.
    for (Node* n = m_pFirstCreated; n; n = n->nextCreated) {
        const char* name = n->object->GetName();
        if (name && std::strcmp(name, pszName) == 0) return n->object;
    }
    return nullptr;
}

DWORD ObjectModule::FindInputTarget(DWORD id) {
    // Starts with the object itself and climbs through its parents to the nearest focusable one; 0
    // if there is none or the id is unknown.
    for (BaseObject* obj = GetObjectById(id); obj; obj = obj->GetParent()) {
        if (obj->GetFlags() & OF_FOCUSABLE) return obj->GetId();
    }
    return 0;
}

DWORD ObjectModule::DeliverMessage(MsgRecord* pRecord) {
    if (!pRecord) return 0;
    // The target is looked up at delivery time, so a message to an object destroyed in the
    // meantime ends here with 0.
    BaseObject* obj = GetObjectById(pRecord->target);
    return obj ? obj->OnMessage(pRecord) : 0;
}

int ObjectModule::PostObjectMessage(const MsgRecord* pRecord) {
    // Returns 0 without posting when there is no record or no pool. Otherwise a pooled copy
    // travels, and MM_OBJ_DELIVER_POOLED frees it.
    if (!pRecord || !m_pMsgPool) return 0;
    MsgRecord* block = static_cast<MsgRecord*>(m_pMsgPool->Alloc(sizeof(MsgRecord)));
    *block = *pRecord;
    BaseModule::PostMessage(MID_OBJECT, MM_OBJ_DELIVER_POOLED, reinterpret_cast<uintptr_t>(block), 0);
    return 1;
}

// ---------------------------------------------------------------- draw list

void ObjectModule::NoteDepthChange(BaseObject* pObject) {
    if (!pObject) return;
    CCsGuard lock(m_drawLock);
    Node* node = FindNode(pObject->GetId());
    // Moves nothing in the list; it just marks the kept copy as stale, and RefreshObject or
    // Rebuild does the placing. Comparing the pointer rules out an object that is not registered
    // here but has the id of one that is.
    if (!node || node->object != pObject || !node->inDrawList) return;
    // Counted on the first report alone, so that m_nChangedDepths stays the number of listed nodes
    // with depthKept false and RemoveDraw can subtract exactly one.
    if (node->depthKept) {
        node->depthKept = false;
        ++m_nChangedDepths;
    }
    m_bDrawSorted = false;
}

void ObjectModule::KeepDepth(Node* pNode) {
    BaseObject* obj = pNode->object;
    pNode->drawLayer = obj->GetLayer();
    pNode->drawZ = obj->GetZ();
    // If this is false, the copies still place this node but are not used when others are compared
    // with it. The caller must then count the node in m_nChangedDepths.
    pNode->depthKept = obj->HasOwnDepth();
}

// Placed before the first listed object that is above it: a higher layer, or
// the same layer and a greater depth, or the same depth and a greater id. The
// others' layers and depths are those they answer now; the copies kept at
// their placement stand for them while nothing has changed them since, which
// spares a call into every object the walk passes.
//
// In a list known to be in order, with nothing changed since, a listed node
// whose own values did not change either would go back where it is: it stays.
void ObjectModule::InsertDraw(Node* pNode) {
    if (pNode->inDrawList && pNode->depthKept && m_bDrawSorted && m_nChangedDepths == 0) return;
    if (pNode->inDrawList) RemoveDraw(pNode);
    // One linear check can restore the known order. If a single node had reported a change, the
    // count was 1; its RemoveDraw above brought it to 0, so the remaining nodes can be checked by
    // their copies.
    if (!m_bDrawSorted && m_nChangedDepths == 0) m_bDrawSorted = IsKeptOrderSorted();
    pNode->inDrawList = true;
    KeepDepth(pNode);
    const DWORD layer = pNode->drawLayer, id = pNode->id;
    const double z = pNode->drawZ;
    // Example as layer/depth/id: with 0/-9999/1, 0/-9998/2 and 1/-9997/3 listed, a new 0/-9996/4
    // passes the first two and stops at the third, whose layer is higher. If the walk finds no
    // such node, at is null and the new node goes last.
    Node* at = m_pDrawFirst;
    for (; at; at = at->nextDraw) {
        const bool kept = at->depthKept;
        DWORD l = kept ? at->drawLayer : at->object->GetLayer();
        if (l > layer) break;
        if (l < layer) continue;
        double oz = kept ? at->drawZ : at->object->GetZ();
        if (oz > z || (oz == z && at->id > id)) break;
    }
    pNode->nextDraw = at;
    pNode->prevDraw = at ? at->prevDraw : m_pDrawLast;
    (pNode->prevDraw ? pNode->prevDraw->nextDraw : m_pDrawFirst) = pNode;
    (at ? at->prevDraw : m_pDrawLast) = pNode;
    ++m_nDrawCount;
    // Placed in a list in order, it keeps it in order; else nothing is known.
    if (!pNode->depthKept) ++m_nChangedDepths;
    if (m_nChangedDepths != 0) m_bDrawSorted = false;
}

bool ObjectModule::IsKeptOrderSorted() const {
    // Compares neighbours by layer, then depth, then id, using the copies alone, so the answer
    // counts only while m_nChangedDepths is 0. An empty list or a single node is in order.
    for (const Node* n = m_pDrawFirst; n && n->nextDraw; n = n->nextDraw) {
        const Node* next = n->nextDraw;
        if (n->drawLayer != next->drawLayer) {
            if (n->drawLayer > next->drawLayer) return false;
            continue;
        }
        if (!(n->drawZ < next->drawZ || (n->drawZ == next->drawZ && n->id < next->id))) return false;
    }
    return true;
}

void ObjectModule::RemoveDraw(Node* pNode) {
    // Callers need not know whether the node is listed. m_bDrawSorted is left alone, since taking
    // a node out of an ordered list keeps the order.
    if (!pNode->inDrawList) return;
    pNode->inDrawList = false;
    if (!pNode->depthKept) --m_nChangedDepths;
    (pNode->prevDraw ? pNode->prevDraw->nextDraw : m_pDrawFirst) = pNode->nextDraw;
    (pNode->nextDraw ? pNode->nextDraw->prevDraw : m_pDrawLast) = pNode->prevDraw;
    pNode->prevDraw = pNode->nextDraw = nullptr;
    --m_nDrawCount;
}

std::vector<BaseObject*> ObjectModule::GetDrawList() {
    CCsGuard lock(m_drawLock);
    std::vector<BaseObject*> out;
    for (Node* n = m_pDrawFirst; n; n = n->nextDraw) out.push_back(n->object);
    return out;
}

void ObjectModule::RefreshObject(BaseObject* pObject) {
    if (!pObject) return;
    Node* node = FindNode(pObject->GetId());
    if (!node || node->object != pObject) return;
    CCsGuard lock(m_drawLock);
    ObjectGeometry g;
    pObject->GetGeometry(&g);
    RECT newRect = ScreenRect(g);
    // A moved or changed object leaves its old area to be repainted too, so the old rectangle must
    // be read before the copy is overwritten below. With the same geometry the new rectangle is
    // enough.
    if (!IsSameGeometry(node->geometry, g)) AddDirtyRect(ScreenRect(node->geometry));
    AddDirtyRect(newRect);
    node->geometry = g;
    if (IsDrawable(g)) {
        InsertDraw(node);  // re-placed, so a changed layer or depth takes effect
    } else {
        RemoveDraw(node);
    }
}

void ObjectModule::Rebuild() {
    CCsGuard lock(m_drawLock);
    while (m_pDrawFirst) RemoveDraw(m_pDrawFirst);
    // Sorting the drawable nodes once gives the order that inserting them one by
    // one would, without the quadratic walk.
    std::vector<Node*> nodes;
    nodes.reserve(m_idMap.size());
    // The map runs in ascending id, and the stable sort below relies on that to order nodes of
    // equal layer and depth by id, as InsertDraw does.
    for (auto& [id, node] : m_idMap) {
        node->object->GetGeometry(&node->geometry);
        if (!IsDrawable(node->geometry)) continue;
        nodes.push_back(node);
        AddDirtyRect(ScreenRect(node->geometry));
    }
    std::stable_sort(nodes.begin(), nodes.end(), [](const Node* a, const Node* b) {
        if (a->geometry.layer != b->geometry.layer) return a->geometry.layer < b->geometry.layer;
        return a->geometry.z < b->geometry.z;  // ties keep id order
    });
    Node* prev = nullptr;
    for (Node* n : nodes) {
        n->inDrawList = true;
        KeepDepth(n);
        // The count starts from 0 here, because the removals above took out each node that was in
        // it.
        if (!n->depthKept) ++m_nChangedDepths;
        n->prevDraw = prev;
        n->nextDraw = nullptr;
        (prev ? prev->nextDraw : m_pDrawFirst) = n;
        prev = n;
    }
    m_pDrawLast = prev;
    m_nDrawCount = static_cast<int>(nodes.size());
    m_bDrawSorted = false;  // sorted by the geometry copies: checked at the next placement
}

void ObjectModule::SetViewSize(int width, int height) {
    // An odd size puts the extra unit on the left and top: around centre 0, width 800 gives -400
    // to 400 and width 801 gives -401 to 400.
    m_view.left = m_nViewCenterX - (width + 1) / 2;
    m_view.right = m_view.left + width;
    m_view.top = m_nViewCenterY - (height + 1) / 2;
    m_view.bottom = m_view.top + height;
    Rebuild();
}

void ObjectModule::SetViewCenter(int x, int y) {
    // Shifts the rectangle and keeps its size: moving the centre from 0 to 10 turns -400 to 400
    // into -390 to 410.
    int dx = x - m_nViewCenterX, dy = y - m_nViewCenterY;
    m_view.left += dx;
    m_view.right += dx;
    m_view.top += dy;
    m_view.bottom += dy;
    m_nViewCenterX = x;
    m_nViewCenterY = y;
    Rebuild();
}

double ObjectModule::GetTopZ(DWORD layer) {
    // The search starts at 0, so a layer that is empty or has only negative depths answers 0.
    // Objects outside the draw list count as well.
    double top = 0.0;
    for (Node* n = m_pFirstCreated; n; n = n->nextCreated) {
        if (n->object->GetLayer() == layer) top = std::max(top, n->object->GetZ());
    }
    return top;
}

int ObjectModule::GetDrawIndex(DWORD id) {
    CCsGuard lock(m_drawLock);
    // With three objects listed the answers are -1, 0 and 1 from first to last, and an id that is
    // not listed gets 2.
    int before = 0;
    for (Node* n = m_pDrawFirst; n; n = n->nextDraw, ++before) {
        if (n->object->GetId() == id) return before - 1;
    }
    return m_nDrawCount - 1;
}

int ObjectModule::IsDrawOrderSorted() {
    CCsGuard lock(m_drawLock);
    DWORD layer = 0;
    double z = -9999999.0;
    for (Node* n = m_pDrawFirst; n; n = n->nextDraw) {
        // Checks the geometry copies, unlike IsKeptOrderSorted, and lets equal depths pass
        // whatever their ids. Depth starts afresh when the layer rises: depths 1 and 5 in layer 0
        // followed by 2 in layer 1 are in order.
        const ObjectGeometry& g = n->geometry;
        if (g.layer < layer) return 0;
        if (g.layer > layer) {
            layer = g.layer;
        } else if (g.z < z) {
            return 0;
        }
        z = g.z;
    }
    return 1;
}

BaseObject* ObjectModule::HitTest(LONG x, LONG y) {
    CCsGuard lock(m_drawLock);
    // From window to view coordinates: with the view's left edge at -400, window x 5 becomes -395.
    LONG px = x + m_view.left, py = y + m_view.top;
    BaseObject* best = nullptr;
    DWORD bestLayer = 0;
    double bestZ = m_dHitFloor;
    for (Node* n = m_pDrawFirst; n; n = n->nextDraw) {
        BaseObject* obj = n->object;
        DWORD flags = obj->GetFlags();
        if (!(flags & OF_INPUT) || (flags & OF_HIT_PROXY)) continue;
        if (!obj->HitTest(px, py)) continue;
        // Layer and depth are asked of the object now, because a reported change does not move it
        // in the list until it is placed again.
        DWORD layer = obj->GetLayer();
        double z = obj->GetZ();
        // The floor acts within layer 0 alone, as any hit in a higher layer wins at once. On a
        // full tie the object met first stays.
        if (layer > bestLayer || (layer == bestLayer && z > bestZ)) {
            best = obj;
            bestLayer = layer;
            bestZ = z;
        }
    }
    return best;
}

// ---------------------------------------------------------------- redraw

void ObjectModule::AddDirtyRect(const RECT& rc) {
    RECT r;
    if (!IntersectRects(&r, rc, m_view)) return;
    // RefreshObject and others call this while already holding m_drawLock, so the lock must let
    // the same thread enter again.
    CCsGuard lock(m_drawLock);
    // Stops at the first entry that covers the new rectangle, is covered by it, or shares its full
    // width or height. The last case also bridges a gap: 0 to 10 across, rows 0 to 5 and 20 to 25
    // become rows 0 to 25. Later entries are not compared again, so the list may hold overlaps.
    for (RECT& e : m_dirty) {
        RECT u = UnionRects(r, e);
        if (SameRect(u, r)) {
            e = r;
            return;
        }
        if (SameRect(u, e)) return;
        if ((r.left == e.left && r.right == e.right) || (r.top == e.top && r.bottom == e.bottom)) {
            e = u;
            return;
        }
    }
    m_dirty.push_back(r);
}

void ObjectModule::RedrawAll() {
    // Marking the whole view makes Redraw find work at once, without waiting for the next Process.
    AddDirtyRect(m_view);
    Redraw();
}

void ObjectModule::Redraw() {
    // The front() call further down relies on the list not being empty.
    if (m_dirty.empty() || !m_pItemPool) return;
    if (GetWindowHost()->IsMainWindowIconic()) return;  // dirty rectangles wait for the restore
    PaintJob* job;
    {
        CCsGuard lock(m_drawLock);
        // A returned job is reused with the capacity its store has grown to; a new one is made
        // while none is back.
        if (m_spareJobs.empty()) {
            job = new PaintJob();
        } else {
            job = m_spareJobs.back();
            m_spareJobs.pop_back();
        }
        job->centerX = m_nViewCenterX;
        job->centerY = m_nViewCenterY;
        job->pool = m_pItemPool;
        job->owner = this;
        job->first = nullptr;
        job->store.clear();
        const LONG vx = m_view.left, vy = m_view.top;
        // Full redraw skips the tests per object and paints the whole window, but a step without
        // dirty rectangles still paints nothing.
        if (m_bFullRedraw) {
            job->store.push_back(RECT{0, 0, m_view.right - m_view.left, m_view.bottom - m_view.top});
        } else {
            for (const RECT& d : m_dirty)
                job->store.push_back(RECT{d.left - vx, d.top - vy, d.right - vx, d.bottom - vy});
        }
        RECT dirtyBox = m_dirty.front();
        // One box around all dirty rectangles lets an object far from them be skipped with a
        // single test.
        for (const RECT& d : m_dirty) dirtyBox = UnionRects(dirtyBox, d);
        PaintItem* last = nullptr;
        for (Node* n = m_pDrawFirst; n; n = n->nextDraw) {
            PictureFrameBase* frame = n->object->GetPictureFrame();
            if (!frame) continue;
            ObjectGeometry g;
            n->object->GetGeometry(&g);
            if (!m_bFullRedraw) {
                // The reach rectangle rules out most pairs before the exact test.
                RECT reach = GetObjectReachRect(g);
                if (!RectsTouch(reach, dirtyBox)) continue;
                bool meets = false;
                for (const RECT& d : m_dirty) {
                    if (RectsTouch(reach, d) && ObjectIntersectsRect(d, g)) {
                        meets = true;
                        break;
                    }
                }
                if (!meets) continue;
            }
            // The block comes raw from the pool, so each field has to be set here. Items are
            // appended at the end to keep the drawing order.
            PaintItem* item = static_cast<PaintItem*>(m_pItemPool->Alloc(sizeof(PaintItem)));
            item->geometry = g;
            item->geometry.x -= vx;
            item->geometry.y -= vy;
            item->frame = frame;
            item->next = nullptr;
            (last ? last->next : job->first) = item;
            last = item;
        }
        // Taken after the store is filled, because a push_back may move its buffer and leave an
        // earlier pointer dangling.
        job->rects = job->store.data();
        job->rectCount = static_cast<int>(job->store.size());
        m_dirty.clear();
    }
    if (GetModule(MID_PAINT)) {
        BaseModule::SendMessage(MID_PAINT, MM_PAINT_JOB, reinterpret_cast<uintptr_t>(job), 0);
    } else {
        FreePaintJob(job);  // nobody to paint: the job is not lost
    }
}

void ObjectModule::RecyclePaintJob(PaintJob* pJob) {
    m_spareJobs.push_back(pJob);
}

void FreePaintJob(PaintJob* pJob) {
    if (!pJob) return;
    for (PaintItem* item = pJob->first; item;) {
        // Read before the item is freed, since its link cannot be used afterwards.
        PaintItem* next = item->next;
        if (pJob->pool) pJob->pool->Free(item);
        item = next;
    }
    pJob->first = nullptr;
    pJob->rects = nullptr;
    pJob->rectCount = 0;
    // A job without an owner is deleted, so it must have been made with new.
    if (pJob->owner) {
        pJob->owner->RecyclePaintJob(pJob);
    } else {
        delete pJob;
    }
}
