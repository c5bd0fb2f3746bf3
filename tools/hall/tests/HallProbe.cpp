// A small client built on the client's hall code, for the process tests:
// started by mjhall with the command line, it opens the channel, says its
// window is ready, takes every record the hall sends, then sends a command,
// asks for a sign, moves a room up and leaves, and waits until the hall has
// closed the channel. Each thing it sees is one JSON line on its output.
// The key comes from the settings file named by MJ_HALL_PROBE_SETTINGS.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "framework/app/HallExchange.h"
#include "platform/win/HallChannel.h"
#include "platform/win/Window.h"

namespace {

void Say(const std::string& line) {
    printf("%s\n", line.c_str());
    // Flushed line by line, so what was seen is in the output even if the process dies right
    // after.
    fflush(stdout);
}

// Plays a client that is online, outside a match and with no round running, and turns what the
// exchange reports into JSON lines.
class ProbeHost : public IHallHost {
public:
    HWND GetMainWnd() override { return hMain; }
    BOOL IsOffline() override { return FALSE; }
    BOOL IsMatch() override { return FALSE; }
    BOOL IsRelaunchSet() override { return FALSE; }
    BOOL IsLostWhilePlaying() override { return FALSE; }
    BOOL IsRoundRunning() override { return FALSE; }
    void GetNewerVersion(DWORD* a, DWORD* b) override { *a = *b = 0; }
    void SetCommTarget(HWND) override {}
    HWND GetSignReceiver() override { return hSign; }
    void SetWaitCursor(BOOL) override {}
    void ReportHallLeave(DWORD u, int s) override {
        Say("{\"leave\":" + std::to_string(u) + ",\"seat\":" + std::to_string(s) + "}");
    }
    BOOL IsPlayerLeftHandled() override { return TRUE; }
    void OnPlayerLeft(const HallPlayerLeft& l) override {
        Say("{\"left\":" + std::to_string(l.dwUserId) + "}");
    }
    void ForwardRoomUser(const PlayerRecord& r) override {
        Say("{\"roomuser\":" + std::to_string(r.GetUserId()) + ",\"name\":\"" + r.GetName().GetString() +
            "\"}");
    }
    void ShowPlayerDetail(const BYTE* p, size_t) override {
        // The player record starts with the user's id, so its first word is enough.
        Say("{\"show\":" + std::to_string(MJ_HallGet32(p)) + "}");
    }
    BOOL IsDetailShownFor(DWORD) override { return FALSE; }
    void PlaceDetailNearPoint(DWORD, int, int) override {}
    BOOL MaySignUrl(const char*) override { return TRUE; }
    // Set by main and by the communication thread, each after creating its window; both must be in
    // place before the hall is told that the window is ready.
    HWND hMain = nullptr, hSign = nullptr;
};

struct Probe : public IWindowHandler {
    ProbeHost host;
    CHallState state;
    HallStartFields fields;
    // Declared after the three members it points to, so they are built before it and destroyed
    // after it.
    CHallExchange ex{&host, &state, &fields};
    bool done = false;
    int status = 0;

    LRESULT WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override {
        if (uMsg != WM_COPYDATA) return DefWindowProc(hWnd, uMsg, wParam, lParam);
        const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        const HWND from = reinterpret_cast<HWND>(wParam);
        if (cds->dwData == HC_START_DATA) {
            const BOOL ok = ex.StartFromHall(from, cds);
            Say("{\"start\":" + std::to_string(ok) + ",\"seats\":" + std::to_string(state.nSeatCount) +
                ",\"texts\":" + std::to_string(state.texts.size()) +
                ",\"levels\":" + std::to_string(state.levels.size()) + "}");
            // A refused start skips the requests and only says that the client leaves; main then
            // exits with 4.
            if (!ok) Finish(4);
            return 1;
        }
        const BOOL ok = ex.OnCopyData(from, cds);
        Say("{\"code\":" + std::to_string(cds->dwData) + ",\"handled\":" + std::to_string(ok) + "}");
        // The ignored record is the cue that the timeline is over, so a scenario must send it
        // last: records after it would find the probe already leaving.
        if (cds->dwData == HC_IGNORED) Finish(0);
        // Answers 1 whether or not the record was handled; the JSON line carries the outcome.
        return 1;
    }

    // The client's side of everything it may send, then the leave.
    void Finish(int nStatus) {
        if (nStatus == 0) {
            ex.SendHallCommand("https://pay.example/page", 1);
            // This runs inside the main window's handler, which holds up the main loop. The answer
            // goes to the sign window, whose own thread keeps taking messages.
            Say("{\"sign\":\"" + std::string(ex.QuerySign().GetString()) + "\"}");
            Say("{\"moved\":" + std::to_string(ex.MoveToHigherRoom()) + "}");
        }
        Say("{\"exit\":" + std::to_string(ex.NotifyHallExit(host.hMain)) + "}");
        status = nStatus;
        done = true;
    }
};

// Its window belongs to the communication thread, yet it passes answers to the exchange that the
// main thread uses. It does not own that exchange, which must outlive the window.
class SignReceiver : public IWindowHandler {
public:
    explicit SignReceiver(CHallExchange* p) : m_ex(p) {}
    LRESULT WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override {
        if (uMsg == WM_COPYDATA)
            return m_ex->OnSignAnswer(reinterpret_cast<HWND>(wParam),
                                      reinterpret_cast<const COPYDATASTRUCT*>(lParam));
        return DefWindowProc(hWnd, uMsg, wParam, lParam);
    }

private:
    CHallExchange* m_ex;
};

void LogLine(const char* psz) {
    fprintf(stderr, "probe: %s\n", psz);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    std::string line = argv[1];
    // Takes off one pair of quotes around the whole line, if both are there.
    if (line.size() >= 2 && line.front() == '"' && line.back() == '"') line = line.substr(1, line.size() - 2);
    std::vector<std::string> f;
    size_t at = 0;
    // Empty fields are kept so that positions hold: "31||200" gives three fields, the second one
    // empty.
    for (;;) {
        size_t bar = line.find('|', at);
        f.push_back(line.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
        if (bar == std::string::npos) break;
        at = bar + 1;
    }
    // The highest field read below is f[8], so nine are needed.
    if (f.size() < 9) return 2;
    const char* settings = getenv("MJ_HALL_PROBE_SETTINGS");
    if (!settings || !MJ_LoadHallKey(settings)) return 3;
    PlatSetHallLog(LogLine);
    HWND hall = PlatOpenHallChannel(atoi(f[3].c_str()));
    if (!hall) return 3;

    Probe probe;
    probe.fields.nGameId = atoi(f[0].c_str());
    probe.fields.nRoom = atoi(f[2].c_str());
    probe.fields.dwHallWnd = HandleToUlong(hall);
    probe.fields.dwUserId = static_cast<DWORD>(strtoul(f[5].c_str(), nullptr, 10));
    probe.fields.nTable = atoi(f[6].c_str());
    probe.fields.nSeat = atoi(f[7].c_str());
    probe.fields.nLookOn = atoi(f[8].c_str());

    WNDCLASS cls{0, nullptr, nullptr, nullptr, nullptr, "HallProbe"};
    RegisterClass(&cls);
    probe.host.hMain = CreateWindowEx(0, "HallProbe", "", 0, 0, 0, 0, 0, HWND_MESSAGE, &probe);

    // The communication thread: the sign answer's receiver.
    SignReceiver receiver(&probe.ex);
    // Starts unset; main waits on it until the other thread's window exists.
    CEvent ready(FALSE, TRUE);
    DWORD commThread = 0;
    std::thread comm([&] {
        // Created on this thread because a window's messages go to the thread that made it.
        probe.host.hSign = CreateWindowEx(0, "HallProbe", "", 0, 0, 0, 0, 0, HWND_MESSAGE, &receiver);
        commThread = GetCurrentThreadId();
        // Set only after the window and the thread id are stored, as main reads both once its wait
        // ends.
        ready.SetEvent();
        MSG m;
        while (GetMessage(&m, nullptr, 0, 0) > 0) DispatchMessage(&m);
        DestroyWindow(probe.host.hSign);
    });
    ready.Wait();
    // The routes must stand before the window-ready notice, since the hall answers that with the
    // start data.
    for (DWORD code : {HC_START_DATA, HC_ROOM_USER, HC_PLAYER_LEFT, HC_SHOW_PLAYER, HC_IGNORED})
        PlatSetHallRoute(code, probe.host.hMain);
    PlatSetHallRoute(HC_SIGN_ANSWER, probe.host.hSign);

    probe.ex.NotifyHallWindowReady(probe.host.hMain);
    SetTimer(probe.host.hMain, 1, 20, nullptr);  // wakes the loop to see a hall that hung up
    MSG m;
    // Ends after the leave, when the hall's window is gone, or on a quit message. If the hall
    // hangs up first, the status stays 0.
    while (!probe.done && IsWindow(hall) && GetMessage(&m, nullptr, 0, 0) > 0) {
        // Default handling of a close would destroy the main window, which the probe still needs
        // for its leave.
        if (m.message == WM_CLOSE) continue;
        DispatchMessage(&m);
    }
    // The hall closes the channel after the leave; its window is then gone.
    CEvent never;
    // Nobody sets this event, so each wait just lets 10 ms pass: at most 500 * 10 ms = 5 s for the
    // hall to close.
    for (int i = 0; i < 500 && IsWindow(hall); ++i) never.Wait(10);
    Say(std::string("{\"hall\":\"") + (IsWindow(hall) ? "open" : "gone") + "\"}");
    // The quit message ends the other thread's loop, and that thread destroys the window it
    // created. The join must come before the receiver and the probe go out of scope.
    PostThreadMessage(commThread, WM_QUIT, 0, 0);
    comm.join();
    PlatCloseHallChannel();
    return probe.status;
}
