// The sound library the music module calls: one output device, a master
// volume, and streams decoded from memory (.wav, .ogg, .mp3, told apart by
// their bytes) that play, pause, stop and take a volume. The default device
// mixes with SDL2_mixer, one mixer channel per stream; tests install
// CFakeAudioDevice. Everything here runs on the user-interface thread.
#pragma once

#include "platform/base/WinTypes.h"

// ChannelIsActive results.
enum : DWORD {
    AUDIO_ACTIVE_STOPPED = 0,
    AUDIO_ACTIVE_PLAYING = 1,
    AUDIO_ACTIVE_PAUSED = 3,
};

// Channel attributes.
enum : DWORD {
    AUDIO_ATTRIB_VOL = 2,  // 0.0 silent to 1.0 full
};

class IAudioDevice {
public:
    virtual ~IAudioDevice() = default;

    // Opens the output; FALSE when there is no audio device. Each successful
    // Init is matched by one Free.
    virtual BOOL Init(int nDevice, DWORD dwFreq, DWORD dwFlags, HWND hWnd) = 0;
    virtual BOOL Start() = 0;
    // Stops every channel.
    virtual BOOL Stop() = 0;
    // Frees every stream; the last Free closes the output.
    virtual BOOL Free() = 0;
    // Master volume 0.0 to 1.0; GetVolume answers -1 when the output is closed.
    virtual BOOL SetVolume(float fVolume) = 0;
    virtual float GetVolume() = 0;

    // A stream of the sound in the bytes, which are read during the call only;
    // 0 when they hold no sound the device can decode. Handles are never 0
    // and not reused while the device is open.
    virtual DWORD StreamCreateMemory(const void* pData, DWORD dwLength, DWORD dwFlags) = 0;
    virtual BOOL StreamFree(DWORD hStream) = 0;

    // A stopped or ended channel plays from the start; a paused one resumes
    // unless bRestart; a playing one goes on unless bRestart.
    virtual BOOL ChannelPlay(DWORD hChannel, BOOL bRestart) = 0;
    virtual BOOL ChannelPause(DWORD hChannel) = 0;
    virtual BOOL ChannelStop(DWORD hChannel) = 0;
    // A paused channel counts as active (AUDIO_ACTIVE_PAUSED).
    virtual DWORD ChannelIsActive(DWORD hChannel) = 0;
    virtual BOOL ChannelSetAttribute(DWORD hChannel, DWORD dwAttrib, float fValue) = 0;
};

// Null restores the default (mixer) device. The caller keeps ownership.
void SetAudioDevice(IAudioDevice* pDevice);
IAudioDevice* GetAudioDevice();
// The process's mixer device, whatever is installed.
IAudioDevice* MJ_GetMixerAudioDevice();
