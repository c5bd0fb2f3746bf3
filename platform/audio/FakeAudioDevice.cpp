/*
 * Keeps a table of channels by handle and a text log that tests can compare. Methods that log do
 * so before they look up the handle or check the state, so refused calls appear too, except that
 * StreamCreateMemory logs nothing when the device is closed or the input is empty. GetVolume,
 * ChannelIsActive and Finish leave no entry. Time never passes here: a playing channel stays so
 * until a call or Finish changes it.
 */
#include "platform/audio/FakeAudioDevice.h"

#include <cstring>

namespace {

std::string Line(const char* op, DWORD h) {
    return std::string(op) + " " + std::to_string(h);
}

}  // namespace

BOOL CFakeAudioDevice::Init(int, DWORD, DWORD, HWND) {
    calls.push_back("init");
    if (!bInitResult) return FALSE;
    ++nInit;
    return TRUE;
}

BOOL CFakeAudioDevice::Start() {
    calls.push_back("start");
    return nInit > 0 ? TRUE : FALSE;
}

BOOL CFakeAudioDevice::Stop() {
    calls.push_back("stopall");
    // The streams stay in the table, so their handles can still be played, from the start.
    for (auto& kv : channels) kv.second.dwState = AUDIO_ACTIVE_STOPPED;
    return nInit > 0 ? TRUE : FALSE;
}

BOOL CFakeAudioDevice::Free() {
    calls.push_back("free");
    if (nInit == 0) return FALSE;
    // After two Inits the first Free keeps the streams and the second drops them. m_dwNext is not
    // reset, so old handles do not match streams of a later Init.
    if (--nInit == 0) channels.clear();
    return TRUE;
}

BOOL CFakeAudioDevice::SetVolume(float f) {
    calls.push_back("volume");
    fVolume = f;
    return TRUE;
}

float CFakeAudioDevice::GetVolume() {
    return nInit > 0 ? fVolume : -1.0f;
}

DWORD CFakeAudioDevice::StreamCreateMemory(const void* pData, DWORD dwLength, DWORD) {
    const BYTE* p = static_cast<const BYTE*>(pData);
    if (nInit == 0 || !p || dwLength == 0) return 0;
    // The length test keeps memcmp inside the caller's bytes; with the prefix "BAD", the two bytes
    // "BA" are accepted.
    if (!strRefusePrefix.empty() && dwLength >= strRefusePrefix.size() &&
        std::memcmp(p, strRefusePrefix.data(), strRefusePrefix.size()) == 0) {
        calls.push_back("create 0");
        return 0;
    }
    DWORD h = m_dwNext++;
    channels[h].bytes.assign(p, p + dwLength);
    calls.push_back(Line("create", h));
    return h;
}

BOOL CFakeAudioDevice::StreamFree(DWORD h) {
    calls.push_back(Line("free", h));
    return channels.erase(h) ? TRUE : FALSE;
}

BOOL CFakeAudioDevice::ChannelPlay(DWORD h, BOOL bRestart) {
    calls.push_back(Line("play", h) + (bRestart ? " 1" : " 0"));
    Channel* c = Find(h);
    if (!c) return FALSE;
    // Resuming is not a start: play, pause, play without restart leaves nStarts at 1, and a play
    // with restart then makes it 2.
    if (c->dwState == AUDIO_ACTIVE_STOPPED || bRestart) ++c->nStarts;
    c->dwState = AUDIO_ACTIVE_PLAYING;
    return TRUE;
}

BOOL CFakeAudioDevice::ChannelPause(DWORD h) {
    calls.push_back(Line("pause", h));
    Channel* c = Find(h);
    if (!c || c->dwState == AUDIO_ACTIVE_STOPPED) return FALSE;
    c->dwState = AUDIO_ACTIVE_PAUSED;
    return TRUE;
}

BOOL CFakeAudioDevice::ChannelStop(DWORD h) {
    calls.push_back(Line("stop", h));
    Channel* c = Find(h);
    if (!c) return FALSE;
    c->dwState = AUDIO_ACTIVE_STOPPED;
    return TRUE;
}

DWORD CFakeAudioDevice::ChannelIsActive(DWORD h) {
    Channel* c = Find(h);
    // An unknown or freed handle reads the same as a stopped channel.
    return c ? c->dwState : AUDIO_ACTIVE_STOPPED;
}

BOOL CFakeAudioDevice::ChannelSetAttribute(DWORD h, DWORD dwAttrib, float fValue) {
    calls.push_back(Line("attrib", h) + " " + std::to_string(dwAttrib));
    Channel* c = Find(h);
    if (!c || dwAttrib != AUDIO_ATTRIB_VOL) return FALSE;
    c->fVolume = fValue;
    return TRUE;
}

void CFakeAudioDevice::Finish(DWORD h) {
    if (Channel* c = Find(h)) c->dwState = AUDIO_ACTIVE_STOPPED;
}

CFakeAudioDevice::Channel* CFakeAudioDevice::Find(DWORD h) {
    auto it = channels.find(h);
    // Map entries do not move, so the pointer holds until this stream is erased.
    return it == channels.end() ? nullptr : &it->second;
}
