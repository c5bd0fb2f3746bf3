/*
 * Keeps the state of a mahjong table between and during rounds and copies it into the fixed-layout
 * records sent about it. Reset brings the wall, melds, claims and scores to a known empty state,
 * and BuildWall then fills the wall registry, whose state and owner fields tell which tiles a seat
 * holds. The record fillers let CGameTableBase write its words first and add the mahjong words
 * after. At the end of a round NextBanker reads the freshly filled result words, and the banker
 * streak and score history carry over into later rounds.
 */
#include "rules/MJTable.h"

#include <cstring>

#include "util/FrameUtil.h"

namespace {
typedef MJResultHeader R;
typedef TableSnapshot S;
}  // namespace

// Takes the rule numbers over once; apart from the bid default that Reset reads back, they are
// plain copies. r.nIgnored is not copied.
CMJTable::CMJTable(int tableNo, int roomParam, int levelScale, int seatCount, DWORD ruleOptions, int spare6,
                   int ignored7, const MJTableRules& r, const MJ_TileRuleCallbacks& cb)
    : CGameTableBase(tableNo, roomParam, levelScale, seatCount, ruleOptions, spare6, ignored7),
      m_nWallSize(r.nWallSize),
      m_nCopiesPerKind(r.nCopiesPerKind),
      m_nSnapshotRuleA(r.nSnapshotRuleA),
      m_nSnapshotRuleB(r.nSnapshotRuleB),
      m_nKindBound(r.nKindBound),
      m_nKindBase(r.nKindBase),
      m_nSmallBound(r.nSmallBound),
      m_nDiscardSeconds(r.nDiscardSeconds),
      m_nHeaderRuleA(r.nHeaderRuleA),
      m_nHeaderRuleB(r.nHeaderRuleB),
      m_nBidHigh(r.nBidHigh),
      m_nBidLow(r.nBidLow),
      m_nBidDefault(r.nBidDefault),
      m_nClaimSeconds(r.nClaimSeconds),
      m_nSnapshotRuleC(r.nSnapshotRuleC),
      m_dwScoreMask(r.dwScoreMask),
      m_dwScoreMask2(r.dwScoreMask2) {
    // Reset leaves these two words alone, so this is the one place here that gives them a value
    // before the snapshot reports them.
    std::memset(m_nSpareMJ, 0, sizeof m_nSpareMJ);
    // Runs after the initializer list because Reset copies m_nBidDefault into m_nBid. The full
    // form is needed here: the streak, the opening seats and the history get their first values
    // only in that branch.
    CMJTable::Reset(TRUE);
    // The last table built decides the tile rules for the whole process.
    MJ_SetTileRuleCallbacks(cb);
}

CMJTable::~CMJTable() = default;

// With bFull false this clears one round's play and keeps what spans rounds: rights flag, banker
// streak, deal and opening seats, score history. -1 stands for "no seat", "no tile" or "no index",
// since 0 is a valid seat and index.
void CMJTable::Reset(BOOL bFull) {
    CGameTableBase::Reset(bFull);
    if (bFull) {
        m_bRightsFlag = FALSE;
        m_nBankerStreak = 1;
        m_nDealStartSeat = m_nOpeningSeat = -1;
        m_ScoreHistory.Clear();
    }
    std::memset(m_nDice, 0, sizeof m_nDice);
    // BuildWall only appends, so the old wall has to be emptied here before the next one is built.
    m_arrWall.clear();
    std::memset(m_nKindCount, 0, sizeof m_nKindCount);
    std::memset(m_nBankerBlock, 0, sizeof m_nBankerBlock);
    m_nBidCount = 0;
    std::memset(m_BidRing, 0, sizeof m_BidRing);
    m_nBid = m_nBidDefault;
    m_nWallStart = 0;
    m_nFarEnd = -1;
    m_nWildTile = -1;
    m_dwDiscardTick = 0;
    m_nSnapshotSpare = 0;
    m_nWildTile2 = -1;
    m_nFrontDrawn = m_nFarDrawn = 0;
    m_nDrawCursor = 0;
    std::memset(m_dwClaimOptions, 0, sizeof m_dwClaimOptions);
    std::memset(m_dwClaimFlags, 0, sizeof m_dwClaimFlags);
    m_nGangTile = m_nGangSeat = m_nGangFromSeat = -1;
    std::memset(m_nWildDiscards, 0, sizeof m_nWildDiscards);
    m_nWildRunSeat = -1;
    m_nWildRunLength = 0;
    m_nReplacementStreak = 0;
    m_dwGangTick = 0;
    // Clears all four seats, even at a table with fewer, so a list never holds entries from an
    // earlier round.
    for (int s = 0; s < MJ_SEATS; ++s) {
        m_arrPeng[s].clear();
        m_arrChi[s].clear();
        m_arrExposedGang[s].clear();
        m_arrConcealedGang[s].clear();
        m_arrAddedGang[s].clear();
        m_arrDiscards[s].clear();
        m_arrFlowers[s].clear();
        m_HuDetails[s].Clear();
    }
    std::memset(m_nPengFrom, 0, sizeof m_nPengFrom);
    std::memset(m_nChiFrom, 0, sizeof m_nChiFrom);
    std::memset(m_nGangFrom, 0, sizeof m_nGangFrom);
    std::memset(m_nDraws, 0, sizeof m_nDraws);
    std::memset(m_nWinScore, 0, sizeof m_nWinScore);
    m_nWinFrom = m_nFirstWinner = -1;
    m_nWinnerCount = 0;
    m_nWinTile = -1;
    // Drops this one bit and leaves the other status bits as they are.
    m_dwStatus &= ~static_cast<DWORD>(STATUS_AFTER_MELD);
}

// Puts back the values that a full Reset gives the data spanning rounds, without touching the
// wall, melds or claims here.
void CMJTable::ResetRound() {
    CGameTableBase::ResetRound();
    m_nDealStartSeat = m_nOpeningSeat = -1;
    m_bRightsFlag = FALSE;
    m_nBankerStreak = 1;
    m_ScoreHistory.Clear();
}

// The flag is worked out after the base call, so it reflects the user rights as they stand once
// the base has started the round. The answer is the base's own.
int CMJTable::StartRound(int* pSeat, const RoundStartArgs& args) {
    const int r = CGameTableBase::StartRound(pSeat, args);
    m_bRightsFlag = AnyHasFlags(reinterpret_cast<const int*>(m_dwUserRights), Seats(), USER_RIGHT_CLAIM_SKIP);
    return r;
}

// The opening seat is copied from m_nBanker, so the banker has to be chosen before this runs. Both
// seats are set before the base call, so code run from there already sees them.
int CMJTable::PrepareRound(const BYTE* result, int size) {
    m_nDealStartSeat = PickRandomSeat();
    m_nOpeningSeat = m_nBanker;
    return CGameTableBase::PrepareRound(result, size);
}

// A record too short to hold the word adds nothing, and the running total is still answered.
int CMJTable::AccumulateRoundValue(const int32_t* w, int words) {
    if (words > R::W_ROUND_VALUE && w[R::W_ROUND_VALUE] != 0) m_nRoundValue += w[R::W_ROUND_VALUE];
    return m_nRoundValue;
}

// Only round 1 draws a banker at random; in other rounds the current one stays.
int CMJTable::PickBanker() {
    return m_nRoundNo == 1 ? RandomBelow(Seats()) : m_nBanker;
}

// Compares the record's next banker with the present m_nBanker, so it must run before m_nBanker
// changes, and once per result. With banker 2 and streak 1, a next banker of 2 gives streak 2,
// while 3 gives streak 1. A short record counts as next banker 0.
int CMJTable::UpdateBankerStreak(const int32_t* w, int words) {
    const int next = words > R::W_NEXT_BANKER ? w[R::W_NEXT_BANKER] : 0;
    if (next != m_nBanker)
        m_nBankerStreak = 1;
    else
        m_nBankerStreak += 1;
    return m_nBankerStreak;
}

// Answers the next banker without storing it; the streak is updated first, while m_nBanker is
// still the old one.
int CMJTable::PickBankerAfter(const int32_t* w, int words) {
    UpdateBankerStreak(w, words);
    return words > R::W_NEXT_BANKER ? w[R::W_NEXT_BANKER] : 0;
}

void CMJTable::BeginPlay() {
    AddStatus(STATUS_MJ_PLAYING);
}

// Answers for the banker, whatever seat is asked about, and reads the table's members instead of
// the record. The range test protects the four-entry m_nWinScore.
int CMJTable::IsWinnerSide(const int32_t*, int, int) {
    if ((m_dwRoundOutcome & OUTCOME_DRAWN) || m_nWinnerCount <= 0 || m_nBanker < 0 || m_nBanker >= MJ_SEATS)
        return 0;
    return m_nWinScore[m_nBanker] > 0 ? 1 : 0;
}

// A short record or a drawn round passes the banker on. A round that is not drawn but has no
// winner gives seat 0. Otherwise a banker with a positive win score stays, even if others won too,
// and a banker without one hands over to the next seat.
int CMJTable::NextBanker(const int32_t* w, int words) {
    if (words <= R::W_WINNER_COUNT) return NextSeat(m_nBanker);
    if (static_cast<DWORD>(w[R::W_OUTCOME]) & OUTCOME_DRAWN) return NextSeat(m_nBanker);
    if (w[R::W_WINNER_COUNT] == 0) return 0;
    if (m_nBanker >= 0 && m_nBanker < MJ_SEATS && w[R::W_WIN_SCORES + m_nBanker] > 0) return m_nBanker;
    return NextSeat(m_nBanker);
}

int CMJTable::Negate(int) {
    return -8;
}

// Needs a record that reaches the delta words, as their offsets are not checked against its length
// here. The base goes first, so the history takes the deltas as the base left them.
void CMJTable::ApplyResult(int32_t* w, int words) {
    CGameTableBase::ApplyResult(w, words);
    // Round numbers count from 1; round 0 would give column -1 below.
    if (m_nRoundNo < 1) return;
    // The columns are reused in a ring: round 1 goes to column 0, and round ROUNDS + 1 overwrites
    // it. The totals are not reduced when that happens, so they can differ from the sum of the
    // visible columns.
    const int c = (m_nRoundNo - 1) % ScoreHistory::ROUNDS;
    for (int s = 0; s < ScoreHistory::SEATS; ++s) {
        const int32_t v = m_nSilverBase != 0 ? w[R::W_SILVER_DELTAS + s] : w[R::W_SCORE_DELTAS + s];
        m_ScoreHistory.nEntry[s][c] = v;
        // Added as unsigned because signed overflow is undefined in C++.
        m_ScoreHistory.nTotal[s] = static_cast<int32_t>(
            (static_cast<uint32_t>(m_ScoreHistory.nTotal[s]) + static_cast<uint32_t>(v)));
    }
}

// ---- seats and teams ----

int CMJTable::MakeBankerTeams() {
    // Banker against the rest: with banker 2 at four seats the teams are 1, 1, 0, 1. The answer is
    // the number of teams.
    for (int s = 0; s < Seats(); ++s) m_nTeam[s] = s == m_nBanker ? 0 : 1;
    return 2;
}

// Answers the banker, not the randomly picked m_nDealStartSeat that PrepareRound stores and the
// header and snapshot report.
int CMJTable::GetDealStartSeat() {
    return m_nBanker;
}
int CMJTable::GetOpeningSeat() {
    return m_nBanker;
}
int CMJTable::GetBankerSeat() {
    return m_nBanker;
}
int CMJTable::PickRandomSeat() {
    return RandomBelow(Seats());
}

// Walks once round the table from the seat after the given one and reads the kind counts, not the
// wall. The starting seat itself is never answered; -1 means no other seat has tiles.
int CMJTable::FindNextSeatWithTiles(int seat) {
    if (!IsValidSeat(seat)) return -1;
    for (int s = NextSeat(seat); s != seat; s = NextSeat(s))
        for (int k = 0; k < MJ_KIND_SLOTS; ++k)
            if (m_nKindCount[s][k] != 0) return s;
    return -1;
}

// The caller must have put the seat into word CR_SEAT already; it is read from the same record
// that is filled. The tile chosen is the seat's first hand tile in wall order.
int CMJTable::MakeAutoDiscard(int32_t* record, int words) {
    if (record == nullptr || words < AR_WORDS) return 0;
    for (int i = AR_TILES; i < AR_WORDS; ++i) record[i] = -1;
    record[AR_TILE_COUNT] = 1;
    record[AR_MARK] = 1;
    record[AR_TILES] = FirstSeatTile(record[CR_SEAT]);
    return 1;
}

// ---- the wall registry, as far as the records read it ----

int CMJTable::GetSuit(int tile) {
    return MJ_TileSuit(tile, m_dwRuleOptions);
}
int CMJTable::GetValue(int tile) {
    return MJ_TileValue(tile, m_dwRuleOptions);
}

// The order of tiles becomes the wall index that GetWallTile uses. Suit and value are worked out
// once under the current rule options and stored. The answer is the whole wall's size, not just
// the tiles added.
int CMJTable::BuildWall(const int* tiles, int n) {
    for (int i = 0; i < n; ++i)
        m_arrWall.push_back(
            MJWallRecord{tiles[i], GetSuit(tiles[i]), GetValue(tiles[i]), TS_WALL, -1, {-1, 0}});
    return static_cast<int>(m_arrWall.size());
}

// Answers -1 outside the wall, which lets the seat header ask for m_nFarEnd while that is still
// -1.
int CMJTable::GetWallTile(int index) {
    if (index < 0 || index >= static_cast<int>(m_arrWall.size())) return -1;
    return m_arrWall[static_cast<size_t>(index)].nTile;
}

// A tile counts only when its state is TS_HAND and its owner matches, so melded or discarded tiles
// stay out. Unused entries are -1, and tiles beyond n are dropped, so the answer never exceeds n.
int CMJTable::ListSeatTiles(int seat, int* out, int n) {
    for (int i = 0; i < n; ++i) out[i] = -1;
    int k = 0;
    for (const MJWallRecord& r : m_arrWall)
        if (k < n && r.nState == TS_HAND && r.nOwner == seat) out[k++] = r.nTile;
    return k;
}

int CMJTable::FirstSeatTile(int seat) {
    for (const MJWallRecord& r : m_arrWall)
        if (r.nState == TS_HAND && r.nOwner == seat) return r.nTile;
    return -1;
}

// ---- records ----

int CMJTable::GetBaseRecordSize() {
    return TableBaseRecord::SIZE;
}

// Clearing comes before the base fill and the history after it; in another order one would wipe
// the other.
int CMJTable::FillBaseRecord(BYTE* record, int size) {
    if (record == nullptr || size < TableBaseRecord::SIZE) return 0;
    std::memset(record, 0, TableBaseRecord::SIZE);
    if (!CGameTableBase::FillBaseRecord(record, size)) return 0;
    m_ScoreHistory.Store(record, TableBaseRecord::OFF_HISTORY);
    return 1;
}

int CMJTable::GetResultSize() {
    return R::SIZE;
}

int CMJTable::FillResultWords(int32_t* w, int words) {
    CGameTableBase::FillResultWords(w, words);
    // A shorter record gets only the base words, and the call still reports success.
    if (words < R::WORDS) return 1;
    for (int s = 0; s < MJSeats(); ++s) {
        w[R::W_EXPOSED_GANGS + s] = static_cast<int32_t>(m_arrExposedGang[s].size());
        w[R::W_CONCEALED_GANGS + s] = static_cast<int32_t>(m_arrConcealedGang[s].size());
        w[R::W_ADDED_GANGS + s] = static_cast<int32_t>(m_arrAddedGang[s].size());
        w[R::W_FLOWERS + s] = static_cast<int32_t>(m_arrFlowers[s].size());
        w[R::W_WIN_SCORES + s] = m_nWinScore[s];
        w[R::W_WINNERS + s] = m_nWinScore[s] > 0 ? 1 : 0;
    }
    w[R::W_WIN_FROM] = m_nWinFrom;
    w[R::W_FIRST_WINNER] = m_nFirstWinner;
    w[R::W_WIN_TILE] = m_nWinTile;
    w[R::W_BANKER_STREAK] = m_nBankerStreak;
    w[R::W_WINNER_COUNT] = m_nWinnerCount;
    // Must follow the win scores and winner count above, because NextBanker reads them back from
    // this record.
    w[R::W_NEXT_BANKER] = NextBanker(w, words);
    return 1;
}

int CMJTable::GetSeatHeaderSize() {
    return MJSeatHeader::SIZE;
}

int CMJTable::FillSeatHeader(BYTE* record, int size) {
    if (record == nullptr || size < MJSeatHeader::SIZE) return 0;
    // Clears the full size passed in, so bytes that no field covers, and those past the header, go
    // out as zero.
    std::memset(record, 0, static_cast<size_t>(size));
    return FillMJSeatHeader(record, size);
}

int CMJTable::FillMJSeatHeader(BYTE* rec, int size) {
    typedef MJSeatHeader H;
    if (rec == nullptr || size < H::SIZE) return 0;
    std::memcpy(rec + H::OFF_SERIAL, m_szRoundSerial, sizeof m_szRoundSerial);
    MJ_PutWord(rec, H::OFF_ROUND_NO, m_nRoundNo);
    MJ_PutWord(rec, H::OFF_SILVER_BASE, m_nSilverBase);
    MJ_PutWord(rec, H::OFF_SCORE_BASE, m_nScoreBase);
    MJ_PutWord(rec, H::OFF_BANKER, m_nBanker);
    MJ_PutWord(rec, H::OFF_BANKER_STREAK, m_nBankerStreak);
    MJ_PutWord(rec, H::OFF_ACTIVE_SEAT, m_nActiveSeat);
    MJ_PutWord(rec, H::OFF_STATUS, static_cast<int32_t>(m_dwStatus));
    // The win test runs only while the round is being played. The word carries the MJ_CLAIM_HU
    // bit, not a plain 1.
    const bool bankerWins = (m_dwStatus & STATUS_PLAYING) && CanWinWith(m_nBanker, FirstSeatTile(m_nBanker));
    MJ_PutWord(rec, H::OFF_BANKER_CAN_WIN, bankerWins ? MJ_CLAIM_HU : 0);
    MJ_PutWord(rec, H::OFF_DEAL_START, m_nDealStartSeat);
    MJ_PutWord(rec, H::OFF_OPENING_SEAT, m_nOpeningSeat);
    MJ_PutWord(rec, H::OFF_DISCARD_SECONDS, m_nDiscardSeconds);
    MJ_PutWord(rec, H::OFF_HEADER_RULE_A, m_nHeaderRuleA);
    MJ_PutWord(rec, H::OFF_HEADER_RULE_B, m_nHeaderRuleB);
    MJ_PutWord(rec, H::OFF_SILVER_TABLE, m_bSilverTable);
    MJ_PutWord(rec, H::OFF_ALL_REPORTED, m_bAllReported);
    for (int i = 0; i < 4; ++i) MJ_PutWord(rec, H::OFF_DICE + 4 * static_cast<size_t>(i), m_nDice[i]);
    MJ_PutWord(rec, H::OFF_RIGHTS_FLAG, m_bRightsFlag);
    // The rule bit is a prohibition, so it is turned round here: bit set gives 0. The next three
    // words report their bits directly.
    MJ_PutWord(rec, H::OFF_CHI_OFFERED, (m_dwRuleOptions & MJ_RULE_NO_CHI) ? 0 : 1);
    MJ_PutWord(rec, H::OFF_CONCEALED_GANG_SHOWN, (m_dwRuleOptions & MJ_RULE_CONCEALED_GANG_SHOWN) ? 1 : 0);
    MJ_PutWord(rec, H::OFF_WILD_GROUP_OFF, (m_dwRuleOptions & MJ_RULE_WILD_GROUP_OFF) ? 1 : 0);
    MJ_PutWord(rec, H::OFF_SUBSTITUTE_OFF, (m_dwRuleOptions & MJ_RULE_SUBSTITUTE_OFF) ? 1 : 0);
    MJ_PutWord(rec, H::OFF_WALL_START, m_nWallStart);
    MJ_PutWord(rec, H::OFF_FAR_END, m_nFarEnd);
    MJ_PutWord(rec, H::OFF_WILD_TILE, m_nWildTile);
    MJ_PutWord(rec, H::OFF_WILD_TILE2, m_nWildTile2);
    MJ_PutWord(rec, H::OFF_FAR_END_TILE, GetWallTile(m_nFarEnd));
    MJ_PutWord(rec, H::OFF_FAR_DRAWN, m_nFarDrawn);
    MJ_PutWord(rec, H::OFF_DRAW_CURSOR, m_nDrawCursor);
    MJ_PutWord(rec, H::OFF_CLAIM_SECONDS, m_nClaimSeconds);
    MJ_PutWord(rec, H::OFF_FIXED_WORD, 2);
    return 1;
}

int CMJTable::GetSnapshotSize() {
    return S::SIZE;
}

// Writes what is the same for every viewer; FillSnapshot adds the hand and banker block
// afterwards.
int CMJTable::FillSnapshotWords(int32_t* w, int words) {
    CGameTableBase::FillSnapshotWords(w, words);
    if (words < S::WORDS) return 1;
    for (int i = 0; i < 4; ++i) w[S::W_DICE + i] = m_nDice[i];
    // The order of this list is the order of the words in the record, so entries must not be
    // moved. The same holds for the spare and draws lists below.
    const int rules[15] = {m_nWallSize,    m_nCopiesPerKind, m_nSnapshotRuleA, m_nSnapshotRuleB,
                           m_nKindBound,   m_nKindBase,      m_nSmallBound,    m_nDiscardSeconds,
                           m_nHeaderRuleA, m_nHeaderRuleB,   m_nBidHigh,       m_nBidLow,
                           m_nBidDefault,  m_nDealStartSeat, m_nOpeningSeat};
    for (int i = 0; i < 15; ++i) w[S::W_RULES + i] = rules[i];
    // Also covers the banker block, so anyone but the banker receives -1 there.
    for (int i = S::W_BANKER_BLOCK; i < S::W_BID_COUNT; ++i) w[i] = -1;  // hands filled per viewer
    w[S::W_BID_COUNT] = m_nBidCount;
    // Bids go out in slot order, seven words each: word 3 of slot 2 lands at offset 17.
    for (int b = 0; b < BID_RECORDS; ++b)
        for (int i = 0; i < BID_WORDS; ++i) w[S::W_BIDS + BID_WORDS * b + i] = m_BidRing[b][i];
    w[S::W_BID] = m_nBid;
    w[S::W_BID + 1] = m_nWallStart;
    w[S::W_BID + 2] = m_nFarEnd;
    w[S::W_BID + 3] = m_nWildTile;
    const int32_t spare[7] = {m_nSnapshotSpare,
                              m_nClaimSeconds,
                              m_nSnapshotRuleC,
                              static_cast<int32_t>(m_dwScoreMask),
                              static_cast<int32_t>(m_dwScoreMask2),
                              m_nSpareMJ[0],
                              m_nSpareMJ[1]};
    for (int i = 0; i < 7; ++i) w[S::W_SPARE + i] = spare[i];
    const int32_t draws[6] = {m_bRightsFlag, m_nBankerStreak, m_nWildTile2,
                              m_nFrontDrawn, m_nFarDrawn,     m_nDrawCursor};
    for (int i = 0; i < 6; ++i) w[S::W_RIGHTS_FLAG + i] = draws[i];
    for (int s = 0; s < MJ_SEATS; ++s) {
        w[S::W_CLAIM_OPTIONS + s] = static_cast<int32_t>(m_dwClaimOptions[s]);
        w[S::W_CLAIM_FLAGS + s] = static_cast<int32_t>(m_dwClaimFlags[s]);
        // Sits between the gang words (0 to 2) and the wild run (7 and 8): seat 3 uses offset 6.
        w[S::W_GANG + 3 + s] = m_nWildDiscards[s];
    }
    w[S::W_GANG] = m_nGangTile;
    w[S::W_GANG + 1] = m_nGangSeat;
    w[S::W_GANG + 2] = m_nGangFromSeat;
    w[S::W_GANG + 7] = m_nWildRunSeat;
    w[S::W_GANG + 8] = m_nWildRunLength;
    w[S::W_GANG + 9] = m_nReplacementStreak;
    for (int a = 0; a < MJ_SEATS; ++a)
        for (int b = 0; b < MJ_SEATS; ++b) {
            // Three 4 by 4 tables in a row, 16 words each. Entry [2][1] lands at offset 9 for
            // peng, 25 for chi and 41 for gang.
            w[S::W_CLAIM_MATRICES + 4 * a + b] = m_nPengFrom[a][b];
            w[S::W_CLAIM_MATRICES + 16 + 4 * a + b] = m_nChiFrom[a][b];
            w[S::W_CLAIM_MATRICES + 32 + 4 * a + b] = m_nGangFrom[a][b];
        }
    FillMeldSection(w + S::W_MELDS, words - S::W_MELDS);
    for (int s = 0; s < ScoreHistory::SEATS; ++s) {
        for (int c = 0; c < ScoreHistory::ROUNDS; ++c)
            w[S::W_HISTORY + ScoreHistory::ROUNDS * s + c] = m_ScoreHistory.nEntry[s][c];
        w[S::W_HISTORY_TOTALS + s] = m_ScoreHistory.nTotal[s];
    }
    return 1;
}

// Writes the five meld lists, then discards and flowers, each as fixed slots followed by a count
// per seat. It needs the whole space up to the history, and writes nothing and answers 0 when
// given less.
int CMJTable::FillMeldSection(int32_t* out, int words) {
    const int need = S::W_HISTORY - S::W_MELDS;
    if (out == nullptr || words < need) return 0;
    // This order fixes each list's place in the record.
    const std::vector<MJMeldRecord>* lists[5] = {m_arrPeng, m_arrChi, m_arrExposedGang, m_arrConcealedGang,
                                                 m_arrAddedGang};
    int32_t* p = out;
    for (const std::vector<MJMeldRecord>* list : lists) {
        for (int s = 0; s < MJ_SEATS; ++s) {
            const int n = s < MJSeats() ? static_cast<int>(list[s].size()) : 0;
            // Only the first MELDS_PER_SEAT melds fit. The count written later is this reduced
            // number, so a reader never looks past the slots.
            const int kept = n < S::MELDS_PER_SEAT ? n : S::MELDS_PER_SEAT;
            for (int m = 0; m < S::MELDS_PER_SEAT; ++m) {
                // A meld takes seven words, the same as BID_WORDS: seat 0's meld 2 starts at word
                // 14.
                int32_t* rec = p + (S::MELDS_PER_SEAT * s + m) * BID_WORDS;
                if (m < kept) {
                    const MJMeldRecord& r = list[s][static_cast<size_t>(m)];
                    for (int i = 0; i < 4; ++i) rec[i] = r.nTiles[i];
                    rec[4] = r.nOtherSeat;
                    rec[5] = r.nSpare[0];
                    rec[6] = r.nSpare[1];
                } else {
                    // An empty slot looks like a meld with no tiles and no other seat; its spare
                    // words are 0, not -1.
                    for (int i = 0; i < 5; ++i) rec[i] = -1;
                    rec[5] = rec[6] = 0;
                }
            }
            p[MJ_SEATS * S::MELDS_PER_SEAT * BID_WORDS + s] = kept;
        }
        // MELD_LIST_WORDS has to equal the slots plus the four counts, or the following lists
        // shift.
        p += S::MELD_LIST_WORDS;
    }
    const std::vector<int>* tiles[2] = {m_arrDiscards, m_arrFlowers};
    for (const std::vector<int>* list : tiles) {
        for (int s = 0; s < MJ_SEATS; ++s) {
            const int n = s < MJSeats() ? static_cast<int>(list[s].size()) : 0;
            const int kept = n < S::TILES_PER_LIST ? n : S::TILES_PER_LIST;
            // Keeps the earliest tiles when a list is longer than its slots.
            for (int i = 0; i < S::TILES_PER_LIST; ++i)
                p[S::TILES_PER_LIST * s + i] = i < kept ? list[s][static_cast<size_t>(i)] : -1;
            p[MJ_SEATS * S::TILES_PER_LIST + s] = kept;
        }
        p += MJ_SEATS * S::TILES_PER_LIST + MJ_SEATS;
    }
    return 1;
}

// Builds the record for one viewer. Words are gathered in a local vector first, so a record that
// is null or too short is left untouched.
int CMJTable::FillSnapshot(BYTE* record, int size, int seat, BOOL bNoHand) {
    if (record == nullptr || size < S::SIZE) return 0;
    std::vector<int32_t> w(S::WORDS, 0);
    FillSnapshotWords(w.data(), S::WORDS);
    // Only the banker gets this block, even with bNoHand set. The test for seat >= 0 matters
    // because a viewer of -1 would otherwise match a table whose m_nBanker is -1.
    if (seat == m_nBanker && seat >= 0)
        for (int i = 0; i < BANKER_BLOCK_WORDS; ++i)
            w[static_cast<size_t>(S::W_BANKER_BLOCK + i)] = m_nBankerBlock[i];
    // Fills just the viewer's own 64-word hand; seat 2 starts at offset 128. The other hands keep
    // their -1, so no viewer learns them from here, and a viewer without a seat gets none.
    if (seat >= 0 && seat < MAX_SEATS && !bNoHand)
        ListSeatTiles(seat, &w[S::W_HANDS + 64 * static_cast<size_t>(seat)], 64);
    MJ_StoreWords(record, w.data(), S::WORDS);
    return 1;
}
