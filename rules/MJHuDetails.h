// The win-detail record huDetails and the hand decomposition that fills it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rules/MJTiles.h"
#include "rules/ScoreItems.h"

// huDetails crosses the process boundary: 129 little-endian 32-bit words,
// always read and written by offset.
struct huDetails {
    // The OFF_ values are byte offsets, while Word and SetWord take word indexes, so an offset is
    // divided by 4 before use. The parts follow without gaps: 4 header words, two tables of 32
    // words, the count at word 68, units in words 69 to 124 and four spare words from 125 to 128.
    enum : int {
        WORDS = 129,
        SIZE = 516,
        OFF_HU_BITS = 0,
        OFF_WAIT_BITS = 4,
        OFF_FLAGS2 = 8,
        OFF_FLAGS3 = 12,
        OFF_HU_TYPES = 16,       // 32 counters
        OFF_SECOND_TABLE = 144,  // 32 counters
        OFF_UNITS_COUNT = 272,
        OFF_UNITS = 276,
        UNIT_WORDS = 7,
        UNIT_SIZE = 28,
        MAX_UNITS = 8,
        OFF_SPARE = 500,
    };
    // A plain byte array needs no alignment or padding, so the layout is the same on every host.
    // It has no initialiser: a local record holds indeterminate bytes until it is cleared or
    // filled.
    uint8_t bytes[SIZE];

    // Each byte is widened to unsigned before its shift, because a byte of 0x80 or more shifted by
    // 24 would not fit a signed int. Bytes 78 56 34 12 (hex) give 0x12345678. The index must be 0
    // to 128 and is not checked here.
    int32_t Word(int index) const {
        const uint8_t* p = bytes + 4 * index;
        return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                    (static_cast<uint32_t>(p[2]) << 16) |
                                    (static_cast<uint32_t>(p[3]) << 24));
    }
    void SetWord(int index, int32_t v) {
        uint8_t* p = bytes + 4 * index;
        const uint32_t u = static_cast<uint32_t>(v);
        p[0] = static_cast<uint8_t>(u);
        p[1] = static_cast<uint8_t>(u >> 8);
        p[2] = static_cast<uint8_t>(u >> 16);
        p[3] = static_cast<uint8_t>(u >> 24);
    }
    void Clear();

    DWORD GetHuBits() const { return static_cast<DWORD>(Word(0)); }
    DWORD GetWaitBits() const { return static_cast<DWORD>(Word(1)); }
    // Reads the word, then writes it back with the new bits added, so bits gather over several
    // calls and are not removed. The word needs a defined value before the first call.
    void OrHuBits(DWORD bits) { SetWord(0, static_cast<int32_t>(GetHuBits() | bits)); }
    void OrWaitBits(DWORD bits) { SetWord(1, static_cast<int32_t>(GetWaitBits() | bits)); }
    int GetUnitsCount() const { return Word(OFF_UNITS_COUNT / 4); }
    // Stores the count only; the unit words stay as they are.
    void SetUnitsCount(int n) { SetWord(OFF_UNITS_COUNT / 4, n); }
    // Word w (0..6) of unit n (1-based).
    static int UnitWordIndex(int n, int w) { return 7 * n + 62 + w; }
    // The 62 in the index is 69 - 7, since units start at word 69 and n starts at 1. Unit 1, word
    // 0 is word 69 (byte 276); unit 8, word 6 is word 124, the last before the spare words. A
    // ninth unit would land on those.
    int32_t UnitWord(int n, int w) const { return Word(UnitWordIndex(n, w)); }
    void SetUnitWord(int n, int w, int32_t v) { SetWord(UnitWordIndex(n, w), v); }
};
static_assert(sizeof(huDetails) == 516, "huDetails is a 516-byte record");
// 276 + 8 * 28 = 500, so a change to the unit size or the unit limit that shifts this end stops
// the build.
static_assert(huDetails::OFF_UNITS + huDetails::MAX_UNITS * huDetails::UNIT_SIZE == huDetails::OFF_SPARE,
              "eight units end at the spare words");

// Unit types.
enum : int {
    // Each type is a single separate bit, so one mask can test for several types at once.
    MJ_UNIT_RUN = 1,
    MJ_UNIT_TRIPLET = 2,
    MJ_UNIT_PAIR = 4,
    MJ_UNIT_FOUR = 8,
    MJ_UNIT_THIRTEEN_APART = 0x20,
    MJ_UNIT_SEVEN_HONORS = 0x40,
    MJ_UNIT_ALL_HONORS = 0x80,
    MJ_UNIT_ALL_258 = 0x100,
};

// Wait bits (word 1); the bits of word 0 are those of the score mask.
enum : DWORD {
    MJ_WAIT_WILD_EYE = 0x1,
    MJ_WAIT_WILD_RUN = 0x2,  // the wild-run item
    MJ_WAIT_PAIR = 0x10,
    MJ_WAIT_TRIPLET = 0x20,
    MJ_WAIT_CLOSED = 0x40,
    MJ_WAIT_EDGE = 0x80,
    MJ_WAIT_OPEN = 0x100,
};

// A unit decoded from the record: type, four kind words, two spare words.
struct HuUnit {
    // 1 + 4 + 2 words match UNIT_WORDS. The struct holds plain values, so changing a decoded unit
    // leaves the record untouched.
    int32_t nType;
    int32_t aryIndexes[4];
    int32_t nSpare[2];
};
HuUnit MJ_GetHuUnit(const huDetails* record, int n);

int MJ_CheckHandShape(const int* counts, int wc1, int wc2, int w1, int w2, int tileKind, DWORD rule,
                      DWORD huMask, huDetails* record, DWORD flags);
// Counts and wilds come through writable pointers here, whereas MJ_CheckHandShape takes const
// counts and wilds by value. A caller that needs its hand unchanged should pass copies.
int MJ_DecomposeHand(int* counts, int* wc1, int* wc2, int k1, int k2, int tileKind, DWORD rule, DWORD huMask,
                     huDetails* record, int pairTaken);

// This and the seven declarations after it share one signature. With const counts and wilds by
// value, several shapes can be tried on the same hand without restoring it in between.
int MJ_DecomposeSevenPairs(const int* counts, int wc1, int wc2, int k1, int k2, int tileKind, DWORD rule,
                           DWORD huMask, huDetails* record);
int MJ_DecomposeThirteenApart(const int* counts, int wc1, int wc2, int k1, int k2, int tileKind, DWORD rule,
                              DWORD huMask, huDetails* record);
int MJ_DecomposeSevenHonors(const int* counts, int wc1, int wc2, int k1, int k2, int tileKind, DWORD rule,
                            DWORD huMask, huDetails* record);
int MJ_DecomposeAllHonors(const int* counts, int wc1, int wc2, int k1, int k2, int tileKind, DWORD rule,
                          DWORD huMask, huDetails* record);
int MJ_DecomposeAll258(const int* counts, int wc1, int wc2, int k1, int k2, int tileKind, DWORD rule,
                       DWORD huMask, huDetails* record);
int MJ_TryThirteenApart(const int* counts, int wc1, int wc2, int k1, int k2, int tileKind, DWORD rule,
                        DWORD huMask, huDetails* record);
int MJ_TrySevenHonors(const int* counts, int wc1, int wc2, int k1, int k2, int tileKind, DWORD rule,
                      DWORD huMask, huDetails* record);
int MJ_TryAllHonors(const int* counts, int wc1, int wc2, int k1, int k2, int tileKind, DWORD rule,
                    DWORD huMask, huDetails* record);

int MJ_AddMeldRecord(huDetails* record, int type, int kind, int used1, int used2, int k1, int k2, int wildPos,
                     int honorGap);
int MJ_AddWildUnit(huDetails* record, int type, int used1, int used2, int k1, int k2);
int MJ_AddRawUnit(huDetails* record, int type, int word1, int word2, int word3, int word4);

// Honour groups in the order the decomposition tries them: the full groups,
// then those with one wild tile standing for the missing honour. The
// variant's search walks the same list.
struct MJHonorRun {
    // Because c = 0 marks the wild tile, 0 cannot serve as a real kind in that field.
    int a, b, c;  // kinds taken (c = 0: one wild tile instead)
    int kind, wildPos, gap;
};
constexpr int MJ_HONOR_RUN_COUNT = 14;
// Order matters: putting a wild entry before the full groups would try spending a wild tile where
// three real ones may do. Keep the count in step with the table, as missing initialisers would
// become all-zero entries.
extern const MJHonorRun g_MJHonorRuns[MJ_HONOR_RUN_COUNT];

int MJ_TotalWilds(int wc1, int wc2);
int MJ_TakeWilds(int* saved1, int* saved2, int* wc1, int* wc2, int n, int k1 = 0, int k2 = 0);
void MJ_RestoreWilds(int saved1, int saved2, int* wc1, int* wc2);
// Unlike MJ_TakeWilds, this has no saved outputs, so a caller that wants to undo it must keep the
// old wild counts itself.
int MJ_TakeOneWild(int* wc1, int* wc2, int k1, int k2);

int MJ_CountFourUnits(const huDetails* record);
int MJ_CountWildsInUnits(const huDetails* record);
int MJ_CheckUnitsOwnFace(const huDetails* record, int w1, int w2, DWORD rule);
int MJ_IsUnitValidOwnFace(const HuUnit& unit, int w1, int w2, DWORD rule);
void MJ_MergeHuHeader(huDetails* target, const huDetails* source);
