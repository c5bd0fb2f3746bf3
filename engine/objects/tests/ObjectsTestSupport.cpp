#include <gtest/gtest.h>

#include <memory>

#include "engine/core/EngineUtil.h"
#include "testsupport/TempFolder.h"

// The object module makes the shared font over FreeType and fontconfig, whose
// parse cache lives until the process ends.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

// The engine's run log lands in a scratch program folder.
class ObjectsEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        m_pFolder = std::make_unique<mjtest::CTempProgramFolder>();
        ResetProgramFolderForTests();
    }
    void TearDown() override {
        m_pFolder.reset();
        ResetProgramFolderForTests();
    }

private:
    std::unique_ptr<mjtest::CTempProgramFolder> m_pFolder;
};

const auto* g_env = ::testing::AddGlobalTestEnvironment(new ObjectsEnvironment);

}  // namespace
