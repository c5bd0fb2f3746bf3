// The tile sprite in the headless table host: its picture by place, seat
// position, screen class and table style; opacity and key colour of own
// tiles; the final size factor; the margins; hiding, the throw plate, reset,
// the relayout notice and the pointer bindings.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/graphics/PictureObject.h"
#include "engine/graphics/TextObject.h"
#include "framework/app/SplitterBar.h"
#include "mjclient/tests/TileTable.h"
#include "testsupport/MJTableImages.h"

namespace {

using mjtest::CTileTable;

// One row's settings for a tile, in the order the case tables list them. The defaults describe a
// standing tile, not in a meld, in table style 1.
struct Words {
    int nPlace;
    int nSeat;
    int nTile;
    int bFaceUp;
    int nMeld = 0;
    // Turns the picture of a meld tile. Seat 0 facing 1 gives middle3 and seat 3 facing 0 gives
    // middle2, the picture of the seat before; seat 1 facing 3, across the table, keeps its own
    // middle1.
    int nFacing = 0;
    int nStyle = 1;
};

// Writes the words without a Reset: the selection, fading, disabling and marking flags and the
// meld shape keep what an earlier row left, so a test that changes them must set or clear them
// itself. Index and count are fixed, since these tests look at the picture and not at the place in
// the row.
void Put(CMJTileSprite* s, const Words& w) {
    s->m_nPlace = w.nPlace;
    s->m_nSeat = w.nSeat;
    s->m_nTile = w.nTile;
    s->m_bFaceUp = w.bFaceUp;
    s->m_nMeld = w.nMeld;
    s->m_nFacing = w.nFacing;
    s->m_nTableStyle = w.nStyle;
    s->m_bShown = 1;
    s->m_nIndex = 0;
    s->m_nCount = 14;
}

// ---- the picture

TEST(TileSpriteFace, PictureByPlaceSeatScreenClassAndStyle) {
    struct Case {
        const char* what;
        // W and H are the surface, MW and MH the table, and both decide the class: a surface 1024
        // wide takes the 1024 pictures with a table of 800 x 601, but the 800 ones when the table
        // is 799 wide or 600 high.
        int W, H, MW, MH;
        Words words;
        const char* name;
        int nFrame;
    };
    // Tile 5 is face 5, tile 40 face 13, tile 110 face 29, tile 143 face 41.
    const Case cases[] = {
        // The wall: lying faces of two sizes, backs by width, or the style-0 deal pictures by height.
        {"wall face W 1600", 1600, 900, 1200, 800, {TP_WALL, 0, 5, 1}, "1366_middle0", 5},
        {"wall face W 1599", 1599, 900, 1200, 800, {TP_WALL, 1, 40, 1}, "800_middle1", 13},
        {"wall back W 1600", 1600, 900, 1200, 800, {TP_WALL, 2, 5, 0}, "1366_back02", 0},
        {"wall back W 1024", 1024, 768, 1024, 768, {TP_WALL, 3, 5, 0}, "1366_deal13", 0},
        {"wall id 200 face up is a back", 1024, 768, 1024, 768, {TP_WALL, 1, 200, 1}, "1366_deal13", 0},
        {"style 0 wall H 600", 1024, 600, 1024, 600, {TP_WALL, 0, 5, 0, 0, 0, 0}, "wa1_deal02", 0},
        {"style 0 wall H 601", 1024, 601, 1024, 601, {TP_WALL, 1, 5, 0, 0, 0, 0}, "wa2_deal13", 0},
        {"style 0 wall H 900", 1024, 900, 1024, 900, {TP_WALL, 2, 5, 0, 0, 0, 0}, "wa2_deal02", 0},
        {"style 0 wall H 901", 1024, 901, 1024, 901, {TP_WALL, 3, 5, 0, 0, 0, 0}, "wa3_deal13", 0},
        // Own standing tiles: large pictures of the four-class rule.
        {"own W 1023 large table", 1023, 768, 900, 700, {TP_HAND, 3, 5, 1}, "800_largecard", 5},
        {"own W 1024 large table", 1024, 768, 800, 601, {TP_HAND, 3, 5, 1}, "1024_largecard", 5},
        {"own table 799 wide", 1024, 768, 799, 700, {TP_HAND, 3, 5, 1}, "800_largecard", 5},
        {"own table 600 high", 1024, 768, 900, 600, {TP_HAND, 3, 5, 1}, "800_largecard", 5},
        {"own W 1365", 1365, 768, 1000, 700, {TP_HAND, 3, 40, 1}, "1024_largecard", 13},
        {"own W 1366", 1366, 768, 1000, 700, {TP_HAND, 3, 110, 1}, "1366_largecard", 29},
        {"own W 1600", 1600, 900, 1200, 800, {TP_HAND, 3, 143, 1}, "1600_largecard", 41},
        {"own face down", 1024, 768, 1024, 768, {TP_HAND, 3, 5, 0}, "1024_largecard", 47},
        {"own id 200", 1024, 768, 1024, 768, {TP_HAND, 3, 200, 1}, "1024_largecard", 47},
        // Other seats' standing tiles: side views, four classes.
        {"side 0 W 1400", 1400, 800, 1100, 700, {TP_HAND, 0, 5, 1}, "1366_side0", 0},
        {"side 1 small", 1000, 700, 1000, 700, {TP_HAND, 1, 5, 0}, "800_side1", 0},
        {"side 2 W 1024", 1024, 768, 1024, 768, {TP_HAND, 2, 5, 0}, "1024_side2", 0},
        {"side 2 W 1600", 1600, 900, 1200, 800, {TP_HAND, 2, 5, 0}, "1600_side2", 0},
        // Meld tiles: the middle picture turned by the facing, three classes.
        {"meld seat 0 facing 1 W 1365", 1365, 768, 1000, 700, {TP_HAND, 0, 5, 1, 1, 1}, "1366_middle3", 5},
        {"meld seat 3 facing 0", 1365, 768, 1000, 700, {TP_HAND, 3, 5, 1, 1, 0}, "1366_middle2", 5},
        {"meld seat 1 facing 3 W 1600", 1600, 900, 1200, 800, {TP_HAND, 1, 40, 1, 2, 3}, "1600_middle1", 13},
        {"meld seat 2 facing 3 small", 1000, 700, 1000, 700, {TP_HAND, 2, 5, 1, 1, 3}, "800_middle1", 5},
        {"meld back seat 0 small", 1000, 700, 1000, 700, {TP_HAND, 0, 5, 0, 2}, "1366_deal02", 0},
        {"meld back seat 1 W 1400", 1400, 800, 1100, 700, {TP_HAND, 1, 5, 0, 2}, "1366_back13", 0},
        {"meld back seat 2 W 1600", 1600, 900, 1200, 800, {TP_HAND, 2, 5, 0, 2}, "1600_back02", 0},
        {"meld back seat 3 W 1600", 1600, 900, 1200, 800, {TP_HAND, 3, 5, 0, 2}, "1600_back13", 0},
        // Rivers: three classes; style 0 switches above W 1366; face-down does not matter.
        {"river W 1365", 1365, 768, 1000, 700, {TP_RIVER, 3, 5, 0}, "1366_middle3", 5},
        {"river small", 1000, 700, 1000, 700, {TP_RIVER, 0, 5, 1}, "800_middle0", 5},
        {"river W 1600", 1600, 900, 1200, 800, {TP_RIVER, 1, 5, 1}, "1600_middle1", 5},
        {"style 0 river W 1366", 1366, 768, 1000, 700, {TP_RIVER, 2, 5, 1, 0, 0, 0}, "800_middle2", 5},
        {"style 0 river W 1367", 1367, 768, 1000, 700, {TP_RIVER, 2, 5, 1, 0, 0, 0}, "1366_middle2", 5},
        // The thrown tile: large pictures; an invalid id shows the back.
        {"thrown W 1365", 1365, 768, 1000, 700, {TP_THROWN, 1, 110, 1}, "1024_largecard", 29},
        {"thrown id 200", 1600, 900, 1200, 800, {TP_THROWN, 0, 200, 1}, "1600_largecard", 47},
        // Shown hands: the middle pictures whatever the face flag.
        {"shown W 1365", 1365, 768, 1000, 700, {TP_SHOWN, 1, 5, 0}, "1366_middle1", 5},
        {"shown small", 1000, 700, 1000, 700, {TP_SHOWN, 3, 143, 1}, "800_middle3", 41},
    };
    // One table and one sprite serve all rows, so each row also checks that the new choice
    // replaces the picture left by the row before.
    CTileTable t(1024, 768);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        t.SetScreen(c.W, c.H, RECT{0, 0, c.MW, c.MH});
        CMJTileSprite* s = t.Sprite();
        Put(s, c.words);
        s->UpdateView();
        EXPECT_TRUE(t.Shows(s, c.name, c.nFrame));
        // At the picture's own size: no panels, no wall factor.
        const ImageInfo want = t.Image(c.name, c.nFrame);
        EXPECT_EQ(s->m_pFace->GetWidth(), want.nWidth);
        EXPECT_EQ(s->m_pFace->GetHeight(), want.nHeight);
        EXPECT_TRUE(s->IsVisible());
    }
}

TEST(TileSpriteFace, NoChoiceKeepsThePictureAtItsOwnSize) {
    struct Case {
        const char* what;
        Words words;
    };
    // Ids 144 and 200 lie beyond the last face tile, 143. A river or shown tile then has nothing
    // to choose, whereas an own standing tile or a wall tile takes the back for id 200.
    const Case cases[] = {
        {"river id 200", {TP_RIVER, 3, 200, 1}},
        {"river id 144", {TP_RIVER, 3, 144, 1}},
        {"shown id -1", {TP_SHOWN, 3, -1, 1}},
        {"meld facing its own seat", {TP_HAND, 3, 5, 1, 1, 3}},
        {"meld facing outside 0-3", {TP_HAND, 3, 5, 1, 1, 7}},
        {"standing tile of seat 4", {TP_HAND, 4, 5, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Small screen beside the panels: every update applies 0.83 again.
        CTileTable t(900, 700);
        t.SetSidePanels(true);
        CMJTileSprite* s = t.Sprite();
        Put(s, {TP_RIVER, 3, 5, 1});
        s->UpdateView();
        // The valid river tile must be on show first; without it the later check could not tell a
        // kept picture from one that was never chosen.
        ASSERT_TRUE(t.Shows(s, "800_middle3", 5));
        // If each update scaled the kept picture from its current size, the four updates would
        // leave it 26 x 0.83^4, about 12.3 wide, instead of 21.58.
        for (int k = 0; k < 3; ++k) {
            Put(s, c.words);
            s->UpdateView();
        }
        EXPECT_TRUE(t.Shows(s, "800_middle3", 5));
        // 26 x 38 times 0.83 once, however often the kept picture was fitted.
        EXPECT_DOUBLE_EQ(s->m_pFace->GetWidth(), 26 * 0.83);
        EXPECT_DOUBLE_EQ(s->m_pFace->GetHeight(), 38 * 0.83);
    }
}

TEST(TileSpriteFace, StyleZeroWallFacesTakeTheDealPicturesSize) {
    struct Case {
        int H;
        int nSeat;
        double w, h;  // 800_middle: 36 x 30 at seats 0 and 2, 26 x 38 at 1 and 3
    };
    // wa1_deal02 is 30 wide: 30 / 36 of the face; wa2_deal13 34 high: 34 / 38;
    // wa3_deal02 40 wide. The final fit keeps whole pixels.
    const Case cases[] = {
        {600, 0, 30, 25},  // 36 x 30 x 0.833
        {700, 1, 23, 34},  // 26 x 38 x 0.895
        {901, 2, 40, 33},  // 36 x 30 x 1.111
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.H);
        CTileTable t(1024, c.H);
        CMJTileSprite* s = t.Sprite();
        Put(s, {TP_WALL, c.nSeat, 5, 1, 0, 0, 0});
        s->UpdateView();
        EXPECT_TRUE(t.Shows(s, c.nSeat % 2 == 0 ? "800_middle" + std::to_string(c.nSeat) : "800_middle1", 5));
        // The wanted sizes are cut to whole pixels: at seat 1 the factor 34 / 38 turns 26 into
        // 23.26, kept as 23, and at seat 2 the factor 40 / 36 turns 30 into 33.3, kept as 33.
        EXPECT_DOUBLE_EQ(s->m_pFace->GetWidth(), c.w);
        EXPECT_DOUBLE_EQ(s->m_pFace->GetHeight(), c.h);
    }
    // Style 1 faces keep their size.
    CTileTable t(1024, 700);
    Put(t.Sprite(), {TP_WALL, 0, 5, 1});
    t.Sprite()->UpdateView();
    EXPECT_EQ(t.Sprite()->m_pFace->GetWidth(), 36.0);
}

TEST(TileSpriteFace, FaceIndexBySuit) {
    CMJTileSprite s;
    // Below 108 the pairs fit 9 * (tile / 36) + tile % 9: 44 gives 9 + 8 = 17 and 107 gives 18 + 8
    // = 26. From 108 the faces repeat every seven, so 114 is 27 + 6 = 33 and 115 is 27 again; 136
    // to 143 run on from 34 to 41. The ids outside these ranges give 0, which is also tile 0's
    // face, so the index alone cannot reveal a bad id.
    const int cases[][2] = {{0, 0},    {8, 8},    {9, 0},    {36, 9},   {44, 17},
                            {72, 18},  {107, 26}, {108, 27}, {114, 33}, {115, 27},
                            {136, 34}, {143, 41}, {-1, 0},   {152, 0},  {200, 0}};
    for (const auto& c : cases) EXPECT_EQ(s.GetTileFaceIndex(c[0]), c[1]) << "tile " << c[0];
}

TEST(TileSpriteFace, SpecialFaceIsFrame42OfTheClasssLargePicture) {
    struct Case {
        int W, H;
        const char* name;
    };
    const Case cases[] = {{1000, 700, "800_largecard"},
                          {1365, 768, "1024_largecard"},
                          {1366, 768, "1366_largecard"},
                          {1600, 900, "1600_largecard"}};
    CTileTable t(1024, 768);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t.SetScreen(c.W, c.H, RECT{0, 0, c.W, c.H});
        CMJTileSprite* s = t.Sprite();
        Put(s, {TP_HAND, 3, 5, 1});
        s->UpdateView();
        // The special face is put on after a normal update, which has already chosen the picture
        // and size for the class. Frame 42 follows the last tile face, 41.
        s->ShowSpecialFace();
        EXPECT_TRUE(t.Shows(s, c.name, 42));
        EXPECT_EQ(s->m_pFace->GetWidth(), t.Image(c.name).nWidth);
    }
}

// ---- opacity and key colour

TEST(TileSpriteFace, OpacityAndKeyColourOfOwnTiles) {
    struct Case {
        const char* what;
        Words words;
        // The flags do not multiply: marked wins with 0.7, then disabled with 0.6, then faded with
        // 0.9, so faded and disabled together give 0.6 and not 0.54.
        int bFaded, bDisabled, bMarked;
        double dOpacity;
        // The key colour depends on the mark alone, even for a back, but only on own standing
        // tiles. The opacity also needs the face to be showing.
        DWORD dwKey;
    };
    const Case cases[] = {
        {"plain", {TP_HAND, 3, 5, 1}, 0, 0, 0, 1.0, 0xFF00FF},
        {"faded", {TP_HAND, 3, 5, 1}, 1, 0, 0, 0.9, 0xFF00FF},
        {"disabled", {TP_HAND, 3, 5, 1}, 0, 1, 0, 0.6, 0xFF00FF},
        {"marked", {TP_HAND, 3, 5, 1}, 0, 0, 1, 0.7, 0x120AF5},
        {"faded and disabled", {TP_HAND, 3, 5, 1}, 1, 1, 0, 0.6, 0xFF00FF},
        {"faded and marked", {TP_HAND, 3, 5, 1}, 1, 0, 1, 0.7, 0x120AF5},
        {"all three", {TP_HAND, 3, 5, 1}, 1, 1, 1, 0.7, 0x120AF5},
        {"a back keeps 1.0, not the mark colour", {TP_HAND, 3, 5, 0}, 1, 1, 1, 1.0, 0x120AF5},
        {"id 200 is a back", {TP_HAND, 3, 200, 1}, 0, 1, 0, 1.0, 0xFF00FF},
        {"meld tile", {TP_HAND, 3, 5, 1, 1, 0}, 1, 1, 1, 1.0, 0xFF00FF},
        {"another seat", {TP_HAND, 0, 5, 1}, 1, 1, 1, 1.0, 0xFF00FF},
        {"river", {TP_RIVER, 3, 5, 1}, 1, 1, 1, 1.0, 0xFF00FF},
    };
    CTileTable t(1024, 768);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMJTileSprite* s = t.Sprite();
        Put(s, c.words);
        // All three flags are written for each row because Put leaves them alone and the sprite is
        // shared.
        s->m_bFaded = c.bFaded;
        s->m_bDisabled = c.bDisabled;
        s->m_bMarked = c.bMarked;
        s->UpdateView();
        EXPECT_DOUBLE_EQ(s->m_pFace->GetOpacity(), c.dOpacity);
        ImageInfo face;
        s->m_pFace->GetImageInfo(&face);
        EXPECT_EQ(face.dwBlendColor, c.dwKey);
        // Cleared flags: the next update starts over at 1.0 and the plain key.
        s->m_bFaded = s->m_bDisabled = s->m_bMarked = 0;
        s->UpdateView();
        EXPECT_DOUBLE_EQ(s->m_pFace->GetOpacity(), 1.0);
        s->m_pFace->GetImageInfo(&face);
        EXPECT_EQ(face.dwBlendColor, 0xFF00FFu);
    }
}

// ---- the final size factor

TEST(TileSpriteFace, FinalFactorBySidePanelsAndWidth) {
    struct Case {
        int W;
        bool bPanels;
        double dScale;
    };
    // Width 800 is the last at 0.75 and 1023 the last at 0.83. With the panels hidden, the same
    // narrow surfaces of 800 and 900 stay at 1.0.
    const Case cases[] = {{800, true, 0.75}, {801, true, 0.83}, {900, true, 0.83}, {1023, true, 0.83},
                          {1024, true, 1.0}, {1600, true, 1.0}, {800, false, 1.0}, {900, false, 1.0}};
    CTileTable t(1024, 768);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.W << (c.bPanels ? " panels shown" : " panels hidden"));
        // A table under 800 wide: the small class at every width.
        t.SetScreen(c.W, 700, RECT{0, 0, 790, 700});
        t.SetSidePanels(c.bPanels);
        // Emptied so that the count below covers this one update: exactly one factor must reach
        // the view each time.
        t.view->scales.clear();
        CMJTileSprite* s = t.Sprite();
        Put(s, {TP_HAND, 3, 5, 1});
        s->UpdateView();
        EXPECT_DOUBLE_EQ(s->m_dScale, c.dScale);
        // 800_largecard is 50 x 72.
        EXPECT_DOUBLE_EQ(s->m_pFace->GetWidth(), 50 * c.dScale);
        EXPECT_DOUBLE_EQ(s->m_pFace->GetHeight(), 72 * c.dScale);
        ASSERT_EQ(t.view->scales.size(), 1u);
        EXPECT_DOUBLE_EQ(t.view->scales[0], c.dScale);
        // The view's metrics follow: the own tile width is 50 in the small class.
        EXPECT_EQ(t.view->m_aTileMetrics[0], static_cast<int>(50 * c.dScale));
        EXPECT_TRUE(s->m_pFace->GetFlags() & OF_SMOOTH_SCALE);
    }
}

TEST(TileSpriteFace, ShadowUnderTheFaceAndItsCanvasKeptAtTheSameSize) {
    CTileTable t(1024, 768);
    CMJTileSprite* s = t.Sprite();
    Put(s, {TP_HAND, 3, 5, 1});
    s->UpdateView();
    TextObject* pShadow = s->m_pShadow;
    ASSERT_NE(pShadow, nullptr);
    // 1024_largecard is 54 x 78; the shadow picture 62 x 20.
    EXPECT_EQ(pShadow->GetWidth(), 58.0);
    EXPECT_EQ(pShadow->GetHeight(), 20.0);
    EXPECT_EQ(pShadow->GetFrameWidth(), 58);
    EXPECT_EQ(pShadow->GetFrameHeight(), 20);
    EXPECT_EQ(pShadow->GetX(), s->m_pFace->GetX());
    // 10 is half the shadow's height, which would bring its lower edge level with the face's
    // bottom; the 3 pushes it that far below.
    EXPECT_EQ(pShadow->GetY(), s->m_pFace->GetBottom() - 10 + 3);
    EXPECT_LT(pShadow->GetZ(), s->m_pFace->GetZ());
    EXPECT_EQ(s->m_pFace->GetZ(), s->GetZ());
    // Comparing the pixel pointer tells whether the canvas was made again; equal sizes alone would
    // not show it.
    const BYTE* pPixels = pShadow->GetPixels();
    s->UpdateView();
    EXPECT_EQ(pShadow->GetPixels(), pPixels) << "the same size made a new canvas";
    // Another face size: a canvas of the new width.
    Put(s, {TP_RIVER, 0, 5, 1});
    s->UpdateView();
    EXPECT_EQ(pShadow->GetFrameWidth(), 44 + 4);
}

// ---- margins, hiding, the plate

TEST(TileSprite, MarginsByWindowSize) {
    struct Case {
        int W, H;
        // Listed in m_anMargins order. Width decides the first two: 30 above 800 for the first, 60
        // from 1280 and 120 from 1600 for the second; the third stays 3. Height decides the last
        // two: 0 and 50 at 600, 5 and 65 at 601, then 7 from 768 and 9 from 900 for the fourth.
        int margins[5];
    };
    const Case cases[] = {
        {800, 600, {15, 3, 3, 0, 50}},   {801, 601, {30, 3, 3, 5, 65}},   {1279, 767, {30, 3, 3, 5, 65}},
        {1280, 768, {30, 60, 3, 7, 65}}, {1599, 899, {30, 60, 3, 7, 65}}, {1600, 900, {30, 120, 3, 9, 65}},
    };
    CTileTable t(1024, 768);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.W << "x" << c.H);
        t.SetScreen(c.W, c.H, RECT{0, 0, c.W, c.H});
        CMJTileSprite* s = t.Sprite();
        s->UpdateView();  // free: hidden, the margins set all the same
        for (int k = 0; k < 5; ++k) EXPECT_EQ(s->m_anMargins[k], c.margins[k]) << "margin " << k;
    }
}

TEST(TileSprite, PlacesOutsideTheTableAndUnshownTilesAreHidden) {
    struct Case {
        const char* what;
        int nPlace;
        int bShown;
    };
    const Case cases[] = {{"free", TP_FREE, 1},
                          {"place 3", 3, 1},
                          {"place 4", 4, 1},
                          {"place 8", 8, 1},
                          {"hand not shown", TP_HAND, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTileTable t(1024, 768);
        CMJTileSprite* s = t.Sprite();
        // The sprite is first put on show, so that the hidden state at the end is the work of the
        // second update and not the state it began in.
        Put(s, {TP_RIVER, 3, 5, 1});
        s->UpdateView();
        ASSERT_TRUE(s->IsVisible());
        ASSERT_TRUE(s->m_pFace->IsVisible());
        s->m_nPlace = c.nPlace;
        s->m_bShown = c.bShown;
        s->UpdateView();
        EXPECT_FALSE(s->IsVisible());
        EXPECT_FALSE(s->m_pFace->IsVisible());
        EXPECT_FALSE(s->m_pThrowBack->IsVisible());
    }
}

TEST(TileSprite, ThrownTileStandsOnItsPlateAndHidesWithIt) {
    CTileTable t(1024, 768);
    CMJTileSprite* s = t.Sprite();
    EXPECT_FALSE(s->m_pThrowBack->IsVisible()) << "a plate before any thrown tile";
    Put(s, {TP_THROWN, 3, 5, 1});
    s->UpdateView();
    EXPECT_TRUE(s->IsVisible());
    EXPECT_EQ(s->GetZ(), 3000.0);
    TextObject* plate = s->m_pThrowBack;
    EXPECT_TRUE(plate->IsVisible());
    // One below the tile's 3000, so the plate is behind its own tile yet in front of the hand
    // rows, which lie around 2400 to 2800.
    EXPECT_EQ(plate->GetZ(), 2999.0);
    // The face is 54 x 78 and the plate adds 28 each way; as the two share x and y, 14 pixels show
    // on each side.
    EXPECT_EQ(plate->GetWidth(), 54.0 + 28);
    EXPECT_EQ(plate->GetHeight(), 78.0 + 28);
    EXPECT_EQ(plate->GetX(), s->GetX());
    EXPECT_EQ(plate->GetY(), s->GetY());
    s->m_bShown = 0;
    s->UpdateView();
    EXPECT_FALSE(s->IsVisible());
    EXPECT_FALSE(plate->IsVisible());
    // Into the river: the plate stays away.
    s->m_bShown = 1;
    s->UpdateView();
    ASSERT_TRUE(plate->IsVisible());
    // The move is made without a Reset, so the old plate has to be hidden on the strength of the
    // new place alone.
    s->m_nPlace = TP_RIVER;
    s->UpdateView();
    EXPECT_TRUE(s->IsVisible());
    EXPECT_FALSE(plate->IsVisible());
}

// ---- reset, the relayout notice, bindings

TEST(TileSprite, ConstructionAndResetValues) {
    CTileTable t(1024, 768);
    CMJTileSprite fresh;
    EXPECT_EQ(fresh.m_nTile, 200);
    EXPECT_EQ(fresh.m_nSeat, -1);
    EXPECT_EQ(fresh.m_nIndex, -1);
    EXPECT_EQ(fresh.m_nDepth, 2400);
    EXPECT_EQ(fresh.m_nTableStyle, 1);
    EXPECT_EQ(fresh.m_nPlace, TP_FREE);
    EXPECT_DOUBLE_EQ(fresh.m_dScale, 1.0);

    CMJTileSprite* s = t.Sprite();
    // Moves the words away from their reset values first, so that a word left out by Reset would
    // fail its check. Style 0 is used because the constructor's 1 would not show whether Reset
    // keeps the style or restores it.
    Put(s, {TP_HAND, 3, 7, 1, 2, 1, 0});
    s->m_bSelected = s->m_bDisabled = s->m_bMarked = s->m_bFaded = s->m_bHighlighted = 1;
    s->m_nMeldShape = 2;
    s->m_bInHandRow = 1;
    s->UpdateView();
    PictureObject* pFace = s->m_pFace;
    const int anMargins[5] = {s->m_anMargins[0], s->m_anMargins[1], s->m_anMargins[2], s->m_anMargins[3],
                              s->m_anMargins[4]};
    s->Reset();
    const int words[] = {s->m_nTile,   s->m_bFaceUp,   s->m_nFacing,    s->m_bInHandRow, s->m_bSelected,
                         s->m_bShown,  s->m_bDisabled, s->m_nMeldShape, s->m_nMeld,      s->m_nSeat,
                         s->m_bMarked, s->m_nIndex,    s->m_nCount,     s->m_bFaded,     s->m_bHighlighted,
                         s->m_nDepth,  s->m_nPlace};
    // These values are paired with the words above by position. Keep both lists in the same order
    // and of the same length, since the loop is bounded by this one and indexes both. The depth
    // returns to 0, not to the 2400 of a new sprite.
    const int want[] = {200, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0, -1, 0, 0, 0, 0, TP_FREE};
    for (size_t k = 0; k < std::size(want); ++k) EXPECT_EQ(words[k], want[k]) << "word " << k;
    // Kept: the style, the margins, the children; Reset does not hide.
    EXPECT_EQ(s->m_nTableStyle, 0);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(s->m_anMargins[k], anMargins[k]);
    EXPECT_EQ(s->m_pFace, pFace);
    EXPECT_TRUE(s->IsVisible());
    // The place is now TP_FREE, so it is this update that takes the sprite off the table.
    s->UpdateView();
    EXPECT_FALSE(s->IsVisible());
}

TEST(TileSprite, RelayoutNoticeUpdatesTheSprite) {
    CTileTable t(1024, 768);
    CMJTileSprite* s = t.Sprite();
    Put(s, {TP_RIVER, 3, 5, 1});
    // The record is addressed to the sprite itself. The test never calls UpdateView, so the
    // picture can come only from the handling of the notice.
    MsgRecord rec{s->GetId(), NM_TILE_RELAYOUT, 0, 0};
    EXPECT_EQ(s->OnMessage(&rec), 1u);
    EXPECT_TRUE(s->IsVisible());
    EXPECT_TRUE(t.Shows(s, "1366_middle3", 5));
    // Another record goes to the base and changes nothing here.
    s->m_nTile = 40;
    // The tile is now 40, which would show frame 13 if the sprite were updated, so frame 5 still
    // being there proves that it was not.
    MsgRecord other{s->GetId(), NM_TILE_RELAYOUT + 1, 0, 0};
    s->OnMessage(&other);
    EXPECT_TRUE(t.Shows(s, "1366_middle3", 5));
}

TEST(TileSprite, PointerBindingsForAPlayerAndALookerOn) {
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
        {TRUE, {{EM_MOUSE_ENTER, 80001117}, {EM_MOUSE_LEAVE, 80001118}}, {EM_RBUTTON_DOWN, EM_RBUTTON_UP}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bLookOn ? "looking on" : "playing");
        // Built by hand rather than with CTileTable because the look-on flag has to be set before
        // AddView: the bindings are read straight after it, with no update in between.
        mjtest::CTableHost host(2, 1024, 768);
        host.LoadTablePictures();
        host.LoadPictures(mjtest::TileImages());
        host.app.PutLookOn(c.bLookOn);
        auto* view = host.AddView(new mjtest::CTileTableView());
        CMJTileSprite* s = view->m_apTilePool[5];
        // Each trigger has to send its notice to the view, with the sprite's own address in param1
        // so that the receiver can tell which tile of the pool was meant.
        for (const auto& [trigger, notice] : c.bound) {
            const MsgRecord* rec = s->m_pFace->FindBinding(trigger);
            ASSERT_NE(rec, nullptr) << trigger;
            EXPECT_EQ(rec->target, view->GetId());
            EXPECT_EQ(rec->message, notice);
            EXPECT_EQ(rec->param1, reinterpret_cast<uintptr_t>(s));
            EXPECT_EQ(rec->param2, 0u);
        }
        for (DWORD trigger : c.unbound) EXPECT_EQ(s->m_pFace->FindBinding(trigger), nullptr);
        // Neither a player nor a looker-on has a left-click binding at this point; one is added
        // later through BindClick.
        EXPECT_EQ(s->m_pFace->FindBinding(EM_LBUTTON_CLICK), nullptr);
    }
}

TEST(TileSprite, BindClickReplacesEveryLeftClickBinding) {
    CTileTable t(1024, 768);
    CMJTileSprite* s = t.Sprite();
    // A binding that BindClick did not make has to go as well, not just the one from an earlier
    // BindClick.
    s->m_pFace->BindEvent(EM_LBUTTON_CLICK, 1, 2, 3, 4);
    s->BindClick(80001116);
    s->BindClick(80001121);
    int nPosition = 0;
    int n = 0;
    const MsgRecord* rec = nullptr;
    // FindBindingFrom moves nPosition past each match, so the loop visits the left-click bindings
    // one by one and ends at the null. A single FindBinding call would not reveal a duplicate.
    while (const MsgRecord* r = s->m_pFace->FindBindingFrom(EM_LBUTTON_CLICK, &nPosition)) {
        rec = r;
        ++n;
    }
    EXPECT_EQ(n, 1);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->target, t.view->GetId());
    EXPECT_EQ(rec->message, 80001121u);
    EXPECT_EQ(rec->param1, reinterpret_cast<uintptr_t>(s));
}

}  // namespace
