// The side panels in a real engine window under Xvfb: chat lines with an
// inline animated emoticon, the emoticon panel open with its preview, and the
// phrase menu. The screen shows exactly the frame the paint module composed,
// and probes find each part where its layout puts it. The screenshot is kept
// as /tmp/mj_chat_xvfb_screenshot.png when ImageMagick is there. Skipped with
// a message when Xvfb or xwd is not installed.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "framework/panels/tests/ChatProbe.h"
#include "testsupport/ProbeRun.h"
#include "testsupport/Xvfb.h"

namespace {

constexpr const char* kPng = "/tmp/mj_chat_xvfb_screenshot.png";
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

// Whether a pixel near one of the colours lies in the window rectangle.
bool Finds(const mjtest::CScreenImage& shot, int x0, int y0, int x1, int y1,
           std::initializer_list<unsigned> colours) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            for (unsigned c : colours)
                if (Near(shot.At(kChatProbeX + x, kChatProbeY + y), Rgb(c))) return true;
    return false;
}

}  // namespace

TEST(ChatXvfb, TheChatTheEmoticonPanelAndThePhraseMenuAreOnTheScreen) {
    if (!mjtest::CXvfbDisplay::Available()) GTEST_SKIP() << "Xvfb or xwd (x11-apps) is not installed";
    mjtest::CXvfbDisplay x;
    ASSERT_TRUE(x.Start(kScreenW, kScreenH)) << "Xvfb did not start";
    mjtest::CProbeRun run;
    ASSERT_TRUE(mjtest::RunProbe(x, MJ_CHAT_PROBE, {}, kPng, &run));
    const mjtest::CScreenImage& shot = run.shot;
    ASSERT_EQ(run.frame.size(), static_cast<size_t>(kChatProbeW) * kChatProbeH * 4);
    EXPECT_EQ(run.CountDiffering(kChatProbeX, kChatProbeY, kChatProbeW, kChatProbeH), 0u)
        << "screen pixels that differ from the composed frame";

    auto at = [&](int wx, int wy) { return shot.At(kChatProbeX + wx, kChatProbeY + wy); };
    struct Probe {
        const char* what;
        int x, y;
        unsigned want;
    } probes[] = {
        {"background left of the panels", 100, 100, kChatProbeBackground},
        {"chat box background right of the emoticon panel", 605, 400, kChatBackColor},
        {"input bar", 615, 550, kInputBarColor},
        {"emoticon panel: a grid line", kFaceLeft + 36, kFaceTop + 150, 0xE1E1E1},
        {"emoticon panel: a small emoticon in its cell", kFaceLeft + 5 * 36 + 18, kFaceTop + 4 * 36 + 18,
         kSmallFaceColor},
        {"emoticon panel: its frame", kFaceLeft, kFaceTop + 150, 0x000000},
    };
    for (const Probe& p : probes) EXPECT_TRUE(Near(at(p.x, p.y), Rgb(p.want))) << p.what;
    // The preview of the emoticon under the pointer stands in the top-left or
    // top-right corner (by the pointer's column): a white frame with a black
    // border and the animated picture's current frame in its middle.
    int previews = 0;
    for (int cx : {kFaceLeft + 36, kFaceLeft + 360 - 36}) {
        const int cy = kFaceTop + 36;
        if (!Near(at(cx - 32, cy), 0) || !Near(at(cx - 29, cy + 29), Rgb(0xFFFFFF))) continue;
        ++previews;
        EXPECT_TRUE(Finds(shot, cx - 4, cy - 4, cx + 4, cy + 12,
                          {kFaceFrameColors[0], kFaceFrameColors[1], kFaceFrameColors[2]}))
            << "the preview's picture at x " << cx;
    }
    EXPECT_EQ(previews, 1) << "one preview, in a corner";
    // The first chat line's red name, and the inline emoticon on the second line, above the panel.
    EXPECT_TRUE(Finds(shot, kPanelsL, kChatTop, kPanelsR, kChatTop + 24, {0x0000FF}))
        << "a red name in line 1";
    EXPECT_TRUE(Finds(shot, kPanelsL, kChatTop + 14, kPanelsR, kFaceTop,
                      {kFaceFrameColors[0], kFaceFrameColors[1], kFaceFrameColors[2]}))
        << "the inline emoticon";
    // The phrase menu stands above the quick-phrase button, over the input line's left part.
    EXPECT_TRUE(Finds(shot, kPanelsL, kInputTop - 80, kPanelsR, kInputTop + 40, {kPhraseTextColor}))
        << "the phrase menu";
}
