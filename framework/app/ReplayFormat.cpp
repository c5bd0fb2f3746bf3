/*
 * Turns recorded games into replay files and back, in an ordinary and a match variant.
 * CReplayImage holds one flat uncompressed image: header, table block, player blocks, then events
 * of varying length. A recorder calls Begin, appends the table, players and events in that order,
 * then StampFinish and SaveToFile, which leaves the header plain and compresses the rest. Load
 * reverses this and checks the whole image before keeping it, so that the readers can walk it by
 * offset. A ReplayLayout gives the shared code the sizes and offsets of the variant in use.
 */
#include "framework/app/ReplayFormat.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>

#include "framework/app/ReplaceFile.h"
#include "platform/base/Clock.h"
#include "platform/base/Gbk.h"

namespace {

// Stores the low byte first whatever the machine's own order, so 0x01020304 becomes 04 03 02 01.
// The cast to unsigned keeps negative values exact: -1 becomes four FF bytes.
void PutWord(BYTE* p, DWORD dwOffset, int nValue) {
    const DWORD v = static_cast<DWORD>(nValue);
    p[dwOffset] = static_cast<BYTE>(v);
    p[dwOffset + 1] = static_cast<BYTE>(v >> 8);
    p[dwOffset + 2] = static_cast<BYTE>(v >> 16);
    p[dwOffset + 3] = static_cast<BYTE>(v >> 24);
}

// Each byte is widened to DWORD before the shift; as a plain int, a top byte of 0x80 or more would
// be shifted into the sign bit.
DWORD GetDword(const BYTE* p, DWORD dwOffset) {
    return static_cast<DWORD>(p[dwOffset]) | (static_cast<DWORD>(p[dwOffset + 1]) << 8) |
           (static_cast<DWORD>(p[dwOffset + 2]) << 16) | (static_cast<DWORD>(p[dwOffset + 3]) << 24);
}

int GetWord(const BYTE* p, DWORD dwOffset) {
    return static_cast<int>(GetDword(p, dwOffset));
}

// The text, cut to the field less its NUL on a character boundary; the rest zero.
void PutText(BYTE* p, DWORD dwOffset, DWORD dwFieldSize, const char* pszText) {
    memset(p + dwOffset, 0, dwFieldSize);
    // The scan stops at the field size, so a long text is not measured to its end. In a 16-byte
    // field a 20-byte text gives 16 here, and at most 15 bytes are then copied.
    size_t len = strnlen(pszText, dwFieldSize);
    memcpy(p + dwOffset, pszText, GbkSafeCut(pszText, len, dwFieldSize - 1));
}

// The field's text up to its NUL, NUL-terminated in a buffer of the field's
// size; a field without a NUL loses its last character.
void GetText(const BYTE* p, DWORD dwOffset, DWORD dwFieldSize, char* pszOut) {
    const char* src = reinterpret_cast<const char*>(p + dwOffset);
    size_t n = GbkSafeCut(src, dwFieldSize, dwFieldSize - 1);
    memcpy(pszOut, src, n);
    memset(pszOut + n, 0, dwFieldSize - n);
}

// N comes from the array itself, so the length declared in the block's struct decides how many
// words are written. Word i goes to dwOffset + 4 * i; the third one lands 8 bytes in.
template <size_t N>
void PutWords(BYTE* p, DWORD dwOffset, const int (&words)[N]) {
    for (size_t i = 0; i < N; ++i) PutWord(p, dwOffset + static_cast<DWORD>(4 * i), words[i]);
}

template <size_t N>
void GetWords(const BYTE* p, DWORD dwOffset, int (&words)[N]) {
    for (size_t i = 0; i < N; ++i) words[i] = GetWord(p, dwOffset + static_cast<DWORD>(4 * i));
}

// The values are matched to ReplayLayout's members by position, so the order here must follow that
// struct. The player count offset is relative to the table block, and users add the header size to
// it; the other offsets count from the start of the header.
constexpr ReplayLayout kGameLayout = {
    ReplayHeader::kSize,
    ReplayTableBlock::kSize,
    ReplayPlayerBlock::kSize,
    ReplayTableBlock::kOffPlayerCount,
    ReplayHeader::kOffGameCode,
    ReplayHeader::kGameCodeSize,
    ReplayHeader::kOffVersionMajor,
    ReplayHeader::kOffVersionMinor,
    ReplayHeader::kOffEventCount,
    ReplayHeader::kOffDuration,
    ReplayHeader::kOffExtraOffset,
    ReplayHeader::kOffBodySize,
    ReplayHeader::kOffUserId,
    ReplayHeader::kOffSeat,
    ReplayHeader::kOffFinishDate,
    ReplayHeader::kOffFinishTime,
};

// Same order of values as kGameLayout, taken from the match records. Code that goes through
// GetLayout works for both variants without asking which one it has.
constexpr ReplayLayout kMatchLayout = {
    ReplayHeaderEx::kSize,
    ReplayTableBlockEx::kSize,
    ReplayPlayerBlockEx::kSize,
    ReplayTableBlockEx::kOffPlayerCount,
    ReplayHeaderEx::kOffGameCode,
    ReplayHeaderEx::kGameCodeSize,
    ReplayHeaderEx::kOffVersionMajor,
    ReplayHeaderEx::kOffVersionMinor,
    ReplayHeaderEx::kOffEventCount,
    ReplayHeaderEx::kOffDuration,
    ReplayHeaderEx::kOffExtraOffset,
    ReplayHeaderEx::kOffBodySize,
    ReplayHeaderEx::kOffUserId,
    ReplayHeaderEx::kOffSeat,
    ReplayHeaderEx::kOffFinishDate,
    ReplayHeaderEx::kOffFinishTime,
};

// An array and not a pointer, so that sizeof gives 6: five letters and the NUL.
const char kMagic[] = "KrRep";

// Inflates exactly dwBodySize bytes from the whole input; anything else
// (damage, a short or long stream, bytes after its end) is a failure.
bool InflateBody(const BYTE* pIn, size_t nInSize, BYTE* pOut, DWORD dwBodySize) {
    // Zeroing the stream leaves the allocator hooks null, which makes zlib use its default ones.
    z_stream zs = {};
    zs.next_in = const_cast<Bytef*>(pIn);
    zs.avail_in = static_cast<uInt>(nInSize);
    zs.next_out = pOut;
    zs.avail_out = dwBodySize;
    if (inflateInit(&zs) != Z_OK) return false;
    // One call is enough because the whole input and the full output space are supplied at once. A
    // stream with more than dwBodySize bytes runs out of output and does not return Z_STREAM_END.
    int rc = inflate(&zs, Z_FINISH);
    // Each test catches a different mismatch: the return code a damaged or cut stream, total_out
    // one that ends early, avail_in bytes left behind the stream.
    const bool ok = rc == Z_STREAM_END && zs.total_out == dwBodySize && zs.avail_in == 0;
    inflateEnd(&zs);
    return ok;
}

}  // namespace

// Packs the date into decimal digits, so that comparing the numbers compares the dates: year 2000,
// month 3, day 9 gives 20000000 + 300 + 9 = 20000309.
int ReplayDateNumber(const SYSTEMTIME& st) {
    return st.wYear * 10000 + st.wMonth * 100 + st.wDay;
}

// Same packing for the time of day; leading zeros vanish, so 09:05:07 gives 90507 and five seconds
// past midnight gives 5.
int ReplayTimeNumber(const SYSTEMTIME& st) {
    return st.wHour * 10000 + st.wMinute * 100 + st.wSecond;
}

// ---------------------------------------------------------------- records

void ReplayHeader::Write(BYTE* p) const {
    // Clears the record first, so bytes that no field covers are zero in the file and not
    // leftovers of the buffer. The caller's buffer must hold kSize bytes.
    memset(p, 0, kSize);
    memcpy(p + kOffMagic, kMagic, sizeof(kMagic));
    PutText(p, kOffGameCode, kGameCodeSize, szGameCode);
    PutWord(p, kOffGameId, nGameId);
    PutWord(p, kOffVersionMajor, nVersionMajor);
    PutWord(p, kOffVersionMinor, nVersionMinor);
    PutWord(p, kOffEventCount, nEventCount);
    PutWord(p, kOffDuration, static_cast<int>(dwDuration));
    PutWord(p, kOffExtraOffset, nExtraOffset);
    PutWord(p, kOffBodySize, nBodySize);
    PutWord(p, kOffUserId, nUserId);
    PutWord(p, kOffSeat, nSeat);
    PutWord(p, kOffStartDate, nStartDate);
    PutWord(p, kOffStartTime, nStartTime);
    PutWord(p, kOffFinishDate, nFinishDate);
    PutWord(p, kOffFinishTime, nFinishTime);
}

// Fails before touching a member when the bytes are too few, so the struct keeps its old values.
// The magic is not checked here.
BOOL ReplayHeader::Read(const BYTE* p, size_t nLength) {
    if (p == nullptr || nLength < kSize) return FALSE;
    GetText(p, kOffGameCode, kGameCodeSize, szGameCode);
    nGameId = GetWord(p, kOffGameId);
    nVersionMajor = GetWord(p, kOffVersionMajor);
    nVersionMinor = GetWord(p, kOffVersionMinor);
    nEventCount = GetWord(p, kOffEventCount);
    dwDuration = GetDword(p, kOffDuration);
    nExtraOffset = GetWord(p, kOffExtraOffset);
    nBodySize = GetWord(p, kOffBodySize);
    nUserId = GetWord(p, kOffUserId);
    nSeat = GetWord(p, kOffSeat);
    nStartDate = GetWord(p, kOffStartDate);
    nStartTime = GetWord(p, kOffStartTime);
    nFinishDate = GetWord(p, kOffFinishDate);
    nFinishTime = GetWord(p, kOffFinishTime);
    return TRUE;
}

void ReplayHeaderEx::Write(BYTE* p) const {
    memset(p, 0, kSize);
    // The magic's NUL is where the game code starts.
    memcpy(p + kOffMagic, kMagic, sizeof(kMagic) - 1);
    // Fills only its own field, which begins right after the five magic letters. Copying the magic
    // with its NUL after this line would wipe the first character of the game code.
    PutText(p, kOffGameCode, kGameCodeSize, szGameCode);
    PutWord(p, kOffVersionMajor, nVersionMajor);
    PutWord(p, kOffVersionMinor, nVersionMinor);
    PutWord(p, kOffEventCount, nEventCount);
    PutWord(p, kOffDuration, static_cast<int>(dwDuration));
    PutWord(p, kOffExtraOffset, nExtraOffset);
    PutWord(p, kOffBodySize, nBodySize);
    PutWord(p, kOffUserId, nUserId);
    PutWord(p, kOffSeat, nSeat);
    PutText(p, kOffTitle, kTitleSize, szTitle);
    PutWord(p, kOffStartDate, nStartDate);
    PutWord(p, kOffStartTime, nStartTime);
    PutWord(p, kOffFinishDate, nFinishDate);
    PutWord(p, kOffFinishTime, nFinishTime);
    PutWord(p, kOffMatchWord, nMatchWord);
}

// Mirrors Write field by field. A field added to one must be added to the other at the same
// offset, or it is lost on the way through a file.
BOOL ReplayHeaderEx::Read(const BYTE* p, size_t nLength) {
    if (p == nullptr || nLength < kSize) return FALSE;
    GetText(p, kOffGameCode, kGameCodeSize, szGameCode);
    nVersionMajor = GetWord(p, kOffVersionMajor);
    nVersionMinor = GetWord(p, kOffVersionMinor);
    nEventCount = GetWord(p, kOffEventCount);
    dwDuration = GetDword(p, kOffDuration);
    nExtraOffset = GetWord(p, kOffExtraOffset);
    nBodySize = GetWord(p, kOffBodySize);
    nUserId = GetWord(p, kOffUserId);
    nSeat = GetWord(p, kOffSeat);
    GetText(p, kOffTitle, kTitleSize, szTitle);
    nStartDate = GetWord(p, kOffStartDate);
    nStartTime = GetWord(p, kOffStartTime);
    nFinishDate = GetWord(p, kOffFinishDate);
    nFinishTime = GetWord(p, kOffFinishTime);
    nMatchWord = GetWord(p, kOffMatchWord);
    return TRUE;
}

// The offset constants place each word, not the order of the statements. Of this block, Load
// itself uses only the player count, from which it works out where the events start.
void ReplayTableBlock::Write(BYTE* p) const {
    memset(p, 0, kSize);
    PutWord(p, kOffRoomId, nRoomId);
    PutWord(p, kOffTableNo, nTableNo);
    PutWord(p, kOffPlayerCount, nPlayerCount);
    PutWord(p, kOffRoomOptions, nRoomOptions);
    PutWord(p, kOffSilverRoom, nSilverRoom);
    PutWord(p, kOffContextWord8, nContextWord8);
    PutWord(p, kOffContextWord11, nContextWord11);
    PutWord(p, kOffContextWord10, nContextWord10);
    PutWord(p, kOffContextWord9, nContextWord9);
    PutWord(p, kOffRoomTypeFlags, nRoomTypeFlags);
}

BOOL ReplayTableBlock::Read(const BYTE* p, size_t nLength) {
    if (p == nullptr || nLength < kSize) return FALSE;
    nRoomId = GetWord(p, kOffRoomId);
    nTableNo = GetWord(p, kOffTableNo);
    nPlayerCount = GetWord(p, kOffPlayerCount);
    nRoomOptions = GetWord(p, kOffRoomOptions);
    nSilverRoom = GetWord(p, kOffSilverRoom);
    nContextWord8 = GetWord(p, kOffContextWord8);
    nContextWord11 = GetWord(p, kOffContextWord11);
    nContextWord10 = GetWord(p, kOffContextWord10);
    nContextWord9 = GetWord(p, kOffContextWord9);
    nRoomTypeFlags = GetWord(p, kOffRoomTypeFlags);
    return TRUE;
}

// Players lie back to back at a stride of kSize, so each block must fill its full size even when
// its texts are short.
void ReplayPlayerBlock::Write(BYTE* p) const {
    memset(p, 0, kSize);
    PutWord(p, kOffUserId, nUserId);
    PutWord(p, kOffFlags, nFlags);
    PutWord(p, kOffStatus, nStatus);
    PutWord(p, kOffSeat, nSeat);
    PutWords(p, kOffRecordWords68, aRecordWords68);
    PutText(p, kOffUserName, kUserNameSize, szUserName);
    PutText(p, kOffSecondName, kSecondNameSize, szSecondName);
    PutWord(p, kOffSilver, nSilver);
    PutWord(p, kOffRecordWord84, nRecordWord84);
    PutText(p, kOffLevel, kLevelSize, szLevel);
    PutWord(p, kOffScore, nScore);
    PutWord(p, kOffDisconnects, nDisconnects);
    PutWord(p, kOffWins, nWins);
    PutWord(p, kOffLosses, nLosses);
    PutWord(p, kOffDraws, nDraws);
    PutWords(p, kOffRecordWords132, aRecordWords132);
}

BOOL ReplayPlayerBlock::Read(const BYTE* p, size_t nLength) {
    // The length is that of the space available, not of the record; anything from kSize up is
    // accepted and the rest is ignored.
    if (p == nullptr || nLength < kSize) return FALSE;
    nUserId = GetWord(p, kOffUserId);
    nFlags = GetWord(p, kOffFlags);
    nStatus = GetWord(p, kOffStatus);
    nSeat = GetWord(p, kOffSeat);
    GetWords(p, kOffRecordWords68, aRecordWords68);
    GetText(p, kOffUserName, kUserNameSize, szUserName);
    GetText(p, kOffSecondName, kSecondNameSize, szSecondName);
    nSilver = GetWord(p, kOffSilver);
    nRecordWord84 = GetWord(p, kOffRecordWord84);
    GetText(p, kOffLevel, kLevelSize, szLevel);
    nScore = GetWord(p, kOffScore);
    nDisconnects = GetWord(p, kOffDisconnects);
    nWins = GetWord(p, kOffWins);
    nLosses = GetWord(p, kOffLosses);
    nDraws = GetWord(p, kOffDraws);
    GetWords(p, kOffRecordWords132, aRecordWords132);
    return TRUE;
}

// The match table has its own set of fields but also carries a player count, which the shared code
// finds through dwPlayerCountOffset.
void ReplayTableBlockEx::Write(BYTE* p) const {
    memset(p, 0, kSize);
    PutWord(p, kOffRoomId, nRoomId);
    PutWord(p, kOffMatchWord, nMatchWord);
    PutWord(p, kOffTableNo, nTableNo);
    PutWord(p, kOffPlayerCount, nPlayerCount);
    PutWords(p, kOffHeaderWords116, aHeaderWords116);
    PutText(p, kOffText144, kText144Size, szText144);
    PutText(p, kOffText160, kText160Size, szText160);
}

BOOL ReplayTableBlockEx::Read(const BYTE* p, size_t nLength) {
    if (p == nullptr || nLength < kSize) return FALSE;
    nRoomId = GetWord(p, kOffRoomId);
    nMatchWord = GetWord(p, kOffMatchWord);
    nTableNo = GetWord(p, kOffTableNo);
    nPlayerCount = GetWord(p, kOffPlayerCount);
    GetWords(p, kOffHeaderWords116, aHeaderWords116);
    GetText(p, kOffText144, kText144Size, szText144);
    GetText(p, kOffText160, kText160Size, szText160);
    return TRUE;
}

// Most of the match player is kept as runs of raw words, copied without interpretation; the two
// names are the only texts.
void ReplayPlayerBlockEx::Write(BYTE* p) const {
    memset(p, 0, kSize);
    PutWords(p, kOffRecordWords0, aRecordWords0);
    PutText(p, kOffUserName, kUserNameSize, szUserName);
    PutText(p, kOffSecondName, kSecondNameSize, szSecondName);
    PutWords(p, kOffRecordWords96, aRecordWords96);
    PutWord(p, kOffRecordWord264, nRecordWord264);
    PutWords(p, kOffRecordWords184, aRecordWords184);
}

BOOL ReplayPlayerBlockEx::Read(const BYTE* p, size_t nLength) {
    if (p == nullptr || nLength < kSize) return FALSE;
    GetWords(p, kOffRecordWords0, aRecordWords0);
    GetText(p, kOffUserName, kUserNameSize, szUserName);
    GetText(p, kOffSecondName, kSecondNameSize, szSecondName);
    GetWords(p, kOffRecordWords96, aRecordWords96);
    nRecordWord264 = GetWord(p, kOffRecordWord264);
    GetWords(p, kOffRecordWords184, aRecordWords184);
    return TRUE;
}

// Any value other than REPLAY_MATCH gets the ordinary layout.
const ReplayLayout& GetReplayLayout(ReplayVariant variant) {
    return variant == REPLAY_MATCH ? kMatchLayout : kGameLayout;
}

// ---------------------------------------------------------------- texts

const char* GetReplayLoadCodeText(int nCode) {
    // The error cases stand in the order in which Load tests them, so a code also tells that the
    // checks listed before it passed.
    switch (nCode) {
        case REPLAY_LOAD_OK:
            return "loaded";
        case REPLAY_ERR_SHORT_HEADER:
            return "file shorter than its header";
        case REPLAY_ERR_GAME_CODE:
            return "game code differs";
        case REPLAY_ERR_BODY_SIZE:
            return "body size negative or above the cap";
        case REPLAY_ERR_RATIO:
            return "body size impossible for the compressed size";
        case REPLAY_ERR_STREAM:
            return "compressed body damaged or not the body size";
        case REPLAY_ERR_TABLE:
            return "body shorter than the table block";
        case REPLAY_ERR_PLAYER_COUNT:
            return "player count outside the seats";
        case REPLAY_ERR_PLAYERS:
            return "player blocks past the end";
        case REPLAY_ERR_EVENTS:
            return "event count negative or an event past the end";
        case REPLAY_ERR_EXTRA:
            return "extra record offset outside the events";
        default:
            return "unknown";
    }
}

// Tells the player that the game type does not match and asks for a replay of this game.
const char* const REPLAY_TEXT_WRONG_GAME = "游戏类型不符，请选择本游戏的Replay";

// The client's version comes first, then the file's, and the text warns of unpredictable errors
// while watching. It is a warning only: Load accepts such a file and sets bVersionDiffers.
CString FormatReplayVersionWarning(int nClientMajor, int nClientMinor, int nFileMajor, int nFileMinor) {
    CString text;
    text.Format("当前游戏版本:%d,%d，录像版本:%d,%d,可能出现无法预料的观看错误!", nClientMajor, nClientMinor,
                nFileMajor, nFileMinor);
    return text;
}

// ---------------------------------------------------------------- image

CReplayImage::CReplayImage(ReplayVariant variant) : m_variant(variant) {}

// Before Begin or a successful Load there is no header, and the caller's default is returned in
// its place, so the getters work on an empty image.
int CReplayImage::HeaderWord(DWORD dwOffset, int nDefault) const {
    if (m_image.size() < GetLayout().dwHeaderSize) return nDefault;
    return GetWord(m_image.data(), dwOffset);
}

// Makes no size check. Callers must know that a header is present: AppendEvent learns it from
// HasRoom, StampFinish tests it itself.
void CReplayImage::SetHeaderWord(DWORD dwOffset, int nValue) {
    PutWord(m_image.data(), dwOffset, nValue);
}

BOOL CReplayImage::Begin(const ReplayHeader& header) {
    if (m_variant != REPLAY_GAME) return FALSE;
    // Works on a copy, because the event count and extra offset must start at 0 and -1 whatever
    // the caller filled in. AppendEvent and StampFinish maintain them from here on.
    ReplayHeader h = header;
    h.nEventCount = 0;
    h.nExtraOffset = -1;
    m_image.assign(ReplayHeader::kSize, 0);
    m_extra.clear();
    h.Write(m_image.data());
    return TRUE;
}

BOOL CReplayImage::Begin(const ReplayHeaderEx& header) {
    if (m_variant != REPLAY_MATCH) return FALSE;
    ReplayHeaderEx h = header;
    h.nEventCount = 0;
    h.nExtraOffset = -1;
    // Replaces any earlier image, recorded or loaded, with a bare header; the pending extra record
    // of that image goes too.
    m_image.assign(ReplayHeaderEx::kSize, 0);
    m_extra.clear();
    h.Write(m_image.data());
    return TRUE;
}

BOOL CReplayImage::HasRoom(size_t nAdd) const {
    // The extra record still to be placed counts: the finished body must fit the cap.
    const size_t header = GetLayout().dwHeaderSize;
    // The first test has to come first: the sizes are unsigned, and on an empty image the
    // subtraction would wrap to a huge number. It also makes every append fail until Begin has
    // run.
    return m_image.size() >= header && m_image.size() - header + m_extra.size() + nAdd <= REPLAY_MAX_BODY;
}

// Adds bytes at the end without looking at what is there. Readers compute positions from the
// table's player count, so the caller must append the table first, then that many players, then
// the events.
BOOL CReplayImage::AppendBlock(const BYTE* pBlock, DWORD dwSize) {
    if (!HasRoom(dwSize)) return FALSE;
    m_image.insert(m_image.end(), pBlock, pBlock + dwSize);
    return TRUE;
}

BOOL CReplayImage::AppendTable(const ReplayTableBlock& table) {
    // The block's type must suit the variant, since the two have different layouts; a mismatch
    // returns FALSE and leaves the image as it was.
    if (m_variant != REPLAY_GAME) return FALSE;
    BYTE block[ReplayTableBlock::kSize];
    table.Write(block);
    return AppendBlock(block, sizeof(block));
}

BOOL CReplayImage::AppendTable(const ReplayTableBlockEx& table) {
    if (m_variant != REPLAY_MATCH) return FALSE;
    BYTE block[ReplayTableBlockEx::kSize];
    table.Write(block);
    return AppendBlock(block, sizeof(block));
}

BOOL CReplayImage::AppendPlayer(const ReplayPlayerBlock& player) {
    if (m_variant != REPLAY_GAME) return FALSE;
    BYTE block[ReplayPlayerBlock::kSize];
    // Serialised into a local buffer first, so the image grows only once the room check in
    // AppendBlock has passed.
    player.Write(block);
    return AppendBlock(block, sizeof(block));
}

BOOL CReplayImage::AppendPlayer(const ReplayPlayerBlockEx& player) {
    if (m_variant != REPLAY_MATCH) return FALSE;
    BYTE block[ReplayPlayerBlockEx::kSize];
    player.Write(block);
    return AppendBlock(block, sizeof(block));
}

// Appends a head of time, id and data length, followed by the data. Null data is accepted with
// length 0, which records an event that has only a head.
BOOL CReplayImage::AppendEvent(DWORD dwTime, int nId, const void* pData, int nLength) {
    if (nLength < 0 || (pData == nullptr && nLength > 0)) return FALSE;
    if (!HasRoom(ReplayEventRecord::kHeadSize + static_cast<size_t>(nLength))) return FALSE;
    BYTE head[ReplayEventRecord::kHeadSize];
    PutWord(head, 0, static_cast<int>(dwTime));
    PutWord(head, 4, nId);
    PutWord(head, 8, nLength);
    m_image.insert(m_image.end(), head, head + sizeof(head));
    const BYTE* p = static_cast<const BYTE*>(pData);
    if (nLength > 0) m_image.insert(m_image.end(), p, p + nLength);
    const ReplayLayout& layout = GetLayout();
    // Counted after the bytes are in place, so a refused event leaves both the image and its count
    // unchanged.
    SetHeaderWord(layout.dwEventCountOffset, HeaderWord(layout.dwEventCountOffset, 0) + 1);
    // The duration is simply the time of the latest event appended, not the largest seen. Events
    // at 1000 and then 2500 leave 2500, so they should come in time order.
    SetHeaderWord(layout.dwDurationOffset, static_cast<int>(dwTime));
    return TRUE;
}

BOOL CReplayImage::StoreExtraRecord(const void* pRecord, int nSize) {
    // It must read back as one whole record, or no reader would accept the file.
    if (pRecord == nullptr || nSize < static_cast<int>(ReplayEventRecord::kHeadSize)) return FALSE;
    const BYTE* p = static_cast<const BYTE*>(pRecord);
    // The length word must cover just what follows the head: a record with 20 bytes of data must
    // say 20 and be passed with nSize equal to the head size plus 20.
    if (GetWord(p, 8) != nSize - static_cast<int>(ReplayEventRecord::kHeadSize)) return FALSE;
    std::vector<BYTE> previous;
    // Moved out before the room check, because HasRoom counts m_extra and would otherwise charge
    // for both the old record and the new. If the new one does not fit, the old one is swapped
    // back.
    previous.swap(m_extra);  // a new record replaces the one kept
    if (!HasRoom(static_cast<size_t>(nSize))) {
        m_extra.swap(previous);
        return FALSE;
    }
    m_extra.assign(p, p + nSize);
    return TRUE;
}

// Closes a recording: places the extra record, then stamps date, time and body size. Events must
// all be in by now. One appended behind the extra record would be misread, as a walk from the
// first event would take the extra record for the next one.
BOOL CReplayImage::StampFinish() {
    const ReplayLayout& layout = GetLayout();
    if (m_image.size() < layout.dwHeaderSize) return FALSE;
    if (!m_extra.empty()) {
        // Taken before the insertion, so it is where the record will begin, counted from the start
        // of the image with the header included. The record is not added to the event count.
        const DWORD offset = static_cast<DWORD>(m_image.size());
        m_image.insert(m_image.end(), m_extra.begin(), m_extra.end());  // its room was counted
        SetHeaderWord(layout.dwExtraOffsetOffset, static_cast<int>(offset));
        // Emptied so that a second call does not append the record again.
        m_extra.clear();
    }
    SYSTEMTIME now;
    GetLocalTime(&now);
    SetHeaderWord(layout.dwFinishDateOffset, ReplayDateNumber(now));
    SetHeaderWord(layout.dwFinishTimeOffset, ReplayTimeNumber(now));
    // Has to follow the insertion above, so that the size includes the extra record. BuildFile
    // refuses an image whose stored size differs from its real one.
    SetHeaderWord(layout.dwBodySizeOffset, static_cast<int>(m_image.size() - layout.dwHeaderSize));
    return TRUE;
}

BOOL CReplayImage::BuildFile(std::vector<BYTE>* pFile) const {
    const DWORD header = GetLayout().dwHeaderSize;
    if (pFile == nullptr || m_image.size() < header) return FALSE;
    // A body size that is not the body's would make the file unreadable.
    if (static_cast<size_t>(GetBodySize()) != m_image.size() - header) return FALSE;
    const uLong body = static_cast<uLong>(m_image.size() - header);
    // The buffer is made for zlib's worst case. compress then replaces packed with the length
    // really used, and the resize below drops the rest.
    uLongf packed = compressBound(body);
    std::vector<BYTE> file(header + packed);
    if (compress(file.data() + header, &packed, m_image.data() + header, body) != Z_OK) return FALSE;
    // The header stays uncompressed, which lets Load check the game code and body size before it
    // inflates anything.
    memcpy(file.data(), m_image.data(), header);
    file.resize(header + packed);
    // Handed over only at the end, so the caller's vector is unchanged on failure.
    pFile->swap(file);
    return TRUE;
}

BOOL CReplayImage::SaveToFile(const char* pszPath) const {
    std::vector<BYTE> file;
    if (pszPath == nullptr || !BuildFile(&file)) return FALSE;
    CReplacingFile out(pszPath);
    // Returning here without Commit lets the destructor of out delete the part file, and a file
    // already at pszPath stays as it was.
    if (out.File() == nullptr || fwrite(file.data(), 1, file.size(), out.File()) != file.size()) return FALSE;
    return out.Commit();
}

int CReplayImage::Load(const BYTE* pFile, size_t nSize, const ReplayClient& client, ReplayLoadInfo* pInfo) {
    const ReplayLayout& layout = GetLayout();
    if (pFile == nullptr || nSize < layout.dwHeaderSize) return REPLAY_ERR_SHORT_HEADER;

    // The game code is what identifies a file; the magic is not read.
    const char* code = reinterpret_cast<const char*>(pFile + layout.dwGameCodeOffset);
    const size_t codeLen = strnlen(code, layout.dwGameCodeSize);
    const char* want = client.pszGameCode != nullptr ? client.pszGameCode : "";
    // A code that fills its field without a NUL is refused. Lengths are compared before the bytes,
    // so "ABC" does not match "ABCD" and memcmp stays inside both texts.
    if (codeLen == layout.dwGameCodeSize || strlen(want) != codeLen || memcmp(code, want, codeLen) != 0)
        return REPLAY_ERR_GAME_CODE;

    const int bodySize = GetWord(pFile, layout.dwBodySizeOffset);
    // The sign is tested before the cast, and the cap before any memory is reserved for the body.
    if (bodySize < 0 || static_cast<DWORD>(bodySize) > REPLAY_MAX_BODY) return REPLAY_ERR_BODY_SIZE;
    const DWORD body = static_cast<DWORD>(bodySize);
    const size_t packed = nSize - layout.dwHeaderSize;
    // Compares both ways before allocating: a body too large for so few packed bytes fails, and so
    // do more packed bytes than compress could need for that body. The product is taken in 64 bits
    // so that it cannot wrap at 32.
    if (static_cast<uint64_t>(body) > static_cast<uint64_t>(packed) * REPLAY_MAX_RATIO ||
        packed > compressBound(body))
        return REPLAY_ERR_RATIO;

    // Builds the same flat form that recording uses, so offsets stored in the header refer to this
    // inflated image and not to positions in the file.
    std::vector<BYTE> image(layout.dwHeaderSize + static_cast<size_t>(body));
    memcpy(image.data(), pFile, layout.dwHeaderSize);
    if (!InflateBody(pFile + layout.dwHeaderSize, packed, image.data() + layout.dwHeaderSize, body))
        return REPLAY_ERR_STREAM;

    // Every walk a player makes later must stay inside the image.
    const uint64_t size = image.size();
    const uint64_t tableEnd = uint64_t{layout.dwHeaderSize} + layout.dwTableSize;
    if (tableEnd > size) return REPLAY_ERR_TABLE;
    const int players = GetWord(image.data(), layout.dwHeaderSize + layout.dwPlayerCountOffset);
    // A table needs at least one player and no more than the client has seats; with nSeatCount 4,
    // counts 1 to 4 pass, while 0 and 5 fail.
    if (players < 1 || players > client.nSeatCount) return REPLAY_ERR_PLAYER_COUNT;
    const uint64_t eventsOffset = tableEnd + uint64_t{layout.dwPlayerSize} * static_cast<uint64_t>(players);
    if (eventsOffset > size) return REPLAY_ERR_PLAYERS;

    const int events = GetWord(image.data(), layout.dwEventCountOffset);
    if (events < 0) return REPLAY_ERR_EVENTS;
    uint64_t at = eventsOffset;
    for (int i = 0; i < events; ++i) {
        // The head must fit before its length word at byte 8 is read, and the length must fit
        // before it is added. Each pass moves on by at least a head, so even a huge event count
        // ends at the image's end.
        if (at + ReplayEventRecord::kHeadSize > size) return REPLAY_ERR_EVENTS;
        const int len = GetWord(image.data(), static_cast<DWORD>(at + 8));
        if (len < 0 || at + ReplayEventRecord::kHeadSize + static_cast<uint64_t>(len) > size)
            return REPLAY_ERR_EVENTS;
        at += ReplayEventRecord::kHeadSize + static_cast<uint64_t>(len);
    }

    const int extra = GetWord(image.data(), layout.dwExtraOffsetOffset);
    // -1 means that there is no extra record. Any other negative value is refused below.
    if (extra != -1) {
        const uint64_t x = static_cast<uint64_t>(static_cast<DWORD>(extra));
        // The record may start anywhere from the first event onward; it does not have to lie
        // behind the last one. It gets the same head and length checks as an event.
        if (extra < 0 || x < eventsOffset || x + ReplayEventRecord::kHeadSize > size) return REPLAY_ERR_EXTRA;
        const int len = GetWord(image.data(), static_cast<DWORD>(x + 8));
        if (len < 0 || x + ReplayEventRecord::kHeadSize + static_cast<uint64_t>(len) > size)
            return REPLAY_ERR_EXTRA;
    }

    ReplayLoadInfo info;
    info.nFileVersionMajor = GetWord(image.data(), layout.dwVersionMajorOffset);
    info.nFileVersionMinor = GetWord(image.data(), layout.dwVersionMinorOffset);
    info.bVersionDiffers =
        info.nFileVersionMajor != client.nVersionMajor || info.nFileVersionMinor != client.nVersionMinor;
    // The only change to the object, made after every check has passed: a failed Load leaves the
    // earlier image, and *pInfo, as they were.
    m_image.swap(image);
    m_extra.clear();
    if (pInfo != nullptr) *pInfo = info;
    return REPLAY_LOAD_OK;
}

int CReplayImage::GetEventCount() const {
    return HeaderWord(GetLayout().dwEventCountOffset, 0);
}

// The word is kept as int bits; the cast back to DWORD restores durations above the int range.
DWORD CReplayImage::GetDuration() const {
    return static_cast<DWORD>(HeaderWord(GetLayout().dwDurationOffset, 0));
}

int CReplayImage::GetExtraOffset() const {
    // The default of -1 makes an empty image look like one without an extra record.
    return HeaderWord(GetLayout().dwExtraOffsetOffset, -1);
}

int CReplayImage::GetBodySize() const {
    return HeaderWord(GetLayout().dwBodySizeOffset, 0);
}

int CReplayImage::GetPlayerCount() const {
    const ReplayLayout& layout = GetLayout();
    // Without a whole table block the count is 0, so GetPlayerBlock then refuses every index.
    if (m_image.size() < layout.dwHeaderSize + layout.dwTableSize) return 0;
    return GetWord(m_image.data(), layout.dwHeaderSize + layout.dwPlayerCountOffset);
}

BOOL CReplayImage::ReadHeader(ReplayHeader* pHeader) const {
    if (m_variant != REPLAY_GAME || pHeader == nullptr) return FALSE;
    // An empty image needs no test here, as Read refuses a null pointer or too few bytes.
    return pHeader->Read(m_image.data(), m_image.size());
}

BOOL CReplayImage::ReadHeader(ReplayHeaderEx* pHeader) const {
    if (m_variant != REPLAY_MATCH || pHeader == nullptr) return FALSE;
    return pHeader->Read(m_image.data(), m_image.size());
}

// Points into the image itself, so the result is valid only until the next Begin, Load or append.
const BYTE* CReplayImage::GetTableBlock() const {
    const ReplayLayout& layout = GetLayout();
    if (m_image.size() < layout.dwHeaderSize + layout.dwTableSize) return nullptr;
    return m_image.data() + layout.dwHeaderSize;
}

const BYTE* CReplayImage::GetPlayerBlock(int nIndex) const {
    const ReplayLayout& layout = GetLayout();
    if (nIndex < 0 || nIndex >= GetPlayerCount()) return nullptr;
    const uint64_t offset = uint64_t{layout.dwHeaderSize} + layout.dwTableSize +
                            uint64_t{layout.dwPlayerSize} * static_cast<DWORD>(nIndex);
    // The index check is not enough while recording: the table may already announce four players
    // when only two blocks are in, and index 2 then has no bytes behind it.
    if (offset + layout.dwPlayerSize > m_image.size()) return nullptr;
    return m_image.data() + offset;
}

BOOL CReplayImage::ReadTable(ReplayTableBlock* pTable) const {
    const BYTE* p = GetTableBlock();
    if (m_variant != REPLAY_GAME || pTable == nullptr || p == nullptr) return FALSE;
    return pTable->Read(p, ReplayTableBlock::kSize);
}

BOOL CReplayImage::ReadTable(ReplayTableBlockEx* pTable) const {
    const BYTE* p = GetTableBlock();
    if (m_variant != REPLAY_MATCH || pTable == nullptr || p == nullptr) return FALSE;
    return pTable->Read(p, ReplayTableBlockEx::kSize);
}

BOOL CReplayImage::ReadPlayer(int nIndex, ReplayPlayerBlock* pPlayer) const {
    // The pointer covers a full block of the current variant; the variant test below makes sure
    // that this is also the size Read expects.
    const BYTE* p = GetPlayerBlock(nIndex);
    if (m_variant != REPLAY_GAME || pPlayer == nullptr || p == nullptr) return FALSE;
    return pPlayer->Read(p, ReplayPlayerBlock::kSize);
}

BOOL CReplayImage::ReadPlayer(int nIndex, ReplayPlayerBlockEx* pPlayer) const {
    const BYTE* p = GetPlayerBlock(nIndex);
    if (m_variant != REPLAY_MATCH || pPlayer == nullptr || p == nullptr) return FALSE;
    return pPlayer->Read(p, ReplayPlayerBlockEx::kSize);
}

// Gives the start of the first event, from which a reader steps with ReadEvent. A negative count
// is treated as 0, and an offset beyond 32 bits becomes the largest DWORD, which ReadEvent
// rejects.
DWORD CReplayImage::GetEventsOffset() const {
    const ReplayLayout& layout = GetLayout();
    int players = GetPlayerCount();
    if (players < 0) players = 0;
    const uint64_t offset = uint64_t{layout.dwHeaderSize} + layout.dwTableSize +
                            uint64_t{layout.dwPlayerSize} * static_cast<DWORD>(players);
    return offset > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<DWORD>(offset);
}

// Reads the record at an offset from the image's start. The next one begins at dwOffset plus the
// head size plus nLength; the caller stops by GetEventCount, since the extra record may follow the
// last event and would read just as well.
BOOL CReplayImage::ReadEvent(DWORD dwOffset, ReplayEventRecord* pEvent) const {
    if (pEvent == nullptr) return FALSE;
    const uint64_t size = m_image.size();
    if (uint64_t{dwOffset} + ReplayEventRecord::kHeadSize > size) return FALSE;
    const int len = GetWord(m_image.data(), dwOffset + 8);
    if (len < 0 || uint64_t{dwOffset} + ReplayEventRecord::kHeadSize + static_cast<uint64_t>(len) > size)
        return FALSE;
    pEvent->dwTime = GetDword(m_image.data(), dwOffset);
    pEvent->nId = GetWord(m_image.data(), dwOffset + 4);
    pEvent->nLength = len;
    // Not a copy: the data belongs to the image and must not be used after the image changes.
    pEvent->pData = m_image.data() + dwOffset + ReplayEventRecord::kHeadSize;
    return TRUE;
}

BOOL CReplayImage::GetExtraRecord(ReplayEventRecord* pEvent) const {
    const int extra = GetExtraOffset();
    // Until StampFinish has placed it, a record given to StoreExtraRecord is not found here,
    // because the header still says -1.
    if (extra < 0) return FALSE;
    return ReadEvent(static_cast<DWORD>(extra), pEvent);
}
