// The melds-and-discards block of a table state, read in 32-bit words:
// five meld lists (peng, chi, gang on a discard, concealed gang, added
// gang), each of 4 chairs x 6 melds of 7 words followed by its 4 counts;
// then the discards and the laid-out flowers, each 4 chairs x 36 ids
// followed by 4 counts. Meld words: 0-3 the tiles, 4 the discarding chair.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/base/WinTypes.h"

struct MJMeldsBlock {
    static constexpr int kMeldWords = 7;
    static constexpr int kMeldsPerChair = 6;
    static constexpr int kMeldTiles = 4;
    static constexpr int kMeldLists = 5;
    static constexpr int kListPlaces = 36;
    static constexpr int kMeldListWords = 4 * kMeldsPerChair * kMeldWords + 4;
    static constexpr int kTileListWords = 4 * kListPlaces + 4;
    static constexpr int kDiscardsWord = kMeldLists * kMeldListWords;
    static constexpr int kFlowersWord = kDiscardsWord + kTileListWords;
    // The lists in the block's order.
    enum { PENGS = 0, CHIS = 1, DISCARD_GANGS = 2, CONCEALED_GANGS = 3, ADDED_GANGS = 4 };

    // Word k of the block; nFallback when the block does not hold it.
    static int Word(const BYTE* pBlock, DWORD nLength, int k, int nFallback) {
        if (pBlock == nullptr || k < 0 || (static_cast<DWORD>(k) + 1) * 4 > nLength) return nFallback;
        int32_t n = 0;
        std::memcpy(&n, pBlock + 4 * k, 4);
        return n;
    }
    // Word w of meld m of a chair in a list.
    static constexpr int MeldWord(int nList, int nChair, int nMeld, int w) {
        return nList * kMeldListWords + (nChair * kMeldsPerChair + nMeld) * kMeldWords + w;
    }
    static constexpr int MeldCountWord(int nList, int nChair) {
        return nList * kMeldListWords + 4 * kMeldsPerChair * kMeldWords + nChair;
    }
    static constexpr int DiscardWord(int nChair, int i) { return kDiscardsWord + nChair * kListPlaces + i; }
    static constexpr int DiscardCountWord(int nChair) { return kDiscardsWord + 4 * kListPlaces + nChair; }
    static constexpr int FlowerWord(int nChair, int i) { return kFlowersWord + nChair * kListPlaces + i; }
    static constexpr int FlowerCountWord(int nChair) { return kFlowersWord + 4 * kListPlaces + nChair; }
};
static_assert(4 * (MJMeldsBlock::kFlowersWord + MJMeldsBlock::kTileListWords) <= 4672,
              "the lists lie within the block's 4672 bytes");
