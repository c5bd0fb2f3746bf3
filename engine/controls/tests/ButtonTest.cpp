// Buttons, text buttons, check boxes and radio buttons driven by input as
// the engine window hands it to the input module, on the fake clock.
#include <gtest/gtest.h>

#include <vector>

#include "engine/controls/Button.h"
#include "engine/controls/CheckBox.h"
#include "engine/controls/TextButton.h"
#include "engine/controls/tests/ControlsTestSupport.h"
#include "engine/graphics/PictureObject.h"
#include "engine/graphics/TextObject.h"

using namespace ctltest;

namespace {

// Drives the controls with pointer and key input, then compares their frames or canvas pixels with
// the records that reached a listener. ButtonTest owns the engine, the image and the listener; the
// text button and check box fixtures derive from it and reuse them. Each maker shows, refreshes
// and steps its control before a test touches it, so the control is in place when the first input
// comes. Clicks counts only kClicked; the check boxes report with messages 1 and 2, so their tests
// read the whole message list.
constexpr DWORD kClicked = 70001;

struct ButtonTest : ::testing::Test {
    ButtonTest() {
        // The picture has four frames. The tests below expect 0 at rest, 1 under the pointer, 2
        // while pressed and 3 when disabled.
        e.AddImage("btn", 40, 20, 4);
        listener = e.Listener();
    }
    // A 40 x 20 button centred on (100, 100).
    Button* MakeButton(DWORD style = 0) {
        Button* b = e.Add(new Button());
        ImageInfo info = e.Image("btn");
        // The 7 travels as param1 and is checked on arrival, which shows that the record is
        // delivered with its parameter and not just its message.
        const MsgRecord click{listener->GetId(), kClicked, 7, 0};
        EXPECT_TRUE(b->Create(&info, &click, style, 0));
        // The position is the centre, so the button covers x 80 to 120 and y 90 to 110. A point
        // such as (105, 102) is still over it, and (300, 300) is well off it.
        b->SetPos(100, 100);
        b->Show();
        b->Refresh();
        e.Step();  // the object module takes its place
        return b;
    }
    // Each comparison adds 0 or 1, so other messages the listener received do not disturb the
    // count.
    size_t Clicks() const {
        size_t n = 0;
        for (const MsgRecord& r : listener->received) n += r.message == kClicked;
        return n;
    }
    Engine e;
    RecObject* listener = nullptr;
};

TEST_F(ButtonTest, FramesFollowThePointerAndAClickNeedsPressAndReleaseOverIt) {
    Button* b = MakeButton();
    EXPECT_EQ(b->GetKind(), 8u);
    EXPECT_EQ(b->GetFrame(), 0u);
    e.MoveTo(100, 100);
    EXPECT_EQ(b->GetFrame(), 1u);
    e.Press(100, 100);
    EXPECT_EQ(b->GetFrame(), 2u);
    EXPECT_EQ(Clicks(), 0u);
    // The release may land on another point than the press as long as it is still over the button.
    // The frame then falls back to hover, not to rest.
    e.Release(105, 102);
    EXPECT_EQ(b->GetFrame(), 1u);
    ASSERT_EQ(Clicks(), 1u);
    EXPECT_EQ(listener->received.back().param1, 7u);
    e.MoveTo(300, 300);
    EXPECT_EQ(b->GetFrame(), 0u);

    // Pressed over it, released off it: no click.
    e.Press(100, 100);
    // The count stays at 1, the click from before, because this release is off the button.
    e.Release(300, 300);
    EXPECT_EQ(Clicks(), 1u);
}

TEST_F(ButtonTest, ActOnPressClicksOnceOnThePress) {
    Button* b = MakeButton();
    b->SetActOnPress();
    e.Press(100, 100);
    // Checked before the release, so the click can only come from the press. The release that
    // follows must not add a second one.
    EXPECT_EQ(Clicks(), 1u);
    e.Release(100, 100);
    EXPECT_EQ(Clicks(), 1u);
    b->SetActOnRelease();
    // Back in release mode a full press and release adds exactly one click, giving 2. A button
    // acting on both halves would give 3.
    e.ClickAt(100, 100);
    EXPECT_EQ(Clicks(), 2u);
}

TEST_F(ButtonTest, AButtonWithoutAClickMessageShowsItsFramesAndSendsNothing) {
    Button* b = MakeButton();
    // A record with message 0 stands for no notice, although it names a real receiver.
    const MsgRecord none{listener->GetId(), 0, 0, 0};
    b->SetClickMessage(&none);
    e.Press(100, 100);
    EXPECT_EQ(b->GetFrame(), 2u);
    e.Release(100, 100);
    EXPECT_EQ(b->GetFrame(), 1u);
    // The whole list is checked instead of Clicks, because a record sent with message 0 would not
    // be counted there.
    EXPECT_TRUE(listener->received.empty());
}

TEST_F(ButtonTest, ADisabledButtonShowsFrameThreeAndIgnoresThePointer) {
    Button* b = MakeButton();
    b->SetEnabled(false);
    EXPECT_EQ(b->GetFrame(), 3u);
    EXPECT_FALSE(b->IsInputEnabled());
    e.MoveTo(100, 100);
    e.ClickAt(100, 100);
    EXPECT_EQ(b->GetFrame(), 3u);
    EXPECT_EQ(Clicks(), 0u);
    // Enabled again under the pointer: the hover frame.
    e.MoveTo(101, 100);
    // The pointer already rests over the button here. The frame is read only after the one-pixel
    // move that follows, which gives the enabled button a pointer event to react to.
    b->SetEnabled(true);
    e.MoveTo(100, 100);
    EXPECT_EQ(b->GetFrame(), 1u);
    e.ClickAt(100, 100);
    EXPECT_EQ(Clicks(), 1u);
}

TEST_F(ButtonTest, EnterClicksOnlyAFocusedButtonMadeForIt) {
    // Both the style and the focus are needed: each of the last two rows leaves one of them out
    // and expects no click.
    struct Row {
        const char* name;
        DWORD style;
        bool focusFirst;
        size_t clicks;
    } rows[] = {
        {"style 0x4 with the focus", kButtonEnterKey, true, 1},
        {"style 0x4 without the focus", kButtonEnterKey, false, 0},
        {"no style 0x4", 0, true, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The listener outlives the rows, so its records are dropped to let each row count from
        // zero.
        listener->received.clear();
        Button* b = MakeButton(row.style);
        if (row.focusFirst) b->SetKeyboardFocus(b->GetId());
        e.Key(13);
        // 32 is the space key. The first row still expects one click in all, so space adds none to
        // the one from Enter.
        e.Key(32);
        EXPECT_EQ(Clicks(), row.clicks);
        // The focus is cleared and the button destroyed because the next row puts its own button
        // on the same spot and may need to start without focus.
        e.root->SetKeyboardFocus(0);
        e.root->DestroyObject(b, FALSE);
        e.Step();
    }
}

TEST_F(ButtonTest, HeldDownPinsThePressedFrame) {
    Button* b = MakeButton();
    b->SetDown(true);
    EXPECT_TRUE(b->IsDown());
    e.MoveTo(100, 100);
    // No mouse button is pressed here: the frame comes from SetDown alone and must survive the
    // pointer entering and leaving.
    EXPECT_EQ(b->GetFrame(), 2u);
    e.MoveTo(300, 300);
    EXPECT_EQ(b->GetFrame(), 2u);
    // The pointer returns before the pin is lifted, so letting go has to pick the hover frame at
    // once, without another move.
    e.MoveTo(100, 100);
    b->SetDown(false);
    EXPECT_EQ(b->GetFrame(), 1u);  // the pointer is over it
}

TEST_F(ButtonTest, TheHandCursorGoesThroughTheCursorObject) {
    RecObject* cursor = e.Listener();
    // The cursor messages are expected at the object of this name, so the recorder takes the name
    // before the button is used.
    cursor->SetName("object_cursor");
    Button* b = MakeButton();
    b->SetHandCursor(1);
    e.MoveTo(100, 100);
    e.MoveTo(300, 300);
    // Comparing the full list also proves that entering and leaving send one message each, with no
    // repeats.
    EXPECT_EQ(cursor->Messages(), (std::vector<DWORD>{EM_CURSOR_HAND, EM_CURSOR_NORMAL}));
}

TEST_F(ButtonTest, TheCaptionCanvasLiesOverThePictureAndFollowsIt) {
    Button* b = MakeButton();
    TextObject* canvas = b->GetCaptionCanvas();
    ASSERT_NE(canvas, nullptr);
    // A second call hands back the same canvas, so callers may ask for it again without stacking
    // canvases.
    EXPECT_EQ(b->GetCaptionCanvas(), canvas);
    EXPECT_EQ(canvas->GetFrameWidth(), 40);
    EXPECT_DOUBLE_EQ(canvas->GetX(), 100);
    EXPECT_GT(canvas->GetZ(), b->GetPicture()->GetZ());
    b->SetCaption("OK", 0x00ff00, 12);
    EXPECT_EQ(canvas->GetPixelAlpha(0, 0), 0);  // the canvas is transparent around the text
    b->MoveBy(10, 0);
    // The canvas started at 100 with the button, and moving the button by 10 carries it to 110.
    EXPECT_DOUBLE_EQ(canvas->GetX(), 110);
}

// ---------------------------------------------------------------- text buttons

struct TextButtonTest : ButtonTest {
    TextButton* MakeTextButton() {
        TextButton* t = e.Add(new TextButton());
        const MsgRecord click{listener->GetId(), kClicked, 0, 0};
        EXPECT_NE(t->Create("Go", 60, 24, 12, 0xffffff, 0x0000ff, &click), nullptr);
        // Centred on (200, 100) with 60 x 24, the button covers x 170 to 230 and y 88 to 112.
        t->SetPos(200, 100);
        t->Show();
        t->Refresh();
        e.Step();
        return t;
    }
};

TEST_F(TextButtonTest, EachStateDrawsItsBorderAndAClickNeedsTheReleaseOverIt) {
    TextButton* t = MakeTextButton();
    TextObject* canvas = t->GetTextObject();
    // Pixel (0, 0) lies on the border and (5, 5) on the background, so these two samples tell the
    // states apart.
    EXPECT_EQ(canvas->GetPixelColor(0, 0), 0x0000ffu);
    EXPECT_EQ(canvas->GetPixelColor(5, 5), 0xffffffu);
    e.MoveTo(200, 100);
    // Each channel is taken from 255: 0x0000ff gives 0xffff00.
    EXPECT_EQ(canvas->GetPixelColor(0, 0), 0xffff00u);  // the complement
    e.Press(200, 100);
    EXPECT_EQ(canvas->GetPixelColor(0, 0), 0xffff00u);
    EXPECT_EQ(canvas->GetPixelColor(5, 5), 0x7f7f7fu);  // white half-way to black
    e.Release(200, 100);
    EXPECT_EQ(Clicks(), 1u);
    EXPECT_EQ(canvas->GetPixelColor(5, 5), 0xffffffu);
    e.Press(200, 100);
    e.Release(400, 300);
    EXPECT_EQ(Clicks(), 1u);

    t->SetEnabled(false);
    // 0.8 of 255 is 204, or 0xcc, in exact arithmetic. The expected blue is 0xcb, one lower, so
    // this check also notices a change in how the blend rounds.
    EXPECT_EQ(canvas->GetPixelColor(0, 0), 0x0000cbu);  // the border 0.2 toward black
    e.ClickAt(200, 100);
    EXPECT_EQ(Clicks(), 1u);
    EXPECT_EQ(t->GetCaption(), "Go");
}

// ---------------------------------------------------------------- check boxes

struct CheckBoxTest : ButtonTest {
    // Serves CheckBox and RadioButton alike. The listener gets message 1 for checked and 2 for
    // unchecked, so its list reads as the history of values.
    template <class T>
    T* MakeBox(DWORD checked) {
        T* box = e.Add(new T());
        ImageInfo info = e.Image("btn");
        EXPECT_EQ(box->Create(&info, checked), checked);
        const MsgRecord on{listener->GetId(), 1, 0, 0}, off{listener->GetId(), 2, 0, 0};
        box->SetCheckedMessage(&on);
        box->SetUncheckedMessage(&off);
        box->SetPos(100, 100);
        box->Show();
        box->Refresh();
        e.Step();
        return box;
    }
};

TEST_F(CheckBoxTest, APressTogglesAndPostsTheRecordOfTheNewValue) {
    CheckBox* box = MakeBox<CheckBox>(0);
    EXPECT_EQ(box->GetKind(), 6u);
    EXPECT_TRUE(listener->received.empty());  // Create posts nothing
    e.Press(100, 100);
    // The value has changed already, before the release: these boxes act on the press.
    EXPECT_EQ(box->IsChecked(), 1u);
    EXPECT_EQ(box->GetPicture()->GetFrame(), 1u);
    e.Release(100, 100);
    e.Press(100, 100);
    EXPECT_EQ(box->IsChecked(), 0u);
    EXPECT_EQ(box->GetPicture()->GetFrame(), 0u);
    e.Release(100, 100);
    EXPECT_EQ(listener->Messages(), (std::vector<DWORD>{1, 2}));

    // Posted, not sent: it arrives in the next step. Again when unchanged.
    box->SetChecked(0);
    EXPECT_EQ(listener->received.size(), 2u);
    e.Step();
    EXPECT_EQ(listener->Messages(), (std::vector<DWORD>{1, 2, 2}));

    box->SetEnabled(false);
    e.MoveTo(300, 300);
    e.Press(100, 100);
    e.Step();
    EXPECT_EQ(box->IsChecked(), 0u);
    EXPECT_EQ(listener->received.size(), 3u);
}

TEST_F(CheckBoxTest, ACheckedRadioButtonStaysChecked) {
    RadioButton* radio = MakeBox<RadioButton>(0);
    // Two clicks but one message: the second click finds the button checked, leaves it so and
    // posts nothing.
    e.ClickAt(100, 100);
    e.ClickAt(100, 100);
    e.Step();
    EXPECT_EQ(radio->IsChecked(), 1u);
    EXPECT_EQ(listener->Messages(), std::vector<DWORD>{1});
    radio->SetChecked(0);  // its owner unchecks it
    e.Step();
    EXPECT_EQ(radio->IsChecked(), 0u);
    EXPECT_EQ(listener->Messages(), (std::vector<DWORD>{1, 2}));
}

}  // namespace
