// Fixtures of the controls tests: the shared headless engine rooted at a
// recorder that also copies the values scroll and slider records point at.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport/HeadlessEngine.h"

namespace ctltest {

using TestPaint = mjtest::CTestPaint;

// Records what it receives (with a copy of a parameter block when asked).
class RecObject : public mjtest::CMessageRecorder {
public:
    std::vector<std::vector<double>> doubles;
    std::vector<std::string> blocks;
    bool freeParam1 = false;

protected:
    bool Take(MsgRecord* rec) override;
};

// Resource, object, paint and input modules (view 800 x 600) and a root.
class Engine : public mjtest::CHeadlessEngineOf<RecObject> {
public:
    // A registered, shown recorder.
    RecObject* Listener() { return NewRecorder(); }
    // An image registered under the name (w x h per frame): frame f's pixels
    // are blue f, green 10 + f, red 20 + f, alpha from the function (255 by
    // default).
    void AddImage(const char* pszName, int w, int h, int frames, int (*alpha)(int x, int y, int f) = nullptr);
};

}  // namespace ctltest
