/*
 * Runs external programs, a limited number at a time, and collects exit code, output and a failure
 * text for each. PlatRunPrograms calls Start to spawn a program with its output sent to a
 * temporary file, and later Finish to wait for it and read that file back. A Running entry carries
 * the process and the descriptor between the two. Two small helpers make a temporary folder and
 * report this process's id and memory use.
 */
#include "platform/base/Process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

extern char** environ;

namespace {

std::string TempRoot() {
    const char* dir = std::getenv("TMPDIR");
    return dir && *dir ? dir : "/tmp";
}

// Output goes to an unlinked temporary file, not a pipe: a program that writes
// much while others run can never block on a full pipe.
int OutputFile() {
    std::string tmpl = TempRoot() + "/mjrun.XXXXXX";
    // mkstemp fills in the X's in place, so tmpl holds the real name for unlink. The file's data
    // lives on until the last descriptor is closed.
    int fd = mkstemp(tmpl.data());
    if (fd >= 0) unlink(tmpl.c_str());
    return fd;
}

// This process's environment with the run's own entries set over it.
std::vector<std::string> Environment(const std::vector<std::string>& own) {
    std::vector<std::string> out;
    auto name = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        const std::string entry = *e;
        bool overridden = false;
        // Names are compared up to '=': an own "LANG=C" drops an inherited "LANG=de", so the child
        // sees one value and not two.
        for (const std::string& o : own) overridden = overridden || name(o) == name(entry);
        if (!overridden) out.push_back(entry);
    }
    out.insert(out.end(), own.begin(), own.end());
    return out;
}

// pRun points into the caller's vector, which must not grow or shrink while programs run. fdOut
// stays open until Finish closes it.
struct Running {
    PlatProgramRun* pRun;
    pid_t pid;
    int fdOut;
};

// On success the caller owes one Finish for *pOut; on failure strFailure is set and there is no
// process or descriptor left to clean up.
bool Start(PlatProgramRun* pRun, Running* pOut) {
    pRun->nExitCode = -1;
    pRun->strOutput.clear();
    pRun->strFailure.clear();
    if (pRun->argv.empty() || pRun->argv[0].empty()) {
        pRun->strFailure = "no program named";
        return false;
    }
    const std::string& name = pRun->argv[0];
    int fd = OutputFile();
    if (fd < 0) {
        pRun->strFailure = name + ": no temporary file for its output: " + std::strerror(errno);
        return false;
    }
    std::vector<char*> args;
    // The pointers lead into the strings of argv, and those below into env, so both must outlive
    // the spawn call.
    for (std::string& a : pRun->argv) args.push_back(a.data());
    args.push_back(nullptr);
    std::vector<std::string> env = Environment(pRun->env);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Both streams share one descriptor and so one file offset; errors and normal output land in
    // the order they were written.
    posix_spawn_file_actions_adddup2(&actions, fd, 1);
    posix_spawn_file_actions_adddup2(&actions, fd, 2);
    pid_t pid = -1;
    // The spawn call returns its error code directly, so rc is examined and not errno. A name
    // without a slash is searched for in PATH.
    const int rc = posix_spawnp(&pid, name.c_str(), &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        close(fd);
        pRun->strFailure =
            name + (rc == ENOENT ? ": not found" : ": cannot start: " + std::string(std::strerror(rc)));
        return false;
    }
    *pOut = Running{pRun, pid, fd};
    return true;
}

void Finish(const Running& r) {
    PlatProgramRun& run = *r.pRun;
    int status = 0;
    // A signal to this process can interrupt the wait, which is then simply repeated.
    while (waitpid(r.pid, &status, 0) < 0 && errno == EINTR) {
    }
    // The child wrote through the same file offset, which now stands at the end; without
    // rewinding, read would find nothing.
    lseek(r.fdOut, 0, SEEK_SET);
    char buf[4096];
    ssize_t n;
    // Output beyond kPlatRunOutputCap is dropped; min trims the last block to the space left.
    while ((n = read(r.fdOut, buf, sizeof(buf))) > 0 && run.strOutput.size() < kPlatRunOutputCap)
        run.strOutput.append(buf, std::min(static_cast<size_t>(n), kPlatRunOutputCap - run.strOutput.size()));
    close(r.fdOut);
    const std::string& name = run.argv[0];
    if (WIFEXITED(status)) {
        run.nExitCode = WEXITSTATUS(status);
        // A program the spawn found but could not execute exits with 127.
        if (run.nExitCode != 0)
            run.strFailure = name + " exited with status " + std::to_string(run.nExitCode);
    } else {
        // nExitCode keeps the -1 that Start gave it, which tells a killed program from one that
        // exited.
        run.strFailure =
            name + " was ended by signal " + std::to_string(WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    }
}

}  // namespace

bool PlatRunPrograms(std::vector<PlatProgramRun>* pRuns, int nParallel) {
    const size_t limit = static_cast<size_t>(std::max(nParallel, 1));
    std::deque<Running> running;
    bool ok = true;
    for (PlatProgramRun& run : *pRuns) {
        if (running.size() >= limit) {
            // The oldest program is waited for, not the first to end: with a limit of 2, the third
            // starts once the first is finished, even if the second ended earlier.
            Finish(running.front());
            running.pop_front();
        }
        Running r{};
        if (Start(&run, &r))
            running.push_back(r);
        else
            ok = false;
    }
    for (const Running& r : running) Finish(r);
    // A nonzero exit or a signal shows only in strFailure, so the result is settled after the last
    // Finish.
    for (const PlatProgramRun& run : *pRuns) ok = ok && run.strFailure.empty();
    return ok;
}

bool PlatMakeTempFolder(const char* pszPrefix, std::string* pOut) {
    std::string tmpl = TempRoot() + "/" + (pszPrefix ? pszPrefix : "mj") + "XXXXXX";
    if (!mkdtemp(tmpl.data())) return false;
    *pOut = tmpl;
    return true;
}

void PlatOwnProcess(long long* pPid, long long* pRssKb) {
    *pPid = static_cast<long long>(getpid());
    *pRssKb = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        // atoll skips the blanks and stops at the unit: "VmRSS:   1234 kB" gives 1234. Without
        // such a line the value stays 0.
        while (std::fgets(line, sizeof line, f) != nullptr)
            if (std::strncmp(line, "VmRSS:", 6) == 0) *pRssKb = std::atoll(line + 6);
        std::fclose(f);
    }
}
