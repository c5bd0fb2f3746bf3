// The control base: what reaches the body and what the control answers itself.
#include "engine/controls/Control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/controls/tests/ControlsTestSupport.h"
#include "engine/core/LinkFlags.h"
#include "engine/core/ObjectFlags.h"
#include "engine/core/ObjectModule.h"
#include "engine/graphics/TextObject.h"

using namespace ctltest;

namespace {

// Checks how a control shares its work with the body it may carry. SetBody ties the two with link
// flags, and those flags decide whether a getter answers for the body or for the control. The
// control and the body get different sizes and places, so each expected number shows which of them
// answered. Calls written with BaseObject:: go past the control's own versions and reach its own
// state. ProbeControl notes each message before passing it on, which lets the last test see the
// enable and disable notices.
class ProbeControl : public Control {
public:
    DWORD OnMessage(MsgRecord* rec) override {
        messages.push_back(rec->message);
        return Control::OnMessage(rec);
    }
    std::vector<DWORD> messages;
};

struct ControlTest : ::testing::Test {
    ProbeControl* MakeControl() {
        ProbeControl* c = e.Add(new ProbeControl());
        // Sizes the control's own record. The 10 x 12 differs from the 30 x 20 of the body on
        // purpose of telling them apart in the getter tests.
        c->BaseObject::SetSize(10, 12);
        c->SetPos(100, 50);
        return c;
    }
    // A 30 x 20 canvas placed at (300, 200).
    TextObject* MakeBody() {
        TextObject* t = e.root->CreateTextObject(30, 20, 0xffffff);
        t->SetPos(300, 200);
        return t;
    }
    Engine e;
};

TEST_F(ControlTest, WithoutABodyItAnswersForItself) {
    ProbeControl* c = MakeControl();
    EXPECT_EQ(c->GetKind(), 4u);
    // Without a body the control returns itself and not null, so a caller can use the result
    // directly.
    EXPECT_EQ(c->GetBody(), c);
    EXPECT_DOUBLE_EQ(c->GetX(), 100);
    EXPECT_DOUBLE_EQ(c->GetWidth(), 10);
    // Positions are centres: 100 - 10 / 2 = 95.
    EXPECT_DOUBLE_EQ(c->GetLeft(), 95);
    c->SetInputEnabled(true);
    EXPECT_TRUE(c->IsInputEnabled());
    c->AddFlags(0x10000000);
    EXPECT_EQ(c->GetFlags() & 0x10000000, 0x10000000u);
    EXPECT_FALSE(c->IsHitTransparent());
    TextObject* child = MakeBody();
    EXPECT_EQ(c->AttachChild(child, LF_MOVE), 1u);
    // With no body the child hangs on the control itself; with one it goes to the body, as a later
    // test shows.
    EXPECT_EQ(child->GetParent(), c);
}

TEST_F(ControlTest, GettersAnswerForTheBodyOnlyWhenItsLinkCarriesTheChange) {
    // Place needs LF_MOVE and size needs LF_SIZE, while the edges need both. With LF_MOVE alone x
    // is the body's 300, but left and right stay at the control's 100 - 5 and 100 + 5. With both
    // flags they are 300 - 15 and 300 + 15.
    struct Row {
        const char* name;
        DWORD link;
        double x, width, left, right;
        bool visible;
    } rows[] = {
        {"everything follows: the body answers", LINK_FOLLOW_ALL, 300, 30, 285, 315, true},
        {"moved but not sized: the body's place, the control's size", LF_MOVE, 300, 10, 95, 105, false},
        {"sized but not moved: the control's place", LF_SIZE, 100, 30, 95, 105, false},
        {"shown but not hidden with it: the control's visibility", LF_SHOW | LF_MOVE | LF_SIZE, 300, 30, 95,
         315, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ProbeControl* c = MakeControl();
        TextObject* body = MakeBody();
        // Only the body is shown, never the control, so a visible answer can come from the body
        // alone. That happens only in the row where everything follows.
        body->Show();
        c->SetBody(body, row.link);
        EXPECT_EQ(c->GetBody(), body);
        EXPECT_DOUBLE_EQ(c->GetX(), row.x);
        EXPECT_DOUBLE_EQ(c->GetWidth(), row.width);
        EXPECT_DOUBLE_EQ(c->GetLeft(), row.left);
        EXPECT_DOUBLE_EQ(c->GetRight(), row.right);
        EXPECT_EQ(c->IsVisible() != 0, row.visible);
        // Bindings always follow; the control carries the body mark.
        EXPECT_EQ(c->BaseObject::GetChildFlags(body->GetId()), row.link | LF_BINDINGS);
        EXPECT_TRUE(c->IsHitTransparent());
        e.root->DestroyObject(c, FALSE);
    }
}

// A control answering with its body's layer and depth is placed in the draw
// list by them: an object placed later is ordered by the body's values of
// that moment, also when neither the control nor the body was refreshed.
TEST_F(ControlTest, OthersArePlacedByTheBodysDepthOfTheMoment) {
    // The changes are plain function pointers, which the lambdas convert to because they capture
    // nothing. The second argument is the depth of the other object, so that a change can go above
    // it.
    struct Row {
        const char* name;
        void (*change)(TextObject* body, double top);
    } rows[] = {
        {"body's depth raised", [](TextObject* body, double top) { body->SetZ(top + 100); }},
        {"body's layer raised", [](TextObject* body, double) { body->SetLayer(3); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ProbeControl* c = MakeControl();
        TextObject* body = MakeBody();
        body->Show();
        c->SetBody(body, LINK_FOLLOW_ALL);
        // The body starts 100 below the control's own depth, so the control is first placed low in
        // the list and the later raise has to make a difference.
        body->SetZ(c->BaseObject::GetZ() - 100);
        c->BaseObject::Show();
        c->Refresh();
        TextObject* other = MakeBody();
        other->Show();
        row.change(body, other->GetZ());
        // Only the other object is refreshed. Its new place must come from the body's present
        // values, not from those the control was placed with.
        other->Refresh();
        auto list = e.om->GetDrawList();
        // Gives the index in the draw list, or the list size when the object is not in it.
        auto at = [&](BaseObject* o) { return std::find(list.begin(), list.end(), o) - list.begin(); };
        // Without this check a control missing from the list would get the largest index and pass
        // the comparison below.
        ASSERT_NE(at(c), static_cast<long>(list.size()));
        EXPECT_LT(at(other), at(c));
        e.root->DestroyObject(other, FALSE);
        e.root->DestroyObject(c, FALSE);  // the body with it
    }
}

TEST_F(ControlTest, SettersAndChildrenGoToTheBody) {
    ProbeControl* c = MakeControl();
    TextObject* body = MakeBody();
    c->SetBody(body, LINK_FOLLOW_ALL);
    // Kept to show afterwards that the setters changed the body and left the control's own flags
    // alone.
    const DWORD ownFlags = c->BaseObject::GetFlags();
    c->SetInputEnabled(true);
    c->AddFlags(OF_PIXEL_HIT);
    c->SetTopmost();
    EXPECT_TRUE(body->IsInputEnabled());
    EXPECT_TRUE(c->IsInputEnabled());
    EXPECT_EQ(body->GetFlags() & OF_PIXEL_HIT, static_cast<DWORD>(OF_PIXEL_HIT));
    EXPECT_EQ(body->GetLayer(), kLayerTopmost);
    EXPECT_EQ(c->BaseObject::GetFlags(), ownFlags);

    TextObject* child = MakeBody();
    c->AttachChild(child, LF_MOVE);
    // The child was attached through the control, yet its parent is the body, and the control
    // still reports the child's link flags.
    EXPECT_EQ(child->GetParent(), body);
    EXPECT_TRUE(body->HasChild(child->GetId()));
    EXPECT_EQ(c->GetChildFlags(child->GetId()), static_cast<DWORD>(LF_MOVE));
    // The body's own link is still reported from the control's list.
    EXPECT_EQ(c->GetChildFlags(body->GetId()), LINK_FOLLOW_ALL | LF_BINDINGS);
    c->DetachChild(child->GetId());
    EXPECT_FALSE(body->HasChild(child->GetId()));
    // Detaching a child through the control leaves the link to the body in place.
    EXPECT_EQ(c->GetBody(), body);

    // The control moves, the body with it.
    c->MoveBy(5, 0);
    // The body started at x 300 and moves by the same 5 as the control.
    EXPECT_DOUBLE_EQ(body->GetX(), 305);
}

TEST_F(ControlTest, ASecondBodyReplacesTheFirstWhichLivesOn) {
    ProbeControl* c = MakeControl();
    TextObject* first = MakeBody();
    TextObject* second = MakeBody();
    // Ids are kept because a pointer may not be used once its object is destroyed; looking up the
    // id tells whether the object still exists.
    const DWORD firstId = first->GetId();
    c->SetBody(first, LINK_FOLLOW_ALL);
    c->SetBody(second, LINK_FOLLOW_ALL);
    EXPECT_EQ(c->GetBody(), second);
    // The first body loses both sides of the link, the entry in the control's list and its parent,
    // but remains registered as an object.
    EXPECT_FALSE(c->BaseObject::HasChild(firstId));
    EXPECT_EQ(first->GetParent(), nullptr);
    EXPECT_EQ(e.om->GetObjectById(firstId), first);
    // The control goes, its body with it; the first body stays.
    const DWORD secondId = second->GetId();
    e.root->DestroyObject(c, FALSE);
    // The second body was still linked and went with the control, while the replaced one no longer
    // depends on it.
    EXPECT_EQ(e.om->GetObjectById(secondId), nullptr);
    EXPECT_EQ(e.om->GetObjectById(firstId), first);
}

TEST_F(ControlTest, ABodyDestroyedAloneLeavesTheControlWithoutOne) {
    ProbeControl* c = MakeControl();
    TextObject* body = MakeBody();
    c->SetBody(body, LINK_FOLLOW_ALL);
    e.root->DestroyObject(body, FALSE);
    // The control notices the loss and answers for itself again, with its own x of 100.
    EXPECT_EQ(c->GetBody(), c);
    EXPECT_DOUBLE_EQ(c->GetX(), 100);
    e.root->DestroyObject(c, FALSE);  // nothing left to free twice
}

TEST_F(ControlTest, SetEnabledSwitchesTheBodysInputAndTellsTheControl) {
    ProbeControl* c = MakeControl();
    TextObject* body = MakeBody();
    c->SetBody(body, LINK_FOLLOW_ALL);
    // Both inputs are switched on first, so that the next checks can show that SetEnabled turns
    // off the body's and leaves the control's own on.
    c->BaseObject::SetInputEnabled(true);
    body->SetInputEnabled(true);
    c->SetEnabled(false);
    EXPECT_FALSE(body->IsInputEnabled());
    EXPECT_TRUE(c->BaseObject::IsInputEnabled());
    // The whole list is compared: attaching the body and switching inputs sent the control no
    // message, and disabling sent exactly one.
    EXPECT_EQ(c->messages, std::vector<DWORD>{EM_CONTROL_DISABLED});
    c->SetEnabled(true);
    EXPECT_TRUE(body->IsInputEnabled());
    EXPECT_EQ(c->messages.back(), static_cast<DWORD>(EM_CONTROL_ENABLED));
}

}  // namespace
