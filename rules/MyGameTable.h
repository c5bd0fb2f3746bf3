// This game's own rules table on top of the generic mahjong table: the pizi
// and flower kinds, claim priorities, the five winning hands and their
// search, the 19 hu types and the payments, draws, time-outs and melds.
//
// Start-up order. The client keeps two process-wide tables, built around
// the application object: main() calls MJ_GetFirstRulesTable() before it
// constructs the application object and MJ_GetRulesTable() after it. Both
// are built on first use (never by static initialisation across translation
// units), so the order is the order of those calls; the second one is the
// table the client asks its rule questions. Each construction installs the
// same six tile-rule callbacks.
#pragma once

#include <cstdint>

#include "rules/MJTable.h"
#include "rules/MJWinTests.h"
#include "rules/TableRecords.h"

// ---- the variant's records (fixed little-endian layouts, byte offsets) ----

// One seat's view of the table.
struct MySeatView {
    static constexpr int SIZE = 948;
    static constexpr int OFF_HEADER = 0;         // MJSeatHeader
    static constexpr int OFF_TILE_COUNTS = 196;  // 4 words
    static constexpr int OFF_HAND = 212;         // 32 tile ids
    static constexpr int OFF_FLOWERS = 340;      // 4 seats x 36 tile ids
    static constexpr int OFF_FLOWER_COUNTS = 916;
    static constexpr int OFF_ZERO = 932;
    static constexpr int HAND_TILES = 32;
    static constexpr int FLOWER_TILES = 36;
    uint8_t bytes[SIZE];
};
static_assert(sizeof(MySeatView) == 948, "MySeatView is 948 bytes");
static_assert(MySeatView::OFF_TILE_COUNTS == MJSeatHeader::SIZE, "counts follow the seat header");
static_assert(MySeatView::OFF_HAND + 4 * MySeatView::HAND_TILES == MySeatView::OFF_FLOWERS, "flowers at 340");
static_assert(MySeatView::OFF_FLOWERS + 4 * 4 * MySeatView::FLOWER_TILES == MySeatView::OFF_FLOWER_COUNTS,
              "flower counts at 916");
static_assert(MySeatView::OFF_ZERO + 16 == MySeatView::SIZE, "16 zero bytes end it");

// The whole table for a seat that joins or re-joins.
struct MyTableState {
    static constexpr int SIZE = 6660;
    static constexpr int OFF_SEAT_VIEW = 0;
    static constexpr int OFF_MELDS = 948;  // the mahjong table's meld section
    static constexpr int MELD_BYTES = 4672;
    static constexpr int OFF_SEAT_STATES = 5620;  // 8 words
    static constexpr int OFF_HISTORY = 5652;      // 240 words
    static constexpr int OFF_HISTORY_TOTALS = 6612;
    static constexpr int OFF_ZERO = 6644;
    uint8_t bytes[SIZE];
};
static_assert(sizeof(MyTableState) == 6660, "MyTableState is 6660 bytes");
static_assert(MyTableState::OFF_MELDS == MySeatView::SIZE, "melds follow the seat view");
static_assert(MyTableState::OFF_MELDS + MyTableState::MELD_BYTES == MyTableState::OFF_SEAT_STATES,
              "seat states at 5620");
static_assert(MyTableState::OFF_HISTORY + ScoreHistory::OFF_TOTALS == MyTableState::OFF_HISTORY_TOTALS,
              "history totals at 6612");
static_assert(MyTableState::OFF_ZERO + 16 == MyTableState::SIZE, "16 zero bytes end it");

// The end of a hand.
struct MyRoundResult {
    static constexpr int SIZE = 2624;
    static constexpr int WORDS = 656;
    static constexpr int OFF_HEADER = 0;  // MJResultHeader, written last
    static constexpr int OFF_TILE_COUNTS = 688;
    static constexpr int OFF_HANDS = 704;  // 4 seats x 32 tile ids
    static constexpr int OFF_NAMES = 1216;
    static constexpr int NAMES_BYTES = 1024;
    static constexpr int OFF_HU_VALUES = 2240;  // 4 seats x 21 words
    static constexpr int OFF_FLOWER_EXP = 2576;
    static constexpr int OFF_GANG_PAY = 2592;
    static constexpr int OFF_ZERO = 2608;
    static constexpr int W_GANG_PAY = OFF_GANG_PAY / 4;  // 648
    uint8_t bytes[SIZE];
};
static_assert(sizeof(MyRoundResult) == 2624, "MyRoundResult is 2624 bytes");
static_assert(MyRoundResult::OFF_TILE_COUNTS == MJResultHeader::SIZE, "the header comes first");
static_assert(MyRoundResult::OFF_HANDS + 4 * 4 * 32 == MyRoundResult::OFF_NAMES, "names at 1216");
static_assert(MyRoundResult::OFF_NAMES + MyRoundResult::NAMES_BYTES == MyRoundResult::OFF_HU_VALUES,
              "hu values at 2240");
static_assert(MyRoundResult::OFF_HU_VALUES + 4 * 84 == MyRoundResult::OFF_FLOWER_EXP,
              "flower exponents at 2576");
static_assert(MyRoundResult::W_GANG_PAY == 648 && MyRoundResult::OFF_ZERO + 16 == MyRoundResult::SIZE,
              "gang payments at word 648, 16 zero bytes end it");

// This game's rule option word.
constexpr DWORD MY_RULE_OPTIONS = MJ_RULE_WILD | MJ_RULE_WILD_NEXT;

// ---- the hu types ----

enum : int {
    MY_HU_DISCARD = 0,        // 放冲
    MY_HU_SELF_DRAWN = 1,     // 自摸
    MY_HU_ROB_GANG = 2,       // 抢杠
    MY_HU_HARD_SELF = 3,      // 自摸，硬摸
    MY_HU_CONCEALED = 4,      // 门清
    MY_HU_FOUR_WILDS = 5,     // 4癞子
    MY_HU_SEVEN_PAIRS = 6,    // 7对
    MY_HU_ALL_258 = 7,        // 将一色
    MY_HU_ALL_HONORS = 8,     // 风一色
    MY_HU_GANG_DRAW = 9,      // 杠开
    MY_HU_LAST_TILE = 10,     // 海底捞月
    MY_HU_ALL_TRIPLETS = 11,  // 碰碰胡
    MY_HU_ONE_SUIT = 12,      // 清一色
    MY_HU_ALL_MELDED = 13,    // 全求人
    MY_HU_MIXED_ONE = 14,     // 凑一色
    MY_HU_MIXED = 15,         // 乱一色 (halves the fan)
    MY_HU_GANG_FIRED = 16,    // 杠上炮
    MY_HU_FOUR_TILES = 17,    // 四张
    MY_HU_NO_WILD = 18,       // 无癞
    MY_HU_TYPES = 19,
    MY_HU_ROW = 21,  // words per seat in m_nHuValues
};

struct MyHuType {
    char szName[15];  // GBK
    int32_t nValue;
    DWORD dwMask;  // bit of the score mask that enables the type
};
extern const MyHuType g_MyHuTypes[MY_HU_TYPES];

// ---- the variant's free functions ----

// Far-end draws: start-2, start-1, start-4, start-3, ... counted by *counter
// (raised by one); farEnd is not read and *reached is set to 0.
int MJ_MyNextTailWallIndex(int start, int farEnd, int wallSize, int* counter, int* reached);
// The flower-kind callback: the wild kind, the red dragon and the pizi kind
// (the kind before wild tile 1 in the variant's order). Never a kind <= 0.
int MJ_MyIsFlowerKind(int kind, int w1, int w2, DWORD rule);
// The variant's order of tiles (the wild tile follows the indicator).
int MJ_MyNextTile(int tile);
// The tile before a tile in that order (the pizi of a wild tile).
int MJ_MyPrevTile(int tile);
// A unit with wild tiles standing in is also valid with them at their own face.
int MJ_MyCanJokerReverseUnit(const HuUnit& unit, int w1, int w2, DWORD rule);
// The gang finder the client view offers gangs with; lists hold count tile
// ids each (-1 empty); out gets count entries. Answers 2 or 0.
int MJ_MyFindAnyGang(const int* list1, const int* list2, const int* list3, const int* list4, int count,
                     int w1, int w2, DWORD rule, int* out, int excluded);
// The wall order of ShuffleWall: n ids drawn from the fixed start order with
// the C library generator seeded with the seconds plus k x 1000.
int MJ_MyShuffleTiles(int* order, int n, int k);

class CMyGameTable : public CMJTable {
public:
    enum : int {
        RED_DRAGON_TILE = 112,
        NORTH_WIND_TILE = 111,
        RED_DRAGON_KIND = 35,
        SEARCH_LIMIT = 10000,
        SEARCH_DEPTH_LIMIT = 10000,
        PAY_CAP = 1024,
    };

    CMyGameTable();
    ~CMyGameTable() override;

    // ---- Part of the table's set-up, state and records ----
    void Reset(BOOL bFull) override;
    int ChooseBanker() override;
    int GetSnapshotSize() override;
    int FillSnapshot(BYTE* record, int size, int seat, BOOL bHide) override;
    int GetSeatHeaderSize() override;
    // The generic slot knows no viewer: no hand is shown.
    int FillSeatHeader(BYTE* record, int size) override;
    virtual int FillSeatHeader(BYTE* record, int size, int seat, BOOL bHide);
    int GetResultSize() override;
    int FillResult(BYTE* result, int size) override;
    int GetWallStart() override;
    int GetFarEnd() override;
    int ShuffleWall() override;
    int CheckWall() override;
    int NextBanker(const int32_t* result, int words) override;
    int NextTile(int tile) override;

    // ---- claims ----
    int ClaimPriority(int seat, int discarder, int tile, int options);
    int GetClaimOptions(int seat, int tile, huDetails* hu, int mask) override;
    int Discard(int seat, const int* tiles, int n) override;
    int ValidatePeng(const int32_t* record, int words) override;
    int ValidateChi(const int32_t* record, int words) override;
    int ValidateExposedGang(const int32_t* record, int words) override;
    int ValidateAddedGang(const int32_t* record, int words) override;
    int MustWaitForWin(const int32_t* record, int words) override;
    int MustWaitForRobbers(const int32_t* record, int words) override;
    int MustWaitForGangRobbers(const int32_t* record, int words) override;
    virtual int MustWaitForOtherWins(const int32_t* record, int words);
    int PassClaim(int seat, int ignored) override;
    int IsOnlyClaimant(int seat, int discarder) override;
    int ListWinClaims(const int32_t* record, int words, int32_t* out, int outWords) override;
    int CheckDiscardWins(int claimer, int discarder, int tile) override;
    int CanPeng(int seat, int tile) override;
    int CanPengWithWild(int seat, int tile);
    int CanChi(int seat, int tile) override;
    int CanFlower(int seat, int tile) override;
    // Chi pairs for the tile among n list tiles; out gets n entries. The
    // client view offers chi with it.
    int FindChiPairs(const int* tiles, int n, int tile, int w1, int w2, DWORD rule, int* out);

    // ---- hu types and scoring ----
    int ScoreItems(int seat, int tile, huDetails* hu, int ways) override;
    int ComputeHuValue(int seat, int tile, huDetails* hu, int ways);
    virtual int GetHuFan(int seat, huDetails* hu);
    virtual int HasScoringType(int seat, const huDetails* hu);
    virtual int GetDecisionFan(const huDetails* hu);
    int ScoreWin(int seat, int tile, huDetails* hu, int ways) override;
    int SettleWin(int32_t* result, int words, int32_t* units) override;
    int AfterWinUnits(int32_t* result, int words, int32_t* units) override;
    void CapScores(int32_t* scores);
    void BalanceWinUnits(int32_t* scores, const int64_t* won);
    virtual int IsAllTriplets(int seat, int tile, huDetails* hu, int ways);
    virtual int IsLastTile(int seat, int tile, huDetails* hu, int ways);
    virtual int IsGangFired(int seat, int tile, huDetails* hu, int ways);
    virtual int IsConcealed(int seat, int tile, huDetails* hu, int ways);
    virtual int IsFourWilds(int seat, int tile, huDetails* hu, int ways);
    virtual int IsMixedOneSuit(int seat, int tile, huDetails* hu, int ways);
    virtual int IsMixedSuits(int seat, int tile, huDetails* hu, int ways);
    virtual int CountQuadKinds(int seat, int tile, huDetails* hu, int ways, int* n);
    virtual int CheckHuKLMN(int seat, int tile, huDetails* hu, int ways);
    int CountSuitsInHu(int seat, int tile, const huDetails* hu, int ways, int flag, int* counts) override;
    int CountSuitsInMelds(int seat, int flag, int* counts) override;
    int AllMelds258(int seat) override;
    int ItemAllTriplets(int seat, int tile, huDetails* hu, int ways) override;
    int ItemWildAtOwnFace(int seat, int tile, huDetails* hu, int ways) override;
    int ItemFourWild(int seat, int tile, huDetails* hu, int ways) override;
    int ItemLastTile(int seat, int tile, huDetails* hu, int ways) override;
    int ItemConcealedHand(int seat, int tile, huDetails* hu, int ways) override;

    // ---- win tests and the decomposition search ----
    int TestWin(int seat, int tile, huDetails* hu, int ways) override;
    int TestWinPatterns(int seat, int tile, huDetails* hu, int ways) override;
    int FindBestWin(int seat, int tile, huDetails* hu, int ways) override;
    virtual int TestWinShapes(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask,
                              huDetails* hu, int ways, int seat);
    // Hand states of a search known to have no complete reading.
    struct SearchMemo;
    // What every call of one decomposition search shares.
    struct SearchState {
        int* counts = nullptr;  // the hand's kind counts: each try changes them and puts them back
        int k1 = 0, k2 = 0;     // the kinds of the two wild pools
        DWORD rule = 0;
        int seat = 0, tile = -1, ways = 0;  // the win the readings are scored for
        huDetails* best = nullptr;          // the best reading so far
        int bestScore = 0;
        int stopScore = 0;           // a reading that scores this much ends the search
        int depth = 0;               // calls open
        SearchMemo* memo = nullptr;  // dead states; none kept when null
        int lastKind = MJ_MAX_KIND;  // no kind above it is held
    };
    // One step of the depth-first search: the readings of the counts and
    // pools left, given the units recorded so far and whether one is the pair.
    virtual int SearchWin(SearchState& search, int pool1, int pool2, int pairFound, huDetails* record);
    int TestSevenPairsWild(const int* counts, int tile, int w1, int w2, DWORD rule, DWORD huMask,
                           huDetails* hu, int ways);
    int CountQuadKindsInHand(const int* counts, int tile, int hard);
    int IsFlowerHeld(int seat);
    int CountHandSuits(int seat, int tile, const huDetails* hu, int ways);
    int GetGangWeight(int seat);
    int CountWallLeft();
    // trunc(2^(flower exponent + gang weight) x GetDecisionFan), saturated.
    int WinScore(int seat, const huDetails* hu);

    // ---- draws, time-outs and melds ----
    BOOL IsTurnTimedOut() override;
    int ClaimWindowClosed(int seat) override;
    int IsClaimTimedOut(int seat, DWORD* pElapsed) override;
    int IsDiscardTimedOut(int seat) override;
    int CopyHand(int seat, const int* hand, int count, int ignored, int* out) override;
    int Draw(int seat) override;
    int DrawFromFarEnd(int seat) override;
    int MakeAutoDiscard(int32_t* record, int words) override;
    int ExecPeng(const int32_t* record, int words) override;
    int ExecExposedGang(const int32_t* record, int words) override;
    int ExecFlower(const int32_t* record, int words) override;
    int OnPeng(const int32_t* record, int words) override;
    int OnChi(const int32_t* record, int words) override;
    int HasPengOf(int seat, const int* tiles, int n) override;
    virtual int ValidateSelfGang(const int32_t* record, int words);
    virtual int ExecSelfGang(const int32_t* record, int words);

public:
    // Members of the variant, in the order of its design.
    int m_bAnswered[MJ_SEATS] = {};
    int m_nClaimPriority[MJ_SEATS] = {};
    int m_nSearchLimit = 0;
    int m_nMinWinScore = 0;
    int m_bFlowerLaid = 0;
    int m_nFlowerExp[MJ_SEATS] = {};
    int m_nHuValues[MJ_SEATS][MY_HU_ROW] = {};
    int m_nPiziTile = -1;
    int m_nWildMelded[MJ_SEATS] = {};
    int m_nGangExp[MJ_SEATS] = {};
    int m_nQuadKinds = 0;
    int m_nGangChain = 0;

protected:
    bool IsSeat(int seat) const { return seat >= 0 && seat < MJ_SEATS; }
    int PiziKind();
    bool IsHardWin(int seat, int tile, huDetails* hu, int ways);
    bool IsSpecialShape(const huDetails* hu) const;
    bool IsOver() const { return (m_dwStatus & STATUS_SETTLED) != 0; }
    // Registers a waiting claim; 0 when the window is within 1 s of closing.
    int RegisterClaim(int seat, int priority, DWORD since);
    // Copies the seat's counts, the drawn tile taken out once for a self-drawn win.
    void CopyCountsForWin(int seat, int tile, int ways, int* out);
    int PengWildRule(int tile);
    int MyCanChiCounts(const int* counts, int tile, int w1, int w2, DWORD rule);

    // A unit a search try takes from the counts and the pools.
    struct UnitTake;
    int SearchUnit(SearchState& search, const UnitTake& unit, int pool1, int pool2, int pairFound,
                   huDetails* record);

    // The score mask enables the hu type.
    bool HuTypeEnabled(int type) const;
    // The steps of ComputeHuValue with rules of their own.
    struct HuValue;
    void ValueWinWay(HuValue& v, int type);
    void ValueSevenPairs(HuValue& v, int type);
    void ValueAllTriplets(HuValue& v, int type);
    void ValueWholeHandShape(HuValue& v, int type);
    void ValueFourTiles(HuValue& v, int type);
    void ValueMixedSuits(HuValue& v);
};

// The process-wide rules tables (see the start-up order above).
CMyGameTable& MJ_GetFirstRulesTable();
CMyGameTable& MJ_GetRulesTable();
