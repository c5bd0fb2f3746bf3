// Heap allocations of a running engine window: an idle engine composes,
// copies and allocates nothing; a scene that moves every step allocates
// nothing once its pools and lists have grown. (This binary counts every
// operator new of the process.)
#include <gtest/gtest.h>

#include "engine/core/ResourceModule.h"
#include "engine/graphics/GdiPaintModule.h"
#include "engine/objects/tests/WindowTestSupport.h"
#include "testsupport/AllocCounter.h"
#include "testsupport/ImageFixtures.h"

using wndtest::EngineWindowTest;
using wndtest::RecordingScene;

// fontconfig keeps a few blocks from parsing the system configuration and
// never frees them (the engine's shared font loads it); sanitized runs are
// told so. Its frames carry no frame pointers, so the library is named.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

class FrameAllocTest : public EngineWindowTest {
protected:
    // A window with a few pictures on it, run until everything is drawn.
    BaseObject* Settle() {
        m_wnd = MakeWindow(320, 240);
        if (!m_wnd) return nullptr;
        auto* res = new ResourceModule();
        fixtures::Bytes bgr(24 * 24 * 3, 0x80);
        const fixtures::Bytes bmp = fixtures::MakeBmp24(24, 24, bgr);
        NameKey key;
        res->AddMemory(&key, "square.bmp", bmp.data(), static_cast<DWORD>(bmp.size()));
        auto* scene = new RecordingScene();
        Start(m_wnd, scene, res);
        ImageInfo info;
        scene->GetImageInfo(&info, "square", 0);
        BaseObject* last = nullptr;
        for (int i = 0; i < 20; ++i) {
            last = scene->CreatePictureObject(&info);
            last->SetPos(20 + 14 * i, 30 + 9 * i);
            last->SetAngle(i * 7.0);
            last->Show();
            last->Refresh();
        }
        Run(100);
        return last;
    }
    DWORD Passes() {
        return dynamic_cast<GdiPaintModule*>(m_wnd->GetGameCore()->GetModule(MID_PAINT))->GetDrawPassCount();
    }

    CVantorelWnd* m_wnd = nullptr;
};

}  // namespace

TEST_F(FrameAllocTest, AnIdleEngineComposesPaintsAndAllocatesNothing) {
    ASSERT_TRUE(Settle());
    const DWORD passes = Passes();
    const long before = g_allocs.load();
    Run(500);  // fifty engine steps
    EXPECT_EQ(g_allocs.load() - before, 0);
    EXPECT_EQ(Passes(), passes);
    RECT r;
    EXPECT_FALSE(GetUpdateRect(m_wnd->GetSafeHwnd(), &r, FALSE));
}

TEST_F(FrameAllocTest, AMovingSceneAllocatesNothingOnceItsPoolsHaveGrown) {
    BaseObject* mover = Settle();
    ASSERT_TRUE(mover);
    auto step = [&](int n) {
        for (int i = 0; i < n; ++i) {
            mover->MoveBy(i % 2 ? 3 : -3, 0);
            mover->Refresh();
            Run(20);  // the object module runs at every second step, every 20 ms
        }
    };
    step(20);
    const DWORD passes = Passes();
    const long before = g_allocs.load();
    step(50);
    EXPECT_EQ(g_allocs.load() - before, 0);
    EXPECT_GE(Passes() - passes, 45u);
}
