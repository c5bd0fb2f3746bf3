#include "framework/app/NoticeIds.h"
#include "game/MyGameApp.h"
#include "game/MyMainGame.h"

DWORD CMyMainGame::OnMessage(MsgRecord* pRecord) {
    if (pRecord != nullptr && pRecord->message == NM_ENTER_REPLY_200) {
        RefreshTableState();
        return 1;
    }
    return CMJMainGame::OnMessage(pRecord);
}

void CMyMainGame::RefreshTableState() {
    CMJMainGame::RefreshTableState();
    auto* pApp = dynamic_cast<CMyGameApp*>(CGameFrameApp::GetApp());
    if (pApp == nullptr) return;
    pApp->RefreshAdvertBar();
    if (!pApp->IsLookOn()) pApp->Connect().RequestWelfareConfig();
}
