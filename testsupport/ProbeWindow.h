// The window side of the Xvfb tests: a probe program shows an engine window on
// the display the test started, runs the engine until its frame is drawn and
// presented, writes the paint module's finished frame (32-bit pixels) to a
// file and then creates a ready file; it ends when the test removes that file.
// Each probe's main builds only its own scene.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "engine/objects/VantorelWnd.h"

namespace mjtest {

// Points the window system at the display (X11), without sound.
void UseProbeDisplay(const char* pszDisplay);

// An engine window that counts its engine steps.
class CProbeWnd : public CVantorelWnd {
public:
    // Shows the window (a visible popup) at rc as the program's main window.
    bool Open(const char* pszTitle, const RECT& rc);
    void OnEngineTimer() override;
    int steps = 0;
    // Once the frame is taken the engine steps no more (a clock's tick would
    // change the screen before the test's screenshot); the window still
    // paints what it shows when the X server asks.
    bool frozen = false;
};

// Runs the window's messages until the frame has been quiet for 60 steps with
// nothing left to paint, writes pixelCount() pixels of the finished frame to
// pszFrameFile, creates pszReadyFile holding readyText() (what the probe has
// to tell of the scene as it was taken; empty without one) and returns 0 once
// that file is removed, the engine stepping no more meanwhile. Failures: 4 no paint module, 5 the frame file,
// 6 the ready file, 7 not shown (or not released) within 6000 steps.
int RunProbeWindow(CProbeWnd& wnd, const std::function<size_t()>& pixelCount, const char* pszFrameFile,
                   const char* pszReadyFile, const std::function<std::string()>& readyText = {});
// The same for a window whose scene fills it: the frame is the scene's view.
int RunProbeWindow(CProbeWnd& wnd, const char* pszFrameFile, const char* pszReadyFile,
                   const std::function<std::string()>& readyText = {});

}  // namespace mjtest
