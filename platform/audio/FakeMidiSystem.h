// Test stand-in for the MIDI stream backend. Nothing plays by itself: the test
// hands buffers back when it wants (ReturnBuffer), which records the buffer's
// events and sends the callbacks on the test's own thread, so conversion and
// buffer flow can be checked without any timing.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/MidiStream.h"

class CFakeMidiStream : public IMidiStream {
public:
    struct Played {
        DWORD dwTick;  // absolute: the sum of the deltas since the stream opened or stopped
        DWORD dwDelta;
        DWORD dwEvent;
    };

    CFakeMidiStream(MIDISTREAMPROC pfn, DWORD_PTR dwInstance) : m_pfn(pfn), m_dwInstance(dwInstance) {}

    MMRESULT SetTimeDivision(DWORD dwTimeDiv) override;
    DWORD GetTimeDivision() override { return dwDivision; }
    MMRESULT PrepareHeader(MIDIHDR* pHdr) override;
    MMRESULT UnprepareHeader(MIDIHDR* pHdr) override;
    MMRESULT Out(MIDIHDR* pHdr) override;
    MMRESULT Restart() override;
    MMRESULT Pause() override;
    MMRESULT Stop() override;
    MMRESULT Reset() override;
    MMRESULT SetVolume(float fVolume) override;

    // Plays the front buffer while the stream runs: records its events, sends
    // MOM_POSITIONCB for each flagged one, then MOM_DONE. False when the stream
    // is paused or has nothing queued.
    bool ReturnBuffer();
    // ReturnBuffer until it answers false or the limit is reached; answers the count.
    int ReturnBuffers(int nLimit = 100000);
    // Hands back every queued buffer unplayed.
    void ReturnAll();
    // Events of the played buffers that are channel messages, as "tick:status,data1,data2".
    std::vector<std::string> Notes() const;
    void CloseNow();  // forgets the queue and sends MOM_CLOSE

    // Stop and Reset hand the queued buffers back at once; false withholds them.
    bool bReturnOnStop = true;
    // Calls answer these errors (by name: "timediv", "prepare", "out", "restart", "stop", "reset",
    // "volume").
    std::map<std::string, MMRESULT> errors;

    DWORD dwDivision = 0;
    float fVolume = 1.0f;  // the last volume set
    bool bRunning = false;
    bool bClosed = false;
    int nQueuedAtClose = 0;  // headers still queued when the stream was closed
    std::deque<MIDIHDR*> queue;
    std::vector<Played> played;
    std::vector<std::string> calls;

private:
    MMRESULT Fail(const char* op);
    void Withdraw(MIDIHDR* pHdr);
    void Send(UINT uMsg, MIDIHDR* pHdr);

    MIDISTREAMPROC m_pfn;
    DWORD_PTR m_dwInstance;
    DWORD m_dwTick = 0;
};

class CFakeMidiSystem : public IMidiSystem {
public:
    MMRESULT Open(IMidiStream** ppStream, UINT uDevice, MIDISTREAMPROC pfnCallback,
                  DWORD_PTR dwInstance) override;
    MMRESULT Close(IMidiStream* pStream) override;

    // The stream opened last (null before any), closed or not.
    CFakeMidiStream* Last() const { return streams.empty() ? nullptr : streams.back().get(); }
    int OpenCount() const;

    MMRESULT openError = MMSYSERR_NOERROR;
    // Every stream ever opened, in order; closed ones stay for inspection.
    std::vector<std::unique_ptr<CFakeMidiStream>> streams;
};

// Installs a fake MIDI backend for its lifetime.
class CScopedFakeMidiSystem {
public:
    CScopedFakeMidiSystem() { SetMidiSystem(&m_system); }
    ~CScopedFakeMidiSystem() { SetMidiSystem(nullptr); }
    CScopedFakeMidiSystem(const CScopedFakeMidiSystem&) = delete;
    CScopedFakeMidiSystem& operator=(const CScopedFakeMidiSystem&) = delete;
    CFakeMidiSystem* operator->() { return &m_system; }
    CFakeMidiSystem& System() { return m_system; }

private:
    CFakeMidiSystem m_system;
};
