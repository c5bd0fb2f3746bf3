// Packing methods of a .pps file (PPS_METHOD_, header byte 3).
#pragma once

enum : int {
    PPS_METHOD_RAW = 1,         // the unpacked frame whole as the colour plane
    PPS_METHOD_EMPTY = 2,       // empty planes: the reader makes no pixels
    PPS_METHOD_RLE = 3,         // run-length colour and alpha planes
    PPS_METHOD_RLE_ZALPHA = 4,  // run-length colour plane, zlib alpha plane
    PPS_METHOD_ZLIB = 5,        // zlib colour and alpha planes
    PPS_METHOD_BEST = 6,        // the smaller of run-length and zlib colour plane, zlib alpha plane
};
