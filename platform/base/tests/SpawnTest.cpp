// Programs started beside this one: which of them are still ours to wait for.
#include "platform/base/Spawn.h"

#include <gtest/gtest.h>

#include <chrono>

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

TEST(PlatWaitOwnProcessEnd, SleepsUntilOneOfThemEnds) {
    EXPECT_EQ(PlatWaitOwnProcessEnd("sleep", INFINITE), 0) << "none: at once";
    const int a = PlatSpawnProcess({"sleep", "30"});
    const int b = PlatSpawnProcess({"sleep", "0.1"});
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(PlatWaitOwnProcessEnd("sleep", 60000), 2);
    EXPECT_TRUE(PlatWaitProcess(b, 0, nullptr)) << "the short one ended";
    EXPECT_EQ(PlatWaitOwnProcessEnd("sleep", 10), 1) << "the long one runs on past the bound";
    // One ended but not yet waited for ends the wait at once.
    PlatKillProcess(a);
    EXPECT_EQ(PlatWaitOwnProcessEnd("sleep", 60000), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_TRUE(PlatWaitProcess(a, INFINITE, nullptr));
}

}  // namespace
