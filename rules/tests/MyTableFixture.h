// A variant table with a wall in id order and hands placed by hand, for the
// tests of CMyGameTable.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "platform/base/Clock.h"
#include "rules/MyGameTable.h"
#include "rules/tests/MJTestHands.h"

namespace mytest {

using mjtest::Tile;

// Wall positions follow tile ids, so a tile's record is at its id.
class MyTableTest : public ::testing::Test {
public:
    mjtest::DefaultRulesGuard rules;
    CScopedFakeClock clock;
    CMyGameTable t;

    void SetUp() override { NewWall(); }

    void NewWall() {
        t.Reset(FALSE);
        std::vector<int> order(136);
        for (int i = 0; i < 136; ++i) order[static_cast<size_t>(i)] = i;
        t.BuildWall(order.data(), 136);
    }

    // Places tiles (ids) in a seat's hand.
    void Give(int seat, std::initializer_list<int> tiles) {
        for (int id : tiles) {
            MJWallRecord& r = t.m_arrWall[static_cast<size_t>(id)];
            ASSERT_EQ(r.nState, CMJTable::TS_WALL) << "tile " << id << " is not in the wall";
            r.nState = CMJTable::TS_HAND;
            r.nOwner = seat;
            t.m_nKindCount[seat][t.GetKind(id)] += 1;
        }
    }
    // Places the first free copies of kinds in a seat's hand.
    void GiveKinds(int seat, std::initializer_list<int> kinds) {
        for (int k : kinds) {
            int id = -1;
            for (int c = 0; c < 4 && id < 0; ++c)
                if (t.m_arrWall[static_cast<size_t>(Tile(k, c))].nState == CMJTable::TS_WALL) id = Tile(k, c);
            ASSERT_GE(id, 0) << "no copy of kind " << k << " left";
            Give(seat, {id});
        }
    }
    // Marks a tile as another seat's discard.
    void Discarded(int seat, int id) {
        MJWallRecord& r = t.m_arrWall[static_cast<size_t>(id)];
        r.nState = CMJTable::TS_DISCARDED;
        r.nOwner = seat;
        t.m_arrDiscards[seat].push_back(id);
    }
    // The indicator at the far end decides the wild tile and the pizi.
    void Indicator(int id) {
        t.m_nFarEnd = id;
        t.m_nWildTile = MJ_MyNextTile(id);
        t.m_nPiziTile = t.GetKind(id) == 35 ? 111 : id;
    }
    // Takes tiles out of the wall (state -1, nobody's) so that n are left.
    void LeaveInWall(int n) {
        int left = 0;
        for (MJWallRecord& r : t.m_arrWall) left += r.nState == CMJTable::TS_WALL;
        for (MJWallRecord& r : t.m_arrWall)
            if (left > n && r.nState == CMJTable::TS_WALL) {
                r.nState = CMJTable::TS_DISCARDED;
                --left;
            }
    }
    void AddMeld(std::vector<MJMeldRecord>* lists, int seat, std::initializer_list<int> tiles, int other) {
        MJMeldRecord m{{-1, -1, -1, -1}, other, {0, 0}};
        int i = 0;
        for (int id : tiles) {
            m.nTiles[i++] = id;
            t.m_arrWall[static_cast<size_t>(id)].nState = CMJTable::TS_GANG;
            t.m_arrWall[static_cast<size_t>(id)].nOwner = seat;
        }
        lists[seat].push_back(m);
    }
    static std::vector<int32_t> Claim(int seat, int from, int tile, int a = -1, int b = -1, int c = -1) {
        std::vector<int32_t> r(90, 0);
        r[3] = seat;
        r[4] = from;
        r[5] = tile;
        r[6] = a;
        r[7] = b;
        r[8] = c;
        r[CMJTable::CR_GANG_KIND] = 0;
        return r;
    }
};

}  // namespace mytest
