// Resource packs for tests, built from (name, size, frames) tables. Every
// frame of every picture is one solid colour that tells the picture and the
// frame apart, so a test can read back which frame of which picture landed
// where.
#pragma once

#include <string>
#include <vector>

#include "platform/base/WinTypes.h"

namespace mjtest {

struct FixtureImage {
    std::string strName;  // the resource name without ".pps" (GBK)
    int nWidth = 1;
    int nHeight = 1;
    int nFrames = 1;
    BYTE nAlpha = 255;  // every pixel's alpha
};

// The colour (0x00RRGGBB) of frame f of the table's picture i.
DWORD FixtureFrameColor(size_t nImage, int nFrame);

// The pack image (.vtr bytes) of the table's pictures as .pps files, in
// order. False, with the reason, for a size or frame count outside
// 1..4096 / 1..256 or a pack the builder refuses (two names of one key).
bool BuildFixturePack(const std::vector<FixtureImage>& images, std::string* pPack, std::string* pError);

// The same, written to a file.
bool WriteFixturePack(const std::vector<FixtureImage>& images, const std::string& strPath,
                      std::string* pError);

}  // namespace mjtest
