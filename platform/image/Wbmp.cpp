// WBMP type 0: type and header bytes, width and height as multi-byte
// integers (7 bits a byte, high bit = more follows), then rows of bits padded
// to whole bytes, 1 white and 0 black.
#include "platform/image/ImageDecoder.h"

namespace {

bool ReadMultiByte(const uint8_t* p, size_t n, size_t* pPos, uint32_t* pValue) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {  // 28 bits is far above any size we take
        if (*pPos >= n) return false;
        const uint8_t b = p[(*pPos)++];
        v = v << 7 | (b & 0x7Fu);
        if (!(b & 0x80)) {
            *pValue = v;
            return true;
        }
    }
    return false;
}

}  // namespace

bool DecodeWbmp(const uint8_t* p, size_t n, PlatImage* pOut) {
    *pOut = PlatImage{};
    if (!p || n < 4 || p[0] != 0 || p[1] != 0) return false;
    size_t pos = 2;
    uint32_t w = 0, h = 0;
    if (!ReadMultiByte(p, n, &pos, &w) || !ReadMultiByte(p, n, &pos, &h)) return false;
    if (w == 0 || h == 0 || w > 65535 || h > 65535) return false;
    const size_t rowBytes = (w + 7) / 8;
    if (rowBytes * h > n - pos) return false;
    PlatImage img;
    img.nWidth = static_cast<int>(w);
    img.nHeight = static_cast<int>(h);
    img.nFrames = 1;
    img.bIndexed = true;
    img.palette = {0, 0, 0, 255, 255, 255};
    img.pixels.resize(static_cast<size_t>(w) * h);
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* row = p + pos + y * rowBytes;
        for (uint32_t x = 0; x < w; ++x)
            img.pixels[static_cast<size_t>(y) * w + x] =
                static_cast<uint8_t>((row[x / 8] >> (7 - x % 8)) & 1);
    }
    *pOut = std::move(img);
    return true;
}
