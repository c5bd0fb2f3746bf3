// The input box: the nine-patch frame at the image's size and stretched, the
// inside in the field's colour after every layout, sizes that are refused,
// the field placed on the frame, and a box without its skin.
#include "framework/panels/InputBox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/graphics/TextObject.h"
#include "framework/panels/EditBox.h"
#include "framework/panels/tests/PanelsTestSupport.h"

using paneltest::Engine;
using paneltest::Near;

namespace {

// The frame image: 30 x 24, thirds of 10 x 8, each ninth its own colour.
constexpr int kIw = 30, kIh = 24;
// Nine different colours, so a probe that lands in the wrong ninth cannot pass by chance.
constexpr COLORREF kNinths[3][3] = {
    {0x2040C0, 0x30A050, 0xB03070},  // top row: left, middle, right
    {0x40B0B0, 0x102030, 0x9060F0},
    {0x10D0E0, 0xC08020, 0x6010A0},
};
// Integer division picks the ninth: (19, 8) gives row 8 / 8 = 1 and column 19 / 10 = 1. Valid only
// for x from 0 to 29 and y from 0 to 23.
COLORREF Ninth(int x, int y) {
    return kNinths[y / (kIh / 3)][x / (kIw / 3)];
}

// GetText() returns a buffer the caller has to free, or null when there is no field. Both null and
// an empty text come back as "", so a test that cares about the difference must call GetText()
// itself.
std::string TextOf(CInputBox* box) {
    char* t = box->GetText();
    std::string s(t ? t : "");
    std::free(t);
    return s;
}

class InputBoxTest : public ::testing::Test {
protected:
    // The skin is registered before the box is created; with bSkin false the box has to manage
    // without its image.
    CInputBox* Make(bool bSkin = true) {
        if (bSkin) e.AddPainted("InputBoxBkg", kIw, kIh, Ninth);
        CInputBox* box = e.Add(new CInputBox());
        box->SetPos(200, 150);
        box->Show();
        return box;
    }
    // Each probe: a canvas point and the ninth (row, column) it must show.
    struct Probe {
        int x, y, row, col;
    };
    // The probes lie within two pixels of an edge, because the inside is painted over with the
    // field's colour. The middle ninth can therefore not be seen and is not probed.
    void ExpectFrame(CInputBox* box, std::initializer_list<Probe> probes) {
        TextObject* bg = box->GetBackgroundCanvas();
        for (const Probe& p : probes) {
            SCOPED_TRACE(testing::Message() << "(" << p.x << ", " << p.y << ")");
            EXPECT_TRUE(Near(bg->GetPixelColor(p.x, p.y), kNinths[p.row][p.col]));
        }
    }
    // Pins the frame to exactly two pixels: the corners at distance 2 must have the field's colour
    // and those at distance 1 must not. For a box of 30 x 24 the inside runs from (2, 2) to (27,
    // 21).
    void ExpectInside(CInputBox* box) {
        TextObject* bg = box->GetBackgroundCanvas();
        const int w = box->GetBoxWidth(), h = box->GetBoxHeight();
        for (auto [x, y] : {std::pair{2, 2}, {w - 3, 2}, {2, h - 3}, {w - 3, h - 3}, {w / 2, h / 2}}) {
            SCOPED_TRACE(testing::Message() << "inside (" << x << ", " << y << ")");
            EXPECT_EQ(bg->GetPixelColor(x, y), kInputBoxFieldColor);
        }
        for (auto [x, y] : {std::pair{1, 1}, {w - 2, 1}, {1, h - 2}, {w - 2, h - 2}}) {
            SCOPED_TRACE(testing::Message() << "frame (" << x << ", " << y << ")");
            EXPECT_NE(bg->GetPixelColor(x, y), kInputBoxFieldColor);
        }
    }
    Engine e;
};

TEST_F(InputBoxTest, AtTheImageSizeTheFrameIsTheImage) {
    CInputBox* box = Make();
    // A size of zero stands for the image's own size, here 30 x 24.
    box->SetSize(0, 0);
    ASSERT_EQ(box->GetBoxWidth(), kIw);
    ASSERT_EQ(box->GetBoxHeight(), kIh);
    EXPECT_EQ(box->GetBackgroundCanvas()->GetFrameWidth(), kIw);
    ExpectFrame(box, {{0, 0, 0, 0},
                      {9, 1, 0, 0},
                      {1, 7, 0, 0},
                      {10, 0, 0, 1},
                      {19, 1, 0, 1},
                      {20, 0, 0, 2},
                      {29, 1, 0, 2},
                      {0, 8, 1, 0},
                      {29, 15, 1, 2},
                      {1, 16, 2, 0},
                      {15, 23, 2, 1},
                      {29, 23, 2, 2}});
    ExpectInside(box);
}

TEST_F(InputBoxTest, ThreeTimesTheSizeKeepsTheCornersAndStretchesTheMiddle) {
    CInputBox* box = Make();
    box->SetSize(3 * kIw, 3 * kIh);  // 90 x 72
    // The corners keep their 10 x 8 pixels, so the middle stretches over columns 10 to 79 and rows
    // 8 to 63. The probes sit on both sides of these borders, for example w - 11 = 79 in the
    // middle and w - 10 = 80 in the right corner.
    const int w = 3 * kIw, h = 3 * kIh;
    EXPECT_EQ(box->GetBackgroundCanvas()->GetFrameWidth(), w);
    ExpectFrame(box, {{0, 0, 0, 0},
                      {9, 1, 0, 0},
                      {1, 7, 0, 0},
                      {10, 0, 0, 1},
                      {w - 11, 1, 0, 1},
                      {w - 10, 0, 0, 2},
                      {w - 1, 7, 0, 2},
                      {0, 8, 1, 0},
                      {1, h - 9, 1, 0},
                      {w - 1, h / 2, 1, 2},
                      {0, h - 8, 2, 0},
                      {9, h - 1, 2, 0},
                      {w / 2, h - 1, 2, 1},
                      {w - 10, h - 1, 2, 2},
                      {w - 1, h - 8, 2, 2},
                      {w - 1, h - 1, 2, 2}});
    ExpectInside(box);
}

TEST_F(InputBoxTest, EveryLayoutPaintsTheInsideAndPlacesTheField) {
    CInputBox* box = Make();
    // Each setter lays the box out anew, so the inside is checked after every one and not just at
    // the end.
    box->SetWidth(100);
    ExpectInside(box);
    box->SetHeight(40);
    ExpectInside(box);
    box->SetSize(64, 20);
    ExpectInside(box);
    CEditBox* edit = box->GetEdit();
    ASSERT_TRUE(edit);
    // 64 less the two frame pixels on either side. The height is not derived that way: 16 would be
    // free, but the field takes just one line.
    EXPECT_EQ(edit->GetViewWidth(), 60);
    EXPECT_EQ(edit->GetViewHeight(), 14) << "one text line";
    EXPECT_DOUBLE_EQ(edit->GetX(), box->GetBackgroundCanvas()->GetX());
    EXPECT_DOUBLE_EQ(edit->GetY(), box->GetBackgroundCanvas()->GetY());
    // Field and background share a centre, so only the z value puts one over the other.
    EXPECT_GT(edit->GetZ(), box->GetBackgroundCanvas()->GetZ());
}

TEST_F(InputBoxTest, NegativeSizesChangeNothing) {
    CInputBox* box = Make();
    box->SetSize(50, 30);
    // A mark that a layout would paint over.
    box->FillRect(0, 0, 1, 1, 0x0000FF);
    // One negative value refuses the whole call: the valid height of 20 is not taken over either.
    // The mark at (0, 0) lies on the frame, so it also shows that no new layout was painted.
    box->SetSize(-1, 20);
    box->SetWidth(-5);
    box->SetHeight(-2);
    EXPECT_EQ(box->GetBoxWidth(), 50);
    EXPECT_EQ(box->GetBoxHeight(), 30);
    EXPECT_EQ(box->GetBackgroundCanvas()->GetPixelColor(0, 0), 0x0000FFu);
    // The colour key paints nothing.
    box->FillRect(0, 0, 1, 1, kTextObjectKey);
    EXPECT_EQ(box->GetBackgroundCanvas()->GetPixelColor(0, 0), 0x0000FFu);
}

TEST_F(InputBoxTest, TheProgramWritesADisplayOnlyField) {
    CInputBox* box = Make();
    box->SetWidth(0);
    box->SetMaxLength(6);
    // Mode 0 shuts out the keyboard only; AppendText() and ClearText() still change the text.
    box->SetMode(0);
    EXPECT_EQ(box->GetMode(), 0);
    e.Type('3', "3");
    EXPECT_EQ(TextOf(box), "");
    box->AppendText("*");
    box->AppendText("*");
    EXPECT_EQ(TextOf(box), "**");
    box->ClearText();
    EXPECT_EQ(TextOf(box), "");
    box->SetMode(kEditDefaultMode);
    // Five characters against the limit of 6: the typed 6 still fits and the 7 is refused.
    box->AppendText("12345");
    // The field needs the focus before typed keys can reach it.
    box->FocusEdit();
    e.Type('6', "6");
    e.Type('7', "7");
    EXPECT_EQ(TextOf(box), "123456");
}

TEST_F(InputBoxTest, WithoutItsSkinOrBeforeCreationTheBoxStillWorks) {
    // The engine does not know this box, so the test deletes it itself. Without a field GetText()
    // gives null, and the setters must cope with having nothing to act on.
    CInputBox* bare = new CInputBox();  // never registered
    EXPECT_EQ(bare->GetMode(), 0);
    EXPECT_EQ(bare->GetText(), nullptr);
    bare->SetSize(40, 20);
    bare->AppendText("1");
    bare->FillRect(0, 0, 4, 4, 0);
    delete bare;

    CInputBox* box = Make(false);
    box->SetSize(80, 24);
    EXPECT_EQ(box->GetBoxWidth(), 80);
    // Even without the image the two outer pixels differ from the field's colour, so the same
    // check holds.
    ExpectInside(box);
    box->AppendText("42");
    EXPECT_EQ(TextOf(box), "42");
}

}  // namespace
