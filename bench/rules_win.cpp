// Time per call of the basic win test and of the full pattern run on 14-tile
// hands dealt from the 136-tile wall with 0, 1, 2 or 4 wild tiles. "random"
// hands are dealt at random (they rarely win); "built" hands are four units
// and a pair with wild tiles standing in for some of their tiles (they win).
// The figure to compare: table-driven win checks elsewhere take about 200 ns
// per call without wild tiles and about 1 us with four.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "rules/MJWinTests.h"

namespace {

constexpr DWORD kRule = MJ_RULE_WILD | MJ_RULE_WILD_NEXT;  // wild tiles in play, as this variant's tables
constexpr DWORD kMask =
    MJ_HU_SEVEN_PAIRS | MJ_HU_THIRTEEN_APART | MJ_HU_SEVEN_HONORS | MJ_HU_ALL_HONORS | MJ_HU_ALL_258;
constexpr int kWildKind = 5;  // characters 5
constexpr int kWildTile = 4;

struct Hand {
    int counts[MJ_KIND_SLOTS];
    int tile;
};

int KindOf(int id) {
    return MJ_GetTileKind(id, 0);
}

std::vector<Hand> MakeHands(int wilds, bool built, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<Hand> hands;
    std::vector<int> wall;
    for (int id = 0; id < 136; ++id)
        if (KindOf(id) != kWildKind) wall.push_back(id);
    while (hands.size() < 4096) {
        std::vector<int> kinds;
        if (built) {
            int used[MJ_KIND_SLOTS] = {};
            used[kWildKind] = 4;
            while (kinds.size() < 14) {
                const int k = KindOf(wall[rng() % wall.size()]);
                std::vector<int> unit;
                if (kinds.size() == 12)
                    unit = {k, k};
                else if (rng() % 2 && k < 30 && k % 10 <= 7)
                    unit = {k, k + 1, k + 2};
                else
                    unit = {k, k, k};
                bool ok = true;
                for (int u : unit) ok = ok && ++used[u] <= 4;
                if (!ok) {
                    for (int u : unit) --used[u];
                    continue;
                }
                kinds.insert(kinds.end(), unit.begin(), unit.end());
            }
            std::shuffle(kinds.begin(), kinds.end(), rng);
            kinds.resize(static_cast<size_t>(14 - wilds));
        } else {
            std::shuffle(wall.begin(), wall.end(), rng);
            for (size_t i = 0; i < static_cast<size_t>(14 - wilds); ++i) kinds.push_back(KindOf(wall[i]));
        }
        for (int i = 0; i < wilds; ++i) kinds.push_back(kWildKind);
        std::shuffle(kinds.begin(), kinds.end(), rng);
        Hand h = {};
        for (size_t i = 0; i < 13; ++i) h.counts[kinds[i]] += 1;
        h.tile = MJ_FindTileOfKind(kinds[13], 0);
        hands.push_back(h);
    }
    return hands;
}

template <bool kPatterns>
void BM_Win(benchmark::State& state) {
    const int wilds = static_cast<int>(state.range(0));
    const bool built = state.range(1) != 0;
    const std::vector<Hand> hands = MakeHands(wilds, built, 7 + static_cast<unsigned>(wilds));
    huDetails record;
    // The first search of the process builds the search's tables; that is
    // set-up, not a call's cost.
    MJ_CheckBasicWin(hands[0].counts, hands[0].tile, kWildTile, -1, kRule, kMask, &record, MJ_WIN_SELF_DRAWN);
    size_t i = 0;
    int wins = 0;
    for (auto _ : state) {
        const Hand& h = hands[i++ & 4095];
        const int r = kPatterns ? MJ_CheckWinPatterns(h.counts, h.tile, kWildTile, -1, kRule, kMask, &record,
                                                      MJ_WIN_SELF_DRAWN, 0)
                                : MJ_CheckBasicWin(h.counts, h.tile, kWildTile, -1, kRule, kMask, &record,
                                                   MJ_WIN_SELF_DRAWN);
        wins += r != 0;
        benchmark::DoNotOptimize(record);
    }
    state.counters["win_share"] =
        state.iterations() ? static_cast<double>(wins) / static_cast<double>(state.iterations()) : 0;
    state.SetLabel(built ? "built" : "random");
}

void Args(benchmark::internal::Benchmark* b) {
    for (int built : {0, 1})
        for (int wilds : {0, 1, 2, 4}) b->Args({wilds, built});
    b->ArgNames({"wilds", "built"})->Repetitions(5)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_Win<false>)->Name("MJ_CheckBasicWin")->Apply(Args);
BENCHMARK(BM_Win<true>)->Name("MJ_CheckWinPatterns")->Apply(Args);

}  // namespace

BENCHMARK_MAIN();
