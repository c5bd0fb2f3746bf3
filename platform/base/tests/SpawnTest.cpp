// Programs started beside this one: which of them are still ours to wait for.
#include "platform/base/Spawn.h"

#include <gtest/gtest.h>

namespace {

TEST(PlatCountOwnProcesses, CountsOurProcessesByNameUntilTheyAreWaitedFor) {
    EXPECT_EQ(PlatCountOwnProcesses("sleep"), 0);
    const int a = PlatSpawnProcess({"sleep", "30"});
    const int b = PlatSpawnProcess({"sleep", "30"});
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    EXPECT_EQ(PlatCountOwnProcesses("sleep"), 2);
    EXPECT_EQ(PlatCountOwnProcesses("sleeper"), 0);
    EXPECT_EQ(PlatCountOwnProcesses("slee"), 0);
    // Ended but not waited for, it is still ours: its end is still to be told.
    PlatKillProcess(a);
    EXPECT_EQ(PlatCountOwnProcesses("sleep"), 2);
    int status = 0;
    EXPECT_TRUE(PlatWaitProcess(a, INFINITE, &status));
    EXPECT_EQ(status, 128 + 9);
    EXPECT_EQ(PlatCountOwnProcesses("sleep"), 1);
    PlatKillProcess(b);
    EXPECT_TRUE(PlatWaitProcess(b, INFINITE, nullptr));
    EXPECT_EQ(PlatCountOwnProcesses("sleep"), 0);
}

}  // namespace
