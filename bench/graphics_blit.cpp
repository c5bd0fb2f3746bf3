// The blitter beside pixman on the same inputs: 256x256 sprites drawn into a
// 1920x1080 32-bit target at positions spread over it. Rates are sprite (or
// drawn) pixels per second; a memcpy of the same rows is the bandwidth ceiling.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/graphics/Blitter.h"

namespace {

// Each benchmark makes its sprite, target and position list before timing, then draws one sprite
// per iteration and moves on to the next position. Ours drives the blitter, either as it normally
// runs or with its reference switch on, and PixmanDraw puts the same picture through pixman,
// premultiplied first. Both take their boxes from Positions, so a pair with equal size and angle
// touches the same target areas. The target is not cleared between draws, so later sprites blend
// over earlier ones.
constexpr int kTW = 1920;
constexpr int kTH = 1080;
constexpr int kS = 256;

// Top-left corners where a box of the given size lies wholly inside the target, handed out in a
// cycle. For size 256, y runs 0 to 776 and x 0 to 1477, giving 9 x 8 = 72 places. The size must
// not exceed kTH, or the list is empty and Next() would index it and divide by zero.
struct Positions {
    std::vector<std::pair<int, int>> xy;
    size_t next = 0;
    explicit Positions(int size) {
        for (int y = 0; y + size <= kTH; y += 97)
            for (int x = 0; x + size <= kTW; x += 211) xy.emplace_back(x, y);
    }
    std::pair<int, int> Next() {
        auto p = xy[next];
        next = (next + 1) % xy.size();
        return p;
    }
};

// A soft disc: transparent corners, a graded rim, an opaque middle.
std::vector<uint32_t> MakeSprite(bool binaryAlpha) {
    std::vector<uint32_t> px(static_cast<size_t>(kS) * kS);
    for (int y = 0; y < kS; ++y) {
        for (int x = 0; x < kS; ++x) {
            const double d = std::hypot(x - 127.5, y - 127.5);
            // The rim falls linearly from 255 at distance 100 to 0 at 128; distance 114 gives 255
            // * 14 / 28, cut to 127. With binaryAlpha that pixel becomes 0, so the hard edge lies
            // just inside 114.
            int a = d < 100 ? 255 : d > 128 ? 0 : static_cast<int>(255 * (128 - d) / 28);
            if (binaryAlpha) a = a >= 128 ? 255 : 0;
            const uint32_t b = static_cast<uint32_t>(x), g = static_cast<uint32_t>(y),
                           r = static_cast<uint32_t>((x ^ y) & 0xff);
            px[static_cast<size_t>(y) * kS + x] = b | g << 8 | r << 16 | static_cast<uint32_t>(a) << 24;
        }
    }
    return px;
}

// Pixman's OVER expects colours already multiplied by alpha, while MakeSprite leaves full colour
// even where alpha is 0. Adding 127 before dividing rounds to nearest: 200 at alpha 128 gives
// 25727 / 255 = 100.
std::vector<uint32_t> Premultiply(const std::vector<uint32_t>& px) {
    std::vector<uint32_t> out(px.size());
    for (size_t i = 0; i < px.size(); ++i) {
        const uint32_t a = px[i] >> 24;
        auto c = [&](int sh) { return (((px[i] >> sh) & 0xff) * a + 127) / 255; };
        out[i] = c(0) | c(8) << 8 | c(16) << 16 | a << 24;
    }
    return out;
}

// Owns the pixels; Blit() and Pixman() only point into them, so the Target must outlive both
// results.
struct Target {
    std::vector<uint32_t> px = std::vector<uint32_t>(static_cast<size_t>(kTW) * kTH, 0xff204060u);
    BlitTarget Blit() {
        BlitTarget t;
        t.pPixels = reinterpret_cast<BYTE*>(px.data());
        t.nWidth = kTW;
        t.nHeight = kTH;
        return t;
    }
    // The caller must unref the image; that does not free px.
    pixman_image_t* Pixman() {
        return pixman_image_create_bits(PIXMAN_a8r8g8b8, kTW, kTH, px.data(), kTW * 4);
    }
};

// The result borrows px, which must stay alive and keep its size while the picture is in use.
PictureData Picture(std::vector<uint32_t>& px, DWORD flags) {
    PictureData p;
    p.wWidth = kS;
    p.wHeight = kS;
    p.wFrameCount = 1;
    p.dwFlags = flags;
    p.pPixels = reinterpret_cast<BYTE*>(px.data());
    p.dwPixelBytes = static_cast<DWORD>(px.size() * 4);
    p.nFramesPerRow = 1;
    return p;
}

void Ours(benchmark::State& state, bool binary, DWORD picFlags, double angle, int drawn, DWORD geoFlags,
          bool reference) {
    std::vector<uint32_t> sprite = MakeSprite(binary);
    PictureData pic = Picture(sprite, picFlags);
    Target target;
    BlitTarget t = target.Blit();
    // A turned sprite needs a larger box than its drawn size, so positions are spaced for the full
    // turning extent and no corner leaves the target.
    const int extent = angle != 0.0 ? 2 * BlitRadius(drawn, drawn) : drawn;
    Positions pos(extent);
    SetBlitReferenceOnly(reference);
    for (auto _ : state) {
        auto [x, y] = pos.Next();
        BlitGeometry g;
        // Positions gives a top-left corner but the geometry wants a centre: x = 211 with extent
        // 256 becomes 339.
        g.nCenterX = x + extent / 2;
        g.nCenterY = y + extent / 2;
        g.nWidth = drawn;
        g.nHeight = drawn;
        g.dAngle = angle;
        g.dwFlags = geoFlags;
        BlitPicture(t, g, pic, 0, 0, kS, kS, 1.0, kBlendWithTarget);
        benchmark::ClobberMemory();
    }
    // The switch is not tied to this target, so it is put back for the benchmarks that follow.
    SetBlitReferenceOnly(false);
    // Counts the drawn size, not the turned box: 384 gives 147456 pixels a draw, though the source
    // has 65536.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * drawn * drawn);
}

void PixmanDraw(benchmark::State& state, bool binary, double angle, int drawn, pixman_filter_t filter) {
    std::vector<uint32_t> sprite = Premultiply(MakeSprite(binary));
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kS, kS, sprite.data(), kS * 4);
    Target target;
    pixman_image_t* dst = target.Pixman();
    int outW = drawn, outH = drawn;
    // An unturned draw at source size sets no transform, and the filter argument then goes unused.
    if (angle != 0.0 || drawn != kS) {
        // Destination pixel -> source pixel, about the centres.
        const double r = angle * 3.14159 / 180.0, c = std::cos(r), s = std::sin(r);
        const double k = static_cast<double>(kS) / drawn;
        if (angle != 0.0) outW = outH = 2 * BlitRadius(kS, kS);
        const double h = outW / 2.0;
        pixman_transform_t m;
        pixman_transform_init_identity(&m);
        m.matrix[0][0] = pixman_double_to_fixed(c * k);
        m.matrix[0][1] = pixman_double_to_fixed(s * k);
        // The offsets send the box centre (h, h) to the source centre (128, 128). At 384 unturned,
        // k is 2/3 and h is 192, so the offset is 128 - 128 = 0.
        m.matrix[0][2] = pixman_double_to_fixed(kS / 2.0 - (c * h + s * h) * k);
        m.matrix[1][0] = pixman_double_to_fixed(-s * k);
        m.matrix[1][1] = pixman_double_to_fixed(c * k);
        m.matrix[1][2] = pixman_double_to_fixed(kS / 2.0 - (-s * h + c * h) * k);
        pixman_image_set_transform(src, &m);
        pixman_image_set_filter(src, filter, nullptr, 0);
    }
    Positions pos(outW);
    for (auto _ : state) {
        auto [x, y] = pos.Next();
        pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, x, y, outW, outH);
        benchmark::ClobberMemory();
    }
    // The images go before the sprite and target vectors whose memory they use.
    pixman_image_unref(src);
    pixman_image_unref(dst);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * drawn * drawn);
}

void BM_Memcpy(benchmark::State& state) {
    std::vector<uint32_t> sprite = MakeSprite(false);
    Target target;
    Positions pos(kS);
    for (auto _ : state) {
        auto [x, y] = pos.Next();
        for (int r = 0; r < kS; ++r)
            std::memcpy(&target.px[static_cast<size_t>(y + r) * kTW + x],
                        &sprite[static_cast<size_t>(r) * kS], kS * 4);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kS * kS);
}

void BM_AlphaBlit(benchmark::State& s) {
    Ours(s, false, PIC_ALPHA, 0.0, kS, 0, false);
}
void BM_AlphaBlitReference(benchmark::State& s) {
    Ours(s, false, PIC_ALPHA, 0.0, kS, 0, true);
}
void BM_PixmanOver(benchmark::State& s) {
    PixmanDraw(s, false, 0.0, kS, PIXMAN_FILTER_NEAREST);
}
void BM_ColorKeyBlit(benchmark::State& s) {
    Ours(s, true, PIC_TRANSPARENT, 0.0, kS, 0, false);
}
void BM_ColorKeyBlitReference(benchmark::State& s) {
    Ours(s, true, PIC_TRANSPARENT, 0.0, kS, 0, true);
}
void BM_PixmanOverBinaryAlpha(benchmark::State& s) {
    PixmanDraw(s, true, 0.0, kS, PIXMAN_FILTER_NEAREST);
}
void BM_RotateNearest(benchmark::State& s) {
    Ours(s, true, PIC_TRANSPARENT, 30.0, kS, 0, false);
}
void BM_RotateNearestReference(benchmark::State& s) {
    Ours(s, true, PIC_TRANSPARENT, 30.0, kS, 0, true);
}
void BM_PixmanRotateNearest(benchmark::State& s) {
    PixmanDraw(s, true, 30.0, kS, PIXMAN_FILTER_NEAREST);
}
void BM_ScaleBilinear(benchmark::State& s) {
    Ours(s, false, PIC_ALPHA, 0.0, 384, OF_SMOOTH_SCALE, false);
}
void BM_ScaleBilinearReference(benchmark::State& s) {
    Ours(s, false, PIC_ALPHA, 0.0, 384, OF_SMOOTH_SCALE, true);
}
void BM_PixmanScaleBilinear(benchmark::State& s) {
    PixmanDraw(s, false, 0.0, 384, PIXMAN_FILTER_BILINEAR);
}

}  // namespace

// Registration order is run order, so each blitter case is reported next to its reference and
// pixman counterparts.
BENCHMARK(BM_Memcpy);
BENCHMARK(BM_AlphaBlit);
BENCHMARK(BM_AlphaBlitReference);
BENCHMARK(BM_PixmanOver);
BENCHMARK(BM_ColorKeyBlit);
BENCHMARK(BM_ColorKeyBlitReference);
BENCHMARK(BM_PixmanOverBinaryAlpha);
BENCHMARK(BM_RotateNearest);
BENCHMARK(BM_RotateNearestReference);
BENCHMARK(BM_PixmanRotateNearest);
BENCHMARK(BM_ScaleBilinear);
BENCHMARK(BM_ScaleBilinearReference);
BENCHMARK(BM_PixmanScaleBilinear);

BENCHMARK_MAIN();
