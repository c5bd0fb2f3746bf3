/*
 * Turns resource bytes into picture records and owns those records until they are unloaded or the
 * module is released. A lookup goes from the name to a key text, then to the cache, and on a miss
 * through LoadPicture, Decode and AddPicture, which moves the decoded blocks into a record from
 * the pool. Picture frames hold a pointer together with a picture key, and RefreshFrame renews
 * both. Initialize must run before a picture can be loaded, since it sets the resource module and
 * the pool. Process drains the message queue, and HandleMessage passes draw jobs on to the derived
 * class.
 */
#include "engine/graphics/PaintModule.h"

#include <cstring>
#include <new>
#include <string>

#include "engine/core/ResourceModule.h"
#include "engine/graphics/PpsFormat.h"
#include "platform/image/ImageDecoder.h"

namespace {

constexpr DWORD kRefreshInterval = 1000;  // a lost picture is looked for at most once a second
constexpr DWORD kDefaultDelay = 100;
constexpr DWORD kZeroDelay = 40;  // what a frame delay of 0 plays as

// Ties an extension, dot included, to the number that Decode casts to PlatImageFormat. 0 stands
// for "no decoder" there, so no row may use it.
struct FormatRow {
    const char* ext;
    int number;
};
const FormatRow kFormats[] = {
    {".gif", 2}, {".bmp", 1}, {".png", 4},  {".jpg", 3}, {".jpeg", 3}, {".ico", 5},
    {".tif", 6}, {".tga", 7}, {".mng", 17}, {".pcx", 8}, {".wbmp", 9}, {".wmf", 10},
};

// The name and ".imge" in a buffer of the caller's (no heap: images are
// looked up on every layout); false when they do not fit below MAX_PATH.
bool MakeKeyText(const char* pszName, char (&out)[MAX_PATH]) {
    const char* name = pszName ? pszName : "";
    const size_t n = std::strlen(name);
    static constexpr char kExt[] = ".imge";
    // sizeof(kExt) is 6 with the terminator, so 5 characters are added to the name. With MAX_PATH
    // at 260 the longest name is 254: 254 + 5 = 259, and the terminator takes the last byte.
    if (n + sizeof(kExt) - 1 >= MAX_PATH) return false;
    std::memcpy(out, name, n);
    std::memcpy(out + n, kExt, sizeof(kExt));
    return true;
}

// The library's picture in the engine's terms (rows top-down, frames one under
// the other), with the transparency rules the engine draws by.
void FillPicture(const PlatImage& img, bool bIcon, PictureData* pOut) {
    PictureData pic;
    pic.wWidth = static_cast<WORD>(img.nWidth);
    pic.wHeight = static_cast<WORD>(img.nHeight);
    // An icon keeps only its first image, and a frame count of 0 becomes 1, so the sizes below are
    // not computed from zero frames.
    const int frames = bIcon || img.nFrames < 2 ? 1 : img.nFrames;
    pic.wFrameCount = static_cast<WORD>(frames);
    const size_t pixelCount =
        static_cast<size_t>(frames) * static_cast<size_t>(img.nWidth) * static_cast<size_t>(img.nHeight);
    const size_t paletteCount = img.bIndexed ? img.palette.size() / 3 : 0;
    const bool bPalette = paletteCount >= 1 && paletteCount <= 256;
    // A palette picture has alpha only with a byte for each of its pixels.
    const bool bAlpha = img.bAlpha && (!img.bIndexed || (bPalette && img.alpha.size() == pixelCount));
    if (img.bTransparent) pic.dwFlags |= PIC_TRANSPARENT;
    if (bAlpha) pic.dwFlags |= PIC_ALPHA;
    if (frames >= 2) pic.dwFlags |= PIC_DELAYS;
    bool bAnyTransparent = false;
    if (bPalette) {
        pic.dwFlags |= PIC_PALETTE;
        pic.pPalette = new BYTE[paletteCount * 3];
        std::memcpy(pic.pPalette, img.palette.data(), paletteCount * 3);
        pic.wPaletteCount = static_cast<WORD>(paletteCount);
        // kPicNoTransparent is 256, a value no one-byte index can equal, so comparing pixels with
        // it finds nothing transparent.
        pic.dwTransparent = img.bTransparent ? static_cast<DWORD>(img.nTransIndex) : kPicNoTransparent;
        if (bAlpha) {
            // Two bytes a pixel: the palette index, then its alpha.
            pic.dwPixelBytes = static_cast<DWORD>(pixelCount * 2);
            pic.pPixels = new BYTE[pixelCount * 2];
            for (size_t i = 0; i < pixelCount; ++i) {
                pic.pPixels[i * 2] = img.pixels[i];
                pic.pPixels[i * 2 + 1] = img.alpha[i];
            }
        } else {
            pic.dwPixelBytes = static_cast<DWORD>(pixelCount);
            pic.pPixels = new BYTE[pixelCount];
            std::memcpy(pic.pPixels, img.pixels.data(), pixelCount);
            // An index outside 0 to 255 cannot occur in the pixels. It leaves bAnyTransparent
            // false, and the flag is dropped at the end.
            if (img.bTransparent && img.nTransIndex >= 0 && img.nTransIndex <= 255) {
                bAnyTransparent = std::memchr(pic.pPixels, img.nTransIndex, pixelCount) != nullptr;
            }
        }
    } else {
        if (img.bTransparent) pic.dwTransparent = img.dwTransColor;
        pic.dwPixelBytes = static_cast<DWORD>(pixelCount * 4);
        pic.pPixels = new BYTE[pixelCount * 4];
        std::memcpy(pic.pPixels, img.pixels.data(), pixelCount * 4);
        // Without an alpha channel the fourth byte says opaque, or clear where
        // the colour is the file's transparent colour.
        BYTE* const end = pic.pPixels + pixelCount * 4;
        if (!bAlpha && !img.bTransparent) {
            for (BYTE* d = pic.pPixels; d != end; d += 4) d[3] = 255;
        } else if (!bAlpha) {
            for (BYTE* d = pic.pPixels; d != end; d += 4) {
                // Pixels lie in memory as blue, green, red, while dwTransColor has red in its low
                // byte. Bytes 0x10, 0x20, 0x30 give 0x30 | 0x2000 | 0x100000 = 0x102030.
                const DWORD rgb =
                    static_cast<DWORD>(d[2]) | static_cast<DWORD>(d[1]) << 8 | static_cast<DWORD>(d[0]) << 16;
                const bool bClear = rgb == img.dwTransColor;
                d[3] = bClear ? 0 : 255;
                bAnyTransparent |= bClear;
            }
        }
    }
    if (frames >= 2) {
        pic.pDelays = new DWORD[static_cast<size_t>(frames)];
        for (int f = 0; f < frames; ++f) {
            const size_t i = static_cast<size_t>(f);
            // The factor 10 brings the library's delays to the milliseconds of the record: 12
            // becomes 120. A stored 0 plays as 40, and a frame past the end of the delay list gets
            // 100.
            pic.pDelays[i] =
                i < img.delays.size() ? (img.delays[i] ? img.delays[i] * 10 : kZeroDelay) : kDefaultDelay;
        }
    }
    // Marked transparent but nothing is: draw it as opaque.
    if (!(pic.dwFlags & PIC_ALPHA) && !bAnyTransparent) pic.dwFlags &= ~static_cast<DWORD>(PIC_TRANSPARENT);
    *pOut = pic;
}

}  // namespace

int GetImageFormatNumber(DWORD dwExtKey) {
    for (const FormatRow& row : kFormats) {
        // dwExtKey has to be the NameHash of an extension with its dot, as the rows are hashed in
        // that form.
        if (NameHash(row.ext) == dwExtKey) return row.number;
    }
    return 0;
}

PaintModule::PaintModule()
    : m_dwScreenBits(32),
      m_nViewWidth(0),
      m_nViewHeight(0),
      m_pResources(nullptr),
      m_dwLastFrameTime(0),
      m_dFrameRateSum(0.0),
      m_dwFrameCount(0),
      m_nViewCenterX(0),
      m_nViewCenterY(0),
      m_dwPictureCounter(1),
      m_pRecordPool(nullptr) {}

PaintModule::~PaintModule() {
    // Also when the module was never released: the pictures are not left behind.
    PaintModule::Release();
}

int PaintModule::Initialize() {
    m_dwScreenBits = 32;
    m_pResources = dynamic_cast<ResourceModule*>(GetModule(MID_RESOURCE));
    if (!m_pResources) return 0;
    // A pool from an earlier call is kept, because the cached records live in its memory.
    if (!m_pRecordPool) m_pRecordPool = new BlockPool(sizeof(PictureData), 64);
    return 1;
}

// Records were built by placement new in pool blocks, so each has its own blocks freed, is then
// destroyed, and only then goes back to the pool. The pool must outlive this loop. With the cache
// cleared and the pointer null, a second call, such as the one from the destructor, does nothing.
int PaintModule::Release() {
    for (auto& [key, pic] : m_cache) {
        FreePictureData(pic);
        pic->~PictureData();
        m_pRecordPool->Free(pic);
    }
    m_cache.clear();
    delete m_pRecordPool;
    m_pRecordPool = nullptr;
    return 1;
}

int PaintModule::Process() {
    DrainQueue();
    const DWORD now = GetLastRunTime();
    const DWORD dt = now - m_dwLastFrameTime;
    ++m_dwFrameCount;
    // Two runs within the same millisecond would divide by zero, so they count as 999.99 frames a
    // second.
    const double rate = dt == 0 ? 999.99 : 1000.0 / dt;
    // From the 100th frame on, a hundredth of the sum is taken off before the new rate goes in,
    // which gives a moving average without a history. At a steady 50 frames a second the sum
    // settles at 5000: each frame removes 50 and adds 50, and GetFrameRate answers 5000 / 100 =
    // 50.
    if (m_dwFrameCount >= 100) m_dFrameRateSum -= m_dFrameRateSum / 100;
    m_dFrameRateSum += rate;
    m_dwLastFrameTime = now;
    return 1;
}

double PaintModule::GetFrameRate() const {
    if (m_dwFrameCount == 0) return 0.0;
    return m_dFrameRateSum / (m_dwFrameCount < 100 ? m_dwFrameCount : 100);
}

int PaintModule::HandleMessage(DWORD code, uintptr_t p1, uintptr_t) {
    switch (code) {
        case MM_PAINT_JOB:
            DrawFrame(reinterpret_cast<PaintJob*>(p1));
            break;
        case MM_PAINT_FREE_PICTURE: {
            auto* pic = reinterpret_cast<PictureData*>(p1);
            // FreePicture releases only the blocks inside the record. The record itself came from
            // new, not from the pool, and is deleted separately.
            FreePicture(pic);
            delete pic;
            break;
        }
        default:
            break;
    }
    return 0;
}

PictureData* PaintModule::Find(const NameKey& key) {
    auto it = m_cache.find(key);
    return it == m_cache.end() ? nullptr : it->second;
}

void PaintModule::DrawBackgroundList(const BackgroundDraw* pDraws, int nCount) {
    for (int i = 0; pDraws && i < nCount; ++i) {
        const BackgroundDraw& d = pDraws[i];
        const int w = d.nWidth < 1 ? m_nViewWidth : d.nWidth;
        const int h = d.nHeight < 1 ? m_nViewHeight : d.nHeight;
        if (!d.bTile) {
            DrawToBackground(d.info, d.x, d.y, w, h, d.dAngle);
            continue;
        }
        if (w < 1 || h < 1) continue;  // no step to tile by
        // Tiles run down each column before moving right. From x = 0 with width 100 and nTileRight
        // 250 they start at 0, 100 and 200, so the last one reaches past the edge. The 64-bit
        // counters keep the step from overflowing near the largest int.
        for (int64_t x = d.x; x < d.nTileRight; x += w)
            for (int64_t y = d.y; y < d.nTileBottom; y += h)
                DrawToBackground(d.info, static_cast<int>(x), static_cast<int>(y), w, h, d.dAngle);
    }
}

void PaintModule::GetImageInfo(ImageInfo* pOut, const char* pszName, int nFrame) {
    *pOut = ImageInfo();
    char keyText[MAX_PATH];
    if (!MakeKeyText(pszName, keyText)) return;
    PictureData* pic = GetPicture(keyText);
    if (!pic) return;
    pOut->dwPictureKey = pic->dwPictureKey;
    pOut->pPicture = pic;
    pOut->nWidth = pic->wWidth;
    pOut->nHeight = pic->wHeight;
    // The remainder keeps the sign: with 4 frames, 6 gives 2 and -1 stays -1. A picture without
    // frames keeps nFrame as given, which avoids a division by zero.
    pOut->nFrame = pic->wFrameCount ? nFrame % pic->wFrameCount : nFrame;
    pOut->dwBlendColor = 0xff00ff;
    pOut->key = NameKey(keyText);
}

PictureData* PaintModule::GetPicture(const char* pszKeyText) {
    const NameKey key(pszKeyText ? pszKeyText : "");
    if (PictureData* pic = Find(key)) return pic;
    // LoadPicture reports success even when AddPicture could not store the record, so the cache is
    // asked again instead of trusting the result.
    return LoadPicture(key) ? Find(key) : nullptr;
}

int PaintModule::LoadPicture(const NameKey& key) {
    if (!m_pResources || !m_pResources->Contains(key)) return 0;
    ResourceRecord* rec = m_pResources->GetResource(key);
    if (!rec) return 0;
    PictureData area;
    const int ok = Decode(rec->pData, rec->dwSize, rec->dwExtKey, &area);
    // The decoded picture is what stays; a resource with a file is read again if ever needed.
    m_pResources->FreeData(key);
    // Decode leaves area untouched when it answers 0, so there are no blocks to release here.
    if (!ok) return 0;
    area.dwPictureKey = 0;
    area.nFramesPerRow = 1;
    area.dwLoadTime = 0;
    AddPicture(key, &area);
    return 1;
}

int PaintModule::LoadImage(const char* pszKeyText) {
    return LoadPicture(NameKey(pszKeyText ? pszKeyText : ""));
}

void PaintModule::AddImageFromInfo(const ImageInfo& info, const char* pszName) {
    char keyText[MAX_PATH];
    if (!info.pPicture || !MakeKeyText(pszName, keyText)) return;
    PictureData copy;
    // The cache needs blocks of its own, as the source picture keeps its own and both are freed
    // separately.
    CopyPictureData(info.pPicture, &copy, TRUE);
    AddPicture(NameKey(keyText), &copy);
}

int PaintModule::DecodePpsImage(const BYTE* pData, DWORD dwSize, PictureData* pOut) {
    if (!pData) return 0;
    PictureData pic;
    if (DecodePps(pData, dwSize, &pic) == 0) return 0;
    // A picture with the 32-byte block is refused, and its blocks have to be released here because
    // pOut never receives them.
    if (pic.dwFlags & PIC_BLOCK) {
        FreePictureData(&pic);
        return 0;
    }
    *pOut = pic;
    return 1;
}

int PaintModule::Decode(const BYTE* pData, DWORD dwSize, DWORD dwExtKey, PictureData* pOut) {
    if (dwExtKey == NameHash(".pps")) return DecodePpsImage(pData, dwSize, pOut);
    const int format = GetImageFormatNumber(dwExtKey);
    if (format == 0) return 0;
    PlatImage img;
    if (!pData || !PlatDecodeImage(pData, dwSize, static_cast<PlatImageFormat>(format), &img)) {
        // Bytes the library cannot decode give an empty picture.
        *pOut = PictureData();
        pOut->wFrameCount = 1;
        // Answering 1 lets LoadPicture cache the empty picture, so later lookups find it and do
        // not decode the same bytes again.
        return 1;
    }
    FillPicture(img, format == static_cast<int>(PlatImageFormat::Ico), pOut);
    return 1;
}

void PaintModule::CopyPicture(PictureData* pTarget, const PictureData* pSource) {
    CopyPictureData(pSource, pTarget, TRUE);
}

// Takes over the blocks of pPicture in every case: they end up either in the cache or freed. The
// caller's record comes back zeroed and must not be used for the pixels afterwards.
void PaintModule::AddPicture(const NameKey& key, PictureData* pPicture) {
    if (m_cache.count(key) || !m_pRecordPool) {
        FreePictureData(pPicture);  // the cached picture stays; these blocks would be lost
        return;
    }
    void* block = m_pRecordPool->Alloc(sizeof(PictureData));
    if (!block) {
        FreePictureData(pPicture);
        return;
    }
    // The counter starts at 1 and is raised first, so the first cached picture gets key 2. Keys 0
    // (none) and 1 (self-made) stay free, which RefreshFrame relies on.
    ++m_dwPictureCounter;
    pPicture->dwPictureKey = m_dwPictureCounter;
    pPicture->dwLoadTime = GetLastRunTime();
    // The copy shares the block pointers, so the caller's record is cleared next. Otherwise two
    // records would own the same memory.
    auto* rec = new (block) PictureData(*pPicture);
    *pPicture = PictureData();
    m_cache.emplace(key, rec);
}

void PaintModule::UnloadImage(const char* pszName) {
    char keyText[MAX_PATH];
    if (!MakeKeyText(pszName, keyText)) return;
    auto it = m_cache.find(NameKey(keyText));
    if (it == m_cache.end()) return;
    PictureData* pic = it->second;
    FreePicture(pic);
    // Same order as in Release: blocks, destructor, pool. The pool exists here, because AddPicture
    // stores nothing without one. The map entry goes last, since the iterator is needed to reach
    // it.
    pic->~PictureData();
    m_pRecordPool->Free(pic);
    m_cache.erase(it);
}

int PaintModule::RefreshFrame(PictureFrame* pFrame) {
    if (!pFrame) return 0;
    const DWORD pictureKey = pFrame->GetPictureKey();
    // Keys 0 and 1 do not come from the cache, so there is no resource to find such a picture by.
    if (pictureKey == 0 || pictureKey == 1) return 0;
    const DWORD now = GetLastRunTime();
    // The unsigned difference stays right when the millisecond clock wraps. With a last try at
    // 5000, a call at 5600 is turned away and one at 6000 goes on.
    if (now - pFrame->m_dwLastRefresh < kRefreshInterval) return 0;
    // The time is noted before the search, so a failed try also waits out the interval and a lost
    // resource is not looked up on each draw.
    pFrame->m_dwLastRefresh = now;
    ImageInfo info;
    pFrame->GetImageInfo(&info);
    PictureData* pic = Find(info.key);
    // LoadPicture may succeed without storing a record, so the pointer comes from a new Find.
    if (!pic && LoadPicture(info.key)) pic = Find(info.key);
    if (!pic) return 0;
    // The frame takes the picture's current key too, or it would stay invalid
    // and never be drawn again.
    info.pPicture = pic;
    info.dwPictureKey = pic->dwPictureKey;
    pFrame->SetImageInfo(info);
    return 1;
}

void PaintModule::FreePicture(PictureData* pPicture) {
    FreePictureData(pPicture);
}
