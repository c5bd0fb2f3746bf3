// The generic mahjong table: construction with its rule numbers, the table
// state, resets and the table records. The wall, turns, claims and win
// scoring build on this class; every operation is virtual.
#pragma once

#include <vector>

#include "rules/GameTableBase.h"
#include "rules/MJHuDetails.h"
#include "rules/MJTiles.h"

// The eighteen rule numbers of the construction (arguments 8 to 25).
struct MJTableRules {
    int nWallSize = 136;
    int nCopiesPerKind = 4;
    int nRule10 = 32;
    int nRule11 = 0;
    int nKindBound = 49;
    int nKindBase = 10;
    int nSmallBound = 10;
    int nIgnored15 = 0;
    int nDiscardSeconds = 15;
    int nRule17 = 0x7fffffff;
    int nRule18 = 2;
    int nBidHigh = 400;
    int nBidLow = 0;
    int nBidDefault = 100;
    int nClaimSeconds = 4;
    int nRule23 = 100;
    DWORD dwScoreMask = 0x3fdb309f;
    DWORD dwScoreMask2 = 0;
};

// A tile's place in the wall registry (28 bytes).
struct MJWallRecord {
    int32_t nTile;  // -1: no tile
    int32_t nSuit;
    int32_t nValue;
    int32_t nState;  // 0 wall, 1 hand, -1 discarded, 10.. melds, 16 flower
    int32_t nOwner;  // -1 while in the wall
    int32_t nSpare5;
    int32_t nSpare6;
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
    enum : DWORD {
        OPT_WILD = 0x1,
        OPT_NO_CHI = 0x100,
        OPT_SECOND_DICE = 0x10000000,
        STATUS_MJ_PLAY = 0x101,
        STATUS_PHASES = 0x20 | 0x40 | 0x80,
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

    // New operations of the mahjong table (this part of them).
    virtual int FillMJSeatHeader(BYTE* record, int size);
    virtual int FillMeldSection(int32_t* out, int words);
    virtual int MakeAutoDiscard(int32_t* record, int words);
    virtual int MakeBankerTeams();
    virtual int GetDealStartSeat();
    virtual int GetOpeningSeat();
    virtual int PickRandomSeat();
    virtual int GetBankerSeat();
    virtual int FindNextSeatWithTiles(int seat);
    virtual int BuildWall(const int* tiles, int n);
    virtual int GetWallTile(int index);
    virtual int ListSeatTiles(int seat, int* out, int n);
    virtual int FirstSeatTile(int seat);
    virtual int GetSuit(int tile);
    virtual int GetValue(int tile);
    virtual int NextBanker(const int32_t* result, int words);
    virtual int UpdateBankerStreak(const int32_t* result, int words);
    // The win test of the banker's first tile for the seat header; the win
    // tests of the table answer it (0 until a derived table does).
    virtual int CanWinWith(int seat, int tile);

public:
    int m_nDice[4];
    int m_nWallSize;
    int m_nCopiesPerKind;
    int m_nRule10;
    int m_nRule11;
    int m_nKindBound;
    int m_nKindBase;
    int m_nSmallBound;
    int m_nDiscardSeconds;
    int m_nRule17;
    int m_nRule18;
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
    int m_nSpare5376;
    int m_nClaimSeconds;
    int m_nRule23;
    DWORD m_dwScoreMask;
    DWORD m_dwScoreMask2;
    int m_nSpareMJ[2];
    BOOL m_bRightsFlag;
    int m_nBankerStreak;
    int m_nWildTile2;
    int m_nFrontDrawn;
    int m_nFarDrawn;
    int m_nDrawCursor;
    DWORD m_dwClaimOptions[MJ_SEATS];
    DWORD m_dwClaimFlags[MJ_SEATS];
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
};
