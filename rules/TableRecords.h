// The table records that the rules classes, the server and the client pass
// between them: fixed little-endian layouts, read and written by offset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/base/WinTypes.h"

// Going through uint32_t makes the shifts well defined for negative values, and storing the lowest
// byte first keeps the layout independent of the host's byte order and of alignment: -2 becomes fe
// ff ff ff. off is in bytes and nothing checks it, so the caller must have four bytes from there.
inline void MJ_PutWord(BYTE* rec, size_t off, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    rec[off] = static_cast<BYTE>(u);
    rec[off + 1] = static_cast<BYTE>(u >> 8);
    rec[off + 2] = static_cast<BYTE>(u >> 16);
    rec[off + 3] = static_cast<BYTE>(u >> 24);
}

// Exact inverse of MJ_PutWord. The bytes are widened to uint32_t before shifting: a BYTE would
// otherwise be promoted to int, and a top byte of 0x80 or more shifted by 24 would run into the
// sign bit.
inline int32_t MJ_GetWord(const BYTE* rec, size_t off) {
    return static_cast<int32_t>(
        (static_cast<uint32_t>(rec[off]) | (static_cast<uint32_t>(rec[off + 1]) << 8) |
         (static_cast<uint32_t>(rec[off + 2]) << 16) | (static_cast<uint32_t>(rec[off + 3]) << 24)));
}

// Words of a record in memory (host order) to and from its bytes.
inline void MJ_StoreWords(BYTE* rec, const int32_t* words, int n) {
    // n counts words, so rec must have room for 4 * n bytes; an n of zero or less writes nothing.
    for (int i = 0; i < n; ++i) MJ_PutWord(rec, 4 * static_cast<size_t>(i), words[i]);
}
// Here rec must hold 4 * n readable bytes, and words needs n entries.
inline void MJ_LoadWords(const BYTE* rec, int32_t* words, int n) {
    for (int i = 0; i < n; ++i) words[i] = MJ_GetWord(rec, 4 * static_cast<size_t>(i));
}

// A user entry (136 bytes), the server's player entry, as the anonymous
// tables read and write it.
struct UserEntry {
    // The offsets in this struct are byte offsets and go to MJ_PutWord and MJ_GetWord as they
    // stand.
    static constexpr int SIZE = 136;
    static constexpr int OFF_FLAGS = 4;
    static constexpr int OFF_SEAT = 16;
    static constexpr int OFF_GENDER = 20;
    static constexpr int OFF_ATTRIBUTE = 24;  // a player-record word the table only draws at random
    static constexpr int OFF_NET_SPEED = 28;
    static constexpr int OFF_CHARACTER = 32;
    static constexpr int OFF_NAME = 36;
    static constexpr int NAME_BYTES = 32;
    static constexpr int OFF_SECOND_NAME = 68;
    static constexpr int SECOND_NAME_BYTES = 16;
    static constexpr int OFF_SILVER = 84;
    static constexpr int OFF_LEVEL = 88;
    static constexpr int OFF_SCORE = 92;
    static constexpr int OFF_TALLIES = 96;  // disconnections, wins, losses, draws, rounds, time
    // Six words of 4 bytes, in the order the line above gives.
    static constexpr int TALLIES_BYTES = 24;
};
// Ties the offsets together: the name ends where the second name begins (36 + 32 = 68), and the
// tallies plus the unused tail reach the size (96 + 24 + 16 = 136). Widening a field without
// moving the later ones stops the build here.
static_assert(UserEntry::OFF_SECOND_NAME == UserEntry::OFF_NAME + UserEntry::NAME_BYTES &&
                  UserEntry::OFF_TALLIES + UserEntry::TALLIES_BYTES + 16 == UserEntry::SIZE,
              "a user entry ends with 16 unused bytes");

// ScoreHistory: 8 seats x 30 rounds, seat-major, then 8 totals.
struct ScoreHistory {
    static constexpr int SEATS = 8;
    static constexpr int ROUNDS = 30;
    static constexpr int SIZE = 992;
    static constexpr int OFF_TOTALS = 960;
    // One seat's rounds lie side by side, so the entry of seat 2 in column 5 is word 30 * 2 + 5 =
    // 65, at byte 260.
    int32_t nEntry[SEATS][ROUNDS];
    int32_t nTotal[SEATS];
    // Clearing the raw bytes is valid because the struct holds nothing but int32_t arrays; a
    // member with a constructor or a virtual method would rule this out.
    void Clear() { std::memset(this, 0, sizeof *this); }
    // Written seat by seat, column by column, at off.
    void Store(BYTE* rec, size_t off) const {
        // Writes SIZE bytes starting at off, so the record must reach at least off + 992. Words
        // are converted one by one instead of copying the struct, which keeps the record
        // little-endian on any host.
        for (int s = 0; s < SEATS; ++s)
            for (int c = 0; c < ROUNDS; ++c)
                MJ_PutWord(rec, off + 4 * static_cast<size_t>(ROUNDS * s + c), nEntry[s][c]);
        // The totals come from nTotal as it stands; they are not summed from the entries here.
        for (int s = 0; s < SEATS; ++s)
            MJ_PutWord(rec, off + OFF_TOTALS + 4 * static_cast<size_t>(s), nTotal[s]);
    }
};
static_assert(sizeof(ScoreHistory) == ScoreHistory::SIZE, "ScoreHistory is 992 bytes");
// 4 bytes x 8 seats x 30 rounds = 960, so the totals start right behind the last entry.
static_assert(ScoreHistory::OFF_TOTALS == 4 * ScoreHistory::SEATS * ScoreHistory::ROUNDS,
              "totals follow the 240 entries");

// TableBaseRecord: the base part (88 bytes) and the score history.
struct TableBaseRecord {
    static constexpr int SIZE = 1096;
    static constexpr int BASE_SIZE = 88;
    static constexpr int OFF_TABLE_NO = 0;
    static constexpr int OFF_ROOM_PARAM = 4;
    static constexpr int OFF_SEAT_COUNT = 8;
    static constexpr int OFF_SCORE_BASE = 12;
    static constexpr int OFF_SILVER_BASE = 16;
    // Eight words whatever the table's seat count: 20 + 32 = 52, where the round number follows.
    static constexpr int OFF_SEAT_STATES = 20;  // 8 words
    static constexpr int OFF_ROUND_NO = 52;
    static constexpr int OFF_KICK_TIME = 56;
    static constexpr int OFF_HISTORY = 88;
    static constexpr int OFF_HISTORY_TOTALS = 1048;
    uint8_t bytes[SIZE];
};
static_assert(sizeof(TableBaseRecord) == 1096, "TableBaseRecord is 1096 bytes");
static_assert(TableBaseRecord::OFF_HISTORY + ScoreHistory::OFF_TOTALS == TableBaseRecord::OFF_HISTORY_TOTALS,
              "history totals at 1048");
// 1048 + 32 bytes of totals + 16 = 1096.
static_assert(TableBaseRecord::OFF_HISTORY_TOTALS + 32 + 16 == TableBaseRecord::SIZE,
              "16 zero bytes end the record");

// The result record: the generic table's 432 bytes, then the mahjong part.
// Offsets are word indexes (byte offset / 4).
struct MJResultHeader {
    static constexpr int SIZE = 688;
    static constexpr int WORDS = 172;
    // A caller may pass this size to get the generic part alone; the test of the settlement record
    // checks that nothing is then written from byte 432 on.
    static constexpr int BASE_SIZE = 432;
    static constexpr int W_OUTCOME = 0;
    static constexpr int W_FLAGS = 1;
    static constexpr int W_SEAT_COUNT = 2;
    static constexpr int W_ROUND_NO = 3;
    static constexpr int W_BANKER = 4;
    // Per-seat groups of the generic part take eight words, one for each possible seat: the teams
    // fill words 5 to 12, the win units 14 to 21, and from the scores at 24 the groups follow at
    // steps of 8.
    static constexpr int W_TEAMS = 5;
    static constexpr int W_BANKER_WON = 13;
    static constexpr int W_WIN_UNITS = 14;
    static constexpr int W_SCORE_BASE = 22;
    static constexpr int W_SILVER_BASE = 23;
    static constexpr int W_SCORES = 24;
    static constexpr int W_SILVER = 32;
    static constexpr int W_SCORE_DELTAS = 40;
    static constexpr int W_SILVER_DELTAS = 48;
    static constexpr int W_FEES = 56;
    static constexpr int W_LEVELS = 64;
    // 8 names of 16 bytes are 32 words, which puts the next field at 72 + 32 = 104.
    static constexpr int W_LEVEL_NAMES = 72;  // 8 x 16 bytes
    static constexpr int W_UNIT_SILVER_BASE = 104;
    static constexpr int W_ABSENT_MASK = 105;
    static constexpr int W_ROUND_VALUE = 108;
    // In the mahjong part the per-seat groups are four words wide, not eight: 109, 113, 117, 121,
    // 125 and 129.
    static constexpr int W_EXPOSED_GANGS = 109;
    static constexpr int W_CONCEALED_GANGS = 113;
    static constexpr int W_ADDED_GANGS = 117;
    static constexpr int W_FLOWERS = 121;
    static constexpr int W_WIN_SCORES = 125;
    static constexpr int W_WINNERS = 129;
    static constexpr int W_WIN_FROM = 133;
    static constexpr int W_FIRST_WINNER = 134;
    static constexpr int W_WIN_TILE = 135;
    static constexpr int W_BANKER_STREAK = 136;
    static constexpr int W_NEXT_BANKER = 137;
    static constexpr int W_LIABLE_USER = 138;
    static constexpr int W_WINNER_COUNT = 139;
    uint8_t bytes[SIZE];
};
static_assert(sizeof(MJResultHeader) == 688, "MJResultHeader is 688 bytes");
static_assert(MJResultHeader::W_ROUND_VALUE * 4 == MJResultHeader::BASE_SIZE,
              "the mahjong part starts at 432");
static_assert(MJResultHeader::W_LEVEL_NAMES * 4 == 288 && MJResultHeader::W_UNIT_SILVER_BASE * 4 == 416,
              "level names at 288, silver base at 416");
static_assert(MJResultHeader::W_WINNER_COUNT * 4 == 556, "winner count at 556");

// MJSeatHeader (196 bytes), byte offsets.
struct MJSeatHeader {
    // Unlike the result record and the snapshot, this record is addressed by byte offset, so its
    // constants must not be multiplied by 4.
    static constexpr int SIZE = 196;
    static constexpr int OFF_SERIAL = 0;  // 32 bytes
    static constexpr int OFF_ROUND_NO = 32;
    static constexpr int OFF_SILVER_BASE = 36;
    static constexpr int OFF_SCORE_BASE = 40;
    static constexpr int OFF_BANKER = 44;
    static constexpr int OFF_BANKER_STREAK = 48;
    static constexpr int OFF_ACTIVE_SEAT = 52;
    static constexpr int OFF_STATUS = 56;
    static constexpr int OFF_BANKER_CAN_WIN = 60;
    static constexpr int OFF_DEAL_START = 64;
    static constexpr int OFF_OPENING_SEAT = 68;
    static constexpr int OFF_DISCARD_SECONDS = 72;
    static constexpr int OFF_HEADER_RULE_A = 76;
    static constexpr int OFF_HEADER_RULE_B = 80;
    static constexpr int OFF_SILVER_TABLE = 84;
    static constexpr int OFF_ALL_REPORTED = 88;
    static constexpr int OFF_DICE = 92;  // 4 words
    static constexpr int OFF_RIGHTS_FLAG = 108;
    static constexpr int OFF_CHI_OFFERED = 112;
    static constexpr int OFF_CONCEALED_GANG_SHOWN = 116;
    static constexpr int OFF_WILD_GROUP_OFF = 120;
    static constexpr int OFF_SUBSTITUTE_OFF = 124;
    static constexpr int OFF_WALL_START = 128;
    static constexpr int OFF_FAR_END = 132;
    static constexpr int OFF_WILD_TILE = 136;
    static constexpr int OFF_WILD_TILE2 = 140;
    static constexpr int OFF_FAR_END_TILE = 144;
    static constexpr int OFF_FAR_DRAWN = 148;
    static constexpr int OFF_DRAW_CURSOR = 152;
    static constexpr int OFF_CLAIM_SECONDS = 156;
    static constexpr int OFF_FIXED_WORD = 160;
    uint8_t bytes[SIZE];
};
static_assert(sizeof(MJSeatHeader) == 196, "MJSeatHeader is 196 bytes");
// 160 + 4 + 32 = 196.
static_assert(MJSeatHeader::OFF_FIXED_WORD + 4 + 32 == MJSeatHeader::SIZE, "32 zero bytes end it");

// TableSnapshot (9436 bytes), word indexes.
struct TableSnapshot {
    // The constants with the prefix W_ below are word indexes, so they need a factor of 4 before
    // they go to MJ_PutWord or MJ_GetWord: the hands at word 131 start at byte 524.
    static constexpr int SIZE = 9436;
    static constexpr int WORDS = 2359;
    static constexpr int W_ROOM_PARAM = 0;
    static constexpr int W_USER_RIGHTS = 4;
    static constexpr int W_USER_FLAGS = 12;
    static constexpr int W_ALL_FLAGS = 20;
    static constexpr int W_ROUND_PARAMS = 23;
    static constexpr int W_ROUND_VALUE = 29;
    static constexpr int W_TEAMS = 32;
    static constexpr int W_DICE = 40;
    static constexpr int W_STATUS = 44;
    static constexpr int W_ACTIVE_SEAT = 45;
    static constexpr int W_THINK_TIME = 46;
    static constexpr int W_COUNTERS = 54;
    static constexpr int W_SEAT_STATES = 70;
    static constexpr int W_SCORE_BASE = 78;
    static constexpr int W_TURN_MS = 81;
    static constexpr int W_PREPARE_VALUE = 82;
    static constexpr int W_NO_LEVEL_NAMES = 83;
    static constexpr int W_RULES = 84;
    static constexpr int W_BANKER_BLOCK = 99;
    static constexpr int W_HANDS = 131;
    static constexpr int W_BID_COUNT = 643;
    static constexpr int W_BIDS = 644;
    static constexpr int W_BID = 868;
    static constexpr int W_SPARE = 872;
    static constexpr int W_RIGHTS_FLAG = 879;
    static constexpr int W_CLAIM_OPTIONS = 885;
    static constexpr int W_CLAIM_FLAGS = 889;
    static constexpr int W_GANG = 893;
    static constexpr int W_CLAIM_MATRICES = 903;
    static constexpr int W_MELDS = 951;  // five lists of 4 x 6 records of 7 words, each followed by 4 counts
    // Four lists of TILES_PER_LIST words: 1811 + 4 * 36 = 1955, where the counts begin. The
    // flowers repeat the pattern, 1959 + 144 = 2103.
    static constexpr int W_DISCARDS = 1811;
    static constexpr int W_DISCARD_COUNTS = 1955;
    static constexpr int W_FLOWERS = 1959;
    static constexpr int W_FLOWER_COUNTS = 2103;
    static constexpr int W_HISTORY = 2107;
    static constexpr int W_HISTORY_TOTALS = 2347;
    static constexpr int MELD_LIST_WORDS = 172;  // 168 record words and 4 counts
    static constexpr int MELDS_PER_SEAT = 6;
    static constexpr int TILES_PER_LIST = 36;
    uint8_t bytes[SIZE];
};
static_assert(sizeof(TableSnapshot) == 9436, "TableSnapshot is 9436 bytes");
// 951 + 5 * 172 = 1811. Changing the size of a meld record or the number of lists moves everything
// behind them.
static_assert(TableSnapshot::W_MELDS + 5 * TableSnapshot::MELD_LIST_WORDS == TableSnapshot::W_DISCARDS,
              "discards follow the five meld lists");
static_assert(TableSnapshot::W_HISTORY + 240 == TableSnapshot::W_HISTORY_TOTALS,
              "history totals at word 2347");
// 2347 + 8 totals + 4 = 2359 words, or 9436 bytes.
static_assert(TableSnapshot::W_HISTORY_TOTALS + 8 + 4 == TableSnapshot::WORDS, "four zero words end it");
