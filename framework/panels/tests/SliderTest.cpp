/*
 * Builds sliders in a test engine, drives them with simulated mouse input or direct calls, and
 * compares the value, the thumb's place and the notices sent. Each slider carries a change record
 * addressed to one shared recorder, whose list of values shows how often and with what the owner
 * was told. The tracks are 100 pixels long, so one step of the value is one pixel of thumb travel,
 * and the expected positions follow from that.
 */
#include "framework/panels/Slider.h"

#include <gtest/gtest.h>

#include "engine/graphics/TextObject.h"
#include "framework/panels/tests/PanelsTestSupport.h"

using paneltest::Engine;
using paneltest::Recorder;

namespace {

constexpr DWORD kChanged = 80001200;

// A standing slider: track 20 x 100 centred at (200, 300), so its bottom is
// y 350; thumb 16 x 10.
class SliderTest : public ::testing::Test {
protected:
    void SetUp() override {
        owner = e.NewRecorder();
        owner->valueMessage = kChanged;
        e.AddImage("track", 20, 100);
        e.AddImage("thumb", 16, 10);
        e.AddImage("trackH", 100, 20);
    }
    // Orientation 1 takes the standing track, any other value the lying one. The slider is placed,
    // drawn, shown and stepped once before it is returned, so a test can send it mouse input
    // straight away.
    CSlider* Make(int nOrientation, int nValue, int bEnabled, double x, double y) {
        CSlider* s = e.Add(new CSlider());
        const ImageInfo track = e.Image(nOrientation == 1 ? "track" : "trackH"), thumb = e.Image("thumb");
        const MsgRecord change{owner->GetId(), kChanged, 0, 0};
        s->Create(&track, &thumb, nOrientation, &change, nValue, bEnabled);
        s->SetPos(x, y);
        s->Redraw();
        s->Show();
        s->Refresh();
        e.Step();
        return s;
    }
    size_t Changes() const { return owner->values.size(); }

    Engine e;
    Recorder* owner = nullptr;
};

TEST_F(SliderTest, SetValueTakesOnlyZeroToHundredAndTellsNobody) {
    CSlider* s = Make(1, 40, 1, 200, 300);
    struct Case {
        int value, expected;
    };
    // The two values out of range come first, while the slider still holds 40: clamping would give
    // 100 and 0, so staying at 40 shows that they are refused.
    for (const Case& c : {Case{101, 40}, Case{-1, 40}, Case{0, 0}, Case{100, 100}, Case{50, 50}}) {
        SCOPED_TRACE(c.value);
        s->SetValue(c.value);
        EXPECT_EQ(s->GetValue(), c.expected);
        EXPECT_DOUBLE_EQ(s->GetThumb()->GetY(), 350 - c.expected);
    }
    EXPECT_DOUBLE_EQ(s->GetScaledValue(), 0.5);
    EXPECT_EQ(Changes(), 0u);
}

TEST_F(SliderTest, PressingTheTrackMovesByTwentyHeldToTheEndsAndNotifiesOnce) {
    CSlider* s = Make(1, 10, 1, 200, 300);
    ASSERT_DOUBLE_EQ(s->GetThumb()->GetY(), 340);
    e.ClickAt(200, 348);  // below the thumb: 10 - 20 held at 0
    EXPECT_EQ(s->GetValue(), 0);
    ASSERT_EQ(Changes(), 1u);
    EXPECT_EQ(owner->values[0], 0);
    e.ClickAt(200, 348);  // at 0 already: no change, no notice
    EXPECT_EQ(Changes(), 1u);
    e.ClickAt(200, 260);  // above: +20
    EXPECT_EQ(s->GetValue(), 20);
    EXPECT_EQ(owner->values.back(), 20);
}

// The press is on the thumb's centre, so the value is the pointer's x less 350: 425 gives 75,
// while 480 would give 130 and is held at 100. Each of the four moves changes the value and sends
// one notice; the press and the release add none.
TEST_F(SliderTest, DraggingALyingThumbFollowsThePointerHeldAtBothEnds) {
    // Track from x 350 to 450.
    CSlider* s = Make(0, 50, 1, 400, 300);
    ASSERT_DOUBLE_EQ(s->GetThumb()->GetX(), 400);
    e.MoveTo(400, 300);
    EXPECT_TRUE(s->GetValueLabel()->IsVisible()) << "the label while the pointer is on the thumb";
    e.Press(400, 300);
    e.DragTo(425, 300);
    EXPECT_EQ(s->GetValue(), 75);
    e.DragTo(350, 300);
    EXPECT_EQ(s->GetValue(), 0);
    e.DragTo(480, 300);
    EXPECT_EQ(s->GetValue(), 100);
    e.DragTo(200, 300);
    EXPECT_EQ(s->GetValue(), 0);
    e.Release(200, 300);
    EXPECT_EQ(owner->values, (std::vector<int>{75, 0, 100, 0}));
}

TEST_F(SliderTest, ADisabledSliderIsDarkerAndInert) {
    CSlider* on = Make(1, 50, 1, 100, 300);
    CSlider* off = Make(1, 50, 0, 300, 300);
    const COLORREF bright = on->GetTrack()->GetPixelColor(10, 10);
    const COLORREF dark = off->GetTrack()->GetPixelColor(10, 10);
    EXPECT_TRUE(paneltest::Near(bright, paneltest::FrameColor(0)));
    for (int shift = 0; shift < 24; shift += 8)
        EXPECT_NEAR(static_cast<int>((dark >> shift) & 0xFF),
                    static_cast<int>(((bright >> shift) & 0xFF) * 0.8), 2);
    // At 50 the thumb's centre is y 300, so the drag starts on the thumb and the click at 345
    // falls on the bare track: both ways of changing the value are tried.
    e.MoveTo(300, 300);
    EXPECT_FALSE(off->GetValueLabel()->IsVisible());
    e.Press(300, 300);
    e.DragTo(300, 260);
    e.Release(300, 260);
    e.ClickAt(300, 345);
    EXPECT_EQ(off->GetValue(), 50);
    EXPECT_EQ(Changes(), 0u);
}

}  // namespace
