// The engine's message board on the control base: GameObject's boards made
// through the maker the controls install, its text buttons, the countdown
// and the one answer it gives.
#include "engine/controls/NoteBoard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/controls/TextButton.h"
#include "engine/controls/tests/ControlsTestSupport.h"
#include "engine/core/ObjectModule.h"
#include "engine/graphics/TextObject.h"

using namespace ctltest;

namespace {

class NoteBoardTest : public ::testing::Test {
protected:
    // The board made by the last Show... call: the newest note board.
    NoteBoard* LastBoard() {
        // Keeps the last match, so the board with the highest id wins, and gives null when there
        // is none. This relies on newer objects getting higher ids and on the ids in a test
        // staying below 1000.
        NoteBoard* found = nullptr;
        for (DWORD id = 1; id < 1000; ++id)
            if (auto* b = dynamic_cast<NoteBoard*>(e.om->GetObjectById(id))) found = b;
        return found;
    }
    // Drawn over the boards' green (32768) background.
    static bool IsText(TextObject* t, int x, int y) { return t->GetPixelColor(x, y) != 32768; }
    Engine e;
};

TEST_F(NoteBoardTest, NoteBoardSizeFollowsItsLines) {
    std::string forty;
    for (int i = 0; i < 40; ++i) forty += "x\n";
    std::string twelve;
    for (int i = 0; i < 12; ++i) twelve += "x\n";
    struct Row {
        const char* name;
        std::string text;
        int width, height;  // box glyphs: a line is 15 high, an empty one 1
    } rows[] = {
        {"one short line", "hello", 200, 70 + 15},
        {"a newline at the very end adds no line", "hello\n", 200, 70 + 15},
        {"an empty line between two lines is a line", "a\n\nb", 200, 70 + 15 + 1 + 15},
        {"taller than wide: wider by 50 until it is not", twelve, 250, 70 + 12 * 15},
        {"at most 500 wide even when still taller", forty, 500, 70 + 40 * 15},
    };
    // The height is 70 plus the lines, and the width starts at 200 and grows by 50 while it is
    // less than the height. Twelve lines give 250, so one widening is enough; forty give 670, so
    // the width stops at its limit of 500.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        e.root->ShowNoteBoard(row.text.c_str(), nullptr, nullptr, 0);
        NoteBoard* board = LastBoard();
        ASSERT_NE(board, nullptr);
        TextObject* text = board->GetTextObject();
        EXPECT_EQ(text->GetFrameWidth(), row.width);
        EXPECT_EQ(text->GetFrameHeight(), row.height);
        EXPECT_EQ(text->GetWidth(), row.width);
        e.root->DestroyObject(board, FALSE);
    }
}

TEST_F(NoteBoardTest, NoteBoardDrawsEachLineBelowTheLastAndFadesInAtTheViewCentre) {
    e.root->ShowNoteBoard("a\n\nb", nullptr, nullptr, 0);
    NoteBoard* board = LastBoard();
    ASSERT_NE(board, nullptr);
    TextObject* text = board->GetTextObject();
    // "a" from y = 10 (15 high), the empty line 1 high, then "b" from y = 26.
    EXPECT_FALSE(IsText(text, 99, 9));
    // Column 99 lies within the one glyph of each line. The rows read are the first and last of
    // each glyph and the ones just outside, so a line drawn one pixel too high or too low fails.
    EXPECT_TRUE(IsText(text, 99, 10));
    EXPECT_TRUE(IsText(text, 99, 24));
    EXPECT_FALSE(IsText(text, 99, 25));
    EXPECT_TRUE(IsText(text, 99, 26));
    EXPECT_TRUE(IsText(text, 99, 40));
    EXPECT_FALSE(IsText(text, 99, 41));
    EXPECT_EQ(text->GetPixelColor(1, 1), 0u);  // the black frame
    EXPECT_EQ(text->GetPixelColor(5, 50), 32768u);

    // Dragging the canvas moves the board (and the canvas with it).
    const MsgRecord* drag = text->FindBinding(EM_LBUTTON_DRAG);
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(drag->target, board->GetId());
    EXPECT_EQ(drag->message, static_cast<DWORD>(EM_DRAG_MOVE));

    EXPECT_DOUBLE_EQ(text->GetX(), 400);
    EXPECT_DOUBLE_EQ(text->GetY(), 300);
    EXPECT_GE(board->GetZ(), 100000.0);
    EXPECT_EQ(text->GetLayer(), kLayerTopmost);
    EXPECT_TRUE(text->IsVisible());
    // The board is visible from the start but fully transparent; twelve steps of 30 ms, 360 ms in
    // all, are enough for the fade to finish.
    EXPECT_DOUBLE_EQ(text->GetOpacity(), 0.0);
    for (int s = 0; s < 12; ++s) e.Step(30);
    EXPECT_DOUBLE_EQ(text->GetOpacity(), 1.0);
}

TEST_F(NoteBoardTest, NoteBoardPlacesItsButtonsAndCountdown) {
    // Both records go to the root, as only the places are checked here and nothing is clicked.
    const MsgRecord ok{e.root->GetId(), 1, 0, 0}, cancel{e.root->GetId(), 2, 0, 0};
    struct Row {
        const char* name;
        const MsgRecord* ok;
        const MsgRecord* cancel;
        int seconds;
        double okX, cancelX;  // relative to the text's centre; the row is 85 / 2 - 20 below it
        double countX, countY;
    } rows[] = {
        {"OK alone, centred; the countdown at the right edge on its row", &ok, nullptr, 5, 0, 0, 100 - 10,
         22},
        {"OK and Cancel beside the centre; the countdown above OK", &ok, &cancel, 5, -50, 50, 100 - 10,
         22 - 15 - 10},
        {"a countdown alone: on the row, half its height right of the centre", nullptr, nullptr, 5, 0, 0, 10,
         22},
    };
    // The text is 85 high, so the button row is 85 / 2 - 20 = 22 below the centre in whole
    // numbers. With both buttons the countdown goes up by a further 15 + 10, to 3 above the
    // centre.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        e.root->ShowNoteBoard("hello", row.ok, row.cancel, row.seconds);
        NoteBoard* board = LastBoard();
        ASSERT_NE(board, nullptr);
        TextObject* text = board->GetTextObject();
        const double cx = text->GetX(), cy = text->GetY();
        // A button exists only when its record was given.
        EXPECT_EQ(board->GetOkButton() != nullptr, row.ok != nullptr);
        EXPECT_EQ(board->GetCancelButton() != nullptr, row.cancel != nullptr);
        if (TextButton* b = board->GetOkButton()) {
            EXPECT_DOUBLE_EQ(b->GetX() - cx, row.okX);
            EXPECT_DOUBLE_EQ(b->GetY() - cy, 22);
            EXPECT_GT(b->GetZ(), board->GetZ());
        }
        if (TextButton* b = board->GetCancelButton()) {
            EXPECT_DOUBLE_EQ(b->GetX() - cx, row.cancelX);
        }
        TextObject* count = board->GetCountdown();
        ASSERT_NE(count, nullptr);
        EXPECT_DOUBLE_EQ(count->GetX() - cx, row.countX);
        EXPECT_DOUBLE_EQ(count->GetY() - cy, row.countY);
        e.root->DestroyObject(board, FALSE);
    }
}

// A click on the button as the input module delivers it.
void Click(Engine& e, TextButton* button) {
    // A button's position is its centre, so the click lands in the middle of it.
    e.ClickAt(static_cast<LONG>(button->GetX()), static_cast<LONG>(button->GetY()));
}

TEST_F(NoteBoardTest, OkPostsItsRecordOnceThenTheBoardFadesOutAndIsDestroyed) {
    RecObject* listener = e.Listener();
    const MsgRecord ok{listener->GetId(), 31, 5, 6}, cancel{listener->GetId(), 32, 0, 0};
    e.root->ShowNoteBoard("quit?", &ok, &cancel, 0);
    NoteBoard* board = LastBoard();
    // The ids are taken while the board lives; after the fade out they are what the test asks
    // with, as the pointers to the board and its button are no longer valid.
    const DWORD id = board->GetId(), okId = board->GetOkButton()->GetId();
    // The fade in is let finish first, so that an opacity below 1 later can only come from the
    // fade out.
    for (int s = 0; s < 12; ++s) e.Step(30);  // faded in
    Click(e, board->GetOkButton());
    Click(e, board->GetOkButton());  // a second click during the close posts nothing
    e.Step(30);
    e.Step(30);
    ASSERT_EQ(listener->Messages(), std::vector<DWORD>{31});
    EXPECT_EQ(listener->received[0].param1, 5u);
    // The answer is posted as the close begins, not when it ends: the record is in and the board
    // still exists, partly faded.
    EXPECT_LT(board->GetTextObject()->GetOpacity(), 1.0);
    for (int s = 0; s < 14; ++s) e.Step(30);
    EXPECT_EQ(e.om->GetObjectById(id), nullptr);
    EXPECT_EQ(e.om->GetObjectById(okId), nullptr);  // the parts go with it
    EXPECT_EQ(listener->Messages(), std::vector<DWORD>{31});
}

TEST_F(NoteBoardTest, TheCountdownCountsDownAndAnswersCancel) {
    RecObject* listener = e.Listener();
    const MsgRecord ok{listener->GetId(), 31, 0, 0}, cancel{listener->GetId(), 32, 0, 0};
    e.root->ShowNoteBoard("wait", &ok, &cancel, 2);
    NoteBoard* board = LastBoard();
    std::vector<int> shown;
    // The loop ends with the first record, and forty steps of 100 ms give twice the 2 seconds
    // needed. The board is still read after the step that brings the record, which works because
    // it fades out before it is destroyed.
    for (int s = 0; s < 40 && listener->received.empty(); ++s) {
        e.Step(100);
        if (shown.empty() || shown.back() != board->GetSeconds()) shown.push_back(board->GetSeconds());
    }
    EXPECT_EQ(shown, (std::vector<int>{2, 1, 0}));
    // Running out counts as Cancel: record 32 comes, and OK's 31 does not.
    EXPECT_EQ(listener->Messages(), std::vector<DWORD>{32});
}

TEST_F(NoteBoardTest, SecondsAboveNinetyNineCountFromNinetyNine) {
    // The limit is already in force when the board is shown, before any time has passed.
    e.root->ShowNoteBoard("x", nullptr, nullptr, 250);
    EXPECT_EQ(LastBoard()->GetSeconds(), 99);
}

TEST_F(NoteBoardTest, SystemDetailsBoardShowsWithoutButtons) {
    e.root->ShowSystemDetails();
    NoteBoard* board = LastBoard();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->GetTextObject()->GetFrameWidth(), 300);
    EXPECT_EQ(board->GetTextObject()->GetFrameHeight(), 200);
    EXPECT_EQ(board->GetOkButton(), nullptr);
    EXPECT_EQ(board->GetCountdown(), nullptr);
    // 0x8000 is the same green background as the 32768 that IsText compares with.
    EXPECT_EQ(board->GetTextObject()->GetPixelColor(5, 150), 0x8000u);
    EXPECT_TRUE(IsText(board->GetTextObject(), 14, 25));  // the first figure's line
    for (int s = 0; s < 12; ++s) e.Step(30);
    EXPECT_DOUBLE_EQ(board->GetTextObject()->GetOpacity(), 1.0);
}

}  // namespace
