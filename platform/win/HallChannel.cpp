/*
 * Runs the client's end of a datagram link to the hall, with one reader thread per channel. The
 * window layer sends and posts on the caller's thread, while the reader takes in what the hall
 * sends. It wakes senders that wait for an acknowledgement, and it copies incoming records, posts
 * them to the routed window and answers them. Callers take a shared pointer to the current channel
 * under g_mu and then work under that channel's own mutex. Open a channel before setting routes,
 * since the routes belong to the channel and go with it.
 */
#include "platform/win/HallChannel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/base/Clock.h"
#include "platform/base/Sync.h"
#include "platform/win/Window.h"

namespace {

// Writes the lowest byte first whatever the machine's own order: 0x12345678 becomes 78 56 34 12.
void Put32(BYTE* p, DWORD v) {
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
    p[2] = static_cast<BYTE>(v >> 16);
    p[3] = static_cast<BYTE>(v >> 24);
}

DWORD Get32(const BYTE* p) {
    // Each byte is widened to DWORD before the shift; as a plain int, a top byte of 0x80 or more
    // would be shifted into the sign bit.
    return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16 |
           static_cast<DWORD>(p[3]) << 24;
}

// One waiting HallSend. done and result are written and read under the channel's mutex; the event
// only cuts the wait short, so a wake with done still false means the channel closed.
struct Pending {
    CEvent ev{FALSE, TRUE};
    bool done = false;
    DWORD result = 0;
};

// Shared by the reader thread and the callers, so it lives until the last of them lets go. mu
// guards closed, nextSeq, pending and routes; fd and wake are set before the reader starts.
struct Channel {
    int fd = -1;
    // A pipe that ends the reader's poll: PlatCloseHallChannel writes to wake[1] and the reader
    // watches wake[0].
    int wake[2] = {-1, -1};
    std::thread reader;
    std::mutex mu;
    bool closed = false;  // hung up, failed or closed
    DWORD nextSeq = 0;
    std::map<DWORD, std::shared_ptr<Pending>> pending;
    std::map<DWORD, HWND> routes;
};

std::mutex g_mu;  // guards g_channel and g_log
std::shared_ptr<Channel> g_channel;
std::atomic<DWORD> g_hallId{0};
HALLLOGPROC g_log = nullptr;

void Log(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
void Log(const char* pszFormat, ...) {
    HALLLOGPROC log;
    {
        // The pointer is copied and the lock dropped before the call, so the callback may itself
        // use functions that take g_mu. For the same reason Log must not be called with g_mu held.
        std::lock_guard<std::mutex> lock(g_mu);
        log = g_log;
    }
    if (!log) return;
    char line[256];
    va_list args;
    va_start(args, pszFormat);
    vsnprintf(line, sizeof line, pszFormat, args);
    va_end(args);
    log(line);
}

std::shared_ptr<Channel> Current() {
    std::lock_guard<std::mutex> lock(g_mu);
    return g_channel;
}

// A record posted to its window: the block the handler reads, then the bytes.
struct PostedCopy {
    // lpData points into bytes of the same heap block, so the two live and die together. The
    // handler reads the block as a COPYDATASTRUCT, and ReleasePostedCopy deletes it as the whole
    // PostedCopy.
    COPYDATASTRUCT cds{};
    std::vector<BYTE> bytes;
};
static_assert(offsetof(PostedCopy, cds) == 0, "lParam points at the block and at its COPYDATASTRUCT");

void ReleasePostedCopy(UINT, WPARAM, LPARAM lParam) {
    delete reinterpret_cast<PostedCopy*>(lParam);
}

// Builds header and bytes in one buffer, because a sequenced-packet socket keeps each send as one
// record. It does not block: a full socket buffer returns false just as a lost peer does, and
// MSG_NOSIGNAL turns a broken connection into an error instead of SIGPIPE.
bool SendDatagram(int fd, DWORD kind, DWORD code, DWORD wParam, DWORD lParam, DWORD seq, const void* pData,
                  DWORD nBytes) {
    std::vector<BYTE> dg(HALL_DG_HEADER_SIZE + nBytes);
    Put32(&dg[0], kind);
    Put32(&dg[4], code);
    Put32(&dg[8], wParam);
    Put32(&dg[12], lParam);
    Put32(&dg[16], seq);
    Put32(&dg[20], nBytes);
    if (nBytes) memcpy(&dg[HALL_DG_HEADER_SIZE], pData, nBytes);
    for (;;) {
        ssize_t n = send(fd, dg.data(), dg.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n == static_cast<ssize_t>(dg.size())) return true;
        if (n < 0 && errno == EINTR) continue;
        return false;
    }
}

// The peer is gone: nobody waits for an answer any more.
void MarkClosedLocked(Channel& ch) {
    ch.closed = true;
    for (auto& [seq, p] : ch.pending) {
        (void)seq;
        p->ev.SetEvent();
    }
}

void HandleDatagram(Channel& ch, const BYTE* p, size_t n) {
    if (n < HALL_DG_HEADER_SIZE) {
        Log("hall channel: a datagram of %zu bytes is shorter than its header, dropped", n);
        return;
    }
    const DWORD kind = Get32(p), code = Get32(p + 4), wParam = Get32(p + 8), seq = Get32(p + 16),
                count = Get32(p + 20);
    // The sender's count must match what really arrived: a 34-byte datagram must say 10. A
    // mismatched record is still answered with 0, so that its sender does not wait for its
    // time-out.
    if (count != n - HALL_DG_HEADER_SIZE) {
        Log("hall channel: kind %u code %u says %u bytes but carries %zu, dropped", kind, code, count,
            n - HALL_DG_HEADER_SIZE);
        if (kind == HALL_DG_COPYDATA) SendDatagram(ch.fd, HALL_DG_ACK, 0, 0, 0, seq, nullptr, 0);
        return;
    }
    if (kind == HALL_DG_ACK) {
        std::lock_guard<std::mutex> lock(ch.mu);
        auto it = ch.pending.find(seq);
        if (it == ch.pending.end()) return;  // late or unknown: nobody waits for it
        it->second->done = true;
        it->second->result = wParam;
        it->second->ev.SetEvent();
        return;
    }
    if (kind != HALL_DG_COPYDATA) {
        Log("hall channel: a datagram of unknown kind %u (code %u) dropped", kind, code);
        return;
    }
    HWND target = nullptr;
    {
        // The lock covers only the lookup, so posting and answering below run without it.
        std::lock_guard<std::mutex> lock(ch.mu);
        auto it = ch.routes.find(code);
        if (it != ch.routes.end()) target = it->second;
    }
    DWORD answer = 0;
    if (!target) {
        Log("hall channel: a record of code %u has no receiver, dropped", code);
    } else {
        auto* copy = new PostedCopy;
        copy->bytes.assign(p + HALL_DG_HEADER_SIZE, p + n);
        copy->cds.dwData = code;
        copy->cds.cbData = count;
        copy->cds.lpData = copy->bytes.empty() ? nullptr : copy->bytes.data();
        if (PostMessage(target, WM_COPYDATA, static_cast<WPARAM>(g_hallId.load()),
                        reinterpret_cast<LPARAM>(copy), ReleasePostedCopy)) {
            // 1 means the record was queued for the window, not that its handler has run.
            answer = 1;
        } else {
            // A failed post leaves the block with us, so it is freed here and the answer stays 0.
            delete copy;
            Log("hall channel: the receiver of code %u is gone, record dropped", code);
        }
    }
    SendDatagram(ch.fd, HALL_DG_ACK, 0, answer, 0, seq, nullptr, 0);
}

void ReaderLoop(std::shared_ptr<Channel> ch) {
    // One byte more than the largest legal datagram: 24 + 65536 + 1 = 65561. A read that fills the
    // buffer therefore came from a datagram over the limit, while one of 65560 bytes still passes.
    std::vector<BYTE> buf(HALL_DG_HEADER_SIZE + HALL_DG_MAX_BYTES + 1);
    for (;;) {
        pollfd fds[2] = {{ch->fd, POLLIN, 0}, {ch->wake[0], POLLIN, 0}};
        int r = poll(fds, 2, -1);
        if (r < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // Checked before the socket, so closing wins over records still unread. closed needs no
        // setting here, as PlatCloseHallChannel has done it before writing to the pipe.
        if (fds[1].revents) return;  // closing
        if (!fds[0].revents) continue;
        ssize_t n = recv(ch->fd, buf.data(), buf.size(), MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (n <= 0) break;
        if (static_cast<size_t>(n) == buf.size()) {
            Log("hall channel: a datagram over %u bytes dropped", HALL_DG_MAX_BYTES);
            // Too long to be read whole, so its sequence is not known: no answer.
            continue;
        }
        HandleDatagram(*ch, buf.data(), static_cast<size_t>(n));
    }
    std::lock_guard<std::mutex> lock(ch->mu);
    // Log takes g_mu while ch->mu is held, so the lock order is channel first, then g_mu. Taking a
    // channel's mutex under g_mu could deadlock.
    if (!ch->closed) Log("hall channel: the hall hung up");
    MarkClosedLocked(*ch);
}

bool PeerHungUp(int fd) {
    pollfd p = {fd, POLLIN, 0};
    // A zero time-out only samples the state. A failed poll counts as not hung up.
    if (poll(&p, 1, 0) < 0) return false;
    return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

}  // namespace

HWND PlatOpenHallChannel(int fd) {
    // 0, 1 and 2 are the standard streams. On this and every other refusal the descriptor is left
    // open and stays with the caller; after success PlatCloseHallChannel closes it.
    if (fd < 3) {
        Log("hall channel: descriptor %d refused", fd);
        return nullptr;
    }
    int type = 0, domain = 0;
    socklen_t len = sizeof type;
    if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) != 0 || type != SOCK_SEQPACKET) {
        Log("hall channel: descriptor %d is no sequenced-packet socket", fd);
        return nullptr;
    }
    len = sizeof domain;
    if (getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &len) != 0 || domain != AF_UNIX) {
        Log("hall channel: descriptor %d is no local socket", fd);
        return nullptr;
    }
    if (!PlatHallPeerIsSameUser(fd)) {
        Log("hall channel: the peer of descriptor %d runs as another user", fd);
        return nullptr;
    }
    auto ch = std::make_shared<Channel>();
    ch->fd = fd;
    if (pipe2(ch->wake, O_CLOEXEC) != 0) return nullptr;
    {
        std::lock_guard<std::mutex> lock(g_mu);
        // A channel whose hall has hung up still occupies this place until PlatCloseHallChannel is
        // called.
        if (g_channel) {
            close(ch->wake[0]);
            close(ch->wake[1]);
            return nullptr;
        }
        g_channel = ch;
        g_hallId = static_cast<DWORD>(fd);
    }
    ch->reader = std::thread(ReaderLoop, ch);
    return UlongToHandle(static_cast<DWORD>(fd));
}

void PlatCloseHallChannel() {
    std::shared_ptr<Channel> ch;
    {
        std::lock_guard<std::mutex> lock(g_mu);
        // Taken out of the global first, so new callers find no channel, and a second close finds
        // nothing to do.
        ch = std::move(g_channel);
        g_channel.reset();
        g_hallId = 0;
    }
    if (!ch) return;
    {
        std::lock_guard<std::mutex> lock(ch->mu);
        MarkClosedLocked(*ch);
    }
    char one = 1;
    while (write(ch->wake[1], &one, 1) < 0 && errno == EINTR) {
    }
    // The reader polls both descriptors until it ends, so they are closed only after the join. A
    // thread cannot join itself, so this function must not be called from the reader thread, for
    // instance from the log callback.
    if (ch->reader.joinable()) ch->reader.join();
    close(ch->wake[0]);
    close(ch->wake[1]);
    close(ch->fd);
}

HWND PlatGetHallWindow() {
    return UlongToHandle(g_hallId.load());
}

void PlatSetHallRoute(DWORD dwCode, HWND hWnd) {
    std::shared_ptr<Channel> ch = Current();
    // Without a channel the route is not remembered for a later one.
    if (!ch) return;
    std::lock_guard<std::mutex> lock(ch->mu);
    if (hWnd)
        ch->routes[dwCode] = hWnd;
    else
        ch->routes.erase(dwCode);
}

void PlatSetHallLog(HALLLOGPROC pfnLog) {
    // A line already being logged on another thread may still reach the old callback after this
    // returns.
    std::lock_guard<std::mutex> lock(g_mu);
    g_log = pfnLog;
}

namespace winimpl {

bool IsHallWindowId(HWND hWnd) {
    DWORD id = g_hallId.load();
    // The test for 0 keeps a null handle from matching while no channel is registered.
    return id != 0 && HandleToUlong(hWnd) == id;
}

BOOL HallIsAlive() {
    std::shared_ptr<Channel> ch = Current();
    if (!ch) return FALSE;
    {
        std::lock_guard<std::mutex> lock(ch->mu);
        if (ch->closed) return FALSE;
    }
    // Asks the socket itself as well, since the reader may not have come to the hang-up yet.
    return PeerHungUp(ch->fd) ? FALSE : TRUE;
}

BOOL HallPost(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    std::shared_ptr<Channel> ch = Current();
    if (!ch || !HallIsAlive()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Only the low 32 bits of wParam and lParam travel. Sequence 0 marks a datagram that expects
    // no answer.
    if (!SendDatagram(ch->fd, HALL_DG_POST, uMsg, static_cast<DWORD>(wParam), static_cast<DWORD>(lParam), 0,
                      nullptr, 0)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL HallSend(UINT uMsg, WPARAM wParam, LPARAM lParam, DWORD dwTimeoutMs, LRESULT* pResult) {
    std::shared_ptr<Channel> ch = Current();
    const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (uMsg != WM_COPYDATA || !cds || cds->cbData > HALL_DG_MAX_BYTES || (cds->cbData && !cds->lpData)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!ch || !HallIsAlive()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    auto pending = std::make_shared<Pending>();
    DWORD seq;
    {
        std::lock_guard<std::mutex> lock(ch->mu);
        // Skips 0 when the counter wraps, so 0xFFFFFFFF is followed by 1.
        if (++ch->nextSeq == 0) ++ch->nextSeq;
        seq = ch->nextSeq;
        // Registered before sending; otherwise a quick acknowledgement could arrive while nobody
        // is listed for it and be thrown away.
        ch->pending[seq] = pending;
    }
    auto forget = [&] {
        std::lock_guard<std::mutex> lock(ch->mu);
        ch->pending.erase(seq);
    };
    if (!SendDatagram(ch->fd, HALL_DG_COPYDATA, static_cast<DWORD>(cds->dwData), static_cast<DWORD>(wParam),
                      0, seq, cds->lpData, cds->cbData)) {
        forget();
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The time-out runs on the platform clock; the waits in between are short
    // real-time slices, so a fake clock moved by a test ends it too.
    const DWORD start = GetTickCount();
    CEvent* evs[1] = {&pending->ev};
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(ch->mu);
            // done is tested before closed, so an answer that came just before the hang-up still
            // counts.
            if (pending->done) {
                ch->pending.erase(seq);
                if (pResult) *pResult = static_cast<LRESULT>(pending->result);
                return TRUE;
            }
            if (ch->closed) {
                ch->pending.erase(seq);
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return FALSE;
            }
        }
        // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 gives 32
        // ms. A time-out of 0 fails here on the first pass unless the answer is already in.
        const DWORD spent = GetTickCount() - start;
        if (dwTimeoutMs != INFINITE && spent >= dwTimeoutMs) {
            forget();
            Log("hall channel: code %u not answered within %u ms", static_cast<unsigned>(cds->dwData),
                dwTimeoutMs);
            SetLastError(ERROR_TIMEOUT);
            return FALSE;
        }
        PlatWaitForEvents(evs, 1, 10);
    }
}

}  // namespace winimpl

// On failure the two outputs are left untouched.
BOOL PlatMakeHallPair(int* pHallEnd, int* pClientEnd) {
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, sv) != 0) return FALSE;
    fcntl(sv[0], F_SETFD, FD_CLOEXEC);
    *pHallEnd = sv[0];
    *pClientEnd = sv[1];
    return TRUE;
}

BOOL PlatHallSendRaw(int fd, const void* pData, size_t nLength) {
    for (;;) {
        // Unlike SendDatagram this one may block while the socket buffer is full.
        ssize_t n = send(fd, pData, nLength, MSG_NOSIGNAL);
        if (n == static_cast<ssize_t>(nLength)) return TRUE;
        if (n < 0 && errno == EINTR) continue;
        return FALSE;
    }
}

int PlatHallRecvRaw(int fd, void* pBuffer, size_t nCapacity, DWORD dwMs) {
    pollfd p = {fd, POLLIN, 0};
    int r;
    do {
        r = poll(&p, 1, dwMs == INFINITE ? -1 : static_cast<int>(std::min<DWORD>(dwMs, 0x7FFFFFFF)));
    } while (r < 0 && errno == EINTR);
    if (r < 0) return -2;
    if (r == 0) return -1;
    ssize_t n;
    do {
        // MSG_TRUNC returns the datagram's real length even when it was cut: 150 bytes into a
        // buffer of 100 give n = 150 and so -2. That datagram is consumed all the same.
        n = recv(fd, pBuffer, nCapacity, MSG_TRUNC | MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n == 0) return 0;
    if (n < 0) return (errno == ECONNRESET || errno == EPIPE) ? 0 : -2;
    if (static_cast<size_t>(n) > nCapacity) return -2;
    return static_cast<int>(n);
}

BOOL PlatHallPeerIsSameUser(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    // A failed query counts as another user.
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return FALSE;
    return cred.uid == getuid() ? TRUE : FALSE;
}

void PlatCloseHallEnd(int fd) {
    if (fd >= 0) close(fd);
}
