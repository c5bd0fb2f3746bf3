// The view's rows, rivers and turn state: reading and changing rows, marks,
// dragging, thrown tiles and rivers, the clock and the turn arrow, and the
// restore from a table state. Headless table host on the fake clock.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/controls/Button.h"
#include "engine/graphics/PictureObject.h"
#include "mjclient/DigitCounter.h"
#include "mjclient/tests/RowsTestSupport.h"

namespace {

using rowstest::kWildA;
using rowstest::Table;

TEST(RowReading, StandingTilesSelectionAndFlowers) {
    Table t;
    t.StandRow(3, 1, {74, 140, 36, 83});
    t.view->m_apHand[3][2]->m_bSelected = 1;
    t.view->m_apHand[3][4]->m_bSelected = 1;
    t.view->m_apHand[3][3]->m_bShown = 0;  // not present
    t.Stand(3, 17, 92)->m_bInHandRow = 0;  // laid
    EXPECT_EQ(t.view->LastStandingIndex(3), 4);
    EXPECT_EQ(t.view->FindTileIndex(3, 92), 17);
    EXPECT_EQ(t.view->FindTileIndex(3, 36), -1);
    int list[32];
    EXPECT_EQ(t.view->GetHandTiles(3, list), 3);
    EXPECT_EQ(std::vector<int>(list, list + 4), (std::vector<int>{74, 140, 83, -1}));
    EXPECT_EQ(t.view->GetSelectedTiles(list), 2);
    EXPECT_EQ(list[0], 140);
    EXPECT_EQ(list[1], 83);
    EXPECT_FALSE(t.view->HasDrawnTile(3));
    EXPECT_TRUE(t.view->IsHandFaceUp(3));
    EXPECT_EQ(t.view->CountFlowerTiles(), 1);
    EXPECT_EQ(t.view->FindFlowerIndex(), 2);

    // A flower at place 0 and no flower at all both answer 0.
    Table u;
    u.StandRow(3, 0, {141, 74});
    EXPECT_EQ(u.view->FindFlowerIndex(), 0);
    u.view->m_apHand[3][0]->m_nTile = 36;
    EXPECT_EQ(u.view->FindFlowerIndex(), 0);
    EXPECT_EQ(u.view->CountFlowerTiles(), 0);
    u.StandRow(1, 1, {200, 200});
    EXPECT_FALSE(u.view->IsHandFaceUp(1));
}

TEST(RowMarks, FlowersDimTheRestOnlyWhenThereAreFlowers) {
    Table t;
    t.StandRow(3, 1, {74, 36, 83});
    t.view->m_pBtnPeng->Show();
    t.view->m_apHand[3][1]->m_bSelected = 1;
    EXPECT_EQ(t.view->MarkFlowerTiles(), 0);
    EXPECT_TRUE(t.view->m_pBtnPeng->IsVisible());
    EXPECT_EQ(t.view->m_apHand[3][1]->m_bSelected, 1);
    EXPECT_FALSE(t.view->HasDisabledTile());

    t.Stand(3, 4, 140);
    EXPECT_EQ(t.view->MarkFlowerTiles(), 1);
    EXPECT_EQ(t.view->m_apHand[3][1]->m_bDisabled, 1);
    EXPECT_EQ(t.view->m_apHand[3][1]->m_bSelected, 0);
    EXPECT_EQ(t.view->m_apHand[3][4]->m_bDisabled, 0);
    EXPECT_TRUE(t.view->HasDisabledTile());
    t.view->ClearHandMarks();
    EXPECT_FALSE(t.view->HasDisabledTile());
}

TEST(RowMarks, ChiOfferListShorterThanItsCountMarksWhatItLists) {
    Table t;
    t.StandRow(3, 1, {36, 37, 38, 74});
    int* pOffer = t.view->m_aClaimOffers[3];
    pOffer[2] = 4;
    for (int i = 3; i < 35; ++i) pOffer[i] = -1;
    pOffer[3] = 37;
    pOffer[4] = 38;
    t.view->MarkChiTiles();
    EXPECT_EQ(t.view->m_apHand[3][1]->m_bDisabled, 1);
    EXPECT_EQ(t.view->m_apHand[3][2]->m_bDisabled, 0);
    EXPECT_EQ(t.view->m_apHand[3][3]->m_bDisabled, 0);
    EXPECT_EQ(t.view->m_apHand[3][4]->m_bDisabled, 1);
}

TEST(RowMarks, GangChoicesCountRealKindsOnly) {
    Table t;
    // Kind 23 four times standing, kind 11 three standing and a laid peng
    // tile, a hidden tile and a tile of an unknown id in the row.
    t.StandRow(3, 1, {74, 83, 92, 101, 36, 45, 54, 200, 300});
    CMJTileSprite* pLaid = t.Stand(3, 17, 63);
    pLaid->m_bInHandRow = 0;
    pLaid->m_nMeld = kMeldPeng;
    t.view->MarkConcealedGangTiles();
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(t.view->m_apHand[3][i]->m_bDisabled, 0) << i;
    for (int i = 5; i <= 7; ++i) EXPECT_EQ(t.view->m_apHand[3][i]->m_bDisabled, 0) << i;
    EXPECT_EQ(t.view->m_apHand[3][8]->m_bDisabled, 1);
    EXPECT_EQ(t.view->m_apHand[3][9]->m_bDisabled, 1);
    // A laid gang's tiles do not count.
    pLaid->m_nMeld = kMeldGang;
    t.view->MarkConcealedGangTiles();
    EXPECT_EQ(t.view->m_apHand[3][5]->m_bDisabled, 1);
}

TEST(RowDrag, MoveTileBothWaysAndToTheEnd) {
    Table t;
    t.StandRow(3, 1, {10, 11, 12, 13});
    t.Stand(3, 17, 90)->m_bInHandRow = 0;
    t.view->MoveHandTile(1, 4);  // before place 4
    EXPECT_EQ(t.Ids(3, 1, 4), (std::vector<int>{11, 12, 10, 13}));
    t.view->MoveHandTile(4, 1);
    EXPECT_EQ(t.Ids(3, 1, 4), (std::vector<int>{13, 11, 12, 10}));
    t.view->MoveHandTile(1, -1);
    EXPECT_EQ(t.Ids(3, 1, 5), (std::vector<int>{11, 12, 10, 13, -1}));
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(t.view->m_apHand[3][i]->m_nIndex, i);
    // A missing sprite or a laid tile does not move.
    t.view->MoveHandTile(6, 1);
    t.view->MoveHandTile(17, 1);
    EXPECT_EQ(t.Ids(3, 1, 4), (std::vector<int>{11, 12, 10, 13}));
    EXPECT_EQ(t.view->m_apHand[3][17]->m_nTile, 90);
}

TEST(RowDrag, TakeTileClosesTheStandingRun) {
    Table t;
    t.StandRow(3, 0, {9, 10, 11, 12});
    t.Stand(3, 17, 11)->m_bInHandRow = 0;
    CMJTileSprite* p = t.view->TakeTileFromHand(3, 10);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_nTile, 10);
    EXPECT_EQ(t.Ids(3, 0, 4), (std::vector<int>{9, 11, 12, -1, -1}));
    EXPECT_EQ(t.view->m_apHand[3][2]->m_nIndex, 2);
    EXPECT_EQ(t.view->TakeTileFromHand(3, 9)->m_nTile, 9);  // from the drawn place
    EXPECT_EQ(t.view->m_apHand[3][0], nullptr);
    // 11 stands in the laid set too: only the standing one is taken.
    EXPECT_EQ(t.view->TakeTileFromHand(3, 11)->m_bInHandRow, 1);
    EXPECT_EQ(t.view->m_apHand[3][17]->m_nTile, 11);
    EXPECT_EQ(t.view->TakeTileFromHand(3, 77), nullptr);
}

TEST(RowDrag, DropPlaceAtBothEnds) {
    Table t;
    t.view->m_aTileMetrics[0] = 40;
    t.view->m_aTileMetrics[1] = 60;
    // Places 1-3 from right to left: place 1 at x 500-540, 2 at 460, 3 at 420.
    t.StandRow(3, 1, {10, 11, 12});
    for (int i = 1; i <= 3; ++i) {
        t.view->m_apHand[3][i]->SetSize(40, 60);
        t.view->m_apHand[3][i]->SetPos(520 - 40 * (i - 1), 30);
    }
    EXPECT_EQ(t.view->HitTestOwnHand(1, 470, 10), 2);
    EXPECT_EQ(t.view->HitTestOwnHand(2, 470, 10), 2);  // skipped: back to its own place
    EXPECT_EQ(t.view->HitTestOwnHand(1, 100, 10), -1);
    EXPECT_EQ(t.view->HitTestOwnHand(2, 700, 10), 1);
    EXPECT_EQ(t.view->HitTestOwnHand(2, 470, 200), 2);  // below the row
}

TEST(RowRect, OwnRowCentredAboveTheBottomMargin) {
    Table t;
    t.view->m_aTileMetrics[0] = 40;
    t.view->m_aTileMetrics[1] = 60;
    RECT r{1, 2, 3, 4};
    t.view->GetHandRect(3, &r);
    // Row 14 x 40 + 12 = 572 wide, 70 high; scene 1024 x 768: margin 7.
    EXPECT_EQ(r.left, 512 - 286);
    EXPECT_EQ(r.right, 512 + 286);
    EXPECT_EQ(r.bottom, 768 - 7 - 35);
    EXPECT_EQ(r.top, r.bottom - 70);
    RECT o{1, 2, 3, 4};
    t.view->GetHandRect(1, &o);
    EXPECT_EQ(o.left, 1);
}

TEST(RowFaces, SetAndHideHandTiles) {
    Table t;
    t.StandRow(2, 1, {200, 200, 200});
    int list[32];
    Table::List(list, {5, -1, 7});
    t.view->SetHandTiles(2, list);
    EXPECT_EQ(t.Ids(2, 1, 2), (std::vector<int>{5, 7}));
    EXPECT_EQ(t.view->m_apHand[2][1]->m_bFaceUp, 1);
    t.view->HideHandFaces(2);
    EXPECT_EQ(t.Ids(2, 1, 3), (std::vector<int>{200, 200, 200}));
}

CMJTileSprite* Throw(Table& t, int p, int nTile) {
    CMJTileSprite* s = t.view->GetFreeTileSprite();
    s->m_nPlace = TP_THROWN;
    s->m_bShown = 1;
    s->m_nTile = nTile;
    t.view->m_apThrown[p] = s;
    return s;
}

TEST(Rivers, ThrownTilesFillTheRiverAndTheThirtySeventhStaysOut) {
    Table t;
    for (int i = 0; i < 36; ++i) {
        Throw(t, 1, i);
        EXPECT_TRUE(t.view->HasThrownTile(1));
        t.view->MoveThrownToRiver(1);
        ASSERT_NE(t.view->m_apRiver[1][i], nullptr);
        EXPECT_EQ(t.view->m_apRiver[1][i]->m_nIndex, i);
        EXPECT_EQ(t.view->m_apRiver[1][i]->m_nPlace, TP_RIVER);
    }
    CMJTileSprite* s = Throw(t, 1, 99);
    t.view->MoveThrownToRiver(1);
    EXPECT_EQ(t.view->m_apThrown[1], s);  // still on its plate, not lost
    EXPECT_EQ(t.view->m_apRiver[1][35]->m_nTile, 35);
    EXPECT_EQ(t.view->TakeLastRiverTile(1)->m_nTile, 35);
    EXPECT_EQ(t.view->m_apRiver[1][35], nullptr);
    EXPECT_EQ(t.view->TakeLastRiverTile(0), nullptr);
}

TEST(TurnState, ClockIgnoresNegativeValues) {
    Table t;
    t.view->SetClockValue(12);
    t.view->SetClockValue(-1);
    EXPECT_EQ(t.view->GetClockValue(), 12);
    t.view->DecrementClock();
    EXPECT_EQ(t.view->GetClockValue(), 11);
    t.view->SetClockValue(0);
    EXPECT_EQ(t.view->GetClockValue(), 0);
}

TEST(TurnState, ArrowWalksOneFrameEvery100Ms) {
    struct Case {
        int nFrom, nTo;
        std::vector<int> frames;
    };
    const Case cases[] = {
        {2, 6, {1, 0, 7, 6}}, {6, 0, {7, 0}}, {0, 2, {1, 2}}, {4, 2, {3, 2}}, {4, 4, {}},
    };
    for (const Case& c : cases) {
        Table t;
        t.view->SetTurnFrame(c.nFrom);
        t.view->SetTurn(c.nFrom, c.nTo);
        EXPECT_EQ(t.view->GetTurnFrame(), c.nTo);
        std::vector<int> seen;
        for (int ms = 0; ms < 800; ms += 10) {
            t.host.Tick(1, 10);
            const int f = t.view->m_anTurn[kTurnShownFrame];
            if (seen.empty() ? f != c.nFrom : f != seen.back()) seen.push_back(f);
            if (ms == 40) {
                EXPECT_EQ(seen.size(), 0u) << c.nFrom << "->" << c.nTo;
            }
        }
        EXPECT_EQ(seen, c.frames) << c.nFrom << "->" << c.nTo;
        EXPECT_EQ(static_cast<int>(t.view->m_pClockHand->GetFrame()), c.frames.empty() ? c.nFrom : c.nTo);
    }
}

TEST(TurnState, WordsAndClear) {
    Table t;
    t.view->m_anTurn[kTurnDrawn] = 1;
    t.view->m_anTurn[kTurnDiscardPending] = 1;
    EXPECT_TRUE(t.view->IsTurnDrawn());
    EXPECT_TRUE(t.view->IsDiscardPending());
    t.view->SetClickMode(2);
    EXPECT_EQ(t.view->GetClickMode(), 2);
    t.view->ClearTurnState();
    EXPECT_FALSE(t.view->IsTurnDrawn());
    EXPECT_FALSE(t.view->IsDiscardPending());
    EXPECT_EQ(t.view->GetClickMode(), 0);
}

// ---- restore from a table state

void PutWord(std::vector<BYTE>& v, int k, int n) {
    const int32_t x = n;
    std::memcpy(v.data() + 4 * k, &x, 4);
}

constexpr int kListWords = 172;
constexpr int kDiscards = 5 * kListWords;
constexpr int kFlowers = kDiscards + 148;

void PutMeld(std::vector<BYTE>& v, int nList, int nChair, int m, std::vector<int> w) {
    const int r = nList * kListWords + (nChair * 6 + m) * 7;
    for (size_t k = 0; k < w.size(); ++k) PutWord(v, r + static_cast<int>(k), w[k]);
    PutWord(v, nList * kListWords + 168 + nChair, m + 1);
}

TEST(Restore, RowsMeldsRiversThrownTileAndFlowersFromATableState) {
    Table t;
    auto& ctx = t.ctx();
    ctx.melds.assign(4 * (kFlowers + 148), 0);
    // Chair 0 (position 1): a peng of 23 from chair 3 and a chi from chair 3.
    PutMeld(ctx.melds, 0, 0, 0, {74, 83, 92, -1, 3, 0, 0});
    PutMeld(ctx.melds, 1, 0, 0, {37, 38, 36, -1, 3, 0, 0});
    // Chair 2 (own, position 3): a gang on a discard of 11 from chair 1.
    PutMeld(ctx.melds, 2, 2, 0, {45, 54, 63, 36, 1, 0, 0});
    // Chair 3 (position 0): a concealed gang of kind 31.
    PutMeld(ctx.melds, 3, 3, 0, {108, 115, 122, 129, 3, 0, 0});
    // Chair 1 (position 2): a peng of 5 and its added gang.
    PutMeld(ctx.melds, 0, 1, 0, {4, 13, 22, -1, 0, 0, 0});
    PutMeld(ctx.melds, 4, 1, 0, {4, 13, 22, 31, 1, 0, 0});
    // Rivers: chair 1 threw 37 tiles (the count says 40), chair 3 three.
    for (int i = 0; i < 36; ++i) PutWord(ctx.melds, kDiscards + 36 * 1 + i, i);
    PutWord(ctx.melds, kDiscards + 144 + 1, 40);
    for (int i = 0; i < 36; ++i) PutWord(ctx.melds, kDiscards + 36 * 3 + i, i < 3 ? 100 + i : -1);
    PutWord(ctx.melds, kDiscards + 144 + 3, 5);
    // Flowers: chair 2 two, chair 0 one (stopped by -1 before its count).
    for (int i = 0; i < 36; ++i) PutWord(ctx.melds, kFlowers + i, -1);
    for (int i = 0; i < 36; ++i) PutWord(ctx.melds, kFlowers + 72 + i, -1);
    PutWord(ctx.melds, kFlowers, 136);
    PutWord(ctx.melds, kFlowers + 72, 137);
    PutWord(ctx.melds, kFlowers + 73, 138);
    PutWord(ctx.melds, kFlowers + 144 + 0, 3);
    PutWord(ctx.melds, kFlowers + 144 + 2, 2);
    // Chair 2 to move, claim phase: the discard of chair 3 (position 0)
    // waits on its plate.
    t.Put(13, 2);
    ctx.seatTiles[2] = 10;
    ctx.myHand = {45, 54, 63, kWildA, 72, 73, 81, 90, 99, 118};

    t.view->AllocateHandSprites();
    t.view->RestoreHands();
    t.view->RestoreMelds();
    t.view->RestoreRivers();
    t.view->RestoreThrownTile();
    t.view->RestoreFlowerCounts();

    // Own row: the gang took three standing tiles; the tiles restored face up.
    EXPECT_EQ(t.Ids(3, 17, 14), (std::vector<int>{45, 54, 36, 63}));  // q = 2: from chair 1 at position 2
    EXPECT_EQ(t.view->m_apHand[3][15]->m_nFacing, 2);
    EXPECT_EQ(t.view->m_apHand[3][17]->m_nFacing, 1);
    EXPECT_EQ(t.view->m_apHand[3][17]->m_nMeld, kMeldGang);
    EXPECT_EQ(t.view->LastStandingIndex(3), 10);
    EXPECT_EQ(t.view->m_apHand[3][4]->m_bMarked, 1);  // the wild tile
    // Position 1: the peng at 17-15 (claimed from position 0: q = 2), the chi at 13-11.
    EXPECT_EQ(t.Ids(1, 17, 15), (std::vector<int>{74, 83, 92}));
    EXPECT_EQ(t.view->m_apHand[1][15]->m_nFacing, 0);
    EXPECT_EQ(t.Ids(1, 13, 11), (std::vector<int>{37, 38, 36}));
    EXPECT_EQ(t.view->m_apHand[1][11]->m_nCount, 1);
    // Position 0: the concealed gang, three backs.
    EXPECT_EQ(t.view->m_apHand[0][17]->m_bFaceUp, 0);
    EXPECT_EQ(t.view->m_apHand[0][14]->m_nTile, 129);
    // Position 2: the peng extended to a gang.
    EXPECT_EQ(t.Ids(2, 17, 14), (std::vector<int>{4, 13, 22, 31}));
    EXPECT_EQ(t.view->m_apHand[2][17]->m_nMeld, kMeldGang);
    // Rivers: 36 laid for chair 1; the thrown tile of position 0 back on its plate.
    EXPECT_NE(t.view->m_apRiver[2][35], nullptr);
    ASSERT_NE(t.view->m_apThrown[0], nullptr);
    EXPECT_EQ(t.view->m_apThrown[0]->m_nTile, 102);
    EXPECT_EQ(t.view->m_apThrown[0]->m_nPlace, TP_THROWN);
    EXPECT_EQ(t.view->m_apRiver[0][2], nullptr);
    EXPECT_EQ(t.view->m_apRiver[0][1]->m_nTile, 101);
    // Flowers on the boards.
    EXPECT_EQ(t.view->Board(1)->nFlowers, 1);
    EXPECT_EQ(t.view->Board(3)->nFlowers, 2);
    EXPECT_EQ(t.view->Board(0)->nFlowers, 0);
}

TEST(Restore, OwnTileCountNeverWritesPastTheRow) {
    Table t;
    t.Put(14, 0x100);             // discard phase
    t.Put(13, 2);                 // the own chair moves: a drawn tile at place 0
    t.ctx().seatTiles[2] = 1001;  // one over whole sets of three: the drawn tile is held
    t.ctx().myHand = std::vector<int>(32, 74);
    t.view->AllocateHandSprites();
    t.view->RestoreHands();
    ASSERT_NE(t.view->m_apHand[3][0], nullptr);
    EXPECT_EQ(t.view->m_apHand[3][0]->m_nTile, 74);
    for (int i = 18; i < MJ_ROW_PLACES; ++i) EXPECT_EQ(t.view->m_apHand[3][i], nullptr);
}

// A state taken in the discard phase before the player to move has drawn
// gives him no drawn slot: the draw that follows fills it, and a slot made
// up here would stay on the table beside the drawn tile.
TEST(Restore, ADrawnSlotOnlyForAPlayerToMoveWhoHasDrawn) {
    const struct {
        int nChair;
        int nStanding;
        bool bDrawn;
    } kCases[] = {
        {1, 13, false}, {1, 14, true}, {1, 10, false}, {1, 11, true},  // another seat
        {2, 13, false}, {2, 14, true},                                 // the own seat
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "chair " << c.nChair << ", " << c.nStanding << " standing");
        Table t;
        t.Put(14, 0x100);  // discard phase
        t.Put(13, c.nChair);
        t.ctx().seatTiles[c.nChair] = c.nStanding;
        t.ctx().seatTiles[2] = c.nChair == 2 ? c.nStanding : 13;
        t.ctx().myHand.clear();
        for (int i = 0; i < t.ctx().seatTiles[2]; ++i) t.ctx().myHand.push_back(4 * i);
        t.view->AllocateHandSprites();
        t.view->RestoreHands();
        const int p = t.view->ChairToPosition(c.nChair);
        EXPECT_EQ(t.view->m_apHand[p][0] != nullptr, c.bDrawn);
        // The own tiles start at the drawn slot when there is one, else at place 1.
        const int nFirst = t.view->m_apHand[3][0] != nullptr ? 0 : 1;
        EXPECT_EQ(t.view->m_apHand[3][nFirst]->m_nTile, 0);
        EXPECT_EQ(t.view->m_apHand[3][nFirst + 12]->m_nTile, 48);
        int nPlaced = 0;
        for (CMJTileSprite* s : t.view->m_apTilePool)
            nPlaced += s != nullptr && s->m_nPlace == TP_HAND ? 1 : 0;
        EXPECT_EQ(nPlaced, 4 * 13 + (c.bDrawn ? 1 : 0));
    }
}

TEST(Restore, TurnStateFromTheTableState) {
    Table t;
    t.Put(13, 3);  // chair 3: position 0
    t.Put(18, 15);
    t.Put(39, 8);
    t.view->StartTurnState();
    EXPECT_EQ(t.view->GetTurnFrame(), 0);
    EXPECT_EQ(t.view->GetClockValue(), 8);  // claim phase
    EXPECT_TRUE(t.view->IsTurnDrawn());
    t.Put(14, 0x100);
    t.view->StartTurnState();
    EXPECT_EQ(t.view->GetClockValue(), 15);
}

}  // namespace
