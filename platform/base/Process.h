// Other programs run to their end, for build tools: each started from an
// argument vector (looked up in PATH, never through a shell) and this
// process's environment with its own variables set over it, its input empty,
// what it writes to its output and error streams kept, its exit status read.
#pragma once

#include <string>
#include <vector>

struct PlatProgramRun {
    std::vector<std::string> argv;  // argv[0] is the program
    // "NAME=value" entries set for the program over this process's
    // environment, which it otherwise inherits whole.
    std::vector<std::string> env;
    // After the run:
    int nExitCode = -1;      // its exit status; -1 when it did not start or was killed
    std::string strOutput;   // its output and error streams, at most kPlatRunOutputCap bytes
    std::string strFailure;  // empty when it ran and exited with 0; else why not, in one line
};

constexpr size_t kPlatRunOutputCap = 64 * 1024;

// Runs every program, at most nParallel at a time (1 when less), and waits for
// all of them. True when every one exited with 0.
bool PlatRunPrograms(std::vector<PlatProgramRun>* pRuns, int nParallel);

// A new empty folder under TMPDIR (or /tmp) whose name starts with the prefix;
// false when none can be made.
bool PlatMakeTempFolder(const char* pszPrefix, std::string* pOut);

// This process's id and its resident memory in KiB (the debug report's
// measures); a value it cannot read is 0.
void PlatOwnProcess(long long* pPid, long long* pRssKb);
