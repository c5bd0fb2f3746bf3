// The records the stand-in server reads from clients and writes to them:
// little-endian 32-bit words at fixed byte offsets. They are written here on
// their own, not with the client's record code, so that a fault on one side
// shows up against the other.
#pragma once

#include <cstdint>
#include <string>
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
    // The text from a byte offset up to its NUL, the body's end or nMax
    // bytes, whichever comes first, never cut inside a GBK character.
    std::string Text(DWORD nOffset, DWORD nMax) const;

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
    // A text into a field of nField bytes at a byte offset: at most
    // nField - 1 bytes of it (cut on a GBK character) and its NUL.
    void PutText(DWORD nOffset, const std::string& text, DWORD nField);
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
// for, 16-23 begin and end time, the status (1 granting, 2 not), grants a
// day, the silver line, the top-up line, the daily maximum, the time it was made.
struct SrvWelfareConfig {
    static constexpr DWORD SIZE = 124;
    static constexpr DWORD W_ACTIVITY = 1, W_BEGIN = 16, W_END = 17, W_STATUS = 18, W_DAILY_NUM = 19,
                           W_WELFARE_LINE = 20, W_SEND_LINE = 21, W_DAILY_MAX = 22, W_RECORD_TIME = 23;
    static constexpr int STATUS_NOT_GRANTING = 2;
};
std::vector<BYTE> SrvMakeWelfareConfig(int nActivity, int64_t tNow);

// GN_TABLE_MESSAGE: room, sender user id, kind, 0, data length, data.
std::vector<BYTE> SrvMakeTableMessage(int nRoom, DWORD dwSender, DWORD dwKind, const BYTE* pData,
                                      DWORD nData);

// ---- framework requests and notifications ----

// GR_CHAT (201211): the head, the machine id from byte 16, the text from byte
// 48 to the body's end (the client sends 128 bytes; a longer body is read on).
struct SrvChatRequest {
    static constexpr DWORD TEXT_AT = 48, MAX_TEXT = 250;
};
// GN_CHAT_LINE (211200): sender, kind (8 a chat line), the text from byte 36.
struct SrvChatLine {
    static constexpr DWORD W_SENDER = 0, W_KIND = 2, TEXT_AT = 36, TEXT_SIZE = 256;
    static constexpr DWORD SIZE = TEXT_AT + TEXT_SIZE;
    static constexpr int KIND_CHAT = 8;
};
static_assert(SrvChatRequest::MAX_TEXT + 3 <= SrvChatLine::TEXT_SIZE, "a chat text, its line end and NUL");
std::vector<BYTE> SrvMakeChatLine(DWORD dwSender, const std::string& text);

// GR_CALL_PLAYER and its echo GN_PLAYER_CALL (201200, 40 bytes): the
// caller's head, the called user, the called user's seat.
struct SrvCall {
    static constexpr DWORD SIZE = 40;
    static constexpr DWORD W_CALLED = 4, W_CALLED_SEAT = 5;
};
std::vector<BYTE> SrvMakeCall(DWORD dwCaller, int nRoom, int nTable, int nSeat, DWORD dwCalled,
                              int nCalledSeat);

// The force-quit request and its echo (201212, 84 bytes): the head, the reason from byte 20.
struct SrvForceQuit {
    static constexpr DWORD SIZE = 84;
    static constexpr DWORD REASON_AT = 20, REASON_SIZE = 64;
};
static_assert(SrvForceQuit::REASON_AT + SrvForceQuit::REASON_SIZE == SrvForceQuit::SIZE,
              "the reason ends the body");
std::vector<BYTE> SrvMakeForceQuit(DWORD dwUser, int nRoom, int nTable, int nSeat, const std::string& reason);

// The answer to a force-quit request and its echo (201213, 40 bytes): the
// answering player's head, the asking user, 1 agreed or 0.
struct SrvExitAnswer {
    static constexpr DWORD SIZE = 40;
    static constexpr DWORD W_ASKER = 4, W_AGREE = 5;
};
std::vector<BYTE> SrvMakeExitAnswer(DWORD dwUser, int nRoom, int nTable, int nSeat, DWORD dwAsker,
                                    BOOL bAgree);

// A player leaves a seat (211010): user, seat, the table the user's record
// holds (word 7), 1 when the others let the player go (word 8).
struct SrvPlayerLeft {
    static constexpr DWORD SIZE = 36;
    static constexpr DWORD W_USER = 0, W_SEAT = 1, W_TABLE = 7, W_LET_GO = 8;
};
std::vector<BYTE> SrvMakePlayerLeft(DWORD dwUser, int nSeat, int nTable, BOOL bLetGo);

// The safe-box requests 200040 and 200043 (76 bytes): user, game id, the
// machine id from byte 8.
struct SrvSafeBoxRequest {
    static constexpr DWORD SIZE = 76;
    static constexpr DWORD W_USER = 0, W_GAME = 1, MACHINE_AT = 8, MACHINE_SIZE = 32;
};
// 200040's answer: word 1 the balance, word 2 the open value.
struct SrvSafeBoxAnswer {
    static constexpr DWORD SIZE = 32;
    static constexpr DWORD W_BALANCE = 1, W_OPEN_VALUE = 2;
};
std::vector<BYTE> SrvMakeSafeBoxAnswer(int32_t nBalance, int32_t nOpenValue);
// 200043's answer: word 1 the keypad's key word.
struct SrvProtectionAnswer {
    static constexpr DWORD SIZE = 24;
    static constexpr DWORD W_KEY_WORD = 1;
};
std::vector<BYTE> SrvMakeProtectionAnswer(int32_t nKeyWord);

// The transfers 200041 and 200042 (112 bytes).
struct SrvTransfer {
    static constexpr DWORD SIZE = 112;
    static constexpr DWORD W_USER = 0, W_GAME = 1, W_ROOM = 2, W_TABLE = 3, W_SEAT = 4, W_AMOUNT = 5,
                           W_CODE = 6, W_CARRIED = 20, W_DIRECTION = 21, MACHINE_AT = 48;
};
// Answer words of a refused transfer: one or two values, or 64-bit pairs.
std::vector<BYTE> SrvMakeWords(std::initializer_list<int32_t> words);
std::vector<BYTE> SrvMakeLongPair(int64_t nFirst, int64_t nSecond);

// A seat's silver changed (211600): user, seat, kind (1 from the safe box,
// 2 into it, 3 welfare, 4 reward; 0 names the base alone: the client sets no
// silver from it and writes no line of its own), amount, silver now, base
// silver (the table's base at the silver now: the next hand's between hands;
// 0 none).
struct SrvSeatSilver {
    static constexpr DWORD SIZE = 24;
    static constexpr DWORD W_USER = 0, W_SEAT = 1, W_KIND = 2, W_AMOUNT = 3, W_SILVER = 4, W_BASE = 5;
    static constexpr int KIND_BASE_ONLY = 0, KIND_FROM_BOX = 1, KIND_INTO_BOX = 2, KIND_WELFARE = 3;
};
std::vector<BYTE> SrvMakeSeatSilver(DWORD dwUser, int nSeat, int nKind, int32_t nAmount, int32_t nSilver,
                                    int32_t nBase = 0);

// The welfare claim 214000 (104 bytes): the head, the user name from byte
// 16, the activity at byte 52, the mode (0 or 1) at byte 56.
struct SrvWelfareClaim {
    static constexpr DWORD SIZE = 104;
    static constexpr DWORD W_ACTIVITY = 13, W_MODE = 14;
};

// The activity announcement GN_WELFARE_CONFIG (400002, 20 bytes): the id at byte 16.
struct SrvWelfareNotice {
    static constexpr DWORD SIZE = 20, W_ACTIVITY = 4;
};

// The share texts (19840343, 260 bytes): the link in bytes 4-131, the
// picture text in 132-259; each NUL-terminated unless it fills its field.
struct SrvShareTexts {
    static constexpr DWORD SIZE = 260, LINK_AT = 4, PICTURE_AT = 132, FIELD = 128;
};
static_assert(SrvShareTexts::PICTURE_AT + SrvShareTexts::FIELD == SrvShareTexts::SIZE, "two fields");
std::vector<BYTE> SrvMakeShareTexts(const std::string& link, const std::string& picture);

// A server text as an answer's body (60031, 210530): the text and its NUL.
std::vector<BYTE> SrvMakeText(const std::string& text);

// ---- match rooms ----

// The match log-in record of 201220 (176 bytes).
struct SrvMatchLogin {
    static constexpr DWORD SIZE = 176;
    static constexpr DWORD W_USER = 0, W_GAME = 2, W_MATCH_WORD = 3, W_ROOM = 4, W_TABLE = 5, W_SEAT = 6,
                           W_LOOK_ON = 15;
};
// 201231 and 201232 (56 bytes): user, game id, room.
struct SrvMatchRoomRequest {
    static constexpr DWORD SIZE = 56;
    static constexpr DWORD W_USER = 0, W_GAME = 1, W_ROOM = 2;
};
// 201221 (32 bytes): user, match word, room.
struct SrvMatchBegun {
    static constexpr DWORD SIZE = 32;
    static constexpr DWORD W_USER = 0, W_ROOM = 2;
};
// 201230 (32 bytes): room, user, the user asked about.
struct SrvDetailRequest {
    static constexpr DWORD SIZE = 32;
    static constexpr DWORD W_ROOM = 0, W_USER = 1, W_ASKED = 2;
};

// A match player as the server keeps one.
struct CMatchPlayerFields {
    DWORD dwUser = 0;
    DWORD dwFlags = 0;
    int32_t nSex = 0, nCharacter = 0;
    std::string strName, strSecondName;
    int32_t nRankLevel = 0, nRankPoints = 0, nRankValue = 0;
    int32_t nWins = 0, nLosses = 0, nDraws = 0;
    int32_t nScore = 0, nSilver = 0;
    int32_t nMatchWins = 0, nMatchLosses = 0, nMatchDraws = 0, nRounds = 0, nDisconnects = 0, nRawTime = 0;
};
// MatchPlayerRecord (288 bytes; 260 of them in the entry answer).
struct SrvMatchPlayer {
    static constexpr DWORD SIZE = 288, ENTRY_PART = 260;
    static constexpr DWORD W_USER = 0, W_FLAGS = 1, W_SEX = 2, W_CHARACTER = 4, NAME_AT = 20, NAME_SIZE = 32,
                           SECOND_NAME_AT = 52, SECOND_NAME_SIZE = 16, W_RANK_LEVEL = 24, W_RANK_POINTS = 25,
                           W_WINS = 27, W_LOSSES = 28, W_DRAWS = 29, W_SCORE = 47, W_SILVER = 48,
                           W_MATCH_WINS = 49, W_MATCH_LOSSES = 50, W_MATCH_DRAWS = 51, W_ROUNDS = 52,
                           W_DISCONNECTS = 53, W_RAW_TIME = 54, W_RANK_VALUE = 66;
};
static_assert(SrvMatchPlayer::W_SILVER * 4 == 192 && SrvMatchPlayer::W_RAW_TIME * 4 == 216,
              "the words a seat record is made of");
std::vector<BYTE> SrvMakeMatchPlayer(const CMatchPlayerFields& p);
// MatchStatus (68 bytes): word 2 the state, 8 the countdown, 9 the next rank's points, 11 a value.
struct SrvMatchStatus {
    static constexpr DWORD SIZE = 68;
    static constexpr DWORD W_STATE = 2, W_COUNTDOWN = 8, W_NEXT_RANK_POINTS = 9, W_WORD11 = 11;
};
// 210500's body: the first 260 bytes of the player record, then the status.
std::vector<BYTE> SrvMakeMatchEntry(const CMatchPlayerFields& p, int32_t nState, int32_t nCountdown,
                                    int32_t nNextRankPoints, int32_t nWord11);
// MatchTableHeader (244 bytes) and its players (211150).
struct SrvMatchTable {
    static constexpr DWORD HEADER = 244;
    static constexpr DWORD W_ROOM = 0, W_MATCH_WORD = 1, W_TABLE = 2, W_COUNT = 3, W_ROUND = 56;
};
std::vector<BYTE> SrvMakeMatchTable(int nRoom, int32_t nMatchWord, int nTable, int32_t nRound,
                                    const std::vector<CMatchPlayerFields>& players);
// The ranking (211170): a 24-byte head (word 1 rows, 2 rows that go through,
// 3 players still in, 5 the advancing flag), rows of 64 bytes (user, the
// third column's number, rank at 12, status at 16, out flag at 20, name at 32).
struct SrvRanking {
    static constexpr DWORD HEAD = 24, ROW = 64;
    static constexpr DWORD W_ROWS = 1, W_ADVANCING = 2, W_LEFT = 3, W_ADVANCING_FLAG = 5;
    static constexpr DWORD R_USER = 0, R_NUMBER = 4, R_RANK = 12, R_STATUS = 16, R_NAME = 32;
};
struct CRankingRow {
    DWORD dwUser = 0;
    int32_t nNumber = 0, nRank = 0, nStatus = 0;
    std::string strName;
};
std::vector<BYTE> SrvMakeRanking(const std::vector<CRankingRow>& rows, int32_t nAdvancing, int32_t nLeft);
// Tables still playing (211220): word 4 set when the text names an image,
// 5 the tables, 6 the places that go through, the text from byte 28.
struct SrvRestTables {
    static constexpr DWORD SIZE = 156;
    static constexpr DWORD W_IMAGE = 4, W_TABLES = 5, W_PLACES = 6, TEXT_AT = 28;
};
std::vector<BYTE> SrvMakeRestTables(BOOL bImage, int32_t nTables, int32_t nPlaces, const std::string& text);
// The match result (211191, 224 bytes).
struct SrvMatchResult {
    static constexpr DWORD SIZE = 224;
    static constexpr DWORD W_USER = 3, W_STATE = 4, W_RANK = 5, W_POINTS = 6, W_TICKETS = 7, W_SILVER = 8,
                           W_AWARD = 9, AWARD_TEXT_AT = 44, W_RANK_LEVEL = 45, W_RANK_POINTS = 46,
                           W_RANK_VALUE = 47;
};
static_assert(SrvMatchResult::W_RANK_LEVEL * 4 == 180, "the award text ends at byte 180");
struct CMatchResultFields {
    DWORD dwUser = 0;
    int32_t nState = 0, nRank = 0, nPoints = 0, nTickets = 0, nSilver = 0, nAward = 0;
    std::string strAward;
    int32_t nRankLevel = 0, nRankPoints = 0, nRankValue = 0;
};
std::vector<BYTE> SrvMakeMatchResult(const CMatchResultFields& r);
// MatchPlayerDetail (211241, 160 bytes).
struct SrvMatchDetail {
    static constexpr DWORD SIZE = 160;
};
std::vector<BYTE> SrvMakeMatchDetail(const CMatchPlayerFields& p);
// A short record whose word nWord holds a value (211242 the sign-up count at
// word 2; 211199 and 211190 room and match word).
std::vector<BYTE> SrvMakeWordsOfSize(DWORD nSize, std::initializer_list<std::pair<DWORD, int32_t>> words);
// A match board text (211205, 211206): the text from byte 16.
struct SrvMatchText {
    static constexpr DWORD SIZE = 80, TEXT_AT = 16;
};
std::vector<BYTE> SrvMakeMatchText(const std::string& text);
