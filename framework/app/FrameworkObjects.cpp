// Bodies of the framework classes that are not yet built out: the parts every
// later layer already calls.
#include "framework/app/GameCommThread.h"
#include "framework/app/GameFrameApp.h"
#include "framework/app/MainGame.h"
#include "framework/app/NoticeIds.h"
#include "framework/app/ServerNotifyHandler.h"
#include "platform/base/Clock.h"

namespace {
CGameCommThread* g_pCommThread = nullptr;
}

CGameCommThread* MJ_GetCommThread() {
    return g_pCommThread;
}

void MJ_SetCommThread(CGameCommThread* pThread) {
    g_pCommThread = pThread;
}

void CServerNotifyHandler::NoteLastNotify(DWORD dwCode, const BYTE*, DWORD nLength) {
    m_adwLast[0] = dwCode;
    m_adwLast[1] = 0;
    m_adwLast[2] = nLength;
    m_adwLast[3] = GetTickCount();
}

DWORD CMainGame::OnMessage(MsgRecord* pRecord) {
    // Framework notices only; every id is taken.
    return pRecord == nullptr ? 0 : 1;
}

IGameQuitWords* CMainGame::GetAppGameData() {
    CGameFrameApp* pApp = CGameFrameApp::GetApp();
    return pApp == nullptr ? nullptr : pApp->GetGameData();
}

CGameFrame* CMainGame::GetAppGameFrame() {
    CGameFrameApp* pApp = CGameFrameApp::GetApp();
    return pApp == nullptr ? nullptr : pApp->GetGameFrame();
}

MessageQueueControl* CMainGame::GetMatchMessageQueue() {
    return nullptr;
}
