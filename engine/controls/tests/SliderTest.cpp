// The slider: its value at the ends, gliding on the fake clock, and the
// thumb dragged and the bar pressed through the input module.
#include "engine/controls/Slider.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/controls/tests/ControlsTestSupport.h"
#include "engine/graphics/PictureObject.h"
#include "engine/graphics/TextObject.h"

using namespace ctltest;

namespace {

struct SliderTest : ::testing::Test {
    SliderTest() {
        // Frame 0 is the empty bar and frame 1 the fill; a bar of 100 columns makes one column
        // equal to 0.01 of the value.
        e.AddImage("bar", 100, 10, 2);
        e.AddImage("thumb", 8, 8, 2);
        listener = e.Listener();
    }
    // A 100 x 10 bar centred on (300, 200): the fill runs from x 250 to 350.
    Slider* MakeSlider(double value) {
        Slider* s = e.Add(new Slider());
        s->Create(e.Image("bar", 0), e.Image("bar", 1), value);
        s->SetPos(300, 200);
        s->Show();
        s->Refresh();
        e.Step();
        return s;
    }
    // The thumb is set before mouse control is turned on, because mouse control has no effect on a
    // slider without one.
    Slider* WithThumb(double value) {
        Slider* s = MakeSlider(value);
        s->SetThumb(e.Image("thumb"), listener->GetId());
        s->SetMouseControl(true);
        e.Step();
        return s;
    }
    // Columns of the fill canvas that are drawn.
    static int FilledColumns(Slider* s) {
        int n = 0;
        for (int x = 0; x < s->GetFill()->GetFrameWidth(); ++x) n += s->GetFill()->GetPixelAlpha(x, 5) != 0;
        return n;
    }
    Engine e;
    RecObject* listener = nullptr;
};

TEST_F(SliderTest, TheValueIsHeldToItsEndsAndCutsTheFill) {
    Slider* s = MakeSlider(0.0);
    struct Row {
        double set, value;
        int columns;
    } rows[] = {{1.5, 1.0, 100}, {-0.2, 0.0, 0}, {0.5, 0.5, 50}, {0.333, 0.333, 33}};
    // Values outside 0 to 1 are held at the nearer end. The fill is cut to whole columns: 0.333 of
    // 100 gives 33.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.set);
        s->SetValue(row.set);
        EXPECT_DOUBLE_EQ(s->GetValue(), row.value);
        EXPECT_EQ(FilledColumns(s), row.columns);
    }
    s->SetThumb(e.Image("thumb"), 0);
    s->SetValue(0.25);
    EXPECT_DOUBLE_EQ(s->GetThumb()->GetX(), 250 + 25);
    EXPECT_DOUBLE_EQ(s->GetThumb()->GetY(), 200);
    EXPECT_GT(s->GetThumb()->GetZ(), s->GetFill()->GetZ());
}

TEST_F(SliderTest, AGlideMovesByItsStepEachIntervalAndEndsExactlyOnTheTarget) {
    Slider* s = MakeSlider(0.0);
    const MsgRecord end{listener->GetId(), 77, 0, 0};
    // A step of 0 stands for 0.01 per interval, so 0.5 takes 50 ticks. One more is allowed because
    // adding 0.01 in floating point may stop just short of 0.5.
    s->GlideTo(0.5, 0.0, 100, &end);
    e.Step(101);
    EXPECT_NEAR(s->GetValue(), 0.01, 1e-9);
    int ticks = 1;
    for (int i = 0; i < 80 && listener->received.empty(); ++i) {
        e.Step(101);
        ++ticks;
    }
    EXPECT_DOUBLE_EQ(s->GetValue(), 0.5);
    EXPECT_GE(ticks, 50);
    EXPECT_LE(ticks, 51);
    EXPECT_EQ(listener->Messages(), std::vector<DWORD>{77});
    e.Steps(5, 101);
    EXPECT_EQ(listener->received.size(), 1u);

    // A new glide replaces the one running: the old ticks die out.
    s->GlideTo(1.0, 0.1, 100, nullptr);
    e.Step(101);
    s->GlideTo(0.0, 0.1, 100, nullptr);
    // If the first glide were still running it would pull the value up again, and it would not
    // rest at 0.
    e.Steps(30, 101);
    EXPECT_DOUBLE_EQ(s->GetValue(), 0.0);
}

TEST_F(SliderTest, DraggingTheThumbIsPinnedAtTheEndsAndReportsToTheListener) {
    Slider* s = WithThumb(0.5);
    e.Press(300, 200);
    // The bar starts at 250, so 330 is (330 - 250) / 100 = 0.8. The scroll record gives the same
    // place as 80 on a range of 0 to 100.
    e.MoveTo(330, 200);
    EXPECT_TRUE(s->IsDragging());
    EXPECT_NEAR(s->GetValue(), 0.8, 1e-9);
    ASSERT_FALSE(listener->doubles.empty());
    EXPECT_EQ(listener->doubles.back(), (std::vector<double>{80, 0, 100}));
    e.MoveTo(600, 200);
    EXPECT_DOUBLE_EQ(s->GetValue(), 1.0);
    s->SetValue(0.1);  // ignored during the drag
    EXPECT_DOUBLE_EQ(s->GetValue(), 1.0);
    e.Release(600, 200);  // far from the thumb: the drag ends all the same
    EXPECT_FALSE(s->IsDragging());
    EXPECT_EQ(listener->received.back().message, static_cast<DWORD>(EM_SLIDER_VALUE));
    EXPECT_EQ(listener->doubles.back(), std::vector<double>{1.0});

    // The thumb is 8 wide and centred on 350, so 352 is on it although it is past the bar's last
    // column.
    e.Press(352, 200);  // back onto the thumb at the right end
    e.MoveTo(100, 200);
    EXPECT_DOUBLE_EQ(s->GetValue(), 0.0);
    e.Release(100, 200);
    s->SetValue(0.2);
    EXPECT_DOUBLE_EQ(s->GetValue(), 0.2);
}

TEST_F(SliderTest, PressingTheBarSetsTheValueThere) {
    Slider* s = WithThumb(0.0);
    // The thumb is at 250, so this press meets the bar and not the thumb: (280 - 250) / 100 = 0.3.
    e.ClickAt(280, 202);
    EXPECT_NEAR(s->GetValue(), 0.3, 1e-9);
    ASSERT_EQ(listener->Messages(), std::vector<DWORD>{EM_SLIDER_VALUE});
    EXPECT_NEAR(listener->doubles.back()[0], 0.3, 1e-9);

    s->SetMouseControl(false);
    // With mouse control on, this press would give 0.7.
    e.ClickAt(320, 202);
    EXPECT_NEAR(s->GetValue(), 0.3, 1e-9);
}

TEST_F(SliderTest, MouseControlNeedsAThumbAndTheCaptionKeepsItsSize) {
    Slider* s = MakeSlider(0.4);
    s->SetMouseControl(true);
    // There is no thumb, so this press, which would otherwise give 0.7, neither changes the value
    // nor sends a record.
    e.ClickAt(320, 202);
    EXPECT_DOUBLE_EQ(s->GetValue(), 0.4);
    EXPECT_TRUE(listener->received.empty());

    TextObject* caption = s->GetCaption();
    ASSERT_NE(caption, nullptr);
    FontDesc before;
    caption->GetFontDesc(&before);
    EXPECT_EQ(before.nHeight, 6);  // two thirds of the 10 high bar
    // The 9 passed here does not change the font's height, which comes from the bar: 10 * 2 / 3 =
    // 6 in whole numbers.
    s->SetCaptionText("40%", 0xffffff, 9);
    FontDesc after;
    caption->GetFontDesc(&after);
    EXPECT_EQ(after.nHeight, 6);
    EXPECT_DOUBLE_EQ(caption->GetX(), 300);
}

}  // namespace
