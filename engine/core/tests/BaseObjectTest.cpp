/*
 * Checks the base object's geometry, links between parent and child, event bindings, default
 * message handling, hit testing and lifetime. Many tests use objects on the stack that are never
 * registered; these have id 0, which is how a lone child's link flags are looked up. Tests that
 * need ids, events or the registry create objects through Make or AddObject, and the object module
 * then owns them. TestObject records refreshes and received messages, so a test changes or
 * messages one object and reads the effect from it or from its relatives.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

#include "engine/core/InputState.h"
#include "engine/core/tests/ObjectTestSupport.h"

using namespace enginetest;

namespace {

class BaseObjectTest : public ::testing::Test, public ObjectFixture {};

TEST_F(BaseObjectTest, NewObjectDefaults) {
    BaseObject obj;
    EXPECT_EQ(obj.GetX(), -100000.0);
    EXPECT_EQ(obj.GetY(), -100000.0);
    EXPECT_EQ(obj.IsVisible(), 0);
    EXPECT_EQ(obj.GetOpacity(), 1.0);
    EXPECT_EQ(obj.GetLayer(), 0u);
    EXPECT_EQ(obj.GetKind(), 1u);
    EXPECT_FALSE(obj.IsRegistered());
    EXPECT_EQ(obj.GetName(), nullptr);
    obj.Refresh();  // unregistered: nothing happens
    obj.BringToFront();
    MsgRecord rec{1, 2, 0, 0};
    // An unregistered object answers 0; the registered ones in DefaultOnMessage answer 1 to every
    // message, even an unknown one.
    EXPECT_EQ(obj.SendEvent(&rec), 0u);
}

// Each change of the parent reaches a child only through its link flag.
TEST_F(BaseObjectTest, LinkFlagPropagation) {
    // Every case starts with the parent at (100, 100) and the child at (10, 20), size 4 x 2, z 2.
    // The change is made to the parent alone and followed inspects the child, so expected values
    // come from the child's start: a move by (5, 7) gives (15, 27), and setting the parent to (0,
    // 0) passes on its step of -100, not the new position.
    struct Case {
        const char* what;
        DWORD flag;
        std::function<void(BaseObject&)> change;
        std::function<bool(TestObject&)> followed;
    } cases[] = {
        {"move", LF_MOVE, [](BaseObject& p) { p.MoveBy(5, 7); },
         [](TestObject& c) { return c.GetX() == 15 && c.GetY() == 27; }},
        {"set pos", LF_MOVE, [](BaseObject& p) { p.SetPos(0, 0); },
         [](TestObject& c) { return c.GetX() == 10 - 100 && c.GetY() == 20 - 100; }},
        {"rotate", LF_ROTATE, [](BaseObject& p) { p.RotateBy(90); },
         [](TestObject& c) {
             // The child starts at offset (-90, -80) from the parent. A turn by 90 degrees with y
             // down maps (dx, dy) to (dy, -dx), giving (-80, 90) and so (20, 190). The tolerance
             // is needed because the engine's pi is rounded.
             return c.GetAngle() == 90 && std::fabs(c.GetX() - 20) < 0.1 && std::fabs(c.GetY() - 190) < 0.1;
         }},
        {"opacity", LF_OPACITY, [](BaseObject& p) { p.SetOpacity(0.25); },
         [](TestObject& c) { return c.GetOpacity() == 0.25; }},
        {"input", LF_INPUT, [](BaseObject& p) { p.SetInputEnabled(true); },
         [](TestObject& c) { return c.IsInputEnabled(); }},
        {"scale", LF_SCALE, [](BaseObject& p) { p.Scale(2, 3); },
         [](TestObject& c) { return c.GetWidth() == 8 && c.GetHeight() == 6; }},
        {"size", LF_SIZE, [](BaseObject& p) { p.SetSize(9, 9); },
         [](TestObject& c) { return c.GetWidth() == 9 && c.GetHeight() == 9; }},
        {"clip", LF_CLIP,
         [](BaseObject& p) {
             p.SetClipRect(RECT{1, 2, 3, 4});
         },
         [](TestObject& c) {
             RECT r;
             return (c.GetFlags() & OF_CLIP) && c.GetRect(&r)->right == 3;
         }},
        {"depth", LF_DEPTH, [](BaseObject& p) { p.MoveZ(3); }, [](TestObject& c) { return c.GetZ() == 5.0; }},
        {"bring to front", LF_DEPTH, [](BaseObject& p) { p.SetZ(p.GetZ() + 10); },
         [](TestObject& c) { return c.GetZ() == 12.0; }},
        {"refresh", LF_REFRESH, [](BaseObject& p) { p.Refresh(); },
         [](TestObject& c) { return c.refreshes == 1; }},
        {"forward", LF_FORWARD,
         [](BaseObject& p) {
             MsgRecord rec{p.GetId(), 77, 0, 0};
             p.ForwardToChildren(&rec);
         },
         [](TestObject& c) { return c.received.size() == 1 && c.received[0].message == 77; }},
        {"hide", LF_HIDE, [](BaseObject& p) { p.Hide(); }, [](TestObject& c) { return c.IsVisible() == 0; }},
        {"show", LF_SHOW,
         [](BaseObject& p) {
             p.Hide();
             p.Show();
         },
         [](TestObject& c) { return c.IsVisible() == 1 && c.GetChildFlags(0) == 0; }},
        {"visibility", LF_VISIBILITY, [](BaseObject& p) { p.Hide(); },
         [](TestObject& c) { return c.IsVisible() == 0; }},
        {"bindings", LF_BINDINGS, [](BaseObject& p) { p.BindEvent(EM_LBUTTON_CLICK, 5, 80001106, 0, 0); },
         [](TestObject& c) { return c.FindBinding(EM_LBUTTON_CLICK) != nullptr && c.IsInputEnabled(); }},
    };
    for (const Case& c : cases) {
        // The unlinked run attaches with flags 0 and expects the same check to fail, which proves
        // that the flag carries the change and not the attachment itself.
        for (bool linked : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (linked ? " linked" : " not linked"));
            BaseObject parent;
            TestObject child;
            parent.SetPos(100, 100);
            child.SetPos(10, 20);
            child.SetSize(4, 2);
            child.SetZ(2);
            // For the show case the child has to start hidden; were it visible already, the
            // unlinked run would look as if it had followed.
            if (c.flag != LF_SHOW) child.Show();
            parent.AttachChild(&child, linked ? c.flag : 0);
            c.change(parent);
            EXPECT_EQ(c.followed(child), linked);
            parent.DetachChild(child.GetId());
        }
    }
}

// With LF_VISIBILITY, hiding the parent marks the link of a child it really hid, and showing the
// parent brings back only marked children. A child that was hidden on its own account therefore
// stays hidden. LF_HIDE hides without a mark, so a later show does not restore the child, while
// LF_SHOW shows it with or without one.
TEST_F(BaseObjectTest, ShowAndHideMarks) {
    struct Case {
        const char* what;
        DWORD flags;
        bool childVisibleBefore;
        bool hiddenAfterHide;
        bool marked;
        bool visibleAfterShow;
    } cases[] = {
        {"visible child is hidden and marked", LF_VISIBILITY, true, true, true, true},
        {"hidden child is not marked and stays hidden", LF_VISIBILITY, false, true, false, false},
        {"show always shows", LF_VISIBILITY | LF_SHOW, false, true, false, true},
        {"hide always hides", LF_HIDE, true, true, false, false},
        {"hide wins over visibility", LF_HIDE | LF_VISIBILITY, true, true, false, false},
        {"no link", 0, true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BaseObject parent;
        TestObject child;
        if (c.childVisibleBefore) child.Show();
        parent.Show();
        parent.AttachChild(&child, c.flags);
        parent.Hide();
        EXPECT_EQ(child.IsVisible() == 0, c.hiddenAfterHide);
        EXPECT_EQ((parent.GetChildFlags(0) & LF_HIDDEN_BY_PARENT) != 0, c.marked);
        parent.Show();
        EXPECT_EQ(child.IsVisible() == 1, c.visibleAfterShow);
        // Showing the parent uses the mark up, so a later hide starts from a clean link.
        EXPECT_EQ(parent.GetChildFlags(0) & LF_HIDDEN_BY_PARENT, 0u);
        EXPECT_EQ(parent.IsVisible(), 1);
    }
}

TEST_F(BaseObjectTest, RotateAround) {
    struct Case {
        double x, y, px, py, da;
        double ex, ey;
    } cases[] = {
        // At 90 degrees the centre ends about 10 pixels above the point (y down).
        {110, 100, 100, 100, 0, 110, 100},
        {110, 100, 100, 100, 90, 100, 90},
        {110, 100, 100, 100, -90, 100, 110},
        {110, 100, 100, 100, 180, 90, 100},
        {0, 0, 0, 0, 45, 0, 0},
    };
    for (const Case& c : cases) {
        BaseObject obj;
        obj.SetPos(c.x, c.y);
        // For 90 degrees the offset (10, 0) from the point becomes (0, -10), so the object lands
        // at (100, 90). Its own angle turns by the same amount, even in the last case, where it
        // sits on the point and does not move.
        obj.RotateAround(c.px, c.py, c.da);
        EXPECT_NEAR(obj.GetX(), c.ex, 0.001) << c.da;
        EXPECT_NEAR(obj.GetY(), c.ey, 0.001) << c.da;
        EXPECT_EQ(obj.GetAngle(), c.da);
    }
    // pi is 3.14159: a quarter turn is not exact.
    BaseObject obj;
    obj.SetPos(110, 100);
    obj.RotateAround(100, 100, 90);
    EXPECT_NE(obj.GetX(), 100.0);
    // 90 * 3.14159 / 180 falls about 1.3e-6 short of a true quarter turn, so x ends near
    // 100.0000133. Code that compares turned positions needs a tolerance.
    EXPECT_NEAR(obj.GetX(), 100 + 10 * std::cos(90 * 3.14159 / 180), 1e-12);
}

TEST_F(BaseObjectTest, DepthLayerAndSizeRules) {
    BaseObject obj;
    obj.MoveZ(2e6);
    // MoveZ and SetZ share the same upper limit of 999989.
    EXPECT_EQ(obj.GetZ(), 999989.0);
    obj.SetZ(1e9);
    EXPECT_EQ(obj.GetZ(), 999989.0);
    // The small step above z is not capped, so the result may pass the limit.
    EXPECT_EQ(obj.GetZAbove(), 999989.0 + 1e-7);

    struct Layer {
        // Layers are unsigned, so -3 arrives as 4294967293 and is capped at the top, not raised to
        // 0.
        DWORD in, out;
    } layers[] = {{5, 5}, {1000000, 1000000}, {2000000, 1000000}, {static_cast<DWORD>(-3), 1000000}};
    for (const Layer& l : layers) {
        obj.SetLayer(l.in);
        EXPECT_EQ(obj.GetLayer(), l.out);
    }
    TestObject child;
    obj.AttachChild(&child, 0);
    obj.SetTopmost();
    // SetTopmost goes past the 1000000 at which SetLayer stops, so a topmost object lies above
    // every layer set the ordinary way.
    EXPECT_EQ(obj.GetLayer(), 1000100u);
    EXPECT_EQ(child.GetLayer(), 1000100u);  // whatever the link
    EXPECT_TRUE(child.GetFlags() & OF_TOPMOST);

    // A capped parent does not cap its child's step.
    BaseObject p;
    BaseObject c;
    p.SetZ(999980);
    p.AttachChild(&c, LF_DEPTH);
    // The parent can rise by only 9, from 999980 to 999989, yet the child receives the full step
    // of 100 from its own z of 0. Their distance in depth changes here.
    p.MoveZ(100);
    EXPECT_EQ(p.GetZ(), 999989.0);
    EXPECT_EQ(c.GetZ(), 100.0);
}

// A child linked by LF_SCALE is multiplied by new size over old size: 40/20 and 20/40 turn 10 x 20
// into 20 x 10. A parent of width 0 has no such ratio, so the child takes the new size itself. A
// negative width becomes 0 first, giving factors 0 and 0.25 and a child of 0 x 5.
TEST_F(BaseObjectTest, ResizeScalesOrResizesChildren) {
    struct Case {
        double pw, ph, w, h;
        double cw, ch;  // child after, child starts 10 x 20
        double ew, eh;  // parent after
    } cases[] = {
        {20, 40, 40, 20, 20, 10, 40, 20},  // scaled by 2, 0.5
        {0, 40, 7, 9, 7, 9, 7, 9},         // parent width 0: the child gets the same size
        {20, 40, -5, 10, 0, 5, 0, 10},     // negative is taken as 0
    };
    for (const Case& c : cases) {
        BaseObject parent;
        BaseObject child;
        parent.SetSize(c.pw, c.ph);
        child.SetSize(10, 20);
        parent.AttachChild(&child, LF_SCALE);
        parent.Resize(c.w, c.h);
        EXPECT_EQ(parent.GetWidth(), c.ew);
        EXPECT_EQ(parent.GetHeight(), c.eh);
        EXPECT_EQ(child.GetWidth(), c.cw);
        EXPECT_EQ(child.GetHeight(), c.ch);
    }
}

TEST_F(BaseObjectTest, ClipFollowsMoveOnlyWithBothFlags) {
    BaseObject obj;
    obj.SetPos(0, 0);
    obj.SetClipRect(RECT{0, 0, 10, 10});
    obj.MoveBy(2.7, -1.5);
    RECT r;
    // The clip flag alone leaves the rectangle where it was, though the object has moved.
    EXPECT_EQ(*obj.GetRect(&r), (RECT{0, 0, 10, 10}));
    obj.AddFlags(OF_CLIP_FOLLOWS);
    obj.MoveBy(2.7, -1.5);
    // The exact edges would be 2.7, -1.5, 12.7 and 8.5. Truncation takes the top to -1 and the
    // bottom to 8, so the height shrinks from 10 to 9; repeated fractional moves can change the
    // rectangle's size.
    EXPECT_EQ(*obj.GetRect(&r), (RECT{2, -1, 12, 8}));  // each edge truncated toward zero
}

TEST_F(BaseObjectTest, ChildrenAndNames) {
    TestObject* a = Make(0, 0, 1, 1);
    TestObject* b = Make(0, 0, 1, 1);
    TestObject* c = Make(0, 0, 1, 1);
    // AttachChild returns 1 only for a new link; null, the object itself and a child it already
    // has all give 0.
    EXPECT_EQ(a->AttachChild(nullptr, 0), 0u);
    EXPECT_EQ(a->AttachChild(a, 0), 0u);
    EXPECT_EQ(a->AttachChild(b, LF_MOVE), 1u);
    EXPECT_EQ(a->AttachChild(b, LF_SIZE), 0u);  // already linked: only the flags change
    // The new flags replace the old ones, so LF_MOVE is gone.
    EXPECT_EQ(a->GetChildFlags(b->GetId()), LF_SIZE);
    EXPECT_EQ(b->AttachChild(c, 0), 1u);
    // The search goes down through all levels, here to a grandchild, and never up to a parent.
    EXPECT_TRUE(a->IsOrContains(c->GetId()));
    EXPECT_FALSE(b->IsOrContains(a->GetId()));
    EXPECT_EQ(c->GetParent(), b);

    BaseObject other;
    TestObject* d = Make(0, 0, 1, 1);
    a->AttachChild(d, 0);
    other.AttachChild(d, 0);  // a second parent takes it from the first
    EXPECT_FALSE(a->HasChild(d->GetId()));
    EXPECT_EQ(d->GetParent(), &other);
    other.DetachAllChildren();
    // Detaching clears the child's pointer to its parent as well, not just the parent's list.
    EXPECT_EQ(d->GetParent(), nullptr);

    d->SetName("tile");
    d->SetName("");
    // Null does not clear a name that is already set.
    d->SetName(nullptr);
    EXPECT_STREQ(d->GetName(), "tile");
    EXPECT_EQ(om->FindObjectByName("tile"), d);
    // Lookup by name is case sensitive.
    EXPECT_EQ(om->FindObjectByName("Tile"), nullptr);
}

TEST_F(BaseObjectTest, BindingsDedupeAndRepeatOnChildren) {
    TestObject* obj = Make(0, 0, 1, 1);
    TestObject* body = Make(0, 0, 1, 1);
    // The link must exist before the bindings are made, since a binding is repeated on the
    // children at the moment of BindEvent.
    obj->AttachChild(body, LF_BINDINGS);
    obj->BindEvent(EM_LBUTTON_CLICK, 9, 80001106, 1, 2);
    obj->BindEvent(EM_LBUTTON_CLICK, 9, 80001106, 3, 4);  // same trigger, target, message: dropped
    obj->BindEvent(EM_LBUTTON_CLICK, 9, 80001107, 0, 0);
    obj->BindEvent(EM_SHOW, 9, 5, 0, 0);  // not an input trigger
    EXPECT_EQ(obj->GetBindingCount(), 3u);
    // Only the two click bindings are repeated; EM_SHOW is no input trigger, so it stays on the
    // parent.
    EXPECT_EQ(body->GetBindingCount(), 2u);
    // The first binding wins: the dropped duplicate's parameters 3 and 4 leave no trace.
    EXPECT_EQ(obj->FindBinding(EM_LBUTTON_CLICK)->param1, 1u);
    EXPECT_TRUE(obj->IsInputEnabled());
    EXPECT_TRUE(body->IsInputEnabled());

    std::vector<DWORD> messages;
    // The cursor for FindBindingFrom, which returns the next match and moves the position past it,
    // so one trigger can yield several bindings in the order they were made.
    int pos = 0;
    while (MsgRecord* r = obj->FindBindingFrom(EM_LBUTTON_CLICK, &pos)) messages.push_back(r->message);
    EXPECT_EQ(messages, (std::vector<DWORD>{80001106, 80001107}));
    // The matches sit at indexes 0 and 1. The last search, which finds nothing, leaves the
    // position at 2 instead of running on to the end at 3.
    EXPECT_EQ(pos, 2);

    // Removes every binding of the trigger at once, here both messages.
    obj->UnbindEvent(EM_LBUTTON_CLICK);
    EXPECT_EQ(obj->FindBinding(EM_LBUTTON_CLICK), nullptr);
    EXPECT_TRUE(obj->IsInputEnabled());      // stays
    EXPECT_EQ(body->GetBindingCount(), 2u);  // children keep their copies

    TestObject* plain = Make(0, 0, 1, 1);
    plain->BindEvent(EM_SHOW, 1, 2, 0, 0);
    // Input is switched on by binding an input trigger, not by just any binding.
    EXPECT_FALSE(plain->IsInputEnabled());
    plain->BindEventToSelf(EM_MOUSE_ENTER);
    EXPECT_EQ(plain->FindBinding(EM_MOUSE_ENTER)->target, plain->GetId());
}

TEST_F(BaseObjectTest, DefaultOnMessage) {
    FakeHost host;
    TestObject* obj = Make(100, 100, 10, 10);
    obj->SetDraggable(true);
    EXPECT_EQ(obj->FindBinding(EM_LBUTTON_DRAG)->message, EM_DRAG_MOVE);

    // The snapshot travels as an address in the second message parameter and must stay alive until
    // SendEvent returns. Its dx and dy are steps since the last one, not positions.
    InputState st{};
    st.dx = 3;
    st.dy = -4;
    struct Case {
        DWORD message;
        uintptr_t p2;
        double x, y;
        LONG visible;
        bool refreshed;
    } cases[] = {
        {EM_LBUTTON_DRAG, reinterpret_cast<uintptr_t>(&st), 103, 96, 1, true},
        {EM_DRAG_MOVE, reinterpret_cast<uintptr_t>(&st), 106, 92, 1, true},
        {EM_DRAG_MOVE, 0, 106, 92, 1, false},  // no snapshot: nothing
        {EM_HIDE, 0, 106, 92, 0, true},
        {EM_SHOW, 0, 106, 92, 1, true},
        {12345, 0, 106, 92, 1, false},
    };
    // The cases build on one another and must keep their order: two drags take the object from
    // (100, 100) to (103, 96) and then (106, 92), and the rest expect it to stay there. Refreshes
    // are compared with the count before each message, since the counter is never reset.
    for (const Case& c : cases) {
        int before = obj->refreshes;
        MsgRecord rec{obj->GetId(), c.message, 0, c.p2};
        EXPECT_EQ(obj->SendEvent(&rec), 1u);
        EXPECT_EQ(obj->GetX(), c.x) << c.message;
        EXPECT_EQ(obj->GetY(), c.y) << c.message;
        EXPECT_EQ(obj->IsVisible(), c.visible) << c.message;
        EXPECT_EQ(obj->refreshes > before, c.refreshed) << c.message;
    }

    // The handler releases the parameter with free, so the block has to come from malloc. It
    // belongs to the message once sent and must not be used afterwards.
    void* block = std::malloc(32);
    MsgRecord freeRec{obj->GetId(), EM_FREE_PARAM, reinterpret_cast<uintptr_t>(block), 0};
    EXPECT_EQ(obj->SendEvent(&freeRec), 1u);  // freed: the leak checker would tell otherwise
    MsgRecord freeNull{obj->GetId(), EM_FREE_PARAM2, 0, 0};
    EXPECT_EQ(obj->SendEvent(&freeNull), 1u);

    obj->SetDraggable(false);
    EXPECT_EQ(obj->FindBinding(EM_LBUTTON_DRAG), nullptr);
    // Turning dragging off removes the drag binding but keeps the button binding that
    // SetDraggable(true) had added.
    EXPECT_NE(obj->FindBinding(EM_LBUTTON_DOWN), nullptr);
}

TEST_F(BaseObjectTest, PressConfinesTheCursorToTheClipRectangle) {
    FakeHost host;
    TestObject* obj = Make(100, 100, 10, 10);
    MsgRecord down{obj->GetId(), EM_LBUTTON_DOWN, 0, 0};
    MsgRecord up{obj->GetId(), EM_LBUTTON_UP, 0, 0};
    obj->SendEvent(&down);
    EXPECT_TRUE(host.clipCalls.empty());  // without OF_CLIP and OF_CONFINE_CURSOR nothing happens

    obj->SetClipRect(RECT{10, 20, 300, 400});
    obj->AddFlags(OF_CONFINE_CURSOR);
    // Stands for the cursor limits in force before the press. The press saves them and the release
    // puts them back, which the second clip call shows.
    host.clip = RECT{0, 0, 1280, 1024};
    obj->SendEvent(&down);
    ASSERT_EQ(host.clipCalls.size(), 1u);
    // The clip rectangle is in window coordinates and the cursor's limits are in screen
    // coordinates, so (100, 50) is added to both corners.
    EXPECT_EQ(host.clipCalls[0], (RECT{110, 70, 400, 450}));  // offset by the window's screen origin
    obj->SendEvent(&up);
    ASSERT_EQ(host.clipCalls.size(), 2u);
    EXPECT_EQ(host.clipCalls[1], (RECT{0, 0, 1280, 1024}));
}

// Left and top edges belong to an object, right and bottom do not. For a turned object the point
// is turned back around the centre first: at 30 degrees (116, 90) has offset (16, -10), which
// becomes about (18.9, -0.7) and lies within 20 and 5, though it misses the unturned rectangle.
TEST_F(BaseObjectTest, HitTest) {
    FakeFrame frame(10, 5);
    // Stretched over 40 x 10, each pixel of the frame covers 4 x 2 units. The point (80, 95) thus
    // falls on the transparent pixel (0, 0), and (100, 100) on the opaque (5, 2).
    frame.SetTransparent(0, 0);
    struct Case {
        const char* what;
        double w, h, angle;
        DWORD flags;
        LONG x, y;
        bool hit;
    } cases[] = {
        // A 40 x 10 object centred at (100, 100): {80, 95, 120, 105}.
        {"inside", 40, 10, 0, 0, 119, 104, true},
        {"right edge is outside", 40, 10, 0, 0, 120, 100, false},
        {"left edge is inside", 40, 10, 0, 0, 80, 95, true},
        {"rotated: point of the turned rectangle", 40, 10, 90, 0, 100, 118, true},
        {"rotated: point of the unturned rectangle", 40, 10, 90, 0, 118, 100, false},
        {"rotated 30: far corner region", 40, 10, 30, 0, 116, 90, true},
        {"clip rejects", 40, 10, 0, OF_CLIP, 110, 100, false},
        {"clip accepts", 40, 10, 0, OF_CLIP, 100, 100, true},
        {"pixel: opaque", 40, 10, 0, OF_PIXEL_HIT, 100, 100, true},
        {"pixel: transparent corner", 40, 10, 0, OF_PIXEL_HIT, 80, 95, false},
        {"pixel: outside the bounds", 40, 10, 0, OF_PIXEL_HIT, 121, 100, false},
        {"pixel: zero width is never hit", 0, 10, 0, OF_PIXEL_HIT, 100, 100, false},
        {"pixel: rotated", 40, 10, 90, OF_PIXEL_HIT, 100, 110, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestObject obj(&frame);
        obj.SetPos(100, 100);
        obj.SetSize(c.w, c.h);
        obj.SetAngle(c.angle);
        // This rectangle cuts through the object: x = 100 lies inside it, x = 110 is past its
        // right edge at 105, though still on the object.
        if (c.flags & OF_CLIP) obj.SetClipRect(RECT{90, 90, 105, 110});
        obj.AddFlags(c.flags);
        EXPECT_EQ(obj.HitTest(c.x, c.y), c.hit);
    }
    TestObject noFrame;
    noFrame.SetPos(0, 0);
    noFrame.SetSize(10, 10);
    noFrame.AddFlags(OF_PIXEL_HIT);
    // Pixel testing without a frame never hits, even at the object's centre; a frame of size 0 x 0
    // below gives the same answer.
    EXPECT_FALSE(noFrame.HitTest(0, 0));
    FakeFrame empty(0, 0);
    TestObject emptyFrame(&empty);
    emptyFrame.SetPos(0, 0);
    emptyFrame.SetSize(10, 10);
    emptyFrame.AddFlags(OF_PIXEL_HIT);
    EXPECT_FALSE(emptyFrame.HitTest(0, 0));
}

TEST_F(BaseObjectTest, HasFocusWithin) {
    BaseObject a, b, c;
    a.AttachChild(&b, 0);
    b.AttachChild(&c, 0);
    EXPECT_FALSE(a.HasFocusWithin());
    // The focus sits two levels below a, so the search has to go through b, which has none itself.
    c.AddFlags(OF_FOCUSED);
    EXPECT_TRUE(a.HasFocusWithin());
    EXPECT_FALSE(BaseObject().HasFocusWithin());
}

TEST_F(BaseObjectTest, DestroyTakesLinkedChildrenThroughTheRegistry) {
    // Set when the objects are really deleted, which the registry lookups alone could not prove.
    bool childGone = false, keptGone = false;
    TestObject* parent = Make(50, 50, 10, 10);
    TestObject* child = new TestObject(nullptr, &childGone);
    TestObject* kept = new TestObject(nullptr, &keptGone);
    om->AddObject(child, parent);
    om->AddObject(kept, parent);
    parent->AttachChild(child, LF_DESTROY);
    parent->AttachChild(kept, LF_MOVE);
    // The ids are read first because the child's pointer is dead once the parent is destroyed.
    DWORD childId = child->GetId(), keptId = kept->GetId();
    // Only the LF_DESTROY link takes a child along. The child linked by LF_MOVE loses its parent
    // but stays registered, and must be destroyed by its own id.
    om->DestroyObject(parent->GetId());
    EXPECT_TRUE(childGone);
    EXPECT_EQ(om->GetObjectById(childId), nullptr);
    EXPECT_FALSE(keptGone);
    EXPECT_EQ(kept->GetParent(), nullptr);
    EXPECT_EQ(om->GetObjectById(keptId), kept);
    om->DestroyObject(keptId);
    EXPECT_TRUE(keptGone);
}

TEST_F(BaseObjectTest, OwnerPassesToCreatedObjects) {
    struct Owner : public BaseObject {
        // Called for each object that comes under this owner; it keeps plain pointers and owns
        // nothing.
        void AddOwnedObject(BaseObject* o) override { owned.push_back(o); }
        std::vector<BaseObject*> owned;
    } owner;
    TestObject* creator = Make(0, 0, 1, 1);
    creator->SetOwner(&owner);
    TestObject* made = new TestObject();
    // Registers the new object and passes the creator's owner on to it. The hook has then run
    // twice: for the creator in SetOwner and for the new object here.
    creator->AddObject(made);
    EXPECT_TRUE(made->IsRegistered());
    EXPECT_EQ(made->GetOwner(), &owner);
    EXPECT_EQ(owner.owned, (std::vector<BaseObject*>{creator, made}));
    creator->SetOwner(creator);  // itself: no hook
    EXPECT_EQ(owner.owned.size(), 2u);
}

}  // namespace
