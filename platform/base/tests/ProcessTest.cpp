// Programs run to their end: exit status, output kept, failures named, and
// every program run whatever the others do.
#include "platform/base/Process.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

// Fills in the command alone; the result fields keep their defaults until PlatRunPrograms writes
// them.
PlatProgramRun Program(std::vector<std::string> argv) {
    PlatProgramRun r;
    r.argv = std::move(argv);
    return r;
}

TEST(PlatRunPrograms, EachRunTellsItsStatusOutputAndFailure) {
    // In the printf case a shell would have expanded $HOME and the star, so seeing them unchanged
    // proves none was involved. The cat case ends because its input is at its end; with an open
    // terminal as input it would wait.
    struct Case {
        const char* what;
        std::vector<std::string> argv;
        int exitCode;
        const char* output;   // what the output holds
        const char* failure;  // what the failure is ("" none)
    } cases[] = {
        {"both streams kept", {"sh", "-c", "echo out; echo err >&2"}, 0, "out\nerr\n", ""},
        {"arguments pass unchanged, no shell", {"printf", "%s|", "a b", "$HOME", "*"}, 0, "a b|$HOME|*|", ""},
        {"input is empty", {"cat"}, 0, "", ""},
        {"an exit status", {"sh", "-c", "echo bad >&2; exit 3"}, 3, "bad\n", "sh exited with status 3"},
        {"a signal", {"sh", "-c", "kill -9 $$"}, -1, "", "sh was ended by signal 9"},
        {"no such program", {"mj-no-such-program"}, -1, "", "mj-no-such-program: not found"},
        {"no program at all", {}, -1, "", "no program named"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<PlatProgramRun> runs{Program(c.argv)};
        // The answer is true exactly when no failure is expected. A nonzero exit status counts as
        // a failure even though the program ran.
        EXPECT_EQ(PlatRunPrograms(&runs, 1), *c.failure == '\0');
        // -1 stands where there is no exit status to give: ended by a signal, not found, or no
        // program named.
        EXPECT_EQ(runs[0].nExitCode, c.exitCode);
        EXPECT_EQ(runs[0].strOutput, c.output);
        EXPECT_EQ(runs[0].strFailure, c.failure);
    }
}

TEST(PlatRunPrograms, AFailureDoesNotStopTheOthersAndEachKeepsItsOwnResult) {
    std::vector<PlatProgramRun> runs;
    for (int i = 0; i < 7; ++i) {
        // Odd numbers exit with 1, so runs 1, 3 and 5 fail as well as the missing program at 2,
        // while 0, 4 and 6 succeed.
        runs.push_back(
            i == 2 ? Program({"mj-no-such-program"})
                   : Program({"sh", "-c", "echo " + std::to_string(i) + "; exit " + std::to_string(i % 2)}));
    }
    // One failed run is enough to make the whole answer false.
    EXPECT_FALSE(PlatRunPrograms(&runs, 3));
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        if (i == 2) {
            EXPECT_EQ(runs[2].strFailure, "mj-no-such-program: not found");
            continue;
        }
        // Results are found by position in the vector, whatever order the programs end in.
        EXPECT_EQ(runs[static_cast<size_t>(i)].strOutput, std::to_string(i) + "\n");
        EXPECT_EQ(runs[static_cast<size_t>(i)].nExitCode, i % 2);
    }
    std::vector<PlatProgramRun> none;
    // Nothing to run is a success, even with a count of 0.
    EXPECT_TRUE(PlatRunPrograms(&none, 0));
}

// A run's own variables are set over this process's environment, which the
// program otherwise inherits whole.
TEST(PlatRunPrograms, ARunsOwnVariablesOverrideOrAddToTheInheritedOnes) {
    setenv("MJ_PROCESS_TEST_KEPT", "kept", 1);
    setenv("MJ_PROCESS_TEST_OVERRIDDEN", "inherited", 1);
    // The first line shows the values the program sees. The second counts the entries env lists
    // for the overridden name: 1 means the inherited entry was replaced, while a duplicate would
    // give 2.
    PlatProgramRun run =
        Program({"sh", "-c",
                 "echo \"$MJ_PROCESS_TEST_KEPT $MJ_PROCESS_TEST_OVERRIDDEN $MJ_PROCESS_TEST_NEW\"; "
                 "env | grep -c '^MJ_PROCESS_TEST_OVERRIDDEN='"});
    run.env = {"MJ_PROCESS_TEST_OVERRIDDEN=own", "MJ_PROCESS_TEST_NEW=added"};
    // The vector holds a copy, so the results have to be read from runs[0] and not from run.
    std::vector<PlatProgramRun> runs{run};
    EXPECT_TRUE(PlatRunPrograms(&runs, 1)) << runs[0].strFailure;
    EXPECT_EQ(runs[0].strOutput, "kept own added\n1\n") << "set once, to the run's value";
    const char* mine = std::getenv("MJ_PROCESS_TEST_OVERRIDDEN");
    EXPECT_STREQ(mine, "inherited") << "this process keeps its own";
    // Removed again so that programs started by later tests do not inherit them.
    unsetenv("MJ_PROCESS_TEST_KEPT");
    unsetenv("MJ_PROCESS_TEST_OVERRIDDEN");
}

TEST(PlatRunPrograms, OutputIsCappedAndALoudProgramNeverBlocks) {
    // Far more than a pipe holds, from two programs at once.
    std::vector<PlatProgramRun> runs{Program({"head", "-c", "300000", "/dev/zero"}),
                                     Program({"head", "-c", "300000", "/dev/zero"})};
    // Success needs the output past the cap to be read and dropped. If reading stopped at the cap,
    // head would block on a full pipe, or fail to write once it was closed.
    EXPECT_TRUE(PlatRunPrograms(&runs, 2));
    for (const PlatProgramRun& r : runs) EXPECT_EQ(r.strOutput.size(), kPlatRunOutputCap);
}

TEST(PlatMakeTempFolder, EachCallMakesANewEmptyFolder) {
    std::string a, b;
    ASSERT_TRUE(PlatMakeTempFolder("mjtest.", &a));
    ASSERT_TRUE(PlatMakeTempFolder("mjtest.", &b));
    EXPECT_NE(a, b);
    for (const std::string& dir : {a, b}) {
        EXPECT_TRUE(std::filesystem::is_directory(dir));
        EXPECT_TRUE(std::filesystem::is_empty(dir));
        EXPECT_NE(std::filesystem::path(dir).filename().string().find("mjtest."), std::string::npos);
        // The folder must still be empty here, since remove does not delete a folder with content.
        std::filesystem::remove(dir);
    }
}

// The resident size follows what the process touches: 64 MiB written adds
// at least 48 MiB to it.
TEST(PlatOwnProcess, GivesTheIdAndTheResidentSize) {
    long long nPid = 0, nBefore = 0, nAfter = 0;
    PlatOwnProcess(&nPid, &nBefore);
    EXPECT_EQ(nPid, static_cast<long long>(getpid()));
    EXPECT_GT(nBefore, 0);
    constexpr size_t kBytes = 64u << 20;
    auto block = std::make_unique<char[]>(kBytes);
    // Pages count as resident once they are touched, so the block is written and not merely
    // allocated.
    std::memset(block.get(), 1, kBytes);
    PlatOwnProcess(&nPid, &nAfter);
    // The sizes are in KiB: the block is 65536, the bound 49152, which leaves 16 MiB of slack for
    // memory given back between the two readings.
    EXPECT_GE(nAfter - nBefore, 48 * 1024) << nBefore << " KiB, then " << nAfter << " KiB";
    // Reading the block after the second measurement keeps the allocation and its writes in use
    // until then.
    EXPECT_EQ(block[kBytes - 1], 1);
}

}  // namespace
