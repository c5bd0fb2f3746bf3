/*
 * Turns the messages of a seat's link, and each hand's start and result, into single lines of JSON
 * text, and appends such lines to a file. The line builders only return strings: they read the
 * table and its rules object and grow the text with small Add helpers, each of which writes its
 * own leading comma. A builder therefore opens the brace and a first member itself before it calls
 * a helper, and closes the brace at the end. What the words of a body mean is looked up by code
 * and direction in one list of layouts.
 */
#include "tools/server/SeatLog.h"

#include <algorithm>

#include "tools/server/ServerCodes.h"
#include "tools/server/ServerTable.h"

namespace {

// The decoded words of a body: a JSON key and the word it is read from.
struct CField {
    const char* pszKey;
    // Counted in 32-bit words from the start of the body, so word 26 is the four bytes from byte
    // 104 on.
    DWORD nWord;
};
// The direction belongs to the lookup key because a request and a notification can share a number:
// 201160 is both SRV_GR_START and SRV_GN_PLAYER_STARTED.
struct CLayout {
    DWORD dwCode;
    int nDir;  // the direction the layout applies to; -1 any
    std::vector<CField> fields;
};

// The search in SrvSeatLogLine stops at the first row that fits, so a second row for the same code
// and direction would not be reached; add the new fields to the existing row instead.
const std::vector<CLayout>& Layouts() {
    static const std::vector<CLayout> kLayouts = {
        {SRV_GR_DISCARD, SEAT_LOG_IN, {{"chair", 3}, {"tile", 26}}},
        {SRV_GR_DRAW, SEAT_LOG_IN, {{"chair", 3}}},
        {SRV_GR_PASS, SEAT_LOG_IN, {{"other", 4}, {"tile", 5}}},
        {SRV_GR_PENG, SEAT_LOG_IN, {{"other", 4}, {"tile", 5}, {"own0", 6}, {"own1", 7}}},
        {SRV_GR_CHI, SEAT_LOG_IN, {{"other", 4}, {"tile", 5}, {"own0", 6}, {"own1", 7}}},
        {SRV_GR_PENG_TAKE, SEAT_LOG_IN, {{"other", 4}, {"tile", 5}, {"own0", 6}, {"own1", 7}}},
        {SRV_GR_CHI_TAKE, SEAT_LOG_IN, {{"other", 4}, {"tile", 5}, {"own0", 6}, {"own1", 7}}},
        {SRV_GR_GANG,
         SEAT_LOG_IN,
         {{"other", 4}, {"tile", 5}, {"own0", 6}, {"own1", 7}, {"own2", 8}, {"form", 9}}},
        {SRV_GR_GANG_KIND1, SEAT_LOG_IN, {{"other", 4}, {"tile", 5}, {"own0", 6}, {"own1", 7}, {"own2", 8}}},
        {SRV_GR_GANG_KIND2, SEAT_LOG_IN, {{"other", 4}, {"tile", 5}, {"own0", 6}, {"own1", 7}, {"own2", 8}}},
        {SRV_GR_GANG_KIND3, SEAT_LOG_IN, {{"other", 4}, {"tile", 5}, {"own0", 6}, {"own1", 7}, {"own2", 8}}},
        {SRV_GR_GANG_KIND4, SEAT_LOG_IN, {{"other", 4}, {"tile", 5}, {"own0", 6}, {"own1", 7}}},
        {SRV_GR_FLOWER, SEAT_LOG_IN, {{"tile", 4}}},
        {SRV_GR_HU, SEAT_LOG_IN, {{"other", 4}, {"tile", 5}, {"way", 6}, {"robbed", 7}}},
        {SRV_GR_TABLE_MESSAGE,
         SEAT_LOG_IN,
         {{"kind", 2}, {"length", 4}, {"chair", 5}, {"tile", 6}, {"row", 7}, {"decision", 8}}},
        {SRV_GR_START, SEAT_LOG_IN, {{"chair", 3}}},
        {SRV_GR_NOTIFY_FAILED, SEAT_LOG_IN, {{"failed", 5}, {"length", 7}}},
        {SRV_GR_ANSWER_VIEW_HAND, SEAT_LOG_IN, {{"chair", 3}, {"asker", 4}, {"allow", 5}}},
        {SRV_GN_PLAYER_STARTED, SEAT_LOG_OUT, {{"chair", 3}}},
        {SRV_GN_ROUND_START,
         SEAT_LOG_OUT,
         {{"banker", 11},
          {"active", 13},
          {"status", 14},
          {"wallStart", 32},
          {"farEnd", 33},
          {"wild", 34},
          {"head", 38}}},
        {SRV_GN_DISCARD,
         SEAT_LOG_OUT,
         {{"chair", 1}, {"bits0", 6}, {"bits1", 7}, {"bits2", 8}, {"bits3", 9}, {"tile", 21}}},
        {SRV_GN_DRAW, SEAT_LOG_OUT, {{"chair", 0}, {"tile", 1}, {"wallIndex", 2}}},
        {SRV_GN_PENG, SEAT_LOG_OUT, {{"chair", 3}}},
        {SRV_GN_CHI, SEAT_LOG_OUT, {{"chair", 3}}},
        {SRV_GN_GANG,
         SEAT_LOG_OUT,
         {{"chair", 0},
          {"other", 1},
          {"tile", 2},
          {"kind", 3},
          {"bits0", 4},
          {"bits1", 5},
          {"bits2", 6},
          {"bits3", 7}}},
        {SRV_GN_TABLE_MESSAGE, SEAT_LOG_OUT, {{"sender", 1}, {"kind", 2}, {"chair", 5}}},
        {SRV_GN_FLOWER, SEAT_LOG_OUT, {{"chair", 3}, {"tile", 4}, {"replacement", 5}, {"wallIndex", 6}}},
        {SRV_TM_WILD_PENDING, SEAT_LOG_OUT, {{"chair", 0}, {"tile", 1}, {"row", 2}}},
        {SRV_TM_WILD_DECISION, SEAT_LOG_OUT, {{"chair", 0}, {"tile", 1}, {"row", 2}, {"decision", 3}}},
        {SRV_TM_HU_OFFER,
         SEAT_LOG_OUT,
         {{"may0", 0}, {"may1", 1}, {"may2", 2}, {"may3", 3}, {"tile", 4}, {"from", 5}}},
        {SRV_GN_PLAYER_OFFLINE, SEAT_LOG_OUT, {{"user", 0}}},
        {SRV_GN_GAME_ABORT,
         SEAT_LOG_OUT,
         {{"user", 0}, {"chair", 1}, {"forced", 2}, {"score", 5}, {"silver", 6}}},
        {SRV_GN_ROUND_RESULT,
         SEAT_LOG_OUT,
         {{"outcome", 0}, {"winner", 134}, {"from", 133}, {"winningTile", 135}}},
        {SRV_GN_ASK_VIEW_HAND, SEAT_LOG_OUT, {{"asker", 0}, {"chair", 3}}},
        {SRV_GN_VIEW_HAND_RESULT, SEAT_LOG_OUT, {{"chair", 3}, {"asker", 4}, {"allow", 5}}},
        {SRV_GN_SHOW_HANDS, SEAT_LOG_OUT, {{"chair", 1}, {"count", 2}}},
    };
    return kLayouts;
}

// These six share one record, decoded by kRecord in SrvSeatLogLine. They have no row in Layouts():
// with one, their keys would be written twice into the same object.
const DWORD kClaimRecords[] = {SRV_GN_PENG_TAKEN, SRV_GN_CHI_TAKEN,  SRV_GN_GANG_KIND1,
                               SRV_GN_GANG_KIND2, SRV_GN_GANG_KIND3, SRV_GN_GANG_KIND4};

int32_t WordAt(const std::vector<BYTE>& b, DWORD i) {
    const CWireBody w(b.data(), static_cast<DWORD>(b.size()));
    return w.Word(i);
}

// The key goes in as it stands, with no escaping, so it must be plain text. The key "tile" with
// the value 26 appends ,"tile":26 to the line.
void AddField(std::string& s, const char* pszKey, long v) {
    s += ",\"";
    s += pszKey;
    s += "\":";
    s += std::to_string(v);
}

// A chat text as hex bytes up to its NUL or the body's end: the bytes are
// GBK, and a reader compares them byte for byte.
void AddTextHex(std::string& s, const char* pszKey, const std::vector<BYTE>& body, size_t at) {
    static const char kDigits[] = "0123456789abcdef";
    s += ",\"";
    s += pszKey;
    s += "\":\"";
    // A start at or past the end of the body skips the loop and gives an empty string, so the key
    // is still written.
    for (size_t i = at; i < body.size() && body[i] != 0; ++i) {
        // High half first, two digits a byte: 0xC4 becomes c4.
        s += kDigits[body[i] >> 4];
        s += kDigits[body[i] & 15];
    }
    s += '"';
}

// An empty list is written as [], so a reader finds the key either way.
void AddList(std::string& s, const char* pszKey, const std::vector<int>& v) {
    s += ",\"";
    s += pszKey;
    s += "\":[";
    for (size_t i = 0; i < v.size(); ++i) {
        if (i > 0) s += ',';
        s += std::to_string(v[i]);
    }
    s += ']';
}

// What every seat shows the table: its river (the discards no claim took, and
// the flowers it laid) and its laid-down sets, each tile once (an added gang
// keeps its peng's record). A concealed gang is listed apart: the other
// clients see no face of it.
void AddTable(std::string& s, CServerTable& table) {
    CMyGameTable& t = table.Rules();
    // Both limits apply because the seat number comes from the server's table but indexes the
    // arrays of the rules table.
    for (int seat = 0; seat < CServerTable::SEATS && seat < CMJTable::MJ_SEATS; ++seat) {
        AddList(s, ("river" + std::to_string(seat)).c_str(), t.m_arrDiscards[seat]);
        std::vector<int> laid;
        std::vector<int> closed;
        auto add = [](std::vector<int>& v, const std::vector<MJMeldRecord>& melds) {
            for (const MJMeldRecord& m : melds)
                for (int tile : m.nTiles)
                    if (tile >= 0 && std::find(v.begin(), v.end(), tile) == v.end()) v.push_back(tile);
        };
        // The four calls share one list, so a tile is dropped as a duplicate across kinds of set
        // too: a peng of 4, 5, 6 followed by its added gang of 4, 5, 6, 7 gives 4, 5, 6, 7.
        add(laid, t.m_arrPeng[seat]);
        add(laid, t.m_arrChi[seat]);
        add(laid, t.m_arrExposedGang[seat]);
        add(laid, t.m_arrAddedGang[seat]);
        add(closed, t.m_arrConcealedGang[seat]);
        AddList(s, ("laid" + std::to_string(seat)).c_str(), laid);
        AddList(s, ("closed" + std::to_string(seat)).c_str(), closed);
    }
}

// Without a running hand "left" is written as 0 and the wall is not counted; the two draw counters
// are written as they stand.
void AddWall(std::string& s, CServerTable& table) {
    CMyGameTable& t = table.Rules();
    s += ",\"wall\":{\"left\":" + std::to_string(table.IsHandRunning() ? t.CountWallLeft() : 0) +
         ",\"front\":" + std::to_string(t.m_nFrontDrawn) + ",\"far\":" + std::to_string(t.m_nFarDrawn) + "}";
}

}  // namespace

std::string SrvSeatLogLine(CServerTable& table, int nSeat, BOOL bLooker, int nDir, DWORD dwCode,
                           DWORD dwRequest, const std::vector<BYTE>& body, DWORD dwTick) {
    static const char* const kDirs[] = {"in", "reply", "out"};
    // A direction outside 0-2 is written as "in" instead of reading past the end of kDirs.
    std::string s =
        "{\"tick\":" + std::to_string(dwTick) + ",\"table\":" + std::to_string(table.GetTableNo()) +
        ",\"seat\":" + std::to_string(nSeat) + ",\"looker\":" + (bLooker ? "1" : "0") + ",\"dir\":\"" +
        kDirs[nDir >= 0 && nDir <= 2 ? nDir : 0] + "\",\"code\":" + std::to_string(dwCode);
    if (nDir == SEAT_LOG_REPLY) AddField(s, "request", static_cast<long>(dwRequest));
    AddField(s, "size", static_cast<long>(body.size()));
    // The code of a reply is a result code, so a draw's answer is told by the size of its body.
    if (nDir == SEAT_LOG_REPLY && body.size() == SrvDrawReply::SIZE) {
        AddField(s, "tile", WordAt(body, SrvDrawReply::W_TILE));
        AddField(s, "wallIndex", WordAt(body, SrvDrawReply::W_WALL_INDEX));
        AddField(s, "flags", WordAt(body, SrvDrawReply::W_FLAGS));
    }
    bool bClaim = false;
    for (DWORD c : kClaimRecords) bClaim = bClaim || (nDir == SEAT_LOG_OUT && c == dwCode);
    if (bClaim) {
        static const CField kRecord[] = {{"chair", 3}, {"other", 4}, {"tile", 5},         {"own0", 6},
                                         {"own1", 7},  {"own2", 8},  {"replacement", 10}, {"wallIndex", 11}};
        for (const CField& f : kRecord) AddField(s, f.pszKey, WordAt(body, f.nWord));
    }
    for (const CLayout& l : Layouts()) {
        if (l.dwCode != dwCode || (l.nDir >= 0 && l.nDir != nDir)) continue;
        // A field that the body does not reach is left out instead of logged as a false value: a
        // flower notice of 16 bytes holds words 0-3, so "chair" (word 3) is written and "tile"
        // (word 4) is not.
        for (const CField& f : l.fields)
            if (body.size() >= 4 * (f.nWord + 1)) AddField(s, f.pszKey, WordAt(body, f.nWord));
        break;
    }
    // Text has no place in the layouts, which hold single words only, so the chat codes are
    // handled apart.
    if (nDir == SEAT_LOG_IN && dwCode == SRV_GR_CHAT) AddTextHex(s, "text", body, SrvChatRequest::TEXT_AT);
    if (nDir == SEAT_LOG_OUT && dwCode == SRV_GN_CHAT_LINE) {
        AddField(s, "sender", WordAt(body, SrvChatLine::W_SENDER));
        AddField(s, "kind", WordAt(body, SrvChatLine::W_KIND));
        AddTextHex(s, "text", body, SrvChatLine::TEXT_AT);
    }
    if (nSeat >= 0 && nSeat < CServerTable::SEATS) AddList(s, "hand", table.SeatHand(nSeat));
    // A player's own request: the table as it stood when the client sent it.
    if (nDir == SEAT_LOG_IN && !bLooker && nSeat >= 0 && nSeat < CServerTable::SEATS && table.IsHandRunning())
        AddTable(s, table);
    AddWall(s, table);
    s += '}';
    return s;
}

std::string SrvHandStartLine(CServerTable& table, DWORD dwTick) {
    CMyGameTable& t = table.Rules();
    std::string s = "{\"tick\":" + std::to_string(dwTick) +
                    ",\"table\":" + std::to_string(table.GetTableNo()) + ",\"event\":\"start\"";
    // The hand's number counts from 1. The result line uses the same sum, so the two lines of a
    // hand agree as long as the table's count does not move between them.
    AddField(s, "hand", table.GetHandsPlayed() + 1);
    AddField(s, "banker", t.m_nBanker);
    AddList(s, "dice", {t.m_nDice[0], t.m_nDice[1]});
    AddField(s, "wild", t.m_nWildTile);
    for (int seat = 0; seat < CServerTable::SEATS; ++seat)
        AddList(s, ("hand" + std::to_string(seat)).c_str(), table.SeatHand(seat));
    AddWall(s, table);
    s += '}';
    return s;
}

std::string SrvHandResultLine(CServerTable& table, const std::vector<BYTE>& result, DWORD dwTick) {
    std::string s = "{\"tick\":" + std::to_string(dwTick) +
                    ",\"table\":" + std::to_string(table.GetTableNo()) + ",\"event\":\"result\"";
    AddField(s, "hand", table.GetHandsPlayed() + 1);
    AddField(s, "outcome", WordAt(result, 0));
    std::vector<int> winners, silver;
    for (DWORD i = 0; i < 4; ++i) {
        // Words 129-132 hold one flag for each seat, and more than one may be set: with words 130
        // and 132 not zero the list is [1,3].
        if (WordAt(result, 129 + i) != 0) winners.push_back(static_cast<int>(i));
        // Words 48-51, in seat order; unlike the winners this list has four entries whatever the
        // outcome.
        silver.push_back(WordAt(result, 48 + i));
    }
    AddList(s, "winners", winners);
    AddList(s, "silver", silver);
    s += '}';
    return s;
}

BOOL CSeatLogFile::Open(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_lock);
    // Append mode keeps the lines of earlier runs, and binary mode keeps the line end a single
    // byte. A file opened before is closed by the reset.
    m_pFile.reset(std::fopen(path.c_str(), "ab"));
    return m_pFile != nullptr ? TRUE : FALSE;
}

void CSeatLogFile::Write(const std::string& line) {
    // The lock is held over text, line end and flush together, so lines written by two threads
    // cannot mix.
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_pFile) return;
    std::fwrite(line.data(), 1, line.size(), m_pFile.get());
    std::fputc('\n', m_pFile.get());
    // Flushed line by line, so a reader that follows the file sees each line at once and a crash
    // of the process does not lose lines already written.
    std::fflush(m_pFile.get());
}
