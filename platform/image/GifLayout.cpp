/*
 * Walks the blocks of a GIF held in memory and gathers its canvas size and one delay per image,
 * without decoding pixels. A single cursor moves through header, colour tables, extensions and
 * images, and each length is checked against the bytes left before the cursor passes it. The
 * caller's layout is filled at the very end, so a failed scan leaves it at its defaults.
 */
#include <cstring>

#include "platform/image/ImageDecoder.h"

namespace {

// Steps over a chain of data sub-blocks ending in a zero-length block.
bool SkipSubBlocks(const uint8_t* p, size_t n, size_t* pPos) {
    size_t pos = *pPos;
    for (;;) {
        if (pos >= n) return false;
        const size_t len = p[pos++];
        if (len == 0) break;
        if (len > n - pos) return false;
        pos += len;
    }
    *pPos = pos;
    return true;
}

// Bit 7 marks a table as present, the low three bits size it: 0x87 gives 3 * (2 << 7) = 768 bytes,
// 0x07 gives 0.
size_t ColorTableBytes(uint8_t flags) {
    return (flags & 0x80) ? 3u * (2u << (flags & 7)) : 0;
}

}  // namespace

bool ScanGifLayout(const uint8_t* p, size_t n, GifLayout* pOut) {
    *pOut = GifLayout{};
    if (!p || n < 13 || (std::memcmp(p, "GIF87a", 6) != 0 && std::memcmp(p, "GIF89a", 6) != 0)) return false;
    GifLayout out;
    out.nWidth = p[6] | p[7] << 8;
    out.nHeight = p[8] | p[9] << 8;
    size_t pos = 13;
    const size_t global = ColorTableBytes(p[10]);
    if (global > n - pos) return false;
    pos += global;
    uint32_t delay = 0;  // of the graphic control block before the next image
    while (pos < n) {
        const uint8_t kind = p[pos++];
        if (kind == 0x3B) break;
        if (kind == 0x21) {
            if (pos >= n) return false;
            const uint8_t label = p[pos++];
            // Graphic control: size byte 4, packed byte, delay (2 bytes), index.
            if (label == 0xF9 && n - pos >= 5 && p[pos] >= 4)
                delay = static_cast<uint32_t>(p[pos + 2] | p[pos + 3] << 8);
            // pos still stands on the first size byte, so a control block read above is stepped
            // over here too.
            if (!SkipSubBlocks(p, n, &pos)) return false;
        } else if (kind == 0x2C) {
            if (n - pos < 9) return false;
            const size_t local = ColorTableBytes(p[pos + 8]);
            pos += 9;
            if (local > n - pos) return false;
            pos += local;
            if (pos >= n) return false;
            ++pos;  // LZW minimum code size
            if (!SkipSubBlocks(p, n, &pos)) return false;
            out.delays.push_back(delay);
            // A delay serves one image; a following image without its own control block records 0.
            delay = 0;
        } else {
            return false;
        }
    }
    *pOut = std::move(out);
    return true;
}
