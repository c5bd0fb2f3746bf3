// The replay player over the game frame with the generated skin, in a real
// window under Xvfb, opened as the start option opens a file: the screen
// shows exactly the frame the paint module composed, and probes find the
// board, its five buttons apart from the board, the progress bar's fill and
// the time text in light pixels under its right end. The screenshot is kept as
// /tmp/mj_replay_xvfb.png when ImageMagick is there. Skipped when Xvfb or xwd
// is not installed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <sstream>
#include <string>

#include "framework/app/ReplayFormat.h"
#include "testsupport/ProbeRun.h"
#include "testsupport/TempFolder.h"
#include "testsupport/Xvfb.h"

namespace {

constexpr int kScreenW = 1024, kScreenH = 768;

struct Box {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// Four seats and three events a minute apart (the times the text shows).
bool WriteReplay(const std::string& path) {
    CReplayImage img(REPLAY_GAME);
    ReplayHeader h;
    std::strcpy(h.szGameCode, "pavu");
    h.nVersionMajor = 2;
    h.nVersionMinor = 1;
    h.nUserId = 1003;
    h.nSeat = 2;
    img.Begin(h);
    ReplayTableBlock t;
    t.nPlayerCount = 4;
    t.nRoomId = 7;
    img.AppendTable(t);
    for (int i = 0; i < 4; ++i) {
        ReplayPlayerBlock p;
        p.nUserId = 1001 + i;
        p.nSeat = i;
        std::snprintf(p.szUserName, sizeof p.szUserName, "seat%d", i);
        img.AppendPlayer(p);
    }
    img.AppendEvent(0, 222100, "a", 1);
    img.AppendEvent(60000, 222110, "b", 1);
    img.AppendEvent(120000, 222120, "c", 1);
    img.StampFinish();
    return img.SaveToFile(path.c_str()) != FALSE;
}

}  // namespace

TEST(ReplayXvfb, ThePlayerBoardOverTheFrameIsOnTheScreenAsComposed) {
    if (!mjtest::CXvfbDisplay::Available()) GTEST_SKIP() << "Xvfb or xwd (x11-apps) is not installed";
    mjtest::CXvfbDisplay x;
    ASSERT_TRUE(x.Start(kScreenW, kScreenH)) << "Xvfb did not start";
    mjtest::CTempFolder dir;
    ASSERT_TRUE(WriteReplay(dir.Win("game.krrep")));
    mjtest::CProbeRun run;
    ASSERT_TRUE(mjtest::RunProbe(x, MJ_REPLAY_PROBE, {MJ_FRAME_PACK, dir.Win("game.krrep")},
                                 "/tmp/mj_replay_xvfb.png", &run));
    const mjtest::CScreenImage& shot = run.shot;

    std::map<std::string, Box> places;
    std::string text;
    int W = 0, H = 0;
    std::istringstream in(run.ready);
    for (std::string name; in >> name;) {
        if (name == "text") {
            in >> text;
        } else if (name == "view") {
            in >> W >> H;
        } else {
            Box b;
            in >> b.x1 >> b.y1 >> b.x2 >> b.y2;
            places[name] = b;
        }
    }
    ASSERT_EQ(W, kScreenW);
    ASSERT_EQ(places.size(), 7u) << run.ready;
    EXPECT_EQ(text, "01:00/02:00") << "the open played the first event and a step the second, at one minute";

    ASSERT_EQ(run.frame.size(), static_cast<size_t>(W) * static_cast<size_t>(H) * 4);
    EXPECT_EQ(run.CountDiffering(0, 0, W, H), 0u) << "screen pixels that differ from the composed frame";

    // The board lies inside the view, at its foot.
    const Box board = places["board"];
    EXPECT_GE(board.x1, 0);
    EXPECT_LE(board.x2, W);
    EXPECT_GT(board.y1, H / 2);
    EXPECT_LE(board.y2, H);
    // Each button's centre is something else than the board next to it, and
    // the buttons stand in the board's order.
    int lastX = board.x1;
    for (const char* name : {"play", "reset", "prev", "next"}) {
        SCOPED_TRACE(name);
        const Box b = places[name];
        EXPECT_GT(b.x1 + b.x2, 2 * lastX);
        lastX = (b.x1 + b.x2) / 2;
        const int cx = (b.x1 + b.x2) / 2, cy = (b.y1 + b.y2) / 2;
        EXPECT_NE(shot.At(cx, cy), shot.At(cx, board.y1 + 2));
    }
    const Box open = places["open"], slider = places["slider"];
    EXPECT_GT(open.x1, slider.x2);
    // The fill covers the left half of the bar (one minute of two) and not its right end.
    const int sy = (slider.y1 + slider.y2) / 2;
    EXPECT_NE(shot.At(slider.x1 + 5, sy), shot.At(slider.x2 - 5, sy));
    // Text pixels: light pixels under the bar's right end, none under its left.
    int light = 0, lightLeft = 0;
    for (int yy = slider.y2; yy < slider.y2 + 12 && yy < H; ++yy)
        for (int xx = slider.x1; xx < slider.x2; ++xx) {
            const uint32_t c = shot.At(xx, yy);
            const bool bLight = (c & 0xFF) > 0x80 && ((c >> 8) & 0xFF) > 0x80 && ((c >> 16) & 0xFF) > 0x80;
            if (!bLight) continue;
            if (xx >= slider.x2 - 11 * 5) ++light;
            if (xx < slider.x2 - 11 * 5 - 2) ++lightLeft;
        }
    EXPECT_GT(light, 10);
    EXPECT_EQ(lightLeft, 0);
}
