// The records the stand-in server reads from clients and writes to them:
// little-endian 32-bit words at fixed byte offsets. They are written here on
// their own, not with the client's record code, so that a fault on one side
// shows up against the other.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/WinTypes.h"

// A body from a client: untrusted, read only inside its length.
class CWireBody {
public:
    CWireBody(const BYTE* pData, DWORD nLength) : m_pData(pData), m_nLength(pData != nullptr ? nLength : 0) {}
    DWORD Size() const { return m_nLength; }
    const BYTE* Data() const { return m_pData; }
    // TRUE when the body holds the words 0..nWords-1.
    BOOL HasWords(DWORD nWords) const { return nWords <= m_nLength / 4 ? TRUE : FALSE; }
    // Word i (byte 4i); 0 past the end, so a caller that checked HasWords reads real words only.
    int32_t Word(DWORD i) const;

private:
    const BYTE* m_pData;
    DWORD m_nLength;
};

// A record being written: zero-filled, words stored at their offsets.
class CWireRecord {
public:
    explicit CWireRecord(DWORD nSize) : m_bytes(nSize, 0) {}
    // Writes word i when it lies inside the record (a writer's own offsets always do).
    void Put(DWORD i, int32_t v);
    const std::vector<BYTE>& Bytes() const { return m_bytes; }
    std::vector<BYTE>& Bytes() { return m_bytes; }

private:
    std::vector<BYTE> m_bytes;
};

// The common head of most bodies: own user id, room, table, own seat.
struct SrvHead {
    static constexpr DWORD W_USER = 0, W_ROOM = 1, W_TABLE = 2, W_SEAT = 3;
    static constexpr DWORD SIZE = 16;
};

// The log-in record of the enter request (108 bytes; 244 with the own entry).
struct SrvLoginRecord {
    static constexpr DWORD SIZE = 108;
    static constexpr DWORD W_USER = 0, W_FLAGS = 1, W_GAME = 2, W_ROOM = 3, W_TABLE = 4, W_SEAT = 5;
    static constexpr DWORD W_LOOK_ON = 14;
};
static_assert(SrvLoginRecord::W_LOOK_ON * 4 == 56, "look-on flag at byte 56");

struct CLoginInfo {
    DWORD dwUserId = 0;
    int nRoom = 0;
    int nTable = -1;
    int nSeat = -1;
    BOOL bLookOn = FALSE;
};
// FALSE for a body shorter than the log-in record.
BOOL SrvReadLogin(const CWireBody& body, CLoginInfo* pOut);

// Words of the game request bodies after the head.
struct SrvGameBody {
    // GR_DISCARD: tile count at word 25, the tile at word 26 (108 bytes for one tile).
    static constexpr DWORD W_DISCARD_COUNT = 25, W_DISCARD_TILE = 26, DISCARD_SIZE = 108;
    // Claims, gangs, pass, flower, hu: the other chair, the tile, the own tiles, the form.
    static constexpr DWORD W_OTHER = 4, W_TILE = 5, W_OWN = 6, W_FORM = 9;
    static constexpr DWORD W_FLOWER_TILE = 4;
    static constexpr DWORD W_HU_FROM = 4, W_HU_TILE = 5, W_HU_WAY = 6, W_HU_ROBBED = 7;
};
static_assert(SrvGameBody::W_DISCARD_TILE * 4 + 4 == SrvGameBody::DISCARD_SIZE, "one discarded tile");

// GR_TABLE_MESSAGE: room, user (room first), kind, 0, data length, data.
struct SrvTableMessage {
    static constexpr DWORD W_ROOM = 0, W_USER = 1, W_KIND = 2, W_LENGTH = 4;
    static constexpr DWORD HEAD = 20;
    static constexpr DWORD MAX_DATA = 256;  // no kind carries more than 32 bytes
};

// GR_WELFARE_CONFIG (400001): room, table, chair, user, 0 - not the common head.
struct SrvWelfareNote {
    static constexpr DWORD W_ROOM = 0, W_TABLE = 1, W_SEAT = 2, W_USER = 3;
    static constexpr DWORD SIZE = 20;
};

// ---- what the server writes ----

// A common head of a seat, padded to nSize bytes.
std::vector<BYTE> SrvMakeHead(DWORD dwUser, int nRoom, int nTable, int nSeat, DWORD nSize);

// Version reply: {major, minor}.
std::vector<BYTE> SrvMakeVersion(int nMajor, int nMinor);

// DrawReply (32 bytes): word 1 the tile (-1 none), 2 its wall index, 3 flags (8: hu possible).
struct SrvDrawReply {
    static constexpr DWORD SIZE = 32;
    static constexpr DWORD W_TILE = 1, W_WALL_INDEX = 2, W_FLAGS = 3;
};
std::vector<BYTE> SrvMakeDrawReply(int nTile, int nWallIndex, int nFlags);

// GN_DISCARD (88 bytes): word 1 chair, 6 + c claim bits of chair c, 21 the tile.
struct SrvDiscardNotice {
    static constexpr DWORD SIZE = 88;
    static constexpr DWORD W_USER = 0, W_CHAIR = 1, W_BITS = 6, W_TILE = 21;
};
static_assert(SrvDiscardNotice::W_TILE * 4 == 84, "the tile at byte 84");
std::vector<BYTE> SrvMakeDiscardNotice(DWORD dwUser, int nChair, const int* pBits, int nTile);

// GN_DRAW: chair, tile (200 for the others), wall index.
struct SrvDrawNotice {
    static constexpr DWORD SIZE = 16;
    static constexpr DWORD W_CHAIR = 0, W_TILE = 1, W_WALL_INDEX = 2;
};
std::vector<BYTE> SrvMakeDrawNotice(int nChair, int nTile, int nWallIndex);

// ClaimRecord (64 bytes) of the completions: head, acting chair, the other
// chair, the tile, three own tiles, the replacement and its wall index.
struct SrvClaimRecord {
    static constexpr DWORD SIZE = 64;
    static constexpr DWORD W_CHAIR = 3, W_OTHER = 4, W_TILE = 5, W_OWN = 6, W_REPLACEMENT = 10,
                           W_WALL_INDEX = 11;
};
static_assert(SrvClaimRecord::W_WALL_INDEX * 4 == 44, "the replacement's wall index at byte 44");
struct CClaimFields {
    DWORD dwUser = 0;
    int nRoom = 0, nTable = 0, nChair = 0, nOther = 0, nTile = -1;
    int nOwn[3] = {-1, -1, -1};
    int nReplacement = 0, nWallIndex = 0;
};
std::vector<BYTE> SrvMakeClaimRecord(const CClaimFields& f);

// GN_GANG (32 bytes): gang chair, the chair the tile came from, the tile, the
// kind (1 exposed, 2 added), claim bits per chair (8: may rob).
struct SrvGangNotice {
    static constexpr DWORD SIZE = 32;
    static constexpr DWORD W_CHAIR = 0, W_FROM = 1, W_TILE = 2, W_KIND = 3, W_BITS = 4;
};
std::vector<BYTE> SrvMakeGangNotice(int nChair, int nFrom, int nTile, int nKind);

// GN_FLOWER (32 bytes): head, chair, the flower tile, the replacement (-1 none), its wall index.
struct SrvFlowerNotice {
    static constexpr DWORD SIZE = 32;
    static constexpr DWORD W_CHAIR = 3, W_FLOWER = 4, W_REPLACEMENT = 5, W_WALL_INDEX = 6;
};
std::vector<BYTE> SrvMakeFlowerNotice(DWORD dwUser, int nRoom, int nTable, int nChair, int nFlower,
                                      int nReplacement, int nWallIndex);

// The welfare configuration answer (31 words): word 1 the activity asked
// for, 18 the status (2: not granting), 23 the time it was made.
struct SrvWelfareConfig {
    static constexpr DWORD SIZE = 124;
    static constexpr DWORD W_ACTIVITY = 1, W_STATUS = 18, W_RECORD_TIME = 23;
    static constexpr int STATUS_NOT_GRANTING = 2;
};
std::vector<BYTE> SrvMakeWelfareConfig(int nActivity, int64_t tNow);

// GN_TABLE_MESSAGE: room, sender user id, kind, 0, data length, data.
std::vector<BYTE> SrvMakeTableMessage(int nRoom, DWORD dwSender, DWORD dwKind, const BYTE* pData,
                                      DWORD nData);
