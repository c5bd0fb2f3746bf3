// Heap allocations of the engine's idle frames once the table view is built:
// none. (This binary counts every operator new of the process.)
#include <gtest/gtest.h>

#include "testsupport/AllocCounter.h"
#include "testsupport/MJTableHost.h"

TEST(TableViewAlloc, AfterTheViewIsBuiltTheIdleFramesAllocateNothing) {
    mjtest::CTableHost host;
    host.LoadTablePictures();
    CMJMainGame* pView = host.AddView(new CMJMainGame());
    ASSERT_NE(pView, nullptr);
    host.Tick(100);
    const long before = g_allocs.load();
    host.Tick(200);
    EXPECT_EQ(g_allocs.load() - before, 0) << "idle frames of the built table";
}
