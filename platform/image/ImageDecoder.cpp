// The common formats through SDL2_image; WBMP and GIF are our own (Wbmp.cpp,
// Gif.cpp). MNG and WMF have no decoder here.
#include "platform/image/ImageDecoder.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// While a decode runs on this thread, SDL allocations above the cap fail, so a
// header that claims a huge picture is a failed decode, not a huge allocation.
thread_local bool t_bCapAllocations = false;
SDL_malloc_func g_pMalloc = nullptr;
SDL_calloc_func g_pCalloc = nullptr;
SDL_realloc_func g_pRealloc = nullptr;
SDL_free_func g_pFree = nullptr;
constexpr size_t kAllocCap = kPlatImageMaxBytes + 65536;  // room for a row or two of padding

void* SDLCALL CappedMalloc(size_t n) {
    return t_bCapAllocations && n > kAllocCap ? nullptr : g_pMalloc(n);
}
void* SDLCALL CappedCalloc(size_t count, size_t size) {
    if (t_bCapAllocations && size != 0 && count > kAllocCap / size) return nullptr;
    return g_pCalloc(count, size);
}
void* SDLCALL CappedRealloc(void* p, size_t n) {
    return t_bCapAllocations && n > kAllocCap ? nullptr : g_pRealloc(p, n);
}
void SDLCALL PlainFree(void* p) {
    g_pFree(p);
}

// The wrappers call the functions SDL had, so memory from before them is freed
// the same way.
void InstallAllocationCap() {
    static std::once_flag once;
    std::call_once(once, [] {
        SDL_GetMemoryFunctions(&g_pMalloc, &g_pCalloc, &g_pRealloc, &g_pFree);
        SDL_SetMemoryFunctions(CappedMalloc, CappedCalloc, CappedRealloc, PlainFree);
    });
}

class CDecodeScope {
public:
    CDecodeScope() {
        InstallAllocationCap();
        t_bCapAllocations = true;
    }
    ~CDecodeScope() { t_bCapAllocations = false; }
    CDecodeScope(const CDecodeScope&) = delete;
    CDecodeScope& operator=(const CDecodeScope&) = delete;
};

// Palette index of pixel x in a row of 1, 2 or 4 bits per pixel.
uint8_t IndexAt(const uint8_t* row, int x, int bits, bool bLsbFirst) {
    const int perByte = 8 / bits;
    const int slot = x % perByte;
    const int shift = bLsbFirst ? slot * bits : 8 - bits - slot * bits;
    return static_cast<uint8_t>((row[x / perByte] >> shift) & ((1 << bits) - 1));
}

bool TakeIndexed(SDL_Surface* s, PlatImage* pImg) {
    const SDL_Palette* pal = s->format->palette;
    const int bits = s->format->BitsPerPixel;
    if (!pal || pal->ncolors <= 0 || pal->ncolors > 256 || (bits != 1 && bits != 2 && bits != 4 && bits != 8))
        return false;
    const bool bLsb = SDL_PIXELORDER(s->format->format) == SDL_BITMAPORDER_4321;
    pImg->bIndexed = true;
    pImg->palette.resize(static_cast<size_t>(pal->ncolors) * 3);
    for (int i = 0; i < pal->ncolors; ++i) {
        pImg->palette[static_cast<size_t>(i) * 3] = pal->colors[i].r;
        pImg->palette[static_cast<size_t>(i) * 3 + 1] = pal->colors[i].g;
        pImg->palette[static_cast<size_t>(i) * 3 + 2] = pal->colors[i].b;
    }
    Uint32 key = 0;
    if (SDL_GetColorKey(s, &key) == 0) {
        pImg->bTransparent = true;
        pImg->nTransIndex = static_cast<int>(key);
    }
    pImg->pixels.resize(static_cast<size_t>(s->w) * static_cast<size_t>(s->h));
    if (SDL_LockSurface(s) != 0) return false;
    for (int y = 0; y < s->h; ++y) {
        const uint8_t* row =
            static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * static_cast<size_t>(s->pitch);
        uint8_t* out = pImg->pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(s->w);
        if (bits == 8) {
            std::memcpy(out, row, static_cast<size_t>(s->w));
            continue;
        }
        for (int x = 0; x < s->w; ++x) out[x] = IndexAt(row, x, bits, bLsb);
    }
    SDL_UnlockSurface(s);
    return true;
}

// Appends the surface's pixels as blue, green, red, alpha rows. The two 32-bit
// layouts the loaders give are copied or swizzled directly; others go
// through the library's conversion first.
bool AppendTrueColor(SDL_Surface* s, std::vector<uint8_t>* pPixels) {
    const Uint32 format = s->format->format;
    const bool bDirect = format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_ABGR8888;
    SDL_Surface* src = bDirect ? s : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!src) return false;
    const bool bSwap = src->format->format == SDL_PIXELFORMAT_ABGR8888;
    const size_t rowBytes = static_cast<size_t>(src->w) * 4;
    const size_t start = pPixels->size();
    pPixels->resize(start + rowBytes * static_cast<size_t>(src->h));
    const bool ok = SDL_LockSurface(src) == 0;
    if (ok) {
        for (int y = 0; y < src->h; ++y) {
            const uint8_t* row = static_cast<const uint8_t*>(src->pixels) +
                                 static_cast<size_t>(y) * static_cast<size_t>(src->pitch);
            uint8_t* out = pPixels->data() + start + static_cast<size_t>(y) * rowBytes;
            // ARGB8888 words are blue, green, red, alpha in memory (little-endian).
            std::memcpy(out, row, rowBytes);
            if (bSwap) {
                for (size_t x = 0; x < rowBytes; x += 4) std::swap(out[x], out[x + 2]);
            }
        }
        SDL_UnlockSurface(src);
    }
    if (src != s) SDL_FreeSurface(src);
    return ok;
}

bool TakeTrueColor(SDL_Surface* s, PlatImage* pImg) {
    Uint32 key = 0;
    if (SDL_GetColorKey(s, &key) == 0) {
        Uint8 r = 0, g = 0, b = 0;
        SDL_GetRGB(key, s->format, &r, &g, &b);
        pImg->bTransparent = true;
        pImg->dwTransColor =
            static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16;
        // The conversion would otherwise turn keyed pixels transparent itself.
        SDL_SetColorKey(s, SDL_FALSE, 0);
    }
    pImg->bAlpha = s->format->Amask != 0;
    return AppendTrueColor(s, &pImg->pixels);
}

// ---------------------------------------------------------------- palette PNGs with alpha

uint32_t Get32Be(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]);
}

// The palette and the alpha list of a palette PNG (colour type 3 with a
// tRNS chunk), read from the chunks before the image data. False for any
// other PNG and for chunks that do not fit the file.
bool ReadPngPaletteAlpha(const uint8_t* p, size_t n, std::vector<uint8_t>* pRgb,
                         std::vector<uint8_t>* pAlpha) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (n < 8 || std::memcmp(p, kSignature, 8) != 0) return false;
    bool bPaletteType = false;
    size_t pos = 8;
    while (pos + 12 <= n) {
        const size_t len = Get32Be(p + pos);
        const uint8_t* type = p + pos + 4;
        const uint8_t* data = p + pos + 8;
        if (len > n - pos - 12) return false;
        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (len < 13) return false;
            bPaletteType = data[9] == 3;
        } else if (std::memcmp(type, "PLTE", 4) == 0) {
            if (len == 0 || len % 3 != 0 || len > 256 * 3) return false;
            pRgb->assign(data, data + len);
        } else if (std::memcmp(type, "tRNS", 4) == 0) {
            pAlpha->assign(data, data + len);
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            break;
        }
        pos += 12 + len;
    }
    return bPaletteType && !pRgb->empty() && !pAlpha->empty() && pAlpha->size() <= pRgb->size() / 3;
}

// The library gives a palette PNG whose entries carry alpha as true colour.
// Each pixel is one of the palette's entries with its alpha, so the picture
// is turned back into indices and alpha bytes (the first entry of equal
// colour and alpha stands for both). False, leaving the picture as it is,
// when a pixel matches no entry.
bool RestorePaletteWithAlpha(const uint8_t* pData, size_t nLength, PlatImage* pImg) {
    if (pImg->bIndexed || !pImg->bAlpha || pImg->nFrames != 1) return false;
    std::vector<uint8_t> rgb, entryAlpha;
    if (!ReadPngPaletteAlpha(pData, nLength, &rgb, &entryAlpha)) return false;
    const size_t entries = rgb.size() / 3;
    entryAlpha.resize(entries, 255);  // entries past the list are opaque
    // Key blue, green, red, alpha as the pixels hold them; sorted for lookup.
    std::vector<std::pair<uint32_t, uint8_t>> keys;
    for (size_t i = 0; i < entries; ++i) {
        const uint32_t key =
            static_cast<uint32_t>(rgb[i * 3 + 2]) | static_cast<uint32_t>(rgb[i * 3 + 1]) << 8 |
            static_cast<uint32_t>(rgb[i * 3]) << 16 | static_cast<uint32_t>(entryAlpha[i]) << 24;
        keys.emplace_back(key, static_cast<uint8_t>(i));
    }
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const size_t count = pImg->pixels.size() / 4;
    std::vector<uint8_t> indices(count), alpha(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* px = &pImg->pixels[i * 4];
        const uint32_t key = static_cast<uint32_t>(px[0]) | static_cast<uint32_t>(px[1]) << 8 |
                             static_cast<uint32_t>(px[2]) << 16 | static_cast<uint32_t>(px[3]) << 24;
        auto it = std::lower_bound(keys.begin(), keys.end(), key,
                                   [](const auto& e, uint32_t k) { return e.first < k; });
        if (it == keys.end() || it->first != key) return false;
        indices[i] = it->second;
        alpha[i] = px[3];
    }
    pImg->bIndexed = true;
    pImg->palette = std::move(rgb);
    pImg->pixels = std::move(indices);
    pImg->alpha = std::move(alpha);
    return true;
}

bool TakeSurface(SDL_Surface* s, PlatImage* pImg) {
    if (!s || !PlatImageFitsCap(s->w, s->h, 1)) return false;
    pImg->nWidth = s->w;
    pImg->nHeight = s->h;
    pImg->nFrames = 1;
    if (SDL_ISPIXELFORMAT_INDEXED(s->format->format)) return TakeIndexed(s, pImg);
    return TakeTrueColor(s, pImg);
}

// A read-only source over the bytes. A read that runs past the end fills the
// rest of the caller's buffer with zeros: some loaders ignore a short read and
// would otherwise parse their previous buffer again, forever on a truncated
// file; zeros make them meet an invalid field and fail.
struct PaddedSource {
    const uint8_t* p;
    size_t n;
    size_t pos;
};

PaddedSource* SourceOf(SDL_RWops* rw) {
    return static_cast<PaddedSource*>(rw->hidden.unknown.data1);
}

Sint64 SDLCALL PaddedSize(SDL_RWops* rw) {
    return static_cast<Sint64>(SourceOf(rw)->n);
}

Sint64 SDLCALL PaddedSeek(SDL_RWops* rw, Sint64 offset, int whence) {
    PaddedSource* src = SourceOf(rw);
    Sint64 base = 0;
    if (whence == RW_SEEK_CUR)
        base = static_cast<Sint64>(src->pos);
    else if (whence == RW_SEEK_END)
        base = static_cast<Sint64>(src->n);
    else if (whence != RW_SEEK_SET)
        return SDL_SetError("bad seek");
    // Clamped into the bytes, as a memory source does.
    const Sint64 size = static_cast<Sint64>(src->n);
    offset = offset > size ? size : (offset < -size ? -size : offset);
    Sint64 to = base + offset;
    to = to < 0 ? 0 : (to > size ? size : to);
    src->pos = static_cast<size_t>(to);
    return to;
}

size_t SDLCALL PaddedRead(SDL_RWops* rw, void* ptr, size_t size, size_t maxnum) {
    PaddedSource* src = SourceOf(rw);
    if (size == 0 || maxnum == 0) return 0;
    if (maxnum > SIZE_MAX / size) maxnum = SIZE_MAX / size;
    const size_t want = size * maxnum;
    const size_t avail = src->n - src->pos;
    const size_t whole = (want <= avail ? want : avail) / size * size;
    std::memcpy(ptr, src->p + src->pos, whole);
    std::memset(static_cast<uint8_t*>(ptr) + whole, 0, want - whole);
    src->pos += whole;
    return whole / size;
}

size_t SDLCALL PaddedWrite(SDL_RWops*, const void*, size_t, size_t) {
    SDL_SetError("read-only source");
    return 0;
}

int SDLCALL PaddedClose(SDL_RWops* rw) {
    delete SourceOf(rw);
    SDL_FreeRW(rw);
    return 0;
}

SDL_RWops* OpenPaddedSource(const uint8_t* p, size_t n) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->size = PaddedSize;
    rw->seek = PaddedSeek;
    rw->read = PaddedRead;
    rw->write = PaddedWrite;
    rw->close = PaddedClose;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = new PaddedSource{p, n, 0};
    return rw;
}

// The format's own loader: the library's typed loader would take any format
// it recognises, and a picture is decoded only as the format its name says.
SDL_Surface* LoadAs(const uint8_t* p, size_t n, PlatImageFormat format) {
    SDL_Surface* (*load)(SDL_RWops*) = nullptr;
    switch (format) {
        case PlatImageFormat::Bmp:
            load = IMG_LoadBMP_RW;
            break;
        case PlatImageFormat::Jpeg:
            load = IMG_LoadJPG_RW;
            break;
        case PlatImageFormat::Png:
            load = IMG_LoadPNG_RW;
            break;
        case PlatImageFormat::Ico:
            load = IMG_LoadICO_RW;
            break;
        case PlatImageFormat::Tiff:
            load = IMG_LoadTIF_RW;
            break;
        case PlatImageFormat::Tga:
            load = IMG_LoadTGA_RW;
            break;
        case PlatImageFormat::Pcx:
            load = IMG_LoadPCX_RW;
            break;
        default:
            return nullptr;
    }
    SDL_RWops* rw = OpenPaddedSource(p, n);
    if (!rw) return nullptr;
    SDL_Surface* s = load(rw);
    SDL_RWclose(rw);
    return s;
}

}  // namespace

bool PlatImageFitsCap(int w, int h, size_t frames) {
    if (w <= 0 || h <= 0 || w > 65535 || h > 65535 || frames == 0) return false;
    return static_cast<size_t>(w) * static_cast<size_t>(h) * 4 <= kPlatImageMaxBytes / frames;
}

bool PlatDecodeImage(const uint8_t* pData, size_t nLength, PlatImageFormat format, PlatImage* pOut) {
    *pOut = PlatImage{};
    if (!pData || nLength == 0 || nLength > static_cast<size_t>(INT_MAX)) return false;
    if (format == PlatImageFormat::Wbmp) return DecodeWbmp(pData, nLength, pOut);
    if (format == PlatImageFormat::Gif) return DecodeGif(pData, nLength, pOut);
    PlatImage img;
    bool ok;
    {
        CDecodeScope scope;
        SDL_Surface* s = LoadAs(pData, nLength, format);
        ok = TakeSurface(s, &img);
        SDL_FreeSurface(s);
    }
    if (ok && format == PlatImageFormat::Png) RestorePaletteWithAlpha(pData, nLength, &img);
    if (ok) *pOut = std::move(img);
    return ok;
}
