// Cursor and icon files come from disk. Read every input as both kinds: an
// accepted image must be whole with its hot spot inside it, and written out
// again it must read back with the same visible pixels; a refusal names its
// reason.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/win/CurFile.h"

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (int type : {kCurTypeCursor, kCurTypeIcon}) {
        CursorImage img;
        std::string reason;
        if (!ReadCurFile(data, size, type, &img, &reason)) {
            Check(!reason.empty());
            Check(img.pixels.empty());  // left as it was
            continue;
        }
        Check(img.nWidth >= 1 && img.nWidth <= 256 && img.nHeight >= 1 && img.nHeight <= 256);
        Check(img.pixels.size() == static_cast<size_t>(img.nWidth) * static_cast<size_t>(img.nHeight));
        Check(img.nHotX >= 0 && img.nHotX < img.nWidth && img.nHotY >= 0 && img.nHotY < img.nHeight);
        std::vector<uint8_t> again = WriteCurFile(img, type);
        CursorImage back;
        Check(ReadCurFile(again.data(), again.size(), type, &back, &reason));
        Check(back.nWidth == img.nWidth && back.nHeight == img.nHeight && back.nHotX == img.nHotX &&
              back.nHotY == img.nHotY);
        for (size_t i = 0; i < img.pixels.size(); ++i) {
            if (img.pixels[i] >> 24)
                Check(back.pixels[i] == img.pixels[i]);
            else
                Check((back.pixels[i] >> 24) == 0);
        }
    }
    return 0;
}
