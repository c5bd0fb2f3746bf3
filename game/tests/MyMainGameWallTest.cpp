// This game's wall and claimed sets laid again from a table state, on the
// headless table host: which wall places the far-end and front draws empty,
// the turned-up tile, and the order and form of the restored sets.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/tests/MyMainGameTable.h"
#include "mjclient/MJTileSprite.h"
#include "mjclient/MeldsBlock.h"
#include "rules/MyGameTable.h"

namespace {

using mytable::kRiff;
using mytable::Table;
using Laid = mytable::CTableView::Laid;

constexpr int kWallSize = 136;

// The wall places that still hold a sprite after the wall step.
std::set<int> Standing(Table& t) {
    std::set<int> v;
    for (int i = 0; i < kWallSize; ++i)
        if (t.view->m_apWall[i] != nullptr) v.insert(i);
    return v;
}

void BuildWall(Table& t) {
    t.view->BuildWall();
    ASSERT_EQ(Standing(t).size(), static_cast<size_t>(kWallSize));
}

TEST(WallRestore, FarEndAndFrontDrawsEmptyTheirPlaces) {
    const struct {
        const char* what;
        int nStart, nHead, nTail, nIndicator;
        std::set<int> emptied;
    } cases[] = {
        // The far end goes back from the start two places a stack, wrapping once.
        {"far end from start 1", 1, 1 + 3, 4, 60, {135, 0, 133, 134, 1, 2, 3}},
        {"front only", 50, 55, 0, 10, {50, 51, 52, 53, 54}},
        // The turned-up tile is not passed over: its place is the next far-end place.
        {"turned-up tile drawn", 20, 21, 3, 18, {18, 19, 16, 20}},
        {"front across the wall's end", 134, 2, 0, 60, {134, 135, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Table t;
        t.Put(32, c.nStart);
        t.Put(38, c.nHead);
        t.Put(37, c.nTail);
        t.Put(33, c.nIndicator);
        BuildWall(t);
        std::vector<CMJTileSprite*> emptiedSprites;
        for (int i : c.emptied) emptiedSprites.push_back(t.view->m_apWall[i]);
        t.view->SyncWallWithTable();
        std::set<int> expected;
        for (int i = 0; i < kWallSize; ++i)
            if (c.emptied.count(i) == 0) expected.insert(i);
        EXPECT_EQ(Standing(t), expected);
        for (CMJTileSprite* s : emptiedSprites) EXPECT_EQ(s->m_nPlace, TP_FREE);
        // A turned-up tile still standing shows the riff reference tile.
        if (c.emptied.count(c.nIndicator) == 0) {
            EXPECT_EQ(t.view->m_apWall[c.nIndicator]->m_bFaceUp, 1);
            EXPECT_EQ(t.view->m_apWall[c.nIndicator]->m_nTile, kRiff);
        }
    }
}

TEST(WallRestore, TheHeadAtTheStartEmptiesTheWholeWallAndNothingLoopsPastIt) {
    const struct {
        const char* what;
        int nStart, nHead, nTail;
    } cases[] = {
        {"head at the start", 40, 40, 0},
        // Marks no table sends: the steps stop after one wall.
        {"far-end count past the wall", 40, 40, 100000},
        {"head outside the wall", 7, 5000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Table t;
        t.Put(32, c.nStart);
        t.Put(38, c.nHead);
        t.Put(37, c.nTail);
        t.Put(33, 30);
        BuildWall(t);
        t.view->SyncWallWithTable();
        EXPECT_TRUE(Standing(t).empty());
        int nFree = 0;
        for (CMJTileSprite* s : t.view->m_apTilePool) nFree += s != nullptr && s->m_nPlace == TP_FREE ? 1 : 0;
        EXPECT_EQ(nFree, MJ_TILE_POOL);
    }
}

// ---------------------------------------------------------------- claimed sets

using Block = MJMeldsBlock;

// Meld m of a chair in a list: four tiles and the discarding chair.
void PutMeld(Table& t, int nList, int nChair, int m, std::vector<int> tiles, int nFrom) {
    const int nBase = MyTableState::OFF_MELDS / 4;
    for (int k = 0; k < 4; ++k)
        t.Put(nBase + Block::MeldWord(nList, nChair, m, k), tiles[static_cast<size_t>(k)]);
    t.Put(nBase + Block::MeldWord(nList, nChair, m, 4), nFrom);
    t.Put(nBase + Block::MeldCountWord(nList, nChair), m + 1);
}

TEST(MeldRestore, ListsInThisGamesOrderAndAConcealedRiffGangOfKind4) {
    Table t;
    t.view->recordLays = true;
    // The riff reference tile is kind 6 (ids 5, 14, 23, 32).
    PutMeld(t, Block::CONCEALED_GANGS, 0, 0, {14, 23, 32, -1}, -1);
    PutMeld(t, Block::CONCEALED_GANGS, 0, 1, {1, 10, 19, 28}, -1);
    PutMeld(t, Block::ADDED_GANGS, 3, 0, {2, 11, 20, 29}, 1);
    PutMeld(t, Block::DISCARD_GANGS, 1, 0, {3, 12, 21, 30}, 0);
    PutMeld(t, Block::CHIS, 2, 0, {36, 37, 38, -1}, 1);
    PutMeld(t, Block::PENGS, 2, 0, {4, 13, 22, -1}, 3);
    t.view->RestoreMelds();
    // Chair c sits at position (c + 1) % 4 (the own chair 2 at 3).
    const std::vector<Laid> expected = {
        {"peng", 3, {2, 3, 22, 4, 13, -1}},
        {"chi", 3, {2, 1, 38, 36, 37, -1}},
        {"discard gang", 2, {1, 0, 30, 3, 12, 21}},
        {"added gang", 0, {3, 1, 29, 2, 11, 20}},
        // Three riff-kind tiles: the kind-4 gang names three tiles only.
        {"kind-4 gang", 1, {0, -1, 32, 14, 23, 0}},
        {"concealed gang", 1, {0, -1, 28, 1, 10, 19}},
    };
    EXPECT_EQ(t.view->lays, expected);
}

TEST(MeldRestore, StandingPlacesAreShownAndCountsBeyondTheListAreCapped) {
    Table t;
    t.view->recordLays = true;
    for (int i = 1; i <= 13; ++i) t.Stand(0, i, i)->m_bShown = 0;
    const int nBase = MyTableState::OFF_MELDS / 4;
    t.Put(nBase + Block::MeldCountWord(Block::PENGS, 1), 1000);
    t.view->RestoreMelds();
    for (int i = 1; i <= 13; ++i) EXPECT_EQ(t.view->m_apHand[0][i]->m_bShown, 1) << i;
    EXPECT_EQ(t.view->lays.size(), static_cast<size_t>(Block::kMeldsPerChair));
}

}  // namespace
