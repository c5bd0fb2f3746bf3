// This game's seat board: its mark and counter, its frames, places and the
// state animation's places, the marks that pulse three times and stay
// opaque, the multiplier flag. Headless table host on the fake clock.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/controls/ImageFontLabel.h"
#include "engine/graphics/PictureObject.h"
#include "engine/graphics/TextObject.h"
#include "game/MyMainGame.h"
#include "game/MyPlayerBoard.h"
#include "testsupport/MJTableHost.h"

namespace {

using mjtest::CTableHost;

// Opens the generic board's inner objects to the tests, which compare their places, colours and
// visibility directly.
class CMyBoardProbe : public CMyPlayerBoard {
public:
    using CMJPlayerBoard::m_pBoardCanvas;
    using CMJPlayerBoard::m_pFlowerCounter;
    using CMJPlayerBoard::m_pStateAnimation;
    using CMJPlayerBoard::m_pStateMark;
};

class CBoardView : public CMyMainGame {
public:
    using CMJMainGame::m_apBoard;
    using CMJMainGame::m_aTileMetrics;

    // One board of this game per screen position, as the generic view makes them.
    void CreatePlayerBoards(int nCount) override {
        m_nPlayerCount = nCount;
        for (int nChair = 0; nChair < nCount; ++nChair) {
            const int p = ChairToPosition(nChair);
            // A chair without a screen position gets no board, which also keeps the index inside 0
            // to 3.
            if (p < 0 || p > 3) continue;
            auto* pBoard = new CMyBoardProbe();
            m_apBoard[p] = pBoard;
            AddObject(pBoard);
            pBoard->CreateBoard(p);
        }
    }
    // The cast holds because CreatePlayerBoards above puts nothing but CMyBoardProbe objects into
    // the array.
    CMyBoardProbe* Board(int p) { return static_cast<CMyBoardProbe*>(m_apBoard[p]); }
};

COLORREF BoardColour(const char* pszName, int nFrame) {
    const DWORD c = CTableHost::FrameColor(mjtest::PlayerBoardImages(), pszName, nFrame);
    // Swaps the red and blue bytes, since a COLORREF keeps red lowest: 0x112233 becomes 0x332211.
    return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

// Own chair 2 at position 3; the table is 1024 x 768.
struct BoardTable {
    // Pictures and seats are set up before the view is added, so the boards find them when they
    // are made. Chairs 0 to 3 get the ids 3001 to 3004.
    BoardTable() : host(2) {
        host.LoadTablePictures();
        host.LoadPictures(mjtest::VariantViewImages());
        host.LoadPictures(mjtest::PlayerBoardImages());
        for (int c = 0; c < 4; ++c) host.app.PutSeat(c, 3001 + static_cast<DWORD>(c), "seat");
        view = host.AddView(new CBoardView());
        host.Tick(2);
    }
    CMyBoardProbe* Board(int p) { return view->Board(p); }
    // Advances the clock in steps of 10 ms, so Run(20) makes two steps; a remainder below 10 ms is
    // dropped.
    void Run(int ms) { host.Tick(ms / 10, 10); }
    CTableHost host;
    CBoardView* view = nullptr;
};

TEST(MyPlayerBoard, OwnMarkAndCounterStandBesideTheBody) {
    BoardTable t;
    CMyBoardProbe* b = t.Board(3);
    // Expected places are read from the body after this move, so the test also shows that mark and
    // counter follow the board.
    b->SetPos(500, 300);
    TextObject* body = b->m_pBoardCanvas;
    EXPECT_EQ(b->m_pStateMark->GetX(), body->GetRight() + 22);
    EXPECT_EQ(b->m_pStateMark->GetY(), body->GetY() + 3);
    EXPECT_EQ(b->m_pFlowerCounter->GetX(), body->GetRight() - 25);
    EXPECT_EQ(b->m_pFlowerCounter->GetY(), body->GetY() + 1);
}

TEST(MyPlayerBoard, HoverAloneChoosesTheFrame) {
    BoardTable t;
    CMyBoardProbe* b = t.Board(1);
    b->SetPlayer(0);
    const struct {
        BOOL bSelected;
        BOOL bHovered;
        int nFrame;
    } kCases[] = {{FALSE, FALSE, 0}, {TRUE, FALSE, 0}, {FALSE, TRUE, 2}, {TRUE, TRUE, 2}};
    // One board goes through the cases in turn. The selection is set last, just before the pixel
    // is read, so a selection that changed the frame would show up here.
    for (const auto& c : kCases) {
        MsgRecord rec{b->GetId(), c.bHovered ? NM_BOARD_ENTER : NM_BOARD_LEAVE, 0, 0};
        b->OnMessage(&rec);
        b->SetSelected(c.bSelected);
        EXPECT_EQ(b->m_pBoardCanvas->GetPixelColor(3, 3), BoardColour("PlayerBoardSmall", c.nFrame))
            << c.bSelected << c.bHovered;
    }
}

TEST(MyPlayerBoard, MarksPulseThreeTimesAndStayOpaque) {
    for (bool bOffline : {false, true}) {
        // A new table for each mark, so the first pulse leaves nothing behind for the second.
        BoardTable t;
        CMyBoardProbe* b = t.Board(0);
        b->SetPlayer(3);
        PictureObject* mark = b->m_pStateMark;
        if (bOffline)
            b->ShowOffline(TRUE);
        else
            b->ShowAutoPlay(TRUE);
        double lowest = 1.0;
        // Covers 8 seconds in samples of 20 ms. The lowest opacity must come out as 0.3 almost
        // exactly, so one sample has to land on the bottom of a pulse.
        for (int i = 0; i < 400; ++i) {
            t.Run(20);
            lowest = std::min(lowest, mark->GetOpacity());
        }
        EXPECT_NEAR(lowest, 0.3, 1e-9) << bOffline;
        EXPECT_TRUE(mark->IsVisible()) << bOffline;
        EXPECT_EQ(mark->GetOpacity(), 1.0) << bOffline;
        // Over: no step moves it any more.
        t.Run(2000);
        EXPECT_EQ(mark->GetOpacity(), 1.0) << bOffline;
    }
}

TEST(MyPlayerBoard, FlagShowsTheMultiplierAboveOne) {
    const struct {
        int nCount;
        bool bShown;
    } kCases[] = {{0, false}, {1, false}, {2, true}, {5, true}};
    for (const auto& c : kCases) {
        BoardTable t;
        CMyBoardProbe* b = t.Board(3);
        b->SetPlayer(2);
        b->SetFlowerCount(c.nCount);
        // Brings the canvas up to date before its pixel is compared with the flag's colour.
        b->Redraw();
        EXPECT_EQ(b->m_pFlowerCounter->IsVisible() != 0, c.bShown) << c.nCount;
        const bool bFlag = b->m_pBoardCanvas->GetPixelColor(205, 5) == BoardColour("flag_hua", 0);
        EXPECT_EQ(bFlag, c.bShown) << c.nCount;
        // The value is compared only for a visible counter; for counts 0 and 1 nothing is asked of
        // it.
        if (c.bShown) {
            EXPECT_EQ(b->m_pFlowerCounter->GetValue(), c.nCount);
        }
    }
}

TEST(MyPlayerBoard, ClearFlowersAlsoHidesTheReadyPicture) {
    BoardTable t;
    CMyBoardProbe* b = t.Board(3);
    b->SetPlayer(2);
    // Shows the picture first, so that there is something for ClearFlowers to hide.
    b->ShowReady();
    b->SetFlowerCount(3);
    b->ClearFlowers();
    EXPECT_EQ(b->GetFlowerCount(), 0);
    EXPECT_FALSE(b->m_pStateAnimation->IsVisible());
}

TEST(MyPlayerBoard, FourPlacesWithTheSideBoardsRaised) {
    BoardTable t;
    // Board frame height 40; the three-chair rule of the generic board does not apply.
    t.host.app.nSeatCount = 3;
    const struct {
        int p;
        // The 21 is half the frame height of 40 plus one pixel. The side boards are turned by 90
        // and 270 degrees, so the same 21 counts from the left and right edges, and they stand 35
        // above the middle, at 349.
        double x, y, angle;
    } kCases[] = {
        {3, 512, 768 - 21, 0}, {1, 512, 21, 0}, {2, 1024 - 21, 384 - 35, 90}, {0, 21, 384 - 35, 270}};
    for (const auto& c : kCases) {
        CMyBoardProbe* b = t.Board(c.p);
        b->Layout();
        EXPECT_EQ(b->GetX(), c.x) << c.p;
        EXPECT_EQ(b->GetY(), c.y) << c.p;
        EXPECT_EQ(b->GetAngle(), c.angle) << c.p;
    }
}

TEST(MyPlayerBoard, StateAnimationPlacedByTheTileMetrics) {
    BoardTable t;
    int* m = t.view->m_aTileMetrics;
    // Clears all 28 metrics, so that only the values set below can move the animation. Those
    // values differ from each other, so a mixed-up index changes a sum.
    for (int k = 0; k < 28; ++k) m[k] = 0;
    m[1] = 78;
    m[2] = 10;
    m[4] = 12;
    m[5] = 7;
    m[6] = 3;
    m[8] = 20;
    m[11] = 40;
    m[12] = 30;
    m[14] = 24;
    // The sums are m[12] + 2 * m[6] + m[11] + m[5] = 83 for the top and m[5] + 2 * m[6] + m[1] =
    // 91 for the bottom.
    const int S1 = 30 + 2 * 3 + 40 + 7;
    const int S2 = 7 + 2 * 3 + 78;
    // The ready picture is 80 x 40.
    const struct {
        int p;
        // The last 40 or 20 in a sum is half the ready picture's width or height. This gives x =
        // 126 at position 0 and 882 at position 2, and y = 158 at position 1 and 562 at position
        // 3.
        double x, y;
    } kCases[] = {
        {0, 20 + 10 + 56 + 40, 384 - 35},
        {1, 512, S1 + 55 + 20},
        {2, 1024 - 24 - 12 - 66 - 40, 384 - 35},
        {3, 512, 768 - S2 - 95 - 20},
    };
    for (const auto& c : kCases) {
        CMyBoardProbe* b = t.Board(c.p);
        // The place is read right after this call with no clock step between, so ShowReady has to
        // position the animation itself.
        b->ShowReady();
        EXPECT_EQ(b->m_pStateAnimation->GetX(), c.x) << c.p;
        EXPECT_EQ(b->m_pStateAnimation->GetY(), c.y) << c.p;
    }
}

}  // namespace
