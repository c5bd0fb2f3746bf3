// MIDI conversion in events per second: the player's reading and conversion of
// a whole song into stream buffers (on the fake stream backend, which hands
// every buffer back at once), against FluidSynth's own reading of the same
// file into its player. And the cost of playing a cached sound by name through
// the music module on the mixer device, against the bare mixer calls.
#include <SDL.h>
#include <SDL_mixer.h>
#include <benchmark/benchmark.h>
#include <fluidsynth.h>

#include <cstdlib>
#include <vector>

#include "engine/core/MusicModule.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/FakeMidiSystem.h"
#include "testsupport/AllocCounter.h"
#include "testsupport/MidiFileBuilder.h"

namespace {

constexpr int kTracks = 4;
constexpr int kNotesPerTrack = 4000;
// The tempo; per track a program change and each note's on and off; and the
// first track's main-volume change at every fourth note.
constexpr int kEvents = 1 + kTracks * (1 + 2 * kNotesPerTrack) + kNotesPerTrack / 4;

std::vector<BYTE> BenchSong() {
    MidiFileBuilder f(480, 1);
    f.Track().Tempo(0, 500000).End();
    for (int t = 0; t < kTracks; ++t) {
        f.Track().Raw(0, {0xC0 | t, 4 * t});
        for (int n = 0; n < kNotesPerTrack; ++n) {
            int key = 36 + (n * 7 + t * 5) % 48;
            f.Raw(static_cast<DWORD>(60 + t * 7), {0x90 | t, key, 90});
            f.Raw(static_cast<DWORD>(55 + t), {key, 0});  // running status
            if (t == 0 && n % 4 == 0) f.Raw(0, {0xB0, 7, n % 128});
        }
        f.End();
    }
    return f.Bytes();
}

void BM_MidiConvert(benchmark::State& state) {
    std::vector<BYTE> song = BenchSong();
    CScopedFakeMidiSystem midi;
    for (auto _ : state) {
        {
            MidiStreamPlayer player;
            if (!player.Load(song.data(), static_cast<DWORD>(song.size()), nullptr))
                state.SkipWithError("load");
            player.Play(FALSE);
            midi->Last()->played.reserve(kEvents + 16);
            midi->Last()->ReturnBuffers();
            if (midi->Last()->played.size() < static_cast<size_t>(kEvents)) state.SkipWithError("short");
        }
        state.PauseTiming();
        midi->streams.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kEvents);
}

// FluidSynth reads the file when its player first runs: one 64-frame render.
void BM_BaselineFluidPlayerLoad(benchmark::State& state) {
    std::vector<BYTE> song = BenchSong();
    fluid_settings_t* settings = new_fluid_settings();
    fluid_synth_t* synth = new_fluid_synth(settings);
    std::vector<int16_t> frames(2 * 64);
    for (auto _ : state) {
        fluid_player_t* player = new_fluid_player(synth);
        fluid_player_add_mem(player, song.data(), song.size());
        fluid_player_play(player);
        fluid_synth_write_s16(synth, 64, frames.data(), 0, 2, frames.data(), 1, 2);
        if (fluid_player_get_total_ticks(player) <= 0) state.SkipWithError("not loaded");
        fluid_player_stop(player);
        delete_fluid_player(player);
    }
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kEvents);
}

// One wave resource under the name the game plays.
class BenchSource : public ISoundSource {
public:
    BenchSource() {
        // 0.2 s of 16-bit mono at 22050 Hz.
        const DWORD samples = 4410, bytes = samples * 2;
        auto le = [&](DWORD v, int n) {
            for (int i = 0; i < n; ++i) m_wave.push_back(static_cast<BYTE>(v >> (8 * i)));
        };
        for (char c : {'R', 'I', 'F', 'F'}) m_wave.push_back(static_cast<BYTE>(c));
        le(36 + bytes, 4);
        for (char c : {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '}) m_wave.push_back(static_cast<BYTE>(c));
        le(16, 4);  // PCM, mono, 22050 Hz, 44100 bytes a second, 2-byte frames of 16 bits
        le(1, 2);
        le(1, 2);
        le(22050, 4);
        le(44100, 4);
        le(2, 2);
        le(16, 2);
        for (char c : {'d', 'a', 't', 'a'}) m_wave.push_back(static_cast<BYTE>(c));
        le(bytes, 4);
        for (DWORD i = 0; i < samples; ++i) le(i % 50 < 25 ? 4000 : 0xF060, 2);
    }
    bool GetSound(const NameKey& key, const BYTE** ppData, DWORD* pdwSize, DWORD* pdwExtKey) override {
        if (!(key == NameKey("female_Peng0.sound"))) return false;
        *ppData = m_wave.data();
        *pdwSize = static_cast<DWORD>(m_wave.size());
        *pdwExtKey = NameHash(".wav");
        return true;
    }
    const std::vector<BYTE>& Wave() const { return m_wave; }

private:
    std::vector<BYTE> m_wave;
};

void BM_PlaySoundByNameCached(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    BenchSource source;
    MusicModule music(&source);
    if (!music.Initialize()) {
        state.SkipWithError("no audio device");
        return;
    }
    DWORD h = music.PlaySound("skins\\female_sound_auto\\female_Peng0.ogg", 1, nullptr);
    music.StopChannel(h);
    long before = g_allocs.load();
    for (auto _ : state) {
        h = music.PlaySound("skins\\female_sound_auto\\female_Peng0.ogg", 1, nullptr);
        music.StopChannel(h);
    }
    state.counters["allocs_per_play"] =
        static_cast<double>(g_allocs.load() - before) / static_cast<double>(state.iterations());
    music.Release();
}

void BM_BaselineMixerPlay(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    BenchSource source;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0 || Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) < 0) {
        state.SkipWithError("no audio device");
        return;
    }
    Mix_Chunk* chunk =
        Mix_LoadWAV_RW(SDL_RWFromConstMem(source.Wave().data(), static_cast<int>(source.Wave().size())), 1);
    for (auto _ : state) {
        Mix_PlayChannel(0, chunk, 0);
        Mix_HaltChannel(0);
    }
    Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

BENCHMARK(BM_MidiConvert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineFluidPlayerLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlaySoundByNameCached);
BENCHMARK(BM_BaselineMixerPlay);

}  // namespace

BENCHMARK_MAIN();
