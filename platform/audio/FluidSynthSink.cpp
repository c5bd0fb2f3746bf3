#include "platform/audio/FluidSynthSink.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fluidsynth.h>

#include <algorithm>
#include <atomic>

#include "platform/audio/Mixer.h"

struct CFluidSynthSink::Impl {
    fluid_settings_t* pSettings = nullptr;
    fluid_synth_t* pSynth = nullptr;
    bool bMixed = false;
    bool bFloat = false;
    int nRate = 44100;
    float fBaseGain = kMusicGain;  // volume 1.0; mixed, at the mix's headroom
    std::atomic<int64_t> nSynthFrames{0};

    ~Impl() {
        if (bMixed) {
            // Takes the audio lock, so no hook call is running once it returns.
            Mix_HookMusic(nullptr, nullptr);
            MJ_CloseMixer();
        }
        if (pSynth) delete_fluid_synth(pSynth);
        if (pSettings) delete_fluid_settings(pSettings);
    }

    // No voice, no sound: without reverb and chorus nothing rings on after the
    // last voice. A note-on counts its voice at once, so none is missed.
    bool Silent() const { return fluid_synth_get_active_voice_count(pSynth) == 0; }

    static void Hook(void* pUser, Uint8* pStream, int nLen) {
        Impl* p = static_cast<Impl*>(pUser);
        // The mixer hands the stream in as silence.
        if (p->Silent()) return;
        p->nSynthFrames += nLen / (p->bFloat ? 2 * sizeof(float) : 2 * sizeof(int16_t));
        if (p->bFloat) {
            float* out = reinterpret_cast<float*>(pStream);
            int frames = nLen / static_cast<int>(2 * sizeof(float));
            fluid_synth_write_float(p->pSynth, frames, out, 0, 2, out, 1, 2);
        } else {
            int16_t* out = reinterpret_cast<int16_t*>(pStream);
            int frames = nLen / static_cast<int>(2 * sizeof(int16_t));
            fluid_synth_write_s16(p->pSynth, frames, out, 0, 2, out, 1, 2);
        }
    }
};

namespace {

// Opens (or joins) the mixer's device; answers its rate and format, or false.
bool OpenMixer(int* pRate, bool* pFloat) {
    MixFormat format;
    if (!MJ_OpenMixer(44100, &format)) return false;
    if (format.nChannels != 2) {
        MJ_CloseMixer();
        return false;
    }
    *pRate = format.nRate;
    *pFloat = format.bFloat;
    return true;
}

}  // namespace

CFluidSynthSink::CFluidSynthSink() : m_p(std::make_unique<Impl>()) {}

CFluidSynthSink::~CFluidSynthSink() = default;

std::unique_ptr<CFluidSynthSink> CFluidSynthSink::Create(const char* pszSoundFont, bool bMix) {
    if (!pszSoundFont || !*pszSoundFont) return nullptr;
    std::unique_ptr<CFluidSynthSink> sink(new CFluidSynthSink());
    Impl& im = *sink->m_p;
    if (bMix) {
        if (!OpenMixer(&im.nRate, &im.bFloat)) return nullptr;
        im.bMixed = true;  // from here the destructor closes the device again
    }
    im.pSettings = new_fluid_settings();
    if (!im.pSettings) return nullptr;
    fluid_settings_setnum(im.pSettings, "synth.sample-rate", im.nRate);
    fluid_settings_setint(im.pSettings, "synth.reverb.active", 0);
    fluid_settings_setint(im.pSettings, "synth.chorus.active", 0);
    fluid_settings_setint(im.pSettings, "synth.polyphony", kPolyphony);
    // The synth's default gain leaves room for many more voices than the
    // game's songs have: they played 22 dB under the voices.
    im.fBaseGain = kMusicGain * (im.bMixed ? kMixHeadroom : 1.0f);
    fluid_settings_setnum(im.pSettings, "synth.gain", im.fBaseGain);
    im.pSynth = new_fluid_synth(im.pSettings);
    if (!im.pSynth) return nullptr;
    if (fluid_synth_sfload(im.pSynth, pszSoundFont, 1) == FLUID_FAILED) return nullptr;
    fluid_synth_set_interp_method(im.pSynth, -1, FLUID_INTERP_LINEAR);
    if (im.bMixed) Mix_HookMusic(&Impl::Hook, &im);
    return sink;
}

void CFluidSynthSink::ShortMessage(DWORD dwMessage) {
    fluid_synth_t* s = m_p->pSynth;
    const int status = static_cast<int>(dwMessage & 0xFF);
    const int d1 = static_cast<int>((dwMessage >> 8) & 0x7F), d2 = static_cast<int>((dwMessage >> 16) & 0x7F);
    const int ch = status & 0x0F;
    switch (status & 0xF0) {
        case 0x80:
            fluid_synth_noteoff(s, ch, d1);
            break;
        case 0x90:
            // Velocity 0 is a note-off.
            d2 ? fluid_synth_noteon(s, ch, d1, d2) : fluid_synth_noteoff(s, ch, d1);
            break;
        case 0xA0:
            fluid_synth_key_pressure(s, ch, d1, d2);
            break;
        case 0xB0:
            fluid_synth_cc(s, ch, d1, d2);
            break;
        case 0xC0:
            fluid_synth_program_change(s, ch, d1);
            break;
        case 0xD0:
            fluid_synth_channel_pressure(s, ch, d1);
            break;
        case 0xE0:
            fluid_synth_pitch_bend(s, ch, d1 | d2 << 7);
            break;
        default:
            break;
    }
}

void CFluidSynthSink::AllNotesOff() {
    // Sustained notes would otherwise keep sounding.
    for (int ch = 0; ch < 16; ++ch) fluid_synth_cc(m_p->pSynth, ch, 64, 0);
    fluid_synth_all_notes_off(m_p->pSynth, -1);
}

void CFluidSynthSink::SetVolume(float fVolume) {
    if (!(fVolume >= 0.0f)) return;
    fluid_synth_set_gain(m_p->pSynth, m_p->fBaseGain * std::min(fVolume, 1.0f));
}

float CFluidSynthSink::GetGain() const {
    return fluid_synth_get_gain(m_p->pSynth);
}

void CFluidSynthSink::Render(int16_t* pOut, int nFrames) {
    if (m_p->Silent()) {
        std::fill(pOut, pOut + 2 * static_cast<size_t>(nFrames), int16_t{0});
        return;
    }
    m_p->nSynthFrames += nFrames;
    fluid_synth_write_s16(m_p->pSynth, nFrames, pOut, 0, 2, pOut, 1, 2);
}

int64_t CFluidSynthSink::GetSynthFrames() const {
    return m_p->nSynthFrames;
}

int CFluidSynthSink::GetSampleRate() const {
    return m_p->nRate;
}
