// This game's tile sprite in the headless table host: its child objects and
// pointer notices, the picture names by screen class, role and position, the
// wild and riff marks, the relayout by role, the small-screen faces, and the
// placement of standing tiles, laid sets and river rows against positions
// worked out here from the placement rules.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/graphics/PictureObject.h"
#include "engine/graphics/TextObject.h"
#include "game/tests/MyTileTable.h"
#include "testsupport/MJTableImages.h"

namespace {

using mjtest::CMyTileTable;

// One tile situation for a test row. The last two fields default to 0, so a list of four values
// describes a standing tile and a longer one a laid tile.
struct Words {
    int nPlace;
    // Seat 3 is the own seat; the cases also use -1 for a seat outside the four positions.
    int nSeat;
    // Tile ids below 108 run in blocks of 36 that repeat nine faces, and from 108 on seven faces
    // repeat. Tile 49 gives 49 / 36 = 1 and 49 % 9 = 4, so face 1 * 9 + 4 = 13, the same as tile
    // 40. The cases use 200 and -1 for a tile without a face.
    int nTile;
    int bFaceUp;
    // 0 means the tile stands; 1 and 2 both stand for a laid tile, for which nFacing then picks
    // the picture.
    int nMeld = 0;
    int nFacing = 0;
};

// Writes the fields only; the sprite changes its picture, place and marks when UpdateView runs
// afterwards. Index, count and the shown flag are overwritten too, so a test that wants other
// values must set them after this call. The faded and disabled flags are left as the previous case
// set them.
void Put(CMyCardSprite* s, const Words& w) {
    s->m_nPlace = w.nPlace;
    s->m_nSeat = w.nSeat;
    s->m_nTile = w.nTile;
    s->m_bFaceUp = w.bFaceUp;
    s->m_nMeld = w.nMeld;
    s->m_nFacing = w.nFacing;
    s->m_bShown = 1;
    s->m_nIndex = 0;
    s->m_nCount = 14;
}

// Compares the whole flag word, so one bit more or less fails. The first link to the child
// decides, and a child that is not linked at all answers false.
bool Linked(BaseObject* pParent, BaseObject* pChild, DWORD dwFlags) {
    for (const ChildLink& link : pParent->GetChildLinks())
        if (link.child == pChild) return link.flags == dwFlags;
    return false;
}

// ---- objects

TEST(MyCardSpriteObjects, FaceShadowMarksAndPlate) {
    CMyTileTable t;
    CMyCardSprite* s = t.view->Sprite(0);
    // These checks are fatal because the lines below go through the pointers.
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->m_pFace, nullptr);
    ASSERT_NE(s->m_pShadow, nullptr);
    ASSERT_NE(s->m_pWildMark, nullptr);
    ASSERT_NE(s->m_pRiffMark, nullptr);
    ASSERT_NE(s->m_pThrowBack, nullptr);
    EXPECT_TRUE(Linked(s->m_pFace, s->m_pShadow, 0x1bc0eb));
    // The marks follow the face but are shown and hidden on their own.
    EXPECT_TRUE(Linked(s->m_pFace, s->m_pWildMark, 0x3c0eb));
    EXPECT_TRUE(Linked(s->m_pFace, s->m_pRiffMark, 0x3c0eb));
    EXPECT_FALSE(s->m_pWildMark->IsVisible());
    EXPECT_FALSE(s->m_pRiffMark->IsVisible());
    EXPECT_EQ(s->m_pWildMark->GetFrameWidth(), 58);
    EXPECT_EQ(s->m_pWildMark->GetFrameHeight(), 86);
    EXPECT_DOUBLE_EQ(s->m_pWildMark->GetZ(), s->m_pFace->GetZ());
    // One layer under the face, so the shadow does not cover its own tile.
    EXPECT_DOUBLE_EQ(s->m_pShadow->GetZ(), s->m_pFace->GetZ() - 1.0);
    // One below the 3000 that a large tile takes, which keeps the plate behind that tile.
    EXPECT_DOUBLE_EQ(s->m_pThrowBack->GetZ(), 2999.0);
    EXPECT_FALSE(s->m_pThrowBack->IsVisible());
    // Without a parent the plate does not follow the sprite when it is moved, shown or hidden; the
    // relayout has to do this itself, which the plate test below checks.
    EXPECT_EQ(s->m_pThrowBack->GetParent(), nullptr);
    // Fresh flags of a new sprite.
    EXPECT_EQ(s->m_bWildMarkOn, 0);
    EXPECT_EQ(s->m_bRiffMarkOn, 0);
}

// Checks which triggers the face is bound to for both roles, and that the role in force when the
// sprite was made stays decisive.
TEST(MyCardSpriteObjects, PointerNoticesOfAPlayerAndALookerOn) {
    struct Case {
        BOOL bLookOn;
        std::vector<std::pair<DWORD, DWORD>> bound;  // trigger, notice
        std::vector<DWORD> unbound;
    };
    const Case cases[] = {
        {FALSE,
         {{EM_MOUSE_ENTER, 80001119},
          {EM_MOUSE_LEAVE, 80001120},
          {EM_RBUTTON_DOWN, 80001125},
          {EM_RBUTTON_UP, 80001127},
          {EM_RBUTTON_DRAG, 80001126}},
         {}},
        {TRUE,
         {{EM_MOUSE_ENTER, 80001117}, {EM_MOUSE_LEAVE, 80001118}},
         {EM_RBUTTON_DOWN, EM_RBUTTON_UP, EM_RBUTTON_DRAG}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bLookOn ? "looking on" : "playing");
        // The notices are bound while the sprites are made, so both roles need a host and view of
        // their own.
        mjtest::CTableHost host(2, 1024, 768);
        host.LoadTablePictures();
        host.LoadPictures(mjtest::TileImages());
        // Has to come before AddView: a role set after the sprites exist would leave the other
        // role's notices bound.
        host.app.PutLookOn(c.bLookOn);
        auto* view = host.AddView(new mjtest::CMyTileView());
        CMyCardSprite* s = view->Sprite(7);
        ASSERT_NE(s, nullptr);
        for (const auto& [trigger, notice] : c.bound) {
            const MsgRecord* rec = s->m_pFace->FindBinding(trigger);
            ASSERT_NE(rec, nullptr) << trigger;
            // The notice goes to the view, not to the sprite; param1 carries the sprite's address
            // so that the receiver can tell which tile was meant.
            EXPECT_EQ(rec->target, view->GetId());
            EXPECT_EQ(rec->message, notice);
            EXPECT_EQ(rec->param1, reinterpret_cast<uintptr_t>(s));
            EXPECT_EQ(rec->param2, 0u);
        }
        for (DWORD trigger : c.unbound) EXPECT_EQ(s->m_pFace->FindBinding(trigger), nullptr);
        // Taken at creation: a later change of role does not rebind.
        host.app.PutLookOn(!c.bLookOn);
        // A full relayout follows the change of role, to show that UpdateView does not renew the
        // bindings either.
        Put(s, {TP_HAND, 3, 5, 1});
        s->UpdateView();
        // The first pair is the enter notice in both rows, so a player's sprite must still answer
        // 80001119 and a looker-on's 80001117.
        EXPECT_EQ(s->m_pFace->FindBinding(EM_MOUSE_ENTER)->message, c.bound[0].second);
    }
}

// ---- the picture

TEST(MyCardSpriteFace, NameByScreenClassRoleAndPosition) {
    // W is the surface width, RW and RH the size of the table's rectangle. The small class applies
    // to hand, river and large tiles when W is below 1024, RW below 800 or RH at most 600; the
    // rows sit on both sides of these limits. For laid faces the picture's last digit is (facing +
    // 2) % 4 in the rows here: facing 0 gives middle2, facing 3 gives middle1. In the 1024 class
    // laid and river faces come from the 1366 pictures.
    struct Case {
        const char* what;
        int W, RW, RH;
        Words words;
        const char* name;
        int nFrame;
    };
    // Tile 5 is face 5, tile 40 face 13, tile 110 face 29, tile 112 face 31.
    const Case cases[] = {
        // The screen class.
        {"W 1023, large table", 1023, 900, 700, {TP_HAND, 3, 5, 1}, "800_largecard", 5},
        {"W 1024, table 800 x 601", 1024, 800, 601, {TP_HAND, 3, 5, 1}, "1024_largecard", 5},
        {"table 799 wide", 1600, 799, 700, {TP_HAND, 3, 5, 1}, "800_largecard", 5},
        {"table 600 high", 1600, 1000, 600, {TP_HAND, 3, 5, 1}, "800_largecard", 5},
        {"W 1365 large tile", 1365, 1000, 700, {TP_HAND, 3, 40, 1}, "1024_largecard", 13},
        {"W 1365 lying face", 1365, 1000, 700, {TP_HAND, 0, 40, 1, 1, 1}, "1366_middle3", 13},
        {"W 1366", 1366, 1000, 700, {TP_HAND, 3, 110, 1}, "1366_largecard", 29},
        {"W 1600", 1600, 1000, 700, {TP_HAND, 3, 112, 1}, "1600_largecard", 31},
        // Own standing tiles: a hidden face is frame 47.
        {"own face down", 1366, 1000, 700, {TP_HAND, 3, 5, 0}, "1366_largecard", 47},
        {"own id 200", 1366, 1000, 700, {TP_HAND, 3, 200, 1}, "1366_largecard", 47},
        // Other seats' standing tiles: side views whatever the face.
        {"side 0", 1024, 1000, 700, {TP_HAND, 0, 5, 1}, "1024_side0", 0},
        {"side 1 small", 1000, 1000, 700, {TP_HAND, 1, 5, 0}, "800_side1", 0},
        {"side 2 W 1600", 1600, 1000, 700, {TP_HAND, 2, 5, 0}, "1600_side2", 0},
        // Laid faces by facing; the own seat's three, the others' four.
        {"own laid facing 0", 1366, 1000, 700, {TP_HAND, 3, 5, 1, 1, 0}, "1366_middle2", 5},
        {"own laid facing 1", 1366, 1000, 700, {TP_HAND, 3, 5, 1, 1, 1}, "1366_middle3", 5},
        {"own laid facing 2", 1024, 1000, 700, {TP_HAND, 3, 5, 1, 1, 2}, "1366_middle0", 5},
        {"seat 1 laid facing 3", 1600, 1000, 700, {TP_HAND, 1, 40, 1, 2, 3}, "1600_middle1", 13},
        {"seat 2 laid facing 2", 1000, 1000, 700, {TP_HAND, 2, 5, 1, 1, 2}, "800_middle0", 5},
        // Laid backs.
        {"seat 0 laid back small", 1000, 1000, 700, {TP_HAND, 0, 5, 0, 2}, "1366_deal02", 0},
        {"seat 1 laid back W 1599", 1599, 1000, 700, {TP_HAND, 1, 5, 0, 2}, "1366_back13", 0},
        {"seat 1 laid back W 1600", 1600, 1000, 700, {TP_HAND, 1, 5, 0, 2}, "1600_back13", 0},
        {"own laid back W 1024", 1024, 1000, 700, {TP_HAND, 3, 5, 0, 2}, "1366_back13", 0},
        {"seat 2 laid back W 1600", 1600, 1000, 700, {TP_HAND, 2, 5, 0, 2}, "1600_back02", 0},
        // The wall: W alone decides.
        {"wall face W 1500", 1500, 1000, 700, {TP_WALL, 1, 40, 1}, "800_middle1", 13},
        {"wall face W 1600", 1600, 1000, 700, {TP_WALL, 3, 40, 1}, "1366_middle3", 13},
        {"wall face seat 2 small table", 1600, 700, 500, {TP_WALL, 2, 5, 1}, "1366_middle2", 5},
        {"wall back W 1599", 1599, 1000, 700, {TP_WALL, 0, 5, 0}, "1366_deal02", 0},
        {"wall back W 1600", 1600, 1000, 700, {TP_WALL, 3, 5, 0}, "1366_back13", 0},
        // River and aside tiles show the face whatever the flag says.
        {"river seat 3 face down", 1366, 1000, 700, {TP_RIVER, 3, 5, 0}, "1366_middle3", 5},
        {"river seat 2 small", 1000, 1000, 700, {TP_RIVER, 2, 110, 1}, "800_middle2", 29},
        {"aside seat 0 W 1600", 1600, 1000, 700, {TP_SHOWN, 0, 5, 1}, "1600_middle0", 5},
        // The large tile.
        {"large W 1024", 1024, 1000, 700, {TP_THROWN, 1, 110, 1}, "1024_largecard", 29},
        {"large id 200", 1600, 1000, 700, {TP_THROWN, 0, 200, 1}, "1600_largecard", 47},
    };
    // One table and one sprite serve all rows, so a row also shows that nothing of the previous
    // row's picture or size is left over.
    CMyTileTable t;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The height stays at 768 throughout; the class is varied by W and the table's rectangle
        // alone.
        t.SetScreen(c.W, 768, RECT{0, 0, c.RW, c.RH});
        CMyCardSprite* s = t.view->Sprite(0);
        Put(s, c.words);
        s->UpdateView();
        EXPECT_TRUE(t.Shows(s, c.name, c.nFrame));
        // The expected size is read from the picture itself, so the check holds for whatever sizes
        // the fixture images have.
        const ImageInfo want = t.Image(c.name, c.nFrame);
        EXPECT_EQ(s->m_pFace->GetWidth(), want.nWidth);
        EXPECT_EQ(s->m_pFace->GetHeight(), want.nHeight);
        // The shadow strip is the picture's width + 4 by 20.
        EXPECT_EQ(s->m_pShadow->GetWidth(), want.nWidth + 4);
        EXPECT_EQ(s->m_pShadow->GetHeight(), 20);
        EXPECT_TRUE(s->IsVisible());
        EXPECT_NE(s->m_pFace->GetFlags() & OF_SMOOTH_SCALE, 0u);
    }
}

// When no picture name exists for a tile's state, UpdateView must leave the old picture in place
// and still size the shadow to it.
TEST(MyCardSpriteFace, UnnamedCasesKeepTheFaceAndSizeTheShadowFromIt) {
    const Words cases[] = {
        {TP_HAND, 3, 5, 1, 1, 3},  // the own seat's laid tile facing itself
        {TP_HAND, 1, 5, 1, 1, 7},  // a facing outside 0-3
        {TP_RIVER, 1, 200, 1},     // a river tile without a face
        {TP_SHOWN, 0, -1, 1},      // an aside tile without a face
        {TP_HAND, -1, 5, 1},       // a hand tile outside the four positions
    };
    CMyTileTable t(1024, 768, RECT{0, 0, 1000, 700});
    for (const Words& w : cases) {
        SCOPED_TRACE(testing::Message()
                     << "place " << w.nPlace << " seat " << w.nSeat << " tile " << w.nTile);
        CMyCardSprite* s = t.view->Sprite(0);
        // Gives the sprite a known picture before the nameless state is applied. River seat 2 at W
        // 1024 takes 1366_middle2, and tile 40 is face 13.
        Put(s, {TP_RIVER, 2, 40, 1});
        s->UpdateView();
        // Fatal, because without this starting picture the check after the second update would
        // prove nothing.
        ASSERT_TRUE(t.Shows(s, "1366_middle2", 13));
        Put(s, w);
        s->UpdateView();
        EXPECT_TRUE(t.Shows(s, "1366_middle2", 13));
        EXPECT_EQ(s->m_pFace->GetWidth(), 44);
        // The kept picture is 44 wide, and 44 + 4 = 48.
        EXPECT_EQ(s->m_pShadow->GetWidth(), 48);
    }
}

// ---- the marks

TEST(MyCardSpriteMarks, ShownOnlyOnTilesStandingInAHand) {
    // The On flags and the visible marks are separate results. The flag tells that the tile's kind
    // matches, wherever the tile lies; the mark is visible only if the tile also stands in a hand.
    // A wild tile in the river therefore expects flag 1 and no mark. A face-down tile of another
    // seat still shows its mark.
    struct Case {
        const char* what;
        Words words;
        int nWild;     // the first wild tile
        int nRiff;     // the table's riff reference tile
        int nPending;  // the game data's pending word
        int bWildOn, bRiffOn;
        bool bWildShown, bRiffShown;
    };
    // Tile 9 is kind 1 like tile 0; tile 49 kind 15 like tile 40; 111 and 118
    // kind 34; 112 and 119 the red dragon, kind 35.
    const Case cases[] = {
        {"wild standing own", {TP_HAND, 3, 9, 1}, 0, -1, 0, 1, 0, true, false},
        {"wild standing other seat", {TP_HAND, 1, 9, 0}, 0, -1, 0, 1, 0, true, false},
        {"wild laid", {TP_HAND, 3, 9, 1, 1, 0}, 0, -1, 0, 1, 0, false, false},
        {"wild in the river", {TP_RIVER, 3, 9, 1}, 0, -1, 0, 1, 0, false, false},
        {"wild aside", {TP_SHOWN, 3, 9, 1}, 0, -1, 0, 1, 0, false, false},
        {"wild as the large tile", {TP_THROWN, 3, 9, 1}, 0, -1, 0, 1, 0, false, false},
        {"riff kind standing", {TP_HAND, 3, 49, 1}, 0, 40, 0, 0, 1, false, true},
        {"red dragon never", {TP_HAND, 3, 119, 1}, 0, 40, 0, 0, 0, false, false},
        {"red-dragon reference: kind 34", {TP_HAND, 3, 118, 1}, 0, 112, 0, 0, 1, false, true},
        {"red-dragon reference: the dragon", {TP_HAND, 3, 119, 1}, 0, 112, 0, 0, 0, false, false},
        {"both marks", {TP_HAND, 3, 49, 1}, 40, 40, 0, 1, 1, true, true},
        {"pending word holds both back", {TP_HAND, 3, 49, 1}, 40, 40, 1, 0, 0, false, false},
        {"no face, no riff tile", {TP_HAND, 1, 200, 0}, 0, -1, 0, 0, 0, false, false},
        {"ordinary tile", {TP_HAND, 3, 5, 1}, 0, 40, 0, 0, 0, false, false},
    };
    // Kinds are numbered differently from faces: tile 40 is kind 15 but face 13. With tile 112
    // (kind 35) as the riff reference, the marked kind is 34, so tile 118 gets the mark and tile
    // 119, the same kind as the reference, does not.
    CMyTileTable t;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // UpdateView reads the game data to work out the marks, so all three values must be in
        // place before it runs.
        t.view->data.nWild1 = c.nWild;
        t.view->data.nRiff = c.nRiff;
        t.view->data.SetPendingWord(c.nPending);
        CMyCardSprite* s = t.view->Sprite(3);
        // From a state with both marks up, as a standing tile left them.
        s->m_pWildMark->Show();
        s->m_pRiffMark->Show();
        Put(s, c.words);
        s->UpdateView();
        EXPECT_EQ(s->m_bWildMarkOn, c.bWildOn);
        EXPECT_EQ(s->m_bRiffMarkOn, c.bRiffOn);
        EXPECT_EQ(s->m_pWildMark->IsVisible(), c.bWildShown);
        EXPECT_EQ(s->m_pRiffMark->IsVisible(), c.bRiffShown);
    }
}

// The first argument matches if it shares its kind with either of the next two. Tiles 112 and 119
// match because (112 - 108) % 7 and (119 - 108) % 7 are both 4. An id of -1 stands for no tile and
// matches nothing, not even another -1.
TEST(MyCardSpriteMarks, SameKindAsEither) {
    const struct {
        int nTile, a, b, want;
    } cases[] = {
        {49, 40, -1, 1}, {49, -1, 40, 1},  {49, 41, 112, 0}, {119, 41, 112, 1},
        {-1, -1, -1, 0}, {200, -1, -1, 0}, {0, 9, 18, 1},    {0, 1, 2, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CMyCardSprite::IsSameKindAsEither(c.nTile, c.a, c.b, 3), c.want)
            << c.nTile << " " << c.a << " " << c.b;
}

// ---- relayout

TEST(MyCardSpriteView, MarginsBySurfaceHeight) {
    // The heights are the two sides of each step. The hand margin goes 0, 5, 7, 9 with steps at
    // 601, 768 and 900; the river margin has its single step at 601, from 50 to 65.
    const struct {
        int H;
        int nHandY, nRiverBottom;
    } cases[] = {{600, 0, 50}, {601, 5, 65}, {767, 5, 65}, {768, 7, 65}, {899, 7, 65}, {900, 9, 65}};
    CMyTileTable t;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.H);
        // Width and table rectangle stay fixed, so a change in the margins can come from the
        // height alone.
        t.SetScreen(1366, c.H, RECT{0, 0, 1000, 700});
        CMyCardSprite* s = t.view->Sprite(0);
        Put(s, {TP_HAND, 3, 5, 1});
        s->UpdateView();
        EXPECT_EQ(s->m_anMargins[0], 15);
        EXPECT_EQ(s->m_anMargins[1], 3);
        EXPECT_EQ(s->m_anMargins[2], 3);
        EXPECT_EQ(s->m_anMargins[3], c.nHandY);
        EXPECT_EQ(s->m_anMargins[4], c.nRiverBottom);
    }
}

// Dimming replaces fading instead of multiplying with it: both together give 0.6, not 0.9 * 0.6 =
// 0.54. Laid tiles and hidden faces ignore both flags.
TEST(MyCardSpriteView, OwnFacesFadedThenDimmed) {
    const struct {
        int bFaded, bDimmed, nMeld, bFaceUp;
        double dOpacity;
    } cases[] = {
        {0, 0, 0, 1, 1.0}, {1, 0, 0, 1, 0.9}, {0, 1, 0, 1, 0.6},
        {1, 1, 0, 1, 0.6}, {1, 1, 1, 1, 1.0},  // laid
        {1, 1, 0, 0, 1.0},                     // hidden face
    };
    CMyTileTable t;
    // The sprite is shared on purpose of order: the laid row follows rows that left 0.6, so it
    // passes only if UpdateView sets the opacity back to 1.0.
    CMyCardSprite* s = t.view->Sprite(0);
    for (const auto& c : cases) {
        Put(s, {TP_HAND, 3, 5, c.bFaceUp, c.nMeld});
        // Put does not touch these two flags, so they are written for every row.
        s->m_bFaded = c.bFaded;
        s->m_bDisabled = c.bDimmed;
        s->UpdateView();
        EXPECT_DOUBLE_EQ(s->GetOpacity(), c.dOpacity) << c.bFaded << c.bDimmed << c.nMeld << c.bFaceUp;
    }
}

TEST(MyCardSpriteView, HiddenHandTileChangesNothingElse) {
    CMyTileTable t;
    t.view->data.nWild1 = 0;
    CMyCardSprite* s = t.view->Sprite(0);
    Put(s, {TP_HAND, 3, 9, 1});
    // Set after Put, which resets the index to 0.
    s->m_nIndex = 4;
    s->UpdateView();
    ASSERT_TRUE(s->m_pWildMark->IsVisible());
    const double x = s->GetX(), y = s->GetY();
    const int nDepth = s->m_nDepth;
    s->m_bShown = 0;
    // A new index would move the tile if the relayout still placed it; the unchanged x, y and
    // depth below show that a hidden hand tile is not placed again.
    s->m_nIndex = 9;
    s->UpdateView();
    EXPECT_FALSE(s->IsVisible());
    // Its mark goes with it rather than stand over an empty place.
    EXPECT_FALSE(s->m_pWildMark->IsVisible());
    EXPECT_DOUBLE_EQ(s->GetX(), x);
    EXPECT_DOUBLE_EQ(s->GetY(), y);
    EXPECT_EQ(s->m_nDepth, nDepth);
    // Tile 9 is face 0.
    EXPECT_TRUE(t.Shows(s, "1366_largecard", 0));
}

TEST(MyCardSpriteView, LargeTileOnItsPlateAndThePlateHiddenOtherwise) {
    CMyTileTable t;
    CMyCardSprite* s = t.view->Sprite(0);
    Put(s, {TP_THROWN, 1, 40, 1});
    s->UpdateView();
    ASSERT_TRUE(s->IsVisible());
    EXPECT_DOUBLE_EQ(s->GetZ(), 3000.0);
    ASSERT_TRUE(s->m_pThrowBack->IsVisible());
    // The plate is 28 larger than the tile both ways, 86 x 114 here. As both have the same centre,
    // a rim of 14 shows on each side.
    EXPECT_DOUBLE_EQ(s->m_pThrowBack->GetWidth(), 58 + 28);
    EXPECT_DOUBLE_EQ(s->m_pThrowBack->GetHeight(), 86 + 28);
    EXPECT_DOUBLE_EQ(s->m_pThrowBack->GetX(), s->GetX());
    EXPECT_DOUBLE_EQ(s->m_pThrowBack->GetY(), s->GetY());

    // The states a large tile can change to. The river row is the one where the sprite stays
    // visible, so the plate has to go although its tile does not.
    const struct {
        const char* what;
        int nPlace, bShown;
        bool bVisible;
    } after[] = {
        {"hidden large tile", TP_THROWN, 0, false},
        {"river", TP_RIVER, 1, true},
        {"free", TP_FREE, 1, false},
        {"unknown role", 3, 1, false},
    };
    for (const auto& c : after) {
        SCOPED_TRACE(c.what);
        // Brings the plate up again in each round; otherwise it would already be hidden from the
        // round before and the check would pass for nothing.
        Put(s, {TP_THROWN, 1, 40, 1});
        s->UpdateView();
        s->m_nPlace = c.nPlace;
        s->m_bShown = c.bShown;
        s->UpdateView();
        EXPECT_EQ(s->IsVisible(), c.bVisible);
        EXPECT_FALSE(s->m_pThrowBack->IsVisible());
        EXPECT_FALSE(s->m_pWildMark->IsVisible());
    }
}

TEST(MyCardSpriteView, SmallerFacesBesideTheOpenSidePanels) {
    // The small class's large tile as large as the 1366 one, 58 x 86.
    std::vector<mjtest::FixtureImage> images = mjtest::TileImages();
    // Changes the local list before it is loaded. With 58 x 86 as the starting size, the expected
    // reduced sizes can be worked out from these numbers.
    for (mjtest::FixtureImage& f : images)
        if (f.strName == "800_largecard") f.nWidth = 58, f.nHeight = 86;
    // At W 800 the face is three quarters of its size: 58 * 0.75 = 43.5 and 86 * 0.75 = 64.5, with
    // the fraction dropped 43 and 64. At 900 and 1023 it shrinks less, and with the panels closed
    // not at all.
    const struct {
        int W;
        bool bPanels;
        int w, h;
    } cases[] = {
        {800, true, 43, 64},  {900, true, 48, 71},  {1023, true, 48, 71},
        {800, false, 58, 86}, {900, false, 58, 86},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "W " << c.W << (c.bPanels ? " panels open" : " panels closed"));
        mjtest::CTableHost host(2, c.W, 600);
        host.LoadTablePictures();
        host.LoadPictures(images);
        auto* view = host.AddView(new mjtest::CMyTileView());
        RECT rc{0, 0, c.W, 600};
        view->SetSceneRect(&rc);
        // Has to run before the splitter is used, since it makes the frame's objects.
        host.frame->CreateFrameObjects();
        ASSERT_NE(host.frame->GetSplitter(), nullptr);
        // Collapsed means the panels are closed, hence the reversed value.
        host.frame->GetSplitter()->SetCollapsed(c.bPanels ? FALSE : TRUE);
        CMyCardSprite* s = view->Sprite(0);
        Put(s, {TP_HAND, 3, 5, 1});
        // Twice: the factor never compounds.
        s->UpdateView();
        s->UpdateView();
        EXPECT_DOUBLE_EQ(s->m_pFace->GetWidth(), c.w);
        EXPECT_DOUBLE_EQ(s->m_pFace->GetHeight(), c.h);
    }
    // From W 1024 on the face keeps its size with the panels open.
    CMyTileTable t(1024, 768, RECT{0, 0, 900, 700});
    // The 900 x 700 table keeps this in the 1024 class, whose large tile is 54 wide.
    t.SetSidePanels(true);
    CMyCardSprite* s = t.view->Sprite(0);
    Put(s, {TP_HAND, 3, 5, 1});
    s->UpdateView();
    EXPECT_DOUBLE_EQ(s->m_pFace->GetWidth(), 54);
}

#ifdef MY_COMMON_PACK
// Every picture the naming scheme can ask for, and the companions, is in the
// generated skin.
TEST(MyCardSpriteFace, TheGeneratedSkinHoldsEveryNamedPicture) {
    // No fixture pictures are loaded into this host, so a name can be found only through the pack
    // file loaded next.
    mjtest::CTableHost host(2, 1024, 768);
    ASSERT_GT(host.engine.res->LoadPackFile(MY_COMMON_PACK), 0) << MY_COMMON_PACK;
    std::vector<std::string> names = {"1366_deal02", "1366_deal13", "1366_back02", "1366_back13",
                                      "1600_back02", "1600_back13", "shadow",      "LaiZi2",
                                      "Riff2",       "throw_cardbk"};
    // There is no 1024 set of lying faces, as that class uses the 1366 ones.
    for (const char* pszClass : {"800", "1366", "1600"})
        for (int k = 0; k < 4; ++k) names.push_back(std::string(pszClass) + "_middle" + std::to_string(k));
    for (const char* pszClass : {"800", "1024", "1366", "1600"}) {
        names.push_back(std::string(pszClass) + "_largecard");
        // Three side views are enough: the own seat's standing tiles use the large picture.
        for (int k = 0; k < 3; ++k) names.push_back(std::string(pszClass) + "_side" + std::to_string(k));
    }
    // Guards the list itself: 10 written out, 3 * 4 = 12 lying faces, 4 large ones and 4 * 3 = 12
    // side views make 38.
    EXPECT_EQ(names.size(), 38u);
    for (const std::string& name : names) {
        ImageInfo info;
        host.frame->GetImageInfo(&info, name.c_str(), 0);
        EXPECT_NE(info.pPicture, nullptr) << name;
    }
    // The faces' frames: the 42 faces and the hidden face 47.
    ImageInfo info;
    // The loop above asks for frame 0 alone, so the highest frame the tiles use is looked up
    // separately.
    host.frame->GetImageInfo(&info, "1366_largecard", 47);
    EXPECT_EQ(info.nFrame, 47);
}
#endif

}  // namespace
