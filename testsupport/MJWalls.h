// Wall builders for the rules tests: a mahjong table's wall and hands set up
// tile by tile, claim records, golden records, and a check that every tile
// lies in one place.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "rules/MJTable.h"
#include "testsupport/MJHands.h"

namespace mjtest {

// Record i of the wall holds tile i, every tile in the wall.
void IdentityWall(CMJTable& t);
// A tile of the wall into a seat's hand, the kind counts kept in step.
void GiveTile(CMJTable& t, int seat, int tile);
// The first copy of a kind still in the wall (the last when `fromLast`), or -1.
int FreeCopy(CMJTable& t, int kind, bool fromLast = false);
// The first copies of kinds still in the wall into a seat's hand.
void GiveKinds(CMJTable& t, int seat, std::initializer_list<int> kinds);
// A tile of the wall as a seat's discard.
void Discarded(CMJTable& t, int seat, int tile);
// Tiles leave the wall (discarded, nobody's) until n are left.
void LeaveInWall(CMJTable& t, int n);
// A peng laid out from tiles of the wall, as ExecPeng leaves it.
void LayPeng(CMJTable& t, int seat, int own1, int own2, int claimed, int from);
// A meld of tiles of the wall in one of the seat's meld lists, as a gang.
void LayMeld(CMJTable& t, std::vector<MJMeldRecord>* lists, int seat, std::initializer_list<int> tiles,
             int other);
inline MJMeldRecord MeldOf(int a, int b, int c, int d = -1, int other = 0) {
    return MJMeldRecord{{a, b, c, d}, other, {0, 0}};
}

// A claim record as a game request carries it (90 words, 0 where unused).
typedef std::vector<int32_t> ClaimRecord;
ClaimRecord Claim(int seat, int other, int tile, int own1 = -1, int own2 = -1, int own3 = -1,
                  int gangKind = 0);
// A win claim: the way in word 6, the robbed gang's kind in word 7.
ClaimRecord WinClaim(int seat, int from, int tile, int way, int robbed = 0);

// An expected record built from byte offsets, little-endian.
struct Golden {
    std::vector<BYTE> b;
    explicit Golden(size_t n) : b(n, 0) {}
    void Put(size_t off, int32_t v) {
        for (int i = 0; i < 4; ++i)
            b[off + static_cast<size_t>(i)] = static_cast<BYTE>(static_cast<uint32_t>(v) >> (8 * i));
    }
    void Word(int w, int32_t v) { Put(4 * static_cast<size_t>(w), v); }
};

// Every hand's kind counts equal the held records (state TS_HAND) it owns;
// every tile id is in one record; a tile lies in at most one place (hand,
// one meld, discards, flowers) and its state agrees with that place.
::testing::AssertionResult RegistryConsistent(CMJTable& t);

}  // namespace mjtest
