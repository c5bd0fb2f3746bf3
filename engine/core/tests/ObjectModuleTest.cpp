/*
 * Checks how the object module orders, redraws, hit-tests, messages and destroys the objects
 * registered with it. Tests change an object, usually call Refresh, which places it in the draw
 * list and marks dirty rectangles, and then compare the list or those rectangles. Step runs queued
 * messages and the redraw, whose result arrives as a job recorded by the paint module of the
 * fixture. Jobs and dirty rectangles pile up across setup, so tests that count them first clear
 * both. Registered objects belong to the module, which deletes them on destruction or on its own
 * unload.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "engine/core/InputState.h"
#include "engine/core/tests/EngineTestSupport.h"
#include "engine/core/tests/ObjectTestSupport.h"
#include "engine/core/tests/StubModule.h"

using namespace enginetest;

namespace {

class ObjectModuleTest : public ::testing::Test, public ObjectFixture {
protected:
    std::vector<DWORD> DrawIds() {
        std::vector<DWORD> ids;
        for (BaseObject* o : om->GetDrawList()) ids.push_back(o->GetId());
        return ids;
    }
    // The step comes first because the redraw of whatever setup marked adds a job of its own;
    // clearing before it would leave that job in the list and put every later count off by one.
    void ClearDirty() {
        Step();
        paint->jobs.clear();
    }
};

TEST_F(ObjectModuleTest, RegistrationGivesIdsAndDepths) {
    TestObject* a = Make(10, 10, 4, 4);
    TestObject* b = Make(10, 10, 4, 4);
    EXPECT_EQ(b->GetId(), a->GetId() + 1);
    // The starting depth follows from the id: id 1 gives -9999, id 2 gives -9998. Within a layer a
    // newer object is therefore drawn after an older one until a depth is set.
    EXPECT_EQ(a->GetZ(), a->GetId() - 10000.0);
    EXPECT_EQ(b->GetZ(), a->GetZ() + 1);
    EXPECT_EQ(DrawIds(), (std::vector<DWORD>{a->GetId(), b->GetId()}));
    EXPECT_EQ(om->GetObjectCount(), 2);
    EXPECT_EQ(a->GetGameCore(), core.get());
    EXPECT_EQ(a->GetObjectModule(), om);

    // Notes the id seen inside OnCreate, so the check below fails if AddObject ran the hook before
    // assigning the id.
    struct Hook : public BaseObject {
        void OnCreate() override { idAtCreate = GetId(); }
        DWORD idAtCreate = 0;
    };
    Hook* h = new Hook();
    om->AddObject(h, nullptr);
    EXPECT_EQ(h->idAtCreate, h->GetId());
    EXPECT_EQ(DrawIds().size(), 2u);  // hidden and off screen: not drawn
}

TEST_F(ObjectModuleTest, DrawListOrder) {
    TestObject* a = Make(10, 10, 4, 4, nullptr, 5);
    TestObject* b = Make(10, 10, 4, 4, nullptr, 0);
    TestObject* c = Make(10, 10, 4, 4, nullptr, 5);
    TestObject* d = Make(10, 10, 4, 4, nullptr, 0);
    // Layer decides before depth: b and d in layer 0 come first although a was created before
    // them, and inside each layer the creation order stands.
    EXPECT_EQ(DrawIds(), (std::vector<DWORD>{b->GetId(), d->GetId(), a->GetId(), c->GetId()}));
    EXPECT_EQ(om->IsDrawOrderSorted(), 1);

    // The steps build on each other: each expected order assumes the changes of the steps before
    // it, so a step can't be moved or dropped alone.
    struct Change {
        const char* what;
        std::function<void()> change;
        std::vector<TestObject*> order;
    } changes[] = {
        {"depth below",
         [&] {
             b->SetZ(d->GetZ() + 0.5);
             b->Refresh();
         },
         {d, b, a, c}},
        {"same depth: id decides",
         [&] {
             // With layer and depth equal the lower id is drawn first, so a stays before c and the
             // order doesn't change.
             a->SetZ(c->GetZ());
             a->Refresh();
         },
         {d, b, a, c}},
        {"layer up",
         [&] {
             d->SetLayer(9);
             d->Refresh();
         },
         {b, a, c, d}},
        {"bring to front",
         [&] {
             // Only the object's own layer counts: a passes c in layer 5 but stays below d in
             // layer 9.
             a->BringToFront();
             a->Refresh();
         },
         {b, c, a, d}},
        {"hidden leaves",
         [&] {
             c->Hide();
             c->Refresh();
         },
         {b, a, d}},
        {"disabled leaves", [&] { b->SetEnabled(false); }, {a, d}},
        {"off the view leaves",
         [&] {
             a->SetPos(-500, -500);
             a->Refresh();
         },
         {d}},
        {"back again",
         [&] {
             // Enabling b, like disabling it before, has no Refresh of its own, while the Show of
             // c is followed by one. The object a is still off the view and stays out.
             b->SetEnabled(true);
             c->Show();
             c->Refresh();
         },
         {b, c, d}},
    };
    for (const Change& s : changes) {
        s.change();
        std::vector<DWORD> ids;
        for (TestObject* o : s.order) ids.push_back(o->GetId());
        EXPECT_EQ(DrawIds(), ids) << s.what;
        EXPECT_EQ(om->IsDrawOrderSorted(), 1) << s.what;
    }
    // The list is now {b, c, d} and the answers are one less than the list position: b at 0 gives
    // -1 and d at 2 gives 1. Here -1 means the first entry, not a missing one.
    EXPECT_EQ(om->GetDrawIndex(b->GetId()), -1);
    EXPECT_EQ(om->GetDrawIndex(d->GetId()), 1);
    EXPECT_EQ(om->GetDrawIndex(a->GetId()), 2);  // not listed: length - 1

    // The check reads the copies taken at refresh: a layer changed without a
    // refresh shows up only once the object is refreshed.
    c->SetZ(1e5);
    c->SetLayer(0);
    b->SetZ(2e5);
    b->Refresh();  // placed after c by c's new values, while c's copy still says layer 5
    EXPECT_EQ(om->IsDrawOrderSorted(), 0);
    c->Refresh();
    EXPECT_EQ(om->IsDrawOrderSorted(), 1);
    EXPECT_EQ(DrawIds(), (std::vector<DWORD>{c->GetId(), b->GetId(), d->GetId()}));
}

// An object is placed by the layer and depth the others answer at that
// moment, also when they changed since their own placement and were not
// refreshed yet.
TEST_F(ObjectModuleTest, PlacementReadsDepthsChangedSinceTheOthersWerePlaced) {
    // In each case a, b and c start in one layer with rising depths; a is changed, then only c is
    // placed anew. With a raised above c, c goes before a, the first listed object above it, which
    // gives c, a, b. The object a stays ahead of b, though now above it, because placing c moves
    // nothing but c.
    struct Case {
        const char* what;
        std::function<void(TestObject* a, TestObject* c)> change;  // a is not refreshed
        int order[3];                                              // 0 = a, 1 = b, 2 = c
    } cases[] = {
        {"depth raised", [](TestObject* a, TestObject* c) { a->SetZ(c->GetZ() + 1); }, {2, 0, 1}},
        {"depth moved", [](TestObject* a, TestObject*) { a->MoveZ(10); }, {2, 0, 1}},
        {"layer raised", [](TestObject* a, TestObject*) { a->SetLayer(2); }, {2, 0, 1}},
        {"made topmost", [](TestObject* a, TestObject*) { a->SetTopmost(); }, {2, 0, 1}},
        {"geometry set",
         [](TestObject* a, TestObject* c) {
             ObjectGeometry g;
             a->GetGeometry(&g);
             g.z = c->GetZ() + 1;
             a->SetGeometry(&g);
         },
         {2, 0, 1}},
        {"depth lowered after a placement on top",
         [](TestObject* a, TestObject* c) {
             // The refresh puts a last: b, c, a. Once a is lowered again nothing listed is above
             // c, so c goes to the end and the order is b, a, c.
             a->SetZ(c->GetZ() + 1);
             a->Refresh();
             a->SetZ(c->GetZ() - 0.5);
         },
         {1, 0, 2}},
        {"layer lowered after a placement on top",
         [](TestObject* a, TestObject*) {
             // Same path through the layer: a is listed after b and c, then falls back to the
             // lowest place by value. It still stays after b, since it isn't placed again itself.
             a->SetLayer(2);
             a->Refresh();
             a->SetLayer(0);
         },
         {1, 0, 2}},
        {"depth set to what it was", [](TestObject* a, TestObject*) { a->SetZ(a->GetZ()); }, {0, 1, 2}},
    };
    for (const Case& k : cases) {
        TestObject* objs[3] = {Make(10, 10, 4, 4), Make(10, 10, 4, 4), Make(10, 10, 4, 4)};
        k.change(objs[0], objs[2]);
        objs[2]->Refresh();
        std::vector<DWORD> ids;
        for (int i : k.order) ids.push_back(objs[i]->GetId());
        EXPECT_EQ(DrawIds(), ids) << k.what;
        // The next case compares the whole draw list, so the three objects of this one must be
        // gone.
        for (TestObject* o : objs) om->DestroyObject(o->GetId());
    }
}

// Many placements of few layers and depths (so that ties are common), some
// objects changed and left unrefreshed for a while: after every step the
// draw list is what placing each refreshed object before the first listed one
// above it gives.
TEST_F(ObjectModuleTest, ManyPlacementsOfEqualAndMixedDepthsKeepTheDrawRule) {
    // The fixed seed makes every run walk the same steps, so the step number in a failure can be
    // reproduced.
    std::mt19937 rng(20261216);
    std::vector<TestObject*> objs;
    std::vector<TestObject*> model;  // expected drawing order
    // Tells whether p is drawn after an object with the given values: higher layer, then greater
    // depth, then higher id. It asks p for its present values, so changes not yet refreshed count,
    // as they must in the module.
    auto above = [](TestObject* p, DWORD layer, double z, DWORD id) {
        if (p->GetLayer() != layer) return p->GetLayer() > layer;
        return p->GetZ() > z || (p->GetZ() == z && p->GetId() > id);
    };
    auto place = [&](TestObject* o) {
        // The object leaves its old slot before the search, so it isn't compared with itself. For
        // one that isn't listed the erase removes nothing, and a hidden one simply stays out.
        model.erase(std::remove(model.begin(), model.end(), o), model.end());
        if (!o->IsVisible()) return;
        // A linear search is needed: unrefreshed changes can leave the model out of order, and a
        // binary search relies on an ordered range. If nothing is above o, the end is returned and
        // o is appended.
        auto at = std::find_if(model.begin(), model.end(),
                               [&](TestObject* p) { return above(p, o->GetLayer(), o->GetZ(), o->GetId()); });
        model.insert(at, o);
    };
    // Three layers and four depths give 12 combinations for 40 objects, so each is shared by three
    // or four of them; objects 0, 12, 24 and 36 all have layer 0 and depth 0.
    for (int i = 0; i < 40; ++i) {
        TestObject* o = Make(10, 10, 4, 4, nullptr, static_cast<DWORD>(i % 3));
        o->SetZ(static_cast<double>(i % 4));
        o->Refresh();
        objs.push_back(o);
        place(o);
    }
    ASSERT_EQ(DrawIds().size(), objs.size());
    // Plain remainder instead of a standard distribution, whose results may differ between library
    // implementations and would undo the fixed seed.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int step = 0; step < 3000; ++step) {
        TestObject* o = objs[static_cast<size_t>(pick(40))];
        switch (pick(6)) {
            case 0:
                o->SetZ(static_cast<double>(pick(4)));
                break;
            case 1:
                // Whole steps keep the depths whole numbers, so equal depths stay exactly equal
                // and the id rule is really used.
                o->MoveZ(pick(2) ? 1.0 : -1.0);
                break;
            case 2:
                o->SetLayer(static_cast<DWORD>(pick(3)));
                break;
            case 3:
                if (o->IsVisible()) {
                    o->Hide();
                } else {
                    o->Show();
                }
                break;
            // Two of the six draws change nothing, so unchanged objects are placed again too,
            // among others that may have changed meanwhile.
            default:
                break;
        }
        // Without a refresh the model is left alone, and the draw list must not move either: an
        // object just hidden stays listed until its own refresh.
        if (pick(3) != 0) {  // else left unrefreshed
            o->Refresh();
            place(o);
        }
        std::vector<DWORD> ids;
        for (TestObject* p : model) ids.push_back(p->GetId());
        // Stops at the first difference, because later steps start from the list this one left.
        ASSERT_EQ(DrawIds(), ids) << "step " << step;
    }
}

TEST_F(ObjectModuleTest, TopDepth) {
    EXPECT_EQ(om->GetTopZ(3), 0.0);
    TestObject* a = Make(10, 10, 4, 4, nullptr, 3);  // z about -9999: below 0
    EXPECT_EQ(om->GetTopZ(3), 0.0);
    a->BringToFront();
    EXPECT_EQ(a->GetZ(), 1.0);
    TestObject* b = Make(10, 10, 4, 4, nullptr, 3);
    // No Refresh follows, yet the depth counts at once: the top becomes 41.5, and bringing a to
    // the front gives 41.5 + 1.
    b->SetZ(41.5);
    EXPECT_EQ(om->GetTopZ(3), 41.5);
    a->BringToFront();
    EXPECT_EQ(a->GetZ(), 42.5);
}

TEST_F(ObjectModuleTest, DirtyRectangleMerging) {
    ClearDirty();
    // The rectangles are added in order and the resulting list is compared in order. A union may
    // cover ground that neither part covered: heights 10 to 20 and 400 to 500 with equal sides
    // become 10 to 500. A containing rectangle takes the slot of the one it replaces. Right and
    // bottom edges are exclusive, so {-5, 0, 0, 10} has nothing left after clipping at 0.
    struct Case {
        const char* what;
        std::vector<RECT> add;
        std::vector<RECT> list;
    } cases[] = {
        {"inside a listed one adds nothing", {{10, 10, 50, 50}, {20, 20, 30, 30}}, {{10, 10, 50, 50}}},
        {"containing replaces", {{20, 20, 30, 30}, {10, 10, 50, 50}}, {{10, 10, 50, 50}}},
        {"same left and right: union", {{10, 10, 50, 20}, {10, 400, 50, 500}}, {{10, 10, 50, 500}}},
        {"same top and bottom: union", {{10, 10, 20, 50}, {700, 10, 790, 50}}, {{10, 10, 790, 50}}},
        {"unrelated are kept apart", {{0, 0, 10, 10}, {5, 5, 15, 15}}, {{0, 0, 10, 10}, {5, 5, 15, 15}}},
        {"listed ones never merge with each other",
         {{0, 0, 10, 10}, {100, 100, 110, 110}, {0, 0, 10, 200}},
         {{0, 0, 10, 200}, {100, 100, 110, 110}}},
        {"clipped to the view",
         {{-50, -50, 10, 10}, {790, 590, 900, 900}},
         {{0, 0, 10, 10}, {790, 590, 800, 600}}},
        {"outside the view adds nothing", {{900, 900, 950, 950}, {-5, 0, 0, 10}}, {}},
    };
    for (const Case& c : cases) {
        for (const RECT& r : c.add) om->AddDirtyRect(r);
        EXPECT_EQ(om->GetDirtyRects(), c.list) << c.what;
        Step();  // the redraw empties the list
        // A rectangle left over could merge with those of the next case, so the test ends here if
        // the list isn't empty.
        ASSERT_TRUE(om->GetDirtyRects().empty());
    }
}

TEST_F(ObjectModuleTest, RedrawHandsThePaintModuleTheObjectsThatMeetDirtyRectangles) {
    FakeFrame f1(4, 4), f2(4, 4), f3(4, 4);
    TestObject* a = Make(20, 20, 10, 10, &f1);                             // {15, 15, 25, 25}
    [[maybe_unused]] TestObject* b = Make(100, 100, 10, 10, &f2);          // {95, 95, 105, 105}
    [[maybe_unused]] TestObject* noFrame = Make(20, 20, 10, 10, nullptr);  // listed, never painted
    TestObject* turned = Make(200, 200, 40, 40, &f3);
    turned->SetAngle(45);
    turned->Refresh();
    ClearDirty();
    ASSERT_TRUE(om->GetDirtyRects().empty());

    // Meets a and noFrame, which share a place; b, from 95 to 105, meets neither rectangle and
    // must be missing from the job.
    om->AddDirtyRect(RECT{0, 0, 30, 30});
    // Unturned, the 40 by 40 square ends at x = 220 (200 + 20), so a rectangle starting at 229
    // reaches it only because a turned object is tested with a larger area.
    om->AddDirtyRect(RECT{229, 195, 239, 205});  // beyond the bounding square, inside it turned
    Step();
    // Both rectangles travel in one job, and the items follow the draw order: a, then turned.
    ASSERT_EQ(paint->jobs.size(), 1u);
    const PaintedJob& job = paint->jobs[0];
    EXPECT_EQ(job.centerX, 400);
    EXPECT_EQ(job.centerY, 300);
    EXPECT_EQ(job.rects, (std::vector<RECT>{{0, 0, 30, 30}, {229, 195, 239, 205}}));
    ASSERT_EQ(job.items.size(), 2u);
    EXPECT_EQ(job.items[0].frame, &f1);
    EXPECT_EQ(job.items[0].geometry.x, 20);
    EXPECT_EQ(job.items[1].frame, &f3);
    EXPECT_EQ(job.items[1].geometry.angle, 45);

    // Nothing dirty: no job.
    Step();
    EXPECT_EQ(paint->jobs.size(), 1u);

    // A move marks the old and the new place.
    b->SetPos(300, 300);
    b->Refresh();
    // The two places have no sides in common, so they stay separate entries, the old one first.
    EXPECT_EQ(om->GetDirtyRects(), (std::vector<RECT>{{95, 95, 105, 105}, {295, 295, 305, 305}}));
    // Hiding a drawn object marks its old rectangle and leaves it out.
    paint->jobs.clear();
    // Paints the move of b as jobs[0], which is why the job for hiding a is looked up as jobs[1]
    // below.
    Step();
    a->Hide();
    a->Refresh();
    EXPECT_EQ(om->GetDirtyRects(), (std::vector<RECT>{{15, 15, 25, 25}}));
    Step();
    ASSERT_EQ(paint->jobs.size(), 2u);
    // A job is sent even with no items: the area a has left still has to be painted. The object
    // noFrame is listed there but has no frame to hand over.
    EXPECT_TRUE(paint->jobs[1].items.empty());
}

TEST_F(ObjectModuleTest, RedrawMovesIntoWindowCoordinatesAndHonoursFullRedraw) {
    FakeFrame f(4, 4);
    Make(500, 400, 10, 10, &f);
    om->SetViewCenter(500, 400);  // view {100, 100, 900, 700}
    RECT view;
    om->GetViewRect(&view);
    EXPECT_EQ(view, (RECT{100, 100, 900, 700}));
    ClearDirty();

    om->AddDirtyRect(RECT{490, 390, 510, 410});
    Step();
    ASSERT_EQ(paint->jobs.size(), 1u);
    // The view's corner (100, 100) is subtracted from rectangles and items alike: 490 becomes 390,
    // and the object at (500, 400) becomes (400, 300).
    EXPECT_EQ(paint->jobs[0].rects, (std::vector<RECT>{{390, 290, 410, 310}}));
    ASSERT_EQ(paint->jobs[0].items.size(), 1u);
    EXPECT_EQ(paint->jobs[0].items[0].geometry.x, 400);
    EXPECT_EQ(paint->jobs[0].items[0].geometry.y, 300);

    om->SetFullRedraw(true);
    // A single pixel in the view's corner, far from the object; with full redraw on it still grows
    // to the whole window and brings the object into the job.
    om->AddDirtyRect(RECT{100, 100, 101, 101});
    Step();
    ASSERT_EQ(paint->jobs.size(), 2u);
    EXPECT_EQ(paint->jobs[1].rects, (std::vector<RECT>{{0, 0, 800, 600}}));
    EXPECT_EQ(paint->jobs[1].items.size(), 1u);
}

TEST_F(ObjectModuleTest, MinimisedWindowKeepsDirtyRectangles) {
    FakeHost host;
    ClearDirty();
    host.iconic = true;
    om->AddDirtyRect(RECT{0, 0, 10, 10});
    Step();
    EXPECT_TRUE(paint->jobs.empty());
    // Shares left and right with the first rectangle, so the union {0, 0, 10, 20} can only come
    // out if the first one survived the step while minimised.
    om->AddDirtyRect(RECT{0, 10, 10, 20});
    EXPECT_EQ(om->GetDirtyRects(), (std::vector<RECT>{{0, 0, 10, 20}}));
    host.iconic = false;
    Step();
    EXPECT_EQ(paint->jobs.size(), 1u);
}

TEST_F(ObjectModuleTest, RedrawWithoutAPaintModuleLosesNothing) {
    FakeFrame f(4, 4);
    Make(20, 20, 10, 10, &f);
    core->UnloadModule(MID_PAINT);
    paint = nullptr;
    // Read after the object exists and the paint module is gone, so that any difference later
    // comes from the redraw alone.
    int64_t used = BlockPool::GetUsedBytes();
    om->RedrawAll();
    // Unlike in a minimised window, the dirty list is emptied here although nobody paints it.
    EXPECT_TRUE(om->GetDirtyRects().empty());
    EXPECT_EQ(BlockPool::GetUsedBytes(), used);  // the items went back to their pool
}

TEST_F(ObjectModuleTest, HitTestPicksHighestLayerThenDepth) {
    TestObject* low = Make(100, 100, 50, 50);
    TestObject* high = Make(100, 100, 50, 50);
    TestObject* proxy = Make(100, 100, 50, 50);
    // By depth this one would win, then proxy; the first lacks input and the second is a proxy, so
    // the hit falls through to high.
    [[maybe_unused]] TestObject* noInput = Make(100, 100, 50, 50);
    for (TestObject* o : {low, high, proxy}) o->SetInputEnabled(true);
    proxy->AddFlags(OF_HIT_PROXY);
    EXPECT_EQ(om->HitTest(100, 100), high);  // same layer: greater z; the proxy is skipped
    low->SetLayer(2);
    low->Refresh();
    EXPECT_EQ(om->HitTest(100, 100), low);
    EXPECT_EQ(om->HitTest(300, 300), nullptr);
    low->Hide();
    low->Refresh();
    EXPECT_EQ(om->HitTest(100, 100), high);
    // Starting depths lie near -10000, far below this floor, and low in layer 2 is hidden, so no
    // candidate is left.
    om->SetHitTestFloor(1e9);  // layer 0 candidates must beat the floor
    EXPECT_EQ(om->HitTest(100, 100), nullptr);

    // Window coordinates are moved by the view's corner.
    om->SetHitTestFloor(-9999999.99999);
    // Puts the view's corner at (100, 100), so window point (0, 0) lands on the centre of the
    // objects.
    om->SetViewCenter(500, 400);
    EXPECT_EQ(om->HitTest(0, 0), high);
}

TEST_F(ObjectModuleTest, FindInputTargetWalksUpToAFocusableObject) {
    TestObject* panel = Make(0, 0, 1, 1);
    TestObject* button = Make(0, 0, 1, 1);
    TestObject* body = Make(0, 0, 1, 1);
    panel->AttachChild(button, 0);
    button->AttachChild(body, 0);
    // No object in the chain body, button, panel is focusable yet, so the walk ends at the top
    // with 0. Later the nearest focusable ancestor wins, and an unknown id also gives 0.
    EXPECT_EQ(om->FindInputTarget(body->GetId()), 0u);
    panel->SetFocusable(true);
    EXPECT_EQ(om->FindInputTarget(body->GetId()), panel->GetId());
    button->SetFocusable(true);
    EXPECT_EQ(om->FindInputTarget(body->GetId()), button->GetId());
    EXPECT_EQ(om->FindInputTarget(9999), 0u);
}

TEST_F(ObjectModuleTest, DeliveryPaths) {
    TestObject* obj = Make(0, 0, 1, 1);
    // The send case expects 42 for this 41: the object's answer comes back one higher. A post
    // can't know the answer and gives 1.
    obj->answer = 41;
    MsgRecord rec{obj->GetId(), 777, 5, 6};
    struct Case {
        const char* what;
        DWORD code;
        int result;
        bool atOnce;
    } cases[] = {
        {"send", MM_OBJ_SEND, 42, true},
        {"post", MM_OBJ_POST, 1, false},
    };
    for (const Case& c : cases) {
        obj->received.clear();
        EXPECT_EQ(om->HandleMessage(c.code, reinterpret_cast<uintptr_t>(&rec), 0), c.result) << c.what;
        // A send must have arrived before the step, a post must not. After the step both show
        // exactly one message, so a send isn't delivered a second time from the queue.
        EXPECT_EQ(obj->received.size(), c.atOnce ? 1u : 0u) << c.what;
        Step();
        ASSERT_EQ(obj->received.size(), 1u) << c.what;
        EXPECT_EQ(obj->received[0].param2, 6u);
    }
    // Unknown target: 0 and nothing else.
    MsgRecord lost{9999, 777, 0, 0};
    EXPECT_EQ(om->DeliverMessage(&lost), 0u);
    EXPECT_EQ(core->SendMessage(MID_OBJECT, MM_OBJ_SEND, reinterpret_cast<uintptr_t>(&rec), 0), 0);

    // Deliver-then-free with the global delete and with a callback.
    obj->received.clear();
    core->PostMessage(MID_OBJECT, MM_OBJ_DELIVER_FREE,
                      reinterpret_cast<uintptr_t>(new MsgRecord{obj->GetId(), 1, 0, 0}), 0);
    // Both are static so that the lambda below can reach them without a capture; only a lambda
    // without captures converts to the plain function pointer passed in the message.
    static int freed = 0;
    static MsgRecord held{0, 2, 0, 0};
    held.target = obj->GetId();
    // A wrong record adds 100, so the total of 1 proves one call with exactly this record.
    auto freeFn = +[](int, MsgRecord* r, int) { freed += r == &held ? 1 : 100; };
    core->PostMessage(MID_OBJECT, MM_OBJ_DELIVER_FREE, reinterpret_cast<uintptr_t>(&held),
                      reinterpret_cast<uintptr_t>(freeFn));
    Step();
    EXPECT_EQ(obj->received.size(), 2u);
    EXPECT_EQ(freed, 1);

    // Input records go back to the input module after delivery.
    StubModule* input = new StubModule(MID_INPUT, "InputModule");
    core->LoadModule(input, TRUE, TRUE);
    // This record lives on the stack, which works because the stub only notes the returned pointer
    // and doesn't free it.
    MsgRecord click{obj->GetId(), EM_LBUTTON_CLICK, 0, 0};
    core->PostMessage(MID_OBJECT, MM_OBJ_DELIVER_INPUT, reinterpret_cast<uintptr_t>(&click), 0);
    // Two steps: one to deliver the click, one for the message that returns its record to the
    // input module.
    Step();
    Step();
    ASSERT_EQ(input->handled.size(), 1u);
    EXPECT_EQ(input->handled[0].message, MM_INPUT_FREE_EVENT);
    EXPECT_EQ(input->handled[0].param1, reinterpret_cast<uintptr_t>(&click));
}

TEST_F(ObjectModuleTest, PostEventUsesThePoolAndAllowsReuse) {
    TestObject* obj = Make(0, 0, 1, 1);
    int64_t used = BlockPool::GetUsedBytes();
    MsgRecord rec{obj->GetId(), 500, 1, 0};
    // The record is copied into the pool, so the two posts arrive with 1 and 2 although they share
    // one variable. The pool use rises while they wait and must fall back to the starting value
    // after delivery.
    obj->PostEvent(&rec);
    rec.param1 = 2;  // the caller's record may be reused at once
    obj->PostEvent(&rec);
    rec.message = 0;
    obj->PostEvent(&rec);  // incomplete: dropped
    EXPECT_GT(BlockPool::GetUsedBytes(), used);
    Step();
    ASSERT_EQ(obj->received.size(), 2u);
    EXPECT_EQ(obj->received[0].param1, 1u);
    EXPECT_EQ(obj->received[1].param1, 2u);
    EXPECT_EQ(BlockPool::GetUsedBytes(), used);
}

TEST_F(ObjectModuleTest, DestroyMarksDirtyAndForgetsTheObject) {
    FakeFrame f(4, 4);
    bool gone = false;
    // Built by hand rather than with Make, because the object needs the flag its destructor sets.
    TestObject* obj = new TestObject(&f, &gone);
    om->AddObject(obj, nullptr);
    obj->SetSize(10, 10);
    obj->SetPos(50, 50);
    obj->Show();
    obj->Refresh();
    // Kept now, since obj must not be touched once the step has deleted it.
    DWORD id = obj->GetId();
    ClearDirty();
    core->PostMessage(MID_OBJECT, MM_OBJ_DESTROY, reinterpret_cast<uintptr_t>(obj), 0);
    Step();
    EXPECT_TRUE(gone);
    EXPECT_EQ(om->GetObjectById(id), nullptr);
    EXPECT_EQ(om->GetObjectCount(), 0);
    // The step that deletes the object also paints the place it left, 50 - 5 to 50 + 5 on both
    // axes.
    ASSERT_EQ(paint->jobs.size(), 1u);
    EXPECT_EQ(paint->jobs[0].rects, (std::vector<RECT>{{45, 45, 55, 55}}));
    EXPECT_TRUE(paint->jobs[0].items.empty());
    om->DestroyObject(id);  // again: nothing
}

TEST_F(ObjectModuleTest, ViewSizeRebuildsTheDrawList) {
    TestObject* a = Make(100, 100, 10, 10);
    TestObject* b = Make(1000, 100, 10, 10);  // outside the 800-wide view
    // The object isn't listed and isn't refreshed, so this depth shows only when the list is
    // rebuilt from current values.
    b->SetZ(a->GetZ() - 5);
    EXPECT_EQ(DrawIds(), (std::vector<DWORD>{a->GetId()}));
    om->SetViewSize(1180, 600);  // centre 400: {-190, 0, 990, 600}: b still out
    EXPECT_EQ(DrawIds(), (std::vector<DWORD>{a->GetId()}));
    // Half of 1300 around centre 400 puts the right edge at 1050, beyond b's left edge at 995;
    // with 1180 it was 990 and just missed.
    om->SetViewSize(1300, 600);
    EXPECT_EQ(DrawIds(), (std::vector<DWORD>{b->GetId(), a->GetId()}));  // by depth, not by id
    EXPECT_EQ(om->IsDrawOrderSorted(), 1);
}

TEST_F(ObjectModuleTest, ReleaseDestroysEveryObject) {
    bool aGone = false, bGone = false;
    TestObject* a = new TestObject(nullptr, &aGone);
    TestObject* b = new TestObject(nullptr, &bGone);
    om->AddObject(a, nullptr);
    om->AddObject(b, nullptr);
    // The two are linked as well as registered, so the release has to cope with objects that
    // depend on each other.
    a->AttachChild(b, LF_DESTROY);
    b->SetPos(1, 1);
    core->UnloadModule(MID_OBJECT);
    EXPECT_TRUE(aGone);
    EXPECT_TRUE(bGone);
}

// An object whose destructor destroys another registered object by id.
class DestroysOnDeath : public BaseObject {
public:
    DestroysOnDeath(int* pCount, ObjectModule* pModule) : m_pCount(pCount), m_pModule(pModule) {}
    // Calls back into the module while that is itself destroying objects, so DestroyObject must
    // work in the middle of a release. A victim of 0 means there is none.
    ~DestroysOnDeath() override {
        ++*m_pCount;
        if (victim) m_pModule->DestroyObject(victim);
    }
    DWORD victim = 0;

private:
    // Points outside the object, so the count can still be read after the object is gone.
    int* m_pCount;
    ObjectModule* m_pModule;
};

TEST_F(ObjectModuleTest, ReleaseSurvivesADestructorThatDestroysTheNextObject) {
    int counts[3] = {0, 0, 0};
    DestroysOnDeath* objs[3];
    for (int i = 0; i < 3; ++i) {
        objs[i] = new DestroysOnDeath(&counts[i], om);
        om->AddObject(objs[i], nullptr);
        objs[i]->SetSize(10, 10);
        objs[i]->SetPos(20 + 10 * i, 20);
        objs[i]->Show();
        objs[i]->Refresh();
    }
    // Set only after registration, which is what assigns the id. Destroying the first object
    // removes the second during the release, and the third shows that the release still goes on to
    // the end.
    objs[0]->victim = objs[1]->GetId();
    core->UnloadModule(MID_OBJECT);
    // Exactly one each: 0 would mean an object was passed over, 2 that it was destroyed twice.
    EXPECT_EQ(counts[0], 1);
    EXPECT_EQ(counts[1], 1);
    EXPECT_EQ(counts[2], 1);
}

}  // namespace
