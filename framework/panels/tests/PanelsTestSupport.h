// Fixtures of the panel control tests: the shared headless engine rooted at a
// recorder that copies scroll positions and slider values; skin pictures
// registered by name whose frames have distinct colours.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "testsupport/HeadlessEngine.h"

class TextObject;

namespace paneltest {

using TestPaint = mjtest::CTestPaint;

// Keeps every record it receives; the three doubles of EM_SCROLL_POSITION
// and the int a slider's change record points at are copied.
class Recorder : public mjtest::CMessageRecorder {
public:
    std::vector<std::vector<double>> scrolls;
    std::vector<int> values;
    DWORD valueMessage = 0;  // the message whose param1 points at an int

protected:
    bool Take(MsgRecord* rec) override;
};

// A frame colour per frame: frame f of a skin picture is the COLORREF
// FrameColor(f) (distinct, none black, white or the colour key).
COLORREF FrameColor(int nFrame);

class Engine : public mjtest::CHeadlessEngineOf<Recorder> {
public:
    // A picture of frames w x h, frame f all FrameColor(f) (opaque).
    void AddImage(const char* pszName, int w, int h, int frames = 1);
    // A picture whose pixel (x, y) of frame 0 is the colour the function gives.
    void AddPainted(const char* pszName, int w, int h, COLORREF (*color)(int x, int y));
};

// The canvas pixel as a COLORREF (0 outside).
COLORREF Pixel(TextObject* t, int x, int y);
// Each channel within 2 (a picture blitted through the engine may lose a step).
::testing::AssertionResult Near(COLORREF actual, COLORREF expected);

}  // namespace paneltest
