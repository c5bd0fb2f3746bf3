// The range sort of a full hand allocates nothing. (This binary counts every
// operator new of the process.)
#include <gtest/gtest.h>

#include "game/tests/MyTileTable.h"
#include "testsupport/AllocCounter.h"

TEST(MyHandSortAlloc, SortingAFullHandAllocatesNothing) {
    mjtest::CMyTileTable t;
    t.view->data.nWild1 = 0;
    t.view->m_nRiffTile = 40;
    CMJTileSprite** ppRow = t.view->m_apHand[3];
    const int anTiles[14] = {9, 112, 3, 49, 80, 18, 108, 4, 37, 12, 120, 60, 71, 100};
    for (int i = 0; i < 14; ++i) {
        ppRow[i] = t.view->m_apTilePool[i];
        ppRow[i]->m_nTile = anTiles[i];
    }
    const long before = g_allocs.load();
    for (int n = 0; n < 50; ++n) {
        t.view->SortTiles(ppRow, 0, 13);
        // Back to the dealt order for the next round.
        for (int i = 0; i < 14; ++i) ppRow[i]->m_nTile = anTiles[i];
    }
    EXPECT_EQ(g_allocs.load() - before, 0);
}
