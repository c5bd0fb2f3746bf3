/*
 * Turns a table of picture descriptions into a pack of one-colour .pps pictures, in memory or on
 * disk. WriteFixturePack gets its bytes from BuildFixturePack, which encodes the rows one by one
 * and hands the results, in table order, to the pack builder. A frame's colour follows from the
 * row's index and the frame number alone, so a test can work out the expected colour without
 * reading the pack. The first failure ends the work and leaves its reason in pError, if the caller
 * gave one.
 */
#include "testsupport/PackFixtures.h"

#include <fstream>

#include "engine/graphics/PictureData.h"
#include "engine/graphics/PictureFlags.h"
#include "engine/graphics/PpsFormat.h"
#include "tools/vtrpack/PackBuilder.h"

namespace mjtest {

// Picture 0, frame 0 gives red 37, green 11 and blue 11 + 7 = 18, so 0x250B12; its frame 1 gives
// 0x25402F. Since 37 and 53 are odd, red does not repeat within 256 pictures, nor green within 256
// frames.
DWORD FixtureFrameColor(size_t nImage, int nFrame) {
    const DWORD i = static_cast<DWORD>(nImage + 1);
    const DWORD f = static_cast<DWORD>(nFrame);
    return ((i * 37) & 0xFF) << 16 | ((f * 53 + 11) & 0xFF) << 8 | ((i * 11 + f * 29 + 7) & 0xFF);
}

namespace {

bool EncodeImage(const FixtureImage& image, size_t nIndex, std::string* pOut, std::string* pError) {
    // Within these ranges the width, height and frame count fit the WORD fields below unchanged.
    if (image.nWidth < 1 || image.nWidth > 4096 || image.nHeight < 1 || image.nHeight > 4096 ||
        image.nFrames < 1 || image.nFrames > 256) {
        *pError = image.strName + ": size or frame count out of range";
        return false;
    }
    PictureData pic;
    pic.dwPictureKey = 1;
    pic.wWidth = static_cast<WORD>(image.nWidth);
    pic.wHeight = static_cast<WORD>(image.nHeight);
    pic.wFrameCount = static_cast<WORD>(image.nFrames);
    pic.dwFlags = PIC_ALPHA;
    pic.nFramesPerRow = 1;
    const size_t frameBytes = static_cast<size_t>(image.nWidth) * static_cast<size_t>(image.nHeight) * 4;
    pic.dwPixelBytes = static_cast<DWORD>(frameBytes * static_cast<size_t>(image.nFrames));
    std::vector<BYTE> pixels(pic.dwPixelBytes);
    std::vector<DWORD> delays(static_cast<size_t>(image.nFrames), 100);
    pic.pPixels = pixels.data();
    // The flag and the delay list go together; a single-frame picture has neither.
    if (image.nFrames > 1) {
        pic.dwFlags |= PIC_DELAYS;
        pic.pDelays = delays.data();
    }
    for (int f = 0; f < image.nFrames; ++f) {
        const DWORD c = FixtureFrameColor(nIndex, f);
        BYTE* p = pixels.data() + frameBytes * static_cast<size_t>(f);
        for (size_t k = 0; k < frameBytes; k += 4) {
            // Blue comes first in memory: 0x250B12 is stored as 12 0B 25, then the alpha.
            p[k] = static_cast<BYTE>(c);
            p[k + 1] = static_cast<BYTE>(c >> 8);
            p[k + 2] = static_cast<BYTE>(c >> 16);
            p[k + 3] = image.nAlpha;
        }
    }
    DWORD size = 0;
    BYTE* file = EncodePps(pic, nullptr, 6, &size);
    pic.pPixels = nullptr;  // the vectors own them
    pic.pDelays = nullptr;
    if (!file) {
        *pError = image.strName + ": the picture could not be encoded";
        return false;
    }
    pOut->assign(reinterpret_cast<const char*>(file), size);
    // The encoder's array belongs to this function, which frees it once pOut holds a copy.
    delete[] file;
    return true;
}

}  // namespace

bool BuildFixturePack(const std::vector<FixtureImage>& images, std::string* pPack, std::string* pError) {
    // EncodeImage writes its reason without a null check, so it gets this local string and pError
    // may stay null.
    std::string error;
    std::vector<VtrPackItem> items;
    for (size_t i = 0; i < images.size(); ++i) {
        VtrPackItem item;
        item.strName = images[i].strName + ".pps";
        if (!EncodeImage(images[i], i, &item.bytes, &error)) {
            if (pError) *pError = error;
            return false;
        }
        items.push_back(std::move(item));
    }
    if (!BuildVtrPackImage(items, pPack, &error)) {
        if (pError) *pError = error;
        return false;
    }
    return true;
}

bool WriteFixturePack(const std::vector<FixtureImage>& images, const std::string& strPath,
                      std::string* pError) {
    std::string pack;
    if (!BuildFixturePack(images, &pack, pError)) return false;
    std::ofstream out(strPath, std::ios::binary | std::ios::trunc);
    out.write(pack.data(), static_cast<std::streamsize>(pack.size()));
    // Closing flushes what is still buffered, so the test below also catches a write that fails
    // only then.
    out.close();
    if (!out) {
        if (pError) *pError = strPath + ": cannot be written";
        return false;
    }
    return true;
}

}  // namespace mjtest
