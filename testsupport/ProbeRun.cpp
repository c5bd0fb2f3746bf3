/*
 * Runs a probe program as a child process and compares the frame it composed with a screenshot of
 * its display. The two sides talk through files in a temporary folder: the ready file's appearance
 * allows the screenshot, and its removal tells the probe to end. The composed frame is read once
 * the probe has ended with status 0, and the pixel methods then work on the stored results.
 */
#include "testsupport/ProbeRun.h"

#include <fstream>

#include "platform/image/PngEncoder.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/TempFolder.h"

namespace mjtest {

// In a frame 10 wide, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92. The casts through uint8_t
// keep a signed char from spreading its sign into the other colours. Nothing checks the range, so
// x and y must lie inside the frame.
uint32_t CProbeRun::Composed(int nWidth, int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(nWidth) + static_cast<size_t>(x)) * 4;
    return static_cast<uint32_t>(static_cast<uint8_t>(frame[i])) |
           static_cast<uint32_t>(static_cast<uint8_t>(frame[i + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(frame[i + 2])) << 16;
}

// The width w is also the row length of the composed frame, so it must be the full frame width,
// not that of a part.
size_t CProbeRun::CountDiffering(int nLeft, int nTop, int w, int h, std::set<uint32_t>* pColours) const {
    size_t differ = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t want = Composed(w, x, y);
            differ += shot.At(nLeft + x, nTop + y) != want;
            if (pColours) pColours->insert(want);
        }
    return differ;
}

::testing::AssertionResult RunProbe(CXvfbDisplay& x, const std::string& program,
                                    const std::vector<std::string>& args, const std::string& pngCopy,
                                    CProbeRun* pOut) {
    CTempFolder dir;
    std::vector<std::string> argv{program, x.Display()};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back(dir.Disk("frame.raw"));
    argv.push_back(dir.Disk("ready"));
    const std::string log = dir.Disk("probe.log");
    CChildProcess probe;
    if (!probe.Start(argv, log.c_str())) return ::testing::AssertionFailure() << "the probe did not start";
    // Waits on the probe, 50 ms at a time, for at most 20 s.
    for (int i = 0; i < 400 && !dir.Exists("ready") && probe.IsRunning(50); ++i) {
    }
    // The wait also stops when the probe ends or the time runs out, so the file itself decides.
    if (!dir.Exists("ready"))
        return ::testing::AssertionFailure()
               << "the probe did not show its window: " << dir.Read("probe.log");
    std::string why;
    // A failed screenshot is reported only after the probe has been released and waited for. The
    // ready text has to be read before the removal below.
    const bool took = x.Screenshot(&pOut->shot, &why, pngCopy);
    pOut->ready = dir.Read("ready");
    dir.Remove("ready");  // the probe ends
    if (probe.IsRunning(10000)) return ::testing::AssertionFailure() << "the probe did not end";
    if (probe.ExitStatus() != 0)
        return ::testing::AssertionFailure()
               << "the probe ended with " << probe.ExitStatus() << ": " << dir.Read("probe.log");
    if (!took) return ::testing::AssertionFailure() << why;
    pOut->frame = dir.Read("frame.raw");
    return ::testing::AssertionSuccess();
}

bool CProbeRun::SaveShotPng(const std::string& path) const {
    std::vector<uint32_t> bgra(shot.rgb.size());
    // Sets the alpha byte, so 0x250B12 becomes 0xFF250B12.
    for (size_t i = 0; i < bgra.size(); ++i) bgra[i] = shot.rgb[i] | 0xFF000000u;
    std::vector<uint8_t> bytes;
    if (!PlatEncodePng(reinterpret_cast<const uint8_t*>(bgra.data()), shot.nWidth, shot.nHeight, &bytes))
        return false;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace mjtest
