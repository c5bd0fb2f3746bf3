// CParticleEffect: the sparks of the hu effect, stepped by the engine every
// 30 ms until they have faded; the end record goes to the view.
#pragma once

#include "platform/base/WinTypes.h"

class CParticleEffect {
public:
    CParticleEffect() = default;
    virtual ~CParticleEffect() = default;

    // One step at engine time dwNow; FALSE once the effect has ended.
    virtual BOOL Step(DWORD /*dwNow*/) { return FALSE; }
    virtual void Start(int /*nCount*/, int /*x*/, int /*y*/) {}
};
