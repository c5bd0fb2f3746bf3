#include "engine/core/tests/EngineTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/EngineUtil.h"
#include "platform/base/Paths.h"

namespace enginetest {

namespace {

std::string g_folder;

class EngineEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        char tmpl[] = "/tmp/engine_core_testXXXXXX";
        const char* dir = ::mkdtemp(tmpl);
        ASSERT_NE(dir, nullptr);
        g_folder = std::string(dir) + "/";
        SetModuleFolderForTests(dir);
        ResetProgramFolderForTests();
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(g_folder, ec);
        SetModuleFolderForTests(nullptr);
        ResetProgramFolderForTests();
    }
};

const auto* g_env = ::testing::AddGlobalTestEnvironment(new EngineEnvironment);

}  // namespace

const std::string& DiskFolder() {
    return g_folder;
}

std::string ReadDiskFile(const std::string& name) {
    std::ifstream in(g_folder + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void RemoveDiskFile(const std::string& name) {
    std::error_code ec;
    std::filesystem::remove(g_folder + name, ec);
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t pos; (pos = text.find("\r\n", start)) != std::string::npos; start = pos + 2)
        lines.push_back(text.substr(start, pos - start));
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

BoxCapture::BoxCapture() {
    SetMessageBoxHook([this](const char* text, const char* caption, UINT type) {
        calls.push_back({text ? text : "", caption ? caption : "", type});
        return IDOK;
    });
}

BoxCapture::~BoxCapture() {
    SetMessageBoxHook(MessageBoxHook());
}

}  // namespace enginetest
