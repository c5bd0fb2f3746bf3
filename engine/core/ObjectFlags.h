// Object flags (OF_): the flag word of an object's geometry. Bits not named
// here are free for derived classes and other modules.
#pragma once

#include "platform/base/WinTypes.h"

enum : DWORD {
    OF_INPUT = 0x1,
    OF_CLIP = 0x2,
    OF_PIXEL_HIT = 0x4,
    OF_OPAQUE_ONLY = 0x8,
    OF_SMOOTH_ROTATE = 0x20,
    OF_TOPMOST = 0x40,
    OF_HIT_PROXY = 0x80,
    OF_FOCUSABLE = 0x100,
    OF_FOCUSED = 0x200,
    OF_CLIP_FOLLOWS = 0x400,
    OF_INVERT = 0x800,
    OF_DISABLED = 0x1000,
    OF_SMOOTH_SCALE = 0x4000,
    OF_CONFINE_CURSOR = 0x8000,
};
