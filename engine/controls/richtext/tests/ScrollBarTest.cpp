// The scroll bar: thumb size and place at the ends, drag and track steps,
// end buttons by orientation, resizing around the buttons.
#include "engine/controls/richtext/ScrollBar.h"

#include <gtest/gtest.h>

#include "engine/controls/Button.h"
#include "engine/controls/richtext/tests/RichTextEngine.h"
#include "engine/graphics/TextObject.h"

using rttest::Engine;

namespace {

struct BarFixture {
    Engine engine;
    rttest::Recorder* owner = engine.NewRecorder();
    ScrollBar* bar = engine.Add(new ScrollBar());
    BarFixture(int w = 16, int h = 200, int vertical = 1) {
        bar->Create(owner->GetId(), w, h, vertical, 0);
        bar->SetPos(100, 300);  // track from y 200 to 400
        bar->Show();
    }
    double ThumbTop() { return bar->GetThumb()->GetTop(); }
    double ThumbBottom() { return bar->GetThumb()->GetBottom(); }
};

TEST(ScrollBar, ThumbSizeAndPlace) {
    struct Row {
        double position, page, total, minThumb;
        double length, top;  // thumb length, its top below the track's top
    } rows[] = {
        {0, 100, 400, 15, 50, 1},                                 // one pixel clear of the top
        {300, 100, 400, 15, 50, 150},                             // its bottom on the track's bottom
        {150, 100, 400, 15, 50, 75},  {0, 10, 10000, 15, 15, 1},  // 0.2 raised to the least length
        {0, 10, 10000, 30, 30, 1},    {0, 400, 400, 15, 200, 0},  // total = page: the whole track
    };
    for (const Row& r : rows) {
        BarFixture f;
        f.bar->SetMinThumbLength(r.minThumb);
        f.bar->SetScrollInfo(r.position, r.page, r.total, -1.0);
        EXPECT_EQ(f.bar->GetThumbLength(), r.length) << r.position << " " << r.total;
        EXPECT_DOUBLE_EQ(f.ThumbTop() - 200, r.top) << r.position << " " << r.total;
        EXPECT_LE(f.ThumbBottom(), 400.0);
    }
}

TEST(ScrollBar, ATotalOfZeroChangesNothing) {
    BarFixture f;
    f.bar->SetScrollInfo(0, 100, 400, 5.0);
    f.bar->SetScrollInfo(10, 100, 0, -1.0);
    EXPECT_EQ(f.bar->GetThumbLength(), 50);
    EXPECT_EQ(f.bar->GetStep(), 5.0);  // -1 and 0 keep the step
    f.bar->SetStep(0.0);
    EXPECT_EQ(f.bar->GetStep(), 5.0);
}

TEST(ScrollBar, DragAndTrackClickReportPositions) {
    BarFixture f;
    f.bar->SetScrollInfo(150, 100, 400, -1.0);
    // Thumb top 75 below the track's top; 10 pixels down: (75 + 10) * 300 / 150.
    Engine::Send(f.bar, kScrollThumbDrag, 100, 290, 0, 10);
    ASSERT_EQ(f.owner->scrolls.size(), 1u);
    EXPECT_DOUBLE_EQ(f.owner->scrolls[0][0], 170.0);
    EXPECT_DOUBLE_EQ(f.bar->GetPosition(), 170.0);

    Engine::Send(f.bar, kScrollTrackPress, 100, 300);  // 100 below the top: 100 * 400 / 200
    EXPECT_DOUBLE_EQ(f.owner->scrolls.back()[0], 200.0);
    Engine::Send(f.bar, kScrollTrackPress, 100, 399);  // never past total - page
    EXPECT_DOUBLE_EQ(f.owner->scrolls.back()[0], 300.0);
    Engine::Send(f.bar, kScrollThumbDrag, 100, 150, 0, -500);  // off the track: dropped
    EXPECT_EQ(f.owner->scrolls.size(), 3u);
    Engine::Send(f.bar, kScrollThumbDrag, 100, 210, 0, -500);  // clamped to 0
    EXPECT_DOUBLE_EQ(f.owner->scrolls.back()[0], 0.0);
}

TEST(ScrollBar, ButtonsByOrientationAndResize) {
    BarFixture f(16, 100);
    f.engine.AddImage("btn", 16, 16, 4);
    f.bar->SetLeftButton(f.engine.Image("btn"));
    f.bar->SetRightButton(f.engine.Image("btn"));
    EXPECT_EQ(f.bar->GetFirstButton(), nullptr);
    f.bar->SetUpButton(f.engine.Image("btn"));
    f.bar->SetDownButton(f.engine.Image("btn"));
    ASSERT_NE(f.bar->GetFirstButton(), nullptr);
    f.bar->Resize(16, 100);
    EXPECT_EQ(f.bar->GetTrack()->GetHeight(), 68);
    EXPECT_EQ(f.bar->GetTotalLength(), 100);
    f.bar->Resize(16, 30);  // no room left for a track: unchanged
    EXPECT_EQ(f.bar->GetTrack()->GetHeight(), 68);
    f.bar->SetScrollInfo(0, 10, 20, -1);
    // The buttons sit just outside the ends of the track.
    EXPECT_DOUBLE_EQ(f.bar->GetFirstButton()->GetBottom(), f.bar->GetTrack()->GetTop());
    EXPECT_DOUBLE_EQ(f.bar->GetSecondButton()->GetTop(), f.bar->GetTrack()->GetBottom());
    // A click on the down button goes to the owner.
    f.bar->GetSecondButton()->Click();
    ASSERT_FALSE(f.owner->received.empty());
    EXPECT_EQ(f.owner->received.back().message, static_cast<DWORD>(EM_SCROLL_DOWN));

    BarFixture h(200, 16, 0);
    h.bar->SetUpButton(h.engine.Image("btn"));
    EXPECT_EQ(h.bar->GetFirstButton(), nullptr);
}

}  // namespace
