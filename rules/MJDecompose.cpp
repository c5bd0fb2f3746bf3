// Hand decomposition of the tile library and the win-detail record.
//
// Sections: wild pools; unit writers; hand views; decomposition (the
// per-block tables and the guided search); special shapes; queries on a
// finished record.
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "rules/MJHuDetails.h"

void huDetails::Clear() {
    std::memset(bytes, 0, sizeof bytes);
}

HuUnit MJ_GetHuUnit(const huDetails* record, int n) {
    HuUnit u;
    u.nType = record->UnitWord(n, 0);
    for (int i = 0; i < 4; ++i) u.aryIndexes[i] = record->UnitWord(n, 1 + i);
    u.nSpare[0] = record->UnitWord(n, 5);
    u.nSpare[1] = record->UnitWord(n, 6);
    return u;
}

// ---- wild pools ----

int MJ_TotalWilds(int wc1, int wc2) {
    return (wc1 >= 0 && wc2 >= 0) ? wc1 + wc2 : 0;
}

int MJ_TakeOneWild(int* wc1, int* wc2, int k1, int k2) {
    const bool has1 = *wc1 > 0, has2 = *wc2 > 0;
    if (has1 && (!has2 || *wc1 <= *wc2)) {
        --*wc1;
        return k1;
    }
    if (has2) {
        --*wc2;
        return k2;
    }
    return 0;
}

int MJ_TakeWilds(int* saved1, int* saved2, int* wc1, int* wc2, int n, int k1, int k2) {
    *saved1 = *wc1;
    *saved2 = *wc2;
    int taken = 0;
    while (taken < n && (*wc1 > 0 || *wc2 > 0)) {
        MJ_TakeOneWild(wc1, wc2, k1, k2);
        ++taken;
    }
    return taken;
}

void MJ_RestoreWilds(int saved1, int saved2, int* wc1, int* wc2) {
    *wc1 = saved1;
    *wc2 = saved2;
}

// ---- unit writers ----

namespace {

// Index of the next unit, or 0 when the record has no room for it.
int NextUnit(huDetails* record) {
    const int n = record->GetUnitsCount();
    if (n < 0 || n >= huDetails::MAX_UNITS) return 0;
    record->SetUnitsCount(n + 1);
    return n + 1;
}

struct UnitWriter {
    huDetails* rec;
    int unit;
    int next = 1;
    void Put(int v) { rec->SetUnitWord(unit, next++, v); }
};

}  // namespace

int MJ_AddMeldRecord(huDetails* record, int type, int kind, int used1, int used2, int k1, int k2, int wildPos,
                     int honorGap) {
    const int unit = NextUnit(record);
    if (!unit) return record->GetUnitsCount();
    record->SetUnitWord(unit, 0, type);
    UnitWriter w{record, unit};
    const int n = used1 + used2;
    auto wild = [&]() { return -MJ_TakeOneWild(&used1, &used2, k1, k2); };
    const int k = kind;
    switch (type) {
        case MJ_UNIT_FOUR:
            if (n == 0) {
                w.Put(k), w.Put(k), w.Put(k), w.Put(k);
            } else if (n == 1) {
                w.Put(k), w.Put(k), w.Put(k), w.Put(wild());
            } else {
                w.Put(k), w.Put(k), w.Put(k);
            }
            break;
        case MJ_UNIT_TRIPLET:
            if (n == 0) {
                w.Put(k), w.Put(k), w.Put(k);
            } else if (n == 1) {
                w.Put(k), w.Put(k), w.Put(wild());
            } else if (n == 2) {
                w.Put(k);
                w.Put(wild());
                w.Put(wild());
            } else {
                w.Put(k);
            }
            break;
        case MJ_UNIT_PAIR:
            if (n == 0) {
                w.Put(k), w.Put(k);
            } else if (n == 1) {
                w.Put(k), w.Put(wild());
            } else if (n == 2) {
                w.Put(wild());
                w.Put(wild());
            }
            break;
        case MJ_UNIT_RUN:
            if (n == 0) {
                if (honorGap == 0)
                    w.Put(k), w.Put(k + 1), w.Put(k + 2);
                else if (honorGap == 1)
                    w.Put(k), w.Put(k + 2), w.Put(k + 3);
                else if (honorGap == 2)
                    w.Put(k), w.Put(k + 1), w.Put(k + 3);
            } else if (n == 1) {
                if (wildPos == 2 && honorGap == 0) {
                    w.Put(k), w.Put(k + 1), w.Put(wild());
                } else if ((wildPos == 2 && honorGap == 1) || (wildPos == 1 && honorGap == 2)) {
                    w.Put(k), w.Put(wild()), w.Put(k + 3);
                } else if (wildPos == 1 && honorGap == 0) {
                    w.Put(k), w.Put(wild()), w.Put(k + 2);
                } else if (wildPos == 0) {
                    w.Put(wild()), w.Put(k), w.Put(k + 1);
                }
            }
            break;
        default:
            break;
    }
    return unit;
}

int MJ_AddWildUnit(huDetails* record, int type, int used1, int used2, int k1, int k2) {
    const int unit = NextUnit(record);
    if (!unit) return record->GetUnitsCount();
    record->SetUnitWord(unit, 0, type);
    UnitWriter w{record, unit};
    const int places = type == MJ_UNIT_PAIR ? 2 : type == MJ_UNIT_TRIPLET ? 3 : 0;
    for (int i = 0; i < places; ++i) w.Put(-MJ_TakeOneWild(&used1, &used2, k1, k2));
    return unit;
}

int MJ_AddRawUnit(huDetails* record, int type, int word1, int word2, int word3, int word4) {
    const int unit = NextUnit(record);
    if (!unit) return 0;  // full: nothing written
    record->SetUnitWord(unit, 0, type);
    record->SetUnitWord(unit, 1, word1);
    record->SetUnitWord(unit, 2, word2);
    record->SetUnitWord(unit, 3, word3);
    record->SetUnitWord(unit, 4, word4);
    return 1;
}

// ---- hand views ----

namespace {

// Bit k set for every kind 1..63 with a count other than 0.
uint64_t KindsHeld(const int* counts) {
    uint64_t zero = 0;
#if defined(__SSE2__)
    const __m128i none = _mm_setzero_si128();
    for (int k = 0; k < MJ_KIND_SLOTS; k += 4) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(counts + k));
        zero |= static_cast<uint64_t>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(c, none)))) << k;
    }
#else
    for (int k = 0; k < MJ_KIND_SLOTS; ++k) zero |= static_cast<uint64_t>(counts[k] == 0) << k;
#endif
    return ~zero & ~static_cast<uint64_t>(1);
}

// What the shapes and the search read of a hand, gathered from the kinds
// held only: a hand holds a few of the 63 kinds, and every shape check
// starts here.
struct HandView {
    int held[MJ_MAX_KIND];  // rising
    int nHeld = 0;
    int sum = 0;
    int odd = 0;  // kinds held once or three times
    int maxCount = 0;

    explicit HandView(const int* counts) {
        for (uint64_t bits = KindsHeld(counts); bits; bits &= bits - 1) {
            const int k = __builtin_ctzll(bits);
            const int c = counts[k];
            held[nHeld++] = k;
            sum += c;
            odd += (c == 1) | (c == 3);
            maxCount = c > maxCount ? c : maxCount;
        }
    }
};

}  // namespace

// ---- decomposition ----

namespace {

// Whether the search below succeeds depends only on whether the real tiles
// split into units and how many wild tiles those units take. No unit
// crosses a suit or leaves the honours, so a hand is four blocks (three
// suits, the honours), and for every count vector of a block (0..4 of each
// kind) a table holds the wild-tile numbers w = 0..7 with which the block
// splits completely: bit w of the low byte without a pair, of the high byte
// with exactly one pair. Combining the blocks answers exactly whether a
// branch can still succeed, so the search enters only branches that do and
// a hand that cannot win costs one look-up. The first success, and so every
// unit written, stays what the exhaustive search finds.
constexpr int kGuideWilds = 7;
constexpr int kSuitStates = 1953125;  // 5^9
constexpr int kHonorStates = 78125;   // 5^7
constexpr int kPow5[9] = {1, 5, 25, 125, 625, 3125, 15625, 78125, 390625};

struct BlockMasks {
    uint32_t n, p;  // wild numbers without a pair, with the pair
};

inline BlockMasks Unpack(uint16_t e) {
    return {static_cast<uint32_t>(e) & 0xffu, static_cast<uint32_t>(e) >> 8};
}

// The wild numbers a + b for a in x and b in y (up to kGuideWilds).
inline uint32_t SumSet(uint32_t x, uint32_t y) {
    uint32_t r = 0;
    while (x) {
        r |= y << __builtin_ctz(x);
        x &= x - 1;
    }
    return r & 0xffu;
}

inline BlockMasks Combine(BlockMasks a, BlockMasks b) {
    return {SumSet(a.n, b.n), SumSet(a.n, b.p) | SumSet(a.p, b.n)};
}

// Fills the entry of a block state from the states left after each unit
// that holds its lowest kind (every unit of the search that can hold it).
struct EntryBuilder {
    const uint16_t* t;
    int idx;
    uint32_t n = 0, p = 0;
    void From(int taken, int wilds, bool pair) {
        const BlockMasks e = Unpack(t[idx - taken]);
        if (pair) {
            p |= e.n << wilds;
        } else {
            n |= e.n << wilds;
            p |= e.p << wilds;
        }
    }
    // Fours, triplets and pairs of the lowest kind, with wild tiles in them.
    void SameKind(int weight, int held) {
        if (held >= 4) From(4 * weight, 0, false);
        if (held >= 3) From(3 * weight, 0, false);
        if (held >= 2) From(2 * weight, 1, false), From(2 * weight, 0, true);
        From(weight, 2, false);
        From(weight, 1, true);
    }
    uint16_t Entry() const { return static_cast<uint16_t>((n & 0xffu) | ((p & 0xffu) << 8)); }
};

// Built once per process, when a search first needs them: about 4 MB and,
// in a release build, some 25 ms.
struct GuideTables {
    std::vector<uint16_t> suit, honor[2];  // honour runs off, on

    GuideTables()
        : suit(kSuitStates), honor{std::vector<uint16_t>(kHonorStates), std::vector<uint16_t>(kHonorStates)} {
        BuildSuit();
        BuildHonor(honor[0].data(), false);
        BuildHonor(honor[1].data(), true);
    }

    // States in rising index order: every state a unit leaves is smaller.
    void BuildSuit() {
        uint16_t* t = suit.data();
        t[0] = 1;
        int d[9] = {};
        for (int idx = 1; idx < kSuitStates; ++idx) {
            for (int j = 0; ++d[j] == 5; ++j) d[j] = 0;
            int v = 0;  // value - 1 of the lowest kind
            while (d[v] == 0) ++v;
            EntryBuilder e{t, idx};
            e.SameKind(kPow5[v], d[v]);
            if (v <= 6 && d[v + 1] && d[v + 2]) e.From(kPow5[v] + kPow5[v + 1] + kPow5[v + 2], 0, false);
            if (v <= 7 && d[v + 1]) e.From(kPow5[v] + kPow5[v + 1], 1, false);
            if (v <= 6 && d[v + 2]) e.From(kPow5[v] + kPow5[v + 2], 1, false);
            t[idx] = e.Entry();
        }
    }

    void BuildHonor(uint16_t* t, bool runs) {
        // Kinds 31..37 as digits 0..6; the honour runs by their lowest kind.
        static const int8_t kRuns3[][3] = {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}, {4, 5, 6}};
        static const int8_t kRuns2[][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3},
                                           {2, 3}, {4, 5}, {4, 6}, {5, 6}};
        t[0] = 1;
        int d[7] = {};
        for (int idx = 1; idx < kHonorStates; ++idx) {
            for (int j = 0; ++d[j] == 5; ++j) d[j] = 0;
            int v = 0;
            while (d[v] == 0) ++v;
            EntryBuilder e{t, idx};
            e.SameKind(kPow5[v], d[v]);
            if (runs) {
                for (const auto& r : kRuns3)
                    if (r[0] == v && d[r[1]] && d[r[2]])
                        e.From(kPow5[r[0]] + kPow5[r[1]] + kPow5[r[2]], 0, false);
                for (const auto& r : kRuns2)
                    if (r[0] == v && d[r[1]]) e.From(kPow5[r[0]] + kPow5[r[1]], 1, false);
            }
            t[idx] = e.Entry();
        }
    }
};

const GuideTables& Tables() {
    static const GuideTables tables;
    return tables;
}

// Block (0..2 suits, 3 honours) and digit weight of each kind; -1 for kinds
// the tables do not cover.
struct KindPlaces {
    int8_t block[MJ_KIND_SLOTS];
    int weight[MJ_KIND_SLOTS];
    constexpr KindPlaces() : block(), weight() {
        for (int k = 0; k < MJ_KIND_SLOTS; ++k) {
            block[k] = -1;
            if (k >= 1 && k <= 29 && k % 10 != 0) {
                block[k] = static_cast<int8_t>(k / 10);
                weight[k] = kPow5[k % 10 - 1];
            } else if (k >= 31 && k <= 37) {
                block[k] = 3;
                weight[k] = kPow5[k - 31];
            }
        }
    }
};
constexpr KindPlaces kPlaces;

// Which block wild numbers leave a rest the search can finish with wild
// tiles alone: triplets of them, and one pair of them while no pair is taken.
struct Accepts {
    uint32_t n[kGuideWilds + 1][2], p[kGuideWilds + 1][2];
    constexpr Accepts() : n(), p() {
        for (int w = 0; w <= kGuideWilds; ++w)
            for (int pt = 0; pt < 2; ++pt)
                for (int t = 0; t <= w; ++t) {
                    const int rest = (w - t) % 3;
                    if (rest == 0 || (rest == 2 && !pt)) n[w][pt] |= 1u << t;
                    if (rest == 0 && !pt) p[w][pt] |= 1u << t;
                }
    }
};
constexpr Accepts kAccepts;

struct Guide {
    const uint16_t* table[4];
    int idx[4] = {};
    BlockMasks above[4];  // what the blocks after each block can take together

    // False (no guide) for hands the tables do not cover: counts outside
    // 0..4, tiles of other kinds, or more wild tiles than the tables hold.
    bool Init(const HandView& v, const int* counts, int wilds, DWORD rule) {
        if (wilds > kGuideWilds) return false;
        for (int i = 0; i < v.nHeld; ++i) {
            const int k = v.held[i];
            const int c = counts[k];
            const int b = kPlaces.block[k];
            if (b < 0 || c < 0 || c > 4) return false;
            idx[b] += c * kPlaces.weight[k];
        }
        const GuideTables& t = Tables();
        table[0] = table[1] = table[2] = t.suit.data();
        table[3] = t.honor[(rule & MJ_RULE_HONOR_RUNS) ? 1 : 0].data();
        above[3] = {1, 0};
        for (int b = 3; b > 0; --b) above[b - 1] = Combine(Unpack(table[b][idx[b]]), above[b]);
        return true;
    }

    void Move(int kind, int n) { idx[kPlaces.block[kind]] += n * kPlaces.weight[kind]; }

    // Can the hand be finished when `block` is at state `index`, the blocks
    // before it are empty and those after it as they were at the start?
    bool Feasible(int block, int index, int pt, int wilds) const {
        const BlockMasks m = Combine(Unpack(table[block][index]), above[block]);
        return (m.n & kAccepts.n[wilds][pt]) || (m.p & kAccepts.p[wilds][pt]);
    }
};

struct Search {
    int* counts;
    int* wc1;
    int* wc2;
    int k1, k2;
    DWORD rule;
    huDetails* record;
    int sum;       // real tiles left over kinds 1..63
    Guide* guide;  // null: every branch is searched to its end

    void Move(int kind, int n) {
        counts[kind] += n;
        sum += n;
        if (guide) guide->Move(kind, n);
    }

    // One branch: n tiles of kind a, one of b and of c (when non-zero) and
    // `wilds` wild tiles are taken; the unit is written only when the rest of
    // the hand succeeds, else everything goes back.
    [[gnu::always_inline]] inline bool Branch(int from, int nextPt, int a, int na, int b, int c, int wilds,
                                              int type, int kind, int wildPos, int gap) {
        if (guide) {
            // The unit's kinds are all in the block of `from`.
            const int block = kPlaces.block[from];
            const int taken =
                na * kPlaces.weight[a] + (b ? kPlaces.weight[b] : 0) + (c ? kPlaces.weight[c] : 0);
            if (!guide->Feasible(block, guide->idx[block] - taken, nextPt, MJ_TotalWilds(*wc1, *wc2) - wilds))
                return false;
        }
        Move(a, -na);
        if (b) Move(b, -1);
        if (c) Move(c, -1);
        int s1 = *wc1, s2 = *wc2;
        if (wilds) MJ_TakeWilds(&s1, &s2, wc1, wc2, wilds, k1, k2);
        const int u1 = s1 - *wc1, u2 = s2 - *wc2;
        const bool ok = Run(from, nextPt);
        if (ok) {
            MJ_AddMeldRecord(record, type, kind, u1, u2, k1, k2, wildPos, gap);
        } else {
            MJ_RestoreWilds(s1, s2, wc1, wc2);
            if (c) Move(c, 1);
            if (b) Move(b, 1);
            Move(a, na);
        }
        return ok;
    }

    bool WildOnly(int from, int pt, int n, int nextPt, int type) {
        int s1, s2;
        MJ_TakeWilds(&s1, &s2, wc1, wc2, n, k1, k2);
        const int u1 = s1 - *wc1, u2 = s2 - *wc2;
        if (Run(from, nextPt)) {
            MJ_AddWildUnit(record, type, u1, u2, k1, k2);
            return true;
        }
        MJ_RestoreWilds(s1, s2, wc1, wc2);
        (void)pt;
        return false;
    }

    bool Held(int kind) const { return counts[kind] > 0; }

    bool Run(int from, int pt);
};

bool Search::Run(int from, int pt) {
    const int w = MJ_TotalWilds(*wc1, *wc2);
    if (sum == 0) {
        if (w == 0) return true;
        if (w >= 3 && WildOnly(from, pt, 3, pt, MJ_UNIT_TRIPLET)) return true;
        if (!pt && w >= 2 && WildOnly(from, pt, 2, 1, MJ_UNIT_PAIR)) return true;
        return false;
    }
    int i = from;
    while (i <= MJ_MAX_KIND && counts[i] == 0) ++i;
    if (i > MJ_MAX_KIND) return false;  // only when the counts were negative somewhere
    const int c = counts[i];

    if (c == 4 && Branch(i, pt, i, 4, 0, 0, 0, MJ_UNIT_FOUR, i, 0, 0)) return true;
    if (c >= 3 && Branch(i, pt, i, 3, 0, 0, 0, MJ_UNIT_TRIPLET, i, 0, 0)) return true;
    if (c >= 2 && w >= 1 && Branch(i, pt, i, 2, 0, 0, 1, MJ_UNIT_TRIPLET, i, 0, 0)) return true;
    if (c >= 1 && w >= 2 && Branch(i, pt, i, 1, 0, 0, 2, MJ_UNIT_TRIPLET, i, 0, 0)) return true;
    if (!pt) {
        if (c >= 2 && Branch(i, 1, i, 2, 0, 0, 0, MJ_UNIT_PAIR, i, 0, 0)) return true;
        if (c >= 1 && w >= 1 && Branch(i, 1, i, 1, 0, 0, 1, MJ_UNIT_PAIR, i, 0, 0)) return true;
    }
    if (i < 30) {
        const int v = i % 10;
        if (v >= 1 && v <= 7 && Held(i + 1) && Held(i + 2) &&
            Branch(i, pt, i, 1, i + 1, i + 2, 0, MJ_UNIT_RUN, i, 0, 0))
            return true;
        if (v != 9 && Held(i + 1) && w >= 1 && Branch(i, pt, i, 1, i + 1, 0, 1, MJ_UNIT_RUN, i, 2, 0))
            return true;
        if (v >= 1 && v <= 7 && Held(i + 2) && w >= 1 &&
            Branch(i, pt, i, 1, i + 2, 0, 1, MJ_UNIT_RUN, i, 1, 0))
            return true;
        return false;
    }
    if (!(rule & MJ_RULE_HONOR_RUNS)) return false;
    for (const MJHonorRun& r : g_MJHonorRuns) {
        if (!Held(r.a) || !Held(r.b)) continue;
        if (r.c ? !Held(r.c) : w < 1) continue;
        if (Branch(i, pt, r.a, 1, r.b, r.c, r.c ? 0 : 1, MJ_UNIT_RUN, r.kind, r.wildPos, r.gap)) return true;
    }
    return false;
}

// The search on a hand whose view is v.
int Decompose(const HandView& v, int* counts, int* wc1, int* wc2, int k1, int k2, DWORD rule,
              huDetails* record, int pairTaken) {
    const int pt = pairTaken ? 1 : 0;
    const int wilds = MJ_TotalWilds(*wc1, *wc2);
    Guide guide;
    const bool guided = guide.Init(v, counts, wilds, rule);
    // A failed search leaves everything as it was, so an answer known to be
    // no needs no search.
    if (guided && !guide.Feasible(0, guide.idx[0], pt, wilds)) return 0;
    Search s{counts, wc1, wc2, k1, k2, rule, record, v.sum, guided ? &guide : nullptr};
    return s.Run(1, pt) ? MJ_CLAIM_HU : 0;
}

}  // namespace

int MJ_DecomposeHand(int* counts, int* wc1, int* wc2, int k1, int k2, int, DWORD rule, DWORD,
                     huDetails* record, int pairTaken) {
    return Decompose(HandView(counts), counts, wc1, wc2, k1, k2, rule, record, pairTaken);
}

// ---- special shapes ----

namespace {

// The honour callback of the whole-hand shapes is given the wild kinds'
// first tiles; they are looked up only when a callback is actually made.
struct WildTilesOfKinds {
    int k1, k2;
    DWORD rule;
    bool ready = false;
    int t1 = -1, t2 = -1;
    int Honor(int kind) {
        if (!ready) {
            t1 = MJ_FindTileOfKind(k1, rule);
            t2 = MJ_FindTileOfKind(k2, rule);
            ready = true;
        }
        return MJ_CallHonorKind(kind, t1, t2, rule);
    }
};

int SevenPairs(const int* counts, const HandView& v, int wc1, int wc2, int k1, int k2, DWORD huMask,
               huDetails* record) {
    if (!(huMask & MJ_HU_SEVEN_PAIRS)) return 0;
    const int total = v.sum + wc1 + wc2;
    if (total != 14 && total != 12) return 0;
    if (wc1 + wc2 < v.odd) return 0;
    for (int i = 0; i < v.nHeld; ++i) {
        const int k = v.held[i];
        const int c = counts[k];
        int s1, s2;
        if (c == 1 || c == 3) {
            MJ_TakeWilds(&s1, &s2, &wc1, &wc2, 1, k1, k2);
            MJ_AddMeldRecord(record, c == 1 ? MJ_UNIT_PAIR : MJ_UNIT_FOUR, k, s1 - wc1, s2 - wc2, k1, k2, 0,
                             0);
        } else if (c == 2) {
            MJ_AddMeldRecord(record, MJ_UNIT_PAIR, k, 0, 0, k1, k2, 0, 0);
        } else if (c == 4) {
            MJ_AddMeldRecord(record, MJ_UNIT_FOUR, k, 0, 0, k1, k2, 0, 0);
        }
    }
    return MJ_CLAIM_HU;
}

int ThirteenApart(const int* counts, const HandView& v, int wc1, int wc2, int k1, int k2, DWORD rule,
                  DWORD huMask, huDetails* record) {
    if (!(huMask & MJ_HU_THIRTEEN_APART)) return 0;
    if (v.sum + wc1 + wc2 != 14 || v.maxCount >= 2) return 0;
    WildTilesOfKinds wild{k1, k2, rule};
    for (int i = 0; i < v.nHeld; ++i) {
        const int k = v.held[i];
        if (counts[k] <= 0 || k % 10 == 9) continue;
        if (MJ_CountAt(counts, k + 1) == 0 && MJ_CountAt(counts, k + 2) == 0) continue;
        if (!wild.Honor(k)) return 0;
    }
    MJ_AddMeldRecord(record, MJ_UNIT_THIRTEEN_APART, 0, 0, 0, k1, k2, 0, 0);
    return MJ_CLAIM_HU;
}

int SevenHonors(const int* counts, const HandView&, int wc1, int wc2, int k1, int k2, DWORD rule,
                DWORD huMask, huDetails* record) {
    if (!(huMask & MJ_HU_SEVEN_HONORS)) return 0;
    for (int k = 31; k <= 37; ++k) {
        if (counts[k] > 0) continue;
        if (rule & MJ_RULE_NO_WILD_IN_SEVEN_HONORS) return 0;
        // An empty pool is told by its count: a pool's kind word may be 0.
        if (wc1 <= 0 && wc2 <= 0) return 0;
        MJ_TakeOneWild(&wc1, &wc2, k1, k2);
    }
    MJ_AddMeldRecord(record, MJ_UNIT_SEVEN_HONORS, 0, 0, 0, k1, k2, 0, 0);
    return MJ_CLAIM_HU;
}

int AllHonors(const int* counts, const HandView& v, int wc1, int wc2, int k1, int k2, DWORD rule,
              DWORD huMask, huDetails* record) {
    if (!(huMask & MJ_HU_ALL_HONORS)) return 0;
    if (v.sum + wc1 + wc2 <= 0) return 0;
    WildTilesOfKinds wild{k1, k2, rule};
    for (int i = 0; i < v.nHeld; ++i)
        if (counts[v.held[i]] > 0 && !wild.Honor(v.held[i])) return 0;
    MJ_AddMeldRecord(record, MJ_UNIT_ALL_HONORS, 0, 0, 0, k1, k2, 0, 0);
    return MJ_CLAIM_HU;
}

int All258(const int* counts, const HandView& v, int wc1, int wc2, int k1, int k2, DWORD rule, DWORD huMask,
           huDetails* record) {
    if (!(huMask & MJ_HU_ALL_258)) return 0;
    if (v.sum + wc1 + wc2 <= 0) return 0;
    WildTilesOfKinds wild{k1, k2, rule};
    for (int i = 0; i < v.nHeld; ++i) {
        const int k = v.held[i];
        if (counts[k] <= 0) continue;
        if (!MJ_IsKind258(k) || wild.Honor(k)) return 0;
    }
    MJ_AddMeldRecord(record, MJ_UNIT_ALL_258, 0, 0, 0, k1, k2, 0, 0);
    return MJ_CLAIM_HU;
}

typedef int (*ShapeFn)(const int*, const HandView&, int, int, int, int, DWORD, DWORD, huDetails*);

// A shape that failed gets one more try with a lone substitute tile, which
// the preparation had moved to the first wild kind, back at its own kind.
int TryWithSubstitute(ShapeFn shape, const int* counts, const HandView& v, int wc1, int wc2, int k1, int k2,
                      DWORD rule, DWORD huMask, huDetails* record) {
    if (shape(counts, v, wc1, wc2, k1, k2, rule, huMask, record)) return MJ_CLAIM_HU;
    if (!(rule & MJ_RULE_SUBSTITUTE) || !MJ_IsValidKindIndex(k1) || counts[k1] != 1) return 0;
    const int s = MJ_GetTileRuleCallbacks().pfnSubstituteKind(k1, k2, rule);
    if (!MJ_IsValidKindIndex(s) || s == k1) return 0;
    int copy[MJ_KIND_SLOTS];
    std::memcpy(copy, counts, sizeof copy);
    copy[k1] = 0;
    copy[s] += 1;
    return shape(copy, HandView(copy), wc1, wc2, k1, k2, rule, huMask, record);
}

int SevenPairsFn(const int* c, const HandView& v, int wc1, int wc2, int k1, int k2, DWORD, DWORD huMask,
                 huDetails* record) {
    return SevenPairs(c, v, wc1, wc2, k1, k2, huMask, record);
}

}  // namespace

int MJ_DecomposeSevenPairs(const int* counts, int wc1, int wc2, int k1, int k2, int, DWORD, DWORD huMask,
                           huDetails* record) {
    return SevenPairs(counts, HandView(counts), wc1, wc2, k1, k2, huMask, record);
}

int MJ_DecomposeThirteenApart(const int* counts, int wc1, int wc2, int k1, int k2, int, DWORD rule,
                              DWORD huMask, huDetails* record) {
    return ThirteenApart(counts, HandView(counts), wc1, wc2, k1, k2, rule, huMask, record);
}

int MJ_DecomposeSevenHonors(const int* counts, int wc1, int wc2, int k1, int k2, int, DWORD rule,
                            DWORD huMask, huDetails* record) {
    return SevenHonors(counts, HandView(counts), wc1, wc2, k1, k2, rule, huMask, record);
}

int MJ_DecomposeAllHonors(const int* counts, int wc1, int wc2, int k1, int k2, int, DWORD rule, DWORD huMask,
                          huDetails* record) {
    return AllHonors(counts, HandView(counts), wc1, wc2, k1, k2, rule, huMask, record);
}

int MJ_DecomposeAll258(const int* counts, int wc1, int wc2, int k1, int k2, int, DWORD rule, DWORD huMask,
                       huDetails* record) {
    return All258(counts, HandView(counts), wc1, wc2, k1, k2, rule, huMask, record);
}

int MJ_TryThirteenApart(const int* counts, int wc1, int wc2, int k1, int k2, int, DWORD rule, DWORD huMask,
                        huDetails* record) {
    return TryWithSubstitute(&ThirteenApart, counts, HandView(counts), wc1, wc2, k1, k2, rule, huMask,
                             record);
}

int MJ_TrySevenHonors(const int* counts, int wc1, int wc2, int k1, int k2, int, DWORD rule, DWORD huMask,
                      huDetails* record) {
    return TryWithSubstitute(&SevenHonors, counts, HandView(counts), wc1, wc2, k1, k2, rule, huMask, record);
}

int MJ_TryAllHonors(const int* counts, int wc1, int wc2, int k1, int k2, int, DWORD rule, DWORD huMask,
                    huDetails* record) {
    return TryWithSubstitute(&AllHonors, counts, HandView(counts), wc1, wc2, k1, k2, rule, huMask, record);
}

int MJ_CheckHandShape(const int* counts, int wc1, int wc2, int w1, int w2, int /*tileKind*/, DWORD rule,
                      DWORD huMask, huDetails* record, DWORD flags) {
    const HandView v(counts);
    // A hand that holds a flower never wins.
    int flowers = 0;
    for (int i = 0; i < v.nHeld; ++i)
        if (MJ_CallFlowerKind(v.held[i], w1, w2, rule)) flowers += counts[v.held[i]];
    if (flowers != 0) return 0;
    int k1 = 0, k2 = 0;
    MJ_GetWildKinds(w1, w2, rule, &k1, &k2);
    record->Clear();
    const DWORD forced = flags & (MJ_HU_SEVEN_PAIRS | MJ_HU_THIRTEEN_APART | MJ_HU_SEVEN_HONORS |
                                  MJ_HU_ALL_HONORS | MJ_HU_ALL_258);
    if (forced) {
        if (flags & MJ_HU_SEVEN_PAIRS) return SevenPairs(counts, v, wc1, wc2, k1, k2, huMask, record);
        if (flags & MJ_HU_THIRTEEN_APART)
            return TryWithSubstitute(&ThirteenApart, counts, v, wc1, wc2, k1, k2, rule, huMask, record);
        if (flags & MJ_HU_SEVEN_HONORS)
            return TryWithSubstitute(&SevenHonors, counts, v, wc1, wc2, k1, k2, rule, huMask, record);
        if (flags & MJ_HU_ALL_HONORS)
            return TryWithSubstitute(&AllHonors, counts, v, wc1, wc2, k1, k2, rule, huMask, record);
        return All258(counts, v, wc1, wc2, k1, k2, rule, huMask, record);
    }
    if (SevenPairsFn(counts, v, wc1, wc2, k1, k2, rule, huMask, record) ||
        TryWithSubstitute(&ThirteenApart, counts, v, wc1, wc2, k1, k2, rule, huMask, record) ||
        TryWithSubstitute(&SevenHonors, counts, v, wc1, wc2, k1, k2, rule, huMask, record) ||
        TryWithSubstitute(&AllHonors, counts, v, wc1, wc2, k1, k2, rule, huMask, record) ||
        All258(counts, v, wc1, wc2, k1, k2, rule, huMask, record))
        return MJ_CLAIM_HU;
    int copy[MJ_KIND_SLOTS];
    std::memcpy(copy, counts, sizeof copy);
    return Decompose(v, copy, &wc1, &wc2, k1, k2, rule, record, 0);
}

// ---- queries on a finished record ----

namespace {
int UnitsInRecord(const huDetails* record) {
    const int n = record->GetUnitsCount();
    return n < 0 ? 0 : n > huDetails::MAX_UNITS ? huDetails::MAX_UNITS : n;
}
}  // namespace

int MJ_CountFourUnits(const huDetails* record) {
    int fours = 0;
    for (int u = 1; u <= UnitsInRecord(record); ++u)
        if (record->UnitWord(u, 0) == MJ_UNIT_FOUR) ++fours;
    return fours;
}

int MJ_CountWildsInUnits(const huDetails* record) {
    int wilds = 0;
    for (int u = 1; u <= UnitsInRecord(record); ++u)
        for (int w = 1; w <= 4; ++w)
            if (record->UnitWord(u, w) < 0) ++wilds;
    return wilds;
}

int MJ_IsUnitValidOwnFace(const HuUnit& unit, int w1, int w2, DWORD rule) {
    int k[4];
    for (int i = 0; i < 4; ++i) {
        const int32_t v = unit.aryIndexes[i];
        k[i] = v < 0 ? static_cast<int>(0u - static_cast<uint32_t>(v)) : v;
    }
    switch (unit.nType) {
        case MJ_UNIT_RUN: {
            int counts[MJ_KIND_SLOTS] = {};
            for (int i = 0; i < 3; ++i)
                if (MJ_IsValidKindIndex(k[i])) counts[k[i]] += 1;
            return MJ_CanFormRun(counts, k[0], w1, w2, rule) ? 1 : 0;
        }
        case MJ_UNIT_PAIR:
            return k[0] == k[1] ? 1 : 0;
        case MJ_UNIT_TRIPLET:
            return (k[0] == k[1] && k[1] == k[2]) ? 1 : 0;
        case MJ_UNIT_FOUR:
            return (k[0] == k[1] && k[1] == k[2] && k[2] == k[3]) ? 1 : 0;
        default:
            return 0;
    }
}

int MJ_CheckUnitsOwnFace(const huDetails* record, int w1, int w2, DWORD rule) {
    int withWild = 0;
    for (int u = 1; u <= UnitsInRecord(record); ++u) {
        const HuUnit unit = MJ_GetHuUnit(record, u);
        bool wild = false;
        for (int i = 0; i < 4; ++i) wild = wild || unit.aryIndexes[i] < 0;
        if (!wild) continue;
        if (!MJ_IsUnitValidOwnFace(unit, w1, w2, rule)) return 0;
        ++withWild;
    }
    return withWild;
}

void MJ_MergeHuHeader(huDetails* target, const huDetails* source) {
    for (int i = 0; i < 4; ++i) target->SetWord(i, target->Word(i) | source->Word(i));
    for (int i = 4; i < 68; ++i)
        target->SetWord(i, static_cast<int32_t>(static_cast<uint32_t>(target->Word(i)) +
                                                static_cast<uint32_t>(source->Word(i))));
}

const MJHonorRun g_MJHonorRuns[MJ_HONOR_RUN_COUNT] = {
    {31, 32, 33, 31, 0, 0}, {31, 32, 34, 31, 0, 2}, {32, 33, 34, 32, 0, 0}, {31, 33, 34, 31, 0, 1},
    {35, 36, 37, 35, 0, 0}, {31, 32, 0, 31, 2, 0},  {31, 33, 0, 31, 1, 0},  {31, 34, 0, 31, 2, 1},
    {32, 33, 0, 32, 2, 0},  {32, 34, 0, 32, 1, 0},  {33, 34, 0, 33, 0, 0},  {35, 36, 0, 35, 2, 0},
    {35, 37, 0, 35, 1, 0},  {36, 37, 0, 36, 0, 0},
};
