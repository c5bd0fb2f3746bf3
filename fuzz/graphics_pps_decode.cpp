// .pps reader on arbitrary bytes: a refused file leaves the record untouched;
// an accepted one holds a pixel block of the size the header promised.
#include <cstdint>
#include <cstdlib>

#include "engine/graphics/PpsFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PictureData pic;
    PpsError err = PpsError::None;
    const DWORD n = DecodePps(data, size, &pic, &err);
    if (n == 0) {
        if (pic.pPixels || pic.pPalette || pic.pDelays || err == PpsError::None) std::abort();
        return 0;
    }
    if (n != pic.dwPixelBytes || !pic.pPixels) std::abort();
    // Touch every byte so a short block shows up under the sanitizers.
    unsigned sum = 0;
    for (DWORD i = 0; i < n; ++i) sum += pic.pPixels[i];
    // The writer must take what the reader gave back (small pictures only, to
    // keep each run quick).
    if (n > (1u << 20)) {
        FreePictureData(&pic);
        return static_cast<int>(sum & 0);
    }
    DWORD againSize = 0;
    BYTE* again = EncodePps(pic, pic.dwFlags & PIC_BLOCK ? pic.pPalette : nullptr, data[3], &againSize);
    if (!again) std::abort();
    PictureData back;
    if (DecodePps(again, againSize, &back) != n) std::abort();
    delete[] again;
    FreePictureData(&back);
    FreePictureData(&pic);
    return static_cast<int>(sum & 0);
}
