/*
 * Checks the generated tones by reading the bytes back as a player would: header fields at their
 * fixed offsets first, then the samples for pitch, loudness and fades. The readers assemble
 * integers byte by byte, so the checks don't depend on the byte order of the machine. They do no
 * bounds checks, which is why the total size is asserted before any of them is called.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "tools/wavtones/WavTone.h"

namespace {

uint32_t U32(const std::vector<uint8_t>& v, size_t at) {
    return static_cast<uint32_t>(v[at]) | static_cast<uint32_t>(v[at + 1]) << 8 |
           static_cast<uint32_t>(v[at + 2]) << 16 | static_cast<uint32_t>(v[at + 3]) << 24;
}

unsigned U16(const std::vector<uint8_t>& v, size_t at) {
    return static_cast<unsigned>(v[at]) | static_cast<unsigned>(v[at + 1]) << 8;
}

// Samples start after the 44-byte header, two bytes each; the cast through 16 bits restores the
// sign, so 0xFFFE reads as -2.
int Sample(const std::vector<uint8_t>& v, size_t i) {
    return static_cast<int16_t>(static_cast<uint16_t>(U16(v, 44 + 2 * i)));
}

TEST(WavToneTest, PcmWaveOfTheToneAskedFor) {
    for (const ToneSpec& t : SoundResourceTones()) {
        SCOPED_TRACE(t.uId);
        const std::vector<uint8_t> w = MakeToneWav(t.dFrequency, t.nMilliseconds, TONE_SAMPLE_RATE);
        const uint32_t samples = static_cast<uint32_t>(t.nMilliseconds * TONE_SAMPLE_RATE / 1000);
        // ASSERT ends the test here on a wrong size, since the reads below would run outside the
        // vector.
        ASSERT_EQ(w.size(), 44u + 2 * samples);
        EXPECT_EQ(std::string(w.begin(), w.begin() + 4), "RIFF");
        EXPECT_EQ(U32(w, 4), w.size() - 8);
        EXPECT_EQ(std::string(w.begin() + 8, w.begin() + 16), "WAVEfmt ");
        EXPECT_EQ(U32(w, 16), 16u);
        EXPECT_EQ(U16(w, 20), 1u);  // PCM
        EXPECT_EQ(U16(w, 22), 1u);  // mono
        EXPECT_EQ(U32(w, 24), static_cast<uint32_t>(TONE_SAMPLE_RATE));
        EXPECT_EQ(U32(w, 28), static_cast<uint32_t>(TONE_SAMPLE_RATE) * 2);
        EXPECT_EQ(U16(w, 32), 2u);
        EXPECT_EQ(U16(w, 34), 16u);
        EXPECT_EQ(std::string(w.begin() + 36, w.begin() + 40), "data");
        EXPECT_EQ(U32(w, 40), 2 * samples);

        // The pitch: a sine crosses zero twice per period.
        int crossings = 0, peak = 0;
        for (size_t i = 1; i < samples; ++i) {
            // Zero counts as not negative, so a sample of exactly 0 can't be counted as two
            // crossings.
            if ((Sample(w, i - 1) < 0) != (Sample(w, i) < 0)) ++crossings;
            peak = std::max(peak, std::abs(Sample(w, i)));
        }
        // For 880 Hz over 120 ms this is 211.2 crossings; the tolerance of 3 covers the fraction
        // and the ends of the tone.
        const double expected = 2.0 * t.dFrequency * t.nMilliseconds / 1000.0;
        EXPECT_NEAR(crossings, expected, 3.0);
        EXPECT_LE(peak, 13107);  // 0.4 of full scale
        // Even the highest tone, 1046.5 Hz, has about 21 samples per period, so some sample falls
        // close to the crest of 13107.
        EXPECT_GE(peak, 12000);
        EXPECT_LE(std::abs(Sample(w, 0)), 1) << "fades in";
        EXPECT_LE(std::abs(Sample(w, samples - 1)), 1) << "fades out";
        EXPECT_EQ(w, MakeToneWav(t.dFrequency, t.nMilliseconds, TONE_SAMPLE_RATE))
            << "same inputs, same bytes";
    }
}

}  // namespace
