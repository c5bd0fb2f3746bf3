// Test stand-in for the audio device: it decodes nothing, keeps each stream's
// bytes and state, logs every call and lets the test end a channel.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/audio/AudioDevice.h"

class CFakeAudioDevice : public IAudioDevice {
public:
    struct Channel {
        std::vector<BYTE> bytes;
        DWORD dwState = AUDIO_ACTIVE_STOPPED;
        int nStarts = 0;  // times it began to play from the start
        float fVolume = 1.0f;
    };

    BOOL Init(int nDevice, DWORD dwFreq, DWORD dwFlags, HWND hWnd) override;
    BOOL Start() override;
    BOOL Stop() override;
    BOOL Free() override;
    BOOL SetVolume(float fVolume) override;
    float GetVolume() override;
    DWORD StreamCreateMemory(const void* pData, DWORD dwLength, DWORD dwFlags) override;
    BOOL StreamFree(DWORD hStream) override;
    BOOL ChannelPlay(DWORD hChannel, BOOL bRestart) override;
    BOOL ChannelPause(DWORD hChannel) override;
    BOOL ChannelStop(DWORD hChannel) override;
    DWORD ChannelIsActive(DWORD hChannel) override;
    BOOL ChannelSetAttribute(DWORD hChannel, DWORD dwAttrib, float fValue) override;

    // The channel has played to its end.
    void Finish(DWORD hChannel);
    Channel* Find(DWORD hChannel);

    // What Init answers (FALSE: no audio device).
    BOOL bInitResult = TRUE;
    // Bytes that begin with this text are not a sound the device can decode.
    std::string strRefusePrefix = "BAD";

    int nInit = 0;
    float fVolume = 1.0f;
    std::map<DWORD, Channel> channels;
    // One line per call: "play 3 1" (handle, restart), "stop 3", "create 3", ...
    std::vector<std::string> calls;

private:
    DWORD m_dwNext = 1;
};

// Installs a fake audio device for its lifetime.
class CScopedFakeAudioDevice {
public:
    CScopedFakeAudioDevice() { SetAudioDevice(&m_device); }
    ~CScopedFakeAudioDevice() { SetAudioDevice(nullptr); }
    CScopedFakeAudioDevice(const CScopedFakeAudioDevice&) = delete;
    CScopedFakeAudioDevice& operator=(const CScopedFakeAudioDevice&) = delete;
    CFakeAudioDevice* operator->() { return &m_device; }
    CFakeAudioDevice& Device() { return m_device; }

private:
    CFakeAudioDevice m_device;
};
