/*
 * Finds or loads a sound by its key, starts it and tracks the play until it ends. PlaySound turns
 * the name into a key, PlayByKey reuses a kept stream or calls LoadSound, and PlayChannel or
 * PlayMidi starts the sound and appends a record to the list at m_pPlaying. Process polls that
 * list: an idle channel is started again or its record goes to Finish, which StopChannel and
 * StopAll use too. Channel 0 is the MIDI player, so calls that take a channel branch on it.
 * PlaySound does nothing until Initialize has succeeded.
 */
#include "engine/core/MusicModule.h"

#include <algorithm>
#include <cstring>

#include "engine/core/EngineUtil.h"
#include "engine/core/GameCore.h"
#include "platform/audio/AudioDevice.h"

MusicModule::MusicModule(ISoundSource* pSource)
    : m_bMuted(FALSE),
      m_fVolume(1.0f),
      m_pAudio(nullptr),
      m_pPlaying(nullptr),
      m_pool(sizeof(PlayingSound), 32),
      m_pSource(pSource),
      m_pMidi(nullptr),
      m_fMidiVolume(1.0f) {}

MusicModule::~MusicModule() {
    DeleteMidiPlayer();
    // The records live in the pool's memory, so the list is dropped before the pool is reset. No
    // end messages are posted for plays cut off here.
    m_pPlaying = nullptr;
    m_pool.Reset();
    m_streams.clear();
}

int MusicModule::Initialize() {
    if (!m_pSource) return 0;
    IAudioDevice* pAudio = GetAudioDevice();
    // No device: the module is not loaded and the engine runs silent.
    if (!pAudio->Init(-1, 44100, 0, GetCore() ? GetCore()->GetWindow() : nullptr)) return 0;
    // Set only after Init has succeeded, so the null tests elsewhere tell whether a device is
    // bound.
    m_pAudio = pAudio;
    m_pAudio->Start();
    m_fVolume = m_pAudio->GetVolume();
    SetInterval(kRunInterval);
    return 1;
}

int MusicModule::Release() {
    if (m_pAudio) {
        m_pAudio->Stop();
        m_pAudio->Free();  // frees every stream
    }
    // The handles died with the device's Free; keeping them would make PlayByKey play a dead
    // stream instead of loading the sound again.
    m_streams.clear();
    m_pAudio = nullptr;
    return 1;
}

int MusicModule::Process() {
    // pp addresses the link that leads to the current record, so Finish can unlink the head and a
    // middle record alike.
    PlayingSound** pp = &m_pPlaying;
    while (*pp) {
        PlayingSound* p = *pp;
        if (IsChannelPlaying(p->dwChannel) != 0) {
            pp = &p->pNext;
            continue;
        }
        // Counts off the play that has just ended: from 3 the count goes to 2 and 1 with a restart
        // each time, then to 0 and the record finishes. From 0 it goes to -1 and further down, so
        // the sound repeats.
        if (--p->nPlaysLeft != 0) {
            ResumeChannel(p->dwChannel, TRUE);
            pp = &p->pNext;
            continue;
        }
        // Finish leaves the following record in *pp; advancing pp here would skip it.
        Finish(pp);
    }
    return 1;
}

NameKey MusicModule::SoundKey(const char* pszName) {
    // On the stack: a play by name allocates nothing.
    static const char kTag[] = ".sound";
    // The title takes at most MAX_PATH bytes with its terminator, so the tag and its own
    // terminator still fit.
    char key[MAX_PATH + sizeof kTag];
    GetFileTitle(pszName, key, MAX_PATH);
    std::memcpy(key + std::strlen(key), kTag, sizeof kTag);
    return NameKey(key);
}

DWORD MusicModule::PlaySound(const char* pszName, int nPlays, const MsgRecord* pEnd) {
    if (!m_pAudio || m_bMuted || !pszName) return 0;
    return PlayByKey(SoundKey(pszName), nPlays, pEnd);
}

DWORD MusicModule::PlayByKey(NameKey key, int nPlays, const MsgRecord* pEnd) {
    auto it = m_streams.find(key);
    if (it != m_streams.end()) {
        it->second.nLastPlay = ++m_nPlays;
        return PlayChannel(it->second.dwHandle, nPlays, pEnd);
    }
    DWORD channel = 0;
    if (!LoadSound(key, &channel)) return 0;
    // Success with channel 0 means LoadSound has put a song into the MIDI player. Songs are not
    // entered in m_streams, so each play by key loads the song afresh.
    if (channel == 0) {
        PlayMidi(nPlays, pEnd);
        return 0;
    }
    return PlayChannel(channel, nPlays, pEnd);
}

BOOL MusicModule::LoadSound(NameKey key, DWORD* pdwChannel) {
    static const DWORD kMid = NameHash(".mid"), kMidi = NameHash(".midi");
    const BYTE* pData = nullptr;
    DWORD dwSize = 0, dwExt = 0;
    if (!m_pSource || !m_pSource->GetSound(key, &pData, &dwSize, &dwExt) || !pData) return FALSE;
    if (dwExt == kMid || dwExt == kMidi) {
        // One song at a time: a new one replaces the player. The player keeps
        // its own copy of the file; a file it refuses leaves it without a song.
        DeleteMidiPlayer();
        m_pMidi = new MidiStreamPlayer();
        m_pMidi->SetVolume(m_fMidiVolume);
        m_pMidi->Load(pData, dwSize, nullptr);
        *pdwChannel = 0;
        return TRUE;
    }
    if (!m_pAudio) return FALSE;
    // Room is made before the new stream exists. When every kept stream is busy nothing is freed,
    // and the map grows past the limit.
    if (m_streams.size() >= kMaxKeptStreams) FreeLeastRecent();
    DWORD h = m_pAudio->StreamCreateMemory(pData, dwSize, 0);
    if (!h) return FALSE;
    m_streams[key] = KeptStream{h, ++m_nPlays};
    *pdwChannel = h;
    return TRUE;
}

bool MusicModule::FreeLeastRecent() {
    auto oldest = m_streams.end();
    for (auto it = m_streams.begin(); it != m_streams.end(); ++it) {
        DWORD h = it->second.dwHandle;
        if (IsChannelPlaying(h) != 0) continue;
        // Between two plays of a repeated sound the channel is idle; the play is not over.
        bool pending = false;
        for (PlayingSound* p = m_pPlaying; p && !pending; p = p->pNext) pending = p->dwChannel == h;
        if (pending) continue;
        // A smaller nLastPlay is an older play: of idle streams last played at 5, 9 and 7, the one
        // at 5 is chosen.
        if (oldest == m_streams.end() || it->second.nLastPlay < oldest->second.nLastPlay) oldest = it;
    }
    if (oldest == m_streams.end()) return false;
    m_pAudio->StreamFree(oldest->second.dwHandle);
    m_streams.erase(oldest);
    return true;
}

DWORD MusicModule::PlayChannel(DWORD dwChannel, int nPlays, const MsgRecord* pEnd) {
    if (m_pAudio) m_pAudio->ChannelPlay(dwChannel, FALSE);
    Append(dwChannel, nPlays, pEnd);
    return dwChannel;
}

BOOL MusicModule::PlayMidi(int nPlays, const MsgRecord* pEnd) {
    if (!m_pMidi) return FALSE;
    // Not looped, because Process must see the song end to count its repeats.
    m_pMidi->Play(FALSE);
    Append(0, nPlays, pEnd);
    return TRUE;
}

void MusicModule::Append(DWORD dwChannel, int nPlays, const MsgRecord* pEnd) {
    PlayingSound* p = static_cast<PlayingSound*>(m_pool.Alloc(sizeof(PlayingSound)));
    if (!p) return;
    p->dwChannel = dwChannel;
    p->nPlaysLeft = nPlays;
    // A zeroed message stands for no end message; PostEndMessage drops it.
    p->endMsg = pEnd ? *pEnd : MsgRecord{};
    p->pNext = nullptr;
    PlayingSound** pp = &m_pPlaying;
    while (*pp) pp = &(*pp)->pNext;
    *pp = p;
}

void MusicModule::Finish(PlayingSound** pp) {
    PlayingSound* p = *pp;
    *pp = p->pNext;
    // Posted before the record returns to the pool, since the message is stored inside it.
    PostEndMessage(&p->endMsg);
    m_pool.Free(p);
}

void MusicModule::PostEndMessage(const MsgRecord* pRecord) {
    if (!pRecord || pRecord->message == 0) return;
    GameCore* pCore = GetCore();
    if (!pCore) return;
    // ObjectModule delivers the copy in a later run step and frees it.
    MsgRecord* pCopy = new MsgRecord(*pRecord);
    pCore->PostMessage(MID_OBJECT, MM_OBJ_DELIVER_FREE, reinterpret_cast<uintptr_t>(pCopy), 0);
}

void MusicModule::SetVolume(float fVolume) {
    m_fVolume = fVolume;
    if (m_pAudio) m_pAudio->SetVolume(fVolume);
}

float MusicModule::GetVolume() {
    return m_pAudio ? m_pAudio->GetVolume() : m_fVolume;
}

void MusicModule::UnloadSound(const char* pszName) {
    if (!m_pAudio || m_bMuted || !pszName) return;
    auto it = m_streams.find(SoundKey(pszName));
    if (it != m_streams.end()) {
        m_pAudio->StreamFree(it->second.dwHandle);
        m_streams.erase(it);
        return;
    }
    DeleteMidiPlayer();
}

void MusicModule::DeleteMidiPlayer() {
    delete m_pMidi;
    m_pMidi = nullptr;
}

void MusicModule::PauseChannel(DWORD dwChannel) {
    if (dwChannel == 0) {
        if (m_pMidi) m_pMidi->Pause();
    } else if (m_pAudio) {
        m_pAudio->ChannelPause(dwChannel);
    }
}

void MusicModule::StopChannel(DWORD dwChannel) {
    if (dwChannel == 0 && m_pMidi) m_pMidi->Stop(TRUE);
    for (PlayingSound** pp = &m_pPlaying; *pp; pp = &(*pp)->pNext) {
        if ((*pp)->dwChannel == dwChannel) {
            Finish(pp);
            // Leaving the loop is required: after Finish *pp may be null, and the loop's step
            // would dereference it.
            break;
        }
    }
    if (dwChannel != 0 && m_pAudio) m_pAudio->ChannelStop(dwChannel);
}

void MusicModule::ResumeChannel(DWORD dwChannel, BOOL bRestart) {
    if (dwChannel == 0) {
        if (m_pMidi) m_pMidi->Play(FALSE);
    } else if (m_pAudio) {
        m_pAudio->ChannelPlay(dwChannel, bRestart);
    }
}

void MusicModule::StopAll() {
    // Finish moves the head to the next record, so each pass shortens the list until it is empty.
    while (m_pPlaying) {
        if (m_pPlaying->dwChannel == 0) {
            if (m_pMidi) m_pMidi->Stop(TRUE);
        } else if (m_pAudio) {
            m_pAudio->ChannelStop(m_pPlaying->dwChannel);
        }
        Finish(&m_pPlaying);
    }
}

int MusicModule::IsChannelPlaying(DWORD dwChannel) {
    // Without a player the answer is 0, so Process treats a leftover channel 0 record as an ended
    // play.
    if (dwChannel == 0) return m_pMidi ? m_pMidi->IsPlaying() : 0;
    return m_pAudio ? static_cast<int>(m_pAudio->ChannelIsActive(dwChannel)) : 0;
}

BOOL MusicModule::SetChannelAttribute(DWORD dwChannel, DWORD dwAttrib, float fValue) {
    if (dwChannel == 0) {
        // The song has no stream of the device: its player takes the volume.
        if (dwAttrib != AUDIO_ATTRIB_VOL || !(fValue >= 0.0f)) return FALSE;
        // The test above also refuses NaN, which fails every comparison; 1.5 is stored as 1.0.
        // Without a player the value waits for LoadSound to apply it.
        m_fMidiVolume = std::min(fValue, 1.0f);
        return m_pMidi ? m_pMidi->SetVolume(m_fMidiVolume) : TRUE;
    }
    return m_pAudio ? m_pAudio->ChannelSetAttribute(dwChannel, dwAttrib, fValue) : FALSE;
}

int MusicModule::GetPlayingCount() const {
    int n = 0;
    for (const PlayingSound* p = m_pPlaying; p; p = p->pNext) ++n;
    return n;
}
