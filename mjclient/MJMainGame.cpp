/*
 * Looks up the game context and a free tile sprite, and maps chairs to screen positions.
 * ChairToPosition takes the own seat from the application and matches the chair against the
 * neighbours the other seat functions compute.
 */
#include "mjclient/MJMainGame.h"

#include "framework/app/GameClientApp.h"
#include "mjclient/GameContextInterface.h"
#include "mjclient/MJTileSprite.h"
#include "mjclient/ParticleEffect.h"

CMJMainGame::CMJMainGame() = default;

// The particle blocks go with the view; their pictures are the engine's.
CMJMainGame::~CMJMainGame() = default;

CGameFrameApp* CMJMainGame::GetApplication() {
    return CGameFrameApp::GetApp();
}

IGameContext* CMJMainGame::GetGameContext() {
    auto* pApp = dynamic_cast<CGameClientApp*>(GetApplication());
    return pApp != nullptr ? dynamic_cast<IGameContext*>(pApp->GetGameData2()) : nullptr;
}

CMJTileSprite* CMJMainGame::GetFreeTileSprite() {
    for (CMJTileSprite* pSprite : m_apTilePool) {
        if (pSprite != nullptr && pSprite->m_nPlace == TP_FREE) return pSprite;
    }
    return nullptr;
}

// Chairs to screen positions around the own chair (3 at the bottom).
int CMJMainGame::NextChair(int nChair) {
    return m_nPlayerCount > 0 ? (nChair + 1) % m_nPlayerCount : -1;
}

int CMJMainGame::PrevChair(int nChair) {
    // Adding the count first keeps chair 0 from going negative: with four players it gives 3.
    return m_nPlayerCount > 0 ? (nChair + m_nPlayerCount - 1) % m_nPlayerCount : -1;
}

int CMJMainGame::OppositeChair(int nChair) {
    return (nChair + 2) % 4;
}

int CMJMainGame::ChairToPosition(int nChair) {
    CGameFrameApp* pApp = GetApplication();
    const int nOwn = pApp != nullptr ? pApp->GetMySeat() : -1;
    if (nChair == nOwn) return 3;
    // The order of tests matters with two players: from own seat 0, chair 1 is both next and
    // previous, and gets 0.
    if (nChair == NextChair(nOwn)) return 0;
    if (nChair == PrevChair(nOwn)) return 2;
    if (nChair == OppositeChair(nOwn)) return 1;
    return -1;
}
