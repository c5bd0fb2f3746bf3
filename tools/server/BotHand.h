// How far a bot's hand is from a win of this game. The variant wins with
// five hands only: seven pairs, all triplets, one suit (honours allowed
// beside it), all 2-5-8 and all honours, with wild tiles standing in for any
// tile and never with a red dragon or a pizi held. A hand's reach is the
// number of tiles it still misses for the nearest of them; the bots keep the
// tiles that keep it small. Deterministic, no allocation, no table: the
// server fills the hand from its rules table.
#pragma once

#include <cstdint>

#include "rules/MJTiles.h"

struct CBotHand {
    // Held tiles by kind, without wild tiles and without the tiles that can
    // never be part of a win (red dragons, the pizi kind).
    int counts[MJ_KIND_SLOTS] = {};
    int nWild = 0;   // wild tiles held
    int nMelds = 0;  // sets laid: pengs, chis, gangs (the three-tile one too)
    BOOL bChi = FALSE;
    // What the laid sets hold, by the class of their tiles: bits 1, 2 and 4
    // the three suits, 8 honours; and whether they are all 2-5-8 or all honours.
    DWORD dwMeldClasses = 0;
    BOOL bMelds258 = TRUE;
    // Copies of each kind the seat cannot see (in the wall or other hands).
    int unseen[MJ_KIND_SLOTS] = {};
};

struct CBotReach {
    int nMissing = 0;  // tiles missing from the nearest winning hand (0: it wins)
    int nSpread = 0;   // missing tiles summed over the five hands: the lower, the more ways are open
};

// The hand as it is: its tiles and laid sets make 14 with the tiles missing.
CBotReach SrvBotReach(const CBotHand& h);

// Lower is better: fewer missing tiles, then more ways open.
inline bool SrvBotCloser(const CBotReach& a, const CBotReach& b) {
    return a.nMissing != b.nMissing ? a.nMissing < b.nMissing : a.nSpread < b.nSpread;
}
