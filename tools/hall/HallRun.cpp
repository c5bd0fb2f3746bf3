/*
 * Plays the hall's side of a datagram channel against a real client process and logs the exchange
 * as JSON lines. Prepare turns the options and scenario into a key, a seat, timed steps and ini
 * files; Run then makes the channel, starts the client with its end's number on the command line,
 * and loops. Each pass reaps ended processes, handles at most one datagram, then sends the steps
 * and late answers that are due. The start data waits for the client's ready post, which also
 * starts the step clock. A negative m_fd means the channel is closed, and sends are then dropped.
 */
#include "tools/hall/HallRun.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <sstream>

#include "platform/base/Paths.h"
#include "platform/base/Profile.h"
#include "platform/base/Spawn.h"
#include "platform/base/SystemFolder.h"
#include "platform/win/HallChannel.h"

namespace {

// Value at offset 0 of the 24-byte header. After it come code (4), w (8), l (12), sequence number
// (16) and body size (20), 32 bits each.
constexpr uint32_t kKindCopyData = 1, kKindPost = 2, kKindAck = 3;
// How often the wait for a client started again looks anew.
constexpr uint32_t kLookAgainMs = 250;
constexpr uint32_t kMsgGameReady = 0x9105, kMsgMatchReady = 0x9118, kMsgSignQuery = 0x910c;

std::string WinShape(const std::string& linux) {
    std::string s = linux;
    std::replace(s.begin(), s.end(), '/', '\\');
    return s;
}

class Hall {
public:
    // Options and log are borrowed, so both must outlive this object.
    Hall(const HallOptions& opt, FILE* log) : m_opt(opt), m_log(log) {}
    int Run();

private:
    bool Prepare(std::string* pError);
    void Log(const std::string& line) {
        // Flushed line by line, so the log can be followed during a run and survives a killed
        // hall.
        fprintf(m_log, "%s\n", line.c_str());
        fflush(m_log);
    }
    // Milliseconds since construction, wrapping at 32 bits; step and closing times are compared by
    // unsigned subtraction.
    uint32_t NowMs() const {
        return static_cast<uint32_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start)
                .count());
    }
    void SendRecord(uint32_t code, const HallBytes& plain, bool bCutOne = false);
    void Ack(uint32_t seq);
    void OnDatagram(const HallBytes& dg);
    void RunStep(const HallStep& step);
    void CloseChannel() {
        if (m_fd >= 0) PlatCloseHallEnd(m_fd);
        m_fd = -1;
    }

    const HallOptions& m_opt;
    FILE* m_log;
    CRoomScenario m_sc;
    uint8_t m_key[16] = {};
    HallClientSeat m_seat;
    std::vector<HallStep> m_steps;
    // Name of the one misbehaviour to play. Empty, or a name no comparison below knows, gives
    // normal behaviour.
    std::string m_fault;
    uint32_t m_signDelayMs = 7000;
    // How long a client started again may take to end once the channel closed.
    uint32_t m_lastEndMs = 10000;
    int m_fd = -1;
    // The number stays in use after this process closes its copy: playerleft records carry it.
    int m_clientFd = -1;
    uint32_t m_seq = 0;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    bool m_startSent = false;
    // A second window ready comes from a client that started itself again
    // on the channel: it is sent the start data once more.
    bool m_restartSent = false;
    // Set at the first ready post only, so a restarted client joins the timeline where it stands.
    uint32_t m_startAt = 0;
    size_t m_nextStep = 0;
    struct LateSign {
        uint32_t dwAt;
        HallBytes record;
    };
    // Plain records; SendRecord encrypts them and gives them a sequence number when they fall due.
    std::vector<LateSign> m_late;
};

// The scenario is loaded first because the seat, the steps and the [HALL] settings are read from
// it. Any failure here ends Run with 2 before a process is started.
bool Hall::Prepare(std::string* pError) {
    if (!ScnLoadRoomScenario(m_opt.strScenario.c_str(), &m_sc, pError)) return false;
    if (!HallReadKey(m_opt.strSettings.c_str(), m_key, pError)) return false;
    if (!HallPickClient(m_sc, &m_seat, pError)) return false;
    if (!HallReadTimeline(m_sc, &m_steps, pError)) return false;
    // A fault given in the options wins over the scenario's own.
    m_fault = m_opt.strFault.empty() ? m_sc.ini.Get("HALL", "Fault") : m_opt.strFault;
    int64_t delay = m_signDelayMs;
    if (!m_sc.ini.GetInt("HALL", "SignDelayMs", 0, 600000, &delay, pError)) return false;
    m_signDelayMs = static_cast<uint32_t>(delay);
    int64_t lastEnd = m_lastEndMs;
    if (!m_sc.ini.GetInt("HALL", "LastEndMs", 0, 600000, &lastEnd, pError)) return false;
    m_lastEndMs = static_cast<uint32_t>(lastEnd);
    // The root: the hall's ini with its proxy settings, the users folder, and
    // qorb.ini in the system folder naming the hall's program.
    const std::string root = WinShape(m_opt.strRoot);
    // Making the users folder also makes the root above it, where the ini file is written next.
    if (!CreateDirectoryTree((root + "\\users").c_str())) {
        *pError = "cannot make " + m_opt.strRoot + "/users";
        return false;
    }
    WritePrivateProfileString("PROXY", "Need", "0", (root + "\\ZiraZeva.ini").c_str());
    char sys[260] = {};
    GetSystemDirectory(sys, sizeof sys);
    WritePrivateProfileString("SYSTEM", "ExePath", (root + "\\ZiraZeva.exe").c_str(),
                              (std::string(sys) + "\\qorb.ini").c_str());
    return true;
}

// Encrypts the plain record and sends it behind a header. On a closed channel it does nothing and
// uses up no sequence number, so callers need not check.
void Hall::SendRecord(uint32_t code, const HallBytes& plain, bool bCutOne) {
    if (m_fd < 0) return;
    HallBytes body = HallAes(m_key, plain, true);
    // Cut before the size is written, so the header still matches the datagram and only the
    // encrypted body is damaged.
    if (bCutOne) body.pop_back();
    HallBytes dg(24, 0);
    HallPut32(dg, 0, kKindCopyData);
    HallPut32(dg, 4, code);
    // Incremented before use: the first record sent carries 1.
    HallPut32(dg, 16, ++m_seq);
    HallPut32(dg, 20, static_cast<uint32_t>(body.size()));
    dg.insert(dg.end(), body.begin(), body.end());
    PlatHallSendRaw(m_fd, dg.data(), dg.size());
}

// Echoes the received sequence number in a header without a body; the size field stays 0.
void Hall::Ack(uint32_t seq) {
    if (m_fault == "never_ack" || m_fd < 0) return;
    HallBytes dg(24, 0);
    HallPut32(dg, 0, kKindAck);
    HallPut32(dg, 8, 1);
    HallPut32(dg, 16, seq);
    PlatHallSendRaw(m_fd, dg.data(), dg.size());
}

void Hall::OnDatagram(const HallBytes& dg) {
    // The length test comes first, so that offset 20 is read only when a whole header is there. A
    // 40-byte datagram must name a body of 16.
    if (dg.size() < 24 || HallGet32(dg, 20) != dg.size() - 24) {
        Log("{\"error\":\"malformed datagram\",\"len\":" + std::to_string(dg.size()) + "}");
        return;
    }
    const uint32_t kind = HallGet32(dg, 0), code = HallGet32(dg, 4), w = HallGet32(dg, 8),
                   l = HallGet32(dg, 12);
    // The client's acks are dropped unlogged; sending never waits for them.
    if (kind == kKindAck) return;
    if (kind == kKindCopyData) {
        HallBytes bytes(dg.begin() + 24, dg.end());
        Log(HallDescribeRecord(m_key, code, w, bytes));
        Ack(HallGet32(dg, 16));
        // Must follow the Ack above, which needs the channel still open.
        if ((code == 2 || code == 5) && m_sc.ini.Get("HALL", "CloseOnExit", "1") == "1") CloseChannel();
        return;
    }
    if (kind != kKindPost) {
        Log("{\"error\":\"unknown kind\",\"kind\":" + std::to_string(kind) + "}");
        return;
    }
    Log("{\"post\":" + std::to_string(code) + ",\"w\":" + std::to_string(w) + ",\"l\":" + std::to_string(l) +
        "}");
    // The first ready post finds m_startSent false, the second makes this true, and from the third
    // on neither holds, so further ones are logged but not answered.
    const bool again = m_startSent && !m_restartSent;
    if ((code == kMsgGameReady || code == kMsgMatchReady) && (!m_startSent || again)) {
        if (again) {
            m_restartSent = true;
            Log("{\"event\":\"restarted client ready\"}");
        } else {
            m_startSent = true;
            m_startAt = NowMs();
        }
        // The channel closes in place of the start data, yet m_startSent is already set, so the
        // steps still run and are logged.
        if (m_fault == "close") {
            CloseChannel();
            return;
        }
        // Users whose roomuser step is still to come. Counting from m_nextStep leaves out, on a
        // restart, those whose step has already run.
        std::vector<uint32_t> later;
        for (size_t i = m_nextStep; i < m_steps.size(); ++i)
            if (m_steps[i].strWhat == "roomuser") later.push_back(m_steps[i].dwUser);
        HallBytes start;
        if (m_sc.room.bMatch) {
            start = HallMatchDataRecord(m_sc, *m_sc.FindUser(m_seat.dwUserId));
        } else {
            start = HallGameDataRecord(m_sc, later);
            // Raises the 32-bit value at offset 456 by one while the record keeps its length.
            // Match rooms take the other branch, so this fault does nothing there.
            if (m_fault == "short") HallPut32(start, 444 + 12, HallGet32(start, 444 + 12) + 1);
        }
        SendRecord(1, start, m_fault == "undecipherable");
    } else if (code == kMsgSignQuery) {
        const uint32_t user = m_fault == "wrong_user_sign" ? m_seat.dwUserId + 1 : m_seat.dwUserId;
        HallBytes answer = HallSignAnswerRecord(user, m_sc.strSignText, l);
        // With the default delay, a query at 3000 ms is answered from 10000 ms on, by the loop in
        // Run.
        if (m_fault == "late_sign")
            m_late.push_back({NowMs() + m_signDelayMs, answer});
        else
            SendRecord(14, answer);
    }
}

// The step is logged even when the channel is closed and nothing can be sent.
void Hall::RunStep(const HallStep& s) {
    Log("{\"step\":\"" + s.strWhat + "\",\"user\":" + std::to_string(s.dwUser) + "}");
    // User 0 stands for a step without a user; HallReadTimeline has checked that the others exist.
    const CScenarioUser* u = s.dwUser ? m_sc.FindUser(s.dwUser) : nullptr;
    if (s.strWhat == "roomuser" && u) {
        SendRecord(4, HallPlayerRecord(*u));
    } else if (s.strWhat == "playerleft" && u) {
        SendRecord(6, HallPlayerLeftRecord(static_cast<uint32_t>(m_clientFd), u->dwId, u->nTable, u->nSeat));
    } else if (s.strWhat == "show" && u) {
        SendRecord(7, HallShowPlayerRecord(*u));
    } else if (s.strWhat == "ignored") {
        SendRecord(13, HallBytes(16, 0));
    } else if (s.strWhat == "garbled" && u) {
        SendRecord(4, HallPlayerRecord(*u), true);
    } else if (s.strWhat == "oversized" && u) {
        // The user's record padded past the most one datagram may carry.
        HallBytes big = HallPlayerRecord(*u);
        big.resize(HALL_DG_MAX_BYTES + 16, 0);
        SendRecord(4, big);
    } else if (s.strWhat == "close") {
        CloseChannel();
    }
}

// Returns 2 when the setup fails, otherwise the exit status of the client that ended last.
int Hall::Run() {
    std::string error;
    if (!Prepare(&error)) {
        fprintf(stderr, "mjhall: %s\n", error.c_str());
        return 2;
    }
    // The pair must exist before the spawn, since the command line carries the number of the
    // client's end.
    if (!PlatMakeHallPair(&m_fd, &m_clientFd)) {
        fprintf(stderr, "mjhall: no socket pair\n");
        return 2;
    }
    // A client that starts itself again leaves the new process running as it
    // ends: the hall takes it in, so that its end is logged too.
    PlatAdoptOrphans();
    std::vector<std::string> argv = {m_opt.strClient, HallCommandLine(m_sc, m_opt, m_seat, m_clientFd)};
    argv.insert(argv.end(), m_opt.vClientExtra.begin(), m_opt.vClientExtra.end());
    const int pid = PlatSpawnProcess(argv);
    // With a copy left open here, the client's exit would not show as a hang-up. Closing before
    // the pid check covers a failed start too.
    PlatCloseHallEnd(m_clientFd);  // the client holds it now
    if (pid < 0) {
        fprintf(stderr, "mjhall: cannot start %s\n", m_opt.strClient.c_str());
        CloseChannel();
        return 2;
    }
    // The name a client started again goes by. Other programs a client left
    // running (a page it opened) are reaped unlogged, and never waited for.
    const size_t slash = m_opt.strClient.rfind('/');
    // Linux keeps only 15 characters of a process name, so the name is cut to match:
    // "bin/game_client_debug" becomes "game_client_deb".
    const std::string clientName =
        m_opt.strClient.substr(slash == std::string::npos ? 0 : slash + 1).substr(0, 15);
    HallBytes buf(HALL_DG_HEADER_SIZE + HALL_DG_MAX_BYTES + 1);
    int status = 0;
    bool ended = false;  // the first client
    // Reaps what ended within dwMs and logs each client's end.
    const auto reap = [&](DWORD dwMs) {
        int child = 0, code = 0;
        std::string name;
        while (PlatWaitAnyProcess(dwMs, &child, &code, &name) > 0) {
            // Only the first wait may last; whatever else has ended is then collected without
            // waiting.
            dwMs = 0;
            // The first client counts by its pid whatever its name, later ones by name alone.
            if (child != pid && name != clientName) continue;
            ended = ended || child == pid;
            status = code;
            Log("{\"event\":\"client ended\",\"status\":" + std::to_string(code) + "}");
        }
    };
    // Once the client ended, the channel is served on while another process
    // holds its end (a client that started itself again inherits it). That
    // one hangs up as it exits, and the run ends once no process going by the
    // client's name is left: the hall ends with the status of the client that
    // ended last.
    uint32_t closedAt = 0;
    for (;;) {
        reap(0);
        if (m_fd >= 0) {
            // 0 and -2 count as a hang-up; other negative results just let the loop go round.
            int n = PlatHallRecvRaw(m_fd, buf.data(), buf.size(), 10);
            if (n > 0) {
                OnDatagram(HallBytes(buf.begin(), buf.begin() + n));
            } else if (n == 0 || n == -2) {
                Log("{\"event\":\"client hung up\"}");
                CloseChannel();
            }
            // Moved along on each pass with the channel open, so the time limit below starts at
            // the closing.
            closedAt = NowMs();
        } else if (ended) {
            // Asleep until a process going by the client's name ends, and
            // looking anew now and then: a process may take another name
            // without ending. With the channel closed no step reaches anyone.
            const uint32_t now = NowMs();
            if (now - closedAt >= m_lastEndMs) break;
            // Sleeps no longer than the time left: with a limit of 10000 and 9900 gone, 100 ms
            // rather than 250.
            const DWORD wait = std::min(m_lastEndMs - (now - closedAt), kLookAgainMs);
            if (PlatWaitOwnProcessEnd(clientName, wait) == 0) break;
            reap(0);
        } else {
            // The first client still runs without a channel. There is no limit here, and moving
            // closedAt along makes the limit count from that client's end.
            reap(10);
            closedAt = NowMs();
        }
        const uint32_t now = NowMs();
        // Several steps may fall due in one pass. The index moves on before RunStep is entered, so
        // no step runs twice.
        while (m_startSent && m_nextStep < m_steps.size() && now - m_startAt >= m_steps[m_nextStep].dwAtMs)
            RunStep(m_steps[m_nextStep++]);
        for (auto it = m_late.begin(); it != m_late.end();) {
            if (now >= it->dwAt) {
                SendRecord(14, it->record);
                // erase returns the next element, so only the other branch advances. An answer due
                // after the channel closed is dropped and removed as well.
                it = m_late.erase(it);
            } else {
                ++it;
            }
        }
    }
    CloseChannel();
    return status;
}

}  // namespace

// Reads keys 1, 2, 3 and so on from [HALL] up to the first one missing, so with 1, 2 and 4 the
// last is not read. For example "1500 show 42" gives dwAtMs 1500 and dwUser 42. On an error *pOut
// is left untouched.
bool HallReadTimeline(const CRoomScenario& sc, std::vector<HallStep>* pOut, std::string* pError) {
    std::vector<HallStep> steps;
    for (int i = 1;; ++i) {
        const std::string* v = sc.ini.Find("HALL", std::to_string(i).c_str());
        if (!v) break;
        std::istringstream in(*v);
        HallStep s;
        int64_t at = -1;
        std::string atText, user;
        in >> atText >> s.strWhat >> user;
        // These names must match the branches of RunStep; a new step has to be added in both
        // places.
        const bool known = s.strWhat == "roomuser" || s.strWhat == "playerleft" || s.strWhat == "show" ||
                           s.strWhat == "garbled" || s.strWhat == "oversized" || s.strWhat == "ignored" ||
                           s.strWhat == "close";
        int64_t id = 0;
        const bool needsUser = s.strWhat != "ignored" && s.strWhat != "close";
        if (!ScnParseInt(atText, &at) || at < 0 || !known ||
            (needsUser && (!ScnParseInt(user, &id) || !sc.FindUser(static_cast<uint32_t>(id))))) {
            *pError = "[HALL] " + std::to_string(i) + "=" + *v +
                      ": not <ms> <roomuser|playerleft|show|garbled|oversized|ignored|close> [user]";
            return false;
        }
        s.dwAtMs = static_cast<uint32_t>(at);
        s.dwUser = static_cast<uint32_t>(id);
        // Run stops at the first step not yet due, so an earlier time further down would be held
        // up. Equal times are accepted and run in listed order.
        if (!steps.empty() && s.dwAtMs < steps.back().dwAtMs) {
            *pError = "[HALL] " + std::to_string(i) + ": steps go in time order";
            return false;
        }
        steps.push_back(s);
    }
    *pOut = std::move(steps);
    return true;
}

const char kHallGameName[] = "赖子麻将";

std::string HallCommandLine(const CRoomScenario& sc, const HallOptions& opt, const HallClientSeat& seat,
                            int nChannelFd) {
    // The options come first, then the scenario, then the built-in name. That last choice makes
    // the whole expression a temporary, which the reference keeps alive to the end of the
    // function.
    const std::string& name = !opt.strGameName.empty()       ? opt.strGameName
                              : !sc.room.strGameName.empty() ? sc.room.strGameName
                                                             : std::string(kHallGameName);
    std::string host = opt.strServer, port = "21670";
    // Splits at the last colon: "host:9000" gives host and port 9000, while a plain "host" keeps
    // the default port.
    const size_t colon = host.rfind(':');
    if (colon != std::string::npos) {
        port = host.substr(colon + 1);
        host.resize(colon);
    }
    // The order is the format, as nothing in the line names the fields. The channel number is the
    // fourth, the game name the eleventh and the port the twelfth.
    const std::vector<std::string> f = {std::to_string(sc.room.nGameId),
                                        host,
                                        std::to_string(sc.room.nId),
                                        std::to_string(nChannelFd),
                                        "0",
                                        std::to_string(seat.dwUserId),
                                        std::to_string(seat.nTable),
                                        std::to_string(seat.nSeat),
                                        std::to_string(seat.nLookOn),
                                        "0",
                                        name,
                                        port,
                                        std::to_string(sc.room.dwOptions),
                                        std::to_string(sc.room.dwTypeFlags),
                                        std::to_string(sc.room.dwFlags3)};
    std::string line;
    // The bar goes before every field but the first, so none trails at the end.
    for (size_t i = 0; i < f.size(); ++i) line += (i ? "|" : "") + f[i];
    return line;
}

// Blocks until the run is over; the log stays open for the caller.
int HallRun(const HallOptions& opt, FILE* pLog) {
    Hall hall(opt, pLog);
    return hall.Run();
}
