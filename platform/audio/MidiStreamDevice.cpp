/*
 * Plays queued buffers of timed MIDI events. The stream calls change the queues, flags and clock
 * under m_mutex and wake the player thread, which reads one event at a time, waits until it is due
 * and hands short messages to the sink. A finished or stopped header moves from m_queue to
 * m_returning and goes back to its owner with MOM_DONE. The sink and the callbacks are called with
 * the mutex released, so a callback may queue or stop buffers itself. The system at the end picks
 * the sink at the first Open and creates and deletes the streams.
 */
#include "platform/audio/MidiStreamDevice.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "platform/audio/FluidSynthSink.h"
#include "platform/base/Clock.h"

// ---------------------------------------------------------------- timing

int64_t MJ_MidiTicksToMicros(DWORD dwTicks, DWORD dwTempo, DWORD dwDivision) {
    const int64_t ticks = dwTicks;
    if (dwDivision & 0x8000) {
        // SMPTE: the high byte is minus the frame rate; 29 stands for 29.97.
        int fps = -static_cast<int8_t>(static_cast<BYTE>(dwDivision >> 8));
        // Division 0xE728 has high byte 0xE7, which is -25, so 25 frames of 0x28 = 40 ticks: one
        // tick lasts 1000 microseconds.
        int64_t perFrame = dwDivision & 0xFF;
        if ((fps != 24 && fps != 25 && fps != 29 && fps != 30) || perFrame == 0) return 0;
        if (fps == 29) return ticks * 100000000 / (2997 * perFrame);
        return ticks * 1000000 / (fps * perFrame);
    }
    if (dwDivision == 0) return 0;
    // At the default tempo of 500000 and division of 96, 48 ticks last 250000 microseconds.
    // Fractions are dropped.
    return ticks * static_cast<int64_t>(dwTempo) / static_cast<int64_t>(dwDivision);
}

void CMidiStreamClock::Start(int64_t nowUs) {
    // Starting a running clock again would move m_nStartedAt and lose the time played since the
    // first start.
    if (m_bRunning) return;
    m_bRunning = true;
    m_nStartedAt = nowUs;
}

void CMidiStreamClock::Pause(int64_t nowUs) {
    if (!m_bRunning) return;
    // Must come before m_bRunning is cleared, since a stopped clock answers with the old
    // m_nPlayed.
    m_nPlayed = Position(nowUs);
    m_bRunning = false;
}

void CMidiStreamClock::Reset() {
    m_bRunning = false;
    m_nPlayed = 0;
    m_nStartedAt = 0;
}

int64_t CMidiStreamClock::Position(int64_t nowUs) const {
    if (!m_bRunning) return m_nPlayed;
    // A time earlier than the start counts as no progress, so the position cannot fall below
    // m_nPlayed.
    return m_nPlayed + std::max<int64_t>(0, nowUs - m_nStartedAt);
}

// ---------------------------------------------------------------- CMidiStreamDevice

CMidiStreamDevice::CMidiStreamDevice(IMidiSink* pSink, MIDISTREAMPROC pfnCallback, DWORD_PTR dwInstance)
    : m_pSink(pSink), m_pfnCallback(pfnCallback), m_dwInstance(dwInstance) {
    // Started in the body, when all members are initialized; the thread sleeps until the clock
    // runs or a header has to be returned.
    m_thread = std::thread(&CMidiStreamDevice::ThreadMain, this);
}

CMidiStreamDevice::~CMidiStreamDevice() {
    {
        std::lock_guard<std::mutex> lk(m_mutex);
        m_bQuit = true;
        // Forgotten without a touch: their owner may have freed them already.
        m_queue.clear();
        m_returning.clear();
    }
    m_cv.notify_all();
    // Waits for a callback in progress, so the device must not be destroyed from its own player
    // thread. Notes are released only afterwards, when no further message can start one.
    if (m_thread.joinable()) m_thread.join();
    m_pSink->AllNotesOff();
}

int64_t CMidiStreamDevice::NowMicros() {
    IPlatClock* c = GetPlatClock();
    int64_t count = c->PerfCounter(), freq = c->PerfFrequency();
    if (freq <= 0) return 0;
    // Whole seconds and the remainder are converted apart, because count * 1000000 could overflow.
    // With a frequency of 1000000000, a count of 2500000000 gives 2000000 + 500000.
    return count / freq * 1000000 + count % freq * 1000000 / freq;
}

void CMidiStreamDevice::SendCallback(UINT uMsg, DWORD_PTR p1) {
    m_pfnCallback(this, uMsg, m_dwInstance, p1, 0);
}

// The probe of a million ticks is long enough that rounding cannot turn a usable division into 0.
MMRESULT CMidiStreamDevice::SetTimeDivision(DWORD dwTimeDiv) {
    // A division that counts no ticks could not be timed.
    if (MJ_MidiTicksToMicros(1000000, kDefaultTempo, dwTimeDiv) == 0 || dwTimeDiv > 0xFFFF)
        return MMSYSERR_INVALPARAM;
    std::lock_guard<std::mutex> lk(m_mutex);
    m_dwDivision = dwTimeDiv;
    return MMSYSERR_NOERROR;
}

DWORD CMidiStreamDevice::GetTimeDivision() {
    std::lock_guard<std::mutex> lk(m_mutex);
    return m_dwDivision;
}

MMRESULT CMidiStreamDevice::PrepareHeader(MIDIHDR* pHdr) {
    std::lock_guard<std::mutex> lk(m_mutex);
    pHdr->dwFlags |= MHDR_PREPARED | MHDR_ISSTRM;
    return MMSYSERR_NOERROR;
}

bool CMidiStreamDevice::Withdraw(std::deque<MIDIHDR*>& queue, MIDIHDR* pHdr) {
    auto it = std::find(queue.begin(), queue.end(), pHdr);
    if (it == queue.end()) return false;
    // The offset belongs to the front header; the one that moves up must start at its first event.
    // Removing a later header leaves the playing position alone.
    if (&queue == &m_queue && it == queue.begin()) m_nOffset = 0;
    queue.erase(it);
    return true;
}

MMRESULT CMidiStreamDevice::UnprepareHeader(MIDIHDR* pHdr) {
    std::lock_guard<std::mutex> lk(m_mutex);
    // A header sits in at most one of the queues, because Out refuses it until MHDR_INQUEUE is
    // cleared.
    if (!Withdraw(m_queue, pHdr)) Withdraw(m_returning, pHdr);
    pHdr->dwFlags &= ~(MHDR_PREPARED | MHDR_INQUEUE);
    return MMSYSERR_NOERROR;
}

MMRESULT CMidiStreamDevice::Out(MIDIHDR* pHdr) {
    {
        std::lock_guard<std::mutex> lk(m_mutex);
        if (!(pHdr->dwFlags & MHDR_PREPARED)) return MIDIERR_UNPREPARED;
        if (pHdr->dwFlags & MHDR_INQUEUE) return MIDIERR_STILLPLAYING;
        pHdr->dwFlags = (pHdr->dwFlags & ~MHDR_DONE) | MHDR_INQUEUE;
        m_queue.push_back(pHdr);
    }
    m_cv.notify_all();
    return MMSYSERR_NOERROR;
}

MMRESULT CMidiStreamDevice::Restart() {
    {
        std::lock_guard<std::mutex> lk(m_mutex);
        m_clock.Start(NowMicros());
    }
    m_cv.notify_all();
    return MMSYSERR_NOERROR;
}

MMRESULT CMidiStreamDevice::Pause() {
    {
        std::lock_guard<std::mutex> lk(m_mutex);
        // The queue, m_nOffset and m_nLastDueUs stay, so Restart continues inside the current
        // delta: paused 200 ms into a wait of 500 ms, the event plays 300 ms after the restart.
        m_clock.Pause(NowMicros());
    }
    m_pSink->AllNotesOff();
    m_cv.notify_all();
    return MMSYSERR_NOERROR;
}

// The caller holds m_mutex. Headers keep their order behind those already waiting, and the player
// thread sends their callbacks later, even while paused.
void CMidiStreamDevice::ReturnAllLocked() {
    for (MIDIHDR* h : m_queue) m_returning.push_back(h);
    m_queue.clear();
    m_nOffset = 0;
}

MMRESULT CMidiStreamDevice::Stop() {
    {
        std::lock_guard<std::mutex> lk(m_mutex);
        ReturnAllLocked();
        m_clock.Reset();
        // Has to go back together with the clock: left at 10 seconds, it would hold the next event
        // for 10 seconds after a restart.
        m_nLastDueUs = 0;
    }
    m_pSink->AllNotesOff();
    m_cv.notify_all();
    return MMSYSERR_NOERROR;
}

MMRESULT CMidiStreamDevice::Reset() {
    {
        std::lock_guard<std::mutex> lk(m_mutex);
        // Unlike Stop, the clock and m_nLastDueUs are kept, so a running stream stays running and
        // the next buffer is timed from the last event played.
        ReturnAllLocked();
    }
    m_pSink->AllNotesOff();
    m_cv.notify_all();
    return MMSYSERR_NOERROR;
}

MMRESULT CMidiStreamDevice::SetVolume(float fVolume) {
    m_pSink->SetVolume(fVolume);
    return MMSYSERR_NOERROR;
}

void CMidiStreamDevice::ThreadMain() {
    std::unique_lock<std::mutex> lk(m_mutex);
    while (!m_bQuit) {
        if (!m_returning.empty()) {
            MIDIHDR* h = m_returning.front();
            m_returning.pop_front();
            // Flags change before the callback, so that its handler can queue the header again at
            // once. The header is not touched after the unlock, as its owner may free it.
            h->dwFlags = (h->dwFlags & ~MHDR_INQUEUE) | MHDR_DONE;
            lk.unlock();
            SendCallback(MOM_DONE, reinterpret_cast<DWORD_PTR>(h));
            lk.lock();
            continue;
        }
        if (!m_clock.IsRunning() || m_queue.empty()) {
            // No predicate is needed: after any wake-up, the loop checks quit, returns, clock and
            // queue afresh.
            m_cv.wait(lk);
            continue;
        }
        MIDIHDR* h = m_queue.front();
        const BYTE* data = reinterpret_cast<const BYTE*>(h->lpData);
        // Fewer than 12 bytes left ends the header: with 30 bytes recorded, two events play and
        // the last 6 bytes are ignored. An empty buffer is returned without playing anything.
        if (m_nOffset + kMidiEventSize > h->dwBytesRecorded) {
            m_queue.pop_front();
            m_nOffset = 0;
            m_returning.push_back(h);
            continue;
        }
        DWORD delta, event;
        MJ_ReadMidiEvent(data + m_nOffset, &delta, nullptr, &event);
        // Counted from the previous due time and not from now, so a late wake-up does not delay
        // the events after it.
        const int64_t due = m_nLastDueUs + MJ_MidiTicksToMicros(delta, m_dwTempo, m_dwDivision);
        const int64_t now = m_clock.Position(NowMicros());
        if (due > now) {
            // Nothing has been consumed yet; the event is read again after the wait, since the
            // header may have been withdrawn or the stream paused meanwhile.
            m_cv.wait_for(lk, std::chrono::microseconds(std::min(due - now, kMaxWaitUs)));
            continue;
        }
        m_nLastDueUs = due;
        const DWORD offset = static_cast<DWORD>(m_nOffset);
        // Advanced before the mutex is released, so that a Stop made during the callback is not
        // overwritten.
        m_nOffset += kMidiEventSize;
        if (event & MEVT_F_LONG) {
            // Parameter bytes follow, padded to whole words.
            size_t len = (static_cast<size_t>(MEVT_EVENTPARM(event)) + 3) & ~static_cast<size_t>(3);
            // A length of 5 takes 8 bytes, putting the next event 20 bytes after this one. A
            // length beyond the recorded data is cut there, and the next pass returns the header.
            m_nOffset = std::min<size_t>(m_nOffset + len, h->dwBytesRecorded);
        }
        const DWORD type = MEVT_EVENTTYPE(event);
        // Affects the deltas after this event and lasts across buffers and Stop. A tempo of 0 is
        // ignored, as it would give every tick no length.
        if (type == (MEVT_TEMPO >> 24) && MEVT_EVENTPARM(event) != 0) m_dwTempo = MEVT_EVENTPARM(event);
        const bool bShort = type == MEVT_SHORTMSG && !(event & MEVT_F_LONG);
        const bool bCallback = (event & MEVT_F_CALLBACK) != 0;
        if (bCallback) h->dwOffset = offset;
        if (!bShort && !bCallback) continue;
        lk.unlock();
        if (bShort) m_pSink->ShortMessage(MEVT_EVENTPARM(event));
        if (bCallback) SendCallback(MOM_POSITIONCB, reinterpret_cast<DWORD_PTR>(h));
        lk.lock();
    }
}

// ---------------------------------------------------------------- CMidiSystem

CMidiSystem::CMidiSystem(IMidiSink* pSink) : m_pSink(pSink) {}

CMidiSystem::~CMidiSystem() = default;

MMRESULT CMidiSystem::Open(IMidiStream** ppStream, UINT, MIDISTREAMPROC pfnCallback, DWORD_PTR dwInstance) {
    IMidiSink* pSink;
    {
        std::lock_guard<std::mutex> lk(m_mutex);
        // Chosen once under the lock, so simultaneous first calls share one sink, and later
        // streams reuse it.
        if (!m_pSink) {
            std::string font = MJ_FindSoundFont();
            if (!font.empty()) m_pOwnSink = CFluidSynthSink::Create(font.c_str(), true);
            if (!m_pOwnSink) m_pOwnSink = std::make_unique<CNullMidiSink>();
            m_pSink = m_pOwnSink.get();
        }
        pSink = m_pSink;
    }
    CMidiStreamDevice* p = new CMidiStreamDevice(pSink, pfnCallback, dwInstance);
    *ppStream = p;
    // Sent after *ppStream is filled, so the handler can already use the stored handle.
    p->SendCallback(MOM_OPEN, 0);
    return MMSYSERR_NOERROR;
}

MMRESULT CMidiSystem::Close(IMidiStream* pStream) {
    CMidiStreamDevice* p = static_cast<CMidiStreamDevice*>(pStream);
    // Callback and instance are copied now because the device is gone when MOM_CLOSE is sent; its
    // handler must not call the stream any more.
    MIDISTREAMPROC pfn = p->GetCallback();
    DWORD_PTR dwInstance = p->GetInstance();
    // The player thread ends with the device, so MOM_CLOSE is the last callback.
    delete p;
    pfn(pStream, MOM_CLOSE, dwInstance, 0, 0);
    return MMSYSERR_NOERROR;
}

IMidiSystem* MJ_GetDefaultMidiSystem() {
    static CMidiSystem* s_pSystem = new CMidiSystem();
    return s_pSystem;
}

// ---------------------------------------------------------------- soundfont

namespace {

std::mutex g_fontMutex;
std::string g_fontPath;

}  // namespace

// Null or an empty path clears the setting. A system that has already chosen its sink is not
// affected by a later change.
void MJ_SetSoundFontPath(const char* pszPath) {
    std::lock_guard<std::mutex> lk(g_fontMutex);
    g_fontPath = pszPath ? pszPath : "";
}

std::string MJ_FindSoundFont() {
    {
        std::lock_guard<std::mutex> lk(g_fontMutex);
        // A set path that cannot be read yields "" and does not fall through to the environment or
        // the defaults; the variable below is treated the same way.
        if (!g_fontPath.empty()) return ::access(g_fontPath.c_str(), R_OK) == 0 ? g_fontPath : std::string();
    }
    if (const char* env = std::getenv("MJ_SOUNDFONT"); env && *env)
        return ::access(env, R_OK) == 0 ? std::string(env) : std::string();
    static const char* const kDefaults[] = {
        "/usr/share/sounds/sf2/TimGM6mb.sf2",
        "/usr/share/sounds/sf2/default-GM.sf2",
        "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    };
    for (const char* p : kDefaults) {
        if (::access(p, R_OK) == 0) return p;
    }
    return std::string();
}
