/*
 * Builds a whole WAVE file in memory: a 44-byte header, then 16-bit samples, appended in file
 * order to one byte vector by small little-endian helpers. The sizes stand in the header ahead of
 * the samples, so the sample count is worked out first. The table at the end holds only ids,
 * pitches and lengths; a caller passes these on with a sample rate to get the bytes.
 */
#include "tools/wavtones/WavTone.h"

#include <algorithm>
#include <cmath>

namespace {

void Put16(std::vector<uint8_t>& v, unsigned x) {
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}

void Put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}

void PutTag(std::vector<uint8_t>& v, const char* tag) {
    v.insert(v.end(), tag, tag + 4);
}

}  // namespace

std::vector<uint8_t> MakeToneWav(double dFrequency, int nMilliseconds, int nSampleRate) {
    // Whole samples, rounded down: 120 ms at 22050 Hz gives 2646 samples, so 5292 data bytes.
    const uint32_t samples = static_cast<uint32_t>(std::max(0, nMilliseconds)) *
                             static_cast<uint32_t>(std::max(1, nSampleRate)) / 1000u;
    const uint32_t dataBytes = samples * 2;
    std::vector<uint8_t> v;
    v.reserve(44 + dataBytes);
    PutTag(v, "RIFF");
    // The RIFF size leaves out its own first 8 bytes, hence 36 and not 44.
    Put32(v, 36 + dataBytes);
    PutTag(v, "WAVE");
    PutTag(v, "fmt ");
    Put32(v, 16);
    Put16(v, 1);  // PCM
    Put16(v, 1);  // mono
    Put32(v, static_cast<uint32_t>(nSampleRate));
    Put32(v, static_cast<uint32_t>(nSampleRate) * 2);  // bytes per second
    Put16(v, 2);                                       // bytes per sample frame
    Put16(v, 16);                                      // bits per sample
    PutTag(v, "data");
    Put32(v, dataBytes);
    // A short fade at both ends keeps the tone from clicking.
    const double fade = 0.005 * nSampleRate;
    const double kPi = 3.14159265358979323846;
    for (uint32_t i = 0; i < samples; ++i) {
        double gain = 1.0;
        if (i < fade) gain = i / fade;
        // Taking the smaller gain lets the two fades overlap in a tone under 10 ms. The last
        // sample gets gain 0, as the first does.
        if (samples - 1 - i < fade) gain = std::min(gain, (samples - 1 - i) / fade);
        const double s = 0.4 * gain * std::sin(2.0 * kPi * dFrequency * i / nSampleRate);
        const int value = static_cast<int>(std::lround(s * 32767.0));
        Put16(v, static_cast<unsigned>(static_cast<uint16_t>(static_cast<int16_t>(value))));
    }
    return v;
}

const std::vector<ToneSpec>& SoundResourceTones() {
    static const std::vector<ToneSpec> tones = {
        {29010, 880.0, 120}, {29011, 660.0, 120}, {29012, 523.25, 150},
        {29013, 1046.5, 80}, {29014, 392.0, 200}, {29015, 740.0, 100},
    };
    return tones;
}
