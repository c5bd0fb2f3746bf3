// mjserver [--now <seconds>] [settings.ini]: the stand-in game server. Without an argument it
// reads server.ini in its own folder. It listens on 127.0.0.1 only and runs
// until it is interrupted (SIGINT or SIGTERM).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/server/GameServer.h"
#include "util/YskUtil.h"

namespace {

// At namespace scope because a signal handler gets no context argument; it outlives the server,
// which holds only its address.
std::atomic<bool> g_bStop{false};

extern "C" void OnStopSignal(int) {
    g_bStop.store(true);
}

}  // namespace

int main(int argc, char** argv) {
    InitLog("GameServer", LOG_OPT_DEFAULT);
    std::string path;
    // -1 stands for no --now; a given value is refused below zero, so the two cannot be confused.
    int64_t tNow = -1;
    int nArg = 1;
    if (argc > 2 && std::string(argv[1]) == "--now") {
        char* pEnd = nullptr;
        const long long v = std::strtoll(argv[2], &pEnd, 10);
        // An unmoved pEnd means no digits were read, and a character left at pEnd means trailing
        // text: "12x" stops at the x and is refused.
        if (pEnd == argv[2] || *pEnd != '\0' || v < 0) {
            std::fprintf(stderr, "mjserver: --now takes seconds since 1970\n");
            return 2;
        }
        tNow = v;
        // The settings path, if given, now follows the option and its value.
        nArg = 3;
    }
    if (argc > nArg) {
        path = argv[nArg];
    } else {
        CString folder;
        GetModuleFolder(folder);
        path = std::string(static_cast<const char*>(folder)) + "server.ini";
    }
    CServerSettings settings;
    std::string error;
    if (!settings.Load(path.c_str(), &error)) {
        std::fprintf(stderr, "mjserver: %s: %s\n", path.c_str(), error.c_str());
        return 2;
    }
    // Set after Load and before the server is built from these settings.
    settings.tNow = tNow;
    CGameServer server(settings);
    if (!server.Open()) {
        std::fprintf(stderr, "mjserver: cannot listen on 127.0.0.1:%u\n",
                     static_cast<unsigned>(settings.wPort));
        return 1;
    }
    // Installed only once the port is open; until then an interrupt ends the process by default.
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    server.SetStopFlag(&g_bStop);
    std::printf("mjserver: listening on 127.0.0.1:%u\n", static_cast<unsigned>(server.GetPort()));
    if (settings.bPushPort)
        std::printf("mjserver: push port on 127.0.0.1:%u\n", static_cast<unsigned>(server.GetPushPort()));
    // Piped output is usually buffered in full, so without this a waiting parent process might not
    // see the port lines while Run is busy.
    std::fflush(stdout);
    server.Run();
    CloseLog();
    return 0;
}
