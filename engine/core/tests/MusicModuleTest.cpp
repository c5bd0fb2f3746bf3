// The music module in a GameCore on the fake audio device and the fake MIDI
// backend: names and keys, play counts, end messages, mute, stops, streams
// kept and unloaded, MIDI songs handed to the player.
#include "engine/core/MusicModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/GameCore.h"
#include "engine/core/tests/StubModule.h"
#include "platform/audio/FakeAudioDevice.h"
#include "platform/audio/FakeMidiSystem.h"
#include "platform/base/Clock.h"
#include "testsupport/MidiFileBuilder.h"

namespace {

using enginetest::StubModule;

// Stands in for the game's sound files. It notes each key it is asked for, found or not, so tests
// can tell a sound kept by the module from one fetched again.
class FakeSource : public ISoundSource {
public:
    void Add(const char* pszKeyText, const char* pszExt, const std::string& bytes) {
        entries[NameKey(pszKeyText)] = Entry{std::vector<BYTE>(bytes.begin(), bytes.end()), NameHash(pszExt)};
    }
    void Add(const char* pszKeyText, const char* pszExt, const std::vector<BYTE>& bytes) {
        entries[NameKey(pszKeyText)] = Entry{bytes, NameHash(pszExt)};
    }
    // Hands out pointers into the stored entry, with no copy. They hold while that entry is
    // neither replaced nor removed; adding other keys does not move it. For an unknown key the
    // outputs are left untouched.
    bool GetSound(const NameKey& key, const BYTE** ppData, DWORD* pdwSize, DWORD* pdwExtKey) override {
        asked.push_back(key);
        auto it = entries.find(key);
        if (it == entries.end()) return false;
        *ppData = it->second.bytes.data();
        *pdwSize = static_cast<DWORD>(it->second.bytes.size());
        *pdwExtKey = it->second.ext;
        return true;
    }

    struct Entry {
        std::vector<BYTE> bytes;
        DWORD ext;
    };
    std::map<NameKey, Entry> entries;
    std::vector<NameKey> asked;
};

// Notes change at 0 and 96, and the song lasts 192 ticks. The division does not alter the ticks;
// tests use it to tell one song's stream from another's.
std::vector<BYTE> ShortSong(DWORD division = 96) {
    return MidiFileBuilder(division, 0)
        .Tempo(0, 500000)
        .Raw(0, {0x90, 60, 100})
        .Raw(96, {0x80, 60, 0})
        .Raw(0, {0x90, 64, 100})
        .End(96)
        .Bytes();
}

MsgRecord Rec(DWORD target, DWORD message, uintptr_t p1 = 0, uintptr_t p2 = 0) {
    return MsgRecord{target, message, p1, p2};
}

class MusicModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_source.Add("click.sound", ".wav", "RIFF click");
        m_source.Add("peng.sound", ".ogg", "OggS peng");
        m_source.Add("broken.sound", ".ogg", "BAD bytes");
        m_source.Add("bg.sound", ".mid", ShortSong());
        m_source.Add("bg2.sound", ".mid", ShortSong(120));
        m_objects = new StubModule(MID_OBJECT, "ObjectModule");
        // Keeps received messages in the module's queue until Delivered() drains it, so each test
        // decides when they are looked at.
        m_objects->drains = false;
        ASSERT_EQ(m_core.LoadModule(m_objects, TRUE, FALSE), CORE_OK);
        m_music = new MusicModule(&m_source);
        ASSERT_EQ(m_core.LoadModule(m_music, TRUE, FALSE), CORE_OK);
    }

    // The end messages posted so far, as the object module receives them (it
    // frees each copy after delivery, as this does).
    std::vector<MsgRecord> Delivered() {
        m_core.RunStep();  // the frozen clock runs no module, only moves the posted records
        m_objects->DrainQueue();
        std::vector<MsgRecord> out;
        for (const MsgRecord& h : m_objects->handled) {
            // An end message arrives wrapped: param1 points to a heap copy of the caller's record,
            // and whoever receives it has to delete it.
            EXPECT_EQ(h.message, static_cast<DWORD>(MM_OBJ_DELIVER_FREE));
            MsgRecord* p = reinterpret_cast<MsgRecord*>(h.param1);
            out.push_back(*p);
            delete p;
        }
        // The handled records now hold deleted pointers. Left in the list, they would be read and
        // freed again by the next call.
        m_objects->handled.clear();
        return out;
    }
    // The channel a sound name plays on once it is loaded.
    DWORD Channel(const char* pszName) {
        // Plays and stops the sound, which leaves its stream kept but silent. It also makes that
        // sound the most recently played one, which the tests of the kept limit depend on.
        DWORD h = m_music->PlaySound(pszName, 1, nullptr);
        m_music->StopChannel(h);
        Delivered();
        return h;
    }
    // Compares the whole text of a recorded call, so "free" and "free 3" are counted apart.
    int Count(const std::string& call) {
        return static_cast<int>(std::count(m_audio->calls.begin(), m_audio->calls.end(), call));
    }
    // The blank after "free" limits this to single streams and leaves out the call that frees the
    // device.
    int Frees() {
        return static_cast<int>(std::count_if(m_audio->calls.begin(), m_audio->calls.end(),
                                              [](const std::string& c) { return c.rfind("free ", 0) == 0; }));
    }
    CFakeMidiStream* Song() { return m_midi->Last(); }

    // Members are destroyed from the last to the first, so the core goes before the clock, the
    // fake devices and the source. The music module may still need the device while it shuts down.
    CScopedFakeClock m_clock;
    CScopedFakeAudioDevice m_audio;
    CScopedFakeMidiSystem m_midi;
    FakeSource m_source;
    GameCore m_core;
    StubModule* m_objects = nullptr;
    MusicModule* m_music = nullptr;
};

TEST(MusicModuleInit, NeedsASoundSourceAndAnAudioDevice) {
    CScopedFakeClock clock;
    CScopedFakeAudioDevice audio;
    FakeSource source;
    {
        GameCore core;
        MusicModule* m = new MusicModule(&source);
        // Set before loading, because the module takes its starting volume from the device.
        audio->fVolume = 0.75f;
        ASSERT_EQ(core.LoadModule(m, TRUE, FALSE), CORE_OK);
        EXPECT_EQ(m->GetInterval(), 100u);
        EXPECT_FLOAT_EQ(m->GetVolume(), 0.75f);
        EXPECT_TRUE(m->IsBound());
        core.UnloadModule(MID_MUSIC);
        EXPECT_EQ(audio->nInit, 0);  // released: the device is freed again
    }
    {
        GameCore core;
        EXPECT_EQ(core.LoadModule(new MusicModule(nullptr), TRUE, FALSE), CORE_INIT_FAILED);
        EXPECT_EQ(core.GetModule(MID_MUSIC), nullptr);
    }
    {
        // No audio device: the module is not loaded and the engine runs silent.
        GameCore core;
        // Stays FALSE on the shared fake from here on, so this case has to come last.
        audio->bInitResult = FALSE;
        EXPECT_EQ(core.LoadModule(new MusicModule(&source), TRUE, FALSE), CORE_INIT_FAILED);
        EXPECT_EQ(core.GetModule(MID_MUSIC), nullptr);
    }
}

// The folder goes, with either kind of slash, then the text from the last dot on, and ".sound" is
// added. "bg.music.ogg" therefore becomes "bg.music.sound", and a name without a dot only gains
// the tag.
TEST_F(MusicModuleTest, ASoundIsKeyedByItsFileTitleAndTheSoundTag) {
    struct Case {
        const char* name;
        const char* key;
    } cases[] = {
        {"sounds\\ding.wav", "ding.sound"},           {"ding", "ding.sound"},
        {"D:\\game\\bg.music.ogg", "bg.music.sound"}, {"Peng0.WAV", "Peng0.sound"},
        {"语音\\女声\\碰.ogg", "碰.sound"},           {"skins/common/win.mp3", "win.sound"},
    };
    // None of these names has a resource, so each play asks the source.
    for (const Case& c : cases) {
        // Emptied for each name, so the size check below counts the requests of this play alone.
        m_source.asked.clear();
        m_music->PlaySound(c.name, 1, nullptr);
        ASSERT_EQ(m_source.asked.size(), 1u) << c.name;
        EXPECT_TRUE(m_source.asked[0] == NameKey(c.key)) << c.name << " -> " << c.key;
    }
}

// Process() notices that a channel has ended and either starts it again or posts the end message.
// With 3 plays the first two endings restart it and the third posts; 0 and -1 repeat until
// stopped, so six endings make 1 + 6 = 7 starts.
TEST_F(MusicModuleTest, PlaysAreRepeatedUntilTheCountIsDoneThenTheEndMessageGoesOnce) {
    struct Case {
        int plays;
        int rounds;       // times the channel ends on its own
        int starts;       // times it then began from the start
        bool endedAlone;  // the end message went out without a stop
    } cases[] = {
        {1, 1, 1, true},
        {3, 3, 3, true},
        {0, 6, 7, false},
        {-1, 6, 7, false},
    };
    for (const Case& c : cases) {
        MsgRecord end = Rec(77, 80001234, 5, 6);
        DWORD h = m_music->PlaySound("click.wav", c.plays, &end);
        ASSERT_NE(h, 0u);
        // The rows share one kept stream, so its counter is set to the state of a play just begun.
        // The number expected at the end then does not depend on the row before.
        m_audio->Find(h)->nStarts = 1;
        for (int r = 0; r < c.rounds; ++r) {
            m_music->Process();  // still playing: nothing happens
            m_audio->Finish(h);
            m_music->Process();
            // No message may be out yet, unless this was the last ending of a counted play.
            if (r + 1 < c.rounds || !c.endedAlone) {
                EXPECT_TRUE(Delivered().empty()) << c.plays;
            }
        }
        EXPECT_EQ(m_audio->Find(h)->nStarts, c.starts) << c.plays;
        if (!c.endedAlone) {
            EXPECT_EQ(m_music->GetPlayingCount(), 1) << c.plays;
            m_music->StopChannel(h);
        }
        // Both ways of ending, by count and by stop, must have posted exactly one message by now.
        auto got = Delivered();
        ASSERT_EQ(got.size(), 1u) << c.plays;
        EXPECT_EQ(got[0].target, 77u);
        EXPECT_EQ(got[0].message, 80001234u);
        EXPECT_EQ(got[0].param1, 5u);
        EXPECT_EQ(got[0].param2, 6u);
        EXPECT_EQ(m_music->GetPlayingCount(), 0) << c.plays;
        m_music->Process();
        EXPECT_TRUE(Delivered().empty()) << c.plays;
        m_audio->Find(h)->nStarts = 0;
    }
}

// Delivery takes two steps: the first lets the music module see the ending and post, and the next
// brings the record to the object module. That is why nothing has been handled in between.
TEST_F(MusicModuleTest, TheEndMessageReachesItsTargetWithinOneRunAndOneStep) {
    MsgRecord end = Rec(77, 80001234);
    DWORD h = m_music->PlaySound("click.wav", 1, &end);
    // Here the object module empties its queue when it runs, in place of the manual draining in
    // Delivered().
    m_objects->drains = true;
    m_audio->Finish(h);
    m_clock->AdvanceMs(101);  // the module's interval has passed
    m_core.RunStep();
    EXPECT_TRUE(m_objects->handled.empty());
    m_clock->AdvanceMs(11);
    m_core.RunStep();
    ASSERT_EQ(m_objects->handled.size(), 1u);
    MsgRecord* p = reinterpret_cast<MsgRecord*>(m_objects->handled[0].param1);
    EXPECT_EQ(p->message, 80001234u);
    delete p;
    m_objects->handled.clear();
    // Time for further runs of the music module, which must not post the same ending again.
    m_clock->AdvanceMs(200);
    m_core.RunStep();
    EXPECT_TRUE(m_objects->handled.empty());
}

TEST_F(MusicModuleTest, ARecordWithoutMessageIdPostsNothing) {
    MsgRecord none = Rec(77, 0, 5, 6);
    // A message id of 0 counts as no message, even though the record has a target and parameters.
    // Both plays share one channel, so a single Finish ends the two.
    DWORD h = m_music->PlaySound("click.wav", 1, &none);
    m_music->PlaySound("click.wav", 1, nullptr);
    m_audio->Finish(h);
    m_music->Process();
    EXPECT_EQ(m_music->GetPlayingCount(), 0);
    EXPECT_TRUE(Delivered().empty());
}

// Folder and extension are not part of the key, so both names find the same stream. The second
// play asks for no restart and joins the running sound: two plays are counted, but the sound began
// once.
TEST_F(MusicModuleTest, AStreamIsLoadedOnceAndPlayedAgainWithoutRestart) {
    DWORD a = m_music->PlaySound("click.wav", 1, nullptr);
    DWORD b = m_music->PlaySound("sounds\\click.ogg", 1, nullptr);  // same key
    EXPECT_EQ(a, b);
    EXPECT_EQ(m_source.asked.size(), 1u);
    EXPECT_EQ(Count("create " + std::to_string(a)), 1);
    EXPECT_EQ(Count("play " + std::to_string(a) + " 0"), 2);
    EXPECT_EQ(m_audio->Find(a)->nStarts, 1);
    EXPECT_EQ(m_music->GetPlayingCount(), 2);
    DWORD c = m_music->PlaySound("peng", 1, nullptr);
    EXPECT_NE(c, a);
    EXPECT_EQ(m_audio->Find(c)->bytes, std::vector<BYTE>({'O', 'g', 'g', 'S', ' ', 'p', 'e', 'n', 'g'}));
}

// Voices of many hands: past the kept limit a new sound takes the room of the
// least recently played silent one; a sound still playing, or between two
// plays of a repeated play, keeps its stream.
TEST_F(MusicModuleTest, PastTheKeptLimitTheLeastRecentlyPlayedSilentStreamMakesRoom) {
    // The test reaches up to h[4], so it needs a limit of at least five.
    const int kLimit = static_cast<int>(MusicModule::kMaxKeptStreams);
    for (int i = 0; i < kLimit + 3; ++i) {
        std::string name = "v" + std::to_string(i);
        m_source.Add((name + ".sound").c_str(), ".ogg", "OggS " + name);
    }
    std::vector<DWORD> h;
    // Loaded and silenced one after another, which makes v0 the oldest. Reaching the limit exactly
    // frees nothing.
    for (int i = 0; i < kLimit; ++i) h.push_back(Channel(("v" + std::to_string(i)).c_str()));
    EXPECT_EQ(Frees(), 0);
    EXPECT_EQ(Channel("v0"), h[0]);  // played again: now the most recent

    // One sound too many. As v0 has just been played again, v1 is now the oldest silent stream and
    // has to go.
    DWORD next = Channel(("v" + std::to_string(kLimit)).c_str());
    ASSERT_NE(next, 0u);
    EXPECT_EQ(Count("free " + std::to_string(h[1])), 1);
    EXPECT_EQ(Frees(), 1);
    EXPECT_EQ(static_cast<int>(m_audio->channels.size()), kLimit);
    size_t asked = m_source.asked.size();
    EXPECT_EQ(Channel("v0"), h[0]);  // still kept: not asked for again
    // No new request to the source is the proof that v0 was served from its kept stream.
    EXPECT_EQ(m_source.asked.size(), asked);

    // v2 plays on; v3 has ended its first of two plays and waits for the next.
    EXPECT_EQ(m_music->PlaySound("v2", 1, nullptr), h[2]);
    EXPECT_EQ(m_music->PlaySound("v3", 2, nullptr), h[3]);
    m_audio->Finish(h[3]);
    // Again one stream must go. v2 is playing and v3 has a play left, so v4 is the oldest that is
    // free to go.
    Channel(("v" + std::to_string(kLimit + 1)).c_str());
    EXPECT_EQ(Count("free " + std::to_string(h[2])), 0);
    EXPECT_EQ(Count("free " + std::to_string(h[3])), 0);
    EXPECT_EQ(Count("free " + std::to_string(h[4])), 1);
    EXPECT_EQ(static_cast<int>(m_audio->channels.size()), kLimit);
    EXPECT_EQ(m_music->IsChannelPlaying(h[2]), 1);
    m_music->Process();  // v3's second play starts on its kept stream
    EXPECT_EQ(Count("play " + std::to_string(h[3]) + " 1"), 1);
}

// A play count of 0 repeats without end, so no stream here is silent and none may be freed. The
// limit gives way then: the new sound is loaded and played as one stream more than the limit.
TEST_F(MusicModuleTest, EveryKeptStreamPlayingLetsANewSoundGoBeyondTheLimit) {
    const int kLimit = static_cast<int>(MusicModule::kMaxKeptStreams);
    for (int i = 0; i <= kLimit; ++i) {
        std::string name = "v" + std::to_string(i);
        m_source.Add((name + ".sound").c_str(), ".ogg", "OggS " + name);
    }
    for (int i = 0; i < kLimit; ++i)
        ASSERT_NE(m_music->PlaySound(("v" + std::to_string(i)).c_str(), 0, nullptr), 0u);
    DWORD extra = m_music->PlaySound(("v" + std::to_string(kLimit)).c_str(), 1, nullptr);
    EXPECT_NE(extra, 0u);
    EXPECT_EQ(Frees(), 0);
    EXPECT_EQ(static_cast<int>(m_audio->channels.size()), kLimit + 1);
    EXPECT_EQ(m_music->GetPlayingCount(), kLimit + 1);
}

TEST_F(MusicModuleTest, MissingOrUndecodableSoundsPlayNothingAndKeepNothing) {
    // 0 stands for no channel here. A MIDI song also returns 0, so the result alone does not tell
    // a failure from a song.
    EXPECT_EQ(m_music->PlaySound("nosuch.wav", 1, nullptr), 0u);
    EXPECT_EQ(m_music->PlaySound("broken.ogg", 1, nullptr), 0u);
    EXPECT_EQ(m_music->PlaySound("broken.ogg", 1, nullptr), 0u);
    // One request for the missing name and two for the broken one: a sound that cannot be decoded
    // leaves no entry behind, so the next play asks the source again.
    EXPECT_EQ(m_source.asked.size(), 3u);  // nothing was kept for the broken one
    EXPECT_EQ(m_music->GetPlayingCount(), 0);
    EXPECT_TRUE(m_audio->channels.empty());
    EXPECT_EQ(m_music->PlaySound(nullptr, 1, nullptr), 0u);
}

TEST_F(MusicModuleTest, MutedPlaysAndUnloadsNothingWhileWhatPlaysGoesOn) {
    DWORD h = m_music->PlaySound("click.wav", 1, nullptr);
    m_music->SetMuted(TRUE);
    EXPECT_EQ(m_music->PlaySound("peng.ogg", 1, nullptr), 0u);
    // A muted play ends before the source is asked, so the only request is the one for click.
    EXPECT_EQ(m_source.asked.size(), 1u);
    EXPECT_EQ(m_music->IsChannelPlaying(h), 1);
    m_music->UnloadSound("click.wav");
    EXPECT_EQ(Count("free " + std::to_string(h)), 0);
    m_music->SetMuted(FALSE);
    // Once unmuted, the same call frees the stream although its play has not ended. The handle is
    // dead after that, and the next play gets a new one.
    m_music->UnloadSound("click.wav");
    EXPECT_EQ(Count("free " + std::to_string(h)), 1);
    DWORD again = m_music->PlaySound("click.wav", 1, nullptr);
    EXPECT_NE(again, h);
    EXPECT_EQ(m_source.asked.size(), 2u);  // loaded afresh
}

TEST_F(MusicModuleTest, StoppingPostsTheEndMessageOfThatPlay) {
    MsgRecord a1 = Rec(1, 80000001), a2 = Rec(1, 80000002), b = Rec(2, 80000003);
    DWORD ha = m_music->PlaySound("click.wav", 0, &a1);
    DWORD hb = m_music->PlaySound("peng.ogg", 0, &b);
    m_music->PlaySound("click.wav", 0, &a2);
    // Two plays share this channel. The stop silences the channel for both but takes only the
    // older one off the list, so a2 and b are still counted.
    m_music->StopChannel(ha);
    auto got = Delivered();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, 80000001u);  // the first play of that channel
    EXPECT_EQ(m_audio->ChannelIsActive(ha), AUDIO_ACTIVE_STOPPED);
    EXPECT_EQ(m_music->GetPlayingCount(), 2);

    m_music->StopChannel(999);  // nothing plays there: the device is told, nothing is posted
    EXPECT_EQ(Count("stop 999"), 1);
    EXPECT_TRUE(Delivered().empty());

    // Ends what is left in the order it was played: b came before a2, so its message is first.
    m_music->StopAll();
    got = Delivered();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].message, 80000003u);
    EXPECT_EQ(got[1].message, 80000002u);
    EXPECT_EQ(m_audio->ChannelIsActive(hb), AUDIO_ACTIVE_STOPPED);
    EXPECT_EQ(m_music->GetPlayingCount(), 0);
}

TEST_F(MusicModuleTest, APausedChannelCountsAsPlayingUntilResumedAndEnded) {
    MsgRecord end = Rec(3, 80000010);
    DWORD h = m_music->PlaySound("click.wav", 2, &end);
    m_music->PauseChannel(h);
    // A sound reports the device's paused state, which is not zero and so still counts as playing.
    // Process() must not take the pause for an ending, or it would begin the second play too
    // early.
    EXPECT_EQ(m_music->IsChannelPlaying(h), static_cast<int>(AUDIO_ACTIVE_PAUSED));
    m_music->Process();
    EXPECT_EQ(m_audio->Find(h)->nStarts, 1);  // not replayed
    // FALSE continues from the pause without a restart, so the device sees a second "play" with 0
    // while the number of starts stays at 1.
    m_music->ResumeChannel(h, FALSE);
    EXPECT_EQ(Count("play " + std::to_string(h) + " 0"), 2);
    m_audio->Finish(h);
    m_music->Process();
    EXPECT_EQ(m_audio->Find(h)->nStarts, 2);
    EXPECT_TRUE(Delivered().empty());
}

TEST_F(MusicModuleTest, VolumeAndChannelAttribute) {
    m_music->SetVolume(0.3f);
    EXPECT_FLOAT_EQ(m_audio->fVolume, 0.3f);
    EXPECT_FLOAT_EQ(m_music->GetVolume(), 0.3f);
    DWORD h = m_music->PlaySound("click.wav", 1, nullptr);
    EXPECT_TRUE(m_music->SetChannelAttribute(h, AUDIO_ATTRIB_VOL, 0.5f));
    EXPECT_FLOAT_EQ(m_audio->Find(h)->fVolume, 0.5f);
}

TEST_F(MusicModuleTest, TheVolumeOfChannelZeroReachesEverySongItsPlayerOpens) {
    // No player exists yet, so the module itself has to remember the value and pass it to the song
    // it opens later.
    EXPECT_TRUE(m_music->SetChannelAttribute(0, AUDIO_ATTRIB_VOL, 0.0f));  // before any song
    m_music->PlaySound("bg.mid", 2, nullptr);
    EXPECT_FLOAT_EQ(Song()->fVolume, 0.0f);  // silent from its first note
    const DWORD click = m_music->PlaySound("click.wav", 0, nullptr);
    // The steps run in order, and each expects the volume the step before left behind. The refused
    // ones therefore expect 1.0, from the capped 2.0.
    struct Step {
        const char* what;
        std::function<BOOL()> run;
        BOOL bAccepted;
        float fSong;  // volume of the song's stream open afterwards
        bool bNewStream;
    } steps[] = {
        {"half", [&] { return m_music->SetChannelAttribute(0, AUDIO_ATTRIB_VOL, 0.5f); }, TRUE, 0.5f, false},
        {"the song's second play",
         [&] {
             // Returning the buffers ends the first play, and Process() starts the second on a
             // newly opened stream, which must get the 0.5 again.
             Song()->ReturnBuffers();
             m_music->Process();
             return Song()->bRunning ? TRUE : FALSE;
         },
         TRUE, 0.5f, true},
        {"stopped and played again",
         [&] {
             m_music->StopChannel(0);
             // 0 is what a song returns when it plays, but also what a failure returns. The stream
             // checks after the step tell the two apart.
             return m_music->PlaySound("bg.mid", 1, nullptr) == 0 ? TRUE : FALSE;
         },
         TRUE, 0.5f, true},
        {"another song", [&] { return m_music->PlaySound("bg2.mid", 0, nullptr) == 0 ? TRUE : FALSE; }, TRUE,
         0.5f, true},
        {"unloaded and loaded again",
         [&] {
             // Unloading deletes the player and the volume it held, so the 0.5 found afterwards
             // can only come from the module.
             m_music->UnloadSound("bg2.mid");
             return m_music->PlaySound("bg2.mid", 0, nullptr) == 0 ? TRUE : FALSE;
         },
         TRUE, 0.5f, true},
        {"above full", [&] { return m_music->SetChannelAttribute(0, AUDIO_ATTRIB_VOL, 2.0f); }, TRUE, 1.0f,
         false},
        {"below silent", [&] { return m_music->SetChannelAttribute(0, AUDIO_ATTRIB_VOL, -0.5f); }, FALSE,
         1.0f, false},
        {"not a number", [&] { return m_music->SetChannelAttribute(0, AUDIO_ATTRIB_VOL, NAN); }, FALSE, 1.0f,
         false},
        {"another attribute", [&] { return m_music->SetChannelAttribute(0, AUDIO_ATTRIB_VOL + 1, 0.1f); },
         FALSE, 1.0f, false},
        {"a sound's channel", [&] { return m_music->SetChannelAttribute(click, AUDIO_ATTRIB_VOL, 0.25f); },
         TRUE, 1.0f, false},
    };
    for (const Step& s : steps) {
        // Closed streams stay in the fake, so a different pointer really means that a new stream
        // was opened.
        const CFakeMidiStream* before = Song();
        EXPECT_EQ(s.run(), s.bAccepted) << s.what;
        ASSERT_NE(Song(), nullptr) << s.what;
        EXPECT_EQ(Song() != before, s.bNewStream) << s.what;
        EXPECT_FALSE(Song()->bClosed) << s.what;
        EXPECT_FLOAT_EQ(Song()->fVolume, s.fSong) << s.what;
        EXPECT_FLOAT_EQ(m_music->GetMidiVolume(), s.fSong) << s.what;
    }
    EXPECT_FLOAT_EQ(m_audio->Find(click)->fVolume, 0.25f);
    // Channel 0 is the player's, so its volume must not be passed to the audio device.
    EXPECT_EQ(Count("attrib 0 " + std::to_string(AUDIO_ATTRIB_VOL)), 0);  // never the device's
}

TEST_F(MusicModuleTest, MidiNamesGoToThePlayerOnChannelZero) {
    MsgRecord end = Rec(9, 80000020);
    EXPECT_EQ(m_music->PlaySound("music\\bg.mid", 1, &end), 0u);
    EXPECT_TRUE(m_audio->channels.empty());  // no stream for a song
    ASSERT_NE(m_music->GetMidiPlayer(), nullptr);
    ASSERT_NE(Song(), nullptr);
    EXPECT_EQ(Song()->dwDivision, 96u);
    EXPECT_TRUE(Song()->bRunning);
    EXPECT_EQ(m_music->IsChannelPlaying(0), 1);
    EXPECT_EQ(m_music->GetPlayingCount(), 1);

    m_music->Process();
    EXPECT_TRUE(Delivered().empty());
    Song()->ReturnBuffers();
    std::vector<std::string> want = {"0:90,60,100", "96:80,60,0", "96:90,64,100"};
    EXPECT_EQ(Song()->Notes(), want);
    // The player has finished, but the play stays on the module's list until Process() finds that
    // out, removes it and posts the message.
    EXPECT_EQ(m_music->IsChannelPlaying(0), 0);
    m_music->Process();
    auto got = Delivered();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, 80000020u);
    EXPECT_EQ(m_music->GetPlayingCount(), 0);
}

TEST_F(MusicModuleTest, AMidiSongPlayedTwiceStartsAgainFromItsBeginning) {
    MsgRecord end = Rec(9, 80000021);
    m_music->PlaySound("bg.mid", 2, &end);
    CFakeMidiStream* first = Song();
    first->ReturnBuffers();
    m_music->Process();  // the song ended with one play left: it starts again
    CFakeMidiStream* second = Song();
    ASSERT_NE(second, first);
    EXPECT_TRUE(first->bClosed);
    EXPECT_TRUE(second->bRunning);
    EXPECT_TRUE(Delivered().empty());
    second->ReturnBuffers();
    // The notes include their ticks, so this also shows that the second play counts time from 0.
    EXPECT_EQ(second->Notes(), first->Notes());
    m_music->Process();
    EXPECT_EQ(Delivered().size(), 1u);
}

TEST_F(MusicModuleTest, StoppingTheMidiSongEndsItForGood) {
    MsgRecord end = Rec(9, 80000022);
    m_music->PlaySound("bg.mid", 0, &end);
    CFakeMidiStream* first = Song();
    m_music->PauseChannel(0);
    EXPECT_FALSE(first->bRunning);
    // A paused song reports 1 here, while a paused sound reports AUDIO_ACTIVE_PAUSED.
    EXPECT_EQ(m_music->IsChannelPlaying(0), 1);
    m_music->StopChannel(0);
    EXPECT_TRUE(first->bClosed);
    EXPECT_EQ(Delivered().size(), 1u);
    EXPECT_EQ(m_music->GetPlayingCount(), 0);
    // The play was endless, so if the stop had left it on the list, this call would start the song
    // again.
    m_music->Process();
    EXPECT_FALSE(Song()->bRunning);  // reopened at its start, not played
    EXPECT_EQ(m_music->IsChannelPlaying(0), 0);
}

TEST_F(MusicModuleTest, ANewSongReplacesThePlayerAndUnloadingItsNameDeletesIt) {
    m_music->PlaySound("bg.mid", 0, nullptr);
    CFakeMidiStream* first = Song();
    // There is one player for all songs: starting another one closes the running song's stream, so
    // just one stream stays open.
    m_music->PlaySound("bg2.mid", 0, nullptr);
    EXPECT_TRUE(first->bClosed);
    EXPECT_EQ(Song()->dwDivision, 120u);
    EXPECT_EQ(m_midi->OpenCount(), 1);
    EXPECT_EQ(m_music->GetPlayingCount(), 2);  // both plays now watch the one player

    m_music->UnloadSound("music\\bg2.mid");
    // With its player gone, channel 0 reads as not playing and no stream is left open.
    EXPECT_EQ(m_music->GetMidiPlayer(), nullptr);
    EXPECT_EQ(m_midi->OpenCount(), 0);
    EXPECT_EQ(m_music->IsChannelPlaying(0), 0);
}

TEST_F(MusicModuleTest, ASongThePlayerRefusesPlaysNothing) {
    m_source.Add("bad.sound", ".mid", "MThd but nothing more");
    // The same 0 as for a song that plays. The player exists but has nothing loaded, and the play
    // is still listed until Process() drops it.
    EXPECT_EQ(m_music->PlaySound("bad.mid", 1, nullptr), 0u);
    ASSERT_NE(m_music->GetMidiPlayer(), nullptr);
    EXPECT_FALSE(m_music->GetMidiPlayer()->IsLoaded());
    EXPECT_EQ(m_midi->OpenCount(), 0);
    m_music->Process();  // the play ends at once
    EXPECT_EQ(m_music->GetPlayingCount(), 0);
}

TEST_F(MusicModuleTest, ReleaseStopsAndFreesTheDevice) {
    m_music->PlaySound("click.wav", 0, nullptr);
    m_core.UnloadModule(MID_MUSIC);
    // The module is gone after the unload, so the fixture's pointer must not be used again.
    m_music = nullptr;
    EXPECT_EQ(m_audio->nInit, 0);
    EXPECT_EQ(Count("stopall"), 1);
    // Exactly "free", the call that gives the device back; freeing one stream is recorded with its
    // number.
    EXPECT_EQ(Count("free"), 1);
}

}  // namespace
