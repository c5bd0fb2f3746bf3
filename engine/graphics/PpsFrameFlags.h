// Frame flags (PPSF_) of a .pps frame header.
#pragma once

#include "platform/base/WinTypes.h"

enum : WORD {
    PPSF_INDEXED = 0x1,
    PPSF_ALPHA = 0x4,  // an alpha plane follows the colour plane
    PPSF_RLE = 0x10,   // PPS_METHOD_BEST: colour plane run-length packed
    PPSF_ZLIB = 0x20,  // PPS_METHOD_BEST: colour plane zlib packed
    PPSF_XOR = 0x40,   // stored as XOR with the frame before
};
