// Win tests of the tile library with wild tiles.
//
// Sections: basic win; helpers; the drawn-wild helpers (a self-drawn wild
// tile standing for the missing tile); the six wait testers; special shapes
// and the pattern run.
#include "rules/MJWinTests.h"

#include <cstring>
#include <initializer_list>

namespace {

const DWORD kFromOtherSeat = MJ_WIN_DISCARD | MJ_WIN_ROB_GANG;

// The working state of one wait tester: its copy of the hand (without the
// winning tile), the wild pools once prepared, and the record.
struct Wait {
    const int* counts;
    int tile, w1, w2;
    DWORD rule, mask;
    huDetails* rec;
    DWORD flags;
    int copy[MJ_KIND_SLOTS];
    int wc1 = 0, wc2 = 0, k1 = 0, k2 = 0;
    int tk = 0, v = 0, suit = 0;

    Wait(const int* c, int t, int a, int b, DWORD r, DWORD m, huDetails* h, DWORD f)
        : counts(c), tile(t), w1(a), w2(b), rule(r), mask(m), rec(h), flags(f) {
        Reset();
        MJ_GetWildKinds(w1, w2, rule, &k1, &k2);
        tk = MJ_GetTileKind(tile, rule);
        v = MJ_TileValue(tile, rule);
        suit = MJ_TileSuit(tile, rule);
    }
    void Reset() {
        std::memcpy(copy, counts, sizeof copy);
        wc1 = wc2 = 0;
    }
    bool WildOn() const { return rule & MJ_RULE_WILD; }
    bool TileWild() const { return MJ_IsWildTile(tile, w1, w2, rule) != 0; }
    bool SelfDrawn() const { return flags & MJ_WIN_SELF_DRAWN; }
    bool Honor(int kind) const { return MJ_CallHonorKind(kind, w1, w2, rule) != 0; }
    bool Flower(int kind) const { return MJ_CallFlowerKind(kind, w1, w2, rule) != 0; }
    int Count(int kind) const { return MJ_CountAt(copy, kind); }
    bool Held(int kind) const { return Count(kind) > 0; }
    void Take(int kind, int n = 1) {
        if (MJ_IsValidKindIndex(kind)) copy[kind] -= n;
    }
    void Put(int kind, int n = 1) {
        if (MJ_IsValidKindIndex(kind)) copy[kind] += n;
    }
    void Prepare() {
        int kind = 0;
        wc1 = MJ_PrepareWinCounts(copy, -1, w1, w2, &kind, rule, 0, &wc2);
    }
    // Substitute tiles under MJ_RULE_SUBSTITUTE stand for the first wild kind's face.
    void SubstituteStep() {
        if ((rule & MJ_RULE_SUBSTITUTE) && MJ_IsSubstituteTile(tile, w1, w2, rule)) {
            suit = MJ_TileSuit(w1, rule);
            v = MJ_TileValue(w1, rule);
            tk = MJ_MakeKind(suit, v);
        }
    }
    // Takes n wild tiles; false (pools untouched) when fewer are there.
    bool TakeWild(int n, int* used1, int* used2) {
        int s1, s2;
        if (MJ_TakeWilds(&s1, &s2, &wc1, &wc2, n, k1, k2) < n) {
            MJ_RestoreWilds(s1, s2, &wc1, &wc2);
            return false;
        }
        *used1 = s1 - wc1;
        *used2 = s2 - wc2;
        return true;
    }
    int Shape() { return MJ_CheckHandShape(copy, wc1, wc2, w1, w2, 0, rule, mask, rec, flags); }
    int PlainShape() { return MJ_CheckHandShape(copy, 0, 0, -1, -1, 0, rule, mask, rec, flags); }
    int BasicOwnFace() { return MJ_CheckBasicWin(copy, -1, w1, w2, rule, mask, rec, flags); }
    void Meld(int type, int kind, int used1 = 0, int used2 = 0, int wildPos = 0, int gap = 0) {
        MJ_AddMeldRecord(rec, type, kind, used1, used2, k1, k2, wildPos, gap);
    }

    // Takes kinds a and b (one each, b optional), tests, and puts them back
    // on failure. test: 0 plain shape, 1 shape on the pools, 2 basic win.
    bool TryTake(int a, int b, int test) {
        Take(a);
        if (b) Take(b);
        const int r = test == 0 ? PlainShape() : test == 1 ? Shape() : BasicOwnFace();
        if (r) return true;
        if (b) Put(b);
        Put(a);
        return false;
    }
};

int Finish(huDetails* rec, DWORD waitBit) {
    rec->OrWaitBits(waitBit);
    return MJ_CLAIM_HU;
}

}  // namespace

// ---- basic win ----

int MJ_CheckShapeWithWilds(const int* counts, int tile, int w1, int w2, int* wc1, int* wc2, int* tileKind,
                           DWORD rule, DWORD huMask, huDetails* record, DWORD flags) {
    int copy[MJ_KIND_SLOTS];
    std::memcpy(copy, counts, sizeof copy);
    *wc1 = MJ_PrepareWinCounts(copy, tile, w1, w2, tileKind, rule, 0, wc2);
    return MJ_CheckHandShape(copy, *wc1, *wc2, w1, w2, *tileKind, rule, huMask, record, flags);
}

int MJ_CheckShapeOwnFace(const int* counts, int tile, int w1, int w2, int*, int* wc2, int* tileKind,
                         DWORD rule, DWORD huMask, huDetails* record, DWORD flags) {
    int copy[MJ_KIND_SLOTS];
    std::memcpy(copy, counts, sizeof copy);
    MJ_PrepareWinCounts(copy, tile, w1, w2, tileKind, rule, 1, wc2);
    return MJ_CheckHandShape(copy, 0, 0, -1, -1, *tileKind, rule, huMask, record, flags);
}

int MJ_CheckBasicWin(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask, huDetails* record,
                     DWORD flags) {
    if ((rule & MJ_RULE_NO_DISCARD_WIN) && (flags & MJ_WIN_DISCARD)) return 0;
    if ((rule & MJ_RULE_NO_ROB_GANG_WIN) && (flags & MJ_WIN_ROB_GANG)) return 0;
    int wc1 = 0, wc2 = 0, tk = 0;
    if (!(rule & MJ_RULE_WILD)) {
        int copy[MJ_KIND_SLOTS];
        std::memcpy(copy, counts, sizeof copy);
        MJ_PrepareWinCounts(copy, tile, w1, w2, &tk, rule, 0, &wc2);
        return MJ_CheckHandShape(copy, 0, 0, -1, -1, tk, rule, huMask, record, flags);
    }
    if (!MJ_IsWildTile(tile, w1, w2, rule)) {
        int extra = 0;
        if ((rule & MJ_RULE_WILD_OWN_FACE) && MJ_CountWildTiles(counts, w1, w2, rule, &extra) + extra >= 1 &&
            MJ_CheckShapeOwnFace(counts, tile, w1, w2, &wc1, &wc2, &tk, rule, huMask, record, flags))
            return MJ_CLAIM_HU;
        return MJ_CheckShapeWithWilds(counts, tile, w1, w2, &wc1, &wc2, &tk, rule, huMask, record, flags);
    }
    if ((rule & MJ_RULE_WILD_OWN_FACE) &&
        MJ_CheckShapeOwnFace(counts, tile, w1, w2, &wc1, &wc2, &tk, rule, huMask, record, flags))
        return MJ_CLAIM_HU;
    // A wild tile taken from another seat cannot complete a hand.
    if (flags & kFromOtherSeat) return 0;
    return MJ_CheckShapeWithWilds(counts, tile, w1, w2, &wc1, &wc2, &tk, rule, huMask, record, flags);
}

// ---- helpers ----

int MJ_IsAboveWildFace(int suit, int value, int w1, int w2, DWORD rule) {
    if (!(rule & MJ_RULE_WILD) || (rule & MJ_RULE_SUBSTITUTE)) return 0;
    for (int w : {w1, w2})
        if (w >= 0 && MJ_TileSuit(w, rule) == suit && MJ_TileValue(w, rule) == value - 3) return 1;
    return 0;
}

int MJ_IsBelowWildFace(int suit, int value, int w1, int w2, DWORD rule) {
    if (!(rule & MJ_RULE_WILD) || (rule & MJ_RULE_SUBSTITUTE)) return 0;
    for (int w : {w1, w2})
        if (w >= 0 && MJ_TileSuit(w, rule) == suit && MJ_TileValue(w, rule) == value + 3) return 1;
    return 0;
}

int MJ_MarkHonorRunPartners(const int* counts, int kind, int extra, DWORD rule, int* marks, int* first,
                            int* last) {
    if (!(rule & MJ_RULE_HONOR_RUNS)) return 0;
    if (MJ_IsWindKind(kind)) {
        *first = 31, *last = 34;
    } else {
        *first = 35, *last = 37;
    }
    int n = 0;
    for (int c = *first; c <= *last; ++c) {
        if (c == kind || counts[c] == 0) continue;
        marks[c] = 1;
        ++n;
    }
    return n + extra >= 2 ? 1 : 0;
}

// ---- drawn wild helpers: the self-drawn wild tile stands for the missing tile ----

int MJ_CheckPairWaitDrawnWild(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask,
                              huDetails* record, DWORD flags) {
    Wait t(counts, tile, w1, w2, rule, huMask, record, flags);
    t.Prepare();
    bool anyReal = false;
    for (int i = 1; i <= MJ_MAX_KIND; ++i) {
        if (!t.Held(i)) continue;
        anyReal = true;
        if (t.TryTake(i, 0, 1)) {
            t.Meld(MJ_UNIT_PAIR, i);
            return MJ_CLAIM_HU;
        }
    }
    int u1, u2;
    if (!anyReal && MJ_TotalWilds(t.wc1, t.wc2) == 1 && t.TakeWild(1, &u1, &u2)) {
        t.Meld(MJ_UNIT_PAIR, 0, u1, u2);
        return MJ_CLAIM_HU;
    }
    return 0;
}

int MJ_CheckTripletWaitDrawnWild(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask,
                                 huDetails* record, DWORD flags) {
    Wait t(counts, tile, w1, w2, rule, huMask, record, flags);
    t.Prepare();
    for (int i = 1; i <= MJ_MAX_KIND; ++i) {
        if (t.Count(i) < 2) continue;
        t.Take(i, 2);
        if (t.Shape()) {
            t.Meld(MJ_UNIT_TRIPLET, i);
            return MJ_CLAIM_HU;
        }
        t.Put(i, 2);
    }
    if (MJ_TotalWilds(t.wc1, t.wc2) == 0) return 0;
    for (int i = 1; i <= MJ_MAX_KIND; ++i) {
        if (!t.Held(i)) continue;
        int u1, u2;
        if (!t.TakeWild(1, &u1, &u2)) return 0;
        if (t.TryTake(i, 0, 1)) {
            t.Meld(MJ_UNIT_TRIPLET, i, u1, u2);
            return MJ_CLAIM_HU;
        }
        t.wc1 += u1;
        t.wc2 += u2;
    }
    return 0;
}

int MJ_CheckClosedWaitDrawnWild(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask,
                                huDetails* record, DWORD flags) {
    Wait t(counts, tile, w1, w2, rule, huMask, record, flags);
    t.Prepare();
    for (int s = 0; s <= 2; ++s)
        for (int v = 1; v <= 7; ++v) {
            const int k = s * 10 + v;
            if (t.Held(k) && t.Held(k + 2) && t.TryTake(k, k + 2, 1)) {
                t.Meld(MJ_UNIT_RUN, k);
                return MJ_CLAIM_HU;
            }
        }
    return 0;
}

int MJ_CheckEdgeWaitDrawnWild(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask,
                              huDetails* record, DWORD flags) {
    Wait t(counts, tile, w1, w2, rule, huMask, record, flags);
    t.Prepare();
    for (int s = 0; s <= 2; ++s) {
        const int b = s * 10;
        if (t.Held(b + 1) && t.Held(b + 2)) {
            if (t.TryTake(b + 1, b + 2, 1)) {
                t.Meld(MJ_UNIT_RUN, b + 1);
                return MJ_CLAIM_HU;
            }
        } else if (t.Held(b + 8) && t.Held(b + 9) && t.TryTake(b + 8, b + 9, 1)) {
            t.Meld(MJ_UNIT_RUN, b + 7);
            return MJ_CLAIM_HU;
        }
    }
    return 0;
}

namespace {
const int kHonorPairs[9][2] = {{31, 32}, {31, 33}, {31, 34}, {32, 33}, {32, 34},
                               {33, 34}, {35, 36}, {35, 37}, {36, 37}};
}

int MJ_CheckOpenWaitDrawnWild(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask,
                              huDetails* record, DWORD flags) {
    Wait t(counts, tile, w1, w2, rule, huMask, record, flags);
    t.Prepare();
    for (int s = 0; s <= 2; ++s)
        for (int v = 2; v <= 7; ++v) {
            const int i = s * 10 + v;
            if (t.Held(i) && t.Held(i + 1) && t.TryTake(i, i + 1, 1)) {
                t.Meld(MJ_UNIT_RUN, i);
                return MJ_CLAIM_HU;
            }
        }
    if (!(rule & MJ_RULE_HONOR_RUNS)) return 0;
    for (const auto& p : kHonorPairs) {
        if (t.Held(p[0]) && t.Held(p[1]) && t.TryTake(p[0], p[1], 1)) {
            MJ_AddRawUnit(record, MJ_UNIT_RUN, p[0], p[1], t.tk, 0);
            return MJ_CLAIM_HU;
        }
    }
    return 0;
}

// ---- the six wait testers ----

namespace {

// Every wait tester starts with the basic win test on its own arguments.
// The pattern run has made that test already and passes the record it wrote
// as `basic`: a basic test that succeeds clears the record and writes it
// whole, so copying that record is the same as running the test again.
bool BasicFirst(const huDetails* basic, const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask,
                huDetails* record, DWORD flags) {
    if (basic) {
        *record = *basic;
        return true;
    }
    return MJ_CheckBasicWin(counts, tile, w1, w2, rule, huMask, record, flags) != 0;
}

int PairWaitImpl(const huDetails* basic, const int* counts, int tile, int w1, int w2, DWORD rule,
                 DWORD huMask, huDetails* record, DWORD flags) {
    if (!BasicFirst(basic, counts, tile, w1, w2, rule, huMask, record, flags)) return 0;
    Wait t(counts, tile, w1, w2, rule, huMask, record, flags);
    const int tk = t.tk;
    if (!t.WildOn()) {
        if (!t.Held(tk)) return 0;
        t.Take(tk);
        if (!t.PlainShape()) return 0;
        t.Meld(MJ_UNIT_PAIR, tk);
        return Finish(record, MJ_WAIT_PAIR);
    }
    if (!t.TileWild()) {
        if (t.Held(tk)) {
            t.Take(tk);
            if (!t.BasicOwnFace()) return 0;
            t.Meld(MJ_UNIT_PAIR, tk);
            return Finish(record, MJ_WAIT_PAIR);
        }
        if ((rule & MJ_RULE_WILD_PAIR_SELF_DRAWN) && !t.SelfDrawn()) return 0;
        if ((rule & MJ_RULE_WILD_PAIR_NOT_ON_ROB) && (flags & MJ_WIN_ROB_GANG)) return 0;
        t.Prepare();
        int u1, u2;
        if (!t.TakeWild(1, &u1, &u2) || !t.Shape()) return 0;
        t.Meld(MJ_UNIT_PAIR, tk, u1, u2);
        return Finish(record, MJ_WAIT_PAIR);
    }
    if ((rule & MJ_RULE_WILD_OWN_FACE) && t.Held(tk) && t.TryTake(tk, 0, 2)) {
        t.Meld(MJ_UNIT_PAIR, tk);
        return Finish(record, MJ_WAIT_PAIR);
    }
    if (!t.SelfDrawn()) return 0;
    if (!MJ_CheckPairWaitDrawnWild(counts, tile, w1, w2, rule, huMask, record, flags)) return 0;
    return Finish(record, MJ_WAIT_PAIR);
}

// The wild eye's own test, once the pair wait has succeeded.
int WildEyeRest(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask, huDetails* record,
                DWORD flags) {
    if (!(rule & MJ_RULE_WILD) || (flags & kFromOtherSeat)) return 0;
    Wait t(counts, tile, w1, w2, rule, huMask, record, flags);
    t.Prepare();
    int u1, u2;
    if (!t.TakeWild(1, &u1, &u2) || !t.Shape()) return 0;
    t.Meld(MJ_UNIT_PAIR, t.tk, u1, u2);
    return Finish(record, MJ_WAIT_WILD_EYE);
}

int TripletWaitImpl(const huDetails* basic, const int* counts, int tile, int w1, int w2, DWORD rule,
                    DWORD huMask, huDetails* record, DWORD flags) {
    if (!BasicFirst(basic, counts, tile, w1, w2, rule, huMask, record, flags)) return 0;
    Wait t(counts, tile, w1, w2, rule, huMask, record, flags);
    const int tk = t.tk;
    if (!t.WildOn()) {
        if (t.Count(tk) < 2) return 0;
        t.Take(tk, 2);
        if (!t.PlainShape()) return 0;
        t.Meld(MJ_UNIT_TRIPLET, tk);
        return Finish(record, MJ_WAIT_TRIPLET);
    }
    if (!t.TileWild()) {
        const int held = t.Count(tk);
        int u1 = 0, u2 = 0;
        if (held >= 2) {
            t.Take(tk, 2);
            if (!t.BasicOwnFace()) return 0;
        } else if (held == 1) {
            t.Take(tk);
            t.Prepare();
            if (!t.TakeWild(1, &u1, &u2) || !t.Shape()) return 0;
        } else {
            if ((rule & MJ_RULE_WILD_TRIPLET_SELF_DRAWN) && !t.SelfDrawn()) return 0;
            t.Prepare();
            if (!t.TakeWild(2, &u1, &u2) || !t.Shape()) return 0;
        }
        t.Meld(MJ_UNIT_TRIPLET, tk, u1, u2);
        return Finish(record, MJ_WAIT_TRIPLET);
    }
    if ((rule & MJ_RULE_WILD_OWN_FACE) && t.Count(tk) >= 2) {
        t.Take(tk, 2);
        if (t.BasicOwnFace()) {
            t.Meld(MJ_UNIT_TRIPLET, tk);
            return Finish(record, MJ_WAIT_TRIPLET);
        }
    }
    if (!t.SelfDrawn()) return 0;
    if (!MJ_CheckTripletWaitDrawnWild(counts, tile, w1, w2, rule, huMask, record, flags)) return 0;
    return Finish(record, MJ_WAIT_TRIPLET);
}

int ClosedWaitImpl(const huDetails* basic, const int* counts, int tile, int w1, int w2, DWORD rule,
                   DWORD huMask, huDetails* record, DWORD flags) {
    if (!BasicFirst(basic, counts, tile, w1, w2, rule, huMask, record, flags)) return 0;
    Wait t(counts, tile, w1, w2, rule, huMask, record, flags);
    auto excluded = [&]() { return t.v == 1 || t.v == 9 || t.Honor(t.tk) || t.Flower(t.tk); };
    if (!t.WildOn()) {
        if (excluded() || !t.Held(t.tk - 1) || !t.Held(t.tk + 1)) return 0;
        if (!t.TryTake(t.tk - 1, t.tk + 1, 0)) return 0;
        t.Meld(MJ_UNIT_RUN, t.tk - 1);
        return Finish(record, MJ_WAIT_CLOSED);
    }
    if (!t.TileWild()) {
        t.SubstituteStep();
        if (excluded()) return 0;
        t.Prepare();
        const int tk = t.tk;
        const bool lo = t.Held(tk - 1), hi = t.Held(tk + 1);
        if (lo && hi) {
            if (!t.TryTake(tk - 1, tk + 1, 1)) return 0;
            t.Meld(MJ_UNIT_RUN, tk - 1);
            return Finish(record, MJ_WAIT_CLOSED);
        }
        if (!lo && !hi) return 0;
        if ((rule & MJ_RULE_WILD_CLOSED_SELF_DRAWN) && !t.SelfDrawn()) return 0;
        int u1, u2;
        if (!t.TakeWild(1, &u1, &u2)) return 0;
        if (!lo) {
            if (!t.TryTake(tk + 1, 0, 1)) return 0;
            t.Meld(MJ_UNIT_RUN, tk, u1, u2, 0);
        } else {
            if (!t.TryTake(tk - 1, 0, 1)) return 0;
            t.Meld(MJ_UNIT_RUN, tk - 1, u1, u2, 2);
        }
        return Finish(record, MJ_WAIT_CLOSED);
    }
    if ((rule & MJ_RULE_WILD_OWN_FACE) && !excluded() && t.Held(t.tk - 1) && t.Held(t.tk + 1) &&
        t.TryTake(t.tk - 1, t.tk + 1, 2)) {
        t.Meld(MJ_UNIT_RUN, t.tk - 1);
        return Finish(record, MJ_WAIT_CLOSED);
    }
    if (!t.SelfDrawn()) return 0;
    if (!MJ_CheckClosedWaitDrawnWild(counts, tile, w1, w2, rule, huMask, record, flags)) return 0;
    return Finish(record, MJ_WAIT_CLOSED);
}

int EdgeWaitImpl(const huDetails* basic, const int* counts, int tile, int w1, int w2, DWORD rule,
                 DWORD huMask, huDetails* record, DWORD flags) {
    if (!BasicFirst(basic, counts, tile, w1, w2, rule, huMask, record, flags)) return 0;
    Wait t(counts, tile, w1, w2, rule, huMask, record, flags);
    auto excluded = [&]() { return t.Honor(t.tk) || t.Flower(t.tk); };
    // Low edge: the run tk-2..tk; high edge: tk..tk+2. test as in TryTake.
    auto tryEdges = [&](bool low, bool high, int test) {
        const int tk = t.tk;
        if (low && t.Held(tk - 2) && t.Held(tk - 1) && t.TryTake(tk - 2, tk - 1, test)) {
            t.Meld(MJ_UNIT_RUN, tk - 2);
            return true;
        }
        if (high && t.Held(tk + 1) && t.Held(tk + 2) && t.TryTake(tk + 1, tk + 2, test)) {
            t.Meld(MJ_UNIT_RUN, tk);
            return true;
        }
        return false;
    };
    if (!t.WildOn()) {
        if (excluded() || !tryEdges(t.v == 3, t.v == 7, 0)) return 0;
        return Finish(record, MJ_WAIT_EDGE);
    }
    if (!t.TileWild()) {
        t.SubstituteStep();
        if (excluded()) return 0;
        t.Prepare();
        const bool low = t.v == 3 || MJ_IsAboveWildFace(t.suit, t.v, w1, w2, rule);
        const bool high = t.v == 7 || MJ_IsBelowWildFace(t.suit, t.v, w1, w2, rule);
        if (!tryEdges(low, high, 1)) return 0;
        return Finish(record, MJ_WAIT_EDGE);
    }
    if ((rule & MJ_RULE_WILD_OWN_FACE) && !excluded() && tryEdges(t.v == 3, t.v == 7, 2))
        return Finish(record, MJ_WAIT_EDGE);
    if (!t.SelfDrawn()) return 0;
    if (!MJ_CheckEdgeWaitDrawnWild(counts, tile, w1, w2, rule, huMask, record, flags)) return 0;
    return Finish(record, MJ_WAIT_EDGE);
}

// The two plain attempts of the open wait on a suited tile.
bool OpenSuited(Wait& t, int test) {
    const int tk = t.tk;
    if (t.v > 3 && t.Held(tk - 2) && t.Held(tk - 1) && t.TryTake(tk - 2, tk - 1, test)) {
        t.Meld(MJ_UNIT_RUN, tk - 2);
        return true;
    }
    if (t.v < 7 && t.Held(tk + 1) && t.Held(tk + 2) && t.TryTake(tk + 1, tk + 2, test)) {
        t.Meld(MJ_UNIT_RUN, tk);
        return true;
    }
    return false;
}

// Honour runs through the tile with two marked partners.
bool OpenHonorPairs(Wait& t, const int* marks, int first, int last, int test) {
    for (int a = first; a <= last; ++a) {
        if (!marks[a]) continue;
        for (int b = a + 1; b <= last; ++b) {
            if (!marks[b] || !t.TryTake(a, b, test)) continue;
            MJ_AddRawUnit(t.rec, MJ_UNIT_RUN, a, b, t.tk, 0);
            return true;
        }
    }
    return false;
}

int CountMarks(const int* marks, int first, int last) {
    int n = 0;
    for (int c = first; c <= last; ++c) n += marks[c] ? 1 : 0;
    return n;
}

int OpenWaitImpl(const huDetails* basic, const int* counts, int tile, int w1, int w2, DWORD rule,
                 DWORD huMask, huDetails* record, DWORD flags) {
    if (!BasicFirst(basic, counts, tile, w1, w2, rule, huMask, record, flags)) return 0;
    Wait t(counts, tile, w1, w2, rule, huMask, record, flags);
    const bool wildOn = t.WildOn();
    const bool tileWild = wildOn && t.TileWild();
    if (wildOn && !tileWild) t.SubstituteStep();
    if (!tileWild || (rule & MJ_RULE_WILD_OWN_FACE)) {
        const int test = !wildOn ? 0 : tileWild ? 2 : 1;
        if (!t.Flower(t.tk)) {
            if (test == 1) t.Prepare();
            if (!t.Honor(t.tk)) {
                if (OpenSuited(t, test)) return Finish(record, MJ_WAIT_OPEN);
                if (test == 1) {
                    int u1, u2;
                    if (!t.TakeWild(1, &u1, &u2)) return 0;
                    const int tk = t.tk;
                    auto attempt = [&](int take, int kind, int pos) {
                        if (!t.TryTake(take, 0, 1)) return false;
                        t.Meld(MJ_UNIT_RUN, kind, u1, u2, pos);
                        return true;
                    };
                    if (t.v > 3) {
                        if (!t.Held(tk - 2) && t.Held(tk - 1) && attempt(tk - 1, tk - 1, 0))
                            return Finish(record, MJ_WAIT_OPEN);
                        if (t.Held(tk - 2) && attempt(tk - 2, tk - 2, 1)) return Finish(record, MJ_WAIT_OPEN);
                    }
                    if (t.v < 7) {
                        if (!t.Held(tk + 1) && t.Held(tk + 2) && attempt(tk + 2, tk, 1))
                            return Finish(record, MJ_WAIT_OPEN);
                        if (t.Held(tk + 1) && attempt(tk + 1, tk, 2)) return Finish(record, MJ_WAIT_OPEN);
                    }
                }
            } else if (rule & MJ_RULE_HONOR_RUNS) {
                int marks[MJ_KIND_SLOTS] = {};
                int first = 0, last = 0;
                MJ_MarkHonorRunPartners(t.copy, t.tk, 0, rule, marks, &first, &last);
                if (CountMarks(marks, first, last) >= 2) {
                    if (OpenHonorPairs(t, marks, first, last, test)) return Finish(record, MJ_WAIT_OPEN);
                } else if (test == 1 &&
                           MJ_MarkHonorRunPartners(t.copy, t.tk, 1, rule, marks, &first, &last) &&
                           MJ_TotalWilds(t.wc1, t.wc2) > 0) {
                    for (int c = first; c <= last; ++c) {
                        if (!marks[c]) continue;
                        int s1 = t.wc1, s2 = t.wc2;
                        const int wk = MJ_TakeOneWild(&t.wc1, &t.wc2, t.k1, t.k2);
                        if (t.TryTake(c, 0, 1)) {
                            MJ_AddRawUnit(record, MJ_UNIT_RUN, c, -wk, t.tk, 0);
                            return Finish(record, MJ_WAIT_OPEN);
                        }
                        MJ_RestoreWilds(s1, s2, &t.wc1, &t.wc2);
                    }
                }
            }
        }
        if (!tileWild) return 0;
    }
    if (!t.SelfDrawn()) return 0;
    if (!MJ_CheckOpenWaitDrawnWild(counts, tile, w1, w2, rule, huMask, record, flags)) return 0;
    return Finish(record, MJ_WAIT_OPEN);
}

}  // namespace

int MJ_CheckPairWait(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask, huDetails* record,
                     DWORD flags) {
    return PairWaitImpl(nullptr, counts, tile, w1, w2, rule, huMask, record, flags);
}

int MJ_CheckTripletWait(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask,
                        huDetails* record, DWORD flags) {
    return TripletWaitImpl(nullptr, counts, tile, w1, w2, rule, huMask, record, flags);
}

int MJ_CheckClosedWait(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask,
                       huDetails* record, DWORD flags) {
    return ClosedWaitImpl(nullptr, counts, tile, w1, w2, rule, huMask, record, flags);
}

int MJ_CheckEdgeWait(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask, huDetails* record,
                     DWORD flags) {
    return EdgeWaitImpl(nullptr, counts, tile, w1, w2, rule, huMask, record, flags);
}

int MJ_CheckOpenWait(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask, huDetails* record,
                     DWORD flags) {
    return OpenWaitImpl(nullptr, counts, tile, w1, w2, rule, huMask, record, flags);
}

int MJ_CheckWildEyeWin(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask,
                       huDetails* record, DWORD flags) {
    if (!PairWaitImpl(nullptr, counts, tile, w1, w2, rule, huMask, record, flags)) return 0;
    return WildEyeRest(counts, tile, w1, w2, rule, huMask, record, flags);
}

// ---- special shapes ----

namespace {
int SpecialShape(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask, huDetails* record,
                 DWORD flags, DWORD bit) {
    if (!MJ_CheckBasicWin(counts, tile, w1, w2, rule, huMask, record, flags | bit)) return 0;
    record->OrHuBits(bit);
    return MJ_CLAIM_HU;
}
}  // namespace

int MJ_CheckSevenPairs(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask,
                       huDetails* record, DWORD flags) {
    return SpecialShape(counts, tile, w1, w2, rule, huMask, record, flags, MJ_HU_SEVEN_PAIRS);
}

int MJ_CheckThirteenApart(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask,
                          huDetails* record, DWORD flags) {
    return SpecialShape(counts, tile, w1, w2, rule, huMask, record, flags, MJ_HU_THIRTEEN_APART);
}

int MJ_CheckSevenHonors(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask,
                        huDetails* record, DWORD flags) {
    return SpecialShape(counts, tile, w1, w2, rule, huMask, record, flags, MJ_HU_SEVEN_HONORS);
}

int MJ_CheckAllHonors(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask,
                      huDetails* record, DWORD flags, DWORD meldClass) {
    if (meldClass != 0 && !(meldClass & MJ_MELDS_ALL_HONORS)) return 0;
    return SpecialShape(counts, tile, w1, w2, rule, huMask, record, flags, MJ_HU_ALL_HONORS);
}

int MJ_CheckAll258(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask, huDetails* record,
                   DWORD flags, DWORD meldClass) {
    if (meldClass != 0 && !(meldClass & MJ_MELDS_ALL_258)) return 0;
    return SpecialShape(counts, tile, w1, w2, rule, huMask, record, flags, MJ_HU_ALL_258);
}

int MJ_CheckWinPatterns(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask,
                        huDetails* record, DWORD flags, DWORD meldClass) {
    // Every tester starts with the basic win test, with these flags or with
    // one shape forced; a hand that fails it fails them all, and leaves the
    // record as each of them would. The wait testers get its record instead
    // of running it again.
    const DWORD forced =
        MJ_HU_SEVEN_PAIRS | MJ_HU_THIRTEEN_APART | MJ_HU_SEVEN_HONORS | MJ_HU_ALL_HONORS | MJ_HU_ALL_258;
    const huDetails* known = nullptr;
    huDetails basic;
    if (!(flags & forced)) {
        if (!MJ_CheckBasicWin(counts, tile, w1, w2, rule, huMask, record, flags)) return 0;
        basic = *record;
        known = &basic;
    }
    // The wild eye starts with the whole pair wait, which runs again next
    // when the eye fails: its answer and record are kept for that run.
    if (PairWaitImpl(known, counts, tile, w1, w2, rule, huMask, record, flags)) {
        const huDetails pair = *record;
        if (WildEyeRest(counts, tile, w1, w2, rule, huMask, record, flags)) return MJ_CLAIM_HU;
        *record = pair;
        return MJ_CLAIM_HU;
    }
    typedef int (*WaitFn)(const huDetails*, const int*, int, int, int, DWORD, DWORD, huDetails*, DWORD);
    static const WaitFn kWaits[] = {&TripletWaitImpl, &ClosedWaitImpl, &EdgeWaitImpl, &OpenWaitImpl};
    for (WaitFn test : kWaits)
        if (test(known, counts, tile, w1, w2, rule, huMask, record, flags)) return MJ_CLAIM_HU;
    typedef int (*Shape)(const int*, int, int, int, DWORD, DWORD, huDetails*, DWORD);
    static const Shape kShapes[] = {&MJ_CheckSevenPairs, &MJ_CheckThirteenApart, &MJ_CheckSevenHonors};
    for (Shape test : kShapes)
        if (test(counts, tile, w1, w2, rule, huMask, record, flags)) return MJ_CLAIM_HU;
    if (MJ_CheckAllHonors(counts, tile, w1, w2, rule, huMask, record, flags, meldClass)) return MJ_CLAIM_HU;
    if (MJ_CheckAll258(counts, tile, w1, w2, rule, huMask, record, flags, meldClass)) return MJ_CLAIM_HU;
    return 0;
}
