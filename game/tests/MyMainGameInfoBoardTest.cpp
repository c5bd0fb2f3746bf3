// This game's information board: the riff reference tile's face (not the
// first wild tile's) and this game's places of the labels and the text, in
// the small and the big form, with and without a turned-up tile; on the
// generated skin, a big board after a small one equal to a big one alone, and
// the largest base whole on the board. Headless table host.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/TextObject.h"
#include "game/MyMainGame.h"
#include "mjclient/MJTileSprite.h"
#include "testsupport/MJTableHost.h"
#include "testsupport/MJTableImages.h"
#include "util/FrameUtil.h"

namespace {

using mjtest::CTableHost;

// Tiles of different faces: the riff reference tile (a 1) and the first
// wild tile (a 2).
constexpr int kRiffTile = 9;
constexpr int kWildTile = 10;

std::vector<mjtest::FixtureImage> Images() {
    std::vector<mjtest::FixtureImage> images = mjtest::TableViewImages();
    for (const auto& more : {mjtest::TileImages(), mjtest::VariantViewImages()})
        images.insert(images.end(), more.begin(), more.end());
    return images;
}

class CBoardView : public CMyMainGame {
public:
    using CMJMainGame::m_apTilePool;
    using CMJMainGame::m_pInfoBoard;
    using CMJMainGame::m_pInfoWildTile;
};

void PutWord(std::vector<BYTE>* pTable, int k, int v) {
    for (int b = 0; b < 4; ++b)
        (*pTable)[static_cast<size_t>(4 * k + b)] = static_cast<BYTE>(static_cast<uint32_t>(v) >> (8 * b));
}

struct Table {
    // Without a pack the fixture's one-colour pictures; with one, its pictures.
    Table(int nScreenHeight, bool bRiff, const char* pszPack = nullptr) : host(2, 1024, nScreenHeight) {
        if (pszPack != nullptr)
            EXPECT_GT(host.engine.res->LoadPackFile(pszPack), 0) << pszPack;
        else
            host.LoadPictures(Images());
        view = host.AddView(new CBoardView());
        std::vector<BYTE>& table = host.app.context.table;
        table.assign(4 * 41, 0);
        PutWord(&table, 9, 500);
        PutWord(&table, 34, kWildTile);
        PutWord(&table, 36, bRiff ? kRiffTile : -1);
        RECT rc{30, 20, 1030, 720};
        view->SetSceneRect(&rc);
    }
    CTableHost host;
    CBoardView* view = nullptr;
};

std::vector<uint64_t> Pixels(TextObject* p) {
    std::vector<uint64_t> v;
    for (int y = 0; y < p->GetFrameHeight(); ++y)
        for (int x = 0; x < p->GetFrameWidth(); ++x)
            v.push_back(static_cast<uint64_t>(p->GetPixelColor(x, y)) << 8 |
                        static_cast<uint64_t>(p->GetPixelAlpha(x, y)));
    return v;
}

struct Piece {
    const char* pszImage;
    int nFrame;
    int x, y;
};

// The background and the pieces drawn with the blitter directly, the digits
// of the value and the unit glyph side by side from the text's place.
TextObject* Compose(GameObject* pOwner, const char* pszBackground, std::vector<Piece> pieces,
                    const char* pszDigits, const char* pszUnit, int nValue, int x, int y) {
    for (const char c : std::to_string(nValue)) {
        ImageInfo digit;
        pOwner->GetImageInfo(&digit, pszDigits, c - '0');
        pieces.push_back({pszDigits, c - '0', x, y});
        x += static_cast<int>(digit.nWidth);
    }
    pieces.push_back({pszUnit, 0, x, y});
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

// This game's four boards: the form by the screen height, with and without a
// turned-up tile.
struct Form {
    int nScreenHeight;
    bool bRiff;
    const char *pszBackground, *pszDigits, *pszUnit;
    std::vector<Piece> labels;
    int textX, textY;
    double tileX, tileY;
};

// Scene (30, 20)-(1030, 720): the board's left edge on x 530, its centre at y 335.
const std::vector<Form>& Forms() {
    static const std::vector<Form> forms = {
        {600,
         true,
         "gameinfo_bk_small",
         "digit_basesdeposit_small",
         "deposit_liang_small",
         {{"info_deposite_small", 0, 1, 3}, {"info_joker_small", 0, 3, 25}},
         60,
         10,
         605,
         345},
        {601,
         true,
         "gameinfo_bk_big",
         "digit_basesdeposit_big",
         "deposit_liang_big",
         {{"info_deposite_big", 0, 7, 7}, {"info_joker_big", 0, 5, 50}},
         76,
         15,
         625,
         355},
        {600,
         false,
         "gameinfo_bk_small",
         "digit_basesdeposit_small",
         "deposit_liang_small",
         {{"info_deposite_small", 0, 1, 15}},
         60,
         21,
         0,
         0},
        {768,
         false,
         "gameinfo_bk_big",
         "digit_basesdeposit_big",
         "deposit_liang_big",
         {{"info_deposite_big", 0, 5, 28}},
         75,
         37,
         0,
         0},
    };
    return forms;
}

std::string Named(const Form& c) {
    return std::to_string(c.nScreenHeight) + (c.bRiff ? " with a riff tile" : " without");
}

TEST(MyInfoBoard, FormsPlacesAndTheRiffTile) {
    for (const Form& c : Forms()) {
        SCOPED_TRACE(Named(c));
        Table t(c.nScreenHeight, c.bRiff);
        t.view->ShowInfoBoard(TRUE);
        TextObject* pBoard = t.view->m_pInfoBoard;
        ASSERT_NE(pBoard, nullptr);
        EXPECT_DOUBLE_EQ(pBoard->GetLeft(), 530);
        EXPECT_DOUBLE_EQ(pBoard->GetY(), 335);
        TextObject* pDirect =
            Compose(t.view, c.pszBackground, c.labels, c.pszDigits, c.pszUnit, 500, c.textX, c.textY);
        ASSERT_EQ(pBoard->GetFrameWidth(), pDirect->GetFrameWidth());
        EXPECT_EQ(Pixels(pBoard), Pixels(pDirect));
        if (!c.bRiff) continue;
        TextObject* pTile = t.view->m_pInfoWildTile;
        EXPECT_DOUBLE_EQ(pTile->GetX(), c.tileX);
        EXPECT_DOUBLE_EQ(pTile->GetY(), c.tileY);
        ImageInfo face;
        t.view->GetImageInfo(&face, "800_middle3", t.view->m_apTilePool[0]->GetTileFaceIndex(kRiffTile));
        TextObject* pFace = t.view->CreateTextObject(26, 38, kTextObjectKey);
        pFace->DrawImage(&face, 0, 0, 0, 0, 0.0, 1.0);
        EXPECT_EQ(Pixels(pTile), Pixels(pFace)) << "the riff tile's face";
        EXPECT_NE(t.view->m_apTilePool[0]->GetTileFaceIndex(kRiffTile),
                  t.view->m_apTilePool[0]->GetTileFaceIndex(kWildTile));
    }
}

#ifdef MY_COMMON_PACK
TEST(MyInfoBoard, ABigBoardAfterASmallOneEqualsABigOneAlone) {
    std::vector<uint64_t> alone;
    {
        Table t(601, true, MY_COMMON_PACK);
        t.view->ShowInfoBoard(TRUE);
        alone = Pixels(t.view->m_pInfoBoard);
    }
    Table t(600, true, MY_COMMON_PACK);
    t.view->ShowInfoBoard(TRUE);
    const std::vector<uint64_t> small = Pixels(t.view->m_pInfoBoard);
    t.host.engine.paint->Resize(1024, 601);
    t.view->LayoutInfoBoard();
    EXPECT_NE(Pixels(t.view->m_pInfoBoard).size(), small.size());
    EXPECT_EQ(Pixels(t.view->m_pInfoBoard), alone);
}

// The generated board holds the largest base the settlement names (the
// poorest seat at the 32-bit cap of silver, this game's room value, the
// server's unit of 1) and the 7-digit 8,388,608 whole: every digit and the
// unit glyph inside the board, clear of its frame and of the riff tile that
// lies over the board, and drawn there.
TEST(MyInfoBoard, TheLargestBaseStandsWholeOnTheGeneratedBoard) {
    const int nRichest = INT32_MAX;
    const int nLargest = CalcPowerOfTwoBase(&nRichest, -1, 1);
    ASSERT_EQ(nLargest, 16777216);
    // The board picture's rounded frame and the light line inside it.
    constexpr int kFrame = 3;
    for (const Form& c : Forms())
        for (const int nBase : {8388608, nLargest}) {
            SCOPED_TRACE(Named(c) + ", base " + std::to_string(nBase));
            Table t(c.nScreenHeight, c.bRiff, MY_COMMON_PACK);
            PutWord(&t.host.app.context.table, 9, nBase);
            t.view->ShowInfoBoard(TRUE);
            TextObject* pBoard = t.view->m_pInfoBoard;
            ASSERT_NE(pBoard, nullptr);
            const int w = pBoard->GetFrameWidth(), h = pBoard->GetFrameHeight();
            // The riff tile's rectangle on the board (none without one).
            TextObject* pTile = t.view->m_pInfoWildTile;
            const double tl = pTile->GetLeft() - pBoard->GetLeft(),
                         tr = pTile->GetRight() - pBoard->GetLeft();
            const double tt = pTile->GetTop() - pBoard->GetTop(), tb = pTile->GetBottom() - pBoard->GetTop();
            int x = c.textX;
            auto inside = [&](const char* pszImage, int nFrame, const std::string& what) {
                ImageInfo glyph;
                t.view->GetImageInfo(&glyph, pszImage, nFrame);
                ASSERT_NE(glyph.pPicture, nullptr) << pszImage;
                EXPECT_LE(x + static_cast<int>(glyph.nWidth), w - kFrame)
                    << what << " cut at the board's right";
                EXPECT_LE(c.textY + static_cast<int>(glyph.nHeight), h - kFrame) << what;
                const bool bUnder = c.bRiff && x < tr && x + static_cast<int>(glyph.nWidth) > tl &&
                                    c.textY < tb && c.textY + static_cast<int>(glyph.nHeight) > tt;
                EXPECT_FALSE(bUnder) << what << " under the riff tile";
                x += static_cast<int>(glyph.nWidth);
            };
            const std::string digits = std::to_string(nBase);
            for (size_t i = 0; i < digits.size(); ++i)
                inside(c.pszDigits, digits[i] - '0', "digit " + std::to_string(i + 1) + " of " + digits);
            inside(c.pszUnit, 0, "the unit glyph");
            TextObject* pDirect =
                Compose(t.view, c.pszBackground, c.labels, c.pszDigits, c.pszUnit, nBase, c.textX, c.textY);
            EXPECT_EQ(Pixels(pBoard), Pixels(pDirect));
        }
}
#endif

}  // namespace
