// A step back on a replay of 2,000 events with the sounds muted: the player
// replays the game from its first event through the framework's notification
// handler (there is no index of positions). Beside it in the same run, zlib
// inflating the same file's body, the cost of loading it. Goal: a step back
// from the end under 100 ms.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <vector>

#include "framework/app/GameClientApp.h"
#include "framework/app/GameReplay.h"
#include "framework/app/ServerNotifyHandler.h"

namespace {

constexpr int kEvents = 2000;

class CBenchApp : public CGameClientApp {
public:
    CBenchApp() : CGameClientApp("pavu", 21670, 2, 1) { handler.SetApp(this); }
    int GetSeatCount() override { return 4; }
    CGameFrame* GetGameFrame() override { return nullptr; }
    CServerNotifyHandler* GetNotifyHandler() override { return &handler; }
    CServerNotifyHandler handler;
};

// A game of 2,000 notifications of the sizes a hand sends (discards, claims,
// a round start now and then), 300 ms apart.
std::vector<BYTE> ReplayFile() {
    CReplayImage img(REPLAY_GAME);
    ReplayHeader h;
    std::strcpy(h.szGameCode, "pavu");
    h.nVersionMajor = 2;
    h.nVersionMinor = 1;
    img.Begin(h);
    ReplayTableBlock t;
    t.nPlayerCount = 4;
    img.AppendTable(t);
    for (int i = 0; i < 4; ++i) img.AppendPlayer(ReplayPlayerBlock());
    std::vector<BYTE> body(96);
    for (int i = 0; i < kEvents; ++i) {
        for (size_t j = 0; j < body.size(); ++j) body[j] = static_cast<BYTE>(i * 7 + static_cast<int>(j));
        const int nId = i % 50 == 0 ? kReplayRoundStart : 222100 + (i % 5) * 10;
        img.AppendEvent(static_cast<DWORD>(i) * 300, nId, body.data(), static_cast<int>(body.size()));
    }
    img.StampFinish();
    std::vector<BYTE> file;
    img.BuildFile(&file);
    return file;
}

void BM_StepBackFromTheEnd(benchmark::State& state) {
    CBenchApp app;
    CGameReplay player;
    const std::vector<BYTE> file = ReplayFile();
    if (!player.LoadReplay(file.data(), static_cast<int>(file.size()))) {
        state.SkipWithError("the replay was refused");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        player.SeekToEvent(kEvents);
        state.ResumeTiming();
        player.StepBack();
        benchmark::DoNotOptimize(player.GetEventIndex());
    }
    state.counters["events"] = kEvents - 1;
}
BENCHMARK(BM_StepBackFromTheEnd)->Unit(benchmark::kMillisecond);

void BM_ZlibInflateOfTheFile(benchmark::State& state) {
    const std::vector<BYTE> file = ReplayFile();
    CReplayImage img(REPLAY_GAME);
    const ReplayClient client{"pavu", 2, 1, 4};
    img.Load(file.data(), file.size(), client, nullptr);
    std::vector<BYTE> out(static_cast<size_t>(img.GetBodySize()));
    for (auto _ : state) {
        uLongf n = static_cast<uLongf>(out.size());
        uncompress(out.data(), &n, file.data() + ReplayHeader::kSize,
                   static_cast<uLong>(file.size() - ReplayHeader::kSize));
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ZlibInflateOfTheFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
