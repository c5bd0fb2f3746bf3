/*
 * Turns text lines from a local TCP connection into commands that the server thread carries out,
 * and sends back one answer per line. The port's own thread accepts a client in Main, cuts its
 * bytes into lines in Serve, and has Handle parse each line and post it as a job. Handle then
 * blocks until the server thread signals the job or the port is stopped, so commands run one at a
 * time and in order. Open must succeed before Start; Stop ends the thread and is called by the
 * destructor too.
 */
#include "tools/server/PushPort.h"

#include <cstdlib>
#include <cstring>

#include "net/YskWindow.h"
#include "util/YskUtil.h"

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A whole unsigned 32-bit decimal number.
bool ParseDword(const std::string& s, DWORD* pOut) {
    // Ten digits reach at most 9999999999, which fits the 64-bit sum, so the range test below sees
    // the true value: 4294967295 passes and 4294967296 does not. An eleventh digit is refused even
    // if it is a leading zero.
    if (s.empty() || s.size() > 10) return false;
    uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    if (v > 0xFFFFFFFFull) return false;
    *pOut = static_cast<DWORD>(v);
    return true;
}

// Runs of blanks and tabs count as one separator, and those at either end yield no empty field, so
// a line of blanks alone gives an empty list.
std::vector<std::string> Fields(const char* p, size_t n) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < n) {
        while (i < n && (p[i] == ' ' || p[i] == '\t')) ++i;
        size_t j = i;
        while (j < n && p[j] != ' ' && p[j] != '\t') ++j;
        if (j > i) out.emplace_back(p + i, j - i);
        i = j;
    }
    return out;
}

}  // namespace

// The command is built in a local and moved out at the very end, so an error found halfway through
// a hex body leaves nothing behind in the caller's command.
BOOL SrvParsePushLine(const char* pLine, size_t nLength, CPushCommand* pOut, std::string* pError) {
    if (pLine == nullptr) nLength = 0;
    if (nLength > PUSH_MAX_LINE) {
        *pError = "the line is too long";
        return FALSE;
    }
    if (std::memchr(pLine, '\0', nLength) != nullptr) {
        *pError = "a NUL byte in the line";
        return FALSE;
    }
    const std::vector<std::string> f = Fields(pLine, nLength);
    CPushCommand cmd;
    if (f.empty()) {
        *pError = "an empty line";
        return FALSE;
    }
    const std::string& verb = f[0];
    if (verb == "push") {
        if (f.size() < 3 || f.size() > 4 || !ParseDword(f[1], &cmd.dwUser) ||
            !ParseDword(f[2], &cmd.dwCode)) {
            *pError = "push takes a user id, a code and a hex body";
            return FALSE;
        }
        if (f.size() == 4) {
            const std::string& hex = f[3];
            // The largest body, 262144 bytes, takes 524288 digits; PUSH_MAX_LINE leaves 256
            // characters more for the verb, the numbers and the blanks.
            if (hex.size() % 2 != 0 || hex.size() / 2 > PUSH_MAX_BODY) {
                *pError = "the body must be whole bytes of hex, at most 256 KiB";
                return FALSE;
            }
            cmd.body.resize(hex.size() / 2);
            for (size_t i = 0; i < cmd.body.size(); ++i) {
                // Two digits make a byte, high half first: "1f" gives 1 * 16 + 15 = 31.
                const int hi = HexDigit(hex[2 * i]), lo = HexDigit(hex[2 * i + 1]);
                if (hi < 0 || lo < 0) {
                    *pError = "the body is not hex";
                    return FALSE;
                }
                cmd.body[i] = static_cast<BYTE>(hi * 16 + lo);
            }
        }
        cmd.nVerb = PUSH_NOTIFY;
    } else if (verb == "drop" || verb == "close") {
        if (f.size() != 2 || !ParseDword(f[1], &cmd.dwUser)) {
            *pError = verb + " takes a user id";
            return FALSE;
        }
        cmd.nVerb = verb == "drop" ? PUSH_DROP : PUSH_CLOSE;
    } else if (verb == "state") {
        if (f.size() != 2 || !ParseDword(f[1], &cmd.dwUser)) {
            *pError = "state takes a user id";
            return FALSE;
        }
        cmd.nVerb = PUSH_STATE;
    } else if (verb == "table") {
        // table <table> <script step>: the step is read by the table script's reader.
        DWORD dwTable = 0;
        std::string why;
        // The step is the rest of the line as it stands (a chat text keeps its blanks).
        std::string raw(pLine, nLength);
        // Skips two words and the blanks after them. In "table 0 seat 2 peng" the position goes
        // from 0 to 6 to 8, leaving "seat 2 peng". With fewer than three words it ends at npos and
        // the rest is empty, which the field count below refuses.
        size_t at = raw.find_first_not_of(" \t");
        for (int k = 0; k < 2 && at != std::string::npos; ++k) {
            at = raw.find_first_of(" \t", at);
            if (at != std::string::npos) at = raw.find_first_not_of(" \t", at);
        }
        const std::string rest = at == std::string::npos ? "" : raw.substr(at);
        // Only the range 0 to 255 is checked here, not whether such a table exists.
        if (f.size() < 3 || !ParseDword(f[1], &dwTable) || dwTable > 255) {
            *pError = "table takes a table number and a script step";
            return FALSE;
        }
        if (!SrvParseScriptStep(rest, 0, &cmd.step, &why)) {
            *pError = "table: " + why;
            return FALSE;
        }
        cmd.nTable = static_cast<int>(dwTable);
        cmd.nVerb = PUSH_TABLE;
    } else if (verb == "welfare") {
        DWORD dwId = 0;
        // The limit keeps the id from turning negative in the cast to int32_t.
        if (f.size() != 2 || !ParseDword(f[1], &dwId) || dwId > 0x7FFFFFFF) {
            *pError = "welfare takes an activity id";
            return FALSE;
        }
        cmd.nValue = static_cast<int32_t>(dwId);
        cmd.nVerb = PUSH_WELFARE;
    } else if (verb == "welfare-config") {
        // Only the presence of '=' is checked; the key and the value pass through unread.
        if (f.size() != 2 || f[1].find('=') == std::string::npos) {
            *pError = "welfare-config takes key=value";
            return FALSE;
        }
        cmd.strSetting = f[1];
        cmd.nVerb = PUSH_WELFARE_CONFIG;
    } else if (verb == "clock") {
        uint64_t v = 0;
        // Twelve digits stay far below the 64-bit limit. A character that is no digit still enters
        // the sum, but bOk then ends the loop and the value is dropped.
        bool bOk = f.size() == 2 && !f[1].empty() && f[1].size() <= 12;
        for (size_t i = 0; bOk && i < f[1].size(); ++i) {
            bOk = f[1][i] >= '0' && f[1][i] <= '9';
            v = v * 10 + static_cast<uint64_t>(f[1][i] - '0');
        }
        if (!bOk) {
            *pError = "clock takes seconds since 1970";
            return FALSE;
        }
        cmd.tClock = static_cast<int64_t>(v);
        cmd.nVerb = PUSH_CLOCK;
    } else if (verb == "share") {
        if (f.size() != 1) {
            *pError = "share takes nothing";
            return FALSE;
        }
        cmd.nVerb = PUSH_SHARE;
    } else if (verb == "script") {
        if (f.size() != 2) {
            *pError = "script takes one file name without blanks";
            return FALSE;
        }
        cmd.nVerb = PUSH_SCRIPT;
        cmd.strFile = f[1];
    } else {
        *pError = "no command " + verb.substr(0, 16);
        return FALSE;
    }
    *pOut = std::move(cmd);
    return TRUE;
}

// The thread waits on the listener, so it must have ended before that socket is closed.
CPushPort::~CPushPort() {
    Stop();
    if (m_listener != INVALID_SOCKET) MJ_CloseSocket(m_listener);
}

BOOL CPushPort::Open(WORD wPort) {
    DWORD dwAddr = 0;
    MJ_ResolveAddress("127.0.0.1", &dwAddr);
    m_listener = MJ_ListenTcp(dwAddr, wPort, 4);
    if (m_listener == INVALID_SOCKET) {
        WriteLog("push port: cannot listen on 127.0.0.1:%u", static_cast<unsigned>(wPort));
        return FALSE;
    }
    // Reads the port back from the socket, since with port 0 the system picks it.
    MJ_GetSockName(m_listener, nullptr, &m_wPort);
    WriteLog("push port: listening on 127.0.0.1:%u (tests only)", static_cast<unsigned>(m_wPort));
    return TRUE;
}

BOOL CPushPort::Start(DWORD dwServerThread, UINT nMessage) {
    if (m_listener == INVALID_SOCKET || m_hThread != nullptr) return FALSE;
    // Both values are set before the thread begins, so Handle can read them without a lock.
    m_dwServerThread = dwServerThread;
    m_nMessage = nMessage;
    DWORD dwId = 0;
    m_hThread = YskBeginThread(ThreadProc, this, &dwId);
    return m_hThread != nullptr ? TRUE : FALSE;
}

void CPushPort::Stop() {
    // The event comes before the join: it ends the waits in Main and Serve within about 100 ms and
    // releases Handle at once, even when the server thread itself is the caller and can answer no
    // more jobs.
    m_stop.SetEvent();
    if (m_hThread != nullptr) {
        YskWaitForThread(m_hThread, INFINITE);
        YskCloseThread(m_hThread);
        m_hThread = nullptr;
    }
}

DWORD CPushPort::ThreadProc(void* pArg) {
    return static_cast<CPushPort*>(pArg)->Main();
}

DWORD CPushPort::Main() {
    while (!m_stop.Wait(0)) {
        if (!(MJ_WaitSocket(m_listener, FD_READ, 100) & FD_READ)) continue;
        const SOCKET s = MJ_Accept(m_listener, nullptr, nullptr);
        if (s == INVALID_SOCKET) continue;
        // Clients are served one after another; a second one waits in the listen backlog until the
        // first is done.
        Serve(s);
        MJ_CloseSocket(s);
    }
    return 0;
}

void CPushPort::Serve(SOCKET s) {
    std::string buffer;
    bool bSkipping = false;  // the rest of a line that was too long
    char chunk[16384];
    while (!m_stop.Wait(0)) {
        const DWORD ev = MJ_WaitSocket(s, FD_READ, 100);
        if (ev == 0) continue;
        // An event other than FD_READ leaves n at 0 and so ends the connection like an orderly
        // close.
        const int n = (ev & FD_READ) ? MJ_Recv(s, chunk, sizeof(chunk)) : 0;
        if (n == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) continue;
        if (n <= 0) return;
        buffer.append(chunk, static_cast<size_t>(n));
        // Lines are cut by moving this offset and the used part is erased once afterwards. From
        // "state 5\nsta" the first line is answered and "sta" stays for the next read.
        size_t start = 0;
        for (;;) {
            const size_t nl = buffer.find('\n', start);
            if (nl == std::string::npos) break;
            std::string line = buffer.substr(start, nl - start);
            start = nl + 1;
            // This newline ends the line that was refused earlier, so its tail is thrown away and
            // the next line is taken normally.
            if (bSkipping) {
                bSkipping = false;
                continue;
            }
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const std::string answer = Handle(line) + "\n";
            size_t sent = 0;
            // A send may take only part of the answer; the rest goes out as the socket becomes
            // writable, with the stop event checked between tries.
            while (sent < answer.size() && !m_stop.Wait(0)) {
                const int w = MJ_Send(s, answer.data() + sent, static_cast<int>(answer.size() - sent));
                if (w > 0) {
                    sent += static_cast<size_t>(w);
                } else if (w == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) {
                    MJ_WaitSocket(s, FD_WRITE, 100);
                } else {
                    return;
                }
            }
        }
        buffer.erase(0, start);
        if (bSkipping) {
            buffer.clear();
            continue;
        }
        // Bounds the memory a line without an end can take. A long line whose newline came with
        // the last chunk does not get here; SrvParsePushLine's own length test refuses it.
        if (buffer.size() > PUSH_MAX_LINE) {
            WriteLog("push port: a line longer than %lu bytes, refused",
                     static_cast<unsigned long>(PUSH_MAX_LINE));
            buffer.clear();
            bSkipping = true;
            const char kTooLong[] = "error: the line is too long\n";
            MJ_Send(s, kTooLong, static_cast<int>(sizeof(kTooLong) - 1));
        }
    }
}

std::string CPushPort::Handle(const std::string& line) {
    // Shared, because after a stop this thread returns while the message or the server thread may
    // still hold the job.
    auto job = std::make_shared<CPushJob>();
    std::string error;
    if (!SrvParsePushLine(line.data(), line.size(), &job->cmd, &error)) {
        WriteLog("push port: a line that does not parse (%s)", error.c_str());
        return "error: " + error;
    }
    auto* pHolder = new std::shared_ptr<CPushJob>(job);
    if (!YskPostThreadMessage(m_dwServerThread, m_nMessage, 0, reinterpret_cast<LPARAM>(pHolder))) {
        // No receiver will get the message, so the holder must be freed here.
        delete pHolder;
        return "error: the server is not running";
    }
    CEvent* events[2] = {&job->done, &m_stop};
    // The answer may be read only once the job's event is set; until then the server thread may
    // still be writing it.
    if (WaitForAny(events, 2, INFINITE) != WAIT_OBJECT_0) return "error: the server is stopping";
    return job->strAnswer;
}
