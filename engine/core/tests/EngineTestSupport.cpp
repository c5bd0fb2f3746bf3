/*
 * Gives the test run its own program folder and lets a test record message boxes. The global
 * environment makes the folder before the first test and releases it after the last, so the file
 * helpers, which put its path before a bare name, work only in between.
 */
#include "engine/core/tests/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/core/EngineUtil.h"
#include "testsupport/TempFolder.h"

namespace enginetest {

namespace {

std::string g_folder;

class EngineEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        m_pFolder = std::make_unique<mjtest::CTempProgramFolder>();
        ASSERT_FALSE(m_pFolder->Path().empty());
        g_folder = m_pFolder->Path() + "/";
        ResetProgramFolderForTests();
    }
    void TearDown() override {
        m_pFolder.reset();
        ResetProgramFolderForTests();
    }

private:
    std::unique_ptr<mjtest::CTempProgramFolder> m_pFolder;
};

// googletest owns and deletes the environment, so it must not be freed here.
const auto* g_env = ::testing::AddGlobalTestEnvironment(new EngineEnvironment);

}  // namespace

const std::string& DiskFolder() {
    return g_folder;
}

std::string ReadDiskFile(const std::string& name) {
    return mjtest::ReadWholeFile(g_folder + name);
}

void RemoveDiskFile(const std::string& name) {
    std::error_code ec;
    // A missing file is no error, and other failures go to ec instead of throwing.
    std::filesystem::remove(g_folder + name, ec);
}

std::vector<std::string> SplitLines(const std::string& text) {
    return mjtest::SplitCrLfLines(text);
}

BoxCapture::BoxCapture() {
    // The hook captures this, so the destructor must replace it before calls is gone.
    SetMessageBoxHook([this](const char* text, const char* caption, UINT type) {
        calls.push_back({text ? text : "", caption ? caption : "", type});
        return IDOK;
    });
}

BoxCapture::~BoxCapture() {
    SetMessageBoxHook(MessageBoxHook());
}

}  // namespace enginetest
