/*
 * Runs a thread whose message loop owns a hidden window and the wait box and relays socket
 * messages to a target window. Start blocks on the ready event until Run has built its windows or
 * set m_bStartFailed, and publishes the thread id only on success. PostWaitText and SetTarget
 * reach the loop by posting thread messages, and a heap payload passes to whoever receives it.
 * Stop posts the stop message and joins, so Run has ended before the handles are cleared.
 */
#include "framework/app/GameCommThread.h"

#include <cstring>

#include "framework/app/GameFrameWnd.h"
#include "net/YskSocket.h"
#include "platform/base/Sync.h"
#include "platform/win/Window.h"
#include "util/YskUtil.h"

namespace {

constexpr char kHiddenClass[] = "MJCommThreadWnd";

// A wait text that never reached the thread (it ended first).
void ReleaseWaitText(UINT, WPARAM wParam, LPARAM) {
    delete[] reinterpret_cast<char*>(wParam);
}

}  // namespace

CGameCommThread::CGameCommThread() : m_pReady(std::make_unique<CEvent>(FALSE, TRUE)) {}

CGameCommThread::~CGameCommThread() {
    if (m_hThread != nullptr) Stop(COMM_THREAD_STOP_MS);
}

BOOL CGameCommThread::Start() {
    if (m_hThread != nullptr) return TRUE;
    // Event and flag may still hold the result of an earlier run, so both are reset before the new
    // thread can set them.
    m_pReady->ResetEvent();
    m_bStartFailed.store(false);
    DWORD dwId = 0;
    m_hThread = PlatBeginThread(&CGameCommThread::ThreadMain, this, &dwId);
    if (m_hThread == nullptr) return FALSE;
    CEvent* events[1] = {m_pReady.get()};
    PlatWaitForEvents(events, 1, INFINITE);
    // Run stores the flag before it sets the event, so its value is final here. Joining and
    // clearing the handle lets Start be tried again.
    if (m_bStartFailed.load()) {
        PlatWaitForThread(m_hThread, INFINITE);
        PlatCloseThread(m_hThread);
        m_hThread = nullptr;
        return FALSE;
    }
    m_dwThreadId.store(dwId);
    return TRUE;
}

void CGameCommThread::Stop(DWORD nWaitMs) {
    if (m_hThread == nullptr) return;
    PostThreadMessage(m_dwThreadId.load(), WM_COMM_STOP, 0, 0);
    if (PlatWaitForThread(m_hThread, nWaitMs) != WAIT_OBJECT_0) {
        // Cutting a thread off mid-work would leave its locks and blocks behind.
        WriteLog("communication thread: not ended %lu ms after the stop; waiting for it",
                 static_cast<unsigned long>(nWaitMs));
        PlatWaitForThread(m_hThread, INFINITE);
    }
    PlatCloseThread(m_hThread);
    m_hThread = nullptr;
    m_dwThreadId.store(0);
    m_hBoxWnd.store(nullptr);
}

void CGameCommThread::PostWaitText(const char* pszText, int nSeconds) {
    DWORD dwId = m_dwThreadId.load();
    if (dwId == 0) return;
    char* pCopy = nullptr;
    if (pszText != nullptr) {
        // Bounded, and cut between characters by the box.
        size_t n = strnlen(pszText, COMMDLG_TEXT_CAP - 2);
        // At most 1022 bytes of text and two zeros: a lead byte cut off at the end still finds a
        // zero after it, and the string still ends.
        pCopy = new char[n + 2]();
        memcpy(pCopy, pszText, n);
    }
    // Once posted, the block belongs to the loop, or to ReleaseWaitText if it is never received;
    // it is deleted here only when the post fails.
    if (!PostThreadMessage(dwId, WM_COMM_WAIT_TEXT, reinterpret_cast<WPARAM>(pCopy), nSeconds,
                           &ReleaseWaitText))
        delete[] pCopy;
}

void CGameCommThread::SetTarget(HWND hWnd) {
    DWORD dwId = m_dwThreadId.load();
    if (dwId != 0) PostThreadMessage(dwId, WM_COMM_SET_TARGET, reinterpret_cast<WPARAM>(hWnd), 0);
}

DWORD CGameCommThread::ThreadMain(LPVOID pParam) {
    return static_cast<CGameCommThread*>(pParam)->Run();
}

DWORD CGameCommThread::Run() {
    MSG msg{};
    // Peeking makes the thread's message queue exist, as on Windows, before Start returns and
    // others begin to post to it.
    PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
    static std::once_flag s_once;
    std::call_once(s_once, [] {
        WNDCLASS wc{};
        wc.lpszClassName = kHiddenClass;
        RegisterClass(&wc);
    });
    m_hHidden = CreateWindowEx(0, kHiddenClass, "", WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, nullptr);
    if (m_hHidden == nullptr || !m_dlg.Create(m_hHidden, m_strSkinIni)) {
        if (m_hHidden != nullptr) DestroyWindow(m_hHidden);
        m_hHidden = nullptr;
        m_bStartFailed.store(true);
        m_pReady->SetEvent();
        return 1;
    }
    m_hBoxWnd.store(m_dlg.GetSafeHwnd());
    m_pReady->SetEvent();

    while (GetMessage(&msg, nullptr, 0, 0) > 0) {
        if (msg.hwnd != nullptr) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
            continue;
        }
        // A hook that returns TRUE skips the switch and with it the release below, so it also
        // takes over the message's payload.
        if (PreTranslateThreadMessage(msg)) continue;
        switch (msg.message) {
            case WM_COMM_SET_TARGET:
                m_hTarget.store(reinterpret_cast<HWND>(msg.wParam));
                break;
            case WM_COMM_STOP:
                // Cleared first, so GetWaitWindow gives null from here on, not a window being
                // destroyed.
                m_hBoxWnd.store(nullptr);
                m_dlg.Destroy();
                DestroyWindow(m_hHidden);
                m_hHidden = nullptr;
                return 0;
            case WM_COMM_WAIT_TEXT: {
                char* pText = reinterpret_cast<char*>(msg.wParam);
                if (pText != nullptr)
                    m_dlg.ShowWaitText(pText, static_cast<int>(msg.lParam));
                else
                    m_dlg.Hide();
                delete[] pText;
                break;
            }
            case WM_SOCKET_MESSAGE:
                OnSocketMessage(msg.wParam, msg.lParam);
                break;
            default:
                // Another thread message with a payload is released, not leaked.
                if (msg.pfnRelease != nullptr) msg.pfnRelease(msg.message, msg.wParam, msg.lParam);
                break;
        }
    }
    m_dlg.Destroy();
    if (m_hHidden != nullptr) DestroyWindow(m_hHidden);
    m_hHidden = nullptr;
    return 0;
}

void CGameCommThread::OnSocketMessage(WPARAM wParam, LPARAM lParam) {
    HWND hTarget = m_hTarget.load();
    // The frame window frees what it is handed; nobody else would.
    if (hTarget != nullptr && IsWindow(hTarget) &&
        PostMessage(hTarget, WM_SOCKET_MESSAGE, wParam, lParam, &ReleaseSocketMessage))
        return;
    FreeSocketMessage(wParam, lParam);
}
