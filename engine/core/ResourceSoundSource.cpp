/*
 * Looks a sound up by key in the core's resource module and hands out that module's own bytes,
 * with no copy made here.
 */
#include "engine/core/ResourceSoundSource.h"

#include "engine/core/GameCore.h"
#include "engine/core/ResourceModule.h"

bool ResourceSoundSource::GetSound(const NameKey& key, const BYTE** ppData, DWORD* pdwSize,
                                   DWORD* pdwExtKey) {
    ResourceModule* res = m_pCore ? dynamic_cast<ResourceModule*>(m_pCore->GetModule(MID_RESOURCE)) : nullptr;
    if (!res || !res->Contains(key)) return false;
    const ResourceRecord* rec = res->GetResource(key);
    DWORD size = 0;
    const BYTE* data = res->GetData(key, &size);
    // The outputs are written only past this check, so failure leaves them untouched.
    if (!rec || !data) return false;
    *ppData = data;
    *pdwSize = size;
    *pdwExtKey = rec->dwExtKey;
    return true;
}
