// The default MIDI stream backend: each open stream has a player thread that
// walks its queued buffers, waits out each event's delta in tick time (the
// time division and the tempo events of the stream) and sends the short
// messages to a sink: FluidSynth with a General MIDI soundfont, mixed into the
// audio device, or a null sink when no synth can start.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/audio/MidiStream.h"
#include "platform/base/WinTypes.h"

// Receiver of the played messages; called from the streams' player threads.
class IMidiSink {
public:
    virtual ~IMidiSink() = default;
    // status | data1 << 8 | data2 << 16
    virtual void ShortMessage(DWORD dwMessage) = 0;
    // Releases every sounding note (pause, stop, reset).
    virtual void AllNotesOff() = 0;
    // Output loudness, 0.0 silent to 1.0 the sink's own full level.
    virtual void SetVolume(float fVolume) = 0;
};

class CNullMidiSink : public IMidiSink {
public:
    void ShortMessage(DWORD) override {}
    void AllNotesOff() override {}
    void SetVolume(float) override {}
};

// Microseconds that a number of ticks lasts. A time division with bit 15 set
// is SMPTE (24, 25, 29.97 or 30 frames per second, ticks per frame) and
// ignores the tempo;
// otherwise it is ticks per quarter note at the tempo (microseconds per
// quarter note). A division that counts no ticks answers 0.
int64_t MJ_MidiTicksToMicros(DWORD dwTicks, DWORD dwTempo, DWORD dwDivision);

// Play position of a stream in microseconds: it runs from Start to Pause and
// stands still otherwise. Times are given by the caller.
class CMidiStreamClock {
public:
    void Start(int64_t nowUs);
    void Pause(int64_t nowUs);
    // Position 0, stopped.
    void Reset();
    int64_t Position(int64_t nowUs) const;
    bool IsRunning() const { return m_bRunning; }

private:
    bool m_bRunning = false;
    int64_t m_nPlayed = 0;     // position when last paused
    int64_t m_nStartedAt = 0;  // caller's time of the last Start
};

class CMidiStreamDevice : public IMidiStream {
public:
    // The sink must outlive the stream.
    CMidiStreamDevice(IMidiSink* pSink, MIDISTREAMPROC pfnCallback, DWORD_PTR dwInstance);
    // Stops the player thread; queued headers are forgotten.
    ~CMidiStreamDevice() override;
    CMidiStreamDevice(const CMidiStreamDevice&) = delete;
    CMidiStreamDevice& operator=(const CMidiStreamDevice&) = delete;

    MMRESULT SetTimeDivision(DWORD dwTimeDiv) override;
    DWORD GetTimeDivision() override;
    MMRESULT PrepareHeader(MIDIHDR* pHdr) override;
    MMRESULT UnprepareHeader(MIDIHDR* pHdr) override;
    MMRESULT Out(MIDIHDR* pHdr) override;
    MMRESULT Restart() override;
    MMRESULT Pause() override;
    MMRESULT Stop() override;
    MMRESULT Reset() override;
    // The sink's volume: streams of one system share it.
    MMRESULT SetVolume(float fVolume) override;

    void SendCallback(UINT uMsg, DWORD_PTR p1);
    MIDISTREAMPROC GetCallback() const { return m_pfnCallback; }
    DWORD_PTR GetInstance() const { return m_dwInstance; }

    static constexpr DWORD kDefaultTempo = 500000;
    static constexpr DWORD kDefaultDivision = 96;
    // Longest single wait, so that a clock moved from outside (a test's fake
    // clock) is noticed.
    static constexpr int64_t kMaxWaitUs = 50000;

private:
    void ThreadMain();
    void ReturnAllLocked();
    bool Withdraw(std::deque<MIDIHDR*>& queue, MIDIHDR* pHdr);
    static int64_t NowMicros();

    IMidiSink* m_pSink;
    MIDISTREAMPROC m_pfnCallback;
    DWORD_PTR m_dwInstance;

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<MIDIHDR*> m_queue;      // queued, the one playing first
    std::deque<MIDIHDR*> m_returning;  // played or stopped, callback not yet sent
    size_t m_nOffset = 0;              // next event in the front header
    CMidiStreamClock m_clock;
    int64_t m_nLastDueUs = 0;  // stream position of the last event played
    DWORD m_dwDivision = kDefaultDivision;
    DWORD m_dwTempo = kDefaultTempo;
    bool m_bQuit = false;
    std::thread m_thread;
};

// Opens CMidiStreamDevice streams on one sink.
class CMidiSystem : public IMidiSystem {
public:
    // Without a sink the first Open chooses one: FluidSynth with the
    // soundfont of MJ_FindSoundFont, else the null sink.
    explicit CMidiSystem(IMidiSink* pSink = nullptr);
    ~CMidiSystem() override;

    MMRESULT Open(IMidiStream** ppStream, UINT uDevice, MIDISTREAMPROC pfnCallback,
                  DWORD_PTR dwInstance) override;
    MMRESULT Close(IMidiStream* pStream) override;

private:
    IMidiSink* m_pSink;
    std::unique_ptr<IMidiSink> m_pOwnSink;
    std::mutex m_mutex;
};

// The process-wide default backend (never destroyed: its synth may still be
// mixed into the audio device while the program ends).
IMidiSystem* MJ_GetDefaultMidiSystem();

// Soundfont for the synth: the path set here when not empty, else the
// environment variable MJ_SOUNDFONT when set, else the first of the Debian
// General MIDI soundfonts that exists; "" when there is none.
void MJ_SetSoundFontPath(const char* pszPath);
std::string MJ_FindSoundFont();
