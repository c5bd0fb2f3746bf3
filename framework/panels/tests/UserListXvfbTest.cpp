// The user list and the chat in a real engine window under Xvfb: the list's
// header, striped rows, look-on mark, scrollers' corner and context menu, and
// a chat holding every kind of line the side panels write. The screen shows
// exactly the frame the paint module composed, and probes find each part
// where its layout puts it. The screenshot is kept as
// /tmp/mj_userlist_xvfb_screenshot.png when ImageMagick is there. Skipped with
// a message when Xvfb or xwd is not installed.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "framework/panels/tests/UserListProbe.h"
#include "testsupport/ProbeRun.h"
#include "testsupport/Xvfb.h"

namespace {

constexpr const char* kPng = "/tmp/mj_userlist_xvfb_screenshot.png";
constexpr int kScreenW = 700, kScreenH = 660;

uint32_t Rgb(unsigned colorref) {
    return ((colorref & 0xFFu) << 16) | (colorref & 0xFF00u) | ((colorref >> 16) & 0xFFu);
}

bool Near(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int x = static_cast<int>((a >> shift) & 0xFF), y = static_cast<int>((b >> shift) & 0xFF);
        if (x - y > 2 || y - x > 2) return false;
    }
    return true;
}

// How many pixels near the colour lie in the window rectangle.
int Count(const mjtest::CScreenImage& shot, int x0, int y0, int x1, int y1, unsigned colour) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (Near(shot.At(kListProbeX + x, kListProbeY + y), Rgb(colour))) ++n;
    return n;
}

}  // namespace

TEST(UserListXvfb, TheListItsMenuAndEveryKindOfChatLineAreOnTheScreen) {
    if (!mjtest::CXvfbDisplay::Available()) GTEST_SKIP() << "Xvfb or xwd (x11-apps) is not installed";
    mjtest::CXvfbDisplay x;
    ASSERT_TRUE(x.Start(kScreenW, kScreenH)) << "Xvfb did not start";
    mjtest::CProbeRun run;
    ASSERT_TRUE(mjtest::RunProbe(x, MJ_USERLIST_PROBE, {}, kPng, &run));
    const mjtest::CScreenImage& shot = run.shot;
    ASSERT_EQ(run.frame.size(), static_cast<size_t>(kListProbeW) * kListProbeH * 4);
    EXPECT_EQ(run.CountDiffering(kListProbeX, kListProbeY, kListProbeW, kListProbeH), 0u)
        << "screen pixels that differ from the composed frame";
    int menuL = 0, menuT = 0, menuR = 0, menuB = 0;
    std::istringstream(run.ready) >> menuL >> menuT >> menuR >> menuB;
    ASSERT_GT(menuR, menuL) << run.ready;

    auto at = [&](int wx, int wy) { return shot.At(kListProbeX + wx, kListProbeY + wy); };
    const int rows = kListTop + kListHeaderH;
    auto rowBottom = [&](int n) { return rows + n * kListRowH + kListRowH - 3; };
    struct Probe {
        const char* what;
        int x, y;
        unsigned want;
    } probes[] = {
        {"background left of the panels", 100, 100, kListProbeBackground},
        {"header strip", kListBarL + 60, kListTop + 10, kListHeaderColor},
        {"divider after the name column", kListBarL + 138, kListTop + 10, kListDivideColor},
        {"header piece above the scroller", kListBarR - 5, kListTop + 10, kListHeaderColor},
        {"own row, stripe 1", kListBarL + 10, rowBottom(0), kListStripe1Color},
        {"second row, stripe 2", kListBarL + 10, rowBottom(1), kListStripe2Color},
        {"third row, stripe 1", kListBarL + 10, rowBottom(2), kListStripe1Color},
        {"the looker-on's mark", kListBarL + 1 + 4 + 12, rows + 3 * kListRowH + 3 + 3 + 12, kListLookOnColor},
        {"corner below the scroller", kListBarR - 3, kListChatTop - 12, kListCornerColor},
        {"menu row", menuR - 10, menuB - 8, kListMenuColor},
    };
    for (const Probe& p : probes) EXPECT_TRUE(Near(at(p.x, p.y), Rgb(p.want))) << p.what;
    // The menu opened one pixel right of and below the pointer, inside the panels.
    EXPECT_EQ(menuL, kListMenuAtX + 1);
    EXPECT_EQ(menuT, kListMenuAtY + 1);
    EXPECT_LE(menuR, kListPanelsR);
    // Filler rows below the people show only their stripe.
    EXPECT_TRUE(Near(at(kListBarL + 10, rowBottom(4) - 10), Rgb(kListStripe1Color)));

    // The chat: the red of the system, table and lottery lines, the look-on
    // lines' colour and the blue of the server's texts.
    struct Ink {
        const char* what;
        unsigned colour;
    } inks[] = {
        {"red system lines", 0x0000FF},
        {"look-on lines", 2906200},
        {"server markup (blue)", 0xFF0000},
    };
    for (const Ink& ink : inks)
        EXPECT_GT(Count(shot, kListPanelsL, kListChatTop, kListPanelsR, kListChatBottom, ink.colour), 0)
            << ink.what;
}
