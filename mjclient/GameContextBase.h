// IGameContextBase: the root of the game context. Its two words are the
// quit-request record the frame's quit flow reads and writes (how many
// force-quit requests were sent, the tick of the last one); the rest is the
// table state every layer asks about, answered by the derived classes.
#pragma once

#include "framework/app/GameQuitWords.h"
#include "platform/base/WinTypes.h"

class IGameContextBase : public IGameQuitWords {
public:
    IGameContextBase() = default;
    ~IGameContextBase() override = default;

    // The quit-request words.
    int GetForceQuitCount() override { return m_nForceQuitCount; }
    void SetForceQuitCount(int n) override { m_nForceQuitCount = n; }
    DWORD GetForceQuitTick() override { return m_dwForceQuitTick; }
    void SetForceQuitTick(DWORD dwTick) override { m_dwForceQuitTick = dwTick; }

    virtual BOOL IsPlaying() = 0;
    virtual int GetHeaderWord22() = 0;
    virtual BOOL IsChairReady(int nChair) = 0;
    virtual DWORD GetStatusWord() = 0;
    virtual void SetStatusWord(DWORD dwStatus) = 0;
    int GetRoundNumber() override = 0;
    int GetBaseSilver() override = 0;
    int GetBaseScore() override = 0;
    virtual int GetCurrentChair() = 0;
    int GetBankerChair() override = 0;
    virtual void ClearTableState() = 0;
    virtual void SetCurrentChair(int nChair) = 0;
    // The 201160 body of a player who pressed start (checked by the caller).
    virtual void MarkSeat(const BYTE* pBody, DWORD nLength) = 0;
    // Clears the two quit-request words.
    virtual void Reset() {
        m_nForceQuitCount = 0;
        m_dwForceQuitTick = 0;
    }

protected:
    int m_nForceQuitCount = 0;
    DWORD m_dwForceQuitTick = 0;
};
