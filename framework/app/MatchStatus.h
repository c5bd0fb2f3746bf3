// MatchStatus (68 bytes): the match's state, after the own part of the match
// log-in reply. Word 8 counts the seconds to the start down and goes negative
// after it (minus the seconds run).
#pragma once

#include "framework/app/AppRecord.h"

class MatchStatus : public CAppRecord<68> {
public:
    static constexpr DWORD kOffState = 8;     // word 2: below 500 waiting, 500 started, 600 ended
    static constexpr DWORD kOffElapsed = 32;  // word 8
    static constexpr DWORD kOffWord9 = 36;
    static constexpr int kStarted = 500;
    static constexpr int kEnded = 600;

    int GetState() const { return Int<kOffState>(); }
    void SetState(int n) { SetInt<kOffState>(n); }
};
static_assert(MatchStatus::kSize == 68);
