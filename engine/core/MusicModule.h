// Engine module 1004: sound effects and music by name. A sound is a resource
// whose key is its file title followed by ".sound"; wave, Ogg and MP3
// resources become streams of the audio device, kept until unloaded (or, past
// kMaxKeptStreams, until a new one needs the room of a silent one), and a
// MIDI resource goes to the module's one MIDI player (channel 0). Each play is
// remembered with its count of plays and its end message, which is posted to
// its object when the last play has finished or the sound is stopped. Without
// an audio device the module does not initialise and the engine runs silent.
// Everything runs on the user-interface thread.
#pragma once

#include <cstddef>
#include <map>

#include "engine/core/BaseModule.h"
#include "engine/core/EngineMsg.h"
#include "engine/core/EngineTypes.h"
#include "engine/core/MidiStreamPlayer.h"
#include "platform/base/WinTypes.h"

class IAudioDevice;

// Where the module finds a sound's bytes: the resource module in the running
// engine. The bytes stay the source's; the module never frees them.
class ISoundSource {
public:
    virtual ~ISoundSource() = default;
    // False when no resource has the key. *pdwExtKey is the NameHash of the
    // lower-case extension with its dot (".wav", ".mid", ...).
    virtual bool GetSound(const NameKey& key, const BYTE** ppData, DWORD* pdwSize, DWORD* pdwExtKey) = 0;
};

struct PlayingSound {
    DWORD dwChannel;   // 0: the MIDI player
    int nPlaysLeft;    // 0 or less: replayed until stopped
    MsgRecord endMsg;  // all zero when none
    PlayingSound* pNext;
};

class MusicModule : public BaseModule {
public:
    static constexpr DWORD kRunInterval = 100;
    // Decoded sounds kept at once. A voice per tile kind and speaker is many
    // files; beyond this the least recently played one that is silent makes
    // room, so that a long session holds no more samples than a few hands.
    static constexpr size_t kMaxKeptStreams = 16;

    explicit MusicModule(ISoundSource* pSource = nullptr);
    ~MusicModule() override;

    // Needs a sound source and an audio device that opens.
    int Initialize() override;
    int Release() override;
    int Process() override;
    int GetModuleId() override { return MID_MUSIC; }
    const char* GetModuleName() override { return "MusicModule"; }
    int HandleMessage(DWORD, uintptr_t, uintptr_t) override { return 1; }
    unsigned int GetQueueLimit() override { return 8096; }

    virtual void SetMuted(BOOL bMuted) { m_bMuted = bMuted; }
    virtual DWORD PlayByKey(NameKey key, int nPlays, const MsgRecord* pEnd);
    // 0 when unbound or muted; else the channel (0 also for a MIDI song).
    virtual DWORD PlaySound(const char* pszName, int nPlays, const MsgRecord* pEnd);
    virtual void SetVolume(float fVolume);
    virtual float GetVolume();
    virtual void UnloadSound(const char* pszName);
    virtual void PauseChannel(DWORD dwChannel);
    virtual void StopChannel(DWORD dwChannel);
    virtual void ResumeChannel(DWORD dwChannel, BOOL bRestart);
    virtual void StopAll();
    virtual int IsChannelPlaying(DWORD dwChannel);
    virtual BOOL LoadSound(NameKey key, DWORD* pdwChannel);
    virtual DWORD PlayChannel(DWORD dwChannel, int nPlays, const MsgRecord* pEnd);
    virtual BOOL PlayMidi(int nPlays, const MsgRecord* pEnd);
    virtual void PostEndMessage(const MsgRecord* pRecord);
    // On channel 0 the volume goes to the MIDI player and is kept for the
    // songs loaded later; other channels are the audio device's.
    virtual BOOL SetChannelAttribute(DWORD dwChannel, DWORD dwAttrib, float fValue);
    float GetMidiVolume() const { return m_fMidiVolume; }

    void SetSoundSource(ISoundSource* pSource) { m_pSource = pSource; }
    BOOL IsMuted() const { return m_bMuted; }
    BOOL IsBound() const { return m_pAudio != nullptr; }
    MidiStreamPlayer* GetMidiPlayer() const { return m_pMidi; }
    int GetPlayingCount() const;

    // Key of a sound name: its file title (no folder, no extension) + ".sound".
    static NameKey SoundKey(const char* pszName);

private:
    void Append(DWORD dwChannel, int nPlays, const MsgRecord* pEnd);
    // Unlinks *pp, posts its end message and frees it.
    void Finish(PlayingSound** pp);
    void DeleteMidiPlayer();

    BOOL m_bMuted;
    float m_fVolume;
    IAudioDevice* m_pAudio;  // null while unbound
    PlayingSound* m_pPlaying;
    BlockPool m_pool;
    ISoundSource* m_pSource;
    struct KeptStream {
        DWORD dwHandle;
        unsigned long long nLastPlay;  // of m_nPlays: the least recent goes first
    };
    // Frees the least recently played stream that is not playing; false when
    // every stream plays.
    bool FreeLeastRecent();
    std::map<NameKey, KeptStream> m_streams;  // key -> stream
    unsigned long long m_nPlays = 0;
    MidiStreamPlayer* m_pMidi;
    float m_fMidiVolume;  // of channel 0, outlives the player
};
