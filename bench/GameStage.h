// The game's whole program for the benchmarks: the stand-in server on its
// own thread and a program folder with the link settings and the game's
// packs, made on first use; the command line the hall would give.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Paths.h"
#include "platform/win/AppRunner.h"
#include "platform/win/Window.h"
#include "tools/server/GameServer.h"

namespace gamebench {

// Test values only, the same on both ends.
constexpr char kLink[] = "[LINK]\nGreeting=MJ-STARTUP-BENCH-001\nKey2=0f1e2d3c4b5a69788796a5b4c3d2e1f0\n";

struct Stage {
    Stage() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        char tmpl[] = "/tmp/mj_game_bench_XXXXXX";
        dir = mkdtemp(tmpl);
        std::ofstream(dir + "/netlink.ini") << kLink;
        std::ofstream(dir + "/server.ini") << kLink
                                           << "[SERVER]\nPort=0\nTables=8\nRoomId=200\nVersionMajor=2\n"
                                              "VersionMinor=1\n";
        std::filesystem::create_directory_symlink(GAME_SKINS_DIR, dir + "/skins");
        for (const auto& e : std::filesystem::directory_iterator(GAME_SKINS_DIR))
            if (e.path().extension() == ".vtr") packs.push_back(e.path().string());
        SetModuleFolderForTests(dir.c_str());
        setenv("MJ_SYSTEM_DIR", (dir + "/system").c_str(), 1);
        std::string error;
        if (!settings.Load((dir + "/server.ini").c_str(), &error)) abort();
        server = std::make_unique<CGameServer>(settings);
        if (!server->Open()) abort();
        thread = std::thread([this] { server->Run(); });
        server->WaitRunning(5000);
        GetSystemMetrics(SM_CXSCREEN);
        line = "31|127.0.0.1|200|0|5|1001|3|2|0|0|Pavu|" + std::to_string(server->GetPort());
    }
    ~Stage() {
        server->Stop();
        thread.join();
        std::filesystem::remove_all(dir);
    }
    std::string dir;
    std::vector<std::string> packs;
    CServerSettings settings;
    std::unique_ptr<CGameServer> server;
    std::thread thread;
    std::string line;
};

inline Stage& TheStage() {
    static Stage s;
    return s;
}

inline void Pump() {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
        if (m.message != WM_QUIT) DispatchMessage(&m);
}

}  // namespace gamebench
