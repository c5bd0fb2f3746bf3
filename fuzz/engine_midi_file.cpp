// Untrusted Standard MIDI Files through the player's reader and conversion on
// the fake stream backend: the song is played through, stopped and reopened,
// and played again. Every event handed to the stream must be a channel
// message or a tempo, and no stream may stay open, or be closed with buffers
// still queued, once the player is gone.
#include <cstdint>

#include "engine/core/MidiStreamPlayer.h"
#include "platform/audio/FakeMidiSystem.h"

namespace {

void CheckPlayed(const CFakeMidiStream& s) {
    for (const CFakeMidiStream::Played& p : s.played) {
        const DWORD type = MEVT_EVENTTYPE(p.dwEvent);
        if (type == 0) {
            const DWORD status = p.dwEvent & 0xFF;
            if (status < 0x80 || status >= 0xF0) __builtin_trap();
        } else if (type != (MEVT_TEMPO >> 24) || MEVT_EVENTPARM(p.dwEvent) == 0) {
            __builtin_trap();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CFakeMidiSystem* s_pSystem = [] {
        CFakeMidiSystem* p = new CFakeMidiSystem();
        SetMidiSystem(p);
        return p;
    }();
    if (size == 0) return 0;
    // The last byte chooses looping; the rest is the file.
    const BOOL bLoop = data[size - 1] & 1;
    {
        MidiStreamPlayer player;
        if (player.Load(data, static_cast<DWORD>(size - 1), nullptr)) {
            player.Play(bLoop);
            s_pSystem->Last()->ReturnBuffers(3000);
            CheckPlayed(*s_pSystem->Last());
            player.Stop(TRUE);
            player.Play(FALSE);
            if (s_pSystem->Last()) {
                s_pSystem->Last()->ReturnBuffers(3000);
                CheckPlayed(*s_pSystem->Last());
            }
        }
    }
    // Closed, and every buffer withdrawn first: the stream never saw freed data.
    if (s_pSystem->OpenCount() != 0) __builtin_trap();
    for (const auto& s : s_pSystem->streams) {
        if (s->nQueuedAtClose != 0) __builtin_trap();
    }
    s_pSystem->streams.clear();
    return 0;
}
