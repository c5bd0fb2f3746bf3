// Bodies of the framework classes that are not yet built out: the parts every
// later layer already calls.
#include "framework/app/GameCommThread.h"
#include "framework/app/GameFrameApp.h"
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
