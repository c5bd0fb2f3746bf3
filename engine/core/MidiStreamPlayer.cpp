/*
 * Plays a Standard MIDI File held in memory by converting it, piece by piece, into two buffers
 * that circulate through a Windows MIDI stream. Loading checks the image, opens the stream and
 * fills both buffers; Play only restarts the stream. Each buffer that comes back is refilled from
 * the tracks, merged by tick, and queued again, until the song ends or a stop collects both
 * buffers. Callbacks run on the stream's thread and share all state with the callers under one
 * lock, which has to be released whenever a caller waits for that thread.
 */
#include "engine/core/MidiStreamPlayer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Lives in a track's dwFlags. The flags after it belong to m_dwConvFlags, where the same value 0x1
// has another meaning.
constexpr DWORD kTrackEnded = 0x1;
// Conversion flags.
constexpr DWORD kAllEnded = 0x1;
// Once set, each further FillBuffer answers CONVERT_STUCK until the conversion flags are cleared
// for a new start.
constexpr DWORD kReadFailed = 0x2;
// m_pending holds an event that was read from its track but did not fit; it must be written before
// any track is read again.
constexpr DWORD kEventPending = 0x4;

// MIDI files store numbers with the high byte first: 00 00 00 06 gives 6.
DWORD Be32(const BYTE* p) {
    return static_cast<DWORD>(p[0]) << 24 | static_cast<DWORD>(p[1]) << 16 | static_cast<DWORD>(p[2]) << 8 |
           p[3];
}

// 01 E0 gives 480.
DWORD Be16(const BYTE* p) {
    return static_cast<DWORD>(p[0]) << 8 | p[1];
}

}  // namespace

// Two buffers are a fixed rule: the index wraps with % 2, and a count of returned buffers above 1
// means that all are back. The stream also keeps the addresses of their headers, so the vector
// must not be resized while it is open. A tempo of 0 stands for no Set Tempo event converted so
// far.
MidiStreamPlayer::MidiStreamPlayer()
    : m_dwTempoPercent(100),
      m_dwFormat(0),
      m_dwTrackCount(0),
      m_dwDivision(0),
      m_bPlaying(FALSE),
      m_hStream(nullptr),
      m_dwProgress(0),
      m_bLoop(FALSE),
      m_dwLastTick(0),
      m_dwEndTick(0),
      m_dwSpanLimit(0),
      m_dwTempo(0),
      m_bRestateTempo(FALSE),
      m_bPrepared(FALSE),
      m_dwBufferIndex(0),
      m_uDevice(MIDI_MAPPER),
      m_nReturned(0),
      m_bPaused(FALSE),
      m_nState(STATE_NORMAL),
      m_bufferEvent(FALSE, FALSE),
      m_pWindow(nullptr),
      m_fVolume(1.0f),
      m_buffers(2),
      m_dwConvFlags(0),
      m_pending{} {}

// The lock is taken exactly once, because StopLocked and CloseStream release it for a while so
// that callbacks can finish.
MidiStreamPlayer::~MidiStreamPlayer() {
    m_cs.Lock();
    StopLocked(FALSE);
    // A stop that failed can leave the stream open; its thread must not outlive us.
    if (m_hStream) CloseStream();
    // Covers buffers left without a stream; after a CloseStream there is nothing left to free and
    // the call does no harm.
    FreeBuffers();
    m_cs.Unlock();
}

// ---------------------------------------------------------------- loading

BOOL MidiStreamPlayer::Load(const BYTE* pImage, DWORD dwSize, IMidiNotifyWindow* pWindow) {
    // A second Load is refused while an image or a stream exists. The image is copied, so the
    // caller may free its own, and the copy must then stay unchanged: the tracks hold offsets into
    // it and m_pending may point into it.
    CCsGuard guard(m_cs);
    if (!m_image.empty() || m_hStream || !pImage) return FALSE;
    m_image.assign(pImage, pImage + dwSize);
    if (!ParseImage(m_image)) {
        Unload();
        return FALSE;
    }
    m_pWindow = pWindow;
    // Sized before the stream opens, since OnVolumeEvent indexes it directly with a channel of 0
    // to 15.
    m_channelVolumes.assign(16, 100);
    if (!OpenStream()) {
        CloseStream();
        Unload();
        return FALSE;
    }
    return TRUE;
}

// Takes no lock itself; Load calls it with the lock held. Swapping with an empty vector gives the
// memory back, and the empty image lets Load run again.
void MidiStreamPlayer::Unload() {
    std::vector<BYTE>().swap(m_image);
    m_tracks.clear();
    m_dwTrackCount = 0;
    m_pWindow = nullptr;
}

// Builds the track table and reads each track's first delta, so that dwNextTick is valid before
// the first merge. ReadVarLength reads from m_image, so the image passed in has to be that same
// one.
BOOL MidiStreamPlayer::ParseImage(const std::vector<BYTE>& image) {
    const BYTE* p = image.data();
    const size_t n = image.size();
    if (n < 14 || std::memcmp(p, "MThd", 4) != 0 || Be32(p + 4) != 6) return FALSE;
    m_dwFormat = Be16(p + 8);
    m_dwTrackCount = Be16(p + 10);
    m_dwDivision = Be16(p + 12);
    // No tick of a division 0 could be timed.
    if (m_dwDivision == 0) return FALSE;
    size_t off = 14;
    // Every track needs its 8-byte chunk header: a count past that is a lie.
    if (m_dwTrackCount > (n - off) / 8) return FALSE;
    m_tracks.assign(m_dwTrackCount, MidiTrack{});
    for (MidiTrack& t : m_tracks) {
        // off never passes n, because each length is checked before it is added; the subtraction
        // therefore cannot wrap. A chunk of any type other than MTrk refuses the file.
        if (n - off < 8 || std::memcmp(p + off, "MTrk", 4) != 0) return FALSE;
        DWORD len = Be32(p + off + 4);
        off += 8;
        // A chunk longer than the file refuses the file.
        if (len > n - off) return FALSE;
        t.dwLength = len;
        t.nStart = t.nCursor = off;
        off += len;
        // An empty track has no delta to read; marking it ended keeps the merge from choosing it.
        if (len == 0) {
            t.dwFlags = kTrackEnded;
            continue;
        }
        DWORD delta;
        if (!ReadVarLength(t, &delta)) return FALSE;
        t.dwNextTick = delta;
    }
    return TRUE;
}

// Reads seven bits per byte, high part first; a set top bit means that another byte follows. 81 48
// gives 1, then 1 * 128 + 72 = 200. On failure the value is not written, but the cursor has
// already moved.
BOOL MidiStreamPlayer::ReadVarLength(MidiTrack& track, DWORD* pdwValue) {
    if (track.dwFlags & kTrackEnded) return FALSE;
    const size_t end = track.nStart + track.dwLength;
    DWORD value = 0;
    // At most four bytes (28 bits): a longer number is not a standard one.
    for (int i = 0; i < 4 && track.nCursor < end; ++i) {
        BYTE b = m_image[track.nCursor++];
        value = (value << 7) + (b & 0x7Fu);
        if (b < 0x80) {
            *pdwValue = value;
            return TRUE;
        }
    }
    return FALSE;
}

// Reads the event at the cursor and then the delta after it, so that dwNextTick again holds the
// absolute tick of the track's next event. For channel messages dwLength counts the status byte
// too; for SysEx and meta events it is the length of the data, and pData points into m_image.
// FALSE makes the caller give up the whole conversion.
BOOL MidiStreamPlayer::ReadTrackEvent(int nTrack, MidiEvent* pEvent) {
    MidiTrack& t = m_tracks[static_cast<size_t>(nTrack)];
    MidiEvent& ev = *pEvent;
    ev = MidiEvent{};
    const size_t end = t.nStart + t.dwLength;
    if ((t.dwFlags & kTrackEnded) || t.nCursor >= end) return FALSE;
    const BYTE b = m_image[t.nCursor++];
    auto dataByte = [&](BYTE* pOut) {
        if (t.nCursor >= end) return false;
        *pOut = m_image[t.nCursor++];
        return true;
    };
    // Reads a length and a data block of that length, inside the track.
    auto dataBlock = [&](const char* pszNoLength, const char* pszTruncated) {
        DWORD len;
        if (!ReadVarLength(t, &len)) {
            OnParseError(nTrack, pszNoLength);
            return false;
        }
        // Comparing with the bytes left, rather than adding the length to the cursor, cannot
        // overflow on a huge length.
        if (len > end - t.nCursor) {
            OnParseError(nTrack, pszTruncated);
            return false;
        }
        ev.dwLength = len;
        ev.pData = len ? m_image.data() + t.nCursor : nullptr;
        t.nCursor += len;
        return true;
    };
    // Running status: a byte below 0x80 is already the first data byte, and the track's last
    // channel status is used again. After 90 3C 40, the bytes 3E 40 make another 0x90 message.
    if (b < 0x80) {
        if (!t.byRunningStatus) {
            OnParseError(nTrack, "Reference to missing running status.");
            return FALSE;
        }
        ev.byStatus = t.byRunningStatus;
        ev.byData1 = b;
        ev.dwLength = 2;
        const BYTE kind = ev.byStatus & 0xF0;
        // Program change (0xC0) and channel pressure (0xD0) have a single data byte, the other
        // channel messages two.
        if (kind != 0xC0 && kind != 0xD0) {
            if (!dataByte(&ev.byData2)) return FALSE;
            ev.dwLength = 3;
        }
    } else if (b == 0xF0 || b == 0xF7) {
        ev.byStatus = b;
        if (!dataBlock("SysEx event truncated (length)", "SysEx event truncated")) return FALSE;
    } else if (b == 0xFF) {
        ev.byStatus = b;
        if (!dataByte(&ev.byData1) || !dataBlock("Meta event truncated (length)", "Meta event truncated"))
            return FALSE;
        // Set only after the block's length was read, since ReadVarLength refuses an ended track.
        if (ev.byData1 == 0x2F) t.dwFlags |= kTrackEnded;
        if (ev.byData1 == 0x51) {
            // A tempo of 0, or one without its three bytes, cannot be played.
            if (ev.dwLength < 3 ||
                (static_cast<DWORD>(ev.pData[0]) | ev.pData[1] | static_cast<DWORD>(ev.pData[2])) == 0) {
                OnParseError(nTrack, "Set Tempo event invalid");
                return FALSE;
            }
        }
    } else if (b > 0xF0) {
        // 0xF7 and 0xFF were handled above; the remaining system messages are refused.
        return FALSE;
    } else {
        t.byRunningStatus = b;
        ev.byStatus = b;
        const BYTE kind = b & 0xF0;
        if (!dataByte(&ev.byData1)) return FALSE;
        ev.dwLength = 2;
        if (kind != 0xC0 && kind != 0xD0) {
            if (!dataByte(&ev.byData2)) return FALSE;
            ev.dwLength = 3;
        }
    }
    ev.dwTick = t.dwNextTick;
    if (!(t.dwFlags & kTrackEnded)) {
        DWORD delta;
        // Fails when the data runs out without an End of Track event, so each track that is not
        // empty needs one.
        if (!ReadVarLength(t, &delta)) return FALSE;
        t.dwNextTick += delta;
    }
    return TRUE;
}

// Puts every track back to the state ParseImage left it in, first delta included. Both tick
// counters are cleared, so a caller that still needs them must save them first.
BOOL MidiStreamPlayer::Rewind() {
    m_dwLastTick = 0;
    m_dwEndTick = 0;
    for (MidiTrack& t : m_tracks) {
        t.nCursor = t.nStart;
        t.byRunningStatus = 0;
        t.dwNextTick = 0;
        t.dwFlags = 0;
        if (t.dwLength == 0) {
            t.dwFlags = kTrackEnded;
            continue;
        }
        DWORD delta;
        if (!ReadVarLength(t, &delta)) return FALSE;
        t.dwNextTick = delta;
    }
    return TRUE;
}

// ---------------------------------------------------------------- conversion

DWORD MidiStreamPlayer::TempoWord(DWORD dwTempo) const {
    // The tempo is microseconds per quarter note, so a higher percentage gives a smaller value:
    // 500000 at 200 percent becomes 250000, twice as fast. A percentage of 0 counts as 100.
    uint64_t v = static_cast<uint64_t>(dwTempo) * 100u / (m_dwTempoPercent ? m_dwTempoPercent : 100u);
    if (v > 0xFFFFFF) v = 0xFFFFFF;  // the word has 24 bits for it
    return static_cast<DWORD>(v) | MEVT_TEMPO;
}

// Merges the tracks into one buffer in tick order. CONVERT_OK means that the buffer may be sent,
// even when the song ended inside it; CONVERT_DONE comes only from the call after that. bFirst
// clears the conversion flags and the pending event but does not move the tracks.
int MidiStreamPlayer::FillBuffer(BOOL bFirst, MidiBuffer& buf) {
    buf.dwUsed = 0;
    if (bFirst) {
        m_dwProgress = 0;
        m_dwConvFlags = 0;
        m_pending = MidiEvent{};
    }
    if (m_dwConvFlags & kAllEnded) {
        if (!m_bLoop) return CONVERT_DONE;
        m_dwProgress = 0;
        m_dwConvFlags = 0;
        // The next round follows the song's end (its End of Track), not its
        // last note: the ticks in between stay with the first event written.
        const DWORD dwLast = m_dwLastTick, dwShift = m_dwEndTick > dwLast ? m_dwEndTick : dwLast;
        if (!Rewind()) {
            m_dwConvFlags |= kReadFailed;
            return CONVERT_CORRUPT;
        }
        // With the last event written at 900 and End of Track at 960, the last tick becomes -60,
        // so an event at tick 0 of the next round gets a delta of 60. Must follow Rewind, which
        // sets the tick to 0.
        m_dwLastTick = dwLast - dwShift;  // wraps below 0; deltas are differences
    }
    if (m_dwConvFlags & kReadFailed) return CONVERT_STUCK;
    // The held event goes first; it is earlier than, or level with, anything still in the tracks.
    if (m_dwConvFlags & kEventPending) {
        m_dwConvFlags &= ~kEventPending;
        if (AddEventToBuffer(m_pending, buf) == CONVERT_BUFFER_FULL) {
            m_dwConvFlags |= kEventPending;
            return CONVERT_OK;
        }
    }
    for (;;) {
        int chosen = -1;
        DWORD smallest = 0;
        for (size_t i = 0; i < m_tracks.size(); ++i) {
            const MidiTrack& t = m_tracks[i];
            if (t.dwFlags & kTrackEnded) continue;
            // The strict comparison gives equal ticks to the lower track: with next ticks 480, 240
            // and 240, track 1 is read first, then track 2.
            if (chosen < 0 || t.dwNextTick < smallest) {
                chosen = static_cast<int>(i);
                smallest = t.dwNextTick;
            }
        }
        if (chosen < 0) {
            m_dwConvFlags |= kAllEnded;
            return CONVERT_OK;
        }
        if (!ReadTrackEvent(chosen, &m_pending)) {
            m_dwConvFlags |= kReadFailed;
            return CONVERT_CORRUPT;
        }
        if (m_pending.byStatus == 0xFF && m_pending.byData1 == 0x2F) {  // End of Track
            // Tracks may end at different ticks; the latest end is kept for the next loop round.
            if (m_pending.dwTick > m_dwEndTick) m_dwEndTick = m_pending.dwTick;
            continue;
        }
        if (AddEventToBuffer(m_pending, buf) == CONVERT_BUFFER_FULL) {
            m_dwConvFlags |= kEventPending;
            return CONVERT_OK;
        }
    }
}

// Writes one event as a stream event with its delta, or answers CONVERT_BUFFER_FULL, upon which
// the caller keeps the event for the next buffer.
int MidiStreamPlayer::AddEventToBuffer(MidiEvent& ev, MidiBuffer& buf) {
    if (buf.dwUsed == 0) buf.dwFirstTick = m_dwLastTick;
    // Limits the time a buffer spans, not just its bytes. The first event to find the limit passed
    // is still written, the next one is held back. With a limit of 57 and events at 0, 30, 60, 90
    // and 120, the one at 90 sets the flag and goes in, and 120 waits for the next buffer.
    if (m_dwLastTick - buf.dwFirstTick > m_dwSpanLimit) {
        if (buf.dwSpanFlag) {
            buf.dwSpanFlag = 0;
            return CONVERT_BUFFER_FULL;
        }
        buf.dwSpanFlag = 1;
    }
    BYTE* data = reinterpret_cast<BYTE*>(buf.hdr.lpData);
    auto freeBytes = [&] { return buf.dwCapacity - buf.dwStartOffset - buf.dwUsed; };
    auto write = [&](DWORD delta, DWORD event) {
        MJ_WriteMidiEvent(data + buf.dwStartOffset + buf.dwUsed, delta, 0, event);
        buf.dwUsed += kMidiEventSize;
    };
    // The last tick moves only with an event written: one that is skipped, or
    // that waits for the next buffer, leaves its delta to the event written next.
    const DWORD delta = ev.dwTick - m_dwLastTick;
    if (m_bRestateTempo) {
        m_bRestateTempo = FALSE;
        if (freeBytes() < kMidiEventSize) return CONVERT_BUFFER_FULL;
        // A delta of 0 leaves the last tick alone, so the delta computed above still fits the
        // event that follows.
        if (m_dwTempo) write(0, TempoWord(m_dwTempo));
    }
    if (ev.byStatus < 0xF0) {
        if (freeBytes() < kMidiEventSize) return CONVERT_BUFFER_FULL;
        DWORD word = ev.byStatus | static_cast<DWORD>(ev.byData1) << 8 | static_cast<DWORD>(ev.byData2) << 16;
        // The flag makes the stream report MOM_POSITIONCB when it plays this event, which leads to
        // OnVolumeEvent.
        if ((ev.byStatus & 0xF0) == 0xB0 && ev.byData1 == 7) word |= MEVT_F_CALLBACK;  // main volume
        write(delta, word);
        m_dwLastTick = ev.dwTick;
        return CONVERT_OK;
    }
    if (ev.byStatus == 0xF0 || ev.byStatus == 0xF7) return CONVERT_OK;
    if (ev.byData1 != 0x51) return CONVERT_META_SKIP;
    if (freeBytes() < kMidiEventSize) return CONVERT_BUFFER_FULL;
    // Kept unscaled; TempoWord applies the percentage each time the tempo is written.
    m_dwTempo = static_cast<DWORD>(ev.pData[0]) << 16 | static_cast<DWORD>(ev.pData[1]) << 8 | ev.pData[2];
    write(delta, TempoWord(m_dwTempo));
    // The number of ticks in 60 ms: a division of 480 at 500000 microseconds gives 57. The product
    // fits 32 bits, as the division has at most 16, and ReadTrackEvent has refused a tempo of 0.
    m_dwSpanLimit = m_dwDivision * 60000u / m_dwTempo;
    m_dwLastTick = ev.dwTick;
    return CONVERT_OK;
}

// ---------------------------------------------------------------- the stream

BOOL MidiStreamPlayer::OpenStream() {
    if (!m_hStream) {
        MMRESULT r = midiStreamOpen(&m_hStream, &m_uDevice, 1, &MidiStreamPlayer::StreamCallback,
                                    reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION);
        if (r != MMSYSERR_NOERROR) {
            m_hStream = nullptr;
            OnError(r);
            return FALSE;
        }
        // A new stream starts at full volume; a refusal only leaves it there.
        r = midiStreamSetVolume(m_hStream, m_fVolume);
        if (r != MMSYSERR_NOERROR) OnError(r);
    }
    MIDIPROPTIMEDIV prop{sizeof(MIDIPROPTIMEDIV), m_dwDivision};
    MMRESULT r =
        midiStreamProperty(m_hStream, reinterpret_cast<LPBYTE>(&prop), MIDIPROP_SET | MIDIPROP_TIMEDIV);
    if (r != MMSYSERR_NOERROR) {
        OnError(r);
        return FALSE;
    }
    // Counts the buffers that are back in our hands; both are about to go out.
    m_nReturned = 0;
    for (size_t i = 0; i < m_buffers.size(); ++i) {
        MidiBuffer& b = m_buffers[i];
        if (!b.hdr.lpData) b.hdr.lpData = new (std::nothrow) char[kBufferSize];
        if (!b.hdr.lpData) return FALSE;
        b.hdr.dwBufferLength = kBufferSize;
        b.dwStartOffset = 0;
        b.dwCapacity = kBufferSize;
        b.dwFirstTick = 0;
        b.dwSpanFlag = 0;
        int conv = FillBuffer(i == 0, b);
        if (conv != CONVERT_OK && conv != CONVERT_DONE) return FALSE;
        b.hdr.dwBytesRecorded = b.dwUsed;
        if (!m_bPrepared) {
            r = midiOutPrepareHeader(m_hStream, &b.hdr, sizeof(MIDIHDR));
            if (r != MMSYSERR_NOERROR) {
                OnError(r);
                return FALSE;
            }
        }
        r = midiStreamOut(m_hStream, &b.hdr, sizeof(MIDIHDR));
        if (r != MMSYSERR_NOERROR) {
            OnError(r);
            break;
        }
        // Tested after the output, so an empty second buffer is queued too: the end of the song is
        // only complete once two buffers have come back.
        if (conv == CONVERT_DONE) break;
    }
    m_bPrepared = TRUE;
    m_dwBufferIndex = 0;
    return TRUE;
}

// Tests each header's own prepared flag, because an OpenStream that failed halfway may have
// prepared just one. The cleared headers make the next OpenStream allocate anew.
void MidiStreamPlayer::FreeBuffers() {
    for (MidiBuffer& b : m_buffers) {
        // The stream withdraws a header still queued: then its data may go.
        if (m_hStream && (b.hdr.dwFlags & MHDR_PREPARED)) {
            MMRESULT r = midiOutUnprepareHeader(m_hStream, &b.hdr, sizeof(MIDIHDR));
            if (r != MMSYSERR_NOERROR) OnError(r);
        }
        delete[] b.hdr.lpData;
        b.hdr = MIDIHDR{};
    }
    m_bPrepared = FALSE;
}

// Called with the lock held once: the close waits for the stream's thread,
// which may be waiting for the lock in a callback.
void MidiStreamPlayer::CloseStream() {
    FreeBuffers();
    HMIDISTRM h = m_hStream;
    // Cleared before the lock is released, so that a caller who gets in during the close finds no
    // stream.
    m_hStream = nullptr;
    if (!h) return;
    m_cs.Unlock();
    MMRESULT r = midiStreamClose(h);
    m_cs.Lock();
    if (r != MMSYSERR_NOERROR) OnError(r);
}

// ---------------------------------------------------------------- control

BOOL MidiStreamPlayer::Play(BOOL bLoop) {
    CCsGuard guard(m_cs);
    // Play on a paused song only resumes it; bLoop is ignored then and the earlier loop mode
    // stays.
    if (m_bPaused) {
        ResumeLocked();
        return TRUE;
    }
    // A finished song is closed and reopened at its start; a playing one is stopped first.
    if (m_bPlaying || m_nState == STATE_CLOSING) StopLocked(TRUE);
    m_nState = STATE_NORMAL;
    // The buffers are already filled at this point, so the tempo is repeated in the next one that
    // is converted.
    if (!m_bLoop) m_bRestateTempo = TRUE;
    // The lock is held until m_bPlaying is set. A buffer callback that comes at once waits for it;
    // finding the flag clear, it would not refill its buffer.
    MMRESULT r = midiStreamRestart(m_hStream);
    if (r != MMSYSERR_NOERROR) {
        OnError(r);
        return FALSE;
    }
    m_bPlaying = TRUE;
    m_bLoop = bLoop;
    return TRUE;
}

void MidiStreamPlayer::Pause() {
    CCsGuard guard(m_cs);
    if (m_bPaused || !m_bPlaying || !IsLoaded() || !m_hStream) return;
    midiStreamPause(m_hStream);
    // m_bPlaying stays TRUE during a pause; Resume requires both flags.
    m_bPaused = TRUE;
}

void MidiStreamPlayer::Resume() {
    CCsGuard guard(m_cs);
    ResumeLocked();
}

void MidiStreamPlayer::ResumeLocked() {
    if (!m_bPaused || !m_bPlaying || !IsLoaded() || !m_hStream) return;
    midiStreamRestart(m_hStream);
    m_bPaused = FALSE;
}

BOOL MidiStreamPlayer::Stop(BOOL bReopen) {
    CCsGuard guard(m_cs);
    return StopLocked(bReopen);
}

// Called with the lock held once (see CloseStream).
BOOL MidiStreamPlayer::StopLocked(BOOL bReopen) {
    if (m_bPlaying || m_nState != STATE_CLOSING) {
        m_bPaused = FALSE;
        m_bPlaying = FALSE;
        if (m_nState != STATE_CLOSING && m_nState != STATE_ENDED) m_nState = STATE_STOPPING;
        if (!m_hStream) return FALSE;
        // The song's end may have left the event set with no one waiting.
        m_bufferEvent.ResetEvent();
        // Stopping and resetting make the stream return its queued buffers; OnBufferDone counts
        // them and sets the event at the second.
        MMRESULT r = midiStreamStop(m_hStream);
        if (r != MMSYSERR_NOERROR) {
            OnError(r);
            return FALSE;
        }
        r = midiOutReset(m_hStream);
        if (r != MMSYSERR_NOERROR) {
            OnError(r);
            return FALSE;
        }
        // With both buffers back already, none is coming to end the wait.
        if (m_nState != STATE_CLOSING && m_nReturned > 1) m_nState = STATE_CLOSING;
        if (m_nState != STATE_CLOSING) {
            // OnBufferDone needs the lock to count the buffers; holding it here would make every
            // wait run to its time limit.
            m_cs.Unlock();
            BOOL bBack = WaitForBufferReturn(kStopWaitMs);
            m_cs.Lock();
            if (!bBack) m_nState = STATE_CLOSING;  // closed anyway
        }
    }
    if (m_nState == STATE_CLOSING) {
        CloseStream();
        m_nState = STATE_NORMAL;
        if (bReopen) {
            // Rewound first, so that the reopened buffers hold the song's start.
            if (!m_bLoop) {
                Rewind();
                m_dwProgress = 0;
                m_dwConvFlags = 0;
            }
            if (!OpenStream()) {
                CloseStream();
                return FALSE;
            }
        }
    }
    return TRUE;
}

BOOL MidiStreamPlayer::WaitForBufferReturn(DWORD dwMs) {
    return m_bufferEvent.Wait(dwMs);
}

BOOL MidiStreamPlayer::SetVolume(float fVolume) {
    // Written as a negation so that NaN is refused along with negative values. Values above 1 are
    // cut to 1.
    if (!(fVolume >= 0.0f)) return FALSE;
    CCsGuard guard(m_cs);
    m_fVolume = std::min(fVolume, 1.0f);
    if (!m_hStream) return TRUE;  // applied when a stream opens
    MMRESULT r = midiStreamSetVolume(m_hStream, m_fVolume);
    if (r != MMSYSERR_NOERROR) {
        OnError(r);
        return FALSE;
    }
    return TRUE;
}

float MidiStreamPlayer::GetVolume() {
    CCsGuard guard(m_cs);
    return m_fVolume;
}

BOOL MidiStreamPlayer::IsPlaying() {
    CCsGuard guard(m_cs);
    return m_bPlaying;
}

int MidiStreamPlayer::GetState() {
    CCsGuard guard(m_cs);
    return m_nState;
}

// A percentage from 0 to 100; also 0 for a channel out of range and before the first Load.
DWORD MidiStreamPlayer::GetChannelVolume(int nChannel) {
    CCsGuard guard(m_cs);
    if (nChannel < 0 || static_cast<size_t>(nChannel) >= m_channelVolumes.size()) return 0;
    return m_channelVolumes[static_cast<size_t>(nChannel)];
}

// ---------------------------------------------------------------- callbacks

void MidiStreamPlayer::StreamCallback(HMIDISTRM, UINT uMsg, DWORD_PTR dwInstance, DWORD_PTR dwParam1,
                                      DWORD_PTR) {
    // The instance value is the object pointer that OpenStream passed to midiStreamOpen.
    MidiStreamPlayer* p = reinterpret_cast<MidiStreamPlayer*>(dwInstance);
    MIDIHDR* pHdr = reinterpret_cast<MIDIHDR*>(dwParam1);
    switch (uMsg) {
        case MOM_OPEN:
            p->OnOpen();
            break;
        case MOM_CLOSE:
            p->OnClose();
            break;
        case MOM_DONE:
            p->OnBufferDone(pHdr);
            break;
        case MOM_POSITIONCB:
            p->OnVolumeEvent(pHdr);
            break;
        default:
            break;
    }
}

// Refills and requeues the returned buffer. With both out, buffer 0 comes back: the count goes to
// 1, the refilled buffer is sent, the index moves to 1 and the count falls to 0.
void MidiStreamPlayer::OnBufferDone(MIDIHDR*) {
    CCsGuard guard(m_cs);
    // Buffers that come back while the stream is being closed must be neither counted nor
    // refilled.
    if (m_nState == STATE_CLOSING) return;
    ++m_nReturned;
    if (m_nState == STATE_ENDED) {
        if (m_nReturned > 1) {
            m_bPlaying = FALSE;
            // The stream stays open here: closing waits for this very thread. The next Play or
            // Stop, or the destructor, closes it.
            m_nState = STATE_CLOSING;
            m_bufferEvent.SetEvent();
        }
        return;
    }
    if (m_nState == STATE_STOPPING) {
        if (m_nReturned > 1) {
            m_nState = STATE_CLOSING;
            m_bufferEvent.SetEvent();
        }
        return;
    }
    // Buffers come back in the order they went out.
    MidiBuffer& buf = m_buffers[m_dwBufferIndex];
    m_dwProgress += buf.hdr.dwBytesRecorded;
    // The data pointer is null once FreeBuffers has run, and a buffer returned after a stop is not
    // filled again.
    if (!m_bPlaying || m_nReturned == 0 || !buf.hdr.lpData) return;
    buf.dwStartOffset = 0;
    buf.dwCapacity = kBufferSize;
    buf.dwFirstTick = 0;
    buf.dwUsed = 0;
    buf.dwSpanFlag = 0;
    int conv = FillBuffer(FALSE, buf);
    if (conv == CONVERT_OK) {
        buf.hdr.dwBytesRecorded = buf.dwUsed;
        MMRESULT r = midiStreamOut(m_hStream, &buf.hdr, sizeof(MIDIHDR));
        if (r == MMSYSERR_NOERROR) {
            m_dwBufferIndex = (m_dwBufferIndex + 1) % 2;
            --m_nReturned;
        } else {
            OnError(r);
        }
    } else if (conv == CONVERT_DONE) {
        // This buffer is not sent again and stays counted, so the return of the other one brings
        // the count to 2 and completes the end.
        m_nState = STATE_ENDED;
    }
}

// Runs when the stream reaches an event flagged in AddEventToBuffer, so a volume is recorded as it
// is played, not as it is converted. The recorded size is checked against one event before the
// subtraction, which could wrap otherwise.
void MidiStreamPlayer::OnVolumeEvent(MIDIHDR* pHdr) {
    CCsGuard guard(m_cs);
    const MidiBuffer* buf = nullptr;
    for (const MidiBuffer& b : m_buffers) {
        if (&b.hdr == pHdr) buf = &b;
    }
    // Only a live buffer of ours, and an event inside what it holds.
    if (!buf || !buf->hdr.lpData || pHdr->dwBytesRecorded < kMidiEventSize ||
        pHdr->dwOffset > pHdr->dwBytesRecorded - kMidiEventSize)
        return;
    DWORD event;
    MJ_ReadMidiEvent(reinterpret_cast<const BYTE*>(pHdr->lpData) + pHdr->dwOffset, nullptr, nullptr, &event);
    const DWORD status = event & 0xFF;
    if ((status & 0xF0) != 0xB0 || ((event >> 8) & 0xFF) != 7) return;
    // Scales 0 to 127 to a percentage, rounding down: 127 gives 100, 100 gives 78. The message
    // carries the channel in the low word and the percentage in the high word, so channel 2 at 78
    // is 0x004E0002.
    const DWORD percent = ((event >> 16) & 0x7F) * 100 / 127;
    const DWORD channel = status & 0x0F;
    m_channelVolumes[channel] = percent;
    if (m_pWindow && m_pWindow->IsWindow())
        m_pWindow->PostMessage(WM_MIDI_CHANNEL_VOLUME, reinterpret_cast<WPARAM>(this),
                               static_cast<LPARAM>(channel | percent << 16));
}
