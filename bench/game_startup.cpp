// The game's start-up to its main window ready, with the game's ten packs
// (settings, the communication thread, the connection and version check
// against the stand-in server on loopback, the main window, the frame with
// its packs, side panels and view), beside SDL creating a window of the same
// size and reading the same pack files with stdio. Goal: under 400 ms.
//
// Runs under SDL's offscreen driver unless SDL_VIDEODRIVER says otherwise.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/MyGameApp.h"
#include "platform/base/Paths.h"
#include "platform/win/AppRunner.h"
#include "platform/win/Window.h"
#include "tools/server/GameServer.h"

namespace {

// Test values only, the same on both ends.
constexpr char kLink[] = "[LINK]\nGreeting=MJ-STARTUP-BENCH-001\nKey2=0f1e2d3c4b5a69788796a5b4c3d2e1f0\n";

// The stand-in server on its own thread and a program folder with the link
// settings and the game's packs, made on first use.
struct Stage {
    Stage() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        char tmpl[] = "/tmp/mj_game_startup_bench_XXXXXX";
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

Stage& TheStage() {
    static Stage s;
    return s;
}

void Pump() {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
        if (m.message != WM_QUIT) DispatchMessage(&m);
}

void BM_GameStartupToWindowReady(benchmark::State& state) {
    Stage& s = TheStage();
    if (s.packs.size() != 10) {
        state.SkipWithError("the game's ten packs are not built (target game_assets)");
        return;
    }
    PlatSetCommandLineText(s.line.c_str());
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        CMyGameApp app;
        if (!app.InitInstance()) {
            state.SkipWithError("the start failed");
            break;
        }
        const auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        DestroyWindow(app.GetMainWindowHandle());
        app.SetMainWindowHandle(nullptr);
        Pump();
        app.DisconnectServer();
        app.ExitInstance();
    }
}

// SDL makes a window of the display's size less two captions and the same
// pack files are read whole with stdio.
void BM_BaselineSdlWindowAndPackReads(benchmark::State& state) {
    Stage& s = TheStage();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("no SDL video");
        return;
    }
    std::vector<char> buf;
    for (auto _ : state) {
        SDL_Window* w = SDL_CreateWindow("pavu", 0, 0, 1024, 730, 0);
        SDL_Renderer* r = w != nullptr ? SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE) : nullptr;
        size_t total = 0;
        for (const std::string& p : s.packs) {
            FILE* f = std::fopen(p.c_str(), "rb");
            if (f == nullptr) continue;
            std::fseek(f, 0, SEEK_END);
            buf.resize(static_cast<size_t>(std::ftell(f)));
            std::fseek(f, 0, SEEK_SET);
            total += std::fread(buf.data(), 1, buf.size(), f);
            std::fclose(f);
        }
        benchmark::DoNotOptimize(total);
        if (r != nullptr) {
            SDL_RenderClear(r);
            SDL_RenderPresent(r);
            SDL_DestroyRenderer(r);
        }
        if (w != nullptr) SDL_DestroyWindow(w);
    }
}

}  // namespace

BENCHMARK(BM_GameStartupToWindowReady)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_BaselineSdlWindowAndPackReads)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
