// Heap allocations of the engine's steady frames once the frame has been laid
// out: nothing, idle or with the splitter's arrow redrawn under the pointer.
// (This binary counts every operator new of the process.)
#include "framework/app/SplitterBar.h"
#include "testsupport/AllocCounter.h"
#include "testsupport/GameFrameTestSupport.h"

// fontconfig keeps a few blocks from parsing the system configuration.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

using namespace frametest;

namespace {

class CAllocChildFrame : public CGameFrame {
public:
    void CreateChildren() override {
        SetSubSystem(new CRectPanels());
        SetMainGame(new CRectGame());
    }
};

}  // namespace

TEST_F(GameFrameTest, AfterALayoutTheSteadyFramesAllocateNothing) {
    auto* frame = Start<CAllocChildFrame>(Resources(FrameImages()));
    ASSERT_TRUE(frame);
    frame->ToggleFitWindow();
    frame->ToggleFitWindow();
    Run(100);
    long before = g_allocs.load();
    Run(500);  // fifty engine steps
    EXPECT_EQ(g_allocs.load() - before, 0) << "idle";

    CSplitterBar* bar = frame->GetSplitter();
    auto hover = [&](int n) {
        for (int i = 0; i < n; ++i) {
            MsgRecord rec{bar->GetId(), i % 2 ? NM_SPLITTER_LEAVE : NM_SPLITTER_ENTER, 0, 0};
            bar->OnMessage(&rec);
            Run(20);  // the modules run every 20 ms
        }
    };
    hover(20);
    before = g_allocs.load();
    hover(50);
    EXPECT_EQ(g_allocs.load() - before, 0) << "the arrow redrawn";
}
