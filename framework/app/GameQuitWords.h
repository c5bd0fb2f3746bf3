// The two words of the game data that the quit flow reads and writes: how
// many force-quit requests were sent and the tick of the last one (0 when
// none is pending). The table client's game context implements it; without
// one the application keeps the two words itself.
#pragma once

#include "platform/base/WinTypes.h"

class IGameQuitWords {
public:
    virtual ~IGameQuitWords() = default;
    virtual int GetForceQuitCount() = 0;
    virtual void SetForceQuitCount(int n) = 0;
    virtual DWORD GetForceQuitTick() = 0;
    virtual void SetForceQuitTick(DWORD dwTick) = 0;
};
