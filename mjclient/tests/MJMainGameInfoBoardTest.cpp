// The information board beside the turn clock: made once, laid out in its
// small and big forms with and without an indicator tile, the base silver
// in digit pictures, the fade-in; and the big board from the generated skin
// against the same pictures composed with the blitter directly. Headless
// table host on the fake clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/TextObject.h"
#include "mjclient/DigitCounter.h"
#include "mjclient/MJTileSprite.h"
#include "testsupport/MJTableHost.h"

namespace {

using mjtest::CTableHost;

// One more than the 9 written as the indicator, so a board that draws the turned-up tile instead
// of the wild one shows another face number.
constexpr int kWildTile = 10;

// The table's and the tiles' pictures in one pack.
std::vector<mjtest::FixtureImage> Images() {
    // Builds the list anew at each call. PackColour looks its colours up in the same list that was
    // loaded, so expected and drawn colours have one source.
    std::vector<mjtest::FixtureImage> images = mjtest::TableViewImages();
    const std::vector<mjtest::FixtureImage> tiles = mjtest::TileImages();
    images.insert(images.end(), tiles.begin(), tiles.end());
    return images;
}

class CBoardView : public CMJMainGame {
public:
    using CMJMainGame::m_apTilePool;
    using CMJMainGame::m_pInfoBoard;
    using CMJMainGame::m_pInfoCounter;
    using CMJMainGame::m_pInfoWildTile;
};

// The order matters: pictures are loaded before the view joins, and the table gets its 41 words
// before Put writes into them. All words are in place before a test first shows the board.
struct InfoBoardTable {
    explicit InfoBoardTable(int nScreenHeight) : host(2, 1024, nScreenHeight) {
        host.LoadPictures(Images());
        view = host.AddView(new CBoardView());
        ctx().table.assign(4 * 41, 0);
        // The scene is set off from the surface's corner by (30, 20), so a position that forgets
        // the scene's origin comes out wrong.
        RECT rc{30, 20, 1030, 720};
        view->SetSceneRect(&rc);
        Indicator(true);
        Put(9, 500);
    }
    mjtest::CHostContext& ctx() { return host.app.context; }
    // Changes one word, lowest byte first, and leaves the others. The board doesn't follow by
    // itself: the tests show it or lay it out again afterwards.
    void Put(int k, int v) {
        const auto u = static_cast<uint32_t>(v);
        for (int b = 0; b < 4; ++b)
            ctx().table[static_cast<size_t>(4 * k + b)] = static_cast<BYTE>(u >> (8 * b));
    }
    // Word 36 the turned-up tile (-1: none), word 34 the first wild tile.
    void Indicator(bool b) {
        Put(36, b ? 9 : -1);
        Put(34, kWildTile);
    }
    void ScreenHeight(int h) { host.engine.paint->Resize(1024, h); }
    // Rounds up to whole ticks of 11 ms and so runs a little longer than asked: 600 gives 55 ticks
    // or 605 ms, 40 gives 4 ticks or 44 ms.
    void Run(int ms) { host.Tick(ms / 11 + 1, 11); }
    // Frame number of the wild tile in the face picture. Sprite 0 only lends its method; it need
    // not be the wild tile itself.
    int WildFace() { return view->m_apTilePool[0]->GetTileFaceIndex(kWildTile); }
    CTableHost host;
    CBoardView* view = nullptr;
};

// The pack's 0x00RRGGBB as a canvas's COLORREF.
COLORREF PackColour(const char* pszName, int nFrame = 0) {
    const DWORD c = CTableHost::FrameColor(Images(), pszName, nFrame);
    return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

// Every pixel of a canvas: colour and alpha.
std::vector<uint64_t> Pixels(TextObject* p) {
    std::vector<uint64_t> v;
    for (int y = 0; y < p->GetFrameHeight(); ++y)
        for (int x = 0; x < p->GetFrameWidth(); ++x)
            v.push_back(static_cast<uint64_t>(p->GetPixelColor(x, y)) << 8 |
                        static_cast<uint64_t>(p->GetPixelAlpha(x, y)));
    return v;
}

// Serves two uses: for Compose, x and y are where the picture's corner goes; in the probe lists
// they are a single point that the picture must cover.
struct Piece {
    const char* pszImage;
    int nFrame;
    int x, y;
};

// The background over the whole canvas and each piece at its frame size,
// drawn with the blitter directly.
TextObject* Compose(GameObject* pOwner, const char* pszBackground, const std::vector<Piece>& pieces) {
    ImageInfo bg;
    pOwner->GetImageInfo(&bg, pszBackground, 0);
    TextObject* p = pOwner->CreateTextObject(bg.nWidth, bg.nHeight, kTextObjectKey);
    p->DrawImage(&bg, 0, 0, 0, 0, 0.0, 1.0);
    for (const Piece& piece : pieces) {
        ImageInfo image;
        pOwner->GetImageInfo(&image, piece.pszImage, piece.nFrame);
        p->DrawImage(&image, piece.x, piece.y, -1, -1, 0.0, 1.0);
    }
    return p;
}

// The digits of the value and the unit glyph, side by side from (x, y).
void AddText(GameObject* pOwner, std::vector<Piece>* pPieces, const char* pszDigits, const char* pszUnit,
             int nValue, int x, int y) {
    for (const char c : std::to_string(nValue)) {
        ImageInfo digit;
        pOwner->GetImageInfo(&digit, pszDigits, c - '0');
        pPieces->push_back({pszDigits, c - '0', x, y});
        x += static_cast<int>(digit.nWidth);
    }
    pPieces->push_back({pszUnit, 0, x, y});
}

// ShowInfoBoard is what makes the board, even when told to hide it; LayoutInfoBoard alone leaves
// the pointer null. Later calls must keep the same object, with its wild tile one step above it in
// depth.
TEST(InfoBoard, MadeOnceOnFirstUseAndNothingLaidOutBefore) {
    InfoBoardTable t(768);
    t.view->LayoutInfoBoard();
    EXPECT_EQ(t.view->m_pInfoBoard, nullptr);
    t.view->ShowInfoBoard(FALSE);
    TextObject* pBoard = t.view->m_pInfoBoard;
    ASSERT_NE(pBoard, nullptr);
    EXPECT_FALSE(pBoard->IsVisible());
    EXPECT_EQ(pBoard->GetZ(), 10500.0);
    ASSERT_NE(t.view->m_pInfoWildTile, nullptr);
    EXPECT_EQ(t.view->m_pInfoWildTile->GetZ(), 10501.0);
    EXPECT_EQ(pBoard->GetChildFlags(t.view->m_pInfoWildTile->GetId()), 0x1BC0EBu);
    ASSERT_NE(t.view->m_pInfoCounter, nullptr);
    // No leading zeros: a short value takes only the room of its own digits, and the unit moves up
    // to it.
    EXPECT_FALSE(t.view->m_pInfoCounter->IsZeroPad());
    EXPECT_EQ(t.view->m_pInfoCounter->GetStyle(), kLabelProportional);
    t.view->ShowInfoBoard(TRUE);
    t.view->ShowInfoBoard(TRUE);
    EXPECT_EQ(t.view->m_pInfoBoard, pBoard);
}

// The form changes between 600 and 601. Without an indicator the wild label goes and the rest
// moves down, so each such row has probes for the new places and for spots that must now show bare
// background.
TEST(InfoBoard, FormsAndPlacesWithAndWithoutAnIndicatorTile) {
    // Scene (30, 20)-(1030, 720): the centre line x 530, the clock's height 335.
    const struct {
        int nScreenHeight;
        bool bIndicator;
        int w, h;
        // In scene coordinates: the board's corner (530, 335) plus (75, 10) in the small form and
        // (95, 20) in the big one. The zeros in rows without an indicator are not compared.
        double tileX, tileY;
        // Points of the surface and what covers them.
        std::vector<Piece> probes;
    } kCases[] = {
        {600,
         true,
         120,
         50,
         605,
         345,
         {{"info_deposite_small", 0, 31, 13},
          {"info_joker_small", 0, 21, 35},
          {"digit_basesdeposit_small", 5, 65, 18},
          {"gameinfo_bk_small", 0, 65, 40}}},
        {600,
         false,
         120,
         50,
         0,
         0,
         {{"info_deposite_small", 0, 31, 25},
          {"gameinfo_bk_small", 0, 31, 5},
          {"digit_basesdeposit_small", 5, 65, 29},
          {"gameinfo_bk_small", 0, 65, 18}}},
        {601,
         true,
         150,
         90,
         625,
         355,
         {{"info_deposite_big", 0, 40, 17},
          {"info_joker_big", 0, 29, 62},
          {"digit_basesdeposit_big", 5, 81, 25},
          {"gameinfo_bk_big", 0, 81, 50}}},
        {601,
         false,
         150,
         90,
         0,
         0,
         {{"info_deposite_big", 0, 40, 40},
          {"gameinfo_bk_big", 0, 40, 8},
          {"digit_basesdeposit_big", 5, 81, 47},
          {"gameinfo_bk_big", 0, 81, 25}}},
    };
    for (const auto& c : kCases) {
        InfoBoardTable t(c.nScreenHeight);
        // Set before the board is shown, because the layout takes the form from word 36 as it
        // stands at that moment.
        t.Indicator(c.bIndicator);
        t.view->ShowInfoBoard(TRUE);
        TextObject* pBoard = t.view->m_pInfoBoard;
        const std::string what = std::to_string(c.nScreenHeight) + (c.bIndicator ? " with" : " without");
        EXPECT_EQ(pBoard->GetFrameWidth(), c.w) << what;
        EXPECT_EQ(pBoard->GetFrameHeight(), c.h) << what;
        EXPECT_EQ(pBoard->GetWidth(), c.w) << what;
        // Its left edge on the centre line, at the clock's height.
        EXPECT_DOUBLE_EQ(pBoard->GetLeft(), 530) << what;
        EXPECT_DOUBLE_EQ(pBoard->GetY(), 335) << what;
        for (const Piece& p : c.probes)
            EXPECT_EQ(pBoard->GetPixelColor(p.x, p.y), PackColour(p.pszImage, p.nFrame))
                << what << ": " << p.pszImage << " at " << p.x << "," << p.y;
        // Size and visibility of the wild tile hold in all four cases, even without an indicator.
        // Only its place and face depend on one.
        TextObject* pTile = t.view->m_pInfoWildTile;
        EXPECT_EQ(pTile->GetWidth(), 26) << what;
        EXPECT_EQ(pTile->GetHeight(), 38) << what;
        EXPECT_TRUE(pTile->IsVisible()) << what;
        if (!c.bIndicator) continue;
        EXPECT_DOUBLE_EQ(pTile->GetX(), c.tileX) << what;
        EXPECT_DOUBLE_EQ(pTile->GetY(), c.tileY) << what;
        // (13, 19) is the middle of the 26 x 38 tile, away from its edges.
        EXPECT_EQ(pTile->GetPixelColor(13, 19), PackColour("800_middle3", t.WildFace())) << what;
    }
}

// Lays the board out again without hiding it. The layout must leave the tile's canvas alone when
// word 36 is -1, neither clearing it nor drawing the face anew.
TEST(InfoBoard, AHandWithoutAnIndicatorLeavesTheWildTileAsAnEarlierHandDrewIt) {
    InfoBoardTable t(768);
    t.view->ShowInfoBoard(TRUE);
    const std::vector<uint64_t> before = Pixels(t.view->m_pInfoWildTile);
    t.Indicator(false);
    t.view->LayoutInfoBoard();
    EXPECT_EQ(Pixels(t.view->m_pInfoWildTile), before);
    // Two blank canvases would also be equal; this shows that the picture kept is really the wild
    // tile's face.
    EXPECT_EQ(t.view->m_pInfoWildTile->GetPixelColor(13, 19), PackColour("800_middle3", t.WildFace()));
}

TEST(InfoBoard, TheBaseSilverInDigitPicturesAndTheUnitGlyph) {
    // Big digits 12 wide from (75, 15), the unit 20 wide; a sign has no
    // picture and draws nothing.
    const struct {
        int nSilver;
        // Points in the middle of each glyph: the first digit covers 75 to 86, so 81. With 500 the
        // unit covers 111 to 130 and 133 is background again. Zero still draws one digit. For -7
        // the sign keeps its 12 pixels of room, so the 7 moves to 87 and the unit to 99.
        std::vector<Piece> probes;
    } kCases[] = {
        {500,
         {{"digit_basesdeposit_big", 5, 81, 25},
          {"digit_basesdeposit_big", 0, 93, 25},
          {"digit_basesdeposit_big", 0, 105, 25},
          {"deposit_liang_big", 0, 121, 25},
          {"gameinfo_bk_big", 0, 133, 25}}},
        {0, {{"digit_basesdeposit_big", 0, 81, 25}, {"deposit_liang_big", 0, 97, 25}}},
        {-7,
         {{"gameinfo_bk_big", 0, 81, 25},
          {"digit_basesdeposit_big", 7, 93, 25},
          {"deposit_liang_big", 0, 109, 25}}},
    };
    for (const auto& c : kCases) {
        InfoBoardTable t(768);
        // Replaces the 500 from the constructor before the first layout, which is when the digits
        // are drawn.
        t.Put(9, c.nSilver);
        t.view->ShowInfoBoard(TRUE);
        for (const Piece& p : c.probes)
            EXPECT_EQ(t.view->m_pInfoBoard->GetPixelColor(p.x, p.y), PackColour(p.pszImage, p.nFrame))
                << c.nSilver << ": " << p.pszImage << " frame " << p.nFrame << " at " << p.x;
    }
}

// Single probes miss a picture that is a pixel off or drawn at the wrong size; here each pixel and
// its alpha must match. The places (5, 5), (5, 50) and (75, 15) belong to the big form with an
// indicator.
TEST(InfoBoard, ABigBoardEqualsItsPicturesComposedDirectly) {
    InfoBoardTable t(768);
    t.view->ShowInfoBoard(TRUE);
    std::vector<Piece> pieces = {{"info_deposite_big", 0, 5, 5}, {"info_joker_big", 0, 5, 50}};
    AddText(t.view, &pieces, "digit_basesdeposit_big", "deposit_liang_big", 500, 75, 15);
    EXPECT_EQ(Pixels(t.view->m_pInfoBoard), Pixels(Compose(t.view, "gameinfo_bk_big", pieces)));
}

// Visible and opaque are separate states: right after showing, the board is visible with opacity
// 0. The fade must still be running after 44 ms and be finished after 605. Showing again has to
// set the opacity back to 0, where it would otherwise stay at 1 from the first run.
TEST(InfoBoard, HidingAndShowingAgainReplaysTheFadeFromNothing) {
    InfoBoardTable t(768);
    t.view->ShowInfoBoard(TRUE);
    TextObject* pBoard = t.view->m_pInfoBoard;
    EXPECT_TRUE(pBoard->IsVisible());
    EXPECT_EQ(pBoard->GetOpacity(), 0.0);
    t.Run(600);
    EXPECT_DOUBLE_EQ(pBoard->GetOpacity(), 1.0);

    t.view->ShowInfoBoard(FALSE);
    EXPECT_FALSE(pBoard->IsVisible());
    // The wild tile is a sprite of its own above the board, so it has to be hidden and shown along
    // with it.
    EXPECT_FALSE(t.view->m_pInfoWildTile->IsVisible());
    t.view->ShowInfoBoard(TRUE);
    EXPECT_TRUE(pBoard->IsVisible());
    EXPECT_TRUE(t.view->m_pInfoWildTile->IsVisible());
    EXPECT_EQ(pBoard->GetOpacity(), 0.0);
    t.Run(40);
    EXPECT_GT(pBoard->GetOpacity(), 0.0);
    EXPECT_LT(pBoard->GetOpacity(), 1.0);
    t.Run(600);
    EXPECT_DOUBLE_EQ(pBoard->GetOpacity(), 1.0);
}

#ifdef MJ_COMMON_PACK
// The table on the generated skin's pictures, whose backgrounds are not one
// colour: a board drawn at one size and scaled to another shows it.
struct SkinTable {
    explicit SkinTable(int nScreenHeight) : host(2, 1024, nScreenHeight) {
        // EXPECT, because the ASSERT macros return from the function and can't be used in a
        // constructor. A failed load is recorded and the test runs on.
        EXPECT_GT(host.engine.res->LoadPackFile(MJ_COMMON_PACK), 0) << MJ_COMMON_PACK;
        view = host.AddView(new CBoardView());
        std::vector<BYTE>& table = host.app.context.table;
        table.assign(4 * 41, 0);
        // The same three words as in InfoBoardTable: base silver, first wild tile and indicator.
        const struct { int k, v; } kWords[] = {{9, 500}, {34, kWildTile}, {36, 9}};
        for (const auto& w : kWords)
            for (int b = 0; b < 4; ++b)
                table[static_cast<size_t>(4 * w.k + b)] =
                    static_cast<BYTE>(static_cast<uint32_t>(w.v) >> (8 * b));
        RECT rc{0, 0, 1024, 768};
        view->SetSceneRect(&rc);
    }
    CTableHost host;
    CBoardView* view = nullptr;
};

TEST(InfoBoardSkin, TheBigBoardOfTheGeneratedSkinEqualsTheDirectComposition) {
    SkinTable t(768);
    CBoardView* view = t.view;
    view->ShowInfoBoard(TRUE);
    ImageInfo bg;
    view->GetImageInfo(&bg, "gameinfo_bk_big", 0);
    // Stops here if the pack lacks the background; its size is what the composed canvas is made
    // from.
    ASSERT_NE(bg.pPicture, nullptr);
    std::vector<Piece> pieces = {{"info_deposite_big", 0, 5, 5}, {"info_joker_big", 0, 5, 50}};
    AddText(view, &pieces, "digit_basesdeposit_big", "deposit_liang_big", 500, 75, 15);
    TextObject* pDirect = Compose(view, "gameinfo_bk_big", pieces);
    // Sizes first, since Pixels compares flat lists and a difference in width would only show as a
    // long run of wrong pixels.
    ASSERT_EQ(view->m_pInfoBoard->GetFrameWidth(), pDirect->GetFrameWidth());
    ASSERT_EQ(view->m_pInfoBoard->GetFrameHeight(), pDirect->GetFrameHeight());
    EXPECT_EQ(Pixels(view->m_pInfoBoard), Pixels(pDirect));

    // The wild tile's face over its whole surface.
    ImageInfo face;
    view->GetImageInfo(&face, "800_middle3", view->m_apTilePool[0]->GetTileFaceIndex(kWildTile));
    ASSERT_NE(face.pPicture, nullptr);
    // Drawn like Compose's background, over the whole canvas, so the face is fitted to 26 x 38
    // whatever its size in the skin.
    TextObject* pTile = view->CreateTextObject(26, 38, kTextObjectKey);
    pTile->DrawImage(&face, 0, 0, 0, 0, 0.0, 1.0);
    EXPECT_EQ(Pixels(view->m_pInfoWildTile), Pixels(pTile));
}

TEST(InfoBoardSkin, ABigBoardAfterASmallOneEqualsABigOneAlone) {
    // Only the pixels outlive the block: the first table is gone before the second is made, so the
    // two boards share no state.
    std::vector<uint64_t> alone;
    {
        SkinTable t(601);
        t.view->ShowInfoBoard(TRUE);
        alone = Pixels(t.view->m_pInfoBoard);
    }
    SkinTable t(600);
    ImageInfo small, big;
    t.view->GetImageInfo(&small, "gameinfo_bk_small", 0);
    t.view->GetImageInfo(&big, "gameinfo_bk_big", 0);
    // If both backgrounds were equally wide, the change of form would prove little, so the test
    // stops.
    ASSERT_NE(small.nWidth, big.nWidth);
    t.view->ShowInfoBoard(TRUE);
    EXPECT_EQ(t.view->m_pInfoBoard->GetFrameWidth(), small.nWidth);
    EXPECT_EQ(t.view->m_pInfoBoard->GetFrameHeight(), small.nHeight);
    // Crosses the limit of 600 with the board already made. LayoutInfoBoard must give the canvas
    // the big background's size; drawing on the old small surface and stretching it would change
    // the pixels.
    t.host.engine.paint->Resize(1024, 601);
    t.view->LayoutInfoBoard();
    EXPECT_EQ(t.view->m_pInfoBoard->GetFrameWidth(), big.nWidth);
    EXPECT_EQ(t.view->m_pInfoBoard->GetFrameHeight(), big.nHeight);
    EXPECT_EQ(Pixels(t.view->m_pInfoBoard), alone);
    // The tile keeps its size whatever the board's.
    EXPECT_EQ(t.view->m_pInfoWildTile->GetWidth(), 26);
    EXPECT_EQ(t.view->m_pInfoWildTile->GetHeight(), 38);
}
#endif

}  // namespace
