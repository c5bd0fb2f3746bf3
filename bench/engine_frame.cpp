// The engine window with a 1920 x 1080 scene of 500 picture objects, as a
// table scene has them: 400 alpha sprites of 64 pixels (tiles, panels), 100
// colour-keyed ones of 48, one in twenty rotated and one in fifty smoothly
// scaled to 96, over a backdrop drawn into the background; under SDL's
// offscreen driver:
//  - an idle frame: one engine step with nothing changed (time, heap
//    allocations and frames composed per step; the goal is nothing composed
//    and no allocation);
//  - a full recompose of the view by the paint module, alone and with the
//    window's paint, beside the same 500 blits called directly, once into a
//    target left as it is and once over a fresh copy of the backdrop, as the
//    module restores it each frame (the difference to the latter is the
//    module's own overhead; the goal is 4 ms a frame);
//  - a pointer hit test over the 500 objects.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "engine/core/ObjectModule.h"
#include "engine/graphics/Blitter.h"
#include "engine/graphics/GdiPaintModule.h"
#include "engine/objects/Scene.h"
#include "engine/objects/VantorelWnd.h"
#include "platform/base/Clock.h"
#include "platform/win/Window.h"
#include "testsupport/AllocCounter.h"

namespace {

constexpr int kW = 1920;
constexpr int kH = 1080;
constexpr int kObjects = 500;

std::vector<DWORD> Sprite(int size, bool binary, DWORD tint) {
    std::vector<DWORD> px(static_cast<size_t>(size) * static_cast<size_t>(size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double d = std::hypot(x - size / 2.0, y - size / 2.0);
            int a = d < size * 0.4   ? 255
                    : d > size * 0.5 ? 0
                                     : static_cast<int>(255 * (size * 0.5 - d) / (size * 0.1));
            if (binary) a = a >= 128 ? 255 : 0;
            px[static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)] =
                static_cast<DWORD>(a) << 24 | (tint ^ static_cast<DWORD>(x * 3 | y << 10));
        }
    return px;
}

// One placed object and what a direct blit of it needs.
struct Placed {
    BaseObject* obj;
    ImageInfo info;
    BlitGeometry g;
    double opacity;
};

struct Engine {
    CScopedFakeClock clock;
    std::unique_ptr<CVantorelWnd> wnd;
    Scene* scene = nullptr;
    GdiPaintModule* paint = nullptr;
    ObjectModule* objects = nullptr;
    std::vector<std::vector<DWORD>> pixels;
    std::vector<Placed> placed;

    Engine() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        wnd = std::make_unique<CVantorelWnd>();
        const RECT rc{0, 0, kW, kH};
        wnd->Create("bench", WS_POPUP | WS_VISIBLE, 0, rc, nullptr);
        scene = new Scene();
        wnd->InitEngine(scene, nullptr);
        paint = dynamic_cast<GdiPaintModule*>(wnd->GetGameCore()->GetModule(MID_PAINT));
        objects = dynamic_cast<ObjectModule*>(wnd->GetGameCore()->GetModule(MID_OBJECT));
        AddBackdrop();
        AddImage("soft", 64, false, 0x203040, PIC_ALPHA);
        AddImage("keyed", 48, true, 0x402010, PIC_ALPHA);
        std::mt19937 rng(7);
        // The table's backdrop lies behind every object, as the game draws it.
        ImageInfo backdrop;
        scene->GetImageInfo(&backdrop, "backdrop", 0);
        scene->DrawToBackground(&backdrop, 0, 0, kW, kH, 0.0);
        for (int i = 0; i < kObjects; ++i) {
            const int x = static_cast<int>(rng() % kW), y = static_cast<int>(rng() % kH);
            const bool keyed = i % 5 == 0;
            const bool scaled = i % 50 == 1;
            const int size = keyed ? 48 : (scaled ? 96 : 64);
            const double angle = i % 20 == 2 ? static_cast<double>(rng() % 360) : 0.0;
            Place(keyed ? "keyed" : "soft", x, y, size, size, angle,
                  scaled ? DWORD{OF_SMOOTH_SCALE} : DWORD{0});
        }
        Settle();
    }

    void AddImage(const char* name, int size, bool binary, DWORD tint, DWORD flags) {
        pixels.push_back(Sprite(size, binary, tint));
        AddPixels(name, size, size, flags);
    }
    void AddBackdrop() {
        std::vector<DWORD> px(static_cast<size_t>(kW) * kH);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                px[static_cast<size_t>(y) * kW + static_cast<size_t>(x)] =
                    0xFF000000u | static_cast<DWORD>(x / 8) << 16 | static_cast<DWORD>(y / 5) << 8 | 0x40;
        pixels.push_back(std::move(px));
        AddPixels("backdrop", kW, kH, 0);
    }
    void AddPixels(const char* name, int w, int h, DWORD flags) {
        PictureData pic;
        pic.dwPictureKey = 1;
        pic.wWidth = static_cast<WORD>(w);
        pic.wHeight = static_cast<WORD>(h);
        pic.wFrameCount = 1;
        pic.dwFlags = flags;
        pic.pPixels = reinterpret_cast<BYTE*>(pixels.back().data());
        pic.dwPixelBytes = static_cast<DWORD>(pixels.back().size() * 4);
        ImageInfo info;
        info.pPicture = &pic;
        paint->AddImageFromInfo(info, name);
    }

    void Place(const char* name, int x, int y, int w, int h, double angle, DWORD flags) {
        ImageInfo info;
        scene->GetImageInfo(&info, name, 0);
        BaseObject* obj = scene->CreatePictureObject(&info);
        obj->SetPos(x, y);
        obj->Resize(w, h);
        obj->SetAngle(angle);
        obj->AddFlags(flags | OF_INPUT);
        obj->Show();
        obj->Refresh();
        BlitGeometry g;
        g.dAngle = angle;
        g.nCenterX = g.nX = x;
        g.nCenterY = g.nY = y;
        g.nWidth = w;
        g.nHeight = h;
        g.dwFlags = flags | OF_INPUT;
        placed.push_back(Placed{obj, info, g, 1.0});
    }

    // Runs the loop as the program does until everything is drawn and shown.
    void Settle() {
        for (int i = 0; i < 40; ++i) Step();
    }
    // One engine step: the 5 ms timer fires every 10 ms.
    void Step() {
        clock->AdvanceMs(USER_TIMER_MINIMUM);
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    }
};

Engine& TheEngine() {
    static Engine* e = new Engine();  // lives as long as the process: the window outlives the benchmarks
    return *e;
}

void BM_IdleFrame(benchmark::State& state) {
    Engine& e = TheEngine();
    e.Settle();
    const DWORD passes = e.paint->GetDrawPassCount();
    const long before = g_allocs.load();
    for (auto _ : state) e.Step();
    state.counters["allocs/step"] =
        benchmark::Counter(static_cast<double>(g_allocs.load() - before), benchmark::Counter::kAvgIterations);
    state.counters["composed/step"] = benchmark::Counter(
        static_cast<double>(e.paint->GetDrawPassCount() - passes), benchmark::Counter::kAvgIterations);
}

void BM_FullRecompose500(benchmark::State& state) {
    Engine& e = TheEngine();
    const long before = g_allocs.load();
    for (auto _ : state) e.objects->RedrawAll();
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(g_allocs.load() - before), benchmark::Counter::kAvgIterations);
    e.Settle();
}

void BM_FullRecompose500WithWindowPaint(benchmark::State& state) {
    Engine& e = TheEngine();
    HWND h = e.wnd->GetSafeHwnd();
    for (auto _ : state) {
        e.objects->RedrawAll();
        UpdateWindow(h);  // the WM_PAINT copy to the window's surface
    }
}

void BM_Same500BlitsDirectly(benchmark::State& state) {
    Engine& e = TheEngine();
    std::vector<DWORD> target(static_cast<size_t>(kW) * kH, 0);
    BlitTarget t;
    t.pPixels = reinterpret_cast<BYTE*>(target.data());
    t.nWidth = kW;
    t.nHeight = kH;
    for (auto _ : state) {
        for (Placed& p : e.placed) {
            BlitGeometry g = p.g;
            BlitPicture(t, g, *p.info.pPicture, 0, 0, p.info.nWidth, p.info.nHeight, p.opacity,
                        p.info.dwBlendColor);
        }
        benchmark::ClobberMemory();
    }
}

// The module restores the background before it draws, and its sprites blend
// over an opaque backdrop: the same work done by hand.
void BM_Same500BlitsDirectlyOverBackdrop(benchmark::State& state) {
    Engine& e = TheEngine();
    const DWORD* backdrop = e.paint->GetBackgroundPixels();
    std::vector<DWORD> target(static_cast<size_t>(kW) * kH, 0);
    BlitTarget t;
    t.pPixels = reinterpret_cast<BYTE*>(target.data());
    t.nWidth = kW;
    t.nHeight = kH;
    for (auto _ : state) {
        std::memcpy(target.data(), backdrop, target.size() * 4);
        for (Placed& p : e.placed) {
            BlitGeometry g = p.g;
            BlitPicture(t, g, *p.info.pPicture, 0, 0, p.info.nWidth, p.info.nHeight, p.opacity,
                        p.info.dwBlendColor);
        }
        benchmark::ClobberMemory();
    }
}

void BM_HitTest500(benchmark::State& state) {
    Engine& e = TheEngine();
    std::mt19937 rng(3);
    std::vector<std::pair<int, int>> points(1024);
    for (auto& p : points) p = {static_cast<int>(rng() % kW), static_cast<int>(rng() % kH)};
    size_t i = 0, hits = 0;
    const long before = g_allocs.load();
    for (auto _ : state) {
        const auto& p = points[i++ & 1023];
        hits += e.objects->HitTest(p.first, p.second) != nullptr;
    }
    benchmark::DoNotOptimize(hits);
    state.counters["allocs/test"] =
        benchmark::Counter(static_cast<double>(g_allocs.load() - before), benchmark::Counter::kAvgIterations);
}

}  // namespace

BENCHMARK(BM_IdleFrame);
BENCHMARK(BM_FullRecompose500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullRecompose500WithWindowPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Same500BlitsDirectly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Same500BlitsDirectlyOverBackdrop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HitTest500);

BENCHMARK_MAIN();
