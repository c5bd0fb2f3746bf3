#include "platform/base/Spawn.h"

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <thread>

extern char** environ;

int PlatSpawnProcess(const std::vector<std::string>& argv, DWORD dwFlags) {
    if (argv.empty() || argv[0].empty()) return -1;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (dwFlags & PLAT_SPAWN_STANDARD_FDS_ONLY) posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = -1;
    int r = argv[0].find('/') != std::string::npos
                ? posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ)
                : posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return r == 0 ? static_cast<int>(pid) : -1;
}

BOOL PlatWaitProcess(int pid, DWORD dwMs, int* pnExit) {
    if (pid <= 0) return FALSE;
    DWORD waited = 0;
    for (;;) {
        int status = 0;
        pid_t r = waitpid(pid, &status, dwMs == INFINITE ? 0 : WNOHANG);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return FALSE;
        if (r == pid) {
            if (pnExit) *pnExit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return TRUE;
        }
        if (waited >= dwMs) return FALSE;
        timespec ts = {0, 5 * 1000 * 1000};
        nanosleep(&ts, nullptr);
        waited += 5;
    }
}

void PlatKillProcess(int pid) {
    if (pid > 0) kill(pid, SIGKILL);
}

BOOL PlatAdoptOrphans() {
    return prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) == 0 ? TRUE : FALSE;
}

int PlatWaitAnyProcess(DWORD dwMs, int* pnPid, int* pnExit, std::string* pName) {
    DWORD waited = 0;
    for (;;) {
        // Seen first and left unreaped: its name goes with the reaping.
        siginfo_t info = {};
        if (waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        const pid_t pid = info.si_pid;
        if (pid != 0) {
            if (pName) {
                pName->clear();
                if (FILE* f = fopen(("/proc/" + std::to_string(pid) + "/comm").c_str(), "r")) {
                    char name[64] = {};
                    if (fgets(name, sizeof name, f)) pName->assign(name);
                    fclose(f);
                    while (!pName->empty() && pName->back() == '\n') pName->pop_back();
                }
            }
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            if (pnPid) *pnPid = pid;
            if (pnExit) *pnExit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return 1;
        }
        if (waited >= dwMs) return 0;
        timespec ts = {0, 5 * 1000 * 1000};
        nanosleep(&ts, nullptr);
        waited += 5;
    }
}

namespace {

// Our children (started or handed to us, ended ones not yet waited for among
// them) going by that name.
std::vector<int> OwnProcesses(const std::string& name) {
    const std::string want = name.substr(0, 15);
    const pid_t self = getpid();
    std::vector<int> found;
    DIR* dir = opendir("/proc");
    if (dir == nullptr) return found;
    while (const dirent* e = readdir(dir)) {
        if (e->d_name[0] < '1' || e->d_name[0] > '9') continue;
        FILE* f = fopen((std::string("/proc/") + e->d_name + "/stat").c_str(), "r");
        if (f == nullptr) continue;  // ended and reaped meanwhile
        char buf[256] = {};
        const size_t got = fread(buf, 1, sizeof buf - 1, f);
        fclose(f);
        // "<pid> (<name>) <state> <parent> ...": the name may hold blanks and
        // parentheses, so it ends at the last ')'.
        const std::string stat(buf, got);
        const size_t open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open) continue;
        char state = 0;
        int parent = 0;
        if (sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) != 2) continue;
        if (parent == self && stat.compare(open + 1, close - open - 1, want) == 0)
            found.push_back(atoi(e->d_name));
    }
    closedir(dir);
    return found;
}

}  // namespace

int PlatCountOwnProcesses(const std::string& name) {
    return static_cast<int>(OwnProcesses(name).size());
}

int PlatWaitOwnProcessEnd(const std::string& name, DWORD dwMs) {
    const std::vector<int> pids = OwnProcesses(name);
    if (pids.empty()) return 0;
    // A process's descriptor turns readable as it ends: one poll sleeps
    // through the whole wait.
    std::vector<pollfd> fds;
    bool gone = false;
    for (int pid : pids) {
        // Called directly: the C library's declaration of it misses C linkage.
        const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
        if (fd >= 0)
            fds.push_back({fd, POLLIN, 0});
        else if (errno == ESRCH)
            gone = true;  // ended and waited for since the look
    }
    if (!gone)
        poll(fds.data(), fds.size(),
             dwMs == INFINITE ? -1 : static_cast<int>(std::min<DWORD>(dwMs, INT32_MAX)));
    for (const pollfd& p : fds) close(p.fd);
    return static_cast<int>(pids.size());
}

bool PlatSpawnDetached(const std::vector<std::string>& argv) {
    // An inherited end of a private channel would keep it open after we have
    // gone.
    const int pid = PlatSpawnProcess(argv, PLAT_SPAWN_STANDARD_FDS_ONLY);
    if (pid < 0) return false;
    // It usually hands over and ends at once; reap it.
    std::thread([pid] { PlatWaitProcess(pid, INFINITE, nullptr); }).detach();
    return true;
}
