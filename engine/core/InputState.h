// Snapshot of the pointer and keyboard state that every input record carries
// (parameter 2 of an input event).
#pragma once

#include "platform/base/WinTypes.h"

class BlockPool;

struct InputState {
    LONG x;  // view coordinates
    LONG y;
    LONG dx;  // change at the last pointer message
    LONG dy;
    DWORD flags;  // 0x10 left, 0x20 right, 0x10000 hover reported, 0x80000 middle, 0x100000 key held
    DWORD hovered;
    DWORD focus;
    DWORD keyFlags;
    DWORD keyDown;
    DWORD keyUp;
    DWORD repeat;
    BYTE chars[4];
    BlockPool* pool;  // the snapshot pool; null after the window lost the focus
};
