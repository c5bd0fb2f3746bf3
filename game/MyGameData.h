// CMyGameData: this game's data: the copies of the table's base record, the
// table state (seat view, then the melds and discards block) and the last
// round result the context reads, and the seats marked ready. The records
// are stored only by the notification handler, after it checked them whole.
#pragma once

#include "mjclient/GameContext.h"
#include "rules/MyGameTable.h"

class CMyGameData : public CGameContext {
public:
    CMyGameData() = default;
    ~CMyGameData() override = default;

    BOOL IsChairReady(int nChair) override { return IsSeatMarked(nChair); }
    virtual BOOL IsSeatMarked(int nChair);
    void ClearTableState() override;
    // Word 3 of a 201160 body names the chair.
    void MarkSeat(const BYTE* pBody, DWORD nLength) override;
    // Clears the seat marks of all 8 chairs and the two quit-request words.
    void Reset() override;

    // Reset, then the seat view over the start of the table state, its
    // flower lists and their counts copied to where the table state keeps
    // them; a hand's start has no sets and no discards yet, so none of an
    // older table state stays. FALSE (nothing changed) for a body shorter
    // than the record.
    BOOL StoreSeatView(const BYTE* pBody, DWORD nLength);
    // The status word cleared, then the result copied.
    BOOL StoreRoundResult(const BYTE* pBody, DWORD nLength);
    BOOL SetTableState(const BYTE* pBody, DWORD nLength) override;

    BYTE* GetTableState(DWORD* pnLength) override;
    const BYTE* GetMeldsBlock(DWORD* pnLength) override;
    const BYTE* GetRoundResult(DWORD* pnLength) override;
    BYTE* GetTableBaseRecord(DWORD* pnLength);
    BYTE* GetTableStateAgain(DWORD* pnLength) { return GetTableState(pnLength); }
    int GetMyHand(int anTiles[32]) override;
    int GetResultHand(int nChair, int anTiles[32]) override;
    int GetSeatTileCount(int nChair) override;
    // Counts the stores of the table state: what was counted from an older
    // copy tells by it that the copy changed.
    DWORD GetStateSerial() const { return m_dwStateSerial; }
    int GetPendingWord() const { return m_nPendingWord; }
    void SetPendingWord(int n) { m_nPendingWord = n; }

private:
    TableBaseRecord m_Base{};
    MyTableState m_State{};
    MyRoundResult m_Result{};
    int m_nPendingWord = 0;
    DWORD m_dwStateSerial = 0;
};
