// The MIDI stream player on the fake stream backend: file checks, the
// conversion into stream buffers, the buffer flow, loops, stops and reopening,
// and the main-volume post. Buffers come back only when a test returns them.
#include "engine/core/MidiStreamPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/FakeMidiSystem.h"
#include "testsupport/MidiFileBuilder.h"

namespace {

using Events = std::vector<std::pair<DWORD, DWORD>>;  // (delta, event word)

// Walks the recorded part of a buffer in steps of kMidiEventSize. The bound asks for a whole
// event, so a buffer with zero bytes recorded gives an empty list and a partial tail is left out.
Events EventsOf(const MIDIHDR* h) {
    Events out;
    for (DWORD off = 0; off + kMidiEventSize <= h->dwBytesRecorded; off += kMidiEventSize) {
        DWORD delta, event;
        MJ_ReadMidiEvent(reinterpret_cast<const BYTE*>(h->lpData) + off, &delta, nullptr, &event);
        out.emplace_back(delta, event);
    }
    return out;
}

// Packs a short message as the event word holds it: status in the lowest byte, then the two data
// bytes. Msg(0x90, 84, 100) gives 0x645490.
DWORD Msg(int status, int d1, int d2 = 0) {
    return static_cast<DWORD>(status) | static_cast<DWORD>(d1) << 8 | static_cast<DWORD>(d2) << 16;
}

// The stop's wait never blocks here: it only looks whether the buffers are back.
class TestPlayer : public MidiStreamPlayer {
public:
    // The stop runs here because a virtual call made from this body still reaches the
    // WaitForBufferReturn below. Once the base destructor runs, the same call would go to the base
    // version with the full time-out.
    ~TestPlayer() override { Stop(FALSE); }
    // Load already converts the first buffers, tempo included, so a test has to call this before
    // Load to see the percentage in them.
    void SetTempoPercent(DWORD p) { m_dwTempoPercent = p; }

    std::vector<DWORD> waits;
    std::vector<MMRESULT> errors;
    std::vector<std::string> parseErrors;

protected:
    // Notes the time-out the player asked for, then runs the real wait with 0. A test can check
    // that a stop would have waited 2000 ms without losing that time, and the answer still tells
    // whether the buffers are back.
    BOOL WaitForBufferReturn(DWORD dwMs) override {
        waits.push_back(dwMs);
        return MidiStreamPlayer::WaitForBufferReturn(0);
    }
    void OnError(MMRESULT r) override { errors.push_back(r); }
    void OnParseError(int, const char* pszText) override { parseErrors.push_back(pszText); }
};

// Keeps the posts in order, without a lock: on the fake backend buffers come back from calls the
// test itself makes, so no second thread writes here.
class RecordingWindow : public IMidiNotifyWindow {
public:
    struct Post {
        UINT msg;
        WPARAM w;
        LPARAM l;
    };
    BOOL IsWindow() override { return bAlive; }
    BOOL PostMessage(UINT uMsg, WPARAM w, LPARAM l) override {
        posts.push_back(Post{uMsg, w, l});
        return TRUE;
    }
    BOOL bAlive = TRUE;
    std::vector<Post> posts;
};

// Notes at the given deltas, after a tempo of 500000 (half a second a quarter).
std::vector<BYTE> Song(int nNotes, DWORD delta, DWORD division = 96) {
    MidiFileBuilder f(division, 0);
    f.Tempo(0, 500000);
    // Note numbers wrap at 128 to stay valid data bytes. In Song(200, 10) the last note is number
    // 199 - 128 = 71 at tick 200 x 10 = 2000, the values the long-song tests compare with.
    for (int i = 0; i < nNotes; ++i) f.Raw(delta, {0x90, i % 128, 100});
    f.End();
    return f.Bytes();
}

class MidiStreamPlayerTest : public ::testing::Test {
protected:
    // Tests pass temporaries here that are gone when the statement ends, and play the song
    // afterwards. They rely on the player not reading the caller's bytes once Load has returned.
    BOOL Load(const std::vector<BYTE>& bytes, IMidiNotifyWindow* pWindow = nullptr) {
        return m_player.Load(bytes.data(), static_cast<DWORD>(bytes.size()), pWindow);
    }
    // The stream opened last, whichever player opened it. A reopening changes the answer, so a
    // test that wants to look at the closed stream saves the pointer beforehand.
    CFakeMidiStream* Stream() { return m_midi->Last(); }

    // Declared before the player, so it is destroyed after it: the player's destructor still
    // closes its stream on the fake system.
    CScopedFakeMidiSystem m_midi;
    TestPlayer m_player;
};

// Each row damages a file in one way and gives it to a new player, which has to refuse it, keep
// nothing open and report the row's parse message if it names one.
TEST_F(MidiStreamPlayerTest, LoadRefusesWhatIsNoSoundStandardMidiFile) {
    auto good = [] {
        MidiFileBuilder f;
        f.Raw(0, {0x90, 60, 100}).End();
        return f.Bytes();
    };
    // Changes a single byte of a good file. Offset 0 is the M of MThd, 7 the low byte of the
    // header length (normally 6), and 17 the last letter of the first MTrk, which follows the 14
    // header bytes.
    auto with = [](std::vector<BYTE> b, size_t at, BYTE v) {
        b[at] = v;
        return b;
    };
    // Adds no end-of-track itself, so a row without End() stops at the last byte it wrote. The
    // truncated cases depend on that.
    auto file = [](const std::function<void(MidiFileBuilder&)>& build) {
        MidiFileBuilder f;
        build(f);
        return f.Bytes();
    };
    std::vector<BYTE> cut = good();
    // Ten bytes are fewer than the 14 of a complete header chunk.
    cut.resize(10);
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
        const char* parseError;  // null: none expected
    } cases[] = {
        {"not a MIDI file", with(good(), 0, 'X'), nullptr},
        {"header length 7", with(good(), 7, 7), nullptr},
        {"shorter than its header", cut, nullptr},
        {"division 0", MidiFileBuilder(0).Raw(0, {0x90, 60, 100}).End().Bytes(), nullptr},
        {"more tracks than the file holds", MidiFileBuilder().End().Bytes(1), nullptr},
        {"a chunk that is no track", with(good(), 17, 'x'), nullptr},
        {"a track longer than the file", MidiFileBuilder().End().Bytes(0, 1), nullptr},
        {"first delta cut", file([](auto& f) { f.Append({0x81}); }), nullptr},
        {"delta of five bytes", file([](auto& f) {
             // A delta may take four bytes at most, but here the fourth still has its continuation
             // bit set. Append writes the bytes bare, so they are the delta themselves, with a
             // note behind them.
             f.Append({0x81, 0x81, 0x81, 0x81, 0x00, 0x90, 1, 1}).End();
         }),
         nullptr},
        {"running status with nothing to run", file([](auto& f) {
             // 60 is below 0x80 and so a data byte, but no earlier message in the track has set a
             // status for it to use.
             f.Raw(0, {60, 100}).End();
         }),
         "Reference to missing running status."},
        {"tempo 0", file([](auto& f) { f.Tempo(0, 0).End(); }), "Set Tempo event invalid"},
        {"tempo of two bytes", file([](auto& f) {
             // A Set Tempo event carries exactly three bytes of tempo.
             f.Raw(0, {0xFF, 0x51, 0x02, 0x07, 0xA1}).End();
         }),
         "Set Tempo event invalid"},
        {"meta longer than its track", file([](auto& f) {
             // The length says 16 bytes and the track holds one.
             f.Raw(0, {0xFF, 0x01, 0x10, 'a'});
         }),
         "Meta event truncated"},
        {"meta length cut", file([](auto& f) {
             // 0x81 announces another length byte, and the track ends there.
             f.Raw(0, {0xFF, 0x01, 0x81});
         }),
         "Meta event truncated (length)"},
        {"SysEx longer than its track", file([](auto& f) {
             f.Raw(0, {0xF0, 0x10, 1});
         }),
         "SysEx event truncated"},
        {"channel message cut", file([](auto& f) {
             f.Raw(0, {0x90, 60});
         }),
         nullptr},
        {"system common byte", file([](auto& f) {
             f.Raw(0, {0xF3, 1}).End();
         }),
         nullptr},
    };
    for (const Case& c : cases) {
        TestPlayer p;
        EXPECT_FALSE(p.Load(c.bytes.data(), static_cast<DWORD>(c.bytes.size()), nullptr)) << c.what;
        EXPECT_FALSE(p.IsLoaded()) << c.what;
        // Also depends on the round before: its player took the good file and opened a stream,
        // which its destructor must have closed for the count to be 0 again.
        EXPECT_EQ(m_midi->OpenCount(), 0) << c.what;  // a refused file keeps no stream open
        if (c.parseError) {
            ASSERT_EQ(p.parseErrors.size(), 1u) << c.what;
            EXPECT_EQ(p.parseErrors[0], c.parseError) << c.what;
        }
        // Nothing was kept: the same player takes a good file afterwards.
        auto ok = good();
        EXPECT_TRUE(p.Load(ok.data(), static_cast<DWORD>(ok.size()), nullptr)) << c.what;
    }
}

// The two buffers are converted and queued by Load, before any Play, so the stream can start at
// once. A second Load on the same player fails and must not open another stream on the way.
TEST_F(MidiStreamPlayerTest, LoadOpensAPausedStreamWithTwoBuffersAndRefusesASecondSong) {
    auto song = Song(3, 10);
    ASSERT_TRUE(Load(song));
    ASSERT_NE(Stream(), nullptr);
    EXPECT_EQ(Stream()->dwDivision, 96u);
    EXPECT_EQ(Stream()->queue.size(), 2u);
    EXPECT_FALSE(Stream()->bRunning);
    EXPECT_FALSE(m_player.IsPlaying());
    EXPECT_FALSE(Load(song));
    EXPECT_EQ(m_midi->streams.size(), 1u);
}

TEST_F(MidiStreamPlayerTest, ABufferSpansSixtyMillisecondsOfMusicAndOneEventMore) {
    // Division 96 at 500000: 96 x 60000 / 500000 = 11 ticks a buffer.
    ASSERT_TRUE(Load(Song(12, 4)));
    ASSERT_EQ(Stream()->queue.size(), 2u);
    // Note-on for note 0 at velocity 100; or-ing i << 8 into it gives the same message for note i.
    const DWORD on = 0x90 | 100u << 16;
    Events first = EventsOf(Stream()->queue[0]), second = EventsOf(Stream()->queue[1]);
    // Notes at ticks 4, 8, 12 and 16: once the buffer covers more than 11
    // ticks (at 12, from 0) one event more is written.
    Events want1 = {
        {0, 500000 | MEVT_TEMPO}, {4, on}, {4, on | 1u << 8}, {4, on | 2u << 8}, {4, on | 3u << 8}};
    EXPECT_EQ(first, want1);
    // Counting goes on from tick 16, where the first buffer ended: 20 and 24 are within 11 ticks,
    // 28 is 12 away and passes the span, and 32 is the one event more.
    Events want2 = {{4, on | 4u << 8}, {4, on | 5u << 8}, {4, on | 6u << 8}, {4, on | 7u << 8}};
    EXPECT_EQ(second, want2);
}

// The word is the tempo x 100 / percent, in microseconds a quarter, so half speed doubles it:
// 500000 at 50% becomes 1000000. The last row would give 160000000 and is held at the largest
// 24-bit value.
TEST_F(MidiStreamPlayerTest, TheTempoWordCarriesThePercentage) {
    struct Case {
        DWORD percent, tempo, word;
    } cases[] = {
        {100, 500000, 500000},
        {50, 500000, 1000000},
        {200, 500000, 250000},
        {5, 8000000, 0xFFFFFF},  // the word holds 24 bits
    };
    for (const Case& c : cases) {
        TestPlayer p;
        p.SetTempoPercent(c.percent);
        auto bytes = MidiFileBuilder().Tempo(0, c.tempo).Raw(0, {0x90, 60, 100}).End().Bytes();
        ASSERT_TRUE(p.Load(bytes.data(), static_cast<DWORD>(bytes.size()), nullptr));
        Events e = EventsOf(m_midi->Last()->queue[0]);
        ASSERT_FALSE(e.empty());
        EXPECT_EQ(e[0].second, c.word | MEVT_TEMPO) << c.percent << "% of " << c.tempo;
    }
}

TEST_F(MidiStreamPlayerTest, AnEventThatDoesNotFitOpensTheNextBufferWithItsOwnDelta) {
    // A tempo of 1 makes the span huge: only the 1024 bytes (85 events) end a buffer.
    MidiFileBuilder f(96, 0);
    f.Tempo(0, 1);
    for (int i = 0; i < 100; ++i) f.Raw(1, {0x90, i, 100});
    f.End();
    ASSERT_TRUE(Load(f.Bytes()));
    Events first = EventsOf(Stream()->queue[0]), second = EventsOf(Stream()->queue[1]);
    // The tempo event takes one of the 85 places, leaving 84 for notes 0 to 83. Note 84 is the one
    // that no longer fits.
    ASSERT_EQ(first.size(), 85u);
    EXPECT_EQ(first.back().second, Msg(0x90, 83, 100));
    ASSERT_FALSE(second.empty());
    // The delta of 1 has to move along with the note. If it were lost or counted twice, this note
    // and the ones after it would be a tick off.
    EXPECT_EQ(second[0], std::make_pair(DWORD{1}, Msg(0x90, 84, 100)));
    // Played through, every note keeps its tick.
    m_player.Play(FALSE);
    // Each returned buffer is filled with the next events and queued again, so returning them
    // until none is left plays the song to its end.
    Stream()->ReturnBuffers();
    auto notes = Stream()->Notes();
    ASSERT_EQ(notes.size(), 100u);
    EXPECT_EQ(notes[84], "85:90,84,100");
    EXPECT_EQ(notes[99], "100:90,99,100");
}

// The deltas of the two skipped events, 10 and 5, are added to the note-off's own 5, which makes
// 20. Dropping them with their events would sound the note-off at tick 5.
TEST_F(MidiStreamPlayerTest, SkippedEventsLeaveTheirTimeToTheNextEvent) {
    // A text at 10 and a SysEx at 15 are not played; the note-off stays at 20.
    auto bytes = MidiFileBuilder()
                     .Tempo(0, 500000)
                     .Raw(0, {0x90, 60, 100})
                     .Text(10)
                     .Raw(5, {0xF0, 0x02, 0x01, 0xF7})
                     .Raw(5, {0x80, 60, 0})
                     .End()
                     .Bytes();
    ASSERT_TRUE(Load(bytes));
    m_player.Play(FALSE);
    Stream()->ReturnBuffers();
    std::vector<std::string> want = {"0:90,60,100", "20:80,60,0"};
    EXPECT_EQ(Stream()->Notes(), want);
}

// Seven bits a byte, highest first: 200 is 0x81 0x48. The ticks add up, so the last note is at 200
// + 100000 + 268435455 = 268535655, and one misread byte would show in the notes after it.
TEST_F(MidiStreamPlayerTest, DeltasOfSeveralBytesAreReadWhole) {
    auto bytes = MidiFileBuilder()
                     .Raw(200, {0x90, 60, 100})         // two bytes
                     .Raw(100000, {0x90, 61, 100})      // three
                     .Raw(0x0FFFFFFF, {0x90, 62, 100})  // four, the largest
                     .End()
                     .Bytes();
    ASSERT_TRUE(Load(bytes));
    m_player.Play(FALSE);
    Stream()->ReturnBuffers();
    std::vector<std::string> want = {"200:90,60,100", "100200:90,61,100", "268535655:90,62,100"};
    EXPECT_EQ(Stream()->Notes(), want);
}

TEST_F(MidiStreamPlayerTest, RunningStatusMainVolumeAndTracksMergedByTime) {
    MidiFileBuilder f;
    // Running status belongs to a track. The pair 62, 100 is read after the other track's 0xB3,
    // yet must come out as a 0x90 note; a status shared between tracks would turn it into a
    // controller. The lone 6 repeats 0xC0, which takes one data byte.
    f.Track().Raw(0, {0x90, 60, 100}).Raw(10, {62, 100}).Raw(10, {0xC0, 5}).Raw(0, {6}).End();
    f.Track().Raw(5, {0xB3, 7, 127}).Raw(5, {0x90, 70, 90}).Raw(5, {71, 90}).End();
    ASSERT_TRUE(Load(f.Bytes()));
    m_player.Play(FALSE);
    Stream()->ReturnBuffers();
    // A tie goes to the first track.
    std::vector<std::string> want = {"0:90,60,100", "5:b3,7,127", "10:90,62,100", "10:90,70,90",
                                     "15:90,71,90", "20:c0,5,0",  "20:c0,6,0"};
    EXPECT_EQ(Stream()->Notes(), want);
    for (const auto& p : Stream()->played) {
        // The low 16 bits hold status and controller: 0xB3 with 7 is main volume on channel 3. Of
        // these events it alone carries the callback flag, by which the stream reports it to the
        // player.
        const bool volume = (p.dwEvent & 0xFFFF) == 0x07B3;
        EXPECT_EQ((p.dwEvent & MEVT_F_CALLBACK) != 0, volume) << std::hex << p.dwEvent;
    }
}

// The whole song fits the first buffer, and the second is queued empty. The song still counts as
// playing until both are back, so the state goes through STATE_ENDED before STATE_CLOSING.
TEST_F(MidiStreamPlayerTest, ASongOfTwoEventsEndsWhenBothBuffersAreBack) {
    ASSERT_TRUE(Load(MidiFileBuilder().Raw(0, {0x90, 60, 100}).Raw(96, {0x80, 60, 0}).End().Bytes()));
    ASSERT_EQ(Stream()->queue.size(), 2u);
    EXPECT_EQ(EventsOf(Stream()->queue[0]).size(), 2u);
    EXPECT_EQ(Stream()->queue[1]->dwBytesRecorded, 0u);
    ASSERT_TRUE(m_player.Play(FALSE));
    ASSERT_TRUE(Stream()->ReturnBuffer());
    EXPECT_TRUE(m_player.IsPlaying());
    EXPECT_EQ(m_player.GetState(), MidiStreamPlayer::STATE_ENDED);
    ASSERT_TRUE(Stream()->ReturnBuffer());
    EXPECT_FALSE(m_player.IsPlaying());
    EXPECT_EQ(m_player.GetState(), MidiStreamPlayer::STATE_CLOSING);
    // Nothing is queued any more: after the song's end a returned buffer is not filled again.
    EXPECT_FALSE(Stream()->ReturnBuffer());
}

TEST_F(MidiStreamPlayerTest, PlayingAgainAfterTheEndStartsAtTheFirstEventWithItsTiming) {
    ASSERT_TRUE(Load(Song(200, 10)));
    ASSERT_TRUE(m_player.Play(FALSE));
    CFakeMidiStream* first = Stream();
    // More than the two buffers queued by Load, which shows that returned ones were refilled.
    EXPECT_GT(first->ReturnBuffers(), 2);
    auto notes = first->Notes();
    ASSERT_EQ(notes.size(), 200u);
    EXPECT_EQ(notes[0], "10:90,0,100");
    EXPECT_EQ(notes[199], "2000:90,71,100");
    EXPECT_FALSE(m_player.IsPlaying());

    ASSERT_TRUE(m_player.Play(FALSE));
    // A finished stream is not used again. By the time Play returns, the old one is closed and a
    // new one holds the song's start, so ticks count from 0 and the notes compare equal.
    EXPECT_TRUE(first->bClosed);
    ASSERT_NE(Stream(), first);
    Stream()->ReturnBuffers();
    EXPECT_EQ(Stream()->Notes(), notes);
}

// The last note is at 192, and the end-of-track's 96 ticks belong to the song, so the second pass
// begins at 288 and the third at 576. Without that delta the loop would restart on top of the last
// note.
TEST_F(MidiStreamPlayerTest, ALoopFollowsTheSongsEndWithoutABreak) {
    auto bytes = MidiFileBuilder(96, 0)
                     .Tempo(0, 500000)
                     .Raw(0, {0x90, 60, 100})
                     .Raw(96, {0x90, 62, 100})
                     .Raw(96, {0x90, 64, 100})
                     .End(96)  // the song lasts 288 ticks
                     .Bytes();
    ASSERT_TRUE(Load(bytes));
    ASSERT_TRUE(m_player.Play(TRUE));
    // A looping song refills its buffers without end, so the number of returns has to be limited
    // here.
    EXPECT_EQ(Stream()->ReturnBuffers(20), 20);
    auto notes = Stream()->Notes();
    ASSERT_GE(notes.size(), 9u);
    std::vector<std::string> want = {"0:90,60,100",   "96:90,62,100",  "192:90,64,100",
                                     "288:90,60,100", "384:90,62,100", "480:90,64,100",
                                     "576:90,60,100", "672:90,62,100", "768:90,64,100"};
    EXPECT_EQ(std::vector<std::string>(notes.begin(), notes.begin() + 9), want);
    EXPECT_TRUE(m_player.IsPlaying());
}

TEST_F(MidiStreamPlayerTest, StopWithReopeningClosesTheStreamAndQueuesTheSongsStartAgain) {
    ASSERT_TRUE(Load(Song(200, 10)));
    ASSERT_TRUE(m_player.Play(FALSE));
    CFakeMidiStream* first = Stream();
    // The refill moves the reading position beyond the first two buffers, so the checks below can
    // tell a real rewind from a song that merely went on.
    ASSERT_TRUE(first->ReturnBuffer());  // mid-song
    ASSERT_TRUE(m_player.Stop(TRUE));
    EXPECT_TRUE(first->bClosed);
    EXPECT_EQ(first->nQueuedAtClose, 0);
    EXPECT_FALSE(m_player.IsPlaying());
    EXPECT_EQ(m_player.GetState(), MidiStreamPlayer::STATE_NORMAL);

    CFakeMidiStream* second = Stream();
    ASSERT_NE(second, first);
    EXPECT_FALSE(second->bClosed);
    EXPECT_EQ(second->dwDivision, 96u);
    ASSERT_EQ(second->queue.size(), 2u);
    Events start = EventsOf(second->queue[0]);
    ASSERT_GE(start.size(), 2u);
    EXPECT_EQ(start[0].second, 500000 | MEVT_TEMPO);
    // The first note has its own delta of 10 again, with no time left over from where the song was
    // stopped.
    EXPECT_EQ(start[1], std::make_pair(DWORD{10}, Msg(0x90, 0, 100)));

    ASSERT_TRUE(m_player.Play(FALSE));
    second->ReturnBuffers();
    auto notes = second->Notes();
    ASSERT_EQ(notes.size(), 200u);
    EXPECT_EQ(notes[0], "10:90,0,100");
    EXPECT_EQ(notes[199], "2000:90,71,100");
}

TEST_F(MidiStreamPlayerTest, AStopWhoseBuffersAreWithheldClosesTheStreamAfterTwoSeconds) {
    ASSERT_TRUE(Load(Song(200, 10)));
    ASSERT_TRUE(m_player.Play(FALSE));
    CFakeMidiStream* first = Stream();
    // Makes the fake keep its buffers when it is stopped, so the player's wait runs into its
    // time-out.
    first->bReturnOnStop = false;
    ASSERT_TRUE(m_player.Stop(TRUE));
    EXPECT_EQ(m_player.waits, std::vector<DWORD>{2000});
    EXPECT_TRUE(first->bClosed);
    // Withdrawn before the close, so the stream never touches them once their data is freed.
    EXPECT_EQ(first->nQueuedAtClose, 0);
    EXPECT_EQ(m_midi->OpenCount(), 1);
    EXPECT_EQ(Stream()->queue.size(), 2u);
}

TEST_F(MidiStreamPlayerTest, TheSongsEndSignalDoesNotCutALaterStopShort) {
    ASSERT_TRUE(Load(Song(3, 10)));
    ASSERT_TRUE(m_player.Play(FALSE));
    Stream()->ReturnBuffers();  // the end signals the buffer event; no one waits
    ASSERT_FALSE(m_player.IsPlaying());
    // A signal still standing from the first run's end would make the next wait return at once, as
    // if a buffer had come back. This second run checks that it does not.
    ASSERT_TRUE(m_player.Play(FALSE));
    CFakeMidiStream* second = Stream();
    second->bReturnOnStop = false;
    ASSERT_TRUE(m_player.Stop(TRUE));
    // The wait saw no buffer come back: a time-out, and the stream closed.
    EXPECT_EQ(m_player.waits, std::vector<DWORD>{2000});
    EXPECT_TRUE(second->bClosed);
}

TEST_F(MidiStreamPlayerTest, ACorruptSongFallsSilentAndItsStopDoesNotWait) {
    MidiFileBuilder f(96, 0);
    f.Tempo(0, 500000);
    for (int i = 0; i < 300; ++i) f.Raw(10, {0x90, i % 128, 100});
    f.Raw(10, {0xF3, 0});  // past the first two buffers
    ASSERT_TRUE(Load(f.Bytes()));
    ASSERT_TRUE(m_player.Play(FALSE));
    CFakeMidiStream* first = Stream();
    // Each buffer covers three notes here: 10 ticks, 20, which passes the span of 11, and one
    // more. The bad byte is met while the hundredth is being filled, so notes 298 to 300 are lost
    // and 297 remain.
    first->ReturnBuffers();
    // The buffer being filled when the bad byte was read is not played.
    EXPECT_EQ(first->Notes().size(), 297u);
    EXPECT_TRUE(first->queue.empty());
    EXPECT_TRUE(m_player.IsPlaying());  // marked playing until stopped
    first->bReturnOnStop = false;
    ASSERT_TRUE(m_player.Stop(TRUE));
    // Although the fake would withhold buffers, none is out with the stream, so there is nothing
    // to wait for.
    EXPECT_TRUE(m_player.waits.empty());
    EXPECT_TRUE(first->bClosed);
    EXPECT_EQ(m_midi->OpenCount(), 1);
    EXPECT_FALSE(m_player.IsPlaying());
}

TEST_F(MidiStreamPlayerTest, PauseAndResumeOnlyWhilePlaying) {
    ASSERT_TRUE(Load(Song(200, 10)));
    m_player.Pause();
    EXPECT_EQ(std::count(Stream()->calls.begin(), Stream()->calls.end(), "pause"), 0);
    ASSERT_TRUE(m_player.Play(FALSE));
    m_player.Pause();
    m_player.Pause();
    EXPECT_EQ(std::count(Stream()->calls.begin(), Stream()->calls.end(), "pause"), 1);
    // A paused stream hands nothing back, so no refill takes place and the position stays where it
    // was.
    EXPECT_FALSE(Stream()->ReturnBuffer());
    EXPECT_TRUE(m_player.IsPlaying());
    // Play while paused resumes where it stood.
    ASSERT_TRUE(m_player.Play(FALSE));
    EXPECT_EQ(std::count(Stream()->calls.begin(), Stream()->calls.end(), "stop"), 0);
    EXPECT_TRUE(Stream()->ReturnBuffer());
    m_player.Pause();
    m_player.Resume();
    EXPECT_TRUE(Stream()->bRunning);
}

// The controller value becomes a percentage, rounded down: 127 gives 100 and 64 x 100 / 127 gives
// 50. The post carries the channel in the low word of LPARAM and the percentage in the high word.
TEST_F(MidiStreamPlayerTest, MainVolumeChangesArePostedToTheWindow) {
    auto bytes = MidiFileBuilder()
                     .Raw(0, {0xB3, 7, 127})
                     .Raw(10, {0xB0, 7, 64})
                     .Raw(10, {0xB1, 10, 64})  // pan: no volume
                     .End()
                     .Bytes();
    RecordingWindow window;
    ASSERT_TRUE(Load(bytes, &window));
    ASSERT_TRUE(m_player.Play(FALSE));
    Stream()->ReturnBuffers();
    ASSERT_EQ(window.posts.size(), 2u);
    EXPECT_EQ(window.posts[0].msg, static_cast<UINT>(WM_MIDI_CHANNEL_VOLUME));
    EXPECT_EQ(window.posts[0].w, reinterpret_cast<WPARAM>(&m_player));
    EXPECT_EQ(window.posts[0].l, 3 | 100 << 16);
    EXPECT_EQ(window.posts[1].l, 0 | 50 << 16);
    EXPECT_EQ(m_player.GetChannelVolume(3), 100u);
    EXPECT_EQ(m_player.GetChannelVolume(0), 50u);
    // Channel 1 had only the pan change, so it still has its starting value.
    EXPECT_EQ(m_player.GetChannelVolume(1), 100u);

    // A window that is gone hears nothing; the volume is still kept.
    TestPlayer other;
    RecordingWindow gone;
    gone.bAlive = FALSE;
    ASSERT_TRUE(other.Load(bytes.data(), static_cast<DWORD>(bytes.size()), &gone));
    other.Play(FALSE);
    // The stream opened last, so this plays the song of the second player and not of m_player.
    Stream()->ReturnBuffers();
    EXPECT_TRUE(gone.posts.empty());
    EXPECT_EQ(other.GetChannelVolume(0), 50u);
}

TEST_F(MidiStreamPlayerTest, StreamErrorsGoToOnErrorAndFailTheCall) {
    m_midi->openError = MMSYSERR_NOMEM;
    EXPECT_FALSE(Load(Song(3, 10)));
    EXPECT_EQ(m_player.errors, std::vector<MMRESULT>{MMSYSERR_NOMEM});
    m_midi->openError = MMSYSERR_NOERROR;

    TestPlayer p;
    auto song = Song(3, 10);
    ASSERT_TRUE(p.Load(song.data(), static_cast<DWORD>(song.size()), nullptr));
    // The fake fails a call by its name. The entry belongs to one stream, so it can only be set
    // once Load has opened it.
    m_midi->Last()->errors["restart"] = MMSYSERR_ERROR;
    EXPECT_FALSE(p.Play(FALSE));
    EXPECT_FALSE(p.IsPlaying());
    EXPECT_EQ(p.errors, std::vector<MMRESULT>{MMSYSERR_ERROR});
}

TEST_F(MidiStreamPlayerTest, TheVolumeIsKeptForEveryStreamThePlayerOpens) {
    EXPECT_TRUE(m_player.SetVolume(0.3f));  // before any stream
    ASSERT_TRUE(Load(Song(200, 10)));
    EXPECT_FLOAT_EQ(Stream()->fVolume, 0.3f);
    struct Case {
        float fSet;
        BOOL bAccepted;
        float fVolume;  // the player's and its stream's afterwards
    } cases[] = {
        {0.0f, TRUE, 0.0f}, {1.7f, TRUE, 1.0f}, {0.6f, TRUE, 0.6f}, {-0.2f, FALSE, 0.6f}, {NAN, FALSE, 0.6f},
    };
    // The order of the rows matters: the two refused values must leave the 0.6 set by the third
    // row, in the player and in the stream. Above 1 the volume is capped, not refused.
    for (const Case& c : cases) {
        EXPECT_EQ(m_player.SetVolume(c.fSet), c.bAccepted) << c.fSet;
        EXPECT_FLOAT_EQ(m_player.GetVolume(), c.fVolume) << c.fSet;
        EXPECT_FLOAT_EQ(Stream()->fVolume, c.fVolume) << c.fSet;
    }
    ASSERT_TRUE(m_player.Play(FALSE));
    CFakeMidiStream* first = Stream();
    ASSERT_TRUE(m_player.Stop(TRUE));
    ASSERT_NE(Stream(), first);
    EXPECT_FLOAT_EQ(Stream()->fVolume, 0.6f);  // the reopened stream plays as loud

    Stream()->errors["volume"] = MMSYSERR_ERROR;
    EXPECT_FALSE(m_player.SetVolume(0.2f));
    EXPECT_EQ(m_player.errors, std::vector<MMRESULT>{MMSYSERR_ERROR});
    EXPECT_FLOAT_EQ(Stream()->fVolume, 0.6f);
}

// The inner block ends the player mid-song. Its buffers must be withdrawn before the close, since
// their memory goes with the player.
TEST_F(MidiStreamPlayerTest, DestroyingThePlayerClosesItsStream) {
    {
        TestPlayer p;
        auto song = Song(200, 10);
        ASSERT_TRUE(p.Load(song.data(), static_cast<DWORD>(song.size()), nullptr));
        p.Play(FALSE);
        m_midi->Last()->ReturnBuffer();
    }
    EXPECT_EQ(m_midi->OpenCount(), 0);
    EXPECT_EQ(m_midi->Last()->nQueuedAtClose, 0);
}

}  // namespace
