// The match ranking of notification 211170: a 24-byte head (word 1 the rows,
// word 2 the number k of places that go through, word 5 the advancing flag)
// word 3 the players still in the match) and rows of 64 bytes (word 0 user
// id, word 1 the third column's number, word 3 the rank, word 4 the state,
// word 5 the out flag, the GBK name at 32). At most kMaxRows rows are kept.
#pragma once

#include <vector>

#include "framework/app/AppRecord.h"

class MatchRankRow : public CAppRecord<64> {
public:
    static constexpr DWORD kOffUserId = 0;
    static constexpr DWORD kOffScore = 12;  // word 3: the sort value; the match result's rank in row 0
    static constexpr DWORD kOffState = 16;
    static constexpr DWORD kOffNumber = 4;
    static constexpr DWORD kOffOut = 20;
    static constexpr DWORD kOffName = 32;
    static constexpr DWORD kNameSize = 32;
    DWORD GetUserId() const { return Word<kOffUserId>(); }
    int GetScore() const { return Int<kOffScore>(); }
    int GetRank() const { return Int<kOffScore>(); }
    int GetState() const { return Int<kOffState>(); }
    int GetNumber() const { return Int<kOffNumber>(); }
    int GetOut() const { return Int<kOffOut>(); }
    CString GetName() const { return Text<kOffName, kNameSize>(); }
};
static_assert(MatchRankRow::kSize == 64);
static_assert(MatchRankRow::kOffName + MatchRankRow::kNameSize == MatchRankRow::kSize);

struct MatchRanking {
    static constexpr DWORD kHeadSize = 24;
    static constexpr DWORD kOffRows = 4;
    static constexpr DWORD kOffAdvancing = 8;
    static constexpr DWORD kOffStillIn = 12;
    static constexpr DWORD kOffFlag = 20;
    static constexpr DWORD kMaxRows = 1024;

    int nAdvancing = 0;  // k
    int nFlag = 0;
    int nStillIn = 0;  // players still in the match
    std::vector<MatchRankRow> rows;

    // The head and its rows; FALSE, and nothing changed, for a short body or a
    // row count above kMaxRows.
    BOOL Read(const BYTE* pData, size_t nLength);
    void Clear() {
        nAdvancing = nFlag = nStillIn = 0;
        rows.clear();
    }
};
static_assert(MatchRanking::kOffFlag + 4 == MatchRanking::kHeadSize);
