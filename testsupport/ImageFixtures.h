// Writers of small picture files for the decoder tests: each builds exactly
// the bytes a format needs, so a test controls palettes, transparency, frames
// and row order.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& o, uint32_t v) {
    o.push_back(static_cast<uint8_t>(v));
    o.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(Bytes& o, uint32_t v) {
    Put16(o, v & 0xFFFF);
    Put16(o, v >> 16);
}
inline void Put32Be(Bytes& o, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) o.push_back(static_cast<uint8_t>(v >> s));
}

// A 256-entry palette: entry i is red i*7, green 255-i, blue i.
inline Bytes RampPalette() {
    Bytes pal(768);
    for (uint32_t i = 0; i < 256; ++i) {
        pal[i * 3] = static_cast<uint8_t>(i * 7);
        pal[i * 3 + 1] = static_cast<uint8_t>(255 - i);
        pal[i * 3 + 2] = static_cast<uint8_t>(i);
    }
    return pal;
}

struct GifFrame {
    int left = 0, top = 0, w = 0, h = 0;
    Bytes idx;         // w x h indexes, rows top-down
    int disposal = 0;  // 0 unspecified, 1 keep, 2 restore to background, 3 restore previous
    int delay = 0;     // hundredths of a second
    int trans = -1;    // transparent index or -1
    // How the indexes are coded: literal 9-bit codes (the default), or a
    // compressing coder of minCode bits that on a full table sends a clear
    // code, or keeps the full table (deferred clear).
    enum Coding { kLiteral, kClearWhenFull, kDeferredClear } coding = kLiteral;
    int minCode = 8;
    bool interlaced = false;  // idx stays in row order; the writer reorders it
};

// LZW with literal codes only and a clear code every 250 of them, so the code
// width stays at 9 bits.
inline void PutGifLzw(Bytes& o, const Bytes& idx) {
    o.push_back(8);
    Bytes bytes;
    uint32_t acc = 0;
    int nb = 0;
    auto code = [&](uint32_t c) {
        acc |= c << nb;
        nb += 9;
        while (nb >= 8) {
            bytes.push_back(static_cast<uint8_t>(acc));
            acc >>= 8;
            nb -= 8;
        }
    };
    code(256);
    int n = 0;
    for (uint8_t v : idx) {
        if (n == 250) {
            code(256);
            n = 0;
        }
        code(v);
        ++n;
    }
    code(257);
    if (nb) bytes.push_back(static_cast<uint8_t>(acc));
    for (size_t i = 0; i < bytes.size(); i += 255) {
        const size_t k = std::min<size_t>(255, bytes.size() - i);
        o.push_back(static_cast<uint8_t>(k));
        o.insert(o.end(), bytes.begin() + static_cast<long>(i), bytes.begin() + static_cast<long>(i + k));
    }
    o.push_back(0);
}

// Packs codes LSB first and writes them as sub-blocks after the code size.
class GifCodeWriter {
public:
    explicit GifCodeWriter(int minCode) : m_minCode(minCode) {}
    void Code(uint32_t c, int bits) {
        m_acc |= c << m_nb;
        m_nb += bits;
        while (m_nb >= 8) {
            m_bytes.push_back(static_cast<uint8_t>(m_acc));
            m_acc >>= 8;
            m_nb -= 8;
        }
    }
    void Finish(Bytes& o) {
        if (m_nb) m_bytes.push_back(static_cast<uint8_t>(m_acc));
        o.push_back(static_cast<uint8_t>(m_minCode));
        for (size_t i = 0; i < m_bytes.size(); i += 255) {
            const size_t k = std::min<size_t>(255, m_bytes.size() - i);
            o.push_back(static_cast<uint8_t>(k));
            o.insert(o.end(), m_bytes.begin() + static_cast<long>(i),
                     m_bytes.begin() + static_cast<long>(i + k));
        }
        o.push_back(0);
    }

private:
    int m_minCode;
    Bytes m_bytes;
    uint32_t m_acc = 0;
    int m_nb = 0;
};

// The usual dictionary coder: the code width grows with the table up to 12
// bits; a full table is cleared or, with bDeferClear, kept as it is.
inline void PutGifLzwPacked(Bytes& o, const Bytes& idx, int minCode, bool bDeferClear) {
    GifCodeWriter out(minCode);
    const uint32_t clear = 1u << minCode;
    std::vector<std::vector<int>> child;  // [code][byte] -> code or -1
    uint32_t next = 0;
    int size = 0;
    auto reset = [&] {
        child.assign(4096, std::vector<int>(256, -1));
        next = clear + 2;
        size = minCode + 1;
    };
    reset();
    out.Code(clear, size);
    if (!idx.empty()) {
        uint32_t w = idx[0];
        for (size_t i = 1; i < idx.size(); ++i) {
            const uint8_t c = idx[i];
            if (child[w][c] >= 0) {
                w = static_cast<uint32_t>(child[w][c]);
                continue;
            }
            out.Code(w, size);
            if (next < 4096) {
                child[w][c] = static_cast<int>(next);
                if (next == (1u << size) && size < 12) ++size;
                ++next;
            } else if (!bDeferClear) {
                out.Code(clear, size);
                reset();
            }
            w = c;
        }
        out.Code(w, size);
        if (next < 4096 && next == (1u << size) && size < 12) ++size;  // the entry the reader adds now
    }
    out.Code(clear + 1, size);
    out.Finish(o);
}

inline Bytes MakeGif(int w, int h, const Bytes& pal768, int background, const std::vector<GifFrame>& frames) {
    Bytes o = {'G', 'I', 'F', '8', '9', 'a'};
    Put16(o, static_cast<uint32_t>(w));
    Put16(o, static_cast<uint32_t>(h));
    o.push_back(0xF7);  // global table of 256 entries
    o.push_back(static_cast<uint8_t>(background));
    o.push_back(0);
    o.insert(o.end(), pal768.begin(), pal768.end());
    if (frames.size() > 1) {
        const std::string app = "NETSCAPE2.0";
        o.push_back(0x21);
        o.push_back(0xFF);
        o.push_back(11);
        o.insert(o.end(), app.begin(), app.end());
        o.insert(o.end(), {3, 1, 0, 0, 0});
    }
    for (const GifFrame& f : frames) {
        o.insert(o.end(), {0x21, 0xF9, 4});
        o.push_back(static_cast<uint8_t>(f.disposal << 2 | (f.trans >= 0 ? 1 : 0)));
        Put16(o, static_cast<uint32_t>(f.delay));
        o.push_back(static_cast<uint8_t>(f.trans >= 0 ? f.trans : 0));
        o.push_back(0);
        o.push_back(0x2C);
        Put16(o, static_cast<uint32_t>(f.left));
        Put16(o, static_cast<uint32_t>(f.top));
        Put16(o, static_cast<uint32_t>(f.w));
        Put16(o, static_cast<uint32_t>(f.h));
        o.push_back(f.interlaced ? 0x40 : 0);
        Bytes rows = f.idx;
        if (f.interlaced) {
            rows.clear();
            const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = start[pass]; y < f.h; y += step[pass])
                    rows.insert(rows.end(), f.idx.begin() + y * f.w, f.idx.begin() + (y + 1) * f.w);
        }
        if (f.coding == GifFrame::kLiteral)
            PutGifLzw(o, rows);
        else
            PutGifLzwPacked(o, rows, f.minCode, f.coding == GifFrame::kDeferredClear);
    }
    o.push_back(0x3B);
    return o;
}

// BMP, bottom-up rows. bits 8: idx with a 256-entry palette (RGB triplets);
// bits 24: bgr holds blue, green, red per pixel, rows top-down.
inline Bytes MakeBmp8(int w, int h, const Bytes& pal768, const Bytes& idx) {
    const uint32_t stride = (static_cast<uint32_t>(w) + 3) & ~3u;
    const uint32_t dataOff = 14 + 40 + 1024;
    Bytes o = {'B', 'M'};
    Put32(o, dataOff + stride * static_cast<uint32_t>(h));
    Put32(o, 0);
    Put32(o, dataOff);
    Put32(o, 40);
    Put32(o, static_cast<uint32_t>(w));
    Put32(o, static_cast<uint32_t>(h));
    Put16(o, 1);
    Put16(o, 8);
    for (int i = 0; i < 6; ++i) Put32(o, i == 4 ? 256 : 0);
    for (size_t i = 0; i < 256; ++i)
        o.insert(o.end(), {pal768[i * 3 + 2], pal768[i * 3 + 1], pal768[i * 3], 0});
    for (int y = h - 1; y >= 0; --y) {
        for (uint32_t x = 0; x < stride; ++x)
            o.push_back(
                x < static_cast<uint32_t>(w) ? idx[static_cast<size_t>(y) * static_cast<size_t>(w) + x] : 0);
    }
    return o;
}

inline Bytes MakeBmp24(int w, int h, const Bytes& bgr) {
    const uint32_t stride = (static_cast<uint32_t>(w) * 3 + 3) & ~3u;
    Bytes o = {'B', 'M'};
    Put32(o, 54 + stride * static_cast<uint32_t>(h));
    Put32(o, 0);
    Put32(o, 54);
    Put32(o, 40);
    Put32(o, static_cast<uint32_t>(w));
    Put32(o, static_cast<uint32_t>(h));
    Put16(o, 1);
    Put16(o, 24);
    for (int i = 0; i < 6; ++i) Put32(o, 0);
    for (int y = h - 1; y >= 0; --y) {
        const size_t row = static_cast<size_t>(y) * static_cast<size_t>(w) * 3;
        for (uint32_t x = 0; x < stride; ++x)
            o.push_back(x < static_cast<uint32_t>(w) * 3 ? bgr[row + x] : 0);
    }
    return o;
}

inline void PutPngChunk(Bytes& o, const char* type, const Bytes& data) {
    Put32Be(o, static_cast<uint32_t>(data.size()));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    o.insert(o.end(), body.begin(), body.end());
    Put32Be(o, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// PNG of colour type 3 (palette), 2 (RGB) or 6 (RGBA); rows are the raw
// samples top-down; trns is the tRNS chunk's content (none when empty).
inline Bytes MakePng(int w, int h, int colorType, const Bytes& samples, const Bytes& palette = {},
                     const Bytes& trns = {}) {
    const size_t bpp = colorType == 3 ? 1 : colorType == 2 ? 3 : 4;
    Bytes raw;
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);
        const auto row =
            samples.begin() + static_cast<long>(static_cast<size_t>(y) * static_cast<size_t>(w) * bpp);
        raw.insert(raw.end(), row, row + static_cast<long>(static_cast<size_t>(w) * bpp));
    }
    uLongf packedLen = compressBound(static_cast<uLong>(raw.size()));
    Bytes packed(packedLen);
    compress(packed.data(), &packedLen, raw.data(), static_cast<uLong>(raw.size()));
    packed.resize(packedLen);
    Bytes o = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    Put32Be(ihdr, static_cast<uint32_t>(w));
    Put32Be(ihdr, static_cast<uint32_t>(h));
    ihdr.insert(ihdr.end(), {8, static_cast<uint8_t>(colorType), 0, 0, 0});
    PutPngChunk(o, "IHDR", ihdr);
    if (!palette.empty()) PutPngChunk(o, "PLTE", palette);
    if (!trns.empty()) PutPngChunk(o, "tRNS", trns);
    PutPngChunk(o, "IDAT", packed);
    PutPngChunk(o, "IEND", {});
    return o;
}

// Uncompressed TGA, rows stored top-down (descriptor bit 5). Type 1: idx
// with a 256-entry palette; type 2: bgra with 32 bits a pixel.
inline Bytes MakeTga(int w, int h, int type, const Bytes& pixels, const Bytes& pal768 = {}) {
    Bytes o;
    o.push_back(0);
    o.push_back(type == 1 ? 1 : 0);
    o.push_back(static_cast<uint8_t>(type));
    Put16(o, 0);
    Put16(o, type == 1 ? 256 : 0);
    o.push_back(type == 1 ? 24 : 0);
    Put16(o, 0);
    Put16(o, 0);
    Put16(o, static_cast<uint32_t>(w));
    Put16(o, static_cast<uint32_t>(h));
    o.push_back(type == 1 ? 8 : 32);
    o.push_back(type == 1 ? 0x20 : 0x28);
    if (type == 1)
        for (size_t i = 0; i < 256; ++i)
            o.insert(o.end(), {pal768[i * 3 + 2], pal768[i * 3 + 1], pal768[i * 3]});
    o.insert(o.end(), pixels.begin(), pixels.end());
    return o;
}

// 8-bit PCX with the 256-entry palette at the end; every byte run-length coded.
inline Bytes MakePcx8(int w, int h, const Bytes& idx, const Bytes& pal768) {
    const uint32_t stride = (static_cast<uint32_t>(w) + 1) & ~1u;
    Bytes o = {10, 5, 1, 8};
    Put16(o, 0);
    Put16(o, 0);
    Put16(o, static_cast<uint32_t>(w - 1));
    Put16(o, static_cast<uint32_t>(h - 1));
    Put16(o, 72);
    Put16(o, 72);
    o.resize(o.size() + 48, 0);
    o.push_back(0);
    o.push_back(1);
    Put16(o, stride);
    Put16(o, 1);
    o.resize(128, 0);
    for (int y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < stride; ++x) {
            const uint8_t v =
                x < static_cast<uint32_t>(w) ? idx[static_cast<size_t>(y) * static_cast<size_t>(w) + x] : 0;
            o.push_back(0xC1);
            o.push_back(v);
        }
    }
    o.push_back(12);
    o.insert(o.end(), pal768.begin(), pal768.end());
    return o;
}

// ICO holding one 32-bit image (bgra rows top-down, its top-left pixel masked
// out) and, for the count test, optionally a second smaller one.
inline Bytes MakeIco32(int w, int h, const Bytes& bgra, bool bSecondImage = false) {
    auto dib = [](int dw, int dh, const Bytes& px) {
        Bytes d;
        Put32(d, 40);
        Put32(d, static_cast<uint32_t>(dw));
        Put32(d, static_cast<uint32_t>(dh * 2));
        Put16(d, 1);
        Put16(d, 32);
        for (int i = 0; i < 6; ++i) Put32(d, 0);
        for (int y = dh - 1; y >= 0; --y) {
            const auto row =
                px.begin() + static_cast<long>(static_cast<size_t>(y) * static_cast<size_t>(dw) * 4);
            d.insert(d.end(), row, row + dw * 4);
        }
        // AND mask, bottom-up: only the top-left pixel is masked out.
        const uint32_t maskStride = ((static_cast<uint32_t>(dw) + 31) / 32) * 4;
        d.resize(d.size() + maskStride * static_cast<uint32_t>(dh), 0);
        d[d.size() - maskStride] = 0x80;
        return d;
    };
    std::vector<Bytes> images = {dib(w, h, bgra)};
    if (bSecondImage) images.push_back(dib(1, 1, Bytes{9, 9, 9, 255}));
    Bytes o;
    Put16(o, 0);
    Put16(o, 1);
    Put16(o, static_cast<uint32_t>(images.size()));
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        const int iw = i == 0 ? w : 1, ih = i == 0 ? h : 1;
        o.push_back(static_cast<uint8_t>(iw));
        o.push_back(static_cast<uint8_t>(ih));
        o.insert(o.end(), {0, 0});
        Put16(o, 1);
        Put16(o, 32);
        Put32(o, static_cast<uint32_t>(images[i].size()));
        Put32(o, offset);
        offset += static_cast<uint32_t>(images[i].size());
    }
    for (const Bytes& d : images) o.insert(o.end(), d.begin(), d.end());
    return o;
}

// Baseline uncompressed RGB TIFF, one strip, rgb rows top-down.
inline Bytes MakeTiffRgb(int w, int h, const Bytes& rgb) {
    Bytes o = {'I', 'I', 42, 0};
    const uint32_t pixelBytes = static_cast<uint32_t>(rgb.size());
    Put32(o, 8 + pixelBytes);  // the directory follows the pixels
    o.insert(o.end(), rgb.begin(), rgb.end());
    struct Tag {
        uint16_t tag, type;
        uint32_t count, value;
    };
    const uint32_t bitsOffset = 8 + pixelBytes + 2 + 10 * 12 + 4;
    const std::vector<Tag> tags = {
        {256, 4, 1, static_cast<uint32_t>(w)},
        {257, 4, 1, static_cast<uint32_t>(h)},
        {258, 3, 3, bitsOffset},
        {259, 3, 1, 1},
        {262, 3, 1, 2},
        {273, 4, 1, 8},
        {277, 3, 1, 3},
        {278, 4, 1, static_cast<uint32_t>(h)},
        {279, 4, 1, pixelBytes},
        {284, 3, 1, 1},
    };
    Put16(o, static_cast<uint32_t>(tags.size()));
    for (const Tag& t : tags) {
        Put16(o, t.tag);
        Put16(o, t.type);
        Put32(o, t.count);
        Put32(o, t.value);
    }
    Put32(o, 0);
    Put16(o, 8);
    Put16(o, 8);
    Put16(o, 8);
    return o;
}

// WBMP type 0 from 0/1 pixels, rows top-down.
inline Bytes MakeWbmp(int w, int h, const Bytes& bits) {
    Bytes o = {0, 0, static_cast<uint8_t>(w), static_cast<uint8_t>(h)};
    const int rowBytes = (w + 7) / 8;
    for (int y = 0; y < h; ++y) {
        Bytes row(static_cast<size_t>(rowBytes), 0);
        for (int x = 0; x < w; ++x)
            if (bits[static_cast<size_t>(y * w + x)])
                row[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
        o.insert(o.end(), row.begin(), row.end());
    }
    return o;
}

}  // namespace fixtures
