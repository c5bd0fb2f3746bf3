// CParticleEffect: the sparks that rise from the sort picture while the own
// hand is sorted. An effect runs as one timed action of the object module,
// stepped every action interval: new particles are spawned under the sort
// picture, the living ones rise and fade, the old ones are destroyed. It ends
// once the sort picture has faded below 0.9; its end record goes out then.
#pragma once

#include <cstdint>
#include <map>

#include "engine/core/EngineMsg.h"
#include "engine/core/EngineTypes.h"
#include "engine/graphics/PictureData.h"
#include "platform/base/WinTypes.h"

class BaseObject;
class CParticleEffect;
class GameObject;

struct CParticle {
    BaseObject* pPicture = nullptr;
    DWORD dwBirth = 0;
    DWORD dwLife = 0;
    double x = 0.0;
    double y = 0.0;
    double dUnused = 0.0;
    // Pixels per millisecond (negative: upwards).
    double dSpeedY = 0.0;
};

// One running effect.
struct CParticleBlock {
    CParticleBlock() = default;
    // The records only: their pictures are the engine's.
    ~CParticleBlock() {
        for (auto& entry : particles) delete entry.second;
    }
    CParticleBlock(const CParticleBlock&) = delete;
    CParticleBlock& operator=(const CParticleBlock&) = delete;

    ImageInfo image{};
    CParticleEffect* pEffect = nullptr;
    // The view that creates the pictures, and the picture they follow.
    GameObject* pOwner = nullptr;
    DWORD dwAnchorId = 0;
    DWORD dwLastSpawn = 0;
    int nCounter = 0;
    std::map<int, CParticle*> particles;
    int bEnded = 0;
    // The action stepping this block is over; the owner may free it.
    int bFinished = 0;
};

// A step spawns one particle per this many milliseconds since the last one...
constexpr DWORD kParticleSpawnMs = 5;
// ...but never more than one action interval's worth (30 ms): a late first
// step or a stalled engine does not make thousands of pictures at once.
constexpr int kMaxParticlesPerStep = 6;

class CParticleEffect {
public:
    CParticleEffect() = default;
    virtual ~CParticleEffect() = default;

    virtual void Spawn(DWORD dwNow, CParticleBlock* pBlock);
    virtual void Update(DWORD dwNow, CParticleBlock* pBlock);
    virtual void Reap(DWORD dwNow, CParticleBlock* pBlock);

    // The one instance, made on first use.
    static CParticleEffect* Instance();
};

// One step of the block: spawn, update, reap; 1 once the effect has ended
// (every particle destroyed and freed).
int ParticleEffectStep(CParticleBlock* pBlock, DWORD dwNow);

// Starts an effect of the view: particles of the image that follow the
// anchor picture (by id). pEnd (may be null) goes out when it ends. The
// caller keeps the block (its particles are freed when the effect ends);
// the block must outlive the action, so the view frees it only once
// bFinished is set, or when the engine is gone. False when nothing was
// scheduled.
bool StartParticleEffect(GameObject* pView, CParticleBlock* pBlock, DWORD dwAnchorId, const ImageInfo* pImage,
                         CParticleEffect* pEffect, const MsgRecord* pEnd);
