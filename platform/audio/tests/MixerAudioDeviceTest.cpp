// The mixer audio device on SDL's dummy driver: decoding from memory, the life
// of a channel, volumes and the open count; on its disk driver, the mixed
// output.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/FluidSynthSink.h"
#include "testsupport/TempFolder.h"

#ifndef MJ_AUDIO_TEST_DATA
#error "MJ_AUDIO_TEST_DATA names the folder of the test sounds"
#endif

namespace {

void Le(std::vector<BYTE>& v, DWORD x, int n) {
    for (int i = 0; i < n; ++i) v.push_back(static_cast<BYTE>(x >> (8 * i)));
}

// 8-bit mono PCM at 8 kHz; ten seconds by default, so no channel ends during a test.
std::vector<BYTE> Wave(DWORD samples = 80000) {
    std::vector<BYTE> w;
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) w.push_back(static_cast<BYTE>(t[i]));
    };
    tag("RIFF");
    Le(w, 36 + samples, 4);
    tag("WAVE");
    tag("fmt ");
    Le(w, 16, 4);
    Le(w, 1, 2);     // PCM
    Le(w, 1, 2);     // mono
    Le(w, 8000, 4);  // rate
    Le(w, 8000, 4);  // bytes per second
    Le(w, 1, 2);     // block align
    Le(w, 8, 2);     // bits
    tag("data");
    Le(w, samples, 4);
    for (DWORD i = 0; i < samples; ++i) w.push_back(static_cast<BYTE>(i % 20 < 10 ? 0xA0 : 0x60));
    return w;
}

// MPEG-1 layer III frames (128 kbit/s, 44.1 kHz) whose zero side information decodes to silence.
std::vector<BYTE> SilentMp3() {
    std::vector<BYTE> m;
    for (int f = 0; f < 8; ++f) {
        for (int b : {0xFF, 0xFB, 0x90, 0x64}) m.push_back(static_cast<BYTE>(b));
        m.resize(m.size() + 413, 0);
    }
    return m;
}

std::vector<BYTE> ToneOgg() {
    // 0.1 s of 440 Hz, 8 kHz mono, encoded with libvorbis.
    std::string s = mjtest::ReadWholeFile(std::string(MJ_AUDIO_TEST_DATA) + "/tone.ogg");
    return std::vector<BYTE>(s.begin(), s.end());
}

class MixerAudioDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        m_dev = MJ_GetMixerAudioDevice();
        ASSERT_TRUE(m_dev->Init(-1, 44100, 0, nullptr));
    }
    void TearDown() override { m_dev->Free(); }
    DWORD Create(const std::vector<BYTE>& bytes) {
        return m_dev->StreamCreateMemory(bytes.data(), static_cast<DWORD>(bytes.size()), 0);
    }

    IAudioDevice* m_dev = nullptr;
};

TEST_F(MixerAudioDeviceTest, DecodesWaveOggAndMp3FromMemoryAndRefusesTheRest) {
    std::vector<BYTE> wave = Wave(800), cut = Wave(800);
    cut.resize(30);  // the format chunk ends early
    std::vector<BYTE> junk(500, 0x5A);
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
        bool ok;
    } cases[] = {
        {"wave", wave, true},     {"ogg", ToneOgg(), true}, {"mp3", SilentMp3(), true},
        {"cut wave", cut, false}, {"junk", junk, false},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.bytes.empty()) << c.what;
        DWORD h = Create(c.bytes);
        EXPECT_EQ(h != 0, c.ok) << c.what;
        if (h) {
            EXPECT_TRUE(m_dev->ChannelPlay(h, FALSE)) << c.what;
            m_dev->StreamFree(h);
        }
    }
    BYTE one = 0;
    EXPECT_EQ(m_dev->StreamCreateMemory(&one, 0, 0), 0u);
    EXPECT_EQ(m_dev->StreamCreateMemory(nullptr, 10, 0), 0u);
}

TEST_F(MixerAudioDeviceTest, AChannelPlaysPausesResumesAndStops) {
    DWORD h = Create(Wave());
    ASSERT_NE(h, 0u);
    EXPECT_EQ(m_dev->ChannelIsActive(h), AUDIO_ACTIVE_STOPPED);
    EXPECT_FALSE(m_dev->ChannelPause(h));  // nothing plays yet
    ASSERT_TRUE(m_dev->ChannelPlay(h, FALSE));
    EXPECT_EQ(m_dev->ChannelIsActive(h), AUDIO_ACTIVE_PLAYING);
    ASSERT_TRUE(m_dev->ChannelPause(h));
    EXPECT_EQ(m_dev->ChannelIsActive(h), AUDIO_ACTIVE_PAUSED);
    ASSERT_TRUE(m_dev->ChannelPlay(h, FALSE));
    EXPECT_EQ(m_dev->ChannelIsActive(h), AUDIO_ACTIVE_PLAYING);
    ASSERT_TRUE(m_dev->ChannelPause(h));
    ASSERT_TRUE(m_dev->ChannelPlay(h, TRUE));  // a restart also ends the pause
    EXPECT_EQ(m_dev->ChannelIsActive(h), AUDIO_ACTIVE_PLAYING);
    ASSERT_TRUE(m_dev->ChannelStop(h));
    EXPECT_EQ(m_dev->ChannelIsActive(h), AUDIO_ACTIVE_STOPPED);
    ASSERT_TRUE(m_dev->ChannelPlay(h, FALSE));
    EXPECT_EQ(m_dev->ChannelIsActive(h), AUDIO_ACTIVE_PLAYING);

    EXPECT_TRUE(m_dev->ChannelSetAttribute(h, AUDIO_ATTRIB_VOL, 0.5f));
    EXPECT_FALSE(m_dev->ChannelSetAttribute(h, 3, 0.5f));
    EXPECT_FALSE(m_dev->ChannelSetAttribute(h, AUDIO_ATTRIB_VOL, -1.0f));

    // A freed stream is gone, and its handle is not given out again.
    DWORD other = Create(Wave());
    ASSERT_TRUE(m_dev->StreamFree(h));
    EXPECT_EQ(m_dev->ChannelIsActive(h), AUDIO_ACTIVE_STOPPED);
    EXPECT_FALSE(m_dev->ChannelPlay(h, FALSE));
    EXPECT_FALSE(m_dev->StreamFree(h));
    DWORD next = Create(Wave());
    EXPECT_NE(next, h);
    EXPECT_NE(next, other);
    EXPECT_TRUE(m_dev->ChannelPlay(next, FALSE));
    EXPECT_TRUE(m_dev->ChannelPlay(other, FALSE));
    EXPECT_EQ(m_dev->ChannelIsActive(other), AUDIO_ACTIVE_PLAYING);
    m_dev->Stop();
    EXPECT_EQ(m_dev->ChannelIsActive(next), AUDIO_ACTIVE_STOPPED);
    EXPECT_EQ(m_dev->ChannelIsActive(other), AUDIO_ACTIVE_STOPPED);
}

TEST_F(MixerAudioDeviceTest, ManyStreamsEachKeepTheirOwnChannel) {
    // Eight seconds each. Only neighbours in time are compared: on a loaded
    // machine the first of forty sounds may have ended before the last starts.
    std::vector<DWORD> handles;
    for (int i = 0; i < 40; ++i) {
        handles.push_back(Create(Wave(64000)));
        ASSERT_NE(handles.back(), 0u);
        ASSERT_TRUE(m_dev->ChannelPlay(handles.back(), FALSE));
        EXPECT_EQ(m_dev->ChannelIsActive(handles.back()), AUDIO_ACTIVE_PLAYING) << i;
        if (i > 0) {
            EXPECT_EQ(m_dev->ChannelIsActive(handles[handles.size() - 2]), AUDIO_ACTIVE_PLAYING) << i;
        }
    }
    std::vector<DWORD> sorted = handles;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    m_dev->ChannelStop(handles[38]);
    EXPECT_EQ(m_dev->ChannelIsActive(handles[37]), AUDIO_ACTIVE_PLAYING);
    EXPECT_EQ(m_dev->ChannelIsActive(handles[38]), AUDIO_ACTIVE_STOPPED);
    EXPECT_EQ(m_dev->ChannelIsActive(handles[39]), AUDIO_ACTIVE_PLAYING);
}

TEST_F(MixerAudioDeviceTest, VolumeAndOpenCount) {
    EXPECT_TRUE(m_dev->SetVolume(0.5f));
    EXPECT_FLOAT_EQ(m_dev->GetVolume(), 0.5f);
    EXPECT_TRUE(m_dev->SetVolume(3.0f));
    EXPECT_FLOAT_EQ(m_dev->GetVolume(), 1.0f);
    EXPECT_FALSE(m_dev->SetVolume(-0.5f));

    // A second Init is counted: the output stays open until the last Free.
    ASSERT_TRUE(m_dev->Init(-1, 44100, 0, nullptr));
    ASSERT_TRUE(m_dev->Free());
    DWORD h = Create(Wave(800));
    EXPECT_NE(h, 0u);
    ASSERT_TRUE(m_dev->Free());
    EXPECT_FLOAT_EQ(m_dev->GetVolume(), -1.0f);
    EXPECT_EQ(Create(Wave(800)), 0u);
    EXPECT_EQ(m_dev->ChannelIsActive(h), AUDIO_ACTIVE_STOPPED);
    EXPECT_FALSE(m_dev->Free());
    ASSERT_TRUE(m_dev->Init(-1, 44100, 0, nullptr));  // for TearDown
}

TEST_F(MixerAudioDeviceTest, TheMidiSynthJoinsTheOpenOutputWithoutReopeningIt) {
    std::string font = MJ_FindSoundFont();
    if (font.empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
    DWORD h = Create(Wave());
    ASSERT_TRUE(m_dev->ChannelPlay(h, FALSE));
    {
        auto synth = CFluidSynthSink::Create(font.c_str(), true);
        ASSERT_NE(synth, nullptr);
        EXPECT_EQ(synth->GetSampleRate(), 44100);
        synth->ShortMessage(0x643C90);
    }
    // Reopening the output would have halted every channel.
    EXPECT_EQ(m_dev->ChannelIsActive(h), AUDIO_ACTIVE_PLAYING);
}

// 16-bit mono PCM at 44.1 kHz holding one level for the whole length.
std::vector<BYTE> Level(int16_t value, DWORD samples) {
    std::vector<BYTE> w;
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) w.push_back(static_cast<BYTE>(t[i]));
    };
    tag("RIFF");
    Le(w, 36 + 2 * samples, 4);
    tag("WAVE");
    tag("fmt ");
    Le(w, 16, 4);
    Le(w, 1, 2);
    Le(w, 1, 2);
    Le(w, 44100, 4);
    Le(w, 88200, 4);
    Le(w, 2, 2);
    Le(w, 16, 2);
    tag("data");
    Le(w, 2 * samples, 4);
    for (DWORD i = 0; i < samples; ++i) Le(w, static_cast<DWORD>(static_cast<uint16_t>(value)), 2);
    return w;
}

// The mixed output as SDL's disk driver writes it to a file, in time.
class MixedOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* driver = std::getenv("SDL_AUDIODRIVER");
        m_bHadDriver = driver != nullptr;
        if (driver) m_driver = driver;
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", m_tmp.Disk("out.raw").c_str(), 1);
        m_dev = MJ_GetMixerAudioDevice();
        ASSERT_TRUE(m_dev->Init(-1, 44100, 0, nullptr));
    }
    void TearDown() override {
        m_dev->Free();
        if (m_bHadDriver)
            setenv("SDL_AUDIODRIVER", m_driver.c_str(), 1);
        else
            unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
    }
    DWORD Create(const std::vector<BYTE>& bytes) {
        return m_dev->StreamCreateMemory(bytes.data(), static_cast<DWORD>(bytes.size()), 0);
    }
    size_t Written() {
        std::error_code ec;
        const auto n = std::filesystem::file_size(m_tmp.Disk("out.raw"), ec);
        return ec ? 0 : static_cast<size_t>(n);
    }
    // Waits until the file holds the bytes, within a generous bound.
    bool WaitFor(size_t bytes) {
        for (int i = 0; i < 6000 && Written() < bytes; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return Written() >= bytes;
    }
    // The loudest sample of the 16-bit stereo output in [from, to) bytes.
    int Peak(size_t from, size_t to) {
        const std::string out = mjtest::ReadWholeFile(m_tmp.Disk("out.raw"));
        int peak = 0;
        for (size_t i = from & ~size_t{3}; i + 1 < std::min(to, out.size()); i += 2) {
            int16_t v;
            std::memcpy(&v, out.data() + i, 2);
            peak = std::max(peak, std::abs(static_cast<int>(v)));
        }
        return peak;
    }

    static constexpr size_t kSecond = 44100 * 4;
    mjtest::CTempFolder m_tmp;
    std::string m_driver;
    bool m_bHadDriver = false;
    IAudioDevice* m_dev = nullptr;
};

// A sound alone plays at its own level; sounds that play together add up,
// yet the mix never reaches full scale (where it would be cut flat).
TEST_F(MixedOutputTest, SoundsTogetherStayBelowFullScaleAndOneAloneKeepsItsLevel) {
    const std::vector<BYTE> loud = Level(26000, 44100 / 2);
    const DWORD a = Create(loud), b = Create(loud), c = Create(loud);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    ASSERT_NE(c, 0u);
    ASSERT_TRUE(WaitFor(kSecond / 10)) << "the disk driver writes";

    const size_t alone = Written();
    ASSERT_TRUE(m_dev->ChannelPlay(a, FALSE));
    ASSERT_TRUE(WaitFor(alone + kSecond));
    EXPECT_NEAR(Peak(alone, alone + kSecond), 26000, 26000 / 100);

    const size_t together = Written();
    ASSERT_TRUE(m_dev->ChannelPlay(a, TRUE));
    ASSERT_TRUE(m_dev->ChannelPlay(b, TRUE));
    ASSERT_TRUE(m_dev->ChannelPlay(c, TRUE));
    ASSERT_TRUE(WaitFor(together + kSecond));
    const int peak = Peak(together, together + kSecond);
    EXPECT_LT(peak, 32767) << "cut at full scale";
    EXPECT_GT(peak, 26000) << "louder than one alone";
}

}  // namespace
