// Claimed sets laid into the rows, gangs, the drawn tile sorted in, the
// drawn gap closed and the rows laid open at the end of a hand. Headless
// table host.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "mjclient/tests/RowsTestSupport.h"

namespace {

using rowstest::kWildA;
using rowstest::Table;

// Own chair 2: positions 0, 1, 2, 3 are chairs 3, 0, 1, 2.
int ChairOf(int p) {
    return (p + 3) % 4;
}

struct Claim {
    BYTE body[48] = {};
    Claim(int nClaimer, int nDiscarder, int nTile, int a, int b, int c = -1) {
        const int w[6] = {nClaimer, nDiscarder, nTile, a, b, c};
        for (int k = 0; k < 6; ++k) {
            const int32_t v = w[k];
            std::memcpy(body + 4 * (3 + k), &v, 4);
        }
    }
};

// Thirteen standing tiles at places 1-13 (the own ids known, others hidden).
void FillRow(Table& t, int p) {
    for (int i = 1; i <= 13; ++i) t.Stand(p, i, p == 3 ? 36 + i : 200);
}

// Every sprite pointer of a row, to prove a refused operation changed nothing.
std::vector<CMJTileSprite*> Row(Table& t, int p) {
    return std::vector<CMJTileSprite*>(t.view->m_apHand[p], t.view->m_apHand[p] + MJ_ROW_PLACES);
}

CMJTileSprite* ThrowFrom(Table& t, int p, int nTile) {
    CMJTileSprite* s = t.view->GetFreeTileSprite();
    s->m_nPlace = TP_THROWN;
    s->m_bShown = 1;
    s->m_nTile = nTile;
    t.view->m_apThrown[p] = s;
    return s;
}

TEST(ClaimSet, ClaimedTileTurnedTowardTheDiscarderForEveryPair) {
    for (int p = 0; p < 4; ++p) {
        for (int d = 0; d < 4; ++d) {
            if (d == p) continue;
            Table t;
            FillRow(t, p);
            CMJTileSprite* pThrown = ThrowFrom(t, d, 100);
            // The own seat pengs two of its known tiles (ids 40 and 41 at places 4, 5).
            const Claim c(ChairOf(p), ChairOf(d), 100, p == 3 ? 40 : 7, p == 3 ? 41 : 8);
            t.view->LayClaimSet(p, kMeldPeng, c.body, FALSE);
            const int q = ((d - p - 1) % 4 + 4) % 4;
            const int nSide = (p + 2) % 4;
            for (int i = 0; i < 3; ++i) {
                CMJTileSprite* s = t.view->m_apHand[p][17 - i];
                ASSERT_NE(s, nullptr) << p << d << i;
                EXPECT_EQ(s->m_nMeld, kMeldPeng);
                EXPECT_EQ(s->m_nMeldShape, q);
                EXPECT_EQ(s->m_nIndex, i);
                EXPECT_EQ(s->m_nCount, 0);
                EXPECT_EQ(s->m_bInHandRow, 0);
                EXPECT_EQ(s->m_bFaceUp, 1);
                if (i == q) {
                    EXPECT_EQ(s, pThrown) << p << d;
                    EXPECT_EQ(s->m_nFacing, d);
                    EXPECT_EQ(s->m_nSeat, p);
                } else {
                    EXPECT_EQ(s->m_nFacing, nSide) << p << d;
                }
            }
            EXPECT_EQ(t.view->m_apThrown[d], nullptr);
            if (p == 3) {
                // The known tiles were taken by id; the rest closed up from place 0.
                EXPECT_EQ(t.view->FindTileIndex(3, 40), 17 - (q == 0 ? 1 : 0));
                EXPECT_EQ(t.view->m_apHand[3][0]->m_nTile, 37);
                EXPECT_EQ(t.view->LastStandingIndex(3), 10);
            } else {
                // Another seat shows one tile apart, the one it has to throw.
                EXPECT_NE(t.view->m_apHand[p][0], nullptr);
                EXPECT_EQ(t.view->m_apHand[p][0]->m_nIndex, 0);
                EXPECT_EQ(t.view->LastStandingIndex(p), 10);
            }
        }
    }
}

TEST(ClaimSet, BlockOrdinalsAndAFifthSetRefused) {
    Table t;
    FillRow(t, 1);
    t.Stand(1, 0, 200);
    // Chi claims on a rebuild take the standing tiles from the top down.
    for (int m = 0; m < 4; ++m) {
        const Claim c(ChairOf(1), ChairOf(2), 50 + m, 60 + m, 70 + m);
        t.view->LayClaimSet(1, kMeldChi, c.body, TRUE);
        const int nTop = 17 - 4 * m;
        ASSERT_NE(t.view->m_apHand[1][nTop - 2], nullptr) << m;
        EXPECT_EQ(t.view->m_apHand[1][nTop - 2]->m_nCount, m);
        EXPECT_EQ(t.view->m_apHand[1][nTop - 3], nullptr);
    }
    EXPECT_EQ(t.Ids(1, 13, 11), (std::vector<int>{51, 61, 71}));  // q = 0: from position 2
    EXPECT_EQ(t.Ids(1, 5, 3), (std::vector<int>{53, 63, 73}));
    // Four blocks taken: the fifth set is not laid, the row stays.
    const auto before = Row(t, 1);
    const Claim c(ChairOf(1), ChairOf(2), 9, 9, 9);
    t.view->LayClaimSet(1, kMeldPeng, c.body, TRUE);
    EXPECT_EQ(Row(t, 1), before);
}

TEST(ClaimSet, RefusedWholeWithoutDiscarderOrThrownTile) {
    Table t;
    FillRow(t, 0);
    FillRow(t, 3);
    ThrowFrom(t, 1, 100);
    const auto row0 = Row(t, 0);
    const auto row3 = Row(t, 3);
    // The discarder is the claimer itself.
    const Claim self(ChairOf(0), ChairOf(0), 100, 7, 8);
    t.view->LayClaimSet(0, kMeldPeng, self.body, FALSE);
    EXPECT_EQ(Row(t, 0), row0);
    // A discarder without a thrown tile.
    const Claim none(ChairOf(0), ChairOf(2), 100, 7, 8);
    t.view->LayClaimSet(0, kMeldPeng, none.body, FALSE);
    EXPECT_EQ(Row(t, 0), row0);
    // The own seat holds only one of the two named tiles.
    const Claim missing(ChairOf(3), ChairOf(1), 100, 40, 99);
    t.view->LayClaimSet(3, kMeldPeng, missing.body, FALSE);
    EXPECT_EQ(Row(t, 3), row3);
    EXPECT_NE(t.view->m_apThrown[1], nullptr);
}

TEST(ClaimSet, LaidTileFoundByKindAndSetCode) {
    Table t;
    FillRow(t, 0);
    // Peng of kind 23 from position 1 (q 0: 92, 74, 83 at 17-15), chi 11 12 13
    // from position 3 (q 2: 36, 37, 38 at 13-11), gang of kind 31 at 9-6.
    t.view->LayClaimSet(0, kMeldPeng, Claim(ChairOf(0), ChairOf(1), 92, 74, 83).body, TRUE);
    t.view->LayClaimSet(0, kMeldChi, Claim(ChairOf(0), ChairOf(3), 38, 36, 37).body, TRUE);
    t.view->LayDiscardGang(0, Claim(ChairOf(0), ChairOf(2), 108, 115, 122, 129).body, TRUE);
    struct Case {
        int nTile;
        int nPlace;  // -1: none
    };
    const Case cases[] = {{101, 16}, {45, 12}, {38, 12}, {37, 12}, {136 - 7, 6}, {0, -1}};
    for (const Case& c : cases) {
        CMJTileSprite* s = t.view->FindMeldTile(0, c.nTile);
        EXPECT_EQ(s, c.nPlace < 0 ? nullptr : t.view->m_apHand[0][c.nPlace]) << c.nTile;
    }
}

TEST(Gangs, GangOnADiscardFillsTheWholeBlock) {
    Table t;
    FillRow(t, 0);
    CMJTileSprite* pThrown = ThrowFrom(t, 1, 100);
    const Claim c(ChairOf(0), ChairOf(1), 100, 101, 102, 103);
    t.view->LayDiscardGang(0, c.body, FALSE);
    EXPECT_EQ(t.Ids(0, 17, 14), (std::vector<int>{100, 101, 102, 103}));  // q = 0
    EXPECT_EQ(t.view->m_apHand[0][17], pThrown);
    EXPECT_EQ(t.view->m_apHand[0][17]->m_nFacing, 1);
    EXPECT_EQ(t.view->m_apHand[0][14]->m_nMeld, kMeldGang);
    EXPECT_EQ(t.view->m_apHand[0][0], nullptr);  // the replacement draw fills it
    EXPECT_EQ(t.view->LastStandingIndex(0), 10);
}

TEST(Gangs, ConcealedGangFacesByTheOptionAndTheOwnSeat) {
    struct Case {
        int p;
        bool bOption;
        bool bLookOn;
        int nFourthFace;
    };
    const Case cases[] = {
        {1, false, false, 0}, {1, true, false, 1}, {3, false, false, 1},
        {3, false, true, 0},  {3, true, true, 1},
    };
    for (const Case& k : cases) {
        Table t;
        t.Put(29, k.bOption ? 1 : 0);
        t.host.app.PutLookOn(k.bLookOn ? TRUE : FALSE);
        const bool bKnown = k.p == 3 && !k.bLookOn;
        for (int i = 1; i <= 13; ++i) t.Stand(k.p, i, bKnown ? 36 + i : 200);
        t.Stand(k.p, 0, bKnown ? 121 : 200);  // the drawn tile
        const Claim c(ChairOf(k.p), ChairOf(k.p), 42, 40, 41, 43);
        t.view->LayConcealedGang(k.p, c.body, FALSE);
        for (int i = 0; i < 3; ++i) {
            const CMJTileSprite* s = t.view->m_apHand[k.p][17 - i];
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->m_bFaceUp, 0);
            EXPECT_EQ(s->m_nMeldShape, 1);
            EXPECT_EQ(s->m_nFacing, (k.p + 2) % 4);
        }
        const CMJTileSprite* f = t.view->m_apHand[k.p][14];
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->m_nTile, 42);
        EXPECT_EQ(f->m_bFaceUp, k.nFourthFace) << k.p << k.bOption << k.bLookOn;
        // One sprite never stands in two places.
        for (int i = 0; i < 14; ++i) EXPECT_NE(t.view->m_apHand[k.p][i], f);
        if (bKnown) {
            // The drawn tile was sorted in among the remaining standing ones.
            EXPECT_EQ(t.view->m_apHand[3][0], nullptr);
            EXPECT_GE(t.view->FindTileIndex(3, 121), 1);
            EXPECT_EQ(t.view->LastStandingIndex(3), 10);
        }
    }
}

TEST(Gangs, AddedGangJoinsTheHighestPengOfItsKind) {
    Table t;
    FillRow(t, 2);
    // A peng of kind 11 in the first block, a chi topped by kind 23 in the
    // second, a peng of 23 in the third.
    t.view->LayClaimSet(2, kMeldPeng, Claim(ChairOf(2), ChairOf(1), 36, 45, 54).body, TRUE);
    t.view->LayClaimSet(2, kMeldChi, Claim(ChairOf(2), ChairOf(1), 72, 74, 73).body, TRUE);
    t.view->LayClaimSet(2, kMeldPeng, Claim(ChairOf(2), ChairOf(3), 83, 92, 101).body, TRUE);
    t.Stand(2, 0, 200);
    const auto before = Row(t, 2);
    t.view->LayAddedGang(2, Claim(ChairOf(2), ChairOf(2), 74, -1, -1).body, FALSE);
    EXPECT_EQ(t.Ids(2, 9, 6), (std::vector<int>{83, 92, 101, 74}));
    EXPECT_EQ(t.view->m_apHand[2][6]->m_nIndex, 3);
    EXPECT_EQ(t.view->m_apHand[2][6]->m_nCount, 2);
    EXPECT_EQ(t.view->m_apHand[2][9]->m_nMeld, kMeldGang);
    EXPECT_EQ(t.view->m_apHand[2][13]->m_nMeld, kMeldChi);
    EXPECT_EQ(t.view->m_apHand[2][0], nullptr);
    EXPECT_EQ(t.view->m_apHand[2][6], before[0]);
    // No peng of the kind: nothing happens.
    t.Stand(2, 0, 200);
    const auto after = Row(t, 2);
    t.view->LayAddedGang(2, Claim(ChairOf(2), ChairOf(2), 0, -1, -1).body, FALSE);
    EXPECT_EQ(Row(t, 2), after);
}

TEST(DrawnTile, SortedInWildOnTopAndNothingOverwritten) {
    Table t;
    // The search walks down from the top of the run and stops at the first
    // key at least the drawn one's: 80 (29), 74 (23), 36 (11), then a wild
    // tile that is passed over.
    t.StandRow(3, 1, {80, 74, 36, kWildA + 9});
    t.Stand(3, 0, 45);  // kind 11
    t.view->InsertDrawnTileOf(3);
    EXPECT_EQ(t.Ids(3, 0, 5), (std::vector<int>{-1, 80, 74, 36, 45, kWildA + 9}));
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(t.view->m_apHand[3][i]->m_nIndex, i);
    t.Stand(3, 0, 37);  // kind 12
    t.view->InsertDrawnTileOf(3);
    EXPECT_EQ(t.Ids(3, 0, 6), (std::vector<int>{-1, 80, 74, 37, 36, 45, kWildA + 9}));

    // A drawn wild tile goes above the run, tinted.
    t.Stand(3, 0, kWildA);
    t.view->InsertDrawnTileOf(3);
    EXPECT_EQ(t.view->m_apHand[3][7]->m_nTile, kWildA);
    EXPECT_EQ(t.view->m_apHand[3][7]->m_bMarked, 1);

    // With the wild group off it is sorted in by its kind (15).
    Table u;
    u.Put(30, 1);
    u.StandRow(3, 1, {74, 36});
    u.Stand(3, 0, kWildA);
    u.view->InsertDrawnTileOf(3);
    EXPECT_EQ(u.Ids(3, 0, 3), (std::vector<int>{-1, 74, kWildA, 36}));
    EXPECT_EQ(u.view->m_apHand[3][2]->m_bMarked, 0);
}

TEST(DrawnTile, FourLaidSetsAndADrawnTileNothingOverwritten) {
    Table t;
    t.Stand(3, 1, 36);
    for (int i = 2; i <= 17; ++i) t.Stand(3, i, 90)->m_bInHandRow = 0;  // four gangs
    CMJTileSprite* s = t.Stand(3, 0, 37);
    const auto before = Row(t, 3);
    t.view->InsertDrawnTileOf(3);
    EXPECT_EQ(Row(t, 3), before);  // no free place: the tile stays at place 0
    EXPECT_EQ(t.view->m_apHand[3][0], s);

    // With no standing tile left the drawn tile goes to place 1.
    Table u;
    for (int i = 2; i <= 4; ++i) u.Stand(3, 15 + i - 2, 90)->m_bInHandRow = 0;
    CMJTileSprite* d = u.Stand(3, 0, 37);
    u.view->InsertDrawnTileOf(3);
    EXPECT_EQ(u.view->m_apHand[3][1], d);
    EXPECT_EQ(u.view->m_apHand[3][0], nullptr);
}

TEST(DrawnTile, GapClosesUpToTheFirstLaidTile) {
    Table t;
    t.StandRow(2, 1, {10, 11, 12});
    t.Stand(2, 4, 90)->m_bInHandRow = 0;
    t.view->CloseDrawnGap(2);
    EXPECT_EQ(t.Ids(2, 0, 4), (std::vector<int>{10, 11, 12, -1, 90}));
    EXPECT_EQ(t.view->m_apHand[2][0]->m_nIndex, 0);

    // A full standing run: the last place is emptied, no sprite twice.
    Table u;
    for (int i = 1; i <= 14; ++i) u.Stand(1, i, i);
    u.view->CloseDrawnGap(1);
    EXPECT_EQ(u.view->m_apHand[1][13]->m_nTile, 14);
    EXPECT_EQ(u.view->m_apHand[1][14], nullptr);

    // A tile at place 0: nothing moves.
    Table w;
    w.StandRow(0, 0, {5, 6});
    w.view->CloseDrawnGap(0);
    EXPECT_EQ(w.Ids(0, 0, 1), (std::vector<int>{5, 6}));
}

TEST(OpenHand, WrittenPlacesAsideAndEveryLaidTileFaceUp) {
    Table t;
    FillRow(t, 1);
    t.view->LayClaimSet(1, kMeldPeng, Claim(ChairOf(1), ChairOf(2), 50, 51, 52).body, TRUE);
    t.view->m_apHand[1][17]->m_bFaceUp = 0;
    int list[32];
    Table::List(list, {80, 36, 74});
    t.view->LayOpenHand(1, list);
    EXPECT_EQ(t.Ids(1, 1, 3), (std::vector<int>{36, 74, 80}));
    for (int i = 1; i <= 3; ++i) {
        const CMJTileSprite* s = t.view->m_apHand[1][i];
        EXPECT_EQ(s->m_nPlace, TP_SHOWN);
        EXPECT_EQ(s->m_bInHandRow, 0);
        EXPECT_EQ(s->m_nFacing, 3);
        EXPECT_EQ(s->m_nIndex, i);
        EXPECT_EQ(s->m_nCount, 14);
        EXPECT_EQ(s->m_bFaceUp, 1);
    }
    EXPECT_EQ(t.view->m_apHand[1][4]->m_nPlace, TP_HAND);  // not written
    EXPECT_EQ(t.view->m_apHand[1][4]->m_bFaceUp, 1);
    EXPECT_EQ(t.view->m_apHand[1][17]->m_bFaceUp, 1);
    EXPECT_EQ(t.view->m_apHand[1][17]->m_nPlace, TP_HAND);

    t.view->LayWinningTile(1, 99);
    EXPECT_EQ(t.view->m_apHand[1][0]->m_nTile, 99);
    EXPECT_EQ(t.view->m_apHand[1][0]->m_nPlace, TP_SHOWN);
}

TEST(OpenHand, WithTileAtPlaceZeroOrTheWholeRangeSorted) {
    Table t;
    t.StandRow(2, 0, {200, 200, 200, 200});
    int list[32];
    Table::List(list, {80, 37, 74, 45});
    t.view->LayOpenHandWithTile(2, 74, list);
    EXPECT_EQ(t.Ids(2, 0, 3), (std::vector<int>{74, 45, 37, 80}));
    Table::List(list, {80, 37, 74, 45});
    t.view->LayOpenHandWithTile(2, 99, list);  // not held: all four sorted
    EXPECT_EQ(t.Ids(2, 0, 3), (std::vector<int>{45, 37, 74, 80}));
    Table::List(list, {80, 36});
    t.view->LayOpenHandWithDrawn(2, list);
    EXPECT_EQ(t.Ids(2, 0, 1), (std::vector<int>{36, 80}));
    EXPECT_EQ(t.view->m_apHand[2][0]->m_nPlace, TP_SHOWN);
}

}  // namespace
