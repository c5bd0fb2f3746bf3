// A variant table with a wall in id order and hands placed by hand, for the
// tests of CMyGameTable.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "platform/base/Clock.h"
#include "rules/MyGameTable.h"
#include "testsupport/MJWalls.h"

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
        mjtest::IdentityWall(t);
    }

    // Places tiles (ids) in a seat's hand.
    void Give(int seat, std::initializer_list<int> tiles) {
        for (int id : tiles) mjtest::GiveTile(t, seat, id);
    }
    // Places the first free copies of kinds in a seat's hand.
    void GiveKinds(int seat, std::initializer_list<int> kinds) { mjtest::GiveKinds(t, seat, kinds); }
    // Marks a tile as another seat's discard.
    void Discarded(int seat, int id) { mjtest::Discarded(t, seat, id); }
    // The indicator at the far end decides the wild tile and the pizi.
    void Indicator(int id) {
        t.m_nFarEnd = id;
        t.m_nWildTile = MJ_MyNextTile(id);
        t.m_nPiziTile = t.GetKind(id) == CMyGameTable::RED_DRAGON_KIND ? CMyGameTable::NORTH_WIND_TILE : id;
    }
    // Takes tiles out of the wall (discarded, nobody's) so that n are left.
    void LeaveInWall(int n) { mjtest::LeaveInWall(t, n); }
    void AddMeld(std::vector<MJMeldRecord>* lists, int seat, std::initializer_list<int> tiles, int other) {
        mjtest::LayMeld(t, lists, seat, tiles, other);
    }
    static mjtest::ClaimRecord Claim(int seat, int from, int tile, int a = -1, int b = -1, int c = -1) {
        return mjtest::Claim(seat, from, tile, a, b, c);
    }
};

// Indicator: a west wind. The wild kind is W (north), the pizi 33 (west); the
// flowers are 33, W and 35.
inline constexpr int W = 34;

// A variant table whose new walls come with the west indicator.
class MyWestTableTest : public MyTableTest {
public:
    void SetUp() override { NewWestWall(); }
    void NewWestWall() {
        NewWall();
        Indicator(Tile(33, 3));
    }
};

}  // namespace mytest
