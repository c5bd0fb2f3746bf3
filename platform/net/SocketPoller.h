// Readiness of sockets, reported the way an asynchronous select reports it:
// each event once, enabled again by the caller after it has acted on it.
// One poller serves one socket thread; its own thread waits in poll() and
// hands (socket, event, error) to the sink registered for the socket.
#pragma once

#include <mutex>
#include <thread>
#include <vector>

#include "platform/base/Sync.h"
#include "platform/net/Socket.h"

class ISocketEventSink {
public:
    virtual ~ISocketEventSink() = default;
    // Called on the poller's thread with the poller's lock held: it must not
    // call back into the poller (posting a message or setting an event is fine).
    virtual void OnSocketEvent(SOCKET s, DWORD dwEvent, int nError) = 0;
};

class CSocketPoller {
public:
    CSocketPoller();
    ~CSocketPoller();
    CSocketPoller(const CSocketPoller&) = delete;
    CSocketPoller& operator=(const CSocketPoller&) = delete;

    BOOL Start();
    // Wakes and joins the thread; no sink is called after it returns.
    void Stop();
    BOOL IsRunning() const { return m_thread.joinable() ? TRUE : FALSE; }

    // Watches s for the FD_ events (0 stops watching it) and reports them to
    // pSink. FD_CONNECT is reported once, when a connect started on s ends,
    // followed by FD_WRITE when it succeeded. FD_CLOSE is reported once, with
    // an error when the connection broke; nothing more follows it.
    BOOL Select(SOCKET s, DWORD dwEvents, ISocketEventSink* pSink);
    // Enables FD_READ or FD_ACCEPT after the caller has read, FD_WRITE after
    // a send that would have blocked.
    void Rearm(SOCKET s, DWORD dwEvent);

private:
    struct Entry {
        SOCKET s;
        DWORD dwWanted;
        DWORD dwArmed;
        ISocketEventSink* pSink;
        bool bClosed;  // FD_CLOSE (or a failed connect) was reported: nothing more
    };

    void Run();
    void Wake();
    // Events to report for one socket's poll result; updates the armed set.
    static void Collect(Entry& e, short revents, std::vector<std::pair<DWORD, int>>& out);

    CPlatMutex m_mutex;
    std::vector<Entry> m_entries;
    bool m_bStop = false;
    int m_wakeFd = -1;
    std::thread m_thread;
};
