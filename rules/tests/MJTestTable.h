// A mahjong table for tests: a fixed wall order instead of the shuffle, and
// a value for every winning hand.
#pragma once

#include <vector>

#include "rules/MJTable.h"
#include "testsupport/MJWalls.h"

namespace mjtest {

class CTestTable : public CMJTable {
public:
    explicit CTestTable(DWORD options, int seats = 4, const MJTableRules& rules = MJTableRules(),
                        const MJ_TileRuleCallbacks& cb = MJ_DefaultTileRuleCallbacks())
        : CMJTable(1, 0, 1, seats, options, 0, 0, rules, cb) {}

    // Rounds in tests run on a fixed wall, never on a shuffle.
    int ShuffleWall() override {
        if (m_order.empty()) return CMJTable::ShuffleWall();
        return BuildWall(m_order.data(), static_cast<int>(m_order.size()));
    }
    // The generic table scores nothing; a derived table gives a hand its
    // value. Here every winning hand is worth 1 once the items have run.
    int ScoreItems(int seat, int tile, huDetails* hu, int ways) override {
        const int r = CMJTable::ScoreItems(seat, tile, hu, ways);
        return m_bScoreOne ? 1 : r;
    }

    std::vector<int> m_order;
    bool m_bScoreOne = true;
};

}  // namespace mjtest
