/*
 * Runs helper programs for tests and finds the programs and ports such tests need. Start spawns
 * the child and keeps its process id together with a pidfd. IsRunning and Stop both lead to
 * waitpid, and whichever reaps the child stores its status and resets both members, after which
 * Start can be used again. MJ_WaitForListener probes a port with connects and uses IsRunning as
 * its pause between tries.
 */
#include "testsupport/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/net/Socket.h"

extern char** environ;

namespace {

DWORD ElapsedMs(std::chrono::steady_clock::time_point start) {
    auto d = std::chrono::steady_clock::now() - start;
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

}  // namespace

CChildProcess::~CChildProcess() {
    Stop();
}

BOOL CChildProcess::Start(const std::vector<std::string>& argv, const char* pszLog) {
    if (argv.empty() || m_pid > 0) {
        return FALSE;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, pszLog, O_WRONLY | O_CREAT | O_APPEND, 0600);
    // Stderr duplicates descriptor 1 instead of opening pszLog again, so this action has to follow
    // the open above.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    // posix_spawnp finds the end of the arguments by this null entry. The other pointers borrow
    // the strings in argv, which outlive the call.
    args.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        return FALSE;
    }
    m_pid = pid;
    m_pidFd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    m_nStatus = -1;
    return TRUE;
}

BOOL CChildProcess::IsRunning(DWORD dwMs) {
    if (m_pid <= 0) {
        return FALSE;
    }
    if (dwMs > 0 && m_pidFd >= 0) {
        pollfd pfd{m_pidFd, POLLIN, 0};
        poll(&pfd, 1, static_cast<int>(dwMs));
    }
    int status = 0;
    pid_t r = waitpid(m_pid, &status, WNOHANG);
    if (r == m_pid) {
        // This is the raw waitpid status, not the exit code: a program that exits with 3 leaves
        // 0x300 here, so readers need WIFEXITED and WEXITSTATUS.
        m_nStatus = status;
        m_pid = -1;
        if (m_pidFd >= 0) close(m_pidFd);
        m_pidFd = -1;
        return FALSE;
    }
    return TRUE;
}

void CChildProcess::Stop(DWORD dwMs) {
    if (m_pid <= 0) {
        return;
    }
    kill(m_pid, SIGTERM);
    if (IsRunning(dwMs)) {
        // The child has not been reaped yet, so its id cannot have passed to another process.
        kill(m_pid, SIGKILL);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_nStatus = status;
        m_pid = -1;
        if (m_pidFd >= 0) close(m_pidFd);
        m_pidFd = -1;
    }
}

BOOL MJ_FindProgram(const char* pszName, std::string* pPath) {
    if (std::strchr(pszName, '/') != nullptr) {
        if (access(pszName, X_OK) == 0) {
            if (pPath) *pPath = pszName;
            return TRUE;
        }
        return FALSE;
    }
    const char* pszPath = std::getenv("PATH");
    std::string path = pszPath ? pszPath : "/usr/bin:/bin";
    path += ":/usr/sbin:/sbin";
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        std::string candidate = path.substr(start, end - start) + "/" + pszName;
        // Empty entries are skipped: for "/bin::/opt" the second pass has start and end both at 5.
        if (end > start && access(candidate.c_str(), X_OK) == 0) {
            if (pPath) *pPath = candidate;
            return TRUE;
        }
        start = end + 1;
    }
    return FALSE;
}

WORD MJ_FreeLoopbackPort() {
    DWORD dwLoop = 0;
    MJ_ResolveAddress("127.0.0.1", &dwLoop);
    // Port 0 lets the system pick a free port, which MJ_GetSockName reads back. The listener is
    // closed again so that the caller's program can bind the port.
    SOCKET s = MJ_ListenTcp(dwLoop, 0, 1);
    if (s == INVALID_SOCKET) {
        return 0;
    }
    WORD wPort = 0;
    MJ_GetSockName(s, nullptr, &wPort);
    MJ_CloseSocket(s);
    return wPort;
}

BOOL MJ_WaitForListener(WORD wPort, DWORD dwMs, CChildProcess* pChild) {
    DWORD dwLoop = 0;
    MJ_ResolveAddress("127.0.0.1", &dwLoop);
    auto start = std::chrono::steady_clock::now();
    while (ElapsedMs(start) < dwMs) {
        SOCKET s = MJ_CreateTcpSocket();
        int rc = MJ_Connect(s, dwLoop, wPort);
        if (rc != 0 && WSAGetLastError() == WSAEWOULDBLOCK && (MJ_WaitSocket(s, FD_WRITE, 200) & FD_WRITE)) {
            // Writable only means that the attempt has finished; the socket error tells a made
            // connection (0) from a refused one.
            rc = MJ_GetSocketError(s) == 0 ? 0 : -1;
        }
        MJ_CloseSocket(s);
        if (rc == 0) {
            return TRUE;
        }
        // Between tries wait on the program itself, so one that died ends this at once.
        if (pChild != nullptr && !pChild->IsRunning(20)) {
            return FALSE;
        }
    }
    return FALSE;
}

BOOL MJ_IsSuperUser() {
    return geteuid() == 0 ? TRUE : FALSE;
}
