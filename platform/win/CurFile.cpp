#include "platform/win/CurFile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Layout: a 6-byte directory header {reserved 0, type, count}, count 16-byte
// entries {width, height, colours, reserved, hot x or planes, hot y or bits,
// bytes, offset}, each image a BITMAPINFOHEADER (height counts both masks),
// a palette for 8 bits or fewer, the colour rows and the AND rows, bottom-up,
// each row padded to 4 bytes.
constexpr size_t kDirHeader = 6;
constexpr size_t kDirEntry = 16;
constexpr size_t kBmpHeader = 40;
constexpr int kMaxImages = 64;
constexpr int kMaxSide = 256;

uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
int32_t I32(const uint8_t* p) {
    return static_cast<int32_t>(U32(p));
}
void Put16(std::vector<uint8_t>* out, uint32_t v) {
    out->push_back(static_cast<uint8_t>(v & 0xFF));
    out->push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}
void Put32(std::vector<uint8_t>* out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

bool Fail(std::string* pReason, const char* reason) {
    if (pReason) *pReason = reason;
    return false;
}

}  // namespace

bool ReadCurFile(const uint8_t* pData, size_t nLen, int nType, CursorImage* pOut, std::string* pReason) {
    if (!pData || !pOut || nLen < kDirHeader) return Fail(pReason, "file too short");
    int type = U16(pData + 2);
    if (U16(pData) != 0 || (type != kCurTypeIcon && type != kCurTypeCursor))
        return Fail(pReason, "not an icon or cursor file");
    if (type != nType)
        return Fail(pReason, nType == kCurTypeCursor ? "not a cursor file" : "not an icon file");
    int count = U16(pData + 4);
    if (count == 0) return Fail(pReason, "no images");
    if (count > kMaxImages) return Fail(pReason, "too many images");
    if (nLen < kDirHeader + kDirEntry * static_cast<size_t>(count))
        return Fail(pReason, "directory outside the file");

    // The image nearest to the 32 x 32 of a standard cursor.
    const uint8_t* entry = nullptr;
    int bestScore = 0;
    for (int i = 0; i < count; ++i) {
        const uint8_t* e = pData + kDirHeader + kDirEntry * static_cast<size_t>(i);
        int w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256;
        int score = std::abs(w - 32) + std::abs(h - 32);
        if (!entry || score < bestScore) {
            entry = e;
            bestScore = score;
        }
    }
    uint32_t size = U32(entry + 8), offset = U32(entry + 12);
    if (offset > nLen || size > nLen - offset) return Fail(pReason, "image outside the file");
    const uint8_t* img = pData + offset;
    if (size >= 4 && memcmp(img, "\x89PNG", 4) == 0) return Fail(pReason, "PNG images are not supported");
    if (size < kBmpHeader) return Fail(pReason, "image header cut short");
    uint32_t headerSize = U32(img);
    if (headerSize < kBmpHeader || headerSize > size) return Fail(pReason, "bad image header");
    int32_t width = I32(img + 4), height2 = I32(img + 8);
    int bits = U16(img + 14);
    uint32_t compression = U32(img + 16), colorsUsed = U32(img + 32);
    if (compression != 0) return Fail(pReason, "compressed images are not supported");
    if (width <= 0 || width > kMaxSide) return Fail(pReason, "bad image width");
    if (height2 <= 1 || height2 > 2 * kMaxSide) return Fail(pReason, "bad image height");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return Fail(pReason, "unsupported bit depth");
    int height = height2 / 2;
    size_t colors = 0;
    if (bits <= 8) {
        colors = colorsUsed ? colorsUsed : (size_t{1} << bits);
        if (colors > (size_t{1} << bits)) return Fail(pReason, "bad palette size");
    }
    size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
    size_t xorStride = (w * static_cast<size_t>(bits) + 31) / 32 * 4;
    size_t andStride = (w + 31) / 32 * 4;
    size_t palette = headerSize;
    size_t xorStart = palette + colors * 4;
    size_t andStart = xorStart + xorStride * h;
    size_t need = andStart + andStride * h;
    bool hasMask = true;
    if (size < need) {
        // A 32-bit image may leave out its mask and rely on alpha.
        if (bits != 32 || size < andStart) return Fail(pReason, "image data cut short");
        hasMask = false;
    }

    CursorImage out;
    out.nWidth = width;
    out.nHeight = height;
    if (type == kCurTypeCursor) {
        out.nHotX = std::min<int>(U16(entry + 4), width - 1);
        out.nHotY = std::min<int>(U16(entry + 6), height - 1);
    }
    out.pixels.resize(w * h);
    bool anyAlpha = false;
    for (size_t y = 0; y < h; ++y) {
        const uint8_t* row = img + xorStart + (h - 1 - y) * xorStride;
        for (size_t x = 0; x < w; ++x) {
            uint32_t b = 0, g = 0, r = 0, a = 0;
            if (bits == 32) {
                b = row[x * 4];
                g = row[x * 4 + 1];
                r = row[x * 4 + 2];
                a = row[x * 4 + 3];
                anyAlpha |= a != 0;
            } else if (bits == 24) {
                b = row[x * 3];
                g = row[x * 3 + 1];
                r = row[x * 3 + 2];
            } else {
                size_t index;
                if (bits == 8)
                    index = row[x];
                else if (bits == 4)
                    index = (row[x / 2] >> ((x % 2) ? 0 : 4)) & 0x0F;
                else
                    index = (row[x / 8] >> (7 - x % 8)) & 1;
                if (index < colors) {  // an index past the palette stays black
                    const uint8_t* c = img + palette + index * 4;
                    b = c[0];
                    g = c[1];
                    r = c[2];
                }
            }
            out.pixels[y * w + x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    if (!anyAlpha) {
        if (!hasMask) return Fail(pReason, "image data cut short");
        for (size_t y = 0; y < h; ++y) {
            const uint8_t* mask = img + andStart + (h - 1 - y) * andStride;
            for (size_t x = 0; x < w; ++x) {
                bool transparent = (mask[x / 8] >> (7 - x % 8)) & 1;
                uint32_t& px = out.pixels[y * w + x];
                px = transparent ? 0 : (px | 0xFF000000u);
            }
        }
    }
    *pOut = std::move(out);
    return true;
}

std::vector<uint8_t> WriteCurFile(const std::vector<CursorImage>& images, int nType) {
    std::vector<uint8_t> out;
    if (images.empty() || images.size() > static_cast<size_t>(kMaxImages)) return out;
    std::vector<size_t> sizes;
    for (const CursorImage& image : images) {
        const int w = image.nWidth, h = image.nHeight;
        if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide ||
            image.pixels.size() != static_cast<size_t>(w) * static_cast<size_t>(h))
            return out;
        const size_t andStride = (static_cast<size_t>(w) + 31) / 32 * 4;
        sizes.push_back(kBmpHeader + static_cast<size_t>(w) * 4 * static_cast<size_t>(h) +
                        andStride * static_cast<size_t>(h));
    }
    Put16(&out, 0);
    Put16(&out, static_cast<uint32_t>(nType));
    Put16(&out, static_cast<uint32_t>(images.size()));
    size_t offset = kDirHeader + kDirEntry * images.size();
    for (size_t i = 0; i < images.size(); ++i) {
        const CursorImage& image = images[i];
        // A side of 256 is written as 0.
        out.push_back(static_cast<uint8_t>(image.nWidth & 0xFF));
        out.push_back(static_cast<uint8_t>(image.nHeight & 0xFF));
        out.push_back(0);
        out.push_back(0);
        Put16(&out, nType == kCurTypeCursor ? static_cast<uint32_t>(image.nHotX) : 1);
        Put16(&out, nType == kCurTypeCursor ? static_cast<uint32_t>(image.nHotY) : 32);
        Put32(&out, static_cast<uint32_t>(sizes[i]));
        Put32(&out, static_cast<uint32_t>(offset));
        offset += sizes[i];
    }
    for (const CursorImage& image : images) {
        const int w = image.nWidth, h = image.nHeight;
        const size_t andStride = (static_cast<size_t>(w) + 31) / 32 * 4;
        Put32(&out, kBmpHeader);
        Put32(&out, static_cast<uint32_t>(w));
        Put32(&out, static_cast<uint32_t>(2 * h));
        Put16(&out, 1);
        Put16(&out, 32);
        for (int i = 0; i < 6; ++i) Put32(&out, 0);
        for (int y = h - 1; y >= 0; --y)
            for (int x = 0; x < w; ++x)
                Put32(&out,
                      image.pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]);
        for (int y = h - 1; y >= 0; --y) {
            std::vector<uint8_t> row(andStride, 0);
            for (int x = 0; x < w; ++x)
                if ((image.pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] >>
                     24) == 0)
                    row[static_cast<size_t>(x) / 8] =
                        static_cast<uint8_t>(row[static_cast<size_t>(x) / 8] | (0x80 >> (x % 8)));
            out.insert(out.end(), row.begin(), row.end());
        }
    }
    return out;
}

std::vector<uint8_t> WriteCurFile(const CursorImage& image, int nType) {
    return WriteCurFile(std::vector<CursorImage>{image}, nType);
}
