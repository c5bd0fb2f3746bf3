/*
 * Tests opening a folder on the desktop without starting a program. The fixture swaps in an opener
 * that records its arguments, and the tests check what was recorded and which reason is reported
 * on refusal.
 */
#include "platform/base/FolderOpener.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "testsupport/TempFolder.h"

namespace {

// Records what would be started and restores the real opener afterwards.
class FolderOpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_old = PlatSetFolderOpener([this](const std::vector<std::string>& argv) {
            calls.push_back(argv);
            // Answering true stands for a program that started.
            return true;
        });
    }
    // Also drops the recorder, which holds this fixture's address and must not outlive it.
    void TearDown() override { PlatSetFolderOpener(m_old); }

    std::vector<std::vector<std::string>> calls;
    mjtest::CTempFolder folder;

private:
    PlatFolderOpener m_old;
};

TEST_F(FolderOpenerTest, AnExistingFolderGoesMappedAsOneArgument) {
    // A shell would split this name at the space and act on ';' and '$'; it has to arrive as one
    // unchanged argument.
    ASSERT_EQ(mkdir(folder.Disk("with space;$(x)").c_str(), 0700), 0);
    const std::string win = folder.Win("with space;$(x)");
    std::string why;
    ASSERT_TRUE(PlatOpenFolder(win.c_str(), &why)) << why;
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (std::vector<std::string>{"xdg-open", folder.Disk("with space;$(x)")}));
}

TEST_F(FolderOpenerTest, FilesMissingFoldersAndEmptyPathsOpenNothing) {
    folder.Write("file.txt", "x");
    const std::string file = folder.Win("file.txt");
    const std::string missing = folder.Win("nowhere");
    for (const char* path : {file.c_str(), missing.c_str(), "", static_cast<const char*>(nullptr)}) {
        std::string why;
        EXPECT_FALSE(PlatOpenFolder(path, &why)) << (path ? path : "null");
        EXPECT_FALSE(why.empty());
    }
    EXPECT_TRUE(calls.empty());
}

TEST_F(FolderOpenerTest, AnOpenerThatCannotStartIsReported) {
    // Replaces the fixture's recorder; TearDown still restores the opener saved in SetUp.
    PlatSetFolderOpener([](const std::vector<std::string>&) { return false; });
    std::string why;
    EXPECT_FALSE(PlatOpenFolder(folder.WinPath().c_str(), &why));
    EXPECT_EQ(why, "the folder opener could not be started");
}

}  // namespace
