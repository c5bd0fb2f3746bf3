/*
 * Checks the run-length packers and the picture file codec against fixed bytes, by round trips and
 * with damaged input. MakePicture builds a deterministic picture, EncodePps turns it into a file
 * image, and DecodePps or the header readers take that apart for comparison. The packers and
 * EncodePps return new[] arrays that the caller deletes, while picture records are released with
 * FreePictureData. Many tests address the file by offset: a 32-byte header, an optional palette,
 * then for each frame a 20-byte header with its colour and alpha planes, and the slice word at the
 * end.
 */
#include "engine/graphics/PpsFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Takes ownership of p: the bytes are copied into the vector and the array is deleted, so callers
// must not use p afterwards.
std::vector<BYTE> Packed(BYTE* p, DWORD n) {
    std::vector<BYTE> v(p, p + n);
    delete[] p;
    return v;
}

std::vector<BYTE> Rle8(const std::vector<BYTE>& plane) {
    DWORD n = 0;
    BYTE* p = PackRle8(plane.data(), static_cast<DWORD>(plane.size()), &n);
    return Packed(p, n);
}

std::vector<BYTE> Rle24(const std::vector<BYTE>& plane) {
    DWORD n = 0;
    BYTE* p = PackRle24(plane.data(), static_cast<DWORD>(plane.size()), &n);
    return Packed(p, n);
}

// unit is the number of bytes repeated or copied as one item. It selects the packer, Rle8 for 1
// and Rle24 otherwise, and is passed on to UnpackRle.
struct RleGolden {
    const char* name;
    std::vector<BYTE> plane;
    int unit;
    std::vector<BYTE> packed;
};

std::vector<BYTE> Repeat(size_t n, BYTE v) {
    return std::vector<BYTE>(n, v);
}

TEST(PpsRle, GoldenBytes) {
    // The low two bits of a control byte choose the form: 0 short repeat, 1 short copy, 2 long
    // repeat, 3 long copy. A long count has 14 bits, so 16383 is its maximum: 0xFE >> 2 gives 63,
    // plus 0xFF << 6 gives 16320. Of 16384 equal bytes one is left over for a short repeat.
    std::vector<BYTE> longRepeatPacked = {0xFE, 0xFF, 0x2A};  // long repeat of 16383
    longRepeatPacked.push_back(0x04);                         // short repeat of 1
    longRepeatPacked.push_back(0x2A);
    // 70 does not fit the six count bits of a short copy. The low six bits, 6, go above the tag as
    // 6 << 2 | 3 = 27, and the remaining 1 goes into the second byte.
    std::vector<BYTE> longCopyPacked = {static_cast<BYTE>((70 & 63) << 2 | 3), static_cast<BYTE>(70 >> 6)};
    std::vector<BYTE> distinctBytes;
    for (int i = 0; i < 70; ++i) distinctBytes.push_back(static_cast<BYTE>(i));
    longCopyPacked.insert(longCopyPacked.end(), distinctBytes.begin(), distinctBytes.end());
    // Short counts sit above the two tag bits: 0x0C is a repeat of 3, 0x05 a copy of 1. In the
    // long form 0x92, 0x01 stands for 36 + 64 = 100. With 3-byte units the count is in units, so
    // 0x08 repeats 1, 2, 3 twice.
    const RleGolden cases[] = {
        {"short repeat then copy", {7, 7, 7, 9}, 1, {0x0C, 0x07, 0x05, 0x09}},
        {"100 zeros long repeat", Repeat(100, 0), 1, {0x92, 0x01, 0x00}},
        {"16384 equal bytes", Repeat(16384, 0x2A), 1, longRepeatPacked},
        {"3-byte units: repeat 2, copy 1", {1, 2, 3, 1, 2, 3, 9, 8, 7}, 3, {0x08, 1, 2, 3, 0x05, 9, 8, 7}},
        {"long copy of 70 distinct", distinctBytes, 1, longCopyPacked},
        {"copy then repeat", {1, 2, 2}, 1, {0x05, 0x01, 0x08, 0x02}},
        {"single byte", {5}, 1, {0x05, 0x05}},
        {"empty plane", {}, 1, {}},
    };
    for (const RleGolden& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BYTE> got = c.unit == 1 ? Rle8(c.plane) : Rle24(c.plane);
        EXPECT_EQ(got, c.packed);
        // The extra byte keeps the buffer non-empty for the empty plane, so data() points to real
        // storage.
        std::vector<BYTE> back(c.plane.size() + 1, 0xEE);
        EXPECT_TRUE(UnpackRle(got.data(), static_cast<DWORD>(got.size()), back.data(),
                              static_cast<DWORD>(c.plane.size()), c.unit));
        // Drops the extra byte, which is not part of the plane, before comparing.
        back.pop_back();
        EXPECT_EQ(back, c.plane);
    }
}

TEST(PpsRle, DamagedInputIsRefusedWithoutOverrun) {
    struct Case {
        const char* name;
        std::vector<BYTE> packed;
        DWORD planeSize;
    };
    // 0x0C asks for 3 bytes where the plane holds 2; 0x0D announces a copy of 3 with 2 bytes left;
    // 0x02 needs a second count byte. 0x08, 0x01 ends cleanly but fills only 2 of 3 bytes, which
    // is refused as well.
    const Case cases[] = {
        {"repeat longer than plane", {0x0C, 0x07}, 2},
        {"copy past input end", {0x0D, 1, 2}, 3},
        {"long form missing second byte", {0x02}, 4},
        {"repeat missing unit", {0x0C}, 3},
        {"too few units", {0x08, 0x01}, 3},
        {"plane not whole units", {0x04, 1, 2, 3}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Eight guard bytes follow the plane. Only these are checked afterwards, so a refused call
        // may leave the plane itself partly written.
        std::vector<BYTE> out(c.planeSize + 8, 0xEE);
        // The unit is chosen by the case's name, so renaming that case means changing this string
        // too.
        const int unit = std::string(c.name) == "plane not whole units" ? 3 : 1;
        EXPECT_FALSE(
            UnpackRle(c.packed.data(), static_cast<DWORD>(c.packed.size()), out.data(), c.planeSize, unit));
        for (size_t i = c.planeSize; i < out.size(); ++i) EXPECT_EQ(out[i], 0xEE) << i;
    }
}

// A deterministic picture generator: smooth areas (so both packers have work)
// mixed with noise.
void Fill(std::vector<BYTE>& v, uint32_t seed) {
    // The added 1 keeps seed 0 from giving a zero state, which the shifts and XORs below could
    // never leave.
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < v.size(); ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // Of each 21 bytes the first 7 are noise and the other 14 hold i / 40, which changes only
        // every 40 bytes and so gives runs to pack.
        v[i] = (i / 7) % 3 == 0 ? static_cast<BYTE>(x) : static_cast<BYTE>(i / 40);
    }
}

struct PicSpec {
    const char* name;
    DWORD flags;
    WORD width, height, frames;
};

// Returns a record that owns its arrays. The block form gets no palette here, because EncodePps
// takes those 32 bytes as a separate argument.
PictureData MakePicture(const PicSpec& s, uint32_t seed) {
    PictureData p;
    p.wWidth = s.width;
    p.wHeight = s.height;
    p.wFrameCount = s.frames;
    p.dwFlags = s.flags;
    const bool indexed = s.flags & (PIC_PALETTE | PIC_BLOCK);
    // Indexed pixels take one byte, or two with an alpha byte after the index; all others take
    // four.
    const size_t bpp = indexed ? ((s.flags & PIC_ALPHA) ? 2 : 1) : 4;
    p.dwPixelBytes = static_cast<DWORD>(static_cast<size_t>(s.width) * s.height * bpp * s.frames);
    p.pPixels = new BYTE[p.dwPixelBytes];
    std::vector<BYTE> v(p.dwPixelBytes);
    Fill(v, seed);
    // Second frame equal to the first, so the writer stores it as XOR.
    if (s.frames >= 2) std::memcpy(v.data() + v.size() / s.frames, v.data(), v.size() / s.frames);
    std::memcpy(p.pPixels, v.data(), v.size());
    // For indexed pictures this is a palette index, otherwise a colour.
    p.dwTransparent = indexed ? 3 : 0xff00ff;
    if (s.flags & PIC_PALETTE) {
        p.wPaletteCount = 200;
        // 200 entries of 3 bytes. A test may lower wPaletteCount afterwards but must not raise it
        // beyond this array.
        p.pPalette = new BYTE[600];
        for (int i = 0; i < 600; ++i) p.pPalette[i] = static_cast<BYTE>(i * 7);
    }
    if (s.flags & PIC_DELAYS) {
        p.pDelays = new DWORD[s.frames];
        // Frames get 40, 50, 60 and so on, so a swapped delay is noticed.
        for (int i = 0; i < s.frames; ++i) p.pDelays[i] = static_cast<DWORD>(40 + 10 * i);
    }
    if (s.flags & PIC_SLICE) {
        p.sSliceX = -3;
        p.sSliceY = 5;
    }
    return p;
}

TEST(PpsRoundTrip, EveryMethodAndKind) {
    const PicSpec specs[] = {
        {"32-bit alpha, 3 frames", PIC_ALPHA | PIC_DELAYS | PIC_SLICE, 13, 7, 3},
        {"32-bit no alpha", PIC_TRANSPARENT, 9, 5, 1},
        {"indexed", PIC_PALETTE | PIC_TRANSPARENT | PIC_DELAYS, 11, 6, 3},
        {"indexed with alpha", PIC_PALETTE | PIC_ALPHA | PIC_DELAYS, 10, 4, 2},
        {"indexed block form", PIC_BLOCK, 6, 6, 1},
        {"changed mark travels", PIC_ALPHA | PIC_CHANGED, 4, 4, 1},
    };
    BYTE block[32];
    for (int i = 0; i < 32; ++i) block[i] = static_cast<BYTE>(i + 100);
    for (const PicSpec& s : specs) {
        // Relies on the method constants being consecutive from PPS_METHOD_RAW to PPS_METHOD_BEST.
        for (int method = PPS_METHOD_RAW; method <= PPS_METHOD_BEST; ++method) {
            SCOPED_TRACE(std::string(s.name) + " method " + std::to_string(method));
            // The method doubles as the seed, so each method packs different pixels.
            PictureData pic = MakePicture(s, method);
            DWORD size = 0;
            BYTE* file = EncodePps(pic, block, method, &size);
            ASSERT_NE(file, nullptr);
            PpsHeader h;
            ASSERT_TRUE(ReadPpsHeader(file, size, &h));
            EXPECT_EQ(h.dwTotalSize, size);
            // The header keeps the method that was asked for, even for PPS_METHOD_BEST, where the
            // packing is chosen frame by frame.
            EXPECT_EQ(h.method, method);

            PictureData back;
            PpsError err;
            const DWORD n = DecodePps(file, size, &back, &err);
            EXPECT_EQ(err, PpsError::None);
            // On success DecodePps returns the number of unpacked pixel bytes; 0 means failure.
            EXPECT_EQ(n, pic.dwPixelBytes);
            EXPECT_EQ(back.wWidth, pic.wWidth);
            EXPECT_EQ(back.wHeight, pic.wHeight);
            EXPECT_EQ(back.wFrameCount, pic.wFrameCount);
            EXPECT_EQ(back.dwFlags, pic.dwFlags);
            if (method == PPS_METHOD_EMPTY) {
                // Method 2 stores no pixels; the reader leaves the block zeroed.
                EXPECT_EQ(std::vector<BYTE>(back.pPixels, back.pPixels + n), std::vector<BYTE>(n, 0));
            } else {
                std::vector<BYTE> want(pic.pPixels, pic.pPixels + pic.dwPixelBytes);
                // 32-bit pictures without PIC_ALPHA lose their alpha bytes in the packed methods
                // and read back as 255. The raw method returns them as they were, noise included.
                if (!(s.flags & (PIC_PALETTE | PIC_BLOCK)) && !(s.flags & PIC_ALPHA) &&
                    method != PPS_METHOD_RAW)
                    for (size_t i = 3; i < want.size(); i += 4) want[i] = 255;
                EXPECT_EQ(std::vector<BYTE>(back.pPixels, back.pPixels + n), want);
            }
            if (s.flags & PIC_PALETTE) {
                EXPECT_EQ(back.wPaletteCount, 200);
                EXPECT_EQ(0, std::memcmp(back.pPalette, pic.pPalette, 600));
            }
            if (s.flags & PIC_BLOCK) {
                // Compared with the block passed to EncodePps, since the source picture has no
                // palette of its own here.
                EXPECT_EQ(0, std::memcmp(back.pPalette, block, 32));
            }
            if ((s.flags & PIC_DELAYS) && s.frames > 1) {
                for (int f = 0; f < s.frames; ++f) EXPECT_EQ(back.pDelays[f], pic.pDelays[f]);
            }
            if (s.flags & PIC_SLICE) {
                EXPECT_EQ(back.sSliceX, -3);
                EXPECT_EQ(back.sSliceY, 5);
            }
            delete[] file;
            FreePictureData(&pic);
            FreePictureData(&back);
        }
    }
}

TEST(PpsFormat, SecondOfTwoIdenticalFramesIsXorAndFirstIsPlain) {
    // MakePicture makes the second frame a copy of the first, so their XOR is all zeros and packs
    // best.
    PictureData pic = MakePicture({"", PIC_ALPHA | PIC_DELAYS, 8, 8, 2}, 1);
    DWORD size = 0;
    BYTE* file = EncodePps(pic, nullptr, PPS_METHOD_BEST, &size);
    ASSERT_NE(file, nullptr);
    PpsFrameHeader f0, f1;
    // Without a palette the first frame header follows the 32-byte file header directly. The
    // second comes after that 20-byte header and both planes of the first frame, so f0 has to be
    // read first.
    ASSERT_TRUE(ReadPpsFrameHeader(file + 32, size - 32, &f0));
    ASSERT_TRUE(ReadPpsFrameHeader(file + 32 + 20 + f0.dwColorSize + f0.dwAlphaSize, 20, &f1));
    EXPECT_EQ(f0.wFlags & PPSF_XOR, 0);
    EXPECT_EQ(f1.wFlags & PPSF_XOR, PPSF_XOR);
    EXPECT_EQ(f0.wFlags & PPSF_ALPHA, PPSF_ALPHA);
    // Which packer wins depends on the data, so either flag is accepted.
    EXPECT_NE(f0.wFlags & (PPSF_RLE | PPSF_ZLIB), 0);
    EXPECT_EQ(f0.dwDelay, 40u);
    EXPECT_EQ(f1.dwDelay, 50u);
    delete[] file;
    FreePictureData(&pic);
}

// Frames after the first of a picture without alpha must not turn transparent.
TEST(PpsFormat, XorFrameWithoutAlphaReadsBackOpaque) {
    PictureData pic = MakePicture({"", PIC_DELAYS, 5, 5, 3}, 9);
    // The reader fills in 255 for alpha that is not stored, so the source must hold 255 as well
    // for the memcmp to match. XORing the alpha bytes of two such frames would give 255 ^ 255 = 0,
    // which is transparent.
    for (DWORD i = 3; i < pic.dwPixelBytes; i += 4) pic.pPixels[i] = 255;
    DWORD size = 0;
    BYTE* file = EncodePps(pic, nullptr, PPS_METHOD_BEST, &size);
    PictureData back;
    ASSERT_EQ(DecodePps(file, size, &back), pic.dwPixelBytes);
    EXPECT_EQ(0, std::memcmp(back.pPixels, pic.pPixels, pic.dwPixelBytes));
    delete[] file;
    FreePictureData(&pic);
    FreePictureData(&back);
}

TEST(PpsFormat, IndexedWithoutTransparentFlagReadsBack256) {
    PictureData pic = MakePicture({"", PIC_PALETTE, 4, 4, 1}, 2);
    // This index is dropped because PIC_TRANSPARENT is not set. The reader answers 256, which no
    // one-byte index can equal, so no pixel becomes transparent.
    pic.dwTransparent = 7;
    DWORD size = 0;
    BYTE* file = EncodePps(pic, nullptr, PPS_METHOD_RLE, &size);
    PictureData back;
    ASSERT_NE(DecodePps(file, size, &back), 0u);
    EXPECT_EQ(back.dwTransparent, 256u);
    delete[] file;
    FreePictureData(&pic);
    FreePictureData(&back);
}

TEST(PpsFormat, NoAlphaPlaneWithoutAlphaFlag) {
    // The pixels do contain alpha bytes, but without PIC_ALPHA the writer must leave them out.
    PictureData pic = MakePicture({"", 0, 6, 3, 1}, 4);
    DWORD size = 0;
    BYTE* file = EncodePps(pic, nullptr, PPS_METHOD_ZLIB, &size);
    PpsFrameHeader f;
    ASSERT_TRUE(ReadPpsFrameHeader(file + 32, size - 32, &f));
    EXPECT_EQ(f.dwAlphaSize, 0u);
    EXPECT_EQ(f.wFlags & PPSF_ALPHA, 0);
    delete[] file;
    FreePictureData(&pic);
}

TEST(PpsFormat, SliceWordHoldsSignedHalves) {
    PictureData pic = MakePicture({"", PIC_SLICE, 2, 2, 1}, 5);
    pic.sSliceX = -3;
    pic.sSliceY = -2;
    DWORD size = 0;
    BYTE* file = EncodePps(pic, nullptr, PPS_METHOD_RAW, &size);
    // The slice word is the last thing in the file. It holds y in the low half and x in the high
    // half, low byte first: -2 is 0xFFFE and -3 is 0xFFFD. Each half needs its own sign extension
    // when read.
    const BYTE* w = file + size - 4;
    EXPECT_EQ(std::vector<BYTE>(w, w + 4), (std::vector<BYTE>{0xFE, 0xFF, 0xFD, 0xFF}));
    PictureData back;
    ASSERT_NE(DecodePps(file, size, &back), 0u);
    EXPECT_EQ(back.sSliceX, -3);
    EXPECT_EQ(back.sSliceY, -2);
    delete[] file;
    FreePictureData(&pic);
    FreePictureData(&back);
}

TEST(PpsFormat, HeaderGoldenBytes) {
    PictureData pic = MakePicture({"", PIC_PALETTE | PIC_TRANSPARENT, 3, 2, 1}, 6);
    // Only the first two entries of the 200 in the array are written, 6 bytes.
    pic.wPaletteCount = 2;
    DWORD size = 0;
    BYTE* file = EncodePps(pic, nullptr, PPS_METHOD_RAW, &size);
    // In order: the magic and method 1, flags at 4, frame count at 8, width at 10, height at 12,
    // transparent index at 16, pixel bytes at 20, total size at 24 and palette count at 28.
    // Numbers are stored low byte first.
    const std::vector<BYTE> want = {'p', 'p', 's', 1, 0x05, 0, 0, 0, 1, 0, 3, 0, 2, 0, 0, 0,
                                    3,   0,   0,   0, 6,    0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0};
    std::vector<BYTE> got(file, file + 32);
    // File header, two palette entries, frame header and 3 x 2 index bytes: 64 in all, so the
    // total fits the single byte patched in below.
    const DWORD total = 32 + 6 + 20 + 6;
    EXPECT_EQ(size, total);
    std::vector<BYTE> w = want;
    w[24] = static_cast<BYTE>(total);
    EXPECT_EQ(got, w);
    // Frame header: indexed, delay 0, colour size 6 (raw), alpha 0, unpacked 6.
    const std::vector<BYTE> frame = {1, 0, 0, 0, 0, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0, 6, 0, 0, 0};
    // The frame header starts at 38, after the 32-byte file header and the 6 palette bytes.
    EXPECT_EQ(std::vector<BYTE>(file + 38, file + 58), frame);
    delete[] file;
    FreePictureData(&pic);
}

// A valid small file to damage in the table below.
std::vector<BYTE> SampleFile(int method) {
    // The damage table depends on this shape. There is no palette, so the first frame header is at
    // 32 and its colour plane at 52, and the slice word ends the file.
    PictureData pic = MakePicture({"", PIC_ALPHA | PIC_DELAYS | PIC_SLICE, 6, 5, 2}, 3);
    DWORD size = 0;
    BYTE* file = EncodePps(pic, nullptr, method, &size);
    std::vector<BYTE> v(file, file + size);
    delete[] file;
    FreePictureData(&pic);
    return v;
}

TEST(PpsFormat, DamagedFilesAreRefusedAndLeaveTheRecordAlone) {
    struct Case {
        const char* name;
        int method;
        std::function<void(std::vector<BYTE>&)> damage;
        PpsError want;
    };
    auto put32 = [](std::vector<BYTE>& v, size_t at, DWORD x) {
        // Writes low byte first, as the file stores its numbers.
        for (int i = 0; i < 4; ++i) v[at + i] = static_cast<BYTE>(x >> (8 * i));
    };
    const Case cases[] = {
        {"third magic byte", PPS_METHOD_BEST, [](std::vector<BYTE>& v) { v[2] = 'x'; }, PpsError::BadMagic},
        {"cut inside header", PPS_METHOD_BEST, [](std::vector<BYTE>& v) { v.erase(v.begin() + 20, v.end()); },
         PpsError::Truncated},
        {"cut before the slice word", PPS_METHOD_BEST,
         [](std::vector<BYTE>& v) { v.erase(v.end() - 2, v.end()); }, PpsError::Truncated},
        {"total size beyond data", PPS_METHOD_BEST,
         [&](std::vector<BYTE>& v) { put32(v, 24, static_cast<DWORD>(v.size() + 1)); }, PpsError::Truncated},
        {"method 7", PPS_METHOD_BEST, [](std::vector<BYTE>& v) { v[3] = 7; }, PpsError::BadHeader},
        {"zero frames", PPS_METHOD_BEST, [](std::vector<BYTE>& v) { v[8] = v[9] = 0; }, PpsError::BadHeader},
        {"pixel bytes not frames times size", PPS_METHOD_BEST, [&](std::vector<BYTE>& v) { put32(v, 20, 8); },
         PpsError::BadHeader},
        {"picture above the size cap", PPS_METHOD_BEST,
         [&](std::vector<BYTE>& v) {
             // One frame of 0x4000 x 0x1001 pixels. The pixel byte count is set to match,
             // 268500992, which still fits 32 bits, so the size cap refuses the file and not the
             // consistency check.
             v[8] = 1;
             v[9] = 0;
             v[10] = 0x00;
             v[11] = 0x40;
             v[12] = 0x01;
             v[13] = 0x10;
             put32(v, 20, 0x4000u * 0x1001u * 4u);
         },
         PpsError::TooLarge},
        {"palette beyond data", PPS_METHOD_BEST,
         [](std::vector<BYTE>& v) {
             // The palette flag with a count of 65535 asks for 196605 bytes, far more than the
             // file holds.
             v[4] |= PIC_PALETTE;
             v[28] = v[29] = 0xff;
         },
         PpsError::Truncated},
        {"frame unpacked size", PPS_METHOD_BEST, [&](std::vector<BYTE>& v) { put32(v, 32 + 16, 12); },
         PpsError::BadFrame},
        {"frame claims indexed", PPS_METHOD_BEST, [](std::vector<BYTE>& v) { v[32] |= PPSF_INDEXED; },
         PpsError::BadFrame},
        {"colour plane beyond data", PPS_METHOD_BEST,
         [&](std::vector<BYTE>& v) { put32(v, 32 + 8, 0x7fffffff); }, PpsError::Truncated},
        {"alpha plane beyond data", PPS_METHOD_BEST,
         [&](std::vector<BYTE>& v) { put32(v, 32 + 12, 0xffffffffu); }, PpsError::Truncated},
        {"raw plane of wrong size", PPS_METHOD_RAW, [&](std::vector<BYTE>& v) { put32(v, 32 + 8, 100); },
         PpsError::BadFrame},
        {"damaged zlib plane", PPS_METHOD_ZLIB,
         [](std::vector<BYTE>& v) {
             // Flips bits inside the first colour plane, past the two-byte zlib header. All sizes
             // stay right, so only unpacking can detect the damage.
             v[32 + 20 + 4] ^= 0x55;
             v[32 + 20 + 5] ^= 0x55;
         },
         PpsError::DamagedPlane},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh file, because the damage is done in place.
        std::vector<BYTE> file = SampleFile(c.method);
        c.damage(file);
        PictureData rec;
        // Marker values: a decoder that wrote to the record before it had checked the whole file
        // would change them.
        rec.dwPictureKey = 77;
        rec.wWidth = 9;
        // Starts as None, so the expected error must have been set by the call.
        PpsError err = PpsError::None;
        EXPECT_EQ(DecodePps(file.data(), file.size(), &rec, &err), 0u);
        EXPECT_EQ(err, c.want);
        EXPECT_EQ(rec.dwPictureKey, 77u);
        EXPECT_EQ(rec.wWidth, 9);
        EXPECT_EQ(rec.pPixels, nullptr);
    }
}

// The total size in the header sets the end of the file, not the buffer length; only a buffer
// shorter than that total is an error.
TEST(PpsFormat, TrailingBytesAfterTheFileAreIgnored) {
    std::vector<BYTE> file = SampleFile(4);
    file.push_back(0xAB);
    PictureData back;
    EXPECT_NE(DecodePps(file.data(), file.size(), &back), 0u);
    FreePictureData(&back);
}

TEST(PpsFormat, EncodeRefusesPicturesWhoseBlocksDoNotMatch) {
    PictureData pic = MakePicture({"", PIC_ALPHA, 4, 4, 1}, 1);
    // 0 and 7 lie just outside the range of methods. The size pointer may be null in these refused
    // calls.
    EXPECT_EQ(EncodePps(pic, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(EncodePps(pic, nullptr, 7, nullptr), nullptr);
    // A plain member copy that shares pPixels with pic. Only pic is freed at the end; freeing the
    // copies too would delete the block twice.
    PictureData shortBlock = pic;
    // A 4 x 4 picture with four bytes per pixel needs 64.
    shortBlock.dwPixelBytes = 10;
    EXPECT_EQ(EncodePps(shortBlock, nullptr, PPS_METHOD_BEST, nullptr), nullptr);
    PictureData noPalette = pic;
    noPalette.dwFlags = PIC_PALETTE;
    // Announces four palette entries while pPalette is still null.
    noPalette.wPaletteCount = 4;
    EXPECT_EQ(EncodePps(noPalette, nullptr, PPS_METHOD_BEST, nullptr), nullptr);
    FreePictureData(&pic);
}

TEST(PpsFormat, WritePpsFileStoresTheImageAndRefusesBadMagic) {
    const std::string dir = ::testing::TempDir() + "pps_write";
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/a.pps";
    std::vector<BYTE> file = SampleFile(6);
    file.push_back(0);  // a longer buffer: only the total size is written
    EXPECT_TRUE(WritePpsFile(file.data(), file.size(), path.c_str()));
    std::ifstream in(path, std::ios::binary);
    std::vector<BYTE> disk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // One less than the buffer, because the byte added above lies beyond the total size in the
    // header.
    EXPECT_EQ(disk.size(), file.size() - 1);
    file[0] = 'q';
    // The magic is checked before the file is created, so a refused write leaves no empty file
    // behind.
    EXPECT_FALSE(WritePpsFile(file.data(), file.size(), (dir + "/b.pps").c_str()));
    EXPECT_FALSE(std::filesystem::exists(dir + "/b.pps"));
}

}  // namespace
