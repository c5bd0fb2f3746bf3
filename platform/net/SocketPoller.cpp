/*
 * One background thread waits in poll() on an eventfd and the watched sockets, and turns each
 * result into FD_ events for the sink. Select and Rearm change the entry list under m_mutex and
 * then write to the eventfd, so the thread rebuilds its poll set with the new state. poll()
 * reports a condition as long as it lasts; each event comes once because Collect clears its armed
 * bit, and Rearm sets it again. The mutex is free while poll() sleeps but held while sinks are
 * called.
 */
#include "platform/net/SocketPoller.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <utility>

CSocketPoller::CSocketPoller() = default;

CSocketPoller::~CSocketPoller() {
    Stop();
}

BOOL CSocketPoller::Start() {
    if (m_thread.joinable()) {
        return TRUE;
    }
    m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_wakeFd < 0) {
        return FALSE;
    }
    // A restart after Stop finds the flag still set, and the new thread would return at once.
    m_bStop = false;
    try {
        m_thread = std::thread([this] { Run(); });
    } catch (...) {
        close(m_wakeFd);
        m_wakeFd = -1;
        return FALSE;
    }
    return TRUE;
}

void CSocketPoller::Stop() {
    if (!m_thread.joinable()) {
        return;
    }
    {
        // The flag is set before the wake-up: the thread either sees it while building its set, or
        // finds the eventfd readable and checks again.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
    }
    Wake();
    m_thread.join();
    // Closed only after the join, since the thread polls and reads this descriptor until it
    // returns.
    close(m_wakeFd);
    m_wakeFd = -1;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.clear();
}

void CSocketPoller::Wake() {
    uint64_t one = 1;
    ssize_t n = write(m_wakeFd, &one, sizeof(one));
    (void)n;  // a full counter already wakes the thread
}

BOOL CSocketPoller::Select(SOCKET s, DWORD dwEvents, ISocketEventSink* pSink) {
    if (s == INVALID_SOCKET || (dwEvents != 0 && pSink == nullptr)) {
        WSASetLastError(WSAEINVAL);
        return FALSE;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (size_t i = 0; i < m_entries.size(); ++i) {
            // Dropping the old entry keeps one entry per socket and forgets its closed state, so a
            // new Select starts afresh.
            if (m_entries[i].s == s) {
                m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        }
        if (dwEvents != 0) {
            m_entries.push_back(Entry{s, dwEvents, dwEvents, pSink, false});
        }
    }
    if (m_wakeFd >= 0) {
        Wake();
    }
    return TRUE;
}

void CSocketPoller::Rearm(SOCKET s, DWORD dwEvent) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (Entry& e : m_entries) {
            if (e.s == s && !e.bClosed) {
                // Only events asked for in Select can be armed again: with FD_READ | FD_CLOSE
                // wanted, Rearm(FD_WRITE) adds nothing. FD_CONNECT and FD_CLOSE stay one-time
                // events.
                e.dwArmed |= e.dwWanted & dwEvent & (FD_READ | FD_WRITE | FD_ACCEPT);
            }
        }
    }
    if (m_wakeFd >= 0) {
        Wake();
    }
}

void CSocketPoller::Collect(Entry& e, short revents, std::vector<std::pair<DWORD, int>>& out) {
    const bool bBroken = (revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
    if (e.dwArmed & FD_CONNECT) {
        if (!(revents & (POLLOUT | POLLERR | POLLHUP | POLLNVAL))) {
            return;
        }
        int nErr = (revents & POLLNVAL) ? WSAENOTSOCK : MJ_GetSocketError(e.s);
        if (nErr == 0 && bBroken && !(revents & POLLOUT)) {
            nErr = WSAECONNREFUSED;
        }
        e.dwArmed &= ~FD_CONNECT;
        out.emplace_back(FD_CONNECT, nErr);
        // A failed connect ends the entry, so neither FD_WRITE nor FD_CLOSE follows it.
        if (nErr != 0) {
            e.dwArmed = 0;
            e.bClosed = true;
            return;
        }
        if (e.dwArmed & FD_WRITE) {
            e.dwArmed &= ~FD_WRITE;
            out.emplace_back(FD_WRITE, 0);
        }
        revents = static_cast<short>(revents & ~POLLOUT);
    }
    if ((revents & POLLIN) && (e.dwArmed & FD_ACCEPT)) {
        e.dwArmed &= ~FD_ACCEPT;
        out.emplace_back(FD_ACCEPT, 0);
    }
    if ((revents & (POLLIN | POLLRDHUP | POLLHUP | POLLERR)) && (e.dwArmed & FD_READ)) {
        // Data before a close is read before the close is reported.
        e.dwArmed &= ~FD_READ;
        out.emplace_back(FD_READ, 0);
    }
    if ((revents & POLLOUT) && (e.dwArmed & FD_WRITE)) {
        e.dwArmed &= ~FD_WRITE;
        out.emplace_back(FD_WRITE, 0);
    }
    if (revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) {
        if (e.dwWanted & FD_CLOSE) {
            // An orderly close leaves no pending error and is reported with 0; POLLERR without a
            // pending error becomes WSAECONNABORTED.
            int nErr = (revents & POLLNVAL) ? WSAENOTSOCK : MJ_GetSocketError(e.s);
            if (nErr == 0 && (revents & POLLERR)) {
                nErr = WSAECONNABORTED;
            }
            out.emplace_back(FD_CLOSE, nErr);
        }
        // Nothing is reported after a close; a broken socket would keep poll() busy.
        e.dwArmed = 0;
        e.bClosed = true;
    }
}

void CSocketPoller::Run() {
    std::vector<pollfd> fds;
    std::vector<std::pair<DWORD, int>> events;
    for (;;) {
        fds.clear();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_bStop) {
                return;
            }
            // Slot 0 is the eventfd, so the sockets start at index 1 below.
            fds.push_back(pollfd{m_wakeFd, POLLIN, 0});
            for (const Entry& e : m_entries) {
                // FD_READ | FD_CLOSE armed gives POLLIN | POLLRDHUP. With nothing armed the slot
                // holds -1, which poll() ignores.
                short ev = 0;
                if (e.dwArmed & (FD_READ | FD_ACCEPT)) ev |= POLLIN;
                if (e.dwArmed & (FD_WRITE | FD_CONNECT)) ev |= POLLOUT;
                if (e.dwArmed & FD_CLOSE) ev |= POLLRDHUP;
                // A socket with nothing armed is left out: poll() would report its hang-up forever.
                fds.push_back(pollfd{ev != 0 ? e.s : -1, ev, 0});
            }
        }
        int n = poll(fds.data(), fds.size(), -1);
        if (n < 0 && errno != EINTR) {
            return;
        }
        // Reading sets the counter back to 0; otherwise each later poll() would return
        // immediately.
        if (fds[0].revents & POLLIN) {
            uint64_t count;
            ssize_t r = read(m_wakeFd, &count, sizeof(count));
            (void)r;
        }
        // Held through the sink calls, so once Select(s, 0, ...) has returned, the removed entry's
        // sink is not called.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_bStop) {
            return;
        }
        for (size_t i = 1; i < fds.size(); ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            // The set may have changed while poll() ran: match by socket.
            for (Entry& e : m_entries) {
                if (e.s != fds[i].fd) {
                    continue;
                }
                events.clear();
                Collect(e, fds[i].revents, events);
                for (const auto& ev : events) {
                    e.pSink->OnSocketEvent(e.s, ev.first, ev.second);
                }
                break;
            }
        }
    }
}
