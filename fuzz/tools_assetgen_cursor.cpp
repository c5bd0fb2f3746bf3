// The cursor picture reader on arbitrary bytes: a picture is either refused
// with a line number, or it has the asked size, its hot spot inside it, and
// only black, white or clear pixels.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/assetgen/CursorPicture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CursorImage img;
    std::string error;
    if (!ReadCursorPicture(reinterpret_cast<const char*>(data), size, 32, 32, &img, &error)) {
        if (error.empty() || !img.pixels.empty()) std::abort();
        return 0;
    }
    if (img.nWidth != 32 || img.nHeight != 32 || img.pixels.size() != 32u * 32u || img.nHotX < 0 ||
        img.nHotX > 31 || img.nHotY < 0 || img.nHotY > 31)
        std::abort();
    for (uint32_t px : img.pixels) {
        if (px != 0 && px != 0xFF000000u && px != 0xFFFFFFFFu) std::abort();
    }
    return 0;
}
