// Hand builders for the rules tests: kind-count hands, tile ids by kind and
// copy, and the tile rules a test runs under.
#pragma once

#include <initializer_list>

#include "rules/MJTiles.h"

namespace mjtest {

// Kinds written as they read: 1-9 characters, 11-19 bamboos, 21-29 dots,
// 31-34 winds, 35-37 dragons.
struct Counts {
    int c[MJ_KIND_SLOTS] = {};
    Counts() = default;
    Counts(std::initializer_list<int> kinds) {
        for (int k : kinds) c[k] += 1;
    }
    operator const int*() const { return c; }
    operator int*() { return c; }
    Counts& Add(int kind, int n = 1) {
        c[kind] += n;
        return *this;
    }
};

// The id of copy `copy` (0-3) of a kind, with the default tile codes.
inline int Tile(int kind, int copy = 0) {
    const int suit = kind / 10, value = kind % 10;
    if (suit < 3) return 36 * suit + 9 * copy + value - 1;
    if (suit == 3) return 108 + 7 * copy + value - 1;
    return 135 + (kind - 40);
}

// Restores the library's default tile rules when a test ends.
struct DefaultRulesGuard {
    DefaultRulesGuard() { MJ_SetTileRuleCallbacks(MJ_DefaultTileRuleCallbacks()); }
    ~DefaultRulesGuard() { MJ_SetTileRuleCallbacks(MJ_DefaultTileRuleCallbacks()); }
};

// The red dragon as a flower, as this game's tables have it.
inline int RedDragonFlower(int kind, int, int, DWORD) {
    return kind == 35 ? 1 : 0;
}

inline MJ_TileRuleCallbacks RedDragonFlowerRules() {
    MJ_TileRuleCallbacks cb = MJ_DefaultTileRuleCallbacks();
    cb.pfnFlowerKind = &RedDragonFlower;
    return cb;
}

}  // namespace mjtest
