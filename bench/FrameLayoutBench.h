// The frame layout benchmarks' shared part: pictures of the skin's sizes at
// 1920 x 1080 under SDL's offscreen driver, a window with a frame scene of the
// caller's class, the layout timed with its heap allocations counted, and
// pixman compositing the same felt, halo and corners onto a buffer of the
// same size: the raster work of the layout done by a library built for it.
#pragma once

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineUtil.h"
#include "engine/core/ResourceModule.h"
#include "engine/graphics/PictureData.h"
#include "engine/graphics/PpsFormat.h"
#include "engine/objects/VantorelWnd.h"
#include "framework/app/GameFrame.h"
#include "framework/app/MainGame.h"
#include "platform/base/Clock.h"
#include "platform/win/Display.h"
#include "platform/win/Window.h"
#include "testsupport/AllocCounter.h"

namespace framebench {

inline constexpr int kW = 1920;
inline constexpr int kH = 1080;

struct Pic {
    const char* pszName;
    int w, h, frames;
    bool bAlpha = false;
};

// The sizes the skin's pictures have.
inline const Pic kPics[] = {
    {"Frame_Top", 64, 28, 1},
    {"Frame_Bottom", 64, 4, 1},
    {"Frame_Left", 4, 64, 1},
    {"Frame_Right", 4, 64, 1},
    {"FramePatternLeft", 120, 28, 1},
    {"FramePatternRight", 120, 28, 1},
    {"FramePatternMiddle", 200, 28, 1},
    {"GameIcon", 20, 20, 1},
    {"btnFrameClose", 24, 20, 4},
    {"btnFrameFit", 24, 20, 4},
    {"btnFrameMax", 24, 20, 4},
    {"btnFrameMin", 24, 20, 4},
    {"btnSet2", 24, 20, 4},
    {"btnHelp2", 24, 20, 4},
    {"btnShop2", 24, 20, 4},
    {"TablePatten", 64, 64, 1},
    {"TableHalo", 256, 256, 1, true},
    {"TableCornerLT", 48, 48, 1, true},
    {"TableCornerRT", 48, 48, 1, true},
    {"TableCornerLB", 48, 48, 1, true},
    {"TableCornerRB", 48, 48, 1, true},
    {"左右分隔条_bg", 8, 64, 1},
    {"箭头右", 6, 85, 2},
    {"箭头左", 6, 85, 2},
};

// Opaque, as the skin's felt, bars and strips are; with bAlpha one pixel in
// seven half transparent, as in the halo and the ornaments.
inline std::vector<DWORD> Pixels(int w, int h, int frames, bool bAlpha) {
    std::vector<DWORD> px(static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(frames));
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = (bAlpha && i % 7 == 0 ? 0x80000000u : 0xFF000000u) |
                static_cast<DWORD>(i * 2654435761u >> 8 & 0xFFFFFF);
    return px;
}

inline std::vector<BYTE> Pps(int w, int h, int frames, bool bAlpha) {
    std::vector<DWORD> px = Pixels(w, h, frames, bAlpha);
    PictureData pic;
    pic.wWidth = static_cast<WORD>(w);
    pic.wHeight = static_cast<WORD>(h);
    pic.wFrameCount = static_cast<WORD>(frames);
    pic.dwFlags = PIC_ALPHA;
    pic.nFramesPerRow = 1;
    pic.pPixels = reinterpret_cast<BYTE*>(px.data());
    pic.dwPixelBytes = static_cast<DWORD>(px.size() * 4);
    std::vector<DWORD> delays(static_cast<size_t>(frames), 100);
    if (frames > 1) {
        pic.dwFlags |= PIC_DELAYS;
        pic.pDelays = delays.data();
    }
    DWORD size = 0;
    BYTE* file = EncodePps(pic, nullptr, PPS_METHOD_BEST, &size);
    std::vector<BYTE> out(file, file + size);
    delete[] file;
    return out;
}

// A frame class with a game view and side panels, as the game's frame has.
template <class F>
class CLayoutFrame : public F {
public:
    void CreateChildren() override {
        this->SetSubSystem(new Scene());
        this->SetMainGame(new CMainGame());
    }
};

template <class F>
struct Setup {
    Setup() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        PlatDisplay d{RECT{0, 0, kW, kH}, RECT{0, 0, kW, kH}};
        PlatSetFakeDisplays(&d, 1);
        auto* res = new ResourceModule();
        for (const Pic& p : kPics) {
            files.push_back(Pps(p.w, p.h, p.frames, p.bAlpha));
            NameKey key;
            const std::string name = std::string(p.pszName) + ".pps";
            res->AddMemory(&key, name.c_str(), files.back().data(), static_cast<DWORD>(files.back().size()));
        }
        wnd = std::make_unique<CVantorelWnd>();
        wnd->Create("layout", WS_POPUP | WS_VISIBLE, 0, RECT{0, 0, kW, kH}, nullptr);
        frame = new CLayoutFrame<F>();
        wnd->InitEngine(frame, res);
    }
    CScopedFakeClock clock;
    std::vector<std::vector<BYTE>> files;
    std::unique_ptr<CVantorelWnd> wnd;
    CLayoutFrame<F>* frame = nullptr;
};

template <class F>
void FrameLayout(benchmark::State& state) {
    Setup<F> s;
    s.frame->OnLayout();
    long allocs = 0;
    for (auto _ : state) {
        const long before = g_allocs.load();
        s.frame->OnLayout();
        allocs += g_allocs.load() - before;
    }
    state.counters["allocs/layout"] =
        benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(state.iterations()));
}

// The table rectangle the layout gives at this size and how far inside it
// the corners sit.
struct TableGeometry {
    int l, t, r, b;
    int nCornerInset;
};

// pixman: the felt tiled over the view, the halo scaled onto the table's
// square, four corners, each an OVER composite onto a 1920 x 1080 buffer.
inline void PixmanSameBackground(benchmark::State& state, const TableGeometry& g) {
    std::vector<DWORD> dst(static_cast<size_t>(kW) * kH);
    pixman_image_t* target =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, reinterpret_cast<uint32_t*>(dst.data()), kW * 4);
    std::vector<DWORD> felt = Pixels(64, 64, 1, false), halo = Pixels(256, 256, 1, true),
                       corner = Pixels(48, 48, 1, true);
    pixman_image_t* pFelt =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, 64, 64, reinterpret_cast<uint32_t*>(felt.data()), 64 * 4);
    pixman_image_t* pHalo = pixman_image_create_bits(PIXMAN_a8r8g8b8, 256, 256,
                                                     reinterpret_cast<uint32_t*>(halo.data()), 256 * 4);
    pixman_image_t* pCorner =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, 48, 48, reinterpret_cast<uint32_t*>(corner.data()), 48 * 4);
    const int l = g.l, t = g.t, w = g.r - g.l, h = g.b - g.t, side = std::min(w, h), m = g.nCornerInset;
    pixman_transform_t scale;
    pixman_transform_init_scale(&scale, pixman_double_to_fixed(256.0 / side),
                                pixman_double_to_fixed(256.0 / side));
    pixman_image_set_transform(pHalo, &scale);
    for (auto _ : state) {
        for (int x = 0; x < kW; x += 64)
            for (int y = 0; y < kH; y += 64)
                pixman_image_composite32(PIXMAN_OP_OVER, pFelt, nullptr, target, 0, 0, 0, 0, x, y, 64, 64);
        pixman_image_composite32(PIXMAN_OP_OVER, pHalo, nullptr, target, 0, 0, 0, 0, l + w / 2 - side / 2,
                                 t + h / 2 - side / 2, side, side);
        for (int c = 0; c < 4; ++c)
            pixman_image_composite32(PIXMAN_OP_OVER, pCorner, nullptr, target, 0, 0, 0, 0,
                                     c % 2 ? l + w - 48 - m : l + m, c / 2 ? t + h - 48 - m : t + m, 48, 48);
        benchmark::DoNotOptimize(dst.data());
    }
    pixman_image_unref(pFelt);
    pixman_image_unref(pHalo);
    pixman_image_unref(pCorner);
    pixman_image_unref(target);
}

}  // namespace framebench
