// The .pps reader and writer. Sections, in order:
//   helpers          little-endian bytes, frame sizes, run-length runs, packing one frame
//   records          the file header and the frame header, by offset
//   planes           run-length and zlib packing, unpacking, splitting and merging
//   frames           DecodePpsFrame
//   files            DecodePps, EncodePpsFrame, EncodePps, WritePpsFile
#include "engine/graphics/PpsFormat.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "engine/core/EngineTypes.h"
#include "engine/core/EngineUtil.h"

// ---- helpers ----

namespace {

WORD Get16(const BYTE* p) {
    return static_cast<WORD>(p[0] | p[1] << 8);
}
DWORD Get32(const BYTE* p) {
    // Each byte is widened before the shift; as a plain int, a top byte of 128 or more would be
    // shifted into the sign bit.
    return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16 |
           static_cast<DWORD>(p[3]) << 24;
}
void Put16(BYTE* p, WORD v) {
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
}
void Put32(BYTE* p, DWORD v) {
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
    p[2] = static_cast<BYTE>(v >> 16);
    p[3] = static_cast<BYTE>(v >> 24);
}

// The length is tested before the bytes are read, so a null or very short buffer is simply not a
// .pps image.
bool HasMagic(const BYTE* p, size_t n) {
    return p && n >= 3 && p[0] == 'p' && p[1] == 'p' && p[2] == 's';
}

bool IsIndexedFlags(DWORD dwFlags) {
    return (dwFlags & (PIC_BLOCK | PIC_PALETTE)) != 0;
}

// Unpacked bytes of one frame of a picture with these flags.
uint64_t FrameBytes(DWORD dwFlags, WORD w, WORD h) {
    // Widened before multiplying, because 65535 x 65535 x 4 is 17179344900, beyond 32 bits.
    // PIC_ALPHA changes the size of indexed pictures only; the others take 4 bytes a pixel with or
    // without it.
    const uint64_t n = static_cast<uint64_t>(w) * h;
    if (IsIndexedFlags(dwFlags)) return (dwFlags & PIC_ALPHA) ? n * 2 : n;
    return n * 4;
}

// At least one byte is allocated even for an empty result. The contents are not initialised, and
// the caller releases the buffer with delete[].
BYTE* NewBuffer(size_t n) {
    return new BYTE[n ? n : 1];
}

// Runs of the run-length code: visit(last unit index, count, repeat) for each
// item in order. A unit equal to a neighbour carries a non-zero mark (its value
// + 1, or value | 0x1000000 for 3-byte units); a run ends where the mark changes
// or at 16383 units. Marks are worked out on the fly rather than stored.
template <int U, typename Visit>
void ForEachRun(const BYTE* plane, DWORD m, Visit visit) {
    // Units 7 7 5 9 9 9 get the marks 8 8 0 10 10 10 and give visit(1, 2, true), visit(2, 1,
    // false), visit(5, 3, true). Neighbours that all differ share the mark 0 and so form one
    // literal item. An empty plane visits nothing.
    if (m == 0) return;
    auto unit = [&](DWORD i) -> DWORD {
        if constexpr (U == 1) {
            return plane[i];
        } else {
            return static_cast<DWORD>(plane[3 * i]) | static_cast<DWORD>(plane[3 * i + 1]) << 8 |
                   static_cast<DWORD>(plane[3 * i + 2]) << 16;
        }
    };
    auto mark = [&](DWORD i) -> DWORD {
        const DWORD v = unit(i);
        const bool run = (i > 0 && unit(i - 1) == v) || (i + 1 < m && unit(i + 1) == v);
        if (!run) return 0;
        // Offsetting the value keeps a run of zero units apart from the mark 0, which means
        // literal.
        return U == 1 ? v + 1 : (v | 0x1000000u);
    };
    DWORD c = 1;
    DWORD prevMark = mark(0);
    for (DWORD i = 1; i < m; ++i) {
        const DWORD cur = mark(i);
        // A count has 14 bits in the packed form, 6 in the first byte and 8 in the second, so
        // 16383 is the most one item can carry. A longer run goes on in a new item, which stays a
        // repeat even if only one unit is left, since the mark comes from the neighbours and not
        // from the count.
        if (cur != prevMark || c >= 16383) {
            visit(i - 1, c, prevMark != 0);
            c = 0;
        }
        ++c;
        prevMark = cur;
    }
    visit(m - 1, c, prevMark != 0);
}

template <int U>
BYTE* PackRle(const BYTE* plane, DWORD dwLength, DWORD* pdwPacked) {
    // Bytes at the end that do not fill a whole unit are not packed.
    const DWORD m = dwLength / U;
    // First pass sizes the output exactly, so it is never grown.
    uint64_t size = 0;
    // This sum must match what the second pass writes: one or two bytes of count, then a single
    // unit for a repeat or all the units for a literal.
    ForEachRun<U>(plane, m, [&](DWORD, DWORD c, bool repeat) {
        size += (c < 64 ? 1 : 2) + (repeat ? U : static_cast<uint64_t>(c) * U);
    });
    BYTE* out = NewBuffer(static_cast<size_t>(size));
    BYTE* p = out;
    ForEachRun<U>(plane, m, [&](DWORD last, DWORD c, bool repeat) {
        // Bit 0 marks a literal, bit 1 a second count byte; the upper six bits hold the low part
        // of the count. A repeat of 100 units has op 2 and low part 36, so the bytes are 146 and
        // 1, and UnpackRle gets back 36 | 1 << 6 = 100.
        const BYTE op = static_cast<BYTE>((repeat ? 0 : 1) | (c < 64 ? 0 : 2));
        *p++ = static_cast<BYTE>(((c & 63) << 2) | op);
        if (c >= 64) *p++ = static_cast<BYTE>(c >> 6);
        if (repeat) {
            std::memcpy(p, plane + static_cast<size_t>(last) * U, U);
            p += U;
        } else {
            // The visitor is given the last unit of the item, so a literal begins c - 1 units
            // before it.
            std::memcpy(p, plane + static_cast<size_t>(last + 1 - c) * U, static_cast<size_t>(c) * U);
            p += static_cast<size_t>(c) * U;
        }
    });
    if (pdwPacked) *pdwPacked = static_cast<DWORD>(size);
    return out;
}

// The packed planes are kept apart until the image is written, colour first and alpha behind it.
// The flags are those of the frame header, and Size() is what PackFrameBest compares.
struct PackedFrame {
    WORD wFlags = 0;
    std::vector<BYTE> color;
    std::vector<BYTE> alpha;
    size_t Size() const { return color.size() + alpha.size(); }
};

// Copies the packed bytes into a vector and frees the buffer, so the packers' raw pointers go no
// further. With n at 0 the vector is empty and the buffer is still freed.
std::vector<BYTE> TakeBuffer(BYTE* p, DWORD n) {
    std::vector<BYTE> v(p, p + n);
    delete[] p;
    return v;
}

// One frame packed once (plain or already XORed).
PackedFrame PackFrame(const BYTE* pixels, const PpsHeader& header, DWORD dwPicFlags, int nMethod) {
    PackedFrame f;
    const bool indexed = IsIndexedFlags(dwPicFlags);
    const bool alpha = (dwPicFlags & PIC_ALPHA) != 0;
    const DWORD count = static_cast<DWORD>(header.wWidth) * header.wHeight;
    const DWORD unpacked = static_cast<DWORD>(FrameBytes(dwPicFlags, header.wWidth, header.wHeight));
    if (indexed) f.wFlags |= PPSF_INDEXED;
    if (alpha) f.wFlags |= PPSF_ALPHA;
    // Raw frames keep the pixel layout as it is, alpha bytes in between, so everything counts as
    // colour and the alpha plane stays empty.
    if (nMethod == PPS_METHOD_RAW) {
        f.color.assign(pixels, pixels + unpacked);
        return f;
    }
    if (nMethod == PPS_METHOD_EMPTY) return f;

    std::vector<BYTE> colorPlane;
    std::vector<BYTE> alphaPlane;
    const BYTE* color = pixels;
    DWORD colorBytes = unpacked;
    // Pixels of 4 bytes are split even without PIC_ALPHA, because colour is packed in 3-byte
    // units. The alpha plane is then dropped, and MergePlanes puts 255 in its place when decoding.
    // An indexed picture without alpha needs no split and is packed straight from the pixels.
    if (!indexed) {
        colorPlane.resize(static_cast<size_t>(count) * 3);
        alphaPlane.resize(count);
        SplitPlanes(pixels, colorPlane.data(), alphaPlane.data(), count, 32);
        color = colorPlane.data();
        colorBytes = count * 3;
    } else if (alpha) {
        colorPlane.resize(count);
        alphaPlane.resize(count);
        SplitPlanes(pixels, colorPlane.data(), alphaPlane.data(), count, 8);
        color = colorPlane.data();
        colorBytes = count;
    }
    DWORD n = 0;
    BYTE* packed = nullptr;
    if (nMethod == PPS_METHOD_ZLIB) {
        packed = PackZlib(color, colorBytes, &n);
    } else if (nMethod == PPS_METHOD_BEST) {
        // Only this method has to record its choice in the frame flags; for the others the method
        // in the file header tells the decoder how the colour was packed.
        packed = PackBest(color, colorBytes, &n, dwPicFlags, &f.wFlags);
    } else {
        packed = indexed ? PackRle8(color, colorBytes, &n) : PackRle24(color, colorBytes, &n);
    }
    f.color = TakeBuffer(packed, n);
    if (alpha) {
        // No flag records how the alpha was packed. Run-length is used for PPS_METHOD_RLE alone
        // and zlib for the rest, and unpackAlpha in DecodePpsFrame makes the same choice from the
        // method; the two must be changed together.
        packed = nMethod == PPS_METHOD_RLE ? PackRle8(alphaPlane.data(), count, &n)
                                           : PackZlib(alphaPlane.data(), count, &n);
        f.alpha = TakeBuffer(packed, n);
    }
    return f;
}

// Plain, or XOR with the previous frame when that packs strictly smaller.
PackedFrame PackFrameBest(const BYTE* pixels, const BYTE* prev, const PpsHeader& header, DWORD dwPicFlags,
                          int nMethod) {
    PackedFrame plain = PackFrame(pixels, header, dwPicFlags, nMethod);
    if (!prev) return plain;
    const size_t unpacked = static_cast<size_t>(FrameBytes(dwPicFlags, header.wWidth, header.wHeight));
    std::vector<BYTE> diff(unpacked);
    // Bytes equal to those of the previous frame become 0, so a picture that changes little turns
    // into long runs. The XOR covers the pixels before they are split into planes.
    for (size_t i = 0; i < unpacked; ++i) diff[i] = static_cast<BYTE>(pixels[i] ^ prev[i]);
    PackedFrame x = PackFrame(diff.data(), header, dwPicFlags, nMethod);
    // On a tie the plain frame stays. Raw and empty frames have the same size either way, so they
    // are never marked PPSF_XOR. The flags come from the variant that is kept, as PackBest may
    // have chosen differently for the two.
    if (x.Size() < plain.Size()) {
        x.wFlags |= PPSF_XOR;
        return x;
    }
    return plain;
}

}  // namespace

// ---- records ----

BOOL ReadPpsHeader(const BYTE* pData, size_t nLength, PpsHeader* pOut) {
    // Only the length is checked here; whether the values make sense is for DecodePpsChecked to
    // decide.
    if (!pData || nLength < kPpsHeaderSize || !pOut) return FALSE;
    // Fields are read by offset, so neither struct padding nor the byte order of the machine
    // matters. WritePpsHeader uses the same offsets, and the last field ends at byte 32.
    std::memcpy(pOut->magic, pData, 3);
    pOut->method = pData[3];
    pOut->dwFlags = Get32(pData + 4);
    pOut->wFrameCount = Get16(pData + 8);
    pOut->wWidth = Get16(pData + 10);
    pOut->wHeight = Get16(pData + 12);
    pOut->wHeightPad = Get16(pData + 14);
    pOut->dwTransparent = Get32(pData + 16);
    pOut->dwPixelBytes = Get32(pData + 20);
    pOut->dwTotalSize = Get32(pData + 24);
    pOut->wPaletteCount = Get16(pData + 28);
    pOut->wPaletteCountPad = Get16(pData + 30);
    return TRUE;
}

// The caller provides kPpsHeaderSize bytes at p; nothing is checked here.
void WritePpsHeader(const PpsHeader& h, BYTE* p) {
    std::memcpy(p, h.magic, 3);
    p[3] = h.method;
    Put32(p + 4, h.dwFlags);
    Put16(p + 8, h.wFrameCount);
    Put16(p + 10, h.wWidth);
    Put16(p + 12, h.wHeight);
    Put16(p + 14, h.wHeightPad);
    Put32(p + 16, h.dwTransparent);
    Put32(p + 20, h.dwPixelBytes);
    Put32(p + 24, h.dwTotalSize);
    Put16(p + 28, h.wPaletteCount);
    Put16(p + 30, h.wPaletteCountPad);
}

BOOL ReadPpsFrameHeader(const BYTE* pData, size_t nLength, PpsFrameHeader* pOut) {
    if (!pData || nLength < kPpsFrameHeaderSize || !pOut) return FALSE;
    pOut->wFlags = Get16(pData);
    pOut->wFlagsPad = Get16(pData + 2);
    pOut->dwDelay = Get32(pData + 4);
    pOut->dwColorSize = Get32(pData + 8);
    pOut->dwAlphaSize = Get32(pData + 12);
    pOut->dwUnpackedSize = Get32(pData + 16);
    return TRUE;
}

// Mirrors ReadPpsFrameHeader offset by offset; the five fields and the pad take 20 bytes.
void WritePpsFrameHeader(const PpsFrameHeader& h, BYTE* p) {
    Put16(p, h.wFlags);
    Put16(p + 2, h.wFlagsPad);
    Put32(p + 4, h.dwDelay);
    Put32(p + 8, h.dwColorSize);
    Put32(p + 12, h.dwAlphaSize);
    Put32(p + 16, h.dwUnpackedSize);
}

// ---- planes ----

BYTE* PackRle8(const BYTE* pPlane, DWORD dwLength, DWORD* pdwPacked) {
    return PackRle<1>(pPlane, dwLength, pdwPacked);
}

BYTE* PackRle24(const BYTE* pPlane, DWORD dwLength, DWORD* pdwPacked) {
    return PackRle<3>(pPlane, dwLength, pdwPacked);
}

BYTE* PackZlib(const BYTE* pPlane, DWORD dwLength, DWORD* pdwPacked) {
    // The shared wrapper sizes its work buffer by compressBound, so an empty
    // plane cannot loop on a zero-sized buffer; the packed bytes are the same.
    BYTE* out = ZCompress(pdwPacked, pPlane, dwLength);
    // A failed compression becomes an empty result with size 0 rather than null, so callers can
    // always free what they get. PackBest takes the size 0 as a sign that zlib gave nothing.
    if (!out) {
        if (pdwPacked) *pdwPacked = 0;
        return NewBuffer(0);
    }
    return out;
}

// Packs the plane both ways and keeps the smaller one, run-length on a tie or when zlib gave
// nothing. Exactly one of PPSF_ZLIB and PPSF_RLE is added to the frame flags, and the losing
// buffer is freed. Unlike in the other packers, the size and flag pointers must not be null.
BYTE* PackBest(const BYTE* pPlane, DWORD dwLength, DWORD* pdwPacked, DWORD dwPicFlags, WORD* pwFrameFlags) {
    DWORD rleSize = 0;
    DWORD zSize = 0;
    BYTE* rle = IsIndexedFlags(dwPicFlags) ? PackRle8(pPlane, dwLength, &rleSize)
                                           : PackRle24(pPlane, dwLength, &rleSize);
    BYTE* z = PackZlib(pPlane, dwLength, &zSize);
    if (zSize > 0 && zSize < rleSize) {
        delete[] rle;
        *pwFrameFlags |= PPSF_ZLIB;
        *pdwPacked = zSize;
        return z;
    }
    delete[] z;
    *pwFrameFlags |= PPSF_RLE;
    *pdwPacked = rleSize;
    return rle;
}

// Reads items until the packed bytes run out and succeeds only if they fill the plane exactly.
// Both ends are checked before each copy, so damaged input returns FALSE without leaving either
// buffer, though part of the plane may already be written.
BOOL UnpackRle(const BYTE* pPacked, DWORD dwPackedSize, BYTE* pPlane, DWORD dwPlaneSize, int nUnitBytes) {
    if (nUnitBytes != 1 && nUnitBytes != 3) return FALSE;
    if (dwPlaneSize % nUnitBytes) return FALSE;
    const size_t units = dwPlaneSize / nUnitBytes;
    const size_t u = static_cast<size_t>(nUnitBytes);
    size_t pos = 0;
    size_t out = 0;
    while (pos < dwPackedSize) {
        const BYTE b0 = pPacked[pos++];
        const int op = b0 & 3;
        size_t count = b0 >> 2;
        if (op >= 2) {
            if (pos >= dwPackedSize) return FALSE;
            count |= static_cast<size_t>(pPacked[pos++]) << 6;
        }
        // out never exceeds units, so the subtraction cannot wrap, and an item that would run past
        // the plane is refused before anything of it is written.
        if (count > units - out) return FALSE;
        if ((op & 1) == 0) {
            if (dwPackedSize - pos < u) return FALSE;
            const BYTE* unit = pPacked + pos;
            BYTE* dst = pPlane + out * u;
            if (u == 1) {
                std::memset(dst, unit[0], count);
            } else {
                for (size_t k = 0; k < count; ++k, dst += 3) std::memcpy(dst, unit, 3);
            }
            pos += u;
        } else {
            // A literal needs count whole units in what is left of the input; a repeat above needs
            // just one.
            if ((dwPackedSize - pos) / u < count) return FALSE;
            std::memcpy(pPlane + out * u, pPacked + pos, count * u);
            pos += count * u;
        }
        out += count;
    }
    // Input that ends early leaves the plane partly filled and counts as a failure.
    return out == units;
}

BOOL UnpackZlib(const BYTE* pPacked, DWORD dwPackedSize, BYTE* pPlane, DWORD dwPlaneSize) {
    BYTE dummy = 0;
    // In: the room in the plane; out: the bytes written. A stream that is too long makes
    // uncompress fail, but one that is too short still returns Z_OK, hence the second comparison
    // below. The dummy byte gives zlib a valid pointer when a plane is empty.
    uLongf produced = dwPlaneSize;
    const int rc =
        uncompress(dwPlaneSize ? pPlane : &dummy, &produced, pPacked ? pPacked : &dummy, dwPackedSize);
    return rc == Z_OK && produced == dwPlaneSize;
}

// Meant for colour planes: the unit is 1 byte for indexed frames and 3 for the others. Whatever is
// not marked PPSF_ZLIB is read as run-length; PPSF_RLE itself is not looked at.
BOOL UnpackPlane(const BYTE* pPacked, BYTE* pPlane, DWORD dwPackedSize, DWORD dwPlaneSize, WORD wFrameFlags) {
    if (wFrameFlags & PPSF_ZLIB) return UnpackZlib(pPacked, dwPackedSize, pPlane, dwPlaneSize);
    return UnpackRle(pPacked, dwPackedSize, pPlane, dwPlaneSize, (wFrameFlags & PPSF_INDEXED) ? 1 : 3);
}

// With 32 bits a pixel is three colour bytes and one alpha byte; any other value means pairs of
// index and alpha. The caller sizes both planes: 3 or 1 bytes a pixel for colour, 1 for alpha.
void SplitPlanes(const BYTE* pPixels, BYTE* pColor, BYTE* pAlpha, DWORD dwPixelCount, int nBits) {
    if (nBits == 32) {
        for (DWORD i = 0; i < dwPixelCount; ++i) {
            pColor[3 * i] = pPixels[4 * i];
            pColor[3 * i + 1] = pPixels[4 * i + 1];
            pColor[3 * i + 2] = pPixels[4 * i + 2];
            pAlpha[i] = pPixels[4 * i + 3];
        }
    } else {
        for (DWORD i = 0; i < dwPixelCount; ++i) {
            pColor[i] = pPixels[2 * i];
            pAlpha[i] = pPixels[2 * i + 1];
        }
    }
}

// The inverse of SplitPlanes. A null alpha plane makes every pixel opaque with 255.
void MergePlanes(BYTE* pPixels, const BYTE* pColor, const BYTE* pAlpha, DWORD dwPixelCount, int nBits) {
    if (nBits == 32) {
        for (DWORD i = 0; i < dwPixelCount; ++i) {
            pPixels[4 * i] = pColor[3 * i];
            pPixels[4 * i + 1] = pColor[3 * i + 1];
            pPixels[4 * i + 2] = pColor[3 * i + 2];
            pPixels[4 * i + 3] = pAlpha ? pAlpha[i] : 255;
        }
    } else {
        for (DWORD i = 0; i < dwPixelCount; ++i) {
            pPixels[2 * i] = pColor[i];
            pPixels[2 * i + 1] = pAlpha ? pAlpha[i] : 255;
        }
    }
}

// ---- frames ----

BOOL DecodePpsFrame(const BYTE* pPacked, const BYTE* pPrev, BYTE* pOut, const PpsHeader& header,
                    const PpsFrameHeader& frame, int nMethod) {
    const DWORD s = frame.dwUnpackedSize;
    const uint64_t count64 = static_cast<uint64_t>(header.wWidth) * header.wHeight;
    // Nothing is lost here, since 65535 x 65535 = 4294836225 still fits 32 bits.
    const DWORD count = static_cast<DWORD>(count64);
    const bool indexed = (frame.wFlags & PPSF_INDEXED) != 0;
    const bool alpha = (frame.wFlags & PPSF_ALPHA) != 0;
    // This ties the frame to the header's dimensions. As s has 32 bits, it also means that count *
    // 3 below cannot overflow. For indexed frames the size is not compared with the dimensions
    // here; DecodePpsChecked does that beforehand, and pOut must hold s bytes in any case.
    if (!indexed && count64 * 4 != s) return FALSE;
    if (indexed && alpha && s % 2) return FALSE;

    switch (nMethod) {
        case PPS_METHOD_RAW:
            if (frame.dwColorSize != s) return FALSE;
            std::memcpy(pOut, pPacked, s);
            break;
        // pOut is left as the caller prepared it. DecodePpsChecked hands in zeroed memory, so such
        // a frame is all zero unless it is also marked PPSF_XOR, in which case the step below
        // copies the previous frame.
        case PPS_METHOD_EMPTY:
            break;
        case PPS_METHOD_RLE:
        case PPS_METHOD_RLE_ZALPHA:
        case PPS_METHOD_ZLIB:
        case PPS_METHOD_BEST: {
            // The flags for UnpackPlane are built anew, because PackFrame sets PPSF_ZLIB only
            // under PPS_METHOD_BEST. A file packed wholly with zlib has no such bit in its frames,
            // and for the run-length methods the bit is ignored.
            WORD colorFlags = frame.wFlags & PPSF_INDEXED;
            if (nMethod == PPS_METHOD_ZLIB || (nMethod == PPS_METHOD_BEST && (frame.wFlags & PPSF_ZLIB)))
                colorFlags |= PPSF_ZLIB;
            // The alpha plane follows the colour plane directly, without a header of its own.
            const BYTE* alphaPacked = pPacked + frame.dwColorSize;
            auto unpackAlpha = [&](BYTE* plane, DWORD n) {
                return nMethod == PPS_METHOD_RLE ? UnpackRle(alphaPacked, frame.dwAlphaSize, plane, n, 1)
                                                 : UnpackZlib(alphaPacked, frame.dwAlphaSize, plane, n);
            };
            if (!indexed) {
                std::vector<BYTE> color(static_cast<size_t>(count) * 3);
                if (!UnpackPlane(pPacked, color.data(), frame.dwColorSize, count * 3, colorFlags))
                    return FALSE;
                std::vector<BYTE> alphaPlane;
                if (alpha) {
                    alphaPlane.resize(count);
                    if (!unpackAlpha(alphaPlane.data(), count)) return FALSE;
                }
                MergePlanes(pOut, color.data(), alpha ? alphaPlane.data() : nullptr, count, 32);
            } else if (!alpha) {
                // An index plane already has the layout of the pixels, so it is unpacked in place
                // without a merge.
                if (!UnpackPlane(pPacked, pOut, frame.dwColorSize, s, colorFlags)) return FALSE;
            } else {
                std::vector<BYTE> index(s / 2);
                std::vector<BYTE> alphaPlane(s / 2);
                if (!UnpackPlane(pPacked, index.data(), frame.dwColorSize, s / 2, colorFlags)) return FALSE;
                if (!unpackAlpha(alphaPlane.data(), s / 2)) return FALSE;
                MergePlanes(pOut, index.data(), alphaPlane.data(), s / 2, 8);
            }
            break;
        }
        default:
            return FALSE;
    }

    // The previous frame must already be fully decoded, its own XOR undone. Without one the flag
    // is ignored.
    if (pPrev && (frame.wFlags & PPSF_XOR)) {
        if (!indexed && !alpha) {
            // No alpha plane: the colour bytes were XORed, the alpha stays 255.
            for (DWORD i = 0; i < count; ++i) {
                pOut[4 * i] ^= pPrev[4 * i];
                pOut[4 * i + 1] ^= pPrev[4 * i + 1];
                pOut[4 * i + 2] ^= pPrev[4 * i + 2];
            }
        } else {
            // The frame's alpha flag is not checked against the picture's flags, so the count
            // worked out from it can exceed the frame: 300 x 200 indexed gives 120000 with alpha,
            // while s may be 60000. The smaller value keeps the loop inside both frames.
            const uint64_t n = std::min<uint64_t>(indexed ? (alpha ? count64 * 2 : count64) : count64 * 4, s);
            for (uint64_t i = 0; i < n; ++i) pOut[i] ^= pPrev[i];
        }
    }
    return TRUE;
}

// ---- files ----

namespace {
// Goes through the image once to check it, noting where each plane lies, then decodes, and fills
// the record last. Returns the number of pixel bytes, or 0 with the reason in pError; the record
// is unchanged after a failure.
DWORD DecodePpsChecked(const BYTE* pData, size_t nLength, PictureData* pOut, PpsError* pError) {
    PpsError dummy;
    PpsError& err = pError ? *pError : dummy;
    err = PpsError::None;
    if (!HasMagic(pData, nLength)) {
        err = PpsError::BadMagic;
        return 0;
    }
    PpsHeader h;
    // A missing output record is reported as Truncated too.
    if (!pOut || !ReadPpsHeader(pData, nLength, &h)) {
        err = PpsError::Truncated;
        return 0;
    }
    if (h.dwTotalSize > nLength || h.dwTotalSize < kPpsHeaderSize) {
        err = PpsError::Truncated;
        return 0;
    }
    // From here on the size stated in the header is the limit, not the buffer length, so bytes
    // behind the image are ignored. pos never passes limit, which keeps every limit - pos below
    // from wrapping.
    const size_t limit = h.dwTotalSize;
    if (h.method < PPS_METHOD_RAW || h.method > PPS_METHOD_BEST || h.wFrameCount == 0) {
        err = PpsError::BadHeader;
        return 0;
    }
    const bool indexed = IsIndexedFlags(h.dwFlags);
    size_t pos = kPpsHeaderSize;
    size_t paletteBytes = 0;
    // PIC_BLOCK wins if both palette flags are set; the encoder follows the same order.
    if (h.dwFlags & PIC_BLOCK)
        paletteBytes = kPicBlockBytes;
    else if (h.dwFlags & PIC_PALETTE)
        paletteBytes = static_cast<size_t>(h.wPaletteCount) * 3;
    if (limit - pos < paletteBytes) {
        err = PpsError::Truncated;
        return 0;
    }
    const size_t paletteAt = pos;
    pos += paletteBytes;

    const uint64_t frameBytes = FrameBytes(h.dwFlags, h.wWidth, h.wHeight);
    // Even the largest dimensions and frame count stay far below 64 bits, so the comparison with
    // the 32-bit field is exact. Four 100 x 50 frames at 4 bytes a pixel must state 80000.
    // Pictures without pixels are refused as well.
    const uint64_t totalPixels = frameBytes * h.wFrameCount;
    if (totalPixels != h.dwPixelBytes || totalPixels == 0) {
        err = PpsError::BadHeader;
        return 0;
    }
    if (totalPixels > kPpsMaxPixelBytes) {
        err = PpsError::TooLarge;
        return 0;
    }

    // Every frame header and plane is checked against the data before anything is allocated.
    std::vector<PpsFrameHeader> frames(h.wFrameCount);
    std::vector<size_t> planesAt(h.wFrameCount);
    for (size_t f = 0; f < frames.size(); ++f) {
        PpsFrameHeader& fh = frames[f];
        if (!ReadPpsFrameHeader(pData + pos, limit - pos, &fh)) {
            err = PpsError::Truncated;
            return 0;
        }
        pos += kPpsFrameHeaderSize;
        // All frames have the same unpacked size and the same kind as the picture. DecodePpsFrame
        // relies on this, because each frame is written into a slot of exactly frameBytes.
        if (fh.dwUnpackedSize != frameBytes || ((fh.wFlags & PPSF_INDEXED) != 0) != indexed ||
            (h.method == PPS_METHOD_RAW && fh.dwColorSize != frameBytes)) {
            err = PpsError::BadFrame;
            return 0;
        }
        // Added in 64 bits, since two 32-bit sizes could wrap and pass the check.
        const uint64_t packed = static_cast<uint64_t>(fh.dwColorSize) + fh.dwAlphaSize;
        if (packed > limit - pos) {
            err = PpsError::Truncated;
            return 0;
        }
        planesAt[f] = pos;
        pos += static_cast<size_t>(packed);
    }
    // pos now stands behind the last plane and is not moved again; the slice word is read from
    // there once the record is filled.
    const bool hasSlice = (h.dwFlags & PIC_SLICE) != 0;
    if (hasSlice && limit - pos < 4) {
        err = PpsError::Truncated;
        return 0;
    }

    // Frames decode straight into the picture's block; PPS_METHOD_EMPTY leaves it zero.
    std::unique_ptr<BYTE[]> pixels(new BYTE[static_cast<size_t>(totalPixels)]());
    // The order matters: an XOR frame is undone against the slot before it, which must already
    // hold its final pixels.
    for (size_t f = 0; f < frames.size(); ++f) {
        BYTE* out = pixels.get() + f * frameBytes;
        const BYTE* prev = f ? out - frameBytes : nullptr;
        if (!DecodePpsFrame(pData + planesAt[f], prev, out, h, frames[f], h.method)) {
            err = PpsError::DamagedPlane;
            return 0;
        }
    }

    // Every block is in hand before the record is touched.
    std::unique_ptr<BYTE[]> palette;
    if (paletteBytes) {
        palette.reset(NewBuffer(paletteBytes));
        std::memcpy(palette.get(), pData + paletteAt, paletteBytes);
    }
    std::unique_ptr<DWORD[]> delays;
    // Each frame header has a delay, but a table is made only when the flag is set; otherwise
    // pDelays becomes null.
    if (h.dwFlags & PIC_DELAYS) {
        delays.reset(new DWORD[h.wFrameCount]);
        for (size_t f = 0; f < frames.size(); ++f) delays[f] = frames[f].dwDelay;
    }

    // Nothing from here on can fail. The three blocks pass to the record, to be released with
    // delete[]. Its former pointers are overwritten without being freed, so a record already in
    // use has to be emptied by its owner first.
    PictureData& p = *pOut;
    p.wFrameCount = h.wFrameCount;
    p.wWidth = h.wWidth;
    p.wHeight = h.wHeight;
    // An indexed picture without PIC_TRANSPARENT gets the marker for none, whatever value the file
    // holds; other pictures keep the stored value.
    p.dwTransparent = (indexed && !(h.dwFlags & PIC_TRANSPARENT)) ? kPicNoTransparent : h.dwTransparent;
    p.dwPixelBytes = h.dwPixelBytes;
    p.dwFlags = h.dwFlags;
    p.wPaletteCount = h.wPaletteCount;
    p.pPalette = palette.release();
    p.pDelays = delays.release();
    p.pPixels = pixels.release();
    p.sSliceX = 0;
    p.sSliceY = 0;
    if (hasSlice) {
        const DWORD word = Get32(pData + pos);
        // X is in the high half and Y in the low half, both signed: 0xFFFE0003 gives X = -2 and Y
        // = 3.
        p.sSliceX = static_cast<SHORT>(static_cast<WORD>(word >> 16));
        p.sSliceY = static_cast<SHORT>(static_cast<WORD>(word));
    }
    return h.dwPixelBytes;
}

}  // namespace

DWORD DecodePps(const BYTE* pData, size_t nLength, PictureData* pOut, PpsError* pError) {
    // Allocations are capped, but memory may still run out: that is a failed read.
    try {
        // If memory runs out, the blocks made so far are freed on the way out, and the record is
        // still untouched because every allocation comes before it is filled.
        return DecodePpsChecked(pData, nLength, pOut, pError);
    } catch (const std::bad_alloc&) {
        if (pError) *pError = PpsError::TooLarge;
        return 0;
    }
}

// Packs a single frame into one buffer, colour then alpha, as DecodePpsFrame expects it. The
// caller frees it with delete[]. The delay in the frame header is not set here. A null pPrev gives
// a plain frame.
BYTE* EncodePpsFrame(const BYTE* pPixels, const BYTE* pPrev, const PpsHeader& header, PpsFrameHeader* pFrame,
                     DWORD dwPicFlags, int nMethod) {
    if (!pPixels || !pFrame || nMethod < PPS_METHOD_RAW || nMethod > PPS_METHOD_BEST) return nullptr;
    PackedFrame f = PackFrameBest(pPixels, pPrev, header, dwPicFlags, nMethod);
    pFrame->wFlags = f.wFlags;
    pFrame->dwColorSize = static_cast<DWORD>(f.color.size());
    pFrame->dwAlphaSize = static_cast<DWORD>(f.alpha.size());
    pFrame->dwUnpackedSize = static_cast<DWORD>(FrameBytes(dwPicFlags, header.wWidth, header.wHeight));
    BYTE* out = NewBuffer(f.Size());
    if (!f.color.empty()) std::memcpy(out, f.color.data(), f.color.size());
    if (!f.alpha.empty()) std::memcpy(out + f.color.size(), f.alpha.data(), f.alpha.size());
    return out;
}

namespace {
BYTE* EncodePpsChecked(const PictureData& pic, const BYTE* pBlock, int nMethod, DWORD* pdwSize) {
    // Cleared first, so every early return leaves a size of 0 beside the null pointer.
    if (pdwSize) *pdwSize = 0;
    if (nMethod < PPS_METHOD_RAW || nMethod > PPS_METHOD_BEST || pic.wFrameCount == 0) return nullptr;
    const uint64_t frameBytes = FrameBytes(pic.dwFlags, pic.wWidth, pic.wHeight);
    // One full frame of pixels is the least that is accepted.
    if (frameBytes > 0 && (!pic.pPixels || pic.dwPixelBytes < frameBytes)) return nullptr;
    if ((pic.dwFlags & PIC_PALETTE) && !(pic.dwFlags & PIC_BLOCK) && pic.wPaletteCount && !pic.pPalette)
        return nullptr;
    const uint64_t totalPixels = frameBytes * pic.wFrameCount;
    // The header stores this total in 32 bits.
    if (totalPixels > 0xffffffffu) return nullptr;

    PpsHeader h{};
    h.magic[0] = 'p';
    h.magic[1] = 'p';
    h.magic[2] = 's';
    h.method = static_cast<BYTE>(nMethod);
    h.dwFlags = pic.dwFlags;
    h.wFrameCount = pic.wFrameCount;
    h.wWidth = pic.wWidth;
    h.wHeight = pic.wHeight;
    h.dwTransparent = pic.dwTransparent;
    h.wPaletteCount = pic.wPaletteCount;

    // Adds up the exact size of the image as the parts become known; every addition here has its
    // counterpart in the writing below, in the same order.
    uint64_t size = kPpsHeaderSize;
    if (pic.dwFlags & PIC_BLOCK)
        size += kPicBlockBytes;
    else if (pic.dwFlags & PIC_PALETTE)
        size += static_cast<uint64_t>(pic.wPaletteCount) * 3;

    std::vector<PpsFrameHeader> headers(pic.wFrameCount);
    std::vector<PackedFrame> packed(pic.wFrameCount);
    const BYTE* in = pic.pPixels;
    // The first frame has nothing before it and is packed plain, just as the decoder passes no
    // previous frame for it.
    const BYTE* prev = nullptr;
    uint64_t pixelBytes = 0;
    const bool delays = (pic.dwFlags & PIC_DELAYS) && pic.pDelays;
    for (size_t f = 0; f < packed.size(); ++f) {
        size += kPpsFrameHeaderSize;
        PpsFrameHeader& fh = headers[f];
        fh = PpsFrameHeader{};
        // A single frame gets the delay 0 even if the picture has a delay table.
        if (pic.wFrameCount > 1 && delays) fh.dwDelay = pic.pDelays[f];
        fh.dwUnpackedSize = static_cast<DWORD>(frameBytes);
        packed[f] = frameBytes ? PackFrameBest(in, prev, h, pic.dwFlags, nMethod) : PackedFrame{};
        fh.wFlags = packed[f].wFlags;
        fh.dwColorSize = static_cast<DWORD>(packed[f].color.size());
        fh.dwAlphaSize = static_cast<DWORD>(packed[f].alpha.size());
        pixelBytes += frameBytes;
        // A block shorter than all frames repeats its last frame rather than being read past.
        if (pixelBytes < pic.dwPixelBytes && pixelBytes + frameBytes <= pic.dwPixelBytes) {
            prev = in;
            in += frameBytes;
        }
        size += packed[f].Size();
    }
    if (pic.dwFlags & PIC_SLICE) size += 4;
    // Summed in 64 bits, because headers and planes can push the image past what dwTotalSize can
    // hold even when the pixels alone fit.
    if (size > 0xffffffffu) return nullptr;
    h.dwPixelBytes = static_cast<DWORD>(pixelBytes);
    h.dwTotalSize = static_cast<DWORD>(size);

    // The last allocation: nothing after it can throw, so the raw pointer cannot be lost.
    BYTE* out = NewBuffer(static_cast<size_t>(size));
    BYTE* p = out;
    WritePpsHeader(h, p);
    p += kPpsHeaderSize;
    if (pic.dwFlags & PIC_BLOCK) {
        // The block comes from the caller and not from pic.pPalette. Without one it is written as
        // zeros, since the decoder expects its bytes whenever PIC_BLOCK is set.
        if (pBlock)
            std::memcpy(p, pBlock, kPicBlockBytes);
        else
            std::memset(p, 0, kPicBlockBytes);
        p += kPicBlockBytes;
    } else if (pic.dwFlags & PIC_PALETTE) {
        const size_t n = static_cast<size_t>(pic.wPaletteCount) * 3;
        if (n) std::memcpy(p, pic.pPalette, n);
        p += n;
    }
    for (size_t f = 0; f < packed.size(); ++f) {
        WritePpsFrameHeader(headers[f], p);
        p += kPpsFrameHeaderSize;
        if (!packed[f].color.empty()) std::memcpy(p, packed[f].color.data(), packed[f].color.size());
        p += packed[f].color.size();
        if (!packed[f].alpha.empty()) std::memcpy(p, packed[f].alpha.data(), packed[f].alpha.size());
        p += packed[f].alpha.size();
    }
    if (pic.dwFlags & PIC_SLICE)
        Put32(p, static_cast<DWORD>(static_cast<WORD>(pic.sSliceX)) << 16 | static_cast<WORD>(pic.sSliceY));
    if (pdwSize) *pdwSize = static_cast<DWORD>(size);
    return out;
}

}  // namespace

BYTE* EncodePps(const PictureData& pic, const BYTE* pBlock, int nMethod, DWORD* pdwSize) {
    try {
        // Running out of memory looks like any other failure to the caller: null and a size of 0.
        return EncodePpsChecked(pic, pBlock, nMethod, pdwSize);
    } catch (const std::bad_alloc&) {
        if (pdwSize) *pdwSize = 0;
        return nullptr;
    }
}

BOOL WritePpsFile(const BYTE* pImage, size_t nLength, const char* pszPath) {
    if (!HasMagic(pImage, nLength) || nLength < kPpsHeaderSize) return FALSE;
    // Offset 24 is dwTotalSize in the header. Only that many bytes go to the file, so a buffer
    // larger than its image leaves no tail behind. The frames themselves are not checked.
    const DWORD total = Get32(pImage + 24);
    if (total > nLength) return FALSE;
    return WriteWholeFile(pszPath, pImage, total);
}
