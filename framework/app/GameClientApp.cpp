/*
 * Supplies the application's start, its sound playing unless silenced, and its answer to a network
 * failure.
 */
#include "framework/app/GameClientApp.h"

#include "framework/app/MainGame.h"
#include "framework/app/PlatformUtil.h"

BOOL CGameClientApp::InitInstance() {
    BeforeInitInstance();
    return CGameFrameApp::InitInstance();
}

int CGameClientApp::PlayResourceSound(int nId, DWORD dwFlags) {
    int nSilent = IsSilent();
    if (nSilent != 0) return nSilent;
    return PlaySoundResource(static_cast<UINT>(nId), static_cast<UINT>(dwFlags));
}

void CGameClientApp::OnNetworkError() {
    if (IsOffline()) return;
    if (CMainGame* pMainGame = GetMainGame()) {
        pMainGame->NetworkErrorHook1();
        pMainGame->NetworkErrorHook2();
    }
    // Reached without a main game too, so the relaunch and the message do not depend on the hooks
    // above.
    SetRelaunchOnExit(TRUE);
    ShowConfirmBox("您的网络出现了异常，请重新登录大厅。", 10, 0, nullptr);
}
