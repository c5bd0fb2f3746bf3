// The platform's generic game table: seats, users, the round counter and
// status, round start, turn timing and settlement. No drawing, no network.
// Every operation is virtual so that derived tables change single rules.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/base/CString.h"
#include "platform/base/Sync.h"
#include "platform/base/WinTypes.h"
#include "rules/RoundOutcome.h"
#include "rules/RuleOptions.h"
#include "rules/SeatState.h"
#include "rules/TableRecords.h"
#include "rules/TableStatus.h"
#include "rules/UserBits.h"
#include "util/FrameUtil.h"

// A user at the table (player or looker-on), owned by the table's user map.
class CTableUser {
public:
    virtual ~CTableUser() = default;
    virtual BOOL IsOnline() const { return m_bOnline; }
    // The words 1..13 as the table reads them (0 for others).
    int32_t GetWord(int i) const;

    int32_t m_nUserId = 0;
    DWORD m_dwFlags = 0;  // USER_OWN_ bits
    int32_t m_nSeat = -1;
    int32_t m_bLookOn = 0;
    int32_t m_bSittingOut = 0;
    int32_t m_nScore = 0;
    int32_t m_nSilver = 0;
    int32_t m_nLevel = 0;
    int32_t m_nTimeTotal = 0;  // minutes
    int32_t m_nRounds = 0;
    int32_t m_nSpareWord = 0;  // word 11: nothing reads it
    // Words 12 and 13 seed the wall order and the anonymous display entries
    // (word 12 + 10 x word 13).
    int32_t m_nSeedOnes = 0;
    int32_t m_nSeedTens = 0;
    BOOL m_bOnline = TRUE;
};

// StartRound codes.
enum : int {
    TABLE_ROUND_STARTED = 1,
    TABLE_ERR_NOT_READY = -10010,
    TABLE_ERR_SILVER = -10001,
    TABLE_ERR_SCORE_LOW = -10100,
    TABLE_ERR_SCORE_HIGH = -10200,
    TABLE_ERR_PLAYER_ROUNDS = -10300,
    TABLE_ERR_TABLE_ROUNDS = -10400,
};

// StartRound's 18 round parameters (arguments 2 to 19).
struct RoundStartArgs {
    int nSilverUnit = 0;       // 2
    int nMinSilver = 0;        // 3
    int nWinFeeRate = 0;       // 4
    int nMaxLoss = 0;          // 5
    int nLossShare = 0;        // 6
    int nDeltaCap = 0;         // 7
    int nGameMode = 0;         // 8
    int nFixedFee = 0;         // 9
    int nMaxSilverBase = 0;    // 10
    int nMaxDuration = 0;      // 11
    int nScoreBaseArg = 0;     // 12
    int nMinScore = 0;         // 13
    int nMaxScore = 0;         // 14
    int nMaxPlayerRounds = 0;  // 15
    int nMaxTableRounds = 0;   // 16
    int nMinReady = 0;         // 17
    int nFeeRate = 0;          // 18 (1/10000)
    int nFeeThreshold = 0;     // 19
};

// Round parameter indexes.
enum : int {
    RP_SILVER_UNIT = 0,
    RP_MIN_SILVER,
    RP_WIN_FEE_RATE,
    RP_MAX_LOSS,
    RP_LOSS_SHARE,
    RP_DELTA_CAP,
    RP_GAME_MODE,
    RP_FIXED_FEE,
    RP_MAX_SILVER_BASE,
    RP_MAX_DURATION,
    RP_MIN_SCORE,
    RP_MAX_SCORE,
    RP_FEE_RATE,
    RP_FEE_THRESHOLD,
    RP_COUNT
};

// Settlement rows and headers for the server's records.
enum : int { SETTLE_ROW_WORDS = 29, SETTLE_HEADER_WORDS = 7, SEAT_LIST_ENTRY_WORDS = 13 };
// Bits of the settlement header's flags word (word 4).
enum : int32_t {
    // The server header: not every seat plays for silver; the participant
    // header: every participant does.
    SETTLE_SILVER_BIT = 0x1,
    SETTLE_CAP_REACHED = 0x2,  // a silver delta reached its cap (server header)
    SETTLE_MARKED = 0x200,     // the first of the round words is set (participant header)
};

class CGameTableBase {
public:
    enum : int { MAX_SEATS = 8, TABLE_INFO_WORDS = 61, STAKE_WORDS = 18 };
    enum : int { OWNER_WORDS = 4, OWNER_WORD_SIT_DOWN_GRACE = 2, SPARE_WORDS = 8, ROUND_WORDS = 5 };

    CGameTableBase(int tableNo, int roomParam, int levelScale, int seatCount, DWORD ruleOptions, int spare6,
                   int ignored7);
    virtual ~CGameTableBase();
    CGameTableBase(const CGameTableBase&) = delete;
    CGameTableBase& operator=(const CGameTableBase&) = delete;

    virtual BOOL SetTableInfo(const int32_t* info, int nWords);
    virtual void ClearTableInfo();
    virtual BOOL HasTableInfo();
    virtual void Reset(BOOL bFull);
    virtual void ClearSeat(int seat);
    virtual void ResetRound();
    virtual void ResetAll();
    virtual int AddPlayer(CTableUser* player);
    virtual int RemovePlayer(DWORD userId, BOOL bDelete);
    virtual void RemoveLooker(DWORD userId, int seat);
    virtual void RemoveUser(DWORD userId, BOOL bDelete);
    virtual BOOL IsPlayer(DWORD userId);
    virtual BOOL IsLooker(DWORD userId);
    virtual BOOL IsFull();
    virtual BOOL IsEmpty();
    virtual BOOL IsReadyTable();
    virtual BOOL IsValidSeat(int seat);
    virtual int GetUserCount();
    virtual CTableUser* GetPlayer(DWORD userId);
    virtual CTableUser* GetLooker(DWORD userId);
    virtual int ChooseBanker();
    virtual int AfterChooseBanker() { return 1; }
    virtual void BeforeRollDice() {}
    virtual int RollDice() { return 1; }
    virtual int StartRound(int* pSeat, const RoundStartArgs& args);
    virtual int PrepareRound(const BYTE* result, int size);
    virtual int GetBaseRecordSize();
    virtual int FillBaseRecord(BYTE* record, int size);
    virtual int GetSnapshotSize();
    virtual int FillSnapshot(BYTE* record, int size, int seat, BOOL bNoHand);
    virtual int GetSeatHeaderSize();
    virtual int FillSeatHeader(BYTE* record, int size);
    virtual int GetResultSize();
    virtual int FillResult(BYTE* result, int size);
    virtual int GetResultFlagA() { return 0; }
    virtual int GetResultFlagB() { return 0; }
    virtual BOOL IsIdle();
    virtual int CountTeams();
    virtual int CountTeamMembers(int team);
    virtual int CountOtherTeamMembers(int team);
    virtual int FindNextTeamMate(int seat, int team);
    virtual int FindNextNonTeamMate(int seat, int team);
    virtual int MakeSoloTeams();
    virtual int PrepareRoundHook() { return 0; }
    virtual BOOL IsSameSeat(int a, int b);
    virtual int GetRoundValue();
    virtual int AccumulateRoundValue(const int32_t* result, int words);
    virtual int GetActiveSeat();
    virtual void SetActiveSeatTimed(int seat, int seconds);
    virtual void SetActiveSeat(int seat);
    virtual void TouchActive();
    virtual int NextSeat(int seat);
    virtual int PrevSeat(int seat);
    virtual void ActivateBanker();
    virtual int PickBanker();
    virtual int PickBankerAfter(const int32_t* result, int words);
    virtual int GetFirstWord(const int32_t* words);
    virtual int GetSecondWord(const int32_t* words);
    virtual void AddStatus(DWORD bits);
    virtual void RemoveStatus(DWORD bits);
    virtual void SetStatus(DWORD value);
    virtual void BeginPlay();
    virtual void TouchStatus();
    virtual void SetPaused();
    virtual void ClearPaused();
    virtual int SettleWin(int32_t* result, int words, int32_t* units);
    virtual int IsWinnerSide(const int32_t* result, int words, int seat);
    virtual void SetTeamOutcome(int a, int flag);
    virtual void SetDrawOutcome();
    virtual int GetTableInfoMark();
    virtual int CalcScoreBase(int a);
    virtual int CalcSilverBase(int unit);
    virtual int GetLevelIndex(int value);
    virtual void CalcLevels(const int32_t* scores, const int32_t* deltas, int32_t* levels);
    virtual int GetLevelFactor(const int* scores, int roomParam);
    virtual int CalcPowerBase(const int* silver, int v);
    virtual void FillLevelNames(int32_t* result, int words, const CNameRecordMap* names);
    virtual void StoreSilverBase(int32_t* result, int words);
    virtual int SumSeats(const int32_t* values);
    // The silver deltas are whole amounts (units times a base may pass the
    // 32-bit range): the cap runs on them before they become record words.
    virtual void CapLosses(const int32_t* limits, int64_t* deltas);
    virtual int TakeWinFees(int32_t* deltas, int32_t* fees);
    virtual int TakeEntryFees(const int32_t* silver, int32_t* remaining, int32_t* deltas, int32_t* taken);
    virtual int GetFeeCapPerHundred() { return 5; }
    // A settlement balances to the unit: anything else is voided.
    virtual int CheckBalance(int32_t* deltas, int32_t* fees, int total);
    virtual void ApplyResult(int32_t* result, int words);
    virtual void PrepareResultLevels(int32_t* result, int words);
    virtual int FillResultRows(const int32_t* result, int words, int32_t* rows, int maxRows);
    virtual int GetRoundDuration(int* seconds, int* minutes);
    // Score deltas as record words; silver deltas whole, for the loss cap.
    virtual void ScaleByBases(int32_t* result, int words, int32_t* scoreDeltas, int64_t* silverDeltas);
    virtual void ApplyBonuses(int32_t* result, int words, int32_t* scoreDeltas);
    virtual void CopyStakes(int32_t* result, int words);
    virtual BOOL IsPlaying();
    virtual BOOL IsInSitDownGrace(int seat, int seconds);
    virtual int ResolveActingSeat(int seat, int seconds);
    virtual int CompareTeams(int a, int b, int value);
    virtual int Negate(int v);
    virtual int CalcSilverLoss(int seat, int units, int* share);
    virtual int SplitTeamShare(int a, int b, int amount, int32_t* shares);
    virtual BOOL AllOthersAgreed(int seat);
    virtual int FillSeatList(int32_t* out, int words, const CNameRecordMap* names);
    virtual BOOL IsMatchTable();
    virtual BOOL IsNotSilverTable();
    virtual BOOL AnyReachedCap(const int32_t* result, int words);
    virtual BOOL AnyUserFlagA();
    virtual BOOL AnyUserFlagB();
    virtual BOOL AnyUserFlagC();
    virtual BOOL IsWaiting();
    virtual BOOL IsInfoStale();
    virtual BOOL AnyNoLevelNames();
    virtual BOOL HasUsers();
    virtual BOOL IsTurnTimedOut();
    virtual BOOL IsTableStale();
    virtual BOOL IsSeatAway(int seat);
    virtual BOOL IsSeatStateA(int seat);
    virtual BOOL IsSeatTimedOut(int seat);
    virtual int BumpSeatCounter(int seat);
    virtual BOOL HasNoLevelNames();
    virtual BOOL IsFirstRound();
    virtual int SettleRound(BYTE* result, int size, int word, BOOL bLevelsOnly, const CNameRecordMap* names);
    virtual int FillServerHeader(const int32_t* result, int words, int word, int32_t* header, int32_t* rows,
                                 int maxRows);
    virtual void AddRoundTimes(const int32_t* rows, int nRows);
    virtual int ApplyServerRows(const BYTE* record, int size, const CNameRecordMap* names);
    virtual int GetPlayerSeedTens(DWORD userId);
    virtual BOOL IsWithinSecondsOfStart(int seconds);
    virtual void MarkSeatReady(int seat);
    virtual BOOL CountdownEnabled() { return FALSE; }
    virtual BOOL IsCountdownRunning();
    virtual int StartCountdown(DWORD start, int seconds);
    virtual int GetCountdownSeconds();
    virtual int CountPlayersWithId();
    virtual int GetCountdownRemaining(DWORD now);
    virtual void StopCountdown();
    virtual void MarkSittingOut();
    virtual int ZeroThree(int a, int* out1, int* out2, int* out3);
    virtual int FillPlayerResult(const int32_t* result, int words, int seat, int32_t* row);
    virtual int FillSingleResult(const int32_t* result, int words, int seat, int word, int32_t* row);
    virtual void AddRoundTime(const int32_t* row);
    virtual int FillParticipantHeader(const int32_t* result, int words, int word, int32_t* header,
                                      int32_t* rows, int maxRows);
    virtual int FillParticipantRows(const int32_t* result, int words, int32_t* rows, int maxRows);
    virtual void MarkAbsentSeats(int32_t* result, int words);
    virtual int ClampToHolding(int delta, int* value);
    virtual int TakeWinFee(int amount, int* delta, int* fee);
    virtual int TakeEntryFee(int silver, int* remaining, int unused, int* taken);
    virtual int ZeroIfNotPositive(int* a, int* b);
    virtual BOOL AnyUserOptionA();
    virtual BOOL AnyFullTable();
    virtual BOOL AnyReadySeats();
    virtual void StoreStakes(BOOL bIncludeSittingOut);
    virtual void StoreStake(BOOL bFlag, int seat);
    virtual BOOL BonusesEnabled() { return FALSE; }
    virtual void ApplyAmulet(int32_t* result, int words, int32_t* scoreDeltas);
    virtual int RollAmulet(int delta);
    virtual const int* GetAmuletTable();
    virtual int ListAmuletSeats(int32_t* ids, int32_t* amounts);
    virtual int GetKickTime();
    virtual void ShowOthersAnonymously(int seat, BYTE* list, int size);
    virtual void MakeAnonymousEntry(int x, BYTE* entry);
    virtual void FillPairEntry(int seat, BYTE* entry);
    virtual void StorePairTable(int seat, const BYTE* list, int size);
    virtual void StoreNameTable(const BYTE* list, int size);
    virtual CString GetSeatName(int seat);
    virtual int GetLockedValue();
    virtual int CountOnline();
    virtual int IsSeatOnline(int seat);

    // The result and snapshot as words in memory; the record fillers store
    // them by offset. Derived tables add their parts here.
    virtual int FillResultWords(int32_t* w, int words);
    virtual int FillSnapshotWords(int32_t* w, int words);

    // Not virtual: the setter the resets use, under the table lock.
    void SetLockedValue(int v);
    // A copy of the result record that ApplyServerRows completes.
    void StoreResult(const BYTE* result, int size);

    // Settlement rows and the user list entries.
    enum : int { USER_ENTRY_SIZE = 136, USER_LIST_ENTRIES_OFF = 64, PAIR_BYTES = 32, NAME_BYTES = 52 };

public:
    // Members, in the order of the table's design (public: the owner fills
    // the per-seat rights, flags, options, ticks and agreement words).
    int m_nTableNo;
    int32_t m_TableInfo[TABLE_INFO_WORDS];
    CCriticalSection m_csSpare;
    int m_nRoomParam;
    int m_nLevelScale;
    int m_nSeatCount;
    DWORD m_dwRuleOptions;
    int m_nSpareArg;  // construction argument 6: kept, never read
    CSerialMap m_mapUsers;
    CSerialMap m_mapLookers[MAX_SEATS];
    CTableUser* m_pSeatPlayer[MAX_SEATS];
    DWORD m_dwUserRights[MAX_SEATS];
    DWORD m_dwUserFlags[MAX_SEATS];
    DWORD m_dwUserOptions[MAX_SEATS];
    // Every counted seat's user flags hold USER_FLAG_NO_ROOM_SCALE,
    // USER_FLAG_SILVER, USER_FLAG_REPORTED (set at the round start).
    BOOL m_bNoRoomScale, m_bSilverTable, m_bAllReported;
    // Words the owner sets, cleared with the round; one switches the
    // sit-down grace on.
    int m_nOwnerWords[OWNER_WORDS];
    int m_nRoundParam[RP_COUNT];
    int m_nAmuletBack[MAX_SEATS];
    int m_nRoundValue;
    int m_nRoundNo;
    int m_nBanker;
    int m_nTeam[MAX_SEATS];
    int m_nPrepareValue;
    DWORD m_dwSitDownTick[MAX_SEATS];
    char m_szRoundSerial[32];
    DWORD m_dwStatus;
    DWORD m_dwStatusTick;
    int m_nActiveSeat;
    DWORD m_dwActiveTick, m_dwTurnTick;
    DWORD m_dwRoundStartTick;
    int m_nSpareWork[MAX_SEATS];
    DWORD m_dwThinkTime[MAX_SEATS];
    BOOL m_bAgreed[MAX_SEATS];
    DWORD m_dwTurnStartTick[MAX_SEATS];
    int m_nSeatCounter[MAX_SEATS];       // BumpSeatCounter
    int m_nSeatCounterSpare[MAX_SEATS];  // reported beside it, never counted
    DWORD m_dwSeatState[MAX_SEATS];      // SEAT_STATE_ bits
    int m_nSpareWords[SPARE_WORDS];
    BOOL m_bPair[MAX_SEATS][MAX_SEATS];
    int m_nScoreBase;
    int m_nSilverBase;
    DWORD m_dwRoundOutcome;
    DWORD m_dwTurnTimeoutMs;
    DWORD m_dwResetTick;
    DWORD m_dwCountdownStart;
    int m_nCountdownSeconds;
    // Cleared with the round; the first marks the participant header.
    int m_nRoundWords[ROUND_WORDS];
    int m_nNotReadyRounds[MAX_SEATS];
    int32_t m_Stakes[MAX_SEATS][STAKE_WORDS];
    std::vector<BYTE> m_StoredResult;  // m_pStoredResult, m_nStoredResultSize
    int m_nStoredWinner, m_nStoredWord;
    std::vector<BYTE> m_PairTable;  // seats x seats x 32 bytes
    std::vector<BYTE> m_NameTable;  // seats x 52 bytes
    int64_t m_tRoundStart;
    CCriticalSection m_csTable;
    int m_nLockedValue;
    int m_nKeyUser;
    BOOL m_bKeyUser;
    std::multimap<int32_t, std::vector<BYTE>> m_mapUserItems;  // 388-byte values

protected:
    int Seats() const { return m_nSeatCount; }
    CTableUser* LookupUser(DWORD userId);
    void DeleteAllUsers();
    void ForgetSeatPointersTo(const CTableUser* user);
    void ChooseKeyUser();
    void FreeStoredResult();
    bool CountsReadiness();
    int AnyOption(DWORD bit);
    int AnyFlag(DWORD bit);
    int Holding(int seat, bool fromStakes, int word);
    void BalanceSilver(const int32_t* silver, const int32_t* fees, int64_t* deltas);
    int WordsOf(int size) const { return size / 4; }
};
