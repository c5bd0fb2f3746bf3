// The volume slider on the headless engine: geometry by value, the fill's
// rows, presses, drags, hover and the disabled look, each change told once.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/graphics/TextObject.h"
#include "mjclient/VolumeSlider.h"
#include "testsupport/HeadlessEngine.h"

namespace {

using mjtest::CHeadlessEngine;

// The id written into the slider's message record; Notices counts what arrives under it.
constexpr DWORD kChanged = 80001152;

// One slider on its own engine, with a recorder as its parent. The message record carries the
// recorder's id, so change notices end up in owner->received, where the tests count them.
struct SliderRig {
    explicit SliderRig(int nValue, int bEnabled = 1) {
        // Every row of the fill has its own colour, so a test can tell which rows show.
        e.AddPicture("slider_bk", 20, 150, 1, [](int x, int y, int, BYTE* p) {
            // Across 20 columns x * 8 reaches 152, so the byte does not wrap and each column keeps
            // a colour of its own. The thumb's x * 9 reaches 207 over 24 columns.
            p[0] = static_cast<BYTE>(x * 8);
            p[1] = static_cast<BYTE>(y);
            p[2] = 0x30;
            p[3] = 255;
        });
        e.AddPicture("slider_bar", 24, 12, 1, [](int x, int, int, BYTE* p) {
            p[0] = 0x20;
            p[1] = static_cast<BYTE>(x * 9);
            p[2] = 0xC0;
            p[3] = 255;
        });
        e.AddPicture("slider_fill", 20, 150, 1, [](int, int y, int, BYTE* p) {
            p[0] = 0x90;
            p[1] = 0x10;
            p[2] = static_cast<BYTE>(y);
            p[3] = 255;
        });
        owner = e.NewRecorder();
        slider = new CVolumeSlider();
        owner->AddObject(slider);
        const ImageInfo track = e.Image("slider_bk");
        const ImageInfo thumb = e.Image("slider_bar");
        MsgRecord rec{owner->GetId(), kChanged, 0, 0};
        slider->Create(&track, &thumb, 1, &rec, nValue, bEnabled);
        // The 150-pixel track centred on 300 gives 1.5 pixels per step of value, so the thumb
        // stands at y = 375 - 1.5 * value. The numbers in the tests follow from this.
        slider->SetPos(200.0, 300.0);  // track from y 225 to 375
        slider->Show();
        slider->Redraw();
        e.Step();
    }
    // Counts from the building of the rig onwards; nothing resets it between steps of a test.
    long Notices() const {
        return std::count_if(owner->received.begin(), owner->received.end(),
                             [](const MsgRecord& r) { return r.message == kChanged; });
    }
    // The picture as the blitter draws it on a canvas of its size, tinted when asked.
    TextObject* Reference(const char* pszName, COLORREF tint = 0, double dAmount = 0.0) {
        const ImageInfo image = e.Image(pszName);
        TextObject* pRef = owner->CreateTextObject(image.nWidth, image.nHeight, kTextObjectKey);
        pRef->DrawImage(&image, 0, 0, 0, 0, 0.0, 1.0);
        if (dAmount > 0.0) pRef->Tint(tint, dAmount);
        return pRef;
    }

    mjtest::CHeadlessEngineOf<mjtest::CMessageRecorder> e;
    mjtest::CMessageRecorder* owner = nullptr;
    CVolumeSlider* slider = nullptr;
};

// Sizes are compared first, so the loop stays inside both pictures. The first pixel that differs
// ends it.
bool SamePixels(TextObject* a, TextObject* b) {
    if (a->GetFrameWidth() != b->GetFrameWidth() || a->GetFrameHeight() != b->GetFrameHeight()) return false;
    for (int y = 0; y < a->GetFrameHeight(); ++y)
        for (int x = 0; x < a->GetFrameWidth(); ++x)
            if (a->GetPixelColor(x, y) != b->GetPixelColor(x, y)) return false;
    return true;
}

// By the rig's scale a value of 30 puts the thumb at 375 - 45 = 330 and shows 45 rows of fill.
TEST(VolumeSlider, TheThumbStandsAtTheValueAndTheFillShowsTheLowestRows) {
    const struct {
        int nValue;
        double dThumbY;
        int nFillRows;
    } kCases[] = {{50, 300.0, 75}, {0, 375.0, 0}, {100, 225.0, 150}, {30, 330.0, 45}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.nValue);
        SliderRig r(c.nValue);
        EXPECT_EQ(r.slider->GetThumb()->GetX(), 200.0);
        EXPECT_EQ(r.slider->GetThumb()->GetY(), c.dThumbY);
        TextObject* pFill = r.slider->GetFill();
        ASSERT_NE(pFill, nullptr);
        TextObject* pWhole = r.Reference("slider_fill");
        if (c.nFillRows == 0) {
            // At 0 there are no rows to compare, so a transparent pixel stands for an empty fill,
            // and the checks on height and rows are skipped.
            EXPECT_EQ(pFill->GetPixelAlpha(10, 0), 0) << "nothing of the fill at 0";
            continue;
        }
        ASSERT_EQ(pFill->GetFrameHeight(), c.nFillRows);
        // Grows up from the track's bottom edge: the blitter draws rows
        // centre - (h + 1) / 2 .. centre + h / 2 - 1 of a truncated centre.
        const int nCentre = static_cast<int>(pFill->GetY());
        // First drawn row plus height must give the bottom edge. With 75 rows the first is centre
        // - 38, so the centre has to be 338: 338 - 38 + 75 = 375.
        EXPECT_EQ(nCentre - (c.nFillRows + 1) / 2 + c.nFillRows, 375);
        // The fill shows the lower end of its picture: for 45 rows these are picture rows 105 to
        // 149, so its row 0 must match row 105.
        const int nFirst = 150 - c.nFillRows;
        EXPECT_EQ(pFill->GetPixelColor(3, 0), pWhole->GetPixelColor(3, nFirst));
        EXPECT_EQ(pFill->GetPixelColor(3, c.nFillRows - 1), pWhole->GetPixelColor(3, 149));
        // A full fill starts at picture row 0 itself, so there the two colours are equal and the
        // check would fail.
        if (nFirst > 0) {
            EXPECT_NE(pFill->GetPixelColor(3, 0), pWhole->GetPixelColor(3, 0));
        }
    }
}

// Screen y grows downwards, so a press below the thumb lowers the value and one above raises it.
// At 50 the thumb is centred on y 300: 340 gives 30, 260 gives 70, and 300 hits the thumb itself.
TEST(VolumeSlider, TrackPressesMoveByTwentyClampedAndTellOncePerChange) {
    const struct {
        int nValue;
        LONG y;
        int nAfter;
        long nNotices;
    } kCases[] = {
        {10, 372, 0, 1},                                        // below the thumb: 10 - 20 is held at 0
        {90, 228, 100, 1},                                      // above: held at 100
        {50, 340, 30, 1},  {50, 260, 70, 1}, {50, 300, 50, 0},  // on the thumb: nothing
        {0, 374, 0, 0},                                         // already at the bottom: no change, no notice
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.nValue << " at " << c.y);
        SliderRig r(c.nValue);
        CHeadlessEngine::Send(r.slider, CSlider::kTrackPress, 200, c.y);
        EXPECT_EQ(r.slider->GetValue(), c.nAfter);
        r.e.Step();
        EXPECT_EQ(r.Notices(), c.nNotices);
    }
}

// The same press as the first case above, but sent in as a mouse press at screen coordinates
// instead of a message handed to the slider, so hit testing is covered too.
TEST(VolumeSlider, APressOnTheScreenReachesTheTrack) {
    SliderRig r(10);
    r.e.Press(200, 372);
    r.e.Release(200, 372);
    EXPECT_EQ(r.slider->GetValue(), 0);
    EXPECT_EQ(r.Notices(), 1);
}

TEST(VolumeSlider, DragsFollowThePointerClampedWhileTheThumbIsInTheTrack) {
    SliderRig r(50);
    // (375 - 285) / 1.5 = 60. The later drags go far past both ends of the track and are held at
    // 100 and 0.
    CHeadlessEngine::Send(r.slider, CSlider::kThumbDrag, 200, 285);
    EXPECT_EQ(r.slider->GetValue(), 60);
    CHeadlessEngine::Send(r.slider, CSlider::kThumbDrag, 200, -400);
    EXPECT_EQ(r.slider->GetValue(), 100);
    CHeadlessEngine::Send(r.slider, CSlider::kThumbDrag, 200, -900);  // no change: no notice
    CHeadlessEngine::Send(r.slider, CSlider::kThumbDrag, 200, 900);
    EXPECT_EQ(r.slider->GetValue(), 0);
    r.e.Step();
    // Four drags but three changes: to 60, to 100 and to 0.
    EXPECT_EQ(r.Notices(), 3);
    // A thumb moved out of the track's span takes no drag.
    r.slider->GetThumb()->SetPos(200.0, 500.0);
    // Inside the track y 300 would mean 50, so a value still at 0 shows that the drag was ignored.
    CHeadlessEngine::Send(r.slider, CSlider::kThumbDrag, 200, 300);
    EXPECT_EQ(r.slider->GetValue(), 0);
}

TEST(VolumeSlider, HoverTintsTheThumbAndLeavingTakesItOff) {
    SliderRig r(50);
    CHeadlessEngine::Send(r.slider, CSlider::kThumbEnter, 200, 300);
    EXPECT_TRUE(r.slider->IsHoverOn());
    // The reference is drawn fresh and tinted once, so a second tint laid over the first would
    // show up here as a difference.
    EXPECT_TRUE(SamePixels(r.slider->GetThumb(), r.Reference("slider_bar", 0x9BE565, 0.3)));
    CHeadlessEngine::Send(r.slider, CSlider::kThumbLeave, 200, 300);
    EXPECT_FALSE(r.slider->IsHoverOn());
    // Leaving must bring back the exact untinted pixels, not merely a weaker tint.
    EXPECT_TRUE(SamePixels(r.slider->GetThumb(), r.Reference("slider_bar")));
    EXPECT_FALSE(r.slider->GetValueLabel()->IsVisible()) << "no value label on this slider";
}

// The disabled look is a black tint of 0.2 on track and thumb. Each message would have an effect
// on an enabled slider at 40: the thumb is at y 315, a drag to 230 would raise the value, and a
// press at 372 would lower it to 20.
TEST(VolumeSlider, ADisabledSliderIsDarkAndTakesNoHoverDragOrPress) {
    SliderRig r(40, 0);
    EXPECT_TRUE(SamePixels(r.slider->GetTrack(), r.Reference("slider_bk", 0, 0.2)));
    EXPECT_TRUE(SamePixels(r.slider->GetThumb(), r.Reference("slider_bar", 0, 0.2)));
    CHeadlessEngine::Send(r.slider, CSlider::kThumbEnter, 200, 315);
    CHeadlessEngine::Send(r.slider, CSlider::kThumbDrag, 200, 230);
    CHeadlessEngine::Send(r.slider, CSlider::kTrackPress, 200, 372);
    EXPECT_FALSE(r.slider->IsHoverOn());
    EXPECT_EQ(r.slider->GetValue(), 40);
    r.e.Step();
    EXPECT_EQ(r.Notices(), 0);
}

// Values out of range are refused, not clamped: 101 leaves 50 standing instead of giving 100.
// Setting 70 moves the thumb to 375 - 105 = 270 yet sends no notice, unlike a press or a drag.
TEST(VolumeSlider, SetValueTakesOnlyZeroToHundredAndTellsNobody) {
    SliderRig r(50);
    for (const int v : {101, -1, 1000}) r.slider->SetValue(v);
    EXPECT_EQ(r.slider->GetValue(), 50);
    r.slider->SetValue(70);
    EXPECT_EQ(r.slider->GetValue(), 70);
    EXPECT_EQ(r.slider->GetThumb()->GetY(), 270.0);
    r.e.Step();
    EXPECT_EQ(r.Notices(), 0);
}

}  // namespace
