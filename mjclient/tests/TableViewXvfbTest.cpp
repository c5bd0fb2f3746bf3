// The built table view in a real engine window under Xvfb at 1024 x 768: the
// screen shows exactly the frame the paint module composed, and the volume
// panel with its sliders at 30 and 70 equals the same pictures composed here
// directly, rectangle over rectangle by depth. The screenshot is kept as
// /tmp/mj_table_view_xvfb_screenshot.png when ImageMagick is there. Skipped
// with a message when Xvfb or xwd is not installed.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "mjclient/tests/TableViewProbe.h"
#include "testsupport/MJTableImages.h"
#include "testsupport/ProbeRun.h"
#include "testsupport/Xvfb.h"

namespace {

constexpr const char* kPng = "/tmp/mj_table_view_xvfb_screenshot.png";

// 0xRRGGBB of frame f of a picture of the table's pack.
uint32_t PackColour(const char* pszName, int nFrame = 0) {
    const std::vector<mjtest::FixtureImage> images = mjtest::TableViewImages();
    for (size_t i = 0; i < images.size(); ++i)
        if (images[i].strName == pszName) return mjtest::FixtureFrameColor(i, nFrame) & 0xFFFFFFu;
    return 0;
}

// A canvas of solid rectangles, painted in order (later ones in front).
struct Composition {
    int left, top, w, h;
    std::vector<uint32_t> px;
    Composition(int l, int t, int width, int height, uint32_t back)
        : left(l), top(t), w(width), h(height), px(static_cast<size_t>(width * height), back) {}
    // (cx, cy) the centre, as the engine places objects.
    void Put(double cx, double cy, int rw, int rh, uint32_t colour) {
        const int x0 = static_cast<int>(cx - rw / 2.0) - left, y0 = static_cast<int>(cy - rh / 2.0) - top;
        for (int y = y0; y < y0 + rh; ++y)
            for (int x = x0; x < x0 + rw; ++x)
                if (x >= 0 && y >= 0 && x < w && y < h) px[static_cast<size_t>(y * w + x)] = colour;
    }
};

bool Near(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > 2 || d < -2) return false;
    }
    return true;
}

}  // namespace

TEST(TableViewXvfb, TheBuiltViewIsOnTheScreenAndItsVolumePanelAsComposedDirectly) {
    if (!mjtest::CXvfbDisplay::Available()) GTEST_SKIP() << "Xvfb or xwd (x11-apps) is not installed";
    mjtest::CXvfbDisplay x;
    ASSERT_TRUE(x.Start(kTableW, kTableH)) << "Xvfb did not start";
    mjtest::CProbeRun run;
    ASSERT_TRUE(mjtest::RunProbe(x, MJ_TABLE_VIEW_PROBE, {}, kPng, &run));
    ASSERT_EQ(run.frame.size(), static_cast<size_t>(kTableW) * kTableH * 4);
    EXPECT_EQ(run.CountDiffering(0, 0, kTableW, kTableH), 0u)
        << "screen pixels that differ from the composed frame";

    // The volume panel: its picture, per slider the track, the fill's lowest
    // rows and the thumb (track < fill < thumb), and the two switches.
    const int nPanelW = 220, nPanelH = 290;
    const int nLeft = kVolumePanelX - nPanelW / 2, nTop = kVolumePanelY - nPanelH / 2;
    Composition c(nLeft, nTop, nPanelW, nPanelH, PackColour("bit_volumebk"));
    const struct {
        int dx;
        int nValue;
    } kSliders[] = {{56, kMusicValue}, {160, kEffectValue}};
    for (const auto& s : kSliders) {
        const double cx = nLeft + s.dx, cy = nTop + 151.0, bottom = cy + 75.0;
        c.Put(cx, cy, 20, 150, PackColour("slider_bk"));
        const int h = s.nValue * 150 / 100;
        c.Put(cx, bottom - h / 2.0, 20, h, PackColour("slider_fill"));
        c.Put(cx, bottom - h, 24, 12, PackColour("slider_bar"));
    }
    for (const int dx : kSwitchDX) c.Put(nLeft + dx, nTop + kSwitchDY, 40, 30, PackColour("btn_VolumeOn"));

    size_t nDiffering = 0;
    for (int y = 0; y < nPanelH; ++y)
        for (int xx = 0; xx < nPanelW; ++xx)
            if (!Near(run.shot.At(nLeft + xx, nTop + y), c.px[static_cast<size_t>(y * nPanelW + xx)]) &&
                nDiffering++ < 6)
                ADD_FAILURE() << "D " << xx << "," << y << std::hex << " 0x"
                              << run.shot.At(nLeft + xx, nTop + y) << " 0x"
                              << c.px[static_cast<size_t>(y * nPanelW + xx)];
    EXPECT_EQ(nDiffering, 0u) << "volume panel pixels unlike the direct composition";

    // Probes elsewhere: the tool panel, the start button, the slogan, a die.
    const struct {
        const char* what;
        int x, y;
        uint32_t want;
    } kProbes[] = {
        {"background", 5, 5,
         ((kTableBackground & 0xFF) << 16) | (kTableBackground & 0xFF00) | ((kTableBackground >> 16) & 0xFF)},
        {"tool panel", kSkillPanelX + 90, kSkillPanelY - 22, PackColour("bit_skillbk")},
        {"start button", 512, 470, PackColour("btn_StartGame")},
        {"slogan", 450, 520, PackColour("bit_slogan")},
        {"a die", 250, 150, PackColour("dice1_00")},
    };
    for (const auto& p : kProbes)
        EXPECT_TRUE(Near(run.shot.At(p.x, p.y), p.want))
            << p.what << std::hex << " 0x" << run.shot.At(p.x, p.y) << " want 0x" << p.want;
}
