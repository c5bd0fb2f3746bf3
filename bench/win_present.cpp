// The window layer's costs: the present of a 1920 x 1080 frame to a window's
// surface, whole and as ten dirty rectangles, beside plain memcpy of the
// same bytes; the CPU a window with the engine's 5 ms timer (which fires
// every 10 ms) and nothing to paint uses over 2 s, beside a thread that only
// sleeps as often; the latency from a post on one thread to its dispatch on
// the UI thread, beside a bare condition-variable hand-over.
//
// Runs under SDL's offscreen driver unless SDL_VIDEODRIVER says otherwise
// (SDL_VIDEODRIVER=x11 under Xvfb takes the window system's own wait).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/win/Gdi.h"
#include "platform/win/Window.h"

namespace {

constexpr int kW = 1920, kH = 1080;

class CCounting : public IWindowHandler {
public:
    LRESULT WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override {
        if (uMsg == WM_TIMER) {
            ++timers;
            return 0;
        }
        return DefWindowProc(hWnd, uMsg, wParam, lParam);
    }
    long timers = 0;
};

// One full-HD window and a back buffer with a pattern, made on first use.
struct Stage {
    Stage() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        WNDCLASS cls{0, nullptr, nullptr, nullptr, nullptr, "BenchWindow"};
        RegisterClass(&cls);
        hwnd =
            CreateWindowEx(0, "BenchWindow", "bench", WS_POPUP | WS_VISIBLE, 0, 0, kW, kH, nullptr, &handler);
        BITMAPINFO bmi{};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = kW;
        bmi.bmiHeader.biHeight = -kH;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        void* p = nullptr;
        bitmap = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<uint32_t*>(p);
        for (int i = 0; i < kW * kH; ++i) bits[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
        mem = CreateCompatibleDC(nullptr);
        SelectObject(mem, bitmap);
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
        // Ten dirty rectangles of 192 x 108 (a tenth of the frame between them).
        for (int i = 0; i < 10; ++i) rects.push_back(RECT{i * 172, i * 97, i * 172 + 192, i * 97 + 108});
    }
    CCounting handler;
    HWND hwnd;
    HBITMAP bitmap;
    uint32_t* bits;
    HDC mem;
    std::vector<RECT> rects;
};

Stage& TheStage() {
    static Stage s;
    return s;
}

void BM_PresentFullFrame(benchmark::State& state) {
    Stage& s = TheStage();
    for (auto _ : state) {
        HDC dc = GetDC(s.hwnd);
        BitBlt(dc, 0, 0, kW, kH, s.mem, 0, 0, SRCCOPY);
        ReleaseDC(s.hwnd, dc);  // presents what was drawn
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kW * kH * 4);
}

void BM_BaselineMemcpyFullFrame(benchmark::State& state) {
    Stage& s = TheStage();
    std::vector<uint32_t> dst(static_cast<size_t>(kW) * kH);
    for (auto _ : state) {
        memcpy(dst.data(), s.bits, dst.size() * 4);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kW * kH * 4);
}

void BM_PresentTenRects(benchmark::State& state) {
    Stage& s = TheStage();
    for (auto _ : state) {
        HDC dc = GetDC(s.hwnd);
        for (const RECT& r : s.rects)
            BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, s.mem, r.left, r.top, SRCCOPY);
        ReleaseDC(s.hwnd, dc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 10 * 192 * 108 * 4);
}

void BM_BaselineMemcpyTenRects(benchmark::State& state) {
    Stage& s = TheStage();
    std::vector<uint32_t> dst(static_cast<size_t>(kW) * kH);
    for (auto _ : state) {
        for (const RECT& r : s.rects)
            for (int y = r.top; y < r.bottom; ++y)
                memcpy(&dst[static_cast<size_t>(y) * kW + static_cast<size_t>(r.left)],
                       &s.bits[static_cast<size_t>(y) * kW + static_cast<size_t>(r.left)],
                       static_cast<size_t>(r.right - r.left) * 4);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 10 * 192 * 108 * 4);
}

// Two seconds of a loop whose only work is a 5 ms timer (fired every 10 ms).
void BM_IdleCpuFiveMsTimer(benchmark::State& state) {
    Stage& s = TheStage();
    for (auto _ : state) {
        long before = s.handler.timers;
        SetTimer(s.hwnd, 1, 5, nullptr);
        auto start = std::chrono::steady_clock::now();
        std::clock_t cpu0 = std::clock();
        MSG m;
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(2) &&
               GetMessage(&m, nullptr, 0, 0) > 0)
            DispatchMessage(&m);
        std::clock_t cpu1 = std::clock();
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        KillTimer(s.hwnd, 1);
        state.counters["cpu_percent_of_a_core"] =
            100.0 * static_cast<double>(cpu1 - cpu0) / CLOCKS_PER_SEC / wall;
        state.counters["timer_messages"] = static_cast<double>(s.handler.timers - before);
    }
}

// The floor under the above: a thread that only sleeps as long as a timer
// period can be short.
void BM_BaselineIdleCpuCondvar(benchmark::State& state) {
    for (auto _ : state) {
        std::mutex mu;
        std::condition_variable cv;
        std::unique_lock<std::mutex> lock(mu);
        long wakes = 0;
        auto start = std::chrono::steady_clock::now();
        std::clock_t cpu0 = std::clock();
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(2)) {
            cv.wait_for(lock, std::chrono::milliseconds(USER_TIMER_MINIMUM));
            ++wakes;
        }
        std::clock_t cpu1 = std::clock();
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["cpu_percent_of_a_core"] =
            100.0 * static_cast<double>(cpu1 - cpu0) / CLOCKS_PER_SEC / wall;
        state.counters["wakes"] = static_cast<double>(wakes);
    }
}

// A worker posts when told; the UI loop sleeps in GetMessage until it arrives.
void BM_PostToDispatchLatency(benchmark::State& state) {
    Stage& s = TheStage();
    std::mutex mu;
    std::condition_variable cv;
    bool go = false, quit = false;
    std::atomic<int64_t> postedAt{0};
    std::thread worker([&] {
        for (;;) {
            std::unique_lock<std::mutex> lock(mu);
            cv.wait(lock, [&] { return go || quit; });
            if (quit) return;
            go = false;
            lock.unlock();
            postedAt = std::chrono::steady_clock::now().time_since_epoch().count();
            PostMessage(s.hwnd, WM_USER + 1, 0, 0);
        }
    });
    for (auto _ : state) {
        {
            std::lock_guard<std::mutex> lock(mu);
            go = true;
        }
        cv.notify_one();
        MSG m;
        while (GetMessage(&m, nullptr, 0, 0) > 0 && m.message != WM_USER + 1) DispatchMessage(&m);
        int64_t now = std::chrono::steady_clock::now().time_since_epoch().count();
        state.SetIterationTime(static_cast<double>(now - postedAt.load()) * 1e-9);
    }
    {
        std::lock_guard<std::mutex> lock(mu);
        quit = true;
    }
    cv.notify_one();
    worker.join();
}

// The same hand-over with nothing but a mutex and a condition variable.
void BM_BaselineCondvarLatency(benchmark::State& state) {
    std::mutex mu;
    std::condition_variable toWorker, toMain;
    bool go = false, posted = false, quit = false;
    int64_t postedAt = 0;
    std::thread worker([&] {
        for (;;) {
            std::unique_lock<std::mutex> lock(mu);
            toWorker.wait(lock, [&] { return go || quit; });
            if (quit) return;
            go = false;
            postedAt = std::chrono::steady_clock::now().time_since_epoch().count();
            posted = true;
            lock.unlock();
            toMain.notify_one();
        }
    });
    for (auto _ : state) {
        std::unique_lock<std::mutex> lock(mu);
        go = true;
        toWorker.notify_one();
        toMain.wait(lock, [&] { return posted; });
        posted = false;
        int64_t now = std::chrono::steady_clock::now().time_since_epoch().count();
        state.SetIterationTime(static_cast<double>(now - postedAt) * 1e-9);
    }
    {
        std::lock_guard<std::mutex> lock(mu);
        quit = true;
    }
    toWorker.notify_one();
    worker.join();
}

}  // namespace

BENCHMARK(BM_PresentFullFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BaselineMemcpyFullFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentTenRects)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BaselineMemcpyTenRects)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IdleCpuFiveMsTimer)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineIdleCpuCondvar)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PostToDispatchLatency)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BaselineCondvarLatency)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
