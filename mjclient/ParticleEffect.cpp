/*
 * Runs a short-lived particle effect as one timed action. StartParticleEffect fills the caller's
 * block and posts an action record; each step then calls Spawn, Update and Reap on that block, in
 * this order. What lasts between steps lives in the block, so CParticleEffect itself holds no
 * state and one instance can serve several blocks. Update raises the end flag when the anchor has
 * faded or is gone, Reap empties the block in the same step, and the step's result of 1 reports
 * the end.
 */
#include "mjclient/ParticleEffect.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/core/EngineMsg.h"
#include "engine/core/GameCore.h"
#include "engine/core/ObjectModule.h"
#include "engine/objects/GameObject.h"
#include "platform/base/Random.h"

namespace {

constexpr double kParticleDepth = 1000000.0;
// Below this opacity of the anchor the effect is over.
constexpr double kEndOpacity = 0.9;

// Four numbers per particle, in the order they are used.
void DrawNumbers(uint32_t (&n)[4]) {
    if (!PlatRandomBytes(n, sizeof n)) std::memset(n, 0, sizeof n);
}

// The id is looked up afresh on each call, so no pointer to the anchor is held between steps.
BaseObject* Anchor(const CParticleBlock* pBlock) {
    return pBlock->pOwner != nullptr ? pBlock->pOwner->FindObjectById(pBlock->dwAnchorId) : nullptr;
}

// A missing anchor counts as opacity 0, which is below kEndOpacity, so losing the anchor ends the
// effect just as its fading does.
double AnchorOpacity(const CParticleBlock* pBlock) {
    BaseObject* pAnchor = Anchor(pBlock);
    return pAnchor != nullptr ? pAnchor->GetOpacity() : 0.0;
}

struct StepParams {
    CParticleBlock* pBlock;
};

int StepAction(BaseObject* /*pTarget*/, void* pParams, GameCore* pCore, DWORD /*elapsed*/) {
    auto* p = static_cast<StepParams*>(pParams);
    return ParticleEffectStep(p->pBlock, pCore != nullptr ? pCore->GetTime() : 0);
}

}  // namespace

CParticleEffect* CParticleEffect::Instance() {
    static CParticleEffect effect;
    return &effect;
}

void CParticleEffect::Spawn(DWORD dwNow, CParticleBlock* pBlock) {
    // Unsigned subtraction stays right when the clock wraps. A gap of 17 ms gives 17 / 5 = 3
    // particles, and the 2 ms left over are dropped because dwLastSpawn becomes dwNow; a gap of
    // 100 ms gives 6, not 20.
    const DWORD dwSince = dwNow - pBlock->dwLastSpawn;
    const int n = static_cast<int>(std::min<DWORD>(dwSince / kParticleSpawnMs, kMaxParticlesPerStep));
    pBlock->dwLastSpawn = dwNow;
    BaseObject* pAnchor = Anchor(pBlock);
    if (pAnchor == nullptr || pBlock->pOwner == nullptr) return;
    for (int i = 0; i < n; ++i) {
        uint32_t r[4];
        DrawNumbers(r);
        auto* pParticle = new CParticle();
        pParticle->dwBirth = dwNow;
        pParticle->x = pAnchor->GetX() + static_cast<double>(r[0] % 50) - 25.0;
        pParticle->y = pAnchor->GetY() + static_cast<double>(r[1] % 50) - 25.0;
        // The remainder is 0 to 49, so the speed lies between -0.1 and -0.149 pixels per
        // millisecond: at -0.1 a particle stands 20 pixels higher after 200 ms.
        pParticle->dSpeedY = (-100.0 - static_cast<double>(r[2] % 50)) * 0.001;
        pParticle->dwLife = r[3] % 1000;
        BaseObject* pPicture = pBlock->pOwner->CreatePictureObject(&pBlock->image);
        pParticle->pPicture = pPicture;
        if (pPicture != nullptr) {
            pPicture->SetPos(pParticle->x, pParticle->y);
            pPicture->SetZ(kParticleDepth);
            pPicture->SetOpacity(pAnchor->GetOpacity());
            pPicture->Show();
            pPicture->Refresh();
        }
        // Counting up gives each particle of a run its own key; emplace would not insert under a
        // key already taken. A record without a picture goes in too, so that Reap frees it.
        pBlock->particles.emplace(++pBlock->nCounter, pParticle);
    }
}

void CParticleEffect::Update(DWORD dwNow, CParticleBlock* pBlock) {
    const double dAnchor = AnchorOpacity(pBlock);
    for (auto& [key, pParticle] : pBlock->particles) {
        BaseObject* pPicture = pParticle->pPicture;
        if (pPicture == nullptr) continue;
        const DWORD dwAge = dwNow - pParticle->dwBirth;
        // Reckoned from the birth position, which stays unchanged, so uneven steps add up no
        // error.
        pPicture->SetPos(pParticle->x, pParticle->y + static_cast<double>(dwAge) * pParticle->dSpeedY);
        double a = 0.0;
        // A life of 400 at age 100 gives 0.75. A life of 0 is drawn in full at age 0, which also
        // avoids dividing by zero.
        if (dwAge <= pParticle->dwLife)
            a = pParticle->dwLife == 0
                    ? 1.0
                    : 1.0 - static_cast<double>(dwAge) / static_cast<double>(pParticle->dwLife);
        pPicture->SetOpacity(std::min(a, dAnchor));
        pPicture->Refresh();
    }
    if (dAnchor < kEndOpacity) pBlock->bEnded = 1;
}

void CParticleEffect::Reap(DWORD dwNow, CParticleBlock* pBlock) {
    for (auto it = pBlock->particles.begin(); it != pBlock->particles.end();) {
        CParticle* pParticle = it->second;
        // The end flag overrides age. A particle exactly as old as its life stays, at opacity 0,
        // until a later step.
        if (!pBlock->bEnded && dwNow - pParticle->dwBirth <= pParticle->dwLife) {
            ++it;
            continue;
        }
        if (pParticle->pPicture != nullptr && pBlock->pOwner != nullptr)
            pBlock->pOwner->DestroyObject(pParticle->pPicture, TRUE);
        delete pParticle;
        it = pBlock->particles.erase(it);
    }
}

int ParticleEffectStep(CParticleBlock* pBlock, DWORD dwNow) {
    if (pBlock == nullptr) return 1;
    CParticleEffect* pEffect = pBlock->pEffect != nullptr ? pBlock->pEffect : CParticleEffect::Instance();
    pEffect->Spawn(dwNow, pBlock);
    pEffect->Update(dwNow, pBlock);
    pEffect->Reap(dwNow, pBlock);
    if (!pBlock->bEnded) return 0;
    // Reap took every particle once the end flag was set.
    pBlock->bFinished = 1;
    return 1;
}

bool StartParticleEffect(GameObject* pView, CParticleBlock* pBlock, DWORD dwAnchorId, const ImageInfo* pImage,
                         CParticleEffect* pEffect, const MsgRecord* pEnd) {
    if (pView == nullptr || pBlock == nullptr || pImage == nullptr) return false;
    ObjectModule* pModule = pView->GetObjectModule();
    GameCore* pCore = pView->GetGameCore();
    if (pModule == nullptr || pCore == nullptr) return false;
    pBlock->image = *pImage;
    pBlock->pEffect = pEffect;
    pBlock->pOwner = pView;
    pBlock->dwAnchorId = dwAnchorId;
    // Counted from the start of the effect, not from the start of the engine.
    pBlock->dwLastSpawn = pView->GetTime();
    pBlock->nCounter = 0;
    pBlock->bEnded = 0;
    pBlock->bFinished = 0;
    ActionRecord* pRecord = pModule->NewActionRecord();
    if (pRecord == nullptr) return false;
    pRecord->target = nullptr;
    pRecord->interval = static_cast<DWORD>(pView->GetMinActionInterval());
    pRecord->update = StepAction;
    if (pEnd != nullptr) pRecord->message = *pEnd;
    // Only the block's address goes into the record, so each step works on the caller's own block.
    new (pRecord->params) StepParams{pBlock};
    pCore->PostMessage(MID_OBJECT, MM_OBJ_ADD_ACTION, reinterpret_cast<uintptr_t>(pRecord), 0);
    return true;
}
