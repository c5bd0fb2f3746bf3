// The limiter after the mix: what was mixed at the headroom comes back at its
// own level, and nothing passes the ceiling.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/audio/Mixer.h"

namespace {

TEST(CMixLimiter, QuietMixesComeBackWholeLoudOnesStayUnderTheCeilingAndTheGainRecovers) {
    const int rate = 44100;
    const int ceiling = static_cast<int>(std::floor(kMixCeiling * 32768.0));
    CMixLimiter limiter(rate);
    auto run = [&](int16_t v, int frames) {
        std::vector<int16_t> buf(2 * static_cast<size_t>(frames), v);
        limiter.Process(buf.data(), frames, 2);
        return buf;
    };
    // Mixed at half level, given back whole.
    std::vector<int16_t> out = run(6000, 100);
    EXPECT_EQ(out.front(), 12000);
    EXPECT_EQ(out.back(), 12000);
    EXPECT_EQ(run(-6000, 1)[0], -12000);
    // Two loud sounds (2 x 26000, mixed at half level): held under the
    // ceiling at once, from the first frame.
    out = run(2 * 13000, rate / 10);
    EXPECT_LE(out.front(), ceiling);
    EXPECT_GE(out.front(), ceiling - 2);
    EXPECT_LE(out.back(), ceiling);
    EXPECT_EQ(run(-2 * 13000, 1)[1], -ceiling);
    // After the loud passage the gain comes back: 10 ms later the quiet sound
    // is still held down, half a second later it is whole again (within 0.5%).
    EXPECT_LT(run(6000, rate / 100).back(), 12000 - 100);
    EXPECT_NEAR(run(6000, rate / 2).back(), 12000, 60);
}

TEST(CMixLimiter, FloatMixesTakeTheSameGain) {
    CMixLimiter limiter(48000);
    std::vector<float> buf = {0.25f, -0.25f, 0.9f, 0.9f};
    limiter.Process(buf.data(), 1, 2);
    EXPECT_FLOAT_EQ(buf[0], 0.5f);
    EXPECT_FLOAT_EQ(buf[1], -0.5f);
    limiter.Process(buf.data() + 2, 1, 2);
    EXPECT_LE(buf[2], kMixCeiling);
    EXPECT_GE(buf[2], kMixCeiling - 1e-6f);
}

}  // namespace
