/*
 * Plays the part of a MIDI stream device under the test's control. A header is prepared, queued by
 * Out and handed back by ReturnBuffer, which records its events, or by ReturnAll, which does not;
 * its flags follow each step. Callbacks run inside the call that causes them, so they may re-enter
 * the stream before that call returns. The system keeps closed streams, so their logs and played
 * events can still be read.
 */
#include "platform/audio/FakeMidiSystem.h"

#include <algorithm>
#include <cstdio>

// Logs the call, then answers the error the test set under that name. No error is zero, so the
// callers' "if (MMRESULT r = Fail(...))" returns early only for a set error, before any state
// changes. The entry stays in force until the test removes it.
MMRESULT CFakeMidiStream::Fail(const char* op) {
    calls.push_back(op);
    auto it = errors.find(op);
    return it == errors.end() ? MMSYSERR_NOERROR : it->second;
}

void CFakeMidiStream::Send(UINT uMsg, MIDIHDR* pHdr) {
    m_pfn(this, uMsg, m_dwInstance, reinterpret_cast<DWORD_PTR>(pHdr), 0);
}

MMRESULT CFakeMidiStream::SetTimeDivision(DWORD dwTimeDiv) {
    if (MMRESULT r = Fail("timediv")) return r;
    dwDivision = dwTimeDiv;
    return MMSYSERR_NOERROR;
}

MMRESULT CFakeMidiStream::PrepareHeader(MIDIHDR* pHdr) {
    if (MMRESULT r = Fail("prepare")) return r;
    pHdr->dwFlags |= MHDR_PREPARED | MHDR_ISSTRM;
    return MMSYSERR_NOERROR;
}

void CFakeMidiStream::Withdraw(MIDIHDR* pHdr) {
    // A header still queued is taken out without MOM_DONE, so the queue keeps no pointer to memory
    // the owner may free after unpreparing.
    auto it = std::find(queue.begin(), queue.end(), pHdr);
    if (it != queue.end()) queue.erase(it);
    pHdr->dwFlags &= ~MHDR_INQUEUE;
}

MMRESULT CFakeMidiStream::UnprepareHeader(MIDIHDR* pHdr) {
    calls.push_back("unprepare");
    Withdraw(pHdr);
    pHdr->dwFlags &= ~MHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT CFakeMidiStream::Out(MIDIHDR* pHdr) {
    if (MMRESULT r = Fail("out")) return r;
    if (!(pHdr->dwFlags & MHDR_PREPARED)) return MIDIERR_UNPREPARED;
    // Keeps a header from standing in the queue twice; it can go out again once it has been handed
    // back.
    if (pHdr->dwFlags & MHDR_INQUEUE) return MIDIERR_STILLPLAYING;
    pHdr->dwFlags = (pHdr->dwFlags & ~MHDR_DONE) | MHDR_INQUEUE;
    queue.push_back(pHdr);
    return MMSYSERR_NOERROR;
}

MMRESULT CFakeMidiStream::Restart() {
    if (MMRESULT r = Fail("restart")) return r;
    bRunning = true;
    return MMSYSERR_NOERROR;
}

MMRESULT CFakeMidiStream::Pause() {
    if (MMRESULT r = Fail("pause")) return r;
    bRunning = false;
    return MMSYSERR_NOERROR;
}

MMRESULT CFakeMidiStream::Stop() {
    if (MMRESULT r = Fail("stop")) return r;
    bRunning = false;
    // Ticks count from zero after a stop, while Pause and Reset leave the count alone.
    m_dwTick = 0;
    if (bReturnOnStop) ReturnAll();
    return MMSYSERR_NOERROR;
}

MMRESULT CFakeMidiStream::Reset() {
    if (MMRESULT r = Fail("reset")) return r;
    if (bReturnOnStop) ReturnAll();
    return MMSYSERR_NOERROR;
}

MMRESULT CFakeMidiStream::SetVolume(float f) {
    if (MMRESULT r = Fail("volume")) return r;
    fVolume = f;
    return MMSYSERR_NOERROR;
}

// Each header is popped and its flags are updated before MOM_DONE, so the callback may queue it
// again. A buffer queued that way is returned by this same loop, which ends only when the
// callbacks stop queueing.
void CFakeMidiStream::ReturnAll() {
    while (!queue.empty()) {
        MIDIHDR* h = queue.front();
        queue.pop_front();
        h->dwFlags = (h->dwFlags & ~MHDR_INQUEUE) | MHDR_DONE;
        Send(MOM_DONE, h);
    }
}

bool CFakeMidiStream::ReturnBuffer() {
    if (!bRunning || queue.empty() || bClosed) return false;
    MIDIHDR* h = queue.front();
    const BYTE* data = reinterpret_cast<const BYTE*>(h->lpData);
    // A tail shorter than one event is ignored.
    for (DWORD off = 0; off + kMidiEventSize <= h->dwBytesRecorded; off += kMidiEventSize) {
        DWORD delta, event;
        MJ_ReadMidiEvent(data + off, &delta, nullptr, &event);
        // The tick carries over from buffer to buffer: deltas 0, 24 and 24 give ticks 0, 24 and
        // 48.
        m_dwTick += delta;
        played.push_back(Played{m_dwTick, delta, event});
        if (event & MEVT_F_CALLBACK) {
            // Set before the callback, which can find the flagged event in the buffer by this
            // offset.
            h->dwOffset = off;
            Send(MOM_POSITIONCB, h);
        }
    }
    // The header leaves the queue before MOM_DONE; otherwise a callback that refills and resends
    // it would get MIDIERR_STILLPLAYING.
    queue.pop_front();
    h->dwFlags = (h->dwFlags & ~MHDR_INQUEUE) | MHDR_DONE;
    Send(MOM_DONE, h);
    return true;
}

// The limit matters when the callback refills the queue each time, as the loop would not end by
// itself.
int CFakeMidiStream::ReturnBuffers(int nLimit) {
    int n = 0;
    while (n < nLimit && ReturnBuffer()) ++n;
    return n;
}

std::vector<std::string> CFakeMidiStream::Notes() const {
    std::vector<std::string> out;
    for (const Played& p : played) {
        if (MEVT_EVENTTYPE(p.dwEvent) != 0) continue;
        char buf[48];
        // Event 0x00643C90 at tick 96 becomes "96:90,60,100": the status in hex, the data bytes in
        // decimal.
        std::snprintf(buf, sizeof buf, "%u:%02x,%u,%u", static_cast<unsigned>(p.dwTick),
                      static_cast<unsigned>(p.dwEvent & 0xFF), static_cast<unsigned>((p.dwEvent >> 8) & 0xFF),
                      static_cast<unsigned>((p.dwEvent >> 16) & 0xFF));
        out.push_back(buf);
    }
    return out;
}

void CFakeMidiStream::CloseNow() {
    calls.push_back("close");
    // Counted before the queue is cleared, so a test can see whether buffers were still out at the
    // close.
    nQueuedAtClose = static_cast<int>(queue.size());
    queue.clear();  // forgotten without a touch, as the real stream does
    bClosed = true;
    bRunning = false;
    m_pfn(this, MOM_CLOSE, m_dwInstance, 0, 0);
}

MMRESULT CFakeMidiSystem::Open(IMidiStream** ppStream, UINT, MIDISTREAMPROC pfnCallback,
                               DWORD_PTR dwInstance) {
    // A refused open creates no stream and sends no MOM_OPEN.
    if (openError != MMSYSERR_NOERROR) return openError;
    streams.push_back(std::make_unique<CFakeMidiStream>(pfnCallback, dwInstance));
    CFakeMidiStream* p = streams.back().get();
    p->calls.push_back("open");
    *ppStream = p;
    pfnCallback(p, MOM_OPEN, dwInstance, 0, 0);
    return MMSYSERR_NOERROR;
}

MMRESULT CFakeMidiSystem::Close(IMidiStream* pStream) {
    for (auto& s : streams) {
        // The closed stream stays in the list, so a second Close of it finds no match and answers
        // MMSYSERR_INVALHANDLE.
        if (s.get() == pStream && !s->bClosed) {
            s->CloseNow();
            return MMSYSERR_NOERROR;
        }
    }
    return MMSYSERR_INVALHANDLE;
}

int CFakeMidiSystem::OpenCount() const {
    int n = 0;
    for (const auto& s : streams) n += s->bClosed ? 0 : 1;
    return n;
}
