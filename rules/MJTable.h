// The generic mahjong table: construction with its rule numbers, the table
// state, resets and the table records. The wall, turns, claims and win
// scoring build on this class; every operation is virtual.
#pragma once

#include <vector>

#include "rules/GameTableBase.h"
#include "rules/MJHuDetails.h"
#include "rules/MJTiles.h"
#include "rules/ScoreItems.h"

// The eighteen rule numbers of the construction (arguments 8 to 25), with
// this game's values. The meaning of the five the names give a record and a
// letter is not known: the table keeps them and reports them, the header
// rules in the seat header and the snapshot, the others in the snapshot.
struct MJTableRules {
    int nWallSize = 136;
    int nCopiesPerKind = 4;
    int nSnapshotRuleA = 32;
    int nSnapshotRuleB = 0;
    int nKindBound = 49;
    int nKindBase = 10;
    int nSmallBound = 10;
    int nIgnored = 0;  // argument 15, accepted and not read
    int nDiscardSeconds = 15;
    int nHeaderRuleA = INT32_MAX;
    int nHeaderRuleB = 2;
    int nBidHigh = 400;
    int nBidLow = 0;
    int nBidDefault = 100;
    int nClaimSeconds = 4;
    int nSnapshotRuleC = 100;
    DWORD dwScoreMask = MY_SCORE_MASK;
    DWORD dwScoreMask2 = 0;
};

// A tile's place in the wall registry (28 bytes).
struct MJWallRecord {
    int32_t nTile;  // -1: no tile
    int32_t nSuit;
    int32_t nValue;
    int32_t nState;     // CMJTable::TS_ states
    int32_t nOwner;     // -1 while in the wall
    int32_t nSpare[2];  // -1 and 0
};
static_assert(sizeof(MJWallRecord) == 28, "wall records are 28 bytes");

// A meld: four tiles (-1 unused), the claim's other seat, two spare words.
struct MJMeldRecord {
    int32_t nTiles[4];
    int32_t nOtherSeat;
    int32_t nSpare[2];
};
static_assert(sizeof(MJMeldRecord) == 28, "meld records are 28 bytes");

class CMJTable : public CGameTableBase {
public:
    enum : int { MJ_SEATS = 4, BANKER_BLOCK_WORDS = 32, BID_RECORDS = 32, BID_WORDS = 7 };
    // Gang kinds of a claim record (word 9), and the modes of CanGang.
    enum : int { GANG_EXPOSED = 1, GANG_ADDED = 2, GANG_CONCEALED = 4 };
    // A win score that marks a hand without a scoring type, and the notice
    // codes GetWinNoticeCode answers.
    enum : int { NOT_A_WIN = -1000, WIN_NOTICE_NOT_A_WIN = 229100, WIN_NOTICE_PLAIN = 10100 };
    // Tile states in the wall records.
    enum : int {
        TS_WALL = 0,
        TS_HAND = 1,
        TS_DISCARDED = -1,
        TS_PICKED = -2,
        TS_PENG_OWN = 10,
        TS_PENG_CLAIMED = 30,
        TS_CHI_OWN = 14,
        TS_CHI_CLAIMED = 34,
        TS_GANG = 12,
        TS_GANG_CLAIMED = 32,
        TS_FLOWER = 16,
        TS_NOT_IN_WALL = -999999,  // GetTileState of a tile the wall does not hold
    };

    CMJTable(int tableNo, int roomParam, int levelScale, int seatCount, DWORD ruleOptions, int spare6,
             int ignored7, const MJTableRules& rules, const MJ_TileRuleCallbacks& cb);
    ~CMJTable() override;

    // Overrides of the generic table.
    void Reset(BOOL bFull) override;
    void ResetRound() override;
    int StartRound(int* pSeat, const RoundStartArgs& args) override;
    int PrepareRound(const BYTE* result, int size) override;
    int GetBaseRecordSize() override;
    int FillBaseRecord(BYTE* record, int size) override;
    int GetSnapshotSize() override;
    int FillSnapshot(BYTE* record, int size, int seat, BOOL bNoHand) override;
    int GetSeatHeaderSize() override;
    int FillSeatHeader(BYTE* record, int size) override;
    int GetResultSize() override;
    int FillResultWords(int32_t* w, int words) override;
    int FillSnapshotWords(int32_t* w, int words) override;
    int AccumulateRoundValue(const int32_t* result, int words) override;
    int PickBanker() override;
    int PickBankerAfter(const int32_t* result, int words) override;
    void BeginPlay() override;
    int IsWinnerSide(const int32_t* result, int words, int seat) override;
    void ApplyResult(int32_t* result, int words) override;
    int Negate(int v) override;

    // Round set-up and settlement of the mahjong table.
    int RollDice() override;
    int ChooseBanker() override;
    int AfterChooseBanker() override;
    int SettleWin(int32_t* result, int words, int32_t* units) override;
    void ScaleByBases(int32_t* result, int words, int32_t* scoreDeltas, int64_t* silverDeltas) override;

    // Claim records as the validations and executions read them (words).
    enum : int {
        CR_SEAT = 3,       // the claiming seat
        CR_OTHER = 4,      // the discarder (own seat for self gangs); a flower's tile
        CR_TILE = 5,       // the claimed tile
        CR_OWN = 6,        // own tiles at 6, 7, 8 (-1 unused); a win's way at 6
        CR_ROBBED = 7,     // a win robbing a gang: the gang kind (1 exposed, 2 added)
        CR_GANG_KIND = 9,  // 1 exposed, 2 added
        CR_WORDS = 10,     // the shortest record the table reads
    };
    // The discard request MakeAutoDiscard fills (a game request record).
    enum : int {
        AR_MARK = 20,        // always 1
        AR_TILE_COUNT = 25,  // tiles in the slots
        AR_TILES = 26,       // 64 tile slots, -1 where empty
        AR_WORDS = 90,
    };

    // New operations of the mahjong table, in slot order. A name the slot
    // list gives twice (MakeActive, IsNotSettled, CheckRobbingWins,
    // IsWallExhausted) is one operation here.
    virtual int FillMJSeatHeader(BYTE* record, int size);
    virtual int FillMeldSection(int32_t* out, int words);
    virtual int MakeAutoDiscard(int32_t* record, int words);
    virtual int MakeBankerTeams();
    virtual int GetWallStart();
    virtual int GetFarEnd();
    virtual int GetWildIndicatorTile();
    virtual int GetDealStartSeat();
    virtual int GetOpeningSeat();
    virtual int PickRandomSeat();
    virtual int GetBankerSeat();
    virtual int IsNotStatusA();
    virtual int FindNextSeatWithTiles(int seat);
    virtual int ShuffleWall();
    virtual int BuildWall(const int* tiles, int n);
    // order holds n entries (the current order); answers 1 when a test wall replaced it.
    virtual int LoadTestWall(int* order, int n);
    virtual int LoadTestValue(const char* key, int value);
    virtual int GetHandSize();
    virtual int DealWall();
    virtual int CheckWall();
    virtual int FindWallIndex(int tile);
    virtual int GetWallTile(int index);
    virtual int CountSeatTiles(int seat);
    virtual int SeatHoldsTile(int seat, int tile);
    virtual int HoldsAllListed(int seat, const int* tiles);
    virtual int HoldsAll(int seat, const int* tiles, int n);
    virtual int ListSeatTiles(int seat, int* out, int n);
    virtual int FirstSeatTile(int seat);
    virtual int GetTileOwner(int tile);
    virtual int GetTileState(int tile);
    virtual int SetTileState(int tile, int state);
    virtual int SetTileOwner(int tile, int seat);
    virtual int MoveTileToSeat(int seat, int tile);
    // tiles: n entries, the discarded tile first, -1 for none.
    virtual int Discard(int seat, const int* tiles, int n);
    virtual int UncountTile(int seat, int tile);
    virtual int CountTile(int seat, int tile);
    virtual int UncountIndex(int seat, int index);
    virtual int CountIndex(int seat, int index);
    virtual int IsWildTile(int tile);
    // counts: 64 entries.
    virtual int CountKinds(const int* tiles, int n, int* counts);
    virtual int CollectByKind(const int* wanted, const int* tiles, int n, int* out);
    // counts and out: 64 entries.
    virtual int TilesForKinds(const int* counts, int* out, int seat);
    virtual int TakeTileOfKind(std::vector<MJWallRecord>& copy, int seat, int kind);
    virtual int AnyTileOfKind(int kind);
    virtual int GetKind(int tile);
    virtual int CountNonZeroKinds(const int* counts);
    virtual int CountNonZeroShort(const int* counts);
    virtual int SumKinds(const int* counts);
    virtual int SumShort(const int* counts);
    virtual int FirstNonZeroKind(const int* counts);
    virtual int FirstNonZeroShort(const int* counts);
    virtual int GetSuit(int tile);
    virtual int GetValue(int tile);
    virtual void EnterClaimPhase();
    virtual int AdvanceTurn();
    virtual void EnterTurnPhase();
    virtual int KeepTurn();
    virtual void ClearOutcome();
    // The bid is claim-record words 3, 4, 5 (seat, flag, value).
    virtual int PlaceBid(const int32_t* record, int words, int* pDone);
    virtual int FinishBidding();
    virtual int NextBanker(const int32_t* result, int words);
    virtual int UpdateBankerStreak(const int32_t* result, int words);
    virtual int NextTile(int tile);
    virtual int CountWildInHand(int seat);
    virtual int IsFlowerTile(int tile);
    // hand: count entries; out: 64 entries.
    virtual int CopyHand(int seat, const int* hand, int count, int ignored, int* out);
    virtual void AfterPeng(int seat);
    virtual int MakeActive(int seat);
    virtual void AfterChi(int seat);
    virtual void AfterGang(int seat);
    virtual int ActivateAfterGang(int seat);
    virtual int IsClaimTimedOut(int seat, DWORD* pElapsed);
    virtual int IsDiscardTimedOut(int seat);
    virtual int ClaimWindowClosed(int seat);
    virtual int Draw(int seat);
    virtual int BurnFrontTile();
    virtual int IsOnlyClaimant(int seat, int discarder);
    virtual int IsNotSettled();
    virtual int ValidateGangTiles(const int32_t* record, int words);
    virtual int ValidatePeng(const int32_t* record, int words);
    virtual int ValidateChi(const int32_t* record, int words);
    virtual int ValidateExposedGang(const int32_t* record, int words);
    virtual int ValidateConcealedGang(const int32_t* record, int words);
    virtual int ValidateAddedGang(const int32_t* record, int words);
    virtual int ValidateFlower(const int32_t* record, int words);
    virtual int MustWaitForWin(const int32_t* record, int words);
    virtual int MustWaitForClaims(const int32_t* record, int words);
    virtual int MustWaitForRobbers(const int32_t* record, int words);
    virtual int MustWaitForGangRobbers(const int32_t* record, int words);
    virtual int ValidateWinClaim(const int32_t* record, int words);
    virtual int CanRobExposedGang(int robber, int from, int tile);
    virtual int CanRobAddedGang(int robber, int from, int tile);
    virtual int CanWinOnDiscard(int seat, int from, int tile);
    virtual int CanWinSelfDrawn(int seat, int from, int tile);
    // A seat gives up its claim; the generic table decides nothing here.
    virtual int PassClaim(int, int) { return 0; }
    virtual int MarkPendingGang(const int32_t* record, int words);
    virtual int ExecPeng(const int32_t* record, int words);
    virtual int ExecChi(const int32_t* record, int words);
    virtual int ExecExposedGang(const int32_t* record, int words);
    virtual int ExecConcealedGang(const int32_t* record, int words);
    virtual int ExecAddedGang(const int32_t* record, int words);
    virtual int ExecFlower(const int32_t* record, int words);
    virtual int DrawFromFarEnd(int seat);
    virtual int FindFlowerInHand(int seat);
    virtual int ReplaceFlower(int seat, int tile);
    // Hooks after each execution; the generic table does nothing.
    virtual int OnPeng(const int32_t*, int) { return 0; }
    virtual int OnChi(const int32_t*, int) { return 0; }
    virtual int OnExposedGang(const int32_t*, int) { return 0; }
    virtual int OnConcealedGang(const int32_t*, int) { return 0; }
    virtual int OnAddedGang(const int32_t*, int) { return 0; }
    virtual int OnFlower(const int32_t*, int) { return 0; }
    virtual int ExecWin(const int32_t* record, int words);
    virtual int CheckRobbingWins(int claimer, int excluded, int tile);
    virtual int CheckDiscardWins(int claimer, int discarder, int tile);
    virtual int CheckSelfDrawnWin(int seat, int from, int tile);
    virtual int OnWildDiscard(int seat, int tile);
    virtual int OnPlainDiscard(int seat, int tile);
    virtual int IsWallExhausted();
    virtual int GetClaimOptions(int seat, int tile, huDetails* hu, int ways);
    virtual int CanPeng(int seat, int tile);
    virtual int CanGang(int seat, int tile, int mode);
    virtual int CanAddGang(int seat, int tile);
    virtual int CanChi(int seat, int tile);
    virtual int CanFlower(int seat, int tile);
    // The win test of a seat's first tile (the seat header asks it for the banker).
    virtual int CanWinWith(int seat, int tile);
    virtual int TestWin(int seat, int tile, huDetails* hu, int ways);
    virtual int TestWinPatterns(int seat, int tile, huDetails* hu, int ways);
    virtual int FindBestWin(int seat, int tile, huDetails* hu, int ways);
    virtual int ScoreWin(int seat, int tile, huDetails* hu, int ways);
    virtual int ScoreItems(int seat, int tile, huDetails* hu, int ways);
    virtual void SetWinOutcome();
    virtual int GetWinNoticeCode(int seat);
    virtual int ComputeWinUnits(int32_t* result, int words, int32_t* units);
    virtual int FindLiableSeat(int32_t* result, int words, int32_t* units);
    virtual int AfterWinUnits(int32_t* result, int words, int32_t* units);
    virtual void ClearPendingGang();
    virtual void ClearClaims();
    // out: outWords words (4 + the seats).
    virtual int ListWinClaims(const int32_t* record, int words, int32_t* out, int outWords);
    virtual int HasPengOf(int seat, const int* tiles, int n);
    virtual int RemovePengOf(int seat, const int* tiles, int n);
    virtual int HasAddedGangWith(int seat, const int* tiles, int n);
    virtual int SameKind(int a, int b);
    virtual int IndexOfTile(const int* tiles, int n, int tile);
    // counts: 5 entries (three suits, honours, bonus tiles).
    virtual int CountClassesUsed(const int* counts);
    virtual int GetSuitIndex(int kind, int flag);
    virtual int CountSuitsInHu(int seat, int tile, const huDetails* hu, int ways, int flag, int* counts);
    virtual int CountSuitsInMelds(int seat, int flag, int* counts);
    virtual int HasMelds(int seat);
    virtual int AllMelds258(int seat);
    virtual DWORD GetMeldFlags(int seat);
    // Scoring items: each answers its bit (also or-ed into hu) or 0.
    virtual int ItemHeavenlyHand(int seat, int tile, huDetails* hu, int ways);
    virtual int ItemEarthlyHand(int seat, int tile, huDetails* hu, int ways);
    virtual int ItemBanker(int seat, int tile, huDetails* hu, int ways);
    virtual int ItemAllTriplets(int seat, int tile, huDetails* hu, int ways);
    virtual int ItemOneSuit(int seat, int tile, huDetails* hu, int ways);
    virtual int ItemMixedOneSuit(int seat, int tile, huDetails* hu, int ways);
    virtual int ItemAllHonours(int seat, int tile, huDetails* hu, int ways);
    virtual int ItemNoWild(int seat, int tile, huDetails* hu, int ways);
    virtual int ItemWildAtOwnFace(int seat, int tile, huDetails* hu, int ways);
    virtual int ItemThreeWild(int seat, int tile, huDetails* hu, int ways);
    virtual int ItemFourWild(int seat, int tile, huDetails* hu, int ways);
    virtual int ItemReplacementWin(int seat, int tile, huDetails* hu, int ways);
    virtual int ItemSingleTileLeft(int seat, int tile, huDetails* hu, int ways);
    virtual int ItemLastTile(int seat, int tile, huDetails* hu, int ways);
    virtual int ItemWildRun(int seat, int tile, huDetails* hu, int ways);
    virtual int ItemConcealedHand(int seat, int tile, huDetails* hu, int ways);
    virtual int ItemSingleMeldedWait(int seat, int tile, huDetails* hu, int ways);

public:
    int m_nDice[4];
    int m_nWallSize;
    int m_nCopiesPerKind;
    int m_nSnapshotRuleA;  // meaning not known (MJTableRules)
    int m_nSnapshotRuleB;
    int m_nKindBound;
    int m_nKindBase;
    int m_nSmallBound;
    int m_nDiscardSeconds;
    int m_nHeaderRuleA;
    int m_nHeaderRuleB;
    int m_nBidHigh;
    int m_nBidLow;
    int m_nBidDefault;
    int m_nDealStartSeat;
    int m_nOpeningSeat;
    std::vector<MJWallRecord> m_arrWall;
    int m_nKindCount[MAX_SEATS][MJ_KIND_SLOTS];
    int m_nBankerBlock[BANKER_BLOCK_WORDS];
    int m_nBidCount;
    int32_t m_BidRing[BID_RECORDS][BID_WORDS];
    int m_nBid;
    int m_nWallStart;
    int m_nFarEnd;
    int m_nWildTile;
    DWORD m_dwDiscardTick;
    int m_nSnapshotSpare;  // reported in the snapshot; nothing sets it
    int m_nClaimSeconds;
    int m_nSnapshotRuleC;
    DWORD m_dwScoreMask;
    DWORD m_dwScoreMask2;
    int m_nSpareMJ[2];
    BOOL m_bRightsFlag;  // some seat's user rights hold USER_RIGHT_CLAIM_SKIP
    int m_nBankerStreak;
    int m_nWildTile2;
    int m_nFrontDrawn;
    int m_nFarDrawn;
    int m_nDrawCursor;
    DWORD m_dwClaimOptions[MJ_SEATS];
    DWORD m_dwClaimFlags[MJ_SEATS];                 // MJ_CLAIM_FLAG_ bits
    int m_nGangTile, m_nGangSeat, m_nGangFromSeat;  // the gang others may rob
    int m_nWildDiscards[MJ_SEATS];
    int m_nWildRunSeat, m_nWildRunLength;
    int m_nReplacementStreak;
    DWORD m_dwGangTick;
    std::vector<MJMeldRecord> m_arrPeng[MJ_SEATS], m_arrChi[MJ_SEATS], m_arrExposedGang[MJ_SEATS],
        m_arrConcealedGang[MJ_SEATS], m_arrAddedGang[MJ_SEATS];
    std::vector<int> m_arrDiscards[MJ_SEATS], m_arrFlowers[MJ_SEATS];
    int m_nPengFrom[MJ_SEATS][MJ_SEATS], m_nChiFrom[MJ_SEATS][MJ_SEATS], m_nGangFrom[MJ_SEATS][MJ_SEATS];
    int m_nDraws[MJ_SEATS];
    int m_nWinScore[MJ_SEATS];
    huDetails m_HuDetails[MJ_SEATS];
    int m_nWinFrom, m_nFirstWinner, m_nWinnerCount, m_nWinTile;
    ScoreHistory m_ScoreHistory;

protected:
    // Seats that have the mahjong table's 4-entry arrays.
    int MJSeats() const { return Seats() < MJ_SEATS ? Seats() : MJ_SEATS; }
    bool IsMJSeat(int seat) const { return seat >= 0 && seat < MJSeats(); }
    // The record at a wall index, or of a tile id (the first); null when absent.
    MJWallRecord* WallAt(int index);
    MJWallRecord* RecordOf(int tile);
    // Kind index of a record, -1 when it lies outside the count tables.
    int RecordKind(const MJWallRecord& r) const;
    // Entries of a kind table the table reads (never past its 64 entries).
    int KindBound() const;
    int SmallBound() const;
    // A claim record's word, -1 when the record is shorter.
    static int32_t ClaimWord(const int32_t* record, int words, int i) {
        return record != nullptr && i >= 0 && i < words ? record[i] : -1;
    }
    void AddKindCount(int seat, const MJWallRecord& r, int delta);
    // The tile is the seat's last discard (the only one a claim may take).
    bool IsLastDiscard(int seat, int tile) const;
};
