// Hover hints: shown at once over a target, faded in, placed inside the view;
// peer text never becomes markup.
#include "engine/controls/Tooltip.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/controls/PlainText.h"
#include "engine/controls/tests/ControlsTestSupport.h"
#include "engine/graphics/TextObject.h"

using namespace ctltest;

namespace {

struct TooltipTest : ::testing::Test {
    // A 40 x 20 target centred on (x, y), taking input.
    RecObject* Target(double x, double y) {
        RecObject* t = e.Listener();
        t->SetSize(40, 20);
        t->SetPos(x, y);
        t->SetInputEnabled(true);
        t->Refresh();
        return t;
    }
    Tooltip* MakeTip() { return e.Add(new Tooltip()); }
    Engine e;
};

TEST_F(TooltipTest, ShowsAtOnceOnEnterFadesInOverFiveTicksAndGoesOnLeave) {
    RecObject* target = Target(200, 200);
    Tooltip* tip = MakeTip();
    tip->Attach(target, "hint", 100);
    e.Step();
    EXPECT_FALSE(tip->IsVisible());
    e.MoveTo(200, 200);
    EXPECT_TRUE(tip->IsVisible());
    EXPECT_LT(tip->GetOpacity(), 0.5);
    double last = tip->GetOpacity();
    int ticks = 0;
    for (int i = 0; i < 20 && tip->GetOpacity() < 1.0; ++i) {
        e.Step(31);
        if (tip->GetOpacity() != last) ++ticks;
        last = tip->GetOpacity();
    }
    EXPECT_DOUBLE_EQ(tip->GetOpacity(), 1.0);
    EXPECT_EQ(ticks, 5);
    e.MoveTo(500, 500);
    EXPECT_FALSE(tip->IsVisible());
}

// What a press opens above the target would lie under the hint.
TEST_F(TooltipTest, APressOnTheTargetHidesItUntilThePointerEntersAgain) {
    RecObject* target = Target(200, 200);
    Tooltip* tip = MakeTip();
    tip->Attach(target, "hint", 100);
    e.MoveTo(200, 200);
    ASSERT_TRUE(tip->IsVisible());
    e.Press(200, 200);
    EXPECT_FALSE(tip->IsVisible());
    e.Release(200, 200);
    e.MoveTo(205, 203);  // resting on the target, after the fade-in's time
    e.Steps(10, 31);
    EXPECT_FALSE(tip->IsVisible());
    e.MoveTo(500, 500);
    e.MoveTo(200, 200);
    EXPECT_TRUE(tip->IsVisible());
}

TEST_F(TooltipTest, StaysInsideTheViewAtItsEdges) {
    struct Row {
        const char* name;
        double tx, ty;
        char edgeX;  // 'L': the hint's left edge is at x, 'R': its right edge
        double x;
        char edgeY;  // 'B': its bottom edge is at y, 'T': its top edge
        double y;
    } rows[] = {
        {"in the middle: left edge on the target's centre, bottom on its top", 200, 200, 'L', 200, 'B', 190},
        {"at the right edge: its right edge on the view's", 790, 200, 'R', 800, 'B', 190},
        {"at the top: its top edge at 0", 200, 5, 'L', 200, 'T', 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Tooltip* tip = MakeTip();
        tip->SetText("12345678", 200);  // 8 bytes x 12 / 2 = 48 wide, + 6
        EXPECT_DOUBLE_EQ(tip->GetWidth(), 54);
        tip->PlaceNear(Target(row.tx, row.ty));
        EXPECT_DOUBLE_EQ(row.edgeX == 'L' ? tip->GetLeft() : tip->GetRight(), row.x);
        EXPECT_DOUBLE_EQ(row.edgeY == 'B' ? tip->GetBottom() : tip->GetTop(), row.y);
    }
}

TEST_F(TooltipTest, AttachOnANullTargetAndAShowForAVanishedTargetDoNothing) {
    Tooltip* tip = MakeTip();
    tip->Attach(nullptr, "x", 100);
    EXPECT_FALSE(tip->IsVisible());
    RecObject* target = Target(200, 200);
    tip->Attach(target, "x", 100);
    MsgRecord show = *target->FindBinding(EM_MOUSE_ENTER);
    target->PostEvent(&show);
    e.root->DestroyObject(target, FALSE);
    e.Step();
    EXPECT_FALSE(tip->IsVisible());
}

TEST(PlainCanvasText, AngleBracketsBecomeFullWidthAndPairsStayWhole) {
    struct Row {
        const char* in;
        std::string out;
    } rows[] = {
        {"<color=255>x", "＜color=255>x"},
        {"a<b", "a＜b"},
        {"名<", "名＜"},
        {"\x81", "\x81"},  // a lone lead byte at the end
        {"", ""},
    };
    for (const Row& row : rows) EXPECT_EQ(MJ_PlainCanvasText(row.in), row.out) << row.in;
    EXPECT_EQ(MJ_PlainCanvasText(nullptr), "");
}

TEST_F(TooltipTest, APlayersTagIsDrawnAsText) {
    Tooltip* tip = MakeTip();
    tip->SetText("<size=30>ab", 400);
    // The same canvas drawing the text with the full-width bracket.
    TextObject* ref = e.root->CreateTextObject(10, 10, 0xffffff);
    ref->SetTextFont(12, 400, "宋体");
    const int w = tip->GetCanvas()->GetFrameWidth(), h = tip->GetCanvas()->GetFrameHeight();
    ref->ResizeBuffer(w, h);
    ref->SetMargins(3, 3);
    ref->Clear();
    ref->DrawBorder(0xe7bfc8, 1);
    ref->DrawText(3, 3, "＜size=30>ab");
    int differing = 0, ink = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            differing += tip->GetCanvas()->GetPixelColor(x, y) != ref->GetPixelColor(x, y);
            ink += ref->GetPixelColor(x, y) == 0;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(ink, 0);
}

}  // namespace
