#include "framework/app/HeapNotice.h"

#include <cstring>

#include "engine/core/EngineMsg.h"
#include "engine/core/ObjectModule.h"

namespace {

// The record travels first, so the module's MsgRecord* is the courier itself.
struct HeapCourier {
    MsgRecord record;
    DWORD dwTarget;
    ObjectModule* pModule;
    HeapNoticeFreeFn pfnFree;
};

// Runs after the object module's delivery attempt. Object ids are never
// reused, so a target that exists now is the one that got the record.
void AfterDelivery(int, MsgRecord* pRecord, int) {
    HeapCourier* pCourier = reinterpret_cast<HeapCourier*>(pRecord);
    if (pCourier->pModule->GetObjectById(pCourier->dwTarget) == nullptr && pCourier->pfnFree != nullptr)
        pCourier->pfnFree(reinterpret_cast<void*>(pCourier->record.param1));
    delete pCourier;
}

}  // namespace

void MJ_FreeByteBlock(void* pBlock) {
    delete[] static_cast<BYTE*>(pBlock);
}

char* MJ_HeapText(const char* pszText) {
    size_t n = pszText == nullptr ? 0 : std::strlen(pszText);
    char* p = new char[n + 1];
    if (n > 0) std::memcpy(p, pszText, n);
    p[n] = 0;
    return p;
}

BOOL MJ_PostHeapNotice(BaseObject* pSender, DWORD dwTarget, DWORD dwNotice, void* pBlock, uintptr_t p2,
                       HeapNoticeFreeFn pfnFree) {
    ObjectModule* pModule = pSender == nullptr ? nullptr : pSender->GetObjectModule();
    if (pModule == nullptr || !pSender->IsRegistered()) {
        if (pfnFree != nullptr && pBlock != nullptr) pfnFree(pBlock);
        return FALSE;
    }
    HeapCourier* pCourier = new HeapCourier{
        {dwTarget, dwNotice, reinterpret_cast<uintptr_t>(pBlock), p2}, dwTarget, pModule, pfnFree};
    pModule->PostMessage(MID_OBJECT, MM_OBJ_DELIVER_FREE, reinterpret_cast<uintptr_t>(&pCourier->record),
                         reinterpret_cast<uintptr_t>(&AfterDelivery));
    return TRUE;
}
