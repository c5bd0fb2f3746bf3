// IGameContext: seat arithmetic between chairs (the server's seat numbers)
// and screen positions (3 the own seat at the bottom, 0 the chair that
// plays after it... see ChairToPosition), and the system sound.
#pragma once

#include "mjclient/GameContextBase.h"

class IGameContext : public IGameContextBase {
public:
    IGameContext() = default;
    ~IGameContext() override = default;

    virtual void GetNeighbourPositions(int nPosition, int* pnFirst, int* pnSecond) = 0;
    virtual void GetOtherPositions(int nPosition, int* pnFirst, int* pnSecond) = 0;
    virtual int PositionToChair(int nPosition) = 0;
    virtual int PrevPosition(int nPosition) = 0;
    virtual int NextPosition(int nPosition) = 0;
    virtual int OppositePosition(int nPosition) = 0;
    virtual int ChairToPosition(int nChair) = 0;
    virtual int PrevChair(int nChair) = 0;
    virtual int NextChair(int nChair) = 0;
    virtual int OppositeChair(int nChair) = 0;
    virtual void PlaySystemSound(int nSoundId, DWORD dwFlags) = 0;

    int GetChairCount() const { return m_nChairCount; }
    void SetChairCount(int n) { m_nChairCount = n; }
    int GetModeWord() const { return m_nMode; }
    void SetModeWord(int n) { m_nMode = n; }

protected:
    int m_nChairCount = 4;
    int m_nSecondCount = 4;  // read by nothing here
    int m_nMode = 1;         // read by GetRowHeight
};
