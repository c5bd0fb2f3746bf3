// The engine's message boards and system overlays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/ObjectModule.h"
#include "engine/graphics/TextObject.h"
#include "engine/objects/NoteBoardHook.h"
#include "engine/objects/tests/ObjectsTestSupport.h"

using namespace objtest;

namespace {

class BoardsTest : public ::testing::Test {
protected:
    Engine e;
};

// The message boards are controls: without the controls library linked in
// (as here) there is no maker, and nothing is shown or left behind.
TEST_F(BoardsTest, WithoutTheControlsTheMessageBoardsShowNothing) {
    ASSERT_EQ(MJ_GetNoteBoardMaker(), nullptr);
    const int before = e.om->GetObjectCount();
    e.root->ShowNoteBoard("hello", nullptr, nullptr, 3);
    e.root->ShowSystemDetails();
    e.Step(30);
    EXPECT_EQ(e.om->GetObjectCount(), before);
    EXPECT_EQ(e.om->GetActionCount(), 0);
}

TEST_F(BoardsTest, SystemBoardIsReusedSizedByItsTextAndHiddenAfterItsSeconds) {
    e.root->ShowSystemBoard("hello world", 1);
    TextObject* board = dynamic_cast<TextObject*>(e.root->GetSystemBoard());
    ASSERT_NE(board, nullptr);
    // 15 high x 11 bytes / 2 = 82 wide (under half the view), narrower than
    // the 11 characters of 8: two lines. Both + 20.
    EXPECT_EQ(board->GetFrameWidth(), 82 + 20);
    EXPECT_EQ(board->GetFrameHeight(), 2 * 15 + 20);
    EXPECT_EQ(board->GetLayer(), kLayerTopmost);
    EXPECT_NE(board->FindBinding(EM_LBUTTON_DRAG), nullptr);
    EXPECT_DOUBLE_EQ(board->GetX(), 400);
    for (int s = 0; s < 12; ++s) e.Step(100);
    EXPECT_FALSE(board->IsVisible());  // hidden one second after

    e.root->ShowSystemBoard(std::string(200, 'x').c_str(), 0);
    EXPECT_EQ(e.root->GetSystemBoard(), board);
    EXPECT_EQ(board->GetFrameWidth(), 400 + 20);  // at most half the view
    for (int s = 0; s < 30; ++s) e.Step(100);
    EXPECT_TRUE(board->IsVisible());  // seconds 0: stays

    e.root->ShowSystemBoard(nullptr, 0);  // no text: the content stays
    EXPECT_EQ(board->GetFrameWidth(), 420);
    e.root->HideSystemBoard();
    EXPECT_FALSE(board->IsVisible());
    e.Step(30);
    EXPECT_EQ(e.om->GetActionCount(), 0);  // its fade went with it
}

TEST_F(BoardsTest, SystemNoteRunsOneUpdaterWhileOn) {
    e.root->ShowSystemNote(TRUE);
    TextObject* note = dynamic_cast<TextObject*>(e.root->FindObjectByName(kSystemNoteName));
    ASSERT_NE(note, nullptr);
    EXPECT_DOUBLE_EQ(note->GetX(), 50.0);
    EXPECT_EQ(note->GetLayer(), kLayerTopmost);
    EXPECT_TRUE(note->IsVisible());
    e.Step(30);
    EXPECT_EQ(e.om->GetActionCount(), 1);
    EXPECT_EQ(note->GetPixelColor(1, 1), 0x0000ffu);  // "实体" drawn in red
    e.root->ShowSystemNote(TRUE);                     // again: the earlier updater ends
    e.Step(30);
    EXPECT_EQ(e.om->GetActionCount(), 1);
    EXPECT_EQ(e.root->FindObjectByName(kSystemNoteName), note);
    e.root->ShowSystemNote(FALSE);
    e.Step(30);
    EXPECT_FALSE(note->IsVisible());
    EXPECT_EQ(e.om->GetActionCount(), 0);
}

}  // namespace
