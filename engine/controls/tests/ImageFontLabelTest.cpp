// Image-font and number labels: the glyph each character draws, widths,
// alignment, and counting on the fake clock.
#include "engine/controls/ImageFontLabel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/controls/tests/ControlsTestSupport.h"
#include "engine/graphics/TextObject.h"

using namespace ctltest;

namespace {

// Frame f of the test pictures has blue f, green 10 + f, red 20 + f.
COLORREF FrameColour(int f) {
    // COLORREF keeps red lowest, then green, then blue: frame 9 is red 29, green 19, blue 9, or
    // 0x09131d.
    return static_cast<COLORREF>((20 + f) | ((10 + f) << 8) | (f << 16));
}

// The frame each run of `cell` columns of the canvas's middle row shows;
// -1 for a transparent cell.
std::vector<int> CellFrames(TextObject* canvas, int cell) {
    std::vector<int> out;
    const int y = canvas->GetFrameHeight() / 2;
    // Samples the middle column of each cell: 5, 15, 25 for cells of 10. Alpha is looked at first,
    // since the colour of a transparent pixel names no frame.
    for (int x = cell / 2; x < canvas->GetFrameWidth(); x += cell) {
        if (canvas->GetPixelAlpha(x, y) == 0) {
            out.push_back(-1);
            continue;
        }
        const COLORREF c = canvas->GetPixelColor(x, y);
        // The blue byte is the frame number itself.
        out.push_back(static_cast<int>((c >> 16) & 0xff));
    }
    return out;
}

struct LabelTest : ::testing::Test {
    // Ten frames, so that frame n is the picture of digit n.
    LabelTest() { e.AddImage("digit", 10, 14, 10); }
    ImageNumberLabel* Digits(DWORD style = 0) {
        ImageNumberLabel* l = e.Add(new ImageNumberLabel());
        l->CreateDigits("digit", style);
        l->SetPos(300, 100);
        l->Show();
        return l;
    }
    Engine e;
};

TEST_F(LabelTest, DigitsTakeHalfACellEachAndDrawTheirFrames) {
    ImageNumberLabel* l = Digits();
    struct Row {
        int value;
        int width;
        std::vector<int> frames;
    } rows[] = {
        {0, 10, {0}},
        {123, 30, {1, 2, 3}},
        {-12, 30, {-1, 1, 2}},  // no glyph for '-': an empty half cell
        {9087, 40, {9, 0, 8, 7}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        l->SetValue(row.value);
        EXPECT_EQ(l->GetCanvas()->GetFrameWidth(), row.width);
        EXPECT_EQ(l->GetCanvas()->GetFrameHeight(), 14);
        EXPECT_EQ(CellFrames(l->GetCanvas(), 10), row.frames);
    }
    // The label still shows 9087 from the last row. CellFrames compares blue alone; this checks
    // all three channels in the middle of the 9.
    EXPECT_EQ(l->GetCanvas()->GetPixelColor(5, 7), FrameColour(9));
}

TEST_F(LabelTest, ThePositionIsTheTextsLeftEndRightEndOrCentre) {
    struct Row {
        const char* name;
        DWORD style;
        double left;
    } rows[] = {
        {"left end", kLabelLeftEnd, 300},
        {"right end", kLabelRightEnd, 270},
        {"centre", 0, 285},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // 456 is 30 wide, so at x 300 its left side is at 300, 270 or 285 by style. After the move
        // the 10 wide 7 has to hold 305 with its left side, right side or centre.
        ImageNumberLabel* l = Digits(row.style);
        l->SetValue(456);
        EXPECT_DOUBLE_EQ(l->GetCanvas()->GetLeft(), row.left);
        l->MoveBy(5, 0);  // moves keep the alignment
        EXPECT_DOUBLE_EQ(l->GetCanvas()->GetLeft(), row.left + 5);
        l->SetValue(7);  // a shorter text keeps the same anchor at x 305
        TextObject* c = l->GetCanvas();
        const double anchor = row.style == kLabelLeftEnd    ? c->GetLeft()
                              : row.style == kLabelRightEnd ? c->GetRight()
                                                            : c->GetX();
        EXPECT_DOUBLE_EQ(anchor, 305);
    }
}

TEST_F(LabelTest, TheSuffixShowsFromTheNextRedraw) {
    ImageNumberLabel* l = Digits(kLabelLeftEnd);
    ImageInfo percent = e.Image("digit", 5);
    l->AddGlyph("%", &percent);
    l->SetValue(3);
    // Setting the suffix leaves the canvas as it was, while clearing it below redraws at once.
    l->SetSuffix("%");
    EXPECT_EQ(l->GetCanvas()->GetFrameWidth(), 10);
    l->AddValue(1);
    EXPECT_EQ(CellFrames(l->GetCanvas(), 10), (std::vector<int>{4, 5}));
    l->ClearSuffix();
    EXPECT_EQ(l->GetCanvas()->GetFrameWidth(), 10);
}

TEST_F(LabelTest, CountingStepsToTheTargetAndEndsWithItsRecord) {
    ImageNumberLabel* l = Digits();
    RecObject* listener = e.Listener();
    const MsgRecord end{listener->GetId(), 55, 0, 0};
    // The step's sign does not matter: -7 still counts up from 0 to 100, as the target lies above.
    EXPECT_NE(l->CountTo(100, -7, 100, &end), 0u);
    std::vector<int> shown;
    // Fifteen values are due, 7 to 98 and then 100, as 105 would overshoot. The steps left over
    // show that the end record comes once.
    for (int i = 0; i < 40; ++i) {
        e.Step(101);
        if (shown.empty() || shown.back() != l->GetValue()) shown.push_back(l->GetValue());
    }
    std::vector<int> expected;
    for (int v = 7; v <= 98; v += 7) expected.push_back(v);
    expected.push_back(100);
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(listener->Messages(), std::vector<DWORD>{55});

    l->CountTo(0, 0, 0, nullptr);  // step 1 every 30 ms
    e.Steps(3, 31);
    l->StopCounting();
    const int stopped = l->GetValue();
    // A value below 100 shows that the count had begun before it was stopped.
    EXPECT_LT(stopped, 100);
    e.Steps(5, 31);
    EXPECT_EQ(l->GetValue(), stopped);
}

TEST_F(LabelTest, ACharsetMapsFramesInOrderAndStopsAtTheLastFrame) {
    e.AddImage("glyphs", 16, 16, 3);
    ImageFontLabel* l = e.Add(new ImageFontLabel());
    l->Create(16, 16, kLabelLeftEnd);
    l->SetFont("A中BC", "glyphs");  // C has no frame left
    EXPECT_EQ(l->GetGlyphCount(), 3u);
    ASSERT_NE(l->FindGlyph('A'), nullptr);
    EXPECT_EQ(l->FindGlyph('A')->nWidth, 8);  // a single-byte glyph: the frame's left half
    // A two-byte character is keyed by its first byte times 256 plus its second. The bytes are
    // read as unsigned because values above 127 would turn negative in a signed char and spoil the
    // key.
    const unsigned char* zhong = reinterpret_cast<const unsigned char*>("中");
    const ImageInfo* g = l->FindGlyph(static_cast<DWORD>(zhong[0]) * 256u + zhong[1]);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->nFrame, 1);
    EXPECT_EQ(g->nWidth, 16);
    EXPECT_EQ(l->FindGlyph('C'), nullptr);
    l->SetSpacing(2);
    // The gap goes by the character before it: half the spacing after a single-byte one, all of it
    // after a two-byte one. A covers columns 0 to 7, the middle glyph 9 to 24 and B 27 to 34, so
    // the pixels read at 20 and 30 fall inside the last two.
    l->SetText("A中B");  // 8 + 1 + 16 + 2 + 8
    EXPECT_EQ(l->GetCanvas()->GetFrameWidth(), 35);
    EXPECT_EQ(l->GetCanvas()->GetPixelColor(20, 8), FrameColour(1));
    EXPECT_EQ(l->GetCanvas()->GetPixelColor(30, 8), FrameColour(2));

    ImageFontLabel* p = e.Add(new ImageFontLabel());
    p->Create(16, 16, kLabelProportional);
    p->SetFont("AB", "glyphs");
    EXPECT_EQ(p->FindGlyph('A')->nWidth, 16);  // proportional: the whole frame
    p->SetText("AB?");                         // '?' has no glyph: half a cell
    EXPECT_EQ(p->GetCanvas()->GetFrameWidth(), 16 + 16 + 8);
}

}  // namespace
