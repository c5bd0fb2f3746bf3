// Programs started to run beside this one (the hall, the client started
// again): from an argument vector, never through a shell. Descriptors opened
// without close-on-exec (the hall's channel) are inherited.
#pragma once

#include <string>
#include <vector>

#include "platform/base/WinTypes.h"

// What a started program inherits: by default every descriptor opened without
// close-on-exec; with PLAT_SPAWN_STANDARD_FDS_ONLY only 0, 1 and 2.
constexpr DWORD PLAT_SPAWN_STANDARD_FDS_ONLY = 0x1;

// Starts argv[0] (a path, or a name looked up in PATH) with the rest as its
// arguments; answers its process id, or -1 when it could not be started.
int PlatSpawnProcess(const std::vector<std::string>& argv, DWORD dwFlags = 0);
// Waits up to dwMs (real time; INFINITE for ever) for the process to end.
// TRUE when it ended (its exit status, or 128 + the signal, in *pnExit).
BOOL PlatWaitProcess(int pid, DWORD dwMs, int* pnExit);
// Ends it at once (it is reaped by the next wait).
void PlatKillProcess(int pid);
// Has the programs our children start and leave running when they end handed
// to us (instead of to the system's first process), so that their ends can be
// waited for here too. FALSE when the system refuses.
BOOL PlatAdoptOrphans();
// Waits up to dwMs for any process of ours, started or handed to us, to end:
// 1 with its id, its exit status (as PlatWaitProcess) and its command name
// (its program's file name, cut to 15 bytes), 0 when none ended in time, -1
// when there is none to wait for.
int PlatWaitAnyProcess(DWORD dwMs, int* pnPid, int* pnExit, std::string* pName);
// How many processes of ours (started or handed to us, ended but not yet
// waited for among them) go by that command name (cut to 15 bytes, as
// PlatWaitAnyProcess gives it).
int PlatCountOwnProcesses(const std::string& name);
// Waits up to dwMs (INFINITE for ever) until one of the processes that
// PlatCountOwnProcesses counts ends (one ended already ends it at once), and
// leaves that one to be waited for. A signal may end the wait sooner, and a
// process taking the name meanwhile is not waited for. Answers how many there
// were as the wait began: 0, at once, when none.
int PlatWaitOwnProcessEnd(const std::string& name, DWORD dwMs);
// Starts a program that may outlive us (a file manager, a browser) with only
// the standard three descriptors, and reaps it on a thread of its own.
bool PlatSpawnDetached(const std::vector<std::string>& argv);
