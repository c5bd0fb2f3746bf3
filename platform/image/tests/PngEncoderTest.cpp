#include "platform/image/PngEncoder.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/image/ImageDecoder.h"

namespace {

// Every pixel differs from its neighbours in each channel and the alpha runs
// through 0, partial and 255, so a swapped channel, a flipped row or a lost
// alpha all show after the round trip.
std::vector<uint8_t> Pattern(int w, int h) {
    std::vector<uint8_t> px(static_cast<size_t>(w * h * 4));
    for (int i = 0; i < w * h; ++i) {
        px[static_cast<size_t>(i * 4)] = static_cast<uint8_t>(i * 7);
        px[static_cast<size_t>(i * 4 + 1)] = static_cast<uint8_t>(i * 13 + 1);
        px[static_cast<size_t>(i * 4 + 2)] = static_cast<uint8_t>(255 - i * 3);
        px[static_cast<size_t>(i * 4 + 3)] = static_cast<uint8_t>(i % 3 == 0 ? 0 : i % 3 == 1 ? 128 : 255);
    }
    return px;
}

TEST(PngEncoder, RoundTripKeepsEveryChannelRowAndAlpha) {
    const int w = 5, h = 3;
    const std::vector<uint8_t> px = Pattern(w, h);
    std::vector<uint8_t> png;
    ASSERT_TRUE(PlatEncodePng(px.data(), w, h, &png));
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png[1], 'P');
    PlatImage img;
    ASSERT_TRUE(PlatDecodeImage(png.data(), png.size(), PlatImageFormat::Png, &img));
    EXPECT_EQ(img.nWidth, w);
    EXPECT_EQ(img.nHeight, h);
    EXPECT_TRUE(img.bAlpha);
    ASSERT_FALSE(img.bIndexed);
    // A fully transparent pixel keeps its alpha; its colour is the encoder's to keep.
    for (size_t i = 0; i < px.size(); i += 4) {
        EXPECT_EQ(img.pixels[i + 3], px[i + 3]) << i / 4;
        if (px[i + 3] != 0) {
            EXPECT_EQ(img.pixels[i], px[i]) << i / 4;
            EXPECT_EQ(img.pixels[i + 1], px[i + 1]) << i / 4;
            EXPECT_EQ(img.pixels[i + 2], px[i + 2]) << i / 4;
        }
    }
}

TEST(PngEncoder, SameInputGivesSameBytesAndEmptyPicturesAreRefused) {
    const std::vector<uint8_t> px = Pattern(4, 4);
    std::vector<uint8_t> a, b;
    ASSERT_TRUE(PlatEncodePng(px.data(), 4, 4, &a));
    ASSERT_TRUE(PlatEncodePng(px.data(), 4, 4, &b));
    EXPECT_EQ(a, b);
    EXPECT_FALSE(PlatEncodePng(px.data(), 0, 4, &a));
    EXPECT_TRUE(a.empty());
    EXPECT_FALSE(PlatEncodePng(nullptr, 4, 4, &a));
    EXPECT_FALSE(PlatEncodePng(px.data(), 70000, 1, &a));
}

}  // namespace
