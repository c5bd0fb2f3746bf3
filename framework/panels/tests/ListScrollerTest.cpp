#include "framework/panels/ListScroller.h"

#include <gtest/gtest.h>

#include "engine/controls/Button.h"
#include "engine/core/InputState.h"
#include "engine/graphics/TextObject.h"
#include "framework/panels/tests/PanelsTestSupport.h"

using paneltest::Engine;
using paneltest::Recorder;

namespace {

// A vertical scroller 12 x 100 centred at (100, 200): the track runs from
// y 150 to 250.
class ListScrollerTest : public ::testing::Test {
protected:
    void SetUp() override {
        owner = e.NewRecorder();
        bar = e.Add(new CListScroller());
        bar->Create(owner->GetId(), 12, 100, 1);
        bar->SetPos(100, 200);
        bar->Show();
        bar->Refresh();
        e.Step();
    }
    TextObject* Thumb() { return bar->GetThumb(); }
    double LastPosition() { return owner->scrolls.empty() ? -1 : owner->scrolls.back()[0]; }

    Engine e;
    Recorder* owner = nullptr;
    CListScroller* bar = nullptr;
};

TEST_F(ListScrollerTest, TheThumbIsInProportionNeverShorterThan15AndCoversTheWholeRange) {
    struct Case {
        double p, v, t;
        double length, top;
    };
    const Case cases[] = {
        {0, 50, 200, 25, 151},     // the start keeps one pixel free
        {150, 50, 200, 25, 225},   // t - v: flush with the end
        {75, 50, 200, 25, 187.5},  // half way: centre 150 + 12.5 + 75 x 75 / 150
        {0, 5, 200, 15, 151},      // 2.5 raised to 15
        {195, 5, 200, 15, 235},    // and it still reaches the end
        {0, 300, 200, 150, 100},   // visible past total: longer than the track, flush with its end
        {40, 200, 200, 100, 150},  // visible = total: nothing to scroll
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p);
        SCOPED_TRACE(c.v);
        bar->SetScroll(c.p, c.v, c.t);
        EXPECT_EQ(bar->GetThumbLength(), c.length);
        EXPECT_DOUBLE_EQ(Thumb()->GetTop(), c.top);
        EXPECT_DOUBLE_EQ(Thumb()->GetX(), 100);
    }
    EXPECT_EQ(bar->GetMaxPosition(), 0);
    bar->SetScroll(99.9, 50, 200);
    EXPECT_EQ(bar->GetPosition(), 99);
    EXPECT_EQ(bar->GetMaxPosition(), 150);
}

TEST_F(ListScrollerTest, ATotalOfZeroIsStoredButLeavesTheThumb) {
    bar->SetScroll(150, 50, 200);
    const double top = Thumb()->GetTop(), len = bar->GetThumbLength();
    bar->SetScroll(0, 10, 0);
    EXPECT_EQ(bar->GetThumbLength(), len);
    EXPECT_DOUBLE_EQ(Thumb()->GetTop(), top);
    EXPECT_EQ(bar->GetVisible(), 10);
    EXPECT_EQ(bar->GetTotal(), 0);
    EXPECT_EQ(bar->GetMaxPosition(), -10);
}

TEST_F(ListScrollerTest, DraggingTheThumbMapsToTheRangeStopsAtItsEndsAndIgnoresThePointerOutside) {
    bar->SetScroll(0, 50, 200);
    e.MoveTo(100, 160);
    e.Press(100, 160);
    EXPECT_EQ(bar->GetThumbState(), 2);
    e.DragTo(100, 185);  // 25 down: (151 + 25 - 150) x 150 / 75
    EXPECT_DOUBLE_EQ(LastPosition(), 52);
    EXPECT_EQ(owner->scrolls.back()[1], 50);
    EXPECT_EQ(owner->scrolls.back()[2], 200);
    EXPECT_EQ(owner->received.back().param2, 1u) << "the orientation";
    e.DragTo(100, 245);  // past t - v
    EXPECT_DOUBLE_EQ(LastPosition(), 150);
    const size_t before = owner->scrolls.size();
    e.DragTo(100, 260);  // below the track
    e.DragTo(100, 140);  // above it
    EXPECT_EQ(owner->scrolls.size(), before);
    e.DragTo(100, 245);  // down again by 105, from the end
    EXPECT_DOUBLE_EQ(LastPosition(), 150);
    e.DragTo(100, 151);  // up by 94 from a thumb at 225: before the start, held at 0
    EXPECT_DOUBLE_EQ(LastPosition(), 0);
    e.Release(100, 151);
}

TEST_F(ListScrollerTest, PressingTheTrackStartsTheWindowThere) {
    struct Case {
        double v, t;
        LONG y;
        double position;
    };
    const Case cases[] = {
        {50, 200, 150, 0},    // the very start
        {50, 200, 200, 100},  // (200 - 150) x 200 / 100
        {50, 200, 249, 150},  // near the end: at most t - v
        {50, 201.5, 249, 151},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        bar->SetScroll(0, 5, 1000);  // a short thumb at the top, out of the way
        bar->SetScroll(0, c.v, c.t);
        if (c.v < c.t) bar->SetScroll(c.t - c.v, c.v, c.t);  // thumb at the end
        if (c.y >= Thumb()->GetTop() && c.y <= Thumb()->GetBottom()) bar->SetScroll(0, c.v, c.t);
        e.Press(100, c.y);
        e.Release(100, c.y);
        EXPECT_DOUBLE_EQ(LastPosition(), c.position);
        EXPECT_EQ(bar->GetPosition(), static_cast<int>(c.position));
    }
}

TEST_F(ListScrollerTest, ContentShorterThanTheWindowDragsToZero) {
    bar->SetScroll(0, 200, 100);
    ASSERT_EQ(bar->GetThumbLength(), 200);
    e.Press(100, 200);
    e.DragTo(100, 210);
    EXPECT_DOUBLE_EQ(LastPosition(), 0);
    e.Release(100, 210);

    // The thumb covers the track; a press record reaching the track all the same gives 0.
    InputState st{};
    st.x = 100;
    st.y = 240;
    const MsgRecord press{bar->GetId(), CListScroller::SCROLL_TRACK_PRESS, 0,
                          reinterpret_cast<uintptr_t>(&st)};
    bar->SetScroll(0, 300, 200);
    bar->SendEvent(&press);
    EXPECT_DOUBLE_EQ(LastPosition(), 0);
}

TEST_F(ListScrollerTest, ArrowButtonsOnlyOnTheirOrientationAndBesideTheTrack) {
    e.AddImage("arrow", 12, 16, 4);
    bar->SetLeftButton(e.Image("arrow"));
    bar->SetRightButton(e.Image("arrow"));
    EXPECT_EQ(bar->GetBackButton(), nullptr);
    EXPECT_EQ(bar->GetForwardButton(), nullptr);
    bar->SetUpButton(e.Image("arrow"));
    bar->SetDownButton(e.Image("arrow"));
    ASSERT_NE(bar->GetBackButton(), nullptr);
    ASSERT_NE(bar->GetForwardButton(), nullptr);
    bar->SetScroll(0, 50, 200);
    EXPECT_DOUBLE_EQ(bar->GetBackButton()->GetY(), 150 - 8);
    EXPECT_DOUBLE_EQ(bar->GetForwardButton()->GetY(), 250 + 8);
    EXPECT_DOUBLE_EQ(bar->GetBackButton()->GetX(), 100);
    EXPECT_EQ(bar->GetTotalLength(), 132);

    // A click on an arrow is the owner's to answer.
    e.ClickAt(100, 258);
    EXPECT_EQ(owner->received.back().message, EM_SCROLL_DOWN);
    e.ClickAt(100, 142);
    EXPECT_EQ(owner->received.back().message, EM_SCROLL_UP);

    // A resize leaves room for the buttons.
    bar->Resize(12, 132);
    EXPECT_EQ(bar->GetTrack()->GetHeight(), 100);
    bar->Resize(12, 20);
    EXPECT_EQ(bar->GetTrack()->GetHeight(), 100) << "nothing left for the track";
    bar->Resize(12, 182);
    EXPECT_EQ(bar->GetTrack()->GetHeight(), 150);
    EXPECT_EQ(bar->GetThumbLength(), 37);

    Engine local;
    CListScroller* across = local.Add(new CListScroller());
    across->Create(0, 100, 12, 0);
    local.AddImage("arrow", 16, 12, 4);
    across->SetUpButton(local.Image("arrow"));
    across->SetDownButton(local.Image("arrow"));
    EXPECT_EQ(across->GetBackButton(), nullptr);
    EXPECT_EQ(across->GetForwardButton(), nullptr);
    across->SetLeftButton(local.Image("arrow"));
    EXPECT_NE(across->GetBackButton(), nullptr);
}

TEST_F(ListScrollerTest, TheThumbShowsItsStateAsTheFrameOfItsSkin) {
    e.AddImage("track", 12, 30, 1);
    e.AddImage("thumb", 12, 20, 3);
    bar->SetBackImage(e.Image("track"));
    bar->SetThumbImage(e.Image("thumb"));
    bar->SetScroll(0, 50, 200);
    // Probed in the top cap of the three-part drawing.
    auto middle = [&] { return Thumb()->GetPixelColor(6, 2); };
    EXPECT_TRUE(paneltest::Near(middle(), paneltest::FrameColor(0)));
    EXPECT_TRUE(paneltest::Near(bar->GetTrack()->GetPixelColor(6, 2), paneltest::FrameColor(0)));
    e.MoveTo(100, 160);
    EXPECT_TRUE(paneltest::Near(middle(), paneltest::FrameColor(1)));
    e.Press(100, 160);
    EXPECT_TRUE(paneltest::Near(middle(), paneltest::FrameColor(2)));
    e.Release(100, 160);
    EXPECT_TRUE(paneltest::Near(middle(), paneltest::FrameColor(1)));
    e.MoveTo(300, 300);
    EXPECT_TRUE(paneltest::Near(middle(), paneltest::FrameColor(0)));

    // Without skins the plain boxes.
    Engine local;
    CListScroller* plain = local.Add(new CListScroller());
    plain->Create(0, 12, 100, 1);
    plain->SetScroll(0, 50, 200);
    EXPECT_EQ(plain->GetTrack()->GetPixelColor(6, 50), 0x808040u);
    EXPECT_EQ(plain->GetThumb()->GetPixelColor(6, 10), 0x808080u);
    EXPECT_EQ(plain->GetThumb()->GetPixelColor(0, 0), 0u);
}

}  // namespace
