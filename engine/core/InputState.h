// Snapshot of the pointer and keyboard state that every input record carries
// (parameter 2 of an input event).
#pragma once

#include "engine/core/EngineMsg.h"
#include "engine/core/InputFlags.h"
#include "platform/base/WinTypes.h"

class BlockPool;

struct InputState {
    LONG x;  // view coordinates
    LONG y;
    LONG dx;  // change at the last pointer message
    LONG dy;
    DWORD flags;  // INPUT_ flags
    DWORD hovered;
    DWORD focus;
    DWORD keyFlags;
    DWORD keyDown;
    DWORD keyUp;
    DWORD repeat;
    BYTE chars[4];
    BlockPool* pool;  // the snapshot pool; null after the window lost the focus
};

// The snapshot an input event record carries in parameter 2.
inline const InputState* StateOf(const MsgRecord* pRecord) {
    return reinterpret_cast<const InputState*>(pRecord->param2);
}
