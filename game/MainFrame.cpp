#include <mutex>

#include "game/MainFrame.h"
#include "platform/win/Window.h"

namespace {

constexpr char kDialogBarClass[] = "MJDialogBar";

}  // namespace

int CMainFrame::OnCreate() {
    if (CreateFrameParts() == -1) return -1;
    return CreateDialogBar() ? 0 : -1;
}

BOOL CMainFrame::CreateDialogBar() {
    static std::once_flag s_once;
    std::call_once(s_once, [] {
        WNDCLASS wc{};
        wc.lpszClassName = kDialogBarClass;
        RegisterClass(&wc);
    });
    m_hDialogBar = CreateWindowEx(0, kDialogBarClass, "", WS_CHILD, 0, 0, 0, 0, GetSafeHwnd());
    return m_hDialogBar != nullptr ? TRUE : FALSE;
}
