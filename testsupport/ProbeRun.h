// The test side of the Xvfb window tests: runs a probe program (see
// ProbeWindow.h) on a private display, takes the screen while the probe shows
// its window, lets the probe end and keeps the frame it composed, for the test
// to compare with the screen.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "testsupport/Xvfb.h"

namespace mjtest {

struct CProbeRun {
    CScreenImage shot;
    std::string frame;  // the composed frame, 4 bytes a pixel: blue, green, red, unused
    std::string ready;  // what the probe wrote into its ready file

    // Pixel (x, y) of the composed frame nWidth wide, as 0xRRGGBB.
    uint32_t Composed(int nWidth, int x, int y) const;
    // Pixels of the composed frame w x h that differ from the screen with the
    // frame's top-left at (nLeft, nTop); the frame's colours go to pColours.
    size_t CountDiffering(int nLeft, int nTop, int w, int h, std::set<uint32_t>* pColours = nullptr) const;
    // The screen taken, written opaque as a PNG for people to look at
    // (ImageMagick not needed); false when it cannot be written.
    bool SaveShotPng(const std::string& path) const;
};

// Runs program with the display, args, then the frame and ready file paths;
// waits (at most 20 s) for the ready file, takes the screen (a PNG copy to
// pngCopy when ImageMagick is there), removes the ready file and waits (10 s)
// for the probe to end with status 0. A failure says which step, with the
// probe's output.
::testing::AssertionResult RunProbe(CXvfbDisplay& x, const std::string& program,
                                    const std::vector<std::string>& args, const std::string& pngCopy,
                                    CProbeRun* pOut);

}  // namespace mjtest
