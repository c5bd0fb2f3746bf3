// A fixture pack reads back through the engine's own pack reader and picture
// decoder: every picture found by name, every frame its own colour.
#include "testsupport/PackFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/ResourceModule.h"
#include "engine/graphics/PictureData.h"
#include "engine/graphics/PpsFormat.h"

namespace {

// Builds a pack in memory, loads it, and decodes each picture to compare size, frame count, colour
// and alpha with the table it came from. The table mixes several frames, a non-ASCII name, partial
// alpha and a single-pixel picture.
TEST(PackFixtures, EveryFrameOfEveryPictureReadsBackInItsOwnColour) {
    const std::vector<mjtest::FixtureImage> table = {
        {"btn", 40, 20, 4, 255},
        {"左右分隔条_bg", 6, 85, 2, 128},
        {"dot", 1, 1, 1, 255},
    };
    std::string pack, error;
    ASSERT_TRUE(mjtest::BuildFixturePack(table, &pack, &error)) << error;
    ResourceModule res;
    // pack is declared before res and so outlives it, which keeps the bytes valid for as long as
    // the reader exists.
    ASSERT_GT(res.LoadPackMemory(reinterpret_cast<const BYTE*>(pack.data()), pack.size()), 0);
    std::vector<DWORD> seen;
    for (size_t i = 0; i < table.size(); ++i) {
        DWORD size = 0;
        const BYTE* file = res.GetDataByName((table[i].strName + ".pps").c_str(), &size);
        ASSERT_NE(file, nullptr) << table[i].strName;
        PictureData pic;
        ASSERT_NE(DecodePps(file, size, &pic), 0u) << table[i].strName;
        ASSERT_EQ(pic.wWidth, table[i].nWidth);
        ASSERT_EQ(pic.wHeight, table[i].nHeight);
        ASSERT_EQ(pic.wFrameCount, table[i].nFrames);
        // Four bytes a pixel, frames one after another: a 40 x 20 frame takes 3200 bytes, so the
        // last pixel of frame 0 starts at 3196 and that of frame 1 at 6396.
        const size_t frameBytes =
            static_cast<size_t>(table[i].nWidth) * static_cast<size_t>(table[i].nHeight) * 4;
        for (int f = 0; f < table[i].nFrames; ++f) {
            const BYTE* p =
                pic.pPixels + frameBytes * static_cast<size_t>(f) + frameBytes - 4;  // the last pixel
            // Pixels are stored blue, green, red, alpha; this puts red in the high byte, the form
            // compared with FixtureFrameColor.
            const DWORD c = static_cast<DWORD>(p[2]) << 16 | static_cast<DWORD>(p[1]) << 8 | p[0];
            EXPECT_EQ(c, mjtest::FixtureFrameColor(i, f)) << table[i].strName << " frame " << f;
            EXPECT_EQ(p[3], table[i].nAlpha);
            seen.push_back(c);
        }
        FreePictureData(&pic);
    }
    // Sorting brings equal colours together, so one pass over neighbours finds a repeat among the
    // 4 + 2 + 1 = 7 frames. The comparison in the loop alone would miss two frames that are given
    // the same colour.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << "two frames share a colour";
}

TEST(PackFixtures, BadTablesAreRefusedWithTheReason) {
    // One reason for refusal in each table: no width, no frames, a width of 5000, and a name used
    // twice, there with different sizes.
    const std::vector<std::vector<mjtest::FixtureImage>> bad = {
        {{"zero", 0, 4, 1, 255}},
        {{"frames", 4, 4, 0, 255}},
        {{"huge", 5000, 4, 1, 255}},
        {{"same", 2, 2, 1, 255}, {"same", 3, 3, 1, 255}},
    };
    for (const auto& table : bad) {
        std::string pack, error;
        EXPECT_FALSE(mjtest::BuildFixturePack(table, &pack, &error)) << table[0].strName;
        // A refusal must also fill in the reason, not just answer false.
        EXPECT_FALSE(error.empty()) << table[0].strName;
    }
}

}  // namespace
