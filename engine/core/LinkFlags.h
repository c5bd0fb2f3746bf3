// Child-link flags (LF_): which changes of the parent a linked child follows.
#pragma once

#include "platform/base/WinTypes.h"

enum : DWORD {
    LF_DESTROY = 0x1,
    LF_ROTATE = 0x2,
    LF_OPACITY = 0x8,
    LF_INPUT = 0x10,
    LF_REFRESH = 0x20,
    LF_SCALE = 0x40,
    LF_SIZE = 0x80,
    LF_VISIBILITY = 0x1000,
    LF_HIDDEN_BY_PARENT = 0x2000,
    LF_CLIP = 0x4000,
    LF_DEPTH = 0x8000,
    LF_MOVE = 0x10000,
    LF_FORWARD = 0x20000,
    LF_BINDINGS = 0x40000,
    LF_SHOW = 0x80000,
    LF_HIDE = 0x100000,
};
