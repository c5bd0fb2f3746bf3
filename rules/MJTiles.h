// Tile codes, the six tile-rule callbacks and the claim tests of the MJ_ library.
#pragma once

#include <cstdint>

#include "platform/base/WinTypes.h"
#include "rules/RuleOptions.h"

static_assert(sizeof(int) == 4, "the library works on 32-bit counts and ids");

// Kind-count hands hold 64 entries; only kinds 1..63 are ever indexed.
constexpr int MJ_KIND_SLOTS = 64;
constexpr int MJ_MAX_KIND = 63;
constexpr int MJ_NO_TILE = -1;

inline bool MJ_IsValidKindIndex(int kind) {
    return kind >= 1 && kind <= MJ_MAX_KIND;
}

// Claim mask bits: a seat's claim options on a discard, and the answers of
// the claim tests.
enum : int {
    MJ_CLAIM_PENG = 0x1,
    MJ_CLAIM_GANG = 0x2,
    MJ_CLAIM_CHI = 0x4,
    MJ_CLAIM_HU = 0x8,
    MJ_CLAIM_FLOWER = 0x10,
    MJ_CLAIM_PENG_WILD = 0x40,  // this game's peng of one held tile and a wild tile
    MJ_CLAIM_MELDS = MJ_CLAIM_PENG | MJ_CLAIM_GANG | MJ_CLAIM_CHI,
};

// A seat's claim flags (m_dwClaimFlags).
enum : DWORD {
    MJ_CLAIM_FLAG_ONLY = 0x20,  // the seat is the only claimant of the last discard
};

typedef int (*MJ_TileFn)(int tile, DWORD rule);
typedef int (*MJ_KindTestFn)(int kind, int w1, int w2, DWORD rule);
typedef int (*MJ_SubstituteFn)(int wildKind1, int wildKind2, DWORD rule);

// The process-wide tile rules. A mahjong table's constructor installs its own
// six; the last table constructed decides for the whole process.
struct MJ_TileRuleCallbacks {
    MJ_TileFn pfnSuit;
    MJ_TileFn pfnValue;
    MJ_KindTestFn pfnFlowerKind;
    MJ_KindTestFn pfnHonorKind;
    MJ_KindTestFn pfnWildKind;
    MJ_SubstituteFn pfnSubstituteKind;
};

// A null entry installs the library's default for that slot.
void MJ_SetTileRuleCallbacks(const MJ_TileRuleCallbacks& cb);
MJ_TileRuleCallbacks MJ_GetTileRuleCallbacks();
MJ_TileRuleCallbacks MJ_DefaultTileRuleCallbacks();

// Defaults.
int MJ_GetTileSuit(int tile, DWORD rule);
int MJ_GetTileValue(int tile, DWORD rule);
int MJ_IsBonusKind(int kind, int w1, int w2, DWORD rule);
int MJ_IsHonorKind(int kind, int w1, int w2, DWORD rule);
int MJ_IsWildKind(int kind, int w1, int w2, DWORD rule);
int MJ_DefaultSubstituteKind(int wildKind1, int wildKind2, DWORD rule);

// Codes and kinds (through the installed callbacks).
int MJ_TileSuit(int tile, DWORD rule);
int MJ_TileValue(int tile, DWORD rule);
int MJ_GetTileKind(int tile, DWORD rule);
int MJ_MakeKind(int suit, int value);
int MJ_FindTileOfKind(int kind, DWORD rule);
int MJ_IsSameKind(int a, int b, DWORD rule);
int MJ_IsWindKind(int kind);
int MJ_IsDragonKind(int kind);
int MJ_IsKind258(int kind);
int MJ_CallFlowerKind(int kind, int w1, int w2, DWORD rule);
int MJ_CallHonorKind(int kind, int w1, int w2, DWORD rule);
int MJ_CallWildKind(int kind, int w1, int w2, DWORD rule);

// Wild, flower and substitute tests.
int MJ_IsWildTile(int tile, int w1, int w2, DWORD rule);
int MJ_IsFlowerTile(int tile, int w1, int w2, DWORD rule);
int MJ_GetSubstituteKind(int w1, int w2, DWORD rule);
int MJ_IsSubstituteKind(int kind, int w1, int w2, DWORD rule);
int MJ_IsSubstituteTile(int tile, int w1, int w2, DWORD rule);
int MJ_GetWildKinds(int w1, int w2, DWORD rule, int* k1, int* k2);
int MJ_CountWildTiles(const int* counts, int w1, int w2, DWORD rule, int* extra);

// Lists of tile ids (-1 = empty place).
int MJ_CountTileKinds(const int* list, int n, int* counts, DWORD rule);
// Adds 1 to counts[kind] for every entry >= 0 whose kind is 1..63; the
// number of entries counted. counts holds 64 entries and is not cleared;
// a null list or counts, or n <= 0, counts nothing.
int MJ_CountKinds(const int* list, int n, int* counts, DWORD rule);
int MJ_ListTilesLikeTile(const int* list, int n, int tile, int* out, int max, DWORD rule);
int MJ_ListTilesOfKind(const int* list, int n, int kind, int* out, int max, DWORD rule);
void MJ_ClearMeldTiles(int* tiles);

// Claim tests on a kind-count hand (the claimed tile is not in the counts).
int MJ_CanPeng(const int* counts, int tile, int w1, int w2, DWORD rule);
int MJ_CanExposedGang(const int* counts, int tile, int w1, int w2, DWORD rule);
int MJ_CanChi(const int* counts, int tile, int w1, int w2, DWORD rule);
int MJ_FindConcealedGangKind(const int* counts, int tile, int w1, int w2, DWORD rule, int* kind);
int MJ_CanFlower(const int* counts, int tile, int w1, int w2, DWORD rule);

// Claim finders on a tile-id list; out receives n entries.
int MJ_FindPengTiles(const int* list, int n, int tile, int w1, int w2, DWORD rule, int* out);
int MJ_FindExposedGangTiles(const int* list, int n, int tile, int w1, int w2, DWORD rule, int* out);
int MJ_FindConcealedGangTiles(const int* list, int n, int tile, int w1, int w2, DWORD rule, int* out);
int MJ_FindAnyConcealedGang(const int* list, int n, int w1, int w2, DWORD rule, int* out);
int MJ_FindChiPairs(const int* list, int n, int tile, int w1, int w2, DWORD rule, int* out);

int MJ_NextTailWallIndex(int start, int skip, int wallSize, int* counter, int* skipped);

// Shared by the claim and win tests.
int MJ_PrepareWinCounts(int* counts, int tile, int w1, int w2, int* tileKind, DWORD rule, int keepOwnFace,
                        int* secondWildCount);
int MJ_CanFormRun(const int* counts, int kind, int w1, int w2, DWORD rule);
int MJ_CanFormSuitRun(const int* counts, int kind);
int MJ_CanFormHonorRun(const int* counts, int kind);
int MJ_CountFlowerTiles(const int* counts, int w1, int w2, DWORD rule);

// Count at a kind, 0 for kinds outside 1..63.
inline int MJ_CountAt(const int* counts, int kind) {
    return MJ_IsValidKindIndex(kind) ? counts[kind] : 0;
}
