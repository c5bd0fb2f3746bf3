// Decoding of the common picture formats from memory, for the engine's picture
// cache. The engine turns a PlatImage into its own picture record; this layer
// only says what the file holds, frames composed, rows top-down.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The engine's format numbers.
enum class PlatImageFormat : int {
    Unknown = 0,
    Bmp = 1,
    Gif = 2,
    Jpeg = 3,
    Png = 4,
    Ico = 5,
    Tiff = 6,
    Tga = 7,
    Pcx = 8,
    Wbmp = 9,
    Wmf = 10,
    Mng = 17,
};

// Largest pixel block a decode may produce (all frames, 4 bytes a pixel); a
// bigger picture is refused before the library allocates it.
constexpr size_t kPlatImageMaxBytes = 256u * 1024u * 1024u;

struct PlatImage {
    int nWidth = 0;
    int nHeight = 0;
    int nFrames = 0;  // 0: nothing decoded
    // Indexed: one palette index per pixel and a palette; else 4 bytes per
    // pixel: blue, green, red, alpha.
    bool bIndexed = false;
    std::vector<uint8_t> palette;  // red, green, blue per entry
    // A transparent index (indexed) or colour (true colour) is set.
    bool bTransparent = false;
    int nTransIndex = -1;
    uint32_t dwTransColor = 0;  // red | green << 8 | blue << 16
    // The picture has its own alpha: in the alpha bytes of true colour, in
    // `alpha` of an indexed picture.
    bool bAlpha = false;
    // Frames one under the other, each the full canvas, rows top-down.
    std::vector<uint8_t> pixels;
    // Indexed with alpha (a palette PNG whose entries carry alpha): one alpha
    // byte per pixel, as pixels lays them out.
    std::vector<uint8_t> alpha;
    // With more than one frame: each frame's delay in hundredths of a second as
    // the file stores it (0 when it gives none).
    std::vector<uint32_t> delays;

    size_t PixelSize() const { return bIndexed ? 1 : 4; }
};

// Decodes the bytes as the given format. False (and an empty image) when the
// bytes are not a picture of that format, the format is not supported (MNG,
// WMF) or the picture would be larger than kPlatImageMaxBytes.
bool PlatDecodeImage(const uint8_t* pData, size_t nLength, PlatImageFormat format, PlatImage* pOut);

// WBMP type 0: a two-colour picture, palette black and white.
bool DecodeWbmp(const uint8_t* pData, size_t nLength, PlatImage* pOut);
// GIF: one image is an indexed picture of the canvas with its palette and
// transparent index; two or more come composed, true colour with alpha.
bool DecodeGif(const uint8_t* pData, size_t nLength, PlatImage* pOut);
// Whether frames of w x h true-colour pixels stay within kPlatImageMaxBytes.
bool PlatImageFitsCap(int w, int h, size_t frames);
