// Replay files (.krrep): one recorded game. A fixed header, stored as it is,
// followed by the body compressed as one zlib stream. The "image" is the
// header followed by the uncompressed body: the table block, one player block
// per seat, then the timed event records (the server's notifications). Every
// offset stored in a file counts from the header's first byte in the image.
//
// Two variants of one design: the game variant (header ReplayHeader, 108
// bytes) and the match variant (ReplayHeaderEx, 172 bytes) with their own
// table and player blocks. Nothing in a file tells them apart: a client reads
// and writes the variant of its own mode, and a file of the other variant
// fails the game code test, since the code sits one byte apart.
//
// All integers are 32-bit little-endian words, signed unless said otherwise;
// texts are GBK ending with a NUL inside their field, the rest of the field
// zero. Records are read and written by offset, never cast.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

enum ReplayVariant {
    REPLAY_GAME = 0,
    REPLAY_MATCH = 1,
};

// Dates are yyyymmdd and times hhmmss as decimal numbers, in local time.
int ReplayDateNumber(const SYSTEMTIME& st);
int ReplayTimeNumber(const SYSTEMTIME& st);

// Game variant header, 108 bytes.
struct ReplayHeader {
    static constexpr DWORD kSize = 108;
    static constexpr DWORD kOffMagic = 0;  // "KrRep" with its NUL
    static constexpr DWORD kOffGameCode = 6;
    static constexpr DWORD kGameCodeSize = 10;
    static constexpr DWORD kOffGameId = 16;
    static constexpr DWORD kOffVersionMajor = 20;
    static constexpr DWORD kOffVersionMinor = 24;
    static constexpr DWORD kOffEventCount = 52;  // 28..51 zero
    static constexpr DWORD kOffDuration = 56;
    static constexpr DWORD kOffExtraOffset = 60;
    static constexpr DWORD kOffBodySize = 64;
    static constexpr DWORD kOffUserId = 68;
    static constexpr DWORD kOffSeat = 72;
    static constexpr DWORD kOffStartDate = 76;
    static constexpr DWORD kOffStartTime = 80;
    static constexpr DWORD kOffFinishDate = 84;
    static constexpr DWORD kOffFinishTime = 88;  // 92..107 zero

    char szGameCode[kGameCodeSize] = {};
    int nGameId = 0;
    int nVersionMajor = 0;
    int nVersionMinor = 0;
    int nEventCount = 0;
    DWORD dwDuration = 0;  // ms of the last recorded event
    int nExtraOffset = -1;
    int nBodySize = 0;
    int nUserId = 0;
    int nSeat = 0;
    int nStartDate = 0;
    int nStartTime = 0;
    int nFinishDate = 0;
    int nFinishTime = 0;

    void Write(BYTE* pOut) const;  // kSize bytes
    // FALSE (and nothing changed) when fewer than kSize bytes are given.
    BOOL Read(const BYTE* pData, size_t nLength);
};
static_assert(ReplayHeader::kOffFinishTime + 4 + 16 == ReplayHeader::kSize);
static_assert(ReplayHeader::kOffGameCode + ReplayHeader::kGameCodeSize == ReplayHeader::kOffGameId);

// Match variant header, 172 bytes. It carries no game id.
struct ReplayHeaderEx {
    static constexpr DWORD kSize = 172;
    static constexpr DWORD kOffMagic = 0;  // "KrRep" without its NUL: the code follows at once
    static constexpr DWORD kOffGameCode = 5;
    static constexpr DWORD kGameCodeSize = 11;
    static constexpr DWORD kOffVersionMajor = 16;
    static constexpr DWORD kOffVersionMinor = 20;
    static constexpr DWORD kOffEventCount = 48;  // 24..47 zero
    static constexpr DWORD kOffDuration = 52;
    static constexpr DWORD kOffExtraOffset = 56;
    static constexpr DWORD kOffBodySize = 60;
    static constexpr DWORD kOffUserId = 64;
    static constexpr DWORD kOffSeat = 68;
    static constexpr DWORD kOffTitle = 72;
    static constexpr DWORD kTitleSize = 64;
    static constexpr DWORD kOffStartDate = 136;
    static constexpr DWORD kOffStartTime = 140;
    static constexpr DWORD kOffFinishDate = 144;
    static constexpr DWORD kOffFinishTime = 148;
    static constexpr DWORD kOffMatchWord = 152;  // 156..171 zero

    char szGameCode[kGameCodeSize] = {};
    int nVersionMajor = 0;
    int nVersionMinor = 0;
    int nEventCount = 0;
    DWORD dwDuration = 0;
    int nExtraOffset = -1;
    int nBodySize = 0;
    int nUserId = 0;
    int nSeat = 0;
    char szTitle[kTitleSize] = {};  // the game window's title
    int nStartDate = 0;
    int nStartTime = 0;
    int nFinishDate = 0;
    int nFinishTime = 0;
    int nMatchWord = 0;  // word 1 of the match table header

    void Write(BYTE* pOut) const;
    BOOL Read(const BYTE* pData, size_t nLength);
};
static_assert(ReplayHeaderEx::kOffMatchWord + 4 + 16 == ReplayHeaderEx::kSize);
static_assert(ReplayHeaderEx::kOffGameCode + ReplayHeaderEx::kGameCodeSize ==
              ReplayHeaderEx::kOffVersionMajor);
static_assert(ReplayHeaderEx::kOffTitle + ReplayHeaderEx::kTitleSize == ReplayHeaderEx::kOffStartDate);

// Game variant table block, 216 bytes at image offset 108.
struct ReplayTableBlock {
    static constexpr DWORD kSize = 216;
    static constexpr DWORD kOffRoomId = 0;
    static constexpr DWORD kOffTableNo = 4;
    static constexpr DWORD kOffPlayerCount = 8;
    static constexpr DWORD kOffRoomOptions = 16;  // bit value 4: silver room
    static constexpr DWORD kOffSilverRoom = 20;
    static constexpr DWORD kOffContextWord8 = 28;  // table-state header words of the game context
    static constexpr DWORD kOffContextWord11 = 32;
    static constexpr DWORD kOffContextWord10 = 56;
    static constexpr DWORD kOffContextWord9 = 60;
    static constexpr DWORD kOffRoomTypeFlags = 64;  // 68..215 zero

    int nRoomId = 0;
    int nTableNo = 0;
    int nPlayerCount = 0;
    int nRoomOptions = 0;
    int nSilverRoom = 0;
    int nContextWord8 = 0;
    int nContextWord11 = 0;
    int nContextWord10 = 0;
    int nContextWord9 = 0;
    int nRoomTypeFlags = 0;

    void Write(BYTE* pOut) const;
    BOOL Read(const BYTE* pData, size_t nLength);
};
static_assert(ReplayTableBlock::kOffRoomTypeFlags + 4 + 148 == ReplayTableBlock::kSize);

// Game variant player block, 192 bytes: fields of the seat's player record.
struct ReplayPlayerBlock {
    static constexpr DWORD kSize = 192;
    static constexpr DWORD kOffUserId = 0;
    static constexpr DWORD kOffFlags = 4;
    static constexpr DWORD kOffStatus = 8;
    static constexpr DWORD kOffSeat = 12;
    static constexpr DWORD kOffRecordWords68 = 16;  // record words 68, 72, 76
    static constexpr DWORD kOffUserName = 28;
    static constexpr DWORD kUserNameSize = 32;
    static constexpr DWORD kOffSecondName = 60;
    static constexpr DWORD kSecondNameSize = 16;  // at most 15 bytes and the NUL
    static constexpr DWORD kOffSilver = 76;
    static constexpr DWORD kOffRecordWord84 = 80;
    static constexpr DWORD kOffLevel = 84;
    static constexpr DWORD kLevelSize = 16;
    static constexpr DWORD kOffScore = 100;
    static constexpr DWORD kOffDisconnects = 104;
    static constexpr DWORD kOffWins = 108;
    static constexpr DWORD kOffLosses = 112;
    static constexpr DWORD kOffDraws = 116;
    static constexpr DWORD kOffRecordWords132 = 120;  // record words 132, 136; 128..191 zero

    int nUserId = 0;
    int nFlags = 0;
    int nStatus = 0;
    int nSeat = 0;
    int aRecordWords68[3] = {};
    char szUserName[kUserNameSize] = {};
    char szSecondName[kSecondNameSize] = {};
    int nSilver = 0;
    int nRecordWord84 = 0;
    char szLevel[kLevelSize] = {};
    int nScore = 0;
    int nDisconnects = 0;
    int nWins = 0;
    int nLosses = 0;
    int nDraws = 0;
    int aRecordWords132[2] = {};

    void Write(BYTE* pOut) const;
    BOOL Read(const BYTE* pData, size_t nLength);
};
static_assert(ReplayPlayerBlock::kOffUserName + ReplayPlayerBlock::kUserNameSize ==
              ReplayPlayerBlock::kOffSecondName);
static_assert(ReplayPlayerBlock::kOffLevel + ReplayPlayerBlock::kLevelSize == ReplayPlayerBlock::kOffScore);
static_assert(ReplayPlayerBlock::kOffRecordWords132 + 8 + 64 == ReplayPlayerBlock::kSize);

// Match variant table block, 252 bytes at image offset 172: fields of the
// match table header.
struct ReplayTableBlockEx {
    static constexpr DWORD kSize = 252;
    static constexpr DWORD kOffRoomId = 0;
    static constexpr DWORD kOffMatchWord = 4;
    static constexpr DWORD kOffTableNo = 8;
    static constexpr DWORD kOffPlayerCount = 12;
    static constexpr DWORD kOffHeaderWords116 = 16;  // header words 116..140; the last is the upload switch
    static constexpr int kHeaderWords = 7;
    static constexpr DWORD kOffText144 = 44;
    static constexpr DWORD kText144Size = 16;
    static constexpr DWORD kOffText160 = 60;
    static constexpr DWORD kText160Size = 192;

    int nRoomId = 0;
    int nMatchWord = 0;
    int nTableNo = 0;
    int nPlayerCount = 0;
    int aHeaderWords116[kHeaderWords] = {};
    char szText144[kText144Size] = {};
    char szText160[kText160Size] = {};

    void Write(BYTE* pOut) const;
    BOOL Read(const BYTE* pData, size_t nLength);
};
static_assert(ReplayTableBlockEx::kOffHeaderWords116 + 4 * ReplayTableBlockEx::kHeaderWords ==
              ReplayTableBlockEx::kOffText144);
static_assert(ReplayTableBlockEx::kOffText160 + ReplayTableBlockEx::kText160Size ==
              ReplayTableBlockEx::kSize);

// Match variant player block, 180 bytes: fields of the seat's match player record.
struct ReplayPlayerBlockEx {
    static constexpr DWORD kSize = 180;
    static constexpr DWORD kOffRecordWords0 = 0;  // record words 0..16 (0: user id)
    static constexpr DWORD kOffUserName = 20;
    static constexpr DWORD kUserNameSize = 32;
    static constexpr DWORD kOffSecondName = 52;
    static constexpr DWORD kSecondNameSize = 16;
    static constexpr DWORD kOffRecordWords96 = 68;   // record words 96, 100
    static constexpr DWORD kOffRecordWord264 = 76;   // 80..83 zero
    static constexpr DWORD kOffRecordWords184 = 84;  // record words 184..212; 116..179 zero

    int aRecordWords0[5] = {};
    char szUserName[kUserNameSize] = {};
    char szSecondName[kSecondNameSize] = {};
    int aRecordWords96[2] = {};
    int nRecordWord264 = 0;
    int aRecordWords184[8] = {};

    void Write(BYTE* pOut) const;
    BOOL Read(const BYTE* pData, size_t nLength);
};
static_assert(ReplayPlayerBlockEx::kOffRecordWords0 + 20 == ReplayPlayerBlockEx::kOffUserName);
static_assert(ReplayPlayerBlockEx::kOffSecondName + ReplayPlayerBlockEx::kSecondNameSize ==
              ReplayPlayerBlockEx::kOffRecordWords96);
static_assert(ReplayPlayerBlockEx::kOffRecordWords184 + 32 + 64 == ReplayPlayerBlockEx::kSize);

// One notification of the game: {time, id, length} and the body as the server
// sent it. The next record follows at once (12 + length bytes on), unpadded.
struct ReplayEventRecord {
    static constexpr DWORD kHeadSize = 12;
    DWORD dwTime = 0;  // ms since the recording started
    int nId = 0;
    int nLength = 0;
    const BYTE* pData = nullptr;  // inside the image
};

// Where the words every reader needs lie in each variant.
struct ReplayLayout {
    DWORD dwHeaderSize;
    DWORD dwTableSize;
    DWORD dwPlayerSize;
    DWORD dwPlayerCountOffset;  // in the table block
    DWORD dwGameCodeOffset;
    DWORD dwGameCodeSize;
    DWORD dwVersionMajorOffset;
    DWORD dwVersionMinorOffset;
    DWORD dwEventCountOffset;
    DWORD dwDurationOffset;
    DWORD dwExtraOffsetOffset;
    DWORD dwBodySizeOffset;
    DWORD dwUserIdOffset;
    DWORD dwSeatOffset;
    DWORD dwFinishDateOffset;
    DWORD dwFinishTimeOffset;
};
const ReplayLayout& GetReplayLayout(ReplayVariant variant);

// Largest body a file may announce; larger files are refused before any allocation.
constexpr DWORD REPLAY_MAX_BODY = 64u * 1024u * 1024u;
// No zlib stream expands more than this (deflate's limit is 1032:1).
constexpr DWORD REPLAY_MAX_RATIO = 1032;

// What a client checks a file against.
struct ReplayClient {
    const char* pszGameCode = "";
    int nVersionMajor = 0;
    int nVersionMinor = 0;
    int nSeatCount = 0;  // player counts above it are refused
};

enum ReplayLoadCode {
    REPLAY_LOAD_OK = 0,
    REPLAY_ERR_SHORT_HEADER,  // the file is shorter than its header
    REPLAY_ERR_GAME_CODE,     // the file is of another game (or of the other variant)
    REPLAY_ERR_BODY_SIZE,     // the body size is negative or above REPLAY_MAX_BODY
    REPLAY_ERR_RATIO,         // no zlib stream of that size can give that body
    REPLAY_ERR_STREAM,        // the stream is damaged, or not exactly the body size
    REPLAY_ERR_TABLE,         // the body is shorter than the table block
    REPLAY_ERR_PLAYER_COUNT,  // the player count is outside 1 .. the seat count
    REPLAY_ERR_PLAYERS,       // the player blocks run past the body
    REPLAY_ERR_EVENTS,        // a negative count, or an event runs past the body
    REPLAY_ERR_EXTRA,         // the extra record is not wholly after the player blocks
};

struct ReplayLoadInfo {
    BOOL bVersionDiffers = FALSE;  // loading went on: the caller warns
    int nFileVersionMajor = 0;
    int nFileVersionMinor = 0;
};

// A short reason for the log (ASCII).
const char* GetReplayLoadCodeText(int nCode);
// What the player is shown.
extern const char* const REPLAY_TEXT_WRONG_GAME;
CString FormatReplayVersionWarning(int nClientMajor, int nClientMinor, int nFileMajor, int nFileMinor);

// One replay image in memory: recorded event by event, written to a file,
// or loaded from one.
class CReplayImage {
public:
    explicit CReplayImage(ReplayVariant variant);

    ReplayVariant GetVariant() const { return m_variant; }
    const ReplayLayout& GetLayout() const { return GetReplayLayout(m_variant); }

    // Recording. Each Begin starts a new image holding only that header, with
    // event count 0 and no extra record; the header of the other variant is
    // refused (FALSE). Appends answer FALSE, and leave the image as it was,
    // for a wrong variant, bad arguments, or a body that would pass
    // REPLAY_MAX_BODY (no reader could load it).
    BOOL Begin(const ReplayHeader& header);
    BOOL Begin(const ReplayHeaderEx& header);
    BOOL AppendTable(const ReplayTableBlock& table);
    BOOL AppendTable(const ReplayTableBlockEx& table);
    BOOL AppendPlayer(const ReplayPlayerBlock& player);
    BOOL AppendPlayer(const ReplayPlayerBlockEx& player);
    // One event stamped with its time; the event count grows by one and the
    // duration becomes the time.
    BOOL AppendEvent(DWORD dwTime, int nId, const void* pData, int nLength);
    // A complete event record (head and body), played after every round
    // start. It must lie outside the counted events, so it is kept aside and
    // goes behind the last event when the recording is finished; a second
    // call replaces it.
    BOOL StoreExtraRecord(const void* pRecord, int nSize);
    // Ends the recording: places the extra record and its offset, and stamps
    // the finish date and time (local clock) and the body size.
    BOOL StampFinish();
    // Header followed by the compressed body, replacing any file of that name;
    // FALSE (an old file left as it was) when it cannot be written, or when the
    // header's body size is not the body's (StampFinish comes first).
    BOOL SaveToFile(const char* pszPath) const;
    // The file's bytes as SaveToFile writes them.
    BOOL BuildFile(std::vector<BYTE>* pFile) const;

    // Loading. On REPLAY_LOAD_OK the image is the file's; on any other code
    // it is left as it was. pInfo (may be null) tells of a version difference.
    int Load(const BYTE* pFile, size_t nSize, const ReplayClient& client, ReplayLoadInfo* pInfo);

    void Clear() {
        m_image.clear();
        m_extra.clear();
    }
    BOOL IsEmpty() const { return m_image.empty() ? TRUE : FALSE; }
    const BYTE* GetData() const { return m_image.data(); }
    DWORD GetLength() const { return static_cast<DWORD>(m_image.size()); }

    // Header words; 0 (-1 for the extra offset) while there is no header.
    int GetEventCount() const;
    DWORD GetDuration() const;
    int GetExtraOffset() const;
    int GetBodySize() const;
    // The table block's player count; 0 while there is no table block.
    int GetPlayerCount() const;

    BOOL ReadHeader(ReplayHeader* pHeader) const;
    BOOL ReadHeader(ReplayHeaderEx* pHeader) const;
    BOOL ReadTable(ReplayTableBlock* pTable) const;
    BOOL ReadTable(ReplayTableBlockEx* pTable) const;
    BOOL ReadPlayer(int nIndex, ReplayPlayerBlock* pPlayer) const;
    BOOL ReadPlayer(int nIndex, ReplayPlayerBlockEx* pPlayer) const;

    // Pointers into the image; null when beyond it (a player also when the
    // index is not below the player count).
    const BYTE* GetTableBlock() const;
    const BYTE* GetPlayerBlock(int nIndex) const;
    // Image offset of the first event record.
    DWORD GetEventsOffset() const;
    // The event record at an image offset; FALSE when it does not lie wholly
    // inside the image or its length is negative.
    BOOL ReadEvent(DWORD dwOffset, ReplayEventRecord* pEvent) const;
    BOOL GetExtraRecord(ReplayEventRecord* pEvent) const;

private:
    int HeaderWord(DWORD dwOffset, int nDefault) const;
    void SetHeaderWord(DWORD dwOffset, int nValue);
    BOOL HasRoom(size_t nAdd) const;
    BOOL AppendBlock(const BYTE* pBlock, DWORD dwSize);

    ReplayVariant m_variant;
    std::vector<BYTE> m_image;
    std::vector<BYTE> m_extra;  // the extra record until StampFinish places it
};
