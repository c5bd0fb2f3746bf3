/*
 * Runs the program around one registered application object: PlatRunApp stores the command line,
 * calls InitInstance, pumps messages until WM_QUIT and finishes with ExitInstance. The object
 * registers itself on construction, so it must exist before PlatRunApp is called. The command line
 * sits behind its own mutex.
 */
#include "platform/win/AppRunner.h"

#include <atomic>
#include <mutex>

#include "platform/base/MessageBox.h"
#include "platform/win/WaitBoxHost.h"
#include "platform/win/WinImpl.h"
#include "platform/win/Window.h"

namespace {

std::atomic<CPlatWinApp*> g_pApp{nullptr};
std::mutex g_lineMutex;
std::string& CommandLine() {
    // Never deleted, so a pointer from GetCommandLine is not invalidated by static destruction at
    // exit.
    static std::string* s_line = new std::string();
    return *s_line;
}
std::atomic<bool> g_failSocketInit{false};

}  // namespace

CPlatWinApp::CPlatWinApp() {
    g_pApp.store(this);
}

CPlatWinApp::~CPlatWinApp() {
    CPlatWinApp* self = this;
    // Clears the pointer only if it still names this object; destroying an older one leaves a
    // newer one registered.
    g_pApp.compare_exchange_strong(self, nullptr);
}

void CPlatWinApp::OnLoopMessage(const MSG& msg) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
}

void CPlatWinApp::SetMainWindowHandle(HWND hWnd) {
    m_hMainWnd = hWnd;
    SetAppMainWindow(hWnd);
}

CPlatWinApp* AfxGetApp() {
    return g_pApp.load();
}

int PlatRunMessageLoop() {
    CPlatWinApp* pApp = AfxGetApp();
    MSG msg{};
    for (;;) {
        PlatPresentWaitBox();
        BOOL r = GetMessage(&msg, nullptr, 0, 0);
        if (r == 0) break;
        if (r < 0) continue;
        // This message has done its work by waking GetMessage: the next turn presents the box, and
        // the application never sees it.
        if (msg.hwnd == nullptr && msg.message == WM_PLAT_WAITBOX_CHANGED) continue;
        if (pApp != nullptr)
            pApp->OnLoopMessage(msg);
        else
            DispatchMessage(&msg);
    }
    // The loop ends on WM_QUIT, whose wParam carries the exit code.
    return static_cast<int>(msg.wParam);
}

int PlatRunApp(int argc, char** argv) {
    PlatSetCommandLine(argc, argv);
    CPlatWinApp* pApp = AfxGetApp();
    if (pApp == nullptr) return 1;
    // The queue exists before anything is posted to this thread.
    MSG peek;
    PeekMessage(&peek, nullptr, 0, 0, PM_NOREMOVE);
    BOOL bStarted = pApp->InitInstance();
    // Stored before ExitInstance runs, because its default answers this member.
    if (bStarted) pApp->m_nExitCode = PlatRunMessageLoop();
    int nCode = pApp->ExitInstance();
    if (!bStarted && nCode == 0) nCode = 1;
    return nCode;
}

const char* GetCommandLine() {
    std::lock_guard<std::mutex> lock(g_lineMutex);
    return CommandLine().c_str();
}

void PlatSetCommandLine(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc && argv != nullptr; ++i) {
        // Arguments "app", "a", "b" give "a b". No quotes are added, so a blank inside an argument
        // looks like a separator.
        if (i > 1) line += ' ';
        line += argv[i] != nullptr ? argv[i] : "";
    }
    std::lock_guard<std::mutex> lock(g_lineMutex);
    CommandLine() = line;
}

void PlatSetCommandLineText(const char* pszLine) {
    std::lock_guard<std::mutex> lock(g_lineMutex);
    CommandLine() = pszLine != nullptr ? pszLine : "";
}

BOOL AfxSocketInit() {
    return g_failSocketInit.load() ? FALSE : TRUE;
}

void PlatFailSocketInitForTest(BOOL bFail) {
    g_failSocketInit.store(bFail != FALSE);
}

int AfxMessageBox(const char* pszText, UINT nType) {
    return MessageBox(GetAppMainWindow(), pszText, "", nType);
}

void Sleep(DWORD dwMs) {
    // Never signalled: the wait runs its time, presenting the wait box.
    CEvent never(FALSE, TRUE);
    CEvent* events[1] = {&never};
    PlatWaitForEvents(events, 1, dwMs);
}

void PlatSetScreenSizeForTest(int cx, int cy) {
    winimpl::EnsureVideo();
    std::lock_guard<std::mutex> lock(winimpl::S().mu);
    winimpl::S().screen = RECT{0, 0, cx, cy};
    winimpl::S().work = RECT{0, 0, cx, cy};
}
