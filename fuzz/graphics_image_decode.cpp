// The paint module's decode entry point on arbitrary bytes: the first byte
// picks the extension, the rest is the picture. A decoded picture's blocks
// must hold exactly what its fields say.
#include <cstdint>
#include <cstdlib>

#include "engine/graphics/PaintModule.h"

namespace {

class FuzzPaintModule : public PaintModule {
public:
    void Resize(int, int) override {}
    void DrawFrame(PaintJob* pJob) override { FreePaintJob(pJob); }
    void DrawItem(PaintItem*, PictureFrameBase*) override {}
    void DrawToBackground(const ImageInfo&, int, int, int, int, double) override {}
    void FillBackground(COLORREF) override {}
    void GetBackground(BlitTarget* pOut) override { *pOut = BlitTarget(); }
};

const char* const kExts[] = {".gif", ".bmp", ".png", ".jpg", ".ico", ".tif", ".tga", ".pcx", ".wbmp", ".pps"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static FuzzPaintModule paint;
    const char* ext = kExts[data[0] % (sizeof(kExts) / sizeof(kExts[0]))];
    PictureData pic;
    if (!paint.Decode(data + 1, static_cast<DWORD>(size - 1), NameHash(ext), &pic)) return 0;
    const size_t pixels =
        static_cast<size_t>(pic.wWidth) * pic.wHeight * (pic.wFrameCount ? pic.wFrameCount : 1);
    const size_t per = (pic.dwFlags & PIC_PALETTE) ? ((pic.dwFlags & PIC_ALPHA) ? 2 : 1) : 4;
    if (pic.dwPixelBytes != pixels * per) std::abort();
    // The last byte of each frame: the blocks must reach that far.
    unsigned sum = 0;
    const size_t frameBytes = pic.dwPixelBytes / (pic.wFrameCount ? pic.wFrameCount : 1);
    for (size_t end = frameBytes; end != 0 && end <= pic.dwPixelBytes; end += frameBytes)
        sum += pic.pPixels[end - 1];
    if ((pic.dwFlags & PIC_DELAYS) && pic.pDelays) {
        for (WORD f = 0; f < pic.wFrameCount; ++f) sum += pic.pDelays[f];
    }
    if (pic.dwFlags & PIC_PALETTE) {
        if (pic.wPaletteCount == 0 || pic.wPaletteCount > 256) std::abort();
        for (size_t i = 0; i < pic.wPaletteCount * 3u; ++i) sum += pic.pPalette[i];
    }
    FreePictureData(&pic);
    return static_cast<int>(sum & 0);
}
