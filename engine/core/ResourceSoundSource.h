// The music module's sounds from the resource module of the same core: a
// sound's bytes are the resource's own (loaded on first use, kept by the
// resource module), its extension the resource's. The resource module is
// found by id on every call, never kept.
#pragma once

#include "engine/core/MusicModule.h"

class GameCore;

class ResourceSoundSource : public ISoundSource {
public:
    explicit ResourceSoundSource(GameCore* pCore) : m_pCore(pCore) {}
    bool GetSound(const NameKey& key, const BYTE** ppData, DWORD* pdwSize, DWORD* pdwExtKey) override;

private:
    GameCore* m_pCore;
};
