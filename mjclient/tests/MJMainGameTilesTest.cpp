// The view's tile operations: codes, lists, the sort, click binding, voices,
// the hu effect, and tiles put into play from the wall or the throw plate.
// Headless table host on the fake clock.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/graphics/PictureObject.h"
#include "framework/app/PlayerRecord.h"
#include "mjclient/tests/RowsTestSupport.h"
#include "platform/base/Random.h"

namespace {

using rowstest::kWildA;
using rowstest::kWildB;
using rowstest::Table;

// The three answers hang together: kind is 10 x suit + value. Id 107 is suit 2, value 9, so kind
// 29. The numbered suits span 36 ids each with values repeating every 9; ids 108 to 135 repeat
// every 7, so 135 is value 7.
TEST(TileCodes, SuitValueAndKindByIdRange) {
    Table t;
    struct Case {
        int nTile, nSuit, nValue, nKind;
    };
    // The cases sit on both edges of each id range. The "no tile" id -1 gives kind 0, while ids
    // past 151 give suit -1 and value 0, so kind -10; callers can tell the two apart.
    const Case cases[] = {
        {-1, 0, 0, 0},   {0, 0, 1, 1},      {107, 2, 9, 29},   {108, 3, 1, 31},
        {135, 3, 7, 37}, {136, 4, 1, 41},   {143, 4, 8, 48},   {144, 5, 1, 51},
        {151, 5, 8, 58}, {152, -1, 0, -10}, {200, -1, 0, -10},
    };
    t.Put(34, -1);  // no wild tile: the substitute 135 keeps its own kind
    for (const Case& c : cases) {
        EXPECT_EQ(t.view->TileSuit(c.nTile), c.nSuit) << c.nTile;
        EXPECT_EQ(t.view->TileValue(c.nTile), c.nValue) << c.nTile;
        EXPECT_EQ(t.view->TileKind(c.nTile), c.nKind) << c.nTile;
    }
}

TEST(TileCodes, SubstituteTakesTheWildKindWhileSubstitutesAreOn) {
    Table t;
    EXPECT_EQ(t.view->TileKind(135), 15);  // kind 37 stands in for the wild tile's 15
    EXPECT_EQ(t.view->TileKind(74), 23);
    // A nonzero word 31 switches the substitution off, and 135 falls back to 10 x 3 + 7 = 37.
    t.Put(31, 1);
    EXPECT_EQ(t.view->TileKind(135), 37);
}

TEST(TileRules, WildFlowerSubstituteAndClaimTestsOverTheLibrary) {
    Table t;
    EXPECT_TRUE(t.view->IsWildTile(kWildB));
    EXPECT_FALSE(t.view->IsWildTile(74));
    EXPECT_TRUE(t.view->IsFlowerTile(140));
    EXPECT_FALSE(t.view->IsFlowerTile(74));
    // 121 is another id of kind 37: 121 - 108 = 13, and 13 mod 7 = 6 gives value 7.
    EXPECT_TRUE(t.view->IsSubstituteTile(121));
    // Whether a tile is wild depends on the rule as well as on its id: the same id is refused once
    // nRule is 0.
    t.view->nRule = 0;
    EXPECT_FALSE(t.view->IsWildTile(kWildB));

    int own[32];
    int out[32];
    Table::List(own, {74, 83, 36, 37});  // two of kind 23, 11 and 12
    EXPECT_TRUE(t.view->CanPeng(own, 92, out));
    // 92 is a third tile of kind 23, enough for a peng with the two held; a gang would need three
    // held.
    EXPECT_FALSE(t.view->CanGang(own, 92, out));
    EXPECT_TRUE(t.view->CanChi(own, 38, out));  // 11 12 + 13
    // 38 is kind 13, and the list holds none of that kind, so the tile that completes a chi cannot
    // make a peng.
    EXPECT_FALSE(t.view->CanPeng(own, 38, out));
}

TEST(TileLists, ClearCountRemoveAndSameKind) {
    Table t;
    int list[32];
    t.view->ClearHand(list);
    EXPECT_EQ(t.view->CountHand(list), 0);
    Table::List(list, {5, 6, 5, 7});
    // Removal clears each entry equal to the id, not just the first, and leaves -1 in place
    // without closing up: 6 stays at entry 1. Code that reads the list afterwards has to step over
    // gaps.
    t.view->RemoveFromHand(list, 5);
    EXPECT_EQ(t.view->CountHand(list), 2);
    EXPECT_EQ(list[0], -1);
    EXPECT_EQ(list[1], 6);

    // Kind 23 at places 1, 3 and in a laid set at 17; a hidden sprite is skipped.
    t.StandRow(3, 1, {74, 36, 83, 101});
    t.view->m_apHand[3][4]->m_bShown = 0;
    t.Stand(3, 17, 92)->m_bInHandRow = 0;
    int same[32];
    // The id asked about is left out of its own answer: 74 stands at place 1, yet just 83 and 92
    // are listed, in row order and ended by -1. Laid tiles count here.
    EXPECT_EQ(t.view->FindSameKindTiles(74, same), 2);
    EXPECT_EQ(same[0], 83);
    EXPECT_EQ(same[1], 92);
    EXPECT_EQ(same[2], -1);
}

TEST(TileLists, WriteRowTilesSkipsGapsAndDropsIdsWithoutSprite) {
    Table t;
    t.StandRow(2, 0, {200, 200, 200});
    t.Stand(2, 4, 200);  // place 3 empty
    int list[32];
    Table::List(list, {-1, 10, -1, 11, 12, 13, 14});
    // From place 0: 10, 11, 12 at 0-2; 13 meets the empty place 3 and is
    // dropped, 14 too; nothing goes further.
    EXPECT_EQ(t.view->WriteRowTiles(2, TRUE, list), 3);
    EXPECT_EQ(t.Ids(2, 0, 4), (std::vector<int>{10, 11, 12, -1, 200}));

    Table::List(list, {20, -1, 21});
    // FALSE starts at place 1, so the drawn place keeps its 10. The -1 between 20 and 21 uses up
    // no place, and the result counts the tiles written, not the entries read.
    EXPECT_EQ(t.view->WriteRowTiles(2, FALSE, list), 2);
    EXPECT_EQ(t.Ids(2, 0, 2), (std::vector<int>{10, 20, 21}));
}

TEST(TileSort, WildTilesFirstLastMetFirstThenKindsAscending) {
    Table t;
    t.StandRow(3, 1, {kWildA, 74, kWildB, 36, 83});
    // Both bounds are places in the row, and the upper one is included.
    t.view->SortTiles(t.view->m_apHand[3], 1, 5);
    EXPECT_EQ(t.Ids(3, 1, 5), (std::vector<int>{kWildB, kWildA, 36, 74, 83}));
}

TEST(TileSort, KeepsEveryIdOfAKeyHoweverManyShareIt) {
    Table t;
    t.Put(30, 1);  // wild group off: wild tiles sort by kind 15 like the substitutes
    t.StandRow(3, 0, {74, 114, 40});
    t.StandRow(3, 4, {49, 121, 58, 67});  // places 3 and 8 are gaps: skipped, they stay gaps
    t.Stand(3, 9, 45);
    t.view->SortTiles(t.view->m_apHand[3], 0, 9);
    // Kinds decide the order, and equal kinds keep the order in which they were met. 45 is kind 11
    // and comes first, 74 is kind 23 and goes last. The six between them share key 15, with 114
    // and 121 as substitutes; 114 stays ahead of 40, so ids do not break ties. A sort that kept a
    // fixed number of ids per key would lose some here.
    EXPECT_EQ(t.Ids(3, 0, 9), (std::vector<int>{45, 114, 40, -1, 49, 121, 58, 67, -1, 74}));
}

TEST(TileSort, EmptyOrReversedRangeChangesNothing) {
    Table t;
    t.StandRow(3, 1, {83, 74});
    // Since the upper bound is included, 2..1 names no place and 1..1 a single one; neither may
    // touch the pair, which is out of order on purpose.
    t.view->SortTiles(t.view->m_apHand[3], 2, 1);
    t.view->SortTiles(t.view->m_apHand[3], 1, 1);
    EXPECT_EQ(t.Ids(3, 1, 2), (std::vector<int>{83, 74}));
}

// Records the notice it is given instead of binding it, so the choice made by BindTileClick can be
// read back.
class CClickSprite : public CMJTileSprite {
public:
    void BindClick(DWORD dwNotice) override { dwBound = dwNotice; }
    DWORD dwBound = 0;
};

TEST(TileClick, NoticeByTurnClickModeAndDrawnTile) {
    Table t;
    struct Case {
        int nFrame, nMode;
        bool bDrawn;
        DWORD dwExpected;
    };
    // In these cases a click counts at frame 6 alone. Mode 0 also needs a tile at the drawn place
    // before a discard is offered; modes 1 to 3 offer their choice without one.
    const Case cases[] = {
        {0, 0, true, NM_MJ_TILE_NO_ACTION}, {2, 1, true, NM_MJ_TILE_NO_ACTION},
        {6, 0, true, NM_MJ_TILE_DISCARD},   {6, 0, false, NM_MJ_TILE_NO_ACTION},
        {6, 1, false, NM_MJ_TILE_CHOICE1},  {6, 2, false, NM_MJ_TILE_CHOICE2},
        {6, 3, false, NM_MJ_TILE_CHOICE3},  {6, 7, true, 1},  // unknown mode: unchanged
    };
    for (const Case& c : cases) {
        // One table serves all cases, so the drawn tile of the case before has to go first.
        t.view->m_apHand[3][0] = nullptr;
        if (c.bDrawn) t.Stand(3, 0, 74);
        t.view->m_anTurn[kTurnFrame] = c.nFrame;
        t.view->m_anTurn[kTurnClickMode] = c.nMode;
        CClickSprite s;
        // A starting value that no expected notice uses: if it is still there, nothing was bound.
        s.dwBound = 1;
        t.view->BindTileClick(&s);
        EXPECT_EQ(s.dwBound, c.dwExpected) << c.nFrame << " " << c.nMode << " " << c.bDrawn;
    }
}

TEST(Voices, GenderedNamesAtTheEffectVolume) {
    Table t;
    t.host.app.GetSeatRecord(2)->SetWordAt(PlayerRecord::kOffWord68, 1);  // the own player is a woman
    t.view->m_fEffectVolume = 0.25f;
    // Drops what was recorded so far, so that the indexes below count from the first voice.
    t.host.music->calls.clear();
    t.view->PlayTileVoice(3, 37);         // kind 12
    t.view->PlayActionVoice(0, "peng1");  // chair 3, a man
    const auto& calls = t.host.music->calls;
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].name, "female_12.wav");
    // Each voice makes two calls: the play, then the volume set as attribute 2 on the channel that
    // play returned. Setting it on another channel would change the loudness of some other sound.
    EXPECT_EQ(calls[1].op, "attr");
    EXPECT_EQ(calls[1].nArg, 2);
    EXPECT_EQ(calls[1].dwChannel, calls[0].dwChannel);
    EXPECT_FLOAT_EQ(calls[1].fValue, 0.25f);
    EXPECT_EQ(calls[2].name, "male_peng1.wav");
    EXPECT_EQ(calls[3].dwChannel, calls[2].dwChannel);

    // Silent mode must suppress the play call itself, not just turn the volume down, hence no
    // recorded call at all.
    t.host.app.nSilent = TRUE;
    t.host.music->calls.clear();
    t.view->PlayTileVoice(3, 37);
    t.view->PlayActionVoice(3, "hu0");
    t.view->PlaySoundByName("SndWin");
    EXPECT_TRUE(t.host.music->calls.empty());
}

TEST(Voices, ActionVoiceNames) {
    Table t;
    const std::vector<std::string> names = {"peng0", "peng1", "gang0", "gang1", "gang0", "gang2", "gang0",
                                            "gang2", "chi0",  "chi1",  "hu0",   "hu1",   "hua0",  "hua1"};
    // Entries 4 to 7 repeat gang names: 4 and 6 share gang0, 5 and 7 share gang2.
    for (int i = 0; i < 14; ++i) EXPECT_EQ(t.view->ActionVoiceName(i), names[static_cast<size_t>(i)]);
    // An index outside 0 to 13 gives an empty string, not null, so the result can be used as text
    // unchecked.
    EXPECT_STREQ(t.view->ActionVoiceName(14), "");
    EXPECT_STREQ(t.view->ActionVoiceName(-1), "");
}

// Makes each random byte 0x35 while it lives, so the sparks come out alike in each run. The hook
// is global and is cleared on destruction; declared before the table, it outlives it.
struct FixedRandom {
    FixedRandom() {
        SetRandomBytesHook([](void* p, size_t n) {
            std::memset(p, 0x35, n);
            return true;
        });
    }
    ~FixedRandom() { SetRandomBytesHook(nullptr); }
};

TEST(HuEffect, OnePictureReusedAndSparksGoneAfterTheirFade) {
    FixedRandom random;
    Table t;
    t.host.Tick(5);
    const int nBefore = t.host.engine.om->GetObjectCount();
    t.view->ShowHuEffect(3);
    PictureObject* pWin = t.view->m_pWinPicture;
    ASSERT_NE(pWin, nullptr);
    EXPECT_DOUBLE_EQ(pWin->GetZ(), 5000);
    // One win picture and fifty sparks are added to the count taken before.
    EXPECT_EQ(t.host.engine.om->GetObjectCount(), nBefore + 1 + 50);
    EXPECT_EQ(t.host.music->CountOf("play", "SndWin"), 1);
    // 400 ticks of 30 ms make 12 seconds, long enough for the sparks to fade and be removed; the
    // picture stays.
    t.host.Tick(400, 30);
    const int nAfterOne = t.host.engine.om->GetObjectCount();
    EXPECT_EQ(nAfterOne, nBefore + 1);
    // A single object left behind per call would show up as 100 extra in the final count.
    for (int i = 0; i < 100; ++i) {
        t.view->ShowHuEffect(i % 4);
        t.host.Tick(400, 30);
    }
    EXPECT_EQ(t.view->m_pWinPicture, pWin);
    EXPECT_EQ(t.host.engine.om->GetObjectCount(), nAfterOne);
}

TEST(DrawFromWall, WallSpriteBecomesTheDrawnTileFaceByRow) {
    Table t;
    // Two wall places hold sprites.
    const int nIndex = 40;
    for (int i : {nIndex, nIndex + 1}) {
        CMJTileSprite* w = t.view->GetFreeTileSprite();
        w->m_nPlace = TP_WALL;
        t.view->m_apWall[i] = w;
    }
    CMJTileSprite* s = t.view->m_apWall[nIndex];
    // The tile already standing decides the side shown: this row has a known face, so the drawn 83
    // is shown as itself.
    t.Stand(3, 1, 74);  // the own faces are known
    // The wall's own sprite moves into the hand; no second one is taken from the pool, and its
    // wall entry must be emptied or two places would point to it.
    EXPECT_EQ(t.view->PlaceDrawnTile(3, nIndex, 83), s);
    EXPECT_EQ(t.view->m_apWall[nIndex], nullptr);
    EXPECT_EQ(t.view->m_apHand[3][0], s);
    EXPECT_EQ(s->m_nTile, 83);
    EXPECT_EQ(s->m_bFaceUp, 1);
    EXPECT_EQ(s->m_nPlace, TP_HAND);
    EXPECT_EQ(s->m_bInHandRow, 1);
    EXPECT_EQ(s->m_nCount, 14);

    // Another seat's row shows backs: the drawn tile is a back too.
    t.Stand(1, 1, 200);
    CMJTileSprite* b = t.view->PlaceDrawnTile(1, nIndex + 1, 83);
    ASSERT_NE(b, nullptr);
    // The id passed in is not kept: 83 is replaced by 200, the back, so a hidden row does not
    // reveal what was drawn.
    EXPECT_EQ(b->m_nTile, 200);
    EXPECT_EQ(b->m_nSeat, 1);

    // An index without a sprite, or outside the wall, changes nothing.
    CMJTileSprite* pBefore = t.view->m_apHand[2][0];
    // Place 40 was emptied by the first draw above.
    EXPECT_EQ(t.view->PlaceDrawnTile(2, nIndex, 83), nullptr);
    EXPECT_EQ(t.view->PlaceDrawnTile(2, 500, 83), nullptr);
    EXPECT_EQ(t.view->PlaceDrawnTile(2, -1, 83), nullptr);
    EXPECT_EQ(t.view->m_apHand[2][0], pBefore);
}

TEST(DrawFromWall, ThrownTileTakenBackIntoPlay) {
    Table t;
    CMJTileSprite* s = t.view->GetFreeTileSprite();
    s->m_nPlace = TP_THROWN;
    s->m_bShown = 1;
    t.view->m_apThrown[0] = s;  // chair 3
    // The argument is a chair, while m_apThrown is indexed by position. With the own chair 2 at
    // position 3, chair 0 is position 1, whose plate is empty, and chair 3 is position 0.
    EXPECT_EQ(t.view->ReleaseThrownTile(0), nullptr);
    EXPECT_EQ(t.view->ReleaseThrownTile(3), s);
    EXPECT_EQ(s->m_nPlace, TP_HAND);
    EXPECT_EQ(s->m_bFaceUp, 1);
    EXPECT_EQ(t.view->m_apThrown[0], nullptr);
    // The first release emptied the plate, so a repeated one finds nothing and cannot hand out the
    // same sprite twice.
    EXPECT_EQ(t.view->ReleaseThrownTile(3), nullptr);
}

}  // namespace
