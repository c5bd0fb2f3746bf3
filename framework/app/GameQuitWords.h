// The game data as the framework sees it: the two words the quit flow reads
// and writes (how many force-quit requests were sent and the tick of the
// last one, 0 when none is pending), the table-state words a replay records,
// and the base last named to the player. The table client's game context
// implements it; without one the application keeps the two words itself and
// the table words are 0.
#pragma once

#include "platform/base/WinTypes.h"

class IGameQuitWords {
public:
    virtual ~IGameQuitWords() = default;
    virtual int GetForceQuitCount() = 0;
    virtual void SetForceQuitCount(int n) = 0;
    virtual DWORD GetForceQuitTick() = 0;
    virtual void SetForceQuitTick(DWORD dwTick) = 0;

    // Table-state header words 8 to 11.
    virtual int GetRoundNumber() { return 0; }
    virtual int GetBaseSilver() { return 0; }
    // The base the player last read: while a hand runs that hand's; between
    // hands the next hand's as the result, or a silver notice after it,
    // named it.
    virtual int GetNamedBaseSilver() { return GetBaseSilver(); }
    virtual int GetBaseScore() { return 0; }
    virtual int GetBankerChair() { return 0; }
};
