#include "platform/audio/MidiStream.h"

#include <atomic>

#include "platform/audio/MidiStreamDevice.h"

namespace {

std::atomic<IMidiSystem*> g_pSystem{nullptr};

// Checks shared by every backend, so that each sees only sound headers.
MMRESULT CheckHeader(HMIDISTRM hStream, const MIDIHDR* pHdr, UINT cb) {
    if (!hStream) return MMSYSERR_INVALHANDLE;
    if (!pHdr || cb < sizeof(MIDIHDR) || !pHdr->lpData) return MMSYSERR_INVALPARAM;
    return MMSYSERR_NOERROR;
}

}  // namespace

void MJ_WriteMidiEvent(BYTE* p, DWORD dwDelta, DWORD dwStreamId, DWORD dwEvent) {
    const DWORD words[3] = {dwDelta, dwStreamId, dwEvent};
    for (int w = 0; w < 3; ++w) {
        for (int b = 0; b < 4; ++b) p[w * 4 + b] = static_cast<BYTE>(words[w] >> (8 * b));
    }
}

void MJ_ReadMidiEvent(const BYTE* p, DWORD* pdwDelta, DWORD* pdwStreamId, DWORD* pdwEvent) {
    DWORD words[3];
    for (int w = 0; w < 3; ++w) {
        words[w] = 0;
        for (int b = 0; b < 4; ++b) words[w] |= static_cast<DWORD>(p[w * 4 + b]) << (8 * b);
    }
    if (pdwDelta) *pdwDelta = words[0];
    if (pdwStreamId) *pdwStreamId = words[1];
    if (pdwEvent) *pdwEvent = words[2];
}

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
    if (cMidi != 1) return MMSYSERR_INVALPARAM;
    if (fdwOpen != CALLBACK_FUNCTION || !pfnCallback) return MMSYSERR_INVALFLAG;
    UINT device = puDeviceId ? *puDeviceId : MIDI_MAPPER;
    if (device != MIDI_MAPPER && device != 0) return MMSYSERR_BADDEVICEID;
    IMidiStream* p = nullptr;
    MMRESULT r = GetMidiSystem()->Open(&p, device, pfnCallback, dwInstance);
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
    if (bSet == bGet || (dwProperty & ~(MIDIPROP_SET | MIDIPROP_GET)) != MIDIPROP_TIMEDIV)
        return MMSYSERR_INVALPARAM;
    MIDIPROPTIMEDIV* pProp = reinterpret_cast<MIDIPROPTIMEDIV*>(lpPropData);
    if (pProp->cbStruct != sizeof(MIDIPROPTIMEDIV)) return MMSYSERR_INVALPARAM;
    if (bSet) return hStream->SetTimeDivision(pProp->dwTimeDiv);
    pProp->dwTimeDiv = hStream->GetTimeDivision();
    return MMSYSERR_NOERROR;
}

MMRESULT midiStreamOut(HMIDISTRM hStream, MIDIHDR* pHdr, UINT cbMidiHdr) {
    MMRESULT r = CheckHeader(hStream, pHdr, cbMidiHdr);
    if (r != MMSYSERR_NOERROR) return r;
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
    MMRESULT r = CheckHeader(hStream, pHdr, cbMidiHdr);
    return r != MMSYSERR_NOERROR ? r : hStream->UnprepareHeader(pHdr);
}

MMRESULT midiOutReset(HMIDISTRM hStream) {
    return hStream ? hStream->Reset() : MMSYSERR_INVALHANDLE;
}
