// PNG writing through SDL2_image, for review pictures and screenshots made by
// tools: 32-bit pixels in, a whole PNG file image out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Encodes w x h pixels (blue, green, red, alpha; rows top-down, no padding)
// as an 8-bit RGBA PNG into pOut (replaced). False, with pOut empty, for an
// empty or oversized picture or when the library fails.
bool PlatEncodePng(const uint8_t* pBgra, int nWidth, int nHeight, std::vector<uint8_t>* pOut);
