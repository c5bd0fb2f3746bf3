// Real table records for the table-client tests, made by the rules library:
// this game's table dealt from a fixed wall (dice and banker from fixed
// random bytes, the clock fixed), then its seat view (948 bytes), full table
// state (6660 bytes) and round result (2624 bytes).
#pragma once

#include <memory>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/Random.h"
#include "rules/MyGameTable.h"

namespace mjtest {

class CTableRecordBuilder {
public:
    // A hand dealt from the wall in this order of tile ids (id i at place i
    // when empty), at round nRound, with the status of a running hand. Dice
    // and banker come from randomBytes, by default bytes that never change.
    explicit CTableRecordBuilder(std::vector<int> wall = {}, int nRound = 1,
                                 RandomBytesHook randomBytes = {});
    ~CTableRecordBuilder();
    CTableRecordBuilder(const CTableRecordBuilder&) = delete;
    CTableRecordBuilder& operator=(const CTableRecordBuilder&) = delete;

    CMyGameTable& Table();
    // The record seat nSeat is sent (its own hand shown unless bHide).
    std::vector<BYTE> SeatView(int nSeat, BOOL bHide = FALSE);
    std::vector<BYTE> TableState(int nSeat, BOOL bHide = FALSE);
    // The result of the hand ended as a draw.
    std::vector<BYTE> RoundResult();

private:
    CScopedFakeClock m_clock;
    class CFixedWallTable;
    std::unique_ptr<CFixedWallTable> m_pTable;
};

}  // namespace mjtest
