// The game's start-up to its main window ready, with the game's ten packs
// (settings, the communication thread, the connection and version check
// against the stand-in server on loopback, the main window, the frame with
// its packs, side panels and view), beside SDL creating a window of the same
// size and reading the same pack files with stdio. Goal: under 400 ms.
//
// Runs under SDL's offscreen driver unless SDL_VIDEODRIVER says otherwise.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/GameStage.h"
#include "game/MyGameApp.h"
#include "platform/win/AppRunner.h"
#include "platform/win/Window.h"

namespace {

using gamebench::Pump;
using gamebench::Stage;
using gamebench::TheStage;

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
