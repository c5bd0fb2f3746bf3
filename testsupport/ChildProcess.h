// Test support: a helper program started with an argument vector (no shell),
// its output in a file, stopped and reaped by the test.
#pragma once

#include <string>
#include <vector>

#include "platform/base/WinTypes.h"

class CChildProcess {
public:
    CChildProcess() = default;
    ~CChildProcess();
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;

    // Starts argv[0] (looked up in PATH) with stdout and stderr appended to pszLog.
    BOOL Start(const std::vector<std::string>& argv, const char* pszLog);
    // TRUE while the program runs; waits up to dwMs for it to end first.
    BOOL IsRunning(DWORD dwMs = 0);
    // SIGTERM, then SIGKILL after dwMs; reaps it.
    void Stop(DWORD dwMs = 2000);
    int ExitStatus() const { return m_nStatus; }
    // The running program's process id (-1 when none runs).
    int GetPid() const { return m_pid; }

private:
    int m_pid = -1;
    int m_pidFd = -1;
    int m_nStatus = -1;
};

// TRUE when an executable of that name is in PATH (or the path exists).
BOOL MJ_FindProgram(const char* pszName, std::string* pPath = nullptr);

// A port on 127.0.0.1 that was free a moment ago.
WORD MJ_FreeLoopbackPort();

// Waits until something accepts connections on 127.0.0.1:wPort, for at most
// dwMs; gives up at once when pChild has ended.
BOOL MJ_WaitForListener(WORD wPort, DWORD dwMs, CChildProcess* pChild);

// TRUE when the tests run as the superuser (a helper daemon then needs its
// user settings, and may run in a mount namespace of its own).
BOOL MJ_IsSuperUser();
