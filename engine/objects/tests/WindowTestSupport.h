// The engine window's tests: the shared engine-window fixture and a scene that
// records its hooks.
#pragma once

#include <string>
#include <vector>

#include "engine/objects/Scene.h"
#include "testsupport/EngineWindowTest.h"

namespace wndtest {

class RecordingScene : public Scene {
public:
    void OnLayout() override { ++layouts; }
    void OnCopyData(const COPYDATASTRUCT* pData) override {
        copies.emplace_back(static_cast<const char*>(pData->lpData), pData->cbData);
        copyCodes.push_back(pData->dwData);
    }
    int layouts = 0;
    std::vector<std::string> copies;
    std::vector<ULONG_PTR> copyCodes;
};

using Dib = mjtest::CWindowDib;
using EngineWindowTest = mjtest::CEngineWindowTest;

}  // namespace wndtest
