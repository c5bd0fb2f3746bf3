/*
 * Gives the rest of the program the Windows midiStream calls on top of a replaceable backend. Each
 * call checks its arguments here and then goes straight to the stream object that the handle
 * points to; only open and close ask the current system. The event reader and writer fix the byte
 * layout of a buffer, which the code that fills it and the backend that plays it must share.
 */
#include "platform/audio/MidiStream.h"

#include <atomic>

#include "platform/audio/MidiStreamDevice.h"

namespace {

// Null stands for the default system. The pointer is not owned, so an installed system must
// outlive its use.
std::atomic<IMidiSystem*> g_pSystem{nullptr};

// Checks shared by every backend, so that each sees only sound headers.
MMRESULT CheckHeader(HMIDISTRM hStream, const MIDIHDR* pHdr, UINT cb) {
    // The handle is tested first, so a null handle with a bad header answers MMSYSERR_INVALHANDLE.
    if (!hStream) return MMSYSERR_INVALHANDLE;
    if (!pHdr || cb < sizeof(MIDIHDR) || !pHdr->lpData) return MMSYSERR_INVALPARAM;
    return MMSYSERR_NOERROR;
}

}  // namespace

namespace {

// Written out byte by byte so that the compiler makes each one a single word access.
void PutLe32(BYTE* p, DWORD v) {
    // Lowest byte first: 0x00643C90 is stored as 90 3C 64 00.
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
    p[2] = static_cast<BYTE>(v >> 16);
    p[3] = static_cast<BYTE>(v >> 24);
}

DWORD GetLe32(const BYTE* p) {
    // The casts come before the shifts because a BYTE would be promoted to int, where a top byte
    // of 0x80 or more does not fit after a shift by 24.
    return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16 |
           static_cast<DWORD>(p[3]) << 24;
}

}  // namespace

// Writes 12 bytes at p, which needs no alignment: the delta, the stream id, then the event.
void MJ_WriteMidiEvent(BYTE* p, DWORD dwDelta, DWORD dwStreamId, DWORD dwEvent) {
    PutLe32(p, dwDelta);
    PutLe32(p + 4, dwStreamId);
    PutLe32(p + 8, dwEvent);
}

// A null output pointer skips that field.
void MJ_ReadMidiEvent(const BYTE* p, DWORD* pdwDelta, DWORD* pdwStreamId, DWORD* pdwEvent) {
    if (pdwDelta) *pdwDelta = GetLe32(p);
    if (pdwStreamId) *pdwStreamId = GetLe32(p + 4);
    if (pdwEvent) *pdwEvent = GetLe32(p + 8);
}

// Streams already open keep working through their own objects, but midiStreamClose asks the system
// installed at that moment. Switch only when no stream is open.
void SetMidiSystem(IMidiSystem* pSystem) {
    g_pSystem.store(pSystem);
}

IMidiSystem* GetMidiSystem() {
    IMidiSystem* p = g_pSystem.load();
    return p ? p : MJ_GetDefaultMidiSystem();
}

MMRESULT midiStreamOpen(HMIDISTRM* phStream, UINT* puDeviceId, DWORD cMidi, MIDISTREAMPROC pfnCallback,
                        DWORD_PTR dwInstance, DWORD fdwOpen) {
    if (!phStream) return MMSYSERR_INVALPARAM;
    *phStream = nullptr;
    // The caller's handle is already null here, so it stays null on any failure below.
    if (cMidi != 1) return MMSYSERR_INVALPARAM;
    if (fdwOpen != CALLBACK_FUNCTION || !pfnCallback) return MMSYSERR_INVALFLAG;
    UINT device = puDeviceId ? *puDeviceId : MIDI_MAPPER;
    if (device != MIDI_MAPPER && device != 0) return MMSYSERR_BADDEVICEID;
    IMidiStream* p = nullptr;
    MMRESULT r = GetMidiSystem()->Open(&p, device, pfnCallback, dwInstance);
    // The handle is stored only after Open returns. A callback that runs during Open, as the
    // fake's MOM_OPEN does, must use the stream it is passed.
    if (r == MMSYSERR_NOERROR) *phStream = p;
    return r;
}

MMRESULT midiStreamClose(HMIDISTRM hStream) {
    if (!hStream) return MMSYSERR_INVALHANDLE;
    return GetMidiSystem()->Close(hStream);
}

MMRESULT midiStreamProperty(HMIDISTRM hStream, LPBYTE lpPropData, DWORD dwProperty) {
    if (!hStream) return MMSYSERR_INVALHANDLE;
    if (!lpPropData) return MMSYSERR_INVALPARAM;
    const bool bSet = (dwProperty & MIDIPROP_SET) != 0, bGet = (dwProperty & MIDIPROP_GET) != 0;
    // Exactly one of set and get must be given, and the remaining bits must name the time
    // division, the one property handled.
    if (bSet == bGet || (dwProperty & ~(MIDIPROP_SET | MIDIPROP_GET)) != MIDIPROP_TIMEDIV)
        return MMSYSERR_INVALPARAM;
    MIDIPROPTIMEDIV* pProp = reinterpret_cast<MIDIPROPTIMEDIV*>(lpPropData);
    // The caller fills in cbStruct for a get as well as for a set.
    if (pProp->cbStruct != sizeof(MIDIPROPTIMEDIV)) return MMSYSERR_INVALPARAM;
    if (bSet) return hStream->SetTimeDivision(pProp->dwTimeDiv);
    pProp->dwTimeDiv = hStream->GetTimeDivision();
    return MMSYSERR_NOERROR;
}

MMRESULT midiStreamOut(HMIDISTRM hStream, MIDIHDR* pHdr, UINT cbMidiHdr) {
    MMRESULT r = CheckHeader(hStream, pHdr, cbMidiHdr);
    if (r != MMSYSERR_NOERROR) return r;
    // Backends read up to dwBytesRecorded, so it must not pass the end of the buffer. Preparing
    // does not check it, which lets a buffer be filled after it is prepared.
    if (pHdr->dwBytesRecorded > pHdr->dwBufferLength) return MMSYSERR_INVALPARAM;
    return hStream->Out(pHdr);
}

MMRESULT midiStreamRestart(HMIDISTRM hStream) {
    return hStream ? hStream->Restart() : MMSYSERR_INVALHANDLE;
}

MMRESULT midiStreamPause(HMIDISTRM hStream) {
    return hStream ? hStream->Pause() : MMSYSERR_INVALHANDLE;
}

MMRESULT midiStreamStop(HMIDISTRM hStream) {
    return hStream ? hStream->Stop() : MMSYSERR_INVALHANDLE;
}

MMRESULT midiOutPrepareHeader(HMIDISTRM hStream, MIDIHDR* pHdr, UINT cbMidiHdr) {
    MMRESULT r = CheckHeader(hStream, pHdr, cbMidiHdr);
    return r != MMSYSERR_NOERROR ? r : hStream->PrepareHeader(pHdr);
}

MMRESULT midiOutUnprepareHeader(HMIDISTRM hStream, MIDIHDR* pHdr, UINT cbMidiHdr) {
    // The check wants lpData too, so unprepare a header before clearing its buffer pointer.
    MMRESULT r = CheckHeader(hStream, pHdr, cbMidiHdr);
    return r != MMSYSERR_NOERROR ? r : hStream->UnprepareHeader(pHdr);
}

MMRESULT midiOutReset(HMIDISTRM hStream) {
    return hStream ? hStream->Reset() : MMSYSERR_INVALHANDLE;
}

// Out-of-range values are refused, not clamped: 1.5 answers MMSYSERR_INVALPARAM and the old volume
// stays.
MMRESULT midiStreamSetVolume(HMIDISTRM hStream, float fVolume) {
    if (!hStream) return MMSYSERR_INVALHANDLE;
    // Written so that NaN fails too.
    if (!(fVolume >= 0.0f && fVolume <= 1.0f)) return MMSYSERR_INVALPARAM;
    return hStream->SetVolume(fVolume);
}
