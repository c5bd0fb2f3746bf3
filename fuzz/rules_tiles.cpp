// The tile and hand library on arbitrary tile lists: any ids, -1 holes, any
// length, any rule word and wild tiles, under the default tile rules or ones
// that answer kinds outside the count arrays. Nothing may read or write
// outside the lists, counts and records; invariants are checked on the way.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "rules/MJWinTests.h"

namespace {

struct Input {
    const uint8_t* p;
    size_t n;
    uint32_t U32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(Byte()) << (8 * i);
        return v;
    }
    uint8_t Byte() {
        if (!n) return 0;
        --n;
        return *p++;
    }
    int Id() {  // small ids mostly, any 16-bit value possible
        const int16_t v = static_cast<int16_t>(Byte() | (Byte() << 8));
        return v;
    }
};

int SuitFar(int tile, DWORD) {
    return tile >= 0 ? 7 : -1;
}
int ValueNegative(int tile, DWORD) {
    return tile % 5 - 3;
}
int AllFlowers(int kind, int, int, DWORD) {
    return kind > 20;
}
int SubstituteFar(int, int, DWORD) {
    return 99;
}

void InstallRules(uint8_t which) {
    MJ_TileRuleCallbacks cb = MJ_DefaultTileRuleCallbacks();
    switch (which % 4) {
        case 1:
            cb.pfnSuit = &SuitFar;
            break;
        case 2:
            cb.pfnValue = &ValueNegative;
            cb.pfnSubstituteKind = &SubstituteFar;
            break;
        case 3:
            cb.pfnFlowerKind = &AllFlowers;
            break;
        default:
            break;
    }
    MJ_SetTileRuleCallbacks(cb);
}

void CheckRecord(const huDetails& r) {
    const int n = r.GetUnitsCount();
    if (n < 0 || n > huDetails::MAX_UNITS) __builtin_trap();
    for (int i = huDetails::OFF_SPARE; i < huDetails::SIZE; ++i)
        if (r.bytes[i] != 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in{data, size};
    InstallRules(in.Byte());
    const DWORD rule = in.U32();
    const DWORD mask = in.U32();
    const DWORD flags = in.U32();
    const DWORD meldClass = in.U32();
    const int w1 = in.Id(), w2 = in.Id(), tile = in.Id();
    std::vector<int> list;
    while (in.n >= 2) list.push_back(in.Id());
    const int n = static_cast<int>(list.size());

    // List functions and claim finders: out lists have exactly n entries.
    std::vector<int> out(list.size() + 1, 0x5a5a5a5a);
    int counts[MJ_KIND_SLOTS] = {};
    const int counted = MJ_CountTileKinds(list.data(), n, counts, rule);
    int sum = 0;
    for (int k = 0; k < MJ_KIND_SLOTS; ++k) sum += counts[k];
    if (sum != counted || counts[0] != 0) __builtin_trap();
    MJ_ListTilesLikeTile(list.data(), n, tile, out.data(), n, rule);
    MJ_ListTilesOfKind(list.data(), n, w1, out.data(), n, rule);
    MJ_FindPengTiles(list.data(), n, tile, w1, w2, rule, out.data());
    MJ_FindExposedGangTiles(list.data(), n, tile, w1, w2, rule, out.data());
    MJ_FindConcealedGangTiles(list.data(), n, tile, w1, w2, rule, out.data());
    MJ_FindAnyConcealedGang(list.data(), n, w1, w2, rule, out.data());
    MJ_FindChiPairs(list.data(), n, tile, w1, w2, rule, out.data());
    if (out[list.size()] != 0x5a5a5a5a) __builtin_trap();

    MJ_CanPeng(counts, tile, w1, w2, rule);
    MJ_CanExposedGang(counts, tile, w1, w2, rule);
    MJ_CanChi(counts, tile, w1, w2, rule);
    MJ_CanFlower(counts, tile, w1, w2, rule);
    int kind = 0, extra = 0;
    MJ_FindConcealedGangKind(counts, tile, w1, w2, rule, &kind);
    MJ_CountWildTiles(counts, w1, w2, rule, &extra);
    int counter = w2, skipped = 0;
    MJ_NextTailWallIndex(tile, w1, n, &counter, &skipped);

    // Win tests on hands of up to 40 tiles (a hand holds far fewer).
    int hand[MJ_KIND_SLOTS] = {};
    MJ_CountTileKinds(list.data(), n < 40 ? n : 40, hand, rule);
    int before[MJ_KIND_SLOTS];
    std::memcpy(before, hand, sizeof before);
    huDetails r;
    r.Clear();
    MJ_CheckWinPatterns(hand, tile, w1, w2, rule, mask, &r, flags, meldClass);
    CheckRecord(r);
    typedef int (*Tester)(const int*, int, int, int, DWORD, DWORD, huDetails*, DWORD);
    const Tester testers[] = {&MJ_CheckBasicWin,    &MJ_CheckWildEyeWin, &MJ_CheckPairWait,
                              &MJ_CheckTripletWait, &MJ_CheckClosedWait, &MJ_CheckEdgeWait,
                              &MJ_CheckOpenWait,    &MJ_CheckSevenPairs, &MJ_CheckThirteenApart,
                              &MJ_CheckSevenHonors};
    // The full run above covers the first tester that wins; each one alone
    // covers the rest, with the rule word's own bits.
    const Tester t = testers[(rule >> 28) % 10];
    r.Clear();
    t(hand, tile, w1, w2, rule, mask, &r, flags);
    CheckRecord(r);
    MJ_CheckAllHonors(hand, tile, w1, w2, rule, mask, &r, flags, meldClass);
    MJ_CheckAll258(hand, tile, w1, w2, rule, mask, &r, flags, meldClass);
    if (std::memcmp(before, hand, sizeof before) != 0) __builtin_trap();

    // Queries on the record, and the writers on a record with any count.
    MJ_CountFourUnits(&r);
    MJ_CountWildsInUnits(&r);
    MJ_CheckUnitsOwnFace(&r, w1, w2, rule);
    const int preset = static_cast<int>(meldClass % 12) - 2;
    r.SetUnitsCount(preset);
    MJ_AddMeldRecord(&r, static_cast<int>(mask & 0xff), tile, w1 & 3, w2 & 3, 5, 15, tile & 3, w1 & 3);
    MJ_AddWildUnit(&r, static_cast<int>(mask & 0xff), w1 & 7, w2 & 7, 5, 15);
    MJ_AddRawUnit(&r, 1, tile, w1, w2, 0);
    if (preset <= huDetails::MAX_UNITS ? r.GetUnitsCount() > huDetails::MAX_UNITS
                                       : r.GetUnitsCount() != preset)
        __builtin_trap();
    huDetails merged;
    merged.Clear();
    MJ_MergeHuHeader(&merged, &r);
    MJ_SetTileRuleCallbacks(MJ_DefaultTileRuleCallbacks());
    return 0;
}
