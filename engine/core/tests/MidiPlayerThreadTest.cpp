// The player on the real stream backend: its thread hands buffers back and
// reports volume events while this thread plays, pauses, stops and replays.
// These tests run under ThreadSanitizer (suite MidiPlayerThread).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/core/MidiStreamPlayer.h"
#include "platform/audio/MidiStreamDevice.h"
#include "testsupport/MidiFileBuilder.h"

namespace {

class CountingWindow : public IMidiNotifyWindow {
public:
    BOOL IsWindow() override { return TRUE; }
    BOOL PostMessage(UINT, WPARAM, LPARAM) override {
        ++posts;
        return TRUE;
    }
    std::atomic<int> posts{0};
};

// Every event at delta 0, so the stream thread plays without waiting for time;
// one main-volume change in ten events.
std::vector<BYTE> ZeroTimeSong(int nNotes) {
    MidiFileBuilder f(96, 0);
    f.Tempo(0, 500000);
    for (int i = 0; i < nNotes; ++i) {
        f.Raw(0, {0x90, i % 128, 100});
        if (i % 10 == 9) f.Raw(0, {0xB0 | (i % 16), 7, i % 128});
    }
    f.End();
    return f.Bytes();
}

// Waits for the stream thread; the bound only ends a run that has hung.
template <class Cond>
bool Eventually(Cond cond) {
    for (long i = 0; i < 200000000L; ++i) {
        if (cond()) return true;
        std::this_thread::yield();
    }
    return false;
}

class MidiPlayerThread : public ::testing::Test {
protected:
    void SetUp() override { SetMidiSystem(&m_system); }
    void TearDown() override { SetMidiSystem(nullptr); }

    CNullMidiSink m_sink;
    CMidiSystem m_system{&m_sink};
};

TEST_F(MidiPlayerThread, ASongPlaysToItsEndAndAgain) {
    CountingWindow window;
    MidiStreamPlayer player;
    auto song = ZeroTimeSong(500);
    ASSERT_TRUE(player.Load(song.data(), static_cast<DWORD>(song.size()), &window));
    for (int round = 1; round <= 2; ++round) {
        ASSERT_TRUE(player.Play(FALSE));
        ASSERT_TRUE(Eventually([&] { return !player.IsPlaying(); })) << round;
        EXPECT_EQ(player.GetState(), MidiStreamPlayer::STATE_CLOSING);
        EXPECT_EQ(window.posts.load(), 50 * round);
    }
    EXPECT_EQ(player.GetChannelVolume(9), 489u % 128 * 100 / 127);  // its last change came after note 489
}

TEST_F(MidiPlayerThread, PlayPauseStopAndReplayWhileBuffersComeBack) {
    CountingWindow window;
    auto song = ZeroTimeSong(300);
    {
        MidiStreamPlayer player;
        ASSERT_TRUE(player.Load(song.data(), static_cast<DWORD>(song.size()), &window));
        ASSERT_TRUE(player.Play(TRUE));  // looping keeps the stream thread busy
        for (int i = 0; i < 300; ++i) {
            switch (i % 6) {
                case 0:
                    player.Pause();
                    break;
                case 1:
                    player.Resume();
                    break;
                case 2:
                    EXPECT_TRUE(player.IsPlaying());
                    break;
                case 3:
                    player.GetChannelVolume(i % 16);
                    break;
                case 4:
                    ASSERT_TRUE(player.Stop(TRUE));
                    break;
                default:
                    ASSERT_TRUE(player.Play(TRUE));
                    break;
            }
        }
        ASSERT_TRUE(Eventually([&] { return window.posts.load() > 0; }));
    }  // destroyed while looping: the stop waits for the thread's buffers
    // A short song not looping ends by itself, on a fresh player.
    MidiStreamPlayer player;
    auto shortSong = ZeroTimeSong(20);
    ASSERT_TRUE(player.Load(shortSong.data(), static_cast<DWORD>(shortSong.size()), nullptr));
    ASSERT_TRUE(player.Play(FALSE));
    EXPECT_TRUE(Eventually([&] { return !player.IsPlaying(); }));
}

}  // namespace
