// The one mixed output of the process, shared by the sound streams and the
// MIDI synth. Several loud sounds at once must not be cut flat at full scale
// (which a 16-bit mix does the moment the sum passes it): every source is
// mixed at kMixHeadroom of its level, so that sums up to 1 / kMixHeadroom of
// full scale still fit, and the mixed output is brought back up through a
// limiter that keeps every sample below kMixCeiling. A sound alone plays at
// its own level.
#pragma once

#include <cstdint>

constexpr float kMixHeadroom = 0.5f;
// -1 dB of full scale.
constexpr float kMixCeiling = 0.891f;

struct MixFormat {
    int nRate = 0;
    int nChannels = 0;
    bool bFloat = false;  // 32-bit float samples, else 16-bit
};

// Opens the output at the rate (16-bit stereo), or joins an open one with its
// own format, and puts the limiter after the mix; false when it cannot open or
// has a format the limiter does not take. Each true is matched by
// MJ_CloseMixer.
bool MJ_OpenMixer(int nRate, MixFormat* pOut);
void MJ_CloseMixer();

// The gain applied after the mix: 1 / kMixHeadroom, lowered at once where a
// sample would pass the ceiling and brought back over about 0.1 s.
class CMixLimiter {
public:
    explicit CMixLimiter(int nRate);
    // Interleaved frames, in place.
    void Process(int16_t* pSamples, int nFrames, int nChannels);
    void Process(float* pSamples, int nFrames, int nChannels);

private:
    template <typename T>
    void Run(T* pSamples, int nFrames, int nChannels, double dFull);

    double m_dGain;     // below 1 while a loud passage is held down
    double m_dRelease;  // share of the way back to 1 per frame
};
