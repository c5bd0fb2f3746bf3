#include "mjclient/MJMainGame.h"

#include "framework/app/GameClientApp.h"
#include "mjclient/GameContextInterface.h"
#include "mjclient/MJTileSprite.h"

CMJMainGame::CMJMainGame() = default;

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
