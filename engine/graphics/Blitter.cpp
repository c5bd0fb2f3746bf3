// Software blitter. Sections, in order:
//   pixel rules             the scalar reference of every routine's pixel
//   sources and sampling    32-bit and palette sources, bilinear samples (SSE2, AVX2)
//   fast rows               SSE2 and AVX2 rows that give the bytes of the pixel rules
//   unrotated drawing       clipped rows at the placement
//   rotated drawing         the inverse mapping from the target square, nearest and smooth
//   resampling              nearest, smooth and palette resampling to the drawn size
//   the steps of one draw   cut the source, clip, load the source, the one dispatch
//   public functions        helpers, ScalePixels32, ChooseBlitRoutine, BlitPicture
#include "engine/graphics/Blitter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
// AVX2 rows are compiled for that target and chosen at run time.
#define MJ_HAVE_AVX2_ROWS 1
#endif

#include "engine/core/EngineUtil.h"

namespace {

bool g_bReferenceOnly = false;

// ---- pixel rules ----

inline DWORD Load32(const BYTE* p) {
    DWORD v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void Store32(BYTE* p, DWORD v) {
    std::memcpy(p, &v, 4);
}

// (s * w + d * (255 - w)) >> 8 for blue, green and red; alpha byte 0. Weight
// 255 is the source itself: an opaque pixel drawn again over its own copy
// must not come out a step darker each time.
inline DWORD MixBgr(DWORD s, DWORD d, DWORD w) {
    if (w == 255) return s & 0xffffff;
    const DWORD iw = 255 - w;
    const DWORD b = ((s & 0xff) * w + (d & 0xff) * iw) >> 8;
    const DWORD g = (((s >> 8) & 0xff) * w + ((d >> 8) & 0xff) * iw) >> 8;
    const DWORD r = (((s >> 16) & 0xff) * w + ((d >> 16) & 0xff) * iw) >> 8;
    return b | g << 8 | r << 16;
}

// Opacity as a byte weight; callers use it for 0 <= p < 1 only.
inline DWORD OpacityByte(double p) {
    return static_cast<DWORD>(static_cast<BYTE>(static_cast<int>(p * 255)));
}

enum class Mode { RowCopy, Copy, Fade, AlphaFull, AlphaPartial, Invert, InvertPal };
enum class Threshold { None, Greater, GreaterEqual };

// The pixel rule of one draw, fixed once per call.
struct PixelOp {
    Mode mode = Mode::Copy;
    bool bMasked = false;  // only onto opaque target pixels, their alpha kept
    bool bUseK = false;    // combine with the blend colour instead of the target
    DWORD dwK = 0;         // blend colour as a pixel (blue, green, red)
    DWORD dwT = 0;         // its alpha threshold
    Threshold thr = Threshold::None;
    DWORD dwA = 0;  // opacity byte for the partial rules
};

inline bool PassThreshold(const PixelOp& op, DWORD sa) {
    switch (op.thr) {
        case Threshold::None:
            return true;
        case Threshold::Greater:
            return sa > op.dwT;
        default:
            return sa >= op.dwT;
    }
}

// Reference pixel rule: s is the source pixel (palette colour with its alpha
// for palette pictures), pd the target pixel.
inline void ApplyPixel(const PixelOp& op, DWORD s, BYTE* pd) {
    const DWORD sa = s >> 24;
    switch (op.mode) {
        case Mode::RowCopy:
            Store32(pd, s);
            return;
        case Mode::Copy:
            if (sa) Store32(pd, s);
            return;
        case Mode::Fade: {
            if (!sa) return;
            if (op.bUseK) {
                if (PassThreshold(op, sa)) Store32(pd, MixBgr(s, op.dwK, op.dwA) | 0xff000000u);
                return;
            }
            Store32(pd, MixBgr(s, Load32(pd), op.dwA) | 0xff000000u);
            return;
        }
        case Mode::AlphaFull:
        case Mode::AlphaPartial: {
            const DWORD w = op.mode == Mode::AlphaFull ? sa : (sa * op.dwA) >> 8;
            const DWORD d = Load32(pd);
            const DWORD da = d >> 24;
            if (op.bUseK) {
                if (!PassThreshold(op, sa) || (op.bMasked && da != 0xff)) return;
                Store32(pd, MixBgr(s, op.dwK, w) | 0xff000000u);
                return;
            }
            if (!sa) return;
            if (op.bMasked) {
                if (da == 0xff) Store32(pd, MixBgr(s, d, w) | 0xff000000u);
                return;
            }
            if (da == 0) {
                Store32(pd, (s & 0xffffff) | w << 24);
                return;
            }
            Store32(pd, MixBgr(s, d, w) | std::max(w, da) << 24);
            return;
        }
        case Mode::Invert:
            if (sa) Store32(pd, (~Load32(pd) & 0xffffff) | 0xff000000u);
            return;
        case Mode::InvertPal:
            // Drawn by its index alone: the fetch has passed over the transparent one.
            Store32(pd, (~Load32(pd) & 0xffffff) | 0xff000000u);
            return;
    }
}

// Smooth routines' blend: f is the opacity byte.
inline void BlendSmooth(DWORD f, DWORD s, BYTE* pd) {
    const DWORD w8 = (f * (s >> 24)) >> 8;
    const DWORD d = Load32(pd);
    if ((d >> 24) == 0) {
        Store32(pd, (s & 0xffffff) | w8 << 24);
        return;
    }
    Store32(pd, MixBgr(s, d, w8) | std::max(w8, 255 - w8) << 24);
}

// ---- sources and sampling ----

// A source image: 32-bit pixels, or palette indexes (1 byte) or index and
// alpha (2 bytes) looked up in a 256-entry table.
struct Source {
    const BYTE* pPixels = nullptr;
    int nStride = 0;  // pixels per row
    int nRows = 0;
    int nBytes = 4;
    const DWORD* pLut = nullptr;
    DWORD dwTransparent = kPicNoTransparent;

    const BYTE* At(int x, int y) const { return pPixels + (static_cast<size_t>(y) * nStride + x) * nBytes; }
    // The pixel as drawn, false when a palette pixel is the transparent index.
    bool Fetch(int x, int y, DWORD* s) const {
        const BYTE* p = At(x, y);
        if (nBytes == 4) {
            *s = Load32(p);
            return true;
        }
        if (p[0] == dwTransparent) return false;
        *s = pLut[p[0]] | (nBytes == 2 ? static_cast<DWORD>(p[1]) << 24 : 0xff000000u);
        return true;
    }
    // Palette colour with alpha, the transparent index not tested (smooth routines).
    DWORD Colour(int x, int y) const {
        const BYTE* p = At(x, y);
        if (nBytes == 4) return Load32(p);
        return pLut[p[0]] | (nBytes == 2 ? static_cast<DWORD>(p[1]) << 24 : 0xff000000u);
    }
};

inline DWORD Bilinear4(DWORD p00, DWORD p10, DWORD p01, DWORD p11, DWORD fx, DWORD fy) {
    const DWORD w11 = (fx * fy) >> 8;
    const DWORD w10 = fx - w11;
    const DWORD w01 = fy - w11;
    const DWORD w00 = 256 - w10 - w01 - w11;
    const DWORD hi = (((p00 & 0xff00ff00u) >> 8) * w00 + ((p10 & 0xff00ff00u) >> 8) * w10 +
                      ((p01 & 0xff00ff00u) >> 8) * w01 + ((p11 & 0xff00ff00u) >> 8) * w11) &
                     0xff00ff00u;
    const DWORD lo = (((p00 & 0x00ff00ffu) * w00 + (p10 & 0x00ff00ffu) * w10 + (p01 & 0x00ff00ffu) * w01 +
                       (p11 & 0x00ff00ffu) * w11) &
                      0xff00ff00u) >>
                     8;
    return hi | lo;
}

// The 2 x 2 block at r0 (top pair) and r1 (bottom pair); the same bytes as
// Bilinear4, whose two-channels-per-multiply sums never carry between channels.
inline DWORD BilinearRows(const BYTE* r0, const BYTE* r1, DWORD fx, DWORD fy) {
#if defined(__SSE2__)
    const DWORD w11 = (fx * fy) >> 8;
    const DWORD w10 = fx - w11;
    const DWORD w01 = fy - w11;
    const DWORD w00 = 256 - w10 - w01 - w11;
    const __m128i zero = _mm_setzero_si128();
    const __m128i top = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r0)), zero);
    const __m128i bottom = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r1)), zero);
    const __m128i wt = _mm_set_epi16(
        static_cast<short>(w10), static_cast<short>(w10), static_cast<short>(w10), static_cast<short>(w10),
        static_cast<short>(w00), static_cast<short>(w00), static_cast<short>(w00), static_cast<short>(w00));
    const __m128i wb = _mm_set_epi16(
        static_cast<short>(w11), static_cast<short>(w11), static_cast<short>(w11), static_cast<short>(w11),
        static_cast<short>(w01), static_cast<short>(w01), static_cast<short>(w01), static_cast<short>(w01));
    __m128i sum = _mm_add_epi16(_mm_mullo_epi16(top, wt), _mm_mullo_epi16(bottom, wb));
    sum = _mm_srli_epi16(_mm_add_epi16(sum, _mm_srli_si128(sum, 8)), 8);
    return static_cast<DWORD>(_mm_cvtsi128_si32(_mm_packus_epi16(sum, sum)));
#else
    return Bilinear4(Load32(r0), Load32(r0 + 4), Load32(r1), Load32(r1 + 4), fx, fy);
#endif
}

#if defined(__SSE2__)
// Four samples at once, one pixel per 32-bit lane: the two-channel multiplies
// of Bilinear4 as 16-bit multiplies by the weight in both halves.
inline void BilinearRows4(const BYTE* r0, const BYTE* r1, const int* off, const int* fx, DWORD fy,
                          BYTE* out) {
    auto pairs = [](const BYTE* r, const int* o, __m128i* left, __m128i* right) {
        const __m128i a = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r + o[0])),
                                             _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r + o[1])));
        const __m128i b = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r + o[2])),
                                             _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r + o[3])));
        const __m128i as = _mm_shuffle_epi32(a, _MM_SHUFFLE(3, 1, 2, 0));
        const __m128i bs = _mm_shuffle_epi32(b, _MM_SHUFFLE(3, 1, 2, 0));
        *left = _mm_unpacklo_epi64(as, bs);
        *right = _mm_unpackhi_epi64(as, bs);
    };
    __m128i p00, p10, p01, p11;
    pairs(r0, off, &p00, &p10);
    pairs(r1, off, &p01, &p11);
    const __m128i fxv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fx));
    const __m128i fyv = _mm_set1_epi32(static_cast<int>(fy));
    const __m128i w11 = _mm_srli_epi32(_mm_mullo_epi16(fxv, fyv), 8);
    const __m128i w10 = _mm_sub_epi32(fxv, w11);
    const __m128i w01 = _mm_sub_epi32(fyv, w11);
    const __m128i w00 = _mm_sub_epi32(_mm_sub_epi32(_mm_sub_epi32(_mm_set1_epi32(256), w10), w01), w11);
    auto both = [](__m128i w) { return _mm_or_si128(w, _mm_slli_epi32(w, 16)); };
    const __m128i W00 = both(w00), W10 = both(w10), W01 = both(w01), W11 = both(w11);
    const __m128i m = _mm_set1_epi32(0x00ff00ff);
    auto sum = [&](__m128i a, __m128i b, __m128i c, __m128i dd) {
        return _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(a, m), W00),
                                           _mm_mullo_epi16(_mm_and_si128(b, m), W10)),
                             _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(c, m), W01),
                                           _mm_mullo_epi16(_mm_and_si128(dd, m), W11)));
    };
    const __m128i lo = sum(p00, p10, p01, p11);
    const __m128i hi =
        sum(_mm_srli_epi32(p00, 8), _mm_srli_epi32(p10, 8), _mm_srli_epi32(p01, 8), _mm_srli_epi32(p11, 8));
    const __m128i keep = _mm_set1_epi32(static_cast<int>(0xff00ff00u));
    const __m128i r = _mm_or_si128(_mm_and_si128(hi, keep), _mm_srli_epi32(_mm_and_si128(lo, keep), 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), r);
}
#endif

#if defined(MJ_HAVE_AVX2_ROWS)
// Eight samples at once: BilinearRows4 on 256-bit registers. (Lambdas would
// not carry the target attribute, so the steps are functions of their own.)
#define MJ_AVX2 __attribute__((target("avx2"), always_inline)) inline
MJ_AVX2 __m128i Load2(const BYTE* r, int a, int b) {
    return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r + a)),
                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r + b)));
}
MJ_AVX2 void Pairs8(const BYTE* r, const int* off, __m256i* left, __m256i* right) {
    const __m256i a = _mm256_set_m128i(Load2(r, off[4], off[5]), Load2(r, off[0], off[1]));
    const __m256i b = _mm256_set_m128i(Load2(r, off[6], off[7]), Load2(r, off[2], off[3]));
    const __m256i as = _mm256_shuffle_epi32(a, _MM_SHUFFLE(3, 1, 2, 0));
    const __m256i bs = _mm256_shuffle_epi32(b, _MM_SHUFFLE(3, 1, 2, 0));
    *left = _mm256_unpacklo_epi64(as, bs);
    *right = _mm256_unpackhi_epi64(as, bs);
}
MJ_AVX2 __m256i WeightedSum(const __m256i* p, const __m256i* w) {
    return _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(p[0], w[0]), _mm256_mullo_epi16(p[1], w[1])),
                            _mm256_add_epi16(_mm256_mullo_epi16(p[2], w[2]), _mm256_mullo_epi16(p[3], w[3])));
}

// The weights and sums of eight samples whose four neighbours are in p
// (p00, p10, p01, p11), one pixel per 32-bit lane. The weights are made in
// both 16-bit halves of each lane at once (fx * fy fits 16 bits), and the
// channels are multiplied two to a lane: blue and red, then green and alpha.
// fxv holds each sample's fraction in both halves of its lane.
MJ_AVX2 __m256i Bilinear8(const __m256i* p, __m256i fxv, DWORD fy) {
    const __m256i fyv = _mm256_set1_epi16(static_cast<short>(fy));
    const __m256i w11 = _mm256_srli_epi16(_mm256_mullo_epi16(fxv, fyv), 8);
    const __m256i w10 = _mm256_sub_epi16(fxv, w11);
    const __m256i w01 = _mm256_sub_epi16(fyv, w11);
    const __m256i w00 =
        _mm256_sub_epi16(_mm256_sub_epi16(_mm256_sub_epi16(_mm256_set1_epi16(256), w10), w01), w11);
    const __m256i w[4] = {w00, w10, w01, w11};
    const __m256i m = _mm256_set1_epi32(0x00ff00ff);
    // Bytes 1 and 3 of each lane into the low bytes of its halves.
    const __m256i odd = _mm256_setr_epi8(1, -1, 3, -1, 5, -1, 7, -1, 9, -1, 11, -1, 13, -1, 15, -1, 1, -1, 3,
                                         -1, 5, -1, 7, -1, 9, -1, 11, -1, 13, -1, 15, -1);
    const __m256i pl[4] = {_mm256_and_si256(p[0], m), _mm256_and_si256(p[1], m), _mm256_and_si256(p[2], m),
                           _mm256_and_si256(p[3], m)};
    const __m256i ph[4] = {_mm256_shuffle_epi8(p[0], odd), _mm256_shuffle_epi8(p[1], odd),
                           _mm256_shuffle_epi8(p[2], odd), _mm256_shuffle_epi8(p[3], odd)};
    const __m256i lo = WeightedSum(pl, w);
    const __m256i hi = WeightedSum(ph, w);
    // The high byte of each sum: blue and red from lo into bytes 0 and 2,
    // green and alpha from hi into bytes 1 and 3.
    const __m256i keep = _mm256_set1_epi32(static_cast<int>(0xff00ff00u));
    return _mm256_or_si256(_mm256_and_si256(hi, keep), _mm256_srli_epi16(lo, 8));
}

__attribute__((target("avx2"), always_inline)) inline __m256i BilinearRows8Avx2(const BYTE* r0,
                                                                                const BYTE* r1,
                                                                                const int* off, const int* fx,
                                                                                DWORD fy) {
    __m256i p[4];  // p00, p10, p01, p11
    Pairs8(r0, off, &p[0], &p[1]);
    Pairs8(r1, off, &p[2], &p[3]);
    return Bilinear8(p, _mm256_load_si256(reinterpret_cast<const __m256i*>(fx)), fy);
}

// The same when the eight left neighbours lie within eight pixels from
// column c0 (an enlargement): two loads of each row, one lane shuffle each,
// instead of sixteen gathered pairs. idx holds each sample's column - c0.
// (fx: the fractions in both halves of their lanes, 32-byte aligned.)
__attribute__((target("avx2"), always_inline)) inline __m256i BilinearRows8Near(const BYTE* r0,
                                                                                const BYTE* r1, int c0,
                                                                                const int* idx, const int* fx,
                                                                                DWORD fy) {
    const __m256i ix = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(idx));
    const BYTE* a = r0 + static_cast<size_t>(c0) * 4;
    const BYTE* b = r1 + static_cast<size_t>(c0) * 4;
    const __m256i p[4] = {
        _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a)), ix),
        _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + 4)), ix),
        _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(b)), ix),
        _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 4)), ix),
    };
    return Bilinear8(p, _mm256_load_si256(reinterpret_cast<const __m256i*>(fx)), fy);
}
#undef MJ_AVX2

bool HaveAvx2() {
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}
#endif

struct ClipRect {
    int L, T, R, B;
};

// ---- fast rows (SSE2, AVX2); each gives the bytes of ApplyPixel ----

#if defined(__SSE2__)
// Copy where the source alpha is not 0 (colour-keyed pictures at full opacity).
#if defined(MJ_HAVE_AVX2_ROWS)
// Eight at a time; a group without a transparent pixel is stored without
// reading the target.
__attribute__((target("avx2"))) int CopyKeyedRowAvx2(BYTE* d, const BYTE* s, int n) {
    int i = 0;
    const __m256i amask = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    const __m256i zero = _mm256_setzero_si256();
    for (; i + 8 <= n; i += 8) {
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 4 * i));
        const __m256i keep = _mm256_cmpeq_epi32(_mm256_and_si256(sv, amask), zero);
        const unsigned bits = static_cast<unsigned>(_mm256_movemask_epi8(keep));
        if (bits == 0xffffffffu) continue;
        __m256i r = sv;
        if (bits)
            r = _mm256_blendv_epi8(sv, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + 4 * i)), keep);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 4 * i), r);
    }
    return i;
}
#endif

void CopyKeyedRow(BYTE* d, const BYTE* s, int n) {
    int i = 0;
#if defined(MJ_HAVE_AVX2_ROWS)
    if (HaveAvx2()) i = CopyKeyedRowAvx2(d, s, n);
#endif
    const __m128i amask = _mm_set1_epi32(static_cast<int>(0xff000000u));
    const __m128i zero = _mm_setzero_si128();
    for (; i + 4 <= n; i += 4) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * i));
        const __m128i keep = _mm_cmpeq_epi32(_mm_and_si128(sv, amask), zero);
        const int bits = _mm_movemask_epi8(keep);
        if (bits == 0xffff) continue;
        __m128i r = sv;
        if (bits) {
            const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 4 * i));
            r = _mm_or_si128(_mm_and_si128(keep, dv), _mm_andnot_si128(keep, sv));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i), r);
    }
    PixelOp op;
    op.mode = Mode::Copy;
    for (; i < n; ++i) ApplyPixel(op, Load32(s + 4 * i), d + 4 * i);
}

// Two pixels widened to 16-bit lanes: (s * a + d * (255 - a)) >> 8 per lane.
inline __m128i MixLanes(__m128i s16, __m128i d16, __m128i a16) {
    const __m128i c255 = _mm_set1_epi16(255);
    const __m128i sum =
        _mm_add_epi16(_mm_mullo_epi16(s16, a16), _mm_mullo_epi16(d16, _mm_sub_epi16(c255, a16)));
    return _mm_srli_epi16(sum, 8);
}

// Per-pixel alpha over the target (the full-strength rule, blend with the target).
// An opaque source pixel is copied whatever lies below, so a group of them is
// stored without reading the target.
void AlphaRowSse2(BYTE* d, const BYTE* s, int n) {
    int i = 0;
    const __m128i amask = _mm_set1_epi32(static_cast<int>(0xff000000u));
    const __m128i cmask = _mm_set1_epi32(0x00ffffff);
    const __m128i zero = _mm_setzero_si128();
    for (; i + 4 <= n; i += 4) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * i));
        const __m128i sa = _mm_and_si128(sv, amask);
        const __m128i s1 = _mm_cmpeq_epi32(sa, amask);
        if (_mm_movemask_epi8(s1) == 0xffff) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i), sv);
            continue;
        }
        const __m128i s0 = _mm_cmpeq_epi32(sa, zero);
        const int s0bits = _mm_movemask_epi8(s0);
        if (s0bits == 0xffff) continue;
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 4 * i));
        const __m128i sl = _mm_unpacklo_epi8(sv, zero);
        const __m128i sh = _mm_unpackhi_epi8(sv, zero);
        const __m128i al = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sl, 0xff), 0xff);
        const __m128i ah = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sh, 0xff), 0xff);
        const __m128i ml = MixLanes(sl, _mm_unpacklo_epi8(dv, zero), al);
        const __m128i mh = MixLanes(sh, _mm_unpackhi_epi8(dv, zero), ah);
        __m128i mixed = _mm_and_si128(_mm_packus_epi16(ml, mh), cmask);
        mixed = _mm_or_si128(mixed, _mm_and_si128(_mm_max_epu8(sv, dv), amask));
        // The source as it stands onto an empty target pixel and where it is opaque.
        const __m128i takeS = _mm_or_si128(_mm_cmpeq_epi32(_mm_and_si128(dv, amask), zero), s1);
        __m128i r = _mm_or_si128(_mm_and_si128(takeS, sv), _mm_andnot_si128(takeS, mixed));
        if (s0bits) r = _mm_or_si128(_mm_and_si128(s0, dv), _mm_andnot_si128(s0, r));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i), r);
    }
    PixelOp op;
    op.mode = Mode::AlphaFull;
    for (; i < n; ++i) ApplyPixel(op, Load32(s + 4 * i), d + 4 * i);
}

#if defined(MJ_HAVE_AVX2_ROWS)
// The same rule eight pixels at a time, for processors that have AVX2: eight
// source pixels over eight target pixels; s1 the lanes whose source is opaque
// and s0 those whose source alpha is 0.
__attribute__((target("avx2"), always_inline)) inline __m256i AlphaOver8(__m256i sv, __m256i dv, __m256i s1,
                                                                         unsigned s1bits, __m256i s0,
                                                                         unsigned s0bits) {
    const __m256i amask = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    const __m256i zero = _mm256_setzero_si256();
    // Opaque lanes and those over an empty target pixel take the source as it stands.
    const __m256i takeS = _mm256_or_si256(_mm256_cmpeq_epi32(_mm256_and_si256(dv, amask), zero), s1);
    __m256i r = sv;
    // When every lane is opaque or transparent (colour-keyed pictures with an
    // alpha channel, edges of opaque shapes) nothing needs mixing.
    if ((s1bits | s0bits) != 0xffffffffu) {
        const __m256i alphaLanes = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6,
                                                    7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
        const __m256i sl = _mm256_unpacklo_epi8(sv, zero);
        const __m256i sh = _mm256_unpackhi_epi8(sv, zero);
        const __m256i al = _mm256_shuffle_epi8(sl, alphaLanes);
        const __m256i ah = _mm256_shuffle_epi8(sh, alphaLanes);
        const __m256i dl = _mm256_unpacklo_epi8(dv, zero);
        const __m256i dh = _mm256_unpackhi_epi8(dv, zero);
        const __m256i c255 = _mm256_set1_epi16(255);
        const __m256i ml = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(sl, al), _mm256_mullo_epi16(dl, _mm256_sub_epi16(c255, al))),
            8);
        const __m256i mh = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(sh, ah), _mm256_mullo_epi16(dh, _mm256_sub_epi16(c255, ah))),
            8);
        __m256i mixed = _mm256_and_si256(_mm256_packus_epi16(ml, mh), _mm256_set1_epi32(0x00ffffff));
        mixed = _mm256_or_si256(mixed, _mm256_and_si256(_mm256_max_epu8(sv, dv), amask));
        r = _mm256_blendv_epi8(mixed, sv, takeS);
    }
    if (s0bits) r = _mm256_blendv_epi8(r, dv, s0);
    return r;
}

// Eight pixels at p over the target at d: eight opaque ones are stored without
// reading the target, eight transparent ones store nothing.
__attribute__((target("avx2"), always_inline)) inline void AlphaOverStore8(BYTE* d, __m256i sv) {
    const __m256i amask = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    const __m256i sa = _mm256_and_si256(sv, amask);
    const __m256i s1 = _mm256_cmpeq_epi32(sa, amask);
    const unsigned s1bits = static_cast<unsigned>(_mm256_movemask_epi8(s1));
    if (s1bits == 0xffffffffu) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), sv);
        return;
    }
    const __m256i s0 = _mm256_cmpeq_epi32(sa, _mm256_setzero_si256());
    const unsigned s0bits = static_cast<unsigned>(_mm256_movemask_epi8(s0));
    if (s0bits == 0xffffffffu) return;
    const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), AlphaOver8(sv, dv, s1, s1bits, s0, s0bits));
}

__attribute__((target("avx2"))) void AlphaRowAvx2(BYTE* d, const BYTE* s, int n) {
    int i = 0;
    for (; i + 8 <= n; i += 8)
        AlphaOverStore8(d + 4 * i, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 4 * i)));
    AlphaRowSse2(d + 4 * i, s + 4 * i, n - i);
}
#endif

using RowFn = void (*)(BYTE*, const BYTE*, int);

RowFn PickAlphaRow() {
#if defined(MJ_HAVE_AVX2_ROWS)
    if (__builtin_cpu_supports("avx2")) return AlphaRowAvx2;
#endif
    return AlphaRowSse2;
}

void AlphaRow(BYTE* d, const BYTE* s, int n) {
    static const RowFn fn = PickAlphaRow();
    fn(d, s, n);
}

// Uniform opacity over the target for pictures without alpha (source alpha 0 skipped).
void FadeRow(BYTE* d, const BYTE* s, int n, DWORD a) {
    int i = 0;
    const __m128i amask = _mm_set1_epi32(static_cast<int>(0xff000000u));
    const __m128i zero = _mm_setzero_si128();
    const __m128i a16 = _mm_set1_epi16(static_cast<short>(a));
    for (; i + 4 <= n; i += 4) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * i));
        const __m128i s0 = _mm_cmpeq_epi32(_mm_and_si128(sv, amask), zero);
        if (_mm_movemask_epi8(s0) == 0xffff) continue;
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 4 * i));
        const __m128i ml = MixLanes(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero), a16);
        const __m128i mh = MixLanes(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero), a16);
        const __m128i mixed = _mm_or_si128(_mm_packus_epi16(ml, mh), amask);
        const __m128i r = _mm_or_si128(_mm_and_si128(s0, dv), _mm_andnot_si128(s0, mixed));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i), r);
    }
    PixelOp op;
    op.mode = Mode::Fade;
    op.dwA = a;
    for (; i < n; ++i) ApplyPixel(op, Load32(s + 4 * i), d + 4 * i);
}
#endif

// ---- unrotated drawing ----

void DrawUnrotated(const BlitTarget& t, const ClipRect& clip, int x, int y, const Source& src, int sx, int sy,
                   int w, int h, const PixelOp& op) {
    if (x < clip.L) {
        w -= clip.L - x;
        sx += clip.L - x;
        x = clip.L;
    }
    if (x + w >= clip.R) w = clip.R - x;
    if (y < clip.T) {
        h -= clip.T - y;
        sy += clip.T - y;
        y = clip.T;
    }
    if (y + h >= clip.B) h = clip.B - y;
    if (w <= 0 || h <= 0) return;
    const bool fast = !g_bReferenceOnly && src.nBytes == 4;
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    const size_t stride = static_cast<size_t>(t.nWidth) * 4;
    for (int r = 0; r < h; ++r) {
        BYTE* d = t.pPixels + (static_cast<size_t>(y + r) * t.nWidth + x) * 4;
        const BYTE* s = src.At(sx, sy + r);
        if (fast) {
            // The target rows of a small picture lie far apart, too short for
            // the hardware to fetch ahead: ask for the row four below now.
            if (r + 4 < h)
                for (size_t o = 0; o < rowBytes; o += 64) __builtin_prefetch(d + 4 * stride + o, 1);
            if (op.mode == Mode::RowCopy) {
                std::memcpy(d, s, static_cast<size_t>(w) * 4);
                continue;
            }
#if defined(__SSE2__)
            if (op.mode == Mode::Copy) {
                CopyKeyedRow(d, s, w);
                continue;
            }
            if (op.mode == Mode::AlphaFull && !op.bUseK && !op.bMasked) {
                AlphaRow(d, s, w);
                continue;
            }
            if (op.mode == Mode::Fade && !op.bUseK) {
                FadeRow(d, s, w, op.dwA);
                continue;
            }
#endif
        }
        for (int c = 0; c < w; ++c) {
            DWORD sp;
            if (src.Fetch(sx + c, sy + r, &sp)) ApplyPixel(op, sp, d + static_cast<size_t>(c) * 4);
        }
    }
}

// ---- rotated drawing (inverse mapping from the target square) ----

// Floor and ceiling of a / b for b > 0.
int64_t FloorDiv(int64_t a, int64_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}
int64_t CeilDiv(int64_t a, int64_t b) {
    return a >= 0 ? (a + b - 1) / b : -((-a) / b);
}

// Narrows [k0, k1) to the steps k where lo <= a0 + m * k < hi.
void NarrowSteps(int64_t a0, int64_t m, int64_t lo, int64_t hi, int64_t* k0, int64_t* k1) {
    if (m == 0) {
        if (a0 < lo || a0 >= hi) *k1 = *k0;
        return;
    }
    int64_t from, to;  // inclusive
    if (m > 0) {
        from = CeilDiv(lo - a0, m);
        to = FloorDiv(hi - 1 - a0, m);
    } else {
        from = CeilDiv(a0 - hi + 1, -m);
        to = FloorDiv(a0 - lo, -m);
    }
    *k0 = std::max(*k0, from);
    *k1 = std::min(*k1, to + 1);
}

// The fast walk of the rotation mapping (below): u and v stepped by c and s
// along a row, rows and columns cut to the clip and to the source first. Each
// row's run of pixels that land inside the source goes to run(first target
// pixel, its u, its v, du, dv, count); each next pixel adds du to u and dv to v.
template <typename Run>
void WalkRotatedRuns(const BlitTarget& t, const ClipRect& clip, int left, int top, int64_t c, int64_t s,
                     int r, int64_t uLo, int64_t uHi, int64_t vLo, int64_t vHi, Run run) {
    const int jFrom = static_cast<int>(std::max<int64_t>(0, static_cast<int64_t>(clip.L) - left));
    const int jTo = static_cast<int>(std::min<int64_t>(2 * r, static_cast<int64_t>(clip.R) - left));
    const int iFrom = static_cast<int>(std::max<int64_t>(0, static_cast<int64_t>(clip.T) - top));
    const int iTo = static_cast<int>(std::min<int64_t>(2 * r, static_cast<int64_t>(clip.B) - top));
    if (jFrom >= jTo) return;
    for (int i = iFrom; i < iTo; ++i) {
        const int64_t dy = r - i;
        const int64_t dx0 = static_cast<int64_t>(jFrom) - r;
        const int64_t u0 = dx0 * c + dy * s;
        const int64_t v0 = dy * c - dx0 * s;
        int64_t k0 = 0;
        int64_t k1 = jTo - jFrom;
        NarrowSteps(u0, c, uLo, uHi, &k0, &k1);
        NarrowSteps(v0, -s, vLo, vHi, &k0, &k1);
        if (k0 >= k1) continue;
        BYTE* d = t.pPixels +
                  (static_cast<size_t>(top + i) * t.nWidth + static_cast<size_t>(left + jFrom + k0)) * 4;
        run(d, u0 + k0 * c, v0 - k0 * s, c, -s, k1 - k0);
    }
}

// Visits every target pixel of the 2r square (r from w and h) that lies in the
// clip rectangle: visit(target pixel, u, v) with u = dx*c + dy*s and
// v = dy*c - dx*s in Q = 1 << kShift fixed point, dx = j - r, dy = r - i. The
// visitor maps (u, v) to the source and tests its bounds; [uLo, uHi) and
// [vLo, vHi) are the values that land inside the source, which lets the fast
// path skip the parts of each row that miss it. With runs (fast path only) a
// whole run goes to visit(target, u, v, du, dv, count) at once.
template <int kShift, bool kRuns = false, typename Visit>
void MapRotated(const BlitTarget& t, const ClipRect& clip, int left, int top, int w, int h, double angle,
                int64_t uLo, int64_t uHi, int64_t vLo, int64_t vHi, Visit visit) {
    int64_t c, s;
    BlitSinCos(angle, 1 << kShift, &c, &s);
    const int r = BlitRadius(w, h);
    if (r <= 0) return;
    if constexpr (kRuns) {
        WalkRotatedRuns(t, clip, left, top, c, s, r, uLo, uHi, vLo, vHi, visit);
    } else if (g_bReferenceOnly) {
        for (int i = 0; i < 2 * r; ++i) {
            for (int j = 0; j < 2 * r; ++j) {
                const int64_t tx = static_cast<int64_t>(left) + j;
                const int64_t ty = static_cast<int64_t>(top) + i;
                if (tx < clip.L || tx >= clip.R || ty < clip.T || ty >= clip.B) continue;
                const int64_t dx = j - r;
                const int64_t dy = r - i;
                visit(t.pPixels + (static_cast<size_t>(ty) * t.nWidth + static_cast<size_t>(tx)) * 4,
                      dx * c + dy * s, dy * c - dx * s);
            }
        }
    } else {
        WalkRotatedRuns(t, clip, left, top, c, s, r, uLo, uHi, vLo, vHi,
                        [&](BYTE* d, int64_t u, int64_t v, int64_t du, int64_t dv, int64_t n) {
                            for (int64_t k = 0; k < n; ++k, u += du, v += dv, d += 4) visit(d, u, v);
                        });
    }
}

void DrawRotatedNearest(const BlitTarget& t, const ClipRect& clip, int left, int top, const Source& src,
                        int sx0, int sy0, int w, int h, double angle, const PixelOp& op) {
    // Nothing to map; stated here, it also lets the compiler fold each
    // pixel's bounds test into one unsigned compare.
    if (w <= 0 || h <= 0) return;
    const int64_t cx = (w + 1) / 2;
    const int64_t cy = (h + 1) / 2;
    // sx = cx + (u >> 10) in [0, w); sy = cy - (v >> 10) in [0, h).
    const int64_t uLo = -cx * 1024, uHi = (w - cx) * 1024;
    const int64_t vLo = (cy - h + 1) * 1024, vHi = (cy + 1) * 1024;
    if (!g_bReferenceOnly && src.nBytes == 4 && op.mode == Mode::Copy) {
        // Keyed pictures at full opacity, the common case, without the rule switch.
        const BYTE* base = src.At(sx0, sy0);
        const size_t stride = static_cast<size_t>(src.nStride) * 4;
        MapRotated<10>(
            t, clip, left, top, w, h, angle, uLo, uHi, vLo, vHi, [&](BYTE* d, int64_t u, int64_t v) {
                const int64_t sx = cx + (u >> 10);
                const int64_t sy = cy - (v >> 10);
                if (sx < 0 || sx >= w || sy < 0 || sy >= h) return;
                const DWORD p = Load32(base + static_cast<size_t>(sy) * stride + static_cast<size_t>(sx) * 4);
                if (p >> 24) Store32(d, p);
            });
        return;
    }
#if defined(__SSE2__)
    if (!g_bReferenceOnly && src.nBytes == 4 && op.mode == Mode::AlphaFull && !op.bUseK && !op.bMasked) {
        // Alpha pictures at full strength over the target: each run's source
        // pixels gathered into a row, then blended by the alpha row (a pixel
        // that missed the source stays transparent, which leaves the target).
        const BYTE* base = src.At(sx0, sy0);
        const size_t stride = static_cast<size_t>(src.nStride) * 4;
        MapRotated<10, true>(t, clip, left, top, w, h, angle, uLo, uHi, vLo, vHi,
                             [&](BYTE* d, int64_t u, int64_t v, int64_t du, int64_t dv, int64_t n) {
                                 constexpr int64_t kChunk = 128;
                                 alignas(32) DWORD row[kChunk];
                                 while (n > 0) {
                                     const int m = static_cast<int>(std::min(n, kChunk));
                                     for (int k = 0; k < m; ++k, u += du, v += dv) {
                                         const int64_t sx = cx + (u >> 10);
                                         const int64_t sy = cy - (v >> 10);
                                         row[k] = (sx < 0 || sx >= w || sy < 0 || sy >= h)
                                                      ? 0
                                                      : Load32(base + static_cast<size_t>(sy) * stride +
                                                               static_cast<size_t>(sx) * 4);
                                     }
                                     AlphaRow(d, reinterpret_cast<const BYTE*>(row), m);
                                     d += static_cast<size_t>(m) * 4;
                                     n -= m;
                                 }
                             });
        return;
    }
#endif
    MapRotated<10>(t, clip, left, top, w, h, angle, uLo, uHi, vLo, vHi, [&](BYTE* d, int64_t u, int64_t v) {
        const int64_t sx = cx + (u >> 10);
        const int64_t sy = cy - (v >> 10);
        if (sx < 0 || sx >= w || sy < 0 || sy >= h) return;
        DWORD p;
        if (src.Fetch(sx0 + static_cast<int>(sx), sy0 + static_cast<int>(sy), &p)) ApplyPixel(op, p, d);
    });
}

void DrawRotatedSmooth(const BlitTarget& t, const ClipRect& clip, int left, int top, const Source& src,
                       int sx0, int sy0, int w, int h, double angle, DWORD f) {
    if (w <= 0 || h <= 0) return;  // as in DrawRotatedNearest
    const int64_t hx = static_cast<int64_t>(w + 1) * 32768;
    const int64_t hy = static_cast<int64_t>(h + 1) * 32768;
    // fx = hx + u in [0, w << 16); fy = hy - v in [0, h << 16).
    const int64_t uLo = -hx, uHi = (static_cast<int64_t>(w) << 16) - hx;
    const int64_t vLo = hy - (static_cast<int64_t>(h) << 16) + 1, vHi = hy + 1;
    MapRotated<16>(t, clip, left, top, w, h, angle, uLo, uHi, vLo, vHi, [&](BYTE* d, int64_t u, int64_t v) {
        const int64_t fx = hx + u;
        const int64_t fy = hy - v;
        const int64_t sx = fx >> 16;
        const int64_t sy = fy >> 16;
        if (sx < 0 || sx >= w || sy < 0 || sy >= h) return;
        DWORD p;
        if (sx == 0 || sy == 0 || sx == w - 1 || sy == h - 1) {
            p = src.Colour(sx0 + static_cast<int>(sx), sy0 + static_cast<int>(sy));
        } else {
            const int x = sx0 + static_cast<int>(sx);
            const int y = sy0 + static_cast<int>(sy);
            p = Bilinear4(src.Colour(x, y), src.Colour(x + 1, y), src.Colour(x, y + 1),
                          src.Colour(x + 1, y + 1), static_cast<DWORD>(fx >> 8) & 0xff,
                          static_cast<DWORD>(fy >> 8) & 0xff);
        }
        BlendSmooth(f, p, d);
    });
}

// ---- resampling to the drawn size ----

int64_t Clamp64(int64_t v, int64_t lo, int64_t hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// 32-bit nearest: step ((w-1) * 1024) / (W-1), rounded by +512.
int64_t NearestStep(int w, int W) {
    return (w >= 2 && W >= 2) ? (static_cast<int64_t>(w - 1) * 1024) / (W - 1) : 0;
}
int64_t SmoothStep(int w, int W) {
    return (w >= 2 && W >= 2) ? (static_cast<int64_t>(w - 1) * 65536) / (W - 1) : 0;
}

// Nearest resampling of a 32-bit rectangle to W x H. Like the smooth one
// below, rows are made in any ranges, each at its place in the W x H buffer,
// so a draw can make a band of rows and blend it while it is in the cache.
class NearestResampler {
public:
    NearestResampler(const Source& src, int sx0, int sy0, int w, int h, int W, int H)
        : m_src(src), m_sy0(sy0), m_h(h), m_W(W), m_stepY(NearestStep(h, H)) {
        const int64_t stepX = NearestStep(w, W);
        if (g_bReferenceOnly) {
            m_sx0 = sx0;
            m_w = w;
            m_stepX = stepX;
            return;
        }
        Columns().resize(static_cast<size_t>(W));
        for (int x = 0; x < W; ++x)
            Columns()[static_cast<size_t>(x)] =
                sx0 + static_cast<int>(Clamp64((x * stepX + 512) >> 10, 0, w - 1));
#if defined(MJ_HAVE_AVX2_ROWS)
        // Groups of eight whose columns lie within eight pixels of the group's
        // first, with the load inside the row, take one load and a shuffle.
        m_bAvx2 = HaveAvx2();
        if (m_bAvx2) {
            const size_t groups = static_cast<size_t>(W) / 8;
            Groups().resize(groups);
            const int* cols = Columns().data();
            for (size_t g = 0; g < groups; ++g) {
                Group& e = Groups()[g];
                const int c0 = cols[g * 8];
                e.nFirst = c0;
                e.bNear = cols[g * 8 + 7] - c0 <= 7 && c0 + 8 <= src.nStride;
                for (size_t i = 0; i < 8; ++i) e.idx[i] = cols[g * 8 + i] - c0;
            }
        }
#endif
    }
    void Rows(int y0, int y1, BYTE* out) const {
        const size_t rowBytes = static_cast<size_t>(m_W) * 4;
        for (int y = y0; y < y1; ++y) {
            BYTE* d = out + static_cast<size_t>(y) * rowBytes;
            const int sy = SourceRow(y);
            if (g_bReferenceOnly) {
                for (int x = 0; x < m_W; ++x)
                    std::memcpy(
                        d + static_cast<size_t>(x) * 4,
                        m_src.At(m_sx0 + static_cast<int>(Clamp64((x * m_stepX + 512) >> 10, 0, m_w - 1)),
                                 m_sy0 + sy),
                        4);
                continue;
            }
            // An enlarged picture repeats its rows: copy the one just made.
            if (y > y0 && SourceRow(y - 1) == sy) {
                std::memcpy(d, d - rowBytes, rowBytes);
                continue;
            }
            MakeRow(y, d);
        }
    }

    // The source row that row y shows, and row y made at d (fast path only).
    int SourceRow(int y) const {
        return static_cast<int>(Clamp64((y * m_stepY + 512) >> 10, 0, m_h - 1));
    }
    void MakeRow(int y, BYTE* d) const {
        const BYTE* s = m_src.At(0, m_sy0 + SourceRow(y));
        const int* cols = Columns().data();
        int x = 0;
#if defined(MJ_HAVE_AVX2_ROWS)
        if (m_bAvx2) x = NearRun8Avx2(s, d);
#endif
        for (; x < m_W; ++x)
            std::memcpy(d + static_cast<size_t>(x) * 4, s + static_cast<size_t>(cols[x]) * 4, 4);
    }

private:
    // Eight columns: their first and each one's distance from it; bNear when
    // they lie within eight pixels.
    struct alignas(32) Group {
        int idx[8];
        int nFirst;
        bool bNear;
    };

    // Thread-wide, kept between draws so a steady frame allocates nothing.
    static std::vector<int>& Columns() {
        thread_local std::vector<int> v;
        return v;
    }
    static std::vector<Group>& Groups() {
        thread_local std::vector<Group> v;
        return v;
    }

#if defined(MJ_HAVE_AVX2_ROWS)
    // The row's groups of eight from the start; answers where it stopped.
    __attribute__((target("avx2"))) int NearRun8Avx2(const BYTE* s, BYTE* d) const {
        const Group* group = Groups().data();
        const int* cols = Columns().data();
        int x = 0;
        for (; x + 8 <= m_W; x += 8, ++group) {
            BYTE* out = d + static_cast<size_t>(x) * 4;
            if (!group->bNear) {
                for (int i = 0; i < 8; ++i)
                    std::memcpy(out + static_cast<size_t>(i) * 4, s + static_cast<size_t>(cols[x + i]) * 4,
                                4);
                continue;
            }
            const __m256i v = _mm256_loadu_si256(
                reinterpret_cast<const __m256i*>(s + static_cast<size_t>(group->nFirst) * 4));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                                _mm256_permutevar8x32_epi32(
                                    v, _mm256_load_si256(reinterpret_cast<const __m256i*>(group->idx))));
        }
        return x;
    }
    bool m_bAvx2 = false;
#endif

    const Source& m_src;
    int m_sx0 = 0, m_sy0, m_w = 0, m_h, m_W;
    int64_t m_stepX = 0, m_stepY;
};

void ResampleNearest32(const Source& src, int sx0, int sy0, int w, int h, int W, int H, BYTE* out) {
    NearestResampler(src, sx0, sy0, w, h, W, H).Rows(0, H, out);
}

// Smooth (bilinear) resampling of a 32-bit rectangle to W x H. The column
// tables are made once; rows are then made in any ranges, each at its place
// in the W x H buffer, so a draw can resample and blend a band of rows while
// they are still in the cache, and skip the rows it does not show.
class SmoothResampler {
public:
    SmoothResampler(const Source& src, int sx0, int sy0, int w, int h, int W, int H)
        : m_src(src),
          m_sx0(sx0),
          m_sy0(sy0),
          m_w(w),
          m_h(h),
          m_W(W),
          m_stepX(SmoothStep(w, W)),
          m_stepY(SmoothStep(h, H)) {
        if (g_bReferenceOnly) return;
        // The inner columns [xa, xb) (a run, as the column grows with x) are
        // sampled without the border tests on the rows that are inner too;
        // the run and its column tables are the same on every row.
        m_xa = 0;
        while (m_xa < W && !(((m_xa * m_stepX) >> 16) > 0 && ((m_xa * m_stepX) >> 16) < w - 1)) ++m_xa;
        m_xb = m_xa;
        while (m_xb < W && ((m_xb * m_stepX) >> 16) < w - 1) ++m_xb;
        // Outside the inner run a sample is the nearest pixel, which lies
        // inside the picture (the columns never pass w - 1): no clamping.
        Columns().resize(static_cast<size_t>(W));
        for (int x = 0; x < W; ++x)
            Columns()[static_cast<size_t>(x)] = sx0 + static_cast<int>((x * m_stepX) >> 16);
#if defined(__SSE2__)
        Offsets().resize(static_cast<size_t>(W));
        Fractions().resize(static_cast<size_t>(W));
        int64_t cpx = m_xa * m_stepX + static_cast<int64_t>(sx0) * 65536;
        for (int k = m_xa; k < m_xb; ++k, cpx += m_stepX) {
            Offsets()[static_cast<size_t>(k)] = static_cast<int>((cpx >> 16) * 4);
            Fractions()[static_cast<size_t>(k)] = static_cast<int>((cpx >> 8) & 0xff);
        }
#endif
#if defined(MJ_HAVE_AVX2_ROWS)
        // Groups of eight whose left neighbours lie within eight pixels of the
        // group's first, with both loads inside the row, take the shuffle form.
        m_bAvx2 = HaveAvx2();
        if (m_bAvx2) {
            const size_t groups = static_cast<size_t>(m_xb - m_xa) / 8;
            Groups().resize(groups);
            for (size_t g = 0; g < groups; ++g) {
                Group& e = Groups()[g];
                const size_t k0 = static_cast<size_t>(m_xa) + g * 8;
                const int c0 = Offsets()[k0] / 4;
                e.bNear = Offsets()[k0 + 7] / 4 - c0 <= 7 && c0 + 9 <= src.nStride;
                e.nFirst = c0;
                for (size_t i = 0; i < 8; ++i) {
                    e.idx[i] = Offsets()[k0 + i] / 4 - c0;
                    e.fx[i] = Fractions()[k0 + i] * 0x10001;  // in both halves
                }
            }
        }
#endif
    }

    void Rows(int y0, int y1, BYTE* out) const {
        for (int y = y0; y < y1; ++y) Row(y, out + static_cast<size_t>(y) * static_cast<size_t>(m_W) * 4);
    }
    void MakeRow(int y, BYTE* d) const {
        Row(y, d);
    }

private:
    // Eight samples of the inner run: their first column, each sample's column
    // from it and its fraction (in both 16-bit halves); bNear when the columns
    // lie within eight pixels.
    struct alignas(32) Group {
        int idx[8];
        int fx[8];
        int nFirst;
        bool bNear;
    };

    // Thread-wide tables, kept between draws so a steady frame allocates nothing.
    static std::vector<int>& Columns() {
        thread_local std::vector<int> v;
        return v;
    }
    static std::vector<int>& Offsets() {
        thread_local std::vector<int> v;
        return v;
    }
    static std::vector<int>& Fractions() {
        thread_local std::vector<int> v;
        return v;
    }
    static std::vector<Group>& Groups() {
        thread_local std::vector<Group> v;
        return v;
    }

    DWORD Pixel(int64_t fx, int64_t fy) const {
        const int64_t ix = Clamp64(fx >> 16, 0, m_w - 1);
        const int64_t iy = Clamp64(fy >> 16, 0, m_h - 1);
        const int64_t px = fx + static_cast<int64_t>(m_sx0) * 65536;
        const int64_t py = fy + static_cast<int64_t>(m_sy0) * 65536;
        if (ix > 0 && iy > 0 && ix < m_w - 1 && iy < m_h - 1)
            return SampleBilinear(m_src.pPixels, m_src.nStride, px, py);
        return FetchClamped(m_src.pPixels, m_src.nStride, m_src.nRows, px >> 16, py >> 16);
    }

    void Row(int y, BYTE* d) const {
        const int64_t fy = y * m_stepY;
        if (g_bReferenceOnly) {
            for (int x = 0; x < m_W; ++x) Store32(d + static_cast<size_t>(x) * 4, Pixel(x * m_stepX, fy));
            return;
        }
        const int64_t iy = Clamp64(fy >> 16, 0, m_h - 1);
        const bool innerRow = iy > 0 && iy < m_h - 1;
        const int rowA = innerRow ? m_xa : m_W;
        const int rowB = innerRow ? m_xb : m_W;
        const BYTE* nearest = m_src.At(0, m_sy0 + static_cast<int>(iy));
        const int* cols = Columns().data();
        for (int x = 0; x < rowA; ++x)
            std::memcpy(d + static_cast<size_t>(x) * 4, nearest + static_cast<size_t>(cols[x]) * 4, 4);
        if (rowA < rowB) {
            const int64_t py = fy + static_cast<int64_t>(m_sy0) * 65536;
            const BYTE* r0 = m_src.pPixels + static_cast<size_t>(py >> 16) * m_src.nStride * 4;
            const BYTE* r1 = r0 + static_cast<size_t>(m_src.nStride) * 4;
            const DWORD fyb = static_cast<DWORD>(py >> 8) & 0xff;
            int x = rowA;
#if defined(MJ_HAVE_AVX2_ROWS)
            if (m_bAvx2) x = BilinearRun8Avx2(r0, r1, x, rowB, fyb, d);
#endif
#if defined(__SSE2__)
            for (; x + 4 <= rowB; x += 4)
                BilinearRows4(r0, r1, &Offsets()[static_cast<size_t>(x)],
                              &Fractions()[static_cast<size_t>(x)], fyb, d + static_cast<size_t>(x) * 4);
#endif
            int64_t px = x * m_stepX + static_cast<int64_t>(m_sx0) * 65536;
            for (; x < rowB; ++x, px += m_stepX) {
                const size_t c = static_cast<size_t>(px >> 16) * 4;
                Store32(d + static_cast<size_t>(x) * 4,
                        BilinearRows(r0 + c, r1 + c, static_cast<DWORD>(px >> 8) & 0xff, fyb));
            }
        }
        for (int x = rowB; x < m_W; ++x)
            std::memcpy(d + static_cast<size_t>(x) * 4, nearest + static_cast<size_t>(cols[x]) * 4, 4);
    }

#if defined(MJ_HAVE_AVX2_ROWS)
    // The groups of eight of the run from x; answers where it stopped.
    __attribute__((target("avx2"))) int BilinearRun8Avx2(const BYTE* r0, const BYTE* r1, int x, int end,
                                                         DWORD fyb, BYTE* d) const {
        const Group* group = Groups().data();
        const int* offsets = Offsets().data();
        for (; x + 8 <= end; x += 8, ++group) {
            BYTE* out = d + static_cast<size_t>(x) * 4;
            const __m256i v = group->bNear
                                  ? BilinearRows8Near(r0, r1, group->nFirst, group->idx, group->fx, fyb)
                                  : BilinearRows8Avx2(r0, r1, offsets + x, group->fx, fyb);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), v);
        }
        return x;
    }
    bool m_bAvx2 = false;
#endif

    const Source& m_src;
    int m_sx0, m_sy0, m_w, m_h, m_W;
    int64_t m_stepX, m_stepY;
    int m_xa = 0, m_xb = 0;
};

// Palette pictures: step (w * 1024) / W, no rounding; index (and alpha) bytes copied.
void ResamplePalette(const Source& src, int sx0, int sy0, int w, int h, int W, int H, BYTE* out) {
    const int64_t stepX = (static_cast<int64_t>(w) * 1024) / W;
    const int64_t stepY = (static_cast<int64_t>(h) * 1024) / H;
    const size_t n = static_cast<size_t>(src.nBytes);
    for (int y = 0; y < H; ++y) {
        const int sy = static_cast<int>(std::min<int64_t>((y * stepY) >> 10, h - 1));
        for (int x = 0; x < W; ++x) {
            const int sx = static_cast<int>(std::min<int64_t>((x * stepX) >> 10, w - 1));
            std::memcpy(out + (static_cast<size_t>(y) * W + x) * n, src.At(sx0 + sx, sy0 + sy), n);
        }
    }
}

// Rows a deferred resampling makes at a time.
constexpr int kDeferredRows = 16;

// Resampled pictures live in one buffer per thread, kept between draws so a
// steady frame allocates nothing.
std::vector<BYTE>& ScratchBuffer() {
    thread_local std::vector<BYTE> buffer;
    return buffer;
}

// ---- the steps of one draw ----

// The source rectangle and the picture's layout, as the routines read them.
struct SourceRect {
    int x, y, w, h;
    int rows;   // rows of all frames that the pixel block holds
    int bytes;  // per pixel: 4, or 1 or 2 (index, alpha) for palette pictures
    bool indexed;
};

// Refuses what cannot be drawn and cuts the source rectangle to the picture.
bool CutSource(const BlitTarget& target, const BlitGeometry& g, const PictureData& pic, int nSrcX, int nSrcY,
               int nSrcWidth, int nSrcHeight, double dOpacity, SourceRect* pOut) {
    if (!target.pPixels || target.nWidth <= 0 || target.nHeight <= 0 || !pic.pPixels || pic.wWidth == 0)
        return false;
    if (!std::isfinite(g.dAngle) || std::isnan(dOpacity)) return false;
    const bool indexed = IsIndexedPicture(pic);
    const int bytes = indexed ? ((pic.dwFlags & PIC_ALPHA) ? 2 : 1) : 4;
    // Rows of all frames, never more than the pixel block holds.
    int64_t rows = pic.wFrameCount > 1 ? static_cast<WORD>(pic.wHeight * pic.wFrameCount) : pic.wHeight;
    rows = std::min<int64_t>(rows, pic.dwPixelBytes / (static_cast<int64_t>(pic.wWidth) * bytes));
    // A rectangle starting before the picture would read before its block.
    if (nSrcX < 0 || nSrcY < 0) return false;
    int w = nSrcWidth;
    int h = nSrcHeight;
    if (rows - nSrcY < h) h = static_cast<int>(rows - nSrcY);
    if (pic.wWidth - nSrcX < w) w = pic.wWidth - nSrcX;
    if (w < 0 || h < 0) return false;
    if (indexed && !pic.pPalette) {
        WriteDailyLog("256color pic without rgbquad!");
        return false;
    }
    *pOut = SourceRect{nSrcX, nSrcY, w, h, static_cast<int>(rows), bytes, indexed};
    return true;
}

// The whole target, cut by the geometry's clip rectangle when OF_CLIP is set;
// false when nothing is left.
bool ClipToTarget(const BlitTarget& target, const BlitGeometry& g, ClipRect* pOut) {
    ClipRect clip = {0, 0, target.nWidth, target.nHeight};
    if (g.dwFlags & OF_CLIP) {
        const int64_t l = static_cast<int64_t>(g.rcClip.left) + g.nX - g.nCenterX;
        const int64_t t = static_cast<int64_t>(g.rcClip.top) + g.nY - g.nCenterY;
        const int64_t r = l + (static_cast<int64_t>(g.rcClip.right) - g.rcClip.left);
        const int64_t b = t + (static_cast<int64_t>(g.rcClip.bottom) - g.rcClip.top);
        clip.L = static_cast<int>(std::max<int64_t>(clip.L, l));
        clip.T = static_cast<int>(std::max<int64_t>(clip.T, t));
        clip.R = static_cast<int>(std::min<int64_t>(clip.R, r));
        clip.B = static_cast<int>(std::min<int64_t>(clip.B, b));
        if (clip.L >= clip.R || clip.T >= clip.B) return false;
    }
    *pOut = clip;
    return true;
}

// A 32-bit resampling left to the draw: the source and its rectangle.
struct DeferredResample {
    bool bOn = false;
    bool bSmooth = false;
    Source src;
    int x = 0, y = 0, w = 0, h = 0;
};

// The pixels the routine reads: a palette becomes a colour table (lut, 256
// entries), and the rectangle is resampled to the drawn size when the
// geometry's size differs from the size asked for (the rectangle then starts
// at 0, 0 of the resampled buffer). False when nothing is to be drawn. With
// pDeferred a 32-bit resampling is only prepared (the buffer sized,
// the source kept in it) for the caller to make the rows it draws.
bool LoadSource(const PictureData& pic, const BlitGeometry& g, int nSrcWidth, int nSrcHeight, DWORD* lut,
                SourceRect* pRect, Source* pOut, DeferredResample* pDeferred) {
    SourceRect& r = *pRect;
    Source src;
    src.pPixels = pic.pPixels;
    src.nStride = pic.wWidth;
    src.nRows = r.rows;
    src.nBytes = r.bytes;
    if (r.indexed) {
        // Entries past the palette read as black rather than past its block.
        const int n = std::max(0, std::min(UsablePaletteEntries(pic), 256));
        for (int i = 0; i < n; ++i) {
            const BYTE* e = pic.pPalette + 3 * i;
            lut[i] =
                static_cast<DWORD>(e[2]) | static_cast<DWORD>(e[1]) << 8 | static_cast<DWORD>(e[0]) << 16;
        }
        std::fill(lut + n, lut + 256, DWORD{0});
        src.pLut = lut;
        src.dwTransparent = pic.dwTransparent;
    }
    if (g.nWidth != nSrcWidth || g.nHeight != nSrcHeight) {
        const int W = g.nWidth;
        const int H = g.nHeight;
        if (W <= 0 || H <= 0 || r.w <= 0 || r.h <= 0) return false;
        std::vector<BYTE>& buf = ScratchBuffer();
        // A deferred resampling makes a few rows at a time.
        const size_t rowsHeld = pDeferred && !r.indexed ? static_cast<size_t>(std::min(H, kDeferredRows))
                                                        : static_cast<size_t>(H);
        const size_t need = static_cast<size_t>(W) * rowsHeld * static_cast<size_t>(r.bytes);
        if (buf.size() < need) {
            // A drawn size the memory cannot hold is not drawn.
            try {
                buf.resize(need);
            } catch (const std::bad_alloc&) {
                return false;
            }
        }
        if (r.indexed) {
            ResamplePalette(src, r.x, r.y, r.w, r.h, W, H, buf.data());
        } else if (pDeferred) {
            // The caller resamples the rows it draws, band by band.
            *pDeferred = DeferredResample{true, (g.dwFlags & OF_SMOOTH_SCALE) != 0, src, r.x, r.y, r.w, r.h};
        } else if (g.dwFlags & OF_SMOOTH_SCALE) {
            SmoothResampler(src, r.x, r.y, r.w, r.h, W, H).Rows(0, H, buf.data());
        } else {
            ResampleNearest32(src, r.x, r.y, r.w, r.h, W, H, buf.data());
        }
        src.pPixels = buf.data();
        src.nStride = W;
        src.nRows = H;
        r.x = 0;
        r.y = 0;
        r.w = W;
        r.h = H;
    }
    *pOut = src;
    return r.w != 0 && r.h != 0;
}

bool IsPaletteRoutine(BlitRoutine routine) {
    switch (routine) {
        case BlitRoutine::DrawFadedPal:
        case BlitRoutine::DrawRotatedPal:
        case BlitRoutine::DrawRotatedSmoothPal:
        case BlitRoutine::DrawRotatedSmoothAlphaPal:
        case BlitRoutine::DrawRotatedAlphaPal:
        case BlitRoutine::DrawAlphaPal:
        case BlitRoutine::DrawAlphaMaskedPal:
        case BlitRoutine::InvertRotatedPal:
            return true;
        default:
            return false;
    }
}

// The one dispatch: the routine's pixel rule at this opacity and blend
// colour, drawn unrotated at the placement or through the rotation mapping.
void DrawWith(BlitRoutine routine, const BlitTarget& t, const ClipRect& clip, const BlitGeometry& g,
              const Source& src, const SourceRect& r, double p, DWORD dwBlendColor) {
    // Placement: the drawn rectangle by its centre at angle 0, else the
    // square of the radius (where an unrotated routine also draws).
    int left = g.nCenterX - g.nRadius;
    int top = g.nCenterY - g.nRadius;
    if (g.dAngle == 0.0) {
        left = g.nCenterX - (g.nWidth + 1) / 2;
        top = g.nCenterY - (g.nHeight + 1) / 2;
    }
    const bool pal = IsPaletteRoutine(routine);
    PixelOp op;
    op.bUseK = dwBlendColor != kBlendWithTarget;
    op.dwK = (dwBlendColor & 0xff) << 16 | (dwBlendColor & 0xff00) | ((dwBlendColor >> 16) & 0xff);
    op.dwT = dwBlendColor >> 24;
    switch (routine) {
        case BlitRoutine::InvertRotated32:
        case BlitRoutine::InvertRotatedPal:
            // Through the rotation mapping at every angle; the 32-bit form is off at opacity 0.
            if (!pal && p == 0.0) return;
            op.mode = pal ? Mode::InvertPal : Mode::Invert;
            DrawRotatedNearest(t, clip, g.nCenterX - g.nRadius, g.nCenterY - g.nRadius, src, r.x, r.y, r.w,
                               r.h, g.dAngle, op);
            return;
        case BlitRoutine::DrawRotatedSmooth32:
        case BlitRoutine::DrawRotatedSmoothPal:
        case BlitRoutine::DrawRotatedSmoothAlphaPal:
            DrawRotatedSmooth(t, clip, left, top, src, r.x, r.y, r.w, r.h, g.dAngle,
                              p <= 0.0 ? 0 : (p >= 1.0 ? 255 : OpacityByte(p)));
            return;
        case BlitRoutine::RowCopy:
        case BlitRoutine::DrawFaded32:
        case BlitRoutine::DrawFadedPal:
        case BlitRoutine::DrawRotated32:
        case BlitRoutine::DrawRotatedPal:
            if (p <= 0.0) return;
            op.thr = pal ? Threshold::None : Threshold::Greater;
            if (routine == BlitRoutine::RowCopy) {
                op.mode = Mode::RowCopy;
            } else if (p >= 1.0) {
                op.mode = Mode::Copy;
            } else {
                op.mode = Mode::Fade;
                op.dwA = OpacityByte(p);
            }
            if (routine == BlitRoutine::DrawRotated32 || routine == BlitRoutine::DrawRotatedPal) {
                DrawRotatedNearest(t, clip, left, top, src, r.x, r.y, r.w, r.h, g.dAngle, op);
            } else {
                DrawUnrotated(t, clip, left, top, src, r.x, r.y, r.w, r.h, op);
            }
            return;
        case BlitRoutine::DrawRotatedAlpha32:
        case BlitRoutine::DrawRotatedAlphaPal:
            op.thr = pal ? Threshold::GreaterEqual : Threshold::Greater;
            // Only p < 0 and p >= 1 take full strength here; p = 0 is the partial rule at weight 0.
            if (p < 0.0 || p >= 1.0) {
                op.mode = Mode::AlphaFull;
            } else {
                op.mode = Mode::AlphaPartial;
                op.dwA = OpacityByte(p);
            }
            DrawRotatedNearest(t, clip, left, top, src, r.x, r.y, r.w, r.h, g.dAngle, op);
            return;
        case BlitRoutine::DrawAlpha32:
        case BlitRoutine::DrawAlphaPal:
        case BlitRoutine::DrawAlphaMasked32:
        case BlitRoutine::DrawAlphaMaskedPal:
            op.thr = pal ? Threshold::GreaterEqual : Threshold::Greater;
            // "When p != 0" holds for combining with the target only; a blend colour
            // is drawn at full strength at p = 0, as at any p <= 0.
            if (p == 0.0 && !op.bUseK) return;
            if (p <= 0.0 || p >= 1.0) {
                op.mode = Mode::AlphaFull;
            } else {
                op.mode = Mode::AlphaPartial;
                op.dwA = OpacityByte(p);
            }
            op.bMasked =
                routine == BlitRoutine::DrawAlphaMasked32 || routine == BlitRoutine::DrawAlphaMaskedPal;
            DrawUnrotated(t, clip, left, top, src, r.x, r.y, r.w, r.h, op);
            return;
    }
}

}  // namespace

// ---- public functions ----

void SetBlitReferenceOnly(bool bOn) {
    g_bReferenceOnly = bOn;
}
bool IsBlitReferenceOnly() {
    return g_bReferenceOnly;
}

int BlitRadius(int w, int h) {
    if (w <= 0 || h <= 0) return 0;
    return static_cast<int>(std::sqrt((w / 2.0) * (w / 2.0) + (h / 2.0) * (h / 2.0)));
}

void BlitSinCos(double dAngle, int q, int64_t* pCos, int64_t* pSin) {
    if (dAngle == 0.0) {
        *pCos = q;
        *pSin = 0;
    } else if (dAngle == 90.0) {
        *pCos = 0;
        *pSin = q;
    } else if (dAngle == 180.0) {
        *pCos = -q;
        *pSin = 0;
    } else if (dAngle == 270.0) {
        *pCos = 0;
        *pSin = -q;
    } else {
        const double r = dAngle * 3.14159 / 180.0;
        *pCos = static_cast<int64_t>(std::cos(r) * q);
        *pSin = static_cast<int64_t>(std::sin(r) * q);
    }
}

DWORD SampleBilinear(const BYTE* pImage, int nStride, int64_t x, int64_t y) {
    const BYTE* p = pImage + (static_cast<size_t>(y >> 16) * nStride + static_cast<size_t>(x >> 16)) * 4;
    const BYTE* q = p + static_cast<size_t>(nStride) * 4;
    return Bilinear4(Load32(p), Load32(p + 4), Load32(q), Load32(q + 4), static_cast<DWORD>(x >> 8) & 0xff,
                     static_cast<DWORD>(y >> 8) & 0xff);
}

DWORD FetchClamped(const BYTE* pImage, int nWidth, int nRows, int64_t x, int64_t y) {
    const int64_t cx = Clamp64(x, 0, nWidth - 1);
    const int64_t cy = Clamp64(y, 0, nRows - 1);
    const DWORD v = Load32(pImage + (static_cast<size_t>(cy) * nWidth + static_cast<size_t>(cx)) * 4);
    return (cx != x || cy != y) ? (v & 0xffffff) : v;
}

BYTE* ScalePixels32(const BYTE* pSource, int nStride, int nRows, int nSrcX, int nSrcY, int w, int h, int W,
                    int H) {
    if (W <= 0 || H <= 0 || !pSource) return nullptr;
    if (nSrcX < 0 || nSrcY < 0 || w <= 0 || h <= 0 || static_cast<int64_t>(nSrcX) + w > nStride ||
        static_cast<int64_t>(nSrcY) + h > nRows)
        return nullptr;
    BYTE* out = new (std::nothrow) BYTE[static_cast<size_t>(W) * H * 4]();
    if (!out) return nullptr;
    Source src;
    src.pPixels = pSource;
    src.nStride = nStride;
    src.nRows = nRows;
    if (w == W && h == H) {
        // The rectangle itself, row by row (the same bytes as one block for a whole buffer).
        for (int y = 0; y < H; ++y)
            std::memcpy(out + static_cast<size_t>(y) * W * 4, src.At(nSrcX, nSrcY + y),
                        static_cast<size_t>(W) * 4);
        return out;
    }
    ResampleNearest32(src, nSrcX, nSrcY, w, h, W, H, out);
    return out;
}

BlitRoutine ChooseBlitRoutine(DWORD dwPicFlags, DWORD dwGeoFlags, double dAngle, double dOpacity) {
    const bool indexed = (dwPicFlags & (PIC_BLOCK | PIC_PALETTE)) != 0;
    const bool alpha = (dwPicFlags & PIC_ALPHA) != 0;
    if ((dwGeoFlags & OF_INVERT) && (dwPicFlags & PIC_TRANSPARENT))
        return indexed ? BlitRoutine::InvertRotatedPal : BlitRoutine::InvertRotated32;
    // Without alpha an angle that truncates to 0 draws unrotated.
    const bool rotated = alpha ? dAngle != 0.0 : std::trunc(dAngle) != 0.0;
    const bool smooth = (dwGeoFlags & OF_SMOOTH_ROTATE) != 0;
    if (!alpha) {
        if (rotated && smooth)
            return indexed ? BlitRoutine::DrawRotatedSmoothPal : BlitRoutine::DrawRotatedSmooth32;
        if (rotated) return indexed ? BlitRoutine::DrawRotatedPal : BlitRoutine::DrawRotated32;
        if (indexed) return BlitRoutine::DrawFadedPal;
        return !(dwPicFlags & PIC_TRANSPARENT) && dOpacity >= 1.0 ? BlitRoutine::RowCopy
                                                                  : BlitRoutine::DrawFaded32;
    }
    if (rotated && smooth)
        return indexed ? BlitRoutine::DrawRotatedSmoothAlphaPal : BlitRoutine::DrawRotatedSmooth32;
    if (rotated) return indexed ? BlitRoutine::DrawRotatedAlphaPal : BlitRoutine::DrawRotatedAlpha32;
    if (dwGeoFlags & OF_OPAQUE_ONLY)
        return indexed ? BlitRoutine::DrawAlphaMaskedPal : BlitRoutine::DrawAlphaMasked32;
    return indexed ? BlitRoutine::DrawAlphaPal : BlitRoutine::DrawAlpha32;
}

void BlitPicture(BlitTarget& target, BlitGeometry& g, const PictureData& pic, int nSrcX, int nSrcY,
                 int nSrcWidth, int nSrcHeight, double dOpacity, DWORD dwBlendColor) {
    BlitPictureRows(target, g, pic, nSrcX, nSrcY, nSrcWidth, nSrcHeight, dOpacity, dwBlendColor, INT_MIN,
                    INT_MAX);
}

bool BlitCoversOpaquely(const BlitGeometry& g, const PictureData& pic, int nSrcX, int nSrcY, int nSrcWidth,
                        int nSrcHeight, double dOpacity, DWORD dwBlendColor) {
    if (g.dAngle != 0.0 || g.dwFlags != 0 || !(dOpacity >= 1.0) || dwBlendColor != kBlendWithTarget)
        return false;
    if (IsIndexedPicture(pic) || !pic.pPixels || pic.wWidth == 0) return false;
    // Drawn at its own size, whole: no resampling, no cut.
    if (g.nWidth != nSrcWidth || g.nHeight != nSrcHeight || nSrcWidth <= 0 || nSrcHeight <= 0) return false;
    int64_t rows = pic.wFrameCount > 1 ? static_cast<WORD>(pic.wHeight * pic.wFrameCount) : pic.wHeight;
    rows = std::min<int64_t>(rows, pic.dwPixelBytes / (static_cast<int64_t>(pic.wWidth) * 4));
    if (nSrcX < 0 || nSrcY < 0 || static_cast<int64_t>(nSrcX) + nSrcWidth > pic.wWidth ||
        static_cast<int64_t>(nSrcY) + nSrcHeight > rows)
        return false;
    DWORD least = 0;  // the lowest source alpha that is stored as it stands
    switch (ChooseBlitRoutine(pic.dwFlags, g.dwFlags, g.dAngle, dOpacity)) {
        case BlitRoutine::RowCopy:
            return true;
        case BlitRoutine::DrawFaded32:  // full opacity: the keyed copy
            least = 1;
            break;
        case BlitRoutine::DrawAlpha32:  // full strength: only weight 255 ignores the target
            least = 255;
            break;
        default:
            return false;
    }
    for (int y = 0; y < nSrcHeight; ++y) {
        const BYTE* p =
            pic.pPixels + (static_cast<size_t>(nSrcY + y) * pic.wWidth + static_cast<size_t>(nSrcX)) * 4;
        for (int x = 0; x < nSrcWidth; ++x)
            if (p[static_cast<size_t>(x) * 4 + 3] < least) return false;
    }
    return true;
}

void BlitReachRows(const BlitGeometry& g, int* pTop, int* pBottom) {
    *pTop = *pBottom = 0;
    if (g.nWidth <= 0 || g.nHeight <= 0) return;  // nothing is drawn (see LoadSource)
    // At angle 0 the drawn rectangle by its centre (the cut source is never
    // taller); otherwise also the square of the radius that the rotation maps
    // and the rectangle that an unrotated routine places at its corner.
    const int64_t cy = g.nCenterY, h = g.nHeight;
    int64_t top = cy - (h + 1) / 2;
    int64_t bottom = top + h;
    if (g.dAngle != 0.0 || (g.dwFlags & OF_INVERT)) {
        const int64_t radius = g.nRadius < 1 ? BlitRadius(g.nWidth, g.nHeight) : g.nRadius;
        const int64_t corner = cy - radius;
        top = std::min(top, corner);
        bottom = std::max(bottom, corner + std::max<int64_t>(h, 2 * BlitRadius(g.nWidth, g.nHeight)));
    }
    *pTop = static_cast<int>(Clamp64(top, INT_MIN, INT_MAX));
    *pBottom = static_cast<int>(Clamp64(bottom, INT_MIN, INT_MAX));
}

void BlitPictureRows(BlitTarget& target, BlitGeometry& g, const PictureData& pic, int nSrcX, int nSrcY,
                     int nSrcWidth, int nSrcHeight, double dOpacity, DWORD dwBlendColor, int nRowFrom,
                     int nRowTo, BYTE* pRows) {
    SourceRect rect;
    if (!CutSource(target, g, pic, nSrcX, nSrcY, nSrcWidth, nSrcHeight, dOpacity, &rect)) return;
    ClipRect clip;
    if (!ClipToTarget(target, g, &clip)) return;
    clip.T = std::max(clip.T, nRowFrom);
    clip.B = std::min(clip.B, nRowTo);
    if (clip.T >= clip.B) return;
    DWORD lut[256];  // filled by LoadSource for palette pictures
    Source src;
    const BlitRoutine routine = ChooseBlitRoutine(pic.dwFlags, g.dwFlags, g.dAngle, dOpacity);
    // An unrotated 32-bit enlargement or reduction is resampled and drawn in
    // bands of rows, each blended while it is still in the cache; rows the
    // clip rectangle hides are never resampled. Every pixel is the same.
    DeferredResample deferred;
    const bool banded = !g_bReferenceOnly && g.dAngle == 0.0 &&
                        (routine == BlitRoutine::RowCopy || routine == BlitRoutine::DrawFaded32 ||
                         routine == BlitRoutine::DrawAlpha32 || routine == BlitRoutine::DrawAlphaMasked32);
    if (!LoadSource(pic, g, nSrcWidth, nSrcHeight, lut, &rect, &src, banded ? &deferred : nullptr)) return;
    if (g.nRadius < 1) g.nRadius = BlitRadius(g.nWidth, g.nHeight);
    // Rows kept apart from the target: the placement and the clip move up
    // with them, the rows' memory standing as the target.
    BlitTarget out = target;
    BlitGeometry placed = g;
    if (pRows) {
        const int64_t cy = static_cast<int64_t>(g.nCenterY) - nRowFrom;
        if (cy < INT_MIN || cy > INT_MAX) return;  // too far off to place relative to the rows
        placed.nCenterY = static_cast<int>(cy);
        clip.T -= nRowFrom;
        clip.B -= nRowFrom;
        out.pPixels = pRows;
        out.nHeight = clip.B;
    }
    if (!deferred.bOn) {
        DrawWith(routine, out, clip, placed, src, rect, dOpacity, dwBlendColor);
        return;
    }
    std::optional<SmoothResampler> smooth;
    std::optional<NearestResampler> nearest;
    if (deferred.bSmooth)
        smooth.emplace(deferred.src, deferred.x, deferred.y, deferred.w, deferred.h, rect.w, rect.h);
    else
        nearest.emplace(deferred.src, deferred.x, deferred.y, deferred.w, deferred.h, rect.w, rect.h);
    const int top =
        placed.nCenterY - (placed.nHeight + 1) / 2;  // where DrawWith places the first row at angle 0
    const int first = std::max(0, clip.T - top), last = std::min(rect.h, clip.B - top);
    // The scratch buffer holds kDeferredRows rows, which stay in the cache.
    // Nearest: each resampled row is made once and drawn at every target row
    // that shows it (an enlargement repeats rows), through a source of stride
    // 0 that reads that row whatever row is asked for. Smooth: bands of rows
    // made together, the band's first row standing as the source's row 0.
    BYTE* scratch = ScratchBuffer().data();
    if (nearest) {
        Source one = src;
        one.nStride = 0;
        one.nRows = 1;
        int made = -1;
        for (int y = first; y < last;) {
            const int sy = nearest->SourceRow(y);
            int end = y + 1;
            while (end < last && nearest->SourceRow(end) == sy) ++end;
            if (sy != made) nearest->MakeRow(y, scratch);
            made = sy;
            ClipRect band = clip;
            band.T = top + y;
            band.B = top + end;
            DrawWith(routine, out, band, placed, one, rect, dOpacity, dwBlendColor);
            y = end;
        }
        return;
    }
    Source rows = src;
    rows.nRows = kDeferredRows;
    const size_t rowBytes = static_cast<size_t>(rect.w) * 4;
    for (int y0 = first; y0 < last; y0 += kDeferredRows) {
        const int y1 = std::min(last, y0 + kDeferredRows);
        for (int y = y0; y < y1; ++y) smooth->MakeRow(y, scratch + static_cast<size_t>(y - y0) * rowBytes);
        ClipRect band = clip;
        band.T = top + y0;
        band.B = top + y1;
        SourceRect from = rect;
        from.y = -y0;  // row y0 of the drawn picture is row 0 of the band
        DrawWith(routine, out, band, placed, rows, from, dOpacity, dwBlendColor);
    }
}
