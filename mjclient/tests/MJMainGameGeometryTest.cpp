// Tile metrics by screen class, the view's seat arithmetic and the wall:
// divided over the chairs, built from the pool and brought in line with the
// table state. Headless table host.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "mjclient/MJTileSprite.h"
#include "rules/MJTiles.h"
#include "testsupport/MJTableHost.h"

namespace {

using mjtest::CTableHost;

// The using-declarations open members of the real view, so the tests read and overwrite the very
// pool, wall and metric tables its methods work on. Only the wall's tile count and two reset steps
// are replaced; the rest is the view's own code.
class CGeometryView : public CMJMainGame {
public:
    using CMJMainGame::m_apTilePool;
    using CMJMainGame::m_apWall;
    using CMJMainGame::m_aRowMetrics;
    using CMJMainGame::m_aTileMetrics;
    using CMJMainGame::m_nPlayerCount;

    // Table 2's reset steps stay out of the way: each test builds its own wall.
    void ClearSeatRows() override {}
    void BuildAndShowWall() override {}
    // The division and the build are steered through this override: a test sets nWallTiles, and
    // the next call works with the new count.
    int GetWallTileCount() override { return nWallTiles; }

    // Equals the view's own number, 2 x 4 x 19, so a test that leaves it alone gets four even
    // sides of 19 stacks.
    int nWallTiles = 152;
};

// The surface size is fixed by the constructor and the view size by SetView, so a case can vary
// either without the other. Host never deletes the view it adds.
struct Host {
    explicit Host(int nOwnChair = 2, int nWidth = 1024, int nHeight = 768)
        : host(nOwnChair, nWidth, nHeight) {
        view = host.AddView(new CGeometryView());
    }
    // The rectangle starts at (0, 0), so its right and bottom edges are the view's width and
    // height.
    void SetView(int nWidth, int nHeight) {
        const RECT rc{0, 0, nWidth, nHeight};
        view->SetSceneRect(&rc);
    }
    CTableHost host;
    CGeometryView* view = nullptr;
};

// ---- metrics

// Columns of the two tables: small, 1024, 1366, 1600.
constexpr int kTiles[28][4] = {
    {50, 54, 58, 64}, {72, 78, 86, 94}, {36, 36, 36, 44}, {20, 20, 20, 24}, {26, 26, 26, 32},
    {28, 28, 28, 34}, {10, 10, 10, 12}, {20, 25, 25, 29}, {36, 44, 44, 50}, {10, 11, 11, 13},
    {26, 32, 32, 36}, {28, 35, 35, 41}, {10, 11, 11, 13}, {20, 25, 25, 29}, {36, 44, 44, 50},
    {10, 11, 11, 13}, {26, 32, 32, 36}, {28, 35, 35, 41}, {10, 11, 11, 13}, {14, 18, 20, 24},
    {27, 34, 39, 46}, {15, 18, 21, 24}, {26, 32, 36, 42}, {29, 36, 43, 49}, {9, 10, 11, 13},
    {14, 18, 20, 24}, {27, 34, 39, 46}, {15, 18, 21, 24},
};

// Each limit is tried from both sides: 1365 wide still gives column 1 and 1366 gives column 2. The
// view can only pull the class down to small: a 1600 surface keeps column 3 with a view 601 high
// and drops to column 0 at 600.
TEST(TileMetrics, ScreenClassAtEachBoundary) {
    struct Case {
        int w, h, vw, vh;
        int nClass;  // column of kTiles
    };
    const Case cases[] = {
        {1023, 768, 1023, 768, 0},
        {1024, 768, 1024, 768, 1},
        {1365, 768, 1024, 768, 1},
        {1366, 768, 1024, 768, 2},
        {1599, 900, 1200, 800, 2},
        {1600, 900, 1200, 800, 3},
        // The view decides too: narrower than 800 or at most 600 high is small.
        {1024, 768, 799, 768, 0},
        {1024, 768, 800, 768, 1},
        {1600, 900, 1200, 600, 0},
        {1600, 900, 1200, 601, 3},
        {1920, 1080, 799, 1000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " view " << c.vw << "x" << c.vh);
        // A new host for each case, so metrics computed for an earlier size can't satisfy a later
        // one.
        Host h(2, c.w, c.h);
        h.SetView(c.vw, c.vh);
        for (int k = 0; k < 28; ++k)
            EXPECT_EQ(h.view->m_aTileMetrics[k], kTiles[k][c.nClass]) << "element " << k;
    }
}

// The four heights sit on both sides of the two limits: 600 reads column 0, 601 and 900 column 1,
// 901 column 2.
TEST(TileMetrics, RowMetricsFollowTheSurfaceHeightOnly) {
    // Columns: up to 600, up to 900, above.
    constexpr int kRows[17][3] = {
        {11, 13, 14}, {20, 23, 26}, {14, 16, 20}, {17, 18, 22}, {5, 6, 7},    {20, 20, 25},
        {36, 36, 44}, {10, 10, 11}, {26, 26, 32}, {28, 28, 35}, {10, 10, 11}, {20, 20, 25},
        {36, 36, 44}, {10, 10, 11}, {26, 26, 32}, {28, 28, 35}, {10, 10, 11},
    };
    // Surface height and the column of kRows it must select. The view's 700 would select column 1
    // for all four, so the cases 600 and 901 fail if the view's height is used.
    const int heights[][2] = {{600, 0}, {601, 1}, {900, 1}, {901, 2}};
    for (const auto& hc : heights) {
        SCOPED_TRACE(hc[0]);
        Host h(2, 1024, hc[0]);
        // A view of another height: the surface alone counts.
        h.SetView(1024, 700);
        for (int k = 0; k < 17; ++k) EXPECT_EQ(h.view->m_aRowMetrics[k], kRows[k][hc[1]]) << "element " << k;
    }
}

// The properties are read right after SetView with no other call between, which ties them to the
// same step that fills the metric tables.
TEST(TileMetrics, ChatColoursAreSetWithTheMetrics) {
    Host h;
    h.SetView(1024, 768);
    EXPECT_EQ(h.view->GetIntProperty(50013), 0x787800);
    EXPECT_EQ(h.view->GetIntProperty(50014), 0xE6641E);
    EXPECT_EQ(h.view->GetIntProperty(50015), 0x404040);
}

// ---- rule numbers and seat arithmetic

TEST(ViewRules, TheGenericNumbers) {
    // A plain CMJMainGame without a host, because CGeometryView overrides GetWallTileCount and
    // would hide the class's own number. These getters therefore have to work before any table
    // exists.
    CMJMainGame view;
    EXPECT_EQ(view.GetTileSetSize(), 168);
    EXPECT_EQ(view.GetTileRuleMode(), 0);
    EXPECT_EQ(view.HasWildTiles(), TRUE);
    EXPECT_EQ(view.GetWallTileCount(), 152);
    EXPECT_EQ(view.GetRuleNumber5(), 0);
    EXPECT_EQ(view.GetMaxHandTiles(), 18);
    EXPECT_EQ(view.GetFullHandTiles(), 14);
}

// The own chair is at position 3 and the others follow as (own + 1 + position) mod 4. With own
// chair 2, positions 0 to 3 are chairs 3, 0, 1, 2.
TEST(ViewSeats, FourChairsEveryOwnChair) {
    for (int nOwn = 0; nOwn < 4; ++nOwn) {
        SCOPED_TRACE(nOwn);
        Host h(nOwn);
        CGeometryView& v = *h.view;
        ASSERT_EQ(v.m_nPlayerCount, 4);
        EXPECT_EQ(v.PositionToChair(3), nOwn);
        EXPECT_EQ(v.PositionToChair(0), (nOwn + 1) % 4);
        EXPECT_EQ(v.PositionToChair(1), (nOwn + 2) % 4);
        EXPECT_EQ(v.PositionToChair(2), (nOwn + 3) % 4);
        EXPECT_EQ(v.PositionToChair(4), -1);
        EXPECT_EQ(v.PositionToChair(-1), -1);
        // ChairToPosition must undo PositionToChair for each own chair; a change to one formula
        // needs the matching change in the other.
        for (int p = 0; p < 4; ++p) EXPECT_EQ(v.ChairToPosition(v.PositionToChair(p)), p);
    }
}

// With three chairs position 1 is left out of the round: next runs 0, 2, 3, 0 and prev runs 0, 3,
// 2, 0. Opposite and other positions don't change with the player count. Neighbours come lowest
// position first, not next first, while GetOtherPositions gives (2, 1) for position 0.
TEST(ViewSeats, PositionStepsAndPairsAtFourAndThreeChairs) {
    struct Case {
        int nPlayers;
        int next[4], prev[4], opposite[4];
        int neighbours[4][2], others[4][2];
    };
    const Case cases[] = {
        {4,
         {1, 2, 3, 0},
         {3, 0, 1, 2},
         {2, 3, 0, 1},
         {{1, 3}, {0, 2}, {1, 3}, {0, 2}},
         {{2, 1}, {0, 2}, {0, 1}, {7, 8}}},
        {3,
         {2, 2, 3, 0},
         {3, 0, 0, 2},
         {2, 3, 0, 1},
         {{2, 3}, {0, 2}, {0, 3}, {0, 2}},
         {{2, 1}, {0, 2}, {0, 1}, {7, 8}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nPlayers);
        Host h(0);
        // Set after the view has joined the table; the position methods must go by the member's
        // value at the time of the call.
        h.view->m_nPlayerCount = c.nPlayers;
        for (int p = 0; p < 4; ++p) {
            SCOPED_TRACE(p);
            EXPECT_EQ(h.view->NextPosition(p), c.next[p]);
            EXPECT_EQ(h.view->PrevPosition(p), c.prev[p]);
            EXPECT_EQ(h.view->OppositePosition(p), c.opposite[p]);
            // 7 and 8 are no positions and not -1, so a result left untouched can be told from one
            // that was written.
            int a = 7;
            int b = 8;
            h.view->GetNeighbourPositions(p, &a, &b);
            EXPECT_EQ(a, c.neighbours[p][0]);
            EXPECT_EQ(b, c.neighbours[p][1]);
            a = 7;
            b = 8;
            // Position 3 leaves both as they were.
            h.view->GetOtherPositions(p, &a, &b);
            EXPECT_EQ(a, c.others[p][0]);
            EXPECT_EQ(b, c.others[p][1]);
        }
    }
}

TEST(ViewSeats, NeighboursOfAnotherPlayerCountAreNone) {
    Host h;
    // The outputs start at 0, a real position, so the -1 shows that GetNeighbourPositions writes
    // both even when it has no answer.
    h.view->m_nPlayerCount = 2;
    int a = 0;
    int b = 0;
    h.view->GetNeighbourPositions(0, &a, &b);
    EXPECT_EQ(a, -1);
    EXPECT_EQ(b, -1);
}

// ---- the wall divided over the chairs

TEST(WallDivision, StackCountsByRemainder) {
    struct Case {
        int nTiles;
        int counts[4];
    };
    const Case cases[] = {
        {152, {19, 19, 19, 19}}, {136, {17, 17, 17, 17}}, {154, {20, 19, 19, 19}},
        {156, {20, 19, 20, 19}}, {158, {20, 20, 20, 19}},
    };
    Host h;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nTiles);
        h.view->nWallTiles = c.nTiles;
        int counts[4] = {};
        h.view->GetWallStackCounts(counts);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(counts[i], c.counts[i]);
    }
}

// Start and count come from two methods that must agree: together the four sides have to claim
// each wall index exactly once. With 158 tiles the counts differ, so a start taken as side number
// times its own count would put the last side at 3 x 38 = 114, inside the side before it, which
// runs from 80 to 119.
TEST(WallDivision, StartIndexesCoverTheWallInChairOrderForEveryOwnChair) {
    for (int nTiles : {152, 136, 158}) {
        for (int nOwn = 0; nOwn < 4; ++nOwn) {
            SCOPED_TRACE(testing::Message() << nTiles << " tiles, own chair " << nOwn);
            Host h(nOwn);
            h.view->nWallTiles = nTiles;
            // Position that claimed each wall index, -1 while unclaimed. A second claim is an
            // overlap, a -1 left at the end a gap.
            std::vector<int> owner(static_cast<size_t>(nTiles), -1);
            for (int p = 0; p < 4; ++p) {
                const int s = h.view->GetWallStartIndex(p);
                const int n = h.view->GetWallStackCountOfSide(p);
                for (int i = s; i < s + 2 * n; ++i) {
                    // Fatal on purpose: the lines below index the vector with i, and an index past
                    // the end must not get that far.
                    ASSERT_LT(i, nTiles);
                    EXPECT_EQ(owner[static_cast<size_t>(i)], -1) << "index " << i << " twice";
                    owner[static_cast<size_t>(i)] = p;
                }
            }
            for (int i = 0; i < nTiles; ++i) EXPECT_NE(owner[static_cast<size_t>(i)], -1) << "index " << i;
        }
    }
    // Own chair 2: positions 0-3 start at 2 x 19 x ((2 + p) mod 4).
    Host h(2);
    // The wall's offset is one less than in PositionToChair: position 0 is chair 3 here, but its
    // wall is the third block, from 76. Mixing the two formulas shifts each side by 38 places.
    EXPECT_EQ(h.view->GetWallStartIndex(0), 76);
    EXPECT_EQ(h.view->GetWallStartIndex(1), 114);
    EXPECT_EQ(h.view->GetWallStartIndex(2), 0);
    EXPECT_EQ(h.view->GetWallStartIndex(3), 38);
}

// The single side of 19 marks how the counts are turned: it falls to position 3, 2 and 0 for own
// chairs 0, 1 and 2.
TEST(WallDivision, ThreeChairsBySideAndPositionsOutsideTheTable) {
    struct Case {
        int nOwn;
        int sides[4];
    };
    // 158 tiles: counts (20, 20, 20, 19) tell the sides apart.
    const Case cases[] = {
        {0, {20, 20, 20, 19}}, {1, {20, 20, 19, 20}}, {2, {19, 20, 20, 20}}, {3, {20, 20, 20, 20}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nOwn);
        Host h(c.nOwn);
        h.view->nWallTiles = 158;
        h.view->m_nPlayerCount = 3;
        for (int p = 0; p < 4; ++p) EXPECT_EQ(h.view->GetWallStackCountOfSide(p), c.sides[p]) << p;
        // A position off the table gives 0 for both numbers. Since 0 is also a real start, it is
        // the count of 0 that tells a caller there is no side; a loop over 2 x count places then
        // does nothing.
        for (int p : {-1, 4, 100, INT_MIN}) {
            EXPECT_EQ(h.view->GetWallStackCountOfSide(p), 0);
            EXPECT_EQ(h.view->GetWallStartIndex(p), 0);
        }
    }
    // With own chair -1 even valid positions have no side, so both methods answer 0 instead of
    // turning the counts by -1.
    Host unknown(-1);
    EXPECT_EQ(unknown.view->GetWallStackCountOfSide(0), 0);
    EXPECT_EQ(unknown.view->GetWallStartIndex(1), 0);
}

// ---- building the wall

TEST(WallBuild, EveryPlaceGetsATileWithItsSeatIndexAndDepth) {
    Host h(2);
    h.view->BuildWall();
    for (int p = 0; p < 4; ++p) {
        SCOPED_TRACE(p);
        const int s = h.view->GetWallStartIndex(p);
        for (int i = 0; i < 19; ++i) {
            const int k = s + 2 * i;
            CMJTileSprite* pUpper = h.view->m_apWall[k];
            CMJTileSprite* pLower = h.view->m_apWall[k + 1];
            ASSERT_NE(pUpper, nullptr);
            ASSERT_NE(pLower, nullptr);
            EXPECT_NE(pUpper, pLower);
            for (CMJTileSprite* t : {pUpper, pLower}) {
                EXPECT_EQ(t->m_nPlace, TP_WALL);
                EXPECT_EQ(t->m_nSeat, p);
                EXPECT_EQ(t->m_nCount, 38);
            }
            EXPECT_EQ(pUpper->m_nIndex, 2 * i);
            EXPECT_EQ(pLower->m_nIndex, 2 * i + 1);
            // The upper tile lies 200 deeper in number than the lower at every position, and both
            // use the stack's k, not k + 1 for the lower. Position 0 counts down along the wall,
            // from 1400 - 76 = 1324 to 1288; position 2 counts up, from 1400 to 1436; positions 1
            // and 3 keep one depth.
            const int depths[4][2] = {{1400 - k, 1200 - k}, {1200, 1000}, {1400 + k, 1200 + k}, {1600, 1400}};
            EXPECT_EQ(pUpper->m_nDepth, depths[p][0]);
            EXPECT_EQ(pLower->m_nDepth, depths[p][1]);
        }
    }
    for (int k = 152; k < MJ_TILE_POOL; ++k) EXPECT_EQ(h.view->m_apWall[k], nullptr);
    // The 168 sprites of the pool less the 152 in the wall leave 16. A lower count would mean
    // sprites taken but not placed.
    int nFree = 0;
    for (CMJTileSprite* t : h.view->m_apTilePool) nFree += t->m_nPlace == TP_FREE ? 1 : 0;
    EXPECT_EQ(nFree, 16);
}

TEST(WallBuild, APoolRunningShortStopsQuietlyAndLeavesTheRestEmpty) {
    Host h(0);  // own chair 0: position 0's wall starts at 0
    // 41 free sprites: 20 stacks, and one over that goes back to the pool.
    for (size_t i = 41; i < MJ_TILE_POOL; ++i) h.view->m_apTilePool[i]->m_nPlace = TP_HAND;
    // Sprites are taken in pairs, so 41 make 20 stacks. Position 0 takes the first 19, places 0 to
    // 37, and position 1 the last one, places 38 and 39.
    h.view->BuildWall();
    for (int k = 0; k < 40; ++k) EXPECT_NE(h.view->m_apWall[k], nullptr) << k;
    for (int k = 40; k < MJ_TILE_POOL; ++k) EXPECT_EQ(h.view->m_apWall[k], nullptr) << k;
    // Getting sprite 40 here shows that the odd sprite was set free again when its partner could
    // not be found.
    EXPECT_EQ(h.view->GetFreeTileSprite(), h.view->m_apTilePool[40]);
    // A second build takes fresh sprites; the old ones stay in the wall's place.
    for (size_t i = 41; i < MJ_TILE_POOL; ++i) h.view->m_apTilePool[i]->m_nPlace = TP_FREE;
    // Kept before the second build, which overwrites the wall's pointer to it. BuildWall doesn't
    // free what the wall held, so a rebuild draws further on the pool until somebody gives the old
    // sprites back.
    CMJTileSprite* pOld = h.view->m_apWall[0];
    h.view->BuildWall();
    EXPECT_NE(h.view->m_apWall[0], pOld);
    EXPECT_EQ(pOld->m_nPlace, TP_WALL);
}

// The flag m_bShown and the sprite's real visibility are two states that ShowWall has to change
// together, so both are checked after each call.
TEST(WallBuild, ShowWallShowsAndHidesEveryWallTile) {
    Host h;
    h.view->BuildWall();
    h.view->ShowWall(TRUE);
    for (int k = 0; k < 152; ++k) {
        EXPECT_EQ(h.view->m_apWall[k]->m_bShown, 1);
        EXPECT_TRUE(h.view->m_apWall[k]->IsVisible());
    }
    h.view->ShowWall(FALSE);
    for (int k = 0; k < 152; ++k) {
        EXPECT_EQ(h.view->m_apWall[k]->m_bShown, 0);
        EXPECT_FALSE(h.view->m_apWall[k]->IsVisible());
    }
    // Pool sprites outside the wall stay hidden.
    h.view->ShowWall(TRUE);
    // The build takes sprites from the front of the pool, so number 160 is beyond the 152 in use.
    // It is checked after showing, when a loop over the whole pool would have made it visible.
    EXPECT_FALSE(h.view->m_apTilePool[160]->IsVisible());
}

// ---- the wall brought in line with the table state

// Table-state words: 32 wall start, 33 indicator index, 36 indicator tile,
// 37 far-end count, 38 head.
void PutWords(mjtest::CHostContext& ctx, int nStart, int nIndicator, int nRiff, int nTail, int nHead) {
    ctx.table.assign(4 * 41, 0);
    auto put = [&](int k, int v) {
        // Unsigned before shifting, so negative words come out as their bit pattern: -1 becomes
        // four bytes of 0xFF.
        const auto u = static_cast<uint32_t>(v);
        for (int b = 0; b < 4; ++b)
            ctx.table[static_cast<size_t>(4 * k + b)] = static_cast<BYTE>(u >> (8 * b));
    };
    put(32, nStart);
    put(33, nIndicator);
    put(36, nRiff);
    put(37, nTail);
    put(38, nHead);
}

// Goes up through the indexes, so the expected lists must be in ascending order, not in the order
// the places are given back.
std::vector<int> EmptyPlaces(CGeometryView& v) {
    std::vector<int> out;
    for (int k = 0; k < 152; ++k)
        if (v.m_apWall[k] == nullptr) out.push_back(k);
    return out;
}

// The front runs from the start up to the head, which stays: start 150 and head 2 empty 150, 151,
// 0 and 1. The far end counts single tiles, upper before lower, so 3 from start 10 takes 8, 9 and
// 6. An indicator at 8 uses up one of the three and stays, leaving 9 and 6. Counts below zero take
// nothing.
TEST(WallSync, FrontAndFarEndPlacesAreGivenBack) {
    struct Case {
        const char* name;
        int nStart, nIndicator, nRiff, nTail, nHead;
        std::vector<int> empty;
    };
    // The far end walks back from the start by stacks: 8, 9, 6, 7, ...
    const Case cases[] = {
        {"front only", 10, 140, -1, 0, 14, {10, 11, 12, 13}},
        {"front over the last index", 150, 140, -1, 0, 2, {0, 1, 150, 151}},
        {"far end", 10, 140, -1, 3, 12, {6, 8, 9, 10, 11}},
        {"far end steps over the indicator", 10, 8, 5, 3, 12, {6, 9, 10, 11}},
        // The counter jumps past 1 at the indicator: the walk still ends.
        {"count stepped over", 10, 8, 5, 1, 12, {9, 10, 11}},
        {"far end past index 0", 2, 100, 20, 4, 4, {0, 1, 2, 3, 150, 151}},
        {"count -1", 10, 140, -1, -1, 12, {10, 11}},
        {"count 2^31", 10, 140, -1, INT_MIN, 12, {10, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host h(2);
        // The wall has to be full first: the sync is checked by the places it empties.
        h.view->BuildWall();
        PutWords(h.host.app.context, c.nStart, c.nIndicator, c.nRiff, c.nTail, c.nHead);
        h.view->SyncWallWithTable();
        EXPECT_EQ(EmptyPlaces(*h.view), c.empty);
        // -1 means no indicator tile, so there is no face to check. Otherwise the sprite must have
        // survived the walk and been turned up with the tile from word 36.
        if (c.nRiff != -1) {
            ASSERT_NE(h.view->m_apWall[c.nIndicator], nullptr);
            EXPECT_EQ(h.view->m_apWall[c.nIndicator]->m_bFaceUp, 1);
            EXPECT_EQ(h.view->m_apWall[c.nIndicator]->m_nTile, c.nRiff);
        }
    }
}

// Equal start and head mean a full lap, not an untouched wall: the front walk doesn't stop on the
// place it sets out from.
TEST(WallSync, HeadAtTheStartEmptiesTheWall) {
    Host h(2);
    h.view->BuildWall();
    PutWords(h.host.app.context, 40, 140, -1, 0, 40);
    h.view->SyncWallWithTable();
    EXPECT_EQ(EmptyPlaces(*h.view).size(), 152u);
}

// Both walks need their own limit of one lap. Head 500 matches no index and a count of 100000
// would go round the 152 places hundreds of times; the indicator -1 spares no place.
TEST(WallSync, ACountBeyondTheWallStopsAfterOneWall) {
    Host h(2);
    h.view->BuildWall();
    // Head never met on the front walk either: outside the wall.
    PutWords(h.host.app.context, 10, -1, -1, 100000, 500);
    h.view->SyncWallWithTable();
    EXPECT_EQ(EmptyPlaces(*h.view).size(), 152u);
    for (int k = 152; k < MJ_TILE_POOL; ++k) EXPECT_EQ(h.view->m_apWall[k], nullptr);
}

}  // namespace
