// Timed actions and action groups of ObjectModule.
#include <cstring>

#include "engine/core/GameCore.h"
#include "engine/core/ObjectModule.h"

namespace {
// Waiting mark of a record whose group became ready during the current run.
constexpr DWORD kReadyNextRun = 2;
}  // namespace

ActionRecord* ObjectModule::NewActionRecord() {
    if (!m_pActionPool) return nullptr;
    ActionRecord* rec = static_cast<ActionRecord*>(m_pActionPool->Alloc(sizeof(ActionRecord)));
    std::memset(static_cast<void*>(rec), 0, sizeof(ActionRecord));
    rec->id = ++m_nActionIds;
    return rec;
}

ActionGroup* ObjectModule::NewActionGroup() {
    if (!m_pGroupPool) return nullptr;
    ActionGroup* g = static_cast<ActionGroup*>(m_pGroupPool->Alloc(sizeof(ActionGroup)));
    std::memset(static_cast<void*>(g), 0, sizeof(ActionGroup));
    g->id = ++m_nActionIds;
    return g;
}

int ObjectModule::GetActionCount() {
    int n = 0;
    for (ActionRecord* r = m_pFirstAction; r; r = r->next) n += r->stopped ? 0 : 1;
    return n;
}

bool ObjectModule::IsGroupReady(const ActionGroup* pGroup) const {
    for (const ActionGroup* g = pGroup; g; g = g->parent) {
        if (g->predecessor) return false;
    }
    return true;
}

void ObjectModule::AddAction(ActionRecord* pRecord) {
    if (!pRecord) return;
    pRecord->next = nullptr;
    if (pRecord->targetId) {
        // Asked for while the target was in the tree: a target destroyed
        // while the record was on its way ends the action unrun.
        if (!GetObjectById(pRecord->targetId)) pRecord->stopped = 1;
    } else if (pRecord->target) {
        pRecord->targetId = pRecord->target->GetId();
    }
    (m_pLastAction ? m_pLastAction->next : m_pFirstAction) = pRecord;
    m_pLastAction = pRecord;
    pRecord->group = m_pCurrentGroup;
    if (m_pCurrentGroup) {
        ++m_pCurrentGroup->pending;
        if (!IsGroupReady(m_pCurrentGroup)) pRecord->waiting = 1;
    }
}

void ObjectModule::RemoveChild(ActionGroup* pParent, ActionGroup* pChild) {
    ReplaceChild(pParent, pChild, nullptr);
}

// Puts pNew in pOld's place in the parent's child list, or unlinks pOld when pNew is null.
void ObjectModule::ReplaceChild(ActionGroup* pParent, ActionGroup* pOld, ActionGroup* pNew) {
    if (!pParent) return;
    for (ActionGroup** link = &pParent->firstChild; *link; link = &(*link)->nextSibling) {
        if (*link != pOld) continue;
        if (pNew) {
            pNew->nextSibling = pOld->nextSibling;
            *link = pNew;
        } else {
            *link = pOld->nextSibling;
        }
        pOld->nextSibling = nullptr;
        return;
    }
}

void ObjectModule::BeginGroup(ActionGroup* pGroup) {
    if (!pGroup) return;
    pGroup->parent = m_pCurrentGroup;
    pGroup->predecessor = nullptr;
    pGroup->pending = 0;
    if (m_pCurrentGroup) {
        ++m_pCurrentGroup->pending;
        ActionGroup** link = &m_pCurrentGroup->firstChild;
        while (*link) link = &(*link)->nextSibling;
        *link = pGroup;
        pGroup->nextSibling = nullptr;
    }
    m_pCurrentGroup = pGroup;
}

void ObjectModule::NextGroup(ActionGroup* pGroup) {
    if (!pGroup) return;
    ActionGroup* cur = m_pCurrentGroup;
    if (!cur) {
        BaseModule::PostMessage(MID_ERROR, MM_REPORT_ERROR,
                                reinterpret_cast<uintptr_t>("can't NextGroup without BeginGroup!"), 0);
        return;
    }
    if (cur->pending == 0) {
        // Nothing was added to the current group: the new one takes its place.
        if (cur->predecessor) cur->predecessor->successor = pGroup;
        *pGroup = *cur;
        ReplaceChild(cur->parent, cur, pGroup);
        for (ActionGroup* c = pGroup->firstChild; c; c = c->nextSibling) c->parent = pGroup;
        m_pGroupPool->Free(cur);
    } else {
        cur->successor = pGroup;
        pGroup->predecessor = cur;
        pGroup->parent = cur->parent;  // the chain counts once in its parent
    }
    pGroup->pending = 0;
    m_pCurrentGroup = pGroup;
}

void ObjectModule::EndGroup() {
    ActionGroup* cur = m_pCurrentGroup;
    if (!cur) {
        BaseModule::PostMessage(MID_ERROR, MM_REPORT_ERROR,
                                reinterpret_cast<uintptr_t>("can't EndGroup without BeginGroup!"), 0);
        return;
    }
    m_pCurrentGroup = cur->parent;
    if (cur->pending > 0) return;  // finishes later by itself
    if (cur->predecessor) {
        cur->predecessor->successor = nullptr;
    } else if (cur->parent) {
        --cur->parent->pending;
        RemoveChild(cur->parent, cur);
    }
    m_pGroupPool->Free(cur);
}

void ObjectModule::UnwaitGroup(ActionGroup* pGroup) {
    // A group that becomes ready during a run starts at the following run.
    for (ActionRecord* r = m_pFirstAction; r; r = r->next) {
        if (r->group == pGroup && r->waiting) r->waiting = kReadyNextRun;
    }
    for (ActionGroup* c = pGroup->firstChild; c; c = c->nextSibling) {
        if (!c->predecessor) UnwaitGroup(c);
    }
}

void ObjectModule::CompleteGroup(ActionGroup* pGroup) {
    // A group still open (current) is finished by EndGroup or replaced by NextGroup.
    if (pGroup == m_pCurrentGroup) return;
    ActionGroup* parent = pGroup->parent;
    ActionGroup* succ = pGroup->successor;
    if (succ) {
        succ->predecessor = nullptr;
        UnwaitGroup(succ);
    }
    // The successor becomes the chain's head in the parent's child list, so no
    // walk of that list ever reaches the freed block.
    ReplaceChild(parent, pGroup, succ);
    m_pGroupPool->Free(pGroup);
    if (parent && !succ && --parent->pending == 0) CompleteGroup(parent);
}

void ObjectModule::StopAction(uint64_t id) {
    for (ActionRecord* r = m_pFirstAction; r; r = r->next) {
        if (r->id == id) {
            r->stopped = 1;
            return;
        }
    }
}

bool ObjectModule::IsInGroupTree(const ActionGroup* pGroup, const ActionGroup* pWithin) {
    // Upwards through parents and predecessors: a member of a child group or
    // of a successor reaches the group. Only live groups are walked.
    for (; pGroup; pGroup = pGroup->parent) {
        // A chain shares its parent, so the parents' walk covers the predecessors' too.
        for (const ActionGroup* g = pGroup; g; g = g->predecessor) {
            if (g == pWithin) return true;
        }
    }
    return false;
}

void ObjectModule::StopGroup(ActionGroup* pGroup) {
    // The caller's pointer is only compared, never followed: a group that has
    // completed since it was handed out went back to the pool.
    if (!pGroup) return;
    for (ActionRecord* r = m_pFirstAction; r; r = r->next) {
        if (!r->stopped && IsInGroupTree(r->group, pGroup)) r->stopped = 1;
    }
}

void ObjectModule::StopActionsOf(DWORD objectId) {
    if (objectId == 0) return;
    // By the id kept in the record: a record without a target (a delayed event)
    // or whose target is gone is never dereferenced here.
    for (ActionRecord* r = m_pFirstAction; r; r = r->next) {
        if (!r->stopped && r->targetId == objectId) r->stopped = 1;
    }
}

DWORD ObjectModule::ReleaseActionMessage(ActionRecord* pRecord) {
    if (!pRecord || !pRecord->targetId) return 0;
    // The target is looked up now: it may have been destroyed while the action ran.
    BaseObject* target = GetObjectById(pRecord->targetId);
    return target ? target->OnMessageDone(&pRecord->message) : 0;
}

void ObjectModule::EndAction(ActionRecord* pRecord, bool bWithMessage) {
    if (bWithMessage && pRecord->message.message) DeliverMessage(&pRecord->message);
    if (pRecord->message.message) ReleaseActionMessage(pRecord);
    if (ActionGroup* g = pRecord->group) {
        if (g->pending > 0 && --g->pending == 0) CompleteGroup(g);
    }
    m_pActionPool->Free(pRecord);
}

void ObjectModule::RunActions() {
    const DWORD now = GetLastRunTime();
    for (ActionRecord* r = m_pFirstAction; r; r = r->next) {
        if (r->waiting == kReadyNextRun) r->waiting = 0;
    }
    ActionRecord* prev = nullptr;
    ActionRecord* rec = m_pFirstAction;
    while (rec) {
        if (rec->waiting) {
            prev = rec;
            rec = rec->next;
            continue;
        }
        bool bEnd = false, bWithMessage = false;
        if (rec->stopped) {
            bEnd = true;
        } else {
            bool bRun = false;
            if (rec->startTime == 0) {
                rec->startTime = rec->lastTime = now;
                bRun = true;
            } else if (now - rec->lastTime >= rec->interval) {  // wrapping difference, as the modules use
                rec->lastTime = now;
                bRun = true;
            }
            if (bRun) {
                int done = rec->update ? rec->update(rec->target, rec->params, GetCore(),
                                                     rec->lastTime - rec->startTime)
                                       : 1;
                bEnd = bWithMessage = done != 0;
            }
        }
        if (!bEnd) {
            prev = rec;
            rec = rec->next;
            continue;
        }
        (prev ? prev->next : m_pFirstAction) = rec->next;
        if (m_pLastAction == rec) m_pLastAction = prev;
        rec->next = nullptr;
        EndAction(rec, bWithMessage);
        // Ending may have added records at the end; prev is still linked.
        rec = prev ? prev->next : m_pFirstAction;
    }
}

void ObjectModule::ForgetActions() {
    m_pFirstAction = m_pLastAction = nullptr;
    m_pCurrentGroup = nullptr;
}
