/*
 * Builds the main window in two steps, the framework's parts and then a zero-size child; either
 * failing fails creation. When the link drops, an online player's running hand goes to the
 * application's network-error path. Other cases go to the framework's handler.
 */
#include <mutex>

#include "game/MainFrame.h"

#include "framework/app/GameClientApp.h"
#include "platform/win/Window.h"
#include "util/YskUtil.h"

namespace {

constexpr char kDialogBarClass[] = "MJDialogBar";

}  // namespace

int CMainFrame::OnCreate() {
    if (CreateFrameParts() == -1) return -1;
    return CreateDialogBar() ? 0 : -1;
}

BOOL CMainFrame::CreateDialogBar() {
    static std::once_flag s_once;
    // A window class name can be registered only once per process, so later frames reuse the first
    // registration.
    std::call_once(s_once, [] {
        WNDCLASS wc{};
        wc.lpszClassName = kDialogBarClass;
        RegisterClass(&wc);
    });
    m_hDialogBar = CreateWindowEx(0, kDialogBarClass, "", WS_CHILD, 0, 0, 0, 0, GetSafeHwnd());
    return m_hDialogBar != nullptr ? TRUE : FALSE;
}

void CMainFrame::OnDisconnect() {
    auto* pApp = dynamic_cast<CGameClientApp*>(CGameFrameApp::GetApp());
    if (pApp == nullptr || pApp->IsOffline() || pApp->IsLookOn() || !pApp->IsRoundRunning() ||
        GetSafeHwnd() == nullptr) {
        CGameFrameWnd::OnDisconnect();
        return;
    }
    WriteLog(
        "link lost during the hand: network failure, the table rebuilt, the game starts again on closing");
    pApp->SetLostWhilePlaying(TRUE);
    // The link goes first: the rebuild's requests then fail at once.
    pApp->DisconnectServer();
    pApp->OnNetworkError();
}
