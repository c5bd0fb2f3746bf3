// Picture flags (PIC_): the flag word of a PictureData. They travel as they
// stand through the .pps format.
#pragma once

#include "platform/base/WinTypes.h"

enum : DWORD {
    PIC_TRANSPARENT = 0x1,  // the transparent value is in force
    PIC_BLOCK = 0x2,        // indexed; the palette field holds a 32-byte block
    PIC_PALETTE = 0x4,      // indexed with a palette of 3-byte entries (red, green, blue)
    PIC_ALPHA = 0x8,        // 32-bit: the fourth byte counts; indexed: 2 bytes (index, alpha)
    PIC_DELAYS = 0x10,      // per-frame delay table present
    PIC_SLICE = 0x20,       // slice offsets present
    PIC_CHANGED = 0x200,    // changed mark (MarkChanged / SetFrame)
};
