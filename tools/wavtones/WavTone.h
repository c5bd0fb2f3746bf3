// Stand-ins for the executable's six WAVE sounds: short sine tones, made at
// build time so nothing is copied from anywhere. The same inputs always give
// the same bytes.
#pragma once

#include <cstdint>
#include <vector>

// 16-bit mono PCM WAVE file bytes of a sine tone with a 5 ms fade in and out.
std::vector<uint8_t> MakeToneWav(double dFrequency, int nMilliseconds, int nSampleRate);

struct ToneSpec {
    unsigned uId;  // the sound resource id; the file is "<id>.wav"
    double dFrequency;
    int nMilliseconds;
};

constexpr int TONE_SAMPLE_RATE = 22050;

// The tones of sound resources 29010 to 29015.
const std::vector<ToneSpec>& SoundResourceTones();
