// CGameContext: the game context over the records the game's data class
// keeps (the table state with its header words, the melds-and-discards
// block, the round result). Nothing is cached: every getter reads the record
// at the moment of the call, so the answers follow the last state stored. A
// word the record does not hold (no record yet, or a short one) reads 0. The
// one word kept apart is the base last named between hands, which no record
// holds once a notice after the result has named another.
//
// The game's data class derives from it, stores the records and answers the
// per-chair operations left pure here.
#pragma once

#include "mjclient/GameContextInterface.h"
#include "platform/base/CString.h"

class CGameFrameApp;

class CGameContext : public IGameContext {
public:
    CGameContext() = default;
    ~CGameContext() override = default;

    // The application the context reads the own chair, the screen class, the
    // seat names and the sound switch from; the process's application
    // unless one is set.
    void SetApp(CGameFrameApp* pApp) { m_pApp = pApp; }
    CGameFrameApp* GetApp();

    // ---- the root's table-state questions
    BOOL IsPlaying() override;
    int GetHeaderWord22() override { return HeaderWord(22); }
    DWORD GetStatusWord() override { return static_cast<DWORD>(HeaderWord(14)); }
    void SetStatusWord(DWORD dwStatus) override;
    int GetRoundNumber() override { return HeaderWord(8); }
    int GetBaseSilver() override { return HeaderWord(9); }
    // While a hand runs its own base; between hands the base last named for
    // the next one (NoteNamedBase), else the table state's.
    int GetNamedBaseSilver() override;
    // The next hand's base as the player read it between hands: from the
    // result, then from each silver notice. A hand's start (Reset) or a new
    // table state forgets it.
    void NoteNamedBase(int nBase) { m_nNamedBase = nBase; }
    void ForgetNamedBase() { m_nNamedBase = -1; }
    void Reset() override;
    int GetBaseScore() override { return HeaderWord(10); }
    int GetCurrentChair() override { return HeaderWord(13); }
    int GetBankerChair() override { return HeaderWord(11); }
    void SetCurrentChair(int nChair) override;

    // ---- seat arithmetic over the chair count and the own chair
    void GetNeighbourPositions(int nPosition, int* pnFirst, int* pnSecond) override;
    void GetOtherPositions(int nPosition, int* pnFirst, int* pnSecond) override;
    int PositionToChair(int nPosition) override;
    int PrevPosition(int nPosition) override;
    int NextPosition(int nPosition) override;
    int OppositePosition(int nPosition) override;
    int ChairToPosition(int nChair) override;
    int PrevChair(int nChair) override;
    int NextChair(int nChair) override;
    int OppositeChair(int nChair) override;
    // A sound resource of the program, unless the player switched sound off.
    void PlaySystemSound(int nSoundId, DWORD dwFlags) override;

    // ---- the records; empty here, the game's data class keeps copies
    virtual BOOL SetTableState(const BYTE* /*pRecord*/, DWORD /*nLength*/) { return FALSE; }
    virtual BOOL SetRoundResult(const BYTE* /*pRecord*/, DWORD /*nLength*/) { return FALSE; }
    // The record and its length; null (length 0) when there is none.
    virtual BYTE* GetTableState(DWORD* pnLength) {
        *pnLength = 0;
        return nullptr;
    }
    virtual const BYTE* GetMeldsBlock(DWORD* pnLength) {
        *pnLength = 0;
        return nullptr;
    }
    virtual const BYTE* GetRoundResult(DWORD* pnLength) {
        *pnLength = 0;
        return nullptr;
    }

    // ---- header words by meaning
    virtual BOOL IsChiAllowed() { return HeaderWord(28); }
    // The turned-up indicator tile is not -1 (no record: none).
    virtual BOOL HasIndicatorTile();
    // The chair whose turn it is must discard (status bit 0x100).
    virtual BOOL IsDiscardPhase() { return (GetStatusWord() & 0x100) != 0 ? TRUE : FALSE; }
    virtual BOOL IsClaimSkipOn() { return HeaderWord(27); }
    virtual BOOL IsConcealedGangFaceShown() { return HeaderWord(29); }
    virtual BOOL IsSilverGame() { return HeaderWord(21); }
    virtual BOOL IsWildGroupOff() { return HeaderWord(30); }
    virtual BOOL IsSubstituteOff() { return HeaderWord(31); }
    // ---- round-result flags (word 0) and the winner's chair (word 134)
    virtual BOOL HasResultFlag2() { return ResultFlag(0x2); }
    virtual BOOL IsWinTileApart() { return ResultFlag(0x2000000); }
    virtual BOOL HasResultFlag1000000() { return ResultFlag(0x1000000); }
    virtual BOOL HasResultFlag4000000() { return ResultFlag(0x4000000); }
    virtual int GetWinnerChair() { return ResultWord(134); }
    virtual int GetHeaderWord12() { return HeaderWord(12); }
    virtual int GetWallHead() { return HeaderWord(38); }
    virtual int GetWallStart() { return HeaderWord(32); }
    virtual int GetTailDrawCount() { return HeaderWord(37); }
    // Header words 23-26: the dice and the two words after them.
    virtual void GetDice(int anDice[4]);
    virtual int GetRiffTile() { return HeaderWord(36); }
    virtual int GetIndicatorIndex() { return HeaderWord(33); }
    virtual int GetWildTile1() { return HeaderWord(34); }
    virtual int GetWildTile2() { return HeaderWord(35); }
    virtual int GetTurnFlags() { return HeaderWord(15); }
    // 32-entry lists (-1 for empty entries) and their counts; 0 here.
    virtual int GetMyHand(int /*anTiles*/[32]) { return 0; }
    virtual int GetResultHand(int /*nChair*/, int /*anTiles*/[32]) { return 0; }
    virtual int GetSeatTileCount(int /*nChair*/) { return 0; }
    virtual int GetHeaderWord19() { return HeaderWord(19); }
    virtual int GetTurnSeconds() { return HeaderWord(18); }
    virtual int GetClaimSeconds() { return HeaderWord(39); }
    virtual int GetHeaderWord40() { return HeaderWord(40); }

    // ---- texts (GBK)
    virtual CString GetBaseWording();
    virtual CString GetTotalWording();
    virtual CString GetResultLine1() { return CString(); }
    // The chat line that opens a hand: round, banker, base silver or score.
    virtual CString GetRoundHeaderLine();
    virtual CString GetResultLine2() { return CString(); }

    // ---- side-panel sizes
    virtual int GetFixedWidth() { return 250; }
    virtual int GetFixedMargin() { return 24; }
    virtual int GetScreenWidthPart();
    virtual int GetScreenHeightPart();
    virtual int GetRowHeight();
    virtual int GetListHeightA();
    virtual int GetListHeightB();

protected:
    // Word k of the table state / round result; 0 when the record lacks it.
    int HeaderWord(int k);
    int ResultWord(int k);
    BOOL ResultFlag(DWORD dwBit) { return (static_cast<DWORD>(ResultWord(0)) & dwBit) != 0 ? TRUE : FALSE; }
    int OwnChair();
    BOOL IsSmallScreen();

private:
    CGameFrameApp* m_pApp = nullptr;
    int m_nNamedBase = -1;  // -1: none named since the hand's start
};
