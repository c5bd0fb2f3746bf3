// General MIDI synthesis with FluidSynth. Mixed, the synth renders into the
// audio device's output through the mixer's music hook, so music and sounds
// share one device (one mixed sink per process: the hook is the mixer's only
// one).
//
// The synth runs without reverb and chorus and with a small polyphony (past it
// the quietest released voices go first): the game's songs are a few plain
// voices, and the effects and the long release tails cost most of its time.
// For the same reason its gain is higher than FluidSynth's default. Mixed, it
// plays at the mix's headroom like every sound (Mixer.h). While no voice
// sounds nothing is synthesised at all.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/audio/MidiStreamDevice.h"

class CFluidSynthSink : public IMidiSink {
public:
    // Null when the synth or the soundfont cannot be loaded, or, with bMix,
    // when the audio device cannot open in 16-bit or float stereo. Without
    // bMix the synth renders only through Render, at 44100 Hz.
    static std::unique_ptr<CFluidSynthSink> Create(const char* pszSoundFont, bool bMix);
    ~CFluidSynthSink() override;
    CFluidSynthSink(const CFluidSynthSink&) = delete;
    CFluidSynthSink& operator=(const CFluidSynthSink&) = delete;

    void ShortMessage(DWORD dwMessage) override;
    void AllNotesOff() override;
    // Scales the synth's gain from the one it started with.
    void SetVolume(float fVolume) override;
    float GetGain() const;

    // Interleaved 16-bit stereo frames; zeros while no voice sounds.
    void Render(int16_t* pOut, int nFrames);
    int GetSampleRate() const;
    // Frames the synth has computed, through Render or the mixer.
    int64_t GetSynthFrames() const;

    static constexpr int kPolyphony = 16;
    // The synth's gain at volume 1.0 (FluidSynth's own default is 0.2).
    static constexpr float kMusicGain = 0.5f;

    struct Impl;

private:
    CFluidSynthSink();
    std::unique_ptr<Impl> m_p;
};
