// The dialog board: nine patches found from the skin's opacity, laid out
// around the client size, drawn; its client canvas; and a dialog made modal
// through the input module while its own button still takes clicks.
#include "engine/controls/DialogBoard.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/controls/Button.h"
#include "engine/controls/tests/ControlsTestSupport.h"
#include "engine/core/ObjectModule.h"
#include "engine/graphics/PictureObject.h"
#include "engine/graphics/TextObject.h"

using namespace ctltest;

namespace {

// 30 x 20 skins: opaque but for a hole.
int HoleMiddle(int x, int y, int) {  // x 10-19, y 8-13
    // Leaves borders of 10 left and right, 8 above and 6 below, so a board is its client size plus
    // 20 x 14. The unequal top and bottom show up a mix-up of the two.
    return (x >= 10 && x < 20 && y >= 8 && y < 14) ? 0 : 255;
}
int HoleWide(int x, int y, int) {  // x 5-24, y 4-15
    return (x >= 5 && x < 25 && y >= 4 && y < 16) ? 0 : 255;
}
int NoHole(int, int, int) {
    return 255;
}

bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// COLORREF holds red in its low byte: red 20 is 0x14, green 10 is 0x0a and blue is 0.
constexpr COLORREF kSkinColour = 0x000a14;  // frame 0 of the test pictures

struct DialogBoardTest : ::testing::Test {
    DialogBoardTest() {
        e.AddImage("skin", 30, 20, 2, HoleMiddle);
        e.AddImage("wide", 30, 20, 1, HoleWide);
        e.AddImage("solid", 30, 20, 1, NoHole);
        e.AddImage("centre", 10, 10, 2);
    }
    // The board is centred on (400, 300), the point the tests count from: one that is 120 x 64
    // outside has its top left corner at (340, 268).
    DialogBoard* Make(const char* skinName, COLORREF centre, int cw, int ch) {
        DialogBoard* d = e.Add(new DialogBoard());
        ImageInfo skin = e.Image(skinName);
        d->Create(&skin, centre, cw, ch);
        d->SetPos(400, 300);
        d->Show();
        d->Refresh();
        return d;
    }
    Engine e;
};

// The outer size is the client size plus the skin's borders. For the solid skin the centre is the
// empty rectangle at (15, 10), which leaves borders of 15 + 15 and 10 + 10, so a 40 x 30 client
// gives 70 x 50.
TEST_F(DialogBoardTest, TheSkinsHoleGivesTheNinePatchesAndTheLayout) {
    struct Row {
        const char* name;
        const char* skin;
        int cw, ch;
        RECT centre;  // source 5
        RECT whole;   // dest 0
        RECT client;  // dest 5
    } rows[] = {
        {"a hole in the middle", "skin", 100, 50, {10, 8, 20, 14}, {0, 0, 120, 64}, {10, 8, 110, 58}},
        {"no hole: the centre is the point (cx, h / 2)",
         "solid",
         40,
         30,
         {15, 10, 15, 10},
         {0, 0, 70, 50},
         {15, 10, 55, 40}},
        {"client 0 x 0: the four corners only",
         "skin",
         0,
         0,
         {10, 8, 20, 14},
         {0, 0, 20, 14},
         {10, 8, 10, 8}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DialogBoard* d = Make(row.skin, kTextObjectKey, row.cw, row.ch);
        EXPECT_TRUE(Same(d->GetSourceRect(5), row.centre));
        EXPECT_TRUE(Same(d->GetSourceRect(0), RECT{0, 0, 30, 20}));
        EXPECT_TRUE(Same(d->GetDestRect(0), row.whole));
        RECT client;
        EXPECT_TRUE(Same(*d->GetClientRect(&client), row.client));
        EXPECT_EQ(d->GetBoard()->GetFrameWidth(), row.whole.right);
        EXPECT_EQ(d->GetBoard()->GetFrameHeight(), row.whole.bottom);
        EXPECT_DOUBLE_EQ(d->GetWidth(), row.whole.right);
    }
}

TEST_F(DialogBoardTest, TheBoardIsDrawnFromThePatchesAndTheCentreFromItsColourOrPicture) {
    DialogBoard* d = Make("skin", kTextObjectKey, 100, 50);
    TextObject* b = d->GetBoard();
    // One pixel from each of the top left corner, top edge, bottom right corner, left edge and
    // right edge of the 120 x 64 board.
    for (POINT p : {POINT{0, 0}, POINT{60, 2}, POINT{119, 63}, POINT{2, 30}, POINT{115, 30}})
        EXPECT_EQ(b->GetPixelColor(p.x, p.y), kSkinColour) << p.x << "," << p.y;
    EXPECT_EQ(b->GetPixelAlpha(60, 30), 0);  // the key colour: what lies below shows

    DialogBoard* green = Make("skin", 0x00ff00, 100, 50);
    EXPECT_EQ(green->GetBoard()->GetPixelColor(60, 30), 0x00ff00u);
    // The first and last pixels of the client area, whose right 110 and bottom 58 are exclusive.
    EXPECT_EQ(green->GetBoard()->GetPixelColor(10, 8), 0x00ff00u);
    EXPECT_EQ(green->GetBoard()->GetPixelColor(109, 57), 0x00ff00u);

    DialogBoard* pictured = e.Add(new DialogBoard());
    // The centre picture is 10 x 10 and the pixel read lies 50 columns into the client area, so
    // the picture has to be repeated or stretched to get there. Its frame 1 tells it from the
    // skin's frame 0.
    ImageInfo skin = e.Image("skin", 0), centre = e.Image("centre", 1);
    pictured->CreateWithPicture(&skin, &centre, 100, 50);
    const COLORREF frame1 = 0x010b15;
    EXPECT_EQ(pictured->GetBoard()->GetPixelColor(60, 30), frame1);
}

TEST_F(DialogBoardTest, ANewSkinOnALiveBoardKeepsItsOuterSize) {
    DialogBoard* d = Make("skin", kTextObjectKey, 100, 50);
    ImageInfo wide = e.Image("wide");
    // The outer 120 x 64 stays and the client area takes up the change: borders of 5 and 4 leave
    // 110 x 56 where the old ones left 100 x 50.
    d->AnalyseSkin(&wide);
    EXPECT_TRUE(Same(d->GetDestRect(0), RECT{0, 0, 120, 64}));
    EXPECT_TRUE(Same(d->GetDestRect(5), RECT{5, 4, 115, 60}));
}

TEST_F(DialogBoardTest, TheClientCanvasCoversTheClientAreaAndIsReplacedWhole) {
    DialogBoard* d = Make("skin", kTextObjectKey, 100, 50);
    d->SetTitle("<b>名");
    TextObject* title = d->GetTitleCanvas();
    EXPECT_EQ(title->GetFrameWidth(), 100);
    // The title canvas fills the border above the client area: as wide as the client, as high as
    // the 8 rows over the hole.
    EXPECT_EQ(title->GetFrameHeight(), 8);
    EXPECT_DOUBLE_EQ(title->GetX(), 340 + 10 + 50);

    TextObject* canvas = d->GetClientCanvas();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(d->GetClientCanvas(), canvas);
    EXPECT_EQ(canvas->GetFrameWidth(), 100);
    EXPECT_EQ(canvas->GetFrameHeight(), 50);
    EXPECT_DOUBLE_EQ(canvas->GetX(), 340 + 10 + 50);
    EXPECT_DOUBLE_EQ(canvas->GetY(), 268 + 8 + 25);
    EXPECT_GT(canvas->GetZ(), d->GetBoard()->GetZ());
    EXPECT_TRUE(canvas->IsVisible());
    d->MoveBy(10, 0);
    EXPECT_DOUBLE_EQ(canvas->GetX(), 410);

    d->ResizeClient(60, 40);  // the canvas follows the client area
    EXPECT_EQ(canvas->GetFrameWidth(), 60);

    // The old canvas is looked up by its id, taken beforehand, because its pointer must not be
    // used once the steps have let it be destroyed.
    const DWORD oldId = canvas->GetId();
    TextObject* other = e.root->CreateTextObject(5, 5, 0);
    d->SetClientCanvas(other);
    e.Steps(5, 31);
    EXPECT_EQ(e.om->GetObjectById(oldId), nullptr);
    EXPECT_EQ(d->GetClientCanvas(), other);
    EXPECT_EQ(other->GetFrameWidth(), 5);  // neither resized nor moved
}

TEST_F(DialogBoardTest, AModalDialogLetsOnlyItsOwnControlsTakeThePointer) {
    e.AddImage("btn", 40, 20, 4);
    RecObject* listener = e.Listener();
    DialogBoard* d = Make("skin", 0x00ff00, 200, 100);
    ImageInfo img = e.Image("btn");
    // The message number tells which button was clicked: 1 for the one on the board, 2 for the one
    // outside it.
    const MsgRecord inside{listener->GetId(), 1, 0, 0}, outside{listener->GetId(), 2, 0, 0};
    Button* own = e.Add(new Button());
    own->Create(&img, &inside, 0, 0);
    d->AttachChild(own, LINK_FOLLOW_ALL);
    own->SetPos(400, 300);
    Button* other = e.Add(new Button());
    other->Create(&img, &outside, 0, 0);
    other->SetPos(100, 100);
    other->Show();
    other->Refresh();
    d->Show();  // the button shows with the board
    d->Refresh();
    e.root->SetModalObject(d->GetId());
    e.Step();
    e.MoveTo(100, 100);
    e.ClickAt(100, 100);
    e.MoveTo(400, 300);
    e.ClickAt(400, 300);
    EXPECT_EQ(listener->Messages(), std::vector<DWORD>{1});
    // The same click now gets through, which shows that the modal board, and not the button's
    // place or state, held it back.
    e.root->SetModalObject(0);
    e.MoveTo(100, 100);
    e.ClickAt(100, 100);
    EXPECT_EQ(listener->Messages(), (std::vector<DWORD>{1, 2}));
}

}  // namespace
