// The stand-in server's pace. Hands per second of a table of four bots
// through the server's table, beside the same bots driving the rules
// library directly (what the server adds: claim rounds, records, sends).
// Messages per second through one connection: version checks answered by
// the server beside a plain TCP ping-pong of the same wire bytes, and table
// messages relayed back to their sender beside a plain TCP echo of the same
// bytes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "net/PacketCodec.h"
#include "platform/base/Clock.h"
#include "tools/server/GameServer.h"
#include "tools/server/SeatLog.h"
#include "tools/server/ServerCodes.h"
#include "tools/server/TableScript.h"
#include "util/YskUtil.h"

namespace {

namespace fs = std::filesystem;

// Drops whatever the table sends, so the timing holds the table's own play and none of the cost of
// delivery. OnHandEnd is left to the interface's default.
struct CNullHost : ITableHost {
    void SendReply(const CReplyTo&, DWORD, const std::vector<BYTE>&) override {}
    void SendNotify(DWORD, DWORD, const std::vector<BYTE>&) override {}
};

void BM_ServerTableFourBotHands(benchmark::State& state) {
    InitLog(nullptr, LOG_OPT_CRLF);
    CNullHost host;
    CTableConfig cfg;
    cfg.nSeed = 20240301;
    cfg.nBots = 4;
    CServerTable table(0, cfg, host);
    // One table lives through all iterations, so each hand follows on from the one before. The
    // item count comes from the table's own tally of hands.
    for (auto _ : state) table.PlayBotHands(1);
    state.SetItemsProcessed(table.GetHandsPlayed());
}
BENCHMARK(BM_ServerTableFourBotHands)->Unit(benchmark::kMicrosecond);

// Two hundred hands of four bots on a fixed seed, as a table of the server
// plays them: how many end in a win, how many drawn, and the time per hand.
struct CCountingHost : ITableHost {
    int nWins = 0, nDrawn = 0, nSelfDrawn = 0;
    void SendReply(const CReplyTo&, DWORD, const std::vector<BYTE>&) override {}
    void SendNotify(DWORD, DWORD, const std::vector<BYTE>&) override {}
    // Joins the first four result bytes, low byte first, so the result must hold at least four.
    // Bytes 02 00 00 00 give 2, a drawn hand; 00 00 00 02 give 0x2000000, counted as a win and as
    // self-drawn. The casts come before the shifts so that a high top byte does not run into the
    // sign of an int.
    void OnHandEnd(const CServerTable&, const std::vector<BYTE>& result) override {
        const uint32_t outcome = static_cast<uint32_t>(result[0]) | static_cast<uint32_t>(result[1]) << 8 |
                                 static_cast<uint32_t>(result[2]) << 16 |
                                 static_cast<uint32_t>(result[3]) << 24;
        // Every hand end without this bit counts as a win, so nWins + nDrawn equals the number of
        // hand ends reported.
        if (outcome & 2u)
            ++nDrawn;
        else
            ++nWins;
        if (outcome & 0x2000000u) ++nSelfDrawn;
    }
};

// Each iteration builds a new host and table from the same seed and plays 200 hands. The counts
// are summed over the iterations and divided by their number, so "wins", "self_drawn" and "drawn"
// are per 200 hands, whatever the iteration count.
void BM_FourBotsTwoHundredHands(benchmark::State& state) {
    InitLog(nullptr, LOG_OPT_CRLF);
    constexpr int kHands = 200;
    CCountingHost total;
    int64_t nRuns = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        CCountingHost host;
        CTableConfig cfg;
        cfg.nSeed = static_cast<uint32_t>(state.range(0));
        cfg.nBots = 4;
        CServerTable table(0, cfg, host);
        table.PlayBotHands(kHands);
        // The table's construction lies inside this time as well as the play.
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        total.nWins += host.nWins;
        total.nDrawn += host.nDrawn;
        total.nSelfDrawn += host.nSelfDrawn;
        ++nRuns;
    }
    const double hands = static_cast<double>(nRuns) * kHands;
    state.counters["wins"] = static_cast<double>(total.nWins) / static_cast<double>(nRuns);
    state.counters["self_drawn"] = static_cast<double>(total.nSelfDrawn) / static_cast<double>(nRuns);
    state.counters["drawn"] = static_cast<double>(total.nDrawn) / static_cast<double>(nRuns);
    // With 30 drawn hands out of 200 this gives 15; for the line below, 0.5 s over 200 hands gives
    // 2.5 ms.
    state.counters["drawn_pct"] = 100.0 * total.nDrawn / hands;
    state.counters["ms_per_hand"] = 1e3 * seconds / hands;
    state.SetItemsProcessed(static_cast<int64_t>(hands));
}
// The argument is the seed, read back through state.range(0).
BENCHMARK(BM_FourBotsTwoHundredHands)->Arg(20240301)->Unit(benchmark::kMillisecond)->Iterations(1);

// A scripted table: the same bots under a table script with a decision
// armed every few steps (passes, wild tiles laid out) and a looker-on whose
// every message is written as a seat-log line, as the table tests run it.
struct CLoggingHost : ITableHost {
    // Null until the table exists: the table's constructor needs the host first, so the pointer
    // can only be filled in afterwards. Notices sent before that are not logged.
    CServerTable* pTable = nullptr;
    size_t nBytes = 0;
    void SendReply(const CReplyTo&, DWORD, const std::vector<BYTE>&) override {}
    void SendNotify(DWORD, DWORD dwCode, const std::vector<BYTE>& body) override {
        if (pTable != nullptr)
            nBytes += SrvSeatLogLine(*pTable, 0, TRUE, SEAT_LOG_OUT, dwCode, 0, body, 0).size();
    }
};

void BM_ScriptedTableFourBotHands(benchmark::State& state) {
    InitLog(nullptr, LOG_OPT_CRLF);
    auto pScript = std::make_shared<CTableScript>();
    // The seed comes with the script text, which is why cfg.nSeed is not set below. The script has
    // to be applied to the configuration before the table is built from it.
    const std::string text = "seed 20240301\nseat 1 pass\nat 20 seat 3 wild lay\n";
    std::string error;
    if (!SrvParseTableScript(text.data(), text.size(), pScript.get(), &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    CLoggingHost host;
    CTableConfig cfg;
    cfg.nBots = 4;
    SrvApplyScript(pScript, &cfg);
    CServerTable table(0, cfg, host);
    // Set before LookOn and the first hand, so that notices from then on are formatted as log
    // lines. The host is declared before the table and so outlives it.
    host.pTable = &table;
    std::vector<BYTE> view;
    table.LookOn(7000, 0, 1, &view);
    for (auto _ : state) table.PlayBotHands(1);
    state.SetItemsProcessed(table.GetHandsPlayed());
    // The byte total gives the formatted lines a visible use, so the compiler cannot treat the sum
    // as dead.
    benchmark::DoNotOptimize(host.nBytes);
}
BENCHMARK(BM_ScriptedTableFourBotHands)->Unit(benchmark::kMicrosecond);

// The same bots on the rules table alone: draw, win when allowed, lay red
// dragons and the pizi aside, the table's own discard; on a discard a win,
// a gang or a peng in turn order.
class CDirectHand {
public:
    CMyGameTable t;
    // Scans the whole wall for tiles in state 1 owned by the seat and of the given kind, and
    // returns them in wall order. The result is empty when there are none; callers test its size
    // before they take an element.
    std::vector<int> Held(int seat, int kind) {
        std::vector<int> out;
        for (const MJWallRecord& r : t.m_arrWall)
            if (r.nState == 1 && r.nOwner == seat && t.GetKind(r.nTile) == kind) out.push_back(r.nTile);
        return out;
    }
    // Builds the 90-word record that the rules calls take. Words not set here stay -1, and callers
    // add words 6 and 7 where an action needs them.
    std::vector<int32_t> Rec(int c, int d, int tile) {
        std::vector<int32_t> r(90, -1);
        r[3] = c;
        r[4] = d;
        r[5] = tile;
        r[9] = 0;
        return r;
    }
    // Tries to carry out a win and returns false if the rules refuse it, in which case the hand
    // goes on. The outcome is set only after ExecWin has succeeded. The way is 2 on the seat's own
    // turn and 1 on another seat's discard.
    bool Win(int seat, int from, int tile, int way) {
        std::vector<int32_t> r = Rec(seat, from, tile);
        r[6] = way;
        r[7] = 0;
        if (t.ExecWin(r.data(), 90) <= 0) return false;
        t.SetWinOutcome();
        return true;
    }
    // Plays one hand to its end. Two variables carry the turn from step to step: the seat to act,
    // and the tile it has just drawn, or -1 after a peng, when there is no new tile to win on.
    void Play() {
        t.Reset(FALSE);
        t.m_nRoundNo += 1;
        t.RollDice();
        t.ChooseBanker();
        t.AfterChooseBanker();
        t.BeginPlay();
        t.SetActiveSeat(t.m_nBanker);
        t.EnterTurnPhase();
        // The banker opens without a draw, so its first tile stands in as the drawn one and the
        // opening hand gets its win test too.
        int seat = t.m_nBanker, drawn = t.FirstSeatTile(seat);
        // The bound ends the loop even if no step reaches one of the breaks.
        for (int step = 0; step < 500; ++step) {
            huDetails hu;
            if (drawn >= 0 && (t.TestWin(seat, drawn, &hu, 2) & 8) && Win(seat, seat, drawn, 2)) break;
            bool bReplaced = false;
            // Without a pizi tile the second kind is 0, which yields an empty list and is skipped.
            // The empty test comes before ValidateFlower, so a record with tile -1 is never put to
            // it.
            for (int kind : {35, t.m_nPiziTile >= 0 ? t.GetKind(t.m_nPiziTile) : 0}) {
                const std::vector<int> h = kind > 0 ? Held(seat, kind) : std::vector<int>();
                std::vector<int32_t> r = Rec(seat, h.empty() ? -1 : h[0], 0);
                if (h.empty() || !t.ValidateFlower(r.data(), 90)) continue;
                t.ExecFlower(r.data(), 90);
                drawn = t.DrawFromFarEnd(seat);
                bReplaced = true;
                break;
            }
            // After a replacement the same seat starts the step again instead of discarding, so
            // the new tile gets its win test and the seat can lay aside a further tile.
            if (bReplaced) {
                if (drawn < 0) break;
                continue;
            }
            std::vector<int32_t> a = Rec(seat, seat, 0);
            t.MakeAutoDiscard(a.data(), 90);
            // MakeAutoDiscard leaves its choice in word 26 of the record it was given.
            const int tile = a[26];
            int tiles[64];
            std::fill(tiles, tiles + 64, -1);
            tiles[0] = tile;
            if (t.Discard(seat, tiles, 64) != 1) break;
            t.EnterClaimPhase();
            int claimer = -1;
            bool bWon = false;
            // All three other seats are asked for a win before any is asked for a peng, so a win
            // by the last seat in order goes before a peng by the first. Counting to 3 keeps the
            // discarder out.
            for (int s = t.NextSeat(seat), i = 0; i < 3 && !bWon; s = t.NextSeat(s), ++i)
                bWon = (t.m_dwClaimOptions[s] & 8) && Win(s, seat, tile, 1);
            if (bWon) break;
            // The peng needs the seat's option bit and two held tiles of the discard's kind. Those
            // two go into words 6 and 7, and the move is carried out only if it validates. The
            // first seat to succeed ends the search.
            for (int s = t.NextSeat(seat), i = 0; i < 3 && claimer < 0; s = t.NextSeat(s), ++i) {
                const std::vector<int> h = Held(s, t.GetKind(tile));
                if ((t.m_dwClaimOptions[s] & 1) && h.size() >= 2) {
                    std::vector<int32_t> r = Rec(s, seat, tile);
                    r[6] = h[0];
                    r[7] = h[1];
                    if (t.ValidatePeng(r.data(), 90)) {
                        t.ExecPeng(r.data(), 90);
                        claimer = s;
                    }
                }
            }
            // The claimer takes over the turn without drawing. With drawn at -1 the next step
            // skips the win test and goes on to laying aside and discarding.
            if (claimer >= 0) {
                seat = claimer;
                drawn = -1;
                continue;
            }
            seat = t.NextSeat(seat);
            t.SetActiveSeat(seat);
            t.EnterTurnPhase();
            // Draw returns a position in the wall, not a tile, hence the lookup below. A negative
            // position ends the hand as drawn.
            const int pos = t.Draw(seat);
            if (pos < 0) {
                t.SetDrawOutcome();
                break;
            }
            drawn = t.GetWallTile(pos);
        }
        // Every way out of the loop is a break, so each hand passes through here. The finished
        // hand's result is fed back into the table, which the next Play call uses again.
        MyRoundResult result;
        t.FillResult(result.bytes, MyRoundResult::SIZE);
        t.PrepareRound(result.bytes, MyRoundResult::SIZE);
    }
};

void BM_RulesDirectFourBotHands(benchmark::State& state) {
    InitLog(nullptr, LOG_OPT_CRLF);
    CScopedFakeClock clock;
    CDirectHand hand;
    int64_t n = 0;
    for (auto _ : state) {
        clock->AdvanceSeconds(7);  // a new wall for each hand
        hand.Play();
        ++n;
    }
    state.SetItemsProcessed(n);
}
BENCHMARK(BM_RulesDirectFourBotHands)->Unit(benchmark::kMicrosecond);

// ---- one connection ----

const char kGreeting[] = "BENCH-GREETING-00001";  // test value
// Thirty-two hex digits, or 16 bytes. The key goes into the server's ini file, and the clients
// take their key row from the settings loaded from it, so both ends work from one value.
const char kKeyHex[] = "00112233445566778899aabbccddeeff";

// Runs a server on its own thread, with its settings in a temporary folder. The port is known only
// once Start has returned true. The destructor copes with a Start that stopped half-way.
struct CServerOnLoopback {
    fs::path dir;
    CServerSettings settings;
    std::unique_ptr<CGameServer> server;
    std::thread thread;
    bool Start() {
        // mkdtemp writes the folder's real name over the X's, so this must be a writable array.
        char tmpl[] = "/tmp/srvbenchXXXXXX";
        if (mkdtemp(tmpl) == nullptr) return false;
        dir = tmpl;
        const std::string ini = (dir / "server.ini").string();
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before Load reads it.
        std::ofstream(ini)
            << "[LINK]\nGreeting=" << kGreeting << "\nKey2=" << kKeyHex
            << "\n[SERVER]\nPort=0\nTables=1\nBots=3\nBotDelayMs=0\nSeed=3\nGreetingWaitMs=10000\n";
        std::string error;
        if (!settings.Load(ini.c_str(), &error)) return false;
        server = std::make_unique<CGameServer>(settings);
        if (!server->Open()) return false;
        thread = std::thread([this] { server->Run(); });
        return server->WaitRunning(5000) != FALSE;
    }
    // The order matters: Stop lets Run end, the join waits for it, and only then may the server
    // object go, since the thread is using it. The error code keeps a failed removal from throwing
    // out of a destructor.
    ~CServerOnLoopback() {
        if (server) server->Stop();
        if (thread.joinable()) thread.join();
        server.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

struct CBenchClient {
    CYskSocket sock;
    explicit CBenchClient(const BYTE* pKey) : sock(pKey, 128, YSK_STEP_CIPHER, 0, 1, YSK_MAX_PIECE) {}
    bool Connect(WORD wPort) {
        // The queue must exist before the connection is made, because the connection is given this
        // thread's id and TakeNotice reads pushed messages from this thread's queue.
        YskEnsureQueue();
        // sizeof counts the closing zero, so the greeting's 20 characters are passed with length
        // 21.
        return sock.Connect("127.0.0.1", wPort, 5, nullptr, YskGetCurrentThreadId(), 0, kGreeting,
                            sizeof(kGreeting), 0, 0) != FALSE;
    }
    // Sends one message and, with bWait, waits up to 5 s for the answer. The caller gets only the
    // answer's code, since its body is freed here. pdwResult may be null when the code is of no
    // interest.
    bool Request(DWORD dwCode, const std::vector<BYTE>& body, bool bWait, DWORD* pdwResult) {
        YskConnInfo info = {};
        info.dwNeedReply = bWait ? 1 : 0;
        YskMessage msg = {};
        msg.header.dwCode = dwCode;
        msg.nBodyLength = static_cast<LONG>(body.size());
        msg.pBody = body.empty() ? nullptr : const_cast<BYTE*>(body.data());
        YskMessage reply = {};
        BOOL bTimedOut = FALSE;
        const BOOL bOk = sock.SendRequest(info, msg, &reply, &bTimedOut, 5000, 0, 0, 1, nullptr, 0);
        if (pdwResult != nullptr) *pdwResult = reply.header.dwCode;
        FreeMessageBody(&reply);
        return bOk != FALSE;
    }
    // Takes one pushed message from the thread's queue.
    bool TakeNotice() {
        // Looks in the queue first and waits only when it is empty, then looks once more. Messages
        // of other kinds are discarded on the way. There are at most two waits of 5 s each, and at
        // most one notice is taken per call.
        for (int i = 0; i < 2; ++i) {
            YskMsg m;
            while (YskPeekMessage(&m)) {
                if (m.message != WM_SOCKET_MESSAGE) continue;
                FreeSocketMessage(m.wParam, m.lParam);
                return true;
            }
            if (YskWaitForEvents(nullptr, 0, 5000, TRUE) != WAIT_OBJECT_0) return false;
        }
        return false;
    }
};

// Lays the words out low byte first and leaves the rest zero; nSize must be at least four times
// the word count. Six words in 108 bytes fill bytes 0 to 23 and leave 84 zero bytes.
std::vector<BYTE> Words(std::initializer_list<int32_t> words, size_t nSize) {
    std::vector<BYTE> b(nSize, 0);
    size_t off = 0;
    for (int32_t w : words) {
        for (size_t i = 0; i < 4; ++i) b[off + i] = static_cast<BYTE>(static_cast<uint32_t>(w) >> (8 * i));
        off += 4;
    }
    return b;
}

void BM_ServerVersionChecks(benchmark::State& state) {
    InitLog(nullptr, LOG_OPT_CRLF);
    CServerOnLoopback s;
    if (!s.Start()) {
        state.SkipWithError("no server");
        return;
    }
    CBenchClient c(s.settings.link.GetKeyRow(2));
    if (!c.Connect(s.server->GetPort())) {
        state.SkipWithError("no link");
        return;
    }
    // Each request waits for its answer before the next is sent, so an item is one full round trip
    // and never a pipelined one.
    for (auto _ : state) {
        DWORD dwResult = 0;
        if (!c.Request(SRV_GR_CHECK_VERSION, {}, true, &dwResult) || dwResult != SRV_RC_OK) {
            state.SkipWithError("request failed");
            break;
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    c.sock.Close();
}
// Real time is used because much of a round trip is spent in the server's thread, which this
// thread's CPU time would not show.
BENCHMARK(BM_ServerVersionChecks)->UseRealTime()->Unit(benchmark::kMicrosecond);

// A new client's connection and version check while three clients that never
// greet hold theirs (the server waits 10 s for a greeting).
void BM_ConnectBesideSilentClients(benchmark::State& state) {
    InitLog(nullptr, LOG_OPT_CRLF);
    CServerOnLoopback s;
    if (!s.Start()) {
        state.SkipWithError("no server");
        return;
    }
    DWORD dwAddr = 0;
    MJ_ResolveAddress("127.0.0.1", &dwAddr);
    std::vector<SOCKET> silent;
    for (int i = 0; i < 3; ++i) {
        silent.push_back(MJ_CreateTcpSocket());
        MJ_SetBlocking(silent.back(), TRUE);
        // These sockets connect and then send nothing, so the server is left waiting for their
        // greetings during the whole measurement.
        MJ_Connect(silent.back(), dwAddr, s.server->GetPort());
    }
    double ms = 0;
    int64_t n = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        CBenchClient c(s.settings.link.GetKeyRow(2));
        DWORD dwResult = 0;
        if (!c.Connect(s.server->GetPort()) || !c.Request(SRV_GR_CHECK_VERSION, {}, true, &dwResult) ||
            dwResult != SRV_RC_OK) {
            state.SkipWithError("the version check was not answered");
            break;
        }
        // The clock stops before Close, so connect_ms covers building the client, connecting and
        // the answered check. The framework's own time also includes the closing.
        ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        ++n;
        c.sock.Close();
    }
    state.counters["connect_ms"] = n > 0 ? ms / static_cast<double>(n) : 0;
    for (SOCKET x : silent) MJ_CloseSocket(x);
}
BENCHMARK(BM_ConnectBesideSilentClients)->UseRealTime()->Iterations(5)->Unit(benchmark::kMillisecond);

constexpr DWORD kBatch = 500;

void BM_ServerRelayedTableMessages(benchmark::State& state) {
    InitLog(nullptr, LOG_OPT_CRLF);
    CServerOnLoopback s;
    if (!s.Start()) {
        state.SkipWithError("no server");
        return;
    }
    CBenchClient c(s.settings.link.GetKeyRow(2));
    DWORD dwResult = 0;
    if (!c.Connect(s.server->GetPort()) ||
        !c.Request(SRV_GR_ENTER_GAME, Words({7, 0, 1, 1, 0, 0}, 108), true, &dwResult) ||
        dwResult != SRV_RC_ENTERED) {
        state.SkipWithError("no seat");
        return;
    }
    // The bots' ready notices come first.
    for (int i = 0; i < 3; ++i) c.TakeNotice();
    const std::vector<BYTE> autoOn = Words({1, 7, static_cast<int32_t>(SRV_TM_AUTO_ON), 0, 4, 0}, 24);
    for (auto _ : state) {
        // The whole batch is sent without waiting and the relays are collected afterwards, so this
        // measures throughput and not the delay of one message.
        for (DWORD i = 0; i < kBatch; ++i) c.Request(SRV_GR_TABLE_MESSAGE, autoOn, false, nullptr);
        for (DWORD i = 0; i < kBatch; ++i)
            if (!c.TakeNotice()) {
                state.SkipWithError("a relay was lost");
                break;
            }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBatch);
    c.sock.Close();
}
BENCHMARK(BM_ServerRelayedTableMessages)->UseRealTime()->Unit(benchmark::kMillisecond);

// Wire sizes: a version check is a 60-byte frame head and 20 + AES(20 + 28)
// bytes; its answer carries 8 bytes more (20 + AES(20 + 36)). A table
// message of 24 bytes is 60 + 20 + AES(20 + 52); its relay the same.
constexpr int kRequestBytes = 60 + 20 + 48;
// AES works in 16-byte blocks, so the answer's 20 + 36 = 56 bytes round up to 64, giving 144 on
// the wire. The request's 48 are already whole blocks, giving 128.
constexpr int kAnswerBytes = 60 + 20 + 64;
// Here 20 + 52 = 72 bytes round up to 80, giving 160 on the wire.
constexpr int kTableMessageBytes = 60 + 20 + 80;

// Holds both ends of one loopback connection. Port 0 lets the system choose the port, which is
// read back before connecting. The listener's backlog completes the connect before the accept, so
// one thread can set up both ends.
struct CPlainPair {
    SOCKET listener = INVALID_SOCKET, c = INVALID_SOCKET, s = INVALID_SOCKET;
    bool Open() {
        DWORD dwAddr = 0;
        MJ_ResolveAddress("127.0.0.1", &dwAddr);
        listener = MJ_ListenTcp(dwAddr, 0, 1);
        WORD wPort = 0;
        MJ_GetSockName(listener, nullptr, &wPort);
        c = MJ_CreateTcpSocket();
        MJ_SetBlocking(c, TRUE);
        MJ_Connect(c, dwAddr, wPort);
        MJ_WaitSocket(listener, FD_READ, 5000);
        s = MJ_Accept(listener, nullptr, nullptr);
        MJ_SetBlocking(s, TRUE);
        return s != INVALID_SOCKET;
    }
    // TCP may move fewer bytes than asked, so this repeats until all n are through. A closed
    // connection or an error returns false, which is also how the echo threads leave their loops.
    static bool Exact(SOCKET sock, char* p, int n, bool bSend) {
        for (int done = 0; done < n;) {
            const int r = bSend ? MJ_Send(sock, p + done, n - done) : MJ_Recv(sock, p + done, n - done);
            if (r <= 0) return false;
            done += r;
        }
        return true;
    }
    ~CPlainPair() {
        MJ_CloseSocket(c);
        MJ_CloseSocket(s);
        MJ_CloseSocket(listener);
    }
};

void BM_PlainTcpPingPong(benchmark::State& state) {
    CPlainPair p;
    if (!p.Open()) {
        state.SkipWithError("no sockets");
        return;
    }
    std::thread echo([&] {
        char in[kRequestBytes], out[kAnswerBytes] = {};
        while (CPlainPair::Exact(p.s, in, kRequestBytes, false) &&
               CPlainPair::Exact(p.s, out, kAnswerBytes, true)) {
        }
    });
    char req[kRequestBytes] = {}, ans[kAnswerBytes];
    for (auto _ : state)
        if (!CPlainPair::Exact(p.c, req, kRequestBytes, true) ||
            !CPlainPair::Exact(p.c, ans, kAnswerBytes, false))
            break;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    // Shutting down both directions makes the echo thread's pending receive return, so it must
    // come before the join, which would otherwise wait for ever.
    MJ_Shutdown(p.c, 2);
    echo.join();
}
BENCHMARK(BM_PlainTcpPingPong)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_PlainTcpEcho(benchmark::State& state) {
    CPlainPair p;
    if (!p.Open()) {
        state.SkipWithError("no sockets");
        return;
    }
    std::thread echo([&] {
        char buf[kTableMessageBytes];
        while (CPlainPair::Exact(p.s, buf, kTableMessageBytes, false) &&
               CPlainPair::Exact(p.s, buf, kTableMessageBytes, true)) {
        }
    });
    std::vector<char> batch(static_cast<size_t>(kTableMessageBytes) * kBatch, 1);
    std::vector<char> back(batch.size());
    for (auto _ : state) {
        // A batch is 500 * 160 = 80000 bytes. Sending on a second thread lets this one drain the
        // echoes meanwhile; if nobody read them, the buffers both ways could fill and leave each
        // end blocked in its send. Starting the thread is part of the measured time.
        std::thread sender(
            [&] { CPlainPair::Exact(p.c, batch.data(), static_cast<int>(batch.size()), true); });
        CPlainPair::Exact(p.c, back.data(), static_cast<int>(back.size()), false);
        sender.join();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBatch);
    MJ_Shutdown(p.c, 2);
    echo.join();
}
BENCHMARK(BM_PlainTcpEcho)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
