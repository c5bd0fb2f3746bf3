// Reader and writer of .cur and .ico files (an icon directory of BMP images
// with an AND mask). Cursor files come from disk and are untrusted: the reader
// checks every count, offset and size against the file and refuses what it
// cannot read with a reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct CursorImage {
    int nWidth = 0;
    int nHeight = 0;
    int nHotX = 0;  // 0 for icons
    int nHotY = 0;
    // 0xAARRGGBB, rows top-down, alpha 0 where the AND mask is set.
    std::vector<uint32_t> pixels;
};

inline constexpr int kCurTypeIcon = 1;
inline constexpr int kCurTypeCursor = 2;

// Reads the image nearest to 32 x 32 of a file of the given type. Refused:
// a wrong header or type, more than 64 images, an entry outside the file,
// sizes above 256, bit depths other than 1, 4, 8, 24 and 32, compressed or
// PNG images. On failure answers false with *pReason set and leaves *pOut as
// it was.
bool ReadCurFile(const uint8_t* pData, size_t nLen, int nType, CursorImage* pOut, std::string* pReason);

// A one-image file of 32-bit pixels with an AND mask made from alpha 0.
std::vector<uint8_t> WriteCurFile(const CursorImage& image, int nType);
// The same with several images (an icon at several sizes); empty when there
// are none or more than the reader takes, or one of them is not a picture.
std::vector<uint8_t> WriteCurFile(const std::vector<CursorImage>& images, int nType);
