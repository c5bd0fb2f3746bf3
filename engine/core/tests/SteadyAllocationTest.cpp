// The run step and the redraw allocate nothing once the engine has warmed
// up. This binary replaces the global operator new with a counting one, so it
// has no other tests.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/core/GameCore.h"
#include "engine/core/ObjectModule.h"
#include "engine/core/PictureFrameBase.h"
#include "platform/base/Clock.h"
#include "testsupport/AllocCounter.h"

namespace {

class Frame : public PictureFrameBase {
public:
    int HitTest(int, int) override { return 1; }
    int GetWidth() override { return 32; }
    int GetHeight() override { return 32; }
};

class Picture : public BaseObject {
public:
    explicit Picture(Frame* pFrame) : m_pFrame(pFrame) {}
    PictureFrameBase* GetPictureFrame() override { return m_pFrame; }

private:
    Frame* m_pFrame;
};

// Stands in for the paint module: counts the items and gives the job back.
class CountingPaint : public BaseModule {
public:
    int Initialize() override { return 1; }
    int Release() override { return 1; }
    int Process() override {
        DrainQueue();
        return 1;
    }
    int GetModuleId() override { return MID_PAINT; }
    const char* GetModuleName() override { return "PaintModule"; }
    int HandleMessage(DWORD code, uintptr_t p1, uintptr_t) override {
        if (code != MM_PAINT_JOB) return 0;
        PaintJob* job = reinterpret_cast<PaintJob*>(p1);
        for (PaintItem* it = job->first; it; it = it->next) ++items;
        FreePaintJob(job);
        return MODULE_HANDLED;
    }
    long items = 0;
};

// Feeds the next module and the core every run, as object messages and paint
// jobs do in the running engine.
class RelayModule : public BaseModule {
public:
    RelayModule(DWORD id, DWORD next) : m_id(id), m_next(next) {}
    int Initialize() override { return 1; }
    int Release() override { return 1; }
    int Process() override {
        DrainQueue();
        for (uintptr_t i = 0; i < 8; ++i) PostMessage(m_next, 1, i, 0);
        PostMessage(0, 999, 0, 0);
        return 1;
    }
    int GetModuleId() override { return static_cast<int>(m_id); }
    const char* GetModuleName() override { return "RelayModule"; }
    int HandleMessage(DWORD, uintptr_t, uintptr_t) override { return MODULE_HANDLED; }

private:
    DWORD m_id;
    DWORD m_next;
};

// The update count lives in the action's own parameters (zeroed when made).
int FinishOnSecondUpdate(BaseObject*, void* pParams, GameCore*, DWORD) {
    int updates = 0;
    std::memcpy(&updates, pParams, sizeof(updates));
    ++updates;
    std::memcpy(pParams, &updates, sizeof(updates));
    return updates >= 2 ? 1 : 0;
}

TEST(SteadyAllocationTest, RunStepAndRedrawAllocateNothingAfterWarmUp) {
    CScopedFakeClock clock;
    GameCore core;
    ObjectModule* om = new ObjectModule();
    core.LoadModule(om, TRUE, FALSE);
    CountingPaint* paint = new CountingPaint();
    core.LoadModule(paint, TRUE, TRUE);
    core.LoadModule(new RelayModule(MID_RESOURCE, MID_MUSIC), TRUE, TRUE);
    core.LoadModule(new RelayModule(MID_MUSIC, MID_INPUT), TRUE, FALSE);
    core.LoadModule(new RelayModule(MID_INPUT, MID_RESOURCE), TRUE, TRUE);
    om->SetViewCenter(400, 300);
    om->SetViewSize(800, 600);
    Frame frame;
    std::vector<Picture*> pictures;
    for (int i = 0; i < 200; ++i) {
        Picture* p = new Picture(&frame);
        om->AddObject(p, nullptr);
        p->SetSize(16 + i % 48, 16 + i % 37);
        p->SetPos((i * 97) % 800, (i * 61) % 600);
        p->SetLayer(static_cast<DWORD>(i % 4));
        if (i % 10 == 0) p->SetAngle(i % 360);
        p->Show();
        p->Refresh();
        pictures.push_back(p);
    }

    // Each step moves a few objects (dirty rectangles and a redraw), posts an
    // object message through the pool and starts a timed action.
    auto step = [&](int n) {
        for (int k = 0; k < 5; ++k) {
            Picture* p = pictures[static_cast<size_t>(n * 5 + k) % pictures.size()];
            p->MoveBy(n % 2 ? 3.0 : -3.0, 1.0);
            p->Refresh();
        }
        MsgRecord note{pictures[static_cast<size_t>(n) % pictures.size()]->GetId(), 80000106, 0, 0};
        pictures[0]->PostEvent(&note);
        ActionRecord* action = om->NewActionRecord();
        action->target = pictures[1];
        action->update = FinishOnSecondUpdate;
        core.PostMessage(MID_OBJECT, MM_OBJ_ADD_ACTION, reinterpret_cast<uintptr_t>(action), 0);
        clock->AdvanceMs(11);
        core.RunStep();
    };
    for (int n = 0; n < 300; ++n) step(n);
    const long paintedBefore = paint->items;
    const long before = g_allocs.load();
    for (int n = 300; n < 600; ++n) step(n);
    const long allocations = g_allocs.load() - before;
    EXPECT_EQ(allocations, 0);
    EXPECT_GT(paint->items, paintedBefore);  // the steps did redraw
    EXPECT_LE(om->GetActionCount(), 2);      // and the actions did finish
}

}  // namespace
