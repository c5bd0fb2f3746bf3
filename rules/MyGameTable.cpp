// The variant's table: construction, resets, round set-up and its records.
#include "rules/MyGameTable.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/base/Clock.h"
#include "util/FrameUtil.h"

// Values and enabling bits; the names travel in the round result.
const MyHuType g_MyHuTypes[MY_HU_TYPES] = {
    {"放冲", 2, MJ_WIN_DISCARD},
    {"自摸", 2, MJ_WIN_SELF_DRAWN},
    {"抢杠", 2, MJ_WIN_ROB_GANG},
    {"自摸，硬摸", 4, MJ_WIN_SELF_DRAWN},
    {"门清", 2, MJ_ITEM_CONCEALED_HAND},
    {"4癞子", 2, MJ_ITEM_FOUR_WILD},
    {"7对", 8, MJ_HU_SEVEN_PAIRS},
    {"将一色", 2, MJ_HU_ALL_258},
    {"风一色", 2, MJ_HU_ALL_HONORS},
    {"杠开", 2, MJ_ITEM_REPLACEMENT_WIN},
    {"海底捞月", 2, MJ_ITEM_LAST_TILE},
    {"碰碰胡", 4, MJ_ITEM_ALL_TRIPLETS},
    {"清一色", 2, MJ_ITEM_ONE_SUIT},
    {"全求人", 2, MJ_ITEM_SINGLE_MELDED_WAIT},
    {"凑一色", 1, MJ_ITEM_MY_MIXED_ONE_SUIT},
    {"乱一色", 3, MJ_ITEM_MY_MIXED_SUITS},
    {"杠上炮", 2, MJ_ITEM_MY_GANG_FIRED},
    {"四张", 2, MJ_ITEM_MY_FOUR_TILES},
    {"无癞", 2, MJ_WIN_DISCARD},
};

// ---- tile order, flowers, shuffle ----

int MJ_MyNextTile(int tile) {
    // Suited ids run 9 to a copy and 36 to a suit, so 8, 17, 26 and 35 are the nines of the first
    // suit and wrap to its one. Honours start at 108 with 7 to a copy. A wrap gives a first-copy
    // id while the default stays in the same copy (27 gives 28), so compare results by kind, not
    // by id.
    switch (tile) {
        case 8:
        case 17:
        case 26:
        case 35:
            return 0;
        case 44:
        case 53:
        case 62:
        case 71:
            return 36;
        // North and the red dragon share one successor: 111 skips 112 and gives 113, which keeps
        // the red dragon out of the cycle.
        case 80:
        case 89:
        case 98:
        case 107:
            return 72;
        case 111:
        case 118:
        case 125:
        case 132:  // north
        case 112:
        case 119:
        case 126:
        case 133:  // red dragon: never wild itself
            return 113;
        case 114:
        case 121:
        case 128:
        case 135:
            return 108;
        default:
            return tile + 1;
    }
}

int MJ_MyPrevTile(int tile) {
    // Only first-copy ids need an entry, the ones MJ_MyNextTile returns at a wrap. Other copies
    // can use the default: 9 gives 8, still the nine of the same suit. 113 steps back over the red
    // dragon to north, the reverse of the skip in MJ_MyNextTile.
    switch (tile) {
        case 0:
            return 8;
        case 36:
            return 44;
        case 72:
            return 80;
        case 108:
            return 114;
        case 113:
            return 111;
        default:
            return tile - 1;
    }
}

int MJ_MyIsFlowerKind(int kind, int w1, int w2, DWORD rule) {
    // Without a wild tile the pizi "kind" is that of tile -2; a kind <= 0 is
    // no tile at all and never a flower.
    if (kind <= 0) return 0;
    // Three groups count as flowers: the wild kinds, the red dragon, and the kind just before w1.
    // With w1 at 5 the last is the kind of tile 4; with w1 at 113 it is north, since MJ_MyPrevTile
    // skips the red dragon.
    if (MJ_CallWildKind(kind, w1, w2, rule)) return 1;
    if (kind == MJ_GetTileKind(CMyGameTable::RED_DRAGON_TILE, rule)) return 1;
    return kind == MJ_GetTileKind(MJ_MyPrevTile(w1), rule) ? 1 : 0;
}

// Draws n ids without replacement from a fixed starting row of 136 and returns how many were
// written to order, which may be fewer than asked.
int MJ_MyShuffleTiles(int* order, int n, int k) {
    enum { START = 136 };
    int start[START];
    int m = 0;
    // Ids 0 to 111 are the 108 suited tiles plus the four winds of the first copy; the two loops
    // below add 12 winds and 12 dragons, which makes 136.
    for (int id = 0; id < 112; ++id) start[m++] = id;
    // Winds of the second to fourth copy, then every dragon.
    for (int copy = 1; copy < 4; ++copy)
        for (int v = 0; v < 4; ++v) start[m++] = 108 + 7 * copy + v;
    for (int copy = 0; copy < 4; ++copy)
        for (int v = 4; v < 7; ++v) start[m++] = 108 + 7 * copy + v;
    // The cap also keeps left at 1 or more in the draw loop, so the modulo never divides by zero.
    if (n > START) n = START;
    if (n < 0) n = 0;
    // This reseeds the rand sequence of the whole process. k is widened before the multiplication
    // so that the product cannot overflow an int.
    srand(static_cast<unsigned>(PlatTime() + static_cast<int64_t>(k) * 1000));
    int left = START;
    for (int i = 0; i < n; ++i) {
        const int r = rand() % left;
        order[i] = start[r];
        // Closes the gap left by the drawn id, so the first left entries are always the undrawn
        // ones. Source and target overlap, hence memmove; drawing the last entry moves zero bytes.
        std::memmove(start + r, start + r + 1, sizeof(int) * static_cast<size_t>(left - r - 1));
        --left;
    }
    return n;
}

// ---- construction ----

namespace {
MJTableRules MyRules() {
    MJTableRules r;
    // 27 suited and 7 honour kinds times four copies. It equals START in MJ_MyShuffleTiles, which
    // never returns more than that, so change the two together.
    r.nWallSize = 136;
    r.nCopiesPerKind = 4;
    r.nSnapshotRuleA = 32;
    r.nSnapshotRuleB = 0;
    r.nKindBound = 49;
    r.nKindBase = 10;
    r.nSmallBound = 10;
    r.nIgnored = 0;
    r.nDiscardSeconds = 15;
    r.nHeaderRuleA = INT32_MAX;
    r.nHeaderRuleB = 2;
    r.nBidHigh = 400;
    r.nBidLow = 0;
    r.nBidDefault = 100;
    r.nClaimSeconds = 4;
    r.nSnapshotRuleC = 100;
    r.dwScoreMask = MY_SCORE_MASK;
    r.dwScoreMask2 = 0;
    return r;
}

MJ_TileRuleCallbacks MyCallbacks() {
    MJ_TileRuleCallbacks cb;
    cb.pfnSuit = &MJ_GetTileSuit;
    cb.pfnValue = &MJ_GetTileValue;
    // The one callback defined in this file; through it the kind before w1 and the red dragon
    // count as flowers besides the wild tiles.
    cb.pfnFlowerKind = &MJ_MyIsFlowerKind;
    cb.pfnHonorKind = &MJ_IsHonorKind;
    cb.pfnWildKind = &MJ_IsWildKind;
    cb.pfnSubstituteKind = &MJ_DefaultSubstituteKind;
    return cb;
}
}  // namespace

CMyGameTable::CMyGameTable() : CMJTable(-1, -1, 1, 4, MY_RULE_OPTIONS, 0, 3, MyRules(), MyCallbacks()) {
    // The base constructor cannot reach this class's override, so the variant's own fields get
    // their first values here. The two limits are set afterwards so that the reset cannot undo
    // them.
    Reset(TRUE);
    m_nSearchLimit = SEARCH_LIMIT;
    m_nMinWinScore = 1;
}

CMyGameTable::~CMyGameTable() {
    // The qualified name states which version runs: an override in a derived class is not called
    // from here.
    CMyGameTable::Reset(TRUE);
}

void CMyGameTable::Reset(BOOL bFull) {
    // The base is reset first, then the variant's fields. bFull matters only to the base;
    // everything below is cleared in both modes.
    CMJTable::Reset(bFull);
    // -1 means no pizi, because 0 is a real tile id.
    m_nPiziTile = -1;
    std::memset(m_bAnswered, 0, sizeof m_bAnswered);
    std::memset(m_nClaimPriority, 0, sizeof m_nClaimPriority);
    m_bFlowerLaid = 0;
    std::memset(m_nFlowerExp, 0, sizeof m_nFlowerExp);
    std::memset(m_nWildMelded, 0, sizeof m_nWildMelded);
    std::memset(m_nGangExp, 0, sizeof m_nGangExp);
    m_nQuadKinds = 0;
    m_nGangChain = 0;
}

int CMyGameTable::PiziKind() {
    // Returns 0 for no pizi, a value MJ_MyIsFlowerKind rejects as no tile.
    return m_nPiziTile >= 0 ? GetKind(m_nPiziTile) : 0;
}

// ---- round set-up ----

int CMyGameTable::ChooseBanker() {
    // The base call comes first; the pizi is then read at m_nFarEnd as it stands after that call.
    // A negative position, as GetFarEnd gives without the wild rule, means no pizi.
    const int r = CMJTable::ChooseBanker();
    if (m_nFarEnd < 0) {
        m_nPiziTile = -1;
    } else {
        const int t = GetWallTile(m_nFarEnd);
        // A turned red dragon is replaced by north. MJ_MyNextTile leads from both to 113, so the
        // successor stays the same, and MJ_MyPrevTile leads from 113 back to north.
        m_nPiziTile = GetKind(t) == RED_DRAGON_KIND ? NORTH_WIND_TILE : t;
    }
    return r;
}

int CMyGameTable::GetWallStart() {
    const int d1 = m_nDice[0], d2 = m_nDice[1];
    const int m = d1 < d2 ? d1 : d2;
    const int seats = Seats() > 0 ? Seats() : MJ_SEATS;
    const int p = m_nWallSize / seats;
    int counted = 0;
    // Counts seats from the banker, who is number one, by the dice total modulo 4: remainder 1 is
    // the banker, 2 the next seat, 3 the one after, 0 the previous seat.
    switch (d1 + d2) {
        case 1:
        case 5:
        case 9:
            counted = m_nBanker;
            break;
        case 2:
        case 6:
        case 10:
            counted = NextSeat(m_nBanker);
            break;
        case 3:
        case 7:
        case 11:
            counted = NextSeat(NextSeat(m_nBanker));
            break;
        case 4:
        case 8:
        case 12:
            counted = PrevSeat(m_nBanker);
            break;
        default:
            counted = 0;
            break;
    }
    static const int kSegment[4] = {3, 0, 1, 2};
    const int seg = counted >= 0 && counted < 4 ? kSegment[counted] : kSegment[0];
    // With 136 tiles and four seats p is 34. Dice 2 and 3 with banker 0 count to seat 0, segment
    // 3, so start is 4 + 102 = 106. 2 * m is always even, so only an odd p can call for the
    // rounding.
    int start = 2 * m + seg * p;
    if (start % 2 != 0) start += 1;
    // Brings the start into 0 to m_nWallSize - 1; an empty wall gives 0 instead of a division by
    // zero.
    return m_nWallSize > 0 ? ((start % m_nWallSize) + m_nWallSize) % m_nWallSize : 0;
}

int CMyGameTable::GetFarEnd() {
    if (!(m_dwRuleOptions & MJ_RULE_WILD)) return -1;
    const int m = m_nDice[0] < m_nDice[1] ? m_nDice[0] : m_nDice[1];
    // Takes back the 2 * m that GetWallStart added, so the dice and m_nWallStart must already be
    // set. In the example there, 106 - 4 = 102, the first position of the segment.
    const int pos = m_nWallStart - 2 * m;
    // The position is returned even when it lies outside the wall; only the write to the record is
    // guarded.
    if (pos >= 0 && pos < static_cast<int>(m_arrWall.size())) {
        m_arrWall[static_cast<size_t>(pos)].nState = TS_WALL;
        m_arrWall[static_cast<size_t>(pos)].nOwner = -1;
    }
    return pos;
}

int CMyGameTable::ShuffleWall() {
    const CTableUser* p = m_pSeatPlayer[0];
    // The two seed digits of the player in seat 0 form one number, so ones 3 and tens 4 give 43.
    // An empty seat gives 0.
    const int k = p ? p->m_nSeedOnes + 10 * p->m_nSeedTens : 0;
    std::vector<int> order(static_cast<size_t>(m_nWallSize > 0 ? m_nWallSize : 0), -1);
    // n can be smaller than the vector, whose remaining entries stay -1, so BuildWall gets the
    // count and not the vector's size.
    const int n = MJ_MyShuffleTiles(order.data(), static_cast<int>(order.size()), k);
    return BuildWall(order.data(), n);
}

int CMyGameTable::CheckWall() {
    int counts[MJ_KIND_SLOTS] = {};
    for (const MJWallRecord& r : m_arrWall) {
        const int k = GetKind(r.nTile);
        if (r.nTile >= 0 && MJ_IsValidKindIndex(k)) counts[k] += 1;
    }
    // Every kind up to the last dragon (37) holds its four copies.
    const int last = GetKind(135);
    // Kinds ending in 0 are gaps between the suits and are skipped. One missing or surplus tile of
    // a checked kind is enough to fail the wall.
    for (int k = 1; k <= last && k < MJ_KIND_SLOTS; ++k)
        if (k % 10 != 0 && counts[k] != m_nCopiesPerKind) return 0;
    return 1;
}

int CMyGameTable::NextBanker(const int32_t* w, int words) {
    typedef MJResultHeader Header;
    if (w == nullptr || words <= Header::W_WINNER_COUNT) return m_nBanker;
    // A drawn round keeps the banker, as does a missing or too short result. This must come before
    // the winner count is looked at.
    if (static_cast<DWORD>(w[Header::W_OUTCOME]) & OUTCOME_DRAWN) return m_nBanker;
    const int n = w[Header::W_WINNER_COUNT];
    if (n == 1) return w[Header::W_FIRST_WINNER];
    // With several winners no single one can take over, so the seat in W_WIN_FROM becomes banker.
    // A count of zero without the drawn flag falls through to seat 0.
    if (n >= 2) return w[Header::W_WIN_FROM];
    return 0;
}

int CMyGameTable::NextTile(int tile) {
    return MJ_MyNextTile(tile);
}

// ---- records ----

int CMyGameTable::GetSeatHeaderSize() {
    return MySeatView::SIZE;
}

int CMyGameTable::FillSeatHeader(BYTE* record, int size) {
    // No seat and hidden tiles: the hand field is filled with -1 throughout.
    return FillSeatHeader(record, size, -1, TRUE);
}

int CMyGameTable::FillSeatHeader(BYTE* rec, int size, int seat, BOOL bHide) {
    typedef MySeatView V;
    if (rec == nullptr || size < V::SIZE) return 0;
    std::memset(rec, 0, static_cast<size_t>(size));
    FillMJSeatHeader(rec, size);
    for (int s = 0; s < MJ_SEATS; ++s) {
        // The number of tiles is written for every seat in play, even when bHide keeps the hand
        // itself back. Unused seats get 0.
        const int n = s < MJSeats() ? SumArray(m_nKindCount[s], MJ_KIND_SLOTS) : 0;
        MJ_PutWord(rec, V::OFF_TILE_COUNTS + 4 * static_cast<size_t>(s), n);
    }
    int hand[V::HAND_TILES];
    // -1 marks an empty place, since 0 would read as a tile.
    FillMinusOne(hand, V::HAND_TILES);
    if (!bHide && IsSeat(seat)) ListSeatTiles(seat, hand, V::HAND_TILES);
    for (int i = 0; i < V::HAND_TILES; ++i)
        MJ_PutWord(rec, V::OFF_HAND + 4 * static_cast<size_t>(i), hand[i]);
    for (int s = 0; s < MJ_SEATS; ++s) {
        const std::vector<int>& list = m_arrFlowers[s];
        const int kept =
            static_cast<int>(list.size()) < V::FLOWER_TILES ? static_cast<int>(list.size()) : V::FLOWER_TILES;
        for (int i = 0; i < V::FLOWER_TILES; ++i)
            MJ_PutWord(rec, V::OFF_FLOWERS + 4 * static_cast<size_t>(V::FLOWER_TILES * s + i),
                       i < kept ? list[static_cast<size_t>(i)] : -1);
        // Stores the number of flowers written, not the length of the list, so the count never
        // exceeds the FLOWER_TILES places of the seat.
        MJ_PutWord(rec, V::OFF_FLOWER_COUNTS + 4 * static_cast<size_t>(s), kept);
    }
    return 1;
}

int CMyGameTable::GetSnapshotSize() {
    return MyTableState::SIZE;
}

int CMyGameTable::FillSnapshot(BYTE* rec, int size, int seat, BOOL bHide) {
    typedef MyTableState T;
    if (rec == nullptr || size < T::SIZE) return 0;
    std::memset(rec, 0, static_cast<size_t>(size));
    // Passes the size of the seat view, not of the whole record, because FillSeatHeader clears as
    // many bytes as it is told.
    FillSeatHeader(rec, MySeatView::SIZE, seat, bHide);
    std::vector<int32_t> melds(T::MELD_BYTES / 4, 0);
    const int r = FillMeldSection(melds.data(), static_cast<int>(melds.size()));
    MJ_StoreWords(rec + T::OFF_MELDS, melds.data(), static_cast<int>(melds.size()));
    for (int s = 0; s < MAX_SEATS; ++s)
        MJ_PutWord(rec, T::OFF_SEAT_STATES + 4 * static_cast<size_t>(s),
                   static_cast<int32_t>(m_dwSeatState[s]));
    m_ScoreHistory.Store(rec, T::OFF_HISTORY);
    // The return value is that of the meld section, so it can differ from the plain 1 of the other
    // fillers.
    return r;
}

int CMyGameTable::GetResultSize() {
    return MyRoundResult::SIZE;
}

int CMyGameTable::FillResult(BYTE* result, int size) {
    typedef MyRoundResult M;
    if (result == nullptr || size < M::SIZE) return 0;
    std::memset(result, 0, static_cast<size_t>(size));
    std::vector<int32_t> w(M::WORDS, 0);
    for (int s = 0; s < MJ_SEATS; ++s) {
        w[static_cast<size_t>(M::OFF_TILE_COUNTS / 4 + s)] = SumArray(m_nKindCount[s], MJ_KIND_SLOTS);
        ListSeatTiles(s, &w[M::OFF_HANDS / 4 + 32 * static_cast<size_t>(s)], 32);
    }
    // Clears the member itself, not just the copy in the record, so the hu values of a drawn round
    // are gone for later readers too.
    if (m_dwRoundOutcome & OUTCOME_DRAWN) std::memset(m_nHuValues, 0, sizeof m_nHuValues);
    for (int s = 0; s < MJ_SEATS; ++s) {
        for (int i = 0; i < MY_HU_ROW; ++i)
            w[static_cast<size_t>(M::OFF_HU_VALUES / 4 + MY_HU_ROW * s + i)] = m_nHuValues[s][i];
        w[static_cast<size_t>(M::OFF_FLOWER_EXP / 4 + s)] = m_nFlowerExp[s];
    }
    // The header last: its filler runs the settlement, which writes the
    // gang payments beside it.
    FillResultWords(w.data(), M::WORDS);
    // The names go straight into result, not through w, so they are written after this copy.
    MJ_StoreWords(result, w.data(), M::WORDS);
    // The names are text in their own field.
    char* names = reinterpret_cast<char*>(result) + M::OFF_NAMES;
    size_t at = 0;
    for (int k = 0; k < MY_HU_TYPES; ++k) {
        const char* name = g_MyHuTypes[k].szName;
        const size_t len = strnlen(name, sizeof g_MyHuTypes[k].szName);
        // Stops before a name that would not fit with its separator. At least the last byte stays
        // zero from the memset, so the text is terminated even when names are dropped.
        if (at + len + 1 >= static_cast<size_t>(M::NAMES_BYTES)) break;
        std::memcpy(names + at, name, len);
        at += len;
        if (k + 1 < MY_HU_TYPES) names[at++] = '|';
    }
    return 1;
}

// ---- the process-wide tables ----

CMyGameTable& MJ_GetFirstRulesTable() {
    // Built on the first call and kept until the process ends.
    static CMyGameTable table;
    return table;
}

CMyGameTable& MJ_GetRulesTable() {
    // Forces the first table to be built before this one; statics are destroyed in reverse order,
    // so the first also outlives it.
    MJ_GetFirstRulesTable();
    // A separate object with the same rules; nothing set on one table shows in the other's fields.
    static CMyGameTable table;
    return table;
}
