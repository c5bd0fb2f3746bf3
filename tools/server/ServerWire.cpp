/*
 * Packs game values into the byte records for the client and reads words and text out of received
 * bodies. Numbers travel as 32-bit little-endian words; Put and Word take a word index, while
 * PutText and Text take a byte offset, and mixing the two puts a value in the wrong place. Most
 * builders create a CWireRecord, fill it and return its bytes, and some start from another
 * builder's result. A write that does not fit is dropped without a sign and a read past the end
 * gives 0 or empty text, so a wrong index shows up as a missing value.
 */
#include "tools/server/ServerWire.h"

#include "platform/base/Gbk.h"

namespace {

// Shifts make the result independent of the host's byte order and of alignment: bytes 01 02 00 00
// give 513. The caller must have checked that four bytes are there.
int32_t ReadWord(const BYTE* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

}  // namespace

int32_t CWireBody::Word(DWORD i) const {
    // The division drops a partial last word: a 10-byte body has words 0 and 1 only. The 0
    // returned beyond them looks like a real 0, so a caller that cares must check Size first.
    if (i >= m_nLength / 4) return 0;
    return ReadWord(m_pData + 4 * static_cast<size_t>(i));
}

std::string CWireBody::Text(DWORD nOffset, DWORD nMax) const {
    // Also keeps the subtraction below from wrapping, as both values are unsigned.
    if (nOffset >= m_nLength) return std::string();
    const char* p = reinterpret_cast<const char*>(m_pData) + nOffset;
    const size_t nAvail = m_nLength - nOffset;
    size_t n = 0;
    while (n < nAvail && p[n] != '\0') ++n;
    // n already stops at the first NUL or at the end of the body, so text without a terminator is
    // not read past the end; nMax then limits what is kept.
    return std::string(p, GbkSafeCut(p, n, nMax));
}

void CWireRecord::PutText(DWORD nOffset, const std::string& text, DWORD nField) {
    // A zero field would make nField - 1 wrap to a huge limit. A field that does not fit in the
    // record is left out whole, not shortened.
    if (nField == 0 || static_cast<size_t>(nOffset) + nField > m_bytes.size()) return;
    // One byte is held back for the NUL: a 16-byte field gives a limit of 15.
    const size_t n = GbkSafeCut(text.data(), text.size(), nField - 1);
    // Writes the whole field, zeros included, so anything put into that range earlier is lost.
    for (size_t i = 0; i < nField; ++i) m_bytes[nOffset + i] = i < n ? static_cast<BYTE>(text[i]) : 0;
}

void CWireRecord::Put(DWORD i, int32_t v) {
    // Index 5 covers bytes 20 to 23. All four must fit, or nothing is written.
    const size_t off = 4 * static_cast<size_t>(i);
    if (off + 4 > m_bytes.size()) return;
    // Going through unsigned gives negative values their two's complement bytes: -2 is sent as FE
    // FF FF FF.
    const uint32_t u = static_cast<uint32_t>(v);
    m_bytes[off] = static_cast<BYTE>(u);
    m_bytes[off + 1] = static_cast<BYTE>(u >> 8);
    m_bytes[off + 2] = static_cast<BYTE>(u >> 16);
    m_bytes[off + 3] = static_cast<BYTE>(u >> 24);
}

BOOL SrvReadLogin(const CWireBody& body, CLoginInfo* pOut) {
    // Word would turn missing fields into zeros, so a short body is refused before any read and
    // *pOut is left untouched. A longer body is accepted and its extra bytes ignored.
    if (pOut == nullptr || body.Size() < SrvLoginRecord::SIZE) return FALSE;
    pOut->dwUserId = static_cast<DWORD>(body.Word(SrvLoginRecord::W_USER));
    pOut->nRoom = body.Word(SrvLoginRecord::W_ROOM);
    pOut->nTable = body.Word(SrvLoginRecord::W_TABLE);
    pOut->nSeat = body.Word(SrvLoginRecord::W_SEAT);
    pOut->bLookOn = body.Word(SrvLoginRecord::W_LOOK_ON) != 0 ? TRUE : FALSE;
    return TRUE;
}

// The common head of user, room, table and seat, with space behind it when nSize asks for more.
// SrvMakeCall, SrvMakeForceQuit and SrvMakeExitAnswer start from it and fill in their own fields
// after.
std::vector<BYTE> SrvMakeHead(DWORD dwUser, int nRoom, int nTable, int nSeat, DWORD nSize) {
    // A size too small for the head is raised, as Put would otherwise drop the words that do not
    // fit.
    CWireRecord r(nSize < SrvHead::SIZE ? SrvHead::SIZE : nSize);
    r.Put(SrvHead::W_USER, static_cast<int32_t>(dwUser));
    r.Put(SrvHead::W_ROOM, nRoom);
    r.Put(SrvHead::W_TABLE, nTable);
    r.Put(SrvHead::W_SEAT, nSeat);
    return r.Bytes();
}

std::vector<BYTE> SrvMakeVersion(int nMajor, int nMinor) {
    CWireRecord r(8);
    r.Put(0, nMajor);
    r.Put(1, nMinor);
    return r.Bytes();
}

std::vector<BYTE> SrvMakeDrawReply(int nTile, int nWallIndex, int nFlags) {
    CWireRecord r(SrvDrawReply::SIZE);
    r.Put(SrvDrawReply::W_TILE, nTile);
    r.Put(SrvDrawReply::W_WALL_INDEX, nWallIndex);
    r.Put(SrvDrawReply::W_FLAGS, nFlags);
    return r.Bytes();
}

std::vector<BYTE> SrvMakeDiscardNotice(DWORD dwUser, int nChair, const int* pBits, int nTile) {
    CWireRecord r(SrvDiscardNotice::SIZE);
    r.Put(SrvDiscardNotice::W_USER, static_cast<int32_t>(dwUser));
    r.Put(SrvDiscardNotice::W_CHAIR, nChair);
    // A null pBits sends four zeros; otherwise it must point to at least four ints.
    for (DWORD c = 0; c < 4; ++c) r.Put(SrvDiscardNotice::W_BITS + c, pBits != nullptr ? pBits[c] : 0);
    r.Put(SrvDiscardNotice::W_TILE, nTile);
    return r.Bytes();
}

std::vector<BYTE> SrvMakeDrawNotice(int nChair, int nTile, int nWallIndex) {
    CWireRecord r(SrvDrawNotice::SIZE);
    r.Put(SrvDrawNotice::W_CHAIR, nChair);
    r.Put(SrvDrawNotice::W_TILE, nTile);
    r.Put(SrvDrawNotice::W_WALL_INDEX, nWallIndex);
    return r.Bytes();
}

// User, room and table take their positions from SrvHead, the rest from the claim's own layout, so
// a change to the head moves the first three here as well. SrvMakeFlowerNotice is built the same
// way.
std::vector<BYTE> SrvMakeClaimRecord(const CClaimFields& f) {
    CWireRecord r(SrvClaimRecord::SIZE);
    r.Put(SrvHead::W_USER, static_cast<int32_t>(f.dwUser));
    r.Put(SrvHead::W_ROOM, f.nRoom);
    r.Put(SrvHead::W_TABLE, f.nTable);
    r.Put(SrvClaimRecord::W_CHAIR, f.nChair);
    r.Put(SrvClaimRecord::W_OTHER, f.nOther);
    r.Put(SrvClaimRecord::W_TILE, f.nTile);
    // The three own tiles fill consecutive words from W_OWN, in the order of the array.
    for (DWORD i = 0; i < 3; ++i) r.Put(SrvClaimRecord::W_OWN + i, f.nOwn[i]);
    r.Put(SrvClaimRecord::W_REPLACEMENT, f.nReplacement);
    r.Put(SrvClaimRecord::W_WALL_INDEX, f.nWallIndex);
    return r.Bytes();
}

std::vector<BYTE> SrvMakeGangNotice(int nChair, int nFrom, int nTile, int nKind) {
    CWireRecord r(SrvGangNotice::SIZE);
    r.Put(SrvGangNotice::W_CHAIR, nChair);
    r.Put(SrvGangNotice::W_FROM, nFrom);
    r.Put(SrvGangNotice::W_TILE, nTile);
    r.Put(SrvGangNotice::W_KIND, nKind);
    return r.Bytes();
}

std::vector<BYTE> SrvMakeFlowerNotice(DWORD dwUser, int nRoom, int nTable, int nChair, int nFlower,
                                      int nReplacement, int nWallIndex) {
    CWireRecord r(SrvFlowerNotice::SIZE);
    r.Put(SrvHead::W_USER, static_cast<int32_t>(dwUser));
    r.Put(SrvHead::W_ROOM, nRoom);
    r.Put(SrvHead::W_TABLE, nTable);
    r.Put(SrvFlowerNotice::W_CHAIR, nChair);
    r.Put(SrvFlowerNotice::W_FLOWER, nFlower);
    r.Put(SrvFlowerNotice::W_REPLACEMENT, nReplacement);
    r.Put(SrvFlowerNotice::W_WALL_INDEX, nWallIndex);
    return r.Bytes();
}

// A configuration with a fixed status of not granting, for which only an id and a time are needed;
// SrvMakeWelfareRecord packs the real settings of an activity.
std::vector<BYTE> SrvMakeWelfareConfig(int nActivity, int64_t tNow) {
    CWireRecord r(SrvWelfareConfig::SIZE);
    r.Put(SrvWelfareConfig::W_ACTIVITY, nActivity);
    r.Put(SrvWelfareConfig::W_STATUS, SrvWelfareConfig::STATUS_NOT_GRANTING);
    r.Put(SrvWelfareConfig::W_RECORD_TIME, static_cast<int32_t>(tNow));
    return r.Bytes();
}

std::vector<BYTE> SrvMakeTableMessage(int nRoom, DWORD dwSender, DWORD dwKind, const BYTE* pData,
                                      DWORD nData) {
    // Has to come before the record is made, because nData sets both its size and the length word.
    // Null data with a length of 10 gives a bare head that states length 0.
    if (pData == nullptr) nData = 0;
    CWireRecord r(SrvTableMessage::HEAD + nData);
    r.Put(SrvTableMessage::W_ROOM, nRoom);
    r.Put(SrvTableMessage::W_USER, static_cast<int32_t>(dwSender));
    r.Put(SrvTableMessage::W_KIND, static_cast<int32_t>(dwKind));
    r.Put(SrvTableMessage::W_LENGTH, static_cast<int32_t>(nData));
    // A reference, so the loop writes into the record itself, right behind the head; the return
    // then copies it.
    std::vector<BYTE>& out = r.Bytes();
    for (DWORD i = 0; i < nData; ++i) out[SrvTableMessage::HEAD + i] = pData[i];
    return out;
}

// ---------------------------------------------------------------- framework

std::vector<BYTE> SrvMakeChatLine(DWORD dwSender, const std::string& text) {
    CWireRecord r(SrvChatLine::SIZE);
    r.Put(SrvChatLine::W_SENDER, static_cast<int32_t>(dwSender));
    // The text is cut to MAX_TEXT before the line end is added, so that cut cannot remove the line
    // end. PutText still limits the two together to TEXT_SIZE - 1 bytes.
    r.Put(SrvChatLine::W_KIND, SrvChatLine::KIND_CHAT);
    // The client shows the line as it stands and cuts two bytes off for the
    // bubble: the line end is the server's.
    r.PutText(SrvChatLine::TEXT_AT, text.substr(0, SrvChatRequest::MAX_TEXT) + "\r\n",
              SrvChatLine::TEXT_SIZE);
    return r.Bytes();
}

std::vector<BYTE> SrvMakeCall(DWORD dwCaller, int nRoom, int nTable, int nSeat, DWORD dwCalled,
                              int nCalledSeat) {
    std::vector<BYTE> b = SrvMakeHead(dwCaller, nRoom, nTable, nSeat, SrvCall::SIZE);
    CWireRecord r(SrvCall::SIZE);
    // Replaces the record's whole buffer, so it must come before the Put calls, whose values would
    // be lost otherwise. The head is made with SrvCall::SIZE so that the buffer has room for them.
    r.Bytes() = b;
    r.Put(SrvCall::W_CALLED, static_cast<int32_t>(dwCalled));
    r.Put(SrvCall::W_CALLED_SEAT, nCalledSeat);
    return r.Bytes();
}

std::vector<BYTE> SrvMakeForceQuit(DWORD dwUser, int nRoom, int nTable, int nSeat,
                                   const std::string& reason) {
    CWireRecord r(SrvForceQuit::SIZE);
    // The head overwrites the entire buffer, so the reason can only be added afterwards.
    r.Bytes() = SrvMakeHead(dwUser, nRoom, nTable, nSeat, SrvForceQuit::SIZE);
    r.PutText(SrvForceQuit::REASON_AT, reason, SrvForceQuit::REASON_SIZE);
    return r.Bytes();
}

std::vector<BYTE> SrvMakeExitAnswer(DWORD dwUser, int nRoom, int nTable, int nSeat, DWORD dwAsker,
                                    BOOL bAgree) {
    CWireRecord r(SrvExitAnswer::SIZE);
    r.Bytes() = SrvMakeHead(dwUser, nRoom, nTable, nSeat, SrvExitAnswer::SIZE);
    r.Put(SrvExitAnswer::W_ASKER, static_cast<int32_t>(dwAsker));
    // A BOOL may hold any nonzero value; the wire gets exactly 0 or 1.
    r.Put(SrvExitAnswer::W_AGREE, bAgree ? 1 : 0);
    return r.Bytes();
}

std::vector<BYTE> SrvMakePlayerLeft(DWORD dwUser, int nSeat, int nTable, BOOL bLetGo) {
    CWireRecord r(SrvPlayerLeft::SIZE);
    r.Put(SrvPlayerLeft::W_USER, static_cast<int32_t>(dwUser));
    r.Put(SrvPlayerLeft::W_SEAT, nSeat);
    r.Put(SrvPlayerLeft::W_TABLE, nTable);
    r.Put(SrvPlayerLeft::W_LET_GO, bLetGo ? 1 : 0);
    return r.Bytes();
}

std::vector<BYTE> SrvMakeSafeBoxAnswer(int32_t nBalance, int32_t nOpenValue) {
    CWireRecord r(SrvSafeBoxAnswer::SIZE);
    r.Put(SrvSafeBoxAnswer::W_BALANCE, nBalance);
    r.Put(SrvSafeBoxAnswer::W_OPEN_VALUE, nOpenValue);
    return r.Bytes();
}

std::vector<BYTE> SrvMakeProtectionAnswer(int32_t nKeyWord) {
    CWireRecord r(SrvProtectionAnswer::SIZE);
    r.Put(SrvProtectionAnswer::W_KEY_WORD, nKeyWord);
    return r.Bytes();
}

// The list order is the wire order: {5, 7} gives 8 bytes, 5 first. An empty list gives an empty
// body.
std::vector<BYTE> SrvMakeWords(std::initializer_list<int32_t> words) {
    CWireRecord r(static_cast<DWORD>(4 * words.size()));
    DWORD i = 0;
    for (int32_t w : words) r.Put(i++, w);
    return r.Bytes();
}

// Each 64-bit value is sent low word first, which makes it one little-endian 8-byte number:
// 4294967298 (2^32 + 2) becomes the words 2 and 1.
std::vector<BYTE> SrvMakeLongPair(int64_t nFirst, int64_t nSecond) {
    CWireRecord r(16);
    const uint64_t a = static_cast<uint64_t>(nFirst), b = static_cast<uint64_t>(nSecond);
    r.Put(0, static_cast<int32_t>(static_cast<uint32_t>(a)));
    r.Put(1, static_cast<int32_t>(static_cast<uint32_t>(a >> 32)));
    r.Put(2, static_cast<int32_t>(static_cast<uint32_t>(b)));
    r.Put(3, static_cast<int32_t>(static_cast<uint32_t>(b >> 32)));
    return r.Bytes();
}

std::vector<BYTE> SrvMakeSeatSilver(DWORD dwUser, int nSeat, int nKind, int32_t nAmount, int32_t nSilver,
                                    int32_t nBase) {
    CWireRecord r(SrvSeatSilver::SIZE);
    r.Put(SrvSeatSilver::W_USER, static_cast<int32_t>(dwUser));
    r.Put(SrvSeatSilver::W_SEAT, nSeat);
    r.Put(SrvSeatSilver::W_KIND, nKind);
    r.Put(SrvSeatSilver::W_AMOUNT, nAmount);
    r.Put(SrvSeatSilver::W_SILVER, nSilver);
    r.Put(SrvSeatSilver::W_BASE, nBase);
    return r.Bytes();
}

std::vector<BYTE> SrvMakeShareTexts(const std::string& link, const std::string& picture) {
    using S = SrvShareTexts;
    // PutText is not used because it would keep the last byte of each field for a NUL. The zero
    // fill pads a shorter text, and bytes beyond FIELD are cut, so a reader must bound each text
    // by FIELD.
    std::vector<BYTE> b(S::SIZE, 0);
    // Raw bytes as the scenario gives them: a full field keeps no NUL.
    for (size_t i = 0; i < link.size() && i < S::FIELD; ++i) b[S::LINK_AT + i] = static_cast<BYTE>(link[i]);
    for (size_t i = 0; i < picture.size() && i < S::FIELD; ++i)
        b[S::PICTURE_AT + i] = static_cast<BYTE>(picture[i]);
    return b;
}

std::vector<BYTE> SrvMakeText(const std::string& text) {
    std::vector<BYTE> b(text.begin(), text.end());
    // The body is exactly the text plus one NUL, so empty text still gives one byte.
    b.push_back(0);
    return b;
}

// ---------------------------------------------------------------- match rooms

std::vector<BYTE> SrvMakeMatchPlayer(const CMatchPlayerFields& p) {
    using M = SrvMatchPlayer;
    // This record is also the base of SrvMakeMatchEntry, SrvMakeMatchTable and SrvMakeMatchDetail;
    // a change of its layout reaches all three.
    CWireRecord r(M::SIZE);
    r.Put(M::W_USER, static_cast<int32_t>(p.dwUser));
    r.Put(M::W_FLAGS, static_cast<int32_t>(p.dwFlags));
    r.Put(M::W_SEX, p.nSex);
    r.Put(M::W_CHARACTER, p.nCharacter);
    r.PutText(M::NAME_AT, p.strName, M::NAME_SIZE);
    r.PutText(M::SECOND_NAME_AT, p.strSecondName, M::SECOND_NAME_SIZE);
    // Pairs of word index and value, written by the one loop below. A new field needs only a line
    // here, and the order of the lines does not matter while the indices differ.
    const std::pair<DWORD, int32_t> words[] = {{M::W_RANK_LEVEL, p.nRankLevel},
                                               {M::W_RANK_POINTS, p.nRankPoints},
                                               {M::W_WINS, p.nWins},
                                               {M::W_LOSSES, p.nLosses},
                                               {M::W_DRAWS, p.nDraws},
                                               {M::W_SCORE, p.nScore},
                                               {M::W_SILVER, p.nSilver},
                                               {M::W_MATCH_WINS, p.nMatchWins},
                                               {M::W_MATCH_LOSSES, p.nMatchLosses},
                                               {M::W_MATCH_DRAWS, p.nMatchDraws},
                                               {M::W_ROUNDS, p.nRounds},
                                               {M::W_DISCONNECTS, p.nDisconnects},
                                               {M::W_RAW_TIME, p.nRawTime},
                                               {M::W_RANK_VALUE, p.nRankValue}};
    for (const auto& w : words) r.Put(w.first, w.second);
    return r.Bytes();
}

std::vector<BYTE> SrvMakeMatchEntry(const CMatchPlayerFields& p, int32_t nState, int32_t nCountdown,
                                    int32_t nNextRankPoints, int32_t nWord11) {
    std::vector<BYTE> b = SrvMakeMatchPlayer(p);
    // Keeps only the first ENTRY_PART bytes of the player record, so the status block appended
    // below begins at exactly that offset. The indices in SrvMatchStatus count from the start of
    // that block, not of the whole body.
    b.resize(SrvMatchPlayer::ENTRY_PART);
    CWireRecord st(SrvMatchStatus::SIZE);
    st.Put(SrvMatchStatus::W_STATE, nState);
    st.Put(SrvMatchStatus::W_COUNTDOWN, nCountdown);
    st.Put(SrvMatchStatus::W_NEXT_RANK_POINTS, nNextRankPoints);
    st.Put(SrvMatchStatus::W_WORD11, nWord11);
    b.insert(b.end(), st.Bytes().begin(), st.Bytes().end());
    return b;
}

std::vector<BYTE> SrvMakeMatchTable(int nRoom, int32_t nMatchWord, int nTable, int32_t nRound,
                                    const std::vector<CMatchPlayerFields>& players) {
    CWireRecord h(SrvMatchTable::HEADER);
    h.Put(SrvMatchTable::W_ROOM, nRoom);
    h.Put(SrvMatchTable::W_MATCH_WORD, nMatchWord);
    h.Put(SrvMatchTable::W_TABLE, nTable);
    // The count comes from the same list that is appended below, so it agrees with the number of
    // records that follow. With no players the body is the header alone and the count is 0.
    h.Put(SrvMatchTable::W_COUNT, static_cast<int32_t>(players.size()));
    h.Put(SrvMatchTable::W_ROUND, nRound);
    std::vector<BYTE> b = h.Bytes();
    for (const CMatchPlayerFields& p : players) {
        const std::vector<BYTE> one = SrvMakeMatchPlayer(p);
        b.insert(b.end(), one.begin(), one.end());
    }
    return b;
}

std::vector<BYTE> SrvMakeRanking(const std::vector<CRankingRow>& rows, int32_t nAdvancing, int32_t nLeft) {
    using R = SrvRanking;
    // Sized for all rows up front, because Put and PutText do not grow the record and would drop
    // any row beyond its end.
    CWireRecord r(R::HEAD + R::ROW * static_cast<DWORD>(rows.size()));
    r.Put(R::W_ROWS, static_cast<int32_t>(rows.size()));
    r.Put(R::W_ADVANCING, nAdvancing);
    r.Put(R::W_LEFT, nLeft);
    // Derived from nAdvancing, so the flag and the number cannot disagree.
    r.Put(R::W_ADVANCING_FLAG, nAdvancing > 0 ? 1 : 0);
    for (size_t i = 0; i < rows.size(); ++i) {
        // A byte offset: row 0 starts at HEAD, row 2 at HEAD + 2 * ROW.
        const DWORD base = R::HEAD + R::ROW * static_cast<DWORD>(i);
        // Row offsets are in bytes while Put wants a word index, so byte 40 becomes word 10. HEAD,
        // ROW and these field offsets must add up to multiples of 4, as the division drops any
        // remainder.
        r.Put((base + R::R_USER) / 4, static_cast<int32_t>(rows[i].dwUser));
        r.Put((base + R::R_NUMBER) / 4, rows[i].nNumber);
        r.Put((base + R::R_RANK) / 4, rows[i].nRank);
        r.Put((base + R::R_STATUS) / 4, rows[i].nStatus);
        // No division here: PutText takes the byte offset as it is.
        r.PutText(base + R::R_NAME, rows[i].strName, 32);
    }
    return r.Bytes();
}

std::vector<BYTE> SrvMakeRestTables(BOOL bImage, int32_t nTables, int32_t nPlaces, const std::string& text) {
    CWireRecord r(SrvRestTables::SIZE);
    r.Put(SrvRestTables::W_IMAGE, bImage ? 1 : 0);
    r.Put(SrvRestTables::W_TABLES, nTables);
    r.Put(SrvRestTables::W_PLACES, nPlaces);
    // The text field takes up the rest of the record, with its last byte kept for the NUL.
    r.PutText(SrvRestTables::TEXT_AT, text, SrvRestTables::SIZE - SrvRestTables::TEXT_AT);
    return r.Bytes();
}

std::vector<BYTE> SrvMakeMatchResult(const CMatchResultFields& f) {
    using R = SrvMatchResult;
    CWireRecord r(R::SIZE);
    const std::pair<DWORD, int32_t> words[] = {{R::W_USER, static_cast<int32_t>(f.dwUser)},
                                               {R::W_STATE, f.nState},
                                               {R::W_RANK, f.nRank},
                                               {R::W_POINTS, f.nPoints},
                                               {R::W_TICKETS, f.nTickets},
                                               {R::W_SILVER, f.nSilver},
                                               {R::W_AWARD, f.nAward},
                                               {R::W_RANK_LEVEL, f.nRankLevel},
                                               {R::W_RANK_POINTS, f.nRankPoints},
                                               {R::W_RANK_VALUE, f.nRankValue}};
    for (const auto& w : words) r.Put(w.first, w.second);
    // The field ends where the rank level word begins, W_RANK_LEVEL * 4 turning that index into
    // bytes. The words are already written and PutText zeroes its whole field, so a longer field
    // would wipe the rank values.
    r.PutText(R::AWARD_TEXT_AT, f.strAward, R::W_RANK_LEVEL * 4 - R::AWARD_TEXT_AT);
    return r.Bytes();
}

std::vector<BYTE> SrvMakeMatchDetail(const CMatchPlayerFields& p) {
    // Words of the player record, by the detail's offsets.
    const std::vector<BYTE> rec = SrvMakeMatchPlayer(p);
    // Reading the finished player record back by word index gives the detail the same values as
    // the player record, including words that are addressed only by number below.
    const CWireBody src(rec.data(), static_cast<DWORD>(rec.size()));
    CWireRecord r(SrvMatchDetail::SIZE);
    for (DWORD w = 0; w < 5; ++w) r.Put(w, src.Word(w));  // user, three words, character
    // Literal byte offsets that follow on from each other: words 0 to 4 end at byte 20, this field
    // at 52 and the next at 68, which is word 17, where the rank words start.
    r.PutText(20, p.strName, 32);
    r.PutText(52, p.strSecondName, 16);
    r.Put(17, src.Word(SrvMatchPlayer::W_RANK_LEVEL));
    r.Put(18, src.Word(SrvMatchPlayer::W_RANK_POINTS));
    r.Put(19, src.Word(SrvMatchPlayer::W_RANK_VALUE));
    // Counts on five adjacent words from W_WINS in the player record. The offsets noted at the end
    // of the line are the source's; the targets are words 20 to 24, bytes 80 to 96.
    for (DWORD w = 0; w < 5; ++w) r.Put(20 + w, src.Word(SrvMatchPlayer::W_WINS + w));  // 108..124
    // Copies source words 46 to 53 (46 * 4 = 184, 53 * 4 = 212) to words 26 to 33. Word 25 is not
    // written here.
    for (DWORD w = 0; w < 8; ++w) r.Put(26 + w, src.Word(46 + w));                      // 184..212
    return r.Bytes();
}

// For bodies that have no builder of their own. The pairs may come in any order; for a repeated
// index the last one wins, and an index beyond nSize is dropped by Put.
std::vector<BYTE> SrvMakeWordsOfSize(DWORD nSize, std::initializer_list<std::pair<DWORD, int32_t>> words) {
    CWireRecord r(nSize);
    for (const auto& w : words) r.Put(w.first, w.second);
    return r.Bytes();
}

std::vector<BYTE> SrvMakeMatchText(const std::string& text) {
    CWireRecord r(SrvMatchText::SIZE);
    // The text may use everything from TEXT_AT to the end of the record, less one byte for the
    // NUL; anything longer is cut.
    r.PutText(SrvMatchText::TEXT_AT, text, SrvMatchText::SIZE - SrvMatchText::TEXT_AT);
    return r.Bytes();
}
