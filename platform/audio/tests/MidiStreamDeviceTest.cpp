// The default MIDI stream backend: tick timing, the stream clock, the player
// thread against a frozen fake clock, the call checks of the stream API, the
// soundfont lookup and the FluidSynth sink.
#include "platform/audio/MidiStreamDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <vector>

#include "platform/audio/FluidSynthSink.h"
#include "platform/base/Clock.h"
#include "testsupport/TempFolder.h"

namespace {

// Failure guard for waits on the player thread; a passing run never gets near it.
constexpr auto kGuard = std::chrono::seconds(10);

// A plain division counts ticks per quarter note, so the time is ticks * tempo / division: 1 *
// 1000000 / 480 gives 2083. With the top bit set, the high byte is a negative frame rate and the
// low byte the ticks per frame: 0xE728 is -25 and 40, so 1000 ticks last 1000000 microseconds.
// Those rows carry odd tempos because the tempo must not count there.
TEST(MidiTiming, TicksToMicros) {
    struct Case {
        DWORD ticks, tempo, division;
        int64_t want;
    } cases[] = {
        {96, 500000, 96, 500000},      // a quarter note at 120 per minute
        {48, 250000, 96, 125000},      // an eighth at 240
        {1, 1000000, 480, 2083},       // truncated
        {0, 500000, 96, 0},            //
        {1000, 500000, 0, 0},          // no division: nothing can be timed
        {1000, 123, 0xE728, 1000000},  // SMPTE 25 frames of 40 ticks: a millisecond a tick
        {2400, 1, 0xE250, 1000000},    // SMPTE 30 x 80
        {2997, 0, 0xE364, 1000000},    // SMPTE 29.97 x 100 (drop frame)
        {10, 500000, 0x8028, 0},       // SMPTE at a frame rate that does not exist
        {10, 500000, 0xE700, 0},       // SMPTE with no ticks per frame
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MJ_MidiTicksToMicros(c.ticks, c.tempo, c.division), c.want)
            << c.ticks << " ticks, tempo " << c.tempo << ", division " << std::hex << c.division;
    }
}

// The clock is handed the time with each call, so plain numbers drive it. A pause banks the time
// run so far and the next start adds to it.
TEST(MidiTiming, StreamClockRunsOnlyBetweenStartAndPause) {
    CMidiStreamClock clock;
    EXPECT_EQ(clock.Position(1000), 0);
    clock.Start(100);
    EXPECT_EQ(clock.Position(150), 50);
    // If this call moved the start to 140 without banking anything, the next position would be 30
    // instead of 170 - 100 = 70.
    clock.Start(140);  // already running: no new start
    EXPECT_EQ(clock.Position(170), 70);
    clock.Pause(170);
    EXPECT_EQ(clock.Position(5000), 70);
    clock.Start(6000);
    // 70 ms banked by the pause plus 6050 - 6000 = 50 ms of the new run.
    EXPECT_EQ(clock.Position(6050), 120);
    clock.Reset();
    EXPECT_FALSE(clock.IsRunning());
    // Reset both stops the clock and drops the banked 120 ms; a clock that merely stopped would
    // still answer 120 here.
    EXPECT_EQ(clock.Position(7000), 0);
}

// Records what the player thread sends, with the fake time of each message.
class CRecordingSink : public IMidiSink {
public:
    struct Msg {
        DWORD dwMessage;
        DWORD dwTime;
    };
    // Runs on the player thread while the test waits in WaitFor. The time is stamped on arrival,
    // so a message sent late shows up as a wrong dwTime.
    void ShortMessage(DWORD dwMessage) override {
        std::lock_guard<std::mutex> lk(m_mutex);
        m_msgs.push_back(Msg{dwMessage, GetTickCount()});
        m_cv.notify_all();
    }
    // Counted without waking anyone: WaitFor watches messages alone, so a test has to read Offs()
    // at a point where the release must already have happened.
    void AllNotesOff() override {
        std::lock_guard<std::mutex> lk(m_mutex);
        ++m_nOffs;
    }
    void SetVolume(float fVolume) override {
        std::lock_guard<std::mutex> lk(m_mutex);
        m_volumes.push_back(fVolume);
    }
    std::vector<float> Volumes() {
        std::lock_guard<std::mutex> lk(m_mutex);
        return m_volumes;
    }
    // n is the total since the sink was made, not the number of new messages. The predicate is
    // checked before sleeping, so messages that came earlier are not missed; false means the guard
    // time ran out.
    bool WaitFor(size_t n) {
        std::unique_lock<std::mutex> lk(m_mutex);
        return m_cv.wait_for(lk, kGuard, [&] { return m_msgs.size() >= n; });
    }
    // Returns a copy made under the lock, so a test can index it while the player thread goes on
    // appending.
    std::vector<Msg> Messages() {
        std::lock_guard<std::mutex> lk(m_mutex);
        return m_msgs;
    }
    int Offs() {
        std::lock_guard<std::mutex> lk(m_mutex);
        return m_nOffs;
    }

private:
    // Guards the three records below, which the player thread and the test thread share.
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<Msg> m_msgs;
    std::vector<float> m_volumes;
    int m_nOffs = 0;
};

// Collects the stream's callbacks in order. The fixture passes its address as the instance value
// when it opens the stream, which is how the static Proc finds its way back to the object.
struct CallbackLog {
    struct Call {
        UINT uMsg;
        MIDIHDR* pHdr;
        DWORD dwOffset;
    };
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<Call> calls;

    static void Proc(HMIDISTRM, UINT uMsg, DWORD_PTR dwInstance, DWORD_PTR p1, DWORD_PTR) {
        CallbackLog* log = reinterpret_cast<CallbackLog*>(dwInstance);
        MIDIHDR* h = reinterpret_cast<MIDIHDR*>(p1);
        std::lock_guard<std::mutex> lk(log->mutex);
        // The offset is copied during the callback, because the header has a single dwOffset field
        // that a later position callback would overwrite. For other messages it is recorded as 0.
        log->calls.push_back(Call{uMsg, h, h && uMsg == MOM_POSITIONCB ? h->dwOffset : 0});
        log->cv.notify_all();
    }
    bool WaitFor(size_t n) {
        std::unique_lock<std::mutex> lk(mutex);
        return cv.wait_for(lk, kGuard, [&] { return calls.size() >= n; });
    }
    std::vector<Call> Calls() {
        std::lock_guard<std::mutex> lk(mutex);
        return calls;
    }
};

// A prepared stream buffer of 12-byte events.
struct Buffer {
    // Room for 85 events of 12 bytes. The header points into this storage, so a copied Buffer
    // would have a header that still refers to the bytes of the original.
    std::vector<BYTE> data = std::vector<BYTE>(1024);
    MIDIHDR hdr{};
    explicit Buffer(std::initializer_list<std::pair<DWORD, DWORD>> events) {
        size_t off = 0;
        for (const auto& e : events) {
            // Each pair is the delta in ticks since the previous event, then the event word.
            MJ_WriteMidiEvent(data.data() + off, e.first, 0, e.second);
            off += kMidiEventSize;
        }
        hdr.lpData = reinterpret_cast<LPSTR>(data.data());
        hdr.dwBufferLength = static_cast<DWORD>(data.size());
        // The recorded length marks where the events end, so the zeroed rest of the 1024 bytes is
        // not taken for events. Four events give 48.
        hdr.dwBytesRecorded = static_cast<DWORD>(off);
    }
};

// Packs the bytes from the lowest up: (0x90, 60, 100) becomes 0x643C90. The top byte stays 0,
// which marks a short message in a stream event, so the same value serves as event word and as
// message to the sink, and MEVT_F_CALLBACK can be or-ed in. It also builds program and control
// changes.
DWORD Note(BYTE status, BYTE key, BYTE vel) {
    return static_cast<DWORD>(status) | static_cast<DWORD>(key) << 8 | static_cast<DWORD>(vel) << 16;
}

// Opens a stream on a private MIDI system that plays into the recording sink. The stream starts
// out paused, so a test queues its buffers first and then restarts it.
class MidiStreamDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come before the open, which must reach this system and not the default one.
        SetMidiSystem(&m_system);
        UINT device = MIDI_MAPPER;
        ASSERT_EQ(midiStreamOpen(&m_h, &device, 1, &CallbackLog::Proc, reinterpret_cast<DWORD_PTR>(&m_log),
                                 CALLBACK_FUNCTION),
                  MMSYSERR_NOERROR);
        // 96 ticks to the quarter note: at the default tempo of 500000 microseconds, 96 ticks last
        // 500 ms. The expected times in the tests rest on this.
        MIDIPROPTIMEDIV prop{sizeof(MIDIPROPTIMEDIV), 96};
        ASSERT_EQ(midiStreamProperty(m_h, reinterpret_cast<LPBYTE>(&prop), MIDIPROP_SET | MIDIPROP_TIMEDIV),
                  MMSYSERR_NOERROR);
    }
    void TearDown() override {
        // A test that closes the stream itself sets m_h to null so that it is not closed twice.
        // The close comes before the system is taken out.
        if (m_h) {
            EXPECT_EQ(midiStreamClose(m_h), MMSYSERR_NOERROR);
        }
        SetMidiSystem(nullptr);
    }
    // A failed ASSERT leaves this helper but not the calling test, which then runs on with the
    // failure recorded.
    void Queue(Buffer& b) {
        ASSERT_EQ(midiOutPrepareHeader(m_h, &b.hdr, sizeof(MIDIHDR)), MMSYSERR_NOERROR);
        ASSERT_EQ(midiStreamOut(m_h, &b.hdr, sizeof(MIDIHDR)), MMSYSERR_NOERROR);
    }
    size_t Count(UINT uMsg) {
        size_t n = 0;
        for (const auto& c : m_log.Calls()) n += c.uMsg == uMsg ? 1 : 0;
        return n;
    }

    CScopedFakeClock m_clock;  // frozen: events play only when the test moves it
    // Declared before m_system, which holds a pointer to it: members are destroyed in reverse
    // order, so the system goes first.
    CRecordingSink m_sink;
    CMidiSystem m_system{&m_sink};
    CallbackLog m_log;
    HMIDISTRM m_h = nullptr;
};

TEST_F(MidiStreamDeviceTest, PlaysEventsAtTheirTickTimeAndReturnsTheBuffer) {
    // Division 96; the tempo event halves the default quarter note to 250 ms.
    Buffer b({{0, MEVT_TEMPO | 250000},
              {0, Note(0x90, 60, 100)},
              {96, Note(0x80, 60, 0) | MEVT_F_CALLBACK},
              {96, Note(0x90, 62, 90)}});
    Queue(b);
    ASSERT_EQ(midiStreamRestart(m_h), MMSYSERR_NOERROR);
    // The clock may move only after the first note has arrived; otherwise that note could be
    // stamped 250 instead of 0.
    ASSERT_TRUE(m_sink.WaitFor(1));
    m_clock->AdvanceMs(250);
    ASSERT_TRUE(m_sink.WaitFor(2));
    ASSERT_TRUE(m_log.WaitFor(2));  // MOM_OPEN, then the position of the note-off
    // The clock stands at 250 ms: the last note, due at 500 ms, waits.
    EXPECT_EQ(m_sink.Messages().size(), 2u);
    EXPECT_EQ(Count(MOM_DONE), 0u);
    m_clock->AdvanceMs(250);
    ASSERT_TRUE(m_sink.WaitFor(3));
    ASSERT_TRUE(m_log.WaitFor(3));

    auto msgs = m_sink.Messages();
    ASSERT_EQ(msgs.size(), 3u);
    EXPECT_EQ(msgs[0].dwMessage, Note(0x90, 60, 100));
    EXPECT_EQ(msgs[0].dwTime, 0u);
    EXPECT_EQ(msgs[1].dwMessage, Note(0x80, 60, 0));
    EXPECT_EQ(msgs[1].dwTime, 250u);
    EXPECT_EQ(msgs[2].dwTime, 500u);
    auto calls = m_log.Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].uMsg, static_cast<UINT>(MOM_OPEN));
    EXPECT_EQ(calls[1].uMsg, static_cast<UINT>(MOM_POSITIONCB));
    // The note-off is the third event, after the tempo at byte 0 and the note-on at byte 12. The
    // offset counts bytes from the start of the buffer.
    EXPECT_EQ(calls[1].dwOffset, 24u);
    EXPECT_EQ(calls[2].uMsg, static_cast<UINT>(MOM_DONE));
    EXPECT_EQ(calls[2].pHdr, &b.hdr);
    // Read after MOM_DONE was logged, so the test relies on the flags being settled before that
    // callback is made.
    EXPECT_TRUE(b.hdr.dwFlags & MHDR_DONE);
    EXPECT_FALSE(b.hdr.dwFlags & MHDR_INQUEUE);
}

TEST_F(MidiStreamDeviceTest, PauseKeepsThePositionAndTheTimeGoesOnFromThere) {
    Buffer b({{0, Note(0x90, 60, 100)}, {96, Note(0x80, 60, 0)}});  // 500 ms apart at the default tempo
    Queue(b);
    midiStreamRestart(m_h);
    ASSERT_TRUE(m_sink.WaitFor(1));
    m_clock->AdvanceMs(200);
    midiStreamPause(m_h);
    m_clock->AdvanceMs(10000);  // paused time does not count
    midiStreamRestart(m_h);
    // The clock moves right after the restart, so the restart must have taken its start time
    // before returning. Taken later, the 200 ms already played plus the new run would fall short
    // of 500.
    m_clock->AdvanceMs(300);
    ASSERT_TRUE(m_sink.WaitFor(2));
    auto msgs = m_sink.Messages();
    // 200 ms before the pause and 300 after it make the 500 ms of stream time; the fake clock then
    // shows 200 + 10000 + 300. Had the pause counted, the note-off would have come at 10200.
    EXPECT_EQ(msgs[1].dwTime, 10500u);
    EXPECT_GE(m_sink.Offs(), 1);  // the pause released the sounding notes
}

TEST_F(MidiStreamDeviceTest, StopHandsBackEveryBufferUnplayedAndStartsAgainAtZero) {
    // The event in b has delta 0 but follows a in the queue, so it too is due no earlier than 500
    // ms and nothing plays before the stop.
    Buffer a({{96, Note(0x90, 60, 100)}}), b({{0, Note(0x90, 64, 100)}});
    Queue(a);
    Queue(b);
    midiStreamRestart(m_h);  // the first event is due only at 500 ms
    ASSERT_EQ(midiStreamStop(m_h), MMSYSERR_NOERROR);
    // MOM_OPEN and one MOM_DONE for each buffer, handed back in the order they were queued.
    ASSERT_TRUE(m_log.WaitFor(3));
    auto calls = m_log.Calls();
    EXPECT_EQ(calls[1].uMsg, static_cast<UINT>(MOM_DONE));
    EXPECT_EQ(calls[1].pHdr, &a.hdr);
    EXPECT_EQ(calls[2].pHdr, &b.hdr);
    EXPECT_TRUE(m_sink.Messages().empty());

    // Stopped streams are paused at position 0: the delta counts from the restart.
    m_clock->AdvanceMs(5000);
    // The header is still prepared from its first round, so Queue also expects preparing it a
    // second time to succeed.
    Queue(a);
    midiStreamRestart(m_h);
    m_clock->AdvanceMs(500);
    ASSERT_TRUE(m_sink.WaitFor(1));
    EXPECT_EQ(m_sink.Messages()[0].dwTime, 5500u);
}

TEST_F(MidiStreamDeviceTest, UnpreparedOrClosedHeadersAreNeverTouchedAgain) {
    Buffer a({{0, Note(0x90, 60, 100)}}), b({{0, Note(0x90, 64, 100)}});
    Queue(a);
    Queue(b);
    // Withdrawn while queued: no callback, no message.
    ASSERT_EQ(midiOutUnprepareHeader(m_h, &a.hdr, sizeof(MIDIHDR)), MMSYSERR_NOERROR);
    EXPECT_FALSE(a.hdr.dwFlags & (MHDR_PREPARED | MHDR_INQUEUE));
    midiStreamRestart(m_h);
    ASSERT_TRUE(m_sink.WaitFor(1));
    // MOM_OPEN and the MOM_DONE of b; a callback for a would take index 1 and fail the check
    // below.
    ASSERT_TRUE(m_log.WaitFor(2));
    EXPECT_EQ(m_sink.Messages()[0].dwMessage, Note(0x90, 64, 100));
    EXPECT_EQ(m_log.Calls()[1].pHdr, &b.hdr);

    // Due 500 ms after b on a clock that stands still, so c is certain to be in the queue when the
    // stream closes.
    Buffer c({{96, Note(0x90, 67, 100)}});
    Queue(c);
    ASSERT_EQ(midiStreamClose(m_h), MMSYSERR_NOERROR);
    m_h = nullptr;
    auto calls = m_log.Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2].uMsg, static_cast<UINT>(MOM_CLOSE));  // and c was never handed back
}

TEST_F(MidiStreamDeviceTest, CallsWithBadArgumentsAreRefused) {
    Buffer a({{0, Note(0x90, 60, 100)}});
    EXPECT_EQ(midiStreamOut(m_h, &a.hdr, sizeof(MIDIHDR)), MIDIERR_UNPREPARED);
    Queue(a);
    // The stream is never restarted in this test, so a stays queued and a second submission finds
    // it in use.
    EXPECT_EQ(midiStreamOut(m_h, &a.hdr, sizeof(MIDIHDR)), MIDIERR_STILLPLAYING);

    Buffer b({});
    // 1024 + 12 = 1036 recorded bytes, one event more than the buffer holds. The header is
    // prepared next, so that the refusal comes from the length and not from a missing preparation.
    b.hdr.dwBytesRecorded = b.hdr.dwBufferLength + 12;
    midiOutPrepareHeader(m_h, &b.hdr, sizeof(MIDIHDR));
    MIDIPROPTIMEDIV prop{sizeof(MIDIPROPTIMEDIV), 0};
    MIDIPROPTIMEDIV shortProp{4, 96};
    HMIDISTRM h = nullptr;
    // The calls run while the table is being filled, from top to bottom; the loop afterwards just
    // compares the results.
    struct Case {
        const char* what;
        MMRESULT got, want;
    } cases[] = {
        {"out, record past the buffer", midiStreamOut(m_h, &b.hdr, sizeof(MIDIHDR)), MMSYSERR_INVALPARAM},
        {"out, short header size", midiStreamOut(m_h, &b.hdr, 8), MMSYSERR_INVALPARAM},
        {"out, no stream", midiStreamOut(nullptr, &b.hdr, sizeof(MIDIHDR)), MMSYSERR_INVALHANDLE},
        {"restart, no stream", midiStreamRestart(nullptr), MMSYSERR_INVALHANDLE},
        {"division 0",
         midiStreamProperty(m_h, reinterpret_cast<LPBYTE>(&prop), MIDIPROP_SET | MIDIPROP_TIMEDIV),
         MMSYSERR_INVALPARAM},
        {"property size", midiStreamProperty(m_h, reinterpret_cast<LPBYTE>(&shortProp), MIDIPROP_SET | 1),
         MMSYSERR_INVALPARAM},
        {"neither set nor get", midiStreamProperty(m_h, reinterpret_cast<LPBYTE>(&prop), MIDIPROP_TIMEDIV),
         MMSYSERR_INVALPARAM},
        {"unknown property", midiStreamProperty(m_h, reinterpret_cast<LPBYTE>(&prop), MIDIPROP_SET | 2),
         MMSYSERR_INVALPARAM},
        {"open, two devices", midiStreamOpen(&h, nullptr, 2, &CallbackLog::Proc, 0, CALLBACK_FUNCTION),
         MMSYSERR_INVALPARAM},
        {"open, window callback", midiStreamOpen(&h, nullptr, 1, &CallbackLog::Proc, 0, 0x10000),
         MMSYSERR_INVALFLAG},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
    EXPECT_EQ(h, nullptr);
    // The caller fills in the structure size even for a get. The division starts at 0 here, so 96
    // can only have come from the call.
    MIDIPROPTIMEDIV get{sizeof(MIDIPROPTIMEDIV), 0};
    ASSERT_EQ(midiStreamProperty(m_h, reinterpret_cast<LPBYTE>(&get), MIDIPROP_GET | MIDIPROP_TIMEDIV),
              MMSYSERR_NOERROR);
    EXPECT_EQ(get.dwTimeDiv, 96u);  // the refused division changed nothing
    // The buffers are locals of this body, while the stream is closed later in TearDown. Without
    // this, the queue would still hold headers whose memory is gone.
    midiOutUnprepareHeader(m_h, &a.hdr, sizeof(MIDIHDR));
    midiOutUnprepareHeader(m_h, &b.hdr, sizeof(MIDIHDR));
}

TEST_F(MidiStreamDeviceTest, TheStreamVolumeReachesTheSinkAndOutOfRangeIsRefused) {
    // NAN is a case of its own because it compares false with everything: a check for below 0 or
    // above 1 alone would let it through.
    struct Case {
        float fVolume;
        MMRESULT want;
    } cases[] = {
        {0.5f, MMSYSERR_NOERROR},     {0.0f, MMSYSERR_NOERROR},     {1.0f, MMSYSERR_NOERROR},
        {-0.1f, MMSYSERR_INVALPARAM}, {1.01f, MMSYSERR_INVALPARAM}, {NAN, MMSYSERR_INVALPARAM},
    };
    for (const Case& c : cases) EXPECT_EQ(midiStreamSetVolume(m_h, c.fVolume), c.want) << c.fVolume;
    EXPECT_EQ(midiStreamSetVolume(nullptr, 0.5f), MMSYSERR_INVALHANDLE);
    // Compared without waiting, so the volume must reach the sink before the call returns. The
    // exact list also shows that opening the stream sends no volume.
    EXPECT_EQ(m_sink.Volumes(), (std::vector<float>{0.5f, 0.0f, 1.0f}));  // the refused ones never reach it
}

// ---------------------------------------------------------------- soundfont

TEST(SoundFont, TheSettingWinsThenTheEnvironmentThenTheSystemFont) {
    mjtest::CTempFolder dir;
    std::string mine = dir.Path() + "/mine.sf2", env = dir.Path() + "/env.sf2";
    // One letter is enough, since the lookup checks that the file is there and does not parse it.
    std::ofstream(mine) << "x";
    std::ofstream(env) << "x";
    setenv("MJ_SOUNDFONT", env.c_str(), 1);
    MJ_SetSoundFontPath(mine.c_str());
    EXPECT_EQ(MJ_FindSoundFont(), mine);
    MJ_SetSoundFontPath((dir.Path() + "/missing.sf2").c_str());
    EXPECT_EQ(MJ_FindSoundFont(), "");  // a setting that names no file means no synth
    MJ_SetSoundFontPath("");
    EXPECT_EQ(MJ_FindSoundFont(), env);
    unsetenv("MJ_SOUNDFONT");
    std::string system = MJ_FindSoundFont();
    // rfind with position 0 tests for a prefix. The result depends on the machine, so having no
    // font at all is accepted too.
    EXPECT_TRUE(system.empty() || system.rfind("/usr/share/sounds/sf2/", 0) == 0) << system;
}

// Widened to int before abs, because the magnitude of -32768 does not fit in 16 bits. An empty
// buffer gives 0.
int Peak(const std::vector<int16_t>& v) {
    int peak = 0;
    for (int16_t s : v) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

TEST(FluidSynthSink, NotesSoundAndAllNotesOffReleasesThem) {
    std::string font = MJ_FindSoundFont();
    if (font.empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
    auto sink = CFluidSynthSink::Create(font.c_str(), false);
    ASSERT_NE(sink, nullptr);
    // Stereo, so two samples for each of the 4410 frames; one block is a tenth of a second.
    std::vector<int16_t> buf(2 * 4410);
    sink->Render(buf.data(), 4410);
    EXPECT_LT(Peak(buf), 8);                  // dither only
    sink->ShortMessage(Note(0xC0, 0, 0));     // piano
    sink->ShortMessage(Note(0xB0, 64, 127));  // sustain pedal down: all notes off must lift it
    sink->ShortMessage(Note(0x90, 60, 120));
    sink->Render(buf.data(), 4410);
    EXPECT_GT(Peak(buf), 500);
    sink->AllNotesOff();
    for (int i = 0; i < 30; ++i) sink->Render(buf.data(), 4410);  // 3 s of release
    EXPECT_LT(Peak(buf), 8);
}

TEST(FluidSynthSink, NothingIsSynthesisedWhileNoVoiceSoundsAndTheNextNoteIsHeardAtOnce) {
    std::string font = MJ_FindSoundFont();
    if (font.empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
    auto sink = CFluidSynthSink::Create(font.c_str(), false);
    ASSERT_NE(sink, nullptr);
    // Prefilled with 77 so that a Render that skipped the buffer would show up as a peak of 77.
    std::vector<int16_t> buf(2 * 4410, 77);
    sink->Render(buf.data(), 4410);
    EXPECT_EQ(sink->GetSynthFrames(), 0);
    EXPECT_EQ(Peak(buf), 0);  // the caller's buffer is silence all the same

    sink->ShortMessage(Note(0xC0, 0, 0));
    sink->ShortMessage(Note(0x90, 60, 120));
    sink->Render(buf.data(), 4410);
    EXPECT_EQ(sink->GetSynthFrames(), 4410);
    EXPECT_GT(Peak(buf), 500);

    // Released, the note rings out and then the synth rests.
    sink->ShortMessage(Note(0x80, 60, 0));
    int64_t last = -1;
    // Ends at the first block that adds no synthesised frames, or after 50 blocks. Starting last
    // at -1 makes sure at least one block is rendered.
    for (int i = 0; i < 50 && last != sink->GetSynthFrames(); ++i) {
        last = sink->GetSynthFrames();
        sink->Render(buf.data(), 4410);
    }
    EXPECT_EQ(last, sink->GetSynthFrames()) << "still synthesising 5 s after the release";
    EXPECT_EQ(Peak(buf), 0);

    // A note sent while it rests sounds in the very next block.
    sink->ShortMessage(Note(0x90, 67, 120));
    sink->Render(buf.data(), 4410);
    // The count grows by the full block, so synthesis resumed at its first frame and not one block
    // late.
    EXPECT_EQ(sink->GetSynthFrames(), last + 4410);
    EXPECT_GT(Peak(buf), 500);
}

TEST(FluidSynthSink, TheVolumeScalesTheSynthsOwnGainAndZeroIsSilent) {
    std::string font = MJ_FindSoundFont();
    if (font.empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
    auto sink = CFluidSynthSink::Create(font.c_str(), false);
    ASSERT_NE(sink, nullptr);
    const float base = sink->GetGain();
    // With a base of 0 the gain comparisons below would hold for any volume.
    ASSERT_GT(base, 0.0f);
    std::vector<int16_t> buf(2 * 4410);
    sink->ShortMessage(Note(0xC0, 0, 0));
    // The same note at a volume: the loudest sample.
    auto loudness = [&](float fVolume) {
        sink->SetVolume(fVolume);
        sink->ShortMessage(Note(0x90, 60, 120));
        sink->Render(buf.data(), 4410);
        const int peak = Peak(buf);
        // Releases the note and lets 3 s ring out, so that its tail does not add to the peak of
        // the next measurement.
        sink->AllNotesOff();
        for (int i = 0; i < 30; ++i) sink->Render(buf.data(), 4410);
        return peak;
    };
    const int full = loudness(1.0f);
    ASSERT_GT(full, 500);
    EXPECT_FLOAT_EQ(sink->GetGain(), base);  // volume 1.0 is today's loudness
    // The order matters: -1.0 is refused and has to leave the 0.25 of the row before it. Above 1.0
    // the sink clamps, whereas midiStreamSetVolume refuses such a value.
    struct Case {
        float fVolume;
        float fShare;  // of the synth's own gain and of the full note's peak
    } cases[] = {
        {0.0f, 0.0f},   {0.5f, 0.5f},   {3.0f, 1.0f},  // no louder than the synth's own
        {0.25f, 0.25f}, {-1.0f, 0.25f},                // refused: the last volume stays
    };
    for (const Case& c : cases) {
        const int peak = loudness(c.fVolume);
        EXPECT_FLOAT_EQ(sink->GetGain(), base * c.fShare) << c.fVolume;
        // The margin is 8 for dither plus 5% of the full peak: with a full peak of 10000, volume
        // 0.25 may measure 2500 give or take 508.
        EXPECT_NEAR(peak, static_cast<double>(full) * c.fShare, 8 + full * 0.05) << c.fVolume;
    }
}

TEST(FluidSynthSink, NoSoundFontNoSink) {
    // Failure is reported as a null pointer and not as a sink that stays silent, so a caller has
    // to test the result.
    EXPECT_EQ(CFluidSynthSink::Create("/nonexistent/none.sf2", false), nullptr);
    EXPECT_EQ(CFluidSynthSink::Create("", false), nullptr);
}

}  // namespace
