// The match screens with the generated skin and the side panels in a real
// window under Xvfb: the screen shows exactly what the paint module composed,
// and against the started match without any screen each one changes the
// screen where the frame puts it: the countdown over the table, the result
// dialog over the shaded table, the detail card with the character's figure
// read from the hall's folder, the ranking bar's rows below its title. The
// screenshots are kept as /tmp/mj_match_xvfb_<mode>.png (written here when
// ImageMagick is not there). Skipped when Xvfb or xwd is not installed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include "testsupport/ImageFixtures.h"
#include "testsupport/ProbeRun.h"
#include "testsupport/TempFolder.h"
#include "testsupport/Xvfb.h"

namespace {

constexpr int kScreenW = 1024, kScreenH = 768;

struct Box {
    int l = 0, t = 0, r = 0, b = 0;
    int Area() const { return (r - l) * (b - t); }
};

struct Shown {
    mjtest::CScreenImage shot;
    Box object, title, list;
};

::testing::AssertionResult ShowMode(const char* mode, Shown* pOut) {
    mjtest::CXvfbDisplay x;
    if (!x.Start(kScreenW, kScreenH)) return ::testing::AssertionFailure() << "Xvfb did not start";
    mjtest::CProbeRun run;
    if (auto shown = mjtest::RunProbe(x, MJ_MATCH_PROBE, {MJ_SKINS, MJ_HALL_ROOT, mode},
                                      std::string("/tmp/mj_match_xvfb_") + mode + ".png", &run);
        !shown)
        return shown;
    Box* boxes[] = {&pOut->object, &pOut->title, &pOut->list};
    const char* p = run.ready.c_str();
    for (Box* box : boxes) {
        int used = 0;
        if (std::sscanf(p, "%d %d %d %d%n", &box->l, &box->t, &box->r, &box->b, &used) != 4) break;
        p += used;
    }
    if (run.frame.size() != static_cast<size_t>(kScreenW) * kScreenH * 4)
        return ::testing::AssertionFailure() << "composed frame of " << run.frame.size() << " bytes";
    EXPECT_EQ(run.CountDiffering(0, 0, kScreenW, kScreenH), 0u)
        << mode << ": screen pixels that differ from the composed frame";
    pOut->shot = std::move(run.shot);
    // Without ImageMagick the copy for people is written here.
    const std::string png = std::string("/tmp/mj_match_xvfb_") + mode + ".png";
    if (!std::filesystem::exists(png)) {
        fixtures::Bytes px;
        px.reserve(pOut->shot.rgb.size() * 3);
        for (uint32_t c : pOut->shot.rgb)
            px.insert(px.end(),
                      {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)});
        const fixtures::Bytes file = fixtures::MakePng(pOut->shot.nWidth, pOut->shot.nHeight, 2, px);
        mjtest::WriteWholeFile(png, std::string(file.begin(), file.end()));
    }
    return ::testing::AssertionSuccess();
}

// Pixels of the box that differ between the two screens.
size_t Changed(const Shown& a, const Shown& b, const Box& box) {
    size_t n = 0;
    for (int y = box.t; y < box.b; ++y)
        for (int x = box.l; x < box.r; ++x)
            if (a.shot.At(x, y) != b.shot.At(x, y)) ++n;
    return n;
}

int Brightness(uint32_t rgb) {
    return static_cast<int>((rgb >> 16 & 0xFF) + (rgb >> 8 & 0xFF) + (rgb & 0xFF));
}

}  // namespace

TEST(MatchXvfb, TheMatchScreensAreOnTheScreenWhereTheFramePutsThem) {
    if (!mjtest::CXvfbDisplay::Available()) GTEST_SKIP() << "Xvfb or xwd (x11-apps) is not installed";
    Shown none;
    ASSERT_TRUE(ShowMode("none", &none));

    {
        SCOPED_TRACE("countdown");
        Shown s;
        ASSERT_TRUE(ShowMode("countdown", &s));
        ASSERT_GT(s.object.Area(), 0);
        // The label's glyphs stand on the table.
        EXPECT_GT(Changed(s, none, s.object), static_cast<size_t>(s.object.Area() / 10));
    }
    {
        SCOPED_TRACE("result");
        Shown s;
        ASSERT_TRUE(ShowMode("result", &s));
        ASSERT_GT(s.object.Area(), 100 * 100);
        EXPECT_GT(Changed(s, none, s.object), static_cast<size_t>(s.object.Area() / 2));
        // Outside the dialog the shade darkens the table.
        EXPECT_LT(Brightness(s.shot.At(40, 120)) * 2, Brightness(none.shot.At(40, 120)) + 1);
    }
    {
        SCOPED_TRACE("card");
        Shown s;
        ASSERT_TRUE(ShowMode("card", &s));
        const Box& c = s.object;
        ASSERT_GT(c.Area(), 100 * 100);
        // Everything the card changed lies inside it, and it changed most of it.
        const Box all{0, 0, kScreenW, kScreenH};
        const Box inside{c.l - 1, c.t - 1, c.r + 1, c.b + 1};
        EXPECT_EQ(Changed(s, none, all), Changed(s, none, inside));
        EXPECT_GT(Changed(s, none, c), static_cast<size_t>(c.Area() / 2));
        // The figure (135 x 270 from 10, 10) is the character's picture: many colours.
        std::set<uint32_t> colours;
        for (int y = c.t + 20; y < c.t + 270; ++y)
            for (int x = c.l + 20; x < c.l + 135; ++x) colours.insert(s.shot.At(x, y));
        EXPECT_GT(colours.size(), 20u);
    }
    {
        SCOPED_TRACE("ranking");
        Shown s;
        ASSERT_TRUE(ShowMode("ranking", &s));
        ASSERT_GT(s.list.Area(), 0);
        // The rows fill the list, which starts below the title inside the bar.
        EXPECT_GT(Changed(s, none, s.list), static_cast<size_t>(s.list.Area() / 4));
        EXPECT_LE(s.title.b, s.list.t);
        EXPECT_GE(s.list.t, s.object.t);
        EXPECT_LE(s.list.b, s.object.b);
    }
}
