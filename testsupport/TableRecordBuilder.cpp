/*
 * Brings a game table to the first turn of a hand with its wall, random bytes and clock fixed,
 * then fills client records from it. The constructor installs the tile rules, the random hook and
 * the time before it takes the table through its opening steps in order. Each record method sizes
 * its buffer by the record's SIZE and lets the table fill it.
 */
#include "testsupport/TableRecordBuilder.h"

#include <cstring>

#include "platform/base/Random.h"
#include "rules/MJTiles.h"
#include "rules/TableRecords.h"

namespace mjtest {

class CTableRecordBuilder::CFixedWallTable : public CMyGameTable {
public:
    std::vector<int> wall;
    // Replaces the shuffle with the given order; without one, place i gets tile id i up to the
    // table's wall size.
    int ShuffleWall() override {
        std::vector<int> order = wall;
        if (order.empty())
            for (int i = 0; i < m_nWallSize; ++i) order.push_back(i);
        return BuildWall(order.data(), static_cast<int>(order.size()));
    }
};

CTableRecordBuilder::CTableRecordBuilder(std::vector<int> wall, int nRound, RandomBytesHook randomBytes) {
    MJ_SetTileRuleCallbacks(MJ_DefaultTileRuleCallbacks());
    if (!randomBytes)
        randomBytes = [](void* p, size_t n) {
            std::memset(p, 0x5A, n);
            return true;
        };
    SetRandomBytesHook(std::move(randomBytes));
    m_clock.Clock().SetUnixSeconds(1700000000);
    m_pTable = std::make_unique<CFixedWallTable>();
    CFixedWallTable& t = *m_pTable;
    // The order must be in place before the steps below, because ShuffleWall reads it when the
    // table asks for a wall.
    t.wall = std::move(wall);
    t.Reset(FALSE);
    t.m_nRoundNo = nRound;
    t.RollDice();
    t.ChooseBanker();
    t.AfterChooseBanker();
    t.BeginPlay();
    t.SetActiveSeat(t.m_nBanker);
    t.EnterTurnPhase();
}

CTableRecordBuilder::~CTableRecordBuilder() {
    // The table is destroyed before the random hook is cleared, so it never outlives the hook set
    // for it.
    m_pTable.reset();
    SetRandomBytesHook(RandomBytesHook());
}

CMyGameTable& CTableRecordBuilder::Table() {
    return *m_pTable;
}

std::vector<BYTE> CTableRecordBuilder::SeatView(int nSeat, BOOL bHide) {
    std::vector<BYTE> v(MySeatView::SIZE);
    m_pTable->FillSeatHeader(v.data(), static_cast<int>(v.size()), nSeat, bHide);
    return v;
}

std::vector<BYTE> CTableRecordBuilder::TableState(int nSeat, BOOL bHide) {
    std::vector<BYTE> v(MyTableState::SIZE);
    m_pTable->FillSnapshot(v.data(), static_cast<int>(v.size()), nSeat, bHide);
    return v;
}

std::vector<BYTE> CTableRecordBuilder::RoundResult() {
    // This changes the table itself, so views of the running hand must be taken before the result.
    m_pTable->SetDrawOutcome();
    std::vector<BYTE> v(MyRoundResult::SIZE);
    m_pTable->FillResult(v.data(), static_cast<int>(v.size()));
    return v;
}

}  // namespace mjtest
