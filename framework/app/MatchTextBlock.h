// The match text block (1480 bytes) of the hall's match start data.
#pragma once

#include "framework/app/AppRecord.h"

// Adds named offsets and getters for two texts and a fee on top of the fixed-size record; the
// layout rests on the offsets alone, so the checks below guard them at build time.
class MatchTextBlock : public CAppRecord<1480> {
public:
    static constexpr DWORD kOffTitle = 72;
    static constexpr DWORD kTitleSize = 128;
    static constexpr DWORD kOffAwardUrlBase = 200;
    static constexpr DWORD kAwardUrlBaseSize = 260;
    static constexpr DWORD kOffFeeKind = 1232;  // 1 silver, 2 the second currency
    static constexpr DWORD kOffFeeAmount = 1236;

    CString GetTitle() const { return Text<kOffTitle, kTitleSize>(); }
    CString GetAwardUrlBase() const { return Text<kOffAwardUrlBase, kAwardUrlBaseSize>(); }
    int GetFeeKind() const { return Int<kOffFeeKind>(); }
    int GetFeeAmount() const { return Int<kOffFeeAmount>(); }
};
// The title fills bytes 72 to 199, so the address base must start at 200.
static_assert(MatchTextBlock::kOffTitle + MatchTextBlock::kTitleSize == MatchTextBlock::kOffAwardUrlBase);
// 200 + 260 = 460, well short of the fee words at 1232.
static_assert(MatchTextBlock::kOffAwardUrlBase + MatchTextBlock::kAwardUrlBaseSize <=
              MatchTextBlock::kOffFeeKind);
static_assert(MatchTextBlock::kSize == 1480);
