// The seat boards of the table view and the auto-play state that the relayed
// table messages switch: the boards' frames, places, dice, marks and names,
// the own auto-play flag with its chat lines, the waiting picture and the
// tile style. Headless table host on the fake clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/controls/ImageFontLabel.h"
#include "engine/core/EngineMsg.h"
#include "engine/graphics/PictureObject.h"
#include "engine/graphics/TextObject.h"
#include "mjclient/MJPlayerBoard.h"
#include "mjclient/MJTileSprite.h"
#include "testsupport/MJTableHost.h"

namespace {

using mjtest::CTableHost;

// Re-exports protected members through using-declarations and adds no state or behaviour, so a
// board made as a CBoardProbe behaves like a plain CMJPlayerBoard while the tests read its
// canvases and marks.
class CBoardProbe : public CMJPlayerBoard {
public:
    using CMJPlayerBoard::m_bHovered;
    using CMJPlayerBoard::m_pBoardCanvas;
    using CMJPlayerBoard::m_pDiceCanvas;
    using CMJPlayerBoard::m_pFlowerCounter;
    using CMJPlayerBoard::m_pStateAnimation;
    using CMJPlayerBoard::m_pStateMark;
};

// Opens the view's protected state to the tests and overrides CreatePlayerBoards so that the
// boards put into m_apBoard are probes. Board() depends on that override, because its cast is
// unchecked.
class CStateView : public CMJMainGame {
public:
    using CMJMainGame::m_apBoard;
    using CMJMainGame::m_apTilePool;
    using CMJMainGame::m_apWall;
    using CMJMainGame::m_bAutoPlay;
    using CMJMainGame::m_dwAutoPlayStopTime;
    using CMJMainGame::m_nRoundPhase;
    using CMJMainGame::m_nTableStyle;
    using CMJMainGame::m_pWaitSolo;

    // The generic boards, made as the view makes them, with their parts in reach.
    void CreatePlayerBoards(int nCount) override {
        m_nPlayerCount = nCount;
        for (int nChair = 0; nChair < nCount; ++nChair) {
            // The position depends on the player's own seat. A chair that gets no position from 0
            // to 3 is skipped, so its slot in m_apBoard receives no board and readers must expect
            // null there.
            const int p = ChairToPosition(nChair);
            if (p < 0 || p > 3) continue;
            auto* pBoard = new CBoardProbe();
            m_apBoard[p] = pBoard;
            AddObject(pBoard);
            pBoard->CreateBoard(p);
        }
    }
    // The static_cast is valid because CreatePlayerBoards fills the slots with CBoardProbe
    // objects; an empty slot stays null through the cast.
    CBoardProbe* Board(int p) { return static_cast<CBoardProbe*>(m_apBoard[p]); }
};

// The pack's 0x00RRGGBB as a canvas's COLORREF.
COLORREF BoardColour(const char* pszName, int nFrame) {
    const DWORD c = CTableHost::FrameColor(mjtest::PlayerBoardImages(), pszName, nFrame);
    // Swaps the red and blue bytes and leaves green in place: 0x00112233 becomes 0x330000 | 0x2200
    // | 0x11 = 0x00332211. The shift binds tighter than the mask, and the mask tighter than the
    // or.
    return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

// Own chair 2 at position 3; chairs 3, 0 and 1 at positions 0, 1 and 2.
struct PlayerBoardTable {
    // Pictures, seats and side panels are in place before the view is added, so the view finds
    // them when it starts. User ids follow the chair: chair 0 is 2001 and chair 3 is 2004, which
    // the binding test relies on.
    explicit PlayerBoardTable(int nOwnChair = 2) : host(nOwnChair) {
        host.LoadTablePictures();
        host.LoadPictures(mjtest::PlayerBoardImages());
        const char* kNames[] = {"ann", "bob", "cat", "dan"};
        for (int c = 0; c < 4; ++c) host.app.PutSeat(c, 2001 + static_cast<DWORD>(c), kNames[c]);
        // The frame owns the side panels it is given; they take the chat lines.
        sub = new mjtest::CRecordingSubSystem();
        host.frame->SetSubSystem(sub);
        view = host.AddView(new CStateView());
        host.Tick(2);
    }
    CBoardProbe* Board(int p) { return view->Board(p); }
    std::vector<std::string>& Chat() { return sub->chatLines; }
    // Cuts the time into steps of 10 ms, so Run(100) makes ten ticks. The integer division drops a
    // remainder below 10, so Run(5) would not move the clock at all.
    void Run(int ms) { host.Tick(ms / 10, 10); }
    CTableHost host;
    mjtest::CRecordingSubSystem* sub = nullptr;
    CStateView* view = nullptr;
};

// ---------------------------------------------------------------- the board itself

TEST(PlayerBoard, ShortenNameKeepsWholeCharacters) {
    // The limit counts bytes, with two for a Chinese character. "abcdefg中文" has 11 bytes, and byte
    // 8 would be the first half of a character, so the cut falls back to 7 bytes before the dots
    // are added.
    const struct {
        const char* pszIn;
        const char* pszOut;
    } kCases[] = {
        {"", ""},
        {"abcdefghi", "abcdefghi"},      // 9 bytes: whole
        {"abcdefghij", "abcdefgh.."},    // 10 bytes: 8 and ".."
        {"中文名字abcd", "中文名字.."},  // 8 bytes of four characters
        // A double-byte character across byte 8 is left out whole.
        {"abcdefg中文", "abcdefg.."},
        {"a中文名字xyz", "a中文名.."},
    };
    CMJPlayerBoard board;
    for (const auto& c : kCases) {
        // A fresh zeroed buffer per case keeps the text of an earlier case from passing as a
        // result. It must hold eight bytes, two dots and the terminator, 11 bytes in all.
        char out[kShortNameSize] = {};
        board.ShortenName(c.pszIn, out);
        EXPECT_STREQ(out, c.pszOut) << c.pszIn;
    }
}

TEST(PlayerBoard, BoardFrameFollowsSelectionAndPointer) {
    PlayerBoardTable t;
    CBoardProbe* b = t.Board(1);
    b->SetPlayer(0);
    // Selection wins over the pointer: a selected board shows frame 1 whether hovered or not, and
    // the pointer picks between frames 0 and 2 while the board is not selected.
    const struct {
        BOOL bSelected;
        BOOL bHovered;
        int nFrame;
    } kCases[] = {{FALSE, FALSE, 0}, {FALSE, TRUE, 2}, {TRUE, FALSE, 1}, {TRUE, TRUE, 1}};
    for (const auto& c : kCases) {
        // The pointer state is set through the same messages that the canvas bindings send, and
        // before the selection, so the pixel is read with both states applied.
        MsgRecord rec{b->GetId(), c.bHovered ? NM_BOARD_ENTER : NM_BOARD_LEAVE, 0, 0};
        b->OnMessage(&rec);
        b->SetSelected(c.bSelected);
        EXPECT_EQ(b->m_pBoardCanvas->GetPixelColor(3, 3), BoardColour("PlayerBoardSmall", c.nFrame))
            << c.bSelected << c.bHovered;
    }
}

TEST(PlayerBoard, FourPlacesAroundTheTable) {
    PlayerBoardTable t;
    // The stand-in frame's main game rectangle is the view's: 1024 x 768.
    const struct {
        // 21 is half of a 40 high board plus one pixel of margin. At the sides the board is turned
        // by 90 or 270 degrees, so its height runs along x and the same 21 is measured from the
        // left or right edge.
        int p;
        double x, y, angle;
    } kCases[] = {{3, 512, 768 - 20 - 1, 0}, {1, 512, 21, 0}, {2, 1024 - 21, 384, 90}, {0, 21, 384, 270}};
    for (const auto& c : kCases) {
        CBoardProbe* b = t.Board(c.p);
        b->Layout();
        EXPECT_EQ(b->GetX(), c.x) << c.p;
        EXPECT_EQ(b->GetY(), c.y) << c.p;
        EXPECT_EQ(b->GetAngle(), c.angle) << c.p;
    }
}

TEST(PlayerBoard, BankerDiceDrawTheirFrames) {
    PlayerBoardTable t;
    CBoardProbe* b = t.Board(3);
    // A die value selects frame value - 1, so 6 and 1 cover the last and the first frame of the
    // picture: 5 and 0.
    const int dice[2] = {6, 1};
    b->ShowBankerDice(dice);
    TextObject* canvas = b->m_pDiceCanvas;
    EXPECT_TRUE(canvas->IsVisible());
    // First at (5, 3), second at (its width, 6), each 20 x 20.
    EXPECT_EQ(canvas->GetPixelColor(6, 4), BoardColour("banker_dice", 5));
    // (38, 24) lies in the second die, which covers 20 to 39 across and 6 to 25 down, and outside
    // the first, which ends at column 24. Likewise (6, 4) belongs to the first die alone.
    EXPECT_EQ(canvas->GetPixelColor(38, 24), BoardColour("banker_dice", 0));

    // A value of 0 or less clears the canvas and leaves its visibility.
    for (const auto& bad : {std::pair{0, 3}, std::pair{3, -1}}) {
        // One bad value is enough to suppress both dice: with {3, -1} the first die is valid, yet
        // its pixel at (6, 4) stays transparent.
        const int d[2] = {bad.first, bad.second};
        b->ShowBankerDice(d);
        EXPECT_EQ(canvas->GetPixelAlpha(6, 4), 0);
        EXPECT_TRUE(canvas->IsVisible());
    }
    b->HideBankerDice();
    EXPECT_FALSE(canvas->IsVisible());
}

TEST(PlayerBoard, MarkPulsesUntilStoppedAndRankBadgeReturns) {
    PlayerBoardTable t;
    CBoardProbe* b = t.Board(1);
    b->SetPlayer(0);
    PictureObject* mark = b->m_pStateMark;
    EXPECT_FALSE(mark->IsVisible());
    b->ShowAutoPlay(TRUE);
    EXPECT_TRUE(mark->IsVisible());
    double lowest = 1.0;
    // Counts the returns to full opacity: a sample at 1.0 or more that follows one below it. A
    // mark that stays fully opaque counts none, so a pulse that never starts fails the check.
    int nArrivals = 0;
    double last = mark->GetOpacity();
    for (int i = 0; i < 300; ++i) {
        t.Run(100);
        const double a = mark->GetOpacity();
        lowest = std::min(lowest, a);
        if (a >= 1.0 && last < 1.0) ++nArrivals;
        last = a;
    }
    EXPECT_NEAR(lowest, 0.3, 1e-9);
    // 30 s at 200 ms a step: far more than three pulses, and still going.
    EXPECT_GT(nArrivals, 3);
    // A pending action after 30 s shows that the pulse repeats until it is stopped instead of
    // running out after a fixed number of rounds.
    EXPECT_GT(t.host.engine.om->GetActionCount(), 0);

    // Off outside a match: hidden at full opacity, the pulse stopped.
    b->ShowAutoPlay(FALSE);
    t.Run(20);
    EXPECT_FALSE(mark->IsVisible());
    EXPECT_EQ(mark->GetOpacity(), 1.0);
    const double before = mark->GetOpacity();
    t.Run(1000);
    EXPECT_EQ(mark->GetOpacity(), before);

    // In a match the badge of the rank comes back, steady.
    t.host.app.bMatch = TRUE;
    // The rank is filled in after SetPlayer(0) has run, so frame 3 below proves that the badge is
    // looked up when the offline mark goes away and not remembered from SetPlayer.
    t.host.app.MatchPlayer(0).SetWord<MatchPlayerRecord::kOffSeatFlag>(1);
    t.host.app.MatchPlayer(0).SetInt<MatchPlayerRecord::kOffSeatValue>(3);
    b->ShowOffline(TRUE);
    EXPECT_TRUE(b->IsOffline());
    b->ShowOffline(FALSE);
    EXPECT_TRUE(mark->IsVisible());
    EXPECT_EQ(mark->GetOpacity(), 1.0);
    EXPECT_EQ(mark->GetFrame(), 3u);
}

TEST(PlayerBoard, SetPlayerShowsTheRankBadgeAndBindsTheUser) {
    PlayerBoardTable t;
    t.host.app.bMatch = TRUE;
    t.host.app.MatchPlayer(1).SetWord<MatchPlayerRecord::kOffSeatFlag>(1);
    t.host.app.MatchPlayer(1).SetInt<MatchPlayerRecord::kOffSeatValue>(7);
    CBoardProbe* b = t.Board(2);
    b->SetPlayer(1);
    EXPECT_TRUE(b->IsVisible());
    EXPECT_TRUE(b->m_pStateMark->IsVisible());
    EXPECT_EQ(b->m_pStateMark->GetFrame(), 7u);

    TextObject* body = b->m_pBoardCanvas;
    const DWORD dwScene = t.host.frame->GetId();
    // Pointer messages go to the board itself, which redraws its frame, while the mouse buttons
    // address the frame window's scene and carry the user id. Chair 1 gives 2001 + 1 = 2002.
    const struct {
        DWORD dwTrigger;
        DWORD dwTarget;
        DWORD dwNotice;
        uintptr_t p1;
    } kBindings[] = {{EM_MOUSE_ENTER, b->GetId(), NM_BOARD_ENTER, 0},
                     {EM_MOUSE_LEAVE, b->GetId(), NM_BOARD_LEAVE, 0},
                     {EM_LBUTTON_DOWN, dwScene, NM_SHOW_USER_INFO, 2002},
                     {EM_RBUTTON_DOWN, dwScene, NM_HIDE_USER_INFO, 2002}};
    for (const auto& k : kBindings) {
        MsgRecord* rec = body->FindBinding(k.dwTrigger);
        // Asserted, because the checks below read through the pointer.
        ASSERT_NE(rec, nullptr) << k.dwNotice;
        EXPECT_EQ(rec->target, k.dwTarget) << k.dwNotice;
        EXPECT_EQ(rec->message, k.dwNotice);
        EXPECT_EQ(rec->param1, k.p1) << k.dwNotice;
    }

    // Reset drops only the pointer-enter binding and hides the board.
    b->Reset();
    EXPECT_FALSE(b->IsVisible());
    EXPECT_EQ(b->GetChair(), -1);
    EXPECT_EQ(body->FindBinding(EM_MOUSE_ENTER), nullptr);
    for (DWORD dwTrigger : {EM_MOUSE_LEAVE, EM_LBUTTON_DOWN, EM_RBUTTON_DOWN})
        EXPECT_NE(body->FindBinding(dwTrigger), nullptr) << dwTrigger;
    // The next player replaces them, one of each.
    b->SetPlayer(3);
    // Setting the same player twice must leave the binding count alone; bindings that piled up
    // would send their notice several times for one click.
    const size_t nBindings = body->GetBindingCount();
    b->SetPlayer(3);
    EXPECT_EQ(body->GetBindingCount(), nBindings);
    EXPECT_EQ(body->FindBinding(EM_LBUTTON_DOWN)->param1, 2004u);
    // An empty seat changes nothing.
    b->SetPlayer(-1);
    EXPECT_EQ(b->GetChair(), 3);
}

TEST(PlayerBoard, FlowerCounterShowsTheCount) {
    PlayerBoardTable t;
    CBoardProbe* b = t.Board(3);
    b->SetPlayer(2);
    EXPECT_FALSE(b->m_pFlowerCounter->IsVisible());
    b->AddFlower();
    b->AddFlower();
    EXPECT_TRUE(b->m_pFlowerCounter->IsVisible());
    EXPECT_EQ(b->m_pFlowerCounter->GetValue(), 2);
    // The flag is painted into the board's own canvas at this place, whereas the number is a
    // separate label that is shown and hidden on its own.
    EXPECT_EQ(b->m_pBoardCanvas->GetPixelColor(205, 5), BoardColour("flag_hua", 0));
    b->ClearFlowers();
    EXPECT_FALSE(b->m_pFlowerCounter->IsVisible());
}

TEST(PlayerBoard, NameWithMarkupIsDrawnAsText) {
    // A name chosen to look like markup draws exactly as the same name with
    // a full-width '<', the escape of the text canvases.
    std::vector<std::vector<DWORD>> bodies;
    for (const char* pszName : {"<c=255>x", "＜c=255>x"}) {
        PlayerBoardTable t;
        // The name is replaced before SetPlayer, which draws it. Each name gets a table of its
        // own, so the two canvases differ in nothing but the name.
        t.host.app.PutSeat(0, 2001, pszName);
        CBoardProbe* b = t.Board(1);
        b->SetPlayer(0);
        std::vector<DWORD> pixels;
        TextObject* body = b->m_pBoardCanvas;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 260; ++x) pixels.push_back(body->GetPixelColor(x, y));
        bodies.push_back(pixels);
    }
    // All 260 x 40 pixels must agree. If the tag were interpreted, the first canvas would show
    // just the x, in another colour.
    EXPECT_EQ(bodies[0], bodies[1]);
}

TEST(PlayerBoard, StateAnimationByTheWallOrByTheTable) {
    PlayerBoardTable t;
    CBoardProbe* b = t.Board(1);
    b->ShowReady();
    ASSERT_NE(b->m_pStateAnimation, nullptr);
    // A wall tile of the position, placed by the test.
    CMJTileSprite* wall = t.view->m_apTilePool[0];
    // With the other slots emptied, the tile placed below is the sole wall tile the board can find
    // for position 1.
    for (CMJTileSprite*& w : t.view->m_apWall) w = nullptr;
    t.view->m_apWall[0] = wall;
    wall->m_nSeat = 1;
    wall->SetPos(400, 150);
    t.view->m_nTableStyle = 1;
    b->PlaceStateAnimation();
    EXPECT_EQ(b->m_pStateAnimation->GetX(), 512);
    // With style 1 the picture hangs 80 below the wall tile, 150 + 80 = 230, but keeps the table's
    // centre column 512 and not the tile's 400. With style 0 the wall is ignored and y is a fixed
    // 100.
    EXPECT_EQ(b->m_pStateAnimation->GetY(), 230);
    t.view->m_nTableStyle = 0;
    b->PlaceStateAnimation();
    EXPECT_EQ(b->m_pStateAnimation->GetY(), 100);
    b->HideReady();
    EXPECT_FALSE(b->m_pStateAnimation->IsVisible());
}

// ---------------------------------------------------------------- auto-play state of the view

TEST(AutoPlayState, RelayedMessagesSwitchTheOwnStateAndTheMarks) {
    // The mark on the board follows the message for whichever chair it names. The own flag, the
    // picture and the chat lines need both the own chair and a player who is not looking on.
    const struct {
        const char* pszCase;
        int nChair;
        BOOL bLookOn;
        BOOL bOwnSwitched;
    } kCases[] = {
        {"own chair playing", 2, FALSE, TRUE},
        {"another chair", 3, FALSE, FALSE},
        {"own chair looking on", 2, TRUE, FALSE},
    };
    for (const auto& c : kCases) {
        PlayerBoardTable t;
        t.host.app.PutLookOn(c.bLookOn);
        const int p = t.view->ChairToPosition(c.nChair);
        PictureObject* mark = t.Board(p)->m_pStateMark;
        // Moves the fake clock on before the messages, since the recorded stop time is later told
        // apart from 0.
        t.Run(1000);
        t.view->OnAutoPlayStarted(c.nChair);
        EXPECT_TRUE(mark->IsVisible()) << c.pszCase;
        EXPECT_EQ(t.view->IsAutoPlay(), c.bOwnSwitched) << c.pszCase;
        BaseObject* picture = t.host.frame->GetAutoPlay();
        // A frame that never made the picture returns null, which counts here as not shown.
        EXPECT_EQ(picture != nullptr && picture->IsVisible(), c.bOwnSwitched != 0) << c.pszCase;
        const std::vector<std::string> started =
            c.bOwnSwitched ? std::vector<std::string>{" <m=kr系统通知> #r游戏托管已启动,单击鼠标解除!\r\n"}
                           : std::vector<std::string>{};
        EXPECT_EQ(t.Chat(), started) << c.pszCase;

        t.view->OnAutoPlayStopped(c.nChair);
        EXPECT_FALSE(mark->IsVisible()) << c.pszCase;
        EXPECT_FALSE(t.view->IsAutoPlay()) << c.pszCase;
        EXPECT_EQ(t.view->m_dwAutoPlayStopTime != 0, c.bOwnSwitched != 0) << c.pszCase;
        EXPECT_EQ(t.Chat().size(), c.bOwnSwitched ? 2u : 0u) << c.pszCase;
        if (c.bOwnSwitched) {
            EXPECT_EQ(t.Chat().back(), " <z=kr系统通知> #b游戏托管已解除!\r\n");
        }
    }
}

TEST(AutoPlayState, ChairWithoutPositionChangesNoBoard) {
    // The own seat not known: chair 3 has no position.
    PlayerBoardTable t(-1);
    t.view->OnAutoPlayStarted(3);
    // Chair 9 lies outside the four seats and must be ignored in the same way as a chair that has
    // no position.
    t.view->OnAutoPlayStarted(9);
    for (int p = 0; p < 4; ++p)
        if (t.Board(p) != nullptr) {
            EXPECT_FALSE(t.Board(p)->m_pStateMark->IsVisible()) << p;
        }
    EXPECT_FALSE(t.view->IsAutoPlay());
}

// ---------------------------------------------------------------- waiting picture and tile style

TEST(WaitSolo, PlacedByTileStyleNotShownInAMatch) {
    {
        PlayerBoardTable t;
        // At a match table the call returns without creating the picture at all, so the pointer
        // stays null.
        t.host.app.SetHasMatchTable(TRUE);
        t.view->ShowWaitSolo();
        EXPECT_EQ(t.view->m_pWaitSolo, nullptr);
    }
    PlayerBoardTable t;
    t.view->m_nTableStyle = 0;
    t.view->ShowWaitSolo();
    BaseObject* w = t.view->m_pWaitSolo;
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->IsVisible());
    EXPECT_EQ(w->GetZ(), 52000.0);
    EXPECT_EQ(w->GetX(), 512);
    // In integers 4 * 768 / 5 = 3072 / 5 = 614. Style 1 puts the picture at 384 - 35 = 349
    // instead.
    EXPECT_EQ(w->GetY(), 4 * 768 / 5);
    // Looping: the frame moves on.
    t.Run(2000);
    auto* picture = dynamic_cast<PictureObject*>(w);
    ASSERT_NE(picture, nullptr);
    std::vector<DWORD> frames;
    // Samples one second in steps of 50 ms, after two seconds have already passed. An animation
    // that ran once and stopped would give 20 equal frames.
    for (int i = 0; i < 20; ++i) {
        t.Run(50);
        frames.push_back(picture->GetFrame());
    }
    EXPECT_NE(std::count(frames.begin(), frames.end(), frames.front()), 20);

    t.view->SetTileStyle(1);
    // The change of style moves the picture that is already on screen, without another
    // ShowWaitSolo.
    EXPECT_EQ(w->GetY(), 768 / 2 - 35);
    t.view->HideWaitSolo();
    EXPECT_FALSE(w->IsVisible());
    // Made once, reused.
    t.view->ShowWaitSolo();
    EXPECT_EQ(t.view->m_pWaitSolo, w);
    EXPECT_TRUE(w->IsVisible());
}

TEST(TileStyle, CopiedIntoEveryPooledSprite) {
    PlayerBoardTable t;
    t.view->SetTileStyle(0);
    // Each sprite holds its own copy of the style. Testing both 0 and 1 makes sure that neither
    // passes merely as the initial value.
    for (CMJTileSprite* s : t.view->m_apTilePool) ASSERT_EQ(s->m_nTableStyle, 0);
    t.view->SetTileStyle(1);
    for (CMJTileSprite* s : t.view->m_apTilePool) ASSERT_EQ(s->m_nTableStyle, 1);
}

TEST(TileStyle, BoardsReplacedOnlyWhileARoundRuns) {
    PlayerBoardTable t;
    CBoardProbe* b = t.Board(1);
    b->ShowReady();
    // (1, 1) is a place no layout gives, so it reveals whether SetTileStyle placed the animation
    // again.
    b->m_pStateAnimation->SetPos(1, 1);
    t.view->m_nRoundPhase = 0;
    t.view->SetTileStyle(0);
    EXPECT_EQ(b->m_pStateAnimation->GetX(), 1);
    t.view->m_nRoundPhase = 1;
    // The style is 0 already, so the boards are placed again on the call itself and not just when
    // the value changes.
    t.view->SetTileStyle(0);
    EXPECT_EQ(b->m_pStateAnimation->GetX(), 512);
    EXPECT_EQ(b->m_pStateAnimation->GetY(), 100);
}

}  // namespace
