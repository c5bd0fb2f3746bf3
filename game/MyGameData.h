// CMyGameData: this game's data: the copies of the table state, the melds
// block and the round result the context reads, and the seats marked ready.
#pragma once

#include "mjclient/GameContext.h"

class CMyGameData : public CGameContext {
public:
    CMyGameData() = default;
    ~CMyGameData() override = default;

    BOOL IsChairReady(int nChair) override { return IsSeatMarked(nChair); }
    void ClearTableState() override {}
    void MarkSeat(const BYTE* /*pBody*/, DWORD /*nLength*/) override {}
    void Reset() override { CGameContext::Reset(); }
    virtual BOOL IsSeatMarked(int /*nChair*/) { return FALSE; }
};
