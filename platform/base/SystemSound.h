// Short system sounds played from memory (WAVE bytes), in the shape of the
// Windows call that plays a sound resource. There is no sound device at this
// layer: the audio layer installs the player; without one nothing plays and
// the answer is FALSE, as on Windows when no device can play the sound.
#pragma once

#include <functional>

#include "platform/base/WinTypes.h"

#define SND_SYNC 0x0000u
#define SND_ASYNC 0x0001u
#define SND_NODEFAULT 0x0002u
#define SND_MEMORY 0x0004u
#define SND_LOOP 0x0008u
#define SND_NOSTOP 0x0010u

// The bytes must stay valid while the sound plays (SND_ASYNC): callers keep
// them for the life of the program, as a locked resource is. The length is
// passed with them, so the WAVE header's own sizes are never trusted.
BOOL PlatPlaySoundMemory(const BYTE* pData, DWORD dwLength, UINT fuSound);

typedef std::function<BOOL(const BYTE* pData, DWORD dwLength, UINT fuSound)> SystemSoundPlayer;
// An empty function removes the player.
void SetSystemSoundPlayer(SystemSoundPlayer player);
