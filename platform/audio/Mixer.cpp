#include "platform/audio/Mixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>

namespace {

struct Shared {
    std::mutex mu;
    int nOpen = 0;  // MJ_OpenMixer calls not yet closed
    MixFormat format;
    std::optional<CMixLimiter> limiter;  // read by the audio thread while installed
};

Shared& S() {
    static Shared s;
    return s;
}

// After every channel is mixed in, on the audio thread.
void PostMix(void* pUser, Uint8* pStream, int nLen) {
    auto* s = static_cast<Shared*>(pUser);
    const int ch = std::max(s->format.nChannels, 1);
    if (s->format.bFloat) {
        s->limiter->Process(reinterpret_cast<float*>(pStream), nLen / (ch * 4), ch);
    } else {
        s->limiter->Process(reinterpret_cast<int16_t*>(pStream), nLen / (ch * 2), ch);
    }
}

}  // namespace

bool MJ_OpenMixer(int nRate, MixFormat* pOut) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) return false;
    int freq = 0, channels = 0;
    Uint16 format = 0;
    // An open mixer is joined with its own format: another format would make
    // it close and reopen.
    const int rc = Mix_QuerySpec(&freq, &format, &channels)
                       ? Mix_OpenAudio(freq, format, channels, 1024)
                       : Mix_OpenAudio(nRate > 0 ? nRate : 44100, AUDIO_S16SYS, 2, 1024);
    if (rc < 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_QuerySpec(&freq, &format, &channels);
    if (format != AUDIO_S16SYS && format != AUDIO_F32SYS) {
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Shared& s = S();
    std::lock_guard<std::mutex> lock(s.mu);
    if (s.nOpen++ == 0) {
        s.format = MixFormat{freq, channels, format == AUDIO_F32SYS};
        s.limiter.emplace(freq);
        Mix_SetPostMix(&PostMix, &s);
    }
    *pOut = s.format;
    return true;
}

void MJ_CloseMixer() {
    Shared& s = S();
    {
        std::lock_guard<std::mutex> lock(s.mu);
        // Takes the audio lock: no mix is running once it returns.
        if (s.nOpen > 0 && --s.nOpen == 0) Mix_SetPostMix(nullptr, nullptr);
    }
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

CMixLimiter::CMixLimiter(int nRate)
    : m_dGain(1.0), m_dRelease(1.0 - std::exp(-1.0 / (0.1 * std::max(nRate, 1)))) {}

void CMixLimiter::Process(int16_t* pSamples, int nFrames, int nChannels) {
    Run(pSamples, nFrames, nChannels, 32768.0);
}

void CMixLimiter::Process(float* pSamples, int nFrames, int nChannels) {
    Run(pSamples, nFrames, nChannels, 1.0);
}

template <typename T>
void CMixLimiter::Run(T* pSamples, int nFrames, int nChannels, double dFull) {
    const double makeup = 1.0 / kMixHeadroom;
    // 16-bit samples: a whole step, so that rounding stays under the ceiling.
    const double ceiling = dFull > 1.0 ? std::floor(kMixCeiling * dFull) : static_cast<double>(kMixCeiling);
    for (int f = 0; f < nFrames; ++f) {
        T* frame = pSamples + static_cast<ptrdiff_t>(f) * nChannels;
        double peak = 0.0;
        for (int c = 0; c < nChannels; ++c) peak = std::max(peak, std::abs(static_cast<double>(frame[c])));
        m_dGain += (1.0 - m_dGain) * m_dRelease;
        if (peak * makeup * m_dGain > ceiling) m_dGain = ceiling / (peak * makeup);
        for (int c = 0; c < nChannels; ++c) {
            const double v = std::clamp(static_cast<double>(frame[c]) * makeup * m_dGain, -ceiling, ceiling);
            frame[c] = static_cast<T>(dFull > 1.0 ? std::round(v) : v);
        }
    }
}
