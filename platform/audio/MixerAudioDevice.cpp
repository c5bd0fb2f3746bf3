// The default audio device over SDL2_mixer. Each stream is decoded whole into
// a mixer chunk at creation and owns one mixer channel for its life; the
// channels play at the mix's headroom (Mixer.h).
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <map>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/Mixer.h"

namespace {

// A channel's volume for the mixer: sounds are mixed at the headroom's share
// of their level, and the limiter after the mix brings them back up.
int MixerVolume(float fVolume) {
    // Rounds to the nearest mixer step: with MIX_MAX_VOLUME at 128, volume 1.0 gives 64 and 0.5
    // gives 32. Callers keep negative values out.
    return static_cast<int>(std::min(fVolume, 1.0f) * kMixHeadroom * MIX_MAX_VOLUME + 0.5f);
}

// Maps handles to decoded chunks, each tied to a mixer channel that is recycled when the stream is
// freed. Init and Free are counted, and only the last Free releases the streams and the mixer. The
// members have no lock, so calls must not overlap.
class CMixerAudioDevice : public IAudioDevice {
public:
    BOOL Init(int nDevice, DWORD dwFreq, DWORD dwFlags, HWND hWnd) override;
    BOOL Start() override { return m_nInit > 0 ? TRUE : FALSE; }
    BOOL Stop() override;
    BOOL Free() override;
    BOOL SetVolume(float fVolume) override;
    float GetVolume() override { return m_nInit > 0 ? m_fVolume : -1.0f; }
    DWORD StreamCreateMemory(const void* pData, DWORD dwLength, DWORD dwFlags) override;
    BOOL StreamFree(DWORD hStream) override;
    BOOL ChannelPlay(DWORD hChannel, BOOL bRestart) override;
    BOOL ChannelPause(DWORD hChannel) override;
    BOOL ChannelStop(DWORD hChannel) override;
    DWORD ChannelIsActive(DWORD hChannel) override;
    BOOL ChannelSetAttribute(DWORD hChannel, DWORD dwAttrib, float fValue) override;

private:
    struct Stream {
        Mix_Chunk* pChunk;
        int nChannel;
    };
    Stream* Find(DWORD h) {
        auto it = m_streams.find(h);
        return it == m_streams.end() ? nullptr : &it->second;
    }
    void FreeAll();

    // Init calls not yet matched by Free; 0 means closed.
    int m_nInit = 0;
    float m_fVolume = 1.0f;
    DWORD m_dwNextHandle = 1;
    std::map<DWORD, Stream> m_streams;
    // Channels given back by StreamFree, reused before a new number is taken.
    std::vector<int> m_freeChannels;
    // Channel numbers below this have been handed out at least once since the last FreeAll.
    int m_nChannelsUsed = 0;
    int m_nChannelsAllocated = 0;
};

BOOL CMixerAudioDevice::Init(int, DWORD dwFreq, DWORD, HWND) {
    // A nested Init only counts; its frequency is ignored.
    if (m_nInit > 0) {
        ++m_nInit;
        return TRUE;
    }
    // An open mixer (the MIDI synth's) is joined with its own format.
    MixFormat format;
    if (!MJ_OpenMixer(static_cast<int>(dwFreq), &format)) return FALSE;
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    m_nInit = 1;
    // -1 asks for the master volume without changing it.
    m_fVolume = static_cast<float>(Mix_MasterVolume(-1)) / MIX_MAX_VOLUME;
    m_nChannelsAllocated = Mix_AllocateChannels(16);
    // Numbering starts over, so handles kept from before the last Free may name new streams and
    // must be dropped.
    m_dwNextHandle = 1;
    return TRUE;
}

void CMixerAudioDevice::FreeAll() {
    for (auto& kv : m_streams) {
        // Halted first, so that no channel is still playing samples that are being freed.
        Mix_HaltChannel(kv.second.nChannel);
        Mix_FreeChunk(kv.second.pChunk);
    }
    m_streams.clear();
    m_freeChannels.clear();
    m_nChannelsUsed = 0;
}

BOOL CMixerAudioDevice::Stop() {
    if (m_nInit == 0) return FALSE;
    // -1 halts every mixer channel; the streams stay loaded and can be played again from the
    // start.
    Mix_HaltChannel(-1);
    return TRUE;
}

BOOL CMixerAudioDevice::Free() {
    if (m_nInit == 0) return FALSE;
    if (--m_nInit > 0) return TRUE;
    // Chunks and channels belong to the open mixer, so they go before it is closed.
    FreeAll();
    MJ_CloseMixer();
    return TRUE;
}

BOOL CMixerAudioDevice::SetVolume(float fVolume) {
    // Written as a negated comparison so that NaN is refused along with negative values.
    if (m_nInit == 0 || !(fVolume >= 0.0f)) return FALSE;
    m_fVolume = std::min(fVolume, 1.0f);
    // The mixer gets a rounded step while m_fVolume keeps the exact value: 0.3 sets 38 of 128, and
    // GetVolume still answers 0.3.
    Mix_MasterVolume(static_cast<int>(m_fVolume * MIX_MAX_VOLUME + 0.5f));
    return TRUE;
}

DWORD CMixerAudioDevice::StreamCreateMemory(const void* pData, DWORD dwLength, DWORD) {
    // SDL takes the length as an int, hence the upper limit.
    if (m_nInit == 0 || !pData || dwLength == 0 || dwLength > INT_MAX) return 0;
    SDL_RWops* rw = SDL_RWFromConstMem(pData, static_cast<int>(dwLength));
    if (!rw) return 0;
    // The 1 makes the loader close rw, even on failure. The sound is decoded here, so pData is not
    // needed after the return.
    Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 1);
    if (!chunk) return 0;
    int channel;
    if (!m_freeChannels.empty()) {
        channel = m_freeChannels.back();
        m_freeChannels.pop_back();
    } else {
        channel = m_nChannelsUsed++;
        // Doubles the channels when they run out: with 16 allocated, the 17th stream gets channel
        // 16 and raises the count to 32.
        if (channel >= m_nChannelsAllocated)
            m_nChannelsAllocated = Mix_AllocateChannels(std::max(16, m_nChannelsAllocated * 2));
    }
    // A recycled channel still has the volume of its previous stream.
    Mix_Volume(channel, MixerVolume(1.0f));
    while (m_dwNextHandle == 0 || m_streams.count(m_dwNextHandle)) ++m_dwNextHandle;
    // The loop has passed over 0, which means failure to the caller, and handles still in use
    // after the counter wraps.
    DWORD h = m_dwNextHandle++;
    m_streams[h] = Stream{chunk, channel};
    return h;
}

BOOL CMixerAudioDevice::StreamFree(DWORD hStream) {
    Stream* s = Find(hStream);
    if (!s) return FALSE;
    Mix_HaltChannel(s->nChannel);
    Mix_FreeChunk(s->pChunk);
    m_freeChannels.push_back(s->nChannel);
    // Comes last, because s points into the entry being erased.
    m_streams.erase(hStream);
    return TRUE;
}

BOOL CMixerAudioDevice::ChannelPlay(DWORD hChannel, BOOL bRestart) {
    Stream* s = Find(hChannel);
    if (!s) return FALSE;
    // The mixer counts a paused channel as playing. Without bRestart such a channel resumes where
    // it was and a running one is left alone; a finished or halted one starts from the beginning
    // below.
    if (Mix_Playing(s->nChannel) && !bRestart) {
        if (Mix_Paused(s->nChannel)) Mix_Resume(s->nChannel);
        return TRUE;
    }
    // 0 loops: the chunk plays once.
    return Mix_PlayChannel(s->nChannel, s->pChunk, 0) >= 0 ? TRUE : FALSE;
}

BOOL CMixerAudioDevice::ChannelPause(DWORD hChannel) {
    Stream* s = Find(hChannel);
    if (!s || !Mix_Playing(s->nChannel)) return FALSE;
    Mix_Pause(s->nChannel);
    return TRUE;
}

BOOL CMixerAudioDevice::ChannelStop(DWORD hChannel) {
    Stream* s = Find(hChannel);
    // Succeeds for a known stream even when it is not playing.
    if (!s) return FALSE;
    Mix_HaltChannel(s->nChannel);
    return TRUE;
}

DWORD CMixerAudioDevice::ChannelIsActive(DWORD hChannel) {
    Stream* s = Find(hChannel);
    if (!s || !Mix_Playing(s->nChannel)) return AUDIO_ACTIVE_STOPPED;
    // Paused has to be asked separately, since Mix_Playing is also true for a paused channel.
    return Mix_Paused(s->nChannel) ? AUDIO_ACTIVE_PAUSED : AUDIO_ACTIVE_PLAYING;
}

BOOL CMixerAudioDevice::ChannelSetAttribute(DWORD hChannel, DWORD dwAttrib, float fValue) {
    Stream* s = Find(hChannel);
    // Volume is the one attribute handled; NaN and negative values are refused, and values above 1
    // are capped in MixerVolume.
    if (!s || dwAttrib != AUDIO_ATTRIB_VOL || !(fValue >= 0.0f)) return FALSE;
    Mix_Volume(s->nChannel, MixerVolume(fValue));
    return TRUE;
}

// Null stands for the mixer device. The pointer is not owned, so a replaced device is left to its
// caller.
std::atomic<IAudioDevice*> g_pDevice{nullptr};

}  // namespace

IAudioDevice* MJ_GetMixerAudioDevice() {
    static CMixerAudioDevice s_device;
    return &s_device;
}

void SetAudioDevice(IAudioDevice* pDevice) {
    g_pDevice.store(pDevice);
}

IAudioDevice* GetAudioDevice() {
    // Loaded once, so that a change by another thread between test and return cannot produce null.
    IAudioDevice* p = g_pDevice.load();
    return p ? p : MJ_GetMixerAudioDevice();
}
