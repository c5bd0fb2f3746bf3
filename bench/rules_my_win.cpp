// Time per call of the variant's TestWin and FindBestWin on 14-tile hands
// with 0 to 4 wild tiles, and the most search calls one test made.
// "random" hands are dealt at random from the non-flower tiles (they rarely
// win); "built" hands are four units and a pair with wild tiles standing in
// for some of their tiles (they have a standard reading, and many win).
// Besides the mean of Google Benchmark, the "calls" benchmarks time every
// call on its own and report the median and the worst, in ns, and the most
// SearchWin calls seen for one test.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

#include "rules/MyGameTable.h"

namespace {

// West indicator: the wild kind is north (34), the pizi west (33).
constexpr int kWildKind = 34;
constexpr int kPiziKind = 33;

int KindOf(int id) {
    return MJ_GetTileKind(id, 0);
}

class CountingTable : public CMyGameTable {
public:
    long long nodes = 0;
    int SearchWin(SearchState& search, int pool1, int pool2, int pairFound, huDetails* record) override {
        ++nodes;
        return CMyGameTable::SearchWin(search, pool1, pool2, pairFound, record);
    }
};

struct Hand {
    int counts[MJ_KIND_SLOTS];
    int tile;
};

bool Playable(int kind) {
    return kind != kWildKind && kind != kPiziKind && kind != 35;
}

std::vector<Hand> MakeHands(int wilds, bool built, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<int> kindsOk;
    for (int id = 0; id < 136; ++id)
        if (Playable(KindOf(id))) kindsOk.push_back(KindOf(id));
    std::vector<Hand> hands;
    while (hands.size() < 2048) {
        std::vector<int> kinds;
        int used[MJ_KIND_SLOTS] = {};
        if (built) {
            while (kinds.size() < 14) {
                const int k = kindsOk[rng() % kindsOk.size()];
                std::vector<int> unit;
                if (kinds.size() == 12)
                    unit = {k, k};
                else if (rng() % 2 && k < 30 && k % 10 <= 7 && Playable(k + 1) && Playable(k + 2))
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
            while (static_cast<int>(kinds.size()) < 14 - wilds) {
                const int k = kindsOk[rng() % kindsOk.size()];
                if (++used[k] > 4) {
                    --used[k];
                    continue;
                }
                kinds.push_back(k);
            }
        }
        for (int i = 0; i < wilds; ++i) kinds.push_back(kWildKind);
        std::shuffle(kinds.begin(), kinds.end(), rng);
        Hand h{};
        // The last tile is the winning tile (taken on a discard); a wild
        // tile is not claimed from another seat, so a plain one is put last.
        auto plain = std::find_if(kinds.begin(), kinds.end(), [](int k) { return k != kWildKind; });
        std::iter_swap(plain, kinds.end() - 1);
        for (size_t i = 0; i + 1 < kinds.size(); ++i) h.counts[kinds[i]] += 1;
        const int k = kinds.back();
        h.tile = k < 30 ? (k / 10) * 36 + 27 + k % 10 - 1 : 108 + 21 + k - 31;  // copy 3 of the kind
        hands.push_back(h);
    }
    return hands;
}

CountingTable& Table() {
    static CountingTable t;
    static bool ready = false;
    if (!ready) {
        t.m_nWildTile = MJ_MyNextTile(108 + 21 + 2);  // west copy 3 shows north as wild
        t.m_nPiziTile = 108 + 21 + 2;
        ready = true;
    }
    return t;
}

void Load(CountingTable& t, const Hand& h) {
    std::copy(h.counts, h.counts + MJ_KIND_SLOTS, t.m_nKindCount[0]);
}

void BM_TestWin(benchmark::State& state) {
    const int wilds = static_cast<int>(state.range(0));
    const bool built = state.range(1) != 0;
    const std::vector<Hand> hands = MakeHands(wilds, built, 7u + static_cast<unsigned>(wilds));
    CountingTable& t = Table();
    size_t i = 0;
    int wins = 0;
    huDetails hu;
    for (auto _ : state) {
        const Hand& h = hands[i++ % hands.size()];
        Load(t, h);
        const int r = t.TestWin(0, h.tile, &hu, MJ_WIN_DISCARD);
        wins += r != 0;
        benchmark::DoNotOptimize(r);
    }
    state.counters["win_share"] = static_cast<double>(wins) / static_cast<double>(state.iterations());
    state.SetLabel(built ? "built" : "random");
}

void BM_FindBestWin(benchmark::State& state) {
    const int wilds = static_cast<int>(state.range(0));
    const bool built = state.range(1) != 0;
    const std::vector<Hand> hands = MakeHands(wilds, built, 7u + static_cast<unsigned>(wilds));
    CountingTable& t = Table();
    size_t i = 0;
    huDetails hu;
    for (auto _ : state) {
        const Hand& h = hands[i++ % hands.size()];
        Load(t, h);
        hu.Clear();
        benchmark::DoNotOptimize(t.FindBestWin(0, h.tile, &hu, MJ_WIN_DISCARD));
    }
    state.SetLabel(built ? "built" : "random");
}

// Every call timed on its own: median and worst (ns), and the most search
// calls of one test.
template <bool kBest>
void BM_Calls(benchmark::State& state) {
    const int wilds = static_cast<int>(state.range(0));
    const bool built = state.range(1) != 0;
    const std::vector<Hand> hands = MakeHands(wilds, built, 7u + static_cast<unsigned>(wilds));
    CountingTable& t = Table();
    std::vector<double> ns;
    long long maxNodes = 0;
    huDetails hu;
    for (auto _ : state) {
        ns.clear();
        for (const Hand& h : hands) {
            Load(t, h);
            hu.Clear();
            t.nodes = 0;
            const auto a = std::chrono::steady_clock::now();
            const int r = kBest ? t.FindBestWin(0, h.tile, &hu, MJ_WIN_DISCARD)
                                : t.TestWin(0, h.tile, &hu, MJ_WIN_DISCARD);
            const auto b = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(r);
            ns.push_back(
                static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(b - a).count()));
            maxNodes = std::max(maxNodes, t.nodes);
        }
    }
    std::sort(ns.begin(), ns.end());
    state.counters["median_ns"] = ns[ns.size() / 2];
    state.counters["p99_ns"] = ns[ns.size() * 99 / 100];
    state.counters["worst_ns"] = ns.back();
    state.counters["max_nodes"] = static_cast<double>(maxNodes);
    state.SetLabel(built ? "built" : "random");
}

void Args(benchmark::internal::Benchmark* b) {
    for (int built = 0; built <= 1; ++built)
        for (int w = 0; w <= 4; ++w) b->Args({w, built});
}

BENCHMARK(BM_TestWin)->Apply(Args);
BENCHMARK(BM_FindBestWin)->Apply(Args);
BENCHMARK(BM_Calls<false>)->Name("BM_TestWinCalls")->Apply(Args)->Iterations(3);
BENCHMARK(BM_Calls<true>)->Name("BM_FindBestWinCalls")->Apply(Args)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
