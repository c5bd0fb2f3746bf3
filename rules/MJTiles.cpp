#include "rules/MJTiles.h"

#include <atomic>
#include <cstring>

#include "util/FrameUtil.h"

namespace {

// Written by table constructors, read everywhere; atomics keep a table built
// on another thread from being a data race, at no cost on the read side.
std::atomic<MJ_TileFn> g_pfnSuit{&MJ_GetTileSuit};
std::atomic<MJ_TileFn> g_pfnValue{&MJ_GetTileValue};
std::atomic<MJ_KindTestFn> g_pfnFlowerKind{&MJ_IsBonusKind};
std::atomic<MJ_KindTestFn> g_pfnHonorKind{&MJ_IsHonorKind};
std::atomic<MJ_KindTestFn> g_pfnWildKind{&MJ_IsWildKind};
std::atomic<MJ_SubstituteFn> g_pfnSubstituteKind{&MJ_DefaultSubstituteKind};

// Raised whenever the callbacks change; lookups cached under an older
// generation are not used again.
std::atomic<uint32_t> g_rulesGeneration{1};

// Adds one at a kind; kinds outside 1..63 are not tiles of a hand.
inline bool AddAt(int* counts, int kind, int delta) {
    if (!MJ_IsValidKindIndex(kind)) return false;
    counts[kind] += delta;
    return true;
}

}  // namespace

void MJ_SetTileRuleCallbacks(const MJ_TileRuleCallbacks& cb) {
    const MJ_TileRuleCallbacks def = MJ_DefaultTileRuleCallbacks();
    g_rulesGeneration.fetch_add(1, std::memory_order_relaxed);
    g_pfnSuit.store(cb.pfnSuit ? cb.pfnSuit : def.pfnSuit, std::memory_order_relaxed);
    g_pfnValue.store(cb.pfnValue ? cb.pfnValue : def.pfnValue, std::memory_order_relaxed);
    g_pfnFlowerKind.store(cb.pfnFlowerKind ? cb.pfnFlowerKind : def.pfnFlowerKind, std::memory_order_relaxed);
    g_pfnHonorKind.store(cb.pfnHonorKind ? cb.pfnHonorKind : def.pfnHonorKind, std::memory_order_relaxed);
    g_pfnWildKind.store(cb.pfnWildKind ? cb.pfnWildKind : def.pfnWildKind, std::memory_order_relaxed);
    g_pfnSubstituteKind.store(cb.pfnSubstituteKind ? cb.pfnSubstituteKind : def.pfnSubstituteKind,
                              std::memory_order_relaxed);
    g_rulesGeneration.fetch_add(1, std::memory_order_release);
}

MJ_TileRuleCallbacks MJ_GetTileRuleCallbacks() {
    MJ_TileRuleCallbacks cb;
    cb.pfnSuit = g_pfnSuit.load(std::memory_order_relaxed);
    cb.pfnValue = g_pfnValue.load(std::memory_order_relaxed);
    cb.pfnFlowerKind = g_pfnFlowerKind.load(std::memory_order_relaxed);
    cb.pfnHonorKind = g_pfnHonorKind.load(std::memory_order_relaxed);
    cb.pfnWildKind = g_pfnWildKind.load(std::memory_order_relaxed);
    cb.pfnSubstituteKind = g_pfnSubstituteKind.load(std::memory_order_relaxed);
    return cb;
}

MJ_TileRuleCallbacks MJ_DefaultTileRuleCallbacks() {
    MJ_TileRuleCallbacks cb;
    cb.pfnSuit = &MJ_GetTileSuit;
    cb.pfnValue = &MJ_GetTileValue;
    cb.pfnFlowerKind = &MJ_IsBonusKind;
    cb.pfnHonorKind = &MJ_IsHonorKind;
    cb.pfnWildKind = &MJ_IsWildKind;
    cb.pfnSubstituteKind = &MJ_DefaultSubstituteKind;
    return cb;
}

// ---- defaults ----

int MJ_GetTileSuit(int tile, DWORD) {
    if (tile < 0 || tile > 151) return -1;
    if (tile < 108) return tile / 36;
    if (tile < 136) return 3;
    return 4;
}

int MJ_GetTileValue(int tile, DWORD) {
    if (tile < 0 || tile > 151) return 0;
    if (tile < 108) return tile % 9 + 1;
    if (tile < 136) return (tile - 108) % 7 + 1;
    return tile - 135;
}

int MJ_IsBonusKind(int kind, int, int, DWORD) {
    return kind / 10 >= 4 ? 1 : 0;
}

int MJ_IsHonorKind(int kind, int, int, DWORD) {
    return (MJ_IsWindKind(kind) || MJ_IsDragonKind(kind)) ? 1 : 0;
}

int MJ_IsWildKind(int kind, int w1, int w2, DWORD rule) {
    if (kind <= 0 || !(rule & MJ_RULE_WILD) || w1 == -1) return 0;
    if (w1 >= 0 && kind / 10 == MJ_TileSuit(w1, rule) && kind % 10 == MJ_TileValue(w1, rule)) return 1;
    if (w2 >= 0 && kind / 10 == MJ_TileSuit(w2, rule) && kind % 10 == MJ_TileValue(w2, rule)) return 1;
    return 0;
}

int MJ_DefaultSubstituteKind(int, int, DWORD) {
    return 37;
}

// ---- codes and kinds ----

int MJ_TileSuit(int tile, DWORD rule) {
    return g_pfnSuit.load(std::memory_order_relaxed)(tile, rule);
}

int MJ_TileValue(int tile, DWORD rule) {
    return g_pfnValue.load(std::memory_order_relaxed)(tile, rule);
}

int MJ_CallFlowerKind(int kind, int w1, int w2, DWORD rule) {
    return g_pfnFlowerKind.load(std::memory_order_relaxed)(kind, w1, w2, rule);
}

int MJ_CallHonorKind(int kind, int w1, int w2, DWORD rule) {
    return g_pfnHonorKind.load(std::memory_order_relaxed)(kind, w1, w2, rule);
}

int MJ_CallWildKind(int kind, int w1, int w2, DWORD rule) {
    return g_pfnWildKind.load(std::memory_order_relaxed)(kind, w1, w2, rule);
}

int MJ_GetTileKind(int tile, DWORD rule) {
    return MJ_TileSuit(tile, rule) * 10 + MJ_TileValue(tile, rule);
}

int MJ_MakeKind(int suit, int value) {
    return (suit >= 0 && value >= 1) ? suit * 10 + value : 0;
}

namespace {
int ScanTileOfKind(int kind, DWORD rule) {
    for (int id = 0; id <= 167; ++id)
        if (MJ_GetTileKind(id, rule) == kind) return id;
    return -1;
}

// The win tests look the wild kinds' tiles up on every call; the scan runs
// 168 callbacks, so each thread keeps the answers for the current callbacks.
struct TileOfKindCache {
    enum { LOW = -10, HIGH = 63 };
    struct Entry {
        uint32_t gen;
        DWORD rule;
        int id;
    } e[HIGH - LOW + 1];
};
thread_local TileOfKindCache t_tileOfKind = {};
}  // namespace

int MJ_FindTileOfKind(int kind, DWORD rule) {
    if (kind < TileOfKindCache::LOW || kind > TileOfKindCache::HIGH) return ScanTileOfKind(kind, rule);
    const uint32_t gen = g_rulesGeneration.load(std::memory_order_acquire);
    TileOfKindCache::Entry& e = t_tileOfKind.e[kind - TileOfKindCache::LOW];
    if (e.gen != gen || e.rule != rule) {
        e.id = ScanTileOfKind(kind, rule);
        e.rule = rule;
        e.gen = gen;
    }
    return e.id;
}

int MJ_IsSameKind(int a, int b, DWORD rule) {
    return MJ_GetTileKind(a, rule) == MJ_GetTileKind(b, rule) ? 1 : 0;
}

int MJ_IsWindKind(int kind) {
    return (kind >= 31 && kind <= 34) ? kind : 0;
}
int MJ_IsDragonKind(int kind) {
    return (kind >= 35 && kind <= 37) ? kind : 0;
}

int MJ_IsKind258(int kind) {
    if (kind < 1 || kind > 29) return 0;
    const int v = kind % 10;
    return (v == 2 || v == 5 || v == 8) ? 1 : 0;
}

// ---- wild, flower and substitute ----

int MJ_IsWildTile(int tile, int w1, int w2, DWORD rule) {
    if (tile < 0) return 0;
    return MJ_CallWildKind(MJ_GetTileKind(tile, rule), w1, w2, rule);
}

int MJ_IsFlowerTile(int tile, int w1, int w2, DWORD rule) {
    return MJ_CallFlowerKind(MJ_GetTileKind(tile, rule), w1, w2, rule);
}

namespace {
int KindOrZero(int tile, DWORD rule) {
    const int s = MJ_TileSuit(tile, rule);
    const int v = MJ_TileValue(tile, rule);
    if (s < 0 || v == 0) return 0;
    return s * 10 + v;
}
}  // namespace

int MJ_GetSubstituteKind(int w1, int w2, DWORD rule) {
    return g_pfnSubstituteKind.load(std::memory_order_relaxed)(KindOrZero(w1, rule), KindOrZero(w2, rule),
                                                               rule);
}

int MJ_IsSubstituteKind(int kind, int w1, int w2, DWORD rule) {
    return kind == MJ_GetSubstituteKind(w1, w2, rule) ? kind : 0;
}

int MJ_IsSubstituteTile(int tile, int w1, int w2, DWORD rule) {
    return MJ_IsSubstituteKind(MJ_GetTileKind(tile, rule), w1, w2, rule);
}

int MJ_GetWildKinds(int w1, int w2, DWORD rule, int* k1, int* k2) {
    int n = 0;
    if (w1 >= 0) {
        *k1 = MJ_MakeKind(MJ_TileSuit(w1, rule), MJ_TileValue(w1, rule));
        ++n;
    }
    if (w2 >= 0) {
        *k2 = MJ_MakeKind(MJ_TileSuit(w2, rule), MJ_TileValue(w2, rule));
        ++n;
    }
    return n;
}

int MJ_CountWildTiles(const int* counts, int w1, int w2, DWORD rule, int* extra) {
    if (!(rule & MJ_RULE_WILD) || w1 == -1) return 0;
    int k1 = 0, k2 = 0;
    MJ_GetWildKinds(w1, w2, rule, &k1, &k2);
    const int n = MJ_CountAt(counts, k1);
    if (MJ_IsValidKindIndex(k2)) *extra += counts[k2];
    return n;
}

// ---- lists ----

int MJ_CountTileKinds(const int* list, int n, int* counts, DWORD rule) {
    int counted = 0;
    for (int i = 0; i < n; ++i) {
        if (list[i] < 0) continue;
        if (AddAt(counts, MJ_GetTileKind(list[i], rule), 1)) ++counted;
    }
    return counted;
}

int MJ_CountKinds(const int* list, int n, int* counts, DWORD rule) {
    if (list == nullptr || counts == nullptr || n <= 0) return 0;
    return MJ_CountTileKinds(list, n, counts, rule);
}

int MJ_ListTilesOfKind(const int* list, int n, int kind, int* out, int max, DWORD rule) {
    int copied = 0;
    for (int i = 0; i < n; ++i) {
        if (list[i] < 0) continue;
        if (copied >= max) break;
        if (MJ_GetTileKind(list[i], rule) == kind) out[copied++] = list[i];
    }
    return copied;
}

int MJ_ListTilesLikeTile(const int* list, int n, int tile, int* out, int max, DWORD rule) {
    return MJ_ListTilesOfKind(list, n, MJ_GetTileKind(tile, rule), out, max, rule);
}

void MJ_ClearMeldTiles(int* tiles) {
    for (int i = 0; i < 4; ++i) tiles[i] = -1;
}

// ---- claim tests ----

namespace {
bool WildRefused(int tile, int w1, int w2, DWORD rule) {
    return (rule & MJ_RULE_WILD) && !(rule & MJ_RULE_WILD_OWN_FACE) && MJ_IsWildTile(tile, w1, w2, rule);
}
}  // namespace

int MJ_CanPeng(const int* counts, int tile, int w1, int w2, DWORD rule) {
    if (WildRefused(tile, w1, w2, rule)) return 0;
    return MJ_CountAt(counts, MJ_GetTileKind(tile, rule)) >= 2 ? MJ_CLAIM_PENG : 0;
}

int MJ_CanExposedGang(const int* counts, int tile, int w1, int w2, DWORD rule) {
    if (WildRefused(tile, w1, w2, rule)) return 0;
    return MJ_CountAt(counts, MJ_GetTileKind(tile, rule)) >= 3 ? MJ_CLAIM_GANG : 0;
}

int MJ_FindConcealedGangKind(const int* counts, int, int w1, int w2, DWORD rule, int* kind) {
    *kind = 0;
    const bool testWild = (rule & MJ_RULE_WILD) && !(rule & MJ_RULE_WILD_OWN_FACE);
    for (int k = 1; k <= MJ_MAX_KIND; ++k) {
        if (counts[k] != 4) continue;
        if (testWild && MJ_CallWildKind(k, w1, w2, rule)) continue;
        *kind = k;
        return MJ_CLAIM_GANG;
    }
    return 0;
}

int MJ_CanFlower(const int* counts, int tile, int w1, int w2, DWORD rule) {
    const int kind = MJ_GetTileKind(tile, rule);
    if (!MJ_CallFlowerKind(kind, w1, w2, rule)) return 0;
    return MJ_CountAt(counts, kind) > 0 ? MJ_CLAIM_FLOWER : 0;
}

int MJ_CanChi(const int* counts, int tile, int w1, int w2, DWORD rule) {
    if (rule & MJ_RULE_NO_CHI) return 0;
    if (WildRefused(tile, w1, w2, rule)) return 0;
    const bool wild = rule & MJ_RULE_WILD;
    if (!wild && (rule & (MJ_RULE_SUBSTITUTE | MJ_RULE_WILD_OWN_FACE))) return 0;
    if ((rule & MJ_RULE_HONOR_RUNS) && (rule & MJ_RULE_SUBSTITUTE)) return 0;
    int copy[MJ_KIND_SLOTS];
    std::memcpy(copy, counts, sizeof copy);
    int tileKind = 0, second = 0;
    MJ_PrepareWinCounts(copy, tile, w1, w2, &tileKind, rule, 1, &second);
    return MJ_CanFormRun(copy, tileKind, w1, w2, rule) ? MJ_CLAIM_CHI : 0;
}

int MJ_PrepareWinCounts(int* counts, int tile, int w1, int w2, int* tileKind, DWORD rule, int keepOwnFace,
                        int* secondWildCount) {
    int k1 = 0, k2 = 0;
    MJ_GetWildKinds(w1, w2, rule, &k1, &k2);
    *tileKind = 0;
    if (MJ_TileSuit(tile, rule) != -1 && MJ_TileValue(tile, rule) != 0) {
        const int kind = MJ_GetTileKind(tile, rule);
        if (AddAt(counts, kind, 1)) *tileKind = kind;
    }
    *secondWildCount = 0;
    if (!(rule & MJ_RULE_WILD)) return 0;
    int taken = 0;
    if (!((rule & MJ_RULE_WILD_OWN_FACE) && keepOwnFace)) {
        if (w1 >= 0 && MJ_IsValidKindIndex(k1)) {
            taken = counts[k1];
            counts[k1] = 0;
        }
        if (w2 >= 0 && MJ_IsValidKindIndex(k2)) {
            *secondWildCount += counts[k2];
            counts[k2] = 0;
        }
    }
    if (rule & MJ_RULE_SUBSTITUTE) {
        // Substitutes take the first wild kind's face; nothing to move without
        // a first wild kind or when the substitute is that kind itself.
        const int s = MJ_GetSubstituteKind(w1, w2, rule);
        if (MJ_IsValidKindIndex(k1) && MJ_IsValidKindIndex(s) && s != k1) {
            counts[k1] = counts[s];
            counts[s] = 0;
        }
    }
    return taken;
}

int MJ_CanFormSuitRun(const int* counts, int k) {
    auto has = [&](int a) { return MJ_CountAt(counts, a) != 0; };
    auto run = [&](int a) { return has(a) && has(a + 1) && has(a + 2); };
    const int v = k % 10;
    if (v == 1) return run(k) ? 1 : 0;
    if (v == 2) return (run(k - 1) || run(k)) ? 1 : 0;
    if (v == 8) return (run(k - 1) || run(k - 2)) ? 1 : 0;
    if (v == 9) return run(k - 2) ? 1 : 0;
    return (run(k - 2) || run(k - 1) || run(k)) ? 1 : 0;
}

int MJ_CanFormHonorRun(const int* counts, int kind) {
    int first = 35, last = 37;
    if (MJ_IsWindKind(kind)) first = 31, last = 34;
    int others = 0;
    for (int c = first; c <= last; ++c)
        if (c != kind && counts[c] != 0) ++others;
    return others >= 2 ? 1 : 0;
}

int MJ_CanFormRun(const int* counts, int kind, int w1, int w2, DWORD rule) {
    if ((rule & MJ_RULE_SUBSTITUTE) && kind == MJ_GetSubstituteKind(w1, w2, rule))
        kind = MJ_MakeKind(MJ_TileSuit(w1, rule), MJ_TileValue(w1, rule));
    if (!MJ_CallHonorKind(kind, w1, w2, rule)) return MJ_CanFormSuitRun(counts, kind);
    return (rule & MJ_RULE_HONOR_RUNS) ? MJ_CanFormHonorRun(counts, kind) : 0;
}

int MJ_CountFlowerTiles(const int* counts, int w1, int w2, DWORD rule) {
    int sum = 0;
    for (int k = 1; k <= MJ_MAX_KIND; ++k)
        if (counts[k] != 0 && MJ_CallFlowerKind(k, w1, w2, rule)) sum += counts[k];
    return sum;
}

// ---- claim finders ----

namespace {
void CountList(const int* list, int n, int* counts, DWORD rule) {
    std::memset(counts, 0, sizeof(int) * MJ_KIND_SLOTS);
    MJ_CountTileKinds(list, n, counts, rule);
}
int MinInt(int a, int b) {
    return a < b ? a : b;
}
}  // namespace

int MJ_FindPengTiles(const int* list, int n, int tile, int w1, int w2, DWORD rule, int* out) {
    FillMinusOne(out, n);
    int counts[MJ_KIND_SLOTS];
    CountList(list, n, counts, rule);
    const int r = MJ_CanPeng(counts, tile, w1, w2, rule);
    if (r) MJ_ListTilesLikeTile(list, n, tile, out, MinInt(2, n), rule);
    return r;
}

int MJ_FindExposedGangTiles(const int* list, int n, int tile, int w1, int w2, DWORD rule, int* out) {
    FillMinusOne(out, n);
    int counts[MJ_KIND_SLOTS];
    CountList(list, n, counts, rule);
    const int r = MJ_CanExposedGang(counts, tile, w1, w2, rule);
    if (r) MJ_ListTilesLikeTile(list, n, tile, out, MinInt(3, n), rule);
    return r;
}

int MJ_FindConcealedGangTiles(const int* list, int n, int tile, int w1, int w2, DWORD rule, int* out) {
    FillMinusOne(out, n);
    int counts[MJ_KIND_SLOTS];
    CountList(list, n, counts, rule);
    int kind = 0;
    const int r = MJ_FindConcealedGangKind(counts, tile, w1, w2, rule, &kind);
    if (r) MJ_ListTilesOfKind(list, n, kind, out, MinInt(4, n), rule);
    return r;
}

int MJ_FindAnyConcealedGang(const int* list, int n, int w1, int w2, DWORD rule, int* out) {
    return MJ_FindConcealedGangTiles(list, n, -1, w1, w2, rule, out);
}

int MJ_FindChiPairs(const int* list, int n, int tile, int w1, int w2, DWORD rule, int* out) {
    FillMinusOne(out, n);
    int counts[MJ_KIND_SLOTS];
    CountList(list, n, counts, rule);
    const int r = MJ_CanChi(counts, tile, w1, w2, rule);
    int k = 0;
    for (int i = 0; i < n; ++i) {
        if (list[i] < 0) continue;
        for (int j = i + 1; j < n; ++j) {
            if (list[j] < 0) continue;
            // A pair needs two entries; with odd n the last one has no room.
            if (2 * k + 1 >= n) return r;
            int pair[MJ_KIND_SLOTS] = {};
            const int two[2] = {list[i], list[j]};
            MJ_CountTileKinds(two, 2, pair, rule);
            if (!MJ_CanChi(pair, tile, w1, w2, rule)) continue;
            out[2 * k] = list[i];
            out[2 * k + 1] = list[j];
            ++k;
        }
    }
    return r;
}

// ---- far end of the wall ----

int MJ_NextTailWallIndex(int start, int skip, int wallSize, int* counter, int* skipped) {
    const int c = *counter;
    int index = start - 2 + c % 2 - 2 * (c / 2);
    if (index < 0) index += wallSize;
    *skipped = 0;
    if (index == skip) {
        *skipped = 1;
        *counter += 1;
        index += 1;
        if (index >= wallSize) index = 0;
    }
    *counter += 1;
    return index;
}
