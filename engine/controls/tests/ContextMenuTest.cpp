// The popup menu: items stacked in its frame, chosen with the pointer, and
// the menu going away when the keyboard focus leaves it.
#include "engine/controls/ContextMenu.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/controls/tests/ControlsTestSupport.h"
#include "engine/graphics/TextObject.h"

using namespace ctltest;

namespace {

// Covers the layout of a popup menu, choosing and disabling its items, and when it hides. MakeMenu
// hands back a menu that is shown, focused and stepped; the hiding test needs that focus, since it
// checks what happens when the focus goes away. The click records all go to one listener with a
// different message per item, so the message list tells which item was chosen. The coordinates in
// the tests follow from the frame corner, a margin of 2 and the item size.
struct ContextMenuTest : ::testing::Test {
    ContextMenuTest() { listener = e.Listener(); }
    // Three items of 80 x 20 ("a", "b", "c" -> messages 1, 2, 3); the frame's
    // top-left corner at (100, 100).
    ContextMenu* MakeMenu() {
        ContextMenu* m = e.Add(new ContextMenu());
        m->Create(80, 20, 12, 0xffffff);
        const char* captions[] = {"a", "b", "c"};
        for (DWORD i = 0; i < 3; ++i) {
            // The message is the index plus one, so choosing item 1, "b", shows up as 2.
            const MsgRecord click{listener->GetId(), i + 1, 0, 0};
            EXPECT_NE(m->AddItem(captions[i], &click, 0), nullptr);
        }
        // SetPos takes the centre. The width is 80 + 2 * 2 = 84 and the height 3 * 20 + 2 * 2 =
        // 64, so half of each is added to the corner.
        m->SetPos(100 + 42, 100 + 32);  // 84 x 64 with the margins
        m->Show();
        m->Refresh();
        m->SetKeyboardFocus(m->GetId());
        e.Step();
        return m;
    }
    RecObject* listener = nullptr;
    // The constructor body runs after both members are built, so it can use the engine although
    // that is declared last.
    Engine e;
};

TEST_F(ContextMenuTest, ItemsStackInsideTheFrame) {
    ContextMenu* m = MakeMenu();
    EXPECT_DOUBLE_EQ(m->GetWidth(), 84);
    EXPECT_DOUBLE_EQ(m->GetHeight(), 64);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ContextMenuItem* item = m->GetItem(i);
        ASSERT_NE(item, nullptr);
        EXPECT_DOUBLE_EQ(item->GetX(), 100 + 40 + 2);
        // The item centres are 20 apart: 112, 132 and 152. The click points in the other tests are
        // taken from these.
        EXPECT_DOUBLE_EQ(item->GetY(), 100 + 10 + 2 + 20 * i);
        EXPECT_TRUE(item->IsVisible());
        EXPECT_GT(item->GetZ(), m->GetZ());
    }
    // An index past either end and an unknown caption give null instead of failing.
    EXPECT_EQ(m->GetItem(3), nullptr);
    EXPECT_EQ(m->GetItem(-1), nullptr);
    EXPECT_EQ(m->FindItem("b"), m->GetItem(1));
    EXPECT_EQ(m->FindItem("z"), nullptr);
    EXPECT_EQ(m->GetBody()->IsVisible(), 1);
    EXPECT_EQ(dynamic_cast<TextObject*>(m->GetBody())->GetPixelColor(0, 0), 0u);  // the black frame
}

TEST_F(ContextMenuTest, APointerClickChoosesAnItemAndTheMenuStays) {
    ContextMenu* m = MakeMenu();
    e.MoveTo(142, 132);  // over "b"
    TextObject* b = m->GetItem(1)->GetTextObject();
    EXPECT_EQ(b->GetPixelColor(0, 0), 0xbb5b6cu);  // the hover border
    e.ClickAt(142, 132);
    EXPECT_EQ(listener->Messages(), std::vector<DWORD>{2});
    EXPECT_TRUE(m->IsVisible());
    // The centre of "a". The menu did not close after the first choice, so a second one works
    // without showing it again.
    e.ClickAt(142, 112);
    EXPECT_EQ(listener->Messages(), (std::vector<DWORD>{2, 1}));
}

TEST_F(ContextMenuTest, TheMenuHidesWhenTheFocusLeavesIt) {
    struct Row {
        const char* name;
        bool pressOutside;
    } rows[] = {{"a press outside the menu", true}, {"the focus given to another object", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ContextMenu* m = MakeMenu();
        if (row.pressOutside) {
            // The frame spans x 100 to 184 and y 100 to 164, so this point is outside it.
            e.ClickAt(500, 500);
        } else {
            m->SetKeyboardFocus(listener->GetId());
            listener->SetFocusable(true);
            // Asked for again now that the listener is focusable. Only the state after the step is
            // checked, so the test does not tell which request moved the focus.
            m->SetKeyboardFocus(listener->GetId());
            e.Step();
        }
        EXPECT_FALSE(m->IsVisible());
        EXPECT_FALSE(m->GetItem(0)->IsVisible());
        // Losing the focus closes the menu without choosing an item.
        EXPECT_TRUE(listener->received.empty());
        // The listener is shared by the rows, so its setting is put back before the next one.
        listener->SetFocusable(false);
        e.root->DestroyObject(m, FALSE);
    }
}

TEST_F(ContextMenuTest, ItemsOfOneRecordAreDisabledTogether) {
    ContextMenu* m = MakeMenu();
    const MsgRecord twice{listener->GetId(), 2, 0, 0};
    // A fourth item, index 3, with the same receiver and message as "b". Items are matched by
    // those two values, so one call reaches both.
    m->AddItem("b2", &twice, 0);
    e.Step();
    m->EnableItemsFor(listener->GetId(), 2, false);
    EXPECT_FALSE(m->GetItem(1)->IsInputEnabled());
    EXPECT_FALSE(m->GetItem(3)->IsInputEnabled());
    EXPECT_TRUE(m->GetItem(0)->IsInputEnabled());
    EXPECT_DOUBLE_EQ(m->GetItem(1)->GetTextObject()->GetOpacity(), 0.3);
    // Read from the item, because the fourth item makes the frame taller and the positions worked
    // out for three need not hold.
    const LONG x = static_cast<LONG>(m->GetItem(1)->GetX()), y = static_cast<LONG>(m->GetItem(1)->GetY());
    e.ClickAt(x, y);
    EXPECT_TRUE(listener->received.empty());
    m->EnableItemsFor(listener->GetId(), 2, true);
    // A move of one pixel comes first, so the item sees the pointer again after being enabled.
    e.MoveTo(x + 1, y);
    e.ClickAt(x, y);
    EXPECT_EQ(listener->Messages(), std::vector<DWORD>{2});
}

TEST_F(ContextMenuTest, AMenuWithoutItemsHides) {
    ContextMenu* m = e.Add(new ContextMenu());
    m->Create(80, 20, 12, 0xffffff);
    m->Show();
    m->Layout();
    // Laying out an empty menu hides it even though Show was called just before.
    EXPECT_FALSE(m->IsVisible());
    EXPECT_EQ(m->GetItem(0), nullptr);
}

}  // namespace
