/*
 * Decides whether records from the server may be stored and shown. The length is tested first,
 * then the counts, tiles and chairs that are later used as indexes or loop limits. A table state
 * starts with the same layout as a seat view, so both share SeatViewFits; the state's melds,
 * discards and flowers are checked on top. The functions read the body and change nothing.
 */
#include "game/GameRecordChecks.h"

#include "game/MyMainGameWords.h"
#include "net/ByteBuffer.h"
#include "rules/MyGameTable.h"

namespace {

constexpr int kWallPlaces = 136;
constexpr int kHandTiles = 32;
constexpr int kListTiles = 36;
constexpr int kMeldsPerSeat = 6;
constexpr int kMeldWords = 7;
constexpr int kMeldLists = 5;
// Four seats of six melds of seven words, then four counts: 168 + 4 = 172 words.
constexpr int kMeldListWords = 4 * kMeldsPerSeat * kMeldWords + 4;
constexpr int kStateDiscards = 4388;
constexpr int kKind4Tile = 5;
// Long enough to hold word 5, the tile: 24 bytes.
constexpr DWORD kKind4Bytes = 4 * (kKind4Tile + 1);

// -1 stands for no chair.
bool IsChairOrNone(int n) {
    return n >= -1 && n <= 3;
}

// Four lists of nCap tile ids at nOffset, their four counts right after.
bool TileListsFit(const BYTE* p, int nOffset, int nCap) {
    for (int s = 0; s < 4; ++s) {
        // With nCap 36 the lists fill words 0 to 143 and seat s has its count in word 144 + s.
        const int n = Word(p + nOffset, 4 * nCap + s);
        // Must precede the loop, since n limits how far it reads. Entries past the count are not
        // checked.
        if (n < 0 || n > nCap) return false;
        for (int i = 0; i < n; ++i)
            if (!IsTile(Word(p + nOffset, nCap * s + i))) return false;
    }
    return true;
}

// The seat view's part: header, counts, the own hand and the flower lists.
bool SeatViewFits(const BYTE* p) {
    // Wall start, indicator place and head are places; the far-end count
    // may reach the wall's size.
    if (!IsTile(Word(p, 32)) || !IsTile(Word(p, 33)) || !IsTile(Word(p, 38))) return false;
    const int nFarEnd = Word(p, 37);
    // 136 itself is allowed, as this is a count and not a place.
    if (nFarEnd < 0 || nFarEnd > kWallPlaces) return false;
    if (!IsChairOrNone(Word(p, 11)) || !IsChairOrNone(Word(p, 13))) return false;
    for (int s = 0; s < 4; ++s) {
        const int n = Word(p + MySeatView::OFF_TILE_COUNTS, s);
        if (n < 0 || n > kHandTiles) return false;
    }
    // All 32 places are checked, as the own hand has no count here. Besides tiles, -1 and the
    // value 200 are accepted.
    for (int i = 0; i < kHandTiles; ++i) {
        const int n = Word(p + MySeatView::OFF_HAND, i);
        if (!IsTile(n) && n != -1 && n != 200) return false;
    }
    return TileListsFit(p, MySeatView::OFF_FLOWERS, kListTiles);
}

}  // namespace

BOOL MJ_IsValidSeatView(const BYTE* pBody, DWORD nLength) {
    if (pBody == nullptr || nLength < MySeatView::SIZE) return FALSE;
    return SeatViewFits(pBody) ? TRUE : FALSE;
}

BOOL MJ_IsValidTableState(const BYTE* pBody, DWORD nLength) {
    // The size test stands before SeatViewFits, which reads at fixed offsets without checking the
    // length.
    if (pBody == nullptr || nLength < MyTableState::SIZE || !SeatViewFits(pBody)) return FALSE;
    const BYTE* pMelds = pBody + MyTableState::OFF_MELDS;
    for (int l = 0; l < kMeldLists; ++l) {
        // A list takes 172 words, 688 bytes, so list 2 starts 1376 bytes into the melds.
        const BYTE* pList = pMelds + 4 * kMeldListWords * l;
        for (int s = 0; s < 4; ++s) {
            const int n = Word(pList, 4 * kMeldsPerSeat * kMeldWords + s);
            if (n < 0 || n > kMeldsPerSeat) return FALSE;
            for (int m = 0; m < n; ++m) {
                // Seat 2, meld 3 gives (6 * 2 + 3) * 7 = word 105.
                const int nRec = (kMeldsPerSeat * s + m) * kMeldWords;
                for (int t = 0; t < 4; ++t) {
                    // A meld may have fewer than four tiles; -1 is accepted in an unused place.
                    const int nTile = Word(pList, nRec + t);
                    if (!IsTile(nTile) && nTile != -1) return FALSE;
                }
                // Word 4 of a meld is a chair or -1; the two words after it are not checked.
                if (!IsChairOrNone(Word(pList, nRec + 4))) return FALSE;
            }
        }
    }
    if (!TileListsFit(pBody, kStateDiscards, kListTiles)) return FALSE;
    return TileListsFit(pBody, kStateFlowers, kListTiles) ? TRUE : FALSE;
}

BOOL MJ_IsValidRoundResult(const BYTE* pBody, DWORD nLength) {
    if (pBody == nullptr || nLength < MyRoundResult::SIZE) return FALSE;
    // The winner and the discarder of the winning tile.
    if (!IsChairOrNone(Word(pBody, 134)) || !IsChairOrNone(Word(pBody, 133))) return FALSE;
    for (int s = 0; s < 4; ++s) {
        const int n = Word(pBody + MyRoundResult::OFF_TILE_COUNTS, s);
        if (n < 0 || n > kHandTiles) return FALSE;
        // Hands are 32 words apart, so seat 1 starts at word 32; places past the seat's count are
        // not looked at.
        for (int i = 0; i < n; ++i)
            if (!IsTile(Word(pBody + MyRoundResult::OFF_HANDS, kHandTiles * s + i))) return FALSE;
    }
    return TRUE;
}

// Covers the length and the tile; the caller has to check the chair.
BOOL MJ_IsValidGangKind4(const BYTE* pBody, DWORD nLength) {
    if (pBody == nullptr || nLength < kKind4Bytes) return FALSE;
    return IsTile(Word(pBody, kKind4Tile)) ? TRUE : FALSE;
}
