// A private X server for tests that show real windows: Xvfb on a display it
// chooses itself, screenshots of its root window taken with xwd and read into
// RGB pixels, and a PNG copy for people when ImageMagick is there. Every wait
// on the outside programs is bounded (10 s).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mjtest {

struct CScreenImage {
    int nWidth = 0;
    int nHeight = 0;
    std::vector<uint32_t> rgb;  // 0xRRGGBB, rows top-down
    uint32_t At(int x, int y) const {
        return rgb[static_cast<size_t>(y) * static_cast<size_t>(nWidth) + static_cast<size_t>(x)];
    }
};

// Reads an xwd dump (a ZPixmap of 24 or 32 bits); false with the reason.
bool ReadXwdImage(const std::vector<uint8_t>& file, CScreenImage* pOut, std::string* pWhy);

class CXvfbDisplay {
public:
    CXvfbDisplay() = default;
    ~CXvfbDisplay();
    CXvfbDisplay(const CXvfbDisplay&) = delete;
    CXvfbDisplay& operator=(const CXvfbDisplay&) = delete;

    // True when Xvfb and xwd are installed.
    static bool Available();
    // Starts a screen of that size and depth 24; false when it does not come up.
    bool Start(int nWidth, int nHeight);
    // ":N", empty before Start.
    const std::string& Display() const { return m_strDisplay; }
    // The root window now; false with the reason.
    bool Screenshot(CScreenImage* pOut, std::string* pWhy, const std::string& pngCopy = "");
    void Stop();

private:
    int m_pid = -1;
    std::string m_strDisplay;
};

}  // namespace mjtest
