// Plays one Standard MIDI File through a MIDI stream. The tracks are merged by
// time and converted, buffer by buffer, into two 1024-byte stream buffers that
// the stream plays in turn and hands back to be refilled; a song may loop, and
// main-volume changes are reported to a window as they play.
//
// Threads: the buffer-done and position callbacks run on the stream's thread,
// everything else on the caller's (the user-interface) thread. One lock guards
// all the state they share; it is never held while the stream is closed or
// while Stop waits for the buffers to come back.
#pragma once

#include <vector>

#include "platform/audio/MidiStream.h"
#include "platform/base/Sync.h"
#include "platform/base/WinTypes.h"

// Conversion results.
enum : int {
    CONVERT_OK = 0,
    CONVERT_CORRUPT = -101,
    CONVERT_STUCK = -102,
    CONVERT_DONE = -103,
    CONVERT_BUFFER_FULL = -104,
    CONVERT_META_SKIP = -105,
};

// wParam = the player, lParam = channel | volume percent << 16.
enum : UINT { WM_MIDI_CHANNEL_VOLUME = 1047 };

// The window that hears of main-volume changes; the window layer gives it.
class IMidiNotifyWindow {
public:
    virtual ~IMidiNotifyWindow() = default;
    virtual BOOL IsWindow() = 0;
    // Called on the stream's thread: it must post, never send.
    virtual BOOL PostMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) = 0;
};

struct MidiTrack {
    DWORD dwFlags;         // bit 0: the track has ended
    DWORD dwLength;        // from the chunk header
    size_t nStart;         // offset of the first event byte in the file image
    size_t nCursor;        // offset of the next byte
    DWORD dwNextTick;      // absolute tick of the next event
    BYTE byRunningStatus;  // 0 when none
};

struct MidiEvent {
    DWORD dwTick;  // absolute
    BYTE byStatus;
    BYTE byData1;  // or the meta type
    BYTE byData2;
    DWORD dwLength;     // 2 or 3 for channel messages, else the data length
    const BYTE* pData;  // SysEx and meta data, inside the file image
};

struct MidiBuffer {
    MIDIHDR hdr;
    DWORD dwStartOffset;
    DWORD dwCapacity;
    DWORD dwUsed;
    DWORD dwFirstTick;  // the last tick when the buffer's first event was written
    DWORD dwSpanFlag;
};

class MidiStreamPlayer {
public:
    static constexpr DWORD kBufferSize = 1024;
    static constexpr DWORD kStopWaitMs = 2000;

    MidiStreamPlayer();
    virtual ~MidiStreamPlayer();
    MidiStreamPlayer(const MidiStreamPlayer&) = delete;
    MidiStreamPlayer& operator=(const MidiStreamPlayer&) = delete;

    // Parses a copy of the file, opens the stream and queues the first two
    // buffers (the stream stays paused). Fails when a song is loaded already;
    // a failure keeps nothing.
    BOOL Load(const BYTE* pImage, DWORD dwSize, IMidiNotifyWindow* pWindow);
    BOOL Play(BOOL bLoop);
    void Pause();
    void Resume();
    BOOL Stop(BOOL bReopen);
    BOOL IsPlaying();
    // Output volume 0.0 (silent) to 1.0 (full), kept for every stream the
    // player opens; above 1.0 counts as 1.0, below 0 or NaN is refused.
    BOOL SetVolume(float fVolume);
    float GetVolume();

    // State values.
    enum : int { STATE_NORMAL = 0, STATE_STOPPING = 100, STATE_CLOSING = 200, STATE_ENDED = 300 };
    int GetState();
    DWORD GetDivision() const { return m_dwDivision; }
    DWORD GetTrackCount() const { return m_dwTrackCount; }
    // Main volume of a MIDI channel in percent.
    DWORD GetChannelVolume(int nChannel);
    BOOL IsLoaded() const { return !m_image.empty(); }

    static void StreamCallback(HMIDISTRM hStream, UINT uMsg, DWORD_PTR dwInstance, DWORD_PTR dwParam1,
                               DWORD_PTR dwParam2);

protected:
    virtual void OnError(MMRESULT) {}
    virtual void OnParseError(int /*nTrack*/, const char* /*pszText*/) {}
    virtual void OnOpen() {}
    virtual void OnClose() {}
    virtual void OnBufferDone(MIDIHDR* pHdr);
    virtual void OnVolumeEvent(MIDIHDR* pHdr);
    // Waits for the stop's buffers; TRUE when they came back in time.
    virtual BOOL WaitForBufferReturn(DWORD dwMs);

    DWORD m_dwTempoPercent;  // tempo words are written as tempo x 100 / percentage

private:
    BOOL ParseImage(const std::vector<BYTE>& image);
    BOOL ReadVarLength(MidiTrack& track, DWORD* pdwValue);
    BOOL ReadTrackEvent(int nTrack, MidiEvent* pEvent);
    int FillBuffer(BOOL bFirst, MidiBuffer& buf);
    int AddEventToBuffer(MidiEvent& ev, MidiBuffer& buf);
    DWORD TempoWord(DWORD dwTempo) const;
    BOOL OpenStream();
    void CloseStream();
    void FreeBuffers();
    BOOL Rewind();
    BOOL StopLocked(BOOL bReopen);
    void ResumeLocked();
    void Unload();

    CCriticalSection m_cs;
    std::vector<BYTE> m_image;  // the whole file; empty until loaded
    DWORD m_dwFormat;
    DWORD m_dwTrackCount;
    DWORD m_dwDivision;
    BOOL m_bPlaying;
    HMIDISTRM m_hStream;
    DWORD m_dwProgress;  // event bytes played so far
    BOOL m_bLoop;
    DWORD m_dwLastTick;  // tick of the last event written into a buffer
    DWORD m_dwEndTick;   // tick of the last End of Track met since the song's start
    DWORD m_dwSpanLimit;
    DWORD m_dwTempo;
    BOOL m_bRestateTempo;
    BOOL m_bPrepared;
    DWORD m_dwBufferIndex;
    UINT m_uDevice;
    int m_nReturned;  // buffers handed back and not yet queued again
    BOOL m_bPaused;
    int m_nState;
    CEvent m_bufferEvent;
    IMidiNotifyWindow* m_pWindow;
    float m_fVolume;
    std::vector<MidiTrack> m_tracks;
    std::vector<DWORD> m_channelVolumes;
    std::vector<MidiBuffer> m_buffers;
    DWORD m_dwConvFlags;  // bit 0 every track ended; bit 1 a read failed; bit 2 an event waits
    MidiEvent m_pending;
};
