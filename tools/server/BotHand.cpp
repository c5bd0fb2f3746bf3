#include "tools/server/BotHand.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kHonorFirst = 31;
constexpr int kHonorLast = 37;

// Kinds of one suit (9 places, runs allowed) and the honours after them (7
// places, sets of one kind only).
constexpr int kSuitPlaces = 9;
constexpr int kPlaces = kSuitPlaces + 7;

// The most tiles of a suit and the honours that fit sets and one pair: a
// set slot takes a whole set (3), two tiles that want a third (2) or one
// tile (1); the pair slot two tiles or one. States repeat (only the place
// and the three counts from it change), so each is searched once.
class CSuitSearch {
public:
    explicit CSuitSearch(const int* places) {
        std::memcpy(m_c, places, sizeof m_c);
        std::memset(m_memo, -1, sizeof m_memo);
    }
    int Best(int i, int sets, int pair) {
        while (i < kPlaces && m_c[i] == 0) ++i;
        if (i >= kPlaces || (sets == 0 && pair == 0)) return 0;
        int8_t& memo = m_memo[i][m_c[i]][At(i + 1)][At(i + 2)][sets][pair];
        if (memo >= 0) return memo;
        int& c = m_c[i];
        const bool suit = i < kSuitPlaces;
        // No reading can place more than the tiles left or the slots open:
        // one that does ends the search of this state.
        int left = 0;
        for (int j = i; j < kPlaces; ++j) left += m_c[j];
        const int most = std::min(left, 3 * sets + 2 * pair);
        int best = 0;
        auto tryTake = [&](bool bOk, int n, int j, int k, int s, int p, int gain) {
            if (bOk && best < most) best = std::max(best, Take(i, n, j, k, s, p) + gain);
        };
        tryTake(sets > 0 && c >= 3, 3, -1, -1, sets - 1, pair, 3);
        tryTake(sets > 0 && suit && i + 2 < kSuitPlaces && m_c[i + 1] > 0 && m_c[i + 2] > 0, 1, i + 1, i + 2,
                sets - 1, pair, 3);
        tryTake(pair > 0 && c >= 2, 2, -1, -1, sets, 0, 2);
        tryTake(sets > 0 && c >= 2, 2, -1, -1, sets - 1, pair, 2);
        tryTake(sets > 0 && suit && i + 1 < kSuitPlaces && m_c[i + 1] > 0, 1, i + 1, -1, sets - 1, pair, 2);
        tryTake(sets > 0 && suit && i + 2 < kSuitPlaces && m_c[i + 2] > 0, 1, i + 2, -1, sets - 1, pair, 2);
        tryTake(sets > 0, 1, -1, -1, sets - 1, pair, 1);
        tryTake(pair > 0, 1, -1, -1, sets, 0, 1);
        if (best < most) {
            // Or the kind's tiles are left out.
            const int held = c;
            c = 0;
            best = std::max(best, Best(i + 1, sets, pair));
            c = held;
        }
        memo = static_cast<int8_t>(best);
        return best;
    }

private:
    int At(int i) const { return i < kPlaces ? m_c[i] : 0; }
    // n tiles of place i and one each of places j and k (when >= 0), then the rest.
    int Take(int i, int n, int j, int k, int sets, int pair) {
        m_c[i] -= n;
        if (j >= 0) m_c[j] -= 1;
        if (k >= 0) m_c[k] -= 1;
        const int v = Best(i, sets, pair);
        m_c[i] += n;
        if (j >= 0) m_c[j] += 1;
        if (k >= 0) m_c[k] += 1;
        return v;
    }

    int m_c[kPlaces];
    int8_t m_memo[kPlaces][5][5][5][5][2];
};

int SevenPairsUsable(const CBotHand& h) {
    int pairs = 0, live = 0, dead = 0;
    for (int k = 1; k <= MJ_MAX_KIND; ++k) {
        const int c = std::min(h.counts[k], 4);
        pairs += c / 2;
        if (c % 2 == 1) (h.unseen[k] > 0 ? live : dead) += 1;
    }
    pairs = std::min(pairs, 7);
    // A single pairs with a copy still to come, or with a wild tile.
    const int singles = std::min(7 - pairs, live + std::min(dead, h.nWild));
    return 2 * pairs + singles + h.nWild;
}

int AllTripletsUsable(const CBotHand& h, int sets) {
    // The held kinds, most held first: the sets take the first ones, the
    // pair the best of the rest (or the fourth tile of a set's kind), or one
    // of them gives the pair and the next kind a set.
    int held[MJ_KIND_SLOTS];
    int n = 0;
    for (int k = 1; k <= MJ_MAX_KIND; ++k)
        if (h.counts[k] > 0) held[n++] = std::min(h.counts[k], 4);
    std::sort(held, held + n, [](int a, int b) { return a > b; });
    auto set = [&](int i) { return i < n ? std::min(held[i], 3) : 0; };
    int sum = 0, pair = sets < n ? std::min(held[sets], 2) : 0;
    for (int i = 0; i < sets; ++i) {
        sum += set(i);
        if (i < n && held[i] == 4) pair = std::max(pair, 1);
    }
    int best = sum + pair;
    for (int i = 0; i < sets && i < n; ++i)
        best = std::max(best, sum - set(i) + set(sets) + std::min(held[i], 2));
    return best + h.nWild;
}

// Searches repeat: a bot weighs each discard against the same other tiles.
// A small table per thread keeps the last answers (a search gives the same
// answer every time, so the table only saves time).
struct CSuitAnswer {
    uint64_t key = ~0ull;
    int usable = 0;
};
thread_local CSuitAnswer t_answers[4096];

int OneSuitUsable(const CBotHand& h, int suit, int sets) {
    int places[kPlaces];
    uint64_t key = static_cast<uint64_t>(sets);
    for (int i = 0; i < kPlaces; ++i) {
        const int k = i < kSuitPlaces ? suit * 10 + 1 + i : kHonorFirst + i - kSuitPlaces;
        places[i] = std::min(h.counts[k], 4);
        key = key << 3 | static_cast<uint64_t>(places[i]);
    }
    CSuitAnswer& a = t_answers[(key ^ key >> 17 ^ key >> 31) & 4095];
    if (a.key != key) {
        CSuitSearch search(places);
        a.key = key;
        a.usable = search.Best(0, sets, 1);
    }
    return a.usable + h.nWild;
}

}  // namespace

CBotReach SrvBotReach(const CBotHand& h) {
    const int melds = std::clamp(h.nMelds, 0, 4);
    const int target = 14 - 3 * melds;
    const int sets = 4 - melds;
    int missing[5];
    auto reach = [&](int usable) { return target - std::min(usable, target); };
    missing[0] = melds == 0 ? reach(SevenPairsUsable(h)) : target;
    missing[1] = !h.bChi ? reach(AllTripletsUsable(h, sets)) : target;
    missing[2] = target;
    for (int suit = 0; suit < 3; ++suit) {
        const DWORD others = 7u & ~(1u << suit);
        if ((h.dwMeldClasses & others) == 0)
            missing[2] = std::min(missing[2], reach(OneSuitUsable(h, suit, sets)));
    }
    int n258 = 0, nHonours = 0;
    for (int k = 1; k <= MJ_MAX_KIND; ++k) {
        if (MJ_IsKind258(k)) n258 += h.counts[k];
        if (k >= kHonorFirst && k <= kHonorLast) nHonours += h.counts[k];
    }
    missing[3] = h.bMelds258 ? reach(n258 + h.nWild) : target;
    missing[4] = (h.dwMeldClasses & 7u) == 0 ? reach(nHonours + h.nWild) : target;
    CBotReach r;
    r.nMissing = *std::min_element(missing, missing + 5);
    for (int m : missing) r.nSpread += m;
    return r;
}
