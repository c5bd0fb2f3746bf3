// Bits of the outcome of the finished round (m_dwRoundOutcome, word 0 of
// the result record).
#pragma once

#include "platform/base/WinTypes.h"

enum : DWORD {
    OUTCOME_BANKER_TEAM = 0x1,         // the banker's team won
    OUTCOME_DRAWN = 0x2,               // nobody won
    OUTCOME_OTHER_TEAM = 0x4,          // the other team won (SetTeamOutcome with flag 0)
    OUTCOME_OTHER_TEAM_FLAGGED = 0x8,  // ... with the flag set
    OUTCOME_ON_DISCARD = 0x1000000,
    OUTCOME_SELF_DRAWN = 0x2000000,
    OUTCOME_ROBBED_GANG = 0x4000000,
    OUTCOME_SEVERAL_WINNERS = 0x10000000,
};
