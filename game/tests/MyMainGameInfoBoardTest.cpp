// This game's information board: the riff reference tile's face (not the
// first wild tile's) and this game's places of the labels and the text, in
// the small and the big form, with and without a turned-up tile; a big board
// after a small one equal to a big one alone on the generated skin. Headless
// table host.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/TextObject.h"
#include "game/MyMainGame.h"
#include "mjclient/MJTileSprite.h"
#include "testsupport/MJTableHost.h"
#include "testsupport/MJTableImages.h"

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

TEST(MyInfoBoard, FormsPlacesAndTheRiffTile) {
    // Scene (30, 20)-(1030, 720): the board's left edge on x 530, its centre at y 335.
    const struct {
        int nScreenHeight;
        bool bRiff;
        const char *pszBackground, *pszDigits, *pszUnit;
        std::vector<Piece> labels;
        int textX, textY;
        double tileX, tileY;
    } cases[] = {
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
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.nScreenHeight) + (c.bRiff ? " with a riff tile" : " without"));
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
#endif

}  // namespace
