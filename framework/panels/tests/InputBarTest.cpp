/*
 * Checks how the input bar draws itself, places its parts and passes text on to the container that
 * holds it. The images are painted so that a pixel's colour names its source column, which lets
 * the layout tests tell kept, stretched and scaled areas apart. The container is a recording one:
 * whatever the bar sends ends up in its list of calls, and the tests compare that list. The skin
 * has to be registered before the container is added, and the engine must take a step before the
 * bar can be looked up.
 */
#include "framework/panels/InputBar.h"

#include <gtest/gtest.h>

#include "engine/controls/Button.h"
#include "engine/controls/ContextMenu.h"
#include "engine/controls/richtext/TextInput.h"
#include "engine/graphics/TextObject.h"
#include "framework/panels/tests/PanelsTestSupport.h"
#include "framework/panels/tests/SidePanelsTestSupport.h"
#include "platform/win/WinDefs.h"

using paneltest::CPanelApp;
using paneltest::CRecordingSubSystem;
using paneltest::Engine;
using paneltest::Pixel;

namespace {

// The image column in the red channel, so a canvas pixel tells which column it came from.
COLORREF BarByColumn(int x, int) {
    // A COLORREF keeps red in its lowest byte, so column 50 becomes 0x804032 and Column() gets 50
    // back by masking. This holds for columns up to 255; the images here are at most 100 wide.
    return static_cast<COLORREF>(0x804000 | x);
}
int Column(COLORREF c) {
    return static_cast<int>(c & 0xFF);
}
// The stretched 2-pixel middle strip: image column half or half + 1.
constexpr int kStrip = -1;
// half is half of the image's width. For the bar's 100 columns it is 50, so a strip pixel may come
// from column 50 or 51.
bool Is(int got, int want, int half) {
    return want == kStrip ? (got == half || got == half + 1) : got == want;
}

class InputBarTest : public ::testing::Test {
protected:
    // Takes the engine as a parameter because the width test builds a separate one for each case.
    static void AddSkin(Engine& en) {
        en.AddPainted("SystemInputBar", 100, 60, BarByColumn);
        en.AddPainted("InputBoxBkg", 60, 22, BarByColumn);
        en.AddImage("btnQuickChat", 16, 16, 4);
        en.AddImage("btnSendChat", 40, 20, 4);
        for (const char* name : {"btnFace", "kr清屏按钮", "kr截屏按钮", "kr投诉按钮"})
            en.AddImage(name, 20, 18, 4);
    }
    // Side panels W wide from x = 500, from y = 25 to 585 (inside the 800 x 600 view).
    CInputBar* MakeIn(Engine& en, int W) {
        AddSkin(en);
        sub = new CRecordingSubSystem();
        sub->SetName(kSubSystemName);
        en.Add(sub);
        const RECT rc{500, 25, 500 + W, 585};
        sub->SetSceneRect(&rc);
        en.Step();
        // Drops whatever was recorded while the panels were being built, so the tests see only the
        // calls they cause.
        sub->calls.clear();
        return dynamic_cast<CInputBar*>(en.root->FindObjectByName(kInputBarName));
    }
    CInputBar* Make(int W) { return MakeIn(e, W); }

    Engine e;
    CPanelApp app;
    CRecordingSubSystem* sub = nullptr;
};

TEST_F(InputBarTest, AWiderBarKeepsTheImageEndsAndANarrowerOneScalesIt) {
    // At panel width 200 the bar is 201 wide: columns 0 to 49 and 151 to 200 show the image's
    // halves unchanged, with the strip between them. At 79 the bar is 80 wide and scaled, so
    // column 40 shows image column 50. The input background is then 12 wide and is not scaled but
    // keeps six columns from each end: column 5 shows 5, column 6 shows 54.
    struct Case {
        int panelWidth;
        std::vector<std::pair<int, int>> barColumns;   // canvas column -> image column
        std::vector<std::pair<int, int>> backColumns;  // input background column -> image column
    };
    // Bar W + 1 wide; input box W + 1 - 40 - 28 wide.
    const Case cases[] = {
        {200,
         {{0, 0}, {49, 49}, {50, kStrip}, {150, kStrip}, {151, 50}, {200, 99}},
         {{0, 0}, {29, 29}, {30, kStrip}, {102, kStrip}, {103, 30}, {132, 59}}},
        {79, {{0, 0}, {40, 50}, {79, 99}}, {{0, 0}, {5, 5}, {6, 54}, {11, 59}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panelWidth);
        // The bar is found by name, so each width gets an engine of its own and cannot pick up the
        // bar of the case before.
        Engine fresh;
        CInputBar* bar = MakeIn(fresh, c.panelWidth);
        ASSERT_NE(bar, nullptr);
        TextObject* canvas = bar->GetBodyCanvas();
        EXPECT_EQ(canvas->GetFrameWidth(), c.panelWidth + 1);
        for (auto [x, col] : c.barColumns)
            EXPECT_TRUE(Is(Column(Pixel(canvas, x, 30)), col, 50)) << "bar column " << x;
        TextObject* back = bar->GetInputBackground();
        EXPECT_EQ(back->GetFrameWidth(), c.panelWidth + 1 - 68);
        for (auto [x, col] : c.backColumns)
            EXPECT_TRUE(Is(Column(Pixel(back, x, 10)), col, 30)) << "box column " << x;
    }
}

// GetX() and GetY() give an object's centre, so half its size appears in each sum. The
// background's centre at left + ib / 2 + 10 puts its left edge 10 pixels inside the bar.
TEST_F(InputBarTest, PartsArePlacedFromTheBarsEdges) {
    CInputBar* bar = Make(200);
    const double left = bar->GetLeft();
    const double top = bar->GetTop();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        BaseObject* b = bar->GetSystemButton(i);
        EXPECT_EQ(b->GetX(), left + 20 + 30 * i) << "from x = 20, each 20 wide plus 10 (cut to whole pixels)";
        EXPECT_EQ(b->GetY(), top + 9 + 6);
    }
    // 133 at this width; ib / 2 below is an integer division and gives 66.
    const int ib = 201 - 40 - 28;
    TextObject* back = bar->GetInputBackground();
    EXPECT_EQ(back->GetX(), left + ib / 2 + 10);
    EXPECT_EQ(back->GetY(), top + 11 + 32);
    TextInput* line = bar->GetTextInput();
    EXPECT_EQ(line->GetWidth(), ib - 16 - 8);
    EXPECT_EQ(line->GetHeight(), 22 - 4);
    EXPECT_EQ(line->GetX(), back->GetX() - 8 + 3);
    EXPECT_EQ(line->GetY(), back->GetY());
    EXPECT_EQ(bar->GetQuickChatButton()->GetX(), back->GetRight() - 8 + 1);
    // 20 is half the send button's width of 40, so its right edge ends 10 pixels inside the bar.
    EXPECT_EQ(bar->GetSendButton()->GetX(), bar->GetRight() - 20 - 10);
    EXPECT_EQ(bar->GetSendButton()->GetY(), line->GetY());
}

TEST_F(InputBarTest, TheTwentyFirstSystemButtonIsRefused) {
    CInputBar* bar = Make(200);
    // Slots 0 to 3 already hold the bar's own buttons, so filling starts at 4. The return value is
    // 1 for a button taken and 0 for one refused.
    for (int i = 4; i < kInputBarButtonSlots; ++i) EXPECT_EQ(bar->AddSystemButton(e.NewRecorder()), 1);
    BaseObject* extra = e.NewRecorder();
    EXPECT_EQ(bar->AddSystemButton(extra), 0);
    // The refused button must not have pushed out an earlier one either.
    for (int i = 0; i < kInputBarButtonSlots; ++i) EXPECT_NE(bar->GetSystemButton(i), extra);
}

TEST_F(InputBarTest, EnterSendAndSubmitDeliverTheLineToTheContainer) {
    CInputBar* bar = Make(200);
    bar->SubmitInput();
    EXPECT_EQ(sub->calls, std::vector<std::string>{"SendOwnChat "})
        << "an empty line still delivers an empty text";

    bar->AppendText("你好a");
    // The length counts characters and not bytes: two Chinese characters and one letter make 3.
    EXPECT_EQ(bar->GetInputLength(), 3);
    e.Type(VK_RETURN, "");
    EXPECT_EQ(sub->calls.back(), "SendOwnChat 你好a");

    // The send button goes through the container's 80000075 and back into the line.
    Button* send = bar->GetSendButton();
    e.ClickAt(static_cast<LONG>(send->GetX()), static_cast<LONG>(send->GetY()));
    // Sending leaves the text in the line, so the click delivers the same words again; only
    // ClearText() empties it.
    EXPECT_EQ(sub->calls.back(), "SendOwnChat 你好a");
    // One call each for the empty submit, the Enter key and the click, so no path delivers twice.
    EXPECT_EQ(sub->calls.size(), 3u);
    bar->ClearText();
    EXPECT_EQ(bar->GetInputLength(), 0);
}

TEST_F(InputBarTest, ThePhraseMenuOpensAboveTheButtonAndAPickSendsItsPhrase) {
    CInputBar* bar = Make(200);
    Button* quick = bar->GetQuickChatButton();
    // The phrase menu does not exist until the first AddQuickPhrase(), so a click before that
    // finds nothing to open.
    e.Press(static_cast<LONG>(quick->GetX()), static_cast<LONG>(quick->GetY()));
    e.Release(static_cast<LONG>(quick->GetX()), static_cast<LONG>(quick->GetY()));
    EXPECT_EQ(bar->GetPhraseMenu(), nullptr) << "no phrase yet: the button does nothing";

    bar->AddQuickPhrase("first phrase");
    // Many more phrases: the first pick's text must not move with them.
    for (int i = 0; i < 20; ++i) bar->AddQuickPhrase(("phrase " + std::to_string(i)).c_str());
    ContextMenu* menu = bar->GetPhraseMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetItemCount(), 21);
    EXPECT_FALSE(menu->IsVisible());

    // The menu opens when the button goes down.
    e.Press(static_cast<LONG>(quick->GetX()), static_cast<LONG>(quick->GetY()));
    ASSERT_TRUE(menu->IsVisible());
    // The release must leave the menu open; only the press toggles it.
    e.Release(static_cast<LONG>(quick->GetX()), static_cast<LONG>(quick->GetY()));
    EXPECT_DOUBLE_EQ(menu->GetRight(), quick->GetRight());
    EXPECT_DOUBLE_EQ(menu->GetBottom(), quick->GetTop());

    // Each toggle reverses the state: the menu opened by the press closes here and opens again for
    // the pick below.
    bar->TogglePhraseMenu();
    EXPECT_FALSE(menu->IsVisible());
    bar->TogglePhraseMenu();
    ASSERT_TRUE(menu->IsVisible());
    ContextMenuItem* first = menu->GetItem(0);
    // Emptied so that the comparison proves the pick sent exactly one text.
    sub->calls.clear();
    e.ClickAt(static_cast<LONG>(first->GetX()), static_cast<LONG>(first->GetY()));
    EXPECT_EQ(sub->calls, std::vector<std::string>{"SendOwnChat first phrase"});
    EXPECT_FALSE(menu->IsVisible());
}

}  // namespace
