// The auto-play choice over random tables: the first 20 bytes are the five
// weights (any 32-bit values), the next 4 each chair's screen position (as
// -1..3), the next 2 the own places holding a wild tile; then 4 bytes per
// sprite for the four rows of 18 places and the four rivers of 36: the tile
// id (0-255 above a base of -20, so -1, 200 and ids past the last kind
// occur) and a flag byte (present, shown, standing, face up). Oracle: the
// choice is a place 0-31; with a candidate it holds the largest score, and
// when every candidate scores below 0 it is the best candidate.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "game/MyMainGame.h"
#include "mjclient/MJTileSprite.h"

namespace {

constexpr int kRowPlaces = 18;

struct Sprites {
    Sprites() {
        for (int p = 0; p < 4; ++p) {
            for (int i = 0; i < MJ_ROW_PLACES; ++i) rowSprites[p][i] = std::make_unique<CMJTileSprite>();
            for (int i = 0; i < MJ_RIVER_PLACES; ++i) riverSprites[p][i] = std::make_unique<CMJTileSprite>();
        }
    }
    std::unique_ptr<CMJTileSprite> rowSprites[4][MJ_ROW_PLACES];
    std::unique_ptr<CMJTileSprite> riverSprites[4][MJ_RIVER_PLACES];
};

int32_t ReadInt(const uint8_t* p) {
    uint32_t v = 0;
    std::memcpy(&v, p, 4);
    return static_cast<int32_t>(v);
}

// The sprite of one 4-byte record, or null when not present.
CMJTileSprite* Fill(CMJTileSprite* s, const uint8_t* p) {
    const uint8_t flags = p[1];
    if ((flags & 1) == 0) return nullptr;
    s->m_nTile = static_cast<int>(p[0]) - 20;
    if (p[2] == 0xC8) s->m_nTile = 200;
    s->m_bShown = (flags & 2) != 0 ? 1 : static_cast<int>(p[3] & 2);
    s->m_bInHandRow = (flags & 4) != 0 ? 1 : 0;
    s->m_bFaceUp = (flags & 8) != 0 ? 1 : 0;
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Sprites sprites;
    if (size < 26) return 0;
    const MyAutoWeights w{ReadInt(data), ReadInt(data + 4), ReadInt(data + 8), ReadInt(data + 12),
                          ReadInt(data + 16)};
    int anPositionOfChair[4];
    for (int c = 0; c < 4; ++c) anPositionOfChair[c] = static_cast<int>(data[20 + c] % 5) - 1;
    BOOL abWild[MJ_ROW_PLACES] = {};
    for (int i = 0; i < 14; ++i) abWild[i] = (data[24 + i / 8] >> (i % 8)) & 1;
    const uint8_t* p = data + 26;
    size_t nLeft = size - 26;

    CMJTileSprite* rows[4][MJ_ROW_PLACES] = {};
    CMJTileSprite* rivers[4][MJ_RIVER_PLACES] = {};
    for (int r = 0; r < 4; ++r) {
        for (int i = 0; i < kRowPlaces && nLeft >= 4; ++i, p += 4, nLeft -= 4)
            rows[r][i] = Fill(sprites.rowSprites[r][i].get(), p);
        for (int i = 0; i < MJ_RIVER_PLACES && nLeft >= 4; ++i, p += 4, nLeft -= 4)
            rivers[r][i] = Fill(sprites.riverSprites[r][i].get(), p);
    }

    MyAutoLists lists;
    CMyMainGame::CollectAutoLists(rows, rivers, anPositionOfChair, abWild, &lists);
    for (int k = 0; k < 49; ++k)
        if (lists.anRemain[k] > 4) std::abort();
    const int nChoice = CMyMainGame::ChooseFromLists(lists, w);
    if (nChoice < 0 || nChoice >= MJ_ROW_PLACES) std::abort();

    int nBest = -1;
    int nBestScore = 0;
    for (int q = 0; q < 14; ++q) {
        if (lists.anHand[q] == -1) continue;
        const int n = CMyMainGame::ScoreHandWithout(lists.anHand, lists.anRemain, lists.anMeldSuits, q, w);
        if (nBest < 0 || n > nBestScore) {
            nBest = q;
            nBestScore = n;
        }
    }
    if (nBest < 0) {
        if (nChoice != 0) std::abort();
    } else if (nBestScore < 0) {
        if (nChoice != nBest) std::abort();
    } else {
        // The Part's choice: the largest of the 32 scores, the lowest place of equals.
        const bool bCandidate = lists.anHand[nChoice] != -1 && nChoice < 14;
        const int nChosen = bCandidate ? CMyMainGame::ScoreHandWithout(lists.anHand, lists.anRemain,
                                                                       lists.anMeldSuits, nChoice, w)
                                       : 0;
        if (nChosen != nBestScore) std::abort();
    }
    return 0;
}
