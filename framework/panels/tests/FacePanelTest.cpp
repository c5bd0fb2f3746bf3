/*
 * Tests the emoticon panel at three levels: its grid driven by direct calls and records, the
 * parser of its index, and the panel as the chat box opens it. In the grid tests a hover sets the
 * hovered cell, which places the highlight and the preview, and a pick passes the entry's code to
 * a recording container whose calls are then compared. The index tests feed raw bytes to the
 * parser. The last fixture lets the container build the chat box and its button, then follows the
 * panel, the button and the focus as they open and close together.
 */
#include "framework/panels/FacePanel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/controls/Button.h"
#include "engine/core/InputState.h"
#include "engine/core/ResourceModule.h"
#include "engine/graphics/PictureObject.h"
#include "engine/graphics/TextObject.h"
#include "framework/panels/ChatBox.h"
#include "framework/panels/tests/PanelsTestSupport.h"
#include "framework/panels/tests/SidePanelsTestSupport.h"

using paneltest::CPanelApp;
using paneltest::CRecordingSubSystem;
using paneltest::Engine;

namespace {

// Only these three entries get images. The tests use them where the picture or the code matters,
// and made-up names elsewhere.
const char* const kNames[] = {"微笑", "大笑", "撇嘴"};

// A 10 x 8 panel of cells 32 with spacing 2 (step 36, 360 x 288) centred at
// (400, 300): left 220, top 156; a container to receive the picks.
class FacePanelTest : public ::testing::Test {
protected:
    // The small picture of a name is 32 wide, as wide as a cell, and the large one is 48, the
    // width the preview test expects. The record of calls is cleared last, so that anything the
    // container noted while being added does not count.
    void SetUp() override {
        e.AddImage("vtf向前翻页", 32, 32, 4);
        e.AddImage("vtf向后翻页", 32, 32, 4);
        for (const char* name : kNames) {
            e.AddImage((std::string("vtfs") + name).c_str(), 32, 32);
            e.AddImage((std::string("vtf") + name).c_str(), 48, 48, 3);
        }
        sub = new CRecordingSubSystem();
        sub->SetName(kSubSystemName);
        e.Add(sub);
        sub->calls.clear();
    }
    // Entries from the fourth on are named after their index: entry 3 is "n3" with the code "#n3".
    // Each call makes a further panel and points the fixture at it; the earlier ones are not
    // removed here.
    CFacePanel* Make(int entries) {
        panel = e.Add(new CFacePanel());
        panel->Create(10, 8, 32, 2);
        panel->SetPos(400, 300);
        panel->Show();
        for (int i = 0; i < entries; ++i) {
            const std::string name = i < 3 ? kNames[i] : "n" + std::to_string(i);
            panel->AddFace(name.c_str(), ("#" + name).c_str(), i);
        }
        // Drawn once, after all the entries are in.
        panel->DrawPage();
        return panel;
    }
    // The pointer over cell (c, r), relative to the panel.
    static int At(int cell) { return cell * 36 + 5; }

    Engine e;
    CPanelApp app;
    CRecordingSubSystem* sub = nullptr;
    CFacePanel* panel = nullptr;
};

// Two of the 80 cells belong to the page buttons, which leaves 78. The page count is entries / 78
// + 1, so a last page that is exactly full is followed by an empty one: 77 entries make 1 page, 78
// make 2 and 156 make 3.
TEST_F(FacePanelTest, PagesHoldSeventyEightAndTheButtonsFollowThePage) {
    struct Case {
        int entries;
        int pages;
    };
    const Case cases[] = {{0, 1}, {77, 1}, {78, 2}, {155, 2}, {156, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        Make(c.entries);
        EXPECT_EQ(panel->GetPerPage(), 78);
        EXPECT_EQ(panel->GetPageCount(), c.pages);
        Button* prev = panel->GetPrevButton();
        Button* next = panel->GetNextButton();
        EXPECT_FALSE(prev->IsInputEnabled());
        EXPECT_EQ(next->IsInputEnabled(), c.pages > 1);
        // The buttons sit in the last two cells (cells 78 and 79: row 7, columns 8 and 9).
        EXPECT_EQ(prev->GetX(), 220 + 2 + 8 * 36 + 18);
        // The step of 36 is the cell of 32 with the spacing of 2 on both sides. The centre of cell
        // 79 comes to 220 + 2 + 324 + 18 = 564.
        EXPECT_EQ(next->GetX(), 220 + 2 + 9 * 36 + 18);
        EXPECT_EQ(prev->GetY(), 156 + 2 + 7 * 36 + 18);
        // One or more messages too many are sent on purpose, so the page number must stop at the
        // end instead of running on.
        for (int i = 0; i < c.pages + 1; ++i) {
            MsgRecord rec{panel->GetId(), EM_FACE_PAGE_NEXT, 0, 0};
            panel->OnMessage(&rec);
        }
        EXPECT_EQ(panel->GetPage(), c.pages - 1) << "never past the last page";
        EXPECT_FALSE(next->IsInputEnabled());
        EXPECT_EQ(prev->IsInputEnabled(), c.pages > 1);
        for (int i = 0; i < c.pages + 1; ++i) {
            MsgRecord rec{panel->GetId(), EM_FACE_PAGE_PREV, 0, 0};
            panel->OnMessage(&rec);
        }
        EXPECT_EQ(panel->GetPage(), 0);
    }
}

TEST_F(FacePanelTest, ThePreviewTakesTheCornerAwayFromThePointer) {
    Make(30);
    struct Case {
        int column, row;
        double x, y;
    };
    // Columns 0-2: top-right corner (580 - 36, 156 + 36); any other: top-left (220 + 36, 192).
    const Case cases[] = {{0, 0, 544, 192}, {2, 1, 544, 192}, {3, 0, 256, 192}, {9, 2, 256, 192}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        panel->HoverAt(At(c.column), At(c.row));
        // The cell index is row * columns + column. The last case gives 2 * 10 + 9 = 29, the last
        // of the 30 entries.
        EXPECT_EQ(panel->GetHovered(), c.row * 10 + c.column);
        ASSERT_NE(panel->GetPreviewFrame(), nullptr);
        EXPECT_EQ(panel->GetPreviewFrame()->GetX(), c.x);
        EXPECT_EQ(panel->GetPreviewFrame()->GetY(), c.y);
        EXPECT_TRUE(panel->GetPreviewFrame()->IsVisible());
        EXPECT_EQ(panel->GetPreview()->GetWidth(), 48);
        TextObject* highlight = panel->GetHighlight();
        EXPECT_TRUE(highlight->IsVisible());
        EXPECT_EQ(highlight->GetX(), 220 + c.column * 36 + 18);
        EXPECT_EQ(highlight->GetY(), 156 + c.row * 36 + 18);
    }
    // Past the last entry: the highlight and the preview go.
    panel->HoverAt(At(5), At(5));
    // Cell (5, 5) has the index 55, and only 0 to 29 hold an entry.
    EXPECT_FALSE(panel->GetHighlight()->IsVisible());
    EXPECT_FALSE(panel->GetPreviewFrame()->IsVisible());
}

TEST_F(FacePanelTest, ANarrowGridPutsThePreviewBelowForItsTopRows) {
    Make(30);
    // The centre stays at (400, 300) when the grid changes, so the edges move. Two cells of the 16
    // go to the buttons, and 30 entries then need 30 / 14 + 1 = 3 pages.
    panel->SetGrid(2, 8);  // 72 x 288 at (400, 300): left 364, top 156, bottom 444
    EXPECT_EQ(panel->GetPerPage(), 14);
    EXPECT_EQ(panel->GetPageCount(), 3);
    // With two columns every cell is near the left edge and there is no room to move the preview
    // sideways. It keeps the centre column at 400 and changes its height instead: 408 for row 1,
    // 192 for row 2.
    panel->HoverAt(At(1), At(1));
    EXPECT_EQ(panel->GetPreviewFrame()->GetX(), 364 + 36);
    EXPECT_EQ(panel->GetPreviewFrame()->GetY(), 444 - 36);
    panel->HoverAt(At(0), At(2));
    EXPECT_EQ(panel->GetPreviewFrame()->GetY(), 156 + 36);
}

// The grid covers 0 to 359 across and 0 to 287 down, so 360 and 288 are the first positions
// outside. The -1 cases matter because integer division truncates toward zero: -1 / 36 is 0, which
// would pass for the first column or row if only the cell were checked.
TEST_F(FacePanelTest, PositionsOutsideTheGridOrItsEmoticonsDoNothing) {
    Make(3);
    const std::pair<int, int> outside[] = {{-1, 5}, {5, -1}, {-40, -40}, {360, 5}, {5, 288}, {10000, 10000}};
    for (auto [x, y] : outside) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        panel->HoverAt(x, y);
        // -1 stands for no cell; 0 would be the first emoticon.
        EXPECT_EQ(panel->GetHovered(), -1);
        EXPECT_FALSE(panel->GetHighlight()->IsVisible());
        panel->PickAt(x, y);
        panel->PickToInputAt(x, y);
    }
    // Inside the grid but on no emoticon: past the last entry, and the page-button cells.
    panel->PickAt(At(5), At(0));
    // Cells (8, 7) and (9, 7) have the indexes 78 and 79, the places of the page buttons.
    panel->PickAt(At(8), At(7));
    panel->PickToInputAt(At(9), At(7));
    EXPECT_TRUE(sub->calls.empty());
    // A pick that counted would have hidden the grid, so a visible canvas confirms that none did.
    EXPECT_TRUE(panel->GetCanvas()->IsVisible());
}

TEST_F(FacePanelTest, PicksHandTheCodeToTheContainerAtOnceAndHideTheGrid) {
    Make(3);
    // The hover comes first so that the highlight is showing and its disappearance can be seen.
    panel->HoverAt(At(1), At(0));
    panel->PickAt(At(1), At(0));
    // No step runs between the pick and this check, so the container must have been called from
    // within PickAt. The trailing number is 0 here and 1 for the right press below.
    EXPECT_EQ(sub->calls, std::vector<std::string>{"PutChatText #大笑 0"});
    EXPECT_FALSE(panel->GetCanvas()->IsVisible());
    EXPECT_FALSE(panel->GetHighlight()->IsVisible());
    panel->Show();
    panel->Refresh();
    EXPECT_TRUE(panel->GetCanvas()->IsVisible()) << "showing the panel shows its grid again";

    // A right press through the engine: the position is made relative to the panel.
    sub->calls.clear();
    // The pointer is moved before the press. Screen position (297, 161) less the panel's corner
    // (220, 156) is (77, 5), which is cell 2 of the first row.
    e.input->OnMouseMove(220 + At(2), 156 + At(0), 0);
    e.Step();
    e.input->OnRButtonDown(220 + At(2), 156 + At(0), 0);
    e.Step();
    EXPECT_EQ(sub->calls, std::vector<std::string>{"PutChatText #撇嘴 1"});
}

TEST_F(FacePanelTest, LeavingThePanelHidesOnlyTheHighlight) {
    Make(3);
    panel->HoverAt(At(0), At(0));
    ASSERT_TRUE(panel->GetHighlight()->IsVisible());
    MsgRecord leave{panel->GetId(), EM_MOUSE_LEAVE, 0, 0};
    EXPECT_EQ(panel->OnMessage(&leave), 1u);
    EXPECT_FALSE(panel->GetHighlight()->IsVisible());
    EXPECT_TRUE(panel->GetPreviewFrame()->IsVisible());
    // Moving within one cell changes nothing.
    panel->HoverAt(At(0) + 3, At(0) + 3);
    // The hovered cell outlives the leave record: (5, 5) and (8, 8) are both in cell 0, so the
    // second hover is no change and does not bring the highlight back.
    EXPECT_FALSE(panel->GetHighlight()->IsVisible());
}

// Parts are split at '|' and a name ends at the first '='. The number stops at the first character
// that is no digit, so "1\r\n" gives 1 and "x" gives 0, and a number too large is held at
// 2147483647. An empty name is kept as an entry, while a part without '=' is dropped.
TEST(FaceIndex, EntriesAreReadWithinTheLengthAndPartsWithoutEqualsAreSkipped) {
    struct Case {
        std::string data;
        std::vector<std::pair<std::string, int>> entries;
    };
    const Case cases[] = {
        {"微笑=1|大笑=2", {{"微笑", 1}, {"大笑", 2}}},
        {"微笑=1\r\n|大笑=22\r\n|", {{"微笑", 1}, {"大笑", 22}}},
        {"bad|微笑=x|=5|撇嘴=-3", {{"微笑", 0}, {"", 5}, {"撇嘴", -3}}},
        {"a=99999999999|b", {{"a", 2147483647}}},
        {"", {}},
        {"|||", {}},
        {"a=1=2", {{"a", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        // An exact-size copy: nothing after the last byte, no terminating zero.
        std::vector<BYTE> bytes(c.data.begin(), c.data.end());
        // With no zero after the last byte, the parser can rely only on the length it is given.
        // The empty case passes a length of 0.
        const std::vector<FaceEntry> got = MJ_ParseFaceIndex(bytes.data(), bytes.size());
        ASSERT_EQ(got.size(), c.entries.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(std::string(got[i].name.GetString()), c.entries[i].first);
            // The index holds no code of its own; it is made from the name with '#' in front.
            EXPECT_EQ(std::string(got[i].code.GetString()), "#" + c.entries[i].first);
            EXPECT_EQ(got[i].number, c.entries[i].second);
        }
    }
    // A null pointer gives no entries even when the length claims ten bytes.
    EXPECT_TRUE(MJ_ParseFaceIndex(nullptr, 10).empty());
}

// The chat box with its container inside the view: the emoticon button, the panel above the input bar.
class FaceButtonTest : public FacePanelTest {
protected:
    // This replaces the base set-up instead of extending it: the container is built through the
    // frame, and no emoticon pictures are added. The index goes in before the container, and a
    // step runs before the chat box and the button are looked up by name, since the container
    // makes them. A name that is not found leaves a null pointer.
    void SetUp() override {
        e.AddImage("vtf向前翻页", 32, 32, 4);
        e.AddImage("vtf向后翻页", 32, 32, 4);
        e.AddImage("btnFace", 20, 18, 4);
        e.AddImage("SystemInputBar", 100, 60);
        const std::string index = "微笑=1|大笑=2|撇嘴=3";
        NameKey key;
        // The length passed leaves out the string's terminating zero.
        e.res->AddMemory(&key, "表情索引.text", index.data(), static_cast<DWORD>(index.size()));
        sub = new CRecordingSubSystem();
        frame.SetSubSystem(sub);
        app.pFrame = &frame;
        e.Add(sub);
        const RECT rc{560, 25, 790, 585};
        sub->SetSceneRect(&rc);
        e.Step();
        box = dynamic_cast<CChatBox*>(e.root->FindObjectByName(kChatBoxName));
        button = dynamic_cast<Button*>(e.root->FindObjectByName(kFaceButtonName));
    }
    // Sends the button's message straight to the container. No pointer press is involved, so the
    // focus is not taken away by a click on the way.
    void Toggle() {
        MsgRecord rec{sub->GetId(), EM_SYSBAR_FACE, 0, 0};
        sub->OnMessage(&rec);
        e.Step();
    }
    // Gives the id of the object that holds the keyboard focus; 0 means none.
    DWORD Focus() {
        InputState st{};
        e.root->GetInputState(&st);
        return st.focus;
    }

    CGameFrame frame;
    CChatBox* box = nullptr;
    Button* button = nullptr;
};

TEST_F(FaceButtonTest, TheButtonOpensAndClosesThePanelAndStaysDownWhileItIsOpen) {
    ASSERT_NE(box, nullptr);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(box->GetFacePanel(), nullptr) << "made on first use";
    Toggle();
    CFacePanel* p = box->GetFacePanel();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->IsVisible());
    EXPECT_TRUE(button->IsDown());
    EXPECT_NE(Focus(), 0u);
    EXPECT_EQ(p->GetEntries().size(), 3u) << "filled from the index";
    // Right edge 50 left of the panels' right edge, bottom on the input bar's top.
    EXPECT_EQ(p->GetRight(), 790 - 50);
    // The input bar image is 60 high and the panels end at 585, so the bottom is at 525.
    EXPECT_EQ(p->GetBottom(), 585 - 60);

    Toggle();
    EXPECT_FALSE(p->IsVisible());
    EXPECT_FALSE(button->IsDown());
    Toggle();
    EXPECT_TRUE(p->IsVisible());
    EXPECT_TRUE(button->IsDown());
    // Closing only hides the panel. Opening it again must give the same object, or the index would
    // be read a second time.
    EXPECT_EQ(box->GetFacePanel(), p);
    EXPECT_EQ(p->GetEntries().size(), 3u) << "filled once";
}

TEST_F(FaceButtonTest, LosingTheFocusClosesThePanelUnlessThePointerIsOnTheButton) {
    Toggle();
    CFacePanel* p = box->GetFacePanel();
    ASSERT_NE(p, nullptr);
    // The input state is made by hand with the pointer on the button. The record carries its
    // address, so it has to live until OnMessage returns.
    InputState onButton{};
    onButton.x = static_cast<LONG>(button->GetX());
    onButton.y = static_cast<LONG>(button->GetY());
    // If the panel closed on this record, the click that follows on the button would open it
    // again; it therefore stays open and the button stays down.
    MsgRecord blur{box->GetId(), NM_FACE_PANEL_BLUR, 0, reinterpret_cast<uintptr_t>(&onButton)};
    EXPECT_EQ(box->OnMessage(&blur), 1u);
    EXPECT_TRUE(p->IsVisible()) << "the button's own click closes it";
    EXPECT_TRUE(button->IsDown());

    // A press elsewhere takes the focus away: the panel closes and the button comes up.
    e.Press(100, 100);
    e.Release(100, 100);
    e.Step();
    EXPECT_FALSE(p->IsVisible());
    EXPECT_FALSE(button->IsDown());

    // A focus-loss record with the panel already closed only releases the button.
    button->SetDown(true);
    // This record carries no input state, only 0 in its last field.
    MsgRecord late{box->GetId(), NM_FACE_PANEL_BLUR, 0, 0};
    box->OnMessage(&late);
    EXPECT_FALSE(button->IsDown());
}

}  // namespace
