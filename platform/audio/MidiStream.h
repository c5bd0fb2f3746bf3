// MIDI streams in the shape of the Windows multimedia calls: a stream is
// opened with a callback, given its time division, fed prepared buffers of
// 12-byte events {delta ticks, stream id, event word} and started, paused,
// stopped and closed. Played buffers come back through the callback (MOM_DONE);
// events flagged MEVT_F_CALLBACK report their place as they play
// (MOM_POSITIONCB). The backend is process-wide and replaceable: the default
// plays on a thread of its own into FluidSynth (or a null sink when no synth
// can start); tests install CFakeMidiSystem.
#pragma once

#include "platform/base/WinTypes.h"

typedef UINT MMRESULT;

enum : MMRESULT {
    MMSYSERR_NOERROR = 0,
    MMSYSERR_ERROR = 1,
    MMSYSERR_BADDEVICEID = 2,
    MMSYSERR_INVALHANDLE = 5,
    MMSYSERR_NOMEM = 7,
    MMSYSERR_INVALFLAG = 10,
    MMSYSERR_INVALPARAM = 11,
    MIDIERR_UNPREPARED = 64,
    MIDIERR_STILLPLAYING = 65,
};

// Callback messages.
enum : UINT {
    MOM_OPEN = 967,
    MOM_CLOSE = 968,
    MOM_DONE = 969,
    MOM_POSITIONCB = 970,
};

enum : UINT { MIDI_MAPPER = 0xFFFFFFFFu };
enum : DWORD { CALLBACK_FUNCTION = 0x00030000u };

// Header flags.
enum : DWORD {
    MHDR_DONE = 0x1,
    MHDR_PREPARED = 0x2,
    MHDR_INQUEUE = 0x4,
    MHDR_ISSTRM = 0x8,
};

// Event words: type in the top byte, flags in its two high bits.
enum : DWORD {
    MEVT_F_SHORT = 0x00000000u,
    MEVT_F_LONG = 0x80000000u,
    MEVT_F_CALLBACK = 0x40000000u,
    MEVT_SHORTMSG = 0x00000000u,
    MEVT_TEMPO = 0x01000000u,
    MEVT_NOP = 0x02000000u,
};
inline DWORD MEVT_EVENTTYPE(DWORD dwEvent) {
    return (dwEvent >> 24) & 0x3F;
}
inline DWORD MEVT_EVENTPARM(DWORD dwEvent) {
    return dwEvent & 0x00FFFFFFu;
}

// Properties.
enum : DWORD {
    MIDIPROP_SET = 0x80000000u,
    MIDIPROP_GET = 0x40000000u,
    MIDIPROP_TIMEDIV = 0x00000001u,
};

struct MIDIPROPTIMEDIV {
    DWORD cbStruct;
    DWORD dwTimeDiv;
};

struct MIDIHDR {
    LPSTR lpData;
    DWORD dwBufferLength;
    DWORD dwBytesRecorded;  // event bytes in the buffer
    DWORD_PTR dwUser;
    DWORD dwFlags;
    MIDIHDR* lpNext;
    DWORD_PTR reserved;
    DWORD dwOffset;  // set before MOM_POSITIONCB: the playing event's byte offset
    DWORD_PTR dwReserved[8];
};

constexpr size_t kMidiEventSize = 12;

// Stream events are little-endian words; these read and write one at p.
void MJ_WriteMidiEvent(BYTE* p, DWORD dwDelta, DWORD dwStreamId, DWORD dwEvent);
void MJ_ReadMidiEvent(const BYTE* p, DWORD* pdwDelta, DWORD* pdwStreamId, DWORD* pdwEvent);

class IMidiStream;
typedef IMidiStream* HMIDISTRM;

// Called on the stream's own thread for MOM_DONE and MOM_POSITIONCB (parameter
// 1 = the header) and on the calling thread for MOM_OPEN and MOM_CLOSE.
typedef void (*MIDISTREAMPROC)(HMIDISTRM hStream, UINT uMsg, DWORD_PTR dwInstance, DWORD_PTR dwParam1,
                               DWORD_PTR dwParam2);

// One open stream. Unpreparing a header that is still queued withdraws it
// without a callback, and closing forgets every header without touching it, so
// that once either call returns the stream never touches the header or its
// data again.
class IMidiStream {
public:
    virtual ~IMidiStream() = default;
    virtual MMRESULT SetTimeDivision(DWORD dwTimeDiv) = 0;
    virtual DWORD GetTimeDivision() = 0;
    virtual MMRESULT PrepareHeader(MIDIHDR* pHdr) = 0;
    virtual MMRESULT UnprepareHeader(MIDIHDR* pHdr) = 0;
    virtual MMRESULT Out(MIDIHDR* pHdr) = 0;
    virtual MMRESULT Restart() = 0;
    virtual MMRESULT Pause() = 0;
    // Returns every queued buffer and sets the position back to 0, paused.
    virtual MMRESULT Stop() = 0;
    // Silences every channel and returns every queued buffer.
    virtual MMRESULT Reset() = 0;
    // Output loudness, 0.0 silent to 1.0 full (as loud as an unset stream).
    virtual MMRESULT SetVolume(float fVolume) = 0;
};

class IMidiSystem {
public:
    virtual ~IMidiSystem() = default;
    // Opens a paused stream and sends MOM_OPEN.
    virtual MMRESULT Open(IMidiStream** ppStream, UINT uDevice, MIDISTREAMPROC pfnCallback,
                          DWORD_PTR dwInstance) = 0;
    // Sends MOM_CLOSE; no other callback of the stream runs after it returns.
    virtual MMRESULT Close(IMidiStream* pStream) = 0;
};

// Null restores the default backend. The caller keeps ownership.
void SetMidiSystem(IMidiSystem* pSystem);
IMidiSystem* GetMidiSystem();

MMRESULT midiStreamOpen(HMIDISTRM* phStream, UINT* puDeviceId, DWORD cMidi, MIDISTREAMPROC pfnCallback,
                        DWORD_PTR dwInstance, DWORD fdwOpen);
MMRESULT midiStreamClose(HMIDISTRM hStream);
// lpPropData is a MIDIPROPTIMEDIV; only MIDIPROP_TIMEDIV is known.
MMRESULT midiStreamProperty(HMIDISTRM hStream, LPBYTE lpPropData, DWORD dwProperty);
MMRESULT midiStreamOut(HMIDISTRM hStream, MIDIHDR* pHdr, UINT cbMidiHdr);
MMRESULT midiStreamRestart(HMIDISTRM hStream);
MMRESULT midiStreamPause(HMIDISTRM hStream);
MMRESULT midiStreamStop(HMIDISTRM hStream);
MMRESULT midiOutPrepareHeader(HMIDISTRM hStream, MIDIHDR* pHdr, UINT cbMidiHdr);
MMRESULT midiOutUnprepareHeader(HMIDISTRM hStream, MIDIHDR* pHdr, UINT cbMidiHdr);
MMRESULT midiOutReset(HMIDISTRM hStream);
// fVolume from 0.0 to 1.0; anything else is refused.
MMRESULT midiStreamSetVolume(HMIDISTRM hStream, float fVolume);
