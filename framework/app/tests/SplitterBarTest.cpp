/*
 * Drives the splitter bar of a started test frame by handing notices straight to its OnMessage,
 * then checks the collapsed state, the frame's sub system width and the arrow's first pixel. A
 * press flips the state, sets the width to 0 or 282 and lays the frame out again; enter and leave
 * change which frame of its picture the arrow shows. The expected colour depends on frame and
 * tint, so one pixel tells which picture and which frame were drawn. The frame must be started
 * before a test asks it for the bar.
 */
#include "engine/graphics/TextObject.h"
#include "framework/app/SplitterBar.h"
#include "testsupport/GameFrameTestSupport.h"

using namespace frametest;

namespace {

class CSplitterChildFrame : public CGameFrame {
public:
    // The main game gives the frame a scene to lay out, whose right edge shows whether a press led
    // to a new layout.
    void CreateChildren() override {
        pGame = new CRectGame();
        SetMainGame(pGame);
    }
    CRectGame* pGame = nullptr;
};

DWORD Send(CSplitterBar* bar, DWORD notice) {
    MsgRecord rec{bar->GetId(), notice, 0, 0};
    return bar->OnMessage(&rec);
}

// The colour of the arrow's first pixel as frame f of the arrow picture of that tint draws it.
COLORREF ArrowColour(int f, int tint) {
    const DWORD px = FixturePixel(0, 0, f, tint);
    // FixturePixel has red in the third byte and COLORREF has it in the lowest, so the two change
    // places with blue: 0x123456 becomes 0x563412.
    return (px >> 16 & 0xFF) | (px & 0xFF00) | (px & 0xFF) << 16;
}

constexpr int kRightTint = 0;
constexpr int kLeftTint = 100;

}  // namespace

TEST_F(GameFrameTest, ANoticeBeforeTheBarIsBuiltIsSwallowed) {
    // Never added to a frame, so there is no arrow to redraw; the notices still return 1, and the
    // press leaves the state alone.
    CSplitterBar bar;
    for (DWORD notice : {NM_SPLITTER_ENTER, NM_SPLITTER_LEAVE, NM_SPLITTER_PRESS}) {
        MsgRecord rec{0, notice, 0, 0};
        EXPECT_EQ(bar.OnMessage(&rec), 1u);
    }
    EXPECT_EQ(bar.IsCollapsed(), FALSE);
    EXPECT_EQ(bar.GetArrow(), nullptr);
}

TEST_F(GameFrameTest, TheBarsCanvasesAndTheirDefaultSize) {
    auto* frame = Start<CSplitterChildFrame>(new ResourceModule());
    ASSERT_TRUE(frame);
    CSplitterBar* bar = frame->GetSplitter();
    ASSERT_TRUE(bar);
    EXPECT_STREQ(bar->GetName(), "SplitterBar");
    ASSERT_TRUE(bar->GetArrow());
    EXPECT_EQ(bar->GetArrow()->GetWidth(), 6.0);
    EXPECT_EQ(bar->GetArrow()->GetHeight(), 85.0);
    // The arrow lies above the bar and on its centre; its press, enter and leave come back to the bar.
    EXPECT_EQ(bar->GetArrow()->GetX(), bar->GetX());
    EXPECT_EQ(bar->GetArrow()->GetY(), bar->GetY());
    EXPECT_DOUBLE_EQ(bar->GetArrow()->GetZ(), bar->GetZ() + 0.001);
    const struct {
        DWORD trigger, notice;
    } bindings[] = {{EM_LBUTTON_DOWN, NM_SPLITTER_PRESS},
                    {EM_MOUSE_ENTER, NM_SPLITTER_ENTER},
                    {EM_MOUSE_LEAVE, NM_SPLITTER_LEAVE}};
    for (const auto& b : bindings) {
        const MsgRecord* rec = bar->GetArrow()->FindBinding(b.trigger);
        ASSERT_TRUE(rec);
        EXPECT_EQ(rec->target, bar->GetId());
        EXPECT_EQ(rec->message, b.notice);
    }
    // A bar made but not yet laid out has a body of 6 x 10.
    auto* lone = new CSplitterBar();
    frame->AddObject(lone);
    ASSERT_NE(lone->GetBody(), lone);
    EXPECT_EQ(lone->GetBody()->GetWidth(), 6.0);
    EXPECT_EQ(lone->GetBody()->GetHeight(), 10.0);
}

TEST_F(GameFrameTest, TwoPressesRestoreTheDefaultWidthAndEachShowsFrameZeroOfTheNewState) {
    auto* frame = Start<CSplitterChildFrame>(Resources(FrameImages()));
    ASSERT_TRUE(frame);
    CSplitterBar* bar = frame->GetSplitter();
    TextObject* arrow = bar->GetArrow();
    ASSERT_TRUE(arrow);
    EXPECT_EQ(arrow->GetPixelColor(0, 0), ArrowColour(0, kRightTint));

    Send(bar, NM_SPLITTER_ENTER);
    EXPECT_EQ(arrow->GetPixelColor(0, 0), ArrowColour(1, kRightTint));
    Send(bar, NM_SPLITTER_LEAVE);
    EXPECT_EQ(arrow->GetPixelColor(0, 0), ArrowColour(0, kRightTint));

    // 123 is neither the collapsed width nor the default: getting 282 after the second press shows
    // that the old width is not brought back.
    frame->SetSubSystemWidth(123);  // a width the frame had before
    Send(bar, NM_SPLITTER_ENTER);
    EXPECT_EQ(Send(bar, NM_SPLITTER_PRESS), 1u);
    EXPECT_EQ(bar->IsCollapsed(), TRUE);
    EXPECT_EQ(frame->GetSubSystemWidth(), 0);
    // Still under the pointer, yet frame 0 of the new state's picture.
    EXPECT_EQ(arrow->GetPixelColor(0, 0), ArrowColour(0, kLeftTint));
    RECT game{};
    frame->pGame->GetSceneRect(&game);
    EXPECT_EQ(game.right, 1280 - 4 - 8);  // the frame's layout ran

    Send(bar, NM_SPLITTER_PRESS);
    EXPECT_EQ(bar->IsExpanded(), TRUE);
    EXPECT_EQ(frame->GetSubSystemWidth(), 282);
    EXPECT_EQ(arrow->GetPixelColor(0, 0), ArrowColour(0, kRightTint));
    frame->pGame->GetSceneRect(&game);
    // 986, against 1268 while collapsed: the scene gives up the 282 of the sub system again.
    EXPECT_EQ(game.right, 1280 - 282 - 4 - 8);
}

TEST_F(GameFrameTest, SetCollapsedAloneDrawsNothingUntilTheNextLayout) {
    auto* frame = Start<CSplitterChildFrame>(Resources(FrameImages()));
    ASSERT_TRUE(frame);
    CSplitterBar* bar = frame->GetSplitter();
    bar->SetCollapsed(TRUE);
    // Only the state has changed; the arrow keeps the picture of the expanded bar until Layout
    // draws it.
    EXPECT_EQ(bar->GetArrow()->GetPixelColor(0, 0), ArrowColour(0, kRightTint));
    bar->Layout();
    EXPECT_EQ(bar->GetArrow()->GetPixelColor(0, 0), ArrowColour(0, kLeftTint));
}
