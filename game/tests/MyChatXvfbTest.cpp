// This game's quick chat in a real engine window under Xvfb at 1024 x 768:
// the voice box open above its button, and a chat bubble with emoticons
// beside each of the four boards. The screen shows exactly the frame the
// paint module composed; every probed point shows its picture's colour, the
// phrase rows are drawn over the box with their captions, an emoticon shows
// one of its frames and each bubble's text is drawn in its colour. The
// screenshots are kept as /tmp/game_voice_box_1024x768.png and
// /tmp/game_chat_bubbles_1024x768.png. Skipped with a message when Xvfb or
// xwd is not installed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/MJTableImages.h"
#include "testsupport/ProbeRun.h"
#include "testsupport/Xvfb.h"

namespace {

constexpr int W = 1024, H = 768;

// The colour (0xRRGGBB) of a frame of a picture of the probe's packs.
uint32_t PictureColour(const std::string& strName, int nFrame) {
    for (const auto& images : {mjtest::TableViewImages(), mjtest::VariantViewImages(),
                               mjtest::PlayerBoardImages(), mjtest::ChatImages()})
        for (size_t i = 0; i < images.size(); ++i)
            if (images[i].strName == strName) return mjtest::FixtureFrameColor(i, nFrame) & 0xFFFFFFu;
    return 0xFFFFFFFFu;
}

int Channel(uint32_t c, int nShift) {
    return static_cast<int>(c >> nShift & 0xFF);
}

bool Near(uint32_t a, uint32_t b, int nTolerance) {
    for (int s : {0, 8, 16})
        if (std::abs(Channel(a, s) - Channel(b, s)) > nTolerance) return false;
    return true;
}

// a over b at the opacity.
uint32_t Blend(uint32_t a, uint32_t b, double opacity) {
    uint32_t c = 0;
    for (int s : {0, 8, 16})
        c |= static_cast<uint32_t>(Channel(a, s) * opacity + Channel(b, s) * (1.0 - opacity) + 0.5) << s;
    return c;
}

struct Shot {
    mjtest::CProbeRun run;
    std::vector<std::vector<std::string>> lines;
    // The probe's lines of that head.
    std::vector<std::vector<std::string>> With(const std::string& strHead) const {
        std::vector<std::vector<std::string>> v;
        for (const auto& l : lines)
            if (!l.empty() && l[0] == strHead) v.push_back(l);
        return v;
    }
    int Count(const std::string& strWhat) const {
        for (const auto& l : With("n"))
            if (l.size() == 3 && l[1] == strWhat) return std::atoi(l[2].c_str());
        return -1;
    }
    uint32_t At(const std::vector<std::string>& l, size_t k) const {
        return run.shot.At(std::atoi(l[k].c_str()), std::atoi(l[k + 1].c_str()));
    }
    // Pixels of the box (x0, y0, x1, y1 from field k) that pass the test.
    template <class Test>
    int CountIn(const std::vector<std::string>& l, size_t k, Test test) const {
        int n = 0;
        for (int y = std::atoi(l[k + 1].c_str()); y < std::atoi(l[k + 3].c_str()); ++y)
            for (int x = std::atoi(l[k].c_str()); x < std::atoi(l[k + 2].c_str()); ++x)
                n += test(run.shot.At(x, y)) ? 1 : 0;
        return n;
    }
};

::testing::AssertionResult TakeShot(const std::string& strMode, const std::string& png, Shot* pShot) {
    mjtest::CXvfbDisplay x;
    if (!x.Start(W, H)) return ::testing::AssertionFailure() << "Xvfb did not start";
    ::testing::AssertionResult ran =
        mjtest::RunProbe(x, MY_CHAT_PROBE, {std::to_string(W), std::to_string(H), strMode}, png, &pShot->run);
    if (!ran) return ran;
    pShot->run.SaveShotPng(png);
    if (pShot->run.frame.size() != static_cast<size_t>(W) * H * 4)
        return ::testing::AssertionFailure() << "frame of " << pShot->run.frame.size() << " bytes";
    std::istringstream in(pShot->run.ready);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::vector<std::string> l;
        for (std::string w; words >> w;) l.push_back(w);
        pShot->lines.push_back(l);
    }
    return ::testing::AssertionSuccess();
}

// Every "p" line: the picture's frame colour at the point.
void ExpectPictures(const Shot& s) {
    for (const auto& l : s.With("p")) {
        ASSERT_EQ(l.size(), 5u);
        const uint32_t want = PictureColour(l[1], std::atoi(l[2].c_str()));
        EXPECT_EQ(s.At(l, 3), want) << l[1] << " frame " << l[2] << " at " << l[3] << "," << l[4] << std::hex
                                    << ": 0x" << s.At(l, 3) << " want 0x" << want;
    }
}

TEST(MyChatXvfb, TheVoiceBoxOpenAboveItsButton) {
    if (!mjtest::CXvfbDisplay::Available()) GTEST_SKIP() << "Xvfb or xwd (x11-apps) is not installed";
    const std::string png = "/tmp/game_voice_box_1024x768.png";
    Shot s;
    ASSERT_TRUE(TakeShot("box", png, &s));
    EXPECT_EQ(s.run.CountDiffering(0, 0, W, H), 0u) << "screen pixels that differ from the composed frame";
    // Two points of the box, its close button and the voice button.
    EXPECT_EQ(s.With("p").size(), 4u);
    ExpectPictures(s);

    // The nine rows over the box: their body at 0.8 over the box's picture,
    // the captions in black.
    EXPECT_EQ(s.Count("rows"), 9);
    const uint32_t box = PictureColour("语音框新", 0);
    const uint32_t body = Blend(0xb6d7a8, box, 0.8);
    const auto rows = s.With("r");
    ASSERT_EQ(rows.size(), 9u);
    for (const auto& r : rows) {
        const int area = (std::atoi(r[3].c_str()) - std::atoi(r[1].c_str())) *
                         (std::atoi(r[4].c_str()) - std::atoi(r[2].c_str()));
        const int nBody = s.CountIn(r, 1, [body](uint32_t c) { return Near(c, body, 3); });
        const int nInk =
            s.CountIn(r, 1, [](uint32_t c) { return Channel(c, 16) < 0x50 && Channel(c, 8) < 0x50; });
        EXPECT_GT(nBody, area / 3) << "row at " << r[1] << "," << r[2] << std::hex << " body 0x" << body;
        EXPECT_GT(nInk, 10) << "caption of the row at " << r[1] << "," << r[2];
    }
}

TEST(MyChatXvfb, ABubbleWithEmoticonsBesideEachBoard) {
    if (!mjtest::CXvfbDisplay::Available()) GTEST_SKIP() << "Xvfb or xwd (x11-apps) is not installed";
    const std::string png = "/tmp/game_chat_bubbles_1024x768.png";
    Shot s;
    ASSERT_TRUE(TakeShot("bubbles", png, &s));
    EXPECT_EQ(s.run.CountDiffering(0, 0, W, H), 0u) << "screen pixels that differ from the composed frame";
    // Two points of each bubble's picture but the lower one on the side
    // positions, where the picture sits 10 higher.
    EXPECT_EQ(s.With("p").size(), 6u);
    ExpectPictures(s);
    for (const auto& l : s.With("bg")) {
        for (int f = 0; f < 5; ++f)
            EXPECT_NE(s.At(l, 1), PictureColour("聊天泡泡背景", f))
                << "below the bubble at " << l[1] << "," << l[2];
    }

    // One emoticon on three boards, two on the own one, each showing a frame.
    for (int p : {0, 1, 2}) EXPECT_EQ(s.Count("emoticons" + std::to_string(p)), 1) << p;
    EXPECT_EQ(s.Count("emoticons3"), 2);
    const auto emoticons = s.With("e");
    EXPECT_EQ(emoticons.size(), 5u);
    for (const auto& e : emoticons) {
        const uint32_t c = s.At(e, 2);
        bool bFrame = false;
        for (int f = 0; f < 3; ++f) bFrame = bFrame || c == PictureColour(e[1], f);
        EXPECT_TRUE(bFrame) << e[1] << " at " << e[2] << "," << e[3] << std::hex << ": 0x" << c;
    }

    // Each text box holds glyphs in the bubble's text colour.
    const auto texts = s.With("t");
    ASSERT_EQ(texts.size(), 4u);
    for (const auto& t : texts) {
        const int nInk = s.CountIn(t, 1, [](uint32_t c) { return Near(c, 0xfbcf01, 24); });
        EXPECT_GT(nInk, 15) << "text at " << t[1] << "," << t[2];
    }
}

}  // namespace
