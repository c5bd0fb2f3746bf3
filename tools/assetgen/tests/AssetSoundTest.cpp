// Every sound the client plays by name, read from the packs the build wrote as
// the engine reads them: each found once in its pack, decoded by the audio
// layer on SDL's dummy driver through the music module, of a length and a
// level that can be heard; the voices of both speakers; the music as a song
// the MIDI player plays; the executable's six tones beside the program.
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

#include "engine/core/MidiStreamPlayer.h"
#include "engine/core/MusicModule.h"
#include "engine/core/ResourcePack.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/FakeMidiSystem.h"
#include "platform/audio/FluidSynthSink.h"
#include "platform/audio/MidiStreamDevice.h"
#include "platform/base/Gbk.h"
#include "testsupport/TempFolder.h"
#include "tools/assetgen/ReadBack.h"
#include "tools/assetgen/tests/AssetTestData.h"
#include "tools/vtrpack/PackBuilder.h"

namespace {

// One line of the manifest. The name carries no extension: ExtOf adds the one that belongs to the
// kind, and the kind also decides which length limits a sound must keep.
struct SoundRow {
    std::string name;  // GBK
    std::string pack;
    std::string kind;  // effect, music, voice
};

// Splits each line on white space into name, pack and kind. The name is turned from UTF-8 to GBK
// because it is later compared with pack entry names and hashed into keys, both of which are in
// GBK.
std::vector<SoundRow> LoadSoundManifest() {
    std::vector<SoundRow> rows;
    std::istringstream in(mjtest::ReadWholeFile(MJ_ASSET_SOUND_MANIFEST));
    std::string line;
    while (std::getline(in, line)) {
        // Only a line with no characters at all or with '#' in its first column is passed over;
        // every other line becomes a row and counts towards the total the test expects.
        if (line.empty() || line[0] == '#') continue;
        std::istringstream f(line);
        SoundRow r;
        f >> r.name >> r.pack >> r.kind;
        r.name = Utf8ToGbk(r.name);
        rows.push_back(r);
    }
    return rows;
}

// The engine's sound source over the packs' resource module.
class CPackSounds : public ISoundSource {
public:
    explicit CPackSounds(ResourceModule& res) : m_res(res) {}
    // The caller's data pointer and extension key are written only when both the record and its
    // data are found. The size goes straight to GetData, so it means something only when the
    // result is true.
    bool GetSound(const NameKey& key, const BYTE** ppData, DWORD* pdwSize, DWORD* pdwExtKey) override {
        const ResourceRecord* rec = m_res.GetResource(key);
        const BYTE* data = m_res.GetData(key, pdwSize);
        if (!rec || !data) return false;
        *ppData = data;
        *pdwExtKey = rec->dwExtKey;
        return true;
    }

private:
    // Held by reference, so the resource module has to outlive this source; in the tests it
    // belongs to the fixture's pack reader.
    ResourceModule& m_res;
};

// Length in seconds and peak (0..1) of a sound as the mixer decodes it.
struct Heard {
    double seconds = 0.0;
    double peak = 0.0;
};

// Needs an open mixer, because the length is worked out from the device's format, to which the
// loader converts every sound. With 16-bit stereo at 44100 Hz, a chunk of 88200 bytes holds 44100
// samples; divided by 2 channels and 44100 that is 0.5 seconds.
bool Measure(const BYTE* data, DWORD size, Heard* pOut) {
    int freq = 0, channels = 0;
    Uint16 format = 0;
    if (!Mix_QuerySpec(&freq, &format, &channels)) return false;
    // The final 1 hands the reader over to the loader, which closes it whether or not decoding
    // succeeds, so only the chunk is left to free.
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(data, static_cast<int>(size)), 1);
    if (!chunk) return false;
    const int bytes = SDL_AUDIO_BITSIZE(format) / 8;
    // Counts the samples of all channels together, which is why the length is divided by the
    // channels as well as by the rate.
    const size_t samples = chunk->alen / static_cast<size_t>(bytes);
    pOut->seconds = static_cast<double>(samples) / channels / freq;
    pOut->peak = 0.0;
    for (size_t i = 0; i < samples; ++i) {
        double v = 0.0;
        // Only signed 16-bit and float samples are read. In another device format the peak stays
        // 0, and the callers' lower limit on the peak then fails instead of passing unnoticed.
        if (format == AUDIO_S16SYS) {
            Sint16 s;
            std::memcpy(&s, chunk->abuf + i * 2, 2);
            v = std::abs(s / 32768.0);
        } else if (format == AUDIO_F32SYS) {
            float f;
            std::memcpy(&f, chunk->abuf + i * 4, 4);
            v = std::abs(static_cast<double>(f));
        }
        pOut->peak = std::max(pOut->peak, v);
    }
    Mix_FreeChunk(chunk);
    return true;
}

class AssetSounds : public ::testing::Test {
protected:
    void SetUp() override {
        // The last argument 0 keeps a driver already named in the environment; the dummy driver is
        // only the default. It has to be set before the mixer opens.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        std::string error;
        ASSERT_TRUE(LoadAssetList(assettest::DataFiles(), &m_list, &error)) << error;
        // Uses the same list that ListPacks walks later, so the loaded resources and the listed
        // names come from one set of packs.
        ASSERT_GT(m_reader.LoadPacks(m_list, MJ_ASSET_PROGRAM_DIR, &error), 0) << error;
    }
    // Every pack's entries by name (GBK, with extension) -> pack alias, and
    // how many entries each key has over all packs.
    void ListPacks(std::map<std::string, std::string>* pPackOf, std::map<NameKey, int>* pKeys) {
        for (const AssetPack& pack : m_list.packs) {
            const std::string path = Utf8ToGbk(PackDiskPath(MJ_ASSET_PROGRAM_DIR, pack));
            std::vector<VtrListEntry> listed;
            std::string error;
            ASSERT_TRUE(ListVtrPack(path.c_str(), &listed, &error)) << error;
            for (const VtrListEntry& e : listed) (*pPackOf)[e.strName] = pack.strAlias;
            PackFile pf(path.c_str());
            ASSERT_TRUE(pf.IsOpen());
            // The loop below counts the current entry before it looks for the next one, so a pack
            // without entries must not reach it.
            if (pf.GetEntryCount() == 0) continue;
            pf.Rewind();
            do ++(*pKeys)[pf.GetEntry().key];
            while (pf.FindNext(0));
        }
    }

    AssetList m_list;
    CPackReader m_reader;
};

// Every kind other than voice and music gets the effects' extension.
const char* ExtOf(const std::string& kind) {
    return kind == "voice" ? ".ogg" : kind == "music" ? ".mid" : ".wav";
}

TEST_F(AssetSounds, EverySoundOfTheManifestIsInItsPackOnceAndDecodesToSomethingHeard) {
    const std::vector<SoundRow> rows = LoadSoundManifest();
    ASSERT_EQ(rows.size(), 158u);  // 19 effects, the music, 138 voices
    std::map<std::string, std::string> packOf;
    std::map<NameKey, int> keys;
    ListPacks(&packOf, &keys);

    // The fake MIDI system stands before the music module is made, and the locals are destroyed in
    // reverse order, so it and the sound source both outlast the module that uses them.
    CScopedFakeMidiSystem midi;
    CPackSounds source(m_reader.Resources());
    MusicModule music(&source);
    // Besides readying playback, this opens the mixer that Measure asks for its format further
    // down.
    ASSERT_EQ(music.Initialize(), 1) << "the mixer opens on the dummy driver";
    for (const SoundRow& row : rows) {
        SCOPED_TRACE(GbkToUtf8(row.name));
        // Keys are made from the name with ".sound", whatever extension the listing shows. An
        // absent key reads as 0 and a sound present twice as 2, so both fail.
        EXPECT_EQ(keys[NameKey((row.name + ".sound").c_str())], 1);
        EXPECT_EQ(packOf[row.name + ExtOf(row.kind)], row.pack);
        // The name as the client plays it: the audio layer decodes it whole
        // when the stream is made, a MIDI song goes to the player (channel 0).
        const DWORD channel = music.PlaySound((row.name + ExtOf(row.kind)).c_str(), 1, nullptr);
        if (row.kind == "music") {
            EXPECT_EQ(channel, 0u);
            ASSERT_NE(music.GetMidiPlayer(), nullptr);
            EXPECT_TRUE(music.GetMidiPlayer()->IsLoaded());
            EXPECT_TRUE(music.IsChannelPlaying(0));
            // A song isn't decoded into a mixer chunk, so the length and level checks don't apply
            // to it.
            continue;
        }
        EXPECT_NE(channel, 0u) << "decoded by the audio layer";
        DWORD size = 0;
        const BYTE* data = m_reader.Resources().GetData(NameKey((row.name + ".sound").c_str()), &size);
        Heard heard;
        ASSERT_TRUE(data && Measure(data, size, &heard));
        if (row.kind == "voice") {
            EXPECT_GE(heard.seconds, 0.3);
            EXPECT_LE(heard.seconds, 4.0);
        } else {
            EXPECT_GE(heard.seconds, 0.015);
            EXPECT_LE(heard.seconds, 3.0);
        }
        EXPECT_GT(heard.peak, 0.1) << "not silent";
        // For 16-bit samples the limit lies near 32440 of 32768, so one sample at the very top of
        // the range is enough to fail.
        EXPECT_LT(heard.peak, 0.99) << "not clipped";
        music.StopAll();
        music.UnloadSound(row.name.c_str());
    }
    music.Release();
}

// Strips the extension and the speaker's prefix, then compares what is left. "female_chat_3.ogg"
// must lie in female_chat and leaves "chat_3"; "male_chat_3.ogg" must lie in male_chat and leave
// the same, or the two sets differ.
TEST_F(AssetSounds, EveryVoiceIsSpokenByBothSpeakers) {
    std::map<std::string, std::string> packOf;
    std::map<NameKey, int> keys;
    ListPacks(&packOf, &keys);
    std::set<std::string> female, male;
    for (const auto& [name, pack] : packOf) {
        // The length test comes first because subtracting 4 from a shorter name's unsigned size
        // would wrap round and make substr throw.
        if (name.size() < 4 || name.substr(name.size() - 4) != ".ogg") continue;
        const std::string title = name.substr(0, name.size() - 4);
        if (title.rfind("female_", 0) == 0) {
            EXPECT_EQ(pack, title.rfind("female_chat_", 0) == 0 ? "female_chat" : "female_auto")
                << GbkToUtf8(name);
            female.insert(title.substr(7));
        } else if (title.rfind("male_", 0) == 0) {
            EXPECT_EQ(pack, title.rfind("male_chat_", 0) == 0 ? "male_chat" : "male_auto") << GbkToUtf8(name);
            male.insert(title.substr(5));
        } else {
            ADD_FAILURE() << GbkToUtf8(name) << " is spoken by nobody";
        }
    }
    // Together with the equality below, this means 69 titles for each speaker.
    EXPECT_EQ(female.size() + male.size(), 138u);
    EXPECT_EQ(female, male);
}

// The music as the player reads and plays it: its events come back from the
// fake MIDI device buffer by buffer until the song ends.
TEST_F(AssetSounds, TheMusicIsALoopOfAMinuteOrMoreOnThePentatonicScaleWithGeneralMidiPrograms) {
    DWORD size = 0;
    const BYTE* song = m_reader.Resources().GetDataByName("SndBKMusic.mid", &size);
    ASSERT_NE(song, nullptr);
    // A MIDI header chunk is 14 bytes long; the format and division read below lie inside it.
    ASSERT_GE(size, 14u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(song), 4), "MThd");
    EXPECT_EQ(song[8] << 8 | song[9], 1) << "format 1";
    // Big-endian ticks per quarter note: the bytes 01 E0 give 480.
    const int division = song[12] << 8 | song[13];

    CScopedFakeMidiSystem midi;
    MidiStreamPlayer player;
    ASSERT_TRUE(player.Load(song, size, nullptr));
    // Started with FALSE so that the song comes to an end; the check on IsPlaying after the
    // buffers are returned depends on it.
    ASSERT_TRUE(player.Play(FALSE));
    CFakeMidiStream* stream = midi->Last();
    ASSERT_NE(stream, nullptr);
    stream->ReturnBuffers();
    EXPECT_FALSE(player.IsPlaying()) << "the song ended";
    ASSERT_FALSE(stream->played.empty());

    // A Set Tempo at tick 0, before any note.
    const CFakeMidiStream::Played& first = stream->played.front();
    ASSERT_EQ(MEVT_EVENTTYPE(first.dwEvent), MEVT_EVENTTYPE(MEVT_TEMPO));
    EXPECT_EQ(first.dwTick, 0u);
    const double tempo = MEVT_EVENTPARM(first.dwEvent);  // microseconds a quarter note
    std::set<int> programmed, sounding;
    std::set<int> pitchClasses;
    DWORD lastTick = 0;
    for (const CFakeMidiStream::Played& p : stream->played) {
        lastTick = std::max(lastTick, p.dwTick);
        // Type 0 is a short MIDI message; tempo and other events have no status, key or velocity
        // to unpack.
        if (MEVT_EVENTTYPE(p.dwEvent) != 0) continue;
        const int status = static_cast<int>(p.dwEvent & 0xF0), channel = static_cast<int>(p.dwEvent & 0x0F);
        // The status sits in the lowest byte, with the key and velocity above it. 0x00643790 is a
        // note-on on channel 0 with key 55 and velocity 100, and 55 % 12 gives pitch class 7.
        const int key = static_cast<int>(p.dwEvent >> 8 & 0x7F),
                  velocity = static_cast<int>(p.dwEvent >> 16 & 0x7F);
        if (status == 0xC0) {
            EXPECT_EQ(p.dwTick, 0u) << "programs set before the tune";
            programmed.insert(channel);
        }
        // A note-on with velocity 0 is MIDI's other way of writing a note-off, so it doesn't make
        // a channel sound.
        if (status == 0x90 && velocity > 0) {
            sounding.insert(channel);
            // Channel 9, counted from 0, is General MIDI's percussion channel. Its keys choose
            // drums rather than pitches, so it stays out of the scale and needs no program.
            if (channel != 9) pitchClasses.insert(key % 12);
        }
    }
    EXPECT_GE(sounding.size(), 3u);
    for (int channel : sounding) {
        if (channel != 9) {
            EXPECT_TRUE(programmed.count(channel)) << "channel " << channel << " has its program";
        }
    }
    EXPECT_EQ(pitchClasses, (std::set<int>{7, 9, 11, 2, 4})) << "G A B D E";
    // Applies the first tempo to the whole song. At 600000 microseconds a quarter and 480 ticks, a
    // last tick of 57600 is 120 quarters, or 72 seconds.
    const double seconds = lastTick * tempo / 1e6 / division;
    EXPECT_GE(seconds, 60.0);
    EXPECT_LE(seconds, 90.0);
}

double Db(double v) {
    // The floor turns silence into -180 dB instead of minus infinity; 0.5 gives about -6 dB.
    return 20.0 * std::log10(std::max(v, 1e-9));
}

// At the volumes a fresh game starts with (pavu.ini: BKVolume 50, SoundVolume
// 80) the music is heard as a bed under the voices, neither lost (it was 23 dB
// under them) nor over them; the synth leaves it room below full scale even at
// volume 1.
TEST_F(AssetSounds, AtTheStartingVolumesTheMusicIsHeardUnderTheVoices) {
    const std::string font = MJ_FindSoundFont();
    if (font.empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
    // The song's events as the player sends them, with their ticks.
    DWORD size = 0;
    const BYTE* song = m_reader.Resources().GetDataByName("SndBKMusic.mid", &size);
    ASSERT_NE(song, nullptr);
    const int division = song[12] << 8 | song[13];
    CScopedFakeMidiSystem midi;
    MidiStreamPlayer player;
    ASSERT_TRUE(player.Load(song, size, nullptr));
    ASSERT_TRUE(player.Play(FALSE));
    CFakeMidiStream* stream = midi->Last();
    ASSERT_NE(stream, nullptr);
    stream->ReturnBuffers();
    ASSERT_FALSE(stream->played.empty());

    // 30 s of it through the synth the game mixes, at the music's volume.
    auto sink = CFluidSynthSink::Create(font.c_str(), false);
    ASSERT_NE(sink, nullptr);
    sink->SetVolume(0.5f);
    const double rate = sink->GetSampleRate();
    const int64_t total = static_cast<int64_t>(30.0 * rate);
    // 500000 microseconds a quarter is MIDI's default tempo, in force until the first tempo event
    // arrives.
    double tempo = 500000.0, tickSeconds = 0.0, sum = 0.0;
    DWORD lastTick = 0;
    int peak = 0;
    int64_t done = 0;
    std::vector<int16_t> buf;
    // Renders up to the given frame, never past the 30 seconds, in slices of at most 4096 stereo
    // frames, and gathers the squares and the peak on the way. A frame already reached renders
    // nothing, so events on one tick reach the synth with no sound between them.
    auto renderTo = [&](int64_t frame) {
        while (done < std::min(frame, total)) {
            const int n = static_cast<int>(std::min<int64_t>(std::min(frame, total) - done, 4096));
            buf.resize(2 * static_cast<size_t>(n));
            sink->Render(buf.data(), n);
            for (int16_t v : buf) {
                sum += static_cast<double>(v) * v;
                peak = std::max(peak, std::abs(static_cast<int>(v)));
            }
            done += n;
        }
    };
    for (const CFakeMidiStream::Played& p : stream->played) {
        // The ticks since the last event are timed at the tempo in force before this one. Sound is
        // rendered up to the event before the event is sent, so a note starts at its own time and
        // a new tempo affects only what follows.
        tickSeconds += (p.dwTick - lastTick) * tempo / 1e6 / division;
        lastTick = p.dwTick;
        renderTo(static_cast<int64_t>(tickSeconds * rate));
        if (done >= total) break;
        if (MEVT_EVENTTYPE(p.dwEvent) == MEVT_EVENTTYPE(MEVT_TEMPO)) {
            tempo = MEVT_EVENTPARM(p.dwEvent);
        } else if (MEVT_EVENTTYPE(p.dwEvent) == 0) {
            // The mask drops the event type in the top byte and leaves the three MIDI bytes.
            sink->ShortMessage(p.dwEvent & 0xFFFFFF);
        }
    }
    // Fills up the time if the events run out early, so that the mean below divides by exactly the
    // frames rendered.
    renderTo(total);
    const double music = Db(std::sqrt(sum / (2.0 * static_cast<double>(total))) / 32768.0);

    // The voices as the mixer decodes them, at the effects' volume: the
    // median of their levels.
    ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024), 0);
    std::vector<double> voices;
    for (const char* prefix : {"female_", "male_"}) {
        for (int kind : {3, 4, 6, 7, 9, 12, 13, 15, 16, 18}) {
            const std::string name = prefix + std::to_string(kind) + ".ogg";
            const BYTE* data = m_reader.Resources().GetDataByName(name.c_str(), &size);
            ASSERT_NE(data, nullptr) << name;
            Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(data, static_cast<int>(size)), 1);
            ASSERT_NE(chunk, nullptr) << name;
            double sq = 0.0;
            const size_t n = chunk->alen / 2;
            for (size_t i = 0; i < n; ++i) {
                int16_t v;
                std::memcpy(&v, chunk->abuf + 2 * i, 2);
                sq += static_cast<double>(v) * v;
            }
            // The root mean square over the whole voice, scaled by the effects' volume; 0.8 lowers
            // it by about 1.9 dB.
            voices.push_back(Db(0.8 * std::sqrt(sq / static_cast<double>(n)) / 32768.0));
            Mix_FreeChunk(chunk);
        }
    }
    Mix_CloseAudio();
    std::sort(voices.begin(), voices.end());
    // Ten numbers for two speakers make 20 levels, so this takes index 10, the upper of the two
    // middle ones.
    const double voice = voices[voices.size() / 2];
    std::printf("music %.1f dBFS, voices %.1f dBFS, music peak %.1f dBFS\n", music, voice,
                Db(peak / 32768.0));
    EXPECT_GE(music, -35.0) << "heard";
    // With the music at -30 dBFS and the voices at -18 the gap is 12 dB, inside the 8 to 16
    // allowed.
    EXPECT_GE(voice - music, 8.0) << "under the voices";
    EXPECT_LE(voice - music, 16.0) << "not lost under them";
    // The peak was measured at volume 0.5, so staying below 16384 here means staying below 32768
    // once the volume is doubled.
    EXPECT_LT(peak, 32768 / 2) << "room below full scale at volume 1";
}

TEST(AssetSoundResources, TheSixSystemSoundsAreShortTonesBesideTheProgram) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    IAudioDevice* device = MJ_GetMixerAudioDevice();
    // Has to come before the loop: Measure fails without an open mixer.
    ASSERT_TRUE(device->Init(-1, 44100, 0, nullptr));
    for (int id = 29010; id <= 29015; ++id) {
        SCOPED_TRACE(id);
        const std::string wav = mjtest::ReadWholeFile(std::string(MJ_ASSET_PROGRAM_DIR) +
                                                      "/resources/sound/" + std::to_string(id) + ".wav");
        // A plain WAV header takes 44 bytes, which covers the offsets read below.
        ASSERT_GE(wav.size(), 44u);
        EXPECT_EQ(wav.compare(0, 4, "RIFF"), 0);
        // Offsets 22 and 34 are the low bytes of the little-endian channel count and bits per
        // sample.
        EXPECT_EQ(wav[22], 1) << "mono";
        EXPECT_EQ(wav[34], 16) << "16-bit";
        const DWORD stream = device->StreamCreateMemory(wav.data(), static_cast<DWORD>(wav.size()), 0);
        EXPECT_NE(stream, 0u);
        Heard heard;
        ASSERT_TRUE(
            Measure(reinterpret_cast<const BYTE*>(wav.data()), static_cast<DWORD>(wav.size()), &heard));
        EXPECT_GE(heard.seconds, 0.05);
        EXPECT_LE(heard.seconds, 0.3);
        EXPECT_GT(heard.peak, 0.3);
        device->StreamFree(stream);
    }
    device->Free();
}

}  // namespace
