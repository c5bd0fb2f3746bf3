// The match ranking's exchange sort (the order players see: own entry first,
// advancing rows next, equal keys never exchanged) on 1,024 rows, the most
// the ranking keeps, beside std::stable_sort on the same keys in the same
// run. The exchange sort is quadratic by design; the goal is under 2 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "framework/app/GameClientApp.h"

namespace {

constexpr DWORD kRows = 1024;

class CBenchApp : public CGameClientApp {
public:
    CBenchApp() : CGameClientApp("mjbench", 21670, 2, 1) { m_dwMyUserId = 700; }
    int GetSeatCount() override { return 4; }
    CGameFrame* GetGameFrame() override { return nullptr; }
};

std::vector<BYTE> RankingBody() {
    std::vector<BYTE> body(MatchRanking::kHeadSize + kRows * MatchRankRow::kSize, 0);
    MJ_WriteU32(&body[MatchRanking::kOffRows], kRows);
    MJ_WriteU32(&body[MatchRanking::kOffAdvancing], 16);
    MJ_WriteU32(&body[MatchRanking::kOffFlag], 1);
    std::mt19937 rng(2024);
    for (DWORD i = 0; i < kRows; ++i) {
        BYTE* row = &body[MatchRanking::kHeadSize + i * MatchRankRow::kSize];
        MJ_WriteU32(row, 100 + i);
        MJ_WriteU32(row + MatchRankRow::kOffScore, static_cast<DWORD>(rng() % 5000));  // many equal keys
    }
    return body;
}

void BM_SortMatchRanking(benchmark::State& state) {
    CBenchApp app;
    std::vector<BYTE> body = RankingBody();
    for (auto _ : state) {
        state.PauseTiming();
        app.StoreMatchRanking(body.data(), static_cast<DWORD>(body.size()));
        state.ResumeTiming();
        app.SortMatchRanking();
        benchmark::DoNotOptimize(app.GetMatchRanking().rows.data());
    }
}
BENCHMARK(BM_SortMatchRanking)->Unit(benchmark::kMicrosecond);

void BM_StdStableSort(benchmark::State& state) {
    CBenchApp app;
    std::vector<BYTE> body = RankingBody();
    app.StoreMatchRanking(body.data(), static_cast<DWORD>(body.size()));
    const std::vector<MatchRankRow> source = app.GetMatchRanking().rows;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<MatchRankRow> rows = source;
        std::vector<std::pair<long long, size_t>> keyed(rows.size());
        state.ResumeTiming();
        for (size_t i = 0; i < rows.size(); ++i) {
            long long key = rows[i].GetScore();
            if (rows[i].GetUserId() == 700)
                key -= 10000000;
            else if (i < 16)
                key -= 1000000;
            keyed[i] = {key, i};
        }
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<MatchRankRow> sorted;
        sorted.reserve(rows.size());
        for (const auto& k : keyed) sorted.push_back(rows[k.second]);
        benchmark::DoNotOptimize(sorted.data());
    }
}
BENCHMARK(BM_StdStableSort)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
