// An engine for the box, bar and inline-object tests: the shared headless
// engine rooted at a recorder that keeps the texts of inline clicks and the
// positions of scroll records.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/InputState.h"
#include "testsupport/HeadlessEngine.h"

namespace rttest {

using TestPaint = mjtest::CTestPaint;

// Keeps what it receives; texts of NM_INLINE_CLICK are copied and freed.
class Recorder : public mjtest::CMessageRecorder {
public:
    std::vector<std::string> texts;
    std::vector<std::vector<double>> scrolls;

protected:
    bool Take(MsgRecord* rec) override;
};

class Engine : public mjtest::CHeadlessEngineOf<Recorder> {
public:
    // A picture of frames w x h, every byte 0xFF.
    void AddImage(const char* pszName, int w, int h, int frames = 1);
};

}  // namespace rttest
