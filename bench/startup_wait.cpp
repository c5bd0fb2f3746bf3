// The client's start-up and its wait box:
// - start-up to the main window ready (settings, the communication thread, the
//   connection, the version check against the stand-in server on loopback,
//   the main window; the hall's start data are not part of it), beside a bare
//   POSIX connect with one 64-byte round trip on the same loopback;
// - the CPU the user-interface thread uses over 2 s while it waits with the
//   box shown and its bar turning every 200 ms (per cent of one core), beside
//   a thread that only sleeps as long;
// - one present of the box after a change (drawing it from the thread's state
//   and putting it on the window), beside SDL filling and updating a window
//   of the same size.
//
// Runs under SDL's offscreen driver unless SDL_VIDEODRIVER says otherwise.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "framework/app/CommDlg.h"
#include "framework/app/GameCommThread.h"
#include "framework/app/GameFrameApp.h"
#include "net/ServerConnection.h"
#include "platform/base/Paths.h"
#include "platform/win/AppRunner.h"
#include "platform/win/WaitBoxHost.h"
#include "platform/win/Window.h"
#include "tools/server/GameServer.h"

namespace {

// Test values only, the same on both ends.
constexpr char kLink[] = "[LINK]\nGreeting=MJ-STARTUP-BENCH-001\nKey2=0f1e2d3c4b5a69788796a5b4c3d2e1f0\n";

class CBenchApp : public CGameFrameApp {
public:
    CBenchApp() : CGameFrameApp("pavu", 21670, 2, 1) {}
    int GetSeatCount() override { return 4; }
    CServerConnection* GetServerLink() override { return &m_link; }
    CServerConnection m_link{nullptr, 0, 0, 0};
};

// The stand-in server on its own thread and a program folder with the
// client's link settings, made on first use.
struct Stage {
    Stage() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        char tmpl[] = "/tmp/mj_startup_bench_XXXXXX";
        dir = mkdtemp(tmpl);
        std::ofstream(dir + "/netlink.ini") << kLink;
        std::ofstream(dir + "/server.ini") << kLink
                                           << "[SERVER]\nPort=0\nTables=4\nRoomId=200\nVersionMajor=2\n"
                                              "VersionMinor=1\n";
        SetModuleFolderForTests(dir.c_str());
        setenv("MJ_SYSTEM_DIR", (dir + "/system").c_str(), 1);
        std::string error;
        if (!settings.Load((dir + "/server.ini").c_str(), &error)) abort();
        server = std::make_unique<CGameServer>(settings);
        if (!server->Open()) abort();
        thread = std::thread([this] { server->Run(); });
        server->WaitRunning(5000);
        // The user-interface thread is the window system's, as the application's constructor makes it.
        GetSystemMetrics(SM_CXSCREEN);
        line = "31|127.0.0.1|200|0|5|1001|3|2|0|0|Pavu|" + std::to_string(server->GetPort());
    }
    ~Stage() {
        server->Stop();
        thread.join();
    }
    std::string dir;
    CServerSettings settings;
    std::unique_ptr<CGameServer> server;
    std::thread thread;
    std::string line;
};

Stage& TheStage() {
    static Stage s;
    return s;
}

void Pump() {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
}

void BM_StartupToWindowReady(benchmark::State& state) {
    Stage& s = TheStage();
    PlatSetCommandLineText(s.line.c_str());
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        CBenchApp app;
        if (!app.InitInstance() || !app.CreateMainWindow()) {
            state.SkipWithError("the start failed");
            break;
        }
        auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        DestroyWindow(app.GetMainWindowHandle());
        app.SetMainWindowHandle(nullptr);
        Pump();
        app.DisconnectServer();
        app.ExitInstance();
    }
}

// A bare POSIX listener that answers one 64-byte request with 64 bytes.
void BM_BaselinePosixRoundTrip(benchmark::State& state) {
    int lfd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (bind(lfd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(lfd, 16) != 0 ||
        getsockname(lfd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        state.SkipWithError("no listener");
        close(lfd);
        return;
    }
    std::thread answerer([lfd] {
        for (;;) {
            int fd = accept(lfd, nullptr, nullptr);
            if (fd < 0) return;
            char buf[64];
            const bool bEnd = recv(fd, buf, sizeof buf, MSG_WAITALL) != sizeof buf || buf[0] == 'q';
            if (!bEnd) send(fd, buf, sizeof buf, 0);
            close(fd);
            if (bEnd) return;
        }
    });
    auto exchange = [&a](char first) {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        char buf[64] = {first};
        bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                  send(fd, buf, sizeof buf, 0) == sizeof buf &&
                  (first == 'q' || recv(fd, buf, sizeof buf, MSG_WAITALL) == sizeof buf);
        close(fd);
        return ok;
    };
    for (auto _ : state)
        if (!exchange('r')) state.SkipWithError("no round trip");
    exchange('q');
    answerer.join();
    close(lfd);
}

double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void BM_UiThreadWaitingWithTheBox(benchmark::State& state) {
    TheStage();
    CGameCommThread comm;
    comm.SetSkinIniPath("");
    if (!comm.Start()) {
        state.SkipWithError("no thread");
        return;
    }
    PlatSetWaitBoxSource(comm.GetDialog(), GetCurrentThreadId());
    comm.PostWaitText("正在连接游戏服务器......", 0);
    const uint64_t presents0 = PlatWaitBoxPresentCount();
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        const double c0 = ThreadCpuSeconds();
        auto t0 = std::chrono::steady_clock::now();
        Sleep(2000);  // the platform's pause: it presents the box meanwhile
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        cpu += ThreadCpuSeconds() - c0;
    }
    state.counters["cpu_pct"] = 100.0 * cpu / wall;
    state.counters["presents_per_s"] = static_cast<double>(PlatWaitBoxPresentCount() - presents0) / wall;
    PlatSetWaitBoxSource(nullptr, 0);
    PlatPresentWaitBox();
    comm.Stop(COMM_THREAD_STOP_MS);
}

void BM_BaselineThreadSleeping(benchmark::State& state) {
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        const double c0 = ThreadCpuSeconds();
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 10; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(200));
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        cpu += ThreadCpuSeconds() - c0;
    }
    state.counters["cpu_pct"] = 100.0 * cpu / wall;
}

void BM_PresentTheBox(benchmark::State& state) {
    TheStage();
    CGameCommThread comm;
    comm.SetSkinIniPath("");
    if (!comm.Start()) {
        state.SkipWithError("no thread");
        return;
    }
    PlatSetWaitBoxSource(comm.GetDialog(), GetCurrentThreadId());
    comm.PostWaitText("正在连接游戏服务器......", 0);
    for (int i = 0; i < 100 && PlatGetWaitBoxPlace(nullptr, nullptr) != WAITBOX_OWN_WINDOW; ++i) {
        Sleep(10);
        PlatPresentWaitBox();
    }
    for (auto _ : state) {
        PlatWaitBoxChanged();
        PlatPresentWaitBox();
    }
    PlatSetWaitBoxSource(nullptr, 0);
    PlatPresentWaitBox();
    comm.Stop(COMM_THREAD_STOP_MS);
}

void BM_BaselineSdlFillAndUpdate(benchmark::State& state) {
    TheStage();
    SDL_Init(SDL_INIT_VIDEO);
    SDL_Window* win = SDL_CreateWindow("bench", 0, 0, WAITBOX_WIDTH, WAITBOX_HEIGHT, SDL_WINDOW_BORDERLESS);
    SDL_Surface* surf = win != nullptr ? SDL_GetWindowSurface(win) : nullptr;
    if (surf == nullptr) {
        state.SkipWithError("no SDL window");
        return;
    }
    Uint32 n = 0;
    for (auto _ : state) {
        SDL_FillRect(surf, nullptr, ++n);
        SDL_UpdateWindowSurface(win);
    }
    SDL_DestroyWindow(win);
}

}  // namespace

BENCHMARK(BM_StartupToWindowReady)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_BaselinePosixRoundTrip)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UiThreadWaitingWithTheBox)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BaselineThreadSleeping)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PresentTheBox)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BaselineSdlFillAndUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
