// MainGame's replay object: made only when the application is in replay mode
// or in a replay room, of the variant of its mode.
#include "framework/app/GameFrameApp.h"
#include "framework/app/MainGame.h"
#include "framework/replay/GameReplay.h"

void CMainGame::CreateReplay() {
    CGameFrameApp* pApp = CGameFrameApp::GetApp();
    if (pApp == nullptr || m_pReplay != nullptr) return;
    if (!pApp->IsReplayMode() && !pApp->IsReplayRoom()) return;
    CReplayPlayer* pReplay = nullptr;
    if (pApp->IsMatch())
        pReplay = new CGameReplayEx();
    else
        pReplay = new CGameReplay();
    AddObject(pReplay);
    m_pReplay = pReplay;
    pReplay->SetZ(10000.0);
    pReplay->SetMaxStepDelay(5000);
    if (pApp->IsReplayMode())
        pReplay->Show();
    else
        pReplay->Hide();
    pReplay->Refresh();
}
