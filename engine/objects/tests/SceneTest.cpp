// Scene: its rectangle and layout hook, and the core's lock taken through it.
#include "engine/objects/Scene.h"

#include <gtest/gtest.h>

#include "engine/core/GameCore.h"
#include "engine/core/ObjectModule.h"

namespace {

class LayoutCounter : public Scene {
public:
    void OnLayout() override { ++layouts; }
    int layouts = 0;
};

}  // namespace

TEST(Scene, SetSceneRectKeepsTheRectangleAndAlwaysLaysOut) {
    LayoutCounter scene;
    RECT out{1, 1, 1, 1};
    scene.GetSceneRect(&out);
    EXPECT_EQ(out.left, 0);
    EXPECT_EQ(out.bottom, 0);
    const RECT r{10, 20, 300, 400};
    scene.SetSceneRect(&r);
    scene.SetSceneRect(&r);  // unchanged, laid out again
    EXPECT_EQ(scene.layouts, 2);
    scene.GetSceneRect(&out);
    EXPECT_EQ(out.left, 10);
    EXPECT_EQ(out.top, 20);
    EXPECT_EQ(out.right, 300);
    EXPECT_EQ(out.bottom, 400);
}

TEST(Scene, LockIsTheCoresReentrantLockOnceRegistered) {
    LayoutCounter loose;
    loose.Lock();  // no core yet: nothing to take
    loose.Unlock();

    GameCore core;
    ASSERT_EQ(core.LoadModule(new ObjectModule(), TRUE, FALSE), CORE_OK);
    auto* scene = new LayoutCounter();
    dynamic_cast<ObjectModule*>(core.GetModule(MID_OBJECT))->AddObject(scene, nullptr);
    scene->Lock();
    core.RunStep();  // the step takes the same lock again on this thread
    scene->Lock();
    scene->Unlock();
    scene->Unlock();
    core.RunStep();
}
