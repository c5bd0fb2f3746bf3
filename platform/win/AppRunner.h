// The application runner: one global application object, its InitInstance,
// the user-interface thread's message loop and its ExitInstance, run by the
// program's main(). ExitInstance runs on every path, also when InitInstance
// fails. PostQuitMessage ends the loop; WM_CLOSE is a message for the main
// window like any other.
//
// Also here: the command line of the process, the socket start-up check,
// message boxes owned by the main window, the user-interface thread's sleep
// (a platform wait, so the wait box stays presented) and the process's own
// start again as an argv spawn.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/base/CString.h"
#include "platform/win/WinDefs.h"

class CPlatWinApp {
public:
    CPlatWinApp();
    virtual ~CPlatWinApp();
    CPlatWinApp(const CPlatWinApp&) = delete;
    CPlatWinApp& operator=(const CPlatWinApp&) = delete;

    // FALSE ends the program (after ExitInstance).
    virtual BOOL InitInstance() { return TRUE; }
    // Answers the process's exit code.
    virtual int ExitInstance() { return m_nExitCode; }
    // One message of the loop; the default translates and dispatches it.
    virtual void OnLoopMessage(const MSG& msg);

    HWND GetMainWindowHandle() const { return m_hMainWnd; }
    // Also the window layer's main window (message boxes, the wait box).
    void SetMainWindowHandle(HWND hWnd);

protected:
    int m_nExitCode = 0;  // WM_QUIT's code once the loop has ended

private:
    friend int PlatRunApp(int argc, char** argv);
    HWND m_hMainWnd = nullptr;
};

// The one application object (the last one constructed and not yet destroyed).
CPlatWinApp* AfxGetApp();

// Sets the command line from main's arguments, runs InitInstance, the loop
// while it succeeded, and ExitInstance; answers ExitInstance's code (1 when
// InitInstance failed and ExitInstance answered 0). Without an application
// object: 1.
int PlatRunApp(int argc, char** argv);
// The loop alone, until WM_QUIT; answers its code. Before each wait the wait
// box is presented when it changed.
int PlatRunMessageLoop();

// The arguments after the program's name joined by blanks (GBK as given).
const char* GetCommandLine();
// Tests and the runner: the command line from an argument vector (argv[0]
// is the program and not part of it) or as one text.
void PlatSetCommandLine(int argc, char** argv);
void PlatSetCommandLineText(const char* pszLine);

// Sockets need no start-up here: TRUE unless a test made it fail.
BOOL AfxSocketInit();
void PlatFailSocketInitForTest(BOOL bFail);

// A box owned by the main window (the message-box hook answers in tests).
int AfxMessageBox(const char* pszText, UINT nType = 0);

// The user-interface thread's pause: a platform wait that presents the wait
// box meanwhile and dispatches nothing. Real time.
void Sleep(DWORD dwMs);

// Screen size the metrics answer from now on (a fake display for tests;
// they set the earlier size back).
void PlatSetScreenSizeForTest(int cx, int cy);
