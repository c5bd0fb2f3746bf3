// One server notification through the frame window's WM_SOCKET_MESSAGE
// handler (the heap blocks the socket library posts, the engine lock, the
// dispatch, the handler, its notice, the blocks freed), for a seat update
// (211600) and a chat line (211210); drawing excluded. Beside it, in the same
// run, the C library doing the least any such handler does with the same
// bytes: the body copied and the chat line formatted with snprintf. The goal
// is under 50 us per notification.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "framework/app/GameClientApp.h"
#include "framework/app/GameFrame.h"
#include "framework/app/GameFrameWnd.h"
#include "framework/app/ServerNotifyHandler.h"
#include "net/ServerConnection.h"
#include "net/YskFrame.h"
#include "net/YskSocket.h"
#include "platform/win/Window.h"

namespace {

class CBenchLink : public CServerConnection {
public:
    CBenchLink() : CServerConnection(nullptr, 128, 0, 0) {}
    DWORD GetTag() const override { return 9; }
};

class CBenchPanels : public Scene {
public:
    DWORD OnMessage(MsgRecord* p) override {
        if (p->param1 != 0) nBytes += std::strlen(reinterpret_cast<const char*>(p->param1));
        return 1;
    }
    size_t nBytes = 0;
};

class CBenchFrame : public CGameFrame {
public:
    void ForwardNotice21(uintptr_t) override {}
    void RefreshShownUser() override {}
};

class CBenchApp : public CGameClientApp {
public:
    CBenchApp() : CGameClientApp("mjbench", 21670, 2, 1) {
        frame.SetSubSystem(&panels);
        handler.SetApp(this);
        m_aSeat[1].SetWord<PlayerRecord::kOffUserId>(1002);
        m_aSeat[1].SetInt<PlayerRecord::kOffSeat>(1);
    }
    int GetSeatCount() override { return 4; }
    CGameFrame* GetGameFrame() override { return &frame; }
    CServerConnection* GetServerLink() override { return &link; }
    CServerNotifyHandler* GetNotifyHandler() override { return &handler; }
    CBenchFrame frame;
    CBenchPanels panels;
    CBenchLink link;
    CServerNotifyHandler handler;
};

std::vector<BYTE> Body(std::initializer_list<DWORD> words) {
    std::vector<BYTE> b(4 * words.size());
    size_t i = 0;
    for (DWORD w : words) MJ_WriteU32(&b[4 * i++], w);
    return b;
}

void Deliver(benchmark::State& state, DWORD dwCode, const std::vector<BYTE>& body) {
    CBenchApp app;
    CGameFrameWnd wnd;
    RECT rc{0, 0, 800, 600};
    if (!wnd.Create("bench", 0, 0, rc, nullptr)) {
        state.SkipWithError("no window");
        return;
    }
    wnd.InitEngine(new Scene(), nullptr);
    const HWND hWnd = wnd.GetSafeHwnd();
    for (auto _ : state) {
        auto* pInfo = new YskConnInfo{};
        pInfo->dwTag = 9;
        auto* pMsg = new YskMessage{};
        pMsg->header.dwCode = dwCode;
        pMsg->nBodyLength = static_cast<LONG>(body.size());
        pMsg->pBody = new BYTE[body.size()];
        std::memcpy(pMsg->pBody, body.data(), body.size());
        SendMessage(hWnd, WM_SOCKET_MESSAGE, reinterpret_cast<WPARAM>(pInfo), reinterpret_cast<LPARAM>(pMsg));
    }
    benchmark::DoNotOptimize(app.panels.nBytes);
    DestroyWindow(hWnd);
}

void BM_OnPacketSeatUpdate(benchmark::State& state) {
    Deliver(state, 211600, Body({1002, 1, 1, 0, 5000}));
}
BENCHMARK(BM_OnPacketSeatUpdate)->Unit(benchmark::kMicrosecond);

void BM_OnPacketChatLine(benchmark::State& state) {
    Deliver(state, 211210, Body({0, 0, 3}));
}
BENCHMARK(BM_OnPacketChatLine)->Unit(benchmark::kMicrosecond);

void BM_LibcCopyAndFormat(benchmark::State& state) {
    const std::vector<BYTE> body = Body({0, 0, 3});
    char line[256];
    for (auto _ : state) {
        BYTE* pCopy = new BYTE[body.size()];
        std::memcpy(pCopy, body.data(), body.size());
        DWORD n = 0;
        std::memcpy(&n, pCopy + 8, 4);
        std::snprintf(line, sizeof line, " <z=kr>%u\r\n", n);
        benchmark::DoNotOptimize(line);
        delete[] pCopy;
    }
}
BENCHMARK(BM_LibcCopyAndFormat)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
